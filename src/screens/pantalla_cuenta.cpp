/*
 * Builds one frame in ready and fills its body through _pintar, which asks Cuenta::conectada() and
 * draws either a sign-in form, chosen by _modo, or the account columns. Button handlers start
 * coroutines that put up a waiting layer, await a Cuenta request through sin_cortar, take the
 * layer down and then repaint or write a message. Sign-in replies meet in _resultado_entrar, which
 * leads to an error, to the choice of progress or to _listo. Because a repaint replaces the body's
 * widgets, code that resumes after a wait holds them as ui::Weak, and a message is written only
 * after the repaint.
 */
#include "screens/pantalla_cuenta.h"

#include <algorithm>
#include <memory>
#include <string>

#include "menus/pantallas.h"
#include "platform/core/json.h"
#include "platform/core/loop.h"
#include "platform/core/paths.h"
#include "platform/core/text.h"
#include "platform/gfx/stylebox.h"
#include "platform/gfx/texture.h"
#include "platform/ui/tree.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window.h"
#include "player_data/cuenta.h"
#include "player_data/perfil.h"
#include "screens/comun.h"
#include "ui_kit/paleta.h"
#include "ui_kit/sonido.h"

namespace screens {

namespace json = platform::json;
using platform::Json;
using platform::Task;
using platform::tr;
using platform::trf;
using platform::gfx::Color;
using platform::gfx::StyleBox;
using platform::gfx::Vec2;

namespace {

const Color VERDE = Color::hex("#8fe39b");
const Color ROJO = Color::hex("#ff8a7a");
// Used for errors raised through UI::aviso; ROJO colours the error text written inside the
// screen's own panels.
const Color ROJO_AVISO = Color::hex("#e0392f");

// Requests of the accounts client run to their end on a scope of their own: closing the screen
// never cuts one short (a sign-in the service accepted stays done, a redeemed code stays
// redeemed); the screen awaits the reply only while it is open.
platform::TaskScope& pedidos() {
  // A function-local static is built on first use and outlives each screen, which is what lets a
  // request go on after the screen that started it has closed.
  static platform::TaskScope s;
  return s;
}
// Meeting point between a request and the screen waiting for it. Both coroutines hold it by
// shared_ptr, so whichever ends first leaves it valid for the other.
struct Pedido {
  bool listo = false;
  Json r;
};
// Runs on the pedidos() scope. The reply is stored before listo is raised, so a waiter that sees
// listo finds r complete.
Task<void> correr(Task<Json> t, std::shared_ptr<Pedido> p) {
  p->r = co_await std::move(t);
  p->listo = true;
}
// Hands the request to pedidos() and then only watches its result, looking once per frame. If the
// screen closes, this waiting half goes away while correr still finishes the request and writes
// into a Pedido that nobody reads. Requests that change something on the account are awaited
// through here, not directly.
Task<Json> sin_cortar(Task<Json> t) {
  auto p = std::make_shared<Pedido>();
  pedidos().spawn(correr(std::move(t), p));
  while (!p->listo) co_await platform::loop().next_frame();
  co_return p->r;
}

std::string nombre_prov(const std::string& id) {
  for (const auto& [p, n] : Cuenta::PROVEEDORES)
    if (p == id) return n;
  // An id that is not in the table is shown as it is, so the sentences built around it still name
  // something.
  return id;
}

// The text is set exactly as given. Callers run tr or trf first where wording needs it, and pass
// names, mail addresses and reply messages straight through. The label belongs to padre; the
// returned reference is for further styling.
ui::Label& texto(ui::Control& padre, const std::string& t, int tam, Color col, const char* fuente = "texto") {
  auto& l = padre.add<UI::Etiqueta>("", tam, col, fuente);
  l.set_text(t);
  return l;
}

// Unlike texto, this translates its placeholder itself, so callers pass the source wording.
// secreto is set for the password fields. The name given here is a default that the callers
// replace with a more specific one.
ui::LineEdit& campo(ui::Control& padre, const char* marca, int maximo, bool secreto = false) {
  auto& e = padre.add<ui::LineEdit>();
  e.name = "Campo";
  e.placeholder = tr(marca);
  e.max_length = maximo;
  e.secret = secreto;
  e.set_custom_minimum_size({0, 40});
  e.font_size = 16;
  return e;
}

// Takes source wording, like campo. A width of 0 in min sets no minimum width, so the container
// decides it; only the height is then fixed.
ui::Button& boton(ui::Control& padre, const char* t, bool primario = false, Vec2 min = {0, 42}) {
  return UI::poner(padre, UI::boton(t, primario, 16, min));
}

// A button drawn as a link: flat, gold text, underlined by its hover colour.
ui::Button& enlace(ui::Control& padre, const char* t) {
  auto& b = padre.add<ui::Button>();
  b.set_text(tr(t));
  b.flat = true;
  b.focus_mode = ui::FocusMode::None;
  b.cursor = ui::CursorShape::Hand;
  b.font = P::texto();
  b.font_size = 14;
  b.font_color = P::ORO;
  b.font_hover_color = b.font_pressed_color = P::ORO.lightened(0.3f);
  // One undrawn box serves all four states, so hovering or pressing changes the text colour and
  // nothing else.
  StyleBox vacio;
  vacio.draw_center = false;
  b.style_normal = b.style_hover = b.style_pressed = b.style_focus = vacio;
  return b;
}

}  // namespace

PantallaCuenta::PantallaCuenta() : ui::Control("PantallaCuenta") {
  set_anchors_preset(ui::Preset::FullRect);
  mouse_filter = ui::MouseFilter::Ignore;
}

// The frame is built once; later changes redraw only cuerpo, while raiz_ stays as the host for the
// covering layers. Cuenta::iniciar() comes before the first _pintar, because that paint already
// asks whether an account is connected.
void PantallaCuenta::ready() {
  UI::Pantalla p = UI::pantalla(*this, "Cuenta", {90, 40});
  raiz_ = p.raiz;
  cuerpo = p.cuerpo;
  ui::Weak<PantallaCuenta> w(this);
  p.cerrar->pressed.connect([w] {
    if (w.alive()) w->queue_free();
  });
  Cuenta::iniciar();
  _pintar();
}

// Replaces the whole body, so text typed in its fields is lost unless the new form fills it in
// again. The old widgets go through queue_free because this is also called from their own
// handlers: a tab button, for instance, repaints the body that contains it.
void PantallaCuenta::_pintar() {
  if (!cuerpo) return;
  for (auto& c : cuerpo->children()) c->queue_free();
  // The message label is among the widgets being dropped. Only _pintar_entrar sets the pointer
  // again, so it stays null in the account view.
  _msg = nullptr;
  if (Cuenta::conectada())
    _pintar_cuenta();
  else
    _pintar_entrar();
}

// Does nothing while there is no message line, as in the account view, where results go to
// UI::aviso or to a label of their own. Call it after _pintar, never before: a repaint would
// discard the text.
void PantallaCuenta::_decir(const std::string& t, bool error) {
  if (!_msg) return;
  _msg->set_text(t);
  _msg->color = error ? ROJO : VERDE;
}

// Covers the screen with a layer that stops the mouse, so the form beneath can't be pressed during
// a request. Any earlier layer is removed first, which keeps at most one up. With an empty
// cancelar there is no button. Pressing Cancelar only runs the callback; the layer stays until the
// waiting coroutine gets its reply and calls _quitar_espera.
void PantallaCuenta::_esperar(const std::string& t, std::function<void()> cancelar) {
  _quitar_espera();
  if (!raiz_) return;
  auto& capa = raiz_->add<ui::Control>("Espera");
  capa.set_anchors_preset(ui::Preset::FullRect);
  capa.mouse_filter = ui::MouseFilter::Stop;
  capa.z_index = 10;
  _espera = ui::Weak<ui::Control>(&capa);
  auto& velo = capa.add<Velo>(Color(0.01f, 0.01f, 0.03f, 0.82f));
  velo.set_anchors_preset(ui::Preset::FullRect);
  auto& centro = capa.add<ui::CenterContainer>();
  centro.set_anchors_preset(ui::Preset::FullRect);
  centro.mouse_filter = ui::MouseFilter::Ignore;
  auto& caja = centro.add<UI::PanelOrnado>();
  caja.style = UI::estilo("normal", 12);
  caja.style.bg = P::NOCHE_PROFUNDA.with_alpha(0.98f);
  caja.style.set_content_margin(28);
  auto& col = caja.add<ui::VBoxContainer>();
  col.separation = 14;
  col.set_custom_minimum_size({420, 0});
  auto& l = texto(col, t, 20, P::CREMA, "titulo");
  l.name = "TextoEspera";
  l.h_align = ui::HAlign::Center;
  l.set_autowrap(true);
  auto& rombos = texto(col, "◆ ◇ ◇", 20, P::ORO);
  rombos.name = "Rombos";
  rombos.h_align = ui::HAlign::Center;
  // The counter starts at 0 to match the text already drawn. The first tick makes it 1 and shows
  // the second phase, the next makes it 2, and then (2 + 1) % 3 brings it back to 0. It is shared
  // so that the value lasts between ticks.
  auto paso = std::make_shared<int>(0);
  ui::Label* r = &rombos;
  capa.add_timer().start(0.35, [r, paso] {
    static const char* const FASES[3] = {"◆ ◇ ◇", "◇ ◆ ◇", "◇ ◇ ◆"};
    *paso = (*paso + 1) % 3;
    r->set_text(FASES[*paso]);
  }, true, true);
  if (cancelar) {
    auto& b = boton(col, "Cancelar", false, {160, 40});
    b.name = "Cancelar";
    b.size_flags_h = ui::SIZE_SHRINK_CENTER;
    b.pressed.connect(std::move(cancelar));
  }
}

// The handle is weak, so a layer that has already gone is skipped. Clearing it makes a second call
// do nothing, which matters because _esperar and _elegir_progreso both call this before adding
// their own layer.
void PantallaCuenta::_quitar_espera() {
  if (auto* e = _espera.get()) e->queue_free();
  _espera = {};
}

// ---- Signing in

void PantallaCuenta::_pintar_entrar() {
  // The reason is shown only when the opener supplied one; it stays above the form through every
  // change of mode.
  if (!motivo.empty()) {
    auto& m = texto(*cuerpo, motivo, 20, P::ORO, "titulo");
    m.name = "Motivo";
    m.set_autowrap(true);
  }
  auto& fila = cuerpo->add<ui::HBoxContainer>();
  fila.separation = 40;
  fila.size_flags_v = ui::SIZE_EXPAND_FILL;

  auto& izq = fila.add<ui::VBoxContainer>();
  izq.separation = 10;
  izq.set_custom_minimum_size({460, 0});
  UI::poner(izq, UI::seccion("Entra en un clic"));
  // Weak handles, because the answer about which providers are on offer may arrive after a repaint
  // has replaced these buttons.
  std::vector<std::pair<std::string, ui::Weak<ui::Button>>> provs;
  for (const auto& [id, n] : Cuenta::PROVEEDORES) {
    auto& b = izq.add<ui::Button>();
    b.name = "Proveedor_" + id;
    b.set_text(trf("Entrar con %s", {n}));
    b.focus_mode = ui::FocusMode::None;
    b.cursor = ui::CursorShape::Hand;
    b.font = P::titulo();
    b.font_size = 16;
    b.set_custom_minimum_size({0, 46});
    // Google gets a light button with dark letters; any other id takes the second colour with
    // white letters, so a provider added to the table would appear in that style until it gets a
    // case here.
    bool google = id == "google";
    StyleBox st;
    st.bg = google ? Color::hex("#f4f4f4") : Color::hex("#5865F2");
    st.set_radius(8);
    StyleBox encima = st;
    encima.bg = st.bg.lightened(0.08f);
    b.style_normal = b.style_disabled = st;
    b.style_hover = b.style_pressed = encima;
    Color letra = google ? Color::hex("#202124") : Color(1, 1, 1, 1);
    b.font_color = b.font_hover_color = b.font_pressed_color = b.font_disabled_color = letra;
    std::string prov = id;
    b.pressed.connect([this, prov] { spawn(_oauth(prov)); });
    provs.push_back({id, ui::Weak<ui::Button>(&b)});
  }
  auto& nota = texto(izq, tr("Se abre tu navegador para entrar. Al terminar, vuelve al juego."), 13, P::CREMA.with_alpha(0.6f));
  nota.set_autowrap(true);
  // With false, a provider not on offer keeps its place as a disabled button. The account view
  // passes true and hides it instead.
  _revisar_proveedores(provs, false);
  auto& caja = izq.add<ui::PanelContainer>();
  caja.style = UI::estilo("normal", 10);
  caja.style.bg = Color(1, 1, 1, 0.04f);
  caja.style.set_content_margin(16);
  auto& ventajas = caja.add<ui::VBoxContainer>();
  ventajas.separation = 8;
  UI::poner(ventajas, UI::seccion("Con tu cuenta"));
  for (const char* v : {"Tu progreso queda guardado: juega desde cualquier PC con todo lo tuyo.",
                        "Juega en línea contra otros jugadores.",
                        "Canjea códigos e invita a tus amigos: ganas sobres para el lanzamiento oficial."}) {
    auto& l = texto(ventajas, "◆  " + tr(v), 14, P::CREMA);
    l.set_autowrap(true);
  }

  auto& der = fila.add<ui::VBoxContainer>();
  der.separation = 10;
  der.size_flags_h = ui::SIZE_EXPAND_FILL;
  auto& tabs = der.add<ui::HBoxContainer>();
  tabs.separation = 10;
  for (auto [modo, t] : {std::pair<const char*, const char*>{"entrar", "Entrar"}, {"crear", "Crear cuenta"}}) {
    // Both sides are compared with "crear" so that the reset form counts as part of signing in.
    // With _modo "olvide", the "entrar" tab gives false == false and is highlighted, while the
    // "crear" tab gives false == true and is not.
    bool activa = (_modo == "crear") == (std::string(modo) == "crear");
    auto& b = boton(tabs, t, activa, {180, 42});
    b.name = std::string("Tab_") + modo;
    std::string m = modo;
    // The mode has to change before the repaint, since _pintar_entrar reads it to choose the form.
    // The handler keeps its own string copy of the tab's mode.
    b.pressed.connect([this, m] {
      _modo = m;
      _pintar();
    });
  }
  ui::Weak<PantallaCuenta> w(this);
  if (_modo == "crear") {
    // The local profile's name is offered as a start. "Jugador" is the default for a profile
    // without a name, so in that case the field is left empty for the player to choose one.
    std::string nombre = json::as_str(Perfil::g("nombre", "Jugador"), "Jugador");
    auto& n = campo(der, "Nombre de jugador (3 a 16 letras)", 16);
    n.name = "Nombre";
    if (nombre != "Jugador") n.set_text(nombre);
    auto& c = campo(der, "Correo", 60);
    c.name = "Correo";
    auto& k = campo(der, "Contraseña (mínimo 8)", 200, true);
    k.name = "Clave";
    auto& r = campo(der, "Repite la contraseña", 200, true);
    r.name = "Repite";
    texto(der, tr("Tu nombre de jugador es único: así te verán en línea."), 13, P::CREMA.with_alpha(0.6f));
    auto& crear = boton(der, "CREAR CUENTA", true, {0, 46});
    crear.name = "Crear";
    // Shared by the button and by Enter in the last field. The one check made here is that both
    // passwords match; the name, mail and password go to Cuenta::registrar as typed. They are
    // copied out of the fields first, so the request doesn't depend on widgets that a repaint or a
    // closing screen removes.
    auto enviar = [this, pn = &n, pc = &c, pk = &k, pr = &r] {
      if (pk->text() != pr->text()) {
        _decir(tr("Las contraseñas no son iguales."));
        return;
      }
      std::string nombre = pn->text(), correo = pc->text(), clave = pk->text();
      spawn(_ejecutar([nombre, correo, clave] { return Cuenta::registrar(nombre, correo, clave); }, tr("Creando tu cuenta…")));
    };
    crear.pressed.connect(enviar);
    r.text_submitted.connect([enviar](const std::string&) { enviar(); });
    auto& legal = der.add<ui::HBoxContainer>();
    legal.separation = 6;
    texto(legal, tr("Al crear tu cuenta aceptas los"), 13, P::CREMA.with_alpha(0.6f)).v_align = ui::VAlign::Center;
    enlace(legal, "Términos de uso").pressed.connect([] { Cuenta::abrir_url(sitio_cuentas() + "/terminos"); });
    texto(legal, "·", 13, P::CREMA.with_alpha(0.6f)).v_align = ui::VAlign::Center;
    enlace(legal, "Política de privacidad").pressed.connect([] { Cuenta::abrir_url(sitio_cuentas() + "/privacidad"); });
  } else if (_modo == "olvide") {
    auto& t = texto(der, tr("Escribe el correo de tu cuenta y te enviaremos un enlace para elegir una contraseña nueva."), 15,
                    P::CREMA);
    t.set_autowrap(true);
    auto& c = campo(der, "Correo", 60);
    c.name = "Correo";
    auto& enviar = boton(der, "ENVIAR ENLACE", true, {0, 46});
    enviar.name = "Enviar";
    enviar.pressed.connect([this, pc = &c] {
      std::string correo = pc->text();
      // The lambda captures nothing and takes what it needs as parameters. A coroutine copies its
      // parameters into its own frame, but captures stay in the lambda object, which here is a
      // temporary gone at the end of this statement; a captured value would be dangling after the
      // first wait. The other inline coroutines on this screen follow the same pattern.
      spawn([](PantallaCuenta* self, std::string correo) -> Task<void> {
        Json r = co_await sin_cortar(Cuenta::olvide(correo));
        // The reply's own message is shown on success as well as on failure; "ok" decides only
        // between green and red.
        self->_decir(json::get_str(r, "msg"), !json::get_bool(r, "ok"));
      }(this, correo));
    });
    auto& volver = boton(der, "Volver", false, {140, 40});
    volver.name = "Volver";
    volver.size_flags_h = ui::SIZE_SHRINK_BEGIN;
    volver.pressed.connect([this] {
      _modo = "entrar";
      _pintar();
    });
  } else {
    auto& u = campo(der, "Correo o nombre de jugador", 60);
    u.name = "Usuario";
    auto& k = campo(der, "Contraseña", 200, true);
    k.name = "Clave";
    auto& entrar = boton(der, "ENTRAR", true, {0, 46});
    entrar.name = "Entrar";
    // Used by the button and by Enter in the password field. Both values go to Cuenta::entrar as
    // typed, and _ejecutar ignores the call if another sign-in is already running.
    auto enviar = [this, pu = &u, pk = &k] {
      std::string usuario = pu->text(), clave = pk->text();
      spawn(_ejecutar([usuario, clave] { return Cuenta::entrar(usuario, clave); }, tr("Entrando…")));
    };
    entrar.pressed.connect(enviar);
    k.text_submitted.connect([enviar](const std::string&) { enviar(); });
    auto& olvide = enlace(der, "¿Olvidaste tu contraseña?");
    olvide.name = "Olvide";
    olvide.size_flags_h = ui::SIZE_SHRINK_BEGIN;
    olvide.pressed.connect([this] {
      _modo = "olvide";
      _pintar();
    });
  }
  // Built after the mode branches, so all three forms share this line at the end of their column.
  // _decir writes here from the moment _msg is set until the next _pintar.
  auto& msg = der.add<UI::Etiqueta>("", 15, ROJO);
  msg.name = "Mensaje";
  msg.set_autowrap(true);
  _msg = &msg;

  cuerpo->add<UI::Separador>();
  auto& pie = cuerpo->add<ui::HBoxContainer>();
  pie.separation = 18;
  auto& sin = boton(pie, "Jugar sin cuenta", false, {200, 42});
  sin.name = "SinCuenta";
  // Leaves the same way as the frame's close button. al_entrar is not run, because only _listo
  // calls it.
  sin.pressed.connect([w] {
    if (w.alive()) w->queue_free();
  });
  auto& n = texto(pie, tr("Sin cuenta puedes jugar contra la IA y en las Torres de Desafío. Tu progreso queda en este equipo y "
                          "se sube a tu cuenta cuando entres."),
                  13, P::CREMA.with_alpha(0.6f));
  n.set_autowrap(true);
  n.size_flags_h = ui::SIZE_EXPAND_FILL;
  n.v_align = ui::VAlign::Center;
}

// Asks which providers are on offer and adjusts the given buttons when the answer comes. If the
// query fails they stay as drawn, so an unreachable service doesn't take a way of signing in off
// the screen. The query is awaited directly, without sin_cortar: it changes nothing, so it need
// not outlive the screen.
void PantallaCuenta::_revisar_proveedores(std::vector<std::pair<std::string, ui::Weak<ui::Button>>> botones, bool esconder) {
  spawn([](std::vector<std::pair<std::string, ui::Weak<ui::Button>>> botones, bool esconder) -> Task<void> {
    Json r = co_await Cuenta::pedir("estado", Json::object(), false);
    if (!json::get_bool(r, "ok")) co_return;
    const Json& ofrecidos = json::get_obj(r, "proveedores");
    for (auto& [prov, w] : botones) {
      // A button replaced during the wait is skipped, and one whose provider is flagged true in
      // the reply is left enabled.
      if (!w.alive() || json::get_bool(ofrecidos, prov)) continue;
      if (esconder) {
        w->hide();
      } else {
        w->set_disabled(true);
        w->set_text(trf("Entrar con %s · pronto", {nombre_prov(prov)}));
        w->modulate.a = 0.55f;
      }
    }
  }(std::move(botones), esconder));
}

// Common path for password sign-in and for creating an account. _ocupado is set before the first
// wait, so a second press or Enter returns at once. accion and espera are taken by value because
// the coroutine goes on after the caller's statement has ended.
Task<void> PantallaCuenta::_ejecutar(std::function<Task<Json>()> accion, std::string espera) {
  if (_ocupado) co_return;
  _ocupado = true;
  _decir("", true);
  _esperar(espera);
  Json r = co_await sin_cortar(accion());
  _ocupado = false;
  // The waiting layer must come down before the result is handled: _resultado_entrar may put up
  // the choice of progress, which is kept in the same _espera, and a later removal would take that
  // one away.
  _quitar_espera();
  _resultado_entrar(r);
}

// Follows the steps of _ejecutar, with a Cancelar button added because the player has to finish in
// the browser and may give up there.
Task<void> PantallaCuenta::_oauth(std::string prov) {
  if (_ocupado) co_return;
  _ocupado = true;
  _decir("", true);
  _esperar(trf("Termina de entrar con %s en tu navegador…", {nombre_prov(prov)}), [] { Cuenta::cancelar_oauth(); });
  Json r = co_await sin_cortar(Cuenta::oauth(prov));
  _ocupado = false;
  _quitar_espera();
  // A cancelled sign-in ends without a message or a repaint, so the form keeps what was typed in
  // it.
  if (json::get_bool(r, "cancelado")) co_return;
  _resultado_entrar(r);
}

// Deals with the three outcomes of a sign-in: refused, accepted but with two sets of progress to
// choose from, and accepted outright.
void PantallaCuenta::_resultado_entrar(const Json& r) {
  if (!json::get_bool(r, "ok")) {
    // The repaint comes first because it creates the label that _decir writes to. It also empties
    // the password fields after a refused attempt.
    _pintar();
    std::string m = json::get_str(r, "msg");
    _decir(m.empty() ? tr("No se pudo entrar.") : m);
    return;
  }
  // Here the welcome and al_entrar have to wait: _listo runs only once the player has chosen and
  // Cuenta::elegir has answered ok.
  if (json::get_bool(r, "elegir")) {
    _elegir_progreso(json::get_obj(r, "nube"), json::get_int(r, "rev"));
    return;
  }
  _listo();
}

// Last step of a successful sign-in, reached directly or after the choice of progress. The mode
// returns to "entrar", so signing out later shows the plain sign-in form and not the one last
// used.
void PantallaCuenta::_listo() {
  _modo = "entrar";
  // The greeting goes on the parent because this screen may be about to close and would take it
  // along. If the parent isn't a Control, the cast gives null and the screen itself is used.
  ui::Control* donde = dynamic_cast<ui::Control*>(parent());
  UI::aviso(donde ? *donde : *this, trf("¡Hola, %s! Tu progreso está guardado en tu cuenta.", {Cuenta::nombre()}), VERDE);
  if (cerrar_al_entrar) {
    // The callback is copied to a local before the screen is queued for removal, so the call no
    // longer depends on this object's member. Closing comes first, so whatever al_entrar opens
    // follows a screen already on its way out.
    auto seguir = al_entrar;
    queue_free();
    if (seguir) seguir();
    return;
  }
  if (al_entrar) al_entrar();
  _pintar();
}

// Shows the two sets of progress side by side, each with a few figures to compare. There is no
// cancel button: the layer stops the mouse for what lies beneath it, and the choice is made with
// one of the two buttons.
void PantallaCuenta::_elegir_progreso(const Json& nube, std::int64_t rev) {
  _quitar_espera();
  if (!raiz_) return;
  auto& capa = raiz_->add<ui::Control>("Progreso");
  capa.set_anchors_preset(ui::Preset::FullRect);
  capa.mouse_filter = ui::MouseFilter::Stop;
  capa.z_index = 10;
  // Kept in _espera like a waiting layer, so that pressing "Usar este", which calls _esperar,
  // removes this layer and puts the saving message in its place.
  _espera = ui::Weak<ui::Control>(&capa);
  auto& velo = capa.add<Velo>(Color(0.01f, 0.01f, 0.03f, 0.9f));
  velo.set_anchors_preset(ui::Preset::FullRect);
  auto& centro = capa.add<ui::CenterContainer>();
  centro.set_anchors_preset(ui::Preset::FullRect);
  centro.mouse_filter = ui::MouseFilter::Ignore;
  auto& col = centro.add<ui::VBoxContainer>();
  col.separation = 16;
  auto& t = col.add<UI::Etiqueta>("¿Qué progreso quieres usar?", 28, P::ORO, "titulo");
  UI::mayus(t);
  t.h_align = ui::HAlign::Center;
  auto& x = texto(col, tr("Tu cuenta ya tiene progreso guardado y este equipo también. Elige uno: el otro queda como respaldo en "
                          "este equipo."),
                  15, P::CREMA);
  x.set_autowrap(true);
  x.h_align = ui::HAlign::Center;
  x.set_custom_minimum_size({760, 0});
  auto& fila = col.add<ui::HBoxContainer>();
  fila.separation = 24;
  fila.alignment = ui::Alignment::Center;
  // Adds up copies over every version of every card. For {"a": {"x": 2, "y": 1}, "b": {"x": 3}}
  // the total is 2 + 1 + 3 = 6. Entries that are not objects and counts that are not numbers are
  // skipped, so a malformed profile still gets a summary.
  auto resumen = [](const Json& perfil) {
    long cartas = 0;
    for (const auto& [id, versiones] : json::get_obj(perfil, "coleccion_cartas").items())
      if (versiones.is_object())
        for (const auto& [v, n] : versiones.items())
          if (n.is_number()) cartas += n.get<long>();
    return std::vector<std::string>{
        trf("Partidas jugadas: %d", {std::to_string(json::get_int(json::get_obj(perfil, "stats"), "partidas"))}),
        trf("Cartas en la colección: %d", {std::to_string(cartas)}),
        trf("Mazos propios: %d", {std::to_string(json::get_arr(perfil, "mazos").size())}),
        trf("Auras: %d", {std::to_string(json::get_int(perfil, "auras"))})};
  };
  // A named copy, because the loop below holds a pointer to it while both boxes are being built.
  Json local = Perfil::datos();
  for (auto [cual, titulo, perfil] : {std::tuple<const char*, const char*, const Json*>{"nube", "El de tu cuenta", &nube},
                                      {"local", "El de este equipo", &local}}) {
    auto& caja = fila.add<UI::PanelOrnado>();
    caja.name = std::string("Opcion_") + cual;
    caja.style = UI::estilo("normal", 12);
    caja.style.set_content_margin(22);
    auto& c = caja.add<ui::VBoxContainer>();
    c.separation = 8;
    c.set_custom_minimum_size({320, 0});
    c.add<UI::Etiqueta>(titulo, 20, P::ORO, "titulo");
    for (const std::string& l : resumen(*perfil)) texto(c, l, 15, P::CREMA).name = "Cifra";
    auto& usar = boton(c, "Usar este", true, {0, 44});
    usar.name = "Usar";
    std::string eleccion = cual;
    // nube refers to the reply held by the coroutine that called this, which ends soon after the
    // layer is drawn. The press comes later, so the handler carries its own copy. Both buttons
    // pass the cloud copy and rev; eleccion, "nube" or "local", tells Cuenta::elegir which side
    // was picked.
    Json n = nube;
    usar.pressed.connect([this, eleccion, n, rev] {
      spawn([](PantallaCuenta* self, std::string eleccion, Json n, std::int64_t rev) -> Task<void> {
        self->_esperar(tr("Guardando…"));
        Json r = co_await sin_cortar(Cuenta::elegir(eleccion, n, rev));
        self->_quitar_espera();
        if (json::get_bool(r, "ok")) {
          self->_listo();
          co_return;
        }
        self->_pintar();
        std::string m = json::get_str(r, "msg");
        self->_decir(m.empty() ? tr("No se pudo guardar.") : m);
      }(this, eleccion, n, rev));
    });
  }
}

// ---- The account view

ui::Control& PantallaCuenta::_columna(ui::Container& padre, const std::string& titulo) {
  auto& caja = padre.add<ui::PanelContainer>();
  caja.name = "Columna";
  caja.style = UI::estilo("normal", 10);
  caja.style.bg = Color(1, 1, 1, 0.035f);
  caja.style.set_content_margin(18);
  caja.size_flags_h = ui::SIZE_EXPAND_FILL;
  auto& col = caja.add<ui::VBoxContainer>();
  col.separation = 10;
  auto& t = col.add<UI::Etiqueta>(titulo, 20, P::ORO, "titulo");
  UI::mayus(t);
  col.add<UI::Separador>();
  return col;
}

std::string PantallaCuenta::_texto_nube() const {
  std::string e = Cuenta::estado_nube();
  if (e == "guardando") return tr("Guardando en la nube…");
  if (e == "error") return tr("No se pudo guardar en la nube. Se reintentará solo.");
  // Any state other than the two tested above reads as saved, so a new state in Cuenta needs its
  // own line before this one.
  return tr("✓ Guardado en la nube. Entra desde cualquier PC y tendrás todo.");
}

void PantallaCuenta::_pintar_cuenta() {
  // A copy taken for this paint. The figures below don't follow later changes until the next
  // _pintar; only the cloud line listens for them.
  Json info = Cuenta::info();
  auto& fila = cuerpo->add<ui::HBoxContainer>();
  fila.separation = 18;
  fila.size_flags_v = ui::SIZE_EXPAND_FILL;

  // Your account.
  ui::Control& c1 = _columna(fila, "Tu cuenta");
  UI::poner(c1, UI::seccion("Nombre de jugador"));
  auto& fn = c1.add<ui::HBoxContainer>();
  fn.separation = 8;
  auto& nombre = campo(fn, "Nombre", 16);
  nombre.name = "Nombre";
  nombre.size_flags_h = ui::SIZE_EXPAND_FILL;
  nombre.set_text(json::get_str(info, "nombre"));
  auto& guardar = boton(fn, "Guardar", false, {110, 40});
  guardar.name = "GuardarNombre";
  auto& linea = texto(c1, "", 14, VERDE);
  linea.name = "LineaNombre";
  ui::Label* pl = &linea;
  // The result goes to the line under the field and nothing is repainted, so a code half typed in
  // another column is kept. The label pointer becomes a weak handle at the press, since the
  // coroutine may resume after a repaint; the name change itself still completes.
  guardar.pressed.connect([this, pn = &nombre, pl] {
    std::string nuevo = pn->text();
    ui::Weak<ui::Label> wl(pl);
    spawn([](std::string nuevo, ui::Weak<ui::Label> wl) -> Task<void> {
      Json r = co_await sin_cortar(Cuenta::cambiar_nombre(nuevo));
      if (!wl.alive()) co_return;
      bool ok = json::get_bool(r, "ok");
      wl->set_text(ok ? tr("Nombre guardado.") : json::get_str(r, "msg"));
      wl->color = ok ? VERDE : ROJO;
    }(nuevo, wl));
  });
  UI::poner(c1, UI::seccion("Cómo entras"));
  std::string correo = json::get_str(info, "correo");
  std::vector<std::string> metodos;
  for (const Json& m : json::get_arr(info, "proveedores"))
    if (m.is_string()) metodos.push_back(m.get<std::string>());
  // Captures the local list by reference, so it may be used only while this function runs and
  // never inside a button handler.
  auto tiene = [&](const std::string& m) { return std::find(metodos.begin(), metodos.end(), m) != metodos.end(); };
  if (!correo.empty()) {
    bool ok = json::get_bool(info, "correo_verificado");
    texto(c1, correo + "  ·  " + tr(ok ? "✓ confirmado" : "sin confirmar"), 14, ok ? VERDE : P::CREMA).name = "Correo";
    // The button needs both an unconfirmed address and "correo" among the ways of signing in. An
    // account with only "google" and an unconfirmed address shows "sin confirmar" without the
    // button.
    if (!ok && tiene("correo")) {
      auto& re = boton(c1, "Reenviar correo de confirmación", false, {0, 38});
      re.name = "Reenviar";
      re.pressed.connect([this] {
        spawn([](PantallaCuenta* self) -> Task<void> {
          Json r = co_await sin_cortar(Cuenta::reenviar_verificacion());
          bool ok = json::get_bool(r, "ok");
          // Shown through UI::aviso because the account view has no message line, so _decir would
          // drop the text.
          UI::aviso(*self, ok ? tr("Te enviamos el correo de nuevo.") : json::get_str(r, "msg"), ok ? VERDE : ROJO_AVISO);
        }(this));
      });
    }
  }
  std::vector<std::pair<std::string, ui::Weak<ui::Button>>> unir;
  for (const auto& [id, n] : Cuenta::PROVEEDORES) {
    // Each provider is drawn either as a tick, when already joined, or as a button. Only the
    // buttons go into unir, so the later check of what is on offer can't hide a way of signing in
    // that the account already uses.
    if (tiene(id)) {
      texto(c1, "✓ " + n, 15, VERDE).name = "Unido_" + id;
      continue;
    }
    auto& b = UI::poner(c1, UI::boton("", false, 15, {0, 38}));
    b.name = "Unir_" + id;
    b.set_text(trf("Unir %s", {n}));
    std::string prov = id;
    b.pressed.connect([this, prov] {
      spawn([](PantallaCuenta* self, std::string prov) -> Task<void> {
        self->_esperar(trf("Termina de entrar con %s en tu navegador…", {nombre_prov(prov)}), [] { Cuenta::cancelar_oauth(); });
        // The true argument is what sets this call apart from the sign-in in _oauth. The repaint
        // follows whatever the result, so the list is drawn again from fresh account data; the
        // error notice comes after it, and a cancelled attempt stays silent.
        Json r = co_await sin_cortar(Cuenta::oauth(prov, true));
        self->_quitar_espera();
        self->_pintar();
        if (!json::get_bool(r, "ok") && !json::get_bool(r, "cancelado"))
          UI::aviso(*self, json::get_str(r, "msg"), ROJO_AVISO);
      }(this, prov));
    });
    unir.push_back({id, ui::Weak<ui::Button>(&b)});
  }
  _revisar_proveedores(unir, true);
  UI::poner(c1, UI::seccion("Tu progreso"));
  auto& nube = texto(c1, _texto_nube(), 14, P::CREMA);
  nube.name = "Nube";
  nube.set_autowrap(true);
  ui::Weak<ui::Label> wn(&nube);
  // The cloud line is rewritten whenever Cuenta::cambio() fires. The connection is stored in the
  // label's own tree_exiting handler and cut there; without that, each repaint would leave one
  // more listener behind. The lambda is mutable because disconnect is called on its captured
  // connection.
  nube.tree_exiting.connect([c = Cuenta::cambio().connect([this, wn] {
                               if (wn.alive()) wn->set_text(_texto_nube());
                             })]() mutable { c.disconnect(); });
  UI::poner(c1, UI::seccion("Para el lanzamiento"));
  auto& sobres = c1.add<ui::HBoxContainer>();
  sobres.separation = 12;
  // If the image isn't among the resources, the count stands alone in the row.
  if (platform::paths::resource_exists("assets/ui/sobre.webp")) {
    auto& img = sobres.add<ui::TextureRect>();
    img.texture = platform::gfx::texture_cache::get("assets/ui/sobre.webp");
    img.stretch = ui::Stretch::KeepAspectCentered;
    img.set_custom_minimum_size({48, 64});
    img.mouse_filter = ui::MouseFilter::Ignore;
  }
  auto& ns = texto(sobres, trf("%d sobres guardados", {std::to_string(json::get_int(info, "sobres_lanzamiento"))}), 18, P::ORO,
                   "titulo");
  ns.name = "Sobres";
  ns.v_align = ui::VAlign::Center;
  auto& nota = texto(c1, tr("Los que ganes con códigos e invitando amigos se abren en el lanzamiento oficial. Los sobres de la "
                            "Beta siguen gratis."),
                     13, P::CREMA.with_alpha(0.6f));
  nota.set_autowrap(true);
  // An empty control that takes the spare height and so pushes the sign-out button to the bottom
  // of the column. The other two columns end the same way.
  auto& hueco = c1.add<ui::Control>();
  hueco.size_flags_v = ui::SIZE_EXPAND_FILL;
  auto& salir = boton(c1, "Cerrar sesión", false, {0, 42});
  salir.name = "Salir";
  salir.pressed.connect([this] {
    spawn([](PantallaCuenta* self) -> Task<void> {
      self->_esperar(tr("Guardando tu progreso…"));
      // The reply isn't examined. The repaint asks Cuenta::conectada() again, so the screen shows
      // the sign-in form or the account view according to the actual state.
      co_await sin_cortar(Cuenta::salir());
      self->_quitar_espera();
      self->_pintar();
    }(this));
  });

  // Invite your friends.
  ui::Control& c2 = _columna(fila, "Invita a tus amigos");
  auto& inv = texto(c2, trf("Cuando tu amigo juegue %d partidas en línea o en las Torres, los dos reciben 1 sobre para el lanzamiento.",
                            {"5"}),
                    14, P::CREMA);
  inv.set_autowrap(true);
  UI::poner(c2, UI::seccion("Tu código de amigo"));
  std::string codigo = json::get_str(info, "codigo_amigo");
  auto& cf = c2.add<ui::HBoxContainer>();
  cf.separation = 12;
  auto& cod = cf.add<UI::Etiqueta>("", 30, P::ORO, "numero");
  cod.name = "Codigo";
  cod.set_text(codigo.empty() ? "-----" : codigo);
  cod.size_flags_h = ui::SIZE_EXPAND_FILL;
  auto& copiar = boton(cf, "Copiar", false, {110, 40});
  copiar.name = "Copiar";
  copiar.size_flags_v = ui::SIZE_SHRINK_CENTER;
  copiar.pressed.connect([this, codigo] {
    ui::os::set_clipboard(codigo);
    UI::aviso(*this, tr("Código copiado. ¡Compártelo!"), VERDE);
  });
  const Json& ref = json::get_obj(info, "referidos");
  auto& al = texto(c2, trf("Aliados: %d  ·  completados: %d  ·  sobres ganados: %d",
                           {std::to_string(json::get_int(ref, "invitados")), std::to_string(json::get_int(ref, "completados")),
                            std::to_string(json::get_int(info, "sobres_alianza"))}),
                   14, P::CREMA);
  al.name = "Aliados";
  al.set_autowrap(true);
  auto& hueco2 = c2.add<ui::Control>();
  hueco2.size_flags_v = ui::SIZE_EXPAND_FILL;
  auto& alianzas = boton(c2, "PROGRAMA DE ALIANZAS", true, {0, 46});
  alianzas.name = "Alianzas";
  // The referral screen opens over this one when this build has it; closing it repaints here.
  alianzas.set_disabled(menus::fabrica_pantalla("referidos") == nullptr);
  alianzas.pressed.connect([this] {
    // The factory is looked up again at the press, and either a missing factory or an empty result
    // ends the handler without opening anything.
    const menus::Fabrica* f = menus::fabrica_pantalla("referidos");
    if (!f) return;
    auto p = (*f)(menus::Apertura{});
    if (!p) return;
    p->set_anchors_preset(ui::Preset::FullRect);
    auto& s = static_cast<ui::Control&>(add_child(std::move(p)));
    ui::Weak<PantallaCuenta> w(this);
    // tree_exiting fires while the child is still leaving the tree, so the repaint is deferred
    // until that is over. This screen may be closing as well, which is why the weak handle is
    // tested both now and when the deferred call runs.
    s.tree_exiting.connect([w] {
      if (w.alive()) w->call_deferred([w] {
          if (w.alive()) w->_pintar();
        });
    });
  });
  auto& na = texto(c2, tr("Tus aliados, su avance, los hitos y el código de quien te invitó."), 13, P::CREMA.with_alpha(0.6f));
  na.set_autowrap(true);

  // Redeem a code.
  ui::Control& c3 = _columna(fila, "Canjear código");
  auto& ct = texto(c3, tr("¿Tienes un código de Lumarest? Canjéalo por sobres, cartas, títulos y más."), 14, P::CREMA);
  ct.set_autowrap(true);
  auto& codigo_c = campo(c3, "LMR-XXXX-XXXX", 30);
  codigo_c.name = "CodigoCanje";
  auto& canjear = boton(c3, "CANJEAR", true, {0, 44});
  canjear.name = "Canjear";
  auto& res = c3.add<ui::VBoxContainer>();
  res.name = "Resultado";
  res.separation = 4;
  // Shared by the button and by Enter in the field. Blank input, such as two spaces, is ignored;
  // trim serves only that test, and the code is passed on as typed. The button stays disabled
  // until the reply arrives.
  auto hacer = [this, pc = &codigo_c, pb = &canjear, pr = &res] {
    std::string c = pc->text();
    if (platform::trim(c).empty()) return;
    pb->set_disabled(true);
    ui::Weak<ui::LineEdit> wc(pc);
    ui::Weak<ui::Button> wb(pb);
    ui::Weak<ui::VBoxContainer> wr(pr);
    spawn([](std::string c, ui::Weak<ui::LineEdit> wc, ui::Weak<ui::Button> wb, ui::Weak<ui::VBoxContainer> wr) -> Task<void> {
      Json r = co_await sin_cortar(Cuenta::canjear(c));
      // After a repaint there is nowhere to show the result. Leaving here also skips
      // tomar_premios, so the prizes are not taken without having been shown.
      if (!wb.alive() || !wr.alive()) co_return;
      wb->set_disabled(false);
      for (auto& k : wr->children()) k->queue_free();
      if (json::get_bool(r, "ok")) {
        Cuenta::tomar_premios();  // shown here: the menu has none of them left to announce
        texto(*wr.get(), tr("¡Código canjeado!"), 18, VERDE, "titulo");
        for (const Json& p : json::get_arr(r, "premios_datos")) texto(*wr.get(), "◆ " + Cuenta::texto_premio(p), 14, P::CREMA);
        // The field is emptied only on success; after an error the code stays there to be
        // corrected.
        if (wc.alive()) wc->set_text("");
        Sonido::play("chime");
      } else {
        auto& m = texto(*wr.get(), json::get_str(r, "msg"), 14, ROJO);
        m.set_autowrap(true);
      }
    }(c, wc, wb, wr));
  };
  canjear.pressed.connect(hacer);
  codigo_c.text_submitted.connect([hacer](const std::string&) { hacer(); });
  auto& hueco3 = c3.add<ui::Control>();
  hueco3.size_flags_v = ui::SIZE_EXPAND_FILL;
  auto& pie = texto(c3, tr("Los códigos se publican en nuestras redes y en eventos. Cada código se canjea una vez por cuenta."), 13,
                    P::CREMA.with_alpha(0.6f));
  pie.set_autowrap(true);
}

}  // namespace screens

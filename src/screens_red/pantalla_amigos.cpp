/*
 * Builds the friends screen and keeps it current from two sources: account requests fill datos
 * with friends and requests, and messages on the game-server connection fill presencia and
 * en_vivo. A reply or message replaces its whole record and the matching column is then repainted
 * from scratch, so the widgets hold no state of their own. pedir asks for presence and live
 * matches after a load and then on a timer. The account coroutines check is_inside_tree after
 * their wait, because the player can close the screen meanwhile. Watching a match is a two-step
 * exchange, with espectando remembering that this screen asked.
 */
#include "screens_red/pantalla_amigos.h"

#include "match/entrega.h"
#include "platform/core/clock.h"
#include "platform/core/text.h"
#include "player_data/cuenta.h"
#include "screens_red/pantalla_red.h"
#include "ui_kit/paleta.h"
#include "ui_kit/sonido.h"
#include "ui_kit/transicion.h"
#include "ui_kit/ui.h"

namespace pantallas_red {

namespace json = platform::json;
using platform::tr;
using platform::trf;
using platform::gfx::Vec2;

namespace {
// Dot and subtitle colour of an online friend who is neither playing nor searching.
const Color VERDE_MENU = Color::rgb8(0x5f, 0xcf, 0x7a);
}

// Integer division rounds down: 10000 seconds give "hace 2 h" and 200000 give "hace 2 días". An
// ultima later than ahora makes s negative and lands in "hace un rato".
std::string PantallaAmigos::visto(std::int64_t ultima, std::int64_t ahora) {
  if (ultima <= 0) return tr("desconectado");
  std::int64_t s = ahora - ultima;
  if (s < 3600) return tr("hace un rato");
  if (s < 86400) return trf("hace %d h", {s / 3600});
  return trf("hace %d días", {s / 86400});
}

// Processing drives the refresh timer and unhandled input brings the cancel action; without these
// two calls neither override would have work to do.
PantallaAmigos::PantallaAmigos() : ui::Control("PantallaAmigos") {
  set_anchors_preset(ui::Preset::FullRect);
  mouse_filter = ui::MouseFilter::Ignore;
  set_process(true);
  set_process_unhandled_input(true);
}

PantallaAmigos::~PantallaAmigos() = default;

void PantallaAmigos::enter_tree() {
  auto& c = red::RedCliente::obtener();
  c.observar(servidor_oficial());
  // The handler captures this, so exit_tree has to disconnect it. Messages are only read here, not
  // taken from the client's queue.
  mensaje_ = c.mensaje.connect([this](const Json& m) { _al_mensaje(m); });
}

void PantallaAmigos::exit_tree() {
  mensaje_.disconnect();
}

// The widgets must exist before the first paint. That paint works on an empty record, and cargar
// repaints once the account service has answered.
void PantallaAmigos::ready() {
  _construir();
  pintar_lista();
  spawn(cargar());
}

// Accepting the event marks it as handled, so the same key press does not also act on whatever
// lies behind the screen.
void PantallaAmigos::unhandled_input(const platform::ui::InputEvent& ev) {
  if (!ev.is_action_pressed("ui_cancel")) return;
  ev.accept();
  _cerrar();
}

void PantallaAmigos::_cerrar() {
  Sonido::play("ui_click");
  // The close button's own handler leads here, so the screen is queued for deletion instead of
  // being destroyed while that handler runs.
  queue_free();
}

// The buttons capture this, which holds because they are descendants of the screen and go with it.
// campo, aviso, lista and vivo are set here and borrowed from the tree, not owned.
void PantallaAmigos::_construir() {
  auto p = UI::pantalla(*this, "Amigos", {120, 50});
  p.cerrar->pressed.connect([this] { _cerrar(); });
  auto& fila = p.cuerpo->add<ui::HBoxContainer>();
  fila.separation = 30;
  fila.size_flags_v = ui::SIZE_EXPAND_FILL;
  auto& izq = fila.add<ui::VBoxContainer>();
  izq.separation = 10;
  izq.size_flags_h = ui::SIZE_EXPAND_FILL;
  izq.stretch_ratio = 1.15f;
  izq.add<UI::Etiqueta>("Tus amigos", 24, P::ORO, "titulo");
  auto& fa = izq.add<ui::HBoxContainer>();
  fa.separation = 10;
  campo = &fa.add<ui::LineEdit>();
  campo->name = "Campo";
  campo->placeholder = tr("Nombre de cuenta de tu amigo");
  campo->size_flags_h = ui::SIZE_EXPAND_FILL;
  campo->set_custom_minimum_size({0, 42});
  // Enter and the AGREGAR button lead to the same coroutine. It takes the name by value, so later
  // typing in the field does not change a request under way.
  campo->text_submitted.connect([this](const std::string& t) { spawn(agregar(t)); });
  auto& ba = fa.add<UI::Boton>("AGREGAR", true, 16);
  ba.pressed.connect([this] { spawn(agregar(campo->text())); });
  aviso = &izq.add<UI::Etiqueta>("", 15, P::CIAN);
  aviso->name = "Aviso";
  aviso->autowrap = true;
  lista = &lista_en_marco(izq, "Lista");

  auto& der = fila.add<ui::VBoxContainer>();
  der.separation = 10;
  der.size_flags_h = ui::SIZE_EXPAND_FILL;
  der.add<UI::Etiqueta>("Partidas en vivo", 24, P::ORO, "titulo");
  auto& nota = der.add<UI::Etiqueta>("Mira cualquier partida en curso. Las manos de los jugadores no se ven.", 15,
                                     P::CREMA.with_alpha(0.75f));
  nota.autowrap = true;
  vivo = &lista_en_marco(der, "EnVivo");
}

void PantallaAmigos::process(double dt) {
  t_pedir += dt;
  if (t_pedir >= CADA_PRESENCIA_AMIGOS) {
    // The timer restarts from zero instead of keeping the remainder: reaching 5.2 sends one
    // request and drops the 0.2, so a long frame cannot cause a burst of requests.
    t_pedir = 0;
    pedir();
  }
}

// Without an account there is no list to fetch, but pedir still runs because the live matches on
// the right do not depend on one. A failed reply keeps the previous datos.
platform::Task<void> PantallaAmigos::cargar() {
  if (!Cuenta::conectada()) {
    pintar_lista();
    pedir();
    co_return;
  }
  Json r = co_await Cuenta::pedir("amigos");
  if (!is_inside_tree()) co_return;
  if (json::get_bool(r, "ok")) datos = r;
  pintar_lista();
  pedir();
}

void PantallaAmigos::pedir() {
  // Uses the client only if one exists and is open. Otherwise the request is skipped, and the
  // timer tries again about five seconds later.
  auto* c = red::RedCliente::existente();
  if (!c || c->estado != "abierto") return;
  pedir_estado_amigos(*c, datos);
  c->enviar(Json{{"t", "en_vivo"}});
}

void PantallaAmigos::_aviso(const std::string& t) {
  aviso->set_text(t);
}

// Blank input ends before any request. Otherwise the notice is shown for success and failure
// alike, but the field is cleared only on success, so a mistyped name stays there to be corrected.
platform::Task<void> PantallaAmigos::agregar(std::string nombre) {
  nombre = platform::trim(nombre);
  if (nombre.empty()) {
    _aviso(tr("Escribe el nombre de cuenta de tu amigo."));
    co_return;
  }
  PeticionAmistad p = co_await pedir_amistad(std::move(nombre));
  if (!is_inside_tree()) co_return;
  _aviso(p.aviso);
  if (!p.ok) co_return;
  campo->clear();
  datos = std::move(p.datos);
  pintar_lista();
  // Asks at once so a changed list gets its presence without waiting for the timer.
  pedir();
}

// On failure nothing changes and the request row stays, so the player can answer again. On success
// the reply becomes the whole friends record.
platform::Task<void> PantallaAmigos::responder(std::int64_t id, bool aceptar) {
  Json cuerpo = Json::object();
  cuerpo["id"] = id;
  cuerpo["aceptar"] = aceptar;
  Json r = co_await Cuenta::pedir("amigos/responder", std::move(cuerpo));
  if (!is_inside_tree() || !json::get_bool(r, "ok")) co_return;
  datos = r;
  pintar_lista();
  pedir();
}

// The name is taken by value because it is needed after the wait, when a presence message may
// already have repainted the list and discarded the row that supplied it. No new presence request
// is needed: rows come from datos, so a leftover presence entry for the removed friend is not
// looked up.
platform::Task<void> PantallaAmigos::quitar(std::int64_t id, std::string nombre) {
  Json cuerpo = Json::object();
  cuerpo["id"] = id;
  Json r = co_await Cuenta::pedir("amigos/eliminar", std::move(cuerpo));
  if (!is_inside_tree() || !json::get_bool(r, "ok")) co_return;
  datos = r;
  _aviso(trf("%s ya no está en tu lista.", {nombre}));
  pintar_lista();
}

void PantallaAmigos::invitar(std::int64_t id, const std::string& nombre) {
  Sonido::play("ui_click");
  // The callback is copied out first, so the call does not depend on the menu member of a screen
  // that is already on its way out. With no callback set, the screen just closes.
  auto inv = menu.invitar_amigo;
  queue_free();
  if (inv) inv(id, nombre);
}

// cuenta is the friend's id when called from the friends list and 0 from the live list. The flag
// is raised before sending so that the answer is recognised as this screen's.
void PantallaAmigos::ver(const std::string& codigo, std::int64_t cuenta) {
  Sonido::play("ui_click");
  auto* c = red::RedCliente::existente();
  if (!c || c->estado != "abierto") {
    UI::aviso(*this, tr("Sin conexión con el servidor."), ROJO_AVISO);
    return;
  }
  espectando = true;
  c->enviar(Json{{"t", "espectar"}, {"codigo", codigo}, {"cuenta", cuenta}});
}

void PantallaAmigos::_al_mensaje(const Json& m) {
  std::string t = json::get_str(m, "t");
  if (t == "amigos_estado") {
    const Json& l = json::at(m, "lista");
    // Keys are friend ids as text. The new list replaces the old one entirely, so a friend missing
    // from it moves to the offline group.
    presencia = l.is_object() ? l : Json::object();
    pintar_lista();
  } else if (t == "en_vivo") {
    const Json& l = json::at(m, "lista");
    en_vivo = l.is_array() ? l : Json::array();
    pintar_vivo();
  } else if (t == "esp_error") {
    espectando = false;
    UI::aviso(*this, platform::tr_filled(json::get_str(m, "msg")), ROJO_AVISO);
  } else if (t == "esp_inicio") {
    // The dock can also ask to watch over this shared connection, so a start that this screen did
    // not request is left alone.
    if (!espectando) return;
    espectando = false;
    // The match data and the spectator flag are set before the scene change, so they are in place
    // when the match scene opens.
    PantallaRed::aplicar_inicio(m);
    MainMenu::espectador = true;
    transicion::ir(tree(), ESCENA_PARTIDA);
  }
}

// Repaints in a fixed order: received requests, friends online, friends offline, sent requests.
// Returns early when a call comes before _construir has made the list.
void PantallaAmigos::pintar_lista() {
  if (!lista) return;
  for (auto& ch : lista->children()) ch->queue_free();
  auto texto = [&](const std::string& t, Color col = P::CREMA.with_alpha(0.8f)) {
    auto& l = lista->add<UI::Etiqueta>("", 15, col);
    l.set_text(t);
    l.autowrap = true;
    l.size_flags_h = ui::SIZE_EXPAND_FILL;
  };
  if (!Cuenta::conectada()) {
    texto(tr("Entra a tu cuenta (botón de la persona, arriba a la derecha) para agregar amigos e invitarlos a jugar."));
    return;
  }
  // Returns the row so the caller can append buttons. The text column expands, which pushes those
  // buttons to the right edge, and a long name is cut with an ellipsis instead of widening the
  // row.
  auto fila = [&](const std::string& nombre, const std::string& sub, Color punto, Color col_sub) -> ui::HBoxContainer& {
    auto& h = lista->add<ui::HBoxContainer>();
    h.name = "Fila";
    h.separation = 10;
    h.add<Punto>(punto);
    auto& tx = h.add<ui::VBoxContainer>();
    tx.separation = 0;
    tx.size_flags_h = ui::SIZE_EXPAND_FILL;
    auto& n = tx.add<UI::Etiqueta>("", 17, P::CREMA, "titulo");
    n.set_text(nombre);
    n.ellipsis = true;
    n.clip_contents = true;
    auto& s = tx.add<UI::Etiqueta>("", 13, col_sub);
    s.set_text(sub);
    return h;
  };
  auto boton_fila = [](ui::Control& h, const char* t, bool primario) -> ui::Button& {
    auto& b = h.add<UI::Boton>(t, primario, 14, Vec2{0, 34});
    b.size_flags_v = ui::SIZE_SHRINK_CENTER;
    return b;
  };
  const Json& amigos = json::get_arr(datos, "amigos");
  const Json& recibidas = json::get_arr(datos, "recibidas");
  for (const Json& s : recibidas) {
    std::int64_t id = json::get_int(s, "id");
    auto& h = fila(json::get_str(s, "nombre"), tr("quiere ser tu amigo"), AMBAR, AMBAR);
    // The id is captured by value: s refers into datos, which the next reply replaces.
    boton_fila(h, "ACEPTAR", true).pressed.connect([this, id] { spawn(responder(id, true)); });
    auto& no = boton_fila(h, "✕", false);
    no.tooltip = tr("Rechazar");
    no.pressed.connect([this, id] { spawn(responder(id, false)); });
  }
  // A player with only received requests does not get this hint, since the rows above already fill
  // the list.
  if (amigos.empty() && recibidas.empty())
    texto(tr("Todavía no tienes amigos agregados. Escribe el nombre de cuenta de alguien y pulsa AGREGAR."));
  // These pointers refer to elements of datos and are valid only during this call, so the button
  // handlers copy the id and name instead. A friend with id 42 counts as online when presencia has
  // an object under "42".
  std::vector<const Json*> con, sin;
  for (const Json& a : amigos) (json::at(presencia, std::to_string(json::get_int(a, "id"))).is_object() ? con : sin).push_back(&a);
  auto quitar_btn = [&](ui::Control& h, std::int64_t id, const std::string& nombre) {
    auto& x = boton_fila(h, "✕", false);
    x.name = "Quitar";
    x.tooltip = tr("Quitar de amigos");
    x.pressed.connect([this, id, nombre] { spawn(quitar(id, nombre)); });
  };
  auto cabecera = [&](const std::string& t) {
    auto& l = lista->add<UI::Etiqueta>("", 14, P::ORO_MEDIO, "titulo");
    l.set_text(t);
  };
  if (!con.empty()) {
    cabecera(trf("En línea · %d", {int(con.size())}));
    for (const Json* a : con) {
      std::int64_t id = json::get_int(*a, "id");
      std::string nombre = json::get_str(*a, "nombre");
      const Json& e = json::at(presencia, std::to_string(id));
      std::string estado = json::get_str(e, "estado");
      std::string sub;
      Color col = VERDE_MENU;
      // A friend who is playing offers VER and one in the menu offers INVITAR. One who is
      // searching gets neither, only the remove button.
      if (estado == "jugando") {
        sub = trf("En partida · ronda %d", {json::get_int(e, "ronda")});
        std::string rival = json::get_str(e, "rival");
        if (!rival.empty()) sub += " · vs " + rival;
        col = AMBAR;
      } else if (estado == "buscando") {
        sub = tr("Buscando partida");
        col = AMBAR;
      } else {
        sub = tr("En el menú");
      }
      auto& h = fila(nombre, sub, col, col);
      if (estado == "jugando") {
        std::string cod = json::get_str(e, "codigo");
        boton_fila(h, "VER", true).pressed.connect([this, cod, id] { ver(cod, id); });
      } else if (estado == "menu") {
        boton_fila(h, "INVITAR", true).pressed.connect([this, id, nombre] { invitar(id, nombre); });
      }
      quitar_btn(h, id, nombre);
    }
  }
  if (!sin.empty()) {
    cabecera(trf("Desconectados · %d", {int(sin.size())}));
    // Read once, so the rows are all measured against the same instant.
    std::int64_t ahora = platform::clock::unix_now();
    for (const Json* a : sin) {
      std::int64_t id = json::get_int(*a, "id");
      std::string nombre = json::get_str(*a, "nombre");
      auto& h = fila(nombre, visto(json::get_int(*a, "ultima"), ahora), Color(1, 1, 1, 0.25f),
                     P::CREMA.with_alpha(0.55f));
      quitar_btn(h, id, nombre);
    }
  }
  const Json& env = json::get_arr(datos, "enviadas");
  if (!env.empty()) {
    std::string ns;
    // The separator goes before every name but the first, giving "A, B, C".
    for (const Json& e : env) ns += (ns.empty() ? "" : ", ") + json::get_str(e, "nombre");
    texto(trf("Solicitudes enviadas: %s", {ns}), P::CREMA.with_alpha(0.6f));
  }
}

// A null en_vivo means no reply has come yet and leaves the column blank, while an empty array is
// a real answer and gets the hint.
void PantallaAmigos::pintar_vivo() {
  for (auto& ch : vivo->children()) ch->queue_free();
  if (!en_vivo.is_array()) return;
  if (en_vivo.empty()) {
    auto& l = vivo->add<UI::Etiqueta>("Ahora no hay partidas en curso. Vuelve en un rato.", 15, P::CREMA.with_alpha(0.7f));
    l.autowrap = true;
    l.size_flags_h = ui::SIZE_EXPAND_FILL;
    return;
  }
  for (const Json& p : en_vivo) {
    auto& h = vivo->add<ui::HBoxContainer>();
    h.name = "Partida";
    h.separation = 10;
    auto& tx = h.add<ui::VBoxContainer>();
    tx.separation = 0;
    tx.size_flags_h = ui::SIZE_EXPAND_FILL;
    auto& t = tx.add<UI::Etiqueta>("", 17, P::CREMA, "titulo");
    t.set_text(platform::fmt("%s  vs  %s", {json::get_str(p, "a"), json::get_str(p, "b")}));
    t.ellipsis = true;
    t.clip_contents = true;
    // Optional parts are added only when they apply: round 3 of a ranked match with two watchers
    // reads "Ronda 3 · Clasificatoria · 2 mirando", and zero watchers are left out.
    std::string sub = trf("Ronda %d", {json::get_int(p, "ronda")});
    if (json::get_bool(p, "clasif")) sub += " · " + tr("Clasificatoria");
    std::int64_t n = json::get_int(p, "mirando");
    if (n > 0) sub += " · " + trf("%d mirando", {n});
    auto& s = tx.add<UI::Etiqueta>("", 13, P::CREMA.with_alpha(0.65f));
    s.set_text(sub);
    auto& b = h.add<UI::Boton>("VER", true, 14, Vec2{0, 34});
    b.size_flags_v = ui::SIZE_SHRINK_CENTER;
    std::string cod = json::get_str(p, "codigo");
    // The code is copied because p refers into en_vivo, which the next message replaces. The 0
    // stands for no particular friend.
    b.pressed.connect([this, cod] { ver(cod, 0); });
  }
}

}  // namespace pantallas_red

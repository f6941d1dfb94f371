// The main menu's navigation: screens opened by name and the refresh when they close, the
// coming-soon feedback, the deck chooser, the self-repair, the entrance, room invitations from the
// game server and the weekend-challenge chip.
#include <algorithm>
#include <cmath>

#include "engine/mazos.h"
#include "menus/aviso_apk.h"
#include "menus/main_menu.h"
#include "menus/pantalla_novedades.h"
#include "menus/servicios.h"
#include "platform/core/log.h"
#include "platform/core/loop.h"
#include "platform/core/text.h"
#include "platform/ui/tree.h"
#include "platform/ui/tween.h"
#include "player_data/cuenta.h"
#include "player_data/perfil.h"
#include "red/cliente.h"
#include "ui_kit/caja_mazo.h"
#include "ui_kit/sonido.h"

namespace menus {

namespace json = platform::json;
using platform::fmt;
using platform::loop;
using platform::tr;
using platform::trf;
using platform::gfx::Color;
using platform::gfx::Vec2;

namespace {
constexpr Color ROJO_AVISO = Color::rgb8(0xe0, 0x4a, 0x4a);
// One degree in radians, the unit `rotation` takes: the 3° swing of _aviso_pronto is about 0.052.
constexpr float GRADO = 3.14159265f / 180.f;
}  // namespace

// ---- screens by name

void MenuPrincipal::_abrir(const std::string& cual) {
  // The open screen goes before the name is checked, so a name that es_nombre_abrir rejects still
  // closes it and opens nothing in its place.
  if (auto* p = pantalla_abierta.get()) p->queue_free();
  if (!es_nombre_abrir(cual)) return;
  Apertura a;
  a.menu = this;
  if (cual == "aprende") a.accion = [this] { empezar_tutorial(); };
  // "novedades" is exempt because it is built right here as a PantallaNovedades, without going
  // through the table of factories that hay_pantalla and fabrica_pantalla consult.
  if (cual != "novedades" && !hay_pantalla(cual)) {
    // A screen this build does not have yet: the player is told, rather than nothing happening.
    UI::aviso(*this, tr("Esta pantalla llegará pronto."), P::CREMA);
    return;
  }
  if (cual == "novedades") {
    auto& p = add<PantallaNovedades>();
    pantalla_abierta = ui::Weak<ui::Control>(&p);
    // The weak handle guards `this`: the screen is a child of the menu, so it also leaves the tree
    // when the menu is being destroyed. The refresh is deferred so that it does not rebuild things
    // while the screen is still on its way out.
    p.tree_exiting.connect([this, w = weak()] {
      if (w.alive()) call_deferred([this] { refrescar(); });
    });
    return;
  }
  _abrir_por_nombre(cual, std::move(a), true);
}

// Builds the screen through its factory, stretches it over the whole menu and records it in
// pantalla_abierta. An unknown name or a factory that returns null leaves everything untouched. It
// does not close a screen already open: each caller queues that one for freeing first, since the
// weak handle to it is overwritten here.
void MenuPrincipal::_abrir_por_nombre(const std::string& nombre, Apertura a, bool refrescar_al_cerrar) {
  const Fabrica* f = fabrica_pantalla(nombre);
  if (!f) return;
  auto p = (*f)(a);
  if (!p) return;
  p->set_anchors_preset(ui::Preset::FullRect);
  // The tree takes ownership with the move; from here on only the returned reference and the weak
  // handle are usable.
  auto& s = static_cast<ui::Control&>(add_child(std::move(p)));
  pantalla_abierta = ui::Weak<ui::Control>(&s);
  if (refrescar_al_cerrar) {
    // Only when the screen goes on its own: the whole menu leaving frees it too.
    s.tree_exiting.connect([this, w = weak()] {
      if (w.alive()) call_deferred([this] { refrescar(); });
    });
  }
}

// ---- coming soon

void MenuPrincipal::_aviso_pronto(ui::Control& b, const std::string& texto) {
  // Sound and shake answer every call; only the text message further down is rate limited.
  Sonido::play("turn", -2.f, 0.05f, 0.25);
  static constexpr const char* SACUDIDA = "sacudida";
  for (auto& c : b.children())
    if (c->name == SACUDIDA) c->queue_free();  // its tweens stop with it
  // Turning about the centre needs the current size. The angle is zeroed because a shake cut short
  // leaves the control tilted, and the new one must start upright.
  b.pivot = b.size() * 0.5f;
  b.rotation = 0;
  // The shake lives on a small holder node on the control, so a new one replaces it.
  auto& soporte = b.add<ui::Node>(SACUDIDA);
  auto tw = soporte.create_tween();
  // Swings alternate in sign and lose a sixth of their strength each time: 3, -2.5, 2, -1.5, 1,
  // -0.5 degrees. With the return to zero that makes seven steps of 0.04 s, 0.28 s in all.
  for (int i = 0; i < 6; ++i) {
    float k = 1.f - static_cast<float>(i) / 6.f;
    tw->tween_property(b, &b.rotation, (i % 2 == 0 ? 3.f : -3.f) * k * GRADO, 0.04);
  }
  tw->tween_property(b, &b.rotation, 0.f, 0.04);
  tw->tween_callback([&soporte] { soporte.queue_free(); });
  double ahora = loop().real_time() * 1000.0;
  // ultimo_aviso moves only when a message is shown, so tapping without pause does not keep
  // postponing the next one. Both sides are in milliseconds, hence the factor of 1000 above.
  if (ahora - ultimo_aviso > PAUSA_PRONTO_MS) {
    ultimo_aviso = ahora;
    UI::aviso(*this, texto, ROJO_AVISO);
  }
}

// ---- the deck chooser

void MenuPrincipal::_elegir_mazo() {
  // The chooser shares the single pantalla_abierta slot with the named screens, so opening either
  // one closes the other.
  if (auto* p = pantalla_abierta.get()) p->queue_free();
  auto pan = UI::pantalla(*this, "Elige tu mazo", {160, 70});
  pan.cerrar->pressed.connect([r = pan.raiz] { r->queue_free(); });
  pantalla_abierta = ui::Weak<ui::Control>(pan.raiz);

  auto& scroll = pan.cuerpo->add<ui::ScrollContainer>();
  scroll.horizontal = false;
  scroll.size_flags_v = ui::SIZE_EXPAND_FILL;
  auto& flujo = scroll.add<ui::FlowContainer>();
  flujo.h_separation = flujo.v_separation = 22;
  flujo.alignment = ui::Alignment::Center;
  flujo.size_flags_h = ui::SIZE_EXPAND_FILL;

  // One box of the chooser. `nombre` is the key stored in the profile, not the text shown, which
  // comes from Mazos::nombre_visible; `elegible` false leaves the deck in view but its button
  // disabled.
  struct Opcion {
    std::string nombre, subtitulo, adalid;
    int cartas;
    bool elegible;
  };
  std::vector<Opcion> opciones;
  Mazos::cargar();
  for (const char* n : {"Alba", "Crepúsculo"}) {
    const Json& d = json::at(Mazos::preconstruidos(), n);
    opciones.push_back({n, tr("Mazo inicial"), json::get_str(d, "adalid"), 40, true});
  }
  for (const Json& m : json::get_arr(Perfil::datos(), "mazos")) {
    if (!m.is_object()) continue;
    bool ok = Mazos::valido(m);
    // An invalid deck reads "Incompleto" when Mazos::avisos has something to say about it, and
    // "Faltan cartas" when it has nothing.
    std::string sub = ok ? tr("Mazo propio") : Mazos::avisos(m).empty() ? tr("Faltan cartas") : tr("Incompleto");
    opciones.push_back({json::get_str(m, "nombre"), sub, json::get_str(m, "adalid"), CajaMazo::n_de(m), ok});
  }
  // Falls back to "Alba" twice over: when the profile has no active deck, and when the stored
  // value is not a string.
  std::string activo = json::as_str(Perfil::g("mazo_activo", "Alba"), "Alba");
  for (const Opcion& o : opciones) {
    auto& b = flujo.add<ui::Button>();
    b.name = "Mazo";
    std::string visible = Mazos::nombre_visible(o.nombre);
    b.tooltip = visible;
    b.custom_minimum_size = {230, 400};
    b.cursor = ui::CursorShape::Hand;
    b.set_disabled(!o.elegible);
    if (o.nombre == activo) {
      // The active deck wears the same style in all four states, so it stays marked under the
      // mouse and even when it has become invalid and its button is disabled.
      b.style_normal = b.style_hover = b.style_pressed = b.style_disabled = UI::estilo("activo", 10);
    } else {
      b.style_normal = UI::estilo("normal", 10);
      b.style_hover = b.style_pressed = UI::estilo("activo", 10);
      b.style_disabled = UI::estilo("apagado", 10);
    }
    auto& col = b.add<ui::VBoxContainer>();
    col.set_anchors_preset(ui::Preset::FullRect);
    col.set_offsets(10, 10, -10, -12);
    col.separation = 6;
    // The column and the box cover the whole button; unless both ignore the mouse, they would take
    // the hover and the press meant for it.
    col.mouse_filter = ui::MouseFilter::Ignore;
    auto caja = CajaMazo::crear(visible, o.adalid, CajaMazo::dorso_de(o.nombre), o.cartas, Mazos::ideales_de(o.adalid));
    caja->custom_minimum_size = {0, 290};
    caja->mouse_filter = ui::MouseFilter::Ignore;
    auto& c = static_cast<CajaMazo&>(col.add_child(std::move(caja)));
    // The box is a descendant of this button, so the captured reference lasts as long as the
    // signal that uses it.
    b.mouse_entered.connect([&c] { c.abierto = true; });
    b.mouse_exited.connect([&c] { c.abierto = false; });
    auto& nom = col.add<UI::Etiqueta>("", 22, P::ORO, "titulo");
    nom.set_text(visible);  // a player's own name is not a text of the game
    nom.h_align = ui::HAlign::Center;
    nom.ellipsis = true;
    auto& sub = col.add<UI::Etiqueta>(o.subtitulo, 14, o.elegible ? P::CREMA : P::CREMA.with_alpha(0.55f));
    sub.h_align = ui::HAlign::Center;
    // Copied because `opciones` is gone by the time the button is pressed.
    std::string nombre = o.nombre;
    b.pressed.connect([this, nombre, r = pan.raiz] {
      // The choice is stored before refrescar() runs, so the menu is refreshed with the new deck.
      // Closing with the cross changes nothing, which is why that path does not refresh.
      Perfil::s("mazo_activo", nombre);
      r->queue_free();
      refrescar();
    });
  }
  auto& pie = pan.cuerpo->add<UI::Etiqueta>("Para crear o editar tus mazos, usa la pestaña MAZOS.", 15,
                                            P::CREMA.with_alpha(0.7f));
  pie.h_align = ui::HAlign::Center;
}

// ---- self-repair

void MenuPrincipal::_reparar(const std::string& motivo) {
  // Brings the menu back to a visible, correctly layered state and logs, under `motivo`, what it
  // found out of place. It can be called on a healthy menu: nothing is noted and nothing is
  // logged. Both backgrounds must exist, as the layering is built on them.
  if (!is_inside_tree() || !fondo_a || !fondo_b) return;
  std::vector<std::string> notas;
  int ia = fondo_a->index_in_parent(), ib = fondo_b->index_in_parent();
  // The two backgrounds belong at child indices 0 and 1; a higher one means it is drawn over other
  // pieces of the menu. The reordering below is done regardless; only the note depends on this.
  if (ia > 1 || ib > 1) notas.push_back(fmt("fondos encima (%d,%d)", {ia, ib}));
  // The layer shown in front stays second.
  ui::Control* delante = fondo_en_b_ ? fondo_b : fondo_a;
  ui::Control* detras = delante == fondo_a ? fondo_b : fondo_a;
  // Back layer first, then the front one. With A at 3, B at 0 and B in front, A moves to 0 and B
  // is then set at 1, right above it.
  move_child(detras, 0);
  move_child(delante, 1);
  if (!visible()) {
    show();
    notas.push_back("menú oculto");
  }
  if (modulate.a < 0.99f) {
    modulate.a = 1;
    notas.push_back("menú transparente");
  }
  // Shared ending of both paths: the layout is redone every time, the log line is written only if
  // something was repaired.
  auto anotar = [&] {
    _colocar();
    if (!notas.empty()) {
      std::string todas;
      for (std::size_t i = 0; i < notas.size(); ++i) todas += (i ? ", " : "") + notas[i];
      platform::log("[menú] ", fmt("reparado (%s): %s", {motivo, todas}));
    }
  };
  // With the hub up, the old pieces must stay hidden, so this path returns before the list below
  // could show them again.
  if (auto* h = hub.get()) {
    if (!h->visible()) {
      h->show();
      notas.push_back("hub oculto");
    }
    _esconder_menu_viejo();
    anotar();
    return;
  }
  // During the entrance the pieces are transparent on purpose. Checking them before the timer of
  // _entrada has fired would report them as broken and cut their fades short.
  if (_entrada_lista) {
    std::vector<std::pair<const char*, ui::Control*>> lista = {
        {"barra superior", barra_superior}, {"título", titulo_img},    {"perfil", bloque_perfil},
        {"jugar", boton_jugar},             {"versión", etiqueta_version}, {"mesa", mesa3d},
        {"vista", cambio_vista},            {"acción de mesa", accion_mesa}, {"rango", caja_rango},
        {"modos", selector_modo}};
    if (movil) {
      lista.insert(lista.end(), {{"barra inferior", barra_movil}, {"barra superior del teléfono", barra_movil_sup}});
    } else {
      lista.insert(lista.end(), {{"pestañas", pestanas},
                                 {"barra de mazo", barra_mazo},
                                 {"carrusel", carrusel},
                                 {"aprende", boton_aprende},
                                 {"enlaces", iconos_enlaces}});
    }
    for (auto& [tipo, w] : lista) {
      // Pieces that were not built are null and skipped. The 0.99 margin accepts a fade that ended
      // a hair below full opacity.
      if (!w || (w->visible() && w->modulate.a >= 0.99f)) continue;
      notas.push_back(tipo);
      w->show();
      w->modulate.a = 1;
    }
  }
  anotar();
}

// ---- entrance

void MenuPrincipal::_entrada() {
  // _entrada_lista is what lets _reparar start judging the individual pieces.
  add_timer().start(ENTRADA, [this] { _entrada_lista = true; }, false, true);
  auto tw = create_tween();
  // All the tweens run side by side; the staggering comes only from their delays, here 0.15, 0.25
  // and 0.35 s for the three sliding pieces.
  tw->set_parallel(true);
  // Slid in from the left: what stands on its own anchors; a control a container places fades.
  ui::Control* desliza[] = {carrusel, boton_aprende, iconos_enlaces};
  for (int i = 0; i < 3; ++i) {
    ui::Control* w = desliza[i];
    if (!w) continue;
    double retraso = 0.15 + 0.1 * i;
    auto* padre = w->parent_control();
    // A container sets the offsets of its children at each layout and would undo a slide, so such
    // a piece is faded in instead.
    if (padre && padre->is_container()) {
      w->modulate.a = 0;
      tw->tween_property(*w, &w->modulate.a, 1.f, 0.55).set_delay(retraso);
      continue;
    }
    // The resting offsets are kept as the target. Both sides move by the same 420, so the width
    // does not change on the way.
    float l = w->offset_left, r = w->offset_right;
    w->offset_left = l - 420;
    w->offset_right = r - 420;
    ui::Weak<ui::Control> ww(w);
    tw->tween_method<float>(
          [ww, l, r](const float& dx) {
            if (!ww) return;
            ww->offset_left = l + dx;
            ww->offset_right = r + dx;
            ui::tree().request_layout();
          },
          -420.f, 0.f, 0.55)
        .set_delay(retraso)
        .set_trans(ui::Trans::Back)
        .set_ease(ui::Ease::Out);
  }
  ui::Control* aparecen[] = {mesa3d, cambio_vista, accion_mesa, caja_rango, barra_mazo, selector_modo, boton_jugar};
  // Delays go from 0.5 s for the table to 1.1 s for the play button, whose fade therefore ends at
  // 1.5 s. Null pieces keep their turn, so the others do not shift.
  for (int i = 0; i < 7; ++i) {
    ui::Control* w = aparecen[i];
    if (!w) continue;
    w->modulate.a = 0;
    tw->tween_property(*w, &w->modulate.a, 1.f, 0.4).set_delay(0.2 + 0.1 * (i + 3));
  }
  for (ui::Control* w : {barra_superior, titulo_img, bloque_perfil, pestanas}) {
    if (!w) continue;
    w->modulate.a = 0;
    tw->tween_property(*w, &w->modulate.a, 1.f, 0.5);
  }
  if (titulo_img) {
    ui::Control* t = titulo_img;
    t->pivot = t->size() * 0.5f;
    t->scale = {1.2f, 1.2f};
    tw->tween_method<float>(
          [t, w = ui::Weak<ui::Control>(t)](const float& k) {
            if (!w) return;
            t->pivot = t->size() * 0.5f;
            t->scale = {k, k};
          },
          1.2f, 1.f, 0.7)
        .set_trans(ui::Trans::Back)
        .set_ease(ui::Ease::Out);
  }
}

// ---- the game server: invitations

void MenuPrincipal::_conectar_social() {
  std::string dir = servidor_juego();
  if (dir.empty()) return;
  auto& c = red::RedCliente::obtener();
  // Set only if the client has no token source yet. It is a function rather than a value, so the
  // token is read when the client asks for it.
  if (!c.token_cuenta) c.token_cuenta = [] { return Cuenta::token(); };
  // The check allows repeated calls without subscribing twice, which would show each invitation
  // twice. The handler is in place before observar() so that no early message is lost.
  if (!social_.connected()) social_ = c.mensaje.connect([this](const Json& m) { _al_mensaje_menu(m); });
  c.observar(dir);
  if (c.estado == "abierto" && Cuenta::conectada()) c._contar();
}

void MenuPrincipal::invitar_amigo(std::int64_t id, const std::string& nombre) {
  if (auto* p = pantalla_abierta.get()) p->queue_free();
  // Set before the screen is opened, so it already holds "sala" while the factory runs. The friend
  // travels in `campos`, and the last argument, false, means closing this screen does not refresh
  // the menu.
  MainMenu::red_origen = "sala";
  Apertura a;
  a.menu = this;
  a.campos = Json{{"invitar", Json{{"id", id}, {"nombre", nombre}}}};
  _abrir_por_nombre("red", std::move(a), false);
}

namespace {

// The card of one room invitation: who invites, the seconds left, "JUGAR" and "✕". It counts down
// by itself and closes at zero; the menu replaces it with a newer one.
class CartelInvitacion : public UI::PanelOrnado {
 public:
  CartelInvitacion(const std::string& de, std::function<void()> jugar) {
    name = "CartelInvitacion";
    style = UI::estilo("normal", 14);
    style.bg = P::NOCHE_PROFUNDA.with_alpha(0.96f);
    style.set_border(2);
    style.border_color = P::ORO_MEDIO;
    style.set_content_margin(18);
    z_index = 30;
    custom_minimum_size = {480, 0};
    auto& col = add<ui::VBoxContainer>();
    col.separation = 10;
    auto& cab = col.add<ui::HBoxContainer>();
    cab.separation = 12;
    auto& t = cab.add<UI::Etiqueta>(trf("%s te invita a un duelo", {de}), 20, P::ORO, "titulo");
    t.size_flags_h = ui::SIZE_EXPAND_FILL;
    auto& x = cab.add<UI::Boton>("✕", false, 14, Vec2{36, 32});
    x.name = "Cerrar";
    x.pressed.connect([this] { queue_free(); });
    auto& s = col.add<UI::Etiqueta>("", 15, P::CREMA.with_alpha(0.8f));
    sub = &s;
    auto& b = col.add<UI::Boton>("JUGAR", true, 18, Vec2{200, 44});
    b.name = "Jugar";
    b.size_flags_h = ui::SIZE_SHRINK_CENTER;
    // queue_free() only marks the card for deletion, so the closure that holds `jugar` is still
    // alive when it is called on the next line.
    b.pressed.connect([this, jugar = std::move(jugar)] {
      queue_free();
      jugar();
    });
  }
  // Belongs to the card's column; kept here only so that the countdown can rewrite it.
  ui::Label* sub = nullptr;
  int quedan = MenuPrincipal::INVITACION_S;

  void ready() override {
    // The lambda captures nothing and takes the card as a parameter: parameters are copied into
    // the coroutine, whereas captures would die with the temporary lambda at the first wait.
    spawn([](CartelInvitacion* c) -> Task<void> {
      // With 3 left it shows 3, 2 and 1 for a second each, then closes without ever showing 0.
      for (; c->quedan > 0; --c->quedan) {
        c->sub->set_text(trf("Sala privada · se cierra en %d s", {c->quedan}));
        co_await loop().seconds(1.0, true);
      }
      c->queue_free();
    }(this));
  }
};

}  // namespace

void MenuPrincipal::_al_mensaje_menu(const Json& m) {
  // Other kinds of message arrive through the same signal and are dropped here, as are invitations
  // reaching a menu that is out of the tree or about to be deleted.
  if (json::get_str(m, "t") != "invitacion" || !is_inside_tree() || is_queued_for_deletion()) return;
  if (auto* c = _cartel_inv.get()) c->queue_free();
  std::string codigo = json::get_str(m, "codigo");
  // The code is captured by value because the message does not outlive this call. Accepting closes
  // whatever screen is open and hands the code to "red" under "unir".
  auto& cartel = add<CartelInvitacion>(json::get_str(m, "de"), [this, codigo] {
    if (auto* p = pantalla_abierta.get()) p->queue_free();
    MainMenu::red_origen = "sala";
    Apertura a;
    a.menu = this;
    a.campos = Json{{"unir", codigo}};
    _abrir_por_nombre("red", std::move(a), false);
  });
  cartel.set_anchors_preset(ui::Preset::CenterTop);
  // A provisional place 96 below the top, 500 wide and with no height, until the real size is
  // known.
  cartel.set_offsets(-250, 96, 250, 96);
  // For a minimum size of 480 by 150 the offsets become -240, 96, 240 and 246.
  cartel.call_deferred([&cartel] {
    // Centred on its own width once laid out.
    Vec2 m = cartel.combined_minimum_size();
    cartel.set_offsets(-m.x * 0.5f, 96, m.x * 0.5f, 96 + m.y);
  });
  _cartel_inv = ui::Weak<ui::Control>(&cartel);
  Sonido::play("chime");
}

// ---- the weekend-challenge chip

std::string texto_reto(const Json& r, bool conectado) {
  // While the challenge is open the chip shows the player's points, or just that it is open when
  // there is no account connected. A streak is added from 2 upward.
  if (json::get_bool(r, "activo")) {
    if (!conectado) return tr("RETO ABIERTO");
    const Json& yo = json::get_obj(r, "yo");
    std::string t = trf("RETO · %d pts", {static_cast<long long>(json::get_int(yo, "puntos"))});
    long long racha = json::get_int(yo, "racha");
    if (racha >= 2) t += " · " + trf("racha %d", {racha});
    return t;
  }
  // Both times come from the same reply, so a wrong clock on the device does not affect the
  // countdown.
  long long quedan = json::get_int(r, "inicio") - json::get_int(r, "ahora");
  // An empty text hides the chip: the start has passed, or it is three whole days (259200 s) away
  // or more.
  if (quedan <= 0 || quedan >= 3 * 86400) return "";
  // 100000 s gives 1 day and 3 h, the remainder rounded down. Under an hour the hours come out as
  // 0 and are raised to 1 below.
  long long dias = quedan / 86400, horas = (quedan % 86400) / 3600;
  if (dias > 0) return trf("RETO · en %d d %d h", {dias, horas});
  return trf("RETO · en %d h", {std::max(1LL, horas)});
}

Task<void> MenuPrincipal::_refrescar_reto() {
  if (hub || !chip_reto) co_return;
  bool conectado = Cuenta::conectada();
  Json r = co_await Cuenta::pedir("torneo", Json::object(), conectado);
  // The chip may have gone during the wait, so it is tested again. A failed reply leaves the
  // previous text and visibility as they were.
  if (!chip_reto || !json::get_bool(r, "ok")) co_return;
  // The connection is read afresh, since the account may have connected or disconnected while the
  // request was out.
  std::string t = texto_reto(r, Cuenta::conectada());
  chip_reto->set_text(t);
  // The hub is checked again too: if it appeared during the wait, the chip must not show over it.
  chip_reto->set_visible(!t.empty() && !hub);
}

// ---- a newer phone build

void MenuPrincipal::_hay_version_nueva() {
  if (movil && barra_movil_sup) {
    if (auto* p = barra_movil_sup->find_as<ui::Control>("IconoNovedades/Punto")) p->show();
  }
  // The carousel takes its update slide through its own entry point once it exists.
  if (!pantalla_abierta.get()) AvisoApk::cartel(*this);
}

}  // namespace menus

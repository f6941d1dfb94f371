// The main menu's start-up, its building order and the refresh (the look is in aspecto.cpp).
#include "menus/main_menu.h"

#include <cmath>
#include <ctime>

#include "engine/mazos.h"
#include "menus/aviso_apk.h"
#include "menus/servicios.h"
#include "platform/core/log.h"
#include "platform/core/options.h"
#include "platform/core/rng.h"
#include "platform/core/text.h"
#include "platform/gfx/texture.h"
#include "platform/ui/tree.h"
#include "platform/ui/tween.h"
#include "platform/ui/window.h"
#include "player_data/ajustes.h"
#include "player_data/calif.h"
#include "player_data/cuenta.h"
#include "player_data/misiones.h"
#include "player_data/notificaciones.h"
#include "player_data/perfil.h"
#include "player_data/ui/perfil_imagenes.h"
#include "red/version.h"
#include "ui_kit/fondos_lista.h"
#include "ui_kit/movil.h"
#include "ui_kit/paleta.h"
#include "ui_kit/postfx.h"
#include "ui_kit/sonido.h"

namespace menus {

namespace json = platform::json;
namespace options = platform::options;
using platform::fmt;
using platform::loop;
using platform::tr;
using platform::trf;
using platform::gfx::Color;
using platform::gfx::Vec2;
using platform::gfx::DrawList;

namespace {

// Colour of the toast that gives the reason for needing an account when there is no account screen
// to open.
constexpr Color ROJO_CHIP = Color::rgb8(0xd6, 0x3a, 0x3a);

}  // namespace

// movil is settled here because ready() and _construir() both branch on it; it picks the phone
// parts or the hub.
MenuPrincipal::MenuPrincipal() : ui::Control("MainMenu") {
  set_anchors_preset(ui::Preset::FullRect);
  mouse_filter = ui::MouseFilter::Ignore;
  movil = Movil::activo();
}

MenuPrincipal::~MenuPrincipal() = default;

void MenuPrincipal::ready() {
  // The server role builds no menu: the program's entry starts the game server before any screen.
  if (options::has("--servidor")) return;
  // Settings, profile and account come before _construir() and refrescar(), which fill the widgets
  // from them.
  Ajustes::cargar();
  Ajustes::aplicar_video(&destino_ajustes());
  Perfil::cargar();
  Cuenta::iniciar();
  // Set only when empty, so an opener installed earlier is kept.
  if (!Cuenta::abrir_url) Cuenta::abrir_url = [](const std::string& u) { return ui::os::open_url(u); };
  Sonido::preparar();
  Sonido::play_music("menu");
  _construir();
  if (movil) Movil::preparar(ui::tree());
  // The hub goes in after the whole menu is built, because it hides the menu's widgets and is
  // added on top of them. On a phone the menu's own layout stays.
  if (!movil && !options::has("--menu_viejo")) _poner_hub();

  // These signals belong to the tree and the window, not to the menu. Keeping the connections in
  // conexiones_ drops them with the menu, so no handler runs on a destroyed one.
  conexiones_.emplace_back(ui::tree().size_changed.connect([this] { _al_evento_ventana(true); }));
  if (auto* w = ui::Window::current()) {
    conexiones_.emplace_back(w->focus_gained.connect([this] { _al_evento_ventana(false); }));
    conexiones_.emplace_back(w->resumed.connect([this] { _al_evento_ventana(false); }));
  }
  _colocar();
  refrescar();
  _entrada();
  _enrutar_regreso();
  if (options::has("--menushot")) spawn(_capturas());
  call_deferred([this] {
    spawn(_avisos_regalo());
    spawn(_sync_cuenta());
  });
  // Ticks every 3 s, while a batch of two notices takes 5.6 s, so ticks can land in the middle of
  // a batch; _mostrar_premios guards itself against that.
  add_timer().start(CADA_PREMIOS, [this] { spawn(_mostrar_premios()); }, true, true);
  // The first frame on screen (start-up time is measured to it).
  primer_cuadro_ = ui::tree().frame_drawn.connect([this] {
    platform::log("[menú] ", fmt("primer cuadro a los %d ms", {static_cast<long long>(platform::ticks_ms())}));
    // Disconnects itself, so only the first frame is logged.
    primer_cuadro_.disconnect();
  });
}

// ---- building

void MenuPrincipal::_construir() {
  // Children added first lie underneath, so the backgrounds must be built before everything else.
  _construir_fondos();
  _construir_barra();
  _construir_mazo_bar();
  _construir_nuevo();
  _conectar_social();
  AvisoApk::revisar(*this, [this] { _hay_version_nueva(); });
  if (movil) _construir_movil();

  auto& jugar = add<BotonJugar>();
  jugar.name = "Jugar";
  jugar.tooltip = tr("Buscar partida");
  jugar.pressed.connect([this] { _jugar(); });
  // One widget under two pointers: boton_jugar is the plain button that the dispatch and the
  // widget list use, jugar_btn the typed one for its look.
  boton_jugar = jugar_btn = &jugar;

  auto& version = add<UI::Etiqueta>(std::string(red::version::MOSTRAR), 14, P::CREMA.with_alpha(0.55f));
  version.mouse_filter = ui::MouseFilter::Ignore;
  etiqueta_version = &version;
  resized.connect([this] { _layout(); });
}


// Entries may be null, so callers must test each one. The background layers and the phone bars are
// not listed, so _esconder_menu_viejo leaves them alone.
std::vector<std::pair<const char*, ui::Control*>> MenuPrincipal::widgets_menu() const {
  return {{"barra superior", barra_superior}, {"título", titulo_img},     {"perfil", bloque_perfil},
          {"pestañas", pestanas},             {"chip del reto", chip_reto}, {"carrusel", carrusel},
          {"aprende", boton_aprende},         {"enlaces", iconos_enlaces}, {"vista", cambio_vista},
          {"acción de mesa", accion_mesa},    {"mesa", mesa3d},             {"rango", caja_rango},
          {"barra de mazo", barra_mazo},      {"modos", selector_modo},     {"jugar", boton_jugar},
          {"versión", etiqueta_version},      {"adalid", carta_adalid},     {"vitrina", rejilla_vitrina},
          {"novedades", caja_novedades},      {"caja de enlaces", caja_enlaces}, {"caja de modo", caja_modo},
          {"contra la ia", boton_solo}};
}

// ---- the start-up's waits

Task<void> MenuPrincipal::_sync_cuenta() {
  if (!Cuenta::conectada()) co_return;
  Json r = co_await Cuenta::sincronizar();
  // The menu may have left the tree during the wait, so this is checked before any widget is
  // touched.
  if (!is_inside_tree()) co_return;
  if (json::get_bool(r, "perfil_cambio")) refrescar();
  co_await _mostrar_premios();
}

// Called by the timer and after the cloud sync. The marks are brought up to date on every call,
// even while notices are still on show.
Task<void> MenuPrincipal::_mostrar_premios() {
  _poner_marcas();
  if (_mostrando_premios) co_return;
  // Taken only after the guard above, so a call that arrives during a batch leaves newer rewards
  // for a later tick.
  std::vector<std::string> textos = Cuenta::tomar_premios();
  if (textos.empty()) co_return;
  _mostrando_premios = true;
  refrescar();
  for (const auto& t : textos) {
    if (!is_inside_tree()) co_return;
    Sonido::play("chime");
    UI::aviso(*this, tr(t), P::ORO);
    // Spaces the toasts out: three rewards take 3 x 2.8 = 8.4 s, and _mostrando_premios stays true
    // throughout.
    co_await loop().seconds(PAUSA_PREMIO, true);
  }
  _mostrando_premios = false;
}

Task<void> MenuPrincipal::_avisos_regalo() {
  bool pendientes = !Perfil::lista_de("avisos_regalo").empty();
  // Goes on only when the player has entries in Calif::mias() or notices already waiting in the
  // profile; otherwise there is neither a wait nor a sync.
  if (Calif::mias().empty() && !pendientes) co_return;
  co_await loop().seconds(ESPERA_REGALOS, true);
  if (!is_inside_tree()) co_return;
  // Waiting notices are shown without asking the server first. The sync runs only when there are
  // none, to find out whether some have come.
  if (!pendientes) {
    co_await Calif::sincronizar();
    if (!is_inside_tree()) co_return;
  }
  Json avisos = Calif::tomar_avisos();
  if (!avisos.is_array()) co_return;
  int i = 0;
  for (const Json& a : avisos) {
    // Each gift is shown as a toast and also kept in the notifications, so it can be read later. i
    // is its place in the batch.
    UI::aviso_regalo(*this, a, i);
    Notificaciones::agregar(fmt("inter_%d_%s", {static_cast<long long>(std::time(nullptr)), json::get_str(a, "carta")}),
                            "intercambio", tr("¡Canjearon lo que diste!"), Calif::texto_aviso(a));
    ++i;
  }
}

// Also returns true when there is no account screen. In that case siguiente is dropped and only
// the reason is shown.
bool MenuPrincipal::_necesita_cuenta(std::function<void()> siguiente, const std::string& motivo) {
  if (Cuenta::conectada()) return false;
  // An open screen is closed first, so the account screen takes its place and does not stack over
  // it.
  if (auto* p = pantalla_abierta.get()) p->queue_free();
  if (hay_pantalla("cuenta")) {
    Apertura a;
    a.menu = this;
    a.campos = Json{{"motivo", tr(motivo)}, {"cerrar_al_entrar", true}};
    a.accion = std::move(siguiente);
    _abrir_por_nombre("cuenta", std::move(a), true);
  } else {
    // No account screen in this build: the reason is all the player can be told.
    UI::aviso(*this, tr(motivo), ROJO_CHIP);
  }
  return true;
}

void MenuPrincipal::_poner_hub() {
  const Fabrica* f = fabrica_pantalla("hub");
  if (!f) return;  // no hub in this build: the menu's own arrangement stays
  _esconder_menu_viejo();
  _velar_fondo(Color(0.01f, 0.01f, 0.03f, 0.42f));
  Apertura a;
  a.menu = this;
  auto h = (*f)(a);
  if (!h) return;
  h->set_anchors_preset(ui::Preset::FullRect);
  // Held weakly: if the hub is removed from the tree, this reads as null and does not dangle.
  hub = ui::Weak<ui::Control>(&static_cast<ui::Control&>(add_child(std::move(h))));
}

// Hides the widgets but does not delete them, so the menu's pointers stay valid and refrescar can
// go on filling them. Disabling the process mode also stops their per-frame work while they are
// out of sight.
void MenuPrincipal::_esconder_menu_viejo() {
  for (auto& [tipo, w] : widgets_menu()) {
    if (!w) continue;
    w->hide();
    w->process_mode = ui::ProcessMode::Disabled;
  }
}

void MenuPrincipal::_enrutar_regreso() {
  if (MainMenu::abrir_red) {
    // The flag is static, so it is cleared before the call is queued; otherwise the next arrival
    // at the menu would reopen the same path.
    MainMenu::abrir_red = false;
    call_deferred([this] {
      const std::string& o = MainMenu::red_origen;
      // A ranked or casual match goes straight back to searching, while the challenge returns to
      // its own screen. Any other origin, such as "sala", opens the rooms.
      if (o == "clasif")
        _buscar_clasif();
      else if (o == "torneo")
        abrir_torneo();
      else if (o == "casual")
        _buscar_casual();
      else
        _abrir_red();
    });
  }
  if (MainMenu::abrir_torres) {
    MainMenu::abrir_torres = false;
    call_deferred([this] { abrir_torres_pantalla(); });
  }
}

void MenuPrincipal::_al_evento_ventana(bool tamano) {
  if (!is_inside_tree()) return;
  if (tamano) _colocar();
  // On a phone, coming back to the window prepares it again; a change of size alone only places
  // the widgets again.
  if (movil && !tamano) Movil::preparar(ui::tree());
  // The menu is passed as an argument, not captured: a coroutine keeps its parameters in its own
  // frame, while captures live in the lambda object, which is gone by the time the next frame
  // resumes it.
  spawn([](MenuPrincipal* m) -> Task<void> {
    co_await loop().next_frame();
    m->_reparar("ventana");
  }(this));
}

// ---- refresh

void MenuPrincipal::refrescar() {
  ++refrescos;
  // The profile is reloaded before the signal goes out, so listeners and the widgets below read
  // the same data.
  Perfil::cargar();
  refrescado.emit();  // the hub's own refresh
  if (avatar) {
    avatar->tex = PerfilUI::tex_avatar("");
    avatar->marco = json::as_str(Perfil::g("marco", "fundador"), "fundador");
  }
  if (nombre_jugador) nombre_jugador->set_text(json::as_str(Perfil::g("nombre", "Jugador"), "Jugador"));
  if (titulo_jugador) titulo_jugador->set_text(platform::utf8_upper(tr(json::as_str(Perfil::g("titulo", "")))));
  if (auras) auras->etiqueta().set_text(std::to_string(Perfil::auras()));
  _poner_marcas();
  // Missions may be collected during this call, so the Auras label filled just above is written
  // again with the balance read afterwards. Zero shows no toast.
  int cobradas = Misiones::tomar_auto();
  if (cobradas > 0) {
    if (auras) auras->etiqueta().set_text(std::to_string(Perfil::auras()));
    UI::aviso(*this, trf("Misiones completadas cobradas automáticamente: +%d Auras", {cobradas}), P::CIAN);
  }
  Json m = mazo_activo();
  // Takes the name from mazo_activo and not from the profile, so when an invalid deck falls back
  // to "Alba", both the label and the next match use "Alba".
  MainMenu::chosen_deck = json::get_str(m, "nombre", "Alba");
  if (nombre_mazo) nombre_mazo->set_text(platform::utf8_upper(Mazos::nombre_visible(MainMenu::chosen_deck)));
  if (ideales_mazo) {
    // The medallions are rebuilt on each refresh; without removing the old ones they would pile
    // up.
    for (auto& c : ideales_mazo->children()) c->queue_free();
    for (const auto& ideal : Mazos::ideales_de(json::get_str(m, "adalid"))) {
      auto& med = ideales_mazo->add<UI::Medallon>();
      med.ideal = ideal;
      med.custom_minimum_size = {32, 32};
      auto& l = ideales_mazo->add<UI::Etiqueta>(tr(ideal), 15, P::color_ideal(ideal).lightened(0.35f), "titulo");
      l.size_flags_v = ui::SIZE_SHRINK_CENTER;
    }
  }
  // The showcase champion chosen in the profile wins, and the deck's own is used when none is set.
  // This affects the table and the carousel, while the fan below keeps the deck's champion.
  std::string adalid = json::as_str(Perfil::g("vitrina_adalid", ""));
  if (adalid.empty()) adalid = json::get_str(m, "adalid");
  if (mesa) {
    mesa->poner_adalid(adalid);
    _llenar_mesa(m);
    _estilo_vista();
  }
  _refrescar_rango();
  if (mazo_abanico) {
    // The deck's first two cards in their versions and its champion's art.
    mazo_abanico->texs.clear();
    const Json& cartas = json::get_arr(m, "cartas");
    // Looks at the first two entries only. One that is malformed or has no texture is left out and
    // not replaced by a later card, so with the champion the fan holds from 0 to 3 pictures.
    for (std::size_t i = 0; i < cartas.size() && i < 2; ++i) {
      const Json& par = cartas[i];
      if (!par.is_array() || par.size() < 2) continue;
      if (auto t = platform::gfx::texture_cache::get(Perfil::tex_carta(json::as_str(par[0]), json::as_str(par[1]))))
        mazo_abanico->texs.push_back(t);
    }
    std::string campeon = json::get_str(m, "adalid");
    if (auto t = platform::gfx::texture_cache::get(Perfil::tex_carta(campeon, "a"))) mazo_abanico->texs.push_back(t);
  }
  _refrescar_carrusel(adalid);
  refrescar_modo();
  _colocar();
  // Placed once now and once more in a deferred call, after the code that asked for the refresh
  // has finished.
  call_deferred([this] { _colocar(); });
}

}  // namespace menus

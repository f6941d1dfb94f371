// The main menu's play modes and launchers: the active deck, the play button's dispatch, the
// searches, the ranked, challenge, towers and rooms screens, the connectivity wait and the
// tutorial start.
#include "engine/mazos.h"
#include "menus/capa_modal.h"
#include "menus/main_menu.h"
#include "menus/servicios.h"
#include "platform/core/loop.h"
#include "platform/core/text.h"
#include "platform/ui/tree.h"
#include "player_data/perfil.h"
#include "player_data/torres.h"
#include "red/cliente.h"
#include "ui_kit/sonido.h"
#include "ui_kit/transicion.h"

namespace menus {

namespace json = platform::json;
using platform::loop;
using platform::tr;
using platform::gfx::Color;

namespace {

// The hello deck record of a deck for the server ({nombre, adalid, dominio, basicas, elites} and
// the back); the rooms screen refines it with the card arts and graded copies in use.
Json mazo_red_de(const Json& m) {
  // Sorts the [card, version] pairs that mazo_activo builds into the two lists the server record
  // carries. Version "e" goes to elites and anything else to basicas, so [["x","b"],["y","e"]]
  // gives basicas ["x"] and elites ["y"].
  Json basicas = Json::array(), elites = Json::array();
  for (const Json& par : json::get_arr(m, "cartas")) {
    // The pair is indexed at 0 and 1 just below, so an entry of another shape is skipped and the
    // deck goes out without it.
    if (!par.is_array() || par.size() != 2) continue;
    (json::as_str(par[1]) == "e" ? elites : basicas).push_back(par[0]);
  }
  // The card back is looked up by this same name, so a deck without a name takes both the name and
  // the back of "Alba".
  std::string nombre = json::get_str(m, "nombre", "Alba");
  return Json{{"nombre", nombre},         {"adalid", json::get_str(m, "adalid")},
              {"dominio", json::get_str(m, "dominio")}, {"basicas", basicas},
              {"elites", elites},         {"dorso", Perfil::dorso_mazo(nombre)}};
}

}  // namespace

// Both returns have the same shape, {nombre, adalid, dominio, cartas, propio}, so callers need not
// care where the deck came from; propio tells the player's own deck from a starter one.
Json MenuPrincipal::mazo_activo() {
  Mazos::cargar();
  std::string nombre = json::as_str(Perfil::g("mazo_activo", "Alba"), "Alba");
  Json propio = Perfil::mazo_propio(nombre);
  if (propio.is_object() && !propio.empty() && Mazos::valido(propio)) {
    Json cartas = Json::array();
    // Basics go in before elites, and the order shows: refrescar draws its fan from the first two
    // entries.
    for (const Json& id : json::get_arr(propio, "basicas")) cartas.push_back(Json::array({id, "b"}));
    for (const Json& id : json::get_arr(propio, "elites")) cartas.push_back(Json::array({id, "e"}));
    return Json{{"nombre", nombre},
                {"adalid", json::get_str(propio, "adalid")},
                {"dominio", json::get_str(propio, "dominio")},
                {"cartas", cartas},
                {"propio", true}};
  }
  // A missing or rule-breaking own deck never blocks play: the starter deck of that name, or "Alba".
  const Json& pre = Mazos::preconstruidos();
  // The name is replaced before the lookup, so the returned nombre is that of the deck really
  // handed out and not the one saved in the profile. The profile itself is left as it was.
  if (!pre.contains(nombre)) nombre = "Alba";
  const Json& d = json::at(pre, nombre);
  Json cartas = Json::array();
  for (const Json& id : json::get_arr(d, "cards")) {
    const Json& c = Mazos::carta(json::as_str(id));
    // Two separate tests, not an either-or: a starter card flagged both basica and elite yields
    // two entries, [id, "b"] and [id, "e"], and one with neither flag yields none.
    if (json::get_bool(c, "basica")) cartas.push_back(Json::array({id, "b"}));
    if (json::get_bool(c, "elite")) cartas.push_back(Json::array({id, "e"}));
  }
  return Json{{"nombre", nombre},
              {"adalid", json::get_str(d, "adalid")},
              {"dominio", json::get_str(d, "dominio")},
              {"cartas", cartas},
              {"propio", false}};
}

// The saved mode is accepted only when it is an id of MODOS. An unknown or missing one becomes
// "rapida", so _jugar can treat its last branch as the quick match.
std::string MenuPrincipal::_modo_actual() const {
  std::string m = json::as_str(Perfil::g("modo_menu", "rapida"));
  for (const Modo& x : MODOS)
    if (m == x.id) return m;
  return "rapida";
}

// An unknown id gets the first entry of MODOS, which is "rapida", the same fallback as
// _modo_actual; keep that entry first. The reference points into a constant table and stays valid.
const Modo& MenuPrincipal::_modo_info(std::string_view id) {
  for (const Modo& x : MODOS)
    if (id == x.id) return x;
  return MODOS[0];
}

void MenuPrincipal::_jugar() {
  Sonido::play("ui_click");
  std::string m = _modo_actual();
  // A mode whose screen this build does not have yet answers with the coming-soon notice.
  static const std::pair<const char*, const char*> PANTALLA[] = {
      {"clasif", "clasificatoria"}, {"torneo", "torneo"}, {"torres", "torres"}, {"salas", "red"}, {"rapida", "busqueda"}};
  for (auto& [modo, pantalla] : PANTALLA)
    if (m == modo && !hay_pantalla(pantalla)) {
      // The notice needs the button to sit on, but the dispatch stops even when there is no
      // button.
      if (boton_jugar) _aviso_pronto(*boton_jugar, tr("Esta modalidad llegará pronto."));
      return;
    }
  // Ranked and the challenge open their own screens here and start no search. The towers go
  // through a task because they first wait for the server, which this plain handler cannot do.
  if (m == "clasif")
    abrir_clasificatoria();
  else if (m == "torneo")
    abrir_torneo();
  else if (m == "torres")
    spawn(_abrir_torres_en_linea());
  else if (m == "salas")
    _abrir_red();
  else
    _buscar_casual();
}

// The match against the computer. The hand-off fields are static and outlive the menu, so a
// tutorial or a tower left from an earlier match is cleared before anything opens.
void MenuPrincipal::jugar_solo() {
  Json m = mazo_activo();
  MainMenu::chosen_deck = json::get_str(m, "nombre", "Alba");
  MainMenu::tutorial_mode = false;
  Torres::activa.clear();
  if (hay_pantalla("busqueda")) {
    Apertura a;
    a.menu = this;
    // Only the deck is handed over. _buscar_casual also passes modo_red and the server fields, and
    // that is what sets a networked search apart.
    a.campos = Json{{"mazo", m}};
    _abrir_por_nombre("busqueda", std::move(a), false);
    return;
  }
  // No search screen in this build: the match against the computer starts as that screen starts
  // it after its simulated search.
  MainMenu::modo_red = false;
  // The fields are set before the scene change, since the match starts from them. An empty
  // rival_deck keeps a previous rival's deck from carrying over.
  MainMenu::rival_deck = Json();
  MainMenu::rival_nombre = Perfil::nombre_ia();
  transicion::ir(tree(), ESCENA_PARTIDA);
}

// All three networked searches end here and differ only in the two flags. If both were true, the
// origin would be "clasif".
void MenuPrincipal::_buscar_casual(bool clasif, bool torneo) {
  // _enrutar_regreso reads this origin when the match returns to the menu, to choose what to
  // reopen.
  MainMenu::red_origen = clasif ? "clasif" : torneo ? "torneo" : "casual";
  // The address comes from servidor_juego, then from the profile's "red_servidor", then falls back
  // to this same machine.
  std::string dir = servidor_juego();
  if (dir.empty()) dir = json::as_str(Perfil::g("red_servidor", "127.0.0.1"), "127.0.0.1");
  Json m = mazo_activo();
  Apertura a;
  a.menu = this;
  a.campos = Json{{"mazo", m},          {"modo_red", true},        {"red_mazo", mazo_red_de(m)},
                  {"red_direccion", dir}, {"modo_clasif", clasif}, {"modo_torneo", torneo}};
  _abrir_por_nombre("busqueda", std::move(a), false);
}

// When the gate returns true it has taken over, so nothing is searched now. After sign-in it runs
// the lambda, which enters this method again and this time passes the gate.
void MenuPrincipal::_buscar_clasif() {
  if (_necesita_cuenta([this] { _buscar_clasif(); })) return;
  _buscar_casual(true, false);
}

void MenuPrincipal::buscar_torneo() {
  if (_necesita_cuenta([this] { buscar_torneo(); }, MOTIVO_RETO)) return;
  _buscar_casual(false, true);
}

void MenuPrincipal::_en_lugar_de_la_abierta(const std::string& nombre) {
  if (auto* p = pantalla_abierta.get()) p->queue_free();
  Apertura a;
  a.menu = this;
  _abrir_por_nombre(nombre, std::move(a), false);
}

void MenuPrincipal::abrir_clasificatoria() {
  Sonido::play("ui_click");
  _en_lugar_de_la_abierta("clasificatoria");
}

void MenuPrincipal::abrir_torneo() {
  Sonido::play("ui_click");
  _en_lugar_de_la_abierta("torneo");
}

// Plays no click of its own: _jugar has already played one before the wait, and _enrutar_regreso
// comes here without any press.
void MenuPrincipal::abrir_torres_pantalla() {
  _en_lugar_de_la_abierta("torres");
}

Task<void> MenuPrincipal::_abrir_torres_en_linea() {
  bool sin_red = co_await _sin_conexion();
  // On true there is nothing left to do: _sin_conexion has already shown its notice, or the menu
  // has left the tree.
  if (!sin_red) abrir_torres_pantalla();
}

void MenuPrincipal::_abrir_red() {
  Sonido::play("ui_click");
  // "sala" is not one of the origins _enrutar_regreso tests for, so a return from a room match
  // falls to its last branch, which opens this screen again.
  MainMenu::red_origen = "sala";
  Apertura a;
  a.menu = this;
  _abrir_por_nombre("red", std::move(a), false);
}

Task<bool> MenuPrincipal::_sin_conexion() {
  std::string dir = servidor_juego();
  // With no server address there is nothing to wait for, and the answer is "not offline", so the
  // caller goes on.
  if (dir.empty()) co_return false;
  auto& cliente = red::RedCliente::obtener();
  cliente.observar(dir);
  double esperado = 0;
  // Polls until the server shows up in online, the time runs out or the menu leaves the tree. With
  // 4.0 s and steps of 0.25 s that is at most 16 waits; esperado adds up steps, not measured time.
  while (red::cliente::online.empty() && esperado < ESPERA_CONEXION && is_inside_tree()) {
    co_await loop().seconds(PASO_CONEXION, true);
    esperado += PASO_CONEXION;
  }
  // Checked again because the loop also ends on a timeout or on leaving the tree; an answer that
  // arrived during the last step still counts.
  if (!red::cliente::online.empty()) co_return false;
  if (is_inside_tree()) _aviso_conexion();
  co_return true;
}

void MenuPrincipal::_aviso_conexion() {
  if (auto* p = pantalla_abierta.get()) p->queue_free();
  auto& capa = capa_modal(*this, "SinConexion", 0.8f);
  auto& centro = capa.add<ui::CenterContainer>();
  centro.set_anchors_preset(ui::Preset::FullRect);
  centro.mouse_filter = ui::MouseFilter::Ignore;
  auto& panel = centro.add<UI::PanelOrnado>();
  panel.style = UI::estilo("normal", 14);
  panel.style.bg = P::NOCHE_PROFUNDA.with_alpha(0.97f);
  panel.style.set_content_margin(28);
  auto& col = panel.add<ui::VBoxContainer>();
  col.separation = 14;
  col.alignment = ui::Alignment::Center;
  auto& titulo = col.add<UI::Etiqueta>("Sin conexión", 30, Color::rgb8(0xff, 0x7f, 0x6e), "titulo");
  UI::mayus(titulo);
  titulo.h_align = ui::HAlign::Center;
  auto& uno = col.add<UI::Etiqueta>("Lumarest se juega en línea y ahora no hay conexión con el servidor.", 17);
  auto& dos = col.add<UI::Etiqueta>("Revisa tu internet e inténtalo de nuevo en unos segundos.", 17);
  for (ui::Label* l : {&uno, &dos}) {
    l->h_align = ui::HAlign::Center;
    l->autowrap = true;
    // Wrapped text needs a width to break at, so both lines get 520; the 0 sets no minimum height.
    l->custom_minimum_size = {520, 0};
  }
  auto& ok = col.add<UI::Boton>("ENTENDIDO", true, 18, platform::gfx::Vec2{220, 48});
  ok.size_flags_h = ui::SIZE_SHRINK_CENTER;
  // The button lives inside capa, so the captured reference is good whenever it can be pressed.
  ok.pressed.connect([&capa] { capa.queue_free(); });
  // Registered as the open screen, so the next launcher that replaces the open screen also closes
  // this notice. The reference is weak and turns null once the layer is gone.
  pantalla_abierta = ui::Weak<ui::Control>(&capa);
}

// The tutorial uses the "Alba" deck whatever deck is active, and the profile's choice is not
// touched. jugar_solo and the menu's refresh set chosen_deck again later.
void MenuPrincipal::empezar_tutorial() {
  MainMenu::tutorial_mode = true;
  MainMenu::chosen_deck = "Alba";
  transicion::ir(tree(), ESCENA_PARTIDA);
}

}  // namespace menus

/*
 * Shows the player's ranked standing and keeps it current from server messages. ready() builds the
 * widgets, paints the rank kept in MainMenu::rango_clasif if there is one, then binds its handlers
 * to the shared client and greets the server. Replies come in through _al_mensaje, which passes
 * them to _abierta, _mostrar and _ranking; _abierta alone enables the search button. process()
 * rewrites the season line from fin_temporada, which _mostrar sets. The subscription has to be
 * released before the screen goes, because its handlers hold a pointer to it.
 */
#include "screens_red/pantalla_clasificatoria.h"

#include "engine/mazos.h"
#include "match/entrega.h"
#include "match/online.h"
#include "platform/core/clock.h"
#include "platform/core/text.h"
#include "player_data/clasificatoria.h"
#include "player_data/perfil.h"
#include "screens_red/pantalla_red.h"
#include "ui_kit/insignia.h"
#include "ui_kit/paleta.h"
#include "ui_kit/sonido.h"
#include "ui_kit/ui.h"

namespace pantallas_red {

namespace json = platform::json;
using platform::tr;
using platform::trf;
using platform::gfx::DrawList;
using platform::gfx::Vec2;

// The whole text goes to tr() as one key, so any edit here also changes the key its translations
// are found by. The point values are written by hand, while the streak line in _mostrar asks
// Clasificatoria::puntos_por_victoria: change both together.
const char* const REGLAS_CLASIF =
    "• Victoria: [b]+25[/b] · 3.ª y 4.ª seguidas: [b]+30[/b] · 5.ª seguida en adelante: [b]+35[/b].\n"
    "• Derrota: en Aprendiz e Iniciado no pierdes puntos; desde Discípulo, [b]−20[/b].\n"
    "• Al llegar a 0 bajas de división. En la última división de un rango tienes una [b]Protección de rango[/b]: "
    "una partida para defenderlo.\n"
    "• Abandonar o desconectarse cuenta como derrota.\n"
    "• Gran Maestro es la categoría máxima: compites en un ranking abierto por puntos.\n"
    "• Temporadas de 3 meses: al terminar bajas 5 divisiones, y quien llegó a Gran Maestro guarda para siempre su "
    "título de esa temporada.";

namespace {
const Color NARANJA = Color::rgb8(0xff, 0xa0, 0x4a);
const Color ROJO = Color::rgb8(0xff, 0x6b, 0x6b);
}  // namespace

// Runs for each rank that _mostrar paints, the cached one included, so the same list can come
// through many times.
void PantallaClasificatoria::_guardar_titulos(const Json& tits) {
  match::guardar_titulos(tits);
}

// Whole days, then the whole hours of what is left; minutes are dropped. With r = 200000, 200000 /
// 86400 gives 2 d and the remaining 27200 s give 7 h. In the last hour it reads 0 d 0 h.
std::string PantallaClasificatoria::texto_temporada(int t, std::int64_t r) {
  return trf("TEMPORADA %d · termina en %d d %d h", {t, r / 86400, (r % 86400) / 3600});
}

PantallaClasificatoria::PantallaClasificatoria() : ui::Control("PantallaClasificatoria") {
  set_anchors_preset(ui::Preset::FullRect);
  mouse_filter = ui::MouseFilter::Ignore;
  set_process(true);
}

PantallaClasificatoria::~PantallaClasificatoria() = default;

// Covers ways out other than the two buttons, which release the subscription themselves. soltar()
// must therefore accept being called on a subscription already released.
void PantallaClasificatoria::exit_tree() {
  sus_.soltar();
}

// _construir comes first because _mostrar and the handlers write through widget pointers that are
// null until then.
void PantallaClasificatoria::ready() {
  _construir();
  if (MainMenu::rango_clasif.is_object() && !MainMenu::rango_clasif.empty()) _mostrar(MainMenu::rango_clasif);
  auto& c = red::RedCliente::obtener();
  sus_.conectado = [this] { red::RedCliente::obtener().enviar(hola(PantallaRed::mazo_red(), false)); };
  sus_.mensaje = [this](const Json& m) { _al_mensaje(m); };
  sus_.cerrado = [this](const std::string&) { estado->set_text(tr("Sin conexión")); };
  // Bound before anything is sent, so that the replies to the greeting find the handlers in place.
  sus_.atar(c);
  std::string dir = direccion_juego();
  // An open connection to the same address is reused and greeted here; otherwise conectar starts
  // one and the `conectado` handler sends the same greeting once it is up.
  if (c.estado == "abierto" && c.conectado_a(dir))
    c.enviar(hola(PantallaRed::mazo_red(), false));
  else
    c.conectar(dir);
}

// Fills the widget pointers the other methods use without a null check. The left column holds the
// player's rank and the search button, the right one the rules and the ranking.
void PantallaClasificatoria::_construir() {
  auto p = UI::pantalla(*this, "Clasificatoria", {120, 50});
  p.cerrar->pressed.connect([this] { _cerrar(); });
  auto& fila = p.cuerpo->add<ui::HBoxContainer>();
  fila.separation = 40;
  fila.size_flags_v = ui::SIZE_EXPAND_FILL;
  fila.stack_when_narrow = true;

  auto& izq = fila.add<ui::VBoxContainer>();
  izq.separation = 8;
  izq.set_custom_minimum_size({560, 0});
  temporada = &izq.add<UI::Etiqueta>("", 17, P::CIAN, "titulo");
  temporada->set_text("…");
  temporada->h_align = ui::HAlign::Center;
  insignia = &izq.add<Insignia>();
  insignia->set_custom_minimum_size({200, 230});
  insignia->size_flags_h = ui::SIZE_SHRINK_CENTER;
  division = &izq.add<UI::Etiqueta>("", 32, P::ORO, "titulo");
  division->set_text("…");
  division->h_align = ui::HAlign::Center;
  auto& b = izq.add<ui::Control>();
  b.name = "Barra";
  b.mouse_filter = ui::MouseFilter::Ignore;
  b.set_custom_minimum_size({420, 16});
  b.size_flags_h = ui::SIZE_SHRINK_CENTER;
  // The bar reads barra_valor and barra_max each time it is drawn, so _mostrar only has to store
  // the two numbers.
  b.on_draw = [this](ui::Control& c, DrawList& dl) {
    Vec2 s = c.size();
    platform::gfx::StyleBox fondo;
    fondo.bg = Color(0, 0, 0, 0.45f);
    fondo.set_radius(8).set_border(1);
    fondo.border_color = P::ORO_OSCURO;
    dl.style_box(fondo, {{0, 0}, s});
    // The clamp keeps the fill inside the frame when the points exceed the maximum or are
    // negative; a maximum of zero or less draws an empty bar.
    float k = barra_max > 0 ? std::clamp(barra_valor / barra_max, 0.f, 1.f) : 0.f;
    if (k > 0) {
      platform::gfx::StyleBox lleno;
      lleno.bg = P::ORO;
      lleno.set_radius(7);
      // The fill sits 1 px inside the border. At 35 of 100 on a 420 wide bar it is 418 * 0.35 =
      // 146.3 wide; the floor of 14, twice the corner radius, keeps a tiny score visible as a
      // rounded end.
      dl.style_box(lleno, {{1, 1}, {std::max(14.f, (s.x - 2) * k), s.y - 2}});
    }
  };
  barra = &b;
  puntos = &izq.add<UI::Etiqueta>("", 18, P::CREMA, "titulo");
  puntos->h_align = ui::HAlign::Center;
  racha = &izq.add<UI::Etiqueta>("", 16, NARANJA, "titulo");
  racha->h_align = ui::HAlign::Center;
  aviso = &izq.add<UI::Etiqueta>("", 16, ROJO);
  aviso->autowrap = true;
  aviso->h_align = ui::HAlign::Center;
  record = &izq.add<UI::Etiqueta>("", 16, P::CREMA.with_alpha(0.8f));
  record->h_align = ui::HAlign::Center;
  std::string nombre_mazo = "Alba";
  // The callback is optional. Without it, or when the name comes back empty, the label says Alba.
  if (menu.mazo_activo) nombre_mazo = json::get_str(menu.mazo_activo(), "nombre", "Alba");
  mazo = &izq.add<UI::Etiqueta>("", 16, P::CREMA);
  mazo->set_text(trf("Jugarás con tu mazo: %s", {Mazos::nombre_visible(nombre_mazo.empty() ? "Alba" : nombre_mazo)}));
  mazo->h_align = ui::HAlign::Center;
  buscar = &izq.add<UI::Boton>("BUSCAR PARTIDA", true, 22, Vec2{320, 58});
  buscar->size_flags_h = ui::SIZE_SHRINK_CENTER;
  // Stays disabled until "bienvenido" reports through `clasif_abierta` that ranked play is open; a
  // cached rank does not enable it.
  buscar->disabled = true;
  buscar->pressed.connect([this] { _buscar(); });
  pronto = &izq.add<UI::Etiqueta>("", 15, P::CIAN);
  pronto->autowrap = true;
  pronto->h_align = ui::HAlign::Center;
  pronto->hide();
  estado = &izq.add<UI::Etiqueta>("Conectando…", 15, P::CREMA.with_alpha(0.7f));
  estado->h_align = ui::HAlign::Center;

  auto& der = fila.add<ui::VBoxContainer>();
  der.separation = 10;
  der.size_flags_h = ui::SIZE_EXPAND_FILL;
  der.size_flags_v = ui::SIZE_EXPAND_FILL;  // under the rank when the row stacks
  der.add<UI::Etiqueta>("Cómo funciona", 22, P::ORO, "titulo");
  reglas = &der.add<ui::RichTextLabel>();
  reglas->font = P::texto();
  reglas->font_size = 16;
  reglas->fit_content = true;
  reglas->scroll_active = false;
  reglas->default_color = P::CREMA;
  reglas->line_spacing = 4;
  reglas->set_text(tr(REGLAS_CLASIF));
  auto& cab = der.add<ui::HBoxContainer>();
  cab.separation = 10;
  auto& gm = cab.add<Insignia>();
  gm.div = Clasificatoria::GRAN_MAESTRO;
  gm.mostrar_division = false;
  gm.set_custom_minimum_size({44, 44});
  auto& tgm = cab.add<UI::Etiqueta>("Ranking de Gran Maestro", 20, P::ORO, "titulo");
  tgm.v_align = ui::VAlign::Center;
  tgm.size_flags_v = ui::SIZE_FILL;
  ranking = &lista_en_marco(der, "Ranking", 4);
  ranking->add<UI::Etiqueta>("Cargando…", 16, P::CREMA.with_alpha(0.7f));
}

void PantallaClasificatoria::_al_mensaje(const Json& m) {
  std::string t = json::get_str(m, "t");
  // Other kinds leave before quitar_de_cola, so this screen does not take messages meant for
  // another reader out of the queue.
  if (t != "bienvenido" && t != "rango" && t != "ranking" && t != "error") return;
  auto& c = red::RedCliente::obtener();
  quitar_de_cola(c, m);
  if (t == "bienvenido") {
    estado->set_text(tr("● Conectado"));
    _abierta(json::get_bool(m, "clasif_abierta"));
    // The ranking is asked for only once the server has answered the greeting.
    c.enviar(Json{{"t", "ranking"}});
  } else if (t == "rango") {
    // Keeps the whole message, not just the painted fields: process() reads the season number from
    // it and ready() paints it on the next opening.
    MainMenu::rango_clasif = m;
    _mostrar(m);
  } else if (t == "ranking") {
    _ranking(json::get_arr(m, "lista"));
  } else {
    estado->set_text(platform::tr_filled(json::get_str(m, "msg")));
  }
}

void PantallaClasificatoria::_abierta(bool si) {
  buscar->disabled = !si;
  if (si) {
    buscar->set_text(tr("BUSCAR PARTIDA"));
    pronto->hide();
  } else {
    buscar->set_text(tr("MUY PRONTO"));
    pronto->set_text(tr("Estamos preparando los premios de cada rango. ¡Muy pronto podrás jugar la Clasificatoria!"));
    pronto->show();
  }
}

// Paints one rank message, fresh or cached. Every conditional text is set on both branches, so
// nothing from the previous rank stays on screen.
void PantallaClasificatoria::_mostrar(const Json& r) {
  int div = int(json::get_int(r, "div", 0));
  insignia->div = div;
  division->set_text(Clasificatoria::nombre_tr(div));
  fin_temporada = json::get_int(r, "fin_temporada", 0);
  _guardar_titulos(json::at(r, "titulos"));
  int req = int(json::get_int(r, "req", 100));
  // The top division has no next one to fill toward, so the bar gives way to ranking points, with
  // the position added only when it is above 0.
  if (div >= Clasificatoria::GRAN_MAESTRO) {
    barra->hide();
    std::string t = trf("%d puntos de ranking", {json::get_int(r, "gm_pts")});
    std::int64_t pos = json::get_int(r, "posicion");
    if (pos > 0) t += platform::fmt("  ·  #%d", {pos});
    puntos->set_text(t);
  } else {
    barra->show();
    // At least 1, so the division in the bar's drawing always has a usable maximum.
    barra_max = float(std::max(1, req));
    barra_valor = float(json::get_int(r, "pts"));
    // `div + 1` is at most GRAN_MAESTRO here, since the branch above took that division and
    // anything beyond it.
    puntos->set_text(trf("%d / %d puntos · siguiente: %s",
                         {json::get_int(r, "pts"), req, Clasificatoria::nombre_tr(div + 1)}));
  }
  int rc = int(json::get_int(r, "racha"));
  // The bonus is the one for the next win: at a streak of 2 it asks for win 3, which the rules
  // text puts at +30. Below 2 the line is emptied.
  racha->set_text(rc >= 2 ? trf("Racha de %d victorias: la próxima da +%d",
                                {rc, Clasificatoria::puntos_por_victoria(rc + 1)})
                          : std::string());
  // Names the division below, held at 0 so that the lowest one never asks for a negative index.
  aviso->set_text(json::get_bool(r, "proteccion")
                      ? trf("¡CUIDADO! Protección de rango activa: si pierdes tu próxima partida, descenderás a %s.",
                            {Clasificatoria::nombre_tr(std::max(0, div - 1))})
                      : std::string());
  record->set_text(trf("Esta temporada: %d victorias · %d derrotas",
                       {json::get_int(r, "ganadas"), json::get_int(r, "perdidas")}));
}

void PantallaClasificatoria::process(double) {
  // Zero until a rank with a season end has been painted, so the placeholder stays until then.
  if (fin_temporada <= 0) return;
  // `fin_temporada` is in Unix seconds and is compared with this device's clock, so the countdown
  // runs on without new messages.
  std::int64_t r = fin_temporada - platform::clock::unix_now();
  if (r <= 0) return;  // the line keeps its last text
  temporada->set_text(texto_temporada(int(json::get_int(MainMenu::rango_clasif, "temporada", 1)), r));
}

// Replaces the whole list, the "Cargando…" line included; an empty or non-list value leaves one
// invitation line instead.
void PantallaClasificatoria::_ranking(const Json& lista) {
  for (auto& ch : ranking->children()) ch->queue_free();
  if (!lista.is_array() || lista.empty()) {
    auto& e = ranking->add<UI::Etiqueta>(
        "Todavía nadie ha llegado a Gran Maestro esta temporada. ¿Serás el primero?", 16, P::CREMA.with_alpha(0.75f));
    e.autowrap = true;
    e.size_flags_h = ui::SIZE_EXPAND_FILL;
    return;
  }
  // The place is the entry's order in the list, not a field of it, so the list has to arrive
  // sorted. Places 1 to 3 are gold.
  int i = 0;
  for (const Json& e : lista) {
    ++i;
    auto& h = ranking->add<ui::HBoxContainer>();
    h.name = "Fila";
    h.separation = 12;
    auto& pos = h.add<UI::Etiqueta>("", 17, i <= 3 ? P::ORO : P::CREMA, "numero");
    pos.set_text(platform::fmt("#%d", {i}));
    pos.set_custom_minimum_size({54, 0});
    auto& n = h.add<UI::Etiqueta>("", 17, P::CREMA, "titulo");
    n.set_text(json::get_str(e, "nombre", "?"));
    n.ellipsis = true;
    n.clip_contents = true;
    n.size_flags_h = ui::SIZE_EXPAND_FILL;
    auto& pts = h.add<UI::Etiqueta>("", 17, P::CIAN, "numero");
    pts.set_text(std::to_string(json::get_int(e, "pts")));
    pts.h_align = ui::HAlign::Right;
  }
}

// The callback is copied out because `menu` belongs to this screen, which is queued for deletion
// before the call. The subscription is released first, so the search that follows does not share
// its messages with these handlers.
void PantallaClasificatoria::_buscar() {
  Sonido::play("ui_click");
  sus_.soltar();
  auto buscar_clasif = menu.buscar_clasif;
  queue_free();
  if (buscar_clasif) buscar_clasif();
}

// Leaves the connection open; only this screen's handlers are taken off.
void PantallaClasificatoria::_cerrar() {
  Sonido::play("ui_click");
  sus_.soltar();
  queue_free();
}

}  // namespace pantallas_red

/*
 * Draws the grid of tower cards and, over it, the overlay of one tower, reading the progress from
 * `Torres` at the moment of painting. A climb counts as running while its state holds a non-empty
 * "mazo"; cards, status texts and buttons all branch on that. `ready` builds the frame and
 * `_pintar` fills the grid; pressing an open card leads to `_ver_torre`, whose main button leads
 * to `_subir`. That method leaves the chosen deck in the `MainMenu` statics and fades to the match
 * scene. Nothing painted follows later changes of the state, so code that alters a climb has to
 * repaint both the grid and the overlay.
 */
#include "screens/pantalla_torres.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "engine/mazos.h"
#include "match/entrega.h"
#include "menus/servicios.h"
#include "platform/core/json.h"
#include "platform/core/text.h"
#include "platform/gfx/texture.h"
#include "platform/ui/label.h"
#include "platform/ui/tree.h"
#include "platform/ui/tween.h"
#include "platform/ui/widgets.h"
#include "player_data/cartas.h"
#include "player_data/perfil.h"
#include "player_data/torres.h"
#include "screens/comun.h"
#include "ui_kit/paleta.h"
#include "ui_kit/recursos.h"
#include "ui_kit/sonido.h"
#include "ui_kit/transicion.h"
#include "ui_kit/ui.h"

namespace screens {

namespace json = platform::json;
using platform::Json;
using platform::tr;
using platform::trf;
using platform::gfx::Color;
using platform::gfx::DrawList;
using platform::gfx::Rect;
using platform::gfx::StyleBox;
using platform::gfx::TexturePtr;
using platform::gfx::Vec2;

// Indexed by `Torres::grado`, clamped to these four entries where it is used.
const Color PantallaTorres::COLOR_NIVEL[4] = {Color::hex("#7be08a"), Color::hex("#5fd4ff"), Color::hex("#ff9a4a"),
                                              Color::hex("#ff5a6e")};

namespace {

// Means progress: the outline of the current floor, the status line of a running climb and the
// tick of a prize already paid.
const Color VERDE = Color::hex("#7ee08a");

// Gives null for an empty path without asking the cache, so callers test a single result to learn
// whether there is a picture.
TexturePtr textura(const std::string& ruta) {
  return ruta.empty() ? nullptr : platform::gfx::texture_cache::get(ruta);
}

// The colour of the tower's border: its leader's first Ideal, gold without one.
Color color_de(const std::string& adalid) {
  auto ideales = Cartas::ideales_de(adalid);
  return ideales.empty() ? P::ORO : P::color_ideal(ideales.front());
}

// The floors whose prize was paid. Entries that are not integers are skipped, so a list of 1, "x"
// and 3 gives 1 and 3.
std::vector<int> cobrados_de(const Json& e) {
  std::vector<int> v;
  for (const Json& p : json::get_arr(e, "cobrados"))
    if (p.is_number_integer()) v.push_back(p.get<int>());
  return v;
}

bool cobrado(const std::vector<int>& v, int piso) {
  return std::find(v.begin(), v.end(), piso) != v.end();
}

ui::Label& etiqueta(ui::Control& padre, const std::string& texto, int tam, Color col, const char* fuente = "texto") {
  // Texts here are already translated (some are filled patterns): the kit's label is given the
  // finished text, which the catalogue leaves as it is.
  auto& l = padre.add<UI::Etiqueta>("", tam, col, fuente);
  l.set_text(texto);
  return l;
}

// A tower card: a button that holds the art, the name, the status line and the floor marks.
class TarjetaTorre : public ui::Button {
 public:
  // The card stays pressable when its tower is locked: it differs in cursor and colours, and the
  // press handler set in `_tarjeta` decides what happens.
  explicit TarjetaTorre(const std::string& adalid_) : adalid(adalid_) {
    name = "TarjetaTorre";
    focus_mode = ui::FocusMode::None;
    // Read once, here. A tower that opens later needs `_pintar` to make a new card before it shows
    // as open.
    abierta = Torres::desbloqueada(adalid);
    cursor = abierta ? ui::CursorShape::Hand : ui::CursorShape::Forbidden;
    set_custom_minimum_size({330, 330});
    Color borde = abierta ? color_de(adalid) : Color(0.42f, 0.42f, 0.45f, 1);
    StyleBox st;
    st.bg = Color(0.05f, 0.055f, 0.1f, 0.94f);
    st.set_border(2).set_radius(10);
    st.border_color = borde;
    st.set_content_margin(10);
    style_normal = style_disabled = style_focus = st;
    // For a locked tower this stays an exact copy of the normal style, so hovering gives no sign
    // that the card can be entered.
    StyleBox encima = st;
    if (abierta) {
      encima.set_border(3);
      encima.border_color = P::ORO;
      encima.shadow_color = borde.with_alpha(0.55f);
      encima.shadow_size = 16;
    }
    style_hover = style_pressed = encima;
  }
  std::string adalid;
  bool abierta = false;
};
}  // namespace

// ---- The floor marks

MarcasTorre::MarcasTorre() : ui::Control("MarcasTorre") {
  // The marks lie on top of the card's button, so they let the mouse through to it.
  mouse_filter = ui::MouseFilter::Ignore;
  set_custom_minimum_size({0, 24});
}

// Splits the width into equal cells, one per floor, with a diamond in the middle of each. At 320
// by 24 and 8 floors a cell is 40 wide, the centres run from 20 to 300, and the radius is the
// smaller of 12 and 8.64, so a low box shrinks the diamonds instead of cutting them.
void MarcasTorre::draw(DrawList& dl) {
  Vec2 s = size();
  float paso = s.x / Torres::PISOS, r = std::min(paso * 0.3f, s.y * 0.36f);
  for (int piso = 1; piso <= Torres::PISOS; ++piso) {
    Vec2 c{paso * (static_cast<float>(piso) - 0.5f), s.y * 0.5f};
    Vec2 rombo[4] = {c + Vec2{0, -r}, c + Vec2{r, 0}, c + Vec2{0, r}, c + Vec2{-r, 0}};
    dl.polygon(rombo, cobrado(cobrados, piso) ? P::ORO : Color(1, 1, 1, 0.18f));
    // Floors count from 1, so an `actual` of 0 outlines none.
    if (piso == actual) {
      std::vector<Vec2> borde(rombo, rombo + 4);
      dl.polyline(borde, VERDE, 2, true, true);
    }
  }
}

// ---- The screen

PantallaTorres::PantallaTorres() : ui::Control("PantallaTorres") {
  set_anchors_preset(ui::Preset::FullRect);
  mouse_filter = ui::MouseFilter::Stop;
  // Needed for `unhandled_input` to receive the cancel action.
  set_process_unhandled_input(true);
}

// The second pair is a size, not a corner. A 500 by 700 card gives origin (25, 42) and size 450 by
// 364, ending at x 475 and y 406.
Rect PantallaTorres::_solo_arte(const platform::gfx::Texture& carta) {
  Vec2 t = carta.size();
  return Rect{{0.05f * t.x, 0.06f * t.y}, {0.9f * t.x, 0.52f * t.y}};
}

// The order of the tests sets the priority: locked, climbing, conquered, ready. A tower conquered
// twice and being climbed again therefore shows its floor, not "×2". `_tarjeta` picks the colour
// of this line in the same order, so both must change together.
std::string PantallaTorres::estado_texto(const std::string& adalid) {
  if (!Torres::desbloqueada(adalid)) {
    auto it = std::find(Torres::ORDEN.begin(), Torres::ORDEN.end(), adalid);
    std::string previo;
    // The tower before this one in `ORDEN` is the one to beat. The first tower has none, and an id
    // outside the list gives the end iterator; both leave the name empty instead of stepping
    // outside the list.
    if (it != Torres::ORDEN.begin() && it != Torres::ORDEN.end() && Cartas::existe(*(it - 1)))
      previo = Cartas::nombre(*(it - 1));
    return trf("Gana el piso 5 de %s", {previo});
  }
  const Json& e = Torres::estado(adalid);
  if (!json::get_str(e, "mazo").empty())
    return trf("Piso %d de %d · subiendo", {std::to_string(json::get_int(e, "piso", 1)), std::to_string(Torres::PISOS)});
  if (int n = static_cast<int>(json::get_int(e, "completa", 0)); n > 0) return trf("Conquistada ×%d", {std::to_string(n)});
  return tr("Lista para subir");
}

void PantallaTorres::ready() {
  // Children draw in the order they are added: black, picture, veil, then the content. The black
  // keeps the screen opaque when the picture is missing.
  auto& negro = add<ui::ColorRect>(Color(0.02f, 0.02f, 0.04f, 1));
  negro.set_anchors_preset(ui::Preset::FullRect);
  negro.mouse_filter = ui::MouseFilter::Ignore;
  if (recursos::existe(FONDO)) {
    auto& f = add<ui::TextureRect>();
    f.texture = recursos::textura(FONDO);
    f.set_anchors_preset(ui::Preset::FullRect);
    f.stretch = ui::Stretch::KeepAspectCovered;
    f.mouse_filter = ui::MouseFilter::Ignore;
  }
  auto& velo = add<ui::ColorRect>(Color(0.02f, 0.02f, 0.06f, 0.55f));
  velo.set_anchors_preset(ui::Preset::FullRect);
  velo.mouse_filter = ui::MouseFilter::Ignore;

  auto& margen = add<ui::MarginContainer>();
  margen.set_anchors_preset(ui::Preset::FullRect);
  margen.set_margins(48, 28, 48, 28);
  margen.mouse_filter = ui::MouseFilter::Ignore;
  auto& col = margen.add<ui::VBoxContainer>();
  col.separation = 14;
  col.mouse_filter = ui::MouseFilter::Ignore;
  auto& cab = col.add<ui::HBoxContainer>();
  cab.separation = 14;
  auto& titulo = cab.add<UI::Etiqueta>("Torres de desafío", 36, P::ORO, "titulo");
  UI::mayus(titulo);
  titulo.outline_size = 6;
  titulo.size_flags_h = ui::SIZE_EXPAND_FILL;
  titulo.v_align = ui::VAlign::Center;
  auto& cerrar = cab.add<UI::BotonCerrar>();
  cerrar.size_flags_v = ui::SIZE_SHRINK_CENTER;
  cerrar.pressed.connect([this] {
    Sonido::play("ui_click");
    _cerrar();
  });
  col.add<UI::Separador>();
  auto& reglas = col.add<UI::Etiqueta>(
      "8 pisos por torre: si caes, vuelves al piso 1. En el piso 8 la IA empieza con 15 de Vida. Cada premio se cobra una "
      "sola vez (repetir un piso da 20 Auras). La torre siguiente se abre al ganar el piso 5.",
      16, P::CREMA);
  reglas.set_autowrap(true);
  auto& centro = col.add<ui::CenterContainer>();
  // Takes the height left under the rules, so the grid is centred in that space and not in the
  // whole screen.
  centro.size_flags_v = ui::SIZE_EXPAND_FILL;
  centro.mouse_filter = ui::MouseFilter::Ignore;
  auto& g = centro.add<ui::GridContainer>(4);
  g.name = "Rejilla";
  g.h_separation = g.v_separation = 22;
  // Has to be set before `_pintar`, which does nothing without a grid.
  rejilla = &g;
  _pintar();
  // Starts transparent and fades in over a quarter of a second.
  modulate.a = 0;
  create_tween()->tween_property(&modulate.a, 1.f, 0.25);
}

void PantallaTorres::_pintar() {
  if (!rejilla) return;
  for (auto& c : rejilla->children()) c->queue_free();
  // Freed at the end of the frame: the new cards go after them and take their places then.
  for (const std::string& id : Torres::ORDEN) _tarjeta(id);
}

// Builds one card and hangs its contents inside the button. The containers, picture and marks
// ignore the mouse so that a click on them still presses the card.
ui::Control& PantallaTorres::_tarjeta(const std::string& adalid) {
  auto& t = rejilla->add<TarjetaTorre>(adalid);
  bool abierta = t.abierta;
  const Json& e = Torres::estado(adalid);
  bool en_curso = !json::get_str(e, "mazo").empty();
  auto& col = t.add<ui::VBoxContainer>();
  col.set_anchors_preset(ui::Preset::FullRect);
  col.set_offsets(10, 10, -10, -10);
  col.separation = 8;
  col.mouse_filter = ui::MouseFilter::Ignore;
  auto& arte = col.add<ui::TextureRect>();
  arte.name = "Arte";
  arte.mouse_filter = ui::MouseFilter::Ignore;
  arte.set_custom_minimum_size({0, 170});
  arte.stretch = ui::Stretch::KeepAspectCovered;
  // Without a picture the node stays, empty, and its minimum height keeps the cards aligned.
  if (TexturePtr tex = textura(Perfil::tex_carta_mini(adalid, "a"))) {
    arte.texture = tex;
    arte.region = _solo_arte(*tex);
  }
  if (!abierta) arte.self_modulate = Color(0.34f, 0.34f, 0.34f, 1);
  auto& nombre = etiqueta(col, Torres::nombre(adalid), 20, abierta ? P::ORO : P::CREMA.with_alpha(0.45f), "titulo");
  nombre.name = "Nombre";
  nombre.h_align = ui::HAlign::Center;
  Color col_estado = !abierta ? P::CREMA.with_alpha(0.5f)
                     : en_curso ? VERDE
                     : json::get_int(e, "completa", 0) > 0 ? P::ORO
                                                           : P::CREMA;
  auto& est = etiqueta(col, estado_texto(adalid), 14, col_estado);
  est.name = "Estado";
  est.h_align = ui::HAlign::Center;
  est.set_autowrap(true);
  est.size_flags_v = ui::SIZE_EXPAND_FILL;
  auto& marcas = col.add<MarcasTorre>();
  marcas.cobrados = cobrados_de(e);
  // The stored floor matters only during a climb; otherwise 0 removes the outline.
  marcas.actual = en_curso ? static_cast<int>(json::get_int(e, "piso", 1)) : 0;
  std::string id = adalid;
  // Captures its own copy of the id, since the handler runs long after this call has returned.
  // `abierta` is the value the card was painted with.
  t.pressed.connect([this, id, abierta] {
    if (abierta) {
      Sonido::play("ui_click");
      _ver_torre(id);
    } else {
      // A locked card answers with the same sentence it shows, naming the tower to beat.
      UI::aviso(*this, estado_texto(id), P::CREMA);
    }
  });
  return t;
}

// Returns the names by which decks are chosen and stored, not the visible ones; the list passes
// them through `Mazos::nombre_visible` to show them. The player's decks that fail `Mazos::valido`
// are left out.
std::vector<std::string> PantallaTorres::_mazos_validos() {
  Mazos::cargar();
  std::vector<std::string> v;
  for (auto it = Mazos::preconstruidos().begin(); it != Mazos::preconstruidos().end(); ++it) v.push_back(it.key());
  for (const Json& m : json::get_arr(Perfil::datos(), "mazos"))
    if (m.is_object() && Mazos::valido(m)) v.push_back(json::get_str(m, "nombre"));
  return v;
}

// Builds the whole overlay from the current state. To refresh it, call this again: the previous
// layer is queued for deletion and a new one takes its place in `detalle`.
void PantallaTorres::_ver_torre(const std::string& adalid) {
  if (auto* d = detalle.get()) d->queue_free();
  const Json e = Torres::estado(adalid);
  bool en_curso = !json::get_str(e, "mazo").empty();
  int actual = static_cast<int>(json::get_int(e, "piso", 1));
  std::vector<int> pagados = cobrados_de(e);
  std::string lider = Cartas::existe(adalid) ? Cartas::nombre(adalid) : adalid;

  auto& capa = add<ui::Control>("DetalleTorre");
  capa.set_anchors_preset(ui::Preset::FullRect);
  capa.mouse_filter = ui::MouseFilter::Stop;
  // Above the cards, and below the fade of `_subir`, which uses 50.
  capa.z_index = 5;
  detalle = ui::Weak<ui::Control>(&capa);
  // The closing handlers hold this very layer, not `detalle`, which by then may point to a newer
  // overlay. The weak reference also covers a layer that is already gone.
  ui::Weak<ui::Control> w(&capa);
  auto& velo = capa.add<Velo>(Color(0, 0, 0, 0.65f), [w] {
    if (w.alive()) w->queue_free();
  });
  velo.set_anchors_preset(ui::Preset::FullRect);

  auto& panel = capa.add<UI::PanelOrnado>();
  panel.name = "PanelTorre";
  panel.style = UI::estilo("normal", 10);
  panel.style.bg = Color(0.035f, 0.04f, 0.09f, 0.98f);
  panel.style.set_border(2);
  panel.style.border_color = P::ORO_MEDIO;
  panel.style.shadow_color = Color(0, 0, 0, 0.6f);
  panel.style.shadow_size = 24;
  panel.style.set_content_margin(24);
  panel.mouse_filter = ui::MouseFilter::Stop;
  auto& fila = panel.add<ui::HBoxContainer>();
  fila.separation = 24;
  auto& carta = fila.add<ui::TextureRect>();
  carta.name = "Carta";
  carta.texture = textura(Perfil::tex_carta(adalid, "a"));
  carta.stretch = ui::Stretch::KeepAspectCentered;
  carta.set_custom_minimum_size({300, 420});
  carta.size_flags_v = ui::SIZE_SHRINK_CENTER;
  carta.mouse_filter = ui::MouseFilter::Ignore;
  auto& col = fila.add<ui::VBoxContainer>();
  col.separation = 6;
  col.set_custom_minimum_size({560, 0});
  auto& nom = etiqueta(col, Torres::nombre(adalid), 30, P::ORO, "titulo");
  nom.name = "Nombre";
  etiqueta(col, trf("La IA juega con un mazo de %s.", {lider}), 15, P::CREMA);
  col.add<UI::Separador>();

  // The prize of the top floor is the tower's exclusive art. While that picture does not exist,
  // its row says that it is coming instead of using the usual prize text.
  bool sin_arte = textura(Torres::tex_arte(adalid)) == nullptr;
  // From the top floor down, so the rows stand like the tower itself with floor 1 at the bottom.
  for (int piso = Torres::PISOS; piso >= 1; --piso) {
    auto& f = col.add<ui::HBoxContainer>();
    f.name = "Piso";
    f.separation = 12;
    bool es_actual = en_curso && piso == actual;
    auto& p = etiqueta(f, trf("Piso %d", {std::to_string(piso)}), 15, es_actual ? P::ORO : P::CREMA, "titulo");
    p.set_custom_minimum_size({70, 0});
    auto& nivel = etiqueta(f, Torres::nombre_nivel(piso), 15, COLOR_NIVEL[std::clamp(Torres::grado(piso), 0, 3)]);
    nivel.name = "Nivel";
    nivel.set_custom_minimum_size({110, 0});
    // 10 is treated as the ordinary starting life, so just the floors that differ get the hint.
    // The label must also stop ignoring the mouse for its tooltip to appear.
    if (int vida = Torres::vida_ia(piso); vida != 10) {
      nivel.tooltip = trf("La IA empieza con %d de Vida.", {std::to_string(vida)});
      nivel.mouse_filter = ui::MouseFilter::Pass;
    }
    bool pagado = cobrado(pagados, piso);
    if (piso == Torres::PISOS && sin_arte) {
      auto& caja = f.add<ui::HBoxContainer>();
      caja.name = "Premio";
      caja.separation = 0;
      caja.size_flags_h = ui::SIZE_EXPAND_FILL;
      etiqueta(caja, trf("Arte exclusivo de %s", {lider}), 15, P::CREMA.with_alpha(pagado ? 0.45f : 1.f));
      etiqueta(caja, " · " + tr("próximamente"), 15, P::CREMA.with_alpha(0.45f));
    } else {
      std::string texto = Torres::texto_premio(adalid, piso);
      auto& premio = etiqueta(f, texto, 15, P::CREMA.with_alpha(pagado ? 0.45f : 1.f));
      premio.name = "Premio";
      // A long prize is cut to one line so the rows keep their height; the tooltip holds the full
      // text.
      premio.ellipsis = true;
      premio.max_lines = 1;
      premio.tooltip = texto;
      premio.mouse_filter = ui::MouseFilter::Pass;
      premio.size_flags_h = ui::SIZE_EXPAND_FILL;
      premio.set_custom_minimum_size({60, 0});
    }
    // The tick wins over the arrow: on a repeated climb the current floor may already be paid, and
    // then its gold floor label is what still points it out.
    auto& marca = etiqueta(f, pagado ? "✓" : es_actual ? "◀" : "", 16, pagado ? VERDE : P::ORO);
    marca.name = "Marca";
    marca.set_custom_minimum_size({22, 0});
  }
  col.add<UI::Separador>();

  auto& mazo_fila = col.add<ui::HBoxContainer>();
  mazo_fila.name = "FilaMazo";
  mazo_fila.separation = 10;
  etiqueta(mazo_fila, tr("Tu mazo:"), 15, P::CREMA, "titulo").v_align = ui::VAlign::Center;
  // Shared because the list's handler writes it and the start button's handler reads it, both
  // after this function has ended.
  auto elegido = std::make_shared<std::string>(json::as_str(Perfil::g("mazo_activo", "Alba"), "Alba"));
  if (en_curso) {
    auto& m = etiqueta(mazo_fila, Mazos::nombre_visible(json::get_str(e, "mazo")), 15, P::ORO, "titulo");
    m.name = "MazoFijo";
    etiqueta(mazo_fila, tr("(fijo hasta terminar la subida)"), 14, P::CREMA.with_alpha(0.7f));
  } else {
    auto& lista = mazo_fila.add<ui::OptionButton>();
    lista.name = "ListaMazos";
    lista.focus_mode = ui::FocusMode::None;
    lista.set_custom_minimum_size({260, 36});
    std::vector<std::string> nombres = _mazos_validos();
    // Finds the active deck among those offered, taking the first if a name is repeated. An active
    // deck that is not offered is replaced by the first of the list, and `elegido` changes with it
    // so that what is shown is what gets played. With no decks `sel` stays at -1.
    int sel = -1;
    for (int i = 0; i < static_cast<int>(nombres.size()); ++i) {
      lista.add_item(Mazos::nombre_visible(nombres[std::size_t(i)]), i);
      if (nombres[std::size_t(i)] == *elegido && sel < 0) sel = i;
    }
    if (sel < 0 && !nombres.empty()) {
      sel = 0;
      *elegido = nombres[0];
    }
    lista.select(sel);
    lista.item_selected.connect([elegido, nombres](int i) {
      if (i >= 0 && i < static_cast<int>(nombres.size())) *elegido = nombres[std::size_t(i)];
    });
  }

  auto& botones = col.add<ui::HBoxContainer>();
  botones.name = "Botones";
  botones.separation = 12;
  std::string principal = en_curso ? trf("CONTINUAR · PISO %d", {std::to_string(actual)}) : trf("SUBIR · PISO %d", {"1"});
  auto& subir = UI::poner(botones, UI::boton("", true, 17, {0, 44}));
  subir.name = "Subir";
  subir.set_text(principal);
  std::string id = adalid;
  subir.pressed.connect([this, id, elegido] { _subir(id, *elegido); });
  if (en_curso) {
    auto& ab = UI::poner(botones, UI::boton("ABANDONAR", false, 15, {0, 44}));
    ab.name = "Abandonar";
    ab.tooltip = tr("La subida vuelve al piso 1 (los premios cobrados se conservan).");
    // The first press arms the button and the second abandons. The flag belongs to this button, so
    // reopening the overlay asks again.
    auto confirmado = std::make_shared<bool>(false);
    ui::Button* b = &ab;
    ab.pressed.connect([this, id, b, confirmado] {
      if (!*confirmado) {
        *confirmado = true;
        b->set_text(tr("¿SEGURO? CONFIRMAR"));
        return;
      }
      // Must come before the repainting, since `_pintar` and `_ver_torre` read the state again.
      Torres::abandonar(id);
      if (auto* d = detalle.get()) d->queue_free();
      _pintar();
      _ver_torre(id);
    });
  }
  auto& cerrar = UI::poner(botones, UI::boton("CERRAR", false, 15, {0, 44}));
  cerrar.name = "Cerrar";
  cerrar.pressed.connect([w] {
    if (w.alive()) w->queue_free();
  });

  // Centred once laid out, on the size it takes.
  ui::Weak<UI::PanelOrnado> wp(&panel);
  // Deferred because the minimum size depends on the contents added above. On a 1280 by 720 screen
  // a 941 by 600 panel lands at (169, 60): 169.5 is rounded down to keep the texts on whole
  // pixels.
  panel.call_deferred([wp, this] {
    if (!wp.alive()) return;
    Vec2 m = wp->combined_minimum_size();
    Vec2 s = size();
    wp->set_size(m);
    wp->set_position({std::floor((s.x - m.x) * 0.5f), std::floor((s.y - m.y) * 0.5f)});
  });
}

void PantallaTorres::_subir(const std::string& adalid, const std::string& mazo) {
  // The fade takes a third of a second; without this, a second press would start the climb and the
  // scene change twice.
  if (saliendo_) return;
  Sonido::play("ui_click");
  Torres::empezar(adalid, mazo);
  // Takes the deck back from the saved climb, falling back to the argument if none is stored. A
  // running climb has its deck fixed, while the overlay still passes the player's active one.
  MainMenu::chosen_deck = json::get_str(Torres::estado(adalid), "mazo", mazo);
  // These statics outlive this screen, so values left by an earlier match are overwritten before
  // leaving.
  MainMenu::tutorial_mode = false;
  MainMenu::rival_deck = "";
  saliendo_ = true;
  auto& negro = add<ui::ColorRect>(Color(0, 0, 0, 1));
  negro.name = "Fundido";
  negro.set_anchors_preset(ui::Preset::FullRect);
  // Blocks the mouse over everything below as soon as it is added, while it is still transparent.
  negro.mouse_filter = ui::MouseFilter::Stop;
  negro.z_index = 50;
  negro.modulate.a = 0;
  auto tw = negro.create_tween();
  tw->tween_property(&negro.modulate.a, 1.f, 0.35);
  // Runs after the fade has finished, so the scene changes behind full black.
  tw->tween_callback([] { transicion::ir(&ui::tree(), menus::ESCENA_PARTIDA); });
}

void PantallaTorres::_cerrar() {
  // Queued rather than immediate: the call can come from the close button's own handler, and that
  // button is a descendant of this node.
  queue_free();
}

void PantallaTorres::unhandled_input(const ui::InputEvent& ev) {
  if (!ev.is_action_pressed("ui_cancel") || !is_visible_in_tree()) return;
  ev.accept();
  // An overlay already waiting for deletion no longer counts, so a second cancel in the same frame
  // closes the screen.
  if (auto* d = detalle.get(); d && !d->is_queued_for_deletion()) {
    d->queue_free();
    return;
  }
  _cerrar();
}

}  // namespace screens

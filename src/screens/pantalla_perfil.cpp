/*
 * Draws the player's profile: a card with banner, avatar, name and figures at the left, and the
 * open tab's content at the right. ready() builds the frame and the tab buttons once; after that
 * _pintar() restyles the tabs and rebuilds the card and the content from the values stored in
 * Perfil. A choice goes through _elegir(), which stores it and repaints, so widgets hold no
 * selection of their own. The account and playmat screens open on top through _abrir_encima(),
 * which repaints when they close. The vivo_ flag stops repaints once this screen is leaving the
 * tree.
 */
#include "screens/pantalla_perfil.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "menus/pantallas.h"
#include "platform/core/json.h"
#include "platform/core/options.h"
#include "platform/core/page.h"
#include "platform/core/paths.h"
#include "platform/core/text.h"
#include "platform/fx/shaders.h"
#include "platform/gfx/stylebox.h"
#include "platform/ui/label.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/tree.h"
#include "platform/ui/tween.h"
#include "platform/ui/widgets.h"
#include "player_data/cuenta.h"
#include "player_data/misiones.h"
#include "player_data/perfil.h"
#include "player_data/ui/perfil_imagenes.h"
#include "screens/pantalla_playmat.h"
#include "ui_kit/movil.h"
#include "screens/comun.h"
#include "ui_kit/paleta.h"
#include "ui_kit/recursos.h"
#include "ui_kit/sonido.h"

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

// Static, so the open tab outlives the screen: opening the profile again in the same run returns
// to the last tab used.
std::string PantallaPerfil::pestana = "resumen";

namespace {

const Color VERDE = Color::hex("#7ee08a");
const Color ROJO = Color::hex("#ff6b6b");
const Color GRIS = Color(0.62f, 0.62f, 0.68f, 1);

// Builds a box from fill, border, border width and corner radius. Content margins are left alone,
// so callers that need padding set it on the result.
StyleBox caja(Color fondo, Color borde, float ancho, float radio) {
  StyleBox s;
  s.bg = fondo;
  s.set_border(ancho).set_radius(radio);
  s.border_color = borde;
  return s;
}

// A label given a finished (already translated or outside) text.
ui::Label& texto(ui::Control& padre, const std::string& t, int tam, Color col, const char* fuente = "texto") {
  auto& l = padre.add<UI::Etiqueta>("", tam, col, fuente);
  l.set_text(t);
  return l;
}

// An empty path means there is no picture and gives null, without asking the resource cache.
TexturePtr textura(const std::string& ruta) {
  return ruta.empty() ? nullptr : recursos::textura(ruta);
}

// A missing counter reads as 0, which lets a new profile with empty stats be drawn without special
// cases.
long long entero(const Json& o, const char* k) {
  return json::get_int(o, k, 0);
}

// 100 × a / b rounded half away from zero, for b above 0.
long long redondeo_pct(long long a, long long b) {
  // 1 of 8 is 12.5 and gives 13. Callers guarantee the divisor: porcentaje() returns early for no
  // games, and the deck rows pass at least 1.
  return static_cast<long long>(std::llround(100.0 * static_cast<double>(a) / static_cast<double>(b)));
}

// Changes the first byte only, which suits ids that start with a plain letter. The cast to
// unsigned char is needed because toupper is undefined for negative char values.
std::string capitalizar(const std::string& id) {
  if (id.empty()) return id;
  std::string s = id;
  s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  return s;
}
// The pill look of an option: selected, a gold border with a glow and gold text on violet.
void estilo_pildora(ui::Button& b, bool sel) {
  // The corner radius of 19 is half the 38 pixel height that _pildora() sets, which makes the ends
  // fully round. Change both together.
  StyleBox normal = sel ? caja(Color::hex("#3a2a6b"), P::ORO, 2, 19) : caja(Color(0.06f, 0.07f, 0.13f, 0.95f),
                                                                          Color(0.2f, 0.2f, 0.3f, 1), 2, 19);
  if (sel) {
    normal.shadow_color = P::ORO.with_alpha(0.45f);
    normal.shadow_size = 8;
  }
  normal.content_left = normal.content_right = 16;
  // Copied after the glow and padding are set, so hovering or pressing changes the border colour
  // and does not move the text.
  StyleBox encima = normal;
  encima.border_color = P::ORO;
  b.style_normal = normal;
  b.style_hover = b.style_pressed = encima;
  b.font_color = sel ? P::ORO : P::CREMA;
  b.font_hover_color = b.font_pressed_color = sel ? P::ORO : P::CREMA;
}

// The result chip of a past match: its text, its text colour and its ground.
struct Chip {
  std::string texto;
  Color color, fondo;
};
Chip chip_de(const std::string& r) {
  if (r == "victoria") return {tr("VICTORIA"), VERDE, Color::hex("#173d22")};
  if (r == "empate") return {tr("EMPATE"), P::CREMA, Color::hex("#26304a")};
  if (r == "derrota") return {tr("DERROTA"), ROJO, Color::hex("#4a1a1e")};
  if (r == "rendicion") return {tr("RENDICIÓN"), ROJO, Color::hex("#4a1a1e")};
  // A result the code does not know is shown as its raw id in capitals, in the colours of a
  // defeat.
  return {platform::utf8_upper(r), ROJO, Color::hex("#4a1a1e")};
}

// A chip with a minimum width, so chips in successive rows line up. It returns the inner label,
// which lets the caller rename it or adjust it.
ui::Label& chip(ui::Control& padre, const std::string& t, Color col, Color fondo, float ancho) {
  auto& p = padre.add<ui::PanelContainer>();
  p.name = "Chip";
  p.style = caja(fondo, col.with_alpha(0.5f), 1, 12);
  p.style.content_top = p.style.content_bottom = 3;
  p.set_custom_minimum_size({ancho, 0});
  p.size_flags_v = ui::SIZE_SHRINK_CENTER;
  p.mouse_filter = ui::MouseFilter::Ignore;
  auto& l = texto(p, t, 13, col, "titulo");
  l.name = "TextoChip";
  l.h_align = ui::HAlign::Center;
  return l;
}

// A figure of the card: a large gold number over a small grey caption.
void cifra(ui::Container& padre, const std::string& valor, const char* rotulo) {
  // valor is a finished text, while rotulo is handed to the label's constructor as a key. Both
  // grid columns expand, so the four figures share the card's width.
  auto& p = padre.add<ui::PanelContainer>();
  p.name = "Cifra";
  p.style = caja(Color(1, 1, 1, 0.04f), Color(1, 1, 1, 0.08f), 1, 8);
  p.style.set_content_margin(6);
  p.size_flags_h = ui::SIZE_EXPAND_FILL;
  auto& c = p.add<ui::VBoxContainer>();
  c.separation = 0;
  auto& v = texto(c, valor, 26, P::ORO, "numero");
  v.name = "Valor";
  v.h_align = ui::HAlign::Center;
  auto& r = c.add<UI::Etiqueta>(rotulo, 12, GRIS);
  r.name = "Rotulo";
  r.h_align = ui::HAlign::Center;
}

}  // namespace

// ---- Drawn widgets

Linea::Linea() : ui::Control("Linea") {
  mouse_filter = ui::MouseFilter::Ignore;
  size_flags_h = ui::SIZE_EXPAND_FILL;
  size_flags_v = ui::SIZE_SHRINK_CENTER;
  set_custom_minimum_size({20, 2});
}

// Fades from left to right in 24 flat pieces. On a width of 240 each is 10 pixels wide; the first
// has opacity 0.55, the thirteenth 0.275 and the last about 0.02.
void Linea::draw(DrawList& dl) {
  Vec2 s = size();
  float paso = s.x / 24, y = s.y * 0.5f - 1;
  for (int i = 0; i < 24; ++i) {
    float a = 0.55f * (1.f - static_cast<float>(i) / 24.f);
    dl.rect({{paso * static_cast<float>(i), y}, {paso, 2}}, P::ORO.with_alpha(a));
  }
}

Barra::Barra() : ui::Control("Barra") {
  mouse_filter = ui::MouseFilter::Ignore;
  set_custom_minimum_size({60, 14});
}

// A 12 pixel track centred in the height, with the fill over it. A valor of 0.5 on a width of 200
// fills 100 pixels; values outside 0 to 1 are clamped, and a fill of 1 pixel or less is not drawn.
void Barra::draw(DrawList& dl) {
  Vec2 s = size();
  float y = s.y * 0.5f - 6;
  dl.style_box(caja(Color(1, 1, 1, 0.07f), Color(0, 0, 0, 0), 0, 6), {{0, y}, {s.x, 12}});
  float w = std::clamp(valor, 0.f, 1.f) * s.x;
  if (w <= 1) return;
  Color a = P::ORO_OSCURO, b = P::ORO.lerp(P::CREMA, 0.4f);
  Vec2 pts[4] = {{0, y}, {w, y}, {w, y + 12}, {0, y + 12}};
  // The colours follow the order of the corners (left, right, right, left), which makes the
  // gradient run along the bar.
  Color cols[4] = {a, b, b, a};
  dl.polygon(pts, cols);
}

Candado::Candado() : ui::Control("Candado") {
  mouse_filter = ui::MouseFilter::Ignore;
  set_custom_minimum_size({28, 34});
}

void Candado::draw(DrawList& dl) {
  Vec2 s = size();
  float r = s.x * 0.32f;
  Vec2 c{s.x * 0.5f, s.y * 0.45f};
  // y grows downwards, so the angles from π to 2π give the upper half of the circle: the shackle.
  // Its centre lies on the body's top edge, and the body is drawn afterwards to cover the
  // shackle's ends.
  dl.arc(c, r, static_cast<float>(M_PI), static_cast<float>(2 * M_PI), 16, P::ORO, 3);
  Rect cuerpo{{s.x * 0.1f, s.y * 0.45f}, {s.x * 0.8f, s.y * 0.55f}};
  dl.style_box(caja(Color(0.08f, 0.07f, 0.1f, 1), P::ORO, 2, 4), cuerpo);
  Vec2 k = cuerpo.center();
  dl.circle(k - Vec2{0, 2}, 3, P::ORO);
  dl.rect({{k.x - 1.2f, k.y - 1}, {2.4f, 6}}, P::ORO);
}

Estandarte::Estandarte() : ui::Control("Estandarte") {
  mouse_filter = ui::MouseFilter::Ignore;
  clip_contents = true;
}

// Paints the top part of the avatar's picture, scaled to cover the whole area without distortion
// and fading out towards the bottom.
void Estandarte::draw(DrawList& dl) {
  if (!tex) return;
  Vec2 s = size(), t = tex->size();
  // Guards the divisions below against an area without a layout yet or an empty picture.
  if (s.x <= 0 || s.y <= 0 || t.x <= 0 || t.y <= 0) return;
  // Covers the width; the visible band of the picture, in texture fractions.
  float esc = s.x / t.x;
  // For an area of 300 × 150 and a picture of 600 × 600, the scale is 0.5 and the scaled height
  // 300, so the upper half of the picture (v from 0 to 0.5) is shown.
  float alto_vis = std::min(1.f, s.y / (t.y * esc));
  float v0 = 0, v1 = alto_vis;
  if (t.y * esc < s.y) {  // short picture: cover the height instead
    esc = s.y / t.y;
    v1 = 1;
  }
  // Cuts the sides equally when the height decided the scale. A 600 × 200 picture in a 300 × 150
  // area is scaled by 0.75 to 450 wide, so u runs from about 0.17 to 0.83. When the width decided
  // it, u runs from 0 to 1.
  float u0 = std::max(0.f, 0.5f - s.x / (t.x * esc) * 0.5f), u1 = 1 - u0;
  // Opacity 0.55, by a smooth step that is 1 over the top quarter and 0 at the bottom edge.
  constexpr int TIRAS = 16;
  // Colours are blended in a straight line between corners, so the curve is approximated by 16
  // strips. Each strip's lower opacity equals the next one's upper opacity, which avoids visible
  // seams.
  for (int i = 0; i < TIRAS; ++i) {
    float f0 = static_cast<float>(i) / TIRAS, f1 = static_cast<float>(i + 1) / TIRAS;
    auto alfa = [](float f) {
      // At f = 0.25 x is 1 and the opacity 0.55; at f = 0.625 x is 0.5 and the opacity 0.275; at f
      // = 1 both are 0.
      float x = std::clamp((1.f - f) / 0.75f, 0.f, 1.f);
      return 0.55f * x * x * (3 - 2 * x);
    };
    Vec2 pts[4] = {{0, f0 * s.y}, {s.x, f0 * s.y}, {s.x, f1 * s.y}, {0, f1 * s.y}};
    Color c0 = Color(1, 1, 1, alfa(f0)), c1 = Color(1, 1, 1, alfa(f1));
    Color cols[4] = {c0, c0, c1, c1};
    float va = v0 + (v1 - v0) * f0, vb = v0 + (v1 - v0) * f1;
    Vec2 uvs[4] = {{u0, va}, {u1, va}, {u1, vb}, {u0, vb}};
    dl.polygon(pts, cols, uvs, tex);
  }
}

// ---- The screen

PantallaPerfil::PantallaPerfil() : ui::Control("PantallaPerfil") {
  set_anchors_preset(ui::Preset::FullRect);
  mouse_filter = ui::MouseFilter::Stop;
  // Marks the screen as leaving. _pintar() and the handler installed by _abrir_encima() test the
  // flag before they touch the widgets.
  tree_exiting.connect([this] { vivo_ = false; });
}

// Consulted in ready() to choose the outer margins and the card's width, so a later change of mode
// does not alter a screen that is already open.
bool PantallaPerfil::_celular() {
  // A tablet's browser may not count as a phone's, but its touch screen wants the same layout.
  return Movil::activo() || (platform::features::has("web") && platform::page::touch_screen());
}

std::string PantallaPerfil::porcentaje(long long ganadas, long long jugadas) {
  if (jugadas <= 0) return "—";
  return std::to_string(redondeo_pct(ganadas, jugadas)) + "%";
}

// Explains how a card back is obtained. Exclusive backs are looked up first, then the collection
// mission that awards this one; a back found in neither list gets the general sentence.
std::string PantallaPerfil::_mision_de_dorso(const std::string& d) {
  for (const auto& [id, condicion] : Perfil::DORSOS_EXCLUSIVOS)
    if (id == d) return tr("Exclusivo: ") + tr(condicion);
  for (const Misiones::FilaColeccion& m : Misiones::coleccion_todas())
    if (m.premio_tipo == "dorso" && m.premio_id == d) return tr("Misión de colección: ") + tr(m.texto);
  return tr("Se gana con una misión de colección");
}

void PantallaPerfil::ready() {
  bool cel = _celular();
  // Added before the rest, so the dark veil lies beneath everything that follows.
  auto& velo = add<Velo>(Color(0.01f, 0.01f, 0.03f, 0.6f));
  velo.set_anchors_preset(ui::Preset::FullRect);
  UI::Pantalla p = UI::pantalla(*this, "Perfil", cel ? Vec2{8, 6} : Vec2{26, 16});
  p.cerrar->pressed.connect([this] {
    Sonido::play("ui_click");
    queue_free();
  });
  // The tabs, centred between the title and the close button.
  auto& fila_tabs = p.raiz->head->add<ui::HBoxContainer>();
  fila_tabs.name = "Pestanas";
  fila_tabs.separation = 8;
  fila_tabs.size_flags_v = ui::SIZE_SHRINK_CENTER;
  // The tabs go right after the head's first child, and the empty expanding control goes to index
  // 2, where it takes up spare width ahead of what follows.
  p.raiz->head->move_child(&fila_tabs, 1);
  auto& resto = p.raiz->head->add<ui::Control>();
  resto.size_flags_h = ui::SIZE_EXPAND_FILL;
  resto.mouse_filter = ui::MouseFilter::Ignore;
  p.raiz->head->move_child(&resto, 2);
  static const std::pair<const char*, const char*> TABS[] = {
      {"resumen", "RESUMEN"}, {"apariencia", "APARIENCIA"}, {"reacciones", "REACCIONES"}};
  for (const auto& [id, rotulo] : TABS) {
    auto& b = UI::poner(fila_tabs, UI::boton(rotulo, false, 18, {170, 46}));
    b.name = std::string("Tab_") + id;
    std::string clave = id;
    // Writes the static pestana first and then repaints. The tab buttons themselves survive the
    // repaint, which is why pointers to them can be kept in tabs.
    b.pressed.connect([this, clave] {
      Sonido::play("ui_click");
      pestana = clave;
      _pintar();
    });
    tabs[clave] = &b;
  }

  // A missing file, a text that does not parse or a document that is not an object leaves
  // reacciones as it was, and the screen still opens.
  if (auto t = platform::paths::read_resource(REACCIONES))
    if (auto d = platform::json::parse(*t); d && d->is_object()) reacciones = *d;

  auto& fila = p.cuerpo->add<ui::HBoxContainer>();
  fila.name = "Cuerpo";
  fila.separation = 18;
  fila.size_flags_v = ui::SIZE_EXPAND_FILL;
  cuerpo_fila_ = &fila;
  auto& t = fila.add<ui::PanelContainer>();
  t.name = "Tarjeta";
  t.style = caja(Color(0.05f, 0.05f, 0.1f, 0.97f), P::ORO_MEDIO, 2, 14);
  t.set_custom_minimum_size({cel ? 300.f : 350.f, 0});
  tarjeta = &t;
  auto& c = fila.add<ui::VBoxContainer>();
  c.name = "Contenido";
  c.separation = 12;
  c.size_flags_h = ui::SIZE_EXPAND_FILL;
  contenido = &c;
  // Comes last because painting needs tabs, tarjeta and contenido in place.
  _pintar();
}

void PantallaPerfil::_pintar() {
  // Does nothing before ready() has built the content column or after the screen has started to
  // leave.
  if (!vivo_ || !contenido) return;
  Perfil::cargar();
  for (auto& [id, b] : tabs) {
    bool si = id == pestana;
    if (si) {
      // The three styles are taken in the order normal, hover, pressed. On this gold ground the
      // text turns dark in every state.
      auto oro = UI::estilo_oro();
      b->style_normal = oro[0];
      b->style_hover = oro[1];
      b->style_pressed = oro[2];
      b->font_color = b->font_hover_color = b->font_pressed_color = P::NOCHE;
    } else {
      b->style_normal = UI::estilo("normal");
      b->style_hover = UI::estilo("hover");
      b->style_pressed = UI::estilo("pressed");
      b->font_color = P::CREMA.with_alpha(0.6f);
      b->font_hover_color = b->font_pressed_color = P::CREMA;
    }
  }
  _pintar_tarjeta();
  // The old content is queued for freeing instead of being destroyed here, because the button
  // whose handler called this may be among it.
  for (auto& ch : contenido->children()) ch->queue_free();
  if (pestana == "apariencia") _pintar_apariencia();
  else if (pestana == "reacciones") _pintar_reacciones();
  else _pintar_resumen();
}

void PantallaPerfil::_pintar_tarjeta() {
  for (auto& ch : tarjeta->children()) ch->queue_free();
  // The old field goes away with the card's children, so the pointer is cleared until the new
  // field exists.
  campo_nombre = nullptr;
  auto& capas = tarjeta->add<ui::Control>();
  capas.name = "Capas";
  capas.mouse_filter = ui::MouseFilter::Ignore;
  // The banner: the avatar's picture over the card's top.
  auto& ban = capas.add<Estandarte>();
  ban.tex = PerfilUI::tex_avatar();
  ban.set_anchors_preset(ui::Preset::TopWide);
  // The banner ends 168 pixels down while the content starts at 70, so the 156 pixel avatar, from
  // 70 to 226, overlaps the banner's lower edge.
  ban.set_offsets(2, 2, -2, 168);
  auto& m = capas.add<ui::MarginContainer>();
  m.set_anchors_preset(ui::Preset::FullRect);
  m.set_margins(18, 70, 18, 18);
  m.mouse_filter = ui::MouseFilter::Ignore;
  auto& col = m.add<ui::VBoxContainer>();
  col.separation = 10;
  col.mouse_filter = ui::MouseFilter::Ignore;

  auto& centro = col.add<ui::CenterContainer>();
  centro.mouse_filter = ui::MouseFilter::Ignore;
  auto& av = centro.add<UI::Avatar>();
  av.tex = PerfilUI::tex_avatar();
  // A stored frame that is not text is ignored and the avatar widget's own default stays.
  if (const Json mj = Perfil::g("marco", "fundador"); mj.is_string()) av.marco = mj.get<std::string>();
  av.brillo = 1.0f;
  av.set_custom_minimum_size({156, 156});
  avatar = &av;

  // The name: no box until it has the focus; locked while an account is signed in.
  const Json nj = Perfil::g("nombre", "Jugador");
  // Falls back to the default name when the stored value is not text.
  std::string nombre = nj.is_string() ? nj.get<std::string>() : "Jugador";
  auto& cn = col.add<ui::CenterContainer>();
  auto& campo = cn.add<ui::LineEdit>();
  campo.name = "Nombre";
  campo.max_length = 18;
  campo.font = P::titulo();
  campo.font_size = 28;
  campo.font_color = P::CREMA;
  StyleBox sin_caja = caja(Color(0, 0, 0, 0), Color(0, 0, 0, 0), 0, 6);
  sin_caja.content_left = sin_caja.content_right = 8;
  StyleBox con_caja = caja(Color(0, 0, 0, 0.45f), P::ORO_MEDIO, 1, 6);
  con_caja.content_left = con_caja.content_right = 8;
  campo.style_normal = sin_caja;
  // While an account is signed in the field is read-only, and this style makes it look the same as
  // the editable one at rest.
  campo.style_read_only = sin_caja;
  campo.style_focus = con_caja;
  campo.set_text(nombre);
  bool cuenta = Cuenta::conectada();
  campo.editable = !cuenta;
  campo.tooltip = cuenta ? tr("Es el nombre de tu cuenta. Cámbialo en Cuenta.") : tr("Toca para cambiar tu nombre.");
  // Fits the field to its text: the measured width plus 28, held between 80 and 310. A text of 100
  // pixels gives 128 and one of 400 gives 310. An empty field is measured as "M", which still
  // yields a width that can be tapped.
  auto ajustar = [&campo] {
    float w = P::titulo()->width(campo.text().empty() ? "M" : campo.text(), 28) + 28;
    campo.set_custom_minimum_size({std::clamp(w, 80.f, 310.f), 40});
  };
  ajustar();
  // Stores the name at each keystroke, without surrounding spaces. An empty field is not stored,
  // so the last name that had any text remains. It does not call _pintar(), which would replace
  // the field while the player is typing in it.
  campo.text_changed.connect([this, &campo, ajustar](const std::string& t) {
    ajustar();
    std::string limpio = platform::trim(t);
    if (!limpio.empty()) Perfil::s("nombre", limpio);
  });
  campo_nombre = &campo;

  // Without a stored title the label is empty but still created, so the card keeps the same
  // structure.
  const Json tj = Perfil::g("titulo", "");
  auto& tit = texto(col, platform::utf8_upper(tj.is_string() ? tj.get<std::string>() : ""), 15, P::ORO, "titulo");
  tit.name = "Titulo";
  tit.h_align = ui::HAlign::Center;

  auto& ca = col.add<ui::CenterContainer>();
  auto& au = UI::poner(ca, UI::auras(std::to_string(Perfil::auras()), 20));
  au.name = "AurasTarjeta";

  const Json st = Perfil::g("stats", Json::object());
  long long partidas = entero(st, "partidas"), victorias = entero(st, "victorias");
  auto& rej = col.add<ui::GridContainer>(2);
  rej.name = "Cifras";
  rej.h_separation = rej.v_separation = 8;
  cifra(rej, std::to_string(partidas), "PARTIDAS");
  cifra(rej, std::to_string(victorias), "VICTORIAS");
  cifra(rej, porcentaje(victorias, partidas), "% VICTORIAS");
  cifra(rej, std::to_string(entero(st, "mejor_racha")), "MEJOR RACHA");

  // An empty control that takes the spare height and so pushes the account button to the bottom of
  // the card.
  auto& hueco = col.add<ui::Control>();
  hueco.size_flags_v = ui::SIZE_EXPAND_FILL;
  hueco.mouse_filter = ui::MouseFilter::Ignore;

  auto& b = UI::poner(col, UI::boton(cuenta ? "Cuenta · Canjear código · Invitar amigos" : "Entrar a tu cuenta", !cuenta,
                                     15, {0, 46}));
  b.name = "BotonCuenta";
  // Without an account screen in this build the button has nowhere to go.
  b.set_disabled(!menus::hay_pantalla("cuenta"));
  b.pressed.connect([this] { _abrir_cuenta(); });
}

// A titled panel that returns its inner column for the caller to fill. titulo is a catalogue key
// whose capitals are looked up, while subtitulo must already be translated. A negative n means the
// title has no number in it.
ui::VBoxContainer& PantallaPerfil::_panel(ui::Container& padre, const std::string& titulo, const std::string& subtitulo,
                                          bool expandir, int n) {
  auto& p = padre.add<ui::PanelContainer>();
  p.name = "Panel";
  p.style = caja(Color(0.05f, 0.055f, 0.11f, 0.95f), Color(1, 1, 1, 0.07f), 1, 12);
  p.style.set_content_margin(14);
  p.size_flags_h = ui::SIZE_EXPAND_FILL;
  if (expandir) p.size_flags_v = ui::SIZE_EXPAND_FILL;
  auto& col = p.add<ui::VBoxContainer>();
  col.separation = 10;
  auto& cab = col.add<ui::HBoxContainer>();
  cab.name = "Cabecera";
  cab.separation = 10;
  std::string clave = platform::utf8_upper(titulo);
  // Capitals would break the placeholder: a title containing "%d" becomes "%D", which is turned
  // back before trf fills it. Only the first one is restored, so a title can carry a single
  // number.
  if (auto k = clave.find("%D"); k != std::string::npos) clave[k + 1] = 'd';
  auto& t = texto(cab, n >= 0 ? trf(clave, {n}) : tr(clave), 17, P::ORO, "titulo");
  t.name = "TituloPanel";
  if (!subtitulo.empty()) {
    auto& s = texto(cab, subtitulo, 14, GRIS);
    s.name = "Subtitulo";
    s.size_flags_v = ui::SIZE_SHRINK_CENTER;
  }
  // Added last in the header, where it expands to fill whatever width the title and subtitle
  // leave.
  cab.add<Linea>();
  return col;
}

void PantallaPerfil::_pintar_resumen() {
  const Json st = Perfil::g("stats", Json::object());
  // Your decks, most wins first, then fewest games.
  struct Fila {
    std::string mazo;
    long long p, v;
  };
  std::vector<Fila> filas;
  // Copies each deck's games (p) and wins (v) out of the stored object, so that they can be
  // sorted.
  for (const auto& [mazo, e] : json::get_obj(st, "por_mazo").items()) filas.push_back({mazo, entero(e, "p"), entero(e, "v")});
  std::stable_sort(filas.begin(), filas.end(), [](const Fila& a, const Fila& b) {
    // With equal wins, fewer games come first: 5 wins in 6 games stand above 5 in 8. The stable
    // sort leaves full ties in their stored order.
    return a.v != b.v ? a.v > b.v : a.p < b.p;
  });
  auto& mazos = _panel(*contenido, "Tus mazos", tr("ordenados por victorias"));
  if (filas.empty()) {
    auto& l = mazos.add<UI::Etiqueta>("Juega con tus mazos y aquí verás cómo le va a cada uno.", 15, GRIS);
    l.name = "SinMazos";
  } else {
    auto& sc = mazos.add<ui::ScrollContainer>();
    sc.name = "ScrollMazos";
    sc.horizontal = false;
    // Each row takes 34 pixels plus 4 of separation, and up to 6 are visible: 3 decks ask for 114
    // pixels, while 10 ask for 228 and scroll.
    sc.set_custom_minimum_size({0, 38.f * static_cast<float>(std::min<std::size_t>(filas.size(), 6))});
    auto& lista = sc.add<ui::VBoxContainer>();
    lista.separation = 4;
    lista.size_flags_h = ui::SIZE_EXPAND_FILL;
    for (const Fila& f : filas) {
      auto& r = lista.add<ui::HBoxContainer>();
      r.name = "FilaMazo";
      r.separation = 12;
      r.set_custom_minimum_size({0, 34});
      auto& n = texto(r, f.mazo, 16, P::CREMA, "titulo");
      n.name = "Mazo";
      n.ellipsis = true;
      n.set_custom_minimum_size({230, 0});
      n.v_align = ui::VAlign::Center;
      auto& b = r.add<Barra>();
      // The divisor is at least 1, so a deck stored with no games gives an empty bar instead of a
      // division by zero.
      b.valor = static_cast<float>(f.v) / static_cast<float>(std::max(1LL, f.p));
      b.size_flags_h = ui::SIZE_EXPAND_FILL;
      b.size_flags_v = ui::SIZE_FILL;
      // For 5 wins in 8 games this reads "5/8 · 63%", since 62.5 rounds up.
      auto& c = texto(r, std::to_string(f.v) + "/" + std::to_string(f.p) + " · " +
                             std::to_string(redondeo_pct(f.v, std::max(1LL, f.p))) + "%",
                      15, P::CREMA);
      c.name = "Cuenta";
      c.h_align = ui::HAlign::Right;
      c.v_align = ui::VAlign::Center;
      c.set_custom_minimum_size({110, 0});
    }
  }

  auto& ult = _panel(*contenido, "Últimas partidas", "", true);
  const Json h = Perfil::g("historial", Json::array());
  // A history that is not a list is treated like an empty one and shows the hint.
  if (!h.is_array() || h.empty()) {
    auto& l = ult.add<UI::Etiqueta>("Aún no juegas partidas. ¡Pulsa JUGAR!", 15, GRIS);
    l.name = "SinPartidas";
    return;
  }
  auto& sc = ult.add<ui::ScrollContainer>();
  sc.name = "ScrollPartidas";
  sc.horizontal = false;
  sc.size_flags_v = ui::SIZE_EXPAND_FILL;
  auto& lista = sc.add<ui::VBoxContainer>();
  lista.separation = 0;
  lista.size_flags_h = ui::SIZE_EXPAND_FILL;
  int i = 0;
  for (const Json& e : h) {
    auto& fila = lista.add<ui::PanelContainer>();
    fila.name = "FilaPartida";
    // Every second row, starting with the first, gets a darker ground so that long lists are
    // easier to follow.
    fila.style = caja(i % 2 == 0 ? Color(0, 0, 0, 0.28f) : Color(0, 0, 0, 0), Color(0, 0, 0, 0), 0, 6);
    fila.style.content_left = fila.style.content_right = 10;
    fila.style.content_top = fila.style.content_bottom = 6;
    ++i;
    auto& r = fila.add<ui::HBoxContainer>();
    r.separation = 12;
    Chip ch = chip_de(json::get_str(e, "r"));
    chip(r, ch.texto, ch.color, ch.fondo, 108);
    auto& linea = r.add<ui::RichTextLabel>();
    linea.name = "Texto";
    linea.autowrap = false;
    linea.fit_content = true;
    linea.scroll_active = false;
    linea.show_scroll_bar = false;
    linea.size_flags_h = ui::SIZE_EXPAND_FILL;
    linea.size_flags_v = ui::SIZE_SHRINK_CENTER;
    linea.mouse_filter = ui::MouseFilter::Ignore;
    linea.font_size = 15;
    // Names are escaped before they join the markup, so a square bracket in a deck's or rival's
    // name is shown as a character. The tags for the grey separators are added outside the escaped
    // parts.
    linea.set_text(ui::escape_bbcode(json::get_str(e, "mazo")) + " [color=#9e9eae]" + tr("vs") + "[/color] " +
                   ui::escape_bbcode(json::get_str(e, "rival")) + " [color=#9e9eae]·[/color] " +
                   ui::escape_bbcode(json::get_str(e, "mazo_rival")));
    // Tests whether the rival's deck name begins with "Torre". The word further along in the name
    // does not count, and such a match is labelled as online.
    bool torre = json::get_str(e, "mazo_rival").rfind("Torre", 0) == 0;
    chip(r, tr(torre ? "Torre" : "En línea"), GRIS, Color(1, 1, 1, 0.06f), 96).name = "Modo";
    auto& a = texto(r, "+" + std::to_string(entero(e, "auras")), 16, P::CIAN, "titulo");
    a.name = "AurasPartida";
    a.h_align = ui::HAlign::Right;
    a.v_align = ui::VAlign::Center;
    a.set_custom_minimum_size({56, 0});
  }
}

// The common end of every choice in the appearance tab. Storing comes before repainting because
// the new widgets read the selection back from Perfil; the other way round they would show the
// previous one.
void PantallaPerfil::_elegir(const char* clave, const std::string& valor) {
  Sonido::play("ui_click");
  Perfil::s(clave, valor);
  _pintar();
}

// A wrapping row of pills, one for each value. nombres turns a value into the text shown; when it
// is null the value is shown as it is. al_elegir receives the value, not the shown text.
void PantallaPerfil::_opciones(ui::Container& padre, const std::vector<std::string>& lista, const std::string& actual,
                               std::function<void(const std::string&)> al_elegir,
                               std::function<std::string(const std::string&)> nombres, const std::string& nombre_fila) {
  auto& f = padre.add<ui::FlowContainer>();
  f.name = nombre_fila;
  f.h_separation = f.v_separation = 8;
  f.size_flags_h = ui::SIZE_EXPAND_FILL;
  for (const std::string& v : lista)
    _pildora(f, nombres ? nombres(v) : v, v == actual).pressed.connect([al_elegir, v] { al_elegir(v); });
}

// Returns the button unconnected, so the caller decides what a press does.
ui::Button& PantallaPerfil::_pildora(ui::Container& padre, const std::string& t, bool sel) {
  auto& b = padre.add<ui::Button>();
  b.name = "Pildora";
  b.set_text(t);
  b.focus_mode = ui::FocusMode::None;
  b.cursor = ui::CursorShape::Hand;
  b.font = P::titulo_para(15);
  b.font_size = 15;
  b.set_custom_minimum_size({0, 38});
  estilo_pildora(b, sel);
  return b;
}

// One card back with its caption, drawn in one of three states: chosen, available or locked. The
// state comes from Perfil each time, so a repaint is enough to update it.
ui::Control& PantallaPerfil::_dorso_btn(ui::Container& padre, const std::string& d) {
  auto& col = padre.add<ui::VBoxContainer>();
  col.name = "Dorso";
  col.separation = 4;
  bool libre = Perfil::dorso_disponible(d);
  const Json dj = Perfil::g("dorso", "clasico");
  bool elegido = dj.is_string() && dj.get<std::string>() == d;
  auto& b = col.add<ui::Button>();
  b.name = "BotonDorso";
  b.focus_mode = ui::FocusMode::None;
  b.cursor = ui::CursorShape::Hand;
  b.set_custom_minimum_size({80, 112});
  b.style_normal = UI::estilo(elegido ? "activo" : "normal");
  b.style_hover = UI::estilo(elegido ? "activo" : "hover");
  b.style_pressed = UI::estilo("pressed");
  auto& img = b.add<ui::TextureRect>(textura(Perfil::tex_dorso(d)));
  img.name = "Imagen";
  img.set_anchors_preset(ui::Preset::FullRect);
  img.set_offsets(5, 5, -5, -5);
  img.stretch = ui::Stretch::KeepAspectCentered;
  img.mouse_filter = ui::MouseFilter::Ignore;
  // A locked back stays pressable, and the press shows the same explanation as the tooltip instead
  // of choosing it.
  if (!libre) {
    img.modulate = Color(0.33f, 0.33f, 0.33f, 1);
    auto& cand = b.add<Candado>();
    cand.set_anchors_preset(ui::Preset::Center);
    // These offsets give a box of 28 × 34 around the centre, the padlock's own minimum size.
    cand.set_offsets(-14, -17, 14, 17);
    std::string bloqueo = tr("Bloqueado · ") + _mision_de_dorso(d);
    b.tooltip = bloqueo;
    b.pressed.connect([this, bloqueo] { UI::aviso(*this, bloqueo, Color::hex("#ff6b6b")); });
  } else {
    b.pressed.connect([this, d] { _elegir("dorso", d); });
  }
  auto& cap = texto(col, tr(Perfil::NOMBRE_DORSO(d)), 13,
                    elegido ? P::ORO : libre ? P::CREMA : P::CREMA.with_alpha(0.4f));
  cap.name = "NombreDorso";
  cap.h_align = ui::HAlign::Center;
  cap.set_custom_minimum_size({80, 0});
  cap.set_autowrap(true);
  return col;
}

void PantallaPerfil::_pintar_apariencia() {
  auto& sc = contenido->add<ui::ScrollContainer>();
  sc.name = "ScrollApariencia";
  sc.horizontal = false;
  sc.size_flags_v = ui::SIZE_EXPAND_FILL;
  auto& col = sc.add<ui::VBoxContainer>();
  col.separation = 12;
  col.size_flags_h = ui::SIZE_EXPAND_FILL;

  // How the player is seen at the table.
  auto& vista = _panel(col, "Así te ven en la mesa");
  auto& fv = vista.add<ui::HBoxContainer>();
  fv.separation = 18;
  // A preview of fixed size. The plate, avatar and card inside are placed by absolute positions
  // measured for 500 × 190, so a change of size means moving them too.
  auto& mesa = fv.add<ui::Control>("Vista");
  mesa.clip_contents = true;
  mesa.set_custom_minimum_size({500, 190});
  mesa.mouse_filter = ui::MouseFilter::Ignore;
  auto& pm = mesa.add<ui::TextureRect>(PerfilUI::tex_playmat());
  pm.name = "Playmat";
  pm.set_anchors_preset(ui::Preset::FullRect);
  pm.stretch = ui::Stretch::KeepAspectCovered;
  pm.mouse_filter = ui::MouseFilter::Ignore;
  auto& placa = mesa.add<ui::PanelContainer>();
  placa.name = "Placa";
  placa.style = caja(Color(0.03f, 0.03f, 0.07f, 0.85f), P::ORO_MEDIO, 1, 8);
  // Leaves room for the avatar that overlaps the plate: the text starts at 50 + 64 = 114, and the
  // avatar reaches from 12 to 94. The avatar is added after the plate so that it lies on top.
  placa.style.content_left = 64;
  placa.style.content_right = 14;
  placa.style.content_top = placa.style.content_bottom = 4;
  placa.set_position({50, 128});
  placa.mouse_filter = ui::MouseFilter::Ignore;
  auto& pc = placa.add<ui::VBoxContainer>();
  pc.separation = 0;
  const Json nj = Perfil::g("nombre", "Jugador"), tj = Perfil::g("titulo", "");
  texto(pc, nj.is_string() ? nj.get<std::string>() : "Jugador", 16, P::CREMA, "titulo").name = "NombrePlaca";
  texto(pc, platform::utf8_upper(tj.is_string() ? tj.get<std::string>() : ""), 11, P::ORO, "titulo").name =
      "TituloPlaca";
  auto& av = mesa.add<UI::Avatar>();
  av.name = "AvatarVista";
  av.tex = PerfilUI::tex_avatar();
  const Json mj = Perfil::g("marco", "fundador");
  av.marco = mj.is_string() ? mj.get<std::string>() : "fundador";
  av.brillo = 0.8f;
  av.set_position({12, 98});
  av.set_size({82, 82});
  auto& carta = mesa.add<ui::TextureRect>(textura(Perfil::tex_dorso()));
  carta.name = "CartaVista";
  carta.stretch = ui::Stretch::Scale;
  carta.set_position({370, 22});
  carta.set_size({100, 140});
  // The pivot is the centre of the 100 × 140 card, so the tilt of 6 degrees turns it in place.
  carta.pivot = {50, 70};
  carta.rotation = static_cast<float>(6 * M_PI / 180);
  carta.mouse_filter = ui::MouseFilter::Ignore;
  auto& lado = fv.add<ui::VBoxContainer>();
  lado.separation = 12;
  lado.size_flags_h = ui::SIZE_EXPAND_FILL;
  auto& exp = lado.add<UI::Etiqueta>(
      "Todo lo que elijas abajo cambia aquí al instante: tu avatar, el marco, tu título, el dorso de tus cartas y el "
      "playmat de tu lado de la mesa.",
      15, P::CREMA);
  exp.set_autowrap(true);
  auto& cp = UI::poner(lado, UI::boton("CAMBIAR PLAYMAT", false, 16, {220, 44}));
  cp.name = "CambiarPlaymat";
  cp.size_flags_h = ui::SIZE_SHRINK_BEGIN;
  cp.pressed.connect([this] {
    Sonido::play("ui_click");
    _abrir_playmat();
  });

  // Avatar and frame | title.
  auto& dos = col.add<ui::HBoxContainer>();
  dos.separation = 12;
  auto& am = _panel(dos, "Avatar y marco");
  auto& avs = am.add<ui::FlowContainer>();
  avs.name = "Avatares";
  avs.h_separation = avs.v_separation = 8;
  const Json aj = Perfil::g("avatar", "");
  std::string actual_av = aj.is_string() ? aj.get<std::string>() : "";
  for (const auto& [id, nombre] : Perfil::AVATARES) {
    auto& b = avs.add<ui::Button>();
    b.name = "BotonAvatar";
    b.focus_mode = ui::FocusMode::None;
    b.cursor = ui::CursorShape::Hand;
    b.set_custom_minimum_size({74, 74});
    bool si = id == actual_av;
    // The radius of 37 is half the button's 74 pixels, which makes it round.
    b.style_normal = UI::estilo(si ? "activo" : "normal", 37);
    b.style_hover = UI::estilo(si ? "activo" : "hover", 37);
    b.style_pressed = UI::estilo("pressed", 37);
    // An avatar without a listed name is described by its id with a capital first letter.
    b.tooltip = nombre.empty() ? capitalizar(id) : tr(nombre);
    auto& a = b.add<UI::Avatar>();
    a.tex = PerfilUI::tex_avatar(id);
    // The same frame on every option, so the pictures can be compared whatever frame the player
    // has chosen.
    a.marco = "clasico";
    a.set_anchors_preset(ui::Preset::FullRect);
    a.set_offsets(5, 5, -5, -5);
    std::string clave = id;
    b.pressed.connect([this, clave] { _elegir("avatar", clave); });
  }
  std::vector<std::string> marcos;
  for (const auto& mp : Perfil::MARCOS) marcos.push_back(mp.first);
  // The frame comes from the preview's avatar, which already holds the fallback, so the marked
  // pill and the preview agree even when the stored frame is not text.
  _opciones(am, marcos, av.marco, [this](const std::string& v) { _elegir("marco", v); },
            [](const std::string& v) { return tr(Perfil::NOMBRE_MARCO(v)); }, "Marcos");
  auto& ti = _panel(dos, "Título");
  _opciones(ti, Perfil::titulos(), tj.is_string() ? tj.get<std::string>() : "",
            [this](const std::string& v) { _elegir("titulo", v); }, nullptr, "Titulos");

  // Card backs.
  std::vector<std::string> ds = Perfil::dorsos();
  int libres = 0;
  // Counts the available backs for the subtitle: 7 unlocked of 12 reads "7 de 12" in the source
  // language.
  for (const std::string& d : ds) libres += Perfil::dorso_disponible(d) ? 1 : 0;
  auto& dor = _panel(col, "Dorso de tus cartas", trf("%d de %d", {libres, static_cast<int>(ds.size())}));
  auto& fd = dor.add<ui::FlowContainer>();
  fd.name = "Dorsos";
  fd.h_separation = 12;
  fd.v_separation = 10;
  for (const std::string& d : ds) _dorso_btn(fd, d);
}

// Opens a screen over this one and takes ownership of it. encima is a weak handle, so it does not
// dangle when that screen frees itself; if one is still open, it is dismissed first.
void PantallaPerfil::_abrir_encima(std::unique_ptr<ui::Control> s) {
  if (encima.get()) encima->queue_free();
  ui::Control& c = static_cast<ui::Control&>(add_child(std::move(s)));
  encima = ui::Weak<ui::Control>(&c);
  c.tree_exiting.connect([this] {
    // The upper screen also leaves the tree when the whole profile does, and in that case there is
    // nothing to repaint.
    if (!vivo_) return;
    // Drawn once the closing screen has gone.
    call_deferred([w = ui::Weak<ui::Control>(this)] {
      if (auto* p = dynamic_cast<PantallaPerfil*>(w.get()); p && !p->is_queued_for_deletion()) p->_pintar();
    });
  });
}

void PantallaPerfil::_abrir_cuenta() {
  const menus::Fabrica* f = menus::fabrica_pantalla("cuenta");
  // Opens nothing when no account screen is registered, and likewise when the factory returns
  // null.
  if (!f) return;
  if (auto s = (*f)(menus::Apertura{})) _abrir_encima(std::move(s));
}

void PantallaPerfil::_abrir_playmat() {
  // The repaint that follows its closing brings a newly chosen playmat into the preview.
  _abrir_encima(std::make_unique<PantallaPlaymat>());
}

}  // namespace screens

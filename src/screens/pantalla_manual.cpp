/*
 * Shows the manual as an index of sections beside a parchment panel with the text of the chosen
 * one. ready loads the sections, builds one index button for each and opens the first. From then
 * on the index, the two arrows and the keyboard all go through _mostrar, the one place that
 * changes actual, so title, text, highlight and arrows stay in step. botones runs parallel to
 * secciones: the same position means the same section in both.
 */
#include "screens/pantalla_manual.h"

#include <algorithm>

#include "platform/core/paths.h"
#include "platform/core/text.h"
#include "platform/gfx/stylebox.h"
#include "platform/ui/containers.h"
#include "ui_kit/paleta.h"
#include "ui_kit/sonido.h"
#include "ui_kit/ui.h"

namespace screens {

namespace json = platform::json;
using platform::Json;
using platform::tr;
using platform::gfx::Color;
using platform::gfx::StyleBox;
using platform::gfx::Vec2;

namespace {

const Color TINTA = Color::hex("#1c1a16");
const Color PERGAMINO = Color::hex("#efe3c4");
const Color BORDE_PERGAMINO = Color::hex("#8a6a2a");
// The manual's gold highlights are written for dark backgrounds; on the parchment they turn to a
// dark amber that reads.
constexpr std::string_view ORO_CLARO = "[color=#f2c94c]";
constexpr std::string_view AMBAR = "[color=#7a4e08]";

// Replaces each exact occurrence of the light gold tag; other colour tags stay as they are. The
// search resumes after the inserted tag, so replaced text isn't scanned again.
std::string sobre_pergamino(std::string s) {
  for (std::size_t i = s.find(ORO_CLARO); i != std::string::npos; i = s.find(ORO_CLARO, i + AMBAR.size()))
    s.replace(i, ORO_CLARO.size(), AMBAR);
  return s;
}

// The first character of a UTF-8 text and the rest.
std::size_t largo_primera(const std::string& s) {
  // Counts bytes, not letters: after the first byte it takes every continuation byte, those of the
  // form 10xxxxxx. For "época" the é is C3 A9, so the result is 2. Cutting at 1 would split the
  // letter. An empty text gives 0.
  if (s.empty()) return 0;
  std::size_t n = 1;
  while (n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) ++n;
  return n;
}

}  // namespace

PantallaManual::PantallaManual() : ui::Control("PantallaManual") {
  set_anchors_preset(ui::Preset::FullRect);
  mouse_filter = ui::MouseFilter::Ignore;
  set_process_unhandled_input(true);
}

// Text that doesn't parse, or whose top level isn't an array, becomes an empty array, which ready
// treats as having no manual.
Json PantallaManual::leer(const std::string& texto) {
  auto j = json::parse(texto);
  return j && j->is_array() ? *j : Json::array();
}

// Turns a numbered capital title into sentence case, leaving what precedes the first ". "
// untouched. "3. EL TABLERO" splits at 1, the rest becomes "el tablero", and the result is "3. El
// tablero". The cover title and titles without ". " come back unchanged.
std::string PantallaManual::_bonito(const std::string& t) {
  if (t == PORTADA) return t;
  std::size_t corte = t.find(". ");
  if (corte == std::string::npos) return t;
  std::string resto = platform::utf8_lower(t.substr(corte + 2));
  std::size_t n = largo_primera(resto);
  return t.substr(0, corte) + ". " + platform::utf8_upper(resto.substr(0, n)) + resto.substr(n);
}

void PantallaManual::ready() {
  if (auto t = platform::paths::read_resource(ARCHIVO)) secciones = leer(*t);

  auto p = UI::pantalla(*this, "Manual oficial", {70, 34});
  raiz = p.raiz;
  p.cerrar->pressed.connect([this] { queue_free(); });
  auto& fila = p.cuerpo->add<ui::HBoxContainer>();
  fila.separation = 22;
  fila.size_flags_v = ui::SIZE_EXPAND_FILL;

  auto& indice = fila.add<ui::ScrollContainer>();
  indice.name = "Indice";
  indice.horizontal = false;
  indice.set_custom_minimum_size({330, 0});
  auto& lista = indice.add<ui::VBoxContainer>();
  lista.separation = 2;
  lista.size_flags_h = ui::SIZE_EXPAND_FILL;
  for (std::size_t i = 0; i < secciones.size(); ++i) {
    auto& b = lista.add<ui::Button>(_bonito(tr(json::get_str(secciones[i], "titulo"))));
    b.name = "Entrada";
    b.flat = true;
    b.alignment = ui::HAlign::Left;
    b.clip_text = true;
    b.focus_mode = ui::FocusMode::None;
    b.cursor = ui::CursorShape::Hand;
    b.font = P::texto();
    b.font_size = 15;
    b.set_custom_minimum_size({300, 32});
    StyleBox vacio;
    vacio.set_content_margin(6);
    b.style_normal = b.style_pressed = b.style_focus = b.style_disabled = vacio;
    StyleBox encima = vacio;
    encima.bg = Color(1, 1, 1, 0.05f);
    encima.set_radius(6);
    b.style_hover = encima;
    b.font_color = P::CREMA.with_alpha(0.8f);
    b.font_hover_color = b.font_pressed_color = P::ORO;
    // Each handler keeps its own copy of the index, because the loop variable is gone by the time
    // of a press.
    int n = int(i);
    b.pressed.connect([this, n] { _mostrar(n); });
    botones.push_back(&b);
  }

  auto& derecha = fila.add<ui::VBoxContainer>();
  derecha.separation = 12;
  derecha.size_flags_h = ui::SIZE_EXPAND_FILL;
  auto& tit = derecha.add<UI::Etiqueta>("", 26, P::ORO, "titulo");
  tit.name = "TituloSeccion";
  UI::mayus(tit);
  titulo = &tit;

  auto& pergamino = derecha.add<ui::PanelContainer>();
  pergamino.name = "Pergamino";
  pergamino.size_flags_v = ui::SIZE_EXPAND_FILL;
  pergamino.style.bg = PERGAMINO;
  pergamino.style.set_border(2).set_radius(8);
  pergamino.style.border_color = BORDE_PERGAMINO;
  pergamino.style.content_left = pergamino.style.content_right = 26;
  pergamino.style.content_top = pergamino.style.content_bottom = 18;
  auto& rt = pergamino.add<ui::RichTextLabel>();
  rt.name = "Texto";
  rt.font_size = 19;
  rt.default_color = TINTA;
  rt.line_spacing = 5;
  rt.set_selection_enabled(true);
  texto = &rt;

  auto& nav = derecha.add<ui::HBoxContainer>();
  auto& ant = nav.add<UI::Boton>("◀  Anterior", false, 18, Vec2{170, 40});
  ant.name = "Anterior";
  // actual is read at the press, not when the button is built, so the arrow always moves from the
  // section on show.
  ant.pressed.connect([this] { _mostrar(actual - 1); });
  anterior = &ant;
  auto& hueco = nav.add<ui::Control>();
  hueco.size_flags_h = ui::SIZE_EXPAND_FILL;
  hueco.mouse_filter = ui::MouseFilter::Ignore;
  auto& sig = nav.add<UI::Boton>("Siguiente  ▶", true, 18, Vec2{170, 40});
  sig.name = "Siguiente";
  sig.pressed.connect([this] { _mostrar(actual + 1); });
  siguiente = &sig;

  // _mostrar normally sets the arrows, but it isn't called for an empty manual, so both are
  // disabled here.
  if (secciones.empty()) {
    rt.set_text(tr(SIN_MANUAL));
    ant.set_disabled(true);
    sig.set_disabled(true);
  } else {
    // Has to come last: _mostrar uses titulo, texto, anterior, siguiente and botones, which are
    // all set above.
    _mostrar(0);
  }
}

// An index outside the list is ignored before anything changes or sounds, so callers can pass
// actual - 1 or actual + 1 without checking. With 10 sections, 0 to 9 are accepted and there is no
// wrapping round.
void PantallaManual::_mostrar(int i) {
  if (i < 0 || i >= int(secciones.size())) return;
  actual = i;
  Sonido::play("card_draw", -10.f, 0.f, 0.0);
  std::string t = json::get_str(secciones[std::size_t(i)], "titulo");
  titulo->set_text(t == PORTADA ? tr(TITULO_PORTADA) : _bonito(tr(t)));
  // The translation is looked up with the text as stored, so the colour tags are changed only
  // afterwards.
  texto->set_text(sobre_pergamino(tr(json::get_str(secciones[std::size_t(i)], "texto"))));
  // Without this, a new section could open at the scroll position of the previous one.
  texto->set_scroll(0);
  for (std::size_t k = 0; k < botones.size(); ++k) {
    bool esta = int(k) == i;
    botones[k]->font_color = esta ? P::ORO : P::CREMA.with_alpha(0.8f);
    botones[k]->font_hover_color = P::ORO;
  }
  anterior->set_disabled(i == 0);
  siguiente->set_disabled(i == int(secciones.size()) - 1);
}

// A hidden manual leaves the keys to others. An arrow key is accepted even at the first or last
// section, where _mostrar then does nothing.
void PantallaManual::unhandled_input(const ui::InputEvent& ev) {
  if (!is_visible_in_tree()) return;
  if (ev.is_action_pressed("ui_cancel")) {
    ev.accept();
    queue_free();
  } else if (ev.is_action_pressed("ui_right", true)) {
    ev.accept();
    _mostrar(actual + 1);
  } else if (ev.is_action_pressed("ui_left", true)) {
    ev.accept();
    _mostrar(actual - 1);
  }
}

}  // namespace screens

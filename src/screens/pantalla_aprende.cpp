/*
 * Offers two large cards and opens what each leads to: the tutorial through a callback the opener
 * supplies, the manual as a child laid on top. ready() builds the frame and the cards from
 * MANERAS; the cards draw themselves, animated by a clock that their process() advances. The
 * chooser's own process() watches the open manual through a weak reference and hides or restores
 * the frame behind it.
 */
#include "screens/pantalla_aprende.h"

#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/text.h"
#include "platform/gfx/font.h"
#include "platform/gfx/stylebox.h"
#include "platform/ui/containers.h"
#include "screens/pantalla_manual.h"
#include "ui_kit/paleta.h"
#include "ui_kit/sonido.h"
#include "ui_kit/ui.h"

namespace screens {

using platform::tr;
using platform::gfx::Color;
using platform::gfx::DrawList;
using platform::gfx::Rect;
using platform::gfx::StyleBox;
using platform::gfx::Vec2;

namespace {

const Color PAPEL_OSCURO = Color::hex("#3a2a10");

// Gives at least one line, an empty one for an empty text. For "uno\ndos" the break is at 3, so
// "uno" is cut, `a` moves to 4 and the loop ends with "dos" left to push.
std::vector<std::string> lineas(const std::string& s) {
  std::vector<std::string> v;
  std::size_t a = 0;
  for (std::size_t i = s.find('\n'); i != std::string::npos; i = s.find('\n', a)) {
    v.push_back(s.substr(a, i - a));
    a = i + 1;
  }
  v.push_back(s.substr(a));
  return v;
}

void centrado(DrawList& dl, const platform::gfx::Font& f, std::string_view texto, int tam, float cx, float base,
              Color col) {
  auto forma = f.shape(texto, tam);
  f.draw_shaped(dl, {cx - forma.width / 2, base}, forma, col);
}

}  // namespace

// ---- The option card

Opcion::Opcion(std::string titulo_, std::string sub_, std::string icono_)
    : titulo(std::move(titulo_)), sub(std::move(sub_)), icono(std::move(icono_)) {
  name = "Opcion";
  flat = true;
  focus_mode = ui::FocusMode::None;
  cursor = ui::CursorShape::Hand;
  set_custom_minimum_size({380, 300});
  // Blank styles for the button's states, since draw() paints the card's box itself.
  style_normal = style_hover = style_pressed = style_disabled = style_focus = StyleBox{};
  set_process(true);
}

void Opcion::process(double dt) {
  t += dt;
}

float Opcion::pulso() const {
  // The sine runs at 3 radians a second, so one beat lasts about 2.1 seconds.
  return draw_state() == State::Hover ? 1.f + 0.05f * std::sin(3.f * float(t)) : 1.f;
}

void Opcion::draw(DrawList& dl) {
  Vec2 s = size();
  bool encima = draw_state() == State::Hover;
  StyleBox st;
  st.set_radius(14);
  if (encima) {
    st.bg = Color(0.1f, 0.12f, 0.22f, 0.97f);
    st.set_border(3);
    st.border_color = P::ORO;
    st.shadow_color = P::ORO.with_alpha(0.35f);
    st.shadow_size = 22;
  } else {
    st.bg = Color(0.05f, 0.06f, 0.12f, 0.95f);
    st.set_border(2);
    st.border_color = P::ORO_MEDIO;
    st.shadow_color = Color(0, 0, 0, 0.5f);
    st.shadow_size = 12;
  }
  dl.style_box(st, {{0, 0}, s});

  // The emblem.
  float k = pulso();
  Vec2 c{s.x / 2, 104};
  dl.circle(c, 62 * k, P::ORO.with_alpha(0.12f));
  P::anillo(dl, c, 58 * k, 2.5f, P::ORO_MEDIO);
  if (icono == "tutorial") {
    float r = 26 * k;
    Vec2 tri[3] = {c + Vec2{-0.6f * r, -r}, c + Vec2{r, 0}, c + Vec2{-0.6f * r, r}};
    dl.polygon(tri, P::ORO);
  } else {
    // An open book: two pages meeting at the spine, three lines of writing on each.
    float w = 30 * k, h = 36 * k, g = 3 * k;
    // Mirrored pages: with k = 1 and the centre at 190, the left one spans 157 to 187 and the
    // right one 193 to 223. The top corner away from the spine sits 4 lower on each, which gives
    // the slant.
    for (int lado : {-1, 1}) {
      float x0 = lado < 0 ? c.x - g - w : c.x + g;
      Vec2 hoja[4] = {{x0, c.y - h / 2 + (lado < 0 ? 4 * k : 0)},
                      {x0 + w, c.y - h / 2 + (lado < 0 ? 0 : 4 * k)},
                      {x0 + w, c.y + h / 2},
                      {x0, c.y + h / 2}};
      dl.polygon(hoja, P::ORO);
      for (int i = 0; i < 3; ++i) {
        float y = c.y - h / 2 + (11 + 8 * float(i)) * k;
        dl.line({x0 + 5 * k, y}, {x0 + w - 5 * k, y}, PAPEL_OSCURO, 2 * k);
      }
    }
  }

  centrado(dl, *P::titulo_para(26), tr(titulo), 26, s.x / 2, 208, P::CREMA);
  const auto& f = *P::texto();
  float base = 244;
  for (const std::string& l : lineas(tr(sub))) {
    auto forma = f.shape(l, 15);
    // Centres the line but never starts it left of 20; on a card 380 wide a line of 400 would
    // start at -10, so it starts at 20 and the clip cuts it at 360.
    float x = std::max(20.f, s.x / 2 - forma.width / 2);
    dl.push_clip({{20, 0}, {std::max(0.f, s.x - 40), s.y}});
    f.draw_shaped(dl, {x, base}, forma, P::CREMA.with_alpha(0.75f));
    dl.pop_clip();
    base += 22;
  }
}

// ---- The chooser

PantallaAprende::PantallaAprende() : ui::Control("PantallaAprende") {
  set_anchors_preset(ui::Preset::FullRect);
  mouse_filter = ui::MouseFilter::Ignore;
  set_process(true);
}

void PantallaAprende::ready() {
  auto p = UI::pantalla(*this, "Aprende a jugar", {230, 120});
  raiz = p.raiz;
  p.cerrar->pressed.connect([this] { queue_free(); });
  auto& linea = p.cuerpo->add<UI::Etiqueta>(
      "Elige cómo quieres aprender Lumarest: jugando paso a paso o leyendo las reglas completas.", 17,
      P::CREMA.with_alpha(0.85f));
  linea.autowrap = true;
  auto& centro = p.cuerpo->add<ui::CenterContainer>();
  centro.size_flags_v = ui::SIZE_EXPAND_FILL;
  auto& fila = centro.add<ui::HBoxContainer>();
  fila.separation = 40;
  auto opcion = [&fila](const Manera& m) -> Opcion& { return fila.add<Opcion>(m.titulo, m.sub, m.icono); };
  // The cards are tied to MANERAS by position, 0 the tutorial and 1 the manual; reordering that
  // array would swap the texts but not the actions.
  tutorial = &opcion(MANERAS[0]);
  tutorial->pressed.connect([this] {
    Sonido::play("chime");
    if (al_tutorial) al_tutorial();
  });
  manual = &opcion(MANERAS[1]);
  manual->pressed.connect([this] {
    Sonido::play("chime");
    _abrir_manual();
  });
}

void PantallaAprende::_abrir_manual() {
  manual_abierto = &add<PantallaManual>();
}

void PantallaAprende::process(double) {
  // The chooser's frame would show through the manual's veil: once the manual has faded in, the
  // frame steps aside until the manual closes.
  PantallaManual* m = manual_abierto.alive() ? manual_abierto.get() : nullptr;
  bool tapado = m && m->raiz && m->raiz->modulate.a >= 1.f;
  // The manual hangs from the chooser, not from `raiz`, so hiding the frame leaves it visible.
  // Visibility is set only when it has to change; once the manual is gone, `m` is null and the
  // frame returns.
  if (raiz && raiz->visible() == tapado) raiz->set_visible(!tapado);
}

}  // namespace screens

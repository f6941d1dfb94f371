/*
 * Shows one slide at a time and cross-fades to the next. Clicks and the clock in process both go
 * through ir, which records the outgoing slide and restarts fade and clock; process then advances
 * the fade and draw layers the two slides by it. The drawing of a slide works from the back
 * forwards: picture, shade, token, tag, body, title.
 */
#include "menus/carrusel_menu.h"

#include <algorithm>
#include <cmath>

#include "menus/widgets_menu.h"
#include "platform/core/text.h"
#include "platform/gfx/draw_list.h"
#include "ui_kit/paleta.h"
#include "ui_kit/sonido.h"
#include "ui_kit/trazos.h"

namespace menus {

using platform::tr;
using platform::gfx::Color;
using platform::gfx::DrawList;
using platform::gfx::Rect;
using platform::gfx::Vec2;

namespace {

constexpr float LADO_FLECHA = 30.f;
constexpr float MARGEN_FLECHA = 8.f;

}  // namespace

Carrusel::Carrusel() : ui::Control("Carrusel") {
  mouse_filter = ui::MouseFilter::Stop;
  cursor = ui::CursorShape::Hand;
  clip_contents = true;
}

void Carrusel::poner(std::vector<Lamina> lista) {
  laminas = std::move(lista);
  actual = 0;
  // No outgoing slide and a finished fade: an index from the old list must not be used with the
  // new one.
  saliendo_ = -1;
  fundido_ = 1;
}

void Carrusel::ir(int i) {
  int n = static_cast<int>(laminas.size());
  if (n == 0) return;
  saliendo_ = actual;
  // The remainder keeps the sign of i, hence the second step: with 3 slides, -1 gives -1, then 2,
  // the last one.
  actual = ((i % n) + n) % n;
  fundido_ = 0;
  reloj_ = 0;
}

Rect Carrusel::zona_flecha(bool derecha) const {
  Vec2 s = size();
  float x = derecha ? s.x - MARGEN_FLECHA - LADO_FLECHA : MARGEN_FLECHA;
  // On a 300-pixel width the right square starts at 262 and its grown zone spans 254 to 300; the
  // left zone spans 0 to 46.
  Rect r{{x, s.y * 0.44f - LADO_FLECHA * 0.5f}, {LADO_FLECHA, LADO_FLECHA}};
  return r.grown(8);
}

std::vector<std::string> Carrusel::envolver(const platform::gfx::Font& f, const std::string& texto, int tam,
                                            float ancho) {
  std::vector<std::string> lineas;
  std::string linea;
  std::size_t i = 0;
  // The bound includes the size itself, so the last word is handled with j at the end and i then
  // steps past it. An empty text yields one empty word and no lines.
  while (i <= texto.size()) {
    std::size_t j = texto.find(' ', i);
    if (j == std::string::npos) j = texto.size();
    std::string palabra = texto.substr(i, j - i);
    i = j + 1;
    std::string prueba = linea.empty() ? palabra : linea + " " + palabra;
    if (linea.empty() || f.width(prueba, tam) <= ancho) {
      linea = std::move(prueba);
    } else {
      lineas.push_back(std::move(linea));
      linea = std::move(palabra);
    }
  }
  if (!linea.empty()) lineas.push_back(std::move(linea));
  // Words beyond the third line are dropped without an ellipsis.
  if (lineas.size() > 3) lineas.resize(3);
  return lineas;
}

void Carrusel::process(double dt) {
  if (laminas.size() < 2) return;
  reloj_ += dt;
  if (reloj_ > CADA) ir(actual + 1);
  // At 60 frames a second each frame adds about 0.042, so a fade takes some 24 frames.
  if (fundido_ < 1) fundido_ = std::min(1.f, fundido_ + static_cast<float>(FUNDIDO * dt));
}

void Carrusel::gui_input(const ui::InputEvent& ev) {
  using T = ui::InputEvent::Type;
  bool suelta = ev.is_release(ui::MouseButton::Left) || (ev.type == T::Touch && !ev.pressed);
  if (!suelta || laminas.empty()) return;
  ev.accept();
  if (zona_flecha(false).has_point(ev.position)) {
    ir(actual - 1);
    return;
  }
  if (zona_flecha(true).has_point(ev.position)) {
    ir(actual + 1);
    return;
  }
  const Lamina& l = laminas[static_cast<std::size_t>(actual)];
  if (l.accion) {
    Sonido::play("ui_click");
    l.accion();
  }
}

void Carrusel::lamina(DrawList& dl, Lamina& l, float alfa) {
  Vec2 s = size();
  if (alfa <= 0.001f) return;
  std::vector<Vec2> borde = platform::gfx::rounded_rect_points({{0, 0}, s}, RADIO, RADIO, RADIO, RADIO, 5);
  if (l.img) {
    // Cover crop: the full height and a centred band when the picture is relatively wider, else
    // the full width and a band 40 % down; then 5 % of the shorter side trimmed on every side.
    Vec2 t = l.img->size();
    Rect src;
    // A 1600x900 picture in a 300x300 widget takes the centred 900x900 from x = 350; the 45-pixel
    // trim then leaves 395 to 1205 across and 45 to 855 down.
    if (t.x / std::max(t.y, 1.f) > s.x / std::max(s.y, 1.f)) {
      float w = t.y * s.x / std::max(s.y, 1.f);
      src = {{(t.x - w) * 0.5f, 0}, {w, t.y}};
    } else {
      float h = t.x * s.y / std::max(s.x, 1.f);
      src = {{0, (t.y - h) * 0.4f}, {t.x, h}};
    }
    float m = 0.05f * std::min(src.size.x, src.size.y);
    src = src.grown(-m);
    std::vector<Vec2> uv(borde.size());
    std::vector<Color> col(1, Color(1, 1, 1, alfa));
    for (std::size_t i = 0; i < borde.size(); ++i) {
      // Each outline point as a fraction of the widget picks the same fraction of the crop, so the
      // picture follows the rounded corners without a clip.
      Vec2 k = borde[i] / s;
      uv[i] = (src.pos + k * src.size) / t;
    }
    dl.polygon(borde, col, uv, l.img);
  }
  // The lower part darkens for the text: 24 bands, each shading smoothly into the next.
  auto sombra = [&](int k) {
    // The shade reaches its 0.93 cap at k = 18 (1.25 * 18 / 24 = 0.9375), so the lowest bands are
    // evenly dark.
    return Color(0.02f, 0.024f, 0.047f, std::min(0.93f, 1.25f * static_cast<float>(k) / 24.f) * alfa);
  };
  for (int k = 0; k < 24; ++k) {
    float y0 = s.y * (0.28f + 0.72f * static_cast<float>(k) / 24.f), y1 = s.y * (0.28f + 0.72f * static_cast<float>(k + 1) / 24.f);
    // Bands are cut to the rounded outline, otherwise the lowest ones would paint over the
    // corners.
    std::vector<Vec2> banda = recortar_convexo({{0, y0}, {s.x, y0}, {s.x, y1}, {0, y1}}, borde);
    if (banda.size() < 3) continue;
    Color c0 = sombra(k), c1 = sombra(k + 1);
    std::vector<Color> cols;
    for (Vec2 q : banda) cols.push_back(c0.lerp(c1, std::clamp((q.y - y0) / std::max(1.f, y1 - y0), 0.f, 1.f)));
    dl.polygon(banda, cols);
  }
  if (l.ficha) {
    float d = 0.38f * s.y;
    Vec2 c{s.x * 0.5f, 0.3f * s.y};
    for (int k = 0; k < 4; ++k)
      P::anillo(dl, c, d * 0.5f + 4 + 4 * static_cast<float>(k), 4, P::ORO.with_alpha((0.2f - 0.045f * k) * alfa));
    trazos::imagen_encajada(dl, l.ficha, {c - Vec2{d, d} * 0.5f, {d, d}}, Color(1, 1, 1, alfa));
    P::anillo(dl, c, d * 0.5f + 1.5f, 3, P::ORO.with_alpha(alfa));
  }
  if (!l.etiqueta.empty()) {
    std::string e = tr(l.etiqueta);
    float w = P::deco()->width(e, 13) + 18;
    platform::gfx::StyleBox pill;
    pill.bg = P::ORO.with_alpha(alfa);
    pill.set_radius(5);
    dl.style_box(pill, {{14, 12}, {w, 22}});
    trazos::en_linea(dl, P::deco(), e, 13, {14 + 9, 12 + 16}, Color(0.04f, 0.04f, 0.06f, alfa));
  }
  float ancho = s.x - 36;
  // The wrapped body is kept with the slide until the width changes.
  if (l.ancho_lineas != ancho) {
    l.lineas = l.texto.empty() ? std::vector<std::string>{} : envolver(*P::texto(), tr(l.texto), 15, ancho);
    l.ancho_lineas = ancho;
  }
  const std::vector<std::string>& lineas = l.lineas;
  // The body grows upwards from a fixed last line: at height 300, three lines sit at 222, 241 and
  // 260, and the title at 195.
  float base = s.y - 40 - 19.f * static_cast<float>(std::max<std::size_t>(lineas.size(), 1) - 1);
  for (std::size_t i = 0; i < lineas.size(); ++i)
    trazos::en_linea(dl, P::texto(), lineas[i], 15, {18, base + 19.f * static_cast<float>(i)},
                     P::CREMA.with_alpha(0.88f * alfa));
  if (!l.titulo.empty()) {
    float bt = lineas.empty() ? s.y - 48 : base - 27;
    std::string t = trazos::recortar(P::titulo(), platform::utf8_upper(tr(l.titulo)), 27, ancho);
    trazos::en_linea(dl, P::titulo(), t, 27, {18, bt}, Color(1, 1, 1, alfa), trazos::Alinear::Izquierda, 2,
                     Color(0, 0, 0, 0.5f * alfa));
  }
}

void Carrusel::draw(DrawList& dl) {
  Vec2 s = size();
  if (s.x <= 0 || s.y <= 0) return;
  std::vector<Vec2> borde = platform::gfx::rounded_rect_points({{0, 0}, s}, RADIO, RADIO, RADIO, RADIO, 5);
  dl.polygon(borde, Color(0.04f, 0.05f, 0.1f, 1));
  if (laminas.empty()) return;
  int n = static_cast<int>(laminas.size());
  if (fundido_ < 1 && saliendo_ >= 0 && saliendo_ < n) {
    // The outgoing slide stays opaque under the incoming one, so the background does not show
    // through halfway.
    lamina(dl, laminas[static_cast<std::size_t>(saliendo_)], 1);
    lamina(dl, laminas[static_cast<std::size_t>(actual)], fundido_);
  } else {
    lamina(dl, laminas[static_cast<std::size_t>(actual)], 1);
  }
  if (n >= 2) {
    for (bool derecha : {false, true}) {
      Rect z = zona_flecha(derecha);
      Vec2 c = z.center();
      dl.circle(c, 15, Color(0, 0, 0, 0.45f));
      float k = derecha ? 1.f : -1.f;
      std::array<Vec2, 3> v{c + Vec2{-2.5f * k, -5}, c + Vec2{2.5f * k, 0}, c + Vec2{-2.5f * k, 5}};
      dl.polyline(v, P::ORO, 2.2f, true, false, true);
    }
    // Each unchosen dot advances 15 and the pill is 22 wide, so four slides make a row of 67
    // pixels, centred.
    float ancho = static_cast<float>(n - 1) * 15 + 22;
    float x = (s.x - ancho) * 0.5f;
    for (int i = 0; i < n; ++i) {
      if (i == actual) {
        platform::gfx::StyleBox pill;
        pill.bg = P::ORO;
        pill.set_radius(4);
        dl.style_box(pill, {{x, s.y - 20}, {22, 8}});
        x += 30;
      } else {
        dl.circle({x + 4, s.y - 16}, 4, P::CREMA.with_alpha(0.35f));
        x += 15;
      }
    }
  }
  dl.polyline(borde, P::ORO.with_alpha(0.95f), 2, true, true);
}

}  // namespace menus

/*
 * Draws a ladder badge in two steps: geometria() turns a division index and a size into a picture
 * square and a row of gem centres, then draw() paints them in the colours of the rank. Rank
 * textures sit in one cache shared by every badge, and a medal drawn by hand takes the place of a
 * missing picture.
 */
#include "ui_kit/insignia.h"

#include <algorithm>
#include <cmath>

#include "platform/core/text.h"
#include "player_data/clasificatoria.h"
#include "ui_kit/paleta.h"
#include "ui_kit/recursos.h"

namespace ui = platform::ui;
using platform::gfx::Color;
using platform::gfx::Rect;
using platform::gfx::Vec2;

const std::array<std::array<Color, 2>, 8> Insignia::GEMAS = {{
    {Color::rgb8(0xa9, 0xb2, 0xba), Color::rgb8(0x3e, 0x44, 0x4b)},
    {Color::rgb8(0xff, 0x9a, 0x4a), Color::rgb8(0x5a, 0x32, 0x14)},
    {Color::rgb8(0xcf, 0xe6, 0xff), Color::rgb8(0x5a, 0x66, 0x73)},
    {Color::rgb8(0xf6, 0xd8, 0x5a), Color::rgb8(0x7a, 0x4d, 0x08)},
    {Color::rgb8(0x7f, 0xf5, 0xe0), Color::rgb8(0x2f, 0x7d, 0x74)},
    {Color::rgb8(0x8f, 0xd8, 0xff), Color::rgb8(0x24, 0x60, 0x9a)},
    {Color::rgb8(0x19, 0xc3, 0xe6), Color::rgb8(0x0f, 0x6f, 0x86)},
    {Color::rgb8(0x19, 0xc3, 0xe6), Color::rgb8(0x8a, 0x5a, 0x06)},
}};

Insignia::Insignia() : Control("Insignia") {
  mouse_filter = ui::MouseFilter::Ignore;
  custom_minimum_size = {120, 140};
}

platform::gfx::TexturePtr Insignia::textura(int rango) {
  static std::array<platform::gfx::TexturePtr, 8> cache;
  static std::array<bool, 8> pedida{};
  auto r = static_cast<std::size_t>(std::clamp(rango, 0, 7));
  // The request is remembered apart from the texture, so a rank whose picture came back null is
  // not looked up again on each draw.
  if (!pedida[r]) {
    pedida[r] = true;
    cache[r] = recursos::textura(platform::fmt(RUTA, {static_cast<int>(r)}));
  }
  return cache[r];
}

Insignia::Geometria Insignia::geometria(Vec2 tam) const {
  Geometria g;
  g.rango = Clasificatoria::rango(div);
  bool gemas = mostrar_division && div < Clasificatoria::GRAN_MAESTRO;
  // With gems the square takes at most 85% of the height: at 120 x 140 it is 119 wide, against 120
  // without them.
  float s = gemas ? std::min(tam.x, 0.85f * tam.y) : std::min(tam.x, tam.y);
  g.imagen = {{(tam.x - s) * 0.5f, 0}, {s, s}};
  if (!gemas) return g;
  g.gemas = Clasificatoria::RANGOS[static_cast<std::size_t>(g.rango)].divisiones;
  // Division numbers fall as the player climbs: with 5 gems, number 5 lights one and number 1
  // lights all five.
  g.encendidas = g.gemas - Clasificatoria::numero(div) + 1;
  g.g = std::clamp(s * 0.045f, 3.f, 10.f);
  float paso = 2.9f * g.g;
  // The row sits just above the square's lower edge, or higher if the gems would leave the
  // control. At 120 x 140, g is about 5.4 and y about 117.8.
  float y = std::min(tam.y - g.g - 2, 0.99f * s);
  // Centres the row: n gems span n - 1 steps, so half of that goes left of the middle.
  float x0 = tam.x * 0.5f - paso * (g.gemas - 1) * 0.5f;
  for (int i = 0; i < g.gemas; ++i) g.centros.emplace_back(x0 + paso * i, y);
  return g;
}

void Insignia::draw(platform::gfx::DrawList& dl) {
  Geometria geo = geometria(size());
  const auto& [encendido, oscuro] = GEMAS[static_cast<std::size_t>(geo.rango)];
  if (auto tex = textura(geo.rango)) {
    dl.texture_rect(tex, geo.imagen);
  } else {
    // Without the picture: a drawn medal in the rank's colours.
    Vec2 c = geo.imagen.center();
    float r = geo.imagen.size.x * 0.36f;
    dl.circle(c, r, oscuro.darkened(0.3f));
    P::anillo(dl, c, r, std::max(1.5f, r * 0.07f), P::ORO_MEDIO, 48);
    P::gema(dl, c, r * 0.5f, encendido, 0.6f);
  }
  // Keeps the outline at least one unit wide; the 0.16 factor only shows once g passes 6.25.
  float ancho = std::max(1.f, 0.16f * geo.g);
  for (int i = 0; i < geo.gemas; ++i) {
    Vec2 c = geo.centros[static_cast<std::size_t>(i)];
    float g = geo.g;
    const Vec2 d[4] = {c + Vec2(0, -g), c + Vec2(g, 0), c + Vec2(0, g), c + Vec2(-g, 0)};
    const Vec2 borde[5] = {d[0], d[1], d[2], d[3], d[0]};
    if (i < geo.encendidas) {
      dl.polygon(d, encendido);
      // The upper left quarter, whitened to look like a facet catching light.
      const Vec2 faceta[3] = {d[3], d[0], c};
      dl.polygon(faceta, Color(1, 1, 1, 0.45f));
      dl.polyline(borde, Color(1, 1, 1, 1), ancho, true);
    } else {
      dl.polygon(d, Color::rgb8(0x0e, 0x2a, 0x3d));
      dl.polyline(borde, oscuro.lightened(0.15f), ancho, true);
    }
  }
}

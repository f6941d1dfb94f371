/*
 * Checks how a badge turns a division number into a rank, a row of gems and a picture, first
 * through geometria() and then through the vertices that draw() emits. The geometry cases set div
 * and read the result without drawing; the drawing case calls set_size() first, because draw() is
 * given no size.
 */
#include <gtest/gtest.h>

#include "platform/gfx/draw_list.h"
#include "ui_kit/insignia.h"
#include "fixture.h"

using namespace platform::gfx;

using InsigniaTest = KitFixture;

TEST_F(InsigniaTest, DivisionsGiveRankAndLitGems) {
  // Divisions 6 to 10 make up rank 2, so 10 is its fifth and lights 5 of 5. Out of range, -3
  // counts as 0 and 40 as 29.
  struct Caso {
    int div, rango, gemas, encendidas;
  } casos[] = {{0, 0, 3, 1},  {2, 0, 3, 3},  {3, 1, 3, 1},  {6, 2, 5, 1},  {10, 2, 5, 5},
               {28, 6, 3, 3}, {29, 7, 0, 0}, {40, 7, 0, 0}, {-3, 0, 3, 1}};
  Insignia b;
  for (auto& c : casos) {
    b.div = c.div;
    auto g = b.geometria({120, 140});
    EXPECT_EQ(g.rango, c.rango) << c.div;
    EXPECT_EQ(g.gemas, c.gemas) << c.div;
    EXPECT_EQ(g.encendidas, c.encendidas) << c.div;
  }
}

TEST_F(InsigniaTest, PictureAndGemGeometry) {
  Insignia b;
  b.div = 4;
  auto g = b.geometria({120, 140});
  // 119 is 0.85 of the height 140, and centring it in a width of 120 leaves 0.5 on each side.
  EXPECT_FLOAT_EQ(g.imagen.size.x, 119);
  EXPECT_FLOAT_EQ(g.imagen.pos.x, 0.5f);
  EXPECT_FLOAT_EQ(g.imagen.pos.y, 0);
  EXPECT_NEAR(g.g, 5.355f, 0.01);
  EXPECT_NEAR(g.centros[0].y, 117.81f, 0.01);
  EXPECT_NEAR(g.centros[1].x, 60, 1e-4);  // the row is centred
  g = b.geometria({230, 262});
  EXPECT_FLOAT_EQ(g.g, 10);
  EXPECT_NEAR(g.centros[1].x - g.centros[0].x, 29, 1e-4);
  // Without gems (the top rank, or turned off) the picture fills min(W, H).
  b.div = 29;
  EXPECT_FLOAT_EQ(b.geometria({120, 140}).imagen.size.x, 120);
  b.div = 4;
  b.mostrar_division = false;
  g = b.geometria({120, 140});
  EXPECT_EQ(g.gemas, 0);
  EXPECT_FLOAT_EQ(g.imagen.size.x, 120);
  EXPECT_EQ(Insignia::textura(-5), Insignia::textura(0));
  EXPECT_EQ(Insignia::textura(12), Insignia::textura(7));
}

TEST_F(InsigniaTest, LitGemsInTheRankColourUnlitInTheDarkFill) {
  Insignia b;
  b.div = 6;  // rank 2: one of five lit
  b.set_size({120, 140});
  DrawList dl;
  b.draw(dl);
  int encendidos = 0, apagados = 0;
  Color lit = Insignia::GEMAS[2][0], fondo = Color::rgb8(0x0e, 0x2a, 0x3d);
  auto cerca = [](Color a, Color b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 0.01f; };
  for (auto& v : dl.vertices()) {
    // The gem centres lie near y = 118, so this skips vertices well above the row.
    if (v.pos.y < 110) continue;
    Color c = v.get_color();
    if (c.a > 0.99f && cerca(c, lit)) ++encendidos;
    if (c.a > 0.99f && cerca(c, fondo)) ++apagados;
  }
  EXPECT_GT(encendidos, 0);
  EXPECT_GT(apagados, 3 * encendidos - 1);
}

// The main menu's drawn controls, headless: the sizes, places and levels they compute from their
// fields (what a player would see go wrong: a label overflowing its button, a bar with no visible
// progress, cards of the fan out of place, a hover that never settles).
#include <gtest/gtest.h>

#include <cmath>

#include "menus/widgets_menu.h"
#include "platform/core/paths.h"
#include "platform/core/text.h"
#include "ui_kit/paleta.h"

using namespace menus;

namespace {

class WidgetsMenu : public ::testing::Test {
 protected:
  void SetUp() override { platform::paths::set_resource_root(LMR_SOURCE_ROOT); }
};

TEST_F(WidgetsMenu, PlayLabelShrinksByTwoAndStopsAtItsFloor) {
  auto f = P::negra();
  ASSERT_TRUE(f);
  Vec2 tam{400, 118};
  // A short label keeps 56 % of the height (50 % with a subtitle).
  EXPECT_EQ(BotonJugar::tam_etiqueta(*f, "JUGAR", tam, false), int(118 * 0.56f));
  EXPECT_EQ(BotonJugar::tam_etiqueta(*f, "JUGAR", tam, true), int(118 * 0.5f));
  // A label too long for any size stops once it is 20 or less, still overflowing.
  std::string largo(60, 'W');
  int t = BotonJugar::tam_etiqueta(*f, largo, tam, false);
  EXPECT_LE(t, 20);
  EXPECT_GT(t, 18);
  EXPECT_EQ((int(118 * 0.56f) - t) % 2, 0);
  // A label that fits after a few steps takes the first size that fits the room between the slants.
  std::string medio = "JUGAR AHORA MISMO";
  int m = BotonJugar::tam_etiqueta(*f, medio, tam, false);
  float sitio = tam.x - 2 * 0.22f * tam.y - 20;
  EXPECT_LE(f->width(medio, m), sitio);
  EXPECT_GT(f->width(medio, m + 2), sitio);
}

// The subtitle under JUGAR names the chosen mode; the longest of them, on the narrow button of a
// phone or of a small window, stays on the button's slanted face instead of running past it
// (and past the window's edge): smaller, and cut only on the narrowest button. A short one keeps
// its size.
TEST_F(WidgetsMenu, PlaySubtitleStaysOnTheSlantedFace) {
  auto f = P::deco();
  ASSERT_TRUE(f);
  struct Caso {
    const char* texto;
    Vec2 tam;
    bool entero, corto;  // read whole; at the usual size
  };
  const Caso casos[] = {
      {"PARTIDA RÁPIDA · EN LÍNEA", {430, 118}, true, true},
      {"TORRES DE DESAFÍO · 8 TORRES DE 8 PISOS", {330, 118}, true, false},
      {"TORRES DE DESAFIO · 8 TORRES DE 8 ANDARES", {288, 120}, true, false},
      {"CHALLENGE TOWERS · 8 TOWERS OF 8 FLOORS", {160, 120}, false, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    auto st = BotonJugar::subtitulo(f, c.texto, c.tam);
    EXPECT_GE(st.tam, 10);
    EXPECT_EQ(st.texto == c.texto, c.entero) << st.texto;
    EXPECT_EQ(st.tam == int(0.12f * c.tam.y), c.corto) << st.tam;
    float w = f->width(st.texto, st.tam), inc = 0.22f * c.tam.y;
    // The face's edges on the subtitle's line and at the top of its letters.
    for (float y : {st.centro.y, st.centro.y - f->ascent(st.tam)}) {
      float izq = inc * (1 - y / c.tam.y), der = c.tam.x - inc * y / c.tam.y;
      EXPECT_GE(st.centro.x - w / 2, izq) << y;
      EXPECT_LE(st.centro.x + w / 2, der) << y;
    }
  }
}

TEST_F(WidgetsMenu, RankBarFillIsNeverNarrowerThanItsHeight) {
  struct Caso {
    float valor, ancho;
  };
  const Caso casos[] = {{0.f, 0.f}, {-0.5f, 0.f}, {0.01f, 14.f}, {0.5f, 100.f}, {1.f, 200.f}, {3.f, 200.f},
                        {std::nanf(""), 0.f}};
  BarraRango b;
  b.set_size({200, 14});
  for (const Caso& c : casos) {
    b.valor = c.valor;
    EXPECT_FLOAT_EQ(b.ancho_relleno(), c.ancho) << "valor " << c.valor;
  }
}

TEST_F(WidgetsMenu, FanLeansItsCardsAndSpreadsThemAcross) {
  Vec2 tam{300, 100};
  float cw = 100 / Abanico::RATIO;
  auto tres = Abanico::poses(3, tam);
  ASSERT_EQ(tres.size(), 3u);
  const float grados[] = {-14, -2, 10};
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(tres[i].grados, grados[i]);
    EXPECT_FLOAT_EQ(tres[i].centro.y, 56);
    EXPECT_FLOAT_EQ(tres[i].tam.y, 92);
    EXPECT_FLOAT_EQ(tres[i].tam.x, cw);
  }
  EXPECT_FLOAT_EQ(tres[0].centro.x, 0.6f * cw);
  EXPECT_FLOAT_EQ(tres[2].centro.x, 300 - 0.6f * cw);
  auto una = Abanico::poses(1, tam);
  ASSERT_EQ(una.size(), 1u);
  EXPECT_FLOAT_EQ(una[0].centro.x, 0.6f * cw);
  EXPECT_FLOAT_EQ(una[0].grados, -14);
  EXPECT_TRUE(Abanico::poses(0, tam).empty());
}

TEST_F(WidgetsMenu, ComingSoonTabShowsItsChipAndNoUnderline) {
  Pestana p;
  p.plano = true;
  p.titulo = "TIENDA";
  p.etiqueta = "PRUEBA";
  p.brillo = 1;
  EXPECT_EQ(p.chip(), "PRUEBA");
  EXPECT_TRUE(p.subrayado());
  p.pronto = true;
  EXPECT_EQ(p.chip(), "PRÓXIMAMENTE");
  EXPECT_FALSE(p.subrayado());
  // The boxed look never underlines.
  p.pronto = false;
  p.icono = "libro";
  EXPECT_FALSE(p.subrayado());
}

TEST_F(WidgetsMenu, GradeTextScalesDownFromThreeCharacters) {
  EXPECT_FLOAT_EQ(CartaVitrina::escala_nota("10"), 0.5f);
  EXPECT_FLOAT_EQ(CartaVitrina::escala_nota("9.5"), 0.38f);
  EXPECT_FLOAT_EQ(CartaVitrina::escala_nota("8"), 0.5f);
}

TEST_F(WidgetsMenu, LinkIconWithoutItsPictureDrawsGlobeOrBubble) {
  IconoEnlace web("web"), discord("discord");
  web.tex = nullptr;
  discord.tex = nullptr;
  EXPECT_EQ(web.forma(), IconoEnlace::Forma::Globo);
  EXPECT_EQ(discord.forma(), IconoEnlace::Forma::Burbuja);
  EXPECT_EQ(web.mouse_filter, platform::ui::MouseFilter::Ignore);
}

// Hover levels run linearly to their target in the class's time and then stop asking for frames.
TEST_F(WidgetsMenu, HoverLevelsSettleInTheirTimes) {
  SelectorModo s;
  s.mouse_entered.emit();
  EXPECT_TRUE(s.anima());
  s.process(0.06);
  EXPECT_NEAR(s.brillo, 0.5f, 1e-4f);
  s.process(0.06);
  EXPECT_FLOAT_EQ(s.brillo, 1.f);
  EXPECT_FALSE(s.anima());
  s.mouse_exited.emit();
  s.process(0.1);
  EXPECT_NEAR(s.brillo, 0.5f, 1e-4f);
  // Coming back halfway runs on from where the level stands.
  s.mouse_entered.emit();
  s.process(0.3);
  EXPECT_FLOAT_EQ(s.brillo, 1.f);

  BotonJugar j;
  j.mouse_entered.emit();
  EXPECT_FLOAT_EQ(j.barrido, 0.f);
  j.process(0.3);
  EXPECT_NEAR(j.barrido, 0.5f, 1e-4f);
  j.process(0.31);
  EXPECT_FLOAT_EQ(j.barrido, -1.f);  // the sweep ends idle
  EXPECT_FLOAT_EQ(j.brillo, 1.f);

  NavItem n;
  n.button_down.emit();
  EXPECT_FLOAT_EQ(n.brillo, 1.f);
  n.button_up.emit();
  n.process(0.125);
  EXPECT_NEAR(n.brillo, 0.5f, 1e-4f);
  n.process(0.2);
  EXPECT_FALSE(n.anima());
}

TEST_F(WidgetsMenu, PolygonOffsetAndClipKeepConvexShapes) {
  std::vector<Vec2> cuadrado{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  auto fuera = desplazar_convexo(cuadrado, 2);
  EXPECT_FLOAT_EQ(fuera[0].x, -2);
  EXPECT_FLOAT_EQ(fuera[0].y, -2);
  EXPECT_FLOAT_EQ(fuera[2].x, 12);
  auto dentro = desplazar_convexo(cuadrado, -2);
  EXPECT_FLOAT_EQ(dentro[0].x, 2);
  // A band crossing the square is cut to the square's edges; one outside vanishes.
  std::vector<Vec2> banda{{4, -5}, {6, -5}, {6, 15}, {4, 15}};
  auto cortada = recortar_convexo(banda, cuadrado);
  ASSERT_GE(cortada.size(), 4u);
  for (Vec2 p : cortada) {
    EXPECT_GE(p.y, -1e-4f);
    EXPECT_LE(p.y, 10 + 1e-4f);
  }
  std::vector<Vec2> lejos{{20, 0}, {30, 0}, {30, 10}, {20, 10}};
  EXPECT_TRUE(recortar_convexo(lejos, cuadrado).empty());
}

}  // namespace

/*
 * Checks the kit's palette: font roles, colours and icon paths looked up by name, the diamond
 * outline, the medallion without its icon and the stacked halos, with one more case for the list
 * of backgrounds. The medallion and halo cases draw into a DrawList and inspect its vertices,
 * while the others compare returned values. The halo case works out the expected alpha and area
 * itself, so a change in how discs are layered or divided into sides shows up there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gfx/draw_list.h"
#include "ui_kit/fondos_lista.h"
#include "ui_kit/paleta.h"
#include "fixture.h"

using namespace platform::gfx;

using Paleta = KitFixture;

TEST_F(Paleta, FontRolesAreSharedAndWeighted) {
  EXPECT_EQ(P::texto(), P::texto());
  // albert() makes a new font on each call, while a named role hands out one shared object.
  // negra() and titulo() both weigh 900 and are still separate fonts.
  EXPECT_NE(P::albert(500), P::albert(500));
  EXPECT_NE(P::negra(), P::titulo());
  struct Caso {
    FontPtr f;
    float peso;
  } casos[] = {{P::texto(), 500}, {P::deco(), 700},         {P::titulo_chico(), 800}, {P::titulo(), 900},
               {P::negra(), 900}, {P::titulo_para(14), 800}, {P::titulo_para(15), 900}, {P::albert(650), 650}};
  for (auto& c : casos) EXPECT_EQ(c.f->settings().weight, c.peso);
  EXPECT_EQ(P::titulo_para(14), P::titulo_chico());
  EXPECT_EQ(P::titulo_para(15), P::titulo());
  EXPECT_EQ(P::numero(), P::numero());
  EXPECT_TRUE(P::texto()->valid());
}

TEST_F(Paleta, IdealsFallBackToGoldAndImpetu) {
  EXPECT_EQ(P::color_ideal("Sabiduría"), Color::rgb8(0x3f, 0x7f, 0xe0));
  EXPECT_EQ(P::color_ideal("Ambición"), P::AMBICION);
  EXPECT_EQ(P::color_ideal(""), Color::rgb8(0xff, 0xd7, 0x5e));
  EXPECT_EQ(P::color_ideal("Sabiduria"), P::ORO);  // lookups are by the exact accented name
  EXPECT_STREQ(P::ruta_icono_ideal(""), "assets/ui/ideales/impetu.png");
  EXPECT_STREQ(P::ruta_icono_ideal("Armonía"), "assets/ui/ideales/armonia.png");
}

TEST_F(Paleta, DiamondIsNarrowerThanTallAndClosesItsOutline) {
  auto d = P::rombo({0, 0}, 10);
  // Top, right, bottom, left, with y growing downward; the half width is 0.78 x 10 = 7.8.
  Vec2 esperado[4] = {{0, -10}, {7.8f, 0}, {0, 10}, {-7.8f, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(d[i].x, esperado[i].x, 1e-5);
    EXPECT_NEAR(d[i].y, esperado[i].y, 1e-5);
  }
  auto c = P::cerrar(d);
  ASSERT_EQ(c.size(), 5u);
  EXPECT_EQ(c.back(), c.front());
  // Without points there is no first one to repeat, so the result stays empty.
  EXPECT_TRUE(P::cerrar(std::span<const Vec2>()).empty());
}

TEST_F(Paleta, MissingIconDrawsTheInitialAndLogsOnce) {
  // No Ideal icons are packaged in the source tree: the medallion still draws, and the miss is
  // logged once however often it is drawn.
  for (int i = 0; i < 5; ++i) {
    DrawList dl;
    P::medallon(dl, {50, 50}, 30, "Armonía", 0.5f);
    EXPECT_FALSE(dl.vertices().empty());
  }
  // If the icon is present there is no miss to log, so the count is checked only without it.
  if (!recursos::existe("assets/ui/ideales/armonia.png")) {
    EXPECT_EQ(count_logs("armonia.png"), 1);
  }
}

TEST(FondosLista, ListAndNames) {
  ASSERT_EQ(FondosLista::FONDOS.size(), 30u);
  EXPECT_EQ(FondosLista::FONDOS[0], "assets/fondos/fondo_a.webp");
  EXPECT_EQ(FondosLista::FONDOS[29], "assets/fondos/fondo_yunhae.webp");
  // nombre() drops the folder, the extension and a leading fondo_, turns underscores into spaces
  // and capitalises just the first letter. Each of those parts may be absent, as in fondo_a and
  // otro.png.
  struct Caso {
    const char* ruta;
    const char* nombre;
  } casos[] = {{"assets/fondos/fondo_c_a_t_labs.webp", "C a t labs"},
               {"assets/fondos/fondo_q.webp", "Q"},
               {"assets/fondos/fondo_bahia_de_thalessa.webp", "Bahia de thalessa"},
               {"fondo_a", "A"},
               {"assets/fondos/otro.png", "Otro"}};
  for (auto& c : casos) EXPECT_EQ(FondosLista::nombre(c.ruta), c.nombre) << c.ruta;
}

// Stacks of halo discs of one colour come out as one layer: every point is covered once (the
// triangles add up to the widest disc, none over another) with the alpha the discs over it add up
// to when laid one on another, under a list's tint too.
TEST_F(Paleta, HaloStacksFillEachPointOnceWithTheStacksAlpha) {
  struct Caso {
    const char* que;
    std::vector<float> radios, alfas;
    float tinte;
  };
  const Caso casos[] = {
      {"medallion", {79.8f, 71.4f, 63, 54.6f}, {0.05f, 0.1f, 0.15f, 0.2f}, 1},
      {"gem", {14.3f, 12.1f, 9.9f, 7.7f}, {0.025f, 0.05f, 0.075f, 0.1f}, 1},
      {"avatar, smallest first", {59, 56, 53}, {0.1f, 0.1f, 0.1f}, 1},
      {"close button, tinted", {24, 28, 32}, {0.24f, 0.16f, 0.08f}, 0.5f},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.que);
    DrawList dl;
    // The tint scales each disc before the stack is added up. At the centre of the last case 0.24,
    // 0.16 and 0.08 become 0.12, 0.08 and 0.04, which gives 1 - 0.88 x 0.92 x 0.96 = 0.223;
    // halving the finished stack would give 0.206.
    dl.push_modulate(Color(1, 1, 1, caso.tinte));
    P::halos(dl, {200, 200}, caso.radios, P::ORO, caso.alfas);
    const auto& v = dl.vertices();
    const auto& ix = dl.indices();
    auto cruz = [](Vec2 a, Vec2 b, Vec2 c) { return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y); };
    double area = 0;
    for (std::size_t i = 0; i + 2 < ix.size(); i += 3) area += std::abs(cruz(v[ix[i]].pos, v[ix[i + 1]].pos, v[ix[i + 2]].pos)) * 0.5;
    float mayor = *std::max_element(caso.radios.begin(), caso.radios.end());
    // The widest disc is a regular polygon, so its area is slightly below the circle's. Radius
    // 79.8 gives 31 sides, while 14.3 would give 5 and is raised to 12.
    int n = std::clamp(static_cast<int>(mayor * 0.4f), 12, 48);
    EXPECT_NEAR(area, 0.5 * n * mayor * mayor * std::sin(6.2831853 / n), 0.5) << "more than the widest disc";
    // Points between two edges and in the middle, all round.
    std::vector<float> bordes = caso.radios;
    std::sort(bordes.begin(), bordes.end());
    std::vector<float> sitios = {bordes[0] * 0.5f};
    // Radii 24, 28 and 32 give samples at 12, 26 and 30. A 12-sided disc of radius 32 dips to 32 x
    // cos(15°) = 30.9 between corners, so 30 is still inside it.
    for (std::size_t k = 0; k + 1 < bordes.size(); ++k) sitios.push_back((bordes[k] + bordes[k + 1]) * 0.5f);
    for (float rho : sitios)
      for (float ang : {0.3f, 1.9f, 3.4f, 5.1f}) {
        Vec2 p{200 + rho * std::cos(ang), 200 + rho * std::sin(ang)};
        float queda = 1;
        for (std::size_t i = 0; i < caso.radios.size(); ++i)
          if (caso.radios[i] > rho) queda *= 1 - caso.alfas[i] * caso.tinte;
        int veces = 0;
        for (std::size_t i = 0; i + 2 < ix.size(); i += 3) {
          Vec2 a = v[ix[i]].pos, b = v[ix[i + 1]].pos, c = v[ix[i + 2]].pos;
          float s0 = cruz(a, b, p), s1 = cruz(b, c, p), s2 = cruz(c, a, p);
          // Either winding counts as inside. A point exactly on a shared edge would count for both
          // triangles, so the samples have to avoid edges.
          if (!((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0))) continue;
          ++veces;
          EXPECT_NEAR(v[ix[i]].get_color().a, 1 - queda, 1e-3) << "at radius " << rho;
          EXPECT_NEAR(v[ix[i]].get_color().r, P::ORO.r, 1e-3);
        }
        EXPECT_EQ(veces, 1) << "at radius " << rho << ", angle " << ang;
      }
  }
}

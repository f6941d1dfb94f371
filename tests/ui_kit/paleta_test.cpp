#include <gtest/gtest.h>

#include "platform/gfx/draw_list.h"
#include "ui_kit/fondos_lista.h"
#include "ui_kit/paleta.h"
#include "fixture.h"

using namespace platform::gfx;

using Paleta = KitFixture;

TEST_F(Paleta, FontRolesAreSharedAndWeighted) {
  EXPECT_EQ(P::texto(), P::texto());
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
  Vec2 esperado[4] = {{0, -10}, {7.8f, 0}, {0, 10}, {-7.8f, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(d[i].x, esperado[i].x, 1e-5);
    EXPECT_NEAR(d[i].y, esperado[i].y, 1e-5);
  }
  auto c = P::cerrar(d);
  ASSERT_EQ(c.size(), 5u);
  EXPECT_EQ(c.back(), c.front());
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
  if (!recursos::existe("assets/ui/ideales/armonia.png")) {
    EXPECT_EQ(count_logs("armonia.png"), 1);
  }
}

TEST(FondosLista, ListAndNames) {
  ASSERT_EQ(FondosLista::FONDOS.size(), 30u);
  EXPECT_EQ(FondosLista::FONDOS[0], "assets/fondos/fondo_a.webp");
  EXPECT_EQ(FondosLista::FONDOS[29], "assets/fondos/fondo_yunhae.webp");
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

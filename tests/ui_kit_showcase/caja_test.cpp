// The 3D deck box headless: depth and drawer by card count, the back a deck's box takes, and a 3D
// view that renders only while the drawer moves and just after creation or a resize.
#include "fixture.h"
#include "ui_kit/caja_mazo.h"

#include "platform/core/text.h"
#include "ui_kit/paleta.h"

using platform::Json;

// The rows fit card count / 3 rounded down and held between 4 and 14 for the drawer (14 gives 4,
// 40 gives 13), and a depth growing by 0.00275 a card from 4 to 40 cards: 0.081 + 26 * 0.00275 =
// 0.1525 at 30.
TEST(CajaMazoCuentas, DrawerCardsAndDepthFollowTheCardCount) {
  struct Caso {
    int cartas, cajon;
    float fondo;
  } casos[] = {{0, 4, 0.081f},  {4, 4, 0.081f},  {14, 4, 0.1085f}, {30, 10, 0.1525f},
               {40, 13, 0.18f}, {42, 14, 0.18f}, {90, 14, 0.18f}};
  for (const auto& c : casos) {
    EXPECT_EQ(CajaMazo::cartas_en_cajon(c.cartas), c.cajon) << c.cartas;
    EXPECT_NEAR(CajaMazo::profundidad_para(c.cartas), c.fondo, 1e-5f) << c.cartas;
  }
  Json mazo = {{"adalid", "leonhart"},
               {"dominio", ""},
               {"basicas", Json::array({"a", "a", "b"})},
               {"elites", Json::array({"c"})}};
  // The leader, three basics and one elite make 5; the repeated "a" counts twice, as copies are
  // cards too.
  EXPECT_EQ(CajaMazo::n_de(mazo), 5);
  mazo["dominio"] = "templo_de_luminaria";
  EXPECT_EQ(CajaMazo::n_de(mazo), 6);
  EXPECT_EQ(CajaMazo::n_de(Json::object()), 0);
  EXPECT_EQ(CajaMazo::color_dorso("alba"), platform::gfx::Color::hex("#8a2630"));
  // An unknown back gets a fallback colour instead of failing.
  EXPECT_EQ(CajaMazo::color_dorso("desconocido"), platform::gfx::Color::hex("#3a2a5a"));
}

// rotulo returns the text with the size to draw it at, so the width has to be measured with that
// same pair.
TEST(CajaMazoRotulo, TheLabelFitsAnyNameFromItsLargestSizeDownToACut) {
  auto f = P::negra();
  ASSERT_TRUE(f);
  const float ancho = CajaMazo::FW - 50;
  struct Caso {
    std::string nombre;
    bool cortado;
  } casos[] = {{"Alba", false},
               {"Crepúsculo", false},
               {"[b]x[/b] Un mazo con un nombre larguísimo de verdad [color=red]rojo[/color]", true},
               {std::string(60, 'W'), true}};
  for (const auto& c : casos) {
    auto [texto, tam] = CajaMazo::rotulo(f, c.nombre, ancho);
    EXPECT_LE(f->width(texto, tam), ancho) << c.nombre;
    EXPECT_GE(tam, 26) << c.nombre;
    EXPECT_EQ(texto.find("…") != std::string::npos, c.cortado) << c.nombre;
    if (!c.cortado) {
      // Upper-casing must know UTF-8: the "ú" takes two bytes, which a byte-by-byte conversion
      // would leave as they are.
      EXPECT_EQ(texto, platform::utf8_upper(c.nombre));
    }
  }
  EXPECT_EQ(CajaMazo::rotulo(f, "Alba", ancho).second, 62) << "a short name keeps the largest size";
}

TEST_F(Vitrina, TheBackOfADecksBox) {
  Perfil::s("dorso", "eclipse");
  EXPECT_EQ(CajaMazo::dorso_de("Alba"), "alba") << "the starter decks keep their own back";
  EXPECT_EQ(CajaMazo::dorso_de("Crepúsculo"), "crepusculo");
  EXPECT_EQ(CajaMazo::dorso_de("Mi mazo"), "eclipse") << "else the profile's back";
  // With no back in the profile and none for the deck, the last resort is "clasico".
  Perfil::s("dorso", nullptr);
  EXPECT_EQ(CajaMazo::dorso_de("Mi mazo"), "clasico");
  ASSERT_TRUE(Perfil::poner_dorso_mazo("Alba", "clasico"));
  EXPECT_EQ(CajaMazo::dorso_de("Alba"), "clasico") << "a back chosen for the deck comes first";
}

TEST_F(Vitrina, TheBoxRendersOnlyWhileItsDrawerMoves) {
  auto& caja = static_cast<CajaMazo&>(root().add_child(CajaMazo::crear("Alba", "leonhart", "alba", 30, {"Ímpetu"})));
  caja.set_rect({{0, 0}, {240, 300}});
  // Depth and drawer cards for 30 cards, as in the table above.
  EXPECT_NEAR(caja.profundidad(), 0.1525f, 1e-5f);
  EXPECT_EQ(caja.cartas_cajon(), 10);
  std::vector<bool> pinta;
  for (int i = 0; i < 6; ++i) {
    frame();
    pinta.push_back(caja.renderiza());
  }
  EXPECT_EQ(pinta, (std::vector<bool>{true, true, true, false, false, false})) << "three frames after creation";

  caja.abierto = true;
  frame(6);  // 0.1 s of the 0.3125 s opening
  EXPECT_TRUE(caja.renderiza());
  float medio = caja.apertura();
  // The drawer opens by 3.2 a second: six frames give 6 * 3.2 / 60 = 0.32.
  EXPECT_NEAR(medio, 6 * 3.2f / 60, 1e-4f);
  caja.abierto = false;
  frame();
  EXPECT_NEAR(caja.apertura(), medio - 3.2f / 60, 1e-4f) << "leaving half-way slides back from where it is";
  // From about 0.267 it needs five frames to close; the rest let the drawing stop. The value is
  // clamped, hence the exact comparison with 0.
  frame(30);
  EXPECT_EQ(caja.apertura(), 0.f);
  EXPECT_EQ(caja.cajon_x(), 0.015f);
  EXPECT_FALSE(caja.renderiza()) << "still again";

  caja.abierto = true;
  // Thirty frames would add 1.6, so the opening stops at exactly 1 after 19 of them.
  frame(30);
  EXPECT_EQ(caja.apertura(), 1.f);
  EXPECT_NEAR(caja.cajon_x(), 0.375f, 1e-6f);
  EXPECT_FALSE(caja.renderiza());
  // The drawer is at rest here, so only the new size can start the drawing again.
  caja.set_size({300, 300});
  frame();
  EXPECT_TRUE(caja.renderiza()) << "a resize draws again";
  EXPECT_GT(caja.vista().camera.position.z, 0.f);
}

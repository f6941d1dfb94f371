// The graded slab headless: its geometry, the style a record gives, the champion and origin texts,
// the gold foil it owns only as a champion, the gold toning, and cutting text to a width.
#include "ui_kit/estuche.h"

#include "fixture.h"
#include "platform/gfx/image.h"
#include "ui_kit/paleta.h"
#include "ui_kit/trazos.h"

using platform::Json;
using platform::gfx::Color;
using platform::gfx::Image;

// At width 720 the slab is 163.5067 * 7.2 = 1177.2 tall, and its art window starts at x = 43.2 and
// y = 0.2116 * 1177.2 = 249.1.
TEST(EstucheGeometria, HeightAndArtWindowFollowTheWidth) {
  EXPECT_NEAR(Estuche::alto_para(100), 163.5067f, 1e-3f);
  auto g = Estuche::geometria(720);
  EXPECT_NEAR(g.ventana.left() / 720, 0.06f, 1e-5f);
  EXPECT_NEAR(g.ventana.top() / Estuche::alto_para(720), 0.2116f, 1e-4f);
  EXPECT_NEAR(g.ventana.size.y / g.ventana.size.x, 1257.f / 900.f, 1e-5f);
  EXPECT_NEAR(g.ventana.bottom() + g.m, Estuche::alto_para(720), 1e-3f);
}

// A champion text overrides the grade. When "campeon" is true the text is taken from "lugar",
// which then is not repeated as the origin; when "campeon" is itself a text, "lugar" remains the
// origin. So a champion graded 8 is "campeon", while without the title the same 8 is "normal".
TEST_F(Vitrina, StyleComesFromTheGradeUnlessTheCopyIsAChampion) {
  struct Caso {
    Json registro;
    const char* estilo;
    const char* campeon;
    const char* origen;
  } casos[] = {
      {{{"nota", 11}}, "promo", "", ""},
      {{{"nota", 10}}, "perfecta", "", ""},
      {{{"nota", 9.5}}, "normal", "", ""},
      {{{"nota", 11}, {"campeon", true}, {"lugar", ""}}, "promo", "", ""},
      {{{"nota", 8}, {"campeon", true}, {"lugar", "Reto de otoño"}}, "campeon", "Reto de otoño", ""},
      {{{"nota", 8}, {"campeon", false}, {"lugar", "Sobre de Elenaria"}}, "normal", "", "Sobre de Elenaria"},
      {{{"nota", 10}, {"campeon", "Reto 12"}, {"lugar", "Torre"}}, "campeon", "Reto 12", "Torre"},
  };
  for (auto& c : casos) {
    // The card is the same for every row, so the table holds only what decides the style.
    c.registro["carta"] = "leonhart";
    auto& e = root().add<Estuche>();
    e.poner(c.registro);
    EXPECT_EQ(e.estilo, c.estilo) << c.registro.dump();
    EXPECT_EQ(e.campeon, c.campeon) << c.registro.dump();
    EXPECT_EQ(e.origen, c.origen) << c.registro.dump();
    EXPECT_EQ(e.anima(), e.estilo != "normal");
    EXPECT_EQ(e.foil() != nullptr, e.estilo == "campeon") << "the gold foil exists exactly in the champion style";
    e.queue_free();
  }
}

TEST_F(Vitrina, SlabFillsItsTextsAndDropsItsFoil) {
  auto& e = root().add<Estuche>();
  e.set_size({200, Estuche::alto_para(200)});
  // A 7 alone would give the normal style, so the foil can come only from the champion text.
  e.poner({{"carta", "leonhart"}, {"version", "a"}, {"nota", 7}, {"campeon", "Reto"}});
  EXPECT_EQ(e.nombre, "Leonhart") << "the catalogue's name";
  // Stops the case here, since the pointer is dereferenced below.
  ASSERT_NE(e.foil(), nullptr);
  frame();
  EXPECT_EQ(e.foil()->rect(), Estuche::geometria(200).ventana) << "laid exactly over the art window";
  double antes = e.tiempo();
  frame(6);
  EXPECT_GT(e.tiempo(), antes) << "an animated style advances its time";

  // The same slab is filled again: an id outside the catalogue serves as the name, and without
  // "campeon" the foil of the previous record must go.
  e.poner({{"carta", "no_existe"}, {"nota", 7}});
  EXPECT_EQ(e.nombre, "no_existe");
  EXPECT_EQ(e.foil(), nullptr);
  antes = e.tiempo();
  frame(6);
  EXPECT_EQ(e.tiempo(), antes) << "a normal slab stays still";
  // The style is settled in poner, so writing the field directly leaves it alone.
  e.nota = 10.5;
  EXPECT_EQ(e.estilo, "normal") << "stepping the grade later changes the number, not the style";
}

TEST(EstucheOro, TheGoldToningRunsLuminanceThroughTheRamp) {
  Image img(3, 1);
  img.set_pixel(0, 0, Color(0, 0, 0, 1));
  img.set_pixel(1, 0, Color(1, 1, 1, 0.5f));
  img.set_pixel(2, 0, Color::rgb8(200, 40, 40));
  Image oro = Estuche::tono_dorado(img);
  // The packed value holds red in the lowest byte and alpha in the highest, so the constants below
  // read blue, green, red.
  auto rgba = [&](int x) { return oro.get_rgba8(x, 0); };
  // Black: the first stop #1c0f03 at 90%; white: the last #fff4c4 with 10% of the white kept.
  EXPECT_EQ(rgba(0) & 0xffffff, 0x020d19u);
  // Each channel is 90% of the ramp plus 10% of the original, rounded down: blue is 0.9 * 196 +
  // 25.5 = 201.9, stored as 201 (0xc9).
  EXPECT_EQ(rgba(1) & 0xffffff, 0xc9f5ffu);
  EXPECT_EQ(rgba(1) >> 24, 128u) << "alpha stays";
  Color r = oro.get_pixel(2, 0);
  EXPECT_GT(r.r, r.g);
  EXPECT_GT(r.g, r.b) << "a red picture turns a dark gold";

  auto tex = platform::gfx::Texture::from_image(img);
  auto a = Estuche::dorada("prueba:e", tex);
  EXPECT_NE(a, tex);
  // Passing no texture shows that the key is looked up first: the stored result comes back without
  // a source.
  EXPECT_EQ(Estuche::dorada("prueba:e", nullptr), a) << "cached under its key";
  auto sin_imagen = platform::gfx::Texture::external(0, 4, 4);
  EXPECT_EQ(Estuche::dorada("prueba:x", sin_imagen), sin_imagen) << "a texture without pixels is shown as it is";
  // Had the previous call stored its texture, this one would return it instead of null.
  EXPECT_EQ(Estuche::dorada("prueba:x", nullptr), nullptr) << "and nothing was cached for it";
}

TEST(Trazos, CutTextEndsWithAnEllipsisThatFits) {
  auto f = Estuche::f_etiqueta("b");
  std::string largo = "CABALLERO DE LA ÚLTIMA TORRE DEL ALBA";
  // The limit is exactly the width of the first word, so letters of that word must go to make room
  // for the ellipsis.
  float ancho = f->width("CABALLERO", 20);
  std::string cut = trazos::recortar(f, largo, 20, ancho);
  EXPECT_TRUE(cut.ends_with("…"));
  EXPECT_LE(f->width(cut, 20), ancho);
  EXPECT_EQ(trazos::recortar(f, "CORTO", 20, 500), "CORTO");
  // Nothing fits in a width of 1, so here the result is wider than asked: the two-character
  // minimum wins over the limit.
  EXPECT_EQ(trazos::recortar(f, largo, 20, 1), "CA…") << "never fewer than two characters";
  EXPECT_NE(Estuche::f_etiqueta("xb"), Estuche::f_etiqueta("m"));
  // Equal arguments give the same shared font, not an equal copy.
  EXPECT_EQ(Estuche::f_etiqueta("m"), Estuche::f_etiqueta("m"));
  EXPECT_FLOAT_EQ(Estuche::f_etiqueta("b")->settings().glyph_scale_x, 0.86f);
}

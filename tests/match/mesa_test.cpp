// The table's geometry: zone slots, domain boxes and backdrops, card sizes, the hand fan and the
// phone spread.
#include <gtest/gtest.h>

#include "match/mesa.h"

using namespace match;

namespace {
::testing::AssertionResult igual(Rect a, Rect b) {
  // Rects match when all four numbers differ by less than 0.01, which absorbs float rounding. A
  // NaN fails every comparison and so counts as a mismatch.
  if (std::abs(a.pos.x - b.pos.x) < 0.01f && std::abs(a.pos.y - b.pos.y) < 0.01f && std::abs(a.size.x - b.size.x) < 0.01f &&
      std::abs(a.size.y - b.size.y) < 0.01f)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.pos.x << ", " << a.pos.y << ", " << a.size.x << " x " << a.size.y
                                       << ") vs (" << b.pos.x << ", " << b.pos.y << ", " << b.size.x << " x " << b.size.y
                                       << ")";
}
}  // namespace

TEST(Mesa, SlotsAndDomainPlacesOfBothZones) {
  // Side 0 is the upper half and side 1 the lower. Slots, domain places and flat boxes of zone 1
  // mirror those of zone 0 about x = 800: the flat box ending at 707 becomes one starting at 1600
  // - 707 = 893. The living boxes do not mirror, being 318 and 324 wide, so one can't be derived
  // from the other.
  struct Caso {
    int z, side;
    Rect slot;
    Vec2 dom;
    Rect viva, plana;
  };
  const Caso casos[] = {
      {0, 0, {{459, 285}, {110, 110}}, {336, 277}, {{358, 290}, {318, 120}}, {{321, 258}, {386, 156}}},
      {0, 1, {{459, 433}, {110, 110}}, {336, 443}, {{358, 418}, {318, 120}}, {{321, 414}, {386, 156}}},
      {1, 0, {{1031, 285}, {110, 110}}, {1186, 277}, {{919, 290}, {324, 120}}, {{893, 258}, {386, 156}}},
      {1, 1, {{1031, 433}, {110, 110}}, {1186, 443}, {{919, 418}, {324, 120}}, {{893, 414}, {386, 156}}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(testing::Message() << "zone " << c.z << " side " << c.side);
    EXPECT_TRUE(igual(zona_slot(c.z, c.side), c.slot));
    EXPECT_EQ(dom_pos(c.z, c.side), c.dom);
    EXPECT_TRUE(igual(dom_fondo_rect(c.z, c.side, true), c.viva));
    EXPECT_TRUE(igual(dom_fondo_rect(c.z, c.side, false), c.plana));
  }
  // Both field rows are centred on the table: 394 + 812 / 2 = 800.
  EXPECT_TRUE(igual(fila_campo(true), {{394, 92}, {812, 104}}));
  EXPECT_TRUE(igual(fila_campo(false), {{394, 632}, {812, 104}}));
  EXPECT_TRUE(igual(boton_circular(3), {{172, 722}, {48, 48}}));
}

TEST(Mesa, CardSizeByOptions) {
  // A width of 0 means none was given, and then big wins over small. Any other width wins over
  // both flags and gets 1.4 times itself as height, cut to a whole number: 142 gives 198.8, so
  // 198. The default 104 x 146 does not follow that cut, since 104 x 1.4 is 145.6.
  struct Caso {
    int w;
    bool small, big;
    Vec2 tam;
  } casos[] = {{0, false, false, {104, 146}}, {0, true, false, {60, 84}},   {0, false, true, {150, 210}},
               {0, true, true, {150, 210}},   {124, true, false, {124, 173}}, {70, false, false, {70, 98}},
               {100, false, true, {100, 140}}, {142, false, false, {142, 198}}};
  for (auto& c : casos) EXPECT_EQ(tam_carta(c.w, c.small, c.big), c.tam) << c.w << " " << c.small << " " << c.big;
}

TEST(Mesa, HandFanSpreadsTiltsAndOverlaps) {
  auto uno = abanico(1, 1000, 124, 173, 22);
  // Stops here on a wrong count, since the next lines index the result.
  ASSERT_EQ(uno.size(), 1u);
  EXPECT_FLOAT_EQ(uno[0].pos.x, (1000 - 124) / 2.f);
  EXPECT_FLOAT_EQ(uno[0].grados, 0);
  EXPECT_FLOAT_EQ(uno[0].pos.y, 0);

  auto diez = abanico(10, 1000, 124, 173, 22);
  // Cards stand at most 134 apart, but ten of them must share the 876 px left after one card's
  // width. That makes the step 97.33, so neighbours overlap by about 26.7 px.
  float paso = std::min(134.f, 876.f / 9.f);
  EXPECT_NEAR(diez[1].pos.x - diez[0].pos.x, paso, 1e-3);
  EXPECT_NEAR(diez[0].pos.y, 13.2f, 1e-3) << "the outer cards sit lower";
  EXPECT_NEAR(diez[0].grados, -5.5f, 1e-3);
  EXPECT_NEAR(diez[9].grados, 5.5f, 1e-3);
  // Each card turns about the middle of its bottom edge, as if held there.
  EXPECT_EQ(diez[0].pivot, Vec2(62, 173));

  auto rival = abanico(5, 520, 70, 98, -18);
  // A negative depth turns the curve over: -18 x 0.6 = -10.8, just as 22 x 0.6 = 13.2 for the
  // player's hand.
  EXPECT_NEAR(rival[0].pos.y, -10.8f, 1e-3) << "the rival's fan is upside down";
  EXPECT_TRUE(abanico(0, 1000, 124, 173, 22).empty());
}

TEST(Mesa, PhoneSpreadColumnsAndHand) {
  EXPECT_FLOAT_EQ(separacion_movil(1600, 0), 0);
  EXPECT_FLOAT_EQ(separacion_movil(1700, 50), 0) << "no wider than the table plus twice the inset";
  // Half the extra width is (2000 - 1600) / 2 = 200; less the inset of 40 and times 0.92, the
  // columns move 147.2.
  EXPECT_FLOAT_EQ(separacion_movil(2000, 40), (200 - 40) * 0.92f);
  EXPECT_EQ(columna_movil({{16, 22}, {92, 92}}), -1);
  EXPECT_EQ(columna_movil({{1388, 568}, {100, 26}}), 1);
  EXPECT_EQ(columna_movil({{0, 0}, {1, 1}}), 0) << "placeholders stay";
  EXPECT_EQ(columna_movil({{394, 632}, {812, 104}}), 0);
  Rect m = mano_movil(100);
  EXPECT_TRUE(igual(m, {{230, 748}, {1140, 215}}));
  EXPECT_EQ(origen_mesa({1600, 900}), Vec2(0, 0));
  // Half of the spare 321 px is 160.5, and the origin is kept on a whole pixel. A window smaller
  // than the table gives a negative origin, as in the next case.
  EXPECT_EQ(origen_mesa({1921, 1080}), Vec2(160, 90));
  EXPECT_EQ(origen_mesa({1280, 720}), Vec2(-160, -90));
  EXPECT_FLOAT_EQ(escala_mesa({1280, 720}), 1) << "a landscape window cuts the table, never shrinks it";
  EXPECT_FLOAT_EQ(escala_mesa({390, 844}), 390.f / 1600.f);
  // The scale is 0.24375, so the table is about 219 high and (844 - 219.4) / 2 gives 312.
  EXPECT_EQ(origen_mesa({390, 844}), Vec2(0, 312)) << "upright: shrunk to the width, centred";
}

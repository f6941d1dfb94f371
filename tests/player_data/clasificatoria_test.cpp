/*
 * Pins down the rules of the ranked ladder: the division table, points won and lost, who may meet
 * whom, and the change of season. A player is a plain Json record that ganar, perder and
 * cambiar_temporada modify in place, so the order of calls within a test matters. Divisions run
 * from 0 to 29, where 29 is Grand Master and keeps its points in gm_pts instead of pts.
 */
#include "player_data/clasificatoria.h"

#include <gtest/gtest.h>

using platform::Json;
namespace C = Clasificatoria;

namespace {
Json en(int div, int pts, bool prot = false) {
  Json r = C::nuevo();
  r["div"] = div;
  r["pts"] = pts;
  r["proteccion"] = prot;
  return r;
}
}  // namespace

TEST(Clasificatoria, Table) {
  // The table has rows 0 to 28. Division 29 lies beyond it, so the lookups below must handle it
  // apart, with requirement 0 and number 0.
  ASSERT_EQ(C::tabla().size(), 29u);
  EXPECT_EQ(C::nombre(0), "Aprendiz III");
  EXPECT_EQ(C::nombre(6), "Discípulo V");
  EXPECT_EQ(C::nombre(28), "Maestro I");
  EXPECT_EQ(C::nombre(29), "Gran Maestro");
  EXPECT_EQ(C::requisito(28), 250);
  EXPECT_EQ(C::requisito(27), 200);
  EXPECT_EQ(C::requisito(29), 0);
  EXPECT_EQ(C::rango(29), 7);
  EXPECT_EQ(C::numero(29), 0);
  std::vector<int> bases;
  for (int d = 0; d <= 29; ++d)
    if (C::division_base(d)) bases.push_back(d);
  EXPECT_EQ(bases, std::vector<int>({6, 11, 16, 21, 26}));
}

TEST(Clasificatoria, WinsAndStreak) {
  Json r = C::nuevo();
  std::vector<int> deltas;
  for (int i = 0; i < 6; ++i) deltas.push_back(C::ganar(r).delta);
  // The bonus grows by 5 after two wins in a row at the same value. The sum is 180; 100 pay for
  // the first division and 80 remain.
  EXPECT_EQ(deltas, std::vector<int>({25, 25, 30, 30, 35, 35}));
  EXPECT_EQ(r["div"], 1);  // 180 points: one division up
  EXPECT_EQ(r["pts"], 80);
  C::perder(r);  // Aprendiz loses nothing but the streak
  EXPECT_EQ(r["pts"], 80);
  // The broken streak shows here: the win is worth 25 again, not the 35 reached before.
  EXPECT_EQ(C::ganar(r).delta, 25);

  Json m = en(28, 240);
  m["racha"] = 0;
  auto res = C::ganar(m);
  EXPECT_TRUE(res.gran_maestro && res.ascenso && res.cambio_rango);
  EXPECT_EQ(m["div"], 29);
  // These 15 points are what a 25-point win leaves over: 240 + 25 - 250.
  EXPECT_EQ(m["gm_pts"], 15);
  EXPECT_EQ(m["pts"], 0);
  EXPECT_EQ(m["mejor"], 29);
}

TEST(Clasificatoria, LossesAndProtection) {
  Json r = en(11, 20);  // Adepto V, a base division
  auto res = C::perder(r);
  // Reaching 0 in a base division spends no division yet: it sets proteccion, and the next loss
  // demotes.
  EXPECT_TRUE(res.proteccion);
  EXPECT_EQ(res.delta, -20);
  EXPECT_EQ(r["div"], 11);
  EXPECT_EQ(r["pts"], 0);
  res = C::perder(r);
  EXPECT_TRUE(res.descenso && res.cambio_rango);
  EXPECT_EQ(r["div"], 10);
  EXPECT_EQ(r["pts"], 75);
  EXPECT_EQ(r["proteccion"], false);

  Json g = en(11, 0, true);
  C::ganar(g);
  EXPECT_EQ(g["proteccion"], false);
  EXPECT_FALSE(C::perder(g).descenso);

  // Away from a base division, reaching 0 exactly (20 - 20) demotes just as going below it does (5
  // - 20). The full -20 is reported in both cases.
  for (int pts : {20, 5}) {
    Json a = en(12, pts);  // Adepto IV
    res = C::perder(a);
    EXPECT_TRUE(res.descenso);
    EXPECT_FALSE(res.proteccion);
    EXPECT_EQ(a["div"], 11);
    EXPECT_EQ(a["pts"], 75);
    EXPECT_EQ(res.delta, -20);
  }
  Json i = en(6, 10, true);  // protection at Discípulo V falls to Iniciado I
  C::perder(i);
  EXPECT_EQ(i["div"], 5);
  EXPECT_EQ(i["pts"], 50);
  Json m = en(28, 10);
  C::perder(m);
  EXPECT_EQ(m["div"], 27);
  // Division 27 requires 200 points, so the player lands halfway through it.
  EXPECT_EQ(m["pts"], 100);

  Json gm = en(29, 0);
  gm["gm_pts"] = 12;
  res = C::perder(gm);
  // A Grand Master cannot drop below 0 or be demoted, and delta reports the 12 points really lost.
  EXPECT_EQ(res.delta, -12);
  EXPECT_EQ(gm["gm_pts"], 0);
  EXPECT_EQ(gm["div"], 29);
  EXPECT_EQ(gm["perdidas"], 1);
}

TEST(Clasificatoria, Pairing) {
  EXPECT_TRUE(C::pueden_jugar(0, 3));
  // Distance alone does not decide: 0 and 3 may play although they are further apart than 1 and 3.
  EXPECT_FALSE(C::pueden_jugar(1, 3));
  EXPECT_TRUE(C::pueden_jugar(29, 28));
  EXPECT_FALSE(C::pueden_jugar(29, 25));
  EXPECT_EQ(C::rangos_permitidos(26), std::vector<int>({5, 6, 7}));
  EXPECT_EQ(C::rangos_permitidos(0), std::vector<int>({0, 1}));
  EXPECT_EQ(C::prioridad(4, 4), 0);
  EXPECT_EQ(C::prioridad(3, 5), 3);
  // A lower value is a better match. Divisions 5 and 6 are neighbours but belong to different
  // ranks, which costs more than two steps inside one rank.
  EXPECT_EQ(C::prioridad(5, 6), 11);
  platform::Rng rng(3);
  for (int d = 0; d <= 29; ++d)
    for (int k = 0; k < 50; ++k) {
      int b = C::division_bot(d, rng);
      ASSERT_TRUE(b == d || C::pueden_jugar(d, b));
      ASSERT_GE(b, 0);
      ASSERT_LE(b, 29);
    }
  EXPECT_EQ(C::nivel_bot(5, rng), 1);
  EXPECT_EQ(C::nivel_bot(29, rng), 2);
  EXPECT_EQ(C::nivel_bot(16, rng), 2);
}

TEST(Clasificatoria, Seasons) {
  const std::int64_t inicio = 1'700'000'000, S = 91LL * 86400;
  EXPECT_EQ(C::temporada_de(inicio, inicio - 1), 1);
  EXPECT_EQ(C::temporada_de(0, inicio), 1);
  // A season includes its first second and excludes its end: inicio + S already belongs to season
  // 2.
  EXPECT_EQ(C::temporada_de(inicio, inicio + S - 1), 1);
  EXPECT_EQ(C::temporada_de(inicio, inicio + S), 2);
  EXPECT_EQ(C::fin_temporada(inicio, 1), inicio + S);

  Json r = C::nuevo();
  C::cambiar_temporada(r, 3);
  EXPECT_EQ(r["temporada"], 3);
  EXPECT_TRUE(r["historial"].empty());
  r["div"] = 29;
  r["mejor"] = 29;
  r["gm_pts"] = 80;
  C::cambiar_temporada(r, 4);
  // A new season takes five divisions away and restarts mejor from there, after the old best has
  // gone into historial.
  EXPECT_EQ(r["div"], 24);
  EXPECT_EQ(r["mejor"], 24);
  EXPECT_EQ(r["gm_pts"], 0);
  EXPECT_EQ(r["historial"], Json::array({{{"temporada", 3}, {"mejor", 29}}}));
  EXPECT_EQ(r["titulos"], Json({"Gran Maestro · Temporada 3"}));
  // Repeating the current season must change nothing, or the record would sink another five
  // divisions.
  C::cambiar_temporada(r, 4);
  EXPECT_EQ(r["historial"].size(), 1u);
  r["mejor"] = 29;  // a Grand Master again, and the title already held is not repeated
  r["temporada"] = 3;
  C::cambiar_temporada(r, 4);
  EXPECT_EQ(r["titulos"].size(), 1u);
  EXPECT_EQ(r["div"], 19);
}

/*
 * Exercises the card collection: copies counted per card and version, the notices raised for new
 * cards, and the arts that copies unlock. Copies live in a dictionary keyed "card|version", such
 * as "kael|b", inside the profile. sumar() changes the counts and raises notices, while
 * refrescar_arte() decides separately whether an art stays unlocked, given the list of graded
 * copies. The fixture's fixed clock makes notice ids and folding predictable.
 */
#include "player_data/coleccion.h"

#include "fixture.h"
#include "platform/core/text.h"
#include "player_data/notificaciones.h"

using platform::Json;

using ColeccionTest = PlayerDataTest;

namespace {
const Json& notifs() {
  return Perfil::datos()["notifs"];
}
}  // namespace

TEST_F(ColeccionTest, FirstCopyRaisesOneNoticeWithVersionName) {
  int avisos = 0;
  auto c = Notificaciones::cambio().connect([&] { ++avisos; });
  Coleccion::sumar("kael", "b");
  ASSERT_EQ(notifs().size(), 1u);
  EXPECT_EQ(notifs()[0]["texto"], "Kael");
  EXPECT_EQ(notifs()[0]["id"], "carta_1800000000");
  Coleccion::sumar("kael", "b");
  EXPECT_EQ(avisos, 1);
  // Removing more than is held stops at 0 and erases the key, so the next copy counts as a first
  // one and raises a notice again.
  Coleccion::sumar("kael", "b", -5);
  EXPECT_EQ(Coleccion::copias("kael", "b"), 0);
  EXPECT_FALSE(Coleccion::_dic().contains("kael|b"));
  Coleccion::sumar("kael", "b");
  EXPECT_EQ(avisos, 2);
  Coleccion::sumar("anaira", "ef");
  const Json& n = notifs()[0];
  // All this happened at one instant, so it folded into a single notice, and Kael is named once
  // despite having been new twice.
  EXPECT_EQ(n["nombres"], Json({"Kael", "Anaira (Élite foil)"}));
  EXPECT_EQ(n["titulo"], "Cartas nuevas en tu colección");
  EXPECT_EQ(n["texto"], "Kael, Anaira (Élite foil)");
  c.disconnect();
}

TEST_F(ColeccionTest, NoticesFoldForSixHoursAndKeepForty) {
  for (const char* id : {"kael", "anaira", "orbrok", "zafra", "leonhart"}) Coleccion::sumar(id, "e");
  ASSERT_EQ(notifs().size(), 1u);
  // Four names are shown and the fifth becomes an ellipsis.
  EXPECT_EQ(notifs()[0]["texto"], "Kael (Élite), Anaira (Élite), Orbrok (Élite), Zafra (Élite)…");
  // Exactly six hours is already too late to fold, so the next card opens a second notice.
  platform::clock::advance(6 * 3600);
  Coleccion::sumar("kael", "t");
  EXPECT_EQ(notifs().size(), 2u);
  for (int i = 0; i < 50; ++i) {
    platform::clock::advance(7 * 3600);
    Coleccion::sumar(platform::fmt("c%d", {i}), "b");
  }
  // Steps of seven hours prevent folding: 2 + 50 notices would exist, and the list is cut to 40.
  EXPECT_EQ(notifs().size(), 40u);
}

TEST_F(ColeccionTest, TowerCopiesListTheTowerArtOnce) {
  Coleccion::sumar("leonhart", "t", 2);
  Coleccion::sumar("leonhart", "t", 1);
  EXPECT_EQ(Perfil::datos()["artes_torre"], Json({"torre:leonhart"}));
  Coleccion::sumar("leonhart", "t", -3);
  // The count is 2 + 1 - 3 = 0, yet the art remains until refrescar_arte() runs with no graded
  // copy to hold it.
  EXPECT_EQ(Perfil::datos()["artes_torre"], Json({"torre:leonhart"}));
  Coleccion::refrescar_arte("leonhart", "t", Json::array());
  EXPECT_EQ(Perfil::datos()["artes_torre"], Json::array());
}

TEST_F(ColeccionTest, MigrationGivesCopiesForArtsWithoutGradedCopies) {
  archivo_usuario("perfil.json", R"({"artes_sobre": ["sobre:kael", "sobre:anaira:firmada", "roto"],
    "artes_mision": ["leonhart_alba", "desconocida"],
    "calificadas": [{"carta": "anaira", "version": "alt_f"}]})");
  // The profile was written before anything read it, so this first access loads and migrates it.
  // Anaira gets no alt_f copy because a graded one already accounts for her art.
  EXPECT_EQ(Coleccion::copias("kael", "alt"), 1);
  EXPECT_EQ(Coleccion::copias("anaira", "alt_f"), 0);
  EXPECT_EQ(Coleccion::copias("leonhart", "m"), 1);
  // The mark is looked for in the file, which proves that the migrated profile was saved.
  EXPECT_EQ(perfil_en_disco()["coleccion_cartas_v1"], true);
}

TEST_F(ColeccionTest, ListingOrderAndGradedOnlyEntries) {
  Coleccion::sumar("kael", "b");
  Coleccion::sumar("anaira", "b");
  Coleccion::sumar("kael", "t");
  // A key without a version separator must be skipped by the listing rather than break it.
  Coleccion::_dic()["roto"] = 1;
  Json calif = Json::array({{{"carta", "zafra"}, {"version", "alt_f"}, {"codigo", "LMR-1"}}});
  auto e = Coleccion::entradas(calif);
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[0].carta + "|" + e[0].version, "kael|t");
  // Version ranks before card in the order, so zafra's alt_f precedes both basic cards. It is
  // listed with 0 loose copies because a graded one exists.
  EXPECT_EQ(e[1].carta + "|" + e[1].version, "zafra|alt_f");
  EXPECT_EQ(e[1].copias, 0);
  EXPECT_EQ(e[1].calificadas.size(), 1u);
  EXPECT_EQ(e[2].carta, "anaira");
  EXPECT_EQ(e[3].carta, "kael");
}

TEST_F(ColeccionTest, GradedCopyKeepsAnArtUnlocked) {
  recurso("assets/cards/alt/kael.webp", "x");
  Coleccion::sumar_sobre(Json::array({{{"id", "kael"}, {"rareza", "alt"}}, {{"id", "orbrok"}, {"rareza", "?"}}}));
  // The unknown rarity "?" is counted as the basic version.
  EXPECT_EQ(Coleccion::copias("orbrok", "b"), 1);
  Coleccion::refrescar_arte("kael", "alt", Json::array());
  EXPECT_TRUE(Perfil::tiene_arte("sobre:kael"));
  Perfil::elegir_arte("kael", "sobre:kael");
  Coleccion::sumar("kael", "alt", -1);
  Json calif = Json::array({{{"carta", "kael"}, {"version", "alt"}}});
  // No loose copy is left, but the graded one in calif still holds the art.
  Coleccion::refrescar_arte("kael", "alt", calif);
  EXPECT_TRUE(Perfil::tiene_arte("sobre:kael"));
  Coleccion::refrescar_arte("kael", "alt", Json::array());
  EXPECT_FALSE(Perfil::tiene_arte("sobre:kael"));
  // Losing the art must also clear the player's choice, or the profile would keep naming an art it
  // no longer has.
  EXPECT_EQ(Perfil::datos()["arte_elegido"]["kael"], "");
}

/*
 * Exercises the climb rules of Torres: texts and prizes by floor, the opening of the next tower,
 * and the opponent's decks. A climb is driven by empezar, then registrar with true for a win or
 * false for a fall, and its effects are read back through estado, Perfil and Coleccion. Progress
 * lives in the profile under "torres", which carries it from one call to the next. The packaged
 * decks are checked without the fixture, against the real resources, so cached cards and towers
 * are dropped before and after.
 */
#include "player_data/torres.h"

#include "fixture.h"
#include "player_data/coleccion.h"

using platform::Json;
using platform::json::get_int;

using TorresTest = PlayerDataTest;

namespace {
// Wins until the stored floor reaches piso, which itself stays unplayed: with 8, a climb at floor
// 1 records seven wins and the caller decides floor 8.
void ganar_hasta(const std::string& t, int piso) {
  Torres::empezar(t, "Mio");
  while (get_int(Torres::estado(t), "piso") < piso) Torres::registrar(t, true);
}
}  // namespace

TEST_F(TorresTest, FloorsAndPrizes) {
  EXPECT_EQ(Torres::vida_ia(8), 15);
  EXPECT_EQ(Torres::nivel(8), 2);
  EXPECT_EQ(Torres::nombre_nivel(8), "Muy difícil");
  EXPECT_EQ(Torres::nombre_nivel(5), "Difícil");
  EXPECT_EQ(Torres::texto_premio("leonhart", 1), "50 Auras");
  EXPECT_EQ(Torres::texto_premio("leonhart", 5), "Adalid Leonhart");
  EXPECT_EQ(Torres::texto_premio("leonhart", 8), "Arte alternativo exclusivo de Leonhart");
  // An id without a known name is shown as it stands.
  EXPECT_EQ(Torres::nombre("nadie"), "Torre de nadie");
}

TEST_F(TorresTest, ClimbUnlocksPaysAndConquers) {
  EXPECT_TRUE(Torres::desbloqueada("marglotar"));
  EXPECT_FALSE(Torres::desbloqueada("rokar"));
  EXPECT_FALSE(Torres::desbloqueada("leonhart"));
  Torres::empezar("marglotar", "Mio");
  EXPECT_EQ(Torres::activa, "marglotar");
  std::vector<std::string> lineas;
  for (int f = 1; f <= 5; ++f) lineas = Torres::registrar("marglotar", true);
  EXPECT_EQ(lineas,
            std::vector<std::string>({"¡Piso 5 superado! Premio: Adalid marglotar", "¡Se abrió la Torre de rokar!"}));
  EXPECT_TRUE(Torres::desbloqueada("rokar"));
  EXPECT_EQ(Coleccion::copias("marglotar", "a"), 1);
  // Floor 1 pays 50 and the other floors up to 5 add 300; floor 5 also gives the Adalid copy
  // checked above.
  EXPECT_EQ(Perfil::auras(), 50 + 300);

  // Abandoning at floor 7 keeps the paid floors; a fall sends the next climb back to floor 1.
  Torres::registrar("marglotar", true);
  Torres::abandonar("marglotar");
  EXPECT_FALSE(Torres::en_curso("marglotar"));
  EXPECT_EQ(Torres::estado("marglotar")["cobrados"].size(), 6u);
  Torres::empezar("marglotar", "Otro");
  Torres::empezar("marglotar", "Tercero");  // a climb under way keeps its deck
  EXPECT_EQ(Torres::estado("marglotar")["mazo"], "Otro");
  ganar_hasta("marglotar", 6);
  // Floor 6 paid 200 before the climb was abandoned. The new climb repeats floors 1 to 5, already
  // in cobrados, for 20 each: 350 + 200 + 100 = 650.
  EXPECT_EQ(Perfil::auras(), 350 + 200 + 5 * 20);
  EXPECT_EQ(Torres::registrar("marglotar", false),
            std::vector<std::string>({"Caíste en el piso 6. La torre vuelve a empezar desde el piso 1."}));
  EXPECT_EQ(get_int(Torres::estado("marglotar"), "piso"), 1);

  ganar_hasta("marglotar", 8);
  lineas = Torres::registrar("marglotar", true);
  EXPECT_EQ(lineas.back(), "¡Conquistaste la Torre de marglotar!");
  EXPECT_EQ(Coleccion::copias("marglotar", "t"), 1);
  EXPECT_TRUE(Perfil::tiene_arte("torre:marglotar"));
  ganar_hasta("marglotar", 8);
  lineas = Torres::registrar("marglotar", true);
  // The second conquest gives the repeat payment in place of the first-time prize, while completa
  // goes on counting.
  EXPECT_EQ(lineas.front(), "Piso 8 superado · +20 Auras");
  EXPECT_EQ(get_int(Torres::estado("marglotar"), "completa"), 2);
  EXPECT_TRUE(Torres::desbloqueada("rokar"));
  EXPECT_EQ(perfil_en_disco()["torres"]["marglotar"]["completa"], 2);
}

TEST_F(TorresTest, LastTowerOpensNothing) {
  // A value of the wrong type under "torres" must not stop a climb; it is treated as no progress.
  Perfil::datos()["torres"] = "roto";
  ganar_hasta("gorak", 5);
  auto lineas = Torres::registrar("gorak", true);
  // The single line is the floor 5 prize; with no tower after gorak, no opening line follows.
  EXPECT_EQ(lineas.size(), 1u);
  EXPECT_EQ(Coleccion::copias("gorak", "a"), 1);
}

TEST_F(TorresTest, OpponentDeckFromFileOrRandom) {
  // No deck file exists yet, so this deck is made up, but it still carries the tower's Adalid and
  // name.
  Json m = Torres::mazo_ia("leonhart");
  EXPECT_EQ(m["adalid"], "leonhart");
  EXPECT_EQ(m["nombre"], "Torre de Leonhart");
  recurso("data/torres.json", R"({"torres": [{"adalid": "leonhart", "mazo": {"adalid": "leonhart", "dominio": "templo",
      "basicas": ["kael"], "elites": ["anaira"]}}]})");
  m = Torres::mazo_ia("leonhart");  // the file is looked for again while it was missing
  EXPECT_EQ(m["basicas"], Json({"kael"}));
  m["basicas"].push_back("x");
  EXPECT_EQ(Torres::mazo_ia("leonhart")["basicas"].size(), 1u);  // a copy each time
}

// The packaged tower decks: one per tower, each a legal deck led by the tower's own Adalid.
TEST(TorresDatos, PackagedDecksAreLegal) {
  platform::paths::set_resource_root(LMR_SOURCE_ROOT);
  Cartas::recargar();
  Torres::reiniciar_para_pruebas();
  if (!platform::paths::resource_exists("data/torres.json")) GTEST_SKIP() << "no tower decks yet";
  const Json& mazos = Torres::mazos_archivo();
  for (const std::string& t : Torres::ORDEN) {
    ASSERT_TRUE(Cartas::existe(t)) << t;
    ASSERT_TRUE(mazos.contains(t)) << t;
    Json m = Torres::mazo_ia(t);
    EXPECT_EQ(Cartas::tipo(t), "adalid") << t;
    EXPECT_EQ(m["adalid"], t);
    EXPECT_EQ(Cartas::tipo(platform::json::get_str(m, "dominio")), "dominio") << t;
    EXPECT_EQ(m["basicas"].size(), 14u) << t;
    EXPECT_EQ(m["elites"].size(), 14u) << t;
    // The streamed front() runs only when the expectation fails, so it is not called on an empty
    // list.
    EXPECT_TRUE(Cartas::avisos(m).empty()) << t << ": " << Cartas::avisos(m).front();
    EXPECT_TRUE(Cartas::valido(m)) << t;
    for (const Json& id : m["basicas"]) EXPECT_TRUE(platform::json::get_bool(Cartas::carta(id), "basica")) << id;
    for (const Json& id : m["elites"]) EXPECT_TRUE(platform::json::get_bool(Cartas::carta(id), "elite")) << id;
  }
  Cartas::recargar();
  Torres::reiniciar_para_pruebas();
}

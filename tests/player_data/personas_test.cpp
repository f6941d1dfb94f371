/*
 * Checks the made-up opponents: their handles, profiles and decks. Each test builds a small
 * resource folder with one Adalid, and adds tower or playmat files when it needs them. The results
 * are random, so the shared generator is seeded in the setup and the tests draw many times to see
 * every outcome.
 */
#include "engine/personas.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/core/paths.h"
#include "platform/core/rng.h"

namespace fs = std::filesystem;
using platform::Json;

class PersonasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs in parallel out of each other's folder. Remains of an earlier
    // run are removed first, because a leftover tower file would change which decks are chosen.
    raiz_ = fs::temp_directory_path() / ("lmr_bots_" + std::to_string(::getpid()));
    fs::remove_all(raiz_);
    fs::create_directories(raiz_ / "data");
    std::ofstream(raiz_ / "data" / "cartas.json")
        << R"({"cartas": [{"id": "marglotar", "nombre": "Mar'glotar", "tipo": "adalid"}], "mazos": {}})";
    platform::paths::set_resource_root(raiz_.string());
    platform::global_rng().seed_with(11);
  }
  void TearDown() override { fs::remove_all(raiz_); }
  // Overwrites the whole file. The tests rely on the next `bots::mazo` seeing the new text without
  // any reset.
  void torres(const std::string& texto) { std::ofstream(raiz_ / "data" / "torres.json") << texto; }
  fs::path raiz_;
};

TEST_F(PersonasTest, EightySevenDistinctHandles) {
  std::set<std::string> n(bots::NOMBRES.begin(), bots::NOMBRES.end());
  EXPECT_EQ(bots::NOMBRES.size(), 87u);
  EXPECT_EQ(n.size(), 87u);
  for (int i = 0; i < 200; ++i) {
    std::string libre = bots::nombre({bots::NOMBRES[0], bots::NOMBRES[1]});
    ASSERT_TRUE(n.count(libre));
    ASSERT_NE(libre, bots::NOMBRES[0]);
  }
  // With every handle taken, the function still has to return a free name, so it adds a number to
  // one of them.
  std::string con_numero = bots::nombre(bots::NOMBRES);
  EXPECT_FALSE(n.count(con_numero));
  bool forma = false;
  // One handle may begin with another, so every match is tried. The suffix must be one or two
  // digits with a value of at least 1; checking the digits first keeps `stoi` from throwing.
  for (const std::string& base : bots::NOMBRES) {
    if (con_numero.rfind(base, 0) != 0) continue;
    std::string resto = con_numero.substr(base.size());
    if (!resto.empty() && resto.size() <= 2 && resto.find_first_not_of("0123456789") == std::string::npos &&
        std::stoi(resto) >= 1)
      forma = true;
  }
  EXPECT_TRUE(forma) << con_numero;
}

TEST_F(PersonasTest, ProfilesMayShowAnAdalid) {
  std::set<std::string> avatares, marcos;
  for (int i = 0; i < 400; ++i) {
    Json p = bots::perfil();
    avatares.insert(p["avatar"].get<std::string>());
    marcos.insert(p["marco"].get<std::string>());
  }
  // "marglotar" comes from the card file written in the setup, so avatars are drawn from the
  // loaded Adalids as well as from fixed ones.
  EXPECT_TRUE(avatares.count("marglotar"));
  EXPECT_TRUE(avatares.count("dragon"));
  EXPECT_EQ(marcos, std::set<std::string>({"fundador", "clasico"}));
}

TEST_F(PersonasTest, DecksFallBackAndPlaymatsNeedTheirPicture) {
  for (int i = 0; i < 100; ++i) {
    Json m = bots::mazo(true);  // no tower file: the ordinary rule
    ASSERT_NE(m["nombre"], "Mazo de Mar'glotar 2");
    ASSERT_TRUE(m.contains("dorso"));
    ASSERT_EQ(m["playmat"]["id"], "clasico");
  }
  torres(R"({"torres": [{"adalid": "marglotar", "mazo": {"adalid": "marglotar", "dominio": "d"}}]})");
  // An incomplete tower deck is passed over and the ordinary rule applies, so its domain "d" must
  // not appear.
  for (int i = 0; i < 50; ++i) ASSERT_NE(bots::mazo(true)["dominio"], "d");  // a tower deck without `basicas`
  torres(R"({"torres": [{"adalid": "marglotar", "mazo": {"adalid": "marglotar", "dominio": "d",
      "basicas": ["a"], "elites": ["b"]}}]})");
  Json m = bots::mazo(true);
  EXPECT_EQ(m["nombre"], "Mazo de Mar'glotar");
  EXPECT_EQ(m["basicas"], Json({"a"}));
  fs::create_directories(raiz_ / "assets" / "mesa" / "playmats");
  std::ofstream(raiz_ / "assets" / "mesa" / "playmats" / "alba.webp") << "x";
  std::set<std::string> playmats;
  int fijos = 0;
  for (int i = 0; i < 400; ++i) {
    Json d = bots::mazo(false);
    playmats.insert(d["playmat"]["id"].get<std::string>());
    fijos += d.value("fijo", false);
  }
  // Of the playmats beyond the classic one, only "alba" has a picture on disk, so no other id may
  // turn up in 400 draws.
  EXPECT_EQ(playmats, std::set<std::string>({"clasico", "alba"}));
  // 140 of 400 is a rate of 35 %. The standard deviation is about 9.5, so a margin of 45 is more
  // than four of them.
  EXPECT_NEAR(fijos, 140, 45);
}

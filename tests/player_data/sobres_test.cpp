/*
 * Checks card packs at three levels: the odds of single draws, the guarantees of packs and larger
 * products, and the local cache of products owned through the server. Drawing functions take a
 * generator and a counter record, which lets tests start from any state and repeat it by seed.
 * `tirar` reads the counters to decide on a guarantee and then updates them, so a test must note
 * their values before the call. The cache tests replace the server with a handler that answers
 * requests directly.
 */
#include "player_data/sobres.h"

#include <cmath>
#include <map>
#include <set>

#include "fixture.h"

using platform::Json;
using platform::Rng;
using platform::json::get_bool;
using platform::json::get_int;
using platform::json::get_str;

class SobresTest : public PlayerDataTest {
 protected:
  // The base setup runs first because it prepares the folders. One Adalid and one ordinary unit
  // get an alternate picture, so tests can tell apart the two kinds of alternate art.
  void SetUp() override {
    PlayerDataTest::SetUp();
    recurso("assets/cards/alt/leonhart.webp", "x");
    recurso("assets/cards/alt/kael.webp", "x");
  }
  // The special card is the last of the pack. The result refers into the pack, so it must not
  // outlive it.
  static const Json& especial(const Json& sobre) { return sobre.back(); }
};

TEST_F(SobresTest, FreeOddsMatchTheTable) {
  Rng rng(1234);
  std::map<std::string, int> n;
  const int N = 2'000'000;
  for (int i = 0; i < N; ++i) ++n[Sobres::rareza_libre(rng)];
  for (auto& [r, p] : Sobres::PROB) {
    // `PROB` holds percentages. For a rarity of 1 % the expected count is 20000 and sigma about
    // 141, so the allowed error is about 705. The extra 1 leaves room when a rarity is hardly ever
    // drawn.
    double esperado = p / 100.0 * N;
    double sigma = std::sqrt(esperado * (1 - p / 100.0));
    EXPECT_NEAR(n[r], esperado, 5 * sigma + 1) << r;
  }
}

TEST_F(SobresTest, ManySeededPacksKeepOddsAndPity) {
  Rng rng(42);
  Json e = Sobres::estado_vacio();
  std::map<std::string, int> especiales;
  int gods = 0, sobres = 200'000;
  for (int i = 0; i < sobres; ++i) {
    // Both counters are copied before the draw, because `tirar` resets or raises them and the
    // checks need the values it decided on.
    int sin_adalid = static_cast<int>(get_int(e, "sin_adalid"));
    int sin_full = static_cast<int>(get_int(e, "sin_full"));
    ASSERT_LE(sin_full, Sobres::GARANTIA_FULL);
    Json s = Sobres::tirar(e, "", Sobres::FIRMADA_EN_ALT, rng);
    ASSERT_EQ(s.size(), 5u);
    if (get_bool(s[0], "god")) {
      ++gods;
      for (const Json& c : s) ASSERT_TRUE(get_bool(c, "especial") && get_bool(c, "foil") && !get_bool(c, "garantia"));
      // In a god pack all five cards are special, so the rules for ordinary packs below do not
      // apply.
      continue;
    }
    for (int k = 0; k < 4; ++k) ASSERT_FALSE(get_bool(s[k], "especial"));
    std::string r = get_str(especial(s), "rareza");
    ++especiales[r];
    if (sin_full >= Sobres::GARANTIA_FULL) {
      ASSERT_TRUE(Sobres::es_alt(r) && get_bool(especial(s), "garantia"));
    }
    // An alternate art also meets this guarantee, since the full-art guarantee can fall due on the
    // same pack and takes the special slot.
    if (sin_adalid >= Sobres::GARANTIA_ADALID) {
      ASSERT_TRUE(r == "adalid_foil" || Sobres::es_alt(r)) << r;
    }
  }
  EXPECT_EQ(get_int(e, "abiertos"), sobres);
  EXPECT_NEAR(gods, sobres * Sobres::GOD_PACK, 5 * std::sqrt(sobres * Sobres::GOD_PACK));
  EXPECT_GT(especiales["adalid_foil"], (sobres - gods) / 11);  // at least one Adalid in every 11 packs

  // With fresh counters each time no pity applies: the specials follow the table.
  std::map<std::string, int> libres;
  int n = 0;
  for (int i = 0; i < sobres; ++i) {
    Json limpio = Sobres::estado_vacio();
    Json s = Sobres::tirar(limpio, "", Sobres::FIRMADA_EN_ALT, rng);
    if (get_bool(s[0], "god")) continue;
    ++n;
    ++libres[get_str(especial(s), "rareza")];
  }
  // God packs were skipped, so the expected count uses `n` and not the number of packs opened. The
  // square root of the expected count is slightly wider than the exact deviation.
  for (auto& [r, p] : Sobres::PROB) {
    double esperado = p / 100.0 * n;
    EXPECT_NEAR(libres[r], esperado, 5 * std::sqrt(esperado) + 2) << r;
  }
}

TEST_F(SobresTest, PityEdges) {
  Rng rng(7);
  for (int i = 0; i < 300; ++i) {
    Json e = Sobres::estado_vacio();
    e["sin_adalid"] = 10;
    Json s = Sobres::tirar(e, "adalid", 0.025, rng);
    ASSERT_FALSE(get_bool(s[0], "god"));  // forced packs are never god packs
    std::string r = get_str(especial(s), "rareza");
    ASSERT_TRUE(r == "adalid_foil" || Sobres::es_alt(r));
    ASSERT_TRUE(get_bool(especial(s), "garantia"));
    // Whichever rarity comes out, the forced special must be an Adalid, so its counter goes back
    // to 0.
    ASSERT_EQ(Sobres::contar_especiales(s).second, 1);
    EXPECT_EQ(get_int(e, "sin_adalid"), 0);
  }
  // At 60 packs without a full art the special slot must hold an alternate one. When that art
  // belongs to a unit, `sin_full` returns to 0 but `sin_adalid` still goes up from 3 to 4.
  Json e = Sobres::estado_vacio();
  e["sin_full"] = 60;
  e["sin_adalid"] = 3;
  Json s;
  do {
    e["sin_full"] = 60;
    s = Sobres::tirar(e, "", 0.025, rng);
  } while (get_bool(s[0], "god") || get_str(especial(s), "id") == "leonhart");
  EXPECT_TRUE(Sobres::es_alt(get_str(especial(s), "rareza")));
  EXPECT_TRUE(get_bool(especial(s), "garantia"));
  EXPECT_EQ(get_int(e, "sin_full"), 0);
  EXPECT_EQ(get_int(e, "sin_adalid"), 4);  // an alternate art of a unit is no Adalid
}

TEST_F(SobresTest, GodPackCounters) {
  int vistos = 0;
  // God packs are rare, so seeds are tried until 20 have been seen; the upper limit keeps the loop
  // from running on if they never come.
  for (std::uint64_t semilla = 1; semilla < 20000 && vistos < 20; ++semilla) {
    Rng rng(semilla);
    Json e = Sobres::estado_vacio();
    e["sin_adalid"] = 5;
    e["sin_full"] = 3;
    Json s = Sobres::tirar(e, "", 0.025, rng);
    if (!get_bool(s[0], "god")) continue;
    ++vistos;
    auto [alts, adalides] = Sobres::contar_especiales(s);
    // A god pack resets only the counters it satisfies. Without an Adalid special 5 becomes 6, and
    // without an alternate art 3 becomes 4.
    EXPECT_EQ(get_int(e, "sin_adalid"), adalides > 0 ? 0 : 6);
    EXPECT_EQ(get_int(e, "sin_full"), alts > 0 ? 0 : 4);
    EXPECT_EQ(get_int(e, "god_pack"), 1);
    EXPECT_EQ(get_int(e, "abiertos"), 1);
    int por_rareza = 0;
    for (auto& [r, _] : Sobres::PROB) por_rareza += static_cast<int>(get_int(e, r.c_str()));
    // Each rarity has its own counter in the state, and all five cards of the pack are added to
    // them.
    EXPECT_EQ(por_rareza, 5);
  }
  EXPECT_EQ(vistos, 20);
  // An Adalid's alternate art counts as an Adalid special; a unit's does not.
  Json s = Json::array({{{"id", "leonhart"}, {"rareza", "alt"}, {"especial", true}},
                        {{"id", "kael"}, {"rareza", "alt_firmada"}, {"especial", true}},
                        {{"id", "solarion"}, {"rareza", "adalid_foil"}, {"especial", false}}});
  // Leonhart counts in both totals and Kael as an alternate art alone. Solarion is not marked
  // special, so his rarity does not count. That gives 2 and 1.
  EXPECT_EQ(Sobres::contar_especiales(s), std::make_pair(2, 1));
}

// The counter record is kept across all rounds, so the minimum of each product is checked from
// many starting points: one Adalid in 6 packs, one alternate art in a box of 12, or two in a
// double box.
TEST_F(SobresTest, ProductsKeepTheirMinima) {
  Rng rng(99);
  Json e = Sobres::estado_vacio();
  for (int i = 0; i < 2000; ++i) {
    Json bundle = Sobres::abrir_bundle(&e, rng);
    ASSERT_EQ(bundle.size(), 6u);
    int adalides = 0;
    for (const Json& s : bundle) adalides += Sobres::contar_especiales(s).second;
    ASSERT_GE(adalides, 1);
    for (bool doble : {false, true}) {
      Json caja = Sobres::abrir_caja(doble, &e, rng);
      ASSERT_EQ(caja.size(), 12u);
      int alts = 0;
      for (const Json& s : caja) alts += Sobres::contar_especiales(s).first;
      ASSERT_GE(alts, doble ? 2 : 1);
    }
    Json c = Sobres::abrir_case(rng);
    ASSERT_EQ(c.size(), 12u);
    int dobles = 0;
    // A case yields boxes rather than packs, and the `doble` mark sits on the box itself.
    for (const Json& caja : c) dobles += get_bool(caja, "doble");
    ASSERT_GE(dobles, 1);
  }
}

TEST_F(SobresTest, WithoutAlternateArtsTheWholeCatalogueIsThePool) {
  // Removing the pictures after the setup leaves no alternate art to choose from. A forced "alt"
  // must still produce a card, so it draws from all 8 in the catalogue.
  fs::remove_all(base_ / "res" / "assets");
  Rng rng(5);
  std::set<std::string> vistos;
  for (int i = 0; i < 400; ++i) {
    Json e = Sobres::estado_vacio();
    vistos.insert(get_str(especial(Sobres::tirar(e, "alt", 0.5, rng)), "id"));
  }
  EXPECT_EQ(vistos.size(), 8u);
}

TEST_F(SobresTest, LocalTestCountersLiveInTheProfile) {
  archivo_usuario("perfil.json", R"({"sobres_prueba": {"adalid_full": 2, "alt": 1, "abiertos": "x"}})");
  Json& e = Sobres::estado();
  // The old `adalid_full` count is merged into `alt`, 2 + 1 = 3, and the old key disappears. A
  // counter that is not a number starts again at 0.
  EXPECT_EQ(e["alt"], 3);
  EXPECT_FALSE(e.contains("adalid_full"));
  EXPECT_EQ(e["abiertos"], 0);
  Sobres::abrir();
  EXPECT_EQ(perfil_en_disco()["sobres_prueba"]["abiertos"], 1);
  Sobres::abrir_bundle();
  // A bundle adds its 6 packs to the one already opened.
  EXPECT_EQ(perfil_en_disco()["sobres_prueba"]["abiertos"], 7);
  Sobres::reiniciar_prueba();
  EXPECT_EQ(perfil_en_disco()["sobres_prueba"], Sobres::estado_vacio());
}

// `p` refers to the live list, so each call shows up in it directly. An unknown product enters
// only with `mio` true and while not opened; a known one is updated even when `mio` is missing,
// and `mio` false removes it.
TEST_F(SobresTest, OwnedProductCacheRules) {
  Json& p = Sobres::productos();
  Sobres::aplicar({{"codigo", "SB-1"}, {"tipo", "sobre"}, {"estado", "sellado"}});  // no `mio`: not added
  EXPECT_TRUE(p.empty());
  Sobres::aplicar({{"codigo", "SB-1"}, {"tipo", "sobre"}, {"estado", "sellado"}, {"mio", true}});
  Sobres::aplicar({{"codigo", "SB-1"}, {"tipo", "sobre"}, {"estado", "dar"}});  // no `mio`: still ours
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0]["estado"], "dar");
  Sobres::aplicar({{"codigo", "CJ-2"}, {"tipo", "caja"}, {"estado", "abierto"}, {"mio", true}});
  EXPECT_EQ(p.size(), 1u);
  Sobres::aplicar({{"codigo", "SB-1"}, {"mio", false}});
  EXPECT_TRUE(p.empty());
}

TEST_F(SobresTest, OpeningThroughTheServerUpdatesTheCache) {
  Json enviado;
  // Stands in for the server: it keeps the last request in `enviado` and answers at once, so
  // `start` finishes the whole exchange and the result can be read straight away.
  Sobres::poner_pedidor([&](Json req) -> platform::Task<Json> {
    enviado = req;
    Json r = Json::object();
    if (get_str(req, "t") == "cal_prod_mios") {
      r["t"] = "cal_prod_lista";
      r["productos"] = Json::array({{{"codigo", "CJ-AAAA-BBBB"}, {"tipo", "caja"}, {"estado", "sellado"}}});
      r["avisos"] = Json::array({{{"codigo", "SB-X"}}});
    } else {
      r["t"] = "cal_prod_abierto";
      r["p"] = {{"codigo", "CJ-AAAA-BBBB"}, {"tipo", "caja"}, {"estado", "sellado"}, {"mio", true}};
      r["hijos"] = Json::array({{{"codigo", "SB-1"}, {"tipo", "sobre"}, {"estado", "sellado"}, {"mio", true}},
                                {{"codigo", "SB-2"}, {"tipo", "sobre"}, {"estado", "sellado"}, {"mio", true}}});
    }
    co_return r;
  });
  auto t = Sobres::refrescar();
  ASSERT_TRUE(t.start());
  EXPECT_EQ(t.result().size(), 1u);
  EXPECT_EQ(Sobres::productos().size(), 1u);
  auto a = Sobres::abrir_producto("CJ-AAAA-BBBB");
  ASSERT_TRUE(a.start());
  EXPECT_EQ(enviado["codigo"], "CJ-AAAA-BBBB");
  EXPECT_EQ(Sobres::mis_sobres().size(), 2u);
  // The opened box leaves the cache and its two packs take its place, although the reply still
  // describes the box as sealed and owned.
  EXPECT_EQ(Sobres::productos().size(), 2u);
  // With no handler set, a request yields an error reply instead of waiting, and the cache stays
  // as it was. This also drops the handler that refers to the local `enviado`.
  Sobres::poner_pedidor(nullptr);
  auto f = Sobres::canjear("SB-9");
  ASSERT_TRUE(f.start());
  EXPECT_EQ(f.result()["t"], "cal_error");
  EXPECT_EQ(Sobres::productos().size(), 2u);
}

TEST_F(SobresTest, CodesAndOrigins) {
  // Surrounding spaces and lower case are accepted, as typed codes may have both; the prefix must
  // belong to a product.
  EXPECT_TRUE(Sobres::es_codigo_producto("  sb-abcd-efgh "));
  EXPECT_FALSE(Sobres::es_codigo_producto("LMR-1234"));
  EXPECT_EQ(Sobres::codigo_oculto("CJ-ABCD-EFGH"), "CJ-••••-••••");
  EXPECT_EQ(Sobres::codigo_oculto("XYZW"), "XY-••••-••••");
  // The mask keeps the first two characters whatever they are, so a leading hyphen stays and the
  // code is not split at it.
  EXPECT_EQ(Sobres::codigo_oculto("-ABC"), "-A-••••-••••");
  Json it = {{"codigo", "SB-1111-2222"},
             {"origen", {{"tipo", "caja"}, {"codigo", "CJ-3333-4444"}, {"n", 3}, {"de", 12}}}};
  EXPECT_EQ(Sobres::texto_origen(it),
            std::vector<std::string>({"SOBRE DE CAJA DE 12", "Caja CJ-••••-••••  ·  sobre 3 de 12"}));
  // An origin that is not an object means a loose pack. The flag `true` shows the pack's code in
  // full.
  EXPECT_EQ(Sobres::texto_origen({{"codigo", "SB-1111-2222"}, {"origen", ""}}, true),
            std::vector<std::string>({"SOBRE SUELTO", "SB-1111-2222"}));
}

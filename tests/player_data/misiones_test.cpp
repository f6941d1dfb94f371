/*
 * Drives the mission system through a simulated clock and checks what reaches the profile. Tests
 * plant a known mission in a slot, then move the clock, claim, swap or feed in a match summary,
 * and read the result from memory or from the saved profile. Renewal happens lazily inside
 * `actualizar`, so after a clock change a test has to make a call that runs it before a slot shows
 * the new state. Summaries are hand-written JSON, come from a `Seguimiento` fed with single
 * events, or are tracked from a complete engine match. The fixture's profile and clock are shared
 * state within a test, so the order of calls matters.
 */
#include "player_data/misiones.h"

#include <set>

#include "fixture.h"
#include "player_data/coleccion.h"
#include "player_data/seguimiento.h"

using platform::Json;
using platform::json::get_int;
using platform::json::get_str;

class MisionesTest : public PlayerDataTest {
 protected:
  // The fixed clock stands at 08:00 UTC, a renewal boundary.
  static constexpr std::int64_t T0 = 1'800'000'000;
  // Plants mission `id` in slot `dif` with `prog` steps done. `actualizar` has to run first: it
  // brings the slots up to date, so a later refresh does not replace the planted mission as
  // expired. The slot's `exp` is left alone, and nothing is written to disk here.
  void poner(const std::string& dif, const std::string& id, int prog = 0) {
    Misiones::actualizar();
    Json& s = Perfil::datos()["misiones"]["slots"][dif];
    s["id"] = id;
    s["prog"] = prog;
  }
  // Reads through `actualizar`, so a slot whose time has passed is renewed before its progress is
  // returned.
  int prog(const std::string& dif) { return static_cast<int>(get_int(Misiones::actualizar()[dif], "prog")); }
};

TEST_F(MisionesTest, RenewalBoundariesInLocalTime) {
  // Standing exactly on a boundary counts as past it: at 08:00 the next change is 12:00, four
  // hours on, not zero seconds away.
  EXPECT_EQ(Misiones::proximo_cambio(), T0 + 4 * 3600);
  platform::clock::set_fake_tz_offset(3600);  // 09:00 local: next is 12:00 local
  EXPECT_EQ(Misiones::proximo_cambio(), T0 + 3 * 3600);
  // Boundaries follow local time: 05:00 local leads to 08:00 local, three hours ahead.
  platform::clock::set_fake_tz_offset(-3 * 3600);  // 05:00 local, the previous day's date stays
  EXPECT_EQ(Misiones::proximo_cambio(), T0 + 3 * 3600);
  // One second before midnight UTC is 23:59:59 on the 14th, and the offset of -3 h still in force
  // makes it 20:59:59.
  platform::clock::set_fake_now(T0 - 8 * 3600 - 1);  // 20:59:59 local the day before
  EXPECT_EQ(Misiones::hoy(), "2027-01-14");
  // Time already run out still shows one minute, never zero or a negative number.
  EXPECT_EQ(Misiones::texto_tiempo(-5), "1 min");
  // Leftover seconds are dropped and minutes are padded to two digits: 11109 s gives 3 h, 5 min
  // and 9 unused seconds.
  EXPECT_EQ(Misiones::texto_tiempo(3 * 3600 + 5 * 60 + 9), "3 h 05 min");
}

TEST_F(MisionesTest, UnclaimedCompleteSlotIsPaidOnceAtRenewal) {
  // One step completes "f01", so the slot is claimable but deliberately left unclaimed when its
  // time runs out.
  poner("facil", "f01", 1);
  EXPECT_TRUE(Misiones::reclamable("facil"));
  platform::clock::advance(4 * 3600);
  Json slots = Misiones::actualizar();
  EXPECT_NE(slots["facil"]["id"], "f01");
  EXPECT_EQ(slots["facil"]["prog"], 0);
  EXPECT_EQ(Perfil::auras(), 5);
  // A second refresh finds the new mission at 0 and must not pay again; the balance below stays at
  // 5.
  Misiones::actualizar();
  // `tomar_auto` hands over the sum paid automatically and clears it, so the second call gives 0.
  // It reports the payment and does not add to the balance.
  EXPECT_EQ(Misiones::tomar_auto(), 5);
  EXPECT_EQ(Misiones::tomar_auto(), 0);
  EXPECT_EQ(Perfil::auras(), 5);
  EXPECT_EQ(perfil_en_disco()["auras"], 5);
}

// "d01" is complete at 3 steps and pays 40. The second claim returns 0, and the renewal four hours
// later must not treat the claimed slot as unpaid, so `tomar_auto` also gives 0.
TEST_F(MisionesTest, ClaimPaysOnce) {
  poner("dificil", "d01", 3);
  EXPECT_EQ(Misiones::reclamar("dificil"), 40);
  EXPECT_EQ(Misiones::reclamar("dificil"), 0);
  EXPECT_FALSE(Misiones::hay_reclamable());
  platform::clock::advance(4 * 3600);
  Misiones::actualizar();
  EXPECT_EQ(Misiones::tomar_auto(), 0);
  EXPECT_EQ(Perfil::auras(), 40);
}

// A swap draws another mission and drops the 6 steps made, but keeps `exp`, so it cannot be used
// to gain time. The allowance is shared by the slots: after changing "media", "facil" is refused
// until the date moves on.
TEST_F(MisionesTest, OneFreeChangeADayKeepsTheRenewalTime) {
  poner("media", "m04", 6);
  std::int64_t exp = get_int(Misiones::actualizar()["media"], "exp");
  ASSERT_TRUE(Misiones::cambiar("media"));
  Json s = Misiones::actualizar()["media"];
  EXPECT_NE(s["id"], "m04");
  EXPECT_EQ(s["prog"], 0);
  EXPECT_EQ(get_int(s, "exp"), exp);
  EXPECT_FALSE(Misiones::cambiar("facil"));
  EXPECT_FALSE(Misiones::puede_cambiar());
  platform::clock::advance(86400);
  EXPECT_TRUE(Misiones::cambiar("facil"));
}

// The first refresh sets `exp` to T0 + 4 h. With the clock moved back to 02:00 that would be ten
// hours away, so the refresh shortens it to the next boundary, 04:00, which is T0 - 4 h.
TEST_F(MisionesTest, ClockGoingBackPullsTheRenewalBack) {
  Misiones::actualizar();
  platform::clock::set_fake_now(T0 - 6 * 3600);  // 02:00: next boundary 04:00
  Json s = Misiones::actualizar();
  EXPECT_EQ(get_int(s["facil"], "exp"), T0 - 4 * 3600);
}

// A stored id that has no definition, as a profile on disk might hold, is replaced on refresh, so
// later code finds a real mission in the slot.
TEST_F(MisionesTest, SlotWithUnknownMissionIsRedrawn) {
  poner("facil", "zz9", 0);
  EXPECT_FALSE(Misiones::definicion(get_str(Misiones::actualizar()["facil"], "id")).vacia());
}

TEST_F(MisionesTest, ProgressFromSummaries) {
  Json gana_propio = {{"jugar", true}, {"victorias", 1}, {"ganar_propio", true}, {"daño", 3}};
  poner("facil", "f09");
  poner("media", "m04");
  poner("dificil", "d18");
  Json av = Misiones::registrar(gana_propio);
  EXPECT_EQ(prog("facil"), 3);  // "f09" in one match
  EXPECT_EQ(prog("dificil"), 1);
  // "m04" counts cards played, and this summary has no `cartas` key. A missing key counts as no
  // progress, and the slot gets no entry in the returned list, hence two entries for three slots.
  EXPECT_EQ(prog("media"), 0);
  ASSERT_EQ(av.size(), 2u);
  // Entries follow the slot order facil, media, dificil, so with "media" absent index 1 is the
  // hard one. Each holds the progress before and after the match, and the target `n`.
  EXPECT_EQ(av[1], Json({{"dif", "dificil"},
                         {"texto", "Gana 2 partidas con un mazo creado por ti"},
                         {"antes", 0},
                         {"ahora", 1},
                         {"n", 2}}));
  // The second win takes "d18" from 1 to 2, its target.
  Misiones::registrar(gana_propio);
  EXPECT_TRUE(Misiones::reclamable("dificil"));
  poner("dificil", "d01");
  for (int i = 0; i < 3; ++i) Misiones::registrar({{"victorias", 1}});
  EXPECT_EQ(prog("dificil"), 3);
  EXPECT_TRUE(Misiones::registrar({{"victorias", 1}}).empty());  // complete: no more progress
}

// Feeds one invented match, seen from seat 0, into the tracker and checks the summary keys that
// missions read. The order of events matters: turns, life totals and the night start are worked
// out from what came before.
TEST_F(MisionesTest, TrackerSummaryFeedsMissions) {
  Seguimiento seg(0);
  auto kael = Seguimiento::carta_de("kael", true);
  auto anaira = Seguimiento::carta_de("anaira", false);
  seg.evento("sorteo", {{"first", 1}});
  seg.evento("inicio", {{"first", 1}, {"dia", false}});
  seg.evento("turno", {{"p", 1}});
  seg.evento("daño", {{"p", 0}, {"n", 8}}, nullptr, 2);  // life fell to 2
  // The second `turno` event makes this turn 2, so the battles that follow set `batallas_turno2`.
  seg.evento("turno", {{"p", 0}});
  seg.evento("jugar", {{"p", 0}}, &kael);
  seg.evento("jugar", {{"p", 0}}, &anaira);
  // The rival's play must not count: seat 0 played two cards, so `cartas` is 2 and not 3.
  seg.evento("jugar", {{"p", 1}}, &kael);
  seg.evento("ataque", {{"p", 0}}, &kael);
  seg.evento("batalla", {{"p", 0}, {"dia", false}, {"letal", true}});
  seg.evento("batalla", {{"p", 0}, {"dia", false}, {"desafio", true}});
  seg.evento("derrota", {{"p", 1}});
  seg.evento("ciega", {{"p", 1}});
  seg.evento("daño", {{"p", 1}, {"n", 10}}, nullptr, 6);
  Json r = seg.resumen(true, "Fuego", {"Ímpetu", "Armonía"}, "leonhart", true, 3);
  EXPECT_EQ(r["cartas"], 2);
  EXPECT_EQ(r["elites"], 1);
  EXPECT_EQ(r["basicas"], 1);
  EXPECT_EQ(r["kw_Veloz"], 1);            // the Elite copy has its first effect's keyword
  EXPECT_FALSE(r.contains("kw_Sigilo"));  // a Basic copy has none
  EXPECT_EQ(r["ideal_Ímpetu"], 1);
  EXPECT_EQ(r["ataques_veloz"], 1);
  EXPECT_EQ(r["batallas_noche"], 2);
  EXPECT_EQ(r["batallas_turno2"], true);
  EXPECT_EQ(r["desafios_ganados"], 1);
  EXPECT_EQ(r["daño"], 10);
  // The draw for first player is no mission key, so the tracker must not copy the event name into
  // the summary.
  EXPECT_FALSE(r.contains("sorteo"));
  EXPECT_EQ(r["ganar_vida_baja"], true);
  EXPECT_EQ(r["ganar_vida5"], true);
  EXPECT_EQ(r["ganar_segundo"], true);
  EXPECT_EQ(r["ganar_inicio_noche"], true);
  EXPECT_EQ(r["ganar_leonhart"], true);
  EXPECT_EQ(r["ganar_adalid_leonhart"], true);
  EXPECT_EQ(r["racha3"], true);
  // Playing one Elite is enough to make this false, even in a won match.
  EXPECT_EQ(r["ganar_sin_elite"], false);

  poner("facil", "f17");
  poner("media", "m02");
  poner("dificil", "d12");
  EXPECT_EQ(Misiones::registrar(r).size(), 2u);  // no battle was won by Day
  EXPECT_EQ(prog("media"), 1);
  EXPECT_EQ(prog("dificil"), 1);
  EXPECT_EQ(prog("facil"), 0);

  // A lost match still reports that the deck was played, but `victorias` is left out altogether
  // instead of being 0.
  Seguimiento pierde(1);
  Json p = pierde.resumen(false, "Alba", {}, "solarion", false, 0);
  EXPECT_EQ(p["jugar_alba"], true);
  EXPECT_FALSE(p.contains("victorias"));
}

// Nine collection missions are built in, and each sticker with a `mision` block adds a row after
// them. "sin_mision" has none, so the total is 10 and the sticker row comes last. The catalogue
// file is written before the rows are first asked for.
TEST_F(MisionesTest, CollectionMissions) {
  recurso("data/reacciones.json", R"({"pegatinas": [
      {"id": "gorak_ruge", "nombre": "Gorak ruge", "mision": {"id": "p_gorak", "texto": "Gana 1 partida en una torre", "clave": "torre_ganar", "n": 1}},
      {"id": "sin_mision", "nombre": "Nada"}], "frases": []})");
  const auto& filas = Misiones::coleccion_todas();
  ASSERT_EQ(filas.size(), 10u);
  EXPECT_EQ(filas.back().premio_id, "gorak_ruge");
  EXPECT_EQ(Misiones::nombre_premio(filas.back()), "Pegatina: Gorak ruge");
  EXPECT_EQ(Misiones::nombre_premio(filas[7]), "Arte alternativo Leonhart · Alba");
  EXPECT_EQ(Misiones::nombre_premio(filas[0]), "Dorso Original");

  Json gana = {{"victorias", 1}, {"ideales_mazo", {"Ímpetu", "Armonía"}}, {"torre_ganar", 1}};
  Json av = Misiones::registrar_coleccion(gana);
  EXPECT_EQ(Misiones::avance_coleccion(filas[3]).prog, 2);  // c_dianoche: two new Ideals
  // The sticker is won, but 8 stickers are already taken into matches.
  EXPECT_TRUE(Perfil::en_lista(Perfil::datos()["pegatinas_ganadas"], "gorak_ruge"));
  EXPECT_FALSE(Perfil::en_lista(Perfil::datos()["pegatinas"], "gorak_ruge"));
  EXPECT_EQ(av.back()["premio"], "Pegatina: Gorak ruge");
  // "Armonía" was already counted, so the set of Ideals stays at 2 and the mission is missing from
  // the returned list, while the win counter in row 1 still moves to 2.
  Json otra = Misiones::registrar_coleccion({{"victorias", 1}, {"ideales_mazo", {"Armonía"}}});
  EXPECT_EQ(Misiones::avance_coleccion(filas[3]).prog, 2);
  for (const Json& a : otra) EXPECT_NE(a["texto"], "Gana una partida con cada Ideal");
  EXPECT_EQ(Misiones::avance_coleccion(filas[1]).prog, 2);  // c_primer counts wins

  // Completing the Leonhart art mission does three things at once: it adds a copy to the
  // collection, selects the art for that card and saves it in `artes_mision`.
  for (int i = 0; i < 5; ++i) Misiones::registrar_coleccion({{"victorias", 1}, {"ganar_alba", true}});
  EXPECT_TRUE(Misiones::avance_coleccion(filas[7]).hecho);
  EXPECT_EQ(Coleccion::copias("leonhart", "m"), 1);
  EXPECT_EQ(Perfil::datos()["arte_elegido"]["leonhart"], "leonhart_alba");
  EXPECT_TRUE(Perfil::en_lista(perfil_en_disco()["artes_mision"], "leonhart_alba"));
}

// The packaged reactions: the starter stickers and phrases are in the catalogue, and every
// sticker mission counts a key that match summaries carry.
TEST(ReaccionesDatos, PackagedCatalogueFitsTheMissions) {
  platform::paths::set_resource_root(LMR_SOURCE_ROOT);
  Misiones::reiniciar_para_pruebas();
  auto texto = platform::paths::read_resource("data/reacciones.json");
  ASSERT_TRUE(texto);
  Json r = platform::json::parse(*texto).value_or(Json());
  for (const std::string& f : Perfil::FRASES_INICIALES) EXPECT_TRUE(Perfil::en_lista(r["frases"], f)) << f;
  EXPECT_EQ(r["frases"].size(), 20u);
  std::set<std::string> ids;
  for (const Json& p : r["pegatinas"]) ids.insert(get_str(p, "id"));
  for (const std::string& p : Perfil::PEGATINAS_INICIALES) EXPECT_TRUE(ids.count(p)) << p;
  const std::set<std::string> claves = {"cartas",      "furias", "kw_Sigilo",        "ciegas",         "torre_ganar",
                                        "torre_piso4", "letal",  "desafios_ganados", "batallas_noche", "victorias"};
  const auto& filas = Misiones::coleccion_todas();
  // Without this check the loop below could pass by running zero times.
  ASSERT_GT(filas.size(), 9u);
  for (std::size_t i = 9; i < filas.size(); ++i) {
    EXPECT_TRUE(claves.count(filas[i].clave)) << filas[i].id;
    EXPECT_GT(filas[i].n, 0);
    EXPECT_NE(Misiones::nombre_pegatina(filas[i].premio_id), filas[i].premio_id);
  }
  Misiones::reiniciar_para_pruebas();
}

#if __has_include("../engine/sim.h")
#include "../engine/sim.h"

// A whole headless match between two random seats, tracked for seat 0, feeds the missions.
TEST_F(MisionesTest, RealMatchSummaryFeedsMissions) {
  for (std::uint64_t semilla : {3u, 8u, 21u}) {
    engine::Game g;
    ASSERT_TRUE(g.load_data(std::string(LMR_SOURCE_ROOT) + "/data/cartas.json"));
    ASSERT_TRUE(g.setup("Alba", "Crepúsculo", "Ana", "IA", static_cast<std::int64_t>(semilla)));
    // Different seeds keep the two seats from drawing the same random stream.
    engine::sim::RandomController c0(semilla), c1(semilla + 1);
    g.controllers = {&c0, &c1};
    Seguimiento seg(g, 0);
    int jugadas = 0, ataques = 0, danio = 0;
    auto cuenta = g.evento.connect([&](const engine::Event& e) {
      if (e.type == engine::EventType::jugar && e.p == 0) ++jugadas;
      if (e.type == engine::EventType::ataque && e.p == 0) ++ataques;
      if (e.type == engine::EventType::dano && e.p == 1) danio += e.n;
    });
    auto t = g.run();
    ASSERT_TRUE(t.start());
    cuenta.disconnect();
    bool gano = g.winner == 0;
    Json r = seg.resumen(gano, "Alba", {"Ímpetu", "Armonía"}, "leonhart", false, gano ? 1 : 0);
    EXPECT_EQ(get_int(r, "cartas"), jugadas);
    EXPECT_EQ(get_int(r, "ataques"), ataques);
    EXPECT_EQ(get_int(r, "daño"), danio);
    int unidades = static_cast<int>(get_int(r, "basicas") + get_int(r, "elites"));
    EXPECT_TRUE(unidades == jugadas || unidades == jugadas - 1);  // the Adalid is no unit
    EXPECT_EQ(r.contains("victorias"), gano);
    EXPECT_EQ(r["jugar_alba"], true);
    // Planting the missions again puts progress back to 0, since earlier seeds have already
    // advanced these slots.
    poner("facil", "f01");
    poner("media", "m04");
    Misiones::registrar(r);
    EXPECT_EQ(prog("facil"), 1);
    // "m04" stops at its target of 10: 14 cards played give 10, and 6 give 6.
    EXPECT_EQ(prog("media"), std::min(10, jugadas));
  }
}
#endif

// A claim or swap that cannot be written is undone in memory too, so the reward is still there to
// claim once saving works, and the day's change is not used up.
TEST_F(MisionesTest, ClaimThatCannotBeSavedIsNotCountedDone) {
  poner("facil", "f01", 1);
  std::ofstream(base_ / "bloqueo") << "x";
  // `bloqueo` is a plain file, so no folder can be created below it and every save fails.
  platform::paths::set_user_dir((base_ / "bloqueo" / "sub").string());
  EXPECT_EQ(Misiones::reclamar("facil"), 0);
  EXPECT_FALSE(Misiones::cambiar("media"));
  EXPECT_TRUE(Misiones::reclamable("facil"));
  EXPECT_TRUE(Misiones::puede_cambiar());
  EXPECT_EQ(Perfil::auras(), 0);
  platform::paths::set_user_dir((base_ / "user").string());
  EXPECT_EQ(Misiones::reclamar("facil"), 5);
  EXPECT_EQ(perfil_en_disco()["auras"], 5);
}

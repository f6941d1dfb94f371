// The ranked-ladder store: first start, results across a restart, seasons, ranking, retries.
#include "player_data/clasificatoria.h"

#include "fixture.h"
#include "red/stores/clasificatoria_srv.h"

using namespace red::tiendas;
namespace C = Clasificatoria;

namespace {
// A season lasts 91 days, 7,862,400 seconds. The season test uses it both to move the clock and to
// compute the expected end date, so it has to agree with the length the store works with.
constexpr std::int64_t TEMPORADA = 91LL * 86400;
}

// Nothing but the load happens before the disk is read, so loading with no file present must
// itself write one. Without that, a restart before the first result would begin the season again.
TEST_F(TiendaTest, FirstStartWritesTheSeasonStartAtOnce) {
  TiendaClasif t(ruta("clasificatoria.json"), reloj_);
  t.cargar();
  Json d = en_disco("clasificatoria.json");
  EXPECT_EQ(d["inicio"], ahora_);
  EXPECT_TRUE(d["jugadores"].empty());
  EXPECT_TRUE(log_tiene("[servidor] Clasificatoria: 0 jugadores, Temporada 1.")) << log_entero();
}

// The inner scope destroys the first store, so the second one can learn the results only from the
// file.
TEST_F(TiendaTest, RankedResultsSurviveARestart) {
  {
    TiendaClasif t(ruta("clasificatoria.json"), reloj_);
    t.cargar();
    // The second argument is the index of the winning seat: 0 makes Ana win here, and the
    // failed-write test passes 1 to make Beto win. The messages come back in seat order.
    auto msgs = t.aplicar({{7, "Ana"}, {9, "Beto"}}, 0, true);
    ASSERT_TRUE(msgs[0] && msgs[1]);
    EXPECT_EQ((*msgs[0])["t"], "rango");
    EXPECT_EQ((*msgs[0])["resultado"]["delta"], 25);
    EXPECT_EQ((*msgs[0])["resultado"]["antes"], 0);
    EXPECT_EQ((*msgs[0])["abierta"], true);
    // Beto starts with no points, so the check only asks that a defeat never adds any, not how
    // much it takes away.
    EXPECT_LT((*msgs[1])["resultado"]["delta"].get<int>(), 1);
    EXPECT_TRUE(log_tiene("Clasificatoria: Ana gana (+25) → ")) << log_entero();
    EXPECT_TRUE(log_tiene("Clasificatoria: Beto pierde ("));
  }
  TiendaClasif t(ruta("clasificatoria.json"), reloj_);
  t.cargar();
  EXPECT_TRUE(log_tiene("Clasificatoria: 2 jugadores, Temporada 1."));
  Json ana = t.rango(7, "Ana", false);
  EXPECT_EQ(ana["pts"], 25);
  EXPECT_EQ(ana["ganadas"], 1);
  EXPECT_EQ(ana["racha"], 1);
  // The result block belongs to the message sent when a match is scored; a plain read of the rank
  // leaves it out.
  EXPECT_FALSE(ana.contains("resultado"));
  EXPECT_EQ(t.rango(9, "Beto", false)["perdidas"], 1);
}

TEST_F(TiendaTest, BotsGuestsAndEmptySeatsAreSkippedButTheHumanIsScored) {
  TiendaClasif t(ruta("clasificatoria.json"), reloj_);
  t.cargar();
  TiendaClasif::Asiento bot{0, "Bot", true};
  auto msgs = t.aplicar({bot, {5, "Ana"}}, 0, true);
  // A skipped seat keeps its slot as an empty value, so index 1 still means Ana.
  EXPECT_FALSE(msgs[0]);
  ASSERT_TRUE(msgs[1]);
  EXPECT_EQ(en_disco("clasificatoria.json")["jugadores"]["5"]["perdidas"], 1);
  EXPECT_FALSE(t.atender(0, "Invitado", {{"t", "rango"}}, true));  // a guest gets nothing
  EXPECT_EQ((*t.atender(0, "Invitado", {{"t", "ranking"}}, true))["t"], "ranking");
  EXPECT_EQ(t.division(0, "Invitado"), 0);
}

TEST_F(TiendaTest, SeasonRollsOnceWithTheInjectedClock) {
  // The season start equals the fixture's clock, so both records belong to the current season. The
  // second has no "pts" and neither has "racha", which makes the reads below depend on defaults
  // for absent fields.
  escribir("clasificatoria.json", R"({"inicio": 1800000000, "jugadores": {
     "1": {"div": 30, "pts": 0, "gm_pts": 120, "temporada": 1, "mejor": 30, "nombre": "Vieja"},
     "2": {"div": 29, "gm_pts": 80, "temporada": 1, "mejor": 29, "nombre": "Otra"}}})");
  TiendaClasif t(ruta("clasificatoria.json"), reloj_);
  t.cargar();
  // Season 1: both Grand Masters are ranked; the record without gm_pts gets it.
  EXPECT_EQ(t.ranking()["lista"].size(), 2u);
  EXPECT_EQ(t.rango(1, "Vieja", true)["posicion"], 1);
  EXPECT_EQ(t.estado(2, "Otra")["racha"], 0);

  // Three whole seasons and 10 seconds have passed since the start, which gives season 3 + 1 = 4.
  ahora_ += 3 * TEMPORADA + 10;  // three seasons later
  EXPECT_EQ(t.temporada(), 4);
  EXPECT_EQ(t.ranking()["lista"].size(), 0u);  // nobody read this season yet
  // Reading a record is what brings it up to date. It drops from division 30 to 25 once, not once
  // per season passed, and its history gains a single entry, for the season it was last stored in.
  Json r = t.rango(1, "Vieja", true);
  EXPECT_EQ(r["temporada"], 4);
  EXPECT_EQ(r["div"], 25);
  EXPECT_EQ(r["gm_pts"], 0);
  EXPECT_EQ(r["fin_temporada"], 1800000000LL + 4 * TEMPORADA);
  EXPECT_EQ(r["historial"], Json::parse(R"([{"temporada": 1, "mejor": 30}])"));
  EXPECT_EQ(r["titulos"], Json::parse(R"(["Gran Maestro · Temporada 1"])"));
  EXPECT_FALSE(r.contains("posicion"));
  // Read again: nothing more changes.
  EXPECT_EQ(t.rango(1, "Vieja", true)["div"], 25);
}

TEST_F(TiendaTest, RankingKeepsTheFiftyBestOfTheSeason) {
  Json jug = Json::object();
  for (int i = 1; i <= 60; ++i)
    jug[std::to_string(i)] = {
        {"div", 29}, {"gm_pts", i}, {"temporada", 1}, {"mejor", 29}, {"nombre", con_numero("G", i)}};
  jug["99"] = {{"div", 12}, {"temporada", 1}};
  // Points run from 1 to 60, so the fifty best are 60 down to 11, and player 58 is third behind 60
  // and 59. Player 99 is in division 12, so the position is 0.
  escribir("clasificatoria.json", Json{{"inicio", ahora_}, {"jugadores", jug}}.dump());
  TiendaClasif t(ruta("clasificatoria.json"), reloj_);
  t.cargar();
  Json l = t.ranking()["lista"];
  ASSERT_EQ(l.size(), 50u);
  EXPECT_EQ(l[0], Json::parse(R"({"nombre": "G60", "pts": 60})"));
  EXPECT_EQ(l[49]["pts"], 11);
  EXPECT_EQ(t.posicion_gm(58), 3);
  EXPECT_EQ(t.posicion_gm(99), 0);
}

TEST_F(TiendaTest, ALadderWriteThatFailsIsRetried) {
  TiendaClasif t(ruta("clasificatoria.json"), reloj_);
  t.cargar();
  // The block comes after the load, because the load writes the file too and would otherwise be
  // the write that fails.
  bloquear("clasificatoria.json");
  t.aplicar({{7, "Ana"}, {9, "Beto"}}, 1, true);
  EXPECT_TRUE(t.archivo().pendiente());
  EXPECT_TRUE(log_tiene("No se pudo guardar clasificatoria.json"));
  permitir("clasificatoria.json");
  EXPECT_TRUE(t.reintentar());
  EXPECT_EQ(en_disco("clasificatoria.json")["jugadores"]["9"]["ganadas"], 1);
}

TEST_F(TiendaTest, ChallengeVerdictReachesThePlayerOnlyWhenCounted) {
  std::vector<Json> pedidos;
  auto servicio = [&](Json respuesta) {
    // The reply is captured by copy because it is a parameter of the outer lambda and is gone once
    // that returns; the list of requests outlives both, so a reference is enough.
    return [&, respuesta](std::string ruta, Json cuerpo) -> platform::Task<Json> {
      // The path is stored inside the recorded body, so one comparison checks the address and the
      // contents together.
      cuerpo["_ruta"] = ruta;
      pedidos.push_back(cuerpo);
      co_return respuesta;
    };
  };
  auto r = correr(
      resultado_torneo(servicio({{"ok", true}, {"contada", true}, {"puntos", 3}}), "tok", "Ana", true, "partida", 7));
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["t"], "torneo_res");
  EXPECT_EQ((*r)["por_bloque"], 10);
  EXPECT_EQ(pedidos[0], Json::parse(R"({"token": "tok", "gano": true, "motivo": "partida", "rondas": 7,
                                         "_ruta": "interno/torneo"})"));
  EXPECT_TRUE(log_tiene("Reto: Ana gana (partida) → +3."));
  // A result that does not count gives the player no message, yet it still leaves a line in the
  // log.
  EXPECT_FALSE(correr(resultado_torneo(servicio({{"ok", false}}), "tok", "Beto", false, "rendición", 3)));
  EXPECT_TRUE(log_tiene("Reto: Beto pierde (rendición) → no cuenta."));
  EXPECT_EQ(log_entero().find("tok"), std::string::npos);
}

// The pacer's dispatch and the table-wide effects headless: banners one at a time, the
// medallions through a round, the shake's settings, the battle banner, the verdicts, the clash's
// length and its stop, the debug line, the challenge destination, and the room told that the
// opening is over whatever the effects setting.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "fixture.h"
#include "match/widgets.h"
#include "match_fx/cinta.h"
#include "match_fx/medallon.h"
#include "platform/core/text.h"

using engine::PlayerState;
using match_fx::Cinta;

namespace {
struct DespachoTest : EfxTest {
  std::vector<Cinta*> cintas() {
    std::vector<Cinta*> v;
    for (auto& ch : efx->children())
      if (auto* c = dynamic_cast<Cinta*>(ch.get()); c && !c->is_queued_for_deletion()) v.push_back(c);
    return v;
  }
  // Runs a task and counts the frames until it finishes (at most n).
  int cuadros_hasta_fin(platform::Task<void> t, int n = 600) {
    platform::TaskScope s;
    if (s.spawn(std::move(t))) return 0;
    for (int i = 1; i <= n; ++i) {
      frame();
      if (s.running() == 0) return i;
    }
    return -1;
  }
  // Two tokens facing each other in the left zone: a of seat 0 attacks d of seat 1.
  std::pair<int, int> batalla(const char* ida = "marina", const char* idd = "kraivus") {
    int a = poner(ida, 0, &PlayerState::field), d = poner(idd, 1, &PlayerState::field);
    g().combat.active = true;
    g().combat.n = 1;
    g().combat.slots[0] = {a, d, 0, false};
    refrescar();
    return {a, d};
  }
};

class Sala : public match::CanalSala {
 public:
  bool abierta = true;
  std::vector<std::string> enviados;
  bool puede_enviar() const override { return abierta; }
  void enviar(const platform::Json& msg) override { enviados.push_back(msg.dump()); }
};
}  // namespace

TEST_F(DespachoTest, BannersShowOneAtATimeInQueueOrder) {
  refrescar();
  efx->banner("¡BATALLA!", "", match_fx::GOLD);
  efx->banner("TURNO RIVAL", "", match_fx::RED);
  efx->banner("TU TURNO", "", match_fx::GOLD);
  std::vector<std::string> vistos;
  int max_a_la_vez = 0;
  for (int i = 0; i < 60 * 5; ++i) {
    frame();
    auto cs = cintas();
    max_a_la_vez = std::max(max_a_la_vez, int(cs.size()));
    for (auto* c : cs)
      if (vistos.empty() || vistos.back() != c->titulo) vistos.push_back(c->titulo);
  }
  EXPECT_EQ(max_a_la_vez, 1);
  EXPECT_EQ(vistos, (std::vector<std::string>{"¡BATALLA!", "TURNO RIVAL", "TU TURNO"}));
  EXPECT_FALSE(efx->banner_ocupado());
}

TEST_F(DespachoTest, TurnBannersHoldThePacerUntilTheQueueIsEmpty) {
  refrescar();
  efx->banner("¡BATALLA!", "", match_fx::GOLD);
  EXPECT_FALSE(efx->banner_hold()) << "a battle banner alone never holds the pacer";
  g().turn_count = 2;
  g().current = 1;
  refrescar(1);
  EXPECT_TRUE(efx->banner_hold());
  // 1.23 s a banner at dk 1: both have shown by 2.5 s.
  durante(2.3);
  EXPECT_TRUE(efx->banner_hold());
  durante(0.3);
  EXPECT_FALSE(efx->banner_hold());
}

TEST_F(DespachoTest, AFreedRibbonGivesTheHoldBack) {
  refrescar();
  g().turn_count = 2;
  g().current = 1;
  refrescar();
  ASSERT_TRUE(efx->banner_hold());
  auto cs = cintas();
  ASSERT_EQ(cs.size(), 1u);
  cs[0]->queue_free();
  frame(2);
  EXPECT_FALSE(efx->banner_hold()) << "the queue ran out with the only banner gone";
  EXPECT_FALSE(efx->banner_ocupado());
}

TEST_F(DespachoTest, SideBannersComeFromTheirSides) {
  refrescar();
  Rect zr = efx->_node_rect(m->battle_zone_panel);
  for (bool rival : {true, false}) {
    efx->banner(rival ? "TURNO RIVAL" : "TU TURNO", "", match_fx::GOLD);
    frame(2);
    auto cs = cintas();
    ASSERT_EQ(cs.size(), 1u);
    Rect r = efx->_node_rect(cs[0]);
    EXPECT_EQ(r.center().y < zr.center().y, rival);
    EXPECT_EQ(r.left() > zr.left() + 30, rival) << "slides in from the right for the rival";
    EXPECT_NEAR(r.size.y, 82, 0.5);
    durante(1.3);
  }
  // Spectating, every turn banner reads the player's name and stands below.
  m->modo_espectador = true;
  g().players[1].nombre = "Ñoño";
  g().turn_count = 2;
  g().current = 1;
  refrescar();
  auto cs = cintas();
  ASSERT_EQ(cs.size(), 1u);
  EXPECT_EQ(cs[0]->titulo, "TURNO DE ÑOÑO");
  EXPECT_GT(efx->_node_rect(cs[0]).center().y, zr.center().y);
}

TEST_F(DespachoTest, MedallionsThroughARound) {
  auto* m0 = dynamic_cast<match_fx::MedallonCiclo*>(m->ciclo_meds[0]);
  auto* m1 = dynamic_cast<match_fx::MedallonCiclo*>(m->ciclo_meds[1]);
  ASSERT_TRUE(m0 && m1);
  g().round_num = 0;
  g().turn_count = 0;
  refrescar();
  EXPECT_EQ(m0->encendido + m1->encendido, 0.f) << "round 0: both dark";
  // Round 1 by night, first player's turn: the first medallion lights after a dark beat.
  g().round_num = 1;
  g().turn_count = 1;
  g().is_day = false;
  refrescar();
  EXPECT_EQ(efx->ciclo_dia(), 0);
  EXPECT_EQ(efx->ciclo_lado(), 0);
  durante(0.3);
  EXPECT_TRUE(m0->dia) << "still the old symbol during the beat";
  durante(1.0);
  EXPECT_FALSE(m0->dia);
  EXPECT_FLOAT_EQ(m0->encendido, 1.f);
  EXPECT_FLOAT_EQ(m1->encendido, 0.f);
  // The second turn of the round: the second lights, the first goes dark.
  g().turn_count = 2;
  g().current = 1;
  refrescar();
  durante(1.0);
  EXPECT_FLOAT_EQ(m0->encendido, 0.f);
  EXPECT_FLOAT_EQ(m1->encendido, 1.f);
  EXPECT_FALSE(m1->dia);
  // Effects off: every rebuild sets them as the match stands, at once.
  durante(3.0);
  m->anim_speed = 0.02;
  g().turn_count = 3;
  g().round_num = 2;
  g().is_day = true;
  g().current = 0;
  refrescar(1);
  EXPECT_TRUE(m0->dia);
  EXPECT_FLOAT_EQ(m0->encendido, 1.f);
  EXPECT_FLOAT_EQ(m1->encendido, 0.f);
  EXPECT_FALSE(efx->banner_hold());
}

TEST_F(DespachoTest, ShakeNeedsFullEffectsAndTheShakeSetting) {
  struct Caso {
    bool completos, temblor, mueve;
  } casos[] = {{true, true, true}, {false, true, false}, {true, false, false}};
  refrescar();
  for (auto& c : casos) {
    Ajustes::efectos_completos = c.completos;
    Ajustes::temblor = c.temblor;
    efx->shake(10, 0.3f);
    bool movido = false;
    for (int i = 0; i < 10; ++i) {
      frame();
      movido = movido || m->board->position() != Vec2(0, 0);
    }
    EXPECT_EQ(movido, c.mueve) << c.completos << c.temblor;
    durante(0.4);
    EXPECT_EQ(m->board->position(), Vec2(0, 0)) << "the board ends at rest";
  }
}

// The board shakes by whole pixels: no frame shows it a fraction of a pixel off (which blurs every
// card and has the whole window drawn again), and a shake too faint to reach half a pixel leaves
// the board at rest.
TEST_F(DespachoTest, ShakeMovesTheBoardByWholePixels) {
  refrescar();
  Ajustes::efectos_completos = true;
  Ajustes::temblor = true;
  struct Caso {
    float fuerza;
    bool mueve;
  } casos[] = {{10, true}, {3.3f, true}, {0.35f, false}};
  for (auto& c : casos) {
    efx->shake(c.fuerza, 0.3f);
    bool movido = false;
    for (int i = 0; i < 20; ++i) {
      frame();
      Vec2 p = m->board->position();
      EXPECT_EQ(p, Vec2(std::round(p.x), std::round(p.y))) << c.fuerza << " frame " << i;
      movido = movido || p != Vec2(0, 0);
    }
    EXPECT_EQ(movido, c.mueve) << c.fuerza;
    EXPECT_EQ(m->board->position(), Vec2(0, 0)) << "the board ends at rest";
  }
}

TEST_F(DespachoTest, BattleBannerTitles) {
  refrescar();
  struct Caso {
    std::vector<int> pares;
    std::string titulo;
  } casos[] = {{{1, 2, 3, 0}, "¡BATALLA!"}, {{1, 2, 3, 4}, "¡DOBLE BATALLA!"}, {{1, 0, 3, 0}, ""}, {{1}, ""}};
  for (auto& c : casos) {
    engine::Fx f;
    f.kind = engine::FxKind::escena_batalla;
    f.list = c.pares;
    EXPECT_EQ(cuadros_hasta_fin(efx->fx(g(), f)), 0) << "the banner is not waited for";
    frame(2);
    auto cs = cintas();
    EXPECT_EQ(cs.empty() ? "" : cs[0]->titulo, c.titulo);
    durante(1.3);
  }
}

TEST_F(DespachoTest, VerdictTexts) {
  // A catalogue whose two test units carry accented names.
  auto bytes = platform::paths::read_resource("data/cartas.json");
  auto j = platform::json::parse(*bytes);
  for (auto& c : (*j)["cartas"])
    if (c["id"] == "marina") c["nombre"] = "Ámbar Núñez";
  auto db = std::make_shared<engine::CardDb>();
  engine::DeckMap decks;
  ASSERT_TRUE(db->load_json(*j, &decks));
  g().load_db(db, &decks);
  struct Caso {
    int fa, fd;
    bool letal_a;
    std::string texto;
  } casos[] = {
      {3, 3, false, "¡EMPATE!"},
      {2, 5, true, "¡AMBAS CAEN!"},
      {5, 2, false, "¡GANA ÁMBAR NÚÑEZ!"},
      {-1, 2, false, "¡GANA KRAIVUS!"},
  };
  for (auto& c : casos) {
    int a = g().new_card("marina", 0, false), d = g().new_card("kraivus", 1, false);
    g().card(a).base = c.fa;
    g().card(d).base = c.fd;
    if (c.letal_a) g().card(a).kw_perm.add(engine::Kw::Letal);
    g().players[0].field = {a};
    g().players[1].field = {d};
    auto r = efx->_esc_resultado(a, d);
    EXPECT_EQ(r.texto, c.texto);
    EXPECT_EQ(r.sa, c.fa) << "shown unchanged, below zero too";
  }
}

TEST_F(DespachoTest, ClashLastsItsTimeAndGivesTheTokensBackAtRest) {
  struct Caso {
    double velocidad, segundos;
  } casos[] = {{2.0, 1.58}, {0.75, 1.58 * (0.45 + 0.55 * 0.375)}};
  for (auto& c : casos) {
    SCOPED_TRACE(c.velocidad);
    TearDown();
    SetUp();
    m->anim_speed = c.velocidad;
    auto [a, d] = batalla();
    platform::TaskScope s;
    s.spawn(m->battle_fx(g(), a, d));
    // The battle rebuilt the table first: these are the views the clash took over.
    ui::Weak<match::CardView> va(efx->_vista_ficha(a)), vd(efx->_vista_ficha(d));
    ASSERT_TRUE(va.valid() && vd.valid());
    Vec2 casa = va->child(0)->as_control()->position();
    int n = 0;
    bool movida = false;
    while (s.running() && n < 600) {
      frame();
      ++n;
      movida = movida || va->child(0)->as_control()->position() != casa;
    }
    EXPECT_NEAR(n / 60.0, c.segundos, 1.5 / 60);
    EXPECT_TRUE(movida);
    for (auto& v : {va, vd}) {
      ASSERT_TRUE(v.valid());
      EXPECT_EQ(v->z_index, 0);
      EXPECT_EQ(v->scale, Vec2(1, 1));
      EXPECT_FLOAT_EQ(v->rotation, 0.f);
    }
    EXPECT_EQ(va->child(0)->as_control()->position(), casa);
  }
}

TEST_F(DespachoTest, ClashStopsWhenAViewIsFreedAndGivesTheOtherBack) {
  auto [a, d] = batalla();
  platform::TaskScope s;
  s.spawn(m->battle_fx(g(), a, d));
  ui::Weak<match::CardView> wa(efx->_vista_ficha(a));
  auto* vd = efx->_vista_ficha(d);
  ASSERT_TRUE(wa.valid() && vd);
  durante(0.4);
  EXPECT_NE(wa->scale, Vec2(1, 1)) << "mid-clash";
  vd->queue_free();
  frame(12);
  EXPECT_EQ(s.running(), 0u);
  EXPECT_EQ(wa->scale, Vec2(1, 1));
  EXPECT_EQ(wa->z_index, 0);
}

TEST_F(DespachoTest, DebugLineOncePerClashFallbackIncluded) {
  auto [a, d] = batalla();
  int sola = poner("elara", 0, &PlayerState::hand);  // no token on the table
  refrescar();
  setenv("DEBUG_CHOQUE", "1", 1);
  testing::internal::CaptureStdout();
  cuadros_hasta_fin(efx->battle_fx(g(), a, d));
  int n = cuadros_hasta_fin(efx->battle_fx(g(), a, sola));
  std::string out = testing::internal::GetCapturedStdout();
  unsetenv("DEBUG_CHOQUE");
  EXPECT_NEAR(n / 60.0, 0.6, 2.0 / 60) << "the fallback: a hit and the verdict";
  std::vector<std::string> lineas;
  for (std::size_t i = 0, j; (j = out.find('\n', i)) != std::string::npos; i = j + 1) lineas.push_back(out.substr(i, j - i));
  ASSERT_EQ(lineas.size(), 2u) << out;
  EXPECT_EQ(lineas[0].substr(lineas[0].find(" vistas=")), " vistas=true/true");
  EXPECT_EQ(lineas[1].substr(lineas[1].find(" vistas=")), " vistas=true/false");
  EXPECT_EQ(lineas[0].rfind("CHOQUE cuadro=", 0), 0u);
}

TEST_F(DespachoTest, ChallengeDestination) {
  int a = poner("marina", 0, &PlayerState::field), t = poner("kraivus", 1, &PlayerState::field);
  int propia = poner("elara", 0, &PlayerState::field);
  refrescar();
  EXPECT_TRUE(efx->_destino_desafio(a, t).empty()) << "no combat";
  g().combat.active = true;
  g().combat.n = 1;
  g().combat.slots[0] = {a, 0, -1, true};
  Rect caja = efx->_node_rect(m->zone_boxes[0][0]);
  Rect r = efx->_destino_desafio(a, t);
  EXPECT_EQ(r.size, Vec2(104, 104));
  EXPECT_EQ(r.center(), caja.center()) << "a slot without a zone counts as the left one";
  EXPECT_EQ(efx->_destino_desafio(a, propia).center(), efx->_node_rect(m->zone_boxes[0][1]).center());
  EXPECT_TRUE(efx->_destino_desafio(t, a).empty()) << "no slot with that attacker";
}

TEST_F(DespachoTest, TheRoomHearsTheOpeningIsOverWithEffectsOnAndOff) {
  engine::Fx f;
  f.kind = engine::FxKind::dialogo;
  for (double velocidad : {2.0, 0.02}) {
    SCOPED_TRACE(velocidad);
    m->anim_speed = velocidad;
    auto sala = std::make_shared<Sala>();
    efx->canal = sala;
    // With effects on, the champions' exchange plays first (its lines end by their reading time).
    constexpr int DIALOGO = 60 * 40;
    int n = cuadros_hasta_fin(m->fx(g(), f), DIALOGO);
    if (velocidad > 1) EXPECT_GT(n, 0); else EXPECT_EQ(n, 0);
    EXPECT_EQ(sala->enviados, std::vector<std::string>{R"({"t":"intro_listo"})"});
    // Another kind says nothing; a closed connection drops the message.
    f.kind = engine::FxKind::sorteo;
    cuadros_hasta_fin(m->fx(g(), f), DIALOGO);
    f.kind = engine::FxKind::dialogo;
    sala->abierta = false;
    cuadros_hasta_fin(m->fx(g(), f), DIALOGO);
    EXPECT_EQ(sala->enviados.size(), 1u);
  }
  // A match against the computer has no room: nothing is sent and nothing fails.
  efx->canal.reset();
  EXPECT_EQ(cuadros_hasta_fin(m->fx(g(), f)), 0);
}

TEST_F(DespachoTest, WithEffectsOffEveryStagingReturnsAtOnce) {
  auto [a, d] = batalla();
  m->anim_speed = 0.02;
  for (auto k : {engine::FxKind::directo, engine::FxKind::desafio, engine::FxKind::furia, engine::FxKind::marca,
                 engine::FxKind::escena_batalla, engine::FxKind::dado}) {
    engine::Fx f;
    f.kind = k;
    f.a = a;
    f.b = d;
    f.seat = 1;
    f.list = {a, d};
    EXPECT_EQ(cuadros_hasta_fin(m->fx(g(), f)), 0) << int(k);
  }
  EXPECT_EQ(cuadros_hasta_fin(m->battle_fx(g(), a, d)), 0);
  EXPECT_TRUE(cintas().empty());
}

TEST_F(DespachoTest, DirectHitAndChallengeHandTheirCardsBack) {
  auto [a, d] = batalla();
  std::string zona = "zone:" + std::to_string(a);
  int n = cuadros_hasta_fin(efx->direct_attack(a, 1));
  // The caller goes on as the return begins: 0.36 s at dk 1, stretched a little by the hit-stop.
  EXPECT_NEAR(n / 60.0, 0.36, 3.0 / 60);
  EXPECT_TRUE(efx->oculta(zona)) << "the card image is on its way back";
  durante(0.5);
  EXPECT_FALSE(efx->oculta(zona));
  EXPECT_DOUBLE_EQ(platform::loop().time_scale, 1.0);
  // A challenge: the target is dragged as a red ghost, its own view hidden under it meanwhile.
  int t = poner("elara", 1, &PlayerState::field);
  refrescar();
  durante(2.0);  // its entry (a rival's reveal) has landed
  n = cuadros_hasta_fin(efx->desafio_cadena(a, t, [] { return Rect{{600, 500}, {104, 104}}; }));
  EXPECT_NEAR(n / 60.0, 2 / 60.0 + 0.3 + 0.3 + 0.6 + 0.25, 6.0 / 60);
  ASSERT_NE(efx->fantasma_desafio(), nullptr);
  Vec2 c = efx->_node_rect(efx->fantasma_desafio()).center();
  EXPECT_NEAR(c.x, 652, 1);
  EXPECT_NEAR(c.y, 552, 1);
  EXPECT_TRUE(efx->oculta("field:" + std::to_string(t)));
  // The next rebuild takes over from the ghost.
  durante(0.1);
  refrescar();
  EXPECT_EQ(efx->fantasma_desafio(), nullptr);
  EXPECT_FALSE(efx->oculta("field:" + std::to_string(t)));
}

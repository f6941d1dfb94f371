// Whole matches between two computer opponents with the screen as their pacer and every effect
// on, headless: the match reaches its end, nothing holds the pacer for good, no card is left
// hidden, the time scale is back at 1, and freeing the screen mid-match leaves nothing behind.
#include <gtest/gtest.h>

#include "engine/ai.h"
#include "fixture.h"

namespace {
class Partida : public match::Main {
 public:
  engine::AI a{engine::AI::NORMAL, 3}, b{engine::AI::NORMAL, 4};
  std::unique_ptr<engine::Game> g;
  platform::TaskScope partida;
  double velocidad = 0.75;
  std::int64_t semilla = 11;
  bool acabada = false;
  // The match goes before the screen that shows it.
  ~Partida() override {
    partida.clear();
    game = nullptr;
  }
  void ready() override {
    preparar();
    anim_speed = velocidad;
    g = std::make_unique<engine::Game>();
    if (!g->load_data(platform::paths::res("data/cartas.json")) ||
        !g->setup("Alba", "Crepúsculo", "IA Alba", "IA Crepúsculo", semilla))
      return;
    game = g.get();
    g->controllers = {&a, &b};
    _instalar(*g);
    partida.spawn([](Partida* p) -> platform::Task<void> {
      co_await p->g->run();
      p->acabada = true;
    }(this));
  }
};

struct PartidaTest : MesaTest {
  void SetUp() override {
    MesaTest::SetUp();
    match_fx::instalar();
    Ajustes::efectos_completos = true;
    Ajustes::temblor = true;
  }
  void TearDown() override {
    match::fabricas() = {};
    MesaTest::TearDown();
  }
  static void durante(double t) { frame(int(std::ceil(t * 60.0))); }
};
}  // namespace

TEST_F(PartidaTest, AMatchWithEveryEffectPlaysToItsEndAndLeavesNothingStuck) {
  auto& p = ui::tree().root().add<Partida>();
  auto* efx = dynamic_cast<Efectos*>(p.efx);
  ASSERT_NE(efx, nullptr);
  int max_retener = 0, picos = 0;
  bool hubo_combate = false;
  for (int i = 0; i < 60 * 60 * 30 && !p.acabada; ++i) {
    frame();
    max_retener = std::max(max_retener, efx->retener());
    picos = std::max(picos, efx->particulas_vivas());
    hubo_combate = hubo_combate || efx->combates() > 0;
  }
  ASSERT_TRUE(p.acabada) << "round " << p.g->round_num;
  EXPECT_GE(p.g->winner, 0);
  EXPECT_GT(max_retener, 0) << "reveals and cut-ins held the pacer at some point";
  EXPECT_TRUE(hubo_combate);
  EXPECT_GT(picos, 0);
  durante(5.0);
  EXPECT_EQ(efx->retener(), 0);
  EXPECT_FALSE(efx->banner_hold());
  EXPECT_DOUBLE_EQ(platform::loop().time_scale, 1.0);
  p._refresh();
  frame(3);
  // Every card view of the last table is visible.
  int vistas = 0;
  std::vector<ui::Node*> pila{p.mesa};
  while (!pila.empty()) {
    auto* n = pila.back();
    pila.pop_back();
    if (auto* v = dynamic_cast<match::CardView*>(n); v && !v->is_queued_for_deletion()) {
      ++vistas;
      EXPECT_GT(v->modulate.a, 0.5f) << "card " << v->uid();
    }
    for (auto& ch : n->children()) pila.push_back(ch.get());
  }
  EXPECT_GT(vistas, 0);
}

TEST_F(PartidaTest, FreeingTheScreenMidEffectLeavesTheClockAndTheLoopClean) {
  for (double t : {2.0, 9.5, 23.0}) {
    SCOPED_TRACE(t);
    auto& p = ui::tree().root().add<Partida>();
    p.semilla = 5;
    durante(t);
    p.queue_free();
    frame(2);
    // Whatever was slowing time or holding the pacer went with the screen; the clock recovers.
    durante(1.0);
    EXPECT_DOUBLE_EQ(platform::loop().time_scale, 1.0);
    EXPECT_EQ(ui::tree().root().child_count() > 0 ? ui::tree().root().find("Main") : nullptr, nullptr);
  }
}

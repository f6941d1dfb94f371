// The computer opponent: its fixed rules, its searches, the copies it searches on, and whole
// matches between opponents.
#include "engine/ai.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/clone.h"
#include "fixture.h"
#include "platform/core/loop.h"

using namespace engine;
using namespace engine::prueba;

namespace {

// Plays a whole match between two opponents; returns the winner.
int jugar(Game& g, AI& a0, AI& a1) {
  g.controllers = {&a0, &a1};
  sync(g.run());
  return g.winner;
}

// ---------------------------------------------------------------- copies

TEST(Clonar, CopiaIndependienteQueCompartelosRegistros) {
  Mesa m;
  int a = m.campo(0, "lyra");
  int k = m.campo(0, "kazi", true);
  int r = m.campo(1, "ealdred");
  m.g.card(k).kazi_objetivo = r;
  m.g.history.push_back("línea");
  auto c = m.g.clonar();
  EXPECT_TRUE(c->history.empty());
  EXPECT_EQ(c->card(a).data, m.g.card(a).data);
  EXPECT_EQ(c->carta_uid(r), r);
  EXPECT_EQ(c->card(c->card(k).kazi_objetivo).id(), "ealdred");
  EXPECT_TRUE(std::find(c->players[1].field.begin(), c->players[1].field.end(), c->card(k).kazi_objetivo) !=
              c->players[1].field.end());
  int lineas = 0;
  c->logged.connect([&](std::string) { ++lineas; });
  c->card(a).damage = 3;
  c->_to_grave(a);
  c->log_msg("en la copia");
  EXPECT_EQ(m.g.card(a).damage, 0);
  EXPECT_EQ(m.g.players[0].field.size(), 2u);
  EXPECT_EQ(lineas, 0);
  EXPECT_EQ(m.g.history.size(), 1u);
  EXPECT_EQ(c->carta_uid(100000), 0);
}

struct CasoContinuar {
  int ronda, first, p, rondas, ronda_final;
  bool empate;
};

TEST(Clonar, ContinuarDesdeSeDetieneDondeDebe) {
  // Two level-1 opponents play the copy on from round 3 (or 59) of a fresh table.
  const CasoContinuar casos[] = {
      {3, 0, 0, 0, 3, false},   // the first seat: the rest of the round only
      {3, 0, 1, 0, 3, false},   // the second seat: straight on to the end
      {3, 1, 0, 2, 5, false},   // the second seat of the round, then two rounds
      {59, 0, 0, 8, 60, true},  // the last round ends in a draw
  };
  int comprobados = 0;
  for (const auto& cs : casos) {
    Mesa m;
    m.g.round_num = cs.ronda;
    m.g.first = cs.first;
    m.g.current = cs.p;
    auto c = m.g.clonar();
    AI a0, a1;
    c->controllers = {&a0, &a1};
    sync(continuar_desde(*c, cs.p, cs.rondas));
    if (c->winner == 0 || c->winner == 1) continue;  // someone won before the limit: nothing to check
    ++comprobados;
    EXPECT_EQ(c->round_num, cs.ronda_final) << cs.ronda << "/" << cs.p << "/" << cs.rondas;
    EXPECT_EQ(c->winner == 2, cs.empate);
    EXPECT_EQ(m.g.round_num, cs.ronda);
  }
  EXPECT_EQ(comprobados, int(std::size(casos)));
}

// ---------------------------------------------------------------- attack rules

TEST(Reglas, KaelorSePlaneaConOchoMas) {
  Mesa m;
  int kaelor = m.campo(0, "kaelor", true);
  int ashira = m.campo(0, "ashira");
  m.campo(1, "lyra");  // 5 blocks Ashira (3), not Kaelor (1 + 8)
  EXPECT_EQ(m.g.strength(kaelor), 1);
  EXPECT_EQ(AI::_eff_strength(m.g, kaelor), 9);
  EXPECT_TRUE(AI::_is_safe(m.g, 0, kaelor));
  EXPECT_FALSE(AI::_is_safe(m.g, 0, ashira));
  AI::Plan plan = AI::plan_attack(m.g, 0);
  EXPECT_EQ(plan.cards, std::vector<int>{kaelor});
  EXPECT_EQ(plan.score, 1);
}

TEST(Reglas, LetalEsSeguroYSoloSeBloqueaParaSalvarse) {
  Mesa m;
  int letal = m.campo(0, "xir_tre", true);
  int grande = m.campo(1, "ealdred");
  EXPECT_TRUE(AI::_is_safe(m.g, 0, letal));
  AI ai(AI::NORMAL, 1);
  EXPECT_EQ(ai._defensores(m.g, 1, {letal}), std::vector<int>{0});
  m.g.players[1].life = 1;
  EXPECT_EQ(ai._defensores(m.g, 1, {letal}), std::vector<int>{grande});
}

TEST(Reglas, ZonasDeGranvar) {
  Mesa m;
  int granvar = m.campo(0, "granvar", true);
  int lyra = m.campo(0, "lyra");
  int dom = m.g.new_card("templo_de_luminaria", 0, false);
  m.g.players[0].dominios = {0, dom};  // one domain, on the right
  AI ai(AI::NORMAL, 1);
  EXPECT_EQ(ai.choose_zones(m.g, 0, {granvar}), std::vector<int>({0}));
  EXPECT_EQ(ai.choose_zones(m.g, 0, {lyra}), std::vector<int>({1}));
  EXPECT_EQ(ai.choose_zones(m.g, 0, {granvar, lyra}), std::vector<int>({0, 1}));
  EXPECT_EQ(ai.choose_zones(m.g, 0, {lyra, granvar}), std::vector<int>({1, 0}));
  m.g.players[0].dominios = {0, 0};
  EXPECT_EQ(ai.choose_zones(m.g, 0, {lyra, granvar}), std::vector<int>({1, 0}));
  EXPECT_EQ(ai.choose_zones(m.g, 0, {granvar}), std::vector<int>({0}));
}

TEST(Reglas, BloqueosDeNivelUno) {
  struct Caso {
    const char* atacante;
    int vida;
    std::vector<const char*> defensores;
    const char* esperado;  // id of the chosen defender, "" for none
  };
  const Caso casos[] = {
      {"ashira", 10, {"willow", "lyra", "ealdred"}, "lyra"},  // the weakest stronger card
      {"lyra", 10, {"willow", "lyra"}, "lyra"},               // a trade at 5 or more
      {"ashira", 10, {"willow", "ashira"}, ""},               // no trade below 5
      {"ealdred", 1, {"lyra", "willow"}, "willow"},           // a chump block to survive
      {"ealdred", 5, {"lyra", "willow"}, ""},
  };
  for (const auto& cs : casos) {
    Mesa m;
    int a = m.campo(0, cs.atacante);
    for (const char* d : cs.defensores) m.campo(1, d);
    m.g.players[1].life = cs.vida;
    AI ai(AI::NORMAL, 3);
    std::vector<int> out = ai._defensores(m.g, 1, {a});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0] ? std::string(m.g.card(out[0]).id()) : std::string(), cs.esperado) << cs.atacante;
  }
}

TEST(Reglas, ElNivelCeroSoltaBloqueosSoloSiPuedePermitirselo) {
  Mesa m;
  int atac = m.campo(0, "ashira");
  int d = m.campo(1, "lyra");
  AI ai(AI::FACIL, 12);
  int sueltos = 0;
  const int n = 4000;
  for (int i = 0; i < n; ++i) sueltos += ai._defensores(m.g, 1, {atac})[0] == 0;
  EXPECT_NEAR(double(sueltos) / n, 0.45, 0.04);
  m.g.players[1].life = 1;  // life no greater than the attackers: every block is kept
  for (int i = 0; i < 200; ++i) EXPECT_EQ(ai._defensores(m.g, 1, {atac})[0], d);
}

TEST(Reglas, LimiteDeZonasYElTurnoQueNoSePierde) {
  // Both battle zones are held by this seat's own standing cards, which are blinded; a third card
  // could attack but finds no free zone, and there is nothing to play.
  Mesa m;
  int z0 = m.campo(0, "lyra");
  int z1 = m.campo(0, "ashira");
  int libre = m.campo(0, "willow");
  m.g.card(z0).en_zona = 0;
  m.g.card(z1).en_zona = 1;
  m.g.card(z0).blind = m.g.card(z1).blind = 1;
  EXPECT_EQ(AI::_limitar_por_vaini(m.g, 0, {libre, z0, z1}), std::vector<int>({z0, z1}));
  EXPECT_TRUE(AI::_limitar_por_vaini(m.g, 0, m.g.available_attackers(0)).empty());
  for (int nivel : {AI::FACIL, AI::NORMAL, AI::DIFICIL}) {
    AI ai(nivel, 9);
    Action a = sync(ai.choose_action(m.g, 0));
    EXPECT_EQ(a.type, ActionType::Attack) << nivel;
    EXPECT_EQ(a.cards, std::vector<int>{libre});
  }
  // The engine takes that attack as the turn's action (nothing is drawn: the deck is empty).
  AI a0(AI::NORMAL, 1), a1(AI::NORMAL, 2);
  m.g.controllers = {&a0, &a1};
  m.g.players[0].deck.clear();
  sync(m.g.take_turn(0));
  bool sin_espacio = false;
  for (const auto& l : m.g.history) {
    EXPECT_EQ(l.find("No puedes pasar"), std::string::npos) << l;
    sin_espacio |= l.find("no queda espacio libre") != std::string::npos;
  }
  EXPECT_TRUE(sin_espacio);
  EXPECT_EQ(m.g.winner, -1);
}

// ---------------------------------------------------------------- card choices and questions

TEST(Reglas, EleccionDeCartas) {
  Mesa m;
  int willow = m.campo(1, "willow");
  int ashira = m.campo(1, "ashira");
  int lyra = m.campo(1, "lyra");
  int ealdred = m.campo(1, "ealdred");
  int atac = m.campo(0, "thalron");  // 6
  int letal = m.campo(0, "xir_tre", true);
  const std::vector<int> op = {lyra, willow, ealdred, ashira};
  AI ai(AI::NORMAL, 4);
  auto elige = [&](ChoiceKind k, bool skip, int fuente, std::vector<int> o) {
    return sync(ai.choose_card(m.g, 0, "", o, skip, k, fuente));
  };
  EXPECT_EQ(elige(ChoiceKind::desafio, true, atac, op), lyra);
  EXPECT_EQ(elige(ChoiceKind::desafio, true, letal, op), ealdred);
  EXPECT_EQ(elige(ChoiceKind::desafio, true, atac, {ealdred}), 0);
  EXPECT_EQ(elige(ChoiceKind::desafio, false, atac, {ealdred}), ealdred);
  for (ChoiceKind k :
       {ChoiceKind::ally_return, ChoiceKind::ally_sacrifice, ChoiceKind::hand_discard, ChoiceKind::deck_bottom})
    EXPECT_EQ(elige(k, false, 0, op), willow);
  for (ChoiceKind k : {ChoiceKind::enemy_best, ChoiceKind::revive, ChoiceKind::deck_search, ChoiceKind::ally_grant})
    EXPECT_EQ(elige(k, false, 0, op), ealdred);
  EXPECT_EQ(elige(ChoiceKind::enemy_best, true, 0, {}), 0);
  // A Kazi marks the card it battles with, else the first option.
  m.g.combat.active = true;
  m.g.combat.n = 1;
  m.g.combat.slots[0] = CombatSlot{atac, ashira, 0, false};
  EXPECT_EQ(elige(ChoiceKind::kazi_mark, false, atac, op), ashira);
  EXPECT_EQ(elige(ChoiceKind::kazi_mark, false, ashira, {willow, atac}), atac);
  EXPECT_EQ(elige(ChoiceKind::kazi_mark, false, letal, op), lyra);
}

TEST(Reglas, PreguntasDeSiONo) {
  Mesa m;
  auto& yo = m.g.players[0];
  auto& rival = m.g.players[1];
  int valkar = m.campo(0, "valkar", true);
  int celeste = m.campo(0, "celeste");
  int meleste = m.campo(0, "meleste", true);
  int krust = m.campo(0, "krust", true);
  int kraivus = m.campo(0, "kraivus");
  int otra = m.campo(0, "lyra");
  AI ai(AI::NORMAL, 4);
  auto si = [&](int fuente) { return sync(ai.choose_yes_no(m.g, 0, "", fuente)); };
  yo.hand = {1, 2, 3};
  EXPECT_FALSE(si(valkar));
  yo.hand.push_back(4);
  EXPECT_TRUE(si(valkar));
  rival.grave = {1, 2};
  rival.deck = {3};
  EXPECT_FALSE(si(celeste));
  rival.deck = {3, 4, 5};
  EXPECT_TRUE(si(celeste));
  yo.grave = {1, 2};
  yo.deck = {3, 4, 5};
  EXPECT_FALSE(si(meleste));
  yo.deck = {3};
  EXPECT_TRUE(si(meleste));
  EXPECT_TRUE(si(krust));  // six cards on the field
  yo.field = {krust, otra};
  EXPECT_FALSE(si(krust));
  yo.life = 3;
  EXPECT_FALSE(si(kraivus));
  EXPECT_FALSE(si(0));
  EXPECT_TRUE(si(otra));
  yo.life = 4;
  EXPECT_TRUE(si(kraivus));
  EXPECT_TRUE(si(0));
}

TEST(Reglas, Puntaje) {
  Mesa m;
  m.g.winner = 0;
  EXPECT_EQ(AI::_puntaje(m.g, 0), 1.0);
  EXPECT_EQ(AI::_puntaje(m.g, 1), 0.0);
  m.g.winner = 2;
  EXPECT_EQ(AI::_puntaje(m.g, 1), 0.5);
  m.g.winner = -1;
  m.g.players[0].life = 6;
  m.g.players[1].life = 5;
  m.campo(1, "lyra");
  EXPECT_NEAR(AI::_puntaje(m.g, 0), 0.5 + 0.12 - 0.05, 1e-9);
  m.g.players[1].life = 1;
  EXPECT_EQ(AI::_puntaje(m.g, 0), 0.95);
  EXPECT_EQ(AI::_puntaje(m.g, 1), 0.05);
}

// ---------------------------------------------------------------- the searches

TEST(Busqueda, UnSoloCandidatoNoSimula) {
  Mesa m;
  m.mano(0, "lyra");  // the one candidate: nothing can attack
  AI ai(AI::DIFICIL, 2);
  Action a = sync(ai.choose_action(m.g, 0));
  EXPECT_EQ(a.type, ActionType::Play);
  EXPECT_EQ(ai.rollouts, 0u);
  // Two candidates: a play and an attack.
  m.campo(0, "ashira");
  sync(ai.choose_action(m.g, 0));
  EXPECT_EQ(ai.rollouts, 6u);
  // A block with no eligible defender: no block, without rollouts.
  int atac = m.campo(1, "ealdred");
  AttackSnapshot foto;
  foto.g = m.g.clonar();
  foto.p = 1;
  foto.uids = {atac};
  foto.zones = {0};
  ai.rollouts = 0;
  m.g.players[0].field.clear();
  m.g.foto_ataque = std::make_unique<AttackSnapshot>(std::move(foto));
  EXPECT_EQ(sync(ai.choose_defenders(m.g, 0, {atac})), std::vector<int>{0});
  EXPECT_EQ(ai.rollouts, 0u);
  EXPECT_EQ(m.g.foto_ataque, nullptr);
}

TEST(Busqueda, CandidatosDeAccion) {
  Mesa m;
  int jugable = m.mano(0, "willow");
  int a = m.campo(0, "lyra");
  int b = m.campo(0, "ashira");
  int c = m.campo(0, "grimor");
  AI ai(AI::DIFICIL, 1);
  auto resumen = [&] {
    std::vector<std::vector<int>> out;
    for (const Action& x : ai.candidatos_accion(m.g, 0))
      out.push_back(x.type == ActionType::Play ? std::vector<int>{-x.card} : x.cards);
    return out;
  };
  // Every attacker alone, then every pair, after the plays.
  EXPECT_EQ(resumen(), (std::vector<std::vector<int>>{{-jugable}, {a}, {b}, {c}, {a, b}, {a, c}, {b, c}}));
  // One zone held by a standing card: any card alone still fits, but a pair needs the standing one.
  m.g.card(b).en_zona = 1;
  EXPECT_EQ(resumen(), (std::vector<std::vector<int>>{{-jugable}, {a}, {b}, {c}, {a, b}, {b, c}}));
}

TEST(Busqueda, CandidatosDeBloqueo) {
  Mesa m;
  int a1 = m.campo(0, "ashira");
  int a2 = m.campo(0, "willow");
  int solo = m.campo(1, "lyra");
  // Two attackers sharing their only defender: never on both.
  auto c = AI::candidatos_defensa(m.g, 1, {a1, a2});
  std::set<std::vector<int>> got(c.begin(), c.end());
  EXPECT_EQ(got, (std::set<std::vector<int>>{{-1, -1}, {solo, -1}, {-1, solo}}));
  // Many defenders: at most 16, the rule's answer among them, never one defender twice.
  for (const char* id : {"ealdred", "thalron", "grimor", "ashira", "willow"}) m.campo(1, id);
  auto todos = AI::candidatos_defensa(m.g, 1, {a1, a2});
  EXPECT_EQ(todos.size(), 7u * 7u - 6u);
  for (std::uint64_t semilla = 1; semilla <= 20; ++semilla) {
    AI ai(AI::DIFICIL, semilla);
    std::vector<int> base;
    for (int d : ai._defensores(m.g, 1, {a1, a2})) base.push_back(d ? d : -1);
    auto podados = ai._podar_defensas(todos, base);
    EXPECT_EQ(podados.size(), 16u);
    EXPECT_NE(std::find(podados.begin(), podados.end(), base), podados.end());
    std::set<std::vector<int>> distintos(podados.begin(), podados.end());
    EXPECT_EQ(distintos.size(), 16u);
    for (const auto& p : podados) EXPECT_TRUE(p[0] == -1 || p[0] != p[1]);
  }
}

TEST(Busqueda, DefensaForzadaUnaSolaVez) {
  Mesa m;
  int a1 = m.campo(0, "ashira");
  int a2 = m.campo(0, "willow");
  int d1 = m.campo(1, "lyra");
  m.campo(1, "ealdred");
  AI ai(AI::NORMAL, 2);
  ai.forzar_def = std::vector<int>{-1, d1};
  EXPECT_EQ(sync(ai.choose_defenders(m.g, 1, {a1, a2})), std::vector<int>({0, d1}));
  EXPECT_FALSE(ai.forzar_def.has_value());
  ai.forzar_def = std::vector<int>{a2};  // not an eligible defender
  EXPECT_EQ(sync(ai.choose_defenders(m.g, 1, {a1, a2})), std::vector<int>({0, 0}));
}

TEST(Busqueda, BloqueoBuscadoDesdeLaFotoDelAtaque) {
  for (int mz : {0, 100}) {
    Mesa m;
    int a1 = m.campo(0, "lyra");
    int a2 = m.campo(0, "ashira");
    for (const char* id : {"ealdred", "thalron", "willow"}) m.campo(1, id);
    AI atacante(AI::NORMAL, 1);
    AI defensor(AI::DIFICIL, 2);
    defensor.exp_flags.mz = mz;  // 100: every decision by the level-1 rule
    m.g.controllers = {&atacante, &defensor};
    sync(m.g.do_attack(0, {a1, a2}, {0, 1}));
    EXPECT_EQ(m.g.foto_ataque, nullptr);
    EXPECT_EQ(defensor.busquedas, mz ? 0u : 1u);
    // Three defenders for each of two attackers: 4 x 4 pairs less the 3 naming one card twice.
    EXPECT_EQ(defensor.rollouts, mz ? 0u : 13u * 3u);
  }
}

class PacerInmediato : public Pacer {
 public:
  Task<void> pause(Game&, double) override { co_return; }
};

TEST(Busqueda, CedeUnCuadroTrasCadaSimulacionConPacer) {
  platform::Loop& loop = platform::Loop::get();
  loop.reset();
  loop.set_manual_clock(true);
  Mesa m;
  PacerInmediato pacer;
  m.g.pacer = &pacer;
  m.mano(0, "lyra");
  m.campo(0, "ashira");
  AI ai(AI::DIFICIL, 8);
  Task<Action> t = ai.choose_action(m.g, 0);
  EXPECT_FALSE(t.start());
  int cuadros = 0;
  while (!t.done() && cuadros < 100) {
    loop.step(1.0 / 60);
    ++cuadros;
  }
  EXPECT_TRUE(t.done());
  EXPECT_EQ(std::uint64_t(cuadros), ai.rollouts);
  EXPECT_EQ(ai.rollouts, 6u);
  loop.reset();
}

// ---------------------------------------------------------------- whole matches

TEST(Partidas, ElNivelUnoNuncaPierdeSuTurnoPorPasar) {
  int lineas = 0, partidas = 0;
  for (std::int64_t s = 1; s <= 10000; ++s) {
    Game g;
    if (s % 3 == 0)
      preparar(g, s);
    else
      preparar_al_azar(g, s, s % 3 == 1);
    AI a0(AI::NORMAL, std::uint64_t(s) * 2), a1(AI::NORMAL, std::uint64_t(s) * 2 + 1);
    g.logged.connect([&](const std::string& l) {
      if (l.find("No puedes pasar") != std::string::npos) ++lineas;
    });
    jugar(g, a0, a1);
    if (g.winner >= 0) ++partidas;
    ASSERT_EQ(lineas, 0) << "seed " << s;
  }
  EXPECT_EQ(partidas, 10000);
}

TEST(Partidas, TodosLosNivelesTerminanYSeReproducenDesdeUnaSemilla) {
  for (int nivel : {AI::FACIL, AI::NORMAL, AI::DIFICIL, AI::MUY_DIFICIL}) {
    std::vector<std::string> historias[2];
    for (auto& h : historias) {
      Game g;
      preparar(g, 77 + nivel);
      AI a0(nivel, 10), a1(AI::NORMAL, 11);
      if (nivel == AI::MUY_DIFICIL) a0.exp_flags.na = a0.exp_flags.nd = 1;
      jugar(g, a0, a1);
      EXPECT_GE(g.winner, 0);
      EXPECT_EQ(g.foto_ataque, nullptr);
      if (nivel >= AI::DIFICIL) {
        EXPECT_GT(a0.rollouts, 0u);
      }
      h = g.history;
    }
    EXPECT_EQ(historias[0], historias[1]) << "level " << nivel;
  }
}

// A subclass seats its own kind in the rollouts.
class Contada : public AI {
 public:
  using AI::AI;
  static inline int hechas = 0;
  std::unique_ptr<AI> nuevo_oponente(std::uint64_t semilla) const override {
    ++hechas;
    return std::make_unique<Contada>(NORMAL, semilla);
  }
};

TEST(Partidas, LasSimulacionesSientanLaMismaClase) {
  Mesa m;
  m.mano(0, "lyra");
  m.campo(0, "ashira");
  Contada ai(AI::DIFICIL, 3);
  sync(ai.choose_action(m.g, 0));
  EXPECT_EQ(Contada::hechas, int(ai.rollouts) * 2);
}

}  // namespace

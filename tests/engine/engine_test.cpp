// Rules engine: card values, set-up, turns, play rules, combat and whole matches under hostile
// controllers.
#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "engine/game.h"
#include "platform/core/paths.h"
#include "platform/core/text.h"
#include "sim.h"
#include "sync.h"

using namespace engine;

namespace {

const std::string FIXTURE = std::string(LMR_SOURCE_ROOT) + "/tests/engine/fixtures/cartas_prueba.json";

using sim::sync;

// Answers from queues; falls back to "no" / null / pass.
class Scripted : public Controller {
 public:
  std::deque<Action> actions;
  std::deque<std::vector<int>> defenders;
  std::deque<int> cards;
  std::deque<bool> yes_no;
  std::deque<int> veloz;
  int action_asks = 0;
  int defender_asks = 0;
  std::vector<std::string> prompts;

  Task<bool> choose_parity(Game&, int) override { co_return true; }
  Task<bool> choose_cycle(Game&, int) override { co_return true; }
  Task<Action> choose_action(Game&, int) override {
    ++action_asks;
    Action a;
    if (!actions.empty()) a = pop(actions);
    co_return a;
  }
  Task<int> choose_veloz_attack(Game&, int, int) override { co_return veloz.empty() ? -1 : pop(veloz); }
  Task<std::vector<int>> choose_defenders(Game&, int, const std::vector<int>&) override {
    ++defender_asks;
    co_return defenders.empty() ? std::vector<int>{} : pop(defenders);
  }
  Task<int> choose_card(Game&, int, const std::string& prompt, const std::vector<int>&, bool, ChoiceKind,
                        int) override {
    prompts.push_back(prompt);
    co_return cards.empty() ? 0 : pop(cards);
  }
  Task<bool> choose_yes_no(Game&, int, const std::string& prompt, int) override {
    prompts.push_back(prompt);
    co_return yes_no.empty() ? false : pop(yes_no);
  }

 private:
  template <typename T>
  static T pop(std::deque<T>& q) {
    T v = q.front();
    q.pop_front();
    return v;
  }
};

// A match set up from the fixture, then cleared so each test lays out its own table in round 3.
struct Table {
  Game g;
  Scripted c0, c1;
  Table() {
    EXPECT_TRUE(g.load_data(FIXTURE));
    EXPECT_TRUE(g.setup("Alba", "Crepúsculo", "Ana", "Bruno", 11));
    for (auto& p : g.players) {
      p.hand.clear();
      p.field.clear();
    }
    g.round_num = 3;
    g.turn_count = 5;
    g.current = 0;
    g.controllers = {&c0, &c1};
  }
  int field(int seat, const char* id, bool elite = false) {
    int u = g.new_card(id, seat, elite);
    EXPECT_NE(u, 0) << id;
    g.players[seat].field.push_back(u);
    return u;
  }
  int hand(int seat, const char* id, bool elite = false) {
    int u = g.new_card(id, seat, elite);
    g.players[seat].hand.push_back(u);
    return u;
  }
  bool logged(const std::string& line) const {
    return std::find(g.history.begin(), g.history.end(), line) != g.history.end();
  }
};

Action attack(std::vector<int> cards, std::vector<int> zones = {}) {
  Action a;
  a.type = ActionType::Attack;
  a.cards = std::move(cards);
  a.zones = std::move(zones);
  return a;
}

}  // namespace

// ---------------------------------------------------------------- card values

TEST(EngineCards, StrengthKeywordsRegionsAndLabels) {
  Table t;
  auto& g = t.g;
  int weak = t.field(0, "lancero");
  g.card(weak).damage = 5;
  EXPECT_EQ(g.strength(weak), -2);

  int lir = t.field(0, "liryuun");
  g.card(lir).aguante_cap = true;
  g.current = 0;
  EXPECT_EQ(g.strength(lir), 2);
  g.current = 1;
  EXPECT_EQ(g.strength(lir), 1);
  g.current = 0;
  g.venursh_turn = g.turn_count;
  EXPECT_EQ(g.strength(lir), 1);
  g.venursh_turn = -1;

  Table t2;
  int leon = t2.field(0, "leonhart", true);
  for (int i = 0; i < 3; ++i) t2.field(0, "lancero");
  t2.field(1, "lancero");
  EXPECT_EQ(t2.g.strength(leon), 3 + 6);

  int rayo = t.field(0, "soldado");
  g.card(rayo).kw_perm.add(Kw::Veloz);
  g.card(rayo).kw_turn.add(Kw::Veloz);
  EXPECT_EQ(g.card(rayo).keywords().n, 1);

  int basic = t.field(0, "asesino"), elite = t.field(0, "asesino", true);
  EXPECT_FALSE(g.has_kw(basic, Kw::Letal));
  EXPECT_TRUE(g.has_kw(elite, Kw::Letal));
  int adalid = g.new_card("aurelia", 0, false);
  EXPECT_TRUE(g.card(adalid).has_kw(Kw::Furia) && g.card(adalid).has_kw(Kw::Aguante));

  g.card(basic).lugar_perm = Region::Aleria;
  g.card(basic).lugar_turn = Region::Hanterra;
  EXPECT_EQ(g.card(basic).lugar(), "Hanterra");
  EXPECT_EQ(g.card(elite).label(), "Asesino (Élite)");
  EXPECT_EQ(g.card(basic).label(), "Asesino");
  EXPECT_EQ(g.card(adalid).label(), "Aurelia");
  EXPECT_EQ(g.card(elite).clase(), "");  // "-" means none
  EXPECT_EQ(g.card(t.field(0, "roca")).clase(), "Guardián");
}

// ---------------------------------------------------------------- set-up

TEST(EngineSetup, DecksUidsArtsAndGrades) {
  Game g;
  ASSERT_TRUE(g.load_data(FIXTURE));
  EXPECT_FALSE(g.db->find(""));  // a record without an id is skipped
  DeckRecord mine;
  mine.nombre = "Mío";
  mine.has_basicas = true;
  mine.adalid = "aurelia";
  mine.dominio = "estandartes_del_alba";
  for (int i = 0; i < 14; ++i) mine.basicas.push_back("soldado"), mine.elites.push_back("berserker");
  mine.artes["berserker"] = "arte/berserker_alt.webp";
  mine.artes["soldado"] = "arte/soldado_alt.webp";  // basic copies never take an art
  mine.notas["berserker|e"] = {{9.5, "e"}, {8.0, "ef"}};
  (*g.decks)["Mío"] = mine;
  ASSERT_FALSE(g.setup("Mío", "NoExiste", "A", "B", 1));
  ASSERT_TRUE(g.setup("Mío", "Alba", "A", "B", 1));
  ASSERT_EQ(g.players[0].deck.size(), 16u);
  ASSERT_EQ(g.players[1].deck.size(), 16u);
  for (int u : g.players[0].deck) EXPECT_TRUE(u >= 1 && u <= 16);
  for (int u : g.players[1].deck) EXPECT_TRUE(u >= 17 && u <= 32);
  int basics = 0, elites = 0, arts = 0;
  std::vector<float> grades;
  for (int u : g.players[0].deck) {
    const CardInst& c = g.card(u);
    if (c.is_unit()) (c.elite ? elites : basics)++;
    if (c.id() == "soldado") {
      EXPECT_EQ(g.arte_path(u), "");
    }
    if (c.id() == "berserker" && g.arte_path(u) == "arte/berserker_alt.webp") ++arts;
    if (c.nota > 0) grades.push_back(c.nota);
  }
  EXPECT_EQ(basics, 7);
  EXPECT_EQ(elites, 7);
  EXPECT_EQ(arts, 7);
  std::sort(grades.begin(), grades.end());
  EXPECT_EQ(grades, (std::vector<float>{8.0f, 9.5f}));

  // A deck that names a card missing from the catalogue is refused.
  DeckRecord broken = mine;
  broken.basicas[0] = "no_existe";
  (*g.decks)["Roto"] = broken;
  EXPECT_FALSE(g.setup("Roto", "Alba", "A", "B", 1));
}

TEST(EngineSetup, MulligansStopAfterTenAndCostAtMostNine) {
  Game g;
  ASSERT_TRUE(g.load_data(FIXTURE));
  DeckRecord elites_only;
  elites_only.has_basicas = true;
  for (int i = 0; i < 14; ++i) elites_only.elites.push_back("berserker");
  (*g.decks)["Elites"] = elites_only;
  ASSERT_TRUE(g.setup("Elites", "Alba", "A", "B", 3));
  sim::RandomController r0(1), r1(2);
  g.controllers = {&r0, &r1};
  auto t = g.run();
  t.start();
  ASSERT_TRUE(t.done());
  EXPECT_EQ(g.history[0], "A hace Mulligan gratis (no tenía Básicas).");
  EXPECT_EQ(g.history[1], "A hace Mulligan (pierde 1 de Vida).");
  EXPECT_EQ(std::count(g.history.begin(), g.history.end(), "A hace Mulligan (pierde 1 de Vida)."), 9);
}

// ---------------------------------------------------------------- turns and play rules

TEST(EngineTurns, PlayRulesByRoundAndFullField) {
  struct Case {
    int round;
    bool basic, elite, dominio, adalid;
  } cases[] = {{1, true, false, false, false},
               {2, true, true, false, false},
               {4, true, true, true, false},
               {5, true, true, true, true}};
  for (const auto& c : cases) {
    Table t;
    t.g.round_num = c.round;
    int b = t.hand(0, "soldado"), e = t.hand(0, "soldado", true), d = t.hand(0, "templo_de_luminaria"),
        a = t.hand(0, "aurelia");
    EXPECT_EQ(t.g.can_play(0, b), c.basic) << c.round;
    EXPECT_EQ(t.g.can_play(0, e), c.elite) << c.round;
    EXPECT_EQ(t.g.can_play(0, d), c.dominio) << c.round;
    EXPECT_EQ(t.g.can_play(0, a), c.adalid) << c.round;
  }
  Table t;
  t.g.round_num = 6;
  for (int i = 0; i < MAX_FIELD; ++i) t.field(0, "soldado");
  int b = t.hand(0, "soldado"), d = t.hand(0, "templo_de_luminaria"), big = t.hand(1, "coloso");
  EXPECT_FALSE(t.g.can_play(0, b));
  EXPECT_TRUE(t.g.can_play(0, d));
  t.g.players[1].restrict6 = 1;
  EXPECT_FALSE(t.g.can_play(1, big));
  EXPECT_FALSE(t.g.can_play(0, big));  // not in seat 0's hand
}

TEST(EngineTurns, ActionLoopRefusesAndRetries) {
  // A pass while a basic unit is playable is refused; after 10 refused answers the turn ends.
  Table t;
  t.hand(0, "soldado");
  sync(t.g.take_turn(0));
  EXPECT_EQ(t.c0.action_asks, 10);
  EXPECT_EQ(std::count(t.g.history.begin(), t.g.history.end(), "No puedes pasar: debes jugar una carta o atacar."), 10);

  // A domain on an occupied slot is ignored; on a free slot it is placed and the seat is asked again.
  Table d;
  d.g.round_num = 4;
  int dom1 = d.hand(0, "templo_de_luminaria"), dom2 = d.hand(0, "estandartes_del_alba");
  d.g.players[0].deck.clear();
  Action put1{ActionType::Dominio, dom1, 0, {}, {}};
  Action again{ActionType::Dominio, dom2, 0, {}, {}};
  Action pass{};
  d.c0.actions = {put1, again, pass};
  sync(d.g.take_turn(0));
  EXPECT_EQ(d.g.players[0].dominios[0], dom1);
  EXPECT_TRUE(std::find(d.g.players[0].hand.begin(), d.g.players[0].hand.end(), dom2) != d.g.players[0].hand.end());
  EXPECT_EQ(d.c0.action_asks, 3);  // the pass is accepted: only a domain is playable

  // With nothing to do the turn passes by itself, and an empty deck only logs.
  Table n;
  n.g.players[0].deck.clear();
  n.g.players[0].hand.push_back(n.g.new_card("titan", 0, true));
  n.g.round_num = 1;
  n.g.players[1].field.push_back(n.g.new_card("soldado", 1, false));
  sync(n.g.take_turn(0));
  EXPECT_TRUE(n.logged("Ana no tiene cartas para robar."));
  EXPECT_TRUE(n.logged("Ana no puede realizar ninguna acción y pasa."));
  EXPECT_EQ(n.c0.action_asks, 0);
  EXPECT_EQ(n.g.winner, -1);
}

TEST(EngineTurns, AttackAnswerUsesFirstTwoDistinctCards) {
  Table t;
  int a = t.field(0, "soldado"), b = t.field(0, "lancero"), c = t.field(0, "arquera");
  t.c0.actions = {attack({a, a, 9999, b, c}, {1, 1})};
  sync(t.g.take_turn(0));
  EXPECT_TRUE(t.logged("Ana ataca con Soldado (zona izquierda) y Lancero (zona derecha)."));
  EXPECT_EQ(t.g.players[1].life, START_LIFE - 2);
  // The same line for a player who reads English names the zones and joins the attackers in it.
  platform::paths::set_resource_root(LMR_SOURCE_ROOT);
  ASSERT_TRUE(platform::tr_set_language("en"));
  Table e;
  int x = e.field(0, "soldado"), y = e.field(0, "lancero");
  e.c0.actions = {attack({x, y}, {0, 1})};
  sync(e.g.take_turn(0));
  platform::tr_set_language("es");
  EXPECT_TRUE(e.logged("Ana attacks with Soldado (left zone) and Lancero (right zone)."));
}

TEST(EngineTurns, ExhaustReturnsTwoRoundsLaterAndPyroclastHoldsIt) {
  Table t;
  int u = t.field(0, "soldado");
  t.g.exhaust(u);
  EXPECT_EQ(t.g.card(u).exhaust_return_round, 5);
  t.g.round_num = 5;
  t.g._start_round();
  EXPECT_EQ(t.g.players[0].field.back(), u);

  Table p;
  int v = p.field(0, "soldado");
  p.g.exhaust(v);
  p.g.card(v).flags.pyro = true;
  int pyro = p.field(1, "pyroclast", true);
  p.g.round_num = 5;
  p.g._start_round();
  EXPECT_TRUE(p.g.players[0].field.empty());
  EXPECT_EQ(p.g.card(v).exhaust_return_round, 7);
  p.g.card(pyro).no_effects = true;
  p.g.round_num = 7;
  p.g._start_round();
  EXPECT_EQ(p.g.players[0].field.back(), v);
  EXPECT_FALSE(p.g.card(v).flags.pyro);
}

TEST(EngineTurns, WinsAndDraws) {
  Table t;
  t.g.players[0].life = 1;
  t.g.players[1].life = 1;
  t.g.players[0].life = 0;
  t.g.players[1].life = 0;
  t.g._check_win();
  EXPECT_EQ(t.g.winner, 2);
  EXPECT_TRUE(t.logged("¡Empate!"));

  Table e;
  e.g.players[1].deck.clear();
  e.g._check_win();
  EXPECT_EQ(e.g.winner, 0);
  EXPECT_TRUE(e.logged("Bruno se quedó sin cartas en el mazo, la mano y el Campo: pierde la partida."));
  EXPECT_TRUE(e.logged("¡Ana gana la partida!"));

  // Two controllers that always pass reach round 60 with both seats alive: a draw.
  Game g;
  ASSERT_TRUE(g.load_data(FIXTURE));
  DeckRecord big;
  big.has_basicas = true;
  big.elites = std::vector<std::string>(14, "titan");
  (*g.decks)["Grande"] = big;
  ASSERT_TRUE(g.setup("Grande", "Grande", "A", "B", 5));
  Scripted s0, s1;
  g.controllers = {&s0, &s1};
  // Titans can be played but the pass is refused ten times a turn; decks run out, hands stay.
  sync(g.run());
  EXPECT_EQ(g.round_num, MAX_ROUNDS);
  EXPECT_EQ(g.winner, 2);
  EXPECT_EQ(g.history.back(), "Se alcanzó el límite de rondas: empate.");
}

// ---------------------------------------------------------------- combat

TEST(EngineCombat, BattleOutcomes) {
  struct Case {
    const char* a;
    bool a_elite;
    const char* d;
    bool d_elite;
    bool a_cae, d_cae;
  } cases[] = {
      {"soldado", false, "soldado", false, true, true},     // equal strengths
      {"asesino", true, "coloso", false, true, true},       // Letal against a stronger card
      {"asesino", true, "kaelor", false, false, true},      // Letal against a weaker card (1 vs 0)
      {"asesino", true, "asesino", true, true, true},       // two Letal cards
      {"berserker", false, "soldado", false, false, true},  // 4 vs 2
  };
  for (const auto& c : cases) {
    Table t;
    int a = t.field(0, c.a, c.a_elite), d = t.field(1, c.d, c.d_elite);
    if (std::string(c.d) == "kaelor") t.g.card(d).damage = 1;  // strength 0 < 1
    auto r = t.g.resultado_batalla(a, d);
    EXPECT_EQ(r.a_cae, c.a_cae) << c.a << " vs " << c.d;
    EXPECT_EQ(r.d_cae, c.d_cae) << c.a << " vs " << c.d;
  }
  // Verdalen's immunity: strength decides.
  Table t;
  int a = t.field(0, "asesino", true), d = t.field(1, "coloso");
  t.g.card(d).immune_letal_turn = t.g.turn_count;
  auto r = t.g.resultado_batalla(a, d);
  EXPECT_TRUE(r.a_cae);
  EXPECT_FALSE(r.d_cae);
}

TEST(EngineCombat, BattleDamageAndDirectHits) {
  Table t;
  int a = t.field(0, "coloso"), d = t.field(1, "lancero");
  t.g.card(a).bonus_perm = -1;  // 5 against 3
  t.c1.defenders = {{d}};
  sync(t.g.do_attack(0, {a}, {0}));
  EXPECT_EQ(t.g.card(a).damage, 3);
  EXPECT_TRUE(t.logged("Coloso gana la batalla y recibe 3 de daño."));
  EXPECT_TRUE(t.g.players[1].grave.back() == d);
  EXPECT_TRUE(t.g.combat.empty());

  Table n;
  int big = n.field(0, "coloso"), neg = n.field(1, "soldado");
  n.g.card(neg).curse = 3;  // strength -1 (the sweep would take it first outside a battle)
  n.c1.defenders = {{neg}};
  n.g.current = 0;
  sync(n.g.battle(big, neg));
  EXPECT_EQ(n.g.card(big).damage, 0);

  Table h;
  int x = h.field(0, "soldado");
  sync(h.g.do_attack(0, {x}, {7}));
  EXPECT_EQ(h.g.players[1].life, START_LIFE - 1);
  EXPECT_TRUE(h.logged("Bruno pierde 1 de Vida (golpe directo de Soldado). Vida: 9"));
}

TEST(EngineCombat, EligibleDefendersRules) {
  Table t;
  int sombra = t.field(0, "sombra", true);  // Sigilo
  int titan = t.field(0, "titan", true);    // Dominante
  int kael = t.field(0, "kael");
  int plain = t.field(1, "soldado"), hidden = t.field(1, "sombra", true), quyen = t.field(1, "quyen");
  int five = t.field(1, "vharuun", true), four = t.field(1, "berserker");
  auto& g = t.g;
  EXPECT_EQ(g.eligible_defenders(1, sombra, 0), (std::vector<int>{hidden, quyen}));
  EXPECT_EQ(g.eligible_defenders(1, titan, 0), std::vector<int>{});
  g.card(five).bonus_perm = 1;
  EXPECT_EQ(g.eligible_defenders(1, titan, 0), std::vector<int>{five});
  g.card(five).bonus_perm = 0;
  EXPECT_EQ(g.eligible_defenders(1, kael, 0), (std::vector<int>{five}));
  (void)four;
  // Estandartes del Alba in the defender's slot of that zone lifts Sigilo.
  g.players[1].dominios[1] = g.new_card("estandartes_del_alba", 1, false);
  auto e = g.eligible_defenders(1, sombra, 1);
  EXPECT_NE(std::find(e.begin(), e.end(), plain), e.end());
  EXPECT_EQ(g.eligible_defenders(1, sombra, 0).size(), 2u);
  // A standing card is never offered.
  g.card(hidden).en_zona = 1;
  e = g.eligible_defenders(1, sombra, 0);
  EXPECT_EQ(std::find(e.begin(), e.end(), hidden), e.end());
}

TEST(EngineCombat, DefenderAnswersAreChecked) {
  // The same card for two attackers defends the first only; a shorter list leaves the rest open;
  // foreign and out-of-range entries count as null.
  Table t;
  int a1 = t.field(0, "soldado"), a2 = t.field(0, "lancero");
  int d = t.field(1, "coloso");
  t.c1.defenders = {{d, d}};
  sync(t.g.do_attack(0, {a1, a2}, {0, 1}));
  EXPECT_TRUE(t.logged("Coloso defiende contra Soldado."));
  EXPECT_EQ(t.g.players[1].life, START_LIFE - 1);

  Table u;
  int b1 = u.field(0, "soldado"), b2 = u.field(0, "lancero");
  u.field(1, "coloso");
  u.c1.defenders = {{-5, b1, 424242}};
  sync(u.g.do_attack(0, {b1, b2}));
  EXPECT_EQ(u.g.players[1].life, START_LIFE - 2);
  EXPECT_EQ(u.c1.defender_asks, 1);
}

TEST(EngineCombat, ZonesAndStandingCards) {
  Table t;
  int stand = t.field(0, "vaini", true);
  t.g.card(stand).en_zona = 1;
  int other = t.field(0, "soldado");
  sync(t.g.do_attack(0, {other}, {1}));
  EXPECT_TRUE(t.logged("Ana ataca con Soldado (zona izquierda)."));

  Table both;
  int s0 = both.field(0, "vaini", true), s1 = both.field(0, "vaini", true);
  both.g.card(s0).en_zona = 0;
  both.g.card(s1).en_zona = 1;
  int late = both.field(0, "soldado");
  sync(both.g.do_attack(0, {late, s0}, {0, 1}));
  EXPECT_TRUE(both.logged("Soldado no puede atacar: no queda espacio libre en la Zona de Batalla."));
  EXPECT_TRUE(both.logged("Ana ataca con Vaini (Élite) (zona izquierda)."));

  // An undefended attacker in a zone held by a rival standing card battles it.
  Table r;
  int st = r.field(1, "coloso");
  r.g.card(st).en_zona = 1;
  int att = r.field(0, "soldado");
  sync(r.g.do_attack(0, {att}, {1}));
  EXPECT_TRUE(r.logged("Coloso sigue en la Zona de Batalla y enfrenta a Soldado."));
  EXPECT_EQ(r.g.players[1].life, START_LIFE);
}

TEST(EngineCombat, DesafioFuriaAndVeloz) {
  // Desafío may pick a Sigilo card of any strength; a foreign pick is discarded.
  Table t;
  int ret = t.field(0, "retador", true);
  int hidden = t.field(1, "sombra", true);
  t.c0.cards = {hidden};
  sync(t.g.do_attack(0, {ret}));
  EXPECT_TRUE(t.logged("Retador desafía a Sombra (Élite)."));
  EXPECT_EQ(t.c1.defender_asks, 0);

  Table f;
  int ret2 = f.field(0, "retador", true);
  f.field(1, "sombra", true);
  f.c0.cards = {777};
  sync(f.g.do_attack(0, {ret2}));
  EXPECT_EQ(f.g.players[1].life, START_LIFE - 1);

  // A Furia winner that re-attacks undefended costs one more life.
  Table fu;
  int ber = fu.field(0, "berserker", true), weak = fu.field(1, "soldado");
  fu.c1.defenders = {{weak}};
  fu.c0.yes_no = {true};
  sync(fu.g.do_attack(0, {ber}));
  EXPECT_TRUE(fu.logged("¡Furia! Berserker (Élite) ataca una vez más."));
  EXPECT_EQ(fu.g.players[1].life, START_LIFE - 1);
  EXPECT_TRUE(fu.logged("Bruno pierde 1 de Vida (segundo golpe de Berserker (Furia)). Vida: 9"));

  // A defender with Furia that wins does not attack again.
  Table fd;
  int s = fd.field(0, "soldado"), bd = fd.field(1, "berserker", true);
  fd.c1.defenders = {{bd}};
  fd.c1.yes_no = {true};
  sync(fd.g.do_attack(0, {s}));
  EXPECT_TRUE(fd.c1.prompts.empty());

  // Veloz: 2 or -1 makes no attack, 1 attacks from the right.
  for (int answer : {2, -1, 1}) {
    Table v;
    int r = v.hand(0, "rayo", true);
    v.c0.veloz = {answer};
    sync(v.g.play_card(0, r, true));
    EXPECT_EQ(v.g.players[1].life, answer == 1 ? START_LIFE - 1 : START_LIFE) << answer;
    EXPECT_EQ(v.logged("¡Rayo es Veloz y ataca de inmediato!"), answer == 1);
  }
}

TEST(EngineCombat, AguanteMaelithAndStateCheck) {
  Table t;
  int roca = t.field(1, "roca", true), big = t.field(0, "coloso");
  t.c1.defenders = {{roca}};
  sync(t.g.do_attack(0, {big}));
  EXPECT_TRUE(t.g.is_on_field(roca));
  EXPECT_TRUE(t.g.card(roca).aguante_cap);
  EXPECT_TRUE(t.logged("Roca (Élite) resiste con Aguante: queda con 1 de Fuerza permanente."));

  Table m;
  m.field(1, "maelith", true);
  int one = m.field(0, "kaelor");
  int strong = m.field(1, "coloso");
  sync(m.g.battle(strong, one));
  EXPECT_TRUE(m.g.is_on_field(one));

  Table s;
  int w = s.field(0, "lancero");
  s.g.card(w).damage = 5;
  sync(s.g.check_state());
  EXPECT_FALSE(s.g.is_on_field(w));
  EXPECT_TRUE(s.logged("Lancero queda con Fuerza -2 y es derrotada."));
}

// ---------------------------------------------------------------- pacer

namespace {
struct PauseOnly : Pacer {
  std::vector<double> pauses;
  Task<void> pause(Game&, double t) override {
    pauses.push_back(t);
    co_return;
  }
};
struct Suspending : Pacer {
  std::coroutine_handle<> waiting;
  int waits = 0;
  struct Wait {
    Suspending* s;
    bool await_ready() { return false; }
    void await_suspend(std::coroutine_handle<> h) { s->waiting = h; }
    void await_resume() {}
  };
  Task<void> pause(Game&, double) override {
    ++waits;
    co_await Wait{this};
  }
};
}  // namespace

TEST(EnginePacer, PauseOnlyPacerAndSuspendingPacer) {
  Table t;
  PauseOnly p;
  t.g.pacer = &p;
  int a = t.field(0, "berserker"), d = t.field(1, "soldado");
  t.c1.defenders = {{d}};
  sync(t.g.do_attack(0, {a}));
  EXPECT_NE(std::find(p.pauses.begin(), p.pauses.end(), 0.7), p.pauses.end());

  // A pacer that really waits: the match goes on only when resumed, and ends the same way.
  Game g;
  ASSERT_TRUE(g.load_data(FIXTURE));
  ASSERT_TRUE(g.setup("Alba", "Crepúsculo", "A", "B", 9));
  sim::RandomController r0(3), r1(4);
  Suspending s;
  g.controllers = {&r0, &r1};
  g.pacer = &s;
  auto task = g.run();
  task.start();
  int resumes = 0;
  while (!task.done() && resumes < 100000) {
    ASSERT_TRUE(s.waiting);
    auto h = std::exchange(s.waiting, nullptr);
    h.resume();
    ++resumes;
  }
  EXPECT_TRUE(task.done());
  EXPECT_GE(g.winner, 0);
  EXPECT_EQ(resumes, s.waits);
}

// ---------------------------------------------------------------- whole matches

namespace {
// Plays seeded matches between random-answer controllers, a share of whose answers is garbage,
// checking the invariants at every change. Returns the first fault, or "".
std::string play_many(std::shared_ptr<CardDb> db, const DeckMap& decks, int count) {
  auto shared = std::make_shared<DeckMap>(decks);
  const char* names[] = {"Alba", "Crepúsculo"};
  for (int i = 0; i < count; ++i) {
    Game g;
    g.load_db(db, shared);
    g.quiet = i % 10 != 0;  // every tenth match keeps its log
    if (!g.setup(names[i % 2], names[(i / 2) % 2], "A", "B", i)) return "set-up refused";
    double chaos = (i % 4) * 0.25;  // 0, 0.25, 0.5, 0.75 of the answers are garbage
    sim::RandomController c0(i * 2 + 1, chaos), c1(i * 2 + 2, i % 3 == 0 ? 0.0 : chaos);
    g.controllers = {&c0, &c1};
    std::string fault;
    auto conn = g.changed.connect([&] {
      if (fault.empty()) fault = sim::check_invariants(g);
    });
    auto t = g.run();
    t.start();
    if (!t.done()) fault = "unfinished";
    if (fault.empty()) fault = sim::check_invariants(g);
    if (fault.empty() && (g.winner < 0 || g.winner > 2)) fault = "no result";
    if (fault.empty() && !g.combat.empty()) fault = "combat left open";
    conn.disconnect();
    if (!fault.empty()) return "match " + std::to_string(i) + ": " + fault;
  }
  return "";
}
}  // namespace

TEST(EngineMatches, TenThousandSeededMatchesKeepTheInvariants) {
  auto db = std::make_shared<CardDb>();
  DeckMap decks;
  ASSERT_TRUE(db->load_file(FIXTURE, &decks));
  EXPECT_EQ(play_many(db, decks, 10000), "");
}

TEST(EngineMatches, PackagedCatalogueUnderHostileControllers) {
  auto db = std::make_shared<CardDb>();
  DeckMap decks;
  std::string path = std::string(LMR_SOURCE_ROOT) + "/data/cartas.json";
  if (!db->load_file(path, &decks) || !decks.count("Alba") || !decks.count("Crepúsculo"))
    GTEST_SKIP() << "no packaged catalogue";
  EXPECT_EQ(play_many(db, decks, 4000), "");
}

TEST(EngineMatches, ClonesAreIndependent) {
  Table t;
  int k = t.field(0, "kazi", true), m = t.field(1, "soldado");
  t.g.card(k).kazi_objetivo = m;
  auto c = t.g.clonar();
  EXPECT_EQ(c->card(k).kazi_objetivo, m);
  EXPECT_EQ(c->card(m).data, t.g.card(m).data);
  c->card(m).damage = 3;
  c->players[1].field.clear();
  EXPECT_EQ(t.g.card(m).damage, 0);
  EXPECT_EQ(t.g.players[1].field.size(), 1u);
  EXPECT_TRUE(c->history.empty());
  EXPECT_EQ(c->carta_uid(k), k);
  EXPECT_EQ(c->carta_uid(99999), 0);
}

// ---------------------------------------------------------------- card abilities

TEST(EngineAbilities, DefeatsBesideMarglotarAndBarum) {
  // A card defeated in battle beside an active Mar'glotar goes to the bottom of its owner's deck.
  Table t;
  int s = t.field(0, "soldado"), m = t.field(0, "marglotar"), big = t.field(1, "coloso");
  t.c1.defenders = {{big}};
  sync(t.g.do_attack(0, {s, m}, {0, 1}));
  EXPECT_EQ(t.g.players[0].deck.front(), s);
  EXPECT_EQ(t.g.players[0].last_destroyed_battle, s);
  EXPECT_TRUE(t.logged("Mar'glotar: Soldado va al fondo del mazo en lugar del Cementerio."));

  // Barum, at strength 4 or less, defeats itself with the others; a stronger card stays.
  Table b;
  int weak = b.field(1, "soldado"), strong = b.field(1, "coloso");
  int barum = b.hand(0, "barum");
  sync(b.g.play_card(0, barum, true));
  EXPECT_FALSE(b.g.is_on_field(barum));
  EXPECT_FALSE(b.g.is_on_field(weak));
  EXPECT_TRUE(b.g.is_on_field(strong));
  EXPECT_TRUE(b.logged("Barum derrota a Barum."));
}

TEST(EngineAbilities, DeckOrderingAndOwnership) {
  // Yiel with exactly two cards in the deck still asks and logs its line; the pick stays on top.
  Table y;
  auto& deck = y.g.players[0].deck;
  deck.resize(2);
  int low = deck[0];
  y.c0.cards = {low};
  int yiel = y.hand(0, "yiel");
  sync(y.g.play_card(0, yiel, true));
  EXPECT_EQ(y.g.players[0].deck.back(), low);
  EXPECT_TRUE(y.logged("Yiel ordena las 3 primeras cartas de tu mazo."));

  // A Cryvaelis defeated under its owner's control ends on top of the rival's deck, theirs now.
  Table c;
  int cry = c.field(0, "cryvaelis");
  c.g.card(cry).damage = 5;
  sync(c.g.check_state());
  EXPECT_EQ(c.g.players[1].deck.back(), cry);
  EXPECT_EQ(c.g.card(cry).owner, 1);
  EXPECT_EQ(c.g.card(cry).controller, 1);
  EXPECT_EQ(sim::check_invariants(c.g), "");
}

TEST(EngineAbilities, KoraUsesTheElitePrintedKeywordOfABasicCopy) {
  Table t;
  int letal = t.field(1, "asesino", true), plain = t.field(1, "soldado");
  int fodder = t.hand(0, "asesino");  // a basic copy: its own copy prints nothing
  int kora = t.hand(0, "kora");
  t.c0.yes_no = {true};  // Kora's text reads as optional, but Kora itself is never asked
  t.c0.cards = {fodder};
  sync(t.g.play_card(0, kora, true));
  EXPECT_FALSE(t.g.is_on_field(letal));
  EXPECT_TRUE(t.g.is_on_field(plain));
  EXPECT_TRUE(t.logged("Kora derrota a Asesino (Élite) (comparte Letal)."));
  EXPECT_EQ(t.c0.yes_no.size(), 1u);
}

TEST(EngineAbilities, OptionalEffectsAndValkarOffer) {
  Table t;
  int cur = t.hand(0, "curandera");
  std::vector<Event> events;
  auto conn = t.g.evento.connect([&](const Event& e) { events.push_back(e); });
  sync(t.g.play_card(0, cur, true));  // the question is answered "no"
  EXPECT_TRUE(t.logged("Ana omite su efecto AUTO."));
  EXPECT_TRUE(
      std::none_of(events.begin(), events.end(), [](const Event& e) { return e.type == EventType::habilidad; }));

  // Declining the offer, or answering with a card not in the hand, leaves it unspent.
  Table v;
  v.hand(0, "soldado");
  int vk = v.hand(0, "valkar");
  v.c0.yes_no = {true};
  v.c0.cards = {9999};
  sync(v.g.play_card(0, vk, true));
  EXPECT_EQ(v.g.card(vk).flags.valkar_t, -1);
  v.c0.yes_no = {true};
  v.c0.cards = {v.g.players[0].hand.front()};
  sync(v.g._valkar(vk));
  EXPECT_EQ(v.g.card(vk).flags.valkar_t, v.g.turn_count);
  EXPECT_EQ(v.g.players[0].grave.size(), 1u);
}

TEST(EngineAbilities, VictoryEventOnlyWhenTheLoserLeaves) {
  for (bool aguante : {false, true}) {
    Table t;
    int a = t.field(0, "coloso"), d = t.field(1, aguante ? "roca" : "soldado", aguante);
    std::vector<Event> events;
    auto conn = t.g.evento.connect([&](const Event& e) { events.push_back(e); });
    t.c1.defenders = {{d}};
    sync(t.g.do_attack(0, {a}));
    bool vic = std::any_of(events.begin(), events.end(), [&](const Event& e) {
      return e.type == EventType::habilidad && e.tipo == EffType::VIC && e.c == a;
    });
    EXPECT_EQ(vic, !aguante);
  }
}

TEST(EngineTurns, HarlequetRollsForEachDrawAndSurrenderEndsTheMatch) {
  Table t;
  t.field(1, "harlequet");
  t.g.draw(0, 1);
  ASSERT_EQ(t.g._harlequet_pend, std::vector<int>{0});
  sync(t.g.check_state());
  ASSERT_GE(t.g.history.size(), 1u);
  std::string roll =
      "Dado: Bruno lanza el dado (Harlequet · Ana robó una carta): sale " + std::to_string(t.g.last_roll) + ".";
  EXPECT_TRUE(t.logged(roll)) << t.g.history.front();
  EXPECT_EQ(t.g.players[0].life, START_LIFE - (t.g.last_roll >= 5 ? 1 : 0));

  // A controller that writes the winner and passes ends the match at once.
  struct Surrender : Scripted {
    Task<Action> choose_action(Game& g, int p) override {
      g.winner = Game::opp(p);
      co_return Action{};
    }
  };
  Game g;
  ASSERT_TRUE(g.load_data(FIXTURE));
  ASSERT_TRUE(g.setup("Alba", "Crepúsculo", "A", "B", 21));
  Surrender s0, s1;
  g.controllers = {&s0, &s1};
  std::vector<int> ends;
  auto conn = g.game_over.connect([&](int w) { ends.push_back(w); });
  sync(g.run());
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0], g.winner);
  EXPECT_EQ(g.round_num, 1);
  EXPECT_EQ(g.players[g.first].hand.size(), 6u);  // the first seat drew in turn 1
}

TEST(EngineCombat, DomainsAtBattleStart) {
  struct Case {
    const char* dom;
    int seat;  // whose slot holds the domain
    const char* attacker;
    bool day;
    int strength_after;  // of the attacker once its domains applied
    const char* line;
  } cases[] = {
      {"templo_de_luminaria", 0, "lancero", true, 4, "Templo de Luminaria: Lancero obtiene Furia."},
      {"templo_de_luminaria", 0, "soldado", false, 2, nullptr},
      {"shenaru", 0, "lancero", true, 2, "Shen'Aru: Lancero -1 de Fuerza."},
      {"monolitos_de_aurion", 0, "lancero", true, 3, "Monolitos de Aurion: Lancero pasa a ser de Hanterra este turno."},
      {"campanario_de_velmora", 1, "lancero", true, 3, nullptr},  // affects both seats, but only defenders gain
      {"shenaru", 1, "lancero", true, 3, nullptr},                // a rival's domain that does not affect both
  };
  for (const auto& c : cases) {
    Table t;
    t.g.is_day = c.day;
    int a = t.field(0, c.attacker);
    t.g.players[c.seat].dominios[0] = t.g.new_card(c.dom, c.seat, false);
    t.g.combat.active = true;
    t.g.combat.side = 0;
    t.g.combat.n = 1;
    t.g.combat.slots[0] = CombatSlot{a, 0, 0, false};
    sync(t.g._apply_dominio(a, 0, 0));
    EXPECT_EQ(t.g.strength(a), c.strength_after) << c.dom;
    if (c.line) {
      EXPECT_TRUE(t.logged(c.line)) << c.dom;
    }
    sync(t.g._apply_dominio(a, 0, 0));  // a domain acts on a card once per combat
    EXPECT_EQ(t.g.strength(a), c.strength_after) << c.dom;
  }
  // Campanario de Velmora gives a defender +4 for the combat.
  Table d;
  int att = d.field(0, "coloso"), def = d.field(1, "soldado");
  d.g.players[1].dominios[0] = d.g.new_card("campanario_de_velmora", 1, false);
  d.c1.defenders = {{def}};
  sync(d.g.do_attack(0, {att}, {0}));
  EXPECT_TRUE(d.logged("Campanario de Velmora: Soldado defiende con +4 de Fuerza."));
  EXPECT_TRUE(d.logged("Ambas cartas son derrotadas."));  // 6 against 2 + 4
}

TEST(EngineCombat, EolithVharuunIshibuAndTyra) {
  // An Eolith pre-attack that brings the rival to 0 ends the battle before any "choque" event.
  Table e;
  int r = e.field(0, "rayo"), w = e.field(1, "soldado");  // Rayo is of Ventaris
  e.g.players[0].dominios[0] = e.g.new_card("eolith", 0, false);
  e.c1.defenders = {{w}};
  std::vector<EventType> types;
  auto conn = e.g.evento.connect([&](const Event& ev) { types.push_back(ev.type); });
  sync(e.g.do_attack(0, {r}, {0}));
  EXPECT_TRUE(e.logged("Eolith: Rayo hace un ataque previo y causa 3 de daño a Soldado."));
  EXPECT_EQ(std::count(types.begin(), types.end(), EventType::choque), 0);
  EXPECT_FALSE(e.g.is_on_field(w));

  // A Vharuun that survives its defence is offered once, for the next undefended slot.
  Table v;
  int a1 = v.field(0, "soldado"), a2 = v.field(0, "lancero");
  int vh = v.field(1, "vharuun", true);
  v.c1.defenders = {{vh, 0}};
  v.c1.yes_no = {true};
  sync(v.g.do_attack(0, {a1, a2}, {0, 1}));
  EXPECT_TRUE(v.logged("Vharuun defiende también contra Lancero."));
  EXPECT_EQ(v.g.players[1].life, START_LIFE);
  EXPECT_EQ(v.c1.prompts.size(), 1u);

  // Ishibu enters against a winner that defeated its ally.
  Table i;
  int big = i.field(0, "berserker"), ally = i.field(1, "soldado"), ishibu = i.field(1, "ishibu", true);
  i.c1.defenders = {{ally}};
  sync(i.g.do_attack(0, {big}));
  EXPECT_TRUE(i.logged("¡Ishibu entra en batalla contra Berserker!"));
  EXPECT_TRUE(i.logged("Batalla: Ishibu (Élite) (4) vs Berserker (2)"));
  EXPECT_TRUE(i.g.is_on_field(ishibu));

  // Tyra attacks once more after its battle, won or not.
  Table ty;
  int tyra = ty.field(0, "tyra", true), d1 = ty.field(1, "soldado");
  ty.c1.defenders = {{d1}};
  ty.c0.yes_no = {true};
  sync(ty.g.do_attack(0, {tyra}));
  EXPECT_TRUE(ty.logged("¡Furia! Tyra (Élite) ataca una vez más."));
  EXPECT_EQ(ty.g.players[1].life, START_LIFE - 1);
}

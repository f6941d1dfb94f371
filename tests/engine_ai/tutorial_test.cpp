// The guided first match: its fixed start, the scripted opponent and a whole run of the lessons.
#include "engine/tutorial.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>

#include "fixture.h"
#include "platform/core/paths.h"
#include "platform/core/text.h"

using namespace engine;
using namespace engine::prueba;
namespace tut = engine::tutorial;

namespace {

// Labels keep the order of the handles, so a hand or a stretch of deck compares directly with a
// list of names. An Élite copy carries its version in the label, as in "Granvar (Élite)", and a
// Basic one shows the bare name.
std::vector<std::string> ids(const Game& g, const std::vector<int>& v) {
  std::vector<std::string> out;
  for (int u : v) out.push_back(g.label(u));
  return out;
}

// Returns the first match, so of two copies the earlier one is taken. 0 means none, which lets
// callers use the result as a condition.
int con_id(const Game& g, const std::vector<int>& v, std::string_view id) {
  for (int u : v)
    if (g.card(u).id() == id) return u;
  return 0;
}

// The starter match has to exist before the lessons can lay out its cards; on a bare Game
// setup_game returns false.
void preparar_tutorial(Game& g, std::int64_t semilla) {
  preparar(g, semilla, "Tú", "IA");
  ASSERT_TRUE(tut::setup_game(g));
}

TEST(Tutorial, ComienzoFijo) {
  // Two different shuffles must give the same hands and the same cards at the end of the deck.
  for (std::int64_t semilla : {1, 2}) {
    Game g;
    preparar_tutorial(g, semilla);
    EXPECT_EQ(ids(g, g.players[0].hand),
              (std::vector<std::string>{"Ealdred", "Kael", "Anaira", "Orbrok", "Granvar (Élite)"}));
    EXPECT_EQ(ids(g, g.players[1].hand), (std::vector<std::string>{"Lyra", "Floots", "Thalron", "Willow", "Mix"}));
    const auto& mazo = g.players[0].deck;
    // A wrong size ends the test here, before the slice below steps five cards back from the end.
    // Elara is the last element of the vector and Leonhart the fifth from the end.
    ASSERT_EQ(mazo.size(), 12u);
    EXPECT_EQ(ids(g, {mazo.rbegin(), mazo.rbegin() + 5}),
              (std::vector<std::string>{"Elara", "Mire", "Marina", "Templo de Luminaria", "Leonhart"}));
    EXPECT_EQ(g.players[1].deck.size(), 10u);
    EXPECT_TRUE(g.skip_intro);
    EXPECT_EQ(g.preset_first, 0);
    // Seat 0 holds 5 cards and has 12 in its deck, seat 1 holds 5 and has 10: 17 + 15 = 32.
    EXPECT_EQ(g.pool.size(), 32u);
  }
  Game vacio;
  EXPECT_FALSE(tut::setup_game(vacio));
}

TEST(Tutorial, ElGuionSaltaLoQueNoSePuedeHacer) {
  Mesa m;
  m.g.round_num = 1;
  m.mano(1, "granvar", true);  // an Élite in round 1
  int lyra = m.mano(1, "lyra");
  int ciega = m.campo(1, "thalron");
  int ashira = m.campo(1, "ashira");
  m.g.card(ciega).blind = 1;
  tut::ScriptedAI ai(3);
  // Entries are taken from the front, and one that cannot be done is dropped instead of being kept
  // for later. Granvar is refused in round 1 and no card is called "nadie", so a single call goes
  // through all three entries, answers with Lyra and leaves the list empty.
  ai.actions = {{"play", "granvar", 0}, {"play", "nadie", 0}, {"play", "lyra", 0}};
  Action a = sync(ai.choose_action(m.g, 1));
  EXPECT_EQ(a.type, ActionType::Play);
  EXPECT_EQ(a.card, lyra);
  EXPECT_TRUE(ai.actions.empty());
  // The blinded Thalron cannot attack, so his entry is dropped. The third value of an attack entry
  // is its zone: Ashira's 1 comes back in zones.
  ai.actions = {{"attack", "thalron", 0}, {"attack", "ashira", 1}};
  a = sync(ai.choose_action(m.g, 1));
  EXPECT_EQ(a.type, ActionType::Attack);
  EXPECT_EQ(a.cards, std::vector<int>{ashira});
  EXPECT_EQ(a.zones, std::vector<int>{1});
  // Each block list answers one request, even when none of its ids can defend.
  int atac = m.campo(0, "willow");
  // The answer has one slot for each attacker, and 0 leaves that attacker unblocked. "nadie" gives
  // {0} and uses up its list; only the second request reaches Ashira, who is still free to block
  // because her attack above was chosen but not carried out.
  ai.defenses = {{"nadie"}, {"ashira"}};
  EXPECT_EQ(sync(ai.choose_defenders(m.g, 1, {atac})), std::vector<int>{0});
  EXPECT_EQ(sync(ai.choose_defenders(m.g, 1, {atac})), std::vector<int>{ashira});
  EXPECT_TRUE(ai.defenses.empty());
}

// The player's seat as the match screen guides it: while a step is current only its move is made,
// the Veloz prompt offers only the left zone and a block with Ealdred eligible uses Ealdred; after
// the last step the seat plays on by the level-1 rules.
class Alumno : public AI {
 public:
  explicit Alumno(std::uint64_t semilla) : AI(NORMAL, semilla) {}
  // A private copy of the lesson table, used up from the front, one step for each call of
  // choose_action.
  std::deque<tut::Paso> pasos{tut::ACTIONS.begin(), tut::ACTIONS.end()};
  std::vector<std::pair<std::string, int>> vistos;  // knot (or "end") and round
  bool guiado = true;
  bool leonhart_al_final = false;

  Task<Action> choose_action(Game& g, int p) override {
    // The "end" step is the last one removed, so every later turn goes straight to the ordinary
    // AI.
    if (pasos.empty()) co_return co_await AI::choose_action(g, p);
    const tut::Paso paso = pasos.front();
    pasos.pop_front();
    vistos.emplace_back(paso.expect == "end" ? "end" : paso.nudo, g.round_num);
    Action a;
    if (paso.expect == "play") {
      a.type = ActionType::Play;
      a.card = con_id(g, g.players[p].hand, paso.id);
    } else if (paso.expect == "attack") {
      a.type = ActionType::Attack;
      a.cards = {con_id(g, g.available_attackers(p), paso.id)};
      // cards and zones run in parallel; zone 0 is the left one, as the log of the whole match
      // confirms for the domain.
      a.zones = {0};
    } else if (paso.expect == "dominio") {
      a.type = ActionType::Dominio;
      a.card = g.playable_dominios(p).empty() ? 0 : g.playable_dominios(p).front();
      a.zone = 0;
    } else {
      guiado = false;
      // Looked up before the AI picks its move, while the hand is still the one the lessons leave
      // behind.
      leonhart_al_final = con_id(g, g.players[p].hand, "leonhart") != 0;
      co_return co_await AI::choose_action(g, p);
    }
    co_return a;
  }
  Task<int> choose_veloz_attack(Game& g, int p, int c) override {
    if (guiado) co_return 0;
    co_return co_await AI::choose_veloz_attack(g, p, c);
  }
  // The result is as long as attackers. If only the second of two attackers can be blocked by
  // Ealdred, it is {0, e}; returning at once keeps him from being assigned twice. When he can
  // block none of them, the ordinary AI decides even during the lessons.
  Task<std::vector<int>> choose_defenders(Game& g, int p, const std::vector<int>& attackers) override {
    if (guiado)
      for (std::size_t i = 0; i < attackers.size(); ++i)
        if (int e = con_id(g, g.eligible_defenders(p, attackers[i]), "ealdred")) {
          std::vector<int> out(attackers.size(), 0);
          out[i] = e;
          co_return out;
        }
    co_return co_await AI::choose_defenders(g, p, attackers);
  }
};

TEST(Tutorial, PartidaGuiadaCompleta) {
  for (std::int64_t semilla : {3, 4, 5}) {
    Game g;
    preparar_tutorial(g, semilla);
    Alumno alumno{std::uint64_t(semilla)};
    auto rival = tut::make_ai();
    g.controllers = {&alumno, rival.get()};
    // Holds the index of each note at its first appearance, so the final comparison checks the
    // order of the notes.
    std::vector<std::size_t> notas;
    g.logged.connect([&](const std::string& linea) {
      for (std::size_t i = 0; i < tut::NOTES.size(); ++i)
        if (linea.find(tut::NOTES[i].first) != std::string::npos &&
            std::find(notas.begin(), notas.end(), i) == notas.end())
          notas.push_back(i);
    });
    std::vector<Event> inicio;
    // The draw event is collected too: if the match still drew lots for the first seat, the list
    // would not have exactly one entry.
    g.evento.connect([&](const Event& e) {
      if (e.type == EventType::inicio || e.type == EventType::sorteo) inicio.push_back(e);
    });
    sync(g.run());
    EXPECT_GE(g.winner, 0);

    ASSERT_EQ(inicio.size(), 1u);
    EXPECT_EQ(inicio[0].type, EventType::inicio);
    EXPECT_EQ(inicio[0].first, 0);
    EXPECT_TRUE(inicio[0].dia);

    const std::vector<std::pair<std::string, int>> pasos = {{"r1_ealdred", 1}, {"r2_atacar", 2}, {"r3_granvar", 3},
                                                            {"r4_dominio", 4}, {"r4_kael", 4},   {"end", 5}};
    EXPECT_EQ(alumno.vistos, pasos);
    EXPECT_TRUE(alumno.leonhart_al_final);
    EXPECT_TRUE(rival->actions.empty());
    EXPECT_TRUE(rival->defenses.empty());

    // The lessons' moves and outcomes, in order.
    const char* orden[] = {"Comienza Tú, de Día.",
                           "Tú juega Ealdred.",
                           "IA juega Lyra.",
                           "Tú ataca con Ealdred",
                           "Lyra es derrotada",
                           "IA juega Floots.",
                           "Amanece:",
                           "Tú juega Granvar (Élite).",
                           "Granvar entra desde la zona izquierda",
                           "Floots es derrotada",
                           "IA juega Thalron.",
                           "Tú coloca el Dominio Templo de Luminaria en la zona izquierda.",
                           "Tú juega Kael.",
                           "IA ataca con Thalron",
                           "Thalron silencia a Ealdred",
                           "Thalron es derrotada",
                           "Tú roba una carta."};
    // Matches the fragments as a subsequence: other lines may come between them, and a line
    // advances k by one at most. If "Lyra es derrotada" never came, k would stay at 4 and the
    // message would name "Tú ataca con Ealdred".
    std::size_t k = 0;
    for (const std::string& linea : g.history)
      if (k < std::size(orden) && linea.find(orden[k]) != std::string::npos) ++k;
    EXPECT_EQ(k, std::size(orden)) << "missing after: " << (k ? orden[k - 1] : "(start)");
    // Every note shows, once, in the order of its table.
    EXPECT_EQ(notas, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5}));
  }
}

// The rules log in the player's language: every note still comes in English and Portuguese.
TEST(Tutorial, EveryNoteComesInEveryLanguage) {
  platform::paths::set_resource_root(LMR_SOURCE_ROOT);
  // Spanish comes last, so a full run of the loop ends in the language the other tests expect in
  // the log.
  for (const char* idioma : {"en", "pt", "es"}) {
    SCOPED_TRACE(idioma);
    ASSERT_TRUE(platform::tr_set_language(idioma));
    Game g;
    preparar_tutorial(g, 3);
    Alumno alumno{3};
    auto rival = tut::make_ai();
    g.controllers = {&alumno, rival.get()};
    std::set<std::size_t> notas;
    g.logged.connect([&](const std::string& linea) {
      // The lines are in the chosen language here, so dispara does the matching in place of the
      // plain text search used in the Spanish run. The set counts distinct notes and says nothing
      // of their order.
      for (std::size_t i = 0; i < tut::NOTES.size(); ++i)
        if (tut::dispara(linea, tut::NOTES[i].first)) notas.insert(i);
    });
    sync(g.run());
    EXPECT_EQ(notas.size(), tut::NOTES.size());
    if (std::string(idioma) == "en")
      for (const std::string& linea : g.history)
        for (const char* palabra : {"izquierda", "derecha", "Día", "Noche", "Amanece", "Anochece"})
          EXPECT_EQ(linea.find(palabra), std::string::npos) << "a Spanish word in an English line: " << linea;
  }
}

}  // namespace

/*
 * Supplies the decisions of a match room's seats to the engine. A remote seat packs each question
 * as a JSON array, waits for sala.pedir() and checks the answer against the current game; whatever
 * fails the check is counted in `sustituidas` and decided by the room's `ia`. The bot seat waits
 * in pensar() and then runs the inherited AI decision. These are coroutines holding references
 * across their waits, so the game and the option lists passed in must outlive the task.
 */
#include "red/asientos.h"

#include <algorithm>

#include "platform/core/loop.h"
#include "red/instantanea.h"
#include "red/partida.h"
#include "red/servidor.h"

namespace red {

using engine::Action;
using engine::ActionType;
using engine::Game;
using platform::Json;
using platform::Task;

namespace {

// Zero and negative ids never match, even if the list holds them, so "no card" can't pass as a
// choice.
bool contiene(const std::vector<int>& v, int x) {
  return x > 0 && std::find(v.begin(), v.end(), x) != v.end();
}

// A whole number of the answer, when it is one within int range.
std::optional<int> entero(const Json& v) {
  // A number written with a fraction, such as 1.0, is refused here and not rounded.
  if (!v.is_number_integer()) return std::nullopt;
  return Estado::entero(v);
}

Json lista_cartas(const std::vector<int>& uids) {
  Json l = Json::array();
  for (int u : uids) l.push_back(Estado::carta(u));
  return l;
}

// An action record of an answer: type, card and zone, attackers and zones. Anything that does not
// fit gives an action of type Other (refused).
Action leer_accion(const Json& v) {
  // Only the shape is read here; whether the move is legal is left to accion_valida().
  Action a;
  a.type = ActionType::Other;
  if (!v.is_object()) return a;
  const Json& t = platform::json::at(v, "type");
  if (!t.is_string()) return a;
  std::string tipo = t.get<std::string>();
  if (tipo == "pass") {
    a.type = ActionType::Pass;
  } else if (tipo == "play" || tipo == "dominio") {
    a.type = tipo == "play" ? ActionType::Play : ActionType::Dominio;
    a.card = Estado::uid_de(platform::json::at(v, "card"));
    if (tipo == "dominio") {
      auto z = entero(platform::json::at(v, "zone"));
      // -9 marks an unreadable zone. It is neither 0 nor 1, so accion_valida() refuses the action.
      a.zone = z ? *z : -9;
    }
  } else if (tipo == "attack") {
    const Json& cs = platform::json::at(v, "cards");
    const Json& zs = platform::json::at(v, "zones");
    // Returning before the type is set leaves it as Other. The limit of 8 bounds the copying; the
    // rule of at most two attackers is applied later.
    if (!cs.is_array() || !zs.is_array() || cs.size() > 8 || zs.size() > 8) return a;
    a.type = ActionType::Attack;
    for (auto& c : cs) a.cards.push_back(Estado::uid_de(c));
    for (auto& z : zs) {
      auto n = entero(z);
      a.zones.push_back(n ? *n : -9);
    }
  }
  return a;
}

}  // namespace

bool Remoto::accion_valida(const Game& g, int p, const Action& a) {
  switch (a.type) {
    case ActionType::Pass:
      return true;
    case ActionType::Play: {
      // The hand is checked first, so g.card() is asked only about a card this player holds.
      if (!contiene(g.players[p].hand, a.card)) return false;
      if (g.card(a.card).is_dominio()) return false;
      return contiene(g.playable_cards(p), a.card);
    }
    case ActionType::Dominio:
      // The zone range must be tested before the next line uses it as an index.
      if (a.card <= 0 || (a.zone != 0 && a.zone != 1)) return false;
      if (g.players[p].dominios[a.zone] != 0) return false;
      return contiene(g.playable_dominios(p), a.card);
    case ActionType::Attack: {
      // `cards` and `zones` run in parallel: attacker i goes to zone i.
      if (a.cards.empty() || a.cards.size() > 2 || a.cards.size() != a.zones.size()) return false;
      auto disp = g.available_attackers(p);
      for (std::size_t i = 0; i < a.cards.size(); ++i) {
        if (!contiene(disp, a.cards[i])) return false;
        // A count other than 1 means the same attacker was named twice.
        if (std::count(a.cards.begin(), a.cards.end(), a.cards[i]) != 1) return false;
        if (a.zones[i] != 0 && a.zones[i] != 1) return false;
      }
      // Two attackers must take different zones: cards {5, 7} with zones {0, 1} pass, with {0, 0}
      // they don't.
      if (a.zones.size() == 2 && a.zones[0] == a.zones[1]) return false;
      return true;
    }
    default:
      return false;
  }
}

Task<bool> Remoto::choose_parity(Game& g, int p) {
  auto r = co_await sala.pedir(asiento, "choose_parity", Json::array());
  if (r && r->is_boolean()) co_return r->get<bool>();
  // Reached when there was no answer or it wasn't a boolean; the count rises before the room's
  // opponent decides. The other questions follow the same pattern.
  ++sustituidas;
  co_return co_await sala.ia.choose_parity(g, p);
}

Task<bool> Remoto::choose_cycle(Game& g, int p) {
  auto r = co_await sala.pedir(asiento, "choose_cycle", Json::array());
  if (r && r->is_boolean()) co_return r->get<bool>();
  ++sustituidas;
  co_return co_await sala.ia.choose_cycle(g, p);
}

Task<bool> Remoto::choose_yes_no(Game& g, int p, const std::string& prompt, int source) {
  Json args = Json::array();
  args.push_back(prompt);
  args.push_back(Estado::carta(source));
  auto r = co_await sala.pedir(asiento, "choose_yes_no", std::move(args));
  if (r && r->is_boolean()) co_return r->get<bool>();
  ++sustituidas;
  co_return co_await sala.ia.choose_yes_no(g, p, prompt, source);
}

Task<int> Remoto::choose_veloz_attack(Game& g, int p, int card) {
  Json args = Json::array();
  args.push_back(Estado::carta(card));
  auto r = co_await sala.pedir(asiento, "choose_veloz_attack", std::move(args));
  if (r) {
    auto n = entero(*r);
    // Only -1, 0 and 1 are accepted.
    if (n && *n >= -1 && *n <= 1) co_return *n;
  }
  ++sustituidas;
  co_return co_await sala.ia.choose_veloz_attack(g, p, card);
}

Task<int> Remoto::choose_card(Game& g, int p, const std::string& prompt, const std::vector<int>& options,
                              bool can_skip, engine::ChoiceKind kind, int source) {
  Json args = Json::array();
  args.push_back(prompt);
  args.push_back(lista_cartas(options));
  args.push_back(can_skip);
  args.push_back(std::string(engine::choice_kind_name(kind)));
  args.push_back(Estado::carta(source));
  auto r = co_await sala.pedir(asiento, "choose_card", std::move(args));
  if (r) {
    // Null is a deliberate skip, returned as 0 and not counted as a substitution, but only where
    // skipping is allowed.
    if (r->is_null() && can_skip) co_return 0;
    int u = Estado::uid_de(*r);
    if (contiene(options, u)) co_return u;
  }
  ++sustituidas;
  co_return co_await sala.ia.choose_card(g, p, prompt, options, can_skip, kind, source);
}

Task<std::vector<int>> Remoto::choose_defenders(Game& g, int p, const std::vector<int>& attackers) {
  Json args = Json::array();
  args.push_back(lista_cartas(attackers));
  auto r = co_await sala.pedir(asiento, "choose_defenders", std::move(args));
  // Answers are matched to attackers by position, so a list of another length is refused whole.
  if (r && r->is_array() && r->size() == attackers.size()) {
    std::vector<int> out;
    for (std::size_t i = 0; i < attackers.size(); ++i) {
      int u = Estado::uid_de((*r)[i]);
      // A bad entry becomes 0 without spoiling the rest or raising the count. With attackers {3,
      // 4} and answer {9, 9}, where 9 may defend against both, the result is {9, 0}: a card
      // defends once.
      bool vale = u > 0 && !contiene(out, u) && contiene(g.eligible_defenders(p, attackers[i]), u);
      out.push_back(vale ? u : 0);
    }
    co_return out;
  }
  ++sustituidas;
  co_return co_await sala.ia.choose_defenders(g, p, attackers);
}

Task<Action> Remoto::choose_action(Game& g, int p) {
  auto r = co_await sala.pedir(asiento, "choose_action", Json::array());
  // The match may have ended during the wait; a default action is then returned without validation
  // or substitution.
  if (g.winner >= 0) co_return Action{};
  if (r) {
    Action a = leer_accion(*r);
    if (accion_valida(g, p, a)) co_return a;
  }
  ++sustituidas;
  co_return co_await sala.ia.choose_action(g, p);
}

// --- Server bot --------------------------------------------------------------------------------

BotJugador::BotJugador(int nivel_, SalaPartida& sala, int asiento) : AI(nivel_), sala(sala), asiento(asiento) {}

Task<void> BotJugador::pensar(double a, double b) {
  // The intro is awaited even with delays off. The delay factor is read afterwards, so a change
  // made meanwhile already counts.
  co_await sala.esperar_intro();
  double f = sala.servidor.demora_bots;
  if (!con_demora || f <= 0.0) co_return;
  // With a factor of 0.5, the range 1.0 to 3.2 gives a wait of 0.5 to 1.6 seconds.
  double t = sala.servidor.rng.randf_range(a, b) * f;
  co_await platform::Loop::get().seconds(t);
}

Task<Action> BotJugador::choose_action(Game& g, int p) {
  co_await pensar(1.0, 3.2);
  // Tested after the pause, since the match may have been decided during it.
  if (g.winner >= 0) co_return Action{};
  co_return co_await AI::choose_action(g, p);
}

Task<std::vector<int>> BotJugador::choose_defenders(Game& g, int p, const std::vector<int>& attackers) {
  co_await pensar(0.9, 2.4);
  co_return co_await AI::choose_defenders(g, p, attackers);
}

Task<int> BotJugador::choose_card(Game& g, int p, const std::string& prompt, const std::vector<int>& options,
                                  bool can_skip, engine::ChoiceKind kind, int source) {
  co_await pensar(0.8, 2.0);
  co_return co_await AI::choose_card(g, p, prompt, options, can_skip, kind, source);
}

Task<bool> BotJugador::choose_yes_no(Game& g, int p, const std::string& prompt, int source) {
  co_await pensar(0.6, 1.5);
  co_return co_await AI::choose_yes_no(g, p, prompt, source);
}

Task<int> BotJugador::choose_veloz_attack(Game& g, int p, int card) {
  co_await pensar(0.6, 1.4);
  co_return co_await AI::choose_veloz_attack(g, p, card);
}

}  // namespace red

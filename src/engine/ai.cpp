// The computer opponent: the fixed rules of levels 0 and 1, and the rollout searches of levels 2
// and 3 on copies of the match.
#include "engine/ai.h"

#include <algorithm>
#include <utility>

#include "engine/clone.h"
#include "platform/core/loop.h"

namespace engine {

namespace {

bool contiene(const std::vector<int>& v, int x) {
  return std::find(v.begin(), v.end(), x) != v.end();
}

bool es(const Game& g, int c, std::string_view id) {
  return g.valid(c) && g.card(c).id() == id;
}

// Sorted by the engine's strength, weakest first; cards of equal strength keep their order.
std::vector<int> por_fuerza(const Game& g, std::vector<int> v) {
  std::stable_sort(v.begin(), v.end(), [&](int a, int b) { return g.strength(a) < g.strength(b); });
  return v;
}

// Domains are dropped here because they are placed by their own action type, with a zone.
std::vector<int> no_dominios(const Game& g, std::vector<int> v) {
  std::erase_if(v, [&](int u) { return g.card(u).is_dominio(); });
  return v;
}

}  // namespace

AI::AI() = default;
AI::AI(int nivel_) : nivel(nivel_) {}
AI::AI(int nivel_, std::uint64_t semilla) : nivel(nivel_), rng(semilla) {}

std::unique_ptr<AI> AI::nuevo_oponente(std::uint64_t semilla) const {
  // The level is fixed at NORMAL, whatever the level of the searching opponent. Level 1 never
  // searches, so a rollout cannot start further searches inside itself.
  return std::make_unique<AI>(NORMAL, semilla);
}

int AI::rollouts_accion() const {
  // A value set in exp_flags wins over the level's default. At level 2, ten candidates cost 10 x 3
  // = 30 rollouts.
  return exp_flags.na.value_or(nivel >= MUY_DIFICIL ? 6 : 3);
}
int AI::rondas_accion() const {
  return exp_flags.ra.value_or(nivel >= MUY_DIFICIL ? 8 : 4);
}
int AI::rollouts_defensa() const {
  // For blocks, level 3 plays more rollouts than level 2 (8 against 3) but shorter ones (3 rounds
  // against 4).
  return exp_flags.nd.value_or(nivel >= MUY_DIFICIL ? 8 : 3);
}
int AI::rondas_defensa() const {
  return exp_flags.rd.value_or(nivel >= MUY_DIFICIL ? 3 : 4);
}

Action AI::ataque(std::vector<int> cards, std::vector<int> zones) {
  Action a;
  a.type = ActionType::Attack;
  a.cards = std::move(cards);
  a.zones = std::move(zones);
  return a;
}

// ---------------------------------------------------------------- simple questions

Task<bool> AI::choose_parity(Game& g, int) {
  co_return g.rng.chance(0.5);
}

Task<bool> AI::choose_cycle(Game&, int) {
  co_return true;
}

Task<bool> AI::quiere_foto(Game&, int) {
  co_return quiere_foto_ahora();
}

Task<int> AI::choose_veloz_attack(Game& g, int p, int c) {
  // The answer is a zone, or -1 to decline: the card attacks at once only if no eligible blocker
  // could match it.
  if (!g.valid(c) || !_is_safe(g, p, c)) co_return -1;
  co_return choose_zones(g, p, {c}).front();
}

Task<int> AI::choose_card(Game& g, int, const std::string&, const std::vector<int>& options, bool can_skip,
                          ChoiceKind kind, int source) {
  // Card 0 stands for no choice.
  if (options.empty()) co_return 0;
  const std::vector<int> orden = por_fuerza(g, options);
  const int weakest = orden.front();
  const int strongest = orden.back();
  switch (kind) {
    case ChoiceKind::kazi_mark: {
      for (const auto& s : g.combat) {
        // Finds the card facing the source in its combat slot, on whichever side the source is. If
        // that card is not among the options, the first option is taken.
        int rival = s.a == source ? s.d : (s.d == source ? s.a : 0);
        if (rival && contiene(options, rival)) co_return rival;
      }
      co_return options.front();
    }
    case ChoiceKind::desafio: {
      const bool letal = g.valid(source) && g.has_kw(source, Kw::Letal);
      const int s = g.strength(source);
      // Walks from strongest to weakest and stops at the first card the source beats: a source of
      // strength 5 facing 3, 4 and 6 picks 4. With Letal the strongest is taken outright.
      for (auto it = orden.rbegin(); it != orden.rend(); ++it)
        if (letal || g.strength(*it) < s) co_return *it;
      co_return can_skip ? 0 : weakest;
    }
    case ChoiceKind::ally_return:
    case ChoiceKind::ally_sacrifice:
    case ChoiceKind::hand_discard:
    case ChoiceKind::deck_bottom:
      // These kinds give up one of the options, so the weakest goes; kinds not listed fall to the
      // default and take the strongest.
      co_return weakest;
    default:
      co_return strongest;
  }
}

Task<bool> AI::choose_yes_no(Game& g, int p, const std::string&, int source) {
  const PlayerState& me = g.players[p];
  const PlayerState& rival = g.players[Game::opp(p)];
  // Without a valid source card there is only the life total to judge by. A valid source that has
  // no rule below gets a yes.
  if (!g.valid(source)) co_return me.life > 3;
  const std::string_view id = g.card(source).id();
  if (id == "valkar") co_return me.hand.size() > 3;
  if (id == "celeste") co_return rival.grave.size() < rival.deck.size();
  if (id == "meleste") co_return me.grave.size() > me.deck.size();
  if (id == "krust") co_return me.field.size() > 2;
  if (id == "kraivus") co_return me.life > 3;
  co_return true;
}

// ---------------------------------------------------------------- attack rules

int AI::_eff_strength(const Game& g, int c) {
  int s = g.strength(c);
  // The bonus exists only in the attack rules' estimate; the engine's own strength is left as it
  // is, and a silenced kaelor gets nothing.
  if (g.valid(c) && g.card(c).cid() == Cid::kaelor && g.effects_active(c)) s += 8;
  return s;
}

bool AI::_is_safe(const Game& g, int p, int c) {
  if (g.has_kw(c, Kw::Letal)) return true;
  const int s = _eff_strength(g, c);
  for (int d : g.eligible_defenders(Game::opp(p), c))
    if (g.strength(d) >= s) return false;
  return true;
}

AI::Plan AI::plan_attack(const Game& g, int p) {
  Plan plan;
  const std::vector<int> att = g.available_attackers(p);
  if (att.empty()) return plan;
  std::vector<int> safe;
  for (int c : att)
    if (_is_safe(g, p, c)) safe.push_back(c);
  if (!safe.empty()) {
    std::stable_sort(safe.begin(), safe.end(), [&](int a, int b) { return _eff_strength(g, a) > _eff_strength(g, b); });
    // There are two battle zones, so at most two cards are kept, the strongest by the estimate
    // above.
    if (safe.size() > 2) safe.resize(2);
    // The score is the number of safe attackers, 1 or 2. A score of 0 tells the caller that the
    // plan is empty or only the fallback below.
    plan.score = int(safe.size());
    plan.cards = std::move(safe);
    return plan;
  }
  int best = att.front();
  for (int c : att)
    if (_eff_strength(g, c) > _eff_strength(g, best)) best = c;
  // With no safe attacker the plan still names the strongest one and leaves the score at 0, so
  // that _accion_normal uses it only after it finds nothing to play.
  plan.cards = {best};
  return plan;
}

std::vector<int> AI::_limitar_por_vaini(const Game& g, int p, const std::vector<int>& cards) {
  // Cards already standing in a zone pass without using up a free one; the others take the free
  // zones in list order. With one zone held by V, the list A, V, B gives A, V.
  int libres = 2 - int(g.zonas_ocupadas(p).size());
  std::vector<int> out;
  for (int c : cards) {
    const int z = g.card(c).en_zona;
    if (z == 0 || z == 1) {
      out.push_back(c);
    } else if (libres > 0) {
      out.push_back(c);
      --libres;
    }
  }
  return out;
}

std::vector<int> AI::_atacantes_posibles(const Game& g, int p) {
  std::vector<int> out;
  for (int c : g.available_attackers(p))
    if (!_limitar_por_vaini(g, p, {c}).empty()) out.push_back(c);
  return out;
}

std::vector<int> AI::choose_zones(const Game& g, int p, const std::vector<int>& cards) {
  const auto& dom = g.players[p].dominios;
  // The zone of the seat's domain when exactly one is placed; -1 when there are none or two, as
  // neither zone then stands out.
  const int zona_dominio = (dom[0] != 0) != (dom[1] != 0) ? (dom[0] ? 0 : 1) : -1;
  if (cards.size() == 1) {
    // The result runs parallel to the cards. A granvar takes zone 0 even when the domain is in the
    // other zone; otherwise the first card gets the domain's zone. Only a lone card without either
    // preference draws from the generator.
    if (es(g, cards[0], "granvar")) return {0};
    return {zona_dominio >= 0 ? zona_dominio : rng.randi_range(0, 1)};
  }
  if (cards.size() == 2) {
    if (es(g, cards[0], "granvar")) return {0, 1};
    if (es(g, cards[1], "granvar")) return {1, 0};
    if (zona_dominio >= 0) return {zona_dominio, 1 - zona_dominio};
    return {0, 1};
  }
  return {};
}

// ---------------------------------------------------------------- actions by rule

std::optional<Action> AI::_dominio_normal(const Game& g, int p) {
  const std::vector<int> doms = g.playable_dominios(p);
  const auto& slots = g.players[p].dominios;
  // A domain is placed only into an empty slot, zone 0 first, so this rule never replaces one.
  if (doms.empty() || (slots[0] != 0 && slots[1] != 0)) return std::nullopt;
  Action a;
  a.type = ActionType::Dominio;
  a.card = doms.front();
  a.zone = slots[0] == 0 ? 0 : 1;
  return a;
}

Action AI::_accion_normal(const Game& g, int p) {
  // The order is the rule: a domain first, then a safe attack when it is pressing, then a card
  // from the hand, then whatever attack the plan holds, and a pass last.
  if (auto d = _dominio_normal(g, p)) return *d;
  const PlayerState& me = g.players[p];
  const PlayerState& rival = g.players[Game::opp(p)];
  const Plan plan = plan_attack(g, p);
  const std::vector<int> jugables = no_dominios(g, g.playable_cards(p));
  const std::vector<int> limitados = _limitar_por_vaini(g, p, plan.cards);
  // A safe attack goes ahead of playing cards when it could take the rival's last life, when
  // nothing is playable, when this seat already has three cards on the field, or when the rival
  // has none.
  if (plan.score > 0 && (plan.score >= rival.life || jugables.empty() || me.field.size() >= 3 || rival.field.empty()) &&
      !limitados.empty())
    return ataque(limitados, choose_zones(g, p, limitados));
  if (!jugables.empty()) {
    int best = 0, best_v = 0;
    for (int c : jugables) {
      const CardInst& x = g.card(c);
      // Base strength plus bonuses and a little chance: an elite of base 4 scores 7 to 9, a plain
      // card of base 6 scores 6 to 8, so either may win.
      int v = x.base + (x.elite ? 3 : 0) + (x.is_adalid() ? 6 : 0) + rng.randi_range(0, 2);
      // The test on best lets the first card in whatever its value, so a playable hand always
      // yields a card.
      if (!best || v > best_v) best = c, best_v = v;
    }
    Action a;
    a.type = ActionType::Play;
    a.card = best;
    return a;
  }
  if (!limitados.empty()) return ataque(limitados, choose_zones(g, p, limitados));
  // With nothing to play, a pass is refused while any card could attack, even one that finds no
  // free battle zone (both held by this seat's own standing cards): attack with a standing card
  // when one is available, else with any attacker; the attack then ends the turn.
  const std::vector<int> att = g.available_attackers(p);
  if (!att.empty()) {
    const std::vector<int> lim = _limitar_por_vaini(g, p, att);
    const int c = lim.empty() ? att.front() : lim.front();
    return ataque({c}, choose_zones(g, p, {c}));
  }
  return Action{};
}

std::optional<Action> AI::_accion_al_azar(const Game& g, int p) {
  std::vector<Action> opciones;
  const auto& slots = g.players[p].dominios;
  for (int d : g.playable_dominios(p))
    for (int z = 0; z < 2; ++z)
      if (slots[z] == 0) {
        // Each pair of domain and empty zone is an entry of its own.
        Action a;
        a.type = ActionType::Dominio;
        a.card = d;
        a.zone = z;
        opciones.push_back(a);
      }
  for (int c : no_dominios(g, g.playable_cards(p))) {
    Action a;
    a.type = ActionType::Play;
    a.card = c;
    opciones.push_back(a);
  }
  const std::vector<int> lim = _atacantes_posibles(g, p);
  if (!lim.empty()) {
    // However many cards could attack, they share one entry. Two domains with both slots empty,
    // three playable cards and any attackers make 4 + 3 + 1 = 8 entries, so an attack comes up one
    // time in eight.
    const int c = lim[rng.below(lim.size())];
    opciones.push_back(ataque({c}, choose_zones(g, p, {c})));
  }
  if (opciones.empty()) return std::nullopt;
  return opciones[rng.below(opciones.size())];
}

Task<Action> AI::choose_action(Game& g, int p) {
  // At level 0 about a third of the actions are random; when there is nothing to draw from, the
  // normal rule decides.
  if (nivel <= FACIL && rng.chance(0.35))
    if (auto a = _accion_al_azar(g, p)) co_return *a;
  // With mz at 0 the draw is always above it and each decision is searched; at 30 about 70 in 100
  // are, and at 100 none.
  if (nivel >= DIFICIL && rng.randi_range(1, 100) > exp_flags.mz) co_return co_await _accion_simulada(g, p);
  co_return _accion_normal(g, p);
}

// ---------------------------------------------------------------- blocks by rule

std::vector<int> AI::_defensores(const Game& g, int p, const std::vector<int>& attackers) {
  const int vida = g.players[p].life;
  // Counts the attackers not blocked so far, including those still to be looked at. One entry per
  // attacker is returned, with 0 for no block.
  int incoming = int(attackers.size());
  std::vector<int> out, usados;
  for (int a : attackers) {
    const int s = g.strength(a);
    std::vector<int> cands = g.eligible_defenders(p, a);
    // A defender already assigned to an earlier attacker is not offered again.
    std::erase_if(cands, [&](int u) { return contiene(usados, u); });
    cands = por_fuerza(g, std::move(cands));
    int elegido = 0;
    // Against Letal neither a winning block nor an even trade is looked for; only the emergency
    // block below remains.
    if (!g.has_kw(a, Kw::Letal)) {
      for (int d : cands)
        if (g.strength(d) > s) {
          elegido = d;
          break;
        }
      // An even trade is accepted only for an attacker of strength 5 or more.
      if (!elegido && s >= 5)
        for (int d : cands)
          if (g.strength(d) == s) {
            elegido = d;
            break;
          }
    }
    // When the open attacks could use up the life, the weakest candidate is thrown in. With life 2
    // and two attackers that nobody beats, the first is blocked, the count drops to 1, and the
    // second is let through.
    if (!elegido && vida <= incoming && !cands.empty()) elegido = cands.front();
    if (elegido) {
      usados.push_back(elegido);
      --incoming;
    }
    out.push_back(elegido);
  }
  // Level 0 forgets each block with chance 0.45, but only while its life exceeds the number of
  // attackers.
  if (nivel <= FACIL && vida > int(attackers.size()))
    for (int& d : out)
      if (d && rng.chance(0.45)) d = 0;
  return out;
}

Task<std::vector<int>> AI::choose_defenders(Game& g, int p, const std::vector<int>& attackers) {
  // Taking ownership here keeps the snapshot alive in this coroutine for the whole search, which
  // uses it by reference.
  std::unique_ptr<AttackSnapshot> foto = std::move(g.foto_ataque);
  g.foto_ataque.reset();
  if (forzar_def) {
    std::vector<int> cand = std::move(*forzar_def);
    // Cleared on first use, so that only the first block request of a rollout is forced and later
    // ones follow the rules.
    forzar_def.reset();
    std::vector<int> out;
    for (std::size_t i = 0; i < attackers.size(); ++i) {
      const int uid = i < cand.size() ? cand[i] : -1;
      // A forced uid that is not eligible for its attacker, or a missing entry, becomes 0, no
      // block.
      out.push_back(uid > 0 && contiene(g.eligible_defenders(p, attackers[i]), uid) ? uid : 0);
    }
    co_return out;
  }
  // The search replays the attack from its start, which only the snapshot allows; without one, or
  // with searching switched off, the rule answers.
  if (nivel >= DIFICIL && exp_flags.def && foto && foto->g && rng.randi_range(1, 100) > exp_flags.mz)
    co_return co_await _defensa_simulada(g, p, attackers, *foto);
  co_return _defensores(g, p, attackers);
}

// ---------------------------------------------------------------- the searches

std::vector<Action> AI::candidatos_accion(const Game& g, int p) {
  std::vector<Action> out;
  // Neither domains nor a pass are candidates: _accion_simulada places a domain by rule before it
  // gets here, and leaves passing to the rule.
  for (int c : no_dominios(g, g.playable_cards(p))) {
    Action a;
    a.type = ActionType::Play;
    a.card = c;
    out.push_back(a);
  }
  const std::vector<int> lim = _atacantes_posibles(g, p);
  // The zones are picked once, here, so each rollout of a candidate, and the real attack if it
  // wins, use the same ones.
  for (int c : lim) out.push_back(ataque({c}, choose_zones(g, p, {c})));
  for (std::size_t i = 0; i < lim.size(); ++i)
    for (std::size_t j = i + 1; j < lim.size(); ++j) {
      std::vector<int> par = {lim[i], lim[j]};
      // A pair is kept only if both cards find a zone. Three attackers with both zones free give
      // three single attacks and three pairs.
      if (_limitar_por_vaini(g, p, par).size() == 2) out.push_back(ataque(par, choose_zones(g, p, par)));
    }
  return out;
}

Task<void> AI::tras_rollout(const Game& real) {
  // Gives the program a frame between rollouts when the real match is paced. The test is on the
  // real match because the copies have their pacer removed; an unpaced match searches straight
  // through.
  if (real.pacer) co_await platform::Loop::get().next_frame(1);
}

Task<std::size_t> AI::_mejor(const Game& real, std::size_t cuantos, int n,
                             const std::function<Task<double>(std::size_t)>& rollout, std::size_t favorito) {
  ++busquedas;
  // At least one rollout is played, which also keeps the mean below from dividing by zero.
  n = std::max(1, n);
  std::size_t best = 0;
  // Starts below the lowest score a rollout can give (0.0), so the first candidate is always
  // taken.
  double best_v = -1.0;
  for (std::size_t i = 0; i < cuantos; ++i) {
    double total = 0.0;
    for (int k = 0; k < n; ++k) {
      total += co_await rollout(i);
      co_await tras_rollout(real);
    }
    double v = total / n;
    // A small lead for the favourite: at a mean of 0.50 it counts as 0.52 and holds against a
    // rival candidate at 0.51. An index equal to the number of candidates means there is no
    // favourite.
    if (i == favorito) v += 0.02;
    // A later candidate must score strictly higher to replace an earlier one.
    if (v > best_v) best = i, best_v = v;
  }
  co_return best;
}

Task<Action> AI::_accion_simulada(Game& g, int p) {
  if (auto d = _dominio_normal(g, p)) co_return *d;
  std::vector<Action> cands = candidatos_accion(g, p);
  // Without a candidate the rule decides whether to pass (a pass may be refused).
  if (cands.empty()) co_return _accion_normal(g, p);
  // A lone candidate is played without spending rollouts on it.
  if (cands.size() == 1) co_return cands.front();
  const int r = std::max(0, rondas_accion());
  // The rollouts refer to cands and r in this coroutine's frame, so both must stay unchanged until
  // the search has finished. Actions have no favourite, hence the size as index.
  const std::size_t best = co_await _mejor(
      g, cands.size(), rollouts_accion(), [&](std::size_t i) { return _simular(g, p, cands[i], r); }, cands.size());
  co_return cands[best];
}

std::vector<std::vector<int>> AI::candidatos_defensa(const Game& g, int p, const std::vector<int>& attackers) {
  std::vector<std::vector<int>> opciones;
  for (int a : attackers) {
    // No block comes first in each list, so it is judged first and wins ties.
    std::vector<int> o = {-1};
    for (int d : g.eligible_defenders(p, a)) o.push_back(d);
    opciones.push_back(std::move(o));
  }
  std::vector<std::vector<int>> out;
  if (opciones.size() == 1) {
    for (int x : opciones[0]) out.push_back({x});
  } else if (opciones.size() == 2) {
    for (int x : opciones[0])
      for (int y : opciones[1])
        if (x == -1 || x != y) out.push_back({x, y});
  }
  // For any number of attackers other than one or two the list is empty, and the caller falls back
  // on the rule's block.
  return out;
}

std::vector<std::vector<int>> AI::_podar_defensas(std::vector<std::vector<int>> cands, const std::vector<int>& base) {
  if (cands.size() <= 16) return cands;
  rng.shuffle(cands);
  cands.resize(16);
  // The rule's block takes the place of a drawn one, so the limit of 16 holds and the favourite
  // can still be found. Lists of 16 or fewer keep their order.
  if (std::find(cands.begin(), cands.end(), base) == cands.end()) cands.front() = base;
  return cands;
}

Task<std::vector<int>> AI::_defensa_simulada(Game& g, int p, const std::vector<int>& attackers,
                                             const AttackSnapshot& foto) {
  const std::vector<int> regla = _defensores(g, p, attackers);
  std::vector<int> base;
  // The rule writes no block as 0 while candidates use -1, so it is translated before the two are
  // compared.
  for (int d : regla) base.push_back(d ? d : -1);
  std::vector<std::vector<int>> cands = candidatos_defensa(g, p, attackers);
  if (cands.size() <= 1) co_return regla;
  cands = _podar_defensas(std::move(cands), base);
  const int r = std::max(0, rondas_defensa());
  // The rule's own block is the favourite, so the search departs from it only for a mean more than
  // 0.02 higher.
  const std::size_t favorito = std::size_t(std::find(cands.begin(), cands.end(), base) - cands.begin());
  const std::size_t best = co_await _mejor(
      g, cands.size(), rollouts_defensa(), [&](std::size_t i) { return _simular_defensa(foto, p, cands[i], r); },
      favorito);
  std::vector<int> out;
  for (std::size_t i = 0; i < attackers.size(); ++i) {
    const int uid = i < cands[best].size() ? cands[best][i] : -1;
    // The winner was judged on copies, so each uid is checked against the real match before it is
    // returned, and -1 turns back into 0.
    out.push_back(uid > 0 && contiene(g.eligible_defenders(p, attackers[i]), uid) ? uid : 0);
  }
  co_return out;
}

void AI::_esconder(Game& copia, int p) const {
  PlayerState& rival = copia.players[Game::opp(p)];
  // The rival's hand and deck are pooled, shuffled and dealt out again at the same sizes: a hand
  // of 4 and a deck of 20 make a pool of 24, whose first 4 become the hand.
  std::vector<int> pozo = rival.hand;
  pozo.insert(pozo.end(), rival.deck.begin(), rival.deck.end());
  copia._shuffle(pozo);
  const std::size_t en_mano = rival.hand.size();
  rival.hand.assign(pozo.begin(), pozo.begin() + std::ptrdiff_t(en_mano));
  rival.deck.assign(pozo.begin() + std::ptrdiff_t(en_mano), pozo.end());
  // This seat knows its own hand but not the order of its deck, so only the deck is shuffled.
  copia._shuffle(copia.players[p].deck);
}

Task<double> AI::_simular(const Game& g, int p, const Action& cand, int rondas) {
  ++rollouts;
  std::unique_ptr<Game> copia = g.clonar();
  // Without a pacer the copy is not slowed down for a viewer. It then gets a seed of its own, so
  // rollouts of the same candidate can turn out differently.
  copia->pacer = nullptr;
  copia->rng.seed_with(rng.next_u64());
  if (!exp_flags.omni) _esconder(*copia, p);
  std::unique_ptr<AI> a0 = nuevo_oponente(rng.next_u64()), a1 = nuevo_oponente(rng.next_u64());
  // The copy holds plain pointers; the two opponents are owned by this coroutine and live until
  // its rollout ends.
  copia->controllers = {a0.get(), a1.get()};
  if (cand.type == ActionType::Play) {
    // The candidate names a card of the real match, so its counterpart in the copy is looked up.
    // If there is none, the candidate scores as a loss.
    const int c = copia->carta_uid(cand.card);
    if (!c) co_return 0.0;
    co_await copia->play_card(p, c, true);
  } else {
    // The candidates are plays and attacks only, so whatever is not a play is an attack.
    std::vector<int> cards, zones;
    for (std::size_t i = 0; i < cand.cards.size(); ++i)
      if (int c = copia->carta_uid(cand.cards[i])) {
        cards.push_back(c);
        // A card missing from the copy is left out together with its zone, which keeps the two
        // lists in step.
        if (i < cand.zones.size()) zones.push_back(cand.zones[i]);
      }
    if (cards.empty()) co_return 0.0;
    co_await copia->do_attack(p, std::move(cards), std::move(zones));
  }
  // Play continues only if the move itself did not decide the match.
  if (copia->winner < 0) co_await continuar_desde(*copia, p, rondas);
  co_return _puntaje(*copia, p);
}

Task<double> AI::_simular_defensa(const AttackSnapshot& foto, int p, const std::vector<int>& cand, int rondas) {
  ++rollouts;
  // Each rollout clones the snapshot rather than playing on it, so the next one starts from the
  // same position.
  std::unique_ptr<Game> copia = foto.g->clonar();
  copia->pacer = nullptr;
  copia->rng.seed_with(rng.next_u64());
  if (!exp_flags.omni) _esconder(*copia, p);
  std::unique_ptr<AI> defensor = nuevo_oponente(rng.next_u64()), atacante = nuevo_oponente(rng.next_u64());
  // The defender on the copy gives this candidate at its first block request, which is the one
  // raised by the attack replayed below.
  defensor->forzar_def = cand;
  copia->controllers[p] = defensor.get();
  copia->controllers[Game::opp(p)] = atacante.get();
  std::vector<int> cards, zones;
  for (std::size_t i = 0; i < foto.uids.size(); ++i)
    if (int c = copia->carta_uid(foto.uids[i])) {
      cards.push_back(c);
      if (i < foto.zones.size()) zones.push_back(foto.zones[i]);
    }
  // With no attacker left to replay, the block cannot be judged and gets the neutral score.
  if (cards.empty()) co_return 0.5;
  co_await copia->do_attack(foto.p, std::move(cards), std::move(zones));
  // Play goes on from the attacker's seat, while the score is taken for the defender, whose choice
  // is being judged.
  if (copia->winner < 0) co_await continuar_desde(*copia, foto.p, rondas);
  co_return _puntaje(*copia, p);
}

double AI::_puntaje(const Game& g, int p) {
  if (g.winner == p) return 1.0;
  // A winner of 2 is a draw; a negative one means the match is still open.
  if (g.winner == 2) return 0.5;
  if (g.winner >= 0) return 0.0;
  const PlayerState& me = g.players[p];
  const PlayerState& rival = g.players[Game::opp(p)];
  // Life weighs more than cards on the field: 5 against 3 life and 2 against 3 cards give 0.5 +
  // 0.24 - 0.05 = 0.69. The sizes are converted first because an unsigned difference could not go
  // below zero.
  const double v = 0.5 + 0.12 * (me.life - rival.life) + 0.05 * (double(me.field.size()) - double(rival.field.size()));
  // The limits keep an open match strictly between a loss (0.0) and a win (1.0), however lopsided
  // it is.
  return std::clamp(v, 0.05, 0.95);
}

}  // namespace engine

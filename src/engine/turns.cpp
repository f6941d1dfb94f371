// The match coroutine: introduction, rounds, turns, play rules, entry, state check and the
// status operations the abilities share.
#include <algorithm>
#include <array>

#include "engine/game.h"
#include "engine/game_log.h"

namespace engine {

namespace {
// The words the log puts into its lines, in the player's language.
std::string cycle_name(const Game& g, bool day) {
  return g.tr_text(day ? "Día" : "Noche");
}
}  // namespace

// ---------------------------------------------------------------- log, waits and questions

void Game::log_msg(std::string text) {
  if (quiet) return;
  // Stored before it is emitted, so a listener that reads the history already finds the new line
  // there.
  history.push_back(text);
  logged.emit(history.back());
}

Task<void> Game::fx(Fx f) {
  // The effect is taken by value and lives in this coroutine's frame, so the reference handed to
  // the pacer stays valid while it is awaited.
  if (pacer && pacer->has_fx()) co_await pacer->fx(*this, f);
}

Task<int> Game::ask_card(int p, const std::string& prompt, const std::vector<int>& options, bool can_skip,
                         ChoiceKind kind, int source) {
  // A side without a controller gets a neutral answer at once instead of a wait: 0 (no card) here,
  // and false, an empty list and -1 in the three questions below.
  Controller* c = (p == 0 || p == 1) ? controllers[p] : nullptr;
  if (!c) co_return 0;
  co_return co_await c->choose_card(*this, p, prompt, options, can_skip, kind, source);
}

Task<bool> Game::ask_yes_no(int p, const std::string& prompt, int source) {
  Controller* c = (p == 0 || p == 1) ? controllers[p] : nullptr;
  if (!c) co_return false;
  co_return co_await c->choose_yes_no(*this, p, prompt, source);
}

Task<std::vector<int>> Game::ask_defenders(int p, const std::vector<int>& attackers) {
  Controller* c = (p == 0 || p == 1) ? controllers[p] : nullptr;
  if (!c) co_return std::vector<int>{};
  co_return co_await c->choose_defenders(*this, p, attackers);
}

Task<int> Game::ask_veloz(int p, int card) {
  Controller* c = (p == 0 || p == 1) ? controllers[p] : nullptr;
  // -1 names no zone, and veloz_check attacks only on 0 or 1.
  if (!c) co_return -1;
  co_return co_await c->choose_veloz_attack(*this, p, card);
}

// ---------------------------------------------------------------- the match

Task<void> Game::_mulligan(int p) {
  auto& pl = players[p];
  draw(p, START_HAND);
  // Only a unit that is not Elite counts, so a hand of Elites and Dominios is still redrawn.
  auto has_basic = [&] {
    return std::any_of(pl.hand.begin(), pl.hand.end(), [&](int u) { return card(u).is_unit() && !card(u).elite; });
  };
  int made = 0;
  // The limit ends the loop for a deck without Basics. With the first redraw free, ten redraws
  // cost at most 9 life.
  while (!has_basic() && made < 10) {
    if (made == 0) {
      LMR_LOGF("%s hace Mulligan gratis (no tenía Básicas).", pl.nombre);
    } else {
      pl.life -= 1;
      LMR_LOGF("%s hace Mulligan (pierde 1 de Vida).", pl.nombre);
    }
    ++made;
    // The hand goes back before the shuffle, so the same cards can be drawn again.
    pl.deck.insert(pl.deck.end(), pl.hand.begin(), pl.hand.end());
    pl.hand.clear();
    _shuffle(pl.deck);
    draw(p, START_HAND);
  }
  // Nothing is awaited here; this statement is what makes the function a coroutine that can return
  // a Task.
  co_return;
}

Task<void> Game::run() {
  // The rest of the match indexes players 0 and 1 directly, so any other count ends it at once
  // with the winner as it stood.
  if (players.size() != 2) {
    game_over.emit(winner);
    co_return;
  }
  if (!skip_intro) {
    co_await _mulligan(0);
    co_await _mulligan(1);
    bool par = true;
    if (controllers[0]) par = co_await controllers[0]->choose_parity(*this, 0);
    const std::string choice = tr_text(par ? "Par" : "Impar");
    LMR_LOGF("Sorteo: %s elige %s.", pname(0), choice);
    std::string regla = trf_text("Eliges %s", {choice});
    int face = co_await roll_d6(0, "Sorteo", nullptr, regla);
    // Player 0 starts when the face's parity matches the call. Calling even and rolling 3 compares
    // false with true, so player 1 starts; calling odd with the same 3 gives player 0 the start.
    first = ((face % 2 == 0) == par) ? 0 : 1;
    LMR_LOGF("Sale %d (%s): comienza %s.", face, tr_text(face % 2 == 0 ? "par" : "impar"), pname(first));
    Event e;
    e.type = EventType::sorteo;
    e.first = first;
    emit(e);
    if (wants_fx()) {
      Fx staged = Fx{FxKind::sorteo, first, 0, 0, par, {}, {}};
      co_await fx(std::move(staged));
    }
    bool day = true;
    if (controllers[first]) day = co_await controllers[first]->choose_cycle(*this, first);
    start_day = day;
    LMR_LOGF("%s elige comenzar de %s.", pname(first), cycle_name(*this, day));
    if (wants_fx()) {
      Fx staged = Fx{FxKind::dialogo, first, 0, 0, day, {}, {}};
      co_await fx(std::move(staged));
    }
  } else {
    // Any preset other than 1 means player 0.
    first = (preset_first == 1) ? 1 : 0;
    start_day = true;
    LMR_LOGF("Comienza %s, de Día.", pname(first));
  }
  {
    Event e;
    e.type = EventType::inicio;
    e.first = first;
    e.dia = start_day;
    emit(e);
  }
  while (winner < 0) {
    ++round_num;
    // Day and night alternate by round: a match begun by day has day in rounds 1, 3 and 5, and
    // night in rounds 2 and 4.
    is_day = (round_num % 2 == 1) ? start_day : !start_day;
    _start_round();
    LMR_LOGF("— Ronda %d · %s —", round_num, cycle_name(*this, is_day));
    co_await take_turn(first);
    if (winner < 0) co_await take_turn(opp(first));
    // Tested after both turns, so the last round is played in full. A winner of 2 means a draw,
    // and any value from 0 up ends the loop.
    if (round_num >= MAX_ROUNDS && winner < 0) {
      winner = 2;
      LMR_LOG("Se alcanzó el límite de rondas: empate.");
    }
  }
  changed.emit();
  game_over.emit(winner);
}

void Game::_start_round() {
  // Damage on the field is wiped at each change of day and night, and round 1 has no such change
  // before it. Curses are kept in another field and stay.
  if (round_num >= 2) {
    int healed = 0;
    for (auto& pl : players)
      for (int u : pl.field)
        if (card(u).damage != 0) {
          card(u).damage = 0;
          ++healed;
        }
    if (healed > 0)
      LMR_LOGF("%s: %d carta(s) recuperan su daño no permanente.", tr_text(is_day ? "Amanece" : "Anochece"), healed);
  }
  for (auto& pl : players)
    for (int u : pl.field) card(u).temp_round = 0;
  for (int s = 0; s < int(players.size()); ++s) {
    auto& pl = players[s];
    // A copy is walked because returning cards are erased from the real pile inside the loop.
    std::vector<int> pile = pl.exhausted;
    for (int u : pile) {
      CardInst& c = card(u);
      if (c.exhaust_return_round != round_num) continue;
      if (c.flags.pyro && _hay_activa(opp(s), Cid::pyroclast)) {
        // Two more rounds keep the return in the same phase of the day: a card due in round 5
        // moves to round 7. The flag stays set, so the delay can repeat while the opposing
        // Pyroclast is active.
        c.exhaust_return_round += 2;
        continue;
      }
      std::erase(pl.exhausted, u);
      c.exhaust_return_round = -1;
      c.flags.pyro = false;
      c.controller = s;
      // The card is put back directly rather than through enter_field, so a return sets off no
      // entry abilities. A full field sends it to the hand instead.
      if (int(pl.field.size()) < MAX_FIELD) {
        pl.field.push_back(u);
        LMR_LOGF("%s vuelve del agotamiento al Campo.", c.label(as_written));
      } else {
        pl.hand.push_back(u);
        LMR_LOGF("%s vuelve del agotamiento a la mano (Campo lleno).", c.label(as_written));
      }
    }
  }
}

Task<void> Game::take_turn(int p) {
  current = p;
  ++turn_count;
  {
    Event e;
    e.type = EventType::turno;
    e.p = p;
    emit(e);
  }
  LMR_LOGF("Turno de %s.", pname(p));
  // With an empty deck this line is skipped, since draw() then logs its own.
  if (!players[p].deck.empty()) LMR_LOGF("%s roba una carta.", pname(p));
  draw(p, 1);
  co_await pause(0.3);
  // draw() cannot await, so the dice it queued for Harlequet are settled here, before the win
  // check and the start-of-turn effects.
  if (!_harlequet_pend.empty()) co_await _resolver_harlequet();
  _check_win();
  co_await _inicio_turno(p);

  bool acted = false;
  // Playing a unit or attacking ends the loop. Placing a Dominio or giving an answer that is not
  // allowed uses up one of the ten asks, which keeps a controller from holding the turn forever.
  for (int ask = 0; ask < 10 && !acted && winner < 0; ++ask) {
    // Worked out anew for each ask, because a placed Dominio changes the hand and may change what
    // else is possible.
    std::vector<int> playable = playable_cards(p);
    std::vector<int> attackers = available_attackers(p);
    std::vector<int> doms;
    for (int u : playable)
      if (card(u).is_dominio()) doms.push_back(u);
    if (playable.empty() && attackers.empty()) {
      LMR_LOGF("%s no puede realizar ninguna acción y pasa.", pname(p));
      break;
    }
    Action a;
    if (controllers[p]) a = co_await controllers[p]->choose_action(*this, p);
    if (winner >= 0) break;
    bool unit_playable = std::any_of(playable.begin(), playable.end(), [&](int u) { return !card(u).is_dominio(); });
    switch (a.type) {
      case ActionType::Dominio:
        // An answer outside the current lists, or a zone already filled, changes nothing and the
        // player is asked again.
        if (in_list(doms, a.card) && (a.zone == 0 || a.zone == 1) && players[p].dominios[a.zone] == 0)
          co_await play_dominio(p, a.card, a.zone);
        break;
      case ActionType::Play:
        if (in_list(playable, a.card) && !card(a.card).is_dominio()) {
          acted = true;
          co_await play_card(p, a.card, true);
        }
        break;
      case ActionType::Attack: {
        std::vector<int> chosen;
        // Keeps the first two distinct cards that may attack: from 7, 7, 9, 4, all available, it
        // takes 7 and 9. The zones are passed on as given.
        for (int u : a.cards)
          if (chosen.size() < 2 && in_list(attackers, u) && !in_list(chosen, u)) chosen.push_back(u);
        if (!chosen.empty()) {
          acted = true;
          co_await do_attack(p, std::move(chosen), a.zones);
        }
        break;
      }
      case ActionType::Pass:
        // Passing is accepted only when no unit can be played and no card can attack. Dominios
        // alone never force a play.
        if (!unit_playable && attackers.empty()) {
          acted = true;
        } else if (winner < 0) {
          LMR_LOG("No puedes pasar: debes jugar una carta o atacar.");
        }
        break;
      default:
        break;
    }
  }
  co_await _end_turn(p);
}

Task<void> Game::_end_turn(int p) {
  auto& pl = players[p];
  // Only the player whose turn ends counts down blindness, so the counter measures that player's
  // own turns; blind_card relies on this.
  for (int u : pl.field)
    if (card(u).blind > 0) --card(u).blind;
  if (pl.restrict6 > 0) --pl.restrict6;
  // Turn-long effects end on both sides, since cards of either player may carry them.
  for (auto& side : players)
    for (int u : side.field) {
      CardInst& c = card(u);
      c.temp_turn = 0;
      c.kw_turn.clear();
      c.lugar_turn = Region::None;
      c.copy_data = nullptr;
      // Must follow the clearing above, so that it sees the strength without the turn's bonuses.
      _clamp_after_bonus(u);
    }
  // Sigilo that Mielena gave to seen deck cards ends wherever those cards lie now.
  for (int u : _mielena_vistas)
    if (valid(u)) card(u).kw_turn.remove(Kw::Sigilo);
  _mielena_vistas.clear();
  _update_psv();
  // Runs last, when bonuses are gone and damage is adjusted, so a card still at 0 or less is
  // defeated now.
  co_await check_state();
  changed.emit();
}

// Keeps a card from falling merely because a bonus that covered its damage ran out. With strength
// -1 and damage 4, it removes 1 - (-1) = 2 and leaves damage 2. Damage stops at 0, so a card that
// is low for other reasons, such as a curse, stays low.
void Game::_clamp_after_bonus(int c) {
  CardInst& x = card(c);
  int s = strength(c);
  if (s <= 0 && x.damage > 0) x.damage = std::max(0, x.damage - (1 - s));
}

// ---------------------------------------------------------------- play rules

bool Game::can_play(int p, int c) const {
  if (p < 0 || p >= int(players.size()) || !valid(c)) return false;
  if (!in_list(players[p].hand, c)) return false;
  return can_play_hand_card(p, c);
}

// Expects a valid player and a card from that player's hand; can_play tests both first, and
// playable_cards walks the hand itself.
bool Game::can_play_hand_card(int p, int c) const {
  const auto& pl = players[p];
  const CardInst& x = card(c);
  // Decided before the field limit, because a Dominio takes one of two zones and no place on the
  // field.
  if (x.is_dominio()) return round_num >= 4 && (pl.dominios[0] == 0 || pl.dominios[1] == 0);
  if (int(pl.field.size()) >= MAX_FIELD) return false;
  if (x.base >= 6 && pl.restrict6 > 0) return false;
  // Holds for one exact turn number, so the ban lapses without anything having to clear it.
  if (x.no_play_turn == turn_count) return false;
  // Tested before the Elite rule, so a leader waits for round 5 whatever its elite flag says.
  if (x.is_adalid()) return round_num >= 5;
  if (x.elite) return round_num >= 2;
  return true;
}

std::vector<int> Game::playable_cards(int p) const {
  std::vector<int> out;
  if (p < 0 || p >= int(players.size())) return out;
  out.reserve(players[p].hand.size());
  for (int u : players[p].hand)
    if (valid(u) && can_play_hand_card(p, u)) out.push_back(u);
  return out;
}

std::vector<int> Game::playable_dominios(int p) const {
  std::vector<int> out = playable_cards(p);
  std::erase_if(out, [&](int u) { return !card(u).is_dominio(); });
  return out;
}

std::vector<int> Game::available_attackers(int p) const {
  std::vector<int> out;
  if (p < 0 || p >= int(players.size())) return out;
  const auto& field = players[p].field;
  out.reserve(field.size());
  // Zero matches no card, so without an active Seom on the other side nothing is vetoed.
  int vetoed = 0;
  if (_hay_activa(opp(p), Cid::seom) && !field.empty()) {
    // The weakest card may not attack, and on a tie the earliest on the field is held back:
    // strengths 4, 2, 2 veto the second card. Blind cards take part in the comparison, so the veto
    // can fall on one that could not attack anyway. A lone card is always the weakest.
    vetoed = field.front();
    int best = strength_at(vetoed, true);
    for (int u : field) {
      int s = strength_at(u, true);
      if (s < best) best = s, vetoed = u;
    }
  }
  for (int u : field)
    if (card(u).blind <= 0 && u != vetoed) out.push_back(u);
  return out;
}

// ---------------------------------------------------------------- playing and entering

Task<void> Game::play_dominio(int p, int c, int zone) {
  // The caller must have checked that the zone is 0 or 1 and free, because the slot is simply
  // overwritten.
  std::erase(players[p].hand, c);
  players[p].dominios[zone] = c;
  card(c).controller = p;
  LMR_LOGF("%s coloca el Dominio %s en la zona %s.", pname(p), card(c).nombre(),
           tr_text(std::string(ZONE_NAMES[zone])));
  co_await pause(0.5);
}

// Does not test the play rules; take_turn has done so. With as_action false the card enters
// without the offer of an immediate Veloz attack.
Task<void> Game::play_card(int p, int c, bool as_action) {
  if (p < 0 || p > 1 || !valid(c)) co_return;
  std::erase(players[p].hand, c);
  LMR_LOGF("%s juega %s.", pname(p), card(c).label(as_written));
  Event e;
  e.type = EventType::jugar;
  e.p = p;
  e.c = c;
  emit(e);
  co_await enter_field(p, c);
  if (as_action) co_await veloz_check(p, c);
}

Task<void> Game::veloz_check(int p, int c) {
  // The card may have been defeated or changed sides while entering, so its place and controller
  // are tested here rather than assumed.
  if (current != p || combat.active || winner >= 0 || !is_on_field(c) || card(c).controller != p) co_return;
  if (!has_kw(c, Kw::Veloz) || card(c).blind > 0) co_return;
  int z = co_await ask_veloz(p, c);
  // Tested again because the question was awaited and the match may have moved on meanwhile.
  if ((z == 0 || z == 1) && is_on_field(c) && card(c).controller == p && winner < 0) {
    LMR_LOGF("¡%s es Veloz y ataca de inmediato!", card(c).nombre());
    std::vector<int> cards = {c}, zones = {z};
    co_await do_attack(p, std::move(cards), std::move(zones));
  }
}

// True means the card took a place on the field, not that it is still there: the closing state
// check may already have defeated it.
Task<bool> Game::enter_field(int p, int c) {
  if (p < 0 || p > 1 || !valid(c)) co_return false;
  auto& pl = players[p];
  // Comes before the size test, so a card already on this field does not count against its own
  // place.
  _remove_everywhere(c);
  if (int(pl.field.size()) >= MAX_FIELD) {
    LMR_LOGF("El Campo de %s está lleno: %s va al Cementerio.", pl.nombre, card(c).label(as_written));
    _to_grave(c);
    co_return false;
  }
  CardInst& x = card(c);
  x.controller = p;
  pl.field.push_back(c);
  x.entered_turn = turn_count;
  pl.last_entered = c;
  // The promise is spent by the first card other than Elara. It goes into the permanent keywords,
  // which the end of the turn does not clear.
  if (pl.next_ally_veloz && x.cid() != Cid::elara) {
    pl.next_ally_veloz = false;
    x.kw_perm.add(Kw::Veloz);
    LMR_LOGF("%s obtiene Veloz (efecto de Elara).", x.nombre());
  }
  co_await _al_entrar(p, c);
  co_await pause(0.45);
  if (card(c).cid() == Cid::pyroclast && effects_active(c)) co_await _pyroclast_agotar(c);
  // Asked anew after the awaits above, since an entry effect may have switched the card's effects
  // off or removed it.
  if (effects_active(c) && card(c).has_effect_type(EffType::AUTO)) co_await resolve_auto(c);
  co_await check_state();
  co_return true;
}

// ---------------------------------------------------------------- state check and winning

MaybeTask Game::check_state() {
  // The common case is settled without starting a coroutine: no queued dice, no card at 0 or less
  // and no Meleste change. Otherwise the full check repeats these tests, because settling the dice
  // can alter their results.
  if (_harlequet_pend.empty()) {
    _check_win();
    if (winner >= 0) {
      changed.emit();
      return {};
    }
    _update_psv();
    bool any_low = false;
    for (const auto& pl : players)
      for (int u : pl.field) any_low |= strength_at(u, true) <= 0;
    if (!any_low && !_meleste_pendiente()) {
      changed.emit();
      return {};
    }
  }
  return MaybeTask{_check_state_full()};
}

Task<void> Game::_check_state_full() {
  if (!_harlequet_pend.empty()) co_await _resolver_harlequet();
  _check_win();
  if (winner >= 0) {
    changed.emit();
    co_return;
  }
  _update_psv();
  // Runs before strengths are scanned, so the scan already sees its outcome.
  if (_meleste_pendiente()) co_await _meleste_check();
  bool any_low = false;
  for (const auto& pl : players)
    for (int u : pl.field) any_low |= strength_at(u, true) <= 0;
  // One defeat can weaken other cards, so sweeps repeat until one finds nothing to defeat, with 20
  // as the upper limit.
  for (int sweep = 0; sweep < 20 && any_low; ++sweep) {
    bool met = false;
    for (int s = 0; s < 2; ++s) {
      // The sweep walks the field as it was when it began.
      std::array<int, 16> snapshot{};
      std::size_t n = std::min(players[s].field.size(), snapshot.size());
      std::copy_n(players[s].field.begin(), n, snapshot.begin());
      for (std::size_t i = 0; i < n; ++i) {
        int u = snapshot[i];
        // An earlier defeat in the same sweep may have taken this card away; its strength is read
        // afresh below for the same reason.
        if (!is_on_field(u)) continue;
        int st = strength_at(u, true);
        if (st > 0) continue;
        met = true;
        LMR_LOGF("%s queda con Fuerza %d y es derrotada.", card(u).label(as_written), st);
        co_await defeat(u, false);
      }
    }
    if (!met) break;
  }
  changed.emit();
}

// True when an active Meleste's flag disagrees with the field, that is, when having both a
// Guardian and a Guerrero in play has just become true or false.
bool Game::_meleste_pendiente() const {
  if (!in_match(Cid::meleste)) return false;
  int holds = -1;  // computed once, when a Meleste is found
  for (const auto& pl : players)
    for (int u : pl.field) {
      if (eid_cid(u) != Cid::meleste || !effects_active(u)) continue;
      if (holds < 0) holds = _hay_clase_en_campo(Clase::Guardian) && _hay_clase_en_campo(Clase::Guerrero);
      if (bool(holds) != card(u).flags.meleste) return true;
    }
  return false;
}

void Game::_check_win() {
  // The first result stands; later calls cannot change a winner already set.
  if (winner >= 0 || players.size() != 2) return;
  // Both sides are judged before a winner is named, so losing together is a draw rather than a win
  // for whoever is tested second.
  bool beaten[2];
  for (int p = 0; p < 2; ++p) {
    bool empty = sin_cartas(p);
    if (empty && players[p].life > 0)
      LMR_LOGF("%s se quedó sin cartas en el mazo, la mano y el Campo: pierde la partida.", pname(p));
    beaten[p] = players[p].life <= 0 || empty;
  }
  if (beaten[0] && beaten[1]) {
    winner = 2;
    LMR_LOG("¡Empate!");
  } else if (beaten[0] || beaten[1]) {
    winner = beaten[0] ? 1 : 0;
    LMR_LOGF("¡%s gana la partida!", pname(winner));
  }
}

void Game::damage_player(int p, int n, const std::string& reason) {
  if (p < 0 || p > 1) return;
  players[p].life -= n;
  Event e;
  e.type = EventType::dano;
  e.p = p;
  e.n = n;
  emit(e);
  LMR_LOGF("%s pierde %d de Vida (%s). Vida: %d", pname(p), n, reason, players[p].life);
  // The match can end inside this call, so code that goes on afterwards has to look at winner
  // again.
  _check_win();
}

void Game::draw(int p, int n) {
  if (p < 0 || p > 1) return;
  auto& pl = players[p];
  for (int i = 0; i < n; ++i) {
    // Stops at the first missing card, with one log line however many were still due. Running out
    // here does not itself lose the match; _check_win decides that.
    if (pl.deck.empty()) {
      LMR_LOGF("%s no tiene cartas para robar.", pl.nombre);
      return;
    }
    // The top of the deck is the back of the vector.
    int u = pl.deck.back();
    pl.deck.pop_back();
    pl.hand.push_back(u);
    // Opening hands are drawn in round 0 and queue nothing. Later, each drawn card queues one
    // entry per active Harlequet opposite: three cards against two of them make six.
    if (round_num > 0 && winner < 0)
      for (int h : players[opp(p)].field)
        if (card(h).cid() == Cid::harlequet && effects_active(h)) _harlequet_pend.push_back(p);
  }
}

// ---------------------------------------------------------------- dice

Task<int> Game::roll_d6(int p, std::string motivo, FaceTest bueno, std::string regla, FaceTest cumple) {
  // The first test decides whether a repeat is offered, while this one only marks the staged die
  // as a success. Without its own value it follows the first.
  if (!cumple) cumple = bueno;
  int face = rng.randi_range(1, 6);
  last_roll = face;
  if (wants_fx()) {
    Fx f{FxKind::dado, p, 0, 0, false, DieRoll{face, motivo, regla, cumple != nullptr, cumple && cumple(face)}, {}};
    co_await fx(std::move(f));
  }
  LMR_LOGF("Dado: %s lanza el dado%s: sale %d.", pname(p), motivo.empty() ? std::string() : " (" + tr_text(motivo) + ")", face);
  // Rolls without a test, like the opening one, never offer Krust's repeat.
  if (bueno && !bueno(face) && round_num > 0) {
    int krust = 0;
    for (int u : players[p].field)
      if (card(u).cid() == Cid::krust && effects_active(u)) {
        krust = u;
        break;
      }
    // Krust cannot be the sacrifice, so another card must be on the field.
    if (krust && players[p].field.size() > 1) {
      bool yes = co_await ask_yes_no(
          p, "Krust: el dado no salió como esperabas. ¿Sacrificas un aliado para repetir el lanzamiento?", krust);
      if (yes) {
        std::vector<int> options;
        for (int u : players[p].field)
          if (u != krust) options.push_back(u);
        int pick = co_await ask_card(p, "Krust: elige el aliado que sacrificas.", options, false,
                                     ChoiceKind::ally_sacrifice, krust);
        if (in_list(options, pick) && in_list(players[p].field, pick)) {
          co_await sacrifice(p, pick);
          // The new face replaces the old one for good, and no second repeat is offered.
          face = rng.randi_range(1, 6);
          last_roll = face;
          if (wants_fx()) {
            Fx f{FxKind::dado,
                 p,
                 0,
                 0,
                 false,
                 DieRoll{face, trf_text("%s (repetido con Krust)", {tr_text(motivo)}), regla, cumple != nullptr, cumple && cumple(face)},
                 {}};
            co_await fx(std::move(f));
          }
          LMR_LOGF("Krust: %s repite el dado: sale %d.", pname(p), face);
        }
      }
    }
  }
  co_return face;
}

Task<void> Game::_resolver_harlequet() {
  while (!_harlequet_pend.empty() && winner < 0) {
    int p = _harlequet_pend.front();
    // Taken off the queue before anything is awaited, so code that runs during the roll cannot
    // settle the same draw twice.
    _harlequet_pend.erase(_harlequet_pend.begin());
    if (p < 0 || p > 1) continue;
    int h = 0;
    for (int u : players[opp(p)].field)
      if (card(u).cid() == Cid::harlequet && effects_active(u)) {
        h = u;
        break;
      }
    // Harlequet may have left or lost its effects since the draw; the entry is then dropped
    // without a roll.
    if (!h) continue;
    std::string motivo = trf_text("Harlequet · %s robó una carta", {pname(p)});
    std::string regla = trf_text("Con 5 o 6, %s pierde 1 de Vida", {pname(p)});
    // Harlequet's side rolls and wants 5 or 6, so on 1 to 4 an active Krust there can offer its
    // repeat.
    int face = co_await roll_d6(
        opp(p), std::move(motivo), [](int f) { return f >= 5; }, std::move(regla));
    if (face >= 5) damage_player(p, nv(h, 1), "Harlequet");
  }
}

// ---------------------------------------------------------------- status operations

void Game::exhaust(int c) {
  if (!is_on_field(c)) return;
  CardInst& x = card(c);
  int ctl = x.controller;
  std::erase(players[ctl].field, c);
  x.reset_state();
  // Set after the reset so that it stands. Exhausted in round 3, a card returns in round 5, the
  // next round of the same phase. It waits in its controller's pile and comes back on that side,
  // even if the other player owns it.
  x.exhaust_return_round = round_num + 2;
  players[ctl].exhausted.push_back(c);
  LMR_LOGF("%s queda Agotada: vuelve en la próxima %s.", x.label(as_written), cycle_name(*this, is_day));
}

void Game::blind_card(int c) {
  if (!valid(c)) return;
  CardInst& x = card(c);
  // The count drops at the end of each of the controller's turns. Blinded during its own turn, a
  // card needs 2: one goes at the end of this turn, the other after the next. Blinded in the
  // opponent's turn, 1 is enough to cover the next one.
  x.blind = (x.controller == current) ? 2 : 1;
  Event e;
  e.type = EventType::ciega;
  e.p = x.controller;
  e.c = c;
  emit(e);
  LMR_LOGF("%s queda Ciega: no podrá atacar en su próximo turno.", x.label(as_written));
}

void Game::curse_card(int c, int n) {
  if (!valid(c)) return;
  // Curses add up: 1 and then 2 make 3.
  card(c).curse += n;
  LMR_LOGF("%s es Maldecida con -%d de Fuerza permanente.", card(c).label(as_written), n);
}

// Leaves the card in no zone at all, so the caller must place it somewhere next.
void Game::_remove_everywhere(int c) {
  for (auto& pl : players) {
    std::erase(pl.deck, c);
    std::erase(pl.hand, c);
    std::erase(pl.field, c);
    std::erase(pl.grave, c);
    std::erase(pl.exhausted, c);
    // A card leaving for another place cannot also stay in a domain slot.
    for (int& d : pl.dominios)
      if (d == c) d = 0;
  }
}

void Game::_to_grave(int c) {
  if (!valid(c)) return;
  _remove_everywhere(c);
  CardInst& x = card(c);
  x.reset_state();
  // A card always goes to its owner's graveyard, even when it fell under the opponent's control.
  x.controller = x.owner;
  if (x.owner >= 0 && x.owner < int(players.size())) players[x.owner].grave.push_back(c);
}

}  // namespace engine

// Per-card rules: the AUTO, CMB, VIC, DER and SAC resolvers, the triggers at the start of a turn,
// on entry, on discard, during the state check and when deck cards are seen, and the effects that
// follow a won battle, the end of a battle and a defeat.
//
// Every card answer is checked against its options and against where the card still lies when
// the answer is applied; a bad answer skips the step unless the row names a default.
#include <algorithm>
#include <array>

#include "engine/game.h"
#include "engine/game_log.h"

namespace engine {


namespace {
// Passed by name to roll_d6 as the winning test and applied again to the face it returns, so the
// die shown to the player and the branch taken share one rule.
bool even(int f) {
  return f % 2 == 0;
}
// Compares with != 0 rather than == 1 because a negative odd number leaves a remainder of -1 in
// C++.
bool odd(int f) {
  return f % 2 != 0;
}
}  // namespace

// ---------------------------------------------------------------- framework

bool Game::is_optional_effect(int c, EffType tipo) const {
  if (!valid(c)) return false;
  const CardInst& x = card(c);
  // These two put their own question inside resolve_auto: Kraivus asks whether to pay Life, Kora
  // offers a discard that can be declined. Treating them as optional here would make the player
  // confirm twice.
  if (x.cid() == Cid::kraivus || x.cid() == Cid::kora) return false;
  // A copied card decides whether the effect is optional, but only while the copy has effects of
  // its own; otherwise the card's own data is used. The mask holds one bit per effect type, so a
  // type whose enum value is 2 is tested against 4.
  const CardData* d = (x.copy_data && !x.copy_data->efectos.empty()) ? x.copy_data : x.data;
  return d && (d->optional_mask & (1u << unsigned(tipo)));
}

// Gate that the AUTO, CMB, VIC and DER resolvers await before doing anything. It returns true both
// for a mandatory effect, without asking, and for an optional one the player accepts; false means
// the resolver must leave the game untouched.
Task<bool> Game::wants_effect(int c, EffType tipo, int ctrl) {
  if (is_optional_effect(c, tipo)) {
    std::string texto;
    // There is no early exit, so if several active effects share the type, the text of the last
    // one is shown.
    for (const auto& e : card(c).efectos_activos())
      if (e.tipo == tipo) texto = e.texto;
    std::string prompt = trf_text("%s [%s]: «%s»\n¿Quieres activar este efecto?", {card(c).nombre(), eff_name(tipo), tr_text(texto)});
    bool yes = co_await ask_yes_no(ctrl, prompt, c);
    if (!yes) {
      LMR_LOGF("%s omite su efecto %s.", pname(ctrl), eff_name(tipo));
      co_return false;
    }
  }
  // Emitted only once the effect is certain to be attempted: a declined effect has already
  // returned above and produces no event.
  Event e;
  e.type = EventType::habilidad;
  e.p = ctrl;
  e.c = c;
  e.tipo = tipo;
  emit(e);
  co_return true;
}

// Returns 0 when no card qualifies, so callers can test the result directly. The comparison is
// strict, so a tie keeps the card that comes first in the field: with strengths 4, 7, 7 the second
// card is returned.
int Game::strongest(int p, bool targetable_only) const {
  int best = 0, bs = 0;
  for (int u : players[p].field) {
    if (targetable_only && !targetable_by_enemy(u)) continue;
    int s = strength_at(u, true);
    // The !best test accepts the first candidate whatever its strength. Without it a field whose
    // only card has strength 0 or less would yield nothing, because bs starts at 0.
    if (!best || s > bs) best = u, bs = s;
  }
  return best;
}

// Mirror of strongest with the same 0 result and the same tie rule: strengths 3, 2, 2 return the
// second card.
int Game::weakest(int p, bool targetable_only) const {
  int best = 0, bs = 0;
  for (int u : players[p].field) {
    if (targetable_only && !targetable_by_enemy(u)) continue;
    int s = strength_at(u, true);
    // Here !best is essential: bs starts at 0, so without it a card of strength 3 would not count
    // as lower and no ordinary card would ever be chosen.
    if (!best || s < bs) best = u, bs = s;
  }
  return best;
}

// Shared enemy picker. It returns 0 both when there is nothing to target and when the answer can't
// be used, so callers need a single test before applying their effect. The prompt is taken by
// value so that it lives in the coroutine frame while the question is pending.
Task<int> Game::_elegir_enemigo(int p, std::string prompt, int src) {
  std::vector<int> options;
  for (int u : players[opp(p)].field)
    if (targetable_by_enemy(u)) options.push_back(u);
  if (options.empty()) co_return 0;
  int pick = co_await ask_card(p, prompt, options, false, ChoiceKind::enemy_best, src);
  // Being on a field is not enough: the card could have changed sides while the question was open,
  // so the controller is compared as well.
  if (!in_list(options, pick) || !is_on_field(pick) || card(pick).controller != opp(p)) co_return 0;
  co_return pick;
}

// Discards one card from hand and then fires the discard triggers. It does nothing for an invalid
// seat or a card that is not in that hand. Code that moves hand cards to the graveyard without
// coming through here must call _al_descartar itself, as Mar'glotar does.
Task<void> Game::discard(int p, int c) {
  if (p < 0 || p > 1 || !in_list(players[p].hand, c)) co_return;
  _to_grave(c);
  LMR_LOGF("%s descarta %s.", pname(p), card(c).label(as_written));
  _al_descartar(p);
}

// Expects one call per discarded card, with p the seat that discarded. Each active Rokar on the
// other side grows on each call, so three discards against one Rokar worth +1 give it +3.
void Game::_al_descartar(int p) {
  for (int u : players[opp(p)].field)
    if (card(u).cid() == Cid::rokar && effects_active(u)) {
      int v = nv(u, 1);
      card(u).bonus_perm += v;
      LMR_LOGF("Rokar obtiene +%d de Fuerza (su rival descartó).", v);
    }
}

Task<void> Game::_rival_descarta(int o, int n, int src) {
  // The hand is tested again on each pass, so a short hand ends the loop early: asking for 3
  // discards from a hand of 2 discards 2.
  for (int i = 0; i < n && !players[o].hand.empty(); ++i) {
    std::vector<int> hand = players[o].hand;
    std::string prompt = trf_text("%s: descarta una carta de tu mano.", {nombre(src)});
    int pick = co_await ask_card(o, prompt, hand, false, ChoiceKind::hand_discard, src);
    // The discard is compulsory, so an unusable answer falls back to the first card in hand
    // instead of cancelling the step.
    if (!in_list(hand, pick) || !in_list(players[o].hand, pick)) pick = players[o].hand.front();
    co_await discard(o, pick);
  }
}

void Game::_intercambiar_mazo_cementerio(int p) {
  Event e;
  e.type = EventType::intercambio;
  e.p = p;
  emit(e);
  auto& pl = players[p];
  // The old deck becomes the graveyard in its current order, and only the new deck is shuffled.
  // With 12 cards in the deck and 5 in the graveyard the player ends with 5 to draw from; an empty
  // graveyard leaves an empty deck.
  std::swap(pl.deck, pl.grave);
  // After the swap this walks the former graveyard. Those cards may still carry state or a
  // controller from their time in play, which must be gone before they can be drawn again.
  for (int u : pl.deck) {
    card(u).reset_state();
    card(u).controller = p;
  }
  _shuffle(pl.deck);
}

// ---------------------------------------------------------------- AUTO

Task<void> Game::resolve_auto(int c) {
  if (!valid(c)) co_return;
  // The sides come from the current controller, not the owner, so a card that changed hands works
  // for whoever holds it now.
  const int p = card(c).controller, o = opp(p);
  if (!co_await wants_effect(c, EffType::AUTO, p)) co_return;
  // These are references to the two seats, so they show whatever changed while a question was
  // pending. The option lists below are copies instead, which is why an answer is compared with
  // both.
  auto& me = players[p];
  auto& them = players[o];
  // Selected by eid_cid rather than the printed cid(): Nelieri calls back into this function with
  // its own id after taking a copy, and must land in the copied card's case.
  switch (eid_cid(c)) {
    case Cid::elara:
      me.next_ally_veloz = true;
      LMR_LOG("Elara: el próximo aliado que entre a tu Campo obtiene Veloz.");
      break;
    case Cid::marina:
    case Cid::dainiso: {
      if (me.deck.empty()) break;
      bool top = eid_cid(c) == Cid::marina;
      // Throughout these resolvers the back of the deck vector is the top card and the front is
      // the bottom. Putting a card on top is therefore push_back, and putting it at the bottom is
      // an insert at begin().
      int u = top ? me.deck.back() : me.deck.front();
      if (top)
        LMR_LOGF("Marina: juega la primera carta del mazo (%s).", card(u).label(as_written));
      else
        LMR_LOGF("Dainiso: juega la última carta del mazo (%s).", card(u).label(as_written));
      // The card leaves the deck before it enters the field, so that it is not in two places while
      // the entry effects run. The Veloz check follows only if the entry succeeded.
      std::erase(me.deck, u);
      if (co_await enter_field(p, u)) co_await veloz_check(p, u);
      break;
    }
    case Cid::pipwick: {
      // Returning a card and drawing are separate steps: with an empty hand or an unusable answer
      // the draw still happens. The card goes to the bottom before the draw, so with an empty deck
      // it is the only card there to be drawn.
      if (!me.hand.empty()) {
        std::vector<int> hand = me.hand;
        int pick = co_await ask_card(p, "Pipwick: elige una carta de tu mano para ponerla al fondo del mazo.", hand,
                                     false, ChoiceKind::hand_discard, c);
        if (in_list(hand, pick) && in_list(me.hand, pick)) {
          std::erase(me.hand, pick);
          me.deck.insert(me.deck.begin(), pick);
          LMR_LOGF("Pipwick: %s pone una carta al fondo del mazo.", me.nombre);
        }
      }
      LMR_LOGF("Pipwick: %s roba 2 cartas.", me.nombre);
      draw(p, 2);
      break;
    }
    case Cid::kraivus:
      // Not offered at 1 Life, since paying 1 would leave 0. At 2 Life the player may pay and stay
      // at 1.
      if (me.life > 1) {
        bool yes = co_await ask_yes_no(p, "Kraivus: ¿pierdes 1 de Vida para que obtenga Furia, Desafío y Aguante?", c);
        if (yes) {
          damage_player(p, 1, "Kraivus");
          card(c).kw_perm.add(Kw::Furia);
          card(c).kw_perm.add(Kw::Desafio);
          card(c).kw_perm.add(Kw::Aguante);
          LMR_LOG("Kraivus obtiene Furia, Desafío y Aguante.");
        }
      }
      break;
    case Cid::volt: {
      // last_entered is a remembered id and may be out of date: the card could have left the field
      // or changed sides since, so both are tested before it is exhausted.
      int le = them.last_entered;
      if (is_on_field(le) && card(le).controller == o) {
        LMR_LOGF("Volt agota a %s.", card(le).label(as_written));
        exhaust(le);
      }
      break;
    }
    case Cid::glimrick: {
      std::vector<int> options;
      for (int u : them.field)
        if (!card(u).is_adalid() && targetable_by_enemy(u)) options.push_back(u);
      if (options.empty()) break;
      int pick = co_await ask_card(p, "Glimrick: elige la carta enemiga por la que se intercambia.", options, false,
                                   ChoiceKind::enemy_best, c);
      // Both finds below are dereferenced directly, so both cards must be confirmed in their
      // fields here. The ids are exchanged in place, which keeps positions and field sizes: with
      // fields [c, 4] and [8, 9], choosing 9 gives [9, 4] and [8, c].
      if (!in_list(options, pick) || !in_list(them.field, pick) || !in_list(me.field, c)) break;
      *std::find(them.field.begin(), them.field.end(), pick) = c;
      *std::find(me.field.begin(), me.field.end(), c) = pick;
      // The controller must follow the new position, because targeting and later effects read the
      // side from it and not from the field vector.
      card(c).controller = o;
      card(pick).controller = p;
      card(c).no_effects = card(pick).no_effects = true;
      LMR_LOGF("Glimrick se intercambia por %s. Ambas pierden sus efectos.", card(pick).label(as_written));
      break;
    }
    case Cid::nyssara:
      card(c).kw_turn.add(Kw::Sigilo);
      LMR_LOG("Nyssara obtiene Sigilo hasta el final del turno.");
      break;
    case Cid::bati: {
      // Bati itself is among the choices. The chosen card goes to the hand of the player who
      // controls Bati and takes that player as controller.
      std::vector<int> options = me.field;
      if (options.empty()) break;
      int pick = co_await ask_card(p, "Bati: elige una carta aliada de tu Campo para devolverla a tu mano.", options,
                                   false, ChoiceKind::ally_return, c);
      if (!in_list(options, pick) || !in_list(players[p].field, pick)) break;
      std::erase(players[p].field, pick);
      card(pick).reset_state();
      card(pick).controller = p;
      players[p].hand.push_back(pick);
      LMR_LOGF("Bati devuelve %s a la mano.", card(pick).label(as_written));
      break;
    }
    case Cid::floots:
      // Clears both Dominio slots of both players, the caster's own included. A slot holding 0 is
      // empty and is passed over.
      for (auto& pl : players)
        for (int z = 0; z < 2; ++z)
          if (int d = pl.dominios[z]) {
            LMR_LOGF("Floots destruye el Dominio %s.", card(d).nombre());
            pl.dominios[z] = 0;
            _to_grave(d);
          }
      break;
    case Cid::grimor: {
      int ldb = them.last_destroyed_battle;
      // The remembered card may have been moved since it fell, so it is revived only if it still
      // lies in its owner's graveyard. The owner's pile is used because the card may have been
      // controlled by someone else in battle.
      if (!valid(ldb) || !in_list(players[card(ldb).owner].grave, ldb)) break;
      std::erase(players[card(ldb).owner].grave, ldb);
      // Forgetting the id stops a second Grimor from reviving the same card on the strength of
      // this one battle.
      them.last_destroyed_battle = 0;
      LMR_LOGF("Grimor revive a %s y lo juega en su Campo.", card(ldb).label(as_written));
      co_await enter_field(p, ldb);
      break;
    }
    case Cid::aqualis:
      if (!me.grave.empty()) {
        int u = me.grave.back();
        me.grave.pop_back();
        me.deck.push_back(u);
        _shuffle(me.deck);
        LMR_LOGF("Aqualis: %s devuelve %s de su Cementerio al mazo y lo baraja.", me.nombre, card(u).label(as_written));
      }
      break;
    case Cid::kaira: {
      int n = 0;
      for (int s = 0; s < 2; ++s) {
        // Iterates over a copy because the loop erases from the real field, which would invalidate
        // the iterators.
        std::vector<int> field = players[s].field;
        for (int u : field) {
          // The player's own cursed cards all return, while enemy ones return only if they can be
          // targeted.
          if (card(u).curse <= 0 || (s == o && !targetable_by_enemy(u))) continue;
          std::erase(players[s].field, u);
          CardInst& x = card(u);
          x.reset_state();
          // The card goes to its owner's hand, not to the side it was on, so a cursed card whose
          // control was taken goes back to the player it belongs to.
          x.controller = x.owner;
          players[x.owner].hand.push_back(u);
          ++n;
        }
      }
      LMR_LOGF("Kaira: %d carta(s) malditas vuelven a la mano.", n);
      break;
    }
    case Cid::drakar: {
      int v = nv(c, 2);
      std::string prompt = trf_text("Drakar: Maldice a un enemigo con -%d de Fuerza permanente.", {v});
      int t = co_await _elegir_enemigo(p, std::move(prompt), c);
      if (t) curse_card(t, v);
      break;
    }
    case Cid::selene: {
      // Room is checked before asking, so the player is not made to choose a card that could not
      // enter.
      if (int(me.field.size()) >= MAX_FIELD) break;
      std::vector<int> options;
      for (int u : me.grave)
        if (card(u).is_unit() || card(u).is_adalid()) options.push_back(u);
      if (options.empty()) break;
      int pick = co_await ask_card(p, "Selene: elige un aliado de tu Cementerio para revivirlo y jugarlo.", options,
                                   false, ChoiceKind::revive, c);
      if (!in_list(options, pick) || !in_list(players[p].grave, pick)) break;
      std::erase(players[p].grave, pick);
      LMR_LOGF("Selene revive a %s.", card(pick).label(as_written));
      co_await enter_field(p, pick);
      break;
    }
    case Cid::meaf:
      // Life is assigned directly, without damage_player, so the win check has to be made by hand.
      // The change works both ways: 20 against 6 drops to 6, and 3 against 15 rises to 15.
      me.life = them.life;
      LMR_LOGF("Meaf: la Vida de %s pasa a ser %d (igual a la de su rival).", me.nombre, me.life);
      _check_win();
      break;
    case Cid::barum: {
      int v = nv(c, 4);
      for (int s = 0; s < 2; ++s) {
        std::vector<int> field = players[s].field;
        for (int u : field) {
          // Each defeat can remove other cards from the copied list, hence the field test on each
          // pass. Strength is read at that moment and the limit is inclusive: with a limit of 4, a
          // 4 falls and a 5 stays. On the caster's side no card is exempt, not even Barum.
          if (!is_on_field(u) || (s == o && !targetable_by_enemy(u)) || strength(u) > v) continue;
          LMR_LOGF("Barum derrota a %s.", card(u).label(as_written));
          co_await defeat(u, false);
        }
      }
      break;
    }
    case Cid::bjorn: {
      int n = 0;
      // Bjorn counts toward the number if it is from Nyvalis but does not receive the bonus. With
      // three Nyvalis cards on the field, nv(c, 3) goes to each of the other allies, whatever
      // their region.
      for (int u : me.field)
        if (card(u).region() == Region::Nyvalis) ++n;
      int v = nv(c, n);
      for (int u : me.field)
        if (u != c) card(u).bonus_perm += v;
      LMR_LOGF("Bjorn: tus aliados obtienen +%d de Fuerza (cartas de Nyvalis).", v);
      break;
    }
    case Cid::talina: {
      if (them.hand.empty()) break;
      std::vector<int> hand = them.hand;
      int pick = co_await ask_card(p, "Talina: mira la mano de tu rival y elige una carta para ponerla en su mazo.",
                                   hand, false, ChoiceKind::enemy_best, c);
      if (!in_list(hand, pick) || !in_list(players[o].hand, pick)) break;
      std::erase(players[o].hand, pick);
      players[o].deck.push_back(pick);
      // Shuffled so that neither player knows where the chosen card ended up.
      _shuffle(players[o].deck);
      LMR_LOGF("Talina: %s pone una carta de la mano de %s en su mazo.", pname(p), pname(o));
      break;
    }
    case Cid::kora: {
      if (me.hand.empty()) break;
      std::vector<int> hand = me.hand;
      int pick = co_await ask_card(
          p, "Kora: ¿descartas una carta? Se derrotan los enemigos que compartan una habilidad con ella.", hand, true,
          ChoiceKind::kora, c);
      if (!in_list(hand, pick) || !in_list(players[p].hand, pick)) break;
      const CardInst& k = card(pick);
      KwList kws;
      // The keywords to compare are collected before the discard and come from the printed card.
      // An Adalid or an elite unit offers all of them, an ordinary unit only its first. Any other
      // card leaves the list empty: the discard is still paid, but no enemy falls.
      if (k.is_adalid() || (k.is_unit() && k.elite))
        kws = k.printed_keywords();
      else if (k.is_unit() && k.data)
        kws.add(k.data->kw_first);
      co_await discard(p, pick);
      std::vector<int> field = players[o].field;
      for (int u : field) {
        if (!is_on_field(u) || !targetable_by_enemy(u)) continue;
        // The first match is enough: it supplies the name for the log, and an enemy sharing
        // several keywords is defeated once.
        Kw shared = Kw::None;
        for (Kw kw : kws)
          if (card(u).has_kw(kw)) {
            shared = kw;
            break;
          }
        if (shared == Kw::None) continue;
        LMR_LOGF("Kora derrota a %s (comparte %s).", card(u).label(as_written), kw_name(shared));
        co_await defeat(u, false);
      }
      break;
    }
    case Cid::astralion: {
      std::vector<int> options;
      for (int u : me.field)
        if (u != c) options.push_back(u);
      if (options.empty()) break;
      int v = nv(c, 1);
      std::string prompt = trf_text("Astralion: elige un aliado que obtiene +%d de Fuerza permanente.", {v});
      int pick = co_await ask_card(p, prompt, options, false, ChoiceKind::ally_grant, c);
      if (!in_list(options, pick) || !in_list(players[p].field, pick)) break;
      card(pick).bonus_perm += v;
      LMR_LOGF("Astralion: %s +%d de Fuerza permanente.", card(pick).nombre(), v);
      break;
    }
    case Cid::yiel: {
      if (me.deck.size() < 2) break;
      std::vector<int> seen;
      // Reads down from the top, so seen[0] is the card that would be drawn next. A deck of two
      // gives a list of two.
      for (std::size_t i = 0; i < 3 && i < me.deck.size(); ++i) seen.push_back(me.deck[me.deck.size() - 1 - i]);
      // Mielena is informed before the question, because the cards count as seen whichever one is
      // chosen.
      _mielena_ve(p, seen);
      int pick = co_await ask_card(p, "Yiel: elige la carta que queda arriba de tu mazo (las otras van al fondo).",
                                   seen, false, ChoiceKind::deck_pick, c);
      // The ordering must still be completed, so a bad answer keeps the current top card on top.
      if (!in_list(seen, pick)) pick = seen[0];
      auto& dk = players[p].deck;
      // The cards not chosen go to the bottom one after another, the later one ending lowest. With
      // a deck of [1, 2, 3, 4, 5], where 5 is the top, and 4 chosen, the result is [3, 5, 1, 2,
      // 4].
      for (int u : seen)
        if (u != pick && in_list(dk, u)) {
          std::erase(dk, u);
          dk.insert(dk.begin(), u);
        }
      if (in_list(dk, pick)) {
        std::erase(dk, pick);
        dk.push_back(pick);
      }
      LMR_LOG("Yiel ordena las 3 primeras cartas de tu mazo.");
      break;
    }
    case Cid::tamarra: {
      int face = co_await roll_d6(p, "Tamarra", odd, "Con impar tus efectos suman +1 este turno");
      if (odd(face)) {
        // Stores the turn number instead of a flag, so the bonus can be recognised as belonging to
        // this turn by comparing it with turn_count.
        players[p].plus1_turn = turn_count;
        LMR_LOG("Tamarra: sale impar, tus efectos suman +1 a sus valores este turno.");
      }
      break;
    }
    case Cid::elowyn: {
      int v = nv(c, 1);
      for (int u : me.deck) card(u).bonus_perm += v;
      LMR_LOGF("Elowyn: las %d cartas de tu mazo obtienen +%d de Fuerza permanente.", int(me.deck.size()), v);
      break;
    }
    case Cid::ibelun: {
      if (me.hand.empty()) break;
      int v = nv(c, 3);
      std::vector<int> hand = me.hand;
      std::string prompt = trf_text("Ibelun: muestra una carta de tu mano: obtiene +%d de Fuerza permanente.", {v});
      int pick = co_await ask_card(p, prompt, hand, false, ChoiceKind::ally_grant, c);
      if (!in_list(hand, pick) || !in_list(players[p].hand, pick)) break;
      card(pick).bonus_perm += v;
      LMR_LOGF("Ibelun: %s muestra %s (+%d de Fuerza permanente).", pname(p), card(pick).label(as_written), v);
      break;
    }
    case Cid::skerrit:
      // Strictly fewer cards are required: 2 against 3 draws, 3 against 3 does not.
      if (me.hand.size() < them.hand.size()) {
        int v = nv(c, 2);
        LMR_LOGF("Skerrit: %s roba %d cartas.", me.nombre, v);
        draw(p, v);
      }
      break;
    case Cid::solenar: {
      int v = nv(c, 1);
      for (int u : me.field) card(u).bonus_perm += v;
      me.life += v;
      LMR_LOGF("Solenar: tus cartas obtienen +%d de Fuerza y ganas %d de Vida.", v, v);
      break;
    }
    case Cid::mortimer_vex: {
      int face = co_await roll_d6(p, "Mortimer Vex", even, "Par: robas 2 cartas · Impar: descartas 1");
      if (even(face)) {
        int v = nv(c, 2);
        LMR_LOGF("Mortimer Vex: sale par, %s roba %d cartas.", pname(p), v);
        draw(p, v);
      } else if (!players[p].hand.empty()) {
        std::vector<int> hand = players[p].hand;
        int pick = co_await ask_card(p, "Mortimer Vex: sale impar, descarta una carta.", hand, false,
                                     ChoiceKind::hand_discard, c);
        // An odd roll makes the discard compulsory, so a bad answer takes the first card. With an
        // empty hand an odd roll costs nothing.
        if (!in_list(hand, pick) || !in_list(players[p].hand, pick)) pick = players[p].hand.front();
        co_await discard(p, pick);
      }
      break;
    }
    case Cid::valkar:
      // The same routine also runs at the start of a turn. The turn stamp it keeps on the card
      // stops a Val'kar that has already discarded this turn from doing so again.
      co_await _valkar(c);
      break;
    case Cid::glaciar: {
      int le = them.last_entered;
      // Besides having left or changed sides, the last card to enter may simply not be targetable;
      // in each case the effect is lost and no other card is chosen.
      if (!is_on_field(le) || card(le).controller != o || !targetable_by_enemy(le)) break;
      std::erase(players[o].field, le);
      CardInst& x = card(le);
      x.reset_state();
      x.controller = x.owner;
      players[o].deck.insert(players[o].deck.begin(), le);
      LMR_LOGF("Glaciar: %s pone %s en el fondo de su mazo.", pname(o), x.label(as_written));
      break;
    }
    default:
      break;
  }
  co_await pause(0.3);
}

// ---------------------------------------------------------------- CMB

Task<void> Game::resolve_cmb(int c) {
  if (!valid(c)) co_return;
  const int p = card(c).controller, o = opp(p);
  if (!co_await wants_effect(c, EffType::CMB, p)) co_return;
  // The slot is null when the card is not placed in any battle slot. In that case attacker is
  // false, and the branches that depend on attacking or on a zone do nothing.
  const CombatSlot* slot = combat_slot_of(c);
  const bool attacker = slot && slot->a == c;
  switch (eid_cid(c)) {
    case Cid::granvar:
      if (slot && slot->zone == 0) {
        card(c).temp_battle += 5;
        LMR_LOG("Granvar entra desde la zona izquierda: +5 de Fuerza.");
      }
      break;
    case Cid::ealdred:
      for (int u : combat_allies(c)) {
        card(u).temp_battle += 1;
        LMR_LOGF("Ealdred: %s +1 de Fuerza hasta finalizar la batalla.", card(u).nombre());
      }
      break;
    case Cid::solarion:
      for (int u : combat_enemies(c)) {
        card(u).silenced_battle = true;
        LMR_LOGF("Solarion silencia a %s.", card(u).label(as_written));
      }
      break;
    case Cid::thalron: {
      int r = combat_opponent(c);
      if (!r) break;
      card(r).silenced_battle = true;
      LMR_LOGF("Thalron silencia a %s.", card(r).label(as_written));
      // Only the direct opponent is checked for an AUTO effect, but if it has one, every enemy in
      // the battle is blinded.
      if (card(r).has_effect_type(EffType::AUTO))
        for (int u : combat_enemies(c)) blind_card(u);
      break;
    }
    case Cid::azuril: {
      // Only allies outside the battle can be sacrificed, so the payment does not pull a card out
      // of a slot that is being fought over.
      std::vector<int> options;
      for (int u : players[p].field)
        if (u != c && !in_combat(u)) options.push_back(u);
      if (options.empty()) break;
      int pick = co_await ask_card(p, "Azuril: sacrifica un aliado de tu Campo.", options, false,
                                   ChoiceKind::ally_sacrifice, c);
      if (!in_list(options, pick) || !in_list(players[p].field, pick)) break;
      LMR_LOGF("Azuril sacrifica a %s.", card(pick).label(as_written));
      co_await sacrifice(p, pick);
      // The sacrifice's own effects and state check may have taken Azuril off the field: a card in
      // the graveyard keeps no keyword.
      if (!is_on_field(c)) break;
      // Azuril is the default recipient. The question appears only if it has allies in the battle,
      // and an unusable answer, or a chosen ally that is no longer on the field, leaves the
      // keyword with Azuril.
      int gainer = c;
      std::vector<int> allies = combat_allies(c);
      if (!allies.empty()) {
        std::vector<int> choice = {c};
        choice.insert(choice.end(), allies.begin(), allies.end());
        int g = co_await ask_card(p, "Azuril: elige a qué aliado en batalla le otorgas Dominante.", choice, false,
                                  ChoiceKind::ally_grant, c);
        if (in_list(choice, g) && is_on_field(g)) gainer = g;
      }
      card(gainer).kw_perm.add(Kw::Dominante);
      LMR_LOGF("%s obtiene Dominante.", card(gainer).nombre());
      break;
    }
    case Cid::valris:
      // Nothing is gained or lost at this point. The entry records the seat, its Life before the
      // battle goes on and the effect's number, for use later.
      _valris_watch.push_back({p, players[p].life, nv(c, 3)});
      break;
    case Cid::nelieri: {
      std::vector<int> options;
      for (int u : players[p].hand) {
        const CardInst& x = card(u);
        // Dominios and cards without any effect type are left out. Another Nelieri is excluded
        // too, since copying one would lead back into this same case.
        if (!x.is_dominio() && x.cid() != Cid::nelieri && x.data && x.data->type_mask) options.push_back(u);
      }
      if (options.empty()) break;
      int pick = co_await ask_card(p, "Nelieri: sacrifica una carta de tu mano; Nelieri copia su efecto este turno.",
                                   options, true, ChoiceKind::hand_discard, c);
      if (!in_list(options, pick) || !in_list(players[p].hand, pick)) break;
      // The data pointer is taken while the card is still in hand, before the sacrifice moves it.
      const CardData* copied = card(pick).data;
      co_await sacrifice(p, pick);
      // A Nelieri that fell meanwhile copies nothing: a copy kept in the graveyard would outlast
      // the turn and come back with the card.
      if (!is_on_field(c)) break;
      card(c).copy_data = copied;
      card(c).copy_turn = turn_count;
      LMR_LOGF("Nelieri copia el efecto de %s hasta el final del turno.", copied->nombre);
      // A Nelieri whose effects are off still keeps the copy, but must not resolve it.
      if (!effects_active(c)) break;
      // Only one effect runs right away, and CMB takes precedence: a copied card with both CMB and
      // AUTO resolves just its CMB. The nested call goes through wants_effect again, so an
      // optional copied effect is offered to the player.
      if (copied->has_type(EffType::CMB))
        co_await resolve_cmb(c);
      else if (copied->has_type(EffType::AUTO))
        co_await resolve_auto(c);
      break;
    }
    case Cid::diana: {
      if (!attacker || players[p].grave.empty()) break;
      std::vector<int> grave = players[p].grave;
      int pick = co_await ask_card(p, "Diana ataca: elige una carta de tu Cementerio para devolverla a tu mano.", grave,
                                   false, ChoiceKind::grave_pick, c);
      if (!in_list(grave, pick) || !in_list(players[p].grave, pick)) break;
      std::erase(players[p].grave, pick);
      players[p].hand.push_back(pick);
      LMR_LOGF("Diana devuelve %s a la mano.", card(pick).label(as_written));
      break;
    }
    case Cid::rhea: {
      std::vector<int> options;
      for (int u : players[o].field)
        if (card(u).blind > 0 && targetable_by_enemy(u)) options.push_back(u);
      if (options.empty()) break;
      int pick = co_await ask_card(p, "Rhea: derrota a una carta Cegada del rival.", options, false,
                                   ChoiceKind::enemy_best, c);
      if (!in_list(options, pick) || !is_on_field(pick)) break;
      LMR_LOGF("Rhea derrota a %s (Cegada).", card(pick).label(as_written));
      co_await defeat(pick, false);
      break;
    }
    case Cid::veh: {
      if (players[p].hand.empty()) break;
      std::vector<int> hand = players[p].hand;
      int pick = co_await ask_card(p, "Veh: ¿sacrificas una carta de tu mano? Veh gana su Fuerza este turno.", hand,
                                   true, ChoiceKind::veh, c);
      if (!in_list(hand, pick) || !in_list(players[p].hand, pick)) break;
      // Veh gains the printed strength plus permanent bonuses; temporary ones don't count. A card
      // with base 4 and +2 permanent gives +6. Both the number and the name are read before the
      // sacrifice, while the card is still untouched in hand.
      int x = card(pick).base + card(pick).bonus_perm;
      std::string name = card(pick).label(as_written);
      co_await sacrifice(p, pick);
      if (!is_on_field(c)) break;  // Veh fell in the sacrifice's state check: nothing to gain
      card(c).temp_turn += x;
      LMR_LOGF("Veh sacrifica %s y obtiene +%d de Fuerza este turno.", name, x);
      break;
    }
    case Cid::barnabus_croak: {
      // There is something to reorder only when the player is the attacking side and both zones
      // are in use. The next test makes sure that both attackers still belong to that player.
      if (combat.side != p || combat.n != 2) break;
      if (card(combat.slots[0].a).controller != p || card(combat.slots[1].a).controller != p) break;
      int face = co_await roll_d6(
          p, "Barnabus Croak", [](int f) { return f >= 4; }, "Con 4 o más puedes reordenar tus cartas");
      if (face < 4) break;
      std::string prompt = trf_text("Barnabus Croak: sale %d. ¿Intercambias tus cartas en la Zona de Batalla?", {face});
      bool yes = co_await ask_yes_no(p, prompt, c);
      // The number of zones is tested again because the battle may have changed while the question
      // was open. Only the attackers are exchanged: A1 against D1 and A2 against D2 become A2
      // against D1 and A1 against D2.
      if (!yes || combat.n != 2) break;
      std::swap(combat.slots[0].a, combat.slots[1].a);
      LMR_LOG("Barnabus Croak reordena tus cartas en la Zona de Batalla.");
      break;
    }
    case Cid::saer:
      if (attacker) {
        int v = nv(c, 1);
        for (int u : combat_allies(c)) {
          card(u).temp_round += v;
          LMR_LOGF("Saer: %s +%d de Fuerza hasta el final de la ronda.", card(u).nombre(), v);
        }
      }
      break;
    case Cid::dromba:
      if (!is_day) {
        int v = nv(c, 2);
        // The damage is only added to the cards here; this resolver runs no state check of its own
        // after it.
        for (int u : combat_enemies(c))
          if (targetable_by_enemy(u)) {
            card(u).damage += v;
            LMR_LOGF("Dromba (de Noche): %s recibe %d de daño.", card(u).label(as_written), v);
          }
      }
      break;
    case Cid::kaldrogh: {
      int r = combat_opponent(c);
      // Needs at least double the opponent's strength: 8 against 4 hits, 7 against 4 does not. The
      // !r case matters because there is no strength to compare without an opponent.
      if (attacker && r && strength(c) >= 2 * strength(r)) damage_player(o, nv(c, 1), "Kaldrogh");
      break;
    }
    case Cid::pandrel: {
      std::vector<int> enemies = combat_enemies(c);
      // std::all_of is true for an empty range, so without this exit Pandrel would collect its
      // bonus with no enemy to be weaker than.
      if (enemies.empty()) break;
      int s = strength(c);
      bool lower = std::all_of(enemies.begin(), enemies.end(), [&](int u) { return s < strength(u); });
      if (lower) {
        int v = nv(c, 5);
        card(c).temp_battle += v;
        LMR_LOGF("Pandrel tiene menos Fuerza que los enemigos: +%d hasta el final de la batalla.", v);
      }
      break;
    }
    case Cid::thalyria:
      // Looks at the rival's whole field, not just the cards in battle, and ignores those that
      // can't be targeted.
      if (int t = weakest(o, true)) {
        LMR_LOGF("Thalyria derrota a %s (la de menor Fuerza).", card(t).label(as_written));
        co_await defeat(t, false);
      }
      break;
    case Cid::viperion:
      if (attacker) {
        // Negative strength is raised to 0 first, so the effect can't heal its targets. Integer
        // division rounds down: strength 7 deals 3.
        int dmg = std::max(0, strength(c)) / 2;
        std::vector<int> targets;
        // Slots are told apart by address, so the attacker's own slot is skipped and only the
        // defender in the other zone is hit.
        for (const auto& s : combat)
          if (&s != slot && s.d && is_on_field(s.d) && targetable_by_enemy(s.d)) targets.push_back(s.d);
        for (int u : targets) {
          card(u).damage += dmg;
          LMR_LOGF("Viperion inflige %d de daño a %s en la otra zona.", dmg, card(u).label(as_written));
        }
      }
      break;
    default:
      break;
  }
  co_await pause(0.25);
}

// ---------------------------------------------------------------- VIC

Task<void> Game::resolve_vic(int c, int loser, int loser_s) {
  if (!valid(c)) co_return;
  const int p = card(c).controller, o = opp(p);
  if (!co_await wants_effect(c, EffType::VIC, p)) co_return;
  // Tiango interferes only during an active battle and only as one of the winner's enemies there.
  // The first active one found is used, so several of them still cause a single roll.
  if (combat.active) {
    int tiango = 0;
    for (int u : combat_enemies(c))
      if (card(u).cid() == Cid::tiango && effects_active(u)) {
        tiango = u;
        break;
      }
    if (tiango) {
      std::string regla =
          trf_text("Par: el VIC de %s no tiene efecto · Impar: %s es derrotada", {card(c).nombre(), card(c).nombre()});
      int face = co_await roll_d6(card(tiango).controller, "Tiango", nullptr, std::move(regla));
      // Neither result lets the VIC effect happen, as the co_return below applies to both. An odd
      // roll also defeats the winner, unless it can't be targeted.
      if (even(face)) {
        LMR_LOGF("Tiango: sale par, el efecto VIC de %s no tiene efecto.", card(c).nombre());
      } else if (targetable_by_enemy(c)) {
        LMR_LOGF("Tiango: sale impar, %s es derrotada.", card(c).nombre());
        co_await defeat(c, false);
      }
      co_return;
    }
  }
  auto& me = players[p];
  auto& them = players[o];
  switch (eid_cid(c)) {
    case Cid::anaira:
      // Damage already taken is added back, so wounds from the battle don't cost Anaira the bonus:
      // with strength 4 and 3 damage it is measured as 7 and passes against a loser of 6.
      if (loser_s < strength(c) + card(c).damage) {
        card(c).bonus_perm += 1;
        LMR_LOG("Anaira obtiene +1 de Fuerza permanente.");
      }
      break;
    case Cid::kazi:
      // The first test matters because an id of 0 means no card; otherwise a missing loser would
      // match a target that was never set.
      if (loser && loser == card(c).kazi_objetivo) {
        Event e;
        e.type = EventType::kazi;
        e.p = p;
        emit(e);
        card(c).bonus_perm += 2;
        LMR_LOG("Kazi derrota al enemigo marcado: +2 de Fuerza.");
      }
      break;
    case Cid::lyra:
      // Called without the targetable filter, so an enemy that can't be targeted may still be the
      // one blinded.
      if (int t = strongest(o, false)) {
        LMR_LOG("Lyra ciega al enemigo con mayor Fuerza.");
        blind_card(t);
      }
      break;
    case Cid::willow: {
      if (me.deck.empty()) break;
      std::vector<int> deck = me.deck;
      int pick = co_await ask_card(p, "Willow: busca una carta de tu mazo y añádela a tu mano.", deck, false,
                                   ChoiceKind::deck_search, c);
      if (!in_list(deck, pick) || !in_list(players[p].deck, pick)) break;
      std::erase(players[p].deck, pick);
      players[p].hand.push_back(pick);
      // The whole deck was shown during the search, so its order must be made unknown again.
      _shuffle(players[p].deck);
      LMR_LOGF("Willow: %s añade una carta a su mano.", pname(p));
      break;
    }
    case Cid::leonhart:
      for (int u : me.field) card(u).bonus_perm += 2;
      LMR_LOG("Leonhart: tus cartas en el Campo obtienen +2 de Fuerza permanente.");
      break;
    case Cid::solarion: {
      int n = int(them.hand.size());
      // The hand goes back and is shuffled in before the draw, so some of the same cards may
      // return. Whatever the hand held, the rival then draws 3; a hand of 5 is therefore reduced.
      them.deck.insert(them.deck.end(), them.hand.begin(), them.hand.end());
      them.hand.clear();
      _shuffle(them.deck);
      LMR_LOGF("Solarion: %s mezcla su mano (%d) en su mazo y roba 3.", them.nombre, n);
      draw(o, 3);
      break;
    }
    case Cid::ashira:
      for (int u : me.field) card(u).curse = 0;
      LMR_LOG("Ashira elimina todas las Maldiciones de tus aliados.");
      break;
    case Cid::nairus: {
      if (int(me.field.size()) >= MAX_FIELD) break;
      // Candidates come from both graveyards but must be units with a printed DER effect.
      std::vector<int> options;
      for (const auto& pl : players)
        for (int u : pl.grave)
          if (card(u).is_unit() && card(u).data && card(u).data->has_type(EffType::DER)) options.push_back(u);
      if (options.empty()) break;
      int pick = co_await ask_card(p, "Nairus: revive una carta con efecto DER de cualquier Cementerio.", options,
                                   false, ChoiceKind::revive, c);
      if (!in_list(options, pick) || !(in_list(players[0].grave, pick) || in_list(players[1].grave, pick))) break;
      // The chosen card may lie in either graveyard, so it is removed from wherever it is before
      // it enters on this player's side.
      _remove_everywhere(pick);
      LMR_LOGF("Nairus revive a %s.", card(pick).label(as_written));
      co_await enter_field(p, pick);
      break;
    }
    case Cid::kaelmar:
      // Uses the strength handed in by the caller rather than asking for it now, when the loser
      // may have left play. The limit is inclusive: 5 counts, 6 does not.
      if (loser_s <= 5) {
        int v = nv(c, 2);
        card(c).bonus_perm += v;
        LMR_LOGF("Kaelmar obtiene +%d de Fuerza permanente.", v);
      }
      break;
    case Cid::tao: {
      std::vector<int> field = them.field;
      for (int u : field)
        if (is_on_field(u) && targetable_by_enemy(u) && has_kw(u, Kw::Sigilo)) {
          LMR_LOGF("Tao derrota a %s (Sigilo).", card(u).label(as_written));
          co_await defeat(u, false);
        }
      break;
    }
    case Cid::xir_tre: {
      std::vector<int> options;
      // The player's own cursed cards are also offered, including Xir-Tre if it is cursed.
      for (int s = 0; s < 2; ++s)
        for (int u : players[s].field)
          if (card(u).curse > 0 && (s == p || targetable_by_enemy(u))) options.push_back(u);
      if (options.empty()) break;
      int pick =
          co_await ask_card(p, "Xir-Tre: derrota a una carta maldita.", options, false, ChoiceKind::enemy_best, c);
      if (!in_list(options, pick) || !is_on_field(pick)) break;
      LMR_LOGF("Xir-Tre derrota a %s.", card(pick).label(as_written));
      co_await defeat(pick, false);
      break;
    }
    case Cid::hadus: {
      int n = 0;
      for (int u : me.field)
        if (card(u).region() == Region::Volkris) ++n;
      // Hadus counts itself if it is from Volkris, so one more such card on its side is then
      // enough.
      if (n >= 2) co_await _rival_descarta(o, nv(c, 1), c);
      break;
    }
    case Cid::celeste: {
      bool sac = false, gue = false;
      for (int u : me.field) {
        sac |= card(u).clase_id() == Clase::Sacerdote;
        gue |= card(u).clase_id() == Clase::Guerrero;
      }
      if (!sac || !gue) break;
      std::string prompt = trf_text("Celeste: ¿%s intercambia su mazo (%d) con su Cementerio (%d)?",
                               {them.nombre, int(them.deck.size()), int(them.grave.size())});
      bool yes = co_await ask_yes_no(p, prompt, c);
      if (yes) {
        _intercambiar_mazo_cementerio(o);
        LMR_LOGF("Celeste: %s intercambia su mazo con su Cementerio.", pname(o));
      } else {
        LMR_LOGF("Celeste: %s decide no intercambiar el mazo rival.", pname(p));
      }
      break;
    }
    case Cid::triz: {
      if (!players[p].grave.empty()) {
        std::vector<int> grave = players[p].grave;
        int pick = co_await ask_card(p, "Triz: elige una carta de tu Cementerio para ponerla en tu mano.", grave, false,
                                     ChoiceKind::grave_pick, c);
        if (in_list(grave, pick) && in_list(players[p].grave, pick)) {
          std::erase(players[p].grave, pick);
          players[p].hand.push_back(pick);
          LMR_LOGF("Triz: %s pone %s en su mano.", pname(p), card(pick).label(as_written));
        }
      }
      // Independent of the first step: it takes place even if nothing was recovered, and the card
      // just taken from the graveyard may be the one put at the bottom.
      if (!players[p].hand.empty()) {
        std::vector<int> hand = players[p].hand;
        int pick = co_await ask_card(p, "Triz: coloca una carta de tu mano en el fondo de tu mazo.", hand, false,
                                     ChoiceKind::hand_discard, c);
        if (in_list(hand, pick) && in_list(players[p].hand, pick)) {
          std::erase(players[p].hand, pick);
          players[p].deck.insert(players[p].deck.begin(), pick);
        }
      }
      break;
    }
    case Cid::nephert: {
      // Nephert comes first in the list and is followed by its allies in the battle; other cards
      // on the field can't be returned this way.
      std::vector<int> options = {c};
      for (int u : combat_allies(c)) options.push_back(u);
      int pick = co_await ask_card(
          p, "Nephert: devuelve una carta de tu Zona de Batalla a tu mano (no podrás jugarla el próximo turno).",
          options, true, ChoiceKind::ally_return, c);
      if (!in_list(options, pick) || !is_on_field(pick)) break;
      std::erase(players[card(pick).controller].field, pick);
      CardInst& x = card(pick);
      x.reset_state();
      x.controller = p;
      players[p].hand.push_back(pick);
      // The ban names one exact turn, the player's next one. If Nephert wins on its own side's
      // turn 7, that is turn 9; if it wins during the rival's turn 7, it is turn 8.
      x.no_play_turn = turn_count + (current == p ? 2 : 1);
      LMR_LOGF("Nephert devuelve %s a la mano.", x.label(as_written));
      break;
    }
    case Cid::marglotar: {
      // Shuffling the hand and then taking cards from the back is what makes the discard random.
      _shuffle(them.hand);
      // Fixed before the loop so that the discard and the draw use the same number. It is limited
      // by the hand and by the rival's Life, with negative Life taken as 0: 6 cards and 4 Life
      // mean 4 discarded and 4 drawn.
      int n = std::min(int(them.hand.size()), std::max(0, them.life));
      for (int i = 0; i < n; ++i) {
        // Reads the back of the hand afresh each time, relying on _to_grave to take the card out
        // of the hand. The trigger is called once per card so that Rokar grows for each of them.
        int u = players[o].hand.back();
        _to_grave(u);
        _al_descartar(o);
      }
      LMR_LOGF("Mar'glotar: %s descarta %d cartas al azar y roba %d.", pname(o), n, n);
      draw(o, n);
      break;
    }
    case Cid::rokar:
      co_await _rival_descarta(o, nv(c, 1), c);
      break;
    case Cid::valkar: {
      int v = nv(c, 2);
      players[p].life += v;
      LMR_LOGF("Val'kar: %s gana %d de Vida.", pname(p), v);
      // The Life has already been gained: a full field, an empty graveyard or a bad answer cancels
      // only the revival.
      if (int(players[p].field.size()) >= MAX_FIELD) break;
      std::vector<int> options;
      for (int u : players[p].grave)
        if (card(u).is_unit()) options.push_back(u);
      if (options.empty()) break;
      int pick = co_await ask_card(p, "Val'kar: revive una carta de tu Cementerio y juégala.", options, false,
                                   ChoiceKind::revive, c);
      if (!in_list(options, pick) || !in_list(players[p].grave, pick)) break;
      std::erase(players[p].grave, pick);
      LMR_LOGF("Val'kar revive a %s.", card(pick).label(as_written));
      co_await enter_field(p, pick);
      break;
    }
    case Cid::pyroclast: {
      // Copied first because sending a card to the graveyard takes it off this pile while the loop
      // is running.
      std::vector<int> pile = them.exhausted;
      if (pile.empty()) break;
      for (int u : pile) _to_grave(u);
      LMR_LOGF("Pyroclast derrota las %d cartas Agotadas de %s.", int(pile.size()), pname(o));
      break;
    }
    case Cid::glaciar: {
      LMR_LOGF("Glaciar agota todas las cartas del Campo de %s.", pname(o));
      std::vector<int> field = them.field;
      for (int u : field)
        if (targetable_by_enemy(u)) exhaust(u);
      break;
    }
    default:
      break;
  }
  co_await pause(0.25);
}

// ---------------------------------------------------------------- DER

Task<void> Game::resolve_der(int c, Cid id, int ctrl, std::vector<int> enemies) {
  // The identity, the controller and the enemies are handed in rather than read from the card,
  // since a defeated card may already be in the graveyard and out of its battle slot. The ids in
  // enemies may be out of date, so the branches that use them check the field.
  if (!valid(c) || ctrl < 0 || ctrl > 1) co_return;
  const int o = opp(ctrl);
  if (!co_await wants_effect(c, EffType::DER, ctrl)) co_return;
  switch (id) {
    case Cid::aerinthos:
      for (int u : enemies)
        if (is_on_field(u)) curse_card(u, 3);
      break;
    case Cid::dr_flamigato: {
      int t = co_await _elegir_enemigo(ctrl, "Dr. Flamigato: Maldice a un enemigo con -5 de Fuerza permanente.", c);
      if (t) curse_card(t, 5);
      break;
    }
    case Cid::mix: {
      auto& hand = players[o].hand;
      if (hand.empty()) break;
      // The empty-hand test above is a precondition: the index is drawn from 0 to size - 1.
      int u = hand[rng.below(hand.size())];
      std::erase(hand, u);
      players[ctrl].hand.push_back(u);
      LMR_LOGF("Mix roba una carta al azar de la mano de %s.", pname(o));
      break;
    }
    case Cid::embera: {
      int v = nv(c, 1);
      players[ctrl].life += v;
      LMR_LOGF("Embera: %s gana %d de Vida.", pname(ctrl), v);
      break;
    }
    case Cid::melthok: {
      int t = co_await _elegir_enemigo(ctrl, "Melthok: derrota a un enemigo a tu elección.", c);
      if (t) {
        LMR_LOGF("Melthok derrota a %s.", card(t).label(as_written));
        co_await defeat(t, false);
      }
      break;
    }
    case Cid::lena:
      // Room, value and options are worked out again for each of the two takes, because the first
      // changes both fields. Any break inside leaves the loop, so declining the first card also
      // gives up the second.
      for (int i = 1; i <= 2; ++i) {
        int v = nv(c, 6);
        if (int(players[ctrl].field.size()) >= MAX_FIELD) break;
        std::vector<int> options;
        for (int u : players[o].field)
          if (targetable_by_enemy(u) && strength(u) <= v) options.push_back(u);
        if (options.empty()) break;
        std::string prompt =
            trf_text("Lena: toma el control de una carta enemiga con %d o menos de Fuerza (%d de 2).", {v, i});
        int pick = co_await ask_card(ctrl, prompt, options, true, ChoiceKind::enemy_best, c);
        if (!in_list(options, pick) || !in_list(players[o].field, pick)) break;
        std::erase(players[o].field, pick);
        players[ctrl].field.push_back(pick);
        // Only control passes over. The owner stays the same, so effects that send a card to its
        // owner still return it to the rival.
        card(pick).controller = ctrl;
        LMR_LOGF("Lena: %s toma el control de %s.", pname(ctrl), card(pick).label(as_written));
      }
      break;
    case Cid::aereon:
    case Cid::ralya: {
      // Ralya works only if its controller has no cards left on the field; Aereon has no such
      // condition but spares enemies with strength below 7.
      if (id == Cid::ralya && !players[ctrl].field.empty()) break;
      std::vector<int> field = players[o].field;
      for (int u : field) {
        if (!is_on_field(u) || !targetable_by_enemy(u)) continue;
        if (id == Cid::aereon && strength(u) < 7) continue;
        if (id == Cid::aereon)
          LMR_LOGF("Aereon derrota a %s.", card(u).label(as_written));
        else
          LMR_LOGF("Ralya derrota a %s.", card(u).label(as_written));
        co_await defeat(u, false);
      }
      break;
    }
    case Cid::lit: {
      int v = nv(c, 2);
      bool took = false;
      // Takes cards one at a time and stops when the hand runs out, so a rival with one card loses
      // just that one.
      for (int i = 0; i < v && !players[o].hand.empty(); ++i) {
        auto& hand = players[o].hand;
        int u = hand[rng.below(hand.size())];
        std::erase(hand, u);
        players[ctrl].hand.push_back(u);
        took = true;
      }
      if (took) LMR_LOGF("Lit toma cartas al azar de la mano de %s.", pname(o));
      break;
    }
    case Cid::azrak: {
      int v = nv(c, 3);
      for (int u : enemies)
        if (is_on_field(u) && targetable_by_enemy(u)) {
          card(u).damage += v;
          LMR_LOGF("Azrak inflige %d de daño a %s.", v, card(u).label(as_written));
        }
      break;
    }
    case Cid::venursh:
      // Stamped with the turn number, so the effect belongs to this turn only and nothing has to
      // be written to the cards.
      venursh_turn = turn_count;
      LMR_LOG("Venursh: la Fuerza de todas las cartas en juego es 1 hasta el final del turno.");
      break;
    case Cid::cryvaelis: {
      CardInst& x = card(c);
      // Only a Cryvaelis that reached its owner's graveyard moves on. It must be erased from that
      // pile before the owner changes, because the owner field is what locates the pile. From then
      // on it belongs to the rival for good, not just on loan.
      if (!in_list(players[x.owner].grave, c)) break;
      std::erase(players[x.owner].grave, c);
      x.owner = o;
      x.controller = o;
      players[o].deck.push_back(c);
      LMR_LOGF("Cryvaelis se pone en la parte superior del mazo de %s.", pname(o));
      break;
    }
    case Cid::araxis: {
      int v = nv(c, 1);
      LMR_LOGF("Araxis: %s roba %d carta(s).", pname(ctrl), v);
      draw(ctrl, v);
      break;
    }
    default:
      break;
  }
  // Settles what the effect left pending, such as cards weakened by a curse or carrying new
  // damage, which the branches above don't defeat themselves.
  co_await check_state();
}

// ---------------------------------------------------------------- SAC

Task<void> Game::resolve_sac(int c, Cid id, int p) {
  if (!valid(c) || p < 0 || p > 1) co_return;
  // There is no wants_effect call in this resolver, so a SAC effect is neither offered as optional
  // nor announced as an ability.
  const int o = opp(p);
  switch (id) {
    case Cid::nasin: {
      if (players[o].hand.empty()) break;
      std::vector<int> hand = players[o].hand;
      int pick =
          co_await ask_card(o, "Nasin: descarta una carta de tu mano.", hand, false, ChoiceKind::hand_discard, c);
      if (!in_list(hand, pick) || !in_list(players[o].hand, pick)) pick = players[o].hand.front();
      // Parity and value are taken before the discard moves the card. Only the base counts: a card
      // with base 4 and a +1 bonus is still even.
      bool par = card(pick).base % 2 == 0;
      int v = nv(c, 1);
      co_await discard(o, pick);
      if (par) damage_player(o, v, "Nasin: la carta descartada tenía Fuerza par");
      break;
    }
    case Cid::damila:
      // The choices are rebuilt on each pass, so a card already moved is not offered again. The
      // sacrificed card itself is left out, as it may be lying in that graveyard. The second card
      // ends up beneath the first.
      for (int i = 1; i <= 2; ++i) {
        std::vector<int> options;
        for (int u : players[p].grave)
          if (u != c) options.push_back(u);
        if (options.empty()) break;
        std::string prompt =
            trf_text("Damila: elige una carta de tu Cementerio para ponerla en el fondo de tu mazo (%d de 2).", {i});
        int pick = co_await ask_card(p, prompt, options, false, ChoiceKind::grave_pick, c);
        if (!in_list(options, pick) || !in_list(players[p].grave, pick)) break;
        std::erase(players[p].grave, pick);
        players[p].deck.insert(players[p].deck.begin(), pick);
        LMR_LOGF("Damila pone %s en el fondo del mazo.", card(pick).label(as_written));
      }
      break;
    default:
      break;
  }
  co_await pause(0.25);
}

// ---------------------------------------------------------------- triggers

Task<void> Game::_inicio_turno(int p) {
  _update_psv();
  const int o = opp(p);
  std::array<int, 16> field{};
  // The triggers run over a snapshot because rolls, discards and damage can change the field. It
  // holds at most 16 ids, and cards beyond that would get no trigger, so the array must not become
  // smaller than the field limit.
  std::size_t nf = std::min(players[p].field.size(), field.size());
  std::copy_n(players[p].field.begin(), nf, field.begin());
  for (std::size_t i = 0; i < nf; ++i) {
    int u = field[i];
    if (winner >= 0) break;
    if (!is_on_field(u) || !effects_active(u)) continue;
    // A break inside the switch leaves only the switch, so this flag carries the end of the game
    // out to the loop.
    bool ended = false;
    switch (card(u).cid()) {
      case Cid::joni:
        // The live field is counted, not the snapshot: Joni rolls only if it is alone at the
        // moment its turn in the loop comes.
        if (players[p].field.size() == 1) {
          int face = co_await roll_d6(
              p, "Joni", [](int f) { return f == 6; }, "¡Con 6 ganas la partida!");
          if (face == 6) {
            LMR_LOGF("¡Joni: sale 6 y %s gana la partida!", pname(p));
            // The win is expressed as the rival running out of Life, so the ordinary win check
            // declares it.
            players[o].life = 0;
            _check_win();
            ended = true;
          }
        }
        break;
      case Cid::varkhan:
        if (_hay_clase_en_campo(Clase::Sacerdote)) damage_player(o, nv(u, 1), "Varkhan");
        break;
      case Cid::valkar:
        co_await _valkar(u);
        break;
      default:
        break;
    }
    if (ended) break;
  }
  co_await check_state();
}

Task<void> Game::_valkar(int c) {
  if (!is_on_field(c)) co_return;
  const int p = card(c).controller, o = opp(p);
  // Limits each Val'kar to one discard per turn, whether it comes from the AUTO effect or from the
  // start of the turn. An empty hand ends it before any question.
  if (card(c).flags.valkar_t == turn_count || players[p].hand.empty()) co_return;
  bool yes = co_await ask_yes_no(
      p, "Val'kar: ¿descartas una carta para que tu rival lance un dado (con impar pierde 1 de Vida)?", c);
  if (!yes) co_return;
  std::vector<int> hand = players[p].hand;
  int pick = co_await ask_card(p, "Val'kar: elige la carta que descartas.", hand, false, ChoiceKind::hand_discard, c);
  if (!in_list(hand, pick) || !in_list(players[p].hand, pick)) co_return;
  // Set only once a valid card has been chosen, so declining or a bad answer doesn't use up the
  // turn. It comes before the discard so that it already holds while the discard's triggers run.
  card(c).flags.valkar_t = turn_count;
  co_await discard(p, pick);
  std::string regla = trf_text("Con impar %s pierde 1 de Vida", {pname(o)});
  // The rival rolls, so even is passed as the good result for the roller and odd as the bad one.
  int face = co_await roll_d6(o, "Val'kar", even, std::move(regla), odd);
  if (odd(face)) damage_player(o, nv(c, 1), "Val'kar");
}

Task<void> Game::_al_entrar(int p, int c) {
  // Irian reacts to entries on either side, while Marc and Minva below affect only cards entering
  // their own side. In both loops the entering card is skipped, so it does not react to itself.
  for (int s = 0; s < 2; ++s)
    for (int u : players[s].field)
      if (u != c && card(u).cid() == Cid::irian && effects_active(u)) {
        int v = nv(u, 2);
        card(u).bonus_perm += v;
        LMR_LOGF("Irian obtiene +%d de Fuerza (entró %s).", v, card(c).nombre());
      }
  for (int u : players[p].field) {
    if (u == c || !effects_active(u)) continue;
    CardInst& x = card(c);
    if (card(u).cid() == Cid::marc && x.region() == Region::Elenaria && !x.kw_perm.has(Kw::Desafio)) {
      x.kw_perm.add(Kw::Desafio);
      LMR_LOGF("Marc: %s obtiene Desafío permanente.", x.nombre());
    }
    if (card(u).cid() == Cid::minva && x.region() == Region::Aleria) {
      // Bonuses add up: two active Minvas worth 1 each give the newcomer +2. Marc's keyword, in
      // contrast, is granted only if it is missing.
      int v = nv(u, 1);
      x.bonus_perm += v;
      LMR_LOGF("Minva: %s obtiene +%d de Fuerza permanente.", x.nombre(), v);
    }
  }
  _update_psv();
  co_return;
}

Task<void> Game::_pyroclast_agotar(int c) {
  // Chooses among the enemies of the card's current controller that can be targeted; with none,
  // nothing is exhausted or marked.
  int t = strongest(opp(card(c).controller), true);
  if (!t) co_return;
  exhaust(t);
  card(t).flags.pyro = true;
  LMR_LOGF("Pyroclast agota a %s mientras siga en juego.", card(t).label(as_written));
  co_return;
}

void Game::_update_psv() {
  // Voltharax is the only card with a passive keyword grant.
  if (players.size() != 2 || !in_match(Cid::voltharax)) return;
  // The passive keywords are rebuilt from nothing on each call. This first pass clears them on
  // every field card, so the early return below is also what removes Furia once the condition
  // fails. Dragons are counted over both fields together: one on each side is enough.
  int dragons = 0;
  bool voltharax = false;
  for (const auto& pl : players)
    for (int u : pl.field) {
      CardInst& x = card(u);
      x.kw_psv.clear();
      dragons += x.clase_id() == Clase::Dragon;
      voltharax |= x.cid() == Cid::voltharax;
    }
  if (!voltharax || dragons < 2) return;
  for (const auto& pl : players)
    for (int u : pl.field)
      if (card(u).cid() == Cid::voltharax && effects_active(u)) card(u).kw_psv.add(Kw::Furia);
}

Task<void> Game::_meleste_check() {
  bool guardian = _hay_clase_en_campo(Clase::Guardian), guerrero = _hay_clase_en_campo(Clase::Guerrero);
  // Evaluated once for the whole check, so an exchange made by one Meleste doesn't alter the
  // condition for the next.
  bool holds = guardian && guerrero;
  for (int s = 0; s < 2; ++s) {
    std::vector<int> field = players[s].field;
    for (int u : field) {
      if (!is_on_field(u) || eid_cid(u) != Cid::meleste || !effects_active(u)) continue;
      if (!holds) {
        // Rearms the card: once the pair of classes is broken, the next time it forms the question
        // is asked again.
        card(u).flags.meleste = false;
        continue;
      }
      if (card(u).flags.meleste) continue;
      // Set before the question, so another state check during the wait doesn't repeat it, and a
      // refusal counts as an answer for as long as the condition holds.
      card(u).flags.meleste = true;
      int p = card(u).controller;
      std::string prompt =
          trf_text("Meleste: hay un Guardián y un Guerrero en el Campo de Batalla. ¿Intercambias tu mazo (%d) con tu "
              "Cementerio (%d)?",
              {int(players[p].deck.size()), int(players[p].grave.size())});
      bool yes = co_await ask_yes_no(p, prompt, u);
      if (yes) {
        _intercambiar_mazo_cementerio(p);
        LMR_LOGF("Meleste: %s intercambia su mazo con su Cementerio.", pname(p));
      } else {
        LMR_LOGF("Meleste: %s decide no intercambiar.", pname(p));
      }
    }
  }
}

void Game::_mielena_ve(int p, const std::vector<int>& cartas) {
  if (!_hay_activa(p, Cid::mielena)) return;
  bool any = false;
  for (int u : cartas) {
    if (!in_list(players[p].deck, u)) continue;
    any = true;
    // A card that already has Sigilo this turn is not added to the list, so seeing it twice lists
    // it once, and Sigilo from another source is not recorded as Mielena's.
    if (card(u).kw_turn.has(Kw::Sigilo)) continue;
    card(u).kw_turn.add(Kw::Sigilo);
    _mielena_vistas.push_back(u);
  }
  if (any) LMR_LOG("Mielena: las cartas vistas de tu mazo obtienen Sigilo este turno.");
}

Task<int> Game::_ferrus_desde_mano(int p, std::string prompt) {
  int f = 0;
  for (int u : players[p].hand)
    if (card(u).cid() == Cid::ferrus) {
      f = u;
      break;
    }
  if (!f) co_return 0;
  const CardInst& x = card(f);
  // Ferrus is not offered if the field is full, if it is elite and the second round has not begun,
  // or if it is barred from play on exactly this turn, as Nephert may have done.
  if (int(players[p].field.size()) >= MAX_FIELD || (x.elite && round_num < 2) || x.no_play_turn == turn_count)
    co_return 0;
  bool yes = co_await ask_yes_no(p, prompt, f);
  if (!yes || !in_list(players[p].hand, f)) co_return 0;
  std::erase(players[p].hand, f);
  LMR_LOGF("%s juega Ferrus desde la mano a la Zona de Batalla.", pname(p));
  bool entered = co_await enter_field(p, f);
  // The result is the id of the card that entered, or 0 if the entry failed, so the caller can use
  // it directly as the new combatant.
  co_return entered ? f : 0;
}

// ---------------------------------------------------------------- after a battle and a defeat

Task<void> Game::_tras_victoria(int win, int lose, int lose_s, DomList doms_win) {
  (void)lose, (void)lose_s;
  const int p = card(win).controller, o = opp(p);
  if (effects_active(win)) {
    if (card(win).cid() == Cid::gorak) {
      int v = nv(win, 1);
      card(win).bonus_perm += v;
      LMR_LOGF("Gorak obtiene +%d de Fuerza permanente.", v);
    }
    if (eid_cid(win) == Cid::taorka) {
      int v = nv(win, 2);
      // Hits the rival's whole field, not just the battle. The damage is only recorded here and
      // takes effect in the state check at the end, after the Dominios have been resolved.
      for (int u : players[o].field)
        if (targetable_by_enemy(u)) card(u).damage += v;
      LMR_LOGF("Taorka inflige %d de daño a todas las cartas del Campo de %s.", v, pname(o));
    }
  }
  for (std::uint8_t i = 0; i < doms_win.n; ++i) {
    switch (doms_win.d[i]->cid) {
      case Cid::monolitos_de_aurion: {
        auto& dk = players[o].deck;
        if (dk.empty()) break;
        int u = dk.back();
        dk.pop_back();
        // The id was copied before pop_back, so moving the elements is harmless. A deck of one
        // card ends up as it was.
        dk.insert(dk.begin(), u);
        LMR_LOGF("Monolitos de Aurion: la primera carta del mazo de %s va al fondo.", pname(o));
        break;
      }
      case Cid::garganta_de_kharzun:
        if (card(win).region() == Region::Cahlama)
          if (int t = strongest(o, false)) {
            LMR_LOG("Garganta de Kharzun: ciega al enemigo con mayor Fuerza.");
            blind_card(t);
          }
        break;
      case Cid::fosa_de_los_mil_custodios: {
        auto& dk = players[p].deck;
        if (dk.size() < 2) break;
        // The top card comes first, then the one beneath it. With a deck of [1, 2, 3], choosing 3
        // gives [3, 1, 2] and choosing 2 gives [2, 1, 3]; a bad answer leaves the order alone.
        std::vector<int> seen = {dk.back(), dk[dk.size() - 2]};
        _mielena_ve(p, seen);
        int pick = co_await ask_card(
            p, "Fosa de los Mil Custodios: elige la carta que va al fondo de tu mazo (la otra queda arriba).", seen,
            false, ChoiceKind::deck_bottom, win);
        auto& deck = players[p].deck;
        if (!in_list(seen, pick) || !in_list(deck, pick)) break;
        std::erase(deck, pick);
        deck.insert(deck.begin(), pick);
        break;
      }
      case Cid::cat_labs:
        if (card(win).region() == Region::Volkris && !players[o].grave.empty()) {
          int u = players[o].grave.back();
          players[o].grave.pop_back();
          players[p].grave.push_back(u);
          LMR_LOGF("C.A.T Labs: la última carta del Cementerio de %s pasa al tuyo.", pname(o));
        }
        break;
      default:
        break;
    }
  }
  co_await check_state();
}

bool Game::_defiende(int x) const {
  const CombatSlot* s = combat_slot_of(x);
  return s && s->d == x;
}

// Tells which seat a card fought for, even if it has since left the field. The current controller
// is preferred, then its place in the battle, and only as a last resort the owner, who may not be
// the seat that used it.
int Game::_lado_en_combate(int x, int rival) const {
  if (is_on_field(x)) return card(x).controller;
  // Off the field: the seat it battled for, read from its place in the combat. An Ishibu that
  // came in from outside the slots fought against the card of a slot, for the other seat.
  if (combat.active) {
    if (const CombatSlot* s = combat_slot_of(x)) return s->a == x ? combat.side : opp(combat.side);
    // If the rival holds the attacking place, this card fought for the defending seat, and the
    // other way round: with seat 0 attacking and a rival in a defending place, the result is 0.
    if (const CombatSlot* s = combat_slot_of(rival)) return s->a == rival ? opp(combat.side) : combat.side;
  }
  return card(x).owner;
}

Task<void> Game::_dominios_fin_batalla(int a, int d, DomList dom_a, DomList dom_d, int win) {
  (void)win;
  const std::array<std::pair<int, bool>, 2> cards = {std::pair{a, true}, std::pair{d, false}};
  for (auto [x, is_attacker] : cards) {
    // A missing fighter has an id that fails this test, so its Dominios are skipped while those of
    // the other card still count.
    if (!valid(x)) continue;
    const DomList& doms = is_attacker ? dom_a : dom_d;
    // Worked out once, before any Dominio acts, so the rewards go to the same seat even if the
    // card leaves the field halfway through.
    int side = _lado_en_combate(x, is_attacker ? d : a);
    for (std::uint8_t i = 0; i < doms.n; ++i) {
      switch (doms.d[i]->cid) {
        // Doesn't ask whether the card survived, so a side whose card fell in the battle still
        // rolls.
        case Cid::puerto_de_vorgath: {
          int face = co_await roll_d6(
              side, "Puerto de Vorgath", [](int f) { return f == 3 || f == 4; },
              "Con 3 o 4 se derrotan las cartas Agotadas del rival");
          if (face == 3 || face == 4) {
            int r = opp(side);
            std::vector<int> pile = players[r].exhausted;
            for (int u : pile) _to_grave(u);
            LMR_LOGF("Puerto de Vorgath: se derrotan %d cartas Agotadas de %s.", int(pile.size()), pname(r));
          }
          break;
        }
        case Cid::campanario_de_velmora:
          // The defender of its slot: in an Ishibu battle the second card is the attacker that won.
          if (_defiende(x) && is_on_field(x) && card(x).region() == Region::Hanterra) {
            players[side].life += 1;
            LMR_LOGF("Campanario de Velmora: %s sobrevive a la defensa y %s gana 1 de Vida.", card(x).nombre(),
                     pname(side));
          }
          break;
        case Cid::estandartes_del_alba:
          _estandarte_regresa(x);
          break;
        default:
          break;
      }
    }
  }
}

void Game::_estandarte_regresa(int x) {
  if (!is_on_field(x)) return;
  CardInst& c = card(x);
  // A card that is already from Elenaria stops here, which avoids a second log entry and another
  // refresh for no change.
  if (c.dying || c.en_zona != -1 || c.lugar_perm == Region::Elenaria) return;
  c.lugar_perm = Region::Elenaria;
  LMR_LOGF("Estandartes del Alba: %s pasa a ser de Elenaria.", c.nombre());
  _update_psv();
  changed.emit();
}

Task<void> Game::_tras_derrota(int c, int ctrl, bool in_battle, DomList dom_c, Region lugar_c) {
  // The former controller is handed in because the defeated card may no longer show it. Nothing is
  // triggered once the game has a winner.
  if (winner >= 0 || ctrl < 0 || ctrl > 1) co_return;
  const int o = opp(ctrl);
  if (lugar_c == Region::Aleria) {
    std::vector<int> field = players[ctrl].field;
    // Each active Yggrael on the defeated card's side deals its own damage, so two of them hit
    // twice.
    for (int u : field)
      if (card(u).cid() == Cid::yggrael && effects_active(u)) damage_player(o, nv(u, 1), "Yggrael");
  }
  for (std::uint8_t i = 0; i < dom_c.n; ++i) {
    switch (dom_c.d[i]->cid) {
      case Cid::veyrhaal: {
        int t = co_await _elegir_enemigo(ctrl, "Veyrhaal: agota una carta enemiga a tu elección.", c);
        if (t) exhaust(t);
        break;
      }
      case Cid::shenaru:
        // Applies only to a defeat in battle during the day, and takes the strongest enemy that
        // can be targeted. Veyrhaal above has neither condition and lets the player choose.
        if (in_battle && is_day)
          if (int t = strongest(o, true)) {
            LMR_LOGF("Shen'Aru: derrota a %s (la de mayor Fuerza).", card(t).label(as_written));
            co_await defeat(t, false);
          }
        break;
      default:
        break;
    }
  }
}

}  // namespace engine

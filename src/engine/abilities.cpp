// The defeat procedure with its savings (Maelith, Aguante, Char, Vaini, Thalyria, Mar'glotar) and
// the sacrifice. The per-card resolvers and triggers live in effects.cpp.
#include <algorithm>

#include "engine/game.h"
#include "engine/game_log.h"

namespace engine {

// Gives true when the card falls, and also when it is already gone once Char's sacrifice ends;
// false means it was saved or was not there to fall. The savings are tried in order and the first
// that works returns at once.
Task<bool> Game::defeat(int c, bool in_battle) {
  if (!is_on_field(c)) co_return false;
  int ctl = card(c).controller;
  // Maelith keeps a card at strength 1 (before Aguante, so the Aguante is kept).
  if (int f = _maelith_salva(c)) {
    _maelith_aviso(c, f);
    co_return false;
  }
  // Aguante.
  if (_aguante_usable(c)) {
    CardInst& x = card(c);
    x.aguante_used = x.aguante_cap = true;
    x.damage = x.curse = 0;
    if (x.temp_turn < 0) x.temp_turn = 0;
    x.dying = false;
    LMR_LOGF("%s resiste con Aguante: queda con 1 de Fuerza permanente.", x.label(as_written));
    if (x.has_effect_type(EffType::DER) && !x.no_der_battle) {
      if (effects_active(c))
        co_await resolve_der(c, eid_cid(c), ctl, combat_enemies(c));
      else
        LMR_LOGF("%s está silenciada: su efecto DER no se activa.", x.label(as_written));
    }
    co_return false;
  }
  // Char gives itself up for an ally in battle.
  if (in_battle) {
    int ch = 0;
    // Takes the first active Char in field order, never the falling card itself, so a Char cannot
    // save itself.
    for (int u : players[ctl].field)
      if (u != c && card(u).cid() == Cid::char_ && effects_active(u)) {
        ch = u;
        break;
      }
    if (ch) {
      std::string prompt =
          trf_text("Char: ¿lo sacrificas para que %s sobreviva con 1 de Fuerza?", {card(c).nombre()});
      bool yes = co_await ask_yes_no(ctl, prompt, ch);
      // The question waits for an answer, so Char's presence is checked again before it is given
      // up.
      if (yes && is_on_field(ch)) {
        co_await sacrifice(ctl, ch);
        // The sacrifice runs effects and a state check of its own, which may already have removed
        // the card that was to be saved.
        if (!is_on_field(c)) co_return true;
        CardInst& x = card(c);
        x.dying = false;
        // Raises the damage by all but one point of the current strength: with damage 2 and
        // strength 3 left, it becomes 2 + 3 - 1 = 4.
        x.damage = std::max(0, x.damage + strength(c) - 1);
        LMR_LOGF("Char se sacrifica: %s sobrevive con 1 de Fuerza.", x.nombre());
        co_return false;
      }
    }
  }
  // Vaini and Thalyria roll to stay.
  {
    const CardInst& x = card(c);
    Cid e = eid_cid(c);
    // A card already standing in a battle zone (en_zona other than -1) gets no further roll, which
    // is how Vaini can be beaten in the end.
    if (effects_active(c) && (e == Cid::vaini || x.cid() == Cid::thalyria) && !x.no_der_battle && x.en_zona == -1) {
      int face = co_await roll_d6(
          ctl, std::string(x.nombre()), [](int f) { return f % 2 == 0; }, "Con par no va al Cementerio");
      if (face % 2 == 0 && is_on_field(c)) {
        CardInst& y = card(c);
        y.dying = false;
        y.damage = 0;
        if (e == Cid::vaini) {
          y.aguante_cap = true;
          const CombatSlot* s = combat_slot_of(c);
          // Without a combat slot in zone 0 or 1, Vaini stands in zone 0.
          y.en_zona = (s && (s->zone == 0 || s->zone == 1)) ? s->zone : 0;
          LMR_LOGF(
              "Vaini: sale par, queda con 1 de Fuerza en la Zona de Batalla (%s) hasta que la derroten. No vuelve al "
              "Campo: ocupa ese espacio y solo puede atacar desde ahí.",
              tr_text(std::string(ZONE_NAMES[y.en_zona])));
        } else {
          LMR_LOG("Thalyria: sale par, vuelve al Campo de Batalla.");
        }
        co_return false;
      }
    }
  }
  // The card falls.
  if (!card(c).dying) {
    card(c).dying = true;
    co_await pause(0.9);
  }
  // The card may have left during the waits above, and its controller is read again for the same
  // reason.
  if (!is_on_field(c)) co_return false;
  ctl = card(c).controller;
  bool der_may = effects_active(c) && !card(c).no_der_battle;
  if (!effects_active(c) && card(c).has_effect_type(EffType::DER))
    LMR_LOGF("%s está silenciada: su efecto DER no se activa.", card(c).label(as_written));
  bool der_runs = der_may && card(c).data && card(c).data->has_type(EffType::DER);
  // The enemies are collected while the card is still on the field and in its combat; the DER
  // effect below receives this list.
  std::vector<int> enemies = der_runs ? combat_enemies(c) : std::vector<int>{};
  bool to_deck = false;
  if (in_battle && combat.active)
    for (int u : combat_allies(c))
      if (card(u).cid() == Cid::marglotar && effects_active(u)) to_deck = true;
  // Domains, region and effect id are copied before the card moves, since the move to the deck
  // resets its state and the later steps still need the old values.
  DomList doms = card(c).doms;
  Region lugar = card(c).region();
  Cid id = eid_cid(c);

  // The card leaves the field before the event goes out, so whoever handles it no longer finds the
  // card there.
  std::erase(players[ctl].field, c);
  if (in_battle) players[ctl].last_destroyed_battle = c;
  {
    Event e;
    e.type = EventType::derrota;
    e.p = ctl;
    e.c = c;
    e.batalla = in_battle;
    emit(e);
  }
  LMR_LOGF("%s es derrotada.", card(c).label(as_written));
  if (to_deck) {
    _remove_everywhere(c);
    CardInst& x = card(c);
    x.reset_state();
    // The card goes back to its owner, who may differ from the controller it fell under. The front
    // of the deck vector is the bottom of the deck.
    x.controller = x.owner;
    auto& dk = players[x.owner].deck;
    dk.insert(dk.begin(), c);
    LMR_LOGF("Mar'glotar: %s va al fondo del mazo en lugar del Cementerio.", x.label(as_written));
  } else {
    _to_grave(c);
  }
  co_await pause(0.35);
  if (der_runs) co_await resolve_der(c, id, ctl, std::move(enemies));
  co_await _tras_derrota(c, ctl, in_battle, doms, lugar);
  co_return true;
}

Task<void> Game::sacrifice(int p, int c) {
  // Does nothing for a bad seat or card, or for a card that is neither on the field nor in a hand.
  if (p < 0 || p > 1 || !valid(c)) co_return;
  bool on_field = is_on_field(c);
  bool in_hand = false;
  for (const auto& pl : players) in_hand |= in_list(pl.hand, c);
  if (!on_field && !in_hand) co_return;
  {
    Event e;
    e.type = EventType::sacrificio;
    e.p = p;
    e.c = c;
    // The event goes out while the card is still in its place.
    emit(e);
  }
  if (on_field) {
    card(c).sacrificada = card(c).dying = true;
    co_await pause(0.9);
  }
  // Silence matters only on the field: a card sacrificed from the hand always may use its SAC
  // effect. This is read before the move to the graveyard.
  bool may = !on_field || effects_active(c);
  Cid id = card(c).cid();
  _to_grave(c);
  LMR_LOGF("%s sacrifica %s.", pname(p), card(c).label(as_written));
  if (may && card(c).data && card(c).data->has_type(EffType::SAC)) co_await resolve_sac(c, id, p);
  co_await check_state();
}

}  // namespace engine

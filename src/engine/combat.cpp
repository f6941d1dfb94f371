// Attacks: zones, standing cards, Desafío, defences, domains, battles, re-attacks, end of combat.
#include <algorithm>
#include <array>

#include "engine/game.h"
#include "engine/game_log.h"

namespace engine {

namespace {
// Cards whose CMB effect also resolves when they attack and nobody defends. For other cards
// do_attack resolves CMB only in a slot that has a defender.
constexpr Cid CMB_AL_ATACAR[] = {Cid::diana, Cid::saer, Cid::viperion, Cid::dromba, Cid::barnabus_croak};
bool cmb_al_atacar(Cid c) {
  return std::find(std::begin(CMB_AL_ATACAR), std::end(CMB_AL_ATACAR), c) != std::end(CMB_AL_ATACAR);
}
}  // namespace

// Decides whether a domain also works on the cards of the seat that does not own it. An invalid
// uid or a card without a record counts as no.
bool Game::dominio_afecta_ambos(int dom) const {
  // No domain id is listed as affecting both seats by itself; the text decides.
  return valid(dom) && card(dom).data && card(dom).data->affects_both;
}

bool Game::ferrus_in_hand(int p) const {
  if (!in_match(Cid::ferrus)) return false;
  for (int u : players[p].hand)
    if (card(u).cid() == Cid::ferrus) return true;
  return false;
}

bool Game::has_standing(int p) const {
  for (int u : players[p].field)
    if (card(u).en_zona == 0 || card(u).en_zona == 1) return true;
  return false;
}

// Returns the first match in field order, or 0 when there is none, since uid 0 stands for no card.
// With free_only, cards already in the combat are passed over.
int Game::standing_in_zone(int p, int zone, bool free_only) const {
  for (int u : players[p].field)
    if (card(u).en_zona == zone && (!free_only || !in_combat(u))) return u;
  return 0;
}

std::vector<int> Game::zonas_ocupadas(int p) const {
  std::vector<int> out;
  if (p < 0 || p >= int(players.size())) return out;
  for (int u : players[p].field) {
    int z = card(u).en_zona;
    // Zones are collected as 1 and 2 and shifted back below. Field zones 1, -1, 1, 0 collect {2,
    // 1} and return {1, 0}: no repeats, in field order and not sorted.
    if ((z == 0 || z == 1) && !in_list(out, z + 1)) out.push_back(z + 1);
  }
  for (int& z : out) --z;
  return out;
}

// Lists the cards of def_p that may be chosen against this attacker. Blocks on the whole field
// come first, then each card is tested on its own. do_attack and furia_attack call it again on the
// answers they get, so a rule added here also binds the controllers.
std::vector<int> Game::eligible_defenders(int def_p, int attacker, int zone) const {
  std::vector<int> out;
  if (def_p < 0 || def_p >= int(players.size()) || !valid(attacker)) return out;
  // A zone of -1 means the caller does not know it; during a combat it is taken from the
  // attacker's slot. If it stays -1, no domain is looked at.
  if (zone == -1 && combat.active)
    if (const CombatSlot* s = combat_slot_of(attacker)) zone = s->zone;
  // Estandartes del Alba in this zone lets cards without Sigilo defend against an attacker that
  // has it. It counts when the defender owns the domain or when its text covers both sides.
  bool lift_sigilo = false;
  if (zone == 0 || zone == 1)
    for (int s = 0; s < 2; ++s) {
      int dom = players[s].dominios[zone];
      if (dom && card(dom).cid() == Cid::estandartes_del_alba && (s == def_p || dominio_afecta_ambos(dom)))
        lift_sigilo = true;
    }
  const CardInst& a = card(attacker);
  int actl = a.controller;
  bool a_active = effects_active(attacker);
  // With three or more Elenaria cards on its controller's field, an active Mire cannot be defended
  // against, so the list stays empty. Mire counts itself if its region is Elenaria.
  if (a.cid() == Cid::mire && a_active && actl >= 0 && actl < 2) {
    int n = 0;
    for (int u : players[actl].field)
      if (card(u).region() == Region::Elenaria) ++n;
    if (n >= 3) return out;
  }
  const auto& field = players[def_p].field;
  out.reserve(field.size());
  // An active Enater on the attacking side bars the rival's strongest card. A tie keeps the
  // earlier one: with strengths 4, 7, 7 the first 7 is barred. The choice runs over the whole
  // field, so it can fall on a card that could not defend anyway.
  int vetoed = 0;
  if (actl >= 0 && actl < 2 && _hay_activa(actl, Cid::enater) && !field.empty()) {
    vetoed = field.front();
    int best = strength_at(vetoed, true);
    for (int u : field)
      if (int s = strength_at(u, true); s > best) best = s, vetoed = u;
  }
  bool sigilo = a.has_kw(Kw::Sigilo), dominante = a.has_kw(Kw::Dominante);
  bool kael = a.cid() == Cid::kael && a_active;
  for (int u : field) {
    if (u == vetoed || in_combat(u)) continue;
    const CardInst& c = card(u);
    // Cards standing in the Zona de Batalla are not offered as a choice. They are matched to an
    // attacker in their own zone through standing_in_zone.
    if (c.en_zona == 0 || c.en_zona == 1) continue;
    if (sigilo && !c.has_kw(Kw::Sigilo) && !(c.cid() == Cid::quyen && effects_active(u)) && !lift_sigilo) continue;
    // Strength is worked out only when a limit needs it: Dominante demands a defender of 6 or
    // more, Kael one of 5 or more. With both, the higher limit decides.
    int s = (dominante || kael) ? strength_at(u, true) : 0;
    if (dominante && s < 6) continue;
    if (kael && s < 5) continue;
    out.push_back(u);
  }
  return out;
}

// Tells who falls without changing the match. INT32_MIN for sa or sd means the current strength is
// used; battle passes the numbers it has already shown.
BattleResult Game::resultado_batalla(int a, int d, int sa, int sd) const {
  BattleResult r;
  r.sa = sa == INT32_MIN ? strength(a) : sa;
  r.sd = sd == INT32_MIN ? strength(d) : sd;
  // Letal does nothing against a card whose immunity carries the current turn number. The mark
  // lapses by itself when turn_count moves on.
  bool la = has_kw(a, Kw::Letal) && !(valid(d) && card(d).immune_letal_turn == turn_count);
  bool ld = has_kw(d, Kw::Letal) && !(valid(a) && card(a).immune_letal_turn == turn_count);
  // At least one card falls in every case. Equal strengths bring both down. With Letal on a only,
  // 3 against 5 fells both cards, while 5 against 3 fells just d.
  if (la && ld) {
    r.a_cae = r.d_cae = true;
  } else if (la) {
    r.d_cae = true;
    r.a_cae = r.sa <= r.sd;
  } else if (ld) {
    r.a_cae = true;
    r.d_cae = r.sd <= r.sa;
  } else {
    r.a_cae = r.sa <= r.sd;
    r.d_cae = r.sd <= r.sa;
  }
  return r;
}

// ---------------------------------------------------------------- the attack

Task<void> Game::do_attack(int p, std::vector<int> cards, std::vector<int> zones) {
  // Runs one whole attack: settles cards and zones, fills the combat slots, takes Desafío picks
  // and defences, applies domains and CMB effects, then resolves each slot and cleans up. A
  // co_await may change the match, so uids are tested again after the waits. Once combat is filled
  // there is no early return, because _end_combat has to run.
  if (p < 0 || p > 1 || players.size() != 2) co_return;
  int o = opp(p);
  // Only cards of p's field attack, each once, at most two.
  {
    // Accepted cards are packed to the front of the same vector. k never passes i, so no entry is
    // overwritten before it has been read.
    std::size_t k = 0;
    for (std::size_t i = 0; i < cards.size() && k < 2; ++i) {
      int u = cards[i];
      bool dup = k > 0 && cards[0] == u;
      if (!dup && is_on_field(u) && card(u).controller == p) cards[k++] = u;
    }
    cards.resize(k);
  }
  if (cards.empty()) co_return;
  // The snapshot is taken before Ferrus is offered and before zones are corrected, so it holds the
  // position and the zones as they were when the attack was declared. It is made only if the
  // defending controller asks for it.
  foto_ataque.reset();
  bool foto = false;
  if (controllers[o] && controllers[o]->has_quiere_foto()) foto = co_await controllers[o]->quiere_foto(*this, o);
  if (foto) {
    auto snap = std::make_unique<AttackSnapshot>();
    snap->g = clonar();
    snap->p = p;
    snap->uids = cards;
    snap->zones = zones;
    foto_ataque = std::move(snap);
  }
  // Offered only to a lone attacker with no standing card on its side, since Ferrus needs the
  // other zone free.
  if (cards.size() == 1 && !has_standing(p) && ferrus_in_hand(p)) {
    int f = co_await _ferrus_desde_mano(
        p, "Ferrus: ¿lo juegas desde tu mano en el otro espacio de la Zona de Batalla para que ataque también?");
    // Bringing Ferrus in may have changed the field, so both cards are looked at again. Ferrus
    // gets the zone the first attacker leaves: if that one is in 1, he goes to 0.
    if (f && is_on_field(f) && card(f).controller == p && f != cards[0] && is_on_field(cards[0])) {
      int z0 = (!zones.empty() && (zones[0] == 0 || zones[0] == 1)) ? zones[0] : 0;
      cards = {cards[0], f};
      zones = {z0, 1 - z0};
    }
  }
  // Valid zones.
  std::size_t n = cards.size();
  // One missing or out-of-range zone discards the whole choice, and the attackers get 0 and 1 in
  // order. Two attackers that name the same zone end the same way below.
  bool bad = zones.size() < n;
  for (std::size_t i = 0; i < n && !bad; ++i) bad = zones[i] != 0 && zones[i] != 1;
  if (bad) {
    zones.assign(n, 0);
    if (n == 2) zones[1] = 1;
  }
  zones.resize(n);
  if (n == 2 && zones[0] == zones[1]) zones[0] = 0, zones[1] = 1;
  // Standing cards hold their zones.
  if (has_standing(p)) {
    std::vector<int> out_c, out_z;
    std::array<bool, 2> taken = {false, false};
    // Held zones include those of standing cards that do not attack now; a newcomer cannot push
    // them out.
    std::array<bool, 2> held = {standing_in_zone(p, 0, false) != 0, standing_in_zone(p, 1, false) != 0};
    // Attackers that already stand are placed first, in their own zones. The next loop fits the
    // others into what is left: with zone 0 held, a newcomer that asked for 0 moves to 1, and with
    // both taken it drops out of the attack.
    for (std::size_t i = 0; i < n; ++i) {
      int z = card(cards[i]).en_zona;
      if ((z == 0 || z == 1) && !taken[z]) {
        taken[z] = true;
        out_c.push_back(cards[i]);
        out_z.push_back(z);
      }
    }
    for (std::size_t i = 0; i < n; ++i) {
      int ez = card(cards[i]).en_zona;
      if (ez == 0 || ez == 1) continue;
      int z = zones[i];
      if (held[z] || taken[z]) {
        z = -1;
        for (int k = 0; k < 2; ++k)
          if (!held[k] && !taken[k]) {
            z = k;
            break;
          }
      }
      if (z < 0) {
        LMR_LOGF("%s no puede atacar: no queda espacio libre en la Zona de Batalla.", card(cards[i]).label(as_written));
        continue;
      }
      taken[z] = true;
      out_c.push_back(cards[i]);
      out_z.push_back(z);
    }
    cards = std::move(out_c);
    zones = std::move(out_z);
    n = cards.size();
  }
  if (n == 0) co_return;

  combat = Combat{};
  combat.active = true;
  combat.side = p;
  combat.n = int(n);
  for (std::size_t i = 0; i < n; ++i) combat.slots[i] = CombatSlot{cards[i], 0, zones[i], false};
  // Slots are kept in zone order, so questions, effects and battles run through zone 0 before zone
  // 1.
  if (n == 2 && combat.slots[0].zone > combat.slots[1].zone) std::swap(combat.slots[0], combat.slots[1]);

  if (logging()) {
    std::string items;
    for (const auto& s : combat) {
      if (!items.empty()) items += tr_text(" y ");
      items += trf_text("%s (zona %s)", {card(s.a).label(as_written), tr_text(std::string(ZONE_NAMES[s.zone]))});
    }
    log_msg(trf_text("%s ataca con %s.", {pname(p), items}));
  }
  for (const auto& s : combat) {
    Event e;
    e.type = EventType::ataque;
    e.p = p;
    e.c = s.a;
    emit(e);
  }
  for (const auto& s : combat)
    if (card(s.a).cid() == Cid::kaelor && effects_active(s.a)) {
      // Goes to temp_turn and not temp_battle, so the bonus outlasts _end_combat, which clears
      // only the battle values.
      card(s.a).temp_turn += 8;
      LMR_LOG("Kaelor ataca: +8 de Fuerza hasta el final del turno.");
    }
  co_await pause(0.5);

  // Desafío picks.
  for (int i = 0; i < combat.n; ++i) {
    int a = combat.slots[i].a;
    if (winner >= 0 || !is_on_field(a) || !has_kw(a, Kw::Desafio)) continue;
    // The choice is every rival card not yet in the combat. It does not pass through
    // eligible_defenders, so Sigilo, Dominante and standing cards set no limit here.
    std::vector<int> options;
    for (int u : players[o].field)
      if (!in_combat(u)) options.push_back(u);
    if (options.empty()) continue;
    std::string prompt =
        trf_text("Desafío: %s ataca. ¿Eliges qué carta rival batalla con ella?", {card(a).nombre()});
    int pick = co_await ask_card(p, prompt, options, true, ChoiceKind::desafio, a);
    // Any answer that is not one of the options counts as declining. The field is checked as well,
    // since it may have changed during the question.
    if (!in_list(options, pick) || !in_list(players[o].field, pick) || in_combat(pick)) continue;
    combat.slots[i].d = pick;
    // Keeps the slot out of the defence questions, and lets battle report a win by Desafío.
    combat.slots[i].forced = true;
    LMR_LOGF("%s desafía a %s.", card(a).nombre(), card(pick).label(as_written));
    Event e;
    e.type = EventType::desafio;
    e.p = p;
    e.c = a;
    emit(e);
    if (wants_fx()) {
      Fx staged = Fx{FxKind::desafio, -1, a, pick, false, {}, {}};
      co_await fx(std::move(staged));
    }
  }
  co_await pause(0.3);

  // Defences for the slots without a Desafío pick.
  std::array<int, 2> free_slots{};
  // Indices of the open slots. attackers is built in the same order, so answer[j] belongs to
  // combat.slots[free_slots[j]].
  std::size_t n_free = 0;
  for (int i = 0; i < combat.n; ++i)
    if (!combat.slots[i].forced) free_slots[n_free++] = i;
  if (n_free > 0 && winner < 0) {
    std::vector<int> attackers;
    attackers.reserve(n_free);
    for (std::size_t j = 0; j < n_free; ++j) attackers.push_back(combat.slots[free_slots[j]].a);
    std::vector<int> answer = co_await ask_defenders(o, attackers);
    for (std::size_t j = 0; j < n_free; ++j) {
      CombatSlot& s = combat.slots[free_slots[j]];
      int entry = j < answer.size() ? answer[j] : 0;
      if (!entry || s.d || !is_on_field(s.a)) continue;
      // Tested for each answer in turn, after the earlier ones were written into their slots, and
      // not once for the whole list. A short answer or a 0 leaves the slot open.
      if (!in_list(eligible_defenders(o, s.a, s.zone), entry)) continue;
      s.d = entry;
      LMR_LOGF("%s defiende contra %s.", card(entry).label(as_written), card(s.a).label(as_written));
    }
    // A slot left open falls to a standing card in the same zone without asking. The limits of
    // eligible_defenders are not applied, because this is no choice of the player.
    for (std::size_t j = 0; j < n_free; ++j) {
      CombatSlot& s = combat.slots[free_slots[j]];
      if (s.d) continue;
      if (int st = standing_in_zone(o, s.zone, true)) {
        s.d = st;
        LMR_LOGF("%s sigue en la Zona de Batalla y enfrenta a %s.", card(st).label(as_written), card(s.a).label(as_written));
      }
    }
    for (std::size_t j = 0; j < n_free; ++j) {
      int i = free_slots[j];
      if (winner >= 0) break;
      if (combat.slots[i].d || !ferrus_in_hand(o)) continue;
      int a = combat.slots[i].a;
      std::string prompt =
          trf_text("Ferrus: ¿lo juegas desde tu mano para defender contra %s?", {card(a).nombre()});
      int f = co_await _ferrus_desde_mano(o, std::move(prompt));
      // Declining moves the offer on to the next open attacker. Once Ferrus has been played the
      // loop ends, even if the rules of eligible_defenders keep him from defending; he then simply
      // stays on the field.
      if (!f) continue;
      if (in_list(eligible_defenders(o, a, combat.slots[i].zone), f)) {
        combat.slots[i].d = f;
        LMR_LOGF("Ferrus entra desde la mano y defiende contra %s.", card(a).label(as_written));
      }
      break;
    }
  }
  co_await pause(0.4);

  // Domains of each zone, then the CMB effects.
  for (int i = 0; i < combat.n; ++i) {
    // Works on a copy of the slot, as the effects awaited here may alter the combat. The attacker
    // receives its domains before the defender does.
    CombatSlot s = combat.slots[i];
    if (!players[0].dominios[s.zone] && !players[1].dominios[s.zone]) continue;
    co_await _apply_dominio(s.a, p, s.zone);
    if (s.d) co_await _apply_dominio(s.d, o, s.zone);
  }
  // Runs after the domains of all slots, so CMB effects already see the bonuses and marks given
  // there. In each pair the attacker's effect comes before the defender's.
  for (int i = 0; i < combat.n; ++i) {
    CombatSlot s = combat.slots[i];
    if (s.d) {
      const std::array<int, 2> pair = {s.a, s.d};
      for (int x : pair)
        if (is_on_field(x) && effects_active(x) && card(x).has_effect_type(EffType::CMB)) co_await resolve_cmb(x);
    } else if (is_on_field(s.a) && effects_active(s.a) && cmb_al_atacar(eid_cid(s.a))) {
      co_await resolve_cmb(s.a);
    }
  }
  co_await check_state();

  // The battle scene, then each slot.
  bool scene = false;
  for (const auto& s : combat)
    if (is_on_field(s.a) && s.d && is_on_field(s.d)) scene = true;
  if (scene && winner < 0 && wants_fx()) {
    // The list is flat, attacker then defender, with 0 for an open slot: {a1, d1, a2, 0}. The
    // scene is staged only if at least one pair is complete, and the same flag closes it after the
    // battles.
    Fx f{FxKind::escena_batalla, -1, 0, 0, false, {}, {}};
    for (const auto& s : combat) {
      if (!is_on_field(s.a)) continue;
      f.list.push_back(s.a);
      f.list.push_back((s.d && is_on_field(s.d)) ? s.d : 0);
    }
    co_await fx(std::move(f));
  }

  // Slots are read afresh in each round, because Vharuun may be written into a later one during
  // this loop.
  for (int i = 0; i < combat.n; ++i) {
    if (winner >= 0) break;
    int a = combat.slots[i].a;
    // A card the rival took over meanwhile (Lena, Glimrick) no longer attacks for p, and a
    // defender that came over to p no longer defends: the slot reads as if it had left.
    if (!is_on_field(a) || card(a).controller != p) continue;
    int d = combat.slots[i].d;
    if (!d || !is_on_field(d) || card(d).controller != o) {
      if (wants_fx()) {
        Fx staged = Fx{FxKind::directo, o, a, 0, false, {}, {}};
        co_await fx(std::move(staged));
      }
      Event e;
      e.type = EventType::golpe;
      e.p = card(a).controller;
      e.c = a;
      emit(e);
      // An undefended attacker takes 1 Vida whatever its strength.
      damage_player(o, 1, logging() ? trf_text("golpe directo de %s", {card(a).nombre()}) : std::string());
      co_await pause(0.4);
      if (card(a).doms.has(Cid::estandartes_del_alba)) _estandarte_regresa(a);
      continue;
    }
    co_await battle(a, d);
    // A Vharuun that survives as defender is offered the first later attacker without a defender.
    // The break allows one question per battle; a yes fills slot j, and the outer loop then fights
    // it like any other.
    if (card(d).cid() == Cid::vharuun && is_on_field(d) && effects_active(d) && winner < 0) {
      for (int j = i + 1; j < combat.n; ++j) {
        int aj = combat.slots[j].a;
        if (combat.slots[j].d || !is_on_field(aj)) continue;
        std::string prompt = trf_text("Vharuun sobrevivió: ¿defiende también contra %s?", {card(aj).nombre()});
        bool yes = co_await ask_yes_no(o, prompt, d);
        if (yes && is_on_field(d) && !combat.slots[j].d) {
          combat.slots[j].d = d;
          LMR_LOGF("Vharuun defiende también contra %s.", card(aj).label(as_written));
        }
        break;
      }
    }
  }
  if (scene && wants_fx()) {
    Fx staged = Fx{FxKind::fin_batallas, -1, 0, 0, false, {}, {}};
    co_await fx(std::move(staged));
  }
  _end_combat();
}

// ---------------------------------------------------------------- domains in battle

Task<void> Game::_apply_dominio(int c, int side, int zone) {
  if (!valid(c) || (zone != 0 && zone != 1) || side < 0 || side > 1) co_return;
  // A domain acts on a card that battles; one sent to the hand, the deck or exhaustion by an
  // earlier domain's card keeps nothing from the zone (its bonuses would outlive the combat).
  if (!is_on_field(c)) co_return;
  // The owner's domain acts first; the one across the zone acts only if dominio_afecta_ambos says
  // so.
  int own = players[side].dominios[zone];
  int other = players[opp(side)].dominios[zone];
  const std::array<int, 2> both = {own, other};
  for (int dom : both) {
    if (!dom) continue;
    if (dom == other && !dominio_afecta_ambos(dom)) continue;
    const CardData* dd = card(dom).data;
    // doms remembers which domains have acted on the card, by record, so each works once per
    // combat even when a further attack passes through here again. The mark is set before the
    // effect is awaited, so nothing that runs meanwhile can apply it twice.
    if (!dd || card(c).doms.has(dd)) continue;
    card(c).doms.add(dd);
    co_await _dominio_efecto(c, side, dom);
    if (!is_on_field(c)) break;
  }
  changed.emit();
}

Task<void> Game::_dominio_efecto(int c, int side, int dom) {
  CardInst& x = card(c);
  // This is 0 when the card has no opponent, so effects on the rival test it first. Region and
  // class are read once here, before the effect changes anything.
  const int rival = combat_opponent(c);
  const Region reg = x.region();
  const Clase cls = x.clase_id();
  switch (card(dom).cid()) {
    case Cid::templo_de_luminaria:
      if (is_day) {
        x.temp_turn += 1;
        LMR_LOGF("Templo de Luminaria: %s +1 de Fuerza (es de Día).", x.nombre());
      }
      if (reg == Region::Elenaria) {
        x.kw_turn.add(Kw::Furia);
        LMR_LOGF("Templo de Luminaria: %s obtiene Furia.", x.nombre());
      }
      break;
    case Cid::yunhae:
      if (x.has_kw(Kw::Veloz)) {
        x.temp_turn += 3;
        LMR_LOGF("Yunhae: %s (Veloz) +3 de Fuerza.", x.nombre());
      }
      if (reg == Region::Ventaris) {
        int r = opp(side);
        // The value is 2 when r is the seat whose turn is running and 1 otherwise, so a
        // restriction set during r's own turn differs from one set before it.
        players[r].restrict6 = current == r ? 2 : 1;
        LMR_LOGF("Yunhae: %s no podrá jugar cartas de Fuerza 6+ en su próximo turno.", pname(r));
      }
      break;
    case Cid::eolith:
      x.temp_turn += 1;
      LMR_LOGF("Eolith: %s +1 de Fuerza.", x.nombre());
      break;
    case Cid::puerto_de_vorgath:
      if (cls == Clase::Pirata) {
        x.temp_turn += 3;
        LMR_LOGF("Puerto de Vorgath: %s (Pirata) +3 de Fuerza.", x.nombre());
      }
      break;
    case Cid::bahia_de_thalessa: {
      if (reg == Region::Meiras) {
        x.temp_turn += 1;
        LMR_LOGF("Bahía de Thalessa: %s +1 de Fuerza.", x.nombre());
      }
      auto& deck = players[side].deck;
      if (deck.empty()) break;
      // The top of the deck is the back of the vector and the bottom its front. From {5, 8, 3} the
      // player sees 3 and 8; choosing 8 puts 3 at the front and takes 8 out, which leaves {3, 5}.
      std::vector<int> seen = {deck.back()};
      if (deck.size() >= 2) seen.push_back(deck[deck.size() - 2]);
      _mielena_ve(side, seen);
      int chosen = seen[0];
      if (seen.size() == 2) {
        int pick =
            co_await ask_card(side, "Bahía de Thalessa: elige la carta que juegas (la otra va al fondo de tu mazo).",
                              seen, false, ChoiceKind::deck_pick, dom);
        if (in_list(seen, pick)) chosen = pick;
        int other = chosen == seen[0] ? seen[1] : seen[0];
        // The deck is fetched again after the question, and both cards are looked for before they
        // are moved, as it may have changed while waiting.
        auto& dk = players[side].deck;
        if (in_list(dk, other)) {
          std::erase(dk, other);
          dk.insert(dk.begin(), other);
        }
      }
      if (!in_list(players[side].deck, chosen)) break;
      std::erase(players[side].deck, chosen);
      LMR_LOGF("Bahía de Thalessa: %s juega %s.", pname(side), card(chosen).label(as_written));
      co_await enter_field(side, chosen);
      break;
    }
    case Cid::campanario_de_velmora:
      // combat.side is the attacking seat, so only defenders gain. The bonus is a battle value and
      // ends in _end_combat.
      if (side != combat.side) {
        x.temp_battle += 4;
        LMR_LOGF("Campanario de Velmora: %s defiende con +4 de Fuerza.", x.nombre());
      }
      break;
    case Cid::monolitos_de_aurion:
      x.lugar_turn = Region::Hanterra;
      LMR_LOGF("Monolitos de Aurion: %s pasa a ser de Hanterra este turno.", x.nombre());
      break;
    case Cid::orgathar:
      if (cls == Clase::Guerrero) {
        x.temp_turn += 2;
        LMR_LOGF("Orgathar: %s (Guerrero) +2 de Fuerza.", x.nombre());
      }
      if (reg == Region::Zelphyd) {
        x.kw_turn.add(Kw::Furia);
        LMR_LOGF("Orgathar: %s obtiene Furia.", x.nombre());
      }
      break;
    case Cid::vaelzhar:
      x.temp_turn += 1;
      LMR_LOGF("Vael'Zhar: %s +1 de Fuerza.", x.nombre());
      if (reg == Region::Zelphyd && rival && targetable_by_enemy(rival)) {
        card(rival).temp_turn -= 2;
        LMR_LOGF("Vael'Zhar: %s obtiene -2 de Fuerza.", card(rival).label(as_written));
      }
      break;
    case Cid::gran_bazar_de_sahrazel:
      if (cls == Clase::Explorador) {
        x.temp_turn += 1;
        LMR_LOGF("Gran Bazar de Sahrazel: %s (Explorador) +1 de Fuerza.", x.nombre());
      }
      if (reg == Region::Cahlama && rival) {
        card(rival).no_der_battle = true;
        LMR_LOGF("Gran Bazar de Sahrazel: %s no puede activar efectos DER en esta batalla.", card(rival).label(as_written));
      }
      break;
    case Cid::fosa_de_los_mil_custodios:
      // Needs a card with no keyword at all, so one that already has Furia gains nothing here.
      if (reg == Region::Khaeros && x.keywords().empty()) {
        x.kw_turn.add(Kw::Sigilo);
        LMR_LOGF("Fosa de los Mil Custodios: %s obtiene Sigilo.", x.nombre());
      }
      break;
    case Cid::nhar_kuun:
      if (reg == Region::Khaeros && !is_day) {
        int n = int(players[side].grave.size());
        x.temp_turn += n;
        LMR_LOGF("Nhar-Kuun: %s +%d de Fuerza (cartas en tu Cementerio, de Noche).", x.nombre(), n);
      }
      break;
    case Cid::mandibula_de_korthuul:
      if (is_day && cls == Clase::Bestia) {
        x.temp_turn += 2;
        LMR_LOGF("Mandíbula de Kor'Thuul: %s (Bestia, de Día) +2 de Fuerza.", x.nombre());
      }
      // Only writes the line; this case changes no value itself.
      if (reg == Region::Aleria)
        LMR_LOGF("Mandíbula de Kor'Thuul: los valores de los efectos de %s se duplican.", x.nombre());
      break;
    case Cid::verdalen:
      // Stores the turn number, which resultado_batalla compares with turn_count, so nothing has
      // to clear it.
      x.immune_letal_turn = turn_count;
      LMR_LOGF("Verdalen: %s es inmune a Letal este turno.", x.nombre());
      if (reg == Region::Aleria) {
        int r = opp(side);
        LMR_LOGF("Verdalen: %s mira la mano de %s.", pname(side), pname(r));
        std::vector<int> hand = players[r].hand;
        if (!hand.empty()) {
          std::string names;
          for (int u : hand) {
            if (!names.empty()) names += ", ";
            names += card(u).label(as_written);
          }
          std::string prompt = trf_text("Verdalen: esta es la mano de tu rival (%s).", {names});
          // Only shows the hand: the answer is dropped, and the list is a copy.
          co_await ask_card(side, prompt, hand, true, ChoiceKind::ver, dom);
        }
      }
      break;
    case Cid::ilvareth:
      x.temp_turn += 1;
      LMR_LOGF("Ilvareth: %s +1 de Fuerza.", x.nombre());
      if (reg == Region::Nyvalis && rival) {
        card(rival).no_aguante_battle = true;
        LMR_LOGF("Ilvareth: el Aguante de %s no tiene efecto en esta batalla.", card(rival).label(as_written));
      }
      break;
    case Cid::veyrhaal:
      if (!is_day && x.has_kw(Kw::Aguante)) {
        // Goes to bonus_perm, which _end_combat leaves alone, so it can grow again in a later
        // combat.
        x.bonus_perm += 1;
        LMR_LOGF("Veyrhaal: %s (Aguante, de Noche) +1 de Fuerza permanente.", x.nombre());
      }
      break;
    case Cid::shenaru:
      x.temp_turn -= 1;
      LMR_LOGF("Shen'Aru: %s -1 de Fuerza.", x.nombre());
      break;
    case Cid::cat_labs:
      if (cls == Clase::Erudito) {
        x.bonus_perm += 3;
        LMR_LOGF("C.A.T Labs: %s (Erudito) +3 de Fuerza permanente.", x.nombre());
      }
      break;
    default:
      break;  // Estandartes del Alba, Garganta de Kharzun and others act later or not at all
  }
}

// ---------------------------------------------------------------- Kazi, battles, re-attacks

Task<void> Game::kazi_marcar(int k) {
  // Kazi holds one mark at a time. It lasts until _end_combat resets kazi_objetivo to 0, so a
  // second battle in the same combat keeps the first target.
  if (!valid(k) || card(k).cid() != Cid::kazi || !is_on_field(k) || !effects_active(k) || card(k).kazi_objetivo)
    co_return;
  int ctl = card(k).controller;
  std::vector<int> options = players[opp(ctl)].field;
  if (options.empty()) co_return;
  int mark = co_await ask_card(ctl, "Kazi: marca a un enemigo. Si lo derrotas en batalla, Kazi obtiene +2 de Fuerza.",
                               options, false, ChoiceKind::kazi_mark, k);
  // The mark is not optional: an invalid answer falls to the first enemy, which exists because an
  // empty field returned above.
  if (!in_list(options, mark)) mark = options[0];
  card(k).kazi_objetivo = mark;
  card(mark).marcada = true;
  LMR_LOGF("Kazi marca a %s.", card(mark).label(as_written));
  changed.emit();
  if (wants_fx()) {
    Fx staged = Fx{FxKind::marca, -1, k, mark, false, {}, {}};
    co_await fx(std::move(staged));
  }
  co_await pause(0.3);
}

// Returns the uid of an active Maelith that saves c, or 0. It applies at exactly 1 strength, and a
// Maelith on either field counts. If there are several, the last one found is returned.
int Game::_maelith_salva(int c) const {
  if (strength(c) != 1) return 0;
  int found = 0;
  for (const auto& pl : players)
    for (int u : pl.field)
      if (card(u).cid() == Cid::maelith && effects_active(u)) found = u;
  return found;
}

bool Game::_aguante_usable(int c) const {
  const CardInst& x = card(c);
  return x.has_kw(Kw::Aguante) && !x.aguante_used && !x.no_aguante_battle;
}

void Game::_maelith_aviso(int c, int f) {
  card(c).dying = false;
  LMR_LOGF("Maelith: %s tiene 1 de Fuerza y no puede ser derrotada.", card(c).label(as_written));
  Event e;
  e.type = EventType::salvada;
  e.c = c;
  e.f = f;
  emit(e);
}

// Fights one pair to the end, including the further attacks it sets off. furia_attack calls back
// into it and Ishibu makes it call itself, so the used lists must be written before those calls,
// or the same card could go again.
Task<void> Game::battle(int a, int d) {
  if (!is_on_field(a) || !is_on_field(d)) co_return;
  if (card(a).cid() == Cid::kazi) co_await kazi_marcar(a);
  if (card(d).cid() == Cid::kazi) co_await kazi_marcar(d);
  _update_psv();
  // Eolith lets a Ventaris card strike before the exchange, once per turn, with the attacker's
  // strike first. A target left at 0 or less is defeated and the battle ends there, without
  // after-battle steps. Otherwise the damage stays and is already part of the strengths read
  // below.
  const std::array<std::pair<int, int>, 2> pairs = {std::pair{a, d}, std::pair{d, a}};
  for (auto [x, y] : pairs) {
    CardInst& cx = card(x);
    if (!cx.doms.has(Cid::eolith) || cx.region() != Region::Ventaris || cx.flags.eolith_t == turn_count) continue;
    if (!is_on_field(x) || !is_on_field(y)) continue;
    cx.flags.eolith_t = turn_count;
    // The floor of 0 keeps a card of negative strength from healing its target.
    int dmg = std::max(0, strength(x));
    card(y).damage += dmg;
    LMR_LOGF("Eolith: %s hace un ataque previo y causa %d de daño a %s.", cx.nombre(), dmg, card(y).label(as_written));
    co_await pause(0.4);
    if (strength(y) <= 0) {
      co_await defeat(y, true);
      co_await check_state();
      co_return;
    }
  }
  if (!is_on_field(a) || !is_on_field(d)) co_return;

  // Copied now because a card may have left the field before the after-battle steps ask which
  // domains acted on it. The strengths are fixed here too, so the line, the outcome and the damage
  // all use the same numbers.
  DomList dom_a = card(a).doms, dom_d = card(d).doms;
  int sa = strength(a), sd = strength(d);
  LMR_LOGF("Batalla: %s (%d) vs %s (%d)", card(a).label(as_written), sa, card(d).label(as_written), sd);
  changed.emit();
  if (pacer && pacer->has_battle_fx())
    co_await pacer->battle_fx(*this, a, d);
  else
    co_await pause(0.7);

  BattleResult r = resultado_batalla(a, d, sa, sd);
  int win = 0, lose = 0, lose_s = 0;
  // win stays 0 when both fall, and every step reserved for a winner tests it.
  if (r.a_cae != r.d_cae) {
    win = r.a_cae ? d : a;
    lose = r.a_cae ? a : d;
    lose_s = r.a_cae ? sa : sd;
  }
  {
    Event e;
    e.type = EventType::choque;
    e.p = card(a).controller;
    e.a = a;
    e.d = d;
    e.a_cae = r.a_cae;
    e.d_cae = r.d_cae;
    emit(e);
  }
  if (win) {
    const CombatSlot* ws = combat_slot_of(win);
    Event e;
    e.type = EventType::batalla;
    e.p = card(win).controller;
    e.win = win;
    e.lose = lose;
    e.dia = is_day;
    // True only when the winner is the attacker that made the challenge, not when the challenged
    // card wins.
    e.desafio = win == a && ws && ws->a == a && ws->forced;
    e.letal = has_kw(win, Kw::Letal);
    e.dominante = has_kw(win, Kw::Dominante);
    emit(e);
    // The winner takes the loser's strength as damage: 7 against 4 leaves 4 damage on the winner.
    // A negative strength counts as 0.
    int amount = std::max(0, lose_s);
    int win_s = win == a ? sa : sd;
    const DomList& dom_lose = lose == a ? dom_a : dom_d;
    // Garganta de Kharzun turns the damage into a lasting curse, but only for a winner that was
    // stronger. One that won through Letal with equal or lower strength takes ordinary damage.
    if (dom_lose.has(Cid::garganta_de_kharzun) && card(lose).region() == Region::Cahlama && lose_s < win_s) {
      card(win).curse += amount;
      LMR_LOGF("Garganta de Kharzun: %s queda con %d de daño permanente.", card(win).label(as_written), amount);
    } else {
      card(win).damage += amount;
    }
    LMR_LOGF("%s gana la batalla y recibe %d de daño.", card(win).label(as_written), amount);
  } else {
    LMR_LOG("Ambas cartas son derrotadas.");
  }

  // Marks the cards that are about to fall, so the pause can show them before anything leaves.
  // Those that Aguante or Maelith would keep are not marked, though defeat is still called for
  // them below.
  bool any_dying = false;
  const std::array<std::pair<int, bool>, 2> falling = {std::pair{a, r.a_cae}, std::pair{d, r.d_cae}};
  for (auto [x, falls] : falling) {
    if (!falls || _aguante_usable(x)) continue;
    if (int f = _maelith_salva(x)) {
      _maelith_aviso(x, f);
    } else {
      card(x).dying = true;
      any_dying = true;
    }
  }
  if (any_dying) co_await pause(0.6);

  std::vector<int> left_seats;
  // The defender is defeated before the attacker. The seat is read first, because the controller
  // may no longer be the same once the card has gone.
  const std::array<std::pair<int, bool>, 2> defeats = {falling[1], falling[0]};
  for (auto [x, falls] : defeats) {
    if (!falls) continue;
    int seat = card(x).controller;
    if (co_await defeat(x, true)) left_seats.push_back(seat);
  }
  if (winner >= 0) co_return;

  if (win && is_on_field(win)) {
    // Victory effects need the loser to have really left; one that was saved gives none. The Furia
    // question below does not depend on this.
    if (!is_on_field(lose)) {
      co_await _tras_victoria(win, lose, lose_s, win == a ? dom_a : dom_d);
      if (effects_active(win) && is_on_field(win)) co_await resolve_vic(win, lose, lose_s);
    }
    const CombatSlot* ws = combat_slot_of(win);
    // Only the attacker of a slot, on the attacking side, gets Furia, and once per combat. It is
    // noted before the question, so declining uses it up and the next battle cannot ask again.
    if (is_on_field(win) && has_kw(win, Kw::Furia) && card(win).controller == combat.side && ws && ws->a == win &&
        !in_list(_furia_used, win)) {
      _furia_used.push_back(win);
      int ctl = card(win).controller;
      std::string prompt = trf_text("¡Furia! %s ganó su batalla. ¿Ataca una vez más?", {card(win).nombre()});
      bool yes = co_await ask_yes_no(ctl, prompt, win);
      if (yes && winner < 0 && is_on_field(win)) co_await furia_attack(win);
    }
  }
  co_await _dominios_fin_batalla(a, d, dom_a, dom_d, win);

  // Tyra needs only to have attacked and still be on the field; winning is not required. Like
  // Furia, the chance is spent when the question is put.
  if (winner < 0 && card(a).cid() == Cid::tyra && is_on_field(a) && effects_active(a) &&
      card(a).controller == combat.side && !in_list(_tyra_used, a)) {
    _tyra_used.push_back(a);
    bool yes = co_await ask_yes_no(card(a).controller, "Tyra batalló: ¿ataca una vez más?", a);
    if (yes && is_on_field(a) && winner < 0) co_await furia_attack(a);
  }
  co_await check_state();

  if (win) {
    // When a card of the losing seat has left, the first active Ishibu of that seat outside the
    // combat fights the winner, without a question. Each Ishibu does so once per combat, and this
    // battle brings in one at most.
    for (int seat : left_seats) {
      if (winner >= 0 || !is_on_field(win)) break;
      if (seat == card(win).controller) continue;
      int ishibu = 0;
      for (int u : players[seat].field)
        if (card(u).cid() == Cid::ishibu && effects_active(u) && !in_combat(u) && !in_list(_ishibu_used, u)) {
          ishibu = u;
          break;
        }
      if (!ishibu) continue;
      _ishibu_used.push_back(ishibu);
      LMR_LOGF("¡Ishibu entra en batalla contra %s!", card(win).label(as_written));
      co_await battle(ishibu, win);
      break;
    }
  }
  co_await pause(0.3);
}

// Runs a further attack by c inside the current combat, for both Furia and Tyra. It asks for a new
// defender, falls back on a standing card, and ends in a direct hit or another battle.
Task<void> Game::furia_attack(int c) {
  if (!is_on_field(c)) co_return;
  int p = card(c).controller;
  int o = opp(p);
  CombatSlot* slot = combat_slot_of(c);
  int zone = slot ? slot->zone : 0;
  // Empties the slot if the earlier defender has left. One that survived stays in it.
  if (slot && slot->d && !is_on_field(slot->d)) {
    slot->d = 0;
    changed.emit();
  }
  LMR_LOGF("¡Furia! %s ataca una vez más.", card(c).label(as_written));
  {
    Event e;
    e.type = EventType::furia;
    e.p = p;
    e.c = c;
    emit(e);
  }
  if (wants_fx()) {
    Fx staged = Fx{FxKind::furia, -1, c, 0, false, {}, {}};
    co_await fx(std::move(staged));
  }
  co_await pause(0.4);
  // The snapshot belongs to the first declaration and no longer fits this attack.
  foto_ataque.reset();
  int def = 0;
  std::vector<int> elig = eligible_defenders(o, c, zone);
  if (!elig.empty()) {
    const std::vector<int> asked = {c};
    std::vector<int> answer = co_await ask_defenders(o, asked);
    if (!answer.empty() && in_list(eligible_defenders(o, c, zone), answer[0])) def = answer[0];
  }
  // Unlike in do_attack, a standing card already in the combat may be taken, so one that survived
  // the first battle can face the attacker again.
  if (!def) def = standing_in_zone(o, zone, false);
  if (!is_on_field(c)) co_return;
  if (!def) {
    if (wants_fx()) {
      Fx staged = Fx{FxKind::directo, o, c, 0, false, {}, {}};
      co_await fx(std::move(staged));
    }
    Event e;
    e.type = EventType::golpe;
    e.p = p;
    e.c = c;
    emit(e);
    damage_player(o, 1, logging() ? trf_text("segundo golpe de %s (Furia)", {card(c).nombre()}) : std::string());
    co_await pause(0.4);
    co_return;
  }
  LMR_LOGF("%s defiende contra %s.", card(def).label(as_written), card(c).label(as_written));
  // The slot is looked up again, since the earlier pointer dates from before several waits.
  if ((slot = combat_slot_of(c))) slot->d = def;
  co_await pause(0.3);
  // Only the defender passes through the domains; the attacker got its own when the attack began.
  // A defender that met them earlier in this combat gains nothing twice.
  if (players[0].dominios[zone] || players[1].dominios[zone]) co_await _apply_dominio(def, o, zone);
  if (is_on_field(def) && effects_active(def) && card(def).has_effect_type(EffType::CMB)) co_await resolve_cmb(def);
  co_await check_state();
  if (is_on_field(c) && is_on_field(def)) co_await battle(c, def);
}

// Closes the combat for both seats: empties the slots, lets every once-per-combat chance return,
// pays out Valris and removes battle-only values from the cards on the field. Turn and permanent
// bonuses stay.
void Game::_end_combat() {
  combat = Combat{};
  _ishibu_used.clear();
  _furia_used.clear();
  _tyra_used.clear();
  for (const auto& w : _valris_watch) {
    int seat = w[0];
    if (seat < 0 || seat > 1) continue;
    // Each entry holds a seat, a Vida to compare with and a gain. With {0, 5, 2}, seat 0 at 4 goes
    // to 6; at 5 nothing was lost, and at 0 there is no gain.
    if (players[seat].life < w[1] && players[seat].life > 0) {
      players[seat].life += w[2];
      LMR_LOGF("Valris: %s perdió Vida en la batalla y gana %d.", pname(seat), w[2]);
    }
  }
  _valris_watch.clear();
  for (auto& pl : players)
    for (int u : pl.field) {
      CardInst& c = card(u);
      c.temp_battle = 0;
      c.doms.clear();
      c.no_der_battle = c.no_aguante_battle = c.silenced_battle = c.marcada = false;
      c.kazi_objetivo = 0;
      // Called after the resets, so it works on the card without its battle bonus.
      _clamp_after_bonus(u);
    }
  changed.emit();
}

}  // namespace engine

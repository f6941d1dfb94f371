/*
 * Copies a running match into a plain snapshot and turns a single board event into one text line.
 * The snapshot holds values and no references into the game, so it stays as it was while the match
 * moves on. Its lookups are linear scans by card uid over those copied lists, which keep the order
 * they had in the game.
 */
#include "match_fx/tablero.h"

#include <algorithm>
#include <cmath>

#include "platform/core/text.h"

namespace match_fx {

namespace {
bool contiene(const std::vector<int>& v, int x) {
  return std::find(v.begin(), v.end(), x) != v.end();
}
}  // namespace

// The result points into `field`, so it dies with this snapshot or with a change to that vector;
// null means the uid is not on this player's field.
const EntradaCampo* FotoJugador::en_campo(int uid) const {
  for (const auto& e : field)
    if (e.c == uid) return &e;
  return nullptr;
}
bool FotoJugador::en_mano(int uid) const {
  return contiene(hand, uid);
}
bool FotoJugador::en_cementerio(int uid) const {
  return contiene(grave, uid);
}
bool FotoJugador::agotada(int uid) const {
  return contiene(exh, uid);
}

Foto tomar_foto(const engine::Game& g) {
  Foto f;
  // Without two seats the defaults go back with `vacia` still true, so test that flag before
  // taking the lives or the turn as real.
  if (g.players.size() < 2) return f;
  f.vacia = false;
  f.round = g.round_num;
  f.day = g.is_day;
  f.turn = g.turn_count;
  f.cur = g.current;
  for (int s = 0; s < 2; ++s) {
    const auto& ps = g.players[std::size_t(s)];
    auto& fp = f.p[std::size_t(s)];
    f.life[std::size_t(s)] = ps.life;
    for (int uid : ps.field) {
      // A uid the game rejects is skipped before its card and strength are read, so `field` can be
      // shorter than the game's own list.
      if (!g.valid(uid)) continue;
      const auto& c = g.card(uid);
      EntradaCampo e;
      e.c = uid;
      e.s = g.strength(uid);
      e.curse = c.curse;
      e.dmg = c.damage;
      e.perm = c.bonus_perm;
      e.kw = c.keywords();
      e.ag = c.aguante_used;
      e.ciega = c.blind > 0;
      e.sil = c.silenced_battle;
      fp.field.push_back(e);
    }
    fp.hand = ps.hand;
    fp.grave = ps.grave;
    fp.exh = ps.exhausted;
    fp.dom = ps.dominios;
  }
  return f;
}

std::string describir(const EventoTablero& e) {
  // Indexed by the enum value: the order must match `EventoTablero::Tipo`, and a new kind needs
  // its name at the same position.
  static const char* nombres[] = {"day", "turn", "enter", "draw", "leave", "curse", "aguante",
                                  "ciega", "silencio", "kw", "num", "gain", "wave", "life"};
  std::string s = nombres[e.t];
  // Rounds to whole units: a rect at 99.6, 20.4 prints as 100,20.
  auto rect = [](const Rect& r) {
    return platform::fmt("%d,%d,%dx%d", {int(std::lround(r.pos.x)), int(std::lround(r.pos.y)),
                                          int(std::lround(r.size.x)), int(std::lround(r.size.y))});
  };
  switch (e.t) {
    case EventoTablero::Day:
      s += platform::fmt(" round=%d %s", {e.round, e.day ? "day" : "night"});
      break;
    case EventoTablero::Turn:
      s += platform::fmt(" cur=%d", {e.cur});
      break;
    case EventoTablero::Enter:
    case EventoTablero::Draw:
      s += platform::fmt(" c=%d p=%d", {e.c, e.p});
      if (e.flip) s += " flip";
      if (e.t == EventoTablero::Enter && e.veloz) s += " veloz";
      if (e.soltada) s += " soltada";
      if (e.t == EventoTablero::Draw) s += platform::fmt(" i=%d n=%d%s", {e.i, e.n, e.mazo ? " mazo" : ""});
      s += " from=" + rect(e.from) + " key=" + e.key;
      break;
    case EventoTablero::Leave:
      s += platform::fmt(" c=%d owner=%d", {e.c, e.owner});
      if (e.grave) s += " grave";
      if (e.agotada) s += " agotada";
      s += " from=" + rect(e.from);
      break;
    case EventoTablero::Kw: {
      s += platform::fmt(" c=%d", {e.c});
      for (auto k : e.k) s += " " + std::string(engine::kw_name(k));
      break;
    }
    case EventoTablero::Num:
      s += platform::fmt(" c=%d %s %s", {e.c, e.text, e.col.to_hex()});
      break;
    case EventoTablero::Gain:
      s += platform::fmt(" c=%d d=%d", {e.c, e.d});
      break;
    case EventoTablero::Wave:
      s += platform::fmt(" p=%d", {e.p});
      // A pair {7, 2} prints as " 7:+2".
      for (auto& [c, d] : e.list) s += platform::fmt(" %d:+%d", {c, d});
      break;
    case EventoTablero::Life:
      s += platform::fmt(" p=%d d=%d vida=%d", {e.p, e.d, e.vida});
      break;
    // Curse, Aguante, Ciega and Silencio end up here and print just the card.
    default:
      s += platform::fmt(" c=%d", {e.c});
  }
  return s;
}

}  // namespace match_fx

// Playing a copy of a match on: the rest of the turn and round, then whole rounds.
#include "engine/clone.h"

namespace engine {

namespace {
void cerrar_si_ultima_ronda(Game& g) {
  if (g.round_num >= MAX_ROUNDS && g.winner < 0) g.winner = 2;
}
}  // namespace

Task<void> continuar_desde(Game& g, int p, int rondas_max) {
  if (g.players.size() != 2 || (p != 0 && p != 1)) co_return;
  co_await g._end_turn(p);
  if (g.winner < 0 && p == g.first) co_await g.take_turn(Game::opp(p));
  cerrar_si_ultima_ronda(g);
  const int limite = g.round_num + rondas_max;
  while (g.winner < 0 && g.round_num < limite) {
    ++g.round_num;
    g.is_day = (g.round_num % 2 == 1) ? g.start_day : !g.start_day;
    g._start_round();
    co_await g.take_turn(g.first);
    if (g.winner < 0) co_await g.take_turn(Game::opp(g.first));
    cerrar_si_ultima_ronda(g);
  }
}

}  // namespace engine

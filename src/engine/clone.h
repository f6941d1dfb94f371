// Playing a copy of a match on from the middle of a turn.
//
// A copy made with `Game::clonar` holds the whole state but no controllers and no pacer; the caller
// installs two controllers, plays one move on it directly (a play as the turn's action, or an
// attack) and then lets `continuar_desde` play it on for a bounded number of rounds.
#pragma once

#include "engine/game.h"

namespace engine {

// Seat p has just made its turn's action on g: ends p's turn, plays the other seat's turn of the
// same round when p went first, then at most `rondas_max` more rounds, stopping at a winner; a
// match that reaches the last round without a winner ends in a draw. Writes no round or draw line
// and raises neither `changed` at its end nor `game_over`.
Task<void> continuar_desde(Game& g, int p, int rondas_max);

}  // namespace engine

// The controllers of a match room's seats: a remote seat, which asks the player's client and
// checks the answer, and a server bot, the computer opponent with a human-looking think delay.
#pragma once

#include "engine/ai.h"
#include "engine/game.h"

namespace red {

class SalaPartida;

// Asks the client of a human seat; an answer that is missing, late or not usable is replaced by
// the room's own opponent's decision.
class Remoto final : public engine::Controller {
 public:
  Remoto(SalaPartida& sala, int asiento) : sala(sala), asiento(asiento) {}

  SalaPartida& sala;
  int asiento;
  int sustituidas = 0;  // decisions the room's opponent took for this seat

  platform::Task<bool> choose_parity(engine::Game& g, int p) override;
  platform::Task<bool> choose_cycle(engine::Game& g, int p) override;
  platform::Task<engine::Action> choose_action(engine::Game& g, int p) override;
  platform::Task<int> choose_veloz_attack(engine::Game& g, int p, int card) override;
  platform::Task<std::vector<int>> choose_defenders(engine::Game& g, int p, const std::vector<int>& attackers) override;
  platform::Task<int> choose_card(engine::Game& g, int p, const std::string& prompt, const std::vector<int>& options,
                                  bool can_skip, engine::ChoiceKind kind, int source) override;
  platform::Task<bool> choose_yes_no(engine::Game& g, int p, const std::string& prompt, int source) override;

  // Whether an action answer may be played by seat p now.
  static bool accion_valida(const engine::Game& g, int p, const engine::Action& a);
};

// The computer opponent at a level, waiting a little before most decisions when delays are on.
class BotJugador final : public engine::AI {
 public:
  BotJugador(int nivel_, SalaPartida& sala, int asiento);

  bool con_demora = false;
  SalaPartida& sala;
  int asiento;

  platform::Task<engine::Action> choose_action(engine::Game& g, int p) override;
  platform::Task<int> choose_veloz_attack(engine::Game& g, int p, int card) override;
  platform::Task<std::vector<int>> choose_defenders(engine::Game& g, int p, const std::vector<int>& attackers) override;
  platform::Task<int> choose_card(engine::Game& g, int p, const std::string& prompt, const std::vector<int>& options,
                                  bool can_skip, engine::ChoiceKind kind, int source) override;
  platform::Task<bool> choose_yes_no(engine::Game& g, int p, const std::string& prompt, int source) override;

 private:
  platform::Task<void> pensar(double a, double b);
};

}  // namespace red

// The guided first match: the fixed hands and deck orders of both seats, the scripted opponent,
// and the lesson material the match screen shows at fixed points (intro pages, step records with
// their hints, notes tied to log lines, the closing text), with the ink story that can voice the
// same lessons.
//
// Start-up: `setup` of the match with "Alba" for seat 0 ("Tú") against "Crepúsculo" for seat 1
// ("IA"), then `setup_game`, then `make_ai` as seat 1's controller.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/ai.h"

namespace engine::tutorial {

// An opponent that plays and blocks from a short script, then by the level-1 rules.
class ScriptedAI : public AI {
 public:
  struct Jugada {
    std::string type;  // "play" or "attack"
    std::string id;    // card id
    int zone = 0;      // the attack's zone
  };
  ScriptedAI() = default;
  explicit ScriptedAI(std::uint64_t semilla) : AI(NORMAL, semilla) {}

  std::deque<Jugada> actions;
  std::deque<std::vector<std::string>> defenses;  // one card id per attacker

  Task<Action> choose_action(Game& g, int p) override;
  Task<std::vector<int>> choose_defenders(Game& g, int p, const std::vector<int>& attackers) override;
  std::unique_ptr<AI> nuevo_oponente(std::uint64_t semilla) const override;
};

// A new scripted opponent with the tutorial's script.
std::unique_ptr<ScriptedAI> make_ai();
// Deals the fixed cards into a match on which `setup` has run and sets its start flags (no
// mulligans, toss or cycle choice; seat 0 starts, by Day). False, with the match untouched, when
// the match has no two seats or the catalogue lacks one of the cards.
bool setup_game(Game& g);

// One guided step: the move expected of the player ("play", "attack", "dominio" or "end"), the
// card id it names, the ink knot that voices it and the hint shown without the story.
struct Paso {
  std::string expect;
  std::string id;
  std::string nudo;
  std::string msg;
};

extern const std::vector<std::string> INTRO;
extern const std::vector<Paso> ACTIONS;
extern const std::string VELOZ_MSG;
extern const std::string DEFEND_MSG;
// Log-line fragments with the knot (NUDOS_NOTAS) and the text (NOTES) of the note each triggers.
extern const std::vector<std::pair<std::string, std::string>> NUDOS_NOTAS;
extern const std::vector<std::pair<std::string, std::string>> NOTES;
// Whether a log line is the trigger of a note: the rules log in the player's language, so the
// fragment is looked for as written and as the catalogue gives it.
bool dispara(const std::string& linea, const std::string& disparo);
extern const std::string END_TEXT;
extern const std::string HISTORIA;

}  // namespace engine::tutorial

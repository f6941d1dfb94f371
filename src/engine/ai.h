// The computer opponent: a controller that answers every question the rules ask of its seat.
//
// Levels 0 and 1 decide by fixed rules; levels 2 and 3 choose actions and blocks by playing each
// candidate out a few times on copies of the match, with two plain level-1 opponents on the copy,
// and keep the candidate with the best mean score. Card choices, yes/no questions, immediate
// Veloz attacks, zones, the starting cycle and the parity guess follow the same rules at every
// level.
//
// Every random choice of an opponent comes from its own generator (`rng`), except the parity
// guess, which uses the match's: an opponent seeded with a fixed value, in a match seeded with a
// fixed value, always plays the same match. The copies it searches on, and the opponents it seats
// on them, are seeded from its generator too.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/game.h"
#include "platform/core/rng.h"

namespace engine {

// Tuning of the search. Nothing changes these in play; tests and benchmarks may.
struct AjustesIA {
  bool omni = false;          // false: every rollout first hides what the opponent cannot know
  bool def = true;            // levels 2 and 3 search their blocks
  int mz = 0;                 // 1..100: share of searched decisions made by the level-1 rule instead
  std::optional<int> ra, na;  // rounds per rollout and rollouts per candidate, for actions
  std::optional<int> rd, nd;  // the same for blocks
};

class AI : public Controller {
 public:
  static constexpr int FACIL = 0;
  static constexpr int NORMAL = 1;
  static constexpr int DIFICIL = 2;
  static constexpr int MUY_DIFICIL = 3;

  AI();  // level 1, seeded at random
  explicit AI(int nivel_);
  AI(int nivel_, std::uint64_t semilla);
  ~AI() override = default;

  int nivel = NORMAL;
  platform::Rng rng;
  AjustesIA exp_flags;
  // The answer to give to the next block request, once: one uid per attacker (-1 for no block).
  std::optional<std::vector<int>> forzar_def;

  // Rollouts played and search decisions made so far (the benchmark reads them).
  std::uint64_t rollouts = 0;
  std::uint64_t busquedas = 0;

  // ---- the controller ----
  Task<bool> choose_parity(Game& g, int p) override;
  Task<bool> choose_cycle(Game& g, int p) override;
  Task<Action> choose_action(Game& g, int p) override;
  Task<int> choose_veloz_attack(Game& g, int p, int c) override;
  // Takes the match's pre-attack snapshot (`foto_ataque` is cleared whatever the level) and, at
  // levels 2 and 3, searches the block from it; a request without one follows the level-1 rule.
  Task<std::vector<int>> choose_defenders(Game& g, int p, const std::vector<int>& attackers) override;
  Task<int> choose_card(Game& g, int p, const std::string& prompt, const std::vector<int>& options, bool can_skip,
                        ChoiceKind kind, int source) override;
  Task<bool> choose_yes_no(Game& g, int p, const std::string& prompt, int source) override;
  // Only the levels that search their blocks ask for the pre-attack snapshot.
  bool has_quiere_foto() const override { return quiere_foto_ahora(); }
  Task<bool> quiere_foto(Game& g, int p) override;
  bool quiere_foto_ahora() const { return nivel >= DIFICIL; }

  // The opponent seated on each seat of a rollout copy: a subclass seats its own kind, which made
  // this way must play as a plain level-1 opponent with default settings and no delays.
  virtual std::unique_ptr<AI> nuevo_oponente(std::uint64_t semilla) const;

  // ---- the rules, as the searches and the tests use them ----
  struct Plan {
    std::vector<int> cards;
    int score = 0;
  };
  static int _eff_strength(const Game& g, int c);
  static bool _is_safe(const Game& g, int p, int c);
  static Plan plan_attack(const Game& g, int p);
  static std::vector<int> _limitar_por_vaini(const Game& g, int p, const std::vector<int>& cards);
  // The available attackers that the zone limit keeps when each attacks alone, in field order.
  static std::vector<int> _atacantes_posibles(const Game& g, int p);
  // The domain placement of the level-1 rule, when it applies.
  static std::optional<Action> _dominio_normal(const Game& g, int p);
  Action _accion_normal(const Game& g, int p);
  std::optional<Action> _accion_al_azar(const Game& g, int p);
  std::vector<int> choose_zones(const Game& g, int p, const std::vector<int>& cards);
  std::vector<int> _defensores(const Game& g, int p, const std::vector<int>& attackers);
  // The candidates of the searches, in the order they are judged.
  std::vector<Action> candidatos_accion(const Game& g, int p);
  // Every block candidate (uids, -1 for no block), before thinning.
  static std::vector<std::vector<int>> candidatos_defensa(const Game& g, int p, const std::vector<int>& attackers);
  // At most 16 of them, drawn at random, always with `base` among them.
  std::vector<std::vector<int>> _podar_defensas(std::vector<std::vector<int>> cands, const std::vector<int>& base);
  Task<Action> _accion_simulada(Game& g, int p);
  Task<std::vector<int>> _defensa_simulada(Game& g, int p, const std::vector<int>& attackers,
                                           const AttackSnapshot& foto);
  Task<double> _simular(const Game& g, int p, const Action& cand, int rondas);
  Task<double> _simular_defensa(const AttackSnapshot& foto, int p, const std::vector<int>& cand, int rondas);
  static double _puntaje(const Game& g, int p);

  // Rollouts per candidate and rounds per rollout at this level.
  int rollouts_accion() const;
  int rondas_accion() const;
  int rollouts_defensa() const;
  int rondas_defensa() const;

 private:
  static Action ataque(std::vector<int> cards, std::vector<int> zones);
  void _esconder(Game& copia, int p) const;
  Task<void> tras_rollout(const Game& real);
  // Judges `cuantos` candidates by the mean of n rollouts each (the favourite gets +0.02) and
  // gives the index of the first best.
  Task<std::size_t> _mejor(const Game& real, std::size_t cuantos, int n,
                           const std::function<Task<double>(std::size_t)>& rollout, std::size_t favorito);
};

}  // namespace engine

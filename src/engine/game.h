// The rules engine: one two-player match (`Game`), its seats (`PlayerState`) and its card copies
// (`CardInst`), with the controller, pacer and event interfaces it talks through.
//
// A match is one coroutine, `run()`. Every decision is awaited from the controller of the seat
// concerned and every pause or staged effect from the pacer; with two controllers that answer at
// once and no pacer, `run()` completes inside the call that starts it.
//
// Cards are referred to by uid everywhere (0 means "no card"): uids index the match's card pool,
// are the same in a clone, and are what controllers answer with. The engine never trusts an
// answer: a uid that is not among the options, or no longer where it was, is treated by each rule
// as that rule says (skip, default, ask again).
//
// Copying: everything a rollout needs lives in `GameState`, which is plain data (vectors of ints,
// trivially copyable cards pointing at shared card records), so a clone is one assignment.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/card_data.h"
#include "platform/core/rng.h"
#include "platform/core/signal.h"
#include "platform/core/task.h"
#include "platform/core/text.h"

namespace engine {

using platform::Task;

constexpr int MAX_FIELD = 7;
constexpr int START_LIFE = 10;
constexpr int START_HAND = 5;
constexpr int MAX_ROUNDS = 60;
inline constexpr std::array<std::string_view, 2> ZONE_NAMES = {"izquierda", "derecha"};

// Markers of single abilities (the card's `flags`). Turn markers are -1 when absent.
struct CardFlags {
  bool pyro = false;     // kept exhausted by a Pyroclast
  bool meleste = false;  // Meleste has asked
  int eolith_t = -1;     // turn of the last Eolith pre-attack
  int valkar_t = -1;     // turn of the last Val'kar discard
};

// Domains applied to a card in the current combat.
struct DomList {
  std::array<const CardData*, 6> d{};
  std::uint8_t n = 0;
  bool has(Cid c) const {
    for (std::uint8_t i = 0; i < n; ++i)
      if (d[i]->cid == c) return true;
    return false;
  }
  bool has(const CardData* x) const {
    for (std::uint8_t i = 0; i < n; ++i)
      if (d[i] == x || d[i]->id == x->id) return true;
    return false;
  }
  void add(const CardData* x) {
    if (x && n < d.size()) d[n++] = x;
  }
  void clear() { n = 0; }
};

// The runtime copy of one card.
struct CardInst {
  int uid = 0;
  const CardData* data = nullptr;
  int owner = 0;
  int controller = 0;
  bool elite = false;
  int base = 0;
  int bonus_perm = 0;
  int curse = 0;
  int temp_turn = 0;
  int temp_battle = 0;
  int damage = 0;
  KwList kw_perm;
  KwList kw_turn;
  bool silenced_battle = false;
  bool no_effects = false;
  bool aguante_used = false;
  bool marcada = false;
  int kazi_objetivo = 0;  // uid
  bool aguante_cap = false;
  int blind = 0;
  int entered_turn = -1;
  int exhaust_return_round = -1;
  bool sacrificada = false;
  bool dying = false;
  KwList kw_psv;
  int temp_round = 0;
  int copy_turn = -1;
  Region lugar_turn = Region::None;
  Region lugar_perm = Region::None;
  DomList doms;
  int no_play_turn = -1;
  int immune_letal_turn = -1;
  bool no_der_battle = false;
  bool no_aguante_battle = false;
  int en_zona = -1;
  std::uint16_t arte = 0;  // index into the match's art paths; 0 = the card's own art
  float nota = 0.0f;
  std::uint16_t nota_version = 0;  // index into the match's version keys; 0 = none
  CardFlags flags;
  const CardData* copy_data = nullptr;  // the copied card's record while a copy lasts

  void setup(int uid_, const CardData* data_, int owner_, bool elite_);
  void reset_state();

  // Values derived from the record.
  std::string_view id() const { return data ? std::string_view(data->id) : std::string_view(); }
  std::string_view nombre() const { return data ? std::string_view(data->nombre) : std::string_view("?"); }
  std::string_view lugar() const;
  Region region() const;
  std::string_view clase() const { return data ? std::string_view(data->clase) : std::string_view(); }
  Clase clase_id() const { return data ? data->clase_id : Clase::None; }
  Tipo tipo() const { return data ? data->tipo : Tipo::Unidad; }
  Cid cid() const { return data ? data->cid : Cid::None; }
  std::string_view copy_id() const { return copy_data ? std::string_view(copy_data->id) : std::string_view(); }

  bool is_unit() const { return tipo() == Tipo::Unidad; }
  bool is_adalid() const { return tipo() == Tipo::Adalid; }
  bool is_dominio() const { return tipo() == Tipo::Dominio; }
  KwList printed_keywords() const;
  KwList keywords() const;
  bool has_kw(Kw k) const;
  const std::vector<Effect>& efectos_activos() const;
  std::vector<EffType> effect_types() const;
  bool has_effect_type(EffType t) const;
  // The name, with "(Élite)" for an Élite unit: in this program's language, or in Spanish as
  // written when `as_written`.
  std::string label(bool as_written = false) const;
};

struct PlayerState {
  int idx = 0;
  std::string nombre;
  std::string deck_name;
  int life = START_LIFE;
  std::vector<int> deck;  // top is the back
  std::vector<int> hand;
  std::vector<int> field;
  std::vector<int> grave;
  std::vector<int> exhausted;
  std::array<int, 2> dominios{0, 0};
  int last_entered = 0;
  int last_destroyed_battle = 0;
  bool next_ally_veloz = false;
  int restrict6 = 0;
  int plus1_turn = -1;
  bool meleste_hecho = false;
};

struct CombatSlot {
  int a = 0;
  int d = 0;
  int zone = 0;
  bool forced = false;
};

struct Combat {
  bool active = false;
  int side = -1;
  std::array<CombatSlot, 2> slots{};
  int n = 0;
  bool empty() const { return !active; }
  CombatSlot* begin() { return slots.data(); }
  CombatSlot* end() { return slots.data() + n; }
  const CombatSlot* begin() const { return slots.data(); }
  const CombatSlot* end() const { return slots.data() + n; }
};

// ---- Controller, pacer and event records ----

enum class ActionType : std::uint8_t { Pass, Play, Attack, Dominio, Other };
ActionType action_type_from_name(std::string_view s);  // "" -> Pass; unknown -> Other

struct Action {
  ActionType type = ActionType::Pass;
  int card = 0;            // "play": the hand card; "dominio": the domain card
  int zone = -1;           // "dominio": the slot
  std::vector<int> cards;  // "attack": the attackers
  std::vector<int> zones;  // "attack": one zone per attacker
};

struct DieRoll {
  int n = 0;
  std::string motivo;
  std::string regla;
  bool has_test = false;
  bool cumple = false;
};

enum class ChoiceKind : std::uint8_t {
  kazi_mark,
  desafio,
  ally_sacrifice,
  ally_return,
  ally_grant,
  hand_discard,
  deck_bottom,
  deck_pick,
  deck_search,
  enemy_best,
  grave_pick,
  revive,
  kora,
  veh,
  ver
};
std::string_view choice_kind_name(ChoiceKind k);

enum class EventType : std::uint8_t {
  sorteo,
  inicio,
  turno,
  jugar,
  dano,
  ciega,
  ataque,
  desafio,
  golpe,
  furia,
  choque,
  batalla,
  derrota,
  habilidad,
  kazi,
  salvada,
  sacrificio,
  intercambio
};
std::string_view event_name(EventType t);  // "daño" for dano

// One match event. Which members carry meaning depends on the type (see event_details).
struct Event {
  EventType type = EventType::turno;
  int p = -1;
  int c = 0;       // card uid
  int first = -1;  // sorteo, inicio
  bool dia = false;
  int n = 0;         // daño
  int a = 0, d = 0;  // choque
  bool a_cae = false, d_cae = false;
  int win = 0, lose = 0;  // batalla
  bool desafio = false, letal = false, dominante = false;
  bool batalla = false;          // derrota
  EffType tipo = EffType::None;  // habilidad
  int f = 0;                     // salvada: the Maelith, 0 for none
};
// The details as a record with the member names of the event table (cards as uids, 0 as null).
platform::Json event_details(const Event& e);

enum class FxKind : std::uint8_t {
  dado,
  sorteo,
  dialogo,
  desafio,
  escena_batalla,
  directo,
  fin_batallas,
  furia,
  marca
};
std::string_view fx_name(FxKind k);

// A staged effect. dado: seat, roll. sorteo: seat (first), flag (parity). dialogo: seat (first),
// flag (Day). desafio, marca: a, b cards. escena_batalla: list. directo: a card, seat (loses life).
// furia: a card. fin_batallas: nothing.
struct Fx {
  FxKind kind = FxKind::dado;
  int seat = -1;
  int a = 0;
  int b = 0;
  bool flag = false;
  DieRoll roll;
  std::vector<int> list;
};

// The result of a rule that may have to wait: awaiting it runs `inner` when there is one, and
// completes at once otherwise, so the frequent rules cost no coroutine frame when they have
// nothing to wait for.
struct [[nodiscard]] MaybeTask {
  Task<void> inner{};
  std::optional<Task<void>::Awaiter> aw{};
  bool await_ready() {
    if (!inner.valid()) return true;
    aw.emplace(inner.operator co_await());
    return aw->await_ready();
  }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> h) { return aw->await_suspend(h); }
  void await_resume() {}
};

class Game;

// A seat's decision maker. Only controllers[p] is ever asked about seat p. Every answer is checked.
class Controller {
 public:
  virtual ~Controller() = default;
  virtual Task<bool> choose_parity(Game& g, int p) = 0;
  virtual Task<bool> choose_cycle(Game& g, int p) = 0;
  virtual Task<Action> choose_action(Game& g, int p) = 0;
  // 0 or 1 attacks at once from that zone; anything else means no attack.
  virtual Task<int> choose_veloz_attack(Game& g, int p, int card) = 0;
  // One entry per attacker, in the same order: a uid of p's field, or 0 for no defence.
  virtual Task<std::vector<int>> choose_defenders(Game& g, int p, const std::vector<int>& attackers) = 0;
  // One of the options, or 0 to skip.
  virtual Task<int> choose_card(Game& g, int p, const std::string& prompt, const std::vector<int>& options,
                                bool can_skip, ChoiceKind kind, int source) = 0;
  virtual Task<bool> choose_yes_no(Game& g, int p, const std::string& prompt, int source) = 0;
  // Optional: a defending controller that wants the pre-attack snapshot.
  virtual bool has_quiere_foto() const { return false; }
  virtual Task<bool> quiere_foto(Game& g, int p);
};

// The presenter awaited for pauses and staged effects.
class Pacer {
 public:
  virtual ~Pacer() = default;
  virtual Task<void> pause(Game& g, double t) = 0;
  virtual bool has_fx() const { return false; }
  virtual Task<void> fx(Game& g, const Fx& fx);
  virtual bool has_battle_fx() const { return false; }
  virtual Task<void> battle_fx(Game& g, int a, int d);
};

struct AttackSnapshot;

// Outcome of a battle by strength and Letal.
struct BattleResult {
  bool a_cae = false;
  bool d_cae = false;
  int sa = 0;
  int sd = 0;
};

// Everything a clone copies: plain data only.
struct GameState {
  std::vector<CardInst> pool;  // pool[uid - 1]
  std::vector<PlayerState> players;
  int round_num = 0;
  bool start_day = true;
  bool is_day = true;
  int current = 0;
  int first = 0;
  int turn_count = 0;
  int winner = -1;
  Combat combat;
  int _uid = 0;
  std::vector<int> _ishibu_used;
  std::vector<int> _furia_used;
  std::vector<int> _tyra_used;
  std::vector<std::array<int, 3>> _valris_watch;
  int venursh_turn = -1;
  int last_roll = 0;
  std::vector<int> _harlequet_pend;
  bool skip_intro = false;
  int preset_first = 0;
  std::vector<int> _mielena_vistas;  // deck cards given Sigilo for this turn by Mielena
  // Which rule-coded ids have a copy in this match: lets the checks that run all the time skip
  // the cards that cannot be in play.
  std::array<std::uint64_t, (std::size_t(Cid::Count) + 63) / 64> _ids_in_match{};
  bool in_match(Cid id) const { return _ids_in_match[std::size_t(id) / 64] >> (std::size_t(id) % 64) & 1; }
};

class Game : public GameState {
 public:
  Game();
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // ---- shared, never-changing data ----
  std::shared_ptr<const CardDb> db;
  std::shared_ptr<DeckMap> decks;
  // Alternate-art paths and graded-copy version keys in use (index 0 is ""); null until needed.
  std::shared_ptr<std::vector<std::string>> strings;

  std::array<Controller*, 2> controllers{nullptr, nullptr};
  Pacer* pacer = nullptr;
  platform::Rng rng;
  std::vector<std::string> history;
  std::unique_ptr<AttackSnapshot> foto_ataque;
  // No log lines at all (history stays empty, `logged` is not raised): clones and benchmarks.
  bool quiet = false;
  // The match's own texts (log lines, questions, dice) stay in Spanish as written, for each reader
  // to translate: a server's match writes for clients that may each read another language, also
  // when this program hosts it for a guest. Otherwise they come in this program's language.
  bool as_written = false;
  std::string tr_text(std::string_view es) const { return as_written ? std::string(es) : platform::tr(es); }
  std::string trf_text(std::string_view tmpl, std::initializer_list<platform::FmtArg> args) const {
    return as_written ? platform::fmt(tmpl, args) : platform::trf(tmpl, args);
  }

  platform::Signal<> changed;
  platform::Signal<std::string> logged;
  platform::Signal<Event> evento;
  platform::Signal<int> game_over;

  // ---- set-up ----
  bool load_data(const std::string& path);  // false when unreadable or malformed
  void load_db(std::shared_ptr<const CardDb> db_, const DeckMap* builtin_decks = nullptr);
  // Shares a deck table (a simulator playing many matches from one table).
  void load_db(std::shared_ptr<const CardDb> db_, std::shared_ptr<DeckMap> shared_decks);
  // False (and nothing built) when a deck is unknown or names a card missing from the catalogue.
  bool setup(const std::string& deck0, const std::string& deck1, const std::string& name0, const std::string& name1,
             std::int64_t seed_val = -1);
  Task<void> run();

  // ---- cards ----
  bool valid(int uid) const { return uid > 0 && uid <= int(pool.size()); }
  CardInst& card(int uid) { return pool[uid - 1]; }
  const CardInst& card(int uid) const { return pool[uid - 1]; }
  CardInst* ptr(int uid) { return valid(uid) ? &pool[uid - 1] : nullptr; }
  const CardInst* ptr(int uid) const { return valid(uid) ? &pool[uid - 1] : nullptr; }
  int new_card(std::string_view id, int owner, bool elite);  // 0 when the id is unknown
  std::string label(int uid) const;
  std::string_view nombre(int uid) const;
  const std::string& arte_path(int uid) const;
  // The index under which a card keeps an art path or a version key (0 for ""), for `arte` and
  // `nota_version`; a display copy filled from snapshots sets them through it.
  int intern(const std::string& s);
  const std::string& nota_version_of(int uid) const;

  // ---- queries (none changes the state) ----
  static int opp(int p) { return 1 - p; }
  const std::string& pname(int p) const { return players[p].nombre; }
  bool is_on_field(int c) const {
    if (!valid(c)) return false;
    int ctl = pool[c - 1].controller;
    return ctl >= 0 && ctl < int(players.size()) && in_list(players[ctl].field, c);
  }
  bool effects_active(int c) const { return valid(c) && !pool[c - 1].silenced_battle && !pool[c - 1].no_effects; }
  bool has_kw(int c, Kw k) const;
  bool targetable_by_enemy(int c) const;
  Cid eid_cid(int c) const {
    if (!valid(c)) return Cid::None;
    const CardInst& x = pool[c - 1];
    if (x.copy_data && x.copy_turn == turn_count) return x.copy_data->cid;
    return x.cid();
  }
  std::string_view eid(int c) const;
  int nv(int c, int n) const;
  bool _hay_activa(int p, Cid id) const;
  bool _hay_clase_en_campo(Clase clase) const;
  int passive_bonus(int c) const;
  int passive_bonus_on_field(int c) const;
  int strength(int c) const;
  // The strength of a valid card whose place the caller already knows.
  int strength_at(int c, bool on_field) const {
    const CardInst& x = pool[c - 1];
    int s = x.base + x.bonus_perm - x.curse + x.temp_turn + x.temp_round + x.temp_battle - x.damage;
    if (on_field && x.data && x.data->passive_strength) s += passive_bonus_on_field(c);
    if (x.aguante_cap && s > 1) s = 1;
    if (on_field && x.data && x.data->cid == Cid::liryuun && s > 0 && effects_active(c) && current == x.controller)
      s *= 2;
    if (on_field && turn_count == venursh_turn && s > 1) s = 1;
    return s;
  }
  bool sin_cartas(int p) const;
  const CombatSlot* combat_slot_of(int c) const;
  CombatSlot* combat_slot_of(int c);
  bool in_combat(int c) const { return combat_slot_of(c) != nullptr; }
  int combat_opponent(int c) const;
  std::vector<int> combat_allies(int c) const;
  std::vector<int> combat_enemies(int c) const;
  int carta_uid(int uid) const;  // the uid when that card lies in some place of this match, else 0

  // ---- play rules ----
  bool can_play(int p, int c) const;
  std::vector<int> playable_cards(int p) const;
  std::vector<int> playable_dominios(int p) const;
  std::vector<int> available_attackers(int p) const;
  std::vector<int> eligible_defenders(int def_p, int attacker, int zone = -1) const;
  std::vector<int> zonas_ocupadas(int p) const;
  BattleResult resultado_batalla(int a, int d, int sa = INT32_MIN, int sd = INT32_MIN) const;
  bool dominio_afecta_ambos(int dom) const;

  // ---- rules that act ----
  void log_msg(std::string text);
  bool logging() const { return !quiet; }
  void _shuffle(std::vector<int>& list) { rng.shuffle(list); }
  void draw(int p, int n = 1);
  Task<void> take_turn(int p);
  Task<void> _end_turn(int p);
  void _start_round();
  Task<void> play_dominio(int p, int c, int zone);
  Task<void> play_card(int p, int c, bool as_action);
  Task<void> veloz_check(int p, int c);
  Task<bool> enter_field(int p, int c);
  // The state check. The common case (no pending roll, no Meleste, no card at 0 or less) is
  // settled on the spot; the rest runs as a coroutine. Await at once.
  MaybeTask check_state();
  Task<void> _check_state_full();
  void _check_win();
  void damage_player(int p, int n, const std::string& reason);
  using FaceTest = bool (*)(int face);
  // `cumple` defaults to `bueno`.
  Task<int> roll_d6(int p, std::string motivo = "", FaceTest bueno = nullptr, std::string regla = "",
                    FaceTest cumple = nullptr);
  Task<void> _resolver_harlequet();
  void exhaust(int c);
  void blind_card(int c);
  void curse_card(int c, int n);
  void _to_grave(int c);
  void _remove_everywhere(int c);
  void _clamp_after_bonus(int c);

  // ---- combat ----
  Task<void> do_attack(int p, std::vector<int> cards, std::vector<int> zones = {});
  Task<void> battle(int a, int d);
  Task<void> furia_attack(int c);
  Task<void> kazi_marcar(int k);
  Task<void> _apply_dominio(int c, int side, int zone);
  Task<void> _dominio_efecto(int c, int side, int dom);
  void _end_combat();

  // ---- the defeat procedure and sacrifice ----
  Task<bool> defeat(int c, bool in_battle);
  Task<void> sacrifice(int p, int c);
  void emit(const Event& e) { evento.emit(e); }

  // ---- card abilities: framework and shared operations ----
  bool is_optional_effect(int c, EffType tipo) const;
  Task<bool> wants_effect(int c, EffType tipo, int ctrl);
  Task<void> discard(int p, int c);
  void _al_descartar(int p);
  Task<void> _rival_descarta(int o, int n, int src);
  void _intercambiar_mazo_cementerio(int p);
  Task<void> _valkar(int c);
  Task<int> _elegir_enemigo(int p, std::string prompt, int src);
  // The first field card of seat p with the highest (lowest) strength; 0 when none qualifies.
  int strongest(int p, bool targetable_only) const;
  int weakest(int p, bool targetable_only) const;

  // ---- card abilities: the points at which the per-card rules act ----
  // Each is called by the rules above at the point the rules name; they live in effects.cpp.
  Task<void> resolve_auto(int c);
  Task<void> resolve_cmb(int c);
  Task<void> resolve_vic(int c, int loser, int loser_s);
  Task<void> resolve_der(int c, Cid id, int ctrl, std::vector<int> enemies);
  Task<void> resolve_sac(int c, Cid id, int p);
  void _update_psv();
  Task<void> _meleste_check();
  // Whether a Meleste on a field would ask or forget its question now.
  bool _meleste_pendiente() const;
  Task<void> _inicio_turno(int p);
  Task<void> _al_entrar(int p, int c);
  Task<void> _pyroclast_agotar(int c);
  void _mielena_ve(int p, const std::vector<int>& cartas);
  Task<int> _ferrus_desde_mano(int p, std::string prompt);
  Task<void> _tras_victoria(int win, int lose, int lose_s, DomList doms_win);
  Task<void> _dominios_fin_batalla(int a, int d, DomList dom_a, DomList dom_d, int win);
  int _lado_en_combate(int x, int rival) const;  // the seat a battler fought for, on the field or not
  bool _defiende(int x) const;                   // x is the defender of its combat slot
  void _estandarte_regresa(int x);
  Task<void> _tras_derrota(int c, int ctrl, bool in_battle, DomList dom_c, Region lugar_c);

  // ---- waits ----
  // A pause raises `changed`, then awaits the pacer's pause when there is a pacer. Await at once.
  MaybeTask pause(double t) {
    changed.emit();
    if (!pacer) return {};
    return MaybeTask{pacer->pause(*this, t)};
  }
  bool wants_fx() const { return pacer && pacer->has_fx(); }
  Task<void> fx(Fx f);

  // ---- clones ----
  std::unique_ptr<Game> clonar() const;

 private:
  struct CloneTag {};
  explicit Game(CloneTag);
  // Controller calls with the engine's defaults when a seat has no controller.
  Task<int> ask_card(int p, const std::string& prompt, const std::vector<int>& options, bool can_skip, ChoiceKind kind,
                     int source);
  Task<bool> ask_yes_no(int p, const std::string& prompt, int source);
  static bool in_list(const std::vector<int>& v, int x) {
    if (x == 0) return false;
    for (int u : v)
      if (u == x) return true;
    return false;
  }
  bool can_play_hand_card(int p, int c) const;
  void build_deck(int seat, const DeckRecord& rec);
  Task<void> _mulligan(int p);
  Task<void> resolve_slot_battle(int slot_index);
  int _maelith_salva(int c) const;
  bool _aguante_usable(int c) const;
  void _maelith_aviso(int c, int f);
  int standing_in_zone(int p, int zone, bool free_only) const;
  bool has_standing(int p) const;
  bool ferrus_in_hand(int p) const;
  Task<std::vector<int>> ask_defenders(int p, const std::vector<int>& attackers);
  Task<int> ask_veloz(int p, int c);
};

struct AttackSnapshot {
  std::unique_ptr<Game> g;
  int p = 0;
  std::vector<int> uids;
  std::vector<int> zones;
};

}  // namespace engine

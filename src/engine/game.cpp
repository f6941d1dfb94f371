// Match state: card copies, queries, set-up and cloning.
#include "engine/game.h"

#include <algorithm>

namespace engine {

// ---------------------------------------------------------------- names

ActionType action_type_from_name(std::string_view s) {
  if (s.empty() || s == "pass") return ActionType::Pass;
  if (s == "play") return ActionType::Play;
  if (s == "attack") return ActionType::Attack;
  if (s == "dominio") return ActionType::Dominio;
  return ActionType::Other;
}

// The enumerator's value is the index, so the strings must stay in the order of ChoiceKind. A kind
// added to the enum needs its string at the same position, or the later names shift.
std::string_view choice_kind_name(ChoiceKind k) {
  static constexpr std::string_view N[] = {"kazi_mark",    "desafio",     "ally_sacrifice", "ally_return", "ally_grant",
                                           "hand_discard", "deck_bottom", "deck_pick",      "deck_search", "enemy_best",
                                           "grave_pick",   "revive",      "kora",           "veh",         "ver"};
  return N[std::size_t(k)];
}

// Indexed like choice_kind_name. The strings follow EventType one for one, and only dano is
// spelled differently here.
std::string_view event_name(EventType t) {
  static constexpr std::string_view N[] = {"sorteo",  "inicio",    "turno", "jugar",   "daño",       "ciega",
                                           "ataque",  "desafio",   "golpe", "furia",   "choque",     "batalla",
                                           "derrota", "habilidad", "kazi",  "salvada", "sacrificio", "intercambio"};
  return N[std::size_t(t)];
}

std::string_view fx_name(FxKind k) {
  static constexpr std::string_view N[] = {"dado",    "sorteo",       "dialogo", "desafio", "escena_batalla",
                                           "directo", "fin_batallas", "furia",   "marca"};
  return N[std::size_t(k)];
}

// Writes just the members that carry meaning for the event's type, so a reader must look at the
// type before expecting a key.
platform::Json event_details(const Event& e) {
  platform::Json d = platform::Json::object();
  switch (e.type) {
    case EventType::sorteo:
      d["first"] = e.first;
      break;
    case EventType::inicio:
      d["first"] = e.first;
      d["dia"] = e.dia;
      break;
    case EventType::turno:
    case EventType::kazi:
    case EventType::intercambio:
      d["p"] = e.p;
      break;
    case EventType::dano:
      d["p"] = e.p;
      d["n"] = e.n;
      break;
    case EventType::choque:
      d["p"] = e.p;
      d["a"] = e.a;
      d["d"] = e.d;
      d["a_cae"] = e.a_cae;
      d["d_cae"] = e.d_cae;
      break;
    case EventType::batalla:
      d["p"] = e.p;
      d["win"] = e.win;
      d["lose"] = e.lose;
      d["dia"] = e.dia;
      d["desafio"] = e.desafio;
      d["letal"] = e.letal;
      d["dominante"] = e.dominante;
      break;
    case EventType::derrota:
      d["p"] = e.p;
      d["c"] = e.c;
      d["batalla"] = e.batalla;
      break;
    case EventType::habilidad:
      d["p"] = e.p;
      d["c"] = e.c;
      d["tipo"] = std::string(eff_name(e.tipo));
      break;
    case EventType::salvada:
      d["c"] = e.c;
      d["f"] = e.f;
      break;
    // Covers jugar, ciega, ataque, desafio, golpe, furia and sacrificio. A new type with further
    // members needs its own case, or those members are silently left out.
    default:
      d["p"] = e.p;
      d["c"] = e.c;
      break;
  }
  return d;
}

Task<bool> Controller::quiere_foto(Game&, int) {
  co_return false;
}
Task<void> Pacer::fx(Game&, const Fx&) {
  co_return;
}
Task<void> Pacer::battle_fx(Game&, int, int) {
  co_return;
}

// ---------------------------------------------------------------- CardInst

void CardInst::setup(int uid_, const CardData* data_, int owner_, bool elite_) {
  // Sets only identity and base strength. Every other field keeps its value, which is why new_card
  // assigns a blank CardInst before calling this.
  uid = uid_;
  data = data_;
  owner = owner_;
  controller = owner_;
  elite = elite_;
  base = data ? data->fuerza : 0;
}

// Clears what play has done to the card but keeps uid, record, owner, controller, elite, art and
// grade. marcada, kazi_objetivo, entered_turn and no_play_turn also survive, so a rule that wants
// them cleared must do it itself.
void CardInst::reset_state() {
  bonus_perm = curse = temp_turn = temp_battle = temp_round = damage = blind = 0;
  kw_perm.clear();
  kw_turn.clear();
  kw_psv.clear();
  flags = CardFlags{};
  doms.clear();
  copy_data = nullptr;
  silenced_battle = no_effects = aguante_used = aguante_cap = dying = sacrificada = false;
  no_der_battle = no_aguante_battle = false;
  // These hold round, turn or zone numbers, for which 0 could be a real value, so -1 stands for
  // absent.
  exhaust_return_round = copy_turn = immune_letal_turn = en_zona = -1;
  lugar_turn = lugar_perm = Region::None;
  base = data ? data->fuerza : 0;
}

// A change for the turn wins over a permanent one, and both win over the printed region. lugar()
// tests in the same order, so the two must be changed together.
Region CardInst::region() const {
  if (lugar_turn != Region::None) return lugar_turn;
  if (lugar_perm != Region::None) return lugar_perm;
  return data ? data->region : Region::None;
}

std::string_view CardInst::lugar() const {
  if (lugar_turn != Region::None) return region_name(lugar_turn);
  if (lugar_perm != Region::None) return region_name(lugar_perm);
  return data ? std::string_view(data->lugar) : std::string_view();
}

KwList CardInst::printed_keywords() const {
  KwList out;
  if (!data) return out;
  if (is_adalid()) return data->kw_adalid;
  // A basic unit prints no keyword and an elite one has just kw_first, while an Adalid has its
  // whole list.
  if (is_unit() && elite) out.add(data->kw_first);
  return out;
}

KwList CardInst::keywords() const {
  KwList out = printed_keywords();
  for (Kw k : kw_perm) out.add(k);
  for (Kw k : kw_turn) out.add(k);
  for (Kw k : kw_psv) out.add(k);
  return out;
}

// Gives the answer of keywords() without building the list, so a new source of keywords must be
// added to both.
bool CardInst::has_kw(Kw k) const {
  if (kw_perm.has(k) || kw_turn.has(k) || kw_psv.has(k)) return true;
  if (!data) return false;
  if (is_adalid()) return data->kw_adalid.has(k);
  // Without the None test, asking for Kw::None would match an elite unit that has no printed
  // keyword.
  return is_unit() && elite && k != Kw::None && data->kw_first == k;
}

const std::vector<Effect>& CardInst::efectos_activos() const {
  static const std::vector<Effect> none;
  // A copied record replaces the card's own effects, it does not add to them. If the copied card
  // has no effects, the card keeps its own. Only copy_data is tested here, whereas eid() also
  // wants copy_turn to be the current turn.
  if (copy_data && !copy_data->efectos.empty()) return copy_data->efectos;
  return data ? data->efectos : none;
}

std::vector<EffType> CardInst::effect_types() const {
  std::vector<EffType> out;
  for (const auto& e : efectos_activos())
    if (e.tipo != EffType::None) out.push_back(e.tipo);
  return out;
}

bool CardInst::has_effect_type(EffType t) const {
  if (copy_data && !copy_data->efectos.empty()) return copy_data->has_type(t);
  return data && data->has_type(t);
}

std::string CardInst::label(bool as_written) const {
  if (is_unit() && elite)
    return as_written ? platform::fmt("%s (Élite)", {std::string(nombre())})
                      : platform::trf("%s (Élite)", {std::string(nombre())});
  return std::string(nombre());
}

// ---------------------------------------------------------------- Game: cards and queries

// A fresh generator seeded at random; drawn from the global generator so that the thousands of
// clones a computer opponent makes never wait on the operating system.
Game::Game() : decks(std::make_shared<DeckMap>()), rng(platform::global_rng().next_u64()) {}
// Leaves decks null instead of allocating a table, since clonar() puts the shared one in its
// place.
Game::Game(CloneTag) : rng(platform::global_rng().next_u64()) {}
// Defined here because AttackSnapshot is only forward-declared where Game is defined, and
// destroying foto_ataque needs the complete type.
Game::~Game() = default;

int Game::new_card(std::string_view id, int owner, bool elite) {
  const CardData* d = db ? db->find(id) : nullptr;
  if (!d) return 0;
  ++_uid;
  // Growing the pool can move it, so a CardInst reference obtained earlier must not be used after
  // new_card.
  if (int(pool.size()) < _uid) pool.resize(_uid);
  CardInst& c = pool[_uid - 1];
  c = CardInst{};
  c.setup(_uid, d, owner, elite);
  // One bit per cid, in words of 64: cid 70 sets bit 6 of word 1. The bit stays set wherever the
  // card goes, so it tells that a copy was made, not that it is in play.
  _ids_in_match[std::size_t(d->cid) / 64] |= std::uint64_t(1) << (std::size_t(d->cid) % 64);
  return _uid;
}

std::string Game::label(int uid) const {
  return valid(uid) ? card(uid).label() : std::string("?");
}
std::string_view Game::nombre(int uid) const {
  return valid(uid) ? card(uid).nombre() : std::string_view("?");
}

// The reference may point into the shared table, which intern() can reallocate, so copy the string
// if it must outlive the next intern().
const std::string& Game::arte_path(int uid) const {
  std::size_t i = valid(uid) ? card(uid).arte : 0;
  static const std::string none;
  return strings && i < strings->size() ? (*strings)[i] : none;
}

const std::string& Game::nota_version_of(int uid) const {
  std::size_t i = valid(uid) ? card(uid).nota_version : 0;
  static const std::string none;
  return strings && i < strings->size() ? (*strings)[i] : none;
}

// The result 0 means the empty string and also a full table, so a caller that gets 0 simply shows
// no alternate art or version.
int Game::intern(const std::string& s) {
  if (s.empty()) return 0;
  if (!strings) strings = std::make_shared<std::vector<std::string>>(1);
  auto& v = *strings;
  for (std::size_t i = 1; i < v.size(); ++i)
    if (v[i] == s) return int(i);
  // The last index handed out is 65534, which fits the 16-bit fields arte and nota_version.
  if (v.size() >= 65535) return 0;
  // The table is shared with clones: append-only, so indices held by clones stay valid.
  v.push_back(s);
  return int(v.size() - 1);
}

bool Game::has_kw(int c, Kw k) const {
  return valid(c) && card(c).has_kw(k);
}

// Uid 0 and other invalid uids count as targetable. A gorak loses its protection while its effects
// are silenced.
bool Game::targetable_by_enemy(int c) const {
  if (!valid(c)) return true;
  return !(card(c).cid() == Cid::gorak && effects_active(c));
}

std::string_view Game::eid(int c) const {
  if (!valid(c)) return {};
  const CardInst& x = card(c);
  if (x.copy_data && x.copy_turn == turn_count) return x.copy_data->id;
  return x.id();
}

// The order matters: the extra point is added before doubling, so a value of 4 with both modifiers
// gives (4 + 1) * 2 = 10, not 9.
int Game::nv(int c, int n) const {
  if (!valid(c)) return n;
  const CardInst& x = card(c);
  int v = n;
  if (x.controller >= 0 && x.controller < int(players.size()) && players[x.controller].plus1_turn == turn_count) ++v;
  if (x.doms.has(Cid::mandibula_de_korthuul) && x.region() == Region::Aleria) v *= 2;
  return v;
}

// Matches the card's own cid, so a card that is merely copying that id does not count.
bool Game::_hay_activa(int p, Cid id) const {
  if (p < 0 || p >= int(players.size())) return false;
  for (int u : players[p].field)
    if (card(u).cid() == id && effects_active(u)) return true;
  return false;
}

// Looks at both seats and ignores silencing: the class is enough, whether or not the card's
// effects are active.
bool Game::_hay_clase_en_campo(Clase clase) const {
  for (const auto& pl : players)
    for (int u : pl.field)
      if (card(u).clase_id() == clase) return true;
  return false;
}

int Game::passive_bonus(int c) const {
  return is_on_field(c) ? passive_bonus_on_field(c) : 0;
}

// The caller must already know that c is on the field, which also guarantees that its controller
// indexes a seat. strength_at() calls this directly to avoid searching the field again.
int Game::passive_bonus_on_field(int c) const {
  const CardInst& x = card(c);
  // A card needs passive_strength set in its record as well as a case below, otherwise its case is
  // never reached.
  if (!x.data || !x.data->passive_strength || !effects_active(c)) return 0;
  int p = x.controller;
  switch (x.cid()) {
    // Counts the controller's other field cards by current region, so a moved card counts where it
    // is now. Three of them give +6. This bonus does not pass through nv().
    case Cid::leonhart: {
      int n = 0;
      for (int u : players[p].field)
        if (u != c && card(u).region() == Region::Elenaria) ++n;
      return 2 * n;
    }
    case Cid::orbrok:
      return current == p ? 2 : 0;
    case Cid::varkhan:
      return _hay_clase_en_campo(Clase::Sacerdote) ? nv(c, 4) : 0;
    case Cid::verdanthys:
      return is_day ? nv(c, 3) : 0;
    case Cid::tuyara:
      return players[p].life == 1 ? nv(c, 4) : 0;
    case Cid::viperion:
      return int(players[opp(p)].grave.size());
    default:
      return 0;
  }
}

// A card outside the field still has a strength from its base and modifiers, but without passive
// bonuses.
int Game::strength(int c) const {
  return valid(c) ? strength_at(c, is_on_field(c)) : 0;
}

// Before the first round this is always false, so a seat that has not been dealt its cards is not
// taken for one that has run out. The grave and exhausted cards do not count.
bool Game::sin_cartas(int p) const {
  if (round_num <= 0 || p < 0 || p >= int(players.size())) return false;
  const auto& pl = players[p];
  return pl.deck.empty() && pl.hand.empty() && pl.field.empty();
}

const CombatSlot* Game::combat_slot_of(int c) const {
  // An undefended slot holds 0 as its defender, so without the zero test uid 0 would be found in
  // it.
  if (!combat.active || c == 0) return nullptr;
  for (const auto& s : combat)
    if (s.a == c || s.d == c) return &s;
  return nullptr;
}

CombatSlot* Game::combat_slot_of(int c) {
  // Dropping const is legal because this overload runs on a non-const Game.
  return const_cast<CombatSlot*>(static_cast<const Game*>(this)->combat_slot_of(c));
}

// Returns 0 both for a card outside combat and for an attacker nobody defends against. Use
// in_combat() to tell them apart.
int Game::combat_opponent(int c) const {
  const CombatSlot* s = combat_slot_of(c);
  if (!s) return 0;
  return s->a == c ? s->d : s->a;
}

// Sides are told by current controller, not by attacker or defender role, and a card still named
// in a slot is skipped once it has left the field.
std::vector<int> Game::combat_allies(int c) const {
  std::vector<int> out;
  if (!combat.active || !valid(c)) return out;
  out.reserve(4);
  int ctl = card(c).controller;
  for (const auto& s : combat)
    for (int x : {s.a, s.d})
      if (x && x != c && card(x).controller == ctl && is_on_field(x)) out.push_back(x);
  return out;
}

std::vector<int> Game::combat_enemies(int c) const {
  std::vector<int> out;
  if (!combat.active || !valid(c)) return out;
  out.reserve(4);
  int ctl = card(c).controller;
  for (const auto& s : combat)
    for (int x : {s.a, s.d})
      if (x && card(x).controller != ctl && is_on_field(x)) out.push_back(x);
  return out;
}

// valid() only proves that the uid exists in the pool. This also requires the card to lie in a
// list or a domain slot of either seat.
int Game::carta_uid(int uid) const {
  if (!valid(uid)) return 0;
  for (const auto& pl : players) {
    for (const auto* v : {&pl.hand, &pl.field, &pl.deck, &pl.grave, &pl.exhausted})
      if (in_list(*v, uid)) return uid;
    if (pl.dominios[0] == uid || pl.dominios[1] == uid) return uid;
  }
  return 0;
}

// ---------------------------------------------------------------- loading and set-up

void Game::load_db(std::shared_ptr<const CardDb> db_, const DeckMap* builtin_decks) {
  db = std::move(db_);
  decks = std::make_shared<DeckMap>();
  // The table is copied, so later changes to this match's decks do not reach the caller's. The
  // overload below shares the table instead.
  if (builtin_decks) *decks = *builtin_decks;
}

void Game::load_db(std::shared_ptr<const CardDb> db_, std::shared_ptr<DeckMap> shared_decks) {
  db = std::move(db_);
  decks = shared_decks ? std::move(shared_decks) : std::make_shared<DeckMap>();
}

bool Game::load_data(const std::string& path) {
  // Loads into local objects first, so a failed load leaves the current catalogue and decks
  // untouched.
  auto d = std::make_shared<CardDb>();
  DeckMap m;
  if (!d->load_file(path, &m)) return false;
  load_db(std::move(d), &m);
  return true;
}

void Game::build_deck(int seat, const DeckRecord& rec) {
  // The lists hold card records, shuffled exactly as their ids would be.
  std::vector<const CardData*> basics, elites;
  // Explicit lists keep a null for an unknown id, which is skipped when the cards are made. In the
  // other form the record's own marks sort the cards, and one marked both basica and elite enters
  // both lists.
  if (rec.has_basicas) {
    for (const auto& id : rec.basicas) basics.push_back(db->find(id));
    for (const auto& id : rec.elites) elites.push_back(db->find(id));
  } else {
    for (const auto& id : rec.cards) {
      const CardData* d = db->find(id);
      if (!d) continue;
      if (d->basica) basics.push_back(d);
      if (d->elite) elites.push_back(d);
    }
  }
  // Shuffling before taking the first seven makes the choice random when a list is longer. The
  // number and order of shuffles fix what a given seed produces, so moving one changes seeded
  // matches.
  rng.shuffle(basics);
  rng.shuffle(elites);
  std::vector<int> made;
  // At most 7 basic, 7 elite, one Adalid and one domain: 16 cards.
  made.reserve(16);
  for (std::size_t i = 0; i < basics.size() && i < 7; ++i)
    if (basics[i])
      if (int u = new_card(basics[i]->id, seat, false)) made.push_back(u);
  for (std::size_t i = 0; i < elites.size() && i < 7; ++i)
    if (elites[i])
      if (int u = new_card(elites[i]->id, seat, true)) made.push_back(u);
  if (!rec.adalid.empty())
    if (int u = new_card(rec.adalid, seat, false)) made.push_back(u);
  if (!rec.dominio.empty())
    if (int u = new_card(rec.dominio, seat, false)) made.push_back(u);
  for (int u : made) {
    CardInst& c = card(u);
    // Basic units keep art index 0. Elite units, the Adalid and the domain may take alternate art.
    if (c.is_unit() && !c.elite) continue;
    auto it = rec.artes.find(std::string(c.id()));
    if (it != rec.artes.end()) c.arte = std::uint16_t(intern(it->second));
  }
  // Copies with the same id and rank take the grades in turn. With two copies and a single grade
  // listed, the first made gets it and the second keeps 0. This runs before the final shuffle, so
  // creation order decides.
  if (!rec.notas.empty()) {
    std::map<std::string, std::size_t> seen;
    for (int u : made) {
      CardInst& c = card(u);
      std::string key = std::string(c.id()) + (c.elite ? "|e" : "|b");
      auto it = rec.notas.find(key);
      if (it == rec.notas.end()) continue;
      std::size_t n = seen[key]++;
      if (n < it->second.size()) {
        c.nota = float(it->second[n].first);
        c.nota_version = std::uint16_t(intern(it->second[n].second));
      }
    }
  }
  rng.shuffle(made);
  players[seat].deck = std::move(made);
}

bool Game::setup(const std::string& deck0, const std::string& deck1, const std::string& name0, const std::string& name1,
                 std::int64_t seed_val) {
  if (!db || !decks) return false;
  auto i0 = decks->find(deck0), i1 = decks->find(deck1);
  if (i0 == decks->end() || i1 == decks->end()) return false;
  // A deck naming a card the catalogue lacks cannot be built: refuse before touching the state.
  for (const DeckRecord* r : {&i0->second, &i1->second}) {
    for (const auto* list : {&r->basicas, &r->elites, &r->cards})
      for (const auto& id : *list)
        if (!db->find(id)) return false;
    if ((!r->adalid.empty() && !db->find(r->adalid)) || (!r->dominio.empty() && !db->find(r->dominio))) return false;
  }
  // Any seed from 0 up gives a repeatable match, and a negative one asks for a random match.
  // Seeding must come before build_deck, which draws from rng.
  if (seed_val >= 0)
    rng.seed_with(std::uint64_t(seed_val));
  else
    rng.randomize();
  // Resets only the GameState part. Catalogue, decks, controllers, pacer, history and string table
  // stay, so i0 and i1 remain valid.
  static_cast<GameState&>(*this) = GameState{};
  // Two decks of at most 16 cards fit without moving the pool.
  pool.reserve(32);
  const std::string* names[2] = {&name0, &name1};
  const std::string* dn[2] = {&deck0, &deck1};
  const DeckRecord* recs[2] = {&i0->second, &i1->second};
  for (int s = 0; s < 2; ++s) {
    PlayerState ps;
    ps.idx = s;
    ps.nombre = *names[s];
    ps.deck_name = *dn[s];
    ps.life = START_LIFE;
    for (auto* v : {&ps.deck, &ps.hand, &ps.field, &ps.grave, &ps.exhausted}) v->reserve(16);
    // The seat must be in players before build_deck, which stores the finished deck in
    // players[seat].
    players.push_back(std::move(ps));
    build_deck(s, *recs[s]);
  }
  return true;
}

// Controllers, pacer, history, as_written and the attack snapshot are not carried over, so the
// caller attaches what the clone needs. Its generator is freshly seeded, so its rolls do not
// follow those of the source match.
std::unique_ptr<Game> Game::clonar() const {
  // make_unique cannot reach the private constructor, hence the plain new.
  std::unique_ptr<Game> g(new Game(CloneTag{}));
  static_cast<GameState&>(*g) = static_cast<const GameState&>(*this);
  g->db = db;
  g->decks = decks;
  // Shared, not copied: the art and version indices in the cloned cards refer to this table.
  g->strings = strings;
  g->quiet = true;
  return g;
}

}  // namespace engine

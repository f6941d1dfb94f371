/*
 * Turns a live game into JSON as one viewer may see it, and rebuilds a display copy from that JSON
 * at the other end. On the sending side foto writes the whole state and paquete a single value;
 * both go through ref, which replaces a card by {"_c": id} and collects its description once in a
 * "cartas" table. On the receiving side aplicar and leer_paquete load that table first, giving
 * each id a display card, and then resolve the references against it. Answers travel back through
 * codificar_respuesta and respuesta. Inside a process a card within a JSON value is a tagged
 * 4-byte binary, so it cannot be confused with a plain number. The id maps persist between calls,
 * so one object has to serve a whole sequence of messages.
 */
#include "red/instantanea.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace red {

using engine::CardData;
using engine::CardInst;
using engine::Game;
using engine::PlayerState;
using platform::Json;

namespace {

// Binary subtype that marks a JSON binary as a card; carta writes it and es_carta demands it.
constexpr std::uint8_t SUBTIPO_CARTA = 0x43;

// A shared null with static lifetime, so that en can return a reference even when there is nothing
// to refer to.
const Json& nulo() {
  static const Json n;
  return n;
}

// Lookup that tolerates a non-object or a missing key by yielding null; the type checks of the
// callers then reject it like any other wrong value.
const Json& en(const Json& j, std::string_view k) {
  if (!j.is_object()) return nulo();
  auto it = j.find(k);
  return it == j.end() ? nulo() : *it;
}

// A whole number in int range, from an integer or a whole float below 10^15.
bool entero_en(const Json& x, int& out) {
  // True for unsigned numbers too. Without the unsigned test below, 2^64 - 1 would convert to -1
  // and pass the range check.
  if (x.is_number_integer()) {
    std::int64_t n = x.get<std::int64_t>();
    if (x.is_number_unsigned() && x.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<int>::max()))
      return false;
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return false;
    out = int(n);
    return true;
  }
  if (x.is_number_float()) {
    double d = x.get<double>();
    // 3.0 is accepted as 3, while 3.5, NaN and infinities are refused. The range test has to
    // precede the cast, because converting an out-of-range double to int is undefined. On failure
    // `out` keeps its old value, which callers rely on.
    if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) >= 1e15) return false;
    if (d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max()) return false;
    out = int(d);
    return true;
  }
  return false;
}

// A whole float below 10^15 becomes an integer; anything else stays.
Json numero(const Json& x) {
  if (x.is_number_float()) {
    double d = x.get<double>();
    if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 1e15) return Json(std::int64_t(d));
  }
  return x;
}

// Tells whether a key's value is a player number, which valor must turn to the viewer's side.
bool es_clave_jugador(std::string_view k) {
  for (auto c : Estado::CLAVES_JUGADOR)
    if (c == k) return true;
  return false;
}

// Copies a string of at most MAX_TEXTO bytes; a longer one is refused whole rather than cut, and
// `out` stays as it was.
bool texto(const Json& x, std::string& out) {
  if (!x.is_string()) return false;
  const auto& s = x.get_ref<const std::string&>();
  if (s.size() > Estado::MAX_TEXTO) return false;
  out = s;
  return true;
}

// Keywords travel by name, not by enum value; leer_kws is the inverse.
Json kws(const engine::KwList& l) {
  Json a = Json::array();
  for (auto k : l) a.push_back(std::string(engine::kw_name(k)));
  return a;
}

// A value that is no array, or one longer than MAX_LISTA, gives an empty list; elements that are
// not strings are skipped.
engine::KwList leer_kws(const Json& x) {
  engine::KwList l;
  if (!x.is_array() || x.size() > Estado::MAX_LISTA) return l;
  for (const auto& e : x)
    if (e.is_string()) l.add(engine::kw_from_name(e.get_ref<const std::string&>()));
  return l;
}

// Text behind an index of the game's string table; empty when there is no table or the index lies
// past its end.
const std::string& cadena(const Game& g, std::size_t i) {
  static const std::string vacia;
  return g.strings && i < g.strings->size() ? (*g.strings)[i] : vacia;
}

// Sets the card's bit in the set of ids present in the match, 64 to a word: id 70 is bit 6 of word
// 1. A negative cid becomes a huge index and fails the bound check.
void marcar_en_partida(Game& g, const CardData* d) {
  if (!d) return;
  auto i = std::size_t(d->cid);
  if (i < std::size_t(engine::Cid::Count)) g._ids_in_match[i / 64] |= std::uint64_t(1) << (i % 64);
}

// Appends to an object without the duplicate-key search (the caller guarantees distinct keys).
void anadir(Json& obj, std::string k, Json v) {
  // Works on the vector underneath the ordered object, so a repeated key would be stored twice.
  // Callers either use fixed distinct keys, copy them from another object, or check first as foto
  // does for deck names.
  auto& m = obj.get_ref<Json::object_t&>();
  static_cast<std::vector<std::pair<const std::string, Json>>&>(m).emplace_back(std::move(k), std::move(v));
}

}  // namespace

// ---------------------------------------------------------------- tables and markers

const CardData& Estado::OCULTA() {
  // Built once and kept for the life of the process, because display cards hold its address. It
  // serves concealed cards and also those whose id is not in the local card database.
  static const CardData d = [] {
    CardData c;
    c.id = "__oculta";
    c.nombre = "Carta oculta";
    c.tipo = engine::Tipo::Unidad;
    c.tipo_text = "unidad";
    c.fuerza = 0;
    c.raw = Json{{"id", "__oculta"},    {"nombre", "Carta oculta"},  {"tipo", "unidad"},
                 {"fuerza", 0},         {"ideales", Json::array()},  {"efectos", Json::array()}};
    return c;
  }();
  return d;
}

// Field values of a card in its initial state. For the fields carta_entrada writes only when they
// differ, the value here is the one it leaves out, so the two must change together.
const Json& Estado::defectos() {
  static const Json t = [] {
    Json d = Json::object();
    auto arr = Json::array();
    auto obj = Json::object();
    d["uid"] = 0;
    d["owner"] = 0;
    d["controller"] = 0;
    d["elite"] = false;
    d["base"] = 0;
    d["bonus_perm"] = 0;
    d["curse"] = 0;
    d["temp_turn"] = 0;
    d["temp_battle"] = 0;
    d["damage"] = 0;
    d["kw_perm"] = arr;
    d["kw_turn"] = arr;
    d["silenced_battle"] = false;
    d["no_effects"] = false;
    d["aguante_used"] = false;
    d["marcada"] = false;
    d["kazi_objetivo"] = nullptr;
    d["aguante_cap"] = false;
    d["blind"] = 0;
    d["entered_turn"] = -1;
    d["exhaust_return_round"] = -1;
    d["desafio_used"] = false;
    d["attacked_turn"] = -1;
    d["sacrificada"] = false;
    d["dying"] = false;
    d["kw_psv"] = arr;
    d["temp_round"] = 0;
    d["copy_id"] = "";
    d["copy_turn"] = -1;
    d["lugar_turn"] = "";
    d["lugar_perm"] = "";
    d["doms"] = arr;
    d["no_play_turn"] = -1;
    d["immune_letal_turn"] = -1;
    d["no_der_battle"] = false;
    d["no_aguante_battle"] = false;
    d["never_return"] = false;
    d["en_zona"] = -1;
    d["arte"] = "";
    d["nota"] = 0.0;
    d["nota_version"] = "";
    d["flags"] = obj;
    return d;
  }();
  return t;
}

// Packs the uid with the high byte first: 258 becomes 00 00 01 02. Zero and negative uids give
// null, which is how "no card" is written.
Json Estado::carta(int uid) {
  if (uid <= 0) return nullptr;
  auto u = std::uint32_t(uid);
  return Json::binary({std::uint8_t(u >> 24), std::uint8_t(u >> 16), std::uint8_t(u >> 8), std::uint8_t(u)},
                      SUBTIPO_CARTA);
}

// Subtype and length must both match, so uid_de can read four bytes without further checks.
bool Estado::es_carta(const Json& x) {
  if (!x.is_binary()) return false;
  const auto& b = x.get_binary();
  return b.has_subtype() && b.subtype() == SUBTIPO_CARTA && b.size() == 4;
}

// Inverse of carta. Returns 0 for anything that is not a card, and for a pattern above the int
// range, which would otherwise turn negative.
int Estado::uid_de(const Json& x) {
  if (!es_carta(x)) return 0;
  const auto& b = x.get_binary();
  std::uint32_t u = std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
  return u > std::uint32_t(std::numeric_limits<int>::max()) ? 0 : int(u);
}

// An empty optional stands for "not a whole number", which keeps 0 usable as a real answer.
std::optional<int> Estado::entero(const Json& x) {
  int n = 0;
  if (!red::entero_en(x, n)) return std::nullopt;
  return n;
}

Json Estado::valor_evento(const engine::Event& e) {
  Json d = engine::event_details(e);
  // Under these keys the event details hold bare uids. Turning them into card values lets paquete
  // recognise them and apply the hiding rules; as plain integers they would go out unchanged.
  for (const char* k : {"c", "a", "d", "win", "lose", "f"}) {
    auto it = d.find(k);
    if (it != d.end() && it->is_number_integer()) *it = carta(it->get<int>());
  }
  return d;
}

// Every viewer other than 1 counts as player 0.
Estado::Estado(int viewer, bool espectador_) : v(viewer == 1 ? 1 : 0), espectador(espectador_) {}

// ---------------------------------------------------------------- server side

void Estado::marcar_ocultas(const Game& g) {
  // Indexed by uid; uids start at 1, hence the extra element.
  es_oculta_.assign(g.pool.size() + 1, 0);
  std::size_t np = std::min<std::size_t>(g.players.size(), 2);
  for (std::size_t p = 0; p < np; ++p) {
    const PlayerState& pl = g.players[p];
    // Both decks are concealed, the viewer's own included, since their order is not known to
    // anyone at the table.
    for (int u : pl.deck)
      if (g.valid(u)) es_oculta_[u] = 1;
    // The viewer sees their own hand; a spectator sees neither.
    if (int(p) != v || espectador)
      for (int u : pl.hand)
        if (g.valid(u)) es_oculta_[u] = 1;
  }
}

// The negative id a concealed card was given, or 0 when it has none or the uid is out of range.
int Estado::oculta_de(int uid) const {
  return uid > 0 && std::size_t(uid) < ocultas_.size() ? ocultas_[uid] : 0;
}

// Returns the reference to a card and, the first time in a message, adds its entry to the table.
// In escrita_ 0 means not yet written, 1 written as concealed and 2 written in full. An invalid
// uid gives null.
Json Estado::ref(int uid) {
  if (!g_ || !g_->valid(uid)) return nullptr;
  const CardInst& c = g_->card(uid);
  if (!revelar && es_oculta_[uid]) {
    int& id = ocultas_[uid];
    // foto numbers decks and hands by position beforehand; a concealed card without such a number
    // gets the next one here, starting at -90001. The counter is not reset by foto, so these
    // numbers do not repeat.
    if (id == 0) id = -(90000 + ++extra_);
    if (!escrita_[uid]) {
      escrita_[uid] = 1;
      // The entry holds only the mark and the owner; the card's real uid and its record stay out
      // of the message.
      Json e = Json::object();
      anadir(e, "oculta", true);
      anadir(e, "owner", swap(c.owner));
      entradas_.emplace_back(std::to_string(id), std::move(e));
    }
    Json r = Json::object();
    anadir(r, "_c", id);
    return r;
  }
  if (escrita_[uid] != 2) {
    // Reserve the place first: a card whose fields lead back to itself is written once.
    escrita_[uid] = 2;
    // An index and not a reference: carta_entrada may call ref for another card, which appends to
    // entradas_ and can move its storage. With A aiming at B and B at A, the inner call finds A
    // already marked and just returns its id.
    std::size_t i = entradas_.size();
    entradas_.emplace_back(std::to_string(uid), Json::object());
    Json e = carta_entrada(c);
    entradas_[i].second = std::move(e);
  }
  Json r = Json::object();
  anadir(r, "_c", uid);
  return r;
}

// Describes a visible card. The id, owner and controller are always written, everything else only
// when it differs from its default, so the reader has to start from a fresh card.
Json Estado::carta_entrada(const CardInst& c) {
  const Game& g = *g_;
  Json e = Json::object();
  anadir(e, "id", c.data ? c.data->id : std::string());
  if (c.copy_data) anadir(e, "copy_data_id", c.copy_data->id);
  auto i = [&](const char* k, int x, int def) {
    if (x != def) anadir(e, k, x);
  };
  auto b = [&](const char* k, bool x) {
    if (x) anadir(e, k, true);
  };
  auto kw = [&](const char* k, const engine::KwList& l) {
    if (!l.empty()) anadir(e, k, kws(l));
  };
  auto s = [&](const char* k, std::string_view x) {
    if (!x.empty()) anadir(e, k, std::string(x));
  };
  i("uid", c.uid, 0);
  anadir(e, "owner", swap(c.owner));
  anadir(e, "controller", swap(c.controller));
  b("elite", c.elite);
  i("base", c.base, 0);
  i("bonus_perm", c.bonus_perm, 0);
  i("curse", c.curse, 0);
  i("temp_turn", c.temp_turn, 0);
  i("temp_battle", c.temp_battle, 0);
  i("damage", c.damage, 0);
  kw("kw_perm", c.kw_perm);
  kw("kw_turn", c.kw_turn);
  b("silenced_battle", c.silenced_battle);
  b("no_effects", c.no_effects);
  b("aguante_used", c.aguante_used);
  b("marcada", c.marcada);
  // This may add the target's own entry to the table, with the same hiding rules as any other
  // reference.
  if (c.kazi_objetivo != 0 && g.valid(c.kazi_objetivo)) {
    Json r = ref(c.kazi_objetivo);
    anadir(e, "kazi_objetivo", std::move(r));
  }
  b("aguante_cap", c.aguante_cap);
  i("blind", c.blind, 0);
  i("entered_turn", c.entered_turn, -1);
  i("exhaust_return_round", c.exhaust_return_round, -1);
  b("sacrificada", c.sacrificada);
  b("dying", c.dying);
  kw("kw_psv", c.kw_psv);
  i("temp_round", c.temp_round, 0);
  s("copy_id", c.copy_id());
  i("copy_turn", c.copy_turn, -1);
  s("lugar_turn", engine::region_name(c.lugar_turn));
  s("lugar_perm", engine::region_name(c.lugar_perm));
  if (c.doms.n) {
    Json a = Json::array();
    // Null slots are skipped, so the list may be shorter than the stored count.
    for (std::uint8_t k = 0; k < c.doms.n; ++k)
      if (c.doms.d[k]) a.push_back(c.doms.d[k]->id);
    anadir(e, "doms", std::move(a));
  }
  i("no_play_turn", c.no_play_turn, -1);
  i("immune_letal_turn", c.immune_letal_turn, -1);
  b("no_der_battle", c.no_der_battle);
  b("no_aguante_battle", c.no_aguante_battle);
  i("en_zona", c.en_zona, -1);
  s("arte", cadena(g, c.arte));
  if (c.nota != 0.0f) anadir(e, "nota", double(c.nota));
  s("nota_version", cadena(g, c.nota_version));
  const engine::CardFlags& f = c.flags;
  // -1 means unset for the two turn fields; the object is left out altogether when no flag is set.
  if (f.pyro || f.meleste || f.eolith_t != -1 || f.valkar_t != -1) {
    Json o = Json::object();
    if (f.pyro) anadir(o, "pyro", true);
    if (f.meleste) anadir(o, "meleste", true);
    if (f.eolith_t != -1) anadir(o, "eolith_t", f.eolith_t);
    if (f.valkar_t != -1) anadir(o, "valkar_t", f.valkar_t);
    anadir(e, "flags", std::move(o));
  }
  return e;
}

// One element per uid, in order. An invalid uid becomes null, which the reader drops from its
// list.
Json Estado::lista(const std::vector<int>& l) {
  Json a = Json::array();
  a.get_ref<Json::array_t&>().reserve(l.size());
  for (int u : l) a.push_back(ref(u));
  return a;
}

// Copies a value for the viewer: cards become references, and player numbers are turned to the
// viewer's side. Binaries that are not cards, and anything nested too deeply, become null.
Json Estado::valor(const Json& x, int depth) {
  if (depth > MAX_PROFUNDIDAD * 2) return nullptr;
  if (x.is_binary()) return es_carta(x) ? ref(uid_de(x)) : Json();
  if (x.is_array()) {
    Json a = Json::array();
    for (const auto& e : x) a.push_back(valor(e, depth + 1));
    return a;
  }
  if (x.is_object()) {
    Json o = Json::object();
    for (auto it = x.begin(); it != x.end(); ++it) {
      if (it->is_number_integer() && es_clave_jugador(it.key())) {
        std::int64_t n = it->get<std::int64_t>();
        // Only 0 and 1 are players. Other numbers under such a key, for instance -1 or 2, pass
        // unchanged.
        anadir(o, it.key(), (n == 0 || n == 1) ? Json(swap(int(n))) : *it);
      } else {
        anadir(o, it.key(), valor(*it, depth + 1));
      }
    }
    return o;
  }
  return x;
}

Json Estado::foto(const Game& g, int viewer) {
  // Kept after the call, since paquete falls back on it when given no game; the game must
  // therefore outlive such calls.
  g_ = &g;
  v = viewer == 1 ? 1 : 0;
  revelar = false;
  entradas_.clear();
  escrita_.assign(g.pool.size() + 1, 0);
  ocultas_.assign(g.pool.size() + 1, 0);
  marcar_ocultas(g);
  std::size_t np = std::min<std::size_t>(g.players.size(), 2);
  for (std::size_t p = 0; p < np; ++p) {
    const PlayerState& pl = g.players[p];
    int lado = swap(int(p)) + 1;
    // Ids of concealed cards tell a position, not a card. With lado 2, deck index 0 is -(1 + 0 +
    // 2000) = -2001 and hand index 2 is -(600 + 2 + 2000) = -2602. The 600 keeps hands apart from
    // decks of up to 599 cards. This must come before the first ref, which would otherwise hand
    // out a fallback number.
    for (std::size_t i = 0; i < pl.deck.size(); ++i)
      if (g.valid(pl.deck[i])) ocultas_[pl.deck[i]] = -(1 + int(i) + 1000 * lado);
    if (int(p) != v || espectador)
      for (std::size_t i = 0; i < pl.hand.size(); ++i)
        if (g.valid(pl.hand[i])) ocultas_[pl.hand[i]] = -(600 + int(i) + 1000 * lado);
  }

  Json s = Json::object();
  anadir(s, "r", g.round_num);
  anadir(s, "sd", g.start_day);
  anadir(s, "dia", g.is_day);
  anadir(s, "cur", swap(g.current));
  anadir(s, "first", swap(g.first));
  anadir(s, "tc", g.turn_count);
  anadir(s, "win", swap(g.winner));
  anadir(s, "venursh", g.venursh_turn);
  anadir(s, "dado", g.last_roll);

  Json jug = Json::array();
  for (int k = 0; k < int(np); ++k) {
    // The viewer comes first: for viewer 1 the order is player 1, then player 0. The reader
    // numbers players by their place in this array.
    int p = v == 0 ? k : 1 - k;
    if (p >= int(np)) continue;
    const PlayerState& pl = g.players[p];
    Json j = Json::object();
    anadir(j, "idx", swap(pl.idx));
    anadir(j, "nombre", pl.nombre);
    anadir(j, "deck_name", pl.deck_name);
    anadir(j, "life", pl.life);
    anadir(j, "deck", lista(pl.deck));
    anadir(j, "hand", lista(pl.hand));
    anadir(j, "field", lista(pl.field));
    anadir(j, "grave", lista(pl.grave));
    anadir(j, "exhausted", lista(pl.exhausted));
    Json doms = Json::array();
    doms.push_back(ref(pl.dominios[0]));
    doms.push_back(ref(pl.dominios[1]));
    anadir(j, "dominios", std::move(doms));
    anadir(j, "last_entered", ref(pl.last_entered));
    anadir(j, "last_destroyed_battle", ref(pl.last_destroyed_battle));
    anadir(j, "next_ally_veloz", pl.next_ally_veloz);
    anadir(j, "restrict6", pl.restrict6);
    anadir(j, "plus1_turn", pl.plus1_turn);
    anadir(j, "meleste_hecho", pl.meleste_hecho);
    jug.push_back(std::move(j));
  }
  anadir(s, "jug", std::move(jug));

  // Stays an empty object outside combat, which the reader takes as "no combat".
  Json combate = Json::object();
  if (g.combat.active) {
    anadir(combate, "side", swap(g.combat.side));
    Json slots = Json::array();
    for (const auto& sl : g.combat) {
      Json o = Json::object();
      anadir(o, "a", ref(sl.a));
      anadir(o, "d", ref(sl.d));
      anadir(o, "zone", sl.zone);
      anadir(o, "forced", sl.forced);
      slots.push_back(std::move(o));
    }
    anadir(combate, "slots", std::move(slots));
  }
  anadir(s, "combate", std::move(combate));

  Json mazos = Json::object();
  for (std::size_t p = 0; p < np; ++p) {
    const std::string& n = g.players[p].deck_name;
    // Two players may use decks of the same name; anadir does not look for duplicates, so the
    // second is skipped here.
    if (mazos.contains(n)) continue;
    const engine::DeckRecord* d = nullptr;
    if (g.decks) {
      auto it = g.decks->find(n);
      if (it != g.decks->end()) d = &it->second;
    }
    Json m = Json::object();
    // A deck name not found in the table is still listed, with empty texts.
    anadir(m, "adalid", d ? d->adalid : std::string());
    anadir(m, "dominio", d ? d->dominio : std::string());
    anadir(mazos, n, std::move(m));
  }
  anadir(s, "mazos", std::move(mazos));

  // Has to come after every list and reference above, because each of them may add entries. Keys
  // are distinct since ref writes a card only once per message.
  Json cartas = Json::object();
  for (auto& [k, e] : entradas_) anadir(cartas, std::move(k), std::move(e));
  entradas_.clear();
  anadir(s, "cartas", std::move(cartas));
  return s;
}

// Packs one value together with the cards it mentions. Without a game it uses the one from the
// last call; if there never was one, every card becomes null.
Json Estado::paquete(const Json& valor_, int viewer, bool revelar_cartas, const Game* g) {
  if (g) g_ = g;
  v = viewer == 1 ? 1 : 0;
  if (g_) {
    marcar_ocultas(*g_);
    escrita_.assign(g_->pool.size() + 1, 0);
    // Enlarged but not cleared: concealed cards keep the ids of the last foto, under which the
    // receiver already knows them. New elements cover cards created since then.
    if (ocultas_.size() < g_->pool.size() + 1) ocultas_.resize(g_->pool.size() + 1, 0);
  }
  entradas_.clear();
  // While set, ref writes concealed cards in full under their real uid. It is restored right after
  // the value is converted, so that later calls conceal again.
  revelar = revelar_cartas;
  Json x = valor(valor_, 0);
  revelar = false;
  Json cartas = Json::object();
  for (auto& [k, e] : entradas_) anadir(cartas, std::move(k), std::move(e));
  entradas_.clear();
  Json pq = Json::object();
  anadir(pq, "v", std::move(x));
  anadir(pq, "cartas", std::move(cartas));
  return pq;
}

// Returns the uid only if the card lies in a player's zones or in a combat slot, else 0. Being in
// the pool is not enough.
int Estado::buscar(const Game& g, int uid) {
  if (uid <= 0) return 0;
  for (const auto& pl : g.players) {
    for (const auto* l : {&pl.hand, &pl.field, &pl.deck, &pl.grave, &pl.exhausted})
      for (int u : *l)
        if (u == uid) return uid;
    if (pl.dominios[0] == uid || pl.dominios[1] == uid) return uid;
  }
  for (const auto& sl : g.combat)
    if (sl.a == uid || sl.d == uid) return uid;
  return 0;
}

namespace {
// Reads a client's answer against the real game: {"_c": 12} becomes card 12 if buscar finds it,
// else null. Ids of concealed cards are negative, so they also end as null.
Json respuesta_en(const Game& g, const Json& x, int depth) {
  if (depth > Estado::MAX_PROFUNDIDAD) return nullptr;
  if (x.is_object()) {
    if (x.size() == 1 && x.begin().key() == "_c") {
      int id = 0;
      if (!entero_en(x.begin().value(), id)) return nullptr;
      return Estado::carta(Estado::buscar(g, id));
    }
    Json o = Json::object();
    for (auto it = x.begin(); it != x.end(); ++it) anadir(o, it.key(), respuesta_en(g, *it, depth + 1));
    return o;
  }
  if (x.is_array()) {
    Json a = Json::array();
    for (const auto& e : x) a.push_back(respuesta_en(g, e, depth + 1));
    return a;
  }
  // Incoming binaries are dropped, so a card value in the result can only come from a checked
  // reference.
  if (x.is_binary()) return nullptr;
  return numero(x);
}
}  // namespace

Json Estado::respuesta(const Game& g, const Json& x, int) { return respuesta_en(g, x, 0); }

// ---------------------------------------------------------------- client side

int Estado::local(int id) const {
  auto it = cartas_.find(id);
  return it == cartas_.end() ? 0 : it->second;
}

int Estado::remoto(int display_uid) const {
  return display_uid > 0 && std::size_t(display_uid) < remotos_.size() ? remotos_[display_uid] : 0;
}

// Accepts exactly {"_c": n} with n other than 0, and returns the display uid, or 0 if the id is
// unknown or its card is no longer in the bound game's pool. A game must be bound by vincular
// beforehand.
int Estado::leer_ref(const Json& x) const {
  if (!x.is_object() || x.size() != 1) return 0;
  auto it = x.find("_c");
  if (it == x.end()) return 0;
  int id = 0;
  if (!entero_en(*it, id) || id == 0) return 0;
  int u = local(id);
  return g_cli_ && g_cli_->valid(u) ? u : 0;
}

void Estado::vincular(Game& g) {
  // The cache belongs to one display copy; one that was replaced or emptied starts afresh.
  if (g_cli_ != &g || g.pool.size() + 1 < remotos_.size()) {
    cartas_.clear();
    remotos_.assign(g.pool.size() + 1, 0);
    g_cli_ = &g;
  }
  if (remotos_.empty()) remotos_.assign(g.pool.size() + 1, 0);
}

// Fills a display card from its table entry. Values of the wrong type or out of range are ignored
// and leave the field at its default.
void Estado::leer_carta(Game& g, CardInst& c, const Json& e) {
  if (json_oculta(e)) {
    // A concealed entry sets only the record and the side, with side 0 when the owner is missing
    // or invalid.
    int o = 0;
    if (!entero_en(en(e, "owner"), o) || (o != 0 && o != 1)) o = 0;
    c.data = &OCULTA();
    c.owner = c.controller = o;
    return;
  }
  int uid = c.uid;
  // Cleared first because the entry omits defaults: a damage that went back to 0 is simply absent
  // and would otherwise linger. The display uid is put back, as it is the card's place in the
  // pool.
  c = CardInst{};
  c.uid = uid;
  const CardData* d = nullptr;
  std::string id;
  if (texto(en(e, "id"), id) && g.db) d = g.db->find(id);
  // An id unknown to the local database shows as a concealed card, so the record pointer is not
  // null.
  c.data = d ? d : &OCULTA();
  if (texto(en(e, "copy_data_id"), id) && g.db) c.copy_data = g.db->find(id);
  marcar_en_partida(g, d);
  marcar_en_partida(g, c.copy_data);

  for (auto it = e.begin(); it != e.end(); ++it) {
    const std::string& k = it.key();
    const Json& x = *it;
    int n = 0;
    auto ent = [&](int& f) {
      // Goes through `n` so that a rejected value cannot touch the field.
      if (entero_en(x, n)) f = n;
    };
    auto bol = [&](bool& f) {
      if (x.is_boolean()) f = x.get<bool>();
    };
    if (k == "owner" || k == "controller") {
      if (entero_en(x, n) && (n == 0 || n == 1)) (k == "owner" ? c.owner : c.controller) = n;
    } else if (k == "elite") bol(c.elite);
    else if (k == "base") ent(c.base);
    else if (k == "bonus_perm") ent(c.bonus_perm);
    else if (k == "curse") ent(c.curse);
    else if (k == "temp_turn") ent(c.temp_turn);
    else if (k == "temp_battle") ent(c.temp_battle);
    else if (k == "damage") ent(c.damage);
    else if (k == "kw_perm") c.kw_perm = leer_kws(x);
    else if (k == "kw_turn") c.kw_turn = leer_kws(x);
    else if (k == "silenced_battle") bol(c.silenced_battle);
    else if (k == "no_effects") bol(c.no_effects);
    else if (k == "aguante_used") bol(c.aguante_used);
    else if (k == "marcada") bol(c.marcada);
    else if (k == "kazi_objetivo") c.kazi_objetivo = leer_ref(x);
    else if (k == "aguante_cap") bol(c.aguante_cap);
    else if (k == "blind") ent(c.blind);
    else if (k == "entered_turn") ent(c.entered_turn);
    else if (k == "exhaust_return_round") ent(c.exhaust_return_round);
    else if (k == "sacrificada") bol(c.sacrificada);
    else if (k == "dying") bol(c.dying);
    else if (k == "kw_psv") c.kw_psv = leer_kws(x);
    else if (k == "temp_round") ent(c.temp_round);
    else if (k == "copy_turn") ent(c.copy_turn);
    else if (k == "lugar_turn" || k == "lugar_perm") {
      std::string r;
      if (texto(x, r)) (k == "lugar_turn" ? c.lugar_turn : c.lugar_perm) = engine::region_from_name(r);
    } else if (k == "doms") {
      // Ids missing from the local database are skipped; an oversized list is ignored whole.
      if (x.is_array() && x.size() <= MAX_LISTA)
        for (const auto& di : x) {
          std::string r;
          const CardData* dd = texto(di, r) && g.db ? g.db->find(r) : nullptr;
          if (dd) c.doms.add(dd);
        }
    } else if (k == "no_play_turn") ent(c.no_play_turn);
    else if (k == "immune_letal_turn") ent(c.immune_letal_turn);
    else if (k == "no_der_battle") bol(c.no_der_battle);
    else if (k == "no_aguante_battle") bol(c.no_aguante_battle);
    else if (k == "en_zona") ent(c.en_zona);
    else if (k == "arte" || k == "nota_version") {
      std::string r;
      // Texts are stored as indexes into this game's own string table; cadena does the reverse
      // lookup when sending.
      if (texto(x, r)) (k == "arte" ? c.arte : c.nota_version) = std::uint16_t(g.intern(r));
    } else if (k == "nota") {
      if (x.is_number()) {
        double f = x.get<double>();
        // The bound also keeps the value well inside float range before narrowing.
        if (std::isfinite(f) && std::fabs(f) < 1e6) c.nota = float(f);
      }
    } else if (k == "flags") {
      if (x.is_object()) {
        if (en(x, "pyro").is_boolean()) c.flags.pyro = en(x, "pyro").get<bool>();
        if (en(x, "meleste").is_boolean()) c.flags.meleste = en(x, "meleste").get<bool>();
        if (entero_en(en(x, "eolith_t"), n)) c.flags.eolith_t = n;
        if (entero_en(en(x, "valkar_t"), n)) c.flags.valkar_t = n;
      }
    }
    // "uid" stays the display uid; "id", "copy_data_id", "copy_id" and unknown keys are read above
    // or ignored.
  }
}

bool Estado::json_oculta(const Json& e) {
  const Json& o = en(e, "oculta");
  return o.is_boolean() && o.get<bool>();
}

// Creates or updates the display cards of a table. Entries with an unusable key or value are
// skipped, though they still count towards MAX_TABLA.
void Estado::cargar_tabla(Game& g, const Json& t) {
  if (!t.is_object()) return;
  vincular(g);
  // First every instance, so that entries referring to each other find one another.
  std::vector<std::pair<int, const Json*>> leidas;
  std::size_t n = 0;
  for (auto it = t.begin(); it != t.end() && n < MAX_TABLA; ++it, ++n) {
    if (!it->is_object()) continue;
    const std::string& k = it.key();
    int id = 0;
    auto [p, ec] = std::from_chars(k.data(), k.data() + k.size(), id);
    // The whole key must be a non-zero number: "-2001" passes, "12x" and "0" do not.
    if (ec != std::errc() || p != k.data() + k.size() || id == 0) continue;
    int u = local(id);
    if (!g.valid(u)) {
      // A full cache refuses new ids only; cards already known are still updated.
      if (cartas_.size() >= MAX_CACHE) continue;
      CardInst c;
      // Display uids follow the pool's order, starting at 1, and are unrelated to the server's. A
      // concealed card that is later revealed arrives under its positive id and so gets a second
      // display card.
      c.uid = int(g.pool.size()) + 1;
      c.data = &OCULTA();
      g.pool.push_back(c);
      u = c.uid;
      cartas_[id] = u;
      if (remotos_.size() <= std::size_t(u)) remotos_.resize(std::size_t(u) + 1, 0);
      remotos_[u] = id;
      // Keeps the game's uid counter from falling behind the cards added here.
      if (g._uid < u) g._uid = u;
    }
    leidas.emplace_back(u, &*it);
  }
  // Cards are looked up again by uid, since push_back above may have moved the pool.
  for (auto [u, e] : leidas) leer_carta(g, g.card(u), *e);
}

// Reads a received value, turning references into card values with display uids; unknown cards,
// binaries and excessive depth give null. Player numbers were already turned by the sender.
Json Estado::leer(const Json& x, int depth) const {
  if (depth > MAX_PROFUNDIDAD) return nullptr;
  if (x.is_object()) {
    if (x.size() == 1 && x.begin().key() == "_c") return carta(leer_ref(x));
    Json o = Json::object();
    for (auto it = x.begin(); it != x.end(); ++it) anadir(o, it.key(), leer(*it, depth + 1));
    return o;
  }
  if (x.is_array()) {
    Json a = Json::array();
    for (const auto& e : x) a.push_back(leer(e, depth + 1));
    return a;
  }
  if (x.is_binary()) return nullptr;
  return numero(x);
}

Json Estado::leer_paquete(Game& g, const Json& pq) {
  vincular(g);
  // The table goes first, so that references in the value find cards this very message introduces.
  // Without a table they resolve against earlier ones.
  if (pq.is_object() && pq.contains("cartas")) cargar_tabla(g, pq["cartas"]);
  return leer(en(pq, "v"), 0);
}

// Prepares a local answer for the server by replacing display uids with the server's ids. A card
// the server never named becomes null.
Json Estado::codificar_respuesta(const Json& x) const {
  if (es_carta(x)) {
    int id = remoto(uid_de(x));
    if (id == 0) return nullptr;
    Json r = Json::object();
    anadir(r, "_c", id);
    return r;
  }
  if (x.is_binary()) return nullptr;
  if (x.is_array()) {
    Json a = Json::array();
    for (const auto& e : x) a.push_back(codificar_respuesta(e));
    return a;
  }
  if (x.is_object()) {
    Json o = Json::object();
    for (auto it = x.begin(); it != x.end(); ++it) anadir(o, it.key(), codificar_respuesta(*it));
    return o;
  }
  return x;
}

// Updates the display copy from a foto. Missing or malformed parts keep their previous value,
// except combat, which is rebuilt every time.
void Estado::aplicar(Game& g, const Json& s) {
  if (!s.is_object()) return;
  vincular(g);
  if (s.contains("cartas")) cargar_tabla(g, s["cartas"]);
  int n = 0;
  if (entero_en(en(s, "r"), n)) g.round_num = n;
  if (en(s, "sd").is_boolean()) g.start_day = en(s, "sd").get<bool>();
  if (en(s, "dia").is_boolean()) g.is_day = en(s, "dia").get<bool>();
  if (entero_en(en(s, "cur"), n) && (n == 0 || n == 1)) g.current = n;
  if (entero_en(en(s, "first"), n) && (n == 0 || n == 1)) g.first = n;
  if (entero_en(en(s, "tc"), n)) g.turn_count = n;
  // -1 to 2 are the accepted results; anything else leaves the present one.
  if (entero_en(en(s, "win"), n) && n >= -1 && n <= 2) g.winner = n;
  if (entero_en(en(s, "venursh"), n)) g.venursh_turn = n;
  if (entero_en(en(s, "dado"), n) && n >= 0 && n <= 6) g.last_roll = n;

  const Json& mazos = en(s, "mazos");
  if (mazos.is_object() && !mazos.empty() && mazos.size() <= 4) {
    // The deck table may be shared: it is replaced by a changed copy, and only when it changes.
    std::shared_ptr<engine::DeckMap> nuevo;
    for (auto it = mazos.begin(); it != mazos.end(); ++it) {
      if (it.key().size() > MAX_TEXTO || !it->is_object()) continue;
      std::string adalid, dominio;
      const engine::DeckRecord* viejo = nullptr;
      if (g.decks)
        if (auto f = g.decks->find(it.key()); f != g.decks->end()) viejo = &f->second;
      // A missing or malformed text keeps the known one. `viejo` stays valid through the loop
      // because the old table is not released until the end.
      if (!texto(en(*it, "adalid"), adalid)) adalid = viejo ? viejo->adalid : "";
      if (!texto(en(*it, "dominio"), dominio)) dominio = viejo ? viejo->dominio : "";
      if (viejo && viejo->adalid == adalid && viejo->dominio == dominio) continue;
      if (!nuevo) nuevo = g.decks ? std::make_shared<engine::DeckMap>(*g.decks) : std::make_shared<engine::DeckMap>();
      engine::DeckRecord& d = (*nuevo)[it.key()];
      if (d.nombre.empty()) d.nombre = it.key();
      d.adalid = adalid;
      d.dominio = dominio;
    }
    if (nuevo) g.decks = std::move(nuevo);
  }

  // The display copy may start without players; both must exist before they are indexed below.
  while (g.players.size() < 2) {
    g.players.emplace_back();
    g.players.back().idx = int(g.players.size()) - 1;
  }
  const Json& jug = en(s, "jug");
  if (jug.is_array())
    for (int k = 0; k < 2 && k < int(jug.size()); ++k) {
      const Json& j = jug[std::size_t(k)];
      if (!j.is_object()) continue;
      PlayerState& pl = g.players[std::size_t(k)];
      // A malformed or oversized list leaves the old one in place; within a good list, references
      // that do not resolve are dropped, so positions may shift.
      auto lista_de = [&](const char* key, std::vector<int>& out) {
        const Json& x = en(j, key);
        if (!x.is_array() || x.size() > MAX_LISTA) return;
        out.clear();
        for (const auto& e : x)
          if (int u = leer_ref(e)) out.push_back(u);
      };
      std::string t;
      if (texto(en(j, "nombre"), t)) pl.nombre = t;
      if (texto(en(j, "deck_name"), t)) pl.deck_name = t;
      if (entero_en(en(j, "life"), n)) pl.life = n;
      lista_de("deck", pl.deck);
      lista_de("hand", pl.hand);
      lista_de("field", pl.field);
      lista_de("grave", pl.grave);
      lista_de("exhausted", pl.exhausted);
      const Json& dm = en(j, "dominios");
      // A shorter array clears the remaining places; one with more than two elements is ignored.
      if (dm.is_array() && dm.size() <= 2)
        for (std::size_t i = 0; i < 2; ++i) pl.dominios[i] = i < dm.size() ? leer_ref(dm[i]) : 0;
      if (j.contains("last_entered")) pl.last_entered = leer_ref(j["last_entered"]);
      if (j.contains("last_destroyed_battle")) pl.last_destroyed_battle = leer_ref(j["last_destroyed_battle"]);
      if (en(j, "next_ally_veloz").is_boolean()) pl.next_ally_veloz = en(j, "next_ally_veloz").get<bool>();
      if (entero_en(en(j, "restrict6"), n)) pl.restrict6 = n;
      if (entero_en(en(j, "plus1_turn"), n)) pl.plus1_turn = n;
      if (en(j, "meleste_hecho").is_boolean()) pl.meleste_hecho = en(j, "meleste_hecho").get<bool>();
      pl.idx = k;
    }

  // Starts inactive, so a state with an empty or missing "combate" ends the combat shown.
  engine::Combat cb;
  const Json& c = en(s, "combate");
  if (c.is_object() && !c.empty()) {
    cb.active = true;
    if (entero_en(en(c, "side"), n) && (n == 0 || n == 1)) cb.side = n;
    const Json& slots = en(c, "slots");
    if (slots.is_array())
      for (std::size_t i = 0; i < slots.size() && cb.n < int(cb.slots.size()); ++i) {
        const Json& o = slots[i];
        engine::CombatSlot sl;
        sl.a = leer_ref(en(o, "a"));
        sl.d = leer_ref(en(o, "d"));
        // A slot needs a valid zone and a known attacker; an unknown or absent defender is allowed
        // and stays 0. Skipped slots do not use up room in the array.
        if (!entero_en(en(o, "zone"), n) || (n != 0 && n != 1) || sl.a == 0) continue;
        sl.zone = n;
        if (en(o, "forced").is_boolean()) sl.forced = en(o, "forced").get<bool>();
        cb.slots[std::size_t(cb.n++)] = sl;
      }
  }
  g.combat = cb;
}

}  // namespace red

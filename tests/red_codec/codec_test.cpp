// The per-viewer codec: what each seat may see, the display copy it rebuilds, and what a hostile
// peer can (not) do to that copy.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "../engine/sim.h"
#include "red/instantanea.h"

namespace {

using engine::Game;
using platform::Json;
using red::Estado;

// The function-local static is built on the first call and handed out by reference, so the tests
// below share one set of decks and one card database.
const engine::sim::RandomDecks& mazos() {
  static engine::sim::RandomDecks r = engine::sim::random_decks(12, 77);
  return r;
}

// Every positive id the text names: card references, table keys and "uid" values.
void ids_nombrados(const Json& x, std::set<int>& out) {
  // Walks the whole tree, since a card reference may sit at any depth. Negative ids are collected
  // as well; fuga discards them with its u > 0 test.
  if (x.is_object()) {
    for (auto it = x.begin(); it != x.end(); ++it) {
      if ((it.key() == "_c" || it.key() == "uid") && it->is_number_integer()) out.insert(it->get<int>());
      ids_nombrados(*it, out);
    }
    // In the card table the ids are the keys, as text, and the loop above does not read keys as
    // ids. atoi turns "-2600" into -2600.
    if (auto c = x.find("cartas"); c != x.end() && c->is_object())
      for (auto it = c->begin(); it != c->end(); ++it) out.insert(std::atoi(it.key().c_str()));
  } else if (x.is_array()) {
    for (const auto& e : x) ids_nombrados(e, out);
  }
}

// The uids a viewer must not learn: both decks, and the hands it may not see.
std::set<int> prohibidas(const Game& g, int v, bool espectador) {
  // Built from the live match at the moment of the call, so it has to be taken in the same state
  // as the text it is checked against. For player 0 it holds both decks and hand 1; for a
  // spectator in seat 0, hand 0 joins them.
  std::set<int> s;
  for (int p = 0; p < 2; ++p) {
    s.insert(g.players[p].deck.begin(), g.players[p].deck.end());
    if (p != v || espectador) s.insert(g.players[p].hand.begin(), g.players[p].hand.end());
  }
  return s;
}

std::string fuga(const Json& j, const std::set<int>& prohib) {
  std::set<int> ids;
  ids_nombrados(j, ids);
  for (int u : ids)
    if (u > 0 && prohib.count(u)) return "uid " + std::to_string(u) + " leaked";
  return "";
}

// The display copy against the live match seen from seat v.
std::string compara(const Game& live, const Game& d, const Estado& e, int v, bool espectador) {
  // The display copy puts the viewer in seat 0, so for viewer 1 the live seats 0 and 1 change
  // places: a live current of 0 must read 1. Other values, such as a winner of -1 or 2, pass
  // unchanged.
  auto sw = [&](int p) { return (v == 1 && (p == 0 || p == 1)) ? 1 - p : p; };
  if (d.round_num != live.round_num || d.turn_count != live.turn_count) return "round/turn";
  if (d.current != sw(live.current) || d.first != sw(live.first) || d.winner != sw(live.winner)) return "seats";
  if (d.is_day != live.is_day || d.last_roll != live.last_roll) return "day/die";
  for (const auto& pl : live.players) {
    const auto& m = live.decks->at(pl.deck_name);
    if (!d.decks || !d.decks->count(pl.deck_name)) return "deck entry";
    if (d.decks->at(pl.deck_name).adalid != m.adalid || d.decks->at(pl.deck_name).dominio != m.dominio) return "deck";
  }
  for (int k = 0; k < 2; ++k) {
    const auto& a = live.players[v == 0 ? k : 1 - k];
    const auto& b = d.players[k];
    if (b.idx != k || a.life != b.life || a.nombre != b.nombre) return "player " + std::to_string(k);
    // Compares two lists position by position and returns the first difference, or an empty
    // string. For hidden cards it stops after the placeholder and the sign of the id, since the
    // rest is not for the viewer to know.
    auto lista = [&](const std::vector<int>& la, const std::vector<int>& lb, bool oculta) -> std::string {
      if (la.size() != lb.size()) return "size";
      for (std::size_t i = 0; i < la.size(); ++i) {
        const auto& x = live.card(la[i]);
        const auto& y = d.card(lb[i]);
        if (oculta) {
          // Compared by address: a hidden card must point at the one shared placeholder, so a card
          // holding real data fails here.
          if (y.data != &Estado::OCULTA()) return "not hidden";
          if (e.remoto(lb[i]) >= 0) return "positive id for a hidden card";
          continue;
        }
        // The display numbers its cards on its own, so uids cannot be compared directly. remoto
        // turns a display uid back into the id used on the wire, which for a visible card is the
        // live uid.
        if (e.remoto(lb[i]) != la[i]) return "wrong id";
        if (y.id() != x.id() || y.owner != sw(x.owner) || y.controller != sw(x.controller)) return "card";
        if (y.base != x.base || y.damage != x.damage || y.blind != x.blind || y.nota != x.nota) return "counters";
        if (live.strength(la[i]) != d.strength(lb[i])) return "strength";
        if (y.kazi_objetivo != (x.kazi_objetivo ? e.local(x.kazi_objetivo) : 0)) return "kazi";
      }
      return "";
    };
    // After the swap k = 1 is the rival, whose hand is hidden. A spectator sees neither hand, so k
    // = 0 is hidden too.
    bool mano_oculta = (k == 1) || espectador;
    for (auto [la, lb, oc, n] :
         {std::tuple{&a.deck, &b.deck, true, "deck"}, {&a.hand, &b.hand, mano_oculta, "hand"},
          {&a.field, &b.field, false, "field"}, {&a.grave, &b.grave, false, "grave"},
          {&a.exhausted, &b.exhausted, false, "exhausted"}})
      if (auto r = lista(*la, *lb, oc); !r.empty()) return std::string(n) + ": " + r;
  }
  if (d.combat.active != live.combat.active || d.combat.n != live.combat.n) return "combat";
  return "";
}

struct Visor {
  int v;
  bool espectador;
};

// Plays matches between random controllers and checks four viewers on each change signal. srv[i]
// encodes and cli[i] decodes for visores[i], and displays[i] is the copy that cli[i] fills; the
// lists are read by the same index, so they must grow together.
TEST(Codec, WholeMatchesFromEverySeat) {
  const auto& r = mazos();
  ASSERT_TRUE(r.db);
  const std::vector<Visor> visores = {{0, false}, {1, false}, {0, true}, {1, true}};
  for (std::uint64_t seed : {3u, 8u, 21u}) {
    Game g;
    g.load_db(r.db, r.decks);
    g.quiet = true;
    ASSERT_TRUE(g.setup(r.names[seed % r.names.size()], r.names[(seed * 7 + 1) % r.names.size()], "Ana", "Bruno",
                        std::int64_t(seed)));
    std::vector<Estado> srv, cli;
    std::vector<std::unique_ptr<Game>> displays;
    for (auto vi : visores) {
      srv.emplace_back(vi.v, vi.espectador);
      cli.emplace_back(vi.v, vi.espectador);
      displays.push_back(std::make_unique<Game>());
      // The display shares the card database but begins with an empty deck map, so the deck
      // entries that compara looks up must have come in with a snapshot.
      displays.back()->load_db(r.db, std::make_shared<engine::DeckMap>());
    }
    // Holds the first failure. Once it is set the checks stop, so the message tells where things
    // first went wrong and not what followed from it.
    std::string fallo;
    int cambios = 0;
    auto revisa = [&] {
      if (!fallo.empty()) return;
      ++cambios;
      for (std::size_t i = 0; i < visores.size() && fallo.empty(); ++i) {
        auto [v, esp] = visores[i];
        Json s = srv[i].foto(g, v);
        std::string texto = platform::json::dump(s);
        if (platform::json::dump(srv[i].foto(g, v)) != texto) fallo = "not reproducible";
        // A new Estado on a clone has no earlier snapshots behind it, so equal text shows that a
        // snapshot follows from the match state and the viewer alone.
        Estado otro(v, esp);
        auto copia = g.clonar();
        if (platform::json::dump(otro.foto(*copia, v)) != texto) fallo = "clone gives other text";
        if (auto f = fuga(s, prohibidas(g, v, esp)); !f.empty()) fallo = "snapshot: " + f;
        // The client reads the text it received.
        auto leido = platform::json::parse(texto);
        if (!leido) fallo = "unparsable";
        else cli[i].aplicar(*displays[i], *leido);
        if (fallo.empty())
          if (auto c = compara(g, *displays[i], cli[i], v, esp); !c.empty()) fallo = "display: " + c;
        if (!fallo.empty()) fallo += " (viewer " + std::to_string(i) + ", change " + std::to_string(cambios) + ")";
      }
    };
    auto c1 = g.changed.connect(revisa);
    auto c2 = g.evento.connect([&](const engine::Event& ev) {
      for (std::size_t i = 0; i < visores.size() && fallo.empty(); ++i) {
        // Events go out between snapshots, encoded by the same srv[i] that made the last one. With
        // false as the third argument a hidden card has to stay hidden; the reveal test further
        // down passes true and gets the real uid.
        Json pq = srv[i].paquete(Estado::valor_evento(ev), visores[i].v, false, &g);
        if (auto f = fuga(pq, prohibidas(g, visores[i].v, visores[i].espectador)); !f.empty())
          fallo = "event packet: " + f;
      }
    });
    engine::sim::RandomController a(seed * 2 + 1), b(seed * 2 + 2);
    g.controllers = {&a, &b};
    auto t = g.run();
    t.start();
    revisa();
    // The controllers, codecs and displays are declared after g and destroyed before it, so g must
    // let go of the controller pointers and of both handlers, which hold references to the others.
    g.controllers = {nullptr, nullptr};
    c1.disconnect();
    c2.disconnect();
    EXPECT_TRUE(t.done());
    EXPECT_EQ(fallo, "") << "seed " << seed;
    EXPECT_GT(cambios, 10);
  }
}

// A match just dealt, for the smaller cases.
struct Mesa {
  // Each test gets its own match, since several of them edit hands and cards directly. The
  // constructor uses EXPECT because gtest's fatal ASSERT macros return from the function and
  // cannot be used in a constructor.
  Game g;
  Mesa() {
    const auto& r = mazos();
    g.load_db(r.db, r.decks);
    g.quiet = true;
    EXPECT_TRUE(g.setup(r.names[0], r.names[1], "Ana", "Bruno", 5));
    g.draw(0, 5);
    g.draw(1, 5);
  }
};

TEST(Codec, SeatSwapOnlyWhereNamed) {
  Mesa m;
  struct Caso {
    Json in;
    int viewer;
    Json out;
  };
  // Viewer 1 swaps 0 and 1 under keys that hold a seat, also inside a nested object. Left alone
  // are values outside that pair (winner 2, ganador -1), text, keys such as zone and n where 0 and
  // 1 are not seats, and bare numbers in an array.
  const std::vector<Caso> casos = {
      {{{"p", 0}}, 1, {{"p", 1}}},
      {{{"p", 1}}, 0, {{"p", 1}}},
      {{{"winner", 2}, {"ganador", -1}}, 1, {{"winner", 2}, {"ganador", -1}}},
      {{{"p", "x"}}, 1, {{"p", "x"}}},
      {{{"zone", 1}, {"n", 0}}, 1, {{"zone", 1}, {"n", 0}}},
      {{{"side", 0}, {"idx", 1}, {"owner", 0}, {"controller", 1}, {"first", 0}}, 1,
       {{"side", 1}, {"idx", 0}, {"owner", 1}, {"controller", 0}, {"first", 1}}},
      {Json::array({0, 1, 2}), 1, Json::array({0, 1, 2})},
      {{{"k", {{"p", 0}}}}, 1, {{"k", {{"p", 1}}}}},
  };
  for (const auto& c : casos) {
    Estado e(c.viewer);
    e.foto(m.g, c.viewer);
    EXPECT_EQ(e.paquete(c.in, c.viewer)["v"], c.out) << c.in.dump();
  }
}

TEST(Codec, SnapshotShape) {
  Mesa m;
  Estado e(1);
  Json s = e.foto(m.g, 1);
  std::vector<std::string> claves;
  for (auto it = s.begin(); it != s.end(); ++it) claves.push_back(it.key());
  // The order is checked along with the names. It is not alphabetical, so this holds only while
  // Json keeps its keys in the order they were written.
  EXPECT_EQ(claves, (std::vector<std::string>{"r", "sd", "dia", "cur", "first", "tc", "win", "venursh", "dado", "jug",
                                              "combate", "mazos", "cartas"}));
  const auto& yo = s["jug"].at(0);
  const auto& rival = s["jug"][1];
  EXPECT_EQ(yo["nombre"], "Bruno");
  EXPECT_EQ(yo["idx"], 0);
  // Hidden cards are named by place and not by uid: -1001 here is in the viewer's own deck, -2001
  // in the rival's deck and -2600 in the rival's hand.
  EXPECT_EQ(yo["deck"].at(0), Json({{"_c", -1001}}));
  EXPECT_EQ(rival["deck"].at(0), Json({{"_c", -2001}}));
  EXPECT_EQ(rival["hand"].at(0), Json({{"_c", -2600}}));
  // The entry of a hidden card holds nothing but the mark and the owner, and the owner is already
  // swapped: live seat 0 reads as 1.
  EXPECT_EQ(s["cartas"]["-2600"], Json({{"oculta", true}, {"owner", 1}}));
  int mia = m.g.players[1].hand[0];
  EXPECT_EQ(yo["hand"].at(0), Json({{"_c", mia}}));
  const Json& ent = s["cartas"][std::to_string(mia)];
  EXPECT_EQ(ent["id"], m.g.card(mia).id());
  EXPECT_EQ(ent["owner"], 0);
  EXPECT_EQ(ent["uid"], mia);
  EXPECT_FALSE(ent.contains("damage"));  // defaults are left out
  EXPECT_EQ(yo["dominios"], Json::array({nullptr, nullptr}));
  EXPECT_EQ(s["combate"], Json::object());
  // A spectator sees neither hand.
  Estado esp(0, true);
  Json se = esp.foto(m.g, 0);
  EXPECT_EQ(se["jug"].at(0)["hand"].at(0), Json({{"_c", -1600}}));
  EXPECT_EQ(Estado::defectos().size(), 42u);
  EXPECT_FALSE(Estado::defectos().contains("copy_data"));
}

TEST(Codec, RevealedThenHiddenAgainAndExtraIds) {
  Mesa m;
  Game& g = m.g;
  Estado e(0);
  e.foto(g, 0);
  int tope = g.players[0].deck.back();
  // A deck card is hidden even from its own player. With true and the match passed in, the packet
  // names it by its uid and brings its entry along in cartas.
  Json pq = e.paquete(Json::array({Estado::carta(tope)}), 0, true, &g);
  EXPECT_EQ(pq["v"].at(0), Json({{"_c", tope}}));
  EXPECT_EQ(pq["cartas"][std::to_string(tope)]["id"], g.card(tope).id());
  Json s = e.foto(g, 0);
  EXPECT_FALSE(s["cartas"].contains(std::to_string(tope)));
  // Two of my hand cards pass to the rival's hand after the snapshot.
  int x = g.players[0].hand[0], y = g.players[0].hand[1];
  g.players[0].hand.erase(g.players[0].hand.begin(), g.players[0].hand.begin() + 2);
  g.players[1].hand.push_back(x);
  g.players[1].hand.push_back(y);
  // Cards hidden since the last snapshot have no place id in it, so they take numbers from a
  // separate run that begins at -90001. Asking for x again returns the same number and uses up no
  // new one.
  EXPECT_EQ(e.paquete(Estado::carta(x), 0)["v"], Json({{"_c", -90001}}));
  EXPECT_EQ(e.paquete(Estado::carta(y), 0)["v"], Json({{"_c", -90002}}));
  EXPECT_EQ(e.paquete(Estado::carta(x), 0)["v"], Json({{"_c", -90001}}));
  // A rival hand card named by the snapshot keeps its position id in packets.
  int z = g.players[1].hand[0];
  EXPECT_EQ(e.paquete(Estado::carta(z), 0)["v"], Json({{"_c", -2600}}));
  // The next snapshot names every hidden card; the counter is not reset.
  e.foto(g, 0);
  g.players[1].hand.push_back(g.players[0].hand[0]);
  int w = g.players[0].hand[0];
  g.players[0].hand.erase(g.players[0].hand.begin());
  // w was visible in the last snapshot and is hidden now. It gets -90003 and not -90001, so a
  // number already given to x does not come to mean a second card.
  EXPECT_EQ(e.paquete(Estado::carta(w), 0)["v"], Json({{"_c", -90003}}));
}

TEST(Codec, CardFieldsAndSelfReference) {
  Mesa m;
  Game& g = m.g;
  int a = g.players[0].hand[0], b = g.players[0].hand[1];
  // The two cards point at each other, so an entry has to name its target by reference; writing
  // the target's whole entry inside it would never end.
  g.card(a).kazi_objetivo = b;
  g.card(b).kazi_objetivo = a;
  g.card(a).nota = 7.0f;
  g.card(a).blind = 2;
  g.card(a).kw_turn.add(engine::Kw::Letal);
  g.card(a).arte = std::uint16_t(g.intern("assets/cards/alt/x.webp"));
  g.card(a).flags.eolith_t = 3;
  Estado e(0);
  Json s = e.foto(g, 0);
  ASSERT_TRUE(s["cartas"].contains(std::to_string(a)));
  EXPECT_EQ(s["cartas"][std::to_string(a)]["kazi_objetivo"], Json({{"_c", b}}));
  EXPECT_EQ(s["cartas"][std::to_string(b)]["kazi_objetivo"], Json({{"_c", a}}));
  EXPECT_EQ(s["cartas"].size(), std::size_t(s["cartas"].size()));
  // Both are written once, in the order of first reference.
  std::vector<std::string> claves;
  for (auto it = s["cartas"].begin(); it != s["cartas"].end(); ++it) claves.push_back(it.key());
  EXPECT_EQ(std::count(claves.begin(), claves.end(), std::to_string(a)), 1);
  EXPECT_EQ(std::count(claves.begin(), claves.end(), std::to_string(b)), 1);

  // The client: nota stays a float, blind sent as 2.0 comes back an integer.
  std::string texto = platform::json::dump(s);
  auto pos = texto.find("\"blind\":2");
  ASSERT_NE(pos, std::string::npos);
  // 9 is the length of "blind":2 with its quotes. The edited text plays a peer that writes whole
  // numbers as floats.
  texto.replace(pos, 9, "\"blind\":2.0");
  Game d;
  d.load_db(mazos().db, std::make_shared<engine::DeckMap>());
  Estado c(0);
  c.aplicar(d, *platform::json::parse(texto));
  const auto& ca = d.card(c.local(a));
  EXPECT_EQ(ca.blind, 2);
  EXPECT_FLOAT_EQ(ca.nota, 7.0f);
  EXPECT_EQ(ca.kazi_objetivo, c.local(b));
  EXPECT_EQ(d.card(c.local(b)).kazi_objetivo, c.local(a));
  EXPECT_TRUE(ca.kw_turn.has(engine::Kw::Letal));
  EXPECT_EQ(d.arte_path(c.local(a)), "assets/cards/alt/x.webp");
  EXPECT_EQ(ca.flags.eolith_t, 3);
  // The answer goes back under the server's ids; hidden cards under their negative ids.
  EXPECT_EQ(c.codificar_respuesta(Json::array({Estado::carta(c.local(a)), 1, "x"})),
            Json::array({{{"_c", a}}, 1, "x"}));
  int oculta = d.players[1].hand[0];
  EXPECT_EQ(c.codificar_respuesta(Estado::carta(oculta)), Json({{"_c", -2600}}));
}

TEST(Codec, AnswersDecodedAgainstTheLiveMatch) {
  Mesa m;
  int mano = m.g.players[1].hand[2];
  struct Caso {
    Json in;
    Json out;
  };
  // An id may arrive as an integer or as a whole float. A reference that is negative, unknown,
  // text or far beyond int becomes null, and the values around it are still decoded. Among plain
  // numbers 3.0 becomes 3, while 0.5 stays as it is.
  const std::vector<Caso> casos = {
      {{{"_c", mano}}, Estado::carta(mano)},
      {{{"_c", double(mano)}}, Estado::carta(mano)},
      {{{"_c", -2601}}, nullptr},
      {{{"_c", 99999}}, nullptr},
      {{{"_c", "3"}}, nullptr},
      {{{"_c", 1e300}}, nullptr},
      {3.0, 3},
      {0.5, 0.5},
      {{{"type", "play"}, {"card", {{"_c", mano}}}}, {{"type", "play"}, {"card", Estado::carta(mano)}}},
      {Json::array({{{"_c", mano}}, nullptr}), Json::array({Estado::carta(mano), nullptr})},
  };
  for (const auto& c : casos) EXPECT_EQ(Estado::respuesta(m.g, c.in, 0), c.out) << c.in.dump();
  EXPECT_EQ(Estado::buscar(m.g, mano), mano);
  EXPECT_EQ(Estado::buscar(m.g, -2601), 0);
  // A marker cannot be forged from text.
  auto t = platform::json::parse(platform::json::dump(Estado::carta(mano)));
  // Passes if the text does not parse or if it parses into something other than a marker. What a
  // peer writes has to go through respuesta, which looks the card up in the match, to become one.
  EXPECT_FALSE(t && Estado::es_carta(*t));
}

// Numbers a peer writes where a count, an id, a seat or a zone is meant.
TEST(Codec, PeerNumbersConvertOnlyWithinRange) {
  // The edges of int are tried from both sides. Cutting to 32 bits would turn 4294967296 into 0
  // and 18446744073709551615 into -1, which could pass for real values, and casting a float such
  // as 1e300 to int is undefined in C++, so the range must be tested before the conversion.
  const std::vector<std::pair<const char*, std::optional<int>>> casos = {
      {"7", 7},          {"7.0", 7},           {"-3", -3},          {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<int>::min()},             {"2147483648", std::nullopt},
      {"4294967296", std::nullopt},            {"18446744073709551615", std::nullopt},
      {"1e10", std::nullopt},                  {"1e300", std::nullopt}, {"-1e300", std::nullopt},
      {"2.5", std::nullopt},                   {"\"3\"", std::nullopt}, {"true", std::nullopt},
      {"null", std::nullopt},
  };
  for (auto& [texto, esperado] : casos) {
    auto j = platform::json::parse(texto);
    ASSERT_TRUE(j) << texto;
    EXPECT_EQ(Estado::entero(*j), esperado) << texto;
  }
}

// The display copy stays sound whatever arrives.
std::string sana(const Game& d, const Estado& e) {
  // Returns the first broken rule, or an empty string. It looks at structure and ranges alone;
  // whether the values agree with the live match is for compara to tell.
  if (d.players.size() != 2) return "players";
  if (d.pool.size() > Estado::MAX_CACHE + 8) return "cache unbounded";
  if (d.current < 0 || d.current > 1 || d.first < 0 || d.first > 1) return "seat";
  if (d.winner < -1 || d.winner > 2 || d.last_roll < 0 || d.last_roll > 6) return "winner/die";
  for (int k = 0; k < 2; ++k) {
    const auto& p = d.players[k];
    if (p.idx != k) return "idx";
    for (const auto* l : {&p.deck, &p.hand, &p.field, &p.grave, &p.exhausted}) {
      if (l->size() > Estado::MAX_LISTA) return "list too long";
      for (int u : *l)
        if (!d.valid(u)) return "bad uid in a list";
    }
    // 0 marks an empty place and is allowed here, while in the lists above each uid has to be
    // valid.
    for (int u : p.dominios)
      if (u && !d.valid(u)) return "bad domain";
    for (int u : {p.last_entered, p.last_destroyed_battle})
      if (u && !d.valid(u)) return "bad last card";
  }
  for (const auto& c : d.pool) {
    if (!c.data) return "card without data";
    if (c.owner < 0 || c.owner > 1 || c.controller < 0 || c.controller > 1) return "owner";
    if (c.kazi_objetivo && !d.valid(c.kazi_objetivo)) return "kazi";
  }
  if (d.combat.active) {
    if (d.combat.n < 0 || d.combat.n > 2) return "combat size";
    for (const auto& s : d.combat)
      if (!d.valid(s.a) || (s.d && !d.valid(s.d)) || s.zone < 0 || s.zone > 1) return "combat slot";
  }
  (void)e;
  return "";
}

std::string lista_grande(std::size_t n, const std::string& elem) {
  std::string s = "[";
  for (std::size_t i = 0; i < n; ++i) s += (i ? "," : "") + elem;
  return s + "]";
}

std::string tabla_grande(std::size_t n) {
  std::string s = "{";
  for (std::size_t i = 0; i < n; ++i)
    s += (i ? ",\"" : "\"") + std::to_string(100000 + i) + "\":{\"id\":\"x\",\"owner\":0,\"controller\":0}";
  return s + "}";
}

TEST(Codec, HostileSnapshotsLeaveTheDisplaySound) {
  Mesa m;
  Estado srv(0);
  std::string bueno = platform::json::dump(srv.foto(m.g, 0));
  int mia = m.g.players[0].hand[0];
  const std::string M = std::to_string(mia);
  // Each case is well-formed JSON with the wrong content, so it gets past the parser and reaches
  // the codec. Several use mia, a uid the good snapshot has delivered, so that they hit a card the
  // display already knows.
  const std::vector<std::pair<std::string, std::string>> casos = {
      {"array", "[1,2,3]"},
      {"number", "5"},
      {"null", "null"},
      {"wrong types", R"({"r":"x","sd":1,"dia":"si","cur":7,"first":-3,"tc":[],"win":9,"venursh":{},"dado":99,
                          "jug":"nope","combate":[1],"mazos":5,"cartas":[]})"},
      {"unknown card id", R"({"cartas":{"77":{"id":"no_existe","owner":0,"controller":0,"uid":77}},
                              "jug":[{"field":[{"_c":77}]}]})"},
      {"undelivered refs", R"({"jug":[{"hand":[{"_c":12345},{"_c":-7},{"_c":"1"},{"_c":1e300},{"x":1},null,3]}]})"},
      {"huge list", R"({"jug":[{"hand":)" + lista_grande(100000, "{\"_c\":" + M + "}") + "}]}"},
      {"huge table", R"({"cartas":)" + tabla_grande(20000) + "}"},
      {"out-of-range seats", R"({"cartas":{")" + M + R"(":{"id":"x","owner":5,"controller":-2,"uid":-9}},
                                 "jug":[{"idx":9},{"idx":-1},{"idx":0}]})"},
      {"bad keys", R"({"cartas":{"abc":{"id":"x"},"":{"id":"x"},"99999999999":{"id":"x"},"0":{"id":"x"},
                       "-0":{"id":"x"},"12a":{"id":"x"},"5":7}})"},
      {"bad fields", R"({"cartas":{")" + M + R"(":{"id":5,"copy_data_id":[],"owner":"0","base":1e300,
                        "damage":2147483648,"kw_perm":["Letal",4,null,"Nada"],"kw_turn":"Letal",
                        "doms":["no_existe",3],"nota":1e300,"arte":)" + "\"" + std::string(5000, 'a') +
                           R"(","flags":{"pyro":3,"eolith_t":"x"},"kazi_objetivo":{"_c":424242},"lugar_perm":9}}})"},
      {"bad combat", R"({"combate":{"side":5,"slots":[{"a":{"_c":)" + M + R"(},"zone":7},{"a":null,"zone":0},
                         {"a":{"_c":)" + M + R"(},"d":{"_c":-1},"zone":1},1,2,3,4,5,6]}})"},
      {"bad players", R"({"jug":[{"life":"x","deck":{"a":1},"dominios":[1,2,3],"last_entered":{"_c":999}},5,
                          {"life":3}]})"},
      {"bad decks", R"({"mazos":{"a":{"adalid":5},"b":[],"c":{},"d":{},"e":{}}})"},
  };
  for (const auto& [nombre, texto] : casos) {
    Game d;
    d.load_db(mazos().db, std::make_shared<engine::DeckMap>());
    Estado c(0);
    c.aplicar(d, *platform::json::parse(bueno));
    int antes_r = d.round_num, antes_cur = d.current;
    auto antes_mano = d.players[0].hand;
    auto x = platform::json::parse(texto);
    ASSERT_TRUE(x) << nombre;
    c.aplicar(d, *x);
    // The same content also comes in as a packet, and then as payload and card table at once,
    // because packets can deliver card entries too.
    c.leer_paquete(d, *x);
    c.leer_paquete(d, Json{{"v", *x}, {"cartas", *x}});
    EXPECT_EQ(sana(d, c), "") << nombre;
    // In these two cases the old values must survive. The list of 100000 is refused whole: a hand
    // cut to the limit could still satisfy sana, but not this comparison.
    if (nombre == "wrong types" || nombre == "huge list") {
      EXPECT_EQ(d.round_num, antes_r) << nombre;
      EXPECT_EQ(d.current, antes_cur) << nombre;
      EXPECT_EQ(d.players[0].hand, antes_mano) << nombre;
    }
    // A card whose id the database lacks still takes its place on the field, shown with the hidden
    // placeholder, so the number of cards stays right.
    if (nombre == "unknown card id") {
      ASSERT_EQ(d.players[0].field.size(), 1u);
      EXPECT_EQ(d.card(d.players[0].field[0]).data, &Estado::OCULTA());
    }
    // A good snapshot afterwards restores the whole view.
    c.aplicar(d, *platform::json::parse(bueno));
    EXPECT_EQ(compara(m.g, d, c, 0, false), "") << nombre;
  }
}

TEST(Codec, PacketsDecodeToDisplayCards) {
  Mesa m;
  Estado srv(1);
  srv.foto(m.g, 1);
  int mia = m.g.players[1].hand[0];
  int suya = m.g.players[0].hand[0];
  // The server swaps p for viewer 1, so 0 travels as 1. The client must leave it alone, or it
  // would be back at 0.
  Json pq = srv.paquete(Json{{"c", Estado::carta(mia)}, {"o", Estado::carta(suya)}, {"p", 0}, {"n", 2.0}}, 1);
  Game d;
  d.load_db(mazos().db, std::make_shared<engine::DeckMap>());
  Estado c(1);
  Json v = c.leer_paquete(d, *platform::json::parse(platform::json::dump(pq)));
  ASSERT_TRUE(Estado::es_carta(v["c"]));
  EXPECT_EQ(d.card(Estado::uid_de(v["c"])).id(), m.g.card(mia).id());
  EXPECT_EQ(d.card(Estado::uid_de(v["o"])).data, &Estado::OCULTA());
  EXPECT_EQ(v["p"], 1);
  EXPECT_EQ(v["n"], 2);
  // 2.0 and 2 compare equal as Json, so the type needs a check of its own.
  EXPECT_TRUE(v["n"].is_number_integer());
  // Deep nesting is cut, not followed.
  Json hondo = nullptr;
  // 500 nested arrays go to both readers, the client's for packets and the server's for answers,
  // since each of them has to bound its own descent.
  for (int i = 0; i < 500; ++i) hondo = Json::array({hondo});
  EXPECT_NO_FATAL_FAILURE(c.leer_paquete(d, Json{{"v", hondo}}));
  EXPECT_NO_FATAL_FAILURE(Estado::respuesta(m.g, hondo, 0));
}

}  // namespace

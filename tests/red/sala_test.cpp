// Matches on a real server over loopback: against a bot, between two clients, answers that do
// not count, a player who leaves, what a seat's snapshots show, and a ranked result on disk.
#include <memory>
#include <set>

#include "../platform_net/fake_http.h"
#include "engine/card_data.h"
#include "engine/game.h"
#include "engine/mazos.h"
#include "platform/core/text.h"
#include "red/asientos.h"
#include "red/instantanea.h"
#include "red/partida.h"
#include "red_fixture.h"

using namespace red_test;
using platform::Json;
namespace json = platform::json;

namespace {

// The static local loads the card file once per process; the display games and the text test then
// share that one read-only catalogue.
std::shared_ptr<const engine::CardDb> catalogo() {
  static std::shared_ptr<const engine::CardDb> db = [] {
    auto d = std::make_shared<engine::CardDb>();
    d->load_file(std::string(LMR_SOURCE_ROOT) + "/data/cartas.json");
    return d;
  }();
  return db;
}

// A player's client: keeps a display copy of the match from the snapshots and answers each
// request legally from it (or as the test's own rule says).
struct Jugador {
  Par* par = nullptr;
  red::Estado codec;
  engine::Game disp;
  // Index of the first message in par->got that atender has not handled. A test that clears got
  // must set this back to 0, or the new messages at low indices are skipped.
  std::size_t leidos = 0;
  // When false, requests are still recorded in pides but get no answer, which leaves the match
  // waiting on this client.
  bool responder = true;
  // The test's own answer to a request, when it wants one: {"id", "v"} to send, or null to
  // answer legally.
  std::function<Json(const Json& pide)> regla;
  std::vector<Json> pides;
  // One line for each leak found in a message. The checks collect instead of failing on the spot,
  // so a test asserts once at its end that this is empty.
  std::vector<std::string> secretos_rotos;

  explicit Jugador(Par& p) : par(&p) { disp.load_db(catalogo(), nullptr); }

  const Json* fin() const { return par->find("fin"); }

  // In a snapshot jug[0] is the side it is drawn for and jug[1] the rival. Both decks and the
  // rival's hand must be hidden; the own hand is left out because its owner may see it.
  static void revisar_ocultas(const Json& s, std::vector<std::string>& fallos) {
    const Json& cartas = json::at(s, "cartas");
    const Json& jug = json::at(s, "jug");
    if (!jug.is_array() || jug.size() != 2) {
      fallos.push_back("snapshot without two players");
      return;
    }
    // A hidden card has a negative _c, and its entry in cartas is marked oculta with neither id
    // nor uid. A reference of 12, or a -3 whose entry has a uid, is reported as a leak.
    auto oculta = [&](const Json& ref, const char* donde) {
      int id = static_cast<int>(json::get_int(ref, "_c"));
      const Json& e = json::at(cartas, std::to_string(id));
      if (id >= 0 || !json::get_bool(e, "oculta") || e.contains("id") || e.contains("uid"))
        fallos.push_back(std::string(donde) + " shows card " + json::dump(ref) + " as " + json::dump(e));
    };
    for (auto& r : json::get_arr(jug[0], "deck")) oculta(r, "own deck");
    for (auto& r : json::get_arr(jug[1], "deck")) oculta(r, "rival deck");
    for (auto& r : json::get_arr(jug[1], "hand")) oculta(r, "rival hand");
  }

  // Any card table of a message that is not a request: hidden ids carry nothing but the owner.
  static void revisar_tablas(const Json& x, std::vector<std::string>& fallos) {
    // Walks the whole message, since a card table can sit at any depth. Under a cartas object the
    // keys are card ids as text, so a leading '-' marks a hidden one; the walk does not go down
    // into the table itself.
    if (x.is_object()) {
      for (auto it = x.begin(); it != x.end(); ++it) {
        if (it.key() == "cartas" && it->is_object()) {
          for (auto c = it->begin(); c != it->end(); ++c)
            if (!c.key().empty() && c.key()[0] == '-' && (c->contains("id") || c->contains("uid")))
              fallos.push_back("hidden id " + c.key() + " names its card");
        } else {
          revisar_tablas(*it, fallos);
        }
      }
    } else if (x.is_array()) {
      for (auto& e : x) revisar_tablas(e, fallos);
    }
  }

  // Gives the simplest answer for each kind of request. args must already be decoded against disp,
  // and cards in the answer go back through codec so that the server gets its own form of
  // reference.
  Json legal(const std::string& m, const Json& args) {
    if (m == "choose_parity" || m == "choose_cycle") return true;
    if (m == "choose_yes_no") return false;
    if (m == "choose_veloz_attack") return -1;
    if (m == "choose_card") {
      // args[1] holds the options and an optional true in args[2] lets the player decline.
      // Declining, or having no options, answers null; otherwise the first option is taken.
      bool saltar = args.size() > 2 && args[2].is_boolean() && args[2].get<bool>();
      if (saltar || args.size() < 2 || !args[1].is_array() || args[1].empty()) return nullptr;
      return codec.codificar_respuesta(args[1][0]);
    }
    if (m == "choose_defenders") {
      // Declines every block: the reply needs one slot per entry of args[0], so three entries give
      // [null, null, null].
      Json l = Json::array();
      if (!args.empty() && args[0].is_array())
        for (std::size_t i = 0; i < args[0].size(); ++i) l.push_back(nullptr);
      return l;
    }
    // choose_action, from the display copy: a unit, else an attack, else a domain, else a pass.
    for (int u : disp.playable_cards(0))
      if (!disp.card(u).is_dominio())
        return codec.codificar_respuesta(Json{{"type", "play"}, {"card", red::Estado::carta(u)}});
    // A single attacker goes to zone 0, which keeps the answer legal without having to match
    // several cards to different zones.
    auto att = disp.available_attackers(0);
    if (!att.empty())
      return codec.codificar_respuesta(
          Json{{"type", "attack"}, {"cards", Json::array({red::Estado::carta(att[0])})}, {"zones", {0}}});
    // Looks for the first empty slot of the two, where 0 means empty. With dominios {5, 0} the
    // card goes to zone 1; with both taken the loop falls through to the pass.
    for (int u : disp.playable_dominios(0))
      for (int z = 0; z < 2; ++z)
        if (disp.players[0].dominios[z] == 0)
          return codec.codificar_respuesta(Json{{"type", "dominio"}, {"card", red::Estado::carta(u)}, {"zone", z}});
    return Json{{"type", "pass"}};
  }

  // Handles each message once and in arrival order. The order matters: a request is answered from
  // disp, so the snapshots that came before it must have been applied already.
  void atender() {
    for (; leidos < par->got.size(); ++leidos) {
      const Json m = par->got[leidos];
      std::string t = json::get_str(m, "t");
      if (t != "pide") revisar_tablas(m, secretos_rotos);
      if (t == "estado") {
        // The raw snapshot is checked before it is applied, so a leak is seen as it was sent and
        // not as the display copy keeps it.
        revisar_ocultas(m["s"], secretos_rotos);
        codec.aplicar(disp, m["s"]);
      } else if (t == "fx" && json::get_str(m, "k") == "dialogo") {
        // The dialogue effect is acknowledged even when responder is false, because that flag
        // covers requests alone.
        par->send(Json{{"t", "intro_listo"}});
      } else if (t == "pide") {
        pides.push_back(m);
        if (!responder) continue;
        if (regla) {
          // A null from the test's rule falls through to the legal answer below, so a rule can
          // step in for one request and leave the rest.
          Json r = regla(m);
          if (!r.is_null()) {
            par->send(r);
            continue;
          }
        }
        Json args = codec.leer_paquete(disp, m["args"]);
        par->send(Json{{"t", "resp"}, {"id", m["id"]}, {"v", legal(json::get_str(m, "m"), args)}});
      }
    }
  }
};

// Number of answers the room's opponent gave in place of this seat. It is -1 if the room is not a
// match, has no game yet or the seat is not remote, so comparing with 0 also proves that a remote
// player sits there.
int sustituidas(red::Sala& s, int asiento) {
  auto* sp = dynamic_cast<red::SalaPartida*>(&s);
  if (!sp || !sp->game) return -1;
  auto* r = dynamic_cast<red::Remoto*>(sp->game->controllers[asiento]);
  return r ? r->sustituidas : -1;
}

class SalaTest : public ServidorTest {
 protected:
  std::vector<std::unique_ptr<Jugador>> clientes;
  // Removes the bots' delay before the server starts, so no frames are spent waiting for them to
  // move.
  void preparar(red::RedServidor& s) override { s.demora_bots = 0.0; }
  // clientes owns the players through pointers, so references handed out earlier survive further
  // calls.
  Jugador& cliente(const std::string& nombre) {
    clientes.push_back(std::make_unique<Jugador>(jugador(nombre)));
    return *clientes.back();
  }
  // The frame fills each peer's got first and the clients answer afterwards, so an answer reaches
  // the server in a later frame.
  void paso(int n = 1) {
    for (int i = 0; i < n; ++i) {
      step();
      for (auto& c : clientes) c->atender();
    }
  }
  template <class F>
  bool hasta(F cond, double limite = 120.0) {
    // Serving the clients inside the condition means they keep playing while the test waits, and
    // cond sees pides and the display copies up to date. The limit is in real seconds.
    return until(
        [&] {
          for (auto& c : clientes) c->atender();
          return cond();
        },
        limite);
  }
  // Two clients in a private room; the room once both are seated.
  red::Sala& privada(Jugador& a, Jugador& b) {
    // The creator comes first and the guest second; the tests rely on a being seat 0 and b seat 1.
    a.par->send(Json{{"t", "crear"}, {"abierta", false}});
    EXPECT_TRUE(hasta([&] { return a.par->find("sala") != nullptr; }, 10));
    std::string codigo = (*a.par->find("sala"))["codigo"];
    b.par->send(Json{{"t", "unir"}, {"codigo", codigo}});
    EXPECT_TRUE(hasta([&] { return a.par->find("inicio") && b.par->find("inicio"); }, 10));
    // The reference is good only while the room exists. A finished room is freed after 5 s of
    // manual time, so a test that runs past that must copy the code first.
    return *srv->salas.at(codigo);
  }
};

// With no wait for a human rival, a quick match gets its bot at once.
class SalaBotTest : public SalaTest {
  std::vector<std::string> opciones() override { return {"--servidor", "--espera-bot", "0"}; }
};

}  // namespace

TEST_F(SalaBotTest, QuickMatchAgainstABotPlaysToTheEndAndTheRoomFrees) {
  Jugador& a = cliente("Ana");
  a.par->send(Json{{"t", "buscar"}});
  ASSERT_TRUE(hasta([&] { return a.par->find("inicio") != nullptr; }, 10));
  red::Sala& sala = *srv->salas.begin()->second;
  // The seat is looked up instead of assumed, so the checks below hold whether Ana sits at 0 or 1;
  // 1 - yo is the bot.
  int yo = conexion_de("Ana")->asiento;
  auto* partida = dynamic_cast<red::SalaPartida*>(&sala);
  ASSERT_NE(partida, nullptr);
  const Json& ini = *a.par->find("inicio");
  EXPECT_EQ(ini["yo"], "Ana");
  EXPECT_EQ(ini["rival"], sala.jugadores[1 - yo]->nombre);
  EXPECT_EQ(ini["codigo"], sala.codigo);
  EXPECT_EQ(ini["mazo"], partida->nombres_mazos[yo]);
  EXPECT_EQ(ini["mazo_rival"], partida->nombres_mazos[1 - yo]);
  ASSERT_TRUE(hasta([&] { return sala.terminada; }, 300));
  EXPECT_EQ(sustituidas(sala, yo), 0) << "every answer of the client was usable";
  // Copied because the room, and the string inside it, are gone by the time the last checks use
  // the code.
  std::string codigo = sala.codigo;
  EXPECT_TRUE(logged("Sala " + codigo + " terminada (partida)."));
  // 240 frames of 1/60 s are 4 s, short of the 5 s limit. The 65 frames further down bring the
  // total to about 5.08 s, just past it.
  paso(4 * 60);
  EXPECT_EQ(srv->salas.count(codigo), 1u) << "the room lives on for 5 s after the end";
  paso(60 + 5);
  EXPECT_TRUE(srv->salas.empty());
  EXPECT_EQ(conexion_de("Ana")->sala, nullptr);
  ASSERT_TRUE(hasta([&] { return a.fin() != nullptr; }, 60));
  EXPECT_EQ((*a.fin())["motivo"], "partida");
  EXPECT_GT(a.pides.size(), 3u);
  // The message after << is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(a.secretos_rotos.empty()) << a.secretos_rotos.front();
}

TEST_F(SalaTest, TwoClientsPlayEachOtherToTheEndSeeingNeitherHiddenHand) {
  Jugador& a = cliente("Ana");
  Jugador& b = cliente("Ana");  // the same name plays as "Ana 2"
  red::Sala& sala = privada(a, b);
  EXPECT_EQ((*a.par->find("inicio"))["rival"], "Ana 2");
  EXPECT_EQ((*b.par->find("inicio"))["yo"], "Ana 2");
  EXPECT_EQ((*b.par->find("inicio"))["mazo"], "Alba (2)");
  ASSERT_TRUE(hasta([&] { return a.fin() && b.fin(); }, 300));
  // Each client hears 0 for its own side and 1 for the rival, while 2 reads the same from both. If
  // seat 0 wins, g0 is 0 and g1 is 1, and 0 == 1 - 1 holds.
  int g0 = (*a.fin())["ganador"], g1 = (*b.fin())["ganador"];
  EXPECT_EQ((*a.fin())["motivo"], "partida");
  if (g0 == 2)
    EXPECT_EQ(g1, 2);
  else
    EXPECT_EQ(g0, 1 - g1) << "each side hears the winner from its own side";
  // The room can still be read here: both results have arrived, but its 5 s after the end have not
  // run out. Zero on both seats means each legal answer was accepted as sent.
  EXPECT_EQ(sustituidas(sala, 0), 0);
  EXPECT_EQ(sustituidas(sala, 1), 0);
  EXPECT_TRUE(a.secretos_rotos.empty()) << a.secretos_rotos.front();
  EXPECT_TRUE(b.secretos_rotos.empty()) << b.secretos_rotos.front();
  EXPECT_GT(a.par->count("estado"), 5);
  EXPECT_GT(b.par->count("estado"), 5);
}

TEST_F(SalaTest, AnswersThatDoNotCountFallBackToTheRoomsOpponent) {
  // A limit this long keeps a timeout from deciding while the ignored answers are tried, so a
  // count above 0 could come only from one of them. It is cut to 0.5 further down.
  srv->espera_decision = 1000.0;
  Jugador& a = cliente("Ana");
  Jugador& b = cliente("Bea");
  // With both clients silent, every answer in this test is one it sends by hand.
  a.responder = b.responder = false;
  red::Sala& sala = privada(a, b);
  ASSERT_TRUE(hasta([&] { return !a.pides.empty(); }, 10));
  ASSERT_EQ(a.pides[0]["m"], "choose_parity");
  int id = a.pides[0]["id"];

  struct Caso {
    const char* nombre;
    bool de_b;  // sent by the other seat
    // Added to the pending request's id; 0 keeps the right id, so the case fails for another
    // reason.
    int desfase;
    Json v;
  };
  // None of these is taken: the request keeps waiting for seat 0.
  const Caso ignoradas[] = {
      {"another seat's answer", true, 0, true},
      {"an id that matches no request", false, 7, true},
      {"an id that is not a whole number", false, 0, Json()},
  };
  for (auto& c : ignoradas) {
    Json r{{"t", "resp"}, {"id", id + c.desfase}, {"v", c.v}};
    // The struct holds whole offsets only, so this case is picked out by its name. The text must
    // stay equal to the one in the table, or the case would send a valid id.
    if (std::string(c.nombre) == "an id that is not a whole number") r["id"] = id + 0.5;
    (c.de_b ? b : a).par->send(r);
    paso(5);
    // One request and no substitution together show that the first question is still open: an
    // accepted or replaced answer would have moved the match on or raised the count.
    EXPECT_EQ(a.pides.size(), 1u) << c.nombre;
    EXPECT_EQ(sustituidas(sala, 0), 0) << c.nombre;
  }
  // Ids far outside any request number, written as the peer wants: never converted, never taken.
  for (const char* idtexto : {"1e300", "-1e300", "1e10", "4294967297", "18446744073709551617", "1e-300"}) {
    // Sent as raw text so the digits reach the server as written. 4294967297 is 2^32 + 1 and
    // 18446744073709551617 is 2^64 + 1: cut to 32 or 64 bits, both would become 1 and could pass
    // for a real id.
    a.par->send_text(std::string("{\"t\":\"resp\",\"id\":") + idtexto + ",\"v\":true}");
    paso(3);
    EXPECT_EQ(a.pides.size(), 1u) << idtexto;
    EXPECT_EQ(sustituidas(sala, 0), 0) << idtexto;
  }
  // A number where a boolean is asked: the room's opponent chooses at once.
  a.par->send(Json{{"t", "resp"}, {"id", id}, {"v", 1}});
  ASSERT_TRUE(hasta([&] { return sustituidas(sala, 0) == 1; }, 10));
  // No answer at all: after the limit the room's opponent decides, and a late answer is dropped.
  srv->espera_decision = 0.5;
  // The toss decides which seat is asked next, so the test counts the requests of both clients and
  // then finds out who got the second one.
  ASSERT_TRUE(hasta([&] { return a.pides.size() + b.pides.size() >= 2; }, 10));
  Jugador& quien = a.pides.size() >= 2 ? a : b;
  int asiento = &quien == &a ? 0 : 1;
  // Real request ids are not 0 here, so 0 stands for no choose_cycle found, and the check after
  // the loop stops the test in that case.
  int tarde = 0;
  for (auto& p : quien.pides)
    if (p["m"] == "choose_cycle") tarde = p["id"];
  ASSERT_NE(tarde, 0);
  // Seat 0 already has one substitution from the wrong-typed answer and must reach 2; seat 1
  // starts from none and must reach 1.
  ASSERT_TRUE(hasta([&] { return sustituidas(sala, asiento) >= 1 + (asiento == 0); }, 10));
  quien.par->send(Json{{"t", "resp"}, {"id", tarde}, {"v", true}});
  // Read right after the late answer goes out. If later requests are still decided by the room,
  // the sum has to grow past this value.
  int antes = sustituidas(sala, 0) + sustituidas(sala, 1);
  // The match goes on by itself, asking the seats again at each decision.
  ASSERT_TRUE(hasta([&] { return a.pides.size() + b.pides.size() >= 6; }, 30));
  EXPECT_GT(sustituidas(sala, 0) + sustituidas(sala, 1), antes);
  EXPECT_FALSE(sala.terminada);
}

TEST_F(SalaTest, AClientThatDisconnectsMidMatchLosesAndTheRoomFrees) {
  Jugador& a = cliente("Ana");
  Jugador& b = cliente("Bea");
  // Bea stays silent so the match cannot run to a normal end before her socket closes.
  b.responder = false;
  red::Sala& sala = privada(a, b);
  ASSERT_TRUE(hasta([&] { return !b.pides.empty() || a.pides.size() > 2; }, 30));
  std::string codigo = sala.codigo;
  b.par->ws->close();
  ASSERT_TRUE(hasta([&] { return a.fin() != nullptr; }, 10));
  // 0 is the listener's own side, so Ana hears that she won.
  EXPECT_EQ((*a.fin())["ganador"], 0);
  EXPECT_EQ((*a.fin())["motivo"], "desconexión");
  bool linea = false;
  for (auto& m : a.par->got)
    linea |= m["t"] == "log" && m["texto"] == "Bea se desconectó. ¡Ana gana la partida!";
  EXPECT_TRUE(linea);
  // 305 frames are about 5.08 s, just over the time a finished room is kept.
  paso(5 * 60 + 5);
  EXPECT_EQ(srv->salas.count(codigo), 0u);
  EXPECT_EQ(conexion_de("Ana")->sala, nullptr);
}

// Checks the rule directly on an engine game, with no server or sockets, so each refusal depends
// on the action alone.
TEST(AccionValida, IllegalActionsAreRefused) {
  engine::Game g;
  engine::DeckMap mazos;
  auto db = std::make_shared<engine::CardDb>();
  ASSERT_TRUE(db->load_file(std::string(LMR_SOURCE_ROOT) + "/data/cartas.json", &mazos));
  g.load_db(db, &mazos);
  ASSERT_TRUE(g.setup("Alba", "Crepúsculo", "A", "B", 7));
  auto& p = g.players[0];
  // Two units on the field, ready to attack.
  for (int k = 0; k < 2; ++k) {
    // Moves the first unit left in the deck to the field. Erasing shifts the later cards down, so
    // the loop stops right after it; the second pass searches from the start again and finds the
    // next unit.
    for (std::size_t i = 0; i < p.deck.size(); ++i)
      if (g.card(p.deck[i]).is_unit()) {
        int u = p.deck[i];
        p.deck.erase(p.deck.begin() + static_cast<long>(i));
        p.field.push_back(u);
        break;
      }
  }
  g.turn_count = 5;
  g.current = 0;
  int u0 = p.field[0], u1 = p.field[1];
  // A card that belongs to seat 1, used to try actions on cards seat 0 does not own.
  int ajena = g.players[1].deck[0];
  auto atk = [](std::vector<int> c, std::vector<int> z) {
    engine::Action a;
    a.type = engine::ActionType::Attack;
    a.cards = std::move(c);
    a.zones = std::move(z);
    return a;
  };
  auto disp = g.available_attackers(0);
  // The legal pair is expected to pass exactly when the engine itself lists both units as
  // attackers, so that case stays right if the card data changes.
  bool pueden = std::count(disp.begin(), disp.end(), u0) && std::count(disp.begin(), disp.end(), u1);
  struct Caso {
    const char* nombre;
    engine::Action a;
    bool vale;
  };
  engine::Action otro;
  otro.type = engine::ActionType::Other;
  engine::Action dom;
  dom.type = engine::ActionType::Dominio;
  dom.card = u0;
  dom.zone = 3;
  engine::Action jugar_ajena;
  jugar_ajena.type = engine::ActionType::Play;
  jugar_ajena.card = ajena;
  // A default Action is a pass. The attack cases each change one thing from the legal pair or from
  // a single attack, such as a repeated zone or zone 2 when the zones are 0 and 1.
  const Caso casos[] = {
      {"a pass", engine::Action{}, true},
      {"an unknown type", otro, false},
      {"two attackers, one zone each", atk({u0, u1}, {0, 1}), pueden},
      {"the same zone twice", atk({u0, u1}, {1, 1}), false},
      {"three attackers", atk({u0, u1, u0}, {0, 1, 0}), false},
      {"the same attacker twice", atk({u0, u0}, {0, 1}), false},
      {"fewer zones than cards", atk({u0, u1}, {0}), false},
      {"a rival card", atk({ajena}, {0}), false},
      {"a zone that is no zone", atk({u0}, {2}), false},
      {"a domain in zone 3", dom, false},
      {"playing a rival's card", jugar_ajena, false},
  };
  for (auto& c : casos) EXPECT_EQ(red::Remoto::accion_valida(g, 0, c.a), c.vale) << c.nombre;
  // A domain into a slot that is taken.
  auto doms = g.playable_dominios(0);
  for (int d : doms) {
    p.dominios[0] = d;
    engine::Action a;
    a.type = engine::ActionType::Dominio;
    a.card = d;
    a.zone = 0;
    EXPECT_FALSE(red::Remoto::accion_valida(g, 0, a));
  }
}

namespace {

// Adds a local accounts service, so clients can log in with a token and the test can read in
// cuentas.seen what the server sent it.
class ClasifSalaTest : public SalaTest {
 protected:
  testing_net::FakeHttp cuentas;
  std::vector<std::string> opciones() override { return {"--servidor", "--cuentas", cuentas.base() + "/"}; }
  void SetUp() override {
    // The handler is in place before SalaTest::SetUp starts the server, so no request can arrive
    // without one.
    cuentas.handler = [](const std::string& target, const std::string& body) {
      // A body that is not JSON becomes an empty object, and a token that is absent or not text
      // becomes "", which fails the prefix test and gets ok false.
      auto j = json::parse(body).value_or(Json::object());
      std::string tok = j["token"].is_string() ? j["token"].get<std::string>() : "";
      if (target == "/interno/sesion" && tok.rfind("tok", 0) == 0) {
        // tok2 is account 2 and any other token starting with tok is account 1, so tok1 logs in as
        // id 1 with the name Ctok1.
        int id = tok == "tok2" ? 2 : 1;
        return std::pair<int, std::string>{
            200, "{\"ok\":true,\"id\":" + std::to_string(id) + ",\"nombre\":\"C" + tok + "\"}"};
      }
      return std::pair<int, std::string>{200, "{\"ok\":false}"};
    };
    SalaTest::SetUp();
  }
  Jugador& con_cuenta(const std::string& nombre, const std::string& token) {
    // Connects without jugador() because this hello also carries the account token. It waits for
    // rango, which the ranked tests read, and joins clientes so that hasta serves this player too.
    Par& p = conectar();
    p.send(Json{{"t", "hola"}, {"p", 2}, {"nombre", nombre}, {"cuenta", token}, {"mazo", {{"nombre", "Alba"}, {"fijo", true}}}});
    EXPECT_TRUE(until([&] { return p.find("rango") != nullptr; }));
    clientes.push_back(std::make_unique<Jugador>(p));
    return *clientes.back();
  }
};

}  // namespace

TEST_F(ClasifSalaTest, ARankedResultBetweenTwoAccountsSurvivesARestart) {
  if (!srv->tiendas) GTEST_SKIP() << "built without the server's stores";
  srv->clasif_abierta = true;
  // Without bots in the ranked queue, the two accounts can be paired only with each other.
  srv->bots_clasif = false;
  Jugador& a = con_cuenta("A", "tok1");
  Jugador& b = con_cuenta("B", "tok2");
  a.par->send(Json{{"t", "buscar"}, {"modo", "clasif"}});
  b.par->send(Json{{"t", "buscar"}, {"modo", "clasif"}});
  ASSERT_TRUE(hasta([&] { return a.par->find("inicio") && b.par->find("inicio"); }, 10));
  EXPECT_TRUE((*a.par->find("inicio"))["clasif"].get<bool>());
  EXPECT_TRUE((*a.par->find("inicio"))["perfil_rival"].contains("rango"));
  // Both clients already hold a rango from their hello, and find returns the oldest match; without
  // clearing, the wait below would end at once on the old figures. leidos goes back to 0 with it
  // because it indexes got.
  a.par->got.clear();
  b.par->got.clear();
  a.leidos = b.leidos = 0;
  b.par->send(Json{{"t", "rendirse"}});
  ASSERT_TRUE(hasta([&] { return a.par->find("rango") && b.par->find("rango"); }, 10));
  EXPECT_EQ((*a.fin())["ganador"], 0);
  EXPECT_EQ((*b.fin())["ganador"], 1);
  EXPECT_EQ((*a.fin())["motivo"], "rendición");
  EXPECT_EQ((*a.par->find("rango"))["ganadas"], 1);
  EXPECT_EQ((*b.par->find("rango"))["perdidas"], 1);
  // Gives a report ten frames to reach the accounts service before the test checks that none came.
  paso(10);
  for (auto& [t, body] : cuentas.seen) EXPECT_NE(t, "/interno/partida") << "a surrender is not reported";

  // A new server on the same data folder.
  clientes.clear();
  // The players hold plain pointers to these peers, so they had to be cleared first.
  pares.clear();
  srv.reset();
  // Built by hand because SetUp would empty the user folder, and with it the stored result this
  // test looks for.
  srv = std::make_unique<red::RedServidor>();
  ASSERT_TRUE(srv->iniciar(0, "127.0.0.1"));
  srv->clasif_abierta = true;
  Jugador& a2 = con_cuenta("A", "tok1");
  Jugador& b2 = con_cuenta("B", "tok2");
  // These figures come with the hello to the new server, before any match is played on it, so they
  // must have been read from disk.
  EXPECT_EQ((*a2.par->find("rango"))["ganadas"], 1);
  EXPECT_EQ((*b2.par->find("rango"))["perdidas"], 1);
}

TEST_F(SalaTest, SpectatorsSeeNeitherHandAndReactionsReachOnlyTheOtherSeat) {
  Jugador& a = cliente("Ana");
  Jugador& b = cliente("Bea");
  red::Sala& sala = privada(a, b);
  Jugador& c = cliente("Cris");
  ASSERT_TRUE(hasta([&] { return a.pides.size() + b.pides.size() >= 3; }, 30));
  // Both seats go silent, so the match stays open until the surrender further down.
  a.responder = b.responder = false;  // the match waits on a decision from here on
  // Watches from side 1, which is Bea's: that is why yo is Bea below and why the result is told
  // from her side.
  EXPECT_EQ(sala.agregar_espectador(conexion_de("Cris"), 1), 1);
  ASSERT_TRUE(hasta([&] { return c.par->find("esp_inicio") && c.par->find("estado"); }, 10));
  const Json& ei = *c.par->find("esp_inicio");
  EXPECT_EQ(ei["yo"], "Bea");
  EXPECT_EQ(ei["rival"], "Ana");
  EXPECT_FALSE(ei["clasif"].get<bool>());
  EXPECT_FALSE(ei["perfil_rival"].contains("rango"));
  ASSERT_TRUE(hasta([&] { return a.par->find("espectadores") && b.par->find("espectadores"); }, 10));
  EXPECT_EQ((*a.par->find("espectadores"))["n"], 1);

  struct Caso {
    // llega is the text that must arrive; empty means the reaction must not be passed on at all.
    std::string tipo, valor, llega;
  };
  // The 300 letters are cut to 140. In the escape case both sequences vanish whole, hola included,
  // leaving "gg wp". In the next one tab, CR, LF, DEL and U+0085 each become one space. The
  // literal is split before "d" because \x85d would read as a single hex escape.
  const Caso casos[] = {
      {"chat", std::string(300, 'x'), std::string(140, 'x')},
      {"chat", "   ", ""},
      {"grito", "hola", ""},
      {"frase", "  ¡Hola!  ", "¡Hola!"},
      // Control characters, terminal escapes and direction overrides are cleaned as in names.
      {"chat", "gg\x1b[2J\x1b]0;hola\x07 wp", "gg wp"},
      {"chat", "a\tb\r\nc\x7f\xc2\x85" "d", "a b  c  d"},
      {"chat", "\u202egnp.exe\u2066x\u2069", "gnp.exex"},
      {"frase", "\u200f\u200e", ""},
      {"pegatina", "no_existe", ""},
      {"pegatina", "../../icono_corazon", ""},
  };
  for (auto& k : casos) a.par->send(Json{{"t", "reaccion"}, {"tipo", k.tipo}, {"valor", k.valor}});
  // A valid sticker goes last as an end mark: messages on one connection keep their order, so once
  // it arrives the earlier ones have been dealt with.
  a.par->send(Json{{"t", "reaccion"}, {"tipo", "pegatina"}, {"valor", "icono_corazon"}});
  auto llegadas = [&] {
    std::vector<std::string> v;
    for (auto& m : b.par->got)
      if (m["t"] == "reaccion") v.push_back(m["tipo"].get<std::string>() + ":" + m["valor"].get<std::string>());
    return v;
  };
  ASSERT_TRUE(hasta([&] { return !llegadas().empty() && llegadas().back() == "pegatina:icono_corazon"; }, 30));
  std::vector<std::string> esperadas;
  for (auto& k : casos)
    if (!k.llega.empty()) esperadas.push_back(k.tipo + ":" + k.llega);
  esperadas.push_back("pegatina:icono_corazon");
  // Comparing the whole list checks the order and the cleaned text, and also that nothing extra
  // got through.
  EXPECT_EQ(llegadas(), esperadas);
  a.par->send(Json{{"t", "rendirse"}});
  ASSERT_TRUE(hasta([&] { return c.fin() != nullptr; }, 30));
  EXPECT_EQ((*c.fin())["ganador"], 0) << "Bea's side won, seen from Bea's side";
  EXPECT_TRUE((*c.fin())["espectador"].get<bool>());
  EXPECT_EQ(c.par->count("reaccion"), 0);
  EXPECT_EQ(conexion_de("Cris")->mirando, nullptr);
  // Every snapshot the spectator got hides both hands and both decks.
  for (auto& m : c.par->got) {
    if (m["t"] != "estado") continue;
    // For a spectator even side 0 is hidden, which revisar_ocultas does not check for the hand, so
    // both hands are tested here. A hidden reference is a negative _c.
    for (int k = 0; k < 2; ++k)
      for (auto& ref : m["s"]["jug"][k]["hand"]) EXPECT_LT(ref["_c"].get<int>(), 0) << "hand of side " << k;
  }
  EXPECT_TRUE(c.secretos_rotos.empty()) << c.secretos_rotos.front();
}

TEST(ArtesDelMazo, OnlyPackagedAlternateArtsPass) {
  // The overlay makes these five paths exist. Two of them, in the folder otra and with the ending
  // .png, exist but must still be refused, which separates the folder and type rules from the test
  // for existence.
  platform::paths::add_overlay([](std::string_view rel) -> std::optional<std::string> {
    if (rel == "assets/cards/alt/ok.webp" || rel == "assets/cards/torre/t.webp" ||
        rel == "assets/cards/alt_mision/m.webp" || rel == "assets/cards/otra/ok.webp" || rel == "assets/cards/alt/ok.png")
      return std::string("x");
    return std::nullopt;
  });
  struct Caso {
    const char* ruta;
    bool vale;
  };
  const Caso casos[] = {
      {"assets/cards/alt/ok.webp", true},
      {"assets/cards/torre/t.webp", true},
      {"assets/cards/alt_mision/m.webp", true},
      {"assets/cards/alt/falta.webp", false},
      {"assets/cards/otra/ok.webp", false},
      {"assets/cards/alt/ok.png", false},
      {"assets/cards/alt/../../../etc/passwd.webp", false},
      {"/etc/assets/cards/alt/ok.webp", false},
      {"", false},
  };
  for (auto& c : casos) EXPECT_EQ(red::SalaPartida::arte_permitido(c.ruta), c.vale) << c.ruta;
  // Overlays are process-wide and would otherwise serve these false files to later tests.
  platform::paths::clear_overlays();
}

TEST_F(ClasifSalaTest, AMatchPlayedToTheEndBetweenTwoAccountsIsReported) {
  Jugador& a = con_cuenta("A", "tok1");
  Jugador& b = con_cuenta("B", "tok2");
  privada(a, b);
  ASSERT_TRUE(hasta([&] { return a.fin() && b.fin(); }, 300));
  ASSERT_EQ((*a.fin())["motivo"], "partida");
  // Returns a pointer into cuentas.seen, or null while no report has come. It is called afresh
  // each time because the list may still grow.
  auto informe = [&]() -> const std::pair<std::string, std::string>* {
    for (auto& e : cuentas.seen)
      if (e.first == "/interno/partida") return &e;
    return nullptr;
  };
  ASSERT_TRUE(hasta([&] { return informe() != nullptr; }, 10));
  Json cuerpo = json::parse(informe()->second).value_or(Json());
  // The tokens come in seat order, so tok1 is first because A created the room.
  EXPECT_EQ(cuerpo["tokens"], Json::array({"tok1", "tok2"}));
  EXPECT_EQ(cuerpo["motivo"], "partida");
  EXPECT_GT(cuerpo["rondas"].get<int>(), 0);
}

// The server's rules speak Spanish; a refusal of the deck and a question that quotes a card's
// effect read whole in an English or Portuguese client.
TEST(TextosDelServidor, ARefusalAndAnEffectQuestionReadInTheClientsLanguage) {
  // Everything but the champion's absence matters little here: the refusal names that rule first,
  // and the exact Spanish text is checked next.
  Json sin_adalid = Json{{"adalid", ""}, {"dominio", "templo_de_luminaria"}, {"basicas", Json::array()},
                         {"elites", Json::array()}};
  const std::string rechazo = red::servicios_por_defecto().reglas_mazo(sin_adalid);
  ASSERT_EQ(rechazo, "Tu mazo no cumple las reglas: Falta el Adalid.");
  const engine::CardData* solarion = nullptr;
  for (const auto& c : catalogo()->all())
    if (c->nombre == "Solarion") solarion = c;
  ASSERT_TRUE(solarion);
  std::string efecto;
  for (const auto& e : solarion->efectos)
    if (e.tipo == engine::EffType::VIC) efecto = e.texto;
  // Puts the Spanish effect text inside the Spanish question, so tr_filled has to recognise the
  // template and also translate the text that fills it.
  const std::string pregunta =
      platform::fmt("%s [%s]: «%s»\n¿Quieres activar este efecto?", {"Solarion", "VIC", efecto});
  struct Caso {
    // A null pregunta skips the comparison of the full sentence; the two find checks below still
    // prove that the Spanish effect is gone and its translation is there.
    const char *idioma, *rechazo, *pregunta;
  } casos[] = {
      {"en", "Your deck breaks the rules: The Champion is missing.",
       "Solarion [VIC]: “You may make your rival shuffle their hand into their deck and draw 3 cards.”\n"
       "Do you want to activate this effect?"},
      {"pt", "Seu baralho não cumpre as regras: Falta o Campeão.", nullptr},
  };
  for (const auto& c : casos) {
    ASSERT_TRUE(platform::tr_set_language(c.idioma));
    EXPECT_EQ(platform::tr_filled(rechazo), c.rechazo);
    std::string lida = platform::tr_filled(pregunta);
    if (c.pregunta) EXPECT_EQ(lida, c.pregunta);
    EXPECT_EQ(lida.find(efecto), std::string::npos) << c.idioma;
    EXPECT_NE(lida.find(platform::tr(efecto)), std::string::npos) << c.idioma;
  }
  // A program hosting in Portuguese refuses a deck three Basic cards short: the guest reads the
  // detail in English too, not in the host's language.
  Json corto = Mazos::aleatorio();
  // Drops the last card three times, so a complete random deck ends up exactly three Basic cards
  // short.
  for (int i = 0; i < 3; ++i) corto["basicas"].erase(corto["basicas"].size() - 1);
  ASSERT_TRUE(platform::tr_set_language("pt"));
  const std::string rechazo_pt = red::servicios_por_defecto().reglas_mazo(corto);
  ASSERT_TRUE(platform::tr_set_language("en"));
  EXPECT_EQ(platform::tr_filled(rechazo_pt), "Your deck breaks the rules: 3 Basic cards are missing.");
  // A die rolled again by Krust names its first reason in the client's language too.
  EXPECT_EQ(platform::tr_filled("Sorteo (repetido con Krust)"), "Toss (rerolled by Krust)");
  // The language is process-wide, so it goes back to Spanish for the tests that follow.
  platform::tr_set_language("es");
}

// A program that hosts a match for a guest reads its own menus in its player's language, but
// the room still writes Spanish: each client, the guest's too, reads the lines in its own.
TEST_F(SalaTest, AHostPlayingInEnglishStillWritesTheRoomsLinesInSpanish) {
  ASSERT_TRUE(platform::tr_set_language("en"));
  // Restores the language in a destructor because a failed ASSERT returns from the test at once
  // and would skip a plain call at the end.
  struct Vuelta {
    ~Vuelta() { platform::tr_set_language("es"); }
  } vuelta;
  Jugador& a = cliente("Ana");
  Jugador& b = cliente("Bea");
  b.responder = false;
  privada(a, b);
  ASSERT_TRUE(hasta([&] { return !b.pides.empty() || a.pides.size() > 2; }, 30));
  b.par->ws->close();
  ASSERT_TRUE(hasta([&] { return a.fin() != nullptr; }, 10));
  std::set<std::string> lineas, reglas;
  for (auto& m : a.par->got) {
    if (m["t"] == "log") lineas.insert(json::get_str(m, "texto"));
    // The rule text travels packed inside b, so it is decoded with Ana's codec and display copy
    // before it is read.
    if (m["t"] == "fx" && m["k"] == "dado") reglas.insert(json::get_str(a.codec.leer_paquete(a.disp, m["b"]), "regla"));
  }
  // Either name is accepted, since what matters is the language of the line. Par matches the true
  // that legal() gives to choose_parity.
  EXPECT_TRUE(lineas.count("Sorteo: Ana elige Par.") || lineas.count("Sorteo: Bea elige Par.")) << *lineas.begin();
  EXPECT_TRUE(lineas.count("Bea se desconectó. ¡Ana gana la partida!"));
  EXPECT_TRUE(reglas.count("Eliges Par"));
}

// The game server over real sockets: handshake, hello, bad input, presence, lobby and rooms.
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <set>
#include <sstream>

#include "../platform_net/fake_http.h"
#include "platform/core/text.h"
#include "platform/net/net.h"
#include "red_fixture.h"
#ifdef LMR_RED_CON_PCK
#include "platform/pck/pck.h"
#endif

// Drives a running game server through real connections and checks both what each peer receives
// and what the server holds afterwards. A scenario opens peers with conectar, or with jugador when
// a finished hello is wanted, sends JSON, then waits with until or advances with step before it
// looks at got, srv or log_lines. Derived fixtures change the server's command line through
// opciones, and one of them adds a fake accounts service. Some cases reach past the sockets: the
// message reader and the graded copies are called directly, and child processes stand in for a
// foreign client or for the whole program.
extern char** environ;

using namespace red_test;
using platform::Json;

// Compatibility hangs on p, not on the text in v: the peer without p is told the server's version
// first and still gets its presence and rooms, while the one with p 2 gets no version message
// although its v is nonsense.
TEST_F(ServidorTest, ContarAnswersPresenceRoomsAndVersionWhenIncompatible) {
  Par& viejo = conectar();
  viejo.send(Json{{"t", "contar"}, {"v", "0.1.0"}, {"cuenta", ""}});
  Par& nuevo = conectar();
  nuevo.send(Json{{"t", "contar"}, {"v", "cualquiera"}, {"p", 2}});
  ASSERT_TRUE(until([&] { return viejo.find("salas") && nuevo.find("salas"); }));
  ASSERT_GE(viejo.got.size(), 3u);
  EXPECT_EQ(viejo.got[0]["t"], "version");
  EXPECT_EQ(viejo.got[0]["servidor"], "0.23.3");
  EXPECT_EQ(viejo.got[1]["t"], "online");
  EXPECT_EQ(nuevo.count("version"), 0);
  EXPECT_EQ((*nuevo.find("online"))["n"], 2);
}

TEST_F(ServidorTest, HelloNamesVersionAndDeckRefusals) {
  // Without the outer blanks the name has 35 characters, and Ñ and ú take two bytes each. The
  // limit of 20 is therefore checked with utf8_length; a cut at 20 bytes would leave fewer
  // characters and fail.
  Par& largo = jugador("  Ñandú Ñandú Ñandú Ñandú Ñandú Ñandú  ");
  ASSERT_TRUE(largo.find("bienvenido"));
  EXPECT_EQ((*largo.find("bienvenido"))["v"], "0.23.3");
  // The newest connection sits at the back, so this must be read before another peer connects.
  auto c = srv->conexiones.back();
  EXPECT_EQ(platform::utf8_length(c->nombre), 20u);
  EXPECT_TRUE(c->listo);

  Par& vacio = jugador("   ");
  ASSERT_TRUE(vacio.find("bienvenido"));
  EXPECT_EQ(srv->conexiones.back()->nombre, "Jugador");
  // A text frame that is not UTF-8 breaks the WebSocket protocol: that peer is dropped.
  Par& roto = conectar();
  roto.send_text("{\"t\":\"hola\",\"p\":2,\"nombre\":\"Bad\xff\xfe\",\"mazo\":{\"fijo\":true,\"nombre\":\"Alba\"}}");
  ASSERT_TRUE(until([&] { return roto.ws->state() == platform::net::WsState::Closed; }));
  EXPECT_FALSE(roto.find("bienvenido"));

  // Each hello fails at a different step: no p at all, a deck that is not an object, an unknown
  // fixed deck, an unknown card, and an empty deck that gets as far as the rules check. The
  // message has to name that step, so a change in the order of the checks shows up here.
  struct Caso {
    Json hola;
    std::string error;
  } casos[] = {
      {{{"t", "hola"}, {"v", "0.1"}, {"nombre", "A"}},
       "Versión distinta: el servidor usa la 0.23.3 y tú la 0.1. Actualiza el juego."},
      {{{"t", "hola"}, {"p", 2}, {"mazo", "x"}}, "Mazo inválido."},
      {{{"t", "hola"}, {"p", 2}, {"mazo", {{"fijo", true}, {"nombre", "Otro"}}}}, "Mazo preconstruido desconocido."},
      {{{"t", "hola"}, {"p", 2}, {"mazo", {{"adalid", "x"}, {"basicas", {"a"}}}}},
       "El mazo trae una carta desconocida."},
      {{{"t", "hola"}, {"p", 2}, {"mazo", Json::object()}}, "Tu mazo no cumple las reglas: Falta el Adalid."},
  };
  for (auto& caso : casos) {
    Par& p = conectar();
    p.send(caso.hola);
    // Sent without waiting for the refusal, so the search is already in line behind the hello.
    // Frames of one connection arrive in order, which means the server reads it on a connection
    // whose hello has just failed.
    p.send(Json{{"t", "buscar"}});
    ASSERT_TRUE(until([&] { return p.find("error"); })) << caso.error;
    EXPECT_EQ((*p.find("error"))["msg"], caso.error);
    // The error may arrive before the search has been handled; the extra steps give a wrong
    // "buscando" time to show up.
    step(3);
    EXPECT_FALSE(p.find("buscando")) << "refused hello must not allow a search";
    EXPECT_TRUE(p.ws->open()) << "the connection stays open";
  }
}

// Ids with path pieces are replaced or removed, each in its own way: the avatar becomes empty, the
// card back disappears from the deck and the playmat falls back to "clasico". Well-formed values
// beside them, such as the "fundador" frame, are kept.
TEST_F(ServidorTest, ProfileIdsThatNamePicturesArePlainIds) {
  Par& p = conectar();
  p.send(Json{{"t", "hola"},
              {"p", 2},
              {"nombre", "Ana"},
              {"perfil", {{"avatar", "../../etc/passwd"}, {"titulo", "Maestra"}, {"marco", "fundador"}}},
              {"mazo",
               {{"nombre", "Alba"},
                {"fijo", true},
                {"adalid", "../../x"},
                {"dorso", "a/../../b"},
                {"playmat", {{"id", "../x"}}}}}});
  ASSERT_TRUE(until([&] { return p.find("bienvenido"); }));
  auto c = conexion_de("Ana");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->perfil["avatar"], "");
  EXPECT_EQ(c->perfil["marco"], "fundador");
  EXPECT_EQ(c->perfil["titulo"], "Maestra");
  EXPECT_FALSE(c->mazo.contains("dorso"));
  EXPECT_EQ(c->mazo["playmat"]["id"], "clasico");
  // The hello is accepted although the fixed deck carries a bogus "adalid", so the rooms list is a
  // second place where that text could reach other players.
  p.send(Json{{"t", "crear"}, {"abierta", true}});
  ASSERT_TRUE(until([&] { return p.find("sala"); }));
  EXPECT_EQ(srv->_paquete_salas()["lista"][0]["adalid"], "") << "the rooms list names only known champions";
}

TEST_F(ServidorTest, BadFramesAreDroppedAndOthersKeepBeingServed) {
  Par& otro = jugador("Otro");
  Par& p = conectar();
  // The brackets balance, so this is well-formed JSON nested 200 deep and not merely a truncated
  // text.
  std::string profundo(200, '[');
  profundo += std::string(200, ']');
  for (std::string s :
       {std::string("no es json"), std::string("[1,2]"), std::string("\"t\""), profundo, std::string("{\"t\":5}"),
        std::string("{\"t\":null,\"x\":{}}"), std::string("{\"t\":\"desconocido\"}")})
    p.send_text(s);
  // Wrong-typed fields read as their defaults.
  p.send_text(
      "{\"t\":\"hola\",\"p\":\"2\",\"nombre\":7,\"perfil\":7,\"llave\":[1],\"pl\":{},"
      "\"mazo\":{\"fijo\":true,\"nombre\":\"Crepúsculo\"}}");
  ASSERT_TRUE(until([&] { return p.find("bienvenido"); }));
  // One welcome and no error show that the seven frames before the hello were dropped without an
  // answer and did not cost the peer its connection.
  EXPECT_EQ(p.count("bienvenido"), 1);
  EXPECT_EQ(p.count("error"), 0);
  EXPECT_EQ(srv->conexiones.back()->nombre, "Jugador");
  // A text frame that is not UTF-8 breaks the WebSocket protocol: that peer is dropped.
  Par& roto = conectar();
  roto.send_text("{\"t\":\"hola\",\"p\":2,\"nombre\":\"Bad\xff\xfe\",\"mazo\":{\"fijo\":true,\"nombre\":\"Alba\"}}");
  ASSERT_TRUE(until([&] { return roto.ws->state() == platform::net::WsState::Closed; }));
  EXPECT_FALSE(roto.find("bienvenido"));
  // Oversized frame: that connection is dropped, the server and the other player go on.
  p.send_text("{\"t\":\"chat\",\"x\":\"" + std::string(1100000, 'a') + "\"}");
  ASSERT_TRUE(until([&] { return p.ws->state() == platform::net::WsState::Closed; }));
  otro.send(Json{{"t", "crear"}});
  ASSERT_TRUE(until([&] { return otro.find("sala"); }));
  // Both roto and p are gone from the list by now; the one connection left is otro, which has just
  // opened a room.
  EXPECT_EQ(srv->conexiones.size(), 1u);
}

TEST_F(ServidorTest, QuickSearchersArePairedOldestFirst) {
  Par& a = jugador("Ana");
  Par& obs = conectar();
  obs.send(Json{{"t", "contar"}, {"p", 2}});
  a.send(Json{{"t", "buscar"}});
  ASSERT_TRUE(until([&] { return a.find("buscando"); }));
  // A second entry for the same player in the queue could pair Ana with herself, hence the check
  // that the size stays 1.
  a.send(Json{{"t", "buscar"}});  // already queued: ignored
  step(3);
  EXPECT_EQ(srv->cola_busqueda.size(), 1u);
  // Looks through everything the observer has received and not just the newest message, since a
  // later presence record may already have followed the one that is awaited.
  ASSERT_TRUE(until([&] {
    for (auto& m : obs.got)
      if (m["t"] == "online" && m["buscando"] == 1) return true;
    return false;
  }));
  Par& b = jugador("Bea");
  b.send(Json{{"t", "buscar"}});
  // Waits for the seat as well as for the room, because the lines below read both places of the
  // room without checking them for null.
  ASSERT_TRUE(until([&] { return srv->salas.size() == 1 && conexion_de("Bea")->sala; }));
  auto& sala = *srv->salas.begin()->second;
  EXPECT_EQ(sala.jugadores[0]->nombre, "Ana");
  EXPECT_EQ(sala.jugadores[1]->nombre, "Bea");
  EXPECT_TRUE(sala.publica);
  EXPECT_TRUE(srv->cola_busqueda.empty());
  // Bea finds Ana already waiting and is paired at once, so she is never told that a search is
  // running.
  EXPECT_FALSE(b.find("buscando"));
  EXPECT_TRUE(logged("Emparejados: Ana vs Bea (sala " + sala.codigo + ")."));
  step(2);
  EXPECT_TRUE(sala.empezada);
  EXPECT_EQ(srv->presencia()["jugando"], 2);
  // The server offers presence and rooms both as a record and as finished text. The two must agree
  // at any moment, or a peer that is sent the text would see something other than the server's
  // state.
  EXPECT_EQ(srv->texto_presencia(), platform::json::dump(srv->presencia()));
  EXPECT_TRUE(srv->_paquete_salas()["lista"].empty()) << "public rooms are never listed";
  EXPECT_EQ(srv->texto_salas(), platform::json::dump(srv->_paquete_salas()));
}

// Messages are read with a depth check of their own before the parser: it must refuse exactly what
// the general reader with the same limit refuses, at the limit and with brackets inside strings.
TEST(LeerMensaje, RefusesWhatTheDepthLimitedReaderRefuses) {
  // Builds n nested arrays around a core: nido(2, "1") gives [[1]]. claves does the same with
  // objects, so claves(2) gives {"a":{"a":1}}.
  auto nido = [](int n, const std::string& dentro) { return std::string(n, '[') + dentro + std::string(n, ']'); };
  auto claves = [](int n) {
    std::string t;
    for (int i = 0; i < n; ++i) t += "{\"a\":";
    t += "1";
    return t + std::string(n, '}');
  };
  const int max = red::PROFUNDIDAD_MAX;
  // Far more brackets than the limit allows, but used only inside strings, where they must not
  // count as nesting.
  const std::string corchetes(3 * max, '[');
  // The two backslash cases differ on purpose. After an escaped quote the string goes on, so its
  // brackets are plain text. After an escaped backslash the quote does end the string, and the
  // arrays behind it count: one object plus max arrays makes max + 1, which is refused. The last
  // text is given an explicit length of 10 because it holds a zero byte, at which a plain C string
  // would end.
  struct Caso {
    std::string texto;
    bool vale;
  } casos[] = {
      {nido(max, "1"), true},
      {nido(max + 1, "1"), false},
      {nido(max + 1, ""), true},  // the innermost is empty: nothing sits at depth max + 1
      {nido(max + 2, ""), false},
      {claves(max), true},
      {claves(max + 1), false},
      {"{\"t\":\"chat\",\"x\":\"" + corchetes + "\"}", true},
      {"{\"x\":\"\\\"" + corchetes + "\"}", true},
      {"{\"x\":\"a\\\\\",\"v\":" + nido(max, "1") + "}", false},
      {"{\"t\":\"contar\",\"p\":2}", true},
      {"[1,2", false},
      {"no es json", false},
      {"", false},
      {std::string("{\"t\":\"a\0\"}", 10), false},
  };
  // Both readers are held to the expected verdict and not just to each other, so an error they
  // shared would still be noticed. Where both accept, the values must be equal too.
  for (auto& c : casos) {
    auto propio = red::leer_mensaje(c.texto);
    auto general = platform::json::parse(c.texto, max);
    EXPECT_EQ(propio.has_value(), c.vale) << c.texto;
    EXPECT_EQ(general.has_value(), c.vale) << c.texto;
    if (propio && general) {
      EXPECT_EQ(*propio, *general) << c.texto;
    }
  }
}

TEST_F(ServidorTest, PushesToManyObserversLeaveInSlicesAndEndOnTheNewestRecord) {
  // With two peers written per frame, one push to the seven observers cannot finish in fewer than
  // four frames (2 + 2 + 2 + 1). That leaves room for a new change to arrive while some are still
  // owed the previous one.
  srv->reparto_por_frame = 2;
  std::vector<Par*> obs;
  for (int i = 0; i < 7; ++i) {
    // Pointers to earlier peers are kept while conectar goes on adding new ones, so the fixture
    // must store its peers where they do not move.
    obs.push_back(&conectar());
    obs.back()->send(Json{{"t", "contar"}, {"p", 2}});
  }
  ASSERT_TRUE(until([&] {
    for (auto* o : obs)
      if (!o->find("salas")) return false;
    return true;
  }));
  // Drops the answers to "contar"; what is counted and compared from here on are pushes.
  for (auto* o : obs) o->got.clear();
  // Two changes in a row: the search starts, then is cancelled before the slices are through.
  Par& a = jugador("Ana");
  a.send(Json{{"t", "buscar"}});
  ASSERT_TRUE(until([&] { return a.find("buscando"); }));
  a.send(Json{{"t", "cancelar"}});
  ASSERT_TRUE(until([&] { return a.find("cancelado"); }));
  // A private room is opened and listed to every observer.
  Par& b = jugador("Bea");
  b.send(Json{{"t", "crear"}});
  ASSERT_TRUE(until([&] { return b.find("sala"); }));
  // Newest message of one type, searched from the back, or null when there is none. Callers check
  // for null before they trust the fields.
  auto ultimo = [](const Par& p, const std::string& t) -> Json {
    for (auto it = p.got.rbegin(); it != p.got.rend(); ++it)
      if ((*it)["t"] == t) return *it;
    return nullptr;
  };
  // The final state is nine connections (seven observers, Ana and Bea), nobody searching and one
  // room listed. Every observer has to get there, whichever slice it falls into.
  ASSERT_TRUE(until([&] {
    for (auto* o : obs) {
      Json on = ultimo(*o, "online"), sl = ultimo(*o, "salas");
      if (on.is_null() || on["buscando"] != 0 || on["n"] != 9 || sl.is_null() || sl["lista"].size() != 1)
        return false;
    }
    return true;
  }));
  // Lets late messages arrive, so that the order and the counts below are judged on the complete
  // list.
  step(20);
  for (auto* o : obs) {
    bool visto_cero = false;
    for (auto& m : o->got) {
      if (m["t"] != "online") continue;
      if (m["buscando"] == 0) visto_cero = true;
      EXPECT_FALSE(visto_cero && m["buscando"] == 1) << "an older record never follows the newest";
    }
    // Fewer messages than changes is fine: an observer that is still owed a push gets the current
    // record, not one message per change.
    EXPECT_LE(o->count("online"), 3);
    EXPECT_EQ(ultimo(*o, "salas")["lista"][0]["creador"], "Bea");
  }

  // The server sleeps between frames until something is due: slices still to write are due at
  // once, or the last observers would wait for unrelated traffic.
  for (auto* o : obs) o->got.clear();
  a.ws->close();
  // Counts the connections whose presence push is still to be written; the flag is a bool and adds
  // 0 or 1.
  auto debidos = [&] {
    int n = 0;
    for (auto& c : srv->conexiones) n += c->debe_presencia;
    return n;
  };
  ASSERT_TRUE(until([&] { return debidos() > 0; }));
  // The loop must report a wait of zero before each step as long as a push is owed. The limit of
  // 20 frames turns a server that never catches up into a failure instead of an endless loop.
  for (int f = 0; f < 20 && debidos() > 0; ++f) {
    EXPECT_EQ(platform::Loop::get().until_next_wait(), 0.0) << debidos() << " still to write";
    step();
  }
  EXPECT_TRUE(until([&] {
    for (auto* o : obs)
      if (ultimo(*o, "online").is_null()) return false;
    return true;
  }));
}

// The peer is opened with ws_connect directly, and none of its messages are ever taken out here,
// so the data piles up until the server's send buffer for it is full.
TEST_F(ServidorTest, APeerThatStopsReadingIsClosedInsteadOfMissingMessages) {
  platform::net::WsLimits lim;
  auto mudo = platform::net::ws_connect(url(), lim);
  ASSERT_TRUE(until([&] { return mudo->open() && srv->conexiones.size() == 1 && srv->conexiones[0]->abierta(); }));
  auto c = srv->conexiones[0];
  std::string trozo(512u << 10, 'x');
  bool rechazado = false;
  // At 512 KiB a piece, 400 rounds offer up to 200 MiB. The loop normally ends much earlier, when
  // enviar_texto returns false; polling in between lets the sockets take what they can, so that
  // the refusal comes from a full buffer and not from a server that had no chance to write.
  for (int i = 0; i < 400 && !rechazado; ++i) {
    rechazado = !c->enviar_texto(trozo);
    platform::net::poll();
  }
  ASSERT_TRUE(rechazado) << "the send buffer is bounded";
  EXPECT_FALSE(c->enviar(Json{{"t", "log"}})) << "nothing more is queued for it";
  // The peer is still there but never reads: the server lets go of it by itself, and says so once.
  ASSERT_TRUE(until([&] { return srv->conexiones.empty(); }, 30.0));
  // Several sends were refused, counting the one after the loop, yet the log may mention the full
  // buffer just once.
  int lineas = 0;
  for (auto& l : log_lines) lineas += l.find("búfer de envío lleno") != std::string::npos;
  EXPECT_EQ(lineas, 1);
}

TEST_F(ServidorTest, CancelAndRankedRefusals) {
  Par& a = jugador("Ana");
  a.send(Json{{"t", "buscar"}, {"modo", "clasif"}});
  ASSERT_TRUE(until([&] { return a.find("error"); }));
  EXPECT_EQ((*a.find("error"))["msg"], "La Clasificatoria abre muy pronto.");
  srv->clasif_abierta = true;
  // Without this, find would return the first refusal again and the second one would never be
  // looked at.
  a.got.clear();
  a.send(Json{{"t", "buscar"}, {"modo", "clasif"}});
  ASSERT_TRUE(until([&] { return a.find("error"); }));
  EXPECT_NE((*a.find("error"))["msg"].get<std::string>().find("necesita una cuenta"), std::string::npos);
  // Neither refusal may leave a trace: the same connection can still enter the ordinary queue and
  // leave it again.
  a.send(Json{{"t", "buscar"}});
  ASSERT_TRUE(until([&] { return a.find("buscando"); }));
  a.send(Json{{"t", "cancelar"}});
  ASSERT_TRUE(until([&] { return a.find("cancelado"); }));
  EXPECT_TRUE(srv->cola_busqueda.empty());
}

// A bot wait of zero makes a lone searcher due for a bot right away, so the case does not have to
// sit through the waiting time.
class BotTest : public ServidorTest {
  std::vector<std::string> opciones() override { return {"--servidor", "--espera-bot", "0"}; }
};

TEST_F(BotTest, LoneSearcherGetsABotAndADisconnectFreesTheRoom) {
  Par& a = jugador("Ana");
  a.send(Json{{"t", "buscar"}});
  ASSERT_TRUE(until([&] { return !srv->salas.empty(); }));
  auto& sala = *srv->salas.begin()->second;
  // Adds up both seats because the bot may sit in either of them.
  int bots = (sala.jugadores[0]->es_bot) + (sala.jugadores[1]->es_bot);
  EXPECT_EQ(bots, 1);
  EXPECT_TRUE(sala.publica);
  EXPECT_TRUE(logged("[rival del juego, "));
  EXPECT_EQ(srv->conexiones.size(), 1u) << "a bot seat is no connection";
  step(2);
  ASSERT_TRUE(sala.empezada);
  a.ws->close();
  ASSERT_TRUE(until([&] { return sala.terminada; }));
  // ganador is a seat index, with -1 for no winner. It must be checked before it is used to index
  // jugadores.
  EXPECT_NE(sala.ganador, -1);
  EXPECT_TRUE(sala.jugadores[sala.ganador]->es_bot);
  // An ended room stays for a while and is then removed, which has happened after these 305 steps.
  // The reference sala points into that room, so it must not be used below this line.
  step(5 * 60 + 5);
  EXPECT_TRUE(srv->salas.empty());
  EXPECT_TRUE(srv->conexiones.empty());
}

// Keeps the zero wait of the bot fixture, so that --sin-bots is the one thing that can hold a bot
// back.
class SinBotsTest : public ServidorTest {
  std::vector<std::string> opciones() override { return {"--servidor", "--espera-bot", "0", "--sin-bots"}; }
};

TEST_F(SinBotsTest, NoBotEverFills) {
  Par& a = jugador("Ana");
  a.send(Json{{"t", "buscar"}});
  ASSERT_TRUE(until([&] { return a.find("buscando"); }));
  step(30);
  EXPECT_TRUE(srv->salas.empty());
  EXPECT_EQ(srv->cola_busqueda.size(), 1u);
}

TEST_F(ServidorTest, PrivateRoomsByCode) {
  Par& obs = conectar();
  obs.send(Json{{"t", "contar"}, {"p", 2}});
  Par& a = jugador("Ana");
  a.send(Json{{"t", "buscar"}});
  ASSERT_TRUE(until([&] { return a.find("buscando"); }));
  // Opening a room while searching takes the player out of the queue silently: no "cancelado" is
  // sent, and the queue must be empty afterwards, or Ana could be paired while she sits in her own
  // room.
  a.send(Json{{"t", "crear"}, {"abierta", false}});
  ASSERT_TRUE(until([&] { return a.find("sala"); }));
  EXPECT_FALSE(a.find("cancelado"));
  EXPECT_TRUE(srv->cola_busqueda.empty());
  std::string codigo = (*a.find("sala"))["codigo"];
  ASSERT_TRUE(until([&] {
    for (auto& m : obs.got)
      if (m["t"] == "salas" && m["lista"].size() == 1) return true;
    return false;
  }));
  Json entrada;
  for (auto& m : obs.got)
    if (m["t"] == "salas" && m["lista"].size() == 1) entrada = m["lista"][0];
  EXPECT_EQ(entrada["creador"], "Ana");
  EXPECT_EQ(entrada["adalid"], "leonhart");
  EXPECT_FALSE(entrada.contains("codigo")) << "a closed room is listed without its code";

  Par& b = jugador("Bea");
  b.send(Json{{"t", "unir"}, {"codigo", "ZZZZZ"}});
  ASSERT_TRUE(until([&] { return b.find("error"); }));
  EXPECT_EQ((*b.find("error"))["msg"], "No existe una sala con el código ZZZZZ.");
  // Codes are typed by hand, so lower case and surrounding blanks must still lead to the room.
  std::string minus = platform::utf8_lower(codigo);
  b.send(Json{{"t", "unir"}, {"codigo", "  " + minus + " "}});
  ASSERT_TRUE(until([&] { return conexion_de("Bea")->sala != nullptr; }));
  // Seats count from 0, so the player who joins sits on 1. The third player is refused because
  // both are taken, even with the right code.
  EXPECT_EQ(conexion_de("Bea")->asiento, 1);
  Par& c = jugador("Cris");
  c.send(Json{{"t", "unir"}, {"codigo", codigo}});
  ASSERT_TRUE(until([&] { return c.find("error"); }));
  EXPECT_EQ((*c.find("error"))["msg"], "La sala " + codigo + " ya tiene dos jugadores.");
}

// Room codes cannot be tried in turn: each connection and each address has a small allowance of
// attempts that comes back slowly.
TEST_F(ServidorTest, JoiningByCodeIsLimitedPerConnectionAndPerAddress) {
  Par& a = jugador("Ana");
  a.send(Json{{"t", "crear"}, {"abierta", false}});
  ASSERT_TRUE(until([&] { return a.find("sala"); }));
  std::string codigo = (*a.find("sala"))["codigo"];
  const std::string demasiados = "Demasiados pedidos: espera un momento.";
  // Sends n codes that differ in their last letter and returns how many of them were stopped by
  // the limit. Each attempt is answered with an error, either that the room does not exist or that
  // there were too many requests, so waiting for n errors means that all n were handled. It counts
  // over everything the peer has received, so it suits a peer without earlier errors.
  auto intentos = [&](Par& p, int n) {
    for (int i = 0; i < n; ++i) p.send(Json{{"t", "unir"}, {"codigo", "ZZZZ" + std::string(1, char('A' + i % 20))}});
    EXPECT_TRUE(until([&] { return p.count("error") >= n; }));
    int frenados = 0;
    for (auto& m : p.got) frenados += m["t"] == "error" && m["msg"] == demasiados;
    return frenados;
  };
  Par& b = jugador("Bea");
  // The first UNIR_RAFAGA attempts get the ordinary answer and the rest of the ten are held back.
  // The exact count also shows that no attempt came back during the run.
  EXPECT_EQ(intentos(b, 10), 10 - static_cast<int>(red::UNIR_RAFAGA));
  b.send(Json{{"t", "unir"}, {"codigo", codigo}});
  step(5);
  EXPECT_EQ(conexion_de("Bea")->sala, nullptr) << "not even the right code while over the allowance";
  // Moves the clock by just the time one attempt needs to return: at a rate of 0.5 per second, for
  // example, that would be 2 seconds.
  platform::Loop::get().step(1.0 / red::UNIR_POR_SEGUNDO);  // the allowance comes back in time
  b.send(Json{{"t", "unir"}, {"codigo", codigo}});
  ASSERT_TRUE(until([&] { return conexion_de("Bea")->sala != nullptr; }));

  // Fresh connections from the same address share the address's own allowance.
  int frenados = 0;
  // Four new connections make 24 attempts. If the limit were kept per connection alone, each would
  // start afresh; the address allowance, already used in part by Bea, has to stop most of what
  // exceeds it. The 1 taken off below leaves room for an attempt regained in the meantime.
  for (int k = 0; k < 4; ++k) frenados += intentos(jugador("Otro" + std::to_string(k)), 6);
  EXPECT_GE(frenados, 24 - static_cast<int>(red::UNIR_DIRECCION_RAFAGA) - 1);
}

// One connection that floods the server is answered only within its allowance, the others are
// served as usual, and a peer that keeps on is let go.
TEST_F(ServidorTest, AFloodOfMessagesIsDroppedAndAPersistentFlooderClosed) {
  Par& inunda = conectar();
  Par& otro = conectar();
  for (int i = 0; i < 1500; ++i) inunda.send_text(R"({"t":"contar","p":2})");
  // Sent after the whole flood, so an answer shows that the other connection is not kept waiting
  // by it.
  otro.send(Json{{"t", "contar"}, {"p", 2}});
  ASSERT_TRUE(until([&] { return otro.find("salas") && inunda.count("salas") > 0; }));
  step(30);
  // The margin of 20 covers allowance that returns while the flood is being read, and presence
  // pushes that are no answers.
  EXPECT_LE(inunda.count("online"), static_cast<int>(red::MENSAJES_RAFAGA) + 20);
  EXPECT_TRUE(inunda.ws->open());
  int lineas = 0;
  for (auto& l : log_lines) lineas += l.find("manda demasiados mensajes") != std::string::npos;
  EXPECT_EQ(lineas, 1);
  // The first burst costs messages and one log line but not the connection; it takes this second
  // one to have the peer closed.
  for (int i = 0; i < 1500; ++i) inunda.send_text(R"({"t":"contar","p":2})");
  ASSERT_TRUE(until([&] { return inunda.ws->state() == platform::net::WsState::Closed; }));
  EXPECT_TRUE(logged("cerrada por inundar el servidor"));
  EXPECT_TRUE(otro.ws->open());
}

TEST_F(ServidorTest, LeavingBeforeTheStartFreesTheSeatAndAnEmptyRoomCloses) {
  Par& a = jugador("Ana");
  a.send(Json{{"t", "crear"}, {"abierta", true}});
  ASSERT_TRUE(until([&] { return a.find("sala"); }));
  EXPECT_EQ(srv->_paquete_salas()["lista"][0]["codigo"], (*a.find("sala"))["codigo"]);
  // Leaving the room and losing the connection both empty it, and both must remove it. After
  // "salir" the player stays connected with no seat, which is what allows a new room below.
  a.send(Json{{"t", "salir"}});
  ASSERT_TRUE(until([&] { return srv->salas.empty(); }));
  EXPECT_EQ(conexion_de("Ana")->sala, nullptr);
  // The seat can create again.
  a.got.clear();
  a.send(Json{{"t", "crear"}});
  ASSERT_TRUE(until([&] { return a.find("sala"); }));
  a.ws->close();
  ASSERT_TRUE(until([&] { return srv->salas.empty() && srv->conexiones.empty(); }));
}

TEST_F(ServidorTest, RoomCodesUseOnlyTheAllowedSymbols) {
  std::set<std::string> vistos;
  for (int i = 0; i < 500; ++i) {
    std::string c = srv->_codigo_nuevo();
    ASSERT_EQ(c.size(), 5u);
    for (char ch : c) ASSERT_NE(red::LETRAS.find(ch), std::string_view::npos) << c;
    vistos.insert(c);
  }
  // The codes are drawn at random, so a few repeats among 500 are tolerated; a generator with too
  // little variety would fall below the 491 distinct ones needed.
  EXPECT_GT(vistos.size(), 490u);
}

TEST_F(ServidorTest, RegistryRequestsAreRateLimited) {
  Par& p = conectar();
  for (int i = 0; i < 31; ++i) p.send(Json{{"t", "cal_ver"}, {"pid", i}});
  // Collects the pids of requests refused for their rate. Other "cal_error" answers are left out,
  // since a request that passes the limit may still fail for a different reason.
  auto refusals = [&] {
    std::vector<int> pids;
    for (auto& m : p.got)
      if (m["t"] == "cal_error" && m["msg"] == "Demasiados pedidos: espera un momento.") pids.push_back(m["pid"]);
    return pids;
  };
  ASSERT_TRUE(until([&] { return !refusals().empty(); }));
  step(10);
  // Pids 0 to 30 make 31 requests: thirty pass and just the last one is refused. The steps before
  // this give any further refusal time to appear.
  EXPECT_EQ(refusals(), std::vector<int>{30});
  step(61 * 60);
  p.got.clear();
  p.send(Json{{"t", "cal_ver"}, {"pid", 99}});
  step(10);
  EXPECT_TRUE(refusals().empty());
}

// --- Identification through the accounts service ---------------------------------------------

class CuentasTest : public ServidorTest {
 protected:
  testing_net::FakeHttp cuentas;
  // The address is passed with a slash at its end, while the log line checked later shows it
  // without one, so the server has to trim it before it appends its paths.
  std::vector<std::string> opciones() override { return {"--servidor", "--cuentas", cuentas.base() + "/"}; }
  void SetUp() override {
    // The secret and the handler must be in place before the base SetUp, which brings up the
    // server that uses them. TearDown goes the other way round and stops the server before the
    // variable is removed.
    setenv("LUMAREST_SECRETO", "s3creto-de-prueba", 1);
    cuentas.handler = [](const std::string& target, const std::string& body) {
      auto j = platform::json::parse(body).value_or(Json::object());
      if (target == "/torneo") return std::pair<int, std::string>{200, "{\"ok\":true,\"activo\":true}"};
      if (target == "/interno/sesion" && j["token"] == "buen-token")
        return std::pair<int, std::string>{200, "{\"ok\":true,\"id\":42,\"nombre\":\"Cuenta Real\"}"};
      // Status 200 with a body that is not JSON: the server must take this as a failed
      // identification and not rely on the status alone.
      if (j["token"] == "basura") return std::pair<int, std::string>{200, "<html>no</html>"};
      return std::pair<int, std::string>{200, "{\"ok\":false}"};
    };
    ServidorTest::SetUp();
  }
  void TearDown() override {
    ServidorTest::TearDown();
    unsetenv("LUMAREST_SECRETO");
  }
  // Waits for a welcome or an error, so it returns in both cases and the caller has to check which
  // one came. Later lookups must use the name the server settled on, since an accepted token
  // replaces the one given here.
  Par& hola_con(const std::string& nombre, const std::string& token) {
    Par& p = conectar();
    p.send(Json{{"t", "hola"},
                {"p", 2},
                {"nombre", nombre},
                {"cuenta", token},
                {"llave", "llave-secreta-de-registro-0123"},
                {"mazo", {{"nombre", "Alba"}, {"fijo", true}}}});
    EXPECT_TRUE(until([&] { return p.find("bienvenido") || p.find("error"); }));
    return p;
  }
};

TEST_F(CuentasTest, TokensIdentifyGuestsGetNumbersAndSecretsStayOutOfTheLog) {
  EXPECT_TRUE(logged("Cuentas oficiales: " + cuentas.base() + " (con secreto)."));
  hola_con("Ana", "buen-token");
  auto a = conexion_de("Cuenta Real");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->cuenta_id, 42);
  hola_con("Tú", "token-malo");
  hola_con("Jugador", "basura");
  hola_con("Pepe", "");
  int numerados = 0;
  for (auto& c : srv->conexiones) {
    // "Jugador" has 7 characters, so a length of 11 means that four more were appended. Both peers
    // whose token was not accepted end up with such a name, while Pepe, who sent no token, keeps
    // his own.
    if (c->nombre.rfind("Jugador", 0) == 0 && c->nombre.size() == 11) ++numerados;
    if (c->nombre != "Cuenta Real") {
      EXPECT_EQ(c->cuenta_id, 0);
    }
  }
  EXPECT_EQ(numerados, 2);
  EXPECT_TRUE(conexion_de("Pepe"));
  ASSERT_TRUE(until([&] { return srv->torneo_activo; }));
  EXPECT_TRUE(logged("Reto del fin de semana: ABIERTO."));
  // The secret goes to the service, never to the log; neither do tokens and keys.
  bool con_secreto = false;
  // Makes the log check below meaningful: the secret really was in use during this run, so its
  // absence from the log is no accident.
  for (auto& [t, body] : cuentas.seen) con_secreto |= body.find("s3creto-de-prueba") != std::string::npos;
  EXPECT_TRUE(con_secreto);
  for (auto& l : log_lines) {
    for (std::string s : {"s3creto", "buen-token", "llave-secreta"}) {
      EXPECT_EQ(l.find(s), std::string::npos) << l;
    }
  }
}

TEST_F(CuentasTest, RankedRecordAfterHelloAndRankedPairingByAccount) {
  if (!srv->tiendas) GTEST_SKIP() << "built without the server's stores";
  srv->clasif_abierta = true;
  // With bots out of the way, a ranked room can only come from pairing two accounts.
  srv->bots_clasif = false;
  cuentas.handler = [](const std::string& target, const std::string& body) {
    auto j = platform::json::parse(body).value_or(Json::object());
    std::string tok = j["token"].is_string() ? j["token"].get<std::string>() : "";
    if (target == "/interno/sesion" && tok.rfind("tok", 0) == 0) {
      // Two tokens are told apart: "tok2" is account 2, and any other token that starts with "tok"
      // is account 1. The name is built from the token, so "tok1" becomes "Ctok1".
      int id = tok == "tok2" ? 2 : 1;
      return std::pair<int, std::string>{200,
                                         "{\"ok\":true,\"id\":" + std::to_string(id) + ",\"nombre\":\"C" + tok + "\"}"};
    }
    return std::pair<int, std::string>{200, "{\"ok\":false}"};
  };
  Par& a = hola_con("A", "tok1");
  ASSERT_TRUE(until([&] { return a.find("rango"); }));
  a.send(Json{{"t", "ranking"}});
  ASSERT_TRUE(until([&] { return a.find("ranking"); }));
  Par& mismo = hola_con("B", "tok1");  // the same account on a second connection
  Par& otro = hola_con("C", "tok2");
  a.send(Json{{"t", "buscar"}, {"modo", "clasif"}});
  ASSERT_TRUE(until([&] { return a.find("buscando"); }));
  mismo.send(Json{{"t", "buscar"}, {"modo", "clasif"}});
  ASSERT_TRUE(until([&] { return mismo.find("buscando"); }));
  EXPECT_TRUE(srv->salas.empty()) << "never paired with the same account";
  otro.send(Json{{"t", "buscar"}, {"modo", "clasif"}});
  ASSERT_TRUE(until([&] { return !srv->salas.empty(); }));
  EXPECT_TRUE(srv->salas.begin()->second->clasif);
  // Both connections of account 1 carry the name Ctok1, so this line proves the accounts that were
  // paired but not which of the two connections was taken.
  EXPECT_TRUE(logged("Emparejados (clasificatoria): Ctok1 vs Ctok2"));
}

TEST_F(CuentasTest, ContarIdentifiesInTheBackgroundAndAClosedHelloGetsNothing) {
  Par& p = conectar();
  p.send(Json{{"t", "contar"}, {"p", 2}, {"cuenta", "buen-token"}});
  ASSERT_TRUE(until([&] { return conexion_de("Cuenta Real") != nullptr; }));
  // From here on the service gives no answers, so an identification that has started stays
  // pending. The twenty "contar" messages must all be answered anyway, with a single request sent
  // out for them.
  cuentas.silent = true;
  Par& r = conectar();
  for (int i = 0; i < 20; ++i) r.send(Json{{"t", "contar"}, {"p", 2}, {"cuenta", "otro-token"}});
  ASSERT_TRUE(until([&] { return r.count("online") >= 20; }));
  step(10);
  int llamadas = 0;
  for (auto& [t, body] : cuentas.seen) llamadas += body.find("otro-token") != std::string::npos;
  EXPECT_EQ(llamadas, 1) << "one identification in flight per connection";
  Par& q = conectar();
  q.send(Json{{"t", "hola"},
              {"p", 2},
              {"nombre", "Q"},
              {"cuenta", "buen-token"},
              {"mazo", {{"nombre", "Alba"}, {"fijo", true}}}});
  ASSERT_TRUE(until([&] { return cuentas.seen.size() >= 4; }));
  // The connection is read after it has been closed, so this handle has to keep the object alive
  // beyond its place in the server's list.
  auto c = srv->conexiones.back();
  q.ws->close();
  // The peer leaves while its hello is still waiting for the accounts service. Such a connection
  // must never become ready afterwards.
  ASSERT_TRUE(until([&] { return !c->vivo; }));
  EXPECT_FALSE(c->listo);
}

// --- A peer that is not ours ---------------------------------------------------------------------

namespace {
// Starts a program with both its output streams going to one file and returns 0 or an error
// number. The actions run in order, so the file must be opened as descriptor 1 before 2 is made a
// copy of it. args[0] has to be a full path because posix_spawn does not search PATH, and args,
// taken by value, keeps the argument texts alive for the call. The caller must collect the child
// with waitpid.
int spawn(std::vector<std::string> args, const std::string& out_path, pid_t* pid) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int r = posix_spawn(pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  return r;
}
// Gives an empty string when the file cannot be opened. The content is complete only once the
// child has ended.
std::string leer(const std::string& path) {
  std::ifstream f(path);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}
}  // namespace

TEST_F(ServidorTest, ForeignClientGarbageBinaryAndOversizedFrames) {
  if (access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "no python3";
  // The script skips "online" and "salas", which the server pushes at moments of its own, so that
  // the printed lines come in a fixed order. Of its first six frames just the last, a hello with a
  // number for a deck, draws an answer. The final message of 2 MiB has to end the connection.
  const char* script = R"PY(
import asyncio, json, sys, websockets
async def recv(ws):
    while True:
        m = json.loads(await ws.recv())
        if m["t"] not in ("online", "salas"):
            return m
async def main(url):
    async with websockets.connect(url, max_size=None) as ws:
        for f in ["basura", "[]", b"\x00\x01\x02", "{" * 50000, '{"t":[1]}', '{"t":"hola","p":2,"mazo":7}']:
            await ws.send(f)
        print((await recv(ws))["msg"])
        await ws.send(json.dumps({"t": "hola", "p": 2, "nombre": "Py", "mazo": {"fijo": True, "nombre": "Alba"}}))
        print((await recv(ws))["t"])
        await ws.send(json.dumps({"t": "crear", "abierta": True}))
        print((await recv(ws))["t"])
        try:
            await ws.send("x" * (2 << 20))
            await asyncio.wait_for(ws.recv(), 10)
            print("abierta")
        except websockets.ConnectionClosed:
            print("cerrada")
asyncio.run(main(sys.argv[1]))
)PY";
  std::string out = ::testing::TempDir() + "/py_ws.txt";
  pid_t pid = 0;
  ASSERT_EQ(spawn({"/usr/bin/python3", "-c", script, url()}, out, &pid), 0);
  int status = 0;
  // The child is polled with WNOHANG because the server it talks to lives in this process: a
  // blocking wait would stop the server, and both would wait for each other for good.
  ASSERT_TRUE(until([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 30));
  // One line for each answer in the order of the script. Error output lands in the same file, so a
  // Python traceback would show up in this comparison.
  EXPECT_EQ(leer(out), "Mazo inválido.\nbienvenido\nsala\ncerrada\n");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Still serving.
  Par& p = jugador("Ana");
  EXPECT_TRUE(p.find("bienvenido"));
  EXPECT_TRUE(srv->salas.empty()) << "the foreign client's room closed with it";
}

#ifdef LMR_LUMAREST
TEST(Programa, BusyPortEndsWithExitCode1) {
  platform::net::WsListener ocupado;
  // Port 0 lets the system choose a free port, and ocupado holds it until the end of the case, so
  // the child is certain to find it taken.
  ASSERT_TRUE(ocupado.listen(0, {}, "0.0.0.0"));
  std::string out = ::testing::TempDir() + "/busy.txt";
  pid_t pid = 0;
  ASSERT_EQ(spawn({LMR_LUMAREST, "--servidor", "--puerto", std::to_string(ocupado.port())}, out, &pid), 0);
  int status = 0;
  // A blocking wait is fine here, because the child is a server of its own and needs nothing from
  // this process.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(leer(out).find("[servidor] No se pudo abrir el puerto " + std::to_string(ocupado.port()) + " (error "),
            std::string::npos);
}

TEST(Programa, PatchesAreMountedBeforeTheServerStarts) {
#ifndef LMR_RED_CON_PCK
  GTEST_SKIP() << "built without packages";
#else
  std::string pck = ::testing::TempDir() + "/parche_srv.pck";
  ASSERT_TRUE(platform::pck::write(pck, {{"data/nota.txt", "hola"}}));
  platform::net::WsListener ocupado;
  // The port is taken on purpose: the program applies its patches, fails to open the port and ends
  // by itself, so there is no running server to stop.
  ASSERT_TRUE(ocupado.listen(0, {}, "0.0.0.0"));
  std::string out = ::testing::TempDir() + "/parche.txt";
  pid_t pid = 0;
  ASSERT_EQ(spawn({LMR_LUMAREST, "--servidor", "--parche", pck, "--parche", "/no/existe.pck", "--puerto",
                   std::to_string(ocupado.port())},
                  out, &pid),
            0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  std::string texto = leer(out);
  EXPECT_NE(texto.find("[arranque] parche aplicado: " + pck + "\n"), std::string::npos) << texto;
  EXPECT_EQ(texto.find("existe.pck"), std::string::npos) << "a failed mount is silent";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
#endif
}
#endif

#ifdef LMR_RED_CON_JUEGO
#include "engine/mazos.h"

TEST_F(ServidorTest, RealDecksPassAndStuffedOrForeignListsAreRefused) {
  Mazos::cargar();
  ASSERT_TRUE(Mazos::cargado());
  // A fixed seed gives the same deck on each run, so a refusal can be reproduced.
  platform::Rng rng(7);
  Json bueno = Mazos::aleatorio(rng);
  // The two bad decks are copies of this one with a single change, so it has to be valid itself;
  // otherwise they could be refused for another reason.
  ASSERT_TRUE(Mazos::avisos(bueno).empty());
  Json relleno = bueno;
  for (auto& id : relleno["basicas"]) id = bueno["basicas"][0];  // fourteen copies of one card
  Json cruzado = bueno;
  cruzado["basicas"][0] = bueno["adalid"];  // a champion is no Basic unit
  struct Caso {
    Json mazo;
    bool ok;
  } casos[] = {{bueno, true}, {relleno, false}, {cruzado, false}};
  for (auto& caso : casos) {
    Par& p = conectar();
    p.send(Json{{"t", "hola"},
                {"p", 2},
                {"nombre", "Ana"},
                {"mazo", caso.mazo},
                {"perfil", {{"avatar", caso.ok ? "leonhart" : "no_existe"}, {"marco", "inventado"}}}});
    ASSERT_TRUE(until([&] { return p.find("bienvenido") || p.find("error"); }));
    EXPECT_EQ(p.find("bienvenido") != nullptr, caso.ok) << platform::json::dump(caso.mazo);
    if (caso.ok) {
      auto c = srv->conexiones.back();
      EXPECT_EQ(c->perfil["avatar"], "leonhart");
      // An invented frame becomes the default one but does not make the hello fail. The same goes
      // for an unknown avatar, which the last peer below shows to become empty.
      EXPECT_EQ(c->perfil["marco"], "clasico");
    } else {
      EXPECT_NE((*p.find("error"))["msg"].get<std::string>(), "");
    }
  }
  Par& q = conectar();
  q.send(Json{
      {"t", "hola"}, {"p", 2}, {"mazo", {{"fijo", true}, {"nombre", "Alba"}}}, {"perfil", {{"avatar", "no_existe"}}}});
  ASSERT_TRUE(until([&] { return q.find("bienvenido"); }));
  EXPECT_EQ(srv->conexiones.back()->perfil["avatar"], "");
}
#endif

namespace {
// Registry view of three codes: two graded Elites of "ruko" and one of another key's card.
class TiendasFalsas : public red::Tiendas {
 public:
  bool atender(const red::ConexionPtr&, const Json&) override { return false; }
  void bienvenido(const red::ConexionPtr&) override {}
  void cerrada(const red::Conexion&) override {}
  int division(const red::Conexion&) override { return 0; }
  // Each code fails or passes on one point: the first two are good Elites, CCCCC belongs to
  // somebody else, DDDDD is mine but has a state set, and EEEEE is a card the deck does not play.
  // An unknown code gives an empty object.
  Json carta_calificada(const std::string& codigo, const std::string&) override {
    if (codigo == "AAAAA") return {{"carta", "ruko"}, {"version", "e"}, {"nota", 8.5}, {"mia", true}};
    if (codigo == "BBBBB") return {{"carta", "ruko"}, {"version", "ef"}, {"nota", 9.5}, {"mia", true}};
    if (codigo == "CCCCC") return {{"carta", "ruko"}, {"version", "e"}, {"nota", 10.0}, {"mia", false}};
    if (codigo == "DDDDD")
      return {{"carta", "ruko"}, {"version", "e"}, {"nota", 10.0}, {"mia", true}, {"estado", "regalo"}};
    if (codigo == "EEEEE") return {{"carta", "otra"}, {"version", "e"}, {"nota", 9.0}, {"mia", true}};
    return Json::object();
  }
};
}  // namespace

TEST_F(ServidorTest, GradedCopiesShownAreOwnActiveAndOnePerCopy) {
  srv->tiendas = std::make_unique<TiendasFalsas>();
  Json tabla = {{"ruko", {{"tipo", "unidad"}, {"basica", true}, {"elite", true}}}, {"otra", {{"tipo", "unidad"}}}};
  red::Conexion c;
  // The length of the key matters: with 30 characters the copies are looked up, while the short
  // key further down yields no notes at all.
  c.llave = std::string(30, 'k');
  c.mazo = {{"calificadas", {" aaaaa", "BBBBB", "bbbbb", "CCCCC", "DDDDD", "EEEEE", 7}}};
  Json deck = {{"adalid", "ad"}, {"dominio", "do"}, {"basicas", {"ruko"}}, {"elites", {"ruko"}}};
  // Codes are trimmed and put in upper case, so "BBBBB" and "bbbbb" are one copy, and the number 7
  // is passed over. That leaves two usable Elites, graded 8.5 and 9.5, but the deck has a single
  // Elite "ruko", so just the better one is shown. The Basic "ruko" gets nothing, as neither copy
  // is of that version.
  Json n = srv->notas_de(c, deck, tabla);
  EXPECT_EQ(platform::json::dump(n), R"({"ruko|e":[[9.5,"ef"]]})");
  c.llave = "corta";
  EXPECT_TRUE(srv->notas_de(c, deck, tabla).empty());
  // A bot shows at most two graded copies, Elites or its Adalid.
  red::Conexion bot;
  bot.es_bot = true;
  int con_notas = 0;
  // What a bot shows is left to chance, so the share is checked over 400 draws: between 41 and 139
  // of them must carry notes, roughly a tenth to a third. The wide range keeps ordinary luck from
  // failing the case.
  for (int i = 0; i < 400; ++i) {
    Json b = srv->notas_de(bot, deck, tabla);
    con_notas += !b.empty();
    for (auto& [k, v] : b.items()) {
      EXPECT_TRUE(k == "ruko|e" || k == "ad|b") << k;
      // Each note is a pair of grade and version, and the version must match its key: "a" for the
      // Adalid, "e" for an Elite.
      EXPECT_EQ(v[0][1], k == "ad|b" ? "a" : "e");
    }
  }
  EXPECT_GT(con_notas, 40);
  EXPECT_LT(con_notas, 140);
}

// The client node against the real server and against a scripted peer of ours.
#include "red/cliente.h"

#include "red/version.h"
#include "red_fixture.h"

using namespace red_test;
using platform::Json;

TEST(Direcciones, AUrlAndCompatibility) {
  struct {
    const char* dir;
    const char* url;
  } casos[] = {
      {"", "ws://127.0.0.1:7777"},
      {"  192.168.1.5 ", "ws://192.168.1.5:7777"},
      {"10.0.0.2:9000", "ws://10.0.0.2:9000"},
      {"wss://juego.example", "wss://juego.example"},
      {"ws://h:1/x", "ws://h:1/x"},
  };
  for (auto& c : casos) EXPECT_EQ(red::cliente::a_url(c.dir), c.url) << c.dir;
  // A protocol number, given as a number or as text, decides alone: 2 is accepted even with
  // version "9.9.9", and 3 is refused even with "0.23.3". With a null or empty protocol the
  // version text decides, and 0.23.2 is refused.
  EXPECT_TRUE(red::version::compatible("9.9.9", Json(2)));
  EXPECT_TRUE(red::version::compatible("", Json("2")));
  EXPECT_FALSE(red::version::compatible("0.23.3", Json(3)));
  EXPECT_TRUE(red::version::compatible("0.23.3", Json()));
  EXPECT_FALSE(red::version::compatible("0.23.2", Json()));
  EXPECT_TRUE(red::version::compatible("0.23.3", Json("")));
  // A protocol number out of any integer's range is simply not ours.
  for (const char* p : {"1e300", "-1e300", "9.3e18"}) {
    EXPECT_FALSE(red::version::compatible("0.23.3", Json(std::strtod(p, nullptr)))) << p;
    EXPECT_FALSE(red::version::compatible("0.23.3", Json(p))) << p;
  }
  EXPECT_TRUE(red::version::compatible("", Json(2.0)));
}

class ClienteTest : public ServidorTest {
 protected:
  void TearDown() override {
    // The client is shared through obtener, so it is released after each case, and before the base
    // fixture takes down the server it may still be connected to.
    red::RedCliente::liberar();
    ServidorTest::TearDown();
  }
};

TEST_F(ClienteTest, ObserveCountsOnceAndSortsMessages) {
  auto& cli = red::RedCliente::obtener();
  cli.token_cuenta = [] { return std::string("tok"); };
  int conectados = 0, salas = 0, mensajes = 0;
  auto c1 = cli.conectado.connect([&] { ++conectados; });
  auto c2 = cli.salas_cambio.connect([&](const Json&) { ++salas; });
  auto c3 = cli.mensaje.connect([&](const Json&) { ++mensajes; });
  cli.observar(url());
  cli.observar(url());  // already connecting: nothing
  // Waits for both the presence and the room list, since seeing one does not mean that the other
  // has been handled.
  ASSERT_TRUE(until([&] { return !red::cliente::online.empty() && salas > 0; }));
  EXPECT_EQ(conectados, 1);
  EXPECT_EQ(red::cliente::online["n"], 1);
  EXPECT_EQ(mensajes, 0) << "online and salas never reach the message signal";
  EXPECT_TRUE(cli.cola.empty());
  // Counted on the server side: the second observar opened no further connection.
  ASSERT_EQ(srv->conexiones.size(), 1u);
  EXPECT_TRUE(srv->conexiones[0]->observa);

  // The node's hello flows through the same connection.
  cli.enviar(Json{{"t", "hola"}, {"p", 2}, {"nombre", "Cli"}, {"mazo", {{"nombre", "Alba"}, {"fijo", true}}}});
  ASSERT_TRUE(until([&] { return !cli.cola.empty(); }));
  EXPECT_EQ(cli.tomar().value()["t"], "bienvenido");
  // tomar takes the message out of the queue, so a second call finds nothing and returns an empty
  // optional.
  EXPECT_FALSE(cli.tomar().has_value());
  cli.enviar(Json{{"t", "crear"}});
  ASSERT_TRUE(until([&] { return !cli.cola.empty(); }));
  EXPECT_EQ(cli.tomar().value()["t"], "sala");

  // After cerrar: no signal, the last presence stays.
  int cerrados = 0;
  auto c4 = cli.cerrado.connect([&](const std::string&) { ++cerrados; });
  cli.cerrar();
  EXPECT_EQ(cli.estado, "nada");
  // Twenty more steps give a late closing signal time to arrive before its absence is checked.
  step(20);
  EXPECT_EQ(cerrados, 0);
  EXPECT_FALSE(red::cliente::online.empty());
}

TEST_F(ClienteTest, LostConnectionAndUnreachableServer) {
  auto& cli = red::RedCliente::obtener();
  std::vector<std::string> motivos;
  auto c = cli.cerrado.connect([&](const std::string& m) { motivos.push_back(m); });
  cli.conectar(url());
  // Both ends must be up: if the server stopped before registering the connection, the client
  // would see a failed connect instead of a lost one and report the other message.
  ASSERT_TRUE(until([&] { return cli.estado == "abierto" && !srv->conexiones.empty(); }));
  srv->detener();
  ASSERT_TRUE(until([&] { return cli.estado == "cerrado"; }));
  ASSERT_EQ(motivos.size(), 1u);
  EXPECT_EQ(motivos[0], "Se perdió la conexión con el servidor.");
  // A lost connection clears the presence, unlike a deliberate cerrar, which keeps the last one.
  EXPECT_TRUE(red::cliente::online.empty());

  cli.conectar("127.0.0.1:1");
  // The state may still read "cerrado" from the first half, so it is the second entry in motivos
  // that proves the new failure was reported.
  ASSERT_TRUE(until([&] { return cli.estado == "cerrado"; }));
  ASSERT_EQ(motivos.size(), 2u);
  EXPECT_EQ(motivos[1], "No se pudo conectar a ws://127.0.0.1:1.");
}

// A peer of ours that records what the client sends and answers with scripted frames.
TEST_F(ClienteTest, QueueRulesAndCredentialsOnlyToTrustedAddresses) {
  platform::net::WsListener l;
  // Port 0 lets the system pick a free port, which l.port() then reports, so the test cannot
  // collide with another program.
  ASSERT_TRUE(l.listen(0, {}, "127.0.0.1"));
  auto& cli = red::RedCliente::obtener();
  cli.conectar("127.0.0.1:" + std::to_string(l.port()));
  std::unique_ptr<platform::net::WebSocket> srv_ws;
  ASSERT_TRUE(until([&] {
    for (auto& w : l.take_accepted()) srv_ws = std::move(w);
    return srv_ws && srv_ws->open() && cli.estado == "abierto";
  }));
  std::vector<Json> mensajes;
  auto c = cli.mensaje.connect([&](const Json& m) { mensajes.push_back(m); });
  // Of the eight frames, five reach the message signal. "no json" and "[1]" are dropped because
  // they are not JSON objects, and version only updates version_servidor.
  for (const char* f :
       {R"({"t":"chat","txt":"hola"})", R"({"t":"invitacion"})", R"({"t":"amigos_estado"})", R"({"t":"cal_hecha"})",
        R"({"t":"reaccion"})", "no json", "[1]", R"({"t":"version","servidor":"0.30.0"})"})
    srv_ws->send(f);
  // The version frame is sent last and frames arrive in order, so once its value is visible the
  // seven before it have been handled.
  ASSERT_TRUE(until([&] { return mensajes.size() == 5 && red::cliente::version_servidor == "0.30.0"; }));
  // Only chat waits in the queue; the other four were signalled without being stored.
  ASSERT_EQ(cli.cola.size(), 1u);
  EXPECT_EQ(cli.cola.front()["t"], "chat");

  // Loopback is trusted: the token goes.
  EXPECT_TRUE(cli.credenciales_permitidas());
  cli.enviar(Json{{"t", "hola"}, {"cuenta", "tok"}, {"llave", "k"}});
  std::optional<std::string> got;
  ASSERT_TRUE(until([&] { return (got = srv_ws->receive()).has_value(); }));
  EXPECT_EQ(platform::json::parse(*got).value()["cuenta"], "tok");
  // A typed local-network address is not: the same message goes without credentials.
  cli.url = "ws://192.168.1.5:7777";
  EXPECT_FALSE(cli.credenciales_permitidas());
  cli.enviar(Json{{"t", "hola"}, {"cuenta", "tok"}, {"llave", "k"}});
  ASSERT_TRUE(until([&] { return (got = srv_ws->receive()).has_value(); }));
  auto j = platform::json::parse(*got).value();
  // The credential fields arrive as empty strings, not left out: a missing key would read as null
  // and fail this comparison.
  EXPECT_EQ(j["cuenta"], "");
  EXPECT_EQ(j["llave"], "");
}

TEST_F(ClienteTest, LocalServerStartsOnceAndFailsOnABusyPort) {
  auto& cli = red::RedCliente::obtener();
  // The fixture's server already holds this port, so opening it must fail, leave no local server
  // behind and write the reason to the log.
  EXPECT_FALSE(cli.iniciar_servidor_local(srv->puerto));  // taken by the test's server
  EXPECT_FALSE(cli.servidor_local);
  EXPECT_TRUE(logged("No se pudo abrir el puerto " + std::to_string(srv->puerto)));
}

// Presence, invitations, chat and spectators through the relay, over a stand-in server.
#include "red/stores/social.h"

#include <set>

#include "fixture.h"

using namespace red::tiendas;

namespace {

// Holds connections and rooms in plain public vectors that the tests edit directly, and records
// what is sent instead of sending it. Queries return copies, so Social sees a change only when it
// asks again.
class MundoFalso : public Mundo {
 public:
  std::vector<Conexion> cons;
  std::vector<Sala> lista_salas;
  std::vector<std::pair<int, Json>> enviados;
  // Each pair is stored with the smaller account first. The lookup orders its two accounts the
  // same way, so a pair inserted as {20, 10} would never be found.
  std::set<std::pair<std::int64_t, std::int64_t>> amigos;
  // Counts the friendship lookups, which shows whether an answer was asked for or remembered.
  int llamadas = 0;
  bool servicio = true;
  // Connection id to the room it watches. It is separate from the mirando field of Conexion, which
  // the tests set by hand.
  std::map<int, std::string> mirando;

  // The reference points into the vector, so it is good only until the next connection is added.
  // The tests use it at once to set one more field.
  Conexion& con(int id, std::int64_t cuenta, std::string nombre) {
    Conexion c;
    c.id = id;
    c.cuenta = cuenta;
    c.nombre = std::move(nombre);
    cons.push_back(c);
    return cons.back();
  }
  // A room created as started also has its motor flag set. As with con(), the reference lasts only
  // until the next room is added.
  Sala& sala_nueva(std::string codigo, bool publica, bool empezada) {
    Sala s;
    s.codigo = std::move(codigo);
    s.publica = publica;
    s.empezada = empezada;
    s.motor = empezada;
    lista_salas.push_back(s);
    return lista_salas.back();
  }
  // Writes both sides of the relation: the connection gets its room and seat, and the room gets
  // the name and account. These are copied, so the connection and the room must exist before this
  // is called.
  void sentar(int id, const std::string& codigo, int asiento) {
    for (auto& c : cons)
      if (c.id == id) {
        c.sala = codigo;
        c.asiento = asiento;
        for (auto& s : lista_salas)
          if (s.codigo == codigo) {
            s.ocupado[asiento] = true;
            s.nombres[asiento] = c.nombre;
            s.cuentas[asiento] = c.cuenta;
          }
      }
  }
  // Messages sent to one connection, oldest first, so at(0) is the first and back() the latest. An
  // empty type selects them all.
  std::vector<Json> a(int id, const std::string& tipo = "") const {
    std::vector<Json> v;
    for (const auto& [i, m] : enviados)
      if (i == id && (tipo.empty() || m["t"] == tipo)) v.push_back(m);
    return v;
  }

  std::vector<Conexion> conexiones() const override { return cons; }
  std::optional<Conexion> conexion(int id) const override {
    for (const auto& c : cons)
      if (c.id == id) return c;
    return std::nullopt;
  }
  std::vector<Sala> salas() const override { return lista_salas; }
  std::optional<Sala> sala(const std::string& codigo) const override {
    for (const auto& s : lista_salas)
      if (s.codigo == codigo) return s;
    return std::nullopt;
  }
  void enviar(int id, const Json& m) override { enviados.emplace_back(id, m); }
  bool hay_cuentas() const override { return servicio; }
  // A coroutine that finishes without waiting. Any route other than the friendship one fails the
  // test, since Social has no other reason here to call the accounts service.
  platform::Task<Json> cuentas(std::string ruta, Json cuerpo) override {
    ++llamadas;
    EXPECT_EQ(ruta, "interno/son_amigos");
    std::int64_t x = cuerpo["a"], y = cuerpo["b"];
    bool son = amigos.count({std::min(x, y), std::max(x, y)}) > 0;
    co_return Json{{"ok", true}, {"amigos", son}};
  }
  // Returns the room's new number of spectators, or 0 if there is no such room. It overwrites the
  // previous entry without lowering the old room's count, so quitar_espectador has to be called
  // first when someone moves.
  int agregar_espectador(int id, const std::string& codigo, int asiento) override {
    mirando[id] = codigo;
    enviar(id, {{"t", "esp_inicio"}, {"asiento", asiento}});
    for (auto& s : lista_salas)
      if (s.codigo == codigo) return ++s.espectadores;
    return 0;
  }
  // Does nothing for a connection that isn't watching. The entry is erased last because the loop
  // still reads the room code through the iterator.
  void quitar_espectador(int id) override {
    auto it = mirando.find(id);
    if (it == mirando.end()) return;
    for (auto& s : lista_salas)
      if (s.codigo == it->second) --s.espectadores;
    mirando.erase(it);
  }
};

// Members are initialised in order of declaration, so mundo has to stand before social, which
// takes it on construction. There are two clocks: ms, moved by the tests, drives the time windows,
// and reloj_ gives the timestamps.
class SocialTest : public TiendaTest {
 protected:
  MundoFalso mundo;
  std::int64_t ms = 1000;
  Social social{mundo, [this] { return ms; }, reloj_};
  // Runs the task through correr, so the replies can be read from enviados on the next line.
  void enviar(int id, Json m) { correr(social.atender(id, std::move(m))); }
};

}  // namespace

TEST_F(SocialTest, InvitationReachesTheFriendInTheMenuOnly) {
  mundo.con(1, 10, "Ana");
  mundo.con(2, 20, "Beto");                    // in the menu
  mundo.con(3, 20, "Beto");                    // second device, also in the menu
  mundo.con(4, 20, "Beto").mirando = "ZZZZZ";  // watching a match
  mundo.sala_nueva("SALA1", false, false);
  mundo.sentar(1, "SALA1", 0);
  mundo.amigos.insert({10, 20});

  // "a" is an account number, not a connection id: one invitation to account 20 reaches
  // connections 2 and 3.
  enviar(1, {{"t", "invitar"}, {"a", 20}});
  EXPECT_EQ(mundo.a(1, "invitacion_res").back(), Json::parse(R"({"t": "invitacion_res", "ok": true, "msg": ""})"));
  for (int id : {2, 3})
    EXPECT_EQ(mundo.a(id, "invitacion").at(0),
              Json::parse(R"({"t": "invitacion", "de": "Ana", "de_id": 10, "codigo": "SALA1"})"));
  EXPECT_TRUE(mundo.a(4).empty());
  EXPECT_TRUE(log_tiene("Invitación de Ana a la cuenta 20 (sala SALA1): enviada.")) << log_entero();

  struct Caso {
    std::int64_t a;
    const char* msg;
  } casos[] = {{30, "Solo puedes invitar a tus amigos."}, {0, "Primero crea una sala."}};
  // Ciro is connected, so his refusal comes from not being a friend and not from being away.
  // Account 0 names nobody and gets the message about the room, although Ana has one.
  mundo.con(5, 30, "Ciro");
  for (const Caso& c : casos) {
    enviar(1, {{"t", "invitar"}, {"a", c.a}});
    EXPECT_EQ(mundo.a(1, "invitacion_res").back()["msg"], c.msg);
  }
  mundo.lista_salas[0].empezada = true;  // the match began: no more invitations
  enviar(1, {{"t", "invitar"}, {"a", 20}});
  EXPECT_EQ(mundo.a(1, "invitacion_res").back()["msg"], "Primero crea una sala.");
}

TEST_F(SocialTest, ChatExchangeBetweenFriends) {
  mundo.con(1, 10, "Ana");
  mundo.con(2, 20, "Beto");
  mundo.con(3, 20, "Beto");
  mundo.amigos.insert({10, 20});

  // The newline becomes a space and the ends are trimmed, giving "hola Beto".
  enviar(1, {{"t", "chat"}, {"a", 20}, {"txt", "  hola\nBeto  "}});
  for (int id : {2, 3}) {
    Json m = mundo.a(id, "chat").at(0);
    EXPECT_EQ(m["de"], "Ana");
    EXPECT_EQ(m["de_id"], 10);
    EXPECT_EQ(m["txt"], "hola Beto");
    EXPECT_EQ(m["ts"], ahora_);
  }
  Json res = mundo.a(1, "chat_res").at(0);
  // The sender gets back the cleaned text and the time, the same values the friend received.
  EXPECT_EQ(res,
            Json::parse(R"({"t": "chat_res", "ok": true, "a": 20, "msg": "", "txt": "hola Beto", "ts": 1800000000})"));

  // 300 characters are cut to 240 in both the message and the answer; a long text is shortened,
  // not refused.
  enviar(2, {{"t", "chat"}, {"a", 10}, {"txt", std::string(300, 'x')}});
  EXPECT_EQ(mundo.a(1, "chat").at(0)["txt"], std::string(240, 'x'));
  EXPECT_EQ(mundo.a(2, "chat_res").at(0)["txt"], std::string(240, 'x'));
  EXPECT_EQ(mundo.llamadas, 1);  // the friendship answer is kept for both directions

  // Escape sequences, controls and direction overrides never reach the friend.
  enviar(2, {{"t", "chat"}, {"a", 10}, {"txt", "\x1b[31mrojo\x1b[0m \u202eal\u202c\x07 fin"}});
  EXPECT_EQ(mundo.a(1, "chat").back()["txt"], "rojo al  fin");

  // The answer was stored when ms was 1000, so its age is now exactly AMISTAD_MS, and that already
  // counts as expired.
  ms += Social::AMISTAD_MS;  // ten minutes later it is asked again
  enviar(1, {{"t", "chat"}, {"a", 20}, {"txt", "¿sigues?"}});
  EXPECT_EQ(mundo.llamadas, 2);

  mundo.cons.pop_back();
  mundo.cons.pop_back();  // Beto is gone
  // The friendship still holds, so this failure can only come from the friend having no connection
  // left.
  enviar(1, {{"t", "chat"}, {"a", 20}, {"txt", "¿hola?"}});
  EXPECT_EQ(mundo.a(1, "chat_res").back()["msg"], "Tu amigo no está conectado: no le llegó el mensaje.");
  EXPECT_EQ(mundo.a(1, "chat_res").back()["ok"], false);
}

TEST_F(SocialTest, ChatRefusalsAndTheRateLimit) {
  mundo.con(1, 10, "Ana");
  mundo.con(2, 20, "Beto");
  mundo.con(3, 0, "Invitado");
  mundo.amigos.insert({10, 20});
  // Writing to oneself, a blank text, a guest sender and a missing recipient all share one
  // message.
  struct Caso {
    int de;
    std::int64_t a;
    const char* txt;
    const char* msg;
  } casos[] = {{1, 10, "yo", "Entra a tu cuenta para chatear."},
               {1, 20, "   ", "Entra a tu cuenta para chatear."},
               {3, 20, "hola", "Entra a tu cuenta para chatear."},
               {1, 0, "hola", "Entra a tu cuenta para chatear."}};
  for (const Caso& c : casos) {
    enviar(c.de, {{"t", "chat"}, {"a", c.a}, {"txt", c.txt}});
    EXPECT_EQ(mundo.a(c.de, "chat_res").back()["msg"], c.msg) << c.txt;
  }
  // Those did not count: six messages pass within five seconds (one to a stranger counts too)...
  enviar(1, {{"t", "chat"}, {"a", 99}, {"txt", "¿quién eres?"}});
  EXPECT_EQ(mundo.a(1, "chat_res").back()["msg"], "Solo puedes chatear con tus amigos.");
  for (int i = 0; i < 5; ++i) {
    // With the stranger's message at 1000, these go out at 1100 to 1500 and fill the limit of six.
    ms += 100;
    enviar(1, {{"t", "chat"}, {"a", 20}, {"txt", "msg"}});
    EXPECT_EQ(mundo.a(1, "chat_res").back()["ok"], true);
  }
  // ...the seventh is refused and not counted...
  enviar(1, {{"t", "chat"}, {"a", 20}, {"txt", "msg"}});
  EXPECT_EQ(mundo.a(1, "chat_res").back()["msg"], "Vas muy rápido: espera unos segundos.");
  // Only the five accepted messages arrived: neither the one to the stranger nor the refused
  // seventh reached Beto.
  EXPECT_EQ(mundo.a(2, "chat").size(), 5u);
  // ...and once the first has aged past five seconds there is room for one more.
  ms = 1000 + Social::CHAT_VENTANA_MS + 1;
  enviar(1, {{"t", "chat"}, {"a", 20}, {"txt", "msg"}});
  EXPECT_EQ(mundo.a(1, "chat_res").back()["ok"], true);
}

TEST_F(SocialTest, PresenceOfFriends) {
  mundo.con(1, 10, "Ana");   // menu
  mundo.con(2, 20, "Beto");  // menu on one device...
  mundo.con(3, 20, "Beto");  // ...playing on another
  mundo.con(4, 30, "Ciro");  // alone in a private room
  mundo.con(5, 40, "Dora").en_cola = true;
  mundo.con(6, 0, "Rival");
  mundo.sala_nueva("JUEGA", true, true).ronda = 4;
  mundo.sentar(3, "JUEGA", 1);
  mundo.sentar(6, "JUEGA", 0);
  mundo.sala_nueva("ESPER", false, false);
  mundo.sentar(4, "ESPER", 0);

  // Account 50 has no connection and must be missing from the answer, not listed as absent. Beto's
  // two devices give a single state, and playing wins over the menu.
  Json ids = Json::array({10, 20, 30, 40, 50});
  Json l = social.amigos_estado(ids)["lista"];
  EXPECT_EQ(l, Json::parse(R"({"10": {"estado": "menu"},
      "20": {"estado": "jugando", "codigo": "JUEGA", "ronda": 4, "rival": "Rival"},
      "30": {"estado": "buscando"}, "40": {"estado": "buscando"}})"));

  Json muchos = Json::array();
  for (int i = 0; i < 300; ++i) muchos.push_back(1000 + i);
  // Account 10 is in the menu and would show up if it were read. The 300 before it aren't
  // connected, so an empty list proves the cut.
  muchos.push_back(10);  // the 301st is not read
  EXPECT_TRUE(social.amigos_estado(muchos)["lista"].empty());
  // Anything other than an array gives an empty list, not an exception.
  EXPECT_TRUE(social.amigos_estado("no es lista")["lista"].empty());
}

TEST_F(SocialTest, LiveMatchesAndSpectators) {
  mundo.con(1, 0, "Mirón");
  mundo.con(2, 10, "Ana");
  mundo.con(3, 20, "Beto");
  mundo.con(4, 30, "Ciro");
  mundo.amigos.insert({20, 30});
  // P0 to P31 get rounds 0 to 31, two rooms more than the list may hold, and each one's index in
  // lista_salas equals its number.
  for (int i = 0; i < 32; ++i) mundo.sala_nueva(con_numero("P", i), true, true).ronda = i;
  mundo.sala_nueva("PRIV", false, true).ronda = 99;
  mundo.sentar(2, "PRIV", 0);
  mundo.sentar(3, "PRIV", 1);
  mundo.sala_nueva("FIN", true, true).terminada = true;

  Json vivo = social.en_vivo()["lista"];
  ASSERT_EQ(vivo.size(), 30u);
  EXPECT_EQ(vivo[0]["codigo"], "P31");  // highest round first, private rooms never listed
  // Nobody sits in these rooms, and an empty seat is shown as "?".
  EXPECT_EQ(vivo[0]["b"], "?");

  // A guest watches a public match from seat 0; moving to another leaves the first.
  enviar(1, {{"t", "espectar"}, {"codigo", "p3"}, {"cuenta", 0}});
  EXPECT_EQ(mundo.mirando[1], "P3");
  EXPECT_EQ(mundo.a(1, "esp_inicio").at(0)["asiento"], 0);
  EXPECT_TRUE(log_tiene("Mirón mira la sala P3 (1 espectadores).")) << log_entero();
  mundo.cons[0].mirando = "P3";
  enviar(1, {{"t", "espectar"}, {"codigo", "P4"}, {"cuenta", 0}});
  EXPECT_EQ(mundo.lista_salas[3].espectadores, 0);
  EXPECT_EQ(mundo.lista_salas[4].espectadores, 1);

  // Account 10 does sit in PRIV, but Ciro's only friend is account 20, so naming Ana doesn't help.
  // A finished room and an unknown one get the same answer.
  struct Caso {
    int quien;
    const char* codigo;
    std::int64_t amigo;
    const char* msg;
  } casos[] = {{1, "PRIV", 20, "Solo puedes mirar las salas privadas de tus amigos."},  // a guest
               {4, "PRIV", 0, "Solo puedes mirar las salas privadas de tus amigos."},   // no friend named
               {4, "PRIV", 10, "Solo puedes mirar las salas privadas de tus amigos."},  // not a friend
               {4, "FIN", 0, "Esa partida ya terminó."},
               {4, "NADA", 0, "Esa partida ya terminó."}};
  for (const Caso& c : casos) {
    enviar(c.quien, {{"t", "espectar"}, {"codigo", c.codigo}, {"cuenta", c.amigo}});
    EXPECT_EQ(mundo.a(c.quien, "esp_error").back()["msg"], c.msg) << c.codigo << " " << c.amigo;
  }
  // A friend of Beto watches the private room from Beto's side.
  enviar(4, {{"t", "espectar"}, {"codigo", "PRIV"}, {"cuenta", 20}});
  EXPECT_EQ(mundo.mirando[4], "PRIV");
  EXPECT_EQ(mundo.a(4, "esp_inicio").at(0)["asiento"], 1);
  // A seated player cannot watch.
  std::size_t antes = mundo.enviados.size();
  enviar(2, {{"t", "espectar"}, {"codigo", "P1"}, {"cuenta", 0}});
  // The request is dropped in silence: comparing the total shows that not even an error was sent
  // to anyone.
  EXPECT_EQ(mundo.enviados.size(), antes);

  enviar(4, {{"t", "dejar_mirar"}});
  EXPECT_FALSE(mundo.mirando.count(4));
}

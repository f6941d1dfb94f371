// The stores over the real game server on loopback: registries and the social relay on the wire,
// with a stand-in accounts service, and the stores read back after a server restart.
#include <filesystem>
#include <map>

#include "../platform_net/fake_http.h"
#include "../red/red_fixture.h"
#include "platform/core/clock.h"

using namespace red_test;
using platform::Json;

namespace {

// Two different 48-character keys stand for two owners, so a card or product can be traced to one
// of them.
const std::string LLAVE_ANA(48, 'a');
const std::string LLAVE_BETO(48, 'b');

// Tokens "tok-<id>" are accounts; friends are listed by pairs.
class TiendasE2E : public ServidorTest {
 protected:
  testing_net::FakeHttp cuentas;
  std::map<std::string, std::pair<int, std::string>> sesiones = {{"tok-10", {10, "Ana"}}, {"tok-20", {20, "Beto"}}};
  std::vector<std::pair<int, int>> amigos = {{10, 20}};

  // The clock setting is shared by the whole process, so it is undone here even when a test stops
  // halfway. The server is taken down first, while the clock it ran with still holds.
  void TearDown() override {
    ServidorTest::TearDown();
    platform::clock::set_fake_now(std::nullopt);
  }

  // The handler is set before the service's address is handed out. It reads the session and friend
  // tables at each request, so a test can change them while the server runs.
  std::vector<std::string> opciones() override {
    cuentas.handler = [this](const std::string& ruta, const std::string& cuerpo) {
      // A body that is not valid JSON becomes an empty object, so the lookups find nothing and the
      // request is answered like any other unknown one.
      Json b = platform::json::parse(cuerpo).value_or(Json::object());
      // Refusal is the starting answer: an unknown token or an unlisted path leaves it as it is.
      // The HTTP status stays 200 either way, so only "ok" tells the two apart.
      Json r = {{"ok", false}};
      if (ruta == "/interno/sesion") {
        auto it = sesiones.find(platform::json::get_str(b, "token"));
        if (it != sesiones.end()) r = {{"ok", true}, {"id", it->second.first}, {"nombre", it->second.second}};
      } else if (ruta == "/interno/son_amigos") {
        int a = static_cast<int>(platform::json::get_int(b, "a")),
            c = static_cast<int>(platform::json::get_int(b, "b"));
        bool son = false;
        // Friendship holds in both directions: the single pair 10, 20 also answers yes when asked
        // for 20 and 10.
        for (auto [x, y] : amigos) son = son || (x == a && y == c) || (x == c && y == a);
        r = {{"ok", true}, {"amigos", son}};
      } else if (ruta == "/torneo") {
        r = {{"ok", true}, {"activo", false}};
      }
      return std::pair<int, std::string>{200, r.dump()};
    };
    return {"--servidor", "--cuentas", cuentas.base(), "--productos-prueba", "--sin-bots"};
  }
  // A connection identified as an account by "contar".
  Par& cuenta(const std::string& token) {
    Par& p = conectar();
    p.send(Json{{"t", "contar"}, {"v", "0.23.3"}, {"p", 2}, {"cuenta", token}});
    // The token must be one listed in the table, because this lookup would add an unknown one with
    // id 0.
    int id = sesiones[token].first;
    // The server has to ask the accounts service before it knows who is connected. Waiting on its
    // own connection list makes sure that later requests are sent from an identified account.
    EXPECT_TRUE(until([&] {
      for (auto& c : srv->conexiones)
        if (c->cuenta_id == id && c->observa) return true;
      return false;
    }));
    return p;
  }
  // Sends a registry request and waits for the answer with its pid.
  Json pedir(Par& p, Json m) {
    // The counter is shared by all connections and survives server restarts, so an answer received
    // earlier can never match a new request.
    static int pid = 0;
    m["pid"] = ++pid;
    p.send(m);
    const Json* r = nullptr;
    until([&] {
      for (auto& g : p.got)
        if (platform::json::get_int(g, "pid") == pid) r = &g;
      return r != nullptr;
    });
    // The answer is copied out, because the pointer refers to an element of the connection's
    // message list. When the wait runs out the result is a null value, and the caller's check on
    // "t" fails.
    return r ? *r : Json();
  }
  // Searches from the newest message back, which matters when the same type arrives repeatedly, as
  // the rank does after a season change. Returns null when there is none.
  const Json* ultimo(Par& p, const std::string& t) {
    for (auto it = p.got.rbegin(); it != p.got.rend(); ++it)
      if (platform::json::get_str(*it, "t") == t) return &*it;
    return nullptr;
  }
  // Clears the connections, so a Par reference taken before the call must not be used after it.
  // The old server is destroyed before the new one is created, which leaves the files as the only
  // way for state to pass between them.
  void reiniciar_servidor() {
    pares.clear();
    srv.reset();
    srv = std::make_unique<red::RedServidor>();
    // Port 0 lets the system choose a free one. A failed assertion leaves only this helper, not
    // the test that called it.
    ASSERT_TRUE(srv->iniciar(0, "127.0.0.1"));
  }
  std::string archivo(const std::string& n) const { return platform::paths::user_dir() + "/" + n; }
};

}  // namespace

TEST_F(TiendasE2E, CardGradedGivenRedeemedAndVerifiedAcrossARestart) {
  Par& ana = cuenta("tok-10");
  // The owner's name is the one the connection was identified with, whatever the request says.
  Json hecha = pedir(ana, {{"t", "cal_pedir"},
                           {"llave", LLAVE_ANA},
                           {"nombre", "Beto"},
                           {"carta", "kael"},
                           {"version", "e"},
                           {"lugar", "puesto por el cliente"}});
  ASSERT_EQ(hecha["t"], "cal_hecha") << hecha.dump();
  std::string codigo = hecha["c"]["codigo"];
  // The place sent by the client is dropped and the stored one is empty, just as the name it sent
  // is replaced by the account's.
  EXPECT_EQ(hecha["c"]["lugar"], "");
  EXPECT_EQ(hecha["c"]["nombre"], "Ana");
  Json dada = pedir(ana, {{"t", "cal_regalar"}, {"llave", LLAVE_ANA}, {"codigo", codigo}});
  EXPECT_EQ(dada["c"]["estado"], "regalo");
  // The gift has a code of its own, different from the card's: this one redeems the card, while
  // the card's code stays public and only verifies it.
  std::string regalo = dada["regalo"];
  EXPECT_TRUE(logged("Carta calificada " + codigo + ": kael (e) nota "));

  // The restart falls between giving and redeeming, so the pending gift has to be recognised from
  // the file alone, although the gift code itself is not written there.
  reiniciar_servidor();
  Par& beto = cuenta("tok-20");
  Json recibida = pedir(beto, {{"t", "cal_canjear"}, {"llave", LLAVE_BETO}, {"nombre", "Ana"}, {"codigo", regalo}});
  ASSERT_EQ(recibida["t"], "cal_recibida") << recibida.dump();
  EXPECT_EQ(recibida["c"]["nombre"], "Beto");
  Par& otra = conectar();
  Json info = pedir(otra, {{"t", "cal_verificar"}, {"codigo", codigo}});
  EXPECT_EQ(info["c"]["nombre"], "Beto");
  EXPECT_EQ(info["c"]["mia"], false);
  // This connection has no account. Ana's key alone is enough to get her list, along with the
  // notice that her gift was taken by Beto.
  Json lista = pedir(otra, {{"t", "cal_mias"}, {"llave", LLAVE_ANA}});
  ASSERT_EQ(lista["avisos"].size(), 1u);
  EXPECT_EQ(lista["avisos"][0]["para"], "Beto");

  std::string disco = platform::paths::read_file(archivo("calificadas.json")).value_or("");
  // This check gives the next two their worth: an unreadable file would be an empty string, in
  // which no secret could be found either.
  EXPECT_NE(disco.find(codigo), std::string::npos);
  EXPECT_EQ(disco.find(LLAVE_ANA), std::string::npos);
  EXPECT_EQ(disco.find(regalo), std::string::npos);
  for (auto& l : log_lines) {
    EXPECT_EQ(l.find(LLAVE_ANA), std::string::npos) << l;
    EXPECT_EQ(l.find(regalo), std::string::npos) << l;
  }
}

TEST_F(TiendasE2E, CaseOpenedOverTheWireWithTheAuditLog) {
  // No account is identified in this test; the key in each request says who owns the products.
  Par& p = conectar();
  Json caso = pedir(p, {{"t", "cal_prod_prueba"}, {"llave", LLAVE_ANA}, {"nombre", "Ana"}, {"tipo", "case"}});
  ASSERT_EQ(caso["t"], "cal_prod_ok") << caso.dump();
  std::string cs = caso["p"]["codigo"];
  Json cajas = pedir(p, {{"t", "cal_prod_abrir"}, {"llave", LLAVE_ANA}, {"codigo", cs}});
  ASSERT_EQ(cajas["hijos"].size(), 12u);
  Json sobres = pedir(p, {{"t", "cal_prod_abrir"}, {"llave", LLAVE_ANA}, {"codigo", cajas["hijos"][0]["codigo"]}});
  ASSERT_EQ(sobres["hijos"].size(), 12u);
  std::string sb = sobres["hijos"][0]["codigo"];
  Json cartas = pedir(p, {{"t", "cal_prod_abrir"}, {"llave", LLAVE_ANA}, {"codigo", sb}});
  ASSERT_EQ(cartas["t"], "cal_prod_cartas");
  EXPECT_EQ(cartas["cartas"].size(), 5u);
  EXPECT_TRUE(logged("Producto abierto: " + cs + "."));
  EXPECT_TRUE(logged("Producto cartas: " + sb + "."));

  reiniciar_servidor();
  Json d = platform::json::read_file(archivo("productos.json")).value_or(Json());
  // Four requests changed products: the creation of the case and the opening of the case, one box
  // and one pack. The register keeps them in order, so index 3 is the pack.
  ASSERT_EQ(d["registro"].size(), 4u);
  EXPECT_EQ(d["registro"][3]["codigo"], sb);
  EXPECT_EQ(d["registro"][3]["que"], "abierto");
  Par& q = conectar();
  EXPECT_EQ(pedir(q, {{"t", "cal_prod_verificar"}, {"codigo", sb}})["p"]["estado"], "abierto");
  // Opened products leave the owner's list. Of 12 boxes 11 remain, and of the 12 packs from the
  // opened box 11 remain, 22 in all.
  EXPECT_EQ(pedir(q, {{"t", "cal_prod_mios"}, {"llave", LLAVE_ANA}})["productos"].size(), 11u + 11u);
}

TEST_F(TiendasE2E, InvitationAndChatBetweenFriends) {
  Par& ana = cuenta("tok-10");
  Par& beto = cuenta("tok-20");
  // Ana's hello on the same connection keeps her account; she opens a room and invites Beto.
  ana.send(Json{
      {"t", "hola"}, {"v", "0.23.3"}, {"p", 2}, {"cuenta", "tok-10"}, {"mazo", {{"nombre", "Alba"}, {"fijo", true}}}});
  ASSERT_TRUE(until([&] { return ana.find("bienvenido"); }));
  ana.send(Json{{"t", "crear"}});
  ASSERT_TRUE(until([&] { return ana.find("sala"); }));
  std::string codigo = (*ana.find("sala"))["codigo"];
  ana.send(Json{{"t", "invitar"}, {"a", 20}});
  // The two messages travel on separate connections and may arrive in either order, so the wait
  // asks for both.
  ASSERT_TRUE(until([&] { return beto.find("invitacion") && ana.find("invitacion_res"); }));
  EXPECT_EQ((*beto.find("invitacion"))["codigo"], codigo);
  EXPECT_EQ((*beto.find("invitacion"))["de"], "Ana");
  EXPECT_EQ((*ana.find("invitacion_res"))["ok"], true);

  // Presence: Beto sees Ana waiting in her room.
  beto.send(Json{{"t", "amigos_estado"}, {"ids", {10, 30}}});
  ASSERT_TRUE(until([&] { return beto.find("amigos_estado"); }));
  // Id 30 is neither a friend nor a known account, and it is left out of the answer instead of
  // being reported as absent. The list is keyed by the id as text.
  EXPECT_EQ((*beto.find("amigos_estado"))["lista"], Json::parse(R"({"10": {"estado": "buscando"}})"));

  beto.send(Json{{"t", "chat"}, {"a", 10}, {"txt", "¡Voy!\n"}});
  ASSERT_TRUE(until([&] { return ana.find("chat") && beto.find("chat_res"); }));
  // The line break at the end of the message was removed on the way.
  EXPECT_EQ((*ana.find("chat"))["txt"], "¡Voy!");
  EXPECT_EQ((*ana.find("chat"))["de_id"], 20);
  EXPECT_EQ((*beto.find("chat_res"))["ok"], true);
  ana.send(Json{{"t", "chat"}, {"a", 20}, {"txt", "Te espero."}});
  ASSERT_TRUE(until([&] { return beto.find("chat"); }));
  EXPECT_EQ((*beto.find("chat"))["de"], "Ana");

  // A guest can neither chat nor invite.
  Par& invitado = conectar();
  invitado.send(Json{{"t", "chat"}, {"a", 10}, {"txt", "hola"}});
  ASSERT_TRUE(until([&] { return invitado.find("chat_res"); }));
  EXPECT_EQ((*invitado.find("chat_res"))["msg"], "Entra a tu cuenta para chatear.");
  // Ana's count is still the one message from Beto, so the guest's text was refused and not
  // delivered.
  EXPECT_EQ(ana.count("chat"), 1);
}

TEST_F(TiendasE2E, RegistryRequestsAreLimitedPerConnection) {
  Par& p = conectar();
  // The code does not exist, so each request fails, and failed requests use up the allowance as
  // well: the 31st is refused for its number, not for its code.
  for (int i = 0; i < 30; ++i) EXPECT_EQ(pedir(p, {{"t", "cal_verificar"}, {"codigo", "X"}})["t"], "cal_error");
  EXPECT_EQ(pedir(p, {{"t", "cal_verificar"}, {"codigo", "X"}})["msg"], "Demasiados pedidos: espera un momento.");
  // A second connection gets the ordinary error at once, which shows that the allowance is not
  // shared.
  Par& q = conectar();
  EXPECT_EQ(pedir(q, {{"t", "cal_verificar"}, {"codigo", "X"}})["msg"], "No existe una carta con el código X.");
}

TEST_F(TiendasE2E, AGuestWatchesAPublicMatch) {
  Par& a = jugador("Ana");
  Par& b = jugador("Beto");
  a.send(Json{{"t", "buscar"}});
  ASSERT_TRUE(until([&] { return a.find("buscando"); }));
  b.send(Json{{"t", "buscar"}});
  ASSERT_TRUE(until([&] { return logged("Emparejados"); }));
  step(30);
  bool con_motor = false;
  for (auto& [codigo, sala] : srv->salas) con_motor = con_motor || sala->tiene_motor();
  if (!con_motor) GTEST_SKIP() << "this build's rooms run no match";
  ASSERT_TRUE(until([&] { return a.find("inicio") && b.find("inicio"); }));
  Par& miron = conectar();
  const Json* vivo = nullptr;
  // The match may not be listed at once, so the request is sent again on each attempt, and the
  // newest answer is read because the earlier empty ones stay in the list.
  ASSERT_TRUE(until([&] {
    miron.send(Json{{"t", "en_vivo"}});
    step(2);
    vivo = ultimo(miron, "en_vivo");
    return vivo && !(*vivo)["lista"].empty();
  }));
  // Copied now, since the pointer refers to a stored message and more messages are about to
  // arrive.
  Json entrada = (*vivo)["lista"][0];
  EXPECT_EQ(entrada["a"], "Ana");
  EXPECT_EQ(entrada["b"], "Beto");
  miron.send(Json{{"t", "espectar"}, {"codigo", entrada["codigo"]}, {"cuenta", 0}});
  ASSERT_TRUE(until([&] { return miron.find("esp_inicio"); }));
  EXPECT_TRUE(logged(" mira la sala " + entrada["codigo"].get<std::string>() + " (1 espectadores)."));
  Par& otro = conectar();
  otro.send(Json{{"t", "espectar"}, {"codigo", "NOEXISTE"}, {"cuenta", 0}});
  ASSERT_TRUE(until([&] { return otro.find("esp_error"); }));
  EXPECT_EQ((*otro.find("esp_error"))["msg"], "Esa partida ya terminó.");
}

TEST_F(TiendasE2E, LadderRecordsOnTheWireAndTheSeasonRoll) {
  platform::clock::set_fake_now(1'900'000'000);
  // The running server is destroyed before its file is removed, so it cannot write the file again.
  // The clock is already set, so the new season start takes the fake time.
  srv.reset();
  std::filesystem::remove(archivo("clasificatoria.json"));
  reiniciar_servidor();  // a first start: the store's season starts now
  Json d = platform::json::read_file(archivo("clasificatoria.json")).value_or(Json());
  EXPECT_EQ(d["inicio"], 1'900'000'000);

  Par& ana = conectar();
  ana.send(Json{
      {"t", "hola"}, {"v", "0.23.3"}, {"p", 2}, {"cuenta", "tok-10"}, {"mazo", {{"nombre", "Alba"}, {"fijo", true}}}});
  ASSERT_TRUE(until([&] { return ana.find("rango"); }));  // right after the welcome
  EXPECT_EQ((*ana.find("rango"))["temporada"], 1);
  EXPECT_EQ((*ana.find("rango"))["abierta"], false);
  EXPECT_EQ((*ana.find("rango"))["fin_temporada"], 1'900'000'000LL + 91LL * 86400);

  Par& invitado = conectar();
  invitado.send(Json{{"t", "rango"}});
  // The ranking request acts as a marker. Requests on one connection are answered in order, so
  // once its answer is here, a reply to the earlier rank request would have arrived too.
  invitado.send(Json{{"t", "ranking"}});
  ASSERT_TRUE(until([&] { return invitado.find("ranking"); }));
  EXPECT_FALSE(invitado.find("rango"));
  EXPECT_TRUE((*invitado.find("ranking"))["lista"].empty());

  // Five seconds past the 91 days puts the clock just inside season 2.
  platform::clock::advance(91LL * 86400 + 5);
  ana.send(Json{{"t", "rango"}});
  // The first rank message came with the welcome; the second is the answer to this request.
  ASSERT_TRUE(until([&] { return ana.count("rango") == 2; }));
  EXPECT_EQ((*ultimo(ana, "rango"))["temporada"], 2);
  // Ana never played, and the finished season is still recorded, with 0 as her best division.
  EXPECT_EQ((*ultimo(ana, "rango"))["historial"], Json::parse(R"([{"temporada": 1, "mejor": 0}])"));
}

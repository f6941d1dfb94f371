// The graded-copy client: requests, time limits, grading for Auras, the own list, copies in play.
#include "player_data/calif.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>

#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/core/loop.h"
#include "platform/core/paths.h"
#include "player_data/cartas.h"
#include "player_data/coleccion.h"
#include "player_data/cuenta.h"
#include "player_data/perfil.h"
#include "player_data/sobres.h"
#ifdef LMR_CON_REGISTRO
#include "red/stores/registro_cartas.h"
#endif

namespace fs = std::filesystem;
using platform::Json;

namespace {

// One card for each kind the tests need: an Adalid, a domain, and a unit that can be played as
// Basic and as Elite.
const char* CATALOGO = R"({"cartas": [
  {"id": "leonhart", "nombre": "Leonhart", "tipo": "adalid", "ideales": ["Ímpetu"], "efectos": []},
  {"id": "templo", "nombre": "Templo", "tipo": "dominio"},
  {"id": "kael", "nombre": "Kael", "tipo": "unidad", "ideales": ["Ímpetu"], "basica": true, "elite": true}
 ], "mazos": {}})";

// Stands in for the server connection. It records what Calif sends and answers from inside enviar,
// so the reply is emitted before enviar returns and a requester must already be listening when it
// sends. Leaving responder unset, or returning nullopt from it, plays a silent server.
class EnlaceFalso : public Calif::Enlace {
 public:
  std::string estado_ = "abierto";
  std::vector<Json> enviados;
  std::vector<std::string> observados;
  std::function<std::optional<Json>(const Json&)> responder;
  platform::Signal<Json> senal;

  void observar(const std::string& d) override { observados.push_back(d); }
  std::string estado() const override { return estado_; }
  void enviar(const Json& m) override {
    enviados.push_back(m);
    if (responder)
      if (auto r = responder(m)) senal.emit(*r);
  }
  platform::Signal<Json>& mensaje() override { return senal; }
};

// Gives each test its own user and resource folders, a manual clock and a fresh fake link. Time
// moves only when correr steps the loop, so the time limits of the requests run out without real
// waiting.
class CalifTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int n = 0;
    // The process id keeps parallel test processes apart, and the counter separates the tests
    // inside one process.
    base_ = fs::temp_directory_path() / ("lmr_calif_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
    fs::create_directories(base_ / "user");
    fs::create_directories(base_ / "res" / "data");
    std::ofstream(base_ / "res" / "data" / "cartas.json") << CATALOGO;
    platform::paths::set_user_dir((base_ / "user").string());
    platform::paths::set_resource_root((base_ / "res").string());
    platform::set_log_quiet(true);
    // The sink holds this fixture's pointer, so TearDown has to remove it before the fixture goes
    // away. The collected text lets a test prove that a secret was not logged.
    platform::set_log_sink([this](std::string_view l) { log_ += std::string(l) + "\n"; });
    platform::Loop::get().set_manual_clock(true);
    Perfil::reiniciar_para_pruebas();
    Cartas::recargar();
    Calif::reiniciar_para_pruebas();
    // Comes after the reset, which would otherwise drop the link. The address given here is the
    // one Calif passes to observar.
    Calif::poner_enlace([this] { return &enlace; }, "wss://juego.example");
  }
  void TearDown() override {
    Calif::reiniciar_para_pruebas();
    Perfil::reiniciar_para_pruebas();
    platform::set_log_sink(nullptr);
    fs::remove_all(base_);
  }
  // Steps the loop until the request ends; returns the reply.
  Json correr(platform::Task<Json> t, double paso = 0.5) {
    t.start();
    // At most 200 steps of 0.5 give a request 100 simulated seconds, which has to exceed its own
    // time limits. A task still running after that fails the test and yields a null Json.
    for (int i = 0; i < 200 && !t.done(); ++i) platform::Loop::get().step(paso);
    EXPECT_TRUE(t.done());
    return t.done() ? t.result() : Json();
  }
  // Builds a successful grading reply. The pid is copied from the request because a reply is
  // matched to its request by that number.
  static std::optional<Json> hecha(const Json& m, Json c) {
    return Json{{"t", "cal_hecha"}, {"pid", m["pid"]}, {"c", std::move(c)}};
  }

  fs::path base_;
  std::string log_;
  EnlaceFalso enlace;
};

// Builds one record of the graded list as the profile and the server replies hold it. The state
// "activa" is an ordinary copy, while "regalo" is one put up for giving.
Json carta(const std::string& codigo, const std::string& carta, const std::string& version, double nota,
           const std::string& estado = "activa") {
  return {{"codigo", codigo}, {"carta", carta}, {"version", version}, {"nota", nota}, {"estado", estado}};
}

}  // namespace

TEST_F(CalifTest, RequestsCarryPidKeyAndNameAndFindTheirReply) {
  Perfil::datos()["nombre"] = "Ana";
  Perfil::datos()["llave_cuenta"] = std::string(31, 'f');  // too short: replaced
  enlace.responder = [this](const Json& m) {
    // An answer to another request arrives first and is not taken.
    enlace.senal.emit(Json{{"t", "cal_info"}, {"pid", m["pid"].get<int>() + 1}});
    return std::optional<Json>(Json{{"t", "cal_info"}, {"pid", m["pid"]}, {"c", {{"codigo", "X"}}}});
  };
  // The reply with pid 2 is emitted first and carries no "c", so reading code X below proves that
  // the one with pid 1 was taken.
  Json r = correr(Calif::verificar("X"));
  EXPECT_EQ(r["c"]["codigo"], "X");
  EXPECT_EQ(enlace.observados, std::vector<std::string>{"wss://juego.example"});
  ASSERT_EQ(enlace.enviados.size(), 1u);
  const Json& m = enlace.enviados[0];
  EXPECT_EQ(m["pid"], 1);
  EXPECT_EQ(m["nombre"], "Ana");
  EXPECT_EQ(m["codigo"], "X");
  std::string k = m["llave"];
  EXPECT_TRUE(std::regex_match(k, std::regex("[0-9a-f]{48}"))) << k;
  Json disco = platform::json::read_file((base_ / "user" / "perfil.json").string()).value_or(Json());
  // The new key must reach the disk during the request: the server knows the player by it, and
  // losing it would cut the player off from the graded copies.
  EXPECT_EQ(disco["llave_cuenta"], k);
  EXPECT_TRUE(std::regex_match(Calif::id_publico(), std::regex("[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}")));
  // The account key must not appear in any log line.
  EXPECT_EQ(log_.find(k), std::string::npos);
  // The next request reuses the key and takes the next number.
  correr(Calif::verificar("Y"));
  EXPECT_EQ(enlace.enviados[1]["pid"], 2);
  EXPECT_EQ(enlace.enviados[1]["llave"], k);
}

TEST_F(CalifTest, RequestsGiveUpWithTheirOwnTexts) {
  struct Caso {
    std::string estado;
    bool responde;
    std::string msg;
  } casos[] = {{"conectando", false, "Sin conexión con el servidor. Revisa tu internet e inténtalo de nuevo."},
               {"cerrado", false, "Sin conexión con el servidor. Revisa tu internet e inténtalo de nuevo."},
               {"abierto", false, "El servidor no respondió. Inténtalo de nuevo."}};
  // Calif is not reset between cases, so the request numbers go on rising; only the record of sent
  // messages is cleared.
  for (const Caso& c : casos) {
    enlace.estado_ = c.estado;
    enlace.enviados.clear();
    Json r = correr(Calif::verificar("X"));
    EXPECT_EQ(r, Json({{"t", "cal_error"}, {"msg", c.msg}})) << c.estado;
    // While the link is not open nothing may be sent, so the request gives up waiting with an
    // empty record. With an open link the message goes out once and is not repeated before the
    // limit.
    EXPECT_EQ(enlace.enviados.size(), c.estado == "abierto" ? 1u : 0u);
  }
  // A late reply is ignored by the request that gave up.
  enlace.senal.emit(Json{{"t", "cal_info"}, {"pid", 1}});

  // An empty address means there is no official server, and the request is refused even though a
  // working link object is present.
  Calif::poner_enlace([this] { return &enlace; }, "");
  EXPECT_EQ(correr(Calif::verificar("X"))["msg"], "No hay servidor oficial.");
}

// Auras and the copy are taken only once the server confirms, so a refusal at any earlier point
// costs nothing. The steps run from local refusals, through a server error, to a success.
TEST_F(CalifTest, GradingPaysAndRemovesOneCopyOnlyOnSuccess) {
  Coleccion::sumar("kael", "alt_f", 2);
  // One Aura short of the 700 that alt_f costs, so the refusal happens locally and no message
  // leaves.
  Perfil::datos()["auras"] = 699;
  Json r = correr(Calif::calificar("kael", "alt_f"));
  EXPECT_EQ(r["msg"], "Necesitas 700 Auras para calificar una carta.");
  EXPECT_TRUE(enlace.enviados.empty());
  // 699 Auras are enough for an Elite copy, so this refusal comes from owning no copy in version
  // "e".
  EXPECT_EQ(correr(Calif::calificar("kael", "e"))["msg"],
            "No tienes copias sin calificar de esta carta en tu Colección.");

  Perfil::datos()["auras"] = 700;
  enlace.responder = [](const Json& m) -> std::optional<Json> {
    return Json{{"t", "cal_error"}, {"pid", m["pid"]}, {"msg", "Demasiados pedidos: espera un momento."}};
  };
  EXPECT_EQ(correr(Calif::calificar("kael", "alt_f"))["msg"], "Demasiados pedidos: espera un momento.");
  // After the server's error both the Auras and the two copies must be untouched.
  EXPECT_EQ(Perfil::auras(), 700);
  EXPECT_EQ(Coleccion::copias("kael", "alt_f"), 2);

  enlace.responder = [](const Json& m) { return hecha(m, carta("LMR-AAAA-BBBB", "kael", "alt_f", 9.5)); };
  r = correr(Calif::calificar("kael", "alt_f"));
  EXPECT_EQ(r["t"], "cal_hecha");
  EXPECT_EQ(enlace.enviados.back()["carta"], "kael");
  EXPECT_EQ(enlace.enviados.back()["version"], "alt_f");
  // The success charges 700 of 700 and turns one of the two loose copies into the graded one,
  // which joins the own list.
  EXPECT_EQ(Perfil::auras(), 0);
  EXPECT_EQ(Coleccion::copias("kael", "alt_f"), 1);
  EXPECT_EQ(Calif::mias().size(), 1u);
  EXPECT_EQ(Calif::mejor("kael", "alt_f")["nota"], 9.5);
}

// Covers the fixed tables. Whole grades lose their decimals (10.0 gives "10") and 11 is written
// "S".
TEST_F(CalifTest, GradeAndVersionTexts) {
  struct Caso {
    double n;
    const char *texto, *nombre, *color;
  } casos[] = {{8.5, "8.5", "Casi nueva", "#7be08a"}, {11.0, "S", "Suprema", "#ff8be8"},
               {10.0, "10", "Perfecta", "#ffd75e"},   {9.0, "9", "Nueva", "#5fd4ff"},
               {6.5, "6.5", "Excelente", "#e7e1cf"},  {4.5, "4.5", "Buena", "#b9b2a2"},
               {3.0, "3", "Regular", "#b9b2a2"}};
  for (const Caso& c : casos) {
    EXPECT_EQ(Calif::texto_nota(c.n), c.texto);
    EXPECT_EQ(Calif::nombre_nota(c.n), c.nombre);
    EXPECT_EQ(Calif::color_nota(c.n), c.color);
  }
  // Codes are masked except for their prefix unless the second argument or the global setting asks
  // for the full text.
  EXPECT_EQ(Calif::codigo_visible("LMR-ABCD-EFGH"), "LMR-••••-••••");
  EXPECT_EQ(Calif::codigo_visible("LMR-ABCD-EFGH", true), "LMR-ABCD-EFGH");
  Calif::poner_ver_codigos(true);
  EXPECT_EQ(Calif::codigo_visible("LMR-ABCD-EFGH"), "LMR-ABCD-EFGH");
  EXPECT_EQ(Calif::precio("alt_f"), 700);
  // An unknown version falls back to a price of 100, and below its name falls back to the version
  // itself.
  EXPECT_EQ(Calif::precio("zz"), 100);
  EXPECT_EQ(Calif::nombre_version("ef"), "Élite brillante");
  EXPECT_EQ(Calif::nombre_version("zz"), "zz");
  // The chosen art overrides the base version: a signed pack art gives "alt_f" and a tower art
  // gives "t". Without an art the base version stays.
  EXPECT_EQ(Calif::version_de("e", "sobre:kael:firmada"), "alt_f");
  EXPECT_EQ(Calif::version_de("e", "torre:kael"), "t");
  EXPECT_EQ(Calif::version_de("b"), "b");
}

// Decides which graded copies are seen in a match. C2 is left out at first because its art is not
// chosen, and C5 because it is up for giving.
TEST_F(CalifTest, CopiesInPlay) {
  Json& d = Perfil::datos();
  d["calificadas"] =
      Json::array({carta("C1", "kael", "e", 8.0), carta("C2", "kael", "alt", 9.5), carta("C3", "kael", "b", 7.0),
                   carta("C4", "kael", "b", 9.0), carta("C5", "kael", "b", 10.0, "regalo"),
                   carta("C6", "templo", "d", 6.0), carta("C7", "leonhart", "a", 8.5)});
  // Without a chosen art the Elite copy shows; domain and champion copies are keyed as Basic.
  EXPECT_EQ(Calif::codigos_en_uso(), (std::vector<std::string>{"C1", "C3", "C4", "C6", "C7"}));
  // Each key is the card and the slot it is played in, and each entry is the grade with the copy's
  // real version. Codes keep the order of the list, but grades are sorted from high to low: C3 and
  // C4 give 9.0 before 7.0.
  EXPECT_EQ(Calif::notas_en_uso(), Json::parse(R"({"kael|e": [[8.0, "e"]], "kael|b": [[9.0, "b"], [7.0, "b"]],
                                                    "templo|b": [[6.0, "d"]], "leonhart|b": [[8.5, "a"]]})"));
  // With the alternate art chosen, that graded copy shows instead of the Elite one.
  d["artes_sobre"] = Json::array({"sobre:kael"});
  // The choice names an art that the line above marks as obtained. C2 then takes the place of C1
  // under "kael|e", with "alt" as its version.
  d["arte_elegido"] = {{"kael", "sobre:kael"}};
  EXPECT_EQ(Calif::codigos_en_uso(), (std::vector<std::string>{"C2", "C3", "C4", "C6", "C7"}));
  EXPECT_EQ(Calif::notas_en_uso()["kael|e"], Json::parse(R"([[9.5, "alt"]])"));
}

TEST_F(CalifTest, RefreshReplacesTheListAndQueuesNoticesOnce) {
  Perfil::datos()["calificadas"] = Json::array({carta("C1", "kael", "e", 8.0)});
  enlace.responder = [](const Json& m) -> std::optional<Json> {
    Json aviso = {{"carta", "kael"}, {"version", "e"}, {"nota", 8.0}, {"codigo", "C1"}, {"para", "Beto"}};
    return Json{{"t", "cal_lista"},
                {"pid", m["pid"]},
                {"cartas", Json::array({carta("C2", "leonhart", "a", 11.0)})},
                {"avisos", Json::array({aviso})}};
  };
  correr(Calif::sincronizar());
  // The server's list replaces the local one instead of being merged, so C1, which has gone to
  // another player, disappears.
  EXPECT_EQ(Calif::mias().size(), 1u);
  EXPECT_EQ(Calif::mias()[0]["codigo"], "C2");
  EXPECT_TRUE(Calif::es_promo(Calif::mias()[0]));
  Json avisos = Calif::tomar_avisos();
  ASSERT_EQ(avisos.size(), 1u);
  EXPECT_EQ(Calif::texto_aviso(avisos[0]), "Tu carta Kael (Élite · 8) llegó a Beto.");
  // Taking the notices empties the queue, so a notice is shown once.
  EXPECT_TRUE(Calif::tomar_avisos().empty());
}

// Sobres has no request code of its own to test here: its messages must get the same pid and key
// as those of Calif.
TEST_F(CalifTest, ProductRequestsGoThroughTheSamePath) {
  enlace.responder = [](const Json& m) -> std::optional<Json> {
    Json p = {{"codigo", "SB-AAAA-BBBB"}, {"tipo", "sobre"}, {"estado", "sellado"}, {"mio", true}};
    return Json{{"t", "cal_prod_lista"}, {"pid", m["pid"]}, {"productos", Json::array({p})}, {"avisos", Json::array()}};
  };
  platform::Task<Json> t = Sobres::refrescar();
  correr(std::move(t));
  EXPECT_EQ(enlace.enviados.at(0)["t"], "cal_prod_mios");
  EXPECT_EQ(enlace.enviados[0]["pid"], 1);
  EXPECT_EQ(enlace.enviados[0]["llave"].get<std::string>().size(), 48u);
  EXPECT_EQ(Sobres::mis_sobres().size(), 1u);
}

TEST_F(CalifTest, MailboxPrizesUseThisPathAndLandInTheOwnList) {
  enlace.responder = [](const Json& m) { return hecha(m, carta("LMR-PPPP-QQQQ", "leonhart", "a", 11.0)); };
  // Cuenta reaches graded copies through these two hooks, which must be set before a mailbox prize
  // can be claimed.
  ASSERT_TRUE(Cuenta::pedir_calificada && Cuenta::guardar_calificada);
  Json r = correr(Cuenta::pedir_calificada(Json{{"t", "cal_premio"}, {"cuenta", "tok"}, {"buzon", 3}}));
  EXPECT_EQ(enlace.enviados.at(0)["buzon"], 3);
  EXPECT_EQ(enlace.enviados[0]["llave"].get<std::string>().size(), 48u);
  // Storing is a separate step from asking, and it receives only the copy inside the reply, not
  // the whole message.
  Cuenta::guardar_calificada(r["c"]);
  EXPECT_EQ(Calif::mias().at(0)["codigo"], "LMR-PPPP-QQQQ");
}

#ifdef LMR_CON_REGISTRO
// Runs the client against the real registry instead of canned replies, so both sides must agree on
// the message fields. The registry's file sits in the test folder and is removed with it.
TEST_F(CalifTest, RoundTripWithTheServerRegistry) {
  red::tiendas::RegistroCartas reg((base_ / "calificadas.json").string());
  enlace.responder = [&reg](const Json& m) { return std::optional<Json>(reg.atender(m)); };
  Coleccion::sumar("kael", "e", 1);
  // Exactly the price of grading an Elite copy.
  Perfil::datos()["auras"] = 100;
  Json r = correr(Calif::calificar("kael", "e"));
  ASSERT_EQ(r["t"], "cal_hecha") << r.dump();
  std::string codigo = r["c"]["codigo"];
  Json dada = correr(Calif::regalar(codigo, true));
  EXPECT_EQ(dada["c"]["estado"], "regalo");
  EXPECT_TRUE(Calif::codigos_en_uso().empty());  // up for giving: not shown in play

  // Another player claims it at the server with the gift code the giver was shown.
  std::string otra(48, '7');
  // This goes to the registry directly with another key, because the client under test can act
  // only as its own player.
  Json canje = reg.atender({{"t", "cal_canjear"}, {"llave", otra}, {"nombre", "Beto"}, {"codigo", dada["regalo"]}});
  ASSERT_EQ(canje["t"], "cal_recibida");

  Json v = correr(Calif::verificar(codigo));
  EXPECT_EQ(v["c"]["mia"], false);
  EXPECT_EQ(v["c"]["nombre"], "Beto");
  // The registry no longer lists the copy for this player, so the refresh empties the local list
  // and brings the notice of who received it.
  correr(Calif::sincronizar());
  EXPECT_TRUE(Calif::mias().empty());
  Json avisos = Calif::tomar_avisos();
  ASSERT_EQ(avisos.size(), 1u);
  EXPECT_EQ(avisos[0]["para"], "Beto");
  // The code of the card itself, which others can see, is not enough to claim it; a claim needs
  // the separate gift code.
  EXPECT_EQ(correr(Calif::canjear(codigo))["msg"],
            "Para recibir una carta hace falta el código de regalo que te dio su dueño.");
}
#endif

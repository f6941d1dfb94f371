// The graded-card registry and the routing of registry requests.
#include <regex>

#include "fixture.h"
#include "red/stores/registro_cartas.h"
#include "red/stores/registros.h"

using namespace red::tiendas;

namespace {
// LLAVE_A goes by the name Ana, and a request with another key by Beto. The extra fields are
// copied last, so they can replace the basic ones.
Json pedido(const std::string& t, const std::string& llave, Json extra = Json::object()) {
  Json m = {{"t", t}, {"pid", 7}, {"llave", llave}, {"nombre", llave == LLAVE_A ? "Ana" : "Beto"}};
  for (auto& [k, v] : extra.items()) m[k] = v;
  return m;
}
}  // namespace

TEST_F(TiendaTest, CardGradedGivenRedeemedAndVerified) {
  RegistroCartas reg(ruta("calificadas.json"), reloj_);
  Json hecha = reg.atender(pedido("cal_pedir", LLAVE_A, {{"carta", " kael "}, {"version", "alt"}}));
  ASSERT_EQ(hecha["t"], "cal_hecha");
  EXPECT_EQ(hecha["pid"], 7);
  Json c = hecha["c"];
  std::string codigo = c["codigo"];
  EXPECT_TRUE(std::regex_match(codigo, std::regex("LMR-[A-HJ-NP-Z2-9]{4}-[A-HJ-NP-Z2-9]{4}"))) << codigo;
  EXPECT_EQ(c["carta"], "kael");
  EXPECT_GE(c["nota"].get<double>(), 7.5);  // alternate arts use their own table
  EXPECT_EQ(c["estado"], "activa");
  EXPECT_EQ(c["fecha"], "2027-01-15");
  EXPECT_EQ(c["mia"], true);

  // The public code, which any slab shows, never claims a card, given away or not.
  const std::string sin_regalo = "Para recibir una carta hace falta el código de regalo que te dio su dueño.";
  // Tried here before the card is offered and again after it, with the same message both times, so
  // the reply does not tell a stranger whether the card is up for giving.
  EXPECT_EQ(reg.atender(pedido("cal_canjear", LLAVE_B, {{"codigo", codigo}}))["msg"], sin_regalo);
  Json dada = reg.atender(pedido("cal_regalar", LLAVE_A, {{"codigo", codigo}}));
  EXPECT_EQ(dada["c"]["estado"], "regalo");
  std::string primero = dada["regalo"];
  EXPECT_TRUE(std::regex_match(primero, std::regex("LMR(-[A-HJ-NP-Z2-9]{4}){4}"))) << primero;
  EXPECT_EQ(reg.atender(pedido("cal_canjear", LLAVE_B, {{"codigo", codigo}}))["msg"], sin_regalo);
  EXPECT_EQ(reg.atender(pedido("cal_verificar", LLAVE_B, {{"codigo", codigo}}))["c"]["estado"], "activa")
      << "whether a card is up for giving is not told to others";
  EXPECT_EQ(reg.atender(pedido("cal_canjear", LLAVE_A, {{"codigo", primero}}))["msg"], "Esa carta ya es tuya.");
  // Taking it back revokes the code; giving again makes a new one, kept only as a digest.
  reg.atender(pedido("cal_retener", LLAVE_A, {{"codigo", codigo}}));
  EXPECT_EQ(reg.atender(pedido("cal_canjear", LLAVE_B, {{"codigo", primero}}))["t"], "cal_error");
  std::string regalo = reg.atender(pedido("cal_regalar", LLAVE_A, {{"codigo", codigo}}))["regalo"];
  EXPECT_NE(regalo, primero);
  EXPECT_EQ(platform::json::dump(reg.datos()).find(regalo), std::string::npos);

  ahora_ += 86400;
  std::string escrito = "  " + regalo + " ";
  // The gift code must be accepted in lower case and with spaces around it. tolower is undefined
  // for a negative char, hence the cast to unsigned char first.
  for (char& ch : escrito) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  Json recibida = reg.atender(pedido("cal_canjear", LLAVE_B, {{"codigo", escrito}}));
  ASSERT_EQ(recibida["t"], "cal_recibida") << recibida.dump();
  EXPECT_EQ(recibida["c"]["codigo"], codigo);
  EXPECT_EQ(recibida["c"]["mia"], true);
  EXPECT_EQ(recibida["c"]["nombre"], "Beto");
  EXPECT_EQ(recibida["c"]["estado"], "activa");
  // The clock moved on by 86400 seconds, one day, so the change of owner is dated the 16th while
  // the grading was on the 15th.
  EXPECT_EQ(reg.datos()["cartas"][codigo]["fecha_cambio"], "2027-01-16");
  EXPECT_EQ(reg.atender(pedido("cal_canjear", LLAVE_A, {{"codigo", regalo}}))["t"], "cal_error") << "used once";

  // Anyone verifies, also without a key; the former owner sees it is no longer hers.
  Json info = reg.atender({{"t", "cal_verificar"}, {"codigo", codigo}});
  EXPECT_EQ(info["t"], "cal_info");
  EXPECT_EQ(info["pid"], 0);
  EXPECT_EQ(info["c"]["mia"], false);
  EXPECT_EQ(reg.atender(pedido("cal_verificar", LLAVE_A, {{"codigo", codigo}}))["c"]["nombre"], "Beto");
  EXPECT_EQ(reg.atender(pedido("cal_regalar", LLAVE_A, {{"codigo", codigo}}))["msg"], "Esa carta no es tuya.");

  // The former owner gets the notice once.
  Json lista = reg.atender(pedido("cal_mias", LLAVE_A));
  EXPECT_TRUE(lista["cartas"].empty());
  ASSERT_EQ(lista["avisos"].size(), 1u);
  EXPECT_EQ(lista["avisos"][0]["para"], "Beto");
  EXPECT_EQ(lista["avisos"][0]["codigo"], codigo);
  // Reading the list uses up the notices, so a second cal_mias must come back without them.
  EXPECT_TRUE(reg.atender(pedido("cal_mias", LLAVE_A))["avisos"].empty());
  EXPECT_EQ(reg.atender(pedido("cal_mias", LLAVE_B))["cartas"].size(), 1u);

  // All of it survives a restart.
  RegistroCartas otra(ruta("calificadas.json"), reloj_);
  EXPECT_EQ(otra.publica(codigo, LLAVE_B)["mia"], true);
}

TEST_F(TiendaTest, GradedCardRefusals) {
  RegistroCartas reg(ruta("calificadas.json"), reloj_);
  struct Caso {
    Json m;
    std::string msg;
  } casos[] = {
      {pedido("cal_pedir", std::string(23, 'k'), {{"carta", "kael"}, {"version", "e"}}), "Perfil sin llave de cuenta."},
      {{{"t", "cal_mias"}}, "Perfil sin llave de cuenta."},
      {pedido("cal_pedir", LLAVE_A, {{"carta", "  "}, {"version", "e"}}), "Carta inválida."},
      {pedido("cal_pedir", LLAVE_A, {{"carta", "kael"}, {"version", "x"}}), "Carta inválida."},
      {pedido("cal_retener", LLAVE_A, {{"codigo", "LMR-AAAA-AAAA"}}), "Esa carta no es tuya."},
      {pedido("cal_canjear", LLAVE_A, {{"codigo", "lmr-zzzz-zzzz"}}),
       "No existe una carta con el código LMR-ZZZZ-ZZZZ."},
      {{{"t", "cal_verificar"}, {"codigo", "nada"}}, "No existe una carta con el código NADA."},
      {pedido("cal_otra", LLAVE_A), "Pedido desconocido."}};
  for (const Caso& c : casos) {
    Json r = reg.atender(c.m);
    EXPECT_EQ(r["t"], "cal_error");
    EXPECT_EQ(r["msg"], c.msg) << c.m.dump();
  }
  EXPECT_TRUE(reg.datos()["cartas"].empty());

  // Forty copies of one card and version per owner, counting those up for giving.
  for (int i = 0; i < 40; ++i) {
    Json r = reg.atender(pedido("cal_pedir", LLAVE_A, {{"carta", "kael"}, {"version", "e"}}));
    ASSERT_EQ(r["t"], "cal_hecha");
    // Five of the forty are offered but not yet redeemed. They still belong to Ana and count, so
    // the 41st request is refused, while version b has a count of its own.
    if (i < 5) reg.atender(pedido("cal_regalar", LLAVE_A, {{"codigo", r["c"]["codigo"]}}));
  }
  EXPECT_EQ(reg.atender(pedido("cal_pedir", LLAVE_A, {{"carta", "kael"}, {"version", "e"}}))["msg"],
            "Llegaste al máximo de copias calificadas de esta carta.");
  EXPECT_EQ(reg.atender(pedido("cal_pedir", LLAVE_A, {{"carta", "kael"}, {"version", "b"}}))["t"], "cal_hecha");
}

TEST_F(TiendaTest, NoticesKeepTheLastThirty) {
  RegistroCartas reg(ruta("calificadas.json"), reloj_);
  std::vector<std::string> codigos;
  // 31 transfers are one more than the notices kept, and still below the limit of forty copies for
  // either owner.
  for (int i = 0; i < 31; ++i) {
    std::string c = reg.atender(pedido("cal_pedir", LLAVE_A, {{"carta", "kael"}, {"version", "b"}}))["c"]["codigo"];
    std::string regalo = reg.atender(pedido("cal_regalar", LLAVE_A, {{"codigo", c}}))["regalo"];
    ASSERT_EQ(reg.atender(pedido("cal_canjear", LLAVE_B, {{"codigo", regalo}}))["t"], "cal_recibida");
    codigos.push_back(c);
  }
  Json avisos = reg.atender(pedido("cal_mias", LLAVE_A))["avisos"];
  ASSERT_EQ(avisos.size(), 30u);
  // The oldest notice is the one dropped: codigos[0] is missing, and the rest stay in the order of
  // the transfers.
  EXPECT_EQ(avisos[0]["codigo"], codigos[1]);
  EXPECT_EQ(avisos[29]["codigo"], codigos[30]);
}

TEST_F(TiendaTest, PrizeCards) {
  RegistroCartas reg(ruta("calificadas.json"), reloj_);
  struct Caso {
    Json premio;
    double nota;
    std::string version, promo;
    bool campeon;
  } casos[] = {
      {{{"tipo", "sellada"}, {"carta", "kael"}, {"version", "e"}, {"nota", 7.3}}, 7.5, "e", "", false},
      {{{"tipo", "sellada"}, {"carta", "kael"}, {"version", "b"}, {"nota", 12}}, 10.0, "b", "", false},
      {{{"tipo", "sellada"}, {"carta", "kael"}, {"version", "b"}, {"nota", 0}}, 1.0, "b", "", false},
      {{{"tipo", "especial"}, {"carta", "kael"}, {"version", "zz"}, {"promo", "Torneo de invierno 2026!!"}},
       11.0,
       "e",
       "Torneo de invierno 2026!",
       false},
      {{{"tipo", "campeon"}, {"carta", "leonhart"}, {"version", "a"}, {"promo", "nada"}}, 11.0, "a", "", true}};
  int n = 0;
  for (const Caso& c : casos) {
    Json r = reg.premio(LLAVE_A, "Ana", c.premio, "buzon:" + std::to_string(++n));
    EXPECT_EQ(r["nota"].get<double>(), c.nota) << c.premio.dump();
    EXPECT_EQ(r["version"], c.version);
    EXPECT_EQ(r["promo"], c.promo);
    EXPECT_EQ(r["campeon"], c.campeon);
  }
  // One mailbox item gives one card however often it is claimed.
  std::string uno = reg.premio(LLAVE_A, "Ana", casos[0].premio, "buzon:1")["codigo"];
  EXPECT_EQ(reg.premio(LLAVE_A, "Ana", casos[0].premio, "buzon:1")["codigo"], uno);
  EXPECT_EQ(reg.datos()["cartas"].size(), 5u);
}

TEST_F(TiendaTest, GradeTablesFollowTheirWeights) {
  EXPECT_EQ(RegistroCartas::nota_de_tabla(RegistroCartas::NOTAS, 0.0), 1.0);
  // The second argument is a draw from 0 up to 1, read as a share of the total weight. Scaled by
  // 90.3, 0.99 still falls in the first band and gives 1.0, while 1.1 is past it and gives 1.5.
  EXPECT_EQ(RegistroCartas::nota_de_tabla(RegistroCartas::NOTAS, 0.99 / 90.3), 1.0);
  EXPECT_EQ(RegistroCartas::nota_de_tabla(RegistroCartas::NOTAS, 1.1 / 90.3), 1.5);
  EXPECT_EQ(RegistroCartas::nota_de_tabla(RegistroCartas::NOTAS, 0.9999999), 10.0);
  EXPECT_EQ(RegistroCartas::nota_de_tabla(RegistroCartas::NOTAS_ALT, 0.29), 7.5);
  EXPECT_EQ(RegistroCartas::nota_de_tabla(RegistroCartas::NOTAS_ALT, 0.31), 8.0);
}

namespace {
// Plays the accounts service: it records each request with its route added as _ruta, and answers
// from sello or origen, which a test may change between calls.
struct Servicio {
  std::vector<Json> pedidos;
  Json sello = {{"ok", true}, {"nombre", "Ana Cuenta"}, {"premio", {{"tipo", "especial"}, {"carta", "kael"}}}};
  Json origen = {{"ok", true}, {"lugar", "Torre de Leonhart, piso 8"}};
  LlamadaCuentas llamada() {
    // The lambda keeps a pointer to this object, so a Servicio must outlive the Registros that
    // holds the call. The route and body are taken by value, so the coroutine owns them.
    return [this](std::string ruta, Json cuerpo) -> platform::Task<Json> {
      cuerpo["_ruta"] = ruta;
      pedidos.push_back(cuerpo);
      co_return ruta == "interno/sello" ? sello : origen;
    };
  }
};
}  // namespace

TEST_F(TiendaTest, RegistryRequestsAreLimitedPerConnection) {
  // The limiter reads this variable as its clock, so the test can move time forward without
  // waiting.
  std::int64_t ms = 0;
  Registros regs({ruta(""), false, true, nullptr, [&] { return ms; }, reloj_});
  Registros::Remitente ana{1, "Ana", "", nullptr};
  Json v = {{"t", "cal_verificar"}, {"pid", 3}, {"codigo", "X"}};
  for (int i = 0; i < 30; ++i) {
    // The thirty requests fall at 10, 20 and so on up to 300, so they leave the window one at a
    // time.
    ms += 10;
    EXPECT_EQ(correr(regs.atender(ana, v))["msg"], "No existe una carta con el código X.");
  }
  Json r = correr(regs.atender(ana, v));
  EXPECT_EQ(r, Json::parse(R"({"t": "cal_error", "pid": 3, "msg": "Demasiados pedidos: espera un momento."})"));
  // The count belongs to the connection number, so 2 can still ask while 1 has to wait.
  EXPECT_EQ(correr(regs.atender({2, "Beto", "", nullptr}, v))["msg"], "No existe una carta con el código X.");
  ms = 10 + Registros::VENTANA_MS + 1;  // the oldest has aged out; the refused one never counted
  EXPECT_EQ(correr(regs.atender(ana, v))["msg"], "No existe una carta con el código X.");
  // One request had left the window and the call above took its place, so the window is full
  // again.
  EXPECT_EQ(correr(regs.atender(ana, v))["msg"], "Demasiados pedidos: espera un momento.");
  // A server that limits the requests itself turns this limit off.
  Registros libre({ruta(""), false, false, nullptr, [&] { return ms; }, reloj_});
  for (int i = 0; i < 40; ++i) EXPECT_EQ(correr(libre.atender(ana, v))["t"], "cal_error");
  // An unknown code and a refusal by the limit both answer cal_error, so the message has to be
  // looked at to tell them apart.
  EXPECT_EQ(correr(libre.atender(ana, v))["msg"], "No existe una carta con el código X.");
}

TEST_F(TiendaTest, PlacesAndPrizesComeOnlyFromTheAccountsService) {
  Servicio srv;
  // With no call to the accounts service, a place is left blank and a prize is refused, since
  // neither can be confirmed.
  Registros sin({ruta(""), false, true, nullptr, nullptr, reloj_});
  Registros::Remitente ana{1, "Ana", "tok-ana", nullptr};
  // A place sent by the client is dropped.
  Json r =
      correr(sin.atender(ana, pedido("cal_pedir", LLAVE_A, {{"carta", "kael"}, {"version", "t"}, {"lugar", "Yo"}})));
  EXPECT_EQ(r["c"]["lugar"], "");
  EXPECT_EQ(correr(sin.atender(ana, pedido("cal_premio", LLAVE_A, {{"buzon", 4}})))["msg"],
            "Las cartas selladas solo se entregan en el servidor oficial.");

  // The second set of registries gets a folder of its own, so the card graded above is not in its
  // store.
  fs::create_directories(base_ / "srv2");
  Registros con({(base_ / "srv2").string(), false, true, srv.llamada(), nullptr, reloj_});
  r = correr(con.atender(ana, pedido("cal_pedir", LLAVE_A, {{"carta", "kael"}, {"version", "t"}, {"lugar", "Yo"}})));
  EXPECT_EQ(r["c"]["lugar"], "Torre de Leonhart, piso 8");
  // The service is asked with the token of the connection. Neither the account key nor the place
  // the client wrote is passed on.
  EXPECT_EQ(srv.pedidos.back(), Json::parse(R"({"token": "tok-ana", "carta": "kael", "version": "t",
                                                  "_ruta": "interno/origen"})"));

  Json p = pedido("cal_premio", LLAVE_A, {{"cuenta", "tok-ana"}, {"buzon", 4}});
  Json a = correr(con.atender(ana, p));
  ASSERT_EQ(a["t"], "cal_hecha");
  EXPECT_EQ(a["pid"], 7);
  EXPECT_EQ(a["c"]["nota"], 11.0);
  // The name on a prize card comes from the service's reply and not from the request, which said
  // Ana.
  EXPECT_EQ(a["c"]["nombre"], "Ana Cuenta");
  EXPECT_EQ(correr(con.atender(ana, p))["c"]["codigo"], a["c"]["codigo"]);
  // The reply in sello names no version, so the card is made as e, and its grade of 11 is written
  // as S in the log.
  EXPECT_TRUE(log_tiene("Carta sellada de premio " + a["c"]["codigo"].get<std::string>() + ": kael (e) nota S."))
      << log_entero();
  EXPECT_TRUE(log_tiene("Carta calificada ")) << log_entero();

  srv.sello = {{"ok", false}};
  EXPECT_EQ(correr(con.atender(ana, pedido("cal_premio", LLAVE_A, {{"buzon", 5}})))["msg"],
            "No se pudo entregar la carta sellada.");
  // A connection that closed while the service answered gets nothing.
  Registros::Remitente ida{3, "Ida", "", [] { return false; }};
  // The service is still refusing at this point, yet the result is null and not the error message:
  // once the connection is gone, no reply is built at all.
  EXPECT_TRUE(correr(con.atender(ida, pedido("cal_premio", LLAVE_A, {{"buzon", 6}}))).is_null());
  EXPECT_EQ(log_entero().find(LLAVE_A), std::string::npos);
  EXPECT_EQ(log_entero().find("tok-ana"), std::string::npos);
}

// The sealed-product registry: grants, opening into children and cards, giving, the audit log.
#include <regex>

#include "fixture.h"
#include "red/stores/registro_productos.h"

using namespace red::tiendas;

namespace {
// Builds a client message with a fixed pid, which every reply must echo. The name follows the key:
// LLAVE_A is Ana and any other key, even the malformed one used below, is Beto. An empty codigo
// leaves the field out altogether instead of sending an empty string.
Json pedido(const std::string& t, const std::string& llave, const std::string& codigo = "") {
  Json m = {{"t", t}, {"pid", 9}, {"llave", llave}, {"nombre", llave == LLAVE_A ? "Ana" : "Beto"}};
  if (!codigo.empty()) m["codigo"] = codigo;
  return m;
}
// Grants a sealed product through the test request. The second argument of atender has to be true
// here: the same request sent without it is answered "No disponible.".
Json prueba(RegistroProductos& reg, const std::string& tipo, const std::string& llave = LLAVE_A) {
  Json m = pedido("cal_prod_prueba", llave);
  m["tipo"] = tipo;
  return reg.atender(m, true);
}
// Reduces the audit log to its event names in the order written, so a whole history compares with
// one vector. It takes the full document, either read back from disk or held in memory by the
// registry.
std::vector<std::string> que_del_registro(const Json& d) {
  std::vector<std::string> v;
  for (const Json& e : d["registro"]) v.push_back(e["que"]);
  return v;
}
}  // namespace

TEST_F(TiendaTest, CaseOpensIntoBoxesPacksAndCardsWithTheAuditLog) {
  RegistroProductos reg(ruta("productos.json"), reloj_);
  Json ok = prueba(reg, "case");
  ASSERT_EQ(ok["t"], "cal_prod_ok");
  EXPECT_EQ(ok["pid"], 9);
  std::string caso = ok["p"]["codigo"];
  EXPECT_TRUE(std::regex_match(caso, std::regex("CS-[2-9A-HJ-NP-Z]{4}-[2-9A-HJ-NP-Z]{4}"))) << caso;
  EXPECT_EQ(ok["p"]["edicion"], "Quelmora");
  EXPECT_EQ(ok["p"]["etapa"], "Beta");
  EXPECT_EQ(ok["p"]["fecha"], "2027-01-15T08:00:00");
  EXPECT_EQ(ok["p"]["mio"], true);

  Json abierto = reg.atender(pedido("cal_prod_abrir", LLAVE_A, caso));
  ASSERT_EQ(abierto["t"], "cal_prod_abierto");
  EXPECT_EQ(abierto["p"]["estado"], "abierto");
  ASSERT_EQ(abierto["hijos"].size(), 12u);
  std::string doble;
  for (int i = 0; i < 12; ++i) {
    const Json& h = abierto["hijos"][i];
    EXPECT_EQ(h["tipo"], "caja");
    // n counts from 1 while the array counts from 0, so the first box carries n = 1 and the last n
    // = 12 of 12.
    EXPECT_EQ(h["origen"], Json({{"tipo", "case"}, {"codigo", caso}, {"n", i + 1}, {"de", 12}}));
    // The flag is read from the stored record, not from the reply. The empty() test keeps the
    // first double box found, so the choice doesn't change once made.
    if (doble.empty() && reg.datos()["productos"][h["codigo"].get<std::string>()]["doble"] == true) doble = h["codigo"];
  }
  ASSERT_FALSE(doble.empty());  // at least one double box

  Json caja = reg.atender(pedido("cal_prod_abrir", LLAVE_A, doble));
  ASSERT_EQ(caja["t"], "cal_prod_abierto");
  ASSERT_EQ(caja["hijos"].size(), 12u);
  int alts = 0;
  for (const Json& h : caja["hijos"]) {
    EXPECT_EQ(h["tipo"], "sobre");
    EXPECT_EQ(h["fecha"], "2027-01-15T08:00:00");  // children take their parent's date
    // The packs are still sealed, yet their cards can be counted: contents are drawn when the box
    // is opened, not when each pack is.
    for (const Json& c : reg.datos()["productos"][h["codigo"].get<std::string>()]["contenido"])
      if (c["rareza"] == "alt" || c["rareza"] == "alt_firmada") ++alts;
  }
  EXPECT_GE(alts, 2);

  std::string sobre = caja["hijos"][4]["codigo"];
  EXPECT_EQ(caja["hijos"][4]["origen"]["n"], 5);
  // This has to be a copy. Opening the pack removes contenido from the stored record, so a
  // reference would have nothing left to compare with.
  Json antes = reg.datos()["productos"][sobre]["contenido"];
  Json cartas = reg.atender(pedido("cal_prod_abrir", LLAVE_A, sobre));
  ASSERT_EQ(cartas["t"], "cal_prod_cartas");
  ASSERT_EQ(cartas["cartas"].size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    // Same ids in the same order: opening reveals the stored draw and doesn't draw again.
    EXPECT_EQ(cartas["cartas"][i]["id"], antes[i]["id"]);
    EXPECT_EQ(cartas["cartas"][i]["sobre"], sobre);
    EXPECT_EQ(cartas["cartas"][i]["edicion"], "Quelmora");
  }
  // Once opened, the record no longer holds its contents, and a second opening is refused, so the
  // same cards can't come out twice.
  EXPECT_FALSE(reg.datos()["productos"][sobre].contains("contenido"));
  EXPECT_EQ(reg.atender(pedido("cal_prod_abrir", LLAVE_A, sobre))["msg"], "Ese producto ya está abierto.");

  // The audit log on disk: the grant and the three openings, with what came out.
  Json d = en_disco("productos.json");
  // One entry per successful operation: index 0 is the grant, 1 the case, 2 the box and 3 the
  // pack. The refused second opening of the pack adds nothing.
  EXPECT_EQ(que_del_registro(d), (std::vector<std::string>{"nuevo", "abierto", "abierto", "abierto"}));
  // The detail depends on what came out: one element per child for a case, and an id and rarity
  // pair per card for a pack.
  EXPECT_EQ(d["registro"][1]["detalle"].size(), 12u);
  EXPECT_EQ(d["registro"][3]["detalle"][0], Json({cartas["cartas"][0]["id"], cartas["cartas"][0]["rareza"]}));
  EXPECT_EQ(d["registro"][3]["codigo"], sobre);
  EXPECT_EQ(d["productos"][sobre]["salio"].size(), 5u);
  // Opened products leave the list but still verify.
  Json mios = reg.atender(pedido("cal_prod_mios", LLAVE_A))["productos"];
  // Of 12 boxes one was opened, leaving 11, and of its 12 packs one was opened, leaving another
  // 11. The case itself is gone from the list too.
  EXPECT_EQ(mios.size(), 11u + 11u);
  // Verification carries no account key: anyone who has the code can ask.
  EXPECT_EQ(reg.atender({{"t", "cal_prod_verificar"}, {"codigo", caso}})["p"]["estado"], "abierto");
}

TEST_F(TiendaTest, AGivenPackKeepsTheCardsDrawnAtItsBundle) {
  RegistroProductos reg(ruta("productos.json"), reloj_);
  std::string bundle = prueba(reg, "bundle")["p"]["codigo"];
  Json hijos = reg.atender(pedido("cal_prod_abrir", LLAVE_A, bundle))["hijos"];
  ASSERT_EQ(hijos.size(), 6u);
  EXPECT_EQ(hijos[5]["origen"], Json({{"tipo", "bundle"}, {"codigo", bundle}, {"n", 6}, {"de", 6}}));
  std::string sobre = hijos[0]["codigo"];
  // Copied before the pack changes hands, to be compared with what the new owner gets.
  Json contenido = reg.datos()["productos"][sobre]["contenido"];

  const std::string sin_regalo = "Para recibir un producto hace falta el código de regalo que te dio su dueño.";
  // Nothing has been put up for giving yet. The same refusal must come back after cal_prod_dar, so
  // the answer doesn't tell a holder of the public code whether a gift is pending.
  EXPECT_EQ(reg.atender(pedido("cal_prod_canjear", LLAVE_B, sobre))["msg"], sin_regalo);
  Json dado = reg.atender(pedido("cal_prod_dar", LLAVE_A, sobre));
  EXPECT_EQ(dado["p"]["estado"], "dar");
  std::string regalo = dado["regalo"];
  EXPECT_EQ(regalo.substr(0, 3), "SB-");
  EXPECT_EQ(regalo.size(), 22u);
  EXPECT_EQ(reg.atender(pedido("cal_prod_canjear", LLAVE_B, sobre))["msg"], sin_regalo) << "the public code";
  // The owner sees the state "dar", but a public check still says "sellado".
  EXPECT_EQ(reg.atender({{"t", "cal_prod_verificar"}, {"codigo", sobre}})["p"]["estado"], "sellado");
  EXPECT_EQ(reg.atender(pedido("cal_prod_abrir", LLAVE_A, sobre))["msg"],
            "Está puesto para dar: quítalo de «para dar» antes de abrirlo.");
  EXPECT_EQ(reg.atender(pedido("cal_prod_mios", LLAVE_A))["productos"].size(), 6u);  // "dar" still listed
  // The refused claim by the owner must not use up the gift code, since Beto claims with it
  // further down.
  EXPECT_EQ(reg.atender(pedido("cal_prod_canjear", LLAVE_A, regalo))["msg"], "Ese producto ya es tuyo.");
  EXPECT_EQ(platform::json::dump(reg.datos()).find(regalo), std::string::npos) << "kept only as a digest";

  // The code is retyped with spaces around it and in lower case, so claiming has to trim and fold
  // case before it compares digests.
  std::string escrito = "  " + regalo + "  ";
  // The cast to unsigned char is required: tolower is undefined for negative char values.
  for (char& c : escrito) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  Json rec = reg.atender(pedido("cal_prod_canjear", LLAVE_B, escrito));
  ASSERT_EQ(rec["t"], "cal_prod_recibido");
  EXPECT_EQ(rec["p"]["estado"], "sellado");
  EXPECT_EQ(rec["p"]["nombre"], "Beto");
  // The claim moves ownership at once: the former owner can neither open the pack nor take it
  // back.
  EXPECT_EQ(reg.atender(pedido("cal_prod_abrir", LLAVE_A, sobre))["msg"], "Ese producto no es tuyo.");
  EXPECT_EQ(reg.atender(pedido("cal_prod_retener", LLAVE_A, sobre))["msg"],
            "Ese producto no es tuyo o ya está abierto.");
  EXPECT_EQ(reg.atender(pedido("cal_prod_canjear", LLAVE_A, regalo))["t"], "cal_error") << "used once";

  Json cartas = reg.atender(pedido("cal_prod_abrir", LLAVE_B, sobre))["cartas"];
  ASSERT_EQ(cartas.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(cartas[i]["rareza"], contenido[i]["rareza"]);
  // The claimer's counters did not move: the pack was drawn against the opener of the bundle.
  std::string b = RegistroProductos::dueno_de(LLAVE_B);
  const Json& est = reg.datos()["estados"];
  // contains() is asked first because [] on a const Json must not be given a missing key. No entry
  // and a zero counter both mean that nothing was drawn for Beto.
  EXPECT_TRUE(!est.contains(b) || est[b]["abiertos"] == 0);
  // All six packs of the bundle count for Ana at the moment she opens it, including the one she
  // gave away.
  EXPECT_EQ(est[RegistroProductos::dueno_de(LLAVE_A)]["abiertos"], 6);

  Json avisos = reg.atender(pedido("cal_prod_mios", LLAVE_A))["avisos"];
  ASSERT_EQ(avisos.size(), 1u);
  EXPECT_EQ(avisos[0], Json({{"codigo", sobre}, {"tipo", "sobre"}, {"para", "Beto"}, {"fecha", "2027-01-15"}}));
  // Notices are delivered once: the previous listing consumed it.
  EXPECT_TRUE(reg.atender(pedido("cal_prod_mios", LLAVE_A))["avisos"].empty());
  auto q = que_del_registro(reg.datos());
  // The refusals between these steps left no entry, so the last three are exactly the gift, the
  // claim and the opening. The claim is therefore at size - 2, and its detail names the receiver.
  EXPECT_EQ(std::vector<std::string>(q.end() - 3, q.end()), (std::vector<std::string>{"dar", "dado", "abierto"}));
  EXPECT_EQ(reg.datos()["registro"][q.size() - 2]["detalle"], "Beto");
}

TEST_F(TiendaTest, LoosePacksAndRefusals) {
  RegistroProductos reg(ruta("productos.json"), reloj_);
  EXPECT_EQ(reg.atender(pedido("cal_prod_prueba", LLAVE_A))["msg"], "No disponible.");
  // An unknown type isn't an error: the reply is the usual one with an empty product, and nothing
  // is stored.
  Json raro = prueba(reg, "mazo");
  EXPECT_EQ(raro["t"], "cal_prod_ok");
  EXPECT_TRUE(raro["p"].empty());
  EXPECT_TRUE(reg.datos()["productos"].empty());

  std::string sobre = prueba(reg, "sobre")["p"]["codigo"];  // no "tipo" means a pack as well
  EXPECT_EQ(sobre.substr(0, 3), "SB-");
  Json r = reg.atender(pedido("cal_prod_abrir", LLAVE_A, sobre));
  EXPECT_EQ(r["cartas"].size(), 5u);
  EXPECT_EQ(reg.datos()["estados"][RegistroProductos::dueno_de(LLAVE_A)]["abiertos"], 1);

  // Codes come back in upper case in the messages. Opening an unknown code says "no es tuyo" and
  // not that it doesn't exist. All are sent with the flag set to true, so none of these refusals
  // is due to a missing flag.
  struct Caso {
    Json m;
    std::string msg;
  } casos[] = {{pedido("cal_prod_mios", "corta"), "Perfil sin llave de cuenta."},
               {pedido("cal_prod_canjear", LLAVE_B, "sb-nada"), "No existe un producto con el código SB-NADA."},
               {{{"t", "cal_prod_verificar"}, {"codigo", "x"}}, "No existe un producto con el código X."},
               {pedido("cal_prod_dar", LLAVE_A, sobre), "Ese producto no es tuyo o ya está abierto."},
               {pedido("cal_prod_abrir", LLAVE_B, "CJ-0000-0000"), "Ese producto no es tuyo."},
               {pedido("cal_prod_otro", LLAVE_A), "Pedido desconocido."}};
  for (const Caso& c : casos) {
    Json e = reg.atender(c.m, true);
    EXPECT_EQ(e["t"], "cal_error");
    EXPECT_EQ(e["msg"], c.msg) << c.m.dump();
  }
}

TEST_F(TiendaTest, AuditLogKeepsTheLastTwentyThousand) {
  Json reg_viejo = Json::array();
  // The log starts exactly full, V0 to V19999, so a single grant has to push out one entry.
  for (int i = 0; i < 20000; ++i) reg_viejo.push_back({{"codigo", con_numero("V", i)}, {"que", "nuevo"}});
  escribir("productos.json", Json{{"productos", Json::object()}, {"registro", reg_viejo}, {"estados", 5}}.dump());
  RegistroProductos reg(ruta("productos.json"), reloj_);
  EXPECT_TRUE(reg.datos()["estados"].is_object());  // an ill-typed part becomes empty
  prueba(reg, "sobre");
  Json d = en_disco("productos.json");
  ASSERT_EQ(d["registro"].size(), 20000u);
  // V0 was dropped and V1 is now the oldest; the new grant took index 19999. Reading from disk
  // shows that the limit holds in the saved file.
  EXPECT_EQ(d["registro"][0]["codigo"], "V1");
  EXPECT_EQ(d["registro"][19999]["que"], "nuevo");
}

TEST_F(TiendaTest, AFailedOpeningIsUndone) {
  RegistroProductos reg(ruta("productos.json"), reloj_);
  std::string bundle = prueba(reg, "bundle")["p"]["codigo"];
  // With the file blocked the save fails after the children have been made, so the registry has to
  // put its memory back as it was.
  bloquear("productos.json");
  EXPECT_EQ(reg.atender(pedido("cal_prod_abrir", LLAVE_A, bundle))["t"], "cal_error");
  EXPECT_EQ(reg.publica(bundle)["estado"], "sellado");
  // Only the bundle remains: none of the six packs may survive a save that failed.
  EXPECT_EQ(reg.datos()["productos"].size(), 1u);
  permitir("productos.json");
  // The bundle is still sealed, so the same request works as soon as the file can be written.
  EXPECT_EQ(reg.atender(pedido("cal_prod_abrir", LLAVE_A, bundle))["hijos"].size(), 6u);
}

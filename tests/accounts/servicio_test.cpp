// The accounts service end to end: the real service on loopback with its SQLite file.
#include <gtest/gtest.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <thread>

#include "accounts/cartero.h"
#include "accounts/reto.h"
#include "banco.h"
#include "platform/core/clock.h"
#include "platform/core/crypto.h"

namespace cuentas::prueba {
namespace {

namespace pj = platform::json;

// GoogleTest builds a new fixture object for each test, so a test using b starts with its own
// Banco and sees no accounts from another test.
class Cuentas : public ::testing::Test {
 protected:
  // The fake time lives in the clock, not in the fixture, so it would outlast the test that set
  // it. Clearing it here also covers tests that stop early at an ASSERT.
  void TearDown() override { platform::clock::set_fake_now(std::nullopt); }
  Banco b;
};

TEST_F(Cuentas, RegistroEntradaYSalidaSinGuardarSecretosEnClaro) {
  const std::string clave = "mi-clave-secreta-42";
  // The address goes in with capitals and is expected back in lower case below, while the name
  // keeps its spelling and its accent.
  auto r = b.post("registro", {{"nombre", "Lucía"}, {"correo", "Lucia@Ejemplo.com"}, {"clave", clave}});
  ASSERT_EQ(r.estado, 200) << r.cuerpo;
  EXPECT_TRUE(pj::get_bool(r.j, "nueva"));
  std::string token = pj::get_str(r.j, "token");
  ASSERT_EQ(token.size(), 64u);
  const Json& cuenta = pj::get_obj(r.j, "cuenta");
  EXPECT_EQ(pj::get_str(cuenta, "nombre"), "Lucía");
  EXPECT_EQ(pj::get_str(cuenta, "correo"), "lucia@ejemplo.com");
  EXPECT_EQ(pj::get_str(cuenta, "codigo_amigo").size(), 5u);

  // Names are unique without regard to case; so are addresses.
  EXPECT_EQ(b.post("registro", {{"nombre", "LUCÍA"}, {"correo", "otra@ejemplo.com"}, {"clave", clave}}).estado, 409);
  EXPECT_EQ(b.post("registro", {{"nombre", "Otra"}, {"correo", "lucia@ejemplo.com"}, {"clave", clave}}).estado, 409);
  // A 400 does not tell which rule refused the request, so each row is meant to break one rule
  // only. Keep that when adding rows, or one fault will hide the other.
  for (auto [nombre, correo, c] : std::vector<std::tuple<const char*, const char*, const char*>>{
           {"ab", "x1@ejemplo.com", "12345678"},           // name too short
           {"con espacio", "x2@ejemplo.com", "12345678"},  // blank in the name
           {"Valido", "no-es-correo", "12345678"},         // address
           {"Valido", "x3@ejemplo.com", "corta"}}) {       // password too short
    auto m = b.post("registro", {{"nombre", nombre}, {"correo", correo}, {"clave", c}});
    EXPECT_EQ(m.estado, 400) << nombre;
    EXPECT_FALSE(pj::get_str(m.j, "msg").empty());
  }

  // Signing in takes either the name or the address in the same field, and neither depends on
  // case. The name also needs its accented letter folded: "lucía" must find "Lucía".
  auto por_nombre = b.post("entrar", {{"usuario", "lucía"}, {"clave", clave}});
  auto por_correo = b.post("entrar", {{"usuario", "LUCIA@ejemplo.com"}, {"clave", clave}});
  ASSERT_EQ(por_nombre.estado, 200);
  ASSERT_EQ(por_correo.estado, 200);
  std::string otro = pj::get_str(por_nombre.j, "token");
  // Each sign-in issues a token of its own and leaves earlier ones valid. The sign-out check
  // further down depends on having two live tokens for one account.
  EXPECT_NE(otro, token);
  EXPECT_EQ(b.post("entrar", {{"usuario", "Lucía"}, {"clave", "equivocada"}}).estado, 401);
  // An unknown name gets the same 401 as a wrong password, so the status does not reveal which
  // names exist.
  EXPECT_EQ(b.post("entrar", {{"usuario", "nadie"}, {"clave", clave}}).estado, 401);

  // The store keeps neither the password nor any token as written.
  std::string disco = b.bytes_base();
  // The search runs after both sign-ins, when the password has been used and both tokens issued.
  // Done earlier, it could not have found the second token.
  EXPECT_EQ(disco.find(clave), std::string::npos);
  EXPECT_EQ(disco.find(token), std::string::npos);
  EXPECT_EQ(disco.find(otro), std::string::npos);
  // rfind with position 0 can match at the very start only, so this is a prefix test: the result
  // is 0 for an Argon2id hash and npos for anything else.
  EXPECT_NE(b.consulta_texto("SELECT clave_hash FROM cuentas").rfind("$argon2id$", 0), std::string::npos);

  // Signing out revokes that token only.
  EXPECT_EQ(b.post("salir", {{"token", token}}).estado, 200);
  EXPECT_EQ(b.post("yo", {{"token", token}}).estado, 401);
  EXPECT_EQ(b.post("yo", {{"token", otro}}).estado, 200);
  // A body without a token counts as not signed in (401), not as a malformed request (400).
  EXPECT_EQ(b.post("yo", Json::object()).estado, 401);
}

TEST_F(Cuentas, IntentosFallidosSeFrenanPorCuentaYPorDireccion) {
  b.registrar("Tomas", "la-buena-123");
  int frenados = 0;
  // Seven wrong passwords in a row must reach the limit. The check below asks for at least one
  // 429, so the exact threshold can change as long as it is met within these seven tries.
  for (int i = 0; i < 7; ++i) {
    auto r = b.post("entrar", {{"usuario", "Tomas"}, {"clave", "mala-" + std::to_string(i)}});
    if (r.estado == 429) ++frenados;
  }
  EXPECT_GE(frenados, 1);
  // Even the right password waits now.
  EXPECT_EQ(b.post("entrar", {{"usuario", "Tomas"}, {"clave", "la-buena-123"}}).estado, 429);
  // The window passes.
  platform::clock::set_fake_now(platform::clock::unix_now() + 3600);
  // The same credentials that were refused with 429 now work. Moving the clock one hour on is
  // enough; nothing has to be reset by hand.
  EXPECT_EQ(b.post("entrar", {{"usuario", "Tomas"}, {"clave", "la-buena-123"}}).estado, 200);

  // Per address: many names from one address.
  Ajustes a;
  // With a limit of 4, the four names below use up the allowance and the fifth request gets 429.
  // Each name is tried once, so the limit per account cannot be what stops it.
  a.intentos_direccion = 4;
  Banco c(a);
  // None of these names is registered in this Banco, so attempts on names without an account must
  // count against the address too.
  for (const char* n : {"ana", "beto", "coral", "dani"}) c.post("entrar", {{"usuario", n}, {"clave", "xxxxxxxx"}});
  EXPECT_EQ(c.post("entrar", {{"usuario", "otro"}, {"clave", "xxxxxxxx"}}).estado, 429);
}

TEST_F(Cuentas, OlvideRespondeIgualYElEnlaceSirveUnaVez) {
  std::string token = b.registrar("Marta", "clave-vieja-1");
  auto si = b.post("olvide", {{"correo", "marta@ejemplo.com"}});
  auto no = b.post("olvide", {{"correo", "nadie@ejemplo.com"}});
  // Status and body must both match: a difference in either would tell a caller whether an address
  // has an account.
  EXPECT_EQ(si.estado, no.estado);
  EXPECT_EQ(si.cuerpo, no.cuerpo);

  std::string enlace = b.enlace("marta@ejemplo.com", "/restablecer");
  ASSERT_FALSE(enlace.empty());
  // Opening the page with GET must not use up the link, because the same token is posted twice
  // below before it is spent.
  EXPECT_EQ(b.crudo("GET", enlace, "", {}).estado, 200);
  // Takes everything after "t=" to the end, which relies on the token being the last parameter of
  // the link.
  std::string t = enlace.substr(enlace.find("t=") + 2);
  // The passwords are pasted into the body without percent-encoding, so test values must avoid
  // characters that mean something in a form, such as & + and %.
  auto form = [&](const std::string& c1, const std::string& c2) {
    return b.crudo("POST", "/restablecer", "t=" + t + "&clave=" + c1 + "&clave2=" + c2,
                   {{"Content-Type", "application/x-www-form-urlencoded"}});
  };
  // Two different passwords are turned down without spending the link: the next call succeeds with
  // the same token.
  auto distinto = form("nueva-clave-1", "nueva-clave-2");
  EXPECT_NE(distinto.cuerpo.find("no son iguales"), std::string::npos);
  EXPECT_EQ(form("nueva-clave-1", "nueva-clave-1").estado, 200);
  EXPECT_EQ(form("otra-clave-22", "otra-clave-22").estado, 400);  // used once

  EXPECT_EQ(b.post("yo", {{"token", token}}).estado, 401);  // a reset ends every session
  // Checks both halves of the change: the old password stops working and the new one signs in.
  EXPECT_EQ(b.post("entrar", {{"usuario", "Marta"}, {"clave", "clave-vieja-1"}}).estado, 401);
  EXPECT_EQ(b.post("entrar", {{"usuario", "Marta"}, {"clave", "nueva-clave-1"}}).estado, 200);
}

TEST_F(Cuentas, GuardadoEnLaNubeConRevisionesYConflicto) {
  std::string t = b.registrar("Nube");
  auto bajada = b.post("perfil/bajar", {{"token", t}});
  // A new account has no stored profile, and the answer to that is a null profile, not an error.
  EXPECT_TRUE(pj::at(bajada.j, "perfil").is_null());
  auto s1 = b.post("perfil/subir", {{"token", t}, {"perfil", {{"auras", 10}}}, {"rev", 0}, {"forzar", true}});
  ASSERT_EQ(s1.estado, 200);
  EXPECT_EQ(pj::get_int(s1.j, "rev"), 1);
  // An unforced upload must name the revision it was based on. The store is at 1 and the request
  // says 1, so it is accepted and the revision becomes 2.
  auto s2 = b.post("perfil/subir", {{"token", t}, {"perfil", {{"auras", 20}}}, {"rev", 1}, {"forzar", false}});
  EXPECT_EQ(pj::get_int(s2.j, "rev"), 2);
  // Another device still at revision 1.
  auto viejo = b.post("perfil/subir", {{"token", t}, {"perfil", {{"auras", 5}}}, {"rev", 1}, {"forzar", false}});
  EXPECT_EQ(viejo.estado, 409);
  EXPECT_FALSE(pj::get_bool(viejo.j, "ok"));
  // Reads the profile back to show that the refused upload changed nothing: still 20 auras at
  // revision 2, not the 5 that were sent.
  bajada = b.post("perfil/bajar", {{"token", t}});
  EXPECT_EQ(pj::get_int(pj::get_obj(bajada.j, "perfil"), "auras"), 20);
  EXPECT_EQ(pj::get_int(bajada.j, "rev"), 2);
  // Forcing writes over it.
  auto f = b.post("perfil/subir", {{"token", t}, {"perfil", {{"auras", 5}}}, {"rev", 1}, {"forzar", true}});
  // The new revision follows the stored one, not the one sent: the request says 1, the store is at
  // 2, and the result is 3.
  EXPECT_EQ(pj::get_int(f.j, "rev"), 3);
  // The revision sent is the current one, so the refusal comes from the profile being a string
  // where an object is required.
  EXPECT_EQ(b.post("perfil/subir", {{"token", t}, {"perfil", "texto"}, {"rev", 3}}).estado, 400);
}

TEST_F(Cuentas, CodigoCanjeadoUnaVezYBuzonConfirmado) {
  std::string error;
  // The order of the prizes matters below: the inbox is read by position, with auras at 0 and the
  // sealed card at 2.
  Json premios = Json::array({{{"tipo", "auras"}, {"n", 150}},
                              {{"tipo", "sobre"}, {"n", 1}},
                              {{"tipo", "sellada"}, {"carta", "rokar"}, {"version", "e"}, {"nota", "azar"}}});
  ASSERT_TRUE(b.servicio->crear_codigo("lmr-prueba-1", premios, 0, 0, error)) << error;
  // Codes are compared without regard to case, so the same code in capitals is a duplicate. The
  // reason text below shows the capital form even though the code was created in lower case.
  EXPECT_FALSE(b.servicio->crear_codigo("LMR-PRUEBA-1", premios, 0, 0, error));
  // An unknown kind of prize is refused when the code is created, before anyone can redeem it.
  EXPECT_FALSE(b.servicio->crear_codigo("MALO", Json::array({{{"tipo", "nada"}}}), 0, 0, error));

  std::string t = b.registrar("Canje");
  // Blanks around the code and lower-case letters are accepted, as when a player pastes it.
  auto r = b.post("canjear", {{"token", t}, {"codigo", "  lmr-prueba-1 "}});
  ASSERT_EQ(r.estado, 200) << r.cuerpo;
  EXPECT_EQ(pj::get_arr(r.j, "premios_datos").size(), 3u);
  // The pack among the prizes shows up in the account's own counter as well as in the inbox.
  EXPECT_EQ(pj::get_int(pj::get_obj(r.j, "cuenta"), "sobres_lanzamiento"), 1);
  const Json& buzon = pj::get_arr(r.j, "buzon");
  ASSERT_EQ(buzon.size(), 3u);
  EXPECT_EQ(pj::get_str(buzon[0], "motivo"), "codigo:LMR-PRUEBA-1");
  // The two refusals differ: 409 for a code this account has already redeemed, 404 for one that
  // does not exist.
  EXPECT_EQ(b.post("canjear", {{"token", t}, {"codigo", "LMR-PRUEBA-1"}}).estado, 409);
  EXPECT_EQ(b.post("canjear", {{"token", t}, {"codigo", "NO-EXISTE"}}).estado, 404);

  // A code with one use goes to the first account only.
  ASSERT_TRUE(b.servicio->crear_codigo("UNICO", Json::array({{{"tipo", "auras"}, {"n", 1}}}), 1, 0, error));
  std::string t2 = b.registrar("Segundo");
  // The third argument of crear_codigo was 1 here, so this redemption takes the only use and the
  // second account gets 409, although it never redeemed the code itself.
  EXPECT_EQ(b.post("canjear", {{"token", t}, {"codigo", "UNICO"}}).estado, 200);
  EXPECT_EQ(b.post("canjear", {{"token", t2}, {"codigo", "UNICO"}}).estado, 409);

  // The sealed prize is handed to the game server once it asks with the secret.
  std::int64_t sellada = pj::get_int(buzon[2], "id");
  // The first two requests go through post, with the secret absent and then wrong. Both get 403
  // even though the token and the inbox id are valid.
  auto sin = b.post("interno/sello", {{"token", t}, {"buzon", sellada}});
  EXPECT_EQ(sin.estado, 403);
  auto mal = b.post("interno/sello", {{"token", t}, {"buzon", sellada}, {"secreto", "otro-secreto"}});
  EXPECT_EQ(mal.estado, 403);
  EXPECT_EQ(b.interno("interno/sello", {{"token", t2}, {"buzon", sellada}}).estado, 404);  // not theirs
  // This item does belong to the account but holds auras, not a sealed card, hence 400 where
  // another account's item gives 404.
  EXPECT_EQ(b.interno("interno/sello", {{"token", t}, {"buzon", pj::get_int(buzon[0], "id")}}).estado, 400);
  auto sello = b.interno("interno/sello", {{"token", t}, {"buzon", sellada}});
  ASSERT_EQ(sello.estado, 200);
  EXPECT_EQ(pj::get_str(sello.j, "nombre"), "Canje");
  EXPECT_EQ(pj::get_str(pj::get_obj(sello.j, "premio"), "carta"), "rokar");

  // The ids come from the first reply, taken before the second code was redeemed. They cover the
  // three prizes of the first code, including the sealed one already handed over, and leave out
  // the later prize.
  Json ids = Json::array();
  for (auto& it : buzon) ids.push_back(pj::get_int(it, "id"));
  EXPECT_EQ(b.post("buzon/confirmar", {{"token", t2}, {"ids", ids}}).estado, 200);  // others' ids do nothing
  // Three from the first code, plus one from the second, minus the sealed one, makes 3. Had the
  // other account's confirmation worked, a single item would be left.
  EXPECT_EQ(pj::get_arr(b.post("yo", {{"token", t}}).j, "buzon").size(), 3u);       // the sealed one left
  b.post("buzon/confirmar", {{"token", t}, {"ids", ids}});
  // Copied by value because the reply it is taken from is a temporary that ends with this
  // statement.
  const Json quedan = pj::get_arr(b.post("yo", {{"token", t}}).j, "buzon");
  ASSERT_EQ(quedan.size(), 1u);  // the prize of the second code
  EXPECT_EQ(pj::get_str(quedan[0], "motivo"), "codigo:UNICO");
}

TEST_F(Cuentas, ReferidoConfirmadoYCincoPartidasDanSobreALosDos) {
  std::string ta = b.registrar("Anfitrion");
  std::string tb = b.registrar("Invitado");
  std::string codigo = pj::get_str(pj::get_obj(b.post("yo", {{"token", ta}}).j, "cuenta"), "codigo_amigo");
  // The three refusals in this part share status 409: one's own code, a second referral for the
  // same guest, and a host using the code of their own guest.
  EXPECT_EQ(b.post("referido/usar", {{"token", ta}, {"codigo", codigo}}).estado, 409);  // own code
  auto r = b.post("referido/usar", {{"token", tb}, {"codigo", codigo}});
  ASSERT_EQ(r.estado, 200) << r.cuerpo;
  EXPECT_EQ(pj::get_str(pj::get_obj(r.j, "cuenta"), "referido_por"), "Anfitrion");
  EXPECT_EQ(b.post("referido/usar", {{"token", tb}, {"codigo", codigo}}).estado, 409);  // only once
  std::string codigo_b = pj::get_str(pj::get_obj(r.j, "cuenta"), "codigo_amigo");
  EXPECT_EQ(b.post("referido/usar", {{"token", ta}, {"codigo", codigo_b}}).estado, 409);  // no loops

  // The five matches are played before any address is confirmed, so they must be remembered and
  // not discarded while the confirmation is pending.
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(b.post("partida", {{"token", tb}, {"tipo", "torre"}, {"rondas", 4}}).estado, 200);
  // Nothing yet: neither address is confirmed.
  EXPECT_EQ(pj::get_int(pj::get_obj(b.post("yo", {{"token", tb}}).j, "cuenta"), "sobres_lanzamiento"), 0);
  // The test accounts have addresses made from the lower-cased name. Both must be confirmed before
  // the referral pays; the guest goes first here and the host completes it.
  for (auto correo : {"invitado@ejemplo.com", "anfitrion@ejemplo.com"}) {
    std::string enlace = b.enlace(correo, "/verificar");
    ASSERT_FALSE(enlace.empty());
    EXPECT_EQ(b.crudo("GET", enlace, "", {}).estado, 200);
    EXPECT_EQ(b.crudo("GET", enlace, "", {}).estado, 400);  // single use
  }
  auto yo_b = b.post("yo", {{"token", tb}}).j;
  const Json& cb = pj::get_obj(yo_b, "cuenta");
  // Nothing but the two confirmations happened since the counter read 0, so the reward does not
  // wait for another match.
  EXPECT_EQ(pj::get_int(cb, "sobres_lanzamiento"), 1);
  EXPECT_TRUE(pj::get_bool(pj::get_obj(cb, "progreso_referido"), "premiado"));
  EXPECT_EQ(pj::get_str(pj::get_arr(yo_b, "buzon")[0], "motivo"), "referido");
  auto yo_a = b.post("yo", {{"token", ta}}).j;
  const Json& ca = pj::get_obj(yo_a, "cuenta");
  // The two sides are rewarded in different counters: the guest's pack is in sobres_lanzamiento,
  // the host's in sobres_alianza. The inbox reasons differ as well, referido against referidor.
  EXPECT_EQ(pj::get_int(ca, "sobres_alianza"), 1);
  EXPECT_EQ(pj::get_int(pj::get_obj(ca, "referidos"), "completados"), 1);
  EXPECT_EQ(pj::get_arr(ca, "aliados").size(), 1u);
  EXPECT_EQ(pj::get_str(pj::get_arr(yo_a, "buzon")[0], "motivo"), "referidor");
}

TEST_F(Cuentas, TopeMensualYHitosDelProgramaDeAlianzas) {
  Ajustes a;
  // The cap is set below the five referrals made here, so that paid and completed referrals come
  // apart.
  a.max_referidos_mes = 2;
  Banco c(a);
  std::string ta = c.registrar("Lider");
  std::string enlace = c.enlace("lider@ejemplo.com", "/verificar");
  // The host is confirmed before any guest arrives. Each referral can then complete as soon as its
  // guest meets the conditions.
  c.crudo("GET", enlace, "", {});
  std::string codigo = pj::get_str(pj::get_obj(c.post("yo", {{"token", ta}}).j, "cuenta"), "codigo_amigo");
  for (int i = 0; i < 5; ++i) {
    std::string n = "Aliado" + std::to_string(i);
    std::string t = c.registrar(n);
    // clave_nombre turns the name into the form used in the test address, so "Aliado0" gives the
    // mailbox aliado0.
    c.crudo("GET", c.enlace(clave_nombre(n) + "@ejemplo.com", "/verificar"), "", {});
    for (int k = 0; k < 5; ++k) c.post("partida", {{"token", t}, {"tipo", "torre"}, {"rondas", 3}});
    ASSERT_EQ(c.post("referido/usar", {{"token", t}, {"codigo", codigo}}).estado, 200);  // matches played before count
    // The cap limits the host, not the guests: the third, fourth and fifth guest still get their
    // pack after the host has reached 2.
    EXPECT_EQ(pj::get_int(pj::get_obj(c.post("yo", {{"token", t}}).j, "cuenta"), "sobres_lanzamiento"), 1);
  }
  auto yo = c.post("yo", {{"token", ta}}).j;
  const Json& cuenta = pj::get_obj(yo, "cuenta");
  EXPECT_EQ(pj::get_int(cuenta, "sobres_alianza"), 2);  // the monthly cap
  // All five referrals count as completed although two were paid. The title milestone below is
  // reached as well.
  EXPECT_EQ(pj::get_int(pj::get_obj(cuenta, "referidos"), "completados"), 5);
  EXPECT_TRUE(pj::get_bool(pj::get_obj(pj::get_obj(cuenta, "hitos"), "titulo"), "logrado"));
  // The milestone prize must arrive once. A repeated grant on a later referral would leave a
  // second item with this reason in the inbox.
  int titulos = 0;
  for (auto& it : pj::get_arr(yo, "buzon"))
    if (pj::get_str(it, "motivo") == "hito") ++titulos;
  EXPECT_EQ(titulos, 1);
}

TEST_F(Cuentas, AmigosSolicitudAceptarYQuitar) {
  std::string ta = b.registrar("Uno");
  std::string tb = b.registrar("Dos");
  std::int64_t ia = b.id_de(ta), ib = b.id_de(tb);
  EXPECT_EQ(b.post("amigos/agregar", {{"token", ta}, {"nombre", "Nadie"}}).estado, 404);
  // Asking oneself is refused even with different capitals, so the comparison must use the folded
  // name or the account, not the text as typed.
  EXPECT_EQ(b.post("amigos/agregar", {{"token", ta}, {"nombre", "uno"}}).estado, 409);
  auto env = b.post("amigos/agregar", {{"token", ta}, {"nombre", "dos"}});
  ASSERT_EQ(env.estado, 200);
  // The request was made with "dos", and the list shows the name as registered.
  EXPECT_EQ(pj::get_str(pj::get_arr(env.j, "enviadas")[0], "nombre"), "Dos");
  EXPECT_EQ(b.post("amigos/agregar", {{"token", ta}, {"nombre", "Dos"}}).estado, 409);
  auto rec = b.post("amigos", {{"token", tb}});
  ASSERT_EQ(pj::get_arr(rec.j, "recibidas").size(), 1u);
  EXPECT_EQ(pj::get_int(pj::get_arr(rec.j, "recibidas")[0], "id"), ia);
  // A pending request is not a friendship yet, so the game server must still get false here.
  EXPECT_FALSE(pj::get_bool(b.interno("interno/son_amigos", {{"a", ia}, {"b", ib}}).j, "amigos"));
  // The id in the answer is that of the account that asked, the same one shown in the received
  // list.
  auto ac = b.post("amigos/responder", {{"token", tb}, {"id", ia}, {"aceptar", true}});
  ASSERT_EQ(ac.estado, 200);
  const Json& amigo = pj::get_arr(ac.j, "amigos")[0];
  EXPECT_EQ(pj::get_str(amigo, "nombre"), "Uno");
  EXPECT_GT(pj::get_int(amigo, "ultima"), 0);
  // Asked with the two ids swapped compared with the earlier check: friendship holds in both
  // directions.
  EXPECT_TRUE(pj::get_bool(b.interno("interno/son_amigos", {{"a", ib}, {"b", ia}}).j, "amigos"));
  // Either side can end it. The one who removes is the one who asked, and the friend vanishes from
  // the other account's list too.
  EXPECT_EQ(b.post("amigos/eliminar", {{"token", ta}, {"id", ib}}).estado, 200);
  EXPECT_TRUE(pj::get_arr(b.post("amigos", {{"token", tb}}).j, "amigos").empty());
  // A request answered no disappears.
  b.post("amigos/agregar", {{"token", tb}, {"nombre", "Uno"}});
  b.post("amigos/responder", {{"token", ta}, {"id", ib}, {"aceptar", false}});
  EXPECT_TRUE(pj::get_arr(b.post("amigos", {{"token", tb}}).j, "enviadas").empty());
}

TEST_F(Cuentas, RutasInternasSoloConElSecreto) {
  std::string t = b.registrar("Servida");
  std::string t2 = b.registrar("Rival");
  // These bodies also lack other fields the routes use, such as the two ids of son_amigos. The
  // answer is still 403, so the secret is checked before the rest of the request.
  for (const char* ruta : {"interno/sesion", "interno/son_amigos", "interno/partida", "interno/origen"}) {
    EXPECT_EQ(b.post(ruta, {{"token", t}}).estado, 403) << ruta;
    EXPECT_EQ(b.post(ruta, {{"token", t}, {"secreto", ""}}).estado, 403) << ruta;
    // A secret of the wrong type must be refused like a wrong one, not end in a server error or be
    // converted to text.
    EXPECT_EQ(b.post(ruta, {{"token", t}, {"secreto", 12}}).estado, 403) << ruta;
  }
  auto s = b.interno("interno/sesion", {{"token", t}});
  ASSERT_EQ(s.estado, 200);
  EXPECT_EQ(pj::get_str(s.j, "nombre"), "Servida");
  EXPECT_EQ(pj::get_int(s.j, "id"), b.id_de(t));
  // With the right secret a bad token gives 401, which lets the game server tell an expired
  // session from a refused call.
  EXPECT_EQ(b.interno("interno/sesion", {{"token", "no-vale"}}).estado, 401);
  // One report carries both players' tokens. The check below looks at the second player, who would
  // be missed if only the first token were counted.
  auto p = b.interno("interno/partida", {{"tokens", {t, t2}}, {"rondas", 6}, {"motivo", "partida"}});
  EXPECT_TRUE(pj::get_bool(p.j, "contada"));
  EXPECT_EQ(
      pj::get_int(pj::get_obj(pj::get_obj(b.post("yo", {{"token", t2}}).j, "cuenta"), "progreso_referido"), "partidas"),
      1);

  // A service started without a secret keeps the internal routes closed.
  Banco sin({}, "");
  std::string t3 = sin.registrar("Sola");
  EXPECT_EQ(sin.post("interno/sesion", {{"token", t3}, {"secreto", ""}}).estado, 403);
}

TEST_F(Cuentas, RetoPuntosBloquesTablaYPodio) {
  // Friday 2 January 2026, 12:00 at UTC-3: the challenge runs.
  platform::clock::set_fake_now(1767366000);
  Ajustes a;
  // Six counted matches per block: the loop below plays exactly six, and the seventh is turned
  // away.
  a.reto.por_bloque = 6;
  Banco c(a);
  std::string t = c.registrar("Retadora");
  std::string t2 = c.registrar("Segundon");
  // The state of the challenge can be read without signing in; the personal part is requested with
  // a token further down.
  auto estado = c.post("torneo", Json::object());
  ASSERT_TRUE(pj::get_bool(estado.j, "activo")) << estado.cuerpo;
  EXPECT_EQ(pj::get_int(estado.j, "por_bloque"), 6);
  EXPECT_FALSE(pj::get_str(estado.j, "bloque_txt").empty());
  EXPECT_EQ(pj::get_str(estado.j, "fechas"), "2 al 4 de enero");

  struct Caso {
    bool gano;
    const char* motivo;
    int puntos;
  };
  // Third win in a row is worth 4; a loss 1; a surrender 0 and ends the streak.
  for (auto k : {Caso{true, "partida", 3}, Caso{true, "partida", 3}, Caso{true, "desconexión", 4},
                 Caso{false, "partida", 1}, Caso{false, "rendición", 0}, Caso{true, "partida", 3}}) {
    // The points are checked match by match, so a failure shows which step went wrong. A win by
    // the rival's disconnection counts as a win and carries the streak on.
    auto r = c.interno("interno/torneo", {{"token", t}, {"gano", k.gano}, {"motivo", k.motivo}, {"rondas", 5}});
    ASSERT_TRUE(pj::get_bool(r.j, "contada")) << r.cuerpo;
    EXPECT_EQ(pj::get_int(r.j, "puntos"), k.puntos);
  }
  // The seventh match in the block is answered but not counted, so it adds nothing to the total
  // checked below.
  auto tope = c.interno("interno/torneo", {{"token", t}, {"gano", true}, {"motivo", "partida"}, {"rondas", 5}});
  EXPECT_FALSE(pj::get_bool(tope.j, "contada"));
  // The second player's match goes in while the first is at the limit, which is therefore kept for
  // each player apart. It also gives the table a second row.
  c.interno("interno/torneo", {{"token", t2}, {"gano", true}, {"motivo", "partida"}, {"rondas", 5}});

  estado = c.post("torneo", {{"token", t}});
  const Json& yo = pj::get_obj(estado.j, "yo");
  // 3 + 3 + 4 + 1 + 0 + 3 = 14. The refused seventh win would have made it 17.
  EXPECT_EQ(pj::get_int(yo, "puntos"), 14);
  EXPECT_EQ(pj::get_int(yo, "puesto"), 1);
  // The last win starts a new streak after the surrender, so it stands at 1 and that win was worth
  // 3, not 4.
  EXPECT_EQ(pj::get_int(yo, "racha"), 1);
  // One letter per counted match in the order played: v for a win, d for a loss, a for a
  // surrender. The refused match leaves no letter.
  EXPECT_EQ(pj::dump(pj::get_arr(yo, "bloque")), R"(["v","v","v","d","a","v"])");
  EXPECT_EQ(pj::get_int(estado.j, "participantes"), 2);
  ASSERT_EQ(pj::get_arr(estado.j, "tabla").size(), 2u);
  EXPECT_EQ(pj::get_str(pj::get_arr(estado.j, "tabla")[1], "nombre"), "Segundon");

  // The next block counts again and the streak goes on.
  platform::clock::advance(4 * 3600);
  auto r = c.interno("interno/torneo", {{"token", t}, {"gano", true}, {"motivo", "partida"}, {"rondas", 5}});
  // This is the second win in a row, carried over from the previous block, and the bonus starts
  // with the third; hence 3 points.
  EXPECT_EQ(pj::get_int(r.j, "puntos"), 3);
  EXPECT_EQ(pj::get_int(r.j, "racha"), 2);

  // After the end: the podium and the prizes.
  platform::clock::advance(3 * 86400);
  estado = c.post("torneo", {{"token", t}});
  EXPECT_FALSE(pj::get_bool(estado.j, "activo"));
  const Json& podio = pj::get_arr(pj::get_obj(estado.j, "anterior"), "podio");
  // Two players took part, so the podium has two places and is not padded to three.
  ASSERT_EQ(podio.size(), 2u);
  EXPECT_EQ(pj::get_str(podio[0], "nombre"), "Retadora");
  auto buzon = pj::get_arr(c.post("yo", {{"token", t}}).j, "buzon");
  ASSERT_EQ(buzon.size(), 1u);
  EXPECT_EQ(pj::get_str(pj::get_obj(buzon[0], "premio"), "tipo"), "campeon");
  std::string adalid = pj::get_str(pj::get_obj(buzon[0], "premio"), "carta");
  // The card is the one the winner received, asked for with the second player's token. The answer
  // names second place, so the origin depends on who holds the card and not on the card alone.
  auto origen = c.interno("interno/origen", {{"token", t2}, {"carta", adalid}, {"version", "t"}});
  EXPECT_EQ(pj::get_str(origen.j, "lugar"), "2.º lugar · Reto 2 al 4 de enero");
  EXPECT_FALSE(pj::get_bool(
      c.interno("interno/torneo", {{"token", t}, {"gano", true}, {"motivo", "partida"}, {"rondas", 5}}).j, "contada"));
}

TEST(RetoCalendario, SemanaBloquesYZona) {
  AjustesReto r;
  r.adalides = {{"a", ""}, {"b", "Bea"}};
  // Thursday 1 January 2026, 23:00 at UTC-3: not yet; it starts one hour later.
  auto k = calendario(r, 1767319200);
  // Outside the challenge, inicio and fin describe the next one. The moment given is 1767319200,
  // and 1767322800 is 3600 seconds later.
  EXPECT_FALSE(k.activo);
  EXPECT_EQ(k.inicio, 1767322800);
  EXPECT_EQ(k.fin - k.inicio, 72 * 3600);
  // Sunday 23:59 local still runs, in the last block.
  k = calendario(r, 1767322800 + 72 * 3600 - 60);
  EXPECT_TRUE(k.activo);
  // Sixty seconds before the end is 71 h 59 min in. Counting from 0, eighteen blocks of four hours
  // fill the 72 hours, so this falls in block 17.
  EXPECT_EQ(k.bloque, 17);
  EXPECT_EQ(k.bloque_fin, k.fin);
  // Monday: the next Friday.
  k = calendario(r, 1767322800 + 72 * 3600 + 10);
  EXPECT_FALSE(k.activo);
  // Ten seconds after the end, the calendar already points to the following week: the previous
  // start plus seven days.
  EXPECT_EQ(k.inicio, 1767322800 + 7 * 86400);
  // The id is not among the configured entries, so the name is built from the id itself: the
  // underscore becomes a blank and each word gets a capital.
  EXPECT_EQ(nombre_adalid(r, "gran_rey"), "Gran Rey");
}

TEST_F(Cuentas, EntradaMalaRecibeRespuestaClaraYElServicioSigue) {
  std::string t = b.registrar("Robusta");
  struct Caso {
    const char* ruta;
    std::string cuerpo;
    int estado;
  };
  // Rows that need a session carry a real token, so their 400 comes from the wrongly typed field.
  // The last two cover size and depth: 200 KiB gives 413, while well-formed JSON with 100 nested
  // arrays gives 400.
  std::vector<Caso> casos = {
      {"/api/entrar", "esto no es json", 400},
      {"/api/entrar", "[1,2,3]", 400},
      {"/api/entrar", "\"texto\"", 400},
      {"/api/entrar", R"({"usuario": 5, "clave": []})", 400},
      {"/api/registro", R"({"nombre": null})", 400},
      {"/api/no/existe", "{}", 404},
      {"/api/perfil/subir", R"({"token":")" + t + R"(","perfil":{},"rev":"uno"})", 400},
      {"/api/amigos/responder", R"({"token":")" + t + R"(","id":"x","aceptar":1})", 400},
      {"/api/buzon/confirmar", R"({"token":")" + t + R"(","ids":{}})", 400},
      {"/api/entrar", std::string(200 * 1024, '{'), 413},
      {"/api/perfil/subir", "{\"a\":" + std::string(100, '[') + std::string(100, ']') + "}", 400},
  };
  for (auto& k : casos) {
    auto r = b.crudo("POST", k.ruta, k.cuerpo);
    // Needs a reply at all before its contents are judged; a dropped connection would fail here
    // and not as a wrong status.
    ASSERT_TRUE(r.ok) << k.ruta;
    EXPECT_EQ(r.estado, k.estado) << k.ruta << " " << k.cuerpo.substr(0, 60);
    auto j = pj::parse(r.cuerpo);
    // Errors keep to the same shape whatever went wrong, 404 and 413 included: a JSON object with
    // ok false and a message. The assert also guards the dereferences below.
    ASSERT_TRUE(j && j->is_object()) << r.cuerpo;
    EXPECT_FALSE(pj::get_bool(*j, "ok"));
    EXPECT_FALSE(pj::get_str(*j, "msg").empty());
  }
  EXPECT_EQ(b.crudo("GET", "/api/yo", "").estado, 405);
  // After all the bad input, the session opened at the start must still work.
  EXPECT_EQ(b.post("yo", {{"token", t}}).estado, 200);
}

// A mail relay on loopback that takes every message and keeps what it received.
asio::awaitable<void> relevo_smtp(asio::ip::tcp::acceptor& ac, std::string& recibido, int& mensajes) {
  // Serves one connection at a time; another client waits in the listen queue until the current
  // one closes.
  for (;;) {
    // as_tuple delivers errors as values, so a closed acceptor ends the coroutine quietly instead
    // of throwing.
    auto [ec, s] = co_await ac.async_accept(asio::as_tuple(asio::use_awaitable));
    if (ec) co_return;
    // The text is taken by reference, and callers pass temporaries. That works because each call
    // is awaited in the same statement, which keeps the temporary alive until the write ends.
    auto decir = [&](const std::string& t) -> asio::awaitable<void> {
      co_await asio::async_write(s, asio::buffer(t), asio::as_tuple(asio::use_awaitable));
    };
    co_await decir("220 prueba ESMTP\r\n");
    // Kept across reads, because TCP may split a line over several reads or deliver several lines
    // in one.
    std::string buf;
    bool datos = false;
    for (;;) {
      char tmp[4096];
      auto [e2, n] = co_await s.async_read_some(asio::buffer(tmp), asio::as_tuple(asio::use_awaitable));
      if (e2) break;
      buf.append(tmp, n);
      size_t fin;
      // Commands end with a line break, a message with a dot on a line of its own. The terminator
      // is chosen again on each pass, so a command that arrives together with the end of a message
      // is still split correctly.
      while ((fin = buf.find(datos ? "\r\n.\r\n" : "\r\n")) != std::string::npos) {
        std::string linea = buf.substr(0, fin);
        // Removes the text and its terminator: 5 characters for the end of a message, 2 for the
        // end of a command.
        buf.erase(0, fin + (datos ? 5 : 2));
        if (datos) {
          recibido += linea;
          ++mensajes;
          datos = false;
          co_await decir("250 ok\r\n");
        } else if (linea.rfind("EHLO", 0) == 0) {
          // In a multi-line SMTP reply, "250-" announces more lines and "250 " marks the last.
          // Without that last line the client would keep waiting.
          co_await decir("250-prueba\r\n250 OK\r\n");
        } else if (linea == "DATA") {
          datos = true;
          co_await decir("354 adelante\r\n");
        } else if (linea == "QUIT") {
          co_await decir("221 chao\r\n");
        } else {
          // Accepts the remaining commands, such as the sender and recipient lines, without
          // looking at them.
          co_await decir("250 ok\r\n");
        }
      }
    }
  }
}

TEST(CuentasCorreo, ElCarteroEntregaLaColaYOlvidaLosEnlaces) {
  Banco b;
  // The relay runs on its own thread: libcurl waits for the relay's answer to the end of a message.
  asio::io_context io_relevo;
  // Port 0 lets the system pick a free one; the real number is read back for the URL below.
  asio::ip::tcp::acceptor ac(io_relevo, {asio::ip::make_address("127.0.0.1"), 0});
  std::string recibido;
  int mensajes = 0;
  // Spawned before the thread starts, because run() returns at once when the context has no work.
  asio::co_spawn(io_relevo, relevo_smtp(ac, recibido, mensajes), asio::detached);
  std::thread hilo([&] { io_relevo.run(); });
  b.registrar("Cartas");
  b.post("olvide", {{"correo", "cartas@ejemplo.com"}});
  AjustesSmtp smtp;
  // Uses the port the acceptor was given. The acceptor is already listening, so a connection made
  // before the relay thread gets going simply waits.
  smtp.url = "smtp://127.0.0.1:" + std::to_string(ac.local_endpoint().port());
  smtp.remitente = "no-responder@lumarest.net";
  {
    Cartero cartero(b.io, b.servicio->almacen(), smtp, 0.05);
    cartero.empezar();
    // The service's loop is driven from this thread. The loop ends once both mails are out, the
    // confirmation and the reset, or after 3000 rounds of up to 10 ms of waiting, about 30
    // seconds.
    for (int i = 0; i < 3000 && cartero.enviados() < 2; ++i) b.io.run_one_for(std::chrono::milliseconds(10));
    EXPECT_EQ(cartero.enviados(), 2u);
  }
  // The relay is still waiting for another connection, so run() would not return by itself and
  // join would block.
  io_relevo.stop();
  hilo.join();
  // recibido and mensajes are plain variables written by the relay thread. Reading them is sound
  // only after the join.
  EXPECT_EQ(mensajes, 2);
  EXPECT_NE(recibido.find("To: <cartas@ejemplo.com>"), std::string::npos);
  EXPECT_NE(recibido.find("/restablecer?t="), std::string::npos);
  // Counts mails that are unsent or still have their text. Zero means both were marked as sent and
  // their bodies, which held the links, were emptied.
  EXPECT_EQ(b.consulta_texto("SELECT COUNT(*) FROM correos WHERE enviado = 0 OR cuerpo <> ''"), "0");
}

// ---- browser sign-in against a fake provider on loopback -----------------------------------------

TEST(CuentasOauth, EntradaConProveedorAtadaAlSecretoDelCliente) {
  Banco b;
  Proveedora prov(b.io);
  con_google(b, prov);

  auto estado = b.post("estado", Json::object());
  EXPECT_TRUE(pj::get_bool(pj::get_obj(estado.j, "proveedores"), "google"));
  EXPECT_FALSE(pj::get_bool(pj::get_obj(estado.j, "proveedores"), "discord"));
  // The state has the length of a SHA-256 digest in hex, so the 404 is about the provider not
  // being set up.
  EXPECT_EQ(b.crudo("GET", "/oauth/discord/inicio?estado=" + std::string(64, 'a'), "", {}).estado, 404);

  // The client keeps the secret and gives the browser its digest. Collecting the result takes the
  // secret, which cannot be worked out from the digest.
  const std::string secreto = platform::crypto::random_hex(32);
  const std::string digest = platform::crypto::sha256_hex(secreto);
  auto poll = [&](const std::string& s) { return b.post("oauth/resultado", {{"estado", s}}); };
  EXPECT_EQ(poll(secreto).estado, 404);  // not started

  auto inicio = b.crudo("GET", "/api/oauth/google/inicio?estado=" + digest, "", {});
  // The redirect is checked as such and not followed; the test plays the browser's part itself.
  ASSERT_EQ(inicio.estado, 302);
  EXPECT_TRUE(pj::get_bool(poll(secreto).j, "pendiente"));
  // A digest can be started once, so a second browser cannot take over a sign-in that is under
  // way.
  EXPECT_EQ(b.crudo("GET", "/api/oauth/google/inicio?estado=" + digest, "", {}).estado, 409);  // started once

  // The provider sends the browser back with the state it was given.
  std::string nonce = b.consulta_texto("SELECT nonce FROM oauth WHERE digest = '" + digest + "'");
  // The nonce is read from the database because the test stands in for the provider, which would
  // send it back as the state.
  ASSERT_EQ(nonce.size(), 64u);
  // An unknown state is refused before any exchange: the counter below stands at 1 after the good
  // return that follows.
  EXPECT_EQ(b.crudo("GET", "/oauth/google/vuelta?code=codigo-bueno&state=" + std::string(64, 'f'), "", {}).estado, 400);
  auto vuelta = b.crudo("GET", "/oauth/google/vuelta?code=codigo-bueno&state=" + nonce, "", {});
  ASSERT_EQ(vuelta.estado, 200) << vuelta.cuerpo;
  EXPECT_EQ(prov.canjes, 1);
  // A replayed return does not exchange the code again.
  EXPECT_EQ(b.crudo("GET", "/oauth/google/vuelta?code=codigo-bueno&state=" + nonce, "", {}).estado, 400);
  EXPECT_EQ(prov.canjes, 1);

  // Whoever saw the browser's address holds only the digest: it collects nothing.
  EXPECT_EQ(poll(digest).estado, 404);
  auto r = poll(secreto);
  ASSERT_EQ(r.estado, 200) << r.cuerpo;
  std::string token = pj::get_str(r.j, "token");
  EXPECT_EQ(token.size(), 64u);
  EXPECT_TRUE(pj::get_bool(r.j, "nueva"));
  const Json& cuenta = pj::get_obj(r.j, "cuenta");
  EXPECT_EQ(pj::get_str(cuenta, "correo"), "gabi@ejemplo.com");
  // The address counts as confirmed without a mailed link, on the word of the provider.
  EXPECT_TRUE(pj::get_bool(cuenta, "verificado"));
  EXPECT_EQ(pj::dump(pj::get_arr(cuenta, "proveedores")), R"(["google"])");
  EXPECT_EQ(poll(secreto).estado, 404);  // single use
  EXPECT_EQ(b.post("yo", {{"token", token}}).estado, 200);

  // Signing in again with the same provider account reaches the same account.
  const std::string s2 = platform::crypto::random_hex(32);
  ASSERT_EQ(b.crudo("GET", "/oauth/google/inicio?estado=" + platform::crypto::sha256_hex(s2), "", {}).estado, 302);
  std::string n2 =
      b.consulta_texto("SELECT nonce FROM oauth WHERE digest = '" + platform::crypto::sha256_hex(s2) + "'");
  b.crudo("GET", "/oauth/google/vuelta?code=codigo-bueno&state=" + n2, "", {});
  auto r2 = poll(s2);
  // A new secret and digest are used, since the first pair is spent. The provider account is what
  // leads back to the same account, so nothing new is created.
  EXPECT_FALSE(pj::get_bool(r2.j, "nueva"));
  EXPECT_EQ(pj::get_int(pj::get_obj(r2.j, "cuenta"), "id"), pj::get_int(cuenta, "id"));

  // Linking from a signed-in account: the poll secret comes back in the reply only.
  std::string t = b.registrar("Enlazada");
  auto v = b.post("oauth/vincular", {{"token", t}, {"proveedor", "google"}});
  ASSERT_EQ(v.estado, 200);
  std::string sv = pj::get_str(v.j, "estado");
  std::string url = pj::get_str(v.j, "url");
  // The URL passes through the browser, so it must hold the digest and not the secret.
  EXPECT_EQ(url.find(sv), std::string::npos);
  EXPECT_NE(url.find(platform::crypto::sha256_hex(sv)), std::string::npos);
  // The URL is absolute while crudo takes a path, so the base is cut off the front.
  ASSERT_EQ(b.crudo("GET", url.substr(b.base().size()), "", {}).estado, 302);
  std::string n3 =
      b.consulta_texto("SELECT nonce FROM oauth WHERE digest = '" + platform::crypto::sha256_hex(sv) + "'");
  auto choque = b.crudo("GET", "/oauth/google/vuelta?code=codigo-bueno&state=" + n3, "", {});
  EXPECT_EQ(choque.estado, 409);  // that Google account already belongs to another account
  // The conflict also reaches the client that is polling, which gets a refusal and no sign-in to
  // the other account.
  EXPECT_FALSE(pj::get_bool(poll(sv).j, "ok"));
}

}  // namespace
}  // namespace cuentas::prueba

// The accounts client against the real accounts service on loopback.
#include "player_data/cuenta.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>

#include "accounts/banco.h"
#include "platform/core/loop.h"
#include "platform/core/options.h"
#include "platform/core/paths.h"
#include "platform/net/net.h"
#include "player_data/perfil.h"

namespace {

namespace pj = platform::json;
using cuentas::prueba::Banco;
using platform::Json;
using platform::loop;
using platform::Task;

// Runs the Cuenta client and a real accounts service in one thread, on a manual clock and a new
// user folder for each test. Tests that need the periodic uploads call Cuenta::iniciar themselves;
// in the others the profile moves only through explicit calls.
class CuentaCliente : public ::testing::Test {
 protected:
  void SetUp() override {
    loop().reset();
    loop().set_manual_clock(true);
    usuario = cuentas::prueba::carpeta_nueva();
    platform::paths::set_user_dir(usuario);
    Perfil::reiniciar_para_pruebas();
    Cuenta::reiniciar_para_pruebas();
    // Has to follow the reset, and points the client at the service of this fixture instead of the
    // built-in address.
    Cuenta::fijar_api(b.base() + "/api");
  }
  void TearDown() override {
    // The hook may hold this fixture's pointer, set by empezar_oauth, so it is cleared before the
    // fixture goes away.
    Cuenta::abrir_url = nullptr;
    Cuenta::reiniciar_para_pruebas();
    Perfil::reiniciar_para_pruebas();
    loop().reset();
    std::filesystem::remove_all(usuario);
  }
  // One frame: the service works on its sockets, the client's network layer picks up what arrived,
  // and the loop advances its tasks by 1/60 of a second. Leaving out any of the three would stall
  // every exchange.
  void paso() {
    b.io.poll();
    platform::net::poll();
    loop().step(1.0 / 60.0);
  }
  // Runs a task to its end by pumping frames and returns its result. After 60 real seconds without
  // one the test fails and a default value is returned.
  template <typename T>
  T correr(Task<T> t) {
    platform::TaskScope scope;
    std::optional<T> r;
    auto envolver = [](Task<T> t, std::optional<T>& r) -> Task<void> { r = co_await t; };
    scope.spawn(envolver(std::move(t), r));
    // Bounded by time, not by steps: the service hashes passwords on threads of its own.
    for (auto hasta = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         !r && std::chrono::steady_clock::now() < hasta;)
      paso();
    EXPECT_TRUE(r.has_value());
    return r.value_or(T{});
  }
  void correr_void(Task<void> t) {
    platform::TaskScope scope;
    bool fin = false;
    auto envolver = [](Task<void> t, bool& fin) -> Task<void> {
      co_await t;
      fin = true;
    };
    scope.spawn(envolver(std::move(t), fin));
    for (auto hasta = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         !fin && std::chrono::steady_clock::now() < hasta;)
      paso();
    EXPECT_TRUE(fin);
  }
  // Starts a browser sign-in with Google; the address the browser would open lands in `abierta`.
  void empezar_oauth(platform::TaskScope& scope, std::optional<Json>& r) {
    Cuenta::abrir_url = [this](const std::string& u) {
      abierta = u;
      return true;
    };
    // The coroutine outlives this function and its lambda object, so r is passed as a parameter,
    // which the coroutine frame keeps. A capture would be left dangling.
    auto envolver = [](std::optional<Json>& r) -> Task<void> { r = co_await Cuenta::oauth("google"); };
    scope.spawn(envolver(r));
  }
  bool existe(const std::string& archivo) { return std::filesystem::exists(usuario + "/" + archivo); }
  // Saving is what makes the profile differ from the cloud, so Cuenta::sucio turns true when
  // signed in.
  void con_progreso(int auras) {
    Perfil::datos()["auras"] = auras;
    Perfil::guardar();
  }

  Banco b;
  std::string usuario;
  std::string abierta;
};

// Whatever the peer does, pedir must return an object with "ok", so callers need to check only
// that. A failed connection is marked with "_red" and an HTTP failure with its status in "_http".
TEST_F(CuentaCliente, SobreSinRespuestaNoObjetoYSinOk) {
  Cuenta::fijar_api("http://127.0.0.1:1/api");  // nothing listens there
  Json r = correr(Cuenta::pedir("estado", Json::object(), false));
  EXPECT_FALSE(pj::get_bool(r, "ok"));
  EXPECT_TRUE(pj::get_bool(r, "_red"));
  EXPECT_EQ(pj::get_str(r, "msg"), "No se pudo conectar con el servidor de cuentas. Revisa tu conexión a internet.");

  // A peer that answers texts that are not objects, or objects without `ok`.
  cuentas::ServidorHttp falso(
      b.io,
      [](cuentas::Peticion p) -> boost::asio::awaitable<cuentas::Respuesta> {
        cuentas::Respuesta r;
        if (p.ruta == "/api/lista") r.cuerpo = "[1,2]";
        if (p.ruta == "/api/vacio") r.cuerpo = "{}";
        // The comma keeps both assignments under the condition.
        if (p.ruta == "/api/roto") r.estado = 500, r.cuerpo = "{}";
        co_return r;
      },
      [](const std::string&) { return std::size_t(1 << 16); });
  // Port 0 lets the system choose a free port, which puerto() then reports.
  ASSERT_TRUE(falso.escuchar("127.0.0.1", 0));
  Cuenta::fijar_api("http://127.0.0.1:" + std::to_string(falso.puerto()) + "/api");
  r = correr(Cuenta::pedir("lista"));
  EXPECT_EQ(pj::get_str(r, "msg"), "El servidor de cuentas no está disponible. Inténtalo más tarde.");
  EXPECT_FALSE(pj::get_bool(r, "ok"));
  // An object without "ok" counts as a success when the HTTP status is good; the same body with
  // status 500 below does not.
  EXPECT_TRUE(pj::get_bool(correr(Cuenta::pedir("vacio")), "ok"));
  r = correr(Cuenta::pedir("roto"));
  EXPECT_FALSE(pj::get_bool(r, "ok"));
  EXPECT_EQ(pj::get_int(r, "_http"), 500);
}

// Plain http is accepted only for this machine, https for any host, and a refused address gives
// way to the built-in one. The last case starts like the loopback address but is another host, so
// the host must be compared whole.
TEST_F(CuentaCliente, DireccionApiSoloSeguraOEnEsteEquipo) {
  struct Caso {
    const char* dada;
    const char* usada;
  };
  for (auto k : {Caso{"http://127.0.0.1:8088/api/", "http://127.0.0.1:8088/api"},
                 Caso{"http://localhost:9/api", "http://localhost:9/api"},
                 Caso{"https://cuentas.ejemplo.org/api", "https://cuentas.ejemplo.org/api"},
                 Caso{"http://cuentas.ejemplo.org/api", "https://lumarest.net/api"},
                 Caso{"http://127.0.0.1.ejemplo.org/api", "https://lumarest.net/api"}}) {
    // Drops the address fixed in SetUp, so that the option is the one consulted.
    Cuenta::reiniciar_para_pruebas();
    platform::options::set({"--api", k.dada});
    EXPECT_EQ(Cuenta::api(), k.usada) << k.dada;
  }
  // Options are shared by the whole process, so they are emptied for the tests that follow.
  platform::options::set({});
}

TEST_F(CuentaCliente, RegistroVinculaSubeYGuardaElArchivoPrivado) {
  // Starts the periodic check that the upload further down depends on.
  Cuenta::iniciar();
  Json r = correr(Cuenta::registrar("Ines", "ines@ejemplo.com", "clave-de-ines"));
  ASSERT_TRUE(pj::get_bool(r, "ok")) << pj::dump(r);
  EXPECT_TRUE(pj::get_bool(r, "nueva"));
  EXPECT_TRUE(Cuenta::conectada());
  EXPECT_EQ(Cuenta::nombre(), "Ines");
  EXPECT_EQ(pj::get_str(Perfil::datos(), "cuenta_id"), Cuenta::id());
  EXPECT_EQ(pj::get_str(Perfil::datos(), "nombre"), "Ines");
  EXPECT_FALSE(Cuenta::sucio());
  EXPECT_EQ(Cuenta::estado_nube(), "guardado");

  struct stat st {};
  ASSERT_EQ(::stat((usuario + "/cuenta.json").c_str(), &st), 0);
  // The file holds the session token, so only its owner may read or write it. The mask removes the
  // file type bits from st_mode.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  auto archivo = pj::read_file(usuario + "/cuenta.json");
  ASSERT_TRUE(archivo);
  EXPECT_EQ(pj::get_str(*archivo, "token"), Cuenta::token());
  EXPECT_EQ(pj::get_int(*archivo, "rev"), 1);

  // The node uploads a change at its next check, and nothing while nothing changes.
  con_progreso(77);
  EXPECT_TRUE(Cuenta::sucio());
  // Nine simulated seconds take the clock past the next check; the second loop gives the service's
  // reply further frames to arrive.
  for (int i = 0; i < 60 * 9; ++i) paso();
  for (int i = 0; i < 2000 && Cuenta::sucio(); ++i) paso();
  EXPECT_FALSE(Cuenta::sucio());
  auto nube = b.post("perfil/bajar", {{"token", Cuenta::token()}});
  EXPECT_EQ(pj::get_int(pj::get_obj(nube.j, "perfil"), "auras"), 77);
  // Registering uploaded revision 1 and the change made revision 2, so a needless extra upload
  // would show here as a higher number.
  EXPECT_EQ(pj::get_int(nube.j, "rev"), 2);

  Json s = correr(Cuenta::salir());
  EXPECT_TRUE(pj::get_bool(s, "ok"));
  EXPECT_FALSE(Cuenta::conectada());
  EXPECT_FALSE(pj::get_str(Perfil::datos(), "cuenta_id").empty());  // the profile stays bound
}

// With progress on both sides and a profile bound to no account, signing in must not overwrite
// either one. It returns the cloud profile and its revision, which elegir needs back.
TEST_F(CuentaCliente, PrimeraEntradaConProgresoEnAmbosLadosPideElegir) {
  std::string t = b.registrar("Dueña");
  b.post("perfil/subir",
         {{"token", t}, {"perfil", {{"auras", 500}, {"nombre", "Dueña"}}}, {"rev", 0}, {"forzar", true}});
  con_progreso(40);  // this device has progress and no account
  Json r = correr(Cuenta::entrar("Dueña", "clave-segura-1"));
  ASSERT_TRUE(pj::get_bool(r, "ok")) << pj::dump(r);
  ASSERT_TRUE(pj::get_bool(r, "elegir"));
  EXPECT_EQ(pj::get_int(pj::get_obj(r, "nube"), "auras"), 500);
  Json e = correr(Cuenta::elegir("nube", pj::get_obj(r, "nube"), pj::get_int(r, "rev")));
  EXPECT_TRUE(pj::get_bool(e, "ok"));
  EXPECT_EQ(Perfil::auras(), 500);
  // The 40 Auras of this device are kept in a backup before the cloud profile replaces them.
  EXPECT_TRUE(existe("perfil_respaldo_sin_cuenta.json"));
}

TEST_F(CuentaCliente, ElegirEsteEquipoGuardaLaNubeComoRespaldoYSubeEncima) {
  std::string t = b.registrar("Local");
  b.post("perfil/subir", {{"token", t}, {"perfil", {{"auras", 700}}}, {"rev", 0}, {"forzar", true}});
  con_progreso(25);
  Json r = correr(Cuenta::entrar("Local", "clave-segura-1"));
  ASSERT_TRUE(pj::get_bool(r, "elegir"));
  Json e = correr(Cuenta::elegir("local", pj::get_obj(r, "nube"), pj::get_int(r, "rev")));
  EXPECT_TRUE(pj::get_bool(e, "ok"));
  EXPECT_EQ(Perfil::auras(), 25);
  // The losing side is now the cloud, so its backup carries the account id in its name.
  auto respaldo = pj::read_file(usuario + "/perfil_respaldo_nube_" + Cuenta::id() + ".json");
  ASSERT_TRUE(respaldo);
  EXPECT_EQ(pj::get_int(*respaldo, "auras"), 700);
  EXPECT_EQ(pj::get_int(pj::get_obj(b.post("perfil/bajar", {{"token", t}}).j, "perfil"), "auras"), 25);
  // Start-up synchronisation takes a newer cloud save from another device.
  b.post("perfil/subir", {{"token", t}, {"perfil", {{"auras", 800}, {"cuenta_id", Cuenta::id()}}}, {"rev", 2}});
  // The forced upload was revision 1 and the choice made revision 2, so the other device uploads
  // on top of 2. This client still knows 2 and has no changes, and therefore takes the newer save.
  Json s = correr(Cuenta::sincronizar());
  EXPECT_TRUE(pj::get_bool(s, "perfil_cambio"));
  EXPECT_EQ(Perfil::auras(), 800);
}

TEST_F(CuentaCliente, OtraCuentaRespaldaElPerfilAjenoYEmpiezaDeCero) {
  std::string ta = b.registrar("Primera");
  std::string ida = std::to_string(b.id_de(ta));
  Json r = correr(Cuenta::entrar("Primera", "clave-segura-1"));
  ASSERT_TRUE(pj::get_bool(r, "ok"));
  con_progreso(300);
  // Signing out uploads the pending 300 Auras, and the profile stays bound to the first account.
  correr(Cuenta::salir());
  b.registrar("Segunda");
  r = correr(Cuenta::entrar("Segunda", "clave-segura-1"));
  ASSERT_TRUE(pj::get_bool(r, "ok")) << pj::dump(r);
  // The binding shows that the profile belongs to another account, so it is set aside under that
  // account's id. It must not be offered or uploaded to the second one.
  EXPECT_TRUE(existe("perfil_respaldo_" + ida + ".json"));
  EXPECT_EQ(Perfil::auras(), 0);
  EXPECT_EQ(pj::get_str(Perfil::datos(), "cuenta_id"), Cuenta::id());
  // Account A's progress stayed in A.
  EXPECT_EQ(pj::get_int(pj::get_obj(b.post("perfil/bajar", {{"token", ta}}).j, "perfil"), "auras"), 300);
}

// Between signing in and the first download, this device still holds the profile of the other
// account. No upload may happen in that window, whether asked for or periodic, or 900 foreign
// Auras would land in the new account.
TEST_F(CuentaCliente, BajadaFallidaTrasEntrarNoSubeUnPerfilAjeno) {
  std::string ta = b.registrar("Ajena");
  correr(Cuenta::entrar("Ajena", "clave-segura-1"));
  con_progreso(900);
  correr(Cuenta::salir());
  std::string tb = b.registrar("Propia");

  // A front that passes everything to the service except the download.
  bool bajada_rota = true;
  cuentas::ServidorHttp frente(
      b.io,
      [&](cuentas::Peticion p) -> boost::asio::awaitable<cuentas::Respuesta> {
        // The answer is produced on the same io context as the service, so paso drives the front,
        // the forwarded request and the service together.
        cuentas::Respuesta r;
        if (bajada_rota && p.ruta.ends_with("perfil/bajar")) {
          r.estado = 503;
          r.cuerpo = R"({"ok":false,"msg":"caído"})";
          co_return r;
        }
        std::vector<std::pair<std::string, std::string>> cab{{"Content-Type", "application/json"}};
        auto x = co_await cuentas::pedir_http(std::string("POST"), b.base() + p.ruta, cab, p.cuerpo, 20);
        r.estado = x.estado;
        r.cuerpo = x.cuerpo;
        co_return r;
      },
      [](const std::string&) { return std::size_t(1 << 22); });
  ASSERT_TRUE(frente.escuchar("127.0.0.1", 0));
  Cuenta::fijar_api("http://127.0.0.1:" + std::to_string(frente.puerto()) + "/api");
  Cuenta::iniciar();
  Json r = correr(Cuenta::entrar("Propia", "clave-segura-1"));
  EXPECT_FALSE(pj::get_bool(r, "ok"));
  EXPECT_TRUE(Cuenta::conectada());  // stays signed in
  // An explicit upload is refused too while the profile is unsettled.
  EXPECT_FALSE(pj::get_bool(correr(Cuenta::subir(false)), "ok"));
  for (int i = 0; i < 60 * 20; ++i) paso();
  // After twenty simulated seconds with the periodic check running, the new account must still
  // have no profile in the cloud.
  EXPECT_TRUE(pj::at(b.post("perfil/bajar", {{"token", tb}}).j, "perfil").is_null());

  // Once the download works, the node settles the profile the normal way.
  bajada_rota = false;
  // Waits until the cloud holds a profile, which shows that the client has downloaded, set the
  // foreign profile aside and uploaded its own.
  for (int i = 0; i < 60 * 20 && pj::at(b.post("perfil/bajar", {{"token", tb}}).j, "perfil").is_null(); ++i) paso();
  EXPECT_TRUE(existe("perfil_respaldo_" + std::to_string(b.id_de(ta)) + ".json"));
  EXPECT_EQ(Perfil::auras(), 0);
  EXPECT_EQ(pj::get_int(pj::get_obj(b.post("perfil/bajar", {{"token", ta}}).j, "perfil"), "auras"), 900);
}

// An upload states the revision it is based on. The other device has already moved the cloud from
// 1 to 2, so this one is answered with 409; the local profile goes to a backup and the cloud one
// is taken.
TEST_F(CuentaCliente, ConflictoDeSubidaTomaLaNubeYAvisaUnaVez) {
  correr(Cuenta::registrar("Dos", "dos@ejemplo.com", "clave-de-dos"));
  // Another device uploads in between.
  b.post("perfil/subir",
         {{"token", Cuenta::token()}, {"perfil", {{"auras", 1000}, {"cuenta_id", Cuenta::id()}}}, {"rev", 1}});
  con_progreso(5);
  Json r = correr(Cuenta::subir(false));
  EXPECT_EQ(pj::get_int(r, "_http"), 409);
  EXPECT_TRUE(existe("perfil_respaldo_conflicto.json"));
  EXPECT_EQ(Perfil::auras(), 1000);
  // The conflict notice travels in the same queue as the prizes, and reading the queue empties it.
  EXPECT_EQ(Cuenta::tomar_premios().size(), 1u);
  EXPECT_TRUE(Cuenta::tomar_premios().empty());
  // The profile now equals the cloud's, so nothing is left to upload.
  EXPECT_FALSE(Cuenta::sucio());
}

// Mailbox items are applied to the profile, uploaded, and only then confirmed. Their ids are kept
// in "buzon_aplicados", so an item delivered twice is recognised.
TEST_F(CuentaCliente, BuzonSeAplicaUnaVezYSeConfirmaTrasSubir) {
  std::string error;
  ASSERT_TRUE(b.servicio->crear_codigo("REGALO",
                                       Json::array({{{"tipo", "auras"}, {"n", 120}},
                                                    {{"tipo", "titulo"}, {"id", "pionero"}},
                                                    {{"tipo", "carta"}, {"carta", "rokar"}, {"version", "zz"}}}),
                                       0, 0, error));
  correr(Cuenta::registrar("Buzon", "buzon@ejemplo.com", "clave-de-buzon"));
  // The code was created in capitals, so it must be accepted in either case.
  Json r = correr(Cuenta::canjear("regalo"));
  ASSERT_TRUE(pj::get_bool(r, "ok")) << pj::dump(r);
  EXPECT_EQ(Perfil::auras(), 120);
  EXPECT_TRUE(Perfil::en_lista(pj::get_arr(Perfil::datos(), "titulos_ganados"), "pionero"));
  // All three count as applied, even the card whose version does not exist; otherwise that item
  // would come back at each delivery.
  EXPECT_EQ(pj::get_arr(Perfil::datos(), "buzon_aplicados").size(), 3u);
  // Everything confirmed, the bad card version included.
  EXPECT_TRUE(pj::get_arr(b.post("yo", {{"token", Cuenta::token()}}).j, "buzon").empty());
  auto avisos = Cuenta::tomar_premios();
  ASSERT_EQ(avisos.size(), 3u);
  EXPECT_EQ(avisos[0], "Código canjeado: 120 Auras");
  // The same items again (a lost confirmation) grant nothing.
  correr_void(Cuenta::aplicar_buzon(pj::get_arr(r, "buzon")));
  EXPECT_EQ(Perfil::auras(), 120);
  EXPECT_TRUE(Cuenta::tomar_premios().empty());
}

// The service ends the session behind the client's back, by signing out its own token. The 401
// then closes the local session but must leave the profile alone.
TEST_F(CuentaCliente, TokenRevocadoCierraLaSesionLocalYElPerfilQueda) {
  correr(Cuenta::registrar("Revocada", "revocada@ejemplo.com", "clave-revocada"));
  con_progreso(12);
  b.post("salir", {{"token", Cuenta::token()}});
  Json r = correr(Cuenta::refrescar());
  EXPECT_EQ(pj::get_int(r, "_http"), 401);
  EXPECT_FALSE(Cuenta::conectada());
  EXPECT_EQ(Perfil::auras(), 12);
}

TEST_F(CuentaCliente, CerrarLaVentanaEsperaLaUltimaSubida) {
  correr(Cuenta::registrar("Cierre", "cierre@ejemplo.com", "clave-cierre"));
  con_progreso(33);
  // The periodic check was not started, so the upload verified below can come only from al_cerrar.
  correr_void(Cuenta::al_cerrar(3.0));
  EXPECT_FALSE(Cuenta::sucio());
  EXPECT_EQ(pj::get_int(pj::get_obj(b.post("perfil/bajar", {{"token", Cuenta::token()}}).j, "perfil"), "auras"), 33);
}

TEST_F(CuentaCliente, EntradaConProveedorCanceladaDuranteLaEspera) {
  platform::TaskScope scope;
  std::optional<Json> r;
  empezar_oauth(scope, r);
  for (int i = 0; i < 60 * 5; ++i) paso();
  EXPECT_FALSE(r.has_value());  // still polling: the sign-in is not finished
  EXPECT_NE(abierta.find("/oauth/google/inicio?estado="), std::string::npos);
  Cuenta::cancelar_oauth();
  const double t0 = loop().real_time();
  for (int i = 0; i < 60 * 10 && !r; ++i) paso();
  ASSERT_TRUE(r.has_value());
  EXPECT_TRUE(pj::get_bool(*r, "cancelado"));
  // A cancellation may be noticed only at the next poll, so slightly more than two seconds of loop
  // time are allowed.
  EXPECT_LE(loop().real_time() - t0, 2.1);
}

// Plays the browser by hand: the start page, the return from a fake provider, and the client's own
// polling that picks up the finished sign-in.
TEST_F(CuentaCliente, EntradaConProveedorEnElNavegador) {
  cuentas::prueba::Proveedora prov(b.io);
  cuentas::prueba::con_google(b, prov);
  Cuenta::fijar_api(b.base() + "/api");
  platform::TaskScope scope;
  std::optional<Json> r;
  empezar_oauth(scope, r);
  for (int i = 0; i < 60 * 3; ++i) paso();
  ASSERT_FALSE(abierta.empty());
  // The browser: the service's start page sends it to the provider, which sends it back.
  std::string ruta = abierta.substr(b.base().size());
  ASSERT_EQ(b.crudo("GET", ruta, "", {}).estado, 302);
  std::string digest = ruta.substr(ruta.find("estado=") + 7);
  // The start page stores a nonce next to the digest taken from the address. It is read from the
  // database here, since the return call must bring it back as "state" to be matched with this
  // sign-in.
  std::string nonce = b.consulta_texto("SELECT nonce FROM oauth WHERE digest = '" + digest + "'");
  ASSERT_EQ(b.crudo("GET", "/oauth/google/vuelta?code=codigo-bueno&state=" + nonce, "", {}).estado, 200);
  for (int i = 0; i < 60 * 10 && !r; ++i) paso();
  ASSERT_TRUE(r.has_value());
  EXPECT_TRUE(pj::get_bool(*r, "ok")) << pj::dump(*r);
  EXPECT_TRUE(Cuenta::conectada());
  // The resulting name has 12 characters.
  EXPECT_EQ(Cuenta::nombre(), "GabrielaGóme");  // the display name, without blanks, cut to leave room
  EXPECT_EQ(pj::get_str(Perfil::datos(), "cuenta_id"), Cuenta::id());
}

}  // namespace

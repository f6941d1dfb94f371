// The accounts service at its limits: request sizes, sign-in throttling, the database's file
// modes and a disk that is full.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "banco.h"

namespace cuentas::prueba {
namespace {

namespace pj = platform::json;

TEST(CuentasLimites, BodiesUpToTheProfileLimitAreServedAndLargerOnesGet413) {
  Banco b;
  std::string t = b.registrar("Pesada");
  auto subir = [&](std::size_t bytes) {
    Json perfil = {{"relleno", std::string(bytes, 'a')}};
    return b.crudo("POST", "/api/perfil/subir", pj::dump({{"token", t}, {"perfil", perfil}, {"rev", 0}, {"forzar", true}}));
  };
  auto grande = subir(1536 * 1024);
  ASSERT_TRUE(grande.ok);
  EXPECT_EQ(grande.estado, 200) << grande.cuerpo.substr(0, 100);
  auto bajado = b.post("perfil/bajar", {{"token", t}});
  EXPECT_EQ(pj::get_str(pj::get_obj(bajado.j, "perfil"), "relleno").size(), 1536u * 1024u);
  EXPECT_EQ(pj::get_int(bajado.j, "rev"), 1);

  struct Caso {
    const char* que;
    RespuestaHttp r;
  };
  Caso casos[] = {
      {"a save over 4 MiB", subir(4608 * 1024)},
      {"2 MiB to a small route", b.crudo("POST", "/api/entrar", std::string(2 << 20, ' '))},
  };
  for (auto& c : casos) {
    ASSERT_TRUE(c.r.ok) << c.que << ": the refusal must reach the client";
    EXPECT_EQ(c.r.estado, 413) << c.que;
    EXPECT_FALSE(pj::get_bool(pj::parse(c.r.cuerpo).value_or(Json()), "ok", true)) << c.que;
  }
  EXPECT_EQ(b.post("yo", {{"token", t}}).estado, 200) << "the service goes on";
}

// Sign-ins from an address set by the proxy header (the service trusts it in this test).
RespuestaHttp entrar_desde(Banco& b, const std::string& dir, const std::string& usuario, const std::string& clave) {
  return b.crudo("POST", "/api/entrar", pj::dump({{"usuario", usuario}, {"clave", clave}}),
                 {{"Content-Type", "application/json"}, {"X-Forwarded-For", dir}});
}

TEST(CuentasLimites, FailedSignInsCountOncePerAccountAndAddress) {
  Ajustes a;
  a.confiar_proxy = true;
  a.intentos_cuenta = 5;
  a.intentos_cuenta_total = 12;
  Banco b(a);
  b.registrar("Dueña", "la-clave-buena");

  // Four failures under the name and the address, then the right password: still in.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(entrar_desde(b, "10.0.0.1", i % 2 ? "dueña" : "dueña@ejemplo.com", "mala").estado, 401) << i;
  EXPECT_EQ(entrar_desde(b, "10.0.0.1", "Dueña", "la-clave-buena").estado, 200);

  // A stranger who fails five times from elsewhere is stopped there, and only there.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(entrar_desde(b, "10.6.6.6", "Dueña", "adivino").estado, 401) << i;
  EXPECT_EQ(entrar_desde(b, "10.6.6.6", "Dueña", "la-clave-buena").estado, 429);
  EXPECT_EQ(entrar_desde(b, "10.0.0.1", "Dueña", "la-clave-buena").estado, 200);

  // Failures from many addresses together reach the account's own, higher ceiling.
  for (int d = 0; d < 3; ++d)
    for (int i = 0; i < 4; ++i) entrar_desde(b, "10.7.0." + std::to_string(d), "Dueña", "adivino");
  EXPECT_EQ(entrar_desde(b, "10.0.0.9", "Dueña", "la-clave-buena").estado, 429);
}

mode_t modo(const std::string& ruta) {
  struct stat st {};
  return ::stat(ruta.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

TEST(CuentasLimites, TheDatabaseAndItsJournalAreOwnerOnly) {
  Banco b;
  b.registrar("Privada");
  for (const char* f : {"/cuentas.db", "/cuentas.db-wal", "/cuentas.db-shm"}) EXPECT_EQ(modo(b.dir + f), 0600u) << f;

  // A database left readable by others is closed to them when the service opens it.
  b.http.reset();
  b.servicio.reset();
  ::chmod((b.dir + "/cuentas.db").c_str(), 0644);
  b.arrancar();
  EXPECT_EQ(modo(b.dir + "/cuentas.db"), 0600u);
  EXPECT_EQ(b.post("entrar", {{"usuario", "Privada"}, {"clave", "clave-segura-1"}}).estado, 200);
}

// Writes past the current end of every file fail, as on a full disk, while the object lives.
class DiscoLleno {
 public:
  explicit DiscoLleno(const std::string& ruta) {
    struct stat st {};
    ::stat(ruta.c_str(), &st);
    getrlimit(RLIMIT_FSIZE, &antes_);
    rlimit r = antes_;
    r.rlim_cur = static_cast<rlim_t>(st.st_size);
    senal_ = ::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &r);
  }
  ~DiscoLleno() {
    setrlimit(RLIMIT_FSIZE, &antes_);
    ::signal(SIGXFSZ, senal_);
  }

 private:
  rlimit antes_{};
  sighandler_t senal_ = nullptr;
};

TEST(CuentasLimites, AFullDiskIsAFailureToSaveReportedOnce) {
  Banco b;
  b.registrar("Primera");
  std::vector<std::string> lineas;
  platform::set_log_sink([&](std::string_view s) { lineas.emplace_back(s); });
  Respuesta2 r;
  {
    DiscoLleno lleno(b.dir + "/cuentas.db-wal");
    r = b.post("registro", {{"nombre", "Segunda"}, {"correo", "segunda@ejemplo.com"}, {"clave", "clave-segura-2"}});
  }
  platform::set_log_sink(nullptr);
  EXPECT_EQ(r.estado, 500) << r.cuerpo;
  EXPECT_EQ(pj::get_str(r.j, "msg"), "No se pudo guardar. Inténtalo más tarde.");
  int errores = 0;
  for (auto& l : lineas) errores += l.find("Error de la base de datos") != std::string::npos;
  EXPECT_EQ(errores, 1) << "the failed commit is logged, its rollback is not";

  // With room again, the same registration goes through.
  auto otra = b.post("registro", {{"nombre", "Segunda"}, {"correo", "segunda@ejemplo.com"}, {"clave", "clave-segura-2"}});
  EXPECT_EQ(otra.estado, 200) << otra.cuerpo;
}

}  // namespace
}  // namespace cuentas::prueba

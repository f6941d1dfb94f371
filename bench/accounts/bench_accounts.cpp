// Loopback throughput of the accounts service: sign-ins (bound by Argon2id) and cloud-save
// uploads, one request after another over fresh connections. Prints key: value lines.
#include <algorithm>
#include <boost/asio/co_spawn.hpp>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "accounts/http.h"
#include "accounts/servicio.h"
#include "platform/core/log.h"

using namespace cuentas;
namespace asio = boost::asio;

int main() {
  platform::set_log_quiet(true);
  auto dir = std::filesystem::temp_directory_path() / "lmr_bench_cuentas";
  std::filesystem::remove_all(dir);
  Ajustes a;
  a.datos = dir.string();
  a.intentos_direccion = 1 << 30;
  asio::io_context io;
  Servicio s(a, abrir_sqlite(a.datos));
  ServidorHttp http(
      io, [&](Peticion p) { return s.atender(std::move(p)); },
      [&](const std::string& r) { return s.limite_cuerpo(r); });
  if (!http.escuchar("127.0.0.1", 0)) return 1;
  std::string base = "http://127.0.0.1:" + std::to_string(http.puerto()) + "/api/";
  auto post = [&](const std::string& ruta, const Json& d) {
    std::optional<RespuestaHttp> r;
    asio::co_spawn(io,
                   pedir_http("POST", base + ruta, {{"Content-Type", "application/json"}}, platform::json::dump(d), 30),
                   [&](std::exception_ptr, RespuestaHttp v) { r = v; });
    while (!r) io.run_one();
    return *r;
  };
  using reloj = std::chrono::steady_clock;
  auto reg = post("registro", {{"nombre", "Banco"}, {"correo", "banco@ejemplo.com"}, {"clave", "clave-de-banco"}});
  auto token = platform::json::get_str(platform::json::parse(reg.cuerpo).value_or(Json()), "token");

  const int N_ENTRAR = 40;
  auto t0 = reloj::now();
  for (int i = 0; i < N_ENTRAR; ++i) post("entrar", {{"usuario", "Banco"}, {"clave", "clave-de-banco"}});
  double seg = std::chrono::duration<double>(reloj::now() - t0).count();
  std::printf("signin_per_second: %.1f\n", N_ENTRAR / seg);

  Json perfil = Json::object();
  Json col = Json::object();
  for (int i = 0; i < 600; ++i) col["carta_" + std::to_string(i) + "|e"] = i % 4;
  perfil["coleccion_cartas"] = col;
  perfil["auras"] = 1234;
  const int N_SUBIR = 400;
  std::vector<double> lat;
  t0 = reloj::now();
  for (int i = 0; i < N_SUBIR; ++i) {
    auto t = reloj::now();
    post("perfil/subir", {{"token", token}, {"perfil", perfil}, {"rev", 0}, {"forzar", true}});
    lat.push_back(std::chrono::duration<double, std::milli>(reloj::now() - t).count());
  }
  seg = std::chrono::duration<double>(reloj::now() - t0).count();
  std::sort(lat.begin(), lat.end());
  std::printf("upload_per_second: %.1f\n", N_SUBIR / seg);
  std::printf("upload_p99_ms: %.2f\n", lat[size_t(lat.size() * 0.99)]);
  std::printf("upload_bytes: %zu\n", platform::json::dump(perfil).size());
  http.cerrar();
  std::filesystem::remove_all(dir);
  return 0;
}

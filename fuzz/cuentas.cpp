// The accounts service's handling of requests, on a fresh service and database per input, as the
// HTTP layer hands them over. The input is a script of requests, one a line:
//   METHOD TARGET BODY      ("POST /api/registro {...}", "GET /api/confirmar?codigo=x")
// A JSON body (starting with '{' or '[') goes as application/json, any other as a form. The game
// server's shared secret is "secreto-de-fuzz-0123456789abcdef", so internal routes are reachable.
// Every request gets an answer with a status, and a JSON answer carries "ok".

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "accounts/http.h"
#include "accounts/servicio.h"
#include "fuzz.h"
#include "platform/core/json.h"
#include "platform/core/log.h"

namespace asio = boost::asio;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::set_log_quiet(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const LmrScratch scratch("cuentas");
  const std::filesystem::path& dir = scratch.path;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  cuentas::Ajustes a;
  a.datos = dir.string();
  a.secreto = "secreto-de-fuzz-0123456789abcdef";
  a.url_publica = "http://127.0.0.1:8088";
  a.reto.adalides = {{"marglotar", "Marglotar"}};
  asio::io_context io;
  {
    cuentas::Servicio servicio(a, cuentas::abrir_sqlite(a.datos));
    std::string_view script(reinterpret_cast<const char*>(data), size);
    for (std::size_t at = 0; at < script.size();) {
      std::size_t end = script.find('\n', at);
      if (end == std::string_view::npos) end = script.size();
      std::string_view line = script.substr(at, end - at);
      at = end + 1;
      std::size_t sp1 = line.find(' ');
      if (sp1 == std::string_view::npos) continue;
      std::size_t sp2 = line.find(' ', sp1 + 1);
      std::string target(line.substr(sp1 + 1, sp2 == std::string_view::npos ? std::string_view::npos : sp2 - sp1 - 1));
      cuentas::Peticion p;
      p.metodo = std::string(line.substr(0, sp1));
      p.cuerpo = sp2 == std::string_view::npos ? "" : std::string(line.substr(sp2 + 1));
      std::size_t q = target.find('?');
      p.ruta = cuentas::decodificar_url(target.substr(0, q));
      if (q != std::string::npos) p.consulta = cuentas::campos_formulario(target.substr(q + 1));
      bool json_body = !p.cuerpo.empty() && (p.cuerpo[0] == '{' || p.cuerpo[0] == '[');
      p.tipo = json_body ? "application/json" : "application/x-www-form-urlencoded";
      p.direccion = "127.0.0.1";
      if (p.cuerpo.size() > servicio.limite_cuerpo(p.ruta)) continue;  // the HTTP layer answers 413
      std::optional<cuentas::Respuesta> r;
      asio::co_spawn(io, servicio.atender(std::move(p)), [&](std::exception_ptr e, cuentas::Respuesta res) {
        // The HTTP layer turns an exception into a 500 answer; here it is a finding.
        LMR_FUZZ_CHECK(!e);
        r = std::move(res);
      });
      io.restart();
      io.run_for(std::chrono::seconds(10));
      LMR_FUZZ_CHECK(r.has_value());
      LMR_FUZZ_CHECK(r->estado >= 200 && r->estado < 600);
      if (r->tipo == "application/json") {
        auto j = platform::json::parse(r->cuerpo);
        LMR_FUZZ_CHECK(j && j->is_object() && j->contains("ok"));
      }
    }
  }
  return 0;
}

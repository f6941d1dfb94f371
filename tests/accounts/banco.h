// Test bench: the real accounts service listening on a loopback port of an io_context that the
// test polls itself, with its SQLite file in a fresh folder.
#pragma once
#include <sqlite3.h>
#include <unistd.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "accounts/http.h"
#include "accounts/servicio.h"
#include "platform/core/json.h"
#include "platform/core/log.h"

namespace cuentas::prueba {

namespace asio = boost::asio;

// Runs the accounts service, the HTTP client that calls it and, when given the same `io`, a fake
// sign-in provider on one thread. A request passes from `post` or `interno` through `crudo` to
// `esperar`, whose polling also drives the servers, so they answer only while a test waits for a
// reply. The settings in `ajustes` and the folder `dir` outlast a restart, while the port is
// picked anew. To restart, release `http`, then `servicio`, and call `arrancar`.
inline std::string carpeta_nueva() {
  static int n = 0;
  // The process id keeps parallel test processes apart and the counter keeps calls within one
  // process apart; a leftover folder with the same name is emptied first.
  auto base = std::filesystem::temp_directory_path() /
              ("lmr_cuentas_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
  std::filesystem::remove_all(base);
  std::filesystem::create_directories(base);
  return base.string();
}

// `j` is a null Json when the body does not parse; `cuerpo` keeps the raw text either way.
struct Respuesta2 {
  int estado = 0;
  Json j;
  std::string cuerpo;
};

class Banco {
 public:
  // `datos` and `secreto` in the given settings are overwritten, and `adalides` is filled in only
  // when empty, so a test can bring its own list.
  explicit Banco(Ajustes a = {}, std::string secreto = "secreto-de-prueba-0123456789") {
    platform::set_log_quiet(true);
    dir = carpeta_nueva();
    a.datos = dir;
    a.secreto = secreto;
    std::string e;
    if (a.reto.adalides.empty()) a.reto.adalides = {{"marglotar", "Marglotar"}, {"rokar", "Rokar"}};
    // Kept because `arrancar` builds each new service from this copy; a change to it takes effect
    // at the next start.
    ajustes = a;
    arrancar();
  }
  ~Banco() {
    // The server goes first: its handlers call into `servicio`. The folder is removed only after
    // the service has been released.
    http.reset();
    servicio.reset();
    std::filesystem::remove_all(dir);
  }
  void arrancar() {
    servicio = std::make_unique<Servicio>(ajustes, abrir_sqlite(dir));
    http = std::make_unique<ServidorHttp>(
        io, [this](Peticion p) { return servicio->atender(std::move(p)); },
        [this](const std::string& r) { return servicio->limite_cuerpo(r); });
    // Port 0 lets the system choose a free one, so the real number is known only after this call,
    // and `base()` is right only from the next line on.
    http->escuchar("127.0.0.1", 0);
    puerto = http->puerto();
    servicio->usar_direccion(base());
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(puerto); }

  // Runs one coroutine to its end on the shared io_context.
  template <typename T>
  T esperar(asio::awaitable<T> a) {
    std::optional<T> r;
    // The handler ignores the exception, so a coroutine that throws yields a default-constructed T
    // instead of hanging the loop. Capturing `r` by reference works because the loop does not
    // leave before `r` is set.
    asio::co_spawn(io, std::move(a), [&](std::exception_ptr, T v) { r = std::move(v); });
    while (!r) io.run_one();
    return std::move(*r);
  }
  // Headers passed in `cab` replace the default list, so a caller that adds one must repeat
  // Content-Type.
  RespuestaHttp crudo(const std::string& metodo, const std::string& ruta, const std::string& cuerpo,
                      std::vector<std::pair<std::string, std::string>> cab = {{"Content-Type", "application/json"}}) {
    return esperar(pedir_http(metodo, base() + ruta, cab, cuerpo, 20));
  }
  Respuesta2 post(const std::string& ruta, const Json& datos) {
    auto r = crudo("POST", "/api/" + ruta, platform::json::dump(datos));
    Respuesta2 x{r.estado, platform::json::parse(r.cuerpo).value_or(Json()), r.cuerpo};
    return x;
  }
  // Takes the body by value, so the shared secret is added to a copy and the caller's object stays
  // as it was.
  Respuesta2 interno(const std::string& ruta, Json datos) {
    datos["secreto"] = ajustes.secreto;
    return post(ruta, datos);
  }
  // Registers and returns the token.
  std::string registrar(const std::string& nombre, const std::string& clave = "clave-segura-1") {
    auto r = post("registro", {{"nombre", nombre}, {"correo", nombre + "@ejemplo.com"}, {"clave", clave}});
    return platform::json::get_str(r.j, "token");
  }
  std::int64_t id_de(const std::string& token) {
    return platform::json::get_int(platform::json::get_obj(post("yo", {{"token", token}}).j, "cuenta"), "id");
  }

  // The link of the newest spooled mail to an address that contains `ruta`.
  std::string enlace(const std::string& para, const std::string& ruta) {
    std::string cuerpo = consulta_texto("SELECT cuerpo FROM correos WHERE para = '" + para + "' AND cuerpo LIKE '%" +
                                        ruta + "%' ORDER BY id DESC LIMIT 1");
    // The search uses the current address, so a mail written before a restart on another port
    // gives an empty string.
    auto p = cuerpo.find(base() + ruta);
    if (p == std::string::npos) return "";
    auto fin = cuerpo.find_first_of(" \n", p);
    return cuerpo.substr(p + base().size(), fin - p - base().size());
  }
  // First column of the first row, read through a separate read-only connection. No row, a NULL
  // value and an SQL error all give an empty string.
  std::string consulta_texto(const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2((dir + "/cuentas.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    std::string r;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW &&
        sqlite3_column_text(st, 0))
      r = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    // The column's text belongs to the statement, so it has been copied into `r` before this
    // point.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return r;
  }
  // Every byte the database keeps on disk (main file and journal).
  std::string bytes_base() {
    std::string todo;
    // Recent commits may still be only in the write-ahead log, so both files are read; one that is
    // absent adds nothing.
    for (const char* f : {"/cuentas.db", "/cuentas.db-wal"}) {
      std::ifstream in(dir + f, std::ios::binary);
      todo += std::string(std::istreambuf_iterator<char>(in), {});
    }
    return todo;
  }

  asio::io_context io;
  std::string dir;
  Ajustes ajustes;
  std::unique_ptr<Servicio> servicio;
  std::unique_ptr<ServidorHttp> http;
  std::uint16_t puerto = 0;
};

// A sign-in provider on loopback: exchanges "codigo-bueno" for an access token and describes one
// user with a verified address.
struct Proveedora {
  std::unique_ptr<ServidorHttp> http;
  int canjes = 0;
  // The handler captures `this`, so the object must stay where it was built, and `io` must outlive
  // it.
  Proveedora(asio::io_context& io) {
    http = std::make_unique<ServidorHttp>(
        io,
        [this](Peticion p) -> asio::awaitable<Respuesta> {
          Respuesta r;
          if (p.ruta == "/token") {
            auto f = campos_formulario(p.cuerpo);
            // Counts refused exchanges as well as successful ones.
            ++canjes;
            // The comma under the else joins both assignments, so a refusal sets status 400
            // together with its error body.
            if (f["code"] == "codigo-bueno" && f["client_secret"] == "secreto-cliente" &&
                f["client_id"] == "id-cliente")
              r.cuerpo = R"({"access_token":"acceso-1","token_type":"Bearer"})";
            else
              r.estado = 400, r.cuerpo = R"({"error":"invalid_grant"})";
          } else if (p.ruta == "/usuario") {
            r.cuerpo = R"({"sub":"g-777","email":"Gabi@Ejemplo.com","email_verified":true,"name":"Gabriela Gómez"})";
          } else {
            r.estado = 404;
          }
          co_return r;
        },
        [](const std::string&) { return std::size_t(65536); });
    http->escuchar("127.0.0.1", 0);
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(http->puerto()); }
};

// Points the bench's service at the fake provider for Google (restarting it on the same data).
inline void con_google(Banco& b, const Proveedora& prov) {
  Proveedor g;
  g.client_id = "id-cliente";
  g.client_secret = "secreto-cliente";
  g.autorizar = prov.base() + "/autorizar";
  g.token = prov.base() + "/token";
  g.usuario = prov.base() + "/usuario";
  g.alcance = "openid email";
  // Same order as in the destructor; the old service is gone before the new one opens the same
  // database.
  b.http.reset();
  b.servicio.reset();
  b.ajustes.proveedores["google"] = g;
  b.arrancar();
}

}  // namespace cuentas::prueba

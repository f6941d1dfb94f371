// lumarest-cuentas: the accounts web service. Serves until interrupted; with "--crear-codigo" it
// creates a redeemable code in the database and exits.
#include <boost/asio/signal_set.hpp>
#include <cstdio>

#include "accounts/cartero.h"
#include "accounts/servicio.h"
#include "platform/core/log.h"
#include "platform/core/options.h"

namespace opt = platform::options;

// Returns 0 after the help, a created code or a normal stop, 2 when the settings or the database
// fail to load, and 1 when the code can't be created or the address can't be listened on.
int main(int argc, char** argv) {
  opt::init(argc, argv);
  if (opt::has("--ayuda") || opt::has("--help")) {
    std::puts(
        "lumarest-cuentas [--puerto N] [--escuchar DIRECCION] [--datos CARPETA] [--config AJUSTES.json]\n"
        "                 [--secreto-archivo ARCHIVO] [--url-publica URL]\n"
        "lumarest-cuentas --datos CARPETA --crear-codigo CODIGO --premios '[{\"tipo\":\"auras\",\"n\":100}]'\n"
        "                 [--usos N] [--hasta UNIX]\n"
        "El secreto del servidor de juego se lee de LUMAREST_SECRETO o de --secreto-archivo.");
    return 0;
  }
  cuentas::Ajustes a;
  std::string error;
  if (!cuentas::cargar_ajustes(a, error)) {
    platform::log("[cuentas] ", error);
    return 2;
  }
  auto db = cuentas::abrir_sqlite(a.datos);
  if (!db) return 2;

  if (opt::has("--crear-codigo")) {
    auto premios = platform::json::parse(opt::value("--premios"));
    cuentas::Servicio s(a, std::move(db));
    // When the prizes don't parse, the short circuit skips crear_codigo, so *premios is not read
    // and error stays empty; the log line below uses that to pick its own message.
    if (!premios || !s.crear_codigo(opt::value("--crear-codigo"), *premios, opt::int_value("--usos", 0),
                                    opt::int_value("--hasta", 0), error)) {
      platform::log("[cuentas] ", error.empty() ? "Los premios deben ser una lista JSON." : error);
      return 1;
    }
    platform::log("[cuentas] ", "Código creado.");
    return 0;
  }

  boost::asio::io_context io;
  // The values needed later are copied here, because a is moved into servicio below and its
  // strings can't be relied on afterwards.
  bool sin_secreto = a.secreto.empty();
  std::string escuchar = a.escuchar;
  int puerto = a.puerto;
  cuentas::AjustesSmtp smtp = a.smtp;
  cuentas::Servicio servicio(std::move(a), std::move(db));
  // Both handlers hold servicio by reference, so it must be declared before http and destroyed
  // after it.
  cuentas::ServidorHttp http(
      io, [&](cuentas::Peticion p) { return servicio.atender(std::move(p)); },
      [&](const std::string& r) { return servicio.limite_cuerpo(r); });
  if (!http.escuchar(escuchar, std::uint16_t(puerto))) {
    platform::log("[cuentas] ", "No se pudo escuchar en " + escuchar + ":" + std::to_string(puerto) + ".");
    return 1;
  }
  // The port is asked of http once it listens, not taken from puerto: with port 0 the system picks
  // the number.
  servicio.usar_direccion("http://" + escuchar + ":" + std::to_string(http.puerto()));
  cuentas::Cartero cartero(io, servicio.almacen(), smtp);
  cartero.empezar();
  if (sin_secreto)
    platform::log("[cuentas] ", "Sin secreto del servidor de juego: las rutas internas quedan cerradas.");
  platform::log("[cuentas] ", "Escuchando en " + escuchar + ":" + std::to_string(http.puerto()) + ".");
  boost::asio::signal_set senales(io, SIGINT, SIGTERM);
  // Stopping io makes run() below return, and main then leaves through its normal exit with code
  // 0.
  senales.async_wait([&](auto, int) {
    platform::log("[cuentas] ", "Cerrando.");
    http.cerrar();
    io.stop();
  });
  io.run();
  return 0;
}

// The accounts service: routes, rules and replies. Every JSON route takes an object and answers an
// object with `ok` and `msg`; the browser pages (provider sign-in, e-mail confirmation, password
// reset) answer HTML. Storage stays behind `Almacen`.
#pragma once
#include <boost/asio/awaitable.hpp>
#include <map>
#include <memory>
#include <string>

#include "accounts/ajustes.h"
#include "accounts/almacen.h"
#include "accounts/http.h"
#include "platform/core/json.h"

namespace cuentas {

using platform::Json;

class Servicio {
 public:
  Servicio(Ajustes ajustes, std::unique_ptr<Almacen> almacen);
  ~Servicio();

  boost::asio::awaitable<Respuesta> atender(Peticion p);
  // Largest body accepted for a path.
  std::size_t limite_cuerpo(const std::string& ruta) const;

  // The JSON routes, reachable without HTTP (tests, operator commands). Status in `estado`.
  struct Resultado {
    int estado = 200;
    Json cuerpo;
    // The reply already written as JSON text (a stored save sent as it was kept); `cuerpo` is
    // then empty.
    std::string crudo;
  };
  boost::asio::awaitable<Resultado> ruta(const std::string& nombre, Json datos, const std::string& direccion);

  // Operator: creates a redeemable code. False with a message on refusal.
  bool crear_codigo(const std::string& codigo, const Json& premios, std::int64_t usos, std::int64_t hasta,
                    std::string& error);

  // The address links and provider returns use when no public address is set (the bound port).
  void usar_direccion(const std::string& base) {
    if (a_.url_publica.empty()) a_.url_publica = base;
  }

  Almacen& almacen() { return *db_; }
  const Ajustes& ajustes() const { return a_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> i_;
  Ajustes a_;
  std::unique_ptr<Almacen> db_;
};

// Folding of names and addresses for unique comparison.
std::string clave_nombre(const std::string& nombre);
std::string normalizar_correo(const std::string& correo);
bool nombre_valido(const std::string& nombre);

}  // namespace cuentas

// Routing of the registry requests ("cal_…") of one server: the per-connection rate limit, the two
// registries made on first use, prize cards confirmed by the accounts service, the tower-art place
// that only the accounts service may set, and the log lines. Keys and tokens are never logged.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/core/json.h"
#include "platform/core/task.h"
#include "red/stores/archivo.h"
#include "red/stores/clasificatoria_srv.h"
#include "red/stores/registro_cartas.h"
#include "red/stores/registro_productos.h"
#include "red/stores/social.h"

namespace red::tiendas {

class Registros {
 public:
  static constexpr std::size_t MAX_PEDIDOS = 30;
  static constexpr std::int64_t VENTANA_MS = 60000;

  struct Config {
    std::string carpeta;            // the server's per-user data folder
    bool productos_prueba = false;  // "--productos-prueba"
    bool limitar = true;            // apply the rate limit here (off when the caller already does)
    LlamadaCuentas cuentas;         // empty: no accounts service
    std::function<std::int64_t()> ahora_ms;
    Reloj reloj = reloj_del_sistema();
  };
  // Who sent the request, as the server knows it.
  struct Remitente {
    int id = 0;
    std::string nombre = "Jugador";  // the connection's name (its account's when signed in)
    std::string token;           // confirmed account token, empty for a guest
    std::function<bool()> vivo;  // whether the connection is still open after a wait
  };

  explicit Registros(Config c);

  // The answer to one registry request, or null when none is to be sent (the connection closed
  // while the accounts service was asked).
  platform::Task<Json> atender(Remitente r, Json m);
  // Rate limit alone (already applied by `atender`).
  bool admitir(int conexion);
  // A closed connection: forget its request times.
  void olvidar(int conexion);

  RegistroCartas& cartas();
  RegistroProductos& productos();

 private:
  Config cfg_;
  std::unique_ptr<RegistroCartas> cartas_;
  std::unique_ptr<RegistroProductos> productos_;
  std::map<int, Ventana> pedidos_;
};

std::string texto_nota(double n);

}  // namespace red::tiendas

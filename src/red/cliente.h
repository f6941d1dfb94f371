// The client node: the one WebSocket connection of a player's program to the game server, shared
// by every online screen and the match screen. Polled once per frame; received messages are
// sorted into module values (presence, rooms, server version), a queue and signals.
//
// Credentials: the account token ("cuenta") and the registry key ("llave") leave this program
// only towards the official game server or a server on this computer; in a message to any other
// address those fields are sent empty.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/json.h"
#include "platform/core/loop.h"
#include "platform/core/signal.h"
#include "platform/net/websocket.h"

namespace red {

class RedServidor;

inline constexpr std::size_t RECEPCION_CLIENTE = 4u << 20;
inline constexpr std::size_t ENVIO_CLIENTE = 1u << 20;

// Values of the client module, readable without the node.
namespace cliente {
extern platform::Json online;         // last "online" record; empty while not connected
extern std::string version_servidor;  // the server's version from the last "version"
extern platform::Json salas;          // last list of waiting rooms
// The address to connect to for a typed text (see the .cpp for the rules).
std::string a_url(std::string_view dir);
}  // namespace cliente

class RedCliente {
 public:
  // The one node of the process, made on first use.
  static RedCliente& obtener();
  // Frees the node (the next obtener makes a new one).
  static void liberar();
  // The node when one exists, else null (never makes one).
  static RedCliente* existente();

  RedCliente();
  ~RedCliente();

  std::unique_ptr<platform::net::WebSocket> ws;
  std::deque<platform::Json> cola;
  std::string estado = "nada";  // "nada", "conectando", "abierto", "cerrado"
  std::string url;
  std::unique_ptr<RedServidor> servidor_local;
  // The signed-in player's account token (empty when signed out).
  std::function<std::string()> token_cuenta;

  platform::Signal<> conectado;
  platform::Signal<platform::Json> mensaje;
  platform::Signal<std::string> cerrado;
  platform::Signal<platform::Json> online_cambio;
  platform::Signal<platform::Json> salas_cambio;

  void conectar(std::string_view dir);
  void enviar(platform::Json m);
  void cerrar();
  bool conectado_a(std::string_view dir) const;
  void observar(std::string_view dir);
  void _contar();
  std::optional<platform::Json> tomar();
  // Hosts a game in this process, listening on `direccion` (an address of this computer, or
  // "0.0.0.0" for all of them). The hosted server knows no accounts and keeps no stores: every
  // player is a guest. True when it listens (at once when one already does).
  bool iniciar_servidor_local(int puerto = 7777, const std::string& direccion = "127.0.0.1");
  // Whether the current address may receive the account token and registry key: the official
  // server, or a server on this computer that is not the game this process hosts.
  bool credenciales_permitidas() const;
  // Whether `url` reaches the game this process hosts.
  bool es_servidor_local(const std::string& url) const;

  void frame();

 private:
  void recibir(const platform::Json& m);
  platform::Loop::Process proc_;
  platform::Connection contar_conn_;
  bool contar_atado_ = false;
};

}  // namespace red

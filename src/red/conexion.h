// One connection of the game server (or a server bot seat, which has no socket).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/json.h"
#include "platform/net/websocket.h"

namespace red {

class Sala;

// Allowance of a peer: up to `maximo` at once, refilled at `por_segundo`; each admitted act takes
// one. Starts full.
struct Cubeta {
  double fichas = -1.0;
  double t = 0.0;
  bool tomar(double ahora, double por_segundo, double maximo);
};

struct Conexion {
  int id = 0;
  std::unique_ptr<platform::net::WebSocket> ws;  // none for a bot seat
  std::string nombre = "Jugador";
  platform::Json mazo = platform::Json::object();
  bool listo = false;
  bool observa = false;
  Sala* sala = nullptr;
  int asiento = -1;
  bool vivo = true;
  std::vector<double> pedidos_cal;
  std::string token;  // never logged
  std::int64_t cuenta_id = 0;
  platform::Json perfil = platform::Json::object();
  std::string llave;  // never logged
  double t_cola = 0.0;
  double espera_cola = 10.0;
  bool es_bot = false;
  Sala* mirando = nullptr;
  int nivel_bot = 1;
  std::string modo = "casual";
  int div_bot = 0;
  std::string pl;
  std::vector<double> tiempos_chat;
  bool identificando = false;  // an identification by "contar" waits for the accounts service
  // Pushes to every observer that have not reached this connection yet (see RedServidor::repartir).
  bool debe_presencia = false;
  bool debe_salas = false;
  std::string direccion;     // the peer's address, for limits shared by its connections
  bool con_trabajo = false;  // in the server's list of connections with something new this frame
  bool contada = false;      // counted in the presence record's `n`
  Cubeta mensajes;           // messages the peer may still send now
  Cubeta uniones;            // attempts to join a room by code
  long descartados = 0;      // messages dropped for going over the allowance
  bool lleno_avisado = false;

  // Sends the message as one text frame when the socket is open; a bot seat never sends. A peer
  // that lets its whole send buffer pile up is not reading: rather than drop a message and leave
  // it with a wrong picture of its match, the connection is closed (with one log line). False
  // when nothing was sent.
  bool enviar(const platform::Json& m);
  bool enviar_texto(std::string texto);
  bool abierta() const { return ws && ws->open(); }
};

using ConexionPtr = std::shared_ptr<Conexion>;

}  // namespace red

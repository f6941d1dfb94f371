// A room of the game server: two seats, the lobby's fields, and the life of the room up to its
// closing. The match itself is run by a subclass that overrides the match hooks (`empezar`,
// `mensaje`, `se_fue` during a match); the base class holds seats and ends when told to.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/json.h"
#include "platform/core/loop.h"
#include "red/conexion.h"

namespace red {

class RedServidor;

class Sala {
 public:
  explicit Sala(RedServidor& servidor) : servidor(servidor) {}
  virtual ~Sala();
  Sala(const Sala&) = delete;
  Sala& operator=(const Sala&) = delete;

  RedServidor& servidor;
  std::string codigo;
  bool publica = false;
  bool clasif = false;
  bool torneo = false;
  bool abierta = false;
  std::string creador;
  std::string adalid;
  bool empezada = false;
  bool terminada = false;
  std::array<ConexionPtr, 2> jugadores{};
  std::vector<ConexionPtr> espectadores;

  bool llena() const { return jugadores[0] && jugadores[1]; }
  bool vacia() const { return !jugadores[0] && !jugadores[1]; }
  // Seats the player (seat 0 when free, else seat 1); -1 when full. A full room starts at the end
  // of the frame.
  virtual int entrar(const ConexionPtr& c);
  // A seat leaves ("salió") or its socket closed ("desconexión"). Before the start the seat is
  // freed (an emptied room closes); during the match the other seat wins.
  virtual void se_fue(Conexion& c, const std::string& motivo);
  // A message of a seated connection that the server does not handle itself.
  virtual void mensaje(Conexion& c, const platform::Json& m);
  virtual void quitar_espectador(Conexion& c);
  // Takes a spectator from that seat's side; the number of spectators.
  virtual int agregar_espectador(const ConexionPtr& c, int asiento);
  // Whether a match engine runs here, and its round (the live list shows them).
  virtual bool tiene_motor() const { return false; }
  virtual int ronda() const { return 0; }

  // The match: the base room has none and only records who won.
  virtual void empezar();
  // Ends the match with the winner's seat (-1 nobody, 2 a draw); the room frees itself 5 s later.
  void terminar(int ganador);
  int ganador = -1;

 protected:
  platform::Timer liberar_;
  std::shared_ptr<bool> viva_ = std::make_shared<bool>(true);
  bool inicio_pedido_ = false;
};

}  // namespace red

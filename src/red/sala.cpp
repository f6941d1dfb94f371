/*
 * Seats two players, asks for the match to start once both seats are taken, and closes the room
 * some time after it ends. entrar() fills a seat and defers empezar(); se_fue() frees the seat
 * before the start or ends the match through terminar(), which sets the timer for closing.
 * Deferred calls can outlive the room, so they hold viva_ weakly and test it before touching
 * anything.
 */
#include "red/sala.h"

#include "platform/core/text.h"
#include "red/servidor.h"

namespace red {

using platform::Json;

Sala::~Sala() {
  *viva_ = false;
  // A connection that already sits in another room keeps its new seat.
  for (auto& j : jugadores)
    if (j && j->sala == this) {
      j->sala = nullptr;
      j->asiento = -1;
    }
  for (auto& e : espectadores)
    if (e && e->mirando == this) e->mirando = nullptr;
}

int Sala::entrar(const ConexionPtr& c) {
  if (llena() || !c) return -1;
  int asiento = jugadores[0] ? 1 : 0;
  jugadores[asiento] = c;
  c->sala = this;
  c->asiento = asiento;
  if (llena() && !inicio_pedido_) {
    inicio_pedido_ = true;
    std::weak_ptr<bool> viva = viva_;
    platform::Loop::get().call_deferred([this, viva] {
      auto v = viva.lock();
      if (!v || !*v || empezada || !llena()) {
        // A player left before the deferred call ran; clearing the flag lets the next full pair
        // ask again.
        if (v && *v) inicio_pedido_ = false;
        return;
      }
      empezar();
    });
  }
  return asiento;
}

void Sala::se_fue(Conexion& c, const std::string& motivo) {
  (void)motivo;
  if (c.sala != this || c.asiento < 0 || c.asiento > 1) return;
  if (terminada) return;
  if (empezada) {
    terminar(1 - c.asiento);
    return;
  }
  jugadores[c.asiento] = nullptr;
  c.sala = nullptr;
  c.asiento = -1;
  if (vacia()) {
    servidor.cerrar_sala(*this);  // frees this room: nothing may follow
    return;
  }
  servidor._enviar_salas();
}

void Sala::mensaje(Conexion&, const Json&) {}

void Sala::quitar_espectador(Conexion& c) {
  std::erase_if(espectadores, [&](const ConexionPtr& e) { return e.get() == &c; });
  if (c.mirando == this) c.mirando = nullptr;
}

int Sala::agregar_espectador(const ConexionPtr& c, int asiento) {
  (void)asiento;
  if (!c) return static_cast<int>(espectadores.size());
  if (c->mirando && c->mirando != this) c->mirando->quitar_espectador(*c);
  if (c->mirando != this) espectadores.push_back(c);
  c->mirando = this;
  return static_cast<int>(espectadores.size());
}

void Sala::empezar() {
  empezada = true;
  servidor._log(platform::fmt("Sala %s lista: %s vs %s.", {codigo, jugadores[0]->nombre, jugadores[1]->nombre}));
}

void Sala::terminar(int g) {
  if (terminada) return;
  terminada = true;
  ganador = g;
  std::weak_ptr<bool> viva = viva_;
  // Closing destroys the room and this timer with it, so the callback defers that step instead of
  // doing it while the timer is still running it.
  liberar_.start(
      5.0,
      [this, viva] {
        platform::Loop::get().call_deferred([this, viva] {
          auto v = viva.lock();
          if (!v || !*v) return;
          for (auto& j : jugadores)
            if (j && j->sala == this) {
              j->sala = nullptr;
              j->asiento = -1;
            }
          servidor.cerrar_sala(*this);
        });
      },
      false, true);
}

}  // namespace red

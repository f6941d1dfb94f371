// The match tracker: listens to the events of one match for the player's seat and, at the end,
// builds the flat summary that the missions read.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/core/json.h"
#include "platform/core/signal.h"

namespace engine {
class Game;
}

class Seguimiento {
 public:
  using Json = platform::Json;

  // What the tracker needs to know about the card of an event.
  struct Carta {
    std::string id;
    bool unidad = false;
    bool elite = false;
    std::vector<std::string> palabras;  // keywords it has now
    std::vector<std::string> ideales;   // of its card record
  };

  explicit Seguimiento(int propio) : propio_(propio) {}
  // Listens to the match's events for the seat `propio` until the tracker is dropped.
  Seguimiento(engine::Game& g, int propio);
  Seguimiento(const Seguimiento&) = delete;
  Seguimiento& operator=(const Seguimiento&) = delete;

  // One match event: its type and details as the engine raises them. `carta` describes the card of
  // "jugar" and "ataque"; `vida_propia` is the player's life after the event (-1: unknown).
  void evento(const std::string& tipo, const Json& d, const Carta* carta = nullptr, int vida_propia = -1);

  Json resumen(bool gano, const std::string& mazo, const std::vector<std::string>& ideales, const std::string& adalid,
               bool propio, int racha) const;

  // A card description from the catalogue (for hosts that know only the id and the copy).
  static Carta carta_de(const std::string& id, bool elite);

 private:
  void sumar(const std::string& k, int n = 1) { cont_[k] += n; }

  int propio_;
  platform::ScopedConnection conexion_;
  std::map<std::string, int> cont_;
  bool dia_ = true;
  int first_ = 0;
  bool sorteo_ = false;
  int turnos_ = 0;
  int batallas_turno_ = 0, mejor_turno_ = 0;
  int vida_minima_ = 10;
  int vida_ = 10;
};

// The server's ranked-ladder store: one record per signed-in account (clasificatoria.json), the
// season clock, the "rango" and "ranking" answers, the application of a ranked result, and the
// weekend-challenge verdict passed on to the player.
//
// Records are changed in memory and the whole store is written after each ranked result. A write
// that fails is logged and retried at the next change (or by `reintentar`, which the server may
// call from its frame loop); the results stay in memory meanwhile.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/json.h"
#include "platform/core/task.h"
#include "red/stores/archivo.h"

namespace red::tiendas {

class TiendaClasif {
 public:
  static constexpr std::size_t MAX_RANKING = 50;

  // `ruta` is clasificatoria.json in the server's per-user data folder.
  explicit TiendaClasif(std::string ruta, Reloj reloj = reloj_del_sistema());

  // Reads the file (the first start writes it at once) and logs the summary line.
  void cargar();
  bool guardar();
  bool reintentar();  // writes again when a write is pending

  int temporada() const;
  // The record of an account, made when missing, completed and brought to the current season.
  Json& estado(std::int64_t cuenta, const std::string& nombre);
  // The division shown for a seat: 0 without an account.
  int division(std::int64_t cuenta, const std::string& nombre);
  int division(std::int64_t cuenta);  // keeps the name last stored
  int posicion_gm(std::int64_t cuenta) const;

  // The "rango" message for an account; `resultado` only right after a ranked match.
  Json rango(std::int64_t cuenta, const std::string& nombre, bool abierta, const Json& resultado = nullptr);
  Json ranking() const;

  // Dispatch of "rango" and "ranking": the answer, or nothing (a guest's "rango").
  std::optional<Json> atender(std::int64_t cuenta, const std::string& nombre, const Json& m, bool abierta);

  // One seat of a finished ranked match.
  struct Asiento {
    std::int64_t cuenta = 0;  // 0: a guest
    std::string nombre;
    bool es_bot = false;
    bool presente = true;  // false: the seat is empty
  };
  // Applies the result of a match won by seat `ganador` (0 or 1); the "rango" message for each
  // seat that has a record (nothing for skipped seats). The store is written once.
  std::vector<std::optional<Json>> aplicar(const std::vector<Asiento>& asientos, int ganador, bool abierta);

  const Json& jugadores() const { return jugadores_; }
  std::int64_t inicio() const { return inicio_; }
  const ArchivoTienda& archivo() const { return archivo_; }

 private:
  ArchivoTienda archivo_;
  Reloj reloj_;
  Json jugadores_ = Json::object();
  std::int64_t inicio_ = 0;
};

// The accounts-service call the challenge result needs: a route and a body to a reply record.
using LlamadaCuentas = std::function<platform::Task<Json>(std::string ruta, Json cuerpo)>;

// Weekend-challenge result of one seat: asks "interno/torneo" and gives the "torneo_res" message
// to send (nothing when the reply does not hold `contada`). Logs the verdict line.
platform::Task<std::optional<Json>> resultado_torneo(LlamadaCuentas cuentas, std::string token, std::string nombre,
                                                     bool gano, std::string motivo, int rondas);

}  // namespace red::tiendas

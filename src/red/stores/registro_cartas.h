// The registry of graded cards: one copy of a card version with a grade and a unique code that
// names its owner. Owners are known only by the SHA-256 digest of the key their client sends with
// each request; the key itself is never stored or logged.
//
// The registry lives whole in memory and is written to its file after every change. A change
// whose write fails is undone in memory and answered as an error, so a player is never told that
// something was done that the disk does not hold.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/json.h"
#include "red/stores/archivo.h"

namespace red::tiendas {

class RegistroCartas {
 public:
  static constexpr std::string_view LETRAS = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  static const std::vector<std::string> VERSIONES;
  static const std::vector<std::string> ALTERNATIVAS;
  static constexpr double NOTA_S = 11.0;
  static constexpr int MAX_POR_VERSION = 40;
  static constexpr int MAX_AVISOS = 30;
  static constexpr std::size_t MIN_LLAVE = 24;
  static const std::vector<std::pair<double, double>> NOTAS;      // grade, weight
  static const std::vector<std::pair<double, double>> NOTAS_ALT;  // grade, weight

  // `ruta` is calificadas.json in the server's per-user data folder.
  explicit RegistroCartas(std::string ruta, Reloj reloj = reloj_del_sistema());

  // Serves every graded-card request but "cal_premio"; the reply carries the request's "pid".
  Json atender(const Json& m);
  // A prize card for the key, made once per origin ("buzon:<id>"). {} when it could not be stored.
  Json premio(const std::string& llave, const std::string& nombre, const Json& p, const std::string& origen);
  Json publica(const std::string& codigo, const std::string& llave = "") const;
  Json cartas_de(const std::string& llave) const;
  static std::string dueno_de(const std::string& llave);

  // A grade rolled from a table with `u` uniform in [0, 1).
  static double nota_de_tabla(const std::vector<std::pair<double, double>>& tabla, double u);

  const Json& datos() const { return datos_; }
  const ArchivoTienda& archivo() const { return archivo_; }

 private:
  void cargar();
  bool guardar();
  std::string codigo_nuevo() const;
  double nota(const std::string& version) const;
  Json error(const Json& m, const std::string& msg) const;
  Json con_pid(const Json& m, Json r) const;

  ArchivoTienda archivo_;
  Reloj reloj_;
  Json datos_;
};

}  // namespace red::tiendas

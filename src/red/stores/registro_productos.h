// The registry of sealed products: packs, bundles of 6 packs, boxes of 12 packs and cases of 12
// boxes, each under a unique code with an owner known only by the SHA-256 digest of its key.
// Products are given, claimed, opened (a pack into its cards, the others into new sealed
// products) and verified; every change is written to an audit log kept inside the file.
//
// Pack contents come from the pack rules, run against counters kept per owner so that the pity
// guarantees hold per owner. As with graded cards, a change whose write fails is undone and
// answered as an error.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/json.h"
#include "platform/core/rng.h"
#include "red/stores/archivo.h"

namespace red::tiendas {

class RegistroProductos {
 public:
  static const std::vector<std::string> TIPOS;
  static constexpr std::string_view LETRAS = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";
  static constexpr std::size_t MAX_REGISTRO = 20000;
  static constexpr int MAX_AVISOS = 30;
  static constexpr std::size_t MIN_LLAVE = 24;
  static std::string PREFIJO(const std::string& tipo);

  // `ruta` is productos.json in the server's per-user data folder.
  explicit RegistroProductos(std::string ruta, Reloj reloj = reloj_del_sistema());

  Json atender(const Json& m, bool permitir_prueba = false);
  // A new sealed product for the key; {} for a type outside TIPOS or when it could not be stored.
  Json agregar(const std::string& llave, const std::string& nombre, const std::string& tipo);
  Json mios(const std::string& llave) const;
  Json publica(const std::string& codigo, const std::string& llave = "") const;
  static std::string dueno_de(const std::string& llave);

  const Json& datos() const { return datos_; }
  const ArchivoTienda& archivo() const { return archivo_; }
  // Pack draws (not codes) use this generator; tests may seed it.
  platform::Rng rng;

 private:
  void cargar();
  std::string codigo_nuevo(const std::string& tipo) const;
  void anotar(const std::string& codigo, const std::string& que, Json detalle);
  std::string crear(const std::string& tipo, const std::string& dueno, const std::string& nombre,
                    const std::string& edicion, const std::string& etapa, const std::string& fecha, Json origen);
  Json abrir(const Json& m, const std::string& codigo, const std::string& llave);
  Json error(const Json& m, const std::string& msg) const;

  ArchivoTienda archivo_;
  Reloj reloj_;
  Json datos_;
};

}  // namespace red::tiendas

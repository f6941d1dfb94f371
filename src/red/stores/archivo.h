// The file behind one server store: a whole JSON document read once at start-up and rewritten
// whole after each change.
//
// Data safety: every write goes through platform::paths::write_atomic (temporary file, fsync,
// rename), so the disk always holds the previous document or the new one. A file that exists but
// cannot be read as the store's document is never overwritten: it is renamed aside to
// "<name>.ilegible-<unix time>", a line is logged, and the store starts empty. When even that
// rename fails, the store refuses every write for the rest of the run rather than destroy it.
// Temporary files left behind by an interrupted write are removed at start-up. A failed write is
// logged and reported to the caller; `pendiente` stays set until a later write succeeds.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/json.h"

namespace red::tiendas {

using platform::Json;

// Current Unix time in seconds; stores take one so that tests can move time.
using Reloj = std::function<std::int64_t()>;
Reloj reloj_del_sistema();

class ArchivoTienda {
 public:
  ArchivoTienda(std::string ruta, Reloj reloj);

  // The stored document when the file exists and `valido` accepts it; an empty object otherwise
  // (the unreadable file set aside first).
  Json cargar(const std::function<bool(const Json&)>& valido);
  // Writes the document; false (logged) when the write failed or writes are refused.
  bool guardar(const Json& doc);

  const std::string& ruta() const { return ruta_; }
  bool pendiente() const { return pendiente_; }
  bool bloqueado() const { return bloqueado_; }
  // Where the last unreadable file was set aside (empty when none was).
  const std::string& apartado() const { return apartado_; }

 private:
  void limpiar_temporales();
  std::string ruta_;
  Reloj reloj_;
  bool pendiente_ = false;
  bool bloqueado_ = false;
  std::string apartado_;
};

// Small text helpers shared by the stores.
std::string recortar(const std::string& s, std::size_t max_cp);  // at most max_cp code points
std::string normalizar_codigo(const std::string& s);             // trimmed, upper case
std::string fecha_utc(std::int64_t t);                           // 2026-12-31
std::string fecha_hora_utc(std::int64_t t);                      // 2026-12-31T01:30:00
// "<prefijo>-XXXX-XXXX": groups of four symbols (two unless told) drawn from `letras` with the
// secure random source.
std::string codigo_seguro(const std::string& prefijo, std::string_view letras, int grupos = 2);
// A one-time code for giving an item away: four groups after the item's own prefix (80 bits),
// so that it cannot be guessed and never looks like the item's public code. Stores keep only its
// digest (`digesto_regalo`).
inline std::string codigo_regalo(const std::string& prefijo, std::string_view letras) {
  return codigo_seguro(prefijo, letras, 4);
}
std::string digesto_regalo(const std::string& codigo);
// The code of the item of `registros` ({code: record}) given away with that gift code: its
// digest matches and the item is still in the giving state `estado`; empty when none is.
std::string dado_con(const Json& registros, const std::string& regalo, std::string_view estado);
// Uniform in [0, 1) from the secure random source.
double azar_seguro();

void log_servidor(std::string_view texto);

}  // namespace red::tiendas

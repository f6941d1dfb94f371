// The weekend challenge's calendar: when it runs, its 4-hour blocks and its featured Adalid, all
// from the operator's schedule in the schedule's own time zone.
#pragma once
#include <cstdint>
#include <string>

#include "accounts/ajustes.h"

namespace cuentas {

struct Calendario {
  bool activo = false;
  std::int64_t inicio = 0;  // start of the running challenge, or of the next one
  std::int64_t fin = 0;
  std::int64_t bloque = 0;  // index of the current block while running
  std::int64_t bloque_inicio = 0;
  std::int64_t bloque_fin = 0;
  std::string bloque_txt;
  std::string fechas;
  std::string adalid;
  std::string nombre_adalid;
};

Calendario calendario(const AjustesReto& r, std::int64_t ahora);
std::string nombre_adalid(const AjustesReto& r, const std::string& id);

}  // namespace cuentas

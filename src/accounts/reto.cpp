/*
 * Works out, from the schedule and a given time, which weekly challenge is running or comes next,
 * with its block, its dates and its featured id. All instants are UNIX seconds; the zone offset is
 * added to find local days and to write texts, and taken off again for stored times. Nothing is
 * kept between calls, so the same input gives the same calendar.
 */
#include "accounts/reto.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/clock.h"
#include "platform/core/text.h"

namespace cuentas {

namespace {

const char* const MESES[] = {"enero", "febrero", "marzo",      "abril",   "mayo",      "junio",
                             "julio", "agosto",  "septiembre", "octubre", "noviembre", "diciembre"};
const char* const DIAS[] = {"domingo", "lunes", "martes", "miércoles", "jueves", "viernes", "sábado"};

// Rounds down where plain division rounds toward zero: -1 by 7 gives -1, not 0. b must not be
// zero.
std::int64_t piso_div(std::int64_t a, std::int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

std::string texto_fechas(std::int64_t ini_local, std::int64_t fin_local) {
  auto a = platform::clock::civil_from_local(ini_local);
  auto b = platform::clock::civil_from_local(fin_local);
  if (a.month == b.month) return std::to_string(a.day) + " al " + std::to_string(b.day) + " de " + MESES[b.month - 1];
  return std::to_string(a.day) + " de " + MESES[a.month - 1] + " al " + std::to_string(b.day) + " de " +
         MESES[b.month - 1];
}

}  // namespace

std::string nombre_adalid(const AjustesReto& r, const std::string& id) {
  for (auto& [k, v] : r.adalides)
    if (k == id && !v.empty()) return v;
  return platform::id_en_palabras(id);
}

Calendario calendario(const AjustesReto& r, std::int64_t ahora) {
  Calendario k;
  const std::int64_t zona = std::int64_t(r.zona_minutos) * 60;
  const std::int64_t semana = 7 * 86400;
  const std::int64_t dur = std::max(1, r.duracion_horas) * std::int64_t(3600);
  const std::int64_t bh = std::max(1, r.horas_bloque) * std::int64_t(3600);
  std::int64_t local = ahora + zona;
  std::int64_t dia = piso_div(local, 86400);
  int iso = int(((dia + 3) % 7 + 7) % 7) + 1;  // 1970-01-01 was a Thursday
  // Goes back to the latest start day, today included: on Tuesday (2) with a Friday start (5), (2
  // - 5 + 7) % 7 is 4 days.
  std::int64_t dia_inicio = dia - ((iso - std::clamp(r.dia_inicio, 1, 7) + 7) % 7);
  std::int64_t ini = dia_inicio * 86400 + std::int64_t(r.hora_inicio) * 3600 - zona;
  // Before the start hour on the start day, last week's run is tried first, as it may still be
  // going; the next line moves on if it has ended.
  if (ini > ahora) ini -= semana;
  if (ahora >= ini + dur) ini += semana;
  k.inicio = ini;
  k.fin = ini + dur;
  k.activo = ahora >= k.inicio && ahora < k.fin;
  // fin is exclusive, so a run ending on Monday at 00:00 is shown as ending on Sunday.
  k.fechas = texto_fechas(k.inicio + zona, k.fin - 1 + zona);
  if (!r.adalides.empty()) {
    std::int64_t n = std::int64_t(r.adalides.size());
    // Consecutive weeks take consecutive entries and wrap around at the end of the list.
    std::int64_t i = ((piso_div(k.inicio, semana)) % n + n) % n;
    k.adalid = r.adalides[size_t(i)].first;
    k.nombre_adalid = nombre_adalid(r, k.adalid);
  }
  // Rounds up: 50 hours in blocks of 4 make 13, and the last block is cut short at fin.
  std::int64_t bloques = (dur + bh - 1) / bh;
  if (k.activo) {
    k.bloque = (ahora - k.inicio) / bh;
    k.bloque_inicio = k.inicio + k.bloque * bh;
    k.bloque_fin = std::min(k.bloque_inicio + bh, k.fin);
    auto a = platform::clock::civil_from_local(k.bloque_inicio + zona);
    auto b = platform::clock::civil_from_local(k.bloque_fin + zona);
    char buf[160];
    std::snprintf(buf, sizeof buf, "Bloque %lld de %lld · %s %02d:%02d a %02d:%02d", (long long)(k.bloque + 1),
                  (long long)bloques, DIAS[a.weekday], a.hour, a.minute, b.hour, b.minute);
    k.bloque_txt = buf;
  } else {
    k.bloque_inicio = k.bloque_fin = 0;
  }
  return k;
}

}  // namespace cuentas

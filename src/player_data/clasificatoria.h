// Ranked-ladder arithmetic over one player's ranked record: divisions and names, points for wins
// and losses, the streak bonus, the protection before a demotion, Grand Master points, 91-day
// seasons, pairing rules and a bot opponent's division and level. No state besides the table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/json.h"
#include "platform/core/rng.h"

namespace Clasificatoria {

using platform::Json;

struct Rango {
  std::string nombre;
  int divisiones, requisito, perdida;
};
extern const std::vector<Rango> RANGOS;
inline constexpr int GRAN_MAESTRO = 29;
inline constexpr int REQ_GRAN_MAESTRO = 250;
inline constexpr int PERDIDA_GM = 20;
extern const std::vector<std::string> ROMANOS;
inline constexpr int DIAS_TEMPORADA = 91;
inline constexpr int BAJA_TEMPORADA = 5;

struct Division {
  int rango, numero, requisito, perdida;
};
const std::vector<Division>& tabla();
Json nuevo();

int rango(int div);
int numero(int div);
std::string nombre_rango(int div);
std::string nombre(int div);
std::string nombre_tr(int div);
int requisito(int div);
int perdida(int div);
bool division_base(int div);
int puntos_por_victoria(int racha);

struct Resultado {
  int delta = 0;
  bool ascenso = false, cambio_rango = false, gran_maestro = false, descenso = false, proteccion = false;
  Json a_json() const;
};
Resultado ganar(Json& r);
Resultado perder(Json& r);

std::vector<int> rangos_permitidos(int div);
bool pueden_jugar(int a, int b);
int prioridad(int a, int b);

int temporada_de(std::int64_t inicio, std::int64_t ahora);
std::int64_t fin_temporada(std::int64_t inicio, int temporada);
void cambiar_temporada(Json& r, int actual);

int division_bot(int div, platform::Rng& rng = platform::global_rng());
int nivel_bot(int div, platform::Rng& rng = platform::global_rng());

}  // namespace Clasificatoria

// Timed missions (three slots, one per difficulty, renewed at every 4-hour boundary of local time)
// and permanent collection missions with cosmetic prizes, both kept in the profile and fed by the
// summary of each finished match. Every operation that changes the profile saves it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/json.h"

namespace Misiones {

using platform::Json;

extern const std::vector<std::string> DIFS;
std::string NOMBRE_DIF(const std::string& dif);
int RECOMPENSA(const std::string& dif);
inline constexpr int PERIODO_H = 4;

struct Definicion {
  std::string id, texto, tipo, clave;  // tipo: "partida" or "acum"
  int n = 0;
  std::string ideal;
  bool vacia() const { return id.empty(); }
};
const std::vector<Definicion>& LISTA(const std::string& dif);
Definicion definicion(const std::string& id);

std::int64_t ahora();
std::int64_t proximo_cambio(const std::string& dif = "facil");
std::string hoy();
std::string texto_tiempo(std::int64_t segundos);

Json actualizar();
bool reclamable(const std::string& dif);
bool hay_reclamable();
int reclamar(const std::string& dif);
bool puede_cambiar();
bool cambiar(const std::string& dif);
int tomar_auto();
Json registrar(const Json& resumen);

struct FilaColeccion {
  std::string id, texto, dif, clave;
  int n = 0;
  std::string premio_tipo, premio_id;  // "dorso", "arte" or "pegatina"
};
const std::vector<FilaColeccion>& coleccion_todas();
struct Avance {
  int prog = 0, n = 0;
  bool hecho = false;
};
Avance avance_coleccion(const FilaColeccion& fila);
std::string nombre_premio(const FilaColeccion& fila);
std::string nombre_pegatina(const std::string& id);
Json registrar_coleccion(const Json& resumen);

// Tests: forget the cached tables read from data files.
void reiniciar_para_pruebas();

}  // namespace Misiones

// Ungraded copies the player owns of each version of each card, kept in the profile under
// `coleccion_cartas` ("<card>|<version>" -> count, always at least 1). Keeps alternate-art unlocks
// in step with ownership and raises the new-card notice the first time a version arrives.
#pragma once

#include <string>
#include <vector>

#include "platform/core/json.h"

namespace Coleccion {

using platform::Json;

extern const std::vector<std::string> VERSIONES;         // b e ef d a alt alt_f m t
int ORDEN(const std::string& version);                   // display rank, 9 when unknown
std::string nombre_version(const std::string& version);  // name used in the new-card notice

std::string clave(const std::string& carta, const std::string& version);
int copias(const std::string& carta, const std::string& version);
// Adds n copies (negative removes; never below 0). Returns whether the save (if any) succeeded.
bool sumar(const std::string& carta, const std::string& version, int n = 1, bool guardar = true);
std::string version_de_sobre(const std::string& rareza);
bool sumar_sobre(const Json& cartas);
std::string arte_mision_de(const std::string& carta);
void migrar();

struct Entrada {
  std::string carta, version;
  int copias = 0;
  Json calificadas = Json::array();
};
std::vector<Entrada> entradas(const Json& calificadas);
bool refrescar_arte(const std::string& carta, const std::string& version, const Json& calificadas);
Json& _dic();

}  // namespace Coleccion

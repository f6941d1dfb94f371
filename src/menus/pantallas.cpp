/*
 * Keeps one map from name to factory for the process: registering a name again replaces its
 * factory, and an empty factory counts as no screen.
 */
#include "menus/pantallas.h"

#include <map>

namespace menus {

namespace {
std::map<std::string, Fabrica, std::less<>>& registro() {
  static std::map<std::string, Fabrica, std::less<>> r;
  return r;
}
}  // namespace

bool es_nombre_abrir(std::string_view nombre) {
  for (const char* n : NOMBRES_ABRIR)
    if (nombre == n) return true;
  return false;
}

void registrar_pantalla(const std::string& nombre, Fabrica f) {
  registro()[nombre] = std::move(f);
}

// The pointer refers into the map, so it ends with olvidar_pantallas().
const Fabrica* fabrica_pantalla(std::string_view nombre) {
  auto it = registro().find(nombre);
  return it == registro().end() || !it->second ? nullptr : &it->second;
}

bool hay_pantalla(std::string_view nombre) {
  return fabrica_pantalla(nombre) != nullptr;
}

void olvidar_pantallas() {
  registro().clear();
}

}  // namespace menus

/*
 * Fetches pictures from the texture cache and keeps a process-wide set of paths already reported,
 * which `textura` consults before logging.
 */
#include "ui_kit/recursos.h"

#include <set>

#include "platform/core/log.h"

namespace recursos {
namespace {
// The transparent comparator lets `find` take a string_view, so a repeated miss builds no string
// here.
std::set<std::string, std::less<>>& avisados() {
  static std::set<std::string, std::less<>> s;
  return s;
}
}  // namespace

platform::gfx::TexturePtr textura(std::string_view ruta) {
  auto t = platform::gfx::texture_cache::get(ruta);
  if (!t && !ruta.empty() && avisados().find(ruta) == avisados().end()) {
    avisados().emplace(ruta);
    platform::log("[kit] ", "falta la imagen " + std::string(ruta));
  }
  return t;
}

bool existe(std::string_view ruta) {
  return !ruta.empty() && platform::gfx::texture_cache::exists(ruta);
}

void olvidar_para_pruebas() {
  avisados().clear();
}

}  // namespace recursos

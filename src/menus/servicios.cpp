#include "menus/servicios.h"

#include <memory>

#include "platform/ui/window.h"
#include "player_data/ui/contador_fps.h"
#include "red/config.h"

#ifndef LMR_VERSION
#define LMR_VERSION "0.0.0"
#endif

namespace menus {

const char* version_proyecto() {
  return LMR_VERSION[0] ? LMR_VERSION : "0.0.0";
}

std::string& base_descargas() {
  static std::string b = red::config::DESCARGAS();
  return b;
}
std::string& servidor_juego() {
  static std::string s = red::config::SERVIDOR();
  return s;
}

Ajustes::Destino& destino_ajustes() {
  static std::unique_ptr<AjustesUI::DestinoVentana> d;
  if (!d) d = std::make_unique<AjustesUI::DestinoVentana>(platform::ui::Window::current());
  return *d;
}

}  // namespace menus

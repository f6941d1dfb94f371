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
  // Made again for the window open now: a window closed and another opened (a program that
  // shows two in turn) must not leave the settings working on the one that is gone.
  static std::unique_ptr<AjustesUI::DestinoVentana> d;
  platform::ui::Window* w = platform::ui::Window::current();
  if (!d || !d->de(w)) {
    d.reset();
    d = std::make_unique<AjustesUI::DestinoVentana>(w);
  }
  return *d;
}

}  // namespace menus

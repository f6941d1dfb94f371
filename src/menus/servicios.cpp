#include "menus/servicios.h"

#include <memory>

#include "match/main_screen.h"
#include "menus/arranque.h"
#include "menus/main_menu.h"
#include "platform/ui/tree.h"
#include "platform/ui/window.h"
#include "player_data/ui/contador_fps.h"
#include "red/config.h"

#ifndef LMR_VERSION
#define LMR_VERSION "0.0.0"
#endif

namespace menus {

void registrar_escenas() {
  static bool hecho = false;
  if (hecho) return;
  hecho = true;
  platform::ui::register_scene(ESCENA_ARRANQUE, [] { return std::make_unique<Arranque>(); });
  platform::ui::register_scene(ESCENA_MENU, [] { return std::make_unique<MenuPrincipal>(); });
  platform::ui::register_scene(ESCENA_PARTIDA, [] { return std::make_unique<match::Main>(); });
}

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

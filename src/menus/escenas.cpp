/*
 * Registers a factory under each scene path, guarded by a static flag, so that a scene object is
 * made when its factory is called and not during registration.
 */
#include "menus/escenas.h"

#include <memory>

#include "match/main_screen.h"
#include "menus/arranque.h"
#include "menus/main_menu.h"
#include "menus/servicios.h"
#include "platform/ui/tree.h"

namespace menus {

void registrar_escenas() {
  static bool hecho = false;
  if (hecho) return;
  hecho = true;
  platform::ui::register_scene(ESCENA_ARRANQUE, [] { return std::make_unique<Arranque>(); });
  platform::ui::register_scene(ESCENA_MENU, [] { return std::make_unique<MenuPrincipal>(); });
  platform::ui::register_scene(ESCENA_PARTIDA, [] { return std::make_unique<match::Main>(); });
}

}  // namespace menus

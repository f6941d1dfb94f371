// The online screens in the main menu's table of screens: "red" (rooms; "invitar" {id, nombre}
// creates a closed room that invites that friend, "unir" joins a room code), "busqueda" (search,
// from the launcher's fields), "clasificatoria", "torneo" and "amigos". Each screen reaches the menu
// through `menu_de`, which holds the menu weakly: a call made after the menu left does nothing.
#pragma once

#include "screens_red/menu_red.h"

namespace menus {
class MenuPrincipal;
}

namespace pantallas_red {

// Registers the factories (once per process; later calls do nothing).
void registrar();
MenuRed menu_de(menus::MenuPrincipal* m);

}  // namespace pantallas_red

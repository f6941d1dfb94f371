// The program's three top-level scenes under their paths (servicios.h): the boot screen, the main
// menu and the match screen, so that a scene change by path (the wipe, the boot screen's hand-over,
// the match's way back) finds them.
#pragma once

namespace menus {

// Registers them once; later calls do nothing.
void registrar_escenas();

}  // namespace menus

// What the start-up screens share: the paths of the three top-level scenes, the
// addresses the client's own requests go to (the build's endpoints; tests point them at servers
// of their own), the program's version, and the settings target of the running program.
#pragma once

#include <string>

#include "player_data/ajustes.h"

namespace menus {

// Paths of the top-level scenes (platform::ui::register_scene; escenas.h registers them).
inline constexpr const char* ESCENA_ARRANQUE = "scenes/Arranque";
inline constexpr const char* ESCENA_MENU = "scenes/MainMenu";
inline constexpr const char* ESCENA_PARTIDA = "scenes/Main";

// The program's own version as the project states it ("0.0.0" when the build does not say).
const char* version_proyecto();

// The update download host (red::config::DESCARGAS) and the official game server
// (red::config::SERVIDOR, empty in a build without one). Writable: tests use their own.
std::string& base_descargas();
std::string& servidor_juego();

// The settings target of this process: the open window, or none in a headless run. Made on first
// use and kept for the process (it follows the window's focus).
Ajustes::Destino& destino_ajustes();

}  // namespace menus

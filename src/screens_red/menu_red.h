// What the online screens and the friends dock use of the main menu. The menu fills it when it
// opens one of them; a screen opened on its own (tests, a host without the menu) leaves members
// empty, and the controls that need an empty member do nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/json.h"
#include "platform/gfx/geometry.h"

namespace pantallas_red {

struct MenuRed {
  // The active deck record {nombre, adalid, dominio, cartas, propio}.
  std::function<platform::Json()> mazo_activo;
  // The ranked search and the challenge's quick match (each asks for an account first).
  std::function<void()> buscar_clasif;
  std::function<void()> buscar_torneo;
  // Opens the rooms screen with a closed room that invites that friend.
  std::function<void(std::int64_t id, const std::string& nombre)> invitar_amigo;
  // Opens a screen of the menu by name ("cuenta", ...).
  std::function<void(const std::string& nombre)> abrir;
  // Closes the open screen and opens the rooms screen joining that room code.
  std::function<void(const std::string& codigo)> unir_sala;
  // Shows a toast over the menu's current view (the hub's, when it has one).
  std::function<void(const std::string& texto, platform::gfx::Color col)> aviso;
};

}  // namespace pantallas_red

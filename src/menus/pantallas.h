// The screens the main menu opens by name, and the screens its launchers open. Screens belong to
// the subsystems above the menus (player screens, collection, online screens): each registers a
// factory here at start-up, and the menu builds it on demand, lays it over itself and records it
// as the open screen. A name without a registered screen opens nothing.
//
// Names: those of `_abrir` (NOMBRES_ABRIR), and the launchers' "busqueda" (search), "red" (rooms),
// "clasificatoria" (ranked), "torneo" (weekend challenge), "torres" (towers) and "hub" (the
// desktop hub, built over the menu rather than opened in front of it).
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/json.h"
#include "platform/ui/control.h"

namespace menus {

class MenuPrincipal;

// What the opener hands a screen before it is shown.
struct Apertura {
  MenuPrincipal* menu = nullptr;
  // Fields set by the opener: "mazo" (active deck record), "modo_red", "red_mazo", "red_direccion",
  // "modo_clasif", "modo_torneo" (search); "motivo", "cerrar_al_entrar" (account); "invitar"
  // {id, nombre} and "unir" (room code) (rooms).
  platform::Json campos = platform::Json::object();
  // A callable the screen runs: `al_entrar` (account screen), `al_tutorial` (learn chooser).
  std::function<void()> accion;
};
using Fabrica = std::function<std::unique_ptr<platform::ui::Control>(const Apertura&)>;

inline constexpr std::array<const char*, 12> NOMBRES_ABRIR = {
    "perfil", "misiones", "mazos",  "coleccion", "vitrina", "novedades",
    "ajustes", "cuenta",  "amigos", "sobres",    "aprende", "manual"};
bool es_nombre_abrir(std::string_view nombre);

void registrar_pantalla(const std::string& nombre, Fabrica f);
// The factory of that name, or null.
const Fabrica* fabrica_pantalla(std::string_view nombre);
bool hay_pantalla(std::string_view nombre);
// Tests: forget every registration (the built-in news screen stays).
void olvidar_pantallas();

}  // namespace menus

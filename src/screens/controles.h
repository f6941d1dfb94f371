// The controls table (`controles`): which gesture or button does what, in the match and in the
// menus. It fills a given container (the settings screen's section) or opens as a modal screen of
// its own (from the in-match quick settings). The texts are Spanish catalogue keys, translated as
// they are shown.
#pragma once

#include <array>

#include "platform/ui/containers.h"
#include "platform/ui/control.h"

namespace controles {

namespace ui = platform::ui;

struct Fila {
  const char* control;
  const char* accion;
};
struct Grupo {
  const char* titulo;
  const Fila* filas;
  int n;
};

// The two groups, "En la partida" then "En los menús", each with its rows in order.
extern const std::array<Grupo, 2> LISTA;

// The width of the control column at the interface's base scale; its texts wrap inside it.
inline constexpr float ANCHO_CONTROL = 300;

// Adds the whole table to the container: per group a section heading, then one line per row, the
// control in gold at the left and the action in cream taking the rest, both of size `tam`.
void llenar(ui::Container& caja, int tam = 15);

// Opens the table as a modal screen over `padre` ("Controles", wide margins, a vertical scroll
// area); its close button frees it. Returns the screen's root.
ui::Control& pantalla(ui::Control& padre);

}  // namespace controles

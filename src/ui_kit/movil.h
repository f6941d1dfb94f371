// Phones and tablets: the phone test, the interface icons, the side insets of display cut-outs and
// the touch-sized scroll bars. The touch-to-mouse node is `Tactil` (tactil.h).
//
// The feature tag "mobile" means a phone or tablet, a native build or the web build in a phone's
// browser; "web" means the web build. LMR_CELULAR set to any text forces the phone layout.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/gfx/texture.h"

namespace platform::ui {
class SceneTree;
}

namespace Movil {

// True on a phone or tablet, or when LMR_CELULAR is set to a non-empty value.
bool activo();
// A native phone or tablet build (not the web build in a phone's browser).
bool nativo();

// assets/ui/iconos/<nombre>.png ("glifo_" put before the name when glifo); null when the picture
// is not packaged (callers keep their text-only look).
platform::gfx::TexturePtr icono(std::string_view nombre, bool glifo = false);

// The left and right insets of the display's safe area in logical units of that width; (0, 0)
// when the platform reports none.
std::pair<float, float> margen_seguro(float ancho_logico);
// The insets from a safe area [seguro_izq, seguro_der] of a window ventana pixels wide.
std::pair<float, float> margen_seguro_de(float ancho_logico, float ventana, float seguro_izq, float seguro_der);

// On a phone or tablet: full screen on a native build, and the touch theme on the root once.
void preparar(platform::ui::SceneTree& arbol);
// The mark of the touch theme on the root.
inline constexpr const char* MARCA_TEMA = "movil";

}  // namespace Movil

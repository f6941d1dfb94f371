// Packaged pictures as the kit's widgets load them: through the platform's texture cache (loaded
// once per path, absence remembered), with one log line per missing file for the whole process,
// however often the picture is asked for. Callers draw their fallback when the answer is null.
#pragma once

#include <string>
#include <string_view>

#include "platform/gfx/texture.h"

namespace recursos {

// The picture at a resource path ("assets/ui/aura.png"), or null when it is not packaged; the
// first miss of each path logs "[kit] falta la imagen <path>".
platform::gfx::TexturePtr textura(std::string_view ruta);
// Whether the picture is packaged, without logging (for callers that only choose a look).
bool existe(std::string_view ruta);

// Tests: forget which misses were logged.
void olvidar_para_pruebas();

}  // namespace recursos

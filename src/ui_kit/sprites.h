// Pictures made in code for the effects: white 64 x 64 sprites whose alpha draws a shape, and the
// soft shadow behind lifted cards. Each is made on first request and kept for the whole process.
#pragma once

#include <string_view>

#include "platform/gfx/image.h"
#include "platform/gfx/texture.h"

namespace sprites {

inline constexpr int LADO = 64;

// "brasa" (a soft round glow), "chispa" (a four-pointed spark), "llama" (a flame), "hoja" (a leaf),
// "cristal" (a crystal shard) or "humo" (a puff of smoke); any other name gives a fully transparent
// sprite (one per name, also kept).
platform::gfx::TexturePtr tex(std::string_view nombre);
// The picture behind `tex` (tests, and callers that bake sprites into their own pictures).
platform::gfx::Image imagen(std::string_view nombre);

// The soft card shadow: 80 x 104, colour (0, 0, 0.02), alpha smoothstep(1 - d) where d is the
// distance outside the rectangle inset by 12 pixels, in units of 12 pixels.
platform::gfx::TexturePtr tex_sombra_carta();
platform::gfx::Image imagen_sombra_carta();

}  // namespace sprites

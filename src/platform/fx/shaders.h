// The effect shaders of shaders/: each "<name>.frag" (and, when present, "<name>.vert") is a
// fragment body for the renderer's material prelude (see gfx/material.h). Sources are read through
// the resource overlays, so a mounted package can replace a shader.
//
// A source declares its parameters as uniforms, with their values at rest as initialisers
// (`uniform float fuerza = 1.0;`), and may start with directives:
//   //! blend add | multiply | premultiplied | replace   (default: normal)
//   //! screen              reads the screen behind the shape
//   //! screen mipmaps      ... with mipmaps, for textureLod blurs
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gfx/material.h"

namespace platform::fx {

// The shader named "onda" or "shaders/onda", loaded once; null when its source is missing.
gfx::ShaderPtr shader(std::string_view name);
// A new material of that shader: its own copy of the parameters, set to the declared defaults,
// with the blend and screen reading its directives ask for. Null when the shader is missing.
gfx::MaterialPtr material(std::string_view name);
// Parameters declared with an initialiser in a source: float, int, bool (as int), vec2, vec3, and
// vec4 (as a Color, the one use of four components here).
std::map<std::string, gfx::UniformValue> declared_defaults(std::string_view source);
// One additive material shared by every sprite that asks for additive light.
const gfx::MaterialPtr& shared_additive();
// The source of the 3D surface shader "shaders/<name>.frag3d" (see Material3D); nullopt when missing.
std::optional<std::string> shader3d_source(std::string_view name);
// Forgets loaded shaders (after mounting a package).
void clear_shader_cache();

}  // namespace platform::fx

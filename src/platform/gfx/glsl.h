// Shader dialects. Every shader is written once, in desktop GLSL 3.30 core ("#version 330 core"),
// and the desktop runs it as written. The web build runs on WebGL 2, whose GLSL ES 3.00 differs:
// "#version 300 es", default precisions, and no uniform initialisers. `to_es` makes that form;
// the renderer sets the initialisers' values from code after linking instead.
//
// What the ES form cannot mend stays an error there, on purpose: texture2D, gl_FragColor, mixing
// int and float without a conversion, initialisers of types other than those listed below. The
// desktop test suite compiles every shader in both forms, so such a shader never reaches the web.
//
// Write shaders in code as raw string literals (R"( ... )"): that test finds them by that form.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/gfx/material.h"

namespace platform::gfx::glsl {

enum class Stage { Vertex, Fragment };

// The GLSL ES 3.00 form of a desktop source.
std::string to_es(std::string_view source, Stage stage);
// The source as this build's GL takes it: unchanged on the desktop, to_es on the web.
std::string for_build(std::string_view source, Stage stage);
// Whether this build compiles GLSL ES (the web build).
bool es_build();

// Uniforms declared with an initialiser, with their values: float, int, bool (as int), vec2,
// vec3, and vec4 (as a Color: four components are colours here).
std::map<std::string, UniformValue> initialisers(std::string_view source);

}  // namespace platform::gfx::glsl

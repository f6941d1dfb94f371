// The GL header of the web build: WebGL 2 through Emscripten's OpenGL ES 3.0 functions, under the
// name the desktop's GL loader has. Found only by the web build. A desktop-only GL name fails to
// compile here, which is the point.
#pragma once

#include <GLES3/gl3.h>

// WebGL 2 offers everything the renderer asks of OpenGL 3.3 core (checked by test_web_limits).
inline int epoxy_gl_version() { return 33; }

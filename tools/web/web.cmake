# The web build (Emscripten, WebGL 2): included by the top-level CMakeLists.txt in place of the
# desktop's package look-ups. The C libraries come from LMR_WEB_PREFIX (tools/web/libs.sh); the
# header-only ones (nlohmann-json, GLM, stb) are taken from the Debian packages the desktop uses,
# through a folder that holds only them, so that no other host header reaches the compiler.
set(LMR_WEB_PREFIX "" CACHE PATH "Prefix of the web libraries (tools/web/libs.sh prints it)")
if(NOT LMR_WEB_PREFIX OR NOT EXISTS "${LMR_WEB_PREFIX}/lib/libfreetype.a")
  message(FATAL_ERROR "LMR_WEB_PREFIX must name the prefix built by tools/web/libs.sh")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${LMR_WEB_PREFIX}")

set(_hdr "${CMAKE_BINARY_DIR}/web_headers")
file(MAKE_DIRECTORY "${_hdr}")
foreach(dir nlohmann glm stb)
  if(EXISTS "/usr/include/${dir}" AND NOT EXISTS "${_hdr}/${dir}")
    file(CREATE_LINK "/usr/include/${dir}" "${_hdr}/${dir}" SYMBOLIC)
  endif()
endforeach()

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE "${_hdr}")
add_library(glm::glm INTERFACE IMPORTED GLOBAL)
target_include_directories(glm::glm INTERFACE "${_hdr}")
target_compile_definitions(glm::glm INTERFACE GLM_FORCE_PURE)

# pkg-config answers from the prefix only, plus two entries of our own: "epoxy" is the GL header of
# WebGL 2 (src/platform/gfx/web), "openal" is Emscripten's own OpenAL.
set(_pc "${CMAKE_BINARY_DIR}/web_pkgconfig")
file(MAKE_DIRECTORY "${_pc}")
file(WRITE "${_pc}/epoxy.pc"
  "Name: epoxy\nDescription: WebGL 2 through GLES3\nVersion: 1.5.10\nCflags: -I${CMAKE_SOURCE_DIR}/src/platform/gfx/web\nLibs:\n")
file(WRITE "${_pc}/openal.pc" "Name: openal\nDescription: Emscripten OpenAL\nVersion: 1.1\nCflags:\nLibs: -lopenal\n")
set(ENV{PKG_CONFIG_LIBDIR} "${_pc}:${LMR_WEB_PREFIX}/lib/pkgconfig:${LMR_WEB_PREFIX}/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(PKG_CONFIG_USE_CMAKE_PREFIX_PATH OFF)

# libc++ 13 keeps the coroutine library under <experimental/coroutine>: a header maps it.
include_directories(BEFORE SYSTEM "${CMAKE_SOURCE_DIR}/src/platform/core/web")
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# Coroutines hand control to each other by tail calls (a long match would otherwise grow the stack
# without bound): WebAssembly's tail-call instructions, which current browsers run.
add_compile_options(-mtail-call)
add_link_options(-mtail-call)
# Static libraries' own dependencies that pkg-config lists only as private ones.
add_link_options("-L${LMR_WEB_PREFIX}/lib" -lbrotlicommon -lvorbis -logg)

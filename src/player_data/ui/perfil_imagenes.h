// The profile's pictures: playmat and avatar textures, the custom playmat made from a picture the
// player chooses, and the playmat picture that travels with the deck of an online match.
//
// The paths and fallbacks come from Perfil; this module loads, cuts and caches the pictures. The
// avatar and custom-playmat caches start again when the profile record is replaced.
#pragma once

#include <string>

#include "platform/core/json.h"
#include "platform/gfx/image.h"
#include "platform/gfx/texture.h"

namespace PerfilUI {

using platform::Json;
using platform::gfx::Image;
using platform::gfx::TexturePtr;

// Size of the picture sent with the network playmat, and the JPEG quality it is sent with.
inline constexpr int PLAYMAT_RED_TAM[2] = {1120, 356};
inline constexpr int PLAYMAT_RED_CALIDAD = 80;
// Bounds on a received playmat picture: its Base64 text and its pixel size.
inline constexpr std::size_t PLAYMAT_RED_MAX_TEXTO = 4u * 1024 * 1024;
inline constexpr int PLAYMAT_RED_MAX_LADO[2] = {2240, 712};

// Turns a picture into the custom playmat and selects it: empty text on success, else the
// player-facing message. Nothing changes on failure.
std::string guardar_playmat_personal(const Image& img);
// The same from a picture file the player picked (PNG, JPEG or WebP).
std::string guardar_playmat_personal_archivo(const std::string& ruta);

// Playmat texture (empty = the one in use); never null while the "clasico" playmat is packaged.
TexturePtr tex_playmat(const std::string& cual = "");
// The network playmat record of the player's own playmat: {id} and, for "personal", `img`.
Json playmat_red();
// The picture of a received `img` (Base64 of a JPEG), or nullopt when it is too large or not one.
std::optional<Image> imagen_playmat_red(const std::string& img);
// Texture for a playmat record received from the rival (not cached).
TexturePtr tex_playmat_red(const Json& d);

// Avatar texture (empty = the profile's avatar): its own picture, or the face square cut from the
// Adalid art. Null when there is neither.
TexturePtr tex_avatar(const std::string& id = "");
// The face square of an art of w × h pixels for the fractions (x, y, width, height).
struct Cuadro {
  int x = 0, y = 0, lado = 0;
};
Cuadro cuadro_rostro(int w, int h, double fx, double fy, double fw, double fh);

// Tests: forget the cached pictures.
void olvidar_para_pruebas();

}  // namespace PerfilUI

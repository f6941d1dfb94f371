/*
 * Loads, cuts, encodes and caches pictures for the choices that Perfil records. Saving a custom
 * playmat writes a WebP file, drops the cached copies and then selects it; the texture and network
 * getters rebuild from that file when next asked. They share one static cache with the avatars,
 * stamped with Perfil's texture generation, so it must be reached through cache(), which compares
 * the stamp. Pictures received from a rival are decoded on each call and stay out of that cache.
 */
#include "player_data/ui/perfil_imagenes.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <map>

#include "platform/core/crypto.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/text.h"
#include "player_data/perfil.h"

namespace PerfilUI {

namespace gfx = platform::gfx;
namespace paths = platform::paths;

namespace {

constexpr const char* CLASICO = "assets/mesa/playmats/clasico.webp";

// A null `personal` or an empty `personal_red` means not made yet or failed last time; either way
// the next request tries again.
struct Cache {
  std::uint64_t generacion = 0;
  TexturePtr personal;       // the custom playmat, once loaded
  std::string personal_red;  // its network picture (Base64), once made
  std::map<std::string, TexturePtr> avatares;
};

// The caches, emptied when the profile record was replaced since they were filled.
Cache& cache() {
  // The reference stays valid, but a later cache() call may empty what it refers to, so no
  // iterator or element should be held across one.
  static Cache c;
  if (c.generacion != Perfil::generacion_texturas()) {
    c = Cache{};
    c.generacion = Perfil::generacion_texturas();
  }
  return c;
}

void olvidar_personal() {
  Cache& c = cache();
  c.personal.reset();
  c.personal_red.clear();
}

std::string ruta_personal() {
  return paths::user(Perfil::PLAYMAT_PERSONAL);
}

TexturePtr con_mipmaps(Image img) {
  return gfx::Texture::from_image(std::move(img), gfx::TextureFilter::LinearMipmap);
}

}  // namespace

// ---- Custom playmat

std::string guardar_playmat_personal(const Image& img) {
  if (img.empty()) return platform::tr("No se pudo leer la imagen.");
  Perfil::Recorte r = Perfil::recorte_playmat(img.width(), img.height());
  if (!r.error.empty()) return r.error;
  // Opaque 8-bit RGB: the alpha channel is dropped, not blended.
  std::vector<std::uint8_t> rgb = img.to_rgb8();
  Image opaca = Image::from_rgb8(img.width(), img.height(), rgb.data());
  // Cutting comes before scaling, so the stored file has the fixed PLAYMAT_TAM size whatever the
  // source measured.
  Image final = opaca.cropped(r.x, r.y, r.w, r.h)
                    .resized(Perfil::PLAYMAT_TAM[0], Perfil::PLAYMAT_TAM[1], gfx::ResizeFilter::Lanczos);
  std::string webp = gfx::encode_webp(final, 88.f);
  int error = 0;
  if (webp.empty()) {
    error = 1;
  } else {
    // Cleared first, since a value left by an earlier call would be reported as the cause of this
    // failure. The code is 1 when errno stays unset or the encoder gave nothing.
    errno = 0;
    if (!paths::write_atomic(ruta_personal(), webp)) error = errno ? errno : 1;
  }
  if (error) {
    platform::log("[perfil] ", "No se pudo escribir " + ruta_personal());
    return platform::trf("No se pudo guardar la imagen (error %d).", {error});
  }
  // Reached after a successful write: the old copies go before the selection, so the next request
  // reads the new file.
  olvidar_personal();
  Perfil::usar_playmat_personal();
  return "";
}

std::string guardar_playmat_personal_archivo(const std::string& ruta) {
  std::optional<std::string> bytes = paths::read_file(ruta);
  // The decoder reads the header first and refuses absurd sizes before decoding any pixel.
  std::optional<Image> img = bytes ? gfx::decode_image(*bytes) : std::nullopt;
  if (!img) return platform::tr("No se pudo leer la imagen.");
  return guardar_playmat_personal(*img);
}

// ---- Playmat textures

TexturePtr tex_playmat(const std::string& cual) {
  std::string p = cual.empty() ? Perfil::playmat_elegido() : cual;
  if (p == "personal") {
    if (paths::exists(ruta_personal())) {
      Cache& c = cache();
      if (c.personal) return c.personal;
      std::optional<Image> img = gfx::load_image_file(ruta_personal());
      if (img && !img->empty()) return c.personal = con_mipmaps(std::move(*img));
    }
    return gfx::texture_cache::get(CLASICO);
  }
  return gfx::texture_cache::get(Perfil::tex_playmat(p));
}

Json playmat_red() {
  Json r = Perfil::playmat_red();
  if (platform::json::get_str(r, "id") != "personal") return r;
  Cache& c = cache();
  // Encoded once and reused for later matches until the custom playmat or the profile record
  // changes.
  if (c.personal_red.empty()) {
    std::optional<Image> img = gfx::load_image_file(ruta_personal());
    if (img && !img->empty()) {
      Image chica = img->resized(PLAYMAT_RED_TAM[0], PLAYMAT_RED_TAM[1], gfx::ResizeFilter::Lanczos);
      std::string jpeg = gfx::encode_jpeg(chica, PLAYMAT_RED_CALIDAD);
      if (!jpeg.empty()) c.personal_red = platform::crypto::base64_encode(jpeg);
    }
  }
  // Without a picture the rival shows the classic playmat, as for any "personal" without `img`.
  if (!c.personal_red.empty()) r["img"] = c.personal_red;
  return r;
}

std::optional<Image> imagen_playmat_red(const std::string& img) {
  // Tests run from cheap to costly: text length, then format, then the header's size, and pixels
  // last. The 4 MiB text limit holds the decoded JPEG to about 3 MiB, as Base64 spends 4
  // characters on 3 bytes.
  if (img.empty() || img.size() > PLAYMAT_RED_MAX_TEXTO) return std::nullopt;
  std::optional<std::string> bytes = platform::crypto::base64_decode(img);
  if (!bytes || gfx::detect_format(*bytes) != gfx::ImageFormat::Jpeg) return std::nullopt;
  auto info = gfx::image_info(*bytes);
  if (!info || info->first <= 0 || info->second <= 0 || info->first > PLAYMAT_RED_MAX_LADO[0] ||
      info->second > PLAYMAT_RED_MAX_LADO[1])
    return std::nullopt;
  std::optional<Image> r = gfx::decode_image(*bytes);
  if (!r || r->empty()) return std::nullopt;
  return r;
}

TexturePtr tex_playmat_red(const Json& d) {
  std::string id = Perfil::playmat_red_id(d);
  if (id == "personal") {
    std::string img = platform::json::get_str(d, "img");
    if (std::optional<Image> r = imagen_playmat_red(img)) return con_mipmaps(std::move(*r));
    return gfx::texture_cache::get(CLASICO);
  }
  return gfx::texture_cache::get(Perfil::tex_playmat(id));
}

// ---- Avatars

Cuadro cuadro_rostro(int w, int h, double fx, double fy, double fw, double fh) {
  Cuadro q;
  // Rounded, so that a fraction that lands on a whole pixel is not lost to a last-bit error.
  q.x = static_cast<int>(std::lround(fx * w));
  q.y = static_cast<int>(std::lround(fy * h));
  // The shorter side wins, so the square stays inside the given rectangle. For 800 × 1200 and
  // fractions (0.25, 0.1, 0.5, 0.3): x = 200, y = 120, side = min(400, 360) = 360.
  q.lado = static_cast<int>(std::lround(std::min(fw * w, fh * h)));
  return q;
}

TexturePtr tex_avatar(const std::string& id_pedido) {
  // Loading precedes cache(), so a generation changed by it is noticed before any entry is used.
  Perfil::cargar();
  std::string id = id_pedido.empty() ? platform::json::as_str(Perfil::g("avatar"), "leonhart") : id_pedido;
  Cache& c = cache();
  if (auto it = c.avatares.find(id); it != c.avatares.end()) return it->second;
  Perfil::Avatar a = Perfil::tex_avatar(id);
  if (a.ruta.empty()) return nullptr;  // not remembered: the art may come with a resource package
  if (!a.recortar) return c.avatares[id] = gfx::texture_cache::get(a.ruta);
  std::optional<Image> arte = gfx::load_image_resource(a.ruta);
  if (!arte || arte->empty()) return gfx::texture_cache::get(a.ruta);  // unchanged, not remembered
  Cuadro q = cuadro_rostro(arte->width(), arte->height(), a.x, a.y, a.w, a.h);
  return c.avatares[id] = con_mipmaps(arte->cropped(q.x, q.y, q.lado, q.lado));
}

void olvidar_para_pruebas() {
  cache() = Cache{};
  // The reset left the stamp at 0; this call sets it to the current generation.
  cache();
}

}  // namespace PerfilUI

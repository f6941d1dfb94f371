// The pictures a token is made of: the pentagon token's art (a hand-made cut, or a square cut from
// the illustration on its point of interest, mirrored where it leaves the art and masked with the
// silhouette) and the rounded look's art (a square of the picture with a vignette and rounded
// corners). Both are made once per face picture and kept in caches of at most 120 pictures.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "match/card_view.h"
#include "match/ficha.h"
#include "platform/core/json.h"
#include "platform/core/paths.h"
#include "ui_kit/recursos.h"

namespace match {

using platform::Json;
using platform::gfx::ResizeFilter;
using platform::gfx::Texture;

namespace {

constexpr std::size_t TOPE_ARTES = 120;

// Shared by both looks. The mascara_leida flag is kept apart from mascara so that "tried and not
// found" differs from "not tried yet". The esquinas list holds only the pixels of the four corners
// that are not fully covered, so rounding a picture touches those and no others.
struct Artes {
  std::unordered_map<std::uint64_t, TexturePtr> penta;     // by face picture
  std::unordered_map<std::uint64_t, TexturePtr> redondas;  // by face picture
  std::optional<Json> encuadres;
  std::optional<Image> mascara;
  bool mascara_leida = false;
  std::optional<Image> vineta;
  std::vector<std::pair<int, std::uint8_t>> esquinas;  // pixel index -> alpha
};
Artes& artes() {
  static Artes a;
  return a;
}

// Stores a picture in a bounded cache: a cache that already holds more than the bound is emptied
// first, so memory stays near the bound however long the program plays.
void guardar(std::unordered_map<std::uint64_t, TexturePtr>& c, std::uint64_t k, TexturePtr t) {
  // The test runs before the insert, so the picture being stored is not the one thrown away. The
  // map keeps no order of use, which is why it is emptied whole and not trimmed by its oldest
  // entry.
  if (c.size() > TOPE_ARTES) c.clear();
  c[k] = std::move(t);
}

// Reads the table once and keeps it until _olvidar_artes. A file that is missing, does not parse
// or is not an object is replaced by a table with just "_defecto", so callers get an object to
// search in each case.
const Json& tabla_encuadres() {
  auto& a = artes();
  if (!a.encuadres) {
    auto bytes = platform::paths::read_resource("data/encuadre_fichas.json");
    std::optional<Json> j = bytes ? platform::json::parse(*bytes) : std::nullopt;
    if (j && j->is_object())
      a.encuadres = std::move(*j);
    else
      a.encuadres = Json{{"_defecto", Json::array({0.5, 0.2, 0.5})}};
  }
  return *a.encuadres;
}

// Accepts an array whose first three items are numbers and ignores items after them. Anything else
// gives nullopt, which lets encuadre go on to its next choice. The values are not range checked
// here.
std::optional<std::array<float, 3>> leer_encuadre(const Json& v) {
  if (!v.is_array() || v.size() < 3) return std::nullopt;
  std::array<float, 3> r{};
  for (std::size_t i = 0; i < 3; ++i) {
    if (!v[i].is_number()) return std::nullopt;
    r[i] = v[i].get<float>();
  }
  return r;
}

bool termina_en(const std::string& s, const std::string& suf) {
  return s.size() >= suf.size() && s.compare(s.size() - suf.size(), suf.size(), suf) == 0;
}

const Image* mascara() {
  auto& a = artes();
  // The flag is set before the load, so a mask that fails to load is tried once and not again on
  // each token drawn. Only _olvidar_artes allows another try.
  if (!a.mascara_leida) {
    a.mascara_leida = true;
    a.mascara = platform::gfx::load_image_resource(std::string(Ficha::PENTA_DIR) + "/mascara.png");
  }
  return a.mascara && !a.mascara->empty() ? &*a.mascara : nullptr;
}

// The face picture's pixels: the kept CPU copy of the texture.
const Image* pixeles(const TexturePtr& t) {
  return t && t->image() && !t->image()->empty() ? t->image() : nullptr;
}

float smoothstep(float a, float b, float x) {
  float t = std::clamp((x - a) / (b - a), 0.f, 1.f);
  return t * t * (3 - 2 * t);
}

void preparar_mascaras() {
  auto& a = artes();
  // The vignette doubles as the "done" mark for both masks. Without this return a second call
  // would append every corner pixel to esquinas again.
  if (a.vineta) return;
  Image v(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      float fx = (x + 0.5f) / 64.f, fy = (y + 0.5f) / 64.f;
      float edge = 2 * std::max(std::abs(fx - 0.5f), std::abs(fy - 0.5f));
      // Two shades add up: up to 0.55 toward the bottom, starting at 60% of the height, and up to
      // 0.16 close to any edge. The middle of the top edge ends near 0.16 and that of the bottom
      // edge near 0.71.
      float al = std::clamp(smoothstep(0.6f, 1.0f, fy) * 0.55f + smoothstep(0.8f, 1.0f, edge) * 0.16f, 0.f, 1.f);
      v.set_pixel(x, y, Color(0, 0, 0, al));
    }
  // The shade is smooth, so it is worked out on 64 by 64 pixels and stretched to the final side.
  a.vineta = v.resized(Ficha::LADO_REC, Ficha::LADO_REC, ResizeFilter::Bilinear);
  const int L = Ficha::LADO_REC, R = 30;
  for (int y = 0; y < L; ++y)
    for (int x = 0; x < L; ++x) {
      bool izq = x < R, der = x >= L - R, arr = y < R, aba = y >= L - R;
      if (!((izq || der) && (arr || aba))) continue;
      // Distance from the pixel's centre to the centre of the corner's arc, the same on both
      // sides: x = 0 and x = L - 1 both give 29.5.
      float dx = izq ? R - x - 0.5f : x + 0.5f - (L - R);
      float dy = arr ? R - y - 0.5f : y + 0.5f - (L - R);
      // Coverage falls from 1 to 0 across one pixel around the radius, which smooths the edge. At
      // distance 30 it is 0.5; the outermost pixel, about 41.7 away, gets 0.
      float cov = std::clamp(R - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.f, 1.f);
      if (cov < 1) a.esquinas.push_back({y * L + x, static_cast<std::uint8_t>(cov * 255)});
    }
}

}  // namespace

// Gives the focus point as shares of the picture's width and height, then the width share that
// sets the cut's size. It tries the key itself, then for "x_e" the entry "x_b", then "_defecto",
// then fixed numbers. An entry that cannot be read counts as absent, so the search goes on.
std::array<float, 3> Ficha::encuadre(const std::string& key) {
  const Json& t = tabla_encuadres();
  if (auto it = t.find(key); it != t.end())
    if (auto e = leer_encuadre(*it)) return *e;
  if (termina_en(key, "_e")) {
    std::string b = key.substr(0, key.size() - 2) + "_b";
    if (auto it = t.find(b); it != t.end())
      if (auto e = leer_encuadre(*it)) return *e;
  }
  if (auto it = t.find("_defecto"); it != t.end())
    if (auto e = leer_encuadre(*it)) return *e;
  return {0.5f, 0.2f, 0.5f};
}

// Cuts the square q out of src at L by L pixels, taking pixels only from r. Where q leaves r, the
// result is filled by mirroring what was inside. An overlap under 2 pixels on a side has nothing
// useful to mirror, so the fresh image is returned as it is.
Image Ficha::_recorte(const Image& src, Rect q, Rect r, int L) {
  Image out(L, L);
  float S = q.size.x;
  if (S <= 0) return out;
  float k = float(L) / S;
  Rect I = q.intersection(r);
  if (I.size.x < 2 || I.size.y < 2) return out;
  int ix = int(I.pos.x), iy = int(I.pos.y), iw = int(I.size.x), ih = int(I.size.y);
  // Where the usable block lands in the result. If q starts 20 source pixels left of r and k is
  // 0.5, the block starts at column 10. The clamps keep it at least one pixel in size and inside
  // the result after rounding, which the raw copies below rely on.
  int px = int(std::round((I.pos.x - q.pos.x) * k)), py = int(std::round((I.pos.y - q.pos.y) * k));
  px = std::clamp(px, 0, L - 1);
  py = std::clamp(py, 0, L - 1);
  int pw = std::clamp(int(std::round(I.size.x * k)), 1, L - px);
  int ph = std::clamp(int(std::round(I.size.y * k)), 1, L - py);
  // Cropping comes before resizing so that the Lanczos filter cannot blend in pixels from outside
  // the region.
  Image bloque = src.cropped(ix, iy, iw, ih).resized(pw, ph, ResizeFilter::Lanczos);
  std::uint8_t* d = out.data();
  const std::uint8_t* b = bloque.data();
  const std::size_t fila = std::size_t(L) * 4;
  for (int y = 0; y < ph; ++y) std::memcpy(d + (py + y) * fila + px * 4, b + std::size_t(y) * pw * 4, std::size_t(pw) * 4);
  auto copia_fila = [&](int dst, int orig) { std::memcpy(d + dst * fila, d + orig * fila, fila); };
  auto copia_col = [&](int dst, int orig) {
    for (int y = 0; y < L; ++y) std::memcpy(d + y * fila + dst * 4, d + y * fila + orig * 4, 4);
  };
  // Mirrors about the block's edge, repeating the edge row: with py = 10, row 9 copies row 10 and
  // row 8 copies row 11. The min stops at the block's last row when the margin is taller than the
  // block.
  for (int y = py - 1; y >= 0; --y) copia_fila(y, std::min(2 * py - 1 - y, py + ph - 1));
  for (int y = py + ph; y < L; ++y) copia_fila(y, std::max(2 * (py + ph) - 1 - y, py));
  // Columns go after rows and span the full height, so the corners are filled from rows that are
  // already mirrored.
  for (int x = px - 1; x >= 0; --x) copia_col(x, std::min(2 * px - 1 - x, px + pw - 1));
  for (int x = px + pw; x < L; ++x) copia_col(x, std::max(2 * (px + pw) - 1 - x, px));
  return out;
}

// Returns null without a face, or when there is no hand-made cut and the pixels or the mask are
// missing. The caller must handle that. A null result is not cached, so a later call tries again.
TexturePtr Ficha::_arte_pentagono(const TexturePtr& face) {
  if (!face) return nullptr;
  auto& a = artes();
  if (auto it = a.penta.find(face->id()); it != a.penta.end()) return it->second;
  std::string key = CardView::clave_de(face);
  // A hand-made cut: the key's own, or for an elite picture the basic one's.
  if (!key.empty()) {
    std::vector<std::string> claves{key};
    if (termina_en(key, "_e")) claves.push_back(key.substr(0, key.size() - 2) + "_b");
    // Each key is copied because it is changed here: "a/b" becomes "a__b", giving a flat file
    // name. The loop ends because the replacement holds no slash.
    for (std::string k : claves) {
      for (std::size_t p; (p = k.find('/')) != std::string::npos;) k.replace(p, 1, "__");
      std::string ruta = "assets/fichas_arte/" + k + ".webp";
      if (recursos::existe(ruta))
        if (auto t = recursos::textura(ruta)) {
          guardar(a.penta, face->id(), t);
          return t;
        }
    }
  }
  const Image* img = pixeles(face);
  const Image* m = mascara();
  if (!img || !m) return nullptr;
  float W = float(img->width()), H = float(img->height());
  bool completa = key.find('/') != std::string::npos;
  // A key with a slash uses the top 64% of the picture at full width. Other keys, the empty one
  // included, use the part from 5% to 95% of the width and from 4.5% to 62% of the height.
  Rect reg = completa ? Rect{{0, 0}, {W, 0.64f * H}} : Rect{{0.05f * W, 0.045f * H}, {0.9f * W, 0.575f * H}};
  auto e = encuadre(key);
  // The entry's size is meant for the INTERIOR share of the token, so dividing by it gives the
  // side of the whole square. The next line then places the square so that the focus point falls
  // on FOCO.
  float S = e[2] / INTERIOR * W;
  float x0 = e[0] * W - FOCO.x * S, y0 = e[1] * H - FOCO.y * S;
  // The square may leave the region by 20% of its side on the left, 24% at the top, 18% on the
  // right and 22% at the bottom; _recorte mirrors that part. The max keeps the upper bound from
  // dropping below the lower one, which std::clamp forbids: for a region 0 to 100 and S = 200 the
  // bounds are -40 and -64, so the latter is raised to -40.
  float xmin = reg.left() - 0.2f * S, ymin = reg.top() - 0.24f * S;
  x0 = std::clamp(x0, xmin, std::max(xmin, reg.right() + 0.18f * S - S));
  y0 = std::clamp(y0, ymin, std::max(ymin, reg.bottom() + 0.22f * S - S));
  int L = m->width();
  Image corte = _recorte(*img, {{x0, y0}, {S, S}}, reg, L);
  Image out(L, L);
  for (int y = 0; y < L; ++y)
    for (int x = 0; x < L; ++x)
      if ((m->get_rgba8(x, y) >> 24) > 0) {
        std::memcpy(out.data() + (std::size_t(y) * L + x) * 4, corte.data() + (std::size_t(y) * L + x) * 4, 4);
      }
  auto t = Texture::from_image(std::move(out), platform::gfx::TextureFilter::Linear, false, false);
  guardar(a.penta, face->id(), t);
  return t;
}

TexturePtr Ficha::_redondeo(const TexturePtr& face) {
  if (!face) return nullptr;
  auto& a = artes();
  if (auto it = a.redondas.find(face->id()); it != a.redondas.end()) return it->second;
  const Image* img = pixeles(face);
  // Returning the face itself is the signal draw_redonda tests for. It is not cached, so the work
  // is done once pixels are there.
  if (!img) return face;  // drawn unprocessed
  preparar_mascaras();
  float pw = float(img->width()), ph = float(img->height());
  // A square of 78% of the width, centred, starting 5.5% down. A picture of 410 by 610 gives a
  // side of 319 at x = 45, y = 33. draw_redonda repeats these shares for pictures without pixels,
  // so change both together.
  int lado = int(0.78f * pw);
  int x = int((pw - float(lado)) / 2), y = int(0.055f * ph);
  const int L = LADO_REC;
  Image r = img->cropped(x, y, lado, lado).resized(L, L, ResizeFilter::Lanczos);
  // The vignette is blended first, and then the corner alphas are written over whatever alpha is
  // there. The other way round, the blend would work on the cut corners as well.
  r.blend(*a.vineta, 0, 0);
  for (auto [i, al] : a.esquinas) r.data()[std::size_t(i) * 4 + 3] = al;
  auto t = Texture::from_image(std::move(r), platform::gfx::TextureFilter::LinearMipmap, false, false);
  guardar(a.redondas, face->id(), t);
  return t;
}

std::size_t Ficha::arte_cacheada() {
  return artes().penta.size();
}
std::size_t Ficha::redondeada_cacheada() {
  return artes().redondas.size();
}

// Makes the next draw read the table and the mask again and rebuild the art. The vignette and the
// corner list stay, since they come from constants alone.
void Ficha::_olvidar_artes() {
  auto& a = artes();
  a.penta.clear();
  a.redondas.clear();
  a.encuadres.reset();
  a.mascara.reset();
  a.mascara_leida = false;
}

}  // namespace match

#include "ui_kit/sprites.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>

namespace sprites {

using platform::gfx::Color;
using platform::gfx::Image;
using platform::gfx::Texture;
using platform::gfx::TexturePtr;

namespace {

float smooth(float e0, float e1, float x) {
  float t = std::clamp((x - e0) / (e1 - e0), 0.f, 1.f);
  return t * t * (3 - 2 * t);
}

// Alpha of a shape at (u, v), both from -1 to 1 across the sprite (y down).
using Forma = std::function<float(float u, float v)>;

float brasa(float u, float v) {
  float d = std::sqrt(u * u + v * v);
  return d >= 1 ? 0.f : std::pow(1 - d, 2.4f);
}

float chispa(float u, float v) {
  float d = std::sqrt(u * u + v * v);
  if (d >= 1) return 0.f;
  return (1 - d) * std::min(1.f, 0.06f / (std::abs(u * v) + 0.02f));
}

// A teardrop: round at the bottom, drawn to a point at the top, brightest low in its core.
float llama(float u, float v) {
  float y = (v + 1) * 0.5f;  // 0 at the top, 1 at the bottom
  float ancho = 0.62f * std::pow(std::clamp(y, 0.f, 1.f), 0.7f) * std::sqrt(std::max(0.f, 1.15f - y));
  if (ancho <= 0) return 0.f;
  float borde = std::abs(u) / ancho;
  float cuerpo = 1 - smooth(0.55f, 1.f, borde);
  float pie = 1 - smooth(0.82f, 0.98f, y);
  float nucleo = 0.65f + 0.35f * (1 - smooth(0.f, 0.7f, borde)) * smooth(0.35f, 0.8f, y);
  return std::clamp(cuerpo * pie * nucleo, 0.f, 1.f);
}

// Two arcs meeting at both tips, turned 45 degrees, with a faint vein along its length.
float hoja(float u, float v) {
  float a = (u - v) * 0.7071f, b = (u + v) * 0.7071f;  // a along the leaf, b across it
  if (std::abs(a) >= 0.95f) return 0.f;
  float media = 0.42f * (1 - (a / 0.95f) * (a / 0.95f));
  float borde = std::abs(b) / std::max(media, 1e-4f);
  float cuerpo = 1 - smooth(0.8f, 1.f, borde);
  float vena = 1 - 0.35f * (1 - smooth(0.f, 0.08f, std::abs(b)));
  return std::clamp(cuerpo * vena * 0.95f, 0.f, 1.f);
}

// A tall diamond shard: two facets, the left one brighter, a hard edge.
float cristal(float u, float v) {
  float d = std::abs(u) / 0.42f + std::abs(v) / 0.95f;
  if (d >= 1) return 0.f;
  float cuerpo = 1 - smooth(0.9f, 1.f, d);
  float faceta = u < 0 ? 1.f : 0.7f;
  float brillo = 0.25f * (1 - smooth(0.f, 0.25f, std::abs(u + 0.1f * v)));
  return std::clamp(cuerpo * (faceta + brillo), 0.f, 1.f);
}

// Overlapping soft blobs: a cloud that thins toward its edges.
float humo(float u, float v) {
  struct Bola {
    float x, y, r, a;
  };
  constexpr Bola bolas[] = {{-0.3f, 0.15f, 0.5f, 0.8f}, {0.28f, 0.1f, 0.52f, 0.8f},
                            {0.0f, -0.22f, 0.55f, 0.9f}, {0.05f, 0.32f, 0.45f, 0.6f}};
  float s = 0;
  for (auto& b : bolas) {
    float dx = (u - b.x) / b.r, dy = (v - b.y) / b.r;
    s += b.a * std::exp(-2.2f * (dx * dx + dy * dy));
  }
  float borde = 1 - smooth(0.75f, 1.f, std::sqrt(u * u + v * v));
  return std::clamp(s * 0.75f * borde, 0.f, 1.f);
}

Forma forma(std::string_view n) {
  if (n == "brasa") return brasa;
  if (n == "chispa") return chispa;
  if (n == "llama") return llama;
  if (n == "hoja") return hoja;
  if (n == "cristal") return cristal;
  if (n == "humo") return humo;
  return [](float, float) { return 0.f; };
}

}  // namespace

Image imagen(std::string_view nombre) {
  Forma f = forma(nombre);
  Image img(LADO, LADO);
  for (int y = 0; y < LADO; ++y)
    for (int x = 0; x < LADO; ++x) {
      float u = (x + 0.5f) / (LADO * 0.5f) - 1, v = (y + 0.5f) / (LADO * 0.5f) - 1;
      img.set_pixel(x, y, Color(1, 1, 1, std::clamp(f(u, v), 0.f, 1.f)));
    }
  return img;
}

TexturePtr tex(std::string_view nombre) {
  static std::map<std::string, TexturePtr, std::less<>> cache;
  auto it = cache.find(nombre);
  if (it == cache.end()) it = cache.emplace(std::string(nombre), Texture::from_image(imagen(nombre))).first;
  return it->second;
}

Image imagen_sombra_carta() {
  constexpr int W = 80, H = 104;
  constexpr float M = 12;
  Image img(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      float px = x + 0.5f, py = y + 0.5f;
      float dx = std::max({M - px, 0.f, px - (W - M)}), dy = std::max({M - py, 0.f, py - (H - M)});
      float d = std::sqrt(dx * dx + dy * dy) / M;
      float a = std::clamp(1 - d, 0.f, 1.f);
      img.set_pixel(x, y, Color(0, 0, 0.02f, a * a * (3 - 2 * a)));
    }
  return img;
}

TexturePtr tex_sombra_carta() {
  static TexturePtr t = Texture::from_image(imagen_sombra_carta());
  return t;
}

}  // namespace sprites

#include "ui_kit/paleta.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/core/text.h"
#include "ui_kit/recursos.h"

namespace P {

using platform::gfx::Font;
using platform::gfx::FontSettings;

const std::vector<std::string> ARCHIVOS_ALBERT = {"assets/fonts/albert-sans-wght.woff2",
                                                  "assets/fonts/albert-sans-ext-wght.woff2"};
const std::vector<std::string> ARCHIVOS_NUMERO = {"assets/fonts/cinzel-900.woff2"};

namespace {
const Ideal* buscar(std::string_view ideal) {
  for (const auto& i : IDEALES)
    if (ideal == i.nombre) return &i;
  return nullptr;
}

// The variable font, read once; every weight is a copy of it with its own axis value.
const FontPtr& base_albert() {
  static FontPtr f = Font::load(ARCHIVOS_ALBERT, FontSettings{});
  return f;
}

FontPtr con_peso(int peso) {
  FontSettings s;
  s.weight = static_cast<float>(peso);
  return base_albert()->with_settings(s);
}

FontPtr& ranura(int i) {
  static FontPtr slots[6];
  return slots[i];
}
FontPtr una_vez(int i, int peso) {
  FontPtr& f = ranura(i);
  if (!f) f = con_peso(peso);
  return f;
}
}  // namespace

Color color_ideal(std::string_view ideal) {
  const Ideal* i = buscar(ideal);
  return i ? i->color : ORO;
}

const char* ruta_icono_ideal(std::string_view ideal) {
  const Ideal* i = buscar(ideal);
  return i ? i->icono : IDEALES[0].icono;
}

TexturePtr icono_ideal(std::string_view ideal) {
  return recursos::textura(ruta_icono_ideal(ideal));
}

FontPtr texto() { return una_vez(0, 500); }
FontPtr deco() { return una_vez(1, 700); }
FontPtr titulo_chico() { return una_vez(2, 800); }
FontPtr titulo() { return una_vez(3, 900); }
FontPtr negra() { return una_vez(4, 900); }
FontPtr numero() {
  FontPtr& f = ranura(5);
  if (!f) f = Font::load(ARCHIVOS_NUMERO, FontSettings{});
  return f;
}
FontPtr titulo_para(int tam) { return tam >= 15 ? titulo() : titulo_chico(); }
FontPtr albert(int peso) { return con_peso(peso); }

std::array<Vec2, 4> rombo(Vec2 c, float r) {
  return {c + Vec2(0, -r), c + Vec2(0.78f * r, 0), c + Vec2(0, r), c + Vec2(-0.78f * r, 0)};
}

std::vector<Vec2> cerrar(std::span<const Vec2> puntos) {
  std::vector<Vec2> out(puntos.begin(), puntos.end());
  if (!out.empty()) out.push_back(out.front());
  return out;
}

void anillo(DrawList& dl, Vec2 c, float r, float ancho, Color col, int segmentos) {
  if (r <= 0 || col.a * dl.modulate().a < 0.004f) return;
  // Local units per target pixel, from the list's transform.
  const auto& xf = dl.transform();
  float escala = std::sqrt(std::abs(xf.determinant()));
  int n = std::clamp(static_cast<int>(r * escala * 0.7f), 12, std::max(12, segmentos));
  dl.arc(c, r, 0, 6.2831853f, n, col, ancho, true);
}

// A soft halo disc: faint and blurry by nature, so it needs no feathered edge and few segments
// (software GL pays for every pixel and triangle); a disc that would not show is not drawn.
void halo(DrawList& dl, Vec2 c, float r, Color col) {
  if (col.a * dl.modulate().a < 0.004f || r <= 0) return;
  dl.circle(c, r, col, false, std::clamp(static_cast<int>(r * 0.4f), 12, 48));
}

void gema(DrawList& dl, Vec2 c, float r, Color col, float brillo) {
  for (int i = 0; i < 4; ++i) halo(dl, c, r * (2.6f - 0.4f * i), col.with_alpha(0.05f * brillo * (i + 1)));
  auto d = rombo(c, r);
  dl.polygon(d, col.darkened(0.35f));
  const Vec2 cara[4] = {d[0], d[1], c, d[3]};
  dl.polygon(cara, col.lightened(0.15f));
  const Vec2 luz[3] = {d[0], c + Vec2(0.25f * r, -0.1f * r), c + Vec2(-0.3f * r, -0.05f * r)};
  dl.polygon(luz, Color(1, 1, 1, 0.45f));
  auto borde = rombo(c, r + 2);
  auto cerrado = cerrar(borde);
  dl.polyline(cerrado, ORO, 1.6f, true);
}

void medallon(DrawList& dl, Vec2 c, float r, std::string_view ideal, float brillo) {
  Color col = color_ideal(ideal);
  for (int i = 0; i < 4; ++i) halo(dl, c, r * (1.9f - 0.2f * i), col.with_alpha(0.05f * brillo * (i + 1)));
  dl.circle(c, r, Color(0.04f, 0.04f, 0.09f, 0.95f));
  dl.circle(c, 0.82f * r, col.darkened(0.7f).with_alpha(0.95f));
  Color tinte = col.lightened(0.5f + 0.3f * brillo);
  float lado = 1.25f * r;
  if (auto icono = icono_ideal(ideal)) {
    dl.texture_rect(icono, {c - Vec2(lado, lado) * 0.5f, {lado, lado}}, tinte);
  } else {
    // Without the picture the Ideal's initial stands in for it.
    std::string letra = platform::utf8_cut(buscar(ideal) ? ideal : std::string_view(IDEALES[0].nombre), 1);
    int tam = std::max(6, static_cast<int>(std::lround(r * 0.95f)));
    auto f = titulo();
    Vec2 m = f->measure(letra, tam);
    f->draw(dl, c - m * 0.5f, letra, tam, tinte);
  }
  anillo(dl, c, r, 2.5f, ORO_MEDIO.lerp(ORO, 0.6f * brillo), 48);
  anillo(dl, c, 0.82f * r, 1.f, ORO.with_alpha(0.35f), 48);
}

}  // namespace P

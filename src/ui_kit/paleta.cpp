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

namespace {
int segmentos_halo(float r) { return std::clamp(static_cast<int>(r * 0.4f), 12, 48); }
std::vector<Vec2> disco_halo(Vec2 c, float r) {
  int n = segmentos_halo(r);
  std::vector<Vec2> p(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    float a = 6.2831853f * i / n;
    p[static_cast<std::size_t>(i)] = c + Vec2(std::cos(a), std::sin(a)) * r;
  }
  return p;
}
}  // namespace

// A soft halo disc: faint and blurry by nature, so it needs no feathered edge and few segments
// (software GL pays for every pixel and triangle); a disc that would not show is not drawn.
void halo(DrawList& dl, Vec2 c, float r, Color col) {
  if (col.a * dl.modulate().a < 0.004f || r <= 0) return;
  dl.circle(c, r, col, false, segmentos_halo(r));
}

void halos(DrawList& dl, Vec2 c, std::span<const float> radios, Color col, std::span<const float> alfas) {
  float m = dl.modulate().a;
  // The discs that would show, widest first.
  std::vector<std::pair<float, float>> d;
  for (std::size_t i = 0; i < radios.size() && i < alfas.size(); ++i)
    if (alfas[i] * m >= 0.004f && radios[i] > 0) d.emplace_back(radios[i], alfas[i]);
  std::stable_sort(d.begin(), d.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::vector<Vec2>> bordes;
  for (auto& [r, a] : d) bordes.push_back(disco_halo(c, r));
  // Discs of one colour laid over each other add up to one of that colour whatever their order,
  // under the usual blend: a ring needs each edge well inside the one around it.
  bool juntos = dl.blend() == platform::gfx::BlendMode::Normal && !dl.material() && d.size() > 1;
  for (std::size_t k = 0; juntos && k + 1 < d.size(); ++k)
    juntos = d[k + 1].first < d[k].first * std::cos(3.14159265f / static_cast<float>(bordes[k].size())) - 0.5f;
  if (!juntos) {
    for (auto& [r, a] : d) halo(dl, c, r, col.with_alpha(a));
    return;
  }
  std::vector<platform::gfx::Vertex> v;
  std::vector<std::uint32_t> idx;
  float paso = 1;  // what shows through the discs laid so far
  for (std::size_t k = 0; k < d.size(); ++k) {
    paso *= 1 - d[k].second * m;
    Color capa = col.with_alpha((1 - paso) / m);
    const auto& fuera = bordes[k];
    auto base = static_cast<std::uint32_t>(v.size());
    for (Vec2 p : fuera) v.push_back(platform::gfx::Vertex::make(p, {0, 0}, capa));
    auto no = static_cast<std::uint32_t>(fuera.size());
    if (k + 1 == d.size()) {
      for (std::uint32_t i = 1; i + 1 < no; ++i) idx.insert(idx.end(), {base, base + i, base + i + 1});
      break;
    }
    // The ring down to the next disc's edge, its edges the two discs' own: joined by angle.
    const auto& dentro = bordes[k + 1];
    auto bi = static_cast<std::uint32_t>(v.size());
    for (Vec2 p : dentro) v.push_back(platform::gfx::Vertex::make(p, {0, 0}, capa));
    auto ni = static_cast<std::uint32_t>(dentro.size());
    std::uint32_t i = 0, j = 0;
    while (i < no || j < ni) {
      bool afuera = j >= ni || (i < no && static_cast<std::uint64_t>(i + 1) * ni <= static_cast<std::uint64_t>(j + 1) * no);
      if (afuera) {
        idx.insert(idx.end(), {base + i, base + (i + 1) % no, bi + j % ni});
        ++i;
      } else {
        idx.insert(idx.end(), {base + i % no, bi + j, bi + (j + 1) % ni});
        ++j;
      }
    }
  }
  dl.triangles(v, idx);
}

void gema(DrawList& dl, Vec2 c, float r, Color col, float brillo) {
  const float radios[4] = {2.6f * r, 2.2f * r, 1.8f * r, 1.4f * r};
  const float alfas[4] = {0.05f * brillo, 0.1f * brillo, 0.15f * brillo, 0.2f * brillo};
  halos(dl, c, radios, col, alfas);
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
  const float radios[4] = {1.9f * r, 1.7f * r, 1.5f * r, 1.3f * r};
  const float alfas[4] = {0.05f * brillo, 0.1f * brillo, 0.15f * brillo, 0.2f * brillo};
  halos(dl, c, radios, col, alfas);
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

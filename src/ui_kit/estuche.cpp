/*
 * Turns a graded card record into a drawn slab whose proportions all follow from its width.
 * poner() copies the record into the fields, picks the style, starts or stops the clock, loads the
 * art and adds or removes the foil child. draw() then computes one Geometria and paints in layers:
 * case, label background, texts, art window, and last the glint and frame. The champion style
 * differs most: its case is painted by base_campeon(), its art is toned gold, and a FoilOro with
 * its own clock lies over the window. The helpers at the top hold the clipping, box and
 * wrap-around arithmetic those layers share.
 */
#include "ui_kit/estuche.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <unordered_map>

#include "platform/core/text.h"
#include "player_data/calif.h"
#include "player_data/cartas.h"
#include "ui_kit/cara_carta.h"
#include "ui_kit/paleta.h"
#include "ui_kit/recursos.h"
#include "ui_kit/trazos.h"

using platform::Json;
using platform::gfx::BlendMode;
using platform::gfx::Color;
using platform::gfx::DrawList;
using platform::gfx::FontPtr;
using platform::gfx::Image;
using platform::gfx::Rect;
using platform::gfx::StyleBox;
using platform::gfx::TexturePtr;
using platform::gfx::Vec2;
namespace json = platform::json;

namespace {

constexpr float PI = 3.14159265f;

// The edges must satisfy a < b: equal edges would divide by zero. The result is 0 up to a, 1 from
// b on, and 0.5 halfway.
float smoothstep(float a, float b, float x) {
  float t = std::clamp((x - a) / (b - a), 0.f, 1.f);
  return t * t * (3 - 2 * t);
}
// Rounds toward minus infinity, so a negative x still gives a value from 0 up to 1: -0.25 becomes
// 0.75. The sparkle positions rely on this, because their sine products are often negative.
double fract(double x) {
  return x - std::floor(x);
}
// The float counterpart with a period b, which must be positive. The animations use it to repeat:
// 5 with a period of 4 gives 1.
float fmod_pos(float a, float b) {
  return a - b * std::floor(a / b);
}

Rect encoger(const Rect& r, float k) {
  return r.grown(-k);
}

// A quadrilateral clipped to a rectangle, filled with one colour.
void cuadrilatero(DrawList& dl, std::vector<Vec2> pts, const Rect& recorte, Color c) {
  // Clipping can leave fewer than three points when the shape lies outside the rectangle. The
  // moving bands spend part of their cycle there, and nothing is drawn then.
  auto p = platform::gfx::clip_polygon(pts, recorte);
  if (p.size() >= 3) dl.polygon(p, std::span(&c, 1), {}, nullptr, false);
}

// An outline with rounded corners, drawn as a box without fill.
void contorno(DrawList& dl, const Rect& r, Color c, float ancho, float radio) {
  StyleBox sb;
  sb.draw_center = false;
  sb.set_border(ancho).set_radius(radio);
  sb.border_color = c;
  dl.style_box(sb, r);
}

void caja(DrawList& dl, const Rect& r, Color fondo, float radio, float borde = 0, Color c_borde = Color()) {
  StyleBox sb;
  sb.bg = fondo;
  sb.set_radius(radio).set_border(borde);
  sb.border_color = c_borde;
  dl.style_box(sb, r);
}

// The colours of the label's texts by style.
struct Colores {
  Color nota, nombre_nota, nombre, version, edicion, separador;
};
// Only "perfecta" and the fallback style take the version's accent, lightened on the dark label
// and darkened on the pale one. "campeon" and "promo" have fixed colours. The values are
// positional, so they must stay in the field order of Colores.
Colores colores(const std::string& estilo, const std::string& version) {
  auto h = [](const char* s) { return Color::hex(s); };
  auto ac = Estuche::acento(version);
  if (estilo == "perfecta")
    return {h("#ffd75e"), h("#e8c46a"), h("#f6efd9"), ac ? ac->lightened(0.2f) : h("#e8c46a"),
            h("#a9aec2"), h("#c9a24a")};
  if (estilo == "campeon") return {h("#3a2405"), h("#5a3a08"), h("#2a1a04"), h("#5a3a08"), h("#4a3008"), h("#7a5214")};
  if (estilo == "promo") return {h("#141a33"), h("#3a2a6e"), h("#1a1f33"), h("#3a2a6e"), h("#2c3350"), h("#4a3f86")};
  return {h("#1a1f33"), h("#8a6420"), h("#1a1f33"), ac ? ac->darkened(0.35f) : h("#8a6420"),
          h("#4a4f63"), h("#b8913e")};
}

// The champion style's black base with gold lines, a slow sweep and sparkles.
void base_campeon(DrawList& dl, float w, float h, double t) {
  Rect todo{{0, 0}, {w, h}};
  caja(dl, todo, Color::hex("#060608"), 0.05f * w, std::max(2.f, std::floor(0.006f * w)), Color::hex("#c9a24a"));
  float s = std::max(2.f, h / 90.f);
  // The vertical gradient is built from horizontal strips, each half a pixel taller than the step
  // so that no seams show between them.
  for (float y = 0.02f * w; y < h - 0.02f * w; y += s) {
    float u = y / h;
    // The glow starts at 0.1 at the top and is gone at 35 % of the height; a weaker one rises from
    // 75 % to 0.05 at the bottom. Strips in between have zero alpha and are skipped.
    float a = 0.1f * (1 - smoothstep(0, 0.35f, u)) + 0.05f * smoothstep(0.75f, 1, u);
    if (a > 0.002f) dl.rect({{0.02f * w, y}, {0.96f * w, s + 0.5f}}, Color(1, 0.95f, 0.85f, a));
  }
  // The left end of the band's top edge runs from -0.3 w to 1.3 w, then starts again, about every
  // 8.9 s (1.6 / 0.18).
  float bx = w * (fmod_pos(0.18f * float(t), 1.6f) - 0.3f);
  cuadrilatero(dl, {{bx, 0}, {bx + 0.16f * w, 0}, {bx - 0.3f * w, h}, {bx - 0.46f * w, h}}, encoger(todo, 0.015f * w),
               Color(1, 0.92f, 0.75f, 0.1f));
  // Positions are hashed from the index alone, so a sparkle stays in place from frame to frame and
  // only its brightness follows t.
  for (int n = 0; n < 26; ++n) {
    double px = w * (0.03 + 0.94 * fract(std::sin(91.7 * n) * 4371.5));
    double py = h * (0.02 + 0.96 * fract(std::sin(17.3 * n) * 9137.1));
    // The tenth power keeps a sparkle dark for most of its cycle: a sine of 0.5 gives about 0.001,
    // below the cut-off, and it takes about 0.7 to show.
    double b = std::pow(std::max(0.0, std::sin(t * (0.9 + fract(0.61 * n)) + n)), 10.0);
    if (b <= 0.03) continue;
    dl.circle({float(px), float(py)}, 0.004f * w * float(1 + b), Color(1, 0.85f, 0.45f, 0.8f * float(b)));
  }
  contorno(dl, encoger(todo, 0.018f * w), Color(0.85f, 0.66f, 0.28f, 0.55f), std::max(1.f, std::floor(0.002f * w)),
           std::floor(0.04f * w));
}

}  // namespace

// ---- gold foil ------------------------------------------------------------------------------------

FoilOro::FoilOro() {
  // The foil lies over the art window, so it leaves the pointer alone, as the slab does.
  mouse_filter = platform::ui::MouseFilter::Ignore;
  clip_contents = true;
  set_process(true);
}

// This clock is separate from the slab's tiempo_, so the foil starts from zero whenever a new one
// is added.
void FoilOro::process(double dt) {
  t += dt;
}

void FoilOro::draw(DrawList& dl) {
  float w = size().x, h = size().y;
  // The hatching divides by w, so an unsized foil has to stop here.
  if (w < 2 || h < 2) return;
  Rect todo{{0, 0}, {w, h}};
  float d = 0.55f * h, tf = float(t);
  dl.push_clip(todo);
  dl.push_blend(BlendMode::Add);
  // Each line leans right by d on its way up. Starting at -d puts the first line's upper end in
  // the top left corner, so no corner is left bare.
  for (float x = -d; x < w + d; x += std::max(3.f, w / 70.f)) {
    float a = 0.035f + 0.045f * std::max(0.f, std::sin(7 * x / w - 1.6f * tf));
    dl.line({x, h}, {x + d, 0}, Color(1, 0.78f, 0.35f, a), 1.f, true);
  }
  for (int k = 0; k < 3; ++k) {
    float p = fmod_pos(0.22f * tf + 0.37f * k, 1.f);
    // The centre of a band, measured at the bottom edge, travels from left of the window to 1.3 w
    // in about 4.5 s (1 / 0.22). The 0.37 phase step keeps the three bands apart.
    float c = (-d - 0.3f * w) + (1.3f * w - (-d - 0.3f * w)) * p;
    float a = w * (0.18f + 0.08f * k);
    // Four nested shapes make a soft edge. Their half-widths are 1, 0.78, 0.56 and 0.34 of a, and
    // under additive blending their alphas 0.05, 0.075, 0.1 and 0.125 add up to 0.35 in the
    // middle.
    for (int j = 0; j < 4; ++j) {
      float aj = a * (1 - 0.22f * j);
      cuadrilatero(dl, {{c - aj, h}, {c + aj, h}, {c + aj + d, 0}, {c - aj + d, 0}}, todo,
                   Color(1, 0.82f, 0.42f, 0.05f + 0.025f * j));
    }
  }
  // Twinkles have fixed hashed places, while speed, phase and size vary with n so that they do not
  // flash together.
  for (int n = 0; n < 70; ++n) {
    Vec2 p{float(w * fract(std::sin(12.9898 * n) * 43758.5453)), float(h * fract(std::sin(78.233 * n) * 12345.6789))};
    double v = 1.2 + 2.2 * fract(0.618 * n);
    float b = float(std::pow(std::max(0.0, std::sin(t * v + 1.7 * n)), 8.0));
    if (b < 0.02f) continue;
    float r = w * (0.008f + 0.012f * float(fract(0.37 * n))) * (0.6f + b);
    Color cruz(1, 0.92f, 0.65f, 0.9f * b);
    dl.line(p - Vec2(2.2f * r, 0), p + Vec2(2.2f * r, 0), cruz, 1.2f, true);
    dl.line(p - Vec2(0, 2.2f * r), p + Vec2(0, 2.2f * r), cruz, 1.2f, true);
    dl.circle(p, 0.55f * r, Color(1, 0.95f, 0.8f, b));
  }
  // The outline is moved in by half its thickness plus one pixel, so the clip does not cut the
  // stroke.
  float g = std::max(2.f, 0.01f * w);
  dl.rect_outline(todo.grown(-1 - g * 0.5f), Color(1, 0.85f, 0.45f, 0.18f + 0.1f * std::sin(2 * tf)), g, true);
  // Popped in the reverse order of the pushes. Both must be undone on this path, or what is drawn
  // next would stay additive and clipped; the early return above comes before either push.
  dl.pop_blend();
  dl.pop_clip();
}

// ---- slab -----------------------------------------------------------------------------------------

std::optional<Color> Estuche::acento(const std::string& version) {
  if (version == "alt") return Color::hex("#2fc6f5");
  if (version == "alt_f") return Color::hex("#b06cff");
  return std::nullopt;
}

// For w = 1000 the margin is 60, the band 880 x 250 at (60, 60), the inner label 848 x 206 at (76,
// 76), pad 20.6, and the window 880 x 1229 starting at y = 346. The label loses an extra 0.012 w
// at its lower edge only.
Estuche::Geometria Estuche::geometria(float w) {
  Geometria g;
  g.m = 0.06f * w;
  g.banda = {{g.m, g.m}, {w - 2 * g.m, 0.25f * w}};
  float k = 0.016f * w;
  g.etiqueta = {g.banda.pos + Vec2(k), g.banda.size - Vec2(2 * k, 2 * k + 0.012f * w)};
  g.pad = 0.1f * g.etiqueta.size.y;
  float cw = w - 2 * g.m;
  g.ventana = {{g.m, g.m + 0.25f * w + 0.6f * g.m}, {cw, cw * ASPECTO}};
  return g;
}

// Derived from geometria() so that the two cannot disagree. At w = 1000 the window ends at about
// 1575 and the margin brings the height to about 1635.
float Estuche::alto_para(float w) {
  Geometria g = geometria(w);
  return g.ventana.bottom() + g.m;
}

FontPtr Estuche::f_etiqueta(std::string_view peso) {
  static FontPtr fuentes[3];
  int i = peso == "xb" ? 0 : peso == "m" ? 1 : 2;
  // Each slot is filled on first use. The settings hold no size, so the same font serves slabs of
  // different widths.
  if (!fuentes[i]) {
    platform::gfx::FontSettings s;
    s.weight = float(i == 0 ? 900 : i == 1 ? 500 : 700);
    s.glyph_scale_x = 0.86f;
    fuentes[i] = P::albert(int(s.weight))->with_settings(s);
  }
  return fuentes[i];
}

Image Estuche::tono_dorado(const Image& img) {
  static const Color paradas[5] = {Color::hex("#1c0f03"), Color::hex("#6b430c"), Color::hex("#b98424"),
                                   Color::hex("#f0c75a"), Color::hex("#fff4c4")};
  // The ramp is computed once for the 256 luminance levels, so pow and lerp do not run for each
  // pixel.
  std::uint8_t tabla[256][3];
  for (int i = 0; i < 256; ++i) {
    // u spans 0 to 4 across the five stops. Level 128 gives about 2.15, which is 15 % of the way
    // from the third stop to the fourth.
    double u = std::pow(i / 255.0, 0.9) * 4;
    // Level 255 gives u = 4. Capping k at 3 makes that the full end of the last segment; without
    // it, paradas[k + 1] would read past the array.
    int k = std::min(int(std::floor(u)), 3);
    Color c = paradas[k].lerp(paradas[k + 1], float(u - k));
    tabla[i][0] = std::uint8_t(std::clamp(c.r, 0.f, 1.f) * 255.f + 0.5f);
    tabla[i][1] = std::uint8_t(std::clamp(c.g, 0.f, 1.f) * 255.f + 0.5f);
    tabla[i][2] = std::uint8_t(std::clamp(c.b, 0.f, 1.f) * 255.f + 0.5f);
  }
  Image out = img;
  std::uint8_t* px = out.data();
  // Walks the data as four bytes per pixel. The fourth byte is never written, which is how alpha
  // survives.
  for (std::size_t i = 0; i + 3 < out.byte_size(); i += 4) {
    // The luminance must be taken before the channel loop, which overwrites the three bytes it is
    // read from.
    int l = std::min(255, int(std::floor(0.3 * px[i] + 0.55 * px[i + 1] + 0.15 * px[i + 2])));
    for (int ch = 0; ch < 3; ++ch) px[i + ch] = std::uint8_t(std::floor(0.9 * tabla[l][ch] + 0.1 * px[i + ch]));
  }
  return out;
}

// The key alone decides a hit, before t is looked at. It must therefore identify the picture:
// another texture passed under a used key gets the earlier toned copy.
TexturePtr Estuche::dorada(const std::string& clave, const TexturePtr& t) {
  static std::unordered_map<std::string, TexturePtr> cache;
  if (auto it = cache.find(clave); it != cache.end()) return it->second;
  // A null texture comes back as null. Since nothing is stored here, a later call with the same
  // key can still tone a picture.
  if (!t || !t->image()) return t;
  auto tonada = platform::gfx::Texture::from_image(tono_dorado(*t->image()), t->filter);
  cache[clave] = tonada;
  return tonada;
}

Estuche::Estuche() : Control("Estuche") {
  mouse_filter = platform::ui::MouseFilter::Ignore;
}

// The order of steps matters: the style must be final before the clock, the gold toning and the
// foil are decided. Calling it again refills the same slab.
void Estuche::poner(const Json& d) {
  codigo = json::get_str(d, "codigo");
  version = json::get_str(d, "version");
  promo = json::get_str(d, "promo");
  nota = json::get_num(d, "nota");
  carta = json::get_str(d, "carta");
  // The S test comes first because S, stored as 11, would also pass the test for 10.
  estilo = nota >= Calif::NOTA_S ? "promo" : nota >= 10 ? "perfecta" : "normal";
  std::string lugar = json::get_str(d, "lugar");
  // "campeon" may be a text or a flag. A text is the champion line and "lugar" stays the origin.
  // With true, "lugar" itself becomes the champion line and the origin is emptied. Anything else
  // leaves just the origin.
  const Json& c = json::at(d, "campeon");
  if (c.is_string()) {
    campeon = c.get<std::string>();
    origen = lugar;
  } else if (c.is_boolean() && c.get<bool>()) {
    campeon = lugar;
    origen.clear();
  } else {
    campeon.clear();
    origen = lugar;
  }
  // Being champion overrides the style chosen by grade. A flag of true with an empty "lugar"
  // leaves the text empty, so the grade's style stays.
  if (!campeon.empty()) estilo = "campeon";
  // anima() reads estilo, so this has to follow the last change to it.
  set_process(anima());
  nombre = Cartas::nombre(carta);
  // A card without a catalogue name shows its id on the label.
  if (nombre.empty()) nombre = carta;
  tex = CaraCarta::arte(carta, version.empty() ? "b" : version);
  // The version is part of the key, so differing art of one card is not mixed up. Without art, tex
  // stays null and draw() falls back to a drawn window.
  if (estilo == "campeon" && tex) tex = dorada(carta + ":" + version, tex);
  if (estilo == "campeon") {
    // A foil that is already there is kept, so refilling a champion slab neither stacks a second
    // one nor restarts its motion.
    if (!foil_) foil_ = platform::ui::Weak<FoilOro>(&add<FoilOro>());
  } else if (FoilOro* f = foil_.get()) {
    // remove_child() hands over ownership, and dropping it destroys the foil when the slab is no
    // longer a champion.
    if (auto owned = remove_child(f)) owned.reset();
    foil_.reset();
  }
  // A foil just added gets its rectangle from this call.
  layout_children();
}

void Estuche::process(double dt) {
  // The style is tested again because estilo is a public field that can change without poner().
  // The time is not reset when a slab turns "normal".
  if (anima()) tiempo_ += dt;
}

void Estuche::layout_children() {
  Control::layout_children();
  // Placed with the same geometry that draw() uses, so the foil covers the art exactly. Just the
  // width counts here: a slab not sized with alto_para() still gets a window of the usual
  // proportions.
  if (FoilOro* f = foil_.get()) f->set_rect(geometria(size().x).ventana);
}

void Estuche::fondo(DrawList& dl, const Geometria& g) {
  float w = size().x, h = size().y;
  // Returns the void result of base_campeon(), so the picture and the grey fallback are not
  // reached for a champion.
  if (estilo == "campeon") return base_campeon(dl, w, h, tiempo_);
  if (auto base = recursos::textura("assets/ui/estuche_base.webp"))
    dl.texture_rect(base, {{0, 0}, {w, h}});
  else
    caja(dl, {{0, 0}, {w, h}}, Color::hex("#c7ccd4"), 0.05f * w, 2, Color::hex("#5d6672"));
  (void)g;
}

void Estuche::fondo_etiqueta(DrawList& dl, const Geometria& g) {
  float w = size().x;
  float t = float(tiempo_);
  Rect L = encoger(g.banda, 0.004f * w);
  if (estilo == "perfecta") {
    caja(dl, L, Color::hex("#0c0d14"), 0.014f * w, std::max(2.f, std::floor(0.007f * w)), Color::hex("#e2b955"));
    contorno(dl, encoger(L, 0.012f * w), Color::hex("#7a5c22"), std::max(1.f, std::floor(0.003f * w)),
             std::floor(0.01f * w));
    // The cycle lasts 4 s. The glint crosses in the first 1.2 s, while c goes from 0 to 1, and
    // rests for the other 2.8 s.
    float c = fmod_pos(t, 4.f) / 1.2f;
    if (c < 1) {
      float x0 = L.left() - 0.3f * L.size.x, x1 = L.right() + 0.1f * L.size.x;
      float x = x0 + (x1 - x0) * c;
      // The alpha follows half a sine wave, zero at both ends of the crossing, so the glint fades
      // in and out instead of popping.
      cuadrilatero(dl,
                   {{x, L.top()},
                    {x + 0.12f * L.size.x, L.top()},
                    {x - 0.06f * L.size.x, L.bottom()},
                    {x - 0.18f * L.size.x, L.bottom()}},
                   L, Color(1, 0.9f, 0.6f, 0.22f * std::sin(PI * c)));
    }
  } else if (estilo == "promo") {
    caja(dl, L, Color::hex("#e9ecff"), 0.014f * w);
    float s = std::max(2.f, L.size.x / 120.f);
    float in = 0.006f * w;
    // The rainbow is made of vertical strips, each 0.6 wider than the step to hide the seams. The
    // last one is shortened to end at the inner edge.
    for (float x = L.left() + in; x < L.right() - in; x += s) {
      float u = (x - L.left()) / L.size.x;
      Color c = trazos::hsv(fmod_pos(0.9f * u + 0.07f * t, 1.f), 0.32f + 0.1f * std::sin(9 * u + t), 1, 0.85f);
      float ancho = std::min(s + 0.6f, L.right() - in - x);
      dl.rect({{x, L.top() + in}, {ancho, L.size.y - 2 * in}}, c);
    }
    // A white band crosses every 4 s (1.4 / 0.35), its upper left corner going from -0.2 to 1.2 of
    // the label's width.
    float bx = L.left() + L.size.x * (fmod_pos(0.35f * t, 1.4f) - 0.2f);
    cuadrilatero(
        dl, {{bx, L.top()}, {bx + 0.18f * L.size.x, L.top()}, {bx, L.bottom()}, {bx - 0.18f * L.size.x, L.bottom()}}, L,
        Color(1, 1, 1, 0.35f));
    contorno(dl, L, Color::hex("#8a7fd6"), std::max(1.f, std::floor(0.005f * w)), std::floor(0.014f * w));
  } else if (estilo == "campeon") {
    float s = std::max(2.f, L.size.y / 40.f);
    Color a = Color::hex("#fff1b0"), b = Color::hex("#d9a63a"), c3 = Color::hex("#a8741c");
    float in = 0.004f * w;
    for (float y = L.top(); y < L.bottom(); y += s) {
      float u = (y - L.top()) / L.size.y;
      // The first blend reaches its end at u = 0.55, just where the second begins, so the middle
      // colour is met without a step.
      Color c = a.lerp(b, smoothstep(0, 0.55f, u)).lerp(c3, smoothstep(0.55f, 1, u));
      dl.rect({{L.left() + in, y}, {L.size.x - 2 * in, std::min(s + 0.6f, L.bottom() - y)}}, c);
    }
    float f = std::max(2.f, L.size.x / 70.f), inclina = 0.6f * L.size.y;
    // The strips lean right toward the top. Starting one slant to the left lets them cover the
    // upper left corner, and clipping to dentro trims what sticks out.
    float inicio = L.left() - inclina, recorrido = L.right() - inicio;
    Rect dentro{{L.left() + in, L.top()}, {L.size.x - 2 * in, L.size.y}};
    for (float x = inicio; x < L.right(); x += f) {
      float u = (x - inicio) / recorrido;
      // o swings between 0 and 1, and its square gives the sheen an alpha from 0.1 to 0.4.
      float o = 0.5f + 0.5f * std::sin(5 * u - 0.9f * t);
      Color c = trazos::hsv(fmod_pos(2.5f * u + 0.07f * t, 1.f), 0.8f, 1, 0.1f + 0.3f * o * o);
      cuadrilatero(
          dl, {{x, L.bottom()}, {x + f + 0.5f, L.bottom()}, {x + f + 0.5f + inclina, L.top()}, {x + inclina, L.top()}},
          dentro, c);
    }
    contorno(dl, L, Color::hex("#6b4510"), std::max(1.f, std::floor(0.005f * w)), std::floor(0.014f * w));
  } else if (auto ac = acento(version)) {
    // In the normal style the label background is part of the case. Just an alternative-art
    // version adds something here, an outline in its accent.
    contorno(dl, encoger(g.etiqueta, 0.002f * w), *ac, std::max(1.f, std::floor(0.006f * w)), std::floor(0.012f * w));
  }
}

// Lays out from both ends toward the middle: emblem at the left, grade box at the right, the code
// left of the separator. The three text lines get the width that remains, so widening one of the
// others narrows them.
void Estuche::textos(DrawList& dl, const Geometria& g) {
  float w = size().x;
  const Rect& il = g.etiqueta;
  float pad = g.pad;
  Colores col = colores(estilo, version);

  // Emblem frame with the product emblem and the product word.
  float fw = 0.24f * il.size.y;
  Rect fr{il.pos + Vec2(0.7f * pad), {fw, il.size.y - 1.4f * pad}};
  caja(dl, fr, Color::hex("#141a2e"), std::floor(0.18f * fw), std::max(1.f, std::floor(0.003f * w)),
       Color::hex("#c9a24a"));
  float lado = 0.86f * fw;
  if (auto emblema = recursos::textura("assets/icono/lumarest_icono.png"))
    dl.texture_rect(emblema, {{fr.center().x - lado * 0.5f, fr.top() + 0.08f * fw}, {lado, lado}});
  auto fp = P::titulo_chico();
  // The height left below the emblem. The product word is set vertically, so this height, not the
  // frame's width, limits its length.
  float sitio = fr.bottom() - (fr.top() + 0.08f * fw + lado) - 0.15f * fw;
  int tp = trazos::tam_que_cabe(fp, "LUMAREST", std::max(5, int(std::floor(0.42f * fw))), sitio, 5);
  trazos::hacia_arriba(dl, fp, "LUMAREST", tp, {fr.center().x + 0.36f * fp->ascent(tp), fr.bottom() - 0.12f * fw},
                       Color::hex("#e8c46a"));

  // Grade box, separator, grade and its name.
  float nw = 0.21f * il.size.x;
  Rect nb{{il.right() - 0.4f * pad - nw, il.top() + 0.4f * pad}, {nw, il.size.y - 0.8f * pad}};
  float sep_x = nb.left() - 0.3f * pad;
  dl.line({sep_x, il.top() + pad}, {sep_x, il.bottom() - pad}, col.separador, std::max(1.f, 0.0025f * w), true);
  std::string tn = Calif::texto_nota(nota);
  // One or two characters are set at 0.58 of the label's height, longer texts at 0.48. With a
  // label 206 high that is 119 against 98.
  int tam_n = int(std::floor(il.size.y * (platform::utf8_length(tn) <= 2 ? 0.58f : 0.48f)));
  auto fxb = f_etiqueta("xb");
  Vec2 base_n{nb.center().x, nb.top() + 0.6f * nb.size.y};
  // The dark copy goes first, shifted by 0.004 w, so the grade drawn over it seems raised.
  if (estilo == "perfecta")
    trazos::en_linea(dl, fxb, tn, tam_n, base_n + Vec2(0.004f * w), Color::hex("#5a3d0c"), trazos::Alinear::Centro);
  trazos::en_linea(dl, fxb, tn, tam_n, base_n, col.nota, trazos::Alinear::Centro);
  std::string nn = platform::utf8_upper(platform::tr(Calif::nombre_nota(nota)));
  auto fb = f_etiqueta("b"), fm = f_etiqueta("m");
  int tam_nn = trazos::tam_que_cabe(fb, nn, std::max(6, int(std::floor(0.12f * il.size.y))), nw + 0.6f * pad, 5);
  trazos::en_linea(dl, fb, nn, tam_nn, {nb.center().x, nb.bottom() - 0.15f * pad}, col.nombre_nota,
                   trazos::Alinear::Centro);

  // The code, reading upward beside the separator.
  std::string cod = Calif::codigo_visible(codigo, mostrar_codigo);
  int tam_c = trazos::tam_que_cabe(fm, cod, std::max(5, int(std::floor(0.1f * il.size.y))), il.size.y - 1.4f * pad, 5);
  float cod_x = sep_x - 0.45f * pad;
  // The vertical text starts at its lower end, so half its length below the middle centres it.
  float largo = fm->width(cod, tam_c);
  trazos::hacia_arriba(dl, fm, cod, tam_c, {cod_x, il.center().y + largo * 0.5f}, col.edicion);

  // The three lines.
  float x0 = fr.right() + 0.9f * pad;
  // tam_c is subtracted because the turned code takes up about its font size in width to the left
  // of cod_x.
  float ancho = cod_x - tam_c - x0 - 0.3f * pad;
  int l1 = std::max(7, int(std::floor(0.24f * il.size.y))), l2 = std::max(6, int(std::floor(0.13f * il.size.y)));
  // Baselines, each measured from the one above. With a label 206 high, l1 is 49 and l2 is 26, so
  // they fall about 60, 100 and 136 below its top.
  float b1 = il.top() + 0.9f * pad + 0.85f * l1, b2 = b1 + 1.55f * l2, b3 = b2 + 1.35f * l2;
  std::string linea1 = platform::utf8_upper(nombre);
  std::string vn = platform::utf8_upper(platform::tr(Calif::nombre_version(version)));
  std::string linea2 = vn;
  if (estilo == "promo") linea2 = platform::tr("EDICIÓN PROMOCIONAL") + " · " + vn;
  if (estilo == "campeon") linea2 = platform::tr("CAMPEÓN DEL RETO") + " · " + platform::tr("ORO");
  std::string linea3(EDICION);
  // The edition is the fallback. A promo slab without a promo text goes on to the origin, and then
  // to the edition, as a normal one does.
  if (estilo == "promo" && !promo.empty())
    linea3 = "PROMO · " + platform::utf8_upper(promo);
  else if (estilo == "campeon")
    linea3 = platform::utf8_upper(campeon);
  else if (!origen.empty())
    linea3 = platform::utf8_upper(origen);
  trazos::en_linea(dl, fb, trazos::recortar(fb, linea1, l1, ancho), l1, {x0, b1}, col.nombre);
  trazos::en_linea(dl, fm, trazos::recortar(fm, linea2, l2, ancho), l2, {x0, b2}, col.version);
  trazos::en_linea(dl, fm, trazos::recortar(fm, linea3, l2, ancho), l2, {x0, b3}, col.edicion);
}

void Estuche::marco(DrawList& dl) {
  float w = size().x, h = size().y, t = float(tiempo_);
  Rect todo{{0, 0}, {w, h}};
  // The glint across the case.
  float b = estilo == "campeon" ? 0.f : 0.14f + 0.35f * brillo;
  if (b > 0) {
    // With brillo at 0 the glint rests at 0.15 w. Above 0 it sweeps from -0.6 w to 1.2 w and grows
    // brighter on the way.
    float x = brillo > 0 ? -0.6f * w + 1.8f * w * brillo : 0.15f * w;
    cuadrilatero(dl, {{x, 0}, {x + 0.22f * w, 0}, {x - 0.25f * w, h}, {x - 0.47f * w, h}}, encoger(todo, 0.01f * w),
                 Color(1, 1, 1, 0.3f * b));
  }
  if (estilo == "campeon") {
    float g = 0.7f + 0.3f * std::sin(2 * t);
    float a1 = std::max(3.f, 0.012f * w), a2 = std::max(1.f, 0.004f * w);
    // Each radius is the case's 0.05 w less the inset, which keeps the rounded corners concentric.
    contorno(dl, encoger(todo, 0.006f * w), Color(1, 0.82f, 0.32f, g), a1, 0.05f * w - 0.006f * w);
    contorno(dl, encoger(todo, 0.02f * w), Color(1, 0.93f, 0.6f, 0.5f * g), a2, 0.05f * w - 0.02f * w);
  } else if (estilo == "perfecta") {
    contorno(dl, encoger(todo, 0.006f * w), Color(1, 0.84f, 0.37f, 0.55f + 0.25f * std::sin(2.2f * t)),
             std::max(2.f, 0.008f * w), 0.05f * w - 0.006f * w);
  } else if (estilo == "promo") {
    float g = std::max(2.f, 0.009f * w);
    // The first corner is repeated at the end so that side i always runs from corner i to i + 1.
    // hacia holds the inward direction of each side; half the stroke width along it keeps the line
    // inside the slab.
    Vec2 esquinas[5] = {{0, 0}, {w, 0}, {w, h}, {0, h}, {0, 0}};
    Vec2 hacia[4] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};
    for (int i = 0; i < 4; ++i) {
      Vec2 a = esquinas[i], z = esquinas[i + 1];
      float largo = glm::length(z - a);
      for (int k = 0; k < 48; ++k) {
        float e0 = largo * k / 48.f, e1 = largo * (k + 1) / 48.f;
        // Measures progress round the border, counting each earlier side as the average length (w
        // + h) / 2, and doubles it for two rainbows per lap. At t = 0 the third side starts at 2
        // (w + h) / (2 (w + h)) = 1, which wraps to 0.
        float hue = fmod_pos(2 * (i * (w + h) / 2 + e0) / (2 * (w + h)) + 0.15f * t, 1.f);
        Vec2 dir = (z - a) / largo, off = hacia[i] * (g * 0.5f);
        dl.line(a + dir * e0 + off, a + dir * e1 + off, trazos::hsv(hue, 0.55f, 1, 0.9f), g, false);
      }
    }
  }
}

void Estuche::draw(DrawList& dl) {
  float w = size().x;
  // Also protects the divisions by side length in marco().
  if (w < 4 || size().y < 4) return;
  Geometria g = geometria(w);
  fondo(dl, g);
  fondo_etiqueta(dl, g);
  textos(dl, g);
  // The order is a priority: loaded art wins even when ventana_dorso is set, then the back, then
  // the drawn face. With no card id the window is left as the case shows it.
  if (tex)
    dl.texture_rect(tex, g.ventana);
  else if (ventana_dorso)
    CaraCarta::dibujar_dorso(dl, g.ventana);
  else if (!carta.empty())
    CaraCarta::dibujar(dl, g.ventana, carta, version.empty() ? "b" : version);
  marco(dl);
}

// The tables, pictures, emitter, sheets and widgets of the per-Ideal library (the three moments'
// recipes are in vfx_recetas.cpp).
#include "match_fx/vfx_ideal.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "match/main_screen.h"
#include "platform/core/paths.h"
#include "platform/gfx/texture.h"
#include "platform/ui/tween.h"
#include "ui_kit/postfx.h"

namespace vfx_ideal {

using platform::gfx::DrawList;
using platform::gfx::Image;
using platform::gfx::Transform2D;

namespace {
constexpr float PI = 3.14159265f;
constexpr float TAU = 6.2831853f;
Color hx(const char* s) {
  return Color::hex(s);
}
}  // namespace

// Names are matched byte for byte, accents included, so "Impetu" without its accent finds nothing.
// The stem is the unaccented form that `luz` and the file names use.
const std::array<EntradaIdeal, 5> COL{{
    {"Ímpetu", {hx("#ffb347"), hx("#ff4a1c"), hx("#5a0a02")}, "impetu"},
    {"Sabiduría", {hx("#bfe6ff"), hx("#4f8dff"), hx("#14206e")}, "sabiduria"},
    {"Armonía", {hx("#d9ffb0"), hx("#49c95a"), hx("#0f4a1e")}, "armonia"},
    {"Audacia", {hx("#fffbd0"), hx("#ffd43a"), hx("#8a5a00")}, "audacia"},
    {"Ambición", {hx("#e2b6ff"), hx("#9a3fe0"), hx("#1c0630")}, "ambicion"},
}};

// The pointer leads into the static table, so callers may keep it for the whole run.
const Colores* colores(std::string_view ideal) {
  for (const auto& e : COL)
    if (ideal == e.ideal) return &e.col;
  return nullptr;
}

std::string_view golpe_vfx(std::string_view ideal) {
  for (const auto& e : COL)
    if (ideal == e.ideal) return e.stem;
  return {};
}

Color luz(std::string_view stem) {
  if (stem == "impetu") return Color(1.0f, 0.45f, 0.12f);
  if (stem == "sabiduria") return Color(0.45f, 0.7f, 1.0f);
  if (stem == "armonia") return Color(0.55f, 1.0f, 0.45f);
  if (stem == "audacia") return Color(1.0f, 0.92f, 0.5f);
  if (stem == "ambicion") return Color(0.75f, 0.35f, 1.0f);
  return Color(1, 1, 1);
}

std::string ideal_de(const engine::CardInst* c) {
  if (!c || !c->data || c->data->ideales.empty()) return "";
  return c->data->ideales.front();
}

// ---- Pictures

namespace {
float c01(float x) {
  return std::clamp(x, 0.f, 1.f);
}
// Alpha of picture `n` at u, v, both from -1 to 1, with v growing with the row. The raw value may
// leave the 0 to 1 range; `imagen` clamps it.
float alfa_de(std::string_view n, float u, float v) {
  float r = std::sqrt(u * u + v * v);
  if (n == "llama") {
    // Half width of the flame: 0.05 at v = -1, about 0.34 at v = -0.2 and 0.62 at v = 0.6. From
    // there a quarter ellipse closes it to 0 at v = 1, starting at the same 0.62 so the outline
    // has no step.
    float h = std::lerp(0.05f, 0.62f, c01((v + 1) / 1.6f));
    if (v > 0.6f) {
      float k = (v - 0.6f) / 0.4f;
      h = 0.62f * std::sqrt(std::max(0.f, 1 - k * k));
    }
    // The floor of 0.001 keeps the division finite where the ellipse has closed. The last two
    // factors fade out both ends of the flame.
    return std::pow(c01(1 - std::abs(u) / std::max(h, 0.001f)), 1.7f) * c01(1.4f * (v + 1)) * c01(3 * (1 - v));
  }
  if (n == "hoja") {
    // The leaf is widest, 0.42, at v = 0 and tapers to a point at both ends. The strip below 0.035
    // covers the two middle pixel columns (u = -0.016 and 0.016) and draws a fainter midrib.
    float w = 0.42f * std::sin(PI * c01((v + 1) / 2));
    if (std::abs(u) >= w) return 0.f;
    return std::abs(u) < 0.035f ? 0.55f : 1.f;
  }
  if (n == "cristal") {
    // A rhombus 0.42 by 0.95 in half size; the quarter with u and v both negative is dimmer, which
    // reads as a facet.
    if (std::abs(u) / 0.42f + std::abs(v) / 0.95f >= 1) return 0.f;
    return (u < 0 && v < 0) ? 0.72f : 1.f;
  }
  if (n == "humo") {
    float th = std::atan2(v, u);
    // The edge radius wobbles with the angle between 0.64 and 1, so the division below cannot meet
    // zero and the cloud stays inside the picture.
    float b = 0.82f + 0.12f * std::sin(5 * th) + 0.06f * std::sin(9 * th + 1.3f);
    return std::pow(c01(1 - r / b), 1.6f);
  }
  // The product u * v is small along both axes, which gives a four-pointed star. The second factor
  // is full up to a product of 0.04, and the 0.02 avoids dividing by zero on an axis.
  if (n == "chispa") return c01(1 - r) * c01(0.06f / (std::abs(u * v) + 0.02f));
  if (n == "brasa") return std::pow(c01(1 - r), 2.4f);
  return 0.f;
}
}  // namespace

Image imagen(std::string_view nombre) {
  Image img(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // Samples pixel centres, from -0.984 to 0.984, so the picture is symmetric about its middle.
      float u = (x + 0.5f) / 32 - 1, v = (y + 0.5f) / 32 - 1;
      img.set_pixel(x, y, Color(1, 1, 1, c01(alfa_de(nombre, u, v))));
    }
  return img;
}

TexturePtr tex(std::string_view nombre) {
  // `std::less<>` lets a `string_view` be looked up without building a string. An unknown name is
  // cached too, as a blank texture.
  static std::map<std::string, TexturePtr, std::less<>> cache;
  auto it = cache.find(nombre);
  if (it == cache.end()) it = cache.emplace(std::string(nombre), platform::gfx::Texture::from_image(imagen(nombre))).first;
  return it->second;
}

// ---- Emitter

namespace {
bool corre(const CapaEfectos& efx) {
  return CapaEfectos::full() && efx.on();
}
ui::Control& padre_de(CapaEfectos& efx, ui::Control* padre) {
  return padre ? *padre : static_cast<ui::Control&>(efx);
}
}  // namespace

platform::fx::ParticlesNode* emitir(CapaEfectos& efx, Vec2 pos, const Opciones& o) {
  if (!corre(efx)) return nullptr;
  auto& nodo = padre_de(efx, o.padre).add<platform::fx::ParticlesNode>();
  nodo.name = "Emisor";
  nodo.z_index = o.z;
  nodo.set_position(pos);
  auto& p = nodo.particles;
  // Takes a seed from the shared generator so that emitters started together do not have to share
  // one pattern.
  p.reseed(platform::global_rng().next_u64());
  p.texture = tex(o.tex);
  p.amount = postfx::n(o.n);
  p.lifetime = float(o.vida);
  // Without an emission time this is a one-shot burst, with explosiveness 0.9 unless `golpe`
  // overrides it.
  bool rafaga = o.dura <= 0;
  p.one_shot = rafaga;
  p.explosiveness = o.golpe.value_or(rafaga ? 0.9f : 0.f);
  p.direction = o.dir;
  p.spread = o.abre;
  // With the defaults, 160 and 0.4, speeds run from 64 to 160.
  p.speed = {o.vel * o.vel_min, o.vel};
  p.gravity = o.grav;
  p.damping = {o.freno, o.freno};
  p.scale = {0.45f * o.tam, o.tam};
  if (o.curva) p.scale_curve.points = {{0.f, (*o.curva)[0]}, {0.5f, (*o.curva)[1]}, {1.f, (*o.curva)[2]}};
  // When both are set, the rectangle wins and the radius is ignored.
  if (o.rect) {
    p.shape = platform::fx::EmissionShape::Rect;
    p.rect_extents = *o.rect;
  } else if (o.radio) {
    p.shape = platform::fx::EmissionShape::CircleOutline;
    p.circle_radius = *o.radio;
  }
  if (o.giro) {
    p.angular_velocity = {-*o.giro, *o.giro};
    p.start_angle = {0, 360};
  }
  if (o.orbita) p.orbit_velocity = {0.6f * *o.orbita, *o.orbita};
  if (o.radial) p.radial_accel = {*o.radial, 0.7f * *o.radial};
  // Over each life: the first colour at a0, the second at 0.45 (with three or more), the last
  // colour fading out.
  std::vector<Color> cols = o.cols.empty() ? std::vector<Color>{Color(1, 1, 1, 1)} : o.cols;
  auto& stops = p.color_ramp.stops;
  Color primero = cols.front();
  primero.a = o.a0;
  stops.push_back({0.f, primero});
  // The middle stop keeps its own alpha, while the end stops get `a0` and 0. With four colours the
  // third is not used; with one, the colour holds and just its alpha fades.
  if (cols.size() >= 3) stops.push_back({0.45f, cols[1]});
  Color ultimo = cols.back();
  ultimo.a = 0;
  stops.push_back({1.f, ultimo});
  p.blend = o.suma ? platform::gfx::BlendMode::Add : platform::gfx::BlendMode::Normal;
  p.set_emitting(true);
  // The timers hold a weak handle, so a callback that finds the node gone does nothing.
  ui::Weak<platform::fx::ParticlesNode> w(&nodo);
  if (!rafaga) {
    auto& t = nodo.add_timer();
    t.start(o.dura, [w] {
      if (auto* n = w.get()) n->particles.set_emitting(false);
    });
  }
  auto& fin = nodo.add_timer();
  // The last particle can be born at the end of `dura` and then lives `vida`; freeing the node
  // earlier would cut it off. A default burst is freed after 0 + 0.8 + 0.5 = 1.3 s, and a negative
  // `dura` counts as 0.
  fin.start(std::max(0.0, o.dura) + o.vida + 0.5, [w] {
    if (auto* n = w.get()) n->queue_free();
  });
  return &nodo;
}

// ---- Sheets

Hoja describir(const platform::Json& d) {
  Hoja h;
  if (!d.is_object()) return h;
  auto entero = [&](const char* k, int def) {
    auto it = d.find(k);
    // Truncates and then raises to at least 1, so 0.5 gives 1 and the cell divisions never get a
    // zero from a description.
    return it != d.end() && it->is_number() ? std::max(1, int(it->get<double>())) : def;
  };
  h.cols = entero("cols", 8);
  h.filas = entero("filas", 5);
  h.cuadros = entero("cuadros", 40);
  auto it = d.find("fps");
  // A zero or negative rate is ignored, because a `Flipbook` ends when time times rate reaches the
  // frame count and would otherwise stay on its first frame.
  if (it != d.end() && it->is_number() && it->get<double>() > 0) h.fps = it->get<double>();
  return h;
}

namespace {
// An empty optional records a sheet that was looked up and not found, so it is not searched for
// again.
std::map<std::string, std::optional<Hoja>>& hojas() {
  static std::map<std::string, std::optional<Hoja>> m;
  return m;
}
}  // namespace

// The pointer leads into a `std::map` node: later insertions leave it valid, but
// `olvidar_para_pruebas` makes it dangle.
const Hoja* hoja(const std::string& nombre) {
  auto& m = hojas();
  auto it = m.find(nombre);
  if (it == m.end()) {
    std::optional<Hoja> h;
    std::string base = "assets/vfx/" + nombre;
    if (auto t = platform::gfx::texture_cache::get(base + ".webp")) {
      // A missing or unparsable description leaves this value empty, and `describir` then answers
      // with its defaults.
      platform::Json d;
      if (auto texto = platform::paths::read_resource(base + ".json"))
        if (auto j = platform::json::parse(*texto)) d = *j;
      h = describir(d);
      h->tex = t;
      // The scan visits the sheet's pixels, so it is done once here and the result is shared by
      // each `Flipbook` that plays the sheet.
      if (const auto* img = t->image(); img && !img->empty())
        h->partes = std::make_shared<const std::vector<Rect>>(partes_de(*img, h->cols, h->filas, h->cuadros));
    }
    it = m.emplace(nombre, std::move(h)).first;
  }
  return it->second ? &*it->second : nullptr;
}

void olvidar_para_pruebas() {
  // A `Flipbook` already playing is unaffected, since it holds its own shared references to the
  // texture and boxes.
  hojas().clear();
}

std::vector<Rect> partes_de(const platform::gfx::Image& img, int cols, int filas, int cuadros) {
  // Bilinear filtering reads a texel's neighbours, and a sheet drawn smaller than its cells reads a
  // coarser level whose texels span two or four of these.
  constexpr float MARGEN = 4;
  std::vector<Rect> r;
  if (cols <= 0 || filas <= 0) return r;
  // Cell sizes may be fractional when the image does not divide evenly, which is why the corners
  // below are rounded outwards and clipped to the image.
  const Vec2 celda(float(img.width()) / float(cols), float(img.height()) / float(filas));
  const int n = std::min(cuadros, cols * filas);
  const std::uint8_t* px = img.data();
  for (int i = 0; i < n; ++i) {
    const Vec2 o(celda.x * float(i % cols), celda.y * float(i / cols));
    const int x0 = int(std::floor(o.x)), y0 = int(std::floor(o.y));
    const int x1 = std::min(img.width(), int(std::ceil(o.x + celda.x)));
    const int y1 = std::min(img.height(), int(std::ceil(o.y + celda.y)));
    // Starts inverted, with the minimum past the end and the maximum before the start, so `hx <
    // lx` afterwards means that no visible pixel was found.
    int lx = x1, ly = y1, hx = x0 - 1, hy = y0 - 1;
    for (int y = y0; y < y1; ++y) {
      const std::uint8_t* fila = px + (std::size_t(y) * std::size_t(img.width())) * 4;
      // Byte 3 of each four is the alpha. The commas keep all four updates under the `if`; `hy`
      // needs no maximum because rows are visited in rising order.
      for (int x = x0; x < x1; ++x)
        if (fila[std::size_t(x) * 4 + 3]) lx = std::min(lx, x), hx = std::max(hx, x), ly = std::min(ly, y), hy = y;
    }
    if (hx < lx) {
      // Pushed rather than skipped, so that entry i still belongs to cell i.
      r.push_back(Rect{{0, 0}, {0, 0}});
      continue;
    }
    // `hx` and `hy` are inclusive, hence the + 1. For a cell 256 wide starting at x = 256 with
    // pixels 300 to 349, a.x is 300 - 4 - 256 = 40 and b.x is 350 + 4 - 256 = 98, a box 58 wide.
    Vec2 a = glm::max(Vec2(float(lx), float(ly)) - MARGEN - o, Vec2(0, 0));
    Vec2 b = glm::min(Vec2(float(hx + 1), float(hy + 1)) + MARGEN - o, celda);
    r.push_back(Rect{a, b - a});
  }
  return r;
}

bool estallido(CapaEfectos& efx, Vec2 pos, const std::string& nombre, float tam, ui::Control* padre, bool girar) {
  const Hoja* h = hoja(nombre);
  if (!h) return false;
  auto& f = padre_de(efx, padre).add<Flipbook>();
  f.tex = h->tex;
  f.partes = h->partes;
  f.cols = h->cols;
  f.filas = h->filas;
  f.cuadros = h->cuadros;
  f.fps = h->fps;
  f.tam = tam;
  f.giro = girar ? float(platform::global_rng().randf() * TAU) : 0.f;
  f.set_position(pos);
  f.z_index = 6;
  // The table light needs the main screen; without one the sheet still plays. "impetu_golpe"
  // splits into stem "impetu" and moment "golpe", while a name with no underscore is all stem and
  // takes the lighter branch.
  if (efx.main) {
    auto corte = nombre.find('_');
    std::string stem = nombre.substr(0, corte);
    std::string momento = corte == std::string::npos ? "" : nombre.substr(corte + 1);
    // Read after `set_position`, so the light falls where the sheet is, whichever parent it has.
    Vec2 g = f.global_position();
    if (momento == "golpe")
      efx.main->luz_mesa(g, luz(stem), 1.0f, 0.42f, 1.0f);
    else
      efx.main->luz_mesa(g, luz(stem), 0.7f, 0.3f, 1.1f);
  }
  return true;
}

// ---- Primitives

void rayo(CapaEfectos& efx, Vec2 a, Vec2 b, Color col, double dur, float grosor, ui::Control* padre, double retardo) {
  if (!corre(efx)) return;
  auto& r = padre_de(efx, padre).add<Rayo>();
  r.a = a;
  r.b = b;
  r.col = col;
  r.grosor = grosor;
  r.rehacer();  // it entered the tree before its ends were known
  r.z_index = 6;
  r.draw_material = efx.aditivo();
  auto tw = r.create_tween();
  // The bolt exists from the start but stays transparent through the delay, then appears within
  // 0.01 s.
  if (retardo > 0) {
    r.modulate.a = 0;
    tw->tween_interval(retardo);
    tw->tween_property(&r.modulate.a, 1.f, 0.01);
  }
  // Full for 55% of `dur` and fading for the other 45%: 0.154 s and 0.126 s by default. These
  // steps run in sequence, so the callback that frees the node comes last.
  tw->tween_interval(0.55 * dur);
  tw->tween_property(&r.modulate.a, 0.f, 0.45 * dur);
  ui::Weak<Rayo> w(&r);
  tw->tween_callback([w] {
    if (auto* n = w.get()) n->queue_free();
  });
}

void runas(CapaEfectos& efx, Vec2 pos, float radio, Color col, double dur, ui::Control* padre, float aplaste) {
  if (!corre(efx)) return;
  auto& r = padre_de(efx, padre).add<Runas>();
  r.radio = radio;
  r.col = col;
  r.set_position(pos);
  // Squashing y makes the circle an ellipse, as if it lay flat on the table.
  r.scale = {1, aplaste};
  r.z_index = 6;
  r.draw_material = efx.aditivo();
  auto tw = r.create_tween();
  // The three animations overlap: with `dur` = 1 the glyphs are revealed by 0.4 s, the turning
  // lasts the full second and the fade runs from 0.65 to 1 s.
  tw->set_parallel(true);
  tw->tween_property(&r.prog, 1.f, 0.4 * dur);
  tw->tween_property(&r.giro, 1.6f, dur);
  tw->tween_property(&r.modulate.a, 0.f, 0.35 * dur).set_delay(0.65 * dur);
  ui::Weak<Runas> w(&r);
  // `chain()` makes the freeing wait for the parallel group instead of joining it.
  tw->chain().tween_callback([w] {
    if (auto* n = w.get()) n->queue_free();
  });
}

void tajo(CapaEfectos& efx, Vec2 pos, float radio, Color col, float angulo, double dur, ui::Control* padre) {
  if (!corre(efx)) return;
  auto& t = padre_de(efx, padre).add<Tajo>();
  t.radio = radio;
  t.col = col;
  t.angulo = angulo;
  t.set_position(pos);
  t.z_index = 6;
  t.draw_material = efx.aditivo();
  auto tw = t.create_tween();
  tw->set_parallel(true);
  // The sweep slows towards its end, and the fade below covers the last 40% of `dur`, so both
  // finish together before the node is freed.
  tw->tween_property(&t.prog, 1.f, dur).set_trans(ui::Trans::Quad).set_ease(ui::Ease::Out);
  tw->tween_property(&t.modulate.a, 0.f, 0.4 * dur).set_delay(0.6 * dur);
  ui::Weak<Tajo> w(&t);
  tw->chain().tween_callback([w] {
    if (auto* n = w.get()) n->queue_free();
  });
}

// ---- Widgets

Rayo::Rayo() : ui::Control("Rayo") {
  mouse_filter = ui::MouseFilter::Ignore;
  set_process(true);
}

void Rayo::enter_tree() {
  // Fills the paths on entry, so there is a shape to draw before the first timed remake.
  rehacer();
}

void Rayo::process(double dt) {
  acumulado_ += dt;
  if (acumulado_ > 0.045) {
    // Reset to zero instead of subtracting the interval, so a long frame causes one remake and not
    // several. At 60 frames a second the shape changes every third frame.
    acumulado_ = 0;
    rehacer();
  }
}

void Rayo::quebrada(std::vector<Vec2>& pts, Vec2 p0, Vec2 p1, int n, float caos) {
  pts.clear();
  Vec2 d = p1 - p0;
  float largo = std::sqrt(d.x * d.x + d.y * d.y);
  // A bolt of zero length has no direction; the zero vector avoids dividing by zero.
  Vec2 perp = largo > 0 ? Vec2(-d.y, d.x) / largo : Vec2(0, 0);
  for (int i = 0; i <= n; ++i) {
    Vec2 p = p0 + d * (float(i) / float(n));
    // The end points are not displaced, so the bolt still touches both targets. The main path
    // strays by at most 8% of its length: 16 for a bolt of 200.
    if (i > 0 && i < n) p += perp * float(rng_.randf_range(-1, 1)) * largo * caos * 0.5f;
    pts.push_back(p);
  }
}

void Rayo::rehacer() {
  caminos_.resize(3);
  // The main path comes first because the branches start from its points.
  quebrada(caminos_[0], a, b, 9, 0.16f);
  Vec2 d = b - a;
  float largo = std::sqrt(d.x * d.x + d.y * d.y);
  float base = std::atan2(d.y, d.x);
  for (std::size_t k = 1; k < 3; ++k) {
    // The main path has points 0 to 9; taking 2 to 7 keeps the branches away from both ends. Each
    // one leaves within 1.1 radians of the bolt's direction and is 20 to 38% as long.
    Vec2 desde = caminos_[0][std::size_t(rng_.randi_range(2, 7))];
    float ang = base + float(rng_.randf_range(-1.1, 1.1));
    float l = largo * float(rng_.randf_range(0.2, 0.38));
    quebrada(caminos_[k], desde, desde + Vec2(std::cos(ang), std::sin(ang)) * l, 4, 0.25f);
  }
}

void Rayo::draw(DrawList& dl) {
  for (std::size_t i = 0; i < caminos_.size(); ++i) {
    // Each path is stacked as a wide faint halo, the colour and a thin white core. A `grosor` of 5
    // gives widths 16, 5 and 2, and half of that for the branches.
    float w = i == 0 ? grosor : grosor * 0.5f;
    Color halo = col;
    halo.a *= 0.35f;
    dl.polyline(caminos_[i], halo, 3.2f * w);
    dl.polyline(caminos_[i], col, w);
    dl.polyline(caminos_[i], Color(1, 1, 1, col.a), 0.4f * w);
  }
}

// Strokes in glyph units: y from -1 to 1, x within 0.6 of the middle. The modulo in `draw` relies
// on there being eight entries.
const std::array<std::vector<Runas::Trazo>, 8> Runas::GLIFOS{{
    {{{0, -1}, {0, 1}}, {{0, -1}, {0.6f, -0.4f}}, {{0, 0}, {0.6f, 0.6f}}},
    {{{-0.5f, -1}, {0.5f, 1}}, {{0.5f, -1}, {-0.5f, 1}}},
    {{{0, -1}, {-0.6f, 0}}, {{-0.6f, 0}, {0, 1}}, {{0, 1}, {0.6f, 0}}, {{0.6f, 0}, {0, -1}}},
    {{{-0.5f, 1}, {0, -1}}, {{0, -1}, {0.5f, 1}}, {{-0.25f, 0.1f}, {0.25f, 0.1f}}},
    {{{0, -1}, {0, 1}}, {{-0.5f, -0.4f}, {0.5f, 0.4f}}},
    {{{-0.5f, -1}, {-0.5f, 1}}, {{-0.5f, -1}, {0.5f, -0.3f}}, {{0.5f, -0.3f}, {-0.5f, 0.3f}}},
    {{{0, -1}, {0, 1}}, {{-0.55f, -0.5f}, {0, 0}}, {{0.55f, -0.5f}, {0, 0}}},
    {{{-0.5f, -1}, {0.5f, -1}}, {{0, -1}, {0, 1}}, {{-0.5f, 1}, {0.5f, 1}}},
}};

Runas::Runas() : ui::Control("Runas") {
  mouse_filter = ui::MouseFilter::Ignore;
  semilla = platform::global_rng().randi_range(0, 7);
}

float Runas::fuerza_glifo(int i) const {
  // Glyphs appear one after another: with n = 7 and `prog` = 0.5 the product is 3.5, so glyphs 0
  // to 2 are full, glyph 3 is at half and the rest are hidden.
  return c01(prog * float(n) - float(i));
}

void Runas::draw(DrawList& dl) {
  auto circulo = [&](float r, float w, float a) {
    Color c = col;
    c.a *= a;
    dl.arc({0, 0}, r, 0, TAU, 64, c, w);
  };
  // Glyphs reach 0.2 of the radius to each side of their circle, from 0.8 to 1.2, so rings at 0.74
  // and 1.26 enclose them without touching.
  circulo(0.74f * radio, 3, 0.8f * prog);
  circulo(1.26f * radio, 2.2f, 0.6f * prog);
  float s = 0.2f * radio;
  for (int i = 0; i < n; ++i) {
    float e = fuerza_glifo(i);
    if (e <= 0) continue;
    float a = giro + TAU * float(i) / float(n);
    Vec2 centro = Vec2(std::cos(a), std::sin(a)) * radio;
    // Turned so that the glyph's y = -1 end points away from the circle's centre.
    Transform2D t = Transform2D::rotation(a + PI / 2);
    t.origin = centro;
    // Consecutive entries starting at `semilla`, so no glyph repeats in a circle of up to eight.
    for (const Trazo& tr : GLIFOS[std::size_t((i + semilla) % 8)]) {
      Vec2 p0 = t.apply(tr.a * s), p1 = t.apply(tr.b * s);
      Color ancho = col;
      ancho.a *= 0.45f * e;
      dl.line(p0, p1, ancho, 9);
      Color fino = col.lerp(Color(1, 1, 1, col.a), 0.6f);
      fino.a = col.a * e;
      dl.line(p0, p1, fino, 3.2f);
    }
  }
}

Tajo::Tajo() : ui::Control("Tajo") {
  mouse_filter = ui::MouseFilter::Ignore;
}

std::pair<float, float> Tajo::extremos() const {
  // The arc sweeps 2.5 radians centred on `angulo`. The head arrives at `prog` = 0.625 and the
  // tail leaves at 0.375; at 0.5 they stand at 0.8 and 0.2 of the sweep, 1.5 radians apart. At 1
  // the tail has caught up.
  float a0 = angulo - 1.25f;
  return {a0 + 2.5f * c01(1.6f * prog), a0 + 2.5f * c01(1.6f * prog - 0.6f)};
}

void Tajo::draw(DrawList& dl) {
  auto [cabeza, cola] = extremos();
  // Head and tail coincide at the start and end of the sweep, when there is nothing to draw.
  if (cabeza - cola <= 0) return;
  constexpr int PASOS = 22;
  for (int i = 0; i < PASOS; ++i) {
    float k = float(i) / PASOS, k1 = float(i + 1) / PASOS;
    float a = std::lerp(cola, cabeza, k), b = std::lerp(cola, cabeza, k1);
    Vec2 p0 = Vec2(std::cos(a), std::sin(a)) * radio, p1 = Vec2(std::cos(b), std::sin(b)) * radio;
    // Thickest halfway along the arc; the + 1 keeps the ends from vanishing. The alpha below grows
    // with k, so the slash is brightest at its head.
    float w = 0.2f * radio * std::sin(PI * k) + 1;
    Color ancho = col;
    ancho.a *= 0.4f * k;
    dl.line(p0, p1, ancho, 2.2f * w);
    Color fino = col.lerp(Color(1, 1, 1, col.a), 0.7f);
    fino.a = col.a * k;
    dl.line(p0, p1, fino, 0.7f * w);
  }
}

Flipbook::Flipbook() : ui::Control("Flipbook") {
  mouse_filter = ui::MouseFilter::Ignore;
  set_process(true);
}

int Flipbook::cuadro() const {
  // Holds the last frame if time has run past it.
  return std::min(int(t * fps), cuadros - 1);
}

void Flipbook::process(double dt) {
  t += dt;
  // Forty frames at 30 per second last 1.33 s. The check avoids queueing the node twice if it is
  // processed again before it is deleted.
  if (t * fps >= cuadros && !is_queued_for_deletion()) queue_free();
}

void Flipbook::draw(DrawList& dl) {
  if (!tex || cols <= 0 || filas <= 0) return;
  // A frame count of 0 makes `cuadro` return -1, which would give a negative cell.
  int i = std::max(0, cuadro());
  Vec2 celda = tex->size() / Vec2(float(cols), float(filas));
  Vec2 origen(celda.x * float(i % cols), celda.y * float(i / cols));
  Rect src{origen, celda}, dst{{-tam * 0.5f, -tam * 0.5f}, {tam, tam}};
  // Only the part of the cell that shows: the same pixels, in a box that is often a fraction of it.
  if (partes && i < int(partes->size())) {
    const Rect& p = (*partes)[std::size_t(i)];
    if (p.size.x <= 0 || p.size.y <= 0) return;
    // Units drawn per texel. The trimmed box is shifted and scaled by it, so the pixels land where
    // the whole cell would have put them: with a factor of 2, a box 40 texels in starts 80 units
    // in.
    Vec2 k = Vec2(tam, tam) / celda;
    src = {origen + p.pos, p.size};
    dst = {dst.pos + p.pos * k, p.size * k};
  }
  // `dst` is laid out around the origin, so the turn is about the centre of the whole cell, even
  // when a trimmed box lies off to one side.
  dl.push_transform(Transform2D::rotation(giro));
  dl.texture_rect(tex, dst, Color(), src);
  dl.pop_transform();
}

}  // namespace vfx_ideal

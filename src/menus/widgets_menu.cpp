/*
 * Draws the menu's widgets from DrawList primitives and animates them. In those that react to the
 * pointer, signal handlers give a Nivel its target, process() moves the widget's level towards it,
 * and draw() blends colours and offsets from that level. Pulses run on the shared loop clock
 * instead, rounded to steps, so widgets pulsing at the same rate stay in phase. The geometry
 * helpers near the top serve the slanted play button, and the opacity helpers tell which
 * rectangles fully hide what lies behind them.
 */
#include "menus/widgets_menu.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include "platform/core/loop.h"
#include "platform/core/text.h"
#include "player_data/calif.h"
#include "ui_kit/movil.h"
#include "ui_kit/paleta.h"
#include "ui_kit/trazos.h"

namespace menus {

using platform::tr;
using platform::gfx::StyleBox;
using platform::gfx::Transform2D;
using trazos::Alinear;

namespace {

constexpr float PI = 3.14159265f;
constexpr Color ROJO_PUNTO = Color::rgb8(0xe0, 0x39, 0x2f);
constexpr Color ROJO_CHIP = Color::rgb8(0xb3, 0x26, 0x2c);
constexpr Color VIOLETA = Color::rgb8(0x34, 0x30, 0x6a);
constexpr Color VIOLETA_FILA = Color::rgb8(0x2c, 0x2a, 0x5c);
constexpr Color ORO_PALIDO = Color::rgb8(0xff, 0xf0, 0xa8);
constexpr Color NAVY_OSCURO = Color::rgb8(0x06, 0x08, 0x12);

double segundos() {
  return platform::Loop::get().real_time();
}

// Corners run clockwise from the top left and pair with the colours by index, so the first two
// take `arriba` and the last two `abajo`.
void degradado_v(DrawList& dl, const Rect& r, Color arriba, Color abajo) {
  std::array<Vec2, 4> p{r.pos, Vec2{r.right(), r.top()}, Vec2{r.right(), r.bottom()}, Vec2{r.left(), r.bottom()}};
  std::array<Color, 4> c{arriba, arriba, abajo, abajo};
  dl.polygon(p, c);
}

// The shadow drops by 0.3 of its size: `sombra` 10 falls 3 units below the box, and the default 0
// gives neither size nor offset.
StyleBox caja_redonda(Color fondo, float radio, float borde, Color c_borde, float sombra = 0) {
  StyleBox s;
  s.bg = fondo;
  s.set_radius(radio);
  s.set_border(borde);
  s.border_color = c_borde;
  s.shadow_size = sombra;
  s.shadow_color = Color(0, 0, 0, 0.45f);
  s.shadow_offset = {0, sombra * 0.3f};
  return s;
}

// A chip centred on (cx, y0 + alto / 2): white body text on a rounded fill.
void dibujar_chip(DrawList& dl, float cx, float y0, const std::string& texto, Color fondo, int tam, float alto, float margen,
          float radio) {
  // The width follows the text and nothing caps it: a text 40 wide with `margen` 6 makes a chip 52
  // wide, even over a narrower widget.
  auto f = P::texto();
  float w = f->width(texto, tam) + 2 * margen;
  Rect r{{cx - w * 0.5f, y0}, {w, alto}};
  dl.style_box(caja_redonda(fondo, radio, 0, fondo), r);
  trazos::en_caja(dl, f, texto, tam, r, Color(1, 1, 1, 1));
}

// The picture fitted with its aspect into the square of side `lado` at `pos`.
void icono_en(DrawList& dl, const TexturePtr& t, Vec2 pos, float lado, Color c = Color()) {
  // A null texture or a side of zero or less draws nothing, so the widgets pass their picture and
  // computed side without checking them first.
  if (t && lado > 0) trazos::imagen_encajada(dl, t, {pos, {lado, lado}}, c);
}

// Returns n + 1 points, both ends included; n must be at least 1 because it divides. With y
// pointing down, the angles from PI to 2 PI go over the top, which is how busto() gets its
// shoulders.
std::vector<Vec2> elipse(Vec2 c, float rx, float ry, float a0, float a1, int n) {
  std::vector<Vec2> v;
  v.reserve(n + 1);
  for (int i = 0; i <= n; ++i) {
    float a = a0 + (a1 - a0) * float(i) / float(n);
    v.push_back({c.x + std::cos(a) * rx, c.y + std::sin(a) * ry});
  }
  return v;
}

// A bust: head and half-ellipse shoulders, fitted to a box of height `alto` around c.
void busto(DrawList& dl, Vec2 c, float alto, Color col) {
  // For `alto` 100 the head spans from 25 above c to 1 below it, and the shoulders from 4 to 24
  // below. The 3 units between them keep the two shapes apart when they share a colour.
  dl.circle({c.x, c.y - alto * 0.12f}, alto * 0.13f, col);
  std::vector<Vec2> hombros = elipse({c.x, c.y + alto * 0.24f}, alto * 0.24f, alto * 0.2f, PI, 2 * PI, 20);
  dl.polygon(hombros, col);
}

}  // namespace

// ---- shared helpers

void sin_estilos(ui::Button& b) {
  // All five button states get the same undrawn style without margins, so the base button paints
  // nothing of its own around what the widget's draw() paints.
  StyleBox vacio;
  vacio.draw_center = false;
  vacio.set_content_margin(0);
  b.style_normal = b.style_hover = b.style_pressed = b.style_disabled = b.style_focus = vacio;
  b.focus_mode = ui::FocusMode::None;
  b.flat = true;
}

// True when every pixel has full alpha; a missing or empty image counts as not opaque. The whole
// picture is scanned once per revision, and later calls answer from the table.
bool textura_opaca(const TexturePtr& t) {
  if (!t || !t->image()) return false;
  // By texture and revision: a picture updated in place is looked at again.
  static std::unordered_map<std::uint64_t, std::pair<std::uint64_t, bool>> vistas;
  // A new entry holds a zero revision and false, so `nueva` has to be tested as well: a texture
  // whose revision is 0 would otherwise match the blank entry and never be scanned.
  auto [it, nueva] = vistas.try_emplace(t->id());
  if (!nueva && it->second.first == t->revision()) return it->second.second;
  const platform::gfx::Image& img = *t->image();
  bool opaca = !img.empty();
  const std::uint8_t* px = img.data();
  // Reads the fourth byte of each four-byte pixel as alpha, and stops at the first one below 255.
  for (std::size_t i = 3; opaca && i < img.byte_size(); i += 4) opaca = px[i] == 255;
  it->second = {t->revision(), opaca};
  return opaca;
}

// `self_modulate` is checked on this control alone, but `modulate` passes down to children, so the
// walk starts at the control and climbs to the root: a parent at alpha 0.5 makes an opaque child
// translucent.
bool opaco_en_arbol(const ui::Control& c) {
  if (!c.is_visible_in_tree() || c.self_modulate.a < 1) return false;
  for (const platform::ui::Node* n = &c; n; n = n->parent())
    if (auto* k = dynamic_cast<const ui::Control*>(n); k && k->modulate.a < 1) return false;
  return true;
}

// Adds the rectangle in global coordinates, or nothing when the control is hidden or see-through.
// Scaled by 2 and moved 10 to the right, a local 5 by 5 box at the origin becomes 10 by 10 at (10,
// 0).
void agregar_tapa(const ui::Control& c, Rect local, std::vector<Rect>& tapas) {
  if (local.empty() || !opaco_en_arbol(c)) return;
  platform::gfx::Transform2D t = c.global_transform();
  // Two corners describe the covered area only while the axes stay straight and unmirrored; a
  // rotated control would yield a box larger than, or different from, what it covers.
  if (t.x.y != 0 || t.y.x != 0 || t.x.x <= 0 || t.y.y <= 0) return;
  Vec2 a = t.apply(local.pos), b = t.apply(local.end());
  tapas.push_back({a, b - a});
}

// The speed comes from the distance still to go, so a run begun halfway also takes the full time:
// from 0.4 to 1 in 0.15 s moves at 4 per second. A duration of zero or less gives a speed that
// arrives on the next ordinary step.
void Nivel::ir(float& valor, float a, double duracion) {
  objetivo = a;
  velocidad = duracion > 0 ? float(std::abs(a - valor) / duracion) : 1e9f;
}

// Returns whether the value changed, including on the step that arrives. Arrival assigns the
// target itself, which is what lets the exact comparison above end the run, and it cannot
// overshoot.
bool Nivel::paso(float& valor, double dt) {
  if (valor == objetivo) return false;
  float s = velocidad * float(dt);
  if (std::abs(objetivo - valor) <= s + 1e-5f)  // a rounding remainder ends the run too
    valor = objetivo;
  else
    valor += objetivo > valor ? s : -s;
  return true;
}

// Maps a sine of angular speed `w`, in radians per second, to 0..1 and rounds it to PASOS_PULSO
// divisions, so neighbouring instants give the same value and the same picture.
float pulso(double t, double w) {
  return std::round((0.5f + 0.5f * float(std::sin(w * t))) * PASOS_PULSO) / PASOS_PULSO;
}

// Time cut down to twentieths of a second: 1.234 s is 24.68 steps, so it reads 1.2 until the next
// step at 1.25.
double reloj_a_pasos() {
  // The nudge keeps a frame that ends exactly on a step from landing short of it by a rounding.
  return std::floor(segundos() * 20 + 1e-4) / 20;
}

float pulso_punto() {
  // This rate makes one full beat last about 1.63 s.
  return pulso(reloj_a_pasos(), 1000.0 / 260.0);
}

// Moves every edge by `d`, outwards when positive and inwards when negative, keeping edges
// parallel to the old ones. Points may run either way round, but the shape must be convex; fewer
// than three points come back unchanged.
std::vector<Vec2> desplazar_convexo(const std::vector<Vec2>& p, float d) {
  std::size_t n = p.size();
  if (n < 3) return p;
  // The polygon's winding decides which side of an edge is outside.
  float area = 0;
  // Twice the signed area, of which just the sign is used: with y down, it is positive for points
  // that run clockwise on screen.
  for (std::size_t i = 0; i < n; ++i) area += p[i].x * p[(i + 1) % n].y - p[(i + 1) % n].x * p[i].y;
  float s = area > 0 ? 1.f : -1.f;
  std::vector<Vec2> r(n);
  for (std::size_t i = 0; i < n; ++i) {
    Vec2 a = p[(i + n - 1) % n], b = p[i], c = p[(i + 1) % n];
    auto normal = [s](Vec2 u, Vec2 v) {
      Vec2 e = v - u;
      // The lower bound keeps two equal neighbouring points from dividing by zero; their edge then
      // contributes a zero normal.
      float l = std::max(1e-6f, std::sqrt(e.x * e.x + e.y * e.y));
      return Vec2{e.y / l, -e.x / l} * s;  // outward for this winding (y down)
    };
    Vec2 n1 = normal(a, b), n2 = normal(b, c);
    Vec2 m = n1 + n2;
    // Dividing by 1 plus the cosine between the normals puts the corner at distance `d` from both
    // edges. At a top right square corner the normals are (0, -1) and (1, 0), k is 1, and `d` 4
    // moves the point by (4, -4). The floor of 0.05 below limits the spike at a very sharp corner.
    float k = 1.f + (n1.x * n2.x + n1.y * n2.y);
    r[i] = b + m * (d / std::max(k, 0.05f));
  }
  return r;
}

// Cuts the polygon by one window edge after another, each pass working on what the last one left.
// The window must be convex, in either winding. The result is empty when nothing overlaps and may
// have fewer than three points, so callers check its size before filling it.
std::vector<Vec2> recortar_convexo(const std::vector<Vec2>& poly, const std::vector<Vec2>& ventana) {
  std::vector<Vec2> out = poly;
  std::size_t n = ventana.size();
  float area = 0;
  for (std::size_t i = 0; i < n; ++i)
    area += ventana[i].x * ventana[(i + 1) % n].y - ventana[(i + 1) % n].x * ventana[i].y;
  float s = area > 0 ? 1.f : -1.f;
  for (std::size_t i = 0; i < n && !out.empty(); ++i) {
    Vec2 a = ventana[i], b = ventana[(i + 1) % n];
    // Points exactly on the edge count as inside, so a shape that shares a side with the window
    // keeps it.
    auto dentro = [&](Vec2 p) { return s * ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) >= 0; };
    std::vector<Vec2> in = std::move(out);
    out.clear();
    for (std::size_t j = 0; j < in.size(); ++j) {
      Vec2 p = in[j], q = in[(j + 1) % in.size()];
      bool dp = dentro(p), dq = dentro(q);
      if (dp) out.push_back(p);
      // The side crosses the edge line, so the crossing point joins the output. Against a left
      // edge at x = 0, the side from (-10, 5) to (30, 5) gives t = 0.25 and adds (0, 5). The test
      // on `den` skips a side almost parallel to the edge, where the division would blow up.
      if (dp != dq) {
        float den = (b.x - a.x) * (q.y - p.y) - (b.y - a.y) * (q.x - p.x);
        if (std::abs(den) > 1e-9f) {
          float t = ((b.x - a.x) * (a.y - p.y) - (b.y - a.y) * (a.x - p.x)) / den;
          out.push_back(p + (q - p) * t);
        }
      }
    }
  }
  return out;
}

// ---- IconoEnlace

IconoEnlace::IconoEnlace(std::string t) : ui::Control("IconoEnlace"), tipo(std::move(t)) {
  mouse_filter = ui::MouseFilter::Ignore;
  // Looked up once, here; when no picture comes back, draw() falls to the shapes it traces itself.
  tex = Movil::icono(tipo);
}

// Names the branch draw() takes. Without a picture, every type other than "web" becomes the
// bubble.
IconoEnlace::Forma IconoEnlace::forma() const {
  if (tex) return Forma::Imagen;
  return tipo == "web" ? Forma::Globo : Forma::Burbuja;
}

void IconoEnlace::draw(DrawList& dl) {
  Vec2 s = size();
  if (tex) {
    float l = std::min(s.x, s.y);
    icono_en(dl, tex, (s - Vec2{l, l}) * 0.5f, l, col);
    return;
  }
  float r = std::min(s.x, s.y) * 0.5f;
  Vec2 c = s * 0.5f;
  // Line thickness follows the radius within limits: a radius of 30 gives 2.7, while small icons
  // keep at least 1.6 and large ones stop at 3.
  float g = std::clamp(r * 0.09f, 1.6f, 3.f);
  if (forma() == Forma::Globo) {
    // The circle is pulled in by one stroke so that its outer edge stays inside the control.
    float R = r - g;
    dl.arc(c, R, 0, 2 * PI, 48, col, g);
    dl.line({c.x - R, c.y}, {c.x + R, c.y}, col, g);
    for (float k : {-1.f, 1.f}) {
      float y = k * 0.55f * 0.85f * R;
      // Half the chord at that height, so each parallel ends on the outline: for R 100 the height
      // is 46.75 and the half chord about 88.4.
      float m = std::sqrt(std::max(0.f, R * R - y * y));
      dl.line({c.x - m, c.y + y}, {c.x + m, c.y + y}, col, g * 0.8f);
      std::vector<Vec2> meridiano = elipse(c, 0.45f * R, R, -PI * 0.5f, PI * 0.5f, 24);
      // The ellipse points trace the right-hand meridian; the left one is the same curve mirrored
      // about the centre.
      if (k < 0)
        for (Vec2& p : meridiano) p.x = 2 * c.x - p.x;
      dl.polyline(meridiano, col, g * 0.8f);
    }
    dl.line({c.x, c.y - R}, {c.x, c.y + R}, col, g * 0.8f);
    return;
  }
  // The speech bubble, with its tail under the left half and two eyes.
  float bw = 2 * r - 2 * g, bh = 1.3f * r;
  // The box sits a little above the centre to leave room for the tail: its bottom is at 0.52 r and
  // the tail's tip at 0.9 r, still within the control.
  Rect caja{{c.x - bw * 0.5f, c.y - bh * 0.6f}, {bw, bh}};
  auto pts = platform::gfx::rounded_rect_points(caja, 0.45f * r, 0.45f * r, 0.45f * r, 0.45f * r, 6);
  dl.polyline(pts, col, g, true, true);
  // The tail's two upper points start half a stroke above the box's bottom line, so the filled
  // tail joins the outline without a gap.
  Vec2 base{caja.left() + bw * 0.28f, caja.bottom()};
  std::array<Vec2, 3> cola{base + Vec2{-0.12f * r, -g * 0.5f}, base + Vec2{0.18f * r, -g * 0.5f},
                           base + Vec2{-0.16f * r, 0.38f * r}};
  dl.polygon(cola, col);
  for (float k : {-1.f, 1.f}) dl.circle({c.x + k * 0.3f * r, caja.center().y}, std::max(1.5f, 0.12f * r), col);
}

// ---- BarraSuperior

BarraSuperior::BarraSuperior() : ui::Control("BarraSuperior") {
  mouse_filter = ui::MouseFilter::Ignore;
}

void BarraSuperior::draw(DrawList& dl) {
  float w = size().x;
  // A shadow of 18 one-unit rows below `alto`, fading with the square of the distance: 0.42 alpha
  // in the first row and about 0.1 in the tenth. It lies outside the bar proper, so a clip at
  // `alto` would remove it.
  for (int i = 0; i < 18; ++i) {
    float k = 1.f - float(i) / 18.f;
    dl.rect({{0, alto + float(i)}, {w, 1}}, Color(0, 0, 0, 0.42f * k * k));
  }
  degradado_v(dl, {{0, 0}, {w, alto}}, NAVY_OSCURO.with_alpha(0.95f), Color::rgb8(0x1a, 0x1f, 0x3a, 235));
  dl.rect({{0, alto - 11}, {w, 1}}, P::ORO_MEDIO.with_alpha(0.35f));
  dl.rect({{0, alto - 4}, {w, 4}}, P::ORO_MEDIO);
  dl.rect({{0, alto - 4}, {w, 1}}, P::ORO.lightened(0.3f).with_alpha(0.8f));
}

// ---- BotonJugar

BotonJugar::BotonJugar() {
  name = "BotonJugar";
  sin_estilos(*this);
  cursor = ui::CursorShape::Hand;
  // Entering also restarts the light sweep from the left; leaving fades the glow but lets a sweep
  // under way finish.
  mouse_entered.connect([this] {
    nivel_.ir(brillo, 1, 0.15);
    barrido = 0;
  });
  mouse_exited.connect([this] { nivel_.ir(brillo, 0, 0.25); });
}

// Starts from a share of the height, smaller when a subtitle needs room, and goes down in twos
// while the text is too wide and the size is above 20. A 300 by 100 button with a subtitle starts
// at 50 and has 236 units for the text. At the smallest size the text may still be wider than
// that.
int BotonJugar::tam_etiqueta(const platform::gfx::Font& f, std::string_view texto, Vec2 tam, bool con_sub) {
  int t = int(tam.y * (con_sub ? 0.5f : 0.56f));
  float sitio = tam.x - 2 * 0.22f * tam.y - 20;
  while (f.width(texto, t) > sitio && t > 20) t -= 2;
  return t;
}

BotonJugar::Subtitulo BotonJugar::subtitulo(const platform::gfx::FontPtr& f, std::string_view texto, Vec2 tam) {
  Subtitulo r;
  float inc = 0.22f * tam.y, y = 0.88f * tam.y;
  // The face is a parallelogram: at every height it is as wide as the button less one slant.
  float sitio = std::max(0.f, tam.x - inc - 28);
  // The size is settled first, down to 10, and the text is then cut at that size, so shortening is
  // the last resort.
  r.tam = trazos::tam_que_cabe(f, texto, std::clamp(int(0.12f * tam.y), 11, 16), sitio, 10);
  r.texto = trazos::recortar(f, texto, r.tam, sitio);
  // The face leans, so its middle shifts with height: on a button 100 high the slant is 22, and at
  // y 88 the centre lies 8.36 to the left of the button's own.
  r.centro = {0.5f * tam.x + inc * (0.5f - y / tam.y), y};
  return r;
}

// Clockwise from the top left. draw() pairs its four gradient colours with this order, so the two
// upper corners must stay first.
std::vector<Vec2> BotonJugar::forma() const {
  Vec2 s = size();
  float inc = 0.22f * s.y;
  return {{inc, 0}, {s.x, 0}, {s.x - inc, s.y}, {0, s.y}};
}

// The largest upright box between the slanted ends, less one unit all round: 300 by 100 gives x
// from 23 to 277 and y from 1 to 99. A button too small for that returns an empty box, which
// agregar_tapa() ignores.
Rect BotonJugar::tapa() const {
  Vec2 s = size();
  float inc = 0.22f * s.y;
  if (s.x <= 2 * inc + 2 || s.y <= 2) return {};
  return Rect{{inc, 0}, {s.x - 2 * inc, s.y}}.grown(-1);
}

void BotonJugar::process(double dt) {
  nivel_.paso(brillo, dt);
  // The sweep goes from 0 to 1 in 0.6 s; a negative value means none is running.
  if (barrido >= 0) {
    barrido += float(dt / 0.6);
    if (barrido >= 1) barrido = -1;
  }
}

void BotonJugar::draw(DrawList& dl) {
  Vec2 s = size();
  if (s.x <= 0 || s.y <= 0) return;
  std::vector<Vec2> f = forma();
  // The namespace has to be written out because the local variable hides the function of the same
  // name.
  float pulso = menus::pulso(reloj_a_pasos(), 2.2);
  // Halo from the outermost layer inwards: 24 units out at a fifth of the strength, down to 4
  // units out at full strength. The translucent layers add up, so the glow is densest next to the
  // button.
  for (int i = 4; i >= 0; --i) {
    float a = (0.05f + 0.04f * pulso + 0.05f * brillo) * float(5 - i) / 5.f;
    dl.polygon(desplazar_convexo(f, 4.f + 5.f * float(i)), P::ORO.with_alpha(a));
  }
  std::vector<Vec2> sombra = f;
  for (Vec2& p : sombra) p += Vec2{6, 10};
  dl.polygon(sombra, Color(0, 0, 0, 0.5f));
  Color arriba = ORO_PALIDO.lerp(Color(1, 1, 1, 1), 0.2f * brillo);
  Color abajo = is_held() ? P::ORO_MEDIO.darkened(0.15f) : P::ORO_MEDIO;
  std::array<Color, 4> cols{arriba, arriba, abajo, abajo};
  dl.polygon(f, cols);
  if (barrido >= 0 && barrido < 1) {
    // The band starts and ends off the face: on a button 300 wide its left top corner travels from
    // -60 to 360.
    float bx = -0.2f * s.x + 1.4f * s.x * barrido;
    std::vector<Vec2> banda{{bx, 0}, {bx + 80, 0}, {bx + 30, s.y}, {bx - 50, s.y}};
    // Clipped to the parallelogram, since the band would otherwise paint over the empty corners
    // beside the slants. The sine below fades it in and out, brightest halfway.
    std::vector<Vec2> dentro = recortar_convexo(banda, f);
    if (dentro.size() >= 3) dl.polygon(dentro, Color(1, 1, 1, 0.35f * std::sin(PI * barrido)));
  }
  dl.polyline(f, P::ORO_OSCURO, 4, true, true);
  dl.polyline(desplazar_convexo(f, -9), Color(1, 1, 1, 0.45f), 1.5f, true, true);

  auto fuente = P::negra();
  std::string texto = tr("JUGAR");
  bool con_sub = !sub.empty();
  int t = tam_etiqueta(*fuente, texto, s, con_sub);
  // A subtitle pushes the label up by 8% of the height to make room under it.
  float base = s.y * 0.5f + 0.36f * fuente->ascent(t) - (con_sub ? 0.08f * s.y : 0.f);
  float cx = s.x * 0.5f;
  // Three passes give the letters relief: a light copy 2 below, a brown one 1 above, and the dark
  // text last so that it covers the middle of both.
  trazos::en_linea(dl, fuente, texto, t, {cx, base + 2}, P::CREMA.lightened(0.4f), Alinear::Centro);
  trazos::en_linea(dl, fuente, texto, t, {cx, base - 1}, Color::rgb8(0x5a, 0x3a, 0x12), Alinear::Centro);
  trazos::en_linea(dl, fuente, texto, t, {cx, base}, P::NOCHE, Alinear::Centro, 2, ORO_PALIDO.with_alpha(0.55f));
  if (con_sub) {
    Subtitulo st = subtitulo(P::deco(), platform::utf8_upper(tr(sub)), s);
    trazos::en_linea(dl, P::deco(), st.texto, st.tam, st.centro, P::NOCHE.with_alpha(0.72f), Alinear::Centro);
  }
}

// ---- Pestana

Pestana::Pestana() {
  name = "Pestana";
  sin_estilos(*this);
  cursor = ui::CursorShape::Hand;
  mouse_entered.connect([this] { nivel_.ir(brillo, 1, 0.15); });
  mouse_exited.connect([this] { nivel_.ir(brillo, 0, 0.2); });
}

// Coming soon wins over the tab's own tag; an empty result means that no chip is drawn.
std::string Pestana::chip() const {
  if (pronto) return tr("PRÓXIMAMENTE");
  return etiqueta.empty() ? "" : tr(etiqueta);
}

bool Pestana::subrayado() const {
  return plano && icono.empty() && brillo > 0.01f && !pronto;
}

void Pestana::process(double dt) {
  nivel_.paso(brillo, dt);
}

void Pestana::draw(DrawList& dl) {
  // An icon forces the boxed look even on a flat tab. subrayado() and chip_en() repeat this
  // condition and have to change with it.
  if (plano && icono.empty())
    plana(dl);
  else
    caja(dl);
}

void Pestana::plana(DrawList& dl) {
  Vec2 s = size();
  auto f = P::deco();
  std::string t = tr(titulo);
  float tw = f->width(t, 18);
  float base = s.y * 0.62f;
  // A tab not yet available stays dim whatever else is set; next comes a pending notice, and hover
  // blends the colour only when neither applies.
  Color c = pronto ? P::CREMA.with_alpha(0.45f) : aviso ? P::ORO : P::CREMA.lerp(P::ORO, brillo);
  trazos::en_linea(dl, f, t, 18, {s.x * 0.5f, base}, c, Alinear::Centro, 1.5f, Color(0, 0, 0, 0.55f));
  if (subrayado()) dl.rect({{s.x * 0.5f - tw * 0.5f, base + 8}, {tw, 2}}, P::ORO.with_alpha(brillo));
  if (aviso) dl.circle({s.x * 0.5f + tw * 0.5f + 7, base - 15}, 4.5f + pulso_punto(), ROJO_PUNTO);
  std::string ch = chip();
  if (!ch.empty()) chip_en(dl, ch);
}

void Pestana::caja(DrawList& dl) {
  Vec2 s = size();
  // The box begins 8 units down because the chip, 16 high and centred on the control's top edge,
  // reaches exactly that far.
  Rect r{{0, 8}, {s.x, s.y - 8}};
  Color fondo = pronto ? P::NOCHE.darkened(0.35f) : P::NOCHE.lerp(VIOLETA, brillo);
  Color borde = pronto ? P::ORO_OSCURO : P::ORO_MEDIO.lerp(P::ORO, brillo);
  StyleBox sb = caja_redonda(fondo.with_alpha(0.94f), 6, 2, borde);
  // A notice replaces the border and the shadow with a centred gold glow whose alpha beats between
  // 0.15 and 0.55.
  if (aviso) {
    sb.border_color = P::ORO;
    sb.shadow_size = 10;
    sb.shadow_offset = {0, 0};
    sb.shadow_color = P::ORO.with_alpha(0.15f + 0.4f * pulso(reloj_a_pasos(), 1000.0 / 300.0));
  }
  dl.style_box(sb, r);
  Vec2 c = r.center();
  float H = r.size.y;
  Color ic = P::ORO.lerp(Color(1, 1, 1, 1), 0.3f * brillo);
  if (!icono.empty()) {
    if (icono == "amigos") {
      busto(dl, {c.x - 0.14f * s.x, c.y}, H * 0.8f, ic.darkened(0.25f));
      busto(dl, {c.x + 0.14f * s.x, c.y}, H * 0.8f, ic);
    } else if (icono == "persona") {
      busto(dl, c, H * 0.9f, ic);
      if (marca) dl.circle({r.right() - 9, r.top() + 9}, 5, Color::rgb8(0x5f, 0xd4, 0x7a));
    } else if (icono == "engranaje") {
      float R = 0.22f * H;
      trazos::engranaje(dl, c, R, 0, ic);
      // The gear's hole is painted in the box's colour, not cut out, so it has to follow `fondo`
      // through hover and disabled states.
      dl.circle(c, 0.45f * R, fondo);
    } else {
      // Any other icon name ends up here, as a sheet with three lines of text.
      Rect hoja{{c.x - 0.21f * H, c.y - 0.25f * H}, {0.42f * H, 0.5f * H}};
      dl.rect_outline(hoja, ic, 2, true);
      for (int i = 1; i <= 3; ++i) {
        float y = hoja.top() + hoja.size.y * float(i) / 4.f;
        dl.line({hoja.left() + 0.08f * H, y}, {hoja.right() - 0.08f * H, y}, ic, 1.6f);
      }
    }
  } else {
    auto f = P::titulo();
    std::string t = tr(titulo);
    int tam = trazos::tam_que_cabe(f, t, 17, s.x - 14, 11);
    Color col = pronto ? P::CREMA.with_alpha(0.5f) : P::CREMA.lerp(P::ORO, brillo);
    trazos::en_linea(dl, f, t, tam, {c.x, c.y + 6}, col, Alinear::Centro);
  }
  std::string ch = chip();
  if (!ch.empty()) chip_en(dl, ch);
}

void Pestana::chip_en(DrawList& dl, const std::string& texto) {
  // On the top edge: red for coming soon, blue for a tag (the boxed look's blue is deeper).
  Color fondo = pronto ? ROJO_CHIP : plano && icono.empty() ? Color::rgb8(0x2a, 0x6f, 0xd6) : Color::rgb8(0x1f, 0x7f, 0xa8);
  float alto = plano && icono.empty() ? 15.f : 16.f;
  dibujar_chip(dl, size().x * 0.5f, -alto * 0.5f, texto, fondo, 10, alto, 6, 3);
}

// ---- BarraNav

BarraNav::BarraNav() : ui::Control("BarraNav") {}

void BarraNav::draw(DrawList& dl) {
  Vec2 s = size();
  // The shadow is cast upwards, on rows -1 to -16, outside the control's own rectangle.
  for (int i = 0; i < 16; ++i) {
    float k = 1.f - float(i) / 16.f;
    dl.rect({{0, -1.f - float(i)}, {s.x, 1}}, Color(0, 0, 0, 0.35f * k * k));
  }
  degradado_v(dl, {{0, 0}, s}, Color::rgb8(0x14, 0x18, 0x30, 245), NAVY_OSCURO.with_alpha(0.98f));
  dl.rect({{0, 0}, {s.x, 4}}, P::ORO_MEDIO);
  dl.rect({{0, 4}, {s.x, 1}}, P::ORO.lightened(0.3f).with_alpha(0.8f));
  dl.rect({{0, 12}, {s.x, 1}}, P::ORO_MEDIO.with_alpha(0.3f));
}

// ---- NavItem

NavItem::NavItem() {
  name = "NavItem";
  sin_estilos(*this);
  // Level and target are set together so the glow is full at once; with the old target left at 0,
  // the next process() would start fading it while the finger is still down.
  button_down.connect([this] {
    brillo = 1;
    nivel_.objetivo = 1;
  });
  button_up.connect([this] { nivel_.ir(brillo, 0, 0.25); });
}

void NavItem::process(double dt) {
  nivel_.paso(brillo, dt);
}

// rotulo() cuts the text at this size and against the same width, so the two must keep the same
// 4-unit allowance.
int NavItem::tam_rotulo() const {
  return trazos::tam_que_cabe(P::titulo(), tr(texto), tam_max, size().x - 4, tam_min);
}

std::string NavItem::rotulo() const {
  return trazos::recortar(P::titulo(), tr(texto), tam_rotulo(), size().x - 4);
}

void NavItem::draw(DrawList& dl) {
  Vec2 s = size();
  // Height less the label's 36, at most 80, and never wider than the control less 8: an item 100
  // by 110 gets a 74 icon. With no room for an icon, the label and badge are left out too.
  float ic = std::min({s.y - 36, 80.f, s.x - 8});
  if (ic <= 0) return;
  Vec2 pos{(s.x - ic) * 0.5f, 6};
  Vec2 c = pos + Vec2{ic, ic} * 0.5f;
  if (brillo > 0) dl.circle(c, 0.62f * ic, P::ORO.with_alpha(0.22f * brillo));
  icono_en(dl, tex, pos, ic);
  trazos::en_linea(dl, P::titulo(), rotulo(), tam_rotulo(), {s.x * 0.5f, s.y - 8}, P::CREMA.lerp(P::ORO, brillo),
                   Alinear::Centro, 1.5f, Color(0, 0, 0, 0.6f));
  if (aviso) {
    Vec2 b = c + Vec2{0.36f * ic, -0.36f * ic};
    float r = 11 + 2 * pulso_punto();
    dl.circle(b, r, ROJO_PUNTO);
    P::anillo(dl, b, r, 2, Color::rgb8(0xff, 0xd2, 0xc9));
  }
}

// ---- FilaModo

FilaModo::FilaModo() {
  name = "FilaModo";
  sin_estilos(*this);
  cursor = ui::CursorShape::Hand;
  button_down.connect([this] {
    brillo = 1;
    nivel_.objetivo = 1;
  });
  button_up.connect([this] { nivel_.ir(brillo, 0, 0.3); });
}

void FilaModo::process(double dt) {
  nivel_.paso(brillo, dt);
}

void FilaModo::draw(DrawList& dl) {
  Vec2 s = size();
  dl.style_box(caja_redonda(P::NOCHE.with_alpha(0.93f).lerp(VIOLETA_FILA, brillo), 14, 2,
                            P::ORO_MEDIO.lerp(P::ORO, brillo), 10),
               {{0, 0}, s});
  // The picture leaves 10 units above and below and the text starts after it: a row 120 high has a
  // 100 picture and text from x 136.
  float lado = s.y - 20;
  icono_en(dl, tex, {14, 10}, lado);
  float x = 14 + lado + 22;
  // Long texts are cut 70 units before the right edge to spare the chevron; the width is held at
  // zero when the row is too narrow. The tag is drawn after the clip is popped, as it reaches 6
  // units further right.
  dl.push_clip({{x, 0}, {std::max(0.f, s.x - x - 70), s.y}});
  trazos::en_linea(dl, P::titulo(), tr(titulo), 30, {x, 0.47f * s.y}, P::CREMA.lerp(P::ORO, brillo));
  trazos::en_linea(dl, P::texto(), tr(sub), 18, {x, 0.47f * s.y + 32}, P::CREMA.with_alpha(0.72f));
  dl.pop_clip();
  if (!etiqueta.empty()) {
    std::string t = tr(etiqueta);
    float w = P::texto()->width(t, 14) + 16;
    Rect r{{s.x - 64 - w, 12}, {w, 24}};
    dl.style_box(caja_redonda(Color::rgb8(0x1f, 0x7f, 0xa8), 5, 0, Color()), r);
    trazos::en_caja(dl, P::texto(), t, 14, r, Color(1, 1, 1, 1));
  }
  float px = s.x - 28;
  std::array<Vec2, 3> chevron{Vec2{px - 14, s.y * 0.5f - 14}, Vec2{px, s.y * 0.5f}, Vec2{px - 14, s.y * 0.5f + 14}};
  dl.polyline(chevron, P::ORO, 4, true, false, true);
}

// ---- CartaVitrina

CartaVitrina::CartaVitrina() : ui::Control("CartaVitrina") {
  mouse_filter = ui::MouseFilter::Pass;
  mouse_entered.connect([this] { nivel_.ir(alza, 1, 0.15); });
  mouse_exited.connect([this] { nivel_.ir(alza, 0, 0.2); });
}

// Counts characters, not bytes. On a badge 30 across, two characters are set at 15 and three or
// more at 11, so that longer grades fit the disc.
float CartaVitrina::escala_nota(std::string_view texto) {
  return platform::utf8_length(texto) >= 3 ? 0.38f : 0.5f;
}

void CartaVitrina::process(double dt) {
  nivel_.paso(alza, dt);
}

void CartaVitrina::draw(DrawList& dl) {
  if (!tex) return;
  Vec2 s = size();
  // Only the drawing rises, by up to 8, while the control's rectangle stays put; the pointer at
  // the lower edge therefore does not lose the card as it lifts. The shadow grows and drops
  // further to match.
  float y = -8 * alza;
  Rect r{{0, y}, s};
  StyleBox sb = caja_redonda(Color::rgb8(0x0c, 0x0e, 0x1c), 8, 0, Color());
  sb.shadow_size = 8 + 8 * alza;
  sb.shadow_offset = {0, 6 + 6 * alza};
  sb.shadow_color = Color(0, 0, 0, 0.55f);
  dl.style_box(sb, r);
  dl.texture_rect(tex, r);
  if (resalta) {
    Rect f{r.pos - Vec2{2, 2}, r.size + Vec2{4, 4}};
    dl.polyline(platform::gfx::rounded_rect_points(f, 10, 10, 10, 10, 6), P::ORO, 2.5f, true, true);
  }
  // A negative grade means none, and no badge. On a card 100 wide the disc is 30 across and
  // overhangs the right side by 2.4; narrow cards keep at least 26.
  if (nota >= 0) {
    float d = std::max(26.f, 0.3f * s.x);
    Vec2 c{s.x - 0.42f * d, y + 0.42f * d};
    Color col = Color::hex(Calif::color_nota(nota));
    std::string t = Calif::texto_nota(nota);
    dl.circle(c, d * 0.5f, Color::rgb8(0x14, 0x1a, 0x2e));
    // The radius is reduced by half the stroke so the ring's outer edge meets the disc's rim.
    P::anillo(dl, c, d * 0.5f - 1.25f, 2.5f, col);
    trazos::en_caja(dl, P::negra(), t, int(d * escala_nota(t)), {c - Vec2{d, d} * 0.5f, {d, d}}, col, Alinear::Centro);
  }
}

// ---- SelectorModo

SelectorModo::SelectorModo() {
  name = "SelectorModo";
  sin_estilos(*this);
  cursor = ui::CursorShape::Hand;
  mouse_entered.connect([this] { nivel_.ir(brillo, 1, 0.12); });
  mouse_exited.connect([this] { nivel_.ir(brillo, 0, 0.2); });
}

void SelectorModo::process(double dt) {
  nivel_.paso(brillo, dt);
}

void SelectorModo::draw(DrawList& dl) {
  Vec2 s = size();
  Color fondo = P::NOCHE.with_alpha(0.92f).lerp(VIOLETA_FILA.with_alpha(0.95f), 0.6f * brillo);
  dl.style_box(caja_redonda(fondo, compacto ? s.y * 0.5f : 14, 1, P::ORO.with_alpha(0.5f + 0.4f * brillo), 10),
               {{0, 0}, s});
  std::string v = tr(valor);
  // The compact form is a pill with the value on one line and returns here; the full form below
  // adds a caption and a separate arrow.
  if (compacto) {
    float lado = s.y - 8;
    icono_en(dl, tex, {10, 4}, lado);
    float x = 16 + lado;
    dl.push_clip({{x, 0}, {std::max(0.f, s.x - lado - 24), s.y}});
    trazos::en_linea(dl, P::deco(), v + "  ▾", 17, {x, s.y * 0.5f + 6}, P::CREMA.lerp(P::ORO, brillo));
    dl.pop_clip();
    return;
  }
  float lado = std::min(s.y - 34, 58.f);
  icono_en(dl, tex, {18, (s.y - lado) * 0.5f}, lado);
  // The text stops 40 units from the right edge, and the arrow occupies 36 to 20 units from it, so
  // they never overlap.
  float x = 18 + lado + 16, sitio = std::max(0.f, s.x - x - 40);
  dl.push_clip({{x, 0}, {sitio, s.y}});
  trazos::en_linea(dl, P::titulo_chico(), platform::utf8_upper(tr("Modo de juego")), 14, {x, 0.42f * s.y}, P::ORO);
  auto f = P::titulo();
  int tam = trazos::tam_que_cabe(f, v, 26, sitio, 16);
  trazos::en_linea(dl, f, v, tam, {x, 0.42f * s.y + 32}, P::CREMA.lerp(Color(1, 1, 1, 1), brillo));
  dl.pop_clip();
  float cx = s.x - 28, cy = s.y * 0.5f;
  std::array<Vec2, 3> tri{Vec2{cx - 8, cy - 5}, Vec2{cx + 8, cy - 5}, Vec2{cx, cy + 5}};
  dl.polygon(tri, P::ORO);
}

// ---- BarraRango

BarraRango::BarraRango() : ui::Control("BarraRango") {
  mouse_filter = ui::MouseFilter::Ignore;
}

float BarraRango::ancho_relleno() const {
  // Written as a negation so that a NaN gives no fill, as zero and negative values do.
  if (!(valor > 0)) return 0;
  Vec2 s = size();
  // At least as wide as the bar is high, so the rounded ends keep their shape: 2% of a 200 by 10
  // bar is 4, drawn as 10. The outer limit keeps a fill inside a bar narrower than its height.
  return std::min(s.x, std::max(s.y, s.x * std::clamp(valor, 0.f, 1.f)));
}

void BarraRango::draw(DrawList& dl) {
  Vec2 s = size();
  float r = s.y * 0.5f;
  dl.style_box(caja_redonda(Color(1, 1, 1, 0.12f), r, 0, Color()), {{0, 0}, s});
  float w = ancho_relleno();
  if (w > 0) dl.style_box(caja_redonda(P::ORO, r, 0, Color()), {{0, 0}, {w, s.y}});
}

// ---- Abanico

Abanico::Abanico() : ui::Control("Abanico") {
  mouse_filter = ui::MouseFilter::Ignore;
}

std::vector<Abanico::Pose> Abanico::poses(int n, Vec2 tam) {
  std::vector<Pose> v;
  float ch = 0.92f * tam.y, cw = tam.y / RATIO;
  for (int i = 0; i < n; ++i) {
    // Centres are spread evenly between 0.6 card widths from each side; a single card takes the
    // left place, and the max() saves it from a division by zero. Angles step by 12 degrees: three
    // cards lean -14, -2 and 10.
    float x = 0.6f * cw + float(i) * (tam.x - 1.2f * cw) / float(std::max(1, n - 1));
    v.push_back({{x, 0.56f * tam.y}, -14.f + 12.f * float(i), {cw, ch}});
  }
  return v;
}

void Abanico::draw(DrawList& dl) {
  std::vector<Pose> p = poses(int(texs.size()), size());
  for (std::size_t i = 0; i < p.size(); ++i) {
    // A missing picture leaves its place empty, and the others keep their positions. Skipping
    // comes before the push, so transforms stay balanced.
    if (!texs[i]) continue;
    Rect r{-p[i].tam * 0.5f, p[i].tam};
    // The rectangle is centred on the origin, so it turns about the card's middle first and is
    // then moved into place. Later cards lie over earlier ones.
    dl.push_transform(Transform2D::translation(p[i].centro) * Transform2D::rotation(p[i].grados * PI / 180.f));
    StyleBox sombra = caja_redonda(Color(0, 0, 0, 0.45f), 5, 0, Color());
    dl.style_box(sombra, {r.pos + Vec2{3, 4}, r.size});
    dl.texture_rect(texs[i], r);
    dl.rect_outline(r, P::ORO_OSCURO.with_alpha(0.8f), 1, true);
    dl.pop_transform();
  }
}

}  // namespace menus

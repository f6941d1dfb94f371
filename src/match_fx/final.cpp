// The end screen: the blurred table, the champion's frame, the stamped title on its banner, the
// subtitle, the stat plates, the reward lines counting up, and the buttons.
#include "match_fx/final.h"

#include <algorithm>
#include <cmath>
#include <regex>

#include "match_fx/ceremonias.h"
#include "platform/core/loop.h"
#include "platform/core/rng.h"
#include "platform/core/text.h"
#include "platform/fx/nodes.h"
#include "platform/fx/shaders.h"
#include "platform/gfx/image.h"
#include "platform/gfx/texture.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/tree.h"
#include "platform/ui/tween.h"
#include "player_data/ajustes.h"
#include "player_data/perfil.h"
#include "ui_kit/paleta.h"
#include "ui_kit/recursos.h"
#include "ui_kit/sonido.h"

namespace match_fx {

using platform::tr;
using platform::gfx::DrawList;
using platform::gfx::StyleBox;
using platform::gfx::Texture;
using platform::gfx::TexturePtr;
using platform::gfx::Transform2D;
using T = ui::Trans;
using E = ui::Ease;

namespace {
constexpr float TAU = 6.2831853f;
Color hx(const char* s) {
  return Color::hex(s);
}
// The colour comes in by value, so a palette constant passed here keeps its own alpha.
Color con_alfa(Color c, float a) {
  c.a = a;
  return c;
}
}  // namespace

// ---- The outcome table

const Desenlace& desenlace(bool won, bool draw) {
  // The three rows are function statics: each is built the first time control reaches it and then
  // stays at one address. pantalla_final relies on that, since its stamp callback keeps a pointer
  // to the row and runs well after the function has returned.
  static const Desenlace victoria{
      "victoria",        Color(1.08f, 1.0f, 0.86f, 1), 0.42f, false, Color(0.08f, 0.3f, 0.7f, 0.55f), true, true, false,
      "victoria",        "VICTORIA",  hx("#f0fbff"), hx("#3a9cff"), Color(0.01f, 0.04f, 0.12f, 0.95f),
      hx("#15438c"),     hx("#06142f"), hx("#8fd3ff"), hx("#e8f7ff"), P::CREMA, con_alfa(hx("#8fd3ff"), 0.9f),
      hx("#bfe8ff"),     "victory_sting", false, 0.75, 1.0, 1.55, Color(1, 0.92f, 0.6f, 0.45f), 14, "clash",
      false,             true, true};
  // The empty style name is deliberate: poner_estilo returns early on it, so a draw loads no frame
  // texture and gets the frame drawn with lines.
  static const Desenlace empate{
      "empate",          Color(0.95f, 0.95f, 1.0f, 1), 0.55f, false, Color(0.3f, 0.3f, 0.35f, 0.4f), false, false, false,
      "",                "EMPATE",    hx("#fff4c4"), hx("#c9c3b0"), Color(0.12f, 0.05f, 0.0f, 0.95f),
      hx("#45464e"),     hx("#1d1e24"), hx("#c9c3b0"), hx("#fff1c1"), P::CREMA, Color(0.55f, 0.55f, 0.6f, 0.8f),
      hx("#e6e2de"),     "turn", false, 0.75, 1.0, 1.55, Color(0.7f, 0.1f, 0.1f, 0.3f), 18, "hit",
      false,             false, false};
  static const Desenlace derrota{
      "derrota",         Color(0.86f, 0.9f, 1.02f, 1), 0.55f, true, Color(0.5f, 0.04f, 0.04f, 0.55f), false, false, true,
      "derrota",         "DERROTA",   hx("#ffe3de"), hx("#d4231f"), Color(0.08f, 0.0f, 0.0f, 0.95f),
      hx("#5a0e10"),     hx("#1c0405"), hx("#ff4a3d"), hx("#ffc9c2"), hx("#cbbdb5"), con_alfa(hx("#ff4a3d"), 0.8f),
      hx("#ffd2cc"),     "defeat_sting", true, 1.2, 1.45, 2.0, Color(0.7f, 0.1f, 0.1f, 0.3f), 18, "hit",
      true,              false, false};
  // A win takes precedence, so draw is looked at only when won is false; with both false the
  // result is the defeat row.
  return won ? victoria : draw ? empate : derrota;
}

// Fits the column to the height H. fondo_fila is the bottom of the button row after a first layout
// at full size, and alto the frame's height in it. The frame alone shrinks; what lies below keeps
// its size and moves by desplazamiento. Example: H = 1000, alto = 400, fondo_fila = 1082 give o =
// 100, k = 0.75, arriba = 50 and a shift of 350 - 470 = -120, so the row ends at 962.
AjusteFinal ajustar_final(float H, float alto, float fondo_fila) {
  AjusteFinal a;
  a.arriba = 0.07f * H;
  // The overflow counts 18 units of margin under the buttons, so a row that ends just inside the
  // screen is still pulled up.
  float o = fondo_fila + 18 - H;
  // The test on alto also guards the division below. Returning here leaves the other fields at
  // their defaults, with the top at 0.07 H as in the first layout.
  if (o <= 0 || alto <= 0) return a;
  a.k = std::clamp((alto - o) / alto, 0.5f, 1.0f);
  a.arriba = 0.05f * H;
  // New frame bottom minus old frame bottom. The 0.07 must match the top used for the first layout
  // in pantalla_final, or the title would drift away from the frame.
  a.desplazamiento = (a.arriba + a.k * alto) - (0.07f * H + alto);
  return a;
}

// Splits a reward line around its first plus sign followed by digits, so the number can be counted
// up in place. "Oro: +120 monedas" gives "Oro: +", 120 and " monedas". A line with no such number
// gives nullopt and is shown as it is.
std::optional<Cuenta> cuenta_de(const std::string& linea) {
  static const std::regex NUM("\\+([0-9]+)");
  std::smatch m;
  if (!std::regex_search(linea, m, NUM)) return std::nullopt;
  Cuenta c;
  // The extra character keeps the plus sign in the leading part, since the captured group holds
  // just the digits.
  c.antes = linea.substr(0, std::size_t(m.position(0)) + 1);
  c.valor = std::stol(m[1].str());
  c.despues = linea.substr(std::size_t(m.position(0) + m.length(0)));
  return c;
}

// ---- The frame

MarcoAdalid::MarcoAdalid() : ui::Control("MarcoAdalid") {
  mouse_filter = ui::MouseFilter::Ignore;
  set_process(true);
  // Child order is the stacking order here: the cracks are added first, poner_estilo puts the
  // frame art after them, and pantalla_final inserts the portrait at index 0, beneath both.
  auto& g = add<ui::Control>("Grietas");
  g.set_anchors_preset(ui::Preset::FullRect);
  // Cracks start off centre and can run past the near edge, so they are cut to the portrait's
  // rectangle.
  g.clip_contents = true;
  g.mouse_filter = ui::MouseFilter::Ignore;
  g.on_draw = [this](ui::Control&, DrawList& dl) { grietas(dl); };
}

// Picks the frame art for an outcome. The broken glass is loaded just for "derrota". With an empty
// style, or if the frame texture is null, draw falls back to plain outlines.
void MarcoAdalid::poner_estilo(const std::string& e) {
  estilo = e;
  if (e.empty()) return;
  tex_marco = recursos::textura("assets/ui/final/marco_" + e + ".webp");
  if (e == "derrota") tex_vidrio = recursos::textura("assets/ui/final/vidrio_roto.webp");
  // The flag keeps a second call from stacking another top layer; the existing one reads tex_marco
  // when it draws, so it picks up the new texture.
  if (tex_marco && !capa_superior_) {
    capa_superior_ = true;
    auto& s = add<ui::Control>("Encima");
    s.set_anchors_preset(ui::Preset::FullRect);
    s.mouse_filter = ui::MouseFilter::Ignore;
    s.on_draw = [this](ui::Control&, DrawList& dl) { encima(dl); };
  }
}

void MarcoAdalid::process(double dt) {
  t += dt;
  // Fades the flash at 2.5 per second, so it lasts 0.4 s. The fade comes before the trigger below
  // so that the flash is drawn at full strength on its first frame.
  destello = std::max(0.f, destello - 2.5f * float(dt));
  // The title's stamp tweens roto up from outside; the first frame that sees it above zero fires
  // the flash, and roto_visto_ keeps later frames from firing it again.
  if (roto > 0 && !roto_visto_) {
    roto_visto_ = true;
    destello = 1;
  }
}

void MarcoAdalid::draw(DrawList& dl) {
  Rect r{{0, 0}, size()};
  float pulso = std::sin(2 * float(t));
  // Five translucent rectangles, grown by 8 to 36, overlap into a soft shadow: the middle is
  // covered five times and the outer band once.
  for (int k = 0; k < 5; ++k) dl.rect(r.grown(8 + 7 * float(k)), Color(0, 0, 0, 0.09f));
  if (tex_marco) {
    Color g = estilo == "victoria" ? Color(0.35f, 0.7f, 1.0f, 1) : Color(1.0f, 0.18f, 0.12f, 1);
    // The glow weakens outwards through the factor (5 - k) / 5. The pulse swings the base alpha
    // between 0.035 and 0.085, so it stays positive.
    for (int k = 0; k < 5; ++k)
      dl.rect_outline(r.grown(10 + 10 * float(k)), con_alfa(g, (0.06f + 0.025f * pulso) * float(5 - k) / 5), 9);
    return;
  }
  Color oro = gris ? hx("#9a9ea8") : hx("#e9c46a"), claro = gris ? hx("#d6d9df") : hx("#fff1c1");
  Color hondo = gris ? hx("#2a2c31") : hx("#5a3a0a"), nucleo = gris ? hx("#5a1e1e") : hx("#7fd8ff");
  if (!gris)
    for (int k = 0; k < 4; ++k)
      dl.rect_outline(r.grown(4 + 9 * float(k)), Color(1.0f, 0.8f, 0.35f, 0.05f + 0.02f * pulso), 6);
  // The line-drawn frame goes from the outside in, dark edge, metal, highlight, inner shadow, and
  // sits outside the portrait's rectangle, where the child covering that rectangle does not hide
  // it.
  dl.rect_outline(r.grown(14), hondo, 6);
  dl.rect_outline(r.grown(9), oro, 8);
  dl.rect_outline(r.grown(4), claro, 1.5f);
  dl.rect_outline(r.grown(1), Color(0, 0, 0, 0.8f), 2);
  auto rombos = [&](Vec2 c, float r0, float r1, float r2, Color centro) {
    dl.polygon(P::rombo(c, r0), hondo);
    dl.polygon(P::rombo(c, r1), oro);
    dl.polygon(P::rombo(c, r2), centro);
  };
  for (Vec2 esq : {r.pos, Vec2(r.right(), r.top()), r.end(), Vec2(r.left(), r.bottom())}) rombos(esq, 16, 12, 5, claro);
  // The top jewel is centred 9 above the edge, on the middle of the metal band drawn at grown(9).
  rombos({r.center().x, r.top() - 9}, 20, 15, 7, nucleo);
}

void MarcoAdalid::grietas(DrawList& dl) {
  if (roto <= 0) return;
  Vec2 s = size();
  // Scales the glass about the impact point o, not the corner: subtracting o * k keeps o fixed
  // while the picture grows. At roto = 0.5, k is 0.675 and the picture's corner lies at 0.325 of
  // o; at roto = 1 it fills the portrait exactly.
  if (tex_vidrio) {
    float k = std::lerp(0.35f, 1.f, roto);
    Vec2 o(0.6f * s.x, 0.36f * s.y);
    Rect dst{o - o * k, s * k};
    dl.texture_rect(tex_vidrio, dst, Color(1, 1, 1, roto));
    return;
  }
  // The seed is fixed and the generator is rebuilt on every draw, so the same cracks come out each
  // frame and only lengthen with roto. Nothing that depends on roto may change how many random
  // numbers are taken, or the pattern would jump as it grows.
  platform::Rng rng(77);
  Vec2 o = s * 0.5f + Vec2(0.1f * s.x, -0.12f * s.y);
  float diag = std::sqrt(s.x * s.x + s.y * s.y);
  for (int i = 0; i < 9; ++i) {
    // Nine cracks are spread evenly round the circle, each off its place by at most 0.3 of a step,
    // so neighbours keep their order.
    float ang = TAU * (float(i) + float(rng.randf_range(-0.3, 0.3))) / 9;
    float largo = (0.4f + 0.5f * float(rng.randf())) * 0.42f * diag * roto;
    std::vector<Vec2> pts{o};
    Vec2 p = o;
    for (int j = 0; j < 6; ++j) {
      // The turns add up from segment to segment, which makes a crack wander instead of zigzagging
      // about one direction.
      ang += float(rng.randf_range(-0.45, 0.45));
      p += Vec2(std::cos(ang), std::sin(ang)) * (largo / 6);
      pts.push_back(p);
      // A crack can fork once, after its third segment, with a chance of 0.6; the branch leaves
      // 0.5 to 1 radian to either side.
      if (j == 2 && rng.chance(0.6)) {
        float lado = rng.chance(0.5) ? 1.f : -1.f;
        float b = ang + lado * float(rng.randf_range(0.5, 1.0));
        dl.line(p, p + Vec2(std::cos(b), std::sin(b)) * (0.22f * largo), Color(0, 0, 0, 0.75f), 2);
      }
    }
    dl.polyline(pts, Color(0, 0, 0, 0.85f), 3.5f);
    dl.polyline(pts, Color(0.9f, 0.9f, 0.95f, 0.4f), 1);
  }
  dl.circle(o, 10 * roto, Color(0, 0, 0, 0.85f));
}

void MarcoAdalid::encima(DrawList& dl) {
  if (!tex_marco) return;
  Rect r{{0, 0}, size()};
  // The art is larger than the portrait and overhangs it by 0.16 of the height on every side. The
  // flash that follows covers just the portrait itself.
  dl.texture_rect(tex_marco, r.grown(0.16f * r.size.y));
  if (destello > 0) dl.rect(r, Color(1, 0.95f, 0.9f, 0.55f * destello));
}

// ---- Banner, title, rays

Estandarte::Estandarte() : ui::Control("Estandarte") {
  mouse_filter = ui::MouseFilter::Ignore;
  set_process(true);
}
void Estandarte::process(double dt) {
  t += dt;
}

void Estandarte::draw(DrawList& dl) {
  Vec2 s = size();
  // abre is the open fraction of the width, tweened from outside. The body grows from the centre,
  // and under 4 units nothing is drawn.
  float w = s.x * abre, h = s.y;
  if (w < 4) return;
  float x0 = (s.x - w) * 0.5f, x1 = x0 + w;
  // The swallowtail ends are drawn before the body so that it covers their inner edge. f points
  // outwards, so one list of points serves both sides; the notch reaches in to 0.35 h between tips
  // at 0.55 h.
  for (int lado = 0; lado < 2; ++lado) {
    float x = lado == 0 ? x0 : x1, f = lado == 0 ? -1.f : 1.f;
    Vec2 cola[5] = {{x, 8}, {x + f * 0.55f * h, 18}, {x + f * 0.35f * h, h * 0.5f}, {x + f * 0.55f * h, h - 2}, {x, h - 8}};
    dl.polygon(cola, abajo.darkened(0.35f), false);
    dl.polyline(cola, con_alfa(borde, 0.7f * borde.a), 2, true, true);
  }
  Vec2 cuerpo[4] = {{x0, 0}, {x1, 0}, {x1, h}, {x0, h}};
  Color cols[4] = {arriba, arriba, abajo, abajo};
  dl.polygon(cuerpo, cols);
  dl.line({x0, 4}, {x1, 4}, borde, 4);
  dl.line({x0, h - 4}, {x1, h - 4}, borde, 4);
  dl.line({x0, 11}, {x1, 11}, con_alfa(filete, 0.45f), 1.5f);
  dl.line({x0, h - 11}, {x1, h - 11}, con_alfa(filete, 0.45f), 1.5f);
  for (float x = x0 + 17; x < x1; x += 34) dl.polygon(P::rombo({x, h * 0.5f}, 5), con_alfa(borde, 0.08f));
  // The sheen sweeping across.
  double periodo = (w + 300) / 380.0;
  // The sheen starts 150 units left of the body and runs w + 300 at 380 units per second, so it
  // enters and leaves out of view. A body 650 wide gives a cycle of 2.5 s.
  float pos = x0 - 150 + float(std::fmod(t, periodo) * 380.0);
  // The slanted strip is wider than its visible part near the ends, so without the clip it would
  // spill over the tails.
  dl.push_clip({{x0, 0}, {w, h}});
  float inclinado = 0.35f * h;
  Vec2 brillo[4] = {{pos, 0}, {pos + 80, 0}, {pos + 80 - inclinado, h}, {pos - inclinado, h}};
  Color bc[4] = {Color(1, 1, 1, 0), Color(1, 1, 1, 0.16f), Color(1, 1, 1, 0.16f), Color(1, 1, 1, 0)};
  dl.polygon(brillo, bc);
  dl.pop_clip();
}

Titulo::Titulo() : ui::Control("Titulo") {
  mouse_filter = ui::MouseFilter::Ignore;
}

void Titulo::draw(DrawList& dl) {
  auto f = P::deco();
  std::string txt = tr(texto);
  float ancho = f->width(txt, tam), asc = f->ascent(tam);
  Vec2 s = size();
  // Centres the capitals, taking their height as 0.75 of the ascent. With a height of 135 and an
  // ascent of 100 the baseline lands at 105, leaving 30 above and below the letters.
  Vec2 base((s.x - ancho) * 0.5f, (s.y + 0.75f * asc) * 0.5f);
  auto sh = f->shape(txt, tam);
  f->draw_shaped(dl, base + Vec2(6, 10), sh, Color(0, 0, 0, 0.6f));
  // The whole word is drawn in the lower colour with its outline, then again in the upper colour
  // clipped to 0.38 of the ascent above the baseline, about half the letters' height. That gives
  // two tones with a hard edge, and the outline has to come first.
  f->draw_shaped(dl, base, sh, abajo, float(tam) * 0.12f, contorno);
  dl.push_clip({{0, 0}, {s.x, base.y - 0.38f * asc}});
  f->draw_shaped(dl, base, sh, arriba);
  dl.pop_clip();
}

RayosFinal::RayosFinal() : ui::Control("Rayos") {
  mouse_filter = ui::MouseFilter::Ignore;
  set_process(true);
}
void RayosFinal::process(double dt) {
  t += dt;
}

void RayosFinal::draw(DrawList& dl) {
  Vec2 s = size(), c = s * 0.5f;
  // The rays use the full diagonal as their length, though half of it reaches the corners, so
  // their far edges stay off screen.
  float largo = std::sqrt(s.x * s.x + s.y * s.y);
  Color centro = con_alfa(color, 0.22f * fuerza), fuera = con_alfa(color, 0);
  for (int i = 0; i < 18; ++i) {
    // Rays are 0.349 radians apart and 0.14 wide. At 0.12 radians per second one takes the next
    // one's place in about 2.9 s, so the turning looks seamless.
    float a = TAU * float(i) / 18 + 0.12f * float(t);
    Vec2 p0 = c + Vec2(std::cos(a - 0.07f), std::sin(a - 0.07f)) * largo;
    Vec2 p1 = c + Vec2(std::cos(a + 0.07f), std::sin(a + 0.07f)) * largo;
    Vec2 pts[3] = {c, p0, p1};
    Color cols[3] = {centro, fuera, fuera};
    dl.polygon(pts, cols);
  }
  // The discs overlap, so the faint alpha adds up to a glow that is strongest within 80 units of
  // the centre.
  for (float r : {260.f, 215.f, 170.f, 125.f, 80.f}) dl.circle(c, r, con_alfa(color, 0.035f * fuerza), false);
}

// ---- The screen

namespace {

TexturePtr punto_suave() {
  // Built on the first call and then shared by sparks and ash.
  static TexturePtr t = Texture::from_image(
      platform::gfx::Image::radial_gradient(32, 32, {{0, Color(1, 1, 1, 1)}, {1, Color(1, 1, 1, 0)}}));
  return t;
}

// Sparks rising in a victory, ash falling in a defeat (full effects only).
void particulas(ui::Control& capa, bool brasas) {
  // The layer's size is read once to place the emitter, so capa must have been sized before this
  // is called.
  if (!Ajustes::efectos_completos) return;
  Vec2 S = capa.size();
  auto& n = capa.add<platform::fx::ParticlesNode>();
  n.name = brasas ? "Brasas" : "Ceniza";
  auto& p = n.particles;
  p.reseed(platform::global_rng().next_u64());
  p.texture = punto_suave();
  p.amount = 90;
  p.shape = platform::fx::EmissionShape::Rect;
  p.rect_extents = {S.x * 0.5f, 10};
  if (brasas) {
    n.set_position({S.x * 0.5f, S.y + 10});
    p.lifetime = 4.5f, p.preprocess = 2;
    p.direction = {0, -1}, p.spread = 18, p.speed = {60, 150}, p.gravity = {0, -10}, p.scale = {0.4f, 1.3f};
    p.color_ramp.stops = {{0, Color(0.6f, 0.9f, 1.0f, 0)},
                          {0.15f, Color(0.7f, 0.92f, 1.0f, 0.95f)},
                          {0.7f, Color(0.35f, 0.7f, 1.0f, 0.7f)},
                          {1, Color(0.15f, 0.4f, 0.95f, 0)}};
    p.blend = platform::gfx::BlendMode::Add;
  } else {
    n.set_position({S.x * 0.5f, -20});
    p.lifetime = 7, p.preprocess = 3;
    Vec2 d(0.2f, 1);
    // Dividing by the square root of 1.04 gives the direction unit length, since 0.2 squared plus
    // 1 squared is 1.04.
    p.direction = d / std::sqrt(1.04f), p.spread = 25, p.speed = {20, 60}, p.gravity = {4, 18}, p.scale = {0.2f, 0.6f};
    p.color_ramp.stops = {{0, Color(1.0f, 0.3f, 0.2f, 0)},
                          {0.2f, Color(1.0f, 0.3f, 0.22f, 0.8f)},
                          {0.6f, Color(0.55f, 0.12f, 0.1f, 0.6f)},
                          {1, Color(0.3f, 0.25f, 0.25f, 0)}};
  }
  p.set_emitting(true);
}

// Lays a full-screen tint over what the layer holds so far, fades it out in half a second and then
// removes it. It ignores the mouse, so it takes no clicks meant for the buttons.
void destello(ui::Control& capa, Color col) {
  auto& f = capa.add<ui::ColorRect>(col);
  f.name = "Destello";
  f.set_anchors_preset(ui::Preset::FullRect);
  f.mouse_filter = ui::MouseFilter::Ignore;
  auto tw = f.create_tween();
  tw->tween_property(&f.color.a, 0.f, 0.5);
  ui::Weak<ui::ColorRect> w(&f);
  tw->tween_callback([w] {
    if (auto* n = w.get()) n->queue_free();
  });
}

// Shakes a control round the position it has at the call, so it must be at rest by then. The seven
// offsets are drawn up front and shrink linearly: an amplitude of 14 gives limits of 14, 12, 10
// and so on down to 2. A last step returns to the exact start, 0.33 s in all.
void sacudir(ui::Control& n, float amplitud) {
  if (!Ajustes::efectos_completos) return;
  Vec2 inicio = n.position(), antes = inicio;
  auto tw = n.create_tween();
  platform::Rng& rng = platform::global_rng();
  auto mover = [&n](const Vec2& v) { n.set_position(v); };
  for (int i = 0; i < 7; ++i) {
    float a = amplitud * (1 - float(i) / 7);
    Vec2 p = inicio + Vec2(float(rng.randf_range(-a, a)), float(rng.randf_range(-a, a)));
    tw->tween_method<Vec2>(mover, antes, p, 0.04);
    antes = p;
  }
  tw->tween_method<Vec2>(mover, antes, inicio, 0.05);
}

// A label shown after `t` seconds over `d`.
void aparecer(ui::Control& c, double t, double d) {
  // Hidden at once, not when the delay ends; otherwise the control would be visible while it
  // waits.
  c.modulate.a = 0;
  c.create_tween()->tween_property(&c.modulate.a, 1.f, d).set_delay(t);
}

StyleBox estilo_boton(Color fondo, Color borde) {
  StyleBox s;
  s.bg = fondo;
  // A radius of 30 is half the minimum height of 60 set in boton_final, which gives a plain button
  // fully round ends.
  s.set_radius(30).set_border(2);
  s.border_color = borde;
  s.shadow_color = Color(0, 0, 0, 0.5f);
  s.shadow_size = 10;
  s.shadow_offset = {0, 5};
  s.content_left = s.content_right = 26;
  return s;
}

// texto is a translation key, translated here. The highlighted variant is gold with dark text, the
// other dark with cream text, and both use the hover style for the pressed and disabled states.
ui::Button& boton_final(ui::Control& padre, const std::string& texto, bool resaltado) {
  auto& b = padre.add<ui::Button>(tr(texto));
  b.set_custom_minimum_size({260, 60});
  b.cursor = ui::CursorShape::Hand;
  b.focus_mode = ui::FocusMode::None;
  b.font = P::texto();
  b.font_size = 22;
  if (resaltado) {
    b.style_normal = estilo_boton(hx("#f0c24e"), P::ORO_MEDIO);
    b.style_hover = b.style_pressed = b.style_disabled = estilo_boton(hx("#ffd970"), P::ORO);
    b.font_color = b.font_hover_color = b.font_pressed_color = hx("#1d1405");
  } else {
    b.style_normal = estilo_boton(Color(0.1f, 0.1f, 0.2f, 0.95f), P::ORO_MEDIO);
    b.style_hover = b.style_pressed = b.style_disabled = estilo_boton(Color(0.2f, 0.18f, 0.36f, 0.95f), P::ORO);
    b.font_color = P::CREMA;
    b.font_hover_color = b.font_pressed_color = P::ORO;
  }
  // The green shows once the import button has been disabled, where it marks the deck as imported.
  b.font_disabled_color = hx("#7be08f");
  StyleBox sin;
  sin.draw_center = false;
  b.style_focus = sin;
  // The animation is an optional hook; with none registered the button works without it.
  if (auto& anim = match::fabricas().animar_boton) anim(b, 1.05f);
  return b;
}

}  // namespace

ui::Control* Ceremonias::pantalla_final(bool won, bool draw, const std::string& hero_id, const std::string& subtitulo,
                                        const std::string& stats, const std::string& again_text,
                                        const std::string& premios) {
  const Desenlace& D = desenlace(won, draw);
  Vec2 S = size();
  // Falls back to the viewport when this control has no size yet. A zero width would also make k
  // zero below, and S is divided by k.
  if (S.x <= 0 || S.y <= 0) S = ui::tree().viewport_size();
  // A window held upright and narrower than the screen's row of buttons gets the screen laid out
  // that wide and shrunk to fit it.
  constexpr float ANCHO_MIN = 860;
  // Example: a window of 430 by 932 gives k = 0.5 and a layout of 860 by 1864. From here on sizes
  // and positions are in those layout units, and the layer's scale brings them back to the window.
  const float k = S.x < S.y && S.x < ANCHO_MIN ? S.x / ANCHO_MIN : 1.f;
  S /= k;
  float W = S.x, H = S.y;
  auto& capa = add<ui::Control>("Final");
  capa.set_position({0, 0});
  capa.set_size(S);
  capa.scale = {k, k};
  // Stops the mouse on the layer, so clicks beside the buttons do not go through to the table.
  capa.mouse_filter = ui::MouseFilter::Stop;

  // The blurred table.
  auto& blur = capa.add<ui::ColorRect>(Color(1, 1, 1, 1));
  blur.name = "Desenfoque";
  blur.set_anchors_preset(ui::Preset::FullRect);
  blur.mouse_filter = ui::MouseFilter::Ignore;
  if (auto m = platform::fx::material("desenfoque")) {
    blur.draw_material = m;
    // The parameters start at zero, so the table is sharp and in colour at first and then blurs
    // and darkens over 0.7 s.
    m->set("lod", 0.f);
    m->set("oscuro", 0.f);
    m->set("gris", 0.f);
    m->set("tinte", D.tinte_blur);
    auto tw = blur.create_tween();
    tw->set_parallel(true);
    tw->tween_param<float>(m, "lod", 3.4f, 0.7).set_trans(T::Sine);
    tw->tween_param<float>(m, "oscuro", D.oscuro, 0.7);
    if (D.gris) tw->tween_param<float>(m, "gris", 0.75f, 1.2);
  } else {
    // Without the shader the table is just darkened, at once, by a black cover with the same
    // strength.
    blur.color = Color(0, 0, 0, D.oscuro);
  }
  // The radial glow.
  {
    Vec2 c(0.5f * W, 0.36f * H);
    // Distance to a bottom corner, the farthest from a centre at 0.36 H. Used as the radius, it
    // makes the glow cover the screen and reach zero right at that corner.
    float d = std::sqrt((W - c.x) * (W - c.x) + (H - c.y) * (H - c.y));
    auto tex = Texture::from_image(platform::gfx::Image::radial_gradient(
        128, 128, {{0, D.brillo_radial}, {1, con_alfa(D.brillo_radial, 0)}}));
    auto& g = capa.add<ui::TextureRect>(tex);
    g.name = "Brillo";
    g.mouse_filter = ui::MouseFilter::Ignore;
    g.set_position(c - Vec2(d, d));
    g.set_size({2 * d, 2 * d});
  }
  if (D.rayos) {
    auto& r = capa.add<RayosFinal>();
    r.set_anchors_preset(ui::Preset::FullRect);
    r.set_size(S);
    r.color = hx("#8fd3ff");
    r.fuerza = 0.7f;
  }
  if (D.brasas) particulas(capa, true);
  if (D.ceniza) particulas(capa, false);

  // The champion in its frame.
  float h0 = std::min(0.44f * H, (W - 40) / 1.2f);  // the frame is 1.2 times as wide as it is high
  auto& marco = capa.add<MarcoAdalid>();
  marco.gris = D.gris;
  marco.poner_estilo(D.estilo_marco);
  std::string ruta = Perfil::tex_carta(hero_id, "a");
  // Inserted at index 0 because the constructor and poner_estilo have already added the cracks and
  // the frame art, which must stay on top.
  auto& arte = static_cast<ui::TextureRect&>(marco.add_child(std::make_unique<ui::TextureRect>(), 0));
  arte.name = "Arte";
  arte.set_anchors_preset(ui::Preset::FullRect);
  arte.mouse_filter = ui::MouseFilter::Ignore;
  arte.stretch = ui::Stretch::KeepAspectCovered;
  if (!ruta.empty())
    if (auto t = platform::gfx::texture_cache::get(ruta)) {
      arte.texture = t;
      Vec2 ts = t->size();
      // Takes a window of the card, from 0.06 to 0.58 of its height and without its side margins.
      // With no path or no texture the frame stays empty and the rest is built as usual.
      arte.region = Rect{{0.047f * ts.x, 0.06f * ts.y}, {0.906f * ts.x, 0.52f * ts.y}};
      if (D.gris) arte.draw_material = platform::fx::material("arte_derrota");
    }

  // Title, banner, subtitle, plates, rewards, buttons: laid out from the frame down, then fitted.
  int tam = int(std::clamp(0.075f * W, 84.f, 140.f));
  std::string titulo_tr = tr(D.titulo);
  // Measured on the translated text with the font and size that Titulo draws with, plus 100 on
  // each side. Changing one without the other would let the word outgrow its banner.
  float ancho_banda = P::deco()->width(titulo_tr, tam) + 200;
  auto& banda = capa.add<Estandarte>();
  banda.arriba = D.banda_arriba, banda.abajo = D.banda_abajo, banda.borde = D.banda_borde, banda.filete = D.banda_filete;
  auto& titulo = capa.add<Titulo>();
  titulo.texto = D.titulo;
  titulo.tam = tam;
  titulo.arriba = D.titulo_arriba, titulo.abajo = D.titulo_abajo, titulo.contorno = D.titulo_contorno;

  auto& sub = _label(capa, subtitulo, P::texto(), 26, D.subtitulo, 6);
  sub.name = "Subtitulo";
  sub.set_text(subtitulo);  // composed and translated by the caller

  auto& fila_placas = capa.add<ui::HBoxContainer>();
  fila_placas.separation = 16;
  fila_placas.alignment = ui::Alignment::Center;
  fila_placas.mouse_filter = ui::MouseFilter::Ignore;
  const engine::Game* g = main.game;
  // The plates need a game with two players; otherwise the caller's stats text takes their place.
  if (g && g->players.size() >= 2) {
    int yo = main.human, el = 1 - main.human;
    std::pair<int, const char*> placas[3] = {{g->round_num, "Rondas"},
                                             {std::max(0, g->players[std::size_t(yo)].life), "Tu Vida"},
                                             {std::max(0, g->players[std::size_t(el)].life), "Vida rival"}};
    for (auto& [valor, nombre] : placas) {
      auto& pl = fila_placas.add<ui::PanelContainer>();
      pl.mouse_filter = ui::MouseFilter::Ignore;
      pl.style.bg = Color(0.05f, 0.06f, 0.12f, 0.88f);
      pl.style.set_border(2).set_radius(10);
      pl.style.border_color = D.placa_borde;
      pl.style.content_left = pl.style.content_right = 22;
      pl.style.content_top = 4;
      pl.style.content_bottom = 6;
      auto& col = pl.add<ui::VBoxContainer>();
      col.separation = 0;
      col.mouse_filter = ui::MouseFilter::Ignore;
      auto& v = col.add<ui::Label>(std::to_string(valor));
      v.font = P::deco(), v.font_size = 34, v.color = D.placa_valor, v.h_align = ui::HAlign::Center;
      auto& n = col.add<ui::Label>(tr(nombre));
      n.font = P::texto(), n.font_size = 15, n.color = con_alfa(P::CREMA, 0.8f), n.h_align = ui::HAlign::Center;
    }
  } else {
    auto& st = fila_placas.add<ui::Label>(stats);
    st.font = P::texto(), st.font_size = 22, st.color = con_alfa(P::ORO_MEDIO, 0.95f);
  }

  std::vector<std::string> lineas;
  {
    std::size_t a = 0;
    // Splits at line breaks and drops blank lines. The bound includes size() so that the last
    // piece is handled too; an empty text yields one empty piece, which is dropped, and then the
    // loop ends.
    while (a <= premios.size()) {
      std::size_t b = premios.find('\n', a);
      if (b == std::string::npos) b = premios.size();
      std::string l = premios.substr(a, b - a);
      if (l.find_first_not_of(" \t\r") != std::string::npos) lineas.push_back(l);
      a = b + 1;
    }
  }
  std::vector<ui::RichTextLabel*> premios_l;
  for (const std::string& l : lineas) {
    auto& r = capa.add<ui::RichTextLabel>();
    r.name = "Premio";
    r.font = P::titulo();
    r.font_size = 20;
    r.default_color = P::CIAN.lerp(Color(1, 1, 1, 1), 0.2f);
    r.outline_size = 4;
    r.h_align = ui::HAlign::Center;
    r.autowrap = false;
    r.scroll_active = false;
    r.show_scroll_bar = false;
    r.mouse_filter = ui::MouseFilter::Ignore;
    r.set_text(l);
    // Labels are added in the order of lineas, and the entrance below pairs the two lists by
    // index.
    premios_l.push_back(&r);
  }

  auto& fila = capa.add<ui::HBoxContainer>();
  fila.name = "Botones";
  fila.separation = 24;
  fila.alignment = ui::Alignment::Center;
  fila.mouse_filter = ui::MouseFilter::Ignore;
  auto valor = [this](ui::Button& b, int v) {
    b.pressed.connect([this, v] {
      // Brings the music back up before sending the choice: 1 for the highlighted-or-plain first
      // button, 2 for the main menu.
      Sonido::play("ui_click");
      Sonido::atenuar_musica(false);
      main.end_choice.emit(v);
    });
  };
  valor(boton_final(fila, again_text, D.resalta_otra), 1);
  ui::Label* nota = nullptr;
  if (main.puede_importar_rival()) {
    auto& imp = boton_final(fila, "Importar mazo rival", false);
    imp.name = "Importar";
    imp.tooltip = tr("Copia el mazo de tu rival en «Mis mazos».");
    nota = &capa.add<ui::Label>();
    nota->name = "NotaImportar";
    nota->font = P::texto(), nota->font_size = 17, nota->color = hx("#7be08f");
    nota->outline_size = 5, nota->outline_color = Color(0, 0, 0, 0.9f);
    nota->h_align = ui::HAlign::Center;
    nota->autowrap = true;
    // Stays hidden until the import is done, then shows the message it returned.
    nota->hide();
    ui::Weak<ui::Button> wi(&imp);
    ui::Weak<ui::Label> wn(nota);
    imp.pressed.connect([this, wi, wn] {
      // The import runs once per screen: the button is disabled after the first press, and later
      // presses stop here. Both controls are held weakly, so the handler does not keep them alive.
      if (!wi.alive() || wi->disabled) return;
      Sonido::play("chime");
      std::string msg = main.importar_mazo_rival();
      wi->set_text(tr("Mazo importado ✓"));
      wi->set_disabled(true);
      if (auto* n = wn.get()) {
        n->set_text(msg);
        n->show();
      }
    });
  }
  valor(boton_final(fila, "Menú principal", false), 2);

  // Layout, top to bottom.
  float alto_titulo = 1.35f * float(tam);
  // Places everything and returns the bottom of the button row. k scales the frame alone, while dy
  // moves what hangs below it. It is run a second time with the result of ajustar_final, so it
  // must set positions afresh and not add to earlier ones.
  auto colocar = [&](float k, float arriba, float dy) {
    Vec2 tm(1.2f * h0 * k, h0 * k);
    marco.set_size(tm);
    marco.set_position({(W - tm.x) * 0.5f, arriba});
    // The pivot follows the new size, so the entrance scales the frame from its centre.
    marco.pivot = tm * 0.5f;
    // In the second pass this equals arriba + k * h0, the bottom of the shrunken frame, so title
    // and frame still overlap by the same 0.42 of the title's height.
    float fondo = 0.07f * H + h0 + dy;  // where the frame's bottom was laid out, moved
    float y_tit = fondo - 0.42f * alto_titulo;
    titulo.set_position({0, y_tit});
    titulo.set_size({W, alto_titulo});
    titulo.pivot = {W * 0.5f, alto_titulo * 0.5f};
    float hb = 0.95f * float(tam);
    banda.set_size({ancho_banda, hb});
    banda.set_position({(W - ancho_banda) * 0.5f, y_tit + alto_titulo * 0.5f - hb * 0.5f + 0.06f * float(tam)});
    float y = banda.position().y + hb + 12;
    sub.set_position({0, y});
    sub.set_size({W, 40});
    y += 46;
    Vec2 mp = fila_placas.combined_minimum_size();
    fila_placas.set_position({(W - mp.x) * 0.5f, y});
    fila_placas.set_size({mp.x, 70});
    y += 82;
    for (auto* r : premios_l) {
      r->set_position({0, y});
      r->set_size({W, 30});
      y += 30;
    }
    if (!premios_l.empty()) y += 8;
    Vec2 mf = fila.combined_minimum_size();
    fila.set_position({(W - mf.x) * 0.5f, y + 6});
    fila.set_size({mf.x, 64});
    if (nota) {
      nota->set_position({100, y + 6 + 64 + 6});
      nota->set_size({W - 200, 40});
    }
    return y + 6 + 64;
  };
  // At 1280 by 720 with two reward lines the row ends near 707. That is inside the screen but
  // within the 18 unit margin, so the frame shrinks to about 0.98 and the row moves up to about
  // 688.
  float fondo_fila = colocar(1, 0.07f * H, 0);
  AjusteFinal a = ajustar_final(H, h0, fondo_fila);
  if (a.k < 1 || a.desplazamiento != 0) colocar(a.k, a.arriba, a.desplazamiento);

  Sonido::atenuar_musica(true);
  Sonido::play(D.sting, 0, 0, 0);

  // The entrance.
  ui::Weak<ui::Control> wcapa(&capa);
  for (ui::Control* c : {static_cast<ui::Control*>(&sub), static_cast<ui::Control*>(&fila_placas),
                         static_cast<ui::Control*>(&fila), static_cast<ui::Control*>(&marco),
                         static_cast<ui::Control*>(&titulo)})
    c->modulate.a = 0;
  if (!D.cae) {
    marco.scale = {0.72f, 0.72f};
    auto tw = marco.create_tween();
    tw->set_parallel(true);
    tw->tween_property(&marco.scale, Vec2(1, 1), 0.7).set_delay(0.25).set_trans(T::Back).set_ease(E::Out);
    tw->tween_property(&marco.modulate.a, 1.f, 0.4).set_delay(0.25);
  } else {
    // The final place is read from the layout, so this must come after colocar. The frame then
    // sinks 50 units into it while fading in.
    Vec2 sitio = marco.position();
    marco.set_position(sitio - Vec2(0, 50));
    auto tw = marco.create_tween();
    tw->set_parallel(true);
    tw->tween_property(&marco.modulate.a, 1.f, 1.0).set_delay(0.2);
    tw->tween_method<Vec2>([&marco](const Vec2& p) { marco.set_position(p); }, sitio - Vec2(0, 50), sitio, 1.4)
        .set_delay(0.2)
        .set_trans(T::Sine);
  }
  banda.create_tween()->tween_property(&banda.abre, 1.f, 0.35).set_delay(D.banda_t).set_trans(T::Cubic).set_ease(E::Out);
  titulo.scale = {2.4f, 2.4f};
  {
    auto tw = titulo.create_tween();
    tw->tween_interval(D.sello_t);
    tw->tween_property(&titulo.modulate.a, 1.f, 0.12);
    // Runs together with the fade: the title is opaque after 0.12 s and lands at 0.32 s, gathering
    // speed as it shrinks from 2.4 to 1.
    tw->parallel().tween_property(&titulo.scale, Vec2(1, 1), 0.32).set_trans(T::Quad).set_ease(E::In);
    ui::Weak<MarcoAdalid> wm(&marco);
    const Desenlace* d = &D;
    // The moment of impact: flash, shake, sound and, where the outcome asks for it, the cracks,
    // which in turn set off the frame's own flash. The callback runs later, so it looks the layer
    // up weakly and gives up if it has gone.
    tw->tween_callback([wcapa, wm, d] {
      auto* c = wcapa.get();
      if (!c) return;
      destello(*c, d->destello);
      sacudir(*c, d->temblor);
      Sonido::play(d->impacto, 2, 0, 0);
      if (d->rompe)
        if (auto* m = wm.get()) m->create_tween()->tween_property(&m->roto, 1.f, 0.25);
    });
    tw->tween_property(&titulo.scale, Vec2(1.05f, 1.05f), 0.1).set_trans(T::Sine);
    tw->tween_property(&titulo.scale, Vec2(1, 1), 0.3).set_trans(T::Sine);
    if (D.pulsa) {
      auto pulso = titulo.create_tween();
      pulso->set_loops(0);
      pulso->tween_interval(1.4);
      pulso->tween_property(&titulo.modulate, Color(1.2f, 1.15f, 1.0f, 1), 0.7).set_trans(T::Sine);
      pulso->tween_property(&titulo.modulate, Color(1, 1, 1, 1), 0.7).set_trans(T::Sine);
      // Held back because it tweens the whole modulate, alpha included, and would otherwise
      // compete with the fade of the stamp.
      pulso->pause();
      // The pulse starts once the stamp is over (the title is opaque by then).
      tw->tween_callback([pulso] { pulso->play(); });
    }
  }
  double d = D.textos_t;
  aparecer(sub, d, 0.4);
  aparecer(fila_placas, d + 0.15, 0.4);
  for (std::size_t i = 0; i < premios_l.size(); ++i) {
    auto* r = premios_l[i];
    // Lines follow each other at 0.35 s. With d = 2 the first two start at 2.35 and 2.70.
    double t0 = d + 0.35 + 0.35 * double(i);
    r->modulate.a = 0;
    auto cuenta = cuenta_de(lineas[i]);
    // Shows zero before the fade, so the full amount is not seen before the count begins.
    if (cuenta) r->set_text(cuenta->con(0));
    auto tw = r->create_tween();
    tw->tween_interval(t0);
    tw->tween_callback([] { Sonido::play("chime", -8, 0.1f, 0); });
    tw->tween_property(&r->modulate.a, 1.f, 0.25);
    if (cuenta) {
      // The count is copied into the callback, since the local one is gone by the time the tween
      // runs. The value is rounded at each step, so the label shows whole numbers up to the full
      // amount.
      Cuenta c = *cuenta;
      tw->parallel()
          .tween_method<float>([r, c](const float& v) { r->set_text(c.con(std::lround(v))); }, 0.f, float(c.valor), 0.6)
          .set_trans(T::Quad)
          .set_ease(E::Out);
    }
  }
  // The buttons come 0.5 s after the last reward line starts, or 0.5 s after d when there are
  // none. With d = 2 and two lines that is 3.2.
  aparecer(fila, d + 0.5 + 0.35 * double(premios_l.size()), 0.4);
  return &capa;
}

}  // namespace match_fx

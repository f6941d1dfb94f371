/*
 * Draws the hub's widgets and keeps their small animation state. The buttons share BotonHub, which
 * eases hover between 0 and 1 as the pointer enters and leaves, and their draw methods mix colours
 * and sizes by that value. Several drawings use a packaged picture when the cache returns one and
 * drawn shapes otherwise. The news carousel runs on its own state: ir starts a change of slide,
 * process moves clock and fade, and draw shows the result.
 */
#include "menus/hub_widgets.h"

#include <algorithm>
#include <cmath>

#include "menus/widgets_menu.h"
#include "platform/core/loop.h"
#include "platform/core/text.h"
#include "platform/gfx/texture.h"
#include "ui_kit/paleta.h"
#include "ui_kit/sonido.h"
#include "ui_kit/ui.h"

namespace menus::hub {

using platform::tr;
using platform::gfx::Font;
namespace tc = platform::gfx::texture_cache;

namespace {

constexpr float PI_F = 3.14159265f;
const Color VERDE = Color::rgb8(0x5c, 0xd6, 0x7a);
const Color ROJO = Color::rgb8(0xe0, 0x3a, 0x3a);
const Color CAMPO = Color::rgb8(0x0c, 0x0f, 0x1e);

double ahora() {
  // One clock for birth times and ages, so that vida can subtract them.
  return platform::Loop::get().real_time();
}

// A rectangle filled with a gradient: colours at its top-left, top-right, bottom-right, bottom-left.
void degradado(DrawList& dl, const Rect& r, Color tl, Color tr_, Color br, Color bl) {
  Vec2 pts[4] = {r.pos, {r.right(), r.top()}, r.end(), {r.left(), r.bottom()}};
  // Colour i belongs to corner i, so both arrays must keep the same clockwise order.
  Color cs[4] = {tl, tr_, br, bl};
  dl.polygon(pts, cs);
}
void vertical(DrawList& dl, const Rect& r, Color arriba, Color abajo) {
  degradado(dl, r, arriba, arriba, abajo, abajo);
}

// A dark rounded field with a soft shadow under it.
void campo_oscuro(DrawList& dl, const Rect& r, float radio, float sombra) {
  platform::gfx::StyleBox sb;
  sb.bg = CAMPO;
  sb.set_radius(radio);
  sb.shadow_size = sombra;
  sb.shadow_color = Color(0, 0, 0, 0.45f);
  // The shadow falls by about a third of its size: 12 gives 4.2 pixels down.
  sb.shadow_offset = {0, sombra * 0.35f};
  dl.style_box(sb, r);
}

// A framing picture drawn as nine slices with `m`-pixel margins and no centre; without the
// picture, a drawn double gold rule with corner gems.
void marco(DrawList& dl, const char* archivo, const Rect& r, float m, float brillo) {
  TexturePtr t = tc::get(std::string(HUB) + archivo);
  // The picture must be larger than both margins together, or the middle slices would have no
  // width or height; a smaller one falls through to the drawn rule.
  if (t && t->width() > 2 * m && t->height() > 2 * m) {
    Vec2 ts = t->size();
    float xs[4] = {0, m, ts.x - m, ts.x}, ys[4] = {0, m, ts.y - m, ts.y};
    // Corners keep their m pixels and the parts between stretch: with m = 30, a 400-pixel frame
    // has columns of 30, 340 and 30.
    float dx[4] = {r.left(), r.left() + m, r.right() - m, r.right()};
    float dy[4] = {r.top(), r.top() + m, r.bottom() - m, r.bottom()};
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) {
        // The middle cell stays undrawn, so the frame can go on after the content it surrounds.
        if (i == 1 && j == 1) continue;
        dl.texture_rect(t, {{dx[i], dy[j]}, {dx[i + 1] - dx[i], dy[j + 1] - dy[j]}}, Color(),
                        Rect{{xs[i], ys[j]}, {xs[i + 1] - xs[i], ys[j + 1] - ys[j]}});
      }
    return;
  }
  platform::gfx::StyleBox sb;
  sb.draw_center = false;
  sb.set_radius(10).set_border(2);
  sb.border_color = P::ORO_MEDIO.lerp(P::ORO, brillo);
  dl.style_box(sb, r.grown(-2));
  sb.set_radius(7).set_border(1);
  sb.border_color = P::ORO_OSCURO.with_alpha(0.9f);
  dl.style_box(sb, r.grown(-7));
  for (Vec2 c : {r.pos + Vec2{6, 6}, Vec2{r.right() - 6, r.top() + 6}, r.end() - Vec2{6, 6},
                 Vec2{r.left() + 6, r.bottom() - 6}})
    P::gema(dl, c, 3.5f, P::ORO, 0.4f + 0.4f * brillo);
}

// The mission and mode medallion: the packaged picture, or a drawn dark disc with gold rings.
void medallon(DrawList& dl, Vec2 c, float r, float brillo, bool gris = false) {
  if (TexturePtr t = tc::get(std::string(HUB) + "medallon.png")) {
    // A tint above 1 brightens the picture: brillo 0.5 multiplies it by 1.1. Grey ignores brillo.
    Color tinte = gris ? Color(0.55f, 0.55f, 0.6f, 1) : Color(1, 1, 1, 1).lerp(Color(1.2f, 1.2f, 1.2f, 1), brillo);
    dl.texture_rect(t, {c - Vec2{r, r}, {2 * r, 2 * r}}, tinte);
    return;
  }
  Color oro = gris ? Color(0.55f, 0.53f, 0.5f, 1) : P::ORO_MEDIO.lerp(P::ORO, brillo);
  dl.circle(c + Vec2(0, 3), r, Color(0, 0, 0, 0.45f));
  dl.circle(c, r, gris ? Color::rgb8(0x22, 0x23, 0x2c) : Color::rgb8(0x1a, 0x1c, 0x33).lerp(P::NOCHE_CLARA, brillo));
  dl.circle(c, r * 0.78f, Color::rgb8(0x10, 0x12, 0x22));
  P::anillo(dl, c, r - 1.5f, 3.f, oro, 48);
  P::anillo(dl, c, r * 0.78f, 1.2f, oro.with_alpha(0.7f), 40);
  for (int i = 0; i < 4; ++i) {
    // Starts a quarter turn back, so the gems sit at the top, right, bottom and left.
    float a = PI_F * 0.5f * i - PI_F * 0.5f;
    P::gema(dl, c + Vec2{std::cos(a), std::sin(a)} * (r - 1.5f), std::max(2.f, r * 0.07f), P::ORO, 0.3f + 0.4f * brillo);
  }
}

// A picture fitted inside a square centred at c (kept at its aspect ratio).
void icono_en(DrawList& dl, const TexturePtr& t, Vec2 c, float lado, Color tinte) {
  if (!t) return;
  Vec2 ts = t->size();
  // Scaling by the longer side keeps the picture inside the square: 64x32 in a side of 24 becomes
  // 24x12.
  float k = lado / std::max(ts.x, ts.y);
  Vec2 s = ts * k;
  dl.texture_rect(t, {c - s * 0.5f, s}, tinte);
}

void texto_centrado(DrawList& dl, const platform::gfx::FontPtr& f, Vec2 c, std::string_view t, int tam, Color col,
                    float borde = 0) {
  Vec2 m = f->measure(t, tam);
  f->draw(dl, c - m * 0.5f, t, tam, col, borde, Color(0, 0, 0, 0.8f));
}

}  // namespace

// Returns the part of the picture, in its own pixels, that fills dst without distortion. fx shares
// out the spare width, while fy is the height in the picture to centre on, held inside its edges.
// An 800x1200 picture for 400x200 has k = 0.5 and an 800x400 crop; fy = 0.3 puts its top at 360 -
// 200 = 160. The picture must exist and have a size.
Rect cubrir(const TexturePtr& t, Vec2 dst, float fx, float fy) {
  Vec2 ts = t->size();
  float k = std::max(dst.x / ts.x, dst.y / ts.y);
  Vec2 s = dst / k;
  float x = (ts.x - s.x) * fx;
  float y = std::clamp(fy * ts.y - s.y * 0.5f, 0.f, ts.y - s.y);
  return {{x, y}, s};
}

// ---- text

std::vector<std::string> envolver(const Font& f, int tam, std::string_view texto, float ancho, int max) {
  std::vector<std::string> lineas;
  std::string linea;
  std::size_t i = 0;
  while (i <= texto.size()) {
    std::size_t j = texto.find(' ', i);
    if (j == std::string_view::npos) j = texto.size();
    std::string palabra(texto.substr(i, j - i));
    i = j + 1;
    std::string prueba = linea.empty() ? palabra : linea + " " + palabra;
    // An empty line takes its word whatever the width, so a word wider than ancho gets a line to
    // itself and the loop still moves on.
    if (linea.empty() || f.width(prueba, tam) <= ancho) {
      linea = std::move(prueba);
    } else {
      lineas.push_back(std::move(linea));
      linea = std::move(palabra);
    }
  }
  if (!linea.empty()) lineas.push_back(std::move(linea));
  // A negative max means no limit; 0 gives no lines. Words past the limit are dropped without a
  // mark.
  if (max >= 0 && static_cast<int>(lineas.size()) > max) lineas.resize(static_cast<std::size_t>(max));
  return lineas;
}

std::string recortar(const Font& f, int tam, std::string_view texto, float ancho) {
  if (f.width(texto, tam) <= ancho) return std::string(texto);
  std::size_t n = platform::utf8_length(texto);
  // Drops one more UTF-8 character per try and measures with the ellipsis included. If even one
  // character does not fit, the ellipsis alone is returned, though it may itself be wider than
  // ancho.
  while (n > 0) {
    std::string t = platform::utf8_cut(texto, --n) + "…";
    if (f.width(t, tam) <= ancho) return t;
  }
  return "…";
}

// ---- the common button

BotonHub::BotonHub(std::string nombre, double entrar, double salir) : nacido_(ahora()) {
  name = std::move(nombre);
  flat = true;
  focus_mode = ui::FocusMode::None;
  cursor = ui::CursorShape::Hand;
  // The durations are captured by value because the constructor's arguments are gone when the
  // pointer arrives.
  mouse_entered.connect([this, entrar] { llevar(1.f, entrar); });
  mouse_exited.connect([this, salir] { llevar(0.f, salir); });
}

double BotonHub::vida() const {
  return ahora() - nacido_;
}

double BotonHub::vida_a_pasos() const {
  // Reads the stepped clock against the same birth time. The pulses use this age, so they change
  // only when that clock does; the play button's sheen uses vida and moves smoothly.
  return reloj_a_pasos() - nacido_;
}

void BotonHub::llevar(float a, double dur) {
  // The running tween is stopped first, otherwise two would write hover at once. The new one
  // starts from the present value, so leaving halfway through an entry does not jump.
  if (tw_) tw_->kill();
  tw_ = create_tween();
  tw_->tween_property(&hover, a, dur).set_trans(ui::Trans::Sine).set_ease(ui::Ease::Out);
}

// ---- tab

Pestana::Pestana() : BotonHub("Pestana", 0.12, 0.18) {}

void Pestana::draw(DrawList& dl) {
  Vec2 s = size();
  // The chosen look wins over hover: an active tab has the gold wash and underline, and hover
  // changes nothing in its background.
  if (activa) {
    vertical(dl, {{0, 0}, s}, P::ORO.with_alpha(0.0f), P::ORO.with_alpha(0.14f));
    dl.rect({{10, s.y - 3}, {s.x - 20, 3}}, P::ORO);
  } else if (hover > 0) {
    vertical(dl, {{0, 0}, s}, Color(1, 1, 1, 0), Color(1, 1, 1, 0.07f * hover));
  }
  // Active comes before green, so an active green tab is gold. Only the other two cases react to
  // hover.
  Color col = activa ? P::ORO : verde ? VERDE.lerp(Color(0.8f, 1, 0.85f, 1), 0.4f * hover) : P::CREMA.lerp(P::ORO, hover);
  Vec2 ci{s.x * 0.5f, s.y * 0.5f - 9};
  if (verde) {
    P::anillo(dl, ci, 11, 2, col, 32);
    texto_centrado(dl, P::titulo(), ci + Vec2{0, 1}, "?", 15, col);
  } else if (ico) {
    icono_en(dl, ico, ci, 24, col);
  }
  texto_centrado(dl, P::titulo_chico(), {s.x * 0.5f, s.y * 0.5f + 17}, titulo, 13, col, 2);
  if (pronto) {
    const auto& f = P::titulo_chico();
    std::string p = tr("PRONTO");
    Vec2 m = f->measure(p, 9);
    // The chip is sized from the translated word, 5 pixels wider on each side, so it grows to the
    // right with longer translations.
    Rect chip{{s.x * 0.5f + 8, 5}, {m.x + 10, m.y + 2}};
    platform::gfx::StyleBox sb;
    sb.bg = ROJO.darkened(0.1f);
    sb.set_radius(chip.size.y * 0.5f);
    dl.style_box(sb, chip);
    f->draw(dl, chip.pos + Vec2{5, 1}, p, 9, Color(1, 1, 1, 1));
  }
}

// ---- round button

BotonRedondo::BotonRedondo() : BotonHub("BotonRedondo", 0.12, 0.2) {}

std::string BotonRedondo::insignia(int cuenta) {
  // No badge at zero or below; 9 reads "9" and 10 already reads "9+", which keeps the badge small.
  if (cuenta <= 0) return "";
  return cuenta >= 10 ? "9+" : std::to_string(cuenta);
}

void BotonRedondo::draw(DrawList& dl) {
  Vec2 c = size() * 0.5f;
  float r = std::min(size().x, size().y) * 0.5f - 2;
  if (cuenta > 0) {
    float p = pulso(vida_a_pasos(), 3.0);
    // Three halos, wider and fainter outwards: at the pulse's peak their opacities are 0.14, 0.093
    // and 0.047.
    for (int i = 0; i < 3; ++i) P::halo(dl, c, r + 3 + 3 * i, P::ORO.with_alpha((0.06f + 0.08f * p) * (3 - i) / 3));
  }
  dl.circle(c + Vec2(0, 2), r, Color(0, 0, 0, 0.45f));
  dl.circle(c, r, Color::rgb8(0x16, 0x18, 0x2c).lerp(P::NOCHE_CLARA, 0.6f * hover));
  // Any pending count holds the ring at full gold, as if hovered.
  Color anillo = (hover > 0.01f || cuenta > 0) ? P::ORO_MEDIO.lerp(P::ORO, std::max(hover, cuenta > 0 ? 1.f : 0.f))
                                               : P::CREMA.with_alpha(0.75f);
  P::anillo(dl, c, r - 1, 2, anillo, 36);
  Color tinte = P::CREMA.lerp(P::ORO, hover);
  // A text sign takes precedence over the icon when both are set.
  if (!signo.empty())
    texto_centrado(dl, P::titulo(), c + Vec2{0, 1}, signo, static_cast<int>(r * 0.9f), tinte);
  else
    icono_en(dl, ico, c, r * 1.1f, tinte);
  std::string t = insignia(cuenta);
  if (!t.empty()) {
    const auto& f = P::titulo();
    Vec2 m = f->measure(t, 11);
    // At least as wide as it is high, so a single digit normally sits in a circle and longer text
    // stretches it into a pill.
    float w = std::max(18.f, m.x + 9);
    // The badge overhangs the button by 4 pixels on the right and 3 at the top, so the parent must
    // not clip it there.
    Rect b{{size().x - w + 4, -3}, {w, 18}};
    platform::gfx::StyleBox sb;
    sb.bg = ROJO;
    sb.set_radius(9).set_border(1.5f);
    sb.border_color = Color::rgb8(0x14, 0x10, 0x18);
    dl.style_box(sb, b);
    f->draw(dl, b.center() - m * 0.5f, t, 11, Color(1, 1, 1, 1));
  }
}

// ---- avatar

Avatar::Avatar() : BotonHub("AvatarHub", 0.12, 0.2) {}

Rect Avatar::recorte(Vec2 tam) {
  float lado = std::min(tam.x, tam.y);
  // The largest square, centred across but only a quarter of the way down the spare height: a
  // 200x300 picture gives a 200x200 square from y = 25, favouring the upper part where a portrait
  // has its face.
  return {{(tam.x - lado) * 0.5f, (tam.y - lado) * 0.25f}, {lado, lado}};
}

void Avatar::draw(DrawList& dl) {
  Vec2 c = size() * 0.5f;
  float r = std::min(size().x, size().y) * 0.5f - 2;
  dl.circle(c + Vec2(0, 2), r + 1, Color(0, 0, 0, 0.5f));
  dl.circle(c, r, P::NOCHE);
  if (tx) {
    constexpr int N = 40;
    Rect q = recorte(tx->size());
    Vec2 pts[N], uvs[N];
    for (int i = 0; i < N; ++i) {
      // The disc is a 40-sided polygon, and each corner carries its own picture position, so the
      // round cut needs no mask.
      float a = 2 * PI_F * i / N;
      Vec2 u{std::cos(a), std::sin(a)};
      pts[i] = c + u * (r - 2);
      // Moves the unit circle from -1..1 to 0..1 inside the square crop: the first point, (1, 0),
      // reads the middle of the crop's right edge.
      Vec2 en_img = q.pos + (u * 0.5f + Vec2{0.5f, 0.5f}) * q.size.x;
      uvs[i] = {en_img.x / tx->size().x, en_img.y / tx->size().y};
    }
    Color blanco(1, 1, 1, 1);
    dl.polygon(pts, std::span(&blanco, 1), uvs, tx, true);
  } else {
    // No picture: a drawn bust in the disc.
    dl.circle(c + Vec2{0, -r * 0.18f}, r * 0.32f, P::CREMA.with_alpha(0.35f));
    // A thick arc over the upper half turn makes the shoulders.
    dl.arc(c + Vec2{0, r * 0.62f}, r * 0.52f, PI_F, 2 * PI_F, 20, P::CREMA.with_alpha(0.35f), r * 0.3f);
  }
  P::anillo(dl, c, r, 2.5f, P::ORO_MEDIO.lerp(P::ORO, hover), 40);
}

// ---- shortcut panel

PanelHub::PanelHub() : BotonHub("PanelHub", 0.18, 0.25) {}

Rect PanelHub::tapa() const {
  // The field is the art, zoomed no smaller than it, or the plain deep gradient.
  if (arte && !textura_opaca(arte)) return {};
  // One pixel inside the field, clear of its edge: a 200x100 panel has its field at 6, 6 with
  // 188x88, and reports 7, 7 with 186x86.
  return Rect{{6, 6}, size() - Vec2{12, 12}}.grown(-1);
}

void PanelHub::draw(DrawList& dl) {
  Vec2 s = size();
  Rect campo{{6, 6}, s - Vec2{12, 12}};
  if (!arte) campo_oscuro(dl, campo, 10, 12);  // the art covers the whole field
  // The zoomed picture and the slanted rays reach past the field, so everything up to pop_clip is
  // cut to it.
  dl.push_clip(campo);
  if (arte) {
    float zoom = 1 + 0.04f * hover;
    // Hover enlarges the target about its centre: 188x88 becomes about 195.5x91.5 at full hover.
    // Both sides grow alike, so cubrir returns the same crop and only the scale changes.
    Vec2 d = campo.size * zoom;
    Rect dst{campo.center() - d * 0.5f, d};
    dl.texture_rect(arte, dst, Color(1, 1, 1, 1).lerp(Color(1.15f, 1.15f, 1.15f, 1), hover),
                    cubrir(arte, d, 0.62f, foco));
  } else {
    // No art: a deep field with a soft light behind the icon's side and faint diagonal rays.
    degradado(dl, campo, Color::rgb8(0x1c, 0x1e, 0x3a), Color::rgb8(0x2a, 0x22, 0x3e), Color::rgb8(0x14, 0x12, 0x26),
              Color::rgb8(0x0e, 0x10, 0x20));
    for (int i = 0; i < 5; ++i) {
      float x = campo.left() + campo.size.x * (0.45f + 0.12f * i);
      Vec2 pts[4] = {{x, campo.top()}, {x + 26, campo.top()}, {x - 40, campo.bottom()}, {x - 66, campo.bottom()}};
      dl.polygon(pts, P::ORO.with_alpha(0.025f + 0.02f * hover));
    }
    icono_en(dl, ico, {campo.right() - campo.size.y * 0.55f, campo.center().y}, campo.size.y * 0.9f,
             P::ORO.with_alpha(0.10f + 0.06f * hover));
  }
  // Darkens the left three quarters, from 0.85 down to nothing, so the title stays readable over
  // any art.
  degradado(dl, {campo.pos, {campo.size.x * 0.75f, campo.size.y}}, Color(0.02f, 0.02f, 0.05f, 0.85f),
            Color(0.02f, 0.02f, 0.05f, 0), Color(0.02f, 0.02f, 0.05f, 0), Color(0.02f, 0.02f, 0.05f, 0.85f));
  dl.pop_clip();
  if (hover > 0.01f) {
    platform::gfx::StyleBox sb;
    sb.draw_center = false;
    sb.set_radius(10).set_border(2);
    sb.border_color = P::ORO.with_alpha(hover);
    dl.style_box(sb, campo);
  }
  // Drawn once the clip is gone, because the frame spans the whole widget, beyond the field.
  marco(dl, "marco_panel.png", {{0, 0}, s}, 30, hover);

  float x = 26;
  float cy = s.y * 0.5f;
  if (ico) {
    icono_en(dl, ico, {x + 20, cy}, 40, P::ORO.lerp(Color(1, 1, 1, 1), 0.2f * hover));
    // With an icon the text starts at 80 instead of 26, and the width left for it shrinks to
    // match.
    x += 54;
  }
  float ancho = s.x - x - 20;
  const auto& ft = P::titulo();
  const auto& fs = P::titulo_chico();
  int tt = s.y > 120 ? 22 : 19;
  // The title is a key and is translated here; sub is drawn as given, so it must arrive in its
  // final wording.
  std::string t = recortar(*ft, tt, tr(titulo), ancho);
  std::string sb_ = recortar(*fs, 14, sub, ancho);
  // Both lines and the 4-pixel gap form one block, which is then centred on the panel's height.
  float alto = ft->line_height(tt) + 4 + fs->line_height(14);
  ft->draw(dl, {x, cy - alto * 0.5f}, t, tt, P::CREMA, 3, Color(0, 0, 0, 0.8f));
  fs->draw(dl, {x, cy - alto * 0.5f + ft->line_height(tt) + 4}, sb_, 14, P::ORO, 2, Color(0, 0, 0, 0.8f));
}

// ---- news carousel

Noticias::Noticias() : ui::Control("Noticias") {
  cursor = ui::CursorShape::Hand;
  mouse_filter = ui::MouseFilter::Stop;
  set_process(true);
  // While the pointer is over the carousel, process holds the slide clock.
  mouse_entered.connect([this] { encima = true; });
  mouse_exited.connect([this] { encima = false; });
}

void Noticias::poner(std::vector<Lamina> l) {
  laminas = std::move(l);
  actual = 0;
  // Clears the outgoing index, which counted in the old list.
  saliente = -1;
  fundido = 1;
  reloj = 0;
}

void Noticias::ir(int i) {
  int n = static_cast<int>(laminas.size());
  if (n == 0) return;
  // Wraps both ways: with 4 slides, 4 becomes 0 and -1 becomes 3.
  i = ((i % n) + n) % n;
  // Choosing the slide already shown starts no fade and leaves the clock alone; otherwise it would
  // fade over itself.
  if (i == actual) return;
  saliente = actual;
  actual = i;
  fundido = 0;
  reloj = 0;
}

Rect Noticias::area_imagen() const {
  // The strip of dots is taken off the bottom, and a widget shorter than the strip gives an empty
  // area instead of a negative one.
  return {{0, 0}, {size().x, std::max(0.f, size().y - PUNTOS_H)}};
}

Rect Noticias::tapa() const {
  int n = static_cast<int>(laminas.size());
  if (n == 0) return {};
  // The slide drawn at full opacity: the outgoing one while a fade runs, else the shown one. Its
  // picture (or its plain night sky) fills the clip, less the margin its zoom leaves at its least.
  bool fundiendo = saliente >= 0 && saliente < n && fundido < 1;
  const Lamina& l = laminas[static_cast<std::size_t>(fundiendo ? saliente : std::clamp(actual, 0, n - 1))];
  // Only an opaque picture, or the drawn sky, can vouch for what lies behind it.
  if (l.img && !textura_opaca(l.img)) return {};
  Rect a = area_imagen().grown(-11);
  if (a.empty()) return {};
  // At its smallest the picture is ZOOM_MAX narrower in all, half of that on each side. The 2
  // extra pixels leave room for the zoom being rounded down to a step.
  Vec2 margen = a.size * (0.5f * ZOOM_MAX) + Vec2{2, 2};
  return {a.pos + margen, a.size - margen * 2.f};
}

Rect Noticias::area_flecha(int lado) const {
  Rect a = area_imagen();
  float x = lado < 0 ? 22 : a.size.x - 22 - 30;
  // In an 800-pixel area the right arrow is at 748 and its click zone spans 738 to 788; the left
  // zone spans 12 to 62. draw takes the 10 pixels off again to find the arrow itself.
  return Rect{{x, a.size.y * 0.5f - 20}, {30, 40}}.grown(10);
}

Vec2 Noticias::punto(int i) const {
  float n = static_cast<float>(laminas.size());
  // The row is centred with 30 pixels between dots: three dots in a width of 600 stand at 270, 300
  // and 330.
  float x0 = size().x * 0.5f - (n - 1) * 15.f;
  return {x0 + 30.f * static_cast<float>(i), size().y - PUNTOS_H * 0.5f};
}

void Noticias::process(double dt) {
  vida += dt;
  // The zoom and the sky move on the frame after each step: the step's own frame has the embers,
  // the pulses and the background's band, and with the picture's strip as well it would draw most
  // of the window again.
  if (double r = reloj_a_pasos(); r != paso_) {
    paso_ = r;
    tras_paso_ = true;
  } else if (tras_paso_) {
    tras_paso_ = false;
    // Drawing reads this held copy of the age, not vida, so the zoom and sky stay still between
    // updates.
    vida_vista_ = vida;
  }
  if (fundido < 1) {
    fundido = std::min(1.f, fundido + static_cast<float>(VELOCIDAD_FUNDIDO * dt));
    // Dropping the outgoing index ends the fade for draw and tapa alike.
    if (fundido >= 1) saliente = -1;
  }
  // Hover pauses only the automatic change; a fade already running goes on to its end.
  if (!encima) reloj += dt;
  if (reloj > CADA && laminas.size() >= 2) ir(actual + 1);
}

void Noticias::gui_input(const ui::InputEvent& ev) {
  if (ev.type != ui::InputEvent::Type::MouseButton || ev.button != ui::MouseButton::Left) return;
  // The release is taken as well, though only the press acts, so neither half of a click goes on
  // to another control.
  ev.accept();
  if (!ev.pressed) return;
  Vec2 p = to_local(ev.position);
  // Arrows are tested before the slide, since they lie over the picture and would otherwise run
  // its action.
  for (int lado : {-1, 1}) {
    if (!area_flecha(lado).has_point(p)) continue;
    Sonido::play("ui_click");
    ir(actual + lado);
    return;
  }
  if (p.y >= area_imagen().bottom()) {
    for (int i = 0; i < static_cast<int>(laminas.size()); ++i)
      if (std::abs(p.x - punto(i).x) <= 13) ir(i);
    // Leaves even when no dot was hit, so a click in the strip does not run the slide's action.
    // Each dot answers 13 pixels to either side, less than half the 30-pixel spacing, so two never
    // answer together.
    return;
  }
  if (actual < static_cast<int>(laminas.size()) && laminas[static_cast<std::size_t>(actual)].accion) {
    Sonido::play("ui_click");
    auto accion = laminas[static_cast<std::size_t>(actual)].accion;  // it may replace the slides
    accion();
  }
}

// Draws one slide with separate opacities for picture and text, because draw fades the texts apart
// from the pictures. The picture part is clipped; the text is laid out afterwards from the bottom
// up. The index must be valid, as it is not checked here.
void Noticias::dibujar_lamina(DrawList& dl, int i, float alfa_img, float alfa_txt) {
  const Lamina& l = laminas[static_cast<std::size_t>(i)];
  Rect a = area_imagen().grown(-11);
  if (a.empty()) return;
  dl.push_clip(a);
  if (l.img) {
    // The slow zoom goes in even steps of the zoom itself (half a pixel at the picture's
    // sides), in horizontal strips a fraction of a step apart, each its own piece of the list: a
    // strip changes only when its zoom crosses a step, every PASO_ZOOM where the swing is fastest
    // and not at all where it turns, and a frame draws one strip again, not the whole picture. The
    // part of the picture shown does not depend on the zoom.
    Rect src = cubrir(l.img, a.size, 0.5f, l.foco);
    // The swing's greatest speed is ZOOM_MAX * VELOCIDAD_ZOOM a second; multiplied by PASO_ZOOM
    // seconds it gives the size of one step.
    const double paso = ZOOM_MAX * VELOCIDAD_ZOOM * PASO_ZOOM;
    // Adding i shifts the swing, so neighbouring slides are at different points of it during a
    // fade.
    const double z = ZOOM_MAX * std::sin(VELOCIDAD_ZOOM * vida_vista_ + i);
    for (int k = 0; k < TIRAS_ZOOM; ++k) {
      double desfase = paso * k / TIRAS_ZOOM;
      // Each strip rounds down on its own shifted grid and ends less than one step under z. With z
      // at 2.6 steps, the first strip shows 2, while one shifted by half a step gets floor(3.1) -
      // 0.5 = 2.5.
      float zoom = 1 + static_cast<float>(std::floor((z + desfase) / paso) * paso - desfase);
      Vec2 d = a.size * zoom;
      Rect dst{a.center() - d * 0.5f, d};
      float y0 = a.top() + a.size.y * static_cast<float>(k) / TIRAS_ZOOM;
      float y1 = a.top() + a.size.y * static_cast<float>(k + 1) / TIRAS_ZOOM;
      // The strip's ends as fractions of the zoomed picture; the same fractions of src are then
      // sampled, so neighbouring strips meet.
      float v0 = (y0 - dst.top()) / d.y, v1 = (y1 - dst.top()) / d.y;
      dl.texture_rect(l.img, {{dst.left(), y0}, {d.x, y1 - y0}}, Color(1, 1, 1, alfa_img),
                      Rect{{src.left(), src.top() + v0 * src.size.y}, {src.size.x, (v1 - v0) * src.size.y}});
      // Closes the strip as its own piece of the draw list; without this the strips would not be
      // separate for redrawing.
      dl.end_element();
    }
  } else {
    // No picture: a night sky of the slide's own tint with a faint horizon glow.
    static const Color TINTES[3] = {Color::rgb8(0x2a, 0x24, 0x52), Color::rgb8(0x3a, 0x1e, 0x30),
                                    Color::rgb8(0x16, 0x34, 0x40)};
    // The sky, its glow and each star are pieces of their own, and the glow's drift and the stars'
    // twinkle step PASOS_CIELO times a second, the glow by whole pixels (it drifts 8 px a second at
    // most): the frames between leave the sky as it is, and a step draws again around the stars and
    // the glow, not the whole picture.
    Color t = TINTES[i % 3];
    vertical(dl, a, t.darkened(0.45f).with_alpha(alfa_img), t.lightened(0.08f).with_alpha(alfa_img));
    dl.end_element();
    // Time rounded down to a step: were there 4 steps a second, 2.6 s would count as 2.5 s until
    // 2.75.
    const double v = std::floor(vida_vista_ * PASOS_CIELO) / PASOS_CIELO;
    float cx = std::round(a.left() + a.size.x * (0.62f + 0.04f * static_cast<float>(std::sin(0.2 * v))));
    for (int k = 0; k < 5; ++k)
      P::halo(dl, {cx, a.top() + a.size.y * 0.42f}, a.size.y * (0.16f + 0.09f * k), P::ORO.with_alpha(0.045f * alfa_img));
    dl.end_element();
    for (int k = 0; k < 40; ++k) {
      // The scatter comes from remainders, not from chance, so the stars keep their places from
      // frame to frame. On slide 0 in an 800x400 area, star 3 lands at 873 - 800 = 73 across and
      // 318 - 240 = 78 down.
      float sx = a.left() + std::fmod(97.f * k * (i + 3), a.size.x);
      float sy = a.top() + std::fmod(53.f * k * (i + 2), a.size.y * 0.6f);
      float bri = 0.25f + 0.25f * static_cast<float>(std::sin(v * 1.3 + k));
      dl.circle({sx, sy}, 1.2f, P::CREMA.with_alpha(bri * alfa_img), false, 6);
      dl.end_element();
    }
  }
  // The stronger of the two opacities sets the shade, so text does not stand on an undarkened
  // picture.
  vertical(dl, {{a.left(), a.top() + a.size.y * 0.5f}, {a.size.x, a.size.y * 0.5f}}, Color(0.02f, 0.02f, 0.05f, 0),
           Color(0.02f, 0.02f, 0.05f, 0.88f * std::max(alfa_img, alfa_txt)));
  dl.pop_clip();
  if (alfa_txt <= 0) return;
  const auto& fb = P::texto();
  const auto& ft = P::titulo();
  const auto& fc = P::titulo_chico();
  float x = a.left() + 30, ancho = std::min(a.size.x * 0.62f, a.size.x - 60);
  float y = a.bottom() - 26;
  auto lineas = envolver(*fb, 17, tr(l.texto), ancho, 3);
  float lh = fb->line_height(17);
  // From here y climbs: past the body lines, then the title, then the tag. A shorter body
  // therefore lowers the title and the tag.
  y -= lh * static_cast<float>(lineas.size());
  for (std::size_t k = 0; k < lineas.size(); ++k)
    fb->draw(dl, {x, y + lh * static_cast<float>(k)}, lineas[k], 17, P::CREMA.with_alpha(alfa_txt), 2,
             Color(0, 0, 0, 0.7f * alfa_txt));
  std::string titulo = platform::utf8_upper(tr(l.titulo));
  y -= ft->line_height(34) + 4;
  ft->draw(dl, {x, y}, recortar(*ft, 34, titulo, a.size.x - 60), 34, Color(1, 1, 1, alfa_txt), 3,
           Color(0, 0, 0, 0.7f * alfa_txt));
  if (!l.etiqueta.empty()) {
    std::string e = platform::utf8_upper(tr(l.etiqueta));
    Vec2 m = fc->measure(e, 12);
    Rect chip{{x, y - m.y - 12}, {m.x + 20, m.y + 6}};
    platform::gfx::StyleBox sb;
    sb.bg = P::ORO.with_alpha(alfa_txt);
    sb.set_radius(chip.size.y * 0.5f);
    dl.style_box(sb, chip);
    fc->draw(dl, chip.pos + Vec2{10, 3}, e, 12, P::NOCHE.with_alpha(alfa_txt));
  }
}

void Noticias::draw(DrawList& dl) {
  Rect a = area_imagen();
  int n = static_cast<int>(laminas.size());
  // The dark field shows only where no picture covers it (the frame hides the picture's margin).
  bool cubierta = n > 0 && laminas[static_cast<std::size_t>(std::clamp(actual, 0, n - 1))].img &&
                  (saliente < 0 || fundido >= 1 || laminas[static_cast<std::size_t>(std::clamp(saliente, 0, n - 1))].img);
  if (!cubierta) campo_oscuro(dl, a.grown(-4), 14, 16);
  if (n > 0) {
    // Eases both ends of the fade: 0, 0.5 and 1 stay put, while 0.25 becomes about 0.16.
    auto suave = [](float t) { return t * t * (3 - 2 * t); };
    if (saliente >= 0 && saliente < n && fundido < 1) {
      float e = suave(fundido);
      // The old text is gone by the halfway point and the new one starts there: at e = 0.25 the
      // old has 0.5 and the new 0, at 0.75 the reverse. The two texts therefore do not overlap,
      // while the old picture stays opaque beneath the new.
      dibujar_lamina(dl, saliente, 1.f, std::max(0.f, 1 - 2 * e));
      dibujar_lamina(dl, actual, e, std::max(0.f, 2 * e - 1));
    } else {
      dibujar_lamina(dl, std::clamp(actual, 0, n - 1), 1.f, 1.f);
    }
  }
  marco(dl, "marco_grande.png", a, 24, 0);
  for (int lado : {-1, 1}) {
    Rect f = area_flecha(lado).grown(-10);
    Vec2 c = f.center();
    float al = encima ? 0.95f : 0.55f;
    dl.circle(c, 19, Color(0.03f, 0.03f, 0.08f, 0.6f * al));
    P::anillo(dl, c, 19, 1.5f, P::ORO.with_alpha(al), 32);
    // The sign of lado mirrors the arrowhead, so one set of points serves both sides.
    float k = 6.f * static_cast<float>(lado);
    Vec2 pts[3] = {c + Vec2{-k, -8}, c + Vec2{k, 0}, c + Vec2{-k, 8}};
    dl.polyline(pts, P::CREMA.with_alpha(al), 2.5f, true, false, true);
  }
  for (int i = 0; i < n; ++i) {
    bool on = i == actual;
    dl.circle(punto(i), on ? 5.5f : 4.f, on ? P::ORO : P::CREMA.with_alpha(0.35f));
    if (on) P::anillo(dl, punto(i), 8, 1, P::ORO.with_alpha(0.5f), 20);
  }
}

// ---- mission medal

MedallaMision::MedallaMision() : BotonHub("MedallaMision", 0.12, 0.2) {}

float MedallaMision::fraccion() const {
  // A total of 0 counts as 1, which avoids a division by zero, and progress past the goal stops at
  // 1: 3 of 12 gives 0.25, 15 of 12 gives 1.
  return std::min(1.f, static_cast<float>(prog) / static_cast<float>(std::max(1, total)));
}

std::string MedallaMision::cifra() const {
  // Done is tested before claimable, so a mission with both flags reads as done.
  if (hecha) return tr("HECHA");
  if (lista) return tr("¡RECLAMAR!");
  // Progress is capped for display: 7 towards 5 reads "5/5".
  return std::to_string(std::min(prog, total)) + "/" + std::to_string(total);
}

void MedallaMision::draw(DrawList& dl) {
  Vec2 s = size();
  // The 22 pixels leave room for the ring and the figure below: a height of 120 gives radius 38,
  // centre y 46 and the figure at 104. Taller widgets stop at 46.
  float r = std::min(s.y * 0.5f - 22, 46.f);
  Vec2 c{r + 10, r + 8};
  if (lista) {
    float p = pulso(vida_a_pasos(), 4.0);
    for (int i = 0; i < 4; ++i) P::halo(dl, c, r + 4 + 4 * i, P::ORO.with_alpha((0.05f + 0.09f * p) * (4 - i) / 4));
  }
  medallon(dl, c, r, hover);
  // Ring from 12 o'clock, clockwise.
  Color anillo = hecha ? P::ORO : VERDE;
  P::anillo(dl, c, r + 5, 4, Color(0, 0, 0, 0.45f), 48);
  float f = fraccion();
  if (f > 0) {
    // Segments follow the length of the arc, 32 for half a turn, with at least 4 so a short arc
    // still looks curved.
    int seg = std::max(4, static_cast<int>(64 * f));
    dl.arc(c, r + 5, -PI_F * 0.5f, -PI_F * 0.5f + 2 * PI_F * f, seg, anillo, 4.f);
  }
  TexturePtr ico = (lista || hecha) ? UI::textura_aura() : tc::get("assets/ui/iconos/glifo_misiones.png");
  if (ico) {
    icono_en(dl, ico, c, r * 0.95f, (lista || hecha) ? Color(1, 1, 1, 1) : P::CREMA);
  } else {
    // No glyph: a drawn scroll mark.
    dl.rect({c - Vec2{r * 0.28f, r * 0.34f}, {r * 0.56f, r * 0.68f}}, P::CREMA.with_alpha(0.85f), true);
    for (int k = 0; k < 3; ++k)
      dl.rect({c + Vec2{-r * 0.18f, -r * 0.18f + k * r * 0.16f}, {r * 0.36f, 2}}, P::NOCHE, false);
  }
  const auto& fc = P::titulo();
  std::string cf = cifra();
  Color ccf = hecha ? P::ORO : lista ? P::ORO.lightened(0.2f) : P::CREMA;
  texto_centrado(dl, fc, {c.x, c.y + r + 20}, cf, lista || hecha ? 13 : 15, ccf, 2);

  float x = c.x + r + 18;
  float ancho = s.x - x - 6;
  const auto& fb = P::deco();
  // texto_m is wrapped as given, without translation, so it must already be in the player's
  // language.
  auto lineas = envolver(*fb, 15, texto_m, ancho, 3);
  float lh = fb->line_height(15);
  // Centres the text lines and the reward line, counted as 22 pixels, on the medal.
  float y = c.y - (lh * static_cast<float>(lineas.size()) + 22) * 0.5f;
  for (std::size_t k = 0; k < lineas.size(); ++k)
    fb->draw(dl, {x, y + lh * static_cast<float>(k)}, lineas[k], 15, P::CREMA, 2, Color(0, 0, 0, 0.8f));
  // The reward line is shown as it stands: a number and the currency's name.
  P::titulo_chico()->draw(dl, {x, y + lh * static_cast<float>(lineas.size()) + 4},
                          platform::fmt("+%d Auras", {premio}), 14, P::CIAN, 2, Color(0, 0, 0, 0.8f));
}

// ---- mode button

BotonModo::BotonModo() : BotonHub("BotonModo", 0.12, 0.2) {}

void BotonModo::draw(DrawList& dl) {
  Vec2 c = size() * 0.5f;
  // In an 80-pixel button the radius goes from 37 to 39.2 under full hover, still inside the
  // widget.
  float r = (std::min(size().x, size().y) * 0.5f - 3) * (1 + 0.06f * hover);
  if (elegido) {
    float p = pulso(vida_a_pasos(), 3.0);
    for (int i = 0; i < 3; ++i) P::halo(dl, c, r + 4 + 4 * i, P::ORO.with_alpha((0.07f + 0.08f * p) * (3 - i) / 3));
  }
  // An unchosen medallion is grey until hover passes one half, then switches to colour at once.
  medallon(dl, c, r, elegido ? 1.f : hover, !elegido && hover <= 0.5f);
  if (elegido) dl.circle(c, r * 0.7f, P::ORO_OSCURO.darkened(0.35f));
  Color tinte = elegido ? P::ORO : P::CREMA.lerp(P::ORO, hover);
  if (ico) {
    icono_en(dl, ico, c, r * 1.0f, tinte);
  } else {
    // No icon: the mode's initial.
    std::string inicial = id.empty() ? "?" : platform::utf8_upper(platform::utf8_cut(id, 1));
    texto_centrado(dl, P::titulo(), c, inicial, static_cast<int>(r * 0.8f), tinte);
  }
}

// ---- bubble

Globo::Globo() : ui::Control("Globo") {
  // The bubble ignores the pointer, so appearing near a button does not take the hover away from
  // it.
  mouse_filter = ui::MouseFilter::Ignore;
  hide();
}

// Places the bubble above r, which is in the parent's coordinates, then fades it in. Texts are
// translated first because the width depends on them.
void Globo::mostrar(std::string_view titulo_es, std::string_view sub_es, Rect r) {
  titulo = tr(titulo_es);
  sub = tr(sub_es);
  float w = std::max(P::titulo()->width(titulo, 15), P::texto()->width(sub, 13)) + 36;
  float h = 64;
  float pw = parent_control() ? parent_control()->size().x : 1e6f;
  // The inner max keeps the upper limit from falling below 8, as clamp needs ordered limits even
  // when the bubble is wider than the parent. A 200-wide bubble over x = 750 in an 800-wide parent
  // moves from 650 to 592.
  float x = std::clamp(r.center().x - w * 0.5f, 8.f, std::max(8.f, pw - 8 - w));
  float y = r.top() - 12 - h;
  set_position({x, y});
  set_size({w, h});
  // The tail still points at the target after that shift: 750 - 592 = 158. It stays 16 pixels from
  // either side, clear of the rounded corners.
  punta = std::clamp(r.center().x - x, 16.f, std::max(16.f, w - 16));
  show();
  modulate.a = 0;
  auto tw = create_tween();
  tw->tween_property(&modulate.a, 1.f, 0.12);
}

void Globo::draw(DrawList& dl) {
  Vec2 s = size();
  // The bottom 10 pixels of the widget belong to the tail.
  Rect caja{{0, 0}, {s.x, s.y - 10}};
  platform::gfx::StyleBox sb;
  sb.bg = Color::rgb8(0x0b, 0x0d, 0x1c, 0xf2);
  sb.set_radius(10).set_border(1.5f);
  sb.border_color = P::ORO;
  sb.shadow_size = 10;
  sb.shadow_color = Color(0, 0, 0, 0.5f);
  dl.style_box(sb, caja);
  Vec2 pts[3] = {{punta - 9, caja.bottom() - 1}, {punta + 9, caja.bottom() - 1}, {punta, s.y}};
  dl.polygon(pts, sb.bg);
  dl.line(pts[0], pts[2], P::ORO, 1.5f);
  dl.line(pts[1], pts[2], P::ORO, 1.5f);
  texto_centrado(dl, P::titulo(), {s.x * 0.5f, 18}, titulo, 15, P::ORO);
  texto_centrado(dl, P::texto(), {s.x * 0.5f, 39}, sub, 13, P::CREMA);
}

// ---- JUGAR

BotonJugar::BotonJugar() : BotonHub("BotonJugar", 0.15, 0.25) {
  button_down.connect([this] {
    // A release still easing out would go on writing presion, so it is stopped before the value
    // jumps to 1.
    if (tw_presion_) tw_presion_->kill();
    presion = 1;
  });
  button_up.connect([this] {
    if (tw_presion_) tw_presion_->kill();
    tw_presion_ = create_tween();
    // Back easing runs a little past its target, so presion dips below 0 and the plate swells
    // slightly before it settles.
    tw_presion_->tween_property(&presion, 0.f, 0.18).set_trans(ui::Trans::Back).set_ease(ui::Ease::Out);
  });
}

void BotonJugar::draw(DrawList& dl) {
  Vec2 s = size();
  // A press shrinks the plate more than hover enlarges it: 1.03 under hover becomes 0.99 when
  // pressed as well.
  float k = 1 + 0.03f * hover - 0.04f * presion;
  TexturePtr placa = tc::get(std::string(HUB) + "jugar.png");
  Vec2 d = s;
  if (placa) {
    float a = placa->size().x / std::max(1.f, placa->size().y);
    // Fits the plate whole at its own proportions: with a ratio of 4, a 300x100 button gets 300x75
    // and a 500x100 one gets 400x100.
    d = s.x / s.y > a ? Vec2{s.y * a, s.y} : Vec2{s.x, s.x / a};
  }
  d = d * k;
  Rect r{s * 0.5f - d * 0.5f, d};
  double t = vida();
  float p = pulso(vida_a_pasos(), 2.2);
  platform::gfx::StyleBox brillo;
  // A transparent fill, so only the box's shadow shows, as the glow around the plate.
  brillo.bg = Color(0, 0, 0, 0);
  brillo.set_radius(r.size.y * 0.3f);
  brillo.shadow_size = 26;
  brillo.shadow_color = P::ORO.with_alpha(0.18f + 0.14f * p + 0.2f * hover);
  dl.style_box(brillo, r.grown(-6));
  if (placa) {
    dl.texture_rect(placa, r);
  } else {
    // The drawn plate: a gold bar with bevelled ends, a darker rim and a lighter upper half.
    float h = r.size.y, b = h * 0.32f;
    Vec2 fuera[6] = {{r.left() + b, r.top()}, {r.right() - b, r.top()}, {r.right(), r.top() + h * 0.5f},
                     {r.right() - b, r.bottom()}, {r.left() + b, r.bottom()}, {r.left(), r.top() + h * 0.5f}};
    dl.polygon(fuera, P::ORO_OSCURO.darkened(0.2f));
    Vec2 dentro[6];
    Vec2 cen = r.center();
    // Shrinks the outline about its centre by 8 pixels in each direction, leaving a 4-pixel rim at
    // the straight edges.
    for (int i = 0; i < 6; ++i) dentro[i] = cen + (fuera[i] - cen) * Vec2{1 - 8 / r.size.x, 1 - 8 / h};
    Color cs[6] = {P::ORO.lightened(0.3f), P::ORO.lightened(0.3f), P::ORO,
                   P::ORO_MEDIO.darkened(0.1f), P::ORO_MEDIO.darkened(0.1f), P::ORO};
    dl.polygon(dentro, cs);
    dl.polyline(dentro, P::ORO.lightened(0.55f).with_alpha(0.8f), 1.5f, true, true);
    for (float lado : {-1.f, 1.f})
      P::gema(dl, {cen.x + lado * (r.size.x * 0.5f - b * 0.55f), cen.y}, h * 0.07f, Color::rgb8(0xd6, 0x40, 0x3a), 0.6f);
  }
  // The sheen: 1 s across the plate in every 2.86 s.
  double fase = std::fmod(t, 2.86);
  if (fase < 1.0) {
    // The streak starts half a plate height before the left edge and ends as far past the right
    // one, so it enters and leaves gradually.
    float x = r.left() + static_cast<float>(fase) * (r.size.x + r.size.y) - r.size.y * 0.5f;
    dl.push_clip(r.grown(-r.size.y * 0.25f, -r.size.y * 0.1f, -r.size.y * 0.25f, -r.size.y * 0.1f));  // clear of the ends
    Vec2 pts[4] = {{x, r.top()}, {x + 30, r.top()}, {x - 10, r.bottom()}, {x - 40, r.bottom()}};
    dl.polygon(pts, Color(1, 1, 1, 0.22f));
    dl.pop_clip();
  }
  const auto& fn = P::negra();
  Color marron = Color::rgb8(0x3a, 0x22, 0x0c);
  // Both text sizes follow the plate's height, with a floor: a height of 80 gives 33 for the word
  // and 9, not 8, for the line below.
  int tj = std::max(12, static_cast<int>(r.size.y * 0.42f));
  int ts = std::max(9, static_cast<int>(r.size.y * 0.10f));
  float hj = fn->line_height(tj), hs = P::titulo()->line_height(ts);
  float y0 = r.center().y - (hj + hs) * 0.5f;
  std::string j = tr("JUGAR");
  fn->draw(dl, {r.center().x - fn->width(j, tj) * 0.5f, y0}, j, tj, marron, 1.5f, Color(1, 0.95f, 0.7f, 0.6f));
  // Capitals come before the cut, since they are usually wider and the fit must be measured on
  // what is drawn.
  std::string sm = recortar(*P::titulo(), ts, platform::utf8_upper(sub), r.size.x * 0.7f);
  P::titulo()->draw(dl, {r.center().x - P::titulo()->width(sm, ts) * 0.5f, y0 + hj}, sm, ts, marron.with_alpha(0.85f));
}

}  // namespace menus::hub

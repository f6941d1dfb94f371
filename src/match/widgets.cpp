/*
 * Draws the small pieces of the match table out of shapes, text and textures: plates, portraits,
 * history icons, the deck pile, the life heart, zone borders and the turn button. Values that move
 * are advanced by process() or by tweens, and draw() only turns their current state into pixels.
 * Slow pulses read the shared stepped clock in pasos, while quick reactions such as a hit or a
 * press run on the frame time. BotonListo pulls its state every frame from callbacks and from the
 * clock record that Main::process fills, and answers through its pulsado signal.
 */
#include "match/widgets.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "match/dibujo.h"
#include "platform/core/text.h"
#include "platform/fx/shaders.h"
#include "platform/gfx/stylebox.h"
#include "platform/ui/theme.h"
#include "platform/ui/tween.h"
#include "ui_kit/paleta.h"
#include "ui_kit/pasos.h"
#include "ui_kit/recursos.h"
#include "ui_kit/sonido.h"

namespace match {

using platform::tr;
using platform::trf;
using platform::gfx::Rect;
using platform::gfx::StyleBox;

namespace {
constexpr float PI = 3.14159265f;

// The heart curve x = 16 sin^3 t, y = -(13 cos t - 5 cos 2t - 2 cos 3t - cos 4t), n points.
std::vector<Vec2> corazon(Vec2 c, float k, int n, float dy = 0) {
  // In curve units the heart spans 16 to each side of c, with its notch at y = -5 (t = 0) and its
  // tip at y = 17 (t = PI), so k = 2 gives a heart 64 pixels wide. dy is added before scaling, so
  // it is in curve units too. The first point is not repeated at the end: the outline is left for
  // the caller to close.
  std::vector<Vec2> p;
  for (int i = 0; i < n; ++i) {
    float t = 2 * PI * float(i) / float(n);
    float x = 16 * std::pow(std::sin(t), 3.f);
    float y = -(13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t));
    p.push_back(c + Vec2(x, y + dy) * k);
  }
  return p;
}
}  // namespace

// ---- Placa ----

void Placa::draw(DrawList& dl) {
  StyleBox sb;
  sb.bg = Color(0.06f, 0.07f, 0.13f, 0.92f);
  sb.set_border(2).set_radius(14);
  sb.border_color = hex("#c9a24a");
  sb.shadow_color = Color(0, 0, 0, 0.55f);
  sb.shadow_size = 12;
  sb.shadow_offset = {0, 5};
  dl.style_box(sb, {{0, 0}, size()});
  dl.line({60, 4}, {size().x - 16, 4}, Color(1, 0.9f, 0.6f, 0.18f), 1.5f);
}

// ---- Medallon ----

Rect Medallon::ventana(float w, float h) {
  // Picks the square of the picture that the medallion shows. A picture clearly taller than wide
  // gives a smaller square near its top, any other the largest centred one: 100 x 150 gives side
  // 80 at (10, 10.5), and 200 x 100 gives side 100 at (50, 0).
  bool alta = h > 1.2f * w;
  float lado = std::min(w, h) * (alta ? 0.8f : 1.f);
  float x = (w - lado) / 2;
  float y = alta ? 0.07f * h : (h - lado) / 2;
  return {{x, y}, {lado, lado}};
}

void Medallon::draw(DrawList& dl) {
  Vec2 c = size() / 2.f;
  float r = std::min(size().x, size().y) / 2;
  dl.circle(c, r, hex("#f2b632"));
  dl.circle(c, r - 3, hex("#07131f"));
  if (tex) {
    Vec2 ts = tex->size();
    Rect v = ventana(ts.x, ts.y);
    std::vector<Vec2> pts, uvs;
    // The picture is cut round by giving a 48-sided polygon the matching circle inside the
    // ventana() square. The square is in texture pixels, so each point is divided by the texture's
    // size to get a coordinate from 0 to 1.
    for (int i = 0; i < 48; ++i) {
      float a = 2 * PI * float(i) / 48.f;
      Vec2 u{std::cos(a), std::sin(a)};
      pts.push_back(c + u * (r - 3));
      Vec2 q = v.center() + u * (v.size.x / 2);
      uvs.push_back(q / ts);
    }
    Color tint = caida ? Color(0.45f, 0.4f, 0.4f, 1) : Color(1, 1, 1, 1);
    dl.polygon(pts, std::span(&tint, 1), uvs, tex, true);
  }
  // Drawn after the picture, with a 3-pixel stroke centred 1.5 pixels inside the rim, so it covers
  // the seam where the portrait ends at r - 3.
  anillo(dl, c, r - 1.5f, 48, borde, 3);
  if (caida) {
    float k = 0.42f * r;
    // Both diagonals of the cross get a wide dark stroke under a narrower red one, which keeps the
    // mark readable over a bright portrait.
    for (Vec2 d : {Vec2(1, 1), Vec2(1, -1)}) {
      dl.line(c - d * k, c + d * k, Color(0, 0, 0, 0.6f), 6);
      dl.line(c - d * k, c + d * k, hex("#ff4a3a"), 3.5f);
    }
  }
}

// ---- IconoHist ----

void IconoHist::draw(DrawList& dl) {
  Vec2 c = size() / 2.f;
  if (tipo == "golpe") {
    dl.polygon(corazon(c, 0.72f, 40, -1.6f), hex("#e0503c"));
    auto f = P::numero();
    float gw = f->width("1", 13);
    // The "-1" is a drawn 5-pixel bar, a 1.5-pixel gap and the digit, centred as one group. The
    // 6.5 added to x below is that bar plus the gap and must change with them.
    float total = 5 + 1.5f + gw;
    float x = c.x - total / 2, y = c.y - 0.5f;
    Color oscuro{0.35f, 0.03f, 0.02f, 0.8f};
    dl.line({x, y}, {x + 5, y}, oscuro, 4);
    dl.line({x, y}, {x + 5, y}, Color(1, 1, 1, 1), 2);
    float gx = x + 6.5f;
    f->draw(dl, {gx, y - f->line_height(13) / 2}, "1", 13, Color(1, 1, 1, 1), 3, oscuro);
  } else if (tipo == "ojo") {
    Color col = hex("#c9d6e3");
    Vec2 o = c - Vec2(0, 3);
    dl.arc(o, 10, 0.25f, PI - 0.25f, 20, col, 2.5f);
    for (float x : {-6.f, 0.f, 6.f}) dl.line(c + Vec2(x, 6), c + Vec2(1.3f * x, 11), col, 2);
  } else if (tipo == "calavera") {
    Color hueso = hex("#e8e2d0");
    dl.circle(c - Vec2(0, 2), 9, hueso);
    dl.rect({c + Vec2(-5, 4), {10, 6}}, hueso);
    dl.circle(c + Vec2(-3.5f, -2), 2.6f, hex("#1a1420"));
    dl.circle(c + Vec2(3.5f, -2), 2.6f, hex("#1a1420"));
  } else {
    // Any other tipo falls here and gets two crossed swords. d points from hilt to tip, so the
    // guard lies 5 pixels from the centre on the hilt side, along the perpendicular n, and the
    // pommel sits at the very end.
    for (Vec2 d : {glm::normalize(Vec2(1, -1)), glm::normalize(Vec2(-1, -1))}) {
      dl.line(c - d * 11.f, c + d * 11.f, Color(0, 0, 0, 0.6f), 5);
      dl.line(c - d * 11.f, c + d * 11.f, hex("#e8ecf2"), 3);
      Vec2 g = c - d * 5.f, n{-d.y, d.x};
      dl.line(g - n * 4.5f, g + n * 4.5f, hex("#f2b632"), 3);
      dl.circle(c - d * 11.f, 2.2f, hex("#f2b632"));
    }
  }
}

// ---- IconoRedondo ----

IconoRedondo::IconoRedondo(std::string cual_) : cual(std::move(cual_)) {
  name = "IconoRedondo";
  flat = true;
  focus_mode = ui::FocusMode::None;
  cursor = ui::CursorShape::Hand;
  set_custom_minimum_size({48, 48});
}

void IconoRedondo::draw(DrawList& dl) {
  bool hover = is_hovered();
  if (icono_tex) {
    // A tint above 1 brightens the texture under the pointer; the drawn fallback below changes its
    // rim colour instead.
    float k = hover ? 1.15f : 1.f;
    dl.texture_rect(icono_tex, {{0, 0}, size()}, Color(k, k, k, 1));
    return;
  }
  Vec2 c = size() / 2.f;
  float r = std::min(size().x, size().y) / 2;
  dl.circle(c, r, hover ? P::ORO : hex("#b08a3a"));
  dl.circle(c, r - 2, Color(0.03f, 0.07f, 0.12f, 0.92f));
  Color g = hex("#f6d85a");
  if (cual == "chat") {
    anillo(dl, c - Vec2(0, 1), 10, 32, g, 2);
    Vec2 tri[3] = {c + Vec2(-8, 6), c + Vec2(-12, 13), c + Vec2(-2, 9)};
    dl.polygon(tri, g);
  } else {
    dl.rect_outline({c + Vec2(-9, -11), {18, 22}}, g, 2, true);
    for (float y : {-5.f, 0.f, 5.f}) dl.line(c + Vec2(-5, y), c + Vec2(5, y), g, 2);
  }
}

// ---- PilaMazo ----

PilaMazo::PilaMazo() : ui::Control("PilaMazo") {
  mouse_filter = ui::MouseFilter::Pass;
  tooltip = tr("Mazo");
}

void PilaMazo::set_text(const std::string& t) {
  text_ = t;
  // Cleared first because from_chars leaves its target untouched when the text does not start with
  // a number. Empty or wordy text therefore counts as 0 cards, which draw() shows as an empty
  // pile.
  cantidad = 0;
  std::from_chars(t.data(), t.data() + t.size(), cantidad);
}

int PilaMazo::capas(int n) {
  // One visible layer for every two cards, rounded up and capped at ten: 1 card gives 1 layer, 7
  // give 4, and from 19 on the pile stops growing.
  return std::clamp((n + 1) / 2, 0, 10);
}

void PilaMazo::robar() {
  // Raises latido to 1 and lets it fall back in about a third of a second. draw() reads it to lift
  // the top card, with its count, by up to 6 pixels and to strengthen the gold outline.
  auto tw = create_tween();
  tw->tween_property(&latido, 1.f, 0.08);
  tw->tween_property(&latido, 0.f, 0.25).set_trans(ui::Trans::Sine);
}

void PilaMazo::draw(DrawList& dl) {
  Vec2 s = size();
  Rect r{{0, 0}, s};
  // Four faint rectangles, each shifted 2 pixels more than the last, overlap into a shadow that is
  // darkest where they all meet.
  for (int i = 0; i < 4; ++i) dl.rect({{6.f + 2 * i, 8.f + 2 * i}, s}, Color(0, 0, 0, 0.12f));
  auto& f = *ui::theme().default_font();
  Color oro = hex("#c9a24a");
  if (cantidad <= 0) {
    dl.rect(r, Color(1, 1, 1, 0.06f));
    dl.rect_outline(r, oro.with_alpha(0.5f), 2);
    texto_base(dl, f, tr("Vacío"), 15, Color(1, 1, 1, 0.5f), s.x / 2, s.y / 2 + 6);
    return;
  }
  int L = capas(cantidad);
  Color perg{0.8f, 0.74f, 0.6f, 1};
  for (int i = 0; i < L; ++i) {
    // Painted from the deepest layer up, so that each covers the one below: with 10 layers the
    // offsets run from 16 pixels down to 1.6. They stick out to the right and below the control's
    // own rectangle, which is the top card's place.
    float off = float(L - i) * 1.6f;
    Rect c{{off, off}, s};
    dl.rect(c, perg.darkened(i % 2 == 0 ? 0.25f : 0.29f));
    dl.rect_outline(c, Color(0, 0, 0, 0.35f), 1);
  }
  Vec2 up{0, -6 * latido};
  Rect top{up, s};
  if (dorso)
    dl.texture_rect(dorso, top);
  else
    dl.rect(top, hex("#2a2140"));
  dl.rect_outline(top, oro.with_alpha(0.6f + 0.4f * latido), 2);
  // The count's disc takes the same lift as the top card, so the two move together in a draw.
  Vec2 bc = Vec2(s.x - 4, s.y - 4) + up;
  dl.circle(bc + Vec2(1, 2), 17, Color(0, 0, 0, 0.5f));
  dl.circle(bc, 17, P::NOCHE);
  anillo(dl, bc, 17, 32, P::ORO, 2.5f);
  texto_base(dl, f, std::to_string(cantidad), 19, P::ORO, bc.x, bc.y + 7);
}

// ---- CorazonVida ----

CorazonVida::CorazonVida() : ui::Control("CorazonVida") {
  mouse_filter = ui::MouseFilter::Ignore;
  z_index = 5;
  auto& l = add<ui::Label>("10");
  l.set_anchors_preset(ui::Preset::FullRect);
  l.h_align = ui::HAlign::Center;
  l.v_align = ui::VAlign::Center;
  l.font_size = 42;
  l.color = Color(1, 1, 1, 1);
  l.outline_size = 10;
  l.outline_color = hex("#2a0508");
  l.font = P::numero();
  // The label is the source of the life total: process() reads the number back from its text every
  // frame, so writing the text is enough to set off the hit and danger effects.
  num = &l;
  set_process(true);
}

void CorazonVida::process(double dt) {
  t_ += dt;
  const std::string& txt = num->text();
  int v = 0;
  auto [fin, err] = std::from_chars(txt.data(), txt.data() + txt.size(), v);
  // The whole text has to be a number. Something like "7/10" or an empty label leaves vida at its
  // last good value, and so cannot pass for a loss of life.
  if (err == std::errc() && fin == txt.data() + txt.size() && !txt.empty()) vida = v;
  // Only a fall sets off the hit; gaining life just updates prev_. Reaching exactly 1 plays a
  // heartbeat at once and restarts the 4-second wait, so the repeating beat below does not sound
  // on top of it.
  if (vida < prev_) {
    _golpe = 1;
    if (vida == 1) {
      Sonido::play("latido", 2.f, 0.f, 0.f);
      ultimo_latido_ = t_;
    }
  }
  prev_ = vida;
  // The hit fades in 0.4 seconds (2.5 per second from 1), whatever the frame rate.
  _golpe = std::max(0.f, _golpe - 2.5f * float(dt));
  // A beat's swell, left out where it is under a thousandth (a twentieth of a pixel): the heart is
  // still between beats instead of changing its scale by millionths every frame.
  auto latido = [](float f, float centro, float ancho, float alto) {
    // A bell curve over the cycle's fraction f: its full height alto at centro, and about 37 % of
    // it at a distance of ancho to either side.
    float b = alto * std::exp(-std::pow((f - centro) / ancho, 2.f));
    return b < 1e-3f ? 0.f : b;
  };
  float s;
  if (vida == 1) {
    // At one life the cycle lasts 0.6 seconds with a double beat, a strong one at 0.07 seconds and
    // a weaker one at 0.23. It runs on t_, so it moves on every frame, unlike the slow beat below.
    float f = float(std::fmod(t_, 0.6) / 0.6);
    s = 1 + latido(f, 0.12f, 0.06f, 0.14f) + latido(f, 0.38f, 0.06f, 0.09f);
    if (t_ - ultimo_latido_ > 4.0) {
      Sonido::play("latido", -4.f, 0.f, 0.f);
      ultimo_latido_ = t_;
    }
  } else {
    // The slow beat (a swell of a few pixels over a fifth of a second) takes the kit's steps.
    float f = float(std::fmod(pasos::reloj(), 2.4) / 2.4);
    s = 1 + latido(f, 0.8f, 0.05f, 0.06f);
  }
  s += 0.25f * _golpe;
  // Set again every frame because it depends on the current size; with a stale pivot the heart
  // would swell away from its centre.
  pivot = size() / 2.f;
  scale = {s, s};
}

void CorazonVida::draw(DrawList& dl) {
  Vec2 c = size() / 2.f + Vec2(0, 1);
  // The control is treated as 36 x 32 curve units, slightly more than the heart's own extent, and
  // the tighter side decides. A 72 x 64 control gives k = 2. The glow around the heart reaches
  // past that box.
  float k = std::min(size().x / 36.f, size().y / 32.f);
  // Zero life keeps the danger colours too, although the quick double beat in process() belongs to
  // exactly 1.
  bool peligro = vida <= 1;
  float pulso = 0.5f + 0.5f * std::sin(10 * float(pasos::reloj()));
  if (peligro) {
    for (int i = 0; i < 4; ++i)
      dl.polygon(corazon(c, k * (1.18f + 0.07f * float(i)), 64),
                 Color(1, 0.1f, 0.1f, (0.1f + 0.08f * pulso) * float(4 - i) / 4.f));
  } else {
    dl.polygon(corazon(c, 1.16f * k, 64), P::ORO.with_alpha(0.1f));
  }
  dl.polygon(corazon(c + Vec2(2, 5), 1.04f * k, 64), Color(0, 0, 0, 0.55f));
  auto rim = corazon(c, 1.04f * k, 64);
  std::vector<Color> rc;
  for (auto& p : rim) {
    // f runs from 0 at the heart's top to 1 near its tip. The rim goes from pale to full gold by f
    // = 0.5, while the dark gold starts to mix in at about 0.29, so the two blends overlap without
    // a visible band.
    float f = std::clamp((p.y - (c.y - 14 * k)) / (30 * k), 0.f, 1.f);
    rc.push_back(hex("#fff1b0").lerp(P::ORO, std::min(2 * f, 1.f)).lerp(P::ORO_OSCURO, std::max(0.f, 1.4f * f - 0.4f)));
  }
  dl.polygon(rim, rc, {}, nullptr, true);
  auto dentro = corazon(c, 0.86f * k, 64);
  Color claro = peligro ? hex("#ff8070").lerp(hex("#ffb0a0"), 0.4f * pulso) : hex("#ff6a5c");
  // Comes after the danger pulse is mixed in, so a hit whitens the lit side whichever palette is
  // in use.
  if (_golpe > 0) claro = claro.lerp(Color(1, 1, 1, 1), 0.6f * _golpe);
  Color oscuro = peligro ? hex("#3a0408") : hex("#5a0a12");
  Vec2 luz = c + Vec2(-6, -7) * k;
  std::vector<Color> dc;
  for (auto& p : dentro) {
    // Distance from a light point up and to the left, with 1 at 22 units. The light colour has
    // turned to red by 0.625 and the dark one sets in from a third, which makes the flat polygon
    // look rounded.
    float dd = std::clamp(glm::length(p - luz) / (22 * k), 0.f, 1.f);
    dc.push_back(claro.lerp(hex("#c41a22"), std::min(1.6f * dd, 1.f)).lerp(oscuro, std::max(0.f, 1.5f * dd - 0.5f)));
  }
  dl.polygon(dentro, dc, {}, nullptr, true);
  dl.polyline(dentro, hex("#5a3d12"), 1.2f, true, true);
  std::vector<Vec2> brillo;
  Vec2 bc = c + Vec2(-6.5f, -6.5f) * k;
  for (int i = 0; i < 20; ++i) {
    float a = 2 * PI * float(i) / 20.f;
    Vec2 e{4.2f * k * std::cos(a), 2.3f * k * std::sin(a)};
    // Turns the highlight's ellipse by -0.5 radians; with y growing downward, its right end tilts
    // up.
    float ca = std::cos(-0.5f), sa = std::sin(-0.5f);
    brillo.push_back(bc + Vec2(e.x * ca - e.y * sa, e.x * sa + e.y * ca));
  }
  dl.polygon(brillo, Color(1, 1, 1, 0.35f));
  dl.circle(c + Vec2(-8.5f, -8) * k, 1.1f * k, Color(1, 1, 1, 0.75f));
  if (peligro) {
    // A jagged crack down the middle, shown only in danger and drawn last so that it lies over the
    // shine.
    Vec2 g[4] = {c + Vec2(0, -8) * k, c + Vec2(-1.5f, -3) * k, c + Vec2(1.5f, 1) * k, c + Vec2(-0.5f, 6) * k};
    dl.polyline(g, hex("#2a0508").with_alpha(0.8f), 1.6f);
  }
}

// ---- DomBorde ----

void DomBorde::draw(DrawList& dl) {
  Rect r = Rect{{0, 0}, size()}.grown(-1);
  float breath = 0.5f + 0.5f * std::sin(2.2f * float(t_));
  // Strokes a rounded frame with an optional glow and no filling, so the domain's picture
  // underneath stays visible.
  auto contorno = [&](const Rect& rr, Color c, float w, float glow) {
    StyleBox sb;
    sb.draw_center = false;
    sb.set_radius(10).set_border(w);
    sb.border_color = c;
    sb.shadow_size = glow;
    sb.shadow_color = c.with_alpha(c.a * 0.6f);
    dl.style_box(sb, rr);
  };
  contorno(r, color.with_alpha(0.28f + 0.14f * breath), 2, 6 + 4 * breath);
  // entrada is the arrival effect, which Main::_dom_fondo sets to 1 and tweens down to 0. At 0
  // only the breathing frame above remains.
  float e = entrada;
  if (e <= 0) return;
  contorno(r, color.lightened(0.35f).with_alpha(0.95f * e), 3, 18 * e);
  for (int i = 0; i < 3; ++i)
    contorno(r.grown((1 - e) * 18 + 5.f * float(i)), color.lightened(0.3f).with_alpha(e * (0.5f - 0.14f * float(i))), 2,
             0);
  float w = size().x, h = size().y;
  // A slanted band of light crosses from left to right as e falls. With w = 200, h = 100 and e =
  // 0.5, x is 100 and the band 24 wide, so its top edge spans 100 to 124 and its bottom edge 40 to
  // 64.
  float x = -h + (w + 2 * h) * (1 - e);
  float band = 0.12f * w;
  // Holds the band's corners 4 pixels inside the frame. While the band is wholly past one side its
  // corners share the same x, so it shrinks to nothing instead of spilling out.
  auto cl = [&](Vec2 p) { return Vec2(std::clamp(p.x, 4.f, w - 4), std::clamp(p.y, 4.f, h - 4)); };
  Vec2 q[4] = {cl({x, 0}), cl({x + band, 0}), cl({x + band - 0.6f * h, h}), cl({x - 0.6f * h, h})};
  dl.polygon(q, Color(1, 1, 0.95f, 0.22f * e));
}

// ---- BrilloZona ----

void BrilloZona::draw(DrawList& dl) {
  // encendido pulses between 0.35 and 0.65 of its value and foco adds a steady 0.45. Both at full
  // can reach 1.1, which is why the border's alpha is clamped below.
  float a = encendido * (0.5f + 0.15f * std::sin(5 * float(t_))) + 0.45f * foco;
  Rect r{{0, 0}, size()};
  for (int i = 0; i < 4; ++i) {
    StyleBox anillo;
    anillo.draw_center = false;
    // The radius grows by 5 along with each ring's outward step, so the corners stay concentric,
    // and the alpha falls from 0.22 of a to 0.055 at the outermost ring.
    anillo.set_radius(16 + 5 * i).set_border(4);
    anillo.border_color = color.with_alpha(a * 0.22f * float(4 - i) / 4.f);
    anillo.shadow_size = 0;
    dl.style_box(anillo, r.grown(3 + 5 * float(i)));
  }
  StyleBox sb;
  sb.bg = color.with_alpha(0.07f * encendido + 0.13f * foco);
  sb.set_radius(16).set_border(3);
  sb.border_color = color.with_alpha(std::clamp(a, 0.f, 1.f));
  sb.shadow_size = 0;
  dl.style_box(sb, r);
}

// ---- BotonListo ----

BotonListo::BotonListo() : ui::Control("BotonListo") {
  mouse_filter = ui::MouseFilter::Stop;
  liquido_ = platform::fx::material("liquido");
  // Makes the button round for the pointer as well: the corners of its rectangle let presses
  // through to what lies beneath.
  hit_area = [this](Vec2 p) { return glm::length(p - size() / 2.f) <= R + 10; };
  mouse_exited.connect([this] {
    encima_ = 0;
    // Leaving the button disarms it, so a press dragged off and released elsewhere does nothing.
    apretado_ = false;
  });
  mouse_entered.connect([this] { encima_ = 1; });
  // Gives the button pieces to draw before Main::poner_fondo has named a theme.
  poner_piezas("praderas");
  set_process(true);
}

void BotonListo::poner_piezas(const std::string& tema) {
  std::string dir = "assets/ui/botones/" + tema + "/";
  // The base picture alone decides the fallback, so base and glass always come from the same
  // folder. A piece absent there too stays null: draw() then paints a plain base or leaves the
  // glass out.
  if (!recursos::existe(dir + "listo_base.webp")) dir = "assets/ui/botones/praderas/";
  base_tex_ = recursos::existe(dir + "listo_base.webp") ? recursos::textura(dir + "listo_base.webp") : nullptr;
  vidrio_ = recursos::existe(dir + "listo_vidrio.webp") ? recursos::textura(dir + "listo_vidrio.webp") : nullptr;
}

void BotonListo::gui_input(const ui::InputEvent& ev) {
  if (ev.type != ui::InputEvent::Type::MouseButton || ev.button != ui::MouseButton::Left) return;
  Vec2 local = ev.position;  // already local to the button
  float d = glm::length(local - size() / 2.f);
  if (d > R + 10) return;
  ev.accept();
  if (ev.pressed) {
    // The press only arms the button, and only while it is active; pulsado goes out on the
    // release. A press on the outermost 2 pixels is swallowed without arming it.
    if (d <= R + 8 && estado_.activo) apretado_ = true;
  } else if (apretado_) {
    apretado_ = false;
    destello_ = 1;
    pulsado.emit();
  }
}

void BotonListo::process(double dt) {
  t_ += dt;
  float fdt = float(dt);
  // Asked again every frame. With no callback a default state is used, and draw() paints nothing
  // while the label is empty.
  estado_ = estado ? estado() : EstadoListo{};
  cursor = estado_.activo ? ui::CursorShape::Hand : ui::CursorShape::Arrow;
  tooltip = estado_.subtitulo;
  float objetivo_esc = apretado_ ? 0.95f : (encima_ > 0 && estado_.activo) ? 1.03f : 1.f;
  // Covers a share of the remaining distance each frame, about 23 % at 60 frames a second. The cap
  // at 1 stops a long frame from overshooting the target.
  escala_ += (objetivo_esc - escala_) * std::min(1.f, 14 * fdt);
  pivot = size() / 2.f;
  scale = {escala_, escala_};
  destello_ = std::max(0.f, destello_ - 2.5f * fdt);
  bool activo_reloj = reloj && reloj->activo;
  // The liquid is the turn's clock: it follows the time left while the clock is active and
  // otherwise stays full.
  float meta = activo_reloj ? std::clamp(reloj->fraccion, 0.f, 1.f) : 1.f;
  int dia = !es_dia || es_dia() ? 1 : 0;
  // A negative value means no cycle has been shown yet: the first one is taken as it is, without
  // the emptying effect.
  if (dia_col_ < 0) dia_col_ = dia;
  float vel = 4;
  // A change of cycle runs for 0.75 seconds. In the first 0.37 the level drops to about 4 %, then
  // the colour swaps while hardly any liquid shows, and the rest refills it. The test on vaciado_
  // keeps a second change from restarting the run; the refill takes whichever cycle holds by then.
  if (dia != dia_col_ && vaciado_ <= 0) vaciado_ = 0.75f;
  if (vaciado_ > 0) {
    vaciado_ -= fdt;
    if (vaciado_ > 0.38f) {
      meta = 0;
      vel = 9;
    } else {
      dia_col_ = dia;
      vel = 5;
    }
    if (vaciado_ <= 0) vaciado_ = 0;
  }
  nivel_ += (meta - nivel_) * std::min(1.f, vel * fdt);
  // A level that creeps (the turn's clock draining, the last of an easing) shows on the kit's
  // steps, or once it has moved a pixel; one that runs (emptying at a change of cycle) every frame.
  if (nivel_visto_ < 0 || std::abs(nivel_ - nivel_visto_) * 2 * R >= 1.f || pasos::paso() != paso_nivel_) {
    // nivel_ itself moves every frame and only this shown copy waits; its negative start makes the
    // first frame show at once.
    nivel_visto_ = nivel_;
    paso_nivel_ = pasos::paso();
  }
  if (liquido_) {
    liquido_->set("nivel", nivel_visto_);
    liquido_->set("claro", dia_col_ == 1 ? hex("#ffe17a") : hex("#6fd0ff"));
    liquido_->set("oscuro", dia_col_ == 1 ? hex("#e8901a") : hex("#3b2c9e"));
    // "TU TURNO" keeps its full colour even when it cannot be pressed. The comparison needs the
    // untranslated label, since tr() is applied only when it is drawn.
    bool vivo = estado_.activo || estado_.label == "TU TURNO";
    liquido_->set("apagado", vivo ? 0.f : 0.45f);
    // The waves roll on the kit's slow clock: between its steps the disc is drawn as it was.
    liquido_->set("reloj", float(pasos::reloj()));
  }
}

void BotonListo::draw(DrawList& dl) {
  if (estado_.label.empty()) return;
  Vec2 c = size() / 2.f;
  // The halo's and the urgent ring's pulses are slow: they take the kit's steps, not every frame.
  float tt = float(pasos::reloj());
  bool activo_reloj = reloj && reloj->activo;
  bool urgente = activo_reloj && reloj->segundos <= 10;
  bool dia = dia_col_ != 0;
  Color glow = urgente ? Color(1.0f, 0.3f, 0.22f, 1) : dia ? Color(1.0f, 0.78f, 0.31f, 1) : Color(0.35f, 0.67f, 1.0f, 1);
  float k = urgente ? 0.55f + 0.45f * std::sin(6 * tt) : estado_.activo ? 0.55f + 0.45f * std::sin(3 * tt) : 0.35f;
  if (encima_ > 0 && estado_.activo) k += 0.5f;
  k += 1.2f * destello_;
  // The halo of seven discs, from R + 16 to R + 46, faintest outside: drawn as one picture of the
  // same discs, so that the large area is filled once instead of seven times.
  static TexturePtr halo = [] {
    // Wide enough for the outermost disc, R + 46, and its softened edge. The picture is built at
    // the first draw and then shared by every button.
    const int L = 2 * int(R + 47);
    platform::gfx::Image img(L, L);
    for (int y = 0; y < L; ++y)
      for (int x = 0; x < L; ++x) {
        float d = std::hypot(x + 0.5f - L / 2.f, y + 0.5f - L / 2.f), t = 1;
        for (int i = 0; i < 7; ++i) {
          float a = std::clamp(R + 16 + 5.f * float(i) + 0.5f - d, 0.f, 1.f) * 0.05f * float(7 - i) / 7.f;
          // t is the share of background still showing. Multiplying the discs' transparencies
          // gives what stacking them would: about 0.18 alpha in the middle, not the plain sum of
          // 0.2.
          t *= 1 - a;
        }
        img.set_pixel(x, y, Color(1, 1, 1, 1 - t));
      }
    return platform::gfx::Texture::from_image(std::move(img));
  }();
  float lado = float(halo->width());
  dl.texture_rect(halo, {c - Vec2(lado, lado) / 2.f, {lado, lado}}, glow.with_alpha(std::min(k, 4.f)));
  Rect pieza{c - Vec2(LADO_PIEZA, LADO_PIEZA) / 2.f, {LADO_PIEZA, LADO_PIEZA}};
  if (base_tex_) {
    dl.texture_rect(base_tex_, pieza);
  } else {
    dl.circle(c + Vec2(0, 10), R + 15, Color(0, 0, 0, 0.5f));
    dl.circle(c, R + 14, hex("#6a4a12"));
    anillo(dl, c, R + 9, 64, hex("#f2b632"), 6);
  }
  if (urgente) anillo(dl, c, R + 9, 64, Color(1, 0.25f, 0.2f, 0.5f + 0.4f * std::sin(8 * tt)), 5);
  // The liquid.
  if (liquido_) dl.push_material(liquido_);
  // A bare square for the liquid's material to paint on. The material is popped right after it, so
  // the face and texts above are drawn normally.
  dl.texture_rect(platform::gfx::white_texture(), {c - Vec2(R, R), {2 * R, 2 * R}});
  if (liquido_) dl.pop_material();
  // The face.
  if (apretado_)
    dl.circle(c, R, Color(0, 0, 0, 0.18f));
  else if (encima_ > 0 && estado_.activo)
    dl.circle(c, R, Color(1, 1, 1, 0.07f));
  if (destello_ > 0) dl.circle(c, R, Color(1, 0.98f, 0.9f, 0.35f * destello_));
  Color blanco{1, 1, 1, 0.95f};
  Vec2 ic = c - Vec2(0, 50);
  if (dia) {
    dl.circle(ic, 8, blanco);
    for (int i = 0; i < 8; ++i) {
      Vec2 d{std::cos(PI * float(i) / 4.f), std::sin(PI * float(i) / 4.f)};
      dl.line(ic + d * 11.f, ic + d * 15.f, blanco, 2);
    }
  } else {
    // Two arcs over the left half, the second wider and shifted, merge into a crescent moon.
    dl.arc(ic, 9, 0.5f * PI, 1.5f * PI, 16, blanco, 5);
    dl.arc(ic - Vec2(1.5f, 0), 10, 0.5f * PI, 1.5f * PI, 16, blanco, 3);
  }
  auto titulo = P::titulo();
  std::string label = tr(estado_.label);
  // Shrinks until the translated label fits in 1.6 R, but never below 14, so a very long
  // translation may still run wider.
  int fs = 34;
  while (fs > 14 && titulo->width(label, fs) > 1.6f * R) --fs;
  bool vivo = estado_.activo || estado_.label == "TU TURNO";
  texto_base(dl, *titulo, label, fs, Color(1, 1, 1, vivo ? 1.f : 0.7f), c.x, c.y + 0.35f * float(fs) - 2, 8,
             Color(0, 0, 0, 0.7f));
  if (!estado_.subtitulo.empty()) {
    auto chico = P::titulo_chico();
    texto_en(dl, *chico, estado_.subtitulo, 13, Color(1, 1, 1, 0.92f), {{c.x - R, c.y + 26 - 8}, {2 * R, 16}}, true, 4);
  }
  int ronda_n = ronda ? ronda() : 0;
  // With no callback or before round 1 the whole line is left out, including the seconds, which
  // are only added to it while the clock runs.
  if (ronda_n >= 1) {
    std::string linea = trf("RONDA %d", {ronda_n});
    if (activo_reloj) linea += trf(" · %d s", {reloj->segundos});
    auto deco = P::deco();
    texto_en(dl, *deco, linea, 12, Color(1, 1, 1, 0.9f), {{c.x - R, c.y + 50 - 8}, {2 * R, 16}}, true, 4);
  }
  // The glass goes last, so its reflections lie over the liquid, the icon and the texts.
  if (vidrio_) dl.texture_rect(vidrio_, pieza);
}

}  // namespace match

// Status, number and life effects: the building blocks (rising text, ring, burst, glyph, tint)
// and the effects of curse, blindness, silence, Aguante, new keywords, strength lost and gained,
// the gain wave, life changes and the lethal hit, the exhaust and the deck and graveyard swap.
#include <algorithm>
#include <cmath>

#include "match/main_screen.h"
#include "match_fx/anim.h"
#include "match_fx/efectos.h"
#include "match_fx/vfx_ideal.h"
#include "platform/core/loop.h"
#include "platform/core/rng.h"
#include "platform/core/text.h"
#include "platform/fx/shaders.h"
#include "platform/ui/tree.h"
#include "player_data/ajustes.h"
#include "ui_kit/paleta.h"
#include "ui_kit/postfx.h"
#include "ui_kit/sonido.h"

namespace match_fx {

using platform::tr;
using platform::trf;

namespace {
constexpr float PI = 3.14159265f;
const Color FRIO = Color::rgb8(0xbf, 0xe8, 0xff);
const Color CIEGA = Color::rgb8(0xc9, 0xa6, 0xff);

// Each call draws from the shared global generator, so two runs of the same effect differ; the
// double from the draw is narrowed to float.
float azarf(double a, double b) {
  return float(platform::global_rng().randf_range(a, b));
}
Vec2 abajo(const Rect& r, float dy) {
  return {r.center().x, r.bottom() + dy};
}
}  // namespace

// ---- building blocks

// A rising text wider than its label (a long Domain's name) first shrinks on one line down to
// 70% of its size, then wraps onto two lines and shrinks until both fit: it never spills over its
// neighbours (the LISTO medallion beside the battle zones).
namespace {
// Needs the text, font and outline already set, because it measures with them. The outline is
// drawn on both sides, so twice its size comes off the usable width. The lower size bound is 70%
// rounded up and at least 12: a 56 text may drop to 40 on one line, an 18 text to 13.
void ajustar_al_rotulo(ui::Label& l, int fsize, Vec2 tam) {
  const float ancho = tam.x - 2 * l.outline_size;
  const int menor = std::max(12, (fsize * 7 + 9) / 10);
  for (int s = fsize; s >= menor; --s) {
    l.set_font_size(s);
    if (l.used_font().width(l.text(), s) <= ancho) return;
  }
  // From here the label wraps inside the fixed box. The size is set after wrapping is turned on so
  // that the line count below is taken against this width.
  l.set_autowrap(true);
  l.set_size(tam);
  // Dividing the height by 2.5 leaves room for two lines plus some slack: a box 54 high starts at
  // 21 at most, even for a 40 text. A smaller text starts again at its full size, since wrapping
  // may now let it fit.
  for (int s = std::min(fsize, int(tam.y / 2.5f)); s > 12; --s) {
    l.set_font_size(s);
    if (l.line_count() <= 2 && l.text_width() <= ancho) return;
  }
  // The loop stops at 13, so 12 is the floor and is taken without measuring again.
  l.set_font_size(12);
}

// The part of a rising text that shows, centred on `c` (its label is wider and taller).
Rect escrito(const ui::Label& l, Vec2 c) {
  // Counts at least one line, so the rectangle keeps a line's height whatever the count says; the
  // outline widens it on both sides.
  Vec2 s{l.text_width() + 2 * l.outline_size, float(std::max(1, l.line_count())) * l.used_font().line_height(l.font_size)};
  return {c - s * 0.5f, s};
}
}  // namespace

// Builds the label, fits it, moves it clear of other rising texts, then runs its whole life in one
// tween. The returned label is freed shortly after it fades, so a caller must not keep the raw
// pointer beyond that.
Texto* Efectos::flotar(Vec2 pos, const std::string& text, Color col, int fsize, double delay) {
  auto& l = add<Texto>();
  l.set_text(text);
  l.font = P::titulo();
  l.font_size = fsize;
  l.color = col;
  l.z_index = 9;
  ajustar_al_rotulo(l, fsize, {240, 54});
  // Where a text still rises (an ability's name, then the damage on the same card), this one
  // starts just above it instead of over it: both rise alike, so they stay apart.
  std::vector<const Texto*> vivos;
  // Rising texts may be direct children or sit one level down inside a Seguidor, so both places
  // are searched. Those already queued for deletion are skipped, or the new text would dodge
  // something about to vanish.
  for (auto& ch : children()) {
    if (ch->is_queued_for_deletion()) continue;
    if (auto* t = dynamic_cast<const Texto*>(ch.get()); t && t != &l) vivos.push_back(t);
    if (dynamic_cast<Seguidor*>(ch.get()))
      for (auto& n : ch->children())
        if (auto* t = dynamic_cast<const Texto*>(n.get()); t && !n->is_queued_for_deletion()) vivos.push_back(t);
  }
  // Going above one text can land on another, so the check is repeated, with at most four moves. A
  // text 30 high that meets one whose top is at y 100 gets its centre at 83 and its bottom at 98,
  // a gap of 2.
  for (int vuelta = 0; vuelta < 4; ++vuelta) {
    Rect mio = escrito(l, pos);
    auto tapa = std::find_if(vivos.begin(), vivos.end(),
                             [&](const Texto* t) { return escrito(*t, _node_rect(t).center()).intersects(mio); });
    if (tapa == vivos.end()) break;
    pos.y = escrito(**tapa, _node_rect(*tapa).center()).top() - mio.size.y * 0.5f - 2;
  }
  centrar(l, pos, {240, 54});
  // The label exists from now on but must stay unseen until its delay is over; the first callback
  // then makes it visible at half size.
  l.modulate.a = 0;
  double d = dk();
  Vec2 arriba = l.position() - Vec2(0, 58);
  auto tw = l.create_tween();
  // The steps all start together and are placed in time by their own delays. That is why the
  // settling step below waits the extra 0.13 that the first growth takes.
  tw->set_parallel(true);
  ui::Label* pl = &l;
  tw->tween_callback([pl] {
       pl->modulate.a = 1;
       pl->scale = {0.5f, 0.5f};
     })
      .set_delay(delay);
  tw->tween_property(&l.scale, Vec2(1.2f, 1.2f), 0.13)
      .from({0.5f, 0.5f})
      .set_delay(delay)
      .set_trans(ui::Trans::Back)
      .set_ease(ui::Ease::Out);
  tw->tween_property(&l.scale, Vec2(1, 1), 0.1).from({1.2f, 1.2f}).set_delay(delay + 0.13);
  tw_pos(*tw, l, arriba, 1.15 * d).from(l.position()).set_delay(delay).set_trans(ui::Trans::Cubic).set_ease(ui::Ease::Out);
  // With d = 1 and no delay the rise ends at 1.15 and the fade runs from 0.75 to 1.2, so the
  // release below takes the later of the two ends plus a small margin. Changing either duration
  // means changing that release too.
  tw->tween_property(&l.modulate.a, 0.f, 0.45 * d).from(1.f).set_delay(delay + 0.75 * d);
  _liberar_en(l, delay + std::max(1.15 * d, 1.2 * d) + 0.01);
  return &l;
}

void Efectos::anillo_simple(Vec2 center, Color col, float r0, float r1, double dur, float w) {
  auto& a = add<Anillo>();
  a.set_position(center);
  a.col = col;
  a.w = w;
  a.r = r0;
  a.draw_material = aditivo();
  a.z_index = 6;
  auto tw = a.create_tween();
  tw->set_parallel(true);
  tw->tween_property(&a.r, r1, dur).set_trans(ui::Trans::Cubic).set_ease(ui::Ease::Out);
  tw->tween_property(&a.modulate.a, 0.f, dur);
  _liberar_en(a, dur);
}

void Efectos::ring(Vec2 center, Color col, float r0, float r1, float dur, float w) {
  anillo_simple(center, col, r0, r1, dur, w);
}

// Returns null unless effects are on and at full level, so a caller that uses the result must
// check it. A positive emit_for makes a steady stream; otherwise the particles come out in a
// single burst.
ui::Control* Efectos::burst(Vec2 pos, Color col, int amount, float speed, float life, const OpcionesBurst& o) {
  if (!full() || !on()) return nullptr;
  auto& n = add<platform::fx::ParticlesNode>();
  n.name = "Estallido";
  n.set_position(pos);
  n.z_index = 7;
  auto& p = n.particles;
  p.reseed(platform::global_rng().next_u64());
  p.amount = postfx::n(amount);
  p.lifetime = life;
  bool continua = o.emit_for > 0;
  p.one_shot = !continua;
  // An explicit value wins. Otherwise a stream emits evenly with 0 and a burst releases nearly
  // everything at once with 0.9.
  p.explosiveness = o.explosive.value_or(continua ? 0.f : 0.9f);
  p.direction = o.dir;
  p.spread = o.spread;
  // Speeds spread from 35% of the given value up to the whole of it: 200 gives 70 to 200. Sizes
  // below spread in the same way from half.
  p.speed = {0.35f * speed, speed};
  p.gravity = o.gravity;
  p.damping = {o.damping, o.damping};
  p.scale = {0.5f * o.size, o.size};
  if (o.rect) {
    p.shape = platform::fx::EmissionShape::Rect;
    p.rect_extents = *o.rect;
  }
  if (o.angular) {
    p.angular_velocity = {-*o.angular, *o.angular};
    p.start_angle = {0, 360};
  }
  Color fin = o.col2.value_or(col);
  // The ramp ends at zero alpha so particles fade out instead of popping. Without a second colour
  // it is the same colour that fades.
  p.color_ramp.stops = {{0.f, col}, {1.f, fin.with_alpha(0.f)}};
  p.texture = o.tex.empty() ? dot_tex : o.tex == TEX_ESQUIRLA ? shard_tex : vfx_ideal::tex(o.tex);
  p.blend = o.add ? gfx::BlendMode::Add : gfx::BlendMode::Normal;
  p.set_local_coords(false);
  p.set_emitting(true);
  if (continua) {
    platform::fx::ParticlesNode* pn = &n;
    // The timer may fire when the node is already gone, so the raw pointer is used only after the
    // weak handle confirms it.
    ui::Weak<ui::Node> w(pn);
    n.add_timer().start(o.emit_for, [w, pn] {
      if (w.valid()) pn->particles.set_emitting(false);
    });
  }
  // Leaves time for the last particle emitted to live out its life, plus 0.6: a burst with life
  // 1.2 is released after 1.8. The max keeps a negative emit_for from shortening that.
  _liberar_en(n, std::max(0.0, o.emit_for) + life + 0.6);
  emisor(&n);
  return &n;
}

// After the delay come three stages: entry, hold and exit. The entry lasts 0.45 d, because the
// closing stroke starts at 0.1 d and takes 0.35 d; with the hold of 0.45 d and the exit of 0.3 d
// that makes the 1.2 d used for the release.
void Efectos::glifo(Vec2 pos, const std::string& tipo, Color col, float lado, double d, double delay) {
  if (!on()) return;
  auto& g = add<Glifo>();
  g.tipo = tipo;
  g.col = col;
  g.z_index = 7;
  centrar(g, pos, {lado, lado});
  g.scale = {1.6f, 1.6f};
  g.modulate.a = 0;
  auto tw = g.create_tween();
  if (delay > 0) tw->tween_interval(delay);
  tw->tween_property(&g.modulate.a, 1.f, 0.12 * d);
  tw->parallel().tween_property(&g.scale, Vec2(1, 1), 0.25 * d).set_trans(ui::Trans::Back).set_ease(ui::Ease::Out);
  tw->parallel().tween_property(&g.cierre, 1.f, 0.35 * d).set_delay(0.1 * d);
  tw->tween_interval(0.45 * d);
  tw->tween_property(&g.modulate.a, 0.f, 0.3 * d);
  tw->parallel().tween_property(&g.scale, Vec2(0.8f, 0.8f), 0.3 * d);
  _liberar_en(g, delay + 1.2 * d + 0.01);
}

// A card may have a view under either key, so both are tried and a missing one is skipped. The
// tint takes the view's own alpha, so a half-transparent view does not turn solid, and then
// returns to the colour read before the tween.
void Efectos::_tint_view(int uid, Color col) {
  for (const char* l : {"zone", "field"}) {
    auto* v = vista(clave(l, uid));
    if (!v) continue;
    Color antes = v->modulate;
    auto tw = v->create_tween();
    tw->tween_property(&v->modulate, col.with_alpha(antes.a), 0.15);
    tw->tween_property(&v->modulate, antes, 0.5);
  }
}

// ---- status effects

void Efectos::_curse(int uid) {
  Rect r = card_rect(uid);
  float w = r.size.x;
  // Without a card rectangle there is nothing to draw around, so it leaves before the sound and
  // the text.
  if (w <= 0) return;
  Vec2 cen = r.center();
  double d = dk();
  Sonido::play("curse");
  runa_(cen, PURPLE, 2 * w, 1.0 * d);
  anillo_simple(cen, PURPLE, 1.1f * w, 0.3f * w, 0.45 * d, 5);
  destello(cen, PURPLE, 2.6f * w, 0.5 * d, nullptr, 0.4f, 0.8f);
  OpcionesBurst humo;
  humo.rect = r.size * 0.4f;
  humo.spread = 40;
  humo.gravity = {0, -50};
  humo.size = 0.9f;
  humo.col2 = Color::hex("#3a1050");
  humo.explosive = 0.5f;
  burst(cen, PURPLE, 34, 45, 1.2, humo);
  OpcionesChispas gotas;
  gotas.dir = {0, 1};
  gotas.spread = 35;
  gotas.gravity = {0, 260};
  gotas.size = 0.6f;
  chispas({cen.x, r.bottom() - 6}, Color::hex("#9b4dff"), Color::hex("#2a0a40"), 18, 160, 0.9, nullptr, gotas);
  glifo(cen, "calavera", PURPLE, 0.55f * w, d);
  flotar(abajo(r, 14), tr("MALDITA"), PURPLE, 20, 0.2);
  _tint_view(uid, Color(0.85f, 0.6f, 1.0f, 1));
}

void Efectos::_ciega(int uid) {
  Rect r = card_rect(uid);
  float w = r.size.x;
  // Unlike the curse, this one stops completely when effects are off, so neither the sound nor the
  // text appears then.
  if (w <= 0 || !on()) return;
  double d = dk();
  Sonido::play("curse", -4.f, 0.f, 0.25);
  // The veil is optional: if the material is not available, the shadow, glyph and text still play.
  if (auto m = platform::fx::material("velo")) {
    auto& v = add<CuadroShader>();
    v.name = "Velo";
    v.set_rect(r);
    v.z_index = 5;
    v.draw_material = m;
    // The radius is given as a fraction of the card's width, so it stays 12 units on a card of any
    // size: a width of 120 gives 0.1.
    m->set("radio", 12.f / w);
    m->set("progreso", 0.f);
    m->set("fuerza", 1.f);
    // The veil spreads for 0.55 d, stays for 0.45 d and loses strength for 0.5 d, which adds up to
    // the 1.5 d of its release.
    auto tw = v.create_tween();
    tw->tween_param<float>(m, "progreso", 1.2f, 0.55 * d).set_trans(ui::Trans::Sine).set_ease(ui::Ease::Out);
    tw->tween_interval(0.45 * d);
    tw->tween_param<float>(m, "fuerza", 0.f, 0.5 * d);
    _liberar_en(v, 1.5 * d);
  }
  OpcionesBurst sombra;
  sombra.rect = Vec2(0.45f * w, 4);
  sombra.dir = {0, 1};
  sombra.spread = 30;
  sombra.gravity = {0, 40};
  sombra.size = 1.0f;
  // Additive blending can only lighten, so this dark shadow needs normal blending to be seen.
  sombra.add = false;
  burst({r.center().x, r.top() + 8}, Color(0.2f, 0.1f, 0.3f, 0.8f), 22, 40, 1.3, sombra);
  glifo(r.center(), "ojo", CIEGA, 0.6f * w, d, 0.25 * d);
  flotar(abajo(r, 14), tr("¡CIEGA!"), CIEGA, 20, 0.2);
}

void Efectos::_silencio(int uid) {
  Rect r = card_rect(uid);
  float w = r.size.x;
  if (w <= 0) return;
  Vec2 cen = r.center();
  double d = dk();
  Sonido::play("shield", -6.f, 0.f, 0.2);
  // Two rings close in together; the wider one takes 0.4 d and the thinner one 0.5 d, so they do
  // not move as one.
  anillo_simple(cen, FRIO, 1.3f * w, 0.45f * w, 0.4 * d, 4);
  anillo_simple(cen, FRIO, 1.0f * w, 0.35f * w, 0.5 * d, 2);
  runa_(cen, FRIO, 1.7f * w, 0.8 * d);
  glifo(cen, "sello", FRIO, 0.6f * w, d, 0.15 * d);
  flotar(abajo(r, 14), tr("SILENCIADA"), FRIO, 18, 0.2);
  _tint_view(uid, Color(0.75f, 0.9f, 1.1f, 1));
}

// The rectangle comes by value and the ghost as a weak handle, since the ghost may disappear while
// the coroutine runs. The ring, particles and glyph need only the rectangle and are launched even
// if the ghost is already gone.
Task<void> Efectos::_agotar(ui::Weak<ui::Control> g, Rect from, int owner, double d) {
  const Color frio = Color::hex("#9fd0ff");
  float w = from.size.x;
  Vec2 cen = from.center();
  Sonido::play("card_play", -6.f, 0.f, 0.3);
  anillo_simple(cen, frio, 0.3f * w, 1.0f * w, 0.4 * d, 3);
  OpcionesBurst o;
  o.rect = from.size * 0.4f;
  o.size = 0.45f;
  o.gravity = {0, 30};
  burst(cen, frio, 20, 60, 0.8, o);
  glifo(cen, "reloj", frio, 0.5f * w, d);
  auto* ghost = g.get();
  if (!ghost) co_return;
  // The owner is checked before it indexes the two buttons. When no button rectangle is found, the
  // ghost just rises 40 from where it was.
  ui::Control* boton = main && owner >= 0 && owner < 2 ? main->agot_btns[std::size_t(owner)] : nullptr;
  Rect br = _node_rect(boton);
  Vec2 destino = br.empty() ? cen - Vec2(0, 40) : br.center();
  // The pivot is centred so that the ghost shrinks towards its middle and ends on the target; the
  // movement below subtracts half the size for the same reason, as it sets the top-left corner.
  ghost->pivot = ghost->size() * 0.5f;
  auto tw = ghost->create_tween();
  tw->tween_property(&ghost->modulate, Color(0.55f, 0.7f, 0.95f, ghost->modulate.a), 0.25 * d);
  tw->tween_interval(0.25 * d);
  tw_pos(*tw, *ghost, destino - ghost->size() * 0.5f, 0.45 * d).set_trans(ui::Trans::Cubic).set_ease(ui::Ease::In);
  tw->parallel().tween_property(&ghost->scale, Vec2(0.3f, 0.3f), 0.45 * d);
  tw->parallel().tween_property(&ghost->modulate.a, 0.f, 0.45 * d).set_delay(0.2 * d);
  // Tint and pause take 0.25 d each. In the last stage the fade starts 0.2 d late and lasts 0.45
  // d, so that stage takes 0.65 d and the wait is 1.15 d in all.
  co_await durante(g, 0.25 * d + 0.25 * d + 0.65 * d);
}

// The shield swells for 0.18 d and holds for 0.25 d, breaks at 0.43 d, then grows and fades for
// 0.2 d more. The release at 0.63 d must follow these numbers.
void Efectos::_aguante(int uid) {
  Rect r = card_rect(uid);
  float w = r.size.x;
  if (w <= 0) return;
  Vec2 cen = r.center();
  double d = dk();
  auto& s = add<Escudo>();
  s.col = BLUE;
  s.z_index = 7;
  centrar(s, cen, {0.7f * w, 0.82f * w});
  destello(cen, BLUE, 2.4f * w, 0.4 * d, nullptr, 0, 0.7f);
  flotar(_top(r), tr("¡AGUANTE!"), BLUE, 26);
  auto tw = s.create_tween();
  tw->tween_property(&s.scale, Vec2(1.15f, 1.15f), 0.18 * d).set_trans(ui::Trans::Back).set_ease(ui::Ease::Out);
  tw->tween_interval(0.25 * d);
  // Runs after this method has returned, so the centre, width and duration are captured by value.
  tw->tween_callback([this, cen, w, d] {
    Sonido::play("shield");
    OpcionesBurst o;
    o.tex = TEX_ESQUIRLA;
    o.angular = 540;
    o.size = 1.0f;
    o.gravity = {0, 300};
    burst(cen, BLUE, 30, 260, 0.7, o);
    anillo_simple(cen, BLUE, 20, w, 0.4 * d, 4);
    anillo(cen, BLUE, 1.1f * w, 0.45 * d, 0.03f);
    chispas(cen, BLUE, Color::hex("#1a4f8a"), 26, 520, 0.5);
  });
  tw->tween_property(&s.scale, Vec2(1.6f, 1.6f), 0.2 * d);
  tw->parallel().tween_property(&s.modulate.a, 0.f, 0.2 * d);
  _liberar_en(s, 0.63 * d + 0.01);
}

// The beam comes down from the top of the area to a tenth of the card's height below the centre:
// centre 300 and height 160 give a bottom at 316. The max keeps its height positive for a card at
// the very top.
void Efectos::_haz(Vec2 cen, const Rect& r, Color col, double d) {
  if (!on()) return;
  auto& h = add<Haz>();
  h.col = col;
  h.draw_material = aditivo();
  h.z_index = 6;
  float w = 0.55f * r.size.x, fondo = cen.y + 0.1f * r.size.y;
  h.set_rect({{cen.x - w * 0.5f, 0}, {w, std::max(1.f, fondo)}});
  // With the pivot at the bottom centre, the changes of horizontal scale open and close the beam
  // around its own axis.
  h.pivot = {w * 0.5f, std::max(1.f, fondo)};
  h.scale = {0.15f, 1};
  auto tw = h.create_tween();
  tw->tween_property(&h.scale, Vec2(1, 1), 0.15 * d).set_trans(ui::Trans::Expo).set_ease(ui::Ease::Out);
  tw->tween_interval(0.15 * d);
  tw->tween_property(&h.scale, Vec2(0, 1), 0.4 * d).set_trans(ui::Trans::Cubic).set_ease(ui::Ease::In);
  tw->parallel().tween_property(&h.modulate.a, 0.f, 0.4 * d).set_trans(ui::Trans::Cubic).set_ease(ui::Ease::In);
  _liberar_en(h, 0.7 * d + 0.01);
}

void Efectos::_kw(int uid, const std::vector<engine::Kw>& kws) {
  Rect r = card_rect(uid);
  float w = r.size.x;
  if (w <= 0) return;
  Vec2 cen = r.center();
  double d = dk();
  Sonido::play("buff", -2.f);
  _haz(cen, r, GOLD, d);
  runa_(cen, GOLD, 1.9f * w, 0.9 * d);
  destello(cen, GOLD, 2.4f * w, 0.45 * d, nullptr, 0, 0.8f);
  OpcionesBurst o;
  o.rect = r.size * 0.35f;
  o.size = 0.45f;
  o.gravity = {0, -60};
  burst(cen, GOLD, 22, 140, 0.7, o);
  OpcionesChispas ch;
  ch.spread = 25;
  ch.gravity = {0, 200};
  chispas({cen.x, r.bottom()}, GOLD, ORANGE, 20, 420, 0.6, nullptr, ch);
  std::string texto = "+";
  // Joins the translated names after a single plus sign, with a comma before each name except the
  // first: two keywords read "+A, B".
  for (std::size_t i = 0; i < kws.size(); ++i) texto += (i ? ", " : "") + tr(engine::kw_name(kws[i]));
  flotar({cen.x, r.bottom() - 18}, texto, ORANGE, 20, 0.15);
}

// ---- strength lost and gained

void Efectos::golpe_carta(int uid, const std::string& texto) {
  Rect r = card_rect(uid);
  if (r.size.x <= 0) return;
  // The text comes before the check for effects, so the player still reads the loss when they are
  // off.
  flotar(_top(r), texto, RED, 40);
  if (!on()) return;
  // With the shake setting off, the white flash starts at 0.35 alpha instead of 0.75, which is
  // gentler on the eyes.
  auto& f = add<Capa>(Color(1, 1, 1, Ajustes::temblor ? 0.75f : 0.35f));
  f.blend = gfx::BlendMode::Add;
  f.set_rect(r);
  f.z_index = 6;
  auto tw = f.create_tween();
  tw->tween_property(&f.col, Color(1, 0.15f, 0.1f, 0.45f), 0.07);
  tw->tween_property(&f.col, Color(1, 0.15f, 0.1f, 0.f), 0.22);
  _liberar_en(f, 0.3);
  if (full())
    if (auto* v = vista(clave("field", uid))) {
      // The jolt moves the view's content: its row owns the view's place.
      auto estado = std::make_shared<Vec2>(0, 0);
      // Each step moves the content only by the difference from the offset already applied: going
      // from 3 to 1 moves it by -2. The shared offset outlives this method because the tween's
      // steps hold it.
      auto paso = [v, estado](const Vec2& p) {
        desplazar_contenido(*v, p - *estado);
        *estado = p;
      };
      auto sacudida = v->create_tween();
      Vec2 prev{0, 0};
      // The list must end in 0, or the content would stay displaced. The five steps of 0.035 take
      // 0.175 seconds.
      for (float x : {5.f, -5.f, 5.f, -5.f, 0.f}) {
        sacudida->tween_method<Vec2>(paso, prev, {x, 0}, 0.035);
        prev = {x, 0};
      }
    }
  chispas(r.center(), Color::hex("#ff8a5a"), Color::hex("#6a0a05"), 12, 280, 0.4, nullptr, [] {
    OpcionesChispas o;
    o.size = 0.5f;
    return o;
  }());
  // When several cards are hit almost at once, a hit sound from the last 0.3 seconds serves for
  // all of them.
  if (Sonido::since("hit") > 0.3) Sonido::play("hit", -6.f, 0.1f);
}

// A delayed gain waits in a coroutine and then calls this method again with no delay, so the
// card's rectangle is read when the effect starts and not when it was requested.
void Efectos::_gain(int uid, int d, double delay) {
  if (delay > 0) {
    // The lambda captures nothing and takes its data as parameters: they are copied into the
    // coroutine's frame, while captures would die with the temporary lambda at the first
    // suspension. If the wait reports false, the gain is dropped.
    spawn([](Efectos* e, int c, int n, double t) -> Task<void> {
      if (co_await e->esperar(t)) e->_gain(c, n, 0);
    }(this, uid, d, delay));
    return;
  }
  Rect r = card_rect(uid);
  float w = r.size.x;
  if (w <= 0) return;
  flotar(_top(r), "+" + std::to_string(d), GREEN, 40);
  _pop_view(clave("field", uid), 1.14f);
  Sonido::play("buff", 0.f, 0.1f, 0.12);
  Vec2 pie{r.center().x, r.bottom()};
  OpcionesBurst o;
  o.rect = Vec2(0.45f * w, 3);
  o.spread = 15;
  o.size = 0.5f;
  o.col2 = GOLD;
  burst(pie, GREEN, 26, 150, 0.8, o);
  anillo(r.center(), GREEN, 0.9f * w, 0.45 * dk(), 0.025f);
  OpcionesChispas ch;
  ch.spread = 18;
  ch.gravity = {0, 180};
  ch.size = 0.6f;
  chispas(pie, GREEN, GOLD, 14, 380, 0.55, nullptr, ch);
  _tint_view(uid, Color(0.75f, 1.15f, 0.8f, 1));
}

void Efectos::_wave(const EventoTablero& e) {
  if (!main) return;
  ui::Control* fila = e.p == main->human ? static_cast<ui::Control*>(main->my_field_row)
                                         : static_cast<ui::Control*>(main->opp_field_row);
  // Prefers the container around the row, so the bar crosses the whole strip and not just the part
  // the cards fill.
  ui::Control* caja = fila && fila->parent() ? fila->parent()->as_control() : fila;
  Rect tira = _node_rect(caja);
  if (tira.empty()) return;
  double dur = 0.75 * dk();
  Sonido::play("buff", 3.f, 0.f);
  auto& b = add<Degradado>();
  b.col = Color(1, 0.95f, 0.7f, 0.75f);
  b.z_index = 6;
  // Starts just outside the left edge, being 70 wide, and its tween ends just past the right edge.
  b.set_rect({{tira.left() - 70, tira.top()}, {70, tira.size.y}});
  tw_pos(*b.create_tween(), b, {tira.right(), tira.top()}, dur).set_trans(ui::Trans::Sine).set_ease(ui::Ease::InOut);
  _liberar_en(b, dur);
  for (auto& [c, d] : e.list) {
    Rect r = card_rect(c);
    // Turns the card's place in the strip into a fraction of the sweep, so cards gain from left to
    // right. In a strip from 100 and 800 wide, a card centred at 300 gives 0.25 and waits a
    // quarter of the duration. The clamp keeps cards outside the strip within the sweep, and the
    // max avoids dividing by zero.
    float k = std::clamp((r.center().x - tira.left()) / std::max(1.f, tira.size.x), 0.f, 1.f);
    _gain(c, d, k * dur);
  }
}

// ---- life

void Efectos::_temblor_orbe(ui::Control* orb) {
  if (!orb || !on() || !full()) return;
  orb->pivot = orb->size() * 0.5f;
  auto tw = orb->create_tween();
  tw->tween_property(&orb->scale, Vec2(1.18f, 1.18f), 0.06);
  tw->tween_property(&orb->scale, Vec2(1, 1), 0.25).set_trans(ui::Trans::Back).set_ease(ui::Ease::Out);
}

void Efectos::_life(const EventoTablero& e) {
  if (!main) return;
  ui::Control* orb = e.p == main->human ? static_cast<ui::Control*>(main->my_life_orb)
                                        : static_cast<ui::Control*>(main->opp_life_orb);
  Rect R = _node_rect(orb);
  Vec2 num = R.center() + Vec2(64, -4);
  int dl = e.d;
  // A loss that leaves no life is handed to the lethal hit, which shows its own number, so the
  // ordinary effect must not play as well. With effects off it falls through and shows the plain
  // loss. A change of zero shows nothing.
  if (dl < 0 && e.vida <= 0 && on()) {
    spawn(golpe_letal(R, dl, ui::Weak<ui::Control>(orb)));
    return;
  }
  if (dl < 0) {
    if (Sonido::since("hit") > 1.2) Sonido::play("hit", -3.f);
    flotar(num, std::to_string(dl), RED, 34);
    _temblor_orbe(orb);
    OpcionesBurst o;
    o.size = 0.5f;
    burst(R.center(), RED, 24, 200, 0.6, o);
    anillo_simple(R.center(), RED, 20, 70, 0.5 * dk(), 4);
  } else if (dl > 0) {
    flotar(num, "+" + std::to_string(dl), GREEN, 34);
    OpcionesBurst o;
    o.size = 0.45f;
    burst(R.center(), GREEN, 20, 120, 0.7, o);
  }
}

namespace {
// Brings the game's time scale back to 1 after `espera` seconds of real time, over `vuelta`
// seconds. The tween belongs to the tree: it runs on when the effect that slowed time is gone.
void restaurar_tiempo(double espera, double vuelta) {
  static std::weak_ptr<ui::Tween> vigente;
  if (auto viejo = vigente.lock()) viejo->kill();
  auto tw = ui::tree().create_tween();
  vigente = tw;
  // Measured in game time, a wait of 0.5 at a scale of 0.3 would last about 1.67 seconds. Running
  // while paused also lets the scale return during a pause.
  tw->set_ignore_time_scale(true);
  tw->set_process_while_paused(true);
  tw->tween_interval(espera);
  // Read at the call, so the slowed scale must already be set by then.
  double desde = platform::loop().time_scale;
  tw->tween_method<double>([](const double& v) { platform::loop().time_scale = v; }, desde, 1.0, vuelta);
  tw->tween_callback([] { platform::loop().time_scale = 1.0; });
}
}  // namespace

// The order matters: the restoration takes the current scale as its starting point.
void frenar_tiempo(double escala, double espera, double vuelta) {
  platform::loop().time_scale = escala;
  restaurar_tiempo(espera, vuelta);
}

// The hold is a local of the coroutine, so it lasts through the final wait and is let go when the
// coroutine ends. The effects in between are launched without waiting for one another.
Task<void> Efectos::golpe_letal(Rect r, int dl, ui::Weak<ui::Control> orb) {
  Retencion hold(*this);
  Vec2 c = r.center();
  _corazon_estalla(c, orb);
  Sonido::play("clash");
  if (full()) frenar_tiempo(0.3, 0.5, 0.12);
  // The full-screen flash depends on the shake setting and not on the effects level.
  if (Ajustes::temblor) {
    auto& f = add<Capa>(Color(1, 0.95f, 0.9f, 0.55f));
    f.set_anchors_preset(ui::Preset::FullRect);
    f.set_rect({{0, 0}, size()});
    f.z_index = 45;
    auto tw = f.create_tween();
    // Time may be slowed just now, so the flash runs on real time and frees itself from its own
    // tween, 0.82 seconds later.
    tw->set_ignore_time_scale(true);
    tw->tween_property(&f.col, Color(0.6f, 0, 0, 0.35f), 0.12);
    tw->tween_property(&f.col, Color(0.6f, 0, 0, 0.f), 0.7);
    ui::Control* pf = &f;
    tw->tween_callback([pf] { pf->queue_free(); });
  }
  _columna({c - Vec2(70, 70), {140, 140}}, Color::hex("#ff5a4a"));
  rayos(c, Color::hex("#ffb08a"), 420, 1.0);
  onda(c, 900, 1.0, 0.035f, 0.25f);
  anillo_simple(c, Color::hex("#ffd2b0"), 20, 260, 0.7, 7);
  anillo_simple(c, RED, 10, 180, 0.6, 5);
  OpcionesBurst o;
  o.col2 = Color::hex("#5a0a05");
  o.size = 0.6f;
  o.damping = 60;
  burst(c, Color::hex("#ff6a4a"), 70, 520, 1.0, o);
  OpcionesBurst restos;
  restos.tex = TEX_ESQUIRLA;
  restos.size = 0.8f;
  restos.gravity = {0, 700};
  restos.angular = 500;
  restos.add = false;
  burst(c, Color(0.35f, 0.3f, 0.28f, 1), 24, 380, 1.1, restos);
  flotar(c + Vec2(80, -10), std::to_string(dl), RED, 56);
  shake(30.f, 0.9f);
  if (main && main->postfx) main->postfx->pulso(1.f, 1.0);
  co_await esperar(1.5, true);
}

// The orb swells and then vanishes in 0.14 seconds of real time, and shards fly from its place.
// The orb part runs at every effects level, if the orb still exists; the shards need the full one.
void Efectos::_corazon_estalla(Vec2 c, ui::Weak<ui::Control> orb) {
  if (auto* o = orb.get()) {
    o->pivot = o->size() * 0.5f;
    auto tw = o->create_tween();
    tw->set_ignore_time_scale(true);
    tw->tween_property(&o->scale, Vec2(1.45f, 1.45f), 0.08);
    tw->tween_property(&o->modulate.a, 0.f, 0.06);
  }
  if (!full()) return;
  auto& rng = platform::global_rng();
  for (int i = 0; i < 14; ++i) {
    auto& s = add<Poligono>();
    int n = rng.randi_range(3, 5);
    float lado = azarf(10, 22);
    for (int k = 0; k < n; ++k) {
      // Corners go round in quarter turns, with up to 0.4 radians of jitter and a varying
      // distance, so the shards look irregular.
      float a = float(k) * PI * 0.5f + azarf(-0.4, 0.4);
      s.pts.push_back(Vec2(std::cos(a), std::sin(a)) * lado * azarf(0.6, 1.0));
    }
    s.col = Color::hex("#c41a22").lerp(Color::hex("#ff8070"), azarf(0, 1));
    s.borde = Color::hex("#e9c46a");
    s.ancho = 2;
    s.set_position(c);
    s.z_index = 30;
    float ang = azarf(0, 2 * PI);
    // Each shard goes 140 to 320 away in a random direction, and the extra 120 downwards suggests
    // weight.
    Vec2 destino = c + Vec2(std::cos(ang), std::sin(ang)) * azarf(140, 320) + Vec2(0, 120);
    auto tw = s.create_tween();
    tw->set_ignore_time_scale(true);
    tw->set_parallel(true);
    tw_pos(*tw, s, destino, 0.9).set_trans(ui::Trans::Quad).set_ease(ui::Ease::Out);
    tw->tween_property(&s.rotation, azarf(-6, 6), 0.9);
    tw->tween_property(&s.modulate.a, 0.f, 0.9).set_delay(0.3);
    ui::Control* ps = &s;
    // The fade starts at 0.3 and lasts 0.9, so the shard is freed at 1.2, just when it has become
    // invisible.
    tw->tween_callback([ps] { ps->queue_free(); }).set_delay(1.2);
  }
}

// ---- the deck and graveyard swap

void Efectos::intercambio_mazo(int p) {
  // The player number indexes both piles, so anything but 0 or 1 is rejected before they are read.
  if (!on() || !main || p < 0 || p > 1) return;
  Rect mr = _node_rect(main->deck_piles[std::size_t(p)]), gr = _node_rect(main->grave_btns[std::size_t(p)]);
  if (mr.empty() || gr.empty()) return;
  Vec2 M = mr.center(), G = gr.center();
  double d = dk();
  TexturePtr dorso = gfx::texture_cache::get("assets/avatares/dorso.webp");
  Rect rm{M - Vec2(30, 42), {60, 84}}, rg{G - Vec2(30, 42), {60, 84}};
  // Five card backs leave each pile at the same time and cross on the way. They start 0.07 apart,
  // so the last pair sets off at 0.28.
  for (int i = 0; i < 5; ++i) {
    spawn(fly(dorso, dorso, rm, rg, 0.45 * d, i * 0.07, false, "", 0.5f));
    spawn(fly(dorso, dorso, rg, rm, 0.45 * d, i * 0.07, false, "", 0.5f));
  }
  anillo(M, Color::hex("#c79bff"), 90, 0.6 * d, 0.04f);
  anillo(G, Color::hex("#c79bff"), 90, 0.6 * d, 0.04f);
  flotar(M - Vec2(0, 60), tr("MAZO ⇄ CEMENTERIO"), Color::hex("#d9b8ff"), 22, 0.15);
  Sonido::play("card_draw", -3.f, 0.1f, 0.0);
}

}  // namespace match_fx

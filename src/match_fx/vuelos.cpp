// Card flights: the flying card, the plain arc and the high flight through the middle of the
// screen, the centre reveal, the champion cut-in, entries, draws, departures, landings, followers,
// the ability flash and the small helpers the other effects share.
#include <algorithm>
#include <cmath>

#include "match/ficha.h"
#include "match/fondo_franjas.h"
#include "match/main_screen.h"
#include "match_fx/anim.h"
#include "match_fx/efectos.h"
#include "match_fx/vfx_ideal.h"
#include "platform/core/loop.h"
#include "platform/core/rng.h"
#include "platform/core/text.h"
#include "platform/fx/shaders.h"
#include "platform/gfx/image.h"
#include "platform/ui/tree.h"
#include "ui_kit/paleta.h"
#include "ui_kit/postfx.h"
#include "ui_kit/sonido.h"

namespace match_fx {

using platform::tr;
using platform::trf;

namespace {
constexpr float PI = 3.14159265f;
const Color BLANCO(1, 1, 1, 1);

// A veil over the whole window darkens every pixel at once: it fades in steps, on the frames the
// backdrop's tints take (match::PasoDelFondo), so that the frames between leave the window as it
// was instead of each drawing all of it again for a shade of difference.
void fundir_velo(ui::Control& velo, float meta, double dur) {
  ui::Control* v = &velo;
  // The step filter lives inside the lambda, which is mutable for that reason: each fade starts
  // with a fresh one. On the frames it turns down, the alpha keeps its last value.
  velo.create_tween()->tween_method<float>(
      [v, meta, paso = match::PasoDelFondo()](const float& a) mutable {
        if (paso.ahora(a, meta)) v->modulate.a = a;
      },
      velo.modulate.a, meta, dur);
}

// The shadow a landing card casts: black 0.8 at the centre, 0.45 at 0.55, clear at the edge.
const TexturePtr& tex_sombra_llegada() {
  // Built on the first call and shared by every shadow after that.
  static const TexturePtr t = [] {
    gfx::Image img(128, 128);
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) {
        // The half pixel measures from pixel centres. Corners lie beyond the radius of 64, about
        // 1.4 of it, and the cap at 1 makes them fully clear.
        float d = std::min(1.f, std::hypot(x + 0.5f - 64.f, y + 0.5f - 64.f) / 64.f);
        // Both slopes give 0.45 at d = 0.55, so no ring shows where they meet.
        float a = d < 0.55f ? 0.8f - 0.35f * d / 0.55f : 0.45f * (1.f - (d - 0.55f) / 0.45f);
        img.set_pixel(x, y, Color(0, 0, 0, a));
      }
    return gfx::Texture::from_image(std::move(img));
  }();
  return t;
}

float distancia(const Rect& a, const Rect& b) {
  return glm::length(a.center() - b.center());
}

int azar(int a, int b) {
  return platform::global_rng().randi_range(a, b);
}
float azarf(double a, double b) {
  return float(platform::global_rng().randf_range(a, b));
}
}  // namespace

// Waits t seconds frame by frame, on the real clock or on the loop's own, and tells whether layer
// and node are both still there. After a false the caller must not touch the node through a plain
// reference. With t at zero or less it answers at once without giving up a frame.
Task<bool> Efectos::durante(ui::Weak<ui::Node> n, double t, bool real) {
  ui::Weak<ui::Node> yo(this);
  auto& L = platform::loop();
  double t0 = real ? L.real_time() : L.time();
  // The small slack keeps rounding in the summed frame times from costing one more frame.
  while ((real ? L.real_time() : L.time()) - t0 < t - 1e-9) {
    co_await L.next_frame();
    // The layer may have been destroyed while this was suspended, so it is reached through the
    // weak pointer, and before anything else is looked at.
    if (!yo.valid() || !yo->is_inside_tree()) co_return false;
    if (!n.valid() || n->is_queued_for_deletion()) co_return false;
  }
  co_return yo.valid() && yo->is_inside_tree() && n.valid();
}

// Anchor for floating words: the middle of the card, a quarter of its height below the top edge.
Vec2 Efectos::_top(const Rect& r) {
  return {r.center().x, r.top() + r.size.y * 0.25f};
}

Imagen& Efectos::_tex_rect(TexturePtr tex) {
  return add<Imagen>(std::move(tex));
}

void Efectos::_pop_view(const std::string& key, float amount) {
  auto* v = vista(key);
  if (!v) return;
  // The scale works around the pivot, so it is set to the middle from the present size before each
  // pop; otherwise the card would grow out of another point.
  v->pivot = v->size() * 0.5f;
  // The view jumps to the larger scale and springs back to 1, passing it slightly because of the
  // Back curve. A key without a view does nothing.
  v->scale = {amount, amount};
  v->create_tween()->tween_property(&v->scale, Vec2(1, 1), 0.22).set_trans(ui::Trans::Back).set_ease(ui::Ease::Out);
}

void Efectos::_pop_view_carta(int uid, float amount) {
  // The first place that has a view wins, in the order zone, field, hand, so a card pops once.
  for (const char* l : {"zone", "field", "hand"})
    if (vista(clave(l, uid))) {
      _pop_view(clave(l, uid), amount);
      return;
    }
}

// ---- the plain arc

Task<void> Efectos::fly(TexturePtr tex0, TexturePtr tex1, Rect from, Rect to, double dur, double delay, bool trail,
                        std::string snd, float alto) {
  auto& v = add<Volador>();
  v.tex0 = tex0;
  // An empty second texture means that the card shows the same face all the way.
  v.tex1 = tex1 ? tex1 : tex0;
  v.poner(from);
  // The card can disappear during the waits below, so afterwards it is reached through this
  // pointer.
  ui::Weak<ui::Control> wv(&v);
  if (delay > 0) {
    // Hidden while it waits, or the card would lie at its starting place before its turn.
    v.hide();
    if (!co_await esperar(delay) || !wv.valid()) co_return;
    wv->show();
  }
  if (!snd.empty()) Sonido::play(snd, 0.f, 0.08f, 0.03);
  // A height of zero or more is used as given, and zero makes the flight flat. A negative one asks
  // for a height by distance: 325 px gives 0.5, a short hop is raised to 0.3, and from about 550
  // px on it stays at 0.85.
  float pico = alto >= 0 ? alto : std::clamp(distancia(from, to) / 650.f, 0.3f, 0.85f);
  // Compared with the stored face, not the parameter: an empty tex1 has been replaced by tex0 by
  // now and must not count as a turn.
  bool gira = tex0 != v.tex1;
  auto tw = v.create_tween();
  tw->set_parallel(true);
  Volador* pv = &v;
  // Place and height run side by side in separate tweens, so the easing of the path does not bend
  // the arc.
  tw->tween_method<float>([pv, from, to](const float& k) { pv->ir(k, from, to); }, 0.f, 1.f, dur)
      .set_trans(ui::Trans::Cubic)
      .set_ease(ui::Ease::InOut);
  tw->tween_method<float>(
      [pv, pico, gira](const float& k) {
        // Half a sine wave: zero at both ends and the full height at the halfway point, so the
        // card leaves and lands flat on the table.
        pv->altura = std::sin(PI * k) * pico;
        if (gira) pv->girar(k);
      },
      0.f, 1.f, dur);
  if (trail) _trail(v, dur);
  co_await esperar(dur);
  if (auto* x = wv.get()) x->queue_free();
}

// Leaves eight fading copies behind the card, spaced an eighth of the flight apart: a flight of
// 0.4 s drops one every 0.05 s. It runs beside the flight, and fly does not wait for it.
void Efectos::_trail(Volador& v, double dur) {
  ui::Weak<ui::Control> wv(&v);
  // The lambda captures nothing and takes what it needs as parameters. A coroutine keeps its
  // parameters in its own frame, whereas captures would be gone with the temporary lambda after
  // the first suspension.
  spawn([](Efectos* e, ui::Weak<ui::Control> w, double paso) -> Task<void> {
    for (int i = 0; i < 8; ++i) {
      if (!co_await e->esperar(paso)) co_return;
      auto* f = static_cast<Volador*>(w.get());
      // A card that landed early or was removed ends the trail.
      if (!f || f->is_queued_for_deletion()) co_return;
      // The copy shows the face that is up at this moment, so a trail can change from back to
      // front along the way.
      auto& g = e->_tex_rect(f->segunda && f->tex1 ? f->tex1 : f->tex0);
      g.set_rect(e->_node_rect(f));
      g.modulate = Color(0.6f, 0.9f, 1.0f, 0.5f);
      g.z_index = 7;
      g.create_tween()->tween_property(&g.modulate.a, 0.f, 0.28);
      e->_liberar_en(g, 0.28);
    }
  }(this, wv, dur / 8));
}

void Efectos::sombra_llegada(const Rect& to, double dur) {
  auto& s = add<Imagen>(tex_sombra_llegada());
  s.stretch = ui::Stretch::Scale;
  // First among the children means drawn first, so the shadow lies under the flying card.
  move_child(&s, 0);
  centrar(s, to.center() + Vec2(0, 8), to.size * 1.35f);
  // Starts wide and clear, then shrinks and darkens as the card comes down; it is darkest when the
  // card touches the table.
  s.scale = {1.7f, 1.7f};
  s.modulate.a = 0;
  auto tw = s.create_tween();
  tw->set_parallel(true);
  tw->tween_property(&s.scale, Vec2(1, 1), dur).set_trans(ui::Trans::Quad).set_ease(ui::Ease::In);
  tw->tween_property(&s.modulate.a, 1.f, dur).set_trans(ui::Trans::Quad).set_ease(ui::Ease::In);
  // Ends the parallel group: the fade below starts after both tweens above have finished. The
  // release time, dur + 0.12, counts on this order.
  tw->chain();
  tw->tween_property(&s.modulate.a, 0.f, 0.12);
  _liberar_en(s, dur + 0.12);
}

// ---- the high flight and the centre reveal

Task<void> Efectos::_vuelo_alto(TexturePtr tex0, TexturePtr tex1, Rect from, Rect mid, Rect to, double t1,
                                double espera, double t2, float alto, Color col, bool oscurecer) {
  // A local of the coroutine, so it ends with it on whichever path the flight finishes.
  Retencion hold(*this);
  auto& v = add<Volador>();
  v.tex0 = tex0;
  v.tex1 = tex1 ? tex1 : tex0;
  v.poner(from);
  ui::Weak<ui::Control> wv(&v);
  // Stays empty when no veil is made, and the later steps then skip the veil.
  ui::Weak<ui::Control> wvelo;
  if (oscurecer && full()) {
    auto& velo = add<Capa>(Color(0, 0.01f, 0.04f, 1));
    velo.set_anchors_preset(ui::Preset::FullRect);
    velo.z_index = 7;
    velo.modulate.a = 0;
    // The veil darkens over the same time as the climb, so the screen is dim when the card arrives
    // in the middle.
    fundir_velo(velo, 0.32f, t1);
    wvelo = ui::Weak<ui::Control>(&velo);
  }
  bool gira = tex0 != v.tex1;
  Volador* pv = &v;
  {
    auto tw = v.create_tween();
    tw->set_parallel(true);
    tw->tween_method<float>([pv, from, mid](const float& k) { pv->ir(k, from, mid); }, 0.f, 1.f, t1)
        .set_trans(ui::Trans::Cubic)
        .set_ease(ui::Ease::Out);
    tw->tween_property(&v.altura, alto, t1).set_trans(ui::Trans::Quad).set_ease(ui::Ease::Out);
    // The turn is over at 90 % of the climb, so the face can be read before the card comes to
    // rest. With t1 at 0.36 s that is about 0.32 s.
    if (gira)
      tw->tween_method<float>([pv](const float& k) { pv->girar(k); }, 0.f, 1.f, 0.9 * t1)
          .set_trans(ui::Trans::Sine);
  }
  // From here on v and pv are used just where sigue is true, since that result says the card still
  // exists.
  bool sigue = co_await durante(wv, t1);
  if (sigue) {
    // Sets the end state outright, so that the face shown does not depend on whether the last
    // tween step came before this wait ended.
    v.girar(1.f);
    v.segunda = true;
    v.vuelta = 1;
    if (full()) {
      destello(mid.center(), col.lerp(BLANCO, 0.3f), 1.5f * mid.size.y, 0.9 * espera, nullptr, 0, 0.55f);
      OpcionesBurst o;
      o.size = 0.35f;
      o.rect = mid.size * 0.25f;
      o.spread = 40;
      o.gravity = {0, -20};
      burst(mid.center(), col.lightened(0.3f), 16, 70, 0.9, o);
    }
    // While it is shown the card swells by a few pixels, far too slowly for a player to tell
    // twenty steps a second from every frame: it takes the backdrop's steps (match::PasoDelFondo).
    v.create_tween()
        ->tween_method<float>(
            [pv, desde = v.scale, paso = match::PasoDelFondo()](const float& k) mutable {
              // Starts from the scale the card had when the tween was made, so there is no jump.
              // From 1 it passes 1.015 at k = 0.5 and ends at 1.03.
              if (paso.ahora(k, 1.f)) pv->scale = glm::mix(desde, Vec2(1.03f, 1.03f), k);
            },
            0.f, 1.f, espera)
        .set_trans(ui::Trans::Sine);
    sigue = co_await durante(wv, espera);
  }
  if (sigue) {
    // The veil clears 0.1 s after the card has landed; its release 0.2 s after the landing leaves
    // room for that.
    if (auto* velo = wvelo.get()) fundir_velo(*velo, 0.f, t2 + 0.1);
    auto tw = v.create_tween();
    tw->set_parallel(true);
    tw->tween_method<float>([pv, mid, to](const float& k) { pv->ir(k, mid, to); }, 0.f, 1.f, t2)
        .set_trans(ui::Trans::Quad)
        .set_ease(ui::Ease::In);
    tw->tween_property(&v.altura, 0.f, t2).set_trans(ui::Trans::Quad).set_ease(ui::Ease::In);
    // Takes back the swelling, so the card lands at the exact size of its place.
    tw->tween_property(&v.scale, Vec2(1, 1), t2);
    co_await durante(wv, t2);
  }
  // Reached after a broken flight too, so neither the card nor the veil is left on screen.
  if (auto* x = wv.get()) x->queue_free();
  if (auto* velo = wvelo.get()) _liberar_en(*velo, 0.2);
}

Task<void> Efectos::presentar(TexturePtr tex0, TexturePtr tex, Rect from, Rect to, Color col, std::string snd) {
  Vec2 vp = size();
  // The shown card takes 44 % of the window height, at most 400 px, with a width of 0.716 of that.
  // A window 720 high gives about 317 x 227; one 1080 high reaches the limit, 400 x 286.
  float h = std::min(0.44f * vp.y, 400.f), w = 0.716f * h;
  Vec2 c = vp * 0.5f;
  // Shown over the battle zone when that has a place on screen, otherwise in the middle of the
  // window.
  if (main && main->battle_zone_panel) {
    Rect z = _node_rect(main->battle_zone_panel);
    if (!z.empty()) c = z.center();
  }
  // Keeps a tenth of the card's width free at both sides. The inner max matters in a narrow
  // window: std::clamp needs an upper bound no lower than the lower one.
  c.x = std::clamp(c.x, 0.6f * w, std::max(0.6f * w, vp.x - 0.6f * w));
  c.y = std::clamp(c.y, 0.55f * h, std::max(0.55f * h, vp.y - 0.55f * h));
  Sonido::play(snd, 0.f, 0.08f, 0.03);
  double d = dk();
  // Climb, display and descent take 0.36, 0.85 and 0.26 of the time factor, 1.47 in all.
  co_await _vuelo_alto(tex0, tex, from, {c - Vec2(w, h) * 0.5f, {w, h}}, to, 0.36 * d, 0.85 * d, 0.26 * d, 1.0f, col,
                       true);
}

// ---- the champion cut-in

namespace {
// The band's speed lines: each scrolls left across the band and starts again at its right edge.
class Lineas : public Forma {
 public:
  struct Linea {
    // Here v is the time of one pass in seconds, not a speed. The cut-in fills these fields by
    // position, so their order matters.
    float x, y, largo, grueso, alfa, v;
    // Zero marks a line that has not started yet; process looks for it.
    float vel = 0;  // px/s of the current pass
  };
  std::vector<Linea> lineas;
  Color col;
  // Not zero, because empezar divides by it; the real width is set after construction.
  float ancho = 1;
  Lineas() : Forma("Lineas") { set_process(true); }
  // The first pass takes v * (x + length) / width + 0.05 s, every later one v s.
  void empezar(Linea& l, bool primera) {
    // With a band of 1536, a line of 300 at x = 500 and v = 0.5, the first pass covers 800 px in
    // about 0.31 s, some 2577 px/s. Later passes cover 1836 px in 0.5 s, 3672 px/s.
    float dist = primera ? l.x + l.largo : ancho + l.largo;
    float dur = primera ? l.v * dist / ancho + 0.05f : l.v;
    // The floor on the time keeps a tiny v from giving a division by zero or an endless speed.
    l.vel = dist / std::max(0.05f, dur);
  }
  void process(double dt) override {
    for (auto& l : lineas) {
      // Started on the first frame rather than in the constructor, because lines and width are
      // filled in afterwards.
      if (l.vel <= 0) empezar(l, true);
      l.x -= float(dt) * l.vel;
      // The line must have left completely before it moves to the right edge. It starts again just
      // outside the band, so neither end pops in or out.
      if (l.x + l.largo < 0) {
        l.x = ancho;
        empezar(l, false);
      }
    }
  }
  void draw(DrawList& dl) override {
    for (auto& l : lineas) dl.rect({{l.x, l.y}, {l.largo, l.grueso}}, col.with_alpha(l.alfa));
  }
};

// A horizontal gradient through three stops (0, 0.55, 1), at an opacity.
class Banda : public Forma {
 public:
  Color c0, c1, c2;
  float alfa = 1;
  Banda() : Forma("Banda") {}
  void draw(DrawList& dl) override {
    Vec2 t = size();
    // Two quads meet at 55 % of the width and both use the middle colour there, so no seam shows.
    // The colours follow the order of the corners, clockwise from the top left.
    float m = 0.55f * t.x;
    const Vec2 a[4] = {{0, 0}, {m, 0}, {m, t.y}, {0, t.y}};
    const Color ca[4] = {c0.with_alpha(alfa), c1.with_alpha(alfa), c1.with_alpha(alfa), c0.with_alpha(alfa)};
    dl.polygon(a, ca);
    const Vec2 b[4] = {{m, 0}, {t.x, 0}, {t.x, t.y}, {m, t.y}};
    const Color cb[4] = {c1.with_alpha(alfa), c2.with_alpha(alfa), c2.with_alpha(alfa), c1.with_alpha(alfa)};
    dl.polygon(b, cb);
  }
};

// A cover that is opaque up to 0.14 of its width and fades out to its right end.
class Cubierta : public Forma {
 public:
  Color col;
  Cubierta() : Forma("Cubierta") {}
  void draw(DrawList& dl) override {
    Vec2 t = size();
    // At a width of 500 the first 70 px are solid and the other 430 fade. The gradient starts with
    // the full colour, so it joins the solid part without an edge.
    float m = 0.14f * t.x;
    dl.rect({{0, 0}, {m, t.y}}, col);
    const Vec2 p[4] = {{m, 0}, {t.x, 0}, {t.x, t.y}, {m, t.y}};
    const Color c[4] = {col, col.with_alpha(0), col.with_alpha(0), col};
    dl.polygon(p, c);
  }
};
}  // namespace

Task<void> Efectos::corte_adalid(int uid) {
  const auto* c = carta(uid);
  // Without a card or its picture there is no cut-in, and _enter carries on with the landing.
  if (!c) co_return;
  TexturePtr arte = match::CardView::art_texture(*c, juego());
  if (!arte) co_return;
  Retencion hold(*this);
  std::string id_ideal = vfx_ideal::ideal_de(c);
  // Golden tones for a champion whose Ideal has no colours of its own.
  Color claro = Color::hex("#fff1c0"), medio = Color::hex("#f2b632"), oscuro = Color::hex("#3a2400");
  if (const auto* k = vfx_ideal::colores(id_ideal)) claro = k->k0, medio = k->k1, oscuro = k->k2;
  Vec2 W = size();
  auto& capa = add<Forma>("CorteAdalid");
  capa.set_anchors_preset(ui::Preset::FullRect);
  capa.set_rect({{0, 0}, W});
  capa.z_index = 40;
  ui::Weak<ui::Control> wcapa(&capa);
  auto& dim = capa.add<Capa>(Color(0, 0, 0.02f, 1));
  dim.set_rect({{0, 0}, W});
  dim.modulate.a = 0;
  dim.create_tween()->tween_property(&dim.modulate.a, 0.62f, 0.2);

  // The band is 40 % of the window's height, at most 330 px, and a fifth wider than the window. At
  // 1280 px it runs from -128 to 1408, so its ends stay out of sight.
  float a = std::min(330.f, 0.4f * W.y), bw = 1.2f * W.x;
  auto& banda = capa.add<Forma>("Cinta");
  banda.set_rect({{-0.1f * W.x, (W.y - a) * 0.5f}, {bw, a}});
  // The illustration and the speed lines reach past the band and are cut off at its edges.
  banda.clip_contents = true;
  // With the pivot in the middle and no height at first, the band opens from its centre line; it
  // closes the same way.
  banda.pivot = {bw * 0.5f, a * 0.5f};
  banda.scale = {1, 0};
  banda.create_tween()->tween_property(&banda.scale, Vec2(1, 1), 0.22).set_trans(ui::Trans::Back).set_ease(ui::Ease::Out);
  auto& fondo = banda.add<Banda>();
  fondo.set_rect({{0, 0}, {bw, a}});
  fondo.alfa = 0.97f;
  fondo.c0 = oscuro.darkened(0.3f);
  fondo.c1 = oscuro.lerp(medio, 0.25f);
  fondo.c2 = medio.darkened(0.25f);

  // The illustration: 7 %..93 % across, 7.5 %..43.5 % down, at the band's height.
  Rect region{{0.07f * arte->width(), 0.075f * arte->height()}, {0.86f * arte->width(), 0.36f * arte->height()}};
  // Keeps the proportions of the cut-out at the band's height: from a picture of 716 x 1000 the
  // region is about 616 x 360, which at 330 px high becomes 564 wide. A region without height
  // falls back to a square.
  float aw = region.size.y > 0 ? a * region.size.x / region.size.y : a;
  auto& ilus = banda.add<ui::TextureRect>(arte);
  ilus.mouse_filter = ui::MouseFilter::Ignore;
  ilus.stretch = ui::Stretch::Scale;
  ilus.region = region;
  // The band begins a tenth of the window to the left, so the window's right edge is at 1.1 W in
  // the band's coordinates.
  float derecha = 1.1f * W.x + 60;  // 60 px beyond the band's visible right edge
  ilus.set_rect({{derecha - aw, 0}, {aw, a}});
  // Drifts 60 px to the left, exactly the part that stuck out, so it ends flush with the window's
  // edge and no gap opens behind it.
  tw_pos(*ilus.create_tween(), ilus, {derecha - aw - 60, 0}, 1.5);
  auto& cubierta = banda.add<Cubierta>();
  cubierta.col = oscuro.lerp(medio, 0.22f);
  // Covers the left half of the illustration and moves with the same distance and time, so the
  // picture's hard left edge stays hidden during the drift.
  cubierta.set_rect({{derecha - aw, 0}, {aw * 0.5f, a}});
  tw_pos(*cubierta.create_tween(), cubierta, {derecha - aw - 60, 0}, 1.5);

  auto& lineas = banda.add<Lineas>();
  lineas.set_rect({{0, 0}, {bw, a}});
  lineas.col = claro;
  lineas.ancho = bw;
  lineas.draw_material = aditivo();
  // The values follow the field order of Linea and leave vel at 0, so process starts each line.
  // The max keeps the range for y in order on a very low band.
  for (int i = 0; i < 14; ++i)
    lineas.lineas.push_back({azarf(0, bw), azarf(8, std::max(9.f, a - 12)), azarf(180, 620), azarf(2, 5),
                             azarf(0.12, 0.4), azarf(0.35, 0.8)});
  for (float y : {0.f, a - 5}) {
    auto& borde = banda.add<Capa>(claro);
    borde.set_rect({{0, y}, {bw, 5}});
    borde.blend = gfx::BlendMode::Add;
  }

  auto& nombre = banda.add<Texto>();
  // Translated first, then put in capitals by a function that knows UTF-8, since names can hold
  // accented letters.
  nombre.set_text(platform::utf8_upper(tr(std::string(c->nombre()))));
  nombre.font = P::deco();
  nombre.font_size = int(a * 0.3f);
  nombre.color = Color::hex("#fff6dc");
  nombre.outline_color = Color(0, 0, 0, 0.85f);
  nombre.outline_size = 12;
  nombre.h_align = ui::HAlign::Left;
  nombre.v_align = ui::VAlign::Top;
  nombre.set_rect({{0.2f * bw, 0.26f * a}, {bw * 0.8f, a * 0.4f}});
  nombre.modulate.a = 0;
  {
    auto tw = nombre.create_tween();
    tw->set_parallel(true);
    tw->tween_property(&nombre.modulate.a, 1.f, 0.2).set_delay(0.12);
    tw_pos(*tw, nombre, {0.14f * bw, 0.26f * a}, 1.4).set_trans(ui::Trans::Expo).set_ease(ui::Ease::Out);
  }
  auto& sub = banda.add<Texto>();
  sub.set_text(id_ideal.empty() ? tr("ADALID")
                                : trf("%s · %s", {tr("ADALID"), platform::utf8_upper(tr(id_ideal))}));
  sub.font = P::titulo();
  sub.font_size = int(a * 0.085f);
  sub.color = claro;
  sub.outline_size = 6;
  sub.h_align = ui::HAlign::Left;
  sub.v_align = ui::VAlign::Top;
  sub.set_rect({{0.165f * bw, 0.14f * a}, {bw * 0.8f, a * 0.15f}});
  sub.modulate.a = 0;
  sub.create_tween()->tween_property(&sub.modulate.a, 1.f, 0.2).set_delay(0.22);

  Sonido::play("dominio", -2.f);
  if (main && main->postfx) main->postfx->pulso(0.6f, 0.6);
  shake(5.f, 0.2f);

  // A false means the cut-in or the layer is gone, and there is nothing left to close.
  if (!co_await durante(wcapa, 1.25)) co_return;
  {
    auto tw = banda.create_tween();
    tw->tween_property(&banda.scale, Vec2(1, 0), 0.16).set_ease(ui::Ease::In).set_trans(ui::Trans::Quad);
    dim.create_tween()->tween_property(&dim.modulate.a, 0.f, 0.25);
  }
  // The band shuts in 0.16 s but the dimming takes 0.25 s, so the wait follows the longer one.
  // Freeing the parent then takes band, texts and dimming with it.
  co_await durante(wcapa, 0.25);
  if (auto* x = wcapa.get()) x->queue_free();
}

// ---- landings

void Efectos::land(const Rect& r, Color col) {
  double d = dk();
  anillo_simple(r.center(), col, 0.3f * r.size.x, 0.9f * r.size.x, 0.45 * d, 4);
  auto& f = add<Capa>(Color(1, 1, 0.95f, 0.55f));
  f.set_rect(r);
  f.z_index = 6;
  // Fades the colour's own alpha and is released when it reaches zero, leaving no invisible pane
  // over the card.
  f.create_tween()->tween_property(&f.col.a, 0.f, 0.25);
  _liberar_en(f, 0.25);
  OpcionesBurst o;
  o.spread = 80;
  o.gravity = {0, 160};
  o.size = 0.45f;
  // The dust rises from a thin strip along the card's foot, not from its middle.
  o.rect = Vec2(0.45f * r.size.x, 2);
  burst({r.center().x, r.bottom() - 4}, Color(0.95f, 0.88f, 0.7f, 1), 18, 120, 0.55, o);
}

void Efectos::golpe_suelo(const Rect& r, Color col) {
  if (!full()) return;
  double d = dk();
  Vec2 p{r.center().x, r.bottom() - 4};
  anillo(p, col.lightened(0.15f), 1.6f * r.size.x, 0.42 * d, 0.04f);
  // Two mirrored sprays, left and right, both tilted slightly upwards because y grows downwards.
  // The direction is normalised so that the tilt does not add speed.
  for (float lado : {-1.f, 1.f}) {
    OpcionesBurst o;
    o.dir = glm::normalize(Vec2(lado, -0.15f));
    o.spread = 18;
    o.gravity = {0, 220};
    o.size = 0.55f;
    o.damping = 120;
    burst(p, Color(0.85f, 0.8f, 0.7f, 0.8f), 12, 200, 0.55, o);
  }
  shake(4.f, 0.16f);
}

void Efectos::_columna(const Rect& r, Color col) {
  if (!full() || !on()) return;
  auto& c = add<Degradado>();
  c.vertical = true;
  c.col = col.with_alpha(0.75f);
  c.blend = gfx::BlendMode::Add;
  // The beam reaches from the top of the layer to 40 px below the card's centre. The max further
  // on keeps a height of at least 1 for a card beyond the top edge.
  float w = 0.9f * r.size.x, bajo = r.center().y + 40;
  c.set_rect({{r.center().x - w * 0.5f, 0}, {w, std::max(1.f, bajo)}});
  c.pivot = {w * 0.5f, std::max(1.f, bajo)};
  c.z_index = 6;
  // Opens from a fifth of its width in 0.12 s, then closes to nothing in 0.5 s. The release at
  // 0.62 s is the sum of both.
  c.scale = {0.2f, 1};
  auto tw = c.create_tween();
  tw->tween_property(&c.scale, Vec2(1, 1), 0.12).set_trans(ui::Trans::Quad);
  tw->tween_property(&c.scale, Vec2(0, 1), 0.5).set_trans(ui::Trans::Quad).set_ease(ui::Ease::In);
  _liberar_en(c, 0.62);
}

// ---- followers

void Efectos::seguir(const std::string& key, int index) {
  auto* v = vista(key);
  if (!v || !v->is_inside_tree()) return;
  // Gathered before anything moves, because taking children out shifts the indices this loop walks
  // over.
  std::vector<ui::Node*> nuevos;
  for (int i = std::max(0, index); i < child_count(); ++i) {
    ui::Node* ch = child(i);
    // Nodes about to be deleted are left alone, and so are other followers, which already belong
    // to a card.
    if (ch->is_queued_for_deletion() || dynamic_cast<Seguidor*>(ch)) continue;
    nuevos.push_back(ch);
  }
  if (nuevos.empty()) return;
  auto& s = add<Seguidor>();
  s.efx = this;
  s.key = key;
  s.base = _node_rect(v).pos;
  for (ui::Node* n : nuevos) {
    // Particles in layer coordinates would stay behind when the card moves; local ones go along
    // with their node.
    if (auto* p = dynamic_cast<platform::fx::ParticlesNode*>(n)) p->particles.set_local_coords(true);
    // remove_child hands back ownership and add_child takes it, so the node keeps one owner
    // throughout.
    if (auto own = remove_child(n)) s.add_child(std::move(own));
  }
}

// ---- entries

namespace {
// The landing sound of a card by its printed strength.
void sonido_caida(const engine::CardInst& c, float f, Efectos& efx, const engine::Game* g) {
  // Stronger cards land louder. Strength is held to 0..9, which puts a token between -7 and -0.7
  // dB and a card between -6 and +1.2 dB.
  float k = std::clamp(f, 0.f, 9.f);
  if (match::Ficha::pentagono_listo() && (c.is_unit() || c.is_adalid())) {
    Sonido::play(platform::fmt("ficha_cae%d", {azar(1, 2)}), -7.f + k * 0.7f, 0.08f, 0.03);
    std::string arte = g ? g->arte_path(c.uid) : std::string();
    std::string version = g ? g->nota_version_of(c.uid) : std::string();
    // Comes 0.14 s after the thud. The callback captures nothing, so it does not depend on the
    // card still being there.
    if (!match::Ficha::rareza_foil_de(c, arte, version).empty())
      efx.add_timer().start(0.14, [] { Sonido::play("ficha_foil", -9.f, 0.05f, 0.3); });
  } else {
    Sonido::play(platform::fmt("carta_cae%d", {azar(1, 3)}), -6.f + k * 0.8f, 0.08f, 0.03);
  }
}
}  // namespace

Rect Efectos::_destino(const EventoTablero& e) {
  Rect to = _live_rect(e.key);
  // No flight will follow, so the view is shown right away; otherwise it would stay hidden. The
  // empty rectangle tells the caller to stop.
  if (to.empty() || !carta(e.c)) {
    _unhide(e.key);
    return {};
  }
  return to;
}

// Brings a card to its place and then plays its landing. The event is taken by value, because the
// caller's copy may be gone by the time the coroutine resumes.
Task<void> Efectos::_enter(EventoTablero e) {
  Rect to = _destino(e);
  if (to.empty()) co_return;
  const auto* c = carta(e.c);
  double d = dk();
  // A card without a known origin rises from 80 px below its place.
  Rect from = e.from.empty() ? Rect{to.pos + Vec2(0, 80), to.size} : e.from;
  TexturePtr arte = match::CardView::art_texture(*c, juego());
  TexturePtr primera = e.flip ? match::CardView::back_texture(c) : arte;
  int human = main ? main->human : 0;
  // True for a card of the other player that arrives face down and turns over: it is shown in the
  // centre so that it can be read.
  bool revela = e.p != human && on() && e.flip;
  bool corte = c->is_adalid() && on() && full();
  Color col = _card_color(e.c);
  if (corte) {
    co_await corte_adalid(e.c);
    // The layer can leave the tree during a wait, so this is asked again before the work goes on.
    if (!is_inside_tree()) co_return;
  }
  const char* snd = e.veloz ? "veloz" : "card_draw";
  // A champion that has just had its cut-in skips the centre reveal, as it has been shown already,
  // and takes one of the shorter flights.
  if (revela && !corte) {
    co_await presentar(primera, arte, from, to, col, snd);
  } else if (e.soltada) {
    // A card dropped by hand has a short way to go: 0.2 s for 280 px, never under 0.12 or over
    // 0.26 before the time factor. It flies flat, without a sound or a turn.
    co_await fly(arte, arte, from, to, std::clamp(distancia(from, to) / 1400.0, 0.12, 0.26) * d, 0, false, "", 0);
  } else {
    // Shadow and flight get the same time, so the shadow is complete at the moment of contact.
    sombra_llegada(to, 0.42 * d);
    co_await fly(primera, arte, from, to, 0.42 * d, 0, e.veloz, snd);
  }
  if (!is_inside_tree()) co_return;
  // The real view comes back after the flying copy is gone, and it must be visible for the pop to
  // show.
  _unhide(e.key);
  _pop_view(e.key, 1.12f);
  // The landing's marks go on the card, not where a rebuild during the flight left its fresh view.
  if (!co_await _esperar_vistas()) co_return;
  Rect r = _live_rect(e.key);
  // If the view has no place at this moment, the landing is drawn where the flight ended.
  if (r.empty()) r = to;
  // Looked up again, since the game may have changed during the waits and the earlier pointer may
  // no longer hold.
  c = carta(e.c);
  if (!c) co_return;
  // Marks where the children of this landing begin. Nothing up to the call to seguir suspends, so
  // the children past this index come from this landing; a wait in between could let another
  // card's effects slip in.
  int n0 = child_count();
  Vec2 cen = r.center();
  float w = r.size.x;
  // Anything other than a unit with data lands with a strength of 2.
  float f = c->is_unit() && c->data ? float(c->data->fuerza) : 2.f;
  land(r, col);
  if (revela && !corte) golpe_suelo(r, col);
  Sonido::play("card_play");
  sonido_caida(*c, f, *this, juego());
  // Light units shake the screen a little, 2.6 at strength 4. From 7 on the heavier branch below
  // takes over, with 6.2 at strength 8.
  if (c->is_unit() && f < 7) shake(1.2f + 0.35f * f, 0.16f);
  if (c->is_adalid()) {
    _columna(r, GOLD);
    rayos(cen, GOLD, 300, 0.8);
    onda(cen, 600, 0.8, 0.025f, 0.2f);
    OpcionesBurst o;
    o.col2 = Color::hex("#f2b632");
    o.damping = 80;
    burst(cen, Color::hex("#fff3c4"), 50, 360, 0.9, o);
    shake(9.f, 0.35f);
    if (main && main->postfx) main->postfx->pulso(0.7f, 0.8);
  } else if (c->elite) {
    anillo_simple(cen, BLUE, 0.2f * w, 1.1f * w, 0.5 * d, 3);
    OpcionesBurst o;
    o.size = 0.4f;
    o.rect = r.size * 0.35f;
    o.spread = 40;
    burst(cen, Color::hex("#bfe8ff"), 22, 160, 0.6, o);
  }
  if (c->is_unit()) {
    destello(cen, col.lerp(BLANCO, 0.35f), 2 * w, 0.32 * d, nullptr, 0, 0.55f);
    if (f >= 7) {
      OpcionesBurst o;
      o.damping = 220;
      o.rect = r.size * 0.5f;
      burst(cen, Color(0.82f, 0.74f, 0.6f, 1), 22, 230, 0.6, o);
      shake(3.f + (f - 6) * 1.6f, 0.22f);
      onda(cen, 2.6f * w, 0.5, 0.012f, 0.08f);
    }
  }
  vfx_ideal::entrar(*this, r, *c);
  if (e.veloz) {
    flotar(_top(r), tr("¡VELOZ!"), Color::hex("#8fe8ff"), 24);
    OpcionesBurst o;
    o.dir = {-1, 0};
    o.spread = 12;
    o.size = 0.35f;
    o.rect = Vec2(4, 0.45f * r.size.y);
    burst(cen, Color::hex("#bff4ff"), 20, 260, 0.4, o);
  }
  // Must come last, so that the follower also picks up the effects of the Ideal and the quick
  // entry.
  seguir(e.key, n0);
}

// ---- draws

Task<void> Efectos::_draw_card(EventoTablero e) {
  Rect to = _destino(e);
  if (to.empty()) co_return;
  const auto* c = carta(e.c);
  double d = dk();
  int human = main ? main->human : 0;
  // The other player's draw ends with the back showing, so the card's face is not given away.
  TexturePtr fin = e.p == human ? match::CardView::art_texture(*c, juego()) : match::CardView::back_texture(c);
  TexturePtr primera = e.flip ? match::CardView::back_texture(c) : fin;
  // Without an origin the card grows out of its own place from half its size.
  Rect from = e.from.empty() ? Rect{to.pos, to.size * 0.5f} : e.from;
  if (e.mazo) {
    // Cards drawn together leave the deck one after another, 0.16 s apart before the time factor;
    // the first does not wait.
    if (e.i > 0 && !co_await esperar(e.i * 0.16 * d)) co_return;
    // Stays null without a screen or for a player outside 0 and 1. The lift then starts from the
    // event's own rectangle.
    match::PilaMazo* pila = main && e.p >= 0 && e.p < 2 ? main->deck_piles[std::size_t(e.p)] : nullptr;
    if (pila) pila->robar();
    Rect pr = pila ? _node_rect(pila) : from;
    if (pr.empty()) pr = from;
    // Your own card lifts upwards and the other player's downwards.
    Vec2 mueve = e.p == human ? Vec2(-6, -26) : Vec2(6, 26);
    // The lifted card is 8 % larger around the same centre, 0.54 being half of 1.08, and then
    // shifted. A pile of 100 x 140 gives 108 x 151.
    Rect alzada{pr.center() - pr.size * 0.54f + mueve, pr.size * 1.08f};
    auto& im = _tex_rect(primera);
    im.set_rect(pr);
    im.z_index = 8;
    {
      auto tw = im.create_tween();
      tw->set_parallel(true);
      tw_pos(*tw, im, alzada.pos, 0.16 * d).set_trans(ui::Trans::Sine).set_ease(ui::Ease::Out);
      tw->tween_value<Vec2>([&im] { return im.size(); }, [&im](const Vec2& s) { im.set_size(s); }, alzada.size,
                            0.16 * d);
    }
    bool vivo = co_await esperar(0.16 * d);
    im.queue_free();
    if (!vivo) co_return;
    // Just your own draws of up to three cards are shown large.
    if (e.p == human && on() && e.n <= 3) {
      Vec2 vp = size();
      float h = std::min(0.36f * vp.y, 330.f), w = 0.716f * h;
      // Places the cards in a row around the window's middle. With three cards of width w, the
      // offsets are -(w + 18), 0 and w + 18.
      Vec2 cen{vp.x * 0.5f + (float(e.i) - float(e.n - 1) * 0.5f) * (w + 18), 0.47f * vp.y};
      Sonido::play("card_draw", 0.f, 0.08f, 0.03);
      // Earlier cards are held longer to make up for their earlier start. Of three, the holds are
      // 0.74, 0.62 and 0.5; with the 0.16 between starts they set off for the hand only 0.04
      // apart, from left to right.
      co_await _vuelo_alto(primera, fin, alzada, {cen - Vec2(w, h) * 0.5f, {w, h}}, to, 0.34 * d,
                           (0.5 + 0.12 * (e.n - 1 - e.i)) * d, 0.3 * d, 0.8f, Color::hex("#9fd8ff"), false);
    } else {
      co_await fly(primera, fin, alzada, to, 0.5 * d, 0, false, "card_draw");
    }
  } else {
    // Here the spacing between cards goes in as the delay of fly, which hides the card until its
    // turn.
    co_await fly(primera, fin, from, to, 0.36 * d, e.i * 0.11 * d, false, "card_draw");
  }
  if (!is_inside_tree()) co_return;
  _unhide(e.key);
  _pop_view(e.key, 1.06f);
}

// ---- departures

std::unique_ptr<ui::Control> Efectos::fantasma_ficha(int uid, float lado) {
  const auto* c = carta(uid);
  auto f = std::make_unique<match::Ficha>();
  f->mouse_filter = ui::MouseFilter::Ignore;
  if (!c) return f;
  f->poner_carta(*c, juego());
  f->tex = match::CardView::art_texture(*c, juego());
  f->arcoiris = !f->arte.empty();
  f->set_custom_minimum_size({lado, lado});
  f->set_rect({{0, 0}, {lado, lado}});
  f->pivot = {lado * 0.5f, lado * 0.5f};
  if (c->is_adalid()) {
    f->borde = GOLD;
    f->grosor = 4;
  } else if (c->elite) {
    f->borde = Color::hex("#e3a93a");
  } else {
    f->borde = Color::hex("#aeb6c2");
  }
  return f;
}

namespace {
// A token ghost drawn off screen, so that the dissolve can eat its whole picture.
class FantasmaLienzo : public Forma {
 public:
  platform::fx::CanvasViewNode* lienzo = nullptr;
  ui::TextureRect* vista = nullptr;
  FantasmaLienzo(std::unique_ptr<ui::Control> ficha, float lado) : Forma("FantasmaFicha") {
    // The canvas is 1.3 times the token so that parts beyond its box are not cut off. A side of
    // 100 gives a canvas of 130 with a margin of 15 all round.
    float l = std::round(lado * 1.3f), m = (l - lado) * 0.5f;
    lienzo = &add<platform::fx::CanvasViewNode>(int(l), int(l));
    lienzo->set_position({-m, -m});
    // The token sits one margin inside the canvas and the picture one margin outside this node.
    // The two cancel out, and the token appears exactly over its box.
    ficha->set_position({m, m});
    lienzo->add_child(std::move(ficha));
    vista = &add<ui::TextureRect>(lienzo->texture());
    vista->mouse_filter = ui::MouseFilter::Ignore;
    vista->stretch = ui::Stretch::Scale;
    vista->set_rect({{-m, -m}, {l, l}});
  }
};
}  // namespace

void Efectos::_alma(Vec2 pos, Color col, Vec2 tam, double d) {
  if (!full() || !on()) return;
  auto& n = add<platform::fx::ParticlesNode>();
  n.name = "Alma";
  n.set_position(pos);
  auto& p = n.particles;
  p.reseed(platform::global_rng().next_u64());
  p.amount = postfx::n(26);
  p.lifetime = 1.1f;
  p.shape = platform::fx::EmissionShape::Rect;
  p.rect_extents = {0.18f * tam.x, 0.12f * tam.y};
  p.direction = {0, -1};
  p.spread = 12;
  p.speed = {60, 120};
  p.gravity = {0, -90};
  p.scale = {0.35f, 0.9f};
  p.texture = dot_tex;
  p.blend = gfx::BlendMode::Add;
  // Motes stay where they were born while the emitter climbs, which draws the trail; in local
  // coordinates the whole cloud would move as one block.
  p.set_local_coords(false);
  p.color_ramp.stops = {{0.f, Color(1, 1, 1, 0)}, {0.25f, col.with_alpha(0.95f)}, {1.f, col.darkened(0.3f).with_alpha(0)}};
  p.set_emitting(true);
  emisor(&n);
  tw_pos(*n.create_tween(), n, pos - Vec2(0, 0.9f * tam.y), 0.9 * d).set_trans(ui::Trans::Sine).set_ease(ui::Ease::Out);
  platform::fx::ParticlesNode* pn = &n;
  ui::Weak<ui::Node> w(pn);
  // Stops the emission when the climb ends. The weak pointer is asked first, because the node may
  // be gone before the timer fires.
  n.add_timer().start(0.9 * d, [w, pn] {
    if (w.valid()) pn->particles.set_emitting(false);
  });
  // The last motes live up to 1.1 s after the emission stops, so the node stays for 1.2 s more.
  _liberar_en(n, 0.9 * d + 1.2);
}

Task<void> Efectos::_leave(EventoTablero e) {
  if (e.from.empty()) co_return;
  const auto* c = carta(e.c);
  if (!c) co_return;
  double d = dk();
  Rect from = e.from;
  TexturePtr arte = match::CardView::art_texture(*c, juego());
  // An almost square origin, within 4 px, means a token on the board; a card is clearly taller
  // than wide.
  bool ficha = std::abs(from.size.x - from.size.y) < 4 && arte;
  ui::Control* g = nullptr;
  ui::TextureRect* superficie = nullptr;  // what the dissolve eats
  // A token bound for the graveyard is drawn through a canvas, since a material on one node would
  // not cover its separate parts. A token leaving otherwise just fades and needs no surface. A
  // card is a single image, so it is its own surface.
  if (ficha && e.grave) {
    auto& h = add<FantasmaLienzo>(fantasma_ficha(e.c, from.size.x), from.size.x);
    g = &h;
    superficie = h.vista;
  } else if (ficha) {
    g = static_cast<ui::Control*>(&add_child(fantasma_ficha(e.c, from.size.x)));
  } else {
    auto& im = _tex_rect(arte);
    g = &im;
    superficie = &im;
  }
  g->set_rect(from);
  g->pivot = from.size * 0.5f;
  g->z_index = 5;
  ui::Weak<ui::Control> wg(g);
  Vec2 cen = from.center();
  float w = from.size.x;
  if (e.grave) {
    Color k = _card_color(e.c);
    // Copied now, because the waits below may outlast the card's data; after them just the event
    // and these copies are used.
    bool sac = c->sacrificada;
    // Brighter than white at first, so the ghost flashes before it settles to its own colours.
    g->modulate = Color(2.2f, 2.2f, 2.2f, 1);
    g->create_tween()->tween_property(&g->modulate, Color(1, 1, 1, 1), 0.18);
    anillo(cen, sac ? Color::hex("#ff3b5c") : k.lightened(0.2f), 1.4f * w, 0.45 * d, 0.035f);
    OpcionesBurst o;
    o.tex = TEX_ESQUIRLA;
    o.col2 = k.darkened(0.5f);
    o.size = 0.55f;
    o.gravity = {0, 650};
    o.angular = 520;
    o.add = false;
    burst(cen, k.lightened(0.1f), 14, 380, 0.8, o);
    _alma(cen, sac ? Color::hex("#ff5a7a") : k.lightened(0.4f), from.size, d);
    vfx_ideal::morir(*this, from, *c);
    if (sac) {
      OpcionesChispas oc;
      oc.spread = 30;
      oc.gravity = {0, -260};
      chispas({cen.x, from.bottom()}, Color::hex("#ff3b5c"), Color::hex("#5a0018"), 30, 300, 0.7, nullptr, oc);
      flotar(_top(from), tr("¡SACRIFICIO!"), Color::hex("#ff6a85"), 24);
    }
    // A short freeze between the blow and the dissolve, so the flash is seen on the whole card.
    co_await congelar(0.06);
    if (!is_inside_tree() || !wg.valid()) co_return;
    Sonido::play("card_dust");
    // One time for the dissolve and, by fractions, for embers and smoke, which stop at 80 % and 60
    // % of it so that they thin out before the card has gone.
    double dis = 0.85 * d;
    MaterialPtr m;
    if (superficie) {
      if (ficha) {
        m = platform::fx::material("disolver_ficha");
        if (m) {
          m->set("tam", from.size);
          m->set("gris", 0.85f);
        }
      } else {
        m = platform::fx::material("disolver");
        if (m) {
          m->set("radio", 0.045f);
          m->set("aspecto", from.size.y / std::max(1.f, from.size.x));
        }
      }
      if (m) {
        // Set before the material is attached, so the first frame shows the picture whole.
        m->set("progreso", 0.f);
        superficie->draw_material = m;
        superficie->create_tween()
            ->tween_param<float>(m, "progreso", 1.f, dis)
            .set_trans(ui::Trans::Sine)
            .set_ease(ui::Ease::In);
      } else {
        // Without the shader the ghost fades over the same time, and the rest of the sequence
        // keeps its rhythm.
        superficie->create_tween()->tween_property(&superficie->modulate.a, 0.f, dis);
      }
    }
    OpcionesBurst brasas;
    brasas.col2 = k.darkened(0.35f);
    brasas.rect = Vec2(0.45f * w, 4);
    brasas.spread = 25;
    brasas.gravity = {0, -120};
    brasas.size = 0.45f;
    brasas.emit_for = 0.8 * dis;
    burst({cen.x, from.bottom() - 6}, k.lightened(0.35f), 52, 100, 1.1, brasas);
    OpcionesBurst humo;
    humo.rect = from.size * 0.4f;
    humo.spread = 40;
    humo.gravity = {0, -60};
    humo.size = 0.9f;
    humo.add = false;
    humo.emit_for = 0.6 * dis;
    burst(cen, Color(0.25f, 0.22f, 0.22f, 0.7f), 24, 50, 1.4, humo);
    bool vivo = co_await esperar(dis);
    // Comes before the test of the wait, so the ghost is removed even when the sequence stops
    // here.
    if (auto* x = wg.get()) x->queue_free();
    if (!vivo) co_return;
    // Called after the dissolve, so that it does not happen under a ghost still on screen.
    _quitar_hueco(e.c);
    auto* boton = main && e.owner >= 0 && e.owner < 2 ? main->grave_btns[std::size_t(e.owner)] : nullptr;
    Rect br = _node_rect(boton);
    if (!br.empty()) {
      OpcionesBurst o;
      o.size = 0.5f;
      o.emit_for = 0.4;
      // The emitter itself travels to the graveyard button while it gives off sparks. burst may
      // return null, and then nothing is moved.
      if (auto* p = burst(cen, Color(1, 0.7f, 0.3f, 1), 16, 30, 0.45, o))
        tw_pos(*p->create_tween(), *p, br.center(), 0.4 * d).set_trans(ui::Trans::Quad).set_ease(ui::Ease::In);
    }
    co_return;
  }
  if (e.agotada) {
    co_await _agotar(wg, from, e.owner, d);
  } else {
    // Other departures drift 30 px upwards while fading, with movement and fade side by side.
    auto tw = g->create_tween();
    tw->set_parallel(true);
    tw_pos(*tw, *g, from.pos - Vec2(0, 30), 0.45 * d);
    tw->tween_property(&g->modulate.a, 0.f, 0.45 * d);
    co_await esperar(0.45 * d);
  }
  if (auto* x = wg.get()) x->queue_free();
}

// ---- the ability flash

void Efectos::habilidad(int uid, engine::EffType tipo) {
  // Asks for effects to be on but not for full ones, unlike the column and the soul, so an ability
  // is marked at the lower level too.
  if (!on()) return;
  Rect r = card_rect(uid);
  // A card without a place on screen gets no flash and no sound.
  if (r.empty()) return;
  Color col = color_habilidad(tipo);
  double d = dk();
  Vec2 cen = r.center();
  float w = r.size.x;
  Sonido::play("buff", -6.f, 0.05f, 0.1);
  runa_(cen, col.lightened(0.15f), 2 * w, 0.8 * d);
  anillo(cen, col, 1.3f * w, 0.5 * d, 0.03f);
  destello(cen, col.lerp(BLANCO, 0.3f), 2.2f * w, 0.35 * d, nullptr, 0, 0.7f);
  OpcionesChispas o;
  o.size = 0.55f;
  chispas(cen, col.lightened(0.3f), col.darkened(0.3f), 18, 360, 0.5, nullptr, o);
  // Pops whichever view shows the card, on the board or in the hand.
  _pop_view_carta(uid, 1.1f);
  std::string nombre(engine::eff_name(tipo));
  // A type without a name still has its flash but no floating word.
  if (!nombre.empty()) flotar({cen.x, r.top() + 8}, nombre, col.lightened(0.2f), 22);
}

}  // namespace match_fx

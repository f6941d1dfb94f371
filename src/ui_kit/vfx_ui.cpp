/*
 * Builds short-lived additive lights under a parent control and hangs a tween or timer on each new
 * node to remove it. The glow, the sparks and the fan check the effects quality before adding
 * anything; the screen flash and the jitter go through `sacudidas`, which also asks for the shake
 * setting. The jitter adds no node: it moves the control it is given. The fan turns on every
 * `process`, but its drawing and its draw key read only the angle saved at the last slow-clock
 * step.
 */
#include "ui_kit/vfx_ui.h"

#include <cmath>
#include <typeinfo>

#include "platform/core/rng.h"
#include "platform/fx/nodes.h"
#include "platform/ui/containers.h"
#include "platform/ui/tween.h"
#include "player_data/ajustes.h"
#include "ui_kit/pasos.h"
#include "ui_kit/postfx.h"
#include "ui_kit/sprites.h"

namespace vfx_ui {

namespace ui = platform::ui;
using platform::gfx::DrawList;
using platform::gfx::Rect;

namespace {
constexpr float TAU = 6.2831853f;

// A picture drawn with additive light, scaled about its centre.
class Brillo : public ui::Control {
 public:
  Brillo(platform::gfx::TexturePtr t, Color c) : Control("Destello"), tex(std::move(t)), color(c) {
    mouse_filter = ui::MouseFilter::Ignore;
  }
  platform::gfx::TexturePtr tex;
  // `destello` tweens this alpha in place, so the fade needs no redraw logic of its own;
  // `Velo::color` is used the same way by `flash`.
  Color color;
  void draw(DrawList& dl) override {
    dl.push_blend(platform::gfx::BlendMode::Add);
    dl.texture_rect(tex, {{0, 0}, size()}, color);
    dl.pop_blend();
  }
};

class Velo : public ui::Control {
 public:
  explicit Velo(Color c) : Control("Flash"), color(c) { mouse_filter = ui::MouseFilter::Ignore; }
  Color color;
  void draw(DrawList& dl) override {
    dl.push_blend(platform::gfx::BlendMode::Add);
    dl.rect({{0, 0}, size()}, color);
    dl.pop_blend();
  }
};

bool sacudidas() { return Ajustes::temblor && postfx::calidad() >= 1; }
}  // namespace

void destello(ui::Control& padre, Vec2 pos, Color col, float lado, double dur) {
  if (postfx::calidad() == 0) return;
  auto& b = padre.add<Brillo>(sprites::tex("brasa"), col);
  b.set_position(pos - Vec2(lado, lado) * 0.5f);
  b.set_size({lado, lado});
  // With the pivot in the middle the glow grows outward from `pos`; with the default corner pivot
  // it would slide as it scales.
  b.pivot = {lado * 0.5f, lado * 0.5f};
  b.scale = {0.2f, 0.2f};
  auto tw = b.create_tween();
  // In parallel mode the delays count from the start. With dur 0.5 the glow reaches full size at
  // 0.2 s, starts fading at 0.15 s, and is dark and freed at 0.5 s.
  tw->set_parallel(true);
  tw->tween_property(&b.scale, Vec2(1, 1), 0.4 * dur).set_trans(ui::Trans::Quad).set_ease(ui::Ease::Out);
  tw->tween_property(&b.color.a, 0.f, 0.7 * dur).set_delay(0.3 * dur);
  tw->tween_callback([&b] { b.queue_free(); }).set_delay(dur);
}

void chispas(ui::Control& padre, Vec2 pos, Color col, int n, float vel, const OpcionesChispas& o) {
  if (postfx::calidad() == 0) return;
  auto& nodo = padre.add<platform::fx::ParticlesNode>();
  nodo.name = "Chispas";
  nodo.set_position(pos);
  auto& p = nodo.particles;
  p.reseed(platform::global_rng().next_u64());
  p.amount = postfx::n(n);
  p.lifetime = static_cast<float>(o.vida);
  p.one_shot = true;
  p.explosiveness = 0.92f;
  p.direction = o.dir;
  p.spread = o.abre;
  p.speed = {0.3f * vel, vel};
  p.gravity = o.grav;
  p.damping = {120, 120};
  p.scale = {0.2f, o.tam};
  p.color_ramp.stops = {{0.f, Color(1, 1, 1, 1)}, {0.3f, col}, {1.f, col.with_alpha(0.f)}};
  p.texture = sprites::tex(o.tex);
  p.blend = platform::gfx::BlendMode::Add;
  p.set_emitting(true);
  auto& t = nodo.add_timer();
  ui::Weak<ui::Node> w(&nodo);
  // The wait is the sparks' life plus 0.6 s, 1.3 s with the default options, so the last ones can
  // fade out. The weak pointer turns the callback into a no-op if the node has already gone.
  t.start(o.vida + 0.6, [w] {
    if (auto* x = w.get()) x->queue_free();
  });
}

void flash(ui::Control& padre, Color col, double dur) {
  if (!sacudidas()) return;
  auto& v = padre.add<Velo>(col);
  v.set_anchors_preset(ui::Preset::FullRect);
  auto tw = v.create_tween();
  tw->tween_property(&v.color.a, 0.f, dur);
  tw->tween_callback([&v] { v.queue_free(); });
}

void sacudir(ui::Control& n, float fuerza, double dur) {
  if (!sacudidas()) return;
  Vec2 p = n.position();
  // A whole number of 0.03 s steps (the small epsilon keeps 0.3 / 0.03 from landing on 9.999...).
  int pasos = static_cast<int>(dur / 0.03 + 1e-6);
  auto tw = n.create_tween();
  auto mover = [&n](const Vec2& v) { n.set_position(v); };
  Vec2 desde = p;
  auto& rng = platform::global_rng();
  // Each step aims at a random point around the starting position, and the reach shrinks linearly.
  // With fuerza 10 and 10 steps the first offset is up to 10 pixels per axis, the last up to 1.
  // Chaining `desde` to `hacia` keeps the path continuous.
  for (int i = 0; i < pasos; ++i) {
    Vec2 d{static_cast<float>(rng.randf_range(-1, 1)), static_cast<float>(rng.randf_range(-1, 1))};
    Vec2 hacia = p + d * fuerza * (1 - static_cast<float>(i) / pasos);
    tw->tween_method<Vec2>(mover, desde, hacia, 0.03);
    desde = hacia;
  }
  // One extra 0.03 s step brings the control back exactly to where it began, so a 0.3 s jitter
  // lasts 0.33 s.
  tw->tween_method<Vec2>(mover, desde, p, 0.03);
}

Abanico::Abanico() : Control("Abanico") {
  mouse_filter = ui::MouseFilter::Ignore;
  set_process(true);
}

void Abanico::process(double dt) {
  giro += static_cast<float>(0.35 * dt);
  if (auto p = pasos::paso(); p != paso_) {
    paso_ = p;
    visto_ = giro;
  }
}

bool Abanico::draw_key(ui::DrawKey& k) const {
  // A subclass may draw from state this key doesn't cover, so only an exact Abanico offers one.
  if (typeid(*this) != typeid(Abanico)) return false;
  k.add(col).add(radio).add(n).add(visto_).add(fuerza);
  return true;
}

void Abanico::draw(DrawList& dl) {
  dl.push_blend(platform::gfx::BlendMode::Add);
  Color centro = col.with_alpha(0.55f * fuerza), fuera = col.with_alpha(0.f);
  for (int i = 0; i < n; ++i) {
    float a = visto_ + TAU * i / n;
    // Half-width of a wedge: 0.10 to 0.34 of the spacing, so neighbours never touch. With 14
    // wedges, 25.7° apart, that is about 2.6° to 8.7°. The length swings between half and all of
    // `radio`.
    float w = (TAU / n) * (0.22f + 0.12f * std::sin(2 * visto_ + 1.7f * i));
    float L = radio * (0.75f + 0.25f * std::sin(1.3f * visto_ + 2.3f * i));
    const Vec2 pts[3] = {{0, 0}, Vec2(std::cos(a - w), std::sin(a - w)) * L, Vec2(std::cos(a + w), std::sin(a + w)) * L};
    const Color cs[3] = {centro, fuera, fuera};
    dl.polygon(pts, cs);
  }
  dl.pop_blend();
}

Abanico* abanico(ui::Control& padre, Vec2 pos, Color col, float radio) {
  if (postfx::calidad() == 0) return nullptr;
  auto& a = padre.add<Abanico>();
  a.set_position(pos);
  a.col = col;
  a.radio = radio;
  a.modulate.a = 0;
  a.create_tween()->tween_property(&a.modulate.a, 1.f, 0.35);
  return &a;
}

platform::gfx::MaterialPtr _suma() {
  auto m = std::make_shared<platform::gfx::Material>();
  m->blend = platform::gfx::BlendMode::Add;
  return m;
}

}  // namespace vfx_ui

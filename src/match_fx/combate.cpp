// Combat stagings (direct hit, challenge chain and beam, fury), the targeting line, the notice
// bubble, the protection effect, the button animation and the shader primitives (glint, shock
// ring, rune circle, spark streaks, the effect card image).
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "match/card_view.h"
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
#include "platform/ui/button.h"
#include "platform/ui/containers.h"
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
constexpr float TAU = 6.2831853f;
const Color BLANCO(1, 1, 1, 1);

float rad(float grados) {
  return grados * PI / 180.f;
}

// Counts a combat staging while it runs (the benchmark's busy frames).
struct EnCombate {
  // Tied to the scope, so the count also drops when a staging leaves early through co_return.
  int& n;
  explicit EnCombate(int& c) : n(c) { ++n; }
  ~EnCombate() { --n; }
};
}  // namespace

// ---- shader primitives

namespace {
// Returns null when the shader's material is not available, and callers then drop the effect. The
// square hangs from `parent` if given, otherwise from the effects layer; animating and freeing it
// is up to the caller.
CuadroShader* cuadro_shader(Efectos& efx, const char* shader, Vec2 pos, Vec2 lado, ui::Control* parent) {
  auto m = platform::fx::material(shader);
  if (!m) return nullptr;
  ui::Control& padre = parent ? *parent : static_cast<ui::Control&>(efx);
  auto& q = padre.add<CuadroShader>();
  q.name = shader;
  centrar(q, pos, lado);
  q.draw_material = m;
  return &q;
}
}  // namespace

void Efectos::destello(Vec2 pos, Color col, float lado, double dur, ui::Control* parent, float angulo,
                                    float pico) {
  if (!on()) return;
  // With the shake setting off the glint is softened too: a peak of 1.1 becomes 0.495.
  if (!Ajustes::temblor) pico *= 0.45f;
  auto* q = cuadro_shader(*this, "destello", pos, {lado, lado}, parent);
  if (!q) return;
  auto& m = q->draw_material;
  m->set("col", col);
  m->set("angulo", angulo);
  m->set("escala", 0.25f);
  m->set("fuerza", pico);
  m->set("largo", 0.6f);
  q->z_index = parent ? 2 : 7;
  auto tw = q->create_tween();
  tw->set_parallel(true);
  // Once nearly grown (the last of its growth is under a pixel a frame), a long glint only fades
  // and stretches its rays, slowly: that tail takes the backdrop's steps (match::PasoDelFondo), and
  // the frames between leave its square as it was.
  const bool largo = dur >= 0.5;
  // Shared by the three closures below: the scale's tween writes it and the other two read it. A
  // plain bool captured by value would leave each with its own copy, and the fade would never
  // learn that the growth had ended.
  auto creciendo = std::make_shared<bool>(true);
  auto paso_de = [m, largo, creciendo](const char* nombre, float meta, bool crece) {
    return [m, nombre, meta, largo, creciendo, crece, paso = match::PasoDelFondo()](const float& v) mutable {
      // Growth counts as over from 0.98. Until then every value is written on each frame;
      // afterwards a long glint writes just on the stepper's frames. A glint under 0.5 s is not
      // stepped at all.
      if (crece) *creciendo = v < 0.98f;
      if (largo && !*creciendo && !paso.ahora(v, meta)) return;
      m->set(nombre, v);
    };
  };
  tw->tween_method<float>(paso_de("escala", 1.f, true), 0.25f, 1.f, 0.25 * dur)
      .set_trans(ui::Trans::Expo)
      .set_ease(ui::Ease::Out);
  tw->tween_method<float>(paso_de("fuerza", 0.f, false), pico, 0.f, dur).set_trans(ui::Trans::Cubic).set_ease(ui::Ease::Out);
  tw->tween_method<float>(paso_de("largo", 1.4f, false), 0.6f, 1.4f, dur);
  _liberar_en(*q, dur);
}

void Efectos::anillo(Vec2 pos, Color col, float radio_final, double dur, float grosor, ui::Control* parent) {
  if (!on()) return;
  // The side and the end value of `radio` belong together: taken as a fraction of the side, 0.45 x
  // 2.2 = 0.99 of the radius asked for. The spare margin leaves room for the ring's thickness.
  float lado = 2.2f * radio_final;
  auto* q = cuadro_shader(*this, "anillo", pos, {lado, lado}, parent);
  if (!q) return;
  auto& m = q->draw_material;
  m->set("col", col);
  m->set("grosor", grosor);
  m->set("radio", 0.02f);
  m->set("fuerza", 1.4f);
  q->z_index = parent ? 2 : 6;
  auto tw = q->create_tween();
  tw->set_parallel(true);
  tw->tween_param<float>(m, "radio", 0.45f, dur).set_trans(ui::Trans::Cubic).set_ease(ui::Ease::Out);
  tw->tween_param<float>(m, "fuerza", 0.f, dur).set_trans(ui::Trans::Quad).set_ease(ui::Ease::In);
  _liberar_en(*q, dur);
}

// Null when the effects are off or the shader is missing. The node is freed after `dur`, so a
// caller must not hold the pointer longer than that without a weak reference.
CuadroShader* Efectos::runa_(Vec2 pos, Color col, float lado, double dur, ui::Control* parent) {
  if (!on()) return nullptr;
  auto* q = cuadro_shader(*this, "runa", pos, {lado, lado * 0.62f}, parent);
  if (!q) return nullptr;
  auto& m = q->draw_material;
  m->set("col", col);
  m->set("aparece", 0.f);
  m->set("giro", 0.f);
  q->z_index = -1;
  auto tw = q->create_tween();
  tw->set_parallel(true);
  tw->tween_param<float>(m, "aparece", 1.f, 0.3 * dur).set_trans(ui::Trans::Cubic).set_ease(ui::Ease::Out);
  tw->tween_param<float>(m, "giro", 2.2f, dur);
  // The fade waits 0.45 of the duration and takes the other 0.55, so it reaches zero just as the
  // node is freed.
  tw->tween_param<float>(m, "fuerza", 0.f, 0.55 * dur).from(1.3f).set_delay(0.45 * dur);
  _liberar_en(*q, dur);
  return q;
}

const TexturePtr& Efectos::tex_chispa() {
  // Built on first use and kept. Distance is measured in fractions of each side, so the round
  // falloff stretches into a slim 8 x 48 ellipse: alpha is about 0.87 at the pixels next to the
  // centre, and the clamp makes the corners fully clear.
  if (!_tex_chispa) {
    gfx::Image img(8, 48);
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 8; ++x) {
        float u = (x + 0.5f) / 8.f - 0.5f, v = (y + 0.5f) / 48.f - 0.5f;
        float d = std::sqrt(u * u + v * v) / 0.5f;
        img.set_pixel(x, y, Color(1, 1, 1, std::clamp(1.f - d, 0.f, 1.f)));
      }
    _tex_chispa = gfx::Texture::from_image(std::move(img));
  }
  return _tex_chispa;
}

// Null unless the full effects are on, so callers that use the node must test it. The node frees
// itself.
platform::fx::ParticlesNode* Efectos::chispas(Vec2 pos, Color col, Color col2, int amount, float speed, double life,
                                              ui::Control* parent, const OpcionesChispas& o) {
  if (!full() || !on()) return nullptr;
  ui::Control& padre = parent ? *parent : *this;
  auto& n = padre.add<platform::fx::ParticlesNode>();
  n.name = "Chispas";
  n.set_position(pos);
  n.z_index = parent ? 2 : 7;
  auto& p = n.particles;
  // Each burst takes its own seed from the global generator, so two raised together do not scatter
  // alike.
  p.reseed(platform::global_rng().next_u64());
  p.amount = std::max(1, amount);
  p.lifetime = float(life);
  p.one_shot = true;
  p.explosiveness = 0.95f;
  p.direction = o.dir;
  p.spread = o.spread;
  p.speed = {0.4f * speed, speed};
  p.damping = {0.9f * speed, 1.6f * speed};
  p.gravity = o.gravity;
  p.align_to_velocity = true;
  p.scale = {0.35f, o.size};
  p.color_ramp.stops = {{0.f, Color(1, 1, 0.95f, 1)}, {0.25f, col}, {1.f, col2.with_alpha(0)}};
  p.texture = tex_chispa();
  p.blend = gfx::BlendMode::Add;
  p.set_local_coords(false);
  p.set_emitting(true);
  // The 0.6 s past the particles' life covers those emitted slightly late, which would otherwise
  // vanish in mid-flight.
  _liberar_en(n, life + 0.6);
  emisor(&n);
  return &n;
}

// Builds the image without a parent: the caller adds it, places it and frees it. When the shader
// is missing the image still comes back, without a material, so callers must test `draw_material`
// before animating it.
std::unique_ptr<ui::TextureRect> Efectos::carta_vfx(int uid, Vec2 tam, Color aura_col) {
  const auto* c = carta(uid);
  auto im = std::make_unique<ui::TextureRect>(c ? match::CardView::art_texture(*c, juego()) : TexturePtr{});
  im->mouse_filter = ui::MouseFilter::Ignore;
  im->stretch = ui::Stretch::Scale;
  // The image is larger than the card, to leave the shader a margin for the aura: 0.22 of the
  // width on each side and 0.16 of the height. A 100 x 140 card gives an image of about 179 x 206
  // with the card in its middle.
  Vec2 s{tam.x / (1 - 2 * 0.22f), tam.y / (1 - 2 * 0.16f)};
  im->set_size(s);
  im->pivot = s * 0.5f;
  if (auto m = platform::fx::material("carta_vfx")) {
    m->set("pad", Vec2(0.22f, 0.16f));
    m->set("aspecto", tam.y / std::max(1.f, tam.x));
    m->set("aura_col", aura_col);
    m->set("semilla", float(platform::global_rng().randf() * 100));
    Color oro = Color::hex("#f2b632");
    m->set("marco_col", c && c->is_adalid() ? oro : aura_col.lerp(oro, 0.35f));
    m->set("aura", 0.f);
    m->set("x_rot", 0.f);
    im->draw_material = m;
  }
  return im;
}

// ---- the direct hit

Task<void> Efectos::direct_attack(int a, int seat) {
  // A copy of the card draws back, flies to the struck player's edge and returns, while the real
  // view stays hidden. Each way out after the hiding must show the view again. The caller gets
  // control back at the impact, not when the card is home.
  Rect ra = card_rect(a);
  if (ra.size.x <= 0 || !main) co_return;
  EnCombate en(_combates);
  double d = dk();
  int human = main->human;
  // A struck seat other than the human's is at the top, so the attack goes up and `dir` is -1.
  // Every offset and tilt below is multiplied by it to serve both directions.
  bool arriba = seat != human;
  ui::Control* orb = arriba ? static_cast<ui::Control*>(main->opp_life_orb) : main->my_life_orb;
  ui::Control* avatar = arriba ? static_cast<ui::Control*>(main->opp_avatar) : main->my_avatar;
  Rect mesa = _node_rect(main->mesa);
  // The impact points are set for a table 900 high, 26 from either edge. On a table 720 high the
  // scale is 0.8, and they fall 20.8 and 699.2 below its top.
  float s = mesa.size.y > 0 ? mesa.size.y / 900.f : 1.f;
  Vec2 golpe{ra.center().x, mesa.top() + (arriba ? 26.f : 874.f) * s};
  float dir = arriba ? -1.f : 1.f;
  Color col = _card_color(a);
  std::string key = clave("zone", a);
  _hide(key);
  auto img = carta_vfx(a, ra.size, col);
  auto& im = static_cast<ui::TextureRect&>(add_child(std::move(img)));
  Vec2 ts = im.size();
  // Centres are matched rather than corners, because the image carries the aura's margin around
  // the card.
  Vec2 casa = ra.center() - ts * 0.5f;
  im.set_position(casa);
  im.z_index = 9;
  ui::Weak<ui::Control> wim(&im);
  MaterialPtr m = im.draw_material;
  {
    auto tw = im.create_tween();
    tw->set_parallel(true);
    // First a step away from the target, tilted the opposite way to the strike, as a wind-up.
    tw_pos(*tw, im, casa - Vec2(0, 34 * dir), 0.16 * d).set_trans(ui::Trans::Sine);
    tw->tween_property(&im.scale, Vec2(1.12f, 1.12f), 0.16 * d);
    if (m) {
      tw->tween_param<float>(m, "aura", 1.3f, 0.16 * d);
      tw->tween_param<float>(m, "x_rot", -16.f * dir, 0.16 * d);
    }
  }
  OpcionesBurst rastro;
  rastro.size = 0.45f;
  burst(ra.center(), col.lightened(0.3f), 18, 60, 0.35, rastro);
  if (!co_await durante(wim, 0.16 * d)) {
    _unhide(key);
    co_return;
  }
  // Stops 0.18 of the card's height short of the impact point, on the attacker's side, so the
  // card's leading part meets the edge rather than its centre.
  Vec2 meta = golpe - Vec2(0, dir * 0.18f * ra.size.y) - ts * 0.5f;
  {
    auto tw = im.create_tween();
    tw->set_parallel(true);
    tw_pos(*tw, im, meta, 0.2 * d).set_trans(ui::Trans::Quad).set_ease(ui::Ease::In);
    tw->tween_property(&im.scale, Vec2(1.25f, 1.25f), 0.2 * d);
    if (m) tw->tween_param<float>(m, "x_rot", 22.f * dir, 0.2 * d);
  }
  if (!co_await durante(wim, 0.2 * d)) {
    _unhide(key);
    co_return;
  }
  // The impact.
  if (full()) frenar_tiempo(0.08, 0.07, 0.05);
  const auto* ca = carta(a);
  vfx_ideal::tajo(*this, golpe, 230, col.lightened(0.25f), 0, 0.3);
  destello(golpe, Color::hex("#ff6a4a"), 560, 0.4, nullptr, 0, 1.1f);
  anillo(golpe, col.lightened(0.2f), 260, 0.5, 0.03f);
  chispas(golpe, Color::hex("#ffb08a"), Color::hex("#7a0a05"), postfx::n(42), 820, 0.55);
  if (ca) vfx_ideal::golpe(*this, golpe, *ca, 1.2f);
  onda(golpe, 460, 0.55, 0.016f, 0.f);
  OpcionesBurst o;
  o.col2 = Color(0.6f, 0.05f, 0.05f, 1);
  o.size = 0.55f;
  // Pulls the sparks back towards the table, against the direction of the blow.
  o.gravity = {0, -260.f * dir};
  burst(golpe, Color(1, 0.45f, 0.3f, 1), 40, 380, 0.6, o);
  shake(24.f, 0.5f);
  if (main->postfx) main->postfx->pulso(0.35f, 0.4);
  Sonido::play("hit");
  if (avatar) {
    avatar->pivot = avatar->size() * 0.5f;
    // The resting place is read before the tween moves anything, and the last step returns to it.
    // The tints keep the avatar's own alpha, so a faded avatar does not turn opaque.
    Vec2 p0 = avatar->position();
    auto tw = avatar->create_tween();
    tw_pos(*tw, *avatar, p0 + Vec2(0, 12 * dir), 0.05);
    tw->parallel().tween_property(&avatar->modulate, Color(1.8f, 0.55f, 0.5f, avatar->modulate.a), 0.05);
    tw_pos(*tw, *avatar, p0 + Vec2(6, 12 * dir), 0.06);
    tw->parallel().tween_property(&avatar->modulate, Color(1, 1, 1, avatar->modulate.a), 0.35);
    tw_pos(*tw, *avatar, p0 + Vec2(-5, 12 * dir), 0.06);
    tw_pos(*tw, *avatar, p0, 0.08);
  }
  if (orb) {
    orb->pivot = orb->size() * 0.5f;
    auto tw = orb->create_tween();
    tw->tween_property(&orb->scale, Vec2(1.25f, 1.25f), 0.06);
    tw->parallel().tween_property(&orb->rotation, rad(12), 0.06);
    tw->tween_property(&orb->rotation, rad(-10), 0.08);
    tw->tween_property(&orb->rotation, 0.f, 0.07);
    tw->parallel().tween_property(&orb->scale, Vec2(1, 1), 0.15);
    // The text is fixed: this staging does not read how much life was lost.
    flotar(_node_rect(orb).center() + Vec2(34, 0), "-1", Color::hex("#ff4a3a"), 40, 0.05);
  }
  // The return runs on by itself; the caller goes on now.
  {
    auto tw = im.create_tween();
    tw->set_parallel(true);
    tw_pos(*tw, im, casa, 0.32 * d).set_trans(ui::Trans::Back).set_ease(ui::Ease::Out);
    tw->tween_property(&im.scale, Vec2(1, 1), 0.32 * d);
    if (m) {
      // Aura and tilt start from the values the outward flight ended on, 1.3 and 22 degrees.
      tw->tween_param<float>(m, "aura", 0.f, 0.32 * d).from(1.3f);
      tw->tween_param<float>(m, "x_rot", 0.f, 0.32 * d).from(22.f * dir);
    }
  }
  // The lambda captures nothing and takes all it needs as parameters: those are copied into the
  // coroutine, while captures would die with the temporary lambda at the first wait. The copy goes
  // before the real card is shown again. This return flight is no longer counted in `_combates`.
  spawn([](Efectos* e, ui::Weak<ui::Control> w, std::string k, double t) -> Task<void> {
    co_await e->durante(w, t);
    if (auto* x = w.get()) x->queue_free();
    e->_unhide(k);
  }(this, wim, key, 0.32 * d));
}

// ---- the challenge chain and beam

void Efectos::_release_ghost() {
  if (auto* g = _cadena_fantasma.get()) g->queue_free();
  _cadena_fantasma.reset();
  if (!_cadena_key.empty()) _unhide(_cadena_key);
  _cadena_key.clear();
}

namespace {
void volver_roja(ui::Control& fantasma) {
  // The tokens may sit at any depth inside the card view, so the whole subtree is walked, with a
  // stack instead of recursion. The red border and glow stay on; the tint is a flash that returns
  // to white.
  std::vector<ui::Node*> pila{&fantasma};
  while (!pila.empty()) {
    ui::Node* n = pila.back();
    pila.pop_back();
    if (auto* f = dynamic_cast<match::Ficha*>(n)) {
      f->roja = true;
      f->brillo = Color::hex("#ff2a1f").with_alpha(0.95f);
      f->borde = Color::hex("#ff3b30");
      f->grosor = 4;
    }
    for (auto& ch : n->children()) pila.push_back(ch.get());
  }
  auto tw = fantasma.create_tween();
  tw->tween_property(&fantasma.modulate, Color(1.8f, 0.55f, 0.5f, 1), 0.08);
  tw->tween_property(&fantasma.modulate, Color(1, 1, 1, 1), 0.3);
}
}  // namespace

// A chain hooks the challenged card, turns it red and drags a copy of it to the place `donde`
// gives. The copy stays there after the return, until `_release_ghost` or the timer below removes
// it.
Task<void> Efectos::desafio_cadena(int a, int t, std::function<Rect()> donde) {
  ui::Weak<ui::Node> yo(this);
  EnCombate en(_combates);
  co_await platform::loop().next_frame(2);
  // The layer may have gone during the two frames, so the weak reference is tested before any
  // member is touched. `donde` is called after them, to read the table as it stands by then.
  if (!yo.valid() || !is_inside_tree()) co_return;
  Rect destino = donde ? donde() : Rect{};
  Rect ra = card_rect(a), rt = card_rect(t);
  // Without both cards on screen there is nothing to drag, and the plain beam takes over; it
  // returns at once in the same case.
  if (ra.size.x <= 0 || rt.size.x <= 0) {
    co_await desafio_line(a, t);
    co_return;
  }
  // With no destination the copy goes beside the challenger, 70 to its right and at its size.
  if (destino.size.x <= 0) destino = {{ra.right() + 70, ra.top()}, ra.size};
  // The earlier copy must go before `_cadena_key` is overwritten, or the card it replaced would
  // stay hidden.
  _release_ghost();
  std::string propia;
  // The card may be shown in either of two places; the first key found is the one hidden. With
  // none, the copy appears and nothing is hidden.
  for (const char* l : {"field", "zone"})
    if (views.count(clave(l, t))) {
      propia = clave(l, t);
      break;
    }
  const auto* ct = carta(t);
  if (!ct) co_return;
  double d = dk();
  auto& g = add<match::CardView>();
  match::OpcionesCarta op;
  op.ficha = true;
  op.fw = int(std::lround(rt.size.x));
  g.setup(*ct, juego(), op);
  g.mouse_filter = ui::MouseFilter::Ignore;
  g.set_rect(rt);
  g.pivot = rt.size * 0.5f;
  g.z_index = 5;
  ui::Weak<ui::Control> wg(&g);
  // Kept in members rather than just here, so the copy can be released from outside this
  // coroutine.
  _cadena_fantasma = wg;
  _cadena_key = propia;
  if (!propia.empty()) _hide(propia);
  auto& cadena = add<match::Cadena>();
  cadena.set_rect({{0, 0}, size()});
  cadena.z_index = 6;
  cadena.a = ra.center();
  cadena.b = rt.center();
  cadena.prog = 0;
  ui::Weak<ui::Control> wc(&cadena);
  Sonido::play("desafio");
  cadena.create_tween()->tween_property(&cadena.prog, 1.f, 0.3 * d).set_trans(ui::Trans::Cubic).set_ease(ui::Ease::Out);
  if (!co_await durante(wc, 0.3 * d)) co_return;
  if (wg.valid()) volver_roja(g);
  anillo_simple(rt.center(), Color::hex("#ff3b30"), 0.25f * rt.size.x, 0.9f * rt.size.x, 0.4 * d, 5);
  OpcionesBurst o;
  o.size = 0.45f;
  burst(rt.center(), Color::hex("#ff5a40"), 26, 220, 0.5, o);
  if (wg.valid()) {
    auto tw = g.create_tween();
    tw->tween_property(&g.rotation, rad(-7), 0.07 * d);
    tw->tween_property(&g.rotation, rad(6), 0.08 * d);
    tw->tween_property(&g.rotation, 0.f, 0.07 * d);
  }
  if (!co_await esperar(0.3 * d)) co_return;
  if (wg.valid()) {
    match::Cadena* pc = wc.valid() ? &cadena : nullptr;
    ui::Weak<ui::Control> wc2 = wc;
    ui::Control* pg = &g;
    g.create_tween()
        ->tween_method<float>(
            [pg, pc, wc2, rt, destino](const float& v) {
              // Place and size move together in a line, with a hop of 18 at the middle and a swing
              // that dies out on arrival: at v 0.5 the rise is 18 and the angle 5 x -1 x 0.5 =
              // -2.5 degrees.
              Rect r{rt.pos + (destino.pos - rt.pos) * v, rt.size + (destino.size - rt.size) * v};
              pg->set_size(r.size);
              pg->set_position(r.pos - Vec2(0, 18 * std::sin(PI * v)));
              // The size changes on every step, so the pivot has to follow for the swing to stay
              // centred.
              pg->pivot = r.size * 0.5f;
              pg->rotation = rad(5 * std::sin(3 * PI * v) * (1 - v));
              // The chain's end repeats the same hop, so it stays hooked to the copy. The chain
              // may be freed before the copy, hence the test on each step.
              if (pc && wc2.valid()) pc->b = r.center() - Vec2(0, 18 * std::sin(PI * v));
            },
            0.f, 1.f, 0.6 * d)
        .set_trans(ui::Trans::Quad)
        .set_ease(ui::Ease::InOut);
  }
  if (!co_await esperar(0.6 * d)) co_return;
  shake(6.f, 0.2f);
  OpcionesBurst ol;
  ol.size = 0.4f;
  ol.gravity = {0, 300};
  burst(destino.center(), Color::hex("#ff5a40"), 22, 160, 0.45, ol);
  flotar(_top(destino), tr("¡DESAFÍO!"), Color::hex("#ff6a5a"), 30);
  Sonido::play("clash", -6.f);
  if (auto* c = wc.get()) {
    auto* pc = static_cast<match::Cadena*>(c);
    pc->create_tween()->tween_property(&pc->alfa, 0.f, 0.35 * d);
    _liberar_en(*pc, 0.35 * d);
  }
  _cadena_t = platform::loop().real_time();
  // Each chain takes a number, and its timer acts only while that number is the latest. Otherwise
  // the timer of an earlier chain would remove the copy of a later one before its time.
  int n = ++_cadena_n;
  add_timer().start(1.6, [this, n] {
    if (_cadena_n == n) _release_ghost();
  });
  // Shorter than the chain's 0.35 d fade, so the caller goes on while the chain is still going
  // out.
  co_await esperar(0.25 * d);
}

// The plain form of the challenge: a beam from one card to the other with a label halfway. It
// returns after 0.28 + 0.45 = 0.73 d, with the beam's fade still running. The label is translated
// here, so callers pass it untranslated.
Task<void> Efectos::desafio_line(int a, int t, std::string etiqueta) {
  Rect ra = card_rect(a), rt = card_rect(t);
  if (ra.size.x <= 0 || rt.size.x <= 0) co_return;
  EnCombate en(_combates);
  double d = dk();
  auto& b = add<Rayo>();
  b.set_rect({{0, 0}, size()});
  b.a = ra.center();
  b.b = rt.center();
  b.col = Color::hex("#ff3b30");
  b.z_index = 8;
  ui::Weak<ui::Control> wb(&b);
  b.create_tween()->tween_property(&b.prog, 1.f, 0.28 * d).set_trans(ui::Trans::Cubic).set_ease(ui::Ease::Out);
  if (!co_await esperar(0.28 * d)) co_return;
  flotar((ra.center() + rt.center()) * 0.5f, tr(etiqueta), Color::hex("#ff6a5a"), 30);
  Sonido::play("desafio");
  OpcionesBurst o;
  o.size = 0.45f;
  burst(rt.center(), Color::hex("#ff5a40"), 24, 200, 0.5, o);
  if (!co_await esperar(0.45 * d)) co_return;
  if (auto* x = wb.get()) {
    x->create_tween()->tween_property(&x->modulate.a, 0.f, 0.3 * d);
    _liberar_en(*x, 0.3 * d);
  }
}

// ---- fury

void Efectos::furia(int uid) {
  Rect r = card_rect(uid);
  if (r.size.x <= 0) return;
  double d = dk();
  Color col = Color::hex("#ff6a2e");
  flotar(_top(r), tr("¡FURIA!"), col, 32);
  Sonido::play("furia");
  anillo_simple(r.center(), col, 0.3f * r.size.x, 0.95f * r.size.x, 0.45 * d, 5);
  OpcionesBurst o;
  o.col2 = Color(0.9f, 0.1f, 0.05f, 1);
  o.rect = Vec2(0.45f * r.size.x, 4);
  o.spread = 18;
  // Negative gravity lifts the sparks from just above the card's lower edge, so they climb over it
  // like flames.
  o.gravity = {0, -160};
  o.size = 0.8f;
  o.emit_for = 1.1;
  burst({r.center().x, r.bottom() - 8}, Color(1, 0.85f, 0.3f, 1), 46, 120, 0.65, o);
  _tint_view(uid, Color(1.25f, 0.75f, 0.6f, 1));
}

// ---- the targeting line

namespace {
// The line from a card, or a point, to the pointer while a target is chosen. `process` settles the
// hovered option and the moving end, and `draw` paints from them. It hangs from the match screen
// and not from the effects layer, so it holds that layer weakly and converts its coordinates.
class LineaEnergia : public Forma {
 public:
  ui::Weak<Efectos> efx;
  int fuente = 0;
  Vec2 origen{0, 0};
  std::vector<int> opciones;
  int humano = 0;
  double t = 0;
  int _hover = 0;
  Vec2 _fin{0, 0};
  bool _primera = true;
  std::array<Vec2, 49> muestras{};

  LineaEnergia() : Forma("LineaEnergia") {
    z_index = 8;
    set_process(true);
  }
  // A card's rect in this line's coordinates (empty without one).
  Rect rect_de(int uid) const {
    if (!efx.valid()) return {};
    Rect r = efx->card_rect(uid);
    if (r.empty()) return r;
    // From the effects layer's coordinates to the screen's, then to this line's own.
    return {r.pos + efx->global_position() - global_position(), r.size};
  }
  Vec2 inicio() const {
    // A source of 0, or one whose card is not on screen, falls back to `origen`, which is given in
    // screen coordinates.
    if (fuente) {
      Rect r = rect_de(fuente);
      if (!r.empty()) return r.center();
    }
    return origen - global_position();
  }
  void process(double dt) override {
    t += dt;
    // With the effects layer gone no card can be located, so the options and the source are
    // dropped and the line just joins `origen` to the pointer.
    if (!efx.valid()) {
      opciones.clear();
      fuente = 0;
    }
    Vec2 raton = ui::tree().mouse_position() - global_position();
    Vec2 meta = raton;
    _hover = 0;
    for (int o : opciones) {
      Rect r = rect_de(o);
      // A margin of 6 makes cards easier to catch. Where options overlap, the first in the list
      // wins, and the line's end is drawn to that card's centre.
      if (!r.empty() && r.grown(6).has_point(raton)) {
        _hover = o;
        meta = r.center();
        break;
      }
    }
    // The first frame puts the end straight on its goal, so it does not sweep in from the corner.
    // After that it covers 35% of what is left on each frame: 100 away becomes 65, then about 42.
    if (_primera)
      _fin = meta;
    else
      _fin += (meta - _fin) * 0.35f;
    _primera = false;
  }
  bool propia(int uid) const {
    // A card that cannot be found counts as not one's own, and so is drawn in red.
    const auto* c = efx.valid() ? efx->carta(uid) : nullptr;
    return c && c->controller == humano;
  }
  void draw(DrawList& dl) override {
    const Color oro = Color::hex("#ffd75e"), cian = Color::hex("#3fd8ff"), rojo = Color::hex("#ff3b2e");
    Color col = _hover ? (propia(_hover) ? cian : rojo) : oro;
    float tt = float(t);
    for (int o : opciones) {
      Rect r = rect_de(o);
      if (r.empty()) continue;
      Color k = propia(o) ? cian : rojo;
      float f = o == _hover ? 1.f : 0.45f;
      // The card's horizontal place shifts the phase, so neighbouring rings do not beat together.
      float p = 0.5f + 0.5f * std::sin(4 * tt + 0.02f * r.left());
      float radio = 0.56f * std::max(r.size.x, r.size.y) + 4 * p;
      Vec2 c = r.center();
      dl.arc(c, radio, 1.2f * tt, 1.2f * tt + 0.8f * TAU, 40, k.with_alpha(0.55f * f), 3);
      dl.arc(c, radio + 7, -0.9f * tt, -0.9f * tt + 0.35f * TAU, 20, k.with_alpha(0.4f * f), 2);
    }
    Vec2 a = inicio(), b = _fin;
    float q = 0.5f + 0.5f * std::sin(6 * tt);
    dl.circle(a, 16 + 4 * q, col.with_alpha(0.18f), true, 24);
    dl.circle(a, 7, Color(1, 1, 1, 0.85f), true, 16);
    dl.arc(a, 20, 0, TAU, 32, col.with_alpha(0.75f), 2.5f);
    float dist = glm::length(b - a);
    // Under 24 there is no room for a curve and just the source's mark is drawn. This also keeps
    // the division below away from zero.
    if (dist < 24) return;
    Vec2 dirv = (b - a) / dist, normal(dirv.y, -dirv.x);
    // y grows downwards, so flipping a positive one makes the curve bow upwards whether the target
    // lies left or right.
    if (normal.y > 0) normal = -normal;
    // The bend is 22% of the distance, up to 120 (reached at about 545). A quadratic curve passes
    // at half its control point's height, so it rises 60 at most.
    Vec2 ctrl = (a + b) * 0.5f + normal * std::min(120.f, 0.22f * dist);
    for (int i = 0; i <= 48; ++i) {
      float u = float(i) / 48.f, v = 1 - u;
      Vec2 p = a * (v * v) + ctrl * (2 * u * v) + b * (u * u);
      // The curve's derivative, turned a quarter to give the direction of the ripple. A zero
      // length gets no ripple instead of a division by zero.
      Vec2 tan = (ctrl - a) * (2 * v) + (b - ctrl) * (2 * u);
      float l = glm::length(tan);
      Vec2 n = l > 0 ? Vec2(-tan.y, tan.x) / l : Vec2(0, 0);
      // The last factor is zero at both ends, so the ripple, up to 5 in the middle, never pulls
      // the line off its source or its tip.
      float ola = (3 * std::sin(22 * u - 14 * tt) + 2 * std::sin(9 * u + 7 * tt)) * std::sin(PI * u);
      muestras[std::size_t(i)] = p + n * ola;
    }
    // From wide and faint to thin and bright: the stacked passes make the glow around a white
    // core.
    dl.polyline(muestras, col.with_alpha(0.1f), 22, true, false, true);
    dl.polyline(muestras, col.with_alpha(0.28f), 11, true, false, true);
    dl.polyline(muestras, col.with_alpha(0.9f), 4.5f, true, false, true);
    dl.polyline(muestras, Color(1, 1, 1, 0.9f), 1.8f, true, false, true);
    for (int i = 0; i < 7; ++i) {
      // Seven beads evenly spaced along the line, each covering 0.9 of it per second; dropping the
      // whole part sends them back to the start. At 1 s bead 3 is at 0.43 + 0.9 = 1.33, hence
      // 0.33, sample 15. They shrink towards the ends, which hides the jump.
      float u = float(i) / 7.f + 0.9f * tt;
      u -= std::floor(u);
      Vec2 p = muestras[std::size_t(std::clamp(int(48 * u), 0, 48))];
      float s = std::sin(PI * u);
      dl.circle(p, 5 * s + 1.5f, col.with_alpha(0.35f * s), true, 12);
      dl.circle(p, 2.2f * s + 0.8f, Color(1, 1, 0.95f, 0.95f * s), true, 10);
    }
    if (_hover) {
      Rect r = rect_de(_hover);
      Vec2 c = r.center();
      float rr = 0.32f * std::min(r.size.x, r.size.y) + 3 * std::sin(8 * tt);
      dl.arc(c, rr, 0, TAU, 40, col.with_alpha(0.95f), 3);
      for (int k = 0; k < 4; ++k) {
        float an = 1.5f * tt + float(k) * PI / 2;
        Vec2 u(std::cos(an), std::sin(an));
        dl.line(c + u * 0.5f * rr, c + u * 1.45f * rr, Color(1, 1, 1, 0.9f), 2.5f);
      }
    } else {
      dl.circle(b, 9 + 2 * q, col.with_alpha(0.3f), true, 16);
      dl.circle(b, 4.5f, Color(1, 1, 1, 1), true, 12);
    }
  }
};
}  // namespace

void Efectos::start_energia(int fuente, const std::vector<int>& opciones, Vec2 origen) {
  // Ends the line in progress first, since `_energia` can follow just one.
  stop_energia();
  if (!main) return;
  auto& l = main->add<LineaEnergia>();
  l.efx = ui::Weak<Efectos>(this);
  l.fuente = fuente;
  l.origen = origen;
  l.opciones = opciones;
  l.humano = main->human;
  l.set_anchors_preset(ui::Preset::FullRect);
  l.set_rect({{0, 0}, main->size()});
  l.draw_material = aditivo();
  _energia = ui::Weak<ui::Control>(&l);
}

void Efectos::stop_energia() {
  auto* l = _energia.get();
  // The reference is dropped before the fade, so a line started during those 0.15 s is not
  // mistaken for the one going out.
  _energia.reset();
  if (!l) return;
  l->create_tween()->tween_property(&l->modulate.a, 0.f, 0.15);
  _liberar_en(*l, 0.15);
}

// ---- notices and protection

int Efectos::avisos_abiertos() {
  // Forgets the notices whose panels have gone before counting. `aviso_efecto` calls it for that
  // clearing alone.
  std::erase_if(_avisos, [](const auto& a) { return !a.panel.alive(); });
  return int(_avisos.size());
}

void Efectos::aviso_efecto(int uid, const std::string& texto, const std::vector<int>& objetivos) {
  if (!on()) return;
  Rect r = card_rect(uid);
  const auto* c = carta(uid);
  if (r.size.x <= 0 || !c) return;
  double d = dk();
  Color col = c->is_dominio() ? Color::hex("#c79bff") : _card_color(uid);
  Vec2 cen = r.center();
  anillo(cen, col.lightened(0.25f), 1.1f * r.size.x, 0.5 * d, 0.035f);
  destello(cen, col.lerp(BLANCO, 0.4f), 1.9f * r.size.x, 0.35 * d, nullptr, 0, 0.6f);
  _pop_view_carta(uid, 1.12f);
  for (int o : objetivos) {
    Rect ro = card_rect(o);
    if (ro.size.x > 0) anillo(ro.center(), col.lightened(0.35f), 0.9f * ro.size.x, 0.45 * d, 0.03f);
  }
  avisos_abiertos();
  auto& panel = add<ui::PanelContainer>();
  panel.name = "Aviso";
  panel.mouse_filter = ui::MouseFilter::Ignore;
  panel.z_index = 20;
  panel.style.bg = Color(0.06f, 0.07f, 0.14f, 0.94f);
  panel.style.set_border(2).set_radius(10);
  panel.style.border_color = col.lightened(0.2f);
  panel.style.content_left = panel.style.content_right = 12;
  panel.style.content_top = 6;
  panel.style.content_bottom = 7;
  panel.style.shadow_color = Color(0, 0, 0, 0.5f);
  panel.style.shadow_size = 8;
  std::string linea = platform::fmt("%s: %s", {std::string(c->nombre()), texto});
  auto& l = panel.add<ui::Label>(linea);
  l.autowrap = true;
  l.font = P::texto();
  l.font_size = 15;
  l.color = Color::hex("#f3ead2");
  float n = float(platform::utf8_length(linea));
  // The width grows with the text up to 320 and the label wraps beyond it: 20 characters ask for
  // 210, and the limit comes at 35.
  l.set_custom_minimum_size({std::min(320.f, 60 + 7.5f * n), 0});
  // Cards in the upper half get their notice below and the rest above, on the side with more room.
  bool abajo = cen.y < size().y * 0.5f;
  _avisos.push_back({ui::Weak<ui::Control>(&panel), r, abajo});
  // Invisible until it has been placed; its position is not known for two frames yet.
  panel.modulate.a = 0;
  // Reading time: 40 characters stay 2.6 s. Up to 16 characters it is 2 s, and from 80 on 3.6 s.
  double hold = std::clamp(1.6 + 0.025 * double(platform::utf8_length(texto)), 2.0, 3.6);
  spawn([](Efectos* e, ui::Weak<ui::Control> w, double hold) -> Task<void> {
    co_await platform::loop().next_frame(2);  // its size is known once laid out
    // The panel is a child of `e`, so finding it alive after the wait also means `e` is still
    // there.
    auto* p = w.get();
    if (!p) co_return;
    // A notice stands by its card, past the notices already placed on that side whatever their
    // heights. They are placed in the order they were raised, this one last, so the first
    // stands nearest its card.
    auto colocar = [e](Aviso& a) {
      auto* c = a.panel.get();
      Vec2 s = glm::max(c->size(), c->combined_minimum_size()), lim = e->size();
      const Rect& r = a.carta;
      // The inner max keeps the upper bound from falling below the lower, which std::clamp does
      // not allow, when the notice is wider than the window.
      float x = std::clamp(r.center().x - s.x * 0.5f, 8.f, std::max(8.f, lim.x - s.x - 8));
      float y = a.abajo ? r.bottom() + 8 : r.top() - s.y - 8;
      // Moving past one notice may run into another, so the pass repeats until nothing moves.
      // Below a card ending at 300 the first try is 308; with a notice from 308 to 348 already
      // there, it becomes 354.
      for (bool movida = true; movida;) {
        movida = false;
        for (auto& b : e->_avisos) {
          auto* q = b.panel.get();
          if (!q || q == c || !b.puesto || b.abajo != a.abajo) continue;
          Rect rq = q->rect();
          if (!Rect{{x, y - 6}, {s.x, s.y + 12}}.intersects(rq)) continue;
          // Only a move that changes the place counts: a notice just past another may still touch
          // it by a rounding error, and would be moved to the same place for ever.
          float ny = a.abajo ? rq.bottom() + 6 : rq.top() - s.y - 6;
          if (ny == y) continue;
          y = ny;
          movida = true;
        }
      }
      // The clamp comes after the stacking, so staying inside the window takes priority over
      // keeping notices apart.
      c->set_position({x, std::clamp(y, 6.f, std::max(6.f, lim.y - s.y - 6))});
      c->pivot = s * 0.5f;
      a.puesto = true;
    };
    for (auto& a : e->_avisos) {
      // An earlier notice whose own task has not run yet is placed here; that task then finds it
      // marked and leaves it where it is.
      if (a.panel.get() && !a.puesto) colocar(a);
      if (a.panel.get() == p) break;
    }
    p->scale = {0.9f, 0.9f};
    auto tw = p->create_tween();
    tw->tween_property(&p->modulate.a, 1.f, 0.15);
    tw->parallel().tween_property(&p->scale, Vec2(1, 1), 0.18).set_trans(ui::Trans::Back).set_ease(ui::Ease::Out);
    tw->tween_interval(hold);
    tw->tween_property(&p->modulate.a, 0.f, 0.35);
    // The opening lasts as long as its longer half, 0.18. With a hold of 2.6 the panel is freed
    // after 3.13 s, at the end of its fade.
    e->_liberar_en(*p, 0.18 + hold + 0.35);
  }(this, ui::Weak<ui::Control>(&panel), hold));
}

void Efectos::escudo(int uid, int fuente) {
  if (!on()) return;
  Rect r = card_rect(uid);
  if (r.size.x <= 0) return;
  double d = dk();
  Color col = Color::hex("#8ff0c8");
  Vec2 cen = r.center();
  float w = r.size.x;
  destello(cen, Color::hex("#e8fff4"), 2.4f * w, 0.45 * d, nullptr, 0, 1.0f);
  anillo(cen, col, 0.95f * w, 0.6 * d, 0.05f);
  anillo(cen, BLANCO, 0.7f * w, 0.4 * d, 0.03f);
  glifo(cen, "sello", col, 0.8f * w, 1.1);
  OpcionesChispas o;
  o.size = 0.5f;
  chispas(cen, col.lightened(0.3f), col.darkened(0.3f), 16, 260, 0.5, nullptr, o);
  flotar(_top(r), tr("¡NO CAE!"), col, 24);
  Sonido::play("buff", -4.f, 0.05f, 0.1);
  // A source of 0 means no card is behind the protection. One that is not on screen is passed over
  // too.
  if (fuente) {
    Rect rf = card_rect(fuente);
    if (rf.size.x > 0) {
      destello(rf.center(), col.lerp(BLANCO, 0.4f), 2.0f * rf.size.x, 0.4 * d, nullptr, 0, 0.8f);
      anillo(rf.center(), col, 1.1f * rf.size.x, 0.5 * d, 0.035f);
      _pop_view_carta(fuente, 1.12f);
    }
  }
}

// ---- the button animation

void Efectos::animar_boton(ui::Control& b, float amount) {
  // Call it once per button: each call connects another set of handlers. They hold a bare pointer
  // to the control, so `escalar` ignores one that has left the tree or is about to be freed.
  ui::Control* pb = &b;
  auto escalar = [pb](float s) {
    if (!pb->is_inside_tree() || pb->is_queued_for_deletion()) return;
    pb->pivot = pb->size() * 0.5f;
    pb->create_tween()
        ->tween_property(&pb->scale, Vec2(s, s), 0.1)
        .set_trans(ui::Trans::Sine)
        .set_ease(ui::Ease::Out);
  };
  auto desactivado = [pb] {
    // A control that is not a button has no such state and counts as enabled.
    auto* bt = dynamic_cast<ui::Button*>(pb);
    return bt && bt->disabled;
  };
  b.pivot = b.size() * 0.5f;
  // A layout change would leave the pivot off centre, and the button would grow to one side.
  b.resized.connect([pb] { pb->pivot = pb->size() * 0.5f; });
  b.mouse_entered.connect([escalar, desactivado, amount] {
    if (!desactivado()) escalar(amount);
  });
  // Not held back by the disabled state, so a button disabled while enlarged still returns to its
  // size.
  b.mouse_exited.connect([escalar] { escalar(1.f); });
  if (auto* bt = dynamic_cast<ui::Button*>(pb)) {
    bt->button_down.connect([escalar] {
      Sonido::play("ui_click");
      escalar(0.93f);
    });
    // Released over the button it returns to the hover size; released outside, to its normal one.
    bt->button_up.connect([escalar, pb, amount] { escalar(pb->is_hovered() ? amount : 1.f); });
  }
}

}  // namespace match_fx

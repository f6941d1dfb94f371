// The champions' dialogue before the match: both portraits rise onto the table, each realm plays
// as a muted clip over its half of the playmat, a "VS" ribbon springs up, and the exchange is
// spoken line by line in a bubble, each line with the speaker's own talk animation.
#include <algorithm>
#include <cmath>
#include <memory>

#include "match/mesa.h"
#include "match_fx/ceremonias.h"
#include "match_fx/retrato.h"
#include "platform/core/loop.h"
#include "platform/core/text.h"
#include "platform/fx/shaders.h"
#include "platform/gfx/texture.h"
#include "platform/ui/tree.h"
#include "platform/ui/tween.h"
#include "platform/video/video.h"
#include "player_data/perfil.h"
#include "ui_kit/paleta.h"
#include "ui_kit/sonido.h"

namespace match_fx {

using platform::tr;
using platform::gfx::DrawList;
using platform::gfx::StyleBox;

namespace {

using T = ui::Trans;
using E = ui::Ease;

// Fading to the same colour at zero alpha keeps the hue; fading to plain transparent black would
// darken it on the way.
Color sin_alfa(Color c) {
  c.a = 0;
  return c;
}

// A realm's muted looping clip, stretched over its rectangle and clipped to rounded corners.
class VideoReino : public ui::Control {
 public:
  explicit VideoReino(std::unique_ptr<platform::video::Clip> c) : ui::Control("Reino"), clip(std::move(c)) {
    mouse_filter = ui::MouseFilter::Ignore;
    // Asks for per-frame calls to `process`, which is where the clip advances.
    set_process(true);
  }
  std::unique_ptr<platform::video::Clip> clip;
  // Playback begins once the control is in the tree, not when it is built.
  void enter_tree() override {
    if (clip) clip->play();
  }
  void process(double) override {
    if (clip) clip->update(platform::loop().last_dt());
  }
  void draw(DrawList& dl) override {
    if (clip) dl.texture_rect(clip->texture(), {{0, 0}, size()});
  }
};

// The talk animation of one line: steps in order, "with" parts in parallel with the step before.
struct Habla {
  // The references and the tween's targets are not owned: the portrait's fields are written for as
  // long as the tween runs, so the tween is created from that same portrait.
  Ceremonias& cer;
  Retrato& r;
  Vec2 c;   // the speaker's centre on the layer
  float R;  // its circle's radius
  ui::TweenPtr tw;
  platform::Rng& rng;

  match::CapaEfectos* efx() const { return cer.main.efx; }
  // Appends one step to the sequence and returns the object, so that a whole animation reads as a
  // chain. The other step methods work the same way.
  Habla& escala(Vec2 s, double d, T t = T::Linear, E e = E::InOut) {
    tw->tween_property(&r.scale, s, d).set_trans(t).set_ease(e);
    return *this;
  }
  Habla& escala(float s, double d, T t = T::Linear, E e = E::InOut) { return escala(Vec2(s, s), d, t, e); }
  Habla& empuje(Vec2 v, double d, T t = T::Linear, E e = E::InOut) {
    tw->tween_property(&r.empuje, v, d).set_trans(t).set_ease(e);
    return *this;
  }
  Habla& fulgor(float v, double d) {
    tw->tween_property(&r.fulgor, v, d);
    return *this;
  }
  Habla& tinte(Color v, double d) {
    tw->tween_property(&r.tinte, v, d);
    return *this;
  }
  Habla& sin_tinte(double d) { return tinte(sin_alfa(r.tinte), d); }
  Habla& opacidad(float a, double d) {
    tw->tween_property(&r.modulate.a, a, d);
    return *this;
  }
  // Applies to the next step added: it starts together with the one before it instead of after it.
  Habla& con() {
    tw->parallel();
    return *this;
  }
  Habla& espera(double d) {
    tw->tween_interval(d);
    return *this;
  }
  Habla& hacer(std::function<void()> f) {
    tw->tween_callback(std::move(f));
    return *this;
  }
  // Effects at the centre (moved by `off`), as callbacks at this point of the sequence.
  std::function<void()> anillo(Color col, float desde, float hasta, float seg, float ancho, Vec2 off = {0, 0}) {
    // Returns a callback and draws nothing yet. It copies the centre, the radius and the layer
    // pointer, because this object is local to one line of the dialogue and a skip can end it
    // before the tween gets there. Radii are in units of the portrait's: 0.9 with R = 96 is 86.4.
    auto* e = efx();
    Vec2 p = c + off;
    float rr = R;
    return [e, p, col, desde, hasta, seg, ancho, rr] {
      if (e) e->ring(p, col, desde * rr, hasta * rr, seg, ancho);
    };
  }
  std::function<void()> rafaga(Color col, int n, float vel, float vida, float tam, Vec2 off = {0, 0}) {
    auto* e = efx();
    Vec2 p = c + off;
    return [e, p, col, n, vel, vida, tam] {
      match::OpcionesBurst o;
      o.size = tam;
      if (e) e->burst(p, col, n, vel, vida, o);
    };
  }
  std::function<void()> temblor(float fuerza, float seg) {
    auto* e = efx();
    return [e, fuerza, seg] {
      if (e) e->shake(fuerza, seg);
    };
  }
  // Only the pointer to the name is kept, so it has to be a string literal or something that lives
  // as long.
  static std::function<void()> sonido(const char* id, float db, float var = 0.05f) {
    return [id, db, var] { Sonido::play(id, db, var); };
  }
  // Jolts to random offsets of up to the given sizes, 0.04 s each.
  Habla& sacudidas(int desde, int hasta) {
    // One jolt for each size from `desde` down to `hasta`: (9, 3) gives seven, 0.28 s in all, and
    // a first number below the second gives none. The offsets are drawn now, while queuing. The
    // last one stays in place, so callers add a step back to zero.
    for (int m = desde; m >= hasta; --m) {
      Vec2 v(float(rng.randf_range(-m, m)), float(rng.randf_range(-m, m)));
      empuje(v, 0.04);
    }
    return *this;
  }
  Habla& junto(std::initializer_list<std::function<void()>> fs) {
    // An initializer_list does not own its elements, which die with the calling expression. The
    // callback runs later and needs this copy.
    std::vector<std::function<void()>> v(fs);
    return hacer([v] {
      for (auto& f : v) f();
    });
  }
};

Color hx(const char* s) {
  return Color::hex(s);
}

// The slash stroke over a portrait (`_tajo`): an arc of 17 points, widening, then fading.
class Tajo : public ui::Control {
 public:
  Tajo(Vec2 centro, float radio, float inclinacion, Color col)
      : ui::Control("TajoRetrato"), c_(centro), r_(radio), i_(inclinacion), col_(col) {
    mouse_filter = ui::MouseFilter::Ignore;
  }
  // Public because the tween in `tajo` widens it while the stroke is shown.
  float ancho = 10;
  void draw(DrawList& dl) override {
    std::vector<Vec2> pts;
    std::vector<float> anchos;
    std::vector<Color> cols;
    constexpr float PI = 3.14159265f;
    float cr = std::cos(0.6f * i_), sr = std::sin(0.6f * i_);
    for (int i = 0; i <= 16; ++i) {
      float k = float(i) / 16;
      // Sweeps from 1.05 to 1.95 pi, shifted by the slant. With y pointing down and no slant, that
      // is the upper side of the ellipse.
      float a = 1.05f * PI + 0.9f * PI * k + i_;
      // An ellipse of 1.5 by 0.9 radii, lowered by 0.55 radii so that the stroke crosses the
      // portrait: unslanted, its middle point lies 0.35 radii above the centre.
      Vec2 p(1.5f * r_ * std::cos(a), 0.9f * r_ * std::sin(a) + 0.55f * r_);
      pts.push_back(c_ + Vec2(p.x * cr - p.y * sr, p.x * sr + p.y * cr));
      // Tapers toward both tips: with `ancho` at 10 the stroke is 1 wide at the ends and 10 in the
      // middle.
      anchos.push_back(ancho * (0.1f + 0.9f * std::sin(PI * k)));
      Color col = col_;
      col.a *= 0.95f;
      cols.push_back(col);
    }
    dl.polyline_profile(pts, anchos, cols, true, true);
  }

 private:
  Vec2 c_;
  float r_, i_;
  Color col_;
};

// Adds a stroke that looks after itself: it widens to 18 in 0.08 s, fades in 0.35 s and then
// queues its own removal.
void tajo(ui::Control& capa, Vec2 c, float r, float inclinacion, Color col) {
  auto& t = capa.add<Tajo>(c, r, inclinacion, col);
  t.z_index = 2;
  t.draw_material = platform::fx::shared_additive();
  auto tw = t.create_tween();
  tw->tween_property(&t.ancho, 18.f, 0.08);
  tw->tween_property(&t.modulate.a, 0.f, 0.35);
  // The callback holds the stroke weakly and uses queue_free, since it runs from the stroke's own
  // tween, where immediate deletion would pull the node from under it.
  ui::Weak<Tajo> w(&t);
  tw->tween_callback([w] {
    if (auto* n = w.get()) n->queue_free();
  });
}

// Queues the speaker's animation on h.tw, chosen by champion id. The branches that shift or tint
// the portrait bring both back to nothing, and all of them leave it slightly enlarged, between
// 1.04 and 1.08, until the next line sets its scale anew.
void animar(Habla& h, ui::Control& capa) {
  const std::string& id = h.r.adalid;
  float R = h.R;
  if (id == "leonhart") {
    // Shrinks a little first so that the hit has something to spring from; sound, rings, sparks
    // and shake then fire on the same callback as the growth begins. The tint fades to its own
    // colour at zero alpha.
    h.escala(0.94f, 0.12, T::Sine)
        .junto({Habla::sonido("clash", -2), h.anillo(hx("#ffd27a"), 0.9f, 2.3f, 0.55f, 7),
                h.anillo(Color(1, 1, 1, 1), 0.8f, 1.7f, 0.4f, 3), h.rafaga(hx("#ffd27a"), 34, 260, 0.8f, 0.55f),
                h.temblor(7, 0.35f)})
        .escala(1.16f, 0.14, T::Back, E::Out)
        .con()
        .fulgor(1, 0.1)
        .con()
        .tinte(Color(1, 0.85f, 0.45f, 0.35f), 0.08)
        .sacudidas(9, 3)
        .empuje({0, 0}, 0.08)
        .con()
        .tinte(Color(1, 0.85f, 0.45f, 0), 0.3)
        .escala(1.06f, 0.3, T::Sine)
        .con()
        .fulgor(0.25f, 0.5);
  } else if (id == "thalyria") {
    Vec2 c = h.c;
    // The cuts are drawn later, from the tween, when the layer may already be gone.
    ui::Weak<ui::Control> wc(&capa);
    // The outer call fixes the slant while queuing; the function it returns draws the cut when its
    // turn comes.
    auto corte = [wc, c, R](float inc) {
      return [wc, c, R, inc] {
        if (auto* k = wc.get()) tajo(*k, c, R, inc, hx("#b56bff"));
      };
    };
    // A vanish and reappear: the portrait slides 18 to the left as it fades to 0.15, a callback
    // moves it to 18 on the right while it is barely visible, and it slides home as it fades back
    // in.
    h.opacidad(0.15f, 0.14)
        .con()
        .empuje({-18, 0}, 0.14)
        .hacer([&r = h.r] { r.empuje = {18, 0}; })
        .junto({Habla::sonido("card_draw", -3, 0.2f), corte(-0.6f), h.rafaga(hx("#5a1d8f"), 26, 120, 1.0f, 0.7f)})
        .opacidad(1, 0.12)
        .con()
        .empuje({0, 0}, 0.16, T::Back)
        .con()
        .tinte(Color(0.55f, 0.2f, 0.9f, 0.35f), 0.1)
        .espera(0.12)
        .hacer(corte(0.7f))
        .tinte(Color(0.55f, 0.2f, 0.9f, 0), 0.35)
        .con()
        .escala(1.06f, 0.25)
        .con()
        .fulgor(0.4f, 0.2);
  } else if (id == "solarion") {
    // The rings and sparks are raised by the same 16 as the portrait, so they stay centred on it
    // while it floats.
    Vec2 arriba(0, -16);
    h.empuje({0, -16}, 0.25, T::Sine)
        .con()
        .tinte(Color(0.75f, 0.5f, 1.0f, 0.3f), 0.2)
        .con()
        .fulgor(1, 0.2)
        .junto({Habla::sonido("buff", -4, 0.1f), h.anillo(hx("#b98cff"), 0.6f, 1.9f, 0.7f, 5, arriba),
                h.anillo(hx("#ffd27a"), 0.4f, 1.5f, 0.55f, 3, arriba), h.rafaga(hx("#c9a6ff"), 26, 150, 0.9f, 0.45f, arriba)})
        .espera(0.25)
        .empuje({0, 0}, 0.4, T::Sine)
        .con()
        .tinte(Color(0.75f, 0.5f, 1.0f, 0), 0.4)
        .con()
        .escala(1.06f, 0.3)
        .con()
        .fulgor(0.3f, 0.4);
  } else if (id == "marglotar") {
    // At once: the sound, three widening rings, a rising burst and a cold wash.
    auto tw2 = h.r.create_tween();
    // Parallel, so the delays of 0, 0.18 and 0.36 s all count from the same start. The rings and
    // the tint have tweens of their own, which lets them overlap the swaying queued on h.tw.
    tw2->set_parallel(true);
    // The trailing call plays the sound now instead of queuing it; the burst below does the same.
    Habla::sonido("card_draw", -4, 0.15f)();
    for (int k = 0; k < 3; ++k) tw2->tween_callback(h.anillo(hx("#6fd3ff"), 0.7f, 1.5f + 0.25f * float(k), 0.8f, 3)).set_delay(0.18 * k);
    h.rafaga(hx("#bdf0ff"), 22, 90, 1.3f, 0.4f, {0, 0.4f * R})();
    auto tw3 = h.r.create_tween();
    tw3->tween_property(&h.r.tinte, Color(0.4f, 0.8f, 1.0f, 0.25f), 0.2);
    tw3->tween_property(&h.r.tinte, Color(0.4f, 0.8f, 1.0f, 0), 0.6);
    // Two sways of two steps, 0.88 s in all, before the return to the centre.
    for (int i = 0; i < 2; ++i) h.empuje({-10, 4}, 0.22, T::Sine).empuje({10, -4}, 0.22, T::Sine);
    h.empuje({0, 0}, 0.2).con().escala(1.06f, 0.3);
  } else if (id == "rokar") {
    // Near the bottom of the circle, so the ring and the dust come from where the portrait lands.
    Vec2 suelo(0, 0.9f * R);
    // Slows down going up and speeds up coming down, past its place by 6. The impact is queued
    // right after the fall, so sound and shake meet the landing, followed by a wide, flat squash
    // that springs back.
    h.empuje({0, -26}, 0.22, T::Quad, E::Out)
        .empuje({0, 6}, 0.1, T::Quad, E::In)
        .junto({Habla::sonido("clash", -1, 0), h.temblor(10, 0.35f), h.anillo(hx("#c9a27a"), 0.5f, 2.2f, 0.6f, 6, suelo),
                h.rafaga(hx("#a08060"), 34, 200, 0.9f, 0.6f, suelo)})
        .escala(Vec2(1.12f, 0.92f), 0.08)
        .escala(1.06f, 0.25, T::Back)
        .con()
        .empuje({0, 0}, 0.25);
  } else if (id == "valkar") {
    // The last glow step is not joined with `con`, so it comes after the return and lets the peak
    // of 0.7 sink to 0.25.
    h.empuje({14, -22}, 0.16, T::Quad, E::Out)
        .junto({Habla::sonido("card_draw", -2, 0.2f), h.rafaga(hx("#e7c06a"), 28, 240, 1.0f, 0.55f),
                h.anillo(hx("#ffe3a0"), 0.8f, 1.8f, 0.45f, 4)})
        .empuje({0, 0}, 0.35, T::Back, E::Out)
        .con()
        .escala(1.08f, 0.2)
        .con()
        .fulgor(0.7f, 0.15)
        .fulgor(0.25f, 0.4);
  } else if (id == "pyroclast") {
    // Tint and growth come first, then the blast, and five shrinking jolts of 0.2 s in total.
    h.tinte(Color(1.0f, 0.45f, 0.1f, 0.45f), 0.1)
        .con()
        .escala(1.15f, 0.12, T::Back)
        .junto({Habla::sonido("clash", -2, 0.1f), h.temblor(8, 0.3f), h.anillo(hx("#ff7a2a"), 0.8f, 2.1f, 0.55f, 6),
                h.rafaga(hx("#ffb04a"), 40, 260, 1.0f, 0.5f), h.rafaga(hx("#ff3d1a"), 20, 140, 1.2f, 0.35f)})
        .sacudidas(7, 3)
        .empuje({0, 0}, 0.06)
        .tinte(Color(1.0f, 0.45f, 0.1f, 0), 0.4)
        .con()
        .escala(1.06f, 0.3);
  } else if (id == "viperion") {
    // Sound and both clouds start at once through the trailing calls, while the tint and the
    // swaying are queued. The tint holds through the sway and fades with the last step home.
    Habla::sonido("card_draw", -4, 0.3f)();
    h.rafaga(hx("#4fd36a"), 30, 110, 1.4f, 0.7f)();
    h.rafaga(hx("#1f6b2c"), 16, 70, 1.6f, 0.9f)();
    h.tinte(Color(0.3f, 0.9f, 0.4f, 0.3f), 0.2)
        .empuje({-12, -4}, 0.18, T::Sine)
        .empuje({12, -4}, 0.18, T::Sine)
        .empuje({-12, -4}, 0.18, T::Sine)
        .empuje({0, 0}, 0.2, T::Sine)
        .con()
        .tinte(Color(0.3f, 0.9f, 0.4f, 0), 0.5)
        .con()
        .escala(1.06f, 0.3);
  } else if (id == "glaciar") {
    // The frost gathers first: tint, growth and glow run together, and the chime with its ring
    // follows them.
    h.tinte(Color(0.8f, 0.93f, 1.0f, 0.45f), 0.35)
        .con()
        .escala(1.1f, 0.5, T::Sine)
        .con()
        .fulgor(1, 0.35)
        .junto({Habla::sonido("chime", -3, 0), h.anillo(hx("#dff4ff"), 0.9f, 2.0f, 0.8f, 4),
                h.rafaga(hx("#bfe9ff"), 30, 180, 1.0f, 0.45f)})
        .espera(0.3)
        .tinte(Color(0.8f, 0.93f, 1.0f, 0), 0.6)
        .con()
        .escala(1.05f, 0.4)
        .con()
        .fulgor(0.3f, 0.6);
  } else if (id == "gorak") {
    // Two equal beats of 0.3 s, each a dip, a swell, the hit and a short rest. The final size is
    // set once, after both.
    for (int i = 0; i < 2; ++i)
      h.escala(0.95f, 0.08)
          .escala(1.14f, 0.1, T::Back)
          .junto({Habla::sonido("clash", -3, 0.15f), h.temblor(6, 0.2f), h.anillo(hx("#9fd36a"), 0.8f, 1.9f, 0.45f, 5),
                  h.rafaga(hx("#8a6a3a"), 18, 170, 0.7f, 0.5f)})
          .espera(0.12);
    h.escala(1.06f, 0.25);
  } else {
    // Champions without an animation of their own get a ring in their portrait's colour and a
    // small swell.
    h.anillo(h.r.color, 0.9f, 1.6f, 0.5f, 4)();
    h.escala(1.1f, 0.15, T::Back).escala(1.04f, 0.2);
  }
}

}  // namespace

void Ceremonias::_cargar_dialogos() {
  // Loads once and keeps the result. If a load gives nothing usable, the next call tries again.
  if (_dialogos.is_object() && !_dialogos.empty()) return;
  _dialogos = cargar_dialogos();
}

// Plays the whole exchange and returns once the layer has left. The parameters are taken by value
// because the coroutine uses them after suspensions, when the caller's strings may be gone. With
// animation off, or no conversation for the pair, it ends before any layer is created.
Task<void> Ceremonias::dialogo(std::string id_izq, std::string id_der, Color col_izq, Color col_der) {
  if (!anima()) co_return;
  _cargar_dialogos();
  Conversacion conv = elegir_conversacion(_dialogos, id_izq, id_der, rng_);
  if (!conv.hay) co_return;
  // The number of this run. Reading timers compare it, so one left from an earlier dialogue cannot
  // advance this one.
  const int este = ++dialogos_;
  dialogo_saltado = false;
  Vec2 S = size();
  auto& capa = _capa(0.42f);
  ui::Weak<CapaCeremonia> wcapa(&capa);
  _entrar(capa);
  Rect mr = _mesa_rect();
  // Screen pixels per playmat unit. The positions below are in playmat units, multiplied by this
  // and added to the mat's corner.
  float esc = mr.size.x / match::MESA.x;
  float R = 96 * esc;
  _orbe_alfa(0, 0.3);

  // The realms, each over its half of the playmat.
  std::vector<ui::Weak<ui::Control>> videos;
  for (int lado = 0; lado < 2; ++lado) {
    const std::string& id = lado == 0 ? id_izq : id_der;
    auto clip = platform::video::Clip::open("assets/reinos/" + id + ".ogv");
    // A realm whose clip cannot be opened is simply left out; the dialogue goes on without it.
    if (!clip) continue;
    auto& v = capa.add<VideoReino>(std::move(clip));
    Vec2 tam = Vec2(1120, 356) * esc;
    // The clips are 356 high and start at 58 and 414, so the rival's ends exactly where the
    // human's begins.
    v.set_position(mr.pos + (lado == 0 ? Vec2(240, 414) : Vec2(240, 58)) * esc);
    v.set_size(tam);
    if (auto m = platform::fx::material("redondeo")) {
      m->set("tam", tam);
      m->set("radio", 30 * esc);
      // The colour's four channels serve as switches, and the two halves turn on opposite pairs.
      m->set("esquinas", lado == 0 ? Color(0, 0, 1, 1) : Color(1, 1, 0, 0));
      m->set("brillo", 0.82f);
      v.draw_material = m;
    }
    v.modulate.a = 0;
    v.create_tween()->tween_property(&v.modulate.a, 1.f, 0.6);
    videos.emplace_back(&v);
  }

  // The portraits: the human's below the middle line, the rival's above.
  Retrato* retratos[2] = {nullptr, nullptr};
  for (int lado = 0; lado < 2; ++lado) {
    const std::string& id = lado == 0 ? id_izq : id_der;
    auto& r = capa.add<Retrato>();
    r.adalid = id;
    std::string ruta = Perfil::tex_carta(id, "a");
    r.tex = ruta.empty() ? nullptr : platform::gfx::texture_cache::get(ruta);
    Vec2 ts = r.tex ? r.tex->size() : Vec2(0, 0);
    // Also called without a texture: the size is then zero and the last argument says so.
    r.recorte = recorte_de(_dialogos, id, ts.x, ts.y, r.tex != nullptr);
    r.color = lado == 0 ? col_izq : col_der;
    r.set_size({2 * R + 60, 2 * R + 110});
    // Scaling happens about the circle's centre, so the portrait does not drift when it grows or
    // shrinks.
    r.pivot = r.centro();
    Vec2 centro = mr.pos + (lado == 0 ? Vec2(800, 604) : Vec2(800, 226)) * esc;
    Vec2 sitio = centro - r.centro();
    // Both start out of sight, 40 beyond the edge. The rival's height is subtracted as well,
    // because a position marks the top edge.
    Vec2 desde = lado == 0 ? Vec2(sitio.x, S.y + 40) : Vec2(sitio.x, -40 - r.size().y);
    r.set_position(desde);
    auto tw = r.create_tween();
    if (lado == 1) tw->tween_interval(0.15);
    tw->tween_method<Vec2>([&r](const Vec2& p) { r.set_position(p); }, desde, sitio, 0.7)
        .set_trans(T::Back)
        .set_ease(E::Out);
    retratos[lado] = &r;
  }
  // The layer can go away during the waits below. The raw pointers may be used only after these
  // have been checked, with no suspension in between.
  ui::Weak<Retrato> wr[2] = {retratos[0], retratos[1]};
  // Resting centres worked out from the layout, not read from the portraits, which are still
  // moving: the rival's entrance takes 0.85 s and the first line can start after 0.7.
  Vec2 reposo[2];
  for (int lado = 0; lado < 2; ++lado)
    reposo[lado] = mr.pos + (lado == 0 ? Vec2(800, 604) : Vec2(800, 226)) * esc;

  // The "VS" ribbon on the middle line.
  float ancho_vs = 560 * std::max(esc, 0.6f);
  std::unique_ptr<ui::Control> cinta;
  // The ribbon comes from a factory that may not be set or may return nothing; a plain label takes
  // its place then.
  if (auto& fab = match::fabricas().cinta_anuncio) cinta = fab("VS", "", P::ORO, true, ancho_vs);
  ui::Control* vs = nullptr;
  if (cinta) {
    vs = &static_cast<ui::Control&>(capa.add_child(std::move(cinta)));
  } else {
    auto& l = _label(capa, "VS", P::deco(), 72, P::ORO, 10);
    l.set_size({ancho_vs, 118});
    vs = &l;
  }
  // A ribbon that reports no width gets the default size, since both the centring and the pivot
  // below depend on it.
  Vec2 tvs = vs->size().x > 0 ? vs->size() : Vec2(ancho_vs, 118);
  vs->set_size(tvs);
  vs->set_position(mr.pos + Vec2(800, match::MESA_MEDIO) * esc - tvs * 0.5f);
  vs->pivot = tvs * 0.5f;
  vs->scale = {0, 0};
  vs->create_tween()->tween_property(&vs->scale, Vec2(1, 1), 0.4).set_delay(0.6).set_trans(T::Back).set_ease(E::Out);
  Sonido::play("clash", -4);

  // The hint, the skip button, and a click anywhere else to go on.
  auto& pista = _label(capa, "Clic para continuar", P::texto(), 18, P::CREMA, 3);
  pista.modulate.a = 0.6f;
  pista.set_position({0, S.y - 60 - 13});
  pista.set_size({S.x, 26});
  auto& saltar = capa.add<ui::Button>(tr("Saltar ▸"));
  saltar.name = "Saltar";
  saltar.font = P::texto();
  saltar.font_size = 20;
  saltar.font_color = P::CREMA;
  saltar.cursor = ui::CursorShape::Hand;
  saltar.focus_mode = ui::FocusMode::None;
  StyleBox sn;
  sn.bg = Color(0.1f, 0.1f, 0.2f, 0.9f);
  sn.set_radius(18).set_border(2);
  sn.border_color = P::ORO_MEDIO;
  sn.content_left = sn.content_right = 18;
  sn.content_top = sn.content_bottom = 6;
  StyleBox sh = sn;
  sh.bg = Color(0.2f, 0.18f, 0.35f, 0.95f);
  saltar.style_normal = sn;
  saltar.style_hover = sh;
  saltar.style_pressed = sh;
  saltar.set_position({S.x - 170, S.y - 70});
  saltar.pressed.connect([this] {
    // Set before the signal, because emitting may resume the waiting dialogue at once and the loop
    // looks at this flag before the next line.
    dialogo_saltado = true;
    elegido.emit(Json("saltar"));
  });
  // The click, the skip button and the reading timer all wake the dialogue through `elegido`. The
  // loop ignores the value it receives; only the flag tells a skip from a step forward.
  capa.al_pulsar = [this] { elegido.emit(Json("siguiente")); };

  // Gives the portraits time to arrive. A skip pressed meanwhile is not lost, as its flag stops
  // the loop before the first line.
  co_await platform::loop().seconds(0.7);

  auto& globo = capa.add<Globo>();
  ui::Weak<Globo> wg(&globo);
  // 40 percent of the layer's width, up to 560: a layer 1000 wide gives 400, one 1920 wide stays
  // at 560.
  Vec2 tg(std::min(560.f, 0.4f * S.x), 150);
  globo.set_size(tg);
  globo.hide();
  globo.z_index = 3;

  for (const LineaDialogo& l : conv.lineas) {
    // Checked before each line because the wait at the end of the previous one may have outlived
    // the layer or its children.
    if (dialogo_saltado || !wcapa.alive() || !wr[0].alive() || !wr[1].alive() || !wg.alive()) break;
    int quien = l.derecha ? 1 : 0;
    Retrato& habla = *retratos[quien];
    Retrato& otro = *retratos[1 - quien];
    auto t1 = habla.create_tween();
    t1->set_parallel(true);
    t1->tween_property(&habla.activo, 1.f, 0.2);
    t1->tween_property(&habla.scale, Vec2(1, 1), 0.2);
    auto t2 = otro.create_tween();
    t2->set_parallel(true);
    t2->tween_property(&otro.activo, 0.f, 0.2);
    t2->tween_property(&otro.scale, Vec2(0.92f, 0.92f), 0.2);
    // Takes the resting centre, so rings and sparks appear at the portrait's place even if it is
    // still sliding in.
    Habla h{*this, habla, reposo[quien], R, habla.create_tween(), rng_};
    animar(h, capa);
    // The bubble by the speaker, its tail toward it.
    Vec2 c = reposo[quien];
    // Keeps the bubble 20 from both sides. The inner max matters on a narrow layer, because
    // std::clamp requires the upper bound not to be below the lower one.
    float x = std::clamp(c.x + 0.55f * R, 20.f, std::max(20.f, S.x - tg.x - 20));
    float y = std::clamp(c.y - R - 0.55f * tg.y, 10.f, std::max(10.f, S.y - tg.y - 10));
    globo.set_position({x, y});
    // The tail's place as a fraction of the bubble's width. Where the bubble is not held back by
    // an edge, R = 96 and a width of 560 give -0.034, which is raised to 0.06 so that the tail
    // stays on the bubble.
    globo.punta_x = std::clamp((c.x + 0.35f * R - x) / tg.x, 0.06f, 0.94f);
    globo.label->set_text(tr(l.texto));
    // The pivot is at the tail, on the bottom edge, so the bubble seems to grow out of the
    // speaker.
    globo.pivot = {globo.punta_x * tg.x, tg.y};
    globo.scale = {0.3f, 0.3f};
    globo.show();
    globo.create_tween()->tween_property(&globo.scale, Vec2(1, 1), 0.25).set_trans(T::Back).set_ease(E::Out);
    Sonido::play("card_play", -6, 0.1f);
    // Its reading time; the timer belongs to the layer and speaks only for this very line.
    int mia = ++linea_actual;
    // Grows with the length in characters, not bytes, so accents do not count twice: 40 characters
    // give 3.4 s.
    double lectura = 1.6 + 0.045 * double(platform::utf8_length(l.texto));
    // Timers are not cancelled. If a line of 3.4 s is clicked away after one second, its timer
    // still fires during the next line, finds another number in linea_actual and stays silent.
    capa.add_timer().start(lectura, [this, mia, este] {
      if (linea_actual == mia && dialogos_ == este && !dialogo_saltado) elegido.emit(Json("tiempo"));
    });
    co_await elegido.next();
    ++linea_actual;  // no line is current until the next one starts
  }
  // Also reached when the loop breaks off early; from here on no reading timer of this dialogue
  // matches.
  ++linea_actual;

  // Leaving.
  if (!wcapa.alive()) co_return;
  for (int lado = 0; lado < 2; ++lado) {
    // Each portrait is looked up again, as it may have been freed during the last wait.
    auto* r = wr[lado].get();
    if (!r) continue;
    // Each portrait leaves by the side it came from. Back with ease-in makes it pull back slightly
    // before it goes.
    Vec2 desde = r->position(), hasta = desde + Vec2(0, lado == 0 ? 700.f : -700.f);
    r->create_tween()
        ->tween_method<Vec2>([r](const Vec2& p) { r->set_position(p); }, desde, hasta, 0.45)
        .set_trans(T::Back)
        .set_ease(E::In);
  }
  for (auto& v : videos)
    if (auto* n = v.get()) n->create_tween()->tween_property(&n->modulate.a, 0.f, 0.4);
  if (main.boton_listo) {
    // Made from the tree, not the layer: this fade needs 0.7 s, while the layer is on its way out
    // in 0.45. Binding it to the button ties it to the node it changes.
    auto tw = ui::tree().create_tween();
    tw->bind_node(main.boton_listo);
    tw->tween_interval(0.3);
    tw->tween_property(*main.boton_listo, &main.boton_listo->modulate.a, 1.f, 0.4);
  }
  // Awaited, so the caller goes on only after the exit, which lasts as long as the portraits'
  // slide.
  co_await _salir(wcapa, 0.45);
}

}  // namespace match_fx

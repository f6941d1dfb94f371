// The overlay itself, its common pieces and the four opening ceremonies: the parity pick, the die,
// the toss announcement and the choice of the first cycle.
#include "match_fx/ceremonias.h"

#include <algorithm>
#include <cmath>

#include "match/mesa.h"
#include "platform/core/loop.h"
#include "platform/core/text.h"
#include "platform/fx/shaders.h"
#include "platform/ui/tree.h"
#include "platform/ui/tween.h"
#include "ui_kit/paleta.h"
#include "ui_kit/sonido.h"

namespace match_fx {

using platform::tr;
using platform::trf;
using platform::gfx::DrawList;
using platform::gfx::StyleBox;
using platform::gfx::Transform2D;

namespace {
constexpr float PI = 3.14159265f;
constexpr float TAU = 6.2831853f;
const Color DIM(0.02f, 0.02f, 0.06f, 1);

void lleno(ui::Control& c) {
  c.set_anchors_preset(ui::Preset::FullRect);
}
// Taking the floor away keeps the result in [0, 1) for negative input too: -0.25 gives 0.75.
// `fijo` depends on that, since its sine is negative for about half of the indices.
float frac(float x) {
  return x - std::floor(x);
}
// A fixed pseudo-random value in [0, 1) for an index: the same in every frame.
float fijo(float i) {
  return frac(std::sin(i * 12.9898f) * 43758.5453f);
}
}  // namespace

// ---- Ceremony layer

CapaCeremonia::CapaCeremonia(float oscuro) : ui::Control("Ceremonia") {
  // `Stop` on the layer keeps presses from the table below, while the veil passes them on so that
  // they reach the layer's own `gui_input`. `oscuro` is the veil's opacity, and `_entrar` later
  // reads it back from `dim`.
  lleno(*this);
  mouse_filter = ui::MouseFilter::Stop;
  Color c = DIM;
  c.a = oscuro;
  dim = &add<ui::ColorRect>(c);
  dim->name = "Velo";
  lleno(*dim);
  dim->mouse_filter = ui::MouseFilter::Pass;
}

// A left press or a touch is accepted even with no `al_pulsar` set, so a layer uses up the press
// either way.
void CapaCeremonia::gui_input(const ui::InputEvent& ev) {
  if (ev.is_press(ui::MouseButton::Left) || (ev.type == ui::InputEvent::Type::Touch && ev.pressed)) {
    ev.accept();
    if (al_pulsar) al_pulsar();
  }
}

// ---- The overlay

Ceremonias::Ceremonias(match::Main& m) : main(m) {
  // The overlay itself ignores the pointer, so with no ceremony open the table receives every
  // press. A ceremony blocks the table through the layer it adds, not through this control.
  lleno(*this);
  mouse_filter = ui::MouseFilter::Ignore;
  set_process(true);
  rng_.randomize();
}

void Ceremonias::enter_tree() {
  lleno(*this);
  set_offsets(0, 0, 0, 0);
}

// Follows the window's size from frame to frame and writes only on a change. `_capa` and
// `lanzar_dado` take their measures from this size, so it has to be right before a ceremony
// begins.
void Ceremonias::process(double) {
  Vec2 v = ui::tree().viewport_size();
  if (size() != v) {
    set_position({0, 0});
    set_size(v);
  }
}

// False also when there is no effects object, so code that has passed this test may use `main.efx`
// directly. The two choices do not ask it, because the game needs their answer even without
// animation.
bool Ceremonias::anima() const {
  return main.efx && main.efx->on();
}

// The table's rect in the overlay's own coordinates, which is what children placed in the overlay
// need. Without a table the whole overlay stands in for it.
Rect Ceremonias::_mesa_rect() const {
  if (!main.mesa) return {{0, 0}, size()};
  Rect g = main.mesa->global_rect();
  g.pos -= global_position();
  return g;
}

// Position and size are set by hand at once, because the callers pass `capa.size()` to `encajar`
// in the same step, before another frame runs.
CapaCeremonia& Ceremonias::_capa(float oscuro) {
  auto& c = add<CapaCeremonia>(oscuro);
  c.set_position({0, 0});
  c.set_size(size());
  return c;
}

// The text goes through `tr` here, so callers pass the source text. Titles put together from
// translated parts, such as the die's, create their label directly instead.
ui::Label& Ceremonias::_label(ui::Control& padre, const std::string& texto, platform::gfx::FontPtr fuente, int tam,
                              Color col, float contorno) {
  auto& l = padre.add<ui::Label>(tr(texto));
  l.font = std::move(fuente);
  l.font_size = tam;
  l.color = col;
  l.outline_size = contorno;
  l.outline_color = Color(0, 0, 0, 0.85f);
  l.h_align = ui::HAlign::Center;
  l.v_align = ui::VAlign::Center;
  l.mouse_filter = ui::MouseFilter::Ignore;
  return l;
}

// The tween comes from the tree, not from the button it fades, so it is bound to the button whose
// opacity it writes.
void Ceremonias::_orbe_alfa(float alfa, double dur) {
  if (!main.boton_listo) return;
  auto tw = ui::tree().create_tween();
  tw->bind_node(main.boton_listo);
  tw->tween_property(*main.boton_listo, &main.boton_listo->modulate.a, alfa, dur);
}

// Fades the layer in from nothing. A veil of 0.5 or more also hides the ready button and marks the
// layer, so that `_salir` knows to bring the button back. The choices use 0.78 and are marked; the
// die's layer, at 0.45, does not come through here and leaves the button alone.
void Ceremonias::_entrar(CapaCeremonia& capa) {
  capa.modulate.a = 0;
  auto tw = capa.create_tween();
  tw->tween_property(&capa.modulate.a, 1.f, 0.25);
  if (capa.dim && capa.dim->color.a >= 0.5f) {
    capa.marcada = true;
    _orbe_alfa(0, 0.2);
  }
}

// Takes a weak handle because the layer may be gone by the time the fade ends, hence the second
// check after the wait. The button's return and the layer's fade run side by side over the same
// `dur`, and the caller resumes when the fade is done.
Task<void> Ceremonias::_salir(ui::Weak<CapaCeremonia> capa, double dur) {
  if (!capa.alive()) co_return;
  if (capa->marcada) _orbe_alfa(1, dur);
  auto tw = capa->create_tween();
  tw->tween_property(&capa->modulate.a, 0.f, dur);
  co_await tw->done();
  if (capa.alive()) capa->queue_free();
}

// ---- Parity

ui::Button& Ceremonias::_opcion(ui::Control& padre, const std::string& titulo, const std::string& detalle, Color col,
                                bool valor) {
  // Builds one parity card. Its labels and their box ignore the pointer, so the whole card acts as
  // a single button, and a press sends `valor` through `elegido` to the waiting `elegir_paridad`.
  auto& b = padre.add<ui::Button>();
  b.set_custom_minimum_size({300, 210});
  b.cursor = ui::CursorShape::Hand;
  b.focus_mode = ui::FocusMode::None;
  StyleBox normal;
  normal.bg = col.darkened(0.72f);
  normal.set_radius(16).set_border(3);
  normal.border_color = P::ORO_MEDIO;
  normal.shadow_color = Color(0, 0, 0, 0.55f);
  normal.shadow_size = 14;
  normal.shadow_offset = {4, 8};
  StyleBox encima = normal;
  encima.set_border(4);
  encima.border_color = P::ORO;
  encima.bg = normal.bg.lightened(0.12f);
  encima.shadow_color = Color(P::ORO.r, P::ORO.g, P::ORO.b, 0.4f);
  encima.shadow_size = 22;
  encima.shadow_offset = {0, 0};
  b.style_normal = normal;
  b.style_hover = encima;
  b.style_pressed = encima;
  b.style_focus = StyleBox{};
  b.style_focus->draw_center = false;
  auto& col_v = b.add<ui::VBoxContainer>();
  lleno(col_v);
  col_v.alignment = ui::Alignment::Center;
  col_v.mouse_filter = ui::MouseFilter::Ignore;
  _label(col_v, titulo, P::titulo(), 62, P::ORO);
  _label(col_v, detalle, P::texto(), 24, col.lightened(0.45f), 4);
  ui::Weak<ui::Button> w(&b);
  b.pressed.connect([this, valor] {
    Sonido::play("ui_click");
    elegido.emit(Json(valor));
  });
  // The pivot is worked out anew at each hover because the container decides the button's size
  // only after this function has returned. A pivot fixed here could make the card grow away from
  // its middle.
  auto escalar = [w](float s, double d) {
    if (!w.alive()) return;
    w->pivot = w->size() * 0.5f;
    auto tw = w->create_tween();
    tw->tween_property(&w->scale, Vec2(s, s), d);
  };
  b.mouse_entered.connect([escalar] { escalar(1.06f, 0.12); });
  b.mouse_exited.connect([escalar] { escalar(1.0f, 0.15); });
  return b;
}

// A centred choice wider or taller than the window (a phone held upright) shrinks about the
// window's middle until it fits; the centring box, grown to the choice, keeps its middle there.
static void encajar(ui::Control& centro, ui::Control& contenido, Vec2 v) {
  // Example: for a 400x800 window and content of 800x500, k is 384/800 = 0.48 and the grown box is
  // 800x800. The x pivot is (200 - 192) / 0.52, about 15.4, and the box's middle at 400 lands on
  // 15.4 + 384.6 * 0.48 = 200, the window's middle. The 16 leaves 8 pixels free on each side.
  Vec2 m = contenido.combined_minimum_size();
  float k = std::min({1.f, (v.x - 16) / std::max(m.x, 1.f), (v.y - 16) / std::max(m.y, 1.f)});
  // Content that fits is left alone. This return also keeps k below 1 for the pivot, which divides
  // by 1 - k.
  if (k >= 1) return;
  centro.pivot = (v / 2.f - glm::max(v, m) / 2.f * k) / (1 - k);
  centro.scale = {k, k};
}

// Shows the two cards, waits for one to be pressed, and returns true for even. The result comes
// after the layer has faded, so the next ceremony does not start on top of it.
Task<bool> Ceremonias::elegir_paridad() {
  auto& capa = _capa(0.78f);
  ui::Weak<CapaCeremonia> w(&capa);
  auto& centro = capa.add<ui::CenterContainer>();
  lleno(centro);
  centro.mouse_filter = ui::MouseFilter::Ignore;
  auto& col = centro.add<ui::VBoxContainer>();
  col.separation = 18;
  col.mouse_filter = ui::MouseFilter::Ignore;
  _label(col, "SORTEO", P::titulo(), 76, P::ORO, 10);
  _label(col, "Elige Par o Impar y se lanzará el dado. Si aciertas, comienzas tú.", P::texto(), 24, P::CREMA, 5);
  auto& fila = col.add<ui::HBoxContainer>();
  fila.separation = 46;
  fila.alignment = ui::Alignment::Center;
  fila.mouse_filter = ui::MouseFilter::Ignore;
  _opcion(fila, "PAR", "2 · 4 · 6", P::SABIDURIA, true);
  _opcion(fila, "IMPAR", "1 · 3 · 5", P::IMPETU, false);
  encajar(centro, col, capa.size());
  _entrar(capa);
  Json v;
  // `elegido` carries any Json, so values that are not booleans are skipped and the wait goes on.
  // Without the test, the `get<bool>` below could fail on such a value.
  do {
    v = co_await elegido.next();
  } while (!v.is_boolean());
  // Remembered for `anunciar_sorteo`, which words its title as a right or wrong guess when this
  // seat made the pick.
  eligio_paridad = true;
  co_await _salir(w, 0.2);
  co_return v.get<bool>();
}

// ---- The die

const std::array<std::vector<Vec2>, 6> Dado::PUNTOS{{
    {{0, 0}},
    {{-1, -1}, {1, 1}},
    {{-1, -1}, {0, 0}, {1, 1}},
    {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}},
    {{-1, -1}, {1, -1}, {0, 0}, {-1, 1}, {1, 1}},
    {{-1, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {1, 1}},
}};

Dado::Dado() : ui::Control("Dado") {
  mouse_filter = ui::MouseFilter::Ignore;
}

// Paints from back to front: shadow and glow, stone, speckles, veins, bevel, then pips. All
// measures are fractions of the shorter side, so the die scales as a whole, and nothing is random
// between frames, which would make the stone flicker.
void Dado::draw(DrawList& dl) {
  Vec2 tam = size();
  float s = std::min(tam.x, tam.y);
  Vec2 c = tam * 0.5f;
  // Level pieces first: the die's own turn is undone around its centre.
  dl.push_transform(Transform2D::translation(c) * Transform2D::rotation(-rotation) * Transform2D::translation(-c));
  {
    // With a side of 150 the shadow's centre lies 84 pixels below the die's, 9 past its lower
    // edge. Its half width goes from 75 in the air to 93 on the ground.
    Vec2 sc = c + Vec2(0, 0.56f * s);
    float rx = s * (0.5f + 0.12f * sombra), ry = 0.16f * s;
    for (int i = 0; i < 6; ++i) {
      // Six ellipses, each smaller than the last, pile up into a soft edge. At rest each has an
      // opacity of about 0.11, which adds up to about 0.5 in the middle.
      float k = float(i) / 6;
      std::vector<Vec2> e;
      for (int j = 0; j < 32; ++j) {
        float a = TAU * float(j) / 32;
        e.push_back(sc + Vec2(std::cos(a) * rx * (1 - 0.5f * k), std::sin(a) * ry * (1 - 0.5f * k)));
      }
      dl.polygon(e, Color(0, 0, 0, (0.35f + 0.3f * sombra) / 6), false);
    }
    if (brillo > 0.01f)
      for (int i = 0; i < 4; ++i)
        dl.circle(c, 1.05f * s * (1 - 0.2f * float(i)), Color(1.f, 0.8f, 0.35f, 0.45f * brillo / 4), false);
  }
  dl.pop_transform();

  // The stone: a rounded square whose outline is a little irregular.
  float r = 0.2f * s, h = s * 0.5f;
  std::vector<Vec2> borde;
  const Vec2 esquinas[4] = {{h - r, -h + r}, {h - r, h - r}, {-h + r, h - r}, {-h + r, -h + r}};
  for (int q = 0; q < 4; ++q)
    for (int j = 0; j <= 8; ++j) {
      // Each corner takes a quarter turn in 9 points, 36 in all. With y downwards, -90 degrees is
      // up, so the first corner must be the top right one and the rest follow clockwise; another
      // order in `esquinas` would make the outline cross itself.
      float a = -PI / 2 + PI / 2 * float(q) + PI / 2 * float(j) / 8;
      borde.push_back(esquinas[q] + Vec2(std::cos(a), std::sin(a)) * r);
    }
  // Each point moves inwards by up to 3.5 %, at most about 2.6 pixels on a straight side of a 150
  // pixel die. The amount hangs on the index alone, so the shape holds still from frame to frame.
  for (std::size_t i = 0; i < borde.size(); ++i) borde[i] = c + borde[i] * (1 - 0.035f * fijo(float(i)));
  Color arriba = Color::hex("#a39b8b"), abajo = Color::hex("#5f594e");
  std::vector<Color> cols;
  for (Vec2 p : borde) cols.push_back(arriba.lerp(abajo, std::clamp((p.y - (c.y - h)) / s, 0.f, 1.f)));
  dl.polygon(borde, cols, {}, nullptr, true);
  // Speckles within the inner 76 %, every third light.
  for (int i = 0; i < 46; ++i) {
    // The different offsets added to the index give x, y and radius values that do not follow one
    // another, all from the same function.
    Vec2 p = c + Vec2(fijo(float(i) + 0.37f) - 0.5f, fijo(float(i) + 91.7f) - 0.5f) * (0.76f * s);
    float rr = s * (0.008f + 0.012f * fijo(float(i) + 7.3f));
    dl.circle(p, rr, i % 3 == 0 ? Color(0.85f, 0.82f, 0.74f, 0.5f) : Color(0.22f, 0.2f, 0.17f, 0.45f), false, 6);
  }
  // Two dark veins.
  const Vec2 vetas[2][3] = {{{-0.36f, -0.2f}, {-0.1f, -0.05f}, {0.12f, -0.28f}},
                            {{0.05f, 0.32f}, {0.22f, 0.12f}, {0.38f, 0.18f}}};
  for (auto& v : vetas) {
    Vec2 pts[3] = {c + v[0] * s, c + v[1] * s, c + v[2] * s};
    dl.polyline(pts, Color(0.2f, 0.18f, 0.15f, 0.45f), 0.012f * s);
  }
  // Bevel: the inset outline light above, dark below; then the outer outline and a bronze line.
  std::vector<Vec2> dentro;
  for (Vec2 p : borde) dentro.push_back(c + (p - c) * 0.93f);
  std::vector<Vec2> alto, bajo;
  for (Vec2 p : dentro) (p.y < c.y ? alto : bajo).push_back(p);
  std::size_t n = dentro.size();
  for (std::size_t i = 0; i < n; ++i) {
    Vec2 a = dentro[i], b = dentro[(i + 1) % n];
    // The middle of each edge decides its shade, and the modulo joins the last point to the first.
    // The test is made in the die's own axes, so the light side turns with it.
    bool sup = (a.y + b.y) * 0.5f < c.y;
    dl.line(a, b, sup ? Color(1, 0.97f, 0.88f, 0.35f) : Color(0.1f, 0.09f, 0.07f, 0.4f), 0.025f * s);
  }
  dl.polyline(borde, Color(0.1f, 0.08f, 0.06f, 0.9f), 0.03f * s, true, true);
  std::vector<Vec2> bronce;
  for (Vec2 p : borde) bronce.push_back(c + (p - c) * 0.975f);
  dl.polyline(bronce, Color::hex("#b07a3a").lerp(Color(0, 0, 0, 1), 0.1f), 0.01f * s, true, true);
  // Pips with a golden rune glow.
  float rp = 0.085f * s, resplandor = 0.35f + 0.65f * brillo;
  // The clamp keeps the index into `PUNTOS` within its six entries whatever `cara` holds.
  int f = std::clamp(cara, 1, 6);
  for (Vec2 q : PUNTOS[std::size_t(f - 1)]) {
    Vec2 p = c + q * (s * 0.25f);
    dl.circle(p, rp * 1.9f, Color(1.f, 0.78f, 0.3f, 0.22f * resplandor), false);
    // The light disc sits lower and is slightly larger than the dark one drawn over it. It reaches
    // 1.26 `rp` below the pip's centre but 0.9 above, so it shows as a crescent at the bottom and
    // the pip looks carved in.
    dl.circle(p + Vec2(0, rp * 0.18f), rp * 1.08f, Color(0.92f, 0.86f, 0.72f, 0.7f), true);
    dl.circle(p, rp, Color(0.12f, 0.1f, 0.08f, 1), true);
    dl.arc(p, rp * 1.3f, 0, TAU, 20, Color(1.f, 0.82f, 0.35f, 0.8f * resplandor), 0.018f * s);
    dl.circle(p, rp * 0.45f, Color(1.f, 0.8f, 0.35f, 0.55f * resplandor), true);
  }
}

// The die's pose at progress k. The height touches zero at k = 0.3125, 0.625 and 0.9375, with
// lower bounces each time. At k = 0.5 the die is 90 pixels up, 78 % of the way across, with 3.5 of
// its turn left and a `sombra` of 0.52. At k = 1 height and turn are both zero, so it stops
// without a jump.
PasoDado paso_dado(float k, Vec2 inicio, Vec2 reposo) {
  PasoDado p;
  float h = std::abs(std::sin(3.2f * PI * k)) * (1 - k) * 190;
  p.pos = {inicio.x + (reposo.x - inicio.x) * (1 - std::pow(1 - k, 2.2f)), reposo.y - h};
  p.giro = 14 * (1 - k) * (1 - k);
  p.sombra = 1 - std::clamp(h / 190, 0.f, 1.f);
  return p;
}

// Rolls the die in from the left, shows `n` and the verdict if there is one, pauses, and fades.
// The strings are taken by value because the coroutine outlives the call that started it.
Task<void> Ceremonias::lanzar_dado(int n, std::string quien, std::string motivo, std::string regla,
                                   std::optional<bool> cumple) {
  if (!anima()) co_return;
  n = std::clamp(n, 1, 6);
  // Read once: everything in the roll is placed from this size, even if the window changes
  // meanwhile.
  Vec2 S = size();
  auto& capa = add<CapaCeremonia>(0.45f);
  capa.set_size(S);
  capa.mouse_filter = ui::MouseFilter::Ignore;  // the table stays usable beneath the roll
  capa.dim->mouse_filter = ui::MouseFilter::Ignore;
  ui::Weak<CapaCeremonia> wcapa(&capa);
  // `quien` is compared with the translated word, so the caller has to pass the name already
  // translated for the second person title to appear.
  std::string titulo = quien == tr("Tú") ? tr("Lanzas el dado") : trf("%s lanza el dado", {quien});
  if (!motivo.empty()) titulo += " · " + tr(motivo);
  auto& t = capa.add<ui::Label>(titulo);
  t.font = P::texto();
  t.font_size = 28;
  t.color = P::CREMA;
  t.outline_size = 6;
  t.outline_color = Color(0, 0, 0, 0.85f);
  t.h_align = ui::HAlign::Center;
  t.set_position({S.x * 0.5f - 400, 0.2f * S.y});
  t.set_size({800, 40});
  if (!regla.empty()) {
    auto& rl = _label(capa, regla, P::texto(), 20, P::ORO, 5);
    rl.set_position({S.x * 0.5f - 450, 0.2f * S.y + 48});
    rl.set_size({900, 30});
  }
  auto& foco = capa.add<ui::ColorRect>(Color(1, 1, 1, 1));
  foco.name = "Foco";
  foco.mouse_filter = ui::MouseFilter::Ignore;
  foco.draw_material = platform::fx::material("foco");
  // Half of 620 is 310, so the light is centred 20 pixels below the middle of the screen, where
  // the die comes to rest.
  foco.set_position(S * 0.5f + Vec2(-310, 20 - 310));
  foco.set_size({620, 620});
  auto& dado = capa.add<Dado>();
  ui::Weak<Dado> wdado(&dado);
  dado.set_size({150, 150});
  dado.pivot = {75, 75};
  // The die is 150 wide, so at x = -225 its right edge is still 75 pixels outside the screen.
  Vec2 reposo = S * 0.5f - Vec2(75, 75), inicio(-225, reposo.y);
  dado.set_position(inicio);
  Sonido::play("dice", 0, 0.05f, 0);
  double dur = 1.15 * main.efx->dk();
  platform::Rng tirada;
  tirada.randomize();
  int ultimo = -1;
  auto tw = dado.create_tween();
  tw->tween_method<float>(
      [wdado, inicio, reposo, n, ultimo, tirada](const float& k) mutable {
        auto* d = wdado.get();
        if (!d) return;
        PasoDado p = paso_dado(k, inicio, reposo);
        d->set_position(p.pos);
        d->rotation = p.giro;
        d->sombra = p.sombra;
        // Cuts the roll into 40 steps and draws a new face once per step, not once per frame. At
        // 1.15 seconds that is a change about every 29 ms.
        int paso = int(k * 40);
        // The result shows from 0.92 on, just before the last touch on the ground at 0.9375, so
        // the die lands on its final face.
        if (k >= 0.92f)
          d->cara = n;
        else if (paso != ultimo)
          d->cara = tirada.randi_range(1, 6);
        ultimo = paso;
      },
      0.f, 1.f, dur);
  co_await tw->done();
  // The layer or the die may have been removed during the wait. The references used below are
  // valid only once this test has passed.
  if (!wdado.alive() || !wcapa.alive()) co_return;
  dado.cara = n;
  dado.rotation = 0;
  dado.set_position(reposo);
  dado.sombra = 1;
  // Dust from under the die.
  for (int i = 0; i < 14; ++i) {
    auto& mota = capa.add<ui::ColorRect>(Color(0.72f, 0.68f, 0.6f, 0.7f));
    mota.mouse_filter = ui::MouseFilter::Ignore;
    float lado = 6 * float(rng_.randf_range(0.6, 1.6));
    mota.set_size({lado, lado});
    // The middle of the die's lower edge, less half the speck's side so that the speck is centred
    // there.
    Vec2 desde = reposo + Vec2(75, 150) - Vec2(lado, lado) * 0.5f;
    mota.set_position(desde);
    // Negative y points up, so the dust flies upwards to either side. The direction is then
    // brought to length 1, leaving the distance to the 50 to 130 drawn below.
    Vec2 dir(float(rng_.randf_range(-1, 1)), float(rng_.randf_range(-0.6, -0.1)));
    dir /= std::max(1e-3f, std::sqrt(dir.x * dir.x + dir.y * dir.y));
    auto tm = mota.create_tween();
    tm->set_parallel(true);
    tm->tween_method<Vec2>([&mota](const Vec2& p) { mota.set_position(p); }, desde,
                           desde + dir * float(rng_.randf_range(50, 130)), 0.55)
        .set_trans(ui::Trans::Quad)
        .set_ease(ui::Ease::Out);
    tm->tween_property(&mota.color.a, 0.f, 0.55);
    ui::Weak<ui::ColorRect> wm(&mota);
    // `chain` puts this after both parallel steps, so the speck is removed once it has moved and
    // faded. Removing it alongside them would cut the fade off.
    tm->chain().tween_callback([wm] {
      if (auto* m = wm.get()) m->queue_free();
    });
  }
  // The pop, the number and the verdict.
  auto tp = dado.create_tween();
  tp->set_parallel(true);
  tp->tween_property(&dado.scale, Vec2(1.25f, 1.25f), 0.12);
  tp->tween_property(&dado.brillo, 1.f, 0.12);
  tp->chain().tween_property(&dado.scale, Vec2(1, 1), 0.25).set_trans(ui::Trans::Back).set_ease(ui::Ease::Out);
  Sonido::play("chime", 0, 0, 0);
  auto& sale = capa.add<ui::Label>(trf("¡Sale %d!", {n}));
  sale.name = "Sale";
  sale.font = P::deco();
  sale.font_size = 58;
  sale.color = P::ORO;
  sale.outline_size = 10;
  sale.outline_color = Color(0, 0, 0, 0.85f);
  sale.h_align = ui::HAlign::Center;
  sale.set_position({S.x * 0.5f - 300, reposo.y + 150 + 20});
  sale.set_size({600, 70});
  sale.modulate.a = 0;
  sale.create_tween()->tween_property(&sale.modulate.a, 1.f, 0.2);
  // An empty `cumple` means the roll has no condition to meet, and no verdict is shown. The
  // verdict sits 2 pixels below the number's label, which ends at 20 + 70 = 90 under the die.
  if (cumple) {
    auto& v = _label(capa, *cumple ? "✔ ¡Se cumple!" : "✘ No se cumple", P::texto(), 30,
                     Color::hex(*cumple ? "#7be08f" : "#ff8a80"), 6);
    v.name = "Cumple";
    v.set_position({S.x * 0.5f - 300, reposo.y + 150 + 92});
    v.set_size({600, 40});
    v.modulate.a = 0;
    v.create_tween()->tween_property(&v.modulate.a, 1.f, 0.25).set_delay(0.15);
  }
  // Only the 0.9 follows the effects' pace. With `dk()` at 1 the result stays 1.2 seconds, or 1.9
  // when there is a rule to read.
  co_await platform::loop().seconds(0.9 * main.efx->dk() + 0.3 + (regla.empty() ? 0.0 : 0.7));
  if (wcapa.alive()) co_await _salir(wcapa, 0.25);
}

// ---- Who starts

Task<void> Ceremonias::anunciar_sorteo(bool gana_humano, std::string nombre_rival) {
  if (!anima()) co_return;
  Sonido::play(gana_humano ? "buff" : "turn");
  Rect mr = _mesa_rect();
  // `MESA_MEDIO` is in the table's design units, so it is scaled by shown width over design width:
  // a table shown at half its width halves the offset.
  float cy = mr.top() + match::MESA_MEDIO * (mr.size.x / match::MESA.x);
  // The seat that picked parity hears whether it guessed; the other only who starts.
  std::string titulo = eligio_paridad ? (gana_humano ? "¡ACERTASTE!" : "NO ACERTASTE")
                                      : (gana_humano ? "¡GANASTE EL SORTEO!" : "PERDISTE EL SORTEO");
  std::string sub = gana_humano ? tr("Comienzas tú.") : trf("Comienza %s.", {nombre_rival});
  Color col = gana_humano ? P::ORO : Color::hex("#ff8a7a");
  co_await main.efx->anuncio_central(*this, tr(titulo), sub, col, cy, 1.2);
}

// ---- The first cycle

namespace {
// A plain sun or moon for the cycle choice when no medallion widget is wired in.
class CicloDibujado : public ui::Control {
 public:
  explicit CicloDibujado(bool d) : ui::Control("Ciclo"), dia(d) { mouse_filter = ui::MouseFilter::Ignore; }
  bool dia;
  float destello = 0, hover = 0;
  void draw(DrawList& dl) override {
    Vec2 c = size() * 0.5f;
    float r = std::min(size().x, size().y) * 0.5f;
    // A press while hovering would reach 1.4 + 0.6 = 2, so the sum is held at 1.5.
    float luz = std::clamp(destello + 0.6f * hover, 0.f, 1.5f);
    Color halo = dia ? Color(1.0f, 0.72f, 0.28f, 1) : Color(0.42f, 0.62f, 1.0f, 1);
    for (int i = 0; i < 6; ++i) {
      float k = float(i) / 6;
      Color h = halo;
      h.a = (0.07f + 0.05f * luz) * (1 - k);
      dl.circle(c, r * (1.1f + 0.38f * k), h, false);
    }
    dl.circle(c, r, Color::hex("#3a2608"));
    dl.circle(c, 0.97f * r, Color::hex("#d8a646"));
    dl.circle(c, 0.9f * r, Color::hex("#8a5c18"));
    float ri = 0.87f * r;
    Color hondo = Color::hex(dia ? "#e07a12" : "#070c2a"), claro = Color::hex(dia ? "#fff1b8" : "#3f63c8");
    // Eighteen discs shrink from the full radius to 0.18 of it while rising, which puts the
    // highlight above the centre. Dividing by 17 lets the last disc reach the full light colour,
    // and squaring k keeps the rim dark for longer.
    for (int i = 0; i < 18; ++i) {
      float k = float(i) / 17;
      dl.circle(c - Vec2(0, 0.18f * ri * k), ri * (1 - 0.82f * k), hondo.lerp(claro, k * k));
    }
    if (dia) {
      for (int i = 0; i < 12; ++i) {
        float a = TAU * float(i) / 12, largo = (i % 2 ? 0.62f : 0.78f) * ri, base = (i % 2 ? 0.09f : 0.13f) * ri;
        Vec2 d(std::cos(a), std::sin(a)), p(-d.y, d.x);
        Vec2 tri[3] = {c + d * 0.36f * ri + p * base, c + d * largo, c + d * 0.36f * ri - p * base};
        dl.polygon(tri, Color(1, 0.97f, 0.78f, 0.92f));
      }
      dl.circle(c, 0.34f * ri, Color(1, 0.98f, 0.85f, 1));
      dl.circle(c, 0.25f * ri, Color(1, 0.86f, 0.42f, 1));
    } else {
      float m = 0.5f * ri;
      dl.circle(c, 1.35f * m, Color(0.75f, 0.85f, 1.0f, 0.12f));
      dl.circle(c, m, Color(0.93f, 0.95f, 1.0f, 1));
      // A disc in a sky colour, shifted right and up, covers part of the moon and leaves a
      // crescent. It must be drawn after the moon.
      dl.circle(c + Vec2(0.46f * m, -0.24f * m), 0.88f * m, hondo.lerp(claro, 0.35f));
    }
    if (luz > 0) dl.circle(c, 0.8f * r, Color(1, 1, 0.95f, 0.18f * luz));
  }
};
}  // namespace

ui::Control& Ceremonias::_opcion_ciclo(ui::Control& padre, bool dia) {
  auto& col = padre.add<ui::VBoxContainer>();
  col.separation = 10;
  col.mouse_filter = ui::MouseFilter::Ignore;
  auto& b = col.add<ui::Button>();
  b.set_custom_minimum_size({250, 250});
  b.cursor = ui::CursorShape::Hand;
  b.focus_mode = ui::FocusMode::None;
  StyleBox vacio;
  vacio.draw_center = false;
  b.style_normal = b.style_hover = b.style_pressed = b.style_disabled = b.style_focus = vacio;
  // The medallion: the table's own widget when one is wired in, else a drawn sun or moon.
  ui::Control* med = nullptr;
  match::EmblemaCiclo* emblema = nullptr;
  CicloDibujado* dibujado = nullptr;
  // Both kinds of medallion expose `destello` and `hover`, so the handlers below work through
  // pointers to those fields and need not know which kind was made.
  if (auto& fab = match::fabricas().emblema_ciclo) {
    auto e = fab();
    emblema = e.get();
    emblema->dia = dia;
    emblema->encendido = 1;
    med = &static_cast<ui::Control&>(b.add_child(std::move(e)));
  } else {
    dibujado = &b.add<CicloDibujado>(dia);
    med = dibujado;
  }
  lleno(*med);
  med->mouse_filter = ui::MouseFilter::Ignore;
  float* destello = emblema ? &emblema->destello : &dibujado->destello;
  float* hover = emblema ? &emblema->hover : &dibujado->hover;
  _label(col, dia ? "DÍA" : "NOCHE", P::deco(), 54, Color::hex(dia ? "#ffd27a" : "#a9c8ff"), 8);
  _label(col, dia ? "Amanece en Lumarest" : "Cae la oscuridad", P::texto(), 24, P::CREMA, 4);
  ui::Weak<ui::Button> wb(&b);
  ui::Weak<ui::Control> wm(med);
  // The handlers hold a bare pointer into the medallion, so it is used only after `wm` shows that
  // the medallion is alive. The flash rises to 1.4 and then falls to 0, one step after the other,
  // and the choice is sent without waiting for it.
  b.pressed.connect([this, wm, destello, dia] {
    Sonido::play("ui_click");
    if (wm.alive()) {
      auto tw = wm->create_tween();
      tw->tween_property(destello, 1.4f, 0.08);
      tw->tween_property(destello, 0.f, 0.3);
    }
    elegido.emit(Json(dia));
  });
  auto encima = [wb, wm, hover](bool dentro) {
    if (!wb.alive() || !wm.alive()) return;
    wb->pivot = wb->size() * 0.5f;
    auto tw = wb->create_tween();
    // Growing overshoots a little before it settles; shrinking back goes plainly. The scale tween
    // belongs to the button and the light's to the medallion, each made by the control it changes.
    auto& e = tw->tween_property(&wb->scale, dentro ? Vec2(1.07f, 1.07f) : Vec2(1, 1), dentro ? 0.14 : 0.15);
    if (dentro) e.set_trans(ui::Trans::Back).set_ease(ui::Ease::Out);
    wm->create_tween()->tween_property(hover, dentro ? 1.f : 0.f, dentro ? 0.15 : 0.2);
  };
  b.mouse_entered.connect([encima] { encima(true); });
  b.mouse_exited.connect([encima] { encima(false); });
  return col;
}

// Works like `elegir_paridad`, with the same signal and the same filter on booleans, but returns
// true for day and leaves `eligio_paridad` as it was. Sharing `elegido` means the two choices must
// not be open at once, or one press would answer both.
Task<bool> Ceremonias::elegir_ciclo() {
  auto& capa = _capa(0.78f);
  ui::Weak<CapaCeremonia> w(&capa);
  auto& centro = capa.add<ui::CenterContainer>();
  lleno(centro);
  centro.mouse_filter = ui::MouseFilter::Ignore;
  auto& col = centro.add<ui::VBoxContainer>();
  col.separation = 18;
  col.mouse_filter = ui::MouseFilter::Ignore;
  _label(col, "¿CON QUÉ CICLO COMIENZA?", P::deco(), 56, P::ORO, 10);
  _label(col, "Ganaste el sorteo: comienzas tú y eliges el ciclo de la primera ronda.", P::texto(), 24, P::CREMA, 5);
  auto& fila = col.add<ui::HBoxContainer>();
  fila.separation = 120;
  fila.alignment = ui::Alignment::Center;
  fila.mouse_filter = ui::MouseFilter::Ignore;
  _opcion_ciclo(fila, true);
  _opcion_ciclo(fila, false);
  encajar(centro, col, capa.size());
  _entrar(capa);
  Json v;
  do {
    v = co_await elegido.next();
  } while (!v.is_boolean());
  co_await _salir(w, 0.2);
  co_return v.get<bool>();
}

}  // namespace match_fx

#include "match_fx/ambiente.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include <glm/common.hpp>

#include "match/fondo_franjas.h"
#include "match/main_screen.h"
#include "match/mesa.h"
#include "match_fx/vfx_ideal.h"
#include "platform/core/loop.h"
#include "platform/core/rng.h"
#include "platform/fx/shaders.h"
#include "platform/ui/tree.h"
#include "ui_kit/postfx.h"

namespace match_fx {

using platform::gfx::DrawList;

namespace {

Color hx(const char* s) {
  return Color::hex(s);
}

OpcionesAmbiente base(const char* tex, int n, double vida, const char* modo) {
  OpcionesAmbiente o;
  o.tex = tex;
  o.n = n;
  o.vida = vida;
  o.modo = modo;
  return o;
}

// A soft band of light, clear at both long edges, brightest along its middle. It crosses the
// screen turned, so it is drawn in short pieces along its length: the box of each piece hugs the
// band, and a frame draws again the band's way across the screen instead of all of the window.
class Banda : public ui::Control {
 public:
  Banda() : ui::Control("Barrido") { mouse_filter = ui::MouseFilter::Ignore; }
  Color col;
  static constexpr int PIEZAS = 16;
  void draw(DrawList& dl) override {
    Vec2 s = size();
    Color borde = col, medio = col;
    borde.a = 0;
    medio.a = 0.2f;
    for (int k = 0; k < PIEZAS; ++k) {
      float y0 = s.y * float(k) / PIEZAS, y1 = s.y * float(k + 1) / PIEZAS;
      for (int lado = 0; lado < 2; ++lado) {
        float x0 = lado == 0 ? 0 : s.x * 0.5f, x1 = lado == 0 ? s.x * 0.5f : s.x;
        Color c0 = lado == 0 ? borde : medio, c1 = lado == 0 ? medio : borde;
        Vec2 pts[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        Color cols[4] = {c0, c1, c1, c0};
        dl.polygon(pts, cols);
      }
      dl.end_element();
    }
  }
};

}  // namespace

void EmisorPausado::process(double dt) {
  debe_ += dt;
  if (a_pasos && !paso_.ahora(0, 1)) return;
  platform::fx::ParticlesNode::process(debe_);
  debe_ = 0;
}

Ambiente::Ambiente() {
  set_anchors_preset(ui::Preset::FullRect);
  set_process(true);
}

void Ambiente::setup(match::Main& m) {
  main_ = &m;
  set_anchors_preset(ui::Preset::FullRect);
  mouse_filter = ui::MouseFilter::Ignore;
  if (postfx::calidad() >= 1 && !luz_.get()) {
    // Over the table art, in the backdrop the table draws band by band when it has one.
    ui::Control& capa = m.fondo_franjas ? static_cast<ui::Control&>(*m.fondo_franjas) : *this;
    auto& luz = capa.add<ui::ColorRect>(Color(1, 1, 1, 1));
    luz_ = ui::Weak<ui::ColorRect>(&luz);
    luz.name = "Luz";
    luz.set_anchors_preset(ui::Preset::FullRect);
    luz.mouse_filter = ui::MouseFilter::Ignore;
    mat_ = platform::fx::material("ambiente");
    luz.draw_material = mat_;
    if (mat_) mat_->set("dia", dia_v_);
    // Each band of the living table takes the light at its own clock when its shader lays it.
    if (m.fondo_franjas) {
      auto previo = m.fondo_franjas->ajustar;
      ui::Weak<Ambiente> yo(this);
      m.fondo_franjas->ajustar = [yo, previo](platform::gfx::Material& copia, const ui::Control& c,
                                              const platform::gfx::Rect& zona) {
        if (auto* a = yo.get()) a->_luz_en(copia, c);
        if (previo) previo(copia, c, zona);
      };
    }
  }
}

std::vector<OpcionesAmbiente> Ambiente::opciones_escenario(const std::string& cual, bool pintada) {
  std::vector<OpcionesAmbiente> v;
  if (cual == "praderas") {
    auto a = base("hoja", 16, 12, "arriba");
    a.dir = {0.5f, 1}, a.abre = 25, a.vel = 70, a.grav = {6, 4}, a.tam = 0.28f, a.giro = 140.f;
    a.cols = {hx("#ffd9ec"), hx("#fff4c2"), hx("#ffffff")}, a.alfa = 0.85f;
    v.push_back(a);
    auto b = base("brasa", 18, 9, "todo");
    b.dir = {1, -0.3f}, b.abre = 60, b.vel = 14, b.tam = 0.22f, b.suma = true;
    b.cols = {hx("#fff6c8"), hx("#e8ffb0")}, b.alfa = 0.6f, b.titila = true;
    v.push_back(b);
  } else if (cual == "bosque") {
    auto a = base("hoja", 18, 11, "arriba");
    a.dir = {0.25f, 1}, a.abre = 30, a.vel = 80, a.grav = {4, 6}, a.tam = 0.34f, a.giro = 180.f;
    a.cols = {hx("#7fc95a"), hx("#d9a84a"), hx("#4f8a3a")}, a.alfa = 0.9f;
    v.push_back(a);
    auto b = base("brasa", 12, 10, "todo");
    b.dir = {0, -1}, b.abre = 80, b.vel = 10, b.tam = 0.2f, b.suma = true;
    b.cols = {hx("#eaffc0")}, b.alfa = 0.45f, b.titila = true;
    v.push_back(b);
  } else if (cual == "desierto") {
    auto a = base("brasa", 46, 5, "izquierda");
    a.dir = {1, 0.06f}, a.abre = 6, a.vel = 420, a.tam = 0.16f, a.cols = {hx("#f3d9a0"), hx("#e2b878")}, a.alfa = 0.55f;
    v.push_back(a);
    auto b = base("humo", 7, 9, "izquierda");
    b.dir = {1, 0}, b.abre = 5, b.vel = 260, b.tam = 3.6f, b.cols = {hx("#e8c98a")}, b.alfa = 0.1f, b.a_pasos = true;
    v.push_back(b);
  } else if (cual == "bahia") {
    auto a = base("humo", 8, 16, "izquierda");
    a.dir = {1, 0}, a.abre = 6, a.vel = 130, a.tam = 5.0f, a.cols = {hx("#e6f6ff")}, a.alfa = 0.12f, a.a_pasos = true;
    v.push_back(a);
  }
  // The extras: glints on the river of the older table, day fireflies in the painted forest.
  auto rio = [](int n, double vida, float tam, Color c, float alfa) {
    auto g = base("chispa", n, vida, "rio");
    g.dir = {1, 0}, g.abre = 180, g.vel = 6, g.tam = tam, g.suma = true, g.cols = {Color(1, 1, 1, 1), c};
    g.alfa = alfa, g.titila = true;
    return g;
  };
  if (cual == "bahia" && !pintada) v.push_back(rio(20, 2.6, 0.34f, hx("#bfeaff"), 0.9f));
  if (cual == "bosque" && pintada) {
    auto f = base("brasa", 14, 8, "todo");
    f.dir = {0.6f, -0.4f}, f.abre = 180, f.vel = 16, f.tam = 0.36f, f.suma = true;
    f.cols = {hx("#d8ff7a"), hx("#fff09a")}, f.alfa = 0.7f, f.titila = true;
    v.push_back(f);
  }
  if (cual != "bahia" && !pintada) v.push_back(rio(12, 2.4, 0.28f, hx("#cfeeff"), 0.75f));
  return v;
}

OpcionesAmbiente Ambiente::luciernagas_noche(const std::string& cual) {
  bool arena = cual == "desierto";
  auto o = base("brasa", arena ? 18 : 30, 7, "todo");
  o.dir = {0.6f, -0.4f}, o.abre = 180, o.vel = 22, o.tam = 0.42f, o.suma = true;
  o.cols = arena ? std::vector<Color>{hx("#cfe0ff"), Color(1, 1, 1, 1)} : std::vector<Color>{hx("#d8ff7a"), hx("#fff09a")};
  o.alfa = 0.95f, o.titila = true;
  return o;
}

std::pair<Vec2, Vec2> Ambiente::lugar(const std::string& modo, Vec2 s) const {
  if (modo == "arriba") return {{s.x / 2, -30}, {0.6f * s.x, 10}};
  if (modo == "izquierda") return {{-40, s.y / 2}, {10, 0.55f * s.y}};
  if (modo == "rio") {
    float y = 0.46f * s.y;
    if (main_ && main_->mesa) y = main_->mesa->global_position().y - global_position().y + match::MESA_MEDIO;
    return {{s.x / 2, y}, {0.55f * s.x, 46}};
  }
  return {{s.x / 2, s.y / 2}, {s.x / 2, s.y / 2}};
}

platform::fx::ParticlesNode& Ambiente::_emisor(const OpcionesAmbiente& o) {
  auto& nodo = add<EmisorPausado>();
  // What drifts slowly and does not turn (embers, glints, fireflies: at most about a pixel a step,
  // and their twinkle takes seconds) moves in the backdrop's steps too, so that its many small
  // boxes stay out of the frames between.
  bool lento = !o.giro && o.vel + std::hypot(o.grav.x, o.grav.y) * float(o.vida) <= 25.f;
  nodo.a_pasos = o.a_pasos || lento;
  nodo.name = "Escena";
  auto& p = nodo.particles;
  p.reseed(platform::global_rng().next_u64());
  p.texture = vfx_ideal::tex(o.tex);
  p.amount = postfx::n(o.n);
  p.lifetime = float(o.vida);
  p.preprocess = float(o.vida);
  p.shape = platform::fx::EmissionShape::Rect;
  p.direction = o.dir;
  p.spread = o.abre;
  p.speed = {0.5f * o.vel, o.vel};
  p.gravity = o.grav;
  p.scale = {0.5f * o.tam, o.tam};
  if (o.giro) {
    p.angular_velocity = {-*o.giro, *o.giro};
    p.start_angle = {0, 360};
  }
  // The start colour is drawn along the ramp of the colours; the opacity follows the life.
  auto& sc = p.start_colors.stops;
  const auto& c = o.cols.empty() ? std::vector<Color>{Color(1, 1, 1, 1)} : o.cols;
  sc.push_back({0.f, c.front()});
  if (c.size() >= 3) sc.push_back({0.5f, c[1]});
  sc.push_back({1.f, c.back()});
  auto a = [](float off, float alfa) { return platform::gfx::GradientStop{off, Color(1, 1, 1, alfa)}; };
  auto& st = p.color_ramp.stops;
  if (o.titila)
    st = {a(0, 0), a(0.15f, o.alfa), a(0.35f, 0.15f * o.alfa), a(0.55f, o.alfa), a(0.75f, 0.2f * o.alfa),
          a(0.88f, o.alfa), a(1, 0)};
  else
    st = {a(0, 0), a(0.15f, o.alfa), a(0.88f, o.alfa), a(1, 0)};
  p.blend = o.suma ? platform::gfx::BlendMode::Add : platform::gfx::BlendMode::Normal;
  return nodo;
}

void Ambiente::_ubicar(Emisor& e) {
  auto* n = e.nodo.get();
  if (!n) return;
  auto [c, h] = lugar(e.o.modo, size());
  n->set_position(c);
  n->particles.rect_extents = h;
}

void Ambiente::poner_escenario(const std::string& cual) {
  for (auto* lista : {&escena_, &noche_}) {
    for (auto& e : *lista)
      if (auto* n = e.nodo.get()) n->queue_free();
    lista->clear();
  }
  if (postfx::calidad() == 0) return;
  bool pintada = main_ && main_->mesa_nueva;
  for (const auto& o : opciones_escenario(cual, pintada)) {
    auto& n = _emisor(o);
    n.particles.set_emitting(true);
    escena_.push_back({o, ui::Weak<platform::fx::ParticlesNode>(&n)});
    _ubicar(escena_.back());
  }
  auto o = luciernagas_noche(cual);
  auto& n = _emisor(o);
  n.particles.set_emitting(dia_v_ < 0.5f);
  noche_.push_back({o, ui::Weak<platform::fx::ParticlesNode>(&n)});
  _ubicar(noche_.back());
}

void Ambiente::_aplicar(float v) {
  dia_v_ = v;
  if (mat_) mat_->set("dia", v);
  if (!main_) return;
  if (main_->fondo_tex) main_->fondo_tex->self_modulate = TINTE_NOCHE.lerp(TINTE_DIA, v);
  if (main_->mesa_arte) {
    Color t = TINTE_NOCHE.lerp(Color(1, 1, 1, 1), v).lerp(Color(1, 1, 1, 1), 0.18f);
    float b = main_->brillo_mesa;
    t = Color(t.r * b, t.g * b, t.b * b, 1);
    auto& m = main_->mesa_arte->draw_material;
    if (m && m->get("tinte"))
      m->set("tinte", t);  // the living-table shader
    else
      main_->mesa_arte->self_modulate = t;
  }
  if (mat_) mat_->set("fuerza", _fuerza());
}

float Ambiente::_fuerza() const {
  return main_ && main_->mesa_nueva ? 0.6f : 1.0f;
}

void Ambiente::mesa_cambiada() {
  _fundir();
}

void Ambiente::_fundir() {
  auto* luz = luz_.get();
  if (!luz || !main_) return;
  const auto& mesa = main_->_mesa_viva_mat;
  auto* arte = main_->mesa_arte;
  bool fundir = fundir_luz && main_->mesa_cubre && mesa && arte && arte->visible() && arte->draw_material == mesa;
  if (fundir == fundida_ && mesa == fundida_en_) return;
  fundida_ = fundir;
  fundida_en_ = mesa;
  luz->set_visible(!fundir);
  if (mesa) mesa->set("amb_luz", fundir ? _luz(mesa->get_float("reloj")) : Color(0, 0, 0, 0));
}

Color Ambiente::_luz(float reloj) const {
  // ambiente.frag on the overlay, a rectangle whose corners all carry the texture coordinate 0, 0:
  // one colour and opacity over all of it, which follow the day, the strength, the window's shape
  // and the drift's clock.
  auto uniforme = [this](const char* n, float def) { return mat_ ? mat_->get_float(n, def) : def; };
  const float aspecto = uniforme("aspecto", 1.777f), dia = uniforme("dia", 1.f), fuerza = uniforme("fuerza", 1.f);
  float t = std::clamp((std::hypot(-0.5f * aspecto, -0.5f) - 0.35f) / (1.1f - 0.35f), 0.f, 1.f);
  float vig = t * t * (3.f - 2.f * t);
  float drift = 0.5f + 0.5f * std::sin(reloj * 0.21f);
  glm::vec3 noche(0.16f, 0.22f, 0.45f), dia_(1.0f, 0.93f, 0.75f);
  glm::vec3 tinte = glm::mix(noche, dia_, dia) * (0.35f + 0.65f * (1.f - vig));
  float a = std::clamp((vig * glm::mix(0.55f, 0.3f, dia) + drift * 0.06f) * fuerza, 0.f, 1.f);
  return Color(tinte.x, tinte.y, tinte.z, a);
}

void Ambiente::_luz_en(platform::gfx::Material& copia, const ui::Control& capa) const {
  if (fundida_ && main_ && &capa == main_->mesa_arte) copia.set("amb_luz", _luz(copia.get_float("reloj")));
}

void Ambiente::poner_dia(bool dia, bool animar) {
  float meta = dia ? 1.f : 0.f;
  for (auto& e : noche_)
    if (auto* n = e.nodo.get()) n->particles.set_emitting(!dia);
  Color tinte = dia ? Color(1.03f, 1.0f, 0.95f, 1) : Color(0.93f, 0.97f, 1.08f, 1);
  auto* pass = main_ ? main_->postfx : nullptr;
  if (cambio_) cambio_->kill();
  cambio_.reset();
  if (!animar || !is_inside_tree()) {
    _aplicar(meta);
    if (pass) pass->tinte(tinte, 0.01);
    return;
  }
  cambio_ = create_tween();
  // The tints change all of the backdrop: they fade in steps of a shade or two, and the frames
  // between two steps leave the backdrop as it was.
  cambio_->tween_method<float>(
             [this, meta, paso = match::PasoDelFondo()](const float& v) mutable {
               if (paso.ahora(v, meta)) _aplicar(v);
             },
             dia_v_, meta, 1.6)
      .set_trans(ui::Trans::Sine)
      .set_ease(ui::Ease::InOut);
  if (pass) {
    // The screen's tint moves evenly over the same time, on the same frames as the backdrop's.
    glm::vec3 desde(1, 1, 1), hasta(tinte.r, tinte.g, tinte.b);
    if (const auto* v = pass->mat() ? pass->mat()->get("tinte") : nullptr)
      if (const auto* t = std::get_if<glm::vec3>(v)) desde = *t;
    pass->tinte(Color(desde.x, desde.y, desde.z, 1), 0);  // stops a tint change still running
    ui::Weak<postfx::PostFX> wp(pass);
    cambio_->parallel().tween_method<float>(
        [wp, desde, hasta, paso = match::PasoDelFondo()](const float& k) mutable {
          auto* p = wp.get();
          if (p && p->mat() && paso.ahora(k, 1.f)) p->mat()->set("tinte", glm::mix(desde, hasta, k));
        },
        0.f, 1.f, 1.6);
  }
  if (postfx::calidad() >= 1) _barrido(dia);
}

void Ambiente::_barrido(bool dia) {
  ++barridos;
  ui::Control& capa = main_ && main_->efx ? static_cast<ui::Control&>(*main_->efx) : static_cast<ui::Control&>(*this);
  Vec2 s = capa.size();
  if (s.x <= 0 || s.y <= 0) s = ui::tree().viewport_size();
  Color col = hx(dia ? "#ffd98a" : "#6f8dff");
  auto& b = capa.add<Banda>();
  b.col = col;
  b.z_index = 4;
  b.draw_material = platform::fx::shared_additive();
  Vec2 t(0.55f * s.x, 2.2f * s.y);
  b.set_size(t);
  b.pivot = t * 0.5f;
  b.rotation = 0.35f;
  // Half the turned band's width: it starts and ends just off the screen.
  float medio = 0.5f * (t.x * std::cos(0.35f) + t.y * std::sin(0.35f));
  float x0 = dia ? -medio : s.x + medio, x1 = dia ? s.x + medio : -medio;
  b.set_position({x0 - t.x * 0.5f, s.y * 0.5f - t.y * 0.5f});
  auto tw = b.create_tween();
  // It crosses most of the window: it moves in steps, on the backdrop's (match::PasoDelFondo).
  tw->tween_method<float>(
        [&b, t, s, x1, paso = match::PasoDelFondo()](const float& x) mutable {
          if (paso.ahora(x, x1)) b.set_position({x - t.x * 0.5f, s.y * 0.5f - t.y * 0.5f});
        },
        x0, x1, 1.5)
      .set_trans(ui::Trans::Sine)
      .set_ease(ui::Ease::InOut);
  ui::Weak<Banda> wb(&b);
  tw->tween_callback([wb] {
    if (auto* n = wb.get()) n->queue_free();
  });

  auto& ch = capa.add<platform::fx::ParticlesNode>();
  ch.name = "BarridoChispas";
  ch.z_index = 4;
  ch.set_position(s * 0.5f);
  auto& p = ch.particles;
  p.reseed(platform::global_rng().next_u64());
  p.texture = vfx_ideal::tex("chispa");
  p.amount = postfx::n(46);
  p.lifetime = 1.6f;
  p.one_shot = true;
  p.explosiveness = 0.55f;
  p.shape = platform::fx::EmissionShape::Rect;
  p.rect_extents = s * 0.5f;
  p.direction = dia ? Vec2(1, -0.2f) : Vec2(-1, -0.2f);
  p.spread = 30;
  p.speed = {10, 60};
  p.scale = {0.2f, 0.6f};
  p.blend = platform::gfx::BlendMode::Add;
  Color claro = col.lightened(0.6f), fin = col;
  Color claro0 = claro;
  claro0.a = 0;
  fin.a = 0;
  p.color_ramp.stops = {{0.f, claro0}, {0.3f, claro}, {1.f, fin}};
  p.set_emitting(true);
  ui::Weak<platform::fx::ParticlesNode> wc(&ch);
  ch.add_timer().start(2.6, [wc] {
    if (auto* n = wc.get()) n->queue_free();
  });
}

void Ambiente::_ajustar() {
  Vec2 s = size();
  if (mat_ && s.y > 0) mat_->set("aspecto", s.x / s.y);
  for (auto* lista : {&escena_, &noche_})
    for (auto& e : *lista) _ubicar(e);
}

void Ambiente::process(double) {
  if (size() != tam_) {
    tam_ = size();
    _ajustar();
  }
  // The table tells of its changes (mesa_cambiada); what is changed on it from outside, such as its
  // material, is seen here.
  _fundir();
}

}  // namespace match_fx

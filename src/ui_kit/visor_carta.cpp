/*
 * Shows a card, or a graded slab, as a small 3D scene the player can spin, and wraps it in a modal
 * that opens and closes with a fade. The scene has three fixed instances: front, back and edge
 * band. Configuring picks a plain card or a slab and fills the face materials, from pictures or
 * from canvases drawn off screen. Each `paso` then frames the camera, moves the card and trims the
 * drawn area, in that order, because each stage reads what the one before it set. `draw` renders
 * the visible canvases first and the scene that samples them second.
 */
#include "ui_kit/visor_carta.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/text.h"
#include "platform/ui/tree.h"
#include "platform/ui/tween.h"
#include "player_data/cartas.h"
#include "player_data/perfil.h"
#include "ui_kit/cara_carta.h"
#include "ui_kit/estuche.h"
#include "ui_kit/movil.h"
#include "ui_kit/paleta.h"
#include "ui_kit/recursos.h"
#include "ui_kit/sonido.h"
#include "ui_kit/ui.h"

using platform::Json;
using platform::fx::CanvasViewNode;
using platform::fx::Instance;
using platform::fx::Material3D;
using platform::fx::Mesh;
using platform::gfx::Color;
using platform::gfx::Rect;
using platform::gfx::TexturePtr;
using platform::gfx::Vec2;
using platform::ui::InputEvent;
using platform::ui::MouseButton;
namespace ui = platform::ui;

namespace {

constexpr float TV = 0.21255656f;  // tan(12°): half the vertical field of view of 24°
// In pixels of total travel: a press that moves less than this before release counts as a tap.
constexpr float UMBRAL_TOQUE = 8.f;
// A drag of 100 pixels turns the card 55 degrees.
constexpr float GRADOS_POR_PIXEL = 0.55f;
constexpr float VUELO_LIBRE = 140.f;  // deg/s: faster than this a released card spins on

struct FilaFoil {
  const char* version;
  VisorCarta3D::Acabado a;
};
// One row per version: shader mode, strength and tint. The first row must stay the plain finish,
// because `acabado` returns it for a version the table lacks.
const FilaFoil FOIL[] = {
    {"b", {0, 0.3f, Color(1, 1, 1, 1)}},
    {"e", {0, 0.45f, Color(1, 1, 1, 1)}},
    {"ef", {1, 0.8f, Color::rgb8(0x5f, 0xd4, 0xff)}},
    {"d", {1, 0.8f, Color::rgb8(0xb0, 0x7c, 0xff)}},
    {"a", {1, 0.85f, Color::rgb8(0xff, 0xd7, 0x5e)}},
    {"m", {0, 0.9f, Color(1, 1, 1, 1)}},
    {"t", {1, 0.9f, Color::rgb8(0xff, 0x9b, 0x4a)}},
    {"alt", {2, 1.0f, Color(1, 1, 1, 1)}},
    {"alt_f", {3, 1.0f, Color(1, 1, 1, 1)}},
};

// The palette's Ideal colours; nothing for a name it lacks.
std::optional<Color> color_de(const std::string& ideal) {
  for (const auto& i : P::IDEALES)
    if (ideal == i.nombre) return i.color;
  return std::nullopt;
}

glm::vec4 v4(Color c) {
  return {c.r, c.g, c.b, c.a};
}

// The profile's chosen card back, or null when its picture is not packaged.
TexturePtr dorso_perfil() {
  return recursos::textura(Perfil::tex_dorso());
}

// A closed ribbon along a rounded rectangle: the edge of a card or of a slab, lit from the top left
// by its vertex colours.
std::shared_ptr<Mesh> banda(float w, float h, float g, float r, Color base) {
  // Four quarter arcs of 11 points give 44 points, each with a front and a back vertex: 88
  // vertices and 264 indices. The straight sides need no points of their own: the last normal of
  // one arc equals the first of the next, so the joining quad is flat.
  auto m = std::make_shared<Mesh>();
  Vec2 centros[4] = {
      {w / 2 - r, h / 2 - r}, {-w / 2 + r, h / 2 - r}, {-w / 2 + r, -h / 2 + r}, {w / 2 - r, -h / 2 + r}};
  glm::vec2 luz = glm::normalize(glm::vec2(-0.45f, 0.9f));
  std::vector<std::pair<Vec2, Vec2>> puntos;  // point, normal
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i <= 10; ++i) {
      float a = glm::radians(k * 90.f + i * 9.f);
      Vec2 n{std::cos(a), std::sin(a)};
      // The arc sits a hair inside the nominal radius, so the band doesn't stick out past the
      // rounded corners of the faces.
      puntos.push_back({centros[k] + n * (0.995f * r), n});
    }
  for (const auto& [p, n] : puntos) {
    // Brightness runs from 0.62 on sides facing away from the light to 1.07 on the side facing it.
    // It is baked into the vertices, so `canto_` is unlit and the shading turns with the card.
    float k = 0.62f + 0.45f * std::max(0.f, glm::dot(n, luz));
    glm::vec4 c{base.r * k, base.g * k, base.b * k, 1.f};
    m->vertices.push_back({{p.x, p.y, g / 2}, {n.x, n.y, 0}, {0, 0}, c});
    m->vertices.push_back({{p.x, p.y, -g / 2}, {n.x, n.y, 0}, {0, 1}, c});
  }
  std::uint32_t total = std::uint32_t(puntos.size());
  for (std::uint32_t i = 0; i < total; ++i) {
    // The wrap joins the last point to the first and closes the ribbon. Front vertices have even
    // indices, back ones odd.
    std::uint32_t j = (i + 1) % total;
    std::uint32_t fi = 2 * i, bi = 2 * i + 1, fj = 2 * j, bj = 2 * j + 1;
    for (std::uint32_t x : {fi, fj, bj, fi, bj, bi}) m->indices.push_back(x);
  }
  return m;
}

// The nearest whole turn in degrees, which is where the front faces the viewer: 170 gives 0, 200
// gives 360.
float cerca_de_vuelta(float x) {
  return std::round(x / 360.f) * 360.f;
}

}  // namespace

// ---- tables and records ---------------------------------------------------------------------------

VisorCarta3D::Acabado VisorCarta3D::acabado(const std::string& version) {
  for (const auto& f : FOIL)
    if (version == f.version) return f.a;
  return FOIL[0].a;
}

// The two colours of the foil. No Ideal gives the default pair, one gives its colour twice, and a
// second one missing from the palette gives the first colour lightened by 40%. Entries after the
// second are ignored.
std::pair<Color, Color> VisorCarta3D::colores_ideales(const std::vector<std::string>& ideales) {
  const Color AUDACIA = Color::rgb8(0xe7, 0xc3, 0x3c), SABIDURIA = Color::rgb8(0x3f, 0x7f, 0xe0);
  if (ideales.empty()) return {AUDACIA, SABIDURIA};
  Color a = color_de(ideales[0]).value_or(AUDACIA);
  if (ideales.size() == 1) return {a, a};
  return {a, color_de(ideales[1]).value_or(a.lerp(Color(1, 1, 1, a.a), 0.4f))};
}

std::string VisorCarta3D::version_partida(const std::string& arte, bool elite) {
  if (arte.empty()) return elite ? "e" : "b";
  // The tests run in order and the first match wins: a path holding both "firmada" and "torre"
  // yields "alt_f". Any other non-empty path is a plain alternative art, whatever `elite` says.
  if (arte.find("firmada") != std::string::npos) return "alt_f";
  if (arte.find("mision") != std::string::npos) return "m";
  if (arte.find("torre") != std::string::npos) return "t";
  return "alt";
}

std::string VisorCarta3D::version_partida(const engine::Game& g, const engine::CardInst& c) {
  return version_partida(c.arte ? g.arte_path(c.uid) : std::string(), c.elite);
}

DatosVisor VisorCarta3D::datos_de(const std::string& id, const std::string& version, const Json& calif) {
  DatosVisor d;
  d.id = id;
  d.version = version;
  d.tex = CaraCarta::arte(id, version);
  d.ideales = Cartas::ideales_de(id);
  d.dorso = dorso_perfil();
  // Anything but an object becomes an empty one, which `configurar` takes as an ungraded card.
  d.calif = calif.is_object() ? calif : Json::object();
  return d;
}

// ---- building ---------------------------------------------------------------------------------------

std::unique_ptr<VisorCarta3D> VisorCarta3D::crear(const DatosVisor& d) {
  auto v = std::make_unique<VisorCarta3D>();
  v->configurar(d);
  return v;
}

// Puts the viewer right after `nodo` among its siblings and hides `nodo`, which must stay alive in
// place: `encuadrar` keeps reading its rectangle through `seguir` to size and place the card.
VisorCarta3D& VisorCarta3D::reemplazar(ui::Control& nodo, const DatosVisor& d, float) {
  auto v = crear(d);
  v->seguir = ui::Weak<ui::Control>(&nodo);
  v->mouse_filter = ui::MouseFilter::Pass;
  v->z_index = 5;
  v->set_anchors_preset(ui::Preset::FullRect);
  ui::Node* padre = nodo.parent();
  VisorCarta3D& r = *v;
  if (padre) {
    padre->add_child(std::move(v), nodo.index_in_parent() + 1);
    if (ui::Control* pc = padre->as_control()) r.set_rect({{0, 0}, pc->size()});
  }
  nodo.hide();
  return r;
}

// Shrinks the panel to its minimum size and centres it vertically now and after each resize. A 400
// pixel panel in a 720 pixel viewport lands at y 160; one taller than the viewport stays at 8, so
// its top remains reachable.
void VisorCarta3D::centrar_vertical(ui::Control& pc) {
  // Shared by all copies of `paso`: changing the size inside it can fire `resized` again, and the
  // flag keeps the step from running inside itself.
  auto ocupado = std::make_shared<bool>(false);
  ui::Weak<ui::Control> w(&pc);
  auto paso = [w, ocupado] {
    ui::Control* c = w.get();
    if (!c || *ocupado) return;
    *ocupado = true;
    c->set_size(c->combined_minimum_size());
    float alto = ui::tree().viewport_size().y;
    c->set_position({c->position().x, std::max(8.f, (alto - c->size().y) / 2)});
    *ocupado = false;
  };
  pc.resized.connect([w, paso] {
    if (ui::Control* c = w.get()) c->call_deferred(paso);
  });
  pc.call_deferred(paso);
}

// The 64 by 64 size is only a start; `recortar` sets the real one once the widget has been laid
// out.
VisorCarta3D::VisorCarta3D() : Control("VisorCarta3D"), vista_(64, 64, Movil::activo() ? 2 : 4) {
  mouse_filter = ui::MouseFilter::Stop;
  set_process(true);
  vista_.camera.fov = 24;
  vista_.camera.position = {0, 0, 1.78f};
  vista_.camera.target = {0, 0, 0};
  vista_.environment.background = {0, 0, 0, 0};
  vista_.environment.ambient = glm::vec3(0.72f);
  vista_.sun.direction = {0.35f, -0.55f, -1.f};
  vista_.sun.energy = 0.42f;
  vista_.sun.color = {1.f, 0.97f, 0.92f};

  canto_ = std::make_shared<Material3D>();
  canto_->lit = false;
  canto_->vertex_colors = true;
  canto_->two_sided = true;
  // The edge material and the three slots must exist before `plano`, whose helpers write the slots
  // by index: 0 front, 1 back, 2 edge.
  vista_.instances.resize(3);
  plano();
}

VisorCarta3D::~VisorCarta3D() = default;

namespace {
std::shared_ptr<Material3D> material_cara() {
  auto m = Material3D::from_shader("carta3d");
  // Without the shader the card still shows, on a default material.
  if (!m) m = std::make_shared<Material3D>();
  return m;
}
}  // namespace

// Resets to a bare card. Both configuring paths call it first, so values a slab set on the
// materials can't leak into a plain card. `pieza` must be set before `caras`, which builds the
// quad from it.
void VisorCarta3D::plano() {
  soltar_lienzos();
  // Fresh materials: the shader's rest values suit a plain card.
  frente_ = material_cara();
  dorso_ = material_cara();
  dorso_->set("fuerza", 0.f);
  pieza = {ANCHO, ALTO};
  caras(GROSOR);
  borde(ANCHO, ALTO, GROSOR, RADIO_BORDE, Color(0.16f, 0.13f, 0.1f));
}

// Both faces share one quad; `colocar` turns the back one around. The stored thickness also feeds
// the face offsets there and the bounding radius in `recortar`.
void VisorCarta3D::caras(float grosor) {
  grosor_ = grosor;
  malla_cara_ = Mesh::quad(pieza);
  vista_.instances[0] = Instance{malla_cara_, frente_, glm::mat4(1)};
  vista_.instances[1] = Instance{malla_cara_, dorso_, glm::mat4(1)};
}

void VisorCarta3D::borde(float w, float h, float g, float r, Color c) {
  malla_borde_ = banda(w, h, g, r, c);
  vista_.instances[2] = Instance{malla_borde_, canto_, glm::mat4(1)};
}

void VisorCarta3D::soltar_lienzos() {
  // Taking a canvas out of the tree hands over its ownership, and the reset destroys it at once
  // with the face inside it. The weak pointers cover canvases that have already gone.
  for (auto& l : lienzos_)
    if (CanvasViewNode* n = l.nodo.get())
      if (auto owned = remove_child(n)) owned.reset();
  lienzos_.clear();
  estuche_frente_.reset();
  estuche_dorso_.reset();
}

CanvasViewNode& VisorCarta3D::lienzo(int w, int h, int cara) {
  // The viewer decides when each render is drawn (see draw): never by the node itself.
  auto& l = add<CanvasViewNode>(w, h);
  l.view.update_mode = platform::fx::UpdateMode::Disabled;
  l.view.mipmaps = true;
  // `cara` is 0 for the front and 1 for the back; `draw` uses it to look up whether that side can
  // be seen. `poner_estuche` relies on the new record being the last one.
  lienzos_.push_back({ui::Weak<CanvasViewNode>(&l), cara});
  return l;
}

// An empty id draws the back of the card. The returned texture belongs to a canvas that lives
// until the next `soltar_lienzos`.
TexturePtr VisorCarta3D::cara_de_texto(const std::string& id, const std::string& version) {
  auto& l = lienzo(600, 838, id.empty() ? 1 : 0);
  auto& cara = l.add<CaraTexto>(id, version);
  cara.set_anchors_preset(ui::Preset::FullRect);
  return l.texture();
}

Estuche* VisorCarta3D::estuche_frente() const {
  return estuche_frente_.get();
}
Estuche* VisorCarta3D::estuche_dorso() const {
  return estuche_dorso_.get();
}

// ---- configuring ----------------------------------------------------------------------------------

void VisorCarta3D::configurar(const DatosVisor& d) {
  // Must be stored before `poner_version`, which needs the id to draw a text face when there is no
  // picture.
  id_ = d.id;
  TexturePtr dorso = d.dorso ? d.dorso : dorso_perfil();
  if (d.calif.is_object() && !d.calif.empty())
    poner_estuche(d.calif, d.ideales, dorso);
  else
    poner_version(d.tex, dorso, d.ideales, d.version.empty() ? "b" : d.version);
}

void VisorCarta3D::poner_version(const TexturePtr& frente, const TexturePtr& dorso,
                                 const std::vector<std::string>& ideales, const std::string& version) {
  version_ = version;
  // Has to come first: it drops the old canvases and replaces both materials, so a face or value
  // set earlier would be lost.
  plano();
  // Without a picture the card shows its drawn face, and the back its drawn back.
  TexturePtr f = frente ? frente : id_.empty() ? nullptr : cara_de_texto(id_, version);
  TexturePtr b = dorso ? dorso : cara_de_texto("", "");
  Acabado a = acabado(version);
  poner(f, b, ideales, a.fuerza);
  frente_->set("modo", a.modo);
  frente_->set("tono", v4(a.tono));
}

void VisorCarta3D::poner(const TexturePtr& frente, const TexturePtr& dorso, const std::vector<std::string>& ideales,
                         float fuerza) {
  frente_->set("textura", frente);
  dorso_->set("textura", dorso);
  auto [a, c] = colores_ideales(ideales);
  frente_->set("ideal_a", v4(a));
  frente_->set("ideal_b", v4(c));
  frente_->set("fuerza", fuerza);
}

void VisorCarta3D::poner_estuche(const Json& calif, const std::vector<std::string>& ideales, const TexturePtr& dorso) {
  plano();
  const int w = ESTUCHE_ANCHO;
  const float hf = Estuche::alto_para(float(w));
  const int h = int(hf);
  TexturePtr texturas[2];
  for (int i = 0; i < 2; ++i) {
    auto& l = lienzo(w, h, i);
    auto& e = l.add<Estuche>();
    e.set_rect({{0, 0}, {float(w), hf}});
    e.poner(calif);
    // Read after `poner`, once the slab knows its grade data. An animated slab is redrawn on every
    // frame it is visible, a still one only once.
    lienzos_.back().anima = e.anima();
    if (i == 1) {
      e.tex = dorso;
      e.ventana_dorso = true;
      estuche_dorso_ = ui::Weak<Estuche>(&e);
    } else {
      estuche_frente_ = ui::Weak<Estuche>(&e);
    }
    texturas[i] = l.texture();
  }
  version_ = platform::json::get_str(calif, "version", "b");
  if (version_.empty()) version_ = "b";
  Acabado a = acabado(version_);
  poner(texturas[0], texturas[1], ideales, a.fuerza);
  frente_->set("modo", a.modo);
  frente_->set("tono", v4(a.tono));

  float asp = hf / w;
  pieza = {0.6f, 0.6f * asp};
  auto g = Estuche::geometria(float(w));
  const Rect& vent = g.ventana;
  // The card window as fractions of the slab, position then size, so the shader can tell the card
  // from its case. The back passes the whole face.
  frente_->set("zona", glm::vec4(vent.pos.x / w, vent.pos.y / hf, vent.size.x / w, vent.size.y / hf));
  dorso_->set("zona", glm::vec4(0, 0, 1, 1));
  for (auto& m : {frente_, dorso_}) {
    m->set("aspecto", asp);
    m->set("esquina", 0.035f);
    m->set("acrilico", 1.f);
  }
  caras(0.034f);
  // The band's corner radius is the shader's `esquina` times the slab width, 0.035 x 0.6 = 0.021.
  // Change these together, and the 0.034 thickness with the one given to `caras`, or the edge and
  // the faces come apart.
  borde(pieza.x, pieza.y, 0.034f, 0.035f * 0.6f, Color(0.8f, 0.83f, 0.88f));
}

// ---- input and motion -----------------------------------------------------------------------------

void VisorCarta3D::empujar(Vec2 d) {
  rot += d;
  // Takes each push as one frame at 60 per second and averages it with the earlier speed, which
  // smooths uneven drags. From rest, a push of 2 degrees gives 60 deg/s, a second one 90.
  vel = (vel + d * 60.f) * 0.5f;
  quieto = 0;
}

void VisorCarta3D::soltar() {
  arrastrando = false;
}

void VisorCarta3D::pulsar(bool pulsado) {
  if (pulsado) recorrido = 0;
  // Worked out before `arrastrando` is overwritten, since a tap needs a press that began on the
  // card.
  bool toque = !pulsado && arrastrando && recorrido < UMBRAL_TOQUE;
  arrastrando = pulsado;
  quieto = 0;
  if (toque) tocada.emit();  // last: the owner may free the viewer here
}

void VisorCarta3D::desplazar(Vec2 rel) {
  // Adds up path length, not distance from the start: 5 pixels right and 5 back make 10, so it is
  // no longer a tap.
  recorrido += glm::length(rel);
  empujar(rel * GRADOS_POR_PIXEL);
}

void VisorCarta3D::gui_input(const InputEvent& ev) {
  if (automatico) return;
  using T = InputEvent::Type;
  if (ev.type == T::Touch) {
    // Once a touch has been seen, mouse events are ignored for the life of the viewer, so a finger
    // also reported as a mouse can't move the card twice.
    tactil = true;
    if (ev.pressed && !zona_toque.has_point(ev.position)) {
      // A press off the card is announced but not accepted, and nothing is touched after the
      // signal.
      fuera.emit();
      return;
    }
    ev.accept();
    pulsar(ev.pressed);
    return;
  }
  if (ev.type == T::TouchDrag) {
    tactil = true;
    if (!arrastrando) return;
    ev.accept();
    desplazar(ev.relative);
    return;
  }
  if (tactil || !ev.is_mouse()) return;
  if (ev.type == T::MouseButton) {
    if (ev.button != MouseButton::Left) return;
    if (ev.pressed && !zona_toque.has_point(ev.position)) {
      fuera.emit();
      return;
    }
    // The release of a press that didn't start here is left for others.
    if (!ev.pressed && !arrastrando) return;
    ev.accept();
    pulsar(ev.pressed);
    return;
  }
  if (ev.type == T::MouseMotion && arrastrando) {
    ev.accept();
    desplazar(ev.relative);
  }
}

void VisorCarta3D::encuadrar() {
  float W = size().x, H = size().y;
  if (W < 2 || H < 2) return;
  ui::Control* s = seguir.get();
  if (s && s->is_queued_for_deletion()) s = nullptr;
  if (s) {
    // The followed rectangle in this widget's own unscaled coordinates: the widget's own scale (the
    // modal's opening) then shrinks the card about its centre.
    Rect g = s->global_rect();
    platform::gfx::Transform2D inv =
        (parent_control() ? parent_control()->global_transform() : platform::gfx::Transform2D{}).inverse();
    Vec2 a = inv.apply(g.pos) - position(), b = inv.apply(g.end()) - position();
    Rect r{glm::min(a, b), glm::abs(b - a)};
    if (r.size.y < 2) return;
    // Distance at which the piece exactly fills the followed rectangle, by height and by width;
    // the larger one wins, so it fits both. A piece 0.8 high in a 1000 pixel widget, followed at
    // 700 pixels, needs about 2.69.
    float dh = pieza.y * H / (2 * TV * r.size.y);
    float dw = pieza.x * W / (2 * TV * (W / H) * r.size.x);
    float dist = std::max(dh, dw);
    // World units per pixel at that distance. It turns the rectangle's offset from the widget's
    // centre into the pivot; y changes sign because screen y grows downward.
    float k = dist * TV / (H / 2);
    Vec2 c = r.center();
    pivote_ = {(c.x - W / 2) * k, -(c.y - H / 2) * k, 0};
    vista_.camera.position = {0, 0, dist};
    zona_toque = r.grown(0.12f * std::max(r.size.x, r.size.y));
  } else {
    pivote_ = glm::vec3(0);
    zona_toque = {{0, 0}, {W, H}};
    // With nothing to follow, the card is centred with `margen` times its own size left free on
    // each side, and the whole widget takes presses.
    float dist = std::max(pieza.y * (1 + 2 * margen) / (2 * TV), pieza.x * (1 + 2 * margen) / (2 * TV * (W / H)));
    vista_.camera.position = {0, 0, dist};
  }
}

void VisorCarta3D::mover(double dt) {
  float d = float(dt);
  t += dt;
  quieto += dt;
  if (!arrastrando) {
    rot += vel * d;
    // Powers of the frame time make the motion independent of frame rate: 4% of the speed is left
    // after a second. A card released at 400 deg/s drops below 140 after about 0.33 s, and only
    // then does the pull to the nearest front view start, closing 98% of the gap per second.
    vel *= std::pow(0.04f, d);
    if (glm::length(vel) < VUELO_LIBRE) {
      float k = 1 - std::pow(0.02f, d);
      rot.x += (cerca_de_vuelta(rot.x) - rot.x) * k;
      rot.y += (cerca_de_vuelta(rot.y) - rot.y) * k;
    }
  }
  colocar();
}

void VisorCarta3D::colocar() {
  // The idle sway waits 0.6 s after the last touch and grows to full over the next 1.2 s; at 1.2 s
  // it is at half strength.
  float s = std::clamp(float(quieto - 0.6) / 1.2f, 0.f, 1.f);
  Vec2 vaiven{7.f * std::sin(0.9f * float(t)) * s, 4.f * std::sin(0.7f * float(t) + 1.3f) * s};
  glm::mat4 piv = glm::translate(glm::mat4(1), pivote_);
  piv = glm::rotate(piv, glm::radians(rot.x + vaiven.x), {0, 1, 0});
  piv = glm::rotate(piv, glm::radians(rot.y + vaiven.y), {1, 0, 0});
  glm::mat4 cuerpo = glm::translate(piv, {0, 0.012f * std::sin(1.3f * float(t)), 0});
  // Faces float 0.0005 off the band's rims, so the surfaces don't share a plane and flicker.
  float z = grosor_ / 2 + 0.0005f;
  vista_.instances[0].transform = glm::translate(cuerpo, {0, 0, z});
  vista_.instances[1].transform = glm::rotate(glm::translate(cuerpo, {0, 0, -z}), glm::radians(180.f), {0, 1, 0});
  vista_.instances[2].transform = cuerpo;
  // Which faces the camera can see (a little past edge-on counts, for the edge band's sake).
  glm::vec3 normal = glm::normalize(glm::vec3(cuerpo * glm::vec4(0, 0, 1, 0)));
  glm::vec3 hacia = vista_.camera.position - glm::vec3(cuerpo[3]);
  float k = glm::dot(normal, hacia) / std::max(1e-4f, glm::length(hacia));
  // Cosine of the angle between the front's normal and the camera. Within 0.05 of edge-on both
  // flags are true, so a face has its picture ready before it turns into view.
  cara_visible_[0] = k > -0.05f;
  cara_visible_[1] = k < 0.05f;
}

void VisorCarta3D::paso(double dt) {
  encuadrar();
  mover(dt);
  recortar();
}

void VisorCarta3D::recortar() {
  // The card, however it turns and bobs, stays inside a sphere around the pivot: only the square
  // that sphere covers on screen is drawn (the rest of the widget is always empty).
  Vec2 W = glm::max(glm::round(size()), Vec2(1));
  Rect todo{{0, 0}, W};
  // The size must be current before `project` is used below, as the projected point is in its
  // pixels.
  if (vista_.whole() != W) vista_.set_part(W, todo);
  // Half the diagonal of the box plus 0.013, just over the 0.012 the card bobs.
  float radio = 0.5f * std::sqrt(pieza.x * pieza.x + pieza.y * pieza.y + grosor_ * grosor_) + 0.013f;
  float d = glm::length(vista_.camera.position - pivote_);
  auto c = vista_.project(pivote_);
  Rect parte = todo;
  // If the pivot can't be projected or the camera is inside the sphere, the whole widget is drawn.
  if (c && d > radio) {
    float ang = std::asin(std::min(radio / d, 0.99f));
    // Screen radius of the sphere, with 8% and 4 pixels of slack, since perspective stretches a
    // sphere that is off centre.
    float px = std::tan(ang) / TV * (W.y / 2) * 1.08f + 4;
    Rect caja = Rect{*c - Vec2(px), Vec2(2 * px)}.intersection(todo);
    // Rounding the far corner up to a multiple of 8 (301 becomes 304), but not past the widget,
    // makes the size change less often while the card moves.
    Vec2 a = glm::floor(caja.pos), b = glm::min(glm::ceil(caja.end() / 8.f) * 8.f, W);
    if (b.x - a.x >= 1 && b.y - a.y >= 1) parte = {a, b - a};
  }
  if (parte != vista_.part()) vista_.set_part(W, parte);
}

void VisorCarta3D::draw(platform::gfx::DrawList& dl) {
  if (size().x < 2 || size().y < 2) return;
  dl.offscreen_callback([this](platform::gfx::Renderer& r) {
    // A face's render is drawn while that face can be seen: every frame when its slab animates,
    // else once. A face turned away keeps its last picture.
    for (auto& l : lienzos_) {
      CanvasViewNode* n = l.nodo.get();
      if (!n || !cara_visible_[l.cara] || (l.hecho && !l.anima)) continue;
      // The canvases are disabled by default, so each permitted render has to be armed again.
      n->view.update_mode = platform::fx::UpdateMode::Once;
      n->render(r);
      l.hecho = true;
    }
    vista_.render(r);
    if (auto t = vista_.texture()) mostrada_->set_external(r.upload(*t), vista_.width(), vista_.height());
  });
  dl.texture_rect(mostrada_, vista_.part());
}

int VisorCarta3D::lienzos() const {
  int n = 0;
  for (auto& l : lienzos_) n += l.nodo.valid();
  return n;
}

// ---- the modal -------------------------------------------------------------------------------------

VisorModal& VisorModal::abrir(ui::Control& padre, const DatosVisor& d, const std::string& titulo,
                              const std::string& sub) {
  auto& m = padre.add<VisorModal>(d, titulo, sub);
  m.set_anchors_preset(ui::Preset::FullRect);
  m.set_rect({{0, 0}, padre.size()});
  return m;
}

VisorModal::VisorModal(const DatosVisor& d, std::string titulo_, std::string sub_)
    : Control("VisorModal"), datos(d), titulo(std::move(titulo_)), sub(std::move(sub_)) {
  mouse_filter = ui::MouseFilter::Stop;
  set_process_input(true);
  auto& marco = add<ui::Control>("Marco");
  marco.mouse_filter = ui::MouseFilter::Ignore;
  marco_ = ui::Weak<ui::Control>(&marco);

  auto& v = static_cast<VisorCarta3D&>(add_child(VisorCarta3D::crear(datos)));
  // The viewer fits the card to the invisible frame, which `layout_children` places; the frame
  // itself takes no input.
  v.seguir = ui::Weak<ui::Control>(&marco);
  // Pass lets presses the viewer doesn't accept reach the modal's `gui_input`, which closes on
  // them.
  v.mouse_filter = ui::MouseFilter::Pass;
  v.set_anchors_preset(ui::Preset::FullRect);
  visor_ = ui::Weak<VisorCarta3D>(&v);

  auto& cab = add<ui::VBoxContainer>();
  cab.alignment = ui::Alignment::Center;
  cab.mouse_filter = ui::MouseFilter::Ignore;
  cab.separation = 2;
  if (!titulo.empty()) {
    auto& t = cab.add<UI::Etiqueta>(titulo, 30, P::ORO, "titulo");
    UI::mayus(t);
    t.h_align = ui::HAlign::Center;
  }
  if (!sub.empty()) {
    auto& s = cab.add<UI::Etiqueta>(sub, 17, P::CREMA.with_alpha(0.8f));
    s.h_align = ui::HAlign::Center;
  }
  cabecera_ = ui::Weak<ui::Control>(&cab);
  auto& pista = add<UI::Etiqueta>("Arrastra para girar la carta", 15, P::CREMA.with_alpha(0.55f));
  pista.h_align = ui::HAlign::Center;
  pista_ = ui::Weak<ui::Control>(&pista);
  auto& x = add<UI::Boton>("✕", false, 22, Vec2(52, 52));
  x.pressed.connect([this] { cerrar(); });
  cierre_ = ui::Weak<ui::Control>(&x);

  modulate.a = 0;
  v.scale = {0.85f, 0.85f};
  auto tw = create_tween();
  tw->set_parallel();
  tw->tween_property(&modulate.a, 1.f, 0.18);
  tw->tween_property(&v.scale, Vec2(1, 1), 0.3).set_trans(ui::Trans::Back).set_ease(ui::Ease::Out);
  // Kept so that `cerrar` can stop it.
  apertura_ = tw;
  Sonido::play("card_draw");
}

void VisorModal::layout_children() {
  Control::layout_children();
  float W = size().x, H = size().y;
  if (auto* m = marco_.get()) {
    // The frame takes 70% of the height at card proportions: 1000 pixels give 700 by about 502,
    // starting at y 150.
    float alto = 0.7f * H, ancho = alto / 1.3956f;
    m->set_rect({{(W - ancho) / 2, 0.15f * H}, {ancho, alto}});
  }
  // Read after the frame has been placed, so the opening scale grows the card about its own
  // centre.
  if (auto* v = visor_.get()) v->pivot = marco_ ? marco_->rect().center() : Vec2(W / 2, H / 2);
  if (auto* c = cabecera_.get()) c->set_rect({{0, 0.015f * H}, {W, 0.1f * H}});
  if (auto* p = pista_.get()) p->set_rect({{0, 0.9f * H + 6}, {W, 24}});
  if (auto* x = cierre_.get()) {
    float derecho = Movil::margen_seguro(W).second;
    x->set_position({W - 70 - derecho, 18});
  }
}

void VisorModal::draw(platform::gfx::DrawList& dl) {
  dl.rect({{0, 0}, size()}, Color(0.01f, 0.015f, 0.04f, 0.92f));
}

void VisorModal::gui_input(const InputEvent& ev) {
  bool pulsa = ev.is_press(MouseButton::Left) || (ev.type == InputEvent::Type::Touch && ev.pressed);
  if (!pulsa || !marco_) return;
  // Presses up to 40 pixels outside the frame don't close the modal, which forgives a near miss.
  if (marco_->rect().grown(40).has_point(ev.position)) return;
  ev.accept();
  cerrar();
}

void VisorModal::input(const InputEvent& ev) {
  if (!ev.is_action_pressed("ui_cancel")) return;
  ev.accept();
  cerrar();
}

void VisorModal::cerrar() {
  // Button, outside press and cancel can all arrive during the fade; only the first starts it, so
  // the node is queued for deletion once.
  if (cerrando_) return;
  cerrando_ = true;
  // The opening tween also writes `modulate.a` and would fight the fade-out if the modal is closed
  // within its first 0.18 s.
  if (apertura_) apertura_->kill();
  // Makes the viewer ignore input while it fades.
  if (auto* v = visor_.get()) v->automatico = true;
  auto tw = create_tween();
  tw->tween_property(&modulate.a, 0.f, 0.15);
  tw->tween_callback([this] { queue_free(); });
}

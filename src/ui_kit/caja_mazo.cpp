/*
 * Builds a deck box out of simple meshes and shows it as a flat picture inside a control. The
 * constructor creates the pieces and frames the camera; `process` then moves the opening `e_`
 * towards `abierto`, places the pieces and decides whether the 3D view needs a new picture. `draw`
 * renders the card back and the label into textures, then the box that wears them, and paints the
 * result. The materials hold those texture handles from the start, so the pictures can be filled
 * in later without touching the meshes.
 */
#include "ui_kit/caja_mazo.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/text.h"
#include "player_data/perfil.h"
#include "ui_kit/cara_carta.h"
#include "ui_kit/paleta.h"
#include "ui_kit/recursos.h"
#include "ui_kit/trazos.h"

using platform::Json;
using platform::fx::Instance;
using platform::fx::Material3D;
using platform::fx::Material3DPtr;
using platform::fx::Mesh;
using platform::fx::MeshPtr;
using platform::fx::UpdateMode;
using platform::gfx::Color;
using platform::gfx::DrawList;
using platform::gfx::Rect;
using platform::gfx::StyleBox;
using platform::gfx::Vec2;
namespace json = platform::json;

namespace {

constexpr float GRUESO = 0.008f;  // wall thickness

const std::pair<const char*, const char*> COLOR_DORSO[] = {
    {"clasico", "#1f3f6e"},   {"alba", "#8a2630"},         {"crepusculo", "#5e3496"}, {"eclipse", "#225c8c"},
    {"original", "#6b4a1e"},  {"primer_dorso", "#3b5a3a"}, {"virtual", "#1d5f6b"},    {"dia_noche", "#4a3a7a"},
    {"dos_auras", "#6a2d5c"}, {"quelms", "#2f5a2a"},
};

// Serves as the label's clear colour and as the end of the fade under the art, so the two meet
// without a seam.
const Color FONDO_ETIQUETA(0.04f, 0.035f, 0.07f, 1.f);

// Alpha is forced to 1, so walls and rails stay opaque whatever colour comes in.
Material3DPtr material(Color c, float rugosidad, float metal = 0.f) {
  auto m = std::make_shared<Material3D>();
  m->albedo = {c.r, c.g, c.b, 1.f};
  m->roughness = rugosidad;
  m->metallic = metal;
  return m;
}

}  // namespace

Color CajaMazo::color_dorso(const std::string& dorso) {
  for (const auto& [id, hex] : COLOR_DORSO)
    if (dorso == id) return Color::hex(hex);
  return Color::hex("#3a2a5a");
}

// The count is scaled against 40 and held between 0.1 and 1: 20 cards give 0.07 + 0.11 * 0.5 =
// 0.125.
float CajaMazo::profundidad_para(int cartas) {
  return 0.07f + 0.11f * std::clamp(cartas / 40.f, 0.1f, 1.f);
}

// One card stands for three, by whole division: 40 cards show 13, while 6 are raised to 4 and 60
// held at 14.
int CajaMazo::cartas_en_cajon(int cartas) {
  return std::clamp(cartas / 3, 4, 14);
}

std::unique_ptr<CajaMazo> CajaMazo::crear(const std::string& nombre, const std::string& adalid,
                                          const std::string& dorso, int cartas,
                                          const std::vector<std::string>& ideales) {
  return std::make_unique<CajaMazo>(nombre, adalid, dorso, cartas, ideales);
}

int CajaMazo::n_de(const Json& mazo) {
  int n = int(json::get_arr(mazo, "basicas").size() + json::get_arr(mazo, "elites").size());
  if (!json::get_str(mazo, "adalid").empty()) ++n;
  if (!json::get_str(mazo, "dominio").empty()) ++n;
  return n;
}

std::pair<std::string, int> CajaMazo::rotulo(const platform::gfx::FontPtr& f, const std::string& nombre, float ancho) {
  std::string t = platform::utf8_upper(nombre);
  int tam = 62;
  while (f && tam > 26 && f->width(t, tam) > ancho) tam -= 2;
  // A name too long even at the smallest size is cut, not left to run off both edges.
  return {trazos::recortar(f, t, tam, ancho), tam};
}

// The names are compared exactly, so "alba" in lower case falls through to the profile's general
// back.
std::string CajaMazo::dorso_de(const std::string& nombre) {
  std::string d = Perfil::dorso_elegido_mazo(nombre);
  if (!d.empty()) return d;
  if (nombre == "Alba") return "alba";
  if (nombre == "Crepúsculo") return "crepusculo";
  return json::as_str(Perfil::g("dorso", "clasico"), "clasico");
}

CajaMazo::CajaMazo(std::string nombre, std::string adalid, std::string dorso, int cartas,
                   std::vector<std::string> ideales)
    : Control("CajaMazo"),
      nombre_(std::move(nombre)),
      adalid_(std::move(adalid)),
      dorso_(std::move(dorso)),
      cartas_(cartas),
      ideales_(std::move(ideales)),
      d_(profundidad_para(cartas)),
      k_(cartas_en_cajon(cartas)),
      vista_(240, 300, 4),
      frente_(FW, FH) {
  mouse_filter = platform::ui::MouseFilter::Pass;
  custom_minimum_size = {240, 300};
  set_process(true);
  frente_.update_mode = UpdateMode::Once;
  frente_.clear = FONDO_ETIQUETA;
  frente_.mipmaps = true;
  // The callback captures `this` and runs when `frente_` is rendered from `draw`, by which time
  // all the members exist.
  frente_.content = [this](DrawList& dl) { etiqueta(dl); };
  construir();
  encuadrar();
  resized.connect([this] { encuadrar(); });
}

// Adds a piece and remembers its place by index, because the instance vector may move its contents
// as it grows. The instance starts with an identity transform; `colocar` gives it the real one.
int CajaMazo::pieza(MeshPtr malla, Material3DPtr mat, glm::vec3 centro, bool en_cajon) {
  vista_.instances.push_back(Instance{std::move(malla), std::move(mat), glm::mat4(1)});
  int i = int(vista_.instances.size()) - 1;
  piezas_.push_back({i, glm::translate(glm::mat4(1), centro), en_cajon});
  return i;
}

void CajaMazo::construir() {
  vista_.camera.fov = 26;
  // Each rotate multiplies on the right, so the pitch acts before the turn: the light ends up
  // heading about (0.41, -0.57, -0.71), to the right, down and away from the camera.
  glm::mat4 giro = glm::rotate(glm::mat4(1), glm::radians(-30.f), {0, 1, 0});
  giro = glm::rotate(giro, glm::radians(-35.f), {1, 0, 0});
  vista_.sun.direction = glm::vec3(giro * glm::vec4(0, 0, -1, 0));
  vista_.sun.energy = 1.25f;
  vista_.point_lights = {{{1.5f, 1.2f, 2.0f}, {1.f, 0xd7 / 255.f, 0x9a / 255.f}, 0.7f, 6.f}};
  vista_.environment.background = {0, 0, 0, 0};
  vista_.environment.ambient = {0.55f, 0.52f, 0.6f};
  vista_.environment.ambient_energy = 0.9f;

  Color pared = color_dorso(dorso_);
  auto oro = material(Color::hex("#d9b25e"), 0.35f, 0.8f);
  auto muro = material(pared.darkened(0.45f), 0.6f);
  auto interior = material(pared.darkened(0.2f), 0.5f);
  auto canto = material(Color::hex("#efe6d2"), 0.7f);
  auto dorso = material(Color(1, 1, 1), 0.45f);
  dorso->albedo_texture = recursos::textura(Perfil::tex_dorso(dorso_));
  if (!dorso->albedo_texture) {
    // No back picture: the drawn back, rendered once.
    dorso_dibujado_.emplace(150, 210);
    dorso_dibujado_->update_mode = UpdateMode::Once;
    dorso_dibujado_->content = [](DrawList& dl) { CaraCarta::dibujar_dorso(dl, {{0, 0}, {150, 210}}); };
    // The handle is still an empty external texture here; `draw` fills it once the drawn back has
    // been rendered.
    dorso->albedo_texture = tex_dorso_;
  }
  auto frente = Material3D::from_shader("caja_mazo_frente");
  if (frente) {
    frente->set("tex", tex_frente_);
    frente->set("aspecto", float(FH) / FW);
    frente->set("radio", 54.f / FW);
  } else {
    // Without the shader the label goes on a plain material, through the same texture handle.
    frente = material(Color(1, 1, 1), 0.6f);
    frente->albedo_texture = tex_frente_;
  }

  const float D = d_, t = GRUESO;
  // The label stands 0.0005 in front of the walls' front edges, so the surfaces don't coincide and
  // flicker. The right side gets no wall, as the drawer leaves through it.
  pieza(Mesh::quad({W, H}), frente, {0, 0, D / 2 + 0.0005f}, false);
  pieza(Mesh::box({W, H, t}), muro, {0, 0, -D / 2}, false);
  pieza(Mesh::box({W, t, D}), muro, {0, H / 2, 0}, false);
  pieza(Mesh::box({W, t, D}), muro, {0, -H / 2, 0}, false);
  pieza(Mesh::box({t, H, D}), muro, {-W / 2, 0, 0}, false);
  auto riel = Mesh::box({0.012f, 0.012f, D + 0.01f});
  for (float sx : {-1.f, 1.f})
    for (float sy : {-1.f, 1.f}) pieza(riel, oro, {sx * W / 2, sy * H / 2, 0}, false);

  // The drawer is a little smaller than the box in all three directions, so it can slide without
  // touching the walls.
  const float iw = W - 0.02f, ih = H - 0.03f, id = D - 0.02f;
  pieza(Mesh::box({1.5f * t, ih, id}), interior, {iw / 2, 0, 0}, true);
  auto adorno = Mesh::box({0.01f, ih + 0.004f, 0.01f});
  pieza(adorno, oro, {iw / 2 + 0.004f, 0, id / 2}, true);
  pieza(adorno, oro, {iw / 2 + 0.004f, 0, -id / 2}, true);
  pieza(Mesh::box({iw, t, id}), interior, {0, -ih / 2, 0}, true);
  pieza(Mesh::box({iw, 0.3f * ih, t}), muro, {0, -ih / 2 + 0.15f * ih, id / 2 - t}, true);
  pieza(Mesh::box({iw, ih, t}), interior, {0, 0, -id / 2 + t}, true);

  // The spacing shares out the drawer's depth less a margin. For 40 cards D is 0.18, `id` 0.16 and
  // `k_` 13, so the step is 0.01 and the cards run from z = 0.06 back to -0.06, short of the rear
  // panel at -0.072.
  float paso = (id - 0.03f) / k_;
  auto borde_carta = Mesh::box({iw - 0.03f, ih - 0.03f, 0.003f});
  auto cara_carta = Mesh::quad({iw - 0.03f, ih - 0.03f});
  for (int i = 0; i < k_; ++i) {
    float z = id / 2 - 0.02f - i * paso;
    pieza(borde_carta, canto, {-0.005f, 0.01f, z}, true);
    // Half the card's thickness is 0.0015, so 0.0016 puts the printed face just clear of it.
    pieza(cara_carta, dorso, {-0.005f, 0.01f, z + 0.0016f}, true);
  }
  // Has to come after the last piece, since it writes the transform of those already listed.
  colocar();
}

void CajaMazo::encuadrar() {
  Vec2 s = size();
  float a = s.y > 1 ? std::max(0.3f, s.x / s.y) : 0.8f;
  // `v` is the height seen at distance 1, from half of the 26 degree field of view. The camera
  // takes the larger of the distances that fit 1.25 in height and 1.15 in width: at 240 x 300
  // these are about 2.71 and 3.11, so the width decides.
  float v = 2 * std::tan(glm::radians(13.f));
  float d = std::max(1.25f / v, 1.15f / (v * a));
  vista_.camera.position = {0, 0.02f, d};
  vista_.camera.target = {0, 0.02f, 0};
  // Restarts the frame count, so a box at rest is rendered again with the new framing.
  cuadros_ = 0;
}

float CajaMazo::cajon_x() const {
  // Smoothstep eases both ends of the travel: a quarter open gives s = 0.156 and an offset of
  // about 0.071.
  float s = e_ * e_ * (3 - 2 * e_);
  return 0.015f + 0.36f * s;
}

void CajaMazo::colocar() {
  float s = e_ * e_ * (3 - 2 * e_);
  glm::mat4 raiz = glm::translate(glm::mat4(1), {-0.12f, 0.05f * s, 0});
  raiz = glm::rotate(raiz, glm::radians(-24.f - 8.f * s), {0, 1, 0});
  // The drawer's matrix builds on the box's, so it slides along the box's own turned axis and
  // follows its lift and turn.
  glm::mat4 cajon = glm::translate(raiz, {cajon_x(), 0, 0});
  for (const auto& p : piezas_) vista_.instances[p.instancia].transform = (p.en_cajon ? cajon : raiz) * p.local;
}

void CajaMazo::process(double dt) {
  float meta = abierto ? 1.f : 0.f;
  float antes = e_;
  float paso = 3.2f * float(dt);
  // The step is clamped at the target, so it can't overshoot on a long frame. Full travel takes 1
  // / 3.2, about 0.31 seconds.
  e_ = e_ < meta ? std::min(meta, e_ + paso) : std::max(meta, e_ - paso);
  colocar();
  ++cuadros_;
  // Compares with the value before the step, so the frame that reaches the target still counts as
  // movement and its final position is rendered.
  bool mueve = std::abs(e_ - antes) > 0.0001f;
  vista_.update_mode = mueve || cuadros_ < 4 ? UpdateMode::Always : UpdateMode::Disabled;
}

bool CajaMazo::renderiza() const {
  return vista_.wants_render();
}

void CajaMazo::etiqueta(DrawList& dl) {
  const float fw = FW, fh = FH;
  dl.rect({{0, 0}, {fw, fh}}, FONDO_ETIQUETA);
  if (!adalid_.empty()) {
    std::string ruta = Perfil::tex_carta(adalid_, "a");
    Rect destino{{0, 0}, {fw, fh - 160}};
    if (auto arte = ruta.empty() ? nullptr : recursos::textura(ruta)) {
      Vec2 ts = arte->size();
      // The crop takes 52% of the picture's height and the width that matches the 480 x 500
      // target, centred: a 600 x 838 picture gives about 418 x 436.
      float cw = 0.52f * ts.y * fw / (fh - 160);
      Rect region{{ts.x / 2 - cw / 2, 0.036f * ts.y}, {cw, 0.52f * ts.y}};
      Rect cubre = trazos::region_que_cubre(region.size, destino);
      dl.texture_rect(arte, destino, Color(), Rect{region.pos + cubre.pos, cubre.size});
    } else {
      // No art: the upper part of the Adalid's drawn face.
      dl.push_clip(destino);
      // The face is drawn 12 pixels wider on each side, so its border falls outside the clip.
      CaraCarta::dibujar(dl, {{-12, -16}, {fw + 24, (fw + 24) / CaraCarta::PROPORCION}}, adalid_, "a");
      dl.pop_clip();
    }
  }
  if (auto dorso = recursos::textura(Perfil::tex_dorso(dorso_))) {
    Vec2 ts = dorso->size();
    dl.texture_rect(dorso, {{0, fh - 170}, {fw, 170}}, Color(0.45f, 0.45f, 0.45f, 1),
                    Rect{{0, 0.4f * ts.y}, {ts.x, 0.22f * ts.y}});
  }
  {
    Rect sombra{{0, fh - 290}, {fw, 130}};
    Vec2 p[4] = {sombra.pos, {sombra.right(), sombra.top()}, sombra.end(), {sombra.left(), sombra.bottom()}};
    Color c[4] = {FONDO_ETIQUETA.with_alpha(0), FONDO_ETIQUETA.with_alpha(0), FONDO_ETIQUETA, FONDO_ETIQUETA};
    dl.polygon(p, c);
  }
  dl.rect({{0, fh - 172}, {fw, 4}}, P::ORO);
  auto negra = P::negra();
  auto [nombre, tam] = rotulo(negra, nombre_, fw - 50);
  trazos::en_caja(dl, negra, nombre, tam, {{0, fh - 160}, {fw, 80}}, Color::hex("#faf5e8"), trazos::Alinear::Centro, 8,
                  Color(0, 0, 0, 0.8f));
  float n = float(ideales_.size());
  // Rings are 46 wide with gaps of 10, and the last gap is taken off to centre the row: three take
  // 158 pixels and start at x = 161.
  float x = (fw - (56 * n - 10)) / 2;
  for (const auto& ideal : ideales_) {
    Color c = P::color_ideal(ideal);
    StyleBox aro;
    aro.bg = Color(0.06f, 0.06f, 0.11f, 1);
    aro.set_radius(23).set_border(3);
    aro.border_color = c;
    dl.style_box(aro, {{x, fh - 74}, {46, 46}});
    if (auto icono = P::icono_ideal(ideal))
      dl.texture_rect(icono, {{x + 8, fh - 66}, {30, 30}}, c);
    else
      trazos::en_caja(dl, P::titulo(), platform::utf8_cut(ideal, 1), 22, {{x, fh - 74}, {46, 46}}, c);
    x += 56;
  }
  // The frame goes last, so it covers the edges of the art and the back strip.
  StyleBox marco;
  marco.draw_center = false;
  marco.set_radius(14).set_border(6);
  marco.border_color = P::ORO;
  dl.style_box(marco, {{0, 0}, {fw, fh}});
}

void CajaMazo::draw(DrawList& dl) {
  int w = std::max(1, int(std::lround(size().x))), h = std::max(1, int(std::lround(size().y)));
  if (w < 2 || h < 2) return;
  if (w != vista_.width() || h != vista_.height()) vista_.resize(w, h);
  // The order matters: the back and the label must be in their textures before the box that
  // samples them is rendered.
  dl.offscreen_callback([this](platform::gfx::Renderer& r) {
    if (dorso_dibujado_ && dorso_dibujado_->wants_render()) {
      dorso_dibujado_->render(r);
      if (auto t = dorso_dibujado_->texture()) tex_dorso_->set_external(r.upload(*t), 150, 210);
    }
    if (frente_.wants_render()) {
      frente_.render(r);
      if (auto t = frente_.texture()) tex_frente_->set_external(r.upload(*t), FW, FH);
    }
    vista_.render(r);
    if (auto t = vista_.texture()) mostrada_->set_external(r.upload(*t), vista_.width(), vista_.height());
  });
  // `mostrada_` keeps the last picture, so a box at rest still has something to paint.
  dl.texture_rect(mostrada_, {{0, 0}, size()});
}

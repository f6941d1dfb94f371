/*
 * Shows a deck as cards lying on a tilted table, drawn as a 3D picture with ordinary widgets
 * placed over it. `construir` makes the fixed set of instances once; `poner_cartas` and
 * `poner_adalid` store their data and apply it as soon as that set exists. `_acomodar` derives the
 * camera, the table and the card positions from the widget's size, and `posar` turns a card's lift
 * and lean into transforms. `paso` animates the card under the pointer and asks for a new picture
 * only when something moved. The labels and grade chips are plain controls, so `seguir_overlays`
 * has to project them again after each such change.
 */
#include "menus/menu_mesa.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/text.h"
#include "platform/gfx/draw_list.h"
#include "platform/ui/label.h"
#include "platform/ui/tree.h"
#include "player_data/calif.h"
#include "player_data/cartas.h"
#include "player_data/perfil.h"
#include "ui_kit/movil.h"
#include "ui_kit/paleta.h"
#include "ui_kit/sonido.h"
#include "ui_kit/trazos.h"

namespace menus {

using platform::tr;
using platform::gfx::DrawList;
using platform::fx::Instance;
using platform::fx::Material3D;
using platform::fx::Mesh;

namespace {

constexpr float PI = 3.14159265f;

glm::vec4 v4(Color c) {
  return {c.r, c.g, c.b, c.a};
}

// The soft shadow under every card: black, its opacity a smooth step around a rounded rectangle.
TexturePtr crear_sombra() {
  platform::gfx::Image img(96, 124);
  for (int y = 0; y < 124; ++y)
    for (int x = 0; x < 96; ++x) {
      // Distances are taken from the centre (48, 62), so one quadrant's arithmetic serves all
      // four.
      float px = std::abs(static_cast<float>(x) + 0.5f - 48.f), py = std::abs(static_cast<float>(y) + 0.5f - 62.f);
      float qx = px - (30 - 8), qy = py - (40 - 8);
      float fuera = std::sqrt(std::max(qx, 0.f) * std::max(qx, 0.f) + std::max(qy, 0.f) * std::max(qy, 0.f));
      // `d` is the signed distance to a rectangle of half size 30 x 40 with corners of radius 8:
      // negative inside, zero on the edge, positive outside.
      float d = fuera + std::min(std::max(qx, qy), 0.f) - 8;
      // The fade spans 22 px across the edge: full at 11 px inside, 0.5 on the edge, zero at 11 px
      // outside. The picture leaves 18 px or more around the rectangle, so its border is fully
      // transparent.
      float a = std::clamp(0.5f - d / 22.f, 0.f, 1.f);
      img.set_pixel(x, y, Color(0, 0, 0, a * a * (3 - 2 * a)));
    }
  return platform::gfx::Texture::from_image(std::move(img));
}

// The face of the tile that stands for the rest of the deck: dark, with a dashed gold frame.
TexturePtr tex_mas() {
  // The picture is made at the first call and shared afterwards, as it does not depend on the
  // deck.
  static TexturePtr t = [] {
    const int W = 120, H = 168;
    platform::gfx::Image img(W, H, Color(0.04f, 0.05f, 0.1f, 0.75f));
    Color oro(0.91f, 0.77f, 0.42f, 0.85f);
    // Dashes are 8 px on and 8 px off, because `x / 8` changes parity every 8 px. The frame is 2
    // px thick and set 2 px in from the edge.
    for (int x = 0; x < W; ++x)
      if ((x / 8) % 2 == 0)
        for (int y : {2, 3, H - 4, H - 3}) img.set_pixel(x, y, oro);
    for (int y = 0; y < H; ++y)
      if ((y / 8) % 2 == 0)
        for (int x : {2, 3, W - 4, W - 3}) img.set_pixel(x, y, oro);
    return platform::gfx::Texture::from_image(std::move(img));
  }();
  return t;
}

// The portal's ring: glow outside, a gold rim, shading toward the inside, the token's rims.
class Aro : public ui::Control {
 public:
  Aro() : Control("Aro") { mouse_filter = ui::MouseFilter::Ignore; }
  // Both radii are in screen pixels and are overwritten by `_acomodar`, which keeps the token's at
  // 0.6 of the ring's.
  float radio = 90, radio_ficha = 54;
  void draw(DrawList& dl) override {
    Vec2 c = size() * 0.5f;
    float R = radio;
    // Six rings step outward by 4 px while their opacity falls from 0.14 to about 0.023, which
    // reads as a glow.
    for (int k = 0; k < 6; ++k)
      P::anillo(dl, c, R + 8 + 4.f * static_cast<float>(k), 4,
                Color::rgb8(0xff, 0xc8, 0x6a).with_alpha(0.14f * (1 - static_cast<float>(k) / 6.f)));
    // Ten dark rings go inward from the rim, fading from 0.3 to 0.03. The gold rim is drawn
    // afterwards and covers where they start.
    for (int k = 0; k < 10; ++k)
      P::anillo(dl, c, R - 1.5f - 3.f * static_cast<float>(k), 3, Color(0, 0, 0, 0.3f * (1 - static_cast<float>(k) / 10.f)));
    P::anillo(dl, c, R + 1.5f, 6, P::ORO);
    P::anillo(dl, c, R + 6, 1.5f, Color(0.05f, 0.04f, 0.03f, 0.9f));
    P::anillo(dl, c, R + 8.5f, 1, P::ORO_MEDIO);
    float r = radio_ficha;
    for (int k = 0; k < 5; ++k)
      P::anillo(dl, c, r + 6 + 3.f * static_cast<float>(k), 3, P::ORO.with_alpha(0.16f * (1 - static_cast<float>(k) / 5.f)));
    P::anillo(dl, c, r + 2.5f, 5, P::ORO);
    P::anillo(dl, c, r + 6, 1.5f, Color(0.05f, 0.04f, 0.03f, 0.9f));
  }
};

// The token: a disc of the picture (cover-cropped), or of a window of the champion's art.
class Ficha : public ui::Control {
 public:
  Ficha() : Control("Ficha") { mouse_filter = ui::MouseFilter::Ignore; }
  TexturePtr tex;
  bool recorte = false;  // the card art: a window 85 % wide and 60 % high around (0.5, 0.3)
  void draw(DrawList& dl) override {
    if (!tex) return;
    Vec2 s = size();
    Vec2 c = s * 0.5f;
    float r = std::min(s.x, s.y) * 0.5f;
    std::vector<Vec2> pts, uvs;
    std::vector<Color> cols(1, Color(1, 1, 1, 1));
    Vec2 t = tex->size();
    // The disc is a polygon of 48 points. `u` is the point on a circle that fills the unit square,
    // used for both the position and the texture coordinate.
    for (int i = 0; i < 48; ++i) {
      float a = 2 * PI * static_cast<float>(i) / 48.f;
      Vec2 u{0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)};
      pts.push_back(c + (u - Vec2{0.5f, 0.5f}) * 2.f * r);
      if (recorte) {
        // The window runs from 0.075 to 0.925 across and from 0 to 0.6 down, so it touches the
        // art's upper edge without leaving it.
        uvs.push_back(Vec2{0.5f, 0.3f} + (u - Vec2{0.5f, 0.5f}) * Vec2{0.85f, 0.6f});
      } else {
        // Cover: the largest centred square of the picture.
        float k = std::min(t.x, t.y);
        // A 300 x 200 picture gives (0.667, 1): the texture is read from 0.167 to 0.833 across and
        // over its full height, so the disc is not stretched.
        Vec2 lado{k / std::max(t.x, 1.f), k / std::max(t.y, 1.f)};
        uvs.push_back(Vec2{0.5f, 0.5f} + (u - Vec2{0.5f, 0.5f}) * lado);
      }
    }
    dl.polygon(pts, cols, uvs, tex, true);
  }
};

// The champion's name plate: a six-sided plate with pointed ends and the name.
class Placa : public ui::Control {
 public:
  Placa() : Control("Placa") { mouse_filter = ui::MouseFilter::Ignore; }
  std::string texto;
  void draw(DrawList& dl) override {
    if (texto.empty()) return;
    Vec2 s = size();
    float h = s.y;
    int tam = std::max(8, static_cast<int>(0.62f * h));
    // The plate is the name plus 0.8 of its height on either side, limited to the control's width.
    float w = std::min(s.x, P::titulo()->width(texto, tam) + 1.6f * h);
    float x0 = (s.x - w) * 0.5f, x1 = x0 + w, p = 0.4f * h;
    std::vector<Vec2> forma{{x0 + p, 0}, {x1 - p, 0}, {x1, h * 0.5f}, {x1 - p, h}, {x0 + p, h}, {x0, h * 0.5f}};
    std::vector<Vec2> sombra = forma;
    for (Vec2& q : sombra) q.y += 5;
    dl.polygon(sombra, Color(0, 0, 0, 0.5f));
    // One colour for each point of `forma`, in its order: light for the upper two, middle for the
    // side tips, dark for the lower two.
    std::vector<Color> cols{Color::rgb8(0xff, 0xe7, 0x9c), Color::rgb8(0xff, 0xe7, 0x9c), Color::rgb8(0xd9, 0xa6, 0x3a),
                            Color::rgb8(0xb8, 0x82, 0x24), Color::rgb8(0xb8, 0x82, 0x24), Color::rgb8(0xd9, 0xa6, 0x3a)};
    dl.polygon(forma, cols);
    dl.polyline(forma, P::ORO_OSCURO, 1.5f, true, true);
    // The name is cut only when the plate hit its width limit. With h = 40 and a name 100 px wide
    // the plate is 164 and the room 116, so it fits.
    std::string t = trazos::recortar(P::titulo(), texto, tam, w - 1.2f * h);
    trazos::en_caja(dl, P::titulo(), t, tam, {{x0, 0}, {w, h}}, Color(0.06f, 0.05f, 0.04f, 1));
  }
};

// The grade chip over a graded card.
class NotaChip : public ui::Control {
 public:
  NotaChip() : Control("NotaChip") { mouse_filter = ui::MouseFilter::Ignore; }
  double nota = 0;
  void draw(DrawList& dl) override {
    Vec2 s = size();
    float d = std::min(s.x, s.y);
    Vec2 c = s * 0.5f;
    Color col = Color::hex(Calif::color_nota(nota));
    std::string t = Calif::texto_nota(nota);
    dl.circle(c, d * 0.5f, Color::rgb8(0x14, 0x1a, 0x2e));
    P::anillo(dl, c, d * 0.5f - 1.25f, 2.5f, col);
    // Grades of three or more characters get a smaller type to stay inside the circle: on a 40 px
    // chip, size 15 instead of 20.
    int tam = static_cast<int>(d * (platform::utf8_length(t) >= 3 ? 0.38f : 0.5f));
    trazos::en_caja(dl, P::negra(), t, tam, {c - Vec2{d, d} * 0.5f, {d, d}}, col);
  }
};

}  // namespace

// Maps a card's version code to the strength, mode and tint that `aplicar_cartas` hands to the
// card material. An empty or unlisted code gets the default finish.
MesaMenu::Acabado MesaMenu::acabado(const std::string& v) {
  if (v == "e") return {0.4f, 0, Color(1, 1, 1, 1)};
  if (v == "ef") return {0.7f, 1, Color::rgb8(0x5f, 0xd4, 0xff)};
  if (v == "d") return {0.7f, 1, Color::rgb8(0xb0, 0x7c, 0xff)};
  if (v == "a") return {0.75f, 1, Color::rgb8(0xff, 0xd7, 0x5e)};
  if (v == "m") return {0.8f, 0, Color(1, 1, 1, 1)};
  if (v == "t") return {0.8f, 1, Color::rgb8(0xff, 0x9b, 0x4a)};
  if (v == "alt") return {0.9f, 2, Color(1, 1, 1, 1)};
  if (v == "alt_f") return {0.9f, 3, Color(1, 1, 1, 1)};
  return {};
}

std::pair<Color, Color> MesaMenu::colores(const std::vector<std::string>& ideales) {
  // `hay` tells whether the name was in the table. An unknown name still gets a usable colour, the
  // same yellow as "Audacia".
  auto de = [](const std::string& n, bool& hay) -> Color {
    static const std::pair<const char*, Color> TABLA[] = {{"Ímpetu", Color::rgb8(0xd6, 0x40, 0x3a)},
                                                         {"Sabiduría", Color::rgb8(0x3f, 0x7f, 0xe0)},
                                                         {"Armonía", Color::rgb8(0x3f, 0xae, 0x5a)},
                                                         {"Audacia", Color::rgb8(0xe7, 0xc3, 0x3c)},
                                                         {"Ambición", Color::rgb8(0x9a, 0x4f, 0xd6)}};
    for (auto& [k, c] : TABLA)
      if (n == k) {
        hay = true;
        return c;
      }
    hay = false;
    return Color::rgb8(0xe7, 0xc3, 0x3c);
  };
  bool hay = false;
  if (ideales.empty()) return {de("Audacia", hay), de("Sabiduría", hay)};
  Color a = de(ideales[0], hay);
  Color b = de(ideales.size() > 1 ? ideales[1] : ideales[0], hay);
  // `hay` holds the result of the last lookup, the one for `b`. For "Ímpetu" with an unknown
  // second name, `b` becomes the red moved 40 % toward white, about (230, 140, 137). A single
  // known ideal keeps the same colour twice.
  if (!hay) b = a.lerp(Color(1, 1, 1, a.a), 0.4f);
  return {a, b};
}

MesaMenu::MesaMenu() : ui::Control("MesaMenu"), vista_(64, 64, Movil::activo() ? 2 : 4) {
  mouse_filter = ui::MouseFilter::Stop;
  movil_ = Movil::activo();
  vista_.environment.background = {0, 0, 0, 0};
  vista_.environment.ambient = glm::vec3(0.78f);
  vista_.sun.direction = {0.3f, -0.5f, -1.f};
  vista_.sun.energy = 0.35f;
  vista_.camera.near = 1;
  vista_.camera.far = 20000;
  // The 3D view does not redraw by itself: whatever changes the scene has to call `pedir_dibujo`,
  // and a table at rest keeps its last picture.
  vista_.update_mode = platform::fx::UpdateMode::Disabled;
  mostrada_ = platform::gfx::Texture::external(0, 1, 1);
}

MesaMenu::~MesaMenu() = default;

void MesaMenu::ready() {
  // Entering the tree again must not build twice, which would add a second portal and a second
  // resize handler.
  if (!listo_) construir();
}

void MesaMenu::construir() {
  if (movil_) inclinacion = 14.f;
  quad_ = Mesh::quad({1, 1});
  vista_.instances.clear();
  vista_.instances.reserve(1 + 2 * SLOTS);
  mat_mesa_ = Material3D::from_shader("mesa_menu");
  // Without the shader a plain material takes its place, so the pointer is never null in the code
  // that sets values on it.
  if (!mat_mesa_) mat_mesa_ = std::make_shared<Material3D>();
  if (auto t = platform::gfx::texture_cache::get(TEXTURA_MESA)) {
    mat_mesa_->set("textura", t);
    mat_mesa_->set("aspecto_tex", t->size().x / std::max(1.f, t->size().y));
  } else {
    mat_mesa_->albedo = {0.1f, 0.09f, 0.14f, 1};
  }
  // The table has to be instance 0. Each slot then adds its shadow and its card, and `posar` finds
  // them at 1 + 2i and 2 + 2i, so this order must not change.
  vista_.instances.push_back(Instance{quad_, mat_mesa_, glm::mat4(1), true, false});
  tex_sombra_ = crear_sombra();
  for (Slot& s : slots_) {
    s.smat = std::make_shared<Material3D>();
    s.smat->lit = false;
    s.smat->transparent = true;
    s.smat->albedo_texture = tex_sombra_;
    s.smat->albedo = {1, 1, 1, 0.4f};
    // Each slot has materials of its own, because the texture, finish and shadow opacity differ
    // from card to card.
    s.mat = Material3D::from_shader("carta3d");
    if (!s.mat) s.mat = std::make_shared<Material3D>();
    s.mat->two_sided = true;
    vista_.instances.push_back(Instance{quad_, s.smat, glm::mat4(1), false, false});
    vista_.instances.push_back(Instance{quad_, s.mat, glm::mat4(1), false, false});
  }
  construir_portal();
  resized.connect([this] { _acomodar(); });
  // Set before the calls below, since `_acomodar` returns at once while it is false.
  listo_ = true;
  _acomodar();
  aplicar_adalid();
  aplicar_cartas();
}

void MesaMenu::construir_portal() {
  auto& p = add<ui::Control>();
  p.name = "Portal";
  p.mouse_filter = ui::MouseFilter::Ignore;
  portal_ = ui::Weak<ui::Control>(&p);
  // The ring, the token and the plate are added in this order so that the name plate ends up over
  // the other two.
  aro_ = ui::Weak<ui::Control>(&p.add<Aro>());
  ficha_ = ui::Weak<ui::Control>(&p.add<Ficha>());
  placa_ = ui::Weak<ui::Control>(&p.add<Placa>());
}

ui::Control* MesaMenu::portal() const {
  return portal_.get();
}

int MesaMenu::fichas_nota() const {
  int n = 0;
  // Only chips that still exist are counted; a weak reference to a deleted one adds 0.
  for (auto& [i, w] : notas_) n += w.valid();
  return n;
}

ui::Control* MesaMenu::etiqueta_mas() const {
  return mas_.get();
}

const std::string& MesaMenu::texto_placa() const {
  // The result is a reference, so the empty case needs a string that outlives the call.
  static const std::string nada;
  auto* p = static_cast<Placa*>(placa_.get());
  return p ? p->texto : nada;
}

// Table coordinates start at the middle of the near edge: x to the right, y along the table away
// from the viewer, z up from its surface. World units are screen pixels with y pointing up, hence
// the minus before `yb_`.
glm::mat4 MesaMenu::raiz() const {
  glm::mat4 m = glm::translate(glm::mat4(1), glm::vec3(size().x * 0.5f, -yb_, 0));
  return glm::rotate(m, glm::radians(-inclinacion), glm::vec3(1, 0, 0));
}

Vec2 MesaMenu::proyectar(glm::vec3 local) const {
  glm::vec4 w = raiz() * glm::vec4(local, 1);
  auto p = vista_.project(glm::vec3(w));
  // A point that cannot be projected is sent far outside any window, so hit tests miss it and
  // overlays placed there stay out of sight.
  return p ? Vec2{p->x, p->y} : Vec2{-1e6f, -1e6f};
}

float MesaMenu::borde_lejano() const {
  return proyectar({0, tam_mesa_.y, 0}).y;
}

Rect MesaMenu::tapa() const {
  if (!listo_ || tam_mesa_.x <= 0 || tam_mesa_.y <= 0) return {};
  float x = tam_mesa_.x * 0.5f, y = tam_mesa_.y;
  // The four corners are near left, near right, far left and far right. On screen they form a
  // trapezoid, so the code below takes the innermost edges to get a rectangle that lies wholly on
  // the table.
  Vec2 ci = proyectar({-x, 0, 0}), cd = proyectar({x, 0, 0}), li = proyectar({-x, y, 0}), ld = proyectar({x, y, 0});
  // The table's edges are smoothed over a pixel or two; the cards and their shadows only add to it.
  Vec2 a{std::max(ci.x, li.x) + 3, std::max(li.y, ld.y) + 3}, z{std::min(cd.x, ld.x) - 3, std::min(ci.y, cd.y) - 3};
  // An inset that leaves no area gives an empty rectangle, never one with a negative size.
  if (z.x <= a.x || z.y <= a.y) return {};
  return {a, z - a};
}

void MesaMenu::_acomodar() {
  if (!listo_) return;
  Vec2 s = size();
  // A widget this small keeps its earlier layout, which avoids degenerate sizes in the divisions
  // below.
  if (s.x < 50 || s.y < 50) return;
  float W = s.x, H = s.y;
  vista_.resize(static_cast<int>(W), static_cast<int>(H));
  d_ = 1.32f * W;
  auto& cam = vista_.camera;
  // The camera looks straight ahead from a distance `d_`, at 22 % of the height. Perspective
  // therefore converges toward that line and not toward the middle of the widget.
  cam.position = {W * 0.5f, -0.22f * H, d_};
  cam.target = cam.position - glm::vec3(0, 0, 1);
  cam.up = {0, 1, 0};
  // With the near plane at 1, this makes the view exactly H units tall at distance `d_`, so one
  // unit in the plane z = 0 is one pixel.
  cam.frustum_size = H / d_;
  // Shifts the view down to cover the whole widget although the camera is above its middle: for H
  // = 1000 the camera is at -220 and the centre at -500, so the offset is -280 / `d_`.
  cam.frustum_offset = {0, -(H * 0.5f - 0.22f * H) / d_};
  yb_ = H - 4;
  float a = glm::radians(inclinacion);
  float lo = 10, hi = 3 * H;
  // Bisection for the table's length: the far edge climbs the screen as `t` grows, and the search
  // settles where it is 20 px from the top. If even 3H does not reach that, the length ends at
  // about 3H.
  for (int i = 0; i < 40; ++i) {
    float t = (lo + hi) * 0.5f;
    // Shrink factor of a point `t` along the table, which lies `t * sin(a)` farther from the
    // camera than the near edge.
    float sc = d_ / (d_ + t * std::sin(a));
    float ytop = 0.22f * H + (yb_ - t * std::cos(a) - 0.22f * H) * sc;
    if (ytop > 20)
      lo = t;
    else
      hi = t;
  }
  float th = (lo + hi) * 0.5f, tw = W - 4;
  tam_mesa_ = {tw, th};
  mat_mesa_->set("tam", Vec2{tw, th});
  glm::mat4 r = raiz();
  // The unit quad is centred on its origin, so it moves half a length up the table before being
  // scaled.
  vista_.instances[0].transform = glm::scale(glm::translate(r, {0, th * 0.5f, 0}), {tw, th, 1});
  // The radius is 31 % of the table's length within limits: 600 gives 186, while 800 would give
  // 248 and stops at 210.
  radio_ = std::clamp(0.31f * th, 90.f, 210.f);
  float m = 0.02f * tw;
  // The smaller of two limits, but at least 40. By length, two rows and a gap of 0.12 card widths
  // fill 84 % of the table. By width, six cards and four gaps of 0.09 make 6.36 card widths,
  // beside the portal, four margins and 10 units.
  cw_ = std::max(40.f, std::min(0.84f * th / (2 * RATIO + 0.12f), (tw - 2 * radio_ - 4 * m - 10) / 6.36f));
  float ch = RATIO * cw_, gap_c = 0.09f * cw_, gap_f = 0.12f * cw_;
  float bloque = 3 * cw_ + 2 * gap_c;
  for (int i = 0; i < SLOTS; ++i) {
    // Six columns in two rows, three on each side of the portal; row 0 is the far one. Slot 8 is
    // column 2 of row 1: the third card of the left block, in the near row.
    int col = i % 6, fila = i / 6;
    float x0 = col < 3 ? -tw * 0.5f + m : tw * 0.5f - m - bloque;
    float x = x0 + static_cast<float>(col % 3) * (cw_ + gap_c) + cw_ * 0.5f;
    float y = th * 0.5f + (fila == 0 ? 1.f : -1.f) * (gap_f * 0.5f + ch * 0.5f);
    // The card floats 0.6 above the table and its shadow 0.3, so the three surfaces do not fight
    // over the same depth.
    slots_[static_cast<std::size_t>(i)].base = {x, y, 0.6f};
    posar(i, 0);
  }
  // The portal: a circle on screen around the table's centre.
  if (auto* p = portal_.get()) {
    Vec2 c = proyectar({0, th * 0.5f, 0});
    // The ring is a flat widget, so its radius is scaled by hand with the perspective shrink at
    // the table's centre.
    float esc = d_ / (d_ + th * 0.5f * std::sin(a));
    // The control is 30 px larger than the ring on each side, because the outermost glow ring sits
    // at R + 28.
    float R = radio_ * esc, D = 2 * R + 60;
    p->set_rect({c - Vec2{D, D} * 0.5f, {D, D}});
    if (auto* aro = static_cast<Aro*>(aro_.get())) {
      aro->radio = R;
      aro->radio_ficha = 0.6f * R;
      aro->set_rect({{0, 0}, {D, D}});
    }
    if (auto* f = ficha_.get()) f->set_rect({Vec2{D, D} * 0.5f - Vec2{0.6f * R, 0.6f * R}, {1.2f * R, 1.2f * R}});
    if (auto* pl = placa_.get()) {
      float h = std::clamp(0.2f * R, 26.f, 40.f);
      pl->set_rect({{0, D * 0.5f + R - 0.55f * h}, {D, h}});
    }
  }
  // Runs after the cards and the table have their new measures, since the projections depend on
  // them.
  seguir_overlays();
  pedir_dibujo();
}

// `e` is the eased lift, 0 for lying flat and 1 for fully raised. It moves the card toward the
// viewer and slightly up the table, and scales every other effect here, so at 0 the lean has no
// influence.
void MesaMenu::posar(int i, float e) {
  Slot& s = slots_[static_cast<std::size_t>(i)];
  glm::mat4 r = raiz();
  float ch = RATIO * cw_;
  glm::vec3 pos = s.base + glm::vec3(0, 0.09f * cw_ * e, 0.62f * cw_ * e);
  glm::mat4 m = glm::translate(r, pos);
  m = glm::rotate(m, glm::radians(26.f * s.giro.x * e), {0, 1, 0});
  // The table's tilt is undone in proportion to the lift, so a fully raised card faces the viewer
  // apart from its lean. The lean reaches ±0.5, which is 13 degrees sideways and 11 up or down.
  m = glm::rotate(m, glm::radians(inclinacion * e + 22.f * s.giro.y * e), {1, 0, 0});
  float k = 1 + 0.16f * e;
  auto& carta = vista_.instances[static_cast<std::size_t>(2 + 2 * i)];
  carta.transform = glm::scale(m, {cw_ * k, ch * k, 1});
  carta.visible = s.visible;
  // As the card rises, its shadow slides right and toward the near edge, grows by up to 12 % and
  // darkens from 0.4 to 0.75.
  glm::vec3 sp = s.base + glm::vec3(0.21f * cw_ * e, -0.27f * cw_ * e, -0.3f);
  float ks = 1 + 0.12f * e;
  auto& sombra = vista_.instances[static_cast<std::size_t>(1 + 2 * i)];
  // The dark rectangle fills 60 of the shadow picture's 96 px and 80 of its 124, so these factors
  // make it about 1.09 card widths by 1.03 card heights.
  sombra.transform = glm::scale(glm::translate(r, sp), {1.75f * cw_ * ks, 1.6f * ch * ks, 1});
  sombra.visible = s.visible;
  s.smat->albedo.a = 0.4f + 0.35f * e;
}

int MesaMenu::_carta_en(Vec2 p) const {
  for (int i = 0; i < SLOTS; ++i) {
    const Slot& s = slots_[static_cast<std::size_t>(i)];
    if (!s.visible) continue;
    // The test uses the card's resting place, not its raised one. The area under the pointer thus
    // stays put while the card moves, and a card does not drop because its own lift carried it
    // away.
    Vec2 c = proyectar(s.base);
    if (std::abs(p.x - c.x) < cw_ * 0.5f && std::abs(p.y - c.y) < 0.96f * RATIO * cw_ * 0.5f) return i;
  }
  return -1;
}

void MesaMenu::poner_cartas(std::vector<CartaMesa> lista) {
  _datos = std::move(lista);
  // Data that arrives before the scene exists is only stored; `construir` applies it at its end.
  if (listo_) aplicar_cartas();
}

void MesaMenu::poner_adalid(const std::string& id) {
  adalid_ = id;
  if (listo_) aplicar_adalid();
}

void MesaMenu::aplicar_cartas() {
  // The old chips and label go first, because the loop below creates new ones for the slots that
  // need them.
  for (auto& [i, w] : notas_)
    if (auto* c = w.get()) c->queue_free();
  notas_.clear();
  if (auto* m = mas_.get()) m->queue_free();
  mas_.reset();
  for (int i = 0; i < SLOTS; ++i) {
    Slot& s = slots_[static_cast<std::size_t>(i)];
    // Slots beyond the list become empty and are hidden; entries beyond SLOTS are not shown.
    s.datos = static_cast<std::size_t>(i) < _datos.size() ? _datos[static_cast<std::size_t>(i)] : CartaMesa{};
    s.datos.tex = s.datos.mas > 0 ? nullptr : s.datos.tex;
    s.visible = !s.datos.vacia();
    s.alzado = 0;
    s.giro = {0, 0};
    if (!s.visible) continue;
    if (s.datos.mas > 0) {
      s.mat->set("textura", tex_mas());
      // The slot may have held a card with a finish before, so strength and mode are set back to
      // zero for this tile.
      s.mat->set("fuerza", 0.f);
      s.mat->set("modo", 0);
      auto& l = add<ui::Label>(platform::fmt("+%d\n%s", {static_cast<long long>(s.datos.mas), tr("Ver las 30 cartas")}));
      l.name = "Mas";
      l.mouse_filter = ui::MouseFilter::Ignore;
      l.h_align = ui::HAlign::Center;
      l.v_align = ui::VAlign::Center;
      l.autowrap = true;  // a narrow tile (a phone held upright) breaks "See all 30 cards" into lines
      l.font = P::titulo();
      l.color = P::ORO;
      mas_ = ui::Weak<ui::Control>(&l);
      continue;
    }
    Acabado a = acabado(s.datos.version);
    s.mat->set("textura", s.datos.tex);
    s.mat->set("fuerza", a.fuerza);
    s.mat->set("modo", a.modo);
    s.mat->set("tono", v4(a.tono));
    auto [ca, cb] = colores(s.datos.ideales);
    s.mat->set("ideal_a", v4(ca));
    s.mat->set("ideal_b", v4(cb));
    // A negative grade means that the card has none; 0 is a grade and gets a chip.
    if (s.datos.nota >= 0) {
      auto& n = add<NotaChip>();
      n.nota = s.datos.nota;
      // The slot's index is kept with the chip, since chips exist only for some slots and
      // `seguir_overlays` has to find the card each belongs to.
      notas_.emplace_back(i, ui::Weak<ui::Control>(&n));
    }
  }
  // Needed even at an unchanged size: `posar`, called from there, copies each slot's visibility to
  // its instances, and the new overlays get their places.
  _acomodar();
}

void MesaMenu::aplicar_adalid() {
  auto* f = static_cast<Ficha*>(ficha_.get());
  auto* pl = static_cast<Placa*>(placa_.get());
  if (!f || !pl) return;
  std::string ruta = "assets/fichas/" + adalid_ + ".webp";
  if (!adalid_.empty() && platform::gfx::texture_cache::exists(ruta)) {
    f->tex = platform::gfx::texture_cache::get(ruta);
    // A picture made for the token is used whole, cut only to a square. Card art is read through
    // the window in `Ficha` instead.
    f->recorte = false;
  } else {
    f->tex = adalid_.empty() ? nullptr : platform::gfx::texture_cache::get(Perfil::tex_carta(adalid_, "a"));
    f->recorte = true;
  }
  // An id without a card in the catalogue is shown as it stands.
  pl->texto = Cartas::existe(adalid_) ? Cartas::nombre(adalid_) : adalid_;
  _acomodar();
}

void MesaMenu::seguir_overlays() {
  float tam_mas = std::clamp(0.15f * cw_, 9.f, 22.f);
  for (auto& [i, w] : notas_) {
    auto* c = w.get();
    if (!c) continue;
    const Slot& s = slots_[static_cast<std::size_t>(i)];
    // The same easing that `paso` passes to `posar`: a lift of 0.25 becomes about 0.156 and 0.5
    // stays 0.5. The two must agree, or the chip drifts off its card while it moves.
    float e = s.alzado * s.alzado * (3 - 2 * s.alzado);
    glm::vec3 pos = s.base + glm::vec3(0, 0.09f * cw_ * e, 0.62f * cw_ * e);
    // Repeats the card's transform from `posar`, but without `raiz`, which `proyectar` applies. A
    // change to one has to be made in the other.
    glm::mat4 m = glm::translate(glm::mat4(1), pos);
    m = glm::rotate(m, glm::radians(26.f * s.giro.x * e), {0, 1, 0});
    m = glm::rotate(m, glm::radians(inclinacion * e + 22.f * s.giro.y * e), {1, 0, 0});
    float k = 1 + 0.16f * e;
    // A point near the card's upper right corner, whose own coordinates would be 0.5 and 0.5, and
    // slightly in front of its face.
    glm::vec4 local = m * glm::vec4(0.34f * cw_ * k, 0.36f * RATIO * cw_ * k, 0.5f, 1);
    Vec2 p = proyectar(glm::vec3(local));
    float d = std::max(24.f, 0.3f * cw_);
    c->set_rect({p - Vec2{d, d} * 0.5f, {d, d}});
  }
  if (auto* l = static_cast<ui::Label*>(mas_.get())) {
    for (const Slot& s : slots_)
      if (s.visible && s.datos.mas > 0) {
        float e = s.alzado * s.alzado * (3 - 2 * s.alzado);
        Vec2 p = proyectar(s.base + glm::vec3(0, 0.09f * cw_ * e, 0.62f * cw_ * e));
        l->font_size = static_cast<int>(tam_mas);
        l->set_rect({p - Vec2{1.2f * cw_, cw_} * 0.5f, {1.2f * cw_, cw_}});
        l->set_position(p - l->size() * 0.5f);  // a text that needs more room stays centred on the tile
      }
  }
}

void MesaMenu::paso(double dt) {
  if (!listo_ || !is_visible_in_tree()) return;
  // The pointer: a finger held long enough on a card, else the mouse inside the widget.
  std::optional<Vec2> puntero;
  if (_toque_activo) {
    _toque_t += dt;
    // The lifted card is the one where the touch began. It keeps being the one raised when the
    // finger slides over others; the slide only changes its lean.
    if (_toque_t >= LARGO && _toque_i >= 0) _alzada_dedo = _toque_i;
    if (_toque_t >= LARGO) puntero = _toque_pos;
  } else if (!movil_) {
    Vec2 m = local_mouse_position();
    if (Rect{{0, 0}, size()}.has_point(m) && is_hovered()) puntero = m;
  }
  // On a phone only a long touch raises a card; elsewhere it is the card under the mouse, or none
  // when the mouse is outside.
  int bajo = movil_ ? _alzada_dedo : (puntero ? _carta_en(*puntero) : -1);
  cursor = bajo >= 0 ? ui::CursorShape::Hand : ui::CursorShape::Arrow;
  bool cambio = false;
  for (int i = 0; i < SLOTS; ++i) {
    Slot& s = slots_[static_cast<std::size_t>(i)];
    if (!s.visible) continue;
    float meta = i == bajo ? 1.f : 0.f;
    float antes = s.alzado;
    float paso_a = static_cast<float>(6.5 * dt);
    // The lift moves at 6.5 per second, so a full rise takes about 0.15 s. The limits stop it
    // exactly at its target, and then no further change is seen.
    s.alzado = s.alzado < meta ? std::min(meta, s.alzado + paso_a) : std::max(meta, s.alzado - paso_a);
    glm::vec2 objetivo{0, 0};
    if (i == bajo && puntero) {
      Vec2 c = proyectar(s.base);
      // The pointer's distance from the card's centre as a fraction of its size, held within ±0.5
      // so that a finger far away does not tip the card over.
      objetivo = {std::clamp((puntero->x - c.x) / cw_, -0.5f, 0.5f), std::clamp((puntero->y - c.y) / (RATIO * cw_), -0.5f, 0.5f)};
    }
    glm::vec2 g0 = s.giro;
    // Closes a share of the remaining gap, 16 % for a 0.016 s frame. The cap of 1 prevents
    // overshooting after a long frame.
    s.giro += (objetivo - s.giro) * std::min(1.f, static_cast<float>(10 * dt));
    // The last thousandths of a lean are not worth a new picture: the lean settles on its target.
    if (glm::length(objetivo - s.giro) < 2e-3f) s.giro = objetivo;
    if (s.alzado != antes || s.giro != g0) {
      cambio = true;
      posar(i, s.alzado * s.alzado * (3 - 2 * s.alzado));
    }
  }
  // With no card moving, neither the overlays nor the 3D picture are touched.
  if (cambio) {
    seguir_overlays();
    pedir_dibujo();
  }
}

void MesaMenu::gui_input(const ui::InputEvent& ev) {
  using T = ui::InputEvent::Type;
  if (ev.type == T::Touch || ev.type == T::TouchDrag) {
    ev.accept();
    if (ev.type == T::TouchDrag) {
      _toque_pos = ev.position;
      return;
    }
    if (ev.pressed) {
      _toque_i = _carta_en(ev.position);
      _toque_t = 0;
      _toque_pos = ev.position;
      _toque_activo = true;
      return;
    }
    int i = _toque_i;
    // A tap is a short touch that began on a card. Once a hold has raised a card, letting go only
    // lowers it. This is worked out before the fields it reads are reset.
    bool tap = i >= 0 && _toque_t < LARGO && _alzada_dedo < 0;
    _toque_activo = false;
    _alzada_dedo = -1;
    _toque_i = -1;
    if (tap) tocar(i);
    return;
  }
  // Mouse events emulated from a touch are skipped, because the touch branch already handled them
  // and one tap would count twice.
  if (ev.is_release(ui::MouseButton::Left) && !ev.emulated) {
    if (movil_) return;
    int i = _carta_en(ev.position);
    if (i >= 0) {
      ev.accept();
      tocar(i);
    }
  }
}

// Expects the index of a filled slot, as `_carta_en` returns. The tile for the rest of the deck
// has a signal of its own, without an index.
void MesaMenu::tocar(int i) {
  Sonido::play("ui_click");
  if (slots_[static_cast<std::size_t>(i)].datos.mas > 0)
    mas_tocado.emit();
  else
    carta_tocada.emit(i);
}

void MesaMenu::draw(DrawList& dl) {
  if (!listo_ || size().x < 2 || size().y < 2) return;
  dl.offscreen_callback([this](platform::gfx::Renderer& r) {
    // Counts actual redraws, not frames: it goes up only when the view has a new picture to make.
    if (vista_.wants_render()) ++dibujos_;
    vista_.render(r);
    // The render target can change, for example after a resize, so its handle and size are passed
    // on again in each callback.
    if (auto t = vista_.texture()) mostrada_->set_external(r.upload(*t), vista_.width(), vista_.height());
  });
  // Drawn at the view's whole-pixel size, not the widget's, so that fractional widget sizes do not
  // stretch the picture.
  dl.texture_rect(mostrada_, {{0, 0}, {static_cast<float>(vista_.width()), static_cast<float>(vista_.height())}});
}

}  // namespace menus

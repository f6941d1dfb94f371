// The main menu's look: the living background (two layers cross-fading every minute, a slow zoom,
// the vignette, the bottom shade and the rising embers), the top bar with the logo, the profile
// button and the tabs, the bottom row (rank box, deck bar, mode selector with its popup, JUGAR),
// the left column (slides, learn-to-play, links) and the placement of the table layout.
#include <algorithm>
#include <array>
#include <cmath>

#include "engine/mazos.h"
#include "menus/carrusel_menu.h"
#include "menus/main_menu.h"
#include "menus/menu_hub.h"
#include "menus/menu_mesa.h"
#include "menus/pantalla_novedades.h"
#include "menus/widgets_menu.h"
#include "platform/core/json.h"
#include "platform/core/log.h"
#include "platform/core/loop.h"
#include "platform/core/paths.h"
#include "platform/core/rng.h"
#include "platform/core/text.h"
#include "platform/fx/nodes.h"
#include "platform/fx/shaders.h"
#include "platform/gfx/texture.h"
#include "platform/ui/tree.h"
#include "platform/ui/tween.h"
#include "platform/ui/window.h"
#include "platform/gfx/image.h"
#include "player_data/ajustes.h"
#include "player_data/calif.h"
#include "player_data/cartas.h"
#include "player_data/cuenta.h"
#include "player_data/misiones.h"
#include "player_data/vitrina.h"
#include "player_data/clasificatoria.h"
#include "player_data/perfil.h"
#include "red/version.h"
#include "ui_kit/fondos_lista.h"
#include "ui_kit/insignia.h"
#include "ui_kit/movil.h"
#include "ui_kit/paleta.h"
#include "ui_kit/postfx.h"
#include "ui_kit/sonido.h"
#include "ui_kit/trazos.h"
#include "ui_kit/visor_carta.h"

namespace menus {

namespace json = platform::json;
using platform::fmt;
using platform::loop;
using platform::tr;
using platform::trf;
using platform::gfx::Color;
using platform::gfx::DrawList;
using platform::gfx::Rect;
using platform::gfx::StyleBox;
using platform::gfx::Vec2;

namespace {

// A gradient over a whole picture of size s, radial or linear, from `desde` to `hasta` in unit
// coordinates of the picture (stretched with it), colour c0 to c1.
class Degradado {
 public:
  Degradado(bool radial_, Vec2 desde_, Vec2 hasta_, Color c0_, Color c1_)
      : radial(radial_), desde(desde_), hasta(hasta_), c0(c0_), c1(c1_) {}
  bool radial;
  Vec2 desde, hasta;
  Color c0, c1;
  // The colour drawn at u (unit coordinates of the picture); clear where nothing is drawn.
  Color en(Vec2 u) const {
    if (radial) {
      Vec2 d = hasta - desde, p = u - desde;
      float r = std::sqrt(d.x * d.x + d.y * d.y);
      float k = r > 0 ? std::sqrt(p.x * p.x + p.y * p.y) / r : 1.f;
      return c0.lerp(c1, std::min(k, 1.f));
    }
    if (hasta.y == desde.y) return Color(0, 0, 0, 0);
    float t = (u.y - desde.y) / (hasta.y - desde.y);
    if (t < 0 || t > 1) return Color(0, 0, 0, 0);
    return c0.lerp(c1, t);
  }
  void draw(DrawList& dl, Vec2 s) {
    if (radial) {
      if (s == hecho_ && !vert_.empty()) {
        dl.triangles(vert_, idx_);
        return;
      }
      hecho_ = s;
      // Rings from the centre out to the radius, then the rim colour out past every corner.
      constexpr int LADOS = 48, ANILLOS = 6;
      Vec2 d = hasta - desde;
      float r = std::sqrt(d.x * d.x + d.y * d.y);
      vert_.clear();
      idx_.clear();
      Vec2 c = desde * s;
      vert_.push_back(platform::gfx::Vertex::make(c, platform::gfx::SOLID_UV, c0));
      for (int a = 1; a <= ANILLOS + 1; ++a) {
        float k = a <= ANILLOS ? static_cast<float>(a) / ANILLOS : 3.f;
        Color col = c0.lerp(c1, std::min(k, 1.f));
        for (int i = 0; i < LADOS; ++i) {
          float t = 6.2831853f * static_cast<float>(i) / LADOS;
          Vec2 p = c + Vec2{std::cos(t), std::sin(t)} * (r * k) * s;
          vert_.push_back(platform::gfx::Vertex::make(p, platform::gfx::SOLID_UV, col));
        }
      }
      for (int i = 0; i < LADOS; ++i) {
        auto j = static_cast<std::uint32_t>(1 + i), jn = static_cast<std::uint32_t>(1 + (i + 1) % LADOS);
        idx_.insert(idx_.end(), {0u, j, jn});
      }
      for (int a = 0; a < ANILLOS; ++a)
        for (int i = 0; i < LADOS; ++i) {
          auto b0 = static_cast<std::uint32_t>(1 + a * LADOS), b1 = b0 + LADOS;
          auto i0 = static_cast<std::uint32_t>(i), i1 = static_cast<std::uint32_t>((i + 1) % LADOS);
          idx_.insert(idx_.end(), {b0 + i0, b1 + i0, b1 + i1, b0 + i0, b1 + i1, b0 + i1});
        }
      dl.triangles(vert_, idx_);
      return;
    }
    // Linear along the vertical: the shade rises from the bottom edge.
    float y0 = desde.y * s.y, y1 = hasta.y * s.y;
    std::array<Vec2, 4> pts{Vec2{0, y1}, Vec2{s.x, y1}, Vec2{s.x, y0}, Vec2{0, y0}};
    std::array<Color, 4> cols{c1, c1, c0, c0};
    dl.polygon(pts, cols);
  }

 private:
  std::vector<platform::gfx::Vertex> vert_;
  std::vector<std::uint32_t> idx_;
  Vec2 hecho_{-1, -1};
};

// The vignette and the bottom shade over the backgrounds, in drawing order.
using Velos = std::vector<Degradado>;

// The vignette and the shade drawn straight on the window over the whole control, for when
// neither background layer shows a picture to carry them (see CapaFondo).
class VelosSueltos : public ui::Control {
 public:
  VelosSueltos(std::shared_ptr<Velos> v, std::function<bool()> llevados)
      : Control("Degradado"), velos_(std::move(v)), llevados_(std::move(llevados)) {
    set_anchors_preset(ui::Preset::FullRect);
    mouse_filter = ui::MouseFilter::Ignore;
  }
  void draw(DrawList& dl) override {
    if (llevados_()) return;
    for (Degradado& d : *velos_) d.draw(dl, size());
  }

 private:
  std::shared_ptr<Velos> velos_;
  std::function<bool()> llevados_;
};

// A background layer: the picture covering the window with its aspect kept (the overflow cut
// off), slowly zoomed in, through the living-background shader when the effects allow it; empty
// without a picture. The zoom and the shader move a fraction of a pixel a frame, so the picture is
// refreshed only a few times a second and the frame shows it as last refreshed: between two
// refreshes the window needs nothing redrawn under the layer. Shown opaque through the shader, a
// refresh keeps the grid the shader is drawn with; otherwise (fading, a see-through picture, no
// shader) the picture is drawn into targets of its own. The picture is cut into horizontal
// bands, each refreshed in turn (one on each step of reloj_a_pasos, the frames the embers and the
// pulses move on) rather than all at once: a step draws one band of the window again instead of
// one step in five drawing all of it. Two
// neighbouring bands are at most one refresh apart, a tenth of a pixel of drift. The fade
// (modulate) stays per frame. The vignette and the shade (`velos`) go into the bands over the
// picture: they are the same from frame to frame, and drawn over the window they would be two
// more layers over every pixel a frame draws again. Blending over is the same whether the shades
// go over each layer or over the two layers' cross-fade. A band of an opaque picture shown at
// full opacity is copied onto the window without blending: it would hide all below it anyway.
//
// The living look (a slow drift and breathing of the picture, a soft moving light, a vignette)
// changes so little across the picture that it is worked out at the corners of a fine grid over
// it and carried by the vertices (the drifted place in the picture, the vignette's darkening, the
// light): the shader only samples the picture and applies them.
class CapaFondo : public ui::Control {
 public:
  static constexpr double REFRESCO = 0.25;  // seconds between two pictures of one band
  static constexpr int BANDAS = 5;           // one on each of the steps of a refresh
  static constexpr int CELDAS_X = 48, CELDAS_Y = 27;  // the living look's grid over the picture

  CapaFondo() : Control("Fondo") {
    set_anchors_preset(ui::Preset::FullRect);
    mouse_filter = ui::MouseFilter::Ignore;
    if (postfx::calidad() >= 1) material_ = platform::fx::material("fondo_vivo");
    for (auto& b : bandas_) {
      b.vista.update_mode = platform::fx::UpdateMode::Disabled;
      b.vista.content = [this, &b](DrawList& dl) { pintar(dl, b.y0, b.vista.height()); };
    }
  }
  platform::gfx::TexturePtr tex;
  float zoom = 1;  // around the window's centre
  std::shared_ptr<Velos> velos;

  // Whether the layer draws its picture (and so the shades over it).
  bool muestra() const { return tex && modulate.a > 0.001f && is_visible_in_tree(); }

  // Every band drawn again at the next frame (the shades changed).
  void repintar() { pintada_ = nullptr; }

  void draw(DrawList& dl) override {
    if (!muestra()) return;
    float k = ui::tree().screen_scale;
    int w = std::max(1, static_cast<int>(std::lround(size().x * k)));
    int h = std::max(1, static_cast<int>(std::lround(size().y * k)));
    double ahora = platform::Loop::get().real_time();
    if (w != w_ || h != h_ || tex != pintada_ || ahora < hecho_) {
      // A new picture or size: every band now, their next refreshes spread over the period.
      w_ = w;
      h_ = h;
      pintada_ = tex;
      hecho_ = ahora;
      for (int i = 0; i < BANDAS; ++i) {
        Banda& b = bandas_[static_cast<std::size_t>(i)];
        b.y0 = h * i / BANDAS;
        b.vista.resize(w, std::max(1, h * (i + 1) / BANDAS - b.y0));
        b.vista.update_mode = platform::fx::UpdateMode::Once;
        b.hecho = ahora - REFRESCO * i / BANDAS;
      }
    } else if (double paso = reloj_a_pasos(); paso != paso_) {
      // The band owed is drawn on the frame of a step, with the embers and the pulses.
      paso_ = paso;
      for (auto& b : bandas_)
        if (ahora - b.hecho >= REFRESCO - 1e-3 || ahora < b.hecho) {
          b.vista.update_mode = platform::fx::UpdateMode::Once;
          b.hecho = ahora;
        }
    }
    // Shown opaque through the living shader, each band's grid goes straight onto the window, as it
    // was at the band's last refresh, under the band's rows: the same pixels as its picture copied,
    // with no picture to finish before the frame can read it (a software renderer waits for all
    // of its threads at each one).
    const bool directo = material_ && textura_opaca(tex) && opaco_en_arbol(*this) && modulate == Color(1, 1, 1, 1) &&
                         self_modulate == Color(1, 1, 1, 1) && dl.modulate() == Color(1, 1, 1, 1);
    if (directo != directo_)
      for (auto& b : bandas_) b.vista.update_mode = platform::fx::UpdateMode::Once;  // the other way's is stale
    directo_ = directo;
    tapas_.clear();
    if (tapas) tapas(tapas_);
    if (directo) {
      using platform::gfx::Transform2D;
      const Vec2 c{static_cast<float>(w_) * 0.5f, static_cast<float>(h_) * 0.5f};
      dl.push_blend(platform::gfx::BlendMode::Replace);
      for (auto& b : bandas_) {
        const int alto = b.vista.height();
        if (b.vista.wants_render()) {
          malla(b.y0, alto, ahora);
          b.vert = vert_;
          b.idx = idx_;
          b.zoom = zoom;
          b.vista.update_mode = platform::fx::UpdateMode::Disabled;
        }
        // A quarter of a pixel inside the band's rows: the clip's pixels are its rows exactly (and
        // a cut's edge lies under what hides the band there).
        tramos(b, k);
        for (auto [xa, xz] : tramos_) {
          float a = xa > 0 ? xa + 0.25f / k : 0, z = xz < size().x ? xz - 0.25f / k : size().x;
          dl.push_clip({{a, (static_cast<float>(b.y0) + 0.25f) / k}, {z - a, (static_cast<float>(alto) - 0.5f) / k}});
          dl.push_transform(Transform2D::scaling({1 / k, 1 / k}) * Transform2D::translation(c) *
                            Transform2D::scaling({b.zoom, b.zoom}) * Transform2D::translation(-c));
          dl.push_material(material_);
          dl.triangles(b.vert, b.idx, tex);
          dl.pop_material();
          dl.pop_transform();
          dl.pop_clip();
        }
      }
      dl.pop_blend();
      return;
    }
    dl.offscreen_callback([this](platform::gfx::Renderer& r) {
      for (auto& b : bandas_) {
        if (!b.vista.wants_render()) continue;
        b.vista.render(r);
        if (auto t = b.vista.texture()) b.mostrada->set_external(r.upload(*t), b.vista.width(), b.vista.height());
      }
    });
    bool copia = textura_opaca(tex) && opaco_en_arbol(*this);
    if (copia) dl.push_blend(platform::gfx::BlendMode::Replace);
    for (auto& b : bandas_) {
      const float y0 = static_cast<float>(b.y0) / k, alto = static_cast<float>(b.vista.height()) / k;
      tramos(b, k);
      if (tramos_.size() == 1 && tramos_[0].first <= 0 && tramos_[0].second >= size().x) {
        dl.texture_rect(b.mostrada, {{0, y0}, {size().x, alto}});
        continue;
      }
      const float texel = static_cast<float>(b.vista.width()) / std::max(size().x, 1.f);
      for (auto [xa, xz] : tramos_) {
        dl.texture_rect(b.mostrada, {{xa, y0}, {xz - xa, alto}}, Color(),
                        Rect{{xa * texel, 0}, {(xz - xa) * texel, static_cast<float>(b.vista.height())}});
        dl.end_element();
      }
    }
    if (copia) dl.pop_blend();
  }

  // Adds the parts of the window (the tree's coordinates) covered this frame with no see-through
  // pixel by what is drawn above the layer.
  std::function<void(std::vector<Rect>&)> tapas;

 private:
  struct Banda {
    platform::fx::View2D vista{1, 1};
    // Drawn straight on the window: its grid and zoom at its last refresh.
    std::vector<platform::gfx::Vertex> vert;
    std::vector<std::uint32_t> idx;
    float zoom = 1;
    platform::gfx::TexturePtr mostrada = platform::gfx::Texture::external(0, 1, 1);
    int y0 = 0;  // first row of the window's picture, in target pixels
    double hecho = -1e9;
  };

  // The stretches of a band's width to draw, in tramos_ (the layer's coordinates): all of it less
  // the stretches that something opaque above hides over the band's whole height (the hub's news
  // picture, the showcase table): they would not show, and each refresh of the band would have the
  // frame draw them again. Each stretch is drawn as a piece of the list of its own, so that a
  // refresh draws again only the stretches in sight. The cuts are at whole pixels inside what
  // hides them.
  void tramos(const Banda& b, float k) {
    const float y0 = static_cast<float>(b.y0) / k, alto = static_cast<float>(b.vista.height()) / k, W = size().x;
    const Vec2 o = global_position();
    cortes_.clear();
    for (const Rect& t : tapas_) {
      float a = std::ceil((t.left() - o.x) * k) / k, z = std::floor((t.right() - o.x) * k) / k;
      a = std::max(a, 0.f), z = std::min(z, W);
      if (z > a && t.top() - o.y <= y0 && t.bottom() - o.y >= y0 + alto) cortes_.emplace_back(a, z);
    }
    std::sort(cortes_.begin(), cortes_.end());
    tramos_.clear();
    float x = 0;
    for (auto [a, z] : cortes_) {
      if (a > x) tramos_.emplace_back(x, a);
      x = std::max(x, z);
    }
    if (x < W) tramos_.emplace_back(x, W);
  }

  // Where the picture lies over the layer (its aspect kept, covering it), in the target's pixels.
  Rect destino() const {
    Vec2 s{static_cast<float>(w_), static_cast<float>(h_)}, t = tex->size();
    float k = std::max(s.x / std::max(t.x, 1.f), s.y / std::max(t.y, 1.f));
    Vec2 d = t * k;
    return Rect{(s - d) * 0.5f, d};
  }

  // The grid's rows that reach into the rows from y0 (alto of them), at time t, in vert_ and idx_.
  // Over an opaque picture the shades come out the same carried by the grid's vertices as blended
  // over it one after another: blending over is affine in what lies below.
  void malla(int y0, int alto, double t) {
    Vec2 s{static_cast<float>(w_), static_cast<float>(h_)}, c = s * 0.5f;
    Rect dst = destino();
    auto fila = [&](int j) {
      return (dst.top() + dst.size.y * static_cast<float>(j) / CELDAS_Y - c.y) * zoom + c.y - static_cast<float>(y0);
    };
    int j0 = 0, j1 = CELDAS_Y;
    while (j0 < CELDAS_Y - 1 && fila(j0 + 1) < 0) ++j0;
    while (j1 > j0 + 1 && fila(j1 - 1) > static_cast<float>(alto)) --j1;
    const bool plegados = velos && textura_opaca(tex);
    rejilla(dst, j0, j1, t, plegados ? velos.get() : nullptr, s, c);
  }

  // The rows from y0 (alto of them) of the layer's picture, in the target's pixels.
  void pintar(DrawList& dl, int y0, int alto) {
    Vec2 s{static_cast<float>(w_), static_cast<float>(h_)}, c = s * 0.5f;
    Rect dst = destino();
    using platform::gfx::Transform2D;
    dl.push_transform(Transform2D::translation({0, -static_cast<float>(y0)}) * Transform2D::translation(c) *
                      Transform2D::scaling({zoom, zoom}) * Transform2D::translation(-c));
    if (material_) {
      malla(y0, alto, platform::Loop::get().real_time());
      const bool plegados = velos && textura_opaca(tex);
      dl.push_material(material_);
      dl.triangles(vert_, idx_, tex);
      dl.pop_material();
      if (plegados) {
        dl.pop_transform();
        return;
      }
    } else {
      dl.texture_rect(tex, dst);
    }
    dl.pop_transform();
    if (!velos) return;
    dl.push_transform(Transform2D::translation({0, -static_cast<float>(y0)}));
    for (Degradado& v : *velos) v.draw(dl, s);
    dl.pop_transform();
  }

  // The grid's rows j0 to j1 over the picture drawn at dst, at time t: each vertex with its place
  // in the picture drifted and breathing, what the picture is multiplied by in red (the vignette's
  // darkening) and what is added to it in green, blue and alpha (the light). With `sobre`, the
  // shades laid over the picture in a window of size s (the grid zoomed around c) go into both.
  void rejilla(Rect dst, int j0, int j1, double t, const Velos* sobre, Vec2 s, Vec2 c) {
    vert_.clear();
    idx_.clear();
    const float ft = static_cast<float>(t);
    const float respiro = 1.f - 0.01f * (0.5f + 0.5f * std::sin(ft * 0.2f));
    const Vec2 luz{0.5f + 0.3f * std::sin(ft * 0.07f), 0.4f + 0.2f * std::cos(ft * 0.05f)};
    for (int j = j0; j <= j1; ++j)
      for (int i = 0; i <= CELDAS_X; ++i) {
        Vec2 base{static_cast<float>(i) / CELDAS_X, static_cast<float>(j) / CELDAS_Y};
        Vec2 uv = base + Vec2{std::sin(ft * 0.11f + base.y * 2.f), std::cos(ft * 0.09f + base.x * 2.f)} * 0.003f;
        uv = (uv - 0.5f) * respiro + 0.5f;
        Vec2 dz = base - luz, dc = base - 0.5f;
        float claro = std::exp(-(dz.x * dz.x + dz.y * dz.y) * 6.f) * 0.08f;
        float v = std::clamp((std::sqrt(dc.x * dc.x + dc.y * dc.y) - 0.45f) / 0.5f, 0.f, 1.f);
        float sombra = 1.f - v * v * (3.f - 2.f * v) * 0.3f;
        Vec2 p = dst.pos + base * dst.size;
        float por = sombra, mas[3] = {claro, claro, claro};
        if (sobre) {
          Vec2 u = (c + (p - c) * zoom) / s;
          for (const Degradado& d : *sobre) {
            Color k = d.en(u);
            por *= 1 - k.a;
            mas[0] = mas[0] * (1 - k.a) + k.r * k.a;
            mas[1] = mas[1] * (1 - k.a) + k.g * k.a;
            mas[2] = mas[2] * (1 - k.a) + k.b * k.a;
          }
        }
        vert_.push_back(platform::gfx::Vertex::make(p, uv, Color(por, mas[0], mas[1], mas[2])));
      }
    const auto fila = static_cast<std::uint32_t>(CELDAS_X + 1);
    for (int j = 0; j < j1 - j0; ++j)
      for (int i = 0; i < CELDAS_X; ++i) {
        std::uint32_t a = static_cast<std::uint32_t>(j) * fila + static_cast<std::uint32_t>(i), b = a + fila;
        idx_.insert(idx_.end(), {a, a + 1, b + 1, a, b + 1, b});
      }
  }

  platform::gfx::MaterialPtr material_;
  std::vector<platform::gfx::Vertex> vert_;
  std::vector<std::uint32_t> idx_;
  std::array<Banda, BANDAS> bandas_;
  platform::gfx::TexturePtr pintada_;
  int w_ = 0, h_ = 0;
  double hecho_ = -1e9;  // when the whole picture was last drawn
  bool directo_ = false;  // the bands went straight onto the window last frame
  double paso_ = -1;      // the step of reloj_a_pasos the bands were last looked at in
  std::vector<Rect> tapas_;
  std::vector<std::pair<float, float>> cortes_, tramos_;  // stretches of a band's width hidden, drawn
};

// The embers rising over the backgrounds. The simulation runs every frame, but the embers' drawn
// places, sizes and colours follow it only on the steps of reloj_a_pasos, twenty times a second and
// all of them on the same frames as the backdrop's bands and the pulses: a soft dot drifting a pixel
// or two a step moves as smoothly to the eye, and the two frames in three between draw none of
// them again. An ember that lies whole
// under something opaque drawn above it (`tapas`) is not drawn: it would not show, and each of
// its steps would have the frame draw all that covers it again within the bloom's reach.
class Brasas : public platform::fx::ParticlesNode {
 public:
  // Adds the parts of the window (the tree's coordinates) covered this frame with no see-through
  // pixel by what is drawn above the embers.
  std::function<void(std::vector<Rect>&)> tapas;
  // What the embers' colour is multiplied by: a veil laid over them below everything else.
  float atenuar = 1;

  void process(double dt) override {
    ParticlesNode::process(dt);
    const auto& ps = particles.particles();
    double r = reloj_a_pasos();
    if (vistas_.size() != ps.size() || r != paso_) vistas_ = ps;
    paso_ = r;
  }

  void draw(DrawList& dl) override {
    // The embers live in the node's frame (local coordinates), which the list already carries; they
    // neither turn nor lack a texture.
    const auto& p = particles;
    tapas_.clear();
    if (tapas) tapas(tapas_);
    Vec2 o = global_position();
    auto tapada = [&](Vec2 c, Vec2 h) {
      Vec2 a = o + c - h, z = o + c + h;
      for (const Rect& t : tapas_)
        if (a.x >= t.left() && a.y >= t.top() && z.x <= t.right() && z.y <= t.bottom()) return true;
      return false;
    };
    dl.push_blend(p.blend);
    Vec2 size = p.texture->size();
    for (const auto& b : vistas_) {
      if (!b.active || b.color.a <= 0.f || b.scale == 0.f) continue;
      Vec2 h = size * (0.5f * b.scale);
      if (tapada(b.pos, h)) continue;
      Color col(b.color.r * atenuar, b.color.g * atenuar, b.color.b * atenuar, b.color.a);
      std::uint32_t v = dl.begin_shape(p.texture);
      dl.emit_vertex(b.pos + Vec2{-h.x, -h.y}, {0, 0}, col);
      dl.emit_vertex(b.pos + Vec2{h.x, -h.y}, {1, 0}, col);
      dl.emit_vertex(b.pos + Vec2{h.x, h.y}, {1, 1}, col);
      dl.emit_vertex(b.pos + Vec2{-h.x, h.y}, {0, 1}, col);
      dl.emit_triangle(v, v + 1, v + 2);
      dl.emit_triangle(v, v + 2, v + 3);
      dl.end_element();  // each ember its own piece: a frame redraws around the ones that moved
    }
    dl.pop_blend();
  }

 private:
  std::vector<platform::fx::Particle> vistas_;  // what is drawn of each ember
  double paso_ = -1;                            // the step vistas_ was taken in
  std::vector<Rect> tapas_;
};

// The white-to-clear dot every ember is drawn with.
platform::gfx::TexturePtr textura_brasa() {
  static platform::gfx::TexturePtr t = [] {
    platform::gfx::Image img(24, 24);
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) {
        float dx = (static_cast<float>(x) + 0.5f - 12.f) / 12.f, dy = (static_cast<float>(y) + 0.5f - 12.f) / 12.f;
        float a = std::clamp(1.f - std::sqrt(dx * dx + dy * dy), 0.f, 1.f);
        img.set_pixel(x, y, Color(1, 1, 1, a * a));
      }
    return platform::gfx::Texture::from_image(img);
  }();
  return t;
}

StyleBox panel_oscuro(float radio, Color borde, float ancho_borde = 1.f) {
  StyleBox s;
  s.bg = P::NOCHE_PROFUNDA.with_alpha(0.9f);
  s.set_radius(radio);
  s.set_border(ancho_borde);
  s.border_color = borde;
  s.shadow_size = 12;
  s.shadow_color = Color(0, 0, 0, 0.45f);
  s.shadow_offset = {0, 4};
  s.set_content_margin(0);
  return s;
}

// A self-drawn button with the pointing hand.
void boton_propio(ui::Button& b) {
  sin_estilos(b);
  b.cursor = ui::CursorShape::Hand;
}

}  // namespace

// ---- backgrounds

std::string MenuPrincipal::_elegir_fondo(const std::string& actual, const std::string& fijado, bool inmediato,
                                         platform::Rng& rng) {
  const auto& lista = FondosLista::FONDOS;
  std::vector<std::string> candidatos;
  if (!fijado.empty() && std::find(lista.begin(), lista.end(), fijado) != lista.end()) {
    candidatos.push_back(fijado);
  } else {
    for (const std::string& f : lista)
      if (f != actual) candidatos.push_back(f);
  }
  if (candidatos.empty()) return "";
  std::string pick = candidatos[rng.below(candidatos.size())];
  if (!inmediato && pick == actual) return "";
  return pick;
}

void MenuPrincipal::_construir_fondos() {
  auto velos = std::make_shared<Velos>();
  velos->emplace_back(true, Vec2{0.55f, 0.45f}, Vec2{1.05f, 1.05f}, Color(0, 0, 0, 0.35f), Color(0.01f, 0.01f, 0.04f, 0.85f));
  velos->emplace_back(false, Vec2{0.5f, 1.0f}, Vec2{0.5f, 0.6f}, Color(0.02f, 0.02f, 0.06f, 0.8f),
                      Color(0.02f, 0.02f, 0.06f, 0));
  auto& a = add<CapaFondo>();
  auto& b = add<CapaFondo>();
  a.velos = b.velos = velos;
  fondo_a = &a;
  fondo_b = &b;
  fondo_b->modulate.a = 0;
  _cambiar_fondo(true);
  add_timer().start(ROTAR_FONDO, [this] {
    _cambiar_fondo(false);
    _reparar("reloj");
  }, true);
  add<VelosSueltos>(velos, [&a, &b] { return a.muestra() || b.muestra(); });
  auto& ascuas = add<Brasas>();
  ascuas.name = "Brasas";
  auto& p = ascuas.particles;
  p.texture = textura_brasa();
  p.blend = platform::gfx::BlendMode::Add;
  p.amount = Ajustes::efectos_completos ? 60 : 20;
  p.lifetime = 9;
  p.preprocess = 9;
  p.shape = platform::fx::EmissionShape::Rect;
  p.direction = {0, -1};
  p.spread = 25;
  p.speed = {25, 80};
  p.gravity = {6, -8};
  p.scale = {0.15f, 0.5f};
  p.color_ramp.stops = {{0.f, Color(1, 1, 1, 0)}, {0.15f, Color(1, 1, 1, 0.9f)}, {0.7f, Color(1, 1, 1, 0.5f)},
                        {1.f, Color(1, 1, 1, 0)}};
  p.start_colors.stops = {{0.f, P::ORO}, {0.55f, Color::rgb8(0xff, 0xb3, 0x47)}, {0.85f, P::CIAN}, {1.f, P::CREMA}};
  p.set_emitting(true);
  ascuas.tapas = a.tapas = b.tapas = [this](std::vector<Rect>& out) { tapas_brasas(out); };
  // A veil over the embers (they add light) leaves (1 - alpha) of what they add: blending over is
  // affine, so the veil in the bands under them and the embers dimmed so give the same picture.
  velar_ = [velos, &a, &b, &ascuas](Color c) {
    velos->emplace_back(false, Vec2{0, 0}, Vec2{0, 1}, c, c);
    a.repintar();
    b.repintar();
    ascuas.atenuar *= 1 - c.a;
  };
  brasas = &ascuas;
  if (auto* pfx = postfx::poner(*this)) pfx->poner_bloom(0.2f);
}

void MenuPrincipal::tapas_brasas(std::vector<Rect>& out) const {
  if (auto* h = dynamic_cast<MenuHub*>(hub.get())) h->tapas(out);
  if (auto* mesa = dynamic_cast<const MesaMenu*>(mesa3d)) agregar_tapa(*mesa, mesa->tapa(), out);
  if (jugar_btn) agregar_tapa(*jugar_btn, jugar_btn->tapa(), out);
}

void MenuPrincipal::_velar_fondo(Color c) {
  if (velar_) velar_(c);
}

void MenuPrincipal::_poner_fondo(ui::Control& capa, const std::string& ruta) {
  fondo_actual_ = ruta;
  static_cast<CapaFondo&>(capa).tex = platform::gfx::texture_cache::get(ruta);
}

void MenuPrincipal::_cambiar_fondo(bool inmediato) {
  if (!fondo_a || !fondo_b) return;
  std::string fijado = json::as_str(Perfil::g("vitrina_fondo", ""));
  std::string pick = _elegir_fondo(fondo_actual_, fijado, inmediato, platform::global_rng());
  if (pick.empty()) return;
  ui::Control& shown = fondo_en_b_ ? *fondo_b : *fondo_a;
  if (inmediato) {
    _poner_fondo(shown, pick);
    _acercar(shown);
    return;
  }
  // The hidden layer takes the pick just above the shown one, fades in, and the two swap roles.
  ui::Control& entra = fondo_en_b_ ? *fondo_a : *fondo_b;
  _poner_fondo(entra, pick);
  move_child(&shown, 0);
  move_child(&entra, 1);
  entra.modulate.a = 0;
  _acercar(entra);
  fondo_en_b_ = !fondo_en_b_;
  auto tw = create_tween();
  tw->tween_property(entra, &entra.modulate.a, 1.f, 1.6).set_trans(ui::Trans::Sine);
  ui::Weak<ui::Control> detras(&shown);
  tw->tween_callback([detras] {
    if (detras) detras->modulate.a = 0;
  });
}

void MenuPrincipal::_acercar(ui::Control& capa) {
  auto& c = static_cast<CapaFondo&>(capa);
  c.zoom = 1;
  auto tw = capa.create_tween();
  tw->tween_property(capa, &c.zoom, ZOOM_FONDO, ROTAR_FONDO + 2).set_trans(ui::Trans::Sine);
}

// ---- the top bar

void MenuPrincipal::_construir_barra() {
  auto& barra = add<BarraSuperior>();
  barra.alto = BAR_H;
  barra_superior = &barra;

  // The logo: the title picture fitted into its box, the "BETA" pill under the drawn picture.
  auto& logo = add<ui::Control>();
  logo.name = "Titulo";
  logo.mouse_filter = ui::MouseFilter::Ignore;
  titulo_img = &logo;
  if (auto tex = platform::gfx::texture_cache::get(TITULO_IMG)) {
    auto& t = logo.add<ui::TextureRect>(tex);
    t.stretch = ui::Stretch::KeepAspectCentered;
    t.set_anchors_preset(ui::Preset::FullRect);
    t.mouse_filter = ui::MouseFilter::Ignore;
  }
  auto& beta = logo.add<ui::PanelContainer>();
  beta.name = "Beta";
  beta.mouse_filter = ui::MouseFilter::Ignore;
  beta.style.bg = Color::rgb8(0xd6, 0x2c, 0x27);
  beta.style.set_radius(3);
  beta.style.set_border(1);
  beta.style.border_color = Color::rgb8(0xff, 0xc9, 0xb8);
  beta.style.content_left = beta.style.content_right = 7;
  beta.style.content_top = 0;
  beta.style.content_bottom = 1;
  auto& bl = beta.add<UI::Etiqueta>("BETA", 15, Color(1, 1, 1, 1), "titulo");
  bl.outline_size = 0;
  logo.resized.connect([this] { _colocar_beta(); });

  // The profile button: avatar, name, title and the chips (Auras, weekend challenge).
  auto& perfil = add<ui::Button>();
  perfil.name = "Perfil";
  boton_propio(perfil);
  perfil.tooltip = tr("Tu perfil");
  perfil.pressed.connect([this] {
    Sonido::play("ui_click");
    _abrir("perfil");
  });
  bloque_perfil = &perfil;
  auto& fila = perfil.add<ui::HBoxContainer>();
  fila.set_anchors_preset(ui::Preset::FullRect);
  fila.separation = 12;
  fila.mouse_filter = ui::MouseFilter::Ignore;
  auto& av = fila.add<UI::Avatar>();
  av.custom_minimum_size = {76, 76};
  av.size_flags_v = ui::SIZE_SHRINK_CENTER;
  avatar = &av;
  auto& datos = fila.add<ui::VBoxContainer>();
  datos.separation = 1;
  datos.size_flags_h = ui::SIZE_EXPAND_FILL;
  datos.size_flags_v = ui::SIZE_SHRINK_CENTER;
  datos.mouse_filter = ui::MouseFilter::Ignore;
  auto& nombre = datos.add<UI::Etiqueta>("Jugador", 24, P::CREMA, "titulo");
  nombre.ellipsis = true;
  nombre.ellipsis = true;
  nombre.custom_minimum_size = {150, 0};
  nombre_jugador = &nombre;
  auto& titulo = datos.add<UI::Etiqueta>("Tester Fundador", 13, P::ORO, "titulo");
  titulo.ellipsis = true;
  titulo_jugador = &titulo;
  auto& chips = datos.add<ui::HBoxContainer>();
  chips.separation = 8;
  chips.mouse_filter = ui::MouseFilter::Ignore;
  auto& chip_auras = chips.add<ui::PanelContainer>();
  chip_auras.name = "ChipAuras";
  chip_auras.mouse_filter = ui::MouseFilter::Ignore;
  chip_auras.style = panel_oscuro(14, P::ORO_OSCURO);
  chip_auras.style.shadow_size = 0;
  chip_auras.style.content_left = chip_auras.style.content_right = 10;
  chip_auras.style.content_top = chip_auras.style.content_bottom = 2;
  auto& au = chip_auras.add<UI::Auras>("0", 15);
  auras = &au;
  auto& reto = chips.add<UI::Boton>("", false, 13, Vec2{0, 24});
  reto.name = "ChipReto";
  reto.font = P::titulo_chico();
  reto.font_color = P::ORO;
  StyleBox rs = panel_oscuro(12, P::ORO_OSCURO);
  rs.bg = P::ORO_OSCURO.darkened(0.45f);
  rs.shadow_size = 0;
  rs.content_left = rs.content_right = 10;
  reto.style_normal = rs;
  rs.bg = P::ORO_OSCURO.darkened(0.2f);
  reto.style_hover = rs;
  reto.style_pressed = rs;
  reto.hide();
  reto.pressed.connect([this] { abrir_torneo(); });
  chip_reto = &reto;
  call_deferred([this] { spawn(_refrescar_reto()); });
  add_timer().start(CADA_RETO, [this] { spawn(_refrescar_reto()); }, true, false);

  // The tabs: five flat text tabs, a gap, four boxed icon tabs.
  auto& tabs = add<ui::HBoxContainer>();
  tabs.name = "Pestanas";
  tabs.separation = 4;
  pestanas = &tabs;
  struct Texto {
    const char* titulo;
    float ancho;
    const char* id;
    const char* chip;
  };
  static const Texto TEXTOS[] = {{"MAZOS", 80, "mazos", ""},
                                 {"COLECCIÓN", 118, "coleccion", ""},
                                 {"MISIONES", 104, "misiones", ""},
                                 {"INVENTARIO", 126, "sobres", "PRUEBA"},
                                 {"TIENDA", 82, "", ""}};
  for (const Texto& t : TEXTOS) {
    auto& p = tabs.add<Pestana>();
    p.plano = true;
    p.titulo = t.titulo;
    p.etiqueta = t.chip;
    p.custom_minimum_size = {t.ancho, 58};
    std::string id = t.id;
    p.pronto = id.empty();
    p.pressed.connect([this, &p, id] {
      Sonido::play("ui_click");
      if (id.empty())
        _aviso_pronto(p, tr(TEXTO_TIENDA));
      else
        _abrir(id);
    });
    if (id == "misiones") badge_misiones = &p;
  }
  auto& hueco = tabs.add<ui::Control>();
  hueco.custom_minimum_size = {26 - 2 * 4, 0};
  hueco.mouse_filter = ui::MouseFilter::Ignore;
  struct Icono {
    const char* icono;
    const char* tooltip;
    const char* id;
  };
  static const Icono ICONOS[] = {{"amigos", "Amigos y partidas en vivo", "amigos"},
                                 {"persona", "Tu cuenta · Canjear código · Invitar amigos", "cuenta"},
                                 {"libro", "Novedades", "novedades"},
                                 {"engranaje", "Ajustes", "ajustes"}};
  for (const Icono& i : ICONOS) {
    auto& p = tabs.add<Pestana>();
    p.icono = i.icono;
    p.tooltip = tr(i.tooltip);
    p.custom_minimum_size = {46, 58};
    std::string id = i.id;
    p.pressed.connect([this, id] {
      Sonido::play("ui_click");
      _abrir(id);
    });
    if (id == "cuenta") pestana_cuenta = &p;
  }
}

void MenuPrincipal::_colocar_beta() {
  if (!titulo_img) return;
  auto* beta = titulo_img->find_as<ui::Control>("Beta");
  if (!beta) return;
  Vec2 s = titulo_img->size();
  float alto = std::min(s.y, s.x * 299.f / 1400.f);
  float abajo = s.y * 0.5f + alto * 0.5f;
  Vec2 m = beta->combined_minimum_size();
  beta->set_rect({{(s.x - m.x) * 0.5f, abajo - 2.f}, m});
}

void MenuPrincipal::_poner_marcas() {
  bool mision = Misiones::hay_reclamable(), cuenta = Cuenta::conectada();
  if (badge_misiones) badge_misiones->aviso = mision;
  if (pestana_cuenta) pestana_cuenta->marca = cuenta;
  if (nav_misiones) nav_misiones->aviso = mision;
}

// ---- the deck bar, the rank box, the mode selector and the left column

void MenuPrincipal::_construir_mazo_bar() {
  auto& panel = add<ui::PanelContainer>();
  panel.name = "BarraMazo";
  panel.style = panel_oscuro(14, P::ORO_MEDIO.with_alpha(0.7f));
  panel.style.content_left = 14;
  panel.style.content_right = 16;
  panel.style.content_top = panel.style.content_bottom = 8;
  barra_mazo = &panel;
  auto& fila = panel.add<ui::HBoxContainer>();
  fila.separation = 14;
  auto& fan = fila.add<Abanico>();
  fan.custom_minimum_size = {112, 0};
  mazo_abanico = &fan;
  auto& col = fila.add<ui::VBoxContainer>();
  col.separation = 2;
  col.size_flags_h = ui::SIZE_EXPAND_FILL;
  col.size_flags_v = ui::SIZE_SHRINK_CENTER;
  col.add<UI::Etiqueta>("MAZO ACTIVO", 14, P::ORO, "deco");
  auto& nombre = col.add<UI::Etiqueta>("", 30, P::CREMA, "titulo");
  nombre.ellipsis = true;
  nombre.ellipsis = true;
  nombre_mazo = &nombre;
  // The Ideals row is cut at the column's width rather than widening the bar.
  auto& marco = col.add<ui::Control>();
  marco.custom_minimum_size = {0, 32};
  marco.clip_contents = true;
  marco.mouse_filter = ui::MouseFilter::Ignore;
  auto& ideales = marco.add<ui::HBoxContainer>();
  ideales.separation = 8;
  ideales_mazo = &ideales;
  auto& cambiar = fila.add<UI::Boton>("CAMBIAR MAZO", false, 15, Vec2{0, 42});
  cambiar.size_flags_v = ui::SIZE_SHRINK_CENTER;
  cambiar.pressed.connect([this] { _elegir_mazo(); });
}

void MenuPrincipal::_construir_nuevo() {
  _construir_mesa();
  // The rank box: badge, heading, rank name, progress bar and a line; all of it one button.
  auto& rango = add<ui::Button>();
  rango.name = "CajaRango";
  boton_propio(rango);
  rango.tooltip = tr("Clasificatoria");
  StyleBox rs = panel_oscuro(14, P::ORO.with_alpha(0.45f));
  rango.style_normal = rs;
  rs.border_color = P::ORO.with_alpha(0.8f);
  rango.style_hover = rango.style_pressed = rs;
  rango.flat = false;
  rango.pressed.connect([this] { abrir_clasificatoria(); });
  caja_rango = &rango;
  auto& fila = rango.add<ui::HBoxContainer>();
  fila.set_anchors_preset(ui::Preset::FullRect);
  fila.set_offsets(14, 0, -14, 0);
  fila.separation = 12;
  fila.mouse_filter = ui::MouseFilter::Ignore;
  auto& ins = fila.add<Insignia>();
  ins.custom_minimum_size = {70, 80};
  ins.mostrar_division = false;
  ins.size_flags_v = ui::SIZE_SHRINK_CENTER;
  ins.mouse_filter = ui::MouseFilter::Ignore;
  rango_insignia = &ins;
  auto& col = fila.add<ui::VBoxContainer>();
  col.separation = 3;
  col.size_flags_h = ui::SIZE_EXPAND_FILL;
  col.size_flags_v = ui::SIZE_SHRINK_CENTER;
  col.mouse_filter = ui::MouseFilter::Ignore;
  auto& cab = col.add<UI::Etiqueta>("CLASIFICATORIA", 13, P::ORO, "deco");
  cab.ellipsis = true;
  cab.mouse_filter = ui::MouseFilter::Ignore;
  auto& nom = col.add<UI::Etiqueta>("Tu rango", 26, P::CREMA, "titulo");
  nom.ellipsis = true;
  nom.mouse_filter = ui::MouseFilter::Ignore;
  rango_nombre = &nom;
  auto& barra = col.add<BarraRango>();
  barra.custom_minimum_size = {150, 7};
  barra.size_flags_h = ui::SIZE_SHRINK_BEGIN;
  rango_barra = &barra;
  auto& sub = col.add<UI::Etiqueta>("Toca para ver la Clasificatoria", 13, P::CREMA.with_alpha(0.72f));
  // Two lines at most: the phone's narrower box fits the hint whole on two.
  sub.autowrap = true;
  sub.max_lines = 2;
  sub.ellipsis = true;
  sub.mouse_filter = ui::MouseFilter::Ignore;
  rango_sub = &sub;

  // The mode selector (one line on phones) and its popup.
  auto& sel = add<SelectorModo>();
  sel.compacto = movil;
  sel.pressed.connect([this] { _abrir_popup_modo(); });
  modo_sel = &sel;
  selector_modo = &sel;

  // The left column: slides, learn to play, the links.
  auto& car = add<Carrusel>();
  carrusel_menu = &car;
  carrusel = &car;
  auto& aprende = add<UI::Boton>("?   APRENDE A JUGAR", false, 19, Vec2{0, 56});
  aprende.name = "Aprende";
  aprende.alignment = ui::HAlign::Left;
  aprende.pressed.connect([this] {
    if (hay_pantalla("aprende"))
      _abrir("aprende");
    else
      empezar_tutorial();  // no learn chooser in this build: its tutorial option directly
  });
  boton_aprende = &aprende;
  auto& enlaces = add<ui::HBoxContainer>();
  enlaces.name = "Enlaces";
  enlaces.separation = 10;
  iconos_enlaces = &enlaces;
  for (const char* id : {"discord", "web"}) {
    auto& b = enlaces.add<UI::Boton>("", false, 15, Vec2{0, 56});
    b.size_flags_h = ui::SIZE_EXPAND_FILL;
    b.tooltip = std::string_view(id) == "web" ? tr("Web") : tr("Discord");
    auto& ic = b.add<IconoEnlace>(id);
    ic.set_anchors_preset(ui::Preset::FullRect);
    ic.set_offsets(0, 14, 0, -14);
    std::string clave = id;
    b.pressed.connect([clave] {
      std::string url = json::get_str(_enlaces(), clave);
      if (!url.empty()) ui::os::open_url(url);
    });
  }
  // Without the search screen, the match against the computer starts from here.
  if (!hay_pantalla("busqueda")) {
    auto& solo = add<UI::Boton>("CONTRA LA IA", false, 18, Vec2{0, 52});
    solo.name = "ContraIA";
    solo.pressed.connect([this] { jugar_solo(); });
    boton_solo = &solo;
  }
}

platform::Json MenuPrincipal::_enlaces() {
  auto texto = platform::paths::read_resource("data/enlaces.json");
  auto j = texto ? json::parse(*texto) : std::nullopt;
  return j && j->is_object() ? *j : platform::Json::object();
}

const char* MenuPrincipal::_sub_modo(std::string_view id) {
  if (id == "rapida") return "Busca un rival en línea al tiro.";
  if (id == "clasif") return "Partidas con rango: de Aprendiz a Gran Maestro.";
  if (id == "torres") return "8 torres de 8 pisos con premios.";
  if (id == "torneo") return "Del fin de semana: un Adalid de oro.";
  return "Crea una sala o entra a la de un amigo.";
}

platform::gfx::TexturePtr MenuPrincipal::_icono_modo(std::string_view id) {
  if (id == "rapida") return platform::gfx::texture_cache::get("assets/ui/espadas.png");
  return Movil::icono(_modo_info(id).icono);
}

void MenuPrincipal::refrescar_modo() {
  const Modo& m = _modo_info(_modo_actual());
  if (modo_sel) {
    modo_sel->valor = m.titulo;
    modo_sel->tex = _icono_modo(m.id);
  }
  if (jugar_btn) jugar_btn->sub = tr(m.titulo) + " · " + tr(m.subtitulo);
}

Rect MenuPrincipal::rect_popup_modo(Rect selector, Vec2 ventana, float alto) {
  float w = std::max(selector.size.x, 420.f) + 20;
  float x = selector.pos.x + selector.size.x * 0.5f - w * 0.5f;
  x = std::clamp(x, 10.f, std::max(10.f, ventana.x - 10 - w));
  return {{x, selector.pos.y - 10 - alto}, {w, alto}};
}

void MenuPrincipal::_abrir_popup_modo() {
  Sonido::play("ui_click");
  if (auto* p = _popup_modo.get()) {
    p->queue_free();
    _popup_modo.reset();
    return;
  }
  if (!modo_sel) return;
  auto& capa = add<ui::Control>();
  capa.name = "PopupModo";
  capa.set_anchors_preset(ui::Preset::FullRect);
  capa.mouse_filter = ui::MouseFilter::Stop;
  capa.z_index = 20;
  _popup_modo = ui::Weak<ui::Control>(&capa);
  auto& panel = capa.add<ui::PanelContainer>();
  panel.name = "Panel";
  panel.style = panel_oscuro(14, P::ORO_MEDIO.with_alpha(0.8f));
  panel.style.shadow_size = 24;
  panel.style.shadow_color = Color(0, 0, 0, 0.6f);
  panel.style.set_content_margin(10);
  auto& col = panel.add<ui::VBoxContainer>();
  col.separation = 8;
  float ancho = std::max(modo_sel->size().x, 420.f);
  for (const Modo& m : MODOS) {
    auto& f = col.add<FilaModo>();
    f.tex = _icono_modo(m.id);
    f.titulo = m.titulo;
    f.sub = _sub_modo(m.id);
    f.custom_minimum_size = {ancho, 84};
    std::string id = m.id;
    f.pressed.connect([this, id] {
      Sonido::play("ui_click");
      Perfil::s("modo_menu", id);
      refrescar_modo();
      if (auto* p = _popup_modo.get()) p->queue_free();
      _popup_modo.reset();
    });
  }
  float alto = 20 + 84.f * MODOS.size() + 8.f * (MODOS.size() - 1);
  panel.set_rect(rect_popup_modo(modo_sel->rect(), size(), alto));
  capa.gui_event.connect([this, &panel](const ui::InputEvent& ev) {
    bool pulsa = (ev.type == ui::InputEvent::Type::MouseButton && ev.pressed) ||
                 (ev.type == ui::InputEvent::Type::Touch && ev.pressed);
    if (!pulsa || panel.rect().has_point(ev.position)) return;
    ev.accept();
    if (auto* p = _popup_modo.get()) p->queue_free();
    _popup_modo.reset();
  });
  capa.modulate.a = 0;
  capa.create_tween()->tween_property(capa, &capa.modulate.a, 1.f, 0.12);
}

void MenuPrincipal::_refrescar_rango() {
  if (!caja_rango) return;
  const Json& r = MainMenu::rango_clasif;
  if (!r.is_object() || r.empty()) {
    rango_insignia->div = 0;
    rango_nombre->set_text(tr("Tu rango"));
    rango_barra->valor = 0;
    rango_sub->set_text(tr("Toca para ver la Clasificatoria"));
    return;
  }
  int div = json::get_int(r, "div", 0);
  rango_insignia->div = div;
  rango_nombre->set_text(Clasificatoria::nombre_tr(div));
  if (div >= Clasificatoria::GRAN_MAESTRO) {
    rango_barra->valor = 1;
    rango_sub->set_text(trf("%d puntos de ranking", {json::get_int(r, "gm_pts", 0)}));
    return;
  }
  int pts = json::get_int(r, "pts", 0), req = json::get_int(r, "req", 100);
  rango_barra->valor = static_cast<float>(pts) / static_cast<float>(std::max(1, req));
  rango_sub->set_text(trf("%d / %d puntos · Temporada %d", {pts, req, json::get_int(r, "temporada", 1)}));
}

void MenuPrincipal::_refrescar_carrusel(const std::string& adalid) {
  if (!carrusel_menu || !carrusel_menu->laminas.empty()) return;
  auto tex = [](const std::string& ruta) { return platform::gfx::texture_cache::get(ruta); };
  std::vector<Lamina> l(4);
  l[0].img = tex("assets/fondos/fondo_a.webp");
  if (!adalid.empty() && platform::gfx::texture_cache::exists("assets/fichas/" + adalid + ".png"))
    l[0].ficha = tex("assets/fichas/" + adalid + ".png");
  l[0].etiqueta = "NOVEDADES";
  l[0].titulo = std::string(red::version::MOSTRAR);
  l[0].texto = RESUMEN;
  l[0].accion = [this] { _abrir("novedades"); };
  l[1].img = tex("assets/ui/mesa_quelm.webp");
  l[1].ficha = Movil::icono("clasificatoria");
  l[1].etiqueta = "CLASIFICATORIA";
  l[1].titulo = "Temporada 1";
  l[1].texto = "Sube de Aprendiz a Gran Maestro y gana títulos.";
  l[1].accion = [this] { abrir_clasificatoria(); };
  l[2].img = tex("assets/ui/torres_fondo.webp");
  l[2].etiqueta = "MODO DE JUEGO";
  l[2].titulo = "Torres de Desafío";
  l[2].texto = "8 torres de 8 pisos con premios en cada una.";
  l[2].accion = [this] { spawn(_abrir_torres_en_linea()); };
  l[3].img = tex("assets/fondos/fondo_campanario_de_velmora.webp");
  l[3].etiqueta = "COMUNIDAD";
  l[3].titulo = "Únete al Discord";
  l[3].texto = "Torneos, novedades y partidas con otros jugadores.";
  l[3].accion = [] {
    std::string url = json::get_str(_enlaces(), "discord");
    if (!url.empty()) ui::os::open_url(url);
  };
  carrusel_menu->poner(std::move(l));
}

// ---- placement

void MenuPrincipal::_layout() {
  Vec2 s = size();
  float W = s.x, H = s.y;
  if (!std::isfinite(W) || !std::isfinite(H) || W < 400 || H < 300) return;
  auto poner = [](ui::Control* c, Rect r) {
    if (c) c->set_rect(r);
  };
  if (movil && barra_movil) {
    _layout_movil(W, H);
    _colocar_brasas(W, H);
    ui::tree().request_layout();
    return;
  }
  poner(barra_superior, {{0, 0}, {W, BAR_H + 40.f}});
  Vec2 tabs = pestanas ? pestanas->combined_minimum_size() : Vec2{0, 0};
  float tabs_x = W - 16 - tabs.x;
  poner(pestanas, {{tabs_x, 10}, tabs});
  float fin_perfil = 18 + std::max(bloque_perfil ? bloque_perfil->combined_minimum_size().x : 0.f, 230.f);
  float lw = 250, lh = BAR_H - 26.f;
  float cx = (fin_perfil + tabs_x) * 0.5f;
  cx = std::clamp(cx, fin_perfil + 10 + lw * 0.5f, std::max(fin_perfil + 10 + lw * 0.5f, tabs_x - 10 - lw * 0.5f));
  Rect logo{{cx - lw * 0.5f, 6}, {lw, lh}};
  poner(titulo_img, logo);
  _colocar_beta();
  _colocar_brasas(W, H);
  if (bloque_perfil) {
    bloque_perfil->set_position({18, 8});
    bloque_perfil->set_size({std::max(0.f, logo.left() - 40), 80});
  }
  _layout_pc(W, H);
  ui::tree().request_layout();
}

void MenuPrincipal::_colocar_brasas(float W, float H) {
  if (!brasas) return;
  brasas->set_position({W * 0.5f, H + 10});
  bool primera = brasas->particles.rect_extents.x <= 0;
  brasas->particles.rect_extents = {W * 0.5f, 10};
  // The embers simulated ahead when emission started were born before the window's width was
  // known, all at the emitter's middle: at the first placement they start again over the width.
  if (primera) brasas->particles.restart();
}

void MenuPrincipal::_layout_pc(float W, float H) {
  auto poner = [](ui::Control* c, Rect r) {
    if (c) c->set_rect(r);
  };
  const float top = BAR_H + 22.f, col_w = 320, by = H - 140;
  float ch = std::clamp(0.35f * H, 230.f, 330.f);
  float bloque = ch + 140 + (boton_solo ? 70.f : 0.f);
  float y = std::max(top, top + ((by - 34 - top) - bloque) * 0.5f);
  poner(carrusel, {{26, y}, {col_w, ch}});
  poner(boton_aprende, {{26, y + ch + 14}, {col_w, 56}});
  poner(iconos_enlaces, {{26, y + ch + 14 + 70}, {col_w, 56}});
  poner(boton_solo, {{26, y + ch + 14 + 140}, {col_w, 52}});
  if (etiqueta_version) {
    Vec2 m = etiqueta_version->combined_minimum_size();
    etiqueta_version->set_rect({{26, by - 30}, {col_w, m.y}});
  }
  Rect mesa{{26 + col_w + 22, top + 14}, {W - 20 - (26 + col_w + 22), by - 16 - (top + 14)}};
  poner(mesa3d, mesa);
  if (cambio_vista) {
    Vec2 m = cambio_vista->combined_minimum_size();
    cambio_vista->set_rect({{mesa.pos.x + (mesa.size.x - m.x) * 0.5f, top - 4}, m});
  }
  if (accion_mesa) {
    Vec2 m = accion_mesa->combined_minimum_size();
    accion_mesa->set_rect({{W - 20 - m.x, top - 2}, m});
  }
  poner(caja_rango, {{26, by}, {col_w, 118}});
  float jw = std::clamp(0.25f * W, 330.f, 430.f);
  Rect jugar{{W - 20 - jw, by}, {jw, 118}};
  poner(boton_jugar, jugar);
  float libre = (jugar.left() - 18) - (26 + col_w + 18);
  float sw = std::clamp(0.4f * libre, 230.f, 300.f);
  Rect sel{{jugar.left() - 18 - sw, by}, {sw, 118}};
  poner(selector_modo, sel);
  float bx = 26 + col_w + 18;
  poner(barra_mazo, {{bx, by}, {std::max(0.f, sel.left() - 18 - bx), 118}});
}

// ---- the table, its view selector and its action

std::string MenuPrincipal::_vista() {
  return json::as_str(Perfil::g("menu_vista", "vitrina")) == "mazo" ? "mazo" : "vitrina";
}

void MenuPrincipal::_construir_mesa() {
  auto& m = add<MesaMenu>();
  m.carta_tocada.connect([this](int i) { _ver_carta_mesa(i); });
  m.mas_tocado.connect([this] { _abrir("mazos"); });
  mesa = &m;
  mesa3d = &m;
  auto& sel = add<ui::HBoxContainer>();
  sel.name = "VistaMesa";
  sel.separation = 0;
  cambio_vista = &sel;
  const char* vistas[2][2] = {{"vitrina", "Vitrina"}, {"mazo", "Mazo"}};
  for (int i = 0; i < 2; ++i) {
    auto& b = sel.add<ui::Button>(platform::utf8_upper(tr(vistas[i][1])));
    b.custom_minimum_size = {128, 40};
    b.font = P::deco();
    b.font_size = 19;
    b.focus_mode = ui::FocusMode::None;
    b.cursor = ui::CursorShape::Hand;
    std::string id = vistas[i][0];
    b.pressed.connect([this, id] {
      Sonido::play("ui_click");
      Perfil::s("menu_vista", id);
      refrescar();
    });
    vista_btns[i] = &b;
  }
  auto& accion = add<UI::Boton>("PERSONALIZAR", false, 15, Vec2{0, 38});
  accion.name = "AccionMesa";
  accion.pressed.connect([this] {
    Sonido::play("ui_click");
    if (_vista() == "vitrina")
      _abrir("vitrina");
    else if (movil)
      _elegir_mazo();
    else
      _abrir("mazos");
  });
  accion_mesa = &accion;
}

void MenuPrincipal::_estilo_vista() {
  std::string v = _vista();
  for (int i = 0; i < 2; ++i) {
    ui::Button* b = vista_btns[i];
    if (!b) continue;
    bool activo = (i == 0) == (v == "vitrina");
    StyleBox s;
    s.set_border(1);
    s.border_color = P::ORO.with_alpha(0.75f);
    s.radius_tl = s.radius_bl = i == 0 ? 12.f : 0.f;
    s.radius_tr = s.radius_br = i == 1 ? 12.f : 0.f;
    s.set_content_margin(12);
    s.bg = activo ? Color::rgb8(0xe3, 0xbe, 0x66) : P::NOCHE_PROFUNDA.with_alpha(0.85f);
    b->style_normal = s;
    if (!activo) s.bg = P::NOCHE.lightened(0.12f).with_alpha(0.9f);
    b->style_hover = b->style_pressed = s;
    Color texto = activo ? P::NOCHE : P::CREMA.with_alpha(0.8f);
    b->font_color = b->font_hover_color = b->font_pressed_color = texto;
  }
  const char* accion = movil ? "CAMBIAR MAZO" : "EDITAR MAZO";
  if (v == "vitrina") accion = "PERSONALIZAR";
  if (auto* a = dynamic_cast<ui::Button*>(accion_mesa)) a->set_text(tr(accion));
}

std::vector<CartaMesa> MenuPrincipal::tiles_de_mazo(const Json& cartas) {
  std::vector<CartaMesa> v;
  std::size_t n = cartas.is_array() ? cartas.size() : 0;
  std::size_t tope = n <= 12 ? n : 11;
  for (std::size_t i = 0; i < tope; ++i) {
    const Json& par = cartas[i];
    if (!par.is_array() || par.size() < 2) continue;
    std::string id = json::as_str(par[0]), version = json::as_str(par[1], "b");
    DatosVisor d = VisorCarta3D::datos_de(id, version);
    CartaMesa c;
    c.id = id;
    c.version = version;
    c.ideales = d.ideales;
    c.dorso = d.dorso;
    c.tex = platform::gfx::texture_cache::get(Perfil::tex_carta(id, version));
    v.push_back(std::move(c));
  }
  if (n > 12) {
    CartaMesa mas;
    mas.mas = static_cast<int>(n - 11);
    v.push_back(std::move(mas));
  }
  return v;
}

void MenuPrincipal::_llenar_mesa(const Json& mazo) {
  if (!mesa) return;
  std::vector<CartaMesa> lista;
  std::vector<std::string> claves = _vista() == "vitrina" ? Vitrina::lista() : std::vector<std::string>{};
  for (const std::string& k : claves) {
    Vitrina::Datos d = Vitrina::datos(k);
    if (d.carta.empty()) continue;
    Json calif = Json::object();
    if (k.rfind("cal:", 0) == 0) {
      std::string codigo = k.substr(4, k.find(':', 4) == std::string::npos ? std::string::npos : k.find(':', 4) - 4);
      for (const Json& c : Calif::mias())
        if (json::get_str(c, "codigo") == codigo) calif = c;
    }
    DatosVisor v = VisorCarta3D::datos_de(d.carta, d.version, calif);
    CartaMesa c;
    c.id = d.carta;
    c.version = d.version;
    c.ideales = v.ideales;
    c.dorso = v.dorso;
    c.calif = calif;
    c.tex = platform::gfx::texture_cache::get(Vitrina::textura(k));
    c.nota = d.nota;
    lista.push_back(std::move(c));
  }
  if (lista.empty()) lista = tiles_de_mazo(json::get_arr(mazo, "cartas"));
  _datos_mesa = lista;
  mesa->poner_cartas(std::move(lista));
}

void MenuPrincipal::_ver_carta_mesa(int i) {
  if (i < 0 || static_cast<std::size_t>(i) >= _datos_mesa.size()) return;
  const CartaMesa& c = _datos_mesa[static_cast<std::size_t>(i)];
  DatosVisor d;
  d.tex = c.tex;
  d.version = c.version;
  d.ideales = c.ideales;
  d.dorso = c.dorso;
  d.calif = c.calif;
  d.id = c.id;
  std::string titulo = Cartas::existe(c.id) ? Cartas::nombre(c.id) : "";
  std::string version = tr(Calif::nombre_version(c.version.empty() ? "b" : c.version));
  std::string sub = !c.calif.empty() ? tr("Calificada") + " " + Calif::texto_nota(c.nota) + " · " + version : version;
  VisorModal::abrir(*this, d, titulo, sub);
}

// ---- the phone layout

void MenuPrincipal::_construir_movil() {
  for (ui::Control* w : {pestanas, carrusel, boton_aprende, iconos_enlaces, barra_mazo, static_cast<ui::Control*>(boton_solo)})
    if (w) {
      w->hide();
      w->process_mode = ui::ProcessMode::Disabled;
    }
  // The name takes the room the profile is given beside the icons, cut with "…" in a narrow one.
  if (nombre_jugador) nombre_jugador->custom_minimum_size.x = 0;
  auto& fila = add<ui::HBoxContainer>();
  fila.name = "IconosTelefono";
  fila.separation = 16;
  barra_movil_sup = &fila;
  struct Icono {
    const char* id;
    const char* tooltip;
  };
  for (const Icono& i : {Icono{"novedades", "Novedades"}, Icono{"sobres", "Inventario"}, Icono{"ajustes", "Ajustes"}}) {
    auto& b = fila.add<ui::Button>();
    boton_propio(b);
    b.custom_minimum_size = {72, 72};
    b.tooltip = tr(i.tooltip);
    auto tex = Movil::icono(i.id);
    b.on_draw = [tex](ui::Control& c, DrawList& dl) {
      if (tex) trazos::imagen_encajada(dl, tex, {{0, 0}, c.size()});
    };
    std::string id = i.id;
    b.pressed.connect([this, id] {
      Sonido::play("ui_click");
      _abrir(id);
    });
    if (id == "novedades") {
      b.name = "IconoNovedades";
      auto& p = b.add<ui::Control>();
      p.name = "Punto";
      p.mouse_filter = ui::MouseFilter::Ignore;
      p.set_rect({{54, 4}, {16, 16}});
      p.on_draw = [](ui::Control&, DrawList& dl) {
        dl.circle({8, 8}, 8, Color::rgb8(0x0a, 0x0c, 0x1a));
        dl.circle({8, 8}, 6, Color::rgb8(0xe2, 0x48, 0x3d));
      };
      p.hide();
    }
  }
  auto& nav = add<BarraNav>();
  nav.mouse_filter = ui::MouseFilter::Stop;
  barra_movil = &nav;
  struct Item {
    const char* id;
    const char* texto;
  };
  for (const Item& i : {Item{"mazos", "MAZOS"}, Item{"coleccion", "COLECCIÓN"}, Item{"misiones", "MISIONES"},
                        Item{"perfil", "PERFIL"}}) {
    auto& n = add<NavItem>();
    n.texto = i.texto;
    n.tex = Movil::icono(i.id);
    if (!n.tex) n.tex = Movil::icono(i.id, true);
    std::string id = i.id;
    n.pressed.connect([this, id] {
      Sonido::play("ui_click");
      _abrir(id);
    });
    if (id == "misiones") nav_misiones = &n;
    nav_items.push_back(&n);
  }
  // Drawn above the navigation bar.
  for (ui::Control* w : {caja_rango, selector_modo}) move_child(w, child_count() - 1);
  badge_misiones = nullptr;
}

// The box's row holds the badge, then the heading, name, bar and hint in a column; its own margins
// take 28. The box's width is its share of the bottom row and its content keeps within it: a narrow
// box drops the badge and shortens the bar, and one too narrow for a readable column is not shown.
// The width it takes of the row: 0 when not shown.
float MenuPrincipal::_colocar_rango_movil(Rect caja) {
  if (!caja_rango) return 0;
  constexpr float MARGENES = 28, INSIGNIA = 70 + 12, BARRA = 150, COLUMNA_MIN = 110;
  bool con_insignia = caja.size.x >= MARGENES + INSIGNIA + BARRA;
  float columna = caja.size.x - MARGENES - (con_insignia ? INSIGNIA : 0.f);
  if (rango_insignia) rango_insignia->set_visible(con_insignia);
  if (rango_barra) rango_barra->custom_minimum_size.x = std::clamp(columna, 0.f, BARRA);
  bool visible = columna >= COLUMNA_MIN;
  caja_rango->set_visible(visible);
  caja_rango->set_rect(caja);
  return visible ? caja.size.x : 0.f;
}

float MenuPrincipal::margen_movil_de(float izq, float der) {
  return std::max(28.f, std::max(izq, der) + 10);
}

float MenuPrincipal::_margen_movil(float W) {
  auto [izq, der] = Movil::margen_seguro(W);
  return margen_movil_de(izq, der);
}

void MenuPrincipal::_layout_movil(float W, float H) {
  auto poner = [](ui::Control* c, Rect r) {
    if (c) c->set_rect(r);
  };
  float m = _margen_movil(W);
  const float nh = 132;
  // JUGAR keeps 340 down to an 850 wide window, then 40 % of it (a phone held upright).
  float jw = std::clamp(0.24f * W, std::min(340.f, 0.4f * W), 470.f);
  // On a window held upright the four items beside JUGAR would be narrower than a fingertip and
  // their labels cut to two letters: JUGAR gives up a little width, the gaps beside it close and
  // the labels may go down to 9.
  const bool estrecho = W < 600;
  const float hueco = estrecho ? 6.f : 24.f;
  if (estrecho) jw = std::min(jw, 0.32f * W);
  // The bar's items come nearer the edges there too, as near as the safe area lets them.
  float mb = m;
  if (estrecho) {
    auto [izq, der] = Movil::margen_seguro(W);
    mb = std::max(12.f, std::max(izq, der) + 6.f);
  }
  poner(barra_superior, {{0, 0}, {W, BAR_H + 40.f}});
  float iconos = W - m;
  if (auto* fila = dynamic_cast<ui::HBoxContainer*>(barra_movil_sup)) {
    // On a narrow phone the icons shrink, not below a fingertip, so the profile keeps its room.
    int n = std::max(1, fila->child_count());
    float lado = std::clamp((W - 2 * m - 20 - PERFIL_MOVIL_MIN - 8.f * float(n - 1)) / float(n), 44.f, 72.f);
    fila->separation = lado < 72 ? 8 : 16;
    for (auto& h : fila->children())
      if (auto* b = h->as_control()) {
        b->custom_minimum_size = {lado, lado};
        if (auto* p = b->find_as<ui::Control>("Punto")) p->set_position({lado - 18, 4});
      }
    Vec2 t = fila->combined_minimum_size();
    iconos -= t.x;
    fila->set_rect({{iconos, 8 + (72 - lado) * 0.5f}, t});
  }
  // The logo sits in the middle when it clears both the profile's name and the icons; else it is
  // left out and the profile takes the room up to the icons.
  float px = (W - 330) * 0.5f;
  float inset = 0.6f * 0.42f * 114.f;
  Rect logo{{px + inset, 6}, {330 - 2 * inset, 94}};
  bool con_logo = logo.left() >= m + PERFIL_MOVIL_MIN && logo.right() <= iconos - 10;
  if (titulo_img) titulo_img->set_visible(con_logo);
  poner(titulo_img, logo);
  _colocar_beta();
  if (bloque_perfil) {
    float ancho = std::max(0.f, (con_logo ? px : iconos) - m - 20);
    // A narrow profile takes its room for the name from the avatar, down to 56.
    if (avatar) avatar->custom_minimum_size = Vec2(std::clamp(ancho - 12 - 110, 56.f, 76.f));
    bloque_perfil->set_position({m, 8});
    bloque_perfil->set_size({ancho, 80});
  }
  if (etiqueta_version) etiqueta_version->set_rect({{m, BAR_H + 10.f}, etiqueta_version->combined_minimum_size()});
  poner(barra_movil, {{0, H - nh}, {W, nh}});
  Rect jugar{{(W - jw) * 0.5f, H - 16 - 120}, {jw, 120}};
  poner(boton_jugar, jugar);
  float zw = std::max(0.f, jugar.left() - hueco - mb);
  Rect izq{{mb, H - 118}, {zw, 114}}, der{{jugar.right() + hueco, H - 118}, {zw, 114}};
  // The two items left of JUGAR share what the rank box leaves of its side.
  float rw = _colocar_rango_movil({{izq.left(), H - 116}, {0.44f * zw, 106}});
  // Each side's two items share it evenly; on a narrow window, by their labels' widths (a
  // fingertip at least), so a long word takes the room a short one leaves.
  for (NavItem* n : nav_items) n->tam_min = estrecho ? 9 : 11;
  auto parte = [&](std::size_t i) {
    if (!estrecho || i >= nav_items.size() || !P::titulo()) return 1.f;
    NavItem* n = nav_items[i];
    return std::max(44.f, P::titulo()->width(tr(n->texto), n->tam_min) + 6.f);
  };
  for (std::size_t i = 0; i < nav_items.size() && i < 4; ++i) {
    std::size_t primero = i < 2 ? 0 : 2;
    float lado = i < 2 ? zw - rw : zw, x0 = i < 2 ? izq.left() + rw : der.left();
    float k = lado / (parte(primero) + parte(primero + 1));
    float x = x0 + (i == primero ? 0.f : parte(primero) * k);
    poner(nav_items[i], Rect{{x, izq.top()}, {parte(i) * k, izq.size.y}});
  }
  // One size for the row's labels, so a short word does not stand larger than its neighbours.
  int comun = 17;
  for (NavItem* n : nav_items) {
    n->tam_max = 17;
    comun = std::min(comun, n->tam_rotulo());
  }
  for (NavItem* n : nav_items) n->tam_max = comun;
  // The mode selector stands above the bottom bar: it may be wider than JUGAR, up to 340.
  float sw = std::min(340.f, std::max(jw, W - 2 * m));
  Rect sel{{(W - sw) * 0.5f, jugar.top() - 52}, {sw, 44}};
  poner(selector_modo, sel);
  // The view switch sits in the middle and the table's action at the right. Where the two would
  // meet, the switch moves left, as far as the version line allows; on a still narrower window the
  // action goes under the switch and the table starts below it.
  float mesa_top = BAR_H + 50.f;
  Rect accion{};
  if (accion_mesa) {
    Vec2 t = accion_mesa->combined_minimum_size();
    accion = {{W - m - t.x, BAR_H + 8.f}, t};
  }
  if (cambio_vista) {
    Vec2 t = cambio_vista->combined_minimum_size();
    Rect vista{{(W - t.x) * 0.5f, BAR_H + 16.f}, t};
    if (accion_mesa && vista.right() + 12 > accion.left()) {
      float tope = etiqueta_version && etiqueta_version->is_visible_in_tree() ? etiqueta_version->rect().right() + 12
                                                                             : m;
      float x = accion.left() - 12 - t.x;
      if (x >= tope) {
        vista.pos.x = x;
      } else {
        accion.pos.y = vista.bottom() + 8;
        mesa_top = std::max(mesa_top, accion.bottom() + 8);
        // The version line, which the switch now reaches, goes down beside the action.
        if (etiqueta_version && vista.left() < tope) {
          Vec2 v = etiqueta_version->size();
          etiqueta_version->set_position({m, accion.top() + 0.5f * (accion.size.y - v.y)});
        }
      }
    }
    cambio_vista->set_rect(vista);
  }
  if (accion_mesa) accion_mesa->set_rect(accion);
  poner(mesa3d, {{m, mesa_top}, {std::max(0.f, W - 2 * m), std::max(0.f, sel.top() - 8 - mesa_top)}});
}

// ---- the screenshot run

Task<void> MenuPrincipal::_capturas() {
  auto guardar = [](const std::string& nombre) {
    auto* w = ui::Window::current();
    if (!w) return;
    w->draw_frame();
    platform::gfx::Image img = w->capture();
    platform::paths::write_atomic(platform::paths::user_dir() + "/" + nombre, platform::gfx::encode_png(img));
    platform::log("[menú] ", fmt("captura %s", {nombre}));
  };
  auto cerrar = [this] {
    if (auto* p = pantalla_abierta.get()) p->queue_free();
  };
  co_await loop().seconds(1.6, true);
  // On a slow machine the entrance's fades run behind the clock: the picture waits for their end.
  while (!_entrada_lista) co_await loop().next_frame();
  guardar("m_menu.png");
  for (const char* id : {"misiones", "perfil", "mazos", "vitrina", "novedades", "ajustes"}) {
    _abrir(id);
    co_await loop().seconds(0.8, true);
    guardar(fmt("m_%s.png", {std::string(id)}));
    cerrar();
    co_await loop().next_frame();
  }
  _elegir_mazo();
  co_await loop().seconds(0.6, true);
  guardar("m_elegir.png");
  cerrar();
  co_await loop().next_frame();
  if (const Fabrica* f = fabrica_pantalla("busqueda")) {
    Apertura a;
    a.menu = this;
    a.campos = Json{{"mazo", mazo_activo()}, {"solo_prueba", true}};
    if (auto s = (*f)(a)) {
      s->set_anchors_preset(ui::Preset::FullRect);
      pantalla_abierta = ui::Weak<ui::Control>(&static_cast<ui::Control&>(add_child(std::move(s))));
    }
  }
  co_await loop().seconds(1.2, true);
  guardar("m_buscando.png");
  co_await loop().seconds(6.0, true);
  guardar("m_encontrada.png");
  if (auto* h = dynamic_cast<MenuHub*>(hub.get())) {
    // The hub's own pictures, once the search screen is gone and the hub shows again.
    cerrar();
    co_await loop().seconds(0.6, true);
    co_await h->capturas(guardar);
  }
  loop().quit(0);
}

}  // namespace menus

#include "platform/fx/lights2d.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/fx/shaders.h"
#include "platform/gfx/renderer.h"

namespace platform::fx {

std::vector<PointLight2D> lights_for(const LitPicture& pic, const gfx::Rect& dst,
                                     std::span<const PointLight2D> lights) {
  struct Scored {
    float score;
    const PointLight2D* l;
  };
  std::vector<Scored> s;
  for (const auto& l : lights) {
    if (!l.enabled || !(l.layer & pic.light_mask) || l.energy <= 0.f) continue;
    float dx = std::max({dst.left() - l.position.x, 0.f, l.position.x - dst.right()});
    float dy = std::max({dst.top() - l.position.y, 0.f, l.position.y - dst.bottom()});
    float d = std::sqrt(dx * dx + dy * dy);
    if (d >= l.radius) continue;
    s.push_back({l.energy * (1.f - d / l.radius), &l});
  }
  std::stable_sort(s.begin(), s.end(), [](const Scored& a, const Scored& b) { return a.score > b.score; });
  std::vector<PointLight2D> out;
  for (std::size_t i = 0; i < s.size() && i < 4; ++i) out.push_back(*s[i].l);
  return out;
}

void draw_lit(gfx::DrawList& list, LitPicture& pic, const gfx::Rect& dst, std::span<const PointLight2D> lights,
              gfx::Color ambient) {
  if (!pic.material) pic.material = material("luz2d");
  if (!pic.material) {
    list.texture_rect(pic.diffuse, dst);
    return;
  }
  const auto& xf = list.transform();
  gfx::Vec2 a = xf.apply(dst.pos), b = xf.apply(dst.pos + dst.size);
  gfx::Rect on_target{{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::abs(b.x - a.x), std::abs(b.y - a.y)}};
  // Lights are given in the list's local coordinates; the shader works in target pixels.
  std::vector<PointLight2D> moved(lights.begin(), lights.end());
  float scale = std::sqrt(std::abs(xf.determinant()));
  for (auto& l : moved) {
    l.position = xf.apply(l.position);
    l.radius *= scale;
    l.height *= scale;
  }
  auto use = lights_for(pic, on_target, moved);
  auto& m = *pic.material;
  m.set("usa_normales", pic.normal_map ? 1 : 0);
  if (pic.normal_map) m.set("normales", pic.normal_map);
  m.set("especular", pic.specular);
  m.set("brillo_esp", pic.shininess);
  m.set("ambiente_luz", glm::vec3(ambient.r, ambient.g, ambient.b));
  m.set("n_luces", static_cast<int>(use.size()));
  char name[48];
  for (std::size_t i = 0; i < use.size(); ++i) {
    const auto& l = use[i];
    std::snprintf(name, sizeof name, "luz_pos[%zu]", i);
    m.set(name, glm::vec3(l.position.x, l.position.y, l.height));
    std::snprintf(name, sizeof name, "luz_col[%zu]", i);
    m.set(name, gfx::Color(l.color.r * l.energy, l.color.g * l.energy, l.color.b * l.energy, 1.f));
    std::snprintf(name, sizeof name, "luz_radio[%zu]", i);
    m.set(name, l.radius);
  }
  list.push_material(pic.material);
  list.texture_rect(pic.diffuse, dst);
  list.pop_material();
}

// The glow's small copies of the screen and the materials that make and add it.
struct PostPass::Glow {
  gfx::RenderTargetPtr half, quarter, eighth, sixteenth, bright;
  gfx::TexturePtr shown = gfx::Texture::external(0, 1, 1);  // `bright`, for the list recorded before it exists
  gfx::TexturePtr far = gfx::Texture::external(0, 1, 1);    // `sixteenth`, sampled by the bright pass
  gfx::MaterialPtr make = fx::material("postfx_brillo");
  gfx::MaterialPtr add = fx::material("postfx_suma");
  gfx::DrawList list;

  static void fit(gfx::Renderer& r, gfx::RenderTargetPtr& t, int w, int h) {
    w = std::max(1, w);
    h = std::max(1, h);
    if (!t)
      t = r.create_target(w, h);
    else
      t->resize(w, h);
  }
  // Inside the frame: the screen so far, shrunk to a quarter and a sixteenth, thresholded into
  // `bright` (a quarter of the screen).
  void build(gfx::Renderer& r, float umbral) {
    int w = r.target_width(), h = r.target_height();
    fit(r, half, w / 2, h / 2);
    fit(r, quarter, w / 4, h / 4);
    fit(r, eighth, w / 8, h / 8);
    fit(r, sixteenth, w / 16, h / 16);
    fit(r, bright, w / 4, h / 4);
    r.copy_current_to(*half);
    r.blit(*half, *quarter);
    r.blit(*quarter, *eighth);
    r.blit(*eighth, *sixteenth);
    far->set_external(r.upload(*sixteenth->texture()), sixteenth->width(), sixteenth->height());
    make->set("umbral", umbral);
    make->set("lejano", far);
    list.clear();
    list.push_material(make);
    list.texture_rect(quarter->texture(), {{0, 0}, bright->texture()->size()});
    list.pop_material();
    r.render_to(*bright, list, gfx::Color(0, 0, 0, 1));
    shown->set_external(r.upload(*bright->texture()), bright->width(), bright->height());
  }
};

PostPass::PostPass() : mat_(fx::material("postfx")) {}
PostPass::~PostPass() = default;

void PostPass::use_bloom(bool on) {
  if (on == bloom_) return;
  bloom_ = on;
  if (!mat_) return;
  auto next = fx::material(on ? "postfx" : "postfx_sin_bloom");
  if (!next) return;
  for (const auto& [k, v] : mat_->params()) next->set(k, v);  // the scene's values carry over
  mat_ = next;
}

void PostPass::draw(gfx::DrawList& list, gfx::Vec2 size) const {
  if (!enabled || !mat_) return;
  auto vec3 = [&](const char* name) {
    if (auto* v = mat_->get(name))
      if (auto* t = std::get_if<glm::vec3>(v)) return *t;
    return glm::vec3(1, 1, 1);
  };
  float sat = mat_->get_float("saturacion", 1.f), con = mat_->get_float("contraste", 1.f);
  float bloom = bloom_ ? mat_->get_float("bloom", 0.18f) : 0.f;
  glm::vec3 tint = vec3("tinte");
  if (std::abs(sat - 1.f) > 1e-4f || std::abs(con - 1.f) > 1e-4f) {
    list.push_material(mat_);
    list.rect({{0, 0}, size}, gfx::Color(1, 1, 1, 1));
    list.pop_material();
    return;
  }
  if (bloom > 0) {
    if (!glow_) const_cast<PostPass*>(this)->glow_ = std::make_unique<Glow>();
    Glow* g = glow_.get();
    if (g->make && g->add) {
      float umbral = mat_->get_float("umbral", 0.82f);
      list.callback([g, umbral](gfx::Renderer& r) { g->build(r, umbral); });
      g->add->set("fuerza", bloom);
      list.push_material(g->add);
      list.texture_rect(g->shown, {{0, 0}, size});
      list.pop_material();
    }
  }
  if (tint != glm::vec3(1, 1, 1)) {
    list.push_blend(gfx::BlendMode::Multiply);
    list.rect({{0, 0}, size}, gfx::Color(tint.x, tint.y, tint.z, 1.f));
    list.pop_blend();
  }
}

}  // namespace platform::fx

#include "platform/fx/lights2d.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/fx/shaders.h"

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

PostPass::PostPass() : mat_(fx::material("postfx")) {}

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
  list.push_material(mat_);
  list.rect({{0, 0}, size}, gfx::Color(1, 1, 1, 1));
  list.pop_material();
}

}  // namespace platform::fx

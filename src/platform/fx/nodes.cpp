#include "platform/fx/nodes.h"

#include <algorithm>
#include <cmath>

namespace platform::fx {

ParticlesNode::ParticlesNode() {
  mouse_filter = ui::MouseFilter::Ignore;
  set_process(true);
}

void ParticlesNode::process(double dt) {
  particles.transform = global_transform();
  particles.update(dt);
}

void ParticlesNode::draw(gfx::DrawList& dl) {
  // The list already carries this node's transform; particles are kept in its frame or the world's.
  particles.transform = global_transform();
  particles.draw(dl, particles.transform.inverse());
}

namespace {
std::vector<Light2DNode*>& registry() {
  static std::vector<Light2DNode*> r;
  return r;
}
}  // namespace

Light2DNode::~Light2DNode() {
  std::erase(registry(), this);
}
void Light2DNode::enter_tree() {
  registry().push_back(this);
}
void Light2DNode::exit_tree() {
  std::erase(registry(), this);
}

std::vector<PointLight2D> Light2DNode::lights() {
  std::vector<PointLight2D> out;
  for (auto* n : registry()) {
    PointLight2D l = n->light;
    l.position = n->global_position();
    out.push_back(l);
  }
  return out;
}

void LitPictureNode::draw(gfx::DrawList& dl) {
  if (!picture.diffuse) return;
  // Lights come in global coordinates; the list draws in this node's.
  auto lights = Light2DNode::lights();
  gfx::Transform2D to_local = global_transform().inverse();
  float scale = std::sqrt(std::abs(to_local.determinant()));
  for (auto& l : lights) {
    l.position = to_local.apply(l.position);
    l.radius *= scale;
    l.height *= scale;
  }
  draw_lit(dl, picture, {{0, 0}, size()}, lights, ambient);
}

}  // namespace platform::fx

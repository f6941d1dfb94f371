/*
 * Ties the effects to the interface tree's callbacks. Particles take the node's global transform
 * before each update and draw. Lights sit in a shared registry while in the tree, and lit pictures
 * read it at draw time, converting each light to their own frame. An off-screen canvas queues its
 * rendering while the list is built, and a stored frame number stops a second render in the same
 * frame.
 */
#include "platform/fx/nodes.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/tree.h"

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
  // The inverse cancels the node transform already on the list: local particles end up with the
  // identity, world ones with world-to-node.
  particles.draw(dl, particles.transform.inverse());
}

namespace {
std::vector<Light2DNode*>& registry() {
  static std::vector<Light2DNode*> r;
  return r;
}
}  // namespace

Light2DNode::~Light2DNode() {
  // Covers a node destroyed while still registered; erasing an absent pointer does nothing.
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
  // A determinant scales areas, so its root scales lengths: a node drawn at twice the size gives
  // 0.25, then 0.5, and a radius of 200 becomes 100.
  float scale = std::sqrt(std::abs(to_local.determinant()));
  for (auto& l : lights) {
    l.position = to_local.apply(l.position);
    l.radius *= scale;
    l.height *= scale;
  }
  draw_lit(dl, picture, {{0, 0}, size()}, lights, ambient);
}

CanvasViewNode::CanvasViewNode(int width, int height, int msaa) : view(width, height, msaa) {
  mouse_filter = ui::MouseFilter::Ignore;
  offscreen_children = true;
  set_size({float(width), float(height)});
  view.content = [this](gfx::DrawList& dl) {
    if (tree()) tree()->draw_subtree(*this, dl);
  };
}

void CanvasViewNode::render(gfx::Renderer& r) {
  std::uint64_t frame = Loop::get().frame();
  if (rendered_frame_ == frame) return;
  int w = std::max(1, int(std::lround(size().x))), h = std::max(1, int(std::lround(size().y)));
  if (w != view.width() || h != view.height()) view.resize(w, h);
  // A pending capture forces a render whatever the update mode. Leaving before the frame is
  // recorded lets a later call in this frame still render.
  if (!view.wants_render() && capture_in_ == 0) return;
  rendered_frame_ = frame;
  if (view.label.empty()) view.label = name;
  view.render_now(r);
  if (view.update_mode == UpdateMode::Once) view.update_mode = UpdateMode::Disabled;
  if (auto t = view.texture()) shown_->set_external(r.upload(*t), view.width(), view.height());
  if (capture_in_ > 0 && --capture_in_ == 0) captured.emit(view.read_back(r));
}

void CanvasViewNode::capture_after(int renders) {
  capture_in_ = std::max(1, renders);
}

void CanvasViewNode::draw(gfx::DrawList& dl) {
  dl.offscreen_callback([this](gfx::Renderer& r) { render(r); });
  if (shown) dl.texture_rect(shown_, {{0, 0}, size()});
}

}  // namespace platform::fx

#include "platform/fx/nodes.h"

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

}  // namespace platform::fx

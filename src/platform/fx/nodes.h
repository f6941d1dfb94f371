// The effects as interface nodes: particles that follow their node, off-screen views shown in
// their node's rectangle (rendered when the frame is drawn), and the post-processing layer.
// Built only with the interface library (library lmr_platform_fx_ui).
#pragma once

#include "platform/fx/lights2d.h"
#include "platform/fx/particles.h"
#include "platform/fx/view2d.h"
#include "platform/fx/view3d.h"
#include "platform/ui/control.h"

namespace platform::fx {

// Emits from the node's origin; local particles move with the node, world ones stay where they
// were born. Advances with the tree's (time-scaled) frame time; ignores the mouse.
class ParticlesNode : public ui::Control {
 public:
  ParticlesNode();
  Particles particles;
  void process(double dt) override;
  void draw(gfx::DrawList& dl) override;
};

// Shows a view's picture stretched over the node's rectangle; the view renders (by its update
// mode) when the frame is drawn, just before its picture is used.
template <typename View>
class ViewNode : public ui::Control {
 public:
  template <typename... A>
  explicit ViewNode(A&&... args) : view(std::forward<A>(args)...) {
    mouse_filter = ui::MouseFilter::Ignore;
  }
  View view;
  void draw(gfx::DrawList& dl) override {
    dl.offscreen_callback([this](gfx::Renderer& r) {
      view.render(r);
      if (auto t = view.texture()) shown_->set_external(r.upload(*t), view.width(), view.height());
    });
    dl.texture_rect(shown_, {{0, 0}, size()});
  }

 private:
  gfx::TexturePtr shown_ = gfx::Texture::external(0, 1, 1);
};
using View3DNode = ViewNode<View3D>;
using View2DNode = ViewNode<View2D>;

// Interface elements drawn off-screen: the node's children are laid out against its size and drawn,
// in their z order, into a 2D view of the node's size (in pixels) instead of onto the screen, and
// the pointer never reaches them. The view renders by its update mode when the frame is drawn, or
// earlier when an owner calls `render` (at most once per frame either way). The node shows the
// picture over its own rectangle only when `shown`.
class CanvasViewNode : public ui::Control {
 public:
  CanvasViewNode(int width, int height, int msaa = 1);
  View2D view;
  bool shown = false;
  // The picture as a texture, the same object for the node's whole life (1 x 1 and empty until the
  // first render): materials can be given it before anything is drawn.
  const gfx::TexturePtr& texture() const { return shown_; }
  void render(gfx::Renderer& r);
  // Reads the picture back after the n-th render from now (n >= 1) and emits `captured` with it.
  void capture_after(int renders);
  Signal<const gfx::Image&> captured;
  void draw(gfx::DrawList& dl) override;

 private:
  gfx::TexturePtr shown_ = gfx::Texture::external(0, 1, 1);
  std::uint64_t rendered_frame_ = ~0ull;
  int capture_in_ = 0;
};

// A 2D point light at the node's origin, shining on lit pictures whose mask shares a bit with
// its layer, while it is in the tree.
class Light2DNode : public ui::Control {
 public:
  Light2DNode() { mouse_filter = ui::MouseFilter::Ignore; }
  ~Light2DNode() override;
  PointLight2D light;  // its position is taken from the node
  void enter_tree() override;
  void exit_tree() override;
  // Every light in the tree, positioned in global coordinates.
  static std::vector<PointLight2D> lights();
};

// A lit picture stretched over the node's rectangle, lit by the Light2DNodes in the tree.
class LitPictureNode : public ui::Control {
 public:
  LitPictureNode() { mouse_filter = ui::MouseFilter::Ignore; }
  LitPicture picture;
  gfx::Color ambient{0.35f, 0.35f, 0.4f, 1.f};
  void draw(gfx::DrawList& dl) override;
};

// The full-screen post-processing layer: draws the pass over its rectangle (make it cover the
// screen and keep it last in drawing order).
class PostFxNode : public ui::Control {
 public:
  PostFxNode() { mouse_filter = ui::MouseFilter::Ignore; }
  PostPass pass;
  void draw(gfx::DrawList& dl) override { pass.draw(dl, size()); }
};

}  // namespace platform::fx

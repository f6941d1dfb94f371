// Off-screen 2D views: a draw list rendered into a texture every frame, once, or not at all, read
// back as a picture when wanted, with a signal after each completed render.
#pragma once

#include <functional>
#include <string>

#include "platform/core/signal.h"
#include "platform/fx/view3d.h"
#include "platform/gfx/draw_list.h"
#include "platform/gfx/renderer.h"

namespace platform::fx {

class View2D {
 public:
  View2D(int width, int height, int msaa = 1) : w_(width), h_(height), msaa_(msaa) {}
  int width() const { return w_; }
  int height() const { return h_; }
  void resize(int width, int height) {
    w_ = width;
    h_ = height;
  }

  // Fills the list for each render (coordinates are the view's pixels, y down).
  std::function<void(gfx::DrawList&)> content;
  gfx::Color clear{0, 0, 0, 0};
  UpdateMode update_mode = UpdateMode::Always;
  // The picture keeps mipmaps (made again after each render), for drawing it much smaller.
  bool mipmaps = false;
  // What the picture is for, named in the renderer's list of a frame's passes.
  std::string label;

  bool wants_render() const { return update_mode != UpdateMode::Disabled; }
  void render(gfx::Renderer& r) {
    if (!wants_render()) return;
    render_now(r);
    if (update_mode == UpdateMode::Once) update_mode = UpdateMode::Disabled;
  }
  void render_now(gfx::Renderer& r) {
    if (!r.ready()) return;
    if (!target_ || target_->width() != w_ || target_->height() != h_)
      target_ = r.create_target(w_, h_, msaa_, false, mipmaps);
    if (!target_) return;
    if (target_->label != label) target_->label = label;
    list_.clear();
    if (content) content(list_);
    r.render_to(*target_, list_, clear);
    drawn.emit();
  }
  gfx::TexturePtr texture() const { return target_ ? target_->texture() : nullptr; }
  gfx::Image read_back(gfx::Renderer& r) { return target_ ? r.read_target(*target_) : gfx::Image{}; }
  Signal<> drawn;

 private:
  int w_, h_, msaa_;
  gfx::RenderTargetPtr target_;
  gfx::DrawList list_;
};

}  // namespace platform::fx

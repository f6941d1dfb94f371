// Video clips: Ogg Theora decoded frame by frame into a picture and a texture. Sound tracks in the
// file are ignored (clips play muted). A clip plays in real time fed by update(dt) and loops by
// default; it never decodes ahead of its clock.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/signal.h"
#include "platform/gfx/image.h"
#include "platform/gfx/texture.h"

namespace platform::video {

class Clip {
 public:
  // Opens a packaged clip ("assets/videos/reino.ogv", mounted packages first) or the bytes of one.
  // Null when the file is missing or holds no decodable Theora stream: that is the load failure
  // the caller reports.
  static std::unique_ptr<Clip> open(std::string_view resource_path);
  static std::unique_ptr<Clip> from_bytes(std::string bytes);
  ~Clip();
  Clip(const Clip&) = delete;
  Clip& operator=(const Clip&) = delete;

  int width() const;
  int height() const;
  double fps() const;

  bool loop = true;
  bool playing() const { return playing_; }
  void play() { playing_ = true; }
  void stop();  // back to the start, first frame shown

  // Advances the clock and decodes the frames that became due (only the last one is converted).
  void update(double dt);
  double time() const { return time_; }

  // The current frame; valid from open.
  const gfx::Image& frame() const { return frame_; }
  // Number of frames shown since the start of the current pass.
  int frame_index() const { return index_; }
  // A texture that follows the frame (uploaded again by the renderer when it changes).
  const gfx::TexturePtr& texture();
  // The stream broke while playing (it stops on the last good frame).
  bool failed() const { return failed_; }

  // Reached the end without looping.
  Signal<> finished;

  struct Decoder;

 private:
  Clip() = default;
  bool restart();
  bool decode_next(bool convert);
  bool show_decoded();  // converts the last decoded frame when it was skipped

  std::string bytes_;
  std::unique_ptr<Decoder> dec_;
  gfx::Image frame_;
  gfx::TexturePtr tex_;
  bool tex_dirty_ = true;
  bool shown_ = false;
  bool playing_ = true, failed_ = false;
  double time_ = 0.0;
  int index_ = 0;
};

}  // namespace platform::video

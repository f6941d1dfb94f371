// Textures: a picture the renderer can draw. A texture is made on the CPU (from an Image, headless
// too) and uploaded to the GPU by the renderer the first time it is drawn, or after `update`.
// A texture may also wrap a GPU texture made elsewhere (render targets, video frames).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/gfx/geometry.h"
#include "platform/gfx/image.h"

namespace platform::gfx {

enum class TextureFilter { Nearest, Linear, LinearMipmap };

class Texture {
 public:
  // keep_image: keep the CPU pixels after upload (pixel queries, re-upload after context loss).
  static std::shared_ptr<Texture> from_image(Image img, TextureFilter filter = TextureFilter::Linear,
                                             bool repeat = false, bool keep_image = true);
  // A texture of GPU memory owned by someone else (the owner deletes it).
  static std::shared_ptr<Texture> external(unsigned gl_id, int w, int h);
  // The default filter for textures created without one (the "sharpness" setting changes it).
  static void set_default_filter(TextureFilter f);
  static TextureFilter default_filter();

  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  ~Texture();

  int width() const { return w_; }
  int height() const { return h_; }
  Vec2 size() const { return {static_cast<float>(w_), static_cast<float>(h_)}; }
  std::uint64_t id() const { return id_; }  // unique for the process, never reused

  // The CPU pixels, when kept.
  const Image* image() const { return img_ ? &*img_ : nullptr; }
  // Replaces the pixels (the size may change); uploaded again before the next draw.
  void update(Image img);
  void set_external(unsigned gl_id, int w, int h);
  // In-place edits (glyph atlases): change the kept pixels, then call mark_dirty.
  Image* mutable_image() { return img_ ? &*img_ : nullptr; }
  void mark_dirty() {
    dirty_ = img_.has_value();
    rows_.reset();
    ++revision_;
    ++written_;
  }
  // In-place edits of texels that nothing drawn so far samples, nor reaches by filtering (an
  // atlas placing a new glyph in room it never handed out): rows y0 to y1 (exclusive) are
  // uploaded again, and what was already drawn from the texture still shows the same pixels, so
  // the revision stays. A mipmapped texture spreads any texel into its neighbours' levels: there
  // it is a change like any other.
  void mark_grown(int y0, int y1);
  // The rows to upload when only grown since the last upload (nothing when all of it must go).
  std::optional<std::pair<int, int>> grown_rows() const { return gl_ ? rows_ : std::nullopt; }

  TextureFilter filter = TextureFilter::Linear;
  bool repeat = false;
  // Its pixels change only as whoever draws it tells, by drawing it through a material whose
  // parameters change with them (a kept picture shown in pieces, each with its own version): a
  // frame's comparison (damage.h) takes no stamp of its pixels from the renderer.
  bool changes_told = false;
  // What the GPU copy was made with (the renderer rebuilds it when filter or repeat change).
  TextureFilter uploaded_filter = TextureFilter::Linear;
  bool uploaded_repeat = false;

  // GPU side, used by the renderer: the GL name (0 before the first upload), and whether the CPU
  // pixels changed since.
  unsigned gl_id() const { return gl_; }
  bool needs_upload() const { return dirty_ && img_.has_value(); }
  void mark_uploaded(unsigned gl_id, bool drop_image);
  bool external_texture() const { return external_; }
  // The GL context went away: the GPU copy is gone (uploaded again from kept pixels when drawn).
  void forget_gpu();
  // Bumped on every change of pixels that drawing may already have shown, so a consumer (a
  // picture kept from frame to frame) can see the texture changed; mark_grown leaves it.
  std::uint64_t revision() const { return revision_; }
  // Bumped on every write of pixels, growth included.
  std::uint64_t written() const { return written_; }

 private:
  Texture() = default;
  int w_ = 0, h_ = 0;
  std::uint64_t id_ = 0;
  std::uint64_t revision_ = 0, written_ = 0;
  std::optional<std::pair<int, int>> rows_;  // grown rows not uploaded yet, when only grown
  std::optional<Image> img_;
  bool keep_ = true;
  bool dirty_ = false;
  bool external_ = false;
  unsigned gl_ = 0;
};
using TexturePtr = std::shared_ptr<Texture>;

// Called by the GL backend when its context ends.
void forget_gpu_textures();

// Hook through which the GL backend frees the GPU memory of a destroyed texture (no-op headless).
void set_texture_release_hook(void (*fn)(unsigned gl_id));

// Textures of packaged pictures, loaded once per path; a path that failed to load is remembered as
// absent (null) until `forget`.
namespace texture_cache {
TexturePtr get(std::string_view rel);
bool exists(std::string_view rel);  // loads when not cached
// Size without keeping the texture when not cached; nullopt when missing.
std::optional<Vec2> size_of(std::string_view rel);
void put(std::string_view rel, TexturePtr tex);
// Sets the filter of every cached texture and the default for new ones (the sharpness setting).
void set_filter(TextureFilter f);
void forget(std::string_view rel);
void clear();
}  // namespace texture_cache

// 1x1 opaque white: what untextured shapes drawn with a material sample (their uv stays theirs).
const TexturePtr& white_texture();
// The shared page that plain untextured shapes sample at uv (0, 0), where a small block is opaque
// white; the glyph atlas lives on the same page, so shapes and text batch together.
const TexturePtr& solid_texture();
inline constexpr int SOLID_PAGE_SIZE = 1024;
inline constexpr int SOLID_BLOCK = 4;  // the white block's side, at the page's top-left

}  // namespace platform::gfx

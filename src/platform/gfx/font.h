// Fonts: FreeType rasterising, HarfBuzz shaping, a shared glyph atlas. Pure CPU (the atlas is a
// texture the renderer uploads when it changes), so measuring and layout work headless.
//
// A Font is a chain of font files tried in order for each character (the first that has the
// glyph draws it), then the process-wide fallback chain (DejaVu Sans for symbols). A Font also
// carries its drawing settings: a value of the variable weight axis (wght), faux bold, slant and
// a horizontal glyph scale. The size is given per call, in pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/draw_list.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/texture.h"

namespace platform::gfx {

struct FontSettings {
  float weight = 0;         // value of the wght axis; 0 keeps the file's default
  float embolden = 0;       // faux bold strength (0.9 is a clear bold)
  float slant = 0;          // faux italic shear (0.2 is a clear slant)
  float glyph_scale_x = 1;  // horizontal stretch of every glyph and advance
};

struct ShapedGlyph {
  int face = 0;             // index into the font's resolved face list
  std::uint32_t glyph = 0;  // glyph id in that face
  float x = 0, y = 0;       // pen position of the glyph's origin, relative to the run start
  float advance = 0;
  std::uint32_t cluster = 0;  // byte offset in the source text
};

struct ShapedText {
  std::vector<ShapedGlyph> glyphs;
  float width = 0;
  int size = 0;
};

class Font {
 public:
  // files: resource-relative paths ("assets/fonts/x.woff2") or absolute paths. Files that fail to
  // load are skipped (logged once); a font whose files all fail still draws with the fallbacks.
  static std::shared_ptr<Font> load(const std::vector<std::string>& files, FontSettings settings = {});
  // A copy with other settings (shares the loaded files).
  std::shared_ptr<Font> with_settings(FontSettings s) const;

  const FontSettings& settings() const { return settings_; }
  bool valid() const;  // at least one face (own or fallback) loaded

  float ascent(int size) const;
  float descent(int size) const;  // positive
  float line_height(int size) const;

  ShapedText shape(std::string_view text, int size) const;
  float width(std::string_view text, int size) const { return shape(text, size).width; }
  Vec2 measure(std::string_view text, int size) const { return {width(text, size), line_height(size)}; }

  // Draws text with its top-left at pos (the baseline sits at pos.y + ascent).
  void draw(DrawList& dl, Vec2 pos, std::string_view text, int size, const Color& color, float outline = 0,
            const Color& outline_color = Color(0, 0, 0, 1)) const;
  // Draws already shaped text with its baseline origin at pos.
  void draw_shaped(DrawList& dl, Vec2 baseline, const ShapedText& st, const Color& color, float outline = 0,
                   const Color& outline_color = Color(0, 0, 0, 1)) const;

  // Process-wide fallbacks tried after a font's own files (default: DejaVu Sans).
  static void set_fallback_files(const std::vector<std::string>& files);

  struct Impl;

 private:
  ShapedText shape_uncached(std::string_view text, int size) const;
  std::vector<int> faces_;  // indices into the shared face table (own files, then fallbacks)
  FontSettings settings_;
  std::vector<std::string> files_;
};
using FontPtr = std::shared_ptr<Font>;

// Runs of glyphs are drawn from pictures of them kept in a room of the atlas. When the room is full
// it starts again, between frames: run_pictures_new_frame does it before a frame is recorded (no
// list of the frame drawn from the old pictures yet), and bumps the epoch: what keeps drawn
// vertices from before (a control's kept drawing) must draw again.
void run_pictures_new_frame();
std::uint64_t run_pictures_epoch();

// The atlas pages, for tests and debugging.
std::vector<TexturePtr> glyph_atlas_pages();

// Room of w x h texels on the glyph atlas (the solid page while it has room), for small pictures
// drawn with text and plain shapes in one batch: the page and the room's top-left texel, with a
// clear texel round it. The caller fills it (mutable_image, then mark_grown of its rows); it stays
// the caller's for good. False when it does not fit a page.
bool atlas_room(int w, int h, TexturePtr& page, int& x, int& y);

}  // namespace platform::gfx

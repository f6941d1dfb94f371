// 2D point lights and lit pictures. A light shines only on pictures whose light mask shares a bit
// with its layer. A lit picture is a diffuse picture with an optional normal map (tangent space,
// green up), a specular colour and a shininess; it is drawn through the "luz2d" shader with the
// four strongest lights that reach it, plus an ambient light.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "platform/gfx/draw_list.h"

namespace platform::fx {

struct PointLight2D {
  gfx::Vec2 position{0, 0};  // in the coordinates of the list the pictures are drawn into
  float radius = 200.f;
  float height = 60.f;  // above the picture, in pixels: lower lights graze the relief more
  gfx::Color color{1, 1, 1, 1};
  float energy = 1.f;
  unsigned layer = 1;
  bool enabled = true;
};

struct LitPicture {
  gfx::TexturePtr diffuse;
  gfx::TexturePtr normal_map;  // null: flat
  gfx::Color specular{1, 1, 1, 1};
  float shininess = 16.f;
  unsigned light_mask = 1;
  gfx::MaterialPtr material;  // made on first draw, one per picture
};

// The lights that reach a picture drawn at dst (target pixels): by mask, in range, strongest first,
// at most four.
std::vector<PointLight2D> lights_for(const LitPicture& pic, const gfx::Rect& dst, std::span<const PointLight2D> lights);
// Draws pic over dst (local coordinates of the list) lit by the given lights.
void draw_lit(gfx::DrawList& list, LitPicture& pic, const gfx::Rect& dst, std::span<const PointLight2D> lights,
              gfx::Color ambient = gfx::Color(0.35f, 0.35f, 0.4f, 1.f));

// The full-screen post-processing pass ("postfx", or "postfx_sin_bloom" without bloom), on or off
// per scene. Draw it last: it reads the screen behind it.
//
// Its parameters live on `material()`: bloom, umbral, tinte, saturacion, contraste. With saturation
// and contrast at 1 (the usual case) the full shader does not run: the glow is made from small
// copies of the screen (a quarter, thresholded, and a sixteenth of its size, as the mip levels the
// full shader samples, both made in one pass), summed on the quarter's grid and added in one pass,
// and a tint other than white multiplies the screen. Otherwise the full shader runs over a copy of
// the screen.
class PostPass {
 public:
  PostPass();
  ~PostPass();
  PostPass(const PostPass&) = delete;
  PostPass& operator=(const PostPass&) = delete;
  bool enabled = true;
  void use_bloom(bool on);
  bool bloom() const { return bloom_; }
  // The parameters (bloom, umbral, tinte, saturacion, contraste) live here; tween them freely.
  const gfx::MaterialPtr& material() const { return mat_; }
  void draw(gfx::DrawList& list, gfx::Vec2 size) const;

  struct Glow;

 private:
  bool bloom_ = true;
  gfx::MaterialPtr mat_;
  std::unique_ptr<Glow> glow_;
};

}  // namespace platform::fx

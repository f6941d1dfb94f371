// Pictures in memory: RGBA8 pixels, decoding (PNG, JPEG, WebP), encoding, cropping, resizing,
// masks, blending, mipmaps and code-made gradients. Pure CPU: works headless.
//
// Decoding (libpng, libjpeg-turbo, libwebp) reads the header first and refuses absurd dimensions
// (either side above `MAX_IMAGE_SIDE` or more than `MAX_IMAGE_PIXELS`) before any pixel is
// decoded; the memory it takes is bounded by the dimensions so checked. Every failure gives
// nullopt or an empty string; nothing throws.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/geometry.h"

namespace platform::gfx {

inline constexpr int MAX_IMAGE_SIDE = 16384;
inline constexpr long long MAX_IMAGE_PIXELS = 64ll * 1024 * 1024;

enum class ImageFormat { Unknown, Png, Jpeg, Webp };
enum class ResizeFilter { Nearest, Bilinear, Lanczos };

struct GradientStop {
  float offset;  // 0..1
  Color color;
};

class Image {
 public:
  Image() = default;
  Image(int w, int h, Color fill = Color(0, 0, 0, 0));

  int width() const { return w_; }
  int height() const { return h_; }
  bool empty() const { return w_ <= 0 || h_ <= 0; }
  std::uint8_t* data() { return px_.data(); }
  const std::uint8_t* data() const { return px_.data(); }
  std::size_t byte_size() const { return px_.size(); }

  // Pixel access; out-of-range reads give transparent black, writes are ignored.
  Color get_pixel(int x, int y) const;
  void set_pixel(int x, int y, Color c);
  std::uint32_t get_rgba8(int x, int y) const;
  void fill(Color c);

  // A copy of a region (clipped to the picture).
  Image cropped(int x, int y, int w, int h) const;
  Image resized(int w, int h, ResizeFilter f = ResizeFilter::Lanczos) const;
  // Drops or adds alpha: an RGB8 copy of the pixels (3 bytes each).
  std::vector<std::uint8_t> to_rgb8() const;
  static Image from_rgb8(int w, int h, const std::uint8_t* rgb);
  static Image from_rgba8(int w, int h, const std::uint8_t* rgba);

  // Draws src over this picture at (x, y) with source-over alpha blending (opacity scales src).
  void blend(const Image& src, int x, int y, float opacity = 1.f);
  // Copies src at (x, y) where mask (same size as src) is opaque: the result's alpha is src alpha
  // times mask alpha; pixels outside the mask are left alone.
  void blit_mask(const Image& src, const Image& mask, int x, int y);
  // Multiplies every pixel's alpha by a.
  void multiply_alpha(float a);
  void premultiply_alpha();

  // Halved levels down to 1x1 (box filter), not including this level.
  std::vector<Image> mipmaps() const;

  static Image linear_gradient(int w, int h, const std::vector<GradientStop>& stops, Vec2 from = {0, 0},
                               Vec2 to = {1, 0});  // from/to in 0..1 of the picture
  static Image radial_gradient(int w, int h, const std::vector<GradientStop>& stops, Vec2 center = {0.5f, 0.5f},
                               float radius = 0.5f);

 private:
  int w_ = 0, h_ = 0;
  std::vector<std::uint8_t> px_;
};

// Colour of a gradient at t (stops sorted by offset; empty list gives white).
Color gradient_at(const std::vector<GradientStop>& stops, float t);

ImageFormat detect_format(std::string_view bytes);
// Width and height from the header alone.
std::optional<std::pair<int, int>> image_info(std::string_view bytes);
std::optional<Image> decode_image(std::string_view bytes);
// Reads a picture from a file path on disk.
std::optional<Image> load_image_file(const std::string& path);
// Reads a packaged resource ("assets/x.png") through the resource overlays.
std::optional<Image> load_image_resource(std::string_view rel);

std::string encode_png(const Image& img);
std::string encode_jpeg(const Image& img, int quality = 90);
std::string encode_webp(const Image& img, float quality = 90.f, bool lossless = false);
// Writes atomically; format from the extension (.png, .jpg/.jpeg, .webp). False on failure.
bool save_image(const Image& img, const std::string& path, int quality = 90);

}  // namespace platform::gfx

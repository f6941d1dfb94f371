/*
 * Holds pictures as rows of 8-bit RGBA, with straight alpha until premultiply_alpha is called, and
 * edits, resamples, decodes and encodes them. Decoding tells the format from the leading bytes,
 * reads the size from the header and checks it against the limits before a pixel buffer is made;
 * the library then writes straight into that buffer. Encoding passes the same rows to libpng,
 * libjpeg or libwebp and gives an empty string on failure. libpng and libjpeg report errors by a
 * long jump, so the work with them sits in small functions that have their own setjmp, while the
 * buffers belong to the callers.
 */
#include "platform/gfx/image.h"

#include <png.h>
#include <webp/decode.h>
#include <webp/encode.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include "platform/core/paths.h"

// jpeglib.h expects FILE and size_t to be declared before it.
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

namespace platform::gfx {

namespace {
// Clamping comes first, so over-bright colours and resampling overshoot end at 0 or 255 instead of
// wrapping. 0.5 gives lround(127.5) = 128.
std::uint8_t q8(float v) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}
// Takes long long so that the product of two int sides cannot overflow: 65536 * 65536 is already
// 4294967296.
bool sane(long long w, long long h) {
  return w > 0 && h > 0 && w <= MAX_IMAGE_SIDE && h <= MAX_IMAGE_SIDE && w * h <= MAX_IMAGE_PIXELS;
}
}  // namespace

Image::Image(int w, int h, Color c) {
  // A refused size leaves px_ without pixels, which is why from_rgb8 and from_rgba8 go by the size
  // of px_ and not by w and h.
  if (!sane(w, h)) return;
  w_ = w;
  h_ = h;
  px_.resize(static_cast<std::size_t>(w) * h * 4);
  fill(c);
}

Color Image::get_pixel(int x, int y) const {
  // Reads outside the picture give transparent black, so callers need no bounds test.
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return Color(0, 0, 0, 0);
  const std::uint8_t* p = &px_[(static_cast<std::size_t>(y) * w_ + x) * 4];
  return Color(p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f);
}

std::uint32_t Image::get_rgba8(int x, int y) const {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return 0;
  std::uint32_t v;
  // memcpy avoids a misaligned or aliasing read. On a little-endian machine R lands in the lowest
  // byte, the layout of Color::to_rgba8.
  std::memcpy(&v, &px_[(static_cast<std::size_t>(y) * w_ + x) * 4], 4);
  return v;
}

void Image::set_pixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  std::uint8_t* p = &px_[(static_cast<std::size_t>(y) * w_ + x) * 4];
  p[0] = q8(c.r);
  p[1] = q8(c.g);
  p[2] = q8(c.b);
  p[3] = q8(c.a);
}

void Image::fill(Color c) {
  // Packs the colour once and stamps it on each pixel. This relies on little-endian order, in
  // which the low byte, R, comes first in memory.
  std::uint32_t v = c.to_rgba8();
  for (std::size_t i = 0; i < px_.size(); i += 4) std::memcpy(&px_[i], &v, 4);
}

Image Image::cropped(int x, int y, int w, int h) const {
  // Both corners are clamped, so the result can be smaller than asked: x = -2, w = 5 on a picture
  // 10 wide gives columns 0 to 2. No overlap gives an empty image.
  int x0 = std::clamp(x, 0, w_), y0 = std::clamp(y, 0, h_);
  int x1 = std::clamp(x + w, 0, w_), y1 = std::clamp(y + h, 0, h_);
  Image out(x1 - x0, y1 - y0);
  for (int j = 0; j < out.h_; ++j)
    std::memcpy(&out.px_[static_cast<std::size_t>(j) * out.w_ * 4],
                &px_[(static_cast<std::size_t>(y0 + j) * w_ + x0) * 4], static_cast<std::size_t>(out.w_) * 4);
  return out;
}

namespace {

// Separable resampling in premultiplied float space, so transparent pixels do not bleed colour.
using Kernel = double (*)(double);
double k_box(double x) {
  return (x >= -0.5 && x < 0.5) ? 1.0 : 0.0;
}
double k_tent(double x) {
  x = std::abs(x);
  return x < 1 ? 1 - x : 0;
}
double sinc(double x) {
  // The limit at zero, where the formula would divide 0 by 0.
  if (x == 0) return 1;
  x *= std::numbers::pi;
  return std::sin(x) / x;
}
// A sinc faded out at 3. It goes negative between 1 and 2, which keeps edges crisp but can
// overshoot; resized clamps the result.
double k_lanczos3(double x) {
  return std::abs(x) < 3 ? sinc(x) * sinc(x / 3) : 0;
}

// The source samples behind one output sample: w[j] belongs to source index first + j, and the
// weights add up to 1 within rounding.
struct Contrib {
  int first;
  std::vector<float> w;
};

// Works out the weights of one axis, with sample centres at half positions. From 4 to 2 with the
// tent, scale is 0.5 and the reach grows to 2; output 0 has its centre at 1.0 and raw weights
// 0.75, 0.75, 0.25, 0, which divided by their sum 1.75 become about 0.43, 0.43, 0.14, 0.
std::vector<Contrib> contributions(int src, int dst, Kernel k, double support) {
  std::vector<Contrib> out(dst);
  double scale = static_cast<double>(dst) / src;
  double fscale = scale < 1 ? 1 / scale : 1;  // widen the kernel when shrinking
  double sup = support * fscale;
  for (int i = 0; i < dst; ++i) {
    double center = (i + 0.5) / scale;
    // The range is cut at the picture's edges. Dividing by the sum of what remains keeps borders
    // from fading.
    int lo = std::max(0, static_cast<int>(std::floor(center - sup)));
    int hi = std::min(src - 1, static_cast<int>(std::ceil(center + sup)));
    Contrib c{lo, {}};
    double sum = 0;
    for (int j = lo; j <= hi; ++j) {
      double w = k((j + 0.5 - center) / fscale);
      c.w.push_back(static_cast<float>(w));
      sum += w;
    }
    // With no usable weight the sample at the centre is taken whole, instead of dividing by zero.
    if (sum == 0) {
      c.first = std::clamp(static_cast<int>(center), 0, src - 1);
      c.w.assign(1, 1.f);
    } else {
      for (auto& w : c.w) w = static_cast<float>(w / sum);
    }
    out[i] = std::move(c);
  }
  return out;
}

}  // namespace

Image Image::resized(int w, int h, ResizeFilter f) const {
  if (empty() || !sane(w, h)) return {};
  if (w == w_ && h == h_) return *this;
  if (f == ResizeFilter::Nearest) {
    Image out(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Integer division rounds down, so the index stays below the source size: from 4 columns
        // to 2, x = 1 reads column 1 * 4 / 2 = 2.
        std::uint32_t v = get_rgba8(x * w_ / w, y * h_ / h);
        std::memcpy(&out.px_[(static_cast<std::size_t>(y) * w + x) * 4], &v, 4);
      }
    return out;
  }
  Kernel k = f == ResizeFilter::Lanczos ? k_lanczos3 : k_tent;
  double sup = f == ResizeFilter::Lanczos ? 3.0 : 1.0;
  (void)k_box;
  std::vector<float> pm(static_cast<std::size_t>(w_) * h_ * 4);
  for (std::size_t i = 0; i < pm.size(); i += 4) {
    float a = px_[i + 3] / 255.f;
    pm[i] = px_[i] / 255.f * a;
    pm[i + 1] = px_[i + 1] / 255.f * a;
    pm[i + 2] = px_[i + 2] / 255.f * a;
    pm[i + 3] = a;
  }
  // Rows are filtered first, so tmp has the new width and the old height; the columns of tmp are
  // filtered next. Each pixel then costs the sum of the two kernel widths rather than their
  // product.
  auto cx = contributions(w_, w, k, sup);
  std::vector<float> tmp(static_cast<std::size_t>(w) * h_ * 4, 0.f);
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w; ++x) {
      float* d = &tmp[(static_cast<std::size_t>(y) * w + x) * 4];
      const Contrib& c = cx[x];
      for (std::size_t j = 0; j < c.w.size(); ++j) {
        const float* s = &pm[(static_cast<std::size_t>(y) * w_ + c.first + j) * 4];
        for (int ch = 0; ch < 4; ++ch) d[ch] += s[ch] * c.w[j];
      }
    }
  auto cy = contributions(h_, h, k, sup);
  Image out(w, h);
  for (int y = 0; y < h; ++y) {
    const Contrib& c = cy[y];
    for (int x = 0; x < w; ++x) {
      float acc[4] = {0, 0, 0, 0};
      for (std::size_t j = 0; j < c.w.size(); ++j) {
        const float* s = &tmp[(static_cast<std::size_t>(c.first + j) * w + x) * 4];
        for (int ch = 0; ch < 4; ++ch) acc[ch] += s[ch] * c.w[j];
      }
      // Alpha is clamped before it divides the colours back to straight form. Where it is zero
      // there is nothing to divide by, and the pixel becomes transparent black.
      float a = std::clamp(acc[3], 0.f, 1.f);
      std::uint8_t* d = &out.px_[(static_cast<std::size_t>(y) * w + x) * 4];
      if (a <= 0) {
        d[0] = d[1] = d[2] = d[3] = 0;
        continue;
      }
      d[0] = q8(acc[0] / a);
      d[1] = q8(acc[1] / a);
      d[2] = q8(acc[2] / a);
      d[3] = q8(a);
    }
  }
  return out;
}

// Alpha is dropped, not blended: a transparent pixel keeps whatever colour it stores.
std::vector<std::uint8_t> Image::to_rgb8() const {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w_) * h_ * 3);
  for (std::size_t i = 0, j = 0; i < px_.size(); i += 4, j += 3) std::memcpy(&out[j], &px_[i], 3);
  return out;
}

// rgb must hold w * h * 3 bytes, with no padding between rows. The result is opaque.
Image Image::from_rgb8(int w, int h, const std::uint8_t* rgb) {
  Image out(w, h);
  for (std::size_t i = 0, j = 0; i < out.px_.size(); i += 4, j += 3) {
    std::memcpy(&out.px_[i], &rgb[j], 3);
    out.px_[i + 3] = 255;
  }
  return out;
}

Image Image::from_rgba8(int w, int h, const std::uint8_t* rgba) {
  Image out(w, h);
  // When the size was refused, rgba is not read at all.
  if (!out.px_.empty()) std::memcpy(out.px_.data(), rgba, out.px_.size());
  return out;
}

namespace {
// Calls fn(source pixel offset, destination pixel) for every pixel of src placed at (ox, oy)
// that lands inside a w x h picture.
template <typename F>
void for_each_overlap(int src_w, int src_h, int w, int h, int ox, int oy, std::uint8_t* dst, F fn) {
  // ox and oy may be negative. fn gets the source as an offset, not a pointer, because blit_mask
  // uses the same offset in two images.
  for (int y = 0; y < src_h; ++y) {
    int ty = oy + y;
    if (ty < 0 || ty >= h) continue;
    for (int x = 0; x < src_w; ++x) {
      int tx = ox + x;
      if (tx < 0 || tx >= w) continue;
      fn((static_cast<std::size_t>(y) * src_w + x) * 4, &dst[(static_cast<std::size_t>(ty) * w + tx) * 4]);
    }
  }
}
}  // namespace

// Source-over on straight alpha. With sa = 0.5 over an opaque pixel, oa = 1 and the colour is an
// even mix; the division by oa matters when the destination is itself partly transparent.
void Image::blend(const Image& src, int ox, int oy, float opacity) {
  for_each_overlap(src.w_, src.h_, w_, h_, ox, oy, px_.data(), [&](std::size_t si, std::uint8_t* d) {
    const std::uint8_t* s = &src.px_[si];
    float sa = s[3] / 255.f * opacity, da = d[3] / 255.f;
    float oa = sa + da * (1 - sa);
    // Both pixels are fully transparent, so there is no colour to recover and oa cannot be a
    // divisor.
    if (oa <= 0) {
      d[0] = d[1] = d[2] = d[3] = 0;
      return;
    }
    for (int ch = 0; ch < 3; ++ch) d[ch] = q8((s[ch] / 255.f * sa + d[ch] / 255.f * da * (1 - sa)) / oa);
    d[3] = q8(oa);
  });
}

// Replaces pixels rather than blending them. Only the mask's alpha counts: zero keeps the
// destination, and anything else writes the source colour with the two alphas multiplied. A mask
// of another size than src makes the call do nothing.
void Image::blit_mask(const Image& src, const Image& mask, int ox, int oy) {
  if (mask.w_ != src.w_ || mask.h_ != src.h_) return;
  for_each_overlap(src.w_, src.h_, w_, h_, ox, oy, px_.data(), [&](std::size_t si, std::uint8_t* d) {
    if (mask.px_[si + 3] == 0) return;
    std::memcpy(d, &src.px_[si], 3);
    // Adding 127 rounds to nearest: 200 * 128 = 25600 gives 25727 / 255 = 100.
    d[3] = static_cast<std::uint8_t>((src.px_[si + 3] * mask.px_[si + 3] + 127) / 255);
  });
}

void Image::multiply_alpha(float a) {
  for (std::size_t i = 3; i < px_.size(); i += 4) px_[i] = q8(px_[i] / 255.f * a);
}

// Must run once per picture, since a second run would darken the colours again. Afterwards
// get_pixel returns premultiplied colours, and blend would weight them by alpha twice.
void Image::premultiply_alpha() {
  for (std::size_t i = 0; i < px_.size(); i += 4)
    for (int ch = 0; ch < 3; ++ch) px_[i + ch] = static_cast<std::uint8_t>((px_[i + ch] * px_[i + 3] + 127) / 255);
}

// Returns the levels below this picture, not the picture itself, down to 1 x 1. Sides halve
// rounding down: 5 x 2 gives 2 x 1, then 1 x 1.
std::vector<Image> Image::mipmaps() const {
  std::vector<Image> out;
  const Image* cur = this;
  while (cur->w_ > 1 || cur->h_ > 1) {
    int nw = std::max(1, cur->w_ / 2), nh = std::max(1, cur->h_ / 2);
    Image next(nw, nh);
    for (int y = 0; y < nh; ++y)
      for (int x = 0; x < nw; ++x) {
        float acc[4] = {0, 0, 0, 0};
        int n = 0;
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx) {
            // The clamp matters once a side has shrunk to 1: both samples then read index 0, and
            // the average still takes four values.
            int sx = std::min(cur->w_ - 1, x * 2 + dx), sy = std::min(cur->h_ - 1, y * 2 + dy);
            const std::uint8_t* s = &cur->px_[(static_cast<std::size_t>(sy) * cur->w_ + sx) * 4];
            for (int ch = 0; ch < 4; ++ch) acc[ch] += s[ch];
            ++n;
          }
        std::uint8_t* d = &next.px_[(static_cast<std::size_t>(y) * nw + x) * 4];
        for (int ch = 0; ch < 4; ++ch) d[ch] = static_cast<std::uint8_t>((acc[ch] + n / 2) / n);
      }
    out.push_back(std::move(next));
    // Taken afresh after each push_back, because growth of the vector moves the levels and leaves
    // the old pointer dangling.
    cur = &out.back();
  }
  return out;
}

// Stops must be in rising order of offset. Outside their range the end colours hold, and with no
// stops the answer is white. Two stops at 0.5 make a hard edge: t = 0.5 gives the first one's
// colour, anything above starts from the second.
Color gradient_at(const std::vector<GradientStop>& stops, float t) {
  if (stops.empty()) return Color(1, 1, 1, 1);
  if (t <= stops.front().offset) return stops.front().color;
  for (std::size_t i = 1; i < stops.size(); ++i)
    if (t <= stops[i].offset) {
      float span = stops[i].offset - stops[i - 1].offset;
      float k = span > 0 ? (t - stops[i - 1].offset) / span : 1.f;
      return stops[i - 1].color.lerp(stops[i].color, k);
    }
  return stops.back().color;
}

// from and to are fractions of the picture's size, not pixels.
Image Image::linear_gradient(int w, int h, const std::vector<GradientStop>& stops, Vec2 from, Vec2 to) {
  Image out(w, h);
  Vec2 d = to - from;
  float len2 = d.x * d.x + d.y * d.y;
  for (int y = 0; y < out.h_; ++y)
    for (int x = 0; x < out.w_; ++x) {
      Vec2 p{(x + 0.5f) / w, (y + 0.5f) / h};
      // Projects the pixel's centre on the line, 0 at from and 1 at to. When both points coincide,
      // the first stop fills the picture.
      float t = len2 > 0 ? ((p.x - from.x) * d.x + (p.y - from.y) * d.y) / len2 : 0.f;
      out.set_pixel(x, y, gradient_at(stops, std::clamp(t, 0.f, 1.f)));
    }
  return out;
}

// c and radius are fractions too, each axis being scaled by its own side, so the circle becomes an
// ellipse in a picture that is not square. A radius of zero or less gives the last stop
// everywhere.
Image Image::radial_gradient(int w, int h, const std::vector<GradientStop>& stops, Vec2 c, float radius) {
  Image out(w, h);
  for (int y = 0; y < out.h_; ++y)
    for (int x = 0; x < out.w_; ++x) {
      float dx = (x + 0.5f) / w - c.x, dy = (y + 0.5f) / h - c.y;
      float t = radius > 0 ? std::sqrt(dx * dx + dy * dy) / radius : 1.f;
      out.set_pixel(x, y, gradient_at(stops, std::clamp(t, 0.f, 1.f)));
    }
  return out;
}

// Goes by signatures and ignores file names. In WebP the four bytes between "RIFF" and "WEBP" hold
// a length, so they are skipped.
ImageFormat detect_format(std::string_view b) {
  if (b.size() >= 8 && std::memcmp(b.data(), "\x89PNG\r\n\x1a\n", 8) == 0) return ImageFormat::Png;
  if (b.size() >= 3 && static_cast<unsigned char>(b[0]) == 0xFF && static_cast<unsigned char>(b[1]) == 0xD8 &&
      static_cast<unsigned char>(b[2]) == 0xFF)
    return ImageFormat::Jpeg;
  if (b.size() >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0 && std::memcmp(b.data() + 8, "WEBP", 4) == 0)
    return ImageFormat::Webp;
  return ImageFormat::Unknown;
}

namespace {

// ---- PNG (libpng) ----
// libpng reports errors by calling back; the callbacks jump back to the setjmp point of the call
// that started the work. Only libpng's own C frames lie between, and nothing with a destructor is
// made after a setjmp in these functions.

struct PngSource {
  const unsigned char* data;
  // pos stays at or below size, so size - pos in png_read_from cannot wrap round.
  std::size_t size, pos;
};

void png_read_from(png_structp png, png_bytep out, png_size_t n) {
  auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
  if (n > src->size - src->pos) png_error(png, "truncated");
  std::memcpy(out, src->data + src->pos, n);
  src->pos += n;
}
// Must not return: libpng requires its error handler to leave by a jump.
void png_stop(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
void png_quiet(png_structp, png_const_charp) {}

struct PngRead {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_stop, png_quiet);
  // Built from png, so it has to stay declared after it.
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  ~PngRead() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// Width and height straight from the IHDR chunk, which must come first.
std::optional<std::pair<int, int>> png_size(std::string_view b) {
  // Bytes 0 to 7 are the signature, 8 to 11 the chunk length, 12 to 15 its type, then width and
  // height. The signature itself is checked by detect_format.
  if (b.size() < 24 || std::memcmp(b.data() + 12, "IHDR", 4) != 0) return std::nullopt;
  auto be32 = [&](std::size_t at) {
    const auto* u = reinterpret_cast<const unsigned char*>(b.data() + at);
    return std::uint32_t(u[0]) << 24 | std::uint32_t(u[1]) << 16 | std::uint32_t(u[2]) << 8 | u[3];
  };
  std::uint32_t w = be32(16), h = be32(20);
  if (be32(8) != 13 || w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu) return std::nullopt;
  return std::pair{static_cast<int>(w), static_cast<int>(h)};
}

// Decodes into out, already made at the header's size: the pixels land in its rows, and libpng
// keeps no more than a row of its own besides. Ancillary chunks that could unpack to large
// buffers (profiles, compressed texts) are skipped.
bool png_decode_into(png_structp png, png_infop info, PngSource* src, png_bytep* rows, Image& out) {
  // Errors in the libpng calls below land here. This branch reads no local variable, as one
  // changed after setjmp would have no defined value.
  if (setjmp(png_jmpbuf(png))) return false;
  // The limits have to be set before png_read_info, which reads the header and the chunks ahead of
  // the pixels.
  png_set_user_limits(png, MAX_IMAGE_SIDE, MAX_IMAGE_SIDE);
  png_set_chunk_cache_max(png, 128);
  png_set_chunk_malloc_max(png, 1u << 20);
  // Five bytes a name, closing zero included; the literal's own terminator closes the sixth. The
  // count passed below must match.
  static const png_byte skipped[] = "iCCP\0zTXt\0iTXt\0tEXt\0sPLT\0eXIf";
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, skipped, 6);
  png_set_read_fn(png, src, png_read_from);
  png_read_info(png, info);
  if (static_cast<int>(png_get_image_width(png, info)) != out.width() ||
      static_cast<int>(png_get_image_height(png, info)) != out.height())
    return false;
  // The transforms below bring each colour type to four 8-bit channels. A palette file without
  // tRNS, for one, is expanded to RGB and then gets a filler alpha of 255.
  int type = png_get_color_type(png, info), depth = png_get_bit_depth(png, info);
  bool trns = png_get_valid(png, info, PNG_INFO_tRNS);
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (trns) png_set_tRNS_to_alpha(png);
  if (depth == 16) png_set_strip_16(png);
  if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  if (!(type & PNG_COLOR_MASK_ALPHA) && !trns) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // Checked before any pixel is written: a longer row would run past the end of its place in out.
  if (png_get_rowbytes(png, info) != static_cast<std::size_t>(out.width()) * 4) return false;
  png_read_image(png, rows);
  return true;
}

// The picture and the row pointers are made here, outside the function with the setjmp, so they
// are destroyed normally after an error. The pointers lead into out's buffer, which must not be
// reallocated meanwhile.
std::optional<Image> decode_png(std::string_view b, int w, int h) {
  PngRead r;
  if (!r.info) return std::nullopt;
  Image out(w, h);
  std::vector<png_bytep> rows(static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) rows[y] = out.data() + static_cast<std::size_t>(y) * w * 4;
  PngSource src{reinterpret_cast<const unsigned char*>(b.data()), b.size(), 0};
  if (!png_decode_into(r.png, r.info, &src, rows.data(), out)) return std::nullopt;
  return out;
}

// ---- JPEG (libjpeg-turbo) ----

// Progressive files may hold any number of scans; past this many the file is refused rather
// than decoded over and over.
constexpr int MAX_JPEG_SCANS = 256;

struct JpegErrors {
  // Has to stay the first member: libjpeg hands back only a pointer to mgr, and jpeg_stop casts it
  // to the whole struct.
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};
[[noreturn]] void jpeg_stop(j_common_ptr c) {
  std::longjmp(reinterpret_cast<JpegErrors*>(c->err)->jump, 1);
}
void jpeg_quiet(j_common_ptr) {}
// libjpeg calls this as it works. Scan 256 passes; scan 257 jumps out like any other error.
void jpeg_scan_limit(j_common_ptr c) {
  auto* d = reinterpret_cast<j_decompress_ptr>(c);
  if (d->input_scan_number > MAX_JPEG_SCANS) jpeg_stop(c);
}

// ci points into err and progress, so an object of this type must not be copied or moved.
struct JpegRead {
  jpeg_decompress_struct ci{};
  JpegErrors err{};
  jpeg_progress_mgr progress{};
  bool made = false;
  JpegRead() {
    // Set before jpeg_create_decompress, which may already report an error through it.
    ci.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpeg_stop;
    err.mgr.output_message = jpeg_quiet;  // warnings (damaged data that still decodes) are not logged
    progress.progress_monitor = jpeg_scan_limit;
  }
  ~JpegRead() {
    if (made) jpeg_destroy_decompress(&ci);
  }
};

bool jpeg_open(JpegRead& r, std::string_view b) {
  if (setjmp(r.err.jump)) return false;
  jpeg_create_decompress(&r.ci);
  r.made = true;
  // Set after creation, because creating clears the struct apart from the error handler and client
  // data.
  r.ci.progress = &r.progress;
  jpeg_mem_src(&r.ci, reinterpret_cast<const unsigned char*>(b.data()), static_cast<unsigned long>(b.size()));
  return jpeg_read_header(&r.ci, TRUE) == JPEG_HEADER_OK;
}

// Decodes an opened file into out, already made at the header's size. The decoder's own memory
// (coefficients of a progressive file, sample rows) is held to a budget set by those dimensions.
bool jpeg_decode_into(JpegRead& r, Image& out) {
  // A new jump point is needed: the one set in jpeg_open died when that function returned.
  if (setjmp(r.err.jump)) return false;
  jpeg_decompress_struct& ci = r.ci;
  bool cmyk = ci.jpeg_color_space == JCS_CMYK || ci.jpeg_color_space == JCS_YCCK;
  // libjpeg does not turn CMYK into RGB, so such files come out as four CMYK channels and are
  // converted below. YCCK is brought to CMYK by the library. Either way a pixel takes four bytes.
  ci.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  // For 1000 x 1000 this comes to 16777216 + 8000000 bytes.
  ci.mem->max_memory_to_use = (16l << 20) + static_cast<long>(out.width()) * out.height() * 8;
  jpeg_start_decompress(&ci);
  if (static_cast<int>(ci.output_width) != out.width() || static_cast<int>(ci.output_height) != out.height() ||
      ci.output_components != 4)
    return false;
  while (ci.output_scanline < ci.output_height) {
    // The library advances output_scanline, so each turn points at the next row of out.
    JSAMPROW row = out.data() + static_cast<std::size_t>(ci.output_scanline) * out.width() * 4;
    if (jpeg_read_scanlines(&ci, &row, 1) != 1) return false;
  }
  if (cmyk) {
    // Adobe writes CMYK inverted, which is what every such file in use is.
    std::uint8_t* p = out.data();
    for (std::size_t i = 0; i < out.byte_size(); i += 4) {
      unsigned k = p[i + 3];
      // With inverted inks, multiplying by the inverted black gives the light left over: 200 with
      // k = 128 becomes 100.
      for (int ch = 0; ch < 3; ++ch) p[i + ch] = static_cast<std::uint8_t>((p[i + ch] * k + 127) / 255);
      p[i + 3] = 255;
    }
  }
  // Ends the work without reading on to the end-of-image marker, as all rows are already in out.
  jpeg_abort_decompress(&ci);
  return true;
}

std::optional<std::pair<int, int>> jpeg_size(std::string_view b) {
  JpegRead r;
  if (!jpeg_open(r, b)) return std::nullopt;
  return std::pair{static_cast<int>(r.ci.image_width), static_cast<int>(r.ci.image_height)};
}

std::optional<Image> decode_jpeg(std::string_view b, int w, int h) {
  JpegRead r;
  if (!jpeg_open(r, b)) return std::nullopt;
  // The caller checked w and h against the limits, so a header that reads differently now is
  // refused.
  if (static_cast<int>(r.ci.image_width) != w || static_cast<int>(r.ci.image_height) != h) return std::nullopt;
  Image out(w, h);
  if (!jpeg_decode_into(r, out)) return std::nullopt;
  return out;
}

}  // namespace

// Reads headers only and makes no pixel buffer, so it suits a check of the size before decoding.
// The size is not held to the image limits here.
std::optional<std::pair<int, int>> image_info(std::string_view b) {
  int w = 0, h = 0;
  switch (detect_format(b)) {
    case ImageFormat::Png:
      return png_size(b);
    case ImageFormat::Jpeg:
      return jpeg_size(b);
    case ImageFormat::Webp:
      if (!WebPGetInfo(reinterpret_cast<const uint8_t*>(b.data()), b.size(), &w, &h)) return std::nullopt;
      return std::pair{w, h};
    default:
      return std::nullopt;
  }
}

std::optional<Image> decode_image(std::string_view b) {
  auto info = image_info(b);
  // Has to come before any Image is made, so that a small file claiming a huge size costs no
  // memory.
  if (!info || !sane(info->first, info->second)) return std::nullopt;
  auto [w, h] = *info;
  switch (detect_format(b)) {
    case ImageFormat::Png:
      return decode_png(b, w, h);
    case ImageFormat::Jpeg:
      return decode_jpeg(b, w, h);
    // Only WebP gets here, since image_info has no answer for an unknown format.
    default: {
      Image out(w, h);
      // The last argument is the row stride in bytes.
      if (!WebPDecodeRGBAInto(reinterpret_cast<const uint8_t*>(b.data()), b.size(), out.data(), out.byte_size(), w * 4))
        return std::nullopt;
      return out;
    }
  }
}

std::optional<Image> load_image_file(const std::string& path) {
  auto bytes = paths::read_file(path);
  if (!bytes) return std::nullopt;
  return decode_image(*bytes);
}

std::optional<Image> load_image_resource(std::string_view rel) {
  auto bytes = paths::read_resource(rel);
  if (!bytes) return std::nullopt;
  return decode_image(*bytes);
}

namespace {

void png_write_to(png_structp png, png_bytep data, png_size_t n) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}
// Passed because libpng would otherwise use its default flush, which takes the io pointer for a
// FILE.
void png_flush_none(png_structp) {}

// Needs no transforms, as Image already has the layout that PNG_COLOR_TYPE_RGBA asks for. After an
// error out may hold part of a file; encode_png then discards it.
bool png_encode_into(png_structp png, png_infop info, const Image& img, png_bytep* rows, std::string* out) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, png_write_to, png_flush_none);
  png_set_IHDR(png, info, static_cast<png_uint_32>(img.width()), static_cast<png_uint_32>(img.height()), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}

struct JpegWrite {
  jpeg_compress_struct ci{};
  JpegErrors err{};
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  bool made = false;
  JpegWrite() {
    ci.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpeg_stop;
    err.mgr.output_message = jpeg_quiet;
  }
  ~JpegWrite() {
    if (made) jpeg_destroy_compress(&ci);
    std::free(buf);
  }
};

bool jpeg_encode(JpegWrite& w, const Image& img, int quality) {
  if (setjmp(w.err.jump)) return false;
  jpeg_create_compress(&w.ci);
  w.made = true;
  // libjpeg allocates the output and enlarges it as data comes. buf and size get their final
  // values in jpeg_finish_compress, so they are not to be read earlier.
  jpeg_mem_dest(&w.ci, &w.buf, &w.size);
  w.ci.image_width = static_cast<JDIMENSION>(img.width());
  w.ci.image_height = static_cast<JDIMENSION>(img.height());
  w.ci.input_components = 4;
  w.ci.in_color_space = JCS_EXT_RGBA;  // the alpha byte is skipped
  // The defaults depend on in_color_space, so that is set first. The quality follows, because the
  // defaults would overwrite it.
  jpeg_set_defaults(&w.ci);
  jpeg_set_quality(&w.ci, std::clamp(quality, 1, 100), TRUE);
  jpeg_start_compress(&w.ci, TRUE);
  while (w.ci.next_scanline < w.ci.image_height) {
    // The cast only suits libjpeg's signature; compression reads the row without changing it.
    JSAMPROW row = const_cast<JSAMPROW>(img.data() + static_cast<std::size_t>(w.ci.next_scanline) * img.width() * 4);
    jpeg_write_scanlines(&w.ci, &row, 1);
  }
  jpeg_finish_compress(&w.ci);
  return true;
}

}  // namespace

std::string encode_png(const Image& img) {
  if (img.empty()) return {};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_stop, png_quiet);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<png_bytep> rows(static_cast<std::size_t>(img.height()));
  for (int y = 0; y < img.height(); ++y)
    rows[y] = const_cast<png_bytep>(img.data() + static_cast<std::size_t>(y) * img.width() * 4);
  std::string out;
  bool ok = info && png_encode_into(png, info, img, rows.data(), &out);
  // Runs after success and failure alike, since png_encode_into returns normally in both cases.
  png_destroy_write_struct(&png, info ? &info : nullptr);
  return ok ? out : std::string();
}

std::string encode_jpeg(const Image& img, int quality) {
  if (img.empty()) return {};
  JpegWrite w;
  if (!jpeg_encode(w, img, quality) || !w.buf) return {};
  return std::string(reinterpret_cast<const char*>(w.buf), w.size);
}

std::string encode_webp(const Image& img, float quality, bool lossless) {
  if (img.empty()) return {};
  uint8_t* buf = nullptr;
  // quality applies to the lossy form alone. Both calls return 0 on failure, which leaves out
  // empty.
  size_t n = lossless ? WebPEncodeLosslessRGBA(img.data(), img.width(), img.height(), img.width() * 4, &buf)
                      : WebPEncodeRGBA(img.data(), img.width(), img.height(), img.width() * 4,
                                       std::clamp(quality, 0.f, 100.f), &buf);
  std::string out;
  if (n > 0 && buf) out.assign(reinterpret_cast<const char*>(buf), n);
  // The buffer comes from libwebp's allocator, so it goes back through WebPFree.
  WebPFree(buf);
  return out;
}

bool save_image(const Image& img, const std::string& path, int quality) {
  // Only the path is lowered, so ext must be given in lower case: "A.JPG" matches ".jpg".
  auto ends = [&](std::string_view ext) {
    if (path.size() < ext.size()) return false;
    for (std::size_t i = 0; i < ext.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(path[path.size() - ext.size() + i])) != ext[i]) return false;
    return true;
  };
  std::string bytes;
  if (ends(".jpg") || ends(".jpeg"))
    bytes = encode_jpeg(img, quality);
  else if (ends(".webp"))
    bytes = encode_webp(img, static_cast<float>(quality));
  else
    bytes = encode_png(img);
  // A failed encoding or an empty image stops here, and whatever is at path stays untouched. Names
  // with any other extension have been encoded as PNG.
  return !bytes.empty() && paths::write_atomic(path, bytes);
}

}  // namespace platform::gfx

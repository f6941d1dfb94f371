#include "platform/gfx/image.h"

#include <webp/decode.h>
#include <webp/encode.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/core/paths.h"

// stb is compiled here with internal linkage so that no other library's copy can clash.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace platform::gfx {

namespace {
std::uint8_t q8(float v) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}
bool sane(long long w, long long h) {
  return w > 0 && h > 0 && w <= MAX_IMAGE_SIDE && h <= MAX_IMAGE_SIDE && w * h <= MAX_IMAGE_PIXELS;
}
}  // namespace

Image::Image(int w, int h, Color c) {
  if (!sane(w, h)) return;
  w_ = w;
  h_ = h;
  px_.resize(static_cast<std::size_t>(w) * h * 4);
  fill(c);
}

Color Image::get_pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return Color(0, 0, 0, 0);
  const std::uint8_t* p = &px_[(static_cast<std::size_t>(y) * w_ + x) * 4];
  return Color(p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f);
}

std::uint32_t Image::get_rgba8(int x, int y) const {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return 0;
  std::uint32_t v;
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
  std::uint32_t v = c.to_rgba8();
  for (std::size_t i = 0; i < px_.size(); i += 4) std::memcpy(&px_[i], &v, 4);
}

Image Image::cropped(int x, int y, int w, int h) const {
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
  if (x == 0) return 1;
  x *= std::numbers::pi;
  return std::sin(x) / x;
}
double k_lanczos3(double x) {
  return std::abs(x) < 3 ? sinc(x) * sinc(x / 3) : 0;
}

struct Contrib {
  int first;
  std::vector<float> w;
};

std::vector<Contrib> contributions(int src, int dst, Kernel k, double support) {
  std::vector<Contrib> out(dst);
  double scale = static_cast<double>(dst) / src;
  double fscale = scale < 1 ? 1 / scale : 1;  // widen the kernel when shrinking
  double sup = support * fscale;
  for (int i = 0; i < dst; ++i) {
    double center = (i + 0.5) / scale;
    int lo = std::max(0, static_cast<int>(std::floor(center - sup)));
    int hi = std::min(src - 1, static_cast<int>(std::ceil(center + sup)));
    Contrib c{lo, {}};
    double sum = 0;
    for (int j = lo; j <= hi; ++j) {
      double w = k((j + 0.5 - center) / fscale);
      c.w.push_back(static_cast<float>(w));
      sum += w;
    }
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

std::vector<std::uint8_t> Image::to_rgb8() const {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w_) * h_ * 3);
  for (std::size_t i = 0, j = 0; i < px_.size(); i += 4, j += 3) std::memcpy(&out[j], &px_[i], 3);
  return out;
}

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
  if (!out.px_.empty()) std::memcpy(out.px_.data(), rgba, out.px_.size());
  return out;
}

namespace {
// Calls fn(source pixel offset, destination pixel) for every pixel of src placed at (ox, oy)
// that lands inside a w x h picture.
template <typename F>
void for_each_overlap(int src_w, int src_h, int w, int h, int ox, int oy, std::uint8_t* dst, F fn) {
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

void Image::blend(const Image& src, int ox, int oy, float opacity) {
  for_each_overlap(src.w_, src.h_, w_, h_, ox, oy, px_.data(), [&](std::size_t si, std::uint8_t* d) {
    const std::uint8_t* s = &src.px_[si];
    float sa = s[3] / 255.f * opacity, da = d[3] / 255.f;
    float oa = sa + da * (1 - sa);
    if (oa <= 0) {
      d[0] = d[1] = d[2] = d[3] = 0;
      return;
    }
    for (int ch = 0; ch < 3; ++ch) d[ch] = q8((s[ch] / 255.f * sa + d[ch] / 255.f * da * (1 - sa)) / oa);
    d[3] = q8(oa);
  });
}

void Image::blit_mask(const Image& src, const Image& mask, int ox, int oy) {
  if (mask.w_ != src.w_ || mask.h_ != src.h_) return;
  for_each_overlap(src.w_, src.h_, w_, h_, ox, oy, px_.data(), [&](std::size_t si, std::uint8_t* d) {
    if (mask.px_[si + 3] == 0) return;
    std::memcpy(d, &src.px_[si], 3);
    d[3] = static_cast<std::uint8_t>((src.px_[si + 3] * mask.px_[si + 3] + 127) / 255);
  });
}

void Image::multiply_alpha(float a) {
  for (std::size_t i = 3; i < px_.size(); i += 4) px_[i] = q8(px_[i] / 255.f * a);
}

void Image::premultiply_alpha() {
  for (std::size_t i = 0; i < px_.size(); i += 4)
    for (int ch = 0; ch < 3; ++ch) px_[i + ch] = static_cast<std::uint8_t>((px_[i + ch] * px_[i + 3] + 127) / 255);
}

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
            int sx = std::min(cur->w_ - 1, x * 2 + dx), sy = std::min(cur->h_ - 1, y * 2 + dy);
            const std::uint8_t* s = &cur->px_[(static_cast<std::size_t>(sy) * cur->w_ + sx) * 4];
            for (int ch = 0; ch < 4; ++ch) acc[ch] += s[ch];
            ++n;
          }
        std::uint8_t* d = &next.px_[(static_cast<std::size_t>(y) * nw + x) * 4];
        for (int ch = 0; ch < 4; ++ch) d[ch] = static_cast<std::uint8_t>((acc[ch] + n / 2) / n);
      }
    out.push_back(std::move(next));
    cur = &out.back();
  }
  return out;
}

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

Image Image::linear_gradient(int w, int h, const std::vector<GradientStop>& stops, Vec2 from, Vec2 to) {
  Image out(w, h);
  Vec2 d = to - from;
  float len2 = d.x * d.x + d.y * d.y;
  for (int y = 0; y < out.h_; ++y)
    for (int x = 0; x < out.w_; ++x) {
      Vec2 p{(x + 0.5f) / w, (y + 0.5f) / h};
      float t = len2 > 0 ? ((p.x - from.x) * d.x + (p.y - from.y) * d.y) / len2 : 0.f;
      out.set_pixel(x, y, gradient_at(stops, std::clamp(t, 0.f, 1.f)));
    }
  return out;
}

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

ImageFormat detect_format(std::string_view b) {
  if (b.size() >= 8 && std::memcmp(b.data(), "\x89PNG\r\n\x1a\n", 8) == 0) return ImageFormat::Png;
  if (b.size() >= 3 && static_cast<unsigned char>(b[0]) == 0xFF && static_cast<unsigned char>(b[1]) == 0xD8 &&
      static_cast<unsigned char>(b[2]) == 0xFF)
    return ImageFormat::Jpeg;
  if (b.size() >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0 && std::memcmp(b.data() + 8, "WEBP", 4) == 0)
    return ImageFormat::Webp;
  return ImageFormat::Unknown;
}

std::optional<std::pair<int, int>> image_info(std::string_view b) {
  int w = 0, h = 0, comp = 0;
  switch (detect_format(b)) {
    case ImageFormat::Png:
    case ImageFormat::Jpeg:
      if (b.size() > 0x7fffffff) return std::nullopt;
      if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(b.data()), static_cast<int>(b.size()), &w, &h, &comp))
        return std::nullopt;
      return std::pair{w, h};
    case ImageFormat::Webp:
      if (!WebPGetInfo(reinterpret_cast<const uint8_t*>(b.data()), b.size(), &w, &h)) return std::nullopt;
      return std::pair{w, h};
    default:
      return std::nullopt;
  }
}

std::optional<Image> decode_image(std::string_view b) {
  auto info = image_info(b);
  if (!info || !sane(info->first, info->second)) return std::nullopt;
  auto [w, h] = *info;
  if (detect_format(b) == ImageFormat::Webp) {
    Image out(w, h);
    if (!WebPDecodeRGBAInto(reinterpret_cast<const uint8_t*>(b.data()), b.size(), out.data(), out.byte_size(), w * 4))
      return std::nullopt;
    return out;
  }
  int rw = 0, rh = 0, comp = 0;
  stbi_uc* px =
      stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(b.data()), static_cast<int>(b.size()), &rw, &rh, &comp, 4);
  if (!px) return std::nullopt;
  std::optional<Image> out;
  if (rw == w && rh == h) out = Image::from_rgba8(w, h, px);
  stbi_image_free(px);
  return out;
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
void append_bytes(void* ctx, void* data, int size) {
  static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}
}  // namespace

std::string encode_png(const Image& img) {
  if (img.empty()) return {};
  std::string out;
  if (!stbi_write_png_to_func(append_bytes, &out, img.width(), img.height(), 4, img.data(), img.width() * 4)) return {};
  return out;
}

std::string encode_jpeg(const Image& img, int quality) {
  if (img.empty()) return {};
  std::string out;
  auto rgb = img.to_rgb8();
  if (!stbi_write_jpg_to_func(append_bytes, &out, img.width(), img.height(), 3, rgb.data(),
                              std::clamp(quality, 1, 100)))
    return {};
  return out;
}

std::string encode_webp(const Image& img, float quality, bool lossless) {
  if (img.empty()) return {};
  uint8_t* buf = nullptr;
  size_t n = lossless ? WebPEncodeLosslessRGBA(img.data(), img.width(), img.height(), img.width() * 4, &buf)
                      : WebPEncodeRGBA(img.data(), img.width(), img.height(), img.width() * 4,
                                       std::clamp(quality, 0.f, 100.f), &buf);
  std::string out;
  if (n > 0 && buf) out.assign(reinterpret_cast<const char*>(buf), n);
  WebPFree(buf);
  return out;
}

bool save_image(const Image& img, const std::string& path, int quality) {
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
  return !bytes.empty() && paths::write_atomic(path, bytes);
}

}  // namespace platform::gfx

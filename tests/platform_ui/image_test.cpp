// Pictures: encode/decode round trips, the size check before decoding, resizing, masks, blending.
#include "platform/gfx/image.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/core/paths.h"
#include "platform/gfx/texture.h"

// jpeglib.h expects FILE and size_t to be declared before it.
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

using namespace platform::gfx;

namespace {
Image pattern(int w, int h) {
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.set_pixel(x, y, Color::rgb8((x * 37) & 255, (y * 53) & 255, ((x + y) * 11) & 255, 255 - ((x * y) & 63)));
  return img;
}

int max_channel_diff(const Image& a, const Image& b) {
  int m = 0;
  for (std::size_t i = 0; i < a.byte_size(); ++i) m = std::max(m, std::abs(int(a.data()[i]) - int(b.data()[i])));
  return m;
}
}  // namespace

TEST(UiImage, EncodeDecodeRoundTrips) {
  Image src = pattern(37, 21);
  struct Case {
    const char* name;
    std::string bytes;
    ImageFormat fmt;
    int tolerance;  // largest channel difference allowed
  };
  Image opaque = src;
  for (int y = 0; y < opaque.height(); ++y)
    for (int x = 0; x < opaque.width(); ++x) opaque.set_pixel(x, y, opaque.get_pixel(x, y).with_alpha(1));
  Image smooth = Image::linear_gradient(64, 32, {{0, Color(1, 0, 0)}, {1, Color(0, 0, 1)}});
  const Case cases[] = {
      {"png", encode_png(src), ImageFormat::Png, 0},
      {"webp lossless", encode_webp(src, 100, true), ImageFormat::Webp, 0},
      {"webp lossy", encode_webp(smooth, 95), ImageFormat::Webp, 24},
      {"jpeg", encode_jpeg(smooth, 95), ImageFormat::Jpeg, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.bytes.empty());
    EXPECT_EQ(detect_format(c.bytes), c.fmt);
    const Image& want = c.tolerance ? smooth : src;
    auto info = image_info(c.bytes);
    ASSERT_TRUE(info);
    EXPECT_EQ(*info, std::make_pair(want.width(), want.height()));
    auto back = decode_image(c.bytes);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->width(), want.width());
    EXPECT_LE(max_channel_diff(*back, want), c.tolerance);
  }
  // JPEG carries no alpha: it comes back opaque.
  auto j = decode_image(encode_jpeg(src, 90));
  ASSERT_TRUE(j);
  EXPECT_FLOAT_EQ(j->get_pixel(3, 3).a, 1.f);
}

TEST(UiImage, RefusesAbsurdOrBrokenInput) {
  std::string png = encode_png(Image(4, 4, Color(1, 1, 1)));
  // Width field of the header patched to 100000: refused from the header, before decoding.
  std::string huge = png;
  huge[16] = 0;
  huge[17] = 0x01;
  huge[18] = static_cast<char>(0x86);
  huge[19] = static_cast<char>(0xA0);
  auto info = image_info(huge);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->first, 100000);
  EXPECT_FALSE(decode_image(huge));
  EXPECT_FALSE(decode_image("not a picture"));
  EXPECT_FALSE(decode_image(png.substr(0, 30)));
  EXPECT_FALSE(decode_image(""));
  EXPECT_TRUE(Image(MAX_IMAGE_SIDE + 1, 2).empty());
  EXPECT_TRUE(encode_png(Image()).empty());
}

// Every kind of PNG comes out as 8-bit RGBA: bit depths, grey, palettes with transparency,
// 16-bit samples and interlacing.
TEST(UiImage, DecodesEveryPngKindToRgba) {
  struct Case {
    const char* file;
    int w, h;
    std::vector<std::uint32_t> rgba;  // row by row, as 0xAABBGGRR
  } cases[] = {
      {"gray_1bit.png", 2, 2, {0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000}},
      {"gray_alpha.png", 2, 1, {0x140A0A0A, 0x80C8C8C8}},
      {"rgb_16bit.png", 1, 1, {0xFF9A5612}},
      {"palette_trns.png", 2, 1, {0xFF0000FF, 0x00FF0000}},
      {"interlaced.png", 2, 2, {0xFF0B0B0B, 0xFF161616, 0xFF212121, 0xFF2C2C2C}},
  };
  for (const Case& c : cases) {
    auto bytes = platform::paths::read_file(std::string(LMR_SOURCE_ROOT) + "/fuzz/corpus/image/" + c.file);
    ASSERT_TRUE(bytes) << c.file;
    auto img = decode_image(*bytes);
    ASSERT_TRUE(img) << c.file;
    ASSERT_EQ(std::make_pair(img->width(), img->height()), std::make_pair(c.w, c.h)) << c.file;
    for (int i = 0; i < c.w * c.h; ++i)
      EXPECT_EQ(img->get_rgba8(i % c.w, i / c.w), c.rgba[i]) << c.file << " pixel " << i;
  }
}

namespace {
// An 8x8 JPEG of one flat colour given in the colour space's own components.
std::string flat_jpeg(J_COLOR_SPACE space, std::vector<unsigned char> components) {
  jpeg_compress_struct ci{};
  jpeg_error_mgr err{};
  ci.err = jpeg_std_error(&err);
  jpeg_create_compress(&ci);
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&ci, &buf, &size);
  ci.image_width = ci.image_height = 8;
  ci.input_components = static_cast<int>(components.size());
  ci.in_color_space = space;
  jpeg_set_defaults(&ci);
  jpeg_set_quality(&ci, 100, TRUE);
  jpeg_start_compress(&ci, TRUE);
  std::vector<unsigned char> row;
  for (int x = 0; x < 8; ++x) row.insert(row.end(), components.begin(), components.end());
  JSAMPROW r = row.data();
  while (ci.next_scanline < 8) jpeg_write_scanlines(&ci, &r, 1);
  jpeg_finish_compress(&ci);
  jpeg_destroy_compress(&ci);
  std::string out(reinterpret_cast<char*>(buf), size);
  std::free(buf);
  return out;
}
}  // namespace

TEST(UiImage, DecodesGreyAndCmykJpegToRgba) {
  auto grey = decode_image(flat_jpeg(JCS_GRAYSCALE, {90}));
  ASSERT_TRUE(grey);
  EXPECT_NEAR(grey->get_pixel(4, 4).r * 255, 90, 2);
  EXPECT_NEAR(grey->get_pixel(4, 4).b * 255, 90, 2);
  // CMYK as Adobe stores it (inverted): full cyan ink (0) under no black (255) is cyan.
  auto cmyk = decode_image(flat_jpeg(JCS_CMYK, {0, 255, 255, 255}));
  ASSERT_TRUE(cmyk);
  Color c = cmyk->get_pixel(4, 4);
  EXPECT_NEAR(c.r, 0, 0.02);
  EXPECT_NEAR(c.g, 1, 0.02);
  EXPECT_NEAR(c.b, 1, 0.02);
  EXPECT_FLOAT_EQ(c.a, 1);
}

namespace {
// Moves a baseline JPEG's second pair of Huffman tables (the colour ones, DC 1 and AC 1) to the
// slots given, in its table definitions when `define`, and in its scan's choice of tables.
std::string move_colour_tables(std::string jpeg, int slot, bool define) {
  for (std::size_t at = 2; at + 4 <= jpeg.size();) {
    auto marker = static_cast<unsigned char>(jpeg[at + 1]);
    std::size_t len = static_cast<unsigned char>(jpeg[at + 2]) << 8 | static_cast<unsigned char>(jpeg[at + 3]);
    if (marker == 0xC4 && define) {
      for (std::size_t t = at + 4; t < at + 2 + len;) {
        if ((jpeg[t] & 15) == 1) jpeg[t] = static_cast<char>((jpeg[t] & 0xF0) | slot);
        std::size_t n = 0;
        for (int i = 1; i <= 16; ++i) n += static_cast<unsigned char>(jpeg[t + i]);
        t += 17 + n;
      }
    }
    if (marker == 0xDA) {
      for (int c = 0; c < jpeg[at + 4]; ++c)
        if (jpeg[at + 6 + 2 * c] == 0x11) jpeg[at + 6 + 2 * c] = static_cast<char>(slot << 4 | slot);
      break;
    }
    at += 2 + len;
  }
  return jpeg;
}
}  // namespace

// Small files that reach decoder faults past the header check: each is refused, and decoding
// takes no more memory than the dimensions in its header allow.
TEST(UiImage, HostileFilesAreRefused) {
  // Huffman code counts that add up to more than 256 codes.
  const std::string counts_overflow("\xFF\xD8\xFF\xC4\x01\xA2\x00\xF3\x8F", 9);
  // A 1x1 picture whose data chunk claims 2 GiB: the decoder must not reserve what the file
  // cannot hold.
  std::string png = encode_png(Image(1, 1, Color(1, 0, 0)));
  std::string huge_chunk = png.substr(0, 33) + std::string("\x7F\xFF\xFF\xF0IDAT\x78\x9C\x62", 11);
  EXPECT_FALSE(decode_image(counts_overflow));
  EXPECT_FALSE(decode_image(huge_chunk));
  EXPECT_EQ(image_info(huge_chunk), std::make_pair(1, 1));

  // A scan that decodes with tables its file never defines must not pick up the tables of the
  // file decoded before it.
  std::string jpeg = encode_jpeg(pattern(16, 16), 90);
  std::string earlier = move_colour_tables(jpeg, 3, true);
  std::string undefined = move_colour_tables(jpeg, 3, false);
  ASSERT_NE(earlier, jpeg);
  ASSERT_NE(undefined, jpeg);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(decode_image(earlier)) << "tables in slot 3 are fine when the file defines them";
    EXPECT_FALSE(decode_image(undefined));
  }
}

TEST(UiImage, ResizeKeepsFlatColourAndDoesNotBleedTransparency) {
  for (ResizeFilter f : {ResizeFilter::Lanczos, ResizeFilter::Bilinear, ResizeFilter::Nearest}) {
    SCOPED_TRACE(static_cast<int>(f));
    Image flat(40, 30, Color::rgb8(200, 100, 50));
    for (auto [w, h] : {std::pair{13, 7}, std::pair{97, 61}}) {
      Image r = flat.resized(w, h, f);
      ASSERT_EQ(r.width(), w);
      ASSERT_EQ(r.height(), h);
      for (int y = 0; y < h; y += 3)
        for (int x = 0; x < w; x += 3) ASSERT_EQ(r.get_rgba8(x, y), flat.get_rgba8(0, 0)) << x << "," << y;
    }
    // Opaque red beside fully transparent green: no green shows in the result.
    Image half(20, 20, Color(0, 1, 0, 0));
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 10; ++x) half.set_pixel(x, y, Color(1, 0, 0, 1));
    Image r = half.resized(7, 7, f);
    for (int x = 0; x < 7; ++x) {
      Color c = r.get_pixel(x, 3);
      if (c.a > 0.02f) {
        EXPECT_LT(c.g, 0.02f) << x;
      }
    }
  }
  // Halving a one-pixel checkerboard gives mid grey with the averaging filters.
  Image check(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) check.set_pixel(x, y, (x + y) % 2 ? Color(1, 1, 1) : Color(0, 0, 0));
  Color mid = check.resized(16, 16, ResizeFilter::Lanczos).get_pixel(8, 8);
  EXPECT_NEAR(mid.r, 0.5f, 0.03f);
  // Upscaling a ramp with bilinear stays monotonic.
  Image ramp = Image::linear_gradient(4, 1, {{0, Color(0, 0, 0)}, {1, Color(1, 1, 1)}});
  Image up = ramp.resized(16, 1, ResizeFilter::Bilinear);
  for (int x = 1; x < 16; ++x) EXPECT_GE(up.get_pixel(x, 0).r, up.get_pixel(x - 1, 0).r);
}

TEST(UiImage, CropBlendMaskAndMipmaps) {
  Image src = pattern(10, 10);
  Image c = src.cropped(8, 8, 5, 5);  // clipped to 2x2
  ASSERT_EQ(c.width(), 2);
  EXPECT_EQ(c.get_rgba8(1, 1), src.get_rgba8(9, 9));

  Image dst(4, 4, Color(0, 0, 1, 1));
  Image over(2, 2, Color(1, 0, 0, 0.5f));
  dst.blend(over, 1, 1);
  Color mixed = dst.get_pixel(1, 1);
  EXPECT_NEAR(mixed.r, 0.5f, 0.01f);
  EXPECT_NEAR(mixed.b, 0.5f, 0.01f);
  EXPECT_FLOAT_EQ(mixed.a, 1.f);
  EXPECT_EQ(dst.get_pixel(0, 0), Color(0, 0, 1, 1));

  Image target(2, 1, Color(0, 0, 0, 0));
  Image art(2, 1, Color(1, 1, 0, 1));
  Image mask(2, 1, Color(0, 0, 0, 0));
  mask.set_pixel(1, 0, Color(1, 1, 1, 0.5f));
  target.blit_mask(art, mask, 0, 0);
  EXPECT_FLOAT_EQ(target.get_pixel(0, 0).a, 0.f);
  EXPECT_NEAR(target.get_pixel(1, 0).a, 0.5f, 0.01f);
  EXPECT_EQ(target.get_pixel(1, 0).with_alpha(1), Color(1, 1, 0, 1));

  auto mips = Image(16, 4, Color(0.2f, 0.4f, 0.6f, 1)).mipmaps();
  ASSERT_EQ(mips.size(), 4u);  // 8x2, 4x1, 2x1, 1x1
  EXPECT_EQ(mips.back().width(), 1);
  EXPECT_EQ(mips.back().get_rgba8(0, 0), Color(0.2f, 0.4f, 0.6f, 1).to_rgba8());

  Image radial = Image::radial_gradient(21, 21, {{0, Color(1, 1, 1, 1)}, {1, Color(1, 1, 1, 0)}});
  EXPECT_GT(radial.get_pixel(10, 10).a, 0.95f);
  EXPECT_FLOAT_EQ(radial.get_pixel(0, 0).a, 0.f);
}

TEST(UiColor, HexAndHelpers) {
  EXPECT_EQ(Color::parse_hex("#ffd75e")->to_hex(), "#ffd75e");
  EXPECT_EQ(Color::parse_hex("000000aa")->to_hex(true), "#000000aa");
  EXPECT_EQ(Color::parse_hex("#fff")->to_hex(), "#ffffff");
  EXPECT_FALSE(Color::parse_hex("#12345"));
  EXPECT_FALSE(Color::parse_hex("#gg0000"));
  Color c(0.5f, 0.2f, 1.f, 0.4f);
  EXPECT_NEAR(c.darkened(0.5f).r, 0.25f, 1e-6);
  EXPECT_NEAR(c.lightened(0.5f).g, 0.6f, 1e-6);
  EXPECT_FLOAT_EQ(c.lightened(0.5f).a, 0.4f);
  EXPECT_EQ(Color(0, 0, 0, 0).lerp(Color(1, 1, 1, 1), 0.25f), Color(0.25f, 0.25f, 0.25f, 0.25f));
}

TEST(UiTextureCache, RemembersPicturesAndTheirAbsence) {
  namespace fs = std::filesystem;
  std::string old_root = platform::paths::resource_root();
  fs::path dir = fs::temp_directory_path() / ("lmr_cache_" + std::to_string(::getpid()));
  fs::create_directories(dir / "assets");
  platform::paths::set_resource_root(dir.string());
  texture_cache::clear();
  EXPECT_EQ(texture_cache::get("assets/x.png"), nullptr);
  EXPECT_FALSE(texture_cache::size_of("assets/x.png"));
  ASSERT_TRUE(platform::paths::write_atomic((dir / "assets/x.png").string(), encode_png(Image(3, 2, Color(1, 0, 0)))));
  EXPECT_FALSE(texture_cache::exists("assets/x.png")) << "absence is cached";
  texture_cache::forget("assets/x.png");
  auto t = texture_cache::get("assets/x.png");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->size(), Vec2(3, 2));
  EXPECT_EQ(texture_cache::get("assets/x.png"), t) << "loaded once";
  // The sharpness setting reaches cached textures and the ones loaded after it.
  TextureFilter old_filter = Texture::default_filter();
  texture_cache::set_filter(TextureFilter::Nearest);
  EXPECT_EQ(t->filter, TextureFilter::Nearest);
  EXPECT_EQ(Texture::default_filter(), TextureFilter::Nearest);
  texture_cache::set_filter(old_filter);
  texture_cache::clear();
  platform::paths::set_resource_root(old_root);
  fs::remove_all(dir);
}

TEST(UiGeometry, PolygonClipping) {
  // A slanted band clipped to a box, as the slab's glints are.
  std::vector<Vec2> band = {{30, 0}, {52, 0}, {5, 100}, {-17, 100}};
  auto cut = clip_polygon(band, Rect{{0, 10}, {100, 80}});
  ASSERT_GE(cut.size(), 4u);
  for (Vec2 p : cut) {
    EXPECT_GE(p.x, -1e-4f);
    EXPECT_GE(p.y, 10 - 1e-4f);
    EXPECT_LE(p.y, 90 + 1e-4f);
  }
  EXPECT_LT(std::abs(polygon_area(cut)), std::abs(polygon_area(band)));
  // Inside stays whole, outside vanishes, winding does not matter.
  std::vector<Vec2> sq = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
  EXPECT_FLOAT_EQ(std::abs(polygon_area(clip_polygon(sq, Rect{{0, 0}, {100, 100}}))), 100.f);
  EXPECT_TRUE(clip_polygon(sq, Rect{{50, 50}, {10, 10}}).empty());
  std::vector<Vec2> rev(sq.rbegin(), sq.rend());
  std::vector<Vec2> tri = {{15, 0}, {30, 30}, {0, 30}};
  EXPECT_NEAR(std::abs(polygon_area(clip_polygon(tri, rev))), std::abs(polygon_area(clip_polygon(tri, sq))), 1e-4);
  EXPECT_GT(std::abs(polygon_area(clip_polygon(tri, sq))), 0.f);
}

// The glyph atlas grows in room nothing drew from: glyphs placed earlier keep their texels, their
// clear rim and their texture coordinates, and a picture kept from frame to frame is damaged only
// where the new text itself is drawn (no GL needed).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/gfx/damage.h"
#include "platform/gfx/font.h"

using namespace platform::gfx;

namespace {

constexpr int W = 640, H = 480;

FontPtr sans() {
  static FontPtr f = Font::load({"assets/fonts/albert-sans-wght.woff2"});
  return f;
}

// The texel rectangles (with the page each samples) of the quads a list drew with textures.
struct Quad {
  const Texture* page;
  int x0, y0, x1, y1;
};
std::vector<Quad> quads_of(const DrawList& dl) {
  std::vector<Quad> out;
  const auto& v = dl.vertices();
  const auto& ix = dl.indices();
  for (const DrawCmd& c : dl.commands()) {
    if (!c.texture) continue;
    const float tw = static_cast<float>(c.texture->width()), th = static_cast<float>(c.texture->height());
    for (std::uint32_t i = c.first_index; i + 6 <= c.first_index + c.index_count; i += 6) {
      float u0 = 1e9f, v0 = 1e9f, u1 = -1e9f, v1 = -1e9f;
      for (std::uint32_t k = i; k < i + 6; ++k) {
        const Vec2 uv = v[ix[k]].uv;
        u0 = std::min(u0, uv.x), v0 = std::min(v0, uv.y), u1 = std::max(u1, uv.x), v1 = std::max(v1, uv.y);
      }
      out.push_back({c.texture.get(), static_cast<int>(std::lround(u0 * tw)), static_cast<int>(std::lround(v0 * th)),
                     static_cast<int>(std::lround(u1 * tw)), static_cast<int>(std::lround(v1 * th))});
    }
  }
  return out;
}

std::uint8_t alpha(const Texture& t, int x, int y) {
  return t.image()->data()[(static_cast<std::size_t>(y) * t.width() + x) * 4 + 3];
}

bool touches(const Region& g, const PixelRect& r) {
  return g.intersects(r);
}

}  // namespace

TEST(GlyphAtlas, GrowingKeepsEarlierGlyphsTheirTexelsRimAndPlace) {
  ASSERT_TRUE(sans()->valid());
  const std::string words = "Lumarest ¡Ñandú!";
  DrawList first;
  sans()->draw(first, {10, 10}, words, 29, Color(1, 1, 1, 1), 2, Color(0, 0, 0, 1));
  const std::vector<Quad> quads = quads_of(first);
  ASSERT_FALSE(quads.empty());
  // What the glyphs' texels and the texel round each hold now.
  std::vector<std::vector<std::uint8_t>> before;
  for (const Quad& q : quads) {
    std::vector<std::uint8_t> px;
    for (int y = q.y0 - 1; y <= q.y1; ++y)
      for (int x = q.x0 - 1; x <= q.x1; ++x) px.push_back(alpha(*q.page, x, y));
    before.push_back(std::move(px));
  }
  const std::size_t pages = glyph_atlas_pages().size();
  const std::uint64_t shown = glyph_atlas_pages().back()->revision();
  // Enough new glyphs, outlined and large, to fill the page they went on and start another.
  DrawList more;
  for (int size = 60; size < 140 && glyph_atlas_pages().size() == pages; size += 3)
    sans()->draw(more, {0, 0}, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", size,
                 Color(1, 1, 1, 1), 3, Color(0, 0, 0, 1));
  ASSERT_GT(glyph_atlas_pages().size(), pages) << "the atlas took a new page when one filled";
  EXPECT_EQ(glyph_atlas_pages()[pages - 1]->revision(), shown)
      << "glyphs added in free room leave what was drawn from the page as it was";

  for (std::size_t i = 0; i < quads.size(); ++i) {
    const Quad& q = quads[i];
    std::size_t k = 0;
    for (int y = q.y0 - 1; y <= q.y1; ++y)
      for (int x = q.x0 - 1; x <= q.x1; ++x, ++k) {
        const bool rim = x < q.x0 || y < q.y0 || x >= q.x1 || y >= q.y1;
        ASSERT_EQ(alpha(*q.page, x, y), before[i][k]) << "glyph " << i << " texel " << x << "," << y;
        if (rim) ASSERT_EQ(before[i][k], 0) << "a glyph's rim is clear, so filtering never reaches a neighbour";
      }
  }
  DrawList again;
  sans()->draw(again, {10, 10}, words, 29, Color(1, 1, 1, 1), 2, Color(0, 0, 0, 1));
  ASSERT_EQ(again.vertices().size(), first.vertices().size());
  for (std::size_t i = 0; i < first.vertices().size(); ++i) {
    EXPECT_EQ(again.vertices()[i].pos, first.vertices()[i].pos);
    EXPECT_EQ(again.vertices()[i].uv, first.vertices()[i].uv) << "vertex " << i << " samples where it did";
  }
}

// A kept picture is damaged by a texture's change only when what was drawn from it can show
// different pixels.
TEST(GlyphAtlas, OnlyChangesThatCanShowDamageWhatATextureDrew) {
  struct Case {
    const char* what;
    TextureFilter filter;
    std::function<void(Texture&)> change;
    bool damages;
  };
  const Case cases[] = {
      {"rows nothing sampled, written", TextureFilter::Linear, [](Texture& t) { t.mark_grown(40, 48); }, false},
      {"pixels rewritten in place", TextureFilter::Linear, [](Texture& t) { t.mark_dirty(); }, true},
      {"the picture replaced", TextureFilter::Linear, [](Texture& t) { t.update(Image(64, 64, Color(0, 1, 0, 1))); },
       true},
      {"free rows of a mipmapped texture", TextureFilter::LinearMipmap, [](Texture& t) { t.mark_grown(40, 48); }, true},
  };
  for (const Case& c : cases) {
    auto tex = Texture::from_image(Image(64, 64, Color(1, 0, 0, 1)), c.filter);
    FrameDiff diff;
    auto scene = [&] {
      DrawList dl;
      dl.texture_rect(tex, {{100, 100}, {32, 16}}, Color(), Rect{{0, 0}, {32, 16}});
      dl.rect({{300, 300}, {20, 20}}, Color(0, 0, 1, 1));
      return dl;
    };
    diff.compare(scene(), W, H, {});
    const std::uint64_t written = tex->written();
    c.change(*tex);
    EXPECT_GT(tex->written(), written) << c.what << ": a consumer of every write sees it";
    const Region& g = diff.compare(scene(), W, H, {});
    EXPECT_EQ(touches(g, {100, 100, 132, 116}), c.damages) << c.what;
    EXPECT_FALSE(touches(g, {300, 300, 320, 320})) << c.what;
  }
}

TEST(GlyphAtlas, ANewGlyphDamagesOnlyTheTextShowingIt) {
  ASSERT_TRUE(sans()->valid());
  // A size no other text uses, and letters outside the usual alphabets: surely new to the atlas.
  const int size = 27;
  const std::string fresh = "Ʃʬ Ꞷ";
  FrameDiff diff;
  auto scene = [&](bool with_new) {
    DrawList dl;
    dl.rect({{0, 0}, {W, H}}, Color(0.1f, 0.1f, 0.2f, 1));
    dl.push_transform(Transform2D::translation({20, 20}));
    sans()->draw(dl, {0, 0}, "Lumarest", 32, Color(1, 1, 1, 1), 2, Color(0, 0, 0, 1));
    dl.pop_transform();
    dl.push_transform(Transform2D::translation({20, 300}));
    dl.rect({{0, 0}, {200, 40}}, Color(0.8f, 0.2f, 0.2f, 1));
    sans()->draw(dl, {8, 4}, with_new ? "Hola " + fresh : std::string("Hola"), size, Color(1, 1, 1, 1));
    dl.pop_transform();
    return dl;
  };
  diff.compare(scene(false), W, H, {});
  ASSERT_TRUE(diff.compare(scene(false), W, H, {}).empty());
  const std::size_t pages = glyph_atlas_pages().size();
  const std::uint64_t grown = glyph_atlas_pages().back()->written();
  const Region& g = diff.compare(scene(true), W, H, {});
  ASSERT_TRUE(glyph_atlas_pages().size() > pages || glyph_atlas_pages().back()->written() > grown)
      << "the new letters were placed in the atlas this frame";
  ASSERT_FALSE(g.all);
  const float hola = sans()->width("Hola", size);
  EXPECT_TRUE(touches(g, {20 + 8 + static_cast<int>(hola) + 2, 300, 220, 340})) << "the new letters";
  EXPECT_FALSE(touches(g, {20, 20, 20 + static_cast<int>(sans()->width("Lumarest", 32)), 20 + 40}))
      << "the title did not change";
  EXPECT_FALSE(touches(g, {20, 200, 400, 290})) << "nor the background away from the new text";
}

namespace {
// The alpha a list's textured quads leave over nothing, each blended over those before it, in a
// w x h buffer with its top-left at (ox, oy) in the list's pixels. The quads map texels to pixels
// one to one.
std::vector<int> coverage(const DrawList& dl, float ox, float oy, int w, int h) {
  std::vector<double> a(static_cast<std::size_t>(w) * h, 0.0);
  const auto& v = dl.vertices();
  const auto& ix = dl.indices();
  for (const DrawCmd& c : dl.commands()) {
    if (!c.texture) continue;
    for (std::uint32_t i = c.first_index; i + 6 <= c.first_index + c.index_count; i += 6) {
      float x0 = 1e9f, y0 = 1e9f, u0 = 1e9f, v0 = 1e9f, x1 = -1e9f;
      for (std::uint32_t k = i; k < i + 6; ++k) {
        const auto& p = v[ix[k]];
        x0 = std::min(x0, p.pos.x), y0 = std::min(y0, p.pos.y), x1 = std::max(x1, p.pos.x);
        u0 = std::min(u0, p.uv.x), v0 = std::min(v0, p.uv.y);
      }
      float y1 = -1e9f;
      for (std::uint32_t k = i; k < i + 6; ++k) y1 = std::max(y1, v[ix[k]].pos.y);
      const int tx = static_cast<int>(std::lround(u0 * c.texture->width()));
      const int ty = static_cast<int>(std::lround(v0 * c.texture->height()));
      for (int y = 0; y < static_cast<int>(std::lround(y1 - y0)); ++y)
        for (int x = 0; x < static_cast<int>(std::lround(x1 - x0)); ++x) {
          const int px = static_cast<int>(std::lround(x0 - ox)) + x, py = static_cast<int>(std::lround(y0 - oy)) + y;
          if (px < 0 || py < 0 || px >= w || py >= h) continue;
          double s = alpha(*c.texture, tx + x, ty + y) / 255.0;
          double& d = a[static_cast<std::size_t>(py) * w + px];
          d = s + d * (1 - s);
        }
    }
  }
  std::vector<int> out;
  for (double d : a) out.push_back(static_cast<int>(std::lround(d * 255)));
  return out;
}

std::size_t quad_count(const DrawList& dl) {
  std::size_t n = 0;
  for (const DrawCmd& c : dl.commands())
    if (c.texture) n += c.index_count / 6;
  return n;
}
}  // namespace

// A run of glyphs on whole pixels is one quad from a picture of them, which shows what its glyphs
// drawn one by one show; a run a list would not put on whole pixels, or draws through a material,
// keeps a quad a glyph.
TEST(GlyphRuns, ARunIsOneQuadShowingWhatItsGlyphsShow) {
  ASSERT_TRUE(sans()->valid());
  const std::string words = "Mejorar · Ímpetu";
  DrawList one;
  sans()->draw(one, {40, 20}, words, 17, Color(1, 1, 1, 1), 2, Color(0, 0, 0, 1));
  EXPECT_EQ(quad_count(one), 2u) << "the outline's run and the letters' run";
  // The same glyphs one by one: half a pixel to the right, where no run is pictured.
  DrawList each;
  each.push_transform(Transform2D::translation({0.5f, 0}));
  sans()->draw(each, {40, 20}, words, 17, Color(1, 1, 1, 1), 2, Color(0, 0, 0, 1));
  each.pop_transform();
  ASSERT_GT(quad_count(each), 20u);
  const auto a = coverage(one, 0, 0, 300, 60), b = coverage(each, 0.5f, 0, 300, 60);
  int worst = 0, inked = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    worst = std::max(worst, std::abs(a[i] - b[i]));
    inked += a[i] > 0;
  }
  EXPECT_GT(inked, 200);
  EXPECT_LE(worst, 1) << "the picture holds the glyphs' coverage blended as their quads would be";

  auto quads_under = [&](const std::function<void(DrawList&)>& set) {
    DrawList dl;
    set(dl);
    sans()->draw(dl, {40, 20}, words, 17, Color(1, 1, 1, 1));
    return quad_count(dl);
  };
  EXPECT_EQ(quads_under([](DrawList& dl) { dl.push_transform(Transform2D::translation({3, 7})); }), 1u);
  EXPECT_GT(quads_under([](DrawList& dl) { dl.push_transform(Transform2D::translation({0.25f, 0})); }), 10u);
  EXPECT_GT(quads_under([](DrawList& dl) { dl.push_transform(Transform2D::scaling({2, 2})); }), 10u);
  EXPECT_GT(quads_under([](DrawList& dl) { dl.push_material(std::make_shared<Material>()); }), 10u);
}

// The runs' room, once full, leaves new runs glyph by glyph until it starts again between frames
// (not sooner than a while after it last did); starting again is a change of the page for what was
// drawn from it, and a new epoch.
TEST(GlyphRuns, AFullRoomStartsAgainBetweenFramesAfterAWhile) {
  ASSERT_TRUE(sans()->valid());
  auto quads_of_text = [](const std::string& s) {
    DrawList dl;
    sans()->draw(dl, {0, 0}, s, 40, Color(1, 1, 1, 1));
    return quad_count(dl);
  };
  for (int i = 0; i < 600; ++i) run_pictures_new_frame();  // a while since any start
  int n = 0;
  while (quads_of_text("n" + std::to_string(n)) == 1u && n < 100000) ++n;
  ASSERT_LT(n, 100000) << "the room fills";
  const std::string late = "n" + std::to_string(n);
  EXPECT_GT(quads_of_text(late), 1u);
  const std::uint64_t epoch = run_pictures_epoch();
  TexturePtr page;
  {
    DrawList dl;
    sans()->draw(dl, {0, 0}, "n0", 40, Color(1, 1, 1, 1));
    for (const DrawCmd& c : dl.commands())
      if (c.texture) page = c.texture;
  }
  ASSERT_TRUE(page);
  const std::uint64_t shown = page->revision();
  run_pictures_new_frame();
  EXPECT_EQ(run_pictures_epoch(), epoch + 1);
  EXPECT_GT(page->revision(), shown) << "what was drawn from the old pictures is drawn again";
  EXPECT_EQ(quads_of_text(late), 1u);
  // Full again at once: it waits before starting again.
  int m = 0;
  while (quads_of_text("m" + std::to_string(m)) == 1u && m < 100000) ++m;
  for (int i = 0; i < 100; ++i) run_pictures_new_frame();
  EXPECT_EQ(run_pictures_epoch(), epoch + 1);
  EXPECT_GT(quads_of_text("m" + std::to_string(m)), 1u);
  for (int i = 0; i < 600; ++i) run_pictures_new_frame();
  EXPECT_EQ(run_pictures_epoch(), epoch + 2);
}

// Effects drawn under a private X server (Xvfb, Mesa): a material, a particle burst, a lit
// normal-mapped picture, the bloom pass (drawn whole, and in part over the last frame) and an
// off-screen 3D view of a lit box, sampled pixel by pixel; the frame is also saved as render_fx.png
// for a look.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>

#include "../mismo_cuadro.h"
#include "platform/core/log.h"
#include "platform/core/loop.h"
#include "platform/fx/lights2d.h"
#include "platform/gfx/damage.h"
#include "platform/gfx/renderer.h"
#include "platform/fx/nodes.h"
#include "platform/fx/particles.h"
#include "platform/fx/shaders.h"
#include "platform/fx/view2d.h"
#include "platform/fx/view3d.h"
#include "platform/ui/tree.h"
#include "platform/ui/virtual_display.h"
#include "platform/ui/window.h"

using namespace platform;
using namespace platform::fx;
using gfx::Color;
using gfx::DrawList;
using gfx::Image;
using gfx::Texture;

namespace {

class RenderFx : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!ui::VirtualDisplay::available()) return;
    display_ = ui::VirtualDisplay::start(640, 480).release();
    if (!display_) return;
    setenv("SDL_VIDEODRIVER", "x11", 1);
    ui::WindowSettings ws;
    ws.width = 320;
    ws.height = 240;
    ws.resizable = false;
    ws.vsync = false;
    window_ = ui::Window::open(ws).release();
  }
  static void TearDownTestSuite() {
    delete window_;
    window_ = nullptr;
    // The display stays up until the process ends: GL and X libraries may still touch their
    // connection from exit handlers, and a server gone before them makes Xlib end the process
    // with an error. The server is told to quit when its parent exits.
  }
  void SetUp() override {
    if (!ui::VirtualDisplay::available()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_NE(display_, nullptr) << "Xvfb did not start";
    ASSERT_NE(window_, nullptr) << "no GL window on the virtual display";
  }
  static Image draw(const DrawList& dl) {
    window_->render(dl, Color(0, 0, 0, 1));
    Image img = window_->capture();
    window_->present();
    return img;
  }
  static ui::VirtualDisplay* display_;
  static ui::Window* window_;
};
ui::VirtualDisplay* RenderFx::display_ = nullptr;
ui::Window* RenderFx::window_ = nullptr;

float lum(Color c) {
  return (c.r + c.g + c.b) / 3.f;
}

}  // namespace

TEST_F(RenderFx, MaterialsAndEveryShaderCompile) {
  Image red(8, 8, Color(1, 0, 0, 1));
  auto tex = Texture::from_image(red);
  auto grey = material("escala_grises");
  auto round = material("redondeo");
  round->set("tam", gfx::Vec2(80, 80));
  round->set("radio", 30.f);
  DrawList dl;
  dl.push_material(grey);
  dl.texture_rect(tex, {{0, 0}, {40, 40}});
  dl.pop_material();
  dl.push_material(round);
  dl.texture_rect(tex, {{100, 0}, {80, 80}});
  dl.pop_material();
  Image img = draw(dl);
  Color g = img.get_pixel(20, 20);
  EXPECT_NEAR(g.r, 0.3f, 0.03f);
  EXPECT_NEAR(g.g, 0.3f, 0.03f) << "red turned grey";
  EXPECT_GT(img.get_pixel(140, 40).r, 0.95f);
  EXPECT_LT(img.get_pixel(102, 2).r, 0.05f) << "the rounded corner is cut";

  // Every shader of the library compiles (a failed one would fall back to the plain shader and
  // be logged; here a failure shows as the renderer refusing its program).
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(LMR_SOURCE_ROOT) / "shaders")) {
    if (e.path().extension() != ".frag") continue;
    auto m = material(e.path().stem().string());
    ASSERT_TRUE(m);
    EXPECT_NE(window_->renderer().program_for(*m->shader), nullptr) << e.path().filename();
  }
}

TEST_F(RenderFx, EverySurfaceShaderCompiles) {
  std::vector<std::string> logged;
  set_log_sink([&](std::string_view line) { logged.emplace_back(line); });
  View3D v(16, 16);
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(LMR_SOURCE_ROOT) / "shaders")) {
    if (e.path().extension() != ".frag3d") continue;
    auto m = Material3D::from_shader(e.path().stem().string());
    ASSERT_TRUE(m);
    v.instances = {{Mesh::quad({1, 1}), m, glm::mat4(1)}};
    v.render_now(window_->renderer());
  }
  set_log_sink(nullptr);
  for (const auto& l : logged) ADD_FAILURE() << l;
}

TEST_F(RenderFx, ParticleBurstLightsItsSurroundings) {
  Particles p(7);
  p.amount = 60;
  p.lifetime = 1.f;
  p.one_shot = true;
  p.explosiveness = 1.f;
  p.spread = 180.f;
  p.speed = {40, 60};
  p.quad_size = {6, 6};
  p.color = Color(1, 0.6f, 0.2f, 1);
  p.blend = gfx::BlendMode::Add;
  p.set_position({160, 120});
  p.set_emitting(true);
  for (int i = 0; i < 30; ++i) p.update(1.0 / 60);
  DrawList dl;
  p.draw(dl);
  Image img = draw(dl);
  int lit_ring = 0;
  for (int a = 0; a < 360; a += 3) {
    float r = 25.f;
    Color c = img.get_pixel(160 + int(r * std::cos(a * 0.01745f)), 120 + int(r * std::sin(a * 0.01745f)));
    if (c.r > 0.3f) ++lit_ring;
  }
  EXPECT_GT(lit_ring, 10) << "the particles have flown out about 25 px";
  EXPECT_LT(lum(img.get_pixel(160, 120)), 0.5f) << "and left the centre";
  EXPECT_LT(lum(img.get_pixel(10, 10)), 0.01f);
}

TEST_F(RenderFx, LitPictureFollowsItsNormalMap) {
  Image diffuse(64, 64, Color(0.8f, 0.8f, 0.8f, 1));
  Image normals(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)  // left half faces left, right half faces right
      normals.set_pixel(x, y, x < 32 ? Color(0.15f, 0.5f, 0.65f, 1) : Color(0.85f, 0.5f, 0.65f, 1));
  LitPicture pic;
  pic.diffuse = Texture::from_image(diffuse);
  pic.normal_map = Texture::from_image(normals, gfx::TextureFilter::Nearest);
  pic.specular = Color(0, 0, 0, 1);
  PointLight2D light;
  light.position = {260, 100};
  light.radius = 400;
  light.height = 40;
  light.energy = 1.5f;
  LitPicture flat = pic;
  flat.normal_map = nullptr;
  flat.material = nullptr;
  PointLight2D other = light;
  other.layer = 2;  // not on the pictures' layer
  DrawList dl;
  draw_lit(dl, pic, {{100, 68}, {64, 64}}, std::span(&light, 1), Color(0.1f, 0.1f, 0.1f, 1));
  draw_lit(dl, flat, {{20, 68}, {64, 64}}, std::span(&other, 1), Color(0.1f, 0.1f, 0.1f, 1));
  Image img = draw(dl);
  float left = lum(img.get_pixel(110, 100)), right = lum(img.get_pixel(154, 100));
  EXPECT_GT(right, left + 0.2f) << "the half that faces the light is brighter";
  EXPECT_NEAR(lum(img.get_pixel(50, 100)), 0.08f, 0.03f) << "a light of another layer does not reach";
}

TEST_F(RenderFx, BloomPassSpreadsBrightParts) {
  auto scene = [](DrawList& dl) {
    dl.rect({{0, 0}, {320, 240}}, Color(0.05f, 0.05f, 0.05f, 1));
    dl.rect({{150, 110}, {20, 20}}, Color(1, 1, 1, 1));
    dl.rect({{60, 30}, {20, 20}}, Color(1, 1, 1, 1));  // off the middle: the glow must land on it
  };
  DrawList plain;
  scene(plain);
  Image without = draw(plain);
  PostPass pp;
  pp.material()->set("bloom", 1.0f);
  pp.material()->set("umbral", 0.6f);
  DrawList with;
  scene(with);
  pp.draw(with, {320, 240});
  Image bloomed = draw(with);
  float before = lum(without.get_pixel(176, 120)), after = lum(bloomed.get_pixel(176, 120));
  EXPECT_LT(before, 0.06f);
  EXPECT_GT(after, before + 0.05f) << "light spills past the bright square";
  EXPECT_LT(lum(bloomed.get_pixel(10, 10)), 0.1f) << "dark parts stay dark";
  EXPECT_GT(lum(bloomed.get_pixel(82, 40)), lum(without.get_pixel(82, 40)) + 0.05f) << "glow beside the top square";
  EXPECT_LT(lum(bloomed.get_pixel(82, 200)), lum(without.get_pixel(82, 200)) + 0.02f) << "and not mirrored below";

  // Saturation and contrast.
  DrawList colour;
  colour.rect({{0, 0}, {320, 240}}, Color(0.8f, 0.2f, 0.2f, 1));
  pp.use_bloom(false);
  pp.material()->set("saturacion", 0.f);
  pp.draw(colour, {320, 240});
  Color c = draw(colour).get_pixel(100, 100);
  EXPECT_NEAR(c.r, c.g, 0.02f) << "no saturation: grey";
  pp.enabled = false;
  DrawList off;
  off.rect({{0, 0}, {320, 240}}, Color(0.8f, 0.2f, 0.2f, 1));
  pp.draw(off, {320, 240});
  EXPECT_GT(draw(off).get_pixel(100, 100).r, 0.75f) << "a scene may turn the pass off";
}

// The glow of a scene turned over, left to right or top to bottom, is the glow turned over, within
// a step of rounding, drawn whole or over a picture kept apart: the glow's two small copies of the
// screen lie side by side in one picture, so a tap that strays from its copy into the other, or a
// copy made a texel off, glows one side of the screen differently from the other. Bright parts
// touch the edges; the dim patch glows only through the far copy's mean.
TEST_F(RenderFx, TheGlowOfASceneTurnedOverIsItsGlowTurnedOver) {
  struct Box {
    int x, y, w, h;
    Color c;
  };
  const Box boxes[] = {
      {0, 100, 12, 12, Color(1, 1, 1, 1)},            // on the left edge
      {300, 20, 20, 40, Color(1, 0.7f, 0.2f, 1)},     // on the right edge
      {200, 228, 16, 12, Color(0.3f, 1, 1, 1)},       // on the bottom edge
      {40, 150, 80, 60, Color(0.5f, 0.45f, 0.3f, 1)}, // dim
      {150, 0, 8, 8, Color(1, 0.4f, 1, 1)},           // on the top edge
  };
  const int w = 320, h = 240;
  gfx::Renderer& r = window_->renderer();
  PostPass pp;
  pp.material()->set("bloom", 0.8f);
  auto scene = [&](bool across, bool down) {
    DrawList dl;
    dl.rect({{0, 0}, {float(w), float(h)}}, Color(0.06f, 0.05f, 0.08f, 1));
    for (const Box& b : boxes)
      dl.rect({{float(across ? w - b.x - b.w : b.x), float(down ? h - b.y - b.h : b.y)}, {float(b.w), float(b.h)}},
              b.c);
    pp.draw(dl, {float(w), float(h)});
    return dl;
  };
  for (bool kept : {false, true}) {
    auto frame = [&](bool across, bool down) {
      if (!kept) return draw(scene(across, down));
      gfx::FrameDiff diff;
      r.render_changes(scene(across, down), w, h, Color(0, 0, 0, 1), diff);
      Image img = window_->capture();
      window_->present();
      return img;
    };
    Image plain = frame(false, false);
    ASSERT_EQ(plain.width(), w);
    EXPECT_GT(lum(plain.get_pixel(14, 106)), 0.09f) << "the glow spills past the square on the edge";
    EXPECT_GT(lum(plain.get_pixel(80, 180)), 0.47f) << "and over the dim patch";
    for (auto [across, down] : {std::pair{true, false}, std::pair{false, true}}) {
      SCOPED_TRACE(std::string(kept ? "over a picture kept apart, " : "drawn whole, ") +
                   (across ? "left to right" : "top to bottom"));
      Image turned = frame(across, down);
      float worst = 0;
      int wx = -1, wy = -1;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          Color a = plain.get_pixel(x, y), b = turned.get_pixel(across ? w - 1 - x : x, down ? h - 1 - y : y);
          float d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
          if (d > worst) worst = d, wx = x, wy = y;
        }
      EXPECT_LE(worst * 255.f, 2.5f) << "at " << wx << "," << wy;
    }
  }
}

// A frame drawn in part over the last one, glow included, must come out as the same list drawn
// whole, pixel for pixel: the part drawn again has to hold every pixel the glow of what changed
// reaches. A dim change glows by itself nowhere, yet beside a bright part it still moves the glow
// around it: the far copy of the screen averages it with its bright neighbour.
// With the glow brought up to date only now and then, a frame between shows the change at once
// with the last glow added, and the next frame that brings the glow up to date, with nothing else
// changed, is the frame drawn whole; after it nothing is left to draw.
TEST_F(RenderFx, GlowDrawnInPartIsTheGlowDrawnWhole) {
  struct Case {
    const char* what;
    Color dot;         // added over the scene, moving between the two frames
    bool bright_part;  // a white square beside the dot's path
  };
  const Case cases[] = {
      {"a bright dot moving", Color(1, 1, 1, 1), false},
      {"a dim dot moving on the dark", Color(0.4f, 0.3f, 0.1f, 1), false},
      {"a dim dot moving beside a bright part", Color(0.4f, 0.3f, 0.1f, 1), true},
  };
  gfx::Renderer& r = window_->renderer();
  const double interval_before = r.pass_interval, time_before = r.time;
  int w = 320, h = 240;
  auto differing = [](const Image& a, const Image& b, int& fx, int& fy) {
    int differ = 0;
    fx = fy = -1;
    for (int y = 0; y < b.height(); ++y)
      for (int x = 0; x < b.width(); ++x) {
        Color p = a.get_pixel(x, y), q = b.get_pixel(x, y);
        if (p.r != q.r || p.g != q.g || p.b != q.b) {
          if (!differ) fx = x, fy = y;
          ++differ;
        }
      }
    return differ;
  };
  for (bool held : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (held ? ", the glow held back a frame" : ", the glow made every frame"));
      r.pass_interval = held ? 0.05 : 0.0;
      r.time = 10.0;
      PostPass pp;
      pp.material()->set("bloom", 1.0f);
      auto scene = [&](float x) {
        DrawList dl;
        dl.rect({{0, 0}, {320, 240}}, Color(0.06f, 0.05f, 0.08f, 1));
        if (c.bright_part) dl.rect({{150, 100}, {24, 24}}, Color(1, 1, 1, 1));
        dl.push_blend(gfx::BlendMode::Add);
        dl.rect({{x, 104}, {10, 10}}, c.dot);
        dl.pop_blend();
        pp.draw(dl, {320, 240});
        return dl;
      };
      gfx::FrameDiff diff;
      r.render_changes(scene(110), w, h, Color(0, 0, 0, 1), diff);
      r.time += 1.0 / 60;
      const gfx::Region& part = r.render_changes(scene(124), w, h, Color(0, 0, 0, 1), diff);
      ASSERT_FALSE(part.all) << "the second frame is drawn in part";
      EXPECT_EQ(r.passes_current(), !held);
      Image in_part = window_->capture();
      Image between = in_part;
      if (held) {
        r.time += 3.0 / 60;
        EXPECT_FALSE(r.render_changes(scene(124), w, h, Color(0, 0, 0, 1), diff).empty())
            << "the frame that brings the glow up to date draws";
        EXPECT_TRUE(r.passes_current());
        in_part = window_->capture();
        r.time += 1.0 / 60;
        EXPECT_TRUE(r.render_changes(scene(124), w, h, Color(0, 0, 0, 1), diff).empty()) << "nothing is left to draw";
      }
      diff.forget();
      r.render_changes(scene(124), w, h, Color(0, 0, 0, 1), diff);
      Image whole = window_->capture();
      ASSERT_EQ(in_part.width(), whole.width());
      int fx, fy;
      int differ = differing(in_part, whole, fx, fy);
      EXPECT_EQ(differ, 0) << "pixels unlike the frame drawn whole, the first at " << fx << ", " << fy;
      if (held) {
        // The frame between shows the dot where it now is (where it was, the last glow lingers).
        Color p = between.get_pixel(129, 109), q = whole.get_pixel(129, 109);
        EXPECT_LT(std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b), 0.2f);
      }
    }
  r.pass_interval = interval_before;
  r.time = time_before;
}

// A frame drawn in part draws each command once, whatever the number of the region's rectangles it
// reaches, cutting its triangles at their edges: a turned gradient, a stretched checker under a
// clip and a fan of triangles come out as in the frame drawn whole, within the rounding of the cut.
TEST_F(RenderFx, ACommandOverManyRectanglesIsOneCallDrawingWhatTheWholeFrameDraws) {
  gfx::Renderer& r = window_->renderer();
  const int w = 320, h = 240;
  Image checker(8, 8, Color(0, 0, 0, 1));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if ((x + y) % 2) checker.set_pixel(x, y, Color(0.9f, 0.6f, 0.2f, 1));
  auto tex = Texture::from_image(checker);
  auto scene = [&](float shift) {
    DrawList dl;
    const Vec2 c(160, 120);
    Vec2 pts[4];
    const Vec2 half[4] = {{-190, -130}, {190, -130}, {190, 130}, {-190, 130}};
    for (int i = 0; i < 4; ++i) {
      const float a = 0.35f;
      pts[i] = c + Vec2(half[i].x * std::cos(a) - half[i].y * std::sin(a), half[i].x * std::sin(a) + half[i].y * std::cos(a));
    }
    const Color cols[4] = {Color(1, 0, 0, 1), Color(0, 1, 0, 1), Color(0, 0, 1, 0.6f), Color(1, 1, 0, 0.8f)};
    dl.polygon(pts, cols);
    dl.end_element();
    dl.push_clip({{20, 30}, {270, 170}});
    dl.texture_rect(tex, {{-10, 0}, {340, 240}}, Color(1, 1, 1, 0.7f));
    dl.pop_clip();
    dl.circle({150, 110}, 90, Color(0.2f, 0.8f, 0.9f, 0.5f), true, 40);
    dl.end_element();
    // What moves: four dots far apart, one rectangle each.
    for (Vec2 at : {Vec2(30, 30), Vec2(270, 40), Vec2(40, 190), Vec2(260, 200)}) {
      dl.rect({at + Vec2(shift, 0), {8, 8}}, Color(1, 1, 1, 1));
      dl.end_element();
    }
    return dl;
  };
  gfx::FrameDiff diff;
  r.render_changes(scene(0), w, h, Color(0, 0, 0, 1), diff);
  r.reset_stats();
  const gfx::Region& part = r.render_changes(scene(3), w, h, Color(0, 0, 0, 1), diff);
  ASSERT_FALSE(part.all);
  ASSERT_GE(part.rects.size(), 4u);
  // Three commands (the gradient, the checker, the circle with the dots) and the clear.
  EXPECT_LE(r.stats().draw_calls, 4) << "a call per command, not per rectangle";
  Image in_part = window_->capture();
  diff.forget();
  r.render_changes(scene(3), w, h, Color(0, 0, 0, 1), diff);
  Image whole = window_->capture();
  window_->present();
  const PixelesDistintos d = pixeles_distintos(in_part, whole);
  EXPECT_EQ(d.cuantos, 0) << "pixels unlike the frame drawn whole, the first at " << d.x << ", " << d.y;
}

// The glow drawn into a target of its own, where no picture below is kept apart (the copies are
// made from a copy of the framebuffer, as on hardware that draws every frame whole), is the glow
// the window shows over its kept picture, within a step of rounding: copies made the wrong way up,
// or from the wrong part of the framebuffer, light the wrong side of a bright part.
TEST_F(RenderFx, TheGlowDrawnIntoATargetIsTheGlowOnTheWindow) {
  const int w = 320, h = 240;
  gfx::Renderer& r = window_->renderer();
  PostPass pp;
  pp.material()->set("bloom", 0.8f);
  DrawList dl;
  dl.rect({{0, 0}, {float(w), float(h)}}, Color(0.06f, 0.05f, 0.08f, 1));
  dl.rect({{20, 30}, {24, 20}}, Color(1, 1, 1, 1));            // near the top left corner
  dl.rect({{250, 190}, {24, 30}}, Color(1, 0.6f, 0.2f, 1));    // low on the right
  dl.rect({{120, 60}, {70, 50}}, Color(0.5f, 0.45f, 0.3f, 1));  // dim: glows through the far copy only
  pp.draw(dl, {float(w), float(h)});
  gfx::FrameDiff diff;
  r.render_changes(dl, w, h, Color(0, 0, 0, 1), diff);
  Image shown = window_->capture();
  window_->present();
  auto target = r.create_target(w, h);
  r.render_to(*target, dl, Color(0, 0, 0, 1));
  Image apart = r.read_target(*target);
  ASSERT_EQ(apart.width(), shown.width());
  ASSERT_EQ(apart.height(), shown.height());
  EXPECT_GT(lum(shown.get_pixel(48, 40)), 0.12f) << "the glow spills past the white square";
  EXPECT_GT(lum(shown.get_pixel(150, 85)), 0.5f) << "and over the dim patch";
  float worst = 0;
  int wx = -1, wy = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Color a = shown.get_pixel(x, y), b = apart.get_pixel(x, y);
      float d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
      if (d > worst) worst = d, wx = x, wy = y;
    }
  EXPECT_LE(worst * 255.f, 2.5f) << "at " << wx << "," << wy;
}

TEST_F(RenderFx, OffscreenViewsOfALitBoxWithShadow) {
  auto& r = window_->renderer();
  View3D v(160, 120, 4);
  v.camera.position = {3, 3, 4};
  v.camera.target = {0, 0.3f, 0};
  v.camera.fov = 50;
  v.environment.background = {0, 0, 0, 0};
  v.environment.ambient = glm::vec3(0.15f);
  v.environment.tonemap = Tonemap::Aces;
  v.sun.direction = {-0.3f, -1.f, -0.2f};
  v.sun.shadows = true;
  v.sun.energy = 1.6f;
  auto red = std::make_shared<Material3D>();
  red->albedo = {0.9f, 0.1f, 0.1f, 1};
  red->roughness = 0.6f;
  auto floor_mat = std::make_shared<Material3D>();
  floor_mat->albedo = {0.8f, 0.8f, 0.8f, 1};
  v.instances.push_back({Mesh::box({1, 1, 1}), red, glm::translate(glm::mat4(1), {0, 0.5f, 0})});
  v.instances.push_back({Mesh::plane({6, 6}), floor_mat, glm::mat4(1)});
  v.update_mode = UpdateMode::Once;
  int drawn = 0;
  auto conn = v.drawn.connect([&] { ++drawn; });
  v.render(r);
  v.render(r);
  EXPECT_EQ(drawn, 1) << "once means once";
  EXPECT_EQ(v.update_mode, UpdateMode::Disabled);
  Image img = v.read_back(r);
  ASSERT_EQ(img.width(), 160);

  auto top = v.project({0, 1.f, 0});
  auto side = v.project({0, 0.5f, 0.5f});
  ASSERT_TRUE(top && side);
  Color t = img.get_pixel(int(top->x), int(top->y) + 2), s = img.get_pixel(int(side->x), int(side->y));
  EXPECT_GT(t.r, t.g + 0.3f) << "the box is red";
  EXPECT_GT(lum(t), lum(s)) << "its top faces the sun";
  auto shade = v.project({0.35f, 0.f, 0.2f});  // under the box's shadow (the sun leans -x)
  auto open = v.project({1.2f, 0.f, 1.4f});    // open floor
  ASSERT_TRUE(shade && open);
  Color sh = img.get_pixel(int(shade->x), int(shade->y)), op = img.get_pixel(int(open->x), int(open->y));
  EXPECT_GT(lum(op), lum(sh) + 0.1f) << "the box casts a shadow";
  EXPECT_LT(img.get_pixel(2, 2).a, 0.05f) << "transparent background";

  // Glow: an over-bright emissive quad spreads light onto the dark around it.
  View3D g(96, 96, 2);
  g.camera.position = {0, 0, 3};
  g.camera.fov = 40;
  g.environment.background = {0, 0, 0, 1};
  auto hot = std::make_shared<Material3D>();
  hot->lit = false;
  hot->albedo = {1, 1, 1, 1};
  hot->emission = {2, 2, 1};
  g.instances.push_back({Mesh::quad({0.3f, 0.3f}), hot, glm::mat4(1)});
  g.render_now(r);
  Image plain = g.read_back(r);
  g.environment.glow = true;
  g.environment.glow_intensity = 1.5f;
  g.render_now(r);
  Image glowing = g.read_back(r);
  auto edge = g.project({0.3f, 0, 0});
  ASSERT_TRUE(edge);
  EXPECT_LT(lum(plain.get_pixel(int(edge->x), 48)), 0.02f);
  EXPECT_GT(lum(glowing.get_pixel(int(edge->x), 48)), 0.05f) << "light spills past the quad";
  EXPECT_GT(glowing.get_pixel(48, 48).r, 0.95f);
  EXPECT_LT(lum(glowing.get_pixel(2, 2)), 0.02f) << "far corners stay dark";

  // Surface shaders of their own: a card face with rounded corners, and the showcase table.
  View3D cv(64, 96);
  cv.camera.position = {0, 0, 2.2f};
  cv.camera.fov = 45;
  cv.sun.direction = {0, 0, -1};
  cv.environment.ambient = glm::vec3(0.4f);
  auto face = Material3D::from_shader("carta3d");
  ASSERT_TRUE(face);
  face->set("textura", Texture::from_image(Image(8, 8, Color(0.2f, 0.3f, 0.9f, 1))));
  face->set("esquina", 0.12f);
  cv.instances.push_back({Mesh::quad({0.63f, 0.88f}), face, glm::mat4(1)});
  auto table = Material3D::from_shader("mesa_menu");
  ASSERT_TRUE(table);
  table->set("textura", Texture::from_image(Image(8, 8, Color(0.1f, 0.8f, 0.1f, 1))));
  cv.instances.push_back({Mesh::quad({0.3f, 0.3f}), table, glm::translate(glm::mat4(1), {0, -0.6f, 0})});
  cv.render_now(r);
  Image card = cv.read_back(r);
  auto mid = cv.project({0, 0, 0}), corner = cv.project({0.31f, 0.43f, 0}), tab = cv.project({0, -0.6f, 0});
  ASSERT_TRUE(mid && corner && tab);
  Color m = card.get_pixel(int(mid->x), int(mid->y));
  EXPECT_GT(m.b, m.r + 0.3f) << "the card's picture, lit";
  EXPECT_LT(card.get_pixel(int(corner->x), int(corner->y)).a, 0.05f) << "its corner is rounded away";
  Color tc = card.get_pixel(int(tab->x), int(tab->y));
  EXPECT_GT(tc.g, tc.r + 0.3f) << "the table shader drew its picture";

  // Composited in 2D through its texture, and a 2D view read back.
  View2D v2(32, 32);
  v2.content = [](DrawList& dl) { dl.rect({{0, 0}, {16, 32}}, Color(0, 1, 0, 1)); };
  v2.render(r);
  Image two = v2.read_back(r);
  EXPECT_GT(two.get_pixel(4, 16).g, 0.95f);
  EXPECT_LT(two.get_pixel(28, 16).a, 0.05f);
  DrawList dl;
  dl.texture_rect(v.texture(), {{0, 0}, {160, 120}});
  dl.texture_rect(v2.texture(), {{200, 0}, {32, 32}});
  Image screen = draw(dl);
  Color on_screen = screen.get_pixel(int(top->x), int(top->y) + 2);
  EXPECT_NEAR(on_screen.r, t.r, 0.05f) << "the texture shows the same picture, the right way up";
  EXPECT_GT(screen.get_pixel(204, 16).g, 0.95f);
  gfx::save_image(screen, "render_fx.png");
}

TEST_F(RenderFx, EffectNodesInTheTree) {
  Loop::get().reset();
  Loop::get().set_manual_clock(true);
  ui::SceneTree::reset();
  ui::SceneTree::get().set_viewport_size(window_->size());
  auto& root = ui::SceneTree::get().root();
  auto& box = root.add<View3DNode>(80, 60, 2);
  box.set_rect({{10, 10}, {80, 60}});
  box.view.camera.position = {0, 0, 3};
  box.view.environment.background = {0, 0, 1, 1};
  auto red = std::make_shared<Material3D>();
  red->lit = false;
  red->albedo = {1, 0, 0, 1};
  box.view.instances.push_back({Mesh::box({1, 1, 1}), red, glm::mat4(1)});
  auto& sparks = root.add<ParticlesNode>();
  sparks.set_position({200, 120});
  sparks.particles.amount = 30;
  sparks.particles.lifetime = 1.f;
  sparks.particles.one_shot = true;
  sparks.particles.explosiveness = 1.f;
  sparks.particles.quad_size = {12, 12};
  sparks.particles.set_emitting(true);
  auto& post = root.add<PostFxNode>();
  post.set_rect({{0, 0}, window_->size()});
  post.pass.use_bloom(false);
  post.pass.material()->set("tinte", glm::vec3(1, 1, 0.5f));
  Image grey(16, 16, Color(0.8f, 0.8f, 0.8f, 1));
  auto& lit = root.add<LitPictureNode>();
  lit.set_rect({{240, 180}, {64, 48}});
  lit.picture.diffuse = Texture::from_image(grey);
  lit.picture.specular = Color(0, 0, 0, 1);
  lit.ambient = Color(0.05f, 0.05f, 0.05f, 1);
  auto& lamp = root.add<Light2DNode>();
  lamp.set_position({300, 190});
  lamp.light.radius = 60;
  lamp.light.height = 20;
  lamp.light.energy = 1.2f;
  Loop::get().step(1.0 / 60);
  EXPECT_EQ(Light2DNode::lights().size(), 1u);
  EXPECT_EQ(sparks.particles.active_count(), 30) << "the tree advances the particles";
  EXPECT_EQ(sparks.particles.transform.origin, gfx::Vec2(200, 120)) << "from the node's place";

  DrawList dl;
  ui::SceneTree::get().draw(dl);
  Image img = draw(dl);
  Color centre = img.get_pixel(50, 40), bg = img.get_pixel(14, 14);
  EXPECT_GT(centre.r, 0.9f) << "the 3D view is shown in its node";
  EXPECT_LT(centre.g, 0.1f);
  EXPECT_GT(bg.b, 0.4f);
  EXPECT_LT(bg.b, 0.6f) << "under the post layer's tint";
  EXPECT_GT(img.get_pixel(200, 120).r, 0.9f) << "the particles are drawn where the node is";
  EXPECT_GT(lum(img.get_pixel(298, 192)), lum(img.get_pixel(244, 224)) + 0.3f) << "lit near the lamp, dark away";
  lamp.queue_free();
  Loop::get().step(1.0 / 60);
  EXPECT_TRUE(Light2DNode::lights().empty()) << "a freed light shines no more";
  ui::SceneTree::reset();
}

// With the glow brought up to date now and then, it is brought up to date on the first frame of each
// span of the interval counted from time 0, however the last one came: what steps on a clock of the
// same rate changes on that frame too and is drawn with it, never on a frame of its own before it
// (which would draw that change twice, once straight onto the window and once more for the glow).
TEST_F(RenderFx, TheGlowIsMadeOnTheFramesAClockOfItsRateSteps) {
  gfx::Renderer& r = window_->renderer();
  const double interval_before = r.pass_interval, time_before = r.time;
  r.pass_interval = 0.05;
  PostPass pp;
  pp.material()->set("bloom", 1.0f);
  auto scene = [&](int frame, double t) {
    DrawList dl;
    dl.rect({{0, 0}, {320, 240}}, Color(0.06f, 0.05f, 0.08f, 1));
    // Something that changes every frame (a sheen), and a square stepping 20 times a second; both
    // dim, and added, so that the glow they move stays near them.
    dl.push_blend(gfx::BlendMode::Add);
    dl.rect({{140.f + static_cast<float>(frame % 3), 110}, {4, 4}}, Color(0.5f, 0.4f, 0.2f, 1));
    const float step = static_cast<float>(std::fmod(std::floor(t * 20 + 1e-4), 8.0));
    dl.rect({{160, 108}, {8, 8}}, Color(0.1f + 0.05f * step, 0.2f, 0.4f, 1));
    dl.pop_blend();
    pp.draw(dl, {320, 240});
    return dl;
  };
  gfx::FrameDiff diff;
  double last_step = -1;
  int steps = 0;
  for (int f = 0; f < 30; ++f) {
    // The first frame (drawn whole, the glow made) lies a frame past a step of the clock.
    r.time = 10.0 + (f + 1) / 60.0;
    const double step = std::floor(r.time * 20 + 1e-4);
    const gfx::Region& part = r.render_changes(scene(f, r.time), 320, 240, Color(0, 0, 0, 1), diff);
    if (f > 0) ASSERT_FALSE(part.all) << "frame " << f << " is drawn in part";
    if (f > 0 && step != last_step) {
      ++steps;
      EXPECT_TRUE(r.passes_current()) << "frame " << f << ", where the clock steps, brings the glow up to date";
    } else if (f > 0) {
      EXPECT_FALSE(r.passes_current()) << "frame " << f << " holds the glow back";
    }
    last_step = step;
  }
  EXPECT_GE(steps, 9);
  r.pass_interval = interval_before;
  r.time = time_before;
}

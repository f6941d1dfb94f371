// Drawing under a private X server (Xvfb, Mesa): a small scene of the tree with text, a rounded
// style box with border and shadow, a picture and a gradient polygon, saved as PNG and sampled;
// render targets and materials that read the screen behind them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

#include "platform/core/loop.h"
#include "platform/core/paths.h"
#include "platform/gfx/font.h"
#include "platform/ui/button.h"
#include "platform/ui/containers.h"
#include "platform/ui/label.h"
#include "platform/ui/line_edit.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/tree.h"
#include "platform/ui/virtual_display.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window.h"

using namespace platform;
using namespace platform::gfx;
using namespace platform::ui;

namespace {
constexpr Color CLEAR{0.1f, 0.1f, 0.2f, 1.f};

class UiRender : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!VirtualDisplay::available()) return;
    display_ = VirtualDisplay::start(640, 480).release();
    if (!display_) return;
    setenv("SDL_VIDEODRIVER", "x11", 1);
    WindowSettings ws;
    ws.width = 320;
    ws.height = 240;
    ws.resizable = false;
    ws.vsync = false;
    window_ = Window::open(ws).release();
  }
  static void TearDownTestSuite() {
    SceneTree::reset();
    delete window_;
    window_ = nullptr;
    // The display stays up until the process ends: GL and X libraries may still touch their
    // connection from exit handlers, and a server gone before them makes Xlib end the process
    // with an error. The server is told to quit when its parent exits.
  }
  void SetUp() override {
    if (!VirtualDisplay::available()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_NE(display_, nullptr) << "Xvfb did not start";
    ASSERT_NE(window_, nullptr) << "no GL window on the virtual display";
    Loop::get().reset();
    Loop::get().set_manual_clock(true);
    SceneTree::reset();
    SceneTree::get().set_viewport_size(window_->size());
  }
  static VirtualDisplay* display_;
  static Window* window_;
};
VirtualDisplay* UiRender::display_ = nullptr;
Window* UiRender::window_ = nullptr;

float dist(Color a, Color b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}
}  // namespace

TEST_F(UiRender, SceneWithTextStyleBoxImageAndGradient) {
  auto& root = SceneTree::get().root();
  auto& panel = root.add<Panel>();
  panel.style.bg = Color(0.9f, 0.2f, 0.2f);
  panel.style.set_border(4).set_radius(16);
  panel.style.border_color = Color(1, 1, 0);
  panel.style.shadow_color = Color(0, 0, 0, 0.8f);
  panel.style.shadow_size = 8;
  panel.style.shadow_offset = {6, 6};
  panel.set_rect({{20, 20}, {120, 80}});

  Image checker(2, 2, Color(1, 1, 1));
  checker.set_pixel(1, 0, Color(0, 0, 0));
  checker.set_pixel(0, 1, Color(0, 0, 0));
  auto tex = Texture::from_image(checker, TextureFilter::Nearest);
  auto font = Font::load({"assets/fonts/albert-sans-wght.woff2"}, {.weight = 700});
  ASSERT_TRUE(font->valid());
  auto& art = root.add<Control>();
  art.set_rect({{0, 0}, {320, 240}});
  art.mouse_filter = MouseFilter::Ignore;
  float text_w = font->width("Lumarest", 32);
  art.on_draw = [&](Control&, DrawList& dl) {
    dl.texture_rect(tex, {{180, 20}, {40, 40}});
    Vec2 tri[3] = {{180, 120}, {300, 120}, {240, 220}};
    Color cols[3] = {Color(1, 0, 0), Color(0, 1, 0), Color(0, 0, 1)};
    dl.polygon(tri, cols);
    font->draw(dl, {20, 150}, "Lumarest", 32, Color(1, 1, 1), 2, Color(0, 0, 0));
  };
  Loop::get().step(1.0 / 60);

  auto dir = std::filesystem::temp_directory_path() / ("lmr_render_" + std::to_string(getpid()));
  std::string shot = (dir / "escena.png").string();
  ASSERT_TRUE(window_->save_screenshot(shot, CLEAR));
  std::filesystem::copy_file(shot, "render_escena.png", std::filesystem::copy_options::overwrite_existing);
  auto img = load_image_file(shot);
  ASSERT_TRUE(img);
  ASSERT_EQ(img->width(), 320);
  ASSERT_EQ(img->height(), 240);
  auto px = [&](int x, int y) { return img->get_pixel(x, y); };

  EXPECT_LT(dist(px(80, 60), Color(0.9f, 0.2f, 0.2f)), 0.05f) << "fill";
  EXPECT_LT(dist(px(22, 60), Color(1, 1, 0)), 0.05f) << "left border";
  EXPECT_LT(dist(px(80, 98), Color(1, 1, 0)), 0.05f) << "bottom border";
  EXPECT_LT(dist(px(21, 21), CLEAR), 0.05f) << "the rounded corner leaves the background";
  EXPECT_LT(px(80, 104).b, CLEAR.b - 0.05f) << "shadow below the box";
  EXPECT_LT(dist(px(4, 60), CLEAR), 0.02f) << "nothing left of the box";

  EXPECT_GT(px(190, 30).r, 0.95f);
  EXPECT_LT(px(210, 30).r, 0.05f);
  EXPECT_LT(px(190, 50).r, 0.05f);
  EXPECT_GT(px(210, 50).g, 0.95f);

  Color near_red = px(192, 123), near_green = px(288, 123), near_blue = px(240, 212);
  EXPECT_GT(near_red.r, 0.7f);
  EXPECT_GT(near_green.g, 0.7f);
  EXPECT_GT(near_blue.b, 0.7f);
  Color mid = px(240, 150);
  EXPECT_TRUE(mid.r > 0.15f && mid.g > 0.15f && mid.b > 0.15f) << "colours blend inside";

  int bright = 0, dark_outline = 0, outside = 0, gaps = 0;
  float lh = font->line_height(32);
  for (int y = 150; y < 150 + static_cast<int>(lh); ++y)
    for (int x = 20; x < 20 + static_cast<int>(text_w); ++x) {
      Color c = px(x, y);
      if (c.r > 0.8f && c.g > 0.8f && c.b > 0.8f) ++bright;
      if (c.r < 0.05f && c.b < 0.05f) ++dark_outline;
      if (dist(c, CLEAR) < 0.05f) ++gaps;
    }
  for (int y = 150; y < 150 + static_cast<int>(lh); ++y)
    for (int x = 24 + static_cast<int>(text_w); x < 175; ++x)
      if (px(x, y).r > 0.5f) ++outside;
  EXPECT_GT(bright, 150) << "the text is drawn";
  EXPECT_GT(dark_outline, 80) << "with its outline";
  EXPECT_GT(gaps, text_w * lh * 0.3f) << "glyph shapes, not filled boxes";
  EXPECT_EQ(outside, 0) << "and nowhere past its measured width";
  std::filesystem::remove_all(dir);
}

TEST_F(UiRender, TargetsMaterialsAndScreenCopies) {
  Renderer& r = window_->renderer();
  auto target = r.create_target(64, 32);
  DrawList off;
  off.rect({{0, 0}, {16, 16}}, Color(1, 0, 0));
  r.render_to(*target, off, Color(0, 0, 1, 1));
  Image back = r.read_target(*target);
  ASSERT_EQ(back.width(), 64);
  EXPECT_GT(back.get_pixel(4, 4).r, 0.95f) << "top-left stays top-left";
  EXPECT_GT(back.get_pixel(40, 24).b, 0.95f);

  // The target's picture drawn as a texture, a tinted material and an inverting screen reader.
  auto tint = Material::make(Shader::make("tinte", R"(
uniform vec4 u_tint;
void main() { frag_color = texture(u_texture, v_uv) * u_tint; }
)"));
  tint->set("u_tint", Color(0, 1, 0, 1));
  auto invert = Material::make(Shader::make("invertir", R"(
void main() { frag_color = vec4(vec3(1.0) - texture(u_screen, screen_uv()).rgb, 1.0); }
)"));
  invert->reads_screen = true;
  invert->screen_mipmaps = true;
  auto bad = Material::make(Shader::make("roto", "void main() { this is not glsl }"));
  DrawList dl;
  dl.texture_rect(target->texture(), {{0, 0}, {64, 32}});
  dl.push_material(tint);
  dl.rect({{100, 0}, {20, 20}}, Color(1, 1, 1));
  dl.pop_material();
  dl.rect({{200, 0}, {40, 40}}, Color(1, 1, 1));
  dl.push_material(invert);
  dl.rect({{220, 0}, {40, 40}}, Color(1, 1, 1));
  dl.pop_material();
  dl.push_material(bad);  // falls back to the plain shader
  dl.rect({{0, 100}, {10, 10}}, Color(1, 1, 1));
  dl.pop_material();
  // A view drawn from a callback in the middle of the frame leaves the rest of the frame intact.
  auto inner_target = r.create_target(8, 8);
  dl.callback([&](Renderer& rr) {
    DrawList inner;
    for (int i = 0; i < 50; ++i) inner.rect({{0, 0}, {8, 8}}, Color(0, 0, 1));
    rr.render_to(*inner_target, inner, Color(0, 0, 0, 1));
  });
  dl.rect({{80, 200}, {20, 20}}, Color(1, 0, 1));
  dl.texture_rect(inner_target->texture(), {{120, 200}, {20, 20}});
  dl.push_modulate(Color(3, 3, 3, 1));  // tints above 1 brighten
  dl.rect({{40, 200}, {20, 20}}, Color(0.25f, 0.25f, 0.25f));
  dl.pop_modulate();
  dl.push_blend(BlendMode::Add);
  dl.rect({{0, 200}, {20, 20}}, Color(0.5f, 0, 0));
  dl.rect({{0, 200}, {20, 20}}, Color(0.5f, 0, 0));
  dl.pop_blend();
  window_->render(dl, Color(0, 0, 0, 1));
  Image img = window_->capture();
  ASSERT_FALSE(img.empty());
  EXPECT_GT(img.get_pixel(4, 4).r, 0.95f);
  EXPECT_GT(img.get_pixel(40, 24).b, 0.95f);
  Color t = img.get_pixel(110, 10);
  EXPECT_TRUE(t.g > 0.95f && t.r < 0.05f) << "named uniform reached the shader";
  EXPECT_LT(img.get_pixel(230, 20).r, 0.05f) << "white behind becomes black";
  EXPECT_GT(img.get_pixel(250, 20).r, 0.95f) << "black behind becomes white";
  EXPECT_GT(img.get_pixel(5, 105).r, 0.95f);
  EXPECT_NEAR(img.get_pixel(10, 210).r, 1.0f, 0.02f) << "additive blend sums";
  EXPECT_NEAR(img.get_pixel(50, 210).g, 0.75f, 0.02f);
  EXPECT_EQ(img.get_pixel(90, 210), Color(1, 0, 1, 1));
  EXPECT_GT(img.get_pixel(130, 210).b, 0.95f);
  EXPECT_GE(r.stats().screen_copies, 1);
  window_->present();
}

// Each picture finished for another draw of the frame to read is one pass in the renderer's
// stats; drawing straight on the window is none.
TEST_F(UiRender, PassesCountWhatLaterDrawsRead) {
  window_->set_partial_frames(false);
  Renderer& r = window_->renderer();
  auto a = r.create_target(32, 32), b = r.create_target(16, 16);
  auto reader = Material::make(Shader::make("lector", R"(
void main() { frag_color = texture(u_screen, screen_uv()); }
)"));
  reader->reads_screen = true;
  DrawList plain;
  plain.rect({{0, 0}, {32, 32}}, Color(1, 0, 0));
  struct Case {
    const char* what;
    int passes;
    std::function<void(DrawList&)> frame;
  };
  const Case cases[] = {
      {"shapes on the window", 0, [&](DrawList& dl) { dl.rect({{0, 0}, {40, 40}}, Color(0, 1, 0)); }},
      {"a view drawn into a target", 1,
       [&](DrawList& dl) {
         dl.offscreen_callback([&](Renderer& rr) { rr.render_to(*a, plain); });
         dl.texture_rect(a->texture(), {{0, 0}, {32, 32}});
       }},
      {"a copy of the screen and a blit", 2,
       [&](DrawList& dl) {
         dl.rect({{0, 0}, {40, 40}}, Color(0, 1, 0));
         dl.callback([&](Renderer& rr) {
           rr.copy_current_to(*a);
           rr.blit(*a, *b);
         });
       }},
      {"two shapes reading the screen", 2,
       [&](DrawList& dl) {
         dl.push_material(reader);
         dl.rect({{0, 0}, {20, 20}}, Color(1, 1, 1));
         dl.pop_material();
         dl.rect({{30, 0}, {20, 20}}, Color(0, 0, 1));
         dl.push_material(reader);
         dl.rect({{60, 0}, {20, 20}}, Color(1, 1, 1));
         dl.pop_material();
       }},
  };
  for (const Case& c : cases) {
    DrawList dl;
    c.frame(dl);
    r.reset_stats();
    window_->render(dl, CLEAR);
    EXPECT_EQ(r.stats().passes, c.passes) << c.what;
    window_->present();
  }
  window_->set_partial_frames(true);
}

TEST_F(UiRender, MultisampledFramesKeepTheirOrientation) {
  window_->set_partial_frames(false);  // drawing in part, a window is never multisampled
  window_->set_msaa(4);
  int drawn = 0;
  auto c = SceneTree::get().frame_drawn.connect([&] { ++drawn; });
  auto& root = SceneTree::get().root();
  auto& red = root.add<ColorRect>(Color(1, 0, 0));
  red.set_rect({{0, 0}, {40, 20}});
  auto& disc = root.add<Control>();
  disc.on_draw = [](Control&, DrawList& dl) { dl.circle({200, 150}, 30, Color(0, 1, 0), false); };
  window_->draw_frame(CLEAR);
  EXPECT_EQ(drawn, 1);
  window_->render(
      [] {
        DrawList dl;
        SceneTree::get().draw(dl);
        return dl;
      }(),
      CLEAR);
  Image img = window_->capture();
  window_->set_msaa(0);
  window_->set_partial_frames(true);
  ASSERT_FALSE(img.empty());
  EXPECT_GT(img.get_pixel(5, 5).r, 0.95f) << "top-left stays top-left";
  EXPECT_LT(dist(img.get_pixel(5, 230), CLEAR), 0.02f);
  EXPECT_GT(img.get_pixel(200, 150).g, 0.95f);
  // The disc's rim is smoothed: some pixels between background and green.
  int between = 0;
  for (int x = 165; x < 235; ++x) {
    float g = img.get_pixel(x, 150 - 21).g;
    if (g > 0.15f && g < 0.85f) ++between;
  }
  EXPECT_GT(between, 0);
  window_->present();
}

// Materials share their shader's program, which keeps uniform values from draw to draw: a material
// that leaves a uniform unset draws with its starting value (the source's initialiser, or zero),
// whatever the material drawn before it set. It used to take the last material's value.
TEST_F(UiRender, AMaterialLeavingAUniformUnsetDrawsWithItsStartingValue) {
  auto shader = Shader::make("mezcla", R"(
uniform vec4 u_add;
uniform float u_scale = 0.5;
void main() { frag_color = vec4(vec3(u_scale) + u_add.rgb, 1.0); }
)");
  auto sets = Material::make(shader), leaves = Material::make(shader), one = Material::make(shader);
  sets->set("u_add", Color(0, 0.5f, 0, 0));
  sets->set("u_scale", 0.f);
  one->set("u_scale", 0.25f);
  DrawList dl;
  float x = 0;
  for (const MaterialPtr& m : {sets, leaves, sets, one}) {  // squares 30 px apart, in this order
    dl.push_material(m);
    dl.rect({{x, 0}, {20, 20}}, Color(1, 1, 1));
    dl.pop_material();
    x += 30;
  }
  window_->render(dl, Color(0, 0, 0, 1));
  Image img = window_->capture();
  window_->present();
  auto near = [&](int x, float r, float g, float b) {
    Color c = img.get_pixel(x, 10);
    return std::abs(c.r - r) < 0.02f && std::abs(c.g - g) < 0.02f && std::abs(c.b - b) < 0.02f;
  };
  EXPECT_TRUE(near(10, 0, 0.5f, 0)) << "the material's own values";
  EXPECT_TRUE(near(40, 0.5f, 0.5f, 0.5f)) << "the initialiser, and zero";
  EXPECT_TRUE(near(70, 0, 0.5f, 0));
  EXPECT_TRUE(near(100, 0.25f, 0.25f, 0.25f)) << "its own value, and zero for the other";
}

TEST_F(UiRender, FilterChangesReachTheGpuCopy) {
  Image bw(2, 1, Color(0, 0, 0));
  bw.set_pixel(1, 0, Color(1, 1, 1));
  auto tex = Texture::from_image(bw, TextureFilter::Nearest);
  auto shot = [&] {
    DrawList dl;
    dl.texture_rect(tex, {{0, 0}, {40, 20}});
    window_->render(dl, Color(0, 0, 0, 1));
    Image img = window_->capture();
    window_->present();
    return img.get_pixel(18, 10).r;
  };
  EXPECT_LT(shot(), 0.05f);
  tex->filter = TextureFilter::Linear;
  float blended = shot();
  EXPECT_GT(blended, 0.2f);
  EXPECT_LT(blended, 0.6f);
}

TEST_F(UiRender, WidgetsDrawTheirStates) {
  auto& root = SceneTree::get().root();
  auto& col = root.add<VBoxContainer>();
  col.set_rect({{10, 10}, {300, 220}});
  col.separation = 6;
  auto& row = col.add<HBoxContainer>();
  auto& play = row.add<Button>("Jugar");
  auto& off = row.add<Button>("Cerrado");
  off.set_disabled(true);
  auto& check = row.add<CheckBox>("Sí");
  check.set_pressed(true);
  auto& field = col.add<LineEdit>();
  field.placeholder = "Nombre…";
  auto& rich = col.add<RichTextLabel>("[b]Ímpetu[/b] [color=#5fd4ff]gana[/color] ✔");
  rich.fit_content = true;
  auto& slider = col.add<Slider>();
  slider.set_value(70);
  auto& label = col.add<Label>("Cada turno roba una carta y juega hasta dos unidades.");
  label.autowrap = true;
  label.max_lines = 1;
  label.ellipsis = true;
  Loop::get().step(1.0 / 60);
  Loop::get().step(1.0 / 60);
  ASSERT_TRUE(window_->save_screenshot("render_widgets.png", CLEAR));
  auto img = load_image_file("render_widgets.png");
  ASSERT_TRUE(img);
  // The tick of the checked box is gold; the slider's fill reaches past its middle.
  Rect cb = check.global_rect();
  int gold = 0;
  for (int y = static_cast<int>(cb.top()); y < static_cast<int>(cb.bottom()); ++y)
    for (int x = static_cast<int>(cb.left()); x < static_cast<int>(cb.left() + 20); ++x) {
      Color c = img->get_pixel(x, y);
      if (c.r > 0.9f && c.g > 0.7f && c.b < 0.5f) ++gold;
    }
  EXPECT_GT(gold, 10);
  Rect sr = slider.global_rect();
  Color fill = img->get_pixel(static_cast<int>(sr.left() + sr.size.x * 0.5f), static_cast<int>(sr.center().y));
  EXPECT_GT(fill.r, 0.6f);
  EXPECT_GT(play.global_rect().size.x, 40);
}

namespace {
// A window smaller than the design size shows the whole design shrunk, and the pointer's window
// pixels reach what is drawn under them.
TEST_F(UiRender, SmallWindowShowsTheDesignSizeShrunk) {
  SceneTree& t = SceneTree::get();
  t.set_design_size(Vec2{640, 480});  // the 320 x 240 window: half size
  t.set_window_size(window_->size());
  EXPECT_FLOAT_EQ(t.screen_scale, 0.5f);
  EXPECT_EQ(t.viewport_size(), Vec2(640, 480));
  auto& root = t.root();
  auto& corner = root.add<ColorRect>(Color(0, 0, 1));
  corner.set_anchors_preset(Preset::BottomRight);
  corner.set_offsets(-100, -80, 0, 0);
  auto& b = root.add<Button>("x");
  b.set_rect({{400, 100}, {60, 40}});
  int pressed = 0;
  auto c = b.pressed.connect([&] { ++pressed; });
  window_->draw_frame(CLEAR);
  Image img = window_->capture();
  ASSERT_FALSE(img.empty());
  EXPECT_GT(img.get_pixel(300, 220).b, 0.95f) << "the bottom-right corner of the design is the window's";
  EXPECT_LT(img.get_pixel(260, 220).b, 0.5f);
  // A press at window pixel (215, 60) is the design's (430, 120): on the button.
  window_->push_mouse_motion({215, 60});
  window_->push_mouse_button({215, 60}, MouseButton::Left, true);
  window_->push_mouse_button({215, 60}, MouseButton::Left, false);
  window_->poll_events();
  Loop::get().step(1.0 / 60.0);
  EXPECT_EQ(pressed, 1);
  // Larger than the design size, nothing is enlarged; far smaller, it shrinks to half at most;
  // without one, the window's size is the viewport.
  t.set_window_size({800, 600});
  EXPECT_FLOAT_EQ(t.screen_scale, 1.f);
  EXPECT_EQ(t.viewport_size(), Vec2(800, 600));
  t.set_window_size({160, 240});
  EXPECT_FLOAT_EQ(t.screen_scale, 0.5f);
  EXPECT_EQ(t.viewport_size(), Vec2(320, 480));
  t.set_design_size(std::nullopt);
  t.set_window_size(window_->size());
  EXPECT_FLOAT_EQ(t.screen_scale, 1.f);
  EXPECT_EQ(t.viewport_size(), window_->size());
}
}  // namespace

// A box's feather is aa_size wide and straddles its outline, square corners or round: a box on
// whole pixels has crisp straight edges (a square corner repeats its point in the outline, which
// once doubled the feather along the edges beside it).
TEST_F(UiRender, StyleBoxEdgesOnWholePixelsAreCrisp) {
  const Color behind(0.1f, 0.1f, 0.2f, 1.f), fill(0.9f, 0.5f, 0.1f, 1.f);
  struct Case {
    const char* what;
    float radius_tl;
  } cases[] = {{"square corners", 0}, {"one round corner", 12}};
  Renderer& rr = window_->renderer();
  auto target = rr.create_target(100, 80);
  for (const Case& c : cases) {
    StyleBox sb;
    sb.bg = fill;
    sb.radius_tl = c.radius_tl;
    DrawList dl;
    dl.style_box(sb, {{20, 10}, {60, 50}});
    rr.render_to(*target, dl, behind);
    Image img = rr.read_target(*target);
    // Mid-edge pixels on each side: the last one outside and the first one inside.
    const struct {
      int ox, oy, ix, iy;
    } edges[] = {{19, 40, 20, 40}, {80, 40, 79, 40}, {50, 9, 50, 10}, {50, 60, 50, 59}};
    for (const auto& e : edges) {
      EXPECT_LT(dist(img.get_pixel(e.ox, e.oy), behind), 0.02f) << c.what << " outside at " << e.ox << "," << e.oy;
      EXPECT_LT(dist(img.get_pixel(e.ix, e.iy), fill), 0.02f) << c.what << " inside at " << e.ix << "," << e.iy;
    }
  }
}

// Plays n frames of `frame` drawn whole, then drawn in part, and expects each frame's picture to
// be the same both ways, pixel for pixel; how many frames drew only a part of the window.
namespace {
int part_frames_equal_whole(Window& win, const std::function<DrawList(int)>& frame, int n) {
  std::vector<Image> shots[2];
  int drawn_in_part = 0;
  for (int partial = 0; partial < 2; ++partial) {
    win.set_partial_frames(partial == 1);
    win.invalidate();
    for (int f = 0; f < n; ++f) {
      win.render(frame(f), CLEAR);
      if (partial && !win.last_drawn().all) ++drawn_in_part;
      shots[partial].push_back(win.capture());
      win.present();
    }
  }
  for (int f = 0; f < n; ++f) {
    const Image &whole = shots[0][f], &part = shots[1][f];
    EXPECT_EQ(whole.width(), part.width());
    EXPECT_EQ(whole.height(), part.height());
    if (whole.width() != part.width() || whole.height() != part.height()) continue;
    int differ = 0, fx = -1, fy = -1;
    for (int y = 0; y < whole.height(); ++y)
      for (int x = 0; x < whole.width(); ++x)
        if (whole.get_pixel(x, y).to_rgba8() != part.get_pixel(x, y).to_rgba8() && !differ++) fx = x, fy = y;
    EXPECT_EQ(differ, 0) << "frame " << f << ": " << differ << " pixels differ, the first at " << fx << "," << fy;
  }
  return drawn_in_part;
}
}  // namespace

// Frames that draw only what changed, over a stack of translucent flat layers (a veil over the
// window, panels, a bar that ends inside the part drawn again), show what frames drawn whole show,
// pixel for pixel: the layers under the changes are folded into the colour that part is cleared to.
// Squares move inside the panels and across their edges; the panels' tint changes now and then.
TEST(PartialFramesOverLayers, EqualWholeFrames) {
  if (!VirtualDisplay::available()) GTEST_SKIP() << "Xvfb is not installed";
  VirtualWindow vw = open_virtual_window(320, 240);
  ASSERT_TRUE(vw.window) << vw.error;
  Window& win = *vw.window;
  if (!win.partial_frames()) GTEST_SKIP() << "this display swaps whole frames";
  auto frame = [](int f) {
    DrawList dl;
    float tint = f < 12 ? 1.f : f < 24 ? 0.8f : 0.55f;
    dl.rect({{0, 0}, {320, 240}}, Color(0.02f, 0.02f, 0.06f, 0.82f));
    dl.end_element();
    dl.push_modulate(Color(1, 1, 1, tint));
    StyleBox panel;
    panel.bg = Color(0.11f, 0.12f, 0.23f, 0.9f);
    panel.set_border(2).set_radius(8);
    panel.border_color = Color(0.79f, 0.64f, 0.29f);
    dl.style_box(panel, {{10, 10}, {300, 220}});
    dl.end_element();
    StyleBox inner = panel;
    inner.bg = Color(0.3f, 0.1f, 0.2f, 0.45f);
    inner.shadow_size = 6;
    dl.style_box(inner, {{40, 30}, {180, 150}});
    dl.end_element();
    dl.pop_modulate();
    dl.rect({{0, 190}, {133.5f, 17}}, Color(0.2f, 0.7f, 0.4f, 0.3f));
    dl.end_element();
    // Inside the inner panel, across its edge and the outer one's, and over the bar's end.
    const Vec2 at[] = {{80.f + 3 * f, 60}, {200.f + 2 * f, 100}, {290, 20.f + 2 * f}, {120.f + f, 192}};
    for (Vec2 p : at) {
      dl.rect({p, {14, 14}}, Color(0.9f, 0.8f, 0.2f, 0.7f), true);
      dl.end_element();
    }
    return dl;
  };
  const int n = 36;
  EXPECT_GT(part_frames_equal_whole(win, frame, n), n / 2) << "the squares change only part of the window";
}

// Flat fills that a row of the part drawn again crosses (the middles of panels whose sides it
// takes in) come out as in frames drawn whole wherever their sides fall: inside pixels, on their
// centres (half a pixel, where GL's rule picks the side), under a clip that cuts the panel, and
// under a shadow drawn first that reaches into the box. The panels lie on a picture (not flat),
// which they hide while opaque.
TEST(PartialFramesOverLayers, PanelSidesAnywhereEqualWholeFrames) {
  if (!VirtualDisplay::available()) GTEST_SKIP() << "Xvfb is not installed";
  VirtualWindow vw = open_virtual_window(480, 240);
  ASSERT_TRUE(vw.window) << vw.error;
  Window& win = *vw.window;
  if (!win.partial_frames()) GTEST_SKIP() << "this display swaps whole frames";
  struct Panel {
    const char* what;
    Rect box;
    std::optional<Rect> clip;
    Vec2 shadow_offset;
    bool crossed = true;  // squares move across its sides; else one moves inside it only
  } panels[] = {
      {"sides inside pixels", {{20.25f, 20.6f}, {120.3f, 80}}, std::nullopt, {0, 0}},
      {"sides on pixel centres", {{170.5f, 20}, {121, 80.5f}}, std::nullopt, {0, 0}},
      {"cut by a clip", {{160, 125}, {130, 90}}, Rect{{150, 120}, {100.5f, 100}}, {0, 0}},
      {"over its own shadow", {{20, 130}, {120, 80}}, std::nullopt, {5.5f, 5}},
      {"changed only inside", {{330, 20}, {130, 200}}, std::nullopt, {0, 0}, false},
  };
  Image stripes(8, 8, Color(0.3f, 0.2f, 0.1f));
  for (int y = 0; y < 8; ++y) stripes.set_pixel(y, y, Color(0.1f, 0.4f, 0.5f));
  auto backdrop = Texture::from_image(stripes, TextureFilter::Nearest);
  auto frame = [&](int f) {
    DrawList dl;
    dl.texture_rect(backdrop, {{0, 0}, {480, 240}});
    dl.end_element();
    for (const Panel& p : panels) {
      StyleBox sb;
      sb.bg = Color(0.11f, 0.13f, 0.22f, f < 10 ? 1.f : 0.9f);
      sb.set_border(2).set_radius(6);
      sb.border_color = Color(0.79f, 0.64f, 0.29f);
      sb.shadow_color = Color(0, 0, 0, 0.5f);
      sb.shadow_size = 4;
      sb.shadow_offset = p.shadow_offset;
      if (p.clip) dl.push_clip(*p.clip);
      dl.style_box(sb, p.box);
      dl.end_element();
      if (p.clip) dl.pop_clip();
    }
    // Across each panel's left and right sides at its middle height, and one inside it.
    for (const Panel& p : panels) {
      const float y = p.box.pos.y + p.box.size.y * 0.5f - 5;
      std::vector<Vec2> at = {{p.box.pos.x - 14 + f, y}, {p.box.right() - 8 - f, y}, {p.box.pos.x + 40 + 2 * f, y}};
      if (!p.crossed) at = {{p.box.pos.x + 50, p.box.pos.y + 40 + 3 * f}};
      for (Vec2 q : at) {
        dl.rect({q, {10, 10}}, Color(0.9f, 0.8f, 0.2f, 0.7f), true);
        dl.end_element();
      }
    }
    return dl;
  };
  const int n = 20;
  EXPECT_GT(part_frames_equal_whole(win, frame, n), n / 2) << "the squares change only part of the window";
}

// Letters new to the glyph atlas showing up in a window drawn in part: the frame draws again only
// the text that shows them, and the picture it leaves is the one a frame drawn whole makes.
TEST_F(UiRender, NewLettersRedrawOnlyTheirTextAndMatchAWholeFrame) {
  ASSERT_TRUE(window_->partial_frames()) << "the virtual display keeps the window's picture between frames";
  auto font = Font::load({"assets/fonts/albert-sans-wght.woff2"});
  auto& root = SceneTree::get().root();
  auto& panel = root.add<Panel>();
  panel.style.bg = Color(0.2f, 0.5f, 0.3f);
  panel.style.set_radius(10);
  panel.set_rect({{10, 10}, {300, 90}});
  auto& title = root.add<Label>("Lumarest");
  title.font = font;
  title.font_size = 30;
  title.outline_size = 2;
  title.set_rect({{20, 20}, {200, 40}});
  auto& news = root.add<Label>("Hola");
  news.font = font;
  news.font_size = 21;  // a size nothing else here draws at
  news.set_rect({{20, 150}, {280, 30}});
  auto frame = [&] {
    Loop::get().step(1.0 / 60);
    DrawList dl;
    SceneTree::get().draw(dl);
    window_->render(dl, CLEAR);
  };
  frame();
  window_->present();
  frame();
  window_->present();

  const std::uint64_t shown = solid_texture()->revision(), written = solid_texture()->written();
  news.set_text("Hola Ʃʬ ŊŦ");
  frame();
  ASSERT_GT(solid_texture()->written(), written) << "the letters went into the atlas this frame";
  EXPECT_EQ(solid_texture()->revision(), shown);
  const Region drawn = window_->last_drawn();
  Image part = window_->capture();
  window_->present();
  ASSERT_FALSE(drawn.all);
  EXPECT_TRUE(drawn.intersects({80, 150, 200, 180})) << "the new letters";
  EXPECT_FALSE(drawn.intersects({10, 10, 310, 100})) << "the panel and title stayed";

  window_->invalidate();
  frame();
  ASSERT_TRUE(window_->last_drawn().all);
  Image whole = window_->capture();
  window_->present();
  ASSERT_EQ(part.width(), whole.width());
  ASSERT_EQ(part.height(), whole.height());
  const int fresh_x = 20 + static_cast<int>(font->width("Hola ", 21));
  int lit = 0;
  for (int y = 0; y < whole.height(); ++y)
    for (int x = 0; x < whole.width(); ++x) {
      ASSERT_EQ(std::memcmp(part.data() + (static_cast<std::size_t>(y) * part.width() + x) * 4,
                            whole.data() + (static_cast<std::size_t>(y) * whole.width() + x) * 4, 4),
                0)
          << "pixel " << x << "," << y;
      if (x >= fresh_x && y >= 150 && y < 180 && dist(whole.get_pixel(x, y), CLEAR) > 0.6f) ++lit;
    }
  EXPECT_GT(lit, 20) << "the new letters reached the GPU's copy of the atlas";
}

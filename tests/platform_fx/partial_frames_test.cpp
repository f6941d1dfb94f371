// Frames that draw only what changed look exactly like frames drawn whole. One scene full of
// change (tweens, particles, scrolling under a clip, text that changes, a shader that reads the
// screen near itself and one that reads it all, off-screen views, a shader on the clock, things
// shown, hidden and reordered, the bloom pass at strengths that change, drawn over the whole window
// and for a while under a clip, a change of the clear colour) is played twice from the same start
// under a private X server: once with partial frames, once drawn whole, and every frame of the first
// run must equal the second pixel for pixel. Frames drawn in part keep the picture below the bloom
// apart and add the glow to it in a shader where the whole frame blends it: the sums must agree.
// Without the shaders that read the screen, the part drawn again hugs what changed and the glow's
// reach around it instead of whole cells of the grid: played that way too. Specks flickering apart
// make more rectangles than a region keeps, so that neighbours are joined.
#include <gtest/gtest.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/core/loop.h"
#include "platform/fx/nodes.h"
#include "platform/fx/shaders.h"
#include "platform/ui/containers.h"
#include "platform/ui/label.h"
#include "platform/ui/tree.h"
#include "platform/ui/tween.h"
#include "platform/ui/virtual_display.h"
#include "platform/ui/window.h"
#include "window_readback.h"

using namespace platform;
using gfx::Color;
using gfx::Image;
using gfx::Vec2;

namespace {

constexpr int W = 800, H = 500;

// A control that draws through a material over its rectangle.
class Shaded : public ui::Control {
 public:
  explicit Shaded(gfx::MaterialPtr m) {
    draw_material = std::move(m);
    mouse_filter = ui::MouseFilter::Ignore;
  }
  void draw(gfx::DrawList& dl) override { dl.rect({{0, 0}, size()}, Color(1, 1, 1, 1), false); }
};

// Reads the screen 6 pixels to its left and says so.
gfx::MaterialPtr near_reader() {
  auto m = gfx::Material::make(gfx::Shader::make("test_lee_cerca", R"(
void main() {
  vec2 uv = screen_uv() - vec2(6.0, 0.0) / u_viewport;
  vec3 c = texture(u_screen, uv).rgb;
  frag_color = vec4(c.bgr * 0.8 + 0.1, 1.0) * v_color;
}
)"));
  m->reads_screen = true;
  m->screen_reach = 8;
  return m;
}

struct Scene {
  ui::Control* mover = nullptr;
  ui::Label* counter = nullptr;
  ui::ScrollContainer* scroll = nullptr;
  ui::ColorRect* blinker = nullptr;
  ui::ColorRect* swap_a = nullptr;
  fx::CanvasViewNode* spinning = nullptr;
  ui::Control* ripple_ = nullptr;  // reads all of the screen: shown for a few frames only
  ui::ColorRect* spinner = nullptr;
  ui::Control* post_holder = nullptr;
  fx::PostFxNode* post = nullptr;
  std::vector<ui::ColorRect*> specks;
  int frame = 0;
  bool readers = true;  // the shaders that read the screen

  void build(ui::Control& root) {
    auto& bg = root.add<ui::ColorRect>(Color(0.08f, 0.1f, 0.16f, 0.85f));  // the clear colour shows through
    bg.set_anchors_preset(ui::Preset::FullRect);
    auto& panel = root.add<ui::PanelContainer>();
    panel.style.bg = Color(0.2f, 0.25f, 0.4f, 0.9f);
    panel.style.set_border(2).set_radius(8).set_content_margin(6);
    panel.style.border_color = Color(0.8f, 0.65f, 0.3f, 1);
    panel.style.shadow_size = 6;
    panel.set_position({16, 16});
    panel.set_size({150, 90});
    auto& title = panel.add<ui::Label>("Quelmora");
    title.outline_size = 2;

    // A square going back and forth, fading, bright enough to glow.
    auto& m = root.add<ui::ColorRect>(Color(1, 0.95f, 0.7f, 1));
    m.set_position({20, 130});
    m.set_size({28, 28});
    mover = &m;
    auto tw = m.create_tween();
    tw->set_loops();
    auto move = [&m](const float& x) { m.set_position({x, 130}); };
    tw->tween_method<float>(move, 20.f, 330.f, 0.7).set_trans(ui::Trans::Sine);
    tw->parallel().tween_property(&m.modulate.a, 0.4f, 0.7);
    tw->tween_method<float>(move, 330.f, 20.f, 0.6);
    tw->parallel().tween_property(&m.modulate.a, 1.f, 0.6);

    auto& c = root.add<ui::Label>("0");
    c.set_position({200, 20});
    counter = &c;

    // Scrolling text under a clip.
    auto& sc = root.add<ui::ScrollContainer>();
    sc.set_position({200, 50});
    sc.set_size({120, 70});
    sc.show_bars = false;
    auto& col = sc.add<ui::VBoxContainer>();
    for (int i = 0; i < 12; ++i) col.add<ui::Label>("Fila " + std::to_string(i + 1));
    scroll = &sc;

    auto& parts = root.add<fx::ParticlesNode>();
    parts.set_position({340, 250});
    parts.particles.reseed(42);
    parts.particles.amount = 24;
    parts.particles.lifetime = 0.8f;
    parts.particles.spread = 180.f;
    parts.particles.speed = {30, 60};
    parts.particles.quad_size = {5, 5};
    parts.particles.color = Color(1, 0.6f, 0.2f, 1);
    parts.particles.blend = gfx::BlendMode::Add;
    parts.particles.set_emitting(true);

    // Shaders reading the screen: near itself, over the square's path; and all of it.
    if (readers) {
      auto& lens = root.add<Shaded>(near_reader());
      lens.set_position({120, 120});
      lens.set_size({60, 50});
    }
    if (auto ripple = readers ? fx::material("onda") : nullptr) {
      ripple->set("centro", Vec2(60, 250));
      ripple->set("radio", 20.f);
      auto& r = root.add<Shaded>(ripple);
      r.set_position({20, 210});
      r.set_size({80, 80});
      ripple_ = &r;
    }
    if (auto live = fx::material("foil")) {  // on the clock
      auto& l = root.add<Shaded>(live);
      l.set_position({250, 200});
      l.set_size({40, 40});
    }

    // Off-screen views: one spinning every frame, one drawn once.
    auto& v = root.add<fx::CanvasViewNode>(48, 48);
    v.set_position({120, 200});
    v.shown = true;
    auto& s = v.add<ui::ColorRect>(Color(0.3f, 0.9f, 0.5f, 1));
    s.set_position({14, 14});
    s.set_size({20, 20});
    s.pivot = {10, 10};
    spinning = &v;
    spinner = &s;
    auto& once = root.add<fx::CanvasViewNode>(32, 32);
    once.set_position({180, 220});
    once.shown = true;
    once.view.update_mode = fx::UpdateMode::Once;
    once.add<ui::ColorRect>(Color(0.9f, 0.3f, 0.6f, 1)).set_size({32, 32});

    // Shown and hidden; two squares trading places in the drawing order.
    auto& b = root.add<ui::ColorRect>(Color(0.2f, 0.8f, 1, 1));
    b.set_position({350, 20});
    b.set_size({30, 30});
    blinker = &b;
    auto& a = root.add<ui::ColorRect>(Color(1, 0.2f, 0.2f, 0.8f));
    a.set_position({300, 130});
    a.set_size({40, 40});
    swap_a = &a;
    auto& bb = root.add<ui::ColorRect>(Color(0.2f, 1, 0.2f, 0.8f));
    bb.set_position({320, 150});
    bb.set_size({40, 40});

    auto& layer = root.add<ui::CanvasLayer>(90);
    auto& holder = layer.add<ui::Control>();
    holder.set_anchors_preset(ui::Preset::FullRect);
    holder.mouse_filter = ui::MouseFilter::Ignore;
    post_holder = &holder;
    auto& p = holder.add<fx::PostFxNode>();
    p.set_anchors_preset(ui::Preset::FullRect);
    p.pass.material()->set("umbral", 0.6f);
    post = &p;

    // Specks flickering apart from each other over the glow, more of them than the region keeps
    // as rectangles of their own: neighbours are joined.
    auto& over = root.add<ui::CanvasLayer>(95);
    for (int i = 0; i < 96; ++i) {
      auto& k = over.add<ui::ColorRect>(Color(0.5f, 0.45f, 0.6f, 1));
      k.set_position({float(30 + (i % 16) * 47 + (i / 16) * 5), float(300 + (i / 16) * 33)});
      k.set_size({3, 3});
      specks.push_back(&k);
    }
  }

  void step() {
    ++frame;
    if (frame % 7 == 0) counter->set_text(std::to_string(frame * 13));
    scroll->set_scroll_v(float(frame % 40));
    blinker->set_visible(frame % 10 < 6);
    swap_a->z_index = frame % 9 < 4 ? 1 : 0;
    spinner->rotation = frame * 0.15f;
    for (std::size_t i = 0; i < specks.size(); ++i) specks[i]->modulate.a = (frame + i) % 2 ? 1.f : 0.4f;
    if (ripple_) ripple_->set_visible(frame >= 60 && frame < 70);
    // Strengths whose glow falls between the screen's steps, and one that doubles it to 1.
    post->pass.material()->set("bloom", frame < 20 ? 0.5f : frame < 50 ? 0.37f : 0.23f);
    post_holder->clip_contents = frame >= 30 && frame < 40;
  }
};

class PartialFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ui::VirtualDisplay::available()) GTEST_SKIP() << "Xvfb is not installed";
    vw_ = std::make_unique<ui::VirtualWindow>(ui::open_virtual_window(W, H));
    ASSERT_TRUE(vw_->window) << vw_->error;
  }
  void TearDown() override {
    ui::SceneTree::reset();
    vw_.reset();
  }

  // Plays the scene for n frames from its start; each frame's picture, and how many frames drew
  // only a part of the window.
  std::vector<Image> play(bool partial, int n, int& drawn_in_part, bool readers = true,
                          std::vector<bool>* glow_current = nullptr) {
    ui::Window& win = *vw_->window;
    win.set_partial_frames(partial);
    win.invalidate();
    ui::SceneTree::reset();
    Loop::get().reset();
    Loop::get().set_manual_clock(true);
    ui::tree().set_viewport_size({W, H});
    Scene scene;
    scene.readers = readers;
    scene.build(ui::tree().root());
    std::vector<Image> frames;
    drawn_in_part = 0;
    for (int f = 0; f < n; ++f) {
      scene.step();
      Loop::get().step(1.0 / 60.0);
      gfx::DrawList dl;
      ui::tree().draw(dl);
      win.render(dl, f < n / 2 ? Color(0, 0, 0, 1) : Color(0.15f, 0.05f, 0.1f, 1));
      if (!win.last_drawn().all) ++drawn_in_part;
      if (glow_current) glow_current->push_back(win.renderer().passes_current());
      frames.push_back(win.capture());
      win.present();
    }
    return frames;
  }

  std::unique_ptr<ui::VirtualWindow> vw_;
};

TEST_F(PartialFrames, EqualFramesDrawnWhole) {
  if (!vw_->window->partial_frames()) GTEST_SKIP() << "this display swaps whole frames";
  const int n = 90;
  for (bool readers : {true, false}) {
    SCOPED_TRACE(readers ? "with shaders reading the screen" : "without shaders reading the screen");
    int partial = 0, whole = 0;
    // Frames between two that bring the glow up to date add its last picture: the frames that
    // bring it up to date must show all that those between drew.
    std::vector<bool> current;
    std::vector<Image> a = play(true, n, partial, readers, &current);
    std::vector<Image> b = play(false, n, whole, readers);
    EXPECT_EQ(whole, 0);
    EXPECT_GT(partial, n / 3) << "most frames change only part of the window";
    if (!readers) EXPECT_LT(std::count(current.begin(), current.end(), true), n) << "no frame held the glow back";
    ASSERT_EQ(a.size(), b.size());
    for (int f = 0; f < n; ++f) {
      if (!current[static_cast<std::size_t>(f)]) continue;
      ASSERT_EQ(a[f].width(), W);
      ASSERT_EQ(b[f].width(), W);
      int differ = 0, fx = -1, fy = -1;
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
          if (a[f].get_pixel(x, y).to_rgba8() != b[f].get_pixel(x, y).to_rgba8()) {
            if (!differ++) fx = x, fy = y;
          }
      EXPECT_EQ(differ, 0) << "frame " << f << ": " << differ << " pixels differ, the first at " << fx << "," << fy;
    }
  }
}

// What reaches the X window, read back from the X server. With no frame cap, in a run of frames
// that each draw something, a frame is copied there when the next one starts to draw, or when asked
// (show_now): the software renderer's threads draw it in the meantime. After a still frame, and
// under a cap, it is copied at once. Either way each frame reaches the window, where it was drawn.
TEST_F(PartialFrames, EachFrameReachesTheWindow) {
  ui::Window& win = *vw_->window;
  if (!win.partial_frames()) GTEST_SKIP() << "this display swaps whole frames";
  auto shown = [](int x, int y) { return shown_on_window(x, y); };
  // A square in the upper left that changes colour from frame to frame, over black.
  auto frame = [&](Color c) {
    gfx::DrawList dl;
    dl.rect({{20, 30}, {40, 40}}, c, false);
    win.render(dl, Color(0, 0, 0, 1));
    win.present();
  };
  const Color red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1);
  win.set_max_fps(0);
  win.invalidate();
  frame(red);
  win.show_now();
  EXPECT_EQ(shown(40, 50), "255,0,0");
  EXPECT_EQ(shown(300, 200), "0,0,0");
  frame(green);
  EXPECT_FALSE(win.last_drawn().all) << "the square alone is drawn again";
  frame(blue);  // shows green as it starts
  EXPECT_EQ(shown(40, 50), "0,255,0");
  win.show_now();
  EXPECT_EQ(shown(40, 50), "0,0,255");
  EXPECT_EQ(shown(21, 31), "0,0,255") << "the copy is not flipped or moved";
  EXPECT_EQ(shown(18, 28), "0,0,0");
  frame(blue);  // still
  EXPECT_TRUE(win.last_drawn().empty());
  frame(red);
  EXPECT_EQ(shown(40, 50), "255,0,0") << "after a still frame the frame is on the window when present returns";
  win.set_max_fps(1000);
  frame(green);
  EXPECT_EQ(shown(40, 50), "0,255,0") << "under a cap the frame is on the window when present returns";
  win.set_max_fps(0);
}

}  // namespace

namespace {
// The player's smoothing setting asks for samples; a renderer that draws in part keeps doing so.
TEST_F(PartialFrames, SamplesAskedForStillDrawInPart) {
  if (!vw_->window->partial_frames()) GTEST_SKIP() << "this display swaps whole frames";
  vw_->window->set_msaa(2);
  int partial = 0;
  std::vector<Image> a = play(true, 30, partial);
  vw_->window->set_msaa(0);
  EXPECT_GT(partial, 10);
}
}  // namespace

namespace {
// A window drawn in part that grows and then shrinks below its first size: every frame is drawn
// and shown at the window's new size. The kept back buffer used to stay at the first size, so
// growing made the X server refuse the copy to the window and end the program.
TEST(PartialFramesResize, AWindowThatChangesSizeDrawsAtItsNewSize) {
  if (!ui::VirtualDisplay::available()) GTEST_SKIP() << "Xvfb is not installed";
  auto display = ui::VirtualDisplay::start(960, 600);
  ASSERT_TRUE(display);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  ui::WindowSettings ws;
  ws.width = 640;
  ws.height = 400;
  ws.vsync = false;
  auto win = ui::Window::open(ws);
  ASSERT_TRUE(win);
  if (!win->partial_frames()) GTEST_SKIP() << "this display swaps whole frames";
  // A frame with a marker in the lower right corner; the picture it drew.
  auto frame = [&](Color marker) {
    Vec2 d = win->drawable_size();
    gfx::DrawList dl;
    dl.rect({{d.x - 24, d.y - 24}, {24, 24}}, marker, false);
    win->render(dl, Color(0, 0, 0, 1));
    Image img = win->capture();
    win->present();
    return img;
  };
  auto wait_size = [&](Vec2 want) {
    for (int i = 0; i < 300 && win->drawable_size() != want; ++i) {
      win->poll_events();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return win->drawable_size() == want;
  };
  const Color red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1);
  for (int i = 0; i < 3; ++i) frame(red);
  struct Step {
    Vec2 size;
    Color marker;
  } steps[] = {{{960, 600}, green}, {{500, 300}, blue}};
  for (const Step& s : steps) {
    SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), int(s.size.x), int(s.size.y));
    ASSERT_TRUE(wait_size(s.size)) << "the window did not take " << s.size.x << " x " << s.size.y;
    for (int i = 0; i < 3; ++i) {
      Image img = frame(s.marker);
      ASSERT_EQ(img.width(), int(s.size.x));
      ASSERT_EQ(img.height(), int(s.size.y));
      EXPECT_EQ(img.get_pixel(int(s.size.x) - 6, int(s.size.y) - 6).to_rgba8(), s.marker.to_rgba8()) << "frame " << i;
      EXPECT_EQ(img.get_pixel(int(s.size.x) - 40, int(s.size.y) - 40).to_rgba8(), Color(0, 0, 0, 1).to_rgba8());
    }
  }
  // Full screen with no window manager: SDL reports the screen's size while the X server keeps the
  // window at its own. Frames go on (swapped whole where the two differ) instead of ending the
  // program, and drawing in part comes back with the window.
  win->set_mode(ui::WindowMode::Fullscreen);
  if (wait_size({960, 600}))
    for (int i = 0; i < 3; ++i) frame(green);
  win->set_mode(ui::WindowMode::Windowed);
  ASSERT_TRUE(wait_size({500, 300}));
  for (int i = 0; i < 3; ++i) {
    Image img = frame(blue);
    ASSERT_EQ(img.width(), 500);
    EXPECT_EQ(img.get_pixel(494, 294).to_rgba8(), blue.to_rgba8());
  }
  EXPECT_TRUE(win->partial_frames());
  win.reset();
}

// The client asks for 1600 x 900: on a smaller desktop the window opens shrunk to fit it, with the
// same proportions (it used to open at full size with its bottom, JUGAR included, off the screen);
// on a desktop large enough it keeps the size asked.
TEST(WindowOpening, AWindowLargerThanTheDesktopOpensShrunkToFit) {
  if (!ui::VirtualDisplay::available()) GTEST_SKIP() << "Xvfb is not installed";
  struct Case {
    int desk_w, desk_h;
  };
  for (Case c : {Case{1280, 720}, Case{1600, 900}}) {
    SCOPED_TRACE(c.desk_w);
    auto display = ui::VirtualDisplay::start(c.desk_w, c.desk_h);
    ASSERT_TRUE(display);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    ui::WindowSettings ws;
    ws.vsync = false;
    auto win = ui::Window::open(ws);
    ASSERT_TRUE(win);
    Vec2 got = win->size();
    if (c.desk_w >= ws.width) {
      EXPECT_EQ(got, Vec2(ws.width, ws.height));
    } else {
      EXPECT_LE(got.x, c.desk_w);
      EXPECT_LE(got.y, c.desk_h);
      EXPECT_GE(got.x, 0.8f * c.desk_w);
      EXPECT_NEAR(got.x / got.y, 16.f / 9.f, 0.01f);
    }
    win.reset();
  }
}
}  // namespace

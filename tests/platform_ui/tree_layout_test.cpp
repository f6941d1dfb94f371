// Node tree, containers and layout, headless under the manual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/loop.h"
#include "platform/ui/containers.h"
#include "platform/ui/tree.h"
#include "platform/ui/window.h"
#include "ui_fixture.h"

using namespace platform;
using namespace platform::ui;

namespace {
// Cases build a small node tree under the fixture's root, step the loop with frame(), and compare
// rects, draw order or weak handles with values worked out by hand from the 800x600 viewport.
// Controls made by box() have a fixed minimum and size flags, so container results follow from
// those numbers. Container layout is read after a frame, because changes made to a child settle
// there, while anchors are read straight after the viewport changes. Nodes belong to the tree: the
// references that add() returns hold until the node is freed, and cases that free nodes keep weak
// handles instead.
struct UiTree : UiFixture {
  static Control& box(Node& parent, Vec2 min, int hflags = SIZE_FILL, int vflags = SIZE_FILL) {
    auto& c = parent.add<Control>();
    c.custom_minimum_size = min;
    c.size_flags_h = hflags;
    c.size_flags_v = vflags;
    return c;
  }
};
}  // namespace

TEST_F(UiTree, NestedContainersMeasureThenPlace) {
  auto& root = SceneTree::get().root();
  auto& margin = root.add<MarginContainer>();
  margin.set_margins(10, 20, 30, 40);
  margin.set_anchors_preset(Preset::FullRect);
  auto& vb = margin.add<VBoxContainer>();
  vb.separation = 5;
  auto& header = box(vb, {0, 50});
  auto& hb = vb.add<HBoxContainer>();
  hb.size_flags_v = SIZE_EXPAND_FILL;
  hb.separation = 10;
  // Without the expand flag this box keeps its minimum width of 100, but SIZE_FILL still stretches
  // it to the row's full height of 485.
  auto& a = box(hb, {100, 30});
  auto& b = box(hb, {50, 30}, SIZE_EXPAND_FILL);
  auto& c = box(hb, {50, 30}, SIZE_EXPAND_FILL);
  c.stretch_ratio = 3;
  auto& centred = box(hb, {40, 20}, SIZE_SHRINK_CENTER, SIZE_SHRINK_CENTER);
  frame();

  EXPECT_EQ(margin.size(), Vec2(800, 600));
  // The margins run left, top, right, bottom: 800 - 10 - 30 = 760 wide and 600 - 20 - 40 = 540
  // high. Child rects are relative to their parent, so the header below starts at (0, 0) again.
  EXPECT_EQ(vb.rect(), (Rect{{10, 20}, {760, 540}}));
  EXPECT_EQ(header.rect(), (Rect{{0, 0}, {760, 50}}));
  // The row starts after the header and one gap, 50 + 5 = 55, and as the one expanding child takes
  // the remaining 540 - 55 = 485.
  EXPECT_EQ(hb.rect(), (Rect{{0, 55}, {760, 485}}));
  // 760 - 3 gaps - 100 - 40 = 590 shared 1:3 by the expanding boxes.
  EXPECT_EQ(a.rect(), (Rect{{0, 0}, {100, 485}}));
  // The shares are 147.5 and 442.5, and std::round takes halves away from zero, giving 148 and
  // 443. The position of c is therefore built from the measured width of b, not from the unrounded
  // share.
  EXPECT_FLOAT_EQ(b.size().x, std::round(590 * 0.25f));
  EXPECT_FLOAT_EQ(c.size().x, std::round(590 * 0.75f));
  EXPECT_FLOAT_EQ(c.position().x, 100 + 10 + b.size().x + 10);
  EXPECT_EQ(centred.size(), Vec2(40, 20));
  // Centring leaves (485 - 20) / 2 = 232.5, which is placed on the whole pixel below, 232.
  EXPECT_FLOAT_EQ(centred.position().y, std::floor((485 - 20) / 2.f));
  // The whole stack's minimum size is what its children need plus margins and gaps.
  EXPECT_EQ(margin.combined_minimum_size(), Vec2(10 + 100 + 50 + 50 + 40 + 30 + 30, 20 + 50 + 5 + 30 + 40));

  // A minimum above the share keeps the minimum; the other expander takes the rest.
  b.set_custom_minimum_size({400, 30});
  frame();
  // A quarter of 590 is less than the new minimum of 400, so b leaves the sharing with its 400 and
  // c gets 590 - 400 = 190, whatever its stretch ratio.
  EXPECT_FLOAT_EQ(b.size().x, 400);
  EXPECT_FLOAT_EQ(c.size().x, 190);
}

TEST_F(UiTree, GridFlowCentreAndPanel) {
  auto& root = SceneTree::get().root();
  auto& grid = root.add<GridContainer>(2);
  grid.h_separation = grid.v_separation = 2;
  auto& g0 = box(grid, {10, 10});
  box(grid, {30, 5}, SIZE_EXPAND_FILL);
  auto& g2 = box(grid, {20, 8});
  grid.set_size({100, 50});
  frame();
  // Each column is as wide as its widest cell and each row as high as its highest: columns 20 and
  // 30, rows 10 and 8, with one gap of 2 in each direction, so 52 by 20.
  EXPECT_EQ(grid.combined_minimum_size(), Vec2(20 + 2 + 30, 10 + 2 + 8));
  EXPECT_EQ(g0.rect(), (Rect{{0, 0}, {20, 10}}));
  // The second row starts at 10 + 2 = 12 and stays 8 high although the grid is 50 high, because no
  // cell asks to expand vertically.
  EXPECT_EQ(g2.rect(), (Rect{{0, 12}, {20, 8}}));
  // The expanding column takes what the first column and the gap leave: 100 - 20 - 2 = 78.
  EXPECT_FLOAT_EQ(grid.child(1)->as_control()->size().x, 78);

  auto& flow = root.add<FlowContainer>();
  flow.alignment = Alignment::Center;
  flow.h_separation = flow.v_separation = 0;
  for (int i = 0; i < 5; ++i) box(flow, {40, 10});
  flow.set_size({100, 0});
  frame(2);
  // Two boxes take 80 of the 100 and a third would need 120, so five boxes break into lines of 2,
  // 2 and 1.
  EXPECT_EQ(flow.line_count(), 3);
  EXPECT_FLOAT_EQ(flow.child(0)->as_control()->position().x, 10);  // two of 40 centred in 100
  // The last line holds one box and is centred by itself: (100 - 40) / 2 = 30 across, two rows of
  // 10 down.
  EXPECT_EQ(flow.child(4)->as_control()->position(), Vec2(30, 20));
  EXPECT_FLOAT_EQ(flow.combined_minimum_size().y, 30);  // three rows at the width it has now

  auto& centre = root.add<CenterContainer>();
  auto& inner = box(centre, {30, 10});
  centre.set_size({100, 100});
  auto& panel = root.add<PanelContainer>();
  panel.style.set_content_margin(6);
  auto& pin = box(panel, {10, 10});
  frame();
  EXPECT_EQ(inner.position(), Vec2(35, 45));
  // The panel was given no size, so it takes its minimum: the child's 10 plus a content margin of
  // 6 on both sides. The centred box above sits at (100 - 30) / 2 = 35 and (100 - 10) / 2 = 45.
  EXPECT_EQ(panel.size(), Vec2(22, 22));
  EXPECT_EQ(pin.rect(), (Rect{{6, 6}, {10, 10}}));
}

// A row that may stack keeps its children side by side while they fit, becomes a column as wide as
// its widest child when the window narrows, and goes back when it widens; it never asks its parent
// for the row's width.
TEST_F(UiTree, ARowThatMayStackFollowsItsWidth) {
  auto& root = SceneTree::get().root();
  auto& col = root.add<VBoxContainer>();
  col.set_anchors_preset(Preset::FullRect);
  auto& row = col.add<HBoxContainer>();
  row.separation = 10;
  row.stack_when_narrow = true;
  row.size_flags_v = SIZE_EXPAND_FILL;
  auto& list = box(row, {300, 40}, SIZE_EXPAND_FILL, SIZE_EXPAND_FILL);
  auto& side = box(row, {380, 100});
  // Side by side the row needs 300 + 10 + 380 = 690. A width of exactly 690 still fits, with the
  // list at its minimum; at 800 the list expands to 800 - 10 - 380 = 410. At 600 the row stacks:
  // the side box keeps its height of 100 and the list gets 600 - 100 - 10 = 490. The last entry
  // repeats the first, so that the way back from the column is covered too.
  struct {
    float width;
    bool stacked;
    Rect list, side;
  } cases[] = {
      {800, false, {{0, 0}, {410, 600}}, {{420, 0}, {380, 600}}},
      {690, false, {{0, 0}, {300, 600}}, {{310, 0}, {380, 600}}},
      {600, true, {{0, 0}, {600, 490}}, {{0, 500}, {600, 100}}},
      {800, false, {{0, 0}, {410, 600}}, {{420, 0}, {380, 600}}},
  };
  for (auto& c : cases) {
    SceneTree::get().set_viewport_size({c.width, 600});
    frame(2);
    EXPECT_EQ(row.stacked(), c.stacked) << c.width;
    EXPECT_EQ(list.rect(), c.list) << c.width;
    EXPECT_EQ(side.rect(), c.side) << c.width;
    // The minimum is the widest child, 380, even while the row is side by side. Were it 690, the
    // column could not shrink to a window of 600, and the row would not see the width at which it
    // has to stack.
    EXPECT_FLOAT_EQ(col.combined_minimum_size().x, 380) << c.width;
    EXPECT_FLOAT_EQ(col.size().x, c.width) << "the column never grows past the window";
  }
}

TEST_F(UiTree, AnchorsFollowTheViewport) {
  auto& root = SceneTree::get().root();
  auto& corner = root.add<Control>();
  corner.set_size({50, 20});
  // The size is set first because this preset keeps it: the 50x20 box is pinned 8 pixels in from
  // the right and bottom edges, at (742, 572) in an 800x600 viewport.
  corner.set_anchors_preset(Preset::BottomRight, true, 8);
  auto& full = root.add<Control>();
  full.set_anchors_preset(Preset::FullRect);
  frame();
  EXPECT_EQ(corner.rect(), (Rect{{800 - 8 - 50, 600 - 8 - 20}, {50, 20}}));
  SceneTree::get().set_viewport_size({1000, 700});
  // No frame runs between the change of viewport and this read, so anchored rects have to follow
  // at once. The corner moves to (942, 672).
  EXPECT_EQ(corner.rect(), (Rect{{1000 - 8 - 50, 700 - 8 - 20}, {50, 20}}));
  EXPECT_EQ(full.size(), Vec2(1000, 700));
  // Pivoted scale: the global rect grows around the pivot.
  corner.pivot = {25, 10};
  corner.scale = {2, 2};
  // The pivot is the middle of the 50x20 box, so doubling the scale pushes the left edge out by 25
  // and the top by 10: from (942, 672) to (917, 662), with the size going to 100x40.
  EXPECT_EQ(corner.global_rect(), (Rect{{1000 - 8 - 50 - 25, 700 - 8 - 20 - 10}, {100, 40}}));
  // A size that is not one (a window reporting nothing yet, a broken division) counts as empty,
  // so that nothing anchored to it is placed at a position that is not a number.
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  for (Vec2 bad : {Vec2(nan, 700), Vec2(1000, inf), Vec2(-5, 700)}) {
    SceneTree::get().set_viewport_size(bad);
    Vec2 v = SceneTree::get().viewport_size();
    // Both kinds of test are needed: infinity passes v >= 0, and -5 passes isfinite.
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && v.x >= 0 && v.y >= 0) << v.x << "," << v.y;
    Rect r = full.rect();
    EXPECT_TRUE(std::isfinite(r.pos.x) && std::isfinite(r.size.x) && std::isfinite(r.size.y)) << r.size.x;
  }
}

TEST_F(UiTree, DeferredFreeWithWeakHandles) {
  auto& root = SceneTree::get().root();
  auto& other = root.add<Control>();
  other.set_size({50, 50});
  auto& parent = root.add<VBoxContainer>();
  auto& child = parent.add<Control>();
  child.set_custom_minimum_size({50, 50});
  // The two questions a handle answers differ: valid() holds until the node is destroyed, while
  // alive() turns false as soon as the node or an ancestor is queued for deletion.
  Weak<Control> wp(&parent), wc(&child), wo(&other);
  bool exited = false;
  auto conn = child.tree_exiting.connect([&] { exited = true; });

  parent.queue_free();
  parent.queue_free();  // twice is harmless
  EXPECT_TRUE(wp.valid());
  EXPECT_TRUE(parent.is_queued_for_deletion());
  EXPECT_TRUE(child.is_queued_for_deletion());  // "being freed" covers the subtree
  EXPECT_FALSE(wc.alive());
  EXPECT_EQ(SceneTree::get().control_at({1, 1}), &other) << "a node being freed takes no input";
  // The deletion happens in this frame. From here on the references parent and child dangle, so
  // the rest of the case asks the handles, the flag and the root.
  frame();
  EXPECT_FALSE(wp.valid());
  EXPECT_FALSE(wc.valid());
  EXPECT_EQ(wc.get(), nullptr);
  EXPECT_TRUE(exited);
  EXPECT_TRUE(wo.alive());
  EXPECT_EQ(root.child_count(), 1);
}

TEST_F(UiTree, OwnedCoroutinesDieWithTheirNode) {
  auto& root = SceneTree::get().root();
  auto& n = root.add<Node>();
  int steps = 0;
  // The counter comes in as a parameter because a coroutine's frame keeps its parameters, whereas
  // lambda captures stay in the closure object. The loop has no exit of its own, so the work ends
  // when its owner destroys it.
  auto work = [](int& s) -> Task<void> {
    for (;;) {
      co_await Loop::get().next_frame();
      ++s;
    }
  };
  n.spawn(work(steps));
  frame(3);
  EXPECT_EQ(steps, 3);
  n.queue_free();
  frame(3);
  EXPECT_EQ(steps, 4);  // resumed in the frame that freed it, never after
  // Three more frames added one step, not three, and no wait is left behind in the loop that could
  // resume a destroyed coroutine.
  EXPECT_EQ(Loop::get().pending_waits(), 0u);
}

TEST_F(UiTree, SceneChangeKeepsRootSingletons) {
  auto& t = SceneTree::get();
  auto& net = t.root().add<Node>("RedCliente");
  int built = 0;
  // The builder is kept and run later, inside a frame: the current scene is still null just after
  // the call, and reloading runs the same builder again, which is why built reaches 2. It captures
  // built by reference, so that variable must outlive the later runs.
  t.change_scene([&] {
    ++built;
    return std::make_unique<Control>("Menu");
  });
  EXPECT_EQ(t.current_scene(), nullptr);
  frame();
  ASSERT_NE(t.current_scene(), nullptr);
  // The old and the new scene share the name Menu, so a handle to the first instance is what tells
  // a rebuilt scene from one that was kept.
  Weak<Node> first(t.current_scene());
  t.reload_current_scene();
  frame();
  EXPECT_FALSE(first.valid());
  EXPECT_EQ(built, 2);
  EXPECT_EQ(t.root().find("RedCliente"), &net);
  EXPECT_EQ(t.root().find("Menu"), t.current_scene());
  // A path starting with /root resolves from the top whichever node is asked, and ".." climbs to
  // the parent. The first part must match the root's name in full, so "/rootx" finds nothing.
  EXPECT_EQ(t.current_scene()->find("/root/RedCliente"), &net);
  EXPECT_EQ(net.find("../Menu"), t.current_scene());
  EXPECT_EQ(net.find("/rootx/RedCliente"), nullptr);
  EXPECT_EQ(net.find("/root"), &t.root());
}

TEST_F(UiTree, ScenesChangeByRegisteredPath) {
  auto& t = SceneTree::get();
  EXPECT_FALSE(t.change_scene_to("scenes/Nadie"));
  register_scene("scenes/Prueba", [] { return std::make_unique<Control>("Vieja"); });
  register_scene("scenes/Prueba", [] { return std::make_unique<Control>("Prueba"); });  // replaces
  // True means that the path is registered; the scene itself is built in the next frame. The name
  // read afterwards shows that the second registration won.
  EXPECT_TRUE(t.change_scene_to("scenes/Prueba"));
  frame();
  ASSERT_NE(t.current_scene(), nullptr);
  EXPECT_EQ(t.current_scene()->name, "Prueba");
}

TEST_F(UiTree, DrawingSkipsWhatCannotShowAndKeepsChildrenOfNoSize) {
  auto& caja = SceneTree::get().root().add<Control>();
  caja.set_rect({{100, 100}, {400, 300}});
  caja.clip_contents = true;
  std::vector<std::string> drawn;
  // These children get a position but no size, so culling by their rect alone would drop them all.
  // One 20 pixels outside the clipped box must still be drawn, since a hook may paint around its
  // origin; one at 900 in a box 400 wide must not.
  auto punto = [&](const char* name, Vec2 at) {
    auto& c = caja.add<Control>(name);
    c.set_position(at);
    c.on_draw = [&drawn](Control& self, DrawList&) { drawn.push_back(self.name); };
  };
  punto("dentro", {200, 150});
  punto("borde", {-20, 0});
  punto("fuera", {900, 150});
  punto("transparente", {200, 150});
  static_cast<Control*>(caja.find("transparente"))->modulate.a = 0;  // draws nothing that would show
  frame();
  DrawList dl;
  SceneTree::get().draw(dl);
  EXPECT_EQ(drawn, (std::vector<std::string>{"dentro", "borde"}));
}

TEST_F(UiTree, DrawOrderFollowsLayersAndZ) {
  auto& root = SceneTree::get().root();
  std::vector<std::string> order;
  auto make = [&](Node& parent, const std::string& name, int z) -> Control& {
    auto& c = parent.add<Control>(name);
    c.z_index = z;
    c.on_draw = [&order](Control& self, DrawList&) { order.push_back(self.name); };
    return c;
  };
  auto& a = make(root, "a", 0);
  make(a, "a_child", 0);
  make(root, "b", -1);
  auto& layer = root.add<CanvasLayer>(30);
  make(layer, "overlay", 0);
  make(root, "c", 5);
  auto& hidden = make(root, "hidden", 0);
  hidden.hide();
  DrawList dl;
  SceneTree::get().draw(dl);
  // Siblings are sorted by z, with b at -1 before a at 0 and c at 5, and a child follows its
  // parent. The overlay was added before c, yet comes last because its layer is 30. The hidden
  // control does not draw.
  EXPECT_EQ(order, (std::vector<std::string>{"b", "a", "a_child", "c", "overlay"}));
}

TEST_F(UiTree, OffscreenChildrenAreDrawnOnlyByTheirHolder) {
  auto& root = SceneTree::get().root();
  std::vector<std::string> order;
  auto make = [&](Node& parent, const std::string& name, int z) -> Control& {
    auto& c = parent.add<Control>(name);
    c.z_index = z;
    c.on_draw = [&order](Control& self, DrawList&) { order.push_back(self.name); };
    return c;
  };
  auto& holder = make(root, "holder", 0);
  holder.offscreen_children = true;
  holder.set_rect({{100, 100}, {200, 200}});
  auto& inner = make(holder, "inner", 2);
  inner.set_anchors_preset(Preset::FullRect);
  make(inner, "deep", 0);
  make(holder, "under", -1);
  make(root, "beside", 0);
  frame();
  DrawList screen;
  SceneTree::get().draw(screen);
  EXPECT_EQ(order, (std::vector<std::string>{"holder", "beside"})) << "the screen skips the held subtree";
  EXPECT_EQ(SceneTree::get().control_at({150, 150}), &holder) << "the pointer never reaches it";
  EXPECT_EQ(inner.size(), Vec2(200, 200)) << "laid out against the holder all the same";

  order.clear();
  DrawList own;
  SceneTree::get().draw_subtree(holder, own);
  // draw_subtree leaves out the holder itself and orders its children by z: under at -1, then
  // inner at 2 with its own child. The vector was cleared because the same hooks record both
  // drawings.
  EXPECT_EQ(order, (std::vector<std::string>{"under", "inner", "deep"}));
  // The other hooks only record names and add no vertices, so the first vertex in the list comes
  // from this rectangle. In screen coordinates it would be at (100, 100), where the holder stands.
  inner.on_draw = [](Control&, DrawList& dl) { dl.rect({{0, 0}, {1, 1}}, Color(1, 0, 0, 1)); };
  DrawList placed;
  SceneTree::get().draw_subtree(holder, placed);
  ASSERT_FALSE(placed.vertices().empty());
  EXPECT_EQ(placed.vertices()[0].pos, Vec2(0, 0)) << "in the holder's own coordinates, not the screen's";
}

TEST_F(UiTree, HeadlessMainLoopRunsUntilQuit) {
  int frames = 0;
  auto& n = SceneTree::get().root().add<Node>();
  // The third call to process() asks the loop to quit with 7, which run_main_loop returns; the
  // count staying at 3 shows that no further frame was processed. The pointer leads to a local of
  // the case, while the node lasts until TearDown, so no frame may be stepped after the body ends.
  struct Counter : Node {
    int* f;
    explicit Counter(int* f_) : f(f_) { set_process(true); }
    void process(double) override {
      if (++*f == 3) Loop::get().quit(7);
    }
  };
  n.add<Counter>(&frames);
  EXPECT_EQ(Window::current(), nullptr);
  EXPECT_FALSE(save_screenshot("/tmp/no_window.png")) << "no window, no picture";
  MainLoopOptions o;
  o.headless_fps = 200;
  EXPECT_EQ(run_main_loop(nullptr, o), 7);
  EXPECT_EQ(frames, 3);
}

// Input routing (mouse filters, consumption, capture, hover, focus, unhandled input) and tweens
// (timing, easing, chaining, loops, time scale, pause, ownership).
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/loop.h"
#include "platform/ui/containers.h"
#include "platform/ui/tree.h"
#include "platform/ui/tween.h"
#include "ui_fixture.h"

using namespace platform;
using namespace platform::ui;

namespace {
// Shadows the fixture's frame so that a bare frame() runs one frame of 0.1 s. The step lengths the
// tests below pass are in seconds too.
struct UiInputTween : UiFixture {
  static void frame(int n = 1, double dt = 0.1) { UiFixture::frame(n, dt); }
};

// Records what reached it and accepts when told to.
struct Probe : Control {
  // The log is borrowed, not owned. Probes in one test share a single list, so the order of its
  // entries is the order in which the controls were reached.
  explicit Probe(std::string n, std::vector<std::string>* log_, bool accept_ = false)
      : Control(std::move(n)), log(log_), accept(accept_) {}
  std::vector<std::string>* log;
  bool accept;
  Vec2 last_local{-1, -1};
  // Buttons alone are logged, so motion events sent to move the pointer leave no entry. A press of
  // "top" is logged as "top+", its release as "top-".
  void gui_input(const InputEvent& ev) override {
    if (ev.type != InputEvent::Type::MouseButton) return;
    log->push_back(name + (ev.pressed ? "+" : "-"));
    last_local = ev.position;
    if (accept) ev.accept();
  }
};

// Counts the mouse button and key events that no control consumed. It has to opt in through
// set_process_unhandled_input, and it does not accept what it sees. Presses and releases both
// count.
struct Catcher : Node {
  int seen = 0;
  Catcher() : Node("Catcher") { set_process_unhandled_input(true); }
  void unhandled_input(const InputEvent& ev) override {
    if (ev.type == InputEvent::Type::MouseButton || ev.type == InputEvent::Type::Key) ++seen;
  }
};

InputEvent press(Vec2 p) {
  return InputEvent::mouse_button(p, MouseButton::Left, true);
}
InputEvent release(Vec2 p) {
  return InputEvent::mouse_button(p, MouseButton::Left, false);
}
}  // namespace

// The rects are relative to the parent: mid starts at (10,10) and top at (10,10) inside it, so
// top's corner is at (20,20) of the root. A press at (25,25) therefore lies over all three
// controls and is (5,5) for top.
TEST_F(UiInputTween, MouseFiltersDecideWhoSeesAPress) {
  std::vector<std::string> log;
  auto& root = SceneTree::get().root();
  auto& catcher = root.add<Catcher>();
  auto& outer = root.add<Probe>("outer", &log);
  outer.set_rect({{0, 0}, {200, 200}});
  auto& mid = outer.add<Probe>("mid", &log);
  mid.set_rect({{10, 10}, {100, 100}});
  auto& top = mid.add<Probe>("top", &log);
  top.set_rect({{10, 10}, {50, 50}});

  struct Case {
    MouseFilter top_f, mid_f;
    bool top_accepts;
    std::vector<std::string> expect;
    int unhandled;
  };
  const Case cases[] = {
      {MouseFilter::Stop, MouseFilter::Stop, false, {"top+"}, 0},          // stop ends it unaccepted
      {MouseFilter::Pass, MouseFilter::Stop, false, {"top+", "mid+"}, 0},  // pass goes up
      {MouseFilter::Pass, MouseFilter::Pass, false, {"top+", "mid+", "outer+"}, 0},
      {MouseFilter::Pass, MouseFilter::Pass, true, {"top+"}, 0},     // accepting consumes
      {MouseFilter::Ignore, MouseFilter::Stop, false, {"mid+"}, 0},  // ignore is transparent
      {MouseFilter::Ignore, MouseFilter::Ignore, false, {"outer+"}, 0},
  };
  // With outer on Stop, a press that climbs past top and mid still ends there, which is why each
  // row expects no unhandled event.
  outer.mouse_filter = MouseFilter::Stop;
  for (const Case& c : cases) {
    log.clear();
    catcher.seen = 0;
    top.mouse_filter = c.top_f;
    mid.mouse_filter = c.mid_f;
    top.accept = c.top_accepts;
    SceneTree::get().input(press({25, 25}));
    // Each press is paired with a release, so that no control still holds the pointer when the
    // next row starts.
    SceneTree::get().input(release({25, 25}));
    // Releases are dropped from the log because the table describes the route of the press alone.
    log.erase(std::remove_if(log.begin(), log.end(), [](const std::string& s) { return s.back() == '-'; }), log.end());
    EXPECT_EQ(log, c.expect);
    EXPECT_EQ(catcher.seen, c.unhandled);
  }
  // By the expected lists, the last press to reach top is the one in the accepting row; the two
  // Ignore rows after it leave last_local untouched.
  EXPECT_EQ(top.last_local, Vec2(5, 5)) << "positions arrive in the control's own coordinates";

  // Nothing under the pointer, or only pass-through controls: unhandled input gets it.
  outer.mouse_filter = MouseFilter::Pass;
  // top.accept is still false from the last row, so the press at (25,25) passes through all three
  // controls without being consumed. The one at (300,250) misses the 200x200 outer control
  // altogether. Together they give the count of 2.
  mid.mouse_filter = top.mouse_filter = MouseFilter::Pass;
  catcher.seen = 0;
  SceneTree::get().input(press({300, 250}));
  SceneTree::get().input(press({25, 25}));
  EXPECT_EQ(catcher.seen, 2);
}

TEST_F(UiInputTween, PressCapturesUntilReleaseAndHoverFollows) {
  std::vector<std::string> log;
  auto& root = SceneTree::get().root();
  auto& a = root.add<Probe>("a", &log, true);
  a.set_rect({{0, 0}, {100, 100}});
  auto& b = root.add<Probe>("b", &log, true);
  b.set_rect({{200, 0}, {100, 100}});
  std::vector<std::string> hover;
  auto c1 = a.mouse_entered.connect([&] { hover.push_back("a>"); });
  auto c2 = a.mouse_exited.connect([&] { hover.push_back("a<"); });
  auto c3 = b.mouse_entered.connect([&] { hover.push_back("b>"); });
  auto& t = SceneTree::get();
  // The pointer has to move over a first, so that hover is already set when the button goes down.
  t.input(InputEvent::mouse_motion({50, 50}));
  t.input(press({50, 50}));
  // The motion carries the held button in its mask. The pointer is now over b, yet a keeps both
  // the hover and the capture until the release.
  t.input(InputEvent::mouse_motion({250, 50}, {}, button_bit(MouseButton::Left)));
  EXPECT_EQ(t.hovered(), &a) << "hover stays while a button is held";
  t.input(release({250, 50}));
  EXPECT_EQ(log, (std::vector<std::string>{"a+", "a-"})) << "the release goes to the pressed control";
  // The exit from a and the entry into b are both reported after the release, in that order,
  // although the pointer crossed over earlier.
  EXPECT_EQ(hover, (std::vector<std::string>{"a>", "a<", "b>"}));

  // Synthesised events route like real ones; a control that moves under a resting pointer
  // becomes hovered at the end of the frame.
  b.set_position({300, 200});
  // No input is sent here. The pointer still rests at (250,50), which b no longer covers, so the
  // frame itself has to work out the hover again.
  frame();
  EXPECT_EQ(t.hovered(), nullptr);
  b.set_position({200, 0});
  frame();
  EXPECT_EQ(t.hovered(), &b);
}

TEST_F(UiInputTween, KeysGoToFocusThenUnhandled) {
  auto& root = SceneTree::get().root();
  auto& catcher = root.add<Catcher>();
  // Accepts Enter alone. Any other key is left unaccepted and so goes on to unhandled input even
  // while the field has focus.
  struct Field : Control {
    int keys = 0;
    void gui_input(const InputEvent& ev) override {
      if (ev.type == InputEvent::Type::Key && ev.key == Key::Enter) {
        ++keys;
        ev.accept();
      }
    }
  };
  auto& f = root.add<Field>();
  f.focus_mode = FocusMode::Click;
  f.set_rect({{0, 0}, {100, 30}});
  auto& t = SceneTree::get();
  // Nothing has focus yet, so Enter goes straight to the catcher.
  t.input(InputEvent::key_event(Key::Enter, true));
  EXPECT_EQ(catcher.seen, 1);
  t.input(press({5, 5}));
  t.input(release({5, 5}));
  EXPECT_TRUE(f.has_focus());
  t.input(InputEvent::key_event(Key::Enter, true));
  t.input(InputEvent::key_event(Key::Escape, true));
  EXPECT_EQ(f.keys, 1);
  // Of the four events since the first count, only Escape arrived: the field took the click as
  // well as the Enter.
  EXPECT_EQ(catcher.seen, 2);
  EXPECT_TRUE(InputEvent::key_event(Key::KpEnter, true).is_action_pressed("ui_accept"));
  EXPECT_FALSE(InputEvent::key_event(Key::Enter, true, true).is_action_pressed("ui_accept"));
  // This control keeps its default focus mode, unlike the field, which was set to Click.
  auto& send = root.add<Control>();
  send.set_rect({{150, 0}, {50, 30}});
  t.input(press({160, 5}));
  t.input(release({160, 5}));
  EXPECT_TRUE(f.has_focus()) << "a control without focus leaves it to the field";
  t.input(press({700, 500}));
  t.input(release({700, 500}));
  EXPECT_FALSE(f.has_focus()) << "a click on nothing drops it";
  f.grab_focus();
  f.hide();
  EXPECT_FALSE(f.has_focus()) << "hiding drops the focus";
}

TEST_F(UiInputTween, WheelScrollsThroughStoppingChildren) {
  auto& root = SceneTree::get().root();
  auto& sc = root.add<ScrollContainer>();
  sc.horizontal = false;
  sc.drag_to_scroll = true;
  sc.set_rect({{0, 0}, {100, 100}});
  auto& list = sc.add<VBoxContainer>();
  for (int i = 0; i < 10; ++i) list.add<Control>().set_custom_minimum_size({50, 40});
  // Sizes and scroll limits are read after a frame has laid out the list.
  frame();
  // Ten rows of 40 and nine gaps of 4 make 436; less the view height of 100, the scroll can reach
  // 336.
  EXPECT_FLOAT_EQ(sc.max_scroll().y, 10 * 40 + 9 * 4 - 100);
  int changed = 0;
  auto conn = sc.scroll_changed.connect([&] { ++changed; });
  SceneTree::get().input(InputEvent::mouse_button({20, 20}, MouseButton::WheelDown, true));
  EXPECT_FLOAT_EQ(sc.scroll_v(), 60);
  EXPECT_FLOAT_EQ(list.position().y, -60);
  // A target past the end is clamped to 336 and still counts as one change, the second after the
  // wheel step.
  sc.set_scroll_v(10000);
  EXPECT_FLOAT_EQ(sc.scroll_v(), sc.max_scroll().y);
  EXPECT_EQ(changed, 2);
  // Dragging scrolls only past the dead zone.
  sc.set_scroll_v(100);
  auto& t = SceneTree::get();
  t.input(press({50, 50}));
  // 5 pixels from the press point is inside the dead zone, so the offset stays at 100.
  t.input(InputEvent::mouse_motion({50, 45}, {}, button_bit(MouseButton::Left)));
  EXPECT_FLOAT_EQ(sc.scroll_v(), 100);
  // Now 20 pixels from the press. The whole distance counts, dead zone included: 100 + 20 = 120.
  t.input(InputEvent::mouse_motion({50, 30}, {}, button_bit(MouseButton::Left)));
  EXPECT_FLOAT_EQ(sc.scroll_v(), 120);
  EXPECT_EQ(t.pressed_control(), nullptr) << "the drag took the press away from the child";
  int drawn = 0;
  for (auto& ch : list.children()) ch->as_control()->on_draw = [&drawn](Control&, DrawList&) { ++drawn; };
  DrawList dl;
  t.draw(dl);
  // At offset 120 the view covers 120 to 220 of the list. Rows repeat every 44, so those starting
  // at 88, 132 and 176 are visible; the upper bound leaves room for a row at either edge.
  EXPECT_GE(drawn, 3);
  EXPECT_LE(drawn, 5) << "rows scrolled far out of view are not drawn";
  t.input(release({50, 30}));
  t.input(press({50, 50}));
  EXPECT_NE(t.pressed_control(), nullptr) << "button state was released with the drag";
  t.input(release({50, 50}));
}

// A list taller than its view narrows beside the vertical bar, so the bar never covers its right
// edge (long wrapped lines ran under it); a list that fits keeps the whole width.
TEST_F(UiInputTween, TallContentLeavesRoomForTheVerticalBar) {
  // One row is 40 high and fits the view of 100; ten rows need 436 and bring up the bar.
  for (int rows : {1, 10}) {
    SCOPED_TRACE(rows);
    auto& sc = SceneTree::get().root().add<ScrollContainer>();
    sc.horizontal = false;
    sc.set_rect({{0, 0}, {100, 100}});
    auto& list = sc.add<VBoxContainer>();
    for (int i = 0; i < rows; ++i) list.add<Control>().set_custom_minimum_size({50, 40});
    frame();
    if (rows == 1) {
      EXPECT_FLOAT_EQ(list.size().x, 100);
    } else {
      float bar_left = 100 - sc.bar_width - 2;
      EXPECT_LT(list.size().x, bar_left);
      // Narrowing stops at the rows' minimum width of 50, and with horizontal scrolling off it
      // must not create any sideways range.
      EXPECT_GE(list.size().x, 50);
      EXPECT_FLOAT_EQ(sc.max_scroll().x, 0);
    }
  }
}

TEST(UiEasing, KnownValues) {
  struct Case {
    Trans tr;
    Ease e;
    double t, v;
  };
  // Worked values: Quad InOut at 0.25 is half the In curve at doubled time, 0.5 * 0.5^2 = 0.125.
  // Expo In at 0.5 is 2^-5 = 0.03125. Circ In at 0.6 is 1 - sqrt(1 - 0.36) = 0.2. Back leaves the
  // 0 to 1 range on purpose, and its In and Out values at 0.5 add up to 1.
  const Case cases[] = {
      {Trans::Linear, Ease::In, 0.3, 0.3},
      {Trans::Quad, Ease::In, 0.5, 0.25},
      {Trans::Quad, Ease::Out, 0.5, 0.75},
      {Trans::Quad, Ease::InOut, 0.25, 0.125},
      {Trans::Cubic, Ease::Out, 0.5, 0.875},
      {Trans::Sine, Ease::InOut, 0.25, (1 - std::cos(M_PI / 4)) / 2},
      {Trans::Sine, Ease::Out, 0.5, std::sin(M_PI / 4)},
      {Trans::Expo, Ease::In, 0.5, 0.03125},
      {Trans::Back, Ease::Out, 0.5, 1.0876975},
      {Trans::Back, Ease::In, 0.5, -0.0876975},
      {Trans::Bounce, Ease::Out, 0.5, 0.765625},
      {Trans::Elastic, Ease::Out, 0.0, 0.0},
      {Trans::Elastic, Ease::Out, 1.0, 1.0},
      {Trans::Circ, Ease::In, 0.6, 0.2},
  };
  for (const Case& c : cases) EXPECT_NEAR(ease(c.t, c.tr, c.e), c.v, 1e-6) << static_cast<int>(c.tr) << " at " << c.t;
  // Every curve here must meet its ends exactly, or a tween would start with a jump or miss its
  // target. A plain 2^(10(t-1)) gives about 0.001 at 0, which this tolerance rejects.
  for (Trans tr : {Trans::Sine, Trans::Quad, Trans::Cubic, Trans::Expo, Trans::Back, Trans::Elastic, Trans::Bounce})
    for (Ease e : {Ease::In, Ease::Out, Ease::InOut, Ease::OutIn}) {
      EXPECT_NEAR(ease(0, tr, e), 0, 1e-9);
      EXPECT_NEAR(ease(1, tr, e), 1, 1e-9);
    }
}

// Timeline: x and p run from 0 to 1.0 s, then comes the callback, the interval lasts until 1.5,
// the delay until 1.75, and x returns to 0 at 2.75.
TEST_F(UiInputTween, TweenStepsRunInOrderWithExactTiming) {
  auto& n = SceneTree::get().root().add<Control>();
  float x = 0;
  Vec2 p{0, 0};
  std::vector<std::string> events;
  auto tw = n.create_tween();
  tw->tween_property(&x, 10.f, 1.0);
  // parallel() puts this step in the same group as the one before it. The group lasts as long as
  // its longest member, 1.0 s.
  tw->parallel().tween_property(&p, Vec2(4, 8), 0.5).set_trans(Trans::Quad).set_ease(Ease::In);
  tw->tween_callback([&] { events.push_back("mid"); });
  tw->tween_interval(0.5);
  tw->tween_property(&x, 0.f, 1.0).set_delay(0.25);
  auto c = tw->finished.connect([&] { events.push_back("end"); });

  frame(1, 0.25);
  EXPECT_FLOAT_EQ(x, 2.5f);
  EXPECT_FLOAT_EQ(p.x, 4 * 0.25f);  // quad in at half of its time
  frame(1, 0.25);
  EXPECT_EQ(p, Vec2(4, 8));
  // The 0.1 s left over after the first group counts towards the interval, so frame length does
  // not shift later steps.
  frame(1, 0.6);  // 1.1 s: the first step ended at 1.0 and the callback ran in the same frame
  EXPECT_FLOAT_EQ(x, 10.f);
  EXPECT_EQ(events, std::vector<std::string>{"mid"});
  frame(1, 0.65);  // 1.75 s: interval over at 1.5, delay of the last step until 1.75
  EXPECT_FLOAT_EQ(x, 10.f);
  // 2.25 s in total, halfway through the last step: from 10 towards 0 gives 5.
  frame(1, 0.5);
  EXPECT_NEAR(x, 5.f, 1e-5);  // starts from the value current when its step began
  frame(1, 0.5);
  EXPECT_FLOAT_EQ(x, 0.f);
  EXPECT_EQ(events, (std::vector<std::string>{"mid", "end"}));
  EXPECT_FALSE(tw->is_valid());
}

TEST_F(UiInputTween, ParallelStepDueAtTheGroupsEndStillRuns) {
  // Frames of 1/60 s add up to a hair under 0.5 s: the callback at 0.5 must not be skipped when
  // the group counts as over, and the fade must land on its target.
  auto& n = SceneTree::get().root().add<Control>();
  float a = 1;
  bool hecho = false;
  auto tw = n.create_tween();
  tw->set_parallel(true);
  // Delay and duration add up to 0.5, the same moment at which the callback below is due.
  tw->tween_property(&a, 0.f, 0.35).set_delay(0.15);
  tw->tween_callback([&] { hecho = true; }).set_delay(0.5);
  UiFixture::frame(30, 1.0 / 60.0);
  EXPECT_TRUE(hecho);
  // Compared exactly, not approximately: the last write must be the target itself, not a value
  // interpolated just short of it.
  EXPECT_EQ(a, 0.f);
  EXPECT_FALSE(tw->is_valid());
}

TEST_F(UiInputTween, TweenLoopsScaleAndPause) {
  auto& t = SceneTree::get();
  float a = 0, b = 0, r = 0;
  int loops = 0;
  auto looping = t.create_tween();
  looping->set_loops(3);
  // from(0) makes each pass start at 0. Without it a step starts from the current value, which is
  // already 1 after the first pass.
  looping->tween_property(&a, 1.f, 0.5).from(0.f);
  auto c = looping->loop_finished.connect([&](int) { ++loops; });
  auto forever = t.create_tween();
  forever->set_loops();
  forever->tween_callback([&] { b += 1; });  // takes no time: once per frame, not forever now
  auto real = t.create_tween();
  real->set_ignore_time_scale().set_process_while_paused();
  real->tween_property(&r, 1.f, 1.0);

  // The loop is shared by everything that runs in it, so the scale and the pause are put back
  // further down. With 0.5 s of real time at half speed, a gets 0.25 of its 0.5 s, while r gets
  // the full 0.5 of its 1.0 s.
  Loop::get().time_scale = 0.5;
  frame(1, 0.5);
  EXPECT_FLOAT_EQ(a, 0.5f);
  EXPECT_FLOAT_EQ(r, 0.5f);
  EXPECT_FLOAT_EQ(b, 1);
  Loop::get().paused = true;
  frame(1, 0.25);
  EXPECT_FLOAT_EQ(a, 0.5f) << "game-time tweens stop while paused";
  EXPECT_FLOAT_EQ(r, 0.75f);
  Loop::get().paused = false;
  Loop::get().time_scale = 1;
  // 1.0 s finishes the 0.25 left of the first pass, runs the whole second one and goes 0.25 into
  // the third, so two loops have ended. The unused time carries over between passes.
  frame(1, 1.0);
  EXPECT_EQ(loops, 2);
  frame(1, 1.0);
  EXPECT_EQ(loops, 3);
  EXPECT_FALSE(looping->is_valid());
  EXPECT_FLOAT_EQ(b, 3);  // one call per unpaused frame
  forever->kill();
  frame();
  EXPECT_FLOAT_EQ(b, 3);
}

TEST_F(UiInputTween, BoundTweensDieWithTheirNodeTreeTweensSurvive) {
  auto& t = SceneTree::get();
  auto* n = &t.root().add<Control>();
  float bound_v = 0, free_v = 0;
  auto bound = n->create_tween();
  bound->tween_property(&bound_v, 1.f, 1.0);
  auto owned = t.create_tween();
  owned->tween_property(&free_v, 1.f, 1.0);
  frame(1, 0.5);
  n->queue_free();
  frame(1, 0.25);
  // The value stays at 0.5 even in the frame in which the node is removed, so the bound tween
  // takes no further step once its node is queued.
  EXPECT_FLOAT_EQ(bound_v, 0.5f);
  EXPECT_FALSE(bound->is_running() && bound_v > 0.5f);
  frame(1, 0.5);
  EXPECT_FLOAT_EQ(bound_v, 0.5f);
  EXPECT_FLOAT_EQ(free_v, 1.f);

  // Material parameters tween like fields.
  auto mat = gfx::Material::make(nullptr);
  // The parameter needs a value first, because the tween starts from the one it finds. Quad Out at
  // half time gives 1 - 0.5^2 = 0.75.
  mat->set("progreso", 0.f);
  auto mt = t.create_tween();
  mt->tween_param(mat, "progreso", 1.f, 1.0).set_trans(Trans::Quad).set_ease(Ease::Out);
  frame(1, 0.5);
  EXPECT_FLOAT_EQ(mat->get_float("progreso"), 0.75f);

  // Awaiting a tween's end.
  float v = 0;
  bool resumed = false;
  auto tw = t.create_tween();
  tw->tween_property(&v, 1.f, 0.3);
  // The coroutine takes its tween as a by-value parameter, which is kept in the coroutine's own
  // frame across the suspension. Lambda captures would live in the lambda object instead. The flag
  // is a reference and must outlive the task.
  auto waiter = [](TweenPtr tw, bool& flag) -> Task<void> {
    co_await tw->done();
    flag = true;
  };
  TaskScope scope;
  scope.spawn(waiter(tw, resumed));
  frame(2, 0.1);
  EXPECT_FALSE(resumed);
  frame(1, 0.1);
  EXPECT_TRUE(resumed);
  bool at_once = false;
  // No frame runs between the spawn and the check, so the task has to start inside spawn and pass
  // the co_await without suspending.
  scope.spawn(waiter(tw, at_once));
  EXPECT_TRUE(at_once) << "awaiting a finished tween does not wait";
}

TEST_F(UiInputTween, TreeTweenStopsWritingToAFreedOwner) {
  auto& t = SceneTree::get();
  auto* c = &t.root().add<Control>();
  float other = 0;
  auto tw = t.create_tween();
  tw->set_parallel();
  // This overload also names the control that holds the field, which ties the step to that
  // control's lifetime. The bare pointer of the next step has no such tie.
  tw->tween_property(*c, &c->modulate.a, 0.f, 1.0);
  tw->tween_property(&other, 1.f, 1.0);
  frame(1, 0.5);
  EXPECT_FLOAT_EQ(c->modulate.a, 0.5f);
  c->queue_free();
  frame(1, 0.25);  // freed at the end of this frame
  frame(1, 0.5);   // writing into freed memory here would be a fault the sanitizers catch
  // Losing one step's owner does not stop the tween: the other step in the group still reaches its
  // target after 1.25 s in total.
  EXPECT_FLOAT_EQ(other, 1.f);
}

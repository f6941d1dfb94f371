// Phones: the phone test, safe-area insets, the touch theme, and touch turned into mouse events.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/ui/containers.h"
#include "platform/ui/theme.h"
#include "platform/ui/tree.h"
#include "platform/ui/window.h"
#include "ui_kit/movil.h"
#include "ui_kit/tactil.h"
#include "fixture.h"

using namespace platform;
using namespace platform::gfx;
using namespace platform::ui;

using MovilTest = KitFixture;

// LMR_CELULAR makes activo() true but leaves nativo() false, while the forced android feature
// makes both true. The variable is unset before the feature is forced, so the last pair of checks
// rests on the feature alone.
TEST_F(MovilTest, PhoneTestAndSafeAreaInsets) {
  EXPECT_FALSE(Movil::activo());
  setenv("LMR_CELULAR", "", 1);
  EXPECT_FALSE(Movil::activo());  // set but empty
  setenv("LMR_CELULAR", "sí", 1);
  EXPECT_TRUE(Movil::activo());
  EXPECT_FALSE(Movil::nativo());
  unsetenv("LMR_CELULAR");
  features::force("android", true);
  EXPECT_TRUE(Movil::activo());
  EXPECT_TRUE(Movil::nativo());

  // The first two arguments are the width to convert to and the screen's width, so one screen
  // pixel counts 400 / 500 = 0.8. An area from 50 to 450 leaves 50 on each side, which becomes 40.
  // An area of no width gives no margins, and a left edge of -10 counts as 0.
  struct Caso {
    float izq, der;
    std::pair<float, float> esperado;
  } casos[] = {{50, 450, {40, 40}}, {0, 450, {0, 40}}, {0, 500, {0, 0}}, {300, 300, {0, 0}}, {-10, 450, {0, 40}}};
  for (auto& c : casos) {
    auto m = Movil::margen_seguro_de(400, 500, c.izq, c.der);
    EXPECT_FLOAT_EQ(m.first, c.esperado.first) << c.izq << ".." << c.der;
    EXPECT_FLOAT_EQ(m.second, c.esperado.second) << c.izq << ".." << c.der;
  }
  tree().set_viewport_size({1000, 500});
  tree().safe_area.left = 60;
  tree().safe_area.right = 20;
  // The same conversion from the live tree: 1600 / 1000 = 1.6 turns 60 into 96 and 20 into 32.
  auto m = Movil::margen_seguro(1600);
  EXPECT_FLOAT_EQ(m.first, 96);
  EXPECT_FLOAT_EQ(m.second, 32);
  tree().safe_area = {};
  EXPECT_EQ(Movil::margen_seguro(1600), std::make_pair(0.f, 0.f));
  EXPECT_NE(Movil::icono("ajustes"), nullptr);
  EXPECT_EQ(Movil::icono("no_empaquetado"), nullptr);
}

TEST_F(MovilTest, TouchThemeIsInstalledOnceOnPhones) {
  Movil::preparar(tree());
  EXPECT_FALSE(theme().has_mark("movil"));
  setenv("LMR_CELULAR", "1", 1);
  Movil::preparar(tree());
  Movil::preparar(tree());
  // The environment belongs to the whole process, so the variable is cleared before the ASSERT
  // below, which could end the test early and leave it set for later cases.
  unsetenv("LMR_CELULAR");
  EXPECT_EQ(std::count(theme().marks.begin(), theme().marks.end(), "movil"), 1);
  ASSERT_TRUE(theme().scroll_v && theme().scroll_h);
  EXPECT_EQ(theme().scroll_v->thickness(true), 26);
  EXPECT_EQ(theme().scroll_v->min_thumb(true), 60);
  EXPECT_EQ(theme().scroll_h->thickness(false), 26);
  EXPECT_EQ(theme().scroll_v->thumb_pressed.bg, Color::rgb8(0xf2, 0xc4, 0x5a));

  // A scroll view now draws a bar a finger can hold.
  auto& sc = tree().root().add<ScrollContainer>();
  sc.horizontal = false;
  sc.set_rect({{0, 0}, {300, 200}});
  // Content 2000 tall in a view of 200 makes the vertical bar necessary, and the frame that
  // follows lets the tree lay it out before draw().
  sc.add<Control>().custom_minimum_size = {300, 2000};
  frame();
  DrawList dl;
  sc.draw(dl);
  float izq = 1e9;
  for (auto& v : dl.vertices()) izq = std::min(izq, v.pos.x);
  EXPECT_NEAR(izq, 300 - 26, 1.5);
}

// Puts a Tactil and a full-size control under the root, feeds touches to the tree and records the
// pointer events that reach the control. vistos keeps them in order of arrival, so cases can check
// positions, the order of press and release, and, by its size, that nothing more was sent.
struct TactilTest : KitFixture {
  struct Visto {
    InputEvent::Type tipo;
    MouseButton boton;
    bool abajo;
    Vec2 pos;
    unsigned mascara;
  };
  std::vector<Visto> vistos;
  std::vector<int> vibraciones;
  Control* mesa = nullptr;

  void SetUp() override {
    KitFixture::SetUp();
    auto& root = tree().root();
    root.set_anchors_preset(Preset::FullRect);
    root.add<Tactil>();
    auto& m = root.add<Control>("Mesa");
    m.set_anchors_preset(Preset::FullRect);
    m.gui_event.connect([this](const InputEvent& ev) {
      if (ev.is_pointer()) vistos.push_back({ev.type, ev.button, ev.pressed, ev.position, ev.button_mask});
      ev.accept();
    });
    mesa = &m;
    os::set_vibrate_handler([this](int ms) { vibraciones.push_back(ms); });
    frame();
  }
  void TearDown() override {
    // The handler captures this fixture, so it must be gone before the fixture is.
    os::set_vibrate_handler(nullptr);
    KitFixture::TearDown();
  }
  static InputEvent toque(Vec2 p, bool abajo, int dedo = 0) {
    InputEvent e;
    e.type = InputEvent::Type::Touch;
    e.position = p;
    e.pressed = abajo;
    e.finger = dedo;
    return e;
  }
  static InputEvent arrastre(Vec2 p, Vec2 rel, int dedo = 0) {
    InputEvent e;
    e.type = InputEvent::Type::TouchDrag;
    e.position = p;
    e.relative = rel;
    e.pressed = true;
    e.finger = dedo;
    return e;
  }
  // Leaves out the motion events, so b[0] is a gesture's press and b[1] its release even though a
  // pointer move comes first.
  std::vector<Visto> botones() const {
    std::vector<Visto> v;
    for (auto& x : vistos)
      if (x.tipo == InputEvent::Type::MouseButton) v.push_back(x);
    return v;
  }
};

TEST_F(TactilTest, ShortTouchClicksWhereTheFingerLifts) {
  tree().input(toque({100, 100}, true));
  tree().input(arrastre({106, 108}, {6, 8}));  // 10 pixels: still a tap
  // 0.2 s is well below the hold time, which the holding case places between 0.4 and 0.46 s, so
  // the touch stays a left click.
  run_for(0.2);
  tree().input(toque({106, 108}, false));
  auto b = botones();
  ASSERT_EQ(b.size(), 2u);
  EXPECT_TRUE(b[0].abajo && b[0].boton == MouseButton::Left);
  EXPECT_EQ(b[0].pos, Vec2(106, 108));
  EXPECT_EQ(b[0].mascara, button_bit(MouseButton::Left));
  EXPECT_FALSE(b[1].abajo);
  EXPECT_EQ(b[1].mascara, 0u);
  EXPECT_EQ(vistos.front().tipo, InputEvent::Type::MouseMotion);  // the pointer moves there first
  EXPECT_EQ(vistos.front().pos, Vec2(100, 100));
  EXPECT_TRUE(vibraciones.empty());
}

TEST_F(TactilTest, MovingPastTheThresholdDragsFromTheStart) {
  tree().input(toque({100, 100}, true));
  // 15 pixels passes the threshold that 10 did not. The press goes out only now, yet at (100,
  // 100), so whatever lay under the first contact is what gets dragged.
  tree().input(arrastre({109, 112}, {9, 12}));  // 15 pixels
  tree().input(arrastre({150, 130}, {41, 18}));
  tree().input(toque({150, 130}, false, 1));  // another finger lifting: ignored
  run_for(0.6);                               // no hold once dragging
  tree().input(toque({160, 140}, false));
  auto b = botones();
  ASSERT_EQ(b.size(), 2u);
  EXPECT_TRUE(b[0].abajo);
  EXPECT_EQ(b[0].pos, Vec2(100, 100));
  EXPECT_FALSE(b[1].abajo);
  EXPECT_EQ(b[1].pos, Vec2(160, 140));
  EXPECT_EQ(b[1].boton, MouseButton::Left);
  // Motion during the drag must carry the left button in its mask, or a receiver could not tell it
  // from hovering.
  bool con_boton = false;
  for (auto& v : vistos)
    if (v.tipo == InputEvent::Type::MouseMotion && v.pos == Vec2(150, 130))
      con_boton = v.mascara == button_bit(MouseButton::Left);
  EXPECT_TRUE(con_boton);
  EXPECT_TRUE(vibraciones.empty());
}

TEST_F(TactilTest, HoldingStillRightClicksOnceWhileTheFingerIsDown) {
  tree().input(toque({100, 100}, true));
  tree().input(arrastre({103, 104}, {3, 4}));  // 5 pixels, then still
  // The two runs bracket the hold time: nothing after 0.4 s, the right click by 0.46 s.
  run_for(0.4);
  EXPECT_TRUE(botones().empty());
  run_for(0.06);
  auto b = botones();
  // Both halves of the right click arrive before the finger lifts, at its latest position and not
  // where it first touched.
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0].boton, MouseButton::Right);
  EXPECT_TRUE(b[0].abajo);
  EXPECT_EQ(b[0].pos, Vec2(103, 104));
  EXPECT_FALSE(b[1].abajo);
  EXPECT_EQ(vibraciones, std::vector<int>{25});
  std::size_t antes = vistos.size();
  tree().input(arrastre({160, 160}, {57, 56}));
  tree().input(toque({160, 160}, false));
  EXPECT_EQ(vistos.size(), antes);  // after a hold nothing more is sent
}

TEST_F(TactilTest, SecondFingerChangesNothingAndRawTouchesNeverReachTheInterface) {
  tree().input(toque({100, 100}, true));
  tree().input(arrastre({130, 100}, {30, 0}));
  // Counted once the first finger is already dragging, so an event caused by finger 1 would show
  // as a larger size.
  std::size_t antes = vistos.size();
  tree().input(toque({400, 400}, true, 1));
  tree().input(arrastre({420, 400}, {20, 0}, 1));
  tree().input(toque({420, 400}, false, 1));
  EXPECT_EQ(vistos.size(), antes);
  for (auto& v : vistos) EXPECT_TRUE(v.tipo == InputEvent::Type::MouseMotion || v.tipo == InputEvent::Type::MouseButton);
  tree().input(toque({130, 100}, false));
  // Once the first finger has lifted, a new touch starts a gesture again.
  tree().input(toque({10, 10}, true, 1));
  tree().input(toque({10, 10}, false, 1));
  auto b = botones();
  // Two events come from the first finger's drag and two from the new tap, so b[2] is the tap's
  // press.
  ASSERT_EQ(b.size(), 4u);
  EXPECT_EQ(b[2].pos, Vec2(10, 10));
}

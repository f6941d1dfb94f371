// Widgets headless: rich-text parsing and escaping, labels, buttons, text fields, drop-down,
// slider and image box.
#include "platform/ui/widgets.h"

#include <gtest/gtest.h>

#include <array>

#include "platform/core/text.h"
#include "platform/ui/button.h"
#include "platform/ui/containers.h"
#include "platform/ui/label.h"
#include "platform/ui/line_edit.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/theme.h"
#include "platform/ui/window.h"
#include "ui_fixture.h"

using namespace platform;
using namespace platform::gfx;
using namespace platform::ui;

namespace {
// Drives the widgets as a window would: click(), type() and key() build input events and hand them
// to the tree, which routes them by position or focus, and the cases then read widget state,
// recorded signals or drawn vertices. SetUp runs the base fixture first and then gives the theme a
// font, since text sizes and caret positions are measured with it. Input takes effect at once, but
// a frame is needed before reading a layout that it changed. The markup and font cases need no
// tree and use plain tests.
struct UiWidgets : UiFixture {
  void SetUp() override {
    UiFixture::SetUp();
    theme().font = Font::load({"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"});
  }
  static void click(Vec2 p) {
    tree().input(InputEvent::mouse_button(p, MouseButton::Left, true));
    tree().input(InputEvent::mouse_button(p, MouseButton::Left, false));
  }
  static void type(const std::string& s) { tree().input(InputEvent::text_event(s)); }
  // Sends the press without a release, which is enough for the editing keys and shortcuts used
  // here. Characters go through type() instead, as text events.
  static void key(Key k, bool ctrl = false) {
    InputEvent e = InputEvent::key_event(k, true);
    e.ctrl = ctrl;
    tree().input(e);
  }
};

// Builds an expected span. Fields not set here keep their defaults, so comparing spans also
// catches a colour or size that leaked out of a closed tag.
RichSpan text(std::string t, bool b = false, bool i = false) {
  RichSpan s;
  s.text = std::move(t);
  s.bold = b;
  s.italic = i;
  return s;
}
}  // namespace

TEST(UiRichText, ParsesTheMarkup) {
  RichSpan red = text("rojo");
  red.color = Color(1, 0, 0);
  RichSpan big = text("x");
  big.font_size = 20;
  RichSpan img;
  img.kind = RichSpan::Kind::Image;
  img.text = "assets/ui/ideales/impetu.png";
  img.image_size = {32, 16};
  // A width alone, as in [img=24], leaves the height at 0, and the style around a picture is kept
  // on its span too.
  RichSpan boldimg = img;
  boldimg.bold = true;
  boldimg.image_size = {24, 0};
  struct Case {
    const char* in;
    std::vector<RichSpan> out;
  };
  // A new span starts where the style changes, not at each tag: "a[lb]b[rb]" becomes one span, and
  // a rejected tag joins the text after it. An unclosed [b] styles everything to the end, and
  // empty input gives no spans at all.
  const Case cases[] = {
      {"[b]Hola[/b] mundo", {text("Hola", true), text(" mundo")}},
      {"[b][i]x[/i]y[/b]", {text("x", true, true), text("y", true)}},
      {"[color=#ff0000]rojo[/color]", {red}},
      {"[font_size=20]x[/font_size]", {big}},
      {"[img=32x16]assets/ui/ideales/impetu.png[/img]", {img}},
      {"[b][img=24]assets/ui/ideales/impetu.png[/img][/b]", {boldimg}},
      {"a[lb]b[rb]", {text("a[b]")}},
      {"[foo]x[/foo]", {text("[foo]x[/foo]")}},    // not ours: shown as written
      {"[color=nada]x", {text("[color=nada]x")}},  // bad value: shown as written
      {"[font_size=-3]x", {text("[font_size=-3]x")}},
      {"[img=3x]p[/img]", {text("[img=3x]p[/img]")}},
      {"[img]sin cierre", {text("[img]sin cierre")}},
      {"[/b]x[/color]", {text("x")}},  // stray closers vanish
      {"[b]sin cerrar", {text("sin cerrar", true)}},
      {"a [ b ] c [", {text("a [ b ] c [")}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_bbcode(c.in), c.out) << c.in;
  EXPECT_EQ(bbcode_to_plain("[b]Ímpetu[/b] [img]x.png[/img]gana [lb]3[rb]"), "Ímpetu gana [3]");
}

TEST(UiRichText, EscapingShowsAnyTextAsGiven) {
  // Escaping and then stripping the markup must give back the same text. The hard entry is
  // "[[lb]]": it already looks like an escape, so its own brackets must be escaped too, or it
  // would come back with a bare bracket in place of "[lb]".
  for (std::string s : {"[b]no negrita[/b]", "x]y[z", "[[lb]]", "[img=2x2]a.png[/img]", "Ñandú [color=red]", ""})
    EXPECT_EQ(bbcode_to_plain(escape_bbcode(s)), s) << s;
  // An escaped name inside real markup keeps both.
  std::string line = "[color=#ffd75e]" + escape_bbcode("[b]Eva") + "[/color] gana";
  // The colour tag is real markup and disappears, while the [b] that came with the name stays
  // visible as text.
  EXPECT_EQ(bbcode_to_plain(line), "[b]Eva gana");
}

TEST_F(UiWidgets, RichTextLayoutRevealAndFit) {
  auto& rt = tree().root().add<RichTextLabel>("[b]Uno[/b] dos tres [img=10x10]nada.png[/img] cuatro");
  rt.fit_content = true;
  rt.set_size({1000, 10});
  frame();
  EXPECT_EQ(rt.total_character_count(), 21);  // 20 letters and spaces, one picture
  EXPECT_EQ(rt.line_count(), 1);
  float one = rt.combined_minimum_size().y;
  rt.set_size({60, 10});
  // Narrowing the label from 1000 to 60 breaks the text again, and with fit_content the minimum
  // height then follows the number of lines rather than the height of 10 that was set.
  frame(2);
  EXPECT_GT(rt.line_count(), 2);
  EXPECT_GT(rt.combined_minimum_size().y, one * 2) << "fit_content grows with the lines";
  // What a label draws: its vertices' places, and the texels they take.
  auto drawn = [](RichTextLabel& l) {
    DrawList dl;
    l.draw(dl);
    // Texture coordinates are kept beside the positions because positions alone could match for
    // different glyphs of the same shape. The label is drawn directly, not through the tree, so
    // two labels can be compared wherever they stand.
    std::vector<std::array<float, 4>> out;
    for (const auto& v : dl.vertices()) out.push_back({v.pos.x, v.pos.y, v.uv.x, v.uv.y});
    return out;
  };
  auto all = drawn(rt);
  ASSERT_FALSE(all.empty());
  // Three characters shown draw what the three alone draw.
  auto& uno = tree().root().add<RichTextLabel>("[b]Uno[/b]");
  // This label gets the same width as the long one, so that its only word is laid out in the same
  // place.
  uno.fit_content = true;
  uno.set_size({60, 10});
  frame();
  // The limit cuts what is drawn and leaves the layout of the whole text alone, so no frame is
  // needed after setting it. A value of -1 lifts it, and visible_ratio then takes over: 0 draws
  // nothing and 1 draws everything again.
  rt.visible_characters = 3;
  EXPECT_EQ(drawn(rt), drawn(uno));
  rt.visible_characters = -1;
  rt.visible_ratio = 0.f;
  EXPECT_TRUE(drawn(rt).empty());
  rt.visible_ratio = 1.f;
  EXPECT_EQ(drawn(rt), all);
}

TEST_F(UiWidgets, RichTextSelectionCopiesWhatIsShown) {
  auto& rt = tree().root().add<RichTextLabel>("[b]Eva[/b] gana [lb]3[rb]\nfin");
  rt.set_selection_enabled(true);
  rt.set_rect({{0, 0}, {400, 100}});
  frame();
  // The escaped brackets count as one character each and the line break as none: "Eva gana [3]" is
  // 12 and "fin" is 3. Index 12 is therefore both the end of the first line and the start of the
  // second.
  EXPECT_EQ(rt.total_character_count(), 15);
  EXPECT_EQ(rt.char_at({0.5f, 5}), 0);
  EXPECT_EQ(rt.char_at({399, 5}), 12) << "past the end of the first line";
  EXPECT_EQ(rt.char_at({5, 300}), -1);
  rt.select_chars(4, 15);
  // The end of the range is exclusive, and the line break, although it has no index, is put back
  // into the copied text.
  EXPECT_EQ(rt.selected_text(), "gana [3]\nfin");
  // Dragging across the first word selects it; Ctrl+C copies it.
  float w = rt.char_at({399, 5}) >= 0 ? theme().default_font()->width("Eva", 16) : 0;
  tree().input(InputEvent::mouse_button({0.5f, 5}, MouseButton::Left, true));
  // The drag ends 5% beyond the width that the default font gives "Eva" at size 16. It has to
  // resolve to the boundary after the third letter; a shorter or longer drag would select "Ev" or
  // take in the space.
  tree().input(InputEvent::mouse_motion({w * 1.05f, 5}, {}, button_bit(MouseButton::Left)));
  tree().input(InputEvent::mouse_button({w * 1.05f, 5}, MouseButton::Left, false));
  EXPECT_EQ(rt.selected_text(), "Eva");
  key(static_cast<Key>('c'), true);
  EXPECT_EQ(os::clipboard(), "Eva");
}

TEST_F(UiWidgets, LabelWrapsLimitsAndCuts) {
  auto& l = tree().root().add<Label>("Cada turno roba una carta y juega hasta dos unidades");
  // Before wrapping is turned on, the minimum width is that of the whole text on one line, which
  // must be well over the 120 given later for the wrap to mean anything.
  float natural = l.combined_minimum_size().x;
  EXPECT_GT(natural, 200);
  l.autowrap = true;
  l.set_size({120, 0});
  frame(2);
  int lines = l.line_count();
  EXPECT_GE(lines, 3);
  float lh = l.used_font().line_height(l.used_size());
  EXPECT_NEAR(l.combined_minimum_size().y, std::ceil(lines * lh), 1);
  EXPECT_LE(l.text_width(), 120);
  l.max_lines = 2;
  // max_lines is a plain field, so the label has to be told to measure itself again. The earlier
  // change to autowrap was followed by a new size instead.
  l.invalidate();
  frame();
  EXPECT_NEAR(l.combined_minimum_size().y, std::ceil(2 * lh), 1);
  // One line cut with an ellipsis to the label's width.
  auto& cut = tree().root().add<Label>("Gran Maestro de Quelmora");
  cut.ellipsis = true;
  cut.set_size({80, 20});
  // A label that may be cut asks for no width. If it asked for its full text, a container could
  // not make it narrow enough for the ellipsis to appear.
  EXPECT_EQ(cut.combined_minimum_size().x, 0);
  std::string e = ellipsize(cut.used_font(), cut.text(), cut.used_size(), 80);
  EXPECT_LE(cut.used_font().width(e, cut.used_size()), 80);
  // The ellipsis is one character but three bytes in UTF-8, hence the last three bytes.
  EXPECT_EQ(e.substr(e.size() - 3), "…");
  EXPECT_EQ(ellipsize(cut.used_font(), "corto", 16, 500), "corto");
}

TEST_F(UiWidgets, ButtonsClickToggleAndDisable) {
  auto& b = tree().root().add<Button>("Jugar");
  b.set_rect({{10, 10}, {100, 40}});
  int clicks = 0;
  std::vector<bool> toggles;
  auto c1 = b.pressed.connect([&] { ++clicks; });
  auto c2 = b.toggled.connect([&](bool on) { toggles.push_back(on); });
  click({20, 20});
  EXPECT_EQ(clicks, 1);
  // Pressed inside, released outside: no click.
  tree().input(InputEvent::mouse_button({20, 20}, MouseButton::Left, true));
  EXPECT_TRUE(b.is_held());
  // The release at (300, 300) is outside the button, yet it must still reach it, or the button
  // would stay held after the pointer left.
  tree().input(InputEvent::mouse_button({300, 300}, MouseButton::Left, false));
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(b.is_held());
  b.toggle_mode = true;
  click({20, 20});
  click({20, 20});
  EXPECT_EQ(toggles, (std::vector<bool>{true, false}));
  b.set_disabled(true);
  click({20, 20});
  // One plain click and two toggling ones make three, as a toggle emits pressed as well as
  // toggled. The click on the disabled button adds nothing.
  EXPECT_EQ(clicks, 3);
  EXPECT_EQ(b.draw_state(), Button::State::Disabled);
  // The minimum is wider than the text alone because of the padding around it.
  EXPECT_GT(b.combined_minimum_size().x, b.used_font().width("Jugar", 16));

  auto& cb = tree().root().add<CheckBox>("Vsync");
  cb.set_rect({{10, 100}, {120, 24}});
  click({15, 110});
  EXPECT_TRUE(cb.button_pressed());
}

TEST_F(UiWidgets, LineEditTypingLimitsPasteAndSubmit) {
  auto& f = tree().root().add<LineEdit>();
  f.set_rect({{0, 0}, {200, 30}});
  f.max_length = 5;
  f.placeholder = "Nombre";
  std::vector<std::string> submitted;
  int changes = 0;
  auto c1 = f.text_submitted.connect([&](const std::string& s) { submitted.push_back(s); });
  auto c2 = f.text_changed.connect([&](const std::string&) { ++changes; });
  type("ignorado");  // no focus yet
  EXPECT_EQ(f.text(), "");
  click({5, 5});
  ASSERT_TRUE(f.has_focus());
  type("Ñan");
  type("dú!!");
  // "Ñan" leaves room for two more of the four characters typed, so "dú" goes in and "!!" is
  // dropped. The result is five characters but seven bytes, as Ñ and ú take two each.
  EXPECT_EQ(f.text(), "Ñandú") << "cut to five characters, not bytes";
  key(Key::Backspace);
  EXPECT_EQ(f.text(), "Ñand");
  key(Key::Home);
  key(Key::Delete);
  // Home puts the caret before the Ñ, so Delete removes that whole character, not one byte of it.
  // The caret stays at the start for the paste that follows.
  EXPECT_EQ(f.text(), "and");
  os::set_clipboard("a\nb\tc\x01");
  key(static_cast<Key>('v'), true);
  // Three characters are already there, so two fit: the "a" and the line break, which a one-line
  // field turns into a space. The rest of the clipboard is cut off.
  EXPECT_EQ(f.text(), "a and") << "pasted at the caret, cleaned, limited";
  key(Key::KpEnter);
  EXPECT_EQ(submitted, std::vector<std::string>{"a and"});
  // The five changes are the two typed pieces, Backspace, Delete and the paste. Typing without
  // focus, moving the caret and submitting do not count.
  EXPECT_EQ(changes, 5);

  f.editable = false;
  type("x");
  EXPECT_EQ(f.text(), "a and");
  f.secret = true;
  f.editable = true;
  key(static_cast<Key>('a'), true);
  key(static_cast<Key>('c'), true);
  // The clipboard still holds what was put there for the paste, so the select-all and copy left it
  // untouched.
  EXPECT_EQ(os::clipboard(), "a\nb\tc\x01") << "a secret field never copies";
  f.set_text("demasiado largo");
  // The limit applies to text set from code as well as to typing.
  EXPECT_EQ(f.text(), "demas");

  auto& code = tree().root().add<LineEdit>();
  code.set_rect({{0, 40}, {200, 30}});
  code.set_text("LMR-1234");
  code.select_all_on_focus = true;
  // This click gives the field focus, and with select_all_on_focus it selects the whole text
  // instead of just placing the caret.
  click({5, 45});
  EXPECT_EQ(code.selected_text(), "LMR-1234");
  type("X");
  EXPECT_EQ(code.text(), "X") << "typing replaces the selection";

  auto& te = tree().root().add<TextEdit>();
  te.set_rect({{0, 100}, {200, 80}});
  click({5, 105});
  type("uno");
  key(Key::Enter);
  type("dos");
  key(Key::Up);
  type("X");
  // In the multi-line editor Enter adds a line break. Up goes from column 3 of "dos" to column 3
  // of "uno", which is its end, so the X lands there.
  EXPECT_EQ(te.text(), "unoX\ndos");
}

TEST_F(UiWidgets, DropDownSliderAndImageBox) {
  auto& ob = tree().root().add<OptionButton>();
  ob.set_rect({{10, 10}, {150, 30}});
  ob.add_item("Español");
  ob.add_item("English");
  ob.add_item("Português");
  // Adding the first item to an empty list selects it, without any call to select.
  EXPECT_EQ(ob.selected(), 0);
  EXPECT_EQ(ob.text(), "Español");
  std::vector<int> picked;
  auto c = ob.item_selected.connect([&](int i) { picked.push_back(i); });
  click({20, 20});
  // The list needs a frame to be laid out, since the click below is aimed at the centre of an
  // entry's global rect.
  frame();
  ASSERT_TRUE(ob.is_open());
  // The path follows the popup's inner structure, a panel holding a column of entries, so it must
  // be changed along with that structure. Child 2 is the third item added.
  auto* entry = ob.popup()->find_as<Control>("PanelContainer/VBoxContainer")->child(2)->as_control();
  click(entry->global_rect().center());
  frame();
  EXPECT_FALSE(ob.is_open());
  EXPECT_EQ(picked, std::vector<int>{2});
  EXPECT_EQ(ob.text(), "Português");
  click({20, 20});
  frame();
  click({700, 500});  // outside the list: closes without choosing
  frame();
  EXPECT_FALSE(ob.is_open());
  EXPECT_EQ(picked.size(), 1u);

  auto& s = tree().root().add<Slider>();
  s.min_value = 1;
  s.max_value = 10;
  s.set_rect({{0, 200}, {218, 20}});  // 200 px of travel between the grabber's radii
  std::vector<double> vals;
  auto c2 = s.value_changed.connect([&](double v) { vals.push_back(v); });
  // The grabber's radius is 9, so its centre travels from x = 9 to x = 209. A press at 109 is
  // halfway: 1 + 0.5 * (10 - 1) = 5.5. The drag to 209 reaches the maximum of 10, and the release
  // there emits no third value.
  tree().input(InputEvent::mouse_button({9 + 100, 210}, MouseButton::Left, true));
  tree().input(InputEvent::mouse_motion({9 + 200, 210}, {}, button_bit(MouseButton::Left)));
  tree().input(InputEvent::mouse_button({9 + 200, 210}, MouseButton::Left, false));
  EXPECT_EQ(vals, (std::vector<double>{6, 10}));  // 5.5 snaps to 6
  s.set_value(42);
  // Values set from code are held to the range as well, so 42 becomes 10.
  EXPECT_EQ(s.value(), 10);

  auto tex = Texture::from_image(Image(200, 100));
  auto& box = tree().root().add<TextureRect>(tex);
  box.set_size({100, 100});
  Rect dst, src;
  box.stretch = Stretch::KeepAspectCovered;
  box.placement(dst, src);
  EXPECT_EQ(dst, (Rect{{0, 0}, {100, 100}}));
  // To cover the square box, the 200x100 picture needs the larger of the scales 0.5 and 1. At
  // scale 1 it is 100 too wide, so 50 is cut from each side of the source.
  EXPECT_EQ(src, (Rect{{50, 0}, {100, 100}}));
  box.stretch = Stretch::KeepAspectCentered;
  box.placement(dst, src);
  // To fit inside, the smaller scale, 0.5, applies: the picture becomes 100x50 and is centred with
  // (100 - 50) / 2 = 25 above it.
  EXPECT_EQ(dst, (Rect{{0, 25}, {100, 50}}));
  box.stretch = Stretch::KeepCentered;
  box.placement(dst, src);
  // With no scaling the picture hangs over both sides: (100 - 200) / 2 = -50.
  EXPECT_EQ(dst, (Rect{{-50, 0}, {200, 100}}));
}

TEST_F(UiWidgets, SegmentedControlKeepsOneSelected) {
  auto& seg = tree().root().add<SegmentedControl>();
  seg.add_segment("Todas");
  seg.add_segment("Mías");
  seg.add_segment("Faltan");
  seg.set_rect({{0, 0}, {300, 40}});
  frame();
  // The width is shared equally, so three segments in 300 get 100 each and the second starts at
  // 100.
  EXPECT_EQ(seg.segment(1)->rect(), (Rect{{100, 0}, {100, 40}}));
  std::vector<int> got;
  auto c = seg.selected_changed.connect([&](int i) { got.push_back(i); });
  click({250, 10});
  click({250, 10});  // pressing the selected one keeps it
  EXPECT_EQ(seg.selected(), 2);
  // The second click on the same segment neither switches it off, as a plain toggle button would,
  // nor emits the signal again.
  EXPECT_EQ(got, std::vector<int>{2});
  EXPECT_TRUE(seg.segment(2)->button_pressed());
  EXPECT_FALSE(seg.segment(0)->button_pressed());
}

TEST_F(UiWidgets, OverlayLayerRunsWhilePausedInItsCorner) {
  // The shape of a frame-rate overlay: a layer above all, a panel in the bottom-left corner.
  auto& layer = tree().root().add<CanvasLayer>(128);
  // The mode is set on the layer alone, so the counter two levels down has to inherit it in order
  // to run while the loop is paused.
  layer.process_mode = ProcessMode::Always;
  struct Counter : Node {
    double seen = 0;
    Counter() { set_process(true); }
    void process(double dt) override { seen += dt; }
  };
  auto& panel = layer.add<PanelContainer>();
  panel.mouse_filter = MouseFilter::Ignore;
  panel.style.bg = Color(0, 0, 0, 0.62f);
  panel.style.set_radius(6);
  panel.style.content_left = panel.style.content_right = 8;
  panel.style.content_top = panel.style.content_bottom = 3;
  panel.set_anchors(0, 1, 0, 1);
  // Both horizontal anchors are on the left edge with the same offset of 8, so the anchors give
  // the panel no width and its minimum size decides it. Vertically it runs from 600 - 34 = 566 to
  // 600 - 8 = 592, which is 26 high.
  panel.set_offsets(8, -34, 8, -8);
  auto& label = panel.add<Label>("-- FPS");
  label.font_size = 15;
  auto& counter = panel.add<Counter>();
  auto& below = tree().root().add<Button>("debajo");
  below.set_rect({{0, 560}, {200, 40}});
  Loop::get().paused = true;
  frame(3, 0.1);
  EXPECT_NEAR(counter.seen, 0.3, 1e-9) << "processing goes on while paused";
  EXPECT_FLOAT_EQ(panel.position().x, 8);
  EXPECT_FLOAT_EQ(panel.position().y, 600 - 34);
  EXPECT_FLOAT_EQ(panel.size().y, 26);
  // The 16 is the content margin of 8 on the left plus 8 on the right.
  EXPECT_GE(panel.size().x, label.combined_minimum_size().x + 16);
  label.set_text(fmt("%d FPS · mín %d", {39, 5}));
  label.color = Color::hex("#f2c94c");
  frame(1, 0.1);
  EXPECT_GE(panel.size().x, label.combined_minimum_size().x + 16) << "grows with its text";
  // The point lies in both rects, the panel's (566 to 592) and the button's (560 to 600), so the
  // button is found only if the pointer passes through the layer above it.
  EXPECT_EQ(tree().control_at({20, 580}), &below) << "the overlay ignores the mouse";
  DrawList dl;
  tree().draw(dl);
  EXPECT_GT(tree().drawn_controls(), 2);
}

TEST(UiFonts, WeightAxisFallbackSymbolsAndSettings) {
  auto body =
      Font::load({"assets/fonts/albert-sans-wght.woff2", "assets/fonts/albert-sans-ext-wght.woff2"}, {.weight = 500});
  auto heavy = Font::load({"assets/fonts/albert-sans-wght.woff2"}, {.weight = 900});
  ASSERT_TRUE(body->valid());
  const std::string word = "Quelmora";
  // Both fonts start from the same file, so if the weight were ignored the two widths would be
  // equal.
  EXPECT_GT(heavy->width(word, 24), body->width(word, 24)) << "the wght axis is applied";
  // Every symbol the screens use has a real glyph (from the fallback where the family lacks it).
  for (std::string sym : {"✔", "✘", "▼", "⇄", "▸", "«", "»", "—", "ñ", "Í", "·"}) {
    ShapedText st = body->shape(sym, 20);
    ASSERT_EQ(st.glyphs.size(), 1u) << sym;
    // Glyph 0 is the font's "missing" box. It has a width of its own, so a test on width alone
    // would not notice that a symbol is absent.
    EXPECT_NE(st.glyphs[0].glyph, 0u) << sym << " has no glyph";
    EXPECT_GT(st.width, 0) << sym;
  }
  FontSettings wide = body->settings();
  wide.glyph_scale_x = 1.5f;
  // with_settings returns another font and leaves body as it was, so body still serves as the
  // measure. The tolerance of one pixel allows for rounding in the advances.
  EXPECT_NEAR(body->with_settings(wide)->width(word, 24), body->width(word, 24) * 1.5f, 1.0f);
  FontSettings bold = body->settings();
  bold.embolden = 0.9f;
  EXPECT_GT(body->with_settings(bold)->width(word, 24), body->width(word, 24));
  EXPECT_GT(body->ascent(24), 0);
  // The line height covers what hangs below the baseline too, so it must exceed the ascent.
  EXPECT_GT(body->line_height(24), body->ascent(24));
}

TEST(UiFonts, SpacesBetweenRightToLeftAndLeftToRightWordsStayBetweenThem) {
  auto body =
      Font::load({"assets/fonts/albert-sans-wght.woff2", "assets/fonts/albert-sans-ext-wght.woff2"}, {.weight = 500});
  ASSERT_TRUE(body->valid());
  // The byte offset of a space that must be drawn between the words on either side of it.
  struct Case {
    std::string text;
    std::uint32_t space;
  };
  // Hebrew and Arabic letters take two bytes each in UTF-8. Four Hebrew letters put the first
  // space at 8. In the Arabic cases the second space is at 3 + 1 + 10 = 14, and in the last one,
  // after five letters, a space and three more, at 10 + 1 + 6 = 17.
  const Case cases[] = {
      {"שלום que", 8},
      {"abc مرحبا def", 3},
      {"abc مرحبا def", 14},
      {"مرحبا בית abc", 17},  // Arabic and Hebrew in one run
  };
  for (const Case& c : cases) {
    ShapedText st = body->shape(c.text, 20);
    const ShapedGlyph* sp = nullptr;
    // A glyph's cluster is the byte offset of the text it came from, which is how the space is
    // found whatever order the glyphs were placed in.
    for (const ShapedGlyph& g : st.glyphs)
      if (g.cluster == c.space) sp = &g;
    ASSERT_NE(sp, nullptr) << c.text;
    for (const ShapedGlyph& g : st.glyphs) {
      // Text before the space must end to its left and text after it must start to its right, even
      // when the line opens with a right-to-left word. Letters inside such a word run the other
      // way, so glyphs are compared with the space and not with their neighbours. Half a pixel is
      // allowed for rounding.
      if (g.cluster < c.space) EXPECT_LE(g.x + g.advance, sp->x + 0.5f) << c.text << " @" << g.cluster;
      if (g.cluster > c.space) EXPECT_GE(g.x, sp->x + sp->advance - 0.5f) << c.text << " @" << g.cluster;
    }
  }
}

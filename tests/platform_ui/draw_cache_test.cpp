// Controls whose drawing did not change are played back from what they recorded last time: after
// any change that shows, the frame must come out exactly as a fresh recording of every control.
#include <cstring>
#include <functional>
#include <string>

#include "platform/gfx/damage.h"
#include "platform/gfx/font.h"
#include "platform/gfx/image.h"
#include "platform/gfx/texture.h"
#include "platform/ui/button.h"
#include "platform/ui/containers.h"
#include "platform/ui/label.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/theme.h"
#include "platform/ui/tween.h"
#include "platform/ui/widgets.h"
#include "ui_fixture.h"

using namespace platform;
using namespace platform::ui;

namespace {

// A label that also draws a bar from a field of its own, which no key of Label's knows about.
struct Gauge : Label {
  // A plain field with no setter: nothing is told when it changes, so a gauge has to be drawn
  // afresh in each recording.
  float level = 0.2f;
  void draw(DrawList& dl) override {
    Label::draw(dl);
    dl.rect({{0, 0}, {size().x * level, 3}}, Color(1, 0, 0, 1));
  }
};

// Pointers into the control tree, which owns the controls. SetUp() fills them again for each new
// tree, and those from an earlier tree must not be used.
struct Scene {
  VBoxContainer* col = nullptr;
  PanelContainer* panel = nullptr;
  HBoxContainer* row = nullptr;
  Label* title = nullptr;
  Button* button = nullptr;
  ColorRect* swatch = nullptr;
  TextureRect* picture = nullptr;
  Gauge* gauge = nullptr;
  RichTextLabel* notes = nullptr;
};

// A list played back brings its elements' content along: a frame is compared by the same elements
// as if every vertex had been looked at.
void expect_same_elements(const gfx::DrawList& a, const gfx::DrawList& b) {
  // Two separate FrameDiffs, each seeing its first list. The regions they return are ignored; only
  // the elements they worked out are compared.
  gfx::FrameDiff da, db;
  da.compare(a, 800, 600, {});
  db.compare(b, 800, 600, {});
  // Must stop the function on a mismatch, because the loop indexes both lists by the first one's
  // size.
  ASSERT_EQ(da.elements().size(), db.elements().size());
  for (std::size_t i = 0; i < da.elements().size(); ++i) {
    const gfx::ListElement &x = da.elements()[i], &y = db.elements()[i];
    EXPECT_EQ(x.hash, y.hash) << "element " << i;
    EXPECT_EQ(x.first_index, y.first_index) << "element " << i;
    EXPECT_EQ(x.index_count, y.index_count) << "element " << i;
    EXPECT_TRUE(x.bounds.x0 == y.bounds.x0 && x.bounds.y0 == y.bounds.y0 && x.bounds.x1 == y.bounds.x1 &&
                x.bounds.y1 == y.bounds.y1)
        << "element " << i;
  }
}

void expect_same_lists(const gfx::DrawList& a, const gfx::DrawList& b) {
  expect_same_elements(a, b);
  ASSERT_EQ(a.vertices().size(), b.vertices().size());
  // Compares bytes, not nearly equal floats: playback has to give exactly the vertices a fresh
  // recording gives. The size check above keeps the read inside both buffers.
  EXPECT_EQ(0, std::memcmp(a.vertices().data(), b.vertices().data(), a.vertices().size() * sizeof(gfx::Vertex)));
  EXPECT_EQ(a.indices(), b.indices());
  EXPECT_EQ(a.element_marks(), b.element_marks());
  ASSERT_EQ(a.commands().size(), b.commands().size());
  for (std::size_t i = 0; i < a.commands().size(); ++i) {
    const gfx::DrawCmd &x = a.commands()[i], &y = b.commands()[i];
    EXPECT_EQ(x.first_index, y.first_index) << "command " << i;
    EXPECT_EQ(x.index_count, y.index_count) << "command " << i;
    EXPECT_EQ(x.texture->id(), y.texture->id()) << "command " << i;
    // The same material object is expected, not one that merely has equal settings.
    EXPECT_EQ(x.material, y.material) << "command " << i;
    EXPECT_EQ(x.blend, y.blend) << "command " << i;
    EXPECT_EQ(x.clip, y.clip) << "command " << i;
  }
}

// A looser test than expect_same_lists(): it sees vertices, clips and the number of commands, but
// not textures or materials. A case whose change shows only in those would count as no change.
bool same_picture(const gfx::DrawList& a, const gfx::DrawList& b) {
  if (a.vertices().size() != b.vertices().size() || a.commands().size() != b.commands().size()) return false;
  for (std::size_t i = 0; i < a.commands().size(); ++i)
    if (a.commands()[i].clip != b.commands()[i].clip) return false;
  return std::memcmp(a.vertices().data(), b.vertices().data(), a.vertices().size() * sizeof(gfx::Vertex)) == 0;
}

}  // namespace

struct DrawCacheTest : UiFixture {
  Scene s;
  Theme saved_theme;

  void SetUp() override {
    UiFixture::SetUp();
    // The theme is shared by the whole program and some cases write to it, so a copy is kept for
    // TearDown() to put back.
    saved_theme = theme();
    auto& root = tree().root();
    auto& col = root.add<VBoxContainer>();
    col.set_anchors_preset(Preset::FullRect);
    s.col = &col;
    s.panel = &col.add<PanelContainer>();
    s.panel->style.set_radius(6).set_border(2).set_content_margin(8);
    s.panel->style.shadow_size = 4;
    s.row = &s.panel->add<HBoxContainer>();
    s.title = &s.row->add<Label>("Mazo de la marea");
    s.title->outline_size = 2;
    s.title->set_custom_minimum_size({260, 0});  // a new text keeps the size: only the key sees it
    s.button = &s.row->add<Button>("Jugar");
    s.button->focus_mode = FocusMode::All;
    s.swatch = &s.row->add<ColorRect>(Color(0.2f, 0.6f, 0.3f, 1));
    s.swatch->set_custom_minimum_size({24, 24});
    gfx::Image img(8, 4, Color(1, 1, 1, 1));
    s.picture = &col.add<TextureRect>(gfx::Texture::from_image(img));
    s.picture->set_custom_minimum_size({32, 16});
    // Draws the picture at its own size inside the control, so a texture of another size moves the
    // quad's vertices even though the control stays as it was.
    s.picture->stretch = Stretch::KeepCentered;
    s.gauge = &col.add<Gauge>();
    s.gauge->set_text("Fuerza");
    s.notes = &col.add<RichTextLabel>("[b]Marea[/b] alta: roba [color=#e0b050]dos[/color] cartas.\nLuego descarta una.");
    s.notes->set_custom_minimum_size({300, 30});  // less than the text needs: it scrolls
    s.notes->fit_content = false;
    frame();
  }
  void TearDown() override {
    theme() = saved_theme;
    UiFixture::TearDown();
  }

  // Records the whole tree, with or without playback. The flag goes back to true before returning,
  // so one uncached recording does not switch the cache off for what follows.
  static gfx::DrawList record(bool cached) {
    tree().draw_cache_enabled = cached;
    gfx::DrawList dl;
    tree().draw(dl);
    tree().draw_cache_enabled = true;
    return dl;
  }
};

TEST_F(DrawCacheTest, AnUnchangedFrameIsPlayedBackAsRecorded) {
  // Fills the cache; its list is not needed. The recording after it is the one that can be played
  // back.
  record(true);
  gfx::DrawList again = record(true);
  // The panel, the label, the button, the swatch, the picture and the notes; not the gauge, which
  // cannot say.
  EXPECT_EQ(tree().replayed_controls(), 6);
  EXPECT_FALSE(again.known_elements().empty());
  // The uncached recording comes last, once the number of replayed controls has been read, since
  // it draws the tree again.
  expect_same_lists(again, record(false));
}

TEST_F(DrawCacheTest, EveryChangeThatShowsIsDrawnAgain) {
  struct Case {
    const char* name;
    std::function<void(Scene&)> change;
  };
  const Case cases[] = {
      {"text", [](Scene& s) { s.title->set_text("Mazo del desierto"); }},
      {"text colour", [](Scene& s) { s.title->color = Color(1, 0.5f, 0, 1); }},
      {"typewriter reveal", [](Scene& s) { s.title->visible_ratio = 0.4f; }},
      {"hover", [](Scene& s) { tree().input(InputEvent::mouse_motion(s.button->global_rect().center())); }},
      {"focus", [](Scene& s) { s.button->grab_focus(); }},
      {"disabled", [](Scene& s) { s.button->set_disabled(true); }},
      {"button style", [](Scene& s) { s.button->style_normal = gfx::StyleBox{}; }},
      {"theme colour", [](Scene&) { theme().font_color = Color(0.3f, 0.9f, 0.9f, 1); }},
      {"theme style", [](Scene&) { theme().button_normal.bg = Color(0.8f, 0.1f, 0.1f, 1); }},
      {"panel style", [](Scene& s) { s.panel->style.border_color = Color(0, 0, 1, 1); }},
      {"swatch colour", [](Scene& s) { s.swatch->color = Color(1, 1, 0, 1); }},
      {"hidden", [](Scene& s) { s.button->hide(); }},
      {"self tint", [](Scene& s) { s.title->self_modulate = Color(1, 1, 1, 0.5f); }},
      {"parent tint", [](Scene& s) { s.row->modulate = Color(0.5f, 0.5f, 1, 1); }},
      {"moved with its parent", [](Scene& s) { s.col->set_position({13.5f, 7}); }},
      {"scaled", [](Scene& s) { s.panel->scale = {1.25f, 1.25f}; }},
      {"clipped", [](Scene& s) { s.row->clip_contents = true, s.row->set_custom_minimum_size({0, 10}); }},
      {"reparented",
       [](Scene& s) {
         // remove_child() hands over ownership, so the title has to be held here until add_child()
         // takes it. Index 0 puts it first in the column, under another parent and at another
         // place.
         auto owned = s.row->remove_child(s.title);
         s.col->add_child(std::move(owned), 0);
       }},
      {"children reordered", [](Scene& s) { s.row->move_child(s.swatch, 0); }},
      {"resized picture", [](Scene& s) { s.picture->texture->update(gfx::Image(16, 4, Color(1, 1, 1, 1))); }},
      {"flipped picture", [](Scene& s) { s.picture->flip_h = true; }},
      {"own state of a subclass", [](Scene& s) { s.gauge->level = 0.9f; }},
      {"rich text", [](Scene& s) { s.notes->set_text("[i]Bajamar[/i]: roba una carta."); }},
      {"rich text colour", [](Scene& s) { s.notes->default_color = Color(0.4f, 0.8f, 1, 1); }},
      {"rich text reveal", [](Scene& s) { s.notes->visible_characters = 9; }},
      {"rich text scrolled", [](Scene& s) { s.notes->set_scroll(12); }},
      {"rich text selection", [](Scene& s) { s.notes->select_chars(2, 11); }},
      {"rich text outline", [](Scene& s) { s.notes->outline_size = 2; }},
      {"a tween's tick", [](Scene& s) {
         // The first tick comes with the frame() after the change and takes the alpha only
         // slightly below 1, which is enough to alter the vertices.
         auto tw = s.panel->create_tween();
         tw->tween_property(&s.panel->modulate, Color(1, 1, 1, 0.2f), 1.0);
       }},
      {"glyph runs' pictures made again", [](Scene&) {
         // Its room filled with other runs, then started again: the title's run is pictured anew.
         for (int n = 0; n < 3000; ++n) {
           // The list is thrown away: drawing the text is what takes up room for its run.
           gfx::DrawList dl;
           theme().default_font()->draw(dl, {0, 0}, "r" + std::to_string(n), 40, Color(1, 1, 1, 1));
         }
         // The room starts again only some while after it last did, so many frames are counted off
         // at once.
         for (int i = 0; i < 600; ++i) gfx::run_pictures_new_frame();
         gfx::DrawList first;  // the first run in the room started again: the title's goes elsewhere
         // Takes the place the title's run might otherwise get back. Playing back the title's old
         // texture coordinates would then show the wrong picture.
         theme().default_font()->draw(first, {0, 0}, "primero", 40, Color(1, 1, 1, 1));
       }},
      {"drawn by on_draw", [](Scene& s) {
         // The hook is given to a control that is already cached, whose own text and colours stay
         // the same.
         s.title->on_draw = [](Control& c, DrawList& dl) { dl.rect({{0, 0}, c.size()}, Color(0, 1, 0, 0.3f)); };
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cases share one test body, so the fixture is taken down and set up by hand between them.
    // Each starts from a new tree and the saved theme, and the last tree is left to the test's own
    // TearDown().
    TearDown();
    SetUp();
    // Leaves the old state in the cache before the change, so a control that fails to notice the
    // change would be played back stale.
    gfx::DrawList before = record(true);
    c.change(s);
    // Lets layout, input and tweens act on the change before the tree is recorded.
    frame();
    // The cached recording must come before the fresh one, while the cache still holds what was
    // drawn before the change.
    gfx::DrawList cached = record(true);
    EXPECT_FALSE(same_picture(before, cached)) << "the change shows nowhere: the case tests nothing";
    expect_same_lists(cached, record(false));
  }
}

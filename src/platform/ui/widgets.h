// Smaller widgets: the image box, the integer slider and the drop-down.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/texture.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"

namespace platform::ui {

enum class Stretch { Scale, Tile, Keep, KeepCentered, KeepAspect, KeepAspectCentered, KeepAspectCovered };

// Draws a texture (or a region of it) in its rect.
class TextureRect : public Control {
 public:
  TextureRect() : Control("TextureRect") { mouse_filter = MouseFilter::Pass; }
  explicit TextureRect(gfx::TexturePtr t) : TextureRect() { texture = std::move(t); }
  gfx::TexturePtr texture;
  std::optional<Rect> region;  // in texture pixels
  Stretch stretch = Stretch::Scale;
  bool expand = true;  // false: the minimum size is the texture's size
  bool flip_h = false, flip_v = false;
  // Where the picture lands and which part of it shows, for a given rect size.
  void placement(Rect& dst, Rect& src) const;
  Vec2 get_minimum_size() const override;
  void draw(DrawList& dl) override;
  bool draw_key(DrawKey& k) const override;

 protected:
  void add_texture_key(DrawKey& k) const;
};

// A horizontal slider of whole steps between min and max.
class Slider : public Control {
 public:
  Slider();
  double min_value = 0, max_value = 100, step = 1;
  double value() const { return value_; }
  // Snaps to the step and clamps; emits value_changed when it changes (unless silent).
  void set_value(double v, bool silent = false);
  bool editable = true;
  Color track_color{1, 1, 1, 0.18f};
  Color fill_color{0.788f, 0.635f, 0.29f, 1.f};
  Color grabber_color{1.f, 0.843f, 0.369f, 1.f};
  float track_height = 6, grabber_radius = 9;
  Signal<double> value_changed;
  Signal<> drag_ended;

  Vec2 get_minimum_size() const override { return {grabber_radius * 4, grabber_radius * 2 + 2}; }
  void gui_input(const InputEvent& ev) override;
  void pointer_cancelled() override { dragging_ = false; }
  void draw(DrawList& dl) override;

 private:
  double value_from_x(float x) const;
  double value_ = 0;
  bool dragging_ = false;
};

// A horizontal bar filled from the left to `value` of `max_value`, in two style boxes (the fill
// keeps the track's height and is clipped to at least its own corners).
class ProgressBar : public Control {
 public:
  ProgressBar();
  double value = 0, max_value = 100;
  gfx::StyleBox track, fill;
  // The filled share, 0..1.
  double ratio() const;
  Vec2 get_minimum_size() const override { return {8, 8}; }
  void draw(DrawList& dl) override;
};

// A button that shows its selected item and opens a list to pick another.
class OptionButton : public Button {
 public:
  OptionButton();
  struct Item {
    std::string text;
    int id = -1;
    bool disabled = false;
  };
  void add_item(std::string text, int id = -1);
  void clear_items();
  int item_count() const { return static_cast<int>(items_.size()); }
  const Item& item(int i) const { return items_.at(static_cast<std::size_t>(i)); }
  int selected() const { return selected_; }
  int selected_id() const { return selected_ >= 0 ? items_[static_cast<std::size_t>(selected_)].id : -1; }
  // Selects without emitting item_selected (-1: none).
  void select(int index);
  bool is_open() const { return popup_.valid(); }
  void show_popup();
  void close_popup();
  // The list's entry buttons while it is open (tests and keyboard code).
  Control* popup() const { return popup_.get() ? popup_.get()->as_control() : nullptr; }

  Signal<int> item_selected;

  Vec2 get_minimum_size() const override;
  void draw(DrawList& dl) override;

 private:
  void choose(int index);
  std::vector<Item> items_;
  int selected_ = -1;
  Weak<Node> popup_;
};

// A row of toggle buttons of which exactly one is selected.
class SegmentedControl : public Control {
 public:
  SegmentedControl() : Control("SegmentedControl") { mouse_filter = MouseFilter::Pass; }
  Button& add_segment(std::string text);
  int segment_count() const { return static_cast<int>(buttons_.size()); }
  Button* segment(int i) const {
    return i >= 0 && i < segment_count() ? buttons_[static_cast<std::size_t>(i)] : nullptr;
  }
  int selected() const { return selected_; }
  // Selects without emitting selected_changed.
  void select(int i);
  float separation = 0;
  Signal<int> selected_changed;

  Vec2 get_minimum_size() const override;
  void layout_children() override;

 private:
  std::vector<Button*> buttons_;
  int selected_ = -1;
};

}  // namespace platform::ui

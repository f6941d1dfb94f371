// SceneTree: the root of the interface, the current top-level scene, the frame's processing
// (node callbacks, tweens, deferred frees, layout), input routing and drawing.
//
// Frame order, all inside Loop::step: timers and coroutines, per-frame callbacks, deferred calls,
// then the tree's end of frame: node processing, tweens, frees, layout. Headless runs and tests
// just step the loop (with the manual clock); drawing is asked for separately.
//
// Input routing: nodes that process input see the event first; then the interface: a pointer
// event goes to the topmost visible control under the pointer whose mouse filter is not Ignore
// (while a button is held, to the control that got the press); key events to the focused control.
// A control that leaves an event unaccepted passes it to its parent when its filter is Pass; Stop
// ends the trip there. Last, nodes that process unhandled input get what nobody consumed.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/draw_list.h"
#include "platform/gfx/font.h"
#include "platform/ui/control.h"
#include "platform/ui/node.h"

namespace platform::ui {

class Tween;

struct SafeArea {
  float left = 0, top = 0, right = 0, bottom = 0;
};

class SceneTree {
 public:
  // The process-wide tree (made on first use).
  static SceneTree& get();
  // Tears everything down and starts empty (tests call it between cases).
  static void reset();

  Control& root() { return *root_; }

  // Viewport.
  Vec2 viewport_size() const { return viewport_; }
  void set_viewport_size(Vec2 s);
  Signal<> size_changed;
  // How many window pixels a viewport unit covers (1 unless a design size shrinks the picture).
  float screen_scale = 1.f;
  // The window's size in pixels, from the window: the viewport is that size over screen_scale.
  // With a design size set, a window smaller than it in either direction shows everything shrunk
  // until the design size fits (never enlarged): screens laid out for the design size stay whole.
  // Not below MIN_SCREEN_SCALE: a smaller window then gets a viewport under the design size, for
  // the screens' own small layouts, rather than unreadable text.
  static constexpr float MIN_SCREEN_SCALE = 0.5f;
  void set_window_size(Vec2 pixels);
  Vec2 window_size() const { return window_; }
  void set_design_size(std::optional<Vec2> size);
  // A point in window pixels in viewport units.
  Vec2 to_viewport(Vec2 pixels) const { return pixels / screen_scale; }
  SafeArea safe_area;

  // Scenes: the current top-level scene is a child of the root; change_scene frees it at the end
  // of the frame and builds the next one from the factory (reload builds it again).
  using SceneFactory = std::function<std::unique_ptr<Node>()>;
  void change_scene(SceneFactory factory);
  void reload_current_scene();
  // By path: the factory registered under it (see register_scene); false and nothing changes for
  // a path nobody registered.
  bool change_scene_to(std::string_view path);
  Node* current_scene() const { return current_.get(); }
  Signal<> scene_changed;

  // Frame.
  void end_of_frame();  // called by the loop; public for tools that drive frames themselves
  void update_layout();
  std::uint64_t layout_generation() const { return layout_gen_; }
  void request_layout() { layout_dirty_ = true; }
  // A control changed size: during layout, the pass runs again (a label that wraps needs its width
  // before it knows its height), up to a few times, so a frame's layout is settled when it ends.
  void note_layout_resize() {
    if (in_layout_) ++layout_resizes_;
  }

  // Tweens owned by the tree (they survive the node they animate; bind them with bind_node).
  std::shared_ptr<Tween> create_tween();

  // Input.
  void input(const InputEvent& ev);
  void push_input(const InputEvent& ev) { input(ev); }  // synthesised events
  Vec2 mouse_position() const { return mouse_; }
  Control* hovered() const { return hovered_.get(); }
  Control* focused() const { return focus_.get(); }
  Control* pressed_control() const { return pressed_.get(); }
  void set_focus(Control* c);
  // Takes the pointer press away from the control that holds it (it gets pointer_cancelled).
  void cancel_press();
  CursorShape cursor_shape() const;
  // The topmost control under a point that takes the pointer (mouse filter not Ignore).
  Control* control_at(Vec2 p);
  // Text of the tooltip to show now (after the pointer rested on a control with one).
  std::string active_tooltip() const;
  double tooltip_delay = 0.6;
  gfx::FontPtr tooltip_font;

  // Drawing: records the whole tree into dl in layer and z order.
  void draw(DrawList& dl);
  // Records the children of c (not c itself) into dl the same way, in c's local coordinates: what a
  // control with `offscreen_children` draws into its view. The tooltip is not drawn.
  void draw_subtree(Control& c, DrawList& dl);
  int drawn_controls() const { return drawn_; }
  // Controls that can say what their drawing depends on (Control::draw_key) are recorded again only
  // when that changes; off, every control records every frame (to compare the two).
  bool draw_cache_enabled = true;
  int replayed_controls() const { return replayed_; }  // of the last draw: played back unchanged
  // Emitted by the window once a frame is fully drawn and shown (never in a headless run).
  Signal<> frame_drawn;

  // Nodes being freed at the end of this frame.
  void queue_delete(Node* n);
  std::size_t pending_frees() const { return free_queue_.size(); }

 private:
  SceneTree();
  friend class Node;
  friend class Control;
  friend class Tween;

  struct Item {
    Control* c;
    Transform2D xf;
    std::optional<Rect> clip;
    Color mod;
    int layer;
    int z;
    std::size_t seq;
  };
  void collect(Node* n, const Transform2D& xf, std::optional<Rect> clip, Color mod, int layer, int z,
               std::vector<Item>& out);
  void build_items();
  int draw_items(const std::vector<Item>& items, DrawList& dl);  // how many drew
  void draw_control(Control& c, DrawList& dl, std::uint64_t theme_key);
  static void sort_items(std::vector<Item>& items);
  void layout_node(Node* n);
  void process_nodes(Node* n, double gdt, double rdt, bool paused);
  void dispatch_gui(const InputEvent& ev);
  void deliver(Control* c, const InputEvent& ev, Vec2 local);
  void update_hover(Vec2 pos);
  void walk_input(Node* n, const InputEvent& ev, bool unhandled);
  void flush_frees();
  void process_tweens(double gdt, double rdt);

  std::unique_ptr<Control> root_;
  Weak<Node> current_;
  SceneFactory factory_;
  bool scene_change_pending_ = false;
  Vec2 viewport_{1280, 720};
  Vec2 window_{0, 0};
  std::optional<Vec2> design_;
  std::vector<Weak<Node>> free_queue_;
  std::vector<std::shared_ptr<Tween>> tweens_;
  std::vector<Item> items_;
  std::uint64_t layout_gen_ = 0;
  bool layout_dirty_ = true;
  bool in_layout_ = false;
  int layout_resizes_ = 0;
  Weak<Control> hovered_, focus_, pressed_;
  unsigned buttons_ = 0;
  Vec2 mouse_{-1, -1};
  double hover_since_ = 0;
  int drawn_ = 0;
  int replayed_ = 0;
  std::size_t last_vertices_ = 0, last_indices_ = 0;  // what the last frame drew (to reserve for)
};

// Top-level scenes by path ("scenes/MainMenu"): each screen module registers its factory once, and
// code that only knows the path (the scene change behind a wipe) builds it from here. Registrations
// live for the process, apart from any tree.
void register_scene(std::string path, SceneTree::SceneFactory factory);
SceneTree::SceneFactory scene_factory(std::string_view path);  // empty when unknown

inline SceneTree& tree() {
  return SceneTree::get();
}

}  // namespace platform::ui

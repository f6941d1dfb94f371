// The node tree. A Node owns its children; freeing is deferred to the end of the frame
// (`queue_free`), and from that call on the node is "being freed": layout, drawing, input and
// registries skip it. A Weak<T> handle tells whether the node still exists.
//
// Coroutines a node starts with `spawn` belong to it and are destroyed with it, so they are never
// resumed after the node is gone. Timers made with `add_timer` and tweens made with `create_tween`
// die with the node too.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/loop.h"
#include "platform/core/signal.h"
#include "platform/core/task.h"
#include "platform/ui/input.h"

namespace platform::ui {

class Node;
class SceneTree;
class Tween;
class Control;
class CanvasLayer;

// A handle that outlives its node: valid() turns false once the node is destroyed.
template <typename T>
class Weak {
 public:
  Weak() = default;
  Weak(T* p);
  template <typename U>
  Weak(const Weak<U>& o) : alive_(o.alive_), p_(o.p_) {}
  bool valid() const { return p_ && alive_ && *alive_; }
  // Valid and not being freed.
  bool alive() const;
  T* get() const { return valid() ? p_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return valid(); }
  void reset() {
    alive_.reset();
    p_ = nullptr;
  }
  bool operator==(const Weak& o) const { return get() == o.get(); }

 private:
  template <typename U>
  friend class Weak;
  std::shared_ptr<bool> alive_;
  T* p_ = nullptr;
};

enum class ProcessMode { Inherit, Pausable, Always, Disabled };

class Node {
 public:
  Node();
  explicit Node(std::string name);
  virtual ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  std::string name;

  // Children. add() builds a child in place and returns it.
  template <typename T, typename... A>
  T& add(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T& r = *c;
    add_child(std::move(c));
    return r;
  }
  Node& add_child(std::unique_ptr<Node> child, int index = -1);
  // Detaches and hands back ownership (null when it is not a child).
  std::unique_ptr<Node> remove_child(Node* child);
  void move_child(Node* child, int index);
  void raise();  // last among its siblings: drawn on top
  Node* parent() const { return parent_; }
  int child_count() const { return static_cast<int>(children_.size()); }
  Node* child(int i) const { return i >= 0 && i < child_count() ? children_[i].get() : nullptr; }
  const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
  int index_in_parent() const;
  // Direct child by name, a path of names ("Panel/Label", ".." for the parent), or an absolute path
  // from the tree's root ("/root/RedCliente").
  Node* find(std::string_view path) const;
  template <typename T>
  T* find_as(std::string_view path) const {
    return dynamic_cast<T*>(find(path));
  }
  bool is_ancestor_of(const Node* n) const;

  // Lifetime.
  void queue_free();
  bool is_queued_for_deletion() const { return freeing_; }
  Weak<Node> weak() { return Weak<Node>(this); }
  const std::shared_ptr<bool>& alive_flag() const { return alive_; }

  bool is_inside_tree() const { return tree_ != nullptr; }
  SceneTree* tree() const { return tree_; }

  // Work owned by the node.
  bool spawn(Task<void> t) { return tasks_.spawn(std::move(t)); }
  Timer& add_timer();
  std::shared_ptr<Tween> create_tween();
  // Calls fn at the end of the frame unless the node is gone by then.
  void call_deferred(std::function<void()> fn);

  // Per-frame processing: process(dt) runs every frame while enabled and the node is in the tree.
  void set_process(bool on) { processing_ = on; }
  bool is_processing() const { return processing_; }
  ProcessMode process_mode = ProcessMode::Inherit;
  bool can_process() const;  // false while paused unless the mode says otherwise
  // Input: input() sees every event before the interface does; unhandled_input() gets what no
  // one consumed.
  void set_process_input(bool on) { input_on_ = on; }
  void set_process_unhandled_input(bool on) { unhandled_on_ = on; }
  bool wants_input() const { return input_on_; }
  bool wants_unhandled_input() const { return unhandled_on_; }

  virtual void process(double /*dt*/) {}
  virtual void input(const InputEvent& /*ev*/) {}
  virtual void unhandled_input(const InputEvent& /*ev*/) {}
  // Tree notifications.
  virtual void enter_tree() {}
  virtual void exit_tree() {}
  virtual void ready() {}  // once, the first time the node enters the tree, after its children

  Signal<> tree_entered;
  Signal<> tree_exiting;
  Signal<> child_order_changed;

  virtual Control* as_control() { return nullptr; }
  virtual CanvasLayer* as_canvas_layer() { return nullptr; }  // a cast the tree makes every frame

 protected:
  virtual void on_child_added(Node&) {}
  virtual void on_child_removed(Node&) {}

 private:
  friend class SceneTree;
  void propagate_enter(SceneTree* t);
  void propagate_exit();
  void mark_freeing();

  Node* parent_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  SceneTree* tree_ = nullptr;
  std::shared_ptr<bool> alive_;
  bool freeing_ = false;
  bool free_queued_ = false;
  bool ready_done_ = false;
  bool processing_ = false;
  bool input_on_ = false;
  bool unhandled_on_ = false;
  TaskScope tasks_;
  std::vector<std::unique_ptr<Timer>> timers_;
};

template <typename T>
Weak<T>::Weak(T* p) : p_(p) {
  if (p) alive_ = static_cast<const Node*>(p)->alive_flag();
}
template <typename T>
bool Weak<T>::alive() const {
  return valid() && !static_cast<const Node*>(p_)->is_queued_for_deletion();
}

template <typename T>
Weak<T> weak(T* p) {
  return Weak<T>(p);
}

// A separate drawing layer: its controls draw above (or below) those of lower layers, whatever
// their z index, and are placed against the viewport.
class CanvasLayer : public Node {
 public:
  explicit CanvasLayer(int layer_ = 1, std::string n = "CanvasLayer") : Node(std::move(n)), layer(layer_) {}
  int layer = 1;
  bool visible = true;
  Vec2 offset{0, 0};
  CanvasLayer* as_canvas_layer() override { return this; }
};

}  // namespace platform::ui

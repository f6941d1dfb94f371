/*
 * Links nodes into a tree where a parent owns its children, and carries entering and leaving the
 * tree through whole subtrees. Adding, removing and moving a child first update the child list,
 * then emit child_order_changed and request a layout. Freeing takes two steps: queue_free marks
 * the subtree at once, while SceneTree is handed the node to delete. The shared alive flag lets
 * Weak handles and deferred calls notice that a node has gone.
 */
#include "platform/ui/node.h"

#include <algorithm>

#include "platform/ui/tree.h"
#include "platform/ui/tween.h"

namespace platform::ui {

Node::Node() : Node("Node") {}
Node::Node(std::string n) : name(std::move(n)), alive_(std::make_shared<bool>(true)) {}

// The flag turns false first, so a Weak checked while the tasks, timers or children are torn down
// already reports this node as gone.
Node::~Node() {
  *alive_ = false;
  tasks_.clear();
  timers_.clear();
  // Children go first, newest first, so each sees its parent still whole.
  while (!children_.empty()) children_.pop_back();
}

Node& Node::add_child(std::unique_ptr<Node> child, int index) {
  Node& c = *child;
  if (c.parent_) return c;  // already has a parent: the caller keeps it
  c.parent_ = this;
  if (index < 0 || index > child_count())
    children_.push_back(std::move(child));
  else
    children_.insert(children_.begin() + index, std::move(child));
  // A child that joins a node already being freed must carry the mark too, as mark_freeing has
  // already passed over this subtree.
  if (freeing_) c.mark_freeing();
  if (tree_) c.propagate_enter(tree_);
  on_child_added(c);
  child_order_changed.emit();
  SceneTree::get().request_layout();
  return c;
}

std::unique_ptr<Node> Node::remove_child(Node* child) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& p) { return p.get() == child; });
  if (it == children_.end()) return nullptr;
  // Leaves while parent_ is still set, so exit handlers can still reach the parent and the tree.
  if (child->tree_) child->propagate_exit();
  std::unique_ptr<Node> out = std::move(*it);
  children_.erase(it);
  out->parent_ = nullptr;
  on_child_removed(*out);
  child_order_changed.emit();
  SceneTree::get().request_layout();
  return out;
}

void Node::move_child(Node* child, int index) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& p) { return p.get() == child; });
  if (it == children_.end()) return;
  std::unique_ptr<Node> c = std::move(*it);
  children_.erase(it);
  // The index counts places after the removal: in A, B, C, moving A to 1 gives B, A, C. Out of
  // range means last.
  if (index < 0 || index > child_count()) index = child_count();
  children_.insert(children_.begin() + index, std::move(c));
  child_order_changed.emit();
  SceneTree::get().request_layout();
}

void Node::raise() {
  if (parent_) parent_->move_child(this, -1);
}

int Node::index_in_parent() const {
  if (!parent_) return -1;
  for (int i = 0; i < parent_->child_count(); ++i)
    if (parent_->children_[i].get() == this) return i;
  return -1;
}

Node* Node::find(std::string_view path) const {
  const Node* cur = this;
  if (!path.empty() && path.front() == '/') {
    // Absolute: "/root/RedCliente".
    cur = &SceneTree::get().root();
    path.remove_prefix(1);
    if (path.rfind("root", 0) != 0 || (path.size() > 4 && path[4] != '/')) return nullptr;
    // Drops "root/" or a bare "root", so "/root" alone leaves an empty path and returns the root
    // itself.
    path.remove_prefix(std::min<std::size_t>(path.size(), 5));
  }
  while (!path.empty() && cur) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Node* next = nullptr;
    if (part == "..")
      next = cur->parent_;
    else
      for (auto& c : cur->children_)
        if (c->name == part) {
          next = c.get();
          break;
        }
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Node*>(cur);
}

bool Node::is_ancestor_of(const Node* n) const {
  // Starts at the parent, so a node is not its own ancestor.
  for (const Node* p = n ? n->parent_ : nullptr; p; p = p->parent_)
    if (p == this) return true;
  return false;
}

void Node::mark_freeing() {
  freeing_ = true;
  for (auto& c : children_) c->mark_freeing();
}

void Node::queue_free() {
  if (free_queued_) return;
  free_queued_ = true;
  mark_freeing();
  SceneTree::get().queue_delete(this);
}

Timer& Node::add_timer() {
  timers_.push_back(std::make_unique<Timer>());
  return *timers_.back();
}

std::shared_ptr<Tween> Node::create_tween() {
  auto t = SceneTree::get().create_tween();
  t->bind_node(this);
  return t;
}

void Node::call_deferred(std::function<void()> fn) {
  Loop::get().call_deferred([w = weak(), fn = std::move(fn)] {
    if (w.alive()) fn();
  });
}

bool Node::can_process() const {
  // The nearest node with a mode other than Inherit decides, starting with this one; an Always
  // child therefore runs under a Disabled parent.
  for (const Node* n = this; n; n = n->parent_) {
    switch (n->process_mode) {
      case ProcessMode::Always:
        return true;
      case ProcessMode::Disabled:
        return false;
      case ProcessMode::Pausable:
        return !Loop::get().paused;
      case ProcessMode::Inherit:
        break;
    }
  }
  return !Loop::get().paused;
}

void Node::propagate_enter(SceneTree* t) {
  tree_ = t;
  enter_tree();
  tree_entered.emit();
  // Parents enter before their children but become ready after them.
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->propagate_enter(t);
  if (!ready_done_) {
    ready_done_ = true;
    ready();
  }
}

void Node::propagate_exit() {
  tree_exiting.emit();
  // Leaving runs the other way: children go first, last one first, and tree_ stays set until
  // exit_tree has run.
  for (std::size_t i = children_.size(); i-- > 0;) children_[i]->propagate_exit();
  exit_tree();
  tree_ = nullptr;
}

}  // namespace platform::ui

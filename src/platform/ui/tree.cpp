/*
 * Runs the one tree of nodes. At the end of a frame it steps nodes and tweens, then frees queued
 * nodes, swaps scenes and lays out, in that order. Drawing and pointer hits work from the same
 * flattened list of controls, sorted by layer and z, so the control drawn last is the first to be
 * hit. Input is offered to the nodes' own handlers, then to the focused or pointed-at control,
 * then to the handlers for unhandled input. Hover, press and focus are weak references, because
 * handlers may destroy controls.
 */
#include "platform/ui/tree.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/font.h"
#include "platform/ui/theme.h"
#include "platform/ui/tween.h"

namespace platform::ui {

namespace {
std::unique_ptr<SceneTree>& instance() {
  static std::unique_ptr<SceneTree> t;
  return t;
}
// Relies on the order of the enum: WheelUp and whatever follows it count as wheel.
bool is_wheel(MouseButton b) {
  return static_cast<int>(b) >= static_cast<int>(MouseButton::WheelUp);
}
}  // namespace

SceneTree& SceneTree::get() {
  auto& t = instance();
  if (!t) {
    // The hook is added once per process, even when reset() is followed by a new tree. It looks
    // the instance up on each run, so it does nothing while there is none.
    static bool hooked = false;
    if (!hooked) {
      hooked = true;
      Loop::get().add_end_of_frame_hook([] {
        if (instance()) instance()->end_of_frame();
      });
    }
    t.reset(new SceneTree());
    // The instance is already set here, so an enter handler that calls get() finds this tree
    // instead of building a second one.
    t->root_->propagate_enter(t.get());
  }
  return *t;
}

// The tweens are dropped first, then the nodes are told of the exit while they all still exist,
// and only then is the root destroyed.
void SceneTree::reset() {
  auto& t = instance();
  if (!t) return;
  auto old = std::move(t);
  old->tweens_.clear();
  old->root_->propagate_exit();
  old->root_.reset();
}

SceneTree::SceneTree() {
  root_ = std::make_unique<Control>("root");
  root_->mouse_filter = MouseFilter::Ignore;
  root_->size_ = viewport_;
}

void SceneTree::set_viewport_size(Vec2 s) {
  // A size that is not a number or is negative counts as nothing: anchors would carry it into
  // every rectangle of the tree (and a NaN never compares equal, relaying out on every call).
  auto sane = [](float v) { return std::isfinite(v) && v > 0 ? v : 0.f; };
  s = {sane(s.x), sane(s.y)};
  if (s == viewport_) return;
  viewport_ = s;
  root_->set_rect_raw({0, 0}, s);
  request_layout();
  update_layout();
  // Sent after the layout, so listeners read rectangles that already fit the new size.
  size_changed.emit();
}

// Shrinks the interface when the window is smaller than the design, and never enlarges it. With a
// design of 1280x720, a window of 960x540 gives 0.75 (if MIN_SCREEN_SCALE allows it) and a
// viewport of 1280x720. A larger window keeps the scale at 1 and gets a larger viewport instead.
void SceneTree::set_window_size(Vec2 px) {
  window_ = px;
  float k = 1.f;
  if (design_ && std::isfinite(px.x) && std::isfinite(px.y) && px.x > 0 && px.y > 0)
    k = std::clamp(std::min(px.x / design_->x, px.y / design_->y), MIN_SCREEN_SCALE, 1.f);
  screen_scale = k;
  set_viewport_size(px / k);
}

void SceneTree::set_design_size(std::optional<Vec2> size) {
  // Written as a negated test so that a NaN, which fails every comparison, also clears the design.
  if (size && !(size->x > 0 && size->y > 0)) size.reset();
  design_ = size;
  if (window_.x > 0 && window_.y > 0) set_window_size(window_);
}

// Only notes the request; the swap happens in end_of_frame(), so the calling scene still exists
// when this returns. Of several calls in one frame the last one counts.
void SceneTree::change_scene(SceneFactory f) {
  factory_ = std::move(f);
  scene_change_pending_ = true;
}

namespace {
std::vector<std::pair<std::string, SceneTree::SceneFactory>>& scene_registry() {
  static std::vector<std::pair<std::string, SceneTree::SceneFactory>> r;
  return r;
}
}  // namespace

// A path already registered gets the new factory, so each path has a single entry.
void register_scene(std::string path, SceneTree::SceneFactory factory) {
  for (auto& [p, f] : scene_registry())
    if (p == path) {
      f = std::move(factory);
      return;
    }
  scene_registry().emplace_back(std::move(path), std::move(factory));
}

SceneTree::SceneFactory scene_factory(std::string_view path) {
  for (auto& [p, f] : scene_registry())
    if (p == path) return f;
  return {};
}

bool SceneTree::change_scene_to(std::string_view path) {
  auto f = scene_factory(path);
  if (!f) return false;
  change_scene(std::move(f));
  return true;
}

// Makes the scene anew with the factory last given to change_scene(); without one it does nothing.
void SceneTree::reload_current_scene() {
  if (factory_) scene_change_pending_ = true;
}

std::shared_ptr<Tween> SceneTree::create_tween() {
  auto t = std::make_shared<Tween>();
  tweens_.push_back(t);
  return t;
}

// Holds only a weak reference, so a node queued twice, or destroyed before the flush, is skipped
// there.
void SceneTree::queue_delete(Node* n) {
  free_queue_.push_back(Weak<Node>(n));
}

void SceneTree::flush_frees() {
  // Frees queued while freeing (exit_tree handlers) wait for the next frame.
  auto q = std::move(free_queue_);
  free_queue_.clear();
  for (auto& w : q) {
    Node* n = w.get();
    if (!n || !n->parent()) continue;  // gone already, or owned by code outside the tree
    n->tasks_.clear();
    // Hover, press and focus inside the subtree are let go while the parent links still exist to
    // find them by. Focus goes through set_focus(), so that focus_exited is sent while the control
    // is alive.
    if (hovered_.get() && (hovered_.get() == n || n->is_ancestor_of(hovered_.get()))) hovered_.reset();
    if (pressed_.get() && (pressed_.get() == n || n->is_ancestor_of(pressed_.get()))) pressed_.reset();
    if (focus_.get() && (focus_.get() == n || n->is_ancestor_of(focus_.get()))) set_focus(nullptr);
    auto owned = n->parent()->remove_child(n);
    owned.reset();
  }
}

// Parents run before their children. The child count is read again on each round, because
// process() may add or remove nodes.
void SceneTree::process_nodes(Node* n, double gdt, double rdt, bool paused) {
  if (n->freeing_) return;
  // During a pause the game time step is 0, so a node that may still run gets the real one.
  if (n->processing_ && n->can_process()) n->process(paused ? rdt : gdt);
  Weak<Node> self(n);
  for (std::size_t i = 0; i < n->children_.size(); ++i) {
    process_nodes(n->children_[i].get(), gdt, rdt, paused);
    // A child may have destroyed this node, and its list of children with it.
    if (!self.valid()) return;
  }
}

void SceneTree::process_tweens(double gdt, double rdt) {
  bool paused = Loop::get().paused;
  auto list = tweens_;  // tweens made during this pass start next frame
  for (auto& t : list) {
    if (t->dead()) continue;
    double dt;
    // In a pause a tween goes on only if it is marked for that or is bound to a living node that
    // can itself process.
    if (paused && !t->while_paused_) {
      bool node_runs = t->has_bound_ && t->bound_.alive() && t->bound_->can_process();
      if (!node_runs) continue;
      dt = rdt;
    } else {
      // A real-time tween ignores time_scale; the others follow it unless the game is paused.
      dt = t->real_time_ || paused ? rdt : gdt;
    }
    t->step(dt);
  }
  // Dead tweens are removed only after the pass, and those created during it stay in the list.
  std::erase_if(tweens_, [](const std::shared_ptr<Tween>& t) { return t->dead(); });
}

void SceneTree::end_of_frame() {
  Loop& L = Loop::get();
  double rdt = L.last_dt();
  // A real step of 0.016 s at a time_scale of 0.5 gives 0.008 s of game time, and a pause gives 0.
  double gdt = L.paused ? 0.0 : rdt * L.time_scale;
  process_nodes(root_.get(), gdt, rdt, L.paused);
  process_tweens(gdt, rdt);
  flush_frees();
  if (scene_change_pending_) {
    // Cleared first, so that a scene_changed handler asking for another scene gets it at the end
    // of the next frame.
    scene_change_pending_ = false;
    if (Node* cur = current_.get(); cur && cur->parent()) {
      cur->tasks_.clear();
      // The old scene is destroyed at the end of this block, before the factory makes the new one.
      auto owned = cur->parent()->remove_child(cur);
    }
    hovered_.reset();
    pressed_.reset();
    set_focus(nullptr);
    if (factory_) {
      if (auto scene = factory_()) {
        Node& s = root_->add_child(std::move(scene));
        current_ = Weak<Node>(&s);
      }
    }
    scene_changed.emit();
  }
  update_layout();
  // Looks again under a resting pointer, since layout, frees or a new scene may have put another
  // control there. While a button is held the hover stays as it was.
  if (buttons_ == 0 && mouse_.x >= 0) update_hover(mouse_);
}

// A size settled late in a pass can upset a rectangle placed earlier, so passes repeat until one
// counts no resize. The limit of four ends layouts that never settle.
void SceneTree::update_layout() {
  in_layout_ = true;
  for (int pass = 0; pass < 4; ++pass) {
    layout_resizes_ = 0;
    ++layout_gen_;
    root_->set_rect_raw({0, 0}, viewport_);
    layout_node(root_.get());
    if (layout_resizes_ == 0) break;
  }
  in_layout_ = false;
  layout_dirty_ = false;
}

// A control places its children before the walk goes down to them, so each child arranges its own
// content inside a rectangle already set. A hidden control is skipped with everything below it.
void SceneTree::layout_node(Node* n) {
  if (n->freeing_) return;
  if (Control* c = n->as_control()) {
    if (!c->visible()) return;
    c->layout_children();
  } else {
    // A node that is not a control has no rectangle, so its child controls are anchored to the
    // whole viewport.
    for (auto& ch : n->children_)
      if (Control* cc = ch->as_control(); cc && !cc->freeing_) cc->apply_anchors(viewport_);
  }
  for (std::size_t i = 0; i < n->children_.size(); ++i) layout_node(n->children_[i].get());
}

// Adds the visible controls below n to out, parents before children and siblings in order.
// Transform, clip, colour, layer and z are passed by value, so what one branch changes does not
// reach its siblings.
void SceneTree::collect(Node* n, const Transform2D& xf, std::optional<Rect> clip, Color mod, int layer, int z,
                        std::vector<Item>& out) {
  if (n->freeing_) return;
  Transform2D cxf = xf;
  if (auto* cl = n->as_canvas_layer()) {
    if (!cl->visible) return;
    // A canvas layer starts afresh: it takes no transform, clip, colour or z from its ancestors.
    layer = cl->layer;
    cxf = Transform2D::translation(cl->offset);
    clip = std::nullopt;
    mod = Color();
    z = 0;
  } else if (Control* c = n->as_control()) {
    if (!c->visible()) return;
    // A top-level control leaves its parent's transform and clip but still takes its colour, layer
    // and, when z_relative, its z.
    if (c->top_level) {
      cxf = c->local_transform();
      clip = std::nullopt;
    } else {
      cxf = xf * c->local_transform();
    }
    z = c->z_relative ? z + c->z_index : c->z_index;
    mod = mod * c->modulate;
    // self_modulate goes only into this control's item; the children get mod without it. The item
    // also takes the clip from before clip_contents is applied, so a control's own clip limits its
    // descendants and not itself.
    out.push_back(Item{c, cxf, clip, mod * c->self_modulate, layer, z, out.size()});
    if (c->clip_contents) {
      // The clip is the upright box around the four transformed corners, so a turned control clips
      // to more than its shape: a 10x10 one turned by 45 degrees clips to about 14.1x14.1.
      Vec2 p[4] = {cxf.apply({0, 0}), cxf.apply({c->size_.x, 0}), cxf.apply(c->size_), cxf.apply({0, c->size_.y})};
      Vec2 lo = p[0], hi = p[0];
      for (auto& q : p) {
        lo = glm::min(lo, q);
        hi = glm::max(hi, q);
      }
      Rect box{lo, hi - lo};
      clip = clip ? clip->intersection(box) : box;
    }
  } else if (n != root_.get()) {
    cxf = Transform2D{};  // a plain node breaks the chain of transforms
  }
  // These children are neither drawn nor hit through this list. draw_subtree() starts from the
  // children themselves and so is not stopped here.
  if (Control* c = n->as_control(); c && c->offscreen_children) return;
  for (auto& ch : n->children_) collect(ch.get(), cxf, clip, mod, layer, z, out);
}

// The sort must be stable: items of equal layer and z keep the tree order, which puts children
// over their parents and later siblings over earlier ones.
void SceneTree::sort_items(std::vector<Item>& items) {
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    return a.z < b.z;
  });
}

void SceneTree::build_items() {
  items_.clear();
  collect(root_.get(), Transform2D{}, std::nullopt, Color(), 0, 0, items_);
  sort_items(items_);
}

namespace {
// The theme's part in every widget's drawing (fonts, colours, the default styles).
std::uint64_t theme_draw_key() {
  Theme& t = theme();
  DrawKey k;
  k.add(t.font.get()).add(t.font_size).add(t.font_color).add(t.font_hover_color).add(t.font_disabled_color);
  k.add(t.placeholder_color).add(t.selection_color).add(t.caret_color);
  for (const gfx::StyleBox* sb : {&t.button_normal, &t.button_hover, &t.button_pressed, &t.button_disabled,
                                  &t.button_focus, &t.field_normal, &t.field_focus, &t.field_read_only, &t.popup_panel})
    k.add(*sb);
  for (const auto* bar : {&t.scroll_v, &t.scroll_h}) {
    // Whether the style is set is part of the key, so setting or clearing it counts as a change.
    k.add(bar->has_value());
    if (*bar) k.add((*bar)->track).add((*bar)->thumb).add((*bar)->thumb_hover).add((*bar)->thumb_pressed);
  }
  return k.value();
}
}  // namespace

void SceneTree::draw_control(Control& c, DrawList& dl, std::uint64_t theme_key) {
  DrawKey k;
  // With an on_draw callback, or when the control declines to give a key, no key can tell whether
  // the output changed, so it is drawn anew each time.
  if (c.on_draw || !c.draw_key(k)) {
    c.draw_cache_.reset();
    c.draw(dl);
    if (c.on_draw) c.on_draw(c, dl);
    return;
  }
  // Its modulate as a tint: a piece drawn under none and tinted after comes out the same.
  auto tinted = [&](const Color& t) {
    dl.push_tint(t);
    c.draw(dl);
    dl.pop_tint();
  };
  if (!draw_cache_enabled) {
    c.draw_cache_.reset();
    tinted(dl.modulate());
    return;
  }
  // The state the list draws it under: the same vertices come out only under the same one. A
  // drawing that never asks for the modulate is the same under any but for its colours tinted by
  // it (a button fading in): that one is kept as drawn under none and tinted when played.
  k.add(c.size_).add(theme_key).add(dl.transform()).add(dl.clip());
  k.add(dl.material().get()).add(dl.blend());
  // Two keys come from one chain: this one leaves out the modulate and suits pieces tinted on
  // replay, while the one below adds it and suits pieces with the colour drawn in.
  const std::uint64_t tinted_key = k.value();
  const Color tint = dl.modulate();
  // Cleared so that the check after the trial drawing tells only of this control.
  dl.clear_modulate_read();
  k.add(tint);
  const std::uint64_t key = k.value();
  Control::DrawCache* dc = c.draw_cache_.get();
  // Here the modulate may differ from last time: a control fading from alpha 1 to 0.5 replays the
  // same piece with a new tint.
  if (dc && dc->any_modulate && dc->key == tinted_key) {
    dl.replay(dc->piece, tint);
    ++replayed_;
    return;
  }
  if (dc && !dc->any_modulate && dc->key == key) {
    dl.replay(dc->piece);
    ++replayed_;
    return;
  }
  if (!dc) dc = (c.draw_cache_ = std::make_unique<Control::DrawCache>()).get();
  // Marks where this control's output begins, for capturing it, tinting it or taking it back.
  DrawList::Position at = dl.position();
  // Under none first, unless it asked for the modulate (or could not be kept) before.
  if (!dc->direct) {
    tinted(Color());
    if (!dl.modulate_read() && dl.capture(at, dc->piece)) {
      dc->key = tinted_key;
      dc->any_modulate = true;
      dl.tint_since(at, tint);
      return;
    }
    // Takes the trial drawing back out of the list, or the control would show twice. The direct
    // flag spares later misses the trial.
    dl.truncate(at);
    dc->direct = true;
  }
  tinted(tint);
  dc->any_modulate = false;
  // If the piece could not be kept, the inverted key is stored. It cannot equal key, so the same
  // state next frame draws again instead of replaying a piece that is not there.
  dc->key = dl.capture(at, dc->piece) ? key : ~key;
}

int SceneTree::draw_items(const std::vector<Item>& items, DrawList& dl) {
  int drawn = 0;
  // Kept drawings hold the glyph runs' pictures of one epoch.
  const std::uint64_t theme_key =
      draw_cache_enabled ? theme_draw_key() ^ (gfx::run_pictures_epoch() * 0x9E3779B97F4A7C15ull) : 0;
  for (const Item& it : items) {
    // Compares the exact type: a plain Control is skipped, while a class derived from it is drawn.
    if (!it.c->on_draw && typeid(*it.c) == typeid(Control)) continue;  // nothing of its own to draw
    if (it.mod.a <= 0) continue;  // fully transparent: nothing of it would show
    if (it.clip && it.clip->empty()) continue;
    if (it.clip) {
      // Inside a clipping parent, a control far outside the clip cannot show: skip it (the margin
      // keeps glows and shadows drawn a little beyond the rect).
      Vec2 sz = it.c->size();
      Vec2 p[4] = {it.xf.apply({0, 0}), it.xf.apply({sz.x, 0}), it.xf.apply(sz), it.xf.apply({0, sz.y})};
      Vec2 lo = p[0], hi = p[0];
      for (auto& q : p) {
        lo = glm::min(lo, q);
        hi = glm::max(hi, q);
      }
      // Edges count as touching: a control of no size that draws around its origin (particles, a
      // fan of light) is kept when its origin lies within the margin.
      Rect near = it.clip->grown(32);
      if (hi.x < near.left() || lo.x > near.right() || hi.y < near.top() || lo.y > near.bottom()) continue;
    }
    // The clip is in the coordinates of the whole list, not the control's, so it goes on before
    // the item's transform. The pops below run in reverse order.
    if (it.clip) dl.push_clip(*it.clip);
    dl.push_transform(it.xf);
    dl.push_modulate(it.mod);
    if (it.c->draw_material) dl.push_material(it.c->draw_material);
    draw_control(*it.c, dl, theme_key);
    if (it.c->draw_material) dl.pop_material();
    dl.pop_modulate();
    dl.pop_transform();
    if (it.clip) dl.pop_clip();
    ++drawn;
  }
  return drawn;
}

// Draws what is below c but not c itself. It starts from an identity transform with no clip, so
// the children come out in c's own coordinates, without the colour or clip of c's ancestors.
void SceneTree::draw_subtree(Control& c, DrawList& dl) {
  std::vector<Item> items;
  for (auto& ch : c.children_) collect(ch.get(), Transform2D{}, std::nullopt, Color(), 0, 0, items);
  sort_items(items);
  draw_items(items, dl);
}

void SceneTree::draw(DrawList& dl) {
  gfx::run_pictures_new_frame();
  if (layout_dirty_) update_layout();
  build_items();
  replayed_ = 0;
  std::size_t v0 = dl.vertices().size(), i0 = dl.indices().size();
  // Last frame's sizes serve as the estimate for this one, which saves growing the buffers step by
  // step.
  dl.reserve(last_vertices_, last_indices_);
  const bool scaled = screen_scale != 1.f;
  // Layout works in viewport units and this brings them to window pixels: at 0.75, a viewport 1280
  // wide fills 960.
  if (scaled) dl.push_transform(Transform2D::scaling({screen_scale, screen_scale}));
  drawn_ = draw_items(items_, dl);
  // Drawn after the items, so the tooltip lies over every layer.
  std::string tip = active_tooltip();
  if (!tip.empty() && !tooltip_font) tooltip_font = theme().default_font();
  if (!tip.empty() && tooltip_font) {
    int fs = 15;
    Vec2 ts = tooltip_font->measure(tip, fs);
    Rect r{mouse_ + Vec2(12, 18), ts + Vec2(16, 8)};
    // Near the right or bottom edge the box is pulled back to leave a gap of 2. In a viewport 1280
    // wide, a box 200 wide with the pointer at x 1200 moves from 1212 to 1078.
    r.pos.x = std::min(r.pos.x, viewport_.x - r.size.x - 2);
    r.pos.y = std::min(r.pos.y, viewport_.y - r.size.y - 2);
    gfx::StyleBox sb;
    sb.bg = Color(0.06f, 0.07f, 0.12f, 0.94f);
    sb.set_radius(5).set_border(1);
    sb.border_color = Color(0.79f, 0.64f, 0.29f, 1.f);
    dl.style_box(sb, r);
    tooltip_font->draw(dl, r.pos + Vec2(8, 4), tip, fs, Color(0.95f, 0.92f, 0.82f, 1.f));
  }
  if (scaled) dl.pop_transform();
  last_vertices_ = dl.vertices().size() - v0;
  last_indices_ = dl.indices().size() - i0;
}

// Goes through the drawing order backwards, so the topmost control wins. The list is rebuilt on
// each call, because handlers may have changed the tree since the last one.
Control* SceneTree::control_at(Vec2 p) {
  if (layout_dirty_) update_layout();
  build_items();
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    Control* c = it->c;
    if (c->mouse_filter == MouseFilter::Ignore || c->freeing_) continue;
    if (it->clip && !it->clip->has_point(p)) continue;
    // The clip was tested with the point in tree coordinates; the shape is tested in the control's
    // own, which also works for turned or scaled controls. A hit_area replaces the rectangle test.
    Vec2 local = it->xf.inverse().apply(p);
    if (c->hit_area ? c->hit_area(local) : c->has_point(local)) return c;
  }
  return nullptr;
}

void SceneTree::set_focus(Control* c) {
  Control* old = focus_.get();
  if (old == c) return;
  // Stored before the signals, so handlers already see the new focus; the old control hears before
  // the new one.
  focus_ = Weak<Control>(c);
  if (old) old->focus_exited.emit();
  if (c) c->focus_entered.emit();
}

CursorShape SceneTree::cursor_shape() const {
  // The pressed control decides the cursor even when the pointer has been dragged off it.
  Control* c = pressed_.get() ? pressed_.get() : hovered_.get();
  return c ? c->cursor : CursorShape::Arrow;
}

std::string SceneTree::active_tooltip() const {
  Control* c = hovered_.get();
  // A held button hides the tooltip. The delay counts from hover_since_, which restarts whenever
  // another control is hovered.
  if (!c || c->tooltip.empty() || buttons_) return {};
  if (Loop::get().real_time() - hover_since_ < tooltip_delay) return {};
  return c->tooltip;
}

void SceneTree::update_hover(Vec2 pos) {
  Control* c = control_at(pos);
  Control* old = hovered_.get();
  if (c == old) return;
  hovered_ = Weak<Control>(c);
  hover_since_ = Loop::get().real_time();
  if (old) old->mouse_exited.emit();
  if (c) c->mouse_entered.emit();
}

void SceneTree::walk_input(Node* n, const InputEvent& ev, bool unhandled) {
  // Last children first: what is drawn on top hears first.
  Weak<Node> self(n);
  for (std::size_t i = n->children_.size(); i-- > 0 && !ev.handled;) {
    // A handler may have removed children meanwhile, so the index is checked again before use.
    if (i >= n->children_.size()) continue;
    walk_input(n->children_[i].get(), ev, unhandled);
    if (!self.valid()) return;
  }
  if (ev.handled || n->freeing_ || !n->can_process()) return;
  if (unhandled ? n->unhandled_on_ : n->input_on_) {
    if (unhandled)
      n->unhandled_input(ev);
    else
      n->input(ev);
  }
}

// Offers the event to the target and then to its ancestors, until one accepts it or a Stop control
// ends the way. Controls that ignore the mouse are passed over, but their parents are still asked.
void SceneTree::deliver(Control* target, const InputEvent& ev, Vec2 pos) {
  bool wheel = ev.type == InputEvent::Type::MouseButton && is_wheel(ev.button);
  for (Control* c = target; c; c = c->parent_control()) {
    if (c->freeing_ || c->mouse_filter == MouseFilter::Ignore) continue;
    Weak<Control> w(c);
    // Each control gets its own copy with the position in its own coordinates; only acceptance is
    // carried back to ev.
    InputEvent local = ev;
    local.handled = false;
    local.position = c->to_local(pos);
    c->gui_input(local);
    // The signal is sent only for events that gui_input() left unaccepted, and only if the control
    // survived the call.
    if (w.valid() && !local.handled) c->gui_event.emit(local);
    if (local.handled) {
      ev.accept();
      return;
    }
    if (!w.valid()) return;
    // Stop keeps the event here even unaccepted; the wheel still reaches enclosing scroll views.
    if (c->mouse_filter == MouseFilter::Stop && !wheel) {
      ev.accept();
      return;
    }
  }
}

void SceneTree::dispatch_gui(const InputEvent& ev) {
  using T = InputEvent::Type;
  // Keys and text go to the focused control alone and do not climb to its parents. If it does not
  // accept them, they go on to the unhandled input handlers.
  if (ev.type == T::Key || ev.type == T::Text) {
    Control* f = focus_.get();
    if (!f || f->freeing_ || !f->is_visible_in_tree()) return;
    InputEvent local = ev;
    local.handled = false;
    f->gui_input(local);
    if (!local.handled) f->gui_event.emit(local);
    if (local.handled) ev.accept();
    return;
  }
  Vec2 pos = ev.position;
  if (ev.type == T::MouseMotion) {
    // Hover is frozen while a button is down, and the pressed control gets the motion even outside
    // its rectangle, which lets a drag go on.
    if (buttons_ == 0) update_hover(pos);
    Control* target = pressed_.get() ? pressed_.get() : hovered_.get();
    if (target) deliver(target, ev, pos);
    return;
  }
  if (ev.type == T::MouseButton) {
    bool wheel = is_wheel(ev.button);
    if (ev.pressed && !wheel) {
      // The first button picks the control; further buttons pressed meanwhile go to the same one,
      // wherever the pointer is.
      Control* target = buttons_ && pressed_.get() ? pressed_.get() : control_at(pos);
      if (buttons_ == 0) pressed_ = Weak<Control>(target);
      buttons_ |= button_bit(ev.button);
      // A focusable control takes the focus; a click on a control that takes none (a send button
      // beside a chat field) leaves it where it is; a click on nothing drops it.
      if (target && target->focus_mode != FocusMode::None)
        set_focus(target);
      else if (!target)
        set_focus(nullptr);
      if (target) deliver(target, ev, pos);
      return;
    }
    if (!ev.pressed && !wheel) {
      Control* target = pressed_.get();
      buttons_ &= ~button_bit(ev.button);
      // The release goes to the control that took the press, not to the one under the pointer.
      // Once the last button is up, the press ends and hover catches up.
      if (target) deliver(target, ev, pos);
      if (buttons_ == 0) {
        pressed_.reset();
        update_hover(pos);
      }
      return;
    }
    // The wheel goes to the control under the pointer and changes neither press nor focus.
    if (Control* t = control_at(pos)) deliver(t, ev, pos);
    return;
  }
  // Touch: to whatever is under the finger.
  if (Control* t = control_at(pos)) deliver(t, ev, pos);
}

void SceneTree::cancel_press() {
  if (Control* c = pressed_.get()) {
    // Cleared before the call, so pointer_cancelled() already finds no press in progress.
    pressed_.reset();
    c->pointer_cancelled();
  }
}

void SceneTree::input(const InputEvent& ev) {
  // Recorded before any handler runs, so the pointer position stays current even for events taken
  // early.
  if (ev.is_pointer()) mouse_ = ev.position;
  walk_input(root_.get(), ev, false);
  if (ev.handled && ev.type == InputEvent::Type::MouseButton && !ev.pressed && !is_wheel(ev.button)) {
    // A release taken before the interface still ends the press.
    buttons_ &= ~button_bit(ev.button);
    // The pressed control will not see this release, so it is told of a cancelled press instead,
    // once no other button is held.
    if (buttons_ == 0) cancel_press();
  }
  if (!ev.handled) dispatch_gui(ev);
  if (!ev.handled) walk_input(root_.get(), ev, true);
}

}  // namespace platform::ui

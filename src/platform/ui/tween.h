// Tweens: animate any value over time with an easing curve. Steps run one after another; a step
// added after parallel() (or all of them with set_parallel) runs together with the previous one.
// A tween made by a node dies with that node; one made by the tree lives until it ends or is
// killed (bind_node ties it to a node afterwards).
//
// Time: a tween follows game time (scaled, stopped while paused) unless set_ignore_time_scale
// (real time) or set_process_while_paused. An infinite loop of a tween that takes no time runs
// once per frame, never forever within one.
#pragma once

#include <cmath>
#include <functional>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <vector>

#include "platform/core/signal.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/material.h"
#include "platform/ui/node.h"

namespace platform::ui {

enum class Trans { Linear, Sine, Quad, Cubic, Quart, Quint, Expo, Circ, Back, Elastic, Bounce, Spring };
enum class Ease { In, Out, InOut, OutIn };

// The eased fraction for t in 0..1.
double ease(double t, Trans trans, Ease e);

namespace detail {
template <typename T>
T lerp_value(const T& a, const T& b, double k) {
  if constexpr (std::is_same_v<T, gfx::Color>) {
    return a.lerp(b, static_cast<float>(k));
  } else if constexpr (std::is_same_v<T, int>) {
    return static_cast<int>(std::lround(a + (b - a) * k));
  } else if constexpr (std::is_floating_point_v<T>) {
    return static_cast<T>(a + (b - a) * k);
  } else {
    return a + (b - a) * static_cast<float>(k);
  }
}
}  // namespace detail

class Tweener {
 public:
  virtual ~Tweener() = default;
  double delay = 0;
  double duration = 0;
  Trans trans = Trans::Linear;
  Ease ease_type = Ease::InOut;
  bool trans_set = false, ease_set = false;
  bool started = false, finished = false;
  double total() const { return delay + duration; }
  // Called with the time since the step began; started/finished bookkeeping is the tween's.
  virtual void start() {}
  virtual void apply(double eased) = 0;

  Tweener& set_delay(double d) {
    delay = d;
    return *this;
  }
  Tweener& set_trans(Trans t) {
    trans = t;
    trans_set = true;
    return *this;
  }
  Tweener& set_ease(Ease e) {
    ease_type = e;
    ease_set = true;
    return *this;
  }
};

template <typename T>
class PropertyTweener : public Tweener {
 public:
  PropertyTweener(std::function<T()> get, std::function<void(const T&)> set, T to)
      : get_(std::move(get)), set_(std::move(set)), to_(to) {}
  // Starts from this value instead of the one current when the step begins.
  PropertyTweener& from(T v) {
    from_ = v;
    has_from_ = true;
    return *this;
  }
  PropertyTweener& as_relative() {
    relative_ = true;
    return *this;
  }
  PropertyTweener& set_delay(double d) {
    delay = d;
    return *this;
  }
  PropertyTweener& set_trans(Trans t) {
    Tweener::set_trans(t);
    return *this;
  }
  PropertyTweener& set_ease(Ease e) {
    Tweener::set_ease(e);
    return *this;
  }
  // The value belongs to this node: once it is gone the tweener writes nothing more.
  PropertyTweener& owned_by(Node* n) {
    owner_ = Weak<Node>(n);
    owned_ = n != nullptr;
    return *this;
  }
  void start() override {
    if (owned_ && !owner_.valid()) return;
    if (!has_from_) from_ = get_ ? get_() : to_;
    target_ = to_;
    if (relative_) target_ = from_ + to_;
  }
  void apply(double k) override {
    if (owned_ && !owner_.valid()) return;
    set_(detail::lerp_value(from_, target_, k));
  }

 private:
  Weak<Node> owner_;
  bool owned_ = false;
  std::function<T()> get_;
  std::function<void(const T&)> set_;
  T to_, from_{}, target_{};
  bool has_from_ = false, relative_ = false;
};

class Tween : public std::enable_shared_from_this<Tween> {
 public:
  // Animates *field to `to`; the field must outlive the tween (bind the tween to its owner).
  template <typename T>
  PropertyTweener<T>& tween_property(T* field, T to, double duration) {
    return tween_value<T>([field] { return *field; }, [field](const T& v) { *field = v; }, to, duration);
  }
  // A field of a node: safe on a tween of the tree that outlives the node.
  template <typename T>
  PropertyTweener<T>& tween_property(Node& owner, T* field, T to, double duration) {
    return tween_property(field, to, duration).owned_by(&owner);
  }
  template <typename T>
  PropertyTweener<T>& tween_value(std::function<T()> get, std::function<void(const T&)> set, T to, double duration) {
    auto t = std::make_unique<PropertyTweener<T>>(std::move(get), std::move(set), to);
    t->duration = duration;
    auto& r = *t;
    add(std::move(t));
    return r;
  }
  // Calls fn with values from `from` to `to` (a method tween, e.g. a progress callback).
  template <typename T>
  PropertyTweener<T>& tween_method(std::function<void(const T&)> fn, T from, T to, double duration) {
    auto& r = tween_value<T>(nullptr, std::move(fn), to, duration);
    r.from(from);
    return r;
  }
  // A material parameter (float, Vec2, Color...).
  template <typename T>
  PropertyTweener<T>& tween_param(const gfx::MaterialPtr& m, const std::string& name, T to, double duration) {
    return tween_value<T>(
        [m, name]() -> T {
          if (auto* v = m->get(name))
            if (auto* x = std::get_if<T>(v)) return *x;
          return T{};
        },
        [m, name](const T& v) { m->set(name, v); }, to, duration);
  }
  Tweener& tween_interval(double seconds);
  Tweener& tween_callback(std::function<void()> fn);

  Tween& set_parallel(bool on = true) {
    parallel_all_ = on;
    return *this;
  }
  Tween& parallel() {
    next_parallel_ = true;
    return *this;
  }
  Tween& chain() {
    next_parallel_ = false;
    force_chain_ = true;
    return *this;
  }
  Tween& set_loops(int loops = 0) {  // 0: forever
    loops_ = loops;
    return *this;
  }
  Tween& set_trans(Trans t) {
    trans_ = t;
    return *this;
  }
  Tween& set_ease(Ease e) {
    ease_ = e;
    return *this;
  }
  Tween& set_ignore_time_scale(bool on = true) {
    real_time_ = on;
    return *this;
  }
  Tween& set_process_while_paused(bool on = true) {
    while_paused_ = on;
    return *this;
  }
  Tween& set_speed_scale(double s) {
    speed_ = s;
    return *this;
  }
  Tween& bind_node(Node* n) {
    bound_ = Weak<Node>(n);
    has_bound_ = n != nullptr;
    return *this;
  }

  void kill() { killed_ = true; }
  void pause() { paused_ = true; }
  void play() { paused_ = false; }
  bool is_running() const { return !killed_ && !done_ && !paused_; }
  bool is_valid() const { return !killed_ && !done_; }
  int loops_done() const { return loops_done_; }
  double elapsed() const { return elapsed_; }
  // Advances by dt seconds (the tree calls it; tests and tools may too). False once over.
  bool step(double dt);

  Signal<> finished;
  Signal<int> loop_finished;
  // co_await tween->done(): resumes when it finishes (at once if already over or killed).
  struct DoneAwaiter {
    std::shared_ptr<Tween> tw;
    std::optional<Signal<>::Awaiter> inner;
    bool await_ready() const noexcept { return !tw || !tw->is_valid(); }
    void await_suspend(std::coroutine_handle<> h) {
      inner.emplace(tw->finished.next());
      inner->await_suspend(h);
    }
    void await_resume() noexcept {}
  };
  DoneAwaiter done() { return DoneAwaiter{shared_from_this(), {}}; }

 private:
  friend class SceneTree;
  void add(std::unique_ptr<Tweener> t);
  bool dead() const { return killed_ || done_ || (has_bound_ && !bound_.alive()); }

  std::vector<std::vector<std::unique_ptr<Tweener>>> steps_;
  std::size_t cur_ = 0;
  double step_time_ = 0;
  double elapsed_ = 0;
  bool parallel_all_ = false, next_parallel_ = false, force_chain_ = false;
  int loops_ = 1, loops_done_ = 0;
  Trans trans_ = Trans::Linear;
  Ease ease_ = Ease::InOut;
  bool real_time_ = false, while_paused_ = false;
  double speed_ = 1;
  bool killed_ = false, done_ = false, paused_ = false;
  Weak<Node> bound_;
  bool has_bound_ = false;
  bool started_ = false;
};
using TweenPtr = std::shared_ptr<Tween>;

}  // namespace platform::ui

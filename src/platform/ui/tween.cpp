/*
 * Turns elapsed time into eased fractions and drives a tween's steps with them. ease() builds the
 * curve forms from one "in" shape per transition, and add() sorts tweeners into groups that run
 * one after another, the members of a group together. step() moves a clock through the current
 * group, starts and applies the tweeners that are due, and carries leftover time into the next
 * group or loop. Callbacks and signals run inside step(), so it checks again whether the tween is
 * dead after running tweeners.
 */
#include "platform/ui/tween.h"

#include <algorithm>
#include <numbers>

namespace platform::ui {

namespace {
constexpr double PI = std::numbers::pi;

// The four arcs join without gaps because n1 equals d1 squared: the first reaches 7.5625 * (1 /
// 2.75)^2 = 1 just where the second begins, and the last ends at 0.015625 + 0.984375 = 1.
double bounce_out(double t) {
  const double n1 = 7.5625, d1 = 2.75;
  if (t < 1 / d1) return n1 * t * t;
  if (t < 2 / d1) {
    t -= 1.5 / d1;
    return n1 * t * t + 0.75;
  }
  if (t < 2.5 / d1) {
    t -= 2.25 / d1;
    return n1 * t * t + 0.9375;
  }
  t -= 2.625 / d1;
  return n1 * t * t + 0.984375;
}

// Needs t within 0..1, which ease() ensures by clamping: a negative base under the power 2.2 would
// give NaN.
double spring_out(double t) {
  return (std::sin(t * PI * (0.2 + 2.5 * t * t * t)) * std::pow(1.0 - t, 2.2) + t) * (1.0 + 1.2 * (1.0 - t));
}

// The "in" form of each curve; the other forms are built from it.
double ease_in(double t, Trans tr) {
  switch (tr) {
    case Trans::Linear:
      return t;
    case Trans::Sine:
      return 1 - std::cos(t * PI / 2);
    case Trans::Quad:
      return t * t;
    case Trans::Cubic:
      return t * t * t;
    case Trans::Quart:
      return t * t * t * t;
    case Trans::Quint:
      return t * t * t * t * t;
    case Trans::Expo:
      // The power alone would give 2^-10 at t = 0, a small jump at the start.
      return t <= 0 ? 0 : std::pow(2.0, 10 * t - 10);
    case Trans::Circ:
      return 1 - std::sqrt(std::max(0.0, 1 - t * t));
    case Trans::Back: {
      const double c1 = 1.70158, c3 = c1 + 1;
      return c3 * t * t * t - c1 * t * t;
    }
    case Trans::Elastic: {
      if (t <= 0) return 0;
      if (t >= 1) return 1;
      const double c4 = 2 * PI / 3;
      return -std::pow(2.0, 10 * t - 10) * std::sin((t * 10 - 10.75) * c4);
    }
    case Trans::Bounce:
      return 1 - bounce_out(1 - t);
    case Trans::Spring:
      return 1 - spring_out(1 - t);
  }
  return t;
}
}  // namespace

double ease(double t, Trans tr, Ease e) {
  t = std::clamp(t, 0.0, 1.0);
  if (tr == Trans::Linear) return t;
  // Out is In turned around both axes. The mixed forms fit two half-size curves together: Quad
  // InOut at 0.75 gives 1 - ease_in(0.5) / 2 = 0.875.
  auto out = [tr](double x) { return 1 - ease_in(1 - x, tr); };
  switch (e) {
    case Ease::In:
      return ease_in(t, tr);
    case Ease::Out:
      return out(t);
    case Ease::InOut:
      return t < 0.5 ? ease_in(2 * t, tr) / 2 : 1 - ease_in(2 - 2 * t, tr) / 2;
    case Ease::OutIn:
      return t < 0.5 ? out(2 * t) / 2 : 0.5 + ease_in(2 * t - 1, tr) / 2;
  }
  return t;
}

namespace {
class IntervalTweener : public Tweener {
 public:
  void apply(double) override {}
};
// Works in start(), which runs once per loop, while apply() may run on many frames.
class CallbackTweener : public Tweener {
 public:
  explicit CallbackTweener(std::function<void()> f) : fn(std::move(f)) {}
  void start() override {
    if (fn) fn();
  }
  void apply(double) override {}
  std::function<void()> fn;
};
}  // namespace

// Both one-shot flags are used up by this step. Adding A, then parallel() B, then C gives the
// groups {A, B} and {C}; chain() opens a new group even under set_parallel.
void Tween::add(std::unique_ptr<Tweener> t) {
  bool par = (parallel_all_ && !force_chain_) || next_parallel_;
  if (steps_.empty() || !par) steps_.emplace_back();
  steps_.back().push_back(std::move(t));
  next_parallel_ = false;
  force_chain_ = false;
}

Tweener& Tween::tween_interval(double s) {
  auto t = std::make_unique<IntervalTweener>();
  t->duration = s;
  auto& r = *t;
  add(std::move(t));
  return r;
}

Tweener& Tween::tween_callback(std::function<void()> fn) {
  auto t = std::make_unique<CallbackTweener>(std::move(fn));
  auto& r = *t;
  add(std::move(t));
  return r;
}

bool Tween::step(double dt) {
  if (dead()) return false;
  if (paused_) return true;
  auto keep = shared_from_this();  // a callback may drop the last other reference
  if (steps_.empty()) {
    done_ = true;
    finished.emit();
    return false;
  }
  dt *= speed_;
  elapsed_ += dt;
  // Time not yet spent; the first group takes all of it, later ones only what is left over.
  double add_time = dt;
  bool any_time = false;
  for (auto& g : steps_)
    for (auto& t : g) any_time = any_time || t->total() > 0;
  for (;;) {
    if (cur_ >= steps_.size()) {
      ++loops_done_;
      loop_finished.emit(loops_done_);
      if (loops_ > 0 && loops_done_ >= loops_) {
        done_ = true;
        finished.emit();
        return false;
      }
      cur_ = 0;
      step_time_ = 0;
      // Clearing the flags makes start() run again, so a property without from() reads its current
      // value anew and a relative one moves further each loop.
      for (auto& g : steps_)
        for (auto& t : g) t->started = t->finished = false;
      if (!any_time || add_time <= 0) return !dead();
    }
    auto& group = steps_[cur_];
    step_time_ += add_time;
    add_time = 0;
    double group_total = 0;
    for (auto& t : group) group_total = std::max(group_total, t->total());
    // Within rounding of the group's end, every step of it ends now: a step due exactly at the end
    // (a callback after the longest delay) is never skipped, and every value lands on its target.
    const bool group_ends = step_time_ + 1e-12 >= group_total;
    for (auto& t : group) {
      if (t->finished || (!group_ends && step_time_ < t->delay)) continue;
      if (!t->started) {
        t->started = true;
        t->start();
        if (dead()) return false;
      }
      // With delay 0.2 and duration 0.5, a step time of 0.45 gives k = 0.5. A zero duration goes
      // straight to 1.
      double k = t->duration > 0 && !group_ends ? std::min(1.0, (step_time_ - t->delay) / t->duration) : 1.0;
      t->apply(ease(k, t->trans_set ? t->trans : trans_, t->ease_set ? t->ease_type : ease_));
      if (k >= 1) t->finished = true;
    }
    if (dead()) return false;
    if (!group_ends) return true;
    // A group of 0.5 s reached at 0.6 s passes 0.1 s on. The max covers a group ended by the
    // rounding margin, slightly early.
    add_time = std::max(0.0, step_time_ - group_total);
    step_time_ = 0;
    ++cur_;
  }
}

}  // namespace platform::ui

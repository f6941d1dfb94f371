/*
 * Drives coroutines, timers, per-frame functions and deferred calls from one shared Loop.
 * Awaiters, Timer and Notifier link a WaitNode with a due time or frame into the loop's list;
 * step() advances the clocks, fires due nodes, then runs process functions, deferred calls and
 * end-of-frame hooks. Game time follows time_scale and paused, real time does not. Nothing here
 * locks, so calls belong on one thread.
 */
#include "platform/core/loop.h"

#include <algorithm>
#include <chrono>

namespace platform {

namespace {
double now_seconds() {
  using namespace std::chrono;
  static const auto t0 = steady_clock::now();
  return duration<double>(steady_clock::now() - t0).count();
}
}  // namespace

std::uint64_t ticks_ms() { return static_cast<std::uint64_t>(now_seconds() * 1000.0); }

WaitNode::~WaitNode() { unlink(); }

void WaitNode::unlink() {
  if (!loop) return;
  // If the node about to be visited by fire_due() goes away, the walk moves on to its successor
  // instead of a dead node.
  if (loop->iter_next_ == this) loop->iter_next_ = next;
  if (prev)
    prev->next = next;
  else
    loop->head_ = next;
  if (next) next->prev = prev;
  prev = next = nullptr;
  loop = nullptr;
}

Loop& Loop::get() {
  static Loop l;
  return l;
}

void Loop::link(WaitNode& n) {
  // Leaving the old place first means a node is registered at most once, and scheduling it again
  // replaces the earlier wait.
  n.unlink();
  n.loop = this;
  n.prev = nullptr;
  n.next = head_;
  if (head_) head_->prev = &n;
  head_ = &n;
}

void Loop::schedule(WaitNode& n, double secs, bool real) {
  n.by_frame = false;
  n.real = real;
  n.due = (real ? real_time_ : time_) + secs;
  link(n);
}

void Loop::schedule_frames(WaitNode& n, int frames) {
  n.by_frame = true;
  // Zero or negative counts become 1, so the wait ends in the next frame at the earliest.
  n.due_frame = frame_ + static_cast<std::uint64_t>(std::max(frames, 1));
  link(n);
}

void Loop::FramesAwaiter::await_suspend(std::coroutine_handle<> h) {
  node.handle = h;
  Loop::get().schedule_frames(node, frames);
}

void Loop::SleepAwaiter::await_suspend(std::coroutine_handle<> h) {
  node.handle = h;
  Loop::get().schedule(node, seconds, real);
}

void Loop::set_manual_clock(bool manual) {
  manual_ = manual;
  // Forgets the last stamp, so the next automatic step takes 1/60 s instead of the whole time
  // spent in manual mode.
  last_real_stamp_ = -1.0;
}

void Loop::fire_due() {
  // New registrations go to the head, so walking from the head toward the tail while a resumed
  // coroutine registers again never fires the new registration in this frame: it is before us.
  for (WaitNode* n = head_; n; n = iter_next_) {
    iter_next_ = n->next;
    // The small margin absorbs rounding: ten steps of 0.1 add up to slightly less than 1.0 and
    // must still end a wait of 1 second.
    bool due;
    if (n->by_frame)
      due = frame_ >= n->due_frame;
    else
      due = (n->real ? real_time_ : time_) >= n->due - 1e-9;
    if (!due) continue;
    auto h = n->handle;
    // Unlinked before resuming, because the coroutine may register the node again or destroy it.
    n->unlink();
    if (h) {
      h.resume();
    } else if (n->callback) {
      auto cb = n->callback;  // the callback may reschedule or destroy its node
      cb();
    }
  }
  iter_next_ = nullptr;
}

double Loop::step(double dt) {
  if (!manual_) {
    double now = now_seconds();
    dt = last_real_stamp_ < 0 ? 1.0 / 60.0 : now - last_real_stamp_;
    last_real_stamp_ = now;
    // After a stall of 3 seconds both clocks move by at most 0.25, so real_time_ can fall behind
    // the wall clock.
    dt = std::clamp(dt, 0.0, 0.25);
  }
  last_dt_ = dt;
  ++frame_;
  real_time_ += dt;
  double gdt = paused ? 0.0 : dt * time_scale;
  time_ += gdt;

  fire_due();

  // A function may add processes or stop its own, so the loop goes by index and calls a copy. One
  // added here already runs in this frame.
  for (std::size_t i = 0; i < procs_.size(); ++i) {
    if (!procs_[i].fn) continue;
    auto fn = procs_[i].fn;
    fn(procs_[i].real ? dt : gdt);
  }
  std::erase_if(procs_, [](const ProcEntry& e) { return !e.fn; });

  // Deferred calls may defer again: those run next frame.
  auto calls = std::move(deferred_);
  deferred_.clear();
  for (auto& f : calls) f();
  for (std::size_t i = 0; i < end_hooks_.size(); ++i) end_hooks_[i]();
  return dt;
}

// The returned handle owns the registration: destroying it stops the process. Id 0 marks an empty
// handle.
Loop::Process Loop::on_process(std::function<void(double)> fn, bool real) {
  Process p;
  p.id_ = next_proc_id_++;
  procs_.push_back(ProcEntry{p.id_, std::move(fn), real});
  return p;
}

Loop::Process::Process(Process&& o) noexcept : id_(std::exchange(o.id_, 0)) {}
Loop::Process& Loop::Process::operator=(Process&& o) noexcept {
  if (this != &o) {
    stop();
    id_ = std::exchange(o.id_, 0);
  }
  return *this;
}
Loop::Process::~Process() { stop(); }
void Loop::Process::stop() {
  if (!id_) return;
  for (auto& e : Loop::get().procs_)
    if (e.id == id_) e.fn = nullptr;
  id_ = 0;
}

void Loop::call_deferred(std::function<void()> fn) { deferred_.push_back(std::move(fn)); }
void Loop::add_end_of_frame_hook(std::function<void()> fn) { end_hooks_.push_back(std::move(fn)); }

std::size_t Loop::pending_waits() const {
  std::size_t n = 0;
  for (WaitNode* w = head_; w; w = w->next) ++n;
  return n;
}

double Loop::until_next_wait(double none) const {
  if (!deferred_.empty()) return 0.0;
  double best = none;
  for (WaitNode* w = head_; w; w = w->next) {
    if (w->by_frame) return 0.0;
    if (!w->real && (paused || time_scale <= 0.0)) continue;  // game time stands still
    double left = w->due - (w->real ? real_time_ : time_);
    // Turns game time into real time: 1 second left at time_scale 0.5 takes 2.
    if (!w->real) left /= time_scale;
    best = std::min(best, std::max(0.0, left));
  }
  return best;
}

void Notifier::Awaiter::await_suspend(std::coroutine_handle<> h) {
  node.handle = h;
  // Remembers the one waiter and also sets its time limit; whichever comes first, notify() or the
  // limit, resumes it.
  n->waiter_ = &node;
  Loop::get().schedule(node, t, real);
}

void Notifier::Awaiter::await_resume() noexcept {
  n->pending_ = false;
  if (n->waiter_ == &node) n->waiter_ = nullptr;
}

Notifier::Awaiter::~Awaiter() {
  if (n->waiter_ == &node) n->waiter_ = nullptr;
}

void Notifier::notify() {
  if (waiter_ && waiter_->linked()) {
    // Moves the waiter to a zero delay, so it resumes in the next fire_due() walk and not inside
    // this call.
    Loop::get().schedule(*waiter_, 0.0, waiter_->real);
    return;
  }
  // With nobody waiting, the signal is kept until await_resume() clears it; several signals merge
  // into one.
  pending_ = true;
}

// Drops waits without resuming them. End-of-frame hooks, the manual-clock setting and the id
// counter stay, so an old Process handle cannot stop a newer process.
void Loop::reset() {
  while (head_) head_->unlink();
  for (auto& e : procs_) e.fn = nullptr;
  procs_.clear();
  deferred_.clear();
  time_ = real_time_ = last_dt_ = 0.0;
  frame_ = 0;
  time_scale = 1.0;
  paused = false;
  quit_requested_ = false;
  exit_code_ = 0;
  last_real_stamp_ = -1.0;
}

void Timer::start(double seconds, std::function<void()> fn, bool repeat, bool real_time) {
  period_ = seconds;
  repeat_ = repeat;
  real_ = real_time;
  fn_ = std::move(fn);
  node_.handle = {};
  // The callback holds this, so the Timer must keep its address while scheduled.
  node_.callback = [this] {
    // Rescheduling comes before the call so that fn can restart the timer; the copy f survives fn_
    // being replaced meanwhile.
    if (repeat_) Loop::get().schedule(node_, std::max(period_, 1e-6), real_);
    auto f = fn_;
    if (f) f();
  };
  Loop::get().schedule(node_, seconds, real_time);
}

double Timer::time_left() const {
  if (!node_.linked()) return 0.0;
  const Loop& l = Loop::get();
  return std::max(0.0, node_.due - (node_.real ? l.real_time() : l.time()));
}

}  // namespace platform

// The frame loop: one thread, one loop. Everything that waits (coroutines, timers, per-frame
// callbacks, deferred calls) is driven by `step`, with either the real clock or a manual one
// (tests and headless tools advance it by hand).
//
// Time: `time()` is game time (scaled by `time_scale`, frozen while `paused`); `real_time()` always
// runs. Waits and timers choose which one they follow.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

class Loop;

// One registration with the loop: a coroutine to resume or a callback to call when it is due.
// It unregisters itself when destroyed, so the loop never touches a dead waiter.
struct WaitNode {
  WaitNode* prev = nullptr;
  WaitNode* next = nullptr;
  Loop* loop = nullptr;
  std::coroutine_handle<> handle{};
  std::function<void()> callback;  // used when handle is empty
  double due = 0.0;                // time at which it fires (game or real)
  bool real = false;               // follows real time
  std::uint64_t due_frame = 0;     // fires on this frame number when frames > 0
  bool by_frame = false;

  WaitNode() = default;
  WaitNode(const WaitNode&) = delete;
  WaitNode& operator=(const WaitNode&) = delete;
  ~WaitNode();
  void unlink();
  bool linked() const { return loop != nullptr; }
};

class Loop {
 public:
  // The process-wide loop.
  static Loop& get();

  // Advance one frame. With the manual clock, dt is the frame's length; with the real clock dt is
  // ignored and measured. Returns the dt used.
  double step(double dt = 1.0 / 60.0);

  void set_manual_clock(bool manual);
  bool manual_clock() const { return manual_; }

  double time() const { return time_; }            // game time in seconds since start
  double real_time() const { return real_time_; }  // unscaled seconds since start
  std::uint64_t frame() const { return frame_; }   // frames stepped so far
  double last_dt() const { return last_dt_; }

  double time_scale = 1.0;
  bool paused = false;

  // Awaitables.
  struct FramesAwaiter {
    WaitNode node;
    int frames;
    bool await_ready() const noexcept { return frames <= 0; }
    void await_suspend(std::coroutine_handle<> h);
    void await_resume() noexcept {}
  };
  struct SleepAwaiter {
    WaitNode node;
    double seconds;
    bool real;
    bool await_ready() const noexcept { return seconds <= 0.0; }
    void await_suspend(std::coroutine_handle<> h);
    void await_resume() noexcept {}
  };
  FramesAwaiter next_frame(int frames = 1) { return FramesAwaiter{{}, frames}; }
  // Waits t seconds of game time (or of real time: ignores time scale and pause).
  SleepAwaiter seconds(double t, bool real_time = false) { return SleepAwaiter{{}, t, real_time}; }

  // Per-frame callbacks with the frame's dt (game dt, 0 while paused, unless real).
  class Process {
   public:
    Process() = default;
    Process(Process&& o) noexcept;
    Process& operator=(Process&& o) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process();
    void stop();
    bool active() const { return id_ != 0; }

   private:
    friend class Loop;
    std::uint64_t id_ = 0;
  };
  [[nodiscard]] Process on_process(std::function<void(double)> fn, bool real_time = false);

  // Runs at the end of the current frame (or of the next one when called between frames).
  void call_deferred(std::function<void()> fn);
  // Callbacks run at the very end of each frame (the node tree frees its nodes here).
  void add_end_of_frame_hook(std::function<void()> fn);

  // Registers a node to fire at a time (used by Timer and the awaiters).
  void schedule(WaitNode& n, double seconds_from_now, bool real);
  void schedule_frames(WaitNode& n, int frames);

  // Quitting: the program's main loop ends when quit is requested.
  void quit(int code = 0) {
    quit_requested_ = true;
    exit_code_ = code;
  }
  bool quit_requested() const { return quit_requested_; }
  int exit_code() const { return exit_code_; }

  // Forgets every registration and resets the clocks (tests call it between cases).
  void reset();

  std::size_t pending_waits() const;
  // Seconds until the next registered wait or timer falls due, by the clock it follows: 0 when a
  // frame wait or a deferred call is pending, `none` when nothing waits. A loop that sleeps
  // between frames (the headless server) sleeps at most this long.
  double until_next_wait(double none = 1e9) const;

 private:
  friend struct WaitNode;
  void link(WaitNode& n);
  void fire_due();

  WaitNode* head_ = nullptr;
  WaitNode* iter_next_ = nullptr;

  struct ProcEntry {
    std::uint64_t id;
    std::function<void(double)> fn;
    bool real;
  };
  std::vector<ProcEntry> procs_;
  std::uint64_t next_proc_id_ = 1;
  std::vector<std::function<void()>> deferred_;
  std::vector<std::function<void()>> end_hooks_;

  bool manual_ = false;
  double time_ = 0.0;
  double real_time_ = 0.0;
  double last_dt_ = 0.0;
  std::uint64_t frame_ = 0;
  double last_real_stamp_ = -1.0;
  bool quit_requested_ = false;
  int exit_code_ = 0;
};

inline Loop& loop() { return Loop::get(); }

// A timer owned by whoever holds it: destroying or stopping it cancels the callback.
class Timer {
 public:
  Timer() = default;
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  ~Timer() = default;

  // Calls fn after `seconds`; again every `seconds` when repeat is set.
  void start(double seconds, std::function<void()> fn, bool repeat = false, bool real_time = false);
  void stop() { node_.unlink(); }
  bool active() const { return node_.linked(); }
  double time_left() const;

 private:
  WaitNode node_;
  double period_ = 0.0;
  bool repeat_ = false;
  bool real_ = false;
  std::function<void()> fn_;
};

// A wait that its owner can end early: `wait(t)` resumes after t seconds or in the first frame
// after `notify()`, whichever comes first. A notify with nobody waiting makes the next wait return
// at once. One waiter at a time; the notifier must outlive it.
class Notifier {
 public:
  struct Awaiter {
    Notifier* n;
    double t;
    bool real;
    WaitNode node;
    bool await_ready() const noexcept { return n->pending_ || t <= 0.0; }
    void await_suspend(std::coroutine_handle<> h);
    void await_resume() noexcept;
    ~Awaiter();
  };
  Notifier() = default;
  Notifier(const Notifier&) = delete;
  Notifier& operator=(const Notifier&) = delete;

  Awaiter wait(double seconds, bool real_time = false) { return Awaiter{this, seconds, real_time, {}}; }
  void notify();

 private:
  WaitNode* waiter_ = nullptr;
  bool pending_ = false;
};

// Monotonic milliseconds since the process started (independent of the loop).
std::uint64_t ticks_ms();

}  // namespace platform

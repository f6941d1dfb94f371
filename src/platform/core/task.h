// Task<T>: a lazily started C++20 coroutine.
//
// A Task does nothing until it is awaited (or started by a TaskScope). Awaiting one transfers
// control to it symmetrically and, when it finishes, straight back to the awaiter, so a chain of
// tasks in which nothing really suspends runs to its end inside one call and never touches the
// frame loop (a match between two computer opponents with no pacer does exactly that).
//
// Ownership: a Task owns its coroutine frame; destroying the Task destroys the frame and, with it,
// every task the frame was awaiting. Awaiters that register themselves with the loop or a signal
// unregister in their destructor, so a destroyed coroutine is never resumed.
#pragma once

#include <coroutine>
#include <exception>
#include <optional>
#include <utility>
#include <cstdio>
#include <cstdlib>
#include <cstddef>
#include <vector>
#include <type_traits>

namespace platform {

template <typename T = void>
class Task;

namespace detail {

// Coroutine frames come and go by the million in computer-opponent rollouts: keep freed frames
// in per-size free lists instead of returning them to the general allocator.
void* frame_alloc(std::size_t n);
void frame_free(void* p, std::size_t n) noexcept;

struct PromiseBase {
  std::coroutine_handle<> continuation = std::noop_coroutine();
  bool finished = false;

  static void* operator new(std::size_t n) { return frame_alloc(n); }
  static void operator delete(void* p, std::size_t n) noexcept { frame_free(p, n); }

  std::suspend_always initial_suspend() noexcept { return {}; }

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    template <typename P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
      h.promise().finished = true;
      return h.promise().continuation;
    }
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }

  // No exceptions cross our module boundaries; one escaping a coroutine is a programming error.
  void unhandled_exception() noexcept {
    try {
      throw;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "[tarea] excepción no capturada: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "[tarea] excepción no capturada\n");
    }
    std::abort();
  }
};

template <typename T>
struct Promise : PromiseBase {
  std::optional<T> value;
  Task<T> get_return_object() noexcept;
  template <typename U>
  void return_value(U&& v) noexcept(std::is_nothrow_constructible_v<T, U&&>) {
    value.emplace(std::forward<U>(v));
  }
};

template <>
struct Promise<void> : PromiseBase {
  Task<void> get_return_object() noexcept;
  void return_void() noexcept {}
};

}  // namespace detail

template <typename T>
class [[nodiscard]] Task {
 public:
  using promise_type = detail::Promise<T>;
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle h) noexcept : h_(h) {}
  Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { reset(); }

  bool valid() const noexcept { return bool(h_); }
  bool done() const noexcept { return h_ && h_.promise().finished; }

  // Starts (or resumes) the coroutine from ordinary code. Returns done().
  bool start() {
    if (h_ && !h_.promise().finished) h_.resume();
    return done();
  }

  // The result of a finished Task<T> (T must be default constructible to call on an unfinished one).
  template <typename U = T>
    requires(!std::is_void_v<U>)
  U& result() {
    return *h_.promise().value;
  }

  void reset() noexcept {
    if (h_) {
      h_.destroy();
      h_ = {};
    }
  }

  // Awaiting: symmetric transfer into the child; its final suspend transfers back.
  struct Awaiter {
    Handle h;
    bool await_ready() const noexcept { return !h || h.promise().finished; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept {
      h.promise().continuation = awaiting;
      return h;
    }
    decltype(auto) await_resume() {
      if constexpr (std::is_void_v<T>) {
        return;
      } else {
        return std::move(*h.promise().value);
      }
    }
  };
  Awaiter operator co_await() & noexcept { return Awaiter{h_}; }
  Awaiter operator co_await() && noexcept { return Awaiter{h_}; }

 private:
  Handle h_{};
};

namespace detail {
template <typename T>
Task<T> Promise<T>::get_return_object() noexcept {
  return Task<T>(std::coroutine_handle<Promise<T>>::from_promise(*this));
}
inline Task<void> Promise<void>::get_return_object() noexcept {
  return Task<void>(std::coroutine_handle<Promise<void>>::from_promise(*this));
}
}  // namespace detail

// A ready value as a Task: lets synchronous answers share the coroutine interfaces.
template <typename T>
Task<T> ready(T v) {
  co_return v;
}

// Owns coroutines started from ordinary code. Destroying the scope destroys every coroutine it
// still holds, which are then never resumed: a screen or node keeps one for its own work.
class TaskScope {
 public:
  TaskScope() = default;
  TaskScope(const TaskScope&) = delete;
  TaskScope& operator=(const TaskScope&) = delete;
  ~TaskScope() { clear(); }

  // Starts the task at once; returns true when it already finished.
  bool spawn(Task<void> t) {
    collect();
    bool fin = t.start();
    if (!fin) tasks_.push_back(std::move(t));
    return fin;
  }
  // Drops finished tasks.
  void collect() {
    std::erase_if(tasks_, [](const Task<void>& t) { return t.done(); });
  }
  // Destroys every task still running.
  void clear() {
    auto v = std::move(tasks_);
    tasks_.clear();
    v.clear();
  }
  std::size_t running() {
    collect();
    return tasks_.size();
  }

 private:
  std::vector<Task<void>> tasks_;
};

}  // namespace platform

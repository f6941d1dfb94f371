// Signal<Args...>: notifications with any number of listeners.
//
// Listeners may connect or disconnect while the signal is being emitted; a listener removed during
// an emission is not called afterwards, one added during it is called from the next emission on.
// Emitting with nobody listening costs almost nothing. A coroutine can `co_await sig.next()` to
// wait for the next emission; destroying the waiting coroutine disconnects it.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

class Connection {
 public:
  Connection() = default;
  Connection(std::weak_ptr<void> state, void (*disc)(void*, std::uint64_t), std::uint64_t id)
      : state_(std::move(state)), disc_(disc), id_(id) {}
  void disconnect() {
    if (auto s = state_.lock()) disc_(s.get(), id_);
    state_.reset();
  }
  bool connected() const { return !state_.expired() && id_ != 0; }

 private:
  std::weak_ptr<void> state_;
  void (*disc_)(void*, std::uint64_t) = nullptr;
  std::uint64_t id_ = 0;
};

// Disconnects when it goes out of scope.
class ScopedConnection {
 public:
  ScopedConnection() = default;
  ScopedConnection(Connection c) : c_(std::move(c)) {}
  ScopedConnection(ScopedConnection&& o) noexcept : c_(std::exchange(o.c_, {})) {}
  ScopedConnection& operator=(ScopedConnection&& o) noexcept {
    if (this != &o) {
      c_.disconnect();
      c_ = std::exchange(o.c_, {});
    }
    return *this;
  }
  ~ScopedConnection() { c_.disconnect(); }
  void disconnect() { c_.disconnect(); }
  bool connected() const { return c_.connected(); }

 private:
  Connection c_;
};

template <typename... Args>
class Signal {
  struct Slot {
    std::uint64_t id;
    std::function<void(const Args&...)> fn;
  };
  struct State {
    std::vector<Slot> slots;
    std::uint64_t next_id = 1;
    int emitting = 0;
    bool dirty = false;
  };

 public:
  Signal() : st_(std::make_shared<State>()) {}
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  template <typename F>
  Connection connect(F&& f) {
    std::uint64_t id = st_->next_id++;
    st_->slots.push_back(Slot{id, std::function<void(const Args&...)>(std::forward<F>(f))});
    return Connection(std::weak_ptr<void>(std::static_pointer_cast<void>(st_)), &Signal::disc_fn, id);
  }

  bool has_listeners() const { return !st_->slots.empty(); }
  std::size_t listener_count() const {
    std::size_t n = 0;
    for (auto& s : st_->slots)
      if (s.fn) ++n;
    return n;
  }
  void disconnect_all() {
    for (auto& s : st_->slots) s.fn = nullptr;
    st_->dirty = true;
    compact();
  }

  void emit(const Args&... args) {
    if (st_->slots.empty()) return;
    auto keep = st_;  // a listener may destroy the signal's owner
    State& s = *keep;
    ++s.emitting;
    std::size_t n = s.slots.size();
    for (std::size_t i = 0; i < n && i < s.slots.size(); ++i) {
      if (!s.slots[i].fn) continue;
      auto fn = s.slots[i].fn;  // the slot vector may grow while we call
      fn(args...);
    }
    --s.emitting;
    compact_state(s);
  }
  void operator()(const Args&... args) { emit(args...); }

  // Awaitable for the next emission. Yields nothing, the one argument, or a tuple of them.
  using Value = std::conditional_t<sizeof...(Args) == 0, std::monostate,
                                   std::conditional_t<sizeof...(Args) == 1,
                                                      std::tuple_element_t<0, std::tuple<Args..., int>>,
                                                      std::tuple<Args...>>>;
  struct Awaiter {
    Signal* sig;
    Connection conn;
    std::optional<Value> got;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) {
      conn = sig->connect([this, h](const Args&... a) {
        if (got) return;
        if constexpr (sizeof...(Args) == 0) {
          got.emplace();
        } else if constexpr (sizeof...(Args) == 1) {
          got.emplace(a...);
        } else {
          got.emplace(a...);
        }
        conn.disconnect();
        std::coroutine_handle<>(h).resume();  // a copy: libc++ 13's resume() is not const
      });
    }
    auto await_resume() {
      if constexpr (sizeof...(Args) == 0) {
        return;
      } else {
        return std::move(*got);
      }
    }
    Awaiter(Signal* s) : sig(s) {}
    Awaiter(Awaiter&& o) noexcept : sig(o.sig), got(std::move(o.got)) {}
    ~Awaiter() { conn.disconnect(); }
  };
  Awaiter next() { return Awaiter(this); }

 private:
  static void disc_fn(void* p, std::uint64_t id) {
    auto* s = static_cast<State*>(p);
    for (auto& sl : s->slots)
      if (sl.id == id) {
        sl.fn = nullptr;
        s->dirty = true;
      }
    compact_state(*s);
  }
  static void compact_state(State& s) {
    if (s.emitting || !s.dirty) return;
    std::erase_if(s.slots, [](const Slot& sl) { return !sl.fn; });
    s.dirty = false;
  }
  void compact() { compact_state(*st_); }

  std::shared_ptr<State> st_;
};

}  // namespace platform

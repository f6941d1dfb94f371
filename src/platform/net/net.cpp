#include "platform/net/net.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "platform/net/http.h"
#include "platform/net/io_context.h"

namespace platform::net {

boost::asio::io_context& io_context() {
  static boost::asio::io_context io(1);
  return io;
}

namespace detail {
bool http_started();
void flush_websockets();
void resume_reads();
}  // namespace detail

void flush() {
  detail::flush_websockets();
}

namespace {
// Set by wait(), which ends by running everything ready: a poll that comes right after it (the
// frame that the wait let in) would only ask the kernel again for what it has just said.
bool g_just_waited = false;
// Set by a wait whose turn ran out of time: the next poll goes on with what was ready, still
// holding the reads of the messages that wait delivered.
bool g_wait_cut = false;

// Time one turn runs ready handlers at most. A burst of a thousand connections opening at once
// (each accept, upgrade and answer a handler, each making the next ready) would otherwise hold the
// frame, and the messages of the peers already connected, until the last handshake is done; the
// rest runs at the next turn, which comes at once since work is ready.
constexpr auto TURNO = std::chrono::microseconds(8000);

// `resume`: the reads that accepted connections hold since their last message go to the kernel
// first (see websocket.cpp); not right after a wait, whose messages have not been answered yet.
// False when the turn ran out of time with handlers still ready.
bool run_ready(bool resume) {
  detail::flush_websockets();
  if (resume) detail::resume_reads();
  auto& io = io_context();
  if (io.stopped()) io.restart();
  bool todo = true;
  try {
    const auto hasta = std::chrono::steady_clock::now() + TURNO;
    while (io.poll_one() > 0)
      if (std::chrono::steady_clock::now() >= hasta) {
        todo = false;
        break;
      }
  } catch (const std::exception&) {
    // A handler that throws must not end the frame loop; the rest runs next frame.
  }
  if (detail::http_started()) Http::get().poll();
  return todo;
}
}  // namespace

void poll() {
  if (std::exchange(g_just_waited, false)) {
    detail::flush_websockets();
    return;
  }
  run_ready(!std::exchange(g_wait_cut, false));
}

void wait(double seconds) {
  g_just_waited = g_wait_cut = false;
  detail::flush_websockets();
  detail::resume_reads();
  auto& io = io_context();
  if (detail::http_started() && Http::get().active() > 0) seconds = std::min(seconds, 0.002);
  if (io.stopped()) io.restart();
  if (seconds > 0.0) {
    auto t = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    auto end = std::chrono::steady_clock::now() + t;
    try {
      io.run_one_for(t);
    } catch (const std::exception&) {
    }
    // Without any socket the context has no work and returns at once: sleep the rest instead.
    if (io.stopped()) {
      io.restart();
      std::this_thread::sleep_until(end);
    }
  }
  g_wait_cut = !run_ready(false);
  g_just_waited = !g_wait_cut;
}

Pump::Pump() : proc_(Loop::get().on_process([](double) { poll(); }, true)) {}

}  // namespace platform::net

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

// `resume`: the reads that accepted connections hold since their last message go to the kernel
// first (see websocket.cpp); not right after a wait, whose messages have not been answered yet.
void run_ready(bool resume) {
  detail::flush_websockets();
  if (resume) detail::resume_reads();
  auto& io = io_context();
  if (io.stopped()) io.restart();
  try {
    io.poll();
  } catch (const std::exception&) {
    // A handler that throws must not end the frame loop; the rest runs next frame.
  }
  if (detail::http_started()) Http::get().poll();
}
}  // namespace

void poll() {
  if (std::exchange(g_just_waited, false)) {
    detail::flush_websockets();
    return;
  }
  run_ready(true);
}

void wait(double seconds) {
  g_just_waited = false;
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
  run_ready(false);
  g_just_waited = true;
}

Pump::Pump() : proc_(Loop::get().on_process([](double) { poll(); }, true)) {}

}  // namespace platform::net

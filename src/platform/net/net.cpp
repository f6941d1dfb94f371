#include "platform/net/net.h"

#include <algorithm>
#include <chrono>
#include <thread>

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
}  // namespace detail

void flush() {
  detail::flush_websockets();
}

void poll() {
  detail::flush_websockets();
  auto& io = io_context();
  if (io.stopped()) io.restart();
  try {
    io.poll();
  } catch (const std::exception&) {
    // A handler that throws must not end the frame loop; the rest runs next frame.
  }
  if (detail::http_started()) Http::get().poll();
}

void wait(double seconds) {
  detail::flush_websockets();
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
  poll();
}

Pump::Pump() : proc_(Loop::get().on_process([](double) { poll(); }, true)) {}

}  // namespace platform::net

#include "platform/net/net.h"

#include "platform/net/http.h"
#include "platform/net/io_context.h"

namespace platform::net {

boost::asio::io_context& io_context() {
  static boost::asio::io_context io(1);
  return io;
}

namespace detail {
bool http_started();
}

void poll() {
  auto& io = io_context();
  if (io.stopped()) io.restart();
  try {
    io.poll();
  } catch (const std::exception&) {
    // A handler that throws must not end the frame loop; the rest runs next frame.
  }
  if (detail::http_started()) Http::get().poll();
}

Pump::Pump() : proc_(Loop::get().on_process([](double) { poll(); }, true)) {}

}  // namespace platform::net

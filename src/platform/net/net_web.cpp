// The network heartbeat of the web build: the browser moves the bytes; poll() hands finished
// HTTP transfers to their owners from the frame loop.
#include "platform/net/http.h"
#include "platform/net/net.h"

namespace platform::net {

namespace detail {
bool http_started();
void report_ws_activity();
}  // namespace detail

void poll() {
  if (detail::http_started()) Http::get().poll();
  detail::report_ws_activity();
}

// The browser sends each message at once and cannot be waited on: the page's frames drive it.
void flush() {}
void wait(double) {
  poll();
}

Pump::Pump() : proc_(Loop::get().on_process([](double) { poll(); }, true)) {}

}  // namespace platform::net

// The network heartbeat of the web build: the browser moves the bytes; poll() hands finished
// HTTP transfers to their owners from the frame loop.
#include "platform/net/http.h"
#include "platform/net/net.h"

namespace platform::net {

namespace detail {
bool http_started();
}

void poll() {
  if (detail::http_started()) Http::get().poll();
}

Pump::Pump() : proc_(Loop::get().on_process([](double) { poll(); }, true)) {}

}  // namespace platform::net

// WebSocket of the web build: the client end is the browser's WebSocket (Emscripten's API); the
// browser does the handshake, TLS and pings. Its events only queue messages and state changes,
// which the owner takes from the frame loop as on the desktop. A page cannot listen for
// connections: the listener always fails, so "--servidor" cannot run in a browser.
#include <emscripten/websocket.h>

#include <cerrno>
#include <deque>
#include <set>
#include <vector>

#include "platform/core/loop.h"
#include "platform/net/websocket.h"

namespace platform::net {

namespace {
std::set<WebSocket::Impl*>& live() {
  static std::set<WebSocket::Impl*> s;
  return s;
}
}  // namespace

struct WebSocket::Impl {
  WsLimits limits;
  WsState state = WsState::Connecting;
  EMSCRIPTEN_WEBSOCKET_T socket = 0;
  std::deque<std::string> in;
  std::string error;
  std::size_t dropped_binary = 0;
  std::string remote;
  std::uint64_t started_ms = 0;
  std::function<void()> activity;
  bool news = false;  // something arrived or changed since the owner last heard

  Impl() { live().insert(this); }
  ~Impl() {
    live().erase(this);
    release();
  }
  void release() {
    if (!socket) return;
    emscripten_websocket_close(socket, 1000, "");
    emscripten_websocket_delete(socket);  // drops the callbacks too
    socket = 0;
  }
  void fail(const std::string& why) {
    if (state == WsState::Closed) return;
    news = true;
    if (error.empty()) error = why;
    state = WsState::Closed;
    release();
  }
  // The opening has a time limit of its own: the browser's is far longer.
  void check_handshake() {
    if (state == WsState::Connecting && ticks_ms() - started_ms > limits.handshake_timeout * 1000.0)
      fail("tiempo de conexión agotado");
  }
};

namespace {
WebSocket::Impl* self(void* user) {
  auto* m = static_cast<WebSocket::Impl*>(user);
  return live().count(m) ? m : nullptr;
}

EM_BOOL on_open(int, const EmscriptenWebSocketOpenEvent*, void* user) {
  if (auto* m = self(user); m && m->state == WsState::Connecting) {
    m->state = WsState::Open;
    m->news = true;
  }
  return EM_TRUE;
}

EM_BOOL on_message(int, const EmscriptenWebSocketMessageEvent* e, void* user) {
  auto* m = self(user);
  if (!m || m->state != WsState::Open) return EM_TRUE;
  if (!e->isText) {
    ++m->dropped_binary;
    return EM_TRUE;
  }
  std::size_t n = e->numBytes > 0 ? e->numBytes - 1 : 0;  // text arrives with its terminating null
  if (n > m->limits.max_message) {
    m->fail("mensaje demasiado grande");
    return EM_TRUE;
  }
  m->in.emplace_back(reinterpret_cast<const char*>(e->data), n);
  m->news = true;
  return EM_TRUE;
}

EM_BOOL on_error(int, const EmscriptenWebSocketErrorEvent*, void* user) {
  if (auto* m = self(user)) m->fail("error de conexión");
  return EM_TRUE;
}

EM_BOOL on_close(int, const EmscriptenWebSocketCloseEvent* e, void* user) {
  auto* m = self(user);
  if (!m) return EM_TRUE;
  if (!e->wasClean && m->error.empty()) m->error = "la conexión se cortó";
  m->state = WsState::Closed;
  m->news = true;
  return EM_TRUE;
}
}  // namespace

WebSocket::WebSocket(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
WebSocket::~WebSocket() = default;  // the Impl closes the browser's socket

WsState WebSocket::state() const {
  impl_->check_handshake();
  return impl_->state;
}

std::optional<std::string> WebSocket::receive() {
  if (impl_->in.empty()) return std::nullopt;
  std::string s = std::move(impl_->in.front());
  impl_->in.pop_front();
  return s;
}

std::size_t WebSocket::pending() const { return impl_->in.size(); }

bool WebSocket::send(std::string text) {
  auto& m = *impl_;
  if (m.state != WsState::Open || !m.socket) return false;
  unsigned long long buffered = 0;
  emscripten_websocket_get_buffered_amount(m.socket, &buffered);
  if (buffered + text.size() > m.limits.max_send_queue) return false;
  return emscripten_websocket_send_utf8_text(m.socket, text.c_str()) == EMSCRIPTEN_RESULT_SUCCESS;
}

void WebSocket::close() {
  impl_->release();
  impl_->state = WsState::Closed;
}

std::string WebSocket::error() const { return impl_->error; }
std::size_t WebSocket::dropped_binary() const { return impl_->dropped_binary; }
std::string WebSocket::remote_address() const { return impl_->remote; }

void WebSocket::on_activity(std::function<void()> fn) {
  impl_->activity = std::move(fn);
}

namespace detail {
// The browser delivers messages outside the frame; owners hear of them from poll().
void report_ws_activity() {
  std::vector<WebSocket::Impl*> con_novedad;
  for (auto* m : live())
    if (m->news && m->activity) con_novedad.push_back(m);
  for (auto* m : con_novedad) {
    if (!live().count(m)) continue;  // an earlier owner's handler freed it
    m->news = false;
    auto fn = m->activity;
    fn();
  }
}
}  // namespace detail

std::unique_ptr<WebSocket> ws_connect(const std::string& url, const WsLimits& limits) {
  auto p = parse_url(url);
  if (!p || url.rfind("ws", 0) != 0 || !emscripten_websocket_is_supported()) return nullptr;
  auto impl = std::make_shared<WebSocket::Impl>();
  impl->limits = limits;
  impl->remote = p->host;
  impl->started_ms = ticks_ms();
  EmscriptenWebSocketCreateAttributes attr;
  emscripten_websocket_init_create_attributes(&attr);
  attr.url = url.c_str();
  attr.createOnMainThread = EM_TRUE;
  impl->socket = emscripten_websocket_new(&attr);
  if (impl->socket <= 0) {
    impl->socket = 0;
    return nullptr;
  }
  void* user = impl.get();
  emscripten_websocket_set_onopen_callback(impl->socket, user, on_open);
  emscripten_websocket_set_onmessage_callback(impl->socket, user, on_message);
  emscripten_websocket_set_onerror_callback(impl->socket, user, on_error);
  emscripten_websocket_set_onclose_callback(impl->socket, user, on_close);
  return std::make_unique<WebSocket>(std::move(impl));
}

struct WsListener::Impl {};

WsListener::WsListener() : impl_(std::make_shared<Impl>()) {}
WsListener::~WsListener() = default;

bool WsListener::listen(std::uint16_t, const WsLimits&, const std::string&, int* error_code) {
  if (error_code) *error_code = EOPNOTSUPP;
  return false;
}
bool WsListener::listening() const { return false; }
std::uint16_t WsListener::port() const { return 0; }
std::vector<std::unique_ptr<WebSocket>> WsListener::take_accepted() { return {}; }
void WsListener::stop() {}

}  // namespace platform::net

// WebSocket client and server ends, polled by the frame loop.
//
// All network work runs inside `poll()` (see net.h), which the owner calls once per frame: there is
// no thread of our own. A socket buffers what arrives; the owner takes whole text messages with
// `receive()`. Binary messages are counted and dropped. Messages larger than the receive limit
// close the connection; messages that would overflow the send limit are refused.
//
// Dead peers: the opening handshake has a time limit, and once open the socket pings the peer when
// it has been silent for half the idle limit and closes when it stays silent for the whole limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::net {

struct WsLimits {
  std::size_t max_message = 1u << 20;     // largest incoming message, in bytes
  std::size_t max_send_queue = 4u << 20;  // bytes waiting to go out
  double handshake_timeout = 10.0;        // seconds for TCP connect, TLS and the upgrade
  double idle_timeout = 60.0;             // seconds of silence before the peer counts as dead
};

enum class WsState { Connecting, Open, Closed };

class WebSocket {
 public:
  struct Impl;
  explicit WebSocket(std::shared_ptr<Impl> impl);
  ~WebSocket();  // closes the connection
  WebSocket(const WebSocket&) = delete;
  WebSocket& operator=(const WebSocket&) = delete;

  WsState state() const;
  bool open() const { return state() == WsState::Open; }
  // The oldest received text message, or nullopt when none waits.
  std::optional<std::string> receive();
  std::size_t pending() const;
  // Queues a text message. False when the socket is not open or the send buffer is full.
  bool send(std::string text);
  // Starts a clean close (or abandons a connection still being made). The state turns Closed once
  // the close completes; no message is received afterwards.
  void close();
  // Why the connection closed or failed ("" while none).
  std::string error() const;
  std::size_t dropped_binary() const;
  // Remote address text ("1.2.3.4"), empty when unknown.
  std::string remote_address() const;
  // Called (inside poll) whenever a message has arrived or the state has changed, so that an owner
  // of many sockets can visit only those with something new. Never called after destruction.
  void on_activity(std::function<void()> fn);

 private:
  std::shared_ptr<Impl> impl_;
};

// Starts connecting to a "ws://" or "wss://" address. nullptr when the address is malformed.
// wss verifies the server's certificate against the system's store and its host name.
std::unique_ptr<WebSocket> ws_connect(const std::string& url, const WsLimits& limits = {});

struct ParsedUrl {
  bool tls = false;
  std::string host;  // without brackets
  std::uint16_t port = 0;
  std::string target = "/";
};
// Parses ws://, wss://, http:// and https:// addresses.
std::optional<ParsedUrl> parse_url(const std::string& url);
// True for "localhost", 127.0.0.0/8 and ::1.
bool is_loopback_host(const std::string& host);
// This computer's own network addresses as text (IPv4 and IPv6, loopback included), in the order
// the system lists its interfaces; empty where the platform cannot tell (the browser).
std::vector<std::string> local_addresses();

// A TCP listener whose accepted streams become server-side WebSocket connections.
class WsListener {
 public:
  struct Impl;
  WsListener();
  ~WsListener();
  WsListener(const WsListener&) = delete;
  WsListener& operator=(const WsListener&) = delete;

  // Listens on the port (0 picks a free one). False on failure, with the system's error code.
  bool listen(std::uint16_t port, const WsLimits& limits = {}, const std::string& address = "0.0.0.0",
              int* error_code = nullptr);
  bool listening() const;
  std::uint16_t port() const;
  // Connections accepted since the last call; their upgrade may still be under way.
  std::vector<std::unique_ptr<WebSocket>> take_accepted();
  void stop();

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace platform::net

#include "platform/net/websocket.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <chrono>
#include <deque>

#include <cerrno>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include "platform/core/loop.h"
#include "platform/net/io_context.h"

namespace platform::net {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using beast::error_code;

namespace detail {
void flush_websockets();
void resume_reads();
}  // namespace detail

namespace {

std::chrono::steady_clock::duration secs(double s) {
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(s));
}

asio::ssl::context& client_tls_context() {
  static asio::ssl::context ctx = [] {
    asio::ssl::context c(asio::ssl::context::tls_client);
    error_code ec;
    c.set_default_verify_paths(ec);
    c.set_verify_mode(asio::ssl::verify_peer, ec);
    return c;
  }();
  return ctx;
}

}  // namespace

// State shared by both ends; the stream-specific work lives in StreamImpl.
struct WebSocket::Impl : std::enable_shared_from_this<WebSocket::Impl> {
  WsLimits limits;
  WsState state = WsState::Connecting;
  bool closing = false;
  std::deque<std::string> in;
  std::size_t in_bytes = 0;
  bool read_paused = false;
  std::deque<std::string> out;
  std::size_t out_bytes = 0;
  bool writing = false;
  std::string error;
  std::size_t dropped_binary = 0;
  std::string remote;
  std::function<void()> activity;
  bool flush_due = false;  // queued since the last flush (see flush_websockets)
  bool corked = false;

  explicit Impl(const WsLimits& l) : limits(l) {}
  void touched() {
    if (activity) activity();
  }
  virtual ~Impl() = default;
  virtual void start_read() = 0;
  virtual void start_write() = 0;
  virtual void start_close() = 0;
  virtual void abort() = 0;
  // Holds (or lets go) partial segments in the kernel while several messages are written.
  virtual void set_cork(bool on) = 0;
  // Lets a read held since the last message go to the kernel (server ends; see ServerSocket), or
  // drops it unrun at the program's end.
  virtual void resume_reads() {}
  virtual void drop_held_reads() {}
  // Starts writing what was queued; several messages leave corked, as few segments as they fit.
  void flush() {
    flush_due = false;
    if (state != WsState::Open || closing || writing || out.empty()) return;
    if (out.size() > 1 && !corked) set_cork(true);
    start_write();
  }

  // Incoming text waits here; past this many bytes reading pauses until the owner catches up.
  std::size_t in_limit() const { return limits.max_message * 4; }

  void fail(const error_code& ec) {
    if (state == WsState::Closed) return;
    if (error.empty() && ec && ec != websocket::error::closed) error = ec.message();
    state = WsState::Closed;
    drop_unsent();
    abort();
    touched();
  }
  // Forgets the queued messages. The one being written stays until its write completes: the
  // write still reads from it.
  void drop_unsent() {
    std::size_t keep = writing && !out.empty() ? 1 : 0;
    out.erase(out.begin() + static_cast<std::ptrdiff_t>(keep), out.end());
    out_bytes = keep ? out.front().size() : 0;
  }
  void opened() {
    if (state != WsState::Connecting) return;
    state = WsState::Open;
    start_read();
    flush();
    touched();
  }
};

namespace {

// The TCP socket of an accepted connection. Text messages are framed and written by the
// connection itself (see ServerImpl), several in one system call; Beast writes only the upgrade
// answer and the control frames (pings, pongs, the close). The two never interleave: while a
// frame of ours is partly out, Beast's write waits here, and while Beast's is under way ours wait
// for it to finish.
struct ServerSocket {
  // An operation of Beast's held back: a write until the frame of ours that is partly out has
  // left, a read until the owner has answered what it read last (see hold_reads).
  struct Held {
    virtual ~Held() = default;
    virtual void start(ServerSocket& s) = 0;
  };
  template <bool Read, class B, class H>
  struct HeldOp : Held {
    B buffers;
    H handler;
    HeldOp(const B& b, H&& h) : buffers(b), handler(std::move(h)) {}
    void start(ServerSocket& s) override {
      if constexpr (Read)
        s.socket_read(buffers, std::move(handler));
      else
        s.beast_write(buffers, std::move(handler));
    }
  };
  // Shared with the completions of Beast's writes, which may run after the stream is gone.
  struct Writes {
    int beast = 0;             // Beast's writes under way
    bool ours_partial = false;  // a frame of ours is partly out
    std::function<void()> beast_done;  // Beast has nothing under way any more
  };

  tcp::socket s;
  std::shared_ptr<Writes> w = std::make_shared<Writes>();
  std::unique_ptr<Held> held;
  // While set, a read that must go to the kernel waits in `held_read` instead; what Beast still
  // holds in its own buffer is read at once all the same.
  bool hold_reads = false;
  std::unique_ptr<Held> held_read;
  // When a byte last came from the peer (the idle check reads it).
  std::chrono::steady_clock::time_point heard = std::chrono::steady_clock::now();
  using executor_type = tcp::socket::executor_type;
  explicit ServerSocket(tcp::socket sock) : s(std::move(sock)) {}
  executor_type get_executor() noexcept { return s.get_executor(); }
  tcp::socket& socket() { return s; }
  // Every read of the stream comes from a handler that keeps the connection (and so this socket)
  // alive until it has run.
  template <class B, class H>
  void async_read_some(const B& b, H&& h) {
    if (hold_reads) {
      held_read = std::make_unique<HeldOp<true, B, std::decay_t<H>>>(b, std::forward<H>(h));
      return;
    }
    socket_read(b, std::forward<H>(h));
  }
  template <class B, class H>
  void socket_read(const B& b, H&& h) {
    s.async_read_some(b, [this, h = std::forward<H>(h)](error_code ec, std::size_t n) mutable {
      if (n > 0) heard = std::chrono::steady_clock::now();
      h(ec, n);
    });
  }
  // Lets a held read go to the kernel.
  void resume_reads() {
    hold_reads = false;
    if (auto r = std::move(held_read)) r->start(*this);
  }
  template <class B, class H>
  void async_write_some(const B& b, H&& h) {
    if (w->ours_partial) {
      held = std::make_unique<HeldOp<false, B, std::decay_t<H>>>(b, std::forward<H>(h));
      return;
    }
    beast_write(b, std::forward<H>(h));
  }
  template <class B, class H>
  void beast_write(const B& b, H&& h) {
    ++w->beast;
    s.async_send(b, 0, [w = w, h = std::forward<H>(h)](error_code ec, std::size_t n) mutable {
      --w->beast;
      h(ec, n);
      if (w->beast == 0 && w->beast_done) w->beast_done();
    });
  }
  // Our frame is out whole (or the socket is gone): Beast's held write may go.
  void release() {
    w->ours_partial = false;
    if (auto h = std::move(held)) h->start(*this);
  }
};
[[maybe_unused]] void teardown(beast::role_type role, ServerSocket& t, error_code& ec) {
  websocket::teardown(role, t.s, ec);
}
template <class H>
void async_teardown(beast::role_type role, ServerSocket& t, H&& h) {
  websocket::async_teardown(role, t.s, std::forward<H>(h));
}
void beast_close_socket(ServerSocket& t) {
  error_code ec;
  t.s.close(ec);
  t.release();
  t.resume_reads();  // the held read completes with the socket's error
}

// The TCP socket under any of our streams.
template <class S>
tcp::socket& raw_socket(S& s) {
  auto& low = beast::get_lowest_layer(s);
  if constexpr (std::is_same_v<std::decay_t<decltype(low)>, tcp::socket>)
    return low;
  else
    return low.socket();
}

// Server ends whose next read waits for the next poll or wait (see StreamImpl::hold_next_read).
// A held read keeps its connection alive until it goes on: those still held when the program
// ends are let go here, as the context's shutdown lets go of the operations under way, rather
// than each connection holding itself for ever.
struct Reanudables {
  std::vector<std::weak_ptr<WebSocket::Impl>> v;
  ~Reanudables() {
    for (auto& w : v)
      if (auto s = w.lock()) s->drop_held_reads();
  }
};
std::vector<std::weak_ptr<WebSocket::Impl>>& por_reanudar() {
  static Reanudables r;
  return r.v;
}

template <class Stream>
struct StreamImpl : WebSocket::Impl {
  websocket::stream<Stream> ws;
  beast::flat_buffer buf;

  template <class... A>
  StreamImpl(const WsLimits& l, A&&... a) : Impl(l), ws(std::forward<A>(a)...) {
    ws.read_message_max(l.max_message);
    ws.auto_fragment(false);
  }

  std::shared_ptr<StreamImpl> self() { return std::static_pointer_cast<StreamImpl>(shared_from_this()); }

  // A server end keeps its own watch on silent peers (see ServerImpl): Beast's would re-arm a
  // timer on every message.
  void set_ws_timeouts(beast::role_type role) {
    websocket::stream_base::timeout t{};
    t.handshake_timeout = secs(limits.handshake_timeout);
    const bool own_watch = role == beast::role_type::server;
    t.idle_timeout = own_watch ? websocket::stream_base::none() : secs(limits.idle_timeout);
    t.keep_alive_pings = !own_watch;
    ws.set_option(t);
    ws.set_option(websocket::stream_base::decorator([role](auto& m) {
      m.set(beast::http::field::server, "lumarest");
      (void)role;
    }));
  }

  void start_read() override {
    if (state != WsState::Open) return;
    if (in_bytes > in_limit()) {
      read_paused = true;
      return;
    }
    read_paused = false;
    ws.async_read(buf, [s = self()](error_code ec, std::size_t) { s->on_read(ec); });
  }
  void on_read(const error_code& ec) {
    if (ec) return fail(ec);
    if (state != WsState::Open) return;
    bool nuevo = in.empty();  // the owner hears once until it has taken what waits
    if (ws.got_text()) {
      std::string text = beast::buffers_to_string(buf.data());
      in_bytes += text.size();
      in.push_back(std::move(text));
    } else {
      ++dropped_binary;
      nuevo = false;
    }
    buf.consume(buf.size());
    if constexpr (std::is_same_v<Stream, ServerSocket>) hold_next_read();
    start_read();
    if (nuevo) touched();
  }

  // An accepted connection reads what Beast already holds at once, but asks the kernel for more
  // only at the next poll or wait, once the owner has had the chance to answer: asked at once,
  // the kernel nearly always has nothing yet (the peer is waiting for the answer), and that empty
  // read would stand between the message and its answer.
  void hold_next_read() {
    auto& sock = ws.next_layer();
    if (sock.hold_reads) return;
    sock.hold_reads = true;
    por_reanudar().push_back(weak_from_this());
  }
  void resume_reads() override {
    if constexpr (std::is_same_v<Stream, ServerSocket>) ws.next_layer().resume_reads();
  }
  void drop_held_reads() override {
    if constexpr (std::is_same_v<Stream, ServerSocket>) ws.next_layer().held_read.reset();
  }

  void start_write() override {
    if (state != WsState::Open || closing || out.empty()) return;
    writing = true;
    ws.text(true);
    ws.async_write(asio::buffer(out.front()), [s = self()](error_code ec, std::size_t) {
      s->writing = false;
      s->out_bytes -= s->out.front().size();
      s->out.pop_front();
      if (ec) return s->fail(ec);
      if (s->out.empty() && s->corked) s->set_cork(false);  // the last one: let it all go
      s->start_write();
    });
  }

  void set_cork(bool on) override {
    if constexpr (std::is_same_v<Stream, ServerSocket>) return;  // its writes gather by themselves
    corked = on;
    int v = on ? 1 : 0;
    ::setsockopt(raw_socket(ws).native_handle(), IPPROTO_TCP, TCP_CORK, &v, sizeof v);
  }

  void start_close() override {
    if (state == WsState::Closed || closing) return;
    if (state == WsState::Connecting) return fail({});
    // What was sent just before the close leaves first, as if it had been written at once.
    if (flush_due) flush();
    closing = true;
    drop_unsent();
    ws.async_close(websocket::close_code::normal, [s = self()](error_code ec) { s->fail(ec); });
  }

  void abort() override {
    error_code ec;
    raw_socket(ws).close(ec);
  }

  // Each message leaves as soon as it is written: without this the kernel holds small writes
  // back until the peer acknowledges earlier ones, which a peer that is not sending delays.
  void no_delay() {
    error_code ec;
    raw_socket(ws).set_option(tcp::no_delay(true), ec);
  }

  void note_remote() {
    error_code ec;
    auto ep = raw_socket(ws).remote_endpoint(ec);
    if (!ec) remote = ep.address().to_string();
  }
};

using PlainStream = beast::tcp_stream;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;

template <class Stream>
struct ClientImpl : StreamImpl<Stream> {
  static constexpr bool kTls = std::is_same_v<Stream, TlsStream>;
  tcp::resolver resolver;
  ParsedUrl url;

  template <class... A>
  ClientImpl(const WsLimits& l, ParsedUrl u, A&&... a)
      : StreamImpl<Stream>(l, std::forward<A>(a)...), resolver(io_context()), url(std::move(u)) {}

  std::shared_ptr<ClientImpl> me() { return std::static_pointer_cast<ClientImpl>(this->shared_from_this()); }

  void start() {
    beast::get_lowest_layer(this->ws).expires_after(secs(this->limits.handshake_timeout));
    resolver.async_resolve(url.host, std::to_string(url.port),
                           [s = me()](error_code ec, tcp::resolver::results_type r) { s->on_resolve(ec, r); });
  }
  void on_resolve(const error_code& ec, const tcp::resolver::results_type& r) {
    if (ec) return this->fail(ec);
    if (this->state != WsState::Connecting) return;
    beast::get_lowest_layer(this->ws).async_connect(
        r, [s = me()](error_code e, const tcp::endpoint&) { s->on_connect(e); });
  }
  void on_connect(const error_code& ec) {
    if (ec) return this->fail(ec);
    if (this->state != WsState::Connecting) return;
    this->note_remote();
    this->no_delay();
    if constexpr (kTls) {
      auto& tls = this->ws.next_layer();
      if (!SSL_set_tlsext_host_name(tls.native_handle(), url.host.c_str()))
        return this->fail(asio::error::invalid_argument);
      tls.set_verify_callback(asio::ssl::host_name_verification(url.host));
      tls.async_handshake(asio::ssl::stream_base::client, [s = me()](error_code e) { s->on_tls(e); });
    } else {
      on_tls({});
    }
  }
  void on_tls(const error_code& ec) {
    if (ec) return this->fail(ec);
    if (this->state != WsState::Connecting) return;
    beast::get_lowest_layer(this->ws).expires_never();
    this->set_ws_timeouts(beast::role_type::client);
    std::string host = url.host.find(':') != std::string::npos ? "[" + url.host + "]" : url.host;
    bool default_port = url.port == (url.tls ? 443 : 80);
    if (!default_port) host += ":" + std::to_string(url.port);
    this->ws.async_handshake(host, url.target, [s = me()](error_code e) {
      if (e) return s->fail(e);
      s->opened();
    });
  }
};

// The header of an unmasked, unfragmented text frame (a server's) carrying n bytes.
std::size_t text_frame_header(unsigned char* h, std::size_t n) {
  h[0] = 0x81;
  if (n < 126) {
    h[1] = static_cast<unsigned char>(n);
    return 2;
  }
  if (n <= 0xffff) {
    h[1] = 126;
    h[2] = static_cast<unsigned char>(n >> 8);
    h[3] = static_cast<unsigned char>(n);
    return 4;
  }
  h[1] = 127;
  for (int i = 0; i < 8; ++i) h[2 + i] = static_cast<unsigned char>(static_cast<std::uint64_t>(n) >> (56 - 8 * i));
  return 10;
}

struct ServerImpl;

// Silent peers of accepted connections: one timer for all of them looks at when each last heard
// from its peer, pings it once it has been silent for half the idle limit and lets it go once it
// has been silent for the whole limit. A message costs no timer work; an idle server wakes for
// this at most a few times a second, and not at all once it has no connections.
class IdleWatch {
 public:
  static IdleWatch& get() {
    static IdleWatch w;
    return w;
  }
  void add(const std::shared_ptr<ServerImpl>& s, double idle_seconds);

 private:
  void arm();
  void sweep();
  std::vector<std::weak_ptr<ServerImpl>> watched_;
  asio::steady_timer timer_{io_context()};
  bool armed_ = false;
  double period_ = 1.0;
};

// Accepted sockets need no timed stream under them: the WebSocket's own timeouts cover the
// handshake, the idle watch above covers silent peers, and every message skips the stream's timer
// bookkeeping.
//
// Their text messages are framed here and written straight to the socket: everything queued
// leaves in one system call at the flush (an answer of several messages included), without a
// trip through the context between one message and the next. Only when the kernel's buffer is
// full does the rest wait for the socket to take more.
struct ServerImpl : StreamImpl<ServerSocket> {
  static constexpr std::size_t kBatch = 64;  // messages per system call
  std::size_t front_sent = 0;                // bytes of the first queued frame already out
  bool waiting_writable = false;

  std::chrono::steady_clock::time_point pinged_for{};  // the silence a ping has gone out for

  ServerImpl(const WsLimits& l, tcp::socket sock) : StreamImpl<ServerSocket>(l, std::move(sock)) {}
  std::shared_ptr<ServerImpl> me() { return std::static_pointer_cast<ServerImpl>(shared_from_this()); }

  // False once the connection is over and needs no more watching.
  bool watch(std::chrono::steady_clock::time_point now) {
    if (state == WsState::Closed) return false;
    if (state != WsState::Open || closing) return true;  // the handshake and close have their own limits
    auto heard = ws.next_layer().heard;
    auto silent = now - heard;
    if (silent >= secs(limits.idle_timeout)) {
      fail(beast::error::timeout);
      return false;
    }
    if (silent >= secs(limits.idle_timeout / 2) && pinged_for != heard) {
      pinged_for = heard;
      ws.async_ping({}, [s = me()](error_code) {});
    }
    return true;
  }

  void start() {
    note_remote();
    no_delay();
    set_ws_timeouts(beast::role_type::server);
    std::weak_ptr<ServerImpl> weak = me();
    ws.next_layer().w->beast_done = [weak] {
      if (auto s = weak.lock(); s && s->writing && !s->waiting_writable) s->start_write();
    };
    auto s = me();
    ws.async_accept([s](error_code ec) {
      if (ec) return s->fail(ec);
      s->ws.next_layer().heard = std::chrono::steady_clock::now();
      s->opened();
      IdleWatch::get().add(s, s->limits.idle_timeout);
    });
  }

  void abort() override {
    StreamImpl<ServerSocket>::abort();
    ws.next_layer().release();
    ws.next_layer().resume_reads();  // the held read ends with the closed socket's error
  }

  void start_write() override {
    auto& sock = ws.next_layer();
    if (state == WsState::Closed || out.empty()) return done_writing();
    // A message not yet begun does not start once the close has begun (ours or the peer's).
    if (front_sent == 0 && (closing || !ws.is_open())) {
      out.clear();
      out_bytes = 0;
      return done_writing();
    }
    writing = true;
    if (sock.w->beast > 0) return;  // resumed when Beast's write is done
    const int fd = sock.s.native_handle();
    for (;;) {
      iovec iov[2 * kBatch];
      unsigned char heads[kBatch][10];
      std::size_t parts = 0, asked = 0, skip = front_sent;
      // A control frame of Beast's that waits for the frame in flight goes right after it, before
      // the next one begins: a long queue must not hold back a ping or a pong.
      const std::size_t batch = sock.held && front_sent > 0 ? 1 : kBatch;
      std::size_t m = 0;
      for (auto it = out.begin(); it != out.end() && m < batch; ++it, ++m) {
        std::size_t hl = text_frame_header(heads[m], it->size());
        auto add = [&](const void* p, std::size_t n) {
          std::size_t k = std::min(skip, n);
          skip -= k;
          if (n == k) return;
          iov[parts].iov_base = const_cast<char*>(static_cast<const char*>(p) + k);
          iov[parts].iov_len = n - k;
          asked += n - k;
          ++parts;
        };
        add(heads[m], hl);
        add(it->data(), it->size());
      }
      msghdr mh{};
      mh.msg_iov = iov;
      mh.msg_iovlen = parts;
      ssize_t n = ::sendmsg(fd, &mh, MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n < 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return wait_writable();
        return fail(error_code(errno, boost::system::system_category()));
      }
      consume(static_cast<std::size_t>(n));
      if (out.empty()) return done_writing();
      if (front_sent == 0 && sock.held) return sock.release();  // resumed when Beast's write is done
      if (static_cast<std::size_t>(n) < asked) return wait_writable();  // the kernel's buffer is full
    }
  }

  // Drops the frames that left whole and notes how far the first of the rest got.
  void consume(std::size_t n) {
    unsigned char h[10];
    while (n > 0 && !out.empty()) {
      std::size_t whole = text_frame_header(h, out.front().size()) + out.front().size() - front_sent;
      if (n < whole) {
        front_sent += n;
        return;
      }
      n -= whole;
      front_sent = 0;
      out_bytes -= out.front().size();
      out.pop_front();
    }
  }

  void wait_writable() {
    auto& sock = ws.next_layer();
    sock.w->ours_partial = front_sent > 0;
    if (!sock.w->ours_partial) sock.release();  // at a frame's edge Beast may write meanwhile
    waiting_writable = true;
    sock.s.async_wait(tcp::socket::wait_write, [s = me()](error_code ec) {
      s->waiting_writable = false;
      if (ec) {
        if (s->state != WsState::Closed) s->fail(ec);
        return;
      }
      s->start_write();
    });
  }

  void done_writing() {
    writing = false;
    front_sent = 0;
    ws.next_layer().release();
  }
};

void IdleWatch::add(const std::shared_ptr<ServerImpl>& s, double idle_seconds) {
  if (idle_seconds <= 0.0) return;
  watched_.push_back(s);
  // Often enough that a ping and a drop come at most an eighth of the limit late.
  period_ = std::min(period_, std::max(0.02, idle_seconds / 8.0));
  arm();
}

void IdleWatch::arm() {
  if (armed_ || watched_.empty()) return;
  armed_ = true;
  timer_.expires_after(secs(period_));
  timer_.async_wait([this](error_code ec) {
    armed_ = false;
    if (!ec) sweep();
  });
}

void IdleWatch::sweep() {
  auto now = std::chrono::steady_clock::now();
  // A drop may run its owner's code, which may open or close others: work on the list as it was.
  auto list = std::move(watched_);
  watched_.clear();
  for (auto& w : list) {
    auto s = w.lock();
    if (s && s->watch(now)) watched_.push_back(std::move(w));
  }
  if (watched_.empty()) period_ = 1.0;
  arm();
}

}  // namespace

WebSocket::WebSocket(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
WebSocket::~WebSocket() {
  if (!impl_) return;
  impl_->activity = nullptr;
  impl_->start_close();
}
void WebSocket::on_activity(std::function<void()> fn) {
  impl_->activity = std::move(fn);
}
WsState WebSocket::state() const {
  return impl_->state;
}
std::optional<std::string> WebSocket::receive() {
  if (impl_->in.empty()) return std::nullopt;
  std::string s = std::move(impl_->in.front());
  impl_->in.pop_front();
  impl_->in_bytes -= s.size();
  if (impl_->read_paused && impl_->in_bytes <= impl_->in_limit()) impl_->start_read();
  return s;
}
std::size_t WebSocket::pending() const {
  return impl_->in.size();
}
namespace {
// Sockets with messages queued since the last flush. Messages sent during a frame leave together
// at its end (or at the next poll), so that a burst to one peer costs one write to the kernel
// rather than one per message.
std::vector<std::weak_ptr<WebSocket::Impl>>& por_vaciar() {
  static std::vector<std::weak_ptr<WebSocket::Impl>> v;
  return v;
}
void vaciar_al_final_del_frame() {
  static bool hecho = false;
  if (hecho) return;
  hecho = true;
  Loop::get().add_end_of_frame_hook([] { detail::flush_websockets(); });
}
}  // namespace

namespace detail {
void resume_reads() {
  static std::vector<std::weak_ptr<WebSocket::Impl>> lista;  // kept, so that no pass allocates
  lista.swap(por_reanudar());
  for (auto& w : lista)
    if (auto s = w.lock()) s->resume_reads();
  lista.clear();
}

void flush_websockets() {
  static std::vector<std::weak_ptr<WebSocket::Impl>> lista;  // kept, so that no flush allocates
  lista.swap(por_vaciar());
  for (auto& w : lista)
    if (auto s = w.lock()) s->flush();
  lista.clear();
}
}  // namespace detail

bool WebSocket::send(std::string text) {
  auto& m = *impl_;
  if (m.closing || m.state == WsState::Closed) return false;
  if (m.state != WsState::Open) return false;
  if (m.out_bytes + text.size() > m.limits.max_send_queue) return false;
  m.out_bytes += text.size();
  m.out.push_back(std::move(text));
  if (!m.writing && !m.flush_due) {
    m.flush_due = true;
    por_vaciar().push_back(impl_);
    vaciar_al_final_del_frame();
  }
  return true;
}
void WebSocket::close() {
  impl_->start_close();
}
std::string WebSocket::error() const {
  return impl_->error;
}
std::size_t WebSocket::dropped_binary() const {
  return impl_->dropped_binary;
}
std::string WebSocket::remote_address() const {
  return impl_->remote;
}

std::unique_ptr<WebSocket> ws_connect(const std::string& url, const WsLimits& limits) {
  auto p = parse_url(url);
  if (!p || url.rfind("ws", 0) != 0) return nullptr;
  try {
    if (p->tls) {
      auto impl = std::make_shared<ClientImpl<TlsStream>>(limits, *p, io_context(), client_tls_context());
      impl->start();
      return std::make_unique<WebSocket>(impl);
    }
    auto impl = std::make_shared<ClientImpl<PlainStream>>(limits, *p, io_context());
    impl->start();
    return std::make_unique<WebSocket>(impl);
  } catch (const std::exception&) {
    return nullptr;
  }
}

struct WsListener::Impl : std::enable_shared_from_this<WsListener::Impl> {
  tcp::acceptor acceptor{io_context()};
  asio::steady_timer retry{io_context()};
  WsLimits limits;
  std::vector<std::unique_ptr<WebSocket>> accepted;

  void accept_next() {
    if (!acceptor.is_open()) return;
    acceptor.async_accept([s = shared_from_this()](error_code ec, tcp::socket sock) {
      if (!s->acceptor.is_open()) return;
      if (ec) {
        // Out of descriptors and the like: try again shortly instead of spinning.
        s->retry.expires_after(std::chrono::milliseconds(100));
        s->retry.async_wait([s](error_code e) {
          if (!e) s->accept_next();
        });
        return;
      }
      try {
        auto impl = std::make_shared<ServerImpl>(s->limits, std::move(sock));
        impl->start();
        s->accepted.push_back(std::make_unique<WebSocket>(impl));
      } catch (const std::exception&) {
      }
      s->accept_next();
    });
  }
};

WsListener::WsListener() : impl_(std::make_shared<Impl>()) {}
WsListener::~WsListener() {
  stop();
}

bool WsListener::listen(std::uint16_t port, const WsLimits& limits, const std::string& address, int* error_code_out) {
  stop();
  impl_->limits = limits;
  error_code ec;
  auto addr = asio::ip::make_address(address, ec);
  auto& acc = impl_->acceptor;
  tcp::endpoint ep(addr, port);
  if (!ec) acc.open(ep.protocol(), ec);
  if (!ec) acc.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acc.bind(ep, ec);
  if (!ec) acc.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    if (error_code_out) *error_code_out = ec.value();
    error_code ignored;
    acc.close(ignored);
    return false;
  }
  if (error_code_out) *error_code_out = 0;
  impl_->accept_next();
  return true;
}

bool WsListener::listening() const {
  return impl_->acceptor.is_open();
}
std::uint16_t WsListener::port() const {
  error_code ec;
  auto ep = impl_->acceptor.local_endpoint(ec);
  return ec ? 0 : ep.port();
}
std::vector<std::unique_ptr<WebSocket>> WsListener::take_accepted() {
  return std::exchange(impl_->accepted, {});
}
void WsListener::stop() {
  error_code ec;
  impl_->acceptor.close(ec);
  impl_->retry.cancel();
  impl_->accepted.clear();
}

}  // namespace platform::net

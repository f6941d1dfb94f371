// WebSocket ends, listener limits and the HTTP client, all on loopback and polled by hand.
#include "platform/net/net.h"

#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <functional>
#include <thread>

#include "fake_http.h"
#include "platform/core/task.h"
#include "platform/net/http.h"
#include "platform/net/websocket.h"

using namespace platform::net;

namespace {

// Polls until cond holds or a generous real-time limit passes.
template <class F>
bool poll_until(F cond, double limit_s = 10.0) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit_s);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return false;
    poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

struct Pair {
  WsListener listener;
  std::unique_ptr<WebSocket> client, server;
  explicit Pair(WsLimits server_limits = {}, WsLimits client_limits = {}) {
    EXPECT_TRUE(listener.listen(0, server_limits, "127.0.0.1"));
    client = ws_connect("ws://127.0.0.1:" + std::to_string(listener.port()), client_limits);
    EXPECT_TRUE(poll_until([&] {
      for (auto& c : listener.take_accepted()) server = std::move(c);
      return server && server->open() && client->open();
    }));
  }
};

// A peer that completes the upgrade by hand on a raw socket, then reads or answers only when the
// test says so.
struct RawPeer {
  boost::asio::ip::tcp::socket raw{io_context()};
  std::unique_ptr<WebSocket> srv;
  explicit RawPeer(WsListener& l) {
    // A small window, so that a peer that stops reading soon stops the sender too.
    raw.open(boost::asio::ip::tcp::v4());
    raw.set_option(boost::asio::socket_base::receive_buffer_size(8192));
    raw.connect({boost::asio::ip::make_address("127.0.0.1"), l.port()});
    std::string req =
        "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    boost::asio::write(raw, boost::asio::buffer(req));
    poll_until([&] {
      for (auto& c : l.take_accepted()) srv = std::move(c);
      return srv && srv->open();
    });
    // Skip the upgrade answer so that what follows is frames.
    std::string head;
    char ch;
    while (head.find("\r\n\r\n") == std::string::npos && boost::asio::read(raw, boost::asio::buffer(&ch, 1)) == 1)
      head += ch;
  }
};

// A server end whose peer has stopped reading, with `count` messages of `size` bytes queued, each
// one letter repeated: once the kernel's buffers are full one message cannot leave whole, and the
// rest wait behind it.
struct StalledPeer {
  WsListener listener;
  std::unique_ptr<RawPeer> peer;
  StalledPeer(WsLimits lim, std::size_t size, int count) {
    lim.max_send_queue = 16u << 20;
    EXPECT_TRUE(listener.listen(0, lim, "127.0.0.1"));
    peer = std::make_unique<RawPeer>(listener);
    EXPECT_TRUE(peer->srv && peer->srv->open());
    if (!peer->srv) return;
    for (int i = 0; i < count; ++i) EXPECT_TRUE(peer->srv->send(std::string(size, char('a' + i))));
  }
};

// Reads what has arrived on a raw socket without blocking and splits it into server frames
// (unmasked): opcode byte and payload.
struct FrameReader {
  boost::asio::ip::tcp::socket& raw;
  std::string got;
  std::vector<std::pair<int, std::string>> frames;
  bool eof = false;
  explicit FrameReader(boost::asio::ip::tcp::socket& s) : raw(s) { raw.non_blocking(true); }
  void read() {
    char buf[65536];
    boost::system::error_code ec;
    while (std::size_t n = raw.read_some(boost::asio::buffer(buf), ec)) got.append(buf, n);
    eof = ec == boost::asio::error::eof;
    for (;;) {
      if (got.size() < 2) break;
      std::size_t len = static_cast<unsigned char>(got[1]) & 0x7f, head = 2;
      if (len >= 126) {
        head = len == 126 ? 4 : 10;
        if (got.size() < head) break;
        len = 0;
        for (std::size_t i = 2; i < head; ++i) len = len << 8 | static_cast<unsigned char>(got[i]);
      }
      if (got.size() < head + len) break;
      frames.emplace_back(static_cast<unsigned char>(got[0]), got.substr(head, len));
      got.erase(0, head + len);
    }
  }
};

}  // namespace

TEST(Url, ParsesAndRefuses) {
  struct Case {
    const char* url;
    bool ok;
    bool tls;
    const char* host;
    int port;
    const char* target;
  } cases[] = {
      {"ws://127.0.0.1:7777", true, false, "127.0.0.1", 7777, "/"},
      {"wss://juego.example/sala?x=1", true, true, "juego.example", 443, "/sala?x=1"},
      {"ws://[::1]:9000/", true, false, "::1", 9000, "/"},
      {"http://h/api", true, false, "h", 80, "/api"},
      {"ws://h:0", false, false, "", 0, ""},
      {"ws://h:99999", false, false, "", 0, ""},
      {"ws://user@h", false, false, "", 0, ""},
      {"ws://", false, false, "", 0, ""},
      {"ftp://h", false, false, "", 0, ""},
      {"ws://h:12a", false, false, "", 0, ""},
  };
  for (auto& c : cases) {
    auto p = parse_url(c.url);
    ASSERT_EQ(p.has_value(), c.ok) << c.url;
    if (!c.ok) continue;
    EXPECT_EQ(p->tls, c.tls) << c.url;
    EXPECT_EQ(p->host, c.host) << c.url;
    EXPECT_EQ(p->port, c.port) << c.url;
    EXPECT_EQ(p->target, c.target) << c.url;
  }
  EXPECT_TRUE(is_loopback_host("127.0.0.5"));
  EXPECT_TRUE(is_loopback_host("::1"));
  EXPECT_TRUE(is_loopback_host("localhost"));
  EXPECT_FALSE(is_loopback_host("192.168.1.5"));
  EXPECT_FALSE(is_loopback_host("127.0.0.1.evil.example"));
  EXPECT_EQ(ws_connect("http://127.0.0.1:1"), nullptr);
}

TEST(WebSocket, RoundTripInOrderAndCleanClose) {
  Pair p;
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(p.client->send(std::string(1, char('m')) + char('0' + i)));
  std::vector<std::string> got;
  ASSERT_TRUE(poll_until([&] {
    while (auto m = p.server->receive()) got.push_back(*m);
    return got.size() == 5;
  }));
  EXPECT_EQ(got, (std::vector<std::string>{"m0", "m1", "m2", "m3", "m4"}));
  EXPECT_EQ(p.server->remote_address(), "127.0.0.1");
  EXPECT_TRUE(p.server->send(std::string(100000, 'x')));
  ASSERT_TRUE(poll_until([&] { return p.client->pending() == 1; }));
  EXPECT_EQ(p.client->receive()->size(), 100000u);
  p.client->close();
  EXPECT_FALSE(p.client->send("late"));
  ASSERT_TRUE(poll_until([&] { return p.server->state() == WsState::Closed && p.client->state() == WsState::Closed; }));
}

TEST(WebSocket, BurstsSentInOneFrameArriveWithinAFewPolls) {
  Pair p;
  constexpr int kBurst = 300;
  // A frame loop by hand: one poll per frame, with a short pause standing in for the rest of it.
  // Burst after burst, each answering the client, as in a busy match: none may wait for the
  // peer's acknowledgements.
  for (int round = 0; round < 10; ++round) {
    ASSERT_TRUE(p.client->send("resp"));
    ASSERT_TRUE(poll_until([&] { return p.server->receive().has_value(); }));
    for (int i = 0; i < kBurst; ++i)
      ASSERT_TRUE(p.server->send("{\"t\":\"log\",\"n\":" + std::to_string(i) + "}"));
    std::vector<std::string> got;
    int polls = 0;
    while (got.size() < kBurst && polls < 200) {
      poll();
      ++polls;
      while (auto m = p.client->receive()) got.push_back(*m);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(got.size(), std::size_t(kBurst)) << "round " << round;
    EXPECT_LE(polls, 3) << "round " << round;
    for (int i = 0; i < kBurst; ++i) ASSERT_EQ(got[i], "{\"t\":\"log\",\"n\":" + std::to_string(i) + "}");
  }
}

// A turn of the network runs ready work for a few milliseconds at most, whatever is queued (a
// burst of handshakes, each making the next ready): the rest runs at the next turn, in order, also
// when the turn cut short was a wait's.
TEST(Poll, ATurnRunsReadyWorkForABoundedTimeAndTheRestNext) {
  std::vector<int> ran;
  constexpr int kWork = 60;
  // Each piece of work takes a millisecond and queues the next, as an accept queues the next one.
  std::function<void(int)> piece = [&](int i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ran.push_back(i);
    if (i + 1 < kWork) boost::asio::post(io_context(), [&, i] { piece(i + 1); });
  };
  for (bool by_wait : {false, true}) {
    ran.clear();
    boost::asio::post(io_context(), [&] { piece(0); });
    if (by_wait)
      wait(0.05);
    else
      poll();
    EXPECT_GT(ran.size(), 0u) << by_wait;
    EXPECT_LT(ran.size(), std::size_t(kWork / 2)) << by_wait;
    int turns = 1;
    while (ran.size() < std::size_t(kWork) && turns < 200) poll(), ++turns;
    ASSERT_EQ(ran.size(), std::size_t(kWork)) << by_wait;
    for (int i = 0; i < kWork; ++i) ASSERT_EQ(ran[std::size_t(i)], i);
  }
}

TEST(WebSocket, OversizedMessageClosesOnlyThatConnection) {
  WsLimits small;
  small.max_message = 1000;
  Pair p(small);
  EXPECT_TRUE(p.client->send(std::string(5000, 'a')));
  ASSERT_TRUE(poll_until([&] { return p.server->state() == WsState::Closed; }));
  EXPECT_EQ(p.server->pending(), 0u);
  // The listener keeps serving.
  auto again = ws_connect("ws://127.0.0.1:" + std::to_string(p.listener.port()));
  std::unique_ptr<WebSocket> srv;
  ASSERT_TRUE(poll_until([&] {
    for (auto& c : p.listener.take_accepted()) srv = std::move(c);
    return srv && srv->open() && again->open();
  }));
  again->send(std::string(900, 'b'));
  ASSERT_TRUE(poll_until([&] { return srv->pending() == 1; }));
}

TEST(WebSocket, SendBufferIsBounded) {
  WsLimits lim;
  lim.max_send_queue = 10000;
  Pair p({}, lim);
  EXPECT_TRUE(p.client->send(std::string(6000, 'a')));
  EXPECT_FALSE(p.client->send(std::string(6000, 'b')));  // would overflow before the first leaves
}

TEST(WebSocket, SilentPeerIsDroppedAfterHandshakeTimeout) {
  WsLimits lim;
  lim.handshake_timeout = 0.3;
  WsListener l;
  ASSERT_TRUE(l.listen(0, lim, "127.0.0.1"));
  boost::asio::ip::tcp::socket raw(io_context());
  raw.connect({boost::asio::ip::make_address("127.0.0.1"), l.port()});
  std::unique_ptr<WebSocket> srv;
  ASSERT_TRUE(poll_until([&] {
    for (auto& c : l.take_accepted()) srv = std::move(c);
    return srv != nullptr;
  }));
  EXPECT_EQ(srv->state(), WsState::Connecting);
  ASSERT_TRUE(poll_until([&] { return srv->state() == WsState::Closed; }));
}

TEST(WebSocket, PeerThatStopsAnsweringPingsIsDropped) {
  WsLimits lim;
  lim.idle_timeout = 0.4;
  WsListener l;
  ASSERT_TRUE(l.listen(0, lim, "127.0.0.1"));
  RawPeer peer(l);
  ASSERT_TRUE(peer.srv && peer.srv->open());
  ASSERT_TRUE(poll_until([&] { return peer.srv->state() == WsState::Closed; }));
}

TEST(WebSocket, CloseDuringAWriteFinishesTheMessageInFlight) {
  constexpr std::size_t kSize = 512u << 10;
  constexpr int kCount = 24;
  StalledPeer stalled({}, kSize, kCount);
  RawPeer& peer = *stalled.peer;
  ASSERT_TRUE(peer.srv && peer.srv->open());
  for (int i = 0; i < 20; ++i) poll();
  peer.srv->close();
  // Whatever memory the dropped messages had is handed out again and written over.
  std::vector<std::string> reuse;
  for (int i = 0; i < kCount; ++i) reuse.emplace_back(kSize, 'z');
  // The peer reads again: whole messages in order, the one in flight among them, then the close.
  FrameReader reader(peer.raw);
  auto close_seen = [&] {
    reader.read();
    return reader.eof || (!reader.frames.empty() && reader.frames.back().first == 0x88);
  };
  auto& frames = reader.frames;
  ASSERT_TRUE(poll_until(close_seen, 5.0)) << frames.size() << " frames and " << reader.got.size() << " bytes";
  ASSERT_FALSE(reader.eof) << "the connection ends with a close frame, not cut in a message";
  ASSERT_GE(frames.size(), 2u);
  EXPECT_LT(frames.size(), std::size_t(kCount)) << "messages behind the one in flight are dropped";
  for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
    EXPECT_EQ(frames[i].first, 0x81) << i;
    EXPECT_EQ(frames[i].second, std::string(kSize, char('a' + i))) << "message " << i << " is its own bytes, whole";
  }
}

TEST(WebSocket, PingWaitsForTheMessageInFlightAndLeavesWhole) {
  WsLimits lim;
  // A ping after two seconds of silence from the peer, which counts as dead after four: room for
  // a loaded machine to read the megabytes queued ahead of the ping before it answers.
  lim.idle_timeout = 4.0;
  // The peer does not read at first, so a message is partly out when the ping falls due.
  constexpr std::size_t kSize = 512u << 10;
  constexpr int kCount = 16;
  StalledPeer stalled(lim, kSize, kCount);
  RawPeer& peer = *stalled.peer;
  ASSERT_TRUE(peer.srv && peer.srv->open());
  auto quiet_until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2600);
  while (std::chrono::steady_clock::now() < quiet_until) {
    poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Then it reads everything, answering each ping as a client does.
  FrameReader reader(peer.raw);
  std::size_t answered = 0, texts = 0, pings = 0;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((texts < kCount || pings == 0) && std::chrono::steady_clock::now() < end && !reader.eof) {
    poll();
    reader.read();
    for (; answered < reader.frames.size(); ++answered) {
      int op = reader.frames[answered].first;
      if (op == 0x89) {
        ++pings;
        const unsigned char pong[] = {0x8A, 0x80, 0, 0, 0, 0};  // empty, masked with a zero key
        boost::asio::write(peer.raw, boost::asio::buffer(pong));
      } else if (op == 0x81) {
        ASSERT_TRUE(reader.frames[answered].second == std::string(kSize, char('a' + texts)))
            << "message " << texts << " is cut or mixed with another frame";
        ++texts;
      } else {
        FAIL() << "unexpected frame " << op << " after " << texts << " messages";
      }
    }
  }
  EXPECT_EQ(texts, std::size_t(kCount));
  EXPECT_GE(pings, 1u);
  EXPECT_TRUE(peer.srv->open());
}

TEST(WebSocket, ConnectionRefusedEndsClosed) {
  WsListener l;
  ASSERT_TRUE(l.listen(0, {}, "127.0.0.1"));
  int port = l.port();
  l.stop();
  auto c = ws_connect("ws://127.0.0.1:" + std::to_string(port));
  ASSERT_TRUE(poll_until([&] { return c->state() == WsState::Closed; }));
  EXPECT_FALSE(c->error().empty());
}

TEST(Listener, BusyPortFailsWithErrorCode) {
  WsListener a, b;
  ASSERT_TRUE(a.listen(0, {}, "127.0.0.1"));
  int err = 0;
  EXPECT_FALSE(b.listen(a.port(), {}, "127.0.0.1", &err));
  EXPECT_NE(err, 0);
  EXPECT_FALSE(b.listening());
}

namespace {
platform::Task<void> fetch(std::string url, std::string body, double timeout, HttpResult* out, bool* done) {
  *out = co_await http_post_json(std::move(url), std::move(body), timeout);
  *done = true;
}
}  // namespace

TEST(Http, PostJsonTimeoutAndBodyLimit) {
  testing_net::FakeHttp fake;
  fake.handler = [](const std::string& target, const std::string& body) {
    return std::pair<int, std::string>{target == "/r" ? 200 : 404, "{\"eco\":" + body + "}"};
  };
  HttpResult r;
  bool done = false;
  auto t = fetch(fake.base() + "/r", "{\"a\":1}", 5, &r, &done);
  t.start();
  ASSERT_TRUE(poll_until([&] { return done; }));
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "{\"eco\":{\"a\":1}}");
  ASSERT_EQ(fake.seen.size(), 1u);

  done = false;
  auto t2 = fetch(fake.base() + "/otra", "1", 5, &r, &done);
  t2.start();
  ASSERT_TRUE(poll_until([&] { return done; }));
  EXPECT_TRUE(r.ok);  // the transfer itself worked
  EXPECT_EQ(r.status, 404);

  fake.silent = true;
  done = false;
  auto t3 = fetch(fake.base() + "/r", "{}", 0.3, &r, &done);
  t3.start();
  ASSERT_TRUE(poll_until([&] { return done; }));
  EXPECT_FALSE(r.ok);

  fake.silent = false;
  fake.handler = [](const std::string&, const std::string&) {
    return std::pair<int, std::string>{200, std::string(5000, 'z')};
  };
  HttpRequest big;
  big.url = fake.base() + "/x";
  big.max_body = 1000;
  bool big_done = false;
  HttpResult br;
  Http::get().start(big, [&](HttpResult res) {
    br = std::move(res);
    big_done = true;
  });
  ASSERT_TRUE(poll_until([&] { return big_done; }));
  EXPECT_FALSE(br.ok);
}

TEST(Http, DestroyedWaiterIsNeverResumed) {
  testing_net::FakeHttp fake;
  fake.silent = true;
  HttpResult r;
  bool done = false;
  {
    auto t = fetch(fake.base() + "/r", "{}", 5, &r, &done);
    t.start();
    poll_until([&] { return !fake.seen.empty(); }, 2);
    EXPECT_EQ(Http::get().active(), 1u);
  }
  EXPECT_EQ(Http::get().active(), 0u);
  EXPECT_FALSE(done);
}

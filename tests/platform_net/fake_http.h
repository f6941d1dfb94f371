// A small HTTP service on loopback for tests, served by the network layer's own context: it
// answers only while the test polls. Each request goes to `handler` (target, body) and gets its
// status and body back; `silent` leaves requests unanswered (time-out tests).
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/io_context.h"

namespace testing_net {

// Runs an accept loop that gives every connection its own Session, reads one request from it,
// records it in `seen`, then writes the handler's reply and shuts the socket down. The callbacks
// share ownership of the Session and the acceptor, so both outlive the pending operations. They
// also capture `this`, so each checks for an error or a closed acceptor before touching a member,
// and the destructor closes the acceptor to stop them.
class FakeHttp {
 public:
  using Handler = std::function<std::pair<int, std::string>(const std::string& target, const std::string& body)>;
  Handler handler = [](const std::string&, const std::string&) { return std::pair<int, std::string>{200, "{}"}; };
  bool silent = false;
  std::vector<std::pair<std::string, std::string>> seen;  // target, body

  FakeHttp() : acc_(std::make_shared<boost::asio::ip::tcp::acceptor>(platform::net::io_context())) {
    using tcp = boost::asio::ip::tcp;
    // Port 0 lets the system pick a free port, so port() and base() must ask the bound socket for
    // it.
    tcp::endpoint ep(boost::asio::ip::make_address("127.0.0.1"), 0);
    acc_->open(ep.protocol());
    acc_->bind(ep);
    acc_->listen();
    accept();
  }
  ~FakeHttp() {
    boost::system::error_code ec;
    acc_->close(ec);
  }
  unsigned short port() const { return acc_->local_endpoint().port(); }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port()); }

 private:
  struct Session {
    boost::beast::tcp_stream stream;
    boost::beast::flat_buffer buf;
    boost::beast::http::request<boost::beast::http::string_body> req;
    boost::beast::http::response<boost::beast::http::string_body> res;
    explicit Session(boost::asio::ip::tcp::socket s) : stream(std::move(s)) {}
  };
  void accept() {
    acc_->async_accept([this, acc = acc_](boost::system::error_code ec, boost::asio::ip::tcp::socket s) {
      if (ec || !acc->is_open()) return;
      auto ses = std::make_shared<Session>(std::move(s));
      boost::beast::http::async_read(
          ses->stream, ses->buf, ses->req, [this, ses, acc](boost::system::error_code e, std::size_t) {
            if (e || !acc->is_open()) return;
            // Recorded before the `silent` check, so a test can wait on `seen` even when no reply
            // will come.
            seen.emplace_back(std::string(ses->req.target()), ses->req.body());
            if (silent) {
              // Without this reference the Session would die with the callback and close its
              // socket, and the client would see a disconnect instead of silence.
              held_.push_back(ses);
              return;
            }
            auto [status, body] = handler(std::string(ses->req.target()), ses->req.body());
            ses->res.result(status);
            ses->res.version(11);
            ses->res.set(boost::beast::http::field::content_type, "application/json");
            ses->res.body() = body;
            ses->res.keep_alive(false);
            // Derives Content-Length from the body, so it must follow the body assignment: "{}"
            // gives 2.
            ses->res.prepare_payload();
            boost::beast::http::async_write(ses->stream, ses->res, [ses](boost::system::error_code, std::size_t) {
              boost::system::error_code ig;
              ses->stream.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_both, ig);
            });
          });
      accept();
    });
  }
  std::shared_ptr<boost::asio::ip::tcp::acceptor> acc_;
  std::vector<std::shared_ptr<Session>> held_;
};

}  // namespace testing_net

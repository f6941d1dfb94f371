// A real game server on a loopback port, driven frame by frame under the manual clock, and raw
// WebSocket peers that record what the server sends them.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/json.h"
#include "platform/core/log.h"
#include "platform/core/loop.h"
#include "platform/core/options.h"
#include "platform/core/paths.h"
#include "platform/net/websocket.h"
#include "red/servidor.h"

namespace red_test {

using platform::Json;

// One raw peer. got keeps the parsed messages in arrival order and grows until a test clears it.
struct Par {
  std::unique_ptr<platform::net::WebSocket> ws;
  std::vector<Json> got;
  void send(const Json& m) { ws->send(platform::json::dump(m)); }
  void send_text(const std::string& s) { ws->send(s); }
  void drain() {
    // Takes everything already queued, so one call per frame keeps up; text that is not valid JSON
    // is dropped.
    while (auto t = ws->receive())
      if (auto j = platform::json::parse(*t)) got.push_back(*j);
  }
  // Returns the oldest match, so an earlier message of the same type hides a newer one. The
  // pointer goes into got and may dangle once a later drain grows the vector.
  const Json* find(const std::string& t) const {
    for (auto& m : got)
      if (platform::json::get_str(m, "t") == t) return &m;
    return nullptr;
  }
  int count(const std::string& t) const {
    int n = 0;
    for (auto& m : got) n += platform::json::get_str(m, "t") == t;
    return n;
  }
};

class ServidorTest : public ::testing::Test {
 protected:
  std::unique_ptr<red::RedServidor> srv;
  std::vector<std::unique_ptr<Par>> pares;
  std::vector<std::string> log_lines;

  // Options as the server reads them at start.
  virtual std::vector<std::string> opciones() { return {"--servidor"}; }
  virtual void preparar(red::RedServidor&) {}

  void SetUp() override {
    auto& l = platform::Loop::get();
    l.reset();
    l.set_manual_clock(true);
    // Options and the user folder are process-wide, so they are set before the server is built;
    // the folder is emptied first so that nothing stored by an earlier test is read.
    platform::options::set(opciones());
    std::string dir = ::testing::TempDir() + "/red_srv_" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    platform::paths::set_user_dir(dir);
    platform::set_log_quiet(true);
    platform::set_log_sink([this](std::string_view s) { log_lines.emplace_back(s); });
    srv = std::make_unique<red::RedServidor>();
    // Runs before the server listens. Port 0 asks the system for a free port, which url() then
    // reads from srv->puerto.
    preparar(*srv);
    ASSERT_TRUE(srv->iniciar(0, "127.0.0.1"));
  }
  void TearDown() override {
    // Peers go before the server, and the sink is cleared before log_lines is destroyed because
    // its lambda holds this.
    pares.clear();
    srv.reset();
    platform::set_log_sink(nullptr);
    platform::options::set({});
  }

  void step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      // Each frame advances the manual clock by 1/60 s; the short real sleep gives the loopback
      // sockets time to deliver.
      platform::Loop::get().step(1.0 / 60.0);
      for (auto& p : pares) p->drain();
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  }
  template <class F>
  bool until(F cond, double limit_s = 10.0) {
    // The limit is real time, not the manual clock. A condition that already holds runs no frame.
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit_s);
    while (!cond()) {
      if (std::chrono::steady_clock::now() > end) return false;
      step();
    }
    return true;
  }
  std::string url() const { return "ws://127.0.0.1:" + std::to_string(srv->puerto); }

  Par& conectar() {
    auto p = std::make_unique<Par>();
    platform::net::WsLimits lim;
    lim.max_message = 4u << 20;
    lim.max_send_queue = 8u << 20;
    p->ws = platform::net::ws_connect(url(), lim);
    // The Par lives on the heap, so this reference stays good when pares grows.
    Par& ref = *p;
    pares.push_back(std::move(p));
    EXPECT_TRUE(until([&] { return ref.ws->open(); }));
    return ref;
  }
  // Hello with a starter deck; waits for the answer.
  Par& jugador(const std::string& nombre) {
    Par& p = conectar();
    p.send(Json{
        {"t", "hola"}, {"v", "0.23.3"}, {"p", 2}, {"nombre", nombre}, {"mazo", {{"nombre", "Alba"}, {"fijo", true}}}});
    EXPECT_TRUE(until([&] { return p.find("bienvenido") || p.find("error"); }));
    return p;
  }
  red::ConexionPtr conexion_de(const std::string& nombre) {
    for (auto& c : srv->conexiones)
      if (c->nombre == nombre) return c;
    return nullptr;
  }
  bool logged(const std::string& part) const {
    for (auto& l : log_lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
};

}  // namespace red_test

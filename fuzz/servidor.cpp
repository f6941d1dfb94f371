// The game server's handling of what its peers send, through a real listener on loopback. The
// input is a script of frames from two peers: each line is one text frame, its first character
// naming the peer ('0' or '1') and the rest being the frame; a line "~" lets a second of server
// time pass. After the script each peer asks for the presence count ("contar") and waits for it,
// so that every frame before it was handled; then both leave and the server must let go of them.
#include "red/servidor.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "fuzz.h"
#include "platform/core/log.h"
#include "platform/core/loop.h"
#include "platform/core/options.h"
#include "platform/core/paths.h"
#include "platform/net/net.h"
#include "platform/net/websocket.h"

namespace {

std::unique_ptr<red::RedServidor>& holder() {
  static std::unique_ptr<red::RedServidor> s;
  return s;
}
red::RedServidor& server() {
  return *holder();
}
void start_server() {
  holder().reset();
  holder() = std::make_unique<red::RedServidor>();
  // Freed at exit before the loop and the network it stands on, which the first server made.
  static const bool freed_at_exit = (std::atexit([] { holder().reset(); }), true);
  (void)freed_at_exit;
  LMR_FUZZ_CHECK(server().iniciar(0, "127.0.0.1"));
}

void frame() {
  platform::Loop::get().step(1.0 / 60.0);
}

struct Peer {
  std::unique_ptr<platform::net::WebSocket> ws;
  int presence = 0;  // presence counts received
  void drain() {
    while (auto m = ws->receive())
      if (m->find("\"t\":\"online\"") != std::string::npos) ++presence;
  }
};

// Frames until done() holds, at most `limit` of them. With `pause`, real time passes between
// frames: address resolution runs on a thread of its own.
template <class F>
bool frames_until(F done, int limit, bool pause = false) {
  for (int i = 0; i < limit; ++i) {
    if (done()) return true;
    frame();
    if (pause) std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  return done();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::set_log_quiet(true);
  platform::paths::set_resource_root(LMR_SOURCE_ROOT);
  // Made before the server, so that it is removed after it.
  static const LmrScratch scratch("servidor");
  std::filesystem::create_directories(scratch.path);
  platform::paths::set_user_dir(scratch.path.string());
  platform::Loop::get().set_manual_clock(true);
  platform::options::set({"--servidor", "--espera-bot", "0"});
  start_server();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view script(reinterpret_cast<const char*>(data), size);
  std::string url = "ws://127.0.0.1:" + std::to_string(server().puerto);
  Peer peers[2];
  for (auto& p : peers) p.ws = platform::net::ws_connect(url);
  LMR_FUZZ_CHECK(frames_until([&] { return peers[0].ws->open() && peers[1].ws->open(); }, 100000, true));
  for (std::size_t at = 0; at < script.size();) {
    std::size_t end = script.find('\n', at);
    if (end == std::string_view::npos) end = script.size();
    std::string_view line = script.substr(at, end - at);
    at = end + 1;
    if (line == "~") {
      for (int i = 0; i < 60; ++i) frame();
    } else if (!line.empty()) {
      peers[line[0] == '1'].ws->send(std::string(line.substr(1)));
      frame();
    }
    for (auto& p : peers) p.drain();
  }
  for (auto& p : peers) {
    int before = p.presence;
    if (!p.ws->send("{\"t\":\"contar\"}")) continue;
    frames_until(
        [&] {
          p.drain();
          return p.presence > before || !p.ws->open();
        },
        500);
  }
  for (auto& p : peers) p.ws.reset();
  // The server lets go of both connections. A match they left goes on with the computer in their
  // seats, to its end: a fresh server takes over rather than wait for it, so that every input
  // meets the same server.
  LMR_FUZZ_CHECK(frames_until([&] { return server().conexiones.empty(); }, 5000));
  if (!server().salas.empty()) start_server();
  return 0;
}

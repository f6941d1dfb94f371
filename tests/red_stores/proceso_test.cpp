// The game server program killed while it writes its registry: restarted on the same folder, it
// reads a whole registry that holds every change it had confirmed.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "platform/core/json.h"
#include "platform/core/loop.h"
#include "platform/net/net.h"
#include "platform/net/websocket.h"

extern char** environ;

namespace fs = std::filesystem;
using platform::Json;

namespace {

// Owns one child process, and the destructor kills it, so a test that stops early leaves no server
// running.
class Programa {
 public:
  // The folder is passed through the environment, which has to be set before the spawn for the
  // child to inherit it. The port in the output name keeps the two runs apart.
  Programa(const std::string& carpeta, int puerto) : salida_(carpeta + "/salida_" + std::to_string(puerto) + ".txt") {
    ::setenv("LUMAREST_DATOS", carpeta.c_str(), 1);
    std::vector<std::string> args = {LMR_LUMAREST, "--servidor", "--puerto", std::to_string(puerto)};
    std::vector<char*> argv;
    // The pointers lead into the strings of the list above, which therefore must be complete
    // before this loop and stay alive until the spawn. The null at the end marks where the
    // arguments stop.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, salida_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Runs after output 1 has been opened on the file, so errors land in the same place.
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    // Success only means that the process was created; the test waits for "escuchando" in its
    // output before it connects.
    ok_ = posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&fa);
  }
  ~Programa() { matar(); }
  bool ok() const { return ok_; }
  // SIGKILL cannot be caught, so the server gets no chance to finish a write. The wait ensures the
  // process is gone before another uses the folder, and clearing the id makes a second call do
  // nothing.
  void matar() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      pid_ = 0;
    }
  }
  std::string salida() const {
    std::ifstream f(salida_);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }

 private:
  std::string salida_;
  pid_t pid_ = 0;
  bool ok_ = false;
};

struct Cliente {
  std::unique_ptr<platform::net::WebSocket> ws;
  std::vector<Json> got;
  void drain() {
    // Takes whatever has already arrived without waiting for more; text that is not JSON is
    // dropped.
    while (auto t = ws->receive())
      if (auto j = platform::json::parse(*t)) got.push_back(*j);
  }
};

// Polls until the condition holds or the limit in real seconds passes. Each round moves the manual
// loop clock, serves the network and then stores the messages, so conditions can simply look at
// the stored ones.
template <class F>
bool hasta(F cond, std::vector<std::unique_ptr<Cliente>>& cs, double limite = 20.0) {
  auto fin = std::chrono::steady_clock::now() + std::chrono::duration<double>(limite);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > fin) return false;
    platform::Loop::get().step(1.0 / 60.0);
    platform::net::poll();
    for (auto& c : cs) c->drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Listening on port 0 makes the system pick a free port; the listener closes on return, which
// frees it for the server. The result is 0 if listening fails.
int puerto_libre() {
  platform::net::WsListener l;
  if (!l.listen(0, {}, "127.0.0.1")) return 0;
  return l.port();
}

}  // namespace

TEST(ProgramaServidor, KilledWhileWritingTheRegistryLosesNothingConfirmed) {
  platform::Loop::get().set_manual_clock(true);
  std::string carpeta = ::testing::TempDir() + "/lmr_kill_" + std::to_string(::getpid());
  fs::remove_all(carpeta);
  fs::create_directories(carpeta);
  const std::string llave(48, 'c');
  std::vector<std::unique_ptr<Cliente>> cs;

  // Replaces the previous clients, along with their messages, and succeeds only when all the new
  // connections are open.
  auto conectar = [&](int puerto, std::size_t n) {
    cs.clear();
    for (std::size_t i = 0; i < n; ++i) {
      auto c = std::make_unique<Cliente>();
      c->ws = platform::net::ws_connect("ws://127.0.0.1:" + std::to_string(puerto), {});
      cs.push_back(std::move(c));
    }
    return hasta(
        [&] {
          for (auto& c : cs)
            if (!c->ws->open()) return false;
          return true;
        },
        cs);
  };

  std::set<std::string> confirmados;
  {
    int puerto = puerto_libre();
    Programa srv(carpeta, puerto);
    ASSERT_TRUE(srv.ok());
    ASSERT_TRUE(hasta([&] { return srv.salida().find("escuchando") != std::string::npos; }, cs)) << srv.salida();
    ASSERT_TRUE(conectar(puerto, 4));
    // Each connection may send 30 registry requests a minute: 4 × 29 gradings in flight.
    int pid = 0;
    for (int i = 0; i < 29; ++i)
      for (auto& c : cs)
        c->ws->send(platform::json::dump(Json{{"t", "cal_pedir"},
                                              {"pid", ++pid},
                                              {"llave", llave},
                                              {"nombre", "Ana"},
                                              {"carta", "kael"},
                                              {"version", "b"}}));
    // Every round scans all the messages again, and the set keeps repeated codes from counting
    // twice. Stopping at 10 of 116 requests leaves many unanswered when the server is killed.
    ASSERT_TRUE(hasta(
        [&] {
          for (auto& c : cs)
            for (auto& m : c->got)
              if (m["t"] == "cal_hecha") confirmados.insert(m["c"]["codigo"].get<std::string>());
          return confirmados.size() >= 10;
        },
        cs));
    srv.matar();  // in the middle of the remaining writes
  }
  // Answers that had arrived but were not yet read are confirmations too, so they join the set
  // before the clients are dropped.
  for (auto& c : cs) c->drain();
  for (auto& c : cs)
    for (auto& m : c->got)
      if (m["t"] == "cal_hecha") confirmados.insert(m["c"]["codigo"].get<std::string>());
  cs.clear();

  int puerto = puerto_libre();
  Programa srv(carpeta, puerto);
  ASSERT_TRUE(hasta([&] { return srv.salida().find("escuchando") != std::string::npos; }, cs));
  // Rounds up so that no connection asks more than 30 times: 60 codes need 89 / 30 = 2
  // connections, and 61 need 90 / 30 = 3.
  std::size_t n = (confirmados.size() + 29) / 30;
  ASSERT_TRUE(conectar(puerto, n));
  int pid = 0;
  std::size_t i = 0;
  // The index divided by 30 picks the connection: codes 0 to 29 go to the first, 30 to 59 to the
  // second.
  for (const std::string& codigo : confirmados)
    cs[i++ / 30]->ws->send(
        platform::json::dump(Json{{"t", "cal_verificar"}, {"pid", ++pid}, {"llave", llave}, {"codigo", codigo}}));
  std::size_t vistos = 0;
  ASSERT_TRUE(hasta(
      [&] {
        vistos = 0;
        for (auto& c : cs) vistos += c->got.size();
        return vistos >= confirmados.size();
      },
      cs));
  for (auto& c : cs)
    for (auto& m : c->got) {
      // A card missing from the registry would be answered with "cal_error". The owner's key is
      // sent as well, so ownership must also have survived.
      EXPECT_EQ(m["t"], "cal_info") << m.dump();
      EXPECT_EQ(m["c"]["mia"], true);
    }
  for (const auto& e : fs::directory_iterator(carpeta)) {
    std::string f = e.path().filename().string();
    EXPECT_EQ(f.find("ilegible"), std::string::npos) << f;
  }
  // The server is stopped before its folder is deleted, so it cannot write there during the
  // removal.
  srv.matar();
  fs::remove_all(carpeta);
}

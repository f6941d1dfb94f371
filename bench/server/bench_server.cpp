// The game server on loopback, in two parts, with the clients in child processes so that the
// server's frame times and memory are its own.
//
// 1. Round trips against a floor: clients send the cheapest request ("contar", which the server
//    answers with the presence record and the rooms list) over 100 and then 1,000 connections,
//    and the same clients send a message of that size to a minimal Beast WebSocket echo server
//    run in the same process. Round trips are timed under a steady load (10,000 requests a second
//    over all the connections), throughput with each connection sending again as soon as it is
//    answered:
//    `rtt_p99_ms_N`, `echo_rtt_p99_ms_N`, `msgs_per_s_N`, `echo_msgs_per_s_N`, their ratios, and
//    `rtt_over_echo` and `msgs_over_echo` (the worse of the two sizes).
// 2. Matches under load: idle observers plus searchers that each get a bot room and play their
//    match (answering every request at once), then everybody leaves: frame times by phase,
//    answer latency, snapshot size, memory per connection and per room.
//
// The server runs its loop as the program does: a frame whenever something is due, sleeping on
// the sockets in between. Prints `key: value` lines.
//
// Usage: bench_server [observers=2000] [players=500] [hold_seconds=8] [round_trip_seconds=3]
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/json.h"
#include "platform/core/log.h"
#include "platform/core/loop.h"
#include "platform/core/options.h"
#include "platform/net/net.h"
#include "platform/net/websocket.h"
#include "eco.h"
#include "red/servidor.h"

namespace {

using Clock = std::chrono::steady_clock;
using platform::Json;

double rss_kb() {
  std::ifstream f("/proc/self/statm");
  long pages = 0, resident = 0;
  f >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024.0);
}

bool read_byte(int fd, char* c) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, 0) <= 0) return false;
  return ::read(fd, c, 1) == 1;
}
void write_byte(int fd, char c) {
  if (::write(fd, &c, 1) != 1) std::perror("write");
}

// The clients: connect everybody, hello, then search on the parent's word, then leave.
int clients(int port, int observers, int players, int to_parent, int from_parent) {
  std::string url = "ws://127.0.0.1:" + std::to_string(port);
  struct Peer {
    std::unique_ptr<platform::net::WebSocket> ws;
    bool player = false;
    bool greeted = false;
    bool ready = false;
    Json hand = Json::array();  // own hand refs of the last snapshot read
    std::string estado;         // the last snapshot, read only when a request needs its hand
    bool waiting = false;       // a "resp" went out; the server's next message ends the wait
    bool again = false;         // searches again once its finished room is freed
    bool seated = false;        // its match began
    Clock::time_point fin{};
    Clock::time_point sent{};
  };
  std::vector<double> resp_ms;
  double estado_bytes = 0;
  long estados = 0;
  // Answers a request: the first hand card for an action (the room decides when it is not
  // playable), the first option of a card choice, no defence, no immediate attack.
  auto answer = [](const Json& pide, const Json& hand) -> Json {
    std::string m = platform::json::get_str(pide, "m");
    const Json& args = platform::json::at(platform::json::at(pide, "args"), "v");
    if (m == "choose_parity" || m == "choose_cycle") return true;
    if (m == "choose_yes_no") return false;
    if (m == "choose_veloz_attack") return -1;
    if (m == "choose_card") {
      if (args.is_array() && args.size() > 2 && args[2].is_boolean() && args[2].get<bool>()) return nullptr;
      if (args.is_array() && args.size() > 1 && args[1].is_array() && !args[1].empty()) return args[1][0];
      return nullptr;
    }
    if (m == "choose_defenders") {
      Json l = Json::array();
      if (args.is_array() && !args.empty() && args[0].is_array())
        for (std::size_t i = 0; i < args[0].size(); ++i) l.push_back(nullptr);
      return l;
    }
    if (hand.is_array() && !hand.empty()) return Json{{"type", "play"}, {"card", hand[0]}};
    return Json{{"type", "pass"}};
  };
  std::vector<Peer> peers;
  int total = observers + players;
  char c = 0;
  int sent_ready = 0;
  bool searching = false;
  std::size_t next_search = 0;
  int in_flight = -1;  // the player whose search has not got its room yet
  Clock::time_point flight_start{};
  auto deadline = Clock::now() + std::chrono::seconds(120);
  while (Clock::now() < deadline) {
    // Connect in batches so the listener's backlog never overflows.
    for (int i = 0; i < 50 && static_cast<int>(peers.size()) < total; ++i) {
      Peer p;
      p.player = static_cast<int>(peers.size()) >= observers;
      p.ws = platform::net::ws_connect(url);
      peers.push_back(std::move(p));
    }
    platform::net::poll();
    int ready = 0;
    for (auto& p : peers) {
      if (!p.ws->open()) continue;
      if (!p.greeted) {
        p.greeted = true;
        if (p.player)
          p.ws->send(platform::json::dump(
              Json{{"t", "hola"}, {"p", 2}, {"nombre", "Carga"}, {"mazo", {{"nombre", "Alba"}, {"fijo", true}}}}));
        else
          p.ws->send(R"({"t":"contar","p":2})");
      }
      while (auto m = p.ws->receive()) {
        if (p.waiting) {
          p.waiting = false;
          resp_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - p.sent).count());
        }
        if (!p.ready &&
            (m->find("\"bienvenido\"") != std::string::npos || m->find("\"online\"") != std::string::npos))
          p.ready = true;
        if (!p.player) continue;
        if (m->find("\"t\":\"inicio\"") != std::string::npos) p.seated = true;
        // The opening dialogue is shown at once, as the match screen does when it skips it.
        if (m->rfind("{\"t\":\"fx\",\"k\":\"dialogo\"", 0) == 0) p.ws->send(R"({"t":"intro_listo"})");
        if (m->find("\"t\":\"fin\"") != std::string::npos) {
          p.again = true;
          p.fin = Clock::now();
        }
        if (m->rfind("{\"t\":\"estado\",", 0) == 0) {
          estado_bytes += static_cast<double>(m->size());
          ++estados;
          // Hundreds of matches send snapshots all the time; reading each whole here made this
          // one process, not the server, set the pace of the searches.
          p.estado = std::move(*m);
        } else if (m->find("\"t\":\"pide\"") != std::string::npos) {
          if (!p.estado.empty() && m->find("\"m\":\"choose_") == std::string::npos) {
            if (auto j = platform::json::parse(p.estado)) {
              const Json& jug = platform::json::at(platform::json::at(*j, "s"), "jug");
              if (jug.is_array() && !jug.empty()) p.hand = platform::json::at(jug[0], "hand");
            }
            p.estado.clear();
          }
          if (auto j = platform::json::parse(*m)) {
            p.ws->send(platform::json::dump(Json{{"t", "resp"}, {"id", (*j)["id"]}, {"v", answer(*j, p.hand)}}));
            p.waiting = true;
            p.sent = Clock::now();
          }
        }
      }
      ready += p.ready;
    }
    if (ready == total && !sent_ready) {
      sent_ready = 1;
      write_byte(to_parent, 'R');
    }
    if (read_byte(from_parent, &c)) {
      if (c == 'B' && !searching) {
        searching = true;
      } else if (c == 'Q') {
        std::sort(resp_ms.begin(), resp_ms.end());
        double p99 = resp_ms.empty() ? 0.0 : resp_ms[static_cast<std::size_t>(0.99 * (resp_ms.size() - 1) + 0.5)];
        double per = estados ? estado_bytes / static_cast<double>(estados) : 0.0;
        std::printf("answers: %zu\nresp_p99_ms: %.3f\nestados: %ld\nbytes_per_estado: %.1f\n", resp_ms.size(), p99,
                    estados, per);
        std::fflush(stdout);
        for (auto& p : peers) p.ws->close();
        auto end = Clock::now() + std::chrono::seconds(3);
        while (Clock::now() < end) {
          platform::net::poll();
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return 0;
      }
    }
    // One search at a time, each once the one before has its room, so that every searcher finds
    // the queue empty and gets a bot. A player whose match ended searches again once its room is
    // freed (5 s after the end).
    if (searching) {
      for (; next_search < peers.size() && !peers[next_search].player; ++next_search) {
      }
      if (next_search < peers.size() && !peers[next_search].again) {
        peers[next_search].again = true;  // first search
        peers[next_search].fin = Clock::now() - std::chrono::seconds(60);
        ++next_search;
      }
    }
    bool libre = in_flight < 0 || peers[static_cast<std::size_t>(in_flight)].seated ||
                 Clock::now() - flight_start > std::chrono::seconds(2);
    if (libre)
      for (std::size_t i = 0; i < peers.size(); ++i) {
        auto& p = peers[i];
        if (!p.again || Clock::now() - p.fin < std::chrono::seconds(6)) continue;
        p.again = false;
        p.seated = false;
        p.ws->send(R"({"t":"buscar"})");
        in_flight = static_cast<int>(i);
        flight_start = Clock::now();
        break;
      }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return 1;
}

int seated(const red::RedServidor& s) {
  int n = 0;
  for (auto& c : s.conexiones) n += c->sala != nullptr;
  return n;
}

double pct(std::vector<double> v, double q) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(q * (v.size() - 1) + 0.5))];
}

// Part 1 in its child: the round trips against our server and against the floor. Round trips are
// timed under a steady load (10,000 requests a second spread over the connections, each sending
// now and then as players do); throughput with every connection sending again as soon as it is
// answered.
int ida_y_vuelta(int puerto, int puerto_eco, double segundos) {
  const std::string contar = R"({"t":"contar","p":2})";
  const std::string fin_contar = "{\"t\":\"salas\"";
  // The floor gets a message as long as our answer's two frames together.
  const std::string eco(64, 'x');
  // The two servers take turns in short stretches, so that a change in the machine's load falls
  // on both alike.
  auto sumar = [](bench::Rondas& a, const bench::Rondas& b) {
    a.hechas += b.hechas;
    a.segundos += b.segundos;
    a.conectadas = std::max(a.conectadas, b.conectadas);
    a.rtt_ms.insert(a.rtt_ms.end(), b.rtt_ms.begin(), b.rtt_ms.end());
  };
  const int turnos = 3, hilos = 4;
  double peor_rtt = 0, peor_msgs = 1e9;
  for (int n : {100, 1000}) {
    const double cada = n / 10000.0;  // 10,000 requests a second in all, over every connection
    bench::Rondas ours, floor, ours_max, floor_max;
    double cpu = 0, cpu_eco = 0;  // the servers' own CPU time in the throughput runs
    // The times each server slept for want of work and was made to wait for a core, likewise.
    bench::Cambios cambios, cambios_eco;
    auto sumar_cambios = [](bench::Cambios& a, const bench::Cambios& antes, const bench::Cambios& despues) {
      a.voluntarias += despues.voluntarias - antes.voluntarias;
      a.forzadas += despues.forzadas - antes.forzadas;
    };
    const int padre = static_cast<int>(getppid());
    for (int k = 0; k < turnos; ++k) {
      sumar(ours, bench::rondas(puerto, n, contar, fin_contar, 0.5, segundos / turnos, hilos, cada));
      sumar(floor, bench::rondas(puerto_eco, n, eco, "x", 0.5, segundos / turnos, hilos, cada));
      double a = bench::cpu_de(padre, true);
      auto ca = bench::cambios_de(padre, true);
      sumar(ours_max, bench::rondas(puerto, n, contar, fin_contar, 0.0, segundos / turnos, hilos));
      sumar_cambios(cambios, ca, bench::cambios_de(padre, true));
      double b = bench::cpu_de(padre, false);
      auto cb = bench::cambios_de(padre, false);
      cpu += bench::cpu_de(padre, true) - a;
      sumar(floor_max, bench::rondas(puerto_eco, n, eco, "x", 0.0, segundos / turnos, hilos));
      cpu_eco += bench::cpu_de(padre, false) - b;
      sumar_cambios(cambios_eco, cb, bench::cambios_de(padre, false));
    }
    // Without a warm-up the connections' opening counts too, for both alike.
    std::printf("cpu_us_per_msg_%d: %.1f\necho_cpu_us_per_msg_%d: %.1f\n", n,
                ours_max.hechas ? cpu * 1e6 / static_cast<double>(ours_max.hechas) : 0.0, n,
                floor_max.hechas ? cpu_eco * 1e6 / static_cast<double>(floor_max.hechas) : 0.0);
    auto por_mensaje = [](long v, long hechas) { return hechas ? static_cast<double>(v) / static_cast<double>(hechas) : 0.0; };
    std::printf("sleeps_per_msg_%d: %.3f\necho_sleeps_per_msg_%d: %.3f\n", n,
                por_mensaje(cambios.voluntarias, ours_max.hechas), n,
                por_mensaje(cambios_eco.voluntarias, floor_max.hechas));
    std::printf("preemptions_per_msg_%d: %.3f\necho_preemptions_per_msg_%d: %.3f\n", n,
                por_mensaje(cambios.forzadas, ours_max.hechas), n, por_mensaje(cambios_eco.forzadas, floor_max.hechas));
    double r = pct(ours.rtt_ms, 0.99), e = pct(floor.rtt_ms, 0.99);
    double m = static_cast<double>(ours_max.hechas) / ours_max.segundos;
    double me = static_cast<double>(floor_max.hechas) / floor_max.segundos;
    std::printf("connections_%d: %d\n", n, ours.conectadas);
    std::printf("rtt_p50_ms_%d: %.3f\nrtt_p99_ms_%d: %.3f\necho_rtt_p50_ms_%d: %.3f\necho_rtt_p99_ms_%d: %.3f\n", n,
                pct(ours.rtt_ms, 0.5), n, r, n, pct(floor.rtt_ms, 0.5), n, e);
    std::printf("msgs_per_s_%d: %.0f\necho_msgs_per_s_%d: %.0f\n", n, m, n, me);
    std::printf("rtt_over_echo_%d: %.3f\nmsgs_over_echo_%d: %.3f\n", n, e > 0 ? r / e : 0.0, n, me > 0 ? m / me : 0.0);
    peor_rtt = std::max(peor_rtt, e > 0 ? r / e : 0.0);
    peor_msgs = std::min(peor_msgs, me > 0 ? m / me : 0.0);
    if (n == 1000) std::printf("rtt_p99_ms: %.3f\necho_rtt_p99_ms: %.3f\n", r, e);
  }
  std::printf("rtt_over_echo: %.3f\nmsgs_over_echo: %.3f\n", peor_rtt, peor_msgs);
  std::fflush(stdout);
  return 0;
}

// The server's loop, as the program runs it: one frame, then a sleep on the sockets until
// something is due (at most 50 ms). Returns the frame's time in milliseconds.
double vuelta(platform::Loop& loop) {
  auto t0 = Clock::now();
  loop.step();
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  platform::net::wait(std::min(loop.until_next_wait(), 0.05));
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  int observers = argc > 1 ? std::atoi(argv[1]) : 2000;
  int players = argc > 2 ? std::atoi(argv[2]) : 500;
  double hold = argc > 3 ? std::atof(argv[3]) : 8.0;
  double rt_seconds = argc > 4 ? std::atof(argv[4]) : 3.0;
  rlimit rl{};
  getrlimit(RLIMIT_NOFILE, &rl);
  rl.rlim_cur = rl.rlim_max;
  setrlimit(RLIMIT_NOFILE, &rl);

  int up[2], down[2], port_pipe[2], rt_pipe[2], rt_done[2];
  if (pipe(up) != 0 || pipe(down) != 0 || pipe(port_pipe) != 0 || pipe(rt_pipe) != 0 || pipe(rt_done) != 0) return 2;
  // Fork before any network object exists, so that each process has its own context.
  pid_t rt_child = fork();
  if (rt_child == 0) {
    int ports[2];
    if (::read(rt_pipe[0], ports, sizeof ports) != sizeof ports) _exit(2);
    int rc = ida_y_vuelta(ports[0], ports[1], rt_seconds);
    write_byte(rt_done[1], 'D');
    _exit(rc);
  }
  pid_t child = fork();
  if (child == 0) {
    int port = 0;
    if (::read(port_pipe[0], &port, sizeof port) != sizeof port) _exit(2);
    _exit(clients(port, observers, players, up[1], down[0]));
  }
  platform::options::set({"--servidor", "--espera-bot", "0"});
  platform::set_log_quiet(true);
  auto& loop = platform::Loop::get();

  // Part 1.
  {
    bench::Eco eco;
    red::RedServidor srv;
    // The load clients send as fast as they are answered: no allowance applies to them.
    srv.mensajes_rafaga = srv.mensajes_por_segundo = 1e12;
    if (!srv.iniciar(0, "127.0.0.1")) return 2;
    int ports[2] = {srv.puerto, eco.puerto()};
    if (::write(rt_pipe[1], ports, sizeof ports) != sizeof ports) return 2;
    char d = 0;
    auto fin = Clock::now() + std::chrono::seconds(120);
    std::vector<double> cuadros;
    while (Clock::now() < fin && !read_byte(rt_done[0], &d)) cuadros.push_back(vuelta(loop));
    int st = 0;
    waitpid(rt_child, &st, 0);
    for (int i = 0; i < 50; ++i) vuelta(loop);  // the clients' closes
    std::printf("frame_p99_ms_round_trips: %.3f\nframe_max_ms_round_trips: %.3f\n", pct(cuadros, 0.99),
                pct(cuadros, 1.0));
  }

  // Part 2 (skipped with no observers and no players).
  if (observers == 0 && players == 0) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return 0;
  }
  red::RedServidor srv;
  if (!srv.iniciar(0, "127.0.0.1")) return 2;
  int port = srv.puerto;
  if (::write(port_pipe[1], &port, sizeof port) != sizeof port) return 2;
  std::vector<double> frames;
  std::vector<double> by_phase[4];
  double rss0 = rss_kb(), rss_conn = 0, rss_rooms = 0;
  std::size_t peak_rooms = 0, conn_at_ready = 0, bot_rooms = 0, matches = 0;
  int phase = 0;  // 0 connecting, 1 searching, 2 holding, 3 leaving
  auto phase_start = Clock::now();
  auto deadline = Clock::now() + std::chrono::seconds(180);
  char c = 0;
  while (Clock::now() < deadline) {
    double ms = vuelta(loop);
    frames.push_back(ms);
    by_phase[phase].push_back(ms);
    peak_rooms = std::max(peak_rooms, srv.salas.size());
    if (phase == 1 && Clock::now() - phase_start > std::chrono::seconds(60)) break;
    if (phase == 0 && read_byte(up[0], &c) && c == 'R') {
      rss_conn = rss_kb();
      conn_at_ready = srv.conexiones.size();
      write_byte(down[1], 'B');
      phase = 1;
      phase_start = Clock::now();
    } else if (phase == 1 && seated(srv) >= players * 95 / 100 && srv.cola_busqueda.empty()) {
      rss_rooms = rss_kb();
      for (auto& [cod, sala] : srv.salas) {
        for (auto& j : sala->jugadores) bot_rooms += j && j->es_bot;
        matches += sala->tiene_motor() && !sala->terminada;
      }
      phase = 2;
      phase_start = Clock::now();
    } else if (phase == 2 && Clock::now() - phase_start > std::chrono::duration<double>(hold)) {
      write_byte(down[1], 'Q');
      phase = 3;
      phase_start = Clock::now();
    } else if (phase == 3 && srv.conexiones.empty() && srv.salas.empty()) {
      break;
    } else if (phase == 3 && Clock::now() - phase_start > std::chrono::seconds(20)) {
      break;
    }
  }
  int status = 0;
  waitpid(child, &status, 0);
  std::printf("observers: %d\nplayers: %d\n", observers, players);
  std::printf("connections_at_peak: %zu\n", conn_at_ready);
  std::printf("rooms_at_peak: %zu\nbot_rooms: %zu\n", peak_rooms, bot_rooms);
  std::printf("frames: %zu\n", frames.size());
  std::printf("frame_p50_ms: %.3f\nframe_p99_ms: %.3f\n", pct(frames, 0.5), pct(frames, 0.99));
  const char* names[] = {"connect", "search", "hold", "leave"};
  for (int i = 0; i < 4; ++i) std::printf("frame_p99_ms_%s: %.3f\n", names[i], pct(by_phase[i], 0.99));
  if (conn_at_ready) std::printf("kb_per_connection: %.1f\n", (rss_conn - rss0) / conn_at_ready);
  if (peak_rooms) std::printf("kb_per_room: %.1f\n", (rss_rooms - rss_conn) / peak_rooms);
  std::printf("leftover_rooms: %zu\nleftover_connections: %zu\n", srv.salas.size(), srv.conexiones.size());
  std::printf("matches_running_at_peak: %zu\n", matches);
  return phase == 3 ? 0 : 1;
}

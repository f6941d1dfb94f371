// The floor of the server benchmark and its load: a minimal Boost.Beast WebSocket echo server on
// a thread of its own, and closed-loop clients that each send a request and wait for its answer
// before the next, timing every round trip.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace bench {

// One thread, one io_context, each connection reading a message and writing it back.
class Eco {
 public:
  Eco();
  ~Eco();
  Eco(const Eco&) = delete;
  Eco& operator=(const Eco&) = delete;
  int puerto() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

struct Rondas {
  std::vector<double> rtt_ms;  // every round trip after the warm-up
  long hechas = 0;             // rounds completed in the measured time
  double segundos = 0;         // the measured time
  int conectadas = 0;          // connections that opened
};

// `n` connections to 127.0.0.1:`puerto` over `hilos` client threads. Each sends `pedido` and reads
// frames until one that begins with `fin`; then it sends again at once (`cada` 0: a closed loop
// that finds the server's throughput) or `cada` seconds after its last send (a steady load, to
// measure round trips as players see them). Rounds of the first `calentar` seconds are not
// counted.
Rondas rondas(int puerto, int n, const std::string& pedido, const std::string& fin, double calentar, double segundos,
              int hilos, double cada = 0.0);

// CPU time (user and system, seconds) that threads of process `pid` have used: the thread `pid`
// itself when `principal`, else all the others together.
double cpu_de(int pid, bool principal);

// Context switches of the same threads: the times they slept waiting for work (`voluntarias`)
// and the times the scheduler took the core from them (`forzadas`).
struct Cambios {
  long voluntarias = 0, forzadas = 0;
};
Cambios cambios_de(int pid, bool principal);

}  // namespace bench

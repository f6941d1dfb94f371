/*
 * Runs a minimal WebSocket echo server on its own thread, generates timed client load against any
 * loopback port, and reads per-thread CPU time and context switches from /proc. The echo server
 * lives as long as its Eco object. A load run splits its connections over several threads, each
 * with its own io_context and result slot, and merges the slots once those threads have joined.
 * The /proc readers return running totals, so a caller reads before and after a run and subtracts.
 */
#include "eco.h"

#include <atomic>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace bench {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Reloj = std::chrono::steady_clock;
// Errors come back as the first element of the awaited tuple instead of being thrown, so each
// call's result must be checked.
constexpr auto tok = asio::as_tuple(asio::use_awaitable);

namespace {

asio::awaitable<void> eco_conexion(tcp::socket s) {
  s.set_option(tcp::no_delay(true));
  websocket::stream<tcp::socket> ws(std::move(s));
  auto [ea] = co_await ws.async_accept(tok);
  if (ea) co_return;
  beast::flat_buffer buf;
  for (;;) {
    auto [er, n] = co_await ws.async_read(buf, tok);
    if (er) break;
    // Replies in the frame type received, text or binary.
    ws.text(ws.got_text());
    auto [ew, m] = co_await ws.async_write(buf.data(), tok);
    if (ew) break;
    // async_read appends to the buffer, so without this the next echo would repeat this message
    // too.
    buf.consume(buf.size());
  }
}

// The acceptor is held by reference and must outlive this coroutine's last resumption.
asio::awaitable<void> eco_aceptar(tcp::acceptor& a) {
  for (;;) {
    auto [ec, s] = co_await a.async_accept(tok);
    if (ec) break;
    asio::co_spawn(a.get_executor(), eco_conexion(std::move(s)), asio::detached);
  }
}

}  // namespace

struct Eco::Impl {
  asio::io_context io{1};
  // Port 0 lets the system choose a free port, which puerto() reads back.
  tcp::acceptor ac{io, {asio::ip::make_address("127.0.0.1"), 0}};
  std::thread hilo;
};

Eco::Eco() : impl_(std::make_unique<Impl>()) {
  impl_->ac.listen(asio::socket_base::max_listen_connections);
  asio::co_spawn(impl_->io, eco_aceptar(impl_->ac), asio::detached);
  impl_->hilo = std::thread([this] { impl_->io.run(); });
}

// The thread must be joined before the members go, since it runs on io and ac until the posted
// stop takes effect.
Eco::~Eco() {
  asio::post(impl_->io, [this] { impl_->io.stop(); });
  impl_->hilo.join();
}

int Eco::puerto() const {
  return impl_->ac.local_endpoint().port();
}

namespace {

// Each load thread writes its own Medida, so only the shared counter of open connections needs to
// be atomic.
struct Medida {
  Reloj::time_point desde, hasta;
  std::vector<double> rtt_ms;
  long hechas = 0;
  std::atomic<int>* abiertas = nullptr;
};

asio::awaitable<void> cliente(int puerto, std::string pedido, std::string fin, double cada, double fase, Medida& m) {
  auto ex = co_await asio::this_coro::executor;
  websocket::stream<tcp::socket> ws(ex);
  auto [ec] = co_await ws.next_layer().async_connect({asio::ip::make_address("127.0.0.1"), std::uint16_t(puerto)}, tok);
  if (ec) co_return;
  ws.next_layer().set_option(tcp::no_delay(true));
  ws.read_message_max(8u << 20);
  auto [eh] = co_await ws.async_handshake("127.0.0.1", "/", tok);
  if (eh) co_return;
  ++*m.abiertas;
  ws.text(true);
  beast::flat_buffer buf;
  auto paso = std::chrono::duration_cast<Reloj::duration>(std::chrono::duration<double>(cada));
  auto proxima = Reloj::now() + std::chrono::duration_cast<Reloj::duration>(std::chrono::duration<double>(fase));
  asio::steady_timer espera(ex);
  while (Reloj::now() < m.hasta) {
    if (cada > 0.0) {
      espera.expires_at(proxima);
      co_await espera.async_wait(tok);
      // Advances from the schedule, not from the current time: after a slow answer the timer is
      // already due and the next request leaves at once, which holds the average rate.
      proxima += paso;
    }
    auto t0 = Reloj::now();
    auto [ew, nw] = co_await ws.async_write(asio::buffer(pedido), tok);
    if (ew) co_return;
    // One request may bring several messages; the round trip ends at the first that starts with
    // fin, and earlier ones are dropped.
    for (;;) {
      auto [er, nr] = co_await ws.async_read(buf, tok);
      if (er) co_return;
      auto d = buf.data();
      std::string_view v(static_cast<const char*>(d.data()), d.size());
      bool listo = v.substr(0, fin.size()) == fin;
      buf.consume(buf.size());
      if (listo) break;
    }
    auto t1 = Reloj::now();
    // Counts only round trips that lie wholly inside the window, leaving out the warm-up and a
    // last answer that comes late.
    if (t0 >= m.desde && t1 <= m.hasta) {
      m.rtt_ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      ++m.hechas;
    }
  }
  beast::error_code ig;
  ws.next_layer().close(ig);
}

}  // namespace

Rondas rondas(int puerto, int n, const std::string& pedido, const std::string& fin, double calentar, double segundos,
              int hilos, double cada) {
  std::atomic<int> abiertas{0};
  auto desde = Reloj::now() + std::chrono::duration_cast<Reloj::duration>(std::chrono::duration<double>(calentar));
  auto hasta = desde + std::chrono::duration_cast<Reloj::duration>(std::chrono::duration<double>(segundos));
  std::vector<Medida> medidas(static_cast<std::size_t>(hilos));
  std::vector<std::thread> ts;
  for (int h = 0; h < hilos; ++h) {
    Medida& m = medidas[static_cast<std::size_t>(h)];
    m.desde = desde;
    m.hasta = hasta;
    m.abiertas = &abiertas;
    // The first n % hilos threads take one extra: 10 connections over 4 threads give 3, 3, 2, 2.
    int mias = n / hilos + (h < n % hilos ? 1 : 0);
    ts.emplace_back([=, &m] {
      asio::io_context io{1};
      for (int i = 0; i < mias; ++i) {
        // With n = 100, 4 threads and cada = 0.01, connection i = 1 of thread h = 2 is number 6
        // and starts 0.6 ms in.
        double fase = cada * (static_cast<double>(i * hilos + h) / static_cast<double>(n));  // spread evenly
        asio::co_spawn(io, cliente(puerto, pedido, fin, cada, fase, m), asio::detached);
      }
      // Returns once this thread's clients have all finished, by deadline or by error.
      io.run();
    });
  }
  for (auto& t : ts) t.join();
  Rondas r;
  r.segundos = segundos;
  r.conectadas = abiertas;
  for (auto& m : medidas) {
    r.hechas += m.hechas;
    r.rtt_ms.insert(r.rtt_ms.end(), m.rtt_ms.begin(), m.rtt_ms.end());
  }
  return r;
}

namespace {
// The task directories of the process: its thread `pid` when `principal`, else the others.
template <class F>
void hilos_de(int pid, bool principal, F&& f) {
  // With the error code, a process that cannot be opened gives an empty listing, and so zero
  // totals.
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    bool es_principal = e.path().filename() == std::to_string(pid);
    if (es_principal == principal) f(e.path());
  }
}
}  // namespace

Cambios cambios_de(int pid, bool principal) {
  Cambios c;
  hilos_de(pid, principal, [&](const std::filesystem::path& dir) {
    std::ifstream f(dir / "status");
    std::string clave;
    long v = 0;
    while (f >> clave) {
      if (clave == "voluntary_ctxt_switches:" && f >> v) c.voluntarias += v;
      else if (clave == "nonvoluntary_ctxt_switches:" && f >> v) c.forzadas += v;
    }
  });
  return c;
}

double cpu_de(int pid, bool principal) {
  double ticks = 0;
  hilos_de(pid, principal, [&](const std::filesystem::path& dir) {
    std::ifstream f(dir / "stat");
    std::string linea;
    std::getline(f, linea);
    auto cierre = linea.rfind(')');  // the name may hold spaces
    if (cierre == std::string::npos) return;
    // Skips the parenthesis and the space, so the first word read is field 3; fields 14 and 15 are
    // user and system time in clock ticks.
    std::istringstream in(linea.substr(cierre + 2));
    std::string campo;
    for (int i = 3; i <= 15; ++i) {
      in >> campo;
      if (i == 14 || i == 15) ticks += std::atof(campo.c_str());
    }
  });
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace bench

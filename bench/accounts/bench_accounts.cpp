// The accounts service on loopback, measured in the same run against a floor: a minimal Beast
// HTTP server (one thread, keep-alive) that answers every request with a fixed body of the size
// of a cloud-save download.
//
//   read_rps, fixed_rps, read_over_fixed   authenticated save downloads ("perfil/bajar") over 16
//                                          kept-alive connections, against the floor's answers
//   read_p99_during_signins_ms             download latency while 4 more connections sign in
//                                          without pause (each sign-in hashes a password)
//   cpu_us_per_read, fixed_cpu_us_per_read   each server thread's CPU time per download
//   signin_per_second, upload_per_second, upload_p99_ms, save_bytes
//
// The load runs on client threads with blocking sockets, one connection each. Prints key: value
// lines. Usage: bench_accounts [seconds_per_phase=3] [lectura: only the downloads, for a profiler]
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "accounts/http.h"
#include "accounts/servicio.h"
#include "platform/core/log.h"

using namespace cuentas;
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
using Reloj = std::chrono::steady_clock;

namespace {

// ---- the floor ---------------------------------------------------------------------------------

asio::awaitable<void> fijo_conexion(asio::ip::tcp::socket s, const std::string& cuerpo) {
  beast::flat_buffer buf;
  auto tok = asio::as_tuple(asio::use_awaitable);
  for (;;) {
    bhttp::request<bhttp::string_body> req;
    auto [ec, n] = co_await bhttp::async_read(s, buf, req, tok);
    if (ec) break;
    bhttp::response<bhttp::string_body> res{bhttp::status::ok, req.version()};
    res.set(bhttp::field::content_type, "application/json");
    res.keep_alive(req.keep_alive());
    res.body() = cuerpo;
    res.prepare_payload();
    auto [ec2, n2] = co_await bhttp::async_write(s, res, tok);
    if (ec2 || !req.keep_alive()) break;
  }
}

asio::awaitable<void> fijo_aceptar(asio::ip::tcp::acceptor& a, const std::string& cuerpo) {
  for (;;) {
    auto [ec, s] = co_await a.async_accept(asio::as_tuple(asio::use_awaitable));
    if (ec) break;
    s.set_option(asio::ip::tcp::no_delay(true));
    asio::co_spawn(a.get_executor(), fijo_conexion(std::move(s), cuerpo), asio::detached);
  }
}

// ---- clients -----------------------------------------------------------------------------------

// One kept-alive connection with blocking reads and writes.
class Cliente {
 public:
  explicit Cliente(int puerto) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(puerto));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) std::perror("connect");
    int uno = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &uno, sizeof uno);
  }
  ~Cliente() { ::close(fd_); }
  // Sends one POST and reads the whole answer; its status, or 0 when the connection failed.
  int post(const std::string& ruta, const std::string& cuerpo, std::size_t* bytes = nullptr) {
    std::string req = "POST " + ruta +
                      " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: " +
                      std::to_string(cuerpo.size()) + "\r\n\r\n" + cuerpo;
    if (!escribir(req)) return 0;
    std::size_t fin;
    while ((fin = buf_.find("\r\n\r\n")) == std::string::npos)
      if (!leer()) return 0;
    int estado = std::atoi(buf_.c_str() + 9);
    std::size_t largo = 0;
    auto p = buf_.find("Content-Length: ");
    if (p == std::string::npos) p = buf_.find("content-length: ");
    if (p != std::string::npos && p < fin) largo = std::strtoul(buf_.c_str() + p + 16, nullptr, 10);
    while (buf_.size() < fin + 4 + largo)
      if (!leer()) return 0;
    buf_.erase(0, fin + 4 + largo);
    if (bytes) *bytes = largo;
    return estado;
  }

 private:
  bool escribir(const std::string& s) {
    std::size_t hecho = 0;
    while (hecho < s.size()) {
      ssize_t n = ::write(fd_, s.data() + hecho, s.size() - hecho);
      if (n <= 0) return false;
      hecho += static_cast<std::size_t>(n);
    }
    return true;
  }
  bool leer() {
    char tmp[64 * 1024];
    ssize_t n = ::read(fd_, tmp, sizeof tmp);
    if (n <= 0) return false;
    buf_.append(tmp, static_cast<std::size_t>(n));
    return true;
  }
  int fd_ = -1;
  std::string buf_;
};

struct Carga {
  long respuestas = 0;
  std::vector<double> ms;
  double segundos = 0;
};

// `n` connections each sending `cuerpo` to `ruta` for `segundos`; latencies when `medir`.
Carga cargar(int puerto, int n, const std::string& ruta, const std::string& cuerpo, double segundos,
             std::atomic<bool>* seguir_fuera = nullptr) {
  std::vector<Carga> por(static_cast<std::size_t>(n));
  std::vector<std::thread> hilos;
  auto t0 = Reloj::now();
  auto hasta = t0 + std::chrono::duration<double>(segundos);
  for (int i = 0; i < n; ++i)
    hilos.emplace_back([&, i] {
      Cliente c(puerto);
      Carga& mia = por[static_cast<std::size_t>(i)];
      while (Reloj::now() < hasta && (!seguir_fuera || *seguir_fuera)) {
        auto a = Reloj::now();
        if (c.post(ruta, cuerpo) != 200) break;
        mia.ms.push_back(std::chrono::duration<double, std::milli>(Reloj::now() - a).count());
        ++mia.respuestas;
      }
    });
  for (auto& h : hilos) h.join();
  Carga total;
  total.segundos = std::chrono::duration<double>(Reloj::now() - t0).count();
  for (auto& c : por) {
    total.respuestas += c.respuestas;
    total.ms.insert(total.ms.end(), c.ms.begin(), c.ms.end());
  }
  return total;
}

// CPU time a thread has used so far, in seconds.
double cpu_hilo(std::thread& t) {
  clockid_t reloj;
  timespec ts{};
  if (pthread_getcpuclockid(t.native_handle(), &reloj) != 0 || clock_gettime(reloj, &ts) != 0) return 0;
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double p99(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(0.99 * static_cast<double>(v.size())))];
}

// A save of a player well into the game: the card collection, decks and the rest.
Json perfil_de_prueba() {
  Json p = Json::object();
  Json col = Json::object();
  for (int i = 0; i < 600; ++i) col["carta_" + std::to_string(i) + "|e"] = i % 4;
  p["coleccion_cartas"] = col;
  Json mazos = Json::array();
  for (int m = 0; m < 8; ++m) {
    Json b = Json::array(), e = Json::array();
    for (int i = 0; i < 14; ++i) b.push_back("carta_" + std::to_string(m * 14 + i)), e.push_back("carta_" + std::to_string(i));
    mazos.push_back({{"nombre", "Mazo " + std::to_string(m)}, {"adalid", "leonhart"}, {"basicas", b}, {"elites", e}});
  }
  p["mazos"] = mazos;
  p["auras"] = 1234;
  p["nombre"] = "Banco";
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  double fase = argc > 1 ? std::atof(argv[1]) : 3.0;
  platform::set_log_quiet(true);
  auto dir = std::filesystem::temp_directory_path() / ("lmr_bench_cuentas_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  Ajustes a;
  a.datos = dir.string();
  a.intentos_direccion = 1 << 30;
  a.intentos_cuenta = a.intentos_cuenta_total = 1 << 30;

  asio::io_context io;
  Servicio s(a, abrir_sqlite(a.datos));
  ServidorHttp http(
      io, [&](Peticion p) { return s.atender(std::move(p)); },
      [&](const std::string& r) { return s.limite_cuerpo(r); });
  if (!http.escuchar("127.0.0.1", 0)) return 1;
  int puerto = http.puerto();
  auto guardia = asio::make_work_guard(io);
  std::thread servicio([&] { io.run(); });

  Cliente uno(puerto);
  Json reg = {{"nombre", "Banco"}, {"correo", "banco@ejemplo.com"}, {"clave", "clave-de-banco"}};
  std::string token;
  {
    // The token comes back in the registration's answer.
    std::optional<RespuestaHttp> r;
    asio::io_context io_cli;
    asio::co_spawn(io_cli,
                   pedir_http("POST", "http://127.0.0.1:" + std::to_string(puerto) + "/api/registro",
                              {{"Content-Type", "application/json"}}, platform::json::dump(reg), 30),
                   [&](std::exception_ptr, RespuestaHttp v) { r = v; });
    io_cli.run();
    token = platform::json::get_str(platform::json::parse(r->cuerpo).value_or(Json()), "token");
  }
  Json perfil = perfil_de_prueba();
  std::string subir =
      platform::json::dump(Json{{"token", token}, {"perfil", perfil}, {"rev", 0}, {"forzar", true}});
  std::size_t tam = 0;
  uno.post("/api/perfil/subir", subir);
  std::string bajar = platform::json::dump(Json{{"token", token}});
  uno.post("/api/perfil/bajar", bajar, &tam);

  // The floor, with a body of the download's size.
  asio::io_context io_fijo;
  asio::ip::tcp::acceptor ac(io_fijo, {asio::ip::make_address("127.0.0.1"), 0});
  std::string cuerpo_fijo(tam, 'x');
  asio::co_spawn(io_fijo, fijo_aceptar(ac, cuerpo_fijo), asio::detached);
  std::thread fijo([&] { io_fijo.run(); });
  int puerto_fijo = ac.local_endpoint().port();

  // The two take turns in short stretches, so that a change in the machine's load falls on both;
  // each server thread's own CPU time is counted too.
  Carga lectura, suelo;
  double cpu[2] = {0, 0};
  for (int k = 0; k < 3; ++k) {
    int i = 0;
    for (auto [c, p, hilo] : {std::tuple{&lectura, puerto, &servicio}, std::tuple{&suelo, puerto_fijo, &fijo}}) {
      double antes = cpu_hilo(*hilo);
      Carga x = cargar(p, 16, "/api/perfil/bajar", bajar, fase / 3);
      cpu[i++] += cpu_hilo(*hilo) - antes;
      c->respuestas += x.respuestas;
      c->segundos += x.segundos;
      c->ms.insert(c->ms.end(), x.ms.begin(), x.ms.end());
    }
  }
  double read_rps = static_cast<double>(lectura.respuestas) / lectura.segundos;
  double fixed_rps = static_cast<double>(suelo.respuestas) / suelo.segundos;
  double cpu_read = cpu[0] * 1e6 / static_cast<double>(std::max(1L, lectura.respuestas));
  double cpu_fixed = cpu[1] * 1e6 / static_cast<double>(std::max(1L, suelo.respuestas));
  if (argc > 2 && std::string(argv[2]) == "lectura") {
    std::printf("read_rps: %.0f\nfixed_rps: %.0f\nread_over_fixed: %.3f\n", read_rps, fixed_rps, read_rps / fixed_rps);
    std::printf("cpu_us_per_read: %.1f\nfixed_cpu_us_per_read: %.1f\n", cpu_read, cpu_fixed);
    std::fflush(stdout);
    std::_Exit(0);
  }

  // Downloads while sign-ins keep the password hashing busy.
  std::string entrar = platform::json::dump(Json{{"usuario", "Banco"}, {"clave", "clave-de-banco"}});
  Carga firmas;
  std::thread f([&] { firmas = cargar(puerto, 4, "/api/entrar", entrar, fase + 1.0); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // sign-ins under way
  Carga durante = cargar(puerto, 16, "/api/perfil/bajar", bajar, fase);
  f.join();

  Carga subidas = cargar(puerto, 1, "/api/perfil/subir", subir, 1.0);

  std::printf("save_bytes: %zu\n", tam);
  std::printf("read_rps: %.0f\nfixed_rps: %.0f\nread_over_fixed: %.3f\n", read_rps, fixed_rps, read_rps / fixed_rps);
  std::printf("read_p99_ms: %.3f\nfixed_p99_ms: %.3f\n", p99(lectura.ms), p99(suelo.ms));
  std::printf("cpu_us_per_read: %.1f\nfixed_cpu_us_per_read: %.1f\n", cpu_read, cpu_fixed);
  std::printf("read_p99_during_signins_ms: %.3f\n", p99(durante.ms));
  std::printf("reads_during_signins: %ld\n", durante.respuestas);
  std::printf("signin_per_second: %.1f\n", static_cast<double>(firmas.respuestas) / firmas.segundos);
  std::printf("upload_per_second: %.1f\nupload_p99_ms: %.2f\n",
              static_cast<double>(subidas.respuestas) / subidas.segundos, p99(subidas.ms));
  std::fflush(stdout);

  io_fijo.stop();
  fijo.join();
  http.cerrar();
  guardia.reset();
  io.stop();
  servicio.join();
  std::filesystem::remove_all(dir);
  return lectura.respuestas > 0 && suelo.respuestas > 0 ? 0 : 1;
}

/*
 * Serves HTTP to the service's handler and makes its outgoing requests, as coroutines that take
 * I/O errors as values. escuchar starts aceptar, which gives each socket an Enlace and an atender
 * coroutine; atender reads requests in a loop, passes them to the handler and writes the answers
 * while vigilar watches the deadline. Those coroutines share Estado through shared_ptr copies, so
 * they can finish after the server object is gone, and its cerrado flag tells them to stop. On the
 * outgoing side, pedir_http splits the URL, connects and leaves the exchange to intercambiar.
 */
#include "accounts/http.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <cctype>
#include <chrono>
#include <limits>
#include <list>

#include "platform/core/json.h"
#include "platform/core/log.h"

namespace cuentas {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
// Completion token that returns the error code as the first tuple element instead of throwing, so
// each await below must check it before using the other values.
constexpr auto sin_excepcion = asio::as_tuple(asio::use_awaitable);

namespace {

// At most this much of a refused body is read and dropped before the connection closes.
constexpr std::size_t LIMITE_DESCARTE = 64u << 20;

std::string json_error(const std::string& msg) {
  platform::Json j;
  j["ok"] = false;
  j["msg"] = msg;
  return platform::json::dump(j);
}

}  // namespace

// Held by shared_ptr in ServidorHttp, aceptar and atender. The io_context is only a reference and
// has to outlive them all.
struct ServidorHttp::Estado {
  asio::io_context& io;
  Manejador manejador;
  LimiteCuerpo limite;
  tcp::acceptor aceptor;
  // Weak pointers, so the list never keeps a finished connection alive; cerrar locks each one and
  // skips those already gone.
  std::list<std::weak_ptr<tcp::socket>> conexiones;
  bool cerrado = false;
  Estado(asio::io_context& i, Manejador m, LimiteCuerpo l)
      : io(i), manejador(std::move(m)), limite(std::move(l)), aceptor(i) {}
};

namespace {

// The handler's headers are set after the defaults and set replaces, so a handler can override
// Cache-Control, and a name given twice keeps its last value. prepare_payload comes after the body
// because it derives the Content-Length from it.
http::response<http::string_body> armar(Respuesta&& r, unsigned version, bool keep) {
  http::response<http::string_body> res{http::status(r.estado), version};
  res.set(http::field::server, "lumarest-cuentas");
  res.set(http::field::content_type, r.tipo);
  res.set(http::field::cache_control, "no-store");
  res.set("X-Content-Type-Options", "nosniff");
  for (auto& [k, v] : r.cabeceras) res.set(k, v);
  res.keep_alive(keep);
  res.body() = std::move(r.cuerpo);
  res.prepare_payload();
  return res;
}

// A connection's clock: each read and write restarts it, and a watchdog closes a connection that
// has made no progress for the limit (one timer per connection, not one per operation).
struct Enlace {
  tcp::socket s;
  asio::steady_timer perro;
  // Only this value moves when the deadline is renewed; the timer itself is left alone and vigilar
  // compares against it on waking.
  std::chrono::steady_clock::time_point hasta{};
  explicit Enlace(tcp::socket sock) : s(std::move(sock)), perro(s.get_executor()) {}
  void plazo(std::chrono::seconds t) { hasta = std::chrono::steady_clock::now() + t; }
};

// Sleeps until the deadline it last saw, then looks again. With a deadline at second 30 that is
// moved to 40 at second 10, it wakes at 30, finds time left and sleeps until 40. Closing the
// socket makes the pending read or write in atender fail, which ends that coroutine. Its own
// shared_ptr keeps the Enlace alive while it waits.
asio::awaitable<void> vigilar(std::shared_ptr<Enlace> c) {
  for (;;) {
    c->perro.expires_at(c->hasta);
    auto [ec] = co_await c->perro.async_wait(sin_excepcion);
    if (!c->s.is_open()) break;
    if (ec && ec != asio::error::operation_aborted) break;
    if (std::chrono::steady_clock::now() >= c->hasta) {
      beast::error_code ig;
      c->s.close(ig);
      break;
    }
  }
}

// A refused request still gets its answer: the rest of the body it is sending is read and thrown
// away (for a while, up to a bound) before the connection closes, because closing with unread
// bytes resets the connection and the peer would lose the answer it has not read yet.
asio::awaitable<void> descartar_resto(Enlace& c) {
  beast::error_code ig;
  // Ends the sending side first, so the peer sees the answer as complete while its own bytes are
  // still being read.
  c.s.shutdown(tcp::socket::shutdown_send, ig);
  // Set once for the whole loop and not per read, so a peer that keeps sending slowly does not
  // extend it.
  c.plazo(std::chrono::seconds(5));
  std::size_t leidos = 0;
  char tmp[16 * 1024];
  while (leidos < LIMITE_DESCARTE) {
    auto [ec, n] = co_await c.s.async_read_some(asio::buffer(tmp), sin_excepcion);
    if (ec) break;
    leidos += n;
  }
}

// Returns false when the write failed, and the connection cannot be used again. The message is a
// local of the coroutine because async_write refers to it until it completes.
asio::awaitable<bool> responder(Enlace& c, Respuesta r, unsigned version, bool keep) {
  auto res = armar(std::move(r), version, keep);
  c.plazo(std::chrono::seconds(30));
  auto [ec, n] = co_await http::async_write(c.s, res, sin_excepcion);
  co_return !ec;
}

// One coroutine per connection, handling its requests strictly one after another: the next header
// is read only once the previous answer has been written.
asio::awaitable<void> atender(std::shared_ptr<ServidorHttp::Estado> e, std::shared_ptr<Enlace> c) {
  // Lives outside the loop because a read may take in bytes of the next request; they stay here
  // for the next parser.
  beast::flat_buffer buf;
  std::string direccion;
  {
    // The address is taken once, at the start, and stays empty if the peer has already gone.
    beast::error_code ec;
    auto ep = c->s.remote_endpoint(ec);
    if (!ec) direccion = ep.address().to_string();
    c->s.set_option(tcp::no_delay(true), ec);
  }
  auto rechazo = [](int estado) {
    Respuesta r;
    r.estado = estado;
    r.cuerpo = json_error(estado == 413 ? "La petición es demasiado grande." : "Petición inválida.");
    return r;
  };
  // Must come before vigilar starts: hasta begins at the clock's epoch, and the watchdog would
  // close the connection at once.
  c->plazo(std::chrono::seconds(30));
  asio::co_spawn(c->s.get_executor(), vigilar(c), asio::detached);
  for (;;) {
    // A parser handles a single message, so each request gets a new one.
    http::request_parser<http::string_body> parser;
    parser.header_limit(16 * 1024);
    // The limit depends on the path, known only once the header is read: until then no declared
    // length is refused by the parser itself (it would end the connection without an answer).
    parser.body_limit(std::numeric_limits<std::uint64_t>::max());
    // Covers the wait for the next request, its body and the handler's work, since nothing renews
    // it until responder does.
    c->plazo(std::chrono::seconds(30));
    auto [ec, n] = co_await http::async_read_header(c->s, buf, parser, sin_excepcion);
    if (ec) {
      // A header that is not HTTP, or too long, is answered while the socket still works.
      if (ec != http::error::end_of_stream && ec != asio::error::eof && ec != asio::error::operation_aborted &&
          ec != asio::error::connection_reset && ec != asio::error::bad_descriptor && c->s.is_open()) {
        {
        Respuesta rr = rechazo(400);
        co_await responder(*c, std::move(rr), 11, false);
      }
        co_await descartar_resto(*c);
      }
      break;
    }
    std::string destino(parser.get().target());
    std::string ruta = destino.substr(0, destino.find('?'));
    const std::size_t limite = e->limite(ruta);
    parser.body_limit(limite);  // for chunked bodies; a declared length is checked here
    unsigned version = parser.get().version();
    // A declared length equal to the limit passes; one byte more gets a 413. This comes before the
    // 100-continue reply, so a client that waits for it learns of the refusal before sending the
    // body.
    if (parser.content_length() && *parser.content_length() > limite) {
      {
        Respuesta rr = rechazo(413);
        co_await responder(*c, std::move(rr), version, false);
      }
      co_await descartar_resto(*c);
      break;
    }
    // A client that waits before sending a large body is told to go on.
    if (beast::iequals(parser.get()[http::field::expect], "100-continue")) {
      http::response<http::empty_body> seguir{http::status::continue_, version};
      auto [ec100, n100] = co_await http::async_write(c->s, seguir, sin_excepcion);
      if (ec100) break;
    }
    auto [ec2, n2] = co_await http::async_read(c->s, buf, parser, sin_excepcion);
    if (ec2) {
      // Only a body that is too large or badly chunked is answered; other errors mean the
      // connection itself failed.
      if (ec2 == http::error::body_limit || ec2 == http::error::bad_chunk || ec2 == http::error::bad_chunk_extension) {
        {
        Respuesta rr = rechazo(ec2 == http::error::body_limit ? 413 : 400);
        co_await responder(*c, std::move(rr), version, false);
      }
        co_await descartar_resto(*c);
      }
      break;
    }
    // Moves the message out of the parser, so from here on the request is read from req.
    auto req = parser.release();
    Peticion p;
    p.metodo = std::string(req.method_string());
    p.ruta = decodificar_url(ruta);
    // Splits the raw target, not the decoded path, so an encoded question mark or ampersand stays
    // part of its field.
    if (auto q = destino.find('?'); q != std::string::npos) p.consulta = campos_formulario(destino.substr(q + 1));
    p.tipo = std::string(req[http::field::content_type]);
    p.cuerpo = std::move(req.body());
    p.direccion = direccion;
    p.reenviado = std::string(req["X-Forwarded-For"]);
    bool keep = req.keep_alive();
    Respuesta r;
    try {
      r = co_await e->manejador(std::move(p));
    } catch (const std::exception&) {
      // A fault in one request must not stop the service.
      r = Respuesta{};
      r.estado = 500;
      r.cuerpo = json_error("Error interno del servidor de cuentas.");
      platform::log("[cuentas] ", "Error interno al atender " + ruta + ".");
    }
    // The server was closed while the handler ran, and with it this socket, so the answer is
    // dropped.
    if (e->cerrado) break;
    // The answer is written before keep is looked at, so a client that asked to close still
    // receives it.
    if (!co_await responder(*c, std::move(r), version, keep) || !keep) break;
  }
  beast::error_code ig;
  c->s.shutdown(tcp::socket::shutdown_send, ig);
  c->s.close(ig);
  // Wakes vigilar, which finds the socket closed, leaves its loop and releases its hold on the
  // Enlace.
  c->perro.cancel();
}

asio::awaitable<void> aceptar(std::shared_ptr<ServidorHttp::Estado> e) {
  while (!e->cerrado) {
    auto [ec, sock] = co_await e->aceptor.async_accept(sin_excepcion);
    if (ec) {
      if (e->cerrado || ec == asio::error::operation_aborted) break;
      continue;
    }
    auto c = std::make_shared<Enlace>(std::move(sock));
    // Drops ended connections at each accept, so the list follows the live ones instead of growing
    // with every client.
    e->conexiones.remove_if([](auto& w) { return w.expired(); });
    // This pointer aims at the socket but shares ownership with the whole Enlace, so the weak
    // entry expires together with the connection.
    e->conexiones.push_back(std::shared_ptr<tcp::socket>(c, &c->s));
    asio::co_spawn(e->io, atender(e, c), asio::detached);
  }
}

}  // namespace

ServidorHttp::ServidorHttp(asio::io_context& io, Manejador m, LimiteCuerpo l)
    : e_(std::make_shared<Estado>(io, std::move(m), std::move(l))) {}

ServidorHttp::~ServidorHttp() {
  cerrar();
}

bool ServidorHttp::escuchar(const std::string& direccion, std::uint16_t puerto) {
  beast::error_code ec;
  auto addr = asio::ip::make_address(direccion, ec);
  if (ec) return false;
  tcp::endpoint ep(addr, puerto);
  e_->aceptor.open(ep.protocol(), ec);
  if (ec) return false;
  e_->aceptor.set_option(asio::socket_base::reuse_address(true), ec);
  e_->aceptor.bind(ep, ec);
  if (ec) return false;
  e_->aceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) return false;
  // Asks the socket for the port, since with port 0 the system has just chosen it.
  puerto_ = e_->aceptor.local_endpoint(ec).port();
  asio::co_spawn(e_->io, aceptar(e_), asio::detached);
  return true;
}

// Can be called more than once, and the destructor calls it too. The flag is raised before the
// sockets close, so coroutines woken by the aborted operations already see it.
void ServidorHttp::cerrar() {
  if (!e_ || e_->cerrado) return;
  e_->cerrado = true;
  beast::error_code ec;
  e_->aceptor.close(ec);
  for (auto& w : e_->conexiones)
    if (auto s = w.lock()) s->close(ec);
  e_->conexiones.clear();
}

namespace {

struct Url {
  bool tls = false;
  std::string host, puerto, destino;
};

bool partir_url(const std::string& url, Url& u) {
  std::string resto;
  if (url.rfind("https://", 0) == 0) {
    u.tls = true;
    resto = url.substr(8);
  } else if (url.rfind("http://", 0) == 0) {
    resto = url.substr(7);
  } else {
    return false;
  }
  auto barra = resto.find('/');
  std::string hostport = resto.substr(0, barra);
  u.destino = barra == std::string::npos ? "/" : resto.substr(barra);
  auto dos = hostport.rfind(':');
  if (dos != std::string::npos && hostport.find(']') == std::string::npos) {
    u.host = hostport.substr(0, dos);
    u.puerto = hostport.substr(dos + 1);
  } else {
    u.host = hostport;
    u.puerto = u.tls ? "443" : "80";
  }
  return !u.host.empty();
}

// Written for both the plain and the TLS stream. ok tells only that a full answer arrived: a 404
// gives ok true with estado 404, while an I/O error leaves ok false and estado 0.
template <typename Stream>
asio::awaitable<RespuestaHttp> intercambiar(Stream& s, http::request<http::string_body>& req) {
  RespuestaHttp r;
  auto [ec, n] = co_await http::async_write(s, req, sin_excepcion);
  if (ec) co_return r;
  beast::flat_buffer buf;
  http::response_parser<http::string_body> parser;
  parser.body_limit(8u << 20);  // room for a whole cloud save
  auto [ec2, n2] = co_await http::async_read(s, buf, parser, sin_excepcion);
  if (ec2) co_return r;
  r.ok = true;
  r.estado = int(parser.get().result_int());
  r.cuerpo = parser.get().body();
  co_return r;
}

}  // namespace

// The arguments are taken by value because the coroutine suspends and the caller's originals might
// not last. Failures before the exchange return the untouched fallo, with ok false.
asio::awaitable<RespuestaHttp> pedir_http(std::string metodo, std::string url,
                                          std::vector<std::pair<std::string, std::string>> cabeceras,
                                          std::string cuerpo, int segundos) {
  RespuestaHttp fallo;
  Url u;
  if (!partir_url(url, u)) co_return fallo;
  auto ex = co_await asio::this_coro::executor;
  tcp::resolver resolver(ex);
  auto [ec, res] = co_await resolver.async_resolve(u.host, u.puerto, sin_excepcion);
  if (ec) co_return fallo;

  http::request<http::string_body> req{http::string_to_verb(metodo), u.destino, 11};
  req.set(http::field::host, u.host);
  req.set(http::field::user_agent, "lumarest-cuentas");
  req.set(http::field::accept, "application/json");
  for (auto& [k, v] : cabeceras) req.set(k, v);
  req.body() = std::move(cuerpo);
  req.keep_alive(false);
  req.prepare_payload();
  auto limite = std::chrono::seconds(segundos);

  if (!u.tls) {
    beast::tcp_stream s(ex);
    // Set once, so the same time span covers connecting, sending and reading; name resolution has
    // already finished by then.
    s.expires_after(limite);
    auto [ec2, ep] = co_await s.async_connect(res, sin_excepcion);
    if (ec2) co_return fallo;
    co_return co_await intercambiar(s, req);
  }
  // Built on the first TLS request and reused by later ones, so the system's certificates are
  // loaded once.
  static asio::ssl::context ctx = [] {
    asio::ssl::context c(asio::ssl::context::tls_client);
    c.set_default_verify_paths();
    c.set_verify_mode(asio::ssl::verify_peer);
    return c;
  }();
  beast::ssl_stream<beast::tcp_stream> s(ex, ctx);
  // The server name has to be set before the handshake, because a host serving several sites picks
  // its certificate by it.
  if (!SSL_set_tlsext_host_name(s.native_handle(), u.host.c_str())) co_return fallo;
  // verify_peer checks the certificate chain; this also requires the certificate to be issued for
  // the host asked for.
  s.set_verify_callback(asio::ssl::host_name_verification(u.host));
  beast::get_lowest_layer(s).expires_after(limite);
  auto [ec2, ep] = co_await beast::get_lowest_layer(s).async_connect(res, sin_excepcion);
  if (ec2) co_return fallo;
  auto [ec3] = co_await s.async_handshake(asio::ssl::stream_base::client, sin_excepcion);
  if (ec3) co_return fallo;
  co_return co_await intercambiar(s, req);
}

// Works byte by byte, so a space becomes %20 and the two UTF-8 bytes of ñ become %C3%B1. The
// unsigned char keeps bytes above 127 from turning negative, which would break isalnum and the
// index into hex.
std::string codificar_url(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string o;
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      o += char(c);
    } else {
      o += '%';
      o += hex[c >> 4];
      o += hex[c & 15];
    }
  }
  return o;
}

// Turns "a%20b+c" into "a b c". An incomplete or non-hex escape such as "%4" or "%zz" is copied as
// it stands, so stoi only ever sees two hex digits.
std::string decodificar_url(const std::string& s) {
  std::string o;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      o += ' ';
    } else if (s[i] == '%' && i + 2 < s.size() && std::isxdigit((unsigned char)s[i + 1]) &&
               std::isxdigit((unsigned char)s[i + 2])) {
      o += char(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      o += s[i];
    }
  }
  return o;
}

// "a=1&b&a=2" gives a = "2" and b = "": a repeated name keeps its last value. Fields are split
// before decoding, so an encoded & or = stays inside its value, and only the first = separates.
std::map<std::string, std::string> campos_formulario(const std::string& s) {
  std::map<std::string, std::string> m;
  size_t i = 0;
  // The last field puts i at size + 1, which ends the loop; i equal to the size is still a valid
  // start for substr and yields an empty field.
  while (i <= s.size()) {
    size_t fin = s.find('&', i);
    if (fin == std::string::npos) fin = s.size();
    std::string par = s.substr(i, fin - i);
    if (!par.empty()) {
      size_t eq = par.find('=');
      m[decodificar_url(par.substr(0, eq))] = eq == std::string::npos ? "" : decodificar_url(par.substr(eq + 1));
    }
    i = fin + 1;
  }
  return m;
}

}  // namespace cuentas

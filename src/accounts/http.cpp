#include "accounts/http.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <cctype>
#include <chrono>
#include <list>

#include "platform/core/json.h"
#include "platform/core/log.h"

namespace cuentas {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
constexpr auto sin_excepcion = asio::as_tuple(asio::use_awaitable);

namespace {

std::string json_error(const std::string& msg) {
  platform::Json j;
  j["ok"] = false;
  j["msg"] = msg;
  return platform::json::dump(j);
}

}  // namespace

struct ServidorHttp::Estado {
  asio::io_context& io;
  Manejador manejador;
  LimiteCuerpo limite;
  tcp::acceptor aceptor;
  std::list<std::weak_ptr<beast::tcp_stream>> conexiones;
  bool cerrado = false;
  Estado(asio::io_context& i, Manejador m, LimiteCuerpo l)
      : io(i), manejador(std::move(m)), limite(std::move(l)), aceptor(i) {}
};

namespace {

http::response<http::string_body> armar(const Respuesta& r, unsigned version, bool keep) {
  http::response<http::string_body> res{http::status(r.estado), version};
  res.set(http::field::server, "lumarest-cuentas");
  res.set(http::field::content_type, r.tipo);
  res.set(http::field::cache_control, "no-store");
  res.set("X-Content-Type-Options", "nosniff");
  for (auto& [k, v] : r.cabeceras) res.set(k, v);
  res.keep_alive(keep);
  res.body() = r.cuerpo;
  res.prepare_payload();
  return res;
}

asio::awaitable<void> atender(std::shared_ptr<ServidorHttp::Estado> e, std::shared_ptr<beast::tcp_stream> stream) {
  beast::flat_buffer buf;
  std::string direccion;
  {
    beast::error_code ec;
    auto ep = stream->socket().remote_endpoint(ec);
    if (!ec) direccion = ep.address().to_string();
  }
  for (;;) {
    http::request_parser<http::string_body> parser;
    parser.header_limit(16 * 1024);
    stream->expires_after(std::chrono::seconds(30));
    auto [ec, n] = co_await http::async_read_header(*stream, buf, parser, sin_excepcion);
    if (ec) break;
    std::string destino(parser.get().target());
    std::string ruta = destino.substr(0, destino.find('?'));
    const std::size_t limite = e->limite(ruta);
    parser.body_limit(limite);  // for chunked bodies; a declared length is checked here
    bool grande = parser.content_length() && *parser.content_length() > limite;
    beast::error_code ec2;
    if (!grande) std::tie(ec2, std::ignore) = co_await http::async_read(*stream, buf, parser, sin_excepcion);
    if (grande || ec2) {
      if (grande) ec2 = http::error::body_limit;
      Respuesta r;
      r.estado = ec2 == http::error::body_limit ? 413 : 400;
      r.cuerpo = json_error(r.estado == 413 ? "La petición es demasiado grande." : "Petición inválida.");
      auto res = armar(r, 11, false);
      co_await http::async_write(*stream, res, sin_excepcion);
      break;
    }
    auto req = parser.release();
    Peticion p;
    p.metodo = std::string(req.method_string());
    p.ruta = decodificar_url(ruta);
    if (auto q = destino.find('?'); q != std::string::npos) p.consulta = campos_formulario(destino.substr(q + 1));
    p.tipo = std::string(req[http::field::content_type]);
    p.cuerpo = std::move(req.body());
    p.direccion = direccion;
    p.reenviado = std::string(req["X-Forwarded-For"]);
    bool keep = req.keep_alive();
    unsigned version = req.version();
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
    if (e->cerrado) break;
    auto res = armar(r, version, keep);
    stream->expires_after(std::chrono::seconds(30));
    auto [ec3, n3] = co_await http::async_write(*stream, res, sin_excepcion);
    if (ec3 || !keep) break;
  }
  beast::error_code ig;
  stream->socket().shutdown(tcp::socket::shutdown_send, ig);
  stream->close();
}

asio::awaitable<void> aceptar(std::shared_ptr<ServidorHttp::Estado> e) {
  while (!e->cerrado) {
    auto [ec, sock] = co_await e->aceptor.async_accept(sin_excepcion);
    if (ec) {
      if (e->cerrado || ec == asio::error::operation_aborted) break;
      continue;
    }
    auto stream = std::make_shared<beast::tcp_stream>(std::move(sock));
    e->conexiones.remove_if([](auto& w) { return w.expired(); });
    e->conexiones.push_back(stream);
    asio::co_spawn(e->io, atender(e, stream), asio::detached);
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
  puerto_ = e_->aceptor.local_endpoint(ec).port();
  asio::co_spawn(e_->io, aceptar(e_), asio::detached);
  return true;
}

void ServidorHttp::cerrar() {
  if (!e_ || e_->cerrado) return;
  e_->cerrado = true;
  beast::error_code ec;
  e_->aceptor.close(ec);
  for (auto& w : e_->conexiones)
    if (auto s = w.lock()) s->socket().close(ec);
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

template <typename Stream>
asio::awaitable<RespuestaHttp> intercambiar(Stream& s, http::request<http::string_body>& req) {
  RespuestaHttp r;
  auto [ec, n] = co_await http::async_write(s, req, sin_excepcion);
  if (ec) co_return r;
  beast::flat_buffer buf;
  http::response_parser<http::string_body> parser;
  parser.body_limit(1024 * 1024);
  auto [ec2, n2] = co_await http::async_read(s, buf, parser, sin_excepcion);
  if (ec2) co_return r;
  r.ok = true;
  r.estado = int(parser.get().result_int());
  r.cuerpo = parser.get().body();
  co_return r;
}

}  // namespace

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
    s.expires_after(limite);
    auto [ec2, ep] = co_await s.async_connect(res, sin_excepcion);
    if (ec2) co_return fallo;
    co_return co_await intercambiar(s, req);
  }
  static asio::ssl::context ctx = [] {
    asio::ssl::context c(asio::ssl::context::tls_client);
    c.set_default_verify_paths();
    c.set_verify_mode(asio::ssl::verify_peer);
    return c;
  }();
  beast::ssl_stream<beast::tcp_stream> s(ex, ctx);
  if (!SSL_set_tlsext_host_name(s.native_handle(), u.host.c_str())) co_return fallo;
  s.set_verify_callback(asio::ssl::host_name_verification(u.host));
  beast::get_lowest_layer(s).expires_after(limite);
  auto [ec2, ep] = co_await beast::get_lowest_layer(s).async_connect(res, sin_excepcion);
  if (ec2) co_return fallo;
  auto [ec3] = co_await s.async_handshake(asio::ssl::stream_base::client, sin_excepcion);
  if (ec3) co_return fallo;
  co_return co_await intercambiar(s, req);
}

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

std::map<std::string, std::string> campos_formulario(const std::string& s) {
  std::map<std::string, std::string> m;
  size_t i = 0;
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

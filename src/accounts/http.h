// HTTP plumbing of the accounts service on Boost.Beast, one thread: the listener with its
// connections, and outgoing requests (plain or TLS) for the sign-in providers. Everything runs as
// Asio coroutines on the io_context the caller polls or runs.
#pragma once
#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace cuentas {

struct Peticion {
  std::string metodo;                           // "GET", "POST", ...
  std::string ruta;                             // path without the query
  std::map<std::string, std::string> consulta;  // decoded query (and form) fields
  std::string tipo;                             // Content-Type
  std::string cuerpo;
  std::string direccion;  // remote address
  std::string reenviado;  // X-Forwarded-For as received
};

struct Respuesta {
  int estado = 200;
  std::string tipo = "application/json";
  std::string cuerpo;
  std::vector<std::pair<std::string, std::string>> cabeceras;
};

using Manejador = std::function<boost::asio::awaitable<Respuesta>(Peticion)>;

// Size limit of a request body for a path; larger bodies are refused with 413.
using LimiteCuerpo = std::function<std::size_t(const std::string& ruta)>;

class ServidorHttp {
 public:
  ServidorHttp(boost::asio::io_context& io, Manejador manejador, LimiteCuerpo limite);
  ~ServidorHttp();
  // Starts listening; false when the address cannot be bound. Port 0 picks a free port.
  bool escuchar(const std::string& direccion, std::uint16_t puerto);
  std::uint16_t puerto() const { return puerto_; }
  void cerrar();

  struct Estado;

 private:
  std::shared_ptr<Estado> e_;
  std::uint16_t puerto_ = 0;
};

struct RespuestaHttp {
  bool ok = false;  // an answer came
  int estado = 0;
  std::string cuerpo;
};

// One outgoing request to an "http://" or "https://" address (TLS verifies the peer).
boost::asio::awaitable<RespuestaHttp> pedir_http(std::string metodo, std::string url,
                                                 std::vector<std::pair<std::string, std::string>> cabeceras,
                                                 std::string cuerpo, int segundos);

// URL helpers.
std::string codificar_url(const std::string& s);
std::string decodificar_url(const std::string& s);
std::map<std::string, std::string> campos_formulario(const std::string& s);

}  // namespace cuentas

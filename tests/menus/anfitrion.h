// A download host on loopback for the update tests, served by the network layer's own context (it
// answers while the test steps the loop). Each path answers as its route says: a status and a
// body, silence (no answer at all), or a body cut after some bytes and then held open (a stalled
// transfer). Unknown paths answer 404. Every request's target is kept, in order.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/io_context.h"

namespace pruebas {

class Anfitrion {
 public:
  struct Ruta {
    int status = 200;
    std::string cuerpo;
    bool silencio = false;                  // never answers
    std::size_t corte = std::string::npos;  // bytes of the body sent before the transfer stalls
  };
  std::map<std::string, Ruta> rutas;  // by path, without the query
  std::vector<std::string> pedidos;   // every target asked for

  Anfitrion() : acc_(std::make_shared<boost::asio::ip::tcp::acceptor>(platform::net::io_context())) {
    using tcp = boost::asio::ip::tcp;
    tcp::endpoint ep(boost::asio::ip::make_address("127.0.0.1"), 0);
    acc_->open(ep.protocol());
    acc_->bind(ep);
    acc_->listen();
    aceptar();
  }
  ~Anfitrion() {
    boost::system::error_code ec;
    acc_->close(ec);
    for (auto& s : retenidas_) s->socket.close(ec);
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(acc_->local_endpoint().port()); }
  // Paths asked for, without the query.
  std::vector<std::string> rutas_pedidas() const {
    std::vector<std::string> v;
    for (auto& p : pedidos) v.push_back(p.substr(0, p.find('?')));
    return v;
  }

 private:
  struct Sesion {
    boost::asio::ip::tcp::socket socket;
    boost::beast::flat_buffer buf;
    boost::beast::http::request<boost::beast::http::string_body> req;
    std::string salida;
    explicit Sesion(boost::asio::ip::tcp::socket s) : socket(std::move(s)) {}
  };

  void aceptar() {
    acc_->async_accept([this, acc = acc_](boost::system::error_code ec, boost::asio::ip::tcp::socket s) {
      if (ec || !acc->is_open()) return;
      auto ses = std::make_shared<Sesion>(std::move(s));
      boost::beast::http::async_read(ses->socket, ses->buf, ses->req,
                                     [this, ses, acc](boost::system::error_code e, std::size_t) {
                                       if (!e && acc->is_open()) responder(ses);
                                     });
      aceptar();
    });
  }

  void responder(const std::shared_ptr<Sesion>& ses) {
    std::string target(ses->req.target());
    pedidos.push_back(target);
    auto it = rutas.find(target.substr(0, target.find('?')));
    Ruta r = it == rutas.end() ? Ruta{404, "no existe"} : it->second;
    if (r.silencio) {
      retenidas_.push_back(ses);
      return;
    }
    bool cortada = r.corte < r.cuerpo.size();
    ses->salida = "HTTP/1.1 " + std::to_string(r.status) + " X\r\nContent-Length: " + std::to_string(r.cuerpo.size()) +
                  "\r\nConnection: close\r\n\r\n" + (cortada ? r.cuerpo.substr(0, r.corte) : r.cuerpo);
    if (cortada) retenidas_.push_back(ses);
    boost::asio::async_write(ses->socket, boost::asio::buffer(ses->salida),
                             [ses, cortada](boost::system::error_code, std::size_t) {
                               if (cortada) return;  // held open, silent, until the host goes
                               boost::system::error_code ig;
                               ses->socket.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ig);
                             });
  }

  std::shared_ptr<boost::asio::ip::tcp::acceptor> acc_;
  std::vector<std::shared_ptr<Sesion>> retenidas_;
};

}  // namespace pruebas

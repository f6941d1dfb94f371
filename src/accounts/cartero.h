// Delivers the spooled mails through an SMTP relay with libcurl's multi interface, polled on the
// service's io_context: the service never blocks on a mail server. A mail that fails stays in the
// spool and is tried again later.
#pragma once
#include <boost/asio/io_context.hpp>
#include <memory>

#include "accounts/ajustes.h"
#include "accounts/almacen.h"

namespace cuentas {

class Cartero {
 public:
  Cartero(boost::asio::io_context& io, Almacen& db, AjustesSmtp ajustes, double cada_segundos = 5.0);
  ~Cartero();
  void empezar();
  std::size_t enviados() const;

  struct Estado;

 private:
  std::shared_ptr<Estado> e_;
};

}  // namespace cuentas

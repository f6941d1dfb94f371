#include "accounts/cartero.h"

#include <curl/curl.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <chrono>
#include <cstring>
#include <ctime>

#include "platform/core/crypto.h"
#include "platform/core/log.h"

namespace cuentas {

namespace asio = boost::asio;

struct Cartero::Estado {
  asio::io_context& io;
  Almacen& db;
  AjustesSmtp a;
  double cada;
  bool vivo = true;
  std::size_t enviados = 0;
  Estado(asio::io_context& i, Almacen& d, AjustesSmtp s, double c) : io(i), db(d), a(std::move(s)), cada(c) {}
};

namespace {

struct Lectura {
  std::string texto;
  size_t pos = 0;
};

size_t leer(char* buf, size_t tam, size_t n, void* p) {
  auto* l = static_cast<Lectura*>(p);
  size_t cuanto = std::min(tam * n, l->texto.size() - l->pos);
  std::memcpy(buf, l->texto.data() + l->pos, cuanto);
  l->pos += cuanto;
  return cuanto;
}

std::string mensaje(const AjustesSmtp& a, const CorreoFila& c) {
  char fecha[64];
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  std::strftime(fecha, sizeof fecha, "%a, %d %b %Y %H:%M:%S +0000", &tm);
  std::string cuerpo;
  // Lines starting with a dot are doubled by curl itself; only line ends need care.
  for (size_t i = 0; i < c.cuerpo.size(); ++i) {
    if (c.cuerpo[i] == '\n' && (i == 0 || c.cuerpo[i - 1] != '\r')) cuerpo += '\r';
    cuerpo += c.cuerpo[i];
  }
  std::string dominio = a.remitente.substr(a.remitente.find('@') + 1);
  return std::string("Date: ") + fecha + "\r\nTo: <" + c.para + ">\r\nFrom: Lumarest <" + a.remitente +
         ">\r\nMessage-ID: <" + platform::crypto::random_hex(24) + "@" + dominio + ">\r\nSubject: =?UTF-8?B?" +
         platform::crypto::base64_encode(c.asunto) +
         "?=\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: "
         "8bit\r\n\r\n" +
         cuerpo;
}

asio::awaitable<bool> enviar(std::shared_ptr<Cartero::Estado> e, const CorreoFila& c) {
  CURL* h = curl_easy_init();
  if (!h) co_return false;
  Lectura l{mensaje(e->a, c)};
  curl_slist* rcpt = curl_slist_append(nullptr, ("<" + c.para + ">").c_str());
  std::string de = "<" + e->a.remitente + ">";
  curl_easy_setopt(h, CURLOPT_URL, e->a.url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  if (e->a.url.rfind("smtp://", 0) == 0 && e->a.url.find("://127.0.0.1") == std::string::npos &&
      e->a.url.find("://localhost") == std::string::npos)
    curl_easy_setopt(h, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
  if (!e->a.usuario.empty()) {
    curl_easy_setopt(h, CURLOPT_USERNAME, e->a.usuario.c_str());
    curl_easy_setopt(h, CURLOPT_PASSWORD, e->a.clave.c_str());
  }
  curl_easy_setopt(h, CURLOPT_MAIL_FROM, de.c_str());
  curl_easy_setopt(h, CURLOPT_MAIL_RCPT, rcpt);
  curl_easy_setopt(h, CURLOPT_READFUNCTION, leer);
  curl_easy_setopt(h, CURLOPT_READDATA, &l);
  curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(h, CURLOPT_TIMEOUT, 60L);
  CURLM* m = curl_multi_init();
  curl_multi_add_handle(m, h);
  asio::steady_timer t(e->io);
  int activos = 1;
  CURLcode resultado = CURLE_FAILED_INIT;
  while (activos > 0 && e->vivo) {
    curl_multi_perform(m, &activos);
    int quedan = 0;
    while (CURLMsg* msg = curl_multi_info_read(m, &quedan))
      if (msg->msg == CURLMSG_DONE) resultado = msg->data.result;
    if (activos == 0) break;
    t.expires_after(std::chrono::milliseconds(20));
    co_await t.async_wait(asio::as_tuple(asio::use_awaitable));
  }
  curl_multi_remove_handle(m, h);
  curl_multi_cleanup(m);
  curl_easy_cleanup(h);
  curl_slist_free_all(rcpt);
  if (resultado != CURLE_OK && e->vivo)
    platform::log("[cuentas] ", std::string("No se pudo enviar un correo: ") + curl_easy_strerror(resultado) + ".");
  co_return resultado == CURLE_OK;
}

asio::awaitable<void> ciclo(std::shared_ptr<Cartero::Estado> e) {
  asio::steady_timer t(e->io);
  while (e->vivo) {
    for (auto& c : e->db.correos_pendientes(20)) {
      if (!e->vivo) co_return;
      bool ok = co_await enviar(e, c);
      if (!e->vivo) co_return;
      if (!ok) break;  // the relay is down: try again at the next round
      e->db.correo_enviado(c.id);
      ++e->enviados;
    }
    t.expires_after(std::chrono::milliseconds(int(e->cada * 1000)));
    co_await t.async_wait(asio::as_tuple(asio::use_awaitable));
  }
}

}  // namespace

Cartero::Cartero(asio::io_context& io, Almacen& db, AjustesSmtp a, double cada)
    : e_(std::make_shared<Estado>(io, db, std::move(a), cada)) {}

Cartero::~Cartero() {
  e_->vivo = false;
}

void Cartero::empezar() {
  if (!e_->a.configurado()) return;
  asio::co_spawn(e_->io, ciclo(e_), asio::detached);
}

std::size_t Cartero::enviados() const {
  return e_->enviados;
}

}  // namespace cuentas

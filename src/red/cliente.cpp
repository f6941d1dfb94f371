/*
 * Keeps the program's single connection to a match server and, optionally, a server hosted in the
 * same process. conectar() starts an attempt, and frame(), run by the loop, notices it opening or
 * closing, parses incoming text and passes it to recibir(). That either updates the shared values
 * in `cliente` or hands the message on by signal and queue. The text in `estado` steers it all:
 * sending works only in "abierto", and "nada" makes frame() idle.
 */
#include "red/cliente.h"

#include <algorithm>

#include "platform/core/text.h"
#include "platform/net/net.h"
#include "red/config.h"
#include "red/servidor.h"
#include "red/version.h"

namespace red {

using platform::Json;
namespace json = platform::json;

namespace cliente {
Json online = Json::object();
std::string version_servidor;
Json salas = Json::array();

// The result also serves as the form in which addresses are compared. A bare "mesa" gains the ws
// scheme and port 7777, "mesa:9000" keeps its port, and a full ws or wss address is returned as it
// is, without a port being added.
std::string a_url(std::string_view dir) {
  std::string s = platform::trim(dir);
  if (s.empty()) s = "127.0.0.1";
  if (s.rfind("ws://", 0) == 0 || s.rfind("wss://", 0) == 0) return s;
  if (s.find(':') == std::string::npos) s += ":7777";
  return "ws://" + s;
}
}  // namespace cliente

namespace {
std::unique_ptr<RedCliente>& actual() {
  static std::unique_ptr<RedCliente> c;
  return c;
}
constexpr int PROFUNDIDAD_CLIENTE = 64;
}  // namespace

RedCliente& RedCliente::obtener() {
  if (!actual()) actual() = std::make_unique<RedCliente>();
  return *actual();
}
void RedCliente::liberar() {
  actual().reset();
}
// Unlike obtener(), this never creates the client, so it may return null.
RedCliente* RedCliente::existente() {
  return actual().get();
}

RedCliente::RedCliente() {
  proc_ = platform::Loop::get().on_process([this](double) { frame(); }, true);
}

RedCliente::~RedCliente() {
  // Stopped first because the callback holds `this` and must not run during destruction. The
  // connection then goes before the local server it may be talking to.
  proc_.stop();
  contar_conn_.disconnect();
  ws.reset();
  servidor_local.reset();
}

void RedCliente::conectar(std::string_view dir) {
  cerrar();
  url = cliente::a_url(dir);
  // Unread messages of the previous connection must not be taken for answers from the new one.
  cola.clear();
  platform::net::WsLimits lim;
  lim.max_message = RECEPCION_CLIENTE;
  lim.max_send_queue = ENVIO_CLIENTE;
  ws = platform::net::ws_connect(url, lim);
  estado = "conectando";
  if (!ws) {
    estado = "cerrado";
    // Emitted inside this call, so a listener must be attached before conectar().
    cerrado.emit(platform::trf("No se pudo conectar a %s.", {url}));
  }
}

bool RedCliente::credenciales_permitidas() const {
  std::string oficial = config::SERVIDOR();
  if (!oficial.empty() && url == cliente::a_url(oficial)) return true;
  // Must come before the loopback test, which a server hosted by this process would otherwise
  // pass.
  if (es_servidor_local(url)) return false;
  auto p = platform::net::parse_url(url);
  return p && platform::net::is_loopback_host(p->host);
}

bool RedCliente::es_servidor_local(const std::string& u) const {
  if (!servidor_local) return false;
  auto p = platform::net::parse_url(u);
  // A different port rules it out at once, even on the same machine.
  if (!p || p->port != servidor_local->puerto) return false;
  if (platform::net::is_loopback_host(p->host) || p->host == servidor_local->direccion) return true;
  auto propias = platform::net::local_addresses();
  return std::find(propias.begin(), propias.end(), p->host) != propias.end();
}

void RedCliente::enviar(Json m) {
  if (!ws || !ws->open() || estado != "abierto") return;
  if (m.is_object() && !credenciales_permitidas()) {
    // The fields are emptied, not removed, so the message keeps its shape; `m` is a copy, so the
    // caller's object is untouched.
    for (const char* k : {"cuenta", "llave"})
      if (m.contains(k)) m[k] = "";
  }
  ws->send(json::dump(m));
}

void RedCliente::cerrar() {
  if (ws && (estado == "abierto" || estado == "conectando")) ws->close();
  // With "nada" set, frame() returns early, so a deliberate close emits no `cerrado`. Queued
  // messages remain available to tomar().
  estado = "nada";
}

bool RedCliente::conectado_a(std::string_view dir) const {
  return url == cliente::a_url(dir) && (estado == "abierto" || estado == "conectando");
}

void RedCliente::observar(std::string_view dir) {
  if (platform::trim(dir).empty() || conectado_a(dir)) return;
  conectar(dir);
  // Hooking after conectar() loses nothing, since `conectado` is emitted from frame(). The hook is
  // made once and stays, so later connections send the count request too.
  if (!contar_atado_) {
    contar_atado_ = true;
    contar_conn_ = conectado.connect([this] { _contar(); });
  }
}

void RedCliente::_contar() {
  enviar(Json{{"t", "contar"},
              {"v", version::TEXTO},
              {"p", version::PROTOCOLO},
              {"cuenta", token_cuenta ? token_cuenta() : std::string()}});
}

std::optional<Json> RedCliente::tomar() {
  if (cola.empty()) return std::nullopt;
  Json m = std::move(cola.front());
  cola.pop_front();
  return m;
}

bool RedCliente::iniciar_servidor_local(int puerto, const std::string& direccion) {
  // A server already running is kept, and the port and address passed now are ignored.
  if (servidor_local) return true;
  auto s = std::make_unique<RedServidor>();
  s->anfitrion = true;
  if (!s->iniciar(puerto, direccion)) return false;
  servidor_local = std::move(s);
  return true;
}

void RedCliente::recibir(const Json& m) {
  std::string t = json::get_str(m, "t");
  if (t == "online") {
    cliente::online = m;
    online_cambio.emit(cliente::online);
    return;
  }
  if (t == "salas") {
    const Json& l = json::at(m, "lista");
    cliente::salas = l.is_array() ? l : Json::array();
    salas_cambio.emit(cliente::salas);
    return;
  }
  if (t == "version") {
    cliente::version_servidor = json::get_str(m, "servidor");
    // The online record is unchanged; the signal tells listeners to read the new server version.
    online_cambio.emit(cliente::online);
    return;
  }
  static const char* fuera[] = {"amigos_estado", "en_vivo", "invitacion", "invitacion_res", "esp_inicio", "esp_error"};
  // These kinds, and those in `fuera`, go out by signal alone. Other messages are both queued and
  // signalled, so a consumer should use one route.
  bool encolar = t != "reaccion" && t.rfind("cal_", 0) != 0;
  for (auto* f : fuera)
    if (t == f) encolar = false;
  if (encolar) cola.push_back(m);
  mensaje.emit(m);
}

void RedCliente::frame() {
  if (estado == "nada" || !ws) return;
  platform::net::poll();
  if (ws->state() == platform::net::WsState::Open) {
    if (estado != "abierto") {
      // Set before the signal, so that a handler can already send.
      estado = "abierto";
      conectado.emit();
    }
    // A handler may close or replace the connection: stop reading as soon as it does.
    auto* actual_ws = ws.get();
    while (ws.get() == actual_ws && estado == "abierto") {
      auto texto = actual_ws->receive();
      if (!texto) break;
      auto m = json::parse(*texto, PROFUNDIDAD_CLIENTE);
      if (!m || !m->is_object()) continue;
      recibir(*m);
    }
    return;
  }
  if (ws->state() == platform::net::WsState::Closed && estado != "cerrado") {
    // Remembered before `estado` is overwritten, because it picks between the lost-connection and
    // the failed-attempt message.
    bool estaba_abierto = estado == "abierto";
    estado = "cerrado";
    cliente::online = Json::object();
    online_cambio.emit(cliente::online);
    if (estaba_abierto) {
      cerrado.emit(platform::tr("Se perdió la conexión con el servidor."));
    } else {
      cerrado.emit(platform::trf("No se pudo conectar a %s.", {url}));
    }
  }
}

}  // namespace red

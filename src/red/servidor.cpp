#include "red/servidor.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/core/log.h"
#include "platform/core/options.h"
#include "platform/core/text.h"
#include "platform/net/http.h"
#include "platform/net/net.h"
#include "red/version.h"

namespace red {

using platform::fmt;
using platform::Json;
namespace json = platform::json;

bool Conexion::enviar(const Json& m) {
  if (es_bot || !abierta()) return false;
  return enviar_texto(json::dump(m));
}

bool Cubeta::tomar(double ahora, double por_segundo, double maximo) {
  if (fichas < 0.0) {
    fichas = maximo;
    t = ahora;
  }
  fichas = std::min(maximo, fichas + (ahora - t) * por_segundo);
  t = ahora;
  if (fichas < 1.0) return false;
  fichas -= 1.0;
  return true;
}

bool Conexion::enviar_texto(std::string texto) {
  if (es_bot || !abierta()) return false;
  if (ws->send(std::move(texto))) return true;
  if (!lleno_avisado) {
    lleno_avisado = true;
    platform::log("[servidor] ", platform::fmt("Conexión %d: no lee lo que se le envía (búfer de envío lleno); se cierra.", {id}));
  }
  ws->close();
  return false;
}

RedServidor::RedServidor() : servicios(servicios_por_defecto()) {}

RedServidor::~RedServidor() {
  for (auto& c : conexiones)
    if (c->ws) c->ws->on_activity(nullptr);
  proc_.stop();
  tareas_.clear();
  salas.clear();
  tiendas.reset();
  orden_salas.clear();
}

void RedServidor::_log(std::string_view texto) {
  platform::log("[servidor] ", texto);
}

void RedServidor::avisar_partida(Json cuerpo) {
  auto aviso = [](RedServidor* s, Json c) -> platform::Task<void> {
    Json r = co_await s->_cuentas("interno/partida", std::move(c));
    (void)r;
  };
  tareas_.spawn(aviso(this, std::move(cuerpo)));
}

std::string RedServidor::pl_de(const Conexion* c) {
  if (!c || c->pl.empty()) return "";
  return fmt(" [pl=%s]", {c->pl});
}

namespace {

std::string leer_secreto_archivo(const std::string& ruta) {
  if (ruta.empty()) return "";
  std::ifstream f(ruta, std::ios::binary);
  if (!f) return "";
  std::stringstream ss;
  ss << f.rdbuf();
  return platform::trim(ss.str());
}

// Texts from peers become names and log lines: valid UTF-8, at most n code points, no controls,
// escape sequences or direction overrides.
std::string texto_de_par(std::string_view s, std::size_t n) {
  return platform::clean_peer_text(s, n);
}

// Identifiers that name a picture on the receiving side (avatar, frame, card back, playmat).
bool id_seguro(const std::string& s) {
  if (s.empty() || s.size() > 40) return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
      return false;
  return true;
}

// Whether some value of the JSON text sits deeper than PROFUNDIDAD_MAX (a value inside n open
// objects or arrays has depth n). Brackets inside strings do not count; text that is not JSON at
// all is left to the parser to refuse.
bool demasiado_hondo(std::string_view t) {
  int abiertos = 0;
  bool en_texto = false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    char ch = t[i];
    if (en_texto) {
      if (ch == '\\')
        ++i;
      else if (ch == '"')
        en_texto = false;
      continue;
    }
    switch (ch) {
      case '{':
      case '[':
        if (abiertos > PROFUNDIDAD_MAX) return true;
        ++abiertos;
        break;
      case '}':
      case ']':
        --abiertos;
        break;
      case ' ':
      case '\t':
      case '\n':
      case '\r':
      case ',':
      case ':':
        break;
      default:  // a key or a value begins (or goes on) here
        if (abiertos > PROFUNDIDAD_MAX) return true;
        if (ch == '"') en_texto = true;
    }
  }
  return false;
}

}  // namespace

std::optional<Json> leer_mensaje(std::string_view texto) {
  if (texto.find('\0') != std::string_view::npos || demasiado_hondo(texto)) return std::nullopt;
  Json j = Json::parse(texto.begin(), texto.end(), nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded()) return std::nullopt;
  return j;
}

bool RedServidor::id_conocido(std::string_view tipo, const std::string& id) const {
  if (!id_seguro(id)) return false;
  return servicios.id_conocido ? servicios.id_conocido(tipo, id) : true;
}

bool RedServidor::iniciar(int p, const std::string& direccion) {
  platform::net::WsLimits lim;
  lim.max_message = RECEPCION_SERVIDOR;
  lim.max_send_queue = ENVIO_SERVIDOR;
  lim.handshake_timeout = 10.0;
  lim.idle_timeout = 60.0;
  int err = 0;
  if (p < 0 || p > 65535 || !listener_.listen(static_cast<std::uint16_t>(p), lim, direccion, &err)) {
    if (p < 0 || p > 65535) err = 22;
    _log(fmt("No se pudo abrir el puerto %d (error %d).", {p, err}));
    return false;
  }
  puerto = listener_.port();
  this->direccion = direccion;
  _log(fmt("Servidor de Lumarest %s escuchando en el puerto %d.", {version::TEXTO, puerto}));

  namespace opt = platform::options;
  cuentas_url = anfitrion ? std::string() : opt::value("--cuentas");
  if (!cuentas_url.empty() && cuentas_url.back() == '/') cuentas_url.pop_back();
  secreto_ = leer_secreto_archivo(opt::value("--secreto-archivo"));
  if (auto e = platform::env("LUMAREST_SECRETO"); e && !e->empty()) secreto_ = *e;
  if (!cuentas_url.empty())
    _log(fmt("Cuentas oficiales: %s (%s).", {cuentas_url, secreto_.empty() ? "¡SIN SECRETO!" : "con secreto"}));

  bots_activos = !opt::has("--sin-bots");
  clasif_abierta = opt::has("--clasif-abierta");
  productos_prueba = opt::has("--productos-prueba");
  bots_clasif = !opt::has("--sin-bots-clasif");
  if (!anfitrion) tiendas = tiendas_para(*this);  // loads the ranked store

  std::string espera = opt::value("--espera-bot");
  if (!espera.empty()) {
    char* end = nullptr;
    double v = std::strtod(espera.c_str(), &end);
    if (end != espera.c_str() && *end == '\0' && v >= 0.0 && v < 1e6) espera_min = espera_max = v;
  }
  _log(fmt("Rivales del juego (bots): %s.", {bots_activos ? "sí" : "no"}));

  iniciado_ = true;
  proc_ = platform::Loop::get().on_process([this](double dt) { frame(dt); }, true);
  return true;
}

void RedServidor::detener() {
  for (auto& c : conexiones)
    if (c->ws) c->ws->close();
  listener_.stop();
}

void RedServidor::frame(double dt) {
  platform::net::poll();
  reloj += dt;
  t_torneo_ += dt;
  if (t_torneo_ >= 300.0) {
    t_torneo_ = 0.0;
    tareas_.spawn(revisar_torneo());
  }
  t_presencia_ += dt;
  if (t_presencia_ >= 5.0) {
    t_presencia_ = 0.0;
    empujar_presencia();
  }
  aceptar();
  revisar_cola();
  atender_pendientes();
  if (presencia_pendiente_) enviar_presencia();
  repartir();
  if (tiendas) tiendas->frame();
}

void RedServidor::aceptar() {
  for (auto& ws : listener_.take_accepted()) {
    auto c = std::make_shared<Conexion>();
    c->id = ++siguiente_id_;
    c->ws = std::move(ws);
    c->direccion = c->ws->remote_address();
    std::weak_ptr<Conexion> w = c;
    c->ws->on_activity([this, w] {
      auto p = w.lock();
      if (!p || p->con_trabajo) return;
      p->con_trabajo = true;
      con_trabajo_.push_back(std::move(p));
    });
    c->con_trabajo = true;
    con_trabajo_.push_back(c);
    conexiones.push_back(std::move(c));
  }
}

// Only connections with something new are visited, in the order in which their news came, each
// answered at once. Under load the sockets are looked at again every few connections, so that a
// message that arrives meanwhile is served in this same frame rather than after all the others:
// the frame serves as they come, as a server that answers in its read handlers would, up to a
// time budget that leaves room for the rooms and timers.
void RedServidor::atender_pendientes() {
  constexpr int CADA = 16;
  const auto hasta = std::chrono::steady_clock::now() + std::chrono::microseconds(PRESUPUESTO_US);
  int hechos = 0;
  while (!con_trabajo_.empty()) {
    std::vector<ConexionPtr>& lista = en_curso_;
    lista.clear();
    lista.swap(con_trabajo_);
    for (std::size_t i = 0; i < lista.size(); ++i) {
      auto& c = lista[i];
      c->con_trabajo = false;
      atender(c);
      platform::net::flush();  // the whole answer leaves now, in one write
      if (++hechos % CADA == 0) {
        platform::net::poll();
        if (std::chrono::steady_clock::now() > hasta) {
          // Out of time: the rest waits at the head of the next frame's list, and the next frame
          // comes at once.
          con_trabajo_.insert(con_trabajo_.begin(), lista.begin() + static_cast<std::ptrdiff_t>(i) + 1, lista.end());
          lista.clear();
          platform::Loop::get().schedule_frames(otra_vuelta_, 1);
          return;
        }
      }
    }
    lista.clear();
  }
}

// The peer's allowance of messages. Over it messages are dropped unread (a flood costs the loop
// almost nothing), the first drop is logged, and a peer that goes on flooding is let go.
bool RedServidor::admitir_mensaje(Conexion& c) {
  if (c.mensajes.tomar(reloj, mensajes_por_segundo, mensajes_rafaga)) return true;
  if (c.descartados++ == 0)
    _log(fmt("Conexión %d manda demasiados mensajes: se descartan los que pasan del límite.", {c.id}));
  if (c.descartados >= DESCARTES_MAX && c.ws) {
    _log(fmt("Conexión %d cerrada por inundar el servidor.", {c.id}));
    c.ws->close();
  }
  return false;
}

void RedServidor::atender(const ConexionPtr& c) {
  if (!c->vivo) return;
  auto estado = c->ws ? c->ws->state() : platform::net::WsState::Closed;
  if (estado == platform::net::WsState::Open) {
    while (c->vivo && c->abierta()) {
      auto texto = c->ws->receive();
      if (!texto) break;
      if (!admitir_mensaje(*c)) continue;
      auto m = leer_mensaje(*texto);
      if (!m || !m->is_object()) continue;
      despachar(c, *m);
    }
    return;
  }
  if (estado != platform::net::WsState::Closed) return;
  c->vivo = false;
  if (c->contada) {
    c->contada = false;
    --presentes_;
  }
  if (c->mirando) c->mirando->quitar_espectador(*c);
  std::erase(conexiones, c);
  sacar_de_cola(*c);
  if (tiendas) tiendas->cerrada(*c);
  if (c->sala) c->sala->se_fue(*c, "desconexión");
}

void RedServidor::despachar(const ConexionPtr& c, const Json& m) {
  const Json& tv = json::at(m, "t");
  if (!tv.is_string()) return;
  const std::string& t = tv.get_ref<const std::string&>();
  bool registro_t = t.rfind("cal_", 0) == 0;
  if (tiendas && tiendas->atender(c, m)) return;
  if (registro_t) return registro(c, m);
  if (t == "contar") return contar(c, m);
  if (t == "hola") {
    tareas_.spawn(hola(c, m));
    return;
  }
  if (t == "buscar") return buscar(c, m);
  if (t == "cancelar") return cancelar(c);
  if (t == "crear") return crear(c, m);
  if (t == "unir") return unir(c, m);
  if (t == "salir") return salir(c);
  // Ranked queries and the social relay are served elsewhere; never handed to a room.
  static const char* ajenos[] = {"rango", "ranking",  "amigos_estado", "invitar",
                                 "chat",  "espectar", "dejar_mirar",   "en_vivo"};
  for (auto* a : ajenos)
    if (t == a) return;
  if (c->sala) c->sala->mensaje(*c, m);
}

// --- Identification ----------------------------------------------------------------------------

void RedServidor::contar_presente(Conexion& c) {
  if (c.contada || !c.vivo) return;
  c.contada = true;
  ++presentes_;
}

void RedServidor::contar(const ConexionPtr& c, const Json& m) {
  c->observa = true;
  contar_presente(*c);
  std::string token = json::get_str(m, "cuenta");
  // One identification at a time per connection: repeated "contar" frames do not multiply calls.
  if (!cuentas_url.empty() && !token.empty() && c->cuenta_id == 0 && !c->identificando) {
    c->identificando = true;
    tareas_.spawn(identificar_contar(c, token));
  }
  if (!version::compatible(json::get_str(m, "v"), json::at(m, "p")))
    c->enviar(Json{{"t", "version"}, {"servidor", version::TEXTO}});
  c->enviar_texto(texto_presencia());
  c->enviar_texto(texto_salas());
}

platform::Task<void> RedServidor::identificar_contar(ConexionPtr c, std::string token) {
  Json cuerpo = Json::object();
  cuerpo["token"] = token;
  Json r = co_await _cuentas("interno/sesion", std::move(cuerpo));
  c->identificando = false;
  if (!json::get_bool(r, "ok") || !c->vivo || c->cuenta_id != 0) co_return;
  c->token = token;
  c->cuenta_id = json::get_int(r, "id");
  c->nombre = texto_de_par(json::get_str(r, "nombre", c->nombre), 200);
}

platform::Task<void> RedServidor::hola(ConexionPtr c, Json m) {
  c->observa = true;
  contar_presente(*c);
  std::string v = json::get_str(m, "v");
  if (!version::compatible(v, json::at(m, "p"))) {
    c->enviar(Json{{"t", "error"},
                   {"msg", fmt("Versión distinta: el servidor usa la %s y tú la %s. Actualiza el juego.",
                               {version::TEXTO, v.empty() ? std::string("?") : texto_de_par(v, 20)})}});
    co_return;
  }
  std::string nombre = platform::trim(texto_de_par(json::get_str(m, "nombre", "Jugador"), 200));
  nombre = platform::trim(platform::utf8_cut(nombre, 20));
  if (nombre.empty()) nombre = "Jugador";
  c->nombre = nombre;

  if (!cuentas_url.empty()) {
    std::string token = json::get_str(m, "cuenta");
    Json r = Json::object();
    if (!token.empty()) {
      Json cuerpo = Json::object();
      cuerpo["token"] = token;
      r = co_await _cuentas("interno/sesion", std::move(cuerpo));
    }
    if (!c->vivo || !c->abierta()) co_return;
    if (json::get_bool(r, "ok")) {
      c->token = token;
      c->cuenta_id = json::get_int(r, "id");
      c->nombre = texto_de_par(json::get_str(r, "nombre", c->nombre), 200);
    } else if (c->cuenta_id == 0 && (c->nombre == "Jugador" || c->nombre == "Tú")) {
      c->nombre = "Jugador" + std::to_string(rng.randi_range(1000, 9999));
    }
  }

  auto conocido = [this](std::string_view tipo, const std::string& id) { return id_conocido(tipo, id); };
  const Json& perfil = json::at(m, "perfil");
  if (perfil.is_object()) {
    std::string avatar = platform::utf8_cut(json::get_str(perfil, "avatar"), 32);
    std::string marco = platform::utf8_cut(json::get_str(perfil, "marco", "clasico"), 20);
    c->perfil = Json{{"avatar", conocido("avatar", avatar) ? avatar : ""},
                     {"titulo", texto_de_par(json::get_str(perfil, "titulo"), 40)},
                     {"marco", conocido("marco", marco) ? marco : "clasico"}};
  }

  const Json& mazo = json::at(m, "mazo");
  std::string error = probar_mazo(mazo);
  if (!error.empty()) {
    c->enviar(Json{{"t", "error"}, {"msg", error}});
    co_return;
  }
  c->mazo = mazo;
  // Pictures are named by id on the other side: only plain ids travel on.
  if (c->mazo.contains("dorso") && !conocido("dorso", json::get_str(c->mazo, "dorso"))) c->mazo.erase("dorso");
  if (c->mazo.contains("playmat")) {
    Json& pm = c->mazo["playmat"];
    if (!pm.is_object() || !conocido("playmat", json::get_str(pm, "id"))) c->mazo["playmat"] = Json{{"id", "clasico"}};
  }

  c->llave = platform::utf8_cut(platform::utf8_sanitize(json::get_str(m, "llave")), 80);
  std::string pl;
  for (char ch : texto_de_par(json::get_str(m, "pl"), 200))
    if (ch != ' ') pl += ch;
  c->pl = platform::utf8_cut(pl, 40);

  c->listo = true;
  c->enviar(Json{{"t", "bienvenido"}, {"v", version::TEXTO}, {"clasif_abierta", clasif_abierta}});
  if (tiendas) tiendas->bienvenido(c);
}

platform::Task<Json> RedServidor::_cuentas(std::string ruta, Json cuerpo) {
  Json fallo = Json::object();
  fallo["ok"] = false;
  if (cuentas_url.empty()) co_return fallo;
  if (!cuerpo.is_object()) cuerpo = Json::object();
  cuerpo["secreto"] = secreto_;
  auto r = co_await platform::net::http_post_json(cuentas_url + "/" + ruta, json::dump(cuerpo), 10.0);
  if (!r.ok) co_return fallo;
  auto j = json::parse(r.body, 64);
  if (!j || !j->is_object()) co_return fallo;
  co_return std::move(*j);
}

platform::Task<void> RedServidor::revisar_torneo() {
  if (cuentas_url.empty()) co_return;
  Json r = co_await _cuentas("torneo", Json::object());
  if (!r.contains("activo")) co_return;
  bool v = json::as_bool(r["activo"], torneo_activo);
  if (v != torneo_activo) _log(fmt("Reto del fin de semana: %s.", {v ? "ABIERTO" : "cerrado"}));
  torneo_activo = v;
}

// --- Registries ----------------------------------------------------------------------------------

void RedServidor::registro(const ConexionPtr& c, const Json& m) {
  std::erase_if(c->pedidos_cal, [&](double t) { return reloj - t > 60.0; });
  if (c->pedidos_cal.size() >= 30) {
    c->enviar(
        Json{{"t", "cal_error"}, {"pid", json::get_int(m, "pid")}, {"msg", "Demasiados pedidos: espera un momento."}});
    return;
  }
  c->pedidos_cal.push_back(reloj);
  if (anfitrion) {
    c->enviar(Json{{"t", "cal_error"}, {"pid", json::get_int(m, "pid")}, {"msg", "Este servidor no guarda cartas."}});
    return;
  }
  if (servicios.registros) tareas_.spawn(responder_registro(c, m));
}

platform::Task<void> RedServidor::responder_registro(ConexionPtr c, Json m) {
  if (json::get_str(m, "t") != "cal_premio") m.erase("lugar");  // a card's place comes only from the accounts
  Json r = co_await servicios.registros(c, std::move(m));
  if (c->vivo && r.is_object()) c->enviar(r);
}

// --- Presence ------------------------------------------------------------------------------------

// `n` is kept as connections come and go; who is playing is counted over the rooms, far fewer.
int RedServidor::jugando() const {
  int n = 0;
  for (auto& [cod, s] : salas) {
    if (!s->empezada || s->terminada) continue;
    for (auto& j : s->jugadores)
      if (j && j->vivo && j->contada) ++n;
  }
  return n;
}

Json RedServidor::presencia() const {
  return Json{
      {"t", "online"}, {"n", presentes_}, {"jugando", jugando()}, {"buscando", static_cast<int>(cola_busqueda.size())}};
}

const std::string& RedServidor::texto_presencia() {
  // Made again only when one of its numbers has changed; written as the tree of presencia()
  // would be, without building one.
  const int cifras[3] = {presentes_, jugando(), static_cast<int>(cola_busqueda.size())};
  if (texto_presencia_.empty() || !std::equal(cifras, cifras + 3, cifras_presencia_)) {
    std::copy(cifras, cifras + 3, cifras_presencia_);
    std::string& t = texto_presencia_;
    t = "{\"t\":\"online\",\"n\":";
    t += std::to_string(cifras[0]);
    t += ",\"jugando\":";
    t += std::to_string(cifras[1]);
    t += ",\"buscando\":";
    t += std::to_string(cifras[2]);
    t += '}';
  }
  return texto_presencia_;
}

void RedServidor::empujar_presencia() {
  presencia_pendiente_ = true;
}

void RedServidor::enviar_presencia() {
  presencia_pendiente_ = false;
  const std::string& texto = texto_presencia();  // the record as it stands now
  if (texto == ultima_presencia_) return;
  ultima_presencia_ = texto;
  marcar_observadores(&Conexion::debe_presencia);
}

void RedServidor::marcar_observadores(bool Conexion::*debe) {
  for (auto& c : conexiones)
    if (recibe_avisos(*c)) {
      (*c).*debe = true;
      reparto_pendiente_ = true;
    }
}

bool RedServidor::recibe_avisos(const Conexion& c) {
  return c.vivo && c.observa && !c.sala && c.abierta();
}

// Thousands of idle observers each cost a socket write per push, which in one frame would stall
// every room. So each frame writes at most `reparto_por_frame` of them, going round the list from
// where the last frame stopped; whoever has not been reached when the record changes again gets
// only the newest one. Whoever took a seat or left in the meantime gets nothing, as if the push had
// happened at once.
void RedServidor::repartir() {
  if (!reparto_pendiente_) return;
  reparto_pendiente_ = false;
  const std::size_t n = conexiones.size();
  int cupo = std::max(1, reparto_por_frame);
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t i = (cursor_reparto_ + k) % n;
    Conexion& c = *conexiones[i];
    if (!c.debe_presencia && !c.debe_salas) continue;
    if (cupo <= 0) {
      // The rest go in the next frame, which comes at once even when nothing else is due.
      cursor_reparto_ = i;
      reparto_pendiente_ = true;
      platform::Loop::get().schedule_frames(otra_vuelta_, 1);
      return;
    }
    if (recibe_avisos(c)) {
      if (c.debe_presencia && c.enviar_texto(ultima_presencia_)) --cupo;
      if (c.debe_salas && c.enviar_texto(texto_salas_.texto)) --cupo;
    }
    c.debe_presencia = c.debe_salas = false;
  }
  cursor_reparto_ = 0;
}

}  // namespace red

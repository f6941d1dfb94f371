// The server's stores wired to the server node: the ranked ladder ("rango", "ranking", divisions
// for pairing), the social relay (which sees connections and rooms through Mundo) and the
// registries of graded cards and sealed products.
#include <filesystem>

#include "platform/core/paths.h"
#include "platform/core/task.h"
#include "red/servidor.h"
#include "red/stores/clasificatoria_srv.h"
#include "red/stores/registros.h"
#include "red/stores/social.h"

namespace red {

using platform::Json;
namespace json = platform::json;

namespace {

// Links the node and the stores in both directions: the node calls in through Tiendas, and Social
// calls back through Mundo to look up connections and rooms or to send. Registry, social and
// challenge work runs as tasks in `tareas_`, while ladder calls answer at once. The relay names
// connections by id and each call looks the id up anew, so one that has closed simply finds
// nothing.
class TiendasSrv final : public Tiendas, public tiendas::Mundo {
 public:
  // `config()` reads `productos_prueba` and the accounts address here, once, so the server must
  // have both set before this object is made; `clasif_abierta` is read at each use instead.
  explicit TiendasSrv(RedServidor& s)
      : s_(s),
        clasif_(carpeta() + "/clasificatoria.json"),
        registros_(config()),
        social_(*this, [this] { return ahora_ms(); }) {
    clasif_.cargar();
  }
  // Ends pending tasks while the stores they work on still exist.
  ~TiendasSrv() override { tareas_.clear(); }

  // True means the message was taken, even when no reply goes out; false leaves it to the caller.
  bool atender(const ConexionPtr& c, const Json& m) override {
    std::string t = json::get_str(m, "t");
    if (t.rfind("cal_", 0) == 0) {
      tareas_.spawn(registro(c, m));
      return true;
    }
    if (t == "rango" || t == "ranking") {
      if (auto r = clasif_.atender(c->cuenta_id, c->nombre, m, s_.clasif_abierta)) c->enviar(*r);
      return true;
    }
    if (tiendas::Social::es_social(t)) {
      tareas_.spawn(social_.atender(c->id, m));
      return true;
    }
    return false;
  }
  void bienvenido(const ConexionPtr& c) override {
    if (c->cuenta_id > 0) c->enviar(clasif_.rango(c->cuenta_id, c->nombre, s_.clasif_abierta));
  }
  // Tasks already running for this connection go on; they check that it is still live before they
  // send.
  void cerrada(const red::Conexion& c) override {
    social_.olvidar(c.id);
    registros_.olvidar(c.id);
  }
  int division(const red::Conexion& c) override {
    return c.cuenta_id > 0 ? clasif_.division(c.cuenta_id, c.nombre) : 0;
  }

  // The index is the seat throughout, so an empty seat keeps its place with `presente` false and
  // the winner's number still fits. A player whose connection has closed is still handed to the
  // ladder; only the reply is withheld.
  void partida_clasif(red::Sala& sala, int ganador) override {
    std::vector<tiendas::TiendaClasif::Asiento> asientos(2);
    for (int i = 0; i < 2; ++i) {
      const auto& j = sala.jugadores[i];
      asientos[i].presente = j != nullptr;
      if (!j) continue;
      asientos[i].cuenta = j->cuenta_id;
      asientos[i].nombre = j->nombre;
      asientos[i].es_bot = j->es_bot;
    }
    auto rangos = clasif_.aplicar(asientos, ganador, s_.clasif_abierta);
    for (std::size_t i = 0; i < rangos.size() && i < 2; ++i) {
      const auto& j = sala.jugadores[i];
      if (rangos[i] && j && j->vivo && !j->es_bot) j->enviar(*rangos[i]);
    }
  }
  // Each seat reports on its own. With `ganador` 1, seat 0 reports no win and seat 1 a win; a
  // value that is neither 0 nor 1 reports no win for both.
  void partida_torneo(red::Sala& sala, int ganador, const std::string& motivo, int rondas) override {
    if (s_.cuentas_url.empty()) return;
    for (int i = 0; i < 2; ++i) {
      const auto& j = sala.jugadores[i];
      if (!j || j->es_bot || j->token.empty()) continue;
      tareas_.spawn(torneo(j, ganador == i, motivo, rondas));
    }
  }
  void frame() override { clasif_.reintentar(); }

  Json carta_calificada(const std::string& codigo, const std::string& llave) override {
    return registros_.cartas().publica(codigo, llave);
  }

  // --- What the relay sees of the server ---
  std::vector<Mundo::Conexion> conexiones() const override {
    std::vector<Mundo::Conexion> v;
    for (auto& c : s_.conexiones)
      if (c->vivo) v.push_back(vista(*c));
    return v;
  }
  std::optional<Mundo::Conexion> conexion(int id) const override {
    if (auto c = buscar(id)) return vista(*c);
    return std::nullopt;
  }
  std::vector<Mundo::Sala> salas() const override {
    std::vector<Mundo::Sala> v;
    for (auto& cod : s_.orden_salas)
      if (auto it = s_.salas.find(cod); it != s_.salas.end()) v.push_back(vista(*it->second));
    return v;
  }
  std::optional<Mundo::Sala> sala(const std::string& codigo) const override {
    auto it = s_.salas.find(codigo);
    if (it == s_.salas.end()) return std::nullopt;
    return vista(*it->second);
  }
  void enviar(int conexion, const Json& m) override {
    if (auto c = buscar(conexion)) c->enviar(m);
  }
  bool hay_cuentas() const override { return !s_.cuentas_url.empty(); }
  platform::Task<Json> cuentas(std::string ruta, Json cuerpo) override {
    return s_._cuentas(std::move(ruta), std::move(cuerpo));
  }
  // Gives 0 when the connection is not live or the room does not exist, otherwise the room's own
  // answer.
  int agregar_espectador(int conexion, const std::string& codigo, int asiento) override {
    auto c = buscar(conexion);
    auto it = s_.salas.find(codigo);
    if (!c || it == s_.salas.end()) return 0;
    return it->second->agregar_espectador(c, asiento);
  }
  void quitar_espectador(int conexion) override {
    if (auto c = buscar(conexion); c && c->mirando) c->mirando->quitar_espectador(*c);
  }

 private:
  // Touches no members, as it runs in the initialiser list before the stores exist. The error_code
  // form keeps a failed creation from throwing; the path is returned either way.
  static std::string carpeta() {
    std::string d = platform::paths::user_dir();
    std::error_code ec;
    std::filesystem::create_directories(d, ec);
    return d;
  }
  tiendas::Registros::Config config() {
    tiendas::Registros::Config cfg;
    cfg.carpeta = carpeta();
    cfg.productos_prueba = s_.productos_prueba;
    if (!s_.cuentas_url.empty())
      cfg.cuentas = [this](std::string ruta, Json cuerpo) { return s_._cuentas(std::move(ruta), std::move(cuerpo)); };
    cfg.ahora_ms = [this] { return ahora_ms(); };
    return cfg;
  }
  // The server clock in whole milliseconds, with the fraction cut: 2.0625 gives 2062.
  std::int64_t ahora_ms() const { return static_cast<std::int64_t>(s_.reloj * 1000.0); }

  ConexionPtr buscar(int id) const {
    for (auto& c : s_.conexiones)
      if (c->id == id && c->vivo) return c;
    return nullptr;
  }
  Mundo::Conexion vista(const red::Conexion& c) const {
    Mundo::Conexion v;
    v.id = c.id;
    v.cuenta = c.cuenta_id;
    v.nombre = c.nombre;
    v.vivo = c.vivo;
    v.en_cola = s_.esta_en_cola(c);
    v.sala = c.sala ? c.sala->codigo : "";
    v.asiento = c.asiento;
    v.mirando = c.mirando ? c.mirando->codigo : "";
    return v;
  }
  static Mundo::Sala vista(const red::Sala& s) {
    Mundo::Sala v;
    v.codigo = s.codigo;
    v.publica = s.publica;
    v.clasif = s.clasif;
    v.empezada = s.empezada;
    v.terminada = s.terminada;
    v.motor = s.tiene_motor();
    v.ronda = s.ronda();
    for (int i = 0; i < 2; ++i) {
      v.ocupado[i] = s.jugadores[i] != nullptr;
      if (s.jugadores[i]) {
        v.nombres[i] = s.jugadores[i]->nombre;
        v.cuentas[i] = s.jugadores[i]->cuenta_id;
      }
    }
    v.espectadores = static_cast<int>(s.espectadores.size());
    return v;
  }
  // Both parameters are taken by value because the coroutine may resume after the caller's
  // references have ended.
  platform::Task<void> registro(ConexionPtr c, Json m) {
    std::weak_ptr<red::Conexion> w = c;
    tiendas::Registros::Remitente r;
    r.id = c->id;
    r.nombre = c->nombre;
    r.token = c->token;
    // Holds the connection weakly, so keeping the sender's data does not keep the connection in
    // memory.
    r.vivo = [w] {
      auto p = w.lock();
      return p && p->vivo;
    };
    Json res = co_await registros_.atender(std::move(r), std::move(m));
    // The connection can close during the wait, so `vivo` is checked again here.
    if (!res.is_null() && c->vivo) c->enviar(res);
  }

  // Copies what the report needs, then lets go of the connection, so a slow answer does not keep a
  // closed one in memory. The report does not depend on the player staying; only the reply does.
  platform::Task<void> torneo(ConexionPtr c, bool gano, std::string motivo, int rondas) {
    std::weak_ptr<red::Conexion> w = c;
    std::string token = c->token, nombre = c->nombre;
    c.reset();
    auto r = co_await tiendas::resultado_torneo(
        [this](std::string ruta, Json cuerpo) { return s_._cuentas(std::move(ruta), std::move(cuerpo)); },
        std::move(token), std::move(nombre), gano, std::move(motivo), rondas);
    auto p = w.lock();
    if (r && p && p->vivo) p->enviar(*r);
  }

  // The order matters: `s_` comes first because the initialisers of the stores read it, and
  // `tareas_` last, so it is destroyed before them.
  RedServidor& s_;
  tiendas::TiendaClasif clasif_;
  tiendas::Registros registros_;
  tiendas::Social social_;
  platform::TaskScope tareas_;
};

}  // namespace

// The result keeps a reference to `s`, which must outlive it.
std::unique_ptr<Tiendas> tiendas_para(RedServidor& s) {
  return std::make_unique<TiendasSrv>(s);
}

}  // namespace red

// The game server node: listener and connections, identification through the accounts service,
// dispatch of messages, presence, and the lobby (search queue, pairing, bot fill, private rooms).
//
// Everything runs in the frame loop: the node polls its listener and sockets once per frame and
// handlers that call the accounts service wait in coroutines owned by the node. Nothing that a
// client sends is trusted: frames are bounded, parsed with a depth limit, read with typed getters,
// and refused silently when they do not fit.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/json.h"
#include "platform/core/loop.h"
#include "platform/core/rng.h"
#include "platform/core/task.h"
#include "platform/net/websocket.h"
#include "red/conexion.h"
#include "red/sala.h"

namespace red {

inline constexpr int PUERTO = 7777;
inline constexpr double ESPERA_MAX = 100.0;
inline constexpr std::string_view LETRAS = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
inline constexpr int MAX_DIFICILES = 3;
inline constexpr double PROB_DIFICIL = 0.3;

// Buffer sizes of a server-side connection.
inline constexpr std::size_t RECEPCION_SERVIDOR = 1u << 20;
inline constexpr std::size_t ENVIO_SERVIDOR = 4u << 20;
// Deepest JSON nesting accepted in a frame.
inline constexpr int PROFUNDIDAD_MAX = 32;
// Pushes to every observer (presence, the room list) written per frame at most: few enough that
// the requests arriving meanwhile are answered in the next frame, not after a push to everybody.
inline constexpr int REPARTO_POR_FRAME = 64;
// Time one frame spends at most serving connections with news (microseconds).
inline constexpr int PRESUPUESTO_US = 4000;
// Messages one connection may send: a burst, and then this many a second; more are dropped (one
// log line), and a connection that keeps flooding is closed.
inline constexpr double MENSAJES_RAFAGA = 120.0;
inline constexpr double MENSAJES_POR_SEGUNDO = 40.0;
inline constexpr long DESCARTES_MAX = 2000;
// Attempts to join a room by code ("unir"), per connection and per address, so that waiting
// private rooms cannot be found by trying codes.
inline constexpr double UNIR_RAFAGA = 6.0;
inline constexpr double UNIR_POR_SEGUNDO = 0.2;
inline constexpr double UNIR_DIRECCION_RAFAGA = 20.0;
inline constexpr double UNIR_DIRECCION_POR_SEGUNDO = 0.5;

// What the lobby needs from the rules, the bots and the ladder. Each has a stand-in that keeps the
// server usable until the real one is plugged in.
struct ServiciosJuego {
  // Deck rules: "" when the deck {adalid, dominio, basicas, elites} passes, else the error text.
  // The stand-in knows no catalogue, so every card is unknown to it.
  std::function<std::string(const platform::Json& deck)> reglas_mazo;
  std::function<std::string(const std::vector<std::string>& ocupados)> nombre_bot;
  std::function<platform::Json()> perfil_bot;
  std::function<platform::Json(bool dificil)> mazo_bot;
  // Ranked ladder: the division of an account, whether two divisions may meet, the pairing
  // priority, the division a bot shows and the level of a bot of that division.
  std::function<int(std::int64_t cuenta)> division;
  std::function<bool(int a, int b)> pueden_jugar;
  std::function<int(int a, int b)> prioridad;
  std::function<int(int d)> division_bot;
  std::function<int(int d)> nivel_bot;
  // Makes an empty room; the stand-in holds seats and runs no match.
  std::function<std::unique_ptr<Sala>(RedServidor&)> nueva_sala;
  // Whether a picture id sent by a peer ("avatar", "marco", "dorso", "playmat") is a known one.
  // The stand-in accepts plain ids (letters, digits, "_" and "-").
  std::function<bool(std::string_view tipo, const std::string& id)> id_conocido;
  // Registry requests ("cal_…" after the rate limit): the answer to send, or null for none.
  std::function<platform::Task<platform::Json>(ConexionPtr, platform::Json)> registros;
};

// A peer's message read as JSON: nullopt when it is not JSON, holds a NUL byte or nests deeper than
// PROFUNDIDAD_MAX (the refusals of platform::json::parse with that limit).
std::optional<platform::Json> leer_mensaje(std::string_view texto);

// The services of the layers this build has (rules, bots and profile tables when present).
ServiciosJuego servicios_por_defecto();

// The stores beside the server: ranked ladder, social relay and registries.
class Tiendas {
 public:
  virtual ~Tiendas() = default;
  // Serves the message when its type belongs to the stores; false otherwise.
  virtual bool atender(const ConexionPtr& c, const platform::Json& m) = 0;
  // After an accepted hello ("rango" for an account).
  virtual void bienvenido(const ConexionPtr& c) = 0;
  virtual void cerrada(const Conexion& c) = 0;
  // The ranked division of a connection's account (0 for a guest).
  virtual int division(const Conexion& c) = 0;
  // The graded-card registry's public view of a code for a key ({} when unknown).
  virtual platform::Json carta_calificada(const std::string& codigo, const std::string& llave) = 0;
  // A ranked match ended with seat `ganador` winning: the ladder applies it and each live seat
  // gets its "rango".
  virtual void partida_clasif(Sala& s, int ganador) { (void)s, (void)ganador; }
  // A weekend-challenge match ended: each seat with an account token gets its "torneo_res" once
  // the accounts service has answered.
  virtual void partida_torneo(Sala& s, int ganador, const std::string& motivo, int rondas) {
    (void)s, (void)ganador, (void)motivo, (void)rondas;
  }
  // The work of one frame (a pending write of the ladder is retried).
  virtual void frame() {}
};
// The stores of this build, or none when they are not built.
std::unique_ptr<Tiendas> tiendas_para(RedServidor& s);

class RedServidor {
 public:
  RedServidor();
  ~RedServidor();
  RedServidor(const RedServidor&) = delete;
  RedServidor& operator=(const RedServidor&) = delete;

  // Listens on the port and reads the options; false (after a log line) when it cannot listen.
  bool iniciar(int p = PUERTO, const std::string& direccion = "0.0.0.0");
  void detener();
  // The work of one frame (the node runs it from the loop by itself once started).
  void frame(double dt);

  // POST to the accounts service; any failure reads as {"ok": false}.
  platform::Task<platform::Json> _cuentas(std::string ruta, platform::Json cuerpo);
  void _log(std::string_view texto);
  // Reports a finished match to the accounts service ("interno/partida") without waiting.
  void avisar_partida(platform::Json cuerpo);
  static std::string pl_de(const Conexion* c);

  // Lobby and rooms.
  std::string _codigo_nuevo();
  Sala& registrar_sala(std::unique_ptr<Sala> s);
  void cerrar_sala(Sala& s);
  platform::Json _paquete_salas() const;
  void _enviar_salas();
  platform::Json presencia() const;
  // The texts of the presence record and the rooms list as they stand: the record made again only
  // when one of its numbers changes, the list at most once a frame.
  const std::string& texto_presencia();
  const std::string& texto_salas();
  // Pushes presence from the end of the current frame (several changes in one frame push once).
  void empujar_presencia();
  int _dificiles_activos() const;
  // Graded copies that a seat's deck shows in a match: copy key ("id|b", "id|e") -> list of
  // [grade, version], best first, at most one per copy. `tabla`: card id -> card record.
  platform::Json notas_de(const Conexion& c, const platform::Json& mazo, const platform::Json& tabla);
  std::vector<std::string> nombres_en_uso() const;
  // A picture id sent by a peer: a plain id that the known tables hold ("avatar", "marco",
  // "dorso", "playmat", "adalid").
  bool id_conocido(std::string_view tipo, const std::string& id) const;

  // A game a player hosts from the client (set before iniciar): no accounts service, no stores
  // (ranked ladder, social relay, registries); every player is a guest.
  bool anfitrion = false;

  // State (read by rooms and tests).
  int puerto = 0;
  std::string direccion;  // the address it listens on
  std::vector<ConexionPtr> conexiones;
  std::map<std::string, std::unique_ptr<Sala>> salas;
  std::vector<std::string> orden_salas;  // codes in order of registration
  std::deque<ConexionPtr> cola_busqueda;
  std::string cuentas_url;
  bool bots_activos = true;
  bool bots_clasif = true;
  bool clasif_abierta = false;
  bool productos_prueba = false;
  double espera_min = 7.0, espera_max = 12.0;
  bool torneo_activo = false;
  double demora_bots = 1.0;
  double espera_decision = ESPERA_MAX;  // seconds a seat has for one decision
  double reloj = 0.0;  // the server's clock in seconds
  int reparto_por_frame = REPARTO_POR_FRAME;
  double mensajes_rafaga = MENSAJES_RAFAGA, mensajes_por_segundo = MENSAJES_POR_SEGUNDO;
  ServiciosJuego servicios;
  std::unique_ptr<Tiendas> tiendas;  // made at start
  platform::Rng rng;

  bool tiene_secreto() const { return !secreto_.empty(); }
  bool esta_en_cola(const Conexion& c) const { return en_cola(c); }

 private:
  void aceptar();
  void revisar_cola();
  void atender(const ConexionPtr& c);
  void atender_pendientes();
  bool admitir_mensaje(Conexion& c);
  bool admitir_union(Conexion& c);
  void contar_presente(Conexion& c);
  void despachar(const ConexionPtr& c, const platform::Json& m);
  void contar(const ConexionPtr& c, const platform::Json& m);
  platform::Task<void> identificar_contar(ConexionPtr c, std::string token);
  platform::Task<void> hola(ConexionPtr c, platform::Json m);
  platform::Task<void> revisar_torneo();
  void registro(const ConexionPtr& c, const platform::Json& m);
  platform::Task<void> responder_registro(ConexionPtr c, platform::Json m);
  std::string probar_mazo(const platform::Json& mazo) const;

  void buscar(const ConexionPtr& c, const platform::Json& m);
  void cancelar(const ConexionPtr& c);
  void emparejar(const ConexionPtr& s);
  void sala_con_bot(const ConexionPtr& s);
  void crear(const ConexionPtr& c, const platform::Json& m);
  void unir(const ConexionPtr& c, const platform::Json& m);
  void salir(const ConexionPtr& c);
  void sacar_de_cola(const Conexion& c);
  bool en_cola(const Conexion& c) const;
  int division_de(const Conexion& c);
  std::unique_ptr<Sala> sala_nueva();
  void enviar_salas_a(Conexion& c);
  static bool en_lista(const Sala& s);  // a room the rooms list shows

  platform::net::WsListener listener_;
  platform::Loop::Process proc_;
  platform::TaskScope tareas_;
  int siguiente_id_ = 0;
  double t_presencia_ = 0.0;
  std::string ultima_presencia_;
  bool presencia_pendiente_ = false;
  void enviar_presencia();
  static bool recibe_avisos(const Conexion& c);
  // Marks every observer due the push that `debe` names; `repartir` sends them a slice a frame.
  void marcar_observadores(bool Conexion::*debe);
  void repartir();
  // A text made at most once a frame (or again once forgotten).
  struct TextoDelFrame {
    std::string texto;
    std::uint64_t frame = 0;
    template <class F>
    const std::string& de(F hacer) {
      std::uint64_t f = platform::Loop::get().frame() + 1;
      if (frame != f) texto = hacer(), frame = f;
      return texto;
    }
    void olvidar() { frame = 0; }
  };
  TextoDelFrame texto_salas_;
  std::string texto_presencia_;
  int cifras_presencia_[3] = {};  // the numbers texto_presencia_ was made from
  int jugando() const;  // live counted players in rooms whose match is under way
  int presentes_ = 0;  // live connections that sent "contar" or "hola"
  std::vector<ConexionPtr> con_trabajo_;  // connections with something new since the last frame
  std::vector<ConexionPtr> en_curso_;      // the list being served (kept to spare allocations)
  platform::WaitNode otra_vuelta_;         // asks for the next frame at once when work is left
  std::map<std::string, Cubeta> uniones_por_direccion_;
  bool reparto_pendiente_ = false;
  std::size_t cursor_reparto_ = 0;
  double t_torneo_ = 9999.0;
  std::string secreto_;  // never logged
  bool iniciado_ = false;
};

}  // namespace red

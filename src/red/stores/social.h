// The social relay of the game server: friends' presence, invitations to a private room, short
// chat between friends, the list of live public matches, and watching a match.
//
// The relay keeps only its own state (the friendship cache and each connection's recent chat
// times); it sees connections and rooms through `Mundo`, which the server node implements, and
// sends its answers through it. Friendships come from the accounts service only.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/json.h"
#include "platform/core/task.h"
#include "red/stores/archivo.h"

namespace red::tiendas {

// Times in a sliding window: at most `max` within the last `ventana` units.
class Ventana {
 public:
  Ventana(std::size_t max, std::int64_t ventana) : max_(max), ventana_(ventana) {}
  // Drops old times; false (and not counted) when the window is full, else counts `ahora`.
  bool admitir(std::int64_t ahora);
  std::size_t cuenta() const { return tiempos_.size(); }

 private:
  std::size_t max_;
  std::int64_t ventana_;
  std::deque<std::int64_t> tiempos_;
};

// What the relay sees of the server.
class Mundo {
 public:
  struct Conexion {
    int id = 0;
    std::int64_t cuenta = 0;  // 0: a guest
    std::string nombre;
    bool vivo = true;
    bool en_cola = false;
    std::string sala;     // code of the room where it holds a seat, empty for none
    int asiento = -1;     // that seat
    std::string mirando;  // code of the room it watches, empty for none
  };
  struct Sala {
    std::string codigo;
    bool publica = false, clasif = false, empezada = false, terminada = false;
    bool motor = false;  // the match engine exists
    int ronda = 0;
    std::array<bool, 2> ocupado{};
    std::array<std::string, 2> nombres;
    std::array<std::int64_t, 2> cuentas{};
    int espectadores = 0;
  };
  virtual ~Mundo() = default;
  virtual std::vector<Conexion> conexiones() const = 0;  // live ones, in order of arrival
  virtual std::optional<Conexion> conexion(int id) const = 0;
  virtual std::vector<Sala> salas() const = 0;  // in order of registration
  virtual std::optional<Sala> sala(const std::string& codigo) const = 0;
  virtual void enviar(int conexion, const Json& m) = 0;
  virtual bool hay_cuentas() const = 0;
  // POST to the accounts service; any failure reads as {"ok": false}.
  virtual platform::Task<Json> cuentas(std::string ruta, Json cuerpo) = 0;
  // The room takes the connection as a spectator from that seat's side (it sends "esp_inicio",
  // the snapshot and the new count) and gives the number of spectators.
  virtual int agregar_espectador(int conexion, const std::string& codigo, int asiento) = 0;
  // The watched room (if it still exists) lets the connection go; it watches nothing after.
  virtual void quitar_espectador(int conexion) = 0;
};

class Social {
 public:
  static constexpr std::size_t MAX_IDS = 300;
  static constexpr std::size_t MAX_CHAT = 240;
  static constexpr std::size_t CHAT_RAFAGA = 6;
  static constexpr std::int64_t CHAT_VENTANA_MS = 5000;
  static constexpr std::int64_t AMISTAD_MS = 600000;
  static constexpr std::size_t MAX_EN_VIVO = 30;

  // `ahora_ms`: a monotonic clock in milliseconds; `reloj`: Unix seconds for chat times.
  Social(Mundo& mundo, std::function<std::int64_t()> ahora_ms, Reloj reloj = reloj_del_sistema());

  // Serves "amigos_estado", "invitar", "chat", "espectar", "dejar_mirar" and "en_vivo" from a
  // connection; the answers go out through the world. Other types are ignored.
  platform::Task<void> atender(int conexion, Json m);
  static bool es_social(const std::string& tipo);

  Json amigos_estado(const Json& ids) const;
  Json en_vivo() const;
  platform::Task<void> invitar(int conexion, std::int64_t a);
  platform::Task<void> chat(int conexion, std::int64_t a, std::string txt);
  platform::Task<void> espectar(int conexion, std::string codigo, std::int64_t amigo);
  void dejar_mirar(int conexion);
  // A closed connection: forget its chat times.
  void olvidar(int conexion);

  static std::string limpiar_chat(const std::string& txt);

 private:
  platform::Task<bool> son_amigos(std::int64_t a, std::int64_t b, bool con_cache);
  void responder(int conexion, Json m) { mundo_.enviar(conexion, m); }

  struct Amistad {
    bool amigos = false;
    std::int64_t hasta = 0;
  };
  Mundo& mundo_;
  std::function<std::int64_t()> ahora_ms_;
  Reloj reloj_;
  std::map<std::string, Amistad> amistades_;
  std::map<int, Ventana> chats_;
};

}  // namespace red::tiendas

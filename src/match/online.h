// The online match client: in an online match the rules engine runs on the game server, and the
// match screen keeps a display copy of the match (a `Game` that is never run). The client applies
// the per-seat snapshots to it, replays the server's log lines, events, staged effects and battles
// through the table's own pacer, answers the server's decision requests ("pide") with the screen's
// controller operations, and closes with the ranked and challenge result panels and the end
// screen. Without decisions, the same client serves a spectator.
//
// A request stays open (`Main::red_pidiendo`) until the player answers; the answer is sent only if
// the request is still open then. The room stops waiting when it decided by itself, the match
// ended or the connection closed: as soon as the queue holds another message of the match (a newer
// request, a snapshot, the end) or the connection is no longer open, the open decision is released
// (its dialog or picker closes at once) and no answer goes out. The messages queued before the end
// are applied before it, so the end screen and the missions see the final state. The loop ends on
// every state of the connection but open.
//
// The connection is `EnlaceRed`, over the client node `red::RedCliente` in the program; tests give
// a queue of their own through `fabrica_enlace`.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/game.h"
#include "match/capas.h"
#include "match/nombre_propio.h"
#include "platform/core/json.h"
#include "platform/core/signal.h"
#include "platform/core/task.h"
#include "platform/ui/label.h"
#include "red/instantanea.h"

namespace match {

class Main;
using platform::Json;
using platform::Task;

inline constexpr double ESPERA_RANGO = 4.0;
inline constexpr double ESPERA_TORNEO = 6.0;
inline constexpr std::size_t MAX_CHAT_PARTIDA = 140;

// A log line the server's rules wrote in Spanish, in the player's language: the player's own
// name (`mi_nombre`, empty for a spectator, whose lines keep the names they carry) becomes the
// rules' "Tú", then the line and its values are read in the catalogue.
// `nombres` are the players' names as the table shows them: a value that is one stays as written.
std::string linea_del_servidor(const std::string& linea, const std::string& mi_nombre,
                               const std::vector<std::string>& nombres = {});
// A die's reason or rule from the server, as the table shows it: read like a log line, then
// spoken to the player where they are its subject ("On a 5 or 6, you lose 1 Life").
std::string dado_del_servidor(const std::string& texto, const std::string& mi_nombre,
                              const std::vector<std::string>& nombres = {});

// The one connection of an online match.
class EnlaceRed {
 public:
  virtual ~EnlaceRed() = default;
  // False once the client node is gone.
  virtual bool existe() const = 0;
  // Received messages waiting, oldest first.
  virtual std::deque<Json>& cola() = 0;
  // "nada", "conectando", "abierto" or "cerrado".
  virtual std::string estado() const = 0;
  virtual void enviar(const Json& m) = 0;
  virtual void cerrar() = 0;
  // Every received message, queued or not (null when the node is gone).
  virtual platform::Signal<Json>* mensaje() = 0;
};
// The connection over the program's client node, or null when there is none.
std::unique_ptr<EnlaceRed> enlace_cliente();
// What the next online start uses to get its connection (the client node by default).
std::function<std::unique_ptr<EnlaceRed>()>& fabrica_enlace();

// The server's records as the engine's: an event from its type name and decoded details, a staged
// effect from its kind and decoded arguments (nothing for an unknown name or a wrong shape).
std::optional<engine::Event> evento_de(const std::string& tipo, const Json& d);
std::optional<engine::Fx> fx_de(const std::string& k, const Json& a, const Json& b);
// An action record with its cards as markers, as an answer carries it.
Json accion_json(const engine::Action& a);

// Adds to the profile's earned titles every text of a list that is not there yet; saves once when
// one was added. Anything but a non-empty list does nothing.
void guardar_titulos(const Json& tits);

class PartidaRed {
 public:
  PartidaRed(Main& m, std::unique_ptr<EnlaceRed> red);
  ~PartidaRed();

  Main& m;
  std::unique_ptr<EnlaceRed> red;
  red::Estado red_est;
  std::optional<NombrePropio> red_regex;
  ui::Weak<ui::Label> _esp_ojo;
  int espectadores = -1;  // the last count received

  // The whole online match, from set-up to leaving the screen.
  Task<void> correr();
  // True when the match ended with "fin", false when the connection was lost.
  Task<bool> _bucle_red();
  // Answers one request; the answer goes out only while the request is still open.
  Task<void> _red_responder(Json pide);
  // The decoded answer of a request: nothing when the method or its arguments do not fit.
  Task<std::optional<Json>> _llamar(std::string metodo, Json args);
  void _red_fin(const Json& fin);
  void _red_nombres();
  Task<Json> _esperar_rango();
  // The first message of that type, dropping the others, within `segundos` of frames with an
  // empty queue; empty when none came or the client node went away.
  Task<Json> _esperar_msg(std::string tipo, double segundos);
  Task<void> _panel_rango(Json r);
  Task<void> _panel_torneo(Json r);
  void _ui_espectador();
  void _mostrar_espectadores(int n);
  Task<void> _fin_espectador(bool terminado);
  void _red_mensaje(const Json& msg);
  Task<void> _red_error(std::string texto);

  // The panels' texts, as shown (tests read them).
  static std::string titulo_rango(const Json& r, platform::gfx::Color* col = nullptr);
  static std::string info_rango(const Json& r);
  // Whether a challenge result shows its panel.
  static bool muestra_torneo(const Json& t);
  // The last panel shown (null when none is up).
  ui::Weak<ui::Control> panel;
  ui::Label* panel_info = nullptr;
  ui::Control* panel_boton = nullptr;

 private:
  ui::Control& _capa_panel(const std::string& nombre);
  std::shared_ptr<CanalSala> canal_;
  int pide_gen_ = 0;  // the request an answer belongs to
  platform::ScopedConnection mensaje_;
  platform::TaskScope tareas_;  // the answer in progress and the error dialog
};

}  // namespace match

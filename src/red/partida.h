// The match room: a room that runs one match of the rules engine on the server, with one
// controller per seat (a remote seat asking the player's client, or a server bot), the room as the
// engine's pacer, and one snapshot codec per seat and per spectator so that each sees only what it
// may.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ai.h"
#include "engine/game.h"
#include "platform/core/json.h"
#include "platform/core/loop.h"
#include "platform/core/task.h"
#include "red/instantanea.h"
#include "red/sala.h"

namespace red {

class SalaPartida final : public Sala, public engine::Pacer {
 public:
  explicit SalaPartida(RedServidor& servidor);
  ~SalaPartida() override;

  // Room hooks.
  void empezar() override;
  void mensaje(Conexion& c, const platform::Json& m) override;
  void se_fue(Conexion& c, const std::string& motivo) override;
  int agregar_espectador(const ConexionPtr& c, int lado) override;
  void quitar_espectador(Conexion& c) override;
  bool tiene_motor() const override { return game != nullptr; }
  int ronda() const override { return game ? game->round_num : 0; }

  // Pacer.
  platform::Task<void> pause(engine::Game& g, double t) override;
  // Staged effects reach the clients only while `con_fx` is set.
  bool has_fx() const override { return con_fx; }
  bool con_fx = true;
  platform::Task<void> fx(engine::Game& g, const engine::Fx& f) override;
  bool has_battle_fx() const override { return true; }
  platform::Task<void> battle_fx(engine::Game& g, int a, int d) override;

  // Asks a human seat and waits: the answer decoded against the live match, or nothing when the
  // seat is gone, the match has a winner or the decision limit passed.
  // Waits (once) until the human seats have shown the opening dialogue, for a limited time.
  platform::Task<void> esperar_intro();
  platform::Task<std::optional<platform::Json>> pedir(int asiento, std::string metodo, platform::Json args);

  // An alternate art path of a hello deck that the match may show: one of the packaged
  // alternate, mission or tower arts.
  static bool arte_permitido(const std::string& ruta);

  std::unique_ptr<engine::Game> game;
  engine::AI ia{engine::AI::NORMAL};  // decides for a remote seat without a usable answer
  std::array<std::string, 2> nombres_mazos;
  std::string fondo;

 private:
  struct Mirador {
    ConexionPtr con;
    std::unique_ptr<Estado> codec;
    int lado = 0;
    std::string ultimo;
  };
  struct Respuesta {
    int asiento = 0;
    platform::Json v;
  };

  platform::Task<void> correr();
  platform::Task<void> bot_dice(int asiento, std::vector<std::string> opciones, double demora,
                                std::string tipo = "frase");
  void preparar_mazo(int i, const std::string& nombre);
  platform::Json inicio_para(int i) const;
  platform::Json esp_inicio(int lado) const;
  void enviar_estado(double pausa);
  void enviar_todos(const platform::Json& m, bool espectadores_tambien = true);
  void on_evento(const engine::Event& e);
  void on_log(const std::string& texto);
  void avisar_espectadores();
  void limpiar_espectadores();
  bool vivo(int i) const;
  void fin(const std::string& motivo);
  std::string dorso(int i) const;
  platform::Json playmat(int i) const;

  std::array<std::unique_ptr<engine::Controller>, 2> controles_;
  std::array<std::unique_ptr<Estado>, 2> estados_;
  std::array<std::string, 2> ultimos_;
  std::vector<Mirador> miradores_;
  std::map<int, Respuesta> respuestas_;
  std::array<int, 2> esperando_{0, 0};
  std::array<bool, 2> intro_listos_{false, false};
  int pedidos_ = 0;
  bool intro_pendiente_ = false;
  double intro_desde_ = 0.0;
  platform::Notifier aviso_;     // wakes the match's waits (see esperar_intro)
  platform::TaskScope lineas_;  // bot lines
  platform::TaskScope partida_;  // the match; destroyed first
};

}  // namespace red

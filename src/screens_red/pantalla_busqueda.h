// The search screen: covers the menu while a match is found, then plays a short versus view with a
// 3-2-1 countdown and changes to the match scene. Online it greets the game server on the shared
// client node, asks to be queued and waits without a time limit of its own for the start message
// (the server fills the seat with a bot after its own wait). Against the computer there is no
// network: after 2 to 6 s the match is "found" and an offline match starts against a computer
// opponent with a player-like name. A screenshot run (`solo_prueba`) finds its match at 3 s and
// never changes scene.
#pragma once

#include <limits>
#include <string>

#include "platform/core/json.h"
#include "platform/gfx/texture.h"
#include "platform/ui/button.h"
#include "platform/ui/containers.h"
#include "platform/ui/label.h"
#include "screens_red/comun.h"

namespace pantallas_red {

// The search ring: the deck's champion in a disc, turning marks and a comet trail; the colour goes
// from gold to cyan as `exito` goes from 0 to 1. It ignores the pointer.
class Anillo : public ui::Control {
 public:
  Anillo();
  platform::gfx::TexturePtr tex;
  float fase = 0;
  float exito = 0;
  void process(double dt) override;
  void draw(platform::gfx::DrawList& dl) override;
};

class PantallaBusqueda : public ui::Control {
 public:
  PantallaBusqueda();
  ~PantallaBusqueda() override;

  // ---- set by the opener before the screen is shown ----
  Json mazo = Json::object();
  bool modo_red = false;
  Json red_mazo = Json::object();
  std::string red_direccion;
  bool modo_clasif = false;
  bool modo_torneo = false;
  bool solo_prueba = false;

  // ---- own state ----
  double espera = std::numeric_limits<double>::infinity();
  double t0 = 0;
  bool encontrada = false;
  bool cancelado = false;
  bool rival_es_ia = true;
  std::string rival_nombre;
  Json rival_mazo = Json::object();

  // ---- widgets (tests read them) ----
  ui::Control* vista = nullptr;  // the search view, then the versus view
  ui::Label* titulo = nullptr;
  Anillo* anillo = nullptr;
  ui::Label* reloj = nullptr;
  ui::Label* chip_modo = nullptr;
  ui::Label* chip_mazo = nullptr;
  ui::Button* btn_cancelar = nullptr;
  ui::Label* cuenta_atras = nullptr;
  ui::Label* vs = nullptr;

  // The mode chip's text for the fields above.
  std::string texto_modo() const;
  // The title while searching after t seconds ("Buscando partida" and 0 to 3 dots, padded).
  static std::string titulo_buscando(double t);
  // "%d:%02d" of whole seconds (minutes are not capped).
  static std::string texto_reloj(double t);
  // The rival's avatar id: the rival profile's when it has a picture, else the other starter
  // champion of the player's own.
  static std::string avatar_rival(const Json& perfil_rival, bool contra_ia);

  void ready() override;
  void exit_tree() override;
  void process(double dt) override;

  void _encontrada();
  void _cancelar();
  void _fallo(const std::string& texto);
  void _empezar();

 private:
  void _vista_busqueda();
  platform::Task<void> _tras_encontrar();
  platform::Task<void> _vista_vs();
  // One side of the versus view, `ancho` wide.
  ui::Control& _lado(bool propio, float ancho);
  void _al_mensaje(const Json& m);
  void _hola();
  Suscripcion sus_;
};

}  // namespace pantallas_red

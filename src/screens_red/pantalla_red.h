// The rooms screen ("Multijugador"): the private rooms of the game server that wait for a second
// player, creating an open or a closed room, joining one by its 5-symbol code, creating a closed
// room that invites a friend, and, in a build without a fixed game server, the server box where the
// player types the address or hosts a game on this computer. When the server starts the match the
// screen fills the match hand-off and changes to the match scene.
//
// Hosting listens only on the address the player picks (this computer alone, one of its network
// addresses, or all of them), and the screen says where it listens. The hosted game keeps no
// stores and knows no accounts, and the client never sends it the account token or the key.
//
// The module's statics are what every online screen sends or reads: the hello deck record
// (`mazo_red`), the public profile (`perfil_red`), the platform tag (`plataforma`) and the turning
// of a start message into the hand-off fields (`aplicar_inicio`).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/json.h"
#include "platform/ui/button.h"
#include "platform/ui/containers.h"
#include "platform/ui/label.h"
#include "platform/ui/line_edit.h"
#include "platform/ui/widgets.h"
#include "screens_red/comun.h"
#include "screens_red/menu_red.h"

namespace pantallas_red {

inline constexpr int PUERTO_ANFITRION = 7777;
inline constexpr double ESPERA_INICIO = 0.8;  // seconds between "inicio" and the scene change

class PantallaRed : public ui::Control {
 public:
  PantallaRed();
  ~PantallaRed() override;

  MenuRed menu;
  // What the opener asks once the screen is shown: {"invitar": {id, nombre}} or {"unir": code}.
  Json al_abrir = Json::object();

  // ---- shared with the other online screens ----
  static Json mazo_red();
  static Json perfil_red();
  static std::string plataforma();
  // "inicio" or "esp_inicio" into the hand-off fields (modo_red always true).
  static void aplicar_inicio(const Json& m);

  // ---- openers ----
  // Remembers the friend, marks the room closed, and at the end of the frame acts as "CREAR SALA".
  void crear_e_invitar(std::int64_t id, const std::string& nombre);
  // Puts the code in the code field and at the end of the frame acts as "UNIRSE".
  void unir_a(const std::string& codigo);

  // ---- state ----
  std::string accion;  // "", "crear", "unir"
  bool sala_abierta = true;
  std::int64_t invitar_a = 0;
  std::string invitar_nombre;
  bool fijo = false;  // the build has a fixed game server
  int puerto_anfitrion = PUERTO_ANFITRION;

  // ---- widgets (tests read them) ----
  ui::Label* cabecera = nullptr;
  ui::Label* presencia = nullptr;
  ui::Control* caja_servidor = nullptr;
  ui::LineEdit* direccion = nullptr;
  ui::OptionButton* escucha = nullptr;  // where a hosted game listens
  ui::Button* btn_anfitrion = nullptr;
  ui::Label* pista = nullptr;
  ui::VBoxContainer* lista_salas = nullptr;
  ui::Button* btn_abierta = nullptr;
  ui::Button* btn_cerrada = nullptr;
  ui::Button* btn_crear = nullptr;
  ui::LineEdit* codigo = nullptr;
  ui::Button* btn_unir = nullptr;
  ui::Label* codigo_grande = nullptr;
  ui::Label* estado = nullptr;

  void ready() override;
  void exit_tree() override;

  void _ir(const std::string& que);
  void _ser_anfitrion();
  void _mostrar_ips();
  void _cerrar();
  // This computer's IPv4 addresses a rival on the same network can reach (three dots, not 127.x
  // nor 169.254.x).
  static std::vector<std::string> ips_locales();

 private:
  void _construir();
  void _tipo(bool abierta);
  void _botones(bool activos);
  void _enviar_hola();
  void _al_mensaje(const Json& m);
  void _al_cerrado(const std::string& motivo);
  void _pintar_presencia();
  void _pintar_salas(const Json& l);
  platform::Task<void> _empezar();
  Suscripcion sus_;
};

}  // namespace pantallas_red

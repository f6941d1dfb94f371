// The friends screen ("Amigos"): on the left the player's friends, where he adds, accepts,
// rejects and removes friends, sees their presence, invites a friend who is in the menu to a
// private room and goes to watch a friend's match; on the right the public matches being played
// now, any of which he can watch. It keeps its own friend data and presence, apart from the dock,
// and does not touch the inbox.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/json.h"
#include "platform/core/task.h"
#include "platform/ui/button.h"
#include "platform/ui/containers.h"
#include "platform/ui/label.h"
#include "platform/ui/line_edit.h"
#include "screens_red/comun.h"
#include "screens_red/menu_red.h"

namespace pantallas_red {

inline constexpr double CADA_PRESENCIA_AMIGOS = 5.0;  // presence and live matches asked again

class PantallaAmigos : public ui::Control {
 public:
  PantallaAmigos();
  ~PantallaAmigos() override;

  MenuRed menu;
  Json datos = Json::object();
  Json presencia = Json::object();
  Json en_vivo;  // null until the first "en_vivo" reply
  bool espectando = false;
  double t_pedir = 0;

  // The last-seen text of a friend for `s` seconds since `ultima` ("desconectado" without one).
  static std::string visto(std::int64_t ultima, std::int64_t ahora);

  // ---- widgets (tests read them) ----
  ui::LineEdit* campo = nullptr;
  ui::Label* aviso = nullptr;
  ui::VBoxContainer* lista = nullptr;
  ui::VBoxContainer* vivo = nullptr;

  void ready() override;
  void enter_tree() override;
  void exit_tree() override;
  void process(double dt) override;
  void unhandled_input(const platform::ui::InputEvent& ev) override;

  platform::Task<void> cargar();
  void pedir();
  void pintar_lista();
  void pintar_vivo();
  platform::Task<void> agregar(std::string nombre);
  platform::Task<void> responder(std::int64_t id, bool aceptar);
  platform::Task<void> quitar(std::int64_t id, std::string nombre);
  void invitar(std::int64_t id, const std::string& nombre);
  void ver(const std::string& codigo, std::int64_t cuenta);
  void _cerrar();

 private:
  void _construir();
  void _al_mensaje(const Json& m);
  void _aviso(const std::string& t);
  platform::ScopedConnection mensaje_;
};

}  // namespace pantallas_red

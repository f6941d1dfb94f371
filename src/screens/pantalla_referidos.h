// The referral screen (`pantalla_referidos`): the alliance programme of the accounts service (a
// friend who enters the player's code in a new account and plays 5 matches online or in the towers
// earns both of them a launch pack; milestones of completed allies earn a title and a card back),
// what the player has earned, the player's own code and verification, entering the code of whoever
// invited the player, and the allies with their progress. It shows the account record the accounts
// client keeps, refreshed on opening, and writes only the friend's code. Opened over the account
// screen by its "PROGRAMA DE ALIANZAS".
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/json.h"
#include "platform/ui/containers.h"
#include "platform/ui/control.h"

namespace screens {

namespace ui = platform::ui;

class PantallaReferidos : public ui::Control {
 public:
  PantallaReferidos();
  ui::VBoxContainer* cuerpo = nullptr;

  void ready() override;
  void _pintar();
  // "se unió hoy", "se unió ayer" or "se unió hace %d días": whole 24-hour periods since `desde`.
  static std::string _hace(std::int64_t desde, std::int64_t ahora);

 private:
  void _como_funciona(ui::Container& padre);
  void _ganancias(ui::Container& padre, const platform::Json& info);
  void _tu_codigo(ui::Container& padre, const platform::Json& info);
  void _poner_codigo(ui::Container& padre, const platform::Json& info);
  void _aliados(ui::Container& padre, const platform::Json& info);
  void _fila_aliado(ui::Container& padre, const platform::Json& aliado);
};

// A numbered step: a light gold disc with a dark gold rim and its number.
class PasoAlianza : public ui::Control {
 public:
  explicit PasoAlianza(int n = 1);
  int n = 1;
  void draw(platform::gfx::DrawList& dl) override;
};

// A gold arrow pointing right across the middle of its box.
class FlechaAlianza : public ui::Control {
 public:
  FlechaAlianza();
  void draw(platform::gfx::DrawList& dl) override;
};

}  // namespace screens

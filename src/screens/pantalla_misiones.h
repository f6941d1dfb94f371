// The missions screen (`pantalla_misiones`): the three timed missions (one per difficulty) with
// their progress, reward and live countdown, claiming a complete one and the free daily change;
// and the permanent collection missions with their prizes. Every rule is the missions module's
// (player_data/misiones.h): this screen shows them and calls its operations. Opened by the main
// menu's `_abrir("misiones")` over itself; its close button frees it.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/ui/containers.h"
#include "platform/ui/control.h"
#include "platform/ui/label.h"
#include "ui_kit/ui.h"

namespace screens {

namespace ui = platform::ui;

class PantallaMisiones : public ui::Control {
 public:
  PantallaMisiones();
  std::string pestana = "diarias";  // "diarias" or "coleccion"
  // The live countdowns: difficulty -> its label and the time of change it was drawn with.
  struct Cuenta {
    ui::Label* etiqueta = nullptr;
    std::int64_t exp = 0;
  };
  std::map<std::string, Cuenta> tiempos;
  ui::VBoxContainer* lista = nullptr;
  UI::Auras* auras = nullptr;
  ui::Label* pie = nullptr;
  ui::Label* nota = nullptr;
  ui::HBoxContainer* tabs = nullptr;

  void ready() override;
  void _pintar();
  void _tic();

 private:
  void _pintar_coleccion();
  void _tabs();
  UI::RaizPantalla* raiz_ = nullptr;
};

}  // namespace screens

// The kit's gallery: every widget of the interface kit in its states (resting, hover, pressed,
// disabled, chosen), the ornaments, the Ideal medallions, avatars, the rank badge per division, a
// frame with phone margins, a stack of toasts and gift toasts, a fan of light and the
// post-processing layer. Used by the render test and the benchmark; not part of the game.
#pragma once

#include <vector>

#include "platform/ui/control.h"
#include "ui_kit/insignia.h"
#include "ui_kit/ui.h"

class GaleriaKit : public platform::ui::Control {
 public:
  GaleriaKit();
  void ready() override;
  void process(double dt) override;

  // Shows a new stack of toasts (three notices and two gift notices).
  void avisos();
  // Keeps toasts coming, so that a stack is always moving (the benchmark).
  bool animar = false;

  // Widgets the render test samples.
  UI::Boton* boton_normal = nullptr;
  UI::Boton* boton_oro = nullptr;
  UI::Boton* boton_apagado = nullptr;
  UI::BotonCerrar* cerrar_encendido = nullptr;
  UI::Medallon* medallon = nullptr;
  UI::Separador* separador = nullptr;
  platform::ui::Control* estilo_activo = nullptr;
  std::vector<Insignia*> insignias;
  platform::ui::Control* telefono = nullptr;

 private:
  double reloj_ = 0;
  int tanda_ = 0;
};

// The learn chooser (`pantalla_aprende`): two option cards, the guided tutorial match and the
// rules manual. The tutorial card runs `al_tutorial`, which the opener sets (the main menu's starts
// the tutorial match); the manual card lays a rules manual over the chooser as its child, so that
// closing the manual comes back here and closing the chooser takes the manual with it.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/node.h"

namespace UI {
class RaizPantalla;
}

namespace screens {

class PantallaManual;

namespace ui = platform::ui;

// The two ways to learn, in the order the chooser shows them (texts untranslated; each \n of a
// subtitle is a line break on the card).
struct Manera {
  const char* titulo;
  const char* sub;
  const char* icono;
};
inline constexpr std::array<Manera, 2> MANERAS = {{
    {"Tutorial del juego", "Una partida guiada contra la IA.\nAprendes a jugar cartas, atacar,\ndefender y ganar.",
     "tutorial"},
    {"Manual del juego", "El manual oficial de Quelmora:\ntodas las reglas, habilidades\ny conceptos, por secciones.",
     "manual"},
}};

// An option card: a self-drawn button with an emblem, a title and a subtitle of several lines.
class Opcion : public ui::Button {
 public:
  Opcion(std::string titulo, std::string sub, std::string icono);
  std::string titulo, sub, icono;  // untranslated; icono "tutorial" or "manual"
  double t = 0;                    // seconds since the card was made
  void process(double dt) override;
  void draw(platform::gfx::DrawList& dl) override;
  // The emblem's size factor now: 1 at rest, pulsing ±5 % while hovered.
  float pulso() const;
};

class PantallaAprende : public ui::Control {
 public:
  PantallaAprende();
  std::function<void()> al_tutorial;  // may be unset: the tutorial card then only sounds
  UI::RaizPantalla* raiz = nullptr;
  Opcion* tutorial = nullptr;
  Opcion* manual = nullptr;
  ui::Weak<PantallaManual> manual_abierto;
  void ready() override;
  void process(double dt) override;
  // Adds a rules manual over the chooser, filling it.
  void _abrir_manual();
};

}  // namespace screens

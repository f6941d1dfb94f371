// The in-match quick settings (`ajustes_rapidos`): a gear on the match table that slides out a
// small panel with music, sound effects and card voices and their levels, the full visual effects
// and drag-to-defend switches, the controls table and the surrender. The match screen makes one
// when it builds its table, places the gear after each layout (`pos_fija`, the gear's size and its
// phone picture, then `_ubicar`) and frees it with the table.
//
// The element covers the screen and lets every mouse event through except on the gear and the
// panel. While the panel is open, a press anywhere else closes it and still acts on what it lies
// on. The panel's rows are built once, when the element enters the tree: the sliders show the
// levels of that moment. The music and effects levels live for the process only; the voices level
// and every switch are saved.
#pragma once

#include <functional>
#include <string_view>

#include "match/capas.h"
#include "platform/ui/button.h"
#include "platform/ui/widgets.h"

namespace screens {

namespace ui = platform::ui;

// The gear button: with a picture, only the picture (15 % brighter under the pointer); without,
// a drawn gear on a dark round face that turns while the pointer is over it.
class BotonEngranaje : public ui::Button {
 public:
  BotonEngranaje();
  platform::gfx::TexturePtr icono_tex;
  float brillo = 0;  // hover glow, 0 to 1
  float giro = 0;    // the drawn gear's angle: 1.2 x brillo radians a second
  void process(double dt) override;
  void draw(platform::gfx::DrawList& dl) override;

 private:
  ui::TweenPtr tw_;
};

class AjustesRapidos : public match::PanelConBoton {
 public:
  // `rendirse`: the surrender of the screen it stands on; empty, the panel has no "Rendirse".
  explicit AjustesRapidos(std::function<void()> rendirse = {});

  BotonEngranaje* engranaje = nullptr;

  void ready() override;
  void process(double dt) override;
  void input(const ui::InputEvent& ev) override;
  void _ubicar() override;
  void poner_icono(const platform::gfx::TexturePtr& t) override;
  // Opens the panel when closed, closes it when open.
  void alternar();

  // A switch row: the title, and a pill reading "Sí" or "No" from `leer`; a press writes the
  // opposite of what `leer` gives and paints the pill again from `leer`.
  ui::Button& _toggle(ui::Container& padre, std::string_view titulo, std::function<bool()> leer,
                      std::function<void(bool)> escribir);
  // A slider row from VOL_MIN to VOL_MAX in whole steps, starting at `nivel`, its level in gold
  // digits at the right; every change calls `cambio` with the whole level.
  ui::Slider& _barra(ui::Container& padre, std::string_view titulo, int nivel, std::function<void(int)> cambio);

 private:
  void _crear_panel();
  std::function<void()> rendirse_;
};

}  // namespace screens

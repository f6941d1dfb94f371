/*
 * Builds one row control, a slider with its number beside it, and keeps the two in step for as
 * long as they live.
 */
#include "screens/nivel.h"

#include <cmath>
#include <string>

#include "player_data/ajustes.h"
#include "ui_kit/paleta.h"
#include "ui_kit/ui.h"

namespace screens {

namespace ui = platform::ui;

ui::Slider& barra_de_nivel(ui::HBoxContainer& fila, int nivel, int tam, std::function<void(int)> cambio) {
  auto& sl = fila.add<ui::Slider>();
  sl.min_value = Ajustes::VOL_MIN;
  sl.max_value = Ajustes::VOL_MAX;
  sl.step = 1;
  sl.focus_mode = ui::FocusMode::None;
  sl.size_flags_v = ui::SIZE_SHRINK_CENTER;
  sl.set_value(nivel, true);
  auto& cifra = fila.add<UI::Etiqueta>("", tam, P::ORO, "numero");
  cifra.name = "Nivel";
  cifra.set_text(std::to_string(static_cast<int>(sl.value())));
  cifra.set_custom_minimum_size({1.4f * static_cast<float>(tam), 0});
  cifra.h_align = ui::HAlign::Right;
  ui::Label* d = &cifra;
  // Connected after set_value above, so the starting level never reaches `cambio`; lround turns
  // the slider's double into the whole level that is shown and passed on.
  sl.value_changed.connect([d, cambio = std::move(cambio)](double v) {
    int n = static_cast<int>(std::lround(v));
    d->set_text(std::to_string(n));
    cambio(n);
  });
  return sl;
}

}  // namespace screens

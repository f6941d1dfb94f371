// The effects layer's gates and shared material, for every layer that reaches the table's effects.
#include "match/capas.h"

#include <algorithm>

#include "match/main_screen.h"
#include "platform/fx/shaders.h"
#include "player_data/ajustes.h"

namespace match {

bool CapaEfectos::full() {
  return Ajustes::efectos_completos;
}

bool CapaEfectos::on() const {
  return main && main->anim_speed > 0.05 && is_inside_tree();
}

double CapaEfectos::dk() const {
  double v = main ? main->anim_speed : 2.0;
  return 0.45 + 0.55 * std::clamp(v / 2.0, 0.0, 1.0);
}

const platform::gfx::MaterialPtr& CapaEfectos::aditivo() const {
  return platform::fx::shared_additive();
}

}  // namespace match

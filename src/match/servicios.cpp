/*
 * Holds one process-wide set of optional callbacks; each helper calls its slot when it is filled
 * and otherwise falls back to a plain answer.
 */
#include "match/servicios.h"

#include "platform/core/options.h"
#include "player_data/ajustes.h"

namespace match {

Servicios& servicios() {
  static Servicios s;
  return s;
}

void sonar(std::string_view id, float db, float variacion, float separacion) {
  if (auto& f = servicios().sonar) f(id, db, variacion, separacion);
}

int calidad() {
  if (auto& f = servicios().calidad) return f();
  // The player's reduced-effects setting counts only while no calidad callback is set.
  if (!Ajustes::efectos_completos) return 0;
  using platform::features::has;
  return has("mobile") || has("web") ? 1 : 2;
}

platform::gfx::TexturePtr textura_sombra() {
  if (auto& f = servicios().sombra) return f();
  return nullptr;
}

}  // namespace match

// The rank badge: the picture of a ranked-ladder rank and, under it, one diamond gem per division
// of that rank, lit up to the division reached. The top rank shows no gems. It turns a division
// index into a picture and gems through the ladder arithmetic; it knows nothing of points.
#pragma once

#include <array>
#include <vector>

#include "platform/gfx/geometry.h"
#include "platform/gfx/texture.h"
#include "platform/ui/control.h"

class Insignia : public platform::ui::Control {
 public:
  // [lit, dark] gem colours per rank.
  static const std::array<std::array<platform::gfx::Color, 2>, 8> GEMAS;
  static constexpr const char* RUTA = "assets/ui/insignias/r%d.png";

  Insignia();
  int div = 0;                   // division index (0 the lowest; GRAN_MAESTRO and above the top rank)
  bool mostrar_division = true;  // draw the gems

  // The picture of a rank (clamped to 0..7), loaded once per rank; null when not packaged.
  static platform::gfx::TexturePtr textura(int rango);

  // Where things go for a size: the picture's square and the gems.
  struct Geometria {
    int rango = 0;
    platform::gfx::Rect imagen;
    int gemas = 0, encendidas = 0;
    float g = 0;                           // gem half-size
    std::vector<platform::gfx::Vec2> centros;
  };
  Geometria geometria(platform::gfx::Vec2 tam) const;

  void draw(platform::gfx::DrawList& dl) override;
};

// Shared finishes for the non-card pictures: metal bands, the Lumarest emblem, woven cloth,
// leather and stone grounds, soft drop shadows, and painting a shape in one colour.
#pragma once

#include "formas.h"

namespace assetgen {

struct Metal {
  Col claro, medio, oscuro;
};
Metal metal_oro();
Metal metal_plata();
Metal metal_bronce();
Metal metal_violeta();

// A metallic band along a shape: bevelled (lit from the top left) with a soft sheen.
void pintar_metal(Lienzo& l, const Forma& f, const Metal& m, float bisel, std::uint32_t sem);
// A shape filled with one colour (alpha of the colour kept).
void pintar_forma(Lienzo& l, const Forma& f, Col c);
// A soft shadow of a shape: black, blurred by `radio`, offset by `d`.
void sombra_de(Lienzo& l, const Forma& f, float radio, V2 d, float opacidad);
// The Lumarest emblem (an eight-pointed star over a gem in a ring), centred on c, radius r.
Forma emblema_forma(V2 c, float r);
void pintar_emblema(Lienzo& l, V2 c, float r, const Metal& m, Col gema, std::uint32_t sem);
// A cloth ground: fine weave and soft mottling over a base colour.
void tela_fondo(Lienzo& l, Col base, Col vetas, std::uint32_t sem, float escala = 1);
// Rounded rectangle helpers.
Forma caja_redonda(Caja c, float r);
Forma marco_de(Caja fuera, float r_fuera, Caja dentro, float r_dentro);
// The pentagon of the table tokens in a square of side L (pointing down, like a shield).
std::vector<V2> pentagono_puntos(float L);

}  // namespace assetgen

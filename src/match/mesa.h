// The table's geometry: a fixed logical rectangle of 1600 x 900 (y down, the rival's half above
// the middle line at y 414), the places of its rows, zones, slots and buttons, the card sizes of
// the card widget, the hand fan, the domain backdrops of both table styles and the phone spread.
// Plain maths, no nodes: the screen, the effects and the tests share it.
#pragma once

#include <vector>

#include "platform/gfx/geometry.h"

namespace match {

using platform::gfx::Rect;
using platform::gfx::Vec2;

inline constexpr Vec2 MESA{1600, 900};
inline constexpr float MESA_MEDIO = 414.f;
inline const Rect MAT_R{{240, 58}, {1120, 712}};
inline constexpr float CAMPO_X = 394.f;
inline constexpr float CAMPO_Y_RIVAL = 92.f;
inline constexpr float CAMPO_Y_MIO = 632.f;
inline const Rect ZONAS_R[2] = {{{318, 255}, {392, 318}}, {{890, 255}, {392, 318}}};
inline constexpr float OPC_X = 10.f, OPC_Y = 722.f, OPC_PASO = 54.f;
inline constexpr int MINI_LOG_MAX = 4;

// A field row holds seven 104 px tokens 14 px apart.
inline constexpr float FICHA_LADO = 104.f;
inline constexpr float CAMPO_SEP = 14.f;
inline constexpr float CAMPO_ANCHO = 7 * (FICHA_LADO + CAMPO_SEP) - CAMPO_SEP;  // 812

// The living table's picture, 250 px wider than the table on each side.
inline constexpr Vec2 MESA_ARTE{2100, 900};
inline const Rect DOM_PANEL[2] = {{{358, 290}, {318, 248}}, {{919, 290}, {324, 248}}};
inline constexpr float DOM_HUECO = 8.f;

// The 110 x 110 slot of a battle zone (z 0 left, 1 right): side 0 (the rival's) ends 19 px above
// the middle line, side 1 begins 19 px below it.
Rect zona_slot(int z, int side);
// The 78 x 108 domain card box: 18 px inside the zone's outer side, 22 px from its top (side 0)
// or its bottom (side 1).
Vec2 dom_pos(int z, int side);
inline constexpr Vec2 DOM_TAM{78, 108};
// A field row's rectangle (rival or own).
Rect fila_campo(bool rival);
// The circular button i of the bottom-left row (0 reactions, 1 chat, 2 history, 3 quick settings).
Rect boton_circular(int i);
// A domain backdrop of zone z and side k on the living table (viva) or the flat one.
Rect dom_fondo_rect(int z, int side, bool viva);

// Size of a card widget for its options: `w` wins, then `big`, then `small`, else 104 x 146.
// `w` gives w x round(w * 838 / 600).
Vec2 tam_carta(int w, bool small, bool big);
inline constexpr Vec2 CARTA_TAM{104, 146};

// One card of a fan: its place, its pivot (bottom centre) and its rotation in degrees.
struct PosAbanico {
  Vec2 pos;
  Vec2 pivot;
  float grados;
};
// Fans n cards of w x h across a row of the given width, the outer ones lowered by |k| * curva *
// 0.6 and turned by k * curva * 0.25 degrees (k from -1 at the left end to 1 at the right).
std::vector<PosAbanico> abanico(int n, float ancho, float w, float h, float curva);

// Phone layout: how far the side columns move outward for a window width and the larger of the
// two safe-area insets (0 on a window no wider than the table plus twice the inset).
float separacion_movil(float ancho_ventana, float margen_seguro);
// The columns a table element belongs to on phones, by its built rectangle: -1 left, 1 right, 0
// neither (hand rows and 1 x 1 placeholders stay where they are).
int columna_movil(const Rect& r);
// The player's hand row on phones, larger and wider by the spread.
Rect mano_movil(float dx);

// How much the table shrinks in a window: 1 on a landscape window or one at least as wide as the
// table (a smaller landscape window shows it cut at its edges); an upright window narrower than the
// table, a phone held upright, shows the whole table, shrunk until it fits both ways.
float escala_mesa(Vec2 ventana);
// Where the table goes in a window at that scale: centred, whole pixels, negative on a landscape
// window smaller than it.
Vec2 origen_mesa(Vec2 ventana);

}  // namespace match

// Small drawing helpers shared by the showcase pieces (card face, slab, deck box label, deck
// picture) and the round buttons: text placed in a box or on a baseline, cut to a width, turned a
// quarter turn; pictures fitted or covering a box; colours from hue, saturation and value; a gear.
#pragma once

#include <string>
#include <string_view>

#include "platform/gfx/draw_list.h"
#include "platform/gfx/font.h"
#include "platform/gfx/texture.h"

namespace trazos {

using platform::gfx::Color;
using platform::gfx::DrawList;
using platform::gfx::FontPtr;
using platform::gfx::Rect;
using platform::gfx::TexturePtr;
using platform::gfx::Vec2;

enum class Alinear { Izquierda, Centro, Derecha };

// Text whose baseline starts at `base` (x is the left end, the centre or the right end by `al`).
void en_linea(DrawList& dl, const FontPtr& f, std::string_view t, int tam, Vec2 base, Color c,
              Alinear al = Alinear::Izquierda, float contorno = 0, Color c_contorno = Color(0, 0, 0, 1));
// Text set in a box: centred vertically on the box's middle, aligned horizontally by `al`.
void en_caja(DrawList& dl, const FontPtr& f, std::string_view t, int tam, const Rect& caja, Color c,
             Alinear al = Alinear::Centro, float contorno = 0, Color c_contorno = Color(0, 0, 0, 1));
// Text reading upward (a quarter turn counter-clockwise), its baseline starting at `base`.
void hacia_arriba(DrawList& dl, const FontPtr& f, std::string_view t, int tam, Vec2 base, Color c);

// The text with characters taken off its end and "…" added until it fits in `ancho`, or until only
// two characters remain.
std::string recortar(const FontPtr& f, std::string_view t, int tam, float ancho);
// The largest size from `tam` down to `minimo` at which the text fits in `ancho`.
int tam_que_cabe(const FontPtr& f, std::string_view t, int tam, float ancho, int minimo);

// The rectangle of a picture of size `tam` fitted whole inside `caja`, centred, aspect kept.
Rect encajar(Vec2 tam, const Rect& caja);
// The region of a picture of size `tam` that covers `caja` with its aspect kept (centred).
Rect region_que_cubre(Vec2 tam, const Rect& caja);
void imagen_encajada(DrawList& dl, const TexturePtr& t, const Rect& caja, Color c = Color());
void imagen_cubriendo(DrawList& dl, const TexturePtr& t, const Rect& caja, Color c = Color());

// h, s, v in 0..1 (h wraps).
Color hsv(float h, float s, float v, float a = 1);

// An eight-toothed gear centred on c: the teeth reach 1.35 r, the gaps r; giro turns it (radians).
void engranaje(DrawList& dl, Vec2 c, float r, float giro, Color col);

}  // namespace trazos

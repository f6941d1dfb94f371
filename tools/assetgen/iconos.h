// Flat glyphs (Ideals, keywords, interface icons, hub glyphs) as silhouettes, and the icon
// pictures made from them: bold shapes in one or two colours on a transparent ground, readable
// at 24 pixels.
#pragma once

#include <string>

#include "formas.h"
#include "salida.h"

namespace assetgen {

// The glyph of an Ideal ("impetu", ...) centred on c with radius r (pixels).
Forma glifo_ideal(const std::string& clave, V2 c, float r);
// The glyph of a keyword icon ("veloz", "furia", ...).
Forma glifo_habilidad(const std::string& nombre, V2 c, float r);
// The glyph of an interface icon ("ajustes", "glifo_salas", ...).
Forma glifo_ui(const std::string& nombre, V2 c, float r);

// Paints a glyph with a soft dark outline, a top-lit gradient from `claro` to `color` and a
// thin highlight, as icon pictures are drawn.
void pintar_glifo(Lienzo& l, const Forma& f, Col color, Col claro, float contorno);

// The icon files.
void icono_ideal(Salida& s, const std::string& ruta, const std::string& clave);
void icono_habilidad(Salida& s, const std::string& ruta, const std::string& nombre);
void icono_ui(Salida& s, const std::string& ruta, const std::string& nombre);

}  // namespace assetgen

// Text painted into pictures (card names, card texts, numerals, the logo): the game's own fonts
// shaped with HarfBuzz and rasterised with FreeType straight onto a canvas. Faces are kept per
// thread, since FreeType faces must not be shared between threads.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lienzo.h"

namespace assetgen {

enum class Letra { TEXTO, NEGRITA, NUMERO };  // Albert Sans 500, Albert Sans 800, Cinzel Black

// Where the fonts live (the resource root's assets/fonts); set once before any painting.
void fijar_carpeta_fuentes(const std::string& carpeta);
// Whether the font files could be read (without them no text is painted; pictures still come out).
bool fuentes_disponibles();

struct EstiloTexto {
  Letra letra = Letra::TEXTO;
  float tam = 20;
  Col color{1, 1, 1, 1};
  float contorno = 0;  // outline width in pixels (0: none)
  Col color_contorno{0, 0, 0, 1};
  float sombra = 0;     // soft drop shadow offset in pixels (0: none)
  float espaciado = 0;  // extra space between letters, in pixels
  float ancho_x = 1;    // horizontal squeeze of the glyphs
};

float ancho_texto(std::string_view s, const EstiloTexto& e);
float ascenso(const EstiloTexto& e);
// Paints one line with its baseline starting at `pos`.
void pintar_texto(Lienzo& l, V2 pos, std::string_view s, const EstiloTexto& e);
// Paints one line centred horizontally on x.
void pintar_centrado(Lienzo& l, float x, float base, std::string_view s, const EstiloTexto& e);
// Breaks text into lines no wider than `ancho` at spaces.
std::vector<std::string> envolver(std::string_view s, const EstiloTexto& e, float ancho);
// The largest size from `tam` down to `minimo` at which s fits in `ancho` (one line).
float tam_que_cabe(std::string_view s, EstiloTexto e, float ancho, float minimo);

// Upper case for the Spanish letters the catalogue uses (accented vowels, ñ, ü).
std::string mayusculas(std::string_view s);

}  // namespace assetgen

// The look of every screen: the named colours of the interface, the five Ideals with their
// colours and icons, the fonts, and the ornaments drawn by hand (diamond, gem, Ideal medallion).
//
// Fonts are one variable family (Albert Sans) taken at fixed values of its weight axis, plus
// Cinzel Black for the numbers on table tokens. Every accessor but `albert` builds its font once
// and hands out the same object afterwards; the font files are read once.
//
// Nothing here fails: an unknown Ideal gets gold and the "Ímpetu" icon; a missing icon file draws
// the Ideal's initial instead (logged once per file).
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/draw_list.h"
#include "platform/gfx/font.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/texture.h"

namespace P {

using platform::gfx::Color;
using platform::gfx::DrawList;
using platform::gfx::FontPtr;
using platform::gfx::TexturePtr;
using platform::gfx::Vec2;

// Named colours.
inline constexpr Color ORO = Color::rgb8(0xff, 0xd7, 0x5e);             // titles, outlines, hover text
inline constexpr Color ORO_MEDIO = Color::rgb8(0xc9, 0xa2, 0x4a);       // resting borders, headings
inline constexpr Color ORO_OSCURO = Color::rgb8(0x7a, 0x5c, 0x22);      // disabled and gold borders
inline constexpr Color CREMA = Color::rgb8(0xf3, 0xea, 0xd2);           // body text
inline constexpr Color NOCHE = Color::rgb8(0x1d, 0x22, 0x38);           // text on gold buttons
inline constexpr Color NOCHE_CLARA = Color::rgb8(0x2c, 0x2f, 0x55);
inline constexpr Color NOCHE_PROFUNDA = Color::rgb8(0x09, 0x0b, 0x16);  // backdrops
inline constexpr Color PURPURA = Color::rgb8(0x24, 0x1f, 0x33);
inline constexpr Color CIAN = Color::rgb8(0x5f, 0xd4, 0xff);            // Auras, founder gems

// The Ideals, in their order, by the exact names of the card catalogue.
inline constexpr Color IMPETU = Color::rgb8(0xd6, 0x40, 0x3a);
inline constexpr Color SABIDURIA = Color::rgb8(0x3f, 0x7f, 0xe0);
inline constexpr Color ARMONIA = Color::rgb8(0x3f, 0xae, 0x5a);
inline constexpr Color AUDACIA = Color::rgb8(0xe7, 0xc3, 0x3c);
inline constexpr Color AMBICION = Color::rgb8(0x9a, 0x4f, 0xd6);
struct Ideal {
  const char* nombre;
  Color color;
  const char* icono;
};
inline constexpr std::array<Ideal, 5> IDEALES{{
    {"Ímpetu", IMPETU, "assets/ui/ideales/impetu.png"},
    {"Sabiduría", SABIDURIA, "assets/ui/ideales/sabiduria.png"},
    {"Armonía", ARMONIA, "assets/ui/ideales/armonia.png"},
    {"Audacia", AUDACIA, "assets/ui/ideales/audacia.png"},
    {"Ambición", AMBICION, "assets/ui/ideales/ambicion.png"},
}};

// Colour of an Ideal; ORO for any other name.
Color color_ideal(std::string_view ideal);
// Packaged path of an Ideal's icon (the "Ímpetu" one for any other name).
const char* ruta_icono_ideal(std::string_view ideal);
// The icon picture, loaded once per path; null when the file is not packaged.
TexturePtr icono_ideal(std::string_view ideal);

// Font files (fetched at set-up from their npm packages).
extern const std::vector<std::string> ARCHIVOS_ALBERT;
extern const std::vector<std::string> ARCHIVOS_NUMERO;
inline constexpr float EJE_PESO = 2003265652.f;  // the tag "wght" read as a big-endian number

FontPtr texto();         // weight 500: body text
FontPtr deco();          // weight 700: decorative headings
FontPtr titulo_chico();  // weight 800: small titles
FontPtr titulo();        // weight 900: titles
FontPtr negra();         // weight 900, its own object apart from titulo()
FontPtr numero();        // Cinzel Black: numbers on tokens, chips and badges
// titulo() from 15 pixels up, titulo_chico() below: small titles are one weight lighter.
FontPtr titulo_para(int tam);
// A new font at that weight on every call (callers keep the one they make).
FontPtr albert(int peso);

// Ornaments. rombo: the corners top, right, bottom, left of a diamond of half-height r whose
// half-width is 0.78 r.
std::array<Vec2, 4> rombo(Vec2 c, float r);
// The outline closed: the first point appended.
std::vector<Vec2> cerrar(std::span<const Vec2> puntos);
// A full antialiased ring of radius r, `ancho` pixels wide, with as many segments as its size on
// screen needs (at most `segmentos`): a small ring looks the same with fewer, and software GL pays
// for every triangle.
void anillo(DrawList& dl, Vec2 c, float r, float ancho, Color col, int segmentos = 48);
// A faint disc of glow (no feathered edge, few segments; nothing when it would not show).
void halo(DrawList& dl, Vec2 c, float r, Color col);
// Halo discs of col's colour about one centre, radios[i] with alpha alfas[i], in one layer: the smallest
// disc and the rings between the others, each with what the discs over it add up to. The picture
// of halo() drawn for each disc in turn, each pixel filled once instead of once per disc over it.
void halos(DrawList& dl, Vec2 c, std::span<const float> radios, Color col, std::span<const float> alfas);
// A glowing gem: halo, dark body, light upper facet, highlight and a gold rim.
void gema(DrawList& dl, Vec2 c, float r, Color col, float brillo = 0.5f);
// An Ideal medallion: halo, dark discs, the tinted icon and two gold rings.
void medallon(DrawList& dl, Vec2 c, float r, std::string_view ideal, float brillo = 0.5f);

}  // namespace P

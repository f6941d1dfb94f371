// What the pictures and sounds are made from: the card catalogue read from data/cartas.json,
// the stickers of data/reacciones.json, and the game's fixed names and colours (the palette,
// the Ideals, card backs, playmats, table themes, menu backgrounds, ranks, sound ids).
#pragma once

#include <string>
#include <vector>

#include "base.h"

namespace assetgen {

struct Efecto {
  std::string tipo, habilidad, texto;
};

struct Carta {
  std::string id, nombre, tipo, lugar, clase;  // tipo: "unidad", "adalid" or "dominio"
  int fuerza = 0;
  std::vector<std::string> ideales;
  bool basica = false, elite = false;
  std::vector<Efecto> efectos;
  int numero = 0;  // position in the catalogue, from 1
  bool es_adalid() const { return tipo == "adalid"; }
  bool es_dominio() const { return tipo == "dominio"; }
  // The picture suffixes this card has: "a", "d", or "b" and/or "e".
  std::vector<std::string> sufijos() const;
};

struct Pegatina {
  std::string id, nombre, adalid, tono, expresa;
};

// Parsed from the files' text; malformed entries are skipped.
std::vector<Carta> leer_cartas(const std::string& json);
std::vector<Pegatina> leer_pegatinas(const std::string& json);
// The leaders of the towers of data/torres.json, in order (each has a tower art).
std::vector<std::string> leer_torres(const std::string& json);

// Palette colours.
namespace paleta {
inline const Col ORO = hex("#ffd75e");
inline const Col ORO_MEDIO = hex("#c9a24a");
inline const Col ORO_OSCURO = hex("#7a5c22");
inline const Col CREMA = hex("#f3ead2");
inline const Col NOCHE = hex("#1d2238");
inline const Col NOCHE_CLARA = hex("#2c2f55");
inline const Col NOCHE_PROFUNDA = hex("#090b16");
inline const Col PURPURA = hex("#241f33");
inline const Col CIAN = hex("#5fd4ff");
}  // namespace paleta

struct Ideal {
  std::string nombre;  // "Ímpetu"
  std::string clave;   // "impetu": file stem of its icon, sheets and sounds
  Col color;           // the palette's colour of the Ideal
  Col k0, k1, k2;      // light, main and dark of its effects
};
const std::vector<Ideal>& IDEALES();
// The Ideal of that name, or null.
const Ideal* ideal(const std::string& nombre);

// The game's fixed lists of named things that have pictures or sounds.
const std::vector<std::string>& DORSOS();  // card backs ("clasico" is assets/cards/dorso.webp)
const std::vector<std::string>& PLAYMATS();
const std::vector<std::string>& TEMAS_MESA();  // table themes
const std::vector<std::string>& AVATARES();
const std::vector<std::string>& FONDOS_MENU();  // the 30 menu background names, in order
const std::vector<std::string>& HABILIDADES();  // keyword icon names (veloz, furia, ...)
const std::vector<std::string>& ICONOS_UI();    // assets/ui/iconos/<name>.png
const std::vector<std::string>& SONIDOS();      // effect ids under assets/sfx
const std::vector<std::string>& MUSICA();       // tracks under assets/musica
// Loop points of the music tracks, in seconds (0 for a track without one).
double bucle_musica(const std::string& pista);
const std::vector<std::string>& ARTES_MISION();  // mission art keys

// Region families (backdrops).
enum class Region { REINO, CIELOS, SELVA, HIELO, VOLCAN, RUINAS, DESIERTO, MAR, ALTIPLANO, VALLE };
Region region_de(const std::string& lugar);

}  // namespace assetgen

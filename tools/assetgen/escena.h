// The painted scenes behind every card: a sky at an hour of the day, the backdrop of the card's
// region in depth layers with its landmarks, the focal figure lit against the sky, and the
// atmosphere (rays, particles, fog, glow, vignette). A scene lives in its own units (the card's
// art window is 1 wide) and can be painted through any view: the card's art window, a full-art
// card, a token square, an avatar crop or a wide backdrop.
#pragma once

#include <optional>

#include "catalogo.h"
#include "figuras.h"
#include "lienzo.h"

namespace assetgen {

enum class Hora { ALBA, DIA, DORADA, ATARDECER, NOCHE, TORMENTA, ECLIPSE };

enum class Particulas { NINGUNA, BRASAS, CHISPAS, NIEVE, HOJAS, LUCIERNAGAS, POLVO, BURBUJAS, PETALOS, RUNAS };

struct Paleta {
  Col cenit, medio, horizonte;  // sky from top to horizon
  Col luz;                      // the key light (sun or moon)
  Col niebla;                   // distance haze
  Col sombra;                   // darkest tone of the silhouettes
  Col borde;                    // rim light of the Ideal
  Col borde2;                   // second Ideal (Adalids), else = borde
};

struct Escena {
  Region region = Region::REINO;
  Hora hora = Hora::DIA;
  Paleta pal;
  V2 sol{0.7f, 0.35f};  // sun or moon, scene units
  float r_sol = 0.05f;
  bool luna = false, estrellas = false, aurora = false, rayos = false, relampago = false;
  float nubes = 0.4f;
  float suelo = 0.66f;  // horizon height
  Particulas part = Particulas::NINGUNA;
  float intensidad = 1;  // drama: elite scenes push light, glow and particles
  bool elite = false, adalid = false;
  int hito = -1;  // landmark of a domain (-1: the region's ordinary skyline)
  std::uint64_t sem = 0;
  // The focal figure (none for domains and backdrops).
  std::optional<Figura> figura;  // in scene units
  bool halo = false;
};

// A scene of a card: "b", "e", "a", "d" pictures and the alternate "alt", "firmada", "torre",
// "alba", "crepusculo" versions (same card, another hour, pose and light).
Escena escena_de_carta(const Carta& c, const std::string& version);
// A scene of a region alone (menu backgrounds, tables): wide and calm.
Escena escena_de_region(Region r, Hora h, std::uint64_t sem, int hito = -1);

struct Vista {
  V2 origen{0, 0};  // scene point at the canvas' top-left
  float esc = 540;  // pixels per scene unit
  V2 px(V2 s) const { return (s - origen) * esc; }
  V2 escena(V2 p) const { return origen + p / esc; }
};

// Paints the scene into a new canvas of w x h pixels through the view.
Lienzo pintar_escena(const Escena& e, const Vista& v, int w, int h);

// Palette of an hour, tinted towards an Ideal's colours (null: the region's own light).
Paleta paleta_de(Hora h, const Ideal* i1, const Ideal* i2, Region r);

}  // namespace assetgen

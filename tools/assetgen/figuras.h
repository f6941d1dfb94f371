// Focal figures of the card art: people by class (warrior, priest, explorer, scholar,
// guardian, pirate), beasts, dragons and the classless entities, built as silhouettes from
// signed distance pieces. A figure is made in its own units (height 1, feet at the origin, y
// down) and placed with `colocar`; its pose, gear and proportions come from the card's seed, so
// that no two cards share a figure.
#pragma once

#include <string>
#include <vector>

#include "catalogo.h"
#include "formas.h"

namespace assetgen {

struct Destello {
  V2 p;      // centre
  float r;   // radius of its glow
  int tono;  // 0: the light of the card's Ideal, 1: white-hot, 2: the second Ideal
  float fuerza = 1;
};

struct Figura {
  Forma capa;     // cloth behind the body (capes, wings' membranes), in the Ideal's colour
  Forma cuerpo;   // skin, fur, dark leather: the silhouette
  Forma tela;     // cloth over the body (robes, hoods, coats, banners), in the Ideal's colour
  Forma metal;    // armour, blades, horns: lighter and shinier, drawn over the body
  Forma emisivo;  // glowing parts (orbs, runes, eyes, pages), drawn as light
  Forma trazo;    // dark lines over body and armour (rims, seams, visors)
  std::vector<Destello> destellos;
  V2 cabeza{0, -0.9f};  // centre of the head (or of the creature's face)
  float r_cabeza = 0.07f;
  bool ancha = false;  // a creature wider than tall (beasts, dragons)
};

enum class Molde {
  GUERRERO,
  SACERDOTE,
  EXPLORADOR,
  ERUDITO,
  GUARDIAN,
  PIRATA,
  BESTIA,
  SIMIO,
  DRAGON,
  SERPIENTE,
  ARBOL,
  CRISTAL,
  ESPECTRO,
  MURCIELAGO,
  KRAKEN
};
// The mould of a card: by class, with a few creatures told apart by name and region.
Molde molde_de(const Carta& c);

// Builds the figure of a card (its seed fixes every choice).
Figura crear_figura(const Carta& c, Molde m, Azar az);

// The figure moved to `pie` (feet) and scaled to `alto` pixels tall, mirrored when `espejo`.
Figura colocar(const Figura& f, V2 pie, float alto, bool espejo);

}  // namespace assetgen

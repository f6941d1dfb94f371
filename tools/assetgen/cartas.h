// Card pictures: the standard face of every card version (600 x 838: frame, art window, name,
// strength, Ideals, type line, rules text), the full-art alternate, tower and mission arts, the
// small pictures, the token cuts shaped by the pentagon silhouette, and the avatars and
// portraits taken from the Adalids' art.
#pragma once

#include "catalogo.h"
#include "escena.h"
#include "salida.h"

namespace assetgen {

constexpr int CARTA_W = 600, CARTA_H = 838;
// The art window of a standard face (the token cut and the domain backdrops read it).
constexpr float ARTE_X = 30, ARTE_Y = 37.7f, ARTE_W = 540, ARTE_H = 481.9f;
constexpr int MINI_W = 240, MINI_H = 335;
constexpr int FICHA_L = 256;  // side of the token art and of the pentagon mask

// A painted illustration with the scene and the view it was painted through (the token cut
// and the portraits are taken from it).
struct Arte {
  Escena e;
  Vista v;
  Lienzo l;
};
// The illustration of a card version: "b", "e", "a", "d" in the art window of a standard face;
// the alternate versions ("alt", "torre", "alba", "crepusculo") over a whole full-art card.
Arte pintar_arte(const Carta& c, const std::string& version);
// The whole standard face of a card version ("b", "e", "a", "d") around its illustration.
Lienzo cara_de_carta(const Carta& c, const std::string& suf, int total, const Arte& arte);
// A full-art card: the illustration covers the card, a slim frame and the name at the foot.
// `estilo` is "alt", "torre", "alba", "crepusculo" or "firmada" (the "alt" art signed, with its
// own frame).
Lienzo arte_completo(const Carta& c, const Arte& arte, const std::string& estilo, const std::string& nombre, int total);
// The token art: the square around the figure's head cut through the pentagon silhouette.
Lienzo ficha_de_arte(const Arte& arte, const Lienzo& mascara);
// A square portrait of a card's figure, head centred (avatars, dialogue portraits).
Lienzo retrato(const Carta& c, int lado);

}  // namespace assetgen

// Board snapshots and the board events between two of them: what the effects layer compares after
// every rebuild of the table. Plain data read from a `Game`; no nodes.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "engine/game.h"
#include "platform/gfx/geometry.h"

namespace match_fx {

using platform::gfx::Color;
using platform::gfx::Rect;

// One card on a field, with the values whose changes are staged.
struct EntradaCampo {
  int c = 0;
  int s = 0;  // strength as the rules compute it
  int curse = 0, dmg = 0, perm = 0;
  engine::KwList kw;
  bool ag = false, ciega = false, sil = false;
};

struct FotoJugador {
  std::vector<EntradaCampo> field;  // in field order
  std::vector<int> hand, grave, exh;
  std::array<int, 2> dom{0, 0};
  const EntradaCampo* en_campo(int uid) const;
  bool en_mano(int uid) const;
  bool en_cementerio(int uid) const;
  bool agotada(int uid) const;
};

struct Foto {
  bool vacia = true;  // no snapshot taken yet
  int round = 0;
  bool day = true;
  int turn = 0;
  int cur = 0;
  std::array<int, 2> life{0, 0};
  std::array<FotoJugador, 2> p;
};

// Takes the snapshot of a match with two seats.
Foto tomar_foto(const engine::Game& g);

struct EventoTablero {
  enum Tipo { Day, Turn, Enter, Draw, Leave, Curse, Aguante, Ciega, Silencio, Kw, Num, Gain, Wave, Life };
  Tipo t = Day;
  int c = 0;   // the card's uid
  int p = -1;  // the player concerned
  Rect from;   // where the card comes from
  bool flip = false, veloz = false, soltada = false;
  std::string key;
  int i = 0, n = 0;
  bool mazo = false;
  int owner = -1;
  bool grave = false, agotada = false;
  std::vector<engine::Kw> k;
  std::string text;
  Color col;
  int d = 0, vida = 0;
  std::vector<std::pair<int, int>> list;  // wave: {card, gain}
  bool day = true;
  int round = 0;
  int cur = -1;
};

// One line per event, for logs and tests: the kind, then its fields ("enter c=7 p=1 flip
// from=100,20,104x146 key=field:7").
std::string describir(const EventoTablero& e);

}  // namespace match_fx

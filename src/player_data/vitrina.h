// The menu showcase: the at most twelve cards the player puts on display in the main menu. No state
// of its own: the saved list is the profile key `vitrina` (written only by the showcase screen), and
// every call reads the profile, the graded copies and the collection afresh.
//
// A key is "cal:<code>" for one of the player's own graded copies, or "<card>:<version>" for an
// ungraded version of a card; only its first two ":" fields count. A key with fewer names nothing:
// it is not owned, gives the empty triple and has no picture.
#pragma once

#include <string>
#include <vector>

namespace Vitrina {

inline constexpr int MAX = 12;

// What a key stands for: card id, version key and grade (-1 for an ungraded key).
struct Datos {
  std::string carta, version;
  double nota = -1.0;
};

// The player still owns what the key names: the graded copy of that code, or at least one ungraded
// copy of that card version (a graded copy alone does not count for a card key).
bool posee(const std::string& k);
Datos datos(const std::string& k);
// The picture of the key's card version (a resource path); empty when the key names no card.
std::string textura(const std::string& k);
// The display name for tooltips: "Kael · Calificada 9.5" or "Kael · Élite".
std::string nombre(const std::string& k);
// Every key the player could place: own graded copies by grade (highest first), then the ungraded
// collection by version rank and by the card's strength (strongest first).
std::vector<std::string> opciones();
// The showcase as shown: the owned saved keys in order without repeats; when none is left, an
// automatic list that shows as many different cards as it can (each card's first option, then the
// rest in order); at most MAX keys.
std::vector<std::string> lista();

}  // namespace Vitrina

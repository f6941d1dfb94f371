// What player data asks of the card catalogue: the engine's `Mazos` (names, kinds, Ideals, the
// listing by category, the deck rules and random decks), plus the printed keywords of a copy and
// the set of Ideals that some card lists.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/mazos.h"
#include "platform/core/json.h"
#include "platform/core/rng.h"

namespace Cartas {

using platform::Json;
using Entrada = Mazos::Entrada;

// Forgets what was read, so that the next call reads the card file again (tests switch roots).
void recargar();
// Raised by every `recargar`: callers that derive tables from the catalogue rebuild them.
std::uint64_t generacion();

inline const Json& carta(const std::string& id) {
  return Mazos::carta(id);
}
inline bool existe(const std::string& id) {
  return Mazos::existe(id);
}
std::string nombre(const std::string& id);  // the id when the card has no name
std::string tipo(const std::string& id);    // "unidad", "adalid", "dominio" or ""
inline std::vector<std::string> ideales_de(const std::string& id) {
  return Mazos::ideales_de(id);
}
// Printed keywords of a copy: an Adalid has every effect's keyword, an Elite unit its first
// effect's, a Basic unit and a domain none.
std::vector<std::string> palabras_impresas(const std::string& id, bool elite);
inline std::vector<std::string> lista_adalides() {
  return Mazos::lista_adalides();
}
inline std::vector<Entrada> catalogo() {
  return Mazos::catalogo();
}
const std::set<std::string>& ideales_en_uso();

inline std::vector<std::string> avisos(const Json& mazo) {
  return Mazos::avisos(mazo);
}
inline bool valido(const Json& mazo) {
  return Mazos::valido(mazo);
}
inline Json aleatorio(platform::Rng& rng) {
  return Mazos::aleatorio(rng);
}

}  // namespace Cartas

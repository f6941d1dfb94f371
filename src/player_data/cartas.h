// What player data needs to know about the cards: names, kinds, Ideals, keywords, the catalogue
// listing by category, the deck check and a random legal deck. Read once from data/cartas.json
// (the same file and rules as the engine's catalogue); an unknown id reads as an empty record.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/core/json.h"
#include "platform/core/rng.h"

namespace Cartas {

using platform::Json;

struct Entrada {
  std::string id;
  std::string cat;  // "Adalid", "Dominio", "Básica", "Élite"
  std::string suf;  // "a", "d", "b", "e"
};

// Drops what was read, so that the next call reads the file again (tests switch resource roots).
void recargar();

const Json& carta(const std::string& id);  // empty object when unknown
bool existe(const std::string& id);
std::string nombre(const std::string& id);  // the id when the card has no name
std::string tipo(const std::string& id);    // "unidad", "adalid", "dominio" or ""
std::vector<std::string> ideales_de(const std::string& id);
// Printed keywords of a copy: an Adalid has every effect's keyword, an Elite unit its first
// effect's, a Basic unit and a domain none.
std::vector<std::string> palabras_impresas(const std::string& id, bool elite);
const std::vector<std::string>& lista_adalides();
const std::vector<std::string>& lista_dominios();
const std::vector<Entrada>& catalogo();
const std::set<std::string>& ideales_en_uso();  // every Ideal some card lists
const Json& preconstruidos();                   // the file's "mazos"

// Deck rules: what keeps a deck from being complete, and whether it may be played.
bool compatible(const Json& mazo, const std::string& id);
std::vector<std::string> avisos(const Json& mazo);
bool valido(const Json& mazo);
// A random deck: Adalid and domain drawn, then compatible units drawn into each list.
Json aleatorio(platform::Rng& rng);

}  // namespace Cartas

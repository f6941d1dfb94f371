// The card catalogue and the deck rules.
//
// `Mazos` reads data/cartas.json once per process (through the packaged resources) and answers
// card lookups, lists the catalogue by category, and holds the deck rules: when a card may join a
// deck, what keeps a deck from being complete, a random legal deck, the engine's form of a deck,
// and the two exchange forms, the text list and the "LMR1-" share code.
//
// Deck records are JSON objects {nombre, adalid, dominio, basicas, elites}; other fields are left
// alone. Nothing here throws: an unknown id reads as an empty record, a card file that cannot be
// read leaves the catalogue empty (one "[mazos] " log line), and then no deck is valid.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/json.h"
#include "platform/core/rng.h"

namespace Mazos {

using platform::Json;

inline constexpr int BASICAS = 14;          // Basic copies in a complete deck
inline constexpr int ELITES = 14;           // Elite copies in a complete deck
inline constexpr int MAX_NOMBRE = 3;        // copies of one card, both lists together (editor)
inline constexpr int MAX_CATEGORIA = 2;     // copies of one card in one list (editor)
inline constexpr int COPIAS_COLECCION = 3;  // copies of each unit every player counts as owning

// Bounds on what the readers accept; anything larger is refused as a whole.
inline constexpr std::size_t MAX_TEXTO = 8192;  // bytes of a pasted text list or share code
inline constexpr std::size_t MAX_LISTA = 60;    // ids in one list of an imported deck

inline constexpr const char* PREFIJO_CODIGO = "LMR1-";
inline constexpr const char* ARCHIVO = "data/cartas.json";

struct Entrada {
  std::string id;
  std::string cat;  // "Adalid", "Dominio", "Básica", "Élite"
  std::string suf;  // "a", "d", "b", "e"
};

struct Faltante {
  std::string id;
  std::string cat;  // "Básica" or "Élite"
  int tiene = 0;
  int necesita = 0;
};

// The result of reading a text list or a share code.
struct Lectura {
  Json mazo = Json::object();
  std::vector<std::string> errores;
};

// Loads the card file once; later calls do nothing. `cargado` tells whether the file was read.
void cargar();
bool cargado();
// Forgets the tables so that the next call reads the file again (tests switch resource roots).
void recargar();

const Json& db();                          // card id -> card record, in file order
const Json& preconstruidos();              // deck name -> {adalid, dominio, cards}
// The name a deck shows on every screen: a starter deck's in the player's language ("Dawn" for
// "Alba"), an own deck's as its player wrote it (never looked up as a text of the game).
std::string nombre_visible(const std::string& nombre);
const Json& carta(const std::string& id);  // an empty object for an unknown id
bool existe(const std::string& id);

std::vector<std::string> lista_adalides();
std::vector<std::string> lista_dominios();
std::vector<Entrada> catalogo();
std::vector<std::string> ideales_de(const std::string& adalid);

bool compatible(const Json& mazo, const std::string& id);
int copias(const Json& mazo, const std::string& id, const std::string& cat);
// Empty when one more copy may be added in that category, else the reason.
std::string motivo_no_agregar(const Json& mazo, const std::string& id, const std::string& cat);
// What keeps the deck from being complete; a card id the catalogue lacks is named here too. In
// this program's language, or in Spanish as written when `as_written` (a server's refusal, which
// each client reads in its own language).
std::vector<std::string> avisos(const Json& mazo, bool as_written = false);
int en_coleccion(const std::string& id, const std::string& cat);
std::vector<Faltante> faltantes(const Json& mazo);
bool valido(const Json& mazo);
std::vector<std::string> ajustar_a_coleccion(const Json& mazo, bool as_written = false);

Json aleatorio();
Json aleatorio(platform::Rng& rng);
// {adalid, dominio, basicas, elites}; ids the catalogue lacks are left out (and logged), so an
// unchecked deck never hands the engine a card it cannot make.
Json para_motor(const Json& mazo);

std::string a_texto(const Json& mazo);
Lectura leer(std::string_view texto);
std::string a_codigo(const Json& mazo);
Lectura leer_codigo(std::string_view texto);

// The comparison form of a card name.
std::string _norm(std::string_view texto);

}  // namespace Mazos

// Bot personas: the outward identity of a computer player that poses as a person (display name,
// avatar, title and frame, the deck it brings with its card back and playmat, a few chat phrases).
// It decides nothing in a match. Every draw uses the platform's global generator.
#pragma once

#include <string>
#include <vector>

#include "platform/core/json.h"

namespace bots {

using platform::Json;

extern const std::vector<std::string> NOMBRES;  // 87 distinct handles
extern const std::vector<std::string> AVATARES;
extern const std::vector<std::string> TITULOS;
extern const std::vector<std::string> PLAYMATS;
extern const std::vector<std::string> DORSOS;
extern const std::vector<std::string> FRASES_INICIO;
extern const std::vector<std::string> FRASES_FIN_GANA;
extern const std::vector<std::string> FRASES_FIN_PIERDE;

// A display name not among the taken ones (after 30 draws: a drawn name and a number 1..99).
std::string nombre(const std::vector<std::string>& tomados = {});
// A public profile record {avatar, titulo, marco}.
Json perfil();
// A hello deck record: a tower deck when hard and one is packaged, else a starter or random deck;
// with its card back and playmat.
Json mazo(bool dificil);

// What the personas need of the card catalogue; the engine's catalogue by default.
struct Catalogo {
  std::vector<std::string> (*adalides)() = nullptr;
  std::string (*nombre_carta)(const std::string& id) = nullptr;
  Json (*aleatorio)() = nullptr;
};
void poner_catalogo(const Catalogo& c);

}  // namespace bots

// The eight challenge towers: one per Adalid, eight floors each, opened one after another. Progress
// lives in the profile under `torres`; the opponents' decks come from data/torres.json.
#pragma once

#include <string>
#include <vector>

#include "platform/core/json.h"

namespace Torres {

using platform::Json;

extern const std::vector<std::string> ORDEN;
inline constexpr int PISOS = 8;
inline constexpr int PISO_DESBLOQUEO = 5;
inline constexpr int AURAS_REPETIDO = 20;
inline constexpr int VIDA_ULTIMO = 15;

// The tower being played now ("" when none), read by the match screen.
extern std::string activa;

std::string nombre(const std::string& adalid);
Json mazo_ia(const std::string& adalid);
int grado(int piso);
int nivel(int piso);
int vida_ia(int piso);
std::string nombre_nivel(int piso);
Json premio(const std::string& adalid, int piso);
std::string texto_premio(const std::string& adalid, int piso);
Json& estado(const std::string& adalid);
bool desbloqueada(const std::string& adalid);
bool empezar(const std::string& adalid, const std::string& mazo);
bool abandonar(const std::string& adalid);
bool en_curso(const std::string& adalid);
std::vector<std::string> registrar(const std::string& adalid, bool gano);
std::string tex_arte(const std::string& adalid);

// The tower decks as read from data/torres.json (adalid -> deck); empty while the file is missing.
const Json& mazos_archivo();
void reiniciar_para_pruebas();

}  // namespace Torres

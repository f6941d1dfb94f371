// The glossary of keywords and rules terms that a card involves, for card panels and tooltips.
//
// Given a card record and, optionally, the keywords the card has in play, `de_carta` picks the
// entries that apply (the given keywords first, then the keywords and terms its effect texts
// name) and `bbcode` formats them as rich text with the keyword icons. Presentation only.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/json.h"

namespace Glosario {

struct Habilidad {
  const char* nombre;
  const char* explicacion;
};

struct Termino {
  const char* nombre;
  const char* patron;  // a regular expression looked for in the effect texts
  const char* explicacion;
};

extern const std::array<Habilidad, 7> HABILIDADES;
extern const std::array<Termino, 7> TERMINOS;
// Keyword -> icon name; the picture is assets/ui/habilidades/<icon>.png.
extern const std::array<std::pair<const char*, const char*>, 7> ICONOS;

// Icon path of a keyword, or "" when it has none.
std::string icono(const std::string& habilidad);

// [name, explanation] pairs, untranslated.
std::vector<std::pair<std::string, std::string>> de_carta(const platform::Json& data,
                                                          const std::vector<std::string>& kws = {});
// The same entries as BBCode, each after two line breaks; empty when there is none.
std::string bbcode(const platform::Json& data, const std::vector<std::string>& kws = {},
                   const std::string& col = "#ff9a2e");

}  // namespace Glosario

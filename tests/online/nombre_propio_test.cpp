// The player's own name in log lines: whole words only, matched literally, over UTF-8.
#include "match/nombre_propio.h"

#include <gtest/gtest.h>

using match::NombrePropio;

// A letter, digit or underscore touching either side keeps the name from matching, accented
// letters included: Ana stays as it is in ñAna and 2Ana, but is replaced in «Ana» and before a
// middle dot. Case counts too, so ana is left alone.
TEST(NombrePropio, WholeWordsLiterallyWithAccentedLettersAsWordCharacters) {
  struct {
    const char* nombre;
    const char* linea;
    const char* visto;
  } casos[] = {
      {"Ana", "Ana juega Kael.", "Tú juega Kael."},
      {"Ana", "Anabel juega Kael.", "Anabel juega Kael."},
      {"Ana", "Turno de Ana: Ana ataca.", "Turno de Tú: Tú ataca."},
      {"Ana", "MarAna_ y _Ana y Ana2 y 2Ana", "MarAna_ y _Ana y Ana2 y 2Ana"},
      {"Ana", "Ánade y Anaé y ñAna", "Ánade y Anaé y ñAna"},
      {"Ana", "«Ana» — Ana·", "«Tú» — Tú·"},
      {"J.R", "J.R pierde 2 de Vida; JxR no.", "Tú pierde 2 de Vida; JxR no."},
      {"a+b", "a+b y aab", "Tú y aab"},
      {"(x)", "(x) ataca", "Tú ataca"},
      {"Zoë", "Zoë gana; Zoëla no", "Tú gana; Zoëla no"},
      {"Ana", "ana juega", "ana juega"},
  };
  for (auto& c : casos) EXPECT_EQ(NombrePropio(c.nombre).reemplazar(c.linea, "Tú"), c.visto) << c.linea;
  // An empty name has to leave the line untouched instead of matching at each position.
  EXPECT_TRUE(NombrePropio("").reemplazar("Ana", "Tú") == "Ana");
  EXPECT_FALSE(NombrePropio("Ana").aparece("Anabel"));
}

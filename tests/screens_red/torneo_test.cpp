// The weekend challenge screen, headless: the service's dates and block in the player's language.
#include "screens_red/pantalla_torneo.h"

#include "fixture.h"
#include "platform/core/text.h"

using namespace pruebas_red;
using pantallas_red::PantallaTorneo;

class TorneoTest : public PantallasRedTest {
 protected:
  void TearDown() override {
    platform::tr_set_language("es");
    PantallasRedTest::TearDown();
  }
};

// The accounts service writes them in Spanish as it builds them; in English the screen read
// "12 al 14 de junio · ends in …" and "Bloque 2 de 4 · sábado 16:00 a 20:00".
TEST_F(TorneoTest, TheServicesDatesAndBlockReadInThePlayersLanguage) {
  struct {
    const char* idioma;
    const char* del_servicio;
    const char* visto;
  } casos[] = {
      {"en", "12 al 14 de junio", "12–14 June"},
      {"en", "28 de junio al 2 de julio", "28 June – 2 July"},
      {"en", "Bloque 2 de 4 · sábado 16:00 a 20:00", "Block 2 of 4 · Saturday 16:00 to 20:00"},
      {"en", "Bloque 18 de 18 · domingo 20:00 a 00:00", "Block 18 of 18 · Sunday 20:00 to 00:00"},
      {"pt", "30 de abril al 2 de mayo", "30 de abril a 2 de maio"},
      {"pt", "Bloque 1 de 3 · viernes 08:00 a 12:00", "Bloco 1 de 3 · sexta-feira 08:00 às 12:00"},
      {"es", "12 al 14 de junio", "12 al 14 de junio"},
  };
  for (auto& c : casos) {
    ASSERT_TRUE(platform::tr_set_language(c.idioma));
    EXPECT_EQ(PantallaTorneo::texto_del_servicio(c.del_servicio), c.visto) << c.idioma << ": " << c.del_servicio;
  }
}

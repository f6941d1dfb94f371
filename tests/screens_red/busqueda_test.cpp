// The search screen's versus view, headless: what each side's card says.
#include "screens_red/pantalla_busqueda.h"

#include "fixture.h"
#include "match/entrega.h"
#include "platform/core/text.h"
#include "player_data/perfil.h"

using namespace pruebas_red;
using pantallas_red::PantallaBusqueda;

class BusquedaTest : public PantallasRedTest {};

// The titles under both names are the game's own texts and read in the player's language (in
// Portuguese the card showed "Tester Fundador" while the menu said "TESTADOR FUNDADOR").
TEST_F(BusquedaTest, TheVersusViewShowsBothTitlesInThePlayersLanguage) {
  ASSERT_TRUE(platform::tr_set_language("en"));
  Perfil::s("titulo", "Tester Fundador");
  MainMenu::red_perfil_rival = Json{{"titulo", "Guardián del Alba"}};
  auto& s = abrir<PantallaBusqueda>();
  s.mazo = Json{{"nombre", "Alba"}, {"adalid", "leonhart"}};
  s.solo_prueba = true;
  pasos(2);
  s.rival_es_ia = false;
  s._encontrada();
  ASSERT_TRUE(hasta([&] { return s.vs != nullptr; }));
  EXPECT_TRUE(muestra(s, "Founding Tester"));
  EXPECT_TRUE(muestra(s, "Guardian of the Dawn"));
  EXPECT_TRUE(muestra(s, "Deck: Dawn"));
  EXPECT_FALSE(muestra(s, "Fundador"));
  MainMenu::red_perfil_rival = Json::object();
  platform::tr_set_language("es");
}

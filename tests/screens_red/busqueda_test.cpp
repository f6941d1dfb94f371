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

// On a phone held upright each side keeps to its half of the window: the two 440-px columns
// overlapped, and a long name ran into the other one and off the window's edge.
TEST_F(BusquedaTest, TheVersusSidesKeepToTheirHalvesOfANarrowWindow) {
  for (float ancho : {1600.f, 720.f}) {
    ui::SceneTree::get().set_viewport_size({ancho, 1280});
    Perfil::s("nombre", "Maximiliano Villalba");
    auto& s = abrir<PantallaBusqueda>();
    s.mazo = Json{{"nombre", "Alba"}, {"adalid", "leonhart"}};
    s.solo_prueba = true;
    pasos(2);
    s.rival_nombre = "Bartolomé Echeverría";
    s._encontrada();
    ASSERT_TRUE(hasta([&] { return s.vs != nullptr; }));
    pasos(40);  // the sides have slid in
    auto* yo = dynamic_cast<ui::Control*>(s.find("LadoPropio"));
    auto* el = dynamic_cast<ui::Control*>(s.find("LadoRival"));
    ASSERT_TRUE(yo && el);
    EXPECT_GE(yo->global_rect().left(), 0.f) << ancho;
    EXPECT_LE(yo->global_rect().right(), el->global_rect().left()) << ancho;
    EXPECT_LE(el->global_rect().right(), ancho) << ancho;
    s.queue_free();
    paso();
  }
}

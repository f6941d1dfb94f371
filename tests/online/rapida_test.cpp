// A quick match from the main menu against the game server's own rival, with the real server
// program on loopback: JUGAR opens the search, the server pairs the player with its bot, the
// match screen plays it under a private X server through the window's event queue (pointer moves
// and presses on what the table shows) to the server's end, and the end screen leads back to the
// menu. This is the client's whole online loop as a player meets it.
#include <gtest/gtest.h>

#include "mesa_red.h"
#include "menus/main_menu.h"
#include "screens_red/pantalla_busqueda.h"

namespace {

using namespace mesa_red;

class Rapida : public MesaRed {};

TEST_F(Rapida, JugarFindsTheServersBotAndTheMatchIsPlayedToItsEndAndBackToTheMenu) {
  int puerto = 0;
  auto srv_ = servidor(puerto, {"--espera-bot", "0"});
  ASSERT_TRUE(srv_) << "the game server program starts";
  pruebas::Proceso& srv = *srv_;
  Perfil::s("red_servidor", "127.0.0.1:" + std::to_string(puerto));
  Perfil::s("nombre", "Ana");

  ui::tree().change_scene_to(menus::ESCENA_MENU);
  cuadro();
  auto* menu = dynamic_cast<menus::MenuPrincipal*>(ui::tree().current_scene());
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->_modo_actual(), "rapida");
  ASSERT_TRUE(hasta_cuadros([&] { return menu->boton_jugar && menu->boton_jugar->is_visible_in_tree(); }, 10));
  clic(*menu->boton_jugar);

  // The search screen, then the versus view and its count, then the match screen.
  ASSERT_TRUE(hasta_cuadros([&] { return menu->pantalla_abierta.get() != nullptr; }, 10));
  auto* busqueda = dynamic_cast<pantallas_red::PantallaBusqueda*>(menu->pantalla_abierta.get());
  ASSERT_NE(busqueda, nullptr);
  EXPECT_TRUE(busqueda->modo_red);
  ASSERT_TRUE(hasta_cuadros([&] { return dynamic_cast<Main*>(ui::tree().current_scene()) != nullptr; }, 60))
      << "the server pairs the search with its bot";
  auto line_emparejados = srv.esperar_linea(
      [](const std::string& l) { return l.find("Emparejados") != std::string::npos; }, 5);
  EXPECT_NE(line_emparejados.find("rival del juego"), std::string::npos) << line_emparejados;
  Main* m = dynamic_cast<Main*>(ui::tree().current_scene());
  ASSERT_TRUE(m->en_red);
  m->anim_speed = 0.06;

  jugar_hasta_el_final(*m, 12, [&] { return m->_final.get() != nullptr; });
  ASSERT_TRUE(m->_final.get()) << "the match reaches its end screen";
  EXPECT_GT(respuestas_, 3);
  ASSERT_EQ(m->game->players.size(), 2u);
  EXPECT_NE(m->game->players[1].nombre, "");
  EXPECT_GE(m->game->winner, 0) << "the display copy holds the server's final state";
  std::string fin = srv.esperar_linea([](const std::string& l) { return l.find("termin") != std::string::npos; }, 5);
  std::printf("[partida rápida en línea] ganador %d, %d rondas, %d respuestas; %s\n", m->game->winner,
              m->game->round_num, respuestas_, fin.c_str());

  // "Menú principal" goes back to the menu.
  std::vector<ui::Button*> bs;
  std::vector<CardView*> cs;
  reunir(*m->_final.get(), bs, cs);
  ui::Button* volver = nullptr;
  for (auto* b : bs)
    if (b->text() == platform::tr("Menú principal")) volver = b;
  ASSERT_NE(volver, nullptr);
  for (int i = 0; i < 30; ++i) cuadro();
  clic(*volver);
  EXPECT_TRUE(hasta_cuadros([] { return dynamic_cast<menus::MenuPrincipal*>(ui::tree().current_scene()) != nullptr; }, 10));
}

}  // namespace

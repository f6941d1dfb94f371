// Two players meet in a room of the game server program through the rooms screen and play the
// match by pointer to its end, each in a process and a window of its own, as two players on two
// computers do. This process is the host: it creates the room on its screen and reads the code;
// the guest is this same test program started once more with the server and the code in its
// environment, which finds the room in its own screen's list and enters it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "mesa_red.h"
#include "menus/main_menu.h"
#include "screens_red/pantalla_red.h"

namespace {

using namespace mesa_red;
using pantallas_red::PantallaRed;

constexpr const char* ROL = "LMR_SALA_ROL";

std::string entorno(const char* nombre) {
  const char* v = std::getenv(nombre);
  return v ? v : "";
}

std::string este_programa() {
  char ruta[4096];
  ssize_t n = ::readlink("/proc/self/exe", ruta, sizeof ruta - 1);
  return n > 0 ? std::string(ruta, std::size_t(n)) : std::string();
}

ui::Button* boton_con(ui::Node& n, const std::string& texto) {
  if (auto* b = dynamic_cast<ui::Button*>(&n);
      b && b->text() == texto && !b->is_queued_for_deletion() && b->is_visible_in_tree() && !b->disabled)
    return b;
  for (auto& c : n.children())
    if (auto* r = boton_con(*c, texto)) return r;
  return nullptr;
}

class SalaPrivada : public MesaRed {
 protected:
  void TearDown() override {
    ::unsetenv("LUMAREST_SERVIDOR");
    MesaRed::TearDown();
  }
  // The main menu in the rooms mode, JUGAR pressed: the rooms screen, with its server fixed at
  // the address of the test's game server.
  PantallaRed* abrir_salas(const std::string& servidor, const std::string& nombre) {
    ::setenv("LUMAREST_SERVIDOR", servidor.c_str(), 1);
    Perfil::s("nombre", nombre);
    Perfil::s("modo_menu", "salas");
    ui::tree().change_scene_to(menus::ESCENA_MENU);
    cuadro();
    auto* menu = dynamic_cast<menus::MenuPrincipal*>(ui::tree().current_scene());
    if (!menu || !hasta_cuadros([&] { return menu->boton_jugar && menu->boton_jugar->is_visible_in_tree(); }, 10))
      return nullptr;
    clic(*menu->boton_jugar);
    if (!hasta_cuadros([&] { return menu->pantalla_abierta.get() != nullptr; }, 10)) return nullptr;
    return dynamic_cast<PantallaRed*>(menu->pantalla_abierta.get());
  }
  Main* partida(double segundos) {
    hasta_cuadros([] { return dynamic_cast<Main*>(ui::tree().current_scene()) != nullptr; }, segundos);
    return dynamic_cast<Main*>(ui::tree().current_scene());
  }
  // The match by pointer to its end screen: the winner as this side saw it.
  int jugar(Main& m) {
    m.anim_speed = 0.06;
    jugar_hasta_el_final(m, 6, [&] { return m._final.get() != nullptr; });
    return m._final.get() ? m.game->winner : -1;
  }
};

TEST_F(SalaPrivada, TwoPlayersMeetInARoomOfTheRoomsScreenAndPlayItToItsEnd) {
  if (!entorno(ROL).empty()) GTEST_SKIP() << "the guest's process runs only its own role";
  int puerto = 0;
  auto srv = servidor(puerto, {"--sin-bots"});
  ASSERT_TRUE(srv) << "the game server program starts";
  std::string direccion = "127.0.0.1:" + std::to_string(puerto);

  PantallaRed* salas = abrir_salas(direccion, "Ana");
  ASSERT_NE(salas, nullptr);
  ASSERT_TRUE(hasta_cuadros([&] { return salas->presencia->text() != ""; }, 20)) << "the screen reaches the server";
  clic(*salas->btn_crear);
  ASSERT_TRUE(hasta_cuadros([&] { return salas->codigo_grande->text() != ""; }, 20)) << salas->estado->text();
  std::string codigo = salas->codigo_grande->text();
  EXPECT_EQ(salas->estado->text(), platform::tr("Sala abierta creada: aparece en la lista. Espera a que alguien entre…"));

  pruebas::Proceso invitado(este_programa(), {"--gtest_filter=SalaPrivada.TheGuestEntersTheRoomFromItsListAndPlays"},
                            {std::string(ROL) + "=invitado", "LUMAREST_SERVIDOR=" + direccion, "LMR_SALA_CODIGO=" + codigo});
  ASSERT_TRUE(invitado.vivo());
  Main* m = partida(90);
  ASSERT_NE(m, nullptr) << "the guest enters and the server starts the match";
  ASSERT_TRUE(m->en_red);
  EXPECT_FALSE(m->modo_espectador);
  std::string inicio = srv->esperar_linea([&](const std::string& l) { return l.find("empieza") != std::string::npos; }, 10);
  EXPECT_NE(inicio.find(codigo), std::string::npos) << inicio;
  EXPECT_NE(inicio.find("Ana"), std::string::npos) << inicio;
  EXPECT_NE(inicio.find("Beto"), std::string::npos) << inicio;

  int ganador = jugar(*m);
  ASSERT_GE(ganador, 0) << "the match reaches its end screen";
  EXPECT_EQ(m->game->players[1].nombre, "Beto");
  std::string fin = srv->esperar_linea([](const std::string& l) { return l.find("termin") != std::string::npos; }, 10);
  EXPECT_NE(fin.find("(partida)"), std::string::npos) << fin;

  // The guest saw the same end from the other side.
  std::string suyo = invitado.esperar_linea([](const std::string& l) { return l.rfind("[invitado]", 0) == 0; }, 60);
  int estado = invitado.esperar_fin(30);
  EXPECT_EQ(estado, 0) << "the guest's run passes";
  std::printf("[sala privada] %s · anfitrión: ganador %d, %d rondas, %d respuestas · %s\n", codigo.c_str(), ganador,
              m->game->round_num, respuestas_, suyo.c_str());
  ASSERT_NE(suyo, "");
  EXPECT_NE(suyo.find(ganador == 2 ? "ganador 2" : ganador == 0 ? "ganador 1" : "ganador 0"), std::string::npos)
      << "each side sees the winner from its own seat";
}

// The guest's side, run by the host's test in a process of its own.
TEST_F(SalaPrivada, TheGuestEntersTheRoomFromItsListAndPlays) {
  if (entorno(ROL) != "invitado") GTEST_SKIP() << "started by the host's test";
  std::string codigo = entorno("LMR_SALA_CODIGO");
  PantallaRed* salas = abrir_salas(entorno("LUMAREST_SERVIDOR"), "Beto");
  ASSERT_NE(salas, nullptr);
  // The open room is listed with its code: ENTRAR joins it.
  ui::Button* entrar = nullptr;
  ASSERT_TRUE(hasta_cuadros([&] { return (entrar = boton_con(*salas->lista_salas, platform::tr("ENTRAR"))) != nullptr; }, 30));
  clic(*entrar);
  EXPECT_EQ(salas->codigo->text(), codigo);
  Main* m = partida(60);
  ASSERT_NE(m, nullptr) << salas->estado->text();
  int ganador = jugar(*m);
  ASSERT_GE(ganador, 0) << "the match reaches its end screen";
  EXPECT_EQ(m->game->players[1].nombre, "Ana");
  std::printf("[invitado] ganador %d, %d rondas, %d respuestas\n", ganador, m->game->round_num, respuestas_);
  std::fflush(stdout);
}

}  // namespace

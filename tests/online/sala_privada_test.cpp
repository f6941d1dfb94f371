// Two players meet in a room of the game server program through the rooms screen and play the
// match by pointer to its end, each in a process and a window of its own, as two players on two
// computers do, while a friend of the host watches. This process is the host: it creates the room
// on its screen and reads the code; the guest and the spectator are this same test program started
// again with the server, the code and their role in the environment. The guest finds the room in
// its own screen's list and enters it; the spectator, signed in, asks from the friends screen to
// watch the host's match and must never learn a card in either hand. A stand-in accounts service
// in this process tells the server who is signed in and who are friends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include <fstream>

#include "../platform_net/fake_http.h"
#include "mesa_red.h"
#include "menus/main_menu.h"
#include "screens_red/pantalla_amigos.h"
#include "screens_red/pantalla_red.h"

namespace {

using namespace mesa_red;
using pantallas_red::PantallaAmigos;
using pantallas_red::PantallaRed;

constexpr const char* ROL = "LMR_SALA_ROL";
constexpr int CUENTA_ANA = 10;  // the host's account; the spectator's is 30, and they are friends

std::string entorno(const char* nombre) {
  const char* v = std::getenv(nombre);
  return v ? v : "";
}

std::string este_programa() {
  char ruta[4096];
  ssize_t n = ::readlink("/proc/self/exe", ruta, sizeof ruta - 1);
  return n > 0 ? std::string(ruta, std::size_t(n)) : std::string();
}

ui::Control* con_ayuda(ui::Node& n, const std::string& ayuda) {
  if (auto* c = n.as_control(); c && c->tooltip == ayuda && c->is_visible_in_tree()) return c;
  for (auto& ch : n.children())
    if (auto* r = con_ayuda(*ch, ayuda)) return r;
  return nullptr;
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
  if (!entorno(ROL).empty()) GTEST_SKIP() << "a started guest or spectator runs only its own part";
  testing_net::FakeHttp cuentas;
  cuentas.handler = [](const std::string& ruta, const std::string& cuerpo) {
    Json b = platform::json::parse(cuerpo).value_or(Json::object());
    Json r = {{"ok", false}};
    if (ruta == "/interno/sesion") {
      std::string t = platform::json::get_str(b, "token");
      if (t == "tok-10") r = {{"ok", true}, {"id", CUENTA_ANA}, {"nombre", "Ana"}};
      if (t == "tok-30") r = {{"ok", true}, {"id", 30}, {"nombre", "Caro"}};
    } else if (ruta == "/interno/son_amigos") {
      auto a = platform::json::get_int(b, "a"), c = platform::json::get_int(b, "b");
      r = {{"ok", true}, {"amigos", (a == CUENTA_ANA && c == 30) || (a == 30 && c == CUENTA_ANA)}};
    }
    return std::pair<int, std::string>{200, r.dump()};
  };
  int puerto = 0;
  auto srv = servidor(puerto, {"--sin-bots", "--cuentas", cuentas.base()});
  ASSERT_TRUE(srv) << "the game server program starts";
  std::string direccion = "127.0.0.1:" + std::to_string(puerto);
  std::ofstream(usuario("cuenta.json")) << R"({"token": "tok-10"})";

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
  pruebas::Proceso espectador(este_programa(), {"--gtest_filter=SalaPrivada.AFriendWatchesTheHostsMatchAndNeverSeesAHand"},
                              {std::string(ROL) + "=espectador", "LUMAREST_SERVIDOR=" + direccion, "LMR_SALA_CODIGO=" + codigo});
  ASSERT_TRUE(espectador.vivo());
  Main* m = partida(90);
  ASSERT_NE(m, nullptr) << "the guest enters and the server starts the match";
  ASSERT_TRUE(m->en_red);
  EXPECT_FALSE(m->modo_espectador);
  std::string inicio = srv->esperar_linea([&](const std::string& l) { return l.find("empieza") != std::string::npos; }, 10);
  EXPECT_NE(inicio.find(codigo), std::string::npos) << inicio;
  EXPECT_NE(inicio.find("Ana"), std::string::npos) << inicio;
  EXPECT_NE(inicio.find("Beto"), std::string::npos) << inicio;

  // The host waits for the friend to come in before it plays on.
  std::string dentro;
  hasta_cuadros([&] {
    dentro = espectador.esperar_linea([](const std::string& l) { return l.rfind("[espectador] dentro", 0) == 0; }, 0.002);
    return !dentro.empty();
  }, 60);
  EXPECT_NE(dentro, "") << "the friend is let in to watch";

  int ganador = jugar(*m);
  ASSERT_GE(ganador, 0) << "the match reaches its end screen";
  EXPECT_EQ(m->game->players[1].nombre, "Beto");
  EXPECT_EQ(m->red_partida->espectadores, 1) << "the players are told that one watches";
  ui::Label* ojo = m->red_partida->_esp_ojo.get();
  EXPECT_EQ(ojo ? ojo->text() : "", platform::trf("%d mirando", {1}));
  std::string fin = srv->esperar_linea([](const std::string& l) { return l.find("termin") != std::string::npos; }, 10);
  EXPECT_NE(fin.find("(partida)"), std::string::npos) << fin;

  // The guest saw the same end from the other side. The other two processes play their own end
  // animations after the host's: on a loaded machine they may come minutes later.
  std::string suyo = invitado.esperar_linea([](const std::string& l) { return l.rfind("[invitado]", 0) == 0; }, 180);
  int estado = invitado.esperar_fin(30);
  EXPECT_EQ(estado, 0) << "the guest's run passes";
  std::string visto = espectador.esperar_linea([](const std::string& l) { return l.rfind("[espectador]", 0) == 0; }, 180);
  EXPECT_EQ(espectador.esperar_fin(30), 0) << "the spectator's run passes";
  EXPECT_NE(visto.find(ganador == 2 ? platform::tr("Empate") : ganador == 0 ? "Ganó Ana" : "Ganó Beto"), std::string::npos)
      << "the friend sees the same end: " << visto;
  std::printf("[sala privada] %s · anfitrión: ganador %d, %d rondas, %d respuestas · %s · %s\n", codigo.c_str(), ganador,
              m->game->round_num, respuestas_, suyo.c_str(), visto.c_str());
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

// The spectator's side: a friend of the host, signed in, asks from the friends screen to watch the
// host's match, as the screen's VER does, and watches it to the end.
TEST_F(SalaPrivada, AFriendWatchesTheHostsMatchAndNeverSeesAHand) {
  if (entorno(ROL) != "espectador") GTEST_SKIP() << "started by the host's test";
  std::string codigo = entorno("LMR_SALA_CODIGO");
  ::setenv("LUMAREST_SERVIDOR", entorno("LUMAREST_SERVIDOR").c_str(), 1);
  std::ofstream(usuario("cuenta.json")) << R"({"token": "tok-30"})";
  auto& cliente = red::RedCliente::obtener();
  cliente.token_cuenta = [] { return Cuenta::token(); };
  Perfil::s("nombre", "Caro");
  ui::tree().change_scene_to(menus::ESCENA_MENU);
  cuadro();
  auto* menu = dynamic_cast<menus::MenuPrincipal*>(ui::tree().current_scene());
  ASSERT_NE(menu, nullptr);
  ui::Control* icono = nullptr;
  ASSERT_TRUE(hasta_cuadros([&] { return (icono = con_ayuda(*menu, platform::tr("Amigos y partidas en vivo"))) != nullptr; }, 10));
  clic(*icono);
  ASSERT_TRUE(hasta_cuadros([&] { return dynamic_cast<PantallaAmigos*>(menu->pantalla_abierta.get()) != nullptr; }, 10));
  auto* amigos = dynamic_cast<PantallaAmigos*>(menu->pantalla_abierta.get());
  ASSERT_TRUE(hasta_cuadros([&] { return cliente.estado == "abierto"; }, 20));
  // The server needs a moment to know who this is and for the match to start: ask until it lets in.
  auto en_partida = [] { return dynamic_cast<Main*>(ui::tree().current_scene()) != nullptr; };
  for (int intento = 0; intento < 60 && !en_partida(); ++intento) {
    if (auto* a = dynamic_cast<PantallaAmigos*>(menu->pantalla_abierta.get()); a == amigos && !a->espectando)
      a->ver(codigo, CUENTA_ANA);
    hasta_cuadros(en_partida, 1.0);
  }
  Main* m = dynamic_cast<Main*>(ui::tree().current_scene());
  ASSERT_NE(m, nullptr) << "the friend is let in to watch";
  ASSERT_TRUE(m->en_red);
  ASSERT_TRUE(m->modo_espectador);
  std::printf("[espectador] dentro\n");
  std::fflush(stdout);

  // To the end dialog: every frame, both hands are hidden cards, the bottom one shows backs, and
  // the table never asks anything.
  int vistas = 0, cartas = 0;
  bool pidio = false;
  std::string oculta_mal;
  auto final_visible = [&] { return m->modal && m->modal->visible() && boton_con(*m->modal_box, platform::tr("Volver al menú")); };
  const auto tope = std::chrono::steady_clock::now() + std::chrono::minutes(6);
  while (!final_visible() && std::chrono::steady_clock::now() < tope) {
    cuadro();
    if (!m->game || m->game->players.size() < 2) continue;
    pidio = pidio || m->red_pidiendo;
    bool alguna = false;
    for (auto& pl : m->game->players)
      for (int uid : pl.hand) {
        alguna = true;
        ++cartas;
        if (m->game->card(uid).id() != "__oculta") oculta_mal = m->game->card(uid).id();
      }
    for (CardView* v : en_fila(m->my_hand_row))
      if (!v->opciones().face_down) oculta_mal = "a face-up card in the bottom hand";
    vistas += alguna;
  }
  ASSERT_TRUE(final_visible()) << "the spectator's end dialog";
  EXPECT_EQ(oculta_mal, "") << "a card in hand was known to the spectator";
  EXPECT_FALSE(pidio) << "a spectator is never asked";
  EXPECT_GT(vistas, 10);
  std::string titulo;
  for (auto& ch : m->modal_box->children())
    if (auto* r = dynamic_cast<ui::RichTextLabel*>(ch.get())) titulo = r->text();
  EXPECT_TRUE(titulo.rfind("Ganó ", 0) == 0 || titulo == platform::tr("Empate")) << titulo;
  clic(*boton_con(*m->modal_box, platform::tr("Volver al menú")));
  EXPECT_TRUE(hasta_cuadros([] { return dynamic_cast<menus::MenuPrincipal*>(ui::tree().current_scene()) != nullptr; }, 10));
  std::printf("[espectador] %s · %d cuadros con manos, %d cartas en mano, todas ocultas\n", titulo.c_str(), vistas, cartas);
  std::fflush(stdout);
}

}  // namespace

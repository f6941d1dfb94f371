// Lumarest: the player's client, or with "--servidor" the headless game server.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/core/log.h"
#include "platform/core/loop.h"
#include "platform/core/options.h"
#ifdef LMR_CON_PCK
#include "platform/pck/pck.h"
#endif
#ifdef LMR_CON_RED
#include "platform/net/net.h"
#include "red/servidor.h"
#endif
#ifdef LMR_CON_PARTIDA
#include "match/main_screen.h"
#include "platform/ui/tree.h"
#include "platform/ui/window.h"
#include "player_data/ajustes.h"
#include "ui_kit/movil.h"
#endif
#ifdef LMR_CON_EFECTOS
#include "match_fx/instalar.h"
#endif
#ifdef LMR_CON_PANTALLAS
#include "screens/instalar.h"
#endif
#ifdef LMR_CON_RED_UI
#include "screens_red/registro.h"
#endif
#ifdef LMR_CON_MENUS
#include "menus/escenas.h"
#include "menus/menu_hub.h"
#include "menus/servicios.h"
#include "platform/net/net.h"
#endif

namespace {

std::atomic<bool> g_parar{false};
void al_senal(int) {
  g_parar = true;
}

#ifdef LMR_CON_RED
// The server role: no window and no sound; patches first, then the server node.
int servidor() {
  platform::features::force("headless", true);
#ifdef LMR_CON_PCK
  for (auto& ruta : platform::options::values("--parche"))
    if (platform::pck::mount(ruta)) platform::log("[arranque] ", "parche aplicado: " + ruta);
#endif
  int puerto = red::PUERTO;
  std::string v = platform::options::value("--puerto");
  if (!v.empty() && v.find_first_not_of("0123456789") == std::string::npos && v.size() <= 5) puerto = std::stoi(v);

  red::RedServidor nodo;
  if (!nodo.iniciar(puerto)) return 1;
  std::signal(SIGINT, al_senal);
  std::signal(SIGTERM, al_senal);
  // A frame runs as soon as something is due: a socket has news, a wait or a timer falls due.
  // Between frames the loop sleeps on the sockets, never longer than a short while, because the
  // server's own clocks (presence, the search queue's bot delays) are read in its frames.
  constexpr double SUENO_MAX = 0.05;
  auto& loop = platform::Loop::get();
  while (!loop.quit_requested() && !g_parar) {
    loop.step();
    platform::net::wait(std::min(loop.until_next_wait(), SUENO_MAX));
  }
  return loop.exit_code();
}
#endif

#ifdef LMR_CON_PARTIDA
// The frame loop until the player quits; the screens are freed while the loop and the window
// they use still exist, not among the program's static objects at exit.
int correr(platform::ui::Window* win) {
  int rc = platform::ui::run_main_loop(win);
  platform::ui::SceneTree::reset();
  return rc;
}

// The client role: a window (or, without a display, a headless run). A player's start opens the
// boot screen, which hands over to the main menu; the match table's automatic play ("--autoplay")
// opens the table straight away.
int cliente() {
  Ajustes::cargar();
  Ajustes::aplicar_idioma();
  platform::ui::WindowSettings ws;
  ws.fullscreen = Ajustes::pantalla_completa;
  ws.vsync = Ajustes::vsync;
  // "--ventana 1280x720": the window's size at start, to look at the screens at that size.
  if (std::string t = platform::options::value("--ventana"); !t.empty()) {
    int w = 0, h = 0;
    if (std::sscanf(t.c_str(), "%dx%d", &w, &h) == 2 && w >= 400 && h >= 300 && w <= 8192 && h <= 8192) {
      ws.width = w;
      ws.height = h;
    } else {
      platform::log("[arranque] ", "--ventana " + t +
                                       ": se pide ANCHOxALTO, de 400x300 a 8192x8192; se abre la ventana de siempre");
    }
  }
  auto win = platform::ui::Window::open(ws);
  if (!win) platform::features::force("headless", true);
  // Screens are laid out for 1600 x 900 (the match table is that size): a smaller desktop window
  // shows them whole, shrunk. A phone keeps its own layout for its size.
  if (win && !Movil::activo()) platform::ui::tree().set_design_size(platform::gfx::Vec2{1600, 900});
  if (win) win->set_max_fps(Ajustes::limite_fps());
#ifdef LMR_CON_EFECTOS
  match_fx::instalar();
#endif
#ifdef LMR_CON_PANTALLAS
  screens::instalar();
#endif
#ifdef LMR_CON_MENUS
  platform::net::Pump red;  // HTTP and sockets make progress every frame, whichever screen is up
  menus::registrar_escenas();
  menus::registrar_hub();
#ifdef LMR_CON_RED_UI
  pantallas_red::registrar();
#endif
  if (!platform::options::has("--autoplay")) {
    platform::ui::tree().change_scene_to(menus::ESCENA_ARRANQUE);
    return correr(win.get());
  }
#endif
  platform::ui::tree().change_scene([] { return std::make_unique<match::Main>(); });
  return correr(win.get());
}
#endif

}  // namespace

int main(int argc, char** argv) {
  platform::options::init(argc, argv);
#ifdef LMR_CON_RED
  if (platform::options::has("--servidor")) return servidor();
#endif
  platform::log("[arranque] ", "Lumarest");
#ifdef LMR_CON_PARTIDA
  return cliente();
#else
  return 0;
#endif
}

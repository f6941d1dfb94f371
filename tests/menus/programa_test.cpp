// The client program started as a player starts it (only "--sin-actualizar"), under a private
// Xvfb: the boot screen hands over and the main menu draws its first frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/ui/virtual_display.h"
#include "proceso.h"

namespace fs = std::filesystem;

TEST(Programa, ArrancaHastaElMenuPrincipal) {
  using platform::ui::VirtualDisplay;
  if (!VirtualDisplay::available()) GTEST_SKIP() << "Xvfb is not installed";
  auto display = VirtualDisplay::start(1600, 900);
  ASSERT_NE(display, nullptr);
  fs::path datos = fs::temp_directory_path() / ("lmr_menu_programa_" + std::to_string(::getpid()));
  fs::remove_all(datos);
  fs::create_directories(datos);
  {
    pruebas::Proceso p(LMR_LUMAREST, {"--sin-actualizar"},
                       {"LUMAREST_DATOS=" + datos.string(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"});
    ASSERT_TRUE(p.vivo());
    std::string linea = p.esperar_linea([](const std::string& l) { return l.find("[menú] primer cuadro") == 0; }, 90);
    std::string todo;
    for (auto& l : p.lineas) todo += l + "\n";
    ASSERT_FALSE(linea.empty()) << todo;
    bool entregado = false;
    for (auto& l : p.lineas) entregado |= l == "[arranque] versión activa: 1.0.13 (instalada 1.0.13)";
    EXPECT_TRUE(entregado) << todo;
  }
  // The settings and profile the menu loaded are the player's, in the per-user folder.
  EXPECT_FALSE(fs::exists(datos / "actualizacion"));
  fs::remove_all(datos);
}

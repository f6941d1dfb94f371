// The client program started as a player starts it (only "--sin-actualizar"), under a private
// Xvfb: the boot screen hands over and the main menu draws its first frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/gfx/image.h"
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

// "--menushot": the menu and the screens it opens saved as pictures in the per-user folder, then the
// program ends by itself with status 0; with LMR_CELULAR set the pictures show the phone layout.
TEST(Programa, LasCapturasDelMenuEscribenSusDiezImagenesYTerminan) {
  using platform::ui::VirtualDisplay;
  if (!VirtualDisplay::available()) GTEST_SKIP() << "Xvfb is not installed";
  auto display = VirtualDisplay::start(1600, 900);
  ASSERT_NE(display, nullptr);
  const char* nombres[] = {"m_menu.png",  "m_misiones.png",  "m_perfil.png", "m_mazos.png",     "m_vitrina.png",
                           "m_novedades.png", "m_ajustes.png", "m_elegir.png", "m_buscando.png", "m_encontrada.png"};
  for (bool telefono : {false, true}) {
    fs::path datos = fs::temp_directory_path() / ("lmr_menushot_" + std::to_string(::getpid()) + (telefono ? "_t" : "_d"));
    fs::remove_all(datos);
    fs::create_directories(datos);
    std::vector<std::string> entorno{"LUMAREST_DATOS=" + datos.string(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"};
    if (telefono) entorno.push_back("LMR_CELULAR=1");
    pruebas::Proceso p(LMR_LUMAREST, {"--sin-actualizar", "--menu_viejo", "--menushot"}, entorno);
    ASSERT_TRUE(p.vivo());
    EXPECT_EQ(p.esperar_fin(120), 0) << (telefono ? "phone" : "desktop");
    for (const char* n : nombres) EXPECT_TRUE(fs::exists(datos / n)) << n;
    auto img = platform::gfx::load_image_file((datos / "m_menu.png").string());
    ASSERT_TRUE(img.has_value());
    auto pixel = [&](float fx, float fy) {
      return img->get_pixel(static_cast<int>(fx * img->width()), static_cast<int>(fy * img->height()));
    };
    // The top bar is dark navy; the gold band runs along its bottom.
    auto barra = pixel(0.5f, 0.02f);
    EXPECT_LT(barra.r + barra.g + barra.b, 0.7f) << barra.to_hex();
    if (telefono) {
      // The phone's navigation bar along the bottom, its gold band on top, and JUGAR in the middle.
      auto nav = pixel(0.03f, 0.97f);
      EXPECT_LT(nav.r + nav.g + nav.b, 0.6f) << nav.to_hex();
      auto jugar = img->get_pixel(img->width() / 2, img->height() - 16 - 30);
      EXPECT_GT(jugar.r, 0.7f) << jugar.to_hex();
      EXPECT_GT(jugar.g, 0.55f);
    } else {
      // JUGAR at the lower right is gold.
      auto jugar = img->get_pixel(img->width() - 20 - 200, img->height() - 140 + 90);
      EXPECT_GT(jugar.r, 0.7f) << jugar.to_hex();
      EXPECT_GT(jugar.g, 0.55f);
      EXPECT_LT(jugar.b, 0.6f);
    }
    fs::remove_all(datos);
  }
}

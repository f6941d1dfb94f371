// The client program started as a player starts it (only "--sin-actualizar"), under a private
// Xvfb: the boot screen hands over and the main menu draws its first frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "platform/gfx/image.h"
#include "platform/ui/virtual_display.h"
#include "proceso.h"

namespace fs = std::filesystem;

namespace {
// The middle value of each channel over a square of side 2 r + 1 around (x, y): a glyph's edge or a
// drifting ember under one pixel does not decide a colour check.
platform::gfx::Color mediana(const platform::gfx::Image& img, int x, int y, int r = 10) {
  std::vector<float> cr, cg, cb;
  for (int yy = std::max(0, y - r); yy <= std::min(img.height() - 1, y + r); ++yy)
    for (int xx = std::max(0, x - r); xx <= std::min(img.width() - 1, x + r); ++xx) {
      auto c = img.get_pixel(xx, yy);
      cr.push_back(c.r), cg.push_back(c.g), cb.push_back(c.b);
    }
  auto mitad = [](std::vector<float>& v) {
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
  };
  return platform::gfx::Color(mitad(cr), mitad(cg), mitad(cb), 1);
}
}  // namespace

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
// program ends by itself with status 0; with LMR_CELULAR set the pictures show the phone layout, and
// with the desktop hub shown (no "--menu_viejo") the hub's own pictures follow.
TEST(Programa, LasCapturasDelMenuYDelHubEscribenSusImagenesYTerminan) {
  using platform::ui::VirtualDisplay;
  if (!VirtualDisplay::available()) GTEST_SKIP() << "Xvfb is not installed";
  auto display = VirtualDisplay::start(1600, 900);
  ASSERT_NE(display, nullptr);
  const char* nombres[] = {"m_menu.png",  "m_misiones.png",  "m_perfil.png", "m_mazos.png",     "m_vitrina.png",
                           "m_novedades.png", "m_ajustes.png", "m_elegir.png", "m_buscando.png", "m_encontrada.png"};
  const char* del_hub[] = {"h_hub.png", "h_notificaciones.png", "h_avatar.png", "h_solicitud.png", "h_actualizacion.png"};
  struct Caso {
    const char* nombre;
    bool telefono, hub;
  };
  for (Caso caso : {Caso{"desktop", false, false}, Caso{"phone", true, false}, Caso{"hub", false, true}}) {
    SCOPED_TRACE(caso.nombre);
    bool telefono = caso.telefono;
    fs::path datos = fs::temp_directory_path() / ("lmr_menushot_" + std::to_string(::getpid()) + "_" + caso.nombre);
    fs::remove_all(datos);
    fs::create_directories(datos);
    std::vector<std::string> entorno{"LUMAREST_DATOS=" + datos.string(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"};
    if (telefono) entorno.push_back("LMR_CELULAR=1");
    std::vector<std::string> args{"--sin-actualizar", "--menushot"};
    if (!caso.hub) args.insert(args.begin() + 1, "--menu_viejo");
    pruebas::Proceso p(LMR_LUMAREST, args, entorno);
    ASSERT_TRUE(p.vivo());
    EXPECT_EQ(p.esperar_fin(caso.hub ? 150 : 120), 0);
    for (const char* n : nombres) EXPECT_TRUE(fs::exists(datos / n)) << n;
    auto img = platform::gfx::load_image_file((datos / "m_menu.png").string());
    ASSERT_TRUE(img.has_value());
    if (caso.hub) {
      // Every picture of the hub decodes at the menu's size and is no flat fill; each but the
      // hub's own shows something the plain hub does not (the list, the pop-up, the window...).
      std::vector<platform::gfx::Image> fotos;
      for (const char* n : del_hub) {
        auto f = platform::gfx::load_image_file((datos / n).string());
        ASSERT_TRUE(f.has_value()) << n;
        EXPECT_EQ(f->width(), img->width()) << n;
        EXPECT_EQ(f->height(), img->height()) << n;
        fotos.push_back(std::move(*f));
      }
      for (std::size_t k = 0; k < fotos.size(); ++k) {
        float menor = 3, mayor = 0;
        int distintos = 0;
        for (int gy = 1; gy < 18; ++gy)
          for (int gx = 1; gx < 32; ++gx) {
            int x = gx * fotos[k].width() / 32, y = gy * fotos[k].height() / 18;
            auto c = fotos[k].get_pixel(x, y);
            menor = std::min(menor, c.r + c.g + c.b);
            mayor = std::max(mayor, c.r + c.g + c.b);
            auto b = fotos[0].get_pixel(x, y);
            distintos += std::abs(c.r - b.r) + std::abs(c.g - b.g) + std::abs(c.b - b.b) > 0.15f;
          }
        EXPECT_GT(mayor - menor, 0.5f) << del_hub[k];
        if (k > 0) {
          EXPECT_GT(distintos, 5) << del_hub[k];
        }
      }
      // The post-update window darkens the hub around its panel: JUGAR's gold plate at the lower right.
      auto suelta = mediana(fotos[0], 1200, 800), velada = mediana(fotos[4], 1200, 800);
      EXPECT_GT(suelta.r, 0.7f) << suelta.to_hex();
      EXPECT_LT(velada.r + velada.g + velada.b, 0.6f * (suelta.r + suelta.g + suelta.b)) << velada.to_hex();
      fs::remove_all(datos);
      continue;
    }
    for (const char* n : del_hub) EXPECT_FALSE(fs::exists(datos / n)) << n;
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
      auto jugar = mediana(*img, img->width() / 2, img->height() - 16 - 30);
      EXPECT_GT(jugar.r, 0.7f) << jugar.to_hex();
      EXPECT_GT(jugar.g, 0.55f);
    } else {
      // JUGAR at the lower right is gold.
      auto jugar = mediana(*img, img->width() - 20 - 200, img->height() - 140 + 90);
      EXPECT_GT(jugar.r, 0.7f) << jugar.to_hex();
      EXPECT_GT(jugar.g, 0.55f);
      EXPECT_LT(jugar.b, 0.6f);
    }
    fs::remove_all(datos);
  }
}

// The learn chooser and the rules manual drawn under a private X server (Xvfb, Mesa): the option
// cards' gold borders and emblems, and the manual's parchment with dark ink and its gold title,
// sampled from saved pictures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "../carpeta_temporal.h"
#include "../match/ventana_xvfb.h"
#include "platform/gfx/image.h"
#include "screens/pantalla_aprende.h"
#include "screens/pantalla_manual.h"

namespace {

using namespace platform::ui;
using platform::gfx::Color;
using platform::gfx::Rect;

using AprendeRender = MesaRender;

// Draws the learn chooser and then the manual in a real window, saves each as a picture and
// samples its pixels. Three colour tests classify a pixel as gold, dark ink or parchment with
// loose thresholds, so smoothed edges and shading still pass; white, for instance, is not gold
// because its blue is above 0.5. Sample points are offsets from a control's global rectangle, so
// they follow the layout but depend on the emblem's drawn size.
bool oro(Color c) { return c.r > 0.6f && c.g > 0.45f && c.b < 0.5f && c.r > c.b + 0.25f; }
bool tinta(Color c) { return c.r < 0.3f && c.g < 0.3f && c.b < 0.3f; }
bool pergamino(Color c) { return c.r > 0.8f && c.g > 0.75f && c.b > 0.6f && c.r > c.b; }

TEST_F(AprendeRender, TheChooserCardsAndTheManualsParchmentAreDrawn) {
  auto& p = SceneTree::get().root().add<screens::PantallaAprende>();
  // Thirty steps of 1/60 s give the screen half a second to settle before the picture.
  for (int i = 0; i < 30; ++i) platform::Loop::get().step(1.0 / 60);
  // The process id keeps runs going on at the same time out of each other's directory.
  auto dir = borrada_al_salir(std::filesystem::temp_directory_path() / ("lmr_aprende_render_" + std::to_string(getpid())));
  std::string shot = (dir / "aprende.png").string();
  ASSERT_TRUE(window_->save_screenshot(shot, Color(0, 0, 0, 1)));
  std::filesystem::copy_file(shot, "render_aprende.png", std::filesystem::copy_options::overwrite_existing);
  auto img = platform::gfx::load_image_file(shot);
  ASSERT_TRUE(img);
  for (const screens::Opcion* o : {p.tutorial, p.manual}) {
    SCOPED_TRACE(o->icono);
    Rect r = o->global_rect();
    // One pixel in from the left edge, at mid height, falls on the border line.
    EXPECT_TRUE(oro(img->get_pixel(int(r.left()) + 1, int(r.center().y)))) << "the resting gold border";
    EXPECT_FALSE(oro(img->get_pixel(int(r.center().x) - 50, int(r.top()) + 104))) << "the emblem's dark inside";
  }
  Rect t = p.tutorial->global_rect();
  EXPECT_TRUE(oro(img->get_pixel(int(t.center().x) + 4, int(t.top()) + 104))) << "the play triangle";
  Rect m = p.manual->global_rect();
  // Four pixels separate the two samples: 93 below the card's top is bare page, 97 is a written
  // line.
  EXPECT_TRUE(oro(img->get_pixel(int(m.center().x) - 18, int(m.top()) + 104 - 11))) << "the book's left page";
  EXPECT_TRUE(tinta(img->get_pixel(int(m.center().x) - 18, int(m.top()) + 104 - 7))) << "a line written on it";

  p.manual->pressed.emit();
  for (int i = 0; i < 30; ++i) platform::Loop::get().step(1.0 / 60);
  screens::PantallaManual* man = nullptr;
  for (auto& k : p.children())
    if (auto* x = dynamic_cast<screens::PantallaManual*>(k.get())) man = x;
  ASSERT_NE(man, nullptr);
  man->_mostrar(1);
  for (int i = 0; i < 3; ++i) platform::Loop::get().step(1.0 / 60);
  std::string shot2 = (dir / "manual.png").string();
  ASSERT_TRUE(window_->save_screenshot(shot2, Color(0, 0, 0, 1)));
  std::filesystem::copy_file(shot2, "render_manual.png", std::filesystem::copy_options::overwrite_existing);
  auto img2 = platform::gfx::load_image_file(shot2);
  ASSERT_TRUE(img2);
  Rect pane = man->texto->global_rect();
  // Just outside the text pane, where no letter can cover the background.
  EXPECT_TRUE(pergamino(img2->get_pixel(int(pane.right()) + 10, int(pane.bottom()) + 6))) << "the parchment";
  int letras = 0;
  // Letter positions depend on the font, so dark pixels are counted over a 300 by 60 area instead
  // of sampling one point.
  for (int y = int(pane.top()); y < int(pane.top()) + 60; ++y)
    for (int x = int(pane.left()); x < int(pane.left()) + 300; ++x) letras += tinta(img2->get_pixel(x, y));
  EXPECT_GT(letras, 150) << "dark ink on the first lines";
  Rect tit = man->titulo->global_rect();
  int dorado = 0;
  for (int y = int(tit.top()); y < int(tit.bottom()); ++y)
    for (int x = int(tit.left()); x < int(tit.left()) + 200; ++x) dorado += oro(img2->get_pixel(x, y));
  EXPECT_GT(dorado, 60) << "the gold section title";
}

}  // namespace

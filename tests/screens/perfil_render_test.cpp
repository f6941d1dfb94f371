// The profile and playmat screens drawn under a private X server (Xvfb, Mesa), sampled from saved
// pictures: the open tab in gold, a deck's bar filled to its share of wins, a locked back darkened
// under its padlock, and the playmat preview with its rounded corners.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "../carpeta_temporal.h"
#include "../match/ventana_xvfb.h"
#include "arbol.h"
#include "player_data/perfil.h"
#include "screens/pantalla_perfil.h"
#include "screens/pantalla_playmat.h"

namespace {

using namespace platform::ui;
using platform::Json;
using platform::gfx::Color;
using arbol::todos;

using PerfilRender = MesaRender;

// Steps half a second of frames so that layout and drawing settle, then saves the window and reads
// it back. The process id in the folder's name keeps parallel runs apart. A copy stays in the
// working directory for viewing, and overwrite_existing lets a second run replace it instead of
// throwing. Gives nullopt when the picture can't be saved, so callers assert on it before
// sampling.
std::optional<platform::gfx::Image> foto(Window& w, const std::string& nombre) {
  for (int i = 0; i < 30; ++i) platform::Loop::get().step(1.0 / 60);
  auto dir = borrada_al_salir(std::filesystem::temp_directory_path() / ("lmr_perfil_render_" + std::to_string(getpid())));
  std::string shot = (dir / nombre).string();
  if (!w.save_screenshot(shot, Color(0, 0, 0, 1))) return std::nullopt;
  std::filesystem::copy_file(shot, "render_" + nombre, std::filesystem::copy_options::overwrite_existing);
  return platform::gfx::load_image_file(shot);
}

// Strong red, fair green and little blue. The last condition drops dull browns: (0.65, 0.5, 0.42)
// meets the first three, but 0.65 isn't above 0.67.
bool oro(Color c) {
  return c.r > 0.6f && c.g > 0.45f && c.b < 0.45f && c.r > c.b + 0.25f;
}
float luz(Color c) {
  return (c.r + c.g + c.b) / 3;
}

TEST_F(PerfilRender, TheSummaryAndTheAppearanceAreDrawn) {
  Perfil::s("stats", Json{{"partidas", 12}, {"victorias", 7}, {"mejor_racha", 3},
                          {"por_mazo", {{"Alba", {{"p", 8}, {"v", 6}}}, {"Crepúsculo", {{"p", 4}, {"v", 1}}}}}});
  // Matches 0 and 2 are wins, 1 and 3 losses, and match 2 alone is against a Tower deck, so the
  // list has both kinds of row to draw.
  for (int i = 0; i < 4; ++i)
    Perfil::registrar_partida(i % 2 ? "derrota" : "victoria", "Alba", "Rival " + std::to_string(i),
                              i == 2 ? "Torre de Leonhart" : "Crepúsculo", 5, 10);
  screens::PantallaPerfil::pestana = "resumen";
  auto& p = SceneTree::get().root().add<screens::PantallaPerfil>();
  auto img = foto(*window_, "perfil_resumen.png");
  ASSERT_TRUE(img);
  // Takes the horizontal middle but only six pixels below the top edge, which keeps the sample
  // away from the middle of the tab.
  auto centro = [&](Control& c) { return img->get_pixel(int(c.global_rect().center().x), int(c.global_rect().top()) + 6); };
  EXPECT_TRUE(oro(centro(*p.tabs.at("resumen")))) << "the open tab is gold";
  EXPECT_FALSE(oro(centro(*p.tabs.at("apariencia"))));
  // Alba's bar: 6 of 8, gold up to three quarters of the track, bare beyond.
  auto barras = todos(*p.contenido, "Barra");
  // One bar for each deck. Alba's comes first because decks are listed by wins, 6 against 1.
  ASSERT_EQ(barras.size(), 2u);
  Rect r = barras[0]->global_rect();
  int y = int(r.center().y);
  // The fill ends at 0.75 of the track, so samples at 0.6 and 0.9 stand 0.15 to either side and
  // small shifts in layout don't matter.
  EXPECT_GT(img->get_pixel(int(r.left() + 0.6f * r.size.x), y).r, 0.5f);
  EXPECT_LT(img->get_pixel(int(r.left() + 0.9f * r.size.x), y).r, 0.3f);

  screens::PantallaPerfil::pestana = "apariencia";
  // Changing the static tab doesn't redraw a screen that is already open.
  p._pintar();
  auto img2 = foto(*window_, "perfil_apariencia.png");
  ASSERT_TRUE(img2);
  std::vector<std::string> ds = Perfil::dorsos();
  auto botones = todos(*p.contenido, "BotonDorso");
  ASSERT_EQ(botones.size(), ds.size());
  int libre = -1, cerrado = -1;
  // The conditional picks which variable receives the index, so each ends with the last back of
  // its kind, or stays at -1 when there is none.
  for (std::size_t i = 0; i < ds.size(); ++i) (Perfil::dorso_disponible(ds[i]) ? libre : cerrado) = int(i);
  ASSERT_GE(libre, 0);
  ASSERT_GE(cerrado, 0);
  // Mean brightness over a grid of every third pixel, eight pixels in from each edge so the border
  // isn't counted. The max avoids dividing by zero when a button is too small to hold a sample.
  auto media = [&](Control& c) {
    Rect q = c.global_rect();
    float s = 0;
    int n = 0;
    for (int yy = int(q.top()) + 8; yy < int(q.bottom()) - 8; yy += 3)
      for (int xx = int(q.left()) + 8; xx < int(q.right()) - 8; xx += 3, ++n) s += luz(img2->get_pixel(xx, yy));
    return s / float(std::max(1, n));
  };
  EXPECT_LT(media(*botones[std::size_t(cerrado)]), media(*botones[std::size_t(libre)]) * 0.7f) << "a locked back is darkened";
  Control* cand = todos(*botones[std::size_t(cerrado)], "Candado").at(0);
  Rect c = cand->global_rect();
  // Starts at 45% of the padlock's height and climbs 32% of its width, then goes one pixel down
  // into the stroke. In a 40 by 40 box that is 18 - 12.8 = 5.2, so the sample is 6 pixels below
  // the top.
  EXPECT_TRUE(oro(img2->get_pixel(int(c.center().x), int(c.top() + 0.45f * c.size.y - 0.32f * c.size.x) + 1)))
      << "the padlock's gold shackle";
}

// The reactions tab: each phrase as a cream balloon with dark text.
TEST_F(PerfilRender, TheReactionsTabIsDrawn) {
  screens::PantallaPerfil::pestana = "reacciones";
  auto& p = SceneTree::get().root().add<screens::PantallaPerfil>();
  auto img = foto(*window_, "perfil_reacciones.png");
  // Put back before the assertion, since a failed ASSERT leaves the test at once and the static
  // tab would carry over to later tests.
  screens::PantallaPerfil::pestana = "resumen";
  ASSERT_TRUE(img);
  auto globos = todos(*p.contenido, "Globo");
  ASSERT_FALSE(globos.empty());
  Rect g = globos[0]->global_rect();
  Color fondo = img->get_pixel(int(g.left()) + 8, int(g.top()) + 20);
  EXPECT_GT(luz(fondo), 0.8f) << "the cream box";
  int oscuros = 0;
  // Walks one pixel row through the phrase and counts the dark ones, each comparison adding 0 or
  // 1.
  for (int x = int(g.left()) + 20; x < int(g.right()) - 20; ++x) oscuros += luz(img->get_pixel(x, int(g.top()) + 20)) < 0.4f;
  EXPECT_GT(oscuros, 3) << "the phrase in dark letters";
}

TEST_F(PerfilRender, ThePlaymatScreenIsDrawn) {
  auto& pm = SceneTree::get().root().add<screens::PantallaPlaymat>();
  auto img = foto(*window_, "playmat.png");
  ASSERT_TRUE(img);
  Rect v = pm.vista->global_rect();
  EXPECT_NEAR(v.size.x, 840, 1);
  Color esquina = img->get_pixel(int(v.left()) + 1, int(v.top()) + 1);
  Color dentro = img->get_pixel(int(v.left()) + 30, int(v.top()) + 30);
  EXPECT_LT(luz(esquina), 0.12f) << "the corner is rounded off";
  // The playmat may itself be dark, so the test asks for a difference from the corner and not for
  // a minimum brightness.
  EXPECT_GT(std::abs(luz(dentro) - luz(esquina)), 0.02f) << "the playmat shows inside";
}

}  // namespace

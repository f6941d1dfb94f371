// The quick settings drawn under a private X server (Xvfb, Mesa): the drawn gear and the open
// panel's title and switches, sampled from a saved picture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../carpeta_temporal.h"
#include "../match/ventana_xvfb.h"
#include "arbol.h"
#include "player_data/torres.h"
#include "screens/ajustes_rapidos.h"
#include "platform/core/clock.h"
#include "platform/core/paths.h"
#include "player_data/cuenta.h"
#include "screens/pantalla_ajustes.h"
#include "screens/pantalla_cuenta.h"
#include "screens/pantalla_misiones.h"
#include "screens/pantalla_referidos.h"
#include "player_data/misiones.h"
#include "player_data/perfil.h"
#include "screens/pantalla_torres.h"

namespace {

using namespace platform::ui;
using platform::gfx::Color;
using platform::gfx::Vec2;

using AjustesRender = MesaRender;

using arbol::buscar;

TEST_F(AjustesRender, TheGearAndTheOpenPanelAreDrawn) {
  // The switches are set before the panel is built, one on and one off, so that both pill colours
  // can be sampled from a single picture.
  Ajustes::musica_activa = true;
  Ajustes::voces_cartas = false;
  auto& a = SceneTree::get().root().add<screens::AjustesRapidos>([] {});
  platform::Loop::get().step(1.0 / 60);
  a.boton->set_size({48, 48});
  // The size and the fixed position are settled before the panel opens. The 30 steps of 1/60 s
  // then give it half a second to reach its final look before the picture is taken.
  a.pos_fija = {172, 760};
  a._ubicar();
  a.alternar();
  for (int i = 0; i < 30; ++i) platform::Loop::get().step(1.0 / 60);
  // The process id in the folder's name keeps test runs going on at the same time from writing
  // over each other's pictures.
  auto dir = borrada_al_salir(std::filesystem::temp_directory_path() / ("lmr_ajustes_render_" + std::to_string(getpid())));
  std::string shot = (dir / "ajustes.png").string();
  ASSERT_TRUE(window_->save_screenshot(shot, Color(0.1f, 0.12f, 0.2f, 1)));
  // This copy in the working directory is for looking at by eye. Without overwrite_existing,
  // copy_file would throw on the second run, when the picture is already there.
  std::filesystem::copy_file(shot, "render_ajustes_rapidos.png", std::filesystem::copy_options::overwrite_existing);
  auto img = platform::gfx::load_image_file(shot);
  ASSERT_TRUE(img);
  // Counts the pixels inside a control that pass the given colour test. The control's rectangle is
  // used directly as picture coordinates, so one interface unit has to be one pixel and the
  // control has to lie wholly inside the window.
  auto cuenta = [&](const Control& c, auto&& es) {
    Rect r = c.global_rect();
    int n = 0;
    for (int y = int(r.top()); y < int(r.bottom()); ++y)
      for (int x = int(r.left()); x < int(r.right()); ++x)
        if (es(img->get_pixel(x, y))) ++n;
    return n;
  };
  // Gold needs strong red and green with clearly less blue: (0.8, 0.6, 0.3) passes, while a light
  // grey (0.8, 0.8, 0.8) fails on its blue.
  auto oro = [](Color c) { return c.r > 0.55f && c.g > 0.4f && c.b < 0.45f && c.r > c.b + 0.25f; };
  EXPECT_GT(cuenta(*a.boton, oro), 60) << "the gear's gold rim and teeth";
  std::vector<Control*> p;
  buscar(*a.panel, "Pastilla", p);
  // The pills are told apart by position alone: index 0 is music and index 2 the card voices, so a
  // new or moved switch shifts the indices below.
  ASSERT_EQ(p.size(), 5u);
  auto verde = [](Color c) { return c.g > c.r + 0.1f && c.g > c.b + 0.1f; };
  // The limit on green keeps brighter oranges and golds out: (0.35, 0.12, 0.12) counts as dark
  // red, (0.8, 0.6, 0.3) doesn't.
  auto rojo = [](Color c) { return c.r > c.g + 0.06f && c.r > c.b && c.g < 0.25f; };
  Rect area = p[0]->global_rect();
  // Two fifths of the pill must be green, which leaves room for whatever else is drawn on it. A
  // pill of 50 by 24 has 1200 pixels and needs more than 480. The red check below uses the same
  // area, as the pills share one size.
  EXPECT_GT(cuenta(*p[0], verde), int(0.4f * area.size.x * area.size.y)) << "music on: a green pill";
  EXPECT_GT(cuenta(*p[2], rojo), int(0.4f * area.size.x * area.size.y)) << "card voices off: a dark red pill";
  std::vector<Control*> t;
  buscar(*a.panel, "Etiqueta", t);
  ASSERT_FALSE(t.empty());
  EXPECT_GT(cuenta(*t[0], oro), 20) << "the gold title";
}

// The towers screen: the first tower open in its Ideal's colour, the others grey with dimmed art;
// then the first tower's overlay.
TEST_F(AjustesRender, TheTowersAndATowersOverlayAreDrawn) {
  // The reset clears any progress left in the static tower state, so only the first tower is open
  // when the screen is built.
  Torres::reiniciar_para_pruebas();
  auto& t = SceneTree::get().root().add<screens::PantallaTorres>();
  for (int i = 0; i < 30; ++i) platform::Loop::get().step(1.0 / 60);
  auto dir = borrada_al_salir(std::filesystem::temp_directory_path() / ("lmr_torres_render_" + std::to_string(getpid())));
  std::string shot = (dir / "torres.png").string();
  ASSERT_TRUE(window_->save_screenshot(shot, Color(0, 0, 0, 1)));
  std::filesystem::copy_file(shot, "render_torres.png", std::filesystem::copy_options::overwrite_existing);
  auto img = platform::gfx::load_image_file(shot);
  ASSERT_TRUE(img);
  std::vector<Control*> cartas;
  buscar(*t.rejilla, "TarjetaTorre", cartas);
  ASSERT_EQ(cartas.size(), 8u);
  // The borders, sampled on the middle of each card's left edge.
  auto borde = [&](const Control& c) {
    Rect r = c.global_rect();
    return img->get_pixel(int(r.left()) + 1, int(r.center().y));
  };
  // Grey means that the three channels lie close together, whatever the brightness, so black
  // counts as grey too. The open card is therefore also checked for a bright strongest channel.
  auto gris = [](Color c) { return std::abs(c.r - c.g) < 0.06f && std::abs(c.g - c.b) < 0.08f; };
  Color abierta = borde(*cartas[0]);
  EXPECT_FALSE(gris(abierta)) << "an Ideal's colour";
  EXPECT_GT(std::max({abierta.r, abierta.g, abierta.b}), 0.45f);
  for (std::size_t i = 1; i < cartas.size(); ++i) EXPECT_TRUE(gris(borde(*cartas[i]))) << i;
  // The locked towers' art is darker than the open one's.
  auto luz = [&](const Control& c) {
    std::vector<Control*> a;
    buscar(const_cast<Control&>(c), "Arte", a);
    Rect r = a.at(0)->global_rect();
    double s = 0;
    int n = 0;
    for (int y = int(r.top()); y < int(r.bottom()); y += 3)
      for (int x = int(r.left()); x < int(r.right()); x += 3, ++n) {
        Color p = img->get_pixel(x, y);
        s += p.r + p.g + p.b;
      }
    return n ? s / n : 0.0;
  };
  // The two cards show different pictures, so a wide ratio is asked for: if the open tower's art
  // averages 0.9, the locked one's has to stay below 0.5.
  EXPECT_GT(luz(*cartas[0]), 1.8 * luz(*cartas[1]));
  // The overlay is opened by a direct call, so this test doesn't depend on the cards' click
  // handling.
  t._ver_torre(Torres::ORDEN[0]);
  for (int i = 0; i < 3; ++i) platform::Loop::get().step(1.0 / 60);
  std::string shot2 = (dir / "torre.png").string();
  ASSERT_TRUE(window_->save_screenshot(shot2, Color(0, 0, 0, 1)));
  std::filesystem::copy_file(shot2, "render_torre.png", std::filesystem::copy_options::overwrite_existing);
  auto img2 = platform::gfx::load_image_file(shot2);
  ASSERT_TRUE(img2);
  std::vector<Control*> panel;
  buscar(t, "PanelTorre", panel);
  ASSERT_EQ(panel.size(), 1u);
  Rect p = panel[0]->global_rect();
  // The point (800, 450) is the middle of a view of 1600 by 900. The tolerance of 2 allows for
  // rounding in the layout.
  EXPECT_NEAR(p.center().x, 800, 2) << "centred";
  EXPECT_NEAR(p.center().y, 450, 2);
  // The same corner pixel is compared in both pictures, so the first one must be kept until here.
  // The margin of 0.01 covers a corner that was already black before the veil.
  EXPECT_LT(img2->get_pixel(20, 20).r, img->get_pixel(20, 20).r + 0.01f) << "the veil darkens what lies around";
}

// The settings screen on its sound section: the chosen section gold in the rail, each yes/no
// choice with its chosen half gold.
TEST_F(AjustesRender, TheSettingsScreenIsDrawn) {
  // One setting is on and the other off, so the checks at the end see a gold SÍ in one row and a
  // gold NO in another.
  Ajustes::musica_activa = true;
  Ajustes::silenciar_fondo = false;
  auto& s = SceneTree::get().root().add<screens::PantallaAjustes>();
  for (int i = 0; i < 20; ++i) platform::Loop::get().step(1.0 / 60);
  auto dir = borrada_al_salir(std::filesystem::temp_directory_path() / ("lmr_ajustes_p_render_" + std::to_string(getpid())));
  std::string shot = (dir / "ajustes.png").string();
  ASSERT_TRUE(window_->save_screenshot(shot, Color(0, 0, 0, 1)));
  std::filesystem::copy_file(shot, "render_pantalla_ajustes.png", std::filesystem::copy_options::overwrite_existing);
  auto img = platform::gfx::load_image_file(shot);
  ASSERT_TRUE(img);
  auto oro = [](Color c) { return c.r > 0.7f && c.g > 0.5f && c.b < 0.45f; };
  // Unlike the counter in the gear's test, this returns the gold share of the control's area, from
  // 0 to 1, so one threshold serves controls of different sizes. The minimum of 1 keeps a control
  // without a size from dividing by zero.
  auto cuenta = [&](const Control& c) {
    Rect r = c.global_rect();
    int n = 0;
    for (int y = int(r.top()); y < int(r.bottom()); ++y)
      for (int x = int(r.left()); x < int(r.right()); ++x) n += oro(img->get_pixel(x, y));
    return n / std::max(1.f, r.size.x * r.size.y);
  };
  // The test chooses no section, so this also fixes that the screen opens on the sound one.
  EXPECT_GT(cuenta(*s.botones_sec.at("sonido")), 0.5f) << "the chosen section is filled gold";
  EXPECT_LT(cuenta(*s.botones_sec.at("imagen")), 0.1f);
  std::vector<Control*> filas;
  buscar(*s.contenido, "Fila", filas);
  // Rows 0 and 7 are read by position below, music first and background muting eighth, which is
  // why at least 8 rows must exist before going on.
  ASSERT_GE(filas.size(), 8u);
  std::vector<Control*> musica, silencio;
  buscar(*filas[0], "Segmento", musica);
  buscar(*filas[7], "Segmento", silencio);
  ASSERT_EQ(musica.size(), 2u);
  ASSERT_EQ(silencio.size(), 2u);
  // In each row segment 0 is NO and segment 1 is SÍ. The unchosen half may hold up to a fifth of
  // gold pixels, the chosen one needs more than half.
  EXPECT_GT(cuenta(*musica[1]), 0.5f) << "music on: SÍ is gold";
  EXPECT_LT(cuenta(*musica[0]), 0.2f);
  EXPECT_GT(cuenta(*silencio[0]), 0.5f) << "muting in the background off: NO is gold";
}

// The missions screen: a complete row highlighted with its gold claim button, the progress bars'
// gold fill.
TEST_F(AjustesRender, TheMissionsScreenIsDrawn) {
  Misiones::reiniciar_para_pruebas();
  Perfil::cargar();
  // The missions are brought up to date before the slot is edited, so that the id read below names
  // a current mission, and the edit comes before the screen is built, so that its first painting
  // shows it.
  Misiones::actualizar();
  platform::Json& s = Perfil::objeto_de("misiones")["slots"]["media"];
  // The reference points into the profile itself, so this write changes the stored mission. Taking
  // the goal from the mission's own definition completes it whichever mission the slot holds.
  s["prog"] = Misiones::definicion(platform::json::get_str(s, "id")).n;
  auto& m = SceneTree::get().root().add<screens::PantallaMisiones>();
  for (int i = 0; i < 20; ++i) platform::Loop::get().step(1.0 / 60);
  auto dir = borrada_al_salir(std::filesystem::temp_directory_path() / ("lmr_misiones_render_" + std::to_string(getpid())));
  std::string shot = (dir / "misiones.png").string();
  ASSERT_TRUE(window_->save_screenshot(shot, Color(0, 0, 0, 1)));
  std::filesystem::copy_file(shot, "render_misiones.png", std::filesystem::copy_options::overwrite_existing);
  auto img = platform::gfx::load_image_file(shot);
  ASSERT_TRUE(img);
  auto oro = [](Color c) { return c.r > 0.7f && c.g > 0.5f && c.b < 0.45f; };
  std::vector<Control*> reclamar, barras;
  buscar(*m.lista, "Reclamar", reclamar);
  // Exactly one claim button also shows that the missions left unfinished don't offer one.
  ASSERT_EQ(reclamar.size(), 1u);
  Rect r = reclamar[0]->global_rect();
  int n = 0;
  for (int y = int(r.top()); y < int(r.bottom()); ++y)
    for (int x = int(r.left()); x < int(r.right()); ++x) n += oro(img->get_pixel(x, y));
  EXPECT_GT(n, int(0.4f * r.size.x * r.size.y)) << "the claim button is gold";
  std::vector<Control*> media;
  buscar(*m.lista, "Mision_media", media);
  ASSERT_EQ(media.size(), 1u);
  // The search starts from the completed mission's row, since the other rows may have bars of the
  // same name.
  buscar(*media[0], "BarraMision", barras);
  ASSERT_EQ(barras.size(), 1u);
  Rect b = barras[0]->global_rect();
  // The sample lies 10 pixels before the bar's right end, which the gold reaches only when the bar
  // is practically full.
  EXPECT_TRUE(oro(img->get_pixel(int(b.right()) - 10, int(b.center().y)))) << "a full bar";
  // The collection tab, kept for a look.
  m.pestana = "coleccion";
  // Setting the field alone draws nothing new; the list changes when the screen is painted again.
  m._pintar();
  for (int i = 0; i < 3; ++i) platform::Loop::get().step(1.0 / 60);
  std::string shot2 = (dir / "coleccion.png").string();
  ASSERT_TRUE(window_->save_screenshot(shot2, Color(0, 0, 0, 1)));
  std::filesystem::copy_file(shot2, "render_misiones_coleccion.png", std::filesystem::copy_options::overwrite_existing);
}

// The account screen's sign-in view: the Google button light grey, the Discord one blurple.
TEST_F(AjustesRender, TheSignInViewIsDrawn) {
  // With the client reset there is no signed-in account, so the screen opens on its sign-in view
  // with one button for each provider searched below.
  Cuenta::reiniciar_para_pruebas();
  Cuenta::fijar_api("http://127.0.0.1:1/api");  // no service: the buttons stay as built
  auto& c = SceneTree::get().root().add<screens::PantallaCuenta>();
  for (int i = 0; i < 20; ++i) platform::Loop::get().step(1.0 / 60);
  auto dir = borrada_al_salir(std::filesystem::temp_directory_path() / ("lmr_cuenta_render_" + std::to_string(getpid())));
  std::string shot = (dir / "cuenta.png").string();
  ASSERT_TRUE(window_->save_screenshot(shot, Color(0, 0, 0, 1)));
  std::filesystem::copy_file(shot, "render_cuenta.png", std::filesystem::copy_options::overwrite_existing);
  auto img = platform::gfx::load_image_file(shot);
  ASSERT_TRUE(img);
  std::vector<Control*> g, d;
  buscar(*c.cuerpo, "Proveedor_google", g);
  buscar(*c.cuerpo, "Proveedor_discord", d);
  ASSERT_EQ(g.size(), 1u);
  ASSERT_EQ(d.size(), 1u);
  Rect rg = g[0]->global_rect(), rd = d[0]->global_rect();
  // Both colours are taken 12 pixels inside the left edge at half height, to land on the button's
  // own fill.
  Color cg = img->get_pixel(int(rg.left()) + 12, int(rg.center().y));
  Color cd = img->get_pixel(int(rd.left()) + 12, int(rd.center().y));
  EXPECT_GT(cg.r, 0.85f);
  // High red with blue within 0.05 of it makes a light neutral tone; a tinted button would part
  // the two.
  EXPECT_NEAR(cg.r, cg.b, 0.05f) << "light grey";
  EXPECT_GT(cd.b, cd.r + 0.3f) << "Discord's blue";
  // Signed in: the account view's three columns, side by side, sharing the width.
  platform::Json info = {{"token", "t"},
                         {"cuenta",
                          {{"nombre", "Beto"},
                           {"correo", "beto@correo.example"},
                           {"proveedores", platform::Json::array({"correo"})},
                           {"codigo_amigo", "K7Q2X"},
                           {"sobres_lanzamiento", 3}}}};
  // The screen is already open here, so three steps are needed in this order: write the record,
  // reset the client so that it drops its signed-out state, and paint the screen again.
  std::ofstream(platform::paths::user("cuenta.json")) << info.dump();
  Cuenta::reiniciar_para_pruebas();
  Cuenta::fijar_api("http://127.0.0.1:1/api");
  c._pintar();
  for (int i = 0; i < 5; ++i) platform::Loop::get().step(1.0 / 60);
  std::string shot2 = (dir / "cuenta_vista.png").string();
  ASSERT_TRUE(window_->save_screenshot(shot2, Color(0, 0, 0, 1)));
  std::filesystem::copy_file(shot2, "render_cuenta_vista.png", std::filesystem::copy_options::overwrite_existing);
  std::vector<Control*> columnas;
  buscar(*c.cuerpo, "Columna", columnas);
  ASSERT_EQ(columnas.size(), 3u);
  // Comparing the outer two columns within 2 pixels is enough to notice one that grows with its
  // content.
  EXPECT_NEAR(columnas[0]->size().x, columnas[2]->size().x, 2);
  // Cuenta keeps its state in statics, so the signed-in account would otherwise reach the next
  // test of this process.
  Cuenta::reiniciar_para_pruebas();
}

// The referral screen with allies: the numbered steps' light gold discs, and a completed ally's
// gold bar.
TEST_F(AjustesRender, TheReferralScreenIsDrawn) {
  // Ana is completed and comes first, so the first row found below is hers and its bar must be
  // full. Beto, at 2 matches, gives the picture a bar in progress.
  platform::Json c = {{"token", "t"},
                      {"cuenta",
                       {{"codigo_amigo", "K7Q2X"},
                        {"verificado", true},
                        {"proveedores", platform::Json::array({"correo"})},
                        {"sobres_alianza", 2},
                        {"referidos", {{"completados", 2}}},
                        {"aliados", platform::Json::array({{{"nombre", "Ana"}, {"completado", true}, {"partidas", 5},
                                                           {"desde", platform::clock::unix_now() - 3 * 86400}},
                                                          {{"nombre", "Beto"}, {"partidas", 2}, {"desde", platform::clock::unix_now()}}})}}}};
  std::ofstream(platform::paths::user("cuenta.json")) << c.dump();
  Cuenta::reiniciar_para_pruebas();
  Cuenta::fijar_api("http://127.0.0.1:1/api");
  auto& r = SceneTree::get().root().add<screens::PantallaReferidos>();
  for (int i = 0; i < 20; ++i) platform::Loop::get().step(1.0 / 60);
  auto dir = borrada_al_salir(std::filesystem::temp_directory_path() / ("lmr_referidos_render_" + std::to_string(getpid())));
  std::string shot = (dir / "referidos.png").string();
  ASSERT_TRUE(window_->save_screenshot(shot, Color(0, 0, 0, 1)));
  std::filesystem::copy_file(shot, "render_referidos.png", std::filesystem::copy_options::overwrite_existing);
  auto img = platform::gfx::load_image_file(shot);
  ASSERT_TRUE(img);
  std::vector<Control*> pasos, aliados, barras;
  buscar(*r.cuerpo, "Paso", pasos);
  ASSERT_EQ(pasos.size(), 3u);
  // Eight pixels in from the step's left edge at half height falls on its disc. Light gold is then
  // high red and green with blue under half.
  Color disco = img->get_pixel(int(pasos[0]->global_rect().left()) + 8, int(pasos[0]->global_rect().center().y));
  EXPECT_GT(disco.r, 0.85f);
  EXPECT_GT(disco.g, 0.7f);
  EXPECT_LT(disco.b, 0.5f);
  buscar(*r.cuerpo, "Aliado", aliados);
  ASSERT_EQ(aliados.size(), 2u);
  buscar(*aliados[0], "Barra", barras);
  ASSERT_EQ(barras.size(), 1u);
  Rect b = barras[0]->global_rect();
  // Read 8 pixels before the right end, where a bar filled only in part would still show its
  // background.
  Color fin = img->get_pixel(int(b.right()) - 8, int(b.center().y));
  EXPECT_GT(fin.r, 0.7f) << "a completed ally's bar is full and gold";
  Cuenta::reiniciar_para_pruebas();
}

}  // namespace

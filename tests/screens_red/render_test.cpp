// The online screens drawn under a private X server (Xvfb, Mesa): each screen with sample data,
// saved as a picture in build/tests/capturas_red/ and sampled where its main parts must show.
#include <gtest/gtest.h>

#include <cstdlib>

#include "fixture.h"
#include "platform/ui/virtual_display.h"
#include "platform/ui/window.h"
#include "player_data/notificaciones.h"
#include "screens_red/menu_amigos.h"
#include "screens_red/pantalla_amigos.h"
#include "screens_red/pantalla_busqueda.h"
#include "screens_red/pantalla_clasificatoria.h"
#include "screens_red/pantalla_red.h"
#include "screens_red/pantalla_torneo.h"

using namespace pruebas_red;
using namespace pantallas_red;
using platform::gfx::Color;

namespace {

// Draws the online screens in a real window with made-up data, saves the pictures and checks that
// gold shows where it should. One window serves the whole suite through a static pointer, since
// each test gets its own fixture object. A test opens a screen, lets it draw, writes into its
// fields or emits the client's signals, and calls foto, which draws on before capturing. Apart
// from the friends screen, which is only photographed, parte then measures the gold in a rectangle
// of the picture. Without a virtual display the window is never opened and the tests are skipped.
class RenderRed : public PantallasRedTest {
 protected:
  static void SetUpTestSuite() {
    if (!ui::VirtualDisplay::available()) return;
    vw_ = new ui::VirtualWindow(ui::open_virtual_window(1600, 900));
  }
  static void TearDownTestSuite() {
    // The tree is emptied while the window still exists, so no node outlives the window it was
    // drawn in.
    ui::SceneTree::reset();
    delete vw_;
    vw_ = nullptr;
  }
  void SetUp() override {
    if (!ui::VirtualDisplay::available()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(vw_ && vw_->window) << (vw_ ? vw_->error : "");
    PantallasRedTest::SetUp();
    platform::features::force("headless", false);
    // Matching the viewport to the window lets the tests use a control's global_rect as picture
    // coordinates when they call parte.
    ui::SceneTree::get().set_viewport_size(vw_->window->size());
    Ajustes::efectos_completos = false;
  }
  // Each round takes the window's events, advances the tree one step and draws, so a picture shows
  // the state after the latest step. Steps count as sixtieths of a second: the 20 in foto are
  // about 0.33 s.
  void dibujar(int n = 6) {
    for (int i = 0; i < n; ++i) {
      vw_->window->poll_events();
      paso();
      vw_->window->draw_frame();
    }
  }
  // Saves the picture under its name and returns it.
  platform::gfx::Image foto(const std::string& nombre) {
    dibujar(20);  // past the screens' fade-in
    std::string dir = std::string(LMR_SOURCE_ROOT) + "/build/tests/capturas_red";
    fs::create_directories(dir);
    vw_->window->save_screenshot(dir + "/" + nombre + ".png");
    return vw_->window->capture();
  }
  // How much of a rectangle of the picture is close to a colour.
  static float parte(const platform::gfx::Image& img, int x0, int y0, int w, int h, Color c, float tol = 0.25f) {
    int n = 0, si = 0;
    // Every second pixel in both directions is sampled, a quarter of the area: a 500 x 50
    // rectangle gives 250 x 25 = 6250 samples, and a share of 0.02 means 125 of them. The
    // rectangle is not clipped here, so callers keep it inside the picture.
    for (int y = y0; y < y0 + h; y += 2)
      for (int x = x0; x < x0 + w; x += 2) {
        Color p = img.get_pixel(x, y);
        ++n;
        si += std::abs(p.r - c.r) + std::abs(p.g - c.g) + std::abs(p.b - c.b) < tol;
      }
    // An empty rectangle yields 0, which fails the callers' greater-than checks instead of
    // dividing by zero.
    return n ? float(si) / float(n) : 0.f;
  }
  static ui::VirtualWindow* vw_;
};
ui::VirtualWindow* RenderRed::vw_ = nullptr;

// The tolerance in parte is the sum of the three channel differences. White is (0 + 40 + 161) /
// 255, about 0.79, away from this gold, so even the loosest tolerance used here, 0.5, does not
// count white as gold.
const Color ORO = Color::rgb8(0xff, 0xd7, 0x5e);

TEST_F(RenderRed, RoomsScreenWithRoomsAndTheHostState) {
  auto& p = abrir<PantallaRed>();
  dibujar(2);
  // This count is static and outlives the screen, so it is emptied again once the picture is
  // taken.
  red::cliente::online = Json{{"n", 3}};
  red::RedCliente::obtener().online_cambio.emit(red::cliente::online);
  red::RedCliente::obtener().salas_cambio.emit(Json::array({
      {{"creador", "Ana"}, {"adalid", "leonhart"}, {"abierta", true}, {"codigo", "ABCDE"}},
      {{"creador", "Beto"}, {"adalid", "solarion"}, {"abierta", false}},
      {{"creador", "Camila con un nombre bastante largo"}, {"adalid", "kael"}, {"abierta", true}, {"codigo", "QWERT"}},
  }));
  p.puerto_anfitrion = 0;
  p.btn_anfitrion->pressed.emit();
  // No server has created a room here, so the large code is written by hand to appear in the
  // picture.
  p.codigo_grande->set_text("QWERT");
  auto img = foto("salas");
  red::cliente::online = Json::object();
  // The title in gold at the top left, the primary "CREAR SALA" button gold on the right.
  EXPECT_GT(parte(img, 140, 60, 500, 50, ORO), 0.02f);
  auto r = p.btn_crear->global_rect();
  // Six pixels are left out on each side to keep the button's edge out of the sample. The looser
  // tolerance and the 0.3 threshold leave room for shading and for the label over the gold.
  EXPECT_GT(parte(img, int(r.left()) + 6, int(r.top()) + 6, int(r.size.x) - 12, int(r.size.y) - 12, ORO, 0.5f), 0.3f);
}

TEST_F(RenderRed, SearchRingAndTheVersusView) {
  // The trial search finds its rival after three seconds: set before the screen enters the tree.
  auto nueva = std::make_unique<PantallaBusqueda>();
  nueva->mazo = Json{{"nombre", "Alba"}, {"adalid", "leonhart"}};
  nueva->solo_prueba = true;
  // Ownership moves into the tree, so nueva is empty from here on and the screen is reached
  // through s.
  auto& s = static_cast<PantallaBusqueda&>(ui::tree().root().add_child(std::move(nueva)));
  MainMenu::red_perfil_rival = Json::object();
  // With foto's 20 frames this makes 80, about 1.3 s, so the ring is photographed while the search
  // is still running.
  dibujar(60);
  auto img = foto("busqueda");
  auto r = s.anillo->global_rect();
  EXPECT_GT(parte(img, int(r.left()), int(r.top()), int(r.size.x), int(r.size.y), ORO, 0.45f), 0.01f);
  // Another 240 frames bring the total to 320, about 5.3 s: past the three-second search, with
  // time left for the versus view to fade in fully.
  for (int i = 0; i < 60 * 4; ++i) dibujar(1);
  foto("busqueda_vs");
  ASSERT_NE(s.vs, nullptr);
  EXPECT_GT(s.vs->modulate.a, 0.99f);
}

TEST_F(RenderRed, RankedScreenWithARecordAndTheRanking) {
  auto& p = abrir<PantallaClasificatoria>();
  dibujar(2);
  p._abierta(true);
  // The season ends in twelve days and two hours. The spare hours keep the remaining time above
  // twelve days however long the drawing takes.
  p._mostrar(Json{{"div", 7}, {"pts", 62}, {"req", 100}, {"racha", 2}, {"proteccion", false}, {"ganadas", 9},
                  {"perdidas", 4}, {"temporada", 2}, {"fin_temporada", platform::clock::unix_now() + 86400 * 12 + 7200}});
  MainMenu::rango_clasif = Json{{"temporada", 2}};
  p._ranking(Json::array({{{"nombre", "Astra"}, {"pts", 412}}, {{"nombre", "Borín"}, {"pts", 388}},
                          {{"nombre", "Ceres"}, {"pts", 301}}, {{"nombre", "Dax"}, {"pts", 250}}}));
  auto img = foto("clasificatoria");
  auto r = p.buscar->global_rect();
  EXPECT_GT(parte(img, int(r.left()) + 6, int(r.top()) + 6, int(r.size.x) - 12, int(r.size.y) - 12, ORO, 0.5f), 0.3f);
}

TEST_F(RenderRed, ChallengeScreenWithItsStandings) {
  auto& p = abrir<PantallaTorneo>();
  dibujar(2);
  // One reading of the clock serves all the times below, so they agree: the challenge began an
  // hour ago, ends in two days, and its current block has 5400 s, an hour and a half, left.
  std::int64_t t = platform::clock::unix_now();
  p.info = Json{{"ok", true},
                {"ahora", t},
                {"activo", true},
                {"inicio", t - 3600},
                {"fin", t + 86400 * 2},
                {"bloque_fin", t + 5400},
                {"bloque_txt", "Sábado 16:00 – 20:00"},
                {"fechas", "12 – 14 de junio"},
                {"adalid", "leonhart"},
                {"nombre_adalid", "Leonhart"},
                {"por_bloque", 10},
                {"participantes", 31},
                {"yo", {{"puntos", 17}, {"puesto", 4}, {"racha", 2}, {"bloque", {"v", "v", "d", "a"}}, {"nombre", "Jugador"}}},
                {"tabla", Json::array({{{"puesto", 1}, {"nombre", "Astra"}, {"victorias", 9}, {"puntos", 31}},
                                       {{"puesto", 2}, {"nombre", "Borín"}, {"victorias", 8}, {"puntos", 27}},
                                       {{"puesto", 4}, {"nombre", "Jugador"}, {"victorias", 5}, {"puntos", 17}}})},
                {"anterior", {{"nombre_adalid", "Solarion"}, {"podio", Json::array({{{"puesto", 1}, {"nombre", "Dax"}}})}}}};
  // Assigning info does not redraw by itself here; the test calls _mostrar to put the data on the
  // screen.
  p._mostrar();
  auto img = foto("torneo");
  EXPECT_GT(parte(img, 120, 60, 600, 60, ORO), 0.01f);
}

TEST_F(RenderRed, FriendsScreenWithPresenceAndLiveMatches) {
  entrar_como(7, "Yo");
  auto& p = abrir<PantallaAmigos>();
  dibujar(2);
  p.datos = Json{{"ok", true},
                 {"amigos", Json::array({{{"id", 2}, {"nombre", "Ana"}, {"ultima", 0}},
                                         {{"id", 3}, {"nombre", "Beto"}, {"ultima", 0}},
                                         {{"id", 4}, {"nombre", "Camila"}, {"ultima", platform::clock::unix_now() - 7200}}})},
                 {"recibidas", Json::array({{{"id", 9}, {"nombre", "Dax"}}})},
                 {"enviadas", Json::array({{{"nombre", "Elio"}}})}};
  // Presence is keyed by the friend's id as text, so "2" is Ana and "3" is Beto. Camila, id 4, has
  // no entry and was last seen two hours ago, which puts an absent friend in the same list.
  p.presencia = Json{{"2", {{"estado", "jugando"}, {"codigo", "ABCDE"}, {"ronda", 6}, {"rival", "Fausto"}}},
                     {"3", {{"estado", "menu"}}}};
  p.pintar_lista();
  // The first match is the one Ana's presence names, with the same code and round. The two entries
  // carry different optional fields, mirando and clasif, so both forms get drawn.
  p.en_vivo = Json::array({{{"codigo", "ABCDE"}, {"a", "Ana"}, {"b", "Fausto"}, {"ronda", 6}, {"mirando", 2}},
                           {{"codigo", "ZZZZZ"}, {"a", "Gala"}, {"b", "Hugo"}, {"ronda", 3}, {"clasif", true}}});
  p.pintar_vivo();
  foto("amigos");
}

TEST_F(RenderRed, TheDockWithItsPanelAndAConversation) {
  entrar_como(7, "Yo");
  auto& d = abrir<MenuAmigos>();
  dibujar(2);
  d.datos = Json{{"ok", true},
                 {"amigos", Json::array({{{"id", 2}, {"nombre", "Ana"}, {"ultima", 0}},
                                         {{"id", 3}, {"nombre", "Beto"}, {"ultima", platform::clock::unix_now() - 1200}}})},
                 {"recibidas", Json::array({{{"id", 9}, {"nombre", "Dax"}}})}};
  d.presencia = Json{{"2", {{"estado", "menu"}}}};
  d.abrir_panel();
  // Messages are stored from oldest to newest, 80 s, 40 s and 0 s ago, before the conversation is
  // opened. They cover one received, one sent and one challenge, whose text is a room code.
  d.guardar_chat(2, Json{{"yo", false}, {"txt", "¿Jugamos una?"}, {"ts", platform::clock::unix_now() - 80}});
  d.guardar_chat(2, Json{{"yo", true}, {"txt", "¡Claro! Dame un minuto que termino de armar mi mazo de Armonía."},
                         {"ts", platform::clock::unix_now() - 40}});
  d.guardar_chat(2, Json{{"yo", false}, {"tipo", "desafio"}, {"txt", "QWERT"}, {"ts", platform::clock::unix_now()}});
  d.abrir_chat(2, "Ana");
  // The unread messages belong to Beto, whose conversation is not the open one. The map is changed
  // directly, so the heads have to be painted again afterwards.
  d.sin_leer["3"] = 2;
  d.pintar_cabezas();
  d.refrescar();
  auto img = foto("dock");
  auto r = d.pill->global_rect();
  EXPECT_GT(parte(img, int(r.left()), int(r.top()), int(r.size.x), int(r.size.y), ORO, 0.35f), 0.02f);
}

}  // namespace

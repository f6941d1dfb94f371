// The online screens on a phone held upright: each fits the window's width, close button and all.
#include "fixture.h"
#include "platform/core/clock.h"
#include "platform/core/text.h"
#include "screens_red/pantalla_clasificatoria.h"
#include "screens_red/pantalla_red.h"
#include "screens_red/pantalla_torneo.h"

using namespace pruebas_red;
using namespace pantallas_red;

namespace {

// The far corner of the visible controls under n: their furthest right and bottom edges.
platform::gfx::Vec2 esquina(ui::Node& n) {
  platform::gfx::Vec2 r{0, 0};
  if (auto* c = dynamic_cast<ui::Control*>(&n)) {
    if (!c->is_visible_in_tree()) return r;
    r = {c->global_rect().right(), c->global_rect().bottom()};
  }
  for (auto& h : n.children()) r = glm::max(r, esquina(*h));
  return r;
}
float borde_derecho(ui::Node& n) {
  return esquina(n).x;
}

class TelefonoTest : public PantallasRedTest {
 protected:
  void SetUp() override {
    PantallasRedTest::SetUp();
    ::setenv("LMR_CELULAR", "1", 1);
    ui::SceneTree::get().set_viewport_size({720, 1280});
  }
  void TearDown() override {
    ::unsetenv("LMR_CELULAR");
    PantallasRedTest::TearDown();
  }
  template <typename T>
  void cabe(const char* nombre) {
    auto& p = abrir<T>();
    pasos(3);
    EXPECT_LE(borde_derecho(p), 720.5f) << nombre;
    // And back on a wide window: the same screen lays its columns side by side again.
    ui::SceneTree::get().set_viewport_size({1600, 900});
    pasos(2);
    EXPECT_LE(borde_derecho(p), 1600.5f) << nombre;
    p.queue_free();
    ui::SceneTree::get().set_viewport_size({720, 1280});
    paso();
  }
};

}  // namespace

TEST_F(TelefonoTest, TheRoomsRankedAndChallengeScreensFitTheWidth) {
  cabe<PantallaRed>("salas");
  cabe<PantallaClasificatoria>("clasificatoria");
  cabe<PantallaTorneo>("reto");
}

// Held sideways (1280 x 720) the challenge fits whole with a Friday block in Portuguese: its three
// cards stay side by side (the block's text wraps in its card) instead of stacking past the bottom.
TEST_F(TelefonoTest, TheChallengeFitsAPhoneHeldSideways) {
  ASSERT_TRUE(platform::tr_set_language("pt"));
  ui::SceneTree::get().set_viewport_size({1280, 720});
  auto& p = abrir<PantallaTorneo>();
  pasos(2);
  std::int64_t t = platform::clock::unix_now();
  p.info = Json{{"ok", true}, {"ahora", t}, {"activo", true}, {"inicio", t - 3600}, {"fin", t + 86400}, {"bloque_fin", t + 5400},
                {"bloque_txt", PantallaTorneo::texto_del_servicio("Bloque 2 de 4 · viernes 16:00 a 20:00")},
                {"fechas", PantallaTorneo::texto_del_servicio("12 al 14 de junio")}, {"adalid", "leonhart"},
                {"nombre_adalid", "Leonhart"}, {"por_bloque", 10}, {"participantes", 31},
                {"tabla", Json::array({{{"puesto", 1}, {"nombre", "Astra"}, {"victorias", 9}, {"puntos", 31}}})}};
  p._mostrar();
  pasos(3);
  platform::gfx::Vec2 e = esquina(p);
  EXPECT_LE(e.x, 1280.5f);
  EXPECT_LE(e.y, 720.5f);
  platform::tr_set_language("es");
}

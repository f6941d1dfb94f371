// The online screens on a phone held upright: each fits the window's width, close button and all.
#include "fixture.h"
#include "screens_red/pantalla_clasificatoria.h"
#include "screens_red/pantalla_red.h"
#include "screens_red/pantalla_torneo.h"

using namespace pruebas_red;
using namespace pantallas_red;

namespace {

// The right edge of the furthest visible control under n.
float borde_derecho(ui::Node& n) {
  float r = 0;
  if (auto* c = dynamic_cast<ui::Control*>(&n)) {
    if (!c->is_visible_in_tree()) return 0;
    r = c->global_rect().right();
  }
  for (auto& h : n.children()) r = std::max(r, borde_derecho(*h));
  return r;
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

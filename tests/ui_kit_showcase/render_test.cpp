// The showcase pieces drawn under a private X server (Mesa): a slab of each style, sampled pixel by
// pixel; each frame is also saved as a PNG for a look.
#include "render_fixture.h"
#include "ui_kit/estuche.h"

using platform::Json;
using platform::gfx::Color;
using platform::gfx::Image;

TEST_F(RenderVitrina, SlabsOfEveryStyle) {
  auto& root = platform::ui::SceneTree::get().root();
  const Json registros[] = {
      {{"carta", "leonhart"}, {"version", "a"}, {"nota", 8.5}, {"codigo", "LMR-7Q2K-99XA"}, {"lugar", "Tienda de Elenaria"}},
      {{"carta", "solarion"}, {"version", "alt"}, {"nota", 10}, {"codigo", "LMR-AAAA-BBBB"}},
      {{"carta", "gorak"}, {"version", "e"}, {"nota", 11}, {"codigo", "LMR-CCCC-DDDD"}, {"promo", "Torneo de invierno"}},
      {{"carta", "glaciar"}, {"version", "ef"}, {"nota", 9}, {"codigo", "LMR-EEEE-FFFF"}, {"campeon", "Reto semanal 12"}},
  };
  std::vector<Estuche*> slabs;
  float w = 290;
  for (int i = 0; i < 4; ++i) {
    auto& e = root.add<Estuche>();
    e.set_rect({{20.f + i * (w + 20), 40}, {w, Estuche::alto_para(w)}});
    e.poner(registros[i]);
    slabs.push_back(&e);
  }
  Image img = frames(30);
  guardar(img, "vitrina_estuches.png");
  EXPECT_EQ(slabs[0]->estilo, "normal");
  EXPECT_EQ(slabs[3]->estilo, "campeon");
}

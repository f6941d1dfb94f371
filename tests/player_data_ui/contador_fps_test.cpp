// The frame-rate overlay under the root, headless: created and removed by the general settings,
// placed at the bottom-left corner, fed the frame times.
#include "player_data/ui/contador_fps.h"

#include "fixture.h"

namespace {

namespace ui = platform::ui;
using AjustesUI::ContadorFPS;
using AjustesUI::DestinoVentana;

int contadores() {
  int n = 0;
  for (const auto& c : ui::tree().root().children())
    if (c->name == "ContadorFPS" && !c->is_queued_for_deletion()) ++n;
  return n;
}
ContadorFPS* contador() {
  return ui::tree().root().find_as<ContadorFPS>("ContadorFPS");
}

class Contador : public PlayerDataUiTest {
 protected:
  void poner(bool on) {
    Ajustes::mostrar_fps = on;
    Ajustes::aplicar_general(destino);
  }
  DestinoVentana destino;  // no window: a headless run
};

// Calls of the general settings within one frame (on/off), then how many overlays there are.
struct CasoAltas {
  const char* nombre;
  std::vector<std::vector<bool>> marcos;  // settings applied in each frame
  int quedan;
};
class ContadorAltas : public Contador, public ::testing::WithParamInterface<CasoAltas> {};

TEST_P(ContadorAltas, UnoSoloBajoLaRaiz) {
  for (const auto& marco : GetParam().marcos) {
    for (bool on : marco) poner(on);
    frame();
  }
  EXPECT_EQ(contadores(), GetParam().quedan);
  EXPECT_EQ(destino.hay_contador(), GetParam().quedan > 0);
}

INSTANTIATE_TEST_SUITE_P(Secuencias, ContadorAltas,
                         ::testing::Values(CasoAltas{"Encender", {{true}}, 1},
                                           CasoAltas{"DosVecesEnUnMarco", {{true, true}}, 1},
                                           CasoAltas{"DosVecesEnDosMarcos", {{true}, {true}}, 1},
                                           CasoAltas{"EncenderYApagar", {{true}, {false}}, 0},
                                           CasoAltas{"ApagarAntesDeLlegar", {{true, false}}, 0},
                                           CasoAltas{"ApagarYEncenderEnUnMarco", {{true}, {false, true}}, 1},
                                           CasoAltas{"Apagado", {{false}}, 0}),
                         [](const auto& i) { return std::string(i.param.nombre); });

TEST_F(Contador, CapaPanelYEtiqueta) {
  poner(true);
  EXPECT_EQ(contadores(), 0);  // joins the root at the end of the frame
  frame();
  ContadorFPS* c = contador();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->layer, 128);
  EXPECT_EQ(c->process_mode, ui::ProcessMode::Always);
  EXPECT_EQ(c->etiqueta().text(), "-- FPS");
  EXPECT_EQ(c->etiqueta().font_size, 15);
  const auto& st = c->panel().style;
  EXPECT_FLOAT_EQ(st.bg.a, 0.62f);
  EXPECT_FLOAT_EQ(st.bg.r + st.bg.g + st.bg.b, 0.f);
  EXPECT_EQ(st.margin_left(), 8);
  EXPECT_EQ(st.margin_right(), 8);
  EXPECT_EQ(st.margin_top(), 3);
  EXPECT_EQ(st.margin_bottom(), 3);

  // Bottom-left corner: 8 from the left, from 34 to 8 above the bottom (more when the text needs it).
  ui::tree().update_layout();
  gfx::Rect r = c->panel().global_rect();
  EXPECT_FLOAT_EQ(r.pos.x, 8);
  EXPECT_FLOAT_EQ(r.pos.y, 600 - 34);
  EXPECT_GE(r.size.y, 26);
  EXPECT_GT(r.size.x, 0);

  // Lets the pointer through.
  EXPECT_EQ(c->panel().mouse_filter, ui::MouseFilter::Ignore);
  EXPECT_EQ(c->etiqueta().mouse_filter, ui::MouseFilter::Ignore);
  EXPECT_EQ(ui::tree().control_at({r.pos.x + 4, r.pos.y + 4}), nullptr);

  // Drawn headless: the panel and its label.
  gfx::DrawList dl;
  ui::tree().draw(dl);
  EXPECT_EQ(ui::tree().drawn_controls(), 2);

  // It stays across a change of screen.
  ui::tree().change_scene([] { return std::make_unique<ui::Control>(); });
  frame(2);
  EXPECT_EQ(contadores(), 1);
}

// Frame times fed to a shown overlay (the first frame is the one it joins the root in), the text
// and colour it shows after them.
struct CasoCifras {
  const char* nombre;
  std::vector<std::pair<int, double>> tramos;  // count of frames of each time
  bool pausado;
  double escala;  // game time scale
  const char* texto;
  unsigned color;
};
class ContadorCifras : public Contador, public ::testing::WithParamInterface<CasoCifras> {};

TEST_P(ContadorCifras, MuestraLaMediaYLaMinima) {
  const CasoCifras& c = GetParam();
  platform::Loop::get().paused = c.pausado;
  platform::Loop::get().time_scale = c.escala;
  poner(true);
  for (auto [n, dt] : c.tramos) frame(n, dt);
  ContadorFPS* k = contador();
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->etiqueta().text(), c.texto);
  ASSERT_TRUE(k->etiqueta().color);
  EXPECT_EQ(k->etiqueta().color->to_rgba8(),
            gfx::Color::rgb8((c.color >> 16) & 0xff, (c.color >> 8) & 0xff, c.color & 0xff).to_rgba8());
}

INSTANTIATE_TEST_SUITE_P(
    Ventanas, ContadorCifras,
    ::testing::Values(
        CasoCifras{"Amarillo", {{20, 1.0 / 60}, {1, 0.2}}, false, 1.0, "39 FPS · mín 5", 0xf2c94c},
        CasoCifras{"EnPausa", {{20, 1.0 / 60}, {1, 0.2}}, true, 1.0, "39 FPS · mín 5", 0xf2c94c},
        CasoCifras{"CamaraLenta", {{20, 1.0 / 60}, {1, 0.2}}, false, 0.25, "39 FPS · mín 5", 0xf2c94c},
        CasoCifras{"Verde", {{31, 1.0 / 60}}, false, 1.0, "60 FPS · mín 60", 0x6fdc7a},
        CasoCifras{"Rojo", {{2, 0.25}}, false, 1.0, "4 FPS · mín 4", 0xff6b5a},
        // The window after the yellow one starts from zero.
        CasoCifras{
            "SiguienteVentana", {{20, 1.0 / 60}, {1, 0.2}, {31, 1.0 / 60}}, false, 1.0, "60 FPS · mín 60", 0x6fdc7a}),
    [](const auto& i) { return std::string(i.param.nombre); });

TEST_F(Contador, SinVentanaNoHayPantalla) {
  EXPECT_TRUE(destino.sin_pantalla());
  Ajustes::fps = 2;
  poner(false);
  EXPECT_EQ(destino.limite_fps(), 120);
}

}  // namespace

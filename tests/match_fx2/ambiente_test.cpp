// The table ambience: scenery emitters by theme and table kind, the day and night change with its
// tints and sweep, and what is left at the lowest effects quality.
#include <algorithm>

#include "../recursos_sin_arte.h"
#include "fixture.h"
#include "match_fx/ambiente.h"

namespace fx2 {
namespace {

using match_fx::Ambiente;

std::string resumen(const std::vector<match_fx::OpcionesAmbiente>& v) {
  std::string s;
  for (auto& o : v) s += o.tex + std::to_string(o.n) + "@" + o.modo + " ";
  return s;
}

TEST_F(Fx2Test, SceneryByThemeAndTableKind) {
  struct Caso {
    const char* tema;
    bool pintada;
    const char* emisores;
  } casos[] = {
      {"praderas", true, "hoja16@arriba brasa18@todo "},
      {"praderas", false, "hoja16@arriba brasa18@todo chispa12@rio "},
      {"bosque", true, "hoja18@arriba brasa12@todo brasa14@todo "},
      {"bosque", false, "hoja18@arriba brasa12@todo chispa12@rio "},
      {"desierto", false, "brasa46@izquierda humo7@izquierda chispa12@rio "},
      {"bahia", true, "humo8@izquierda "},
      {"bahia", false, "humo8@izquierda chispa20@rio "},
      {"volcan", false, "chispa12@rio "},
      {"volcan", true, ""},
  };
  for (auto& c : casos)
    EXPECT_EQ(resumen(Ambiente::opciones_escenario(c.tema, c.pintada)), c.emisores) << c.tema << " " << c.pintada;
  EXPECT_EQ(Ambiente::luciernagas_noche("bosque").n, 30);
  EXPECT_EQ(Ambiente::luciernagas_noche("desierto").n, 18);
  EXPECT_EQ(Ambiente::luciernagas_noche("desierto").cols.front(), Color::hex("#cfe0ff"));
}

// The slow scenery (embers and fireflies, a pixel or so a step) and the motes over the table
// drift in steps of three frames as the mists do, all on the same frames; the falling leaves,
// which turn, and the desert's fast sand move every frame.
TEST_F(Fx2Test, SlowSceneryMovesInStepsAndFastSceneryEveryFrame) {
  auto& m = pantalla(false);  // the match's own effects layer, which makes the motes
  auto* amb = dynamic_cast<Ambiente*>(m.ambiente);
  ASSERT_NE(amb, nullptr);
  constexpr int MOTAS = -1;
  struct Caso {
    const char* tema;
    int emisor;  // of the scenery, or MOTAS
    int movidas;  // frames of nine in which it moved
  } casos[] = {{"bosque", 0, 9}, {"bosque", 1, 3}, {"bosque", 2, 3}, {"praderas", 0, 9},
               {"praderas", 1, 3}, {"desierto", 0, 9}, {"praderas", MOTAS, 3}};
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.tema) + " " + std::to_string(c.emisor));
    m.poner_fondo(c.tema);
    frame(2);
    platform::fx::ParticlesNode* n = nullptr;
    if (c.emisor == MOTAS) {
      n = dynamic_cast<platform::fx::ParticlesNode*>(m.find("Motas"));
    } else {
      ASSERT_GT(amb->escena().size(), std::size_t(c.emisor));
      n = amb->escena()[std::size_t(c.emisor)].nodo.get();
    }
    // Every theme's second emitter is a slow one: the steps of the backdrop.
    ASSERT_GT(amb->escena().size(), 1u);
    auto* lento = amb->escena()[1].nodo.get();
    ASSERT_NE(n, nullptr);
    ASSERT_NE(lento, nullptr);
    auto primera = [](const platform::fx::ParticlesNode& e) {
      const auto& ps = e.particles.particles();
      return std::size_t(std::find_if(ps.begin(), ps.end(), [](const auto& p) { return p.active; }) - ps.begin());
    };
    std::size_t i = primera(*n), j = primera(*lento);
    ASSERT_LT(i, n->particles.particles().size());
    ASSERT_LT(j, lento->particles.particles().size());
    std::vector<int> movidas, pasos;
    for (int f = 0; f < 9; ++f) {
      Vec2 antes = n->particles.particles()[i].pos, antes_lento = lento->particles.particles()[j].pos;
      frame(1);
      if (n->particles.particles()[i].pos != antes) movidas.push_back(f);
      if (lento->particles.particles()[j].pos != antes_lento) pasos.push_back(f);
    }
    EXPECT_EQ(int(movidas.size()), c.movidas);
    if (c.movidas < 9) {
      EXPECT_EQ(movidas, pasos) << "on the backdrop's steps";
    }
  }
}

TEST_F(Fx2Test, AmbienceFollowsTheTableAndTheCycle) {
  auto& m = pantalla();
  auto* amb = dynamic_cast<Ambiente*>(m.ambiente);
  ASSERT_NE(amb, nullptr) << "the screen made the ambience through its factory";
  ASSERT_NE(amb->luz(), nullptr);
  m.poner_fondo("bahia");
  ASSERT_TRUE(m.mesa_nueva) << "the painted table is packaged";
  ASSERT_EQ(amb->escena().size(), 1u) << "no river glints on the painted bay";
  ASSERT_EQ(amb->noche().size(), 1u);
  auto* luciernagas = amb->noche()[0].nodo.get();
  ASSERT_NE(luciernagas, nullptr);
  EXPECT_EQ(luciernagas->particles.amount, 30);
  EXPECT_FLOAT_EQ(luciernagas->particles.preprocess, 7.f) << "starts as if it had run one life";
  EXPECT_FALSE(luciernagas->particles.emitting()) << "no fireflies by day";
  // The mist is born in a strip just left of the screen.
  auto* niebla = amb->escena()[0].nodo.get();
  EXPECT_FLOAT_EQ(niebla->position().x, -40);
  EXPECT_FLOAT_EQ(niebla->particles.rect_extents.y, 0.55f * 900);
  // It drifts in steps of three frames, the frames between leave it still.
  ASSERT_FALSE(niebla->particles.particles().empty());
  int movidas = 0;
  for (int i = 0; i < 9; ++i) {
    Vec2 antes = niebla->particles.particles()[0].pos;
    frame(1);
    movidas += niebla->particles.particles()[0].pos != antes;
  }
  EXPECT_EQ(movidas, 3);

  // To night, animated: the fireflies start at once, the tint takes 1.6 s, a sweep crosses.
  amb->poner_dia(false, true);
  EXPECT_TRUE(luciernagas->particles.emitting());
  EXPECT_EQ(amb->barridos, 1);
  segundos(0.8);
  float medio = amb->dia_v();
  EXPECT_NEAR(medio, 0.5f, 0.05f);
  // Back to day from halfway: it continues from the value reached and ends 1.6 s later.
  amb->poner_dia(true, true);
  EXPECT_FALSE(luciernagas->particles.emitting());
  frame(1);
  EXPECT_GT(amb->dia_v(), medio - 0.01f);
  EXPECT_LT(amb->dia_v(), medio + 0.05f);
  segundos(1.5);
  EXPECT_LT(amb->dia_v(), 1.f);
  segundos(0.15);
  EXPECT_FLOAT_EQ(amb->dia_v(), 1.f);
  // The same cycle again, animated: the tints stay, the sweep still plays.
  amb->poner_dia(true, true);
  segundos(0.5);
  EXPECT_FLOAT_EQ(amb->dia_v(), 1.f);
  EXPECT_EQ(amb->barridos, 3);
  // Without animation: at once, no sweep; the painted table takes the night tint through its shader.
  amb->poner_dia(false, false);
  EXPECT_EQ(amb->barridos, 3);
  EXPECT_FLOAT_EQ(amb->dia_v(), 0.f);
  auto* t = m.mesa_arte->draw_material->get("tinte");
  ASSERT_NE(t, nullptr);
  Color c = std::get<Color>(*t);
  float b = m.brillo_mesa;
  EXPECT_NEAR(c.r, (0.52f + 0.18f * 0.48f) * b, 1e-3);
  EXPECT_NEAR(c.g, (0.6f + 0.18f * 0.4f) * b, 1e-3);
  EXPECT_NEAR(c.b, (0.92f + 0.18f * 0.08f) * b, 1e-3);
  EXPECT_FLOAT_EQ(c.a, 1.f);
}

// A day-night change moves all of the backdrop and the screen's tint: both take their values on
// the same frames, a third of them, as the mist's steps do, and end exactly on the new tints.
TEST_F(Fx2Test, TheCycleChangeStepsEveryTintOnTheSameFrames) {
  auto& m = pantalla();
  auto* amb = dynamic_cast<Ambiente*>(m.ambiente);
  ASSERT_NE(amb, nullptr);
  m.poner_fondo("bahia");
  ASSERT_TRUE(m.mesa_nueva);
  ASSERT_NE(m.postfx, nullptr);
  frame(2);
  auto* niebla = amb->escena()[0].nodo.get();
  ASSERT_FALSE(niebla->particles.particles().empty());
  auto tinte_mesa = [&] { return std::get<Color>(*m.mesa_arte->draw_material->get("tinte")); };
  auto tinte_pantalla = [&] {
    const auto* v = m.postfx->mat()->get("tinte");
    return v ? std::get<glm::vec3>(*v) : glm::vec3(1, 1, 1);
  };
  amb->poner_dia(false, true);
  std::vector<int> mesa, pantalla_, niebla_;
  Color antes_mesa = tinte_mesa();
  glm::vec3 antes_pantalla = tinte_pantalla();
  const int cuadros = 110;  // past the 1.6 s of the change
  for (int f = 0; f < cuadros; ++f) {
    Vec2 antes_niebla = niebla->particles.particles()[0].pos;
    frame(1);
    Color c = tinte_mesa();
    glm::vec3 p = tinte_pantalla();
    if (c.r != antes_mesa.r || c.g != antes_mesa.g || c.b != antes_mesa.b) mesa.push_back(f);
    if (p != antes_pantalla) pantalla_.push_back(f);
    if (!niebla->particles.particles().empty() && niebla->particles.particles()[0].pos != antes_niebla) niebla_.push_back(f);
    antes_mesa = c, antes_pantalla = p;
  }
  EXPECT_GE(mesa.size(), 20u) << "still a fade";
  EXPECT_LE(mesa.size(), std::size_t(96 / 3 + 2));
  EXPECT_EQ(mesa, pantalla_);
  // All but the end, which lands wherever the fade's time runs out.
  for (std::size_t i = 0; i + 1 < mesa.size(); ++i)
    EXPECT_NE(std::find(niebla_.begin(), niebla_.end(), mesa[i]), niebla_.end()) << mesa[i];
  EXPECT_FLOAT_EQ(amb->dia_v(), 0.f);
  float b = m.brillo_mesa;
  EXPECT_NEAR(tinte_mesa().r, (0.52f + 0.18f * 0.48f) * b, 1e-4);
  EXPECT_NEAR(tinte_pantalla().x, 0.93f, 1e-5);
  EXPECT_NEAR(tinte_pantalla().z, 1.08f, 1e-5);
}

// The light is laid by the living table's shader only while the table covers the window: its layer
// is back in the frame the window leaves part of it uncovered (taller, upright), and the shader
// takes the light's colour by day and by night, on a new theme's material too.
TEST_F(Fx2Test, TheLightIsDrawnByTheTableOnlyWhereTheTableCoversTheWindow) {
  auto& m = pantalla();
  auto* amb = dynamic_cast<Ambiente*>(m.ambiente);
  ASSERT_NE(amb, nullptr);
  ASSERT_NE(amb->luz(), nullptr);
  m.poner_fondo("bahia");
  ASSERT_TRUE(m.mesa_nueva);
  auto luz = [&] {
    const auto* v = m._mesa_viva_mat->get("amb_luz");
    return v && std::holds_alternative<Color>(*v) ? std::get<Color>(*v) : Color(0, 0, 0, 0);
  };
  struct Caso {
    Vec2 ventana;
    bool fundida;
  } casos[] = {{{1600, 900}, true},
               {{1920, 1080}, false},
               {{1600, 800}, true},
               {{900, 1600}, false},
               {{2000, 900}, true}};
  for (const auto& c : casos) {
    SCOPED_TRACE(std::to_string(int(c.ventana.x)) + "x" + std::to_string(int(c.ventana.y)));
    ui::tree().set_viewport_size(c.ventana);
    frame(1);
    EXPECT_EQ(m.mesa_cubre, c.fundida);
    EXPECT_EQ(amb->luz_fundida(), c.fundida);
    EXPECT_EQ(amb->luz()->visible(), !c.fundida);
    EXPECT_EQ(luz().a > 0, c.fundida);
  }
  ui::tree().set_viewport_size({1600, 900});
  frame(1);
  Color dia = luz();
  EXPECT_GT(dia.r, dia.b) << "warm by day";
  amb->poner_dia(false, false);
  m.poner_fondo("bosque");
  EXPECT_TRUE(amb->luz_fundida());
  Color noche = luz();
  EXPECT_GT(noche.b, noche.r) << "cool by night, on the new theme's material before its first frame";
  EXPECT_GT(noche.a, dia.a) << "and deeper";
  amb->fundir_luz = false;
  frame(1);
  EXPECT_TRUE(amb->luz()->visible());
  EXPECT_FLOAT_EQ(luz().a, 0.f);
}

TEST_F(Fx2Test, OlderTableAndLowestQuality) {
  RaizSinArte sin_arte(base_ / "sin_arte");
  olvidar();
  {
    auto& m = pantalla();
    auto* amb = dynamic_cast<Ambiente*>(m.ambiente);
    ASSERT_NE(amb, nullptr);
    m.poner_fondo("bahia");
    ASSERT_FALSE(m.mesa_nueva);
    ASSERT_EQ(amb->escena().size(), 2u);
    EXPECT_EQ(amb->escena()[1].nodo->particles.amount, 20) << "20 river glints on the older bay";
    // The glints lie along the river across the table's middle line.
    EXPECT_FLOAT_EQ(amb->escena()[1].nodo->position().y, m.mesa->global_position().y + 414);
    EXPECT_FALSE(amb->luz_fundida()) << "the older table's light keeps its layer";
    EXPECT_TRUE(amb->luz()->visible());
    m.queue_free();
    frame();
  }
  Ajustes::efectos_completos = false;
  auto& m = pantalla();
  auto* amb = dynamic_cast<Ambiente*>(m.ambiente);
  ASSERT_NE(amb, nullptr);
  m.poner_fondo("praderas");
  EXPECT_EQ(amb->luz(), nullptr);
  EXPECT_TRUE(amb->escena().empty());
  EXPECT_TRUE(amb->noche().empty());
  amb->poner_dia(false, true);
  EXPECT_EQ(amb->barridos, 0);
  segundos(1.7);
  EXPECT_EQ(m.fondo_tex->self_modulate, Ambiente::TINTE_NOCHE) << "the tints still run";
}

}  // namespace
}  // namespace fx2

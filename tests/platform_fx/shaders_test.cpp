/*
 * Loads materials by name and checks the parameters, blend modes and screen flags they start with,
 * for 2D materials and 3D surface materials alike. Two tables pair a shader with parameters its
 * material has to list. Later checks change one material and then look at a second of the same
 * name, which shows that values belong to the material while the compiled shader is common to
 * both. The last test, built only with LMR_HAVE_UI, moves parameters through a tween that is
 * stepped by hand, so no clock is involved.
 */
#include "platform/fx/shaders.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/fx/view3d.h"

#ifdef LMR_HAVE_UI
#include "platform/ui/tween.h"
#endif

using namespace platform;
namespace gfx = platform::gfx;

TEST(Shaders, EveryNamedShaderDeclaresItsParameters) {
  // An empty list still checks that the material loads and has a shader. The lists need not be
  // complete: a parameter beyond them goes unnoticed.
  struct Case {
    const char* name;
    std::vector<const char*> params;
  } cases[] = {
      {"postfx", {"bloom", "umbral", "tinte"}},
      {"postfx_sin_bloom", {"bloom", "umbral", "tinte"}},
      {"transicion", {"prog"}},
      {"onda", {"centro", "radio", "grosor", "fuerza", "brillo"}},
      {"disolver", {"progreso", "radio", "aspecto"}},
      {"disolver_ficha", {"progreso", "tam", "gris"}},
      {"velo", {"radio", "progreso", "fuerza"}},
      {"destello", {"col", "angulo", "escala", "fuerza", "largo"}},
      {"anillo", {"col", "grosor", "radio", "fuerza"}},
      {"runa", {"col", "aparece", "giro", "fuerza"}},
      {"carta_vfx", {"pad", "aspecto", "aura_col", "semilla", "marco_col", "aura", "x_rot"}},
      {"foco", {}},
      {"redondeo", {"tam", "radio", "esquinas", "brillo"}},
      {"ambiente", {"aspecto", "dia", "fuerza"}},
      {"arte_vivo", {"tono"}},
      {"liquido", {"nivel", "claro", "oscuro", "apagado"}},
      {"desenfoque", {"lod", "oscuro", "gris", "tinte"}},
      {"fondo_modal", {"aspecto", "aparecer"}},
      {"foil", {"tono", "intensidad", "arcoiris", "velocidad"}},
      {"brillo_carta", {"edge_color", "edge_amount", "shine_amount", "phase"}},
      {"inclinar", {"x_rot", "y_rot", "reflejo", "luz"}},
      {"escala_grises", {}},
      {"ficha_luz", {}},
      {"fondo_vivo", {}},
      {"esquinas_redondas", {"tam", "radio"}},
  };
  for (const auto& c : cases) {
    auto m = fx::material(std::string("shaders/") + c.name);
    // ASSERT because the next lines dereference m; one shader that does not load ends the whole
    // test, and the rows after it are not tried.
    ASSERT_TRUE(m) << c.name;
    ASSERT_TRUE(m->shader) << c.name;
    for (const char* p : c.params) EXPECT_TRUE(m->get(p)) << c.name << " lacks " << p;
  }
  EXPECT_FALSE(fx::material("no_existe"));
  EXPECT_FALSE(fx::shader("no_existe"));

  struct Case3D {
    const char* name;
    std::vector<const char*> params;
  } cases3d[] = {
      {"carta3d", {"fuerza", "modo", "tono", "ideal_a", "ideal_b", "aspecto", "esquina", "acrilico", "zona"}},
      {"caja_mazo_frente", {"aspecto", "radio"}},
      {"mesa_menu", {"aspecto_tex", "tam"}},
  };
  for (const auto& c : cases3d) {
    auto m = fx::Material3D::from_shader(std::string("shaders/") + c.name);
    ASSERT_TRUE(m) << c.name;
    // The stored name has lost its folder: "shaders/carta3d" must give "carta3d".
    EXPECT_EQ(m->shader, c.name);
    for (const char* p : c.params) EXPECT_TRUE(m->get(p)) << c.name << " lacks " << p;
  }
  auto card = fx::Material3D::from_shader("carta3d");
  EXPECT_NEAR(std::get<float>(*card->get("aspecto")), 0.88f / 0.63f, 0.01f) << "a plain card by default";
  EXPECT_FALSE(fx::Material3D::from_shader("no_existe"));
}

TEST(Shaders, MaterialsStartAtTheirRestValuesAndAreOwnedPerUse) {
  auto a = fx::material("postfx"), b = fx::material("postfx");
  EXPECT_FLOAT_EQ(a->get_float("bloom"), 0.18f);
  EXPECT_FLOAT_EQ(a->get_float("umbral"), 0.82f);
  EXPECT_EQ(std::get<glm::vec3>(*a->get("tinte")), glm::vec3(1, 1, 1));
  EXPECT_TRUE(a->reads_screen && a->screen_mipmaps);
  a->set("bloom", 0.5f);
  EXPECT_FLOAT_EQ(b->get_float("bloom"), 0.18f) << "each use has its own parameters";
  EXPECT_EQ(a->shader, b->shader) << "the compiled shader is shared";

  EXPECT_EQ(fx::material("destello")->blend, gfx::BlendMode::Add);
  auto onda = fx::material("onda");
  EXPECT_TRUE(onda->reads_screen);
  EXPECT_FALSE(onda->screen_mipmaps);
  EXPECT_EQ(fx::material("disolver")->blend, gfx::BlendMode::Normal);
  EXPECT_EQ(fx::shared_additive()->blend, gfx::BlendMode::Add);
  EXPECT_EQ(fx::shared_additive(), fx::shared_additive());

  // Covers several declarations on one line, an equals sign without spaces, a negative component,
  // and vec3(0.25), where one number fills all three components.
  auto d = fx::declared_defaults(R"(
    uniform float a = 0.5;  uniform int n=3; uniform bool on = true;
    uniform vec2 p = vec2(1.0, -2.5); uniform vec3 t = vec3(0.25);
    uniform vec4 c = vec4(1.0, 0.5, 0.0, 1.0); uniform float sin_valor; uniform sampler2D tex;)");
  EXPECT_EQ(std::get<float>(d["a"]), 0.5f);
  EXPECT_EQ(std::get<int>(d["n"]), 3);
  // A bool is held as an int, so true reads back as 1.
  EXPECT_EQ(std::get<int>(d["on"]), 1);
  EXPECT_EQ(std::get<gfx::Vec2>(d["p"]), gfx::Vec2(1.0f, -2.5f));
  EXPECT_EQ(std::get<glm::vec3>(d["t"]), glm::vec3(0.25f));
  EXPECT_EQ(std::get<gfx::Color>(d["c"]), gfx::Color(1, 0.5f, 0, 1));
  EXPECT_FALSE(d.contains("sin_valor"));
  EXPECT_FALSE(d.contains("tex"));
}

#ifdef LMR_HAVE_UI
TEST(Shaders, TweensDriveNamedParameters) {
  auto m = fx::material("disolver");
  ASSERT_FLOAT_EQ(m->get_float("progreso"), 0.f);
  auto tw = std::make_shared<ui::Tween>();
  tw->tween_param(m, "progreso", 1.f, 0.8);
  // Runs beside the first tween: queued after it, this one could not have reached (10, 20) at 0.4
  // seconds.
  tw->parallel().tween_param(m, "no_declarado", gfx::Vec2(10, 20), 0.4).from(gfx::Vec2(0, 0));
  tw->step(0.4);
  EXPECT_NEAR(m->get_float("progreso"), 0.5f, 1e-5f);
  EXPECT_EQ(std::get<gfx::Vec2>(*m->get("no_declarado")), gfx::Vec2(10, 20));
  // 0.4 + 0.5 = 0.9 seconds overshoots the 0.8 of the tween, and the value must stop at 1 instead
  // of running on to 1.125.
  tw->step(0.5);
  EXPECT_FLOAT_EQ(m->get_float("progreso"), 1.f);
  // A material made after the tween still starts at 0, so the tween wrote to m alone and not to
  // the shader's defaults.
  auto other = fx::material("disolver");
  EXPECT_FLOAT_EQ(other->get_float("progreso"), 0.f);
}
#endif

// The per-Ideal library: its pictures, the sheets and their descriptions, the gates, the choice
// between a sheet and the recipe, and the geometry of its widgets.
#include <cstdlib>

#include "fixture.h"
#include "platform/fx/nodes.h"

namespace fx2 {
namespace {

using vfx_ideal::Flipbook;
using vfx_ideal::Rayo;
using vfx_ideal::Runas;

TEST_F(Fx2Test, ParticlePicturesFollowTheirShapes) {
  struct Caso {
    const char* nombre;
    int x, y;
    float alfa;
  };
  // Pixel centres: u = (x + 0.5) / 32 - 1, v likewise.
  const Caso casos[] = {
      {"brasa", 31, 31, 0.95f},   // the centre of the ember is nearly opaque
      {"brasa", 63, 31, 0.0f},    // its edge is clear
      {"hoja", 32, 32, 0.55f},    // the midrib
      {"hoja", 40, 32, 1.0f},     // the blade beside it
      {"hoja", 60, 32, 0.0f},     // outside the leaf
      {"cristal", 28, 20, 0.72f}, // the darker upper-left facet
      {"cristal", 36, 44, 1.0f},  // the lit facet
      {"cristal", 60, 5, 0.0f},
      {"chispa", 31, 16, 0.52f},  // along a point of the star
      {"chispa", 50, 50, 0.05f},  // between the points
      {"llama", 32, 56, 0.67f},   // the rounded foot
      {"llama", 32, 2, 0.0f},     // the narrowed tip
      {"otra", 32, 32, 0.0f},     // any other name is transparent
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.nombre) + " " + std::to_string(c.x) + "," + std::to_string(c.y));
    auto img = vfx_ideal::imagen(c.nombre);
    ASSERT_EQ(img.width(), 64);
    EXPECT_NEAR(img.get_pixel(c.x, c.y).a, c.alfa, 0.08f);
  }
  // Cached, the unknown name included.
  EXPECT_EQ(vfx_ideal::tex("otra").get(), vfx_ideal::tex("otra").get());
  EXPECT_EQ(vfx_ideal::tex("humo").get(), vfx_ideal::tex("humo").get());
}

TEST_F(Fx2Test, IdealTablesAndTheCardsIdeal) {
  auto e = carta("ealdred"), t = carta("templo_de_luminaria");
  EXPECT_EQ(vfx_ideal::ideal_de(&e), "Ímpetu");
  EXPECT_EQ(vfx_ideal::ideal_de(&t), "");
  EXPECT_EQ(vfx_ideal::ideal_de(nullptr), "");
  ASSERT_NE(vfx_ideal::colores("Ambición"), nullptr);
  EXPECT_EQ(vfx_ideal::colores("Ambición")->k1, Color::hex("#9a3fe0"));
  EXPECT_EQ(vfx_ideal::colores("Otra"), nullptr);
  EXPECT_EQ(vfx_ideal::golpe_vfx("Sabiduría"), "sabiduria");
  EXPECT_EQ(vfx_ideal::luz("armonia"), Color(0.55f, 1.0f, 0.45f));
  EXPECT_EQ(vfx_ideal::luz("x"), Color(1, 1, 1));
}

TEST_F(Fx2Test, SheetDescriptionsAndPlayingTime) {
  EXPECT_EQ(vfx_ideal::describir(platform::Json()).cuadros, 40);
  auto d = vfx_ideal::describir(platform::Json::parse(R"({"cols": 6, "filas": 4, "cuadros": 24, "fps": 24})"));
  EXPECT_EQ(d.cols, 6);
  EXPECT_EQ(d.filas, 4);
  EXPECT_EQ(d.cuadros, 24);
  EXPECT_EQ(d.fps, 24);
  auto parcial = vfx_ideal::describir(platform::Json::parse(R"({"fps": 12})"));
  EXPECT_EQ(parcial.cols, 8);
  EXPECT_EQ(parcial.fps, 12);

  raiz_con({{"assets/vfx/impetu_golpe.webp", webp(96, 80)},
            {"assets/vfx/impetu_golpe.json", R"({"cols": 6, "filas": 4, "cuadros": 24, "fps": 24})"},
            {"assets/vfx/sabiduria_golpe.webp", webp(80, 50)},
            {"assets/vfx/armonia_golpe.webp", webp(80, 50)},
            {"assets/vfx/armonia_golpe.json", "no es json"}});
  auto& efx = capa();
  // Described: 24 frames at 24 per second last one second.
  ASSERT_TRUE(vfx_ideal::estallido(efx, {100, 100}, "impetu_golpe"));
  // Without a description, or with one that does not parse: 40 frames at 30, 1.33 s.
  ASSERT_TRUE(vfx_ideal::estallido(efx, {100, 100}, "sabiduria_golpe"));
  ASSERT_TRUE(vfx_ideal::estallido(efx, {100, 100}, "armonia_golpe"));
  EXPECT_FALSE(vfx_ideal::estallido(efx, {100, 100}, "audacia_golpe"));
  auto libros = todos<Flipbook>(efx);
  ASSERT_EQ(libros.size(), 3u);
  EXPECT_EQ(libros[0]->cuadros, 24);
  EXPECT_EQ(libros[2]->cuadros, 40);
  ui::Weak<Flipbook> a(libros[0]), b(libros[1]), c(libros[2]);
  segundos(0.98);
  EXPECT_TRUE(a.alive());
  EXPECT_EQ(libros[0]->cuadro(), 23);
  segundos(0.05);
  EXPECT_FALSE(a.alive());
  EXPECT_TRUE(b.alive());
  segundos(0.33);
  EXPECT_FALSE(b.alive());
  EXPECT_FALSE(c.alive());
}

// A frame of a sheet is drawn over only the part of its cell that shows: the box of its pixels that
// are not wholly transparent, four texels wider each way inside the cell, nothing for an empty cell;
// and drawn so, every pixel of it takes the texel the whole cell would have given it.
TEST_F(Fx2Test, ASheetFrameDrawsOnlyThePartOfItsCellThatShows) {
  // Four cells of 16 x 16 in a row of two (the last two left out by `cuadros`).
  gfx::Image img(32, 32, Color(1, 1, 1, 0));
  img.set_pixel(5, 7, Color(1, 0, 0, 1));            // cell 0: one pixel inside
  img.set_pixel(16, 0, Color(1, 0, 0, 1.f / 255));   // cell 1: the faintest pixel, in its corner
  img.set_pixel(15, 20, Color(1, 0, 0, 0.5f));        // cell 2: on its right edge
  img.set_pixel(18, 31, Color(1, 0, 0, 1));          // cell 3 is left out
  auto partes = vfx_ideal::partes_de(img, 2, 2, 3);
  ASSERT_EQ(partes.size(), 3u);
  EXPECT_EQ(partes[0], (Rect{{1, 3}, {9, 9}}));
  EXPECT_EQ(partes[1], (Rect{{0, 0}, {5, 5}}));
  EXPECT_EQ(partes[2], (Rect{{11, 0}, {5, 9}}));
  gfx::Image vacia(32, 32, Color(1, 1, 1, 0));
  EXPECT_EQ(vfx_ideal::partes_de(vacia, 2, 2, 4)[3].size, Vec2(0, 0));

  // Drawn at 160 px a side, turned: the part's corners carry the texels the whole cell puts there.
  auto& f = capa().add<Flipbook>();
  f.tex = gfx::Texture::from_image(gfx::Image(img));
  f.cols = 2, f.filas = 2, f.cuadros = 4, f.tam = 160, f.giro = 0.7f;
  auto dibujo = [&f] {
    gfx::DrawList dl;
    f.draw(dl);
    return std::vector<gfx::Vertex>(dl.vertices().begin(), dl.vertices().end());
  };
  for (int cuadro : {0, 2}) {
    SCOPED_TRACE(cuadro);
    f.t = (cuadro + 0.5) / f.fps;
    f.partes = nullptr;
    auto entera = dibujo();
    f.partes = std::make_shared<const std::vector<Rect>>(partes);
    auto parte = dibujo();
    ASSERT_EQ(entera.size(), 4u);
    ASSERT_EQ(parte.size(), 4u);
    // The whole cell's map from texture coordinates to the screen, by its corners 0, 1 and 3.
    Vec2 o = entera[0].pos, du = entera[1].pos - o, dv = entera[3].pos - o;
    Vec2 uv0 = entera[0].uv, suv(entera[1].uv.x - uv0.x, entera[3].uv.y - uv0.y);
    for (const auto& v : parte) {
      Vec2 k = (v.uv - uv0) / suv;
      Vec2 donde = o + du * k.x + dv * k.y;
      EXPECT_NEAR(v.pos.x, donde.x, 1e-3);
      EXPECT_NEAR(v.pos.y, donde.y, 1e-3);
    }
    // Its side is the part's share of the whole side.
    Vec2 lado = parte[1].pos - parte[0].pos;
    EXPECT_NEAR(std::hypot(lado.x, lado.y), 160.f * partes[std::size_t(cuadro)].size.x / 16, 1e-3);
  }
  f.t = 1.5 / f.fps;  // the empty cell draws nothing
  f.partes = std::make_shared<const std::vector<Rect>>(vfx_ideal::partes_de(vacia, 2, 2, 4));
  EXPECT_TRUE(dibujo().empty());
}

TEST_F(Fx2Test, SheetOrRecipeByIdealSettingAndVariable) {
  raiz_con({{"assets/vfx/impetu_golpe.webp", webp(80, 50)}, {"assets/vfx/impetu_entrada.webp", webp(80, 50)}});
  auto& efx = capa();
  auto ealdred = carta("ealdred"), enater = carta("enater"), templo = carta("templo_de_luminaria");

  // The direct attack's hit (strength 1.2) draws its sheet 408 wide, and one extra emitter.
  vfx_ideal::golpe(efx, {400, 300}, ealdred, 1.2f);
  auto libros = todos<Flipbook>(efx);
  ASSERT_EQ(libros.size(), 1u);
  EXPECT_FLOAT_EQ(libros[0]->tam, 408.f);
  EXPECT_EQ(todos<platform::fx::ParticlesNode>(efx).size(), 1u);
  // A token 104 wide: the entry sheet is 448.5 wide, not turned, a little below the centre.
  vfx_ideal::entrar(efx, Rect{{200, 500}, {104, 104}}, ealdred);
  libros = todos<Flipbook>(efx);
  ASSERT_EQ(libros.size(), 2u);
  EXPECT_FLOAT_EQ(libros[1]->tam, 448.5f);
  EXPECT_FLOAT_EQ(libros[1]->giro, 0.f);
  EXPECT_NEAR(libros[1]->position().x, 252 + 0.01f * 119.6f, 1e-3);
  EXPECT_NEAR(libros[1]->position().y, 552 + 0.032f * 119.6f, 1e-3);

  // An Ideal without a packaged sheet plays its recipe: leaves and a shock ring.
  vfx_ideal::golpe(efx, {400, 300}, enater);
  EXPECT_EQ(todos<Flipbook>(efx).size(), 2u);
  ASSERT_EQ(efx.cuadros.size(), 1u);
  EXPECT_EQ(efx.cuadros[0].que, "anillo");
  EXPECT_FLOAT_EQ(efx.cuadros[0].medida, 190.f);

  // With the old look asked for, the recipe plays even where a sheet exists.
  setenv("VFX_ANTIGUO", "1", 1);
  vfx_ideal::golpe(efx, {400, 300}, ealdred);
  EXPECT_EQ(todos<Flipbook>(efx).size(), 2u);
  EXPECT_EQ(todos<vfx_ideal::Tajo>(efx).size(), 1u) << "the Ímpetu slash";
  unsetenv("VFX_ANTIGUO");

  // No Ideal, full effects off, or the layer off: nothing at all.
  std::size_t antes = efx.child_count();
  vfx_ideal::golpe(efx, {1, 1}, templo);
  Ajustes::efectos_completos = false;
  vfx_ideal::golpe(efx, {1, 1}, ealdred);
  vfx_ideal::morir(efx, Rect{{0, 0}, {104, 104}}, enater);
  EXPECT_EQ(vfx_ideal::emitir(efx, {0, 0}, {}), nullptr);
  Ajustes::efectos_completos = true;
  efx.encendida = false;
  vfx_ideal::entrar(efx, Rect{{0, 0}, {104, 104}}, enater);
  vfx_ideal::rayo(efx, {0, 0}, {10, 10}, Color());
  EXPECT_EQ(efx.child_count(), std::size_t(antes));
}

TEST_F(Fx2Test, EmitterOptionsAndLifetime) {
  auto& efx = capa();
  vfx_ideal::Opciones o;
  o.n = 20;
  o.vida = 0.8;
  o.dura = 0.5;
  o.vel = 200;
  o.tam = 0.6f;
  o.rect = Vec2(30, 4);
  o.giro = 90.f;
  o.cols = {Color(1, 0, 0), Color(0, 1, 0), Color(0, 0, 1)};
  o.a0 = 0.7f;
  auto* e = vfx_ideal::emitir(efx, {50, 60}, o);
  ASSERT_NE(e, nullptr);
  auto& p = e->particles;
  EXPECT_EQ(p.amount, 20);
  EXPECT_FALSE(p.one_shot);
  EXPECT_FLOAT_EQ(p.explosiveness, 0.f);
  EXPECT_FLOAT_EQ(p.speed.min, 80.f);
  EXPECT_FLOAT_EQ(p.scale.min, 0.27f);
  EXPECT_EQ(p.shape, platform::fx::EmissionShape::Rect);
  EXPECT_FLOAT_EQ(p.angular_velocity.min, -90.f);
  EXPECT_EQ(p.blend, gfx::BlendMode::Add);
  ASSERT_EQ(p.color_ramp.stops.size(), 3u);
  EXPECT_FLOAT_EQ(p.color_ramp.stops[0].color.a, 0.7f);
  EXPECT_FLOAT_EQ(p.color_ramp.stops[1].offset, 0.45f);
  EXPECT_FLOAT_EQ(p.color_ramp.stops[2].color.a, 0.f);
  ui::Weak<platform::fx::ParticlesNode> w(e);
  segundos(0.55);
  EXPECT_FALSE(e->particles.emitting()) << "emission stops after dura";
  segundos(1.2);
  EXPECT_TRUE(w.alive());
  segundos(0.1);
  EXPECT_FALSE(w.alive()) << "freed dura + life + 0.5 s after the start";

  // A burst: one shot, explosive; on a phone-class device the count thins to 55 %.
  vfx_ideal::Opciones r;
  r.n = 30;
  auto* b = vfx_ideal::emitir(efx, {0, 0}, r);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->particles.one_shot);
  EXPECT_FLOAT_EQ(b->particles.explosiveness, 0.9f);
  platform::features::force("mobile", true);
  EXPECT_EQ(vfx_ideal::emitir(efx, {0, 0}, r)->particles.amount, 16);
  platform::features::force("mobile", false);
}

TEST_F(Fx2Test, RuneGlyphsComeInOneAfterAnother) {
  Runas r;
  r.n = 7;
  r.prog = 0.5f;
  const float esperado[7] = {1, 1, 1, 0.5f, 0, 0, 0};
  for (int i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(r.fuerza_glifo(i), esperado[i]) << i;
  EXPECT_GE(r.semilla, 0);
  EXPECT_LE(r.semilla, 7);

  vfx_ideal::Tajo t;
  t.angulo = -0.6f;
  t.prog = 0.5f;
  auto [cabeza, cola] = t.extremos();
  EXPECT_FLOAT_EQ(cabeza, -1.85f + 2.0f);
  EXPECT_FLOAT_EQ(cola, -1.85f + 0.5f);
}

TEST_F(Fx2Test, LightningReRollsAndAudaciaEntryFallsFromAbove) {
  setenv("VFX_ANTIGUO", "1", 1);
  auto& efx = capa();
  auto h = carta("harlequet");
  Rect r{{600, 500}, {104, 104}};
  vfx_ideal::entrar(efx, r, h);
  auto rayos = todos<Rayo>(efx);
  ASSERT_EQ(rayos.size(), 3u);
  for (auto* ry : rayos) {
    EXPECT_FLOAT_EQ(ry->a.y, 500 - 380.f);
    EXPECT_FLOAT_EQ(ry->b.y, 604 - 0.08f * 104);
    EXPECT_NEAR(ry->b.x, 652, 0.3f * 104 + 0.01f);
    ASSERT_EQ(ry->caminos().size(), 3u);
    EXPECT_EQ(ry->caminos()[0].size(), 10u);
    EXPECT_EQ(ry->caminos()[1].size(), 5u);
    EXPECT_EQ(ry->caminos()[0].front(), ry->a);
    EXPECT_EQ(ry->caminos()[0].back(), ry->b);
  }
  // The first is visible at once; the others wait 0.07 s each.
  frame(1, 0.03);
  EXPECT_GT(rayos[0]->modulate.a, 0.9f);
  EXPECT_FLOAT_EQ(rayos[1]->modulate.a, 0.f);
  frame(1, 0.05);
  EXPECT_GT(rayos[1]->modulate.a, 0.9f);
  EXPECT_FLOAT_EQ(rayos[2]->modulate.a, 0.f);
  // The shape changes every 0.045 s of frame time.
  auto antes = rayos[0]->caminos()[0][4];
  frame(1, 0.05);
  EXPECT_NE(rayos[0]->caminos()[0][4], antes);
  EXPECT_EQ(efx.cuadros.size(), 1u);
  EXPECT_EQ(efx.cuadros[0].que, "destello");
  EXPECT_FLOAT_EQ(efx.cuadros[0].medida, 2.2f * 104);
  ui::Weak<Rayo> ultimo(rayos[2]);
  segundos(0.5);
  EXPECT_FALSE(ultimo.alive());
}

}  // namespace
}  // namespace fx2

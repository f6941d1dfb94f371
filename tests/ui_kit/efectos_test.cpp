// Effects quality, the post-processing layer, the scene change, the lift, the menu flourishes and
// the sprites made in code.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/fx/nodes.h"
#include "platform/ui/button.h"
#include "platform/ui/tree.h"
#include "ui_kit/elevar.h"
#include "ui_kit/paleta.h"
#include "ui_kit/postfx.h"
#include "ui_kit/sprites.h"
#include "ui_kit/transicion.h"
#include "ui_kit/vfx_ui.h"
#include "fixture.h"

using namespace platform;
using namespace platform::gfx;
using namespace platform::ui;

using Efectos = KitFixture;

namespace {
// Quality 2 is full effects off the web, 1 is full effects on the web, and 0 is reduced effects.
// The forced flag outlives the call, so a case that wants the plain platform again has to clear
// it.
void calidad(int q) {
  Ajustes::efectos_completos = q > 0;
  features::force("web", q == 1);
}
}  // namespace

// Small requests are the edge of the table: at both reduced levels 6 becomes 4, while 2 and 3 come
// back as asked, so the cut never raises a count above the request.
TEST_F(Efectos, QualityAndParticleCounts) {
  struct Caso {
    int q, pedido, dado;
  } casos[] = {{2, 30, 30}, {1, 30, 16}, {0, 30, 10}, {1, 6, 4}, {0, 6, 4}, {2, 2, 2},
               {1, 2, 2},   {0, 3, 3},   {1, 90, 49}};
  for (auto& c : casos) {
    calidad(c.q);
    EXPECT_EQ(postfx::calidad(), c.q);
    EXPECT_EQ(postfx::n(c.pedido), c.dado) << "q" << c.q << " n(" << c.pedido << ")";
  }
  // The last row leaves full effects on with web forced, and the mobile check relies on that: once
  // web is cleared, only the mobile flag can bring the quality down to 1. A row with q = 0 at the
  // end would break it.
  features::clear_forced();
  features::force("mobile", true);
  EXPECT_EQ(postfx::calidad(), 1);
  features::clear_forced();
  setenv("LMR_CELULAR", "1", 1);  // forces the phone layout, not a lower quality
  EXPECT_EQ(postfx::calidad(), 2);
  // The fixture resets forced features and settings but not the environment, so the variable has
  // to be removed here or it would reach later cases.
  unsetenv("LMR_CELULAR");
}

TEST_F(Efectos, LayerIsPlacedOwnedOrBorrowed) {
  auto& menu = tree().root().add<Control>("Menu");
  // Neither quality 1 nor quality 0 gets a layer, so callers must be ready for a null result.
  features::force("mobile", true);
  EXPECT_EQ(postfx::poner(menu), nullptr);
  features::clear_forced();
  Ajustes::efectos_completos = false;
  EXPECT_EQ(postfx::poner(menu), nullptr);
  Ajustes::efectos_completos = true;

  postfx::PostFX* capa = postfx::poner(menu, 0.2f);
  ASSERT_NE(capa, nullptr);
  EXPECT_EQ(capa->name, "PostFX");
  EXPECT_EQ(capa->parent(), &menu);
  EXPECT_EQ(capa->layer, 90);
  EXPECT_FLOAT_EQ(capa->bloom(), 0.2f);
  EXPECT_EQ(postfx::poner(menu, 0.9f), capa);  // its own layer comes back untouched
  EXPECT_FLOAT_EQ(capa->bloom(), 0.2f);

  // Sobres has no layer of its own, so it borrows the one its parent holds and changes its values.
  // The loan lasts as long as the borrower: once the queued free has run in the next frame, the
  // layer returns to the 0.2 its owner asked for.
  auto& sobres = menu.add<Control>("Sobres");
  EXPECT_EQ(postfx::poner(sobres, 0.14f, 0.88f), capa);
  EXPECT_FLOAT_EQ(capa->bloom(), 0.14f);
  EXPECT_FLOAT_EQ(capa->umbral(), 0.88f);
  sobres.queue_free();
  frame();
  EXPECT_FLOAT_EQ(capa->bloom(), 0.2f);
  EXPECT_FLOAT_EQ(capa->umbral(), 0.82f);  // never set: back to the rest value

  // A layer whose bloom was never set gets 0.18 back.
  auto& otro = tree().root().add<Control>("Otro");
  auto* suya = postfx::poner(otro);
  auto& hijo = otro.add<Control>();
  postfx::poner(hijo, 0.5f);
  EXPECT_FLOAT_EQ(suya->bloom(), 0.5f);
  hijo.queue_free();
  frame();
  EXPECT_FLOAT_EQ(suya->bloom(), 0.18f);
}

TEST_F(Efectos, PulsesTintsAndTheBloomSwitch) {
  auto& menu = tree().root().add<Control>("Menu");
  auto* capa = postfx::poner(menu);
  ASSERT_NE(capa, nullptr);
  // A pulse of strength 1 lifts the bloom by 0.6 over the resting 0.18, giving 0.78, and fades in
  // a straight line over its one second. Halfway through, 0.3 of the lift is left, hence 0.48.
  capa->pulso(1.0f, 1.0);
  frame();
  EXPECT_NEAR(capa->bloom(), 0.78f, 0.02);
  run_for(0.5);
  EXPECT_NEAR(capa->bloom(), 0.48f, 0.02);
  run_for(0.55);
  EXPECT_FLOAT_EQ(capa->bloom(), 0.18f);

  // Looks the value up through mat() on each call, so the same lambda still works after the bloom
  // switch changes the shader.
  auto tinte = [&] { return std::get<glm::vec3>(*capa->mat()->get("tinte")); };
  // The tint moves from white towards the target, so red going from 1 to 0.5 stands at 0.75 after
  // half of the second.
  capa->tinte(Color(0.5f, 0.5f, 1.f), 1.0);
  run_for(0.5);
  EXPECT_NEAR(tinte().r, 0.75f, 0.02);
  capa->tinte(Color(1, 0, 0), 0.5);  // stops the first change where it was
  // By now both durations have run out. Had the first change kept going, it would have pulled
  // green back to 0.5 and blue to 1, which the next checks would catch.
  run_for(0.6);
  EXPECT_NEAR(tinte().r, 1.f, 1e-4);
  EXPECT_NEAR(tinte().g, 0.f, 1e-4);
  EXPECT_NEAR(tinte().b, 0.f, 1e-4);

  capa->usar_bloom(false);
  EXPECT_EQ(capa->mat()->shader->name, "postfx_sin_bloom");
  EXPECT_NEAR(tinte().g, 0.f, 1e-4);  // the values carry over
  capa->usar_bloom(true);
  EXPECT_EQ(capa->mat()->shader->name, "postfx");
}

// Registers three scenes whose factories note their name when they run, so construidas holds the
// scenes really built, in order. The factories capture this fixture, which is why the names are
// registered again for each case.
struct Transicion : KitFixture {
  std::vector<std::string> construidas;
  void SetUp() override {
    KitFixture::SetUp();
    for (const char* e : {"scenes/A", "scenes/B", "scenes/C"})
      register_scene(e, [this, e] {
        construidas.emplace_back(e);
        return std::make_unique<Control>(e);
      });
  }
};

TEST_F(Transicion, ASecondCallDuringTheWipeRetargetsIt) {
  transicion::ir(&tree(), "scenes/A");
  auto* o = transicion::activa();
  ASSERT_NE(o, nullptr);
  // Progress runs from 0 to 1 while the screen is being covered and from 1 to 2 while it is
  // uncovered.
  run_for(0.3);
  EXPECT_NEAR(o->prog(), 0.95f, 0.06);
  transicion::ir(&tree(), "scenes/B");
  EXPECT_EQ(transicion::activa(), o);
  // The screen is fully covered at 0.7 s but nothing is built yet; the change falls between here
  // and 0.8 s. Only B is built then, because the second call replaced the target before that
  // moment.
  run_for(0.4);  // 0.7 s
  EXPECT_TRUE(construidas.empty());
  EXPECT_FLOAT_EQ(o->prog(), 1.f);
  run_for(0.1);  // 0.8 s
  EXPECT_EQ(construidas, std::vector<std::string>{"scenes/B"});
  EXPECT_TRUE(o->cambiado);
  // After the change a new call starts a second wipe while the first finishes.
  transicion::ir(&tree(), "scenes/C");
  auto* segunda = transicion::activa();
  EXPECT_NE(segunda, o);
  // The first wipe frees itself when it ends, so it is watched through a weak reference; the raw
  // pointer must not be used after the run below.
  Weak<Node> primera(o);
  run_for(0.75);  // 1.55 s for the first
  EXPECT_FALSE(primera.valid());
  EXPECT_EQ(construidas, (std::vector<std::string>{"scenes/B", "scenes/C"}));
}

TEST_F(Transicion, WipeIgnoresPauseAndTimeScaleAndBlocksClicks) {
  int clics = 0;
  auto& b = tree().root().add<Button>("Jugar");
  b.set_anchors_preset(Preset::FullRect);
  b.pressed.connect([&] { ++clics; });
  // Both would stall a wipe driven by game time: at 0.08, the 0.8 s below would count as only
  // 0.064 s.
  Loop::get().time_scale = 0.08;
  Loop::get().paused = true;
  transicion::ir(&tree(), "scenes/A");
  auto* o = transicion::activa();
  run_for(0.4);
  press({100, 100});
  release({100, 100});
  EXPECT_EQ(clics, 0);
  run_for(0.4);
  EXPECT_EQ(construidas.size(), 1u);
  // The change of scene also puts the time scale back to normal, so slow motion does not carry
  // into the new scene.
  EXPECT_EQ(Loop::get().time_scale, 1.0);
  run_for(0.5);  // 1.3 s: uncovering
  EXPECT_GT(o->prog(), 1.f);
  EXPECT_LT(o->prog(), 2.f);
  run_for(0.3);
  EXPECT_EQ(transicion::activa(), nullptr);
}

TEST_F(Transicion, ReducedEffectsOrHeadlessChangeAtOnce) {
  Ajustes::efectos_completos = false;
  transicion::ir(&tree(), "scenes/A");
  EXPECT_EQ(transicion::activa(), nullptr);
  // Even without a wipe the scene is not built inside the call; it takes the next frame.
  frame();
  EXPECT_EQ(construidas, std::vector<std::string>{"scenes/A"});
  Ajustes::efectos_completos = true;
  features::force("headless", true);
  transicion::ir(&tree(), "scenes/B");
  EXPECT_EQ(transicion::activa(), nullptr);
  frame();
  EXPECT_EQ(construidas.back(), "scenes/B");
  transicion::ir(nullptr, "scenes/C");
  transicion::ir(&tree(), "scenes/nadie");  // unknown: logged, nothing changes
  frame();
  EXPECT_EQ(construidas.size(), 2u);
  EXPECT_EQ(count_logs("scenes/nadie"), 1);
}

TEST_F(Efectos, LiftedTileGrowsCastsAShadowAndSettles) {
  auto& fila = tree().root().add<Control>();
  auto& carta = fila.add<Control>("Carta");
  carta.set_rect({{100, 100}, {120, 168}});
  fila.add<Control>("Vecina").set_rect({{230, 100}, {120, 168}});
  auto& sombra = elevar::poner(carta);
  frame();
  tree().input(InputEvent::mouse_motion({160, 180}));
  run_for(0.15);
  EXPECT_FLOAT_EQ(carta.scale.x, 1.07f);
  EXPECT_EQ(carta.pivot, Vec2(60, 84));
  EXPECT_EQ(carta.z_index, 5);
  EXPECT_FLOAT_EQ(sombra.style.shadow_color.a, 0.55f);
  EXPECT_EQ(sombra.style.shadow_size, 20);
  EXPECT_EQ(sombra.style.shadow_offset, Vec2(8, 12));
  // The tile keeps its raised z_index until it has finished shrinking, so it does not drop behind
  // its neighbour halfway. At 0.1 s it is still 5, and at 0.22 s it is 0.
  tree().input(InputEvent::mouse_motion({10, 10}));
  run_for(0.1);
  EXPECT_EQ(carta.z_index, 5);  // still settling
  run_for(0.12);
  EXPECT_FLOAT_EQ(carta.scale.x, 1.f);
  EXPECT_EQ(carta.z_index, 0);
  EXPECT_EQ(sombra.style.shadow_size, 6);

  // A finger (through the touch node's clicks) lifts it while down and settles it when it lifts,
  // though the pointer stays on the tile.
  InputEvent abajo = InputEvent::mouse_button({160, 180}, MouseButton::Left, true, 1);
  // Marks the click as coming from touch. That is what lets the release settle the tile, since a
  // real mouse resting there would keep it lifted.
  abajo.emulated = true;
  tree().input(InputEvent::mouse_motion({160, 180}));
  tree().input(abajo);
  run_for(0.15);
  EXPECT_FLOAT_EQ(carta.scale.x, 1.07f);
  InputEvent arriba = InputEvent::mouse_button({160, 180}, MouseButton::Left, false, 0);
  arriba.emulated = true;
  tree().input(arriba);
  run_for(0.25);
  EXPECT_FLOAT_EQ(carta.scale.x, 1.f);
}

TEST_F(Efectos, JitterStepsAndComesBack) {
  auto& n = tree().root().add<Control>();
  n.set_position({50, 50});
  std::vector<Vec2> vistos;
  vfx_ui::sacudir(n, 10, 0.3);
  // Forty steps of 0.01 s cover 0.4 s, beyond the 0.33 s the shake takes.
  for (int i = 0; i < 40; ++i) {
    frame(1, 0.01);
    if (vistos.empty() || vistos.back() != n.position()) vistos.push_back(n.position());
  }
  EXPECT_EQ(n.position(), Vec2(50, 50));
  float lejos = 0;
  // Measures the larger of the two axes, not the diagonal, because the strength of 10 limits x and
  // y separately.
  for (auto v : vistos) lejos = std::max(lejos, std::max(std::abs(v.x - 50), std::abs(v.y - 50)));
  EXPECT_GT(lejos, 1.f);
  EXPECT_LE(lejos, 10.f);
  // Ten steps out and one back, 0.03 s each: still moving at 0.3 s, home at 0.33 s.
  n.set_position({50, 50});
  vfx_ui::sacudir(n, 10, 0.3);
  run_for(0.3, 0.01);
  EXPECT_NE(n.position(), Vec2(50, 50));
  run_for(0.04, 0.01);
  EXPECT_EQ(n.position(), Vec2(50, 50));

  // Turning the shake setting off silences the flash as well, so no child is added.
  Ajustes::temblor = false;
  vfx_ui::sacudir(n, 10, 0.3);
  vfx_ui::flash(n);
  run_for(0.1);
  EXPECT_EQ(n.position(), Vec2(50, 50));
  EXPECT_EQ(n.child_count(), 0);
}

TEST_F(Efectos, FlourishesFreeThemselvesAndSkipLowQuality) {
  auto& padre = tree().root().add<Control>();
  padre.set_anchors_preset(Preset::FullRect);
  calidad(1);
  vfx_ui::chispas(padre, {400, 300}, P::ORO);
  vfx_ui::destello(padre, {400, 300}, P::CIAN, 300, 0.5);
  vfx_ui::flash(padre);
  ASSERT_EQ(padre.child_count(), 3);
  auto* p = dynamic_cast<fx::ParticlesNode*>(padre.child(0));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->particles.amount, 16);
  // Unlike the three effects above, the fan stays until its owner removes it, so it is the one
  // child left at the end. It turns at 0.35 per second, about 0.14 after 0.4 s.
  auto* abanico = vfx_ui::abanico(padre, {400, 300}, P::ORO);
  ASSERT_NE(abanico, nullptr);
  run_for(0.4);
  EXPECT_EQ(abanico->modulate.a, 1.f);
  EXPECT_NEAR(abanico->giro, 0.35f * 0.4f, 0.02);
  run_for(1.0);  // the sparks live 0.7 s plus 0.6 s, the glow 0.5 s, the flash 0.3 s
  EXPECT_EQ(padre.child_count(), 1);
  EXPECT_EQ(padre.child(0), abanico);

  calidad(0);
  vfx_ui::chispas(padre, {0, 0}, P::ORO);
  vfx_ui::destello(padre, {0, 0}, P::ORO);
  // At the lowest quality the fan returns null, and the child count stays at 1 because of the fan
  // made earlier.
  EXPECT_EQ(vfx_ui::abanico(padre, {0, 0}, P::ORO), nullptr);
  EXPECT_EQ(padre.child_count(), 1);
}

TEST(Sprites, ShapesFromTheirFormulas) {
  auto brasa = sprites::imagen("brasa");
  ASSERT_EQ(brasa.width(), 64);
  // With 64 pixels there is no exact centre: pixel 32 has its middle half a pixel off, at d of
  // about 0.022, so alpha is about 0.95 and not 1.
  EXPECT_GT(brasa.get_pixel(32, 32).a, 0.9f);
  EXPECT_EQ(brasa.get_pixel(0, 0).a, 0.f);
  EXPECT_EQ(brasa.get_pixel(32, 32).r, 1.f);
  // (1 - d)^2.4 halfway out.
  float u = (48 + 0.5f) / 32 - 1, v = (32 + 0.5f) / 32 - 1;
  // Here u is 0.516 and v is 0.016, so d is about 0.516 and the expected alpha about 0.175.
  EXPECT_NEAR(brasa.get_pixel(48, 32).a, std::pow(1 - std::sqrt(u * u + v * v), 2.4f), 0.01);
  auto chispa = sprites::imagen("chispa");
  // The arm pixel lies 14.5 px from the centre and the diagonal one 13.4 px, so the arm is
  // brighter despite being farther out.
  EXPECT_GT(chispa.get_pixel(32, 17).a, 1.5f * chispa.get_pixel(22, 22).a);  // arms bright, diagonals dim
  for (const char* n : {"llama", "hoja", "cristal", "humo"}) {
    auto img = sprites::imagen(n);
    float suma = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) suma += img.get_pixel(x, y).a;
    // Total alpha over 4096 pixels: the lower bound rules out a nearly empty image, the upper one
    // a nearly solid block.
    EXPECT_GT(suma, 200) << n;
    EXPECT_LT(suma, 64 * 64 * 0.7f) << n;
    EXPECT_EQ(img.get_pixel(0, 0).a, 0.f) << n;
  }
  // An unknown name gives a transparent image, not a failure.
  EXPECT_EQ(sprites::imagen("otra").get_pixel(32, 32).a, 0.f);
  // Asking twice must give the same texture, so sprites are not uploaded again for each use.
  EXPECT_EQ(sprites::tex("brasa"), sprites::tex("brasa"));

  auto sombra = sprites::imagen_sombra_carta();
  ASSERT_EQ(sombra.width(), 80);
  ASSERT_EQ(sombra.height(), 104);
  EXPECT_FLOAT_EQ(sombra.get_pixel(40, 52).a, 1.f);
  EXPECT_NEAR(sombra.get_pixel(40, 52).b, 0.02f, 0.005);
  EXPECT_EQ(sombra.get_pixel(0, 0).a, 0.f);
  EXPECT_NEAR(sombra.get_pixel(5, 52).a, 0.44f, 0.01);  // 6.5 px outside: a = 0.46, smoothstep 0.44
  EXPECT_EQ(sprites::tex_sombra_carta(), sprites::tex_sombra_carta());
}

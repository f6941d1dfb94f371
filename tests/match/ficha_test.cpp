// The table token: frames by keyword count, chips, foil kinds, landing once per card and match,
// the framing table, the cut with mirror fill and the bounds of the picture caches.
#include <gtest/gtest.h>

#include "fixture.h"
#include "match/ficha.h"
#include "match/widgets.h"
#include "platform/ui/tree.h"

using namespace match;

using FichaTest = MesaTest;

namespace {
void con_palabras(engine::CardInst& c, std::initializer_list<engine::Kw> kws) {
  c.kw_perm.clear();
  c.kw_turn.clear();
  c.kw_psv.clear();
  for (auto k : kws) c.kw_perm.add(k);
}
}  // namespace

TEST_F(FichaTest, FrameByKindAndKeywordCount) {
  using engine::Kw;
  auto basica = carta("ealdred");
  auto elite = carta("ealdred", true);
  auto adalid = carta("leonhart");
  struct Caso {
    engine::CardInst* c;
    std::initializer_list<Kw> kws;
    std::string marco;
  } casos[] = {
      {&basica, {}, "b4"},
      {&basica, {Kw::Letal}, "b3"},
      {&elite, {Kw::Letal, Kw::Furia}, "e2"},
      {&elite, {Kw::Letal, Kw::Furia, Kw::Veloz}, "e1"},
      {&adalid, {Kw::Letal, Kw::Furia, Kw::Veloz, Kw::Sigilo, Kw::Desafio}, "a1"},
  };
  for (auto& k : casos) {
    engine::CardInst c = *k.c;
    con_palabras(c, k.kws);
    EXPECT_EQ(Ficha::_marco_nombre(c), k.marco);
  }
}

TEST_F(FichaTest, ChipsShowTheHiddenGainDamageAndCurse) {
  auto c = carta("ealdred");
  c.curse = 2;
  c.damage = 1;
  EXPECT_EQ(Ficha::textos_chips(c, c.base), (std::vector<std::string>{"+3", "\u22121", "\u26202"}));
  EXPECT_TRUE(Ficha::textos_chips(carta("ealdred"), c.base).empty());
  auto debil = carta("ealdred");
  debil.damage = 2;
  EXPECT_EQ(Ficha::textos_chips(debil, debil.base - 2), (std::vector<std::string>{"\u22122"}));
}

TEST_F(FichaTest, FoilKinds) {
  auto adalid = carta("leonhart");
  auto basica = carta("ealdred");
  struct Caso {
    const engine::CardInst* c;
    bool dying;
    std::string arte, version, foil;
  } casos[] = {
      {&adalid, false, "", "", "adalid_foil"},
      {&adalid, true, "", "", ""},
      {&basica, false, "", "", ""},
      {&basica, false, "", "t", "alt_firmada"},
      {&basica, false, "", "ef", "elite_foil"},
      {&basica, false, "assets/cards/torre/ealdred.webp", "t", "alt"},
      {&basica, false, "assets/cards/alt/ealdred_firmada.webp", "", "alt_firmada"},
  };
  for (auto& k : casos) {
    engine::CardInst c = *k.c;
    c.dying = k.dying;
    EXPECT_EQ(Ficha::rareza_foil_de(c, k.arte, k.version), k.foil) << k.arte << " " << k.version;
  }
}

TEST_F(FichaTest, TokensLandAgainInASecondMatch) {
  engine::Game otra;
  ASSERT_TRUE(otra.load_data(std::string(LMR_SOURCE_ROOT) + "/data/cartas.json"));
  Ficha::empezar_partida(game_.get());
  EXPECT_TRUE(Ficha::marcar_aterrizaje(game_.get(), 1));
  EXPECT_TRUE(Ficha::marcar_aterrizaje(game_.get(), 2));
  EXPECT_FALSE(Ficha::marcar_aterrizaje(game_.get(), 1)) << "a card lands once per match";
  // The next match numbers its cards from 1 again: its tokens land too.
  Ficha::empezar_partida(&otra);
  EXPECT_TRUE(Ficha::marcar_aterrizaje(&otra, 1));
  EXPECT_TRUE(Ficha::marcar_aterrizaje(&otra, 2));
  // Even a match that never announced itself starts a set of its own.
  EXPECT_TRUE(Ficha::marcar_aterrizaje(game_.get(), 1));
  // The 401st uid empties the set, so every token lands again once.
  Ficha::empezar_partida(game_.get());
  for (int u = 1; u <= 401; ++u) Ficha::marcar_aterrizaje(game_.get(), u);
  EXPECT_EQ(Ficha::aterrizadas(), 0u);
  EXPECT_TRUE(Ficha::marcar_aterrizaje(game_.get(), 5));
}

TEST_F(FichaTest, FramingFallsBackToTheBasicEntryThenTheDefault) {
  fs::path r = base_ / "res";
  fs::create_directories(r / "data");
  std::ofstream(r / "data/encuadre_fichas.json") << R"({"kael_b": [0.3, 0.4, 0.5], "_defecto": [0.5, 0.3, 0.6]})";
  platform::paths::set_resource_root(r.string());
  olvidar();
  EXPECT_EQ(Ficha::encuadre("kael_e"), (std::array<float, 3>{0.3f, 0.4f, 0.5f}));
  EXPECT_EQ(Ficha::encuadre("orbrok_b"), (std::array<float, 3>{0.5f, 0.3f, 0.6f}));
  std::ofstream(r / "data/encuadre_fichas.json") << "[1, 2]";
  olvidar();
  EXPECT_EQ(Ficha::encuadre("kael_b"), (std::array<float, 3>{0.5f, 0.2f, 0.5f})) << "not an object";
}

TEST_F(FichaTest, CutOutsideTheArtIsFilledWithMirroredArt) {
  // A picture whose left half is red and right half blue; the square sticks out on the left.
  gfx::Image src(100, 100, gfx::Color(0, 0, 1));
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 50; ++x) src.set_pixel(x, y, gfx::Color(1, 0, 0));
  gfx::Image out = Ficha::_recorte(src, {{-20, 0}, {100, 100}}, {{0, 0}, {100, 100}}, 100);
  ASSERT_EQ(out.width(), 100);
  auto px = [&](int x, int y) { return out.get_pixel(x, y); };
  EXPECT_GT(px(30, 50).r, 0.9f) << "the art itself, moved right by the overhang";
  EXPECT_GT(px(10, 50).r, 0.9f) << "the overhang mirrors the red edge, not the blue side";
  EXPECT_GT(px(10, 50).a, 0.9f);
  EXPECT_GT(px(90, 50).b, 0.9f);
  gfx::Image nada = Ficha::_recorte(src, {{200, 200}, {50, 50}}, {{0, 0}, {100, 100}}, 32);
  EXPECT_LT(nada.get_pixel(16, 16).a, 0.01f) << "a cut that misses the region stays transparent";
}

TEST_F(FichaTest, PictureCachesAreBounded) {
  // The silhouette makes the token art computable; every face picture gets its own entry.
  fs::path r = base_ / "res";
  fs::create_directories(r / "assets/fichas_pentagono");
  std::ofstream(r / "assets/fichas_pentagono/mascara.png", std::ios::binary)
      << gfx::encode_png(gfx::Image(16, 16, gfx::Color(1, 1, 1, 1)));
  platform::paths::set_resource_root(r.string());
  olvidar();
  std::vector<gfx::TexturePtr> caras;
  for (int i = 0; i < 122; ++i) caras.push_back(gfx::Texture::from_image(gfx::Image(20, 28, gfx::Color(0.5f, 0.5f, 0.5f))));
  for (int i = 0; i < 121; ++i) {
    ASSERT_NE(Ficha::_arte_pentagono(caras[std::size_t(i)]), nullptr);
    ASSERT_NE(Ficha::_redondeo(caras[std::size_t(i)]), nullptr);
  }
  EXPECT_EQ(Ficha::arte_cacheada(), 121u);
  EXPECT_EQ(Ficha::redondeada_cacheada(), 121u);
  // Storing the next one into a cache of more than 120 empties it first.
  Ficha::_arte_pentagono(caras[121]);
  Ficha::_redondeo(caras[121]);
  EXPECT_EQ(Ficha::arte_cacheada(), 1u);
  EXPECT_EQ(Ficha::redondeada_cacheada(), 1u);
  auto a = Ficha::_redondeo(caras[121]);
  EXPECT_EQ(a, Ficha::_redondeo(caras[121])) << "made once per picture";
  ASSERT_NE(a->image(), nullptr);
  EXPECT_EQ(a->width(), 256);
  EXPECT_LT(a->image()->get_pixel(0, 0).a, 0.05f) << "rounded corners";
  EXPECT_GT(a->image()->get_pixel(128, 128).a, 0.95f);
}

TEST_F(FichaTest, BoxStylesAreBounded) {
  gfx::DrawList dl;
  for (int i = 0; i < 402; ++i) Ficha::_caja(dl, {{0, 0}, {10, 10}}, gfx::Color(i / 402.f, 0, 0, 1), 4);
  EXPECT_LE(Ficha::estilos_cacheados(), 401u);
}

// What only pulses on the table (a token's glow, a target's sight and mark, the READY disc's halo,
// waves and a creeping level, a domain's breathing border, a drop target's glow) is drawn again on the kit's 20 steps a second: on a third of the
// frames; the disc emptying at a change of cycle is drawn again every frame.
TEST_F(FichaTest, StillPiecesPulseOnAThirdOfTheFrames) {
  auto& t = platform::ui::tree().root();
  auto& ficha = t.add<Ficha>();
  ficha.set_size({120, 120});
  ficha.poner_carta(carta("ealdred"), game_.get());
  ficha.brillo = Color(1, 0.8f, 0.3f, 1);
  ficha.objetivo = true;
  auto& boton = t.add<BotonListo>();
  boton.set_size({260, 260});
  boton.estado = [] { return EstadoListo{"LISTO", true, ""}; };
  bool dia = true;
  boton.es_dia = [&dia] { return dia; };
  auto& borde = t.add<DomBorde>();
  borde.set_size({150, 200});
  auto& zona = t.add<BrilloZona>();
  zona.set_size({400, 260});
  zona.encendido = 1;
  frame(3);
  for (platform::ui::Control* n : std::initializer_list<platform::ui::Control*>{&ficha, &boton, &borde, &zona}) {
    int c = cuadros_cambiados(*n, 60);
    EXPECT_GE(c, 15) << n->name << ": still a pulse";
    EXPECT_LE(c, 21) << n->name;
  }
  dia = false;  // the liquid empties and fills again in the night's colours
  EXPECT_GE(cuadros_cambiados(boton, 24), 22);
  ficha.queue_free();
  boton.queue_free();
  borde.queue_free();
  zona.queue_free();
  frame(1);
}

// The life heart at rest beats once in 2.4 s, its swell on the kit's steps, and stands still between
// two beats: about a dozen of 150 frames draw it again.
TEST_F(FichaTest, TheLifeHeartStandsStillBetweenItsSlowBeats) {
  auto& corazon = platform::ui::tree().root().add<CorazonVida>();
  corazon.set_size({46, 42});
  corazon.num->set_text("10");
  frame(3);
  int c = cuadros_cambiados(corazon, 150);
  EXPECT_GE(c, 4) << "still a beat";
  EXPECT_LE(c, 16);
  corazon.queue_free();
  frame(1);
}

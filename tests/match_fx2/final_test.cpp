// The end screen headless: the outcome table, the fitting on short screens, the count-up of a
// reward line, the plates, the buttons and the rival-deck import.
#include "fixture.h"
#include "match_fx/ceremonias.h"
#include "match_fx/final.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/rich_text.h"

namespace fx2 {
namespace {

using match_fx::Ceremonias;
using match_fx::MarcoAdalid;

// A match screen whose rival deck can be imported, which gives the end screen a third button
// between the usual two. It counts the calls, so a test can tell a press that imported from one
// that was ignored, and the sentence it returns is the one the screen must show in its note.
class ConImportacion : public Quieta {
 public:
  int importadas = 0;
  bool puede_importar_rival() override { return true; }
  std::string importar_mazo_rival() override {
    ++importadas;
    return "Mazo guardado como «Crepúsculo (rival)».";
  }
};

struct FinalTest : Fx2Test {
  // T picks the match screen to build, plain by default. The caller's pointer is set to the new
  // screen and its ceremonies layer comes back as the concrete type, which the tests need to call
  // pantalla_final directly.
  template <typename T = Quieta>
  Ceremonias& overlay(T*& m) {
    m = &pantalla<T>();
    auto* c = dynamic_cast<Ceremonias*>(m->cere);
    EXPECT_NE(c, nullptr);
    return *c;
  }
  // Looks only inside the row named "Botones", so other buttons in the layer don't count. The
  // vector keeps the row's order, which lets tests address buttons by index, and it is empty when
  // there is no row, so the size checks report that case.
  static std::vector<ui::Button*> botones(ui::Control& capa) {
    auto* fila = buscar<ui::HBoxContainer>(capa, "Botones");
    return fila ? todos<ui::Button>(*fila) : std::vector<ui::Button*>{};
  }
};

TEST(FinalCalculos, CountUpTakesTheFirstNumberAfterAPlus) {
  // en_cero is the whole line as it must read at the start of the count. In the first case only
  // the 20 becomes 0 and the digits of the image tag stay; in the second the later +7 is left
  // alone. A slash count such as 2/3, or a plus with no digit after it, gives no count at all.
  struct Caso {
    const char* linea;
    bool hay;
    long valor;
    const char* en_cero;
  } casos[] = {
      {"+20 [img=26x26]assets/ui/aura.png[/img]", true, 20, "+0 [img=26x26]assets/ui/aura.png[/img]"},
      {"Premio: +5 y luego +7", true, 5, "Premio: +0 y luego +7"},
      {"Misión Fácil: Juega 3 partidas  2/3", false, 0, ""},
      {"+ sin número", false, 0, ""},
  };
  for (auto& c : casos) {
    auto k = match_fx::cuenta_de(c.linea);
    ASSERT_EQ(k.has_value(), c.hay) << c.linea;
    // Lines without a count have nothing more to compare, and reading k would be invalid for them.
    if (!k) continue;
    EXPECT_EQ(k->valor, c.valor);
    EXPECT_EQ(k->con(0), c.en_cero);
    // Counting up to the full value must give back the original text exactly, markup included.
    EXPECT_EQ(k->con(c.valor), c.linea);
  }
}

TEST(FinalCalculos, OutcomeTable) {
  const auto& v = match_fx::desenlace(true, false);
  const auto& e = match_fx::desenlace(false, true);
  // Neither won nor drawn is the defeat.
  const auto& d = match_fx::desenlace(false, false);
  EXPECT_EQ(v.titulo, "VICTORIA");
  EXPECT_TRUE(v.rayos && v.brasas && v.pulsa && v.resalta_otra);
  EXPECT_EQ(v.estilo_marco, "victoria");
  EXPECT_EQ(v.impacto, "clash");
  EXPECT_FLOAT_EQ(v.temblor, 14);
  // A draw: the drawn gold frame, no motion behind, the defeat's red flash, shake and sound.
  EXPECT_EQ(e.titulo, "EMPATE");
  EXPECT_EQ(e.estilo_marco, "");
  EXPECT_FALSE(e.rayos || e.brasas || e.ceniza || e.rompe || e.pulsa);
  // Compared with the defeat's own value, so the two may change colour together but not drift
  // apart.
  EXPECT_EQ(e.destello, d.destello);
  EXPECT_FLOAT_EQ(e.temblor, 18);
  EXPECT_EQ(e.impacto, "hit");
  EXPECT_EQ(e.sting, "turn");
  EXPECT_TRUE(d.rompe && d.gris && d.ceniza && d.cae);
  EXPECT_DOUBLE_EQ(d.sello_t, 1.45);
  // The reward-line test's waits rest on this figure: its first line starts 0.35 s after it, at
  // 2.35 s.
  EXPECT_DOUBLE_EQ(d.textos_t, 2.0);
}

TEST_F(FinalTest, ShortScreensShrinkTheFrameJustEnough) {
  // At 900 the frame keeps its full 0.44 x 900 = 396. At 640 it starts from 281.6 and may shrink
  // to 140.8; at 430 it starts from 189.2 and may shrink to 94.6.
  struct Caso {
    float alto;
    bool encoge;
  } casos[] = {{900, false}, {640, true}, {430, true}};
  for (auto& c : casos) {
    SCOPED_TRACE(c.alto);
    // The size has to be set before the screen is built, since the layout under test is worked out
    // from it.
    ui::SceneTree::get().set_viewport_size({1280, c.alto});
    Quieta* m = nullptr;
    auto& cer = overlay(m);
    frame(2);
    auto* capa = cer.pantalla_final(true, false, "leonhart", "Tu mazo Alba se impuso en Lumarest.", "", "Jugar otra vez",
                                    "+20 Auras\nMisión Fácil: Gana 1 partida  1/1  · ¡Completada!");
    ASSERT_NE(capa, nullptr);
    frame(2);
    auto* marco = todos<MarcoAdalid>(*capa).at(0);
    auto* fila = buscar<ui::HBoxContainer>(*capa, "Botones");
    float h0 = 0.44f * c.alto;
    float fondo = fila->position().y + fila->size().y;
    if (!c.encoge) {
      EXPECT_FLOAT_EQ(marco->size().y, h0);
      EXPECT_FLOAT_EQ(marco->position().y, 0.07f * c.alto);
      EXPECT_LT(fondo + 18, c.alto);
    } else {
      EXPECT_LT(marco->size().y, h0);
      EXPECT_GE(marco->size().y, 0.5f * h0 - 0.01f) << "never below half its height";
      EXPECT_FLOAT_EQ(marco->position().y, 0.05f * c.alto);
      // The frame loses the overflow and rises from 0.07 H to 0.05 H, so the buttons end at least 18
      // above the edge (0.02 H more while the frame is above half its height).
      if (marco->size().y > 0.5f * h0 + 0.01f) EXPECT_NEAR(fondo + 18 + 0.02f * c.alto, c.alto, 0.5f);
      // Everything below the frame moved with its bottom edge: the title still overlaps it.
      auto* t = todos<match_fx::Titulo>(*capa).at(0);
      // The title covers the frame's lower edge by 42% of its own height, shrunk or not.
      EXPECT_NEAR(t->position().y, marco->position().y + marco->size().y - 0.42f * t->size().y, 0.5f);
    }
    // Half of the 1280 width: a shorter frame must still be centred.
    EXPECT_FLOAT_EQ(marco->position().x + marco->size().x * 0.5f, 640);
    // Each height gets its own match screen, so the old one goes before the next is built.
    m->queue_free();
    frame(1);
  }
}

// On a phone held upright the whole end screen fits the width, shrunk: the frame and
// every button (the first of three stood off the left edge).
TEST_F(FinalTest, AnUprightPhoneSeesTheWholeEndScreen) {
  const Vec2 ventana{390, 844};
  ui::SceneTree::get().set_viewport_size(ventana);
  // The importing screen is used because three buttons make the widest row.
  ConImportacion* m = nullptr;
  auto& cer = overlay(m);
  std::vector<int> respuestas;
  auto con = m->end_choice.connect([&](int v) { respuestas.push_back(v); });
  auto* capa = cer.pantalla_final(true, false, "leonhart", "Tu mazo Alba se impuso en Lumarest.", "", "Jugar otra vez",
                                  "+20 Auras");
  frame(2);
  // Half a pixel of slack on each side absorbs rounding from the scaling.
  const Rect dentro = Rect{{0, 0}, ventana}.grown(0.5f);
  auto bs = botones(*capa);
  ASSERT_EQ(bs.size(), 3u);
  std::vector<ui::Control*> piezas{todos<MarcoAdalid>(*capa).at(0)};
  for (auto* b : bs) piezas.push_back(b);
  for (auto* c : piezas) {
    Rect r = c->global_rect();
    // A rectangle equals its intersection with the window only when it lies wholly inside it.
    EXPECT_EQ(dentro.intersection(r), r) << c->name << " " << r.pos.x << " " << r.size.x;
  }
  clic(*bs[2]);
  EXPECT_EQ(respuestas, std::vector<int>{2}) << "a press lands on the shrunk button";
}

TEST_F(FinalTest, RewardLinesCountUpAndBlankLinesTakeNoRoom) {
  Quieta* m = nullptr;
  auto& cer = overlay(m);
  ASSERT_TRUE(game_->setup("Alba", "Crepúsculo", "Tú", "IA", 5));
  game_->round_num = 7;
  game_->players[0].life = 4;
  game_->players[1].life = -2;
  // The plates read the rounds and lives from this game, which the fixture owns; the screen only
  // borrows it.
  m->game = game_.get();
  auto* capa = cer.pantalla_final(false, false, "leonhart", "IA te ha vencido.", "Rondas: 7", "Jugar otra vez",
                                  "\n+5 [img=26x26]assets/ui/aura.png[/img]\n   \nColección: Juega 10 cartas  4/10\n");
  frame(1);
  auto premios = todos<ui::RichTextLabel>(*capa);
  // Five lines go in, but the first, third and last are empty or only spaces, so two labels
  // remain, one 30-pixel step apart.
  ASSERT_EQ(premios.size(), 2u);
  EXPECT_EQ(premios[1]->position().y - premios[0]->position().y, 30.f);
  EXPECT_EQ(premios[0]->parsed_text().substr(0, 2), "+0");
  // Plates: the rounds, the own life and the rival's, never below 0.
  std::vector<std::string> valores;
  for (auto* l : todos<ui::Label>(*capa))
    if (l->font_size == 34) valores.push_back(l->text());
  EXPECT_EQ(valores, (std::vector<std::string>{"7", "4", "0"}));
  // A defeat's texts begin at 2.0 s; the first line at 2.35, counting for 0.6 s.
  segundos(2.4);
  // About 0.05 s after the line's start it is still mostly transparent.
  EXPECT_LT(premios[0]->modulate.a, 0.5f);
  segundos(0.7);
  // By now about 3.1 s have passed, beyond the count's end at 2.35 + 0.6 = 2.95 s.
  EXPECT_EQ(premios[0]->parsed_text().substr(0, 2), "+5");
  EXPECT_EQ(premios[1]->parsed_text(), "Colección: Juega 10 cartas  4/10");
  // The frame broke at the title's impact.
  auto* marco = todos<MarcoAdalid>(*capa).at(0);
  EXPECT_FLOAT_EQ(marco->roto, 1.f);
  EXPECT_TRUE(marco->gris);
  // Drops the borrowed pointer before the fixture tears down the game and the screen.
  m->game = nullptr;
}

TEST_F(FinalTest, ButtonsAnswerAndTheImportStaysOnScreen) {
  ConImportacion* m = nullptr;
  auto& cer = overlay(m);
  std::vector<int> respuestas;
  auto con = m->end_choice.connect([&](int v) { respuestas.push_back(v); });
  auto* capa = cer.pantalla_final(true, false, "leonhart", "Tu mazo Alba se impuso en Lumarest.", "", "Jugar otra vez");
  frame(2);
  auto bs = botones(*capa);
  ASSERT_EQ(bs.size(), 3u);
  EXPECT_EQ(bs[1]->name, "Importar");
  // The buttons take clicks while they still fade in.
  clic(*bs[1]);
  frame(1);
  EXPECT_EQ(m->importadas, 1);
  EXPECT_TRUE(respuestas.empty()) << "the import never answers the screen";
  EXPECT_TRUE(bs[1]->disabled);
  auto* nota = buscar<ui::Label>(*capa, "NotaImportar");
  ASSERT_NE(nota, nullptr);
  EXPECT_TRUE(nota->visible());
  EXPECT_EQ(nota->text(), "Mazo guardado como «Crepúsculo (rival)».");
  // The button was disabled by the first press, so the count must stay at one.
  clic(*bs[1]);
  EXPECT_EQ(m->importadas, 1);
  clic(*bs[2]);
  clic(*bs[0]);
  // The right button answers 2 and the left one 1, in the order pressed; the import between them
  // adds nothing.
  EXPECT_EQ(respuestas, (std::vector<int>{2, 1}));
  EXPECT_TRUE(capa->is_inside_tree()) << "the screen stays until the match screen leaves";
}

TEST_F(FinalTest, DrawAndDefeatImpactsAndTheirParticles) {
  Quieta* m = nullptr;
  auto& cer = overlay(m);
  auto* empate = cer.pantalla_final(false, true, "leonhart", "Ningún Ideal logró imponerse.", "", "Jugar otra vez");
  frame(1);
  EXPECT_TRUE(todos<match_fx::RayosFinal>(*empate).empty());
  EXPECT_TRUE(todos<platform::fx::ParticlesNode>(*empate).empty());
  EXPECT_EQ(todos<MarcoAdalid>(*empate).at(0)->estilo, "");
  // The plain screen offers no import, so only the two answering buttons are there.
  EXPECT_EQ(botones(*empate).size(), 2u);
  segundos(1.35);
  auto* d = buscar<ui::ColorRect>(*empate, "Destello");
  ASSERT_NE(d, nullptr) << "the flash at the title's stamp";
  EXPECT_NEAR(d->color.r, 0.7f, 1e-3);
  empate->queue_free();

  auto* victoria = cer.pantalla_final(true, false, "leonhart", "", "", "Jugar otra vez");
  frame(1);
  EXPECT_EQ(todos<match_fx::RayosFinal>(*victoria).size(), 1u);
  EXPECT_EQ(todos<platform::fx::ParticlesNode>(*victoria).size(), 1u) << "the rising sparks";
  victoria->queue_free();
  // Without full effects: no sparks or ash; the frame still breaks.
  Ajustes::efectos_completos = false;
  auto* derrota = cer.pantalla_final(false, false, "leonhart", "", "", "Jugar otra vez");
  frame(1);
  EXPECT_TRUE(todos<platform::fx::ParticlesNode>(*derrota).empty());
  // Long enough to pass both of the defeat's times in the outcome table, 1.45 s and 2.0 s.
  segundos(2.1);
  EXPECT_FLOAT_EQ(todos<MarcoAdalid>(*derrota).at(0)->roto, 1.f);
  EXPECT_EQ(derrota->position(), Vec2(0, 0)) << "no shake";
}

}  // namespace
}  // namespace fx2

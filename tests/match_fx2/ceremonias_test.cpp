// The opening ceremonies headless: the pickers' answers, the die's faces, texts and timing, who is
// told what after the toss, and nothing at all while effects are off.
#include "fixture.h"
#include "match_fx/ceremonias.h"
#include "platform/core/task.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "ui_kit/paleta.h"

namespace fx2 {
namespace {

using match_fx::Ceremonias;
using match_fx::Dado;

// Each test gets a fresh match screen, whose ceremonies overlay and effects layer are borrowed
// here as raw pointers. A failed assertion in SetUp keeps the test body from running, so the tests
// use both without checking them again.
struct CeremoniasTest : Fx2Test {
  Quieta* m = nullptr;
  Ceremonias* cer = nullptr;
  CapaPrueba* efx = nullptr;
  platform::TaskScope tareas;
  void SetUp() override {
    Fx2Test::SetUp();
    m = &pantalla();
    cer = dynamic_cast<Ceremonias*>(m->cere);
    efx = dynamic_cast<CapaPrueba*>(m->efx);
    ASSERT_NE(cer, nullptr);
    ASSERT_NE(efx, nullptr);
  }
  void TearDown() override {
    // The spawned coroutines hold references to the overlay, so they are dropped before the base
    // fixture takes its things down.
    tareas.clear();
    Fx2Test::TearDown();
  }
  // The labels under the overlay whose text is t.
  int con_texto(const std::string& t) {
    int n = 0;
    for (auto* l : todos<ui::Label>(*cer))
      if (l->text() == t) ++n;
    return n;
  }
  // The caption is a label inside the button, so the search goes through each button's labels. It
  // gives the first match, or null, which callers must check before they click.
  ui::Button* boton_con(const std::string& texto_hijo) {
    for (auto* b : todos<ui::Button>(*cer))
      for (auto* l : todos<ui::Label>(*b))
        if (l->text() == texto_hijo) return b;
    return nullptr;
  }
};

TEST_F(CeremoniasTest, ParityPickAnswersOnlyThroughItsButtons) {
  // valor starts as the opposite of the expected answer, so the check further down fails if the
  // picker never writes it.
  bool fin = false, valor = true;
  // The lambda captures nothing on purpose: a coroutine copies its parameters into its own frame,
  // while captures would die with this temporary lambda at the end of the statement.
  tareas.spawn([](Ceremonias& c, bool& fin, bool& v) -> platform::Task<void> {
    v = co_await c.elegir_paridad();
    fin = true;
  }(*cer, fin, valor));
  frame(20);
  EXPECT_EQ(con_texto("SORTEO"), 1);
  EXPECT_LT(m->boton_listo->modulate.a, 0.01f) << "the ready button hides behind a picker";
  // A press on the dim around the buttons changes nothing.
  clic(Vec2(30, 30));
  frame(5);
  EXPECT_FALSE(fin);
  auto* impar = boton_con("IMPAR");
  ASSERT_NE(impar, nullptr);
  clic(*impar);
  frame(2);
  EXPECT_FALSE(fin) << "it returns once its layer has faded out";
  segundos(0.25);
  EXPECT_TRUE(fin);
  EXPECT_FALSE(valor);
  EXPECT_EQ(con_texto("SORTEO"), 0);
  EXPECT_GT(m->boton_listo->modulate.a, 0.99f);
  // The flag records that this seat chose, not what it chose: it is true although odd was picked.
  // The toss announcement picks its title by it.
  EXPECT_TRUE(cer->eligio_paridad);
}

TEST_F(CeremoniasTest, CyclePickGivesTheChosenCycle) {
  bool fin = false, valor = false;
  tareas.spawn([](Ceremonias& c, bool& fin, bool& v) -> platform::Task<void> {
    v = co_await c.elegir_ciclo();
    fin = true;
  }(*cer, fin, valor));
  frame(20);
  EXPECT_EQ(con_texto("¿CON QUÉ CICLO COMIENZA?"), 1);
  ui::Button* dia = nullptr;
  for (auto* b : todos<ui::Button>(*cer))
    if (b->size().x >= 250 && !dia) dia = b;  // the day option comes first
  ASSERT_NE(dia, nullptr);
  clic(*dia);
  segundos(0.3);
  EXPECT_TRUE(fin);
  EXPECT_TRUE(valor);
}

// On a phone held upright both pickers fit the window, shrunk, and answer where their options show.
TEST_F(CeremoniasTest, ThePickersFitAnUprightWindow) {
  const Vec2 ventana{390, 844};
  ui::tree().set_viewport_size(ventana);
  frame(2);
  for (bool paridad : {true, false}) {
    SCOPED_TRACE(paridad);
    bool fin = false, valor = false;
    tareas.spawn([](Ceremonias& c, bool paridad, bool& fin, bool& v) -> platform::Task<void> {
      v = paridad ? co_await c.elegir_paridad() : co_await c.elegir_ciclo();
      fin = true;
    }(*cer, paridad, fin, valor));
    frame(20);
    std::vector<ui::Button*> opciones;
    // Buttons already queued for deletion are skipped: on the second pass, leftovers of the first
    // picker would otherwise spoil the count of two.
    for (auto* b : todos<ui::Button>(*cer))
      if (b->size().x >= 250 && !b->is_queued_for_deletion()) opciones.push_back(b);
    ASSERT_EQ(opciones.size(), 2u);
    // A rect lies wholly inside when intersecting it changes nothing. The half pixel forgives
    // rounding: a left edge at -0.4 passes, one at -0.6 fails.
    const Rect dentro = Rect{{0, 0}, ventana}.grown(0.5f);
    for (auto* b : opciones) {
      Rect r = b->global_rect();
      EXPECT_EQ(dentro.intersection(r), r) << r.pos.x << " " << r.size.x;
    }
    clic(*opciones[0]);
    segundos(0.5);
    EXPECT_TRUE(fin);
    EXPECT_TRUE(valor) << "the first option, even or day";
  }
}

TEST_F(CeremoniasTest, DieEndsOnItsNumberWithItsTexts) {
  struct Caso {
    int n;
    std::string quien, motivo, regla;
    std::optional<bool> cumple;
    std::string titulo, marca;
    // Seconds until lanzar_dado returns. It goes with the rule text: rows with one last 3.3, rows
    // without 2.6, and the last row stays at 2.6 although it has a reason.
    double dura;
    const char* idioma = "es";
  } casos[] = {
      {4, "Tú", "Sorteo", "Eliges Par", std::nullopt, "Lanzas el dado · Sorteo", "", 3.3},
      {3, "Bruno", "", "", true, "Bruno lanza el dado", "✔ ¡Se cumple!", 2.6},
      {6, "Bruno", "Krust", "Con par, ...", false, "Bruno lanza el dado · Krust", "✘ No se cumple", 3.3},
      // The player's own seat is named in the player's language.
      {4, "You", "Sorteo", "", std::nullopt, "You roll the die · Toss", "", 2.6, "en"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.titulo);
    ASSERT_TRUE(platform::tr_set_language(c.idioma));
    bool fin = false;
    // Taken before the spawn, so every later wait is measured from the start of the throw and the
    // waits in between add no drift.
    double t0 = platform::loop().time();
    tareas.spawn([](Ceremonias& cer, const Caso& c, bool& fin) -> platform::Task<void> {
      co_await cer.lanzar_dado(c.n, c.quien, c.motivo, c.regla, c.cumple);
      fin = true;
    }(*cer, c, fin));
    frame(1);
    auto dados = todos<Dado>(*cer);
    ASSERT_EQ(dados.size(), 1u);
    Dado* d = dados[0];
    EXPECT_EQ(con_texto(c.titulo), 1);
    // For an empty rule this counts labels with empty text, so zero means no blank label is left
    // in the overlay.
    EXPECT_EQ(con_texto(c.regla), c.regla.empty() ? 0 : 1);
    // Rolling: faces change; from 92 % of the 1.15 s roll on, the face is n.
    std::set<int> caras;
    // This loop ends at 1.035 s, short of the 92 % mark at 1.058 s, and the next one at about 1.07
    // s, just past it, so together they bracket the moment the face settles.
    while (platform::loop().time() - t0 < 1.15 * 0.9) {
      frame(1);
      caras.insert(d->cara);
    }
    EXPECT_GE(caras.size(), 2u);
    while (platform::loop().time() - t0 < 1.15 * 0.93) frame(1);
    EXPECT_EQ(d->cara, c.n);
    segundos(0.5);
    EXPECT_EQ(d->cara, c.n);
    EXPECT_FLOAT_EQ(d->rotation, 0.f);
    EXPECT_EQ(con_texto(platform::trf("¡Sale %d!", {c.n})), 1);
    // The sum catches a mark shown without a verdict, or both at once; the next line then checks
    // that it is the right one.
    EXPECT_EQ(con_texto("✔ ¡Se cumple!") + con_texto("✘ No se cumple"), c.cumple ? 1 : 0);
    if (!c.marca.empty()) EXPECT_EQ(con_texto(c.marca), 1);
    while (platform::loop().time() - t0 < c.dura - 0.05) frame(1);
    // The end is bracketed too: for 2.6 s the task is still running at about 2.55 and done by
    // about 2.65.
    EXPECT_FALSE(fin);
    segundos(0.1);
    EXPECT_TRUE(fin);
    frame(1);
    EXPECT_TRUE(todos<Dado>(*cer).empty());
  }
  // The last row leaves English set, and the other tests look for Spanish texts.
  platform::tr_set_language("es");
}

TEST_F(CeremoniasTest, DieMotionBouncesInFromTheLeft) {
  Vec2 inicio(-225, 375), reposo(725, 375);
  // paso_dado takes the progress of the roll from 0 to 1, not seconds, so the motion can be
  // checked without a screen or a clock.
  auto p0 = match_fx::paso_dado(0, inicio, reposo);
  EXPECT_EQ(p0.pos, inicio);
  EXPECT_FLOAT_EQ(p0.giro, 14);
  auto p1 = match_fx::paso_dado(1, inicio, reposo);
  EXPECT_EQ(p1.pos, reposo);
  EXPECT_FLOAT_EQ(p1.sombra, 1);
  // At the top of the first bounce the die is high and far from the ground.
  auto alto = match_fx::paso_dado(1 / 6.4f, inicio, reposo);
  // y grows downwards, so higher means smaller: the die must be above 375 - 150 = 225. The shadow
  // value falls with height, from 1 at rest to under 0.2 here.
  EXPECT_LT(alto.pos.y, reposo.y - 150);
  EXPECT_LT(alto.sombra, 0.2f);
}

TEST_F(CeremoniasTest, TossTellsTheChooserWhetherItGuessedAndTheOtherWhoStarts) {
  struct Caso {
    bool eligio, gana;
    const char* titulo;
    std::string sub;
  } casos[] = {
      {true, true, "¡ACERTASTE!", "Comienzas tú."},
      {true, false, "NO ACERTASTE", "Comienza Bruno."},
      // Online, the seat that did not choose parity never hears that it guessed.
      {false, true, "¡GANASTE EL SORTEO!", "Comienzas tú."},
      {false, false, "PERDISTE EL SORTEO", "Comienza Bruno."},
  };
  for (const Caso& c : casos) {
    cer->eligio_paridad = c.eligio;
    // The test layer keeps adding to this list, so without clearing it the second row would find
    // two announcements.
    efx->anuncios.clear();
    bool fin = false;
    tareas.spawn([](Ceremonias& cer, bool gana, bool& fin) -> platform::Task<void> {
      co_await cer.anunciar_sorteo(gana, "Bruno");
      fin = true;
    }(*cer, c.gana, fin));
    // No frame has run since the spawn: a coroutine runs at once up to its first wait, so the
    // announcement must already be there.
    ASSERT_EQ(efx->anuncios.size(), 1u);
    EXPECT_EQ(efx->anuncios[0].titulo, c.titulo);
    EXPECT_EQ(efx->anuncios[0].sub, c.sub);
    EXPECT_EQ(efx->anuncios[0].col, c.gana ? P::ORO : Color::hex("#ff8a7a"));
    EXPECT_FLOAT_EQ(efx->anuncios[0].cy, m->mesa->global_position().y + 414);
    EXPECT_DOUBLE_EQ(efx->anuncios[0].dur, 1.2);
    segundos(1.25);
    EXPECT_TRUE(fin);
  }
}

TEST_F(CeremoniasTest, WithEffectsOffNothingShowsAndNothingWaits) {
  efx->encendida = false;
  EXPECT_FALSE(cer->anima());
  int hechas = 0;
  tareas.spawn([](Ceremonias& c, int& n) -> platform::Task<void> {
    co_await c.lanzar_dado(5, "Tú", "Sorteo", "", std::nullopt);
    ++n;
    co_await c.anunciar_sorteo(true, "Bruno");
    ++n;
    co_await c.dialogo("leonhart", "solarion", P::ORO, P::ORO);
    ++n;
  }(*cer, hechas));
  // No frame runs here either. Had one of the three calls waited, the count would have stopped
  // below three.
  EXPECT_EQ(hechas, 3);
  EXPECT_EQ(cer->child_count(), 0);
  EXPECT_TRUE(efx->anuncios.empty());
}

}  // namespace
}  // namespace fx2

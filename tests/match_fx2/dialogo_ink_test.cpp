// The tutorial's dialogue box over a small story of its own: tags, typing, clicks, waiting lines,
// notes in between, choices and variables.
#include "fixture.h"
#include "match_fx/dialogo_ink.h"
#include "platform/core/task.h"

namespace fx2 {
namespace {

using match_fx::DialogoInk;
using platform::Json;

TEST(CajaTutorial, TagsTypingTimeAndNames) {
  // The rows fix the tag rules: spaces around key and value are trimmed, the first of two equal
  // keys wins, the value is split off at the first colon so "carta:ealdred" stays whole, an empty
  // value does not turn waiting on, and a tag without a colon is ignored. With no speaker named,
  // it is leonhart.
  struct Caso {
    std::vector<std::string> tags;
    std::string quien, animo, resalta;
    bool resaltar, espera;
  } casos[] = {
      {{"quien: solarion ", "animo: burla", "quien: otro"}, "solarion", "burla", "", false, false},
      {{"  resalta :  mano"}, "leonhart", "", "mano", true, false},
      {{"espera: si", "resalta: carta:ealdred"}, "leonhart", "", "carta:ealdred", true, true},
      {{"espera:", "sin dos puntos"}, "leonhart", "", "", false, false},
  };
  for (auto& c : casos) {
    auto e = match_fx::leer_etiquetas(c.tags);
    EXPECT_EQ(e.quien, c.quien);
    EXPECT_EQ(e.animo, c.animo);
    EXPECT_EQ(e.resalta, c.resalta);
    EXPECT_EQ(e.resaltar, c.resaltar);
    EXPECT_EQ(e.espera, c.espera);
  }
  // Typing runs at 42 characters a second, counted as letters and not bytes: 21 / 42 = 0.5,
  // although the accented í takes two bytes. Short lines are raised to a floor of 0.35 s, as 10 /
  // 42 would give 0.24.
  EXPECT_DOUBLE_EQ(match_fx::tiempo_tecleo("Veintiuna letras aquí"), 0.5);
  EXPECT_DOUBLE_EQ(match_fx::tiempo_tecleo("Diez letra"), 0.35);
  EXPECT_DOUBLE_EQ(match_fx::tiempo_tecleo("[b]Ealdred[/b] es Élite, Fuerza 7."), 34 / 42.0) << "markup counts";
  Json nombres = Json::parse(R"({"valkar": "Val'kar"})");
  // A listed name is put in capitals as written in the table; an unlisted id gets spaces for its
  // underscores first. A null table works like an empty one.
  EXPECT_EQ(match_fx::nombre_de(nombres, "valkar"), "VAL'KAR");
  EXPECT_EQ(match_fx::nombre_de(nombres, "dos_palabras"), "DOS PALABRAS");
  EXPECT_EQ(match_fx::nombre_de(Json(), "glaciar"), "GLACIAR");
}

// The box stands alone on its own layer, without a match screen, so a test drives it through
// jugar, clicks and time. fin is a member because the coroutine sets it long after jugar has
// returned.
struct CajaTest : Fx2Test {
  DialogoInk* caja = nullptr;
  platform::TaskScope tareas;
  bool fin = false;
  void SetUp() override {
    Fx2Test::SetUp();
    auto& capa = ui::tree().root().add<ui::CanvasLayer>(40);
    caja = &capa.add<DialogoInk>();
    // Takes the place of the table: it turns a highlight name into a screen rect, and an unknown
    // name into an empty one.
    caja->buscar_rect = [](const std::string& a) {
      if (a == "mano") return Rect{{300, 700}, {1000, 180}};
      if (a == "campo") return Rect{{300, 500}, {1000, 130}};
      return Rect{};
    };
    frame(1);
    bool ok = false;
    tareas.spawn([](DialogoInk& c, bool& ok) -> platform::Task<void> {
      ok = co_await c.cargar("tests/match_fx2/fixtures/caja.json");
    }(*caja, ok));
    frame(2);
    ASSERT_TRUE(ok);
  }
  void TearDown() override {
    tareas.clear();
    Fx2Test::TearDown();
  }
  void jugar(const std::string& nudo) {
    // Reset for each knot, or the true left by the one before would pass for the end of this one.
    fin = false;
    // The knot's name is taken by value: callers pass literals, and the temporary string behind
    // nudo is gone once jugar returns, while the coroutine may still need it.
    tareas.spawn([](DialogoInk& c, std::string n, bool& fin) -> platform::Task<void> {
      co_await c.reproducir(n);
      fin = true;
    }(*caja, nudo, fin));
  }
  std::string texto() { return caja->texto->text(); }
};

TEST_F(CajaTest, ClicksFinishTheTypingThenMoveOnAndEmptyLinesAreSkipped) {
  jugar("saludo");
  // 0.3 s of fade-in, then half of the 0.5 s this line takes to type. The label holds the full
  // text from the start; the typing moves visible_ratio.
  segundos(0.3 + 0.25);
  EXPECT_EQ(texto(), "Veintiuna letras aquí");
  EXPECT_EQ(caja->nombre->text(), "SOLARION");
  EXPECT_TRUE(caja->_escribiendo);
  EXPECT_NEAR(caja->texto->visible_ratio, 0.5f, 0.05f);
  EXPECT_FALSE(caja->marca->visible());
  EXPECT_EQ(caja->mouse_filter, ui::MouseFilter::Stop) << "a read line takes every click";
  EXPECT_FLOAT_EQ(caja->foco->oscuro, 1.f);
  EXPECT_TRUE(caja->foco->objetivo.empty());
  clic(Vec2(800, 100));
  EXPECT_FLOAT_EQ(caja->texto->visible_ratio, 1.f) << "the first click shows the whole line";
  frame(1);
  EXPECT_EQ(texto(), "Veintiuna letras aquí");
  EXPECT_TRUE(caja->marca->visible());
  clic(Vec2(800, 100));
  frame(1);
  EXPECT_EQ(texto(), "Diez letra") << "the line that was empty after trimming was skipped";
  EXPECT_EQ(caja->nombre->text(), "LEONHART");
  EXPECT_EQ(caja->foco->objetivo, Rect({300, 700}, {1000, 180}));
  // It types out by itself in 0.35 s.
  segundos(0.37);
  EXPECT_FALSE(caja->_escribiendo);
  clic(Vec2(800, 100));
  // The play ends with the fade-out, not with the click that starts it.
  EXPECT_FALSE(fin);
  segundos(0.3);
  EXPECT_TRUE(fin);
  EXPECT_LT(caja->panel->modulate.a, 0.01f);
  EXPECT_EQ(caja->mouse_filter, ui::MouseFilter::Ignore);
  // The next knot fades in empty, not over the last line and its speaker.
  jugar("nota");
  // Halfway through the 0.3 s fade-in: the panel already shows, and the line is set once the fade
  // is over.
  segundos(0.15);
  EXPECT_GT(caja->panel->modulate.a, 0.2f);
  EXPECT_EQ(texto(), "");
  EXPECT_EQ(caja->nombre->text(), "");
  EXPECT_FALSE(caja->marca->visible());
  segundos(0.2);
  EXPECT_EQ(texto(), "Una nota en medio.");
}

TEST_F(CajaTest, AWaitingLineStaysUpThroughANoteAndIsLetGo) {
  jugar("espera");
  // The line has 14 letters, 14 / 42 = 0.33 s, so it types for the 0.35 s floor and is whole by
  // now.
  segundos(0.3 + 0.4);
  EXPECT_TRUE(fin) << "a waiting line ends the knot's play";
  EXPECT_TRUE(caja->esperando);
  EXPECT_GT(caja->panel->modulate.a, 0.95f);
  EXPECT_EQ(caja->mouse_filter, ui::MouseFilter::Ignore) << "clicks reach the table";
  // 67 px from the top, out of the way of the play; a line to be read sits at 0.47 of the height,
  // 423 px.
  EXPECT_FLOAT_EQ(caja->panel->position().y, 0.03f * 900 + 40);
  EXPECT_EQ(caja->nombre->text(), "DOS PALABRAS");
  EXPECT_FLOAT_EQ(caja->foco->oscuro, 0.f);
  EXPECT_FALSE(caja->marca->visible());
  // While a line waits, advancing has no effect; soltar is what lets it go.
  caja->avanzar();
  EXPECT_EQ(texto(), "Haz tu jugada.");

  // A note in between, then the waiting line again at the top.
  jugar("nota");
  // 18 letters take 0.43 s, and the box is still up from the waiting line, so the single click
  // below ends the note instead of finishing its typing.
  segundos(0.5);
  EXPECT_EQ(texto(), "Una nota en medio.");
  // The flag drops during the note, yet the line itself stays remembered, which is what reponer
  // brings back.
  EXPECT_FALSE(caja->esperando);
  EXPECT_FLOAT_EQ(caja->panel->position().y, 0.47f * 900);
  clic(Vec2(800, 100));
  segundos(0.3);
  EXPECT_TRUE(fin);
  bool repuesto = false;
  tareas.spawn([](DialogoInk& c, bool& r) -> platform::Task<void> {
    co_await c.reponer();
    r = true;
  }(*caja, repuesto));
  segundos(0.8);
  EXPECT_TRUE(repuesto);
  EXPECT_TRUE(caja->esperando);
  EXPECT_EQ(texto(), "Haz tu jugada.");
  EXPECT_FLOAT_EQ(caja->panel->position().y, 0.03f * 900 + 40);

  // The box lays its name and line inside the panel, clear of the speaker's portrait on the right.
  Rect p = caja->panel->global_rect(), t = caja->texto->global_rect(), n = caja->nombre->global_rect();
  EXPECT_GE(t.left(), p.left() + 30);
  EXPECT_LE(t.right(), p.right() - 200);
  EXPECT_LE(n.right(), p.right() - 200);
  EXPECT_LT(n.bottom(), t.top() + 1);

  // Let go, and a knot begins while the box is still fading out: its speaker comes in whole.
  caja->soltar();
  EXPECT_FALSE(caja->esperando);
  // Short enough to catch the box mid fade, so the old fade-out and the new fade-in overlap; the
  // portrait must still end at exactly 1.
  segundos(0.1);
  jugar("nota");
  segundos(0.3 + 0.5);
  auto* leonhart = caja->retratos["leonhart"].get();
  ASSERT_NE(leonhart, nullptr);
  EXPECT_FLOAT_EQ(leonhart->modulate.a, 1.f);
  EXPECT_LT(caja->retratos["dos_palabras"].get()->modulate.a, 0.01f) << "the last knot's speaker does not stay half seen";
  clic(Vec2(800, 100));
  segundos(0.3);
  EXPECT_TRUE(fin);
  EXPECT_LT(caja->panel->modulate.a, 0.01f);
  caja->soltar();  // nothing waits: nothing happens
  // With nothing remembered, showing the waiting line again does nothing.
  repuesto = false;
  tareas.spawn([](DialogoInk& c, bool& r) -> platform::Task<void> {
    co_await c.reponer();
    r = true;
  }(*caja, repuesto));
  EXPECT_TRUE(repuesto);
  EXPECT_LT(caja->panel->modulate.a, 0.01f);
}

TEST_F(CajaTest, ChoicesTakeOnlyTheirButtonsAndSetTheStory) {
  EXPECT_EQ(caja->variable("eleccion_fin"), Json(0));
  EXPECT_TRUE(caja->poner_variable("movil", true));
  EXPECT_EQ(caja->variable("movil"), Json(true));
  // A name the story does not declare is refused, not created, so a misspelt variable shows up as
  // false.
  EXPECT_FALSE(caja->poner_variable("no_existe", 1));
  jugar("elegir");
  segundos(0.3 + 0.4);
  clic(Vec2(800, 100));
  frame(1);
  ASSERT_EQ(caja->opciones.size(), 2u);
  EXPECT_FALSE(caja->marca->visible());
  // The two buttons stand above the panel, 82 apart.
  EXPECT_FLOAT_EQ(caja->opciones[1]->position().y - caja->opciones[0]->position().y, 82);
  // Taking a button as 70 px tall, the lower one ends above the panel, and the spacing of 82
  // leaves 12 px between the two.
  EXPECT_LT(caja->opciones[1]->position().y + 70, caja->panel->position().y);
  clic(Vec2(800, 100));  // a click beside the choices changes nothing
  frame(1);
  ASSERT_EQ(caja->opciones.size(), 2u);
  segundos(0.4);
  clic(*caja->opciones[1]);
  frame(1);
  EXPECT_TRUE(caja->opciones.empty());
  segundos(0.3);
  EXPECT_EQ(texto(), "Elegiste la segunda.");
  // The value comes from the story's own choice, read here from outside; the button at index 1
  // gives 2.
  EXPECT_EQ(caja->variable("eleccion_fin"), Json(2));
  // Two clicks, since the 20 letters need 0.48 s and about 0.3 s have passed: the first finishes
  // the typing, the second moves on.
  clic(Vec2(800, 100));
  clic(Vec2(800, 100));
  segundos(0.3);
  EXPECT_TRUE(fin);
}

// Built on the base fixture, because CajaTest would load a story in its SetUp.
TEST_F(Fx2Test, WithoutAStoryTheBoxDoesNothing) {
  auto& caja = ui::tree().root().add<DialogoInk>();
  frame(1);
  platform::TaskScope t;
  bool ok = true, jugado = false;
  t.spawn([](DialogoInk& c, bool& ok, bool& j) -> platform::Task<void> {
    // A failed load gives false, and the calls after it must still return, or whoever awaits them
    // would hang.
    ok = co_await c.cargar("data/historias/no_existe.json");
    co_await c.reproducir("intro");
    co_await c.reponer();
    j = true;
  }(caja, ok, jugado));
  frame(3);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(jugado);
  EXPECT_TRUE(caja.variable("movil").is_null());
  EXPECT_LT(caja.panel->modulate.a, 0.01f);
}

}  // namespace
}  // namespace fx2

// historia.json is historia.ink compiled with the ink compiler (npm package "inkjs", command
// "inkjs-compiler historia.ink -o historia.json"); the expected transcripts are those the reference
// runtime prints for the same steps.
#include "platform/ink/ink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

#include "platform/core/paths.h"

using namespace platform;
using ink::Story;

namespace {

std::unique_ptr<Story> load() {
  auto text = paths::read_file(std::string(LMR_SOURCE_ROOT) + "/tests/platform_ink/historia.json");
  return text ? Story::from_json(*text) : nullptr;
}

std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) out += c == '\n' ? std::string("\\n") : c == '"' ? std::string("\\\"") : std::string(1, c);
  return out + "\"";
}

// Plays a script against the story and writes what a reader would see: each line with its tags,
// then the open choices. Steps: "k:knot" goes to a knot, "c:N" takes choice N, "s:name=int" sets
// a variable. The story plays until it cannot continue after every step.
std::string play(Story& s, const std::vector<std::string>& script) {
  std::ostringstream out;
  for (const auto& step : script) {
    if (step.starts_with("k:")) {
      EXPECT_TRUE(s.choose_path_string(step.substr(2))) << step;
    } else if (step.starts_with("c:")) {
      EXPECT_TRUE(s.choose_choice_index(std::stoi(step.substr(2)))) << step;
    } else if (step.starts_with("s:")) {
      auto eq = step.find('=');
      EXPECT_TRUE(s.set_variable(step.substr(2, eq - 2), std::int64_t{std::stoi(step.substr(eq + 1))})) << step;
    }
    while (s.can_continue()) {
      out << quoted(s.continue_story()) << " [";
      for (std::size_t i = 0; i < s.current_tags().size(); ++i) out << (i ? "," : "") << quoted(s.current_tags()[i]);
      out << "]\n";
    }
    for (const auto& c : s.current_choices()) out << "  [" << c.index << "] " << quoted(c.text) << "\n";
  }
  EXPECT_EQ(s.error(), "");
  return out.str();
}

}  // namespace

// Transcripts that the reference ink runtime gives for the same story and steps.
TEST(Ink, PlaysKnotsChoicesTagsAndFlowLikeTheReference) {
  struct Case {
    std::vector<std::string> script;
    const char* transcript;
  } cases[] = {
      {{"k:fin", "c:0"}, R"("¿Seguimos?\n" ["quien: leonhart"]
  [0] "Seguir jugando"
  [1] "Volver al menú"
"¡Así me gusta!\n" []
"Fin del tutorial.\n" []
"A por la siguiente.\n" []
)"},
      // Sticky, conditional and once-only choices; stitches; visit counts of a knot.
      {{"k:bucle", "c:0", "k:bucle", "c:1", "k:bucle"}, R"("Elige una.\n" []
  [0] "Roja"
  [1] "Verde"
"Roja\n" ["color: rojo"]
"Roja elegida.\n" []
"Vistas: 0, bucle 1.\n" []
"Elige una.\n" []
  [0] "Roja"
  [1] "Verde"
"Verde\n" []
"Vistas: 0, bucle 2.\n" []
"Elige una.\n" []
  [0] "Roja"
)"},
      // Functions, temporaries, glue, tunnels, sequences, read counts, a divert held in a variable.
      {{"k:intro", "k:intro", "k:repaso", "k:veloz", "k:repaso"},
       R"("¡Bienvenido a Quelmora, Aspirante!\n" ["quien: leonhart","animo: saludo"]
"Haz clic para seguir.\n" []
"Esta es tu mano.\n" ["resalta: mano"]
"Juega una carta.\n" ["espera: si"]
"¡Bienvenido a Quelmora, Aspirante!\n" ["quien: leonhart","animo: saludo"]
"Haz clic para seguir.\n" []
"Esta es tu mano.\n" ["resalta: mano"]
"Juega una carta.\n" ["espera: si"]
"La fuerza es 6y el doble de 2 más uno.\n" []
"Un consejo: mira el campo.\n" []
"Primera vuelta.\n" []
"Ya conoces la mano.\n" []
"¡Es Veloz! Ataca ya.\n" ["quien: mirela","animo: burla"]
"¡Es Veloz! Ataca ya.\n" ["quien: mirela","animo: burla"]
"La fuerza es 6y el doble de 2 más uno.\n" []
"Un consejo: observa el campo.\n" []
"Segunda vuelta tras el ataque.\n" []
"Ya conoces la mano.\n" []
"¡Es Veloz! Ataca ya.\n" ["quien: mirela","animo: burla"]
)"},
      // A thread adds its lines and choices to those of the knot that gathers it.
      {{"k:mesa", "c:0"}, R"("Mira la mesa.\n" []
"Leonhart te observa.\n" []
"¿Qué haces?\n" []
  [0] "Pedir consejo"
  [1] "Atacar"
"Paciencia, aspirante.\n" []
)"},
      {{"k:mesa", "c:1"}, R"("Mira la mesa.\n" []
"Leonhart te observa.\n" []
"¿Qué haces?\n" []
  [0] "Pedir consejo"
  [1] "Atacar"
"Atacas.\n" []
)"},
      // A choice at the very start gives an empty line first; the fallback choice is taken alone.
      {{"k:ultima", "c:0"}, R"("" []
  [0] "Solo una vez"
"Solo una vez\n" []
"Hecho.\n" []
"No queda nada.\n" []
)"},
  };
  for (const auto& c : cases) {
    auto s = load();
    ASSERT_TRUE(s);
    EXPECT_EQ(play(*s, c.script), c.transcript) << c.script[0] << " " << c.script[1];
  }
}

TEST(Ink, VariablesAreReadAndSetByName) {
  auto s = load();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->variable("movil"), ink::Value(false));
  EXPECT_EQ(s->variable("nombre"), ink::Value(std::string("Aspirante")));
  EXPECT_FALSE(s->variable("no_existe"));
  EXPECT_FALSE(s->set_variable("no_existe", std::int64_t{1}));

  ASSERT_TRUE(s->set_variable("movil", true));
  ASSERT_TRUE(s->set_variable("nombre", std::string("Brisa")));
  ASSERT_TRUE(s->choose_path_string("intro"));
  EXPECT_EQ(s->continue_story(), "¡Bienvenido a Quelmora, Brisa!\n");
  EXPECT_EQ(s->continue_story(), "Toca para seguir.\n");
  EXPECT_EQ(s->variable("veces"), ink::Value(std::int64_t{0})) << "the next line's logic has not run yet";
  EXPECT_EQ(s->continue_story(), "Esta es tu mano.\n");
  EXPECT_EQ(s->current_tags(), std::vector<std::string>{"resalta: mano"});
  EXPECT_EQ(s->variable("veces"), ink::Value(std::int64_t{1}));
  EXPECT_EQ(s->visit_count("intro"), 1);

  ASSERT_TRUE(s->choose_path_string("fin"));
  while (s->can_continue()) s->continue_story();
  ASSERT_EQ(s->current_choices().size(), 2u);
  EXPECT_EQ(s->current_choices()[1].text, "Volver al menú");
  EXPECT_FALSE(s->choose_choice_index(2));
  EXPECT_FALSE(s->choose_choice_index(-1));
  ASSERT_TRUE(s->choose_choice_index(1));
  std::string last;
  while (s->can_continue()) last = s->continue_story();
  EXPECT_EQ(last, "Vuelve cuando quieras.\n");
  EXPECT_EQ(s->variable("eleccion_fin"), ink::Value(std::int64_t{2}));
  EXPECT_TRUE(s->current_choices().empty());
  EXPECT_EQ(s->error(), "");
}

TEST(Ink, BadInputGivesNoStoryAndUnknownKnotsAreRefused) {
  for (const char* bad : {"", "no es json", "[]", R"({"inkVersion": 21})", R"({"inkVersion": 5, "root": []})",
                          R"({"inkVersion": 21, "root": {}})"})
    EXPECT_FALSE(Story::from_json(bad)) << bad;
  auto s = load();
  ASSERT_TRUE(s);
  EXPECT_FALSE(s->choose_path_string("no_existe"));
  EXPECT_FALSE(s->choose_path_string(""));
  EXPECT_FALSE(s->choose_path_string(".^"));
  EXPECT_EQ(s->visit_count("no_existe"), -1);

  // A story that diverts to nowhere stops with an error instead of running on.
  auto broken = Story::from_json(
      R"({"inkVersion":21,"root":[["^Hola","\n",{"->":"nada"},["done",{"#n":"g-0"}],null],"done",null]})");
  ASSERT_TRUE(broken);
  EXPECT_EQ(broken->continue_story(), "Hola\n");
  broken->continue_story();
  EXPECT_FALSE(broken->can_continue());
  EXPECT_NE(broken->error(), "");

  // Hostile numbers stop the story instead of crashing it.
  for (
      const char* hostile :
      {R"({"inkVersion":21,"root":[[{"->":"0.99999999999999999999999"},null],"done",null]})",
       R"({"inkVersion":21,"root":[["ev",0,100000000000,"seq","out","/ev","\n",null],"done",null]})",
       R"({"inkVersion":21,"root":[["ev",-9000000000000000000,9000000000000000000,"rnd","out","/ev",null],"done",null]})",
       R"({"inkVersion":21,"root":[["ev",-90007000000000000000,9000000000000000000,"rnd","out","/ev",null],"done",null]})"}) {
    auto h = Story::from_json(hostile);
    ASSERT_TRUE(h) << hostile;
    h->continue_story();
    EXPECT_FALSE(h->can_continue()) << hostile;
    EXPECT_NE(h->error(), "") << hostile;
  }

  // An endless loop is cut off, with or without output; one that keeps printing without ever
  // ending its line is stopped as soon as one that prints nothing (a step's cost must not grow
  // with the line: the limit is far above the time either takes).
  for (const char* endless : {R"({"inkVersion":21,"root":[[{"->":"a"},null],"done",{"a":[{"->":"a"},null]}]})",
                              R"({"inkVersion":21,"root":[[{"->":"a"},null],"done",{"a":["^x",{"->":"a"},null]}]})"}) {
    auto loop = Story::from_json(endless);
    ASSERT_TRUE(loop);
    auto start = std::chrono::steady_clock::now();
    loop->continue_story();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0) << endless;
    EXPECT_FALSE(loop->can_continue()) << endless;
    EXPECT_NE(loop->error(), "") << endless;
  }
}

// Integer arithmetic at the edges of the range wraps around as in ink's own runtime, and a float
// made an integer is held to the range: no expression has an undefined result.
TEST(Ink, IntegerArithmeticWrapsAndFloatsAreHeldToTheRange) {
  struct Case {
    const char* expr;  // the evaluation, as the compiler writes it
    const char* line;
  } cases[] = {
      {R"(9223372036854775807,1,"+")", "-9223372036854775808"},
      {R"(-9223372036854775807,2,"-")", "9223372036854775807"},
      {R"(-9223372036854775807,1,"-",-1,"*")", "-9223372036854775808"},
      {R"(-9223372036854775807,1,"-",-1,"/")", "-9223372036854775808"},
      {R"(-9223372036854775807,1,"-",-1,"%")", "0"},
      {R"(-9223372036854775807,1,"-","_")", "-9223372036854775808"},
      {R"(1e300,"INT")", "9223372036854775807"},
      {R"(-1e300,"INT")", "-9223372036854775808"},
      {R"(0.0,0.0,"/","INT")", "0"},
      {R"(7.9,"INT")", "7"},
  };
  for (const Case& c : cases) {
    std::string text = std::string(R"({"inkVersion":21,"root":[["ev",)") + c.expr + R"(,"out","/ev","\n",null],"done",null]})";
    auto s = Story::from_json(text);
    ASSERT_TRUE(s) << c.expr;
    EXPECT_EQ(s->continue_story(), std::string(c.line) + "\n") << c.expr;
    EXPECT_EQ(s->error(), "") << c.expr;
  }
}

TEST(Ink, SetupIsIdempotent) {
  EXPECT_TRUE(ink::setup());
  EXPECT_TRUE(ink::setup());
  EXPECT_TRUE(ink::is_set_up());
}

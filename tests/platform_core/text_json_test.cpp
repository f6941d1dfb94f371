/*
 * Checks the text layer: filling printf-like placeholders, looking texts up in a translation
 * catalogue, recognising a text whose values are already filled in, reading and dumping JSON, and
 * UTF-8 helpers. Three of the translation tests write a small en.json under the temporary
 * directory, make that the resource root and select the language. Root and language outlive a
 * test, so these go back to "es" and the old root at their end; the test of the shipped catalogues
 * reads through the restored root.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "platform/core/json.h"
#include "platform/core/paths.h"
#include "platform/core/text.h"

using namespace platform;

TEST(Fmt, FillsPlaceholdersSafely) {
  struct Case {
    std::string tmpl;
    std::vector<FmtArg> args;
    std::string want;
  };
  // 2.25 is exact in binary, so "%.1f" meets a true tie and rounds to the even digit: 2.2, not
  // 2.3.
  std::vector<Case> cases = {
      {"%s pierde %d de Vida (%s). Vida: %d", {"Ana", 2, "golpe", 8}, "Ana pierde 2 de Vida (golpe). Vida: 8"},
      {"%+d de Fuerza", {3}, "+3 de Fuerza"},
      {"%+d de Fuerza", {-2}, "-2 de Fuerza"},
      {"100%% seguro", {}, "100% seguro"},
      {"%s y %s", {"uno"}, "uno y "},  // missing values leave nothing
      {"%d", {"texto"}, "texto"},      // another kind is printed as it is
      {"%s", {4}, "4"},
      {"%.1f s", {2.25}, "2.2 s"},
      {"%02d:%02d", {5, 7}, "05:07"},
      {"%n %x %", {1}, "%n %x %"},  // unknown conversions are kept as text
      {"%d", {2.9}, "2"},           // an integer conversion of a double truncates
      {"%d", {1e300}, "1e+300"},    // out of range: printed as the number it is
      {"%d", {-1e19}, "-1e+19"},
      {"%+d", {std::numeric_limits<double>::quiet_NaN()}, "nan"},
      {"%i", {std::numeric_limits<double>::infinity()}, "inf"},
  };
  for (auto& c : cases) EXPECT_EQ(fmt_v(c.tmpl, c.args), c.want) << c.tmpl;
  // 1e300 has 301 digits before the point; with the point and two decimals that makes 304.
  EXPECT_EQ(fmt("%.2f", {1e300}).size(), 304u) << "301 digits and the decimals, not cut short";
}

TEST(Translation, LooksUpAndFallsBack) {
  std::string dir = ::testing::TempDir() + "/lmr_tr";
  std::filesystem::create_directories(dir + "/data/traducciones");
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // tr_set_language reads it.
  std::ofstream(dir + "/data/traducciones/en.json") << R"({"Turno de %s.": "%s's turn.", "Vacía": ""})";
  std::string old = paths::resource_root();
  paths::set_resource_root(dir);
  ASSERT_TRUE(tr_set_language("en"));
  EXPECT_EQ(trf("Turno de %s.", {"Ana"}), "Ana's turn.");
  EXPECT_EQ(tr("Sin traducir"), "Sin traducir");
  EXPECT_EQ(tr("Vacía"), "Vacía");  // an empty translation shows the Spanish text
  EXPECT_FALSE(tr_set_language("xx"));
  EXPECT_EQ(tr("Turno de %s."), "Turno de %s.");
  tr_set_language("es");
  paths::set_resource_root(old);
}

// tr_filled finds the catalogue pattern that fits the whole text, cuts the values out and fills
// the translation with them. Values are translated the same way: in the longer deck line the value
// is "Te faltan 2 de Lancero (Básica).", which fits a pattern itself and yields "You lack 2 of
// Lancero (Basic)."; "Lancero" stays because it has no entry.
TEST(Translation, TextsFilledByAServerFindTheirPattern) {
  std::string dir = ::testing::TempDir() + "/lmr_tr_lleno";
  std::filesystem::create_directories(dir + "/data/traducciones");
  std::ofstream(dir + "/data/traducciones/en.json") << R"({
    "No existe una sala con el código %s.": "There is no room with the code %s.",
    "Versión distinta: el servidor usa la %s y tú la %s.": "Different version: the server uses %s and you use %s.",
    "Quedan %d partidas.": "%d matches left.",
    "%s": "%s", "%s y %s": "%s and %s",
    "Tu mazo no cumple las reglas: %s": "Your deck breaks the rules: %s",
    "Te faltan %d de %s (%s).": "You lack %d of %s (%s).", "Básica": "Basic",
    "Ya son amigos.": "You are already friends."})";
  std::string old = paths::resource_root();
  paths::set_resource_root(dir);
  ASSERT_TRUE(tr_set_language("en"));
  struct Case {
    const char* llega;
    const char* muestra;
  };
  // The room code "QW.RT" holds a dot like the one that closes its pattern, so the closing text
  // has to be matched at the end of the input, not at the first dot found.
  const Case cases[] = {
      {"Ya son amigos.", "You are already friends."},
      {"No existe una sala con el código QW.RT.", "There is no room with the code QW.RT."},
      {"Versión distinta: el servidor usa la 1.4 y tú la 1.3.",
       "Different version: the server uses 1.4 and you use 1.3."},
      {"Quedan -3 partidas.", "-3 matches left."},
      {"Quedan tres partidas.", "Quedan tres partidas."},  // %d takes only a number
      {"Ana y Beto", "Ana and Beto"},
      // Values that are catalogue texts themselves, filled or whole, at any depth.
      {"Tu mazo no cumple las reglas: Ya son amigos.", "Your deck breaks the rules: You are already friends."},
      {"Tu mazo no cumple las reglas: Te faltan 2 de Lancero (Básica).",
       "Your deck breaks the rules: You lack 2 of Lancero (Basic)."},
      {"Quedan 3 partidas. y Ana", "3 matches left. and Ana"},
      {"Un aviso que nadie tradujo.", "Un aviso que nadie tradujo."},                // "%s" alone says nothing
      {"No existe una sala con el código .", "No existe una sala con el código ."},  // a value is never empty
  };
  for (const Case& c : cases) EXPECT_EQ(tr_filled(c.llega), c.muestra) << c.llega;
  tr_set_language("es");
  EXPECT_EQ(tr_filled("No existe una sala con el código AB."), "No existe una sala con el código AB.");
  paths::set_resource_root(old);
}

// A pattern is found by the fixed text it starts with, or ends with when it starts with a value,
// or tried always when it has neither; the longest fitting one wins wherever it is found.
TEST(Translation, FilledTextsFindTheirPatternByEitherFixedEnd) {
  std::string dir = ::testing::TempDir() + "/lmr_tr_extremos";
  std::filesystem::create_directories(dir + "/data/traducciones");
  std::ofstream(dir + "/data/traducciones/en.json") << R"({
    "Turno de %s.": "%s's turn.", "Turno de %s (%d s).": "%s's turn (%d s).",
    "%d partidas jugadas.": "%d matches played.", "%s contra %s": "%s versus %s",
    "%s contra %s en la final": "%s versus %s in the final", "Sube un %d%% la Vida.": "Life up by %d%%.",
    "Gana %s": "%s wins", "%s gana": "%s wins too", "Alba": "Dawn", "%s: %d%% de Vida": "%s at %d%% Life"})";
  std::string old = paths::resource_root();
  paths::set_resource_root(dir);
  ASSERT_TRUE(tr_set_language("en"));
  // "Turno de Ana (doce s)." has the fixed start of both "Turno" patterns, but %d refuses "doce",
  // so the shorter one takes "Ana (doce s)" as its value. In a pattern "%%" stands for a single
  // percent sign of the input, as in "5%".
  struct Case {
    const char *llega, *muestra;
  } cases[] = {
      {"Turno de Ana.", "Ana's turn."},
      {"Turno de Ana (12 s).", "Ana's turn (12 s)."},  // same start, the longer pattern
      {"Turno de Ana (doce s).", "Ana (doce s)'s turn."},
      {"3 partidas jugadas.", "3 matches played."},    // starts with a value: found by its end
      {"tres partidas jugadas.", "tres partidas jugadas."},
      {"Ana contra Beto", "Ana versus Beto"},          // neither end fixed
      {"Ana contra Beto en la final", "Ana versus Beto in the final"},  // longer, found by its end
      {"Sube un 5% la Vida.", "Life up by 5%."},
      {"Gana Alba", "Dawn wins"},
      {"Alba gana", "Dawn wins too"},
      {"Alba: 40% de Vida", "Dawn at 40% Life"},
      {"Turno", "Turno"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(tr_filled(c.llega), c.muestra) << c.llega;
  // The second argument names values to leave as they are: "Alba" has the entry "Dawn", yet stays
  // "Alba" here.
  EXPECT_EQ(tr_filled("Gana Alba", {"Alba"}), "Alba wins");
  tr_set_language("es");
  paths::set_resource_root(old);
}

// Every text of the shipped catalogues with values in its placeholders reads as its translation
// with the same values.
TEST(Translation, EveryShippedPatternFilledReadsTranslated) {
  for (const char* idioma : {"en", "pt"}) {
    auto text = paths::read_resource(std::string("data/traducciones/") + idioma + ".json");
    ASSERT_TRUE(text) << idioma;
    auto j = json::parse(*text, 16);
    ASSERT_TRUE(j && j->is_object());
    ASSERT_TRUE(tr_set_language(idioma));
    int vistos = 0;
    for (auto it = j->begin(); it != j->end(); ++it) {
      const std::string& es = it.key();
      if (!it.value().is_string() || it.value().get_ref<const std::string&>().empty()) continue;
      if (es.find('%') == std::string::npos) continue;
      // Only %s and %d, as a server fills them.
      std::vector<FmtArg> vals;
      // Values are numbered by position, so a mix-up of order shows: a text with %s and then %d
      // gets "Zq0" and 71. "%%", other conversions and a lone "%" at the end clear the flag, and
      // the text is left out.
      bool simple = true;
      for (std::size_t i = 0; i < es.size(); ++i) {
        if (es[i] != '%') continue;
        char c = i + 1 < es.size() ? es[i + 1] : '\0';
        if (c == 's')
          vals.push_back("Zq" + std::to_string(vals.size()));
        else if (c == 'd')
          vals.push_back(int(70 + vals.size()));
        else
          simple = false;
        ++i;
      }
      // A placeholder takes two characters, so a text no longer than that, such as "%s%d" (4
      // against 2 * 2), has no fixed text to be recognised by.
      if (!simple || es.size() <= 2 * vals.size()) continue;
      std::string lleno = fmt_v(es, vals);
      EXPECT_EQ(tr_filled(lleno), fmt_v(it.value().get<std::string>(), vals)) << idioma << ": " << es;
      ++vistos;
    }
    EXPECT_GT(vistos, 100) << idioma;
  }
  tr_set_language("es");
}

// A value of the wrong kind or a root that is not an object gives the caller's default or an empty
// array, and a missing key reads as null; 2.7 read as an integer is cut to 2.
TEST(Json, TypedReadsNeverThrow) {
  auto j = json::parse(R"({"n": 3, "f": 2.7, "s": "x", "b": true, "a": [1], "o": {}})");
  ASSERT_TRUE(j);
  EXPECT_EQ(json::get_int(*j, "n"), 3);
  EXPECT_EQ(json::get_int(*j, "f"), 2);
  EXPECT_EQ(json::get_int(*j, "s", -1), -1);
  EXPECT_EQ(json::get_str(*j, "n", "d"), "d");
  EXPECT_TRUE(json::get_bool(*j, "b"));
  EXPECT_EQ(json::get_arr(*j, "o").size(), 0u);
  EXPECT_EQ(json::get_arr(*j, "a").size(), 1u);
  EXPECT_EQ(json::get_int(Json::array(), "n", 9), 9);
  EXPECT_TRUE(json::at(*j, "nada").is_null());
}

// The views with a NUL byte state their length, because a view built from the bare literal would
// end at that byte and hide it.
TEST(Json, RejectsBadAndDeepInput) {
  EXPECT_FALSE(json::parse("{"));
  EXPECT_FALSE(json::parse("[1,]"));
  // The brackets are balanced, so it is the depth limit of 64 that has to refuse this text.
  std::string deep(10000, '[');
  deep += std::string(10000, ']');
  EXPECT_FALSE(json::parse(deep, 64));
  EXPECT_TRUE(json::parse("[[[]]]", 64));
  // A NUL byte is no JSON: the text is refused, not read up to it.
  for (std::string_view t :
       {std::string_view("{}\0x", 4), std::string_view("[1]\0", 4), std::string_view("\"a\0\"", 4)})
    EXPECT_FALSE(json::parse(t)) << t.size();
}

TEST(Json, DumpReplacesInvalidUtf8AndKeepsOrder) {
  Json j;
  j["z"] = 1;
  j["a"] = std::string("bad\xff\xfe");
  std::string s = json::dump(j);
  // Position 1 is right after the opening brace: "z" was inserted first and stays first, where
  // sorted keys would put "a".
  EXPECT_EQ(s.find("\"z\""), 1u);
  EXPECT_TRUE(utf8_valid(s));
}

// Lengths and cuts count characters, not bytes: "Día" is 4 bytes and 3 characters, and the cut at
// 5 keeps "Ñandú", which is 7 bytes.
TEST(Utf8, CountsCutsAndCases) {
  EXPECT_EQ(utf8_length("Día"), 3u);
  EXPECT_EQ(utf8_cut("Ñandú feliz", 5), "Ñandú");
  EXPECT_EQ(utf8_upper("ímpetu día"), "ÍMPETU DÍA");
  EXPECT_EQ(utf8_lower("ÁRBOL"), "árbol");
  // 0xC3 opens a two-byte sequence that ends here unfinished; sanitizing puts U+FFFD, the bytes EF
  // BF BD, in its place.
  EXPECT_FALSE(utf8_valid("a\xc3"));
  EXPECT_EQ(utf8_sanitize("a\xc3"), "a\xEF\xBF\xBD");
}

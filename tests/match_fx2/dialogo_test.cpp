// The champions' dialogue: merging the two data files, which conversation two champions hold, the
// first 0.7 s, skipping, clicks against reading timers, and the packaged data itself.
#include <set>

#include "fixture.h"
#include "match_fx/ceremonias.h"
#include "match_fx/retrato.h"
#include "platform/core/task.h"
#include "platform/core/text.h"
#include "ui_kit/paleta.h"

namespace fx2 {
namespace {

using match_fx::Ceremonias;
using match_fx::Globo;
using match_fx::Retrato;
using platform::Json;

TEST(DialogoDatos, TheSecondFileReplacesPairsAndOwnsMirrorsAndGenericLines) {
  std::string a = R"({"dialogos": {"a|b": [[["a", "1"]]], "a|c": [[["a", "2"]]], "_espejo": [[["a", "m"]]]},
                      "espejo": {"a": [["a", "vieja"]]}, "generico": {"a": ["g"]},
                      "nombres": {"a": "Ana", "b": "Beto"}, "recorte": {"a": [1, 2, 3, 4]}})";
  std::string b = R"({"dialogos": {"a|b": [[["b", "nueva"]]]}, "nombres": {"b": "Berto"}})";
  Json d = match_fx::unir_dialogos(a, b);
  EXPECT_EQ(d["dialogos"]["a|b"][0][0][1], "nueva");
  EXPECT_EQ(d["dialogos"]["a|c"][0][0][1], "2") << "entries the second file lacks stay";
  EXPECT_TRUE(d["espejo"].empty()) << "mirrors and generic lines come from the second file alone";
  EXPECT_TRUE(d["generico"].empty());
  EXPECT_EQ(d["nombres"]["a"], "Ana");
  EXPECT_EQ(d["nombres"]["b"], "Berto");
  EXPECT_EQ(d["recorte"]["a"][3], 4);
  // Without a second file (or with one that is not an object) the first stands alone.
  EXPECT_EQ(match_fx::unir_dialogos(a, std::nullopt)["espejo"]["a"][0][1], "vieja");
  EXPECT_EQ(match_fx::unir_dialogos(a, std::string("[1]"))["generico"]["a"][0], "g");
  EXPECT_TRUE(match_fx::unir_dialogos(std::string("roto"), std::nullopt).is_object());
}

TEST(DialogoDatos, PairKeyMirrorOrderAndGenericFallback) {
  Json d = Json::parse(R"({
    "dialogos": {"ana|beto": [[["beto", "hola"], ["ana", "adiós"], ["x", "otro"]]],
                 "_espejo": [[["ana", "yo"], ["b", "tú"]]]},
    "espejo": {"ana": [["ana", "soy yo"], ["b", "no, yo"]]},
    "generico": {"ana": ["¡A!"], "beto": ["¡B!"], "cora": ["¡C!"]}
  })");
  platform::Rng rng(3);
  EXPECT_EQ(match_fx::clave_par("beto", "ana"), "ana|beto");
  // The pair's entry serves both sides; a line belongs to the right when its speaker is the
  // right champion, to the left otherwise (an unknown speaker included).
  for (auto [izq, der] : {std::pair{"ana", "beto"}, std::pair{"beto", "ana"}}) {
    auto c = match_fx::elegir_conversacion(d, izq, der, rng);
    ASSERT_TRUE(c.hay);
    ASSERT_EQ(c.lineas.size(), 3u);
    EXPECT_EQ(c.lineas[0].derecha, std::string(der) == "beto") << izq;
    EXPECT_EQ(c.lineas[1].derecha, std::string(der) == "ana") << izq;
    EXPECT_FALSE(c.lineas[2].derecha);
  }
  // A mirror match: the champion's own first, its right side named "b".
  auto m = match_fx::elegir_conversacion(d, "ana", "ana", rng);
  ASSERT_EQ(m.lineas.size(), 2u);
  EXPECT_EQ(m.lineas[0].texto, "soy yo");
  EXPECT_FALSE(m.lineas[0].derecha);
  EXPECT_TRUE(m.lineas[1].derecha);
  // Without one, the shared mirror list.
  EXPECT_EQ(match_fx::elegir_conversacion(d, "beto", "beto", rng).lineas[0].texto, "yo");
  // A pair without conversations: one generic line each, the left first.
  auto g = match_fx::elegir_conversacion(d, "cora", "ana", rng);
  ASSERT_EQ(g.lineas.size(), 2u);
  EXPECT_EQ(g.lineas[0].texto, "¡C!");
  EXPECT_FALSE(g.lineas[0].derecha);
  EXPECT_EQ(g.lineas[1].texto, "¡A!");
  EXPECT_TRUE(g.lineas[1].derecha);
  // Either side without generic lines: nothing at all.
  EXPECT_FALSE(match_fx::elegir_conversacion(d, "cora", "dani", rng).hay);
  Json sin_espejo = Json::parse(R"({"generico": {"ana": ["x"]}})");
  EXPECT_EQ(match_fx::elegir_conversacion(sin_espejo, "ana", "ana", rng).lineas.size(), 2u);
}

TEST(DialogoDatos, PortraitCrops) {
  Json d = Json::parse(R"({"recorte": {"ana": [60, 30, 300, 300]}})");
  Rect r = match_fx::recorte_de(d, "ana", 1200, 1676, true);
  EXPECT_EQ(r, Rect({120, 60}, {600, 600})) << "crops are written for a card 600 wide";
  EXPECT_EQ(match_fx::recorte_de(d, "ana", 0, 0, false), Rect({60, 30}, {300, 300}));
  EXPECT_EQ(match_fx::recorte_de(d, "beto", 600, 838, true), Rect({60, 41.9f}, {480, 420}));
  EXPECT_EQ(match_fx::recorte_de(d, "beto", 0, 0, false), Rect({60, 40}, {480, 420}));
}

// The packaged data: a conversation for every pair of the ten champions, a mirror and generic
// lines for each, every speaker one of the pair, names and crops, and every line translated.
TEST(DialogoDatos, PackagedDataCoversEveryPairOfChampions) {
  platform::paths::set_resource_root(LMR_SOURCE_ROOT);
  Json d = match_fx::cargar_dialogos();
  auto cat = platform::json::parse(*platform::paths::read_resource("data/cartas.json"));
  ASSERT_TRUE(cat);
  std::vector<std::string> adalides;
  for (const Json& c : (*cat)["cartas"])
    if (c.value("tipo", "") == "adalid") adalides.push_back(c["id"].get<std::string>());
  ASSERT_EQ(adalides.size(), 10u);
  std::set<std::string> textos;
  auto revisar = [&](const Json& conv, const std::string& a, const std::string& b, const std::string& donde) {
    ASSERT_TRUE(conv.is_array() && conv.size() >= 2) << donde;
    std::set<std::string> hablan;
    for (const Json& l : conv) {
      ASSERT_TRUE(l.is_array() && l.size() == 2 && l[1].is_string()) << donde;
      std::string q = l[0].get<std::string>();
      EXPECT_TRUE(q == a || q == b) << donde << ": " << q;
      EXPECT_LE(platform::utf8_length(l[1].get<std::string>()), 110u) << donde << " fits the bubble";
      hablan.insert(q);
      textos.insert(l[1].get<std::string>());
    }
    EXPECT_EQ(hablan.size(), 2u) << donde << ": both speak";
  };
  for (std::size_t i = 0; i < adalides.size(); ++i) {
    const std::string& a = adalides[i];
    EXPECT_TRUE(d["nombres"].contains(a)) << a;
    ASSERT_TRUE(d["recorte"].contains(a)) << a;
    ASSERT_TRUE(d["espejo"].contains(a)) << a;
    revisar(d["espejo"][a], a, "b", a + " mirror");
    ASSERT_TRUE(d["generico"][a].is_array() && d["generico"][a].size() >= 2) << a;
    for (const Json& g : d["generico"][a]) textos.insert(g.get<std::string>());
    for (std::size_t j = i + 1; j < adalides.size(); ++j) {
      std::string k = match_fx::clave_par(a, adalides[j]);
      ASSERT_TRUE(d["dialogos"].contains(k)) << k;
      ASSERT_GE(d["dialogos"][k].size(), 1u) << k;
      for (const Json& conv : d["dialogos"][k]) revisar(conv, a, adalides[j], k);
    }
  }
  for (const Json& conv : d["dialogos"]["_espejo"]) {
    ASSERT_TRUE(conv.is_array());
    for (const Json& l : conv) textos.insert(l[1].get<std::string>());
  }
  for (const char* lang : {"en", "pt"}) {
    auto c = platform::json::parse(*platform::paths::read_resource(std::string("data/traducciones/") + lang + ".json"));
    ASSERT_TRUE(c);
    std::string faltan;
    for (const std::string& t : textos)
      if (!c->contains(t)) faltan += "\n  " + Json(t).dump();
    EXPECT_TRUE(faltan.empty()) << lang << " lacks:" << faltan;
  }
}

struct DialogoTest : Fx2Test {
  Quieta* m = nullptr;
  Ceremonias* cer = nullptr;
  platform::TaskScope tareas;
  bool fin = false;
  void SetUp() override {
    Fx2Test::SetUp();
    m = &pantalla();
    cer = dynamic_cast<Ceremonias*>(m->cere);
    ASSERT_NE(cer, nullptr);
    cer->_dialogos = Json::parse(R"({"dialogos": {
      "leonhart|solarion": [[["leonhart", "Uno."], ["solarion", "Dos, la respuesta."], ["leonhart", "Tres."]]],
      "gorak|leonhart": [[]]}})");
  }
  void TearDown() override {
    tareas.clear();
    Fx2Test::TearDown();
  }
  void empezar(const std::string& a, const std::string& b) {
    fin = false;
    tareas.spawn([](Ceremonias& c, std::string a, std::string b, bool& fin) -> platform::Task<void> {
      co_await c.dialogo(a, b, P::ORO, P::IMPETU);
      fin = true;
    }(*cer, a, b, fin));
  }
  Globo* globo() { return todos<Globo>(*cer).empty() ? nullptr : todos<Globo>(*cer)[0]; }
  std::string linea() {
    auto* g = globo();
    return g && g->visible() ? g->label->text() : "";
  }
};

TEST_F(DialogoTest, LinesAdvanceByClickOrTimerAndAStaleTimerNeverSpeaks) {
  std::vector<std::string> oidos;
  auto con = cer->elegido.connect([&](const Json& v) { oidos.push_back(v.get<std::string>()); });
  empezar("leonhart", "solarion");
  frame(1);
  auto retratos = todos<Retrato>(*cer);
  ASSERT_EQ(retratos.size(), 2u);
  EXPECT_EQ(retratos[0]->adalid, "leonhart");
  // The human's champion below the middle line, the rival's above it, once they have risen.
  segundos(0.6);
  clic(Vec2(800, 450));  // lost: no line is up yet
  segundos(0.15);
  EXPECT_EQ(linea(), "Uno.");
  float y_izq = retratos[0]->global_position().y + retratos[0]->centro().y;
  float y_der = retratos[1]->global_position().y + retratos[1]->centro().y;
  EXPECT_GT(y_izq, m->mesa->global_position().y + 414);
  EXPECT_LT(y_der, m->mesa->global_position().y + 414);
  segundos(0.3);
  EXPECT_GT(retratos[0]->activo, 0.99f);
  EXPECT_LT(retratos[1]->activo, 0.01f);
  // A click moves on before the first line's 1.6 + 0.045 x 4 s are up...
  clic(Vec2(800, 450));
  frame(1);
  EXPECT_EQ(linea(), "Dos, la respuesta.");
  // ...and that line's timer, due 1.78 s after it began, does not cut the second one short.
  segundos(1.5);
  EXPECT_EQ(linea(), "Dos, la respuesta.");
  // The second line runs out by itself after 1.6 + 0.045 x 18 s.
  segundos(0.95);
  EXPECT_EQ(linea(), "Tres.");
  EXPECT_EQ(oidos.back(), "tiempo");
  clic(Vec2(800, 450));
  // Leaving: the portraits slide off and the layer fades out.
  std::size_t n = oidos.size();
  segundos(0.5);
  EXPECT_TRUE(fin);
  EXPECT_TRUE(todos<Retrato>(*cer).empty());
  // The last line's timer falls due after the dialogue: nobody is told "tiempo".
  segundos(2.5);
  EXPECT_EQ(oidos.size(), n);
}

TEST_F(DialogoTest, SkippingEarlyShowsNoLineAndSkippingLaterLeavesAtOnce) {
  empezar("solarion", "leonhart");
  segundos(0.3);
  auto* saltar = buscar<ui::Button>(*cer, "Saltar");
  ASSERT_NE(saltar, nullptr);
  clic(*saltar);
  segundos(0.5);
  EXPECT_EQ(linea(), "") << "skipped during the first 0.7 s";
  segundos(0.4);
  EXPECT_TRUE(fin) << "after the 0.7 s and the leaving";

  empezar("leonhart", "solarion");
  segundos(1.0);
  EXPECT_EQ(linea(), "Uno.");
  clic(*buscar<ui::Button>(*cer, "Saltar"));
  segundos(0.5);
  EXPECT_TRUE(fin) << "no further line, straight to the leaving";
}

TEST_F(DialogoTest, AnEmptyConversationShowsThePortraitsBrieflyAndNothingLeavesNothing) {
  empezar("gorak", "leonhart");
  frame(1);
  EXPECT_EQ(todos<Retrato>(*cer).size(), 2u);
  segundos(0.7);
  EXPECT_FALSE(fin);
  segundos(0.5);
  EXPECT_TRUE(fin);
  EXPECT_EQ(linea(), "");
  // A pair with nothing stored and no generic lines: nothing shows, the match goes on at once.
  empezar("glaciar", "rokar");
  EXPECT_TRUE(fin);
  EXPECT_EQ(cer->child_count(), 0);
}

}  // namespace
}  // namespace fx2

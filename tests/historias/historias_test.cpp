// The tutorial's story, played the way the match screen plays it: every knot that the tutorial's
// tables name, in one story, with the phone layout off and on, ending with each answer of "fin".
#include <gtest/gtest.h>

#include <set>

#include "engine/card_data.h"
#include "engine/tutorial.h"
#include "platform/core/json.h"
#include "platform/core/paths.h"
#include "platform/ink/ink.h"

namespace {

namespace tut = engine::tutorial;
using platform::ink::Story;

// How the screen plays a knot: a lesson is read through; a step waits on its last line while the
// player acts; "fin" ends with the two answers.
enum class Forma { Lectura, Espera, Eleccion };

struct Nudo {
  std::string nombre;
  Forma forma;
};

std::vector<Nudo> nudos_de_la_partida() {
  std::vector<Nudo> v = {{"intro", Forma::Lectura}};
  for (const auto& paso : tut::ACTIONS)
    if (!paso.nudo.empty()) v.push_back({paso.nudo, Forma::Espera});
  v.push_back({"veloz", Forma::Espera});
  v.push_back({"defender", Forma::Espera});
  for (const auto& [fragmento, nudo] : tut::NUDOS_NOTAS) v.push_back({nudo, Forma::Lectura});
  v.push_back({"fin", Forma::Eleccion});
  return v;
}

const engine::CardDb& catalogo() {
  static const engine::CardDb db = [] {
    engine::CardDb d;
    d.load_file(std::string(LMR_SOURCE_ROOT) + "/data/cartas.json");
    return d;
  }();
  return db;
}

std::string recortar(std::string s) {
  const auto a = s.find_first_not_of(" \t\r\n");
  const auto b = s.find_last_not_of(" \t\r\n");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// Checks the tags of one line as the dialogue box reads them; gives whether it waits.
bool revisar_etiquetas(const std::vector<std::string>& tags, const std::string& donde) {
  static const std::set<std::string> animos = {"saludo", "orgullo", "enojo", "burla"};
  static const std::set<std::string> areas = {"mano", "campo", "rival", "zona", "fuerza", "ideal"};
  std::set<std::string> vistas;
  bool espera = false;
  for (const std::string& t : tags) {
    const auto dos_puntos = t.find(':');
    if (dos_puntos == std::string::npos) {
      ADD_FAILURE() << donde << ": a tag is key: value, not " << t;
      continue;
    }
    const std::string clave = recortar(t.substr(0, dos_puntos)), valor = recortar(t.substr(dos_puntos + 1));
    EXPECT_TRUE(vistas.insert(clave).second) << donde << ": repeated " << clave;
    EXPECT_FALSE(valor.empty()) << donde << ": " << t;
    if (clave == "quien") {
      const engine::CardData* c = catalogo().find(valor);
      EXPECT_TRUE(c && c->tipo == engine::Tipo::Adalid) << donde << ": speaker " << valor;
    } else if (clave == "animo") {
      EXPECT_TRUE(animos.count(valor)) << donde << ": mood " << valor;
    } else if (clave == "resalta") {
      const bool carta = valor.starts_with("carta:") && catalogo().find(valor.substr(6));
      EXPECT_TRUE(areas.count(valor) || carta) << donde << ": area " << valor;
    } else if (clave == "espera") {
      espera = !valor.empty();
    } else {
      ADD_FAILURE() << donde << ": unknown tag " << t;
    }
  }
  return espera;
}

// Plays until the story stops; gives the index of the last waiting line and the number of lines.
std::pair<int, int> leer(Story& s, const std::string& donde) {
  int n = 0, ultima_espera = -1;
  while (s.can_continue()) {
    const std::string linea = recortar(s.continue_story());
    const std::string aqui = donde + " line " + std::to_string(n + 1);
    EXPECT_FALSE(linea.empty()) << aqui;
    if (revisar_etiquetas(s.current_tags(), aqui + " \"" + linea + "\"")) {
      EXPECT_EQ(ultima_espera, -1) << aqui << ": the box stops at the first waiting line";
      ultima_espera = n;
    }
    ++n;
  }
  EXPECT_EQ(s.error(), "") << donde;
  return {ultima_espera, n};
}

}  // namespace

TEST(HistoriaTutorial, EveryKnotOfTheMatchPlaysWithTheTagsTheScreenNeeds) {
  ASSERT_GT(catalogo().size(), 0u);
  const auto texto = platform::paths::read_file(std::string(LMR_SOURCE_ROOT) + "/" + tut::HISTORIA);
  ASSERT_TRUE(texto) << tut::HISTORIA;

  for (const bool movil : {false, true})
    for (const int respuesta : {1, 2}) {
      const std::string caso = std::string(movil ? "phone" : "desktop") + ", answer " + std::to_string(respuesta);
      auto s = Story::from_json(*texto);
      ASSERT_TRUE(s) << tut::HISTORIA << " is not a compiled story";
      ASSERT_TRUE(s->set_variable("movil", movil)) << "no variable movil";

      for (const Nudo& nudo : nudos_de_la_partida()) {
        const std::string donde = caso + ", " + nudo.nombre;
        ASSERT_TRUE(s->choose_path_string(nudo.nombre)) << donde << ": no such knot";
        const auto [espera, lineas] = leer(*s, donde);
        EXPECT_GT(lineas, 0) << donde;
        if (nudo.forma == Forma::Espera)
          EXPECT_EQ(espera, lineas - 1) << donde << ": its last line, and only it, must wait";
        else
          EXPECT_EQ(espera, -1) << donde << ": no line may wait";

        const auto opciones = s->current_choices();
        if (nudo.forma != Forma::Eleccion) {
          EXPECT_TRUE(opciones.empty()) << donde;
          continue;
        }
        ASSERT_EQ(opciones.size(), 2u) << donde;
        EXPECT_EQ(opciones[0].text, "Seguir jugando");
        EXPECT_EQ(opciones[1].text, "Volver al menú");
        ASSERT_TRUE(s->choose_choice_index(respuesta - 1));
        EXPECT_EQ(leer(*s, donde + " after the answer").first, -1);
        EXPECT_TRUE(s->current_choices().empty()) << donde;
        EXPECT_EQ(s->variable("eleccion_fin"), platform::ink::Value(std::int64_t{respuesta})) << donde;
      }
    }
}

// The box shows every line and answer through the catalogue: a player who chose English or
// Portuguese reads the whole lesson in that language, on a desktop and on a phone alike.
TEST(HistoriaTutorial, EveryLineAndAnswerHasItsEnglishAndPortugueseText) {
  const auto texto = platform::paths::read_file(std::string(LMR_SOURCE_ROOT) + "/" + tut::HISTORIA);
  ASSERT_TRUE(texto) << tut::HISTORIA;
  std::set<std::string> textos;
  for (const bool movil : {false, true})
    for (const int respuesta : {0, 1}) {
      auto s = Story::from_json(*texto);
      ASSERT_TRUE(s && s->set_variable("movil", movil));
      for (const Nudo& nudo : nudos_de_la_partida()) {
        ASSERT_TRUE(s->choose_path_string(nudo.nombre)) << nudo.nombre;
        while (s->can_continue()) textos.insert(recortar(s->continue_story()));
        if (nudo.forma != Forma::Eleccion) continue;
        for (const auto& o : s->current_choices()) textos.insert(o.text);
        ASSERT_TRUE(s->choose_choice_index(respuesta));
        while (s->can_continue()) textos.insert(recortar(s->continue_story()));
      }
    }
  ASSERT_GT(textos.size(), 60u);
  for (const char* idioma : {"en", "pt"}) {
    const std::string ruta = std::string(LMR_SOURCE_ROOT) + "/data/traducciones/" + idioma + ".json";
    const auto crudo = platform::paths::read_file(ruta);
    ASSERT_TRUE(crudo) << ruta;
    const platform::Json catalogo = platform::Json::parse(*crudo);
    std::string faltan;
    for (const std::string& t : textos)
      if (!catalogo.contains(t) || !catalogo[t].is_string() || catalogo[t].get<std::string>().empty())
        faltan += "\n  " + platform::Json(t).dump();
    EXPECT_TRUE(faltan.empty()) << "missing from " << ruta << ":" << faltan;
  }
}

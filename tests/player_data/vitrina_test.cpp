/*
 * Checks which cards the showcase displays and how each key is read. A key is either "cal:" plus
 * the code of a graded copy, or a card id and a version joined by a colon. Vitrina::lista filters
 * the list saved in the profile against what Calif and Coleccion hold, and falls back to an
 * automatic list built from Vitrina::opciones.
 */
#include "player_data/vitrina.h"

#include "fixture.h"
#include "player_data/calif.h"
#include "player_data/coleccion.h"
#include "platform/core/text.h"

using platform::Json;

namespace {

// The catalogue must be written after the base SetUp and before Cartas::recargar, or the strengths
// used for ordering would not be loaded.
class VitrinaTest : public PlayerDataTest {
 protected:
  void SetUp() override {
    PlayerDataTest::SetUp();
    // Kael is stronger than Anaira.
    recurso("data/cartas.json", R"({"cartas": [
      {"id": "kael", "nombre": "Kael", "tipo": "unidad", "fuerza": 5, "basica": true, "elite": true},
      {"id": "anaira", "nombre": "Anaira", "tipo": "unidad", "fuerza": 2, "basica": true, "elite": true},
      {"id": "orbrok", "nombre": "Orbrok", "tipo": "unidad", "fuerza": 3, "basica": true}], "mazos": {}})");
    Cartas::recargar();
    Calif::reiniciar_para_pruebas();
  }
  void TearDown() override {
    Calif::reiniciar_para_pruebas();
    PlayerDataTest::TearDown();
  }
  // Adds a graded copy straight to the own list, with no server request and no "estado" field.
  static void calificada(const std::string& codigo, const std::string& carta, const std::string& version, double nota) {
    Calif::_poner(Json{{"codigo", codigo}, {"carta", carta}, {"version", version}, {"nota", nota}});
  }
};

}  // namespace

TEST_F(VitrinaTest, LaListaAutomaticaMuestraCuantasCartasDistintasPuede) {
  EXPECT_TRUE(Vitrina::lista().empty()) << "nothing owned, nothing shown";
  calificada("G1", "kael", "e", 10);
  calificada("G2", "kael", "e", 9);
  Coleccion::sumar("kael", "alt", 1, false);
  Coleccion::sumar("anaira", "alt", 1, false);
  Coleccion::sumar("orbrok", "b", 1, false);
  // Graded copies lead by grade, then version outranks strength: anaira:alt (2) comes before
  // orbrok:b (3), while kael:alt (5) leads anaira:alt.
  EXPECT_EQ(Vitrina::opciones(), (std::vector<std::string>{"cal:G1", "cal:G2", "kael:alt", "anaira:alt", "orbrok:b"}));
  // One entry per card is taken first, in the order of opciones: G1 for Kael, then Anaira and
  // Orbrok. The leftovers G2 and kael:alt fill the end.
  EXPECT_EQ(Vitrina::lista(), (std::vector<std::string>{"cal:G1", "anaira:alt", "orbrok:b", "cal:G2", "kael:alt"}));
  // A saved list whose keys are all gone gives the automatic list too.
  Perfil::datos()["vitrina"] = Json::array({"cal:XX", "kael:b", "roto"});
  EXPECT_EQ(Vitrina::lista().size(), 5u);
}

TEST_F(VitrinaTest, LaListaGuardadaSinRepetidosNiAjenasYHastaDoce) {
  for (int i = 0; i < 15; ++i) calificada(platform::fmt("C%d", {i}), "kael", "b", 5);
  Json guardada = Json::array({"cal:C0", "cal:C0", "kael:e", "cal:otro", "kael"});
  for (int i = 1; i < 15; ++i) guardada.push_back(platform::fmt("cal:C%d", {i}));
  Perfil::datos()["vitrina"] = guardada;
  std::vector<std::string> l = Vitrina::lista();
  // Fifteen valid keys, C0 to C14, remain after filtering; the cut at twelve keeps C0 to C11.
  ASSERT_EQ(l.size(), 12u);
  EXPECT_EQ(l[0], "cal:C0");
  EXPECT_EQ(l[1], "cal:C1") << "the repeat, the card held only graded, a stranger's code and a malformed key drop";
}

TEST_F(VitrinaTest, DatosTexturaYNombreDeCadaClave) {
  calificada("A1", "kael", "alt", 9.5);
  calificada("A2", "anaira", "e", 11);
  struct Caso {
    const char* k;
    const char* carta;
    const char* version;
    double nota;
    const char* nombre;
  } casos[] = {{"cal:A1", "kael", "alt", 9.5, "Kael · Calificada 9.5"},
               {"cal:A2", "anaira", "e", 11, "Anaira · Calificada S"},
               {"orbrok:b", "orbrok", "b", -1, "Orbrok · Básica"},
               {"orbrok:b:extra", "orbrok", "b", -1, "Orbrok · Básica"},
               {"cal:nadie", "", "", -1, nullptr},
               {"suelta", "", "", -1, nullptr}};
  // A nota of -1 means not graded, and the orbrok keys resolve although no copy is owned. Parts
  // after the version are ignored. A null nombre marks keys whose name is not checked.
  for (const Caso& c : casos) {
    Vitrina::Datos d = Vitrina::datos(c.k);
    EXPECT_EQ(d.carta, c.carta) << c.k;
    EXPECT_EQ(d.version, c.version) << c.k;
    EXPECT_DOUBLE_EQ(d.nota, c.nota) << c.k;
    if (c.nombre) {
      EXPECT_EQ(Vitrina::nombre(c.k), c.nombre);
    }
    if (!*c.carta) {
      EXPECT_EQ(Vitrina::textura(c.k), "") << c.k;
    }
  }
}

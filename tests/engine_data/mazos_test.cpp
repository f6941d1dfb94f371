// The deck rules, the text list and the share code, on a small catalogue of their own.
#include "engine/mazos.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/crypto.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"

namespace {

using platform::Json;
using Lista = std::vector<std::string>;
namespace fs = std::filesystem;

// An empty ideal becomes an empty array, not an array holding an empty string. The flags b and e
// are independent, so one card can belong to both categories.
Json unidad(const std::string& id, const std::string& nombre, const std::string& ideal, bool b, bool e, int f) {
  Json c = {{"id", id},
            {"nombre", nombre},
            {"tipo", "unidad"},
            {"fuerza", f},
            {"ideales", ideal.empty() ? Json::array() : Json::array({ideal})},
            {"basica", b},
            {"elite", e}};
  return c;
}

// Each odd card serves a rule: "nada" is a leader without Ideals, "du" has an Ideal that "sol"
// lacks, "li" has none, and "bo" and "cira" each fit a single category. Changing a flag or a
// strength here shifts expected lists in several tests.
Json catalogo_de_prueba() {
  Json cartas = Json::array();
  cartas.push_back({{"id", "sol"}, {"nombre", "Sol Áureo"}, {"tipo", "adalid"}, {"ideales", {"Ímpetu"}}});
  cartas.push_back({{"id", "nada"}, {"nombre", "Sin Ideales"}, {"tipo", "adalid"}, {"ideales", Json::array()}});
  cartas.push_back({{"id", "torre"}, {"nombre", "Torre de Kor'Thuul"}, {"tipo", "dominio"}});
  cartas.push_back(unidad("ana", "Ana", "Ímpetu", true, true, 4));
  cartas.push_back(unidad("bo", "Bo", "Ímpetu", true, false, 6));
  cartas.push_back(unidad("cira", "Ci'ra Ñú", "Ímpetu", false, true, 2));
  cartas.push_back(unidad("du", "Du", "Sabiduría", true, true, 3));
  cartas.push_back(unidad("li", "Libre", "", true, false, 1));
  // These give random decks room. With "sol", the Basic side has ana, bo, li and u1 to u6, nine
  // cards or 18 copies at two each, against the 14 needed.
  for (int i = 1; i <= 6; ++i)
    cartas.push_back(unidad("u" + std::to_string(i), "Unidad " + std::to_string(i), "Ímpetu", true, true, i));
  for (int i = 1; i <= 4; ++i)
    cartas.push_back(unidad("v" + std::to_string(i), "Vanguardia " + std::to_string(i), "Ímpetu", false, true, i));
  return {{"cartas", cartas}, {"mazos", {{"Prueba", {{"adalid", "sol"}, {"dominio", "torre"}, {"cards", {"ana"}}}}}}};
}

// Points the resources at a folder holding the given card file text (or none) and reloads.
class MazosTest : public ::testing::Test {
 protected:
  void SetUp() override { usar(platform::json::dump(catalogo_de_prueba())); }
  // The sink goes first because a test's sink may hold a reference to a local vector that no
  // longer exists, and the reload below could log. Restoring the root and reloading keeps the
  // small catalogue from leaking into later tests.
  void TearDown() override {
    platform::set_log_sink(nullptr);
    platform::paths::set_resource_root(LMR_SOURCE_ROOT);
    Mazos::recargar();
  }
  void usar(const std::string* texto) {
    // The count restarts with each test, so folder numbers are reused between tests. A null texto
    // writes nothing but doesn't delete a file already there, so a call with null needs a number
    // that no other call writes to.
    fs::path raiz = fs::path(::testing::TempDir()) / "lmr_mazos" / std::to_string(++n_);
    fs::create_directories(raiz / "data");
    if (texto) {
      ASSERT_TRUE(platform::paths::write_atomic((raiz / "data/cartas.json").string(), *texto));
    }
    platform::paths::set_resource_root(raiz.string());
    // Has to follow the change of root, or the reload would read the previous folder.
    Mazos::recargar();
  }
  void usar(const std::string& texto) { usar(&texto); }

  static Json mazo(Lista b, Lista e, std::string adalid = "sol", std::string dominio = "torre") {
    return {{"nombre", "Mío"}, {"adalid", adalid}, {"dominio", dominio}, {"basicas", b}, {"elites", e}};
  }
  static Lista veces(const std::string& id, int n) { return Lista(n, id); }
  // Two copies of seven cards make exactly 14, the least a category needs. Each of the seven is
  // both Basic and Elite and shares the Ideal of "sol", so the same list can fill both halves of a
  // deck.
  static Lista completa() {
    Lista v = {"ana", "ana"};
    for (const char* u : {"u1", "u2", "u3", "u4", "u5", "u6"}) v.insert(v.end(), 2, u);
    return v;
  }
  // A missing key reads as an empty list; an element that isn't a string makes get throw.
  static Lista lista(const Json& m, const char* k) { return m.value(k, Json::array()).get<Lista>(); }

  int n_ = 0;
};

TEST_F(MazosTest, CatalogueLookups) {
  std::vector<std::string> vista;
  for (const Mazos::Entrada& e : Mazos::catalogo()) vista.push_back(e.id + "/" + e.cat + "/" + e.suf);
  // Must stop the test here, since begin() + 8 below would run past the end of a shorter list.
  ASSERT_GE(vista.size(), 8u);
  // A card with both flags gives two entries, Basic before Elite, as "ana" does. Only the first
  // eight are compared, so cards added at the end of the catalogue don't disturb this.
  EXPECT_EQ(Lista(vista.begin(), vista.begin() + 8),
            (Lista{"sol/Adalid/a", "nada/Adalid/a", "torre/Dominio/d", "ana/Básica/b", "ana/Élite/e", "bo/Básica/b",
                   "cira/Élite/e", "du/Básica/b"}));
  EXPECT_EQ(Mazos::lista_adalides(), (Lista{"sol", "nada"}));
  EXPECT_EQ(Mazos::lista_dominios(), (Lista{"torre"}));
  EXPECT_EQ(Mazos::ideales_de("sol"), (Lista{"Ímpetu"}));
  EXPECT_TRUE(Mazos::ideales_de("nadie").empty());
  EXPECT_TRUE(Mazos::carta("nadie").empty());
  EXPECT_EQ(Mazos::carta("bo")["fuerza"], 6);
  EXPECT_EQ(Mazos::preconstruidos()["Prueba"]["adalid"], "sol");
}

TEST_F(MazosTest, WhenACardMayBeAdded) {
  struct Caso {
    Json m;
    const char* id;
    const char* cat;
    const char* motivo;
  };
  // Where several limits apply, the case fixes which reason wins: with three Basic "ana" the
  // collection limit is reported, not the limit of two. With two Basic and one Elite, the Elite
  // side is still under two, so the limit of three per name answers. "du" passes with "nada"
  // because a leader without Ideals restricts nothing.
  const std::vector<Caso> casos = {
      {mazo({}, {}), "du", "Básica", "No es de los Ideales de tu Adalid"},
      {mazo({}, {}), "li", "Básica", ""},  // a unit without Ideals fits every deck
      {mazo({}, {}, "nada"), "du", "Élite", ""},
      {mazo({}, {}), "du", "Adalid", ""},
      {mazo({"ana", "ana"}, {}), "ana", "Básica", "Máximo 2 copias por categoría"},
      {mazo({"ana", "ana"}, {"ana"}), "ana", "Élite", "Máximo 3 copias por nombre"},
      {mazo(veces("ana", 3), {}), "ana", "Básica", "Solo tienes 3 copias en tu colección"},
      {mazo(veces("bo", 14), {}), "li", "Básica", "Ya tienes 14 cartas Básicas"},
      {mazo({}, veces("u1", 14)), "u2", "Élite", "Ya tienes 14 cartas Élite"},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(Mazos::motivo_no_agregar(c.m, c.id, c.cat), c.motivo) << c.m.dump() << " + " << c.id << " " << c.cat;
}

TEST_F(MazosTest, WarningsValidityAndMissingCopies) {
  EXPECT_EQ(Mazos::avisos(Json::object()),
            (Lista{"Falta el Adalid.", "Falta el Dominio.", "Faltan 14 cartas Básicas.", "Faltan 14 cartas Élite."}));
  // Using the list twice puts four "ana" in the deck, two per category, and it still counts as
  // valid: the limit of three per name that motivo_no_agregar applies is not part of valido.
  Lista b = completa(), e = completa();
  EXPECT_TRUE(Mazos::valido(mazo(b, e)));
  b.push_back("li");  // 15 Basic copies are allowed
  EXPECT_TRUE(Mazos::valido(mazo(b, e)));

  Lista con_du = completa();
  // Index 3 is the second "u1", so the total stays at 14 and the Ideal is the only complaint, once
  // for each category.
  con_du[3] = "du";
  EXPECT_EQ(Mazos::avisos(mazo(con_du, con_du)),
            (Lista{"Du no es de los Ideales del Adalid.", "Du no es de los Ideales del Adalid."}));

  Lista cuatro = completa();
  // The list now has 16 cards with "u1" four times. The collection holds three, so one is missing.
  // avisos doesn't report this while valido refuses the deck, so an empty list of warnings alone
  // doesn't prove a deck valid.
  cuatro.insert(cuatro.end(), 2, "u1");  // u1 four times
  EXPECT_TRUE(Mazos::avisos(mazo(cuatro, e)).empty());
  EXPECT_FALSE(Mazos::valido(mazo(cuatro, e)));
  ASSERT_EQ(Mazos::faltantes(mazo(cuatro, e)).size(), 1u);
  EXPECT_EQ(Mazos::faltantes(mazo(cuatro, e))[0].necesita, 4);
  EXPECT_EQ(Mazos::ajustar_a_coleccion(mazo(cuatro, e)), (Lista{"Te faltan 1 de Unidad 1 (Básica)."}));
}

// A deck that names a card this catalogue lacks is never valid and never reaches the engine.
TEST_F(MazosTest, UnknownCardsAreRefused) {
  Lista e = completa();
  // Replaces a card instead of adding one, so the count stays at 14 and the unknown id is what
  // makes the deck invalid.
  e[0] = "fantasma";
  for (const Json& m : {mazo(completa(), e), mazo(completa(), completa(), "sol_viejo")}) {
    EXPECT_FALSE(Mazos::valido(m)) << m.dump();
    Lista av = Mazos::avisos(m);
    ASSERT_FALSE(av.empty());
    EXPECT_NE(av.back().find("no existe en esta versión"), std::string::npos) << av.back();
  }
  // Unknown ids are dropped, not passed on: the leader becomes an empty string and 14 Elite cards
  // become 13. The deck's name is left out too.
  Json motor = Mazos::para_motor(mazo(completa(), e, "sol_viejo"));
  EXPECT_EQ(motor["adalid"], "");
  EXPECT_EQ(motor["elites"].size(), 13u);
  EXPECT_FALSE(motor.contains("nombre"));
}

TEST_F(MazosTest, CardFileThatCannotBeReadLeavesAnEmptyCatalogueAndNoValidDeck) {
  const std::string mal = "{\"cartas\": [";
  const std::string sin_lista = "{\"cartas\": 3}";
  // Covers no file, JSON cut short and a card list of the wrong type. The cast gives all three
  // elements the same pointer type, which the braced list needs for its type to be deduced. The
  // null case comes first and so gets a folder that the other two don't write to.
  for (const std::string* texto : {static_cast<const std::string*>(nullptr), &mal, &sin_lista}) {
    std::vector<std::string> lineas;
    // Installed before usar so that it catches what the load logs. The count is checked after all
    // the lookups, so these must not log the failure again.
    platform::set_log_sink([&](std::string_view l) { lineas.emplace_back(l); });
    usar(texto);
    EXPECT_FALSE(Mazos::cargado());
    EXPECT_TRUE(Mazos::carta("ana").empty());
    EXPECT_FALSE(Mazos::valido(mazo(completa(), completa())));
    Json r = Mazos::aleatorio();
    EXPECT_TRUE(r["basicas"].empty());
    ASSERT_EQ(lineas.size(), 1u);
    EXPECT_EQ(lineas[0].rfind("[mazos] ", 0), 0u) << lineas[0];
  }
}

TEST_F(MazosTest, RandomDecksAreValid) {
  // Fixed seeds make a failure repeatable, and the dump shows the deck that broke a rule.
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    platform::Rng rng(seed);
    Json m = Mazos::aleatorio(rng);
    EXPECT_TRUE(Mazos::valido(m)) << m.dump();
    EXPECT_EQ(m["nombre"], "Mazo de " + Mazos::carta(m["adalid"].get<std::string>())["nombre"].get<std::string>());
    for (const char* k : {"basicas", "elites"})
      for (const std::string& id : lista(m, k)) EXPECT_TRUE(Mazos::compatible(m, id)) << id;
  }
}

TEST_F(MazosTest, Names) {
  // Names are compared in lower case and without accents, punctuation turns into a space, and runs
  // of spaces shrink to one with the ends trimmed. "--" therefore becomes empty.
  const std::vector<std::pair<std::string, std::string>> casos = {
      {"  Ci'ra  Ñú ", "ci ra nu"}, {"ÁÉÍÓÚÜÑ áéíóúüñ", "aeiouun aeiouun"},
      {"Kor'Thuul", "kor thuul"},   {"--", ""},
      {"Élite:", "elite"},          {"2x Ana", "2x ana"},
  };
  for (const auto& [texto, norma] : casos) EXPECT_EQ(Mazos::_norm(texto), norma) << texto;
}

TEST_F(MazosTest, ReadsTextLists) {
  struct Caso {
    std::string texto;
    Lista basicas, elites, errores;
  };
  // The "x" after a count is optional and a line without a count means one copy. Counts end up
  // between one and three: 5 gives three, 0 and -1 give one. A card must exist in the category of
  // its section, so the Elite-only "Ci'ra Ñú" is an error under Básicas. A bad line adds an error
  // but doesn't stop the reading.
  const std::vector<Caso> casos = {
      {"Básicas:\n2x Ana\n2 Bo\n5 Libre\n0 Unidad 1\n-1 Unidad 2",
       {"ana", "ana", "bo", "bo", "li", "li", "li", "u1", "u2"},
       {},
       {}},
      {"elites\nci ra nu\n1 CI'RA ÑÚ", {}, {"cira", "cira"}, {}},
      {"Ana\nBásicas:\nCi'ra Ñú",
       {},
       {},
       {"«Ana» está fuera de Básicas o Élite.", "No encontré «Ci'ra Ñú» entre las cartas Básicas."}},
      {"Deck: Mío\nÉlite:\nBo",
       {},
       {},
       {"«Deck: Mío» está fuera de Básicas o Élite.", "No encontré «Bo» entre las cartas Élite."}},
      {"Adalid: Luna\nDominio: Nadie", {}, {}, {"No encontré el Adalid «Luna».", "No encontré el Dominio «Nadie»."}},
  };
  for (const Caso& c : casos) {
    Mazos::Lectura r = Mazos::leer(c.texto);
    EXPECT_EQ(lista(r.mazo, "basicas"), c.basicas) << c.texto;
    EXPECT_EQ(lista(r.mazo, "elites"), c.elites) << c.texto;
    EXPECT_EQ(r.errores, c.errores) << c.texto;
    EXPECT_EQ(r.mazo["nombre"], "Mazo importado");
  }
  // The 50-letter name is cut to 40, and the leader and domain are found by their normalised
  // names.
  Mazos::Lectura r = Mazos::leer("mazo: " + std::string(50, 'n') + "\nadalid: sol aureo\ndominio: torre de kor thuul");
  EXPECT_EQ(r.mazo["nombre"], std::string(40, 'n'));
  EXPECT_EQ(r.mazo["adalid"], "sol");
  EXPECT_EQ(r.mazo["dominio"], "torre");
}

TEST_F(MazosTest, TextListRoundTrip) {
  // The copies are out of order on purpose. The text groups them and sorts by falling strength: Bo
  // 6, Ana 4, Unidad 1 1. Reading it back gives that order, not the one the deck started with.
  Json m = mazo({"ana", "u1", "bo", "ana"}, {"cira", "u6"});
  EXPECT_EQ(Mazos::a_texto(m),
            "Mazo: Mío\nAdalid: Sol Áureo\nDominio: Torre de Kor'Thuul\n\nBásicas:\n1 Bo\n2 Ana\n1 Unidad 1\n\nÉlite:\n"
            "1 Unidad 6\n1 Ci'ra Ñú");
  Mazos::Lectura r = Mazos::leer(Mazos::a_texto(m));
  EXPECT_TRUE(r.errores.empty());
  EXPECT_EQ(r.mazo["nombre"], "Mío");
  EXPECT_EQ(r.mazo["adalid"], "sol");
  EXPECT_EQ(lista(r.mazo, "basicas"), (Lista{"bo", "ana", "ana", "u1"}));
  EXPECT_EQ(lista(r.mazo, "elites"), (Lista{"u6", "cira"}));
  EXPECT_EQ(Mazos::a_texto(Json::object()), "Mazo: Mi mazo\nAdalid: \nDominio: \n\nBásicas:\n\nÉlite:");
}

TEST_F(MazosTest, ShareCodes) {
  Json m = mazo({"ana", "bo"}, {"cira"});
  std::string codigo = Mazos::a_codigo(m);
  EXPECT_EQ(codigo.rfind("LMR1-", 0), 0u);
  // leer recognises a share code by itself and ignores blanks around it. Unlike the text list, the
  // code keeps the order of the cards.
  Mazos::Lectura r = Mazos::leer("  " + codigo + "\n");
  EXPECT_TRUE(r.errores.empty());
  EXPECT_EQ(r.mazo, mazo({"ana", "bo"}, {"cira"}));

  // An empty deck comes back with an empty name, while the code below, which has no name at all,
  // gets the default "Mazo importado".
  Mazos::Lectura v = Mazos::leer(Mazos::a_codigo(Json::object()));
  EXPECT_TRUE(v.errores.empty());
  EXPECT_EQ(
      v.mazo,
      (Json{{"nombre", ""}, {"adalid", ""}, {"dominio", ""}, {"basicas", Json::array()}, {"elites", Json::array()}}));

  auto codigo_de = [](const Json& j) { return "LMR1-" + platform::crypto::base64_encode(j.dump()); };
  // Unknown cards are reported one by one and the known ones kept; even the number 7 is reported
  // as a card, not treated as damage. The unknown leader is blanked without an error.
  Mazos::Lectura u = Mazos::leer_codigo(codigo_de({{"a", "viejo"}, {"b", {"ana", "perdida"}}, {"e", {7}}}));
  EXPECT_EQ(u.mazo["nombre"], "Mazo importado");
  EXPECT_EQ(u.mazo["adalid"], "");
  EXPECT_EQ(lista(u.mazo, "basicas"), (Lista{"ana"}));
  EXPECT_EQ(u.errores, (Lista{"El código trae una carta que no existe en esta versión (perdida).",
                              "El código trae una carta que no existe en esta versión (7)."}));
}

// Damaged, foreign or absurdly large input is refused whole, with the one error text.
TEST_F(MazosTest, RefusesDamagedOrOversizedInput) {
  const std::string error = "El código no es válido. Revisa que esté completo.";
  std::string codigo = Mazos::a_codigo(mazo({"ana"}, {}));
  auto codigo_de = [](const std::string& s) { return "LMR1-" + platform::crypto::base64_encode(s); };
  Json larga = {{"b", Lista(Mazos::MAX_LISTA + 1, "ana")}};
  std::string muchas = "Básicas:\n";
  // Every line is valid by itself; it is the total of copies, 21 times 3, that gets the text
  // refused.
  for (int i = 0; i < 21; ++i) muchas += "3 Ana\n";  // 63 copies
  // The cases fail at different stages: a code cut short, characters outside base64, JSON that
  // isn't an object, JSON that doesn't parse, a list one over MAX_LISTA, and texts whose prefix
  // pushes them past MAX_TEXTO.
  const std::vector<std::string> casos = {
      codigo.substr(0, codigo.size() - 3),
      "LMR1-###",
      codigo_de("[1, 2]"),
      codigo_de("{\"b\": [\"ana\""),
      codigo_de(larga.dump()),
      "LMR1-" + std::string(Mazos::MAX_TEXTO, 'A'),
      "Básicas:\n" + std::string(Mazos::MAX_TEXTO, 'a'),
      muchas,
  };
  for (const std::string& t : casos) {
    Mazos::Lectura r = Mazos::leer(t);
    EXPECT_EQ(r.errores, Lista{error}) << t.substr(0, 60);
    // The deck must be an empty object, so that no part of a refused input can be taken for a
    // deck.
    EXPECT_EQ(r.mazo, Json::object()) << t.substr(0, 60);
  }
}

}  // namespace

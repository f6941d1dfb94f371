// The packaged card file against what the rules and the tutorial expect of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/mazos.h"
#include "platform/core/json.h"
#include "platform/core/rng.h"
#include "platform/core/text.h"

namespace {

using platform::Json;
using platform::json::get_arr;
using platform::json::get_bool;
using platform::json::get_int;
using platform::json::get_str;

// Read once and kept until the program ends, so pointers into it stay valid between calls. A file
// that cannot be read or parsed becomes a null Json, which ShapeAndVocabulary reports through its
// is_object check.
const Json& archivo() {
  static const Json j = platform::json::read_file(std::string(LMR_SOURCE_ROOT) + "/data/cartas.json").value_or(Json());
  return j;
}

// The pointer leads into the document held by archivo, so the loop has to go over references: a
// copied element would be gone on return. An unknown id gives nullptr, and callers check for that
// before they dereference.
const Json* buscar(const std::string& id) {
  for (const Json& c : get_arr(archivo(), "cartas"))
    if (get_str(c, "id") == id) return &c;
  return nullptr;
}

// A card may have several effects; one of the wanted type is enough, wherever it stands in the
// list.
bool tiene_tipo_efecto(const Json& c, const std::string& tipo) {
  for (const Json& e : get_arr(c, "efectos"))
    if (get_str(e, "tipo") == tipo) return true;
  return false;
}

// Whether the engine reads an effect of that type as optional (the text asks the player).
bool opcional(const Json& c, const std::string& tipo) {
  // Only effects of the asked type count, so a card can be optional under one type and compulsory
  // under another.
  for (const Json& e : get_arr(c, "efectos")) {
    if (get_str(e, "tipo") != tipo) continue;
    std::string t = platform::utf8_lower(platform::trim(get_str(e, "texto")));
    // rfind with position 0 tests for a prefix, so "puedes" and "puede " count only at the start
    // of the text, while "opcional" counts anywhere. The space after "puede" keeps out "pueden":
    // "Puede robar" is optional, "Pueden robar" is not. Trimming and lowering the text first keeps
    // leading blanks and capitals from hiding the prefix.
    if (t.rfind("puedes", 0) == 0 || t.rfind("puede ", 0) == 0 || t.find("opcional") != std::string::npos) return true;
  }
  return false;
}

// The deck in the file is one list of ids with no version. An id enters the result when its card
// has the flag named by version, so a card with both versions lands in the Basic and in the Élite
// list, and a repeated id is repeated in the result. An id with no card is dropped silently and
// shows up only as a list that is too short.
std::vector<std::string> expandir(const Json& mazo, const char* version) {
  std::vector<std::string> v;
  for (const Json& id : get_arr(mazo, "cards"))
    if (const Json* c = buscar(id.get<std::string>()); c && get_bool(*c, version)) v.push_back(id.get<std::string>());
  return v;
}

// Every card id the rules give behaviour to, with its kind and the effect type its rule runs under
// ("" when the rule is not tied to an effect type).
struct Regla {
  const char* id;
  const char* tipo;
  const char* efecto;
};

// Kept by hand: a card that gains, loses or changes its rule needs its row changed here too. The
// test reads the table row by row against the file, so units without a row are allowed.
const std::vector<Regla> REGLAS = {
    // Adalids.
    {"leonhart", "adalid", "VIC"},
    {"solarion", "adalid", "CMB"},
    {"gorak", "adalid", "VIC"},
    {"glaciar", "adalid", "AUTO"},
    {"pyroclast", "adalid", "VIC"},
    {"rokar", "adalid", "VIC"},
    {"valkar", "adalid", "AUTO"},
    {"marglotar", "adalid", "VIC"},
    {"viperion", "adalid", "CMB"},
    {"thalyria", "adalid", "CMB"},
    // Entry effects.
    {"elara", "unidad", "AUTO"},
    {"marina", "unidad", "AUTO"},
    {"dainiso", "unidad", "AUTO"},
    {"pipwick", "unidad", "AUTO"},
    {"kraivus", "unidad", "AUTO"},
    {"volt", "unidad", "AUTO"},
    {"glimrick", "unidad", "AUTO"},
    {"nyssara", "unidad", "AUTO"},
    {"bati", "unidad", "AUTO"},
    {"floots", "unidad", "AUTO"},
    {"grimor", "unidad", "AUTO"},
    {"aqualis", "unidad", "AUTO"},
    {"kaira", "unidad", "AUTO"},
    {"drakar", "unidad", "AUTO"},
    {"selene", "unidad", "AUTO"},
    {"meaf", "unidad", "AUTO"},
    {"barum", "unidad", "AUTO"},
    {"bjorn", "unidad", "AUTO"},
    {"talina", "unidad", "AUTO"},
    {"kora", "unidad", "AUTO"},
    {"astralion", "unidad", "AUTO"},
    {"yiel", "unidad", "AUTO"},
    {"tamarra", "unidad", "AUTO"},
    {"elowyn", "unidad", "AUTO"},
    {"ibelun", "unidad", "AUTO"},
    {"skerrit", "unidad", "AUTO"},
    {"solenar", "unidad", "AUTO"},
    {"mortimer_vex", "unidad", "AUTO"},
    // Combat effects.
    {"granvar", "unidad", "CMB"},
    {"ealdred", "unidad", "CMB"},
    {"thalron", "unidad", "CMB"},
    {"azuril", "unidad", "CMB"},
    {"valris", "unidad", "CMB"},
    {"nelieri", "unidad", "CMB"},
    {"diana", "unidad", "CMB"},
    {"rhea", "unidad", "CMB"},
    {"veh", "unidad", "CMB"},
    {"barnabus_croak", "unidad", "CMB"},
    {"saer", "unidad", "CMB"},
    {"dromba", "unidad", "CMB"},
    {"kaldrogh", "unidad", "CMB"},
    {"pandrel", "unidad", "CMB"},
    // Victory effects.
    {"anaira", "unidad", "VIC"},
    {"kazi", "unidad", "VIC"},
    {"lyra", "unidad", "VIC"},
    {"willow", "unidad", "VIC"},
    {"ashira", "unidad", "VIC"},
    {"nairus", "unidad", "VIC"},
    {"kaelmar", "unidad", "VIC"},
    {"tao", "unidad", "VIC"},
    {"xir_tre", "unidad", "VIC"},
    {"hadus", "unidad", "VIC"},
    {"celeste", "unidad", "VIC"},
    {"triz", "unidad", "VIC"},
    {"nephert", "unidad", "VIC"},
    {"taorka", "unidad", "VIC"},
    // Defeat and sacrifice effects.
    {"aerinthos", "unidad", "DER"},
    {"dr_flamigato", "unidad", "DER"},
    {"mix", "unidad", "DER"},
    {"embera", "unidad", "DER"},
    {"melthok", "unidad", "DER"},
    {"lena", "unidad", "DER"},
    {"aereon", "unidad", "DER"},
    {"ralya", "unidad", "DER"},
    {"lit", "unidad", "DER"},
    {"azrak", "unidad", "DER"},
    {"venursh", "unidad", "DER"},
    {"cryvaelis", "unidad", "DER"},
    {"araxis", "unidad", "DER"},
    {"nasin", "unidad", "SAC"},
    {"damila", "unidad", "SAC"},
    // Savings, triggers and passive rules.
    {"maelith", "unidad", ""},
    {"char", "unidad", ""},
    {"vaini", "unidad", ""},
    {"yggrael", "unidad", ""},
    {"varkhan", "unidad", ""},
    {"joni", "unidad", ""},
    {"irian", "unidad", ""},
    {"marc", "unidad", ""},
    {"minva", "unidad", ""},
    {"voltharax", "unidad", ""},
    {"meleste", "unidad", ""},
    {"mielena", "unidad", ""},
    {"ferrus", "unidad", ""},
    {"tiango", "unidad", ""},
    {"orbrok", "unidad", ""},
    {"verdanthys", "unidad", ""},
    {"tuyara", "unidad", ""},
    {"liryuun", "unidad", ""},
    {"krust", "unidad", ""},
    {"harlequet", "unidad", ""},
    {"seom", "unidad", ""},
    {"mire", "unidad", ""},
    {"enater", "unidad", ""},
    {"quyen", "unidad", ""},
    {"kael", "unidad", ""},
    {"kaelor", "unidad", ""},
    {"vharuun", "unidad", ""},
    {"ishibu", "unidad", ""},
    {"tyra", "unidad", ""},
    // Domains.
    {"templo_de_luminaria", "dominio", ""},
    {"yunhae", "dominio", ""},
    {"eolith", "dominio", ""},
    {"puerto_de_vorgath", "dominio", ""},
    {"bahia_de_thalessa", "dominio", ""},
    {"campanario_de_velmora", "dominio", ""},
    {"monolitos_de_aurion", "dominio", ""},
    {"orgathar", "dominio", ""},
    {"vaelzhar", "dominio", ""},
    {"gran_bazar_de_sahrazel", "dominio", ""},
    {"fosa_de_los_mil_custodios", "dominio", ""},
    {"nhar_kuun", "dominio", ""},
    {"mandibula_de_korthuul", "dominio", ""},
    {"verdalen", "dominio", ""},
    {"ilvareth", "dominio", ""},
    {"veyrhaal", "dominio", ""},
    {"shenaru", "dominio", ""},
    {"cat_labs", "dominio", ""},
    {"estandartes_del_alba", "dominio", ""},
    {"garganta_de_kharzun", "dominio", ""},
};

// The three assertions at the top end the test when the outer shape is wrong, since every later
// check walks through that shape. Below them the checks are expectations, so one run lists the
// problems of all the cards, each under its id.
TEST(CardFile, ShapeAndVocabulary) {
  ASSERT_TRUE(archivo().is_object()) << "data/cartas.json does not parse";
  ASSERT_TRUE(platform::json::at(archivo(), "cartas").is_array());
  ASSERT_TRUE(platform::json::at(archivo(), "mazos").is_object());
  const std::set<std::string> ideales = {"Ímpetu", "Sabiduría", "Armonía", "Audacia", "Ambición"};
  const std::set<std::string> lugares = {"Elenaria", "Aleria",   "Nyvalis", "Volkris", "Hanterra",
                                         "Cahl'ama", "Ventaris", "Meiras",  "Zelphyd", "Khaeros"};
  const std::set<std::string> clases = {"-",      "Sacerdote",  "Guerrero", "Guardián", "Dragón",
                                        "Pirata", "Explorador", "Bestia",   "Erudito"};
  const std::set<std::string> tipos = {"unidad", "adalid", "dominio"};
  // The empty string is a member here and among the abilities, so an effect may have no type or no
  // ability; the check on texto still requires it to have a text.
  const std::set<std::string> efectos = {"AUTO", "PSV", "CMB", "VIC", "DER", "SAC", ""};
  const std::set<std::string> habilidades = {"Letal",     "Aguante", "Furia", "Sigilo",
                                             "Dominante", "Desafío", "Veloz", ""};
  std::set<std::string> ids;
  // Names are unique only within a kind: a unit and an Adalid may share one, two units may not.
  std::map<std::string, std::set<std::string>> nombres;  // by kind, in their comparison form
  for (const Json& c : get_arr(archivo(), "cartas")) {
    std::string id = get_str(c, "id"), tipo = get_str(c, "tipo");
    SCOPED_TRACE(id);
    EXPECT_FALSE(id.empty());
    // insert reports false when the id is already there, so the second card with the same id is
    // the one that fails.
    EXPECT_TRUE(ids.insert(id).second) << "duplicate id";
    EXPECT_TRUE(tipos.count(tipo));
    // Compared after _norm, so two spellings that it brings to the same form count as one name.
    EXPECT_TRUE(nombres[tipo].insert(Mazos::_norm(get_str(c, "nombre"))).second) << "name not unique in its kind";
    // contains has to come first: reading a missing key of a const Json with [] is undefined, and
    // && skips the read when the key is absent. The key is required of every kind, domains
    // included.
    EXPECT_TRUE(c.contains("fuerza") && c["fuerza"].is_number_integer());
    EXPECT_TRUE(lugares.count(get_str(c, "lugar")));
    EXPECT_TRUE(clases.count(get_str(c, "clase")));
    for (const Json& i : get_arr(c, "ideales")) EXPECT_TRUE(ideales.count(i.get<std::string>())) << i;
    EXPECT_FALSE(get_arr(c, "efectos").empty());
    for (const Json& e : get_arr(c, "efectos")) {
      EXPECT_TRUE(efectos.count(get_str(e, "tipo")));
      EXPECT_TRUE(habilidades.count(get_str(e, "habilidad")));
      EXPECT_FALSE(get_str(e, "texto").empty());
    }
    if (tipo == "unidad") {
      // EveryAdalidHasEnoughCompatibleUnits reads only the first Ideal of a unit and depends on
      // there being exactly one.
      EXPECT_EQ(get_arr(c, "ideales").size(), 1u);
      // Both flags may be set at once; such a unit can be played in either version and shares its
      // name limit between them.
      EXPECT_TRUE(get_bool(c, "basica") || get_bool(c, "elite")) << "a unit needs a version";
    } else {
      // The version flags belong to units alone, which also keeps Adalids and domains out of the
      // lists that expandir builds.
      EXPECT_FALSE(get_bool(c, "basica") || get_bool(c, "elite"));
    }
    if (tipo == "adalid") {
      EXPECT_EQ(get_arr(c, "ideales").size(), 2u);
    }
  }
}

// The Adalids are the champions the avatar crop, the towers and the portrait animations know. Their
// Ideal pairs are all different, so every Ideal belongs to four of them.
TEST(CardFile, AdalidsAreTheTenChampionsWithDistinctIdealPairs) {
  const std::set<std::string> campeones = {"glaciar",  "gorak",    "leonhart", "marglotar", "pyroclast",
                                           "rokar",    "solarion", "thalyria", "valkar",    "viperion"};
  std::set<std::string> adalides;
  // A set of sets ignores the order inside a pair, so the same two Ideals written the other way
  // round still count as taken.
  std::set<std::set<std::string>> pares;
  std::map<std::string, int> por_ideal;
  for (const Json& c : get_arr(archivo(), "cartas")) {
    if (get_str(c, "tipo") != "adalid") continue;
    SCOPED_TRACE(get_str(c, "id"));
    adalides.insert(get_str(c, "id"));
    std::set<std::string> par;
    for (const Json& i : get_arr(c, "ideales")) {
      par.insert(i.get<std::string>());
      ++por_ideal[i.get<std::string>()];
    }
    // The list length alone would accept the same Ideal written twice; in a set the repeat
    // collapses to size 1 and fails.
    EXPECT_EQ(par.size(), 2u);
    EXPECT_TRUE(pares.insert(par).second) << "Ideal pair already taken";
  }
  EXPECT_EQ(adalides, campeones);
  EXPECT_EQ(por_ideal.size(), 5u);
  // Five Ideals form 5 * 4 / 2 = 10 pairs, one for each Adalid. Ten pairs hold 20 places, and 20 /
  // 5 gives 4 Adalids for each Ideal.
  for (const auto& [ideal, n] : por_ideal) EXPECT_EQ(n, 4) << ideal;
}

TEST(CardFile, EveryRuleCodedCardIsThereWithItsKindAndEffect) {
  for (const Regla& r : REGLAS) {
    SCOPED_TRACE(r.id);
    const Json* c = buscar(r.id);
    // The lines below dereference c, so a missing card ends the whole test here and the rows after
    // it are not examined.
    ASSERT_NE(c, nullptr) << "missing";
    EXPECT_EQ(get_str(*c, "tipo"), r.tipo);
    // True when the string is not empty; rows without an effect type are checked only for presence
    // and kind.
    if (*r.efecto) {
      EXPECT_TRUE(tiene_tipo_efecto(*c, r.efecto)) << "needs an effect of type " << r.efecto;
    }
  }
  // Whatever is neither an Adalid nor a domain is counted as a unit; ShapeAndVocabulary is what
  // limits the kinds to three.
  int adalides = 0, dominios = 0, unidades = 0;
  for (const Json& c : get_arr(archivo(), "cartas")) {
    std::string t = get_str(c, "tipo");
    (t == "adalid" ? adalides : t == "dominio" ? dominios : unidades)++;
  }
  // 10 and 20 are also the numbers of Adalid and domain rows in REGLAS. As each row was found
  // above, a new Adalid or domain breaks the count until it is dealt with here, while units have
  // only a lower bound and can grow freely.
  EXPECT_EQ(adalides, 10);
  EXPECT_EQ(dominios, 20);
  EXPECT_GE(unidades, 100);
}

// The engine asks before an optional effect; the cards that ask their own question must not be
// optional by their text, or the player would be asked twice.
TEST(CardFile, OptionalTextsAndDomainsForBothPlayers) {
  // Both sets are compared whole, so a card that enters by a change of wording fails just like one
  // that drops out.
  std::set<std::string> opcionales, ambos;
  for (const Json& c : get_arr(archivo(), "cartas")) {
    // Entries join the id and the type, as in "barum AUTO", because the same card can have effects
    // of several types. Solarion is listed for VIC although its row in REGLAS names CMB.
    for (const char* t : {"AUTO", "CMB", "VIC", "DER"})
      if (opcional(c, t)) opcionales.insert(get_str(c, "id") + " " + t);
    // Placed after the optional check on purpose of order: that check covers every kind, the one
    // below only domains.
    if (get_str(c, "tipo") != "dominio") continue;
    std::string texto;
    for (const Json& e : get_arr(c, "efectos")) {
      // The texts of all effects are joined, so the phrase may stand in any of them. Lowering them
      // lets "Ambos jugadores" at the start of a sentence match, and the added space keeps the
      // last word of one text from running into the next.
      texto += platform::utf8_lower(get_str(e, "texto"));
      texto += ' ';
    }
    if (texto.find("ambos jugadores") != std::string::npos || texto.find("ambos campos") != std::string::npos)
      ambos.insert(get_str(c, "id"));
  }
  EXPECT_EQ(opcionales, (std::set<std::string>{"barum AUTO", "glimrick AUTO", "kora AUTO", "meaf AUTO",
                                               "mortimer_vex AUTO", "solarion VIC"}));
  EXPECT_EQ(ambos, (std::set<std::string>{"monolitos_de_aurion", "nhar_kuun", "shenaru"}));
}

// Rebuilds each starter deck in the form Mazos works with, then applies the deck editor's own
// checks to it, so the packaged decks answer to the same rules as a player's.
TEST(CardFile, StarterDecksAreCompleteAndKeepToTheirIdeals) {
  for (const auto& [nombre, adalid, dominio] :
       {std::tuple{"Alba", "leonhart", "templo_de_luminaria"}, std::tuple{"Crepúsculo", "solarion", "yunhae"}}) {
    SCOPED_TRACE(nombre);
    const Json& m = platform::json::at(platform::json::at(archivo(), "mazos"), nombre);
    ASSERT_TRUE(m.is_object());
    EXPECT_EQ(get_str(m, "adalid"), adalid);
    EXPECT_EQ(get_str(m, "dominio"), dominio);
    // The file has a single "cards" list while Mazos expects separate Basic and Élite lists, so
    // the same ids are expanded twice, once for each version.
    Json mazo = {{"nombre", nombre},
                 {"adalid", adalid},
                 {"dominio", dominio},
                 {"basicas", expandir(m, "basica")},
                 {"elites", expandir(m, "elite")}};
    EXPECT_EQ(mazo["basicas"].size(), 14u);
    EXPECT_EQ(mazo["elites"].size(), 14u);
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(Mazos::avisos(mazo).empty()) << Mazos::avisos(mazo).front();
    for (const Json& id : get_arr(m, "cards")) {
      std::string s = id.get<std::string>();
      // Three limits apply to a name: its Basic copies and its Élite copies each stay within
      // MAX_CATEGORIA, and the two together within MAX_NOMBRE. The sum needs its own check because
      // both categories can be within bounds while the total is not.
      EXPECT_LE(Mazos::copias(mazo, s, "Básica"), Mazos::MAX_CATEGORIA) << s;
      EXPECT_LE(Mazos::copias(mazo, s, "Élite"), Mazos::MAX_CATEGORIA) << s;
      EXPECT_LE(Mazos::copias(mazo, s, "Básica") + Mazos::copias(mazo, s, "Élite"), Mazos::MAX_NOMBRE) << s;
    }
  }
}

// The guided first match deals fixed cards and relies on their versions and strengths.
TEST(CardFile, TutorialCards) {
  struct Fija {
    const char* id;
    const char* mazo;
    const char* version;  // "basica", "elite", or the kind for an Adalid or a domain
    int fuerza;           // -1: not fixed by the lessons
  };
  // An id appears twice when the lessons need both versions, as with Mire, Anaira and Thalron. The
  // fixed strengths belong to cards that fight in the lessons: Ealdred's 7 stands above Lyra's 5
  // and Thalron's 6, and the guided match expects him to defeat both.
  const std::vector<Fija> fijas = {
      {"ealdred", "Alba", "basica", 7},        {"kael", "Alba", "basica", -1},
      {"anaira", "Alba", "basica", -1},        {"orbrok", "Alba", "basica", -1},
      {"granvar", "Alba", "elite", 3},         {"elara", "Alba", "basica", -1},
      {"mire", "Alba", "basica", -1},          {"marina", "Alba", "basica", -1},
      {"enater", "Alba", "basica", -1},        {"ishibu", "Alba", "elite", -1},
      {"kaelor", "Alba", "elite", -1},         {"mire", "Alba", "elite", -1},
      {"anaira", "Alba", "elite", -1},         {"kraivus", "Alba", "basica", -1},
      {"dainiso", "Alba", "elite", -1},        {"lyra", "Crepúsculo", "basica", 5},
      {"floots", "Crepúsculo", "basica", 3},   {"thalron", "Crepúsculo", "basica", 6},
      {"willow", "Crepúsculo", "basica", -1},  {"mix", "Crepúsculo", "basica", -1},
      {"ashira", "Crepúsculo", "basica", -1},  {"aerinthos", "Crepúsculo", "elite", -1},
      {"nairus", "Crepúsculo", "elite", -1},   {"grimor", "Crepúsculo", "basica", -1},
      {"volt", "Crepúsculo", "elite", -1},     {"azuril", "Crepúsculo", "basica", -1},
      {"glimrick", "Crepúsculo", "elite", -1}, {"thalron", "Crepúsculo", "elite", -1},
  };
  for (const Fija& f : fijas) {
    SCOPED_TRACE(std::string(f.id) + " " + f.version);
    const Json* c = buscar(f.id);
    ASSERT_NE(c, nullptr);
    // version doubles as the name of the flag in the card, so the row's text goes straight into
    // the lookup.
    EXPECT_TRUE(get_bool(*c, f.version));
    if (f.fuerza >= 0) {
      EXPECT_EQ(get_int(*c, "fuerza"), f.fuerza);
    }
    // Having the version is not enough: the card must also be in the starter deck the row names,
    // and expanding by that version checks the two together.
    std::vector<std::string> en_mazo =
        expandir(platform::json::at(platform::json::at(archivo(), "mazos"), f.mazo), f.version);
    EXPECT_NE(std::find(en_mazo.begin(), en_mazo.end(), f.id), en_mazo.end()) << "not in " << f.mazo;
  }
  // Granvar's Elite copy attacks at once; Ealdred has no entry effect, so Thalron only silences it.
  EXPECT_EQ(get_str(get_arr(*buscar("granvar"), "efectos")[0], "habilidad"), "Veloz");
  // Granvar and Ealdred are both rows of fijas, so the loop has already ended the test if either
  // is missing; without those rows these dereferences would need their own check.
  EXPECT_FALSE(tiene_tipo_efecto(*buscar("ealdred"), "AUTO"));
}

// A random deck for any Adalid must fill both lists under the editor's copy limits.
TEST(CardFile, EveryAdalidHasEnoughCompatibleUnits) {
  for (const Json& a : get_arr(archivo(), "cartas")) {
    if (get_str(a, "tipo") != "adalid") continue;
    SCOPED_TRACE(get_str(a, "id"));
    std::set<std::string> permitidos;
    for (const Json& i : get_arr(a, "ideales")) permitidos.insert(i.get<std::string>());
    int basicas = 0, elites_seguras = 0;
    for (const Json& c : get_arr(archivo(), "cartas")) {
      // The kind is tested first, so ideales[0] is read only for units, which have exactly one
      // Ideal.
      if (get_str(c, "tipo") != "unidad" || !permitidos.count(get_arr(c, "ideales")[0].get<std::string>())) continue;
      bool b = get_bool(c, "basica"), e = get_bool(c, "elite");
      basicas += b;
      // Counts the Élite copies that remain possible even if every Basic slot of the name is used.
      // A unit with both versions adds 1, an Élite-only unit adds 2 and a Basic-only unit adds 0,
      // so three Élite-only units and eight with both versions give 3 * 2 + 8 = 14.
      elites_seguras += e ? (b ? 1 : 2) : 0;  // two Basic copies leave room for one Elite copy
    }
    // Each compatible Basic unit can fill up to MAX_CATEGORIA places, so the product is the
    // largest Basic list this Adalid can have.
    EXPECT_GE(basicas * Mazos::MAX_CATEGORIA, Mazos::BASICAS);
    EXPECT_GE(elites_seguras, Mazos::ELITES);
  }
}

TEST(CardFile, RandomDecksForEveryAdalidAreComplete) {
  // The card lists in Mazos are shared by the whole program, so they are loaded afresh before
  // lista_adalides sets the loop's limit.
  Mazos::recargar();
  ASSERT_TRUE(Mazos::cargado());
  std::set<std::string> vistos;
  // Stops as soon as every Adalid has come up. The bound of 2000 seeds ends the search if one is
  // never drawn, and the count after the loop then fails. Fixed seeds make each run examine the
  // same decks.
  for (std::uint64_t seed = 1; seed <= 2000 && vistos.size() < Mazos::lista_adalides().size(); ++seed) {
    platform::Rng rng(seed);
    Json m = Mazos::aleatorio(rng);
    // Only the first deck drawn for each Adalid is examined; later ones are skipped before the
    // checks.
    if (!vistos.insert(get_str(m, "adalid")).second) continue;
    SCOPED_TRACE(get_str(m, "adalid"));
    EXPECT_EQ(get_arr(m, "basicas").size(), 14u);
    EXPECT_EQ(get_arr(m, "elites").size(), 14u);
    EXPECT_TRUE(Mazos::valido(m)) << m.dump();
  }
  EXPECT_EQ(vistos.size(), 10u);
}

}  // namespace

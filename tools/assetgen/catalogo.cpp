/*
 * Turns the text of the JSON data files into plain structs and serves the fixed names, colours and
 * loop points that the picture and sound makers go through. The three readers work alike: parse
 * without exceptions, give an empty list if the expected top-level array is not there, and pass
 * over entries that lack their key string. The fixed lists are function-local statics, built on
 * the first call and never changed, so references and pointers into them stay valid. The lookups
 * by name compare whole strings, accents included.
 */
#include "catalogo.h"

#include <nlohmann/json.hpp>

namespace assetgen {

using Json = nlohmann::json;

// The type decides before the flags: an "adalid" gives {"a"} and a "dominio" {"d"} even if basica
// or elite is set. Other cards get "b", "e" or both in that order, and a card with neither flag
// still gets "b", so the result is never empty.
std::vector<std::string> Carta::sufijos() const {
  if (es_adalid()) return {"a"};
  if (es_dominio()) return {"d"};
  std::vector<std::string> v;
  if (basica) v.push_back("b");
  if (elite) v.push_back("e");
  if (v.empty()) v.push_back("b");
  return v;
}

namespace {
// A missing key and a value that is not a string both give "", which lets the readers test for a
// usable id with a single empty() check instead of catching type errors.
std::string texto(const Json& j, const char* k) {
  auto it = j.find(k);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}
}  // namespace

std::vector<Carta> leer_cartas(const std::string& s) {
  std::vector<Carta> v;
  // With exceptions turned off, malformed text yields a discarded value. That value is not an
  // object, so the next test returns the empty list. The contains() test must come before
  // j["cartas"], because operator[] on a non-const object would insert a missing key.
  Json j = Json::parse(s, nullptr, false);
  if (!j.is_object() || !j.contains("cartas") || !j["cartas"].is_array()) return v;
  int n = 0;
  for (const Json& c : j["cartas"]) {
    if (!c.is_object() || texto(c, "id").empty()) continue;
    Carta k;
    k.id = texto(c, "id");
    k.nombre = texto(c, "nombre");
    k.tipo = texto(c, "tipo");
    k.lugar = texto(c, "lugar");
    k.clase = texto(c, "clase");
    k.fuerza = c.value("fuerza", 0);
    if (c.contains("ideales") && c["ideales"].is_array())
      for (const Json& i : c["ideales"])
        if (i.is_string()) k.ideales.push_back(i.get<std::string>());
    k.basica = c.value("basica", false);
    k.elite = c.value("elite", false);
    // The braces fill Efecto by position (tipo, habilidad, texto). All three are strings, so
    // reordering the struct's fields would swap their contents without a compile error.
    if (c.contains("efectos") && c["efectos"].is_array())
      for (const Json& e : c["efectos"])
        if (e.is_object()) k.efectos.push_back({texto(e, "tipo"), texto(e, "habilidad"), texto(e, "texto")});
    // The counter moves on accepted entries alone, so numbers have no gaps: a valid, an invalid
    // and a valid entry give 1 and 2. Putting a card in the middle of the file renumbers those
    // after it.
    k.numero = ++n;
    v.push_back(std::move(k));
  }
  return v;
}

// Keeps the order of the file and does not remove repeats: a leader named by two towers appears
// twice.
std::vector<std::string> leer_torres(const std::string& s) {
  std::vector<std::string> v;
  Json j = Json::parse(s, nullptr, false);
  if (!j.is_object() || !j.contains("torres") || !j["torres"].is_array()) return v;
  for (const Json& t : j["torres"])
    if (t.is_object() && !texto(t, "adalid").empty()) v.push_back(texto(t, "adalid"));
  return v;
}

// As with the effects of a card, the fields are filled by position, so the order here must follow
// the one in Pegatina. The id is the one field that must be present; the others may be empty.
std::vector<Pegatina> leer_pegatinas(const std::string& s) {
  std::vector<Pegatina> v;
  Json j = Json::parse(s, nullptr, false);
  if (!j.is_object() || !j.contains("pegatinas") || !j["pegatinas"].is_array()) return v;
  for (const Json& p : j["pegatinas"])
    if (p.is_object() && !texto(p, "id").empty())
      v.push_back({texto(p, "id"), texto(p, "nombre"), texto(p, "adalid"), texto(p, "tono"), texto(p, "expresa")});
  return v;
}

// Columns follow the fields of Ideal: name, key, palette colour, then the light, main and dark
// effect colours. The order of the rows also sets the order of the generated names in SONIDOS().
const std::vector<Ideal>& IDEALES() {
  static const std::vector<Ideal> v = {
      {"Ímpetu", "impetu", hex("#d6403a"), hex("#ffb347"), hex("#ff4a1c"), hex("#5a0a02")},
      {"Sabiduría", "sabiduria", hex("#3f7fe0"), hex("#bfe6ff"), hex("#4f8dff"), hex("#14206e")},
      {"Armonía", "armonia", hex("#3fae5a"), hex("#d9ffb0"), hex("#49c95a"), hex("#0f4a1e")},
      {"Audacia", "audacia", hex("#e7c33c"), hex("#fffbd0"), hex("#ffd43a"), hex("#8a5a00")},
      {"Ambición", "ambicion", hex("#9a4fd6"), hex("#e2b6ff"), hex("#9a3fe0"), hex("#1c0630")},
  };
  return v;
}

// The comparison is exact, so "Impetu" without its accent gives null. Callers have to allow for
// null. The pointer leads into the static table and must not be freed.
const Ideal* ideal(const std::string& nombre) {
  for (const Ideal& i : IDEALES())
    if (i.nombre == nombre) return &i;
  return nullptr;
}

const std::vector<std::string>& DORSOS() {
  static const std::vector<std::string> v = {"clasico",      "alba",    "crepusculo", "original",
                                             "primer_dorso", "virtual", "dia_noche",  "dos_auras",
                                             "quelms",       "eclipse", "alianzas"};
  return v;
}
const std::vector<std::string>& PLAYMATS() {
  static const std::vector<std::string> v = {"clasico", "alba", "crepusculo", "quelm"};
  return v;
}
const std::vector<std::string>& TEMAS_MESA() {
  static const std::vector<std::string> v = {"praderas", "desierto", "bahia", "bosque"};
  return v;
}
const std::vector<std::string>& AVATARES() {
  static const std::vector<std::string> v = {"leonhart", "solarion", "rosa", "espadas", "dragon", "dorso"};
  return v;
}
// Names are in byte order, where '_' sorts before letters, hence "c_a_t_labs" ahead of
// "campanario_de_velmora". Some spellings differ from the landmark table in escena.cpp, which has
// "cat_labs", so the two cannot be matched by name.
const std::vector<std::string>& FONDOS_MENU() {
  static const std::vector<std::string> v = {"a",
                                             "b",
                                             "bahia_de_thalessa",
                                             "c_a_t_labs",
                                             "campanario_de_velmora",
                                             "e",
                                             "eolith",
                                             "estandartes_del_alba",
                                             "f",
                                             "fosa_de_los_mil_custodios",
                                             "g",
                                             "garganta_de_kharzun",
                                             "gran_bazar_de_sahrazel",
                                             "h",
                                             "i",
                                             "ilvareth",
                                             "j",
                                             "k",
                                             "l",
                                             "m",
                                             "mandibula_de_kor_thuul",
                                             "monolitos_de_aurion",
                                             "orgathar",
                                             "p",
                                             "puerto_de_vorgath",
                                             "q",
                                             "s",
                                             "templo_de_luminaria",
                                             "verdalen",
                                             "yunhae"};
  return v;
}
const std::vector<std::string>& HABILIDADES() {
  static const std::vector<std::string> v = {"veloz", "furia", "dominante", "desafio", "sigilo", "letal", "aguante"};
  return v;
}
const std::vector<std::string>& ICONOS_UI() {
  static const std::vector<std::string> v = {"ajustes",
                                             "reacciones",
                                             "chat",
                                             "historial",
                                             "clasificatoria",
                                             "novedades",
                                             "sobres",
                                             "torres",
                                             "salas",
                                             "discord",
                                             "web",
                                             "tutorial",
                                             "manual",
                                             "glifo_salas",
                                             "glifo_perfil",
                                             "glifo_torres",
                                             "glifo_sobres",
                                             "glifo_ajustes",
                                             "glifo_coleccion",
                                             "glifo_mazos",
                                             "glifo_misiones",
                                             "glifo_novedades",
                                             "glifo_chat"};
  return v;
}
const std::vector<std::string>& SONIDOS() {
  // Built by a lambda run once, because part of the list is computed: 38 fixed ids, then 3
  // prefixes times 5 Ideals, 53 in all.
  static const std::vector<std::string> v = [] {
    std::vector<std::string> s = {
        "ui_click",      "hover",        "chime",        "card_draw",   "card_play",  "shuffle",      "clash",
        "hit",           "card_dust",    "dominio",      "turn",        "day",        "night",        "buff",
        "curse",         "shield",       "desafio",      "furia",       "veloz",      "victory",      "defeat",
        "victory_sting", "defeat_sting", "dice",         "match_found", "pegatina",   "sobre_rasgar", "sobre_rara",
        "sobre_voltear", "frase",        "latido",       "ficha_cae1",  "ficha_cae2", "carta_cae1",   "carta_cae2",
        "carta_cae3",    "ficha_foil",   "ficha_levanta"};
    // The outer loop is the event, so the result runs "entra_impetu", "entra_sabiduria" and so on
    // before the first "golpe_". An Ideal added to the table gets its three sound ids here without
    // further change.
    for (const char* f : {"entra_", "golpe_", "muere_"})
      for (const Ideal& i : IDEALES()) s.push_back(f + i.clave);
    return s;
  }();
  return v;
}
const std::vector<std::string>& MUSICA() {
  static const std::vector<std::string> v = {"menu", "batalla_1", "batalla_2", "batalla_3", "batalla_4", "batalla_5"};
  return v;
}
// The tracks of MUSICA() are matched one by one, so a track added there needs a branch here too;
// otherwise it returns 0 and counts as having no loop point.
double bucle_musica(const std::string& p) {
  if (p == "menu") return 4;
  if (p == "batalla_1" || p == "batalla_2") return 8;
  if (p == "batalla_3" || p == "batalla_4" || p == "batalla_5") return 4;
  return 0;
}
const std::vector<std::string>& ARTES_MISION() {
  static const std::vector<std::string> v = {"leonhart_alba", "solarion_crepusculo"};
  return v;
}
// Matched on the exact spelling, apostrophe included. A misspelt place raises no error: it
// silently gets the backdrop, tint and particles of VALLE.
Region region_de(const std::string& l) {
  if (l == "Elenaria") return Region::REINO;
  if (l == "Ventaris") return Region::CIELOS;
  if (l == "Zelphyd") return Region::SELVA;
  if (l == "Nyvalis") return Region::HIELO;
  if (l == "Volkris") return Region::VOLCAN;
  if (l == "Khaeros") return Region::RUINAS;
  if (l == "Cahl'ama") return Region::DESIERTO;
  if (l == "Meiras") return Region::MAR;
  if (l == "Hanterra") return Region::ALTIPLANO;
  return Region::VALLE;  // Aleria and any place not yet named
}

}  // namespace assetgen

/*
 * Assembles the pieces of a bot's identity by random draws from the fixed lists below and from the
 * card catalogue. The catalogue is reached through one shared table of three function pointers,
 * filled at first use with either the engine's functions or small ones that read the card file.
 * poner_catalogo swaps entries of that table, so it affects only the profiles and decks drawn
 * after it. mazo works down a chain: a tower deck if asked for, then a starter or random deck, and
 * finally the card back and playmat that go on whichever was chosen.
 */
#include "engine/personas.h"

#include <algorithm>

#include "platform/core/paths.h"
#include "platform/core/rng.h"
#include "platform/core/text.h"

#if !defined(LMR_PERSONAS_SOLO) && __has_include("engine/mazos.h")
#include "engine/mazos.h"
// Selects which of two sets of the same three functions is compiled. Both sets must keep identical
// signatures, because the default table in catalogo() takes their addresses.
#define LMR_PERSONAS_CON_MAZOS 1
#endif

namespace bots {

using platform::json::get_arr;
using platform::json::get_str;

const std::vector<std::string> NOMBRES = {
    "Nico",      "Lu_93",      "Maxi",     "Valen.tcg", "xSofi",    "Tomi_gg",  "Juanpi",   "Rocio88",  "Fede.K",
    "Agus_live", "Mati22",     "Cami.rs",  "Dante_ok",  "Lola",     "Bruno_7",  "Ivo.exe",  "Meli_x",   "Santi99",
    "Pau",       "Gonza_tk",   "Nahue",    "Flor.mp",   "Leo_ar",   "Tati01",   "Rami.gg",  "Caro_zz",  "Benja",
    "Mica_77",   "Franco.dev", "Juli_ok",  "Ema",       "Vicky.lu", "Seba_44",  "Abril",    "Lucho_fx", "Belu.tv",
    "Joaco_12",  "Anto",       "Pipe_gg",  "Male.xo",   "Toto",     "Cata_98",  "Ulises.k", "Nati_pp",  "Gero",
    "Sol_21",    "Iñaki",      "Rena.to",  "Kevo_3",    "Ailu",     "Marto.vr", "Pili_55",  "Checo",    "Luz_mx",
    "Tino.gg",   "Dani_rd",    "Yami",     "Facu_0",    "Ori.bx",   "Mora_66",  "Lauti",    "Ceci.tcg", "Gabo_ar",
    "Ines",      "Pancho.z",   "Zoe_11",   "Thiago_x",  "Vale.99",  "Rodri",    "Juani_ch", "Momo.gg",  "Simon_8",
    "Eli.rs",    "Mauri",      "Ro_sk",    "Bauti.10",  "Kiara_m",  "Nacho",    "Fran.lu",  "Wal_2",    "Emi.ok",
    "Lara_tk",   "Quimi",      "Chiara.x", "Beto_91",   "Tefi",     "Ale.gg"};
const std::vector<std::string> AVATARES = {"leonhart", "solarion", "rosa", "espadas", "dragon", "dorso"};
const std::vector<std::string> TITULOS = {"",
                                          "",
                                          "Aprendiz de Lumarest",
                                          "Domador de Ideales",
                                          "Guardián del Alba",
                                          "Heraldo del Crepúsculo",
                                          "Tester Fundador"};
// A repeated entry is a weight: "clasico" comes up in 2 of 5 draws here, and in 2 of 8 among the
// card backs below.
const std::vector<std::string> PLAYMATS = {"clasico", "clasico", "alba", "crepusculo", "quelm"};
const std::vector<std::string> DORSOS = {"clasico",  "clasico", "alba",      "crepusculo",
                                         "original", "virtual", "dia_noche", "quelms"};
const std::vector<std::string> FRASES_INICIO = {"¡Hola!", "¡Buena suerte!", "¡Suerte!", "¡Hola! ¡Buena suerte!"};
const std::vector<std::string> FRASES_FIN_GANA = {"¡Bien jugado!", "GG", "¡Buena partida!"};
const std::vector<std::string> FRASES_FIN_PIERDE = {"¡Bien jugado!", "GG", "¡Nada mal!", "Respeto."};

namespace {

platform::Rng& rng() {
  return platform::global_rng();
}

// Uniform pick, returned as a reference into the vector. The vector must not be empty and must
// outlive the reference; lists that come from the catalogue are therefore tested for emptiness
// before the call.
template <typename T>
const T& uno(const std::vector<T>& v) {
  return v[rng().below(v.size())];
}

#ifdef LMR_PERSONAS_CON_MAZOS
std::vector<std::string> adalides_motor() {
  return Mazos::lista_adalides();
}
std::string nombre_motor(const std::string& id) {
  return get_str(Mazos::carta(id), "nombre");
}
Json aleatorio_motor() {
  return Mazos::aleatorio(rng());
}
#else
// Without the engine's catalogue: the Adalids and names straight from the card file.
Json leer_cartas() {
  // A card file that is absent or does not parse becomes an empty object, so callers find no cards
  // and need no error path.
  auto t = platform::paths::read_resource("data/cartas.json");
  auto j = t ? platform::json::parse(*t) : std::nullopt;
  return j ? *j : Json::object();
}
std::vector<std::string> adalides_motor() {
  std::vector<std::string> v;
  const Json cartas = leer_cartas();
  for (const Json& c : get_arr(cartas, "cartas"))
    if (get_str(c, "tipo") == "adalid") v.push_back(get_str(c, "id"));
  return v;
}
std::string nombre_motor(const std::string& id) {
  const Json cartas = leer_cartas();
  for (const Json& c : get_arr(cartas, "cartas"))
    if (get_str(c, "id") == id) return get_str(c, "nombre");
  return "";
}
// Gives only a leader and a name; both card lists stay empty, since the deck rules live in the
// engine's catalogue.
Json aleatorio_motor() {
  auto a = adalides_motor();
  std::string adalid = a.empty() ? "" : uno(a);
  return {{"nombre", "Mazo de " + nombre_motor(adalid)},
          {"adalid", adalid},
          {"dominio", ""},
          {"basicas", Json::array()},
          {"elites", Json::array()}};
}
#endif

Catalogo& catalogo() {
  // A function-local static is built on the first call, so the table is ready however early
  // another unit calls poner_catalogo.
  static Catalogo c{adalides_motor, nombre_motor, aleatorio_motor};
  return c;
}

// Shows the id itself when the catalogue has no name for the card.
std::string nombre_carta(const std::string& id) {
  std::string n = catalogo().nombre_carta(id);
  return n.empty() ? id : n;
}

// Null means "no tower deck" and sends mazo() on to its other choices. That covers an unreadable
// file, an empty tower list and a drawn tower whose deck has no "basicas".
Json mazo_de_torre() {
  auto t = platform::paths::read_resource("data/torres.json");
  auto j = t ? platform::json::parse(*t) : std::nullopt;
  if (!j) return nullptr;
  const Json& torres = get_arr(*j, "torres");
  if (torres.empty()) return nullptr;
  const Json& entrada = torres[rng().below(torres.size())];
  const Json& m = platform::json::get_obj(entrada, "mazo");
  if (!m.contains("basicas")) return nullptr;
  // The deck's own leader wins; the tower's is the default when the deck names none.
  std::string adalid = get_str(m, "adalid", get_str(entrada, "adalid"));
  return {{"nombre", platform::fmt("Mazo de %s", {nombre_carta(adalid)})},
          {"adalid", adalid},
          {"dominio", get_str(m, "dominio")},
          {"basicas", get_arr(m, "basicas")},
          {"elites", get_arr(m, "elites")}};
}

}  // namespace

void poner_catalogo(const Catalogo& c) {
  Catalogo& actual = catalogo();
  // Null members keep the current function, so a caller may replace just one of the three.
  if (c.adalides) actual.adalides = c.adalides;
  if (c.nombre_carta) actual.nombre_carta = c.nombre_carta;
  if (c.aleatorio) actual.aleatorio = c.aleatorio;
}

std::string nombre(const std::vector<std::string>& tomados) {
  auto tomado = [&](const std::string& n) { return std::find(tomados.begin(), tomados.end(), n) != tomados.end(); };
  // Draws may repeat, and the limit ends the search even when all names are taken. The last resort
  // then joins a name and a number, such as "Lola" and 42 into "Lola42".
  for (int i = 0; i < 30; ++i) {
    const std::string& n = uno(NOMBRES);
    if (!tomado(n)) return n;
  }
  return uno(NOMBRES) + std::to_string(rng().randi_range(1, 99));
}

Json perfil() {
  std::string avatar = uno(AVATARES);
  if (rng().chance(0.5)) {
    auto a = catalogo().adalides();
    // A leader's card id replaces the first avatar; with no leaders known, that first draw stands.
    if (!a.empty()) avatar = uno(a);
  }
  return {{"avatar", avatar}, {"titulo", uno(TITULOS)}, {"marco", rng().chance(0.3) ? "fundador" : "clasico"}};
}

Json mazo(bool dificil) {
  // An easy bot starts from a null record, the same state as a failed tower draw, so both share
  // the branch below.
  Json m = dificil ? mazo_de_torre() : Json();
  if (m.is_null()) {
    // A starter deck is sent by name alone with "fijo" set, without card lists. Each of the two
    // names has a chance of 0.35 x 0.5 = 0.175.
    if (rng().chance(0.35)) {
      m = {{"nombre", rng().chance(0.5) ? "Alba" : "Crepúsculo"}, {"fijo", true}};
    } else {
      Json a = catalogo().aleatorio();
      m = {{"nombre", get_str(a, "nombre")},
           {"adalid", get_str(a, "adalid")},
           {"dominio", get_str(a, "dominio")},
           {"basicas", get_arr(a, "basicas")},
           {"elites", get_arr(a, "elites")}};
    }
  }
  m["dorso"] = uno(DORSOS);
  std::string playmat = uno(PLAYMATS);
  // Falls back to "clasico" when the drawn playmat's image is not packaged; "clasico" itself needs
  // no such image.
  if (playmat != "clasico" && !platform::paths::resource_exists("assets/mesa/playmats/" + playmat + ".webp"))
    playmat = "clasico";
  m["playmat"] = {{"id", playmat}};
  return m;
}

}  // namespace bots

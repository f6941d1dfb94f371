/*
 * Keeps one profile record per tower, which `estado` creates and repairs on access. `empezar` ties
 * a deck to a run, `registrar` takes each match result, pays the floor and moves the run, and
 * `desbloqueada` reads the floors paid in the tower before. A non-empty `mazo` marks a run in
 * progress, while difficulty, life and prize follow from the floor number alone.
 */
#include "player_data/torres.h"

#include <algorithm>

#include "platform/core/paths.h"
#include "platform/core/rng.h"
#include "platform/core/text.h"
#include "player_data/cartas.h"
#include "player_data/coleccion.h"
#include "player_data/perfil.h"

namespace Torres {

using platform::json::get_arr;
using platform::json::get_int;
using platform::json::get_str;

// Order matters: each tower after the first is opened by the one before it.
const std::vector<std::string> ORDEN = {"marglotar", "rokar",    "valkar",  "pyroclast",
                                        "thalyria",  "viperion", "glaciar", "gorak"};
std::string activa;

namespace {
Json& cache_mazos() {
  static Json c;  // null until the file was read
  return c;
}
}  // namespace

const Json& mazos_archivo() {
  Json& c = cache_mazos();
  if (c.is_null()) {
    auto texto = platform::paths::read_resource("data/torres.json");
    if (!texto) {
      static const Json vacio = Json::object();
      return vacio;  // looked for again at the next request
    }
    // Set before parsing, so a file that doesn't parse leaves an empty set and isn't read again.
    c = Json::object();
    auto j = platform::json::parse(*texto);
    if (j)
      for (const Json& t : get_arr(*j, "torres"))
        if (auto a = get_str(t, "adalid"); !a.empty() && t.contains("mazo") && t["mazo"].is_object()) c[a] = t["mazo"];
  }
  return c;
}

void reiniciar_para_pruebas() {
  cache_mazos() = nullptr;
  activa.clear();
}

std::string nombre(const std::string& adalid) {
  return platform::trf("Torre de %s", {Cartas::nombre(adalid)});
}

Json mazo_ia(const std::string& adalid) {
  const Json& m = mazos_archivo();
  Json mazo;
  if (m.contains(adalid)) {
    mazo = m[adalid];
  } else {
    // A tower with no deck in the file gets a random one, with its `adalid` replaced by the
    // tower's own.
    mazo = Cartas::aleatorio(platform::global_rng());
    mazo["adalid"] = adalid;
  }
  mazo["nombre"] = nombre(adalid);
  return mazo;
}

// Floor 1 gives 0, floors 2 to 4 give 1, 5 to 7 give 2 and 8 gives 3.
int grado(int piso) {
  return piso <= 1 ? 0 : piso <= 4 ? 1 : piso <= 7 ? 2 : 3;
}
int nivel(int piso) {
  // Capped at 2, so floor 8 shares the level of 5 to 7 but has its own name and more life.
  return std::min(grado(piso), 2);
}
int vida_ia(int piso) {
  return piso >= PISOS ? VIDA_ULTIMO : 10;
}
std::string nombre_nivel(int piso) {
  static const char* n[4] = {"Fácil", "Normal", "Difícil", "Muy difícil"};
  return n[grado(piso)];
}

Json premio(const std::string&, int piso) {
  // Floors 5 and 8 are settled first, which leaves the 200 Auras to 6 and 7.
  if (piso == PISO_DESBLOQUEO) return {{"tipo", "adalid"}, {"n", 1}};
  if (piso >= PISOS) return {{"tipo", "arte"}, {"n", 1}};
  int n = piso <= 1 ? 50 : piso <= 4 ? 100 : 200;
  return {{"tipo", "auras"}, {"n", n}};
}

std::string texto_premio(const std::string& adalid, int piso) {
  Json p = premio(adalid, piso);
  std::string t = get_str(p, "tipo");
  if (t == "adalid") return platform::trf("Adalid %s", {Cartas::nombre(adalid)});
  if (t == "arte") return platform::trf("Arte alternativo exclusivo de %s", {Cartas::nombre(adalid)});
  return platform::trf("%d Auras", {get_int(p, "n")});
}

Json& estado(const std::string& adalid) {
  Json& torres = Perfil::objeto_de("torres");
  Json& r = torres[adalid];
  if (!r.is_object()) r = Json::object();
  // Indexing adds absent keys as null, so these checks fill a new record as well as mend a bad
  // one.
  if (!r["piso"].is_number_integer() || r["piso"].get<std::int64_t>() < 1 || r["piso"].get<std::int64_t>() > PISOS)
    r["piso"] = 1;
  if (!r["mazo"].is_string()) r["mazo"] = "";
  if (!r["cobrados"].is_array()) r["cobrados"] = Json::array();
  if (!r["completa"].is_number_integer()) r["completa"] = 0;
  return r;
}

bool desbloqueada(const std::string& adalid) {
  auto it = std::find(ORDEN.begin(), ORDEN.end(), adalid);
  if (it == ORDEN.end()) return false;
  if (it == ORDEN.begin()) return true;
  // `cobrados` survives falls and abandoned runs, so an opened tower stays open.
  return Perfil::en_lista(estado(*(it - 1))["cobrados"], PISO_DESBLOQUEO);
}

bool empezar(const std::string& adalid, const std::string& mazo) {
  Json& r = estado(adalid);
  // A run under way keeps its deck and floor and ignores `mazo`. For a new run it must not be
  // empty, or `en_curso` would stay false.
  if (get_str(r, "mazo").empty()) {
    r["mazo"] = mazo;
    r["piso"] = 1;
  }
  activa = adalid;
  return Perfil::guardar();
}

bool abandonar(const std::string& adalid) {
  Json& r = estado(adalid);
  r["mazo"] = "";
  r["piso"] = 1;
  return Perfil::guardar();
}

bool en_curso(const std::string& adalid) {
  return !get_str(estado(adalid), "mazo").empty();
}

std::vector<std::string> registrar(const std::string& adalid, bool gano) {
  std::vector<std::string> lineas;
  int f = static_cast<int>(get_int(estado(adalid), "piso", 1));
  if (!gano) {
    Json& r = estado(adalid);
    r["piso"] = 1;
    r["mazo"] = "";
    lineas.push_back(platform::trf("Caíste en el piso %d. La torre vuelve a empezar desde el piso 1.", {f}));
    Perfil::guardar();
    return lineas;
  }
  // A floor pays its full prize once; later wins there give 20 Auras.
  if (Perfil::en_lista(estado(adalid)["cobrados"], f)) {
    Perfil::datos()["auras"] = Perfil::auras() + AURAS_REPETIDO;
    lineas.push_back(platform::trf("Piso %d superado · +%d Auras", {f, AURAS_REPETIDO}));
  } else {
    estado(adalid)["cobrados"].push_back(f);
    Json p = premio(adalid, f);
    std::string t = get_str(p, "tipo");
    if (t == "auras")
      Perfil::datos()["auras"] = Perfil::auras() + get_int(p, "n");
    else
      Coleccion::sumar(adalid, t == "adalid" ? "a" : "t", 1, false);
    lineas.push_back(platform::trf("¡Piso %d superado! Premio: %s", {f, texto_premio(adalid, f)}));
    auto it = std::find(ORDEN.begin(), ORDEN.end(), adalid);
    // Said only on the first win at floor 5, and not in the last tower, which opens nothing.
    if (f == PISO_DESBLOQUEO && it != ORDEN.end() && it + 1 != ORDEN.end())
      lineas.push_back(platform::trf("¡Se abrió la %s!", {nombre(*(it + 1))}));
  }
  Json& r = estado(adalid);  // fetched again: paying may have added profile keys
  // The last floor ends the run and clears its deck, so `empezar` can take another; below it the
  // deck stays and the floor goes up by one.
  if (f >= PISOS) {
    r["piso"] = 1;
    r["mazo"] = "";
    r["completa"] = get_int(r, "completa") + 1;
    lineas.push_back(platform::trf("¡Conquistaste la %s!", {nombre(adalid)}));
  } else {
    r["piso"] = f + 1;
  }
  Perfil::guardar();
  return lineas;
}

std::string tex_arte(const std::string& adalid) {
  std::string r = "assets/cards/torre/" + adalid + ".webp";
  return platform::paths::resource_exists(r) ? r : "";
}

}  // namespace Torres

/*
 * Loads the card catalogue and builds, checks, imports and exports decks against it. The catalogue
 * is read on first use into one shared table, which T() hands to the lookups. A deck is a JSON
 * object with nombre, adalid, dominio and the id lists basicas and elites, where a repeated id
 * means another copy. Rule checks return texts, and an empty result means no objection. Imports
 * collect errors beside the deck they managed to read, and references into the catalogue last only
 * until recargar.
 */
#include "engine/mazos.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>

#include "platform/core/crypto.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/text.h"

namespace Mazos {
namespace {

using platform::fmt;
using platform::tr;
using platform::trf;
using platform::json::get_arr;
using platform::json::get_bool;
using platform::json::get_str;

constexpr const char* ERROR_CODIGO = "El código no es válido. Revisa que esté completo.";
// Upper bound on draws per list in aleatorio, so a pool too small to fill the list cannot loop
// forever.
constexpr int MAX_SORTEOS = 2000;

// The one loaded catalogue. indice points into db, so a copy of this struct would still point at
// the cards of the original, and db must not change once indice is filled.
struct Tablas {
  bool intentado = false;
  bool ok = false;
  Json db = Json::object();
  Json preconstruidos = Json::object();
  std::unordered_map<std::string, const Json*> indice;
};

Tablas& tablas() {
  static Tablas t;
  return t;
}

void fallo(const std::string& texto) {
  platform::log("[mazos] ", texto);
}

// Fills the tables from the card resource. An early return leaves ok false and the tables empty,
// so lookups then behave as if no card existed.
void cargar_archivo(Tablas& t) {
  auto texto = platform::paths::read_resource(ARCHIVO);
  if (!texto) return fallo(fmt("No se pudo leer el archivo de cartas %s.", {ARCHIVO}));
  auto j = platform::json::parse(*texto, 32);
  if (!j) return fallo(fmt("El archivo de cartas %s no es JSON válido.", {ARCHIVO}));
  const Json& cartas = platform::json::at(*j, "cartas");
  if (!cartas.is_array()) return fallo(fmt("El archivo de cartas %s no tiene la lista \"cartas\".", {ARCHIVO}));
  for (const Json& c : cartas) {
    std::string id = get_str(c, "id");
    if (id.empty()) continue;  // a record without an id cannot be referred to
    // When an id is repeated, the later record replaces the earlier one.
    t.db[id] = c;
  }
  // Pointers are taken in a second pass, after the last insertion into db, so no later insertion
  // or overwrite can affect what they point to.
  for (auto it = t.db.begin(); it != t.db.end(); ++it) t.indice[it.key()] = &it.value();
  const Json& mazos = platform::json::at(*j, "mazos");
  if (mazos.is_object()) t.preconstruidos = mazos;
  t.ok = true;
}

// Access point for readers of the catalogue. intentado is separate from ok so that a failed load
// is not tried again, and logged again, on every lookup; recargar clears both.
const Tablas& T() {
  Tablas& t = tablas();
  if (!t.intentado) {
    t.intentado = true;
    cargar_archivo(t);
  }
  return t;
}

// A static object, because carta returns a reference and needs something lasting to refer to when
// the id is unknown.
const Json& vacio() {
  static const Json v = Json::object();
  return v;
}

// Entries that are not strings are skipped, so a damaged list reads as a shorter one.
std::vector<std::string> ids_de(const Json& m, std::string_view clave) {
  std::vector<std::string> v;
  for (const Json& x : get_arr(m, clave))
    if (x.is_string()) v.push_back(x.get<std::string>());
  return v;
}

bool es_basica(const std::string& cat) {
  return cat == "Básica";
}
// Anything other than "Básica" maps to elites, so callers must deal with "Adalid" and "Dominio"
// beforehand, as motivo_no_agregar does.
const char* lista_de(const std::string& cat) {
  return es_basica(cat) ? "basicas" : "elites";
}

int contar(const std::vector<std::string>& v, const std::string& id) {
  return static_cast<int>(std::count(v.begin(), v.end(), id));
}

std::string nombre_o_id(const std::string& id) {
  return get_str(carta(id), "nombre", id);
}

std::vector<std::string> ideales(const Json& c) {
  return ids_de(c, "ideales");
}

// First card of the catalogue of that kind whose name matches; for units, of that version.
std::string buscar(std::string_view nombre, std::string_view tipo, const char* version = nullptr) {
  std::string buscado = _norm(nombre);
  // Without this, an empty name would match a card whose own name is missing or has no letters or
  // digits.
  if (buscado.empty()) return "";
  for (auto it = T().db.begin(); it != T().db.end(); ++it) {
    const Json& c = it.value();
    // A record without tipo counts as a unit, the same default that compatible and aleatorio use.
    if (get_str(c, "tipo", "unidad") != tipo) continue;
    if (version && !get_bool(c, version)) continue;
    if (_norm(get_str(c, "nombre")) == buscado) return it.key();
  }
  return "";
}

// Counts of each distinct id, in order of first appearance.
std::vector<std::pair<std::string, int>> agrupar(const std::vector<std::string>& v) {
  std::vector<std::pair<std::string, int>> g;
  for (const std::string& id : v) {
    auto it = std::find_if(g.begin(), g.end(), [&](const auto& p) { return p.first == id; });
    if (it == g.end())
      g.emplace_back(id, 1);
    else
      ++it->second;
  }
  return g;
}

// Refuses the whole input: the result carries just the error, and nothing read so far is kept.
Lectura rechazo() {
  Lectura r;
  r.errores.push_back(ERROR_CODIGO);
  return r;
}

Json mazo_vacio(const std::string& nombre) {
  Json m = Json::object();
  m["nombre"] = nombre;
  m["adalid"] = "";
  m["dominio"] = "";
  m["basicas"] = Json::array();
  m["elites"] = Json::array();
  return m;
}

// "2x" -> 2, "3" -> 3; nullopt when the word is not a whole number. Large values saturate.
std::optional<long> cantidad(std::string word) {
  if (!word.empty() && (word.back() == 'x' || word.back() == 'X')) word.pop_back();
  std::size_t i = (!word.empty() && (word[0] == '-' || word[0] == '+')) ? 1 : 0;
  // Covers an empty word, a lone "x" and a lone sign. Past this point word has at least one
  // character, which the last line relies on.
  if (i == word.size()) return std::nullopt;
  long n = 0;
  for (std::size_t k = i; k < word.size(); ++k) {
    if (word[k] < '0' || word[k] > '9') return std::nullopt;
    // Capping at each digit prevents overflow however long the number is: "99999" goes 9, 99, 999,
    // 1000, 1000.
    n = std::min<long>(n * 10 + (word[k] - '0'), 1000);
  }
  return word[0] == '-' ? -n : n;
}

}  // namespace

void cargar() {
  T();
}
bool cargado() {
  return T().ok;
}
// Drops the catalogue; the next lookup reads the file again. References obtained earlier from db,
// preconstruidos or carta must not be used afterwards.
void recargar() {
  tablas() = Tablas{};
}

const Json& db() {
  return T().db;
}
const Json& preconstruidos() {
  return T().preconstruidos;
}

// Translates only names the game itself gives: prebuilt decks, seat markers and random decks.
// Other names come back unchanged. Markers are peeled off by recursion, each call on a shorter
// name, so "Alba (2)" translates "Alba" if it is a prebuilt deck and puts " (2)" back.
std::string nombre_visible(const std::string& nombre) {
  if (preconstruidos().contains(nombre)) return platform::tr(nombre);
  // A name told apart from the other seat's deck: "Alba (2)" from the game server, "Alba (IA)" here.
  for (std::string_view marca : {std::string_view(" (IA)"), std::string_view(" (2)")}) {
    // A name that consists of the marker alone is not split, since its base would be empty.
    if (nombre.size() <= marca.size() || nombre.compare(nombre.size() - marca.size(), marca.size(), marca) != 0) continue;
    std::string base = nombre_visible(nombre.substr(0, nombre.size() - marca.size()));
    return marca == " (IA)" ? base + " (" + platform::tr("IA") + ")" : base + std::string(marca);
  }
  // The name a random deck gets: "Mazo de " and its Adalid's.
  const std::string_view de = "Mazo de ";
  if (nombre.size() > de.size() && nombre.compare(0, de.size(), de) == 0) {
    std::string adalid = nombre.substr(de.size());
    // The rest must be exactly the name of an Adalid, so a player's own title that merely starts
    // with "Mazo de " stays as typed.
    for (const std::string& id : lista_adalides())
      if (get_str(carta(id), "nombre") == adalid) return trf("Mazo de %s", {adalid});
  }
  return nombre;
}

// Never fails: an unknown id gives an empty object, whose fields then read as their defaults. Use
// existe to tell the two cases apart.
const Json& carta(const std::string& id) {
  const auto& ind = T().indice;
  auto it = ind.find(id);
  return it == ind.end() ? vacio() : *it->second;
}

bool existe(const std::string& id) {
  return T().indice.count(id) > 0;
}

std::vector<std::string> lista_adalides() {
  std::vector<std::string> v;
  for (auto it = T().db.begin(); it != T().db.end(); ++it)
    if (get_str(it.value(), "tipo") == "adalid") v.push_back(it.key());
  return v;
}

std::vector<std::string> lista_dominios() {
  std::vector<std::string> v;
  for (auto it = T().db.begin(); it != T().db.end(); ++it)
    if (get_str(it.value(), "tipo") == "dominio") v.push_back(it.key());
  return v;
}

// A unit with both versions yields two entries with the same id, told apart by category, and one
// with neither flag yields none.
std::vector<Entrada> catalogo() {
  std::vector<Entrada> v;
  for (auto it = T().db.begin(); it != T().db.end(); ++it) {
    const Json& c = it.value();
    std::string tipo = get_str(c, "tipo");
    if (tipo == "adalid") {
      v.push_back({it.key(), "Adalid", "a"});
    } else if (tipo == "dominio") {
      v.push_back({it.key(), "Dominio", "d"});
    } else {
      if (get_bool(c, "basica")) v.push_back({it.key(), "Básica", "b"});
      if (get_bool(c, "elite")) v.push_back({it.key(), "Élite", "e"});
    }
  }
  return v;
}

std::vector<std::string> ideales_de(const std::string& adalid) {
  return ideales(carta(adalid));
}

// A unit fits when all its Ideales are among those of the Adalid; sharing one of two is not
// enough, and a unit without Ideales always fits. Unknown cards, non-units and decks whose Adalid
// gives no Ideales pass here; avisos reports missing or unknown cards separately.
bool compatible(const Json& m, const std::string& id) {
  const Json& c = carta(id);
  if (c.empty() || get_str(c, "tipo", "unidad") != "unidad") return true;
  std::vector<std::string> permitidos = ideales_de(get_str(m, "adalid"));
  if (permitidos.empty()) return true;
  for (const std::string& i : ideales(c))
    if (std::find(permitidos.begin(), permitidos.end(), i) == permitidos.end()) return false;
  return true;
}

int copias(const Json& m, const std::string& id, const std::string& cat) {
  return contar(ids_de(m, lista_de(cat)), id);
}

// Says why one more copy of id cannot go into cat, or returns "" if it can. The limits are tested
// with >= because the copy is not in the deck yet. The first reason found wins, so the order of
// the checks decides which message appears.
std::string motivo_no_agregar(const Json& m, const std::string& id, const std::string& cat) {
  if (cat == "Adalid" || cat == "Dominio") return "";
  if (!compatible(m, id)) return "No es de los Ideales de tu Adalid";
  int q = copias(m, id, cat);
  if (q >= COPIAS_COLECCION)
    return trf("Solo tienes %d %s en tu colección", {COPIAS_COLECCION, tr(COPIAS_COLECCION == 1 ? "copia" : "copias")});
  // The number is written into the text, so a change to MAX_CATEGORIA needs a new message too; the
  // same goes for MAX_NOMBRE below.
  if (q >= MAX_CATEGORIA) return "Máximo 2 copias por categoría";
  // Counts both lists together, unlike the checks above, which look only at the list of cat.
  if (copias(m, id, "Básica") + copias(m, id, "Élite") >= MAX_NOMBRE) return "Máximo 3 copias por nombre";
  int tope = es_basica(cat) ? BASICAS : ELITES;
  if (static_cast<int>(ids_de(m, lista_de(cat)).size()) >= tope)
    return trf("Ya tienes %d cartas %s", {tope, tr(es_basica(cat) ? "Básicas" : "Élite")});
  return "";
}

namespace {
// With as_written the Spanish template is filled as it stands; otherwise it goes through
// translation first.
std::string texto_de(bool as_written, std::string_view tmpl, std::initializer_list<platform::FmtArg> args) {
  return as_written ? platform::fmt(tmpl, args) : trf(tmpl, args);
}
}  // namespace

// Lists what keeps the deck from being complete: empty slots, short lists, units outside the
// Ideales and unknown ids. Ownership is left to faltantes; valido needs both to be empty.
std::vector<std::string> avisos(const Json& m, bool as_written) {
  std::vector<std::string> v;
  std::string adalid = get_str(m, "adalid"), dominio = get_str(m, "dominio");
  std::vector<std::string> b = ids_de(m, "basicas"), e = ids_de(m, "elites");
  if (adalid.empty()) v.push_back("Falta el Adalid.");
  if (dominio.empty()) v.push_back("Falta el Dominio.");
  if (static_cast<int>(b.size()) < BASICAS) v.push_back(texto_de(as_written, "Faltan %d cartas Básicas.", {BASICAS - int(b.size())}));
  if (static_cast<int>(e.size()) < ELITES) v.push_back(texto_de(as_written, "Faltan %d cartas Élite.", {ELITES - int(e.size())}));
  // Reports at most one unit per list, the first that does not fit, so a change of Adalid does not
  // flood the player with lines.
  for (const auto* lista : {&b, &e}) {
    auto it = std::find_if(lista->begin(), lista->end(), [&](const std::string& id) { return !compatible(m, id); });
    if (it != lista->end()) v.push_back(texto_de(as_written, "%s no es de los Ideales del Adalid.", {nombre_o_id(*it)}));
  }
  // A deck that names a card this version lacks can never be dealt; say which, once per id.
  std::vector<std::string> todas = {adalid, dominio};
  todas.insert(todas.end(), b.begin(), b.end());
  todas.insert(todas.end(), e.begin(), e.end());
  std::vector<std::string> dichas;
  for (const std::string& id : todas) {
    // Empty ids are skipped because the missing Adalid or Dominio was already reported above.
    if (id.empty() || existe(id) || contar(dichas, id)) continue;
    dichas.push_back(id);
    v.push_back(texto_de(as_written, "El mazo trae una carta que no existe en esta versión (%s).", {id}));
  }
  return v;
}

// The id does not matter: the collection holds the same number of copies of every unit, and one of
// each Adalid and Dominio.
int en_coleccion(const std::string&, const std::string& cat) {
  return (cat == "Adalid" || cat == "Dominio") ? 1 : COPIAS_COLECCION;
}

// Compares copies list by list, so a card used in both versions is measured against the collection
// once for each version.
std::vector<Faltante> faltantes(const Json& m) {
  std::vector<Faltante> v;
  for (const char* cat : {"Básica", "Élite"}) {
    for (const auto& [id, n] : agrupar(ids_de(m, lista_de(cat)))) {
      int tiene = en_coleccion(id, cat);
      if (n > tiene) v.push_back({id, cat, tiene, n});
    }
  }
  return v;
}

bool valido(const Json& m) {
  return avisos(m).empty() && faltantes(m).empty();
}

// Only reports: one line per Faltante, and the deck stays as it is. The number is the gap, so
// needing 3 and having 2 reads as 1 missing.
std::vector<std::string> ajustar_a_coleccion(const Json& m, bool as_written) {
  std::vector<std::string> v;
  for (const Faltante& f : faltantes(m))
    v.push_back(texto_de(as_written, "Te faltan %d de %s (%s).",
                         {f.necesita - f.tiene, nombre_o_id(f.id), as_written ? f.cat : tr(f.cat)}));
  return v;
}

Json aleatorio() {
  platform::Rng rng;
  return aleatorio(rng);
}

// The Adalid is drawn before the units because compatible reads it from the deck, and the name is
// built from it. Lists are then filled by drawing from the fitting units and keeping a draw only
// when motivo_no_agregar has no objection.
Json aleatorio(platform::Rng& rng) {
  Json m = mazo_vacio("");
  std::vector<std::string> adalides = lista_adalides(), dominios = lista_dominios();
  if (!adalides.empty()) m["adalid"] = adalides[rng.below(adalides.size())];
  if (!dominios.empty()) m["dominio"] = dominios[rng.below(dominios.size())];
  m["nombre"] = "Mazo de " + get_str(carta(get_str(m, "adalid")), "nombre");
  for (const char* cat : {"Básica", "Élite"}) {
    const char* version = es_basica(cat) ? "basica" : "elite";
    std::vector<std::string> pool;
    for (auto it = T().db.begin(); it != T().db.end(); ++it)
      if (get_str(it.value(), "tipo", "unidad") == "unidad" && get_bool(it.value(), version) && compatible(m, it.key()))
        pool.push_back(it.key());
    int tope = es_basica(cat) ? BASICAS : ELITES;
    Json& lista = m[lista_de(cat)];
    // May end with a short list, when the pool is empty or the draws run out because the copy
    // limits block the remaining cards. Callers that need a full deck should check it with valido.
    for (int sorteos = 0; static_cast<int>(lista.size()) < tope && sorteos < MAX_SORTEOS && !pool.empty(); ++sorteos) {
      const std::string& id = pool[rng.below(pool.size())];
      if (motivo_no_agregar(m, id, cat).empty()) lista.push_back(id);
    }
  }
  return m;
}

// Reduces a deck to the four fields built here, without nombre. Unknown ids are logged and
// dropped, so the result may have fewer cards or an empty adalid or dominio.
Json para_motor(const Json& m) {
  Json r = Json::object();
  for (const char* campo : {"adalid", "dominio"}) {
    std::string id = get_str(m, campo);
    if (!id.empty() && !existe(id)) {
      fallo(fmt("El mazo nombra una carta que no existe (%s); se deja fuera.", {id}));
      id.clear();
    }
    r[campo] = id;
  }
  for (const char* campo : {"basicas", "elites"}) {
    Json lista = Json::array();
    for (const std::string& id : ids_de(m, campo)) {
      if (existe(id))
        lista.push_back(id);
      else
        fallo(fmt("El mazo nombra una carta que no existe (%s); se deja fuera.", {id}));
    }
    r[campo] = std::move(lista);
  }
  return r;
}

// Writes the deck as text with one "copies name" line per distinct card. Section headings stay in
// Spanish, in a form that leer recognises.
std::string a_texto(const Json& m) {
  std::string nombre = get_str(m, "nombre");
  std::vector<std::string> lineas = {
      trf("Mazo: %s", {nombre.empty() ? std::string("Mi mazo") : nombre}),
      trf("Adalid: %s", {get_str(carta(get_str(m, "adalid")), "nombre")}),
      trf("Dominio: %s", {get_str(carta(get_str(m, "dominio")), "nombre")}),
  };
  for (const char* cat : {"Básica", "Élite"}) {
    lineas.push_back("");
    lineas.push_back(es_basica(cat) ? "Básicas:" : "Élite:");
    auto grupos = agrupar(ids_de(m, lista_de(cat)));
    // Strongest first; the stable sort keeps cards of equal fuerza in deck order.
    std::stable_sort(grupos.begin(), grupos.end(), [](const auto& a, const auto& b) {
      return platform::json::get_int(carta(a.first), "fuerza") > platform::json::get_int(carta(b.first), "fuerza");
    });
    for (const auto& [id, n] : grupos) lineas.push_back(fmt("%d %s", {n, nombre_o_id(id)}));
  }
  std::string out;
  for (std::size_t i = 0; i < lineas.size(); ++i) out += (i ? "\n" : "") + lineas[i];
  return out;
}

// Reads a deck code or a plain text list. A line that cannot be resolved adds an error and reading
// goes on, so the result may hold a partial deck; oversized input is refused as a whole.
Lectura leer(std::string_view texto) {
  if (texto.size() > MAX_TEXTO) return rechazo();
  std::string t = platform::trim(texto);
  if (t.rfind(PREFIJO_CODIGO, 0) == 0) return leer_codigo(t);
  Lectura r;
  r.mazo = mazo_vacio("Mazo importado");
  // Stays null until a section heading appears; a card line before that has no list to go to.
  const char* seccion = nullptr;  // "basicas" or "elites"
  std::size_t inicio = 0;
  while (inicio <= t.size()) {
    std::size_t fin = t.find('\n', inicio);
    if (fin == std::string::npos) fin = t.size();
    std::string linea = platform::trim(std::string_view(t).substr(inicio, fin - inicio));
    inicio = fin + 1;
    if (linea.empty()) continue;
    std::size_t dos_puntos = linea.find(':');
    std::string clave = dos_puntos == std::string::npos ? "" : _norm(linea.substr(0, dos_puntos));
    std::string valor = dos_puntos == std::string::npos ? "" : platform::trim(linea.substr(dos_puntos + 1));
    // _norm turns the colon into a space and trims it, so "Básicas:" and "basicas" are the same
    // heading.
    std::string entera = _norm(linea);
    if (clave == "mazo") {
      if (!valor.empty()) r.mazo["nombre"] = platform::utf8_cut(valor, 40);
    } else if (clave == "adalid" || clave == "dominio") {
      // The normalised key doubles as the tipo to search for, since both are spelled "adalid" or
      // "dominio".
      std::string id = buscar(valor, clave);
      if (!id.empty())
        r.mazo[clave] = id;
      else
        r.errores.push_back(
            trf(clave == "adalid" ? "No encontré el Adalid «%s»." : "No encontré el Dominio «%s».", {valor}));
    } else if (entera == "basicas" || entera == "basica") {
      seccion = "basicas";
    } else if (entera == "elite" || entera == "elites") {
      seccion = "elites";
    } else if (!seccion) {
      r.errores.push_back(trf("«%s» está fuera de Básicas o Élite.", {linea}));
    } else {
      long q = 1;
      std::string nombre = linea;
      std::size_t blanco = linea.find(' ');
      if (blanco != std::string::npos) {
        if (auto n = cantidad(linea.substr(0, blanco))) {
          // Out-of-range counts are pulled into 1 to 3 rather than refused: "0 X" adds one copy
          // and "99x X" adds three. If the first word is not a number, the whole line is the name
          // and one copy is added.
          q = std::clamp<long>(*n, 1, 3);
          nombre = platform::trim(linea.substr(blanco + 1));
        }
      }
      bool basica = std::string_view(seccion) == "basicas";
      std::string id = buscar(nombre, "unidad", basica ? "basica" : "elite");
      if (id.empty()) {
        r.errores.push_back(trf("No encontré «%s» entre las cartas %s.", {nombre, tr(basica ? "Básicas" : "Élite")}));
        continue;
      }
      Json& lista = r.mazo[seccion];
      // Tested before adding, so the list never grows beyond MAX_LISTA.
      if (lista.size() + q > MAX_LISTA) return rechazo();
      for (long k = 0; k < q; ++k) lista.push_back(id);
    }
  }
  return r;
}

// Packs the deck as JSON with one-letter keys, encoded in base64 behind the prefix. leer_codigo
// reads these same keys, so both must change together.
std::string a_codigo(const Json& m) {
  Json c = Json::object();
  c["n"] = get_str(m, "nombre");
  c["a"] = get_str(m, "adalid");
  c["d"] = get_str(m, "dominio");
  c["b"] = ids_de(m, "basicas");
  c["e"] = ids_de(m, "elites");
  return PREFIJO_CODIGO + platform::crypto::base64_encode(platform::json::dump(c));
}

// Undoes a_codigo, with or without the prefix. Size, base64, UTF-8, JSON shape and list lengths
// are checked before a deck is built, and failing one refuses the code. Copy limits and Ideales
// are not checked here.
Lectura leer_codigo(std::string_view texto) {
  if (texto.size() > MAX_TEXTO) return rechazo();
  std::string t = platform::trim(texto);
  if (t.rfind(PREFIJO_CODIGO, 0) == 0) t.erase(0, std::string_view(PREFIJO_CODIGO).size());
  auto crudo = platform::crypto::base64_decode(t);
  if (!crudo || !platform::utf8_valid(*crudo)) return rechazo();
  auto j = platform::json::parse(*crudo, 8);
  if (!j || !j->is_object()) return rechazo();
  const Json& b = get_arr(*j, "b");
  const Json& e = get_arr(*j, "e");
  if (b.size() > MAX_LISTA || e.size() > MAX_LISTA) return rechazo();
  Lectura r;
  r.mazo = mazo_vacio(get_str(*j, "n", "Mazo importado"));
  for (const char* campo : {"a", "d"}) {
    // An unknown Adalid or Dominio adds no error; the slot stays empty, which avisos then reports.
    std::string id = get_str(*j, campo);
    if (existe(id)) r.mazo[campo[0] == 'a' ? "adalid" : "dominio"] = id;
  }
  for (const auto& [lista, campo] : {std::pair{&b, "basicas"}, std::pair{&e, "elites"}}) {
    for (const Json& x : *lista) {
      // An entry that is not a string is turned into its JSON text, so it can be named in the
      // error instead of vanishing.
      std::string id = x.is_string() ? x.get<std::string>() : platform::json::dump(x);
      if (existe(id))
        r.mazo[campo].push_back(id);
      else
        r.errores.push_back(trf("El código trae una carta que no existe en esta versión (%s).", {id}));
    }
  }
  return r;
}

// Reduces a text to lowercase ASCII letters and digits with single spaces, so names match
// regardless of accents, case and punctuation: "Sol-Ñandú!" becomes "sol nandu".
std::string _norm(std::string_view texto) {
  static const std::pair<const char*, char> ACENTOS[] = {
      {"á", 'a'}, {"é", 'e'}, {"í", 'i'}, {"ó", 'o'}, {"ú", 'u'}, {"ü", 'u'}, {"ñ", 'n'},
      {"Á", 'A'}, {"É", 'E'}, {"Í", 'I'}, {"Ó", 'O'}, {"Ú", 'U'}, {"Ü", 'U'}, {"Ñ", 'N'},
  };
  std::string t = platform::trim(texto), out;
  for (std::size_t i = 0; i < t.size();) {
    char c = t[i];
    std::size_t paso = 1;
    for (const auto& [acento, llano] : ACENTOS) {
      std::string_view a(acento);
      if (t.compare(i, a.size(), a) == 0) {
        c = llano;
        // An accented letter takes more than one byte in UTF-8, so the step must cover the whole
        // sequence or its tail would be read as a separator.
        paso = a.size();
        break;
      }
    }
    i += paso;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    bool letra = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (letra)
      out += c;
    else if (!out.empty() && out.back() != ' ')
      out += ' ';
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace Mazos

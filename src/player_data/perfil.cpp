/*
 * Holds the player's record as one JSON object in a function-local static and answers questions
 * about it: cosmetics, decks, picture paths and match statistics. Reads go through `datos`, which
 * on first use lays the saved file over the defaults; setters edit that object in place and finish
 * in `guardar`, which writes all of it. Many lookups test a stored id against ownership lists or
 * packaged files before using it and fall back to a classic or empty value. References returned by
 * `datos`, `lista_de` and `objeto_de` point into the live record, so they are used briefly and
 * before the next top-level key is added.
 */
#include "player_data/perfil.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/rng.h"
#include "platform/core/text.h"

namespace Perfil {

const std::vector<std::pair<std::string, std::string>> AVATARES = {
    {"leonhart", "Leonhart"},         {"solarion", "Solarion"},    {"rosa", "Rosa naciente"},
    {"espadas", "Espadas en choque"}, {"dragon", "Ojo de dragón"}, {"dorso", "Dorso de Lumarest"}};
const std::vector<std::string> TITULOS = {"Tester Fundador", "Aprendiz de Lumarest", "Domador de Ideales",
                                          "Guardián del Alba", "Heraldo del Crepúsculo"};
const std::vector<std::pair<std::string, std::string>> MARCOS = {{"fundador", "Tester Fundador"},
                                                                 {"clasico", "Dorado clásico"}};
const std::vector<std::pair<std::string, std::string>> DORSOS = {
    {"clasico", "Clásico"},           {"alba", "Alba"},       {"crepusculo", "Crepúsculo"}, {"original", "Original"},
    {"primer_dorso", "Primer dorso"}, {"virtual", "Virtual"}, {"dia_noche", "Día y Noche"}, {"dos_auras", "Dos Auras"},
    {"quelms", "Quelmoras"},          {"eclipse", "Eclipse"}};
// Backs that must be listed in `dorsos_ganados` before use. Their ids also stand in DORSOS, which
// gives them a name and a place in the list; `clasico`, `alba` and `crepusculo` are left out here
// and are therefore free.
const std::vector<std::string> DORSOS_MISION = {"original",  "primer_dorso", "virtual", "dia_noche",
                                                "dos_auras", "quelms",       "eclipse"};
// The second string is a hint, not a name, so `NOMBRE_DORSO` supplies the display name of this
// back itself.
const std::vector<std::pair<std::string, std::string>> DORSOS_EXCLUSIVOS = {{"alianzas", "Invita a 10 amigos"}};
// `clave` doubles as the file name under `alt_mision`, and `nombre_arte` shows only what follows
// the last " · " of `nombre`, so a new entry has to keep both conventions.
const std::vector<ArteMision> ARTES_MISION = {{"leonhart_alba", "leonhart", "Leonhart · Alba"},
                                              {"solarion_crepusculo", "solarion", "Solarion · Crepúsculo"}};
// Used three ways: the selection of a new profile, the selection set by the reaction migration,
// and the stickers `pegatina_disponible` grants without a record of winning them. The eight
// entries fill MAX_PEGATINAS exactly.
const std::vector<std::string> PEGATINAS_INICIALES = {"leonhart_respeto", "glimrick_salud", "glaciar_pensando",
                                                      "kaelor_dormido",   "bati_asombro",   "gorak_aprueba",
                                                      "icono_corazon",    "icono_dado"};
const std::vector<std::string> FRASES_INICIALES = {"¡Hola!", "¡Buena suerte!", "¡Bien jugado!", "¡Uy!"};
const std::vector<std::string> NOMBRES_IA = {
    "MatIAs", "SofIA",   "DamIAn",  "ValerIA", "JulIAn",   "EmilIA", "TobIAs", "MarIAna", "SebastIAn", "LucIA",
    "ElIAs",  "NatalIA", "AdrIAna", "FabIAn",  "CristIAn", "OlivIA", "AmelIA", "IAgo",    "DarIAna"};
// Each id is also the picture's file name. The table is the list of ids accepted from the saved
// record and from a rival; `personal` is absent because both places handle it separately.
const std::vector<std::pair<std::string, std::string>> PLAYMATS = {
    {"clasico", "Clásico"}, {"alba", "Alba"}, {"crepusculo", "Crepúsculo"}, {"quelm", "Quelmora"}};
const std::vector<std::string> FONDOS_MESA = {"praderas", "desierto", "bahia", "bosque"};

namespace {

using platform::json::get_arr;
using platform::json::get_bool;
using platform::json::get_int;
using platform::json::get_obj;
using platform::json::get_str;
namespace paths = platform::paths;

struct Rostro {
  double x, y, w, h;
};
// Face squares in pixels of the card art. `tex_avatar` divides them by 600 across and 838 down:
// `leonhart` becomes x 265/600 = 0.442, y 15/838 = 0.018, w 200/600 = 0.333, h 200/838 = 0.239.
const std::map<std::string, Rostro> ROSTRO = {{"glaciar", {315, 105, 170, 170}},  {"gorak", {135, 60, 180, 180}},
                                              {"leonhart", {265, 15, 200, 200}},  {"marglotar", {185, 45, 205, 205}},
                                              {"pyroclast", {325, 45, 140, 140}}, {"rokar", {260, 110, 190, 190}},
                                              {"solarion", {248, 55, 170, 170}},  {"thalyria", {238, 58, 150, 150}},
                                              {"valkar", {103, 97, 150, 150}},    {"viperion", {160, 80, 220, 220}}};

// `cambios` and `generacion_texturas` only count upwards while the state lives, so callers can
// compare a remembered value with the current one. `minis` and `avatares` hold path lookups
// already made, not pictures.
struct Estado {
  bool cargado = false;
  bool bloqueado = false;  // the file on disk could not be moved aside: never write over it
  Json datos;
  std::int64_t cambios = 0;
  std::map<std::string, std::string> minis;
  std::map<std::string, Avatar> avatares;
  std::uint64_t generacion_texturas = 0;
};
Estado& st() {
  static Estado e;
  return e;
}

std::string ruta_archivo() {
  return paths::user("perfil.json");
}

std::string nombre_de(const std::vector<std::pair<std::string, std::string>>& t, const std::string& id) {
  for (auto& [k, v] : t)
    if (k == id) return v;
  return "";
}
bool en_tabla(const std::vector<std::pair<std::string, std::string>>& t, const std::string& id) {
  return std::any_of(t.begin(), t.end(), [&](auto& p) { return p.first == id; });
}
bool en_vector(const std::vector<std::string>& v, const std::string& x) {
  return std::find(v.begin(), v.end(), x) != v.end();
}

// `por_mazo` needs an explicit empty object, since `registrar_partida` stores one {p, v} entry per
// deck name in it.
Json stats_defecto() {
  return {{"partidas", 0},
          {"victorias", 0},
          {"derrotas", 0},
          {"empates", 0},
          {"racha", 0},
          {"mejor_racha", 0},
          {"por_mazo", Json::object()}};
}

// `fusionar` replaces `stats` as a whole, so a saved record with fewer counters would lose the
// default ones. This puts them back at zero: a saved {partidas: 3} keeps its 3 and gains
// `victorias` 0, `racha` 0 and so on. A `stats` that is not an object is left alone.
void completar_stats(Json& d) {
  if (!d["stats"].is_object()) return;
  const Json def = stats_defecto();
  for (auto it = def.begin(); it != def.end(); ++it)
    if (!d["stats"].contains(it.key())) d["stats"][it.key()] = *it;
}

// The merge is one level deep: a key in `origen` replaces the whole default value, and keys
// unknown to the defaults are kept. Nested objects are not combined, apart from the counters that
// `completar_stats` adds.
void fusionar(Json& d, const Json& origen) {
  if (!origen.is_object()) return;
  for (auto it = origen.begin(); it != origen.end(); ++it) d[it.key()] = restaurar_enteros(*it);
  completar_stats(d);
}

// Moves an unreadable profile out of the way so that the next save cannot destroy it.
void apartar_danado(const std::string& ruta, const char* motivo) {
  namespace fs = std::filesystem;
  std::string base = paths::user("perfil_danado_" + std::to_string(platform::clock::unix_now()));
  std::string destino = base + ".json";
  // Two damaged files in the same second would get the same name, so a suffix _1, _2 and so on is
  // tried until a free one turns up.
  for (int i = 1; fs::exists(destino) && i < 100; ++i) destino = base + "_" + std::to_string(i) + ".json";
  std::error_code ec;
  fs::rename(ruta, destino, ec);
  if (ec) {
    // The unreadable file is still at its old path, so from here on `guardar` refuses to write and
    // returns false, while the session goes on with the defaults in memory.
    st().bloqueado = true;
    platform::log("[perfil] ", platform::fmt("perfil.json %s y no se pudo apartar (%s): no se guardará encima.",
                                             {motivo, ec.message()}));
  } else {
    platform::log("[perfil] ",
                  platform::fmt("perfil.json %s: se guardó aparte como %s y se usan los valores iniciales.",
                                {motivo, fs::path(destino).filename().string()}));
  }
}

// Brings a record from before `reacciones_v2` up to date. Stickers are reset to the initial set.
// Phrases survive if the resource file lists them, without repeats, and initial ones then fill the
// free places up to MAX_FRASES: with only "¡Uy!" kept, the result is "¡Uy!", "¡Hola!", "¡Buena
// suerte!", "¡Bien jugado!". When the resource cannot be read nothing counts as known, and just
// the initial phrases remain.
void migrar_reacciones(Json& d) {
  d["reacciones_v2"] = 1;
  d["pegatinas"] = PEGATINAS_INICIALES;
  Json conocidas = Json::array();
  if (auto t = paths::read_resource("data/reacciones.json")) {
    auto j = platform::json::parse(*t);
    if (j && j->is_object()) conocidas = get_arr(*j, "frases");
  }
  Json frases = Json::array();
  for (const Json& f : get_arr(d, "frases"))
    if (en_lista(conocidas, f) && !en_lista(frases, f)) frases.push_back(f);
  for (const std::string& f : FRASES_INICIALES)
    if (frases.size() < static_cast<std::size_t>(MAX_FRASES) && !en_lista(frases, f)) frases.push_back(f);
  d["frases"] = frases;
}

}  // namespace

std::string NOMBRE_AVATAR(const std::string& id) {
  return nombre_de(AVATARES, id);
}
std::string NOMBRE_MARCO(const std::string& id) {
  return nombre_de(MARCOS, id);
}
std::string NOMBRE_DORSO(const std::string& id) {
  std::string n = nombre_de(DORSOS, id);
  if (n.empty() && id == "alianzas") n = "Alianzas";
  return n.empty() ? id : n;
}
const ArteMision* arte_mision(const std::string& clave) {
  for (const ArteMision& a : ARTES_MISION)
    if (a.clave == clave) return &a;
  return nullptr;
}

// Compares whole JSON values, so a text matches only an equal text. Anything that is not an array
// counts as an empty list.
bool en_lista(const Json& lista, const Json& v) {
  return lista.is_array() && std::find(lista.begin(), lista.end(), v) != lista.end();
}

// Rebuilds arrays and objects element by element. 3.0 becomes 3, while 2.5, infinities, NaN and
// values of 10^15 or more stay floating point; the bound also keeps the cast well inside 64 bits.
Json restaurar_enteros(const Json& v) {
  if (v.is_number_float()) {
    double x = v.get<double>();
    if (std::isfinite(x) && x == std::floor(x) && std::fabs(x) < 1e15) return static_cast<std::int64_t>(x);
    return v;
  }
  if (v.is_array()) {
    Json r = Json::array();
    for (const Json& x : v) r.push_back(restaurar_enteros(x));
    return r;
  }
  if (v.is_object()) {
    Json r = Json::object();
    for (auto it = v.begin(); it != v.end(); ++it) r[it.key()] = restaurar_enteros(*it);
    return r;
  }
  return v;
}

// The base that `cargar` and `reemplazar` merge over, so a key added here appears in older saved
// profiles as well. `reacciones_v2` is already 1, which means a brand-new profile never goes
// through the reaction migration.
Json defaults() {
  return {{"v", VERSION_DATOS},
          {"nombre", "Jugador"},
          {"avatar", "leonhart"},
          {"titulo", "Tester Fundador"},
          {"marco", "fundador"},
          {"auras", 0},
          {"stats", stats_defecto()},
          {"historial", Json::array()},
          {"mazos", Json::array()},
          {"mazo_activo", "Alba"},
          {"vitrina", Json::array()},
          {"vitrina_adalid", ""},
          {"vitrina_fondo", ""},
          {"fondo_mesa", ""},
          {"dorso", "clasico"},
          {"pegatinas", PEGATINAS_INICIALES},
          {"reacciones_v2", 1},
          {"frases", FRASES_INICIALES},
          {"misiones", Json::object()},
          {"coleccion", Json::object()},
          {"dorsos_ganados", Json::array()},
          {"artes_mision", Json::array()},
          {"artes_sobre", Json::array()},
          {"arte_elegido", Json::object()}};
}

void cargar() {
  Estado& e = st();
  if (e.cargado) return;
  // Set before any work because the migration below calls `guardar`, which calls `cargar` again;
  // with the flag already up, that inner call returns at once instead of recursing.
  e.cargado = true;
  e.datos = defaults();
  std::string ruta = ruta_archivo();
  if (!paths::exists(ruta)) return;
  auto texto = paths::read_file(ruta);
  if (!texto) {
    apartar_danado(ruta, "no se pudo leer");
    return;
  }
  auto j = platform::json::parse(*texto);
  if (!j || !j->is_object()) {
    apartar_danado(ruta, j ? "no contiene un perfil" : "está dañado");
    return;
  }
  fusionar(e.datos, *j);
  // Looks at the parsed file rather than the merged record: the defaults carry `reacciones_v2` =
  // 1, so after the merge an old file could not be told from a current one.
  if (get_int(*j, "reacciones_v2", 0) != 1) {
    migrar_reacciones(e.datos);
    guardar();
  }
}

Json& datos() {
  cargar();
  return st().datos;
}

// Returns a copy, so editing the result does not touch the record. `def` is used only when the key
// is absent; a key stored with null or another type comes back as it is.
Json g(std::string_view clave, const Json& def) {
  const Json& d = datos();
  auto it = d.find(clave);
  return it == d.end() ? def : *it;
}

bool s(std::string_view clave, Json valor) {
  datos()[std::string(clave)] = std::move(valor);
  return guardar();
}

bool guardar() {
  Estado& e = st();
  // Loading first matters when a save is the very first use: without it the still empty `datos`
  // would be written over the player's file.
  cargar();
  // Counts the change even if the write below fails, because the record in memory has changed
  // either way.
  ++e.cambios;
  if (e.bloqueado) {
    platform::log("[perfil] ", "No se guardó el perfil: perfil.json no se pudo apartar.");
    return false;
  }
  if (!paths::write_atomic(ruta_archivo(), platform::json::dump(e.datos, 1))) {
    platform::log("[perfil] ", "No se pudo guardar perfil.json.");
    return false;
  }
  return true;
}

std::int64_t cambios() {
  return st().cambios;
}

// Copies the whole record beforehand, which is simple but costs more as the profile grows. On
// failure the copy is moved back, so references `cambio` took into the record must not be used
// afterwards. The change counter is not wound back.
bool transaccion(const std::function<void()>& cambio) {
  Json antes = datos();
  cambio();
  if (guardar()) return true;
  st().datos = std::move(antes);
  return false;
}

bool reemplazar(const Json& d) {
  Estado& e = st();
  if (!d.is_object()) {
    // A record that is not a profile would wipe the player's data: keep what there is.
    platform::log("[perfil] ", "Se rechazó un perfil de reemplazo que no es un registro.");
    return false;
  }
  // Marks the record as loaded so that a later `datos` does not read the old file over the
  // replacement. `d` must not refer to the live record, because that is reset to the defaults
  // before `d` is read. A `bloqueado` state stays in force, and the save then returns false.
  e.cargado = true;
  e.datos = defaults();
  fusionar(e.datos, d);
  e.avatares.clear();
  ++e.generacion_texturas;
  return guardar();
}

bool vaciar() {
  return reemplazar(Json::object());
}

// An empty or non-object `d` means the live record. One match played, a non-empty
// `coleccion_cartas`, a positive `auras` or one own deck is enough to count as progress.
bool tiene_progreso(const Json& d) {
  const Json& p = (d.is_object() && !d.empty()) ? d : datos();
  if (get_int(get_obj(p, "stats"), "partidas") > 0) return true;
  if (!get_obj(p, "coleccion_cartas").empty()) return true;
  if (get_int(p, "auras") > 0) return true;
  return !get_arr(p, "mazos").empty();
}

std::int64_t auras() {
  return get_int(datos(), "auras");
}

// `n` may be negative to spend; the balance is not clamped here, so callers check `auras` first.
bool sumar_auras(std::int64_t n) {
  datos()["auras"] = auras() + n;
  return guardar();
}

void reiniciar_para_pruebas() {
  st() = Estado{};
}

// Indexing creates a missing key as null, which the type check then turns into an empty list. The
// call can therefore add a top-level key and move the others, even when the caller only wants to
// read.
Json& lista_de(std::string_view clave) {
  Json& v = datos()[std::string(clave)];
  if (!v.is_array()) v = Json::array();
  return v;
}
Json& objeto_de(std::string_view clave) {
  Json& v = datos()[std::string(clave)];
  if (!v.is_object()) v = Json::object();
  return v;
}

// ---- Lists and names

std::vector<std::string> titulos() {
  std::vector<std::string> v = TITULOS;
  for (const Json& t : get_arr(datos(), "titulos_ganados"))
    if (t.is_string() && !en_vector(v, t.get<std::string>())) v.push_back(t.get<std::string>());
  return v;
}

// Lists what can be shown, not what is owned: exclusive backs appear once their picture is
// packaged, and `dorso_disponible` decides whether one may be used.
std::vector<std::string> dorsos() {
  std::vector<std::string> v;
  for (auto& [id, _] : DORSOS) v.push_back(id);
  for (auto& [id, _] : DORSOS_EXCLUSIVOS)
    if (paths::resource_exists("assets/cards/dorso_" + id + ".webp")) v.push_back(id);
  return v;
}

// Only ids in the mission and exclusive tables need to have been won. Any other id, including one
// in no table, counts as available.
bool dorso_disponible(const std::string& d) {
  if (!en_vector(DORSOS_MISION, d) && !en_tabla(DORSOS_EXCLUSIVOS, d)) return true;
  return en_lista(get_arr(datos(), "dorsos_ganados"), d);
}

bool pegatina_disponible(const std::string& id) {
  return en_vector(PEGATINAS_INICIALES, id) || en_lista(get_arr(datos(), "pegatinas_ganadas"), id);
}

std::string nombre_ia() {
  return NOMBRES_IA[platform::global_rng().below(NOMBRES_IA.size())];
}

// ---- Own decks

Json mazo_propio(const std::string& nombre) {
  for (const Json& m : get_arr(datos(), "mazos"))
    if (get_str(m, "nombre") == nombre) return m;
  return Json::object();
}

// With `nombre_anterior` the deck of that name is replaced, which is how a rename keeps its
// position; without it the deck's own name is searched. No match appends. If the renamed deck was
// the active one, `mazo_activo` follows: renaming "A" to "B" turns an active "A" into "B".
bool guardar_mazo(const Json& m, const std::string& nombre_anterior) {
  Json& mazos = lista_de("mazos");
  std::string buscado = nombre_anterior.empty() ? get_str(m, "nombre") : nombre_anterior;
  auto it = std::find_if(mazos.begin(), mazos.end(), [&](const Json& x) { return get_str(x, "nombre") == buscado; });
  if (it != mazos.end())
    *it = m;
  else
    mazos.push_back(m);
  if (!nombre_anterior.empty() && get_str(datos(), "mazo_activo") == nombre_anterior)
    datos()["mazo_activo"] = get_str(m, "nombre");
  return guardar();
}

// Drops every deck with that name, duplicates included. Deleting the active deck makes "Alba"
// active, so the setting does not keep a deleted name.
bool borrar_mazo(const std::string& nombre) {
  Json& mazos = lista_de("mazos");
  Json resto = Json::array();
  for (const Json& x : mazos)
    if (get_str(x, "nombre") != nombre) resto.push_back(x);
  mazos = resto;
  if (get_str(datos(), "mazo_activo") == nombre) datos()["mazo_activo"] = "Alba";
  return guardar();
}

// ---- Card backs

std::string tex_dorso(const std::string& cual) {
  std::string d = cual.empty() ? get_str(datos(), "dorso", "clasico") : cual;
  const std::string clasico = "assets/cards/dorso.webp";
  if (d == "clasico") return clasico;
  std::string r = "assets/cards/dorso_" + d + ".webp";
  return paths::resource_exists(r) ? r : clasico;
}

// Empty means that the deck has no back of its own or that the one chosen is not available now;
// `dorso_mazo` then uses the general back.
std::string dorso_elegido_mazo(const std::string& nombre) {
  std::string d = get_str(get_obj(datos(), "dorsos_mazo"), nombre);
  return (!d.empty() && dorso_disponible(d)) ? d : "";
}

std::string dorso_mazo(const std::string& nombre) {
  std::string d = dorso_elegido_mazo(nombre);
  return d.empty() ? get_str(datos(), "dorso", "clasico") : d;
}

// An empty `d` removes the deck's entry instead of storing an empty text, which puts the deck back
// on the general back.
bool poner_dorso_mazo(const std::string& nombre, const std::string& d) {
  Json copia = get_obj(datos(), "dorsos_mazo");
  if (d.empty())
    copia.erase(nombre);
  else
    copia[nombre] = d;
  return s("dorsos_mazo", copia);
}

// Returns true without saving when there is nothing to move: no old name, the same name, or a deck
// that never had its own back.
bool renombrar_dorso_mazo(const std::string& viejo, const std::string& nuevo) {
  if (viejo.empty() || viejo == nuevo) return true;
  Json copia = get_obj(datos(), "dorsos_mazo");
  if (!copia.contains(viejo)) return true;
  copia[nuevo] = copia[viejo];
  copia.erase(viejo);
  return s("dorsos_mazo", copia);
}

// ---- Playmats

std::string playmat_elegido() {
  std::string p = get_str(datos(), "playmat", "clasico");
  if (p == "personal") return paths::exists(paths::user(PLAYMAT_PERSONAL)) ? p : "clasico";
  return en_tabla(PLAYMATS, p) ? p : "clasico";
}

std::string tex_playmat(const std::string& cual) {
  std::string p = cual.empty() ? playmat_elegido() : cual;
  const std::string clasico = "assets/mesa/playmats/clasico.webp";
  if (p == "personal") {
    std::string f = paths::user(PLAYMAT_PERSONAL);
    return paths::exists(f) ? f : clasico;
  }
  std::string r = "assets/mesa/playmats/" + p + ".webp";
  return paths::resource_exists(r) ? r : clasico;
}

Json playmat_red() {
  return {{"id", playmat_elegido()}};
}

// A custom playmat needs both a picture in the message and the player's `ver_playmat_rival`
// setting, which counts as on when missing. Ids outside PLAYMATS become `clasico`, so a received
// text never reaches a file path unchecked.
std::string playmat_red_id(const Json& d) {
  std::string id = get_str(d, "id");
  if (id == "personal")
    return (!get_str(d, "img").empty() && get_bool(datos(), "ver_playmat_rival", true)) ? id : "clasico";
  return en_tabla(PLAYMATS, id) ? id : "clasico";
}

Recorte recorte_playmat(int w, int h) {
  Recorte r;
  if (w <= 0 || h <= 0) {
    r.error = "No se pudo leer la imagen.";
    return r;
  }
  if (w < PLAYMAT_MIN[0] / 2 || h < PLAYMAT_MIN[1] / 2) {
    r.error =
        platform::trf("La imagen es muy pequeña: usa al menos %d × %d píxeles.", {PLAYMAT_MIN[0], PLAYMAT_MIN[1]});
    return r;
  }
  // The target ratio is 2240 / 712, about 3.146. A wider image loses its sides: 3000 × 712 gives w
  // 2240, h 712, x 380. A taller one loses top and bottom: 2240 × 1000 gives w 2240, h 712, y 144.
  const double ratio = static_cast<double>(PLAYMAT_TAM[0]) / PLAYMAT_TAM[1];
  if (static_cast<double>(w) / h > ratio) {
    r.w = static_cast<int>(std::lround(h * ratio));
    r.h = h;
    r.x = (w - r.w) / 2;
  } else {
    r.w = w;
    r.h = static_cast<int>(std::lround(w / ratio));
    r.y = (h - r.h) / 2;
  }
  return r;
}

std::uint64_t generacion_texturas() {
  return st().generacion_texturas;
}

bool usar_playmat_personal() {
  return s("playmat", "personal");
}

// ---- Card art

namespace {
// `b` and `e` stand in for each other, the requested one first; any other suffix has no
// substitute.
std::vector<std::string> sufijos(const std::string& suf) {
  std::vector<std::string> v = {suf};
  if (suf == "b") v.push_back("e");
  if (suf == "e") v.push_back("b");
  return v;
}
// Folders are the outer loop, so a substitute suffix in an earlier folder wins over the exact
// suffix in a later one. For `b`, `tex_carta` tries b then e in `cards`, and only then b and e in
// `provisional`.
std::string buscar_arte(const std::vector<std::string>& carpetas, const std::string& id, const std::string& suf) {
  for (const std::string& c : carpetas)
    for (const std::string& s : sufijos(suf)) {
      std::string r = c + id + "_" + s + ".webp";
      if (paths::resource_exists(r)) return r;
    }
  return "";
}
std::string si_existe(const std::string& r) {
  return paths::resource_exists(r) ? r : "";
}
// Splits on ':' and keeps empty pieces: "sobre:x:firmada" gives three fields, "torre:" gives
// "torre" and "". There is at least one field in every case.
std::vector<std::string> campos(const std::string& clave) {
  std::vector<std::string> v;
  std::size_t a = 0;
  for (std::size_t b; (b = clave.find(':', a)) != std::string::npos; a = b + 1) v.push_back(clave.substr(a, b - a));
  v.push_back(clave.substr(a));
  return v;
}
bool empieza(const std::string& s, std::string_view p) {
  return s.rfind(p, 0) == 0;
}
}  // namespace

std::string tex_carta(const std::string& id, const std::string& suf) {
  return buscar_arte({"assets/cards/", "assets/cards/provisional/"}, id, suf);
}

// Falls back to the full-size art when no small picture exists, and remembers the outcome under id
// and suffix so that the file checks run once per card.
std::string tex_carta_mini(const std::string& id, const std::string& suf) {
  auto& cache = st().minis;
  std::string k = id + "_" + suf;
  if (auto it = cache.find(k); it != cache.end()) return it->second;
  std::string r = buscar_arte({"assets/cards/mini/"}, id, suf);
  if (r.empty()) r = tex_carta(id, suf);
  return cache[k] = r;
}

std::string tex_alt(const std::string& id, bool firmada) {
  std::string plano = si_existe("assets/cards/alt/" + id + ".webp");
  if (!firmada) return plano;
  std::string f = si_existe("assets/cards/alt/" + id + "_firmada.webp");
  return f.empty() ? plano : f;
}

// An empty id is resolved to the profile's avatar before the cache is consulted, so entries are
// keyed by real ids and changing the avatar needs no cache reset. A picture of its own is used
// whole; card art gets a crop from ROSTRO, or a general upper-middle area for ids without an
// entry.
Avatar tex_avatar(const std::string& id_pedido) {
  std::string id = id_pedido.empty() ? get_str(datos(), "avatar", "leonhart") : id_pedido;
  auto& cache = st().avatares;
  if (auto it = cache.find(id); it != cache.end()) return it->second;
  Avatar a;
  a.ruta = si_existe("assets/avatares/" + id + ".webp");
  if (a.ruta.empty()) {
    a.ruta = tex_carta(id, "a");
    if (a.ruta.empty()) return a;  // not cached: the art may arrive with a resource package
    a.recortar = true;
    auto it = ROSTRO.find(id);
    if (it != ROSTRO.end())
      a.x = it->second.x / 600, a.y = it->second.y / 838, a.w = it->second.w / 600, a.h = it->second.h / 838;
    else
      a.x = 0.34, a.y = 0.06, a.w = 0.32, a.h = 0.23;
  }
  return cache[id] = a;
}

// ---- Alternate arts

std::string ruta_arte(const std::string& clave) {
  auto f = campos(clave);
  if (empieza(clave, "torre:") && f.size() >= 2) return si_existe("assets/cards/torre/" + f[1] + ".webp");
  if (empieza(clave, "sobre:") && f.size() >= 2)
    return si_existe("assets/cards/alt/" + f[1] + (f.size() >= 3 ? "_firmada" : "") + ".webp");
  return si_existe("assets/cards/alt_mision/" + clave + ".webp");
}
std::string tex_arte(const std::string& clave) {
  return ruta_arte(clave);
}
std::string tex_arte_mision(const std::string& clave) {
  return ruta_arte(clave);
}

std::string nombre_arte(const std::string& clave) {
  if (empieza(clave, "torre:")) return "Torre";
  if (empieza(clave, "sobre:")) return clave.size() > 9 && clave.ends_with(":firmada") ? "Firmada" : "Alternativo";
  if (const ArteMision* a = arte_mision(clave)) {
    auto p = a->nombre.rfind(" · ");
    // "Leonhart · Alba" becomes "Alba". The separator's length comes from size(), which counts
    // bytes, because the middle dot takes more than one in UTF-8.
    return p == std::string::npos ? a->nombre : a->nombre.substr(p + std::string(" · ").size());
  }
  return clave;
}

std::string carta_de_arte(const std::string& clave) {
  if (empieza(clave, "torre:") || empieza(clave, "sobre:")) {
    auto f = campos(clave);
    return f.size() >= 2 ? f[1] : "";
  }
  const ArteMision* a = arte_mision(clave);
  return a ? a->carta : "";
}

bool tiene_arte(const std::string& clave) {
  for (const char* l : {"artes_mision", "artes_sobre", "artes_torre"})
    if (en_lista(get_arr(datos(), l), clave)) return true;
  return false;
}

// True means that the art was added to the record just now; art already owned or without a picture
// gives false and changes nothing.
bool ganar_arte_sobre(const std::string& id, bool firmada) {
  std::string clave = "sobre:" + id + (firmada ? ":firmada" : "");
  if (ruta_arte(clave).empty() || tiene_arte(clave)) return false;
  lista_de("artes_sobre").push_back(clave);
  guardar();
  return true;
}

// The order is fixed: mission arts, then the plain, signed and tower versions. Each must be both
// owned and packaged.
std::vector<std::string> artes_de(const std::string& carta) {
  std::vector<std::string> v;
  auto poner = [&](const std::string& k) {
    if (tiene_arte(k) && !ruta_arte(k).empty()) v.push_back(k);
  };
  for (const ArteMision& a : ARTES_MISION)
    if (a.carta == carta) poner(a.clave);
  poner("sobre:" + carta);
  poner("sobre:" + carta + ":firmada");
  poner("torre:" + carta);
  return v;
}

// Ownership is checked again here, so a choice whose art is no longer in the lists reads as no
// choice.
std::string arte_de(const std::string& carta) {
  std::string k = get_str(get_obj(datos(), "arte_elegido"), carta);
  return (!k.empty() && tiene_arte(k)) ? k : "";
}

// An empty `clave` returns the card to its normal art, since readers treat an empty choice as
// none.
bool elegir_arte(const std::string& carta, const std::string& clave) {
  objeto_de("arte_elegido")[carta] = clave;
  return guardar();
}

Json artes_en_uso() {
  Json r = Json::object();
  for (auto& [carta, k] : get_obj(datos(), "arte_elegido").items()) {
    if (!k.is_string() || k.get<std::string>().empty() || !tiene_arte(k)) continue;
    if (std::string ruta = ruta_arte(k); !ruta.empty()) r[carta] = ruta;
  }
  return r;
}

// ---- Match results

int registrar_partida(const std::string& resultado, const std::string& mazo, const std::string& rival,
                      const std::string& mazo_rival, int rondas, int vida, bool sin_auras) {
  Json& stats = objeto_de("stats");
  auto sumar = [&](const char* k, std::int64_t n) { stats[k] = get_int(stats, k) + n; };
  sumar("partidas", 1);
  int pago = 0;
  if (resultado == "victoria") {
    sumar("victorias", 1);
    sumar("racha", 1);
    // Must follow the increase of `racha`, or the best streak would lag one win behind.
    stats["mejor_racha"] = std::max(get_int(stats, "mejor_racha"), get_int(stats, "racha"));
    pago = AURAS_IA_GANAR;
  } else if (resultado == "derrota" || resultado == "rendicion") {
    sumar("derrotas", 1);
    stats["racha"] = 0;
    pago = resultado == "derrota" ? AURAS_IA_PERDER : 0;
  } else {
    sumar("empates", 1);
  }
  if (sin_auras) pago = 0;
  if (!stats["por_mazo"].is_object()) stats["por_mazo"] = Json::object();
  Json& pm = stats["por_mazo"][mazo];
  if (!pm.is_object()) pm = {{"p", 0}, {"v", 0}};
  pm["p"] = get_int(pm, "p") + 1;
  pm["v"] = get_int(pm, "v") + (resultado == "victoria" ? 1 : 0);
  // `lista_de` may add `historial` and move the other keys, so `stats` and `pm` must not be used
  // from here on.
  Json& h = lista_de("historial");
  // The newest match goes to the front, and the trim below removes from the back, leaving the
  // latest MAX_HISTORIAL entries.
  h.insert(h.begin(), Json{{"r", resultado},
                           {"mazo", mazo},
                           {"rival", rival},
                           {"mazo_rival", mazo_rival},
                           {"rondas", rondas},
                           {"vida", std::max(0, vida)},
                           {"auras", pago},
                           {"t", platform::clock::unix_now()}});
  while (h.size() > static_cast<std::size_t>(MAX_HISTORIAL)) h.erase(h.end() - 1);
  datos()["auras"] = auras() + pago;
  guardar();
  return pago;
}

}  // namespace Perfil

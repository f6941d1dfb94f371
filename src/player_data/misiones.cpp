/*
 * Keeps two kinds of missions in the profile and moves them forward from the summary of a finished
 * match. Timed missions live in the "misiones" record: `actualizar` fills or renews the three
 * slots, `registrar` adds the match to them, and `reclamar` pays a finished one. Collection
 * missions live in the "coleccion" record, and `registrar_coleccion` hands out the prize in the
 * same pass that completes a row. The operations that work on the slots run `actualizar` first, so
 * they see missions that have not expired. Outside the profile, only the cached collection table
 * and the parsed reactions data are held.
 */
#include "player_data/misiones.h"

#include <algorithm>
#include <map>
#include <optional>

#include "platform/core/clock.h"
#include "platform/core/paths.h"
#include "platform/core/rng.h"
#include "platform/core/text.h"
#include "player_data/cartas.h"
#include "player_data/coleccion.h"
#include "player_data/perfil.h"

namespace Misiones {

using platform::json::as_bool;
using platform::json::get_arr;
using platform::json::get_bool;
using platform::json::get_int;
using platform::json::get_obj;
using platform::json::get_str;

// These texts are also the keys of `TABLA`, of the profile's "slots" and of `RECOMPENSA`, so a
// change here has to be made in all of them.
const std::vector<std::string> DIFS = {"facil", "media", "dificil"};

std::string NOMBRE_DIF(const std::string& dif) {
  if (dif == "facil") return "Fácil";
  if (dif == "media") return "Media";
  if (dif == "dificil") return "Difícil";
  return dif;
}
// Used both for a claim by hand and for the automatic payment at renewal, so the two pay alike. An
// unknown difficulty is worth 0.
int RECOMPENSA(const std::string& dif) {
  return dif == "facil" ? 5 : dif == "media" ? 15 : dif == "dificil" ? 40 : 0;
}

namespace {

using D = Definicion;
// `clave` names the field of the match summary that feeds the mission. With "acum" its number is
// added to the progress; with "partida" a true value adds 1 per match, so d18 with n = 2 needs two
// matches. A non-empty `ideal` keeps the mission out of the draw while no card in use has that
// ideal. Ids are stored in the profile: a slot whose id is no longer here is redrawn without
// payment, even when its progress was full.
const std::map<std::string, std::vector<Definicion>> TABLA = {
    {"facil",
     {D{"f01", "Juega 1 partida", "partida", "jugar", 1, ""},
      D{"f02", "Juega 5 cartas Básicas", "acum", "basicas", 5, ""},
      D{"f03", "Juega 3 cartas Élite", "acum", "elites", 3, ""},
      D{"f04", "Ataca 5 veces", "acum", "ataques", 5, ""},
      D{"f05", "Derrota 3 cartas enemigas", "acum", "derrotas", 3, ""},
      D{"f06", "Juega 1 carta con Veloz", "acum", "kw_Veloz", 1, ""},
      D{"f07", "Juega 1 carta con Aguante", "acum", "kw_Aguante", 1, ""},
      D{"f08", "Juega 1 carta con Sigilo", "acum", "kw_Sigilo", 1, ""},
      D{"f09", "Inflige 3 de daño a la Vida rival", "acum", "daño", 3, ""},
      D{"f10", "Juega 4 cartas de Ímpetu", "acum", "ideal_Ímpetu", 4, "Ímpetu"},
      D{"f11", "Juega 4 cartas de Sabiduría", "acum", "ideal_Sabiduría", 4, "Sabiduría"},
      D{"f12", "Juega 4 cartas de Armonía", "acum", "ideal_Armonía", 4, "Armonía"},
      D{"f13", "Juega 4 cartas de Audacia", "acum", "ideal_Audacia", 4, "Audacia"},
      D{"f14", "Juega 4 cartas de Ambición", "acum", "ideal_Ambición", 4, "Ambición"},
      D{"f15", "Juega una partida con el mazo Alba", "partida", "jugar_alba", 1, ""},
      D{"f16", "Juega una partida con el mazo Crepúsculo", "partida", "jugar_crepusculo", 1, ""},
      D{"f17", "Gana 1 batalla de Día", "acum", "batallas_dia", 1, ""},
      D{"f18", "Gana 1 batalla de Noche", "acum", "batallas_noche", 1, ""},
      D{"f19", "Lanza un Desafío", "acum", "desafios", 1, ""},
      D{"f20", "Gana el sorteo de Par o Impar", "partida", "sorteo", 1, ""}}},
    {"media",
     {D{"m01", "Gana 1 partida", "acum", "victorias", 1, ""},
      D{"m02", "Gana 2 batallas en un mismo turno", "partida", "batallas_turno2", 1, ""},
      D{"m03", "Derrota 8 cartas enemigas", "acum", "derrotas", 8, ""},
      D{"m04", "Juega 10 cartas", "acum", "cartas", 10, ""},
      D{"m05", "Gana un Desafío", "acum", "desafios_ganados", 1, ""},
      D{"m06", "Gana una batalla con una carta Letal", "acum", "letal", 1, ""},
      D{"m07", "Ataca 3 veces con cartas Veloz", "acum", "ataques_veloz", 3, ""},
      D{"m08", "Activa Furia 2 veces", "acum", "furias", 2, ""},
      D{"m09", "Deja Ciegas a 2 cartas enemigas", "acum", "ciegas", 2, ""},
      D{"m10", "Gana una batalla con una carta Dominante", "acum", "dominante", 1, ""},
      D{"m11", "Gana una partida con un mazo de Ímpetu", "partida", "ganar_ideal_Ímpetu", 1, "Ímpetu"},
      D{"m12", "Gana una partida con un mazo de Sabiduría", "partida", "ganar_ideal_Sabiduría", 1, "Sabiduría"},
      D{"m13", "Gana una partida con un mazo de Armonía", "partida", "ganar_ideal_Armonía", 1, "Armonía"},
      D{"m14", "Gana una partida con un mazo de Audacia", "partida", "ganar_ideal_Audacia", 1, "Audacia"},
      D{"m15", "Gana una partida con un mazo de Ambición", "partida", "ganar_ideal_Ambición", 1, "Ambición"},
      D{"m16", "Gana una partida que empezó de Día", "partida", "ganar_inicio_dia", 1, ""},
      D{"m17", "Gana una partida que empezó de Noche", "partida", "ganar_inicio_noche", 1, ""},
      D{"m18", "Inflige 8 de daño a la Vida rival", "acum", "daño", 8, ""},
      D{"m19", "Juega 6 cartas Élite", "acum", "elites", 6, ""},
      D{"m20", "Gana una partida con un mazo creado por ti", "partida", "ganar_propio", 1, ""}}},
    {"dificil",
     {D{"d01", "Gana 3 partidas", "acum", "victorias", 3, ""},
      D{"d02", "Gana una partida con 8 o más de Vida", "partida", "ganar_vida8", 1, ""},
      D{"d03", "Gana una partida con 5 o más de Vida", "partida", "ganar_vida5", 1, ""},
      D{"d04", "Gana una partida empezando como segundo jugador", "partida", "ganar_segundo", 1, ""},
      D{"d05", "Derrota 15 cartas enemigas", "acum", "derrotas", 15, ""},
      D{"d06", "Gana 3 Desafíos", "acum", "desafios_ganados", 3, ""},
      D{"d07", "Gana 3 batallas en un mismo turno", "partida", "batallas_turno3", 1, ""},
      D{"d08", "Gana una partida en 8 turnos tuyos o menos", "partida", "ganar_8turnos", 1, ""},
      D{"d09", "Gana una partida con Leonhart como Adalid", "partida", "ganar_leonhart", 1, ""},
      D{"d10", "Gana una partida con Solarion como Adalid", "partida", "ganar_solarion", 1, ""},
      D{"d11", "Gana 2 partidas seguidas", "partida", "racha2", 1, ""},
      D{"d12", "Gana una partida tras quedar con 2 o menos de Vida", "partida", "ganar_vida_baja", 1, ""},
      D{"d13", "Con Kazi, derrota 3 enemigos marcados", "acum", "kazi", 3, ""},
      D{"d14", "Gana 4 partidas", "acum", "victorias", 4, ""},
      D{"d15", "Gana una partida sin jugar cartas Élite", "partida", "ganar_sin_elite", 1, ""},
      D{"d16", "Activa Furia 5 veces", "acum", "furias", 5, ""},
      D{"d17", "Inflige 20 de daño a la Vida rival", "acum", "daño", 20, ""},
      D{"d18", "Gana 2 partidas con un mazo creado por ti", "partida", "ganar_propio", 2, ""},
      D{"d19", "Juega 25 cartas", "acum", "cartas", 25, ""},
      D{"d20", "Gana 5 batallas de Noche", "acum", "batallas_noche", 5, ""}}}};

// Progress is stored under the row's id, so renaming an id loses what the player had. Streak and
// condition rows use n = 1 because the summary already reports the whole feat as one value.
// "ideales_ganados" is not read from the summary by that name: `avance_coleccion` counts the
// different ideals won with.
const std::vector<FilaColeccion> COLECCION = {
    {"c_original", "Derrota 40 cartas en batalla", "media", "derrotas", 40, "dorso", "original"},
    {"c_primer", "Gana 10 partidas contra la IA", "media", "victorias", 10, "dorso", "primer_dorso"},
    {"c_virtual", "Juega 25 partidas", "media", "jugar", 25, "dorso", "virtual"},
    {"c_dianoche", "Gana una partida con cada Ideal", "media", "ideales_ganados", 5, "dorso", "dia_noche"},
    {"c_auras", "Gana 5 partidas con un mazo armado por ti", "dificil", "ganar_propio", 5, "dorso", "dos_auras"},
    {"c_quelms", "Gana 3 partidas seguidas", "dificil", "racha3", 1, "dorso", "quelms"},
    {"c_eclipse", "Gana una partida con 3 de Vida o menos", "dificil", "ganar_vida3", 1, "dorso", "eclipse"},
    {"c_leonhart", "Gana 5 partidas con el mazo preconstruido Alba", "dificil", "ganar_alba", 5, "arte",
     "leonhart_alba"},
    {"c_solarion", "Gana 5 partidas con el mazo preconstruido Crepúsculo", "dificil", "ganar_crepusculo", 5, "arte",
     "solarion_crepusculo"}};

// An empty optional means not loaded yet, which differs from loaded with nothing in it, so a
// failed read is remembered too.
struct Cache {
  std::optional<std::vector<FilaColeccion>> filas;
  std::optional<platform::Json> reacciones;
};
Cache& cache() {
  static Cache c;
  return c;
}

// The empty object is stored before reading, so a missing file, invalid JSON or a root that is not
// an object leaves a usable value and is not tried again until the cache is reset.
const Json& reacciones() {
  auto& c = cache();
  if (!c.reacciones) {
    c.reacciones = Json::object();
    if (auto t = platform::paths::read_resource("data/reacciones.json")) {
      auto j = platform::json::parse(*t);
      if (j && j->is_object()) c.reacciones = *j;
    }
  }
  return *c.reacciones;
}

// Repairs the record as well as creating it: a field of the wrong type is replaced by its default.
// A null slot means no mission has been drawn yet, and `actualizar` fills it.
Json& misiones_perfil() {
  // Every key exists before anyone holds a reference into the record.
  Json& m = Perfil::objeto_de("misiones");
  if (!m["slots"].is_object()) m["slots"] = Json::object();
  if (!m["cambio"].is_string()) m["cambio"] = "";
  if (!m["auto"].is_number_integer()) m["auto"] = 0;
  Json& slots = m["slots"];
  for (const std::string& dif : DIFS)
    if (!slots.contains(dif)) slots[dif] = nullptr;
  return m;
}

// "prog" maps a row id to its count, "ideales" lists the different ideals won with, and "ok" lists
// the ids of finished rows. Fields of the wrong type are reset to empty.
Json& coleccion_perfil() {
  Json& c = Perfil::objeto_de("coleccion");
  if (!c["prog"].is_object()) c["prog"] = Json::object();
  if (!c["ideales"].is_array()) c["ideales"] = Json::array();
  if (!c["ok"].is_array()) c["ok"] = Json::array();
  return c;
}

// Picks a random mission of the difficulty other than `excluido`, so a renewal or swap does not
// repeat the one just held. When no candidate is left it falls back to the first of the list,
// which may be the excluded one or need an ideal not in use. An unknown difficulty gives an empty
// id.
std::string sortear(const std::string& dif, const std::string& excluido) {
  const auto& lista = LISTA(dif);
  std::vector<const Definicion*> cands;
  const auto& ideales = Cartas::ideales_en_uso();
  for (const Definicion& d : lista)
    if (d.id != excluido && (d.ideal.empty() || ideales.count(d.ideal))) cands.push_back(&d);
  if (cands.empty()) return lista.empty() ? "" : lista.front().id;
  return cands[platform::global_rng().below(cands.size())]->id;
}

// Seconds to add to Unix time to get local time; subtracting it goes back.
std::int64_t bias() {
  return platform::clock::tz_offset_seconds();
}

// The `vacia` test matters: an unknown id gives a definition with n = 0, which any progress of 0
// or more would satisfy.
bool completo(const Json& slot) {
  Definicion d = definicion(get_str(slot, "id"));
  return !d.vacia() && get_int(slot, "prog") >= d.n;
}

}  // namespace

// The empty list is static so that the reference returned for an unknown difficulty stays valid.
const std::vector<Definicion>& LISTA(const std::string& dif) {
  static const std::vector<Definicion> vacia;
  auto it = TABLA.find(dif);
  return it == TABLA.end() ? vacia : it->second;
}

// Searches all difficulties, since an id does not say which one it belongs to in a form the code
// reads. Not found gives a default definition, to be tested with `vacia`.
Definicion definicion(const std::string& id) {
  for (auto& [_, l] : TABLA)
    for (const Definicion& d : l)
      if (d.id == id) return d;
  return {};
}

std::int64_t ahora() {
  return platform::clock::unix_now();
}

// Works in local seconds and converts back at the end. The double modulo keeps the day start right
// for negative times too. At 09:30 local, 34200 s into the day, 34200 / 14400 = 2, so k = 3 and
// the result is 12:00. Exactly at 12:00 it gives 16:00, so the answer lies after the current time.
// The difficulty is ignored: the three slots share their boundaries.
std::int64_t proximo_cambio(const std::string&) {
  std::int64_t b = bias();
  std::int64_t local = ahora() + b;
  std::int64_t dia = local - (((local % 86400) + 86400) % 86400);
  std::int64_t paso = PERIODO_H * 3600;
  std::int64_t k = (local - dia) / paso + 1;
  return dia + k * paso - b;
}

// The local date, not the UTC one, so the daily swap returns at the player's own midnight.
std::string hoy() {
  auto d = platform::clock::civil_from_local(ahora() + bias());
  return platform::fmt("%04d-%02d-%02d", {d.year, d.month, d.day});
}

// Negative times count as 0, and anything under a minute shows as 1 min. 3900 s gives 1 hour and 5
// minutes, written "1 h 05 min".
std::string texto_tiempo(std::int64_t s) {
  s = std::max<std::int64_t>(0, s);
  std::int64_t h = s / 3600, m = (s % 3600) / 60;
  if (h > 0) return platform::trf("%d h %02d min", {h, m});
  return platform::trf("%d min", {std::max<std::int64_t>(1, m)});
}

// Returns a snapshot of the slots; writing to it does not touch the profile.
Json actualizar() {
  Json& m = misiones_perfil();
  Json& slots = m["slots"];
  bool cambio = false;
  std::int64_t ahora_s = ahora();
  for (const std::string& dif : DIFS) {
    std::int64_t prox = proximo_cambio(dif);
    bool existe = slots[dif].is_object();
    const Json viejo = existe ? slots[dif] : Json::object();
    // A slot is redrawn when it is empty, when its time has come (the exact second of `exp` counts
    // as expired) or when its mission no longer exists in the table.
    if (!existe || ahora_s >= get_int(viejo, "exp") || definicion(get_str(viejo, "id")).vacia()) {
      // A finished mission that was never claimed is paid here, before it is overwritten. "auto"
      // only adds up what was paid this way, so that `tomar_auto` can report it.
      if (existe && !get_bool(viejo, "ok") && completo(viejo)) {
        int r = RECOMPENSA(dif);
        Perfil::datos()["auras"] = Perfil::auras() + r;
        m["auto"] = get_int(m, "auto") + r;
      }
      slots[dif] = {{"id", sortear(dif, get_str(viejo, "id"))}, {"prog", 0}, {"exp", prox}, {"ok", false}};
      cambio = true;
    } else if (get_int(viejo, "exp") > prox) {
      // An expiry beyond the next boundary can come from a clock set back or a changed time zone.
      // It is pulled in, keeping mission and progress: with 16:00 stored and 12:00 next, the slot
      // now ends at 12:00.
      slots[dif]["exp"] = prox;
      cambio = true;
    }
  }
  Json copia = slots;
  if (cambio) Perfil::guardar();
  return copia;
}

// Refreshing first means an expired finished slot has already been paid and replaced, so it cannot
// be claimed a second time.
bool reclamable(const std::string& dif) {
  Json slots = actualizar();
  const Json& s = get_obj(slots, dif);
  return !s.empty() && !get_bool(s, "ok") && completo(s);
}

bool hay_reclamable() {
  return std::any_of(DIFS.begin(), DIFS.end(), [](const std::string& d) { return reclamable(d); });
}

// The flag and the auras are written in one transaction, and the flag is what makes `reclamable`
// refuse a second claim. Returns 0 when there is nothing to claim or the transaction fails, so
// callers can show the result as the amount gained.
int reclamar(const std::string& dif) {
  if (!reclamable(dif)) return 0;
  int r = RECOMPENSA(dif);
  bool hecho = Perfil::transaccion([&] {
    misiones_perfil()["slots"][dif]["ok"] = true;
    Perfil::datos()["auras"] = Perfil::auras() + r;
  });
  return hecho ? r : 0;
}

// "cambio" holds the date of the last swap. It starts as an empty text, which equals no date, so a
// new profile may swap at once.
bool puede_cambiar() {
  return get_str(misiones_perfil(), "cambio") != hoy();
}

// One swap per local day, shared by the three difficulties. The new mission starts at 0 but
// inherits the old `exp`, so swapping does not buy extra time. The date is written in the same
// transaction as the slot.
bool cambiar(const std::string& dif) {
  Json slots = actualizar();
  const Json& s = get_obj(slots, dif);
  if (!puede_cambiar() || s.empty() || get_bool(s, "ok")) return false;
  Json nuevo = {{"id", sortear(dif, get_str(s, "id"))}, {"prog", 0}, {"exp", get_int(s, "exp")}, {"ok", false}};
  return Perfil::transaccion([&] {
    Json& m = misiones_perfil();
    m["slots"][dif] = nuevo;
    m["cambio"] = hoy();
  });
}

// Reads and clears the total in one go, so each automatic payment is reported once. The auras are
// already in the balance; the caller must not add them again.
int tomar_auto() {
  Json& m = misiones_perfil();
  int n = static_cast<int>(get_int(m, "auto"));
  m["auto"] = 0;
  if (n > 0) Perfil::guardar();
  return n;
}

namespace {
// Turns a flag into 1 or 0, so that flags and counts can be added to progress in the same way.
int valor(const Json& resumen, const std::string& clave) {
  const Json& v = platform::json::at(resumen, clave);
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  return static_cast<int>(platform::json::as_int(v));
}
}  // namespace

// Renewal comes first, so that the match counts toward the missions valid now and not toward
// expired ones. The reference to the slots is taken only after it.
Json registrar(const Json& resumen) {
  actualizar();
  Json avances = Json::array();
  Json& slots = misiones_perfil()["slots"];
  for (const std::string& dif : DIFS) {
    Json& s = slots[dif];
    Definicion d = definicion(get_str(s, "id"));
    // Finished missions are skipped even before they are claimed, so they produce no further
    // advance.
    if (d.vacia() || get_bool(s, "ok") || completo(s)) continue;
    int suma = d.tipo == "acum" ? static_cast<int>(platform::json::as_int(platform::json::at(resumen, d.clave)))
                                : (as_bool(platform::json::at(resumen, d.clave)) ? 1 : 0);
    if (suma <= 0) continue;
    int antes = static_cast<int>(get_int(s, "prog"));
    // Progress stops at the goal: for m03 (n = 8) with 6 done and 4 more defeats, 6 + 4 = 10 is
    // stored as 8.
    int ahora_p = std::min(d.n, antes + suma);
    s["prog"] = ahora_p;
    avances.push_back({{"dif", dif}, {"texto", d.texto}, {"antes", antes}, {"ahora", ahora_p}, {"n", d.n}});
  }
  Perfil::guardar();
  return avances;
}

// ---- Collection missions

const std::vector<FilaColeccion>& coleccion_todas() {
  // Built once: the fixed rows, then one row for each sticker in the data file that carries a
  // mission.
  auto& c = cache();
  if (!c.filas) {
    c.filas = COLECCION;
    for (const Json& p : get_arr(reacciones(), "pegatinas")) {
      const Json& m = get_obj(p, "mision");
      // A mission without an id is left out, because its progress and completion are stored by id.
      if (m.empty() || get_str(m, "id").empty()) continue;
      c.filas->push_back({get_str(m, "id"), get_str(m, "texto"), "media", get_str(m, "clave"),
                          static_cast<int>(get_int(m, "n", 1)), "pegatina", get_str(p, "id")});
    }
  }
  return *c.filas;
}

Avance avance_coleccion(const FilaColeccion& f) {
  const Json& c = coleccion_perfil();
  Avance a;
  a.n = f.n;
  // Most rows read a counter by row id, while this one is the size of the list of ideals, which
  // holds no repeats.
  int prog = f.clave == "ideales_ganados" ? static_cast<int>(get_arr(c, "ideales").size())
                                          : static_cast<int>(get_int(get_obj(c, "prog"), f.id));
  a.prog = std::min(prog, f.n);
  // Completion comes from the "ok" list and not from the count, so it stays true if a row's goal
  // is raised later.
  a.hecho = Perfil::en_lista(get_arr(c, "ok"), f.id);
  return a;
}

// Falls back to the id when the sticker is unknown or has no name, so there is still something to
// show.
std::string nombre_pegatina(const std::string& id) {
  for (const Json& p : get_arr(reacciones(), "pegatinas"))
    if (get_str(p, "id") == id) return get_str(p, "nombre", id);
  return id;
}

std::string nombre_premio(const FilaColeccion& f) {
  if (f.premio_tipo == "dorso") return "Dorso " + Perfil::NOMBRE_DORSO(f.premio_id);
  if (f.premio_tipo == "pegatina") return platform::trf("Pegatina: %s", {platform::tr(nombre_pegatina(f.premio_id))});
  const auto* a = Perfil::arte_mision(f.premio_id);
  return "Arte alternativo " + (a ? a->nombre : f.premio_id);
}

namespace {
// Lists are checked before adding, so a prize already held is not entered twice. Saving is left to
// `registrar_coleccion`, which does it once after the last row.
void otorgar(const FilaColeccion& f) {
  Coleccion::_dic();  // the one-time migration first, so that it does not count this art again
  auto poner = [](const char* lista, const std::string& v) {
    Json& l = Perfil::lista_de(lista);
    if (!Perfil::en_lista(l, v)) l.push_back(v);
  };
  if (f.premio_tipo == "pegatina") {
    poner("pegatinas_ganadas", f.premio_id);
    Json& equipadas = Perfil::lista_de("pegatinas");
    // A won sticker is also equipped when there is a free place; with all places taken it is only
    // recorded as won.
    if (equipadas.size() < static_cast<std::size_t>(Perfil::MAX_PEGATINAS) && !Perfil::en_lista(equipadas, f.premio_id))
      equipadas.push_back(f.premio_id);
  } else if (f.premio_tipo == "dorso") {
    poner("dorsos_ganados", f.premio_id);
  } else if (f.premio_tipo == "arte") {
    const auto* a = Perfil::arte_mision(f.premio_id);
    std::string carta = a ? a->carta : "";
    poner("artes_mision", f.premio_id);
    // Art whose id is not known has no card to go with, so only its id is recorded. Otherwise the
    // player gets one "m" copy of the card and that art becomes the chosen one.
    if (!carta.empty()) {
      Coleccion::sumar(carta, "m", 1, false);
      Perfil::objeto_de("arte_elegido")[carta] = f.premio_id;
    }
  }
}
}  // namespace

Json registrar_coleccion(const Json& resumen) {
  Json avances = Json::array();
  for (const FilaColeccion& f : coleccion_todas()) {
    Avance a = avance_coleccion(f);
    // Skipping finished rows is what keeps a prize from being granted again after every later
    // match.
    if (a.hecho) continue;
    int antes = a.prog;
    if (f.clave == "ideales_ganados") {
      // Ideals count only on a win, and each once: with three already listed, winning with one of
      // them and a new one makes four.
      if (valor(resumen, "victorias") > 0) {
        Json& ideales = coleccion_perfil()["ideales"];
        for (const Json& i : get_arr(resumen, "ideales_mazo"))
          if (!Perfil::en_lista(ideales, i)) ideales.push_back(i);
      }
    } else if (int v = valor(resumen, f.clave); v > 0) {
      coleccion_perfil()["prog"][f.id] = std::min(f.n, antes + v);
    }
    // Read back from the profile, because the two branches above store progress in different
    // places.
    int despues = avance_coleccion(f).prog;
    if (despues == antes) continue;
    Json av = {{"texto", f.texto}, {"ahora", despues}, {"n", f.n}};
    if (despues >= f.n) {
      // The row is marked finished before its prize is granted, and the prize name is added to the
      // advance only in this case.
      coleccion_perfil()["ok"].push_back(f.id);
      otorgar(f);
      av["premio"] = nombre_premio(f);
    }
    avances.push_back(av);
  }
  Perfil::guardar();
  return avances;
}

// Invalidates references obtained earlier from `coleccion_todas`.
void reiniciar_para_pruebas() {
  cache() = Cache{};
}

}  // namespace Misiones

/*
 * Reads and changes the card counts in the profile through `_dic`, which runs `migrar` before the
 * first access. Additions and removals go through `sumar`, and the cards of a pack reach it by way
 * of `sumar_sobre`. `entradas` joins the counts with a list of graded cards into sorted rows, and
 * `refrescar_arte` matches the profile's art lists to what is owned. A removal by `sumar` leaves
 * those lists alone, so `refrescar_arte` has to follow it.
 */
#include "player_data/coleccion.h"

#include <algorithm>
#include <map>

#include "player_data/cartas.h"
#include "player_data/notificaciones.h"
#include "player_data/perfil.h"

namespace Coleccion {

using platform::json::get_arr;
using platform::json::get_bool;
using platform::json::get_int;
using platform::json::get_str;

const std::vector<std::string> VERSIONES = {"b", "e", "ef", "d", "a", "alt", "alt_f", "m", "t"};

// Lower ranks come first in `entradas`; "t" and "alt_f" tie at 0, so the card name decides between
// them.
int ORDEN(const std::string& v) {
  static const std::map<std::string, int> orden = {{"t", 0}, {"alt_f", 0}, {"alt", 1}, {"m", 2}, {"a", 3},
                                                   {"d", 4}, {"ef", 5},    {"e", 6},   {"b", 7}};
  auto it = orden.find(v);
  return it == orden.end() ? 9 : it->second;
}

// An unknown version comes back unchanged. "b" gives an empty name, which is why `sumar` adds no
// parentheses for it.
std::string nombre_version(const std::string& v) {
  static const std::map<std::string, std::string> nombres = {{"b", ""},
                                                             {"e", "Élite"},
                                                             {"ef", "Élite foil"},
                                                             {"d", "Dominio foil"},
                                                             {"a", "Adalid foil"},
                                                             {"alt", "arte alternativo"},
                                                             {"alt_f", "alternativa firmada"},
                                                             {"m", "arte de misión"},
                                                             {"t", "arte de torre"}};
  auto it = nombres.find(v);
  return it == nombres.end() ? v : it->second;
}

// A card id must not contain '|', because `entradas` skips keys with more than one bar.
std::string clave(const std::string& carta, const std::string& version) {
  return carta + "|" + version;
}

// The flag is read from the current profile at each call, so a profile swapped in without it is
// migrated at its next use.
Json& _dic() {
  if (!get_bool(Perfil::datos(), "coleccion_cartas_v1")) migrar();
  return Perfil::objeto_de("coleccion_cartas");
}

int copias(const std::string& carta, const std::string& version) {
  return static_cast<int>(get_int(_dic(), clave(carta, version)));
}

bool sumar(const std::string& carta, const std::string& version, int n, bool guardar) {
  std::string k = clave(carta, version);
  int antes = copias(carta, version);
  // With 1 copy and n = -3 this gives 0, and the key is then erased rather than stored as 0.
  int ahora = std::max(0, antes + n);
  Json& d = _dic();
  if (ahora == 0)
    d.erase(k);
  else
    d[k] = ahora;
  if (version == "t" && n > 0) {
    Json& torre = Perfil::lista_de("artes_torre");
    if (!Perfil::en_lista(torre, "torre:" + carta)) torre.push_back("torre:" + carta);
  }
  // The notice saves the profile: the copy is counted first, so the two are never apart on disk.
  if (antes == 0 && ahora > 0) {
    std::string nombre = Cartas::nombre(carta);
    if (version != "b") nombre += " (" + nombre_version(version) + ")";
    Notificaciones::carta_nueva(nombre);
  }
  return guardar ? Perfil::guardar() : true;
}

// An unknown rarity counts as "b", so the card still enters the collection.
std::string version_de_sobre(const std::string& r) {
  static const std::map<std::string, std::string> t = {
      {"basica", "b"},      {"elite", "e"}, {"elite_foil", "ef"},    {"dominio_foil", "d"},
      {"adalid_foil", "a"}, {"alt", "alt"}, {"alt_firmada", "alt_f"}};
  auto it = t.find(r);
  return it == t.end() ? "b" : it->second;
}

bool sumar_sobre(const Json& cartas) {
  if (cartas.is_array())
    for (const Json& c : cartas) sumar(get_str(c, "id"), version_de_sobre(get_str(c, "rareza")), 1, false);
  return Perfil::guardar();
}

std::string arte_mision_de(const std::string& carta) {
  for (const auto& a : Perfil::ARTES_MISION)
    if (a.carta == carta) return a.clave;
  return "";
}

// Turns each listed pack or mission art into one copy of its card, unless a graded card with the
// same key accounts for it or a positive count is already there.
void migrar() {
  Json& p = Perfil::datos();
  // Set before the work, so a `_dic` call made during the migration would not start it again.
  p["coleccion_cartas_v1"] = true;
  Json& d = Perfil::objeto_de("coleccion_cartas");
  std::map<std::string, int> calificadas;
  for (const Json& c : get_arr(p, "calificadas")) ++calificadas[clave(get_str(c, "carta"), get_str(c, "version"))];
  std::vector<std::string> claves;
  for (const Json& a : get_arr(p, "artes_sobre")) {
    // "sobre:c12:firmada" has colons at 5 and 9, so the card is the 3 characters from 6, "c12",
    // and the version "alt_f". With no second colon the rest is the card and the version is "alt".
    std::string s = platform::json::as_str(a);
    auto p1 = s.find(':');
    if (p1 == std::string::npos) continue;
    auto p2 = s.find(':', p1 + 1);
    std::string carta = s.substr(p1 + 1, p2 == std::string::npos ? std::string::npos : p2 - p1 - 1);
    claves.push_back(clave(carta, p2 == std::string::npos ? "alt" : "alt_f"));
  }
  for (const Json& a : get_arr(p, "artes_mision"))
    if (const auto* m = Perfil::arte_mision(platform::json::as_str(a))) claves.push_back(clave(m->carta, "m"));
  for (const std::string& k : claves)
    if (!calificadas.count(k) && get_int(d, k) <= 0) d[k] = 1;
  Perfil::guardar();
}

std::vector<Entrada> entradas(const Json& calificadas) {
  std::vector<Entrada> v;
  std::map<std::string, std::size_t> indice;
  for (auto& [k, n] : _dic().items()) {
    auto bar = k.find('|');
    if (bar == std::string::npos || k.find('|', bar + 1) != std::string::npos) continue;
    // Positions in `v` stay valid only until the sort, so `indice` is not used after it.
    indice[k] = v.size();
    v.push_back({k.substr(0, bar), k.substr(bar + 1), static_cast<int>(platform::json::as_int(n)), Json::array()});
  }
  if (calificadas.is_array())
    for (const Json& c : calificadas) {
      std::string k = clave(get_str(c, "carta"), get_str(c, "version"));
      auto it = indice.find(k);
      // A card owned only as graded gets a row of its own with 0 copies.
      if (it == indice.end()) {
        it = indice.emplace(k, v.size()).first;
        v.push_back({get_str(c, "carta"), get_str(c, "version"), 0, Json::array()});
      }
      v[it->second].calificadas.push_back(c);
    }
  std::stable_sort(v.begin(), v.end(), [](const Entrada& a, const Entrada& b) {
    int oa = ORDEN(a.version), ob = ORDEN(b.version);
    if (oa != ob) return oa < ob;
    return Cartas::nombre(a.carta) < Cartas::nombre(b.carta);
  });
  return v;
}

bool refrescar_arte(const std::string& carta, const std::string& version, const Json& calificadas) {
  std::string k, lista;
  if (version == "m") {
    k = arte_mision_de(carta), lista = "artes_mision";
    if (k.empty()) return true;
  } else if (version == "t") {
    k = "torre:" + carta, lista = "artes_torre";
  } else if (version == "alt" || version == "alt_f") {
    k = "sobre:" + carta + (version == "alt_f" ? ":firmada" : ""), lista = "artes_sobre";
  } else {
    return true;
  }
  // A graded card counts as ownership too, so losing the last ungraded copy keeps the art while a
  // graded one remains.
  bool tiene = copias(carta, version) > 0;
  if (calificadas.is_array())
    for (const Json& c : calificadas)
      tiene = tiene || (get_str(c, "carta") == carta && get_str(c, "version") == version);
  Json& l = Perfil::lista_de(lista);
  bool listado = Perfil::en_lista(l, k);
  // Tower art is listed without asking for a path; the other kinds need `ruta_arte` to return one.
  if (tiene && !listado && (version == "t" || !Perfil::ruta_arte(k).empty())) l.push_back(k);
  if (!tiene && listado) {
    l.erase(std::remove(l.begin(), l.end(), Json(k)), l.end());
    // If the removed art was the chosen one, the choice is blanked so it does not name an art that
    // is no longer listed.
    Json& elegido = Perfil::objeto_de("arte_elegido");
    if (get_str(elegido, carta) == k) elegido[carta] = "";
  }
  return Perfil::guardar();
}

}  // namespace Coleccion

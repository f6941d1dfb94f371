#include "player_data/cartas.h"

#include <algorithm>
#include <map>

#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/text.h"

namespace Cartas {
namespace {

using platform::json::get_arr;
using platform::json::get_bool;
using platform::json::get_str;

struct Tablas {
  bool cargado = false;
  std::map<std::string, Json> db;
  std::vector<std::string> orden;  // file order
  std::vector<std::string> adalides, dominios;
  std::vector<Entrada> catalogo;
  std::set<std::string> ideales;
  Json mazos = Json::object();
};

Tablas& t() {
  static Tablas tablas;
  if (!tablas.cargado) {
    tablas.cargado = true;
    auto texto = platform::paths::read_resource("data/cartas.json");
    auto j = texto ? platform::json::parse(*texto) : std::nullopt;
    if (!j || !j->is_object()) {
      platform::log("[cartas] ", "No se pudo leer data/cartas.json.");
      return tablas;
    }
    for (const Json& c : get_arr(*j, "cartas")) {
      std::string id = get_str(c, "id");
      if (id.empty() || !c.is_object()) continue;
      if (!tablas.db.count(id)) tablas.orden.push_back(id);
      tablas.db[id] = c;
    }
    for (const std::string& id : tablas.orden) {
      const Json& c = tablas.db[id];
      std::string tp = get_str(c, "tipo");
      if (tp == "adalid") {
        tablas.adalides.push_back(id);
        tablas.catalogo.push_back({id, "Adalid", "a"});
      } else if (tp == "dominio") {
        tablas.dominios.push_back(id);
        tablas.catalogo.push_back({id, "Dominio", "d"});
      } else {
        if (get_bool(c, "basica")) tablas.catalogo.push_back({id, "Básica", "b"});
        if (get_bool(c, "elite")) tablas.catalogo.push_back({id, "Élite", "e"});
      }
      for (const Json& i : get_arr(c, "ideales"))
        if (i.is_string()) tablas.ideales.insert(i.get<std::string>());
    }
    if (j->contains("mazos") && (*j)["mazos"].is_object()) tablas.mazos = (*j)["mazos"];
  }
  return tablas;
}

const Json& vacio() {
  static const Json v = Json::object();
  return v;
}

std::vector<std::string> lista(const Json& m, const char* clave) {
  std::vector<std::string> v;
  for (const Json& x : get_arr(m, clave))
    if (x.is_string()) v.push_back(x.get<std::string>());
  return v;
}

}  // namespace

void recargar() {
  t() = Tablas{};
}

const Json& carta(const std::string& id) {
  auto& db = t().db;
  auto it = db.find(id);
  return it == db.end() ? vacio() : it->second;
}

bool existe(const std::string& id) {
  return t().db.count(id) > 0;
}

std::string nombre(const std::string& id) {
  std::string n = get_str(carta(id), "nombre");
  return n.empty() ? id : n;
}

std::string tipo(const std::string& id) {
  return get_str(carta(id), "tipo");
}

std::vector<std::string> ideales_de(const std::string& id) {
  return lista(carta(id), "ideales");
}

std::vector<std::string> palabras_impresas(const std::string& id, bool elite) {
  std::vector<std::string> v;
  const Json& c = carta(id);
  const Json& efectos = get_arr(c, "efectos");
  std::string tp = get_str(c, "tipo");
  if (tp == "adalid") {
    for (const Json& e : efectos)
      if (auto h = get_str(e, "habilidad"); !h.empty()) v.push_back(h);
  } else if (tp == "unidad" && elite && !efectos.empty()) {
    if (auto h = get_str(efectos[0], "habilidad"); !h.empty()) v.push_back(h);
  }
  return v;
}

const std::vector<std::string>& lista_adalides() {
  return t().adalides;
}
const std::vector<std::string>& lista_dominios() {
  return t().dominios;
}
const std::vector<Entrada>& catalogo() {
  return t().catalogo;
}
const std::set<std::string>& ideales_en_uso() {
  return t().ideales;
}
const Json& preconstruidos() {
  return t().mazos;
}

bool compatible(const Json& mazo, const std::string& id) {
  if (!existe(id) || tipo(id) != "unidad") return true;
  std::string adalid = get_str(mazo, "adalid");
  auto permitidos = ideales_de(adalid);
  if (!existe(adalid) || permitidos.empty()) return true;
  for (const std::string& i : ideales_de(id))
    if (std::find(permitidos.begin(), permitidos.end(), i) == permitidos.end()) return false;
  return true;
}

std::vector<std::string> avisos(const Json& mazo) {
  std::vector<std::string> v;
  if (get_str(mazo, "adalid").empty()) v.push_back("Falta el Adalid.");
  if (get_str(mazo, "dominio").empty()) v.push_back("Falta el Dominio.");
  auto b = lista(mazo, "basicas"), e = lista(mazo, "elites");
  if (b.size() < 14) v.push_back(platform::trf("Faltan %d cartas Básicas.", {static_cast<int>(14 - b.size())}));
  if (e.size() < 14) v.push_back(platform::trf("Faltan %d cartas Élite.", {static_cast<int>(14 - e.size())}));
  for (const auto* l : {&b, &e})
    for (const std::string& id : *l)
      if (!compatible(mazo, id)) {
        v.push_back(platform::trf("%s no es de los Ideales del Adalid.", {nombre(id)}));
        break;
      }
  return v;
}

bool valido(const Json& mazo) {
  if (!avisos(mazo).empty()) return false;
  for (const char* clave : {"basicas", "elites"}) {
    std::map<std::string, int> n;
    for (const std::string& id : lista(mazo, clave))
      if (++n[id] > 3) return false;
  }
  return true;
}

Json aleatorio(platform::Rng& rng) {
  Json m = {{"nombre", ""}, {"adalid", ""}, {"dominio", ""}, {"basicas", Json::array()}, {"elites", Json::array()}};
  const auto& ad = lista_adalides();
  const auto& dom = lista_dominios();
  if (!ad.empty()) m["adalid"] = ad[rng.below(ad.size())];
  if (!dom.empty()) m["dominio"] = dom[rng.below(dom.size())];
  m["nombre"] = "Mazo de " + nombre(m["adalid"].get<std::string>());
  for (auto [clave, bandera] : {std::pair{"basicas", "basica"}, std::pair{"elites", "elite"}}) {
    std::vector<std::string> pool;
    for (const std::string& id : t().orden)
      if (tipo(id) == "unidad" && get_bool(carta(id), bandera) && compatible(m, id)) pool.push_back(id);
    Json& l = m[clave];
    for (int intentos = 0; l.size() < 14 && intentos < 2000 && !pool.empty(); ++intentos) {
      const std::string& id = pool[rng.below(pool.size())];
      int en_lista = 0, en_total = 0;
      for (const Json& x : l) en_lista += x == id;
      for (const char* otra : {"basicas", "elites"})
        for (const Json& x : m[otra]) en_total += x == id;
      if (en_lista < 2 && en_total < 3) l.push_back(id);
    }
  }
  return m;
}

}  // namespace Cartas

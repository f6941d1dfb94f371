/*
 * Turns showcase keys into ownership, names, pictures and ordered lists. Each function splits the
 * key with partes() or goes through datos(), and the prefix "cal" sends the lookup to the graded
 * copies instead of the collection. lista() filters the saved keys through posee() and falls back
 * on opciones() when nothing remains.
 */
#include "player_data/vitrina.h"

#include <algorithm>
#include <set>

#include "player_data/calif.h"
#include "player_data/cartas.h"
#include "player_data/coleccion.h"
#include "player_data/perfil.h"
#include "platform/core/json.h"
#include "platform/core/text.h"

namespace Vitrina {

namespace json = platform::json;
using platform::Json;

namespace {

// The key's first two fields, or nothing when it has fewer.
bool partes(const std::string& k, std::string& a, std::string& b) {
  // "kael:elite:x" gives "kael" and "elite": the second field ends at the next colon, or at the
  // end of the text when there is none.
  auto c = k.find(':');
  if (c == std::string::npos) return false;
  a = k.substr(0, c);
  auto d = k.find(':', c + 1);
  b = k.substr(c + 1, d == std::string::npos ? std::string::npos : d - c - 1);
  return true;
}

// The own graded copy of that code (the last one when several match), or null.
const Json* calificada(const Json& mias, const std::string& codigo) {
  // The result points into `mias`, so the caller must keep that array alive while using it.
  const Json* r = nullptr;
  if (mias.is_array())
    for (const Json& c : mias)
      if (json::get_str(c, "codigo") == codigo) r = &c;
  return r;
}

}  // namespace

bool posee(const std::string& k) {
  std::string a, b;
  if (!partes(k, a, b)) return false;
  if (a == "cal") return calificada(Calif::mias(), b) != nullptr;
  return Coleccion::copias(a, b) > 0;
}

Datos datos(const std::string& k) {
  std::string a, b;
  if (!partes(k, a, b)) return {};
  if (a == "cal") {
    Json mias = Calif::mias();
    const Json* c = calificada(mias, b);
    if (!c) return {};
    return {json::get_str(*c, "carta"), json::get_str(*c, "version"), json::get_num(*c, "nota", -1.0)};
  }
  return {a, b, -1.0};
}

std::string textura(const std::string& k) {
  Datos d = datos(k);
  if (d.carta.empty()) return "";
  return Calif::textura(d.carta, d.version);
}

std::string nombre(const std::string& k) {
  Datos d = datos(k);
  std::string n = Cartas::existe(d.carta) ? Cartas::nombre(d.carta) : d.carta;
  // The prefix decides the form, not the grade: a "cal:" key whose copy is gone still gets the
  // graded wording, with an empty name and grade -1.
  if (k.rfind("cal:", 0) == 0) return platform::fmt("%s · %s %s", {n, platform::tr("Calificada"), Calif::texto_nota(d.nota)});
  return platform::fmt("%s · %s", {n, platform::tr(Calif::nombre_version(d.version))});
}

std::vector<std::string> opciones() {
  std::vector<std::string> v;
  Json mias = Calif::mias();
  std::vector<const Json*> cal;
  if (mias.is_array())
    for (const Json& c : mias)
      if (!json::get_str(c, "codigo").empty()) cal.push_back(&c);
  // Stable, so equal grades keep their stored order; a record without a grade sorts as 0. The
  // pointers refer into `mias`, which must not change until the keys are built.
  std::stable_sort(cal.begin(), cal.end(), [](const Json* x, const Json* y) {
    return json::get_num(*x, "nota", 0.0) > json::get_num(*y, "nota", 0.0);
  });
  for (const Json* c : cal) v.push_back("cal:" + json::get_str(*c, "codigo"));

  std::vector<Coleccion::Entrada> e = Coleccion::entradas(Json::array());
  std::stable_sort(e.begin(), e.end(), [](const Coleccion::Entrada& x, const Coleccion::Entrada& y) {
    int ox = Coleccion::ORDEN(x.version), oy = Coleccion::ORDEN(y.version);
    // Version rank decides first, and strength is compared just within one rank.
    if (ox != oy) return ox < oy;
    return json::get_int(Cartas::carta(x.carta), "fuerza") > json::get_int(Cartas::carta(y.carta), "fuerza");
  });
  for (const auto& x : e)
    if (x.copias > 0) v.push_back(x.carta + ":" + x.version);
  return v;
}

std::vector<std::string> lista() {
  std::vector<std::string> r;
  std::set<std::string> vistas;
  for (const Json& k : json::get_arr(Perfil::datos(), "vitrina")) {
    if (!k.is_string()) continue;
    std::string s = k.get<std::string>();
    // Repeats and keys no longer owned are skipped here, while the saved list itself is left as it
    // is.
    if (vistas.count(s) || !posee(s)) continue;
    vistas.insert(s);
    r.push_back(s);
  }
  // Also taken when keys were saved but none is owned now. A single surviving key is enough to
  // prevent it, and the list is then not topped up.
  if (r.empty()) {
    std::set<std::string> cartas;
    std::vector<std::string> aparte;
    for (const std::string& k : opciones()) {
      std::string c = datos(k).carta;
      // insert() reports whether the card is new. Options A1, A2, B1 become A1, B1, A2, so the cut
      // to MAX drops repeated cards before different ones.
      if (cartas.insert(c).second)
        r.push_back(k);
      else
        aparte.push_back(k);
    }
    r.insert(r.end(), aparte.begin(), aparte.end());
  }
  if (r.size() > static_cast<std::size_t>(MAX)) r.resize(MAX);
  return r;
}

}  // namespace Vitrina

/*
 * Answers card questions from the `Mazos` catalogue and builds the set of listed Ideals on first
 * request; `recargar` drops that set and raises the generation number, so that derived tables can
 * tell they are stale.
 */
#include "player_data/cartas.h"

#include <optional>

namespace Cartas {

using platform::json::get_arr;
using platform::json::get_str;

namespace {
std::uint64_t g_generacion = 1;
std::optional<std::set<std::string>>& ideales() {
  static std::optional<std::set<std::string>> s;
  return s;
}
}  // namespace

void recargar() {
  Mazos::recargar();
  // Destroys the set, so a reference obtained earlier from `ideales_en_uso` must not be used after
  // this.
  ideales().reset();
  ++g_generacion;
}

std::uint64_t generacion() {
  return g_generacion;
}

std::string nombre(const std::string& id) {
  std::string n = get_str(carta(id), "nombre");
  return n.empty() ? id : n;
}

std::string tipo(const std::string& id) {
  return get_str(carta(id), "tipo");
}

std::vector<std::string> palabras_impresas(const std::string& id, bool elite) {
  std::vector<std::string> v;
  const Json& c = carta(id);
  const Json& efectos = get_arr(c, "efectos");
  std::string tp = get_str(c, "tipo");
  if (tp == "adalid") {
    // Effects without a keyword are skipped, so the result can be shorter than the effect list.
    for (const Json& e : efectos)
      if (auto h = get_str(e, "habilidad"); !h.empty()) v.push_back(h);
  } else if (tp == "unidad" && elite && !efectos.empty()) {
    if (auto h = get_str(efectos[0], "habilidad"); !h.empty()) v.push_back(h);
  }
  return v;
}

const std::set<std::string>& ideales_en_uso() {
  auto& s = ideales();
  if (!s) {
    s.emplace();
    const Json& db = Mazos::db();
    for (auto it = db.begin(); it != db.end(); ++it)
      for (const Json& i : get_arr(*it, "ideales"))
        if (i.is_string()) s->insert(i.get<std::string>());
  }
  return *s;
}

}  // namespace Cartas

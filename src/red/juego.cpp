// The lobby's rules, bots and picture ids, from the card catalogue, the bot personas and the
// profile's tables.
#include <algorithm>

#include "engine/mazos.h"
#include "engine/personas.h"
#include "platform/core/text.h"
#include "player_data/clasificatoria.h"
#include "player_data/perfil.h"
#include "red/partida.h"
#include "red/servidor.h"

namespace red {

using platform::Json;
namespace json = platform::json;

namespace {

template <class V>
bool en_pares(const V& v, const std::string& id) {
  return std::any_of(v.begin(), v.end(), [&](const auto& p) { return p.first == id; });
}

std::string reglas(const Json& deck) {
  Mazos::cargar();
  for (const char* lista : {"basicas", "elites"}) {
    const char* version = std::string_view(lista) == "basicas" ? "basica" : "elite";
    for (auto& v : json::get_arr(deck, lista)) {
      std::string id = json::as_str(v);
      const Json& c = Mazos::carta(id);
      if (!Mazos::existe(id)) return "El mazo trae una carta desconocida.";
      // A list holds only units that exist in that version.
      if (json::get_str(c, "tipo") != "unidad" || !json::get_bool(c, version))
        return "El mazo trae una carta desconocida.";
    }
  }
  // One text with the warning as its value: a client reads both parts in its own language.
  auto incumple = [](const std::string& aviso) { return platform::fmt("Tu mazo no cumple las reglas: %s", {aviso}); };
  // Written in Spanish also when this program hosts the game in another language.
  auto avisos = Mazos::avisos(deck, true);
  if (!avisos.empty()) return incumple(avisos.front());
  auto faltan = Mazos::ajustar_a_coleccion(deck, true);  // more copies than anyone may bring
  if (!faltan.empty()) return incumple(faltan.front());
  return "";
}

bool es_adalid(const std::string& id) {
  Mazos::cargar();
  return Mazos::existe(id) && json::get_str(Mazos::carta(id), "tipo") == "adalid";
}

bool id_conocido(std::string_view tipo, const std::string& id) {
  if (tipo == "avatar") {
    return en_pares(Perfil::AVATARES, id) || es_adalid(id);
  }
  if (tipo == "adalid") return es_adalid(id);
  if (tipo == "marco") return en_pares(Perfil::MARCOS, id);
  if (tipo == "dorso") {
    const auto& m = Perfil::DORSOS_MISION;
    return en_pares(Perfil::DORSOS, id) || en_pares(Perfil::DORSOS_EXCLUSIVOS, id) ||
           std::find(m.begin(), m.end(), id) != m.end();
  }
  if (tipo == "playmat") return id == "personal" || en_pares(Perfil::PLAYMATS, id);
  return false;
}

}  // namespace

ServiciosJuego servicios_por_defecto() {
  ServiciosJuego s;
  s.reglas_mazo = reglas;
  s.nombre_bot = [](const std::vector<std::string>& ocupados) { return bots::nombre(ocupados); };
  s.perfil_bot = [] { return bots::perfil(); };
  s.mazo_bot = [](bool dificil) { return bots::mazo(dificil); };
  s.id_conocido = id_conocido;
  s.pueden_jugar = [](int a, int b) { return Clasificatoria::pueden_jugar(a, b); };
  s.prioridad = [](int a, int b) { return Clasificatoria::prioridad(a, b); };
  s.division_bot = [](int d) { return Clasificatoria::division_bot(d); };
  s.nivel_bot = [](int d) { return Clasificatoria::nivel_bot(d); };
  s.nueva_sala = [](RedServidor& r) -> std::unique_ptr<Sala> { return std::make_unique<SalaPartida>(r); };
  return s;
}

}  // namespace red

#include "player_data/notificaciones.h"

#include "platform/core/clock.h"
#include "platform/core/text.h"
#include "player_data/perfil.h"

namespace Notificaciones {

using platform::Json;
using platform::json::get_arr;
using platform::json::get_bool;
using platform::json::get_int;
using platform::json::get_str;

platform::Signal<>& cambio() {
  static platform::Signal<> s;
  return s;
}

void carta_nueva(const std::string& nombre) {
  Json& notifs = Perfil::lista_de("notifs");
  std::int64_t ahora = platform::clock::unix_now();
  Json* abierta = nullptr;
  for (Json& n : notifs) {
    if (get_str(n, "tipo") != "carta" || get_bool(n, "leida")) continue;
    if (ahora - get_int(n, "t") < VENTANA_CARTAS) abierta = &n;
    break;  // only the newest unread card notice may take more names
  }
  if (abierta) {
    Json& nombres = (*abierta)["nombres"];
    if (!nombres.is_array()) nombres = Json::array();
    if (!Perfil::en_lista(nombres, nombre)) nombres.push_back(nombre);
    (*abierta)["titulo"] = nombres.size() == 1 ? "Carta nueva en tu colección" : "Cartas nuevas en tu colección";
    std::string texto;
    for (std::size_t i = 0; i < nombres.size() && i < 4; ++i)
      texto += (i ? ", " : "") + platform::json::as_str(nombres[i]);
    if (nombres.size() > 4) texto += "…";
    (*abierta)["texto"] = texto;
    (*abierta)["t"] = ahora;
  } else {
    notifs.insert(notifs.begin(), Json{{"id", "carta_" + std::to_string(ahora)},
                                       {"tipo", "carta"},
                                       {"titulo", "Carta nueva en tu colección"},
                                       {"texto", nombre},
                                       {"t", ahora},
                                       {"leida", false},
                                       {"nombres", Json::array({nombre})}});
    while (notifs.size() > static_cast<std::size_t>(MAX_NOTIFS)) notifs.erase(notifs.end() - 1);
  }
  Perfil::guardar();
  cambio().emit();
}

bool agregar(const std::string& id, const std::string& tipo, const std::string& titulo, const std::string& texto,
             const Json& extra) {
  Json& notifs = Perfil::lista_de("notifs");
  std::int64_t ahora = platform::clock::unix_now();
  for (Json& n : notifs) {
    if (platform::json::as_str(platform::json::at(n, "id")) != id) continue;
    bool distinta = get_str(n, "titulo") != titulo || get_str(n, "texto") != texto;
    n["titulo"] = titulo;
    n["texto"] = texto;
    if (extra.is_object())
      for (auto it = extra.begin(); it != extra.end(); ++it) n[it.key()] = it.value();
    if (distinta) {
      n["ts"] = ahora;
      n["leida"] = false;
      Perfil::guardar();
      cambio().emit();
    }
    return false;
  }
  Json nueva{{"id", id}, {"tipo", tipo}, {"titulo", titulo}, {"texto", texto}, {"ts", ahora}, {"leida", false}};
  if (extra.is_object())
    for (auto it = extra.begin(); it != extra.end(); ++it) nueva[it.key()] = it.value();
  notifs.insert(notifs.begin(), std::move(nueva));
  while (notifs.size() > static_cast<std::size_t>(MAX_NOTIFS)) notifs.erase(notifs.end() - 1);
  Perfil::guardar();
  cambio().emit();
  return true;
}

}  // namespace Notificaciones

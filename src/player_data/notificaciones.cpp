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

}  // namespace Notificaciones

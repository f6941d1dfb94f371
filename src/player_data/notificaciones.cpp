/*
 * Edits the inbox array inside the profile and tells the rest of the program about it. Changes
 * that must be heard end in `avisar`, which saves first and then raises both signals. `agregar`
 * inserts or updates by id, and `carta_nueva` uses it when there is no open card notice to extend.
 * Listeners run inside the call and may edit the inbox, so pointers into the array must not be
 * used after `avisar`.
 */
#include "player_data/notificaciones.h"

#include "platform/core/clock.h"
#include "platform/core/text.h"
#include "player_data/perfil.h"

namespace Notificaciones {

using platform::Json;
using platform::json::get_bool;
using platform::json::get_int;
using platform::json::get_str;

namespace {

// An id read as text: stored ids are texts, but a hand-edited file may hold a number.
std::string id_de(const Json& n) {
  const Json& v = platform::json::at(n, "id");
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_integer()) return std::to_string(v.get<std::int64_t>());
  // A missing id reads as empty text and any other type as its JSON text, so every entry can be
  // compared.
  return v.is_null() ? std::string() : platform::json::dump(v);
}

// Points into the live array, so it holds only until an entry is inserted or removed.
Json* buscar(const std::string& id) {
  for (Json& n : lista())
    if (n.is_object() && id_de(n) == id) return &n;
  return nullptr;
}

void avisar(const Json& entrada, bool nueva) {
  Perfil::guardar();
  // The entry may be dropped by a listener: each hears a copy.
  oyentes().emit(entrada, nueva);
  cambio().emit();
}

// Overwrites keys of the same name, standard ones such as `ts` or `leida` included. Keys absent
// from `extra` stay as they were.
void poner_extra(Json& n, const Json& extra) {
  if (!extra.is_object()) return;
  for (auto it = extra.begin(); it != extra.end(); ++it) n[it.key()] = it.value();
}

}  // namespace

platform::Signal<Json, bool>& oyentes() {
  static platform::Signal<Json, bool> s;
  return s;
}

platform::Signal<>& cambio() {
  static platform::Signal<> s;
  return s;
}

Json& lista() {
  Perfil::cargar();
  return Perfil::lista_de("notifs");
}

// An item that is not an object counts as unread.
int sin_leer() {
  int n = 0;
  for (const Json& e : lista())
    if (!e.is_object() || !get_bool(e, "leida")) ++n;
  return n;
}

std::int64_t ahora() {
  return platform::clock::unix_now();
}

bool agregar(const std::string& id, const std::string& tipo, const std::string& titulo, const std::string& texto,
             const Json& extra) {
  if (Json* n = buscar(id)) {
    // Must be worked out before the new texts are written, or the two would always match.
    bool distinta = get_str(*n, "titulo") != titulo || get_str(*n, "texto") != texto;
    (*n)["titulo"] = titulo;
    (*n)["texto"] = texto;
    poner_extra(*n, extra);
    if (distinta) {
      (*n)["ts"] = ahora();
      (*n)["leida"] = false;
      avisar(Json(*n), false);
    }
    return false;
  }
  Json nueva{{"id", id}, {"tipo", tipo}, {"titulo", titulo}, {"texto", texto}, {"ts", ahora()}, {"leida", false}};
  poner_extra(nueva, extra);
  Json& l = lista();
  // Newest goes first, so trimming from the back drops the oldest. The loop also shortens a stored
  // list that was already too long.
  l.insert(l.begin(), nueva);
  while (l.size() > static_cast<std::size_t>(MAX_NOTIFS)) l.erase(l.end() - 1);
  avisar(nueva, true);
  return true;
}

void quitar(const std::string& id) {
  Json& l = lista();
  for (auto it = l.begin(); it != l.end(); ++it) {
    if (!it->is_object() || id_de(*it) != id) continue;
    // Erasing invalidates the iterator, hence the return right after.
    l.erase(it);
    avisar(Json::object(), false);
    return;
  }
}

void marcar_leidas() {
  bool cambio_alguna = false;
  for (Json& n : lista()) {
    if (!n.is_object() || get_bool(n, "leida")) continue;
    n["leida"] = true;
    cambio_alguna = true;
  }
  // One notice for the whole batch, not one per entry.
  if (cambio_alguna) avisar(Json::object(), false);
}

void marcar(const std::string& id) {
  Json* n = buscar(id);
  if (!n || get_bool(*n, "leida")) return;
  (*n)["leida"] = true;
  avisar(Json::object(), false);
}

void carta_nueva(const std::string& nombre) {
  std::int64_t t = ahora();
  Json* abierta = nullptr;
  for (Json& n : lista()) {
    if (!n.is_object() || get_str(n, "tipo") != "carta" || get_bool(n, "leida")) continue;
    // Each fold renews `ts`, so the window slides: cards at 0 h, 5 h and 10 h share one notice
    // while it stays unread.
    if (t - get_int(n, "ts") < VENTANA_CARTAS) {
      abierta = &n;
      break;
    }
  }
  if (!abierta) {
    agregar("carta_" + std::to_string(t), "carta", platform::tr("Carta nueva en tu colección"), nombre,
            Json{{"nombres", Json::array({nombre})}});
    return;
  }
  Json& nombres = (*abierta)["nombres"];
  if (!nombres.is_array()) nombres = Json::array();
  // A repeated name is not listed again, but the notice is still refreshed.
  if (!Perfil::en_lista(nombres, nombre)) nombres.push_back(nombre);
  (*abierta)["titulo"] =
      platform::tr(nombres.size() > 1 ? "Cartas nuevas en tu colección" : "Carta nueva en tu colección");
  std::string texto;
  // Shows at most four names: with five, the first four and then "…".
  for (std::size_t i = 0; i < nombres.size() && i < 4; ++i)
    texto += (i ? ", " : "") + platform::json::as_str(nombres[i]);
  if (nombres.size() > 4) texto += "…";
  (*abierta)["texto"] = texto;
  (*abierta)["ts"] = t;
  avisar(Json(*abierta), false);
}

// Divisions round down, so 7199 s is still 1 h. "ayer" means 24 to 48 hours ago, not the previous
// calendar day.
std::string hace(std::int64_t ts) {
  std::int64_t d = std::max<std::int64_t>(0, ahora() - ts);
  if (d < 60) return platform::tr("ahora");
  if (d < 3600) return platform::trf("hace %d min", {d / 60});
  if (d < 86400) return platform::trf("hace %d h", {d / 3600});
  if (d < 172800) return platform::tr("ayer");
  return platform::trf("hace %d días", {d / 86400});
}

}  // namespace Notificaciones

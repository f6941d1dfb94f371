// The notification inbox kept in the profile under `notifs` (newest first, at most 40 entries).
// Only the collection's new-card notice is raised from player data; the inbox screens read the list.
#pragma once

#include <string>

#include "platform/core/json.h"
#include "platform/core/signal.h"

namespace Notificaciones {

inline constexpr int MAX_NOTIFS = 40;
inline constexpr int VENTANA_CARTAS = 6 * 3600;  // new cards fold into one notice for 6 hours

// Folds the card name into the newest unread "carta" notice younger than 6 hours, or adds a new
// one at the front. Saves the profile and tells the listeners. Never fails.
void carta_nueva(const std::string& nombre);

// Adds an entry {id, tipo, titulo, texto, ts, leida: false, ...extra} at the front (dropping the
// oldest beyond MAX_NOTIFS), or updates the entry of that id in place: new title, text and extra
// keys, and, only when the title or text changed, a fresh `ts` and unread again. Saves and tells
// the listeners when anything changed. True when a new entry was made.
bool agregar(const std::string& id, const std::string& tipo, const std::string& titulo, const std::string& texto,
             const platform::Json& extra = platform::Json::object());

// Raised whenever the inbox changes.
platform::Signal<>& cambio();

}  // namespace Notificaciones

// The notification inbox kept in the profile under `notifs` (newest first, at most 40 entries).
// Only the collection's new-card notice is raised from player data; the inbox screens read the list.
#pragma once

#include <string>

#include "platform/core/signal.h"

namespace Notificaciones {

inline constexpr int MAX_NOTIFS = 40;
inline constexpr int VENTANA_CARTAS = 6 * 3600;  // new cards fold into one notice for 6 hours

// Folds the card name into the newest unread "carta" notice younger than 6 hours, or adds a new
// one at the front. Saves the profile and tells the listeners. Never fails.
void carta_nueva(const std::string& nombre);

// Raised whenever the inbox changes.
platform::Signal<>& cambio();

}  // namespace Notificaciones

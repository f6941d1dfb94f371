// The notification inbox: the player's list of notices (friend requests, chat messages that came
// while the conversation was closed, new cards, redeemed gifts, the weekend challenge, the game's
// update), kept in the profile under `notifs`, newest first by creation, at most 40 entries. It has
// no state of its own besides its listeners: every operation reads the profile's current array,
// so a replaced profile is seen at once. It draws nothing.
//
// An entry: {id, tipo, titulo, texto, ts, leida, ...extra}. Titles and texts are stored as shown
// (already translated). Ids are built from the kind and a number, so that each friend has at most
// one request entry ("sol_<id>") and one message entry ("chat_<id>").
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/json.h"
#include "platform/core/signal.h"

namespace Notificaciones {

inline constexpr int MAX_NOTIFS = 40;
inline constexpr int VENTANA_CARTAS = 6 * 3600;  // new cards fold into one notice for 6 hours

// The live `notifs` array of the profile (loaded on first use). A missing key or one that is not an
// array is replaced by an empty array first. Callers must not keep copies.
platform::Json& lista();
// Entries whose `leida` is not true.
int sin_leer();
// The current Unix time in whole seconds.
std::int64_t ahora();

// Adds an entry at the front (dropping the oldest-made beyond MAX_NOTIFS), or updates the entry of
// that id in place: the title, text and extra keys are written, and only when the title or text
// changed it gets a fresh `ts`, turns unread, is saved and the listeners hear (entry, false). A new
// entry is saved and heard as (entry, true). True exactly when a new entry was made.
bool agregar(const std::string& id, const std::string& tipo, const std::string& titulo, const std::string& texto,
             const platform::Json& extra = platform::Json::object());
// Removes the first entry with that id, saves and tells the listeners ({}, false); an id that is not
// there changes nothing and tells nobody.
void quitar(const std::string& id);
// Marks every entry read; saves and tells the listeners only when one changed.
void marcar_leidas();
// Marks the first entry of that id read when it is unread (saved, listeners told); else nothing.
void marcar(const std::string& id);

// A new card by its display name: folded into the first unread new-card entry made or grown less
// than 6 hours ago (its names, title and text, and a fresh stamp), else a new entry
// "carta_<unix time>". Never fails.
void carta_nueva(const std::string& nombre);

// How long ago a Unix time was, as shown ("ahora", "hace %d min", "hace %d h", "ayer",
// "hace %d días"); a time in the future counts as now.
std::string hace(std::int64_t ts);

// The listeners: each change calls them synchronously, after the profile was saved, with the
// changed entry (an empty object when an entry was removed or only flags changed) and whether it is
// a new entry. A listener goes away with its connection, also while the listeners are being called.
platform::Signal<platform::Json, bool>& oyentes();
// Raised with every change the listeners hear of.
platform::Signal<>& cambio();

}  // namespace Notificaciones

// The hand-off fields through which a screen tells the match screen what to play next. The main
// menu module owns them in the design; they live here, below the menus, so that the match screen
// can read them without reaching up a layer. Screens write them and then change to the match
// screen; the match screen reads them at start-up and clears the ones it consumes.
#pragma once

#include <string>

#include "platform/core/json.h"

namespace MainMenu {

// The deck the player takes into the next match (empty: "Alba"); read, never cleared.
inline std::string chosen_deck;
// The next match is online or spectated; cleared when read.
inline bool modo_red = false;
// The next match is the tutorial; cleared when read.
inline bool tutorial_mode = false;
// The rival's deck record and name for a match against the computer (empty: a random deck);
// cleared by the match start.
inline platform::Json rival_deck;
inline std::string rival_nombre;

}  // namespace MainMenu

// The match hand-off: the fields through which a screen tells the match screen what to play next,
// and through which the match screen, on its way back, tells the main menu which path to reopen.
// They belong to the main menu module and outlive every scene change; they live here, below the
// menus, so that the match screen reads them without reaching up a layer. Writers set every field
// their path needs and then change to the match scene; the match screen reads them when it starts
// and clears the one-shot ones (`tutorial_mode`, `modo_red`, `espectador`, and for a match against
// the computer `rival_deck` and `rival_nombre`); the menu clears `abrir_torres` and `abrir_red`.
#pragma once

#include <string>

#include "platform/core/json.h"

namespace MainMenu {

// The deck the player takes into the next match (empty: "Alba"); never cleared.
inline std::string chosen_deck;
// The next match is the tutorial.
inline bool tutorial_mode = false;
// The computer rival's deck (empty: a random legal deck) and display name (empty: a computer name
// from the profile's list; online, the rival's name when not empty).
inline platform::Json rival_deck;
inline std::string rival_nombre;
// The next match is a network match, only watched when `espectador` is set.
inline bool modo_red = false;
inline bool espectador = false;
// What the server's start message said: own name, the rival's card back, playmat, table
// background (empty: the player's own) and public profile.
inline std::string red_mi_nombre;
inline std::string red_dorso_rival = "clasico";
inline platform::Json red_playmat_rival = platform::Json::object();
inline std::string red_fondo;
inline platform::Json red_perfil_rival = platform::Json::object();
// Where the online path began: "casual", "clasif", "torneo" or "sala".
inline std::string red_origen = "casual";
// The network match counts for the ranked ladder / the weekend challenge.
inline bool red_clasif = false;
inline bool red_torneo = false;
// The last rank message of the server; kept for the life of the process.
inline platform::Json rango_clasif = platform::Json::object();
// On the next menu start, reopen the towers screen / the online path of `red_origen`.
inline bool abrir_torres = false;
inline bool abrir_red = false;

}  // namespace MainMenu

// Lays the player screens over the screens that open them: the match table's quick settings (a
// factory of the match screen) and the towers screen, the learn chooser and the rules manual (screens
// the main menu opens by name).
// Called once at start-up, after the match effects' own.
#pragma once

namespace screens {

void instalar();

}  // namespace screens

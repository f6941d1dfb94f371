// Lays the player screens that other screens build into themselves over them: the match table's
// quick settings. Called once at start-up, beside the match effects' own.
#pragma once

namespace screens {

void instalar();

}  // namespace screens

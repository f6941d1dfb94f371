// Wires this folder's layers into the match screen's factories (match/capas.h). The program calls
// it once at start-up, before the first match screen is made; tests that want the layers call it
// too. Calling it again changes nothing.
#pragma once

namespace match_fx {

void instalar();

}  // namespace match_fx

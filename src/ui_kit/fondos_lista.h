// The 30 menu backgrounds, in the order screens pick them by (the first, third and fifth entries
// are the art of the hub's news, update and community cards), and their display names.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace FondosLista {

extern const std::array<std::string, 30> FONDOS;

// "assets/fondos/fondo_bahia_de_thalessa.webp" -> "Bahia de thalessa": the base name without its
// extension and the "fondo_" prefix, underscores as spaces, the first letter upper-cased.
std::string nombre(std::string_view ruta);

}  // namespace FondosLista

/*
 * Builds the background paths from a table of short names when the program starts, and turns such
 * a path back into a title by string cutting alone, without looking it up in the table.
 */
#include "ui_kit/fondos_lista.h"

#include "platform/core/text.h"

namespace FondosLista {

namespace {
// Must hold 30 names: a shorter list would leave null pointers for hacer() to append.
constexpr const char* NOMBRES[30] = {
    "a", "b", "bahia_de_thalessa", "c_a_t_labs", "campanario_de_velmora", "e", "eolith", "estandartes_del_alba",
    "f", "fosa_de_los_mil_custodios", "g", "garganta_de_kharzun", "gran_bazar_de_sahrazel", "h", "i", "ilvareth",
    "j", "k", "l", "m", "mandibula_de_kor_thuul", "monolitos_de_aurion", "orgathar", "p", "puerto_de_vorgath",
    "q", "s", "templo_de_luminaria", "verdalen", "yunhae"};

std::array<std::string, 30> hacer() {
  std::array<std::string, 30> a;
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = std::string("assets/fondos/fondo_") + NOMBRES[i] + ".webp";
  return a;
}
}  // namespace

const std::array<std::string, 30> FONDOS = hacer();

std::string nombre(std::string_view ruta) {
  if (auto barra = ruta.find_last_of('/'); barra != std::string_view::npos) ruta.remove_prefix(barra + 1);
  // The folder is already gone, so a dot in it cannot pass for the extension's.
  if (auto punto = ruta.find_last_of('.'); punto != std::string_view::npos) ruta = ruta.substr(0, punto);
  if (ruta.starts_with("fondo_")) ruta.remove_prefix(6);
  std::string s(ruta);
  for (char& ch : s)
    if (ch == '_') ch = ' ';
  if (s.empty()) return s;
  // The first letter may take several bytes, so the remainder starts at primera.size().
  std::string primera = platform::utf8_cut(s, 1);
  return platform::utf8_upper(primera) + s.substr(primera.size());
}

}  // namespace FondosLista

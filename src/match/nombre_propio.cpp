/*
 * Finds a name in a UTF-8 line and replaces it, accepting a match only when neither neighbouring
 * code point joins a word. The search itself runs on bytes; two decoders read the neighbours and
 * give 0 at a line's edge or on malformed bytes, which counts as a boundary. The test and the
 * replacement both go through buscar, so they agree on what an occurrence is.
 */
#include "match/nombre_propio.h"

namespace match {

namespace {

bool continuacion(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

// The code point that ends just before byte i (0 when none or not valid UTF-8).
char32_t anterior(std::string_view s, std::size_t i) {
  if (i == 0) return 0;
  std::size_t a = i - 1;
  int extra = 0;
  while (a > 0 && continuacion(static_cast<unsigned char>(s[a])) && extra < 3) --a, ++extra;
  unsigned char b0 = static_cast<unsigned char>(s[a]);
  if (extra == 0) return b0 < 0x80 ? b0 : 0;
  int largo = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : -1;
  if (largo != extra) return 0;
  // The mask leaves the lead byte's 5, 4 or 3 payload bits for 1, 2 or 3 continuation bytes: C3 A1
  // gives 3, then (3 << 6) | 0x21 = 0xE1, "á".
  char32_t c = b0 & (0x3F >> extra);
  for (std::size_t k = a + 1; k < i; ++k) c = (c << 6) | (static_cast<unsigned char>(s[k]) & 0x3F);
  return c;
}

// The code point that starts at byte i (0 when none or not valid UTF-8).
char32_t siguiente(std::string_view s, std::size_t i) {
  if (i >= s.size()) return 0;
  unsigned char b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return b0;
  int largo = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : -1;
  if (largo < 0 || i + static_cast<std::size_t>(largo) >= s.size()) return 0;
  char32_t c = b0 & (0x3F >> largo);
  for (int k = 1; k <= largo; ++k) {
    unsigned char b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    if (!continuacion(b)) return 0;
    c = (c << 6) | (b & 0x3F);
  }
  return c;
}

}  // namespace

bool NombrePropio::de_palabra(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         (c >= 0xC0 && c <= 0xFF);
}

std::size_t NombrePropio::buscar(std::string_view linea, std::size_t desde) const {
  // An empty name would match at every position, and the loop in reemplazar would never advance.
  if (nombre_.empty()) return std::string_view::npos;
  for (std::size_t i = linea.find(nombre_, desde); i != std::string_view::npos; i = linea.find(nombre_, i + 1)) {
    if (de_palabra(anterior(linea, i))) continue;
    if (de_palabra(siguiente(linea, i + nombre_.size()))) continue;
    return i;
  }
  return std::string_view::npos;
}

bool NombrePropio::aparece(std::string_view linea) const {
  return buscar(linea, 0) != std::string_view::npos;
}

std::string NombrePropio::reemplazar(std::string_view linea, std::string_view por,
                                     const std::function<bool(std::string_view, std::size_t)>& vale) const {
  std::string out;
  std::size_t desde = 0;
  for (std::size_t i = buscar(linea, 0); i != std::string_view::npos; i = buscar(linea, i + nombre_.size())) {
    // On a refusal desde stays put, so the refused name is copied unchanged with the next stretch
    // or the tail.
    if (vale && !vale(linea, i)) continue;
    out.append(linea.substr(desde, i - desde));
    out.append(por);
    desde = i + nombre_.size();
  }
  out.append(linea.substr(desde));
  return out;
}

}  // namespace match

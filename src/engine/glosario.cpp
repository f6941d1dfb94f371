/*
 * Picks the keyword and rules-term explanations that go with a card and formats them as rich text.
 * de_carta builds the list in three passes: the keywords passed in, the keywords named in the
 * effect texts, then the terms whose pattern matches those texts. bbcode walks that list and adds
 * the picture path that icono finds. Matching runs on the Spanish text of the tables and the card;
 * translation happens only in bbcode.
 */
#include "engine/glosario.h"

#include <algorithm>
#include <map>
#include <regex>

#include "platform/core/text.h"

namespace Glosario {

// Row order is the display order of keywords found in effect texts. Names are compared byte for
// byte, accents included, so a rename here needs the same change in ICONOS.
const std::array<Habilidad, 7> HABILIDADES = {{
    {"Veloz", "Al jugarla como tu acción, puede atacar de inmediato (solo ella)."},
    {"Furia",
     "Si gana la batalla al atacar, ataca una vez más: el rival puede defender con otra carta o recibe 1 de daño "
     "directo."},
    {"Dominante", "Solo la defienden cartas con 6 o más de Fuerza."},
    {"Desafío", "Cada vez que ataca, eliges qué carta rival batalla con ella (ignora Sigilo y Dominante)."},
    {"Sigilo", "Solo puede ser defendida por cartas que también tengan Sigilo (Desafío la ignora)."},
    {"Letal", "Derrota a la carta en batalla sin importar su Fuerza (si su Fuerza es menor o igual, también cae)."},
    {"Aguante", "La primera vez que sería derrotada, queda con 1 de Fuerza permanente."},
}};

// The patterns match word beginnings and are case-sensitive, so one row covers several verb forms:
// "Ciega" is found through Cieg, "Cegar" through Ceg.
const std::array<Termino, 7> TERMINOS = {{
    {"Cegar", "\\b(?:Ceg|Cieg)", "La carta no puede atacar en su siguiente turno."},
    {"Agotar", "\\bAgot", "Queda fuera de juego hasta el siguiente Día (si se agotó de día) o la siguiente Noche."},
    {"Silenciar", "\\bSilenci", "Sus efectos no se activan (salvo AUTO) hasta que termine la batalla."},
    {"Maldecir", "\\bMald", "Reduce la Fuerza de la carta de forma permanente."},
    {"Otorgar", "\\bOtorg", "Da Fuerza o una habilidad a otra carta."},
    {"Sacrificar", "\\bSacrific", "La envías al Cementerio por un efecto; no cuenta como derrotada."},
    {"Aliado", "\\b(?:aliad|Aliad)", "Cualquier otra carta que controles (nunca es aliada de sí misma)."},
}};

const std::array<std::pair<const char*, const char*>, 7> ICONOS = {{
    {"Veloz", "veloz"},
    {"Furia", "furia"},
    {"Dominante", "dominante"},
    {"Desafío", "desafio"},
    {"Sigilo", "sigilo"},
    {"Letal", "letal"},
    {"Aguante", "aguante"},
}};

namespace {

// Compiles a pattern on its first use and keeps it. The returned reference stays valid as the
// cache grows, because std::map does not move its nodes.
const std::regex& patron(const char* texto) {
  static std::map<std::string, std::regex> cache;
  auto it = cache.find(texto);
  if (it == cache.end()) it = cache.emplace(texto, std::regex(texto, std::regex::ECMAScript)).first;
  return it->second;
}

const Habilidad* habilidad(const std::string& nombre) {
  for (const Habilidad& h : HABILIDADES)
    if (nombre == h.nombre) return &h;
  return nullptr;
}

}  // namespace

std::string icono(const std::string& nombre) {
  for (const auto& [kw, archivo] : ICONOS)
    if (nombre == kw) return platform::fmt("assets/ui/habilidades/%s.png", {archivo});
  return "";
}

std::vector<std::pair<std::string, std::string>> de_carta(const platform::Json& data,
                                                          const std::vector<std::string>& kws) {
  std::vector<std::pair<std::string, std::string>> v;
  // Keeps a name from being listed twice when it is both passed in and written in the texts.
  auto listado = [&](const char* nombre) {
    return std::any_of(v.begin(), v.end(), [&](const auto& e) { return e.first == nombre; });
  };
  for (const std::string& k : kws)
    if (const Habilidad* h = habilidad(k); h && !listado(h->nombre)) v.emplace_back(h->nombre, h->explicacion);
  // The leading space keeps the last word of one effect from joining the first word of the next,
  // which would hide a word start from the patterns.
  std::string texto;
  for (const platform::Json& e : platform::json::get_arr(data, "efectos")) {
    texto += ' ';
    texto += platform::json::get_str(e, "texto");
  }
  for (const Habilidad& h : HABILIDADES)
    if (!listado(h.nombre) && texto.find(h.nombre) != std::string::npos) v.emplace_back(h.nombre, h.explicacion);
  for (const Termino& t : TERMINOS)
    if (!listado(t.nombre) && std::regex_search(texto, patron(t.patron))) v.emplace_back(t.nombre, t.explicacion);
  return v;
}

std::string bbcode(const platform::Json& data, const std::vector<std::string>& kws, const std::string& col) {
  std::string out;
  for (const auto& [nombre, explicacion] : de_carta(data, kws)) {
    out += "\n\n";
    // The icon is looked up by the untranslated name; a term has no row in ICONOS, so its entry
    // starts directly with the coloured name.
    if (std::string ruta = icono(nombre); !ruta.empty()) out += platform::trf("[img=22x22]%s[/img] ", {ruta});
    out += platform::fmt("[color=%s][b]%s:[/b][/color] %s", {col, platform::tr(nombre), platform::tr(explicacion)});
  }
  return out;
}

}  // namespace Glosario

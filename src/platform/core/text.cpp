#include "platform/core/text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "platform/core/json.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"

namespace platform {

namespace {

std::string num_to_text(double d, int prec) {
  char buf[400];  // room for "%.12f" of the largest double
  if (prec >= 0) {
    std::snprintf(buf, sizeof buf, "%.*f", std::min(prec, 12), d);
  } else if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) {
    std::snprintf(buf, sizeof buf, "%.0f", d);
  } else {
    std::snprintf(buf, sizeof buf, "%g", d);
  }
  return buf;
}

std::string arg_text(const FmtArg& a, char conv, bool plus, int width, bool zero, int prec) {
  std::string out;
  if (auto* s = std::get_if<std::string>(&a.v)) {
    out = *s;
  } else if (auto* i = std::get_if<std::int64_t>(&a.v)) {
    if (conv == 'f')
      out = num_to_text(static_cast<double>(*i), prec < 0 ? 6 : prec);
    else
      out = std::to_string(*i);
    if (plus && *i >= 0) out = "+" + out;
  } else {
    double d = std::get<double>(a.v);
    // Only a value inside the integer range converts; anything else (1e300, inf, nan) is printed
    // as the number it is rather than through an undefined conversion.
    if ((conv == 'd' || conv == 'i') && d > -9.2e18 && d < 9.2e18)
      out = std::to_string(static_cast<std::int64_t>(d));
    else if (conv == 'f')
      out = num_to_text(d, prec < 0 ? 6 : prec);
    else
      out = num_to_text(d, -1);
    if (plus && d >= 0) out = "+" + out;
  }
  if (width > 0 && static_cast<int>(utf8_length(out)) < width) {
    std::size_t pad = static_cast<std::size_t>(width) - utf8_length(out);
    if (zero && conv != 's') {
      std::size_t at = (!out.empty() && (out[0] == '-' || out[0] == '+')) ? 1 : 0;
      out.insert(at, pad, '0');
    } else {
      out.insert(0, pad, ' ');
    }
  }
  return out;
}

template <typename It>
std::string fmt_impl(std::string_view t, It begin, It end) {
  std::string out;
  out.reserve(t.size() + 16);
  It next = begin;
  for (std::size_t i = 0; i < t.size(); ++i) {
    char c = t[i];
    if (c != '%' || i + 1 >= t.size()) {
      out += c;
      continue;
    }
    if (t[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    // %[+][0][width][.prec](s|d|i|f)
    std::size_t j = i + 1;
    bool plus = false, zero = false;
    while (j < t.size() && (t[j] == '+' || t[j] == '0' || t[j] == '-')) {
      if (t[j] == '+') plus = true;
      if (t[j] == '0') zero = true;
      ++j;
    }
    int width = 0;
    while (j < t.size() && t[j] >= '0' && t[j] <= '9' && width < 1000) width = width * 10 + (t[j++] - '0');
    int prec = -1;
    if (j < t.size() && t[j] == '.') {
      ++j;
      prec = 0;
      while (j < t.size() && t[j] >= '0' && t[j] <= '9' && prec < 100) prec = prec * 10 + (t[j++] - '0');
    }
    if (j < t.size() && (t[j] == 's' || t[j] == 'd' || t[j] == 'i' || t[j] == 'f')) {
      if (next != end) {
        out += arg_text(*next, t[j], plus, width, zero, prec);
        ++next;
      }
      i = j;
      continue;
    }
    out += c;  // not a placeholder we know: keep the text as written
  }
  return out;
}

// The catalogue's texts with placeholders, found by the fixed text they start or end with: a
// filled text walks a tree of leading texts from its first byte (and one of trailing texts from
// its last) and meets only the patterns whose fixed ends it has, instead of trying every one.
struct Patrones {
  struct Nodo {
    std::vector<std::pair<unsigned char, int>> hijos;  // sorted by byte
    std::vector<int> aqui;                             // patterns whose fixed end stops here
  };
  struct Patron {
    const std::string* es;
    const std::string* otro;
    std::size_t letras;  // fixed bytes: a filled text's longest fitting pattern wins
    std::string nucleo;  // for one tried always: a fixed text between values it must hold
  };
  std::vector<Patron> lista;       // in the catalogue's order: ties go to the earlier one
  std::vector<Nodo> inicio = std::vector<Nodo>(1), fin = std::vector<Nodo>(1);
  std::vector<int> sueltos;        // start and end with a placeholder: always tried
  bool listo = false;

  static void poner(std::vector<Nodo>& arbol, std::string_view clave, bool al_reves, int p) {
    int n = 0;
    for (std::size_t i = 0; i < clave.size(); ++i) {
      unsigned char b = static_cast<unsigned char>(al_reves ? clave[clave.size() - 1 - i] : clave[i]);
      auto& h = arbol[static_cast<std::size_t>(n)].hijos;
      auto it = std::lower_bound(h.begin(), h.end(), std::pair<unsigned char, int>(b, -1));
      if (it == h.end() || it->first != b) {
        int nuevo = static_cast<int>(arbol.size());
        h.insert(it, {b, nuevo});
        arbol.emplace_back();
        n = nuevo;
      } else {
        n = it->second;
      }
    }
    arbol[static_cast<std::size_t>(n)].aqui.push_back(p);
  }
  static void recoger(const std::vector<Nodo>& arbol, std::string_view t, bool al_reves, std::vector<int>& out) {
    int n = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
      unsigned char b = static_cast<unsigned char>(al_reves ? t[t.size() - 1 - i] : t[i]);
      const auto& h = arbol[static_cast<std::size_t>(n)].hijos;
      auto it = std::lower_bound(h.begin(), h.end(), std::pair<unsigned char, int>(b, -1));
      if (it == h.end() || it->first != b) return;
      n = it->second;
      const auto& aqui = arbol[static_cast<std::size_t>(n)].aqui;
      out.insert(out.end(), aqui.begin(), aqui.end());
    }
  }
};

struct Catalogue {
  std::string lang = "es";
  std::unordered_map<std::string, std::string> map;
  Patrones patrones;
};
Catalogue& cat() {
  static Catalogue c;
  return c;
}

}  // namespace

std::string fmt(std::string_view tmpl, std::initializer_list<FmtArg> args) {
  return fmt_impl(tmpl, args.begin(), args.end());
}
std::string fmt_v(std::string_view tmpl, const std::vector<FmtArg>& args) {
  return fmt_impl(tmpl, args.begin(), args.end());
}

bool tr_set_language(const std::string& lang) {
  Catalogue& c = cat();
  c.map.clear();
  c.patrones = Patrones{};
  c.lang = lang.empty() ? "es" : lang;
  if (c.lang == "es") return true;
  auto text = paths::read_resource("data/traducciones/" + c.lang + ".json");
  auto j = text ? json::parse(*text, 16) : std::nullopt;
  if (!j || !j->is_object()) {
    log("[idioma] ", fmt("No se pudo leer el catálogo de traducción %s.", {c.lang}));
    return false;
  }
  // An entry not yet translated (empty) shows the Spanish text.
  for (auto it = j->begin(); it != j->end(); ++it)
    if (it.value().is_string() && !it.value().get_ref<const std::string&>().empty())
      c.map.emplace(it.key(), it.value().get<std::string>());
  return true;
}

const std::string& tr_language() { return cat().lang; }

std::string tr(std::string_view es) {
  Catalogue& c = cat();
  if (c.map.empty()) return std::string(es);
  auto it = c.map.find(std::string(es));
  return it == c.map.end() ? std::string(es) : it->second;
}

std::string trf(std::string_view tmpl, std::initializer_list<FmtArg> args) {
  Catalogue& c = cat();
  if (c.map.empty()) return fmt_impl(tmpl, args.begin(), args.end());
  std::string t = tr(tmpl);
  return fmt_impl(t, args.begin(), args.end());
}

namespace {
// Whether `t` from `ti` on is `pat` from `pi` on with each %s standing for some text and each %d
// for an integer; the values go to `vals` in order. The shortest value is tried first.
bool llena(std::string_view pat, std::size_t pi, std::string_view t, std::size_t ti, std::vector<FmtArg>& vals) {
  while (pi < pat.size()) {
    if (pat[pi] == '%' && pi + 1 < pat.size() && (pat[pi + 1] == 's' || pat[pi + 1] == 'd')) {
      bool num = pat[pi + 1] == 'd';
      for (std::size_t fin = ti + 1; fin <= t.size(); ++fin) {
        char ch = t[fin - 1];
        bool signo = ch == '-' && fin - 1 == ti;
        if (num && !signo && !std::isdigit(static_cast<unsigned char>(ch))) break;
        if (num && signo) continue;  // a sign alone is no number
        vals.push_back(std::string(t.substr(ti, fin - ti)));
        if (llena(pat, pi + 2, t, fin, vals)) return true;
        vals.pop_back();
      }
      return false;
    }
    if (pat[pi] == '%' && pi + 1 < pat.size() && pat[pi + 1] == '%')
      ++pi;
    else if (pat[pi] == '%')
      return false;  // a conversion another program would fill differently
    if (ti >= t.size() || t[ti] != pat[pi]) return false;
    ++pi, ++ti;
  }
  return ti == t.size();
}

// Whether pat[i] starts a placeholder `llena` fills.
bool hueco(std::string_view pat, std::size_t i) {
  return pat[i] == '%' && i + 1 < pat.size() && (pat[i + 1] == 's' || pat[i + 1] == 'd');
}

void indexar(Catalogue& c) {
  Patrones& p = c.patrones;
  for (const auto& [es, otro] : c.map) {
    if (es.find('%') == std::string::npos) continue;
    std::size_t letras = es.size() - 2 * std::size_t(std::count(es.begin(), es.end(), '%'));
    if (letras == 0) continue;
    int n = static_cast<int>(p.lista.size());
    p.lista.push_back({&es, &otro, letras});
    // The fixed text before the first placeholder, else the one after the last.
    std::size_t a = es.find('%');
    std::size_t q = es.rfind('%'), unos = 0;
    while (unos <= q && es[q - unos] == '%') ++unos;
    std::size_t z = hueco(es, q) && unos % 2 == 1 ? q + 2 : es.size();
    if (a > 0)
      Patrones::poner(p.inicio, std::string_view(es).substr(0, a), false, n);
    else if (z < es.size())
      Patrones::poner(p.fin, std::string_view(es).substr(z), true, n);
    else {
      // The longest fixed text between two values (no "%" in it), which the filled text must hold.
      std::string_view v = es;
      std::size_t i = 0;
      while (i < v.size()) {
        std::size_t j = i;
        while (j < v.size() && v[j] != '%') ++j;
        if (j - i > p.lista.back().nucleo.size()) p.lista.back().nucleo = std::string(v.substr(i, j - i));
        i = j + 2;
      }
      p.sueltos.push_back(n);
    }
  }
  p.listo = true;
}
}  // namespace

std::string tr_filled(std::string_view filled) { return tr_filled(filled, {}); }

std::string tr_filled(std::string_view filled, const std::vector<std::string>& as_written) {
  Catalogue& c = cat();
  if (c.map.empty()) return std::string(filled);
  if (auto it = c.map.find(std::string(filled)); it != c.map.end()) return it->second;
  Patrones& pat = c.patrones;
  if (!pat.listo) indexar(c);
  std::vector<int> cand = pat.sueltos;
  Patrones::recoger(pat.inicio, filled, false, cand);
  Patrones::recoger(pat.fin, filled, true, cand);
  // The longest fixed text first, the catalogue's order among equals: the first that fits wins.
  std::sort(cand.begin(), cand.end(), [&pat](int a, int b) {
    const auto &pa = pat.lista[static_cast<std::size_t>(a)], &pb = pat.lista[static_cast<std::size_t>(b)];
    return pa.letras != pb.letras ? pa.letras > pb.letras : a < b;
  });
  const std::string* mejor = nullptr;
  const std::string* mejor_es = nullptr;
  std::vector<FmtArg> mejores;
  for (std::size_t i = 0; i < cand.size(); ++i) {
    const auto& p = pat.lista[static_cast<std::size_t>(cand[i])];
    if (!p.nucleo.empty() && filled.find(p.nucleo) == std::string_view::npos) continue;
    mejores.clear();
    if (!llena(*p.es, 0, filled, 0, mejores)) continue;
    mejor = p.otro;
    mejor_es = p.es;
    break;
  }
  if (!mejor) return std::string(filled);
  // A value may be a catalogue text itself (a card's effect, a warning, the rules' "Tú"); each is
  // shorter than the whole, so this ends.
  std::size_t k = 0;
  for (std::size_t i = 0; i + 1 < mejor_es->size() && k < mejores.size(); ++i) {
    if ((*mejor_es)[i] != '%') continue;
    char conv = (*mejor_es)[i + 1];
    ++i;
    if (conv == '%') continue;
    if (conv == 's') {
      auto& v = std::get<std::string>(mejores[k].v);
      if (std::find(as_written.begin(), as_written.end(), v) == as_written.end()) v = tr_filled(v, as_written);
    }
    ++k;
  }
  return fmt_impl(*mejor, mejores.begin(), mejores.end());
}

// ---- UTF-8 ----

namespace {
// Decodes one code point at s[i]; returns its length (1 for an invalid byte, cp = 0xFFFD).
std::size_t decode(std::string_view s, std::size_t i, char32_t& cp) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  std::size_t n;
  if (c < 0x80) {
    cp = c;
    return 1;
  } else if ((c & 0xE0) == 0xC0) {
    n = 2;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    n = 3;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    n = 4;
    cp = c & 0x07;
  } else {
    cp = 0xFFFD;
    return 1;
  }
  if (i + n > s.size()) {
    cp = 0xFFFD;
    return 1;
  }
  for (std::size_t k = 1; k < n; ++k) {
    unsigned char cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) {
      cp = 0xFFFD;
      return 1;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  // Overlong forms, surrogates and out-of-range values are invalid.
  if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || cp > 0x10FFFF ||
      (cp >= 0xD800 && cp <= 0xDFFF)) {
    cp = 0xFFFD;
    return 1;
  }
  return n;
}

void encode(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

char32_t upper_cp(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  if (c == 0xFF) return 0x178;
  return c;
}
char32_t lower_cp(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if (c == 0x178) return 0xFF;
  return c;
}

template <typename F>
std::string map_cp(std::string_view s, F f) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp;
    i += decode(s, i, cp);
    encode(f(cp), out);
  }
  return out;
}
}  // namespace

std::size_t utf8_length(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp;
    i += decode(s, i, cp);
    ++n;
  }
  return n;
}

std::string utf8_cut(std::string_view s, std::size_t max_cp) {
  std::size_t i = 0, n = 0;
  while (i < s.size() && n < max_cp) {
    char32_t cp;
    i += decode(s, i, cp);
    ++n;
  }
  return utf8_sanitize(s.substr(0, i));
}

std::string utf8_upper(std::string_view s) { return map_cp(s, upper_cp); }
std::string utf8_lower(std::string_view s) { return map_cp(s, lower_cp); }

bool utf8_valid(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp;
    std::size_t n = decode(s, i, cp);
    if (cp == 0xFFFD && !(n == 3 && s.substr(i, 3) == "\xEF\xBF\xBD")) return false;
    i += n;
  }
  return true;
}

std::string utf8_sanitize(std::string_view s) {
  return map_cp(s, [](char32_t c) { return c; });
}

std::string trim(std::string_view s) {
  std::size_t a = 0, b = s.size();
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (a < b && blank(s[a])) ++a;
  while (b > a && blank(s[b - 1])) --b;
  return std::string(s.substr(a, b - a));
}

namespace {
bool direction_mark(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}
// Skips an escape sequence whose introducer (ESC or the 8-bit CSI/OSC) ends at i: CSI runs to its
// final byte, OSC, DCS and the like to their terminator, any other escape takes one more
// character. Returns the index after it.
std::size_t skip_escape(std::string_view s, std::size_t i, char32_t intro) {
  char32_t kind = intro;
  if (intro == 0x1B) {
    if (i >= s.size()) return i;
    kind = static_cast<unsigned char>(s[i]);
    ++i;
    if (kind == '[') kind = 0x9B;
    else if (kind == ']' || kind == 'P' || kind == 'X' || kind == '^' || kind == '_') kind = 0x9D;
    else return i;
  }
  if (kind == 0x9B) {
    while (i < s.size()) {
      unsigned char c = static_cast<unsigned char>(s[i++]);
      if (c >= 0x40 && c <= 0x7E) break;
      if (c < 0x20 || c >= 0x80) return i - 1;  // not a well-formed sequence: stop there
    }
    return i;
  }
  // A string sequence: up to BEL or ST (ESC \).
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i++]);
    if (c == 0x07) break;
    if (c == 0x1B && i < s.size() && s[i] == '\\') return i + 1;
  }
  return i;
}
}  // namespace

std::string clean_peer_text(std::string_view s, std::size_t max_cp) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp;
    i += decode(s, i, cp);
    if (cp == 0x1B || cp == 0x9B || cp == 0x9D || cp == 0x90 || cp == 0x98 || cp == 0x9E || cp == 0x9F) {
      i = skip_escape(s, i, cp);
      continue;
    }
    if (direction_mark(cp)) continue;
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp == 0x2028 || cp == 0x2029) cp = ' ';
    encode(cp, out);
  }
  return trim(utf8_cut(trim(out), max_cp));
}

std::string id_en_palabras(std::string_view id) {
  std::string n(id);
  bool inicio = true;
  for (auto& c : n) {
    if (c == '_') {
      c = ' ';
      inicio = true;
      continue;
    }
    if (inicio && c >= 'a' && c <= 'z') c = char(c - 32);
    inicio = false;
  }
  return n;
}

}  // namespace platform

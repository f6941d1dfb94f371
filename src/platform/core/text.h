// Player-facing texts: the translation catalogue and a safe placeholder filler.
//
// Texts are written in Spanish in the code. `tr` looks one up in the catalogue of the chosen
// language (data/traducciones/<lang>.json, an object from Spanish text to translation) and returns
// it unchanged when the catalogue lacks it. `fmt` fills "%s", "%d", "%i", "%+d", "%.Nf", "%0Nd"
// and "%%" from a list of values without ever handing a catalogue string to printf: a missing value
// leaves nothing, a value of another kind is printed as it is, extra values are ignored.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

struct FmtArg {
  std::variant<std::int64_t, double, std::string> v;
  FmtArg(int x) : v(static_cast<std::int64_t>(x)) {}
  FmtArg(long x) : v(static_cast<std::int64_t>(x)) {}
  FmtArg(long long x) : v(static_cast<std::int64_t>(x)) {}
  FmtArg(unsigned x) : v(static_cast<std::int64_t>(x)) {}
  FmtArg(unsigned long x) : v(static_cast<std::int64_t>(x)) {}
  FmtArg(unsigned long long x) : v(static_cast<std::int64_t>(x)) {}
  FmtArg(double x) : v(x) {}
  FmtArg(float x) : v(static_cast<double>(x)) {}
  FmtArg(const char* s) : v(std::string(s ? s : "")) {}
  FmtArg(std::string s) : v(std::move(s)) {}
  FmtArg(std::string_view s) : v(std::string(s)) {}
  FmtArg(bool) = delete;  // say "true"/"false" explicitly
};

std::string fmt(std::string_view tmpl, std::initializer_list<FmtArg> args);
std::string fmt_v(std::string_view tmpl, const std::vector<FmtArg>& args);

// Translation catalogue.
bool tr_set_language(const std::string& lang);  // "es" needs no catalogue; false when missing
const std::string& tr_language();
std::string tr(std::string_view es);
// Translate, then fill.
std::string trf(std::string_view tmpl, std::initializer_list<FmtArg> args);
// A Spanish text another program already filled (a server's refusal or notice): its translation
// when the catalogue holds it whole, else the translation of the catalogue's text with %s or %d
// that it fills, filled with the same values (the longest such text wins), else the text itself.
// Each %s value is read the same way, as it may be a catalogue text too ("Tu mazo no cumple las
// reglas: %s" with "Falta el Adalid.", an effect's text quoted in a question, the rules' "Tú").
std::string tr_filled(std::string_view filled);
// The same, leaving as written every value that is one of `as_written`: players' names, which may
// happen to spell a catalogue text (a player called "Alba" stays "Alba", not "Dawn").
std::string tr_filled(std::string_view filled, const std::vector<std::string>& as_written);

// UTF-8 helpers.
std::size_t utf8_length(std::string_view s);                 // code points
std::string utf8_cut(std::string_view s, std::size_t max_cp);  // at most max_cp code points
std::string utf8_upper(std::string_view s);                  // ASCII and Latin-1 letters
std::string utf8_lower(std::string_view s);
bool utf8_valid(std::string_view s);
std::string utf8_sanitize(std::string_view s);  // invalid bytes become U+FFFD
std::string trim(std::string_view s);
// Text typed by one person and shown to another (names, chat, reactions): valid UTF-8 with no
// control characters (C0, DEL, C1), no terminal escape sequences and no bidirectional overrides,
// embeddings or isolates. Each control and line break becomes a space, an escape sequence goes
// whole and the direction marks go; blanks around are trimmed; at most max_cp code points.
std::string clean_peer_text(std::string_view s, std::size_t max_cp);
// A plain id shown as words: "_" becomes a space and each word starts in capitals ("rey_del_sol" ->
// "Rey Del Sol"), for ids that have no name of their own.
std::string id_en_palabras(std::string_view id);

}  // namespace platform

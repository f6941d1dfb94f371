/*
 * Reads JSON values with fallbacks and converts between text, files and Json. The get_ functions
 * look a key up through at() and then test the type, so a missing key and a wrong type end in the
 * same default. File access goes through paths, and parse() and dump() do the conversion.
 */
#include "platform/core/json.h"

#include "platform/core/paths.h"

namespace platform::json {

namespace {
// The three fallbacks are static constants, so references to them stay valid after the call
// returns.
const Json& null_json() {
  static const Json n;
  return n;
}
const Json& empty_array() {
  static const Json a = Json::array();
  return a;
}
const Json& empty_object() {
  static const Json o = Json::object();
  return o;
}
}  // namespace

// A found value is returned by reference into j. ordered_json keeps its members in a vector, so
// adding a key to j can invalidate that reference.
const Json& at(const Json& j, std::string_view key) {
  if (!j.is_object()) return null_json();
  auto it = j.find(key);
  return it == j.end() ? null_json() : *it;
}

// A key holding null counts as present here, while at() gives null in both cases.
bool has(const Json& j, std::string_view key) { return j.is_object() && j.find(key) != j.end(); }

std::int64_t as_int(const Json& v, std::int64_t def) {
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_number_float()) {
    double d = v.get<double>();
    // d != d holds only for NaN. The bounds lie just inside the 64-bit range, because converting a
    // double beyond it is undefined. Other fractions are cut toward zero: -2.9 gives -2.
    if (d != d || d > 9.2e18 || d < -9.2e18) return def;
    return static_cast<std::int64_t>(d);
  }
  return def;
}
// Integers are accepted as well; as_bool and as_str convert nothing, so 1 is not true and 5 is not
// "5".
double as_num(const Json& v, double def) { return v.is_number() ? v.get<double>() : def; }
bool as_bool(const Json& v, bool def) { return v.is_boolean() ? v.get<bool>() : def; }
std::string as_str(const Json& v, std::string_view def) {
  return v.is_string() ? v.get_ref<const std::string&>() : std::string(def);
}

std::int64_t get_int(const Json& j, std::string_view key, std::int64_t def) { return as_int(at(j, key), def); }
double get_num(const Json& j, std::string_view key, double def) { return as_num(at(j, key), def); }
bool get_bool(const Json& j, std::string_view key, bool def) { return as_bool(at(j, key), def); }
std::string get_str(const Json& j, std::string_view key, std::string_view def) { return as_str(at(j, key), def); }
const Json& get_arr(const Json& j, std::string_view key) {
  const Json& v = at(j, key);
  return v.is_array() ? v : empty_array();
}
const Json& get_obj(const Json& j, std::string_view key) {
  const Json& v = at(j, key);
  return v.is_object() ? v : empty_object();
}

std::optional<Json> parse(std::string_view text, int max_depth) {
  // The parser reads a NUL byte as the end of the input and would give the part before it; JSON
  // text never holds one (not even inside a string), so such text is refused whole.
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  bool too_deep = false;
  Json::parser_callback_t cb = [&](int depth, Json::parse_event_t, Json&) {
    // Returning false merely drops the value from the result, so the flag is what makes the whole
    // document fail.
    if (depth > max_depth) too_deep = true;
    return !too_deep;
  };
  Json j = Json::parse(text.begin(), text.end(), cb, /*allow_exceptions=*/false);
  if (too_deep || j.is_discarded()) return std::nullopt;
  return j;
}

std::optional<Json> read_file(const std::string& path) {
  auto text = paths::read_file(path);
  if (!text) return std::nullopt;
  return parse(*text, 512);
}

std::string dump(const Json& j, int indent) {
  return j.dump(indent, ' ', false, Json::error_handler_t::replace);
}

bool write_file(const std::string& path, const Json& j, int indent) {
  return paths::write_atomic(path, dump(j, indent));
}

}  // namespace platform::json

// JSON with key order kept (nlohmann ordered_json), and helpers that never throw.
//
// Typed reads take a default and return it when the key is missing, the value is not an object,
// or the value has another type. Parsing returns std::nullopt on bad input (including input nested
// deeper than a limit). Output replaces invalid UTF-8 instead of failing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace platform {

using Json = nlohmann::ordered_json;

namespace json {

// The value under key, or a shared null when absent (or when j is not an object).
const Json& at(const Json& j, std::string_view key);
bool has(const Json& j, std::string_view key);

std::int64_t get_int(const Json& j, std::string_view key, std::int64_t def = 0);
double get_num(const Json& j, std::string_view key, double def = 0.0);
bool get_bool(const Json& j, std::string_view key, bool def = false);
std::string get_str(const Json& j, std::string_view key, std::string_view def = "");
// An array (or object) value, or an empty one of that kind.
const Json& get_arr(const Json& j, std::string_view key);
const Json& get_obj(const Json& j, std::string_view key);

// Conversions of a single value with a default.
std::int64_t as_int(const Json& v, std::int64_t def = 0);
double as_num(const Json& v, double def = 0.0);
bool as_bool(const Json& v, bool def = false);
std::string as_str(const Json& v, std::string_view def = "");

// Parses text; nullopt when it is not valid JSON or nests deeper than max_depth.
std::optional<Json> parse(std::string_view text, int max_depth = 128);
// Reads and parses a file; nullopt when it cannot be read or parsed.
std::optional<Json> read_file(const std::string& path);
// Serialises; indent < 0 gives the compact form. Never throws.
std::string dump(const Json& j, int indent = -1);
// Writes through a temporary file, fsync and rename. False when the write failed.
bool write_file(const std::string& path, const Json& j, int indent = 1);

}  // namespace json
}  // namespace platform

// JSON parsing and the text helpers (UTF-8, placeholder filling) on any bytes: nothing throws or
// crashes, what is parsed writes back to text that reads as the same value, and the UTF-8 helpers
// keep their promises.
#include "platform/core/json.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz.h"
#include "platform/core/text.h"

using platform::Json;
namespace json = platform::json;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view s(reinterpret_cast<const char*>(data), size);
  if (auto j = json::parse(s, 64)) {
    std::string text = json::dump(*j);
    auto back = json::parse(text, 64);
    LMR_FUZZ_CHECK(back && *back == *j);
    LMR_FUZZ_CHECK(json::dump(*j, 2).size() >= text.size());
    if (j->is_object())
      for (auto it = j->begin(); it != j->end(); ++it) {
        json::get_int(*j, it.key());
        json::get_num(*j, it.key());
        json::get_str(*j, it.key());
        json::get_arr(*j, it.key());
      }
    json::as_int(*j);
  }
  std::string clean = platform::utf8_sanitize(s);
  LMR_FUZZ_CHECK(platform::utf8_valid(clean));
  LMR_FUZZ_CHECK(!platform::utf8_valid(s) || clean == s);
  std::size_t n = size % 40;
  std::string cut = platform::utf8_cut(s, n);
  LMR_FUZZ_CHECK(platform::utf8_length(cut) <= n && platform::utf8_valid(cut));
  LMR_FUZZ_CHECK(platform::utf8_valid(platform::utf8_upper(clean)) &&
                 platform::utf8_valid(platform::utf8_lower(clean)));
  platform::trim(s);
  platform::id_en_palabras(s);
  // The bytes as a template with values of every kind, in and out of range.
  platform::fmt(s, {-7, 2.5, "texto", 1e300, -1e19, static_cast<long long>(INT64_MIN)});
  return 0;
}

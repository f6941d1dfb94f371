// Deck exchange on any text: the text list and the "LMR1-" share code never crash, a deck read
// from a code reads back the same from its own code, and a legal deck survives the text list.
#include "engine/mazos.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"

using platform::Json;

namespace {
std::vector<std::string> sorted_ids(const Json& mazo, const char* list) {
  std::vector<std::string> v;
  for (const Json& x : platform::json::get_arr(mazo, list))
    if (x.is_string()) v.push_back(x.get<std::string>());
  std::sort(v.begin(), v.end());
  return v;
}
bool same_cards(const Json& a, const Json& b) {
  return platform::json::get_str(a, "adalid") == platform::json::get_str(b, "adalid") &&
         platform::json::get_str(a, "dominio") == platform::json::get_str(b, "dominio") &&
         sorted_ids(a, "basicas") == sorted_ids(b, "basicas") && sorted_ids(a, "elites") == sorted_ids(b, "elites");
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::set_log_quiet(true);
  platform::paths::set_resource_root(LMR_SOURCE_ROOT);
  Mazos::cargar();
  LMR_FUZZ_CHECK(Mazos::cargado());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const Mazos::Lectura& r : {Mazos::leer(text), Mazos::leer_codigo(text)}) {
    const Json& m = r.mazo;
    Mazos::avisos(m);
    Mazos::para_motor(m);
    Mazos::Lectura again = Mazos::leer_codigo(Mazos::a_codigo(m));
    LMR_FUZZ_CHECK(same_cards(again.mazo, m));
    LMR_FUZZ_CHECK(platform::json::get_str(again.mazo, "nombre") == platform::json::get_str(m, "nombre"));
    if (Mazos::valido(m)) {
      Mazos::Lectura listed = Mazos::leer(Mazos::a_texto(m));
      LMR_FUZZ_CHECK(listed.errores.empty() && same_cards(listed.mazo, m));
    }
  }
  return 0;
}

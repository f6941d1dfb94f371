// Update manifests on any bytes: nothing a host sends passes the signature check against the
// built-in key, a file name judged plain never leaves the update folder, and the size cap, the
// version order and the signed text never fail on odd values.
#include <cstdint>
#include <string>

#include "fuzz.h"
#include "menus/actualizacion.h"
#include "platform/core/json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string texto(reinterpret_cast<const char*>(data), size);
  auto m = platform::json::parse(texto);
  if (!m || !m->is_object()) return 0;
  LMR_FUZZ_CHECK(!Actualizacion::firma_valida(*m, Actualizacion::LLAVE_PUBLICA));
  LMR_FUZZ_CHECK(!Actualizacion::texto_firmado(*m).empty());
  std::string archivo = platform::json::get_str(*m, "archivo");
  if (Actualizacion::nombre_valido(archivo)) {
    LMR_FUZZ_CHECK(archivo.find('/') == std::string::npos && archivo.find('\\') == std::string::npos);
    LMR_FUZZ_CHECK(archivo != ".." && archivo.rfind(".pck") == archivo.size() - 4);
  }
  LMR_FUZZ_CHECK(Actualizacion::limite_descarga(*m) >= Actualizacion::MARGEN);
  std::string v = platform::json::get_str(*m, "version");
  LMR_FUZZ_CHECK(!Actualizacion::mayor(v, v));
  LMR_FUZZ_CHECK(!(Actualizacion::mayor(v, "1.0.13") && Actualizacion::mayor("1.0.13", v)));
  return 0;
}

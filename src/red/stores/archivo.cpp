/*
 * Loads and saves the one JSON document behind a store, and supplies the clock, text, date, code
 * and random helpers that the stores share. A store calls `cargar` first, because that call clears
 * leftovers, sets aside a file it cannot use and decides `bloqueado_`, which every later `guardar`
 * obeys. Gift codes form a chain: `codigo_seguro` draws them, `digesto_regalo` turns them into
 * what is stored, and `dado_con` finds the record again from what a player types.
 */
#include "red/stores/archivo.h"

#include <filesystem>
#include <system_error>

#include "platform/core/clock.h"
#include "platform/core/crypto.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/text.h"

namespace fs = std::filesystem;

namespace red::tiendas {

Reloj reloj_del_sistema() {
  return [] { return platform::clock::unix_now(); };
}

void log_servidor(std::string_view texto) {
  platform::log("[servidor] ", texto);
}

// An empty `Reloj` is replaced by the system clock, so `cargar` can call `reloj_` without testing
// it.
ArchivoTienda::ArchivoTienda(std::string ruta, Reloj reloj) : ruta_(std::move(ruta)), reloj_(std::move(reloj)) {
  if (!reloj_) reloj_ = reloj_del_sistema();
}

void ArchivoTienda::limpiar_temporales() {
  std::error_code ec;
  fs::path p(ruta_);
  fs::path dir = p.parent_path().empty() ? fs::path(".") : p.parent_path();
  std::string prefijo = p.filename().string() + ".tmp";
  for (fs::directory_iterator it(dir, ec), fin; !ec && it != fin; it.increment(ec)) {
    std::string n = it->path().filename().string();
    if (n.rfind(prefijo, 0) == 0) {
      // The removal has its own error code: `ec` is the loop condition, so sharing it would end
      // the sweep at the first file that cannot be deleted.
      std::error_code e2;
      fs::remove(it->path(), e2);
    }
  }
}

Json ArchivoTienda::cargar(const std::function<bool(const Json&)>& valido) {
  limpiar_temporales();
  std::error_code ec;
  if (!fs::exists(ruta_, ec)) return Json::object();
  std::optional<std::string> texto = platform::paths::read_file(ruta_);
  if (texto) {
    std::optional<Json> doc = platform::json::parse(*texto);
    if (doc && doc->is_object() && (!valido || valido(*doc))) return *doc;
  }
  // Unreadable: keep it for the operator under a name that says so.
  std::string destino = ruta_ + ".ilegible-" + std::to_string(reloj_());
  // A rename can replace an existing file, so a free name is looked for first. A second bad file
  // in the same second gets "-1" after the time, a third "-2".
  for (int n = 1; fs::exists(destino, ec); ++n)
    destino = ruta_ + ".ilegible-" + std::to_string(reloj_()) + "-" + std::to_string(n);
  fs::rename(ruta_, destino, ec);
  std::string nombre = fs::path(ruta_).filename().string();
  if (ec) {
    bloqueado_ = true;
    log_servidor(platform::fmt("%s no se pudo leer ni apartar: no se escribirá en él.", {nombre}));
  } else {
    apartado_ = destino;
    log_servidor(platform::fmt("%s no se pudo leer: guardado aparte como %s; se empieza vacío.",
                               {nombre, fs::path(destino).filename().string()}));
  }
  return Json::object();
}

bool ArchivoTienda::guardar(const Json& doc) {
  std::string nombre = fs::path(ruta_).filename().string();
  // The refusal was logged once by `cargar`; here only the flag is raised, and the disk is not
  // touched.
  if (bloqueado_) {
    pendiente_ = true;
    return false;
  }
  if (platform::paths::write_atomic(ruta_, platform::json::dump(doc, 1))) {
    pendiente_ = false;
    return true;
  }
  pendiente_ = true;
  log_servidor(platform::fmt("No se pudo guardar %s; se reintentará con el próximo cambio.", {nombre}));
  return false;
}

// Sanitizing comes first so that the cut counts code points on well-formed UTF-8.
std::string recortar(const std::string& s, std::size_t max_cp) {
  return platform::utf8_cut(platform::utf8_sanitize(s), max_cp);
}

// Only ASCII a to z change, whatever the locale; bytes of accented letters pass through untouched.
std::string normalizar_codigo(const std::string& s) {
  std::string t = platform::trim(s);
  for (char& c : t)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return t;
}

namespace {
platform::clock::LocalDate civil(std::int64_t t) {
  return platform::clock::civil_from_local(t);
}
}  // namespace

std::string fecha_utc(std::int64_t t) {
  auto d = civil(t);
  char b[16];
  std::snprintf(b, sizeof b, "%04d-%02d-%02d", d.year, d.month, d.day);
  return b;
}

std::string fecha_hora_utc(std::int64_t t) {
  auto d = civil(t);
  char b[32];
  std::snprintf(b, sizeof b, "%04d-%02d-%02dT%02d:%02d:%02d", d.year, d.month, d.day, d.hour, d.minute, d.second);
  return b;
}

// `letras` must not be empty. With 32 symbols each one carries 5 bits, so two groups give 40 bits.
std::string codigo_seguro(const std::string& prefijo, std::string_view letras, int grupos) {
  std::string c = prefijo + "-";
  for (int g = 0; g < grupos; ++g) {
    if (g) c += '-';
    for (int i = 0; i < 4; ++i) c += letras[platform::crypto::random_below(letras.size())];
  }
  return c;
}

// The code is normalized before hashing, so " lmr-ab23" and "LMR-AB23" give the same digest. The
// "regalo:" prefix keeps these digests apart from a plain hash of the same text.
std::string digesto_regalo(const std::string& codigo) {
  return platform::crypto::sha256_hex("regalo:" + normalizar_codigo(codigo));
}

std::string dado_con(const Json& registros, const std::string& regalo, std::string_view estado) {
  std::string digesto = digesto_regalo(regalo);
  for (const auto& [c, r] : registros.items())
    if (platform::json::get_str(r, "regalo") == digesto && platform::json::get_str(r, "estado") == estado) return c;
  return "";
}

// A double holds every integer up to 2^53 exactly, so the largest result is (2^53 - 1) / 2^53,
// still below 1.
double azar_seguro() {
  return static_cast<double>(platform::crypto::random_below(1ull << 53)) / static_cast<double>(1ull << 53);
}

}  // namespace red::tiendas

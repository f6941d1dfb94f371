#include "menus/actualizacion.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/core/crypto.h"
#include "platform/core/paths.h"
#include "platform/core/text.h"
#include "platform/net/websocket.h"

namespace Actualizacion {

namespace json = platform::json;

const char* const LLAVE_PUBLICA =
    "-----BEGIN PUBLIC KEY-----\n"
    "MIIBojANBgkqhkiG9w0BAQEFAAOCAY8AMIIBigKCAYEAlgENKwKhMfKvvVEQRn/d\n"
    "dMHgl+WvKMtMCZYqKv/uYLoQhNRX5O7WEG7cSuYKH0PHpVEEOzK2tbsGc1UPmKDm\n"
    "x6Muom5UgAgt6A2eQOxrtC8UP+gO2t7ozSIyL9Vf5MLRlrkKAdpeQRPKqhTO6DWn\n"
    "m5fiFX1twEoBkfW2BrqZF4aKmZvLxGEvFBNNHs0UuuWrR3rjMOseFPEHtMhMrlCe\n"
    "mWmoefjckX+lqf2wHdmk95xLhH9M1yhx5MCExefxLtQr1UQhMF9jWUBD32mh37uA\n"
    "fU2J4KYmX8FMC9Kh+dCmMQdHuB1b3hTyHq+kw3nxX0RnhCPilTHhhmR6bm2WsaE/\n"
    "iq56WU89F0CpuLlhpqXV4O4TcAB8wCkTY7rmwSJUejVSS1FYJXherpY29ecuJpLm\n"
    "ta5IyUu+wCsucRpUk/4EvT7wLwBh5OAgPZqcx5J+blD9r4MfLhp7z1hb4O4C7O7u\n"
    "aHyB1PP9oJhFM9nThdN0+ov5+GZIXI8TIGgg6xCY7slZAgMBAAE=\n"
    "-----END PUBLIC KEY-----\n";

namespace {

std::vector<long long> partes(std::string_view v) {
  std::vector<long long> out;
  std::size_t i = 0;
  while (true) {
    std::size_t fin = v.find('.', i);
    std::string_view p = v.substr(i, fin == std::string_view::npos ? std::string_view::npos : fin - i);
    long long n = 0;
    for (char c : p) {
      if (c < '0' || c > '9') break;
      n = std::min(n * 10 + (c - '0'), 1000000000000LL);
    }
    out.push_back(n);
    if (fin == std::string_view::npos) break;
    i = fin + 1;
  }
  return out;
}

std::string minusculas(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

Json campo(const Json& m, const char* k) {
  return m.is_object() && m.contains(k) ? m.at(k) : Json();
}

}  // namespace

bool mayor(std::string_view a, std::string_view b) {
  auto pa = partes(a), pb = partes(b);
  std::size_t n = std::max(pa.size(), pb.size());
  for (std::size_t i = 0; i < n; ++i) {
    long long x = i < pa.size() ? pa[i] : 0, y = i < pb.size() ? pb[i] : 0;
    if (x != y) return x > y;
  }
  return false;
}

bool nombre_valido(std::string_view a) {
  if (a.size() <= 4 || a.substr(a.size() - 4) != ".pck") return false;
  if (std::isspace(static_cast<unsigned char>(a.front())) || std::isspace(static_cast<unsigned char>(a.back())))
    return false;
  for (char c : a) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    if (std::string_view(":/\\?*\"|%<>").find(c) != std::string_view::npos) return false;
  }
  return a != ".pck";
}

bool base_permitida(std::string_view base) {
  std::string b(base);
  auto p = platform::net::parse_url(b);
  if (!p) return false;
  if (b.rfind("https://", 0) == 0) return true;
  return b.rfind("http://", 0) == 0 && platform::net::is_loopback_host(p->host);
}

std::string sin_barra(std::string_view base) {
  std::string b(base);
  if (!b.empty() && b.back() == '/') b.pop_back();
  return b;
}

std::string url_manifiesto(std::string_view base, std::int64_t unix_s) {
  return sin_barra(base) + "/version.json?t=" + std::to_string(unix_s);
}

std::string texto_firmado(const Json& m) {
  Json sha = campo(m, "sha256");
  if (sha.is_string()) sha = minusculas(sha.get<std::string>());
  Json t = Json::array({ETIQUETA, campo(m, "version"), sha, campo(m, "archivo"), campo(m, "tam"),
                        campo(m, "base_minima"), campo(m, "notas"), campo(m, "descarga")});
  return json::dump(t);
}

bool firma_valida(const Json& m, std::string_view llave_pem) {
  std::string b64 = json::get_str(m, "firma");
  if (b64.empty()) return false;
  auto firma = platform::crypto::base64_decode(b64);
  if (!firma || firma->empty()) return false;
  return platform::crypto::rsa_verify_sha256(llave_pem, texto_firmado(m), *firma);
}

bool verificar(const std::string& ruta, const Json& m, std::string_view llave_pem) {
  std::string sha = json::get_str(m, "sha256");
  if (sha.size() != 64 || json::get_str(m, "firma").empty()) return false;
  auto hecho = platform::crypto::sha256_file_hex(ruta);
  if (!hecho || minusculas(*hecho) != minusculas(sha)) return false;
  return firma_valida(m, llave_pem);
}

std::uint64_t limite_descarga(const Json& m) {
  const Json& tam = json::at(m, "tam");
  if (tam.is_number() && tam.get<double>() >= 1) {
    double t = std::min(tam.get<double>(), 1e15);
    return static_cast<std::uint64_t>(t) + MARGEN;
  }
  return MAXIMO_SIN_TAM;
}

std::string ruta_dir() {
  return platform::paths::user(DIR);
}
std::string ruta_paquete(std::string_view archivo) {
  return ruta_dir() + "/" + std::string(archivo);
}
std::string ruta_temporal() {
  return ruta_paquete(TEMPORAL);
}

std::optional<Registro> leer_registro() {
  auto j = json::read_file(platform::paths::user(LOCAL));
  if (!j || !j->is_object()) return std::nullopt;
  const Json& v = json::at(*j, "version");
  const Json& a = json::at(*j, "archivo");
  if (!v.is_string() || !a.is_string()) return std::nullopt;
  return Registro{v.get<std::string>(), a.get<std::string>(), json::get_str(*j, "sha256")};
}

bool escribir_registro(const Registro& r) {
  Json j = Json::object();
  j["version"] = r.version;
  j["archivo"] = r.archivo;
  j["sha256"] = minusculas(r.sha256);
  return json::write_file(platform::paths::user(LOCAL), j);
}

std::optional<std::string> paquete_intacto(const Registro& r) {
  if (!nombre_valido(r.archivo) || r.sha256.size() != 64) return std::nullopt;
  std::string ruta = ruta_paquete(r.archivo);
  auto sha = platform::crypto::sha256_file_hex(ruta);
  if (!sha || minusculas(*sha) != minusculas(r.sha256)) return std::nullopt;
  return ruta;
}

}  // namespace Actualizacion

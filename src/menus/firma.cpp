/*
 * Builds a package's manifest from its size and hash, then signs it. firmar signs
 * texto_firmado(m), so the fields that text covers must be final before it runs.
 */
#include "menus/firma.h"

#include <filesystem>

#include "platform/core/crypto.h"

namespace Actualizacion {

std::optional<Json> manifiesto_de(const std::string& paquete, const Publicacion& p) {
  std::error_code ec;
  auto tam = std::filesystem::file_size(paquete, ec);
  auto sha = platform::crypto::sha256_file_hex(paquete);
  // With no name given, "out/juego.pck" is published as "juego.pck"; either way the name must pass
  // nombre_valido.
  std::string archivo = p.archivo.empty() ? std::filesystem::path(paquete).filename().string() : p.archivo;
  if (ec || !sha || !nombre_valido(archivo)) return std::nullopt;
  Json m = Json::object();
  m["version"] = p.version;
  m["archivo"] = archivo;
  m["tam"] = static_cast<std::uint64_t>(tam);
  m["sha256"] = *sha;
  if (!p.base_minima.empty()) m["base_minima"] = p.base_minima;
  if (!p.notas.empty()) m["notas"] = p.notas;
  if (!p.descarga.empty()) m["descarga"] = p.descarga;
  return m;
}

bool firmar(Json& m, std::string_view llave_privada_pem) {
  std::string firma = platform::crypto::rsa_sign_sha256(llave_privada_pem, texto_firmado(m));
  // Leaves before the first write to m.
  if (firma.empty()) return false;
  m["firma"] = platform::crypto::base64_encode(firma);
  return true;
}

}  // namespace Actualizacion

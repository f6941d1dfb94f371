// The self-update's rules, apart from any screen: version comparison, the update manifest and the
// text its signature covers, the check of a downloaded package, the install record and where the
// packages live. The boot screen runs the update with them; the signing tool and the tests build
// and check manifests with the same functions.
//
// Manifest `version.json` (every field optional): `version`, `base_minima`, `archivo`, `tam`,
// `sha256`, `notas`, `descarga` and `firma`. The signature covers every field the program acts
// on, not only the version and the digest: a manifest whose notes, download page, minimum base,
// file name or size were changed after signing fails the check like a forged one.
//
// Install record `actualizacion/instalada.json` in the per-user data folder: {`version`,
// `archivo`, `sha256`}, written in that order. The digest lets every start hash the package again
// before mounting it, so bytes changed on disk after the install are never mounted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/json.h"

namespace Actualizacion {

using platform::Json;

inline constexpr const char* DIR = "actualizacion";  // folder in the per-user data folder
inline constexpr const char* LOCAL = "actualizacion/instalada.json";
inline constexpr const char* TEMPORAL = "descarga.tmp";  // inside DIR, only while downloading
inline constexpr double ESPERA_MAX = 6.0;                // seconds for the manifest
inline constexpr double ESPERA_INACTIVA = 20.0;          // a package download silent this long fails
// A download stops once it passes the announced size by this much.
inline constexpr std::uint64_t MARGEN = 64u * 1024;
// The cap for a manifest that announces no size.
inline constexpr std::uint64_t MAXIMO_SIN_TAM = 1ull << 30;
// Leads the signed text; the signing tool and the check share it.
inline constexpr const char* ETIQUETA = "lumarest-actualizacion-1";

// The built-in public key (PEM, SubjectPublicKeyInfo, RSA-3072) that update signatures are checked
// against. Its private half is kept by whoever publishes updates, never in the repository.
extern const char* const LLAVE_PUBLICA;

// Dotted versions: true when a is strictly greater than b ("1.10" > "1.9"; "1.2" == "1.2.0").
// Each part counts as its leading digits ("3rc1" as 3, "" and "x" as 0).
bool mayor(std::string_view a, std::string_view b);

// A plain package file name: not empty, no blanks around it, none of : / \ ? * " | % < >, no
// control characters, ending in ".pck", and not only the ending.
bool nombre_valido(std::string_view archivo);

// Update hosts: "https://" anywhere, "http://" only on this computer (127.x, ::1, localhost).
bool base_permitida(std::string_view base);
// One trailing "/" removed.
std::string sin_barra(std::string_view base);
// base + "/version.json?t=<unix seconds>".
std::string url_manifiesto(std::string_view base, std::int64_t unix_s);

// The text the signature covers: the tag and every field acted on, as received (null when
// absent; the digest in lower case), written as one JSON array.
std::string texto_firmado(const Json& manifiesto);
// Whether `firma` (Base64) is a valid RSA PKCS#1 v1.5 SHA-256 signature of the signed text under
// the PEM key. False for a missing or malformed signature or key.
bool firma_valida(const Json& manifiesto, std::string_view llave_pem);
// The whole check of a downloaded package: the digest is exactly 64 characters, the file at ruta
// hashes to it (either case), and the signature is valid. False when anything fails.
bool verificar(const std::string& ruta, const Json& manifiesto, std::string_view llave_pem);
// The most bytes a download of this manifest may bring: `tam` plus MARGEN, or MAXIMO_SIN_TAM when
// the manifest announces no positive size.
std::uint64_t limite_descarga(const Json& manifiesto);

// ---- Files in the per-user data folder
std::string ruta_dir();
std::string ruta_paquete(std::string_view archivo);
std::string ruta_temporal();

struct Registro {
  std::string version, archivo, sha256;
};
// nullopt when the file is missing, not an object, or lacks a text `version` or `archivo`.
std::optional<Registro> leer_registro();
bool escribir_registro(const Registro& r);
// The package the record names, hashed again and compared with the record: the path when it
// matches, nullopt when the name is not plain, the file is missing or its bytes differ.
std::optional<std::string> paquete_intacto(const Registro& r);

}  // namespace Actualizacion

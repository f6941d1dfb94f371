// The publishing side of the self-update: the manifest of a package and its signature. Used by the
// signing tool and the tests (desktop builds only: the program itself never holds a private key).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "menus/actualizacion.h"

namespace Actualizacion {

struct Publicacion {
  std::string version;
  std::string archivo;  // name on the host; empty: the package file's own name
  std::string base_minima, notas, descarga;  // left out of the manifest when empty
};

// The unsigned manifest of a package file: `version`, `archivo`, `tam` and `sha256` from the file,
// then the optional fields given. nullopt when the file cannot be read or the name is not a plain
// ".pck" name.
std::optional<Json> manifiesto_de(const std::string& paquete, const Publicacion& p);

// Sets `firma` to the Base64 signature of the manifest's signed text with a PEM private key.
// False (and the manifest untouched) when the key cannot sign.
bool firmar(Json& manifiesto, std::string_view llave_privada_pem);

}  // namespace Actualizacion

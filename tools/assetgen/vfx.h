// Sprite sheets of the per-Ideal effects (entry, hit, death), with their frame descriptions.
#pragma once

#include "salida.h"

namespace assetgen {

const std::vector<std::string>& MOMENTOS_VFX();  // "entrada", "golpe", "muerte"
void hoja_vfx(Salida& s, const std::string& ruta_imagen, const std::string& ruta_json, const std::string& ideal,
              const std::string& momento);

}  // namespace assetgen

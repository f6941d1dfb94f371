// The temporary folders and files a test process leaves its pictures in go when the process ends:
// runs of the suite would otherwise pile them up in the system's temporary folder.
#pragma once

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

// Returns p, to be removed (with what it holds) when the process ends.
inline const std::filesystem::path& borrada_al_salir(const std::filesystem::path& p) {
  static struct Pendientes {
    std::vector<std::filesystem::path> rutas;
    ~Pendientes() {
      for (const auto& r : rutas) {
        std::error_code ec;
        std::filesystem::remove_all(r, ec);
      }
    }
  } pendientes;
  if (std::find(pendientes.rutas.begin(), pendientes.rutas.end(), p) == pendientes.rutas.end())
    pendientes.rutas.push_back(p);
  return p;
}

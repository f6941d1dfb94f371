// bench_assets: generates every picture and sound from nothing into a scratch folder and prints
//   generate_seconds: wall time of the whole generation (all cores)
//   assets_mb: size of everything written, in megabytes (10^6 bytes)
//   files: number of files written
// Goals: generate_seconds at most 60, assets_mb at most 150.
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "manifiesto.h"
#include "texto.h"

int main() {
  namespace fs = std::filesystem;
  std::string raiz = LMR_SOURCE_ROOT;
  fs::path dir = fs::temp_directory_path() / ("lmr_bench_assets_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  assetgen::fijar_carpeta_fuentes(raiz + "/assets/fonts");
  if (!assetgen::fuentes_disponibles()) std::fprintf(stderr, "warning: no fonts under %s/assets/fonts\n", raiz.c_str());
  assetgen::Entradas e = assetgen::leer_entradas(raiz);
  assetgen::Resultado r = assetgen::generar(e, dir.string());
  std::uintmax_t total = 0;
  for (auto& f : fs::recursive_directory_iterator(dir))
    if (f.is_regular_file()) total += f.file_size();
  fs::remove_all(dir);
  std::printf("generate_seconds: %.2f\n", r.segundos);
  std::printf("assets_mb: %.2f\n", double(total) / 1e6);
  std::printf("files: %zu\n", r.archivos);
  return r.errores == 0 ? 0 : 1;
}

// lmr_assetgen: makes every picture and sound of assets/ (see manifiesto.h).
//
//   lmr_assetgen [--raiz DIR] [--salida DIR] [--hilos N] [--solo TEXTO] [--sello ARCHIVO] [--lista]
//
// --raiz is the resource root holding data/ and assets/fonts (default: the source tree this
// program was built from); --salida the folder that receives assets/ (default: the root);
// --solo makes only the jobs with a path containing the text; --sello writes a stamp file after
// a run without errors; --lista prints the manifest and stops. Exit code 1 on any error.
#include <cstdio>
#include <cstdlib>
#include <map>

#include "manifiesto.h"
#include "texto.h"

using namespace assetgen;

namespace {

struct Opciones {
  std::string raiz = LMR_RAIZ;
  std::string salida;
  int hilos = 0;
  std::string solo;
  std::string sello;
  bool lista = false;
  bool perfil = false;  // prints the slowest jobs
};

bool leer_opciones(int argc, char** argv, Opciones& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto valor = [&](std::string& dst) {
      if (i + 1 >= argc) return false;
      dst = argv[++i];
      return true;
    };
    std::string n;
    if (a == "--raiz" && valor(o.raiz)) continue;
    if (a == "--salida" && valor(o.salida)) continue;
    if (a == "--solo" && valor(o.solo)) continue;
    if (a == "--sello" && valor(o.sello)) continue;
    if (a == "--hilos" && valor(n)) {
      o.hilos = std::atoi(n.c_str());
      continue;
    }
    if (a == "--lista") {
      o.lista = true;
      continue;
    }
    if (a == "--perfil") {
      o.perfil = true;
      continue;
    }
    std::fprintf(
        stderr,
        "uso: lmr_assetgen [--raiz DIR] [--salida DIR] [--hilos N] [--solo TEXTO] [--sello ARCHIVO] [--lista]\n");
    return false;
  }
  if (o.salida.empty()) o.salida = o.raiz;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Opciones o;
  if (!leer_opciones(argc, argv, o)) return 2;
  Entradas e = leer_entradas(o.raiz);
  if (e.cartas.empty()) {
    std::fprintf(stderr, "[assetgen] no se pudo leer el catálogo en %s/data/cartas.json\n", o.raiz.c_str());
    return 1;
  }
  if (o.lista) {
    for (const std::string& r : manifiesto(e)) std::printf("%s\n", r.c_str());
    return 0;
  }
  fijar_carpeta_fuentes(o.raiz + "/assets/fonts");
  // Without the fonts the pictures come out without their texts; the run then leaves no stamp,
  // so that the next build makes them again once the fonts are there.
  bool fuentes = fuentes_disponibles();
  if (!fuentes)
    std::fprintf(stderr, "[assetgen] faltan las fuentes en %s/assets/fonts: las imágenes salen sin texto\n",
                 o.raiz.c_str());

  Resultado r = generar(e, o.salida, o.hilos, o.solo);
  if (o.perfil) {
    std::map<std::string, double> por_carpeta;
    for (const auto& [ruta, t] : r.tiempos) por_carpeta[ruta.substr(0, ruta.rfind('/'))] += t;
    for (const auto& [c, t] : por_carpeta) std::printf("%8.2f s  %s\n", t, c.c_str());
  }
  std::printf("[assetgen] %zu archivos, %.1f MB en %.1f s\n", r.archivos, double(r.bytes) / 1e6, r.segundos);
  if (r.errores > 0) {
    std::fprintf(stderr, "[assetgen] %d errores\n", r.errores);
    return 1;
  }
  if (!o.sello.empty() && fuentes) {
    std::FILE* f = std::fopen(o.sello.c_str(), "w");
    if (f) {
      std::fprintf(f, "%zu\n", r.archivos);
      std::fclose(f);
    }
  }
  return 0;
}

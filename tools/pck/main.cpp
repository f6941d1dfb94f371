// lmr_pck <salida.pck> <carpeta>  packs every file under the folder, named by its path inside it
//                                 ("data/cartas.json"), so it replaces that resource when mounted.
// lmr_pck --lista <paquete.pck>   lists a package's entries and sizes.
#include <cstdio>
#include <string>

#include "platform/pck/pck.h"

int main(int argc, char** argv) {
  using namespace platform;
  if (argc == 3 && std::string(argv[1]) == "--lista") {
    auto p = pck::open(argv[2]);
    if (!p) {
      std::fprintf(stderr, "paquete no válido: %s\n", argv[2]);
      return 1;
    }
    for (const auto& [name, span] : p->entries)
      std::printf("%10llu  %s\n", static_cast<unsigned long long>(span.size), name.c_str());
    return 0;
  }
  if (argc != 3) {
    std::fprintf(stderr, "uso: lmr_pck <salida.pck> <carpeta>\n       lmr_pck --lista <paquete.pck>\n");
    return 2;
  }
  auto files = pck::collect_folder(argv[2]);
  if (!files) {
    std::fprintf(stderr, "no se pudo leer la carpeta: %s\n", argv[2]);
    return 1;
  }
  if (!pck::write(argv[1], *files)) {
    std::fprintf(stderr, "no se pudo escribir el paquete: %s\n", argv[1]);
    return 1;
  }
  std::printf("%zu archivos en %s\n", files->size(), argv[1]);
  return 0;
}

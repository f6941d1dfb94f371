// lmr_assetgen_hoja SALIDA.png ANCHO_CELDA COLUMNAS IMAGEN...: tiles pictures (PNG, WebP, JPEG)
// into one sheet, each scaled to the cell width with its proportions kept.
#include <cstdio>
#include <cstdlib>

#include "lienzo.h"
#include "platform/gfx/image.h"

using namespace assetgen;

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "uso: lmr_assetgen_hoja salida.png ancho_celda columnas imagen...\n");
    return 2;
  }
  int cw = std::max(8, std::atoi(argv[2])), cols = std::max(1, std::atoi(argv[3]));
  std::vector<Lienzo> v;
  for (int i = 4; i < argc; ++i)
    if (auto img = platform::gfx::load_image_file(argv[i])) v.push_back(Lienzo::de_imagen(*img));
  if (v.empty()) return 1;
  int ch = 0;
  for (const Lienzo& l : v) ch = std::max(ch, int(float(cw) * float(l.h()) / float(l.w())));
  int filas = (int(v.size()) + cols - 1) / cols;
  Lienzo hoja(cw * cols, ch * filas, Col(0.1f, 0.1f, 0.12f, 1));
  for (std::size_t i = 0; i < v.size(); ++i) {
    int h = int(float(cw) * float(v[i].h()) / float(v[i].w()));
    hoja.componer(v[i].escalar(cw, h), int(i % std::size_t(cols)) * cw, int(i / std::size_t(cols)) * ch);
  }
  return platform::gfx::save_image(hoja.imagen(), argv[1]) ? 0 : 1;
}

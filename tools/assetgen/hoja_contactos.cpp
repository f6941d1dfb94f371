// lmr_hoja_contactos [SALIDA.png] [--ancho N] [--columnas N] [--alternativas]
//
// The contact sheet of the card art: every card picture the client loads (Basic, Elite, Adalid
// and Domain faces; with --alternativas also the alternate and signed arts), drawn by the game's
// own renderer on a private X server (Xvfb), each with its file name under it, and saved as one
// PNG (default: contactos_cartas.png in the current folder). Exit code 1 when no display or no
// picture could be had.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "manifiesto.h"
#include "platform/core/paths.h"
#include "platform/gfx/draw_list.h"
#include "platform/gfx/font.h"
#include "platform/gfx/image.h"
#include "platform/gfx/renderer.h"
#include "platform/gfx/texture.h"
#include "platform/ui/virtual_display.h"
#include "platform/ui/window.h"

using namespace platform;

int main(int argc, char** argv) {
  std::string salida = "contactos_cartas.png";
  int ancho = 150, columnas = 16;
  bool alternativas = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--ancho" && i + 1 < argc)
      ancho = std::max(40, std::atoi(argv[++i]));
    else if (a == "--columnas" && i + 1 < argc)
      columnas = std::max(1, std::atoi(argv[++i]));
    else if (a == "--alternativas")
      alternativas = true;
    else
      salida = a;
  }
  std::string raiz = paths::resource_root();
  assetgen::Entradas e = assetgen::leer_entradas(raiz);
  std::vector<std::string> rutas;
  for (const assetgen::Carta& c : e.cartas) {
    for (const std::string& suf : c.sufijos()) rutas.push_back("assets/cards/" + c.id + "_" + suf + ".webp");
    if (alternativas && !c.es_dominio()) {
      rutas.push_back("assets/cards/alt/" + c.id + ".webp");
      rutas.push_back("assets/cards/alt/" + c.id + "_firmada.webp");
    }
  }
  int alto = int(float(ancho) * 838.f / 600.f), pie = 18;
  int filas = (int(rutas.size()) + columnas - 1) / columnas;
  int W = columnas * (ancho + 6) + 6, H = filas * (alto + pie + 6) + 6;

  auto pantalla = ui::VirtualDisplay::start(640, 480);
  if (!pantalla) {
    std::fprintf(stderr, "[contactos] no se pudo arrancar Xvfb\n");
    return 1;
  }
  setenv("SDL_VIDEODRIVER", "x11", 1);
  ui::WindowSettings ws;
  ws.width = 320;
  ws.height = 240;
  ws.resizable = false;
  ws.vsync = false;
  auto ventana = ui::Window::open(ws);
  if (!ventana) {
    std::fprintf(stderr, "[contactos] no hay contexto OpenGL en la pantalla virtual\n");
    return 1;
  }
  auto fuente = gfx::Font::load({"assets/fonts/albert-sans-wght.woff2"}, {.weight = 600});
  gfx::DrawList dl;
  std::vector<gfx::TexturePtr> texturas;
  int n = 0;
  for (std::size_t i = 0; i < rutas.size(); ++i) {
    auto img = gfx::load_image_resource(rutas[i]);
    if (!img) {
      std::fprintf(stderr, "[contactos] falta %s\n", rutas[i].c_str());
      continue;
    }
    auto tex = gfx::Texture::from_image(img->resized(ancho, alto));
    texturas.push_back(tex);
    float x = 6 + float(i % std::size_t(columnas)) * float(ancho + 6);
    float y = 6 + float(i / std::size_t(columnas)) * float(alto + pie + 6);
    dl.texture_rect(tex, {{x, y}, {float(ancho), float(alto)}});
    std::string nombre = rutas[i].substr(rutas[i].rfind('/') + 1);
    nombre = nombre.substr(0, nombre.size() - 5);
    fuente->draw(dl, {x + 2, y + float(alto) + 1}, nombre, 12, gfx::Color(0.85f, 0.82f, 0.75f));
    ++n;
  }
  if (n == 0) return 1;
  auto& r = ventana->renderer();
  auto destino = r.create_target(W, H);
  r.render_to(*destino, dl, gfx::Color(0.06f, 0.06f, 0.09f, 1));
  gfx::Image hoja = r.read_target(*destino);
  if (hoja.empty() || !gfx::save_image(hoja, salida)) {
    std::fprintf(stderr, "[contactos] no se pudo guardar %s\n", salida.c_str());
    return 1;
  }
  std::printf("[contactos] %d cartas en %s (%d x %d)\n", n, salida.c_str(), W, H);
  return 0;
}

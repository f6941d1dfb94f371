// The client started as a player starts it, with the update check off ("--sin-actualizar"), on a
// private Xvfb at 1600 x 900 (Mesa's software renderer): the time from starting the process to the
// main menu's first frame on screen, over several starts with a fresh per-user folder each.
//
// Prints boot_to_menu_ms (the median start), boot_to_menu_max_ms (the slowest) and starts (how
// many were measured). Goal: boot_to_menu_ms at most 1,500.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/virtual_display.h"
#include "proceso.h"

namespace fs = std::filesystem;
using clk = std::chrono::steady_clock;

int main(int argc, char** argv) {
  int veces = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  auto display = platform::ui::VirtualDisplay::start(1600, 900);
  if (!display) {
    std::fprintf(stderr, "no Xvfb\n");
    return 1;
  }
  std::vector<double> ms;
  for (int i = 0; i < veces; ++i) {
    fs::path datos = fs::temp_directory_path() / ("lmr_bench_menu_" + std::to_string(::getpid()) + "_" + std::to_string(i));
    fs::remove_all(datos);
    fs::create_directories(datos);
    auto t0 = clk::now();
    pruebas::Proceso p(LMR_LUMAREST, {"--sin-actualizar"},
                       {"LUMAREST_DATOS=" + datos.string(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"});
    std::string l = p.esperar_linea([](const std::string& x) { return x.rfind("[menú] primer cuadro", 0) == 0; }, 60);
    auto t1 = clk::now();
    fs::remove_all(datos);
    if (l.empty()) {
      std::fprintf(stderr, "start %d never reached the menu\n", i);
      return 1;
    }
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  std::vector<double> orden = ms;
  std::sort(orden.begin(), orden.end());
  std::printf("boot_to_menu_ms: %.0f\n", orden[orden.size() / 2]);
  std::printf("boot_to_menu_max_ms: %.0f\n", orden.back());
  std::printf("starts: %zu\n", orden.size());
  return 0;
}

#include "medidas.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "platform/core/loop.h"
#include "platform/ui/tree.h"

namespace {
std::vector<std::pair<std::string, Medida>>& registro() {
  static std::vector<std::pair<std::string, Medida>> r;
  return r;
}
constexpr platform::gfx::Color FONDO{0.035f, 0.043f, 0.086f, 1.f};
using Reloj = std::chrono::steady_clock;
double ms_desde(Reloj::time_point t0) {
  return std::chrono::duration<double, std::milli>(Reloj::now() - t0).count();
}
double cpu_ms_ahora() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}
}  // namespace

bool registrar_medida(std::string nombre, Medida m) {
  registro().emplace_back(std::move(nombre), std::move(m));
  return true;
}

const std::vector<std::pair<std::string, Medida>>& medidas_registradas() { return registro(); }

double MedidaKit::cuadro() {
  auto t0 = Reloj::now();
  double c0 = cpu_ms_ahora();
  ventana.poll_events();
  platform::Loop::get().step(1.0 / 60.0);
  platform::gfx::DrawList dl;
  platform::ui::tree().draw(dl);
  ventana.renderer().reset_stats();
  ventana.render(dl, FONDO);
  pases = ventana.renderer().stats().passes;
  platform::gfx::Vec2 t = ventana.drawable_size();
  int w = int(t.x), h = int(t.y);
  redibujado = w > 0 && h > 0 ? double(ventana.last_drawn().area(w, h)) / (double(w) * h) : 0;
  ventana.present();
  cpu_ms = cpu_ms_ahora() - c0;
  return ms_desde(t0);
}

double MedidaKit::cuadro_vacio() {
  auto t0 = Reloj::now();
  ventana.poll_events();
  platform::gfx::DrawList dl;
  ventana.invalidate();  // all of the window, as a frame drawn whole
  ventana.render(dl, FONDO);
  ventana.present();
  return ms_desde(t0);
}

void MedidaKit::imprimir(const std::string& clave, double valor) { std::printf("%s: %.3f\n", clave.c_str(), valor); }

double MedidaKit::percentil(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * v.size()))];
}

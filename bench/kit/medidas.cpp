/*
 * Keeps the list of registered measurements and gives each one the tools to time frames and report
 * numbers. A measurement calls cuadro, which steps the loop, draws the tree and presents, leaving
 * the processor time, share redrawn and passes of that frame in the object. While listando is on,
 * cuadro can also charge the redrawn pixels to controls in a list shared by the whole program,
 * which listar prints and empties.
 */
#include "medidas.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>

#include "platform/core/loop.h"
#include "platform/ui/tree.h"

namespace {
// The list is built on first use, because registrations run while other source files' globals are
// being initialised, in an order the language does not fix.
std::vector<std::pair<std::string, Medida>>& registro() {
  static std::vector<std::pair<std::string, Medida>> r;
  return r;
}
constexpr platform::gfx::Color FONDO{0.035f, 0.043f, 0.086f, 1.f};
using Reloj = std::chrono::steady_clock;
double ms_desde(Reloj::time_point t0) {
  return std::chrono::duration<double, std::milli>(Reloj::now() - t0).count();
}
// The control drawn on top at p: the last visible child holding it, all the way down.
const platform::ui::Control& encima(const platform::ui::Control& c, platform::gfx::Vec2 p) {
  for (int i = c.child_count() - 1; i >= 0; --i) {
    const auto* k = dynamic_cast<const platform::ui::Control*>(c.child(i));
    if (k && k->is_visible_in_tree() && k->global_rect().has_point(p)) return encima(*k, p);
  }
  return c;
}
std::string ruta(const platform::ui::Control& c) {
  std::string r = c.name;
  // The walk stops before the node without a parent, so paths leave the root's name out. Controls
  // with equal paths share one entry in the list.
  for (const auto* p = c.parent(); p && p->parent(); p = p->parent()) r = p->name + "/" + r;
  return r;
}
// Name -> (frames, pixels) of what `cuadro` drew again.
std::map<std::string, std::pair<int, long long>>& lista() {
  static std::map<std::string, std::pair<int, long long>> l;
  return l;
}
void anotar(const platform::gfx::Region& r) {
  // A frame drawn whole counts as a frame but adds no pixels, so "(all)" shows 0 px.
  if (r.all) {
    ++lista()["(all)"].first;
    return;
  }
  // Summed per frame first, so a control counts once however many rectangles fall on it: two of
  // 100 and 50 pixels add one frame and 150 pixels.
  std::map<std::string, long long> este;
  for (const auto& q : r.rects) {
    platform::gfx::Vec2 m{(q.x0 + q.x1) * 0.5f, (q.y0 + q.y1) * 0.5f};
    este[ruta(encima(platform::ui::tree().root(), m))] += q.area();
  }
  for (auto& [n, a] : este) {
    ++lista()[n].first;
    lista()[n].second += a;
  }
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
  // This runs before both clocks are read, so listing adds its own cost to the frame's times.
  if (listando && std::getenv("LMR_BENCH_LISTA")) anotar(ventana.last_drawn());
  ventana.present();
  cpu_ms = cpu_ms_ahora() - c0;
  double ms = ms_desde(t0);
  // Each measured frame's time, part drawn and passes, to tell frames of each kind apart.
  if (listando && std::getenv("LMR_BENCH_TIEMPOS")) std::fprintf(stderr, "kit_time %.3f %.3f %d\n", ms, redibujado, pases);
  return ms;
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

void MedidaKit::listar(const char* titulo) {
  std::vector<std::pair<std::string, std::pair<int, long long>>> v(lista().begin(), lista().end());
  std::sort(v.begin(), v.end(), [](auto& a, auto& b) { return a.second.second > b.second.second; });
  for (auto& [n, x] : v) std::fprintf(stderr, "%s %5d frames %9lld px  %s\n", titulo, x.first, x.second, n.c_str());
  lista().clear();
}

void MedidaKit::imprimir(const std::string& clave, double valor) { std::printf("%s: %.3f\n", clave.c_str(), valor); }

double MedidaKit::percentil(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  // With five times, p = 0.5 gives index 2, the median; p = 1 would give 5, which the cap brings
  // back to 4, the largest.
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * v.size()))];
}

// Frame time of the effects on the software renderer: 2,000 live particles (25 emitters of 80,
// additive, a colour ramp and a scale curve) over a table-like background, then the bloom post
// pass, at 1600 x 900 on a private Xvfb. Prints frame_p50_ms and frame_p99_ms, and against the
// floor of a bare clear and present at the same size in the same run, present_floor_ms and
// frame_over_floor (both at the median).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/core/paths.h"
#include "platform/fx/lights2d.h"
#include "platform/fx/particles.h"
#include "platform/ui/virtual_display.h"
#include "platform/ui/window.h"

using namespace platform;
using gfx::Color;

int main(int argc, char** argv) {
  int frames = argc > 1 ? std::max(20, std::atoi(argv[1])) : 300;
  if (std::getenv("LUMAREST_RECURSOS") == nullptr) paths::set_resource_root(LMR_SOURCE_ROOT);
  auto display = ui::VirtualDisplay::start(1600, 900);
  if (!display) {
    std::fprintf(stderr, "bench_fx: no se pudo arrancar Xvfb\n");
    return 1;
  }
  setenv("SDL_VIDEODRIVER", "x11", 1);
  ui::WindowSettings ws;
  ws.width = 1600;
  ws.height = 900;
  ws.resizable = false;
  ws.vsync = false;
  auto window = ui::Window::open(ws);
  if (!window) {
    std::fprintf(stderr, "bench_fx: no hay ventana GL\n");
    return 1;
  }

  std::vector<std::unique_ptr<fx::Particles>> emitters;
  for (int i = 0; i < 25; ++i) {
    auto p = std::make_unique<fx::Particles>(100 + i);
    p->amount = 80;
    p->lifetime = 1.6f;
    p->preprocess = 2.f;
    p->spread = 180.f;
    p->speed = {30, 90};
    p->gravity = {0, -40};
    p->damping = {5, 15};
    p->angular_velocity = {-90, 90};
    p->quad_size = {10, 10};
    p->scale_curve.points = {{0, 0.2f}, {0.3f, 1}, {1, 0}};
    p->color_ramp.stops = {{0, Color(1, 0.9f, 0.6f, 1)}, {1, Color(1, 0.3f, 0.1f, 0)}};
    p->blend = gfx::BlendMode::Add;
    p->set_position({100.f + (i % 5) * 350.f, 120.f + (i / 5) * 165.f});
    p->set_emitting(true);
    emitters.push_back(std::move(p));
  }
  fx::PostPass post;
  post.material()->set("bloom", 0.18f);
  if (std::getenv("BENCH_SIN_BLOOM")) post.use_bloom(false);

  // The floor: a bare clear and present at the same size, in this same run.
  std::vector<double> suelo;
  {
    gfx::DrawList vacia;
    for (int f = 0; f < frames + 10; ++f) {
      auto t0 = std::chrono::steady_clock::now();
      window->invalidate();  // all of the window, as a frame drawn whole
      window->render(vacia, Color(0, 0, 0, 1));
      window->present();
      if (f >= 10) suelo.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(suelo.begin(), suelo.end());
  }
  std::vector<double> ms;
  gfx::DrawList dl;
  for (int f = 0; f < frames + 10; ++f) {
    auto t0 = std::chrono::steady_clock::now();
    dl.clear();
    dl.rect({{0, 0}, {1600, 900}}, Color(0.12f, 0.1f, 0.16f, 1));
    dl.rect({{200, 150}, {1200, 600}}, Color(0.25f, 0.3f, 0.2f, 1), true);
    int live = 0;
    for (auto& p : emitters) {
      p->update(1.0 / 60);
      live += p->active_count();
      p->draw(dl);
    }
    if (!std::getenv("BENCH_SIN_POST")) post.draw(dl, {1600, 900});
    window->render(dl, Color(0, 0, 0, 1));
    window->present();
    auto t1 = std::chrono::steady_clock::now();
    if (f >= 10) ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    if (f == 10) std::printf("live_particles: %d\n", live);
  }
  std::sort(ms.begin(), ms.end());
  auto pct = [&](double q) { return ms[std::min(ms.size() - 1, std::size_t(q * (ms.size() - 1) + 0.5))]; };
  std::printf("frames: %zu\n", ms.size());
  std::printf("frame_p50_ms: %.2f\n", pct(0.5));
  std::printf("frame_p99_ms: %.2f\n", pct(0.99));
  double floor_ms = suelo[suelo.size() / 2];
  std::printf("present_floor_ms: %.2f\n", floor_ms);
  std::printf("frame_over_floor: %.2f\n", pct(0.5) / floor_ms);
  return 0;
}

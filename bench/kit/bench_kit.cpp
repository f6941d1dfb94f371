// Frame time of the interface kit's gallery (every widget, a stack of toasts animating, quality 2)
// at 1600 x 900 on Mesa's software renderer under a private Xvfb, against the present floor: a bare
// clear and present at the same size, measured in the same run in blocks interleaved with the
// gallery's, so that both see the same load of the shared machine.
//
// Prints frame_p50_ms, frame_p99_ms, present_floor_ms and frame_over_floor (p50 / floor),
// frame_cpu_p50_ms (the processor time of a gallery frame, all threads) and redrawn_share (the mean
// share of the window a gallery frame draws again), frames_drawing_share (the part of the gallery's
// frames that draw anything again: while it stays under a half, frame_p50_ms is a frame that draws
// nothing) and drawing_frame_p50_ms (the median of those frames), then the keys of every measurement registered
// in medidas.h, and gl_passes_per_frame (the mean count of a gallery frame's pictures finished for
// another draw of the frame to read, see RenderStats::passes). After them, step_ms_mean, record_ms_mean and render_present_ms_mean split a frame
// by part, and fragments_per_frame_mean and fragments_per_redrawn_pixel count what GL shaded (the
// clears of what is drawn again, every layer over it and the glow's passes): the overdraw, which a
// software renderer pays by the pixel. LMR_BENCH_SHOT=<file.png> keeps a picture; LMR_BENCH_LISTA=1
// lists on the error output what the gallery's measured frames drew again (see MedidaKit::listar), and
// LMR_BENCH_TIEMPOS=1 each measured frame's time, part of the window drawn and passes ("kit_time").
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "galeria.h"
#include "medidas.h"
#include "platform/audio/audio.h"
#include "platform/core/loop.h"
#include "platform/core/paths.h"
#include "platform/ui/tree.h"
#include "platform/ui/virtual_display.h"
#include "platform/ui/window.h"
#include "player_data/ajustes.h"
#include "ui_kit/postfx.h"

#include <epoxy/gl.h>

using namespace platform;
using namespace platform::ui;

int main() {
  if (!paths::exists(paths::res("assets/fonts/albert-sans-wght.woff2"))) paths::set_resource_root(LMR_SOURCE_ROOT);
  auto vw = open_virtual_window(1600, 900);
  if (!vw.window) {
    std::printf("error: %s\n", vw.error.c_str());
    return 1;
  }
  auto& win = vw.window;
  audio::init(audio::Backend::Silent);
  Loop::get().set_manual_clock(true);
  Ajustes::reiniciar_para_pruebas();
  tree().set_viewport_size(win->size());
  MedidaKit m{*win};

  auto& g = tree().root().add<GaleriaKit>();
  g.animar = true;
  for (int i = 0; i < 60; ++i) m.cuadro();  // warm: glyphs, textures, shaders, the first toasts
  g.avisos();
  std::vector<double> galeria, vacio, cpu, cambiados;
  double redibujado = 0, pases = 0;
  const int bloques = 12, por_bloque = 40;
  m.listando = true;
  for (int b = 0; b < bloques; ++b) {
    for (int i = 0; i < por_bloque; ++i) vacio.push_back(m.cuadro_vacio());
    for (int i = 0; i < por_bloque; ++i) {
      galeria.push_back(m.cuadro());
      cpu.push_back(m.cpu_ms);
      redibujado += m.redibujado;
      if (m.redibujado > 0) cambiados.push_back(galeria.back());
      pases += m.pases;
    }
  }
  m.listando = false;
  m.listar("gallery");
  if (const char* shot = std::getenv("LMR_BENCH_SHOT")) win->save_screenshot(shot);
  {
    // What one frame of the gallery costs, by part.
    using Reloj = std::chrono::steady_clock;
    auto ms = [](Reloj::time_point a, Reloj::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
    double paso = 0, grabar = 0, dibujar = 0, fragmentos = 0, redibujados = 0;
    const int n = 40;
    // Fragments shaded, counted by GL only in these frames: counting changes the renderer's
    // shaders, so the frames timed above run without it.
    unsigned consulta = 0;
    glGenQueries(1, &consulta);
    for (int i = 0; i < n; ++i) {
      auto t0 = Reloj::now();
      win->poll_events();
      Loop::get().step(1.0 / 60.0);
      auto t1 = Reloj::now();
      gfx::DrawList dl;
      tree().draw(dl);
      auto t2 = Reloj::now();
      win->renderer().reset_stats();
      glBeginQuery(GL_SAMPLES_PASSED, consulta);
      win->render(dl, gfx::Color(0.035f, 0.043f, 0.086f, 1));
      glEndQuery(GL_SAMPLES_PASSED);
      gfx::Vec2 t = win->drawable_size();
      redibujados += double(win->last_drawn().area(int(t.x), int(t.y)));
      win->present();
      auto t3 = Reloj::now();
      GLuint muestras = 0;
      glGetQueryObjectuiv(consulta, GL_QUERY_RESULT, &muestras);
      fragmentos += muestras;
      paso += ms(t0, t1);
      grabar += ms(t1, t2);
      dibujar += ms(t2, t3);
    }
    m.imprimir("step_ms_mean", paso / n);
    m.imprimir("record_ms_mean", grabar / n);
    m.imprimir("render_present_ms_mean", dibujar / n);
    glDeleteQueries(1, &consulta);
    m.imprimir("fragments_per_frame_mean", fragmentos / n);
    m.imprimir("fragments_per_redrawn_pixel", redibujados > 0 ? fragmentos / redibujados : 0);
  }
  m.floor_ms = MedidaKit::percentil(vacio, 0.5);
  double p50 = MedidaKit::percentil(galeria, 0.5);
  std::printf("quality: %d\n", postfx::calidad());
  std::printf("draw_calls: %d\n", win->renderer().stats().draw_calls);
  std::printf("vertices: %d\n", win->renderer().stats().vertices);
  std::printf("triangles: %d\n", win->renderer().stats().triangles);
  std::printf("screen_copies: %d\n", win->renderer().stats().screen_copies);
  std::printf("texture_uploads: %d\n", win->renderer().stats().texture_uploads);
  m.imprimir("frame_p50_ms", p50);
  m.imprimir("frame_p99_ms", MedidaKit::percentil(galeria, 0.99));
  m.imprimir("present_floor_ms", m.floor_ms);
  m.imprimir("frame_over_floor", m.floor_ms > 0 ? p50 / m.floor_ms : 0);
  m.imprimir("frame_cpu_p50_ms", MedidaKit::percentil(cpu, 0.5));
  m.imprimir("redrawn_share", galeria.empty() ? 0 : redibujado / double(galeria.size()));
  m.imprimir("frames_drawing_share", galeria.empty() ? 0 : double(cambiados.size()) / double(galeria.size()));
  m.imprimir("drawing_frame_p50_ms", MedidaKit::percentil(cambiados, 0.5));
  m.imprimir("gl_passes_per_frame", galeria.empty() ? 0 : pases / double(galeria.size()));

  for (auto& [nombre, medida] : medidas_registradas()) {
    SceneTree::reset();
    tree().set_viewport_size(win->size());
    Loop::get().reset();
    Loop::get().set_manual_clock(true);
    audio::init(audio::Backend::Silent);
    medida(m);
  }
  SceneTree::reset();
  win.reset();
  return 0;
}

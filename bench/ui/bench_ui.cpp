// Frame time of an interface scene of 300 widgets with text at 1600x900, drawn by Mesa's software
// renderer on a private Xvfb. Prints frame_p50_ms and frame_p99_ms, and against the floor of a bare
// clear and present at the same size in the same run (in blocks interleaved with the scene's, so
// that both see the same load), present_floor_ms and frame_over_floor (both at the median).
// main_thread_ms_mean is the processor time of the program's own thread per frame: the rest of a
// frame is the renderer's threads drawing it and the copy to the window.
// process_cpu_ms_mean is the processor time of all the program's threads per frame (the
// renderer's included): the work a frame costs, which a loaded machine stretches far less than the
// frame's wall time.
// draw_calls_mean, vertices_mean and triangles_mean are what the renderer was handed per timed
// frame (vertices shaded, triangles set up);
// texture_uploads counts the textures sent to GL over the timed frames.
// redrawn_share is the mean part of the window a frame draws again, redrawn_rects_mean the mean
// number of rectangles it is drawn in (LMR_BENCH_RECTS=1 prints those of the first measured frame).
// fragments_per_frame_mean counts what GL shades in a frame (the clear of what is drawn again and
// every layer over it), in frames after the timed ones; fragments_per_redrawn_pixel is the overdraw.
// gl_passes_per_frame is the mean count of a frame's pictures finished for another draw of the frame
// to read (see RenderStats::passes).
// LMR_BENCH_PARTES=1 waits for the drawing to finish before the copy and prints where a frame's
// time goes: submit_ms_mean (handing the frame to GL), raster_ms_mean (waiting for its threads to
// draw it) and present_ms_mean (the copy to the window); the wait makes the frame a little longer.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "platform/core/loop.h"
#include "platform/core/paths.h"
#include "platform/core/text.h"
#include "platform/ui/button.h"
#include "platform/ui/containers.h"
#include "platform/ui/label.h"
#include "platform/ui/tree.h"
#include "platform/ui/tween.h"
#include "platform/ui/virtual_display.h"
#include "platform/ui/window.h"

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
  Loop::get().set_manual_clock(true);
  auto& root = tree().root();
  auto& margin = root.add<MarginContainer>();
  margin.set_margins(20);
  margin.set_anchors_preset(Preset::FullRect);
  auto& grid = margin.add<GridContainer>(12);
  grid.h_separation = grid.v_separation = 8;
  int widgets = 0;
  for (int i = 0; i < 100; ++i) {
    auto& panel = grid.add<PanelContainer>();
    panel.size_flags_h = SIZE_EXPAND_FILL;
    panel.style.bg = gfx::Color(0.11f, 0.13f, 0.22f, 0.9f);
    panel.style.set_border(2).set_radius(8).set_content_margin(6);
    panel.style.border_color = gfx::Color(0.79f, 0.64f, 0.29f);
    panel.style.shadow_size = 6;
    auto& col = panel.add<VBoxContainer>();
    auto& title = col.add<Label>(fmt("Carta %d", {i + 1}));
    title.outline_size = 2;
    auto& b = col.add<Button>(i % 2 ? "Jugar" : "Mejorar");
    auto& info = col.add<Label>(fmt("Fuerza %d · Ímpetu", {i % 9 + 1}));
    info.font_size = 13;
    widgets += 3;
    // Some motion every frame, as menus have.
    auto tw = b.create_tween();
    tw->set_loops();
    tw->tween_property(&b.modulate, gfx::Color(1, 1, 1, 0.6f), 0.5 + (i % 5) * 0.1);
    tw->tween_property(&b.modulate, gfx::Color(1, 1, 1, 1), 0.5);
  }
  // The floor: a bare clear and present at the same size, in this same run, in blocks interleaved
  // with the scene's frames so that both see the same load.
  std::vector<double> suelo;
  gfx::DrawList vacia;
  auto floor_frame = [&] {
    auto t0 = std::chrono::steady_clock::now();
    win->poll_events();
    win->invalidate();  // all of the window, as a frame drawn whole
    win->render(vacia, gfx::Color(0.035f, 0.043f, 0.086f, 1));
    win->present();
    suelo.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  };
  std::vector<double> ms;
  double tree_ms = 0, record_ms = 0, gpu_ms = 0, main_ms = 0, submit_ms = 0, raster_ms = 0, present_ms = 0;
  const bool parts = std::getenv("LMR_BENCH_PARTES") != nullptr;
  auto thread_ms = [] {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
  };
  const int warm = 30, blocks = 10, per_block = 30, frames = blocks * per_block;
  using clk = std::chrono::steady_clock;
  auto since = [](clk::time_point a, clk::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
  };
  auto process_ms = [] {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
  };
  double process_cpu = 0, redrawn = 0, rects = 0, passes = 0, uploads = 0, draws = 0, vertices = 0, triangles = 0;
  bool first_rects = true;
  auto scene_frame = [&](bool measured) {
    double c0 = thread_ms(), p0 = process_ms();
    auto t0 = clk::now();
    win->poll_events();
    Loop::get().step(1.0 / 60.0);
    auto t1 = clk::now();
    gfx::DrawList dl;
    tree().draw(dl);
    auto t2 = clk::now();
    win->renderer().reset_stats();
    win->render(dl, gfx::Color(0.035f, 0.043f, 0.086f, 1));
    auto ta = clk::now();
    const double drawn_share = double(win->last_drawn().area(1600, 900)) / (1600.0 * 900.0);
    if (std::getenv("LMR_BENCH_RECTS") && measured && first_rects) {
      first_rects = false;
      for (const auto& r : win->last_drawn().rects) std::printf("rect %d %d %d %d\n", r.x0, r.y0, r.x1, r.y1);
    }
    const double drawn_rects = win->last_drawn().all ? 1 : double(win->last_drawn().rects.size());
    if (parts) glFinish();
    auto tb = clk::now();
    win->present();
    auto t3 = clk::now();
    if (!measured) return;
    submit_ms += since(t2, ta);
    raster_ms += since(ta, tb);
    present_ms += since(tb, t3);
    ms.push_back(since(t0, t3));
    tree_ms += since(t0, t1);
    record_ms += since(t1, t2);
    gpu_ms += since(t2, t3);
    main_ms += thread_ms() - c0;
    process_cpu += process_ms() - p0;
    redrawn += drawn_share;
    rects += drawn_rects;
    passes += win->renderer().stats().passes;
    uploads += win->renderer().stats().texture_uploads;
    draws += win->renderer().stats().draw_calls;
    vertices += win->renderer().stats().vertices;
    triangles += win->renderer().stats().triangles;
  };
  for (int f = 0; f < warm; ++f) scene_frame(false);
  for (int b = 0; b < blocks; ++b) {
    for (int f = 0; f < per_block; ++f) floor_frame();
    // The bare clears leave the window without the scene, so the next frame draws all of it again,
    // which the scene's own frames never do: that one is drawn and not measured.
    scene_frame(false);
    for (int f = 0; f < per_block; ++f) scene_frame(true);
  }
  std::sort(suelo.begin(), suelo.end());
  // Fragments shaded, counted by GL in frames after the timed ones: counting changes the
  // renderer's shaders.
  double fragments = 0, redrawn_px = 0;
  {
    unsigned query = 0;
    glGenQueries(1, &query);
    const int counted = 30;
    for (int f = 0; f < counted; ++f) {
      win->poll_events();
      Loop::get().step(1.0 / 60.0);
      gfx::DrawList dl;
      tree().draw(dl);
      glBeginQuery(GL_SAMPLES_PASSED, query);
      win->render(dl, gfx::Color(0.035f, 0.043f, 0.086f, 1));
      glEndQuery(GL_SAMPLES_PASSED);
      redrawn_px += double(win->last_drawn().area(1600, 900)) / counted;
      win->present();
      GLuint samples = 0;
      glGetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
      fragments += samples / double(counted);
    }
    glDeleteQueries(1, &query);
  }
  // LMR_BENCH_SHOT=<file.png> keeps a picture of the scene for a look.
  if (const char* shot = std::getenv("LMR_BENCH_SHOT"))
    win->save_screenshot(shot, gfx::Color(0.035f, 0.043f, 0.086f, 1));
  std::sort(ms.begin(), ms.end());
  auto pct = [&](double p) { return ms[std::min(ms.size() - 1, static_cast<std::size_t>(p * ms.size()))]; };
  std::printf("widgets: %d\n", widgets);
  std::printf("draw_calls_mean: %.1f\n", draws / frames);
  std::printf("vertices_mean: %.0f\n", vertices / frames);
  std::printf("triangles_mean: %.0f\n", triangles / frames);
  std::printf("texture_uploads: %.0f\n", uploads);
  std::printf("gl_passes_per_frame: %.2f\n", passes / frames);
  std::printf("tree_ms_mean: %.2f\n", tree_ms / frames);
  std::printf("record_ms_mean: %.2f\n", record_ms / frames);
  std::printf("render_present_ms_mean: %.2f\n", gpu_ms / frames);
  std::printf("main_thread_ms_mean: %.2f\n", main_ms / frames);
  std::printf("process_cpu_ms_mean: %.2f\n", process_cpu / frames);
  if (parts) {
    std::printf("submit_ms_mean: %.2f\n", submit_ms / frames);
    std::printf("raster_ms_mean: %.2f\n", raster_ms / frames);
    std::printf("present_ms_mean: %.2f\n", present_ms / frames);
  }
  std::printf("redrawn_share: %.3f\n", redrawn / frames);
  std::printf("redrawn_rects_mean: %.1f\n", rects / frames);
  std::printf("fragments_per_frame_mean: %.0f\n", fragments);
  std::printf("fragments_per_redrawn_pixel: %.2f\n", redrawn_px > 0 ? fragments / redrawn_px : 0);
  std::printf("frame_p50_ms: %.2f\n", pct(0.50));
  std::printf("frame_p99_ms: %.2f\n", pct(0.99));
  double floor_ms = suelo[suelo.size() / 2];
  std::printf("present_floor_ms: %.2f\n", floor_ms);
  std::printf("frame_over_floor: %.2f\n", pct(0.50) / floor_ms);
  SceneTree::reset();
  win.reset();
  return 0;
}

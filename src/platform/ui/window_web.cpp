// The frame loop of the web build: the browser calls one frame per animation frame
// (emscripten_set_main_loop); a loop that blocked would freeze the page. run_main_loop never
// returns: when a quit is requested the loop stops and the program exits with its code.
#include <emscripten.h>

#include <cmath>

#include "platform/core/log.h"
#include "platform/core/loop.h"
#include "platform/ui/window.h"

namespace platform::ui {

namespace {
struct WebLoop {
  Window* window = nullptr;
  MainLoopOptions options;
  ScopedConnection close;
  int interval = 0;  // animation frames per frame
  bool drawn = false;
};

void frame(void* p) {
  auto& st = *static_cast<WebLoop*>(p);
  Loop& L = Loop::get();
  double t0 = emscripten_get_now();
  if (st.window) {
    // A frame cap becomes a number of animation frames per frame (60 Hz screens: 30 -> 2).
    int cap = st.window->max_fps();
    int interval = cap > 0 ? std::max(1, static_cast<int>(std::lround(60.0 / cap))) : 1;
    if (interval != st.interval) {
      emscripten_set_main_loop_timing(EM_TIMING_RAF, interval);
      st.interval = interval;
    }
    st.window->poll_events();
  }
  if (!L.quit_requested()) L.step();
  if (!L.quit_requested() && st.window) {
    st.window->draw_frame(st.options.clear);
    // The page keeps the time of the first frame and each frame's work (see tools/web/pre.js).
    if (!st.drawn) EM_ASM({ if (Module.lmrPrimerCuadro) Module.lmrPrimerCuadro(); });
    st.drawn = true;
    EM_ASM({ if (Module.lmrCuadro) Module.lmrCuadro($0); }, emscripten_get_now() - t0);
  }
  if (L.quit_requested()) {
    emscripten_cancel_main_loop();
    log("[arranque] ", "fin (" + std::to_string(L.exit_code()) + ")");
    emscripten_force_exit(L.exit_code());
  }
}
}  // namespace

int run_main_loop(Window* w, const MainLoopOptions& o) {
  static WebLoop st;
  st.window = w;
  st.options = o;
  if (w)
    st.close = w->close_requested.connect([] {
      if (st.options.on_close)
        st.options.on_close();
      else
        Loop::get().quit(0);
    });
  emscripten_set_main_loop_arg(frame, &st, 0, 1);  // does not return
  return 0;
}

}  // namespace platform::ui

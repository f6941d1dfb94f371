// The window: SDL2 with an OpenGL 3.3 core context, the renderer, and the bridge from SDL events
// to the node tree. Also the operating-system services that need SDL (clipboard, opening URLs and
// folders, user folders). A headless run never opens one; everything else works without it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/signal.h"
#include "platform/gfx/image.h"
#include "platform/gfx/renderer.h"
#include "platform/ui/input.h"

namespace platform::ui {

struct WindowSettings {
  std::string title = "Lumarest";
  int width = 1600, height = 900;
  bool resizable = true;
  bool fullscreen = false;
  bool maximized = false;
  bool hidden = false;
  bool vsync = true;
  int msaa = 0;  // 0, 2 or 4 samples
};

enum class WindowMode { Windowed, Maximized, Fullscreen };

class Window {
 public:
  // Null (logged) when no display or no GL 3.3 core context is available.
  static std::unique_ptr<Window> open(const WindowSettings& s = {});
  // The open window, or null (headless).
  static Window* current();
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Feeds pending SDL events to the node tree and the signals below; keeps the tree's viewport at
  // the window's size.
  void poll_events();
  // Draws the tree and shows the frame (waiting for the frame cap). A pending screenshot is taken
  // from the finished frame before it is shown.
  void draw_frame(const gfx::Color& clear = gfx::Color(0, 0, 0, 1));
  // The pieces of draw_frame, for callers that draw more than the tree.
  void render(const gfx::DrawList& dl, const gfx::Color& clear);
  // Shows the frame rendered last. Drawn in part, with no frame cap and in a run of frames that
  // each draw something, the frame is copied to the window when the next one starts to draw
  // (render), or at show_now: the software renderer's threads draw it while the next frame is
  // stepped and recorded.
  void present();
  // Copies to the window what present left to copy (see present); nothing when it left nothing.
  void show_now();
  // Whether frames draw and show only what changed since the last one (where the platform keeps
  // the window's picture between frames: see present.h). On by default where available;
  // LMR_FRAMES_WHOLE=1 in the environment turns it off.
  bool partial_frames() const;
  void set_partial_frames(bool on);
  // The next frame is drawn and shown whole.
  void invalidate();
  // What the last render drew (all of it, or the parts that changed), until it is shown.
  const gfx::Region& last_drawn() const { return shown_; }

  Vec2 size() const;           // window pixels
  Vec2 drawable_size() const;  // framebuffer pixels
  gfx::Renderer& renderer() { return *renderer_; }

  // The picture of the last drawn frame (before present), top row first. Empty when none.
  gfx::Image capture();
  // Saves the next drawn frame as PNG at path (written atomically); false when it fails.
  bool save_screenshot(const std::string& path, const gfx::Color& clear = gfx::Color(0, 0, 0, 1));

  void set_mode(WindowMode m);
  WindowMode mode() const;
  // 2D multisampling (0/1 off, 2 or 4): frames are drawn into a multisampled buffer and resolved,
  // except while frames are drawn in part (a software renderer, see render).
  void set_msaa(int samples);
  int msaa() const { return msaa_; }
  void set_vsync(bool on);
  bool vsync() const { return vsync_; }
  void set_max_fps(int fps) { max_fps_ = fps; }  // 0: no cap
  int max_fps() const { return max_fps_; }
  void set_title(const std::string& t);
  void set_cursor(CursorShape c);
  bool has_focus() const { return focused_; }

  // Synthetic pointer input: events queued in the window's own event queue, so that the next
  // poll_events handles them exactly like a player's mouse (tests and tools drive the client so).
  void push_mouse_motion(Vec2 pos);
  void push_mouse_button(Vec2 pos, MouseButton b, bool down);

  Signal<> close_requested;
  Signal<> focus_lost;
  Signal<> focus_gained;
  Signal<> resumed;  // the application came back from the background
  Signal<Vec2> size_changed;

 private:
  Window() = default;
  void handle(const void* sdl_event);
  void* win_ = nullptr;  // SDL_Window*
  void* ctx_ = nullptr;  // SDL_GLContext
  std::unique_ptr<gfx::Renderer> renderer_;
  bool vsync_ = true;
  int msaa_ = 0;
  gfx::RenderTargetPtr msaa_target_;
  bool partial_available_ = false, partial_wanted_ = true, show_all_ = true;
  gfx::FrameDiff diff_;
  gfx::Region shown_;  // what the last render drew, to show
  // What present left to copy to the window, in the window's own coordinates (y up), and the
  // drawable size it was drawn at (a copy at another size would take the wrong rows).
  std::vector<gfx::PixelRect> to_copy_;
  Vec2 to_copy_size_{0, 0};
  bool drew_last_ = false;  // the frame presented before had something to show
  gfx::Color last_clear_;
  Vec2 kept_size_{0, 0};     // the drawable size the kept back buffer was last made for
  Vec2 checked_size_{0, 0};  // the drawable size last checked against the X server's
  bool size_unsure_ = false;  // the two differ
  int max_fps_ = 0;
  double last_present_ = 0;
  bool focused_ = true;
  CursorShape cursor_ = CursorShape::Arrow;
  void* cursors_[6] = {};
  unsigned buttons_ = 0;
  Vec2 last_mouse_{0, 0};
};

// The frame loop of the program: events, one loop step, the drawing of the tree, until a quit is
// requested (Loop::quit). Headless (no window) it steps the real clock at the frame cap (60 when
// none). A close request of the window quits unless on_close is given, which then decides.
// Returns the exit code given to Loop::quit.
struct MainLoopOptions {
  gfx::Color clear{0, 0, 0, 1};
  int headless_fps = 60;
  std::function<void()> on_close;
};
int run_main_loop(Window* window, const MainLoopOptions& o = {});

// A picture of the next drawn frame saved as PNG at path; false without a window or on failure.
bool save_screenshot(const std::string& path);

// Operating-system services.
namespace os {
// Clipboard text; without a window an in-process clipboard stands in.
void set_clipboard(const std::string& text);
std::string clipboard();
// Opens an address in the browser or a folder in the file manager; false when refused.
bool open_url(const std::string& url);
bool open_folder(const std::string& path);
// A handler, when set, is asked instead of the desktop (tests, which must not start programs); it
// gets the address ("file://..." for a folder) and answers whether it was opened.
void set_open_handler(std::function<bool(const std::string& url)> handler);
// The user's pictures and desktop folders (XDG user dirs, then ~/Pictures and ~/Desktop); empty
// when the system has none.
std::string pictures_dir();
std::string desktop_dir();
// A short vibration of the device (phones); nothing where the device has no motor. A handler, when
// set, is called instead (tests, and builds that reach the motor some other way).
void vibrate(int ms);
void set_vibrate_handler(std::function<void(int ms)> handler);
// Hands a file to the browser to save as a download (the web build). Outside a browser there is
// nothing to start: the file is kept in memory instead, where `last_download` gives it back.
bool offer_download(const std::string& file_name, std::string_view bytes, const std::string& mime);
std::optional<std::string> last_download(std::string* file_name = nullptr, std::string* mime = nullptr);
}  // namespace os

}  // namespace platform::ui

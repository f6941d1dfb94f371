#include "platform/ui/window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/core/log.h"
#include "platform/core/loop.h"
#include "platform/core/options.h"
#include "platform/core/page.h"
#include "platform/core/paths.h"
#include "platform/ui/present.h"
#include "platform/ui/tree.h"

namespace platform::ui {

namespace {
SDL_Window* W(void* p) {
  return static_cast<SDL_Window*>(p);
}

Key map_key(SDL_Keycode k) {
  switch (k) {
    case SDLK_ESCAPE:
      return Key::Escape;
    case SDLK_RETURN:
      return Key::Enter;
    case SDLK_KP_ENTER:
      return Key::KpEnter;
    case SDLK_TAB:
      return Key::Tab;
    case SDLK_BACKSPACE:
      return Key::Backspace;
    case SDLK_DELETE:
      return Key::Delete;
    case SDLK_INSERT:
      return Key::Insert;
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    case SDLK_HOME:
      return Key::Home;
    case SDLK_END:
      return Key::End;
    case SDLK_PAGEUP:
      return Key::PageUp;
    case SDLK_PAGEDOWN:
      return Key::PageDown;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return Key::Shift;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return Key::Ctrl;
    case SDLK_LALT:
    case SDLK_RALT:
      return Key::Alt;
    case SDLK_LGUI:
    case SDLK_RGUI:
      return Key::Meta;
    default:
      break;
  }
  if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (k - SDLK_F1));
  if (k >= 32 && k < 127) return static_cast<Key>(k >= 'A' && k <= 'Z' ? k + 32 : k);
  return Key::Unknown;
}

MouseButton map_button(Uint8 b) {
  switch (b) {
    case SDL_BUTTON_LEFT:
      return MouseButton::Left;
    case SDL_BUTTON_RIGHT:
      return MouseButton::Right;
    case SDL_BUTTON_MIDDLE:
      return MouseButton::Middle;
    default:
      return MouseButton::None;
  }
}

std::string g_fallback_clipboard;
Window* g_current = nullptr;
}  // namespace

Window* Window::current() {
  return g_current;
}

std::unique_ptr<Window> Window::open(const WindowSettings& s) {
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touch arrives as touch; emulation is ours
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    log("[ventana] ", std::string("no hay pantalla: ") + SDL_GetError());
    return nullptr;
  }
  bool web = features::has("web");  // WebGL 2: OpenGL ES 3.0
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, web ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, web ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  if (s.msaa > 1) {
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, s.msaa >= 4 ? 4 : 2);
  }
  Uint32 flags = SDL_WINDOW_OPENGL;  // window units are framebuffer pixels (no high-DPI backing)
  if (s.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (s.fullscreen && !web) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;  // the page's canvas fills its window
  if (s.maximized) flags |= SDL_WINDOW_MAXIMIZED;
  if (s.hidden) flags |= SDL_WINDOW_HIDDEN;
  // A window asked larger than the desktop (a 1280 x 720 or 1366 x 768 laptop) opens shrunk to fit
  // it, same proportions, with room for the title bar: otherwise its bottom and right edge fall off
  // the screen.
  int ancho = s.width, alto = s.height;
  SDL_Rect util{};
  if (!s.fullscreen && !web && SDL_GetDisplayUsableBounds(0, &util) == 0 && util.w > 0 && util.h > 0 &&
      (ancho > util.w || alto > util.h)) {
    float k = std::min(static_cast<float>(util.w) / static_cast<float>(ancho),
                       static_cast<float>(std::max(util.h - 40, util.h / 2)) / static_cast<float>(alto));
    ancho = std::max(1, static_cast<int>(static_cast<float>(ancho) * k));
    alto = std::max(1, static_cast<int>(static_cast<float>(alto) * k));
  }
  std::unique_ptr<Window> w(new Window());
  w->win_ = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ancho, alto, flags);
  if (!w->win_ && s.msaa > 1) {  // no multisampled visual: go on without it
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    w->win_ = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ancho, alto, flags);
  }
  if (!w->win_) {
    log("[ventana] ", std::string("no se pudo abrir la ventana: ") + SDL_GetError());
    return nullptr;
  }
  w->ctx_ = SDL_GL_CreateContext(W(w->win_));
  if (!w->ctx_) {
    log("[ventana] ", std::string("sin contexto OpenGL 3.3: ") + SDL_GetError());
    return nullptr;
  }
  w->renderer_ = std::make_unique<gfx::Renderer>();
  if (!w->renderer_->init()) return nullptr;
  w->set_vsync(s.vsync);
  w->msaa_ = 0;  // a multisampled window visual already smooths; set_msaa adds it later
  w->partial_available_ = present::partial_available() && !std::getenv("LMR_FRAMES_WHOLE");
  // Drawing in part means a software renderer, for which each picture finished within a frame costs
  // a wait on all of its threads: the glow is brought up to date 20 times a second, and the frames
  // between finish only the window.
  if (w->partial_available_) w->renderer_->pass_interval = 1.0 / 20.0;
  SDL_StartTextInput();
  SceneTree::get().set_window_size(w->size());
  g_current = w.get();
  return w;
}

Window::~Window() {
  if (g_current == this) g_current = nullptr;
  show_now();
  renderer_.reset();
  for (void* c : cursors_)
    if (c) SDL_FreeCursor(static_cast<SDL_Cursor*>(c));
  if (ctx_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(ctx_));
  if (win_) SDL_DestroyWindow(W(win_));
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Vec2 Window::size() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(W(win_), &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

Vec2 Window::drawable_size() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(W(win_), &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

void Window::set_vsync(bool on) {
  vsync_ = on;
  if (features::has("headless") || features::has("web")) return;
  SDL_GL_SetSwapInterval(on ? 1 : 0);
}

void Window::set_title(const std::string& t) {
  SDL_SetWindowTitle(W(win_), t.c_str());
}

void Window::set_mode(WindowMode m) {
  switch (m) {
    case WindowMode::Fullscreen:
      SDL_SetWindowFullscreen(W(win_), SDL_WINDOW_FULLSCREEN_DESKTOP);
      break;
    case WindowMode::Maximized:
      SDL_SetWindowFullscreen(W(win_), 0);
      SDL_MaximizeWindow(W(win_));
      break;
    case WindowMode::Windowed:
      SDL_SetWindowFullscreen(W(win_), 0);
      SDL_RestoreWindow(W(win_));
      break;
  }
}

WindowMode Window::mode() const {
  Uint32 f = SDL_GetWindowFlags(W(win_));
  if (f & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) return WindowMode::Fullscreen;
  if (f & SDL_WINDOW_MAXIMIZED) return WindowMode::Maximized;
  return WindowMode::Windowed;
}

void Window::set_cursor(CursorShape c) {
  if (c == cursor_) return;
  cursor_ = c;
  int i = static_cast<int>(c);
  if (!cursors_[i]) {
    SDL_SystemCursor sc = SDL_SYSTEM_CURSOR_ARROW;
    switch (c) {
      case CursorShape::Hand:
        sc = SDL_SYSTEM_CURSOR_HAND;
        break;
      case CursorShape::IBeam:
        sc = SDL_SYSTEM_CURSOR_IBEAM;
        break;
      case CursorShape::Forbidden:
        sc = SDL_SYSTEM_CURSOR_NO;
        break;
      case CursorShape::Move:
      case CursorShape::Drag:
        sc = SDL_SYSTEM_CURSOR_SIZEALL;
        break;
      default:
        break;
    }
    cursors_[i] = SDL_CreateSystemCursor(sc);
  }
  if (cursors_[i]) SDL_SetCursor(static_cast<SDL_Cursor*>(cursors_[i]));
}

void Window::handle(const void* p) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(p);
  SceneTree& t = SceneTree::get();
  auto mods = [](InputEvent& ev) {
    SDL_Keymod m = SDL_GetModState();
    ev.shift = m & KMOD_SHIFT;
    ev.ctrl = m & KMOD_CTRL;
    ev.alt = m & KMOD_ALT;
  };
  switch (e.type) {
    case SDL_QUIT:
      close_requested.emit();
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
          focused_ = false;
          focus_lost.emit();
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          focused_ = true;
          focus_gained.emit();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          t.set_window_size(size());
          size_changed.emit(size());
          show_all_ = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
          show_all_ = true;  // the screen lost what was shown: all of the picture again
          break;
        case SDL_WINDOWEVENT_CLOSE:
          close_requested.emit();
          break;
        default:
          break;
      }
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      resumed.emit();
      break;
    case SDL_MOUSEMOTION: {
      Vec2 pos = t.to_viewport({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
      InputEvent ev = InputEvent::mouse_motion(pos, pos - last_mouse_, buttons_);
      mods(ev);
      last_mouse_ = pos;
      t.input(ev);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      MouseButton b = map_button(e.button.button);
      if (b == MouseButton::None) break;
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      if (down)
        buttons_ |= button_bit(b);
      else
        buttons_ &= ~button_bit(b);
      Vec2 pos = t.to_viewport({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
      InputEvent ev = InputEvent::mouse_button(pos, b, down, buttons_);
      ev.double_click = down && e.button.clicks >= 2;
      mods(ev);
      t.input(ev);
      break;
    }
    case SDL_MOUSEWHEEL: {
      auto wheel = [&](MouseButton b, float f) {
        InputEvent ev = InputEvent::mouse_button(last_mouse_, b, true, buttons_ | button_bit(b));
        ev.wheel_factor = f;
        mods(ev);
        t.input(ev);
        InputEvent up = InputEvent::mouse_button(last_mouse_, b, false, buttons_);
        up.wheel_factor = f;
        t.input(up);
      };
      float y = e.wheel.preciseY, x = e.wheel.preciseX;
      if (y > 0) wheel(MouseButton::WheelUp, y);
      if (y < 0) wheel(MouseButton::WheelDown, -y);
      if (x > 0) wheel(MouseButton::WheelRight, x);
      if (x < 0) wheel(MouseButton::WheelLeft, -x);
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      InputEvent ev = InputEvent::key_event(map_key(e.key.keysym.sym), e.type == SDL_KEYDOWN, e.key.repeat != 0);
      mods(ev);
      t.input(ev);
      break;
    }
    case SDL_TEXTINPUT:
      t.input(InputEvent::text_event(e.text.text));
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      Vec2 s = t.viewport_size();
      InputEvent ev;
      ev.type = e.type == SDL_FINGERMOTION ? InputEvent::Type::TouchDrag : InputEvent::Type::Touch;
      ev.position = {e.tfinger.x * s.x, e.tfinger.y * s.y};
      ev.relative = {e.tfinger.dx * s.x, e.tfinger.dy * s.y};
      ev.pressed = e.type != SDL_FINGERUP;
      ev.finger = static_cast<int>(e.tfinger.fingerId);
      t.input(ev);
      break;
    }
    default:
      break;
  }
}

void Window::poll_events() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(&e);
  Vec2 s = size();
  SceneTree& t = SceneTree::get();
  if (s != t.window_size() || t.to_viewport(s) != t.viewport_size()) t.set_window_size(s);
}

void Window::push_mouse_motion(Vec2 pos) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = SDL_GetWindowID(W(win_));
  e.motion.x = static_cast<Sint32>(std::lround(pos.x));
  e.motion.y = static_cast<Sint32>(std::lround(pos.y));
  SDL_PushEvent(&e);
}

void Window::push_mouse_button(Vec2 pos, MouseButton b, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = SDL_GetWindowID(W(win_));
  e.button.button = b == MouseButton::Right ? SDL_BUTTON_RIGHT : b == MouseButton::Middle ? SDL_BUTTON_MIDDLE : SDL_BUTTON_LEFT;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = static_cast<Sint32>(std::lround(pos.x));
  e.button.y = static_cast<Sint32>(std::lround(pos.y));
  SDL_PushEvent(&e);
}

void Window::set_msaa(int samples) {
  msaa_ = samples >= 4 ? 4 : (samples >= 2 ? 2 : 0);
  if (!msaa_) msaa_target_.reset();
}

bool Window::partial_frames() const {
  return partial_available_ && partial_wanted_ && !size_unsure_;
}

void Window::set_partial_frames(bool on) {
  if (on == partial_wanted_) return;
  show_now();
  partial_wanted_ = on;
  diff_.forget();
  show_all_ = true;
}

void Window::invalidate() {
  diff_.forget();
  show_all_ = true;
}

void Window::render(const gfx::DrawList& dl, const gfx::Color& clear) {
  // The last frame goes to the window before this one draws over the picture it was copied from.
  show_now();
  Vec2 d = drawable_size();
  int w = static_cast<int>(d.x), h = static_cast<int>(d.y);
  renderer_->time = Loop::get().real_time();
  // A software renderer that draws frames in part draws the window single-sampled, asked for
  // samples or not: they would double or quadruple its work on every pixel for the few edges the
  // feathered shapes leave, and its multisampled scissor lets a sample through past each
  // rectangle's lower and left edges, so that a frame drawn in part would not match one drawn whole.
  // Without a window manager a full-screen window can be reported at the screen's size while the
  // X server keeps it at its own: frames are then swapped whole, which never copies past its edge.
  if (partial_available_ && d != checked_size_) {
    checked_size_ = d;
    int xw = 0, xh = 0;
    size_unsure_ = present::window_size(xw, xh) && (xw != w || xh != h);
  }
  if (partial_frames()) {
    // The software renderer makes the back buffer it keeps for the window again at the window's
    // size only when frames are swapped. After the window changes size, one swap (which shows the
    // picture already on screen once more) lets it take the new size before this frame draws at
    // that size; copying parts of a buffer of the old size would take rows from the wrong place,
    // and past its end the X server refuses the copy and the program ends.
    if (d != kept_size_) {
      if (kept_size_.x > 0 && kept_size_.y > 0) SDL_GL_SwapWindow(W(win_));
      kept_size_ = d;
      diff_.forget();
      show_all_ = true;
    }
    // What is not drawn again keeps the last frame's clear colour: a new one clears all of it.
    if (clear != last_clear_) diff_.forget();
    last_clear_ = clear;
    shown_ = renderer_->render_changes(dl, w, h, clear, diff_);
    return;
  }
  diff_.forget();
  shown_ = gfx::Region::everything();
  if (!msaa_) {
    renderer_->render(dl, w, h, clear);
    return;
  }
  if (!msaa_target_ || msaa_target_->msaa() != msaa_) msaa_target_ = renderer_->create_target(w, h, msaa_);
  msaa_target_->resize(w, h);
  renderer_->render_to(*msaa_target_, dl, clear);
  // The target holds the picture top row first; the window's framebuffer counts rows from the bottom.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, msaa_target_->resolve_framebuffer());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

namespace {
std::string g_pending_shot;
bool g_shot_ok = false;
}  // namespace

void Window::draw_frame(const gfx::Color& clear) {
  gfx::DrawList dl;
  SceneTree::get().draw(dl);
  renderer_->reset_stats();
  render(dl, clear);
  if (!g_pending_shot.empty()) {
    gfx::Image img = capture();
    g_shot_ok = !img.empty() && gfx::save_image(img, g_pending_shot);
    if (!g_shot_ok) log("[ventana] ", "no se pudo guardar la captura " + g_pending_shot);
    g_pending_shot.clear();
  }
  set_cursor(SceneTree::get().cursor_shape());
  present();
  SceneTree::get().frame_drawn.emit();
}

void Window::present() {
  if (partial_frames()) {
    // The back buffer is never swapped: it keeps the picture the next frame draws over.
    Vec2 d = drawable_size();
    int w = static_cast<int>(d.x), h = static_cast<int>(d.y);
    to_copy_.clear();
    to_copy_size_ = d;
    if (show_all_ || shown_.all) {
      to_copy_.push_back({0, 0, w, h});
    } else {
      // Each copy is a trip to the X server that costs about as much as copying 400 000 pixels
      // more (75 us a trip, 0.18 ns a pixel, measured on Xvfb): close rectangles go as one (what
      // lies between them is on screen already).
      for (const gfx::PixelRect& r : shown_.joined(400000)) to_copy_.push_back({r.x0, h - r.y1, r.x1, h - r.y0});
    }
    show_all_ = false;
    shown_ = gfx::Region::nothing();
    // A copy waits until the software renderer's threads have drawn all of the frame. Sent to them
    // now, they draw it while the next frame is stepped and recorded, and the copy that render
    // makes then waits for little or nothing. Only in a run of frames that each draw something: a
    // frame after a still one is copied now, so that the still frames that usually follow such a
    // frame (a press, a step of a slow clock) do not take its copy. Under a frame cap the frame is
    // copied now too: the wait for the cap follows, and showing the frame after it would show it
    // later.
    glFlush();
    const bool drew = !to_copy_.empty();
    if (max_fps_ > 0 || !drew_last_) show_now();
    drew_last_ = drew;
  } else {
    SDL_GL_SwapWindow(W(win_));
  }
  // In the browser the page's animation frames pace the loop (run_main_loop); waiting here would
  // only stall the page.
  if (max_fps_ > 0 && !features::has("web")) {
    double frame = 1.0 / max_fps_;
    double now = ticks_ms() / 1000.0;
    double wait = last_present_ + frame - now;
    if (wait > 0) SDL_Delay(static_cast<Uint32>(wait * 1000));
    last_present_ = std::max(now, last_present_ + frame);
  }
}

void Window::show_now() {
  if (to_copy_.empty()) return;
  // After a change of size the next frame is shown whole (render).
  if (drawable_size() == to_copy_size_)
    for (const gfx::PixelRect& r : to_copy_) present::copy_to_window(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
  to_copy_.clear();
}

gfx::Image Window::capture() {
  Vec2 d = drawable_size();
  glFinish();
  return renderer_->read_pixels(0, 0, static_cast<int>(d.x), static_cast<int>(d.y), static_cast<int>(d.y));
}

bool Window::save_screenshot(const std::string& path, const gfx::Color& clear) {
  g_pending_shot = path;
  g_shot_ok = false;
  draw_frame(clear);
  return g_shot_ok;
}

#ifndef __EMSCRIPTEN__  // the browser's frame loop is in window_web.cpp
int run_main_loop(Window* w, const MainLoopOptions& o) {
  Loop& L = Loop::get();
  ScopedConnection close;
  if (w)
    close = w->close_requested.connect([&] {
      if (o.on_close)
        o.on_close();
      else
        L.quit(0);
    });
  while (!L.quit_requested()) {
    if (w) {
      w->poll_events();
      L.step();
      if (L.quit_requested()) break;
      w->draw_frame(o.clear);
    } else {
      std::uint64_t t0 = ticks_ms();
      L.step();
      int fps = o.headless_fps > 0 ? o.headless_fps : 60;
      std::uint64_t spent = ticks_ms() - t0, frame = 1000 / static_cast<std::uint64_t>(fps);
      if (spent < frame) std::this_thread::sleep_for(std::chrono::milliseconds(frame - spent));
    }
  }
  return L.exit_code();
}
#endif

bool save_screenshot(const std::string& path) {
  Window* w = Window::current();
  return w && w->save_screenshot(path);
}

namespace os {

void set_clipboard(const std::string& text) {
  g_fallback_clipboard = text;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetClipboardText(text.c_str());
}

std::string clipboard() {
  if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_HasClipboardText()) {
    char* t = SDL_GetClipboardText();
    std::string out = t ? t : "";
    SDL_free(t);
    return out;
  }
  return g_fallback_clipboard;
}

namespace {
std::function<bool(const std::string&)>& open_handler() {
  static std::function<bool(const std::string&)> h;
  return h;
}
bool open_address(const std::string& url) {
  if (auto& h = open_handler()) return h(url);
  return SDL_OpenURL(url.c_str()) == 0;
}
}  // namespace

void set_open_handler(std::function<bool(const std::string& url)> handler) {
  open_handler() = std::move(handler);
}

bool open_url(const std::string& url) {
  // Only web and mail addresses: never hand the shell or the browser anything else.
  if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0 && url.rfind("mailto:", 0) != 0) return false;
  return open_address(url);
}

bool open_folder(const std::string& path) {
  if (path.empty() || path[0] != '/' || features::has("web")) return false;  // a page has no file manager
  std::string url = "file://";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      url += static_cast<char>(c);
    } else {
      static const char* hex = "0123456789ABCDEF";
      url += '%';
      url += hex[c >> 4];
      url += hex[c & 15];
    }
  }
  return open_address(url);
}

namespace {
std::string home() {
  auto h = env("HOME");
  return h ? *h : std::string("/tmp");
}
// Reads XDG_<KEY>_DIR from user-dirs.dirs ("$HOME/Imágenes").
std::string xdg_dir(const std::string& key, const std::string& fallback) {
  auto cfg = env("XDG_CONFIG_HOME");
  std::ifstream in((cfg ? *cfg : home() + "/.config") + "/user-dirs.dirs");
  std::string line, want = "XDG_" + key + "_DIR=";
  while (std::getline(in, line)) {
    if (line.rfind(want, 0) != 0) continue;
    std::string v = line.substr(want.size());
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    if (v.rfind("$HOME", 0) == 0) v = home() + v.substr(5);
    if (!v.empty() && paths::exists(v)) return v;
  }
  std::string f = home() + "/" + fallback;
  return paths::exists(f) ? f : std::string();
}
}  // namespace

std::string pictures_dir() {
  return xdg_dir("PICTURES", "Pictures");
}
std::string desktop_dir() {
  return xdg_dir("DESKTOP", "Desktop");
}

namespace {
std::function<void(int)>& vibrate_handler() {
  static std::function<void(int)> h;
  return h;
}
}  // namespace

void vibrate(int ms) {
  if (auto& h = vibrate_handler()) h(ms);
}
void set_vibrate_handler(std::function<void(int)> handler) { vibrate_handler() = std::move(handler); }

namespace {
struct Download {
  std::string name, mime, bytes;
};
std::optional<Download>& kept_download() {
  static std::optional<Download> d;
  return d;
}
}  // namespace

bool offer_download(const std::string& file_name, std::string_view bytes, const std::string& mime) {
  if (page::available()) return page::download(file_name, bytes, mime);  // the web build
  kept_download() = Download{file_name, mime, std::string(bytes)};
  return true;
}

std::optional<std::string> last_download(std::string* file_name, std::string* mime) {
  auto& d = kept_download();
  if (!d) return std::nullopt;
  if (file_name) *file_name = d->name;
  if (mime) *mime = d->mime;
  return d->bytes;
}

}  // namespace os

}  // namespace platform::ui

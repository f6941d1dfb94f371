// The client started as a player starts it, with the update check off ("--sin-actualizar"), on a
// private Xvfb at 1600 x 900 (Mesa's software renderer): the time from starting the process to the
// main menu's first frame on screen, over several starts with a fresh per-user folder each.
//
// Prints boot_to_menu_ms (the median start), boot_to_menu_max_ms (the slowest) and starts (how
// many were measured). Goal: boot_to_menu_ms at most 1,500.
//
// Then, in this process on a private Xvfb of its own, the desktop hub's frames: hub_frame_p50_ms,
// hub_frame_p99_ms, hub_present_floor_ms (a bare clear and present at the same size, measured in
// blocks interleaved with the hub's so that both see the same load), hub_over_floor (p50 / floor)
// and hub_p99_over_floor. Goal: hub_over_floor at most 2.5. LMR_BENCH_SHOT=<file.png> keeps a
// picture of the hub as measured.
//
// Then the menu's own table layout (--menu_viejo) with the showcase table and the slides running:
// menu_frame_p50_ms, menu_frame_p99_ms, present_floor_ms (its own interleaved floor) and
// frame_over_floor (p50 over that floor). Goal: frame_over_floor at most 2.5.
//
// For both, how much of the window the measured frames drew again: hub_/menu_redrawn_share (the
// mean part of the window), hub_/menu_frames_partial_share (the part of the frames drawn in part)
// and hub_/menu_partial_redrawn_share (the mean part those drew). LMR_BENCH_LISTA=1 lists on the
// error output, for each, what the parts drawn again lay on (see Redibujo).
// hub_/menu_gl_passes_per_frame is the mean count of a measured frame's pictures finished for
// another draw of the frame to read (see RenderStats::passes). LMR_BENCH_TIEMPOS=1 prints each
// measured frame: its time, the part of the window it drew again, its passes and what it lay on.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "menus/escenas.h"
#include "menus/main_menu.h"
#include "menus/menu_hub.h"
#include "menus/servicios.h"
#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/core/loop.h"
#include "platform/core/options.h"
#include "platform/core/paths.h"
#include "platform/ui/tree.h"
#include "platform/ui/virtual_display.h"
#include "platform/ui/window.h"
#include "player_data/cuenta.h"
#include "player_data/notificaciones.h"
#include "player_data/perfil.h"
#include "proceso.h"
#include "red/cliente.h"
#include "red/version.h"

namespace fs = std::filesystem;
using clk = std::chrono::steady_clock;

namespace {

double ms_desde(clk::time_point t0) { return std::chrono::duration<double, std::milli>(clk::now() - t0).count(); }

// How much of the window the measured frames drew again: the mean part of the window, the part of
// the frames drawn whole, and among the frames drawn in part the mean part they drew.
// With LMR_BENCH_LISTA set, each part a frame drew again is named after the deepest visible control
// holding its middle, and the names are listed at the end (frames and pixels, most pixels first).
struct Redibujo {
  double parte = 0, parte_parciales = 0;
  int cuadros = 0, enteros = 0;
  long pases = 0;  // passes another draw of the frame waited on (RenderStats::passes)
  std::map<std::string, std::pair<int, long long>> lista;
  double ultimo_parte = 0;
  long ultimo_pases = 0;
  std::string ultimo;  // what the last frame counted lay on, for LMR_BENCH_TIEMPOS
  static const platform::ui::Control* hondo(const platform::ui::Control& c, platform::gfx::Vec2 p) {
    for (int i = c.child_count() - 1; i >= 0; --i)
      if (auto* k = dynamic_cast<const platform::ui::Control*>(c.child(i)))
        if (k->is_visible_in_tree() && k->global_rect().has_point(p))
          if (auto* d = hondo(*k, p)) return d;
    return &c;
  }
  void listar(const platform::ui::Window& win) {
    ultimo.clear();
    if (!std::getenv("LMR_BENCH_LISTA") && !std::getenv("LMR_BENCH_TIEMPOS")) return;
    const auto& r = win.last_drawn();
    if (r.all) {
      ++lista["(all)"].first;
      ultimo = "(all)";
      return;
    }
    std::map<std::string, long long> este;
    for (const auto& q : r.rects) {
      platform::gfx::Vec2 m{(q.x0 + q.x1) * 0.5f, (q.y0 + q.y1) * 0.5f};
      const auto* c = hondo(platform::ui::tree().root(), m);
      std::string n = c->name;
      for (const auto* p = c->parent(); p && n.size() < 60; p = p->parent()) n = p->name + "/" + n;
      este[n] += q.area();
    }
    for (auto& [n, a] : este) {
      ++lista[n].first;
      lista[n].second += a;
      ultimo += " " + n.substr(n.rfind('/') + 1) + ":" + std::to_string(a);
    }
  }
  void contar(platform::ui::Window& win) {
    listar(win);
    auto t = win.size();
    int w = static_cast<int>(t.x), h = static_cast<int>(t.y);
    double p = static_cast<double>(win.last_drawn().area(w, h)) / (static_cast<double>(w) * h);
    bool entero = win.last_drawn().all;
    ++cuadros;
    pases += win.renderer().stats().passes;
    ultimo_parte = p;
    ultimo_pases = win.renderer().stats().passes;
    parte += p;
    if (entero) ++enteros;
    else parte_parciales += p;
  }
  void tiempo(const char* quien, std::size_t i, double ms) const {
    if (std::getenv("LMR_BENCH_TIEMPOS"))
      std::printf("%s_time %zu %.3f %.3f %ld%s\n", quien, i, ms, ultimo_parte, ultimo_pases, ultimo.c_str());
  }
  void imprimir(const char* prefijo) const {
    int parciales = cuadros - enteros;
    std::printf("%sredrawn_share: %.3f\n", prefijo, cuadros ? parte / cuadros : 0);
    std::printf("%sframes_partial_share: %.3f\n", prefijo, cuadros ? double(parciales) / cuadros : 0);
    std::printf("%spartial_redrawn_share: %.3f\n", prefijo, parciales ? parte_parciales / parciales : 0);
    std::printf("%sgl_passes_per_frame: %.2f\n", prefijo, cuadros ? double(pases) / cuadros : 0);
    std::vector<std::pair<std::string, std::pair<int, long long>>> v(lista.begin(), lista.end());
    std::sort(v.begin(), v.end(), [](auto& a, auto& b) { return a.second.second > b.second.second; });
    for (auto& [n, x] : v) std::fprintf(stderr, "%s %5d frames %9lld px  %s\n", prefijo, x.first, x.second, n.c_str());
  }
};

// One frame of the tree as the program draws it: events, a loop step, drawing, present. Milliseconds.
double cuadro_arbol(platform::ui::Window& win, const platform::gfx::Color& fondo, Redibujo* r = nullptr) {
  auto t0 = clk::now();
  win.poll_events();
  platform::Loop::get().step(1.0 / 60.0);
  platform::gfx::DrawList dl;
  platform::ui::tree().draw(dl);
  win.renderer().reset_stats();
  win.render(dl, fondo);
  if (r) r->contar(win);
  win.present();
  return ms_desde(t0);
}

// The floor: a bare clear and present of the whole window. Milliseconds.
double cuadro_vacio(platform::ui::Window& win, const platform::gfx::Color& fondo) {
  auto t0 = clk::now();
  win.poll_events();
  platform::gfx::DrawList dl;
  win.invalidate();  // all of the window, as a frame drawn whole
  win.render(dl, fondo);
  win.present();
  return ms_desde(t0);
}

// The bare clears leave the window without the screen's picture, so the next frame of the screen
// draws all of it again, which a player's frames never do: that frame is drawn and not measured.
template <typename F>
void cuadro_despues_del_suelo(F& cuadro, Redibujo*& contar) {
  Redibujo* c = contar;
  contar = nullptr;
  cuadro();
  contar = c;
}

double percentil(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}


// The desktop hub over the main menu at 1600 x 900 with unread entries, the carousel turning and a
// toast always on screen, in blocks interleaved with bare clears and presents at the same size.
bool medir_hub() {
  using namespace platform;
  fs::path datos = fs::temp_directory_path() / ("lmr_bench_hub_" + std::to_string(::getpid()));
  fs::remove_all(datos);
  fs::create_directories(datos);
  paths::set_user_dir(datos.string());
  if (!paths::exists(paths::res("assets/fonts/albert-sans-wght.woff2"))) paths::set_resource_root(LMR_SOURCE_ROOT);
  set_log_quiet(true);
  auto vw = ui::open_virtual_window(1600, 900);
  if (!vw.window) {
    std::fprintf(stderr, "no window for the hub: %s\n", vw.error.c_str());
    return false;
  }
  auto& win = *vw.window;
  audio::init(audio::Backend::Silent);
  Loop::get().set_manual_clock(true);
  ui::tree().set_viewport_size(win.size());
  Cuenta::fijar_api("http://127.0.0.1:9/api");  // no accounts service: its requests fail at once
  Perfil::cargar();
  Perfil::datos()["version_vista"] = std::string(red::version::MOSTRAR);
  Perfil::datos()["auras"] = 12500;
  for (int i = 0; i < 6; ++i)
    Notificaciones::agregar("carta_" + std::to_string(i), "carta", "Carta nueva en tu colección", "Kael");
  menus::registrar_escenas();
  menus::registrar_hub();
  ui::tree().change_scene_to(menus::ESCENA_MENU);

  const gfx::Color fondo(0.035f, 0.043f, 0.086f, 1);
  int n = 0;
  Redibujo redibujo;
  Redibujo* contar = nullptr;  // counted once warm
  auto cuadro = [&] {
    if (n++ % 150 == 0)  // a new entry every 2.5 s: a toast is always entering, up or leaving
      Notificaciones::agregar("chat_" + std::to_string(n), "chat", "Mensaje de Beto", "¿Una partida?");
    return cuadro_arbol(win, fondo, contar);
  };
  auto vacio = [&] { return cuadro_vacio(win, fondo); };
  for (int i = 0; i < 90; ++i) cuadro();  // warm: glyphs, pictures, shaders, the first toast
  contar = &redibujo;
  std::vector<double> hub, suelo;
  for (int b = 0; b < 12; ++b) {
    for (int i = 0; i < 40; ++i) suelo.push_back(vacio());
    cuadro_despues_del_suelo(cuadro, contar);
    for (int i = 0; i < 40; ++i) {
      hub.push_back(cuadro());
      redibujo.tiempo("hub", hub.size() - 1, hub.back());
    }
  }
  if (const char* shot = std::getenv("LMR_BENCH_SHOT")) win.save_screenshot(shot);
  double piso = percentil(suelo, 0.5), p50 = percentil(hub, 0.5), p99 = percentil(hub, 0.99);
  std::printf("hub_frame_p50_ms: %.3f\n", p50);
  std::printf("hub_frame_p99_ms: %.3f\n", p99);
  std::printf("hub_present_floor_ms: %.3f\n", piso);
  std::printf("hub_over_floor: %.3f\n", piso > 0 ? p50 / piso : 0);
  std::printf("hub_p99_over_floor: %.3f\n", piso > 0 ? p99 / piso : 0);
  redibujo.imprimir("hub_");
  ui::SceneTree::reset();
  red::RedCliente::liberar();  // the menu's client node goes before the network it uses
  std::fflush(stdout);
  fs::remove_all(datos);
  return true;
}

// The menu's own table layout at 1600 x 900 (the showcase table, with the pointer moving over a card
// every block, and the slides turning), in blocks interleaved with bare clears and presents.
bool medir_menu() {
  using namespace platform;
  fs::path datos = fs::temp_directory_path() / ("lmr_bench_menu_mesa_" + std::to_string(::getpid()));
  fs::remove_all(datos);
  fs::create_directories(datos);
  paths::set_user_dir(datos.string());
  auto vw = ui::open_virtual_window(1600, 900);
  if (!vw.window) {
    std::fprintf(stderr, "no window for the menu: %s\n", vw.error.c_str());
    return false;
  }
  auto& win = *vw.window;
  Loop::get().set_manual_clock(true);
  ui::tree().set_viewport_size(win.size());
  options::set({"--menu_viejo", "--sin-actualizar"});
  ui::tree().change_scene_to(menus::ESCENA_MENU);
  const gfx::Color fondo(0, 0, 0, 1);
  Redibujo redibujo;
  Redibujo* contar = nullptr;  // counted past the entrance
  auto cuadro = [&] { return cuadro_arbol(win, fondo, contar); };
  auto vacio = [&] { return cuadro_vacio(win, fondo); };
  for (int i = 0; i < 180; ++i) cuadro();  // past the entrance
  contar = &redibujo;
  auto* menu = dynamic_cast<menus::MenuPrincipal*>(ui::tree().current_scene());
  std::vector<double> mesa, suelo;
  for (int b = 0; b < 12; ++b) {
    for (int i = 0; i < 25; ++i) suelo.push_back(vacio());
    cuadro_despues_del_suelo(cuadro, contar);
    if (menu && menu->mesa3d) {
      ui::InputEvent e;
      e.type = ui::InputEvent::Type::MouseMotion;
      gfx::Rect r = menu->mesa3d->global_rect();
      e.position = r.pos + gfx::Vec2{r.size.x * (0.15f + 0.06f * static_cast<float>(b)), r.size.y * 0.5f};
      ui::tree().input(e);
    }
    for (int i = 0; i < 25; ++i) {
      mesa.push_back(cuadro());
      redibujo.tiempo("menu", mesa.size() - 1, mesa.back());
    }
  }
  double piso = percentil(suelo, 0.5), p50 = percentil(mesa, 0.5), p99 = percentil(mesa, 0.99);
  std::printf("menu_frame_p50_ms: %.3f\n", p50);
  std::printf("menu_frame_p99_ms: %.3f\n", p99);
  std::printf("present_floor_ms: %.3f\n", piso);
  std::printf("frame_over_floor: %.3f\n", piso > 0 ? p50 / piso : 0);
  redibujo.imprimir("menu_");
  ui::SceneTree::reset();
  red::RedCliente::liberar();
  std::fflush(stdout);
  fs::remove_all(datos);
  return true;
}

}  // namespace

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
    std::string l;
    clk::time_point t1;
    {
      pruebas::Proceso p(LMR_LUMAREST, {"--sin-actualizar"},
                         {"LUMAREST_DATOS=" + datos.string(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"});
      l = p.esperar_linea([](const std::string& x) { return x.rfind("[menú] primer cuadro", 0) == 0; }, 60);
      t1 = clk::now();
    }  // the program is stopped before its folder is removed: it may still be writing its profile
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
  std::fflush(stdout);
  display.reset();
  bool ok = medir_hub();
  return ok && medir_menu() ? 0 : 1;
}

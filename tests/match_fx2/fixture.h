// The match screen's test fixture (a fresh tree under the manual clock, a private user folder,
// empty caches, the real catalogue) with the effects library's caches emptied too, and an effects
// layer that is on (or off) at will.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../match/fixture.h"
#include "match/capas.h"
#include "match/main_screen.h"
#include "match_fx/instalar.h"
#include "match_fx/vfx_ideal.h"
#include "platform/core/rng.h"

namespace fx2 {

namespace fs = std::filesystem;
namespace gfx = platform::gfx;
namespace ui = platform::ui;
using gfx::Color;
using gfx::Rect;
using gfx::Vec2;

// An effects layer whose gates the test sets, and which records the shader squares asked of it.
class CapaPrueba : public match::CapaEfectos {
 public:
  bool encendida = true;
  double factor = 1.0;
  bool on() const override { return encendida && is_inside_tree(); }
  double dk() const override { return factor; }
  struct Cuadro {
    std::string que;
    Vec2 pos;
    Color col;
    float medida;
    double dur;
  };
  std::vector<Cuadro> cuadros;
  void anillo(Vec2 pos, Color col, float radio, double dur, float, ui::Control*) override {
    cuadros.push_back({"anillo", pos, col, radio, dur});
  }
  void destello(Vec2 pos, Color col, float lado, double dur, ui::Control*, float, float) override {
    cuadros.push_back({"destello", pos, col, lado, dur});
  }
  struct Anillo {
    Vec2 c;
    Color col;
    float r0, r1, dur, w;
  };
  std::vector<Anillo> anillos;
  void ring(Vec2 c, Color col, float r0, float r1, float dur, float w) override {
    anillos.push_back({c, col, r0, r1, dur, w});
  }
  int rafagas = 0;
  ui::Control* burst(Vec2, Color, int, float, float, const match::OpcionesBurst&) override {
    ++rafagas;
    return nullptr;
  }
  int temblores = 0;
  void shake(float, float) override { ++temblores; }
  struct Anuncio {
    std::string titulo, sub;
    Color col;
    float cy;
    double dur;
  };
  std::vector<Anuncio> anuncios;
  platform::Task<void> anuncio_central(ui::Control&, std::string titulo, std::string sub, Color col, float cy,
                                       double dur) override {
    anuncios.push_back({titulo, sub, col, cy, dur});
    co_await platform::loop().seconds(dur * dk());
  }
};

// A match screen that builds its table but starts no mode.
class Quieta : public match::Main {
 public:
  void ready() override { preparar(); }
};

class Fx2Test : public MesaTest {
 protected:
  void SetUp() override {
    unsetenv("VFX_ANTIGUO");
    MesaTest::SetUp();
    vfx_ideal::olvidar_para_pruebas();
  }
  void TearDown() override {
    unsetenv("VFX_ANTIGUO");
    platform::features::clear_forced();
    MesaTest::TearDown();
    match::fabricas() = {};
    vfx_ideal::olvidar_para_pruebas();
  }
  static void segundos(double s, double dt = 1.0 / 60.0) {
    frame(int(s / dt + 0.5), dt);
  }
  // A match screen with this folder's layers (and the test's effects layer when asked).
  template <typename T = Quieta>
  T& pantalla(bool con_efectos = true) {
    match_fx::instalar();
    if (con_efectos) match::fabricas().efectos = [] { return std::make_unique<CapaPrueba>(); };
    auto& m = ui::tree().root().add<T>();
    frame(2);
    return m;
  }
  // Presses and releases the left button at a point of the screen.
  static void clic(Vec2 p) {
    ui::tree().input(ui::InputEvent::mouse_motion(p));
    ui::tree().input(ui::InputEvent::mouse_button(p, ui::MouseButton::Left, true));
    ui::tree().input(ui::InputEvent::mouse_button(p, ui::MouseButton::Left, false));
  }
  static void clic(const ui::Control& c) { clic(c.global_rect().center()); }
  // The first descendant of n with that name and type.
  template <typename T>
  static T* buscar(ui::Node& n, const std::string& nombre) {
    for (T* t : todos<T>(n))
      if (t->name == nombre) return t;
    return nullptr;
  }
  CapaPrueba& capa() {
    auto& c = ui::SceneTree::get().root().add<CapaPrueba>();
    c.set_size({1600, 900});
    return c;
  }
  // A private resource root with the real data and shaders, and the given files (path -> bytes).
  void raiz_con(const std::vector<std::pair<std::string, std::string>>& archivos) {
    fs::path r = base_ / "res";
    fs::create_directories(r);
    for (const char* d : {"shaders", "data"})
      if (!fs::exists(r / d)) fs::create_directory_symlink(fs::path(LMR_SOURCE_ROOT) / d, r / d);
    for (auto& [rel, bytes] : archivos) {
      fs::path p = r / rel;
      fs::create_directories(p.parent_path());
      std::ofstream(p, std::ios::binary) << bytes;
    }
    platform::paths::set_resource_root(r.string());
    olvidar();
    vfx_ideal::olvidar_para_pruebas();
  }
  static std::string webp(int w, int h) {
    return gfx::encode_webp(gfx::Image(w, h, Color(0.9f, 0.5f, 0.2f)), 100.f, true);
  }
  // Every descendant of n of type T.
  template <typename T>
  static std::vector<T*> todos(ui::Node& n) {
    std::vector<T*> v;
    for (auto& c : n.children()) {
      if (c->is_queued_for_deletion()) continue;
      if (auto* t = dynamic_cast<T*>(c.get())) v.push_back(t);
      auto sub = todos<T>(*c);
      v.insert(v.end(), sub.begin(), sub.end());
    }
    return v;
  }
};

}  // namespace fx2

// A fresh process for the start-up screens: a private per-user folder, the real resources, no
// mounted packages, a headless node tree under the manual clock, no registered screens, and the
// process-wide state of the player data and the phone notice forgotten. Frames step the loop and
// give the network a moment of real time, so that loopback servers and HTTP transfers progress.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "match/entrega.h"
#include "menus/aviso_apk.h"
#include "menus/escenas.h"
#include "menus/pantallas.h"
#include "menus/servicios.h"
#include "platform/core/log.h"
#include "platform/core/loop.h"
#include "platform/core/options.h"
#include "platform/core/paths.h"
#include "platform/gfx/damage.h"
#include "platform/gfx/texture.h"
#include "platform/ui/tree.h"
#include "platform/ui/window.h"
#include "player_data/ajustes.h"
#include "player_data/calif.h"
#include "player_data/cuenta.h"
#include "player_data/misiones.h"
#include "player_data/perfil.h"
#include "player_data/torres.h"
#include "red/cliente.h"

namespace fs = std::filesystem;

class MenusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int n = 0;
    base_ = fs::temp_directory_path() / ("lmr_menus_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
    fs::remove_all(base_);
    fs::create_directories(base_ / "user");
    platform::paths::set_user_dir((base_ / "user").string());
    platform::paths::set_resource_root(LMR_SOURCE_ROOT);
    platform::paths::clear_overlays();
    platform::set_log_quiet(true);
    registros_.clear();
    platform::set_log_sink([this](std::string_view l) { registros_.emplace_back(l); });
    platform::options::set({});
    platform::features::clear_forced();
    platform::features::force("headless", true);
    olvidar();
    Cuenta::fijar_api("http://127.0.0.1:9/api");  // nothing listens there: every call fails at once
    platform::Loop::get().reset();
    platform::Loop::get().set_manual_clock(true);
    platform::ui::SceneTree::reset();
    platform::ui::SceneTree::get().set_viewport_size({1600, 900});
    platform::ui::os::set_open_handler([this](const std::string& url) {
      abiertas_.push_back(url);
      return true;
    });
    menus::registrar_escenas();
    platform::ui::register_scene("pruebas/siguiente", [] {
      ++siguientes_;
      return std::make_unique<platform::ui::Control>("Siguiente");
    });
    menus::base_descargas().clear();
    menus::servidor_juego().clear();
  }
  void TearDown() override {
    platform::ui::SceneTree::reset();
    platform::Loop::get().reset();
    red::RedCliente::liberar();
    olvidar();
    platform::ui::os::set_open_handler(nullptr);
    platform::set_log_sink(nullptr);
    platform::options::set({});
    platform::features::clear_forced();
    platform::paths::clear_overlays();
    fs::remove_all(base_);
  }
  static void olvidar() {
    Perfil::reiniciar_para_pruebas();
    Ajustes::reiniciar_para_pruebas();
    Cuenta::reiniciar_para_pruebas();
    Calif::reiniciar_para_pruebas();
    Misiones::reiniciar_para_pruebas();
    Torres::reiniciar_para_pruebas();
    AvisoApk::reiniciar_para_pruebas();
    menus::olvidar_pantallas();
    MainMenu::chosen_deck.clear();
    MainMenu::tutorial_mode = MainMenu::modo_red = MainMenu::abrir_red = MainMenu::abrir_torres = false;
    MainMenu::rival_deck = platform::Json();
    MainMenu::rival_nombre.clear();
    MainMenu::red_origen = "casual";
    red::cliente::online = platform::Json::object();
    platform::gfx::texture_cache::clear();
  }
  // One frame of 1/60 s, with a moment for the network.
  static void frame(int n = 1) {
    for (int i = 0; i < n; ++i) {
      platform::Loop::get().step(1.0 / 60.0);
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  }
  // Frames until cond holds or `segundos` of wall-clock time pass; whether it held. Loop time
  // runs far faster than the clock here, while network time-outs follow the clock.
  static bool hasta(const std::function<bool()>& cond, double segundos = 20) {
    auto fin = std::chrono::steady_clock::now() + std::chrono::duration<double>(segundos);
    while (!cond()) {
      if (std::chrono::steady_clock::now() > fin) return false;
      frame();
    }
    return true;
  }
  // Frames for `segundos` of loop time.
  static void durante(double segundos) {
    int n = static_cast<int>(segundos * 60.0 + 0.5);
    frame(n);
  }
  static double ahora() { return platform::Loop::get().real_time(); }
  // Over `cuadros` frames of the current screen at w x h, what keeps a frame from being drawn in
  // part: a command drawing on the window itself, or a piece covering the whole window that is new
  // from one frame to the next (a time-driven shader or a moving picture under everything).
  static std::vector<std::string> cambios_de_ventana_entera(int cuadros, int w = 1600, int h = 900) {
    std::vector<std::string> fallos;
    platform::gfx::FrameDiff diff;
    platform::gfx::FrameDiff::Inputs in;
    in.stamp = [](const platform::gfx::Texture& t) { return t.revision(); };
    std::vector<std::uint64_t> antes;
    for (int i = 0; i < cuadros; ++i) {
      frame();
      platform::gfx::DrawList dl;
      platform::ui::tree().draw(dl);
      for (const auto& c : dl.commands())
        if (c.callback && !c.offscreen && !c.pass) fallos.push_back("a callback draws on the window");
      in.time = ahora();
      diff.compare(dl, w, h, in);
      std::vector<std::uint64_t> estas;
      for (const auto& e : diff.elements()) {
        if (dl.commands()[e.command].pass) continue;
        if (e.bounds.x0 > 0 || e.bounds.y0 > 0 || e.bounds.x1 < w || e.bounds.y1 < h) continue;
        estas.push_back(e.hash);
        if (i > 0 && std::find(antes.begin(), antes.end(), e.hash) == antes.end())
          fallos.push_back("frame " + std::to_string(i) + ": a new piece over the whole window (command " +
                           std::to_string(e.command) + (dl.commands()[e.command].material ? ", with a material)" : ")"));
      }
      antes = std::move(estas);
    }
    return fallos;
  }
  bool registro_con(std::string_view trozo) const {
    for (auto& l : registros_)
      if (l.find(trozo) != std::string::npos) return true;
    return false;
  }
  std::string usuario(const std::string& rel) const { return (base_ / "user" / rel).string(); }

  fs::path base_;
  static inline int siguientes_ = 0;  // scenes handed over to so far
  std::vector<std::string> registros_;
  std::vector<std::string> abiertas_;
};

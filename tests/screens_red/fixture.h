// The online screens headless: a fresh node tree under the manual clock, a private per-user folder,
// the packaged resources, the match scene registered as an empty scene, and a scripted game server
// of ours on a loopback port that records what the client sends and says what a test tells it to.
// Tests that need the real game server or the real accounts service start them in the process.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "match/entrega.h"
#include "platform/core/clock.h"
#include "platform/core/json.h"
#include "platform/core/log.h"
#include "platform/core/loop.h"
#include "platform/core/options.h"
#include "platform/core/paths.h"
#include "platform/gfx/texture.h"
#include "platform/net/net.h"
#include "platform/net/websocket.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/tree.h"
#include "player_data/ajustes.h"
#include "player_data/cuenta.h"
#include "player_data/perfil.h"
#include "player_data/ui/perfil_imagenes.h"
#include "red/cliente.h"
#include "ui_kit/recursos.h"

namespace pruebas_red {

namespace fs = std::filesystem;
using platform::Json;
namespace ui = platform::ui;

// A game server of the test's own: every connection it accepts is kept, every text it receives is
// parsed and recorded, and `decir` sends to the newest connection.
class Guion {
 public:
  Guion() {
    platform::net::WsLimits lim;
    lim.max_message = 4u << 20;
    EXPECT_TRUE(l_.listen(0, lim, "127.0.0.1"));
  }
  std::string url() const { return "ws://127.0.0.1:" + std::to_string(l_.port()); }
  void leer() {
    for (auto& w : l_.take_accepted()) socks_.push_back(std::move(w));
    for (auto& s : socks_)
      while (auto t = s->receive())
        if (auto j = platform::json::parse(*t)) recibidos.push_back(*j);
  }
  bool conectado() const { return !socks_.empty() && socks_.back()->open(); }
  void decir(const Json& m) {
    ASSERT_FALSE(socks_.empty());
    socks_.back()->send(platform::json::dump(m));
  }
  void cortar() {
    for (auto& s : socks_) s->close();
  }
  int cuantos(const std::string& t) const {
    int n = 0;
    for (auto& m : recibidos) n += platform::json::get_str(m, "t") == t;
    return n;
  }
  const Json* ultimo(const std::string& t) const {
    for (auto it = recibidos.rbegin(); it != recibidos.rend(); ++it)
      if (platform::json::get_str(*it, "t") == t) return &*it;
    return nullptr;
  }
  std::vector<Json> recibidos;

 private:
  platform::net::WsListener l_;
  std::vector<std::unique_ptr<platform::net::WebSocket>> socks_;
};

class PantallasRedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int n = 0;
    base_ = fs::temp_directory_path() / ("lmr_red_ui_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
    fs::remove_all(base_);
    fs::create_directories(base_ / "user");
    platform::paths::set_user_dir((base_ / "user").string());
    platform::paths::set_resource_root(LMR_SOURCE_ROOT);
    platform::set_log_quiet(true);
    platform::options::set({});
    platform::features::force("headless", true);
    platform::clock::set_fake_now(std::nullopt);
    olvidar();
    platform::Loop::get().reset();
    platform::Loop::get().set_manual_clock(true);
    ui::SceneTree::reset();
    ui::SceneTree::get().set_viewport_size({1600, 900});
    escenas_partida = 0;
    ui::register_scene("scenes/Main", [this] {
      ++escenas_partida;
      return std::make_unique<ui::Control>("PartidaFalsa");
    });
    // No fixed game server unless a test sets one.
    ::setenv("LUMAREST_SERVIDOR", "", 1);
    MainMenu::modo_red = MainMenu::espectador = MainMenu::red_clasif = MainMenu::red_torneo = false;
    MainMenu::rango_clasif = Json::object();
    MainMenu::rival_nombre.clear();
    MainMenu::red_mi_nombre.clear();
  }
  void TearDown() override {
    ui::SceneTree::reset();
    red::RedCliente::liberar();
    platform::Loop::get().reset();
    olvidar();
    ::unsetenv("LUMAREST_SERVIDOR");
    platform::features::clear_forced();
    platform::clock::set_fake_now(std::nullopt);
    fs::remove_all(base_);
  }
  static void olvidar() {
    Perfil::reiniciar_para_pruebas();
    Ajustes::reiniciar_para_pruebas();
    Cuenta::reiniciar_para_pruebas();
    PerfilUI::olvidar_para_pruebas();
    recursos::olvidar_para_pruebas();
    platform::gfx::texture_cache::clear();
  }
  // One frame: the loop, the network, and the scripted server's reading.
  void paso(double dt = 1.0 / 60.0) {
    platform::Loop::get().step(dt);
    platform::net::poll();
    if (guion) guion->leer();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  void pasos(int n, double dt = 1.0 / 60.0) {
    for (int i = 0; i < n; ++i) paso(dt);
  }
  // Frames until cond holds (false after `s` seconds of wall time).
  bool hasta(const std::function<bool()>& cond, double s = 10.0) {
    auto fin = std::chrono::steady_clock::now() + std::chrono::duration<double>(s);
    while (!cond()) {
      if (std::chrono::steady_clock::now() > fin) return false;
      paso();
    }
    return true;
  }
  template <typename T>
  T& abrir() {
    auto& t = ui::tree().root().add<T>();
    return t;
  }
  // The first button under n showing that text.
  static ui::Button* boton(ui::Node& n, const std::string& texto) {
    if (auto* b = dynamic_cast<ui::Button*>(&n); b && b->text() == texto && !b->is_queued_for_deletion()) return b;
    for (auto& c : n.children())
      if (auto* r = boton(*c, texto)) return r;
    return nullptr;
  }
  // Every live label text under n, in tree order.
  static void textos(ui::Node& n, std::vector<std::string>& out) {
    if (n.is_queued_for_deletion()) return;
    if (auto* l = dynamic_cast<ui::Label*>(&n)) out.push_back(l->text());
    for (auto& c : n.children()) textos(*c, out);
  }
  static bool muestra(ui::Node& n, const std::string& parte) {
    std::vector<std::string> t;
    textos(n, t);
    for (auto& s : t)
      if (s.find(parte) != std::string::npos) return true;
    return false;
  }
  // A message the server sent, as the client node receives it (queued unless of an unqueued type).
  void llega(const Json& m) {
    guion->decir(m);
    pasos(4);
  }
  // Signed in as that account (its token is never checked here); the accounts base is a closed port.
  void entrar_como(std::int64_t id, const std::string& nombre) {
    platform::json::write_file(platform::paths::user("cuenta.json"),
                               Json{{"token", "tok-" + std::to_string(id)}, {"cuenta", {{"id", id}, {"nombre", nombre}}}});
    Cuenta::reiniciar_para_pruebas();
    Cuenta::fijar_api("http://127.0.0.1:9");
  }
  void con_guion() {
    guion = std::make_unique<Guion>();
    Perfil::s("red_servidor", guion->url());
  }
  fs::path base_;
  std::unique_ptr<Guion> guion;
  int escenas_partida = 0;
};

}  // namespace pruebas_red

// The platform's own page for the browser tests: a window on WebGL 2 drawing shapes, text and an
// effect shader of shaders/, the user folder on IndexedDB, and, when the address names them, an
// HTTP request, a WebSocket echo, and a quick match against a bot on a real game server
// ("--servidor-red ws://..."), played to its "fin" by a plain seat. It reports on the console:
//   "PRUEBA WEB: <what> ok" or "PRUEBA WEB: <what> FALLO <why>" per check, then "PRUEBA WEB FIN".
#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/json.h"
#include "platform/core/log.h"
#include "platform/core/loop.h"
#include "platform/core/options.h"
#include "platform/core/page.h"
#include "platform/core/paths.h"
#include "platform/core/task.h"
#include "platform/fx/nodes.h"
#include "platform/fx/shaders.h"
#include "platform/gfx/glsl.h"
#include "platform/net/http.h"
#include "platform/net/net.h"
#include "platform/net/websocket.h"
#include "platform/ui/label.h"
#include "platform/ui/tree.h"
#include "platform/ui/window.h"

using namespace platform;
using platform::Json;

namespace {

void report(const std::string& what, bool ok, const std::string& why = "") {
  log("", "PRUEBA WEB: " + what + (ok ? " ok" : " FALLO " + why));
}

// Quadrants the test samples: gold top left, an additive ring of shaders/anillo top right, blue
// bottom left with a lit red box of a 3D view (sun with shadows, on a floor) in its middle, text
// bottom right.
class Escena : public ui::Control {
 public:
  Escena() : ui::Control("Escena") {
    set_anchors_preset(ui::Preset::FullRect);
    anillo_ = fx::material("anillo");
    gfx::Image blanco(4, 4);
    blanco.fill(gfx::Color(1, 1, 1, 1));
    blanco_ = gfx::Texture::from_image(std::move(blanco));  // the ring's shader reads uv of a texture
    auto& v = add<fx::View3DNode>(480, 270);
    v.set_anchors_preset(ui::Preset::BottomLeft);
    vista_ = &v;
    auto caja = std::make_shared<fx::Material3D>();
    caja->albedo = {0.9f, 0.15f, 0.1f, 1};
    auto suelo = std::make_shared<fx::Material3D>();
    suelo->albedo = {0.8f, 0.8f, 0.8f, 1};
    v.view.instances.push_back({fx::Mesh::box({1.4f, 1.4f, 1.4f}), caja, glm::mat4(1)});
    v.view.instances.push_back(
        {fx::Mesh::plane({8, 8}), suelo, glm::translate(glm::mat4(1), glm::vec3(0, -0.7f, 0))});
    v.view.sun.shadows = true;
    v.view.camera.position = {2.5f, 2.5f, 3.5f};
    auto& t = add<ui::Label>("Lumarest en el navegador");
    t.set_font_size(40);
    t.set_anchors_preset(ui::Preset::BottomRight, true, 24);
  }
  void draw(gfx::DrawList& dl) override {
    gfx::Vec2 s = size();
    vista_->set_position({s.x * 0.25f - 120, s.y * 0.75f - 67});
    vista_->set_size({240, 135});
    dl.rect({{0, 0}, s}, gfx::Color(0.03f, 0.02f, 0.05f, 1));
    dl.rect({{0, 0}, s * 0.5f}, gfx::Color(1.0f, 0.84f, 0.37f, 1));
    dl.rect({{0, s.y * 0.5f}, s * 0.5f}, gfx::Color(0.2f, 0.4f, 0.9f, 1));
    if (anillo_) {
      dl.push_material(anillo_);
      dl.texture_rect(blanco_, {{s.x * 0.5f, 0}, s * 0.5f});
      dl.push_material(nullptr);
    }
  }

 private:
  gfx::MaterialPtr anillo_;
  gfx::TexturePtr blanco_;
  fx::View3DNode* vista_ = nullptr;
};

// A plain seat's answer to a request of the room: the first hand card for an action (the room
// decides when it is not playable), the first option of a choice, no defence, no early attack.
Json responder(const Json& pide, const Json& mano) {
  std::string m = json::get_str(pide, "m");
  const Json& args = json::at(json::at(pide, "args"), "v");
  if (m == "choose_parity" || m == "choose_cycle") return true;
  if (m == "choose_yes_no") return false;
  if (m == "choose_veloz_attack") return -1;
  if (m == "choose_card") return args.is_array() && args.size() > 1 && args[1].is_array() && !args[1].empty()
                                     ? args[1][0]
                                     : Json();
  if (m == "choose_defenders") {
    Json l = Json::array();
    if (args.is_array() && !args.empty() && args[0].is_array())
      for (std::size_t i = 0; i < args[0].size(); ++i) l.push_back(nullptr);
    return l;
  }
  if (mano.is_array() && !mano.empty()) return Json{{"type", "play"}, {"card", mano[0]}};
  return Json{{"type", "pass"}};
}

// hola, buscar, then every request answered until the room sends "fin".
Task<void> partida_red(std::string url) {
  auto& L = Loop::get();
  auto ws = net::ws_connect(url);
  for (int i = 0; ws && ws->state() == net::WsState::Connecting && i < 600; ++i) co_await L.next_frame();
  if (!ws || !ws->open()) {
    report("servidor", false, ws ? ws->error() : "dirección mala");
    co_return;
  }
  ws->send(json::dump(Json{{"t", "hola"}, {"p", 2}, {"pl", "web:" + page::host_name()}, {"nombre", "Navegador"},
                           {"mazo", {{"nombre", "Alba"}, {"fijo", true}}}}));
  bool buscando = false, inicio = false;
  int pedidos = 0;
  Json mano = Json::array();
  double hasta = L.real_time() + 300;
  while (L.real_time() < hasta && ws->open()) {
    co_await L.next_frame();
    while (auto texto = ws->receive()) {
      auto m = json::parse(*texto);
      if (!m) continue;
      std::string t = json::get_str(*m, "t");
      if (!buscando && (t == "bienvenido" || t == "online")) {
        buscando = true;
        ws->send(R"({"t":"buscar"})");
      } else if (t == "inicio") {
        inicio = true;
        log("", "PRUEBA WEB: servidor inicio");
      } else if (t == "fx" && json::get_str(*m, "k") == "dialogo") {
        ws->send(R"({"t":"intro_listo"})");
      } else if (t == "estado") {
        const Json& jug = json::at(json::at(*m, "s"), "jug");
        if (jug.is_array() && !jug.empty()) mano = json::at(jug[0], "hand");
      } else if (t == "pide") {
        ++pedidos;
        ws->send(json::dump(Json{{"t", "resp"}, {"id", (*m)["id"]}, {"v", responder(*m, mano)}}));
      } else if (t == "fin") {
        report("servidor", inicio && pedidos > 0, "sin inicio o sin pedidos");
        log("", "PRUEBA WEB: servidor fin tras " + std::to_string(pedidos) + " pedidos");
        co_return;
      }
    }
  }
  report("servidor", false, ws->open() ? "sin fin a tiempo" : "conexión cerrada: " + ws->error());
}

Task<void> comprobar() {
  auto& L = Loop::get();
  co_await L.next_frame(3);
  report("webgl2", gfx::glsl::es_build() && features::has("web") && !features::has("desktop"));
  report("datos", paths::read_resource("data/cartas.json").has_value(), "sin data/cartas.json");
  // The user folder survives a reload: the first run writes, the next finds it.
  auto previa = paths::read_file(paths::user("prueba_web.txt"));
  report("carpeta", paths::write_atomic(paths::user("prueba_web.txt"), "visto"), paths::user_dir());
  log("", std::string("PRUEBA WEB: carpeta previa ") + (previa ? *previa : "ninguna"));
  report("pagina", page::run_script("window.lmrPruebaPagina = 1;") && !page::host_name().empty());
  // The page bridge the playmat picker uses: a page function that calls back with its arguments,
  // and does nothing once the program's side of the callback is gone.
  {
    std::vector<std::string> got;
    int calls = 0;
    page::run_script("window.lmrEco = function(cb) { window.lmrEcoCb = cb; cb('aGk=', 'image/png'); };");
    {
      page::Callback cb([&](const std::vector<std::string>& args) {
        got = args;
        ++calls;
      });
      page::call_with_callback("lmrEco", cb);
    }
    page::run_script("window.lmrEcoCb('otra', 'vez');");
    bool missing = !page::call_with_callback("noExiste", page::Callback([](const std::vector<std::string>&) {}));
    report("puente", calls == 1 && got == std::vector<std::string>{"aGk=", "image/png"} && missing,
           std::to_string(calls) + " llamadas");
  }

  if (auto url = options::value("--http"); !url.empty()) {
    net::HttpRequest rq;
    rq.url = url;
    auto r = co_await net::http_request(rq);
    report("http", r.ok && r.status == 200 && !r.body.empty(), r.error + " " + std::to_string(r.status));
  }
  if (auto url = options::value("--eco"); !url.empty()) {
    auto ws = net::ws_connect(url);
    for (int i = 0; ws && ws->state() == net::WsState::Connecting && i < 600; ++i) co_await L.next_frame();
    bool sent = ws && ws->open() && ws->send("hola navegador");
    std::string got;
    for (int i = 0; sent && got.empty() && i < 600; ++i) {
      co_await L.next_frame();
      if (auto m = ws->receive()) got = *m;
    }
    report("websocket", got == "hola navegador", ws ? ws->error() : "dirección mala");
  }
  if (auto url = options::value("--servidor-red"); !url.empty()) co_await partida_red(url);
  co_await L.next_frame(30);
  log("", "PRUEBA WEB FIN");
}

}  // namespace

int main(int argc, char** argv) {
  options::init(argc, argv);
  auto win = ui::Window::open();
  if (!win) {
    report("ventana", false, "sin WebGL 2");
    return 1;
  }
  net::Pump pump;
  ui::tree().change_scene([] { return std::make_unique<Escena>(); });
  auto tarea = comprobar();
  tarea.start();
  return ui::run_main_loop(win.get());
}

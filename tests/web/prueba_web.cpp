// The platform's own page for the browser tests: a window on WebGL 2 drawing shapes, text and an
// effect shader of shaders/, the user folder on IndexedDB, and, when the address names them, an
// HTTP request and a WebSocket echo. It reports on the console:
//   "PRUEBA WEB: <what> ok" or "PRUEBA WEB: <what> FALLO <why>" per check, then "PRUEBA WEB FIN".
#include <memory>
#include <string>

#include "platform/core/log.h"
#include "platform/core/loop.h"
#include "platform/core/options.h"
#include "platform/core/page.h"
#include "platform/core/paths.h"
#include "platform/core/task.h"
#include "platform/fx/shaders.h"
#include "platform/gfx/glsl.h"
#include "platform/net/http.h"
#include "platform/net/net.h"
#include "platform/net/websocket.h"
#include "platform/ui/label.h"
#include "platform/ui/tree.h"
#include "platform/ui/window.h"

using namespace platform;

namespace {

void report(const std::string& what, bool ok, const std::string& why = "") {
  log("", "PRUEBA WEB: " + what + (ok ? " ok" : " FALLO " + why));
}

// Quadrants the test samples: gold top left, an additive ring of shaders/anillo top right, blue
// bottom left, text bottom right.
class Escena : public ui::Control {
 public:
  Escena() : ui::Control("Escena") {
    set_anchors_preset(ui::Preset::FullRect);
    anillo_ = fx::material("anillo");
    gfx::Image blanco(4, 4);
    blanco.fill(gfx::Color(1, 1, 1, 1));
    blanco_ = gfx::Texture::from_image(std::move(blanco));  // the ring's shader reads uv of a texture
    auto& t = add<ui::Label>("Lumarest en el navegador");
    t.set_font_size(40);
    t.set_anchors_preset(ui::Preset::BottomRight, true, 24);
  }
  void draw(gfx::DrawList& dl) override {
    gfx::Vec2 s = size();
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
};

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

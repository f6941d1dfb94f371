// The start-up screens drawn under a private X server (Xvfb, Mesa): from the boot screen to the
// main menu, whose pixels are sampled, then a match against the computer started by synthetic
// mouse input on the menu; and the boot screen's own look while it checks. LMR_CAPTURAS=<folder>
// keeps the pictures.
#include <cstdlib>

#include "anfitrion.h"
#include "fixture.h"
#include "match/main_screen.h"
#include "menus/arranque.h"
#include "menus/main_menu.h"
#include "menus/pantalla_novedades.h"
#include "platform/gfx/image.h"
#include "platform/ui/virtual_display.h"

using namespace platform::ui;
using platform::gfx::Color;
using platform::gfx::Image;

namespace {

class MenuRender : public MenusTest {
 protected:
  static void SetUpTestSuite() {
    if (!VirtualDisplay::available()) return;
    ventana_ = new VirtualWindow(open_virtual_window(1600, 900));
  }
  static void TearDownTestSuite() {
    SceneTree::reset();
    delete ventana_;
    ventana_ = nullptr;
  }
  void SetUp() override {
    if (!VirtualDisplay::available()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(ventana_ && ventana_->window) << (ventana_ ? ventana_->error : "");
    MenusTest::SetUp();
    platform::features::force("headless", false);
    SceneTree::get().set_viewport_size(win().size());
  }
  static Window& win() { return *ventana_->window; }
  // One drawn frame.
  static void cuadro(double dt = 1.0 / 60.0) {
    win().poll_events();
    platform::Loop::get().step(dt);
    win().draw_frame();
  }
  static Image foto(const std::string& nombre) {
    cuadro();
    Image img = win().capture();
    if (const char* dir = std::getenv("LMR_CAPTURAS"))
      platform::paths::write_atomic(std::string(dir) + "/" + nombre, platform::gfx::encode_png(img));
    return img;
  }
  static Color en(const Image& img, Vec2 p) { return img.get_pixel(static_cast<int>(p.x), static_cast<int>(p.y)); }
  static Vec2 centro(const Control& c) {
    Rect r = c.global_rect();
    return r.pos + r.size * 0.5f;
  }
  static void clic(Vec2 p) {
    InputEvent m;
    m.type = InputEvent::Type::MouseMotion;
    m.position = p;
    tree().push_input(m);
    cuadro();
    for (bool abajo : {true, false}) {
      InputEvent b;
      b.type = InputEvent::Type::MouseButton;
      b.button = MouseButton::Left;
      b.pressed = abajo;
      b.button_mask = abajo ? button_bit(MouseButton::Left) : 0;
      b.position = p;
      tree().push_input(b);
      cuadro();
    }
  }
  static VirtualWindow* ventana_;
};
VirtualWindow* MenuRender::ventana_ = nullptr;

bool dorado(Color c) {
  return c.r > 0.7f && c.g > 0.55f && c.b < 0.55f && c.r > c.b + 0.3f;
}

}  // namespace

TEST_F(MenuRender, DelArranqueAlMenuYDeAhiAUnaPartidaContraLaIA) {
  platform::options::set({"--sin-actualizar"});
  tree().change_scene_to(menus::ESCENA_ARRANQUE);
  menus::MenuPrincipal* menu = nullptr;
  for (int i = 0; i < 30 && !menu; ++i) {
    cuadro();
    menu = dynamic_cast<menus::MenuPrincipal*>(tree().current_scene());
  }
  ASSERT_NE(menu, nullptr);
  for (int i = 0; i < 100; ++i) cuadro(1.0 / 30.0);  // past the entrance
  Image img = foto("menu.png");

  // The play button is gold at its centre, the top bar dark, the title gold somewhere on its line.
  EXPECT_TRUE(dorado(en(img, centro(*menu->boton_jugar) + Vec2{0, 26}))) << en(img, centro(*menu->boton_jugar)).to_hex();
  Color barra = en(img, {800, 12});
  EXPECT_LT(barra.r + barra.g + barra.b, 0.6f);
  Rect t = menu->titulo_img->global_rect();
  int oro = 0;
  for (float x = t.pos.x; x < t.pos.x + t.size.x; x += 2) oro += dorado(en(img, {x, t.pos.y + t.size.y * 0.5f}));
  EXPECT_GT(oro, 10);
  // Every mode of the selector and the deck bar are on screen.
  for (auto& [id, b] : menu->botones_modo) {
    Rect r = b->global_rect();
    EXPECT_TRUE(r.pos.x >= 0 && r.pos.y >= 0 && r.right() <= win().size().x && r.bottom() <= win().size().y) << id;
  }
  EXPECT_EQ(menu->nombre_mazo->text(), "ALBA");

  // The other screens it opens, for a look.
  menu->_elegir_mazo();
  for (int i = 0; i < 20; ++i) cuadro();
  foto("elegir_mazo.png");
  menu->_abrir("novedades");
  for (int i = 0; i < 20; ++i) cuadro();
  foto("novedades.png");
  menu->pantalla_abierta->queue_free();
  red::RedCliente::obtener();
  menus::servidor_juego() = "ws://127.0.0.1:9";
  menu->_conectar_social();
  red::RedCliente::obtener().mensaje.emit(platform::Json{{"t", "invitacion"}, {"de", "Ana"}, {"codigo", "AB3CD"}});
  for (int i = 0; i < 20; ++i) cuadro();
  foto("invitacion.png");
  menu->_cartel_inv->queue_free();
  for (int i = 0; i < 5; ++i) cuadro();

  // "CONTRA LA IA", clicked like a player clicks it, starts a match behind the wipe.
  auto* solo = menu->find_as<Control>("Juego");
  ASSERT_NE(solo, nullptr);
  Control* boton = nullptr;
  std::function<void(Node&)> buscar = [&](Node& n) {
    if (n.name == "ContraIA") boton = n.as_control();
    for (auto& c : n.children()) buscar(*c);
  };
  buscar(*solo);
  ASSERT_NE(boton, nullptr);
  clic(centro(*boton));
  match::Main* partida = nullptr;
  for (int i = 0; i < 240 && !(partida && partida->game); ++i) {
    cuadro();
    partida = dynamic_cast<match::Main*>(tree().current_scene());
  }
  ASSERT_NE(partida, nullptr);
  ASSERT_NE(partida->game, nullptr);
  EXPECT_EQ(MainMenu::chosen_deck, "Alba");
  EXPECT_FALSE(MainMenu::modo_red);
  EXPECT_TRUE(MainMenu::rival_nombre.empty()) << "the match screen takes the rival's name";
  EXPECT_EQ(partida->game->players[1].nombre.empty(), false);
  for (int i = 0; i < 20; ++i) cuadro();
  foto("partida.png");
}

TEST_F(MenuRender, ElArranqueMuestraSuTituloYSuLinea) {
  platform::options::set({"--probar-actualizacion"});
  pruebas::Anfitrion host;
  host.rutas["/version.json"].silencio = true;  // still checking while the picture is taken
  menus::Arranque* a = nullptr;
  tree().change_scene([&] {
    auto s = std::make_unique<menus::Arranque>();
    s->base = host.base();
    s->escena_siguiente = "pruebas/siguiente";
    a = s.get();
    return s;
  });
  cuadro();
  ASSERT_NE(a->estado, nullptr);
  a->estado->set_text("Descargando la versión 1.0.14…");
  a->barra->show();
  a->barra->value = 40;
  a->sub->set_text("12.0 / 30.0 MB");
  Image img = foto("arranque.png");
  Rect b = a->barra->global_rect();
  EXPECT_TRUE(dorado(en(img, {b.pos.x + b.size.x * 0.2f, b.pos.y + b.size.y * 0.5f})));
  EXPECT_FALSE(dorado(en(img, {b.pos.x + b.size.x * 0.8f, b.pos.y + b.size.y * 0.5f})));
}

// The start-up screens drawn under a private X server (Xvfb, Mesa): from the boot screen to the
// main menu, whose pixels are sampled, then a match against the computer started by synthetic
// mouse input on the menu; the boot screen's own look while it checks; and the desktop hub over
// the menu with its bell, a toast, the open list and the window after an update.
// LMR_CAPTURAS=<folder> keeps the pictures.
#include <algorithm>
#include <cstdlib>

#include "anfitrion.h"
#include "fixture.h"
#include "match/main_screen.h"
#include "menus/arranque.h"
#include "menus/main_menu.h"
#include "menus/menu_hub.h"
#include "menus/pantalla_novedades.h"
#include "platform/gfx/image.h"
#include "platform/ui/virtual_display.h"
#include "player_data/notificaciones.h"
#include "red/version.h"
#include "../mismo_cuadro.h"

using namespace platform::ui;
using platform::Json;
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
  // The main menu with the desktop hub over it, after `n` frames of 1/30 s.
  static menus::MenuHub* hub_tras(int n) {
    menus::registrar_hub();
    tree().change_scene_to(menus::ESCENA_MENU);
    for (int i = 0; i < 3; ++i) cuadro();
    auto* menu = dynamic_cast<menus::MenuPrincipal*>(tree().current_scene());
    auto* h = menu ? dynamic_cast<menus::MenuHub*>(menu->hub.get()) : nullptr;
    for (int i = 0; i < n; ++i) cuadro(1.0 / 30.0);
    return h;
  }
  // Pixels of a rectangle (every other one) that pass a test.
  static int cuenta(const Image& img, Rect r, bool (*prueba)(Color)) {
    int k = 0;
    for (float y = r.pos.y; y < r.bottom(); y += 2)
      for (float x = r.pos.x; x < r.right(); x += 2) k += prueba(en(img, {x, y}));
    return k;
  }
  // The controls of that name under n, at any depth.
  static std::vector<Control*> todos(Node& n, std::string_view nombre) {
    std::vector<Control*> v;
    std::function<void(Node&)> ir = [&](Node& x) {
      if (x.name == nombre && x.as_control() && !x.is_queued_for_deletion()) v.push_back(x.as_control());
      for (auto& c : x.children()) ir(*c);
    };
    ir(n);
    return v;
  }
  static VirtualWindow* ventana_;
};
VirtualWindow* MenuRender::ventana_ = nullptr;

bool dorado(Color c) {
  return c.r > 0.7f && c.g > 0.55f && c.b < 0.55f && c.r > c.b + 0.3f;
}
bool rojo(Color c) {
  return c.r > 0.7f && c.g < 0.35f && c.b < 0.35f;
}
bool claro(Color c) {
  return c.r > 0.85f && c.g > 0.85f && c.b > 0.8f;
}
float luz(Color c) {
  return c.r + c.g + c.b;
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
  Rect j = menu->boton_jugar->global_rect();
  Vec2 oro_jugar = j.pos + Vec2{j.size.x * 0.2f, j.size.y * 0.7f};
  Color cj = en(img, oro_jugar);  // the play button's pale gold, brightened by the bloom
  EXPECT_TRUE(cj.r > 0.8f && cj.g > 0.65f && cj.b < cj.r - 0.3f) << cj.to_hex();
  Color barra = en(img, {800, 12});
  EXPECT_LT(barra.r + barra.g + barra.b, 0.6f);
  Rect t = menu->titulo_img->global_rect();
  int oro = 0;
  for (float x = t.pos.x; x < t.pos.x + t.size.x; x += 2) oro += dorado(en(img, {x, t.pos.y + t.size.y * 0.5f}));
  EXPECT_GT(oro, 10);
  // The bottom row is on screen: rank box, deck bar, mode selector, JUGAR.
  for (Control* c : {menu->caja_rango, menu->barra_mazo, menu->selector_modo, static_cast<Control*>(menu->boton_jugar)}) {
    Rect r = c->global_rect();
    EXPECT_TRUE(r.pos.x >= 0 && r.pos.y >= 0 && r.right() <= win().size().x && r.bottom() <= win().size().y) << c->name;
  }
  Color caja = en(img, menu->caja_rango->global_rect().pos + Vec2{6, 60});
  EXPECT_LT(caja.r + caja.g + caja.b, 0.8f) << caja.to_hex();
  // The table shows the deck's cards: its centre is not the dark background.
  Rect mesa = menu->mesa3d->global_rect();
  Color centro_mesa = en(img, {mesa.pos.x + mesa.size.x * 0.15f, mesa.pos.y + mesa.size.y * 0.55f});
  EXPECT_GT(centro_mesa.r + centro_mesa.g + centro_mesa.b, 0.25f) << centro_mesa.to_hex();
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
  Control* boton = menu->boton_solo;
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

TEST_F(MenuRender, ElHubConNotificacionesUnToastYLaLista) {
  Perfil::datos()["version_vista"] = red::version::MOSTRAR;
  Perfil::datos()["auras"] = 12500;
  Notificaciones::agregar("carta_1", "carta", "Carta nueva en tu colección", "Kael, Leonhart");
  Notificaciones::agregar("inter_1", "intercambio", "¡Canjearon lo que diste!", "Tu carta Kael (Élite · 9.5) llegó a Ana.");
  Notificaciones::agregar("chat_3", "chat", "Mensaje de Beto", "¿Una partida?", Json{{"amigo", 3}, {"nombre", "Beto"}});
  Notificaciones::marcar("chat_3");
  menus::MenuHub* hub = hub_tras(30);
  ASSERT_NE(hub, nullptr);
  Notificaciones::agregar("sol_7", "amistad", "Ana quiere ser tu amigo", "Acepta para chatear, desafiarlo y ver sus partidas.",
                          Json{{"de", 7}});
  for (int i = 0; i < 30; ++i) cuadro(1.0 / 30.0);  // the toast is in place
  Image img = foto("hub.png");

  // The top bar is dark with a gold line along its lower edge; the logo is gold.
  EXPECT_LT(luz(en(img, {1000, 30})), 0.5f);
  EXPECT_TRUE(dorado(en(img, {800, menus::MenuHub::BARRA_H - 1}))) << en(img, {800, 69}).to_hex();
  EXPECT_GT(cuenta(img, {{24, 20}, {150, 30}}, dorado), 20);
  // The bell carries a red badge for its three unread entries.
  ASSERT_EQ(hub->campana->cuenta, 3);
  Rect b = hub->campana->global_rect();
  EXPECT_GT(cuenta(img, {{b.right() - 16, b.top() - 2}, {16, 14}}, rojo), 4);
  // The toast stands at the upper right under the bar: its text is light, its frame gold.
  ASSERT_EQ(hub->_toasts.size(), 1u);
  Rect t = hub->_toasts[0]->global_rect();
  EXPECT_NEAR(t.right(), 1600 - 20, 1.0);
  EXPECT_NEAR(t.top(), menus::MenuHub::BARRA_H + 14, 1.0);
  EXPECT_GT(cuenta(img, t, claro), 30);
  EXPECT_GT(cuenta(img, {t.pos, {t.size.x, 2}}, dorado) + cuenta(img, {{t.left(), t.bottom() - 2}, {t.size.x, 2}}, dorado),
            40);
  // JUGAR is a gold plate.
  Rect j = hub->jugar->global_rect();
  EXPECT_GT(cuenta(img, {{j.left() + 20, j.top() + j.size.y * 0.3f}, {j.size.x * 0.15f, j.size.y * 0.4f}}, dorado), 20);
  // The carousel's dot strip shows the first of three dots in gold.
  Rect n = hub->noticias->global_rect();
  EXPECT_TRUE(dorado(en(img, n.pos + hub->noticias->punto(0))));
  EXPECT_FALSE(dorado(en(img, n.pos + hub->noticias->punto(1))));

  // The open list (once the toast, which lies above it, is gone): unread rows carry their red dot,
  // the read one none.
  hub->_cerrar_toast(hub->_toasts[0].get());
  for (int i = 0; i < 20; ++i) cuadro();
  hub->_abrir_notifs();
  for (int i = 0; i < 10; ++i) cuadro();
  Image lista = foto("hub_lista.png");
  auto filas = todos(*hub->lista_notif.get(), "FilaNotif");
  ASSERT_EQ(filas.size(), 4u);
  for (std::size_t i = 0; i < filas.size(); ++i) {
    Rect r = filas[i]->global_rect();
    int puntos = cuenta(lista, {{r.right() - 20, r.center().y - 5}, {12, 10}}, rojo);
    if (Notificaciones::lista()[i]["leida"] == true)
      EXPECT_EQ(puntos, 0) << i;
    else
      EXPECT_GT(puntos, 3) << i;
  }
}

// Once the hub is in place nothing on it redraws the whole window: the backgrounds under it
// refresh band by band and the news picture steps its zoom strip by strip, so every frame draws
// only part of the window again.
TEST_F(MenuRender, ElHubEnReposoRedibujaSoloPartesDeLaVentana) {
  if (!win().partial_frames()) GTEST_SKIP() << "this display swaps whole frames";
  Perfil::datos()["version_vista"] = red::version::MOSTRAR;
  ASSERT_NE(hub_tras(120), nullptr);  // past the entrance and the first toasts
  int enteros = 0;
  double mayor = 0;
  for (int i = 0; i < 60; ++i) {
    win().poll_events();
    platform::Loop::get().step(1.0 / 60.0);
    platform::gfx::DrawList dl;
    tree().draw(dl);
    win().render(dl, Color(0, 0, 0, 1));
    const auto& r = win().last_drawn();
    if (r.all)
      ++enteros;
    else
      mayor = std::max(mayor, static_cast<double>(r.area(1600, 900)) / (1600.0 * 900.0));
    win().present();
  }
  EXPECT_EQ(enteros, 0) << "the largest part drawn again in the other frames: " << mayor;
}

TEST_F(MenuRender, LaVentanaDelHubTrasUnaActualizacion) {
  Perfil::datos()["version_vista"] = "Beta 1.0.12";
  menus::MenuHub* hub = hub_tras(60);
  ASSERT_NE(hub, nullptr);
  ASSERT_TRUE(hub->ventana.alive());
  Image img = foto("hub_ventana.png");
  // The layer darkens the hub; the panel is centred, at least 720 px wide, its primary button gold.
  Rect p = hub->ventana->child(0)->as_control()->global_rect();
  EXPECT_GE(p.size.x, 720);
  EXPECT_NEAR(p.center().x, 800, 2);
  EXPECT_NEAR(p.center().y, 450, 2);
  EXPECT_LT(luz(en(img, {40, 450})), 0.45f);
  auto boton = todos(*hub->ventana.get(), "AJugar");
  ASSERT_EQ(boton.size(), 1u);
  EXPECT_GT(cuenta(img, boton[0]->global_rect(), dorado), 30);
}

// The backgrounds' bands go straight onto the window, each as it was at its last refresh: a frame
// drawn in part, after band after band has refreshed, is the frame drawn whole to the pixel (once
// the glow over them is up to date: it follows a few frames a second).
TEST_F(MenuRender, LasFranjasDelFondoEnParteSonElCuadroEntero) {
  if (!win().partial_frames()) GTEST_SKIP() << "this display swaps whole frames";
  Perfil::datos()["version_vista"] = red::version::MOSTRAR;
  ASSERT_NE(hub_tras(120), nullptr);
  const Color fondo(0, 0, 0, 1);
  for (int i = 0; i < 40 || !win().renderer().passes_current(); ++i) {
    ASSERT_LT(i, 60) << "the glow is never brought up to date";
    if (i > 0) win().present();
    win().poll_events();
    platform::Loop::get().step(1.0 / 60.0);
    platform::gfx::DrawList dl;
    tree().draw(dl);
    win().render(dl, fondo);
  }
  Image parte = win().capture();
  platform::gfx::DrawList dl;
  tree().draw(dl);
  win().invalidate();
  win().render(dl, fondo);
  Image entero = win().capture();
  win().present();
  ASSERT_EQ(parte.width(), entero.width());
  ASSERT_EQ(parte.height(), entero.height());
  const PixelesDistintos d = pixeles_distintos(parte, entero);
  EXPECT_EQ(d.cuantos, 0) << "pixels unlike the frame drawn whole, the first at " << d.x << ", " << d.y;
}

// The settings act on the window open now: a program that shows two windows in turn (as this one
// does, and a benchmark) must not have them set the one that was closed.
TEST_F(MenusTest, LosAjustesVanALaVentanaAbiertaAhora) {
  if (!VirtualDisplay::available()) GTEST_SKIP() << "Xvfb is not installed";
  {
    VirtualWindow a = open_virtual_window(320, 240);
    ASSERT_TRUE(a.window) << a.error;
    Ajustes::Destino& d = menus::destino_ajustes();
    EXPECT_FALSE(d.sin_pantalla());
    d.poner_msaa(2);
    EXPECT_EQ(a.window->msaa(), 2);
  }
  EXPECT_TRUE(menus::destino_ajustes().sin_pantalla());  // none is open
  VirtualWindow b = open_virtual_window(320, 240);
  ASSERT_TRUE(b.window) << b.error;
  EXPECT_FALSE(menus::destino_ajustes().sin_pantalla());
  menus::destino_ajustes().poner_msaa(4);
  EXPECT_EQ(b.window->msaa(), 4);
}

// The desktop hub's logic, headless: its widgets' states (badge, medal ring, carousel clock and
// presses, bubble placement), the texts it computes (thousands, panel subtitles, cut release notes,
// challenge lead-ins), and the hub over a real main menu: refresh, the medal claim, modes and
// JUGAR, visibility, the bell and its list, toasts, and the version check.
#include <cmath>
#include <functional>

#include "anfitrion.h"
#include "engine/mazos.h"
#include "fixture.h"
#include "menus/main_menu.h"
#include "menus/menu_hub.h"
#include "menus/pantalla_novedades.h"
#include "platform/fx/nodes.h"
#include "platform/core/text.h"
#include "player_data/coleccion.h"
#include "player_data/notificaciones.h"
#include "player_data/sobres.h"
#include "red/version.h"
#include "ui_kit/caja_mazo.h"

using menus::Apertura;
using menus::MenuHub;
using menus::MenuPrincipal;
using platform::Json;
namespace hub = menus::hub;
namespace json = platform::json;
namespace ui = platform::ui;

using platform::gfx::Rect;
using platform::gfx::Vec2;

namespace {

// The first node of that name under n, at any depth.
template <typename T>
T* buscar(ui::Node& n, std::string_view nombre) {
  for (auto& c : n.children()) {
    if (c->name == nombre && !c->is_queued_for_deletion())
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    if (auto* t = buscar<T>(*c, nombre)) return t;
  }
  return nullptr;
}

ui::InputEvent boton(Vec2 p, bool abajo) {
  ui::InputEvent e;
  e.type = ui::InputEvent::Type::MouseButton;
  e.button = ui::MouseButton::Left;
  e.pressed = abajo;
  e.position = p;
  return e;
}

class HubTest : public MenusTest {
 protected:
  void SetUp() override {
    MenusTest::SetUp();
    Sobres::productos() = Json::array();
    menus::registrar_hub();
    for (const char* n : {"misiones", "coleccion", "sobres", "novedades", "busqueda", "clasificatoria", "torneo",
                          "ajustes", "aprende"}) {
      std::string nombre = n;
      menus::registrar_pantalla(nombre, [this, nombre](const Apertura&) {
        abiertas.push_back(nombre);
        return std::make_unique<ui::Control>(nombre);
      });
    }
  }
  void TearDown() override {
    Sobres::productos() = Json::array();
    MenusTest::TearDown();
  }
  // The main menu with its hub, past its first frames.
  MenuHub& hub_del_menu() {
    ui::tree().change_scene_to(menus::ESCENA_MENU);
    frame(3);
    menu = dynamic_cast<MenuPrincipal*>(ui::tree().current_scene());
    EXPECT_NE(menu, nullptr);
    auto* h = dynamic_cast<MenuHub*>(menu->hub.get());
    EXPECT_NE(h, nullptr);
    return *h;
  }
  void cerrar_abierta() {
    if (auto* p = menu->pantalla_abierta.get()) p->queue_free();
    frame(2);
  }
  static int vivos(const std::vector<ui::Weak<ui::Control>>& v) {
    int n = 0;
    for (auto& w : v) n += w.alive();
    return n;
  }
  static int hijos(ui::Node& n, std::string_view nombre) {
    int k = 0;
    for (auto& c : n.children()) k += c->name == nombre && !c->is_queued_for_deletion();
    return k;
  }
  // One frame on the manual clock compared through `diff` with the last one it saw: the part of a
  // 1600 x 900 window that frame draws again.
  static platform::gfx::Region cuadro_comparado(platform::gfx::FrameDiff& diff) {
    frame();
    platform::gfx::DrawList dl;
    ui::tree().draw(dl);
    platform::gfx::FrameDiff::Inputs in;
    in.stamp = [](const platform::gfx::Texture& t) { return t.revision(); };
    in.time = ahora();
    return diff.compare(dl, 1600, 900, in);
  }
  // The boxes of the quads control c draws (six indices each), within their clips, in the window's
  // coordinates.
  static std::vector<Rect> cajas(ui::Control& c) {
    platform::gfx::DrawList dl;
    c.draw(dl);
    std::vector<Rect> v;
    Vec2 o = c.global_position();
    for (const auto& cmd : dl.commands())
      for (std::uint32_t i = cmd.first_index; i + 6 <= cmd.first_index + cmd.index_count; i += 6) {
        Vec2 a{1e9f, 1e9f}, z{-1e9f, -1e9f};
        for (std::uint32_t k = i; k < i + 6; ++k) {
          Vec2 p = dl.vertices()[dl.indices()[k]].pos + o;
          a = glm::min(a, p);
          z = glm::max(z, p);
        }
        Rect caja{a, z - a};
        if (cmd.clip) caja = caja.intersection(Rect{cmd.clip->pos + o, cmd.clip->size});
        if (caja.size.x > 0 && caja.size.y > 0) v.push_back(caja);
      }
    return v;
  }
  MenuPrincipal* menu = nullptr;
  std::vector<std::string> abiertas;
};

}  // namespace

// ---- widgets

TEST(HubWidgets, LaInsigniaDeLaCampanaPasaA9MasDesdeDiez) {
  for (auto [n, texto] : {std::pair{0, ""}, {-3, ""}, {1, "1"}, {9, "9"}, {10, "9+"}, {250, "9+"}})
    EXPECT_EQ(hub::BotonRedondo::insignia(n), texto) << n;
}

TEST(HubWidgets, ElAnilloDeLaMedallaYSuCifra) {
  struct Caso {
    int prog, total;
    bool lista, hecha;
    float fraccion;
    const char* cifra;
  } casos[] = {
      {2, 5, false, false, 0.4f, "2/5"},  {0, 3, false, false, 0.f, "0/3"},  {5, 5, true, false, 1.f, "¡RECLAMAR!"},
      {5, 5, false, true, 1.f, "HECHA"}, {9, 5, true, false, 1.f, "¡RECLAMAR!"}, {1, 0, false, false, 1.f, "0/0"},
  };
  for (const Caso& c : casos) {
    hub::MedallaMision m;
    m.prog = c.prog;
    m.total = c.total;
    m.lista = c.lista;
    m.hecha = c.hecha;
    EXPECT_FLOAT_EQ(m.fraccion(), c.fraccion) << c.prog << "/" << c.total;
    EXPECT_EQ(m.cifra(), c.cifra) << c.prog << "/" << c.total;
  }
}

// Over the main menu's background the hub's own motion (slides, pulses, toasts) stays in its
// widgets: no frame redraws the whole window.
TEST_F(HubTest, CuadrosSeguidosNoRedibujanLaVentanaEntera) {
  ui::tree().set_viewport_size({1600, 900});
  hub_del_menu();
  durante(4.0);  // past the entrance, its texts drawn once
  auto fallos = cambios_de_ventana_entera(30);
  EXPECT_TRUE(fallos.empty()) << fallos.front();
}

// The hub's slow motion moves on the steps of the menus' clock, twenty a second: the embers below
// it, the pulses of the badges, the medals and the modes and the background's band owed on the
// step's frame, the news picture's zoom on the next one. The third frame of each step draws nothing
// again but the sheen crossing JUGAR.
TEST_F(HubTest, ElTercerCuadroDeCadaPasoSoloRedibujaElBrilloDeJugar) {
  ui::tree().set_viewport_size({1600, 900});
  MenuHub& h = hub_del_menu();
  durante(4.0);  // past the entrance, its texts drawn once
  ASSERT_NE(h.jugar, nullptr);
  Rect jugar = h.jugar->global_rect().grown(48);  // with the glow's reach
  platform::gfx::FrameDiff diff;
  cuadro_comparado(diff);  // the first comparison is all of it
  auto paso = [] { return std::floor(ahora() * 20 + 1e-4); };  // twenty steps a second
  int desde_paso = 3, pasos_movidos = 0, terceros = 0;
  for (int i = 0; i < 150; ++i) {  // 2.5 s, before the news slide's fade to the next one
    double antes = paso();
    platform::gfx::Region r = cuadro_comparado(diff);
    ASSERT_FALSE(r.all) << "frame " << i;
    desde_paso = paso() != antes ? 0 : desde_paso + 1;
    if (desde_paso == 0) pasos_movidos += !r.empty();
    if (desde_paso < 2) continue;
    ++terceros;
    for (const auto& q : r.rects)
      EXPECT_TRUE(q.x0 >= jugar.left() && q.y0 >= jugar.top() && q.x1 <= jugar.right() && q.y1 <= jugar.bottom())
          << "frame " << i << ", " << desde_paso << " after a step, draws " << q.x0 << "," << q.y0 << " to " << q.x1
          << "," << q.y1;
  }
  EXPECT_GT(terceros, 40);
  EXPECT_GT(pasos_movidos, 25) << "the embers and the pulses stood still";
}

// The background's bands are not drawn where the hub's news picture hides them over a band's whole
// height: a band's refresh then draws again only the part of the window that shows it. A hub drawn
// see-through hides nothing.
TEST_F(HubTest, ElFondoNoSeDibujaBajoLaImagenDeLasNoticias) {
  ui::tree().set_viewport_size({1600, 900});
  MenuHub& h = hub_del_menu();
  durante(4.0);
  std::vector<Rect> t;
  h.tapas(t);
  ASSERT_FALSE(t.empty());
  auto* capa = menu->fondo_a->modulate.a > 0.5f ? menu->fondo_a : menu->fondo_b;
  // Whether the layer's band pieces, as drawn, reach the point p of the window.
  auto dibuja_en = [&](Vec2 p) {
    for (const Rect& c : cajas(*capa))
      if (p.x >= c.left() && p.x < c.right() && p.y >= c.top() && p.y < c.bottom()) return true;
    return false;
  };
  const Rect noticia = t[0];
  for (Vec2 p : {noticia.center(), noticia.pos + Vec2{4, noticia.size.y * 0.5f}, noticia.end() - Vec2{4, noticia.size.y * 0.5f}})
    EXPECT_FALSE(dibuja_en(p)) << p.x << "," << p.y << " under the news picture";
  for (Vec2 p : {Vec2{noticia.left() - 8, noticia.center().y}, Vec2{noticia.center().x, 890.f}, Vec2{1590, 450}})
    EXPECT_TRUE(dibuja_en(p)) << p.x << "," << p.y << " in sight";
  h.modulate.a = 0.6f;
  EXPECT_TRUE(dibuja_en(noticia.center())) << "a see-through hub hides the background";
}

// Entries arriving while the hub stands (a toast sliding in, the bell's count going up to "9+") draw
// their own parts of the window again, never all of it: their words and digits are new letters only
// the first time the program shows them, and the atlas page they go on carries every plain shape.
TEST_F(HubTest, LasEntradasQueLleganNoRedibujanLaVentanaEntera) {
  ui::tree().set_viewport_size({1600, 900});
  hub_del_menu();
  durante(4.0);
  platform::gfx::FrameDiff diff;
  auto comparar = [&] { return cuadro_comparado(diff).all; };
  comparar();  // the first comparison is all of it
  const char* entradas[][3] = {
      {"carta", "Carta nueva en tu colección", "Kael, Guardián del Umbral"},
      {"chat", "Mensaje de Beto", "¿Una partida antes de cenar? ¡Vamos!"},
      {"intercambio", "Oferta de intercambio", "Zoe te ofrece 3 cartas por 2 (67 %)"},
      {"amistad", "Solicitud de amistad", "Ágata quiere ser tu amiga · nível 12"},
  };
  for (int i = 0; i < 12; ++i) {
    const char* const* e = entradas[i % 4];
    Notificaciones::agregar("e" + std::to_string(i), e[0], e[1], e[2]);
    for (int k = 0; k < 8; ++k) EXPECT_FALSE(comparar()) << "entry " << i << ", frame " << k;
  }
}

// The embers rising under the hub's news picture and panels would not show, and each of their steps
// would have the frame draw the picture again around them: those lying whole under one are not
// drawn, every other one is. A hub drawn see-through (fading in), or art with see-through pixels,
// covers nothing.
TEST_F(HubTest, LasBrasasQueElHubTapaEnteraNoSeDibujan) {
  ui::tree().set_viewport_size({1600, 900});
  MenuHub& h = hub_del_menu();
  durante(4.0);
  ASSERT_NE(menu->brasas, nullptr);
  auto tapas = [&] {
    std::vector<Rect> v;
    h.tapas(v);
    return v;
  };
  std::vector<Rect> t = tapas();
  ASSERT_EQ(t.size(), 1 + h.paneles.size());  // the news picture and each panel's field
  auto dentro = [](const Rect& a, const Rect& b) {
    return a.left() >= b.left() && a.top() >= b.top() && a.right() <= b.right() && a.bottom() <= b.bottom();
  };
  EXPECT_TRUE(dentro(t[0], h.noticias->global_rect()));
  EXPECT_GT(t[0].size.x * t[0].size.y, 0.6f * h.noticias->size().x * h.noticias->size().y);
  // The embers' boxes as drawn, in the window's coordinates.
  auto brasas = [&] { return cajas(*menu->brasas); };
  int bajo = 0;
  for (int paso = 0; paso < 40 && bajo < 3; ++paso, durante(0.25)) {
    t = tapas();
    std::vector<Rect> con_hub = brasas();
    h.hide();
    std::vector<Rect> todas = brasas();
    h.show();
    int tapadas = 0;
    for (const Rect& b : todas) {
      bool tapada = std::any_of(t.begin(), t.end(), [&](const Rect& x) { return dentro(b, x); });
      tapadas += tapada;
      if (!tapada) EXPECT_NE(std::find(con_hub.begin(), con_hub.end(), b), con_hub.end()) << "an ember in sight went";
    }
    EXPECT_EQ(con_hub.size() + static_cast<std::size_t>(tapadas), todas.size());
    bajo += tapadas > 0;
  }
  EXPECT_EQ(bajo, 3) << "no ember rose under the news picture or a panel";
  // Nothing is covered while the hub is drawn see-through.
  h.modulate.a = 0.6f;
  EXPECT_TRUE(tapas().empty());
  h.modulate.a = 1;
  // The news picture with see-through pixels covers nothing; the panels still do.
  platform::gfx::Image img(8, 8, platform::gfx::Color(1, 1, 1, 1));
  img.set_pixel(3, 3, platform::gfx::Color(1, 1, 1, 0.5f));
  for (auto& l : h.noticias->laminas) l.img = platform::gfx::Texture::from_image(img);
  EXPECT_EQ(tapas().size(), h.paneles.size());
}

TEST_F(HubTest, ElCarruselSeDetieneBajoElPunteroSinReiniciarSuReloj) {
  auto& n = ui::tree().root().add<hub::Noticias>();
  n.set_rect({{0, 0}, {800, 500}});
  std::vector<hub::Lamina> l(3);
  int acciones = 0;
  l[1].accion = [&] { ++acciones; };
  n.poner(l);
  durante(5.0);
  n.encima = true;  // the pointer enters 5 s into the slide
  durante(20.0);
  EXPECT_EQ(n.actual, 0);
  n.encima = false;
  durante(1.8);
  EXPECT_EQ(n.actual, 0);
  durante(0.4);
  EXPECT_EQ(n.actual, 1);
  EXPECT_EQ(n.saliente, 0);
  durante(0.7);  // the fade takes 0.625 s
  EXPECT_EQ(n.saliente, -1);

  // Presses: 10 px outside the left arrow still counts; the dots; the slide's own action.
  Rect f = n.area_flecha(-1);
  n.gui_input(boton({f.left() + 1, f.top() + 1}, true));
  EXPECT_EQ(n.actual, 0);
  n.ir(-1);
  EXPECT_EQ(n.actual, 2);
  n.gui_input(boton(n.punto(1) + Vec2{12, 0}, true));
  EXPECT_EQ(n.actual, 1);
  n.gui_input(boton(n.punto(1) + Vec2{15, 0}, true));  // between two dots
  EXPECT_EQ(n.actual, 1);
  n.gui_input(boton({400, 200}, true));
  EXPECT_EQ(acciones, 1);

  // One slide never moves, by itself or by its arrows, but its action still runs.
  std::vector<hub::Lamina> una(1);
  una[0].accion = [&] { ++acciones; };
  n.poner(una);
  durante(15.0);
  n.gui_input(boton(n.area_flecha(1).center(), true));
  n.gui_input(boton(n.punto(0), true));
  EXPECT_EQ(n.actual, 0);
  n.gui_input(boton({400, 200}, true));
  EXPECT_EQ(acciones, 2);
}

// A slide without a picture shows a night sky whose glow drifts and whose stars twinkle: the sky
// moves twenty times a second, so two frames in three leave the news picture as it is, and a step
// draws again around the stars and the glow, not the whole picture.
TEST_F(HubTest, ElCieloSinImagenSeMueveAPasosYNoRedibujaLaLaminaEntera) {
  auto& n = ui::tree().root().add<hub::Noticias>();
  n.set_rect({{0, 0}, {940, 540}});
  n.poner(std::vector<hub::Lamina>(3));
  platform::gfx::FrameDiff diff;
  auto redibujado = [&] { return cuadro_comparado(diff).area(1600, 900); };
  redibujado();  // the first comparison is all of it
  const double lamina = n.area_imagen().size.x * n.area_imagen().size.y;
  int quietos = 0, cuadros = 180;  // 3 s on the first slide, no fade
  double parte = 0;
  for (int i = 0; i < cuadros; ++i) {
    long long a = redibujado();
    quietos += a == 0;
    parte = std::max(parte, static_cast<double>(a) / lamina);
  }
  EXPECT_GE(quietos, cuadros * 3 / 5) << "the sky moved between its steps";
  EXPECT_LT(parte, 0.75) << "a step drew the whole picture again";
}

// The news picture's slow zoom steps half a pixel at a time at the picture's sides, strip by strip:
// near the fastest of its swing, two frames in three still leave the picture as it is.
TEST_F(HubTest, ElZoomDeLaNoticiaDejaQuietaLaImagenDosCuadrosDeCadaTres) {
  auto& n = ui::tree().root().add<hub::Noticias>();
  n.set_rect({{0, 0}, {940, 540}});
  std::vector<hub::Lamina> l(3);
  platform::gfx::Image blanca(64, 64, platform::gfx::Color(1, 1, 1, 1));
  for (auto& x : l) x.img = platform::gfx::Texture::from_image(blanca);
  n.poner(l);
  platform::gfx::FrameDiff diff;
  cuadro_comparado(diff);  // the first comparison is all of it
  int movidos = 0, cuadros = 360;  // 6 s on the first slide, its swing near the fastest, no fade
  for (int i = 0; i < cuadros; ++i) movidos += !cuadro_comparado(diff).empty();
  EXPECT_GT(movidos, 0) << "the zoom stood still";
  EXPECT_LE(movidos, cuadros / 3);
}

TEST_F(HubTest, ElGloboJuntoAlBordeSeCorreYSuPuntaSigueAlBoton) {
  auto& padre = ui::tree().root().add<ui::Control>("Padre");
  padre.set_rect({{0, 0}, {1000, 600}});
  auto& g = padre.add<hub::Globo>();
  g.mostrar("Partida rápida", "En línea contra un rival de tu nivel", Rect{{960, 400}, {64, 64}});
  EXPECT_TRUE(g.visible());
  EXPECT_FLOAT_EQ(g.size().y, 64);
  EXPECT_FLOAT_EQ(g.position().x + g.size().x, 992);  // 8 px inside the parent
  EXPECT_FLOAT_EQ(g.position().y, 400 - 12 - 64);
  EXPECT_FLOAT_EQ(g.punta, std::min(992.f - g.position().x, g.size().x - 16));
  g.mostrar("Contra Bot", "Practica sin presión", Rect{{468, 400}, {64, 64}});
  EXPECT_FLOAT_EQ(g.position().x + g.size().x * 0.5f, 500);
  EXPECT_FLOAT_EQ(g.punta, g.size().x * 0.5f);
}

// ---- texts

TEST(HubTextos, MilesConPuntos) {
  for (auto [n, t] : {std::pair{100000LL, "100.000"}, {999LL, "999"}, {-1500LL, "-1.500"}, {0LL, "0"},
                      {1000LL, "1.000"}, {-12LL, "-12"}, {1234567LL, "1.234.567"}})
    EXPECT_EQ(MenuHub::_miles(n), t) << n;
}

TEST(HubTextos, SubtitulosDeLosPaneles) {
  EXPECT_EQ(MenuHub::texto_coleccion(12, 300), "12 de 300 cartas");
  EXPECT_EQ(MenuHub::texto_coleccion(310, 300), "310 de 310 cartas");
  EXPECT_EQ(MenuHub::texto_mazos("Alba", 28), "Alba · 28/30 cartas");
  EXPECT_EQ(MenuHub::texto_inventario(0), "Sobres, cajas y productos");
  EXPECT_EQ(MenuHub::texto_inventario(1), "1 sobre por abrir");
  EXPECT_EQ(MenuHub::texto_inventario(2), "2 sobres por abrir");
}

TEST(HubTextos, CortoEnSusBordes) {
  auto linea = [](std::size_t punto, std::size_t largo) {
    std::string s(punto, 'a');
    if (punto < largo) s += ". ";
    while (s.size() < largo) s += 'b';
    return s;
  };
  EXPECT_EQ(MenuHub::_corto(linea(40, 120)), linea(40, 120));  // a cut needs more than 40
  EXPECT_EQ(MenuHub::_corto(linea(41, 120)), std::string(41, 'a') + ".");
  EXPECT_EQ(MenuHub::_corto(linea(169, 200)), std::string(169, 'a') + ".");
  std::string c170(170, 'x'), c169(169, 'x');
  EXPECT_EQ(MenuHub::_corto(c169), c169);
  EXPECT_EQ(MenuHub::_corto(c170), std::string(167, 'x') + "…");
  // Characters, not bytes: 169 accented letters stay whole.
  std::string acentos;
  for (int i = 0; i < 169; ++i) acentos += "á";
  EXPECT_EQ(MenuHub::_corto(acentos), acentos);
}

TEST(HubTextos, NotasDeLaVersionMostrada) {
  auto v = MenuHub::lineas_version(red::version::MOSTRAR);
  ASSERT_FALSE(menus::NOTAS.empty());
  ASSERT_LE(v.size(), 4u);
  const menus::BloqueNotas* b = nullptr;
  for (auto& x : menus::NOTAS)
    if (red::version::MOSTRAR == x.version) b = &x;
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(v.size(), std::min<std::size_t>(4, b->lineas.size()));
  EXPECT_EQ(v[0], MenuHub::_corto(b->lineas[0]));
  // A label missing from the notes: the newest block's lines.
  auto otra = MenuHub::lineas_version("Versión 99.0");
  ASSERT_FALSE(otra.empty());
  EXPECT_EQ(otra[0], MenuHub::_corto(menus::NOTAS.front().lineas[0]));
}

TEST(HubTextos, AvisosDelRetoSegunLoQueFalta) {
  const std::int64_t D = 86400, H = 3600;
  struct Caso {
    std::int64_t quedan;
    bool activo;
    const char* titulo;  // null: nothing to say
  } casos[] = {
      {2 * D + 5 * H, false, "En 2 días comienza el Reto del fin de semana"},
      {1 * D + 23 * H, false, "Mañana comienza el Reto del fin de semana"},
      {5 * H + 59 * 60, false, "En 5 horas comienza el Reto del fin de semana"},
      {20 * 60, false, "En 1 horas comienza el Reto del fin de semana"},
      {3 * D, false, nullptr},
      {3 * D - 1, false, "En 2 días comienza el Reto del fin de semana"},
      {0, false, nullptr},
      {-5, false, nullptr},
      {-5, true, "¡El Reto del fin de semana ya comenzó!"},
  };
  for (const Caso& c : casos) {
    auto a = MenuHub::aviso_reto(Json{{"ok", true}, {"ahora", 1000000}, {"inicio", 1000000 + c.quedan}, {"activo", c.activo}});
    if (!c.titulo) {
      EXPECT_FALSE(a.has_value()) << c.quedan;
      continue;
    }
    ASSERT_TRUE(a.has_value()) << c.quedan;
    EXPECT_EQ(a->first, c.titulo);
    EXPECT_EQ(a->second, c.activo ? "Juega partidas rápidas para sumar puntos."
                                   : "De viernes a domingo cuentan tus partidas rápidas.");
  }
}

// ---- the hub over the main menu

TEST_F(HubTest, ElRefrescoLeeElPerfilLaColeccionYLosProductos) {
  Perfil::datos()["auras"] = 100000;
  MenuHub& h = hub_del_menu();
  EXPECT_EQ(h.auras_lbl->text(), "100.000");
  // Two versions of one card count as one card; packs are counted among the products.
  Coleccion::sumar("leonhart", "a", 1, false);
  Mazos::cargar();
  std::string otra = Mazos::catalogo().back().id;
  Coleccion::sumar(otra, "b", 1, false);
  Coleccion::sumar(otra, "e", 1, false);
  Sobres::productos() = Json::array({Json{{"tipo", "sobre"}, {"codigo", "A"}}, Json{{"tipo", "caja"}, {"codigo", "B"}},
                                     Json{{"tipo", "sobre"}, {"codigo", "C"}}});
  menu->refrescar();
  EXPECT_EQ(h.paneles[0]->sub, MenuHub::texto_coleccion(2, static_cast<int>(Mazos::catalogo().size())));
  EXPECT_EQ(h.paneles[1]->sub, MenuHub::texto_mazos("Alba", static_cast<int>(menu->mazo_activo()["cartas"].size())));
  EXPECT_EQ(h.paneles[2]->sub, "2 sobres por abrir");
  // The carousel keeps its slide across refreshes.
  ASSERT_EQ(h.noticias->laminas.size(), 3u);
  h.noticias->ir(2);
  menu->refrescar();
  EXPECT_EQ(h.noticias->actual, 2);
}

TEST_F(HubTest, UnaMedallaListaSeCobraYSinoAbreLasMisiones) {
  MenuHub& h = hub_del_menu();
  Json slots = Misiones::actualizar();
  std::string id = json::get_str(slots["facil"], "id");
  int n = Misiones::definicion(id).n;
  Perfil::objeto_de("misiones")["slots"]["facil"]["prog"] = n;
  h._refrescar_misiones();
  hub::MedallaMision& m = *h.misiones_box[0];
  ASSERT_EQ(m.dif, "facil");
  ASSERT_TRUE(m.lista);
  EXPECT_FALSE(h.misiones_sub->text().empty());
  auto antes = Perfil::auras();
  h._tocar_mision(m);
  frame();
  EXPECT_EQ(Perfil::auras(), antes + Misiones::RECOMPENSA("facil"));
  EXPECT_EQ(h.auras_lbl->text(), MenuHub::_miles(Perfil::auras()));
  EXPECT_EQ(hijos(h, "Aviso"), 1);
  EXPECT_TRUE(m.hecha);
  EXPECT_EQ(m.cifra(), "HECHA");
  EXPECT_TRUE(abiertas.empty());
  // Claimed, or not ready: the missions screen.
  h._tocar_mision(m);
  h._tocar_mision(*h.misiones_box[1]);
  EXPECT_EQ(abiertas, (std::vector<std::string>{"misiones", "misiones"}));
}

TEST_F(HubTest, ElModoDelHubYLoQueHaceJugar) {
  struct Caso {
    const char* modo;  // null: absent
    const char* elegido;
    const char* pantalla;
  } casos[] = {{nullptr, "rapida", "busqueda"}, {"torres", "rapida", "busqueda"}, {"clasif", "clasif", "clasificatoria"}};
  MenuHub& h = hub_del_menu();
  for (const Caso& c : casos) {
    if (c.modo)
      Perfil::datos()["modo_hub"] = c.modo;
    else
      Perfil::datos().erase("modo_hub");
    h.refrescar_modo();
    for (auto* b : h.modos) EXPECT_EQ(b->elegido, b->id == c.elegido) << b->id;
    abiertas.clear();
    h._jugar();
    frame();
    EXPECT_EQ(abiertas, std::vector<std::string>{c.pantalla}) << (c.modo ? c.modo : "(none)");
    cerrar_abierta();
    if (c.modo) EXPECT_EQ(Perfil::datos()["modo_hub"], c.modo);  // shown as quick play, kept as it was
  }
  EXPECT_EQ(h.jugar->sub, "Clasificatoria · Alba");
  // Picking a mode stores it apart from the menu's own.
  Perfil::datos()["modo_menu"] = "torres";
  h.modos[2]->pressed.emit();
  EXPECT_EQ(Perfil::datos()["modo_hub"], "bot");
  EXPECT_EQ(Perfil::datos()["modo_menu"], "torres");
  EXPECT_EQ(h.jugar->sub, "Contra Bot · Alba");
  menus::registrar_pantalla("busqueda", nullptr);  // without a search screen the match starts at once
  h._jugar();
  frame(2);
  EXPECT_EQ(ui::tree().current_scene()->name, "Main");
}

// A starter deck goes by one name in each language on every screen that names it: the hub's deck
// panel, the line under JUGAR, and the deck chooser's label and box (in English the box read "ALBA"
// under the label "Dawn", and the hub "Alba · 28/30 cards"). A player's own deck keeps the name the
// player wrote, even when it reads like a text of the game.
TEST_F(HubTest, UnMazoInicialSeLlamaIgualEnCadaPantallaYCadaIdioma) {
  struct Caso {
    const char* idioma;
    const char* mazo;
    const char* visible;
  } casos[] = {{"es", "Alba", "Alba"}, {"en", "Alba", "Dawn"}, {"pt", "Alba", "Alvorada"},
               {"en", "Crepúsculo", "Dusk"}, {"pt", "Crepúsculo", "Crepúsculo"}};
  MenuHub& h = hub_del_menu();
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.idioma) + " " + c.mazo);
    ASSERT_TRUE(platform::tr_set_language(c.idioma));
    Perfil::s("mazo_activo", c.mazo);
    h.refrescar();
    h.refrescar_modo();
    EXPECT_EQ(h.paneles[1]->sub, MenuHub::texto_mazos(c.visible, static_cast<int>(menu->mazo_activo()["cartas"].size())));
    std::string fin = std::string(" · ") + c.visible;
    EXPECT_EQ(h.jugar->sub.substr(h.jugar->sub.size() - std::min(h.jugar->sub.size(), fin.size())), fin);
    menu->_elegir_mazo();
    frame();
    std::vector<std::string> cajas, etiquetas;
    std::function<void(ui::Node&)> buscar = [&](ui::Node& n) {
      if (auto* caja = dynamic_cast<CajaMazo*>(&n)) {
        cajas.push_back(caja->nombre());
        for (auto& hermano : n.parent()->children())
          if (auto* l = dynamic_cast<ui::Label*>(hermano.get()); l && l->font_size == 22) etiquetas.push_back(l->text());
      }
      for (auto& hijo : n.children()) buscar(*hijo);
    };
    buscar(*menu->pantalla_abierta.get());
    cerrar_abierta();
    frame();
    std::size_t i = std::string(c.mazo) == "Alba" ? 0 : 1;  // the chooser lists Alba, then Crepúsculo
    ASSERT_GE(cajas.size(), 2u);
    ASSERT_EQ(etiquetas.size(), cajas.size());
    EXPECT_EQ(cajas[i], c.visible);
    EXPECT_EQ(etiquetas[i], c.visible);
  }
  ASSERT_TRUE(platform::tr_set_language("en"));
  EXPECT_EQ(Mazos::nombre_visible("Mazo"), "Mazo");  // not "Deck", the game's own word for it
  platform::tr_set_language("es");
}

// In a window stood upright the hub's content stays one block in the middle of the height: at
// 720 x 1280 the news and missions sat at the top and JUGAR alone at the bottom, 1400 px below.
TEST_F(HubTest, EnUnaVentanaAltaElContenidoQuedaJuntoYCentrado) {
  MenuHub& h = hub_del_menu();
  for (Vec2 t : {Vec2{1440, 2560}, Vec2{1600, 1600}, Vec2{1600, 900}}) {
    SCOPED_TRACE(std::to_string(int(t.x)) + " x " + std::to_string(int(t.y)));
    ui::tree().set_viewport_size(t);
    frame(2);
    Rect noticias = h.noticias->global_rect(), jugar = h.jugar->global_rect();
    Rect mision = h.misiones_box.back()->global_rect();
    EXPECT_LT(jugar.top() - mision.bottom(), 120.f);
    EXPECT_NEAR(noticias.top() - MenuHub::BARRA_H, t.y - jugar.bottom(), 60.f);
  }
}

TEST_F(HubTest, ElHubSeEscondeMientrasHayUnaPantallaAbiertaYSigueContando) {
  MenuHub& h = hub_del_menu();
  EXPECT_TRUE(h.visible());
  h.engranaje->pressed.emit();
  frame();
  EXPECT_EQ(abiertas, std::vector<std::string>{"ajustes"});
  EXPECT_FALSE(h.visible());
  h._t_misiones = 0;
  durante(31.0);
  EXPECT_LT(h._t_misiones, 2.0);  // the 30-s tick ran while hidden
  int refrescos = menu->refrescos;
  cerrar_abierta();
  EXPECT_TRUE(h.visible());
  EXPECT_GT(menu->refrescos, refrescos);
}

TEST_F(HubTest, SoloLasEntradasNuevasQueNoSonActualizacionesDanUnToast) {
  MenuHub& h = hub_del_menu();
  durante(6.0);  // past the first run's own update entry
  int base = Notificaciones::sin_leer();
  ASSERT_TRUE(h._toasts.empty());
  Notificaciones::agregar("chat_9", "chat", "Mensaje de Beto", "hola", Json{{"amigo", 9}, {"nombre", "Beto"}});
  EXPECT_EQ(vivos(h._toasts), 1);
  Notificaciones::agregar("chat_9", "chat", "Mensaje de Beto", "¿juegas?");  // updated: no toast
  Notificaciones::agregar("act_x", "actualizacion", "Lumarest se actualizó", "");
  Notificaciones::marcar("chat_9");
  Notificaciones::carta_nueva("Kael");
  EXPECT_EQ(vivos(h._toasts), 2);
  EXPECT_EQ(h.campana->cuenta, base + 2);

  // Two at once stack downward; when the first runs out the second takes its place.
  frame(3);
  float y0 = h._toasts[0]->position().y;
  float y1 = h._toasts[1]->position().y;
  EXPECT_FLOAT_EQ(y0, MenuHub::BARRA_H + 14);
  EXPECT_GT(y1, y0 + 20);
  durante(5.6);
  EXPECT_EQ(vivos(h._toasts), 0);

  Notificaciones::agregar("a", "carta", "Uno", "");
  Notificaciones::agregar("b", "carta", "Dos", "");
  frame(3);
  auto* segundo = h._toasts[1].get();
  h._cerrar_toast(h._toasts[0].get());
  frame(2);
  ASSERT_EQ(vivos(h._toasts), 1);
  EXPECT_FLOAT_EQ(segundo->position().y, MenuHub::BARRA_H + 14);
  // A press on a toast closes it and opens its entry, read.
  segundo->gui_input(boton(segundo->global_rect().center(), true));
  frame();
  EXPECT_EQ(abiertas, std::vector<std::string>{"coleccion"});
  EXPECT_TRUE(h._toasts.empty());
  EXPECT_TRUE(json::get_bool(Notificaciones::lista()[0], "leida"));
}

TEST_F(HubTest, UnaSolicitudDeAmistadDuraDoceSegundosYSeContestaDesdeElToast) {
  MenuHub& h = hub_del_menu();
  Notificaciones::agregar("sol_7", "amistad", "Ana quiere ser tu amigo", "Acepta para chatear.", Json{{"de", 7}});
  ASSERT_EQ(h._toasts.size(), 1u);
  ui::Control* t = h._toasts[0].get();
  frame(3);
  t->gui_input(boton(t->global_rect().pos + Vec2{20, 20}, true));  // on its text: nothing
  durante(11.0);
  EXPECT_EQ(vivos(h._toasts), 1);
  auto* rechazar = buscar<ui::Button>(*t, "Rechazar");
  ASSERT_NE(rechazar, nullptr);
  rechazar->pressed.emit();
  frame();
  EXPECT_TRUE(h._toasts.empty());
  for (const Json& e : Notificaciones::lista()) EXPECT_NE(json::get_str(e, "id"), "sol_7");
  durante(2.0);  // its own timer finds it closed
}

TEST_F(HubTest, LaListaDeLaCampanaMarcaLeidasYAbreLasEntradas) {
  MenuHub& h = hub_del_menu();
  durante(1.0);
  for (int i = 0; i < 10; ++i) Notificaciones::agregar("c" + std::to_string(i), "carta", "Carta", "");
  EXPECT_GE(h.campana->cuenta, 10);
  EXPECT_EQ(hub::BotonRedondo::insignia(h.campana->cuenta), "9+");
  h._abrir_notifs();
  frame(2);
  ASSERT_TRUE(h.lista_notif.alive());
  int filas = 0;
  std::function<void(ui::Node&)> contar = [&](ui::Node& n) {
    filas += n.name == "FilaNotif" && !n.is_queued_for_deletion();
    for (auto& c : n.children()) contar(*c);
  };
  contar(*h.lista_notif.get());
  EXPECT_EQ(filas, static_cast<int>(Notificaciones::lista().size()));
  // Opening an unread card entry: the list closes, one fewer unread, the collection opens.
  int antes = h.campana->cuenta;
  h._accion_notif(Notificaciones::lista()[0]);
  frame();
  EXPECT_FALSE(h.lista_notif.alive());
  EXPECT_EQ(h.campana->cuenta, antes - 1);
  EXPECT_EQ(abiertas, std::vector<std::string>{"coleccion"});
  cerrar_abierta();
  // "Marcar leídas" with the list open: the bell loses its number.
  h._abrir_notifs();
  frame();
  Notificaciones::marcar_leidas();
  frame();
  EXPECT_EQ(h.campana->cuenta, 0);
  EXPECT_TRUE(h.lista_notif.alive());
  // A press outside the panel closes the list; an empty inbox shows its one line.
  h.lista_notif->gui_input(boton({5, 800}, true));
  frame();
  EXPECT_FALSE(h.lista_notif.alive());
  Notificaciones::lista().clear();
  h._abrir_notifs();
  frame();
  EXPECT_NE(buscar<ui::Control>(*h.lista_notif.get(), "SinNotif"), nullptr);
}

// Escape closes the hub's topmost pop-up (the avatar menu, the bell's list) or the deck chooser,
// one per press, and leaves the menu itself in place.
TEST_F(HubTest, EscapeCierraSoloLoQueEstaArriba) {
  MenuHub& h = hub_del_menu();
  durante(1.0);
  auto escape = [] {
    ui::tree().push_input(ui::InputEvent::key_event(ui::Key::Escape, true));
    ui::tree().push_input(ui::InputEvent::key_event(ui::Key::Escape, false));
    frame(2);
  };
  struct Caso {
    const char* que;
    std::function<void()> abrir;
    std::function<bool()> abierto;
  } casos[] = {
      {"avatar", [&] { h._menu_avatar(); }, [&] { return h.popup_avatar.alive(); }},
      {"campana", [&] { h._abrir_notifs(); }, [&] { return h.lista_notif.alive(); }},
      {"mazos", [&] { menu->_elegir_mazo(); }, [&] { return menu->pantalla_abierta.alive(); }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.que);
    c.abrir();
    frame(2);
    ASSERT_TRUE(c.abierto());
    escape();
    EXPECT_FALSE(c.abierto());
    EXPECT_EQ(ui::tree().current_scene(), menu);
  }
  // The avatar menu over the bell's list: the avatar menu, added last, goes first.
  h._abrir_notifs();
  h._menu_avatar();
  frame(2);
  escape();
  EXPECT_FALSE(h.popup_avatar.alive());
  EXPECT_TRUE(h.lista_notif.alive());
  escape();
  EXPECT_FALSE(h.lista_notif.alive());
}

// The avatar menu and the bell's list are placed under their buttons when they open: a refresh
// leaves them open, a resize of the window (which moves the buttons) closes them.
TEST_F(HubTest, CambiarElTamanoDeLaVentanaCierraLosDesplegables) {
  MenuHub& h = hub_del_menu();
  durante(1.0);
  h._abrir_notifs();
  frame(2);
  h._menu_avatar();
  frame(2);
  h.refrescar();
  frame(2);
  EXPECT_TRUE(h.popup_avatar.alive());
  EXPECT_TRUE(h.lista_notif.alive());
  ui::tree().set_viewport_size({1280, 720});
  frame(3);
  EXPECT_FALSE(h.popup_avatar.alive());
  EXPECT_FALSE(h.lista_notif.alive());
}

// An unread entry's red dot sits in the row's right margin: a long line wraps before it instead of
// running under it, unread or read, with or without the list scrolling.
TEST_F(HubTest, ElPuntoDeNoLeidaNoTapaElTextoDeLaFila) {
  MenuHub& h = hub_del_menu();
  durante(1.0);
  Notificaciones::lista().clear();
  const std::string largo = "Elige el dorso de cada mazo y los Dominios calzan dentro de la Zona de Batalla.";
  for (int n : {1, 12}) {
    SCOPED_TRACE(n);
    for (int i = static_cast<int>(Notificaciones::lista().size()); i < n; ++i)
      Notificaciones::agregar("a" + std::to_string(i), "actualizacion", "Lumarest se actualizó a la Beta 1.0.13", largo);
    h._abrir_notifs();
    frame(3);
    ASSERT_TRUE(h.lista_notif.alive());
    int revisadas = 0;
    std::function<void(ui::Node&, float)> revisar = [&](ui::Node& n, float tope) {
      if (auto* l = dynamic_cast<ui::Label*>(&n); l && !l->text().empty()) {
        EXPECT_LE(l->global_rect().end().x, tope) << l->text();
        ++revisadas;
      }
      for (auto& c : n.children()) revisar(*c, tope);
    };
    std::function<void(ui::Node&)> filas = [&](ui::Node& n) {
      if (n.name == "FilaNotif") {
        auto& f = static_cast<ui::Control&>(n);
        revisar(n, f.global_rect().end().x - 14 - 4.5f);  // the dot's left edge
      }
      for (auto& c : n.children()) filas(*c);
    };
    filas(*h.lista_notif.get());
    EXPECT_GE(revisadas, 3 * n);
    h.lista_notif->queue_free();
    h.lista_notif.reset();
    frame(2);
  }
}

// The avatar's pop-up stays inside the window in every language: the Portuguese account entry is
// wider than the panel's usual width and pushed it past the right edge.
TEST_F(HubTest, ElMenuDelAvatarCabeEnLaVentanaEnCadaIdioma) {
  MenuHub& h = hub_del_menu();
  for (const char* idioma : {"es", "en", "pt"}) {
    SCOPED_TRACE(idioma);
    ASSERT_TRUE(platform::tr_set_language(idioma));
    h._menu_avatar();
    frame(2);
    auto* capa = h.popup_avatar.get();
    ASSERT_NE(capa, nullptr);
    auto* panel = dynamic_cast<ui::Control*>(capa->child(0));
    ASSERT_NE(panel, nullptr);
    EXPECT_LE(panel->global_rect().end().x, h.global_rect().end().x - 10);
    EXPECT_GT(panel->global_rect().left(), h.global_rect().left());
    capa->queue_free();
    frame();
  }
  platform::tr_set_language("es");
}

TEST_F(HubTest, LaPrimeraVezNoAbreVentanaYTrasUnaActualizacionSi) {
  std::string act = "act_" + std::string(red::version::MOSTRAR);
  auto entrada = [&]() -> const Json* {
    for (const Json& e : Notificaciones::lista())
      if (json::get_str(e, "id") == act) return &e;
    return nullptr;
  };
  {
    MenuHub& h = hub_del_menu();
    durante(3.0);
    EXPECT_EQ(json::as_str(Perfil::g("version_vista", "")), red::version::MOSTRAR);
    ASSERT_NE(entrada(), nullptr);
    EXPECT_FALSE(json::get_bool(*entrada(), "leida"));
    EXPECT_FALSE(h.ventana.alive());
    EXPECT_TRUE(h._toasts.empty());
    EXPECT_EQ(h.campana->cuenta, 1);
  }
  {
    // The next start with the same version: nothing new.
    MenuHub& h = hub_del_menu();
    durante(3.0);
    EXPECT_FALSE(h.ventana.alive());
    EXPECT_EQ(Notificaciones::lista().size(), 1u);
  }
  {
    // After an update: the entry for the new version, and 1.2 s later the window.
    Perfil::datos()["version_vista"] = "Beta 1.0.12";
    Notificaciones::lista().clear();
    MenuHub& h = hub_del_menu();
    durante(1.0);
    EXPECT_FALSE(h.ventana.alive());
    durante(0.5);
    ASSERT_TRUE(h.ventana.alive());
    ASSERT_NE(entrada(), nullptr);
    EXPECT_FALSE(json::get_bool(*entrada(), "leida"));  // the window does not read it
    auto* todas = buscar<ui::Button>(*h.ventana.get(), "VerNovedades");
    ASSERT_NE(todas, nullptr);
    todas->pressed.emit();
    durante(0.5);
    EXPECT_FALSE(h.ventana.alive());
    EXPECT_NE(dynamic_cast<menus::PantallaNovedades*>(menu->pantalla_abierta.get()), nullptr);
  }
  {
    // A screen opened before the 1.2 s are up keeps the window away.
    Perfil::datos()["version_vista"] = "Beta 1.0.12";
    abiertas.clear();
    MenuHub& h = hub_del_menu();
    menu->_abrir("misiones");
    durante(2.0);
    EXPECT_FALSE(h.ventana.alive());
    // Opening the update entry shows the window.
    cerrar_abierta();
    h._accion_notif(*entrada());
    EXPECT_TRUE(h.ventana.alive());
    EXPECT_TRUE(json::get_bool(*entrada(), "leida"));
  }
}

TEST_F(HubTest, ElRetoSeAnunciaUnaVezYSeActualizaSinToast) {
  pruebas::Anfitrion host;
  std::int64_t inicio = Notificaciones::ahora() + 2 * 86400 + 5 * 3600 + 30;
  auto responder = [&](std::int64_t ahora, bool activo) {
    host.rutas["/api/torneo"].cuerpo =
        Json{{"ok", true}, {"ahora", ahora}, {"inicio", inicio}, {"activo", activo}}.dump();
  };
  responder(Notificaciones::ahora(), false);
  Cuenta::fijar_api(host.base() + "/api");
  Perfil::datos()["version_vista"] = red::version::MOSTRAR;  // no update entry in the way
  MenuHub& h = hub_del_menu();
  std::string id = "reto_" + std::to_string(inicio);
  auto reto = [&]() -> const Json* {
    for (const Json& e : Notificaciones::lista())
      if (json::get_str(e, "id") == id) return &e;
    return nullptr;
  };
  ASSERT_TRUE(hasta([&] { return reto() != nullptr; }));
  EXPECT_EQ(json::get_str(*reto(), "titulo"), "En 2 días comienza el Reto del fin de semana");
  EXPECT_EQ(json::get_str(*reto(), "accion"), "torneo");
  EXPECT_EQ(h._toasts.size(), 1u);
  Notificaciones::marcar(id);
  // Started: the same entry, unread again, no new toast.
  responder(inicio + 10, true);
  durante(5.6);
  h._t_misiones = 29.9;
  ASSERT_TRUE(hasta([&] { return json::get_str(*reto(), "titulo") == "¡El Reto del fin de semana ya comenzó!"; }));
  EXPECT_FALSE(json::get_bool(*reto(), "leida"));
  EXPECT_EQ(vivos(h._toasts), 0);
  EXPECT_EQ(Notificaciones::lista().size(), 1u);
  // Opening it opens the weekend challenge.
  h._accion_notif(*reto());
  frame();
  EXPECT_EQ(abiertas, std::vector<std::string>{"torneo"});
}

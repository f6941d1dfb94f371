// The main menu's look, headless: the background choice, the table layout's placement, the rank
// box, the mode popup and the slide carousel.
#include <set>

#include "fixture.h"
#include "menus/carrusel_menu.h"
#include "menus/main_menu.h"
#include "menus/menu_mesa.h"
#include "menus/widgets_menu.h"
#include "platform/core/rng.h"
#include "platform/fx/nodes.h"
#include "platform/core/text.h"
#include "player_data/clasificatoria.h"
#include "ui_kit/fondos_lista.h"
#include "ui_kit/paleta.h"

using menus::Carrusel;
using menus::Lamina;
using menus::MenuPrincipal;
using platform::Json;
using platform::gfx::Rect;
using platform::gfx::Vec2;
namespace ui = platform::ui;

namespace {

class AspectoMenu : public MenusTest {
 protected:
  MenuPrincipal& menu(Vec2 tam = {1600, 900}) {
    platform::options::set({"--menu_viejo"});
    ui::tree().set_viewport_size(tam);
    ui::tree().change_scene_to(menus::ESCENA_MENU);
    frame(2);
    auto* m = dynamic_cast<MenuPrincipal*>(ui::tree().current_scene());
    EXPECT_NE(m, nullptr);
    return *m;
  }
  static Rect r(const ui::Control* c) { return c ? c->rect() : Rect{}; }
};

TEST_F(AspectoMenu, APinnedBackgroundStaysAndTheRotationNeverRepeats) {
  const auto& lista = FondosLista::FONDOS;
  platform::Rng rng(11);
  // Pinned to one of the backgrounds: the start shows it and no tick changes anything.
  EXPECT_EQ(MenuPrincipal::_elegir_fondo("", lista[4], true, rng), lista[4]);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(MenuPrincipal::_elegir_fondo(lista[4], lista[4], false, rng), "");
  // A newly pinned background takes over at the next tick.
  EXPECT_EQ(MenuPrincipal::_elegir_fondo(lista[1], lista[4], false, rng), lista[4]);
  // Unpinned, or pinned to a path outside the list: a tick always picks another background.
  std::set<std::string> vistos;
  for (const std::string fijado : {"", "assets/fondos/no_esta.webp"}) {
    std::string actual = lista[0];
    for (int i = 0; i < 300; ++i) {
      std::string s = MenuPrincipal::_elegir_fondo(actual, fijado, false, rng);
      ASSERT_NE(s, "");
      ASSERT_NE(s, actual);
      ASSERT_NE(std::find(lista.begin(), lista.end(), s), lista.end());
      vistos.insert(s);
      actual = s;
    }
  }
  EXPECT_EQ(vistos.size(), lista.size());
}

// The background's slow zoom and living shader are held between refreshes and the showcase table
// renders off the window: most frames of the menu change only what moves on it.
TEST_F(AspectoMenu, FramesInARowRedrawNothingOverTheWholeWindow) {
  menu();
  durante(4.0);  // past the entrance, its texts drawn once
  auto fallos = cambios_de_ventana_entera(30);
  EXPECT_TRUE(fallos.empty()) << fallos.front();
}

// The embers simulated ahead when the menu starts rise over the window's whole width, not in a
// column at its middle (they were born before the first layout gave the emitter its width).
TEST_F(AspectoMenu, TheEmbersRiseOverTheWholeWidthFromTheStart) {
  MenuPrincipal& m = menu();
  ASSERT_NE(m.brasas, nullptr);
  float izq = 1e9f, der = -1e9f;
  for (const auto& p : m.brasas->particles.particles()) {
    if (!p.active) continue;
    float x = m.brasas->particles.world_position(p).x;
    izq = std::min(izq, x);
    der = std::max(der, x);
  }
  EXPECT_GT(der - izq, 0.6f * 1600) << izq << " to " << der;
}

// A background band of an opaque picture at full opacity is drawn onto the window without
// blending, straight from its grid; one that lets anything below show (the layer or the menu
// fading, a picture with see-through pixels) is drawn into a picture blended over it.
TEST_F(AspectoMenu, TheBackgroundIsCopiedUnblendedOnlyWhereNothingBelowShows) {
  struct Caso {
    const char* que;
    bool opaca;
    float capa, menu;
    bool copia;  // and drawn straight on the window, with no picture of its own to finish first
  } casos[] = {
      {"opaque and shown", true, 1, 1, true},
      {"the layer fading", true, 0.5f, 1, false},
      {"the menu fading", true, 1, 0.5f, false},
      {"see-through picture", false, 1, 1, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    platform::gfx::Image img(32, 18, platform::gfx::Color(0.2f, 0.3f, 0.4f, 1));
    if (!c.opaca) img.set_pixel(5, 5, platform::gfx::Color(0.2f, 0.3f, 0.4f, 0.5f));
    platform::gfx::texture_cache::put(FondosLista::FONDOS[7], platform::gfx::Texture::from_image(img));
    Perfil::s("vitrina_fondo", FondosLista::FONDOS[7]);
    MenuPrincipal& m = menu();
    ui::Control* capa = m.fondo_a->modulate.a > 0.5f ? m.fondo_a : m.fondo_b;
    capa->modulate.a = c.capa;
    m.modulate.a = c.menu;
    platform::gfx::DrawList dl;
    capa->draw(dl);
    int bandas = 0;
    for (const auto& cmd : dl.commands()) {
      if (cmd.callback) EXPECT_FALSE(c.copia) << "the bands drawn into pictures of their own";
      if (cmd.callback || !cmd.index_count) continue;
      ++bandas;
      EXPECT_EQ(cmd.blend == platform::gfx::BlendMode::Replace, c.copia);
    }
    EXPECT_GT(bandas, 0);
    platform::gfx::texture_cache::clear();
  }
}

// The embers rising behind the showcase table or JUGAR would not show through the table's top or
// the button's face: the parts they cover are left out of their drawing, while each shows at full
// opacity.
TEST_F(AspectoMenu, TheShowcaseTableAndJugarCoverTheEmbersBehindThem) {
  MenuPrincipal& m = menu();
  durante(2.0);
  auto* mesa3d = dynamic_cast<menus::MesaMenu*>(m.mesa3d);
  ASSERT_NE(mesa3d, nullptr);
  auto tapas = [&] {
    std::vector<Rect> v;
    m.tapas_brasas(v);
    return v;
  };
  std::vector<Rect> t = tapas();
  ASSERT_EQ(t.size(), 2u);
  Rect mesa = mesa3d->global_rect();
  EXPECT_GE(t[0].left(), mesa.left());
  EXPECT_LE(t[0].right(), mesa.right());
  EXPECT_GE(t[0].top(), mesa3d->global_position().y + mesa3d->borde_lejano());
  EXPECT_LE(t[0].bottom(), mesa.bottom());
  EXPECT_GT(t[0].size.x * t[0].size.y, 0.4f * mesa.size.x * mesa.size.y);
  // JUGAR's face between its slanted ends.
  ASSERT_NE(m.jugar_btn, nullptr);
  Rect jugar = m.jugar_btn->global_rect();
  EXPECT_GE(t[1].left(), jugar.left() + 0.22f * jugar.size.y);
  EXPECT_LE(t[1].right(), jugar.right() - 0.22f * jugar.size.y);
  EXPECT_GE(t[1].top(), jugar.top());
  EXPECT_LE(t[1].bottom(), jugar.bottom());
  EXPECT_GT(t[1].size.x * t[1].size.y, 0.4f * jugar.size.x * jugar.size.y);
  mesa3d->modulate.a = 0.5f;
  EXPECT_EQ(tapas().size(), 1u);
  m.jugar_btn->modulate.a = 0.5f;
  EXPECT_TRUE(tapas().empty());
}

TEST_F(AspectoMenu, TheMenuShowsThePinnedBackgroundAndKeepsItOnEveryTick) {
  Perfil::s("vitrina_fondo", FondosLista::FONDOS[7]);
  MenuPrincipal& m = menu();
  EXPECT_EQ(m.bg_actual(), FondosLista::FONDOS[7]);
  durante(MenuPrincipal::ROTAR_FONDO * 2 + 1);
  EXPECT_EQ(m.bg_actual(), FondosLista::FONDOS[7]);
  EXPECT_LE(m.fondo_a->index_in_parent(), 1);
  EXPECT_LE(m.fondo_b->index_in_parent(), 1);
}

TEST_F(AspectoMenu, TheTableLayoutAt1920x1080AndBelowTheSmallestWindow) {
  MenuPrincipal& m = menu({1920, 1080});
  durante(3);
  const float W = 1920, H = 1080, by = H - 140;
  EXPECT_EQ(r(m.barra_superior).size, (Vec2{W, 132}));
  Rect tabs = r(m.pestanas);
  EXPECT_FLOAT_EQ(tabs.right(), W - 16);
  EXPECT_FLOAT_EQ(tabs.top(), 10);
  EXPECT_FLOAT_EQ(tabs.size.y, 58);
  Rect logo = r(m.titulo_img);
  EXPECT_EQ(logo.size, (Vec2{250, 66}));
  // The logo is centred between the profile area and the tabs.
  EXPECT_NEAR(logo.center().x, (18 + 230 + tabs.left()) * 0.5f, 0.5f);
  Rect perfil = r(m.bloque_perfil);
  EXPECT_FLOAT_EQ(perfil.right(), logo.left() - 22);
  EXPECT_EQ(perfil.pos, (Vec2{18, 8}));
  EXPECT_EQ(r(m.caja_rango), (Rect{{26, by}, {320, 118}}));
  Rect jugar = r(m.boton_jugar);
  EXPECT_EQ(jugar, (Rect{{W - 20 - 430, by}, {430, 118}}));
  Rect sel = r(m.selector_modo);
  EXPECT_FLOAT_EQ(sel.right(), jugar.left() - 18);
  EXPECT_FLOAT_EQ(sel.size.x, 300);
  Rect mazo = r(m.barra_mazo);
  EXPECT_FLOAT_EQ(mazo.left(), 364);
  EXPECT_FLOAT_EQ(mazo.right(), sel.left() - 18);
  Rect car = r(m.carrusel);
  EXPECT_EQ(car.size, (Vec2{320, 330}));
  EXPECT_FLOAT_EQ(car.left(), 26);
  EXPECT_FLOAT_EQ(r(m.boton_aprende).top(), car.bottom() + 14);
  EXPECT_FLOAT_EQ(r(m.iconos_enlaces).top(), r(m.boton_aprende).top() + 70);
  EXPECT_GE(car.top(), MenuPrincipal::BAR_H + 22.f);
  EXPECT_LE(r(m.iconos_enlaces).bottom(), by - 34);

  // Too small a window: every widget keeps its place.
  for (Vec2 t : {Vec2{399, 800}, Vec2{1200, 299}, Vec2{120, 80}}) {
    ui::tree().set_viewport_size(t);
    frame(2);
    EXPECT_EQ(r(m.boton_jugar), jugar) << t.x << " x " << t.y;
    EXPECT_EQ(r(m.titulo_img), logo);
  }
}

TEST_F(AspectoMenu, TheRankBoxReadsTheLastRankedRecord) {
  MenuPrincipal& m = menu();
  struct Caso {
    Json r;
    float barra;
    std::string linea;
  } casos[] = {
      {Json::object(), 0.f, "Toca para ver la Clasificatoria"},
      {Json{{"div", Clasificatoria::GRAN_MAESTRO}, {"gm_pts", 412}}, 1.f, "412 puntos de ranking"},
      {Json{{"div", 5}, {"pts", 30}, {"req", 120}, {"temporada", 3}}, 0.25f, "30 / 120 puntos · Temporada 3"},
      {Json{{"div", 2}, {"pts", 3}, {"req", 0}}, 3.f, "3 / 0 puntos · Temporada 1"},
  };
  for (const Caso& c : casos) {
    MainMenu::rango_clasif = c.r;
    m.refrescar();
    EXPECT_FLOAT_EQ(m.rango_barra->valor, c.barra) << c.r.dump();
    EXPECT_EQ(m.rango_sub->text(), c.linea);
    EXPECT_EQ(m.rango_nombre->text(), c.r.empty() ? "Tu rango" : Clasificatoria::nombre_tr(c.r["div"].get<int>()));
  }
  MainMenu::rango_clasif = Json::object();
}

// The rank box's hint reads whole in every language, on the desktop and in the phone's narrower box:
// it wraps onto a second line inside the box instead of ending in "…" ("Toque para ver a Ranqu…").
TEST_F(AspectoMenu, TheRankBoxHintReadsWholeInEveryLanguage) {
  for (bool telefono : {false, true}) {
    for (const char* idioma : {"es", "en", "pt"}) {
      SCOPED_TRACE(std::string(idioma) + (telefono ? " phone" : " desktop"));
      ASSERT_TRUE(platform::tr_set_language(idioma));
      if (telefono) ::setenv("LMR_CELULAR", "1", 1);
      MenuPrincipal& m = menu();
      durante(3);
      ::unsetenv("LMR_CELULAR");
      ASSERT_EQ(m.movil, telefono);
      const ui::Label& l = *m.rango_sub;
      EXPECT_EQ(l.text(), platform::tr("Toca para ver la Clasificatoria"));
      EXPECT_LE(l.text_width(), l.size().x + 0.5f);
      EXPECT_LE(l.line_count(), 2);
      EXPECT_LE(l.global_rect().bottom(), m.caja_rango->global_rect().bottom());
    }
  }
  platform::tr_set_language("es");
}

TEST_F(AspectoMenu, TheModePopupSitsOverTheSelectorInsideTheWindow) {
  struct Caso {
    Rect selector;
    float x;
  } casos[] = {{{{600, 700}, {300, 118}}, 600 + 150 - 220}, {{{0, 700}, {240, 44}}, 10}, {{{1500, 700}, {300, 44}}, 1600 - 10 - 440}};
  for (const Caso& c : casos) {
    Rect p = MenuPrincipal::rect_popup_modo(c.selector, {1600, 900}, 300);
    EXPECT_FLOAT_EQ(p.size.x, 440);
    EXPECT_FLOAT_EQ(p.left(), c.x);
    EXPECT_FLOAT_EQ(p.bottom(), c.selector.top() - 10);
  }

  MenuPrincipal& m = menu();
  durante(3);
  m._abrir_popup_modo();
  frame();
  ui::Control* capa = m._popup_modo.get();
  ASSERT_NE(capa, nullptr);
  // A press outside the panel closes it and chooses nothing.
  ui::InputEvent e;
  e.type = ui::InputEvent::Type::MouseButton;
  e.button = ui::MouseButton::Left;
  e.pressed = true;
  e.position = {5, 5};
  ui::tree().input(e);
  frame();
  EXPECT_EQ(m._popup_modo.get(), nullptr);
  EXPECT_EQ(m._modo_actual(), "rapida");
  // A row chosen: the selector and the line under JUGAR change at once.
  m._abrir_popup_modo();
  frame();
  ASSERT_NE(m._popup_modo.get(), nullptr);
  std::vector<menus::FilaModo*> filas;
  std::function<void(ui::Node&)> buscar = [&](ui::Node& n) {
    if (auto* f = dynamic_cast<menus::FilaModo*>(&n)) filas.push_back(f);
    for (auto& c : n.children()) buscar(*c);
  };
  buscar(*m._popup_modo.get());
  ASSERT_EQ(filas.size(), menus::MODOS.size());
  filas[3]->pressed.emit();
  EXPECT_EQ(m._modo_actual(), "torres");
  EXPECT_EQ(m.modo_sel->valor, "Torres de Desafío");
  EXPECT_EQ(m.jugar_btn->sub, "Torres de Desafío · 8 torres de 8 pisos");
  frame();
  EXPECT_EQ(m._popup_modo.get(), nullptr);
}

TEST_F(AspectoMenu, ThePhoneLayoutSharesTheBottomRowAroundJugar) {
  // The side margin: the wider safe-area inset plus 10, never under 28.
  struct Caso {
    float izq, der, m;
  } casos[] = {{0, 0, 28}, {50, 0, 60}, {0, 50, 60}, {10, 12, 28}, {30, 44, 54}};
  for (const Caso& c : casos) EXPECT_FLOAT_EQ(MenuPrincipal::margen_movil_de(c.izq, c.der), c.m) << c.izq << " " << c.der;

  ::setenv("LMR_CELULAR", "1", 1);
  MenuPrincipal& m = menu({1600, 900});
  durante(3);
  ::unsetenv("LMR_CELULAR");
  ASSERT_TRUE(m.movil);
  ASSERT_EQ(m.nav_items.size(), 4u);
  const float W = 1600, H = 900, mg = 28;
  Rect jugar = r(m.boton_jugar);
  EXPECT_EQ(jugar, (Rect{{(W - 384) * 0.5f, H - 16 - 120}, {384, 120}}));
  float zona = jugar.left() - 24 - mg;
  Rect rango = r(m.caja_rango);
  EXPECT_FLOAT_EQ(rango.left(), mg);
  EXPECT_FLOAT_EQ(rango.size.x, 0.44f * zona);
  EXPECT_FLOAT_EQ(r(m.nav_items[0]).left(), mg + 0.44f * zona);
  EXPECT_FLOAT_EQ(r(m.nav_items[0]).size.x, 0.28f * zona);
  EXPECT_FLOAT_EQ(r(m.nav_items[1]).right(), jugar.left() - 24);
  EXPECT_FLOAT_EQ(r(m.nav_items[2]).left(), jugar.right() + 24);
  EXPECT_FLOAT_EQ(r(m.nav_items[3]).size.x, 0.5f * zona);
  Rect sel = r(m.selector_modo);
  EXPECT_EQ(sel, (Rect{{(W - 340) * 0.5f, jugar.top() - 52}, {340, 44}}));
  EXPECT_TRUE(m.modo_sel->compacto);
  Rect mesa = r(m.mesa3d);
  EXPECT_FLOAT_EQ(mesa.left(), mg);
  EXPECT_FLOAT_EQ(mesa.right(), W - mg);
  EXPECT_FLOAT_EQ(mesa.bottom(), sel.top() - 8);
  // The desktop-only widgets stay hidden; the table action names the deck chooser in the deck view.
  EXPECT_FALSE(m.pestanas->visible());
  EXPECT_FALSE(m.carrusel->visible());
  EXPECT_FALSE(m.barra_mazo->visible());
  Perfil::s("menu_vista", "mazo");
  m.refrescar();
  EXPECT_EQ(static_cast<ui::Button*>(m.accion_mesa)->text(), "CAMBIAR MAZO");
  // Narrower than 340 / 0.24, JUGAR keeps 340 and the zones beside it shrink.
  ui::tree().set_viewport_size({1200, 700});
  frame(2);
  EXPECT_FLOAT_EQ(r(m.boton_jugar).size.x, 340);
}

// Above the phone's table the view switch and the table's action never cover each other, nor the
// version line: at 720 x 1280 "PERSONALIZAR" lay over the switch's "MAZO", at 400 wide over its middle.
TEST_F(AspectoMenu, ThePhoneViewSwitchAndTableActionKeepApart) {
  ::setenv("LMR_CELULAR", "1", 1);
  MenuPrincipal& m = menu();
  ::unsetenv("LMR_CELULAR");
  ASSERT_TRUE(m.movil);
  for (const char* vista : {"vitrina", "mazo"}) {
    for (const char* idioma : {"es", "pt"}) {
      ASSERT_TRUE(platform::tr_set_language(idioma));
      Perfil::s("menu_vista", vista);
      for (Vec2 t : {Vec2{400, 866}, Vec2{720, 1280}, Vec2{844, 390}, Vec2{1280, 720}, Vec2{1600, 900}}) {
        SCOPED_TRACE(std::string(vista) + " " + idioma + " " + std::to_string(int(t.x)) + " x " + std::to_string(int(t.y)));
        ui::tree().set_viewport_size(t);
        m.refrescar();
        durante(1);
        Rect cambio = m.cambio_vista->global_rect(), accion = m.accion_mesa->global_rect();
        EXPECT_FALSE(cambio.intersects(accion));
        EXPECT_FALSE(cambio.intersects(m.etiqueta_version->global_rect()));
        EXPECT_GE(cambio.left(), 0);
        EXPECT_LE(accion.right(), t.x);
        EXPECT_GE(m.mesa3d->global_rect().top(), std::min(cambio.top(), accion.bottom() + 8) - 0.5f);
      }
    }
  }
  Perfil::s("menu_vista", "vitrina");
  platform::tr_set_language("es");
}

// The rank box keeps its badge, heading, bar and hint inside its own share of the bottom row at every
// phone width: at 1280 x 720 the bar and the hint ran over "MAZOS" beside the box.
TEST_F(AspectoMenu, ThePhoneRankBoxKeepsToItsShareOfTheBottomRow) {
  ::setenv("LMR_CELULAR", "1", 1);
  MenuPrincipal& m = menu();
  ::unsetenv("LMR_CELULAR");
  ASSERT_TRUE(m.movil);
  for (const char* idioma : {"es", "en", "pt"}) {
    ASSERT_TRUE(platform::tr_set_language(idioma));
    for (Vec2 t : {Vec2{720, 1280}, Vec2{1024, 600}, Vec2{1280, 720}, Vec2{1366, 768}, Vec2{1600, 900}, Vec2{1920, 1080},
                   Vec2{2560, 1080}}) {
      SCOPED_TRACE(std::string(idioma) + " " + std::to_string(int(t.x)) + " x " + std::to_string(int(t.y)));
      ui::tree().set_viewport_size(t);
      m.refrescar();
      durante(1);
      // Too narrow a share for the box: the two items take the whole side instead of half of it.
      Rect caja = m.caja_rango->global_rect();
      if (!m.caja_rango->is_visible_in_tree()) {
        EXPECT_FLOAT_EQ(m.nav_items[0]->global_rect().left(), caja.left());
        continue;
      }
      EXPECT_LE(caja.right(), m.nav_items[0]->global_rect().left() + 0.5f);
      std::function<void(const ui::Node&)> dentro = [&](const ui::Node& n) {
        for (const auto& h : n.children()) {
          auto* c = dynamic_cast<const ui::Control*>(h.get());
          if (!c || !c->is_visible_in_tree()) continue;
          Rect g = c->global_rect();
          EXPECT_GE(g.left(), caja.left() - 0.5f) << c->name;
          EXPECT_LE(g.right(), caja.right() + 0.5f) << c->name;
          dentro(*c);
        }
      };
      dentro(*m.caja_rango);
    }
  }
  platform::tr_set_language("es");
}

// On a phone held upright (and on a narrow browser window) the pieces of the top bar and the
// labels of the bottom row stay apart: at 720 x 1280 the icons covered the logo and "DECKS" ran
// into "COLLECTION"; at 400 x 860 they covered the player's name and title. The bottom labels share
// one size ("PERFIL" stood larger than "MISSÕES" beside it).
TEST_F(AspectoMenu, ThePhoneBarsKeepTheirPiecesApartAtEveryWidth) {
  ::setenv("LMR_CELULAR", "1", 1);
  MenuPrincipal& m = menu();
  ::unsetenv("LMR_CELULAR");
  ASSERT_TRUE(m.movil);
  ASSERT_EQ(m.nav_items.size(), 4u);
  for (const char* idioma : {"es", "en", "pt"}) {
    ASSERT_TRUE(platform::tr_set_language(idioma));
    for (Vec2 t : {Vec2{400, 860}, Vec2{500, 900}, Vec2{720, 1280}, Vec2{900, 420}, Vec2{1024, 600}, Vec2{1280, 720},
                   Vec2{1920, 1080}}) {
      SCOPED_TRACE(std::string(idioma) + " " + std::to_string(int(t.x)) + " x " + std::to_string(int(t.y)));
      ui::tree().set_viewport_size(t);
      m.refrescar();
      durante(1);
      Rect iconos = m.barra_movil_sup->global_rect(), perfil = m.bloque_perfil->global_rect();
      EXPECT_LE(perfil.right(), iconos.left());
      // What the profile shows stays in it, the name with room for a few letters; the icons
      // stay a fingertip wide.
      for (ui::Control* c : {static_cast<ui::Control*>(m.avatar), static_cast<ui::Control*>(m.nombre_jugador),
                             static_cast<ui::Control*>(m.titulo_jugador)})
        EXPECT_LE(c->global_rect().right(), iconos.left()) << c->name;
      EXPECT_GE(m.nombre_jugador->global_rect().size.x, 100);
      for (auto& h : m.barra_movil_sup->children()) EXPECT_GE(h->as_control()->global_rect().size.x, 44);
      if (m.titulo_img->is_visible_in_tree()) {
        Rect logo = m.titulo_img->global_rect();
        EXPECT_GE(logo.left(), perfil.right());
        EXPECT_LE(logo.right(), iconos.left());
      }
      // Each label is centred in its item; neighbours' labels never meet.
      auto rotulo = [&](std::size_t i) {
        const menus::NavItem& n = *static_cast<const menus::NavItem*>(m.nav_items[i]);
        float w = P::titulo()->width(n.rotulo(), n.tam_rotulo());
        Rect g = n.global_rect();
        return std::pair<float, float>{g.center().x - w * 0.5f, g.center().x + w * 0.5f};
      };
      EXPECT_LE(rotulo(0).second, rotulo(1).first);
      EXPECT_LE(rotulo(1).second, m.boton_jugar->global_rect().left());
      EXPECT_GE(rotulo(2).first, m.boton_jugar->global_rect().right());
      EXPECT_LE(rotulo(2).second, rotulo(3).first);
      EXPECT_LE(rotulo(3).second, t.x);
      for (const menus::NavItem* n : m.nav_items) EXPECT_EQ(n->tam_rotulo(), m.nav_items[0]->tam_rotulo()) << n->texto;
      // Every label whole (at 400 wide they were cut to "MA…" and "CO…") and every item a
      // fingertip wide.
      for (const menus::NavItem* n : m.nav_items) {
        EXPECT_EQ(n->rotulo(), platform::tr(n->texto));
        EXPECT_GE(n->global_rect().size.x, 44) << n->texto;
      }
    }
  }
  platform::tr_set_language("es");
}

TEST_F(AspectoMenu, TheTableActionNamesWhatItOpens) {
  MenuPrincipal& m = menu();
  auto* accion = static_cast<ui::Button*>(m.accion_mesa);
  EXPECT_EQ(accion->text(), "PERSONALIZAR");
  Perfil::s("menu_vista", "mazo");
  m.refrescar();
  EXPECT_EQ(accion->text(), "EDITAR MAZO");
}

// ---- the slide carousel

class CarruselTest : public MenusTest {
 protected:
  Carrusel& carrusel(int n) {
    auto& c = ui::tree().root().add<Carrusel>();
    c.set_rect({{0, 0}, {320, 300}});
    std::vector<Lamina> l(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) l[static_cast<std::size_t>(i)].accion = [this, i] { acciones.push_back(i); };
    c.poner(std::move(l));
    return c;
  }
  static void soltar(Carrusel& c, Vec2 p) {
    ui::InputEvent e;
    e.type = ui::InputEvent::Type::MouseButton;
    e.button = ui::MouseButton::Left;
    e.pressed = false;
    e.position = p;
    c.gui_input(e);
  }
  std::vector<int> acciones;
};

TEST_F(CarruselTest, AdvancesEverySevenSecondsWithAShortFade) {
  Carrusel& c = carrusel(4);
  EXPECT_EQ(c.actual, 0);
  EXPECT_FLOAT_EQ(c.fundido(), 1);
  for (int i = 0; i < 7 * 60; ++i) c.process(1.0 / 60.0);
  EXPECT_EQ(c.actual, 0);
  c.process(0.04);
  EXPECT_EQ(c.actual, 1);
  EXPECT_EQ(c.saliendo(), 0);
  EXPECT_NEAR(c.fundido(), 0.1f, 1e-3f);  // the fade starts in the frame that moves on
  c.process(0.2);
  EXPECT_NEAR(c.fundido(), 0.6f, 1e-3f);
  c.process(0.16);
  EXPECT_FLOAT_EQ(c.fundido(), 1);
  // ir wraps both ways.
  c.ir(-1);
  EXPECT_EQ(c.actual, 3);
  c.ir(4);
  EXPECT_EQ(c.actual, 0);
  // A new list shows its first slide without restarting the clock.
  for (int i = 0; i < 5 * 60; ++i) c.process(1.0 / 60.0);
  c.ir(2);
  for (int i = 0; i < 5 * 60; ++i) c.process(1.0 / 60.0);
  double antes = c.reloj();
  c.poner(std::vector<Lamina>(3));
  EXPECT_EQ(c.actual, 0);
  EXPECT_DOUBLE_EQ(c.reloj(), antes);
  // One slide stands still.
  Carrusel& una = carrusel(1);
  for (int i = 0; i < 20 * 60; ++i) una.process(1.0 / 60.0);
  EXPECT_EQ(una.actual, 0);
}

TEST_F(CarruselTest, ArrowsStepTheSlidesAndTheRestRunsTheAction) {
  Carrusel& c = carrusel(4);
  Rect izq = c.zona_flecha(false), der = c.zona_flecha(true);
  EXPECT_EQ(izq.size, (Vec2{46, 46}));
  EXPECT_FLOAT_EQ(izq.left(), 0);
  EXPECT_FLOAT_EQ(der.right(), 320);
  EXPECT_FLOAT_EQ(izq.center().y, 300 * 0.44f);
  soltar(c, izq.pos + Vec2{1, 1});  // 8 px outside the drawn circle still counts
  EXPECT_EQ(c.actual, 3);
  soltar(c, der.center());
  EXPECT_EQ(c.actual, 0);
  EXPECT_TRUE(acciones.empty());
  soltar(c, {160, 250});
  EXPECT_EQ(acciones, std::vector<int>{0});
  c.laminas[0].accion = nullptr;
  soltar(c, {160, 250});
  EXPECT_EQ(acciones.size(), 1u);
  // A single slide: the arrows still take releases and leave it in place.
  Carrusel& una = carrusel(1);
  soltar(una, una.zona_flecha(true).center());
  EXPECT_EQ(una.actual, 0);
  EXPECT_EQ(acciones.size(), 1u);
}

TEST_F(CarruselTest, TheBodyWrapsToThreeLines) {
  auto f = P::texto();
  auto cinco = Carrusel::envolver(*f, "uno dos tres cuatro cinco seis siete ocho nueve diez once doce", 15, 90);
  EXPECT_EQ(cinco.size(), 3u);
  for (const auto& l : cinco) EXPECT_LE(f->width(l, 15), 90);
  auto larga = Carrusel::envolver(*f, "corto Supercalifragilisticoespialidosamente fin", 15, 60);
  ASSERT_GE(larga.size(), 2u);
  EXPECT_EQ(larga[1], "Supercalifragilisticoespialidosamente");
  EXPECT_TRUE(Carrusel::envolver(*f, "", 15, 60).empty());
}

}  // namespace

// ---- the showcase table

namespace {

class MesaTest : public MenusTest {
 protected:
  menus::MesaMenu& mesa(Vec2 tam = {1200, 600}) {
    auto& m = ui::tree().root().add<menus::MesaMenu>();
    m.set_rect({{0, 0}, tam});
    frame();
    return m;
  }
  static std::vector<menus::CartaMesa> cartas(int n) {
    std::vector<menus::CartaMesa> v(static_cast<std::size_t>(n));
    for (auto& c : v) c.tex = platform::gfx::Texture::from_image(platform::gfx::Image(4, 6, platform::gfx::Color(1, 1, 1, 1)));
    return v;
  }
  static void toque(menus::MesaMenu& m, Vec2 p, bool abajo) {
    ui::InputEvent e;
    e.type = ui::InputEvent::Type::Touch;
    e.pressed = abajo;
    e.position = p;
    m.gui_input(e);
  }
};

TEST_F(MesaTest, TheFarEdgeSits20PixelsBelowTheTopAndCardsKeepTheirBounds) {
  for (Vec2 tam : {Vec2{1200, 600}, Vec2{700, 420}, Vec2{260, 900}}) {
    auto& m = mesa(tam);
    EXPECT_NEAR(m.borde_lejano(), 20.f, 0.5f) << tam.x << " x " << tam.y;
    EXPECT_GE(m.ancho_carta(), 40.f);
    EXPECT_GE(m.radio(), 90.f);
    EXPECT_LE(m.radio(), 210.f);
    // The front edge stands 4 pixels above the bottom.
    EXPECT_NEAR(m.proyectar({0, 0, 0}).y, tam.y - 4, 0.5f);
    m.queue_free();
    frame();
  }
  // Too small a widget keeps its last layout.
  auto& m = mesa();
  float cw = m.ancho_carta();
  m.set_size({40, 600});
  frame();
  EXPECT_FLOAT_EQ(m.ancho_carta(), cw);
}

TEST_F(MesaTest, SlotsFillInOrderAndTheLowerIndexWinsAHit) {
  auto& m = mesa();
  auto lista = cartas(14);
  lista[3].tex = nullptr;  // an empty place in the middle
  m.poner_cartas(lista);
  frame();
  for (int i = 0; i < menus::MesaMenu::SLOTS; ++i) EXPECT_EQ(m.slot(i).visible, i != 3) << i;
  std::vector<int> tocadas;
  m.carta_tocada.connect([&](int i) { tocadas.push_back(i); });
  // Each card is found at its own resting place; the empty one is found nowhere.
  for (int i : {0, 4, 6, 11}) EXPECT_EQ(m._carta_en(m.proyectar(m.slot(i).base)), i);
  EXPECT_EQ(m._carta_en(m.proyectar(m.slot(3).base)), -1);
  // In the gap between two neighbours there is no card.
  Vec2 a = m.proyectar(m.slot(0).base), b = m.proyectar(m.slot(1).base);
  EXPECT_EQ(m._carta_en({(a.x + b.x) * 0.5f, a.y}), -1);
  // A tap on a card reports its index; on the portal nothing.
  ui::InputEvent e;
  e.type = ui::InputEvent::Type::MouseButton;
  e.button = ui::MouseButton::Left;
  e.pressed = false;
  e.position = m.proyectar(m.slot(4).base);
  m.gui_input(e);
  e.position = m.proyectar({0, m.tam_mesa().y * 0.5f, 0});
  m.gui_input(e);
  EXPECT_EQ(tocadas, std::vector<int>{4});
}

TEST_F(MesaTest, WhereTwoCardsOverlapTheLowerSlotWins) {
  // So narrow that the two blocks of the back row overlap in the middle.
  auto& m = mesa({204, 600});
  m.poner_cartas(cartas(12));
  frame();
  Vec2 c2 = m.proyectar(m.slot(2).base), c3 = m.proyectar(m.slot(3).base);
  ASSERT_LT(c3.x, c2.x);
  EXPECT_EQ(m._carta_en({(c2.x + c3.x) * 0.5f, c2.y}), 2);
}

TEST_F(MesaTest, AFingerHeldLiftsTheCardAndItsReleaseTapsNothing) {
  auto& m = mesa();
  m.poner_cartas(cartas(12));
  frame();
  std::vector<int> tocadas;
  m.carta_tocada.connect([&](int i) { tocadas.push_back(i); });
  Vec2 p = m.proyectar(m.slot(7).base);
  // Down and up within 0.2 s, released elsewhere: the card it went down on is tapped.
  toque(m, p, true);
  for (int i = 0; i < 12; ++i) m.paso(1.0 / 60.0);
  toque(m, {5, 5}, false);
  EXPECT_EQ(tocadas, std::vector<int>{7});
  // Held 0.3 s: the card rises (and keeps rising while held), and the release taps nothing.
  toque(m, p, true);
  for (int i = 0; i < 40; ++i) m.paso(1.0 / 60.0);
  EXPECT_GT(m.slot(7).alzado, 0.5f);
  toque(m, p, false);
  EXPECT_EQ(tocadas.size(), 1u);
  for (int i = 0; i < 30; ++i) m.paso(1.0 / 60.0);
  EXPECT_FLOAT_EQ(m.slot(7).alzado, 0.f);
}

TEST_F(MesaTest, ADeckOfThirteenShowsElevenCardsAndATileForTwoMore) {
  auto lista = [](int n) {
    Json c = Json::array();
    for (int i = 0; i < n; ++i) c.push_back(Json::array({"kael", i % 2 ? "e" : "b"}));
    return c;
  };
  auto trece = MenuPrincipal::tiles_de_mazo(lista(13));
  ASSERT_EQ(trece.size(), 12u);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(trece[static_cast<std::size_t>(i)].mas, 0);
  EXPECT_EQ(trece[11].mas, 2);
  auto doce = MenuPrincipal::tiles_de_mazo(lista(12));
  ASSERT_EQ(doce.size(), 12u);
  for (const auto& c : doce) EXPECT_EQ(c.mas, 0);
  EXPECT_EQ(doce[1].version, "e");
  // On the table the tile is the last slot and carries its label.
  auto& m = ui::tree().root().add<menus::MesaMenu>();
  m.set_rect({{0, 0}, {1200, 600}});
  frame();
  for (auto& c : trece)
    if (c.mas == 0 && !c.tex) c.tex = platform::gfx::Texture::from_image(platform::gfx::Image(2, 3));
  m.poner_cartas(trece);
  frame();
  ASSERT_NE(m.etiqueta_mas(), nullptr);
  EXPECT_TRUE(m.slot(11).visible);
  bool mas = false;
  m.mas_tocado.connect([&] { mas = true; });
  ui::InputEvent e;
  e.type = ui::InputEvent::Type::MouseButton;
  e.button = ui::MouseButton::Left;
  e.pressed = false;
  e.position = m.proyectar(m.slot(11).base);
  m.gui_input(e);
  EXPECT_TRUE(mas);
}

// On a phone held upright the tile is narrow: its "+2 / Ver las 30 cartas" breaks inside it in
// every language (in English "See all 30 cards" ran past the tile's right side).
TEST_F(MesaTest, TheTilesTextStaysInsideItOnANarrowTable) {
  auto tiles = MenuPrincipal::tiles_de_mazo([] {
    Json c = Json::array();
    for (int i = 0; i < 13; ++i) c.push_back(Json::array({"kael", "b"}));
    return c;
  }());
  for (auto& c : tiles)
    if (c.mas == 0) c.tex = platform::gfx::Texture::from_image(platform::gfx::Image(2, 3));
  for (const char* idioma : {"es", "en", "pt"}) {
    ASSERT_TRUE(platform::tr_set_language(idioma));
    auto& m = mesa({540, 700});
    m.poner_cartas(tiles);
    frame();
    auto* l = dynamic_cast<ui::Label*>(m.etiqueta_mas());
    ASSERT_NE(l, nullptr);
    // Centred on its tile: a text wider than the tile widened the label to the right.
    float centro = m.proyectar(m.slot(11).base).x;
    EXPECT_NEAR(l->position().x + 0.5f * l->size().x, centro, 1.f) << idioma << ": " << l->text();
    EXPECT_LE(l->text_width(), l->size().x + 0.5f) << idioma;
    m.queue_free();
    frame();
  }
  platform::tr_set_language("es");
}

}  // namespace

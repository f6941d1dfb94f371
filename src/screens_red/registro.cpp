/*
 * Registers the factories through which the main menu opens the online screens and the hub gets
 * its friends dock. Each factory builds a new object whenever it is called. The dock and four of
 * the five screens get their way back to the menu from `menu_de`, a bundle of callbacks over one
 * weak pointer, while the search screen gets just its fields. A room can also be joined from
 * inside that bundle, which builds the rooms screen directly instead of going through the table.
 */
#include "screens_red/registro.h"

#include "match/entrega.h"
#include "menus/main_menu.h"
#include "menus/menu_hub.h"
#include "menus/pantallas.h"
#include "platform/ui/tree.h"
#include "screens_red/menu_amigos.h"
#include "screens_red/pantalla_amigos.h"
#include "screens_red/pantalla_busqueda.h"
#include "screens_red/pantalla_clasificatoria.h"
#include "screens_red/pantalla_red.h"
#include "screens_red/pantalla_torneo.h"
#include "ui_kit/ui.h"

namespace pantallas_red {

namespace json = platform::json;
using menus::Apertura;
using menus::MenuPrincipal;

// A null menu gives back a MenuRed with no callback set here. Otherwise each lambda keeps its own
// copy of the weak pointer and tests it on every call.
MenuRed menu_de(MenuPrincipal* m) {
  MenuRed r;
  if (!m) return r;
  ui::Weak<MenuPrincipal> w(m);
  // This callback must return something, so a menu that is gone yields an empty object.
  r.mazo_activo = [w] { return w.alive() ? w->mazo_activo() : Json::object(); };
  r.buscar_clasif = [w] {
    if (w.alive()) w->_buscar_clasif();
  };
  r.buscar_torneo = [w] {
    if (w.alive()) w->buscar_torneo();
  };
  r.invitar_amigo = [w](std::int64_t id, const std::string& nombre) {
    if (w.alive()) w->invitar_amigo(id, nombre);
  };
  r.abrir = [w](const std::string& n) {
    if (w.alive()) w->_abrir(n);
  };
  r.unir_sala = [w](const std::string& codigo) {
    if (!w.alive()) return;
    // The screen open now is released first, because `pantalla_abierta` is overwritten below and
    // would no longer lead to it.
    if (auto* p = w->pantalla_abierta.get()) p->queue_free();
    MainMenu::red_origen = "sala";
    // Filled before it enters the menu: the screen reads what to do on opening as it enters.
    auto s = std::make_unique<PantallaRed>();
    s->menu = menu_de(w.get());
    s->al_abrir = Json{{"unir", codigo}};
    // The plain pointer is taken before the move, which leaves `s` empty. After that the tree owns
    // the screen and `pantalla_abierta` only watches it.
    auto* p = s.get();
    w->add_child(std::move(s));
    w->pantalla_abierta = ui::Weak<ui::Control>(p);
  };
  r.aviso = [w](const std::string& t, platform::gfx::Color c) {
    if (w.alive()) UI::aviso(*w.get(), t, c);
  };
  return r;
}

namespace {

// The friends dock laid in the hub's lower left corner: the hub calls it through its own small
// interface, and the dock reaches the menu (invitations, rooms, notices) through the hub's menu.
class MuelleRed : public menus::MuelleAmigos {
 public:
  MuelleRed() {
    set_anchors_preset(ui::Preset::FullRect);
    mouse_filter = ui::MouseFilter::Ignore;
    z_index = 20;
    dock_ = &add<MenuAmigos>();
  }
  void enter_tree() override {
    // `hub` has to be set before the dock enters the tree, since the callbacks are bound at this
    // point.
    if (hub) dock_->menu = menu_de(hub->menu);
  }
  void colocar(platform::gfx::Vec2 base, float W, float H) override { dock_->colocar(base, W, H); }
  void abrir_panel() override { dock_->abrir_panel(); }
  void abrir_chat(std::int64_t amigo, std::string nombre) override { dock_->abrir_chat(amigo, std::move(nombre)); }
  void responder(std::int64_t de, bool aceptar) override { dock_->responder(de, aceptar); }

 private:
  MenuAmigos* dock_ = nullptr;
};

}  // namespace

void registrar() {
  static bool hecho = false;
  if (hecho) return;
  hecho = true;
  menus::registrar_muelle_amigos([] { return std::make_unique<MuelleRed>(); });
  menus::registrar_pantalla("red", [](const Apertura& a) -> std::unique_ptr<ui::Control> {
    auto s = std::make_unique<PantallaRed>();
    s->menu = menu_de(a.menu);
    // The fields go over whole, in the same form `unir_sala` builds by hand, for example {"unir":
    // code}.
    s->al_abrir = a.campos;
    return s;
  });
  menus::registrar_pantalla("busqueda", [](const Apertura& a) -> std::unique_ptr<ui::Control> {
    auto s = std::make_unique<PantallaBusqueda>();
    const Json& c = a.campos;
    s->mazo = json::get_obj(c, "mazo");
    s->modo_red = json::get_bool(c, "modo_red");
    // This value lasts only when `modo_red` is false; otherwise it is replaced below.
    s->red_mazo = json::get_obj(c, "red_mazo");
    s->red_direccion = json::get_str(c, "red_direccion");
    s->modo_clasif = json::get_bool(c, "modo_clasif");
    s->modo_torneo = json::get_bool(c, "modo_torneo");
    s->solo_prueba = json::get_bool(c, "solo_prueba");
    // The hello deck is the rooms screen's, with the arts and graded copies in use.
    if (s->modo_red) s->red_mazo = PantallaRed::mazo_red();
    return s;
  });
  menus::registrar_pantalla("clasificatoria", [](const Apertura& a) -> std::unique_ptr<ui::Control> {
    auto s = std::make_unique<PantallaClasificatoria>();
    s->menu = menu_de(a.menu);
    return s;
  });
  menus::registrar_pantalla("torneo", [](const Apertura& a) -> std::unique_ptr<ui::Control> {
    auto s = std::make_unique<PantallaTorneo>();
    s->menu = menu_de(a.menu);
    return s;
  });
  menus::registrar_pantalla("amigos", [](const Apertura& a) -> std::unique_ptr<ui::Control> {
    auto s = std::make_unique<PantallaAmigos>();
    s->menu = menu_de(a.menu);
    return s;
  });
}

}  // namespace pantallas_red

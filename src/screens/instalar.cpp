/*
 * Connects the concrete screens to the code that opens them, so the match and the menus need not
 * know their classes. The match gets a factory for its quick settings panel, and the menus get one
 * factory per screen name. Each call makes a fresh screen and hands its ownership to the caller.
 */
#include "screens/instalar.h"

#include "match/capas.h"
#include "match/main_screen.h"
#include "menus/pantallas.h"
#include "screens/ajustes_rapidos.h"
#include "screens/pantalla_ajustes.h"
#include "screens/pantalla_cuenta.h"
#include "screens/pantalla_misiones.h"
#include "screens/pantalla_aprende.h"
#include "screens/pantalla_manual.h"
#include "screens/pantalla_referidos.h"
#include "screens/pantalla_torres.h"
#include "screens/pantalla_perfil.h"

namespace screens {

// Has to run before a screen is opened by name or a match asks for its quick settings.
void instalar() {
  // The surrender goes through the match's own menu handler. `m` is captured by reference, so the
  // match must outlive the panel.
  match::fabricas().ajustes_rapidos = [](match::Main& m) -> std::unique_ptr<match::PanelConBoton> {
    return std::make_unique<AjustesRapidos>([&m] { m._on_menu_pressed(); });
  };
  menus::registrar_pantalla("ajustes", [](const menus::Apertura&) -> std::unique_ptr<ui::Control> {
    return std::make_unique<PantallaAjustes>();
  });
  // The opening's fields and action are set before the screen is handed over, so they are in place
  // when it enters the tree.
  menus::registrar_pantalla("cuenta", [](const menus::Apertura& a) -> std::unique_ptr<ui::Control> {
    auto c = std::make_unique<PantallaCuenta>();
    c->motivo = platform::json::get_str(a.campos, "motivo");
    c->cerrar_al_entrar = platform::json::get_bool(a.campos, "cerrar_al_entrar");
    c->al_entrar = a.accion;
    return c;
  });
  menus::registrar_pantalla("misiones", [](const menus::Apertura&) -> std::unique_ptr<ui::Control> {
    return std::make_unique<PantallaMisiones>();
  });
  menus::registrar_pantalla("referidos", [](const menus::Apertura&) -> std::unique_ptr<ui::Control> {
    return std::make_unique<PantallaReferidos>();
  });
  menus::registrar_pantalla("torres", [](const menus::Apertura& a) -> std::unique_ptr<ui::Control> {
    auto t = std::make_unique<PantallaTorres>();
    t->menu = a.menu;
    return t;
  });
  menus::registrar_pantalla("aprende", [](const menus::Apertura& a) -> std::unique_ptr<ui::Control> {
    auto p = std::make_unique<PantallaAprende>();
    p->al_tutorial = a.accion;
    return p;
  });
  menus::registrar_pantalla("manual", [](const menus::Apertura&) -> std::unique_ptr<ui::Control> {
    return std::make_unique<PantallaManual>();
  });
  menus::registrar_pantalla("perfil", [](const menus::Apertura&) -> std::unique_ptr<ui::Control> {
    return std::make_unique<PantallaPerfil>();
  });
}

}  // namespace screens

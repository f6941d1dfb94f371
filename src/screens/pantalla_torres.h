// The challenge towers (`pantalla_torres`): the eight towers as cards (locked or open, the climb in
// progress, the conquests, the floors whose prize was paid), and a tower's overlay with its floors,
// prizes and difficulties, the deck for the climb, and the buttons to start, continue or abandon
// it. Starting hands a towers match to the match scene. The rules themselves (unlocking, prizes,
// the AI's life per floor, what a win or a loss does) are the towers progress' (player_data).
//
// Opened by the main menu over itself (`abrir_torres_pantalla`); it keeps `menu` and does not use
// it. Escape closes the open overlay, else the screen.
#pragma once

#include <string>
#include <vector>

#include "platform/gfx/texture.h"
#include "platform/ui/button.h"
#include "platform/ui/containers.h"
#include "platform/ui/control.h"
#include "platform/ui/node.h"

namespace menus {
class MenuPrincipal;
}

namespace screens {

namespace ui = platform::ui;

class PantallaTorres : public ui::Control {
 public:
  static constexpr const char* FONDO = "assets/ui/torres_fondo.webp";
  // The colours of the difficulty grades 0 to 3: green, cyan, orange, red.
  static const platform::gfx::Color COLOR_NIVEL[4];

  PantallaTorres();
  menus::MenuPrincipal* menu = nullptr;
  ui::GridContainer* rejilla = nullptr;
  ui::Weak<ui::Control> detalle;

  void ready() override;
  void unhandled_input(const ui::InputEvent& ev) override;

  // Frees the grid's cards and adds one per tower, in unlock order.
  void _pintar();
  ui::Control& _tarjeta(const std::string& adalid);
  // The part of a card picture that holds its art (5-95 % across, 6-58 % down), in texture pixels.
  static platform::gfx::Rect _solo_arte(const platform::gfx::Texture& carta);
  // Opens that tower's overlay (closing one already open).
  void _ver_torre(const std::string& adalid);
  // The decks offered for a new climb: the starter decks in catalogue order, then the player's
  // own complete decks in their stored order.
  static std::vector<std::string> _mazos_validos();
  // Starts or continues that tower's climb with that deck and goes to the match.
  void _subir(const std::string& adalid, const std::string& mazo);
  // The status line of a tower card (locked, climbing, conquered or ready).
  static std::string estado_texto(const std::string& adalid);

 private:
  void _cerrar();
  bool saliendo_ = false;
};

// The floor marks of a tower card: eight diamonds, gold where the floor's prize was paid, the
// current floor of a climb outlined in green.
class MarcasTorre : public ui::Control {
 public:
  MarcasTorre();
  std::vector<int> cobrados;
  int actual = 0;  // 0: no climb in progress
  void draw(platform::gfx::DrawList& dl) override;
};

}  // namespace screens

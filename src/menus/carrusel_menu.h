// The slide carousel of the menu's left column: one slide at a time (a picture cover-cropped to
// the widget, an optional round token, a tag pill, a title and up to three lines of text), moving
// on by itself every CADA seconds with a short cross-fade, two arrows and a row of position dots.
// A release anywhere but on an arrow runs the shown slide's action.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/gfx/font.h"
#include "platform/gfx/texture.h"
#include "platform/ui/control.h"

namespace menus {

namespace ui = platform::ui;

// One slide; every field may be left empty. Texts are catalogue keys, translated when drawn.
struct Lamina {
  platform::gfx::TexturePtr img, ficha;
  std::string etiqueta, titulo, texto;
  std::function<void()> accion;
  // The body as wrapped for the width it was last drawn at.
  std::vector<std::string> lineas;
  float ancho_lineas = -1;
};

class Carrusel : public ui::Control {
 public:
  static constexpr double CADA = 7.0;     // seconds per slide
  static constexpr double FUNDIDO = 2.5;  // fade progress per second (0.4 s)
  static constexpr float RADIO = 14.f;

  Carrusel();
  std::vector<Lamina> laminas;
  int actual = 0;

  // Keeps the list and shows its first slide at once, without a fade; the clock runs on.
  void poner(std::vector<Lamina> lista);
  // Shows slide i (taken modulo the count, so -1 is the last) with a fade from the one shown.
  void ir(int i);

  double reloj() const { return reloj_; }
  float fundido() const { return fundido_; }
  int saliendo() const { return saliendo_; }
  // The two arrow zones: each arrow's 30-pixel square grown by 8 on every side.
  platform::gfx::Rect zona_flecha(bool derecha) const;
  // The text split at single spaces into lines no wider than `ancho` (a word too wide for any
  // line keeps one of its own), at most three.
  static std::vector<std::string> envolver(const platform::gfx::Font& f, const std::string& texto, int tam,
                                           float ancho);

  void process(double dt) override;
  void gui_input(const ui::InputEvent& ev) override;
  void draw(platform::gfx::DrawList& dl) override;

 private:
  void lamina(platform::gfx::DrawList& dl, Lamina& l, float alfa);
  double reloj_ = 0;
  float fundido_ = 1;
  int saliendo_ = -1;
};

}  // namespace menus

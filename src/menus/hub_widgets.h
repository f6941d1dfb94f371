// The desktop hub's own controls: tabs, round buttons, the avatar, the shortcut panels, the news
// carousel, the mission medals, the mode buttons, the bubble that names a mode, and JUGAR. Each
// draws itself from a few public fields that the hub fills (menus/menu_hub.h); the buttons report
// presses like any button and never take the keyboard focus. Their frames, medallion and plate are
// packaged pictures of assets/ui/hub/ when present and drawn in code otherwise; the other pictures
// (icons, art, slides, the avatar) are handed in and may be null, and then nothing stands in for
// them.
//
// Hover and press levels are tweened; the pulsing halos follow the time since the widget was made.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/font.h"
#include "platform/gfx/texture.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/tween.h"

namespace menus::hub {

namespace ui = platform::ui;
using platform::gfx::Color;
using platform::gfx::DrawList;
using platform::gfx::Rect;
using platform::gfx::TexturePtr;
using platform::gfx::Vec2;

// The folder of the hub's own pictures.
inline constexpr const char* HUB = "assets/ui/hub/";

// Words split at single spaces, added to a line while it fits `ancho`; a word that does not fit
// starts a new line (a lone over-long word still makes its own); at most `max` lines.
std::vector<std::string> envolver(const platform::gfx::Font& f, int tam, std::string_view texto, float ancho,
                                  int max = 3);
// The text cut with "…" to fit `ancho` (whole when it fits).
std::string recortar(const platform::gfx::Font& f, int tam, std::string_view texto, float ancho);

// The region of picture t that covers a box of size `dst`: the crop at `fx` of the horizontal
// slack, centred vertically on `fy` of the picture (kept within it).
Rect cubrir(const TexturePtr& t, Vec2 dst, float fx, float fy);

// A flat button of the hub: no focus, pointing hand, no style box, and a hover level eased in and
// out over the given times.
class BotonHub : public ui::Button {
 public:
  BotonHub(std::string nombre, double entrar, double salir);
  float hover = 0;
  // Seconds since the widget was made, and the same in the steps of reloj_a_pasos (the clock of
  // its pulses).
  double vida() const;
  double vida_a_pasos() const;

 private:
  void llevar(float a, double dur);
  std::shared_ptr<ui::Tween> tw_;
  double nacido_;
};

// A tab of the top bar: icon over title. `verde` draws a "?" in a ring instead of the icon and a
// green title; `pronto` puts a small "PRONTO" above it.
class Pestana : public BotonHub {
 public:
  Pestana();
  TexturePtr ico;
  std::string titulo;
  bool activa = false, verde = false, pronto = false;
  void draw(DrawList& dl) override;
};

// A dark disc with a ring and a sign or an icon; with `cuenta` above 0 a pulsing gold halo and a red
// badge with the number ("9+" from 10).
class BotonRedondo : public BotonHub {
 public:
  BotonRedondo();
  TexturePtr ico;
  std::string signo;
  int cuenta = 0;
  // The badge's text for a count: empty at 0 or below, "9+" from 10.
  static std::string insignia(int cuenta);
  void draw(DrawList& dl) override;
};

// The player's picture cropped square on a disc, in a gold ring that brightens on hover.
class Avatar : public BotonHub {
 public:
  Avatar();
  TexturePtr tx;
  // The square of the picture shown: the largest, centred across, a quarter of the vertical slack
  // below the top.
  static Rect recorte(Vec2 tam);
  void draw(DrawList& dl) override;
};

// A shortcut panel: its art cover-fitted in a framed dark field, icon, title and subtitle at the
// left. Hover zooms the art up to 4 % and outlines the field.
class PanelHub : public BotonHub {
 public:
  PanelHub();
  TexturePtr arte, ico;
  std::string titulo, sub;
  float foco = 0.5f;  // vertical focus of the art, 0 top to 1 bottom
  void draw(DrawList& dl) override;
  // The part of the panel (local pixels) that its field covers with no see-through pixel; empty
  // when art with see-through pixels shows there.
  Rect tapa() const;
};

// One slide of the news carousel.
struct Lamina {
  TexturePtr img;
  std::string etiqueta, titulo, texto;  // Spanish; shown translated
  float foco = 0.35f;
  std::function<void()> accion;  // what a press on the slide does; may be empty
};

// The news carousel: turns its slides every 7 s while the pointer is not over it, with a cross-fade;
// arrows and dots move it, a press on the slide runs the slide's action.
class Noticias : public ui::Control {
 public:
  static constexpr float PUNTOS_H = 34;  // the dot strip under the picture
  static constexpr double CADA = 7.0;
  static constexpr double VELOCIDAD_FUNDIDO = 1.6;  // per second
  // The picture's slow zoom moves half a pixel at its sides in this time where it swings fastest
  // (two pixels a second): it steps by that much, and the frames between leave the picture as it is.
  static constexpr double PASO_ZOOM = 0.25;
  static constexpr double VELOCIDAD_ZOOM = 0.12;  // of the zoom's swing, radians per second
  static constexpr int TIRAS_ZOOM = 4;  // strips of the picture that step their zoom in turn
  static constexpr float ZOOM_MAX = 0.035f;  // the zoom swings this far each side of 1
  // A slide without a picture shows a night sky whose glow and stars move this many times a second.
  static constexpr double PASOS_CIELO = 20;

  Noticias();
  std::vector<Lamina> laminas;
  int actual = 0;
  int saliente = -1;    // the slide fading out, -1 none
  float fundido = 1.f;  // 1: no fade
  double reloj = 0;     // time on the shown slide (stands still under the pointer)
  double vida = 0;
  bool encima = false;

  void poner(std::vector<Lamina> l);
  void ir(int i);
  // The picture area and the press areas of the arrows (-1 left, 1 right), in local pixels.
  Rect area_imagen() const;
  Rect area_flecha(int lado) const;
  Vec2 punto(int i) const;  // centre of slide i's dot
  // The part of the widget (local pixels) that the pictures cover with no see-through pixel this
  // frame, at any point of their zoom; empty when none does (no slides, see-through art).
  Rect tapa() const;

  void process(double dt) override;
  void gui_input(const ui::InputEvent& ev) override;
  void draw(DrawList& dl) override;

 private:
  void dibujar_lamina(DrawList& dl, int i, float alfa_img, float alfa_txt);
  // `vida` as of the frame after the last step of reloj_a_pasos: the zoom and the sky move with it.
  double vida_vista_ = 0, paso_ = -1;
  bool tras_paso_ = false;
};

// A timed mission: a medallion with a progress ring and its count, the mission text and reward.
class MedallaMision : public BotonHub {
 public:
  MedallaMision();
  std::string dif, texto_m;
  int prog = 0, total = 0;
  bool lista = false, hecha = false;
  int premio = 0;
  // The share of the ring: min(1, prog / max(1, total)).
  float fraccion() const;
  // "%d/%d", or "¡RECLAMAR!" when ready, "HECHA" when claimed (shown translated).
  std::string cifra() const;
  void draw(DrawList& dl) override;
};

// A play mode: the medallion with the mode's icon; the chosen one glows.
class BotonModo : public BotonHub {
 public:
  BotonModo();
  std::string id;
  TexturePtr ico;
  bool elegido = false;
  void draw(DrawList& dl) override;
};

// The bubble naming a mode: a rounded box with a pointer underneath. Lets the pointer through.
class Globo : public ui::Control {
 public:
  Globo();
  std::string titulo, sub;
  float punta = 0;  // the pointer's x, local
  // Translates both texts, sizes itself to the wider plus 36 by 64, centres over `r` (parent
  // coordinates) kept 8 px inside the parent's width, 12 px above it, pointer at r's centre kept
  // 16 px from the ends; shows and fades in.
  void mostrar(std::string_view titulo_es, std::string_view sub_es, Rect r);
  void draw(DrawList& dl) override;
};

// JUGAR: the gold plate, a pulsing glow, a sheen crossing it, the word and the mode below.
class BotonJugar : public BotonHub {
 public:
  BotonJugar();
  std::string sub;
  float presion = 0;
  void draw(DrawList& dl) override;

 private:
  std::shared_ptr<ui::Tween> tw_presion_;
};

}  // namespace menus::hub

// The main menu's own drawn controls: each keeps a few public fields that the menu sets and draws
// itself from them with plain shapes and text, in the palette's colours and fonts. Every text field
// is a Spanish catalogue key, translated when it is drawn.
//
// Hover and press levels move linearly toward their target over the durations each class gives;
// a widget whose level is still moving, or that carries a pulse or a sweep, asks to be drawn again
// (`anima`). The buttons take no keyboard focus and draw none of the stock button looks.
#pragma once

#include <string>
#include <vector>

#include "platform/gfx/draw_list.h"
#include "platform/gfx/font.h"
#include "platform/gfx/texture.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"

namespace menus {

namespace ui = platform::ui;
using platform::gfx::Color;
using platform::gfx::DrawList;
using platform::gfx::Rect;
using platform::gfx::TexturePtr;
using platform::gfx::Vec2;

// A level that moves linearly toward a target: `ir` starts a run from where it stands.
struct Nivel {
  float objetivo = 0;
  float velocidad = 0;  // per second
  void ir(float& valor, float a, double duracion);
  // Moves `valor` one frame on; true while it changed.
  bool paso(float& valor, double dt);
};

// The stock button looks replaced by nothing and no keyboard focus: the widget draws itself.
void sin_estilos(ui::Button& b);

// Whether every pixel of the texture's picture is opaque: false without a texture or when its
// picture is not kept in memory. Worked out once per texture.
bool textura_opaca(const TexturePtr& t);
// Whether control c is drawn at full opacity: visible in the tree, no modulate or self_modulate
// below 1 on it or an ancestor.
bool opaco_en_arbol(const ui::Control& c);
// Adds to `tapas` the window's part (the tree's coordinates) that a rectangle of control c (local
// pixels) covers, when c is drawn there at full opacity (opaco_en_arbol), neither turned nor
// flipped. The caller answers for
// what c draws in the rectangle being opaque.
void agregar_tapa(const ui::Control& c, Rect local, std::vector<Rect>& tapas);

// A glow's or a badge's pulse, 0.5 + 0.5 sin(w t), in even steps (PASOS_PULSO of them from 0 to
// 1): each step moves a glow by a level or two of the screen's 256, too little to see, and a
// pulsing widget changes on a third of the frames instead of on all of them, so the frames between
// draw nothing of it again.
inline constexpr float PASOS_PULSO = 16;
float pulso(double t, double w);
// The window's clock in the backdrop's steps, twenty a second (the same frames as
// match::PasoDelFondo's): the menus' slow animations (the pulses, the embers, the background's
// bands, the news picture's zoom) read it, so that they change on the same frame in three and the
// two frames between draw none of them again.
double reloj_a_pasos();
// The attention pulses: 0.5 + 0.5 sin(ms / 260) for dots and badges.
float pulso_punto();

// Points of a convex polygon moved `d` outward along every edge's normal (negative: inward).
std::vector<Vec2> desplazar_convexo(const std::vector<Vec2>& poly, float d);
// The part of a convex polygon inside another convex polygon (both clockwise or both not).
std::vector<Vec2> recortar_convexo(const std::vector<Vec2>& poly, const std::vector<Vec2>& ventana);

// The picture of a link button: its icon tinted, or a drawn globe ("web") or speech bubble.
class IconoEnlace : public ui::Control {
 public:
  explicit IconoEnlace(std::string tipo = "web");
  std::string tipo;
  TexturePtr tex;
  Color col = Color::rgb8(0xff, 0xd7, 0x5e);
  enum class Forma { Imagen, Globo, Burbuja };
  Forma forma() const;
  void draw(DrawList& dl) override;
};

// The top bar: its shadow, the navy gradient and the gold bands along its bottom.
class BarraSuperior : public ui::Control {
 public:
  BarraSuperior();
  float alto = 92;
  void draw(DrawList& dl) override;
};

// The large slanted play button with its glow, sweep and embossed "JUGAR".
class BotonJugar : public ui::Button {
 public:
  BotonJugar();
  std::string sub;     // subtitle (catalogue key), under the label
  float brillo = 0;    // hover level
  float barrido = -1;  // the light sweep's run 0..1, -1 idle
  // The label's size for a button of that size: 56 % of the height (50 % with a subtitle), less 2
  // at a time while wider than the room and above 20.
  static int tam_etiqueta(const platform::gfx::Font& f, std::string_view texto, Vec2 tam, bool con_sub);
  // The subtitle as drawn on a button of that size: its size (12 % of the height within 11..16,
  // down to 10 where the face is narrow), its text (cut with "…" where even 10 is too wide) and the
  // middle of its line, which follows the slant so the text stays on the face.
  struct Subtitulo {
    int tam = 0;
    std::string texto;
    Vec2 centro;
  };
  static Subtitulo subtitulo(const platform::gfx::FontPtr& f, std::string_view texto, Vec2 tam);
  std::vector<Vec2> forma() const;
  // The part of the button (local pixels) that its face covers with no see-through pixel: the
  // rectangle between its slanted ends, a pixel in from its smoothed edges.
  Rect tapa() const;
  bool anima() const { return true; }
  void process(double dt) override;
  void draw(DrawList& dl) override;

 private:
  Nivel nivel_;
};

// A tab: the flat text tab of the top bar, or a boxed tab with a drawn icon or a title.
class Pestana : public ui::Button {
 public:
  Pestana();
  bool plano = false;
  std::string titulo;
  bool pronto = false;  // coming soon: the red chip, no underline
  std::string etiqueta;
  std::string icono;  // "amigos", "persona", "engranaje", anything else a book
  bool marca = false;  // the signed-in dot of the account tab
  float brillo = 0;
  bool aviso = false;
  // The chip on the top edge ("PRÓXIMAMENTE", the tag or nothing) and whether the hover underline
  // shows (flat look).
  std::string chip() const;
  bool subrayado() const;
  bool anima() const { return true; }
  void process(double dt) override;
  void draw(DrawList& dl) override;

 private:
  void plana(DrawList& dl);
  void caja(DrawList& dl);
  void chip_en(DrawList& dl, const std::string& texto);
  Nivel nivel_;
};

// The phone's bottom navigation bar.
class BarraNav : public ui::Control {
 public:
  BarraNav();
  void draw(DrawList& dl) override;
};

// An item of the phone's navigation bar: icon, text, a glow while pressed, a red badge.
class NavItem : public ui::Button {
 public:
  NavItem();
  TexturePtr tex;
  std::string texto;
  bool aviso = false;
  float brillo = 0;
  int tam_max = 17;  // the bar gives every item the size its widest label fits at
  int tam_min = 11;  // and the smallest it may take (a narrow window allows less)
  bool anima() const { return aviso || brillo > 0; }
  // The label's size, tam_max down to tam_min, at which it fits the item's width, and the label at
  // that size, cut with "…" where even tam_min is too wide.
  int tam_rotulo() const;
  std::string rotulo() const;
  void process(double dt) override;
  void draw(DrawList& dl) override;

 private:
  Nivel nivel_;
};

// A row of the mode popup: icon, title, subtitle, an optional chip and a chevron.
class FilaModo : public ui::Button {
 public:
  FilaModo();
  TexturePtr tex;
  std::string titulo, sub, etiqueta;
  float brillo = 0;
  bool anima() const { return true; }
  void process(double dt) override;
  void draw(DrawList& dl) override;

 private:
  Nivel nivel_;
};

// A showcase tile: the picture on a dark card that lifts under the pointer, a gold outline when
// highlighted and a grade badge.
class CartaVitrina : public ui::Control {
 public:
  CartaVitrina();
  TexturePtr tex;
  float alza = 0;
  bool resalta = false;
  double nota = -1;
  // The grade text's size as a share of the badge's diameter: 0.38 for three characters or more.
  static float escala_nota(std::string_view texto);
  bool anima() const { return alza != nivel_.objetivo; }
  void process(double dt) override;
  void draw(DrawList& dl) override;

 private:
  Nivel nivel_;
};

// The mode selector: the mode's icon and title in a rounded box (the phone form is one line).
class SelectorModo : public ui::Button {
 public:
  SelectorModo();
  TexturePtr tex;
  std::string valor;  // the mode's title (catalogue key)
  bool compacto = false;
  float brillo = 0;
  bool anima() const { return brillo != nivel_.objetivo; }
  void process(double dt) override;
  void draw(DrawList& dl) override;

 private:
  Nivel nivel_;
};

// The rank progress bar: a rounded track and a gold fill never narrower than the bar is high.
class BarraRango : public ui::Control {
 public:
  BarraRango();
  float valor = 0;
  float ancho_relleno() const;  // 0 without any progress
  void draw(DrawList& dl) override;
};

// The fan of card pictures on the deck bar.
class Abanico : public ui::Control {
 public:
  static constexpr float RATIO = 1.3956f;
  Abanico();
  std::vector<TexturePtr> texs;  // an entry may be null: its place stays empty
  struct Pose {
    Vec2 centro;
    float grados = 0;
    Vec2 tam;
  };
  // Where n cards go in a fan of that size.
  static std::vector<Pose> poses(int n, Vec2 tam);
  void draw(DrawList& dl) override;
};

}  // namespace menus

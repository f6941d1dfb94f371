// The small shapes the table's effects draw in code: light rays, rings, the Aguante shield, the
// light beam, the status glyphs, the challenge beam, the flying card with its shadow, the followers
// that keep effects on a moving card, the rising texts, gradient bands, and squares drawn through
// an effect shader. Every one ignores the pointer and draws around its own origin or in its own
// rectangle; none of them animates itself except where said (their users tween the members).
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "platform/gfx/draw_list.h"
#include "platform/gfx/material.h"
#include "platform/gfx/texture.h"
#include "platform/ui/control.h"
#include "platform/ui/label.h"
#include "platform/ui/widgets.h"

namespace match_fx {

namespace ui = platform::ui;
namespace gfx = platform::gfx;
using gfx::Color;
using gfx::DrawList;
using gfx::Rect;
using gfx::TexturePtr;
using gfx::Vec2;

class Efectos;

// A control that never takes the pointer.
class Forma : public ui::Control {
 public:
  explicit Forma(std::string n) : ui::Control(std::move(n)) { mouse_filter = ui::MouseFilter::Ignore; }
};

// A burst of light rays around the origin: n rays of up to `largo`, turned by giro + semilla, and a
// soft white core.
class Rayos : public Forma {
 public:
  Rayos() : Forma("Rayos") {}
  Color col{1, 0.85f, 0.4f, 1};
  float largo = 220;
  int n = 14;
  float giro = 0, semilla = 0;
  // Length factor of ray i: 0.6 + 0.4 h, h the signed fractional part of a hash of i and the seed.
  static float factor(int i, float semilla);
  void draw(DrawList& dl) override;
};

// A glowing ring of radius r and width w around the origin: a faint halo, the ring, a white core.
class Anillo : public Forma {
 public:
  Anillo() : Forma("Ring") {}
  float r = 10, w = 4;
  Color col{1, 1, 1, 1};
  void set_r(float v) { r = v; }
  void draw(DrawList& dl) override;
};

// A heraldic shield filling the control: six points, a translucent fill and a pale outline.
class Escudo : public Forma {
 public:
  Escudo() : Forma("Shield") {}
  Color col = Color::rgb8(0x6f, 0xc3, 0xff);
  static std::array<Vec2, 6> puntos(Vec2 tam);
  void draw(DrawList& dl) override;
};

// A vertical beam of light filling the control, brightest at its bottom centre.
class Haz : public Forma {
 public:
  Haz() : Forma("Haz") {}
  Color col{1, 1, 1, 1};
  void draw(DrawList& dl) override;
};

// A status glyph drawn in its square: "ojo" (blind), "sello" (silence), "calavera" (curse) or
// "reloj" (exhaust), closing with `cierre` from 0 to 1.
class Glifo : public Forma {
 public:
  Glifo() : Forma("Glifo") {}
  std::string tipo = "ojo";
  Color col{1, 1, 1, 1};
  float cierre = 0;
  void draw(DrawList& dl) override;

 private:
  void trazo(DrawList& dl, std::span<const Vec2> pts, float s, bool cerrado = false);
};

// The beam between two cards: drawn from a up to the fraction prog toward b.
class Rayo : public Forma {
 public:
  Rayo() : Forma("Beam") {}
  Vec2 a{0, 0}, b{0, 0};
  float prog = 0;
  Color col{1, 0.23f, 0.19f, 1};
  void draw(DrawList& dl) override;
};

// A flying card: its shadow under it, the picture stretched over the control, a height that moves
// the shadow and a flip that squashes the picture (the second picture shows from half way).
class Volador : public Forma {
 public:
  Volador();
  TexturePtr tex0, tex1;
  // 0 on the table; the higher, the larger, further and fainter the shadow.
  float altura = 0;
  // Horizontal squash of the picture during a flip, 1 down to 0.04.
  float vuelta = 1;
  bool segunda = false;  // tex1 shows
  float aspecto() const;
  // Fits the flyer to the largest rect of the picture's aspect inside r, centred in it.
  void poner(const Rect& r);
  // The rect between a and b at v, fitted.
  void ir(float v, const Rect& a, const Rect& b);
  void girar(float v);
  // The shadow's rect and opacity (local coordinates) for the current height and flip.
  Rect rect_sombra() const;
  float alfa_sombra() const;
  void draw(DrawList& dl) override;
};

// Holds effect nodes that must follow a card view: it moves with the view's offset from where it
// was when the follower was made, and frees itself when its life runs out or it holds nothing.
class Seguidor : public Forma {
 public:
  Seguidor() : Forma("Seguidor") { set_process(true); }
  Efectos* efx = nullptr;
  std::string key;
  Vec2 base{0, 0};
  double vida = 3.5;
  void process(double dt) override;
};

// A rising text: a label with a dark outline, centred in its box.
class Texto : public ui::Label {
 public:
  Texto();
};

// A band of colour that fades to transparent at both ends, horizontal (across) or vertical (from
// transparent at the top to `col` at the bottom).
class Degradado : public Forma {
 public:
  Degradado() : Forma("Degradado") {}
  Color col{1, 1, 1, 1};
  bool vertical = false;
  gfx::BlendMode blend = gfx::BlendMode::Normal;
  void draw(DrawList& dl) override;
};

// A square (or any rect) drawn through its effect shader: a white picture over the control, so
// that the shader's v_uv runs 0 to 1 across it.
class CuadroShader : public Forma {
 public:
  CuadroShader() : Forma("CuadroShader") {}
  void draw(DrawList& dl) override;
};

// A plain rect of colour (veils and flashes), with its own blend.
class Capa : public Forma {
 public:
  explicit Capa(Color c = Color(1, 1, 1, 1)) : Forma("Capa"), col(c) {}
  Color col;
  gfx::BlendMode blend = gfx::BlendMode::Normal;
  void draw(DrawList& dl) override;
};

// A picture that keeps its aspect, centred in the control, ignoring the texture's own size.
class Imagen : public ui::TextureRect {
 public:
  explicit Imagen(TexturePtr t);
};

// A filled polygon with an outline (the shards of the heart).
class Poligono : public Forma {
 public:
  Poligono() : Forma("Poligono") {}
  std::vector<Vec2> pts;
  Color col{1, 1, 1, 1}, borde{1, 1, 1, 1};
  float ancho = 2;
  void draw(DrawList& dl) override;
};

}  // namespace match_fx

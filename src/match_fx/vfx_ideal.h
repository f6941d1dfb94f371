// The per-Ideal effects library (`VfxIdeal`): each of the five Ideals has its own look and sound
// when one of its cards lands on the table (`entrar`), strikes (`golpe`) and dies (`morir`), and
// the pieces those looks are made of: six particle pictures, a particle emitter driven by an
// option record, a lightning bolt, a rune circle, a slash arc and a sprite-sheet player. A card's
// Ideal is the first of its Ideals.
//
// Every operation that draws takes the match's effects layer first and adds its nodes to it (in
// its coordinates) unless a parent is given; every node frees itself when its animation ends. A
// look plays from its sprite sheet (assets/vfx/<stem>_<moment>.webp, with an optional .json
// description) when one is packaged and the environment variable VFX_ANTIGUO is empty or unset;
// otherwise it is built from particles. Nothing shows without full effects or while the layer is
// off, and a card without one of the five Ideals gets no look and no sound.
//
// The colour table and the pictures are read elsewhere too (the card inspector, the domain
// borders, the table ambience).
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/game.h"
#include "match/capas.h"
#include "platform/core/json.h"
#include "platform/core/rng.h"
#include "platform/fx/nodes.h"
#include "platform/gfx/image.h"
#include "platform/gfx/texture.h"
#include "platform/ui/control.h"

namespace vfx_ideal {

namespace ui = platform::ui;
using match::CapaEfectos;
using platform::gfx::Color;
using platform::gfx::Rect;
using platform::gfx::TexturePtr;
using platform::gfx::Vec2;

// ---- Tables

// The light (k0), main (k1) and dark (k2) colour of an Ideal.
struct Colores {
  Color k0, k1, k2;
};
struct EntradaIdeal {
  const char* ideal;
  Colores col;
  const char* stem;  // file stem of its sheets and sounds
};
extern const std::array<EntradaIdeal, 5> COL;
// The colours of one of the five Ideals; null for any other name.
const Colores* colores(std::string_view ideal);
// The file stem of an Ideal ("impetu" ...); empty for any other name.
std::string_view golpe_vfx(std::string_view ideal);
// The colour a sheet of that stem lights the table with (white for any other stem).
Color luz(std::string_view stem);

// The name of a card's first Ideal; "" for none (or no card).
std::string ideal_de(const engine::CardInst* c);

// ---- Particle pictures
// "llama", "hoja", "cristal", "humo", "chispa", "brasa": 64 x 64, white, the shape in the alpha;
// any other name is fully transparent. Each is made once per process.
platform::gfx::Image imagen(std::string_view nombre);
TexturePtr tex(std::string_view nombre);

// ---- Emitter
struct Opciones {
  std::string tex = "brasa";
  int n = 20;                    // before the quality scaling
  double vida = 0.8;             // particle life, s
  double dura = 0;               // emission time; 0 or less: one burst
  std::optional<float> golpe;    // explosiveness: 0.9 for a burst, 0 for timed emission
  Vec2 dir{0, -1};
  float abre = 180;              // spread, degrees
  float vel = 160;               // highest speed
  float vel_min = 0.4f;          // lowest speed as a fraction of vel
  Vec2 grav{0, 0};
  float freno = 0;               // damping
  float tam = 0.5f;              // highest scale; the lowest is 0.45 of it
  std::optional<std::array<float, 3>> curva;  // scale factors at 0, 0.5 and 1 of the life
  std::optional<Vec2> rect;      // half size of a rectangular emission area
  std::optional<float> radio;    // radius of a circular emission outline (without rect)
  std::optional<float> giro;     // spin, degrees per second both ways, random start angle
  std::optional<float> orbita;   // orbit speed between 0.6 and 1 of it
  std::optional<float> radial;   // radial acceleration between 0.7 and 1 of it
  std::vector<Color> cols{Color(1, 1, 1, 1), Color(1, 1, 1, 1)};
  float a0 = 1;                  // alpha of the first colour
  bool suma = true;              // additive light
  int z = 0;
  ui::Control* padre = nullptr;  // null: the layer
};
// The emitter, started at once at pos; null when effects do not run. It stops emitting after
// `dura` and frees itself `dura` + life + 0.5 s after the start.
platform::fx::ParticlesNode* emitir(CapaEfectos& efx, Vec2 pos, const Opciones& o);

// ---- Sprite sheets
struct Hoja {
  TexturePtr tex;
  int cols = 8, filas = 5, cuadros = 40;
  double fps = 30;
  // Per cell, the part of it that shows (see partes_de); null when the sheet's pixels are not at
  // hand, and every cell is drawn whole.
  std::shared_ptr<const std::vector<Rect>> partes;
};
// Per cell of a sheet of cols x filas cells (the first `cuadros`), the box of its pixels that are
// not wholly transparent, grown by a few texels each way for the filtering's reach and kept inside
// the cell, in texels from the cell's corner; an empty box for a cell that shows nothing. A frame
// drawn over only that box lays the same pixels as the whole cell, whose clear margins draw nothing.
std::vector<Rect> partes_de(const platform::gfx::Image& img, int cols, int filas, int cuadros);
// A sheet's four numbers from its description (defaults for missing keys, or for anything that
// is not an object).
Hoja describir(const platform::Json& d);
// The sheet of that name ("impetu_golpe"), looked up once per process; null when not packaged.
const Hoja* hoja(const std::string& nombre);
// Plays a sheet at pos, side `tam`, turned at random when `girar`, lighting the table; false when
// the sheet is not packaged.
bool estallido(CapaEfectos& efx, Vec2 pos, const std::string& nombre, float tam = 300, ui::Control* padre = nullptr,
               bool girar = true);

// ---- Primitives (shown only with full effects and the layer on)
void rayo(CapaEfectos& efx, Vec2 a, Vec2 b, Color col, double dur = 0.28, float grosor = 5, ui::Control* padre = nullptr,
          double retardo = 0);
void runas(CapaEfectos& efx, Vec2 pos, float radio, Color col, double dur = 1.0, ui::Control* padre = nullptr,
           float aplaste = 0.42f);
void tajo(CapaEfectos& efx, Vec2 pos, float radio, Color col, float angulo = -0.6f, double dur = 0.28,
          ui::Control* padre = nullptr);

// ---- The three moments
// r: the card's table rectangle in the layer's coordinates.
void entrar(CapaEfectos& efx, const Rect& r, const engine::CardInst& c);
void golpe(CapaEfectos& efx, Vec2 p, const engine::CardInst& c, float fuerza = 1.0f, ui::Control* padre = nullptr);
void morir(CapaEfectos& efx, const Rect& r, const engine::CardInst& c);
// The square an entry or death sheet covers for a token rectangle.
Rect cuadro_ficha(const Rect& r);

// ---- Widgets (mouse-transparent, drawn every frame)

// A lightning bolt from a to b that re-rolls its shape every 0.045 s of frame time.
class Rayo : public ui::Control {
 public:
  Rayo();
  Vec2 a{0, 0}, b{0, 0};
  Color col = Color::rgb8(0xff, 0xf6, 0xb0);
  float grosor = 5;
  // The current paths: the main one first, then the two branches.
  const std::vector<std::vector<Vec2>>& caminos() const { return caminos_; }
  void enter_tree() override;
  void process(double dt) override;
  void draw(platform::gfx::DrawList& dl) override;
  void rehacer();

 private:
  // Refills `pts` in place (its storage is kept from one remake to the next).
  void quebrada(std::vector<Vec2>& pts, Vec2 p0, Vec2 p1, int n, float caos);
  platform::Rng rng_;
  std::vector<std::vector<Vec2>> caminos_;
  double acumulado_ = 0;
};

// A rune circle of `n` glyphs around its origin, revealed glyph by glyph by `prog`.
class Runas : public ui::Control {
 public:
  Runas();
  float radio = 90;
  Color col = Color::rgb8(0x9f, 0xd0, 0xff);
  int n = 7;
  float giro = 0;
  float prog = 0;
  int semilla = 0;  // 0..7, chosen at creation
  struct Trazo {
    Vec2 a, b;
  };
  static const std::array<std::vector<Trazo>, 8> GLIFOS;
  // How much glyph i shows (0 to 1).
  float fuerza_glifo(int i) const;
  void draw(platform::gfx::DrawList& dl) override;
};

// A slash arc around its origin whose head runs ahead of its tail.
class Tajo : public ui::Control {
 public:
  Tajo();
  Color col = Color::rgb8(0xff, 0xb3, 0x47);
  float radio = 120;
  float prog = 0;
  float angulo = -0.6f;
  // The arc's ends in radians: head and tail.
  std::pair<float, float> extremos() const;
  void draw(platform::gfx::DrawList& dl) override;
};

// Plays the cells of a sheet in order, centred on its origin, then frees itself.
class Flipbook : public ui::Control {
 public:
  Flipbook();
  TexturePtr tex;
  int cols = 8, filas = 5, cuadros = 40;
  double fps = 30;
  float tam = 300;
  float giro = 0;
  double t = 0;
  std::shared_ptr<const std::vector<Rect>> partes;  // of its sheet's cells (Hoja::partes)
  int cuadro() const;
  void process(double dt) override;
  void draw(platform::gfx::DrawList& dl) override;
};

// Tests: forget the looked-up sheets.
void olvidar_para_pruebas();

}  // namespace vfx_ideal

namespace VfxIdeal = vfx_ideal;

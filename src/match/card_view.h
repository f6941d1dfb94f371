// CardView: the one widget that shows a card during a match (both hands, the choices of the card
// dialog, the graveyard viewer) and, in its token mode, a unit or Adalid on the table (`Ficha`).
//
// It is built with a plain constructor and configured once by `setup` with a card, the match and
// the options; what it shows is taken from the card's state at that moment (the table is rebuilt
// after every change, so widgets are never updated, only replaced). Afterwards only animations
// change it: the hover lift and tilt of hand cards, the badges, and the lifts and recolourings
// that the combat presentation and the effects apply to tokens.
//
// Faces: the art face when a picture exists (the card's own art, the provisional art, the other
// unit version, an alternate art), otherwise the text face drawn in code; the back when face
// down. Missing pictures are looked up once and remembered (one log line per missing file).
//
// Class-level lookups serve the whole screen and the effects layer: the face and back pictures,
// the Ideal colours and the grade plate of a graded copy.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/game.h"
#include "platform/core/signal.h"
#include "platform/gfx/material.h"
#include "platform/gfx/texture.h"
#include "platform/ui/control.h"
#include "platform/ui/tween.h"

namespace match {

using platform::Signal;
using platform::gfx::Color;
using platform::gfx::MaterialPtr;
using platform::gfx::TexturePtr;
namespace ui = platform::ui;

class Ficha;

// The card view options (absent keys take these defaults).
struct OpcionesCarta {
  bool face_down = false;  // the back instead of the face; never a token; no inspection
  bool drag = false;       // a left press emits drag_pressed instead of clicked
  bool small = false;      // 60 x 84 and the compact layout
  bool big = false;        // 150 x 210
  int w = 0;               // > 0: width w, height w * 838 / 600 (wins over small and big for the size)
  bool lift = false;       // hover lift and tilt
  bool highlight = false;  // gold border and glow
  bool selected = false;   // white border and glow (wins over highlight)
  bool dim = false;
  bool ficha = false;  // token mode for a face-up unit or Adalid
  int fw = 104;        // the token's side
  std::optional<Color> brillo;
  bool desafiada = false, objetivo = false, objetivo_aliado = false;
};

inline constexpr Color KW_COLOR = Color::rgb8(0xff, 0x9a, 0x2e);
inline constexpr int CARD_W = 104, CARD_H = 146;

class CardView : public ui::Control {
 public:
  CardView();
  ~CardView() override;

  // Builds the widget once, before it is put into the tree. `game` may be null: every strength
  // shown is then the card's printed base.
  void setup(const engine::CardInst& card, const engine::Game* game, const OpcionesCarta& opts = {});

  // The card as it was at setup, its uid, and the match it belongs to.
  const engine::CardInst& card() const { return card_; }
  int uid() const { return card_.uid; }
  bool has_card() const { return card_.data != nullptr; }
  const engine::Game* game() const { return game_; }
  const OpcionesCarta& opciones() const { return opts_; }
  bool face_down() const { return face_down_; }
  // Which face was built: the picture, the text face, or a token.
  bool cara_de_texto() const { return !picture_ && !ficha_; }
  const TexturePtr& picture() const { return picture_; }
  Ficha* ficha() const { return ficha_; }
  // The material the picture is drawn with (glow, greyscale, tilt), or null.
  const MaterialPtr& material_arte() const { return pic_mat_; }
  bool lifted() const { return lifted_; }
  // The current strength shown: the engine's, or the printed base without an engine.
  int fuerza() const;

  Signal<int> clicked;                // uid
  Signal<int, CardView*> drag_pressed;
  Signal<int, CardView*> inspected;   // right press on a face-up card
  Signal<int> hovered;
  Signal<> unhovered;

  // ---- class-level lookups ----
  // The face picture of a card: its alternate art when one is in use and exists, else the
  // catalogue picture of its version (Basic, Elite, Adalid, Domain), else the other unit version.
  static TexturePtr art_texture(const engine::CardInst& card, const engine::Game* game);
  // The back for the side that owns the card (own back for seat 0 or no card; the rival's when
  // one is set; else the default back).
  static TexturePtr back_texture(const engine::CardInst* card = nullptr);
  // The picture of a key under assets/cards (then assets/cards/provisional), cached, misses too.
  static TexturePtr _load_tex(const std::string& key);
  // The picture of an alternate art by its resource path, cached by path.
  static TexturePtr _load_alt(const std::string& path);
  // The picture key of a texture made by the two loaders above ("leonhart_a", "alt/leonhart"):
  // its path without "assets/cards/" and ".webp"; empty for other textures.
  static std::string clave_de(const TexturePtr& tex);
  static Color ideal_color(std::string_view ideal);
  // Adds the grade plate "PlacaNota" of a graded copy to the parent (nothing for grade <= 0).
  static void poner_placa(ui::Control& parent, const engine::CardInst& card, float width);
  // The glow material of an art face (shared by key), or null.
  static MaterialPtr _glow_material(const engine::CardInst& card, const engine::Game* game);
  // The status text: damage, curse, blindness, silence, mark, no effects, strength cap.
  static std::string _status_text(const engine::CardInst& card);

  // Back ids: the own side's (the active deck's back) and the rival's (empty: the default back).
  static std::string dorso_propio;
  static std::string dorso_rival;
  // Forgets every cached picture and material (tests switch resource roots).
  static void olvidar_para_pruebas();

  // ---- token mode ----
  void _build_ficha(float lado, bool highlight, bool selected, bool dim, const OpcionesCarta& o);
  // Lifts the token to height h (0 puts it down); hover and the clash of two tokens use it.
  void _levantar_ficha(float h);

  void draw(ui::DrawList& dl) override;
  void gui_input(const ui::InputEvent& ev) override;

 private:
  void build_art_face();
  void draw_art_face(ui::DrawList& dl);
  void draw_text_face(ui::DrawList& dl);
  void draw_back_letter(ui::DrawList& dl);
  void on_enter();
  void on_exit();
  void _do_lift(bool up);
  void _tilt_mover(ui::Vec2 local);
  void _tilt_soltar();

  engine::CardInst card_{};
  const engine::Game* game_ = nullptr;
  OpcionesCarta opts_;
  std::string arte_;  // the alternate art in use, "" for none
  bool face_down_ = false, drag_ = false, lift_ = false;
  TexturePtr picture_;
  MaterialPtr pic_mat_;
  bool gris_ = false;  // a dying card: greyscale picture
  Ficha* ficha_ = nullptr;
  int fuerza_ = 0;  // current strength at setup
  std::string status_, extras_;

  // Hover lift and tilt.
  bool lifted_ = false;
  float rest_y_ = 0, rest_rot_ = 0;
  ui::TweenPtr lift_tw_, tilt_tw_;
  bool tilt_ = false;
  float x_rot_ = 0, y_rot_ = 0, reflejo_ = 0;
  ui::Vec2 luz_{0.5f, 0.5f};
  // The lift shadow, drawn behind the widget: its opacity and offset from the centre.
  float sombra_alfa_ = 0;
  ui::Vec2 sombra_off_{0, 0};
  bool levanta_ = false;  // token hover marker
};

// The colour of the card's first Ideal, #c9c3b0 without one.
Color color_principal(const engine::CardInst& card);

}  // namespace match

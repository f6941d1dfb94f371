// The graded-copy slab: one graded copy of a card drawn as an acrylic case, entirely in code over
// one background picture. A label band across the top (emblem and product word, card name, version
// line, edition or origin line, the copy's code set vertically, the grade and its name) and the
// card's art in a window below. Four label styles: "normal", "perfecta" (grade 10 and up), "promo"
// (grade S) and "campeon" (a gold slab with a moving gold foil over the art).
//
// Screens place slabs in grids and details; the 3D card viewer renders two off-screen. A slab
// ignores the pointer. Missing pictures are no failure: no background picture gives a plain grey
// case, no emblem an empty frame, no art the card's drawn face (or the drawn back, see
// `ventana_dorso`).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/json.h"
#include "platform/gfx/draw_list.h"
#include "platform/gfx/font.h"
#include "platform/gfx/image.h"
#include "platform/gfx/texture.h"
#include "platform/ui/control.h"

// The champion slab's gold foil over the art window: hatching, sweeping bands and twinkles, blended
// additively, clipped to itself; it advances its own time every frame.
class FoilOro : public platform::ui::Control {
 public:
  FoilOro();
  double t = 0;
  void process(double dt) override;
  void draw(platform::gfx::DrawList& dl) override;
};

class Estuche : public platform::ui::Control {
 public:
  using Color = platform::gfx::Color;
  using Rect = platform::gfx::Rect;
  using TexturePtr = platform::gfx::TexturePtr;

  // Height over width of the art window (a card picture of 600 x 838 has nearly the same).
  static constexpr float ASPECTO = 1257.f / 900.f;
  static constexpr std::string_view EDICION = "QUELMORA · BETA";
  // Accent colour of an alternative-art copy ("alt", "alt_f"); none for other versions.
  static std::optional<Color> acento(const std::string& version);

  // Parts of a slab of width w (pixels); every size follows from w.
  struct Geometria {
    float m = 0;    // outer margin
    Rect banda;     // the label band
    Rect etiqueta;  // the inner label
    float pad = 0;  // a tenth of the inner label's height
    Rect ventana;   // the art window
  };
  static Geometria geometria(float w);
  // The height that holds the whole slab at width w (1.635067 w).
  static float alto_para(float w);

  // The narrowed label fonts: "xb" weight 900, "m" weight 500, anything else 700, each squeezed to
  // 86 % of its width; made once and shared.
  static platform::gfx::FontPtr f_etiqueta(std::string_view peso = "b");
  // The gold-toned copy of a texture's picture, cached under the key for the program's life; the
  // texture itself when it keeps no picture (nothing is cached then).
  static TexturePtr dorada(const std::string& clave, const TexturePtr& t);
  // The toning itself: luminance through a five-stop gold ramp, 90 % toned, alpha kept.
  static platform::gfx::Image tono_dorado(const platform::gfx::Image& img);

  Estuche();

  // Fills the slab from a graded card record: code, card, version, grade, style by grade, champion
  // and origin texts, the catalogue name and the art.
  void poner(const platform::Json& d);

  TexturePtr tex;              // the art in the window
  bool ventana_dorso = false;  // the window shows the card's back (drawn when `tex` is null)
  std::string carta;           // card id
  std::string nombre;          // card name
  std::string version = "b";
  double nota = 0;  // 1 to 10 in halves; 11 stands for S
  std::string codigo;
  bool mostrar_codigo = false;
  float brillo = 0;  // 0..1: where the glint sweeping the case is
  std::string promo;
  std::string estilo = "normal";
  std::string campeon;  // the champion text (only in the champion style)
  std::string origen;

  double tiempo() const { return tiempo_; }
  bool anima() const { return estilo != "normal"; }
  FoilOro* foil() const { return foil_.get(); }

  void process(double dt) override;
  void layout_children() override;
  void draw(platform::gfx::DrawList& dl) override;

 private:
  void fondo(platform::gfx::DrawList& dl, const Geometria& g);
  void fondo_etiqueta(platform::gfx::DrawList& dl, const Geometria& g);
  void textos(platform::gfx::DrawList& dl, const Geometria& g);
  void marco(platform::gfx::DrawList& dl);
  double tiempo_ = 0;
  platform::ui::Weak<FoilOro> foil_;
};

// A deck shown as a small 3D deck box: walls in the colour of the deck's card back, gold rails, a
// printed front label (the Adalid's art, the deck's name, its Ideal rings) and a drawer on the
// right side holding a stack of cards, which slides out while `abierto` is set. The box is deeper
// the more cards the deck has.
//
// Lists of decks put one box in each deck's button, so a still box costs nothing: its 3D view
// renders only while the drawer moves and for three frames after creation or a resize, and the
// label is rendered once. Missing pictures are no failure: no Adalid art leaves the label's upper
// part plain, no back picture gives plain walls and card backs.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/json.h"
#include "platform/fx/view2d.h"
#include "platform/fx/view3d.h"
#include "platform/gfx/font.h"
#include "platform/gfx/texture.h"
#include "platform/ui/control.h"

class CajaMazo : public platform::ui::Control {
 public:
  using Color = platform::gfx::Color;

  // The box's front, in scene units, and the label's size in pixels.
  static constexpr float W = 0.66f, H = 0.91f;
  static constexpr int FW = 480, FH = 660;
  // Wall colour of a card back (#3a2a5a for a back the table lacks).
  static Color color_dorso(const std::string& dorso);
  // The box's depth for a card count: 0.081 up to 0.18 at 40 cards and more.
  static float profundidad_para(int cartas);
  // How many cards stand in the drawer for a card count: 4 to 14.
  static int cartas_en_cajon(int cartas);

  static std::unique_ptr<CajaMazo> crear(const std::string& nombre, const std::string& adalid, const std::string& dorso,
                                         int cartas, const std::vector<std::string>& ideales);
  // The number of cards of a deck record: Basics and Elites, plus one each for an Adalid and a Domain.
  static int n_de(const platform::Json& mazo);
  // The back chosen for the deck in the profile; else "alba" for "Alba" and "crepusculo" for
  // "Crepúsculo"; else the profile's back ("clasico" by default).
  static std::string dorso_de(const std::string& nombre);

  // The label's text for a deck name and its size: upper case, from 62 px down to 26 px to fit
  // `ancho`, then cut with an ellipsis.
  static std::pair<std::string, int> rotulo(const platform::gfx::FontPtr& f, const std::string& nombre, float ancho);

  CajaMazo(std::string nombre, std::string adalid, std::string dorso, int cartas, std::vector<std::string> ideales);

  bool abierto = false;

  const std::string& nombre() const { return nombre_; }  // as the label shows it

  float apertura() const { return e_; }
  float profundidad() const { return d_; }
  int cartas_cajon() const { return k_; }
  // Whether the 3D view draws on this frame (decided by the last step).
  bool renderiza() const;
  platform::fx::View3D& vista() { return vista_; }
  // The drawer's offset along the box's width (0.015 closed, 0.375 open).
  float cajon_x() const;

  void process(double dt) override;
  void draw(platform::gfx::DrawList& dl) override;

 private:
  struct Pieza {
    int instancia;
    glm::mat4 local;
    bool en_cajon;
  };
  void construir();
  void encuadrar();
  void colocar();
  void etiqueta(platform::gfx::DrawList& dl);
  int pieza(platform::fx::MeshPtr malla, platform::fx::Material3DPtr mat, glm::vec3 centro, bool en_cajon);

  std::string nombre_, adalid_, dorso_;
  int cartas_;
  std::vector<std::string> ideales_;
  float d_, e_ = 0;
  int k_;
  int cuadros_ = 0;
  platform::fx::View3D vista_;
  platform::fx::View2D frente_;
  std::optional<platform::fx::View2D> dorso_dibujado_;
  std::vector<Pieza> piezas_;
  platform::gfx::TexturePtr tex_frente_ = platform::gfx::Texture::external(0, 1, 1);
  platform::gfx::TexturePtr tex_dorso_ = platform::gfx::Texture::external(0, 1, 1);
  platform::gfx::TexturePtr mostrada_ = platform::gfx::Texture::external(0, 1, 1);
};

// The showcase table of the main menu: one widget that renders, in an off-screen 3D view of its
// own, a table seen in perspective with up to twelve cards lying on it in two rows, three on each
// side of a round portal showing the featured champion (token and name plate). Under the mouse, or under a finger held 0.3 s, a card rises, turns to face the viewer and
// leans toward the pointer. A tap on a card reports its index; a tap on the +N tile, the whole deck.
//
// It knows nothing of decks or the showcase: the menu gives it table card records and a champion
// on every refresh. The 3D view is drawn again only when something on it moved or changed; nothing
// is animated or hit-tested while the widget is hidden.
//
// Coordinates: one unit per widget pixel on the screen plane, the widget point (x, y) at (x, -y, 0),
// z toward the viewer.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/json.h"
#include "platform/core/signal.h"
#include "platform/fx/view3d.h"
#include "platform/gfx/texture.h"
#include "platform/ui/control.h"

namespace menus {

namespace ui = platform::ui;
using platform::gfx::Color;
using platform::gfx::Rect;
using platform::gfx::TexturePtr;
using platform::gfx::Vec2;

// One tile of the table.
struct CartaMesa {
  TexturePtr tex;  // null and no `mas`: the slot stays empty
  std::string version = "b";
  std::vector<std::string> ideales;
  double nota = -1;  // grade; -1 ungraded
  int mas = 0;       // > 0: the tile standing for that many more cards (the other fields unused)
  // For the card viewer the menu opens; the table does not read them.
  std::string id;
  platform::Json calif = platform::Json::object();
  TexturePtr dorso;
  bool vacia() const { return !tex && mas <= 0; }
};

class MesaMenu : public ui::Control {
 public:
  static constexpr float RATIO = 1.3956f;
  static constexpr int SLOTS = 12;
  static constexpr double LARGO = 0.3;  // seconds of a long press
  static constexpr const char* TEXTURA_MESA = "assets/ui/mesa_quelm.webp";

  // The card look by version key: foil strength, shader mode and foil tint.
  struct Acabado {
    float fuerza = 0.3f;
    int modo = 0;
    Color tono{1, 1, 1, 1};
  };
  static Acabado acabado(const std::string& version);
  // The two Ideal colours a card hands its shader.
  static std::pair<Color, Color> colores(const std::vector<std::string>& ideales);

  MesaMenu();
  ~MesaMenu() override;

  float inclinacion = 16.f;  // degrees the table leans away (14 on phones)

  // Slot i shows lista[i] (past the twelfth ignored); every lift is reset. Remembered until built.
  void poner_cartas(std::vector<CartaMesa> lista);
  // The featured champion: token, name plate and realm clip. Remembered until built.
  void poner_adalid(const std::string& id);

  platform::Signal<int> carta_tocada;
  platform::Signal<> mas_tocado;

  struct Slot {
    glm::vec3 base{0};
    float alzado = 0;
    glm::vec2 giro{0};
    CartaMesa datos;
    bool visible = false;
    platform::fx::Material3DPtr mat, smat;
  };
  const Slot& slot(int i) const { return slots_[std::size_t(i)]; }
  bool listo() const { return listo_; }
  float ancho_carta() const { return cw_; }
  float radio() const { return radio_; }
  Vec2 tam_mesa() const { return tam_mesa_; }
  const std::string& adalid() const { return adalid_; }
  const std::string& texto_placa() const;
  // The slot whose resting hit rectangle holds the point (lowest index first), -1 for none.
  int _carta_en(Vec2 p) const;
  // The widget point a table-local point is seen at.
  Vec2 proyectar(glm::vec3 local) const;
  // The far edge's centre as seen on the widget.
  float borde_lejano() const;
  // The widget's part (local pixels) that the table's top covers, lying inside its four edges as
  // seen: nothing drawn there lets anything below show. Empty before the table is built.
  Rect tapa() const;
  // How many times the 3D view was asked to draw.
  std::uint64_t dibujos() const { return dibujos_; }
  platform::fx::View3D& vista() { return vista_; }
  // Where the portal and the overlays stand (tests).
  ui::Control* portal() const;
  int fichas_nota() const;
  ui::Control* etiqueta_mas() const;

  // One frame (the tree calls it).
  void paso(double dt);
  void process(double dt) override { paso(dt); }
  void ready() override;
  void gui_input(const ui::InputEvent& ev) override;
  void draw(platform::gfx::DrawList& dl) override;

 private:
  void construir();
  void construir_portal();
  void _acomodar();
  void aplicar_cartas();
  void aplicar_adalid();
  void posar(int i, float e);
  void seguir_overlays();
  void tocar(int i);
  glm::mat4 raiz() const;
  void pedir_dibujo() { vista_.update_mode = platform::fx::UpdateMode::Once; }

  platform::fx::View3D vista_;
  TexturePtr mostrada_;
  platform::fx::MeshPtr quad_;
  platform::fx::Material3DPtr mat_mesa_;
  TexturePtr tex_sombra_;
  std::array<Slot, SLOTS> slots_{};
  std::vector<CartaMesa> _datos;
  std::string adalid_;
  bool listo_ = false;
  float cw_ = 40, radio_ = 90;
  Vec2 tam_mesa_{0, 0};
  float d_ = 1, yb_ = 0;
  // Touch.
  int _toque_i = -1;
  double _toque_t = 0;
  Vec2 _toque_pos{0, 0};
  bool _toque_activo = false;
  int _alzada_dedo = -1;
  bool movil_ = false;
  std::uint64_t dibujos_ = 0;
  // The portal and the overlays over the table.
  ui::Weak<ui::Control> portal_, aro_, ficha_, placa_, mas_;
  std::vector<std::pair<int, ui::Weak<ui::Control>>> notas_;
};

}  // namespace menus

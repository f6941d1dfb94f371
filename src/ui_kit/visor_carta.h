// The 3D card viewer: one card, or one graded copy in its slab, as a small 3D object that the
// player turns by dragging. Released, it comes to rest front-on (each angle to its nearest whole
// turn) unless flung faster than 140 degrees a second; untouched it only sways and bobs. A short
// tap on the card emits `tocada`, a press outside it `fuera`. The viewer fits the card into the
// on-screen rectangle of the element it follows (`seguir`), or into its own area with a margin.
//
// Its scene is its own: an off-screen 3D view (transparent, 4x multisampled, 2x on phones) with
// the card body (front, back and edge band), and in slab mode the two off-screen slab renders that
// are its faces' pictures. All of it is freed with the widget. A missing picture is no failure: a
// card without one shows its drawn face, a missing back the drawn back.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/game.h"
#include "platform/core/json.h"
#include "platform/core/signal.h"
#include "platform/fx/nodes.h"
#include "platform/fx/view3d.h"
#include "platform/gfx/texture.h"
#include "platform/ui/control.h"

class Estuche;

// What the viewer shows.
struct DatosVisor {
  platform::gfx::TexturePtr tex;                    // front picture of the card version (null: its drawn face)
  std::string version = "b";                        // version key of the copy
  std::vector<std::string> ideales;                 // the card's Ideals, as the catalogue names them
  platform::gfx::TexturePtr dorso;                  // back picture; null: the profile's chosen back
  platform::Json calif = platform::Json::object();  // a graded card record; not empty: slab mode
  std::string id;                                   // card id
};

class VisorCarta3D : public platform::ui::Control {
 public:
  using Color = platform::gfx::Color;
  using Rect = platform::gfx::Rect;
  using TexturePtr = platform::gfx::TexturePtr;
  using Vec2 = platform::gfx::Vec2;

  // The card body, in scene units.
  static constexpr float ANCHO = 0.63f, ALTO = 0.88f, GROSOR = 0.012f;
  static constexpr float RADIO_BORDE = 0.045f * ANCHO;
  // The slab renders, in pixels.
  static constexpr int ESTUCHE_ANCHO = 720;

  // The front's finish by version key ("b" for a key not in the table).
  struct Acabado {
    int modo = 0;
    float fuerza = 0.3f;
    Color tono{1, 1, 1, 1};
  };
  static Acabado acabado(const std::string& version);
  // The two Ideal colours of the front: the first Ideal's and the second's, with the defaults for
  // none, one, or names the table lacks.
  static std::pair<Color, Color> colores_ideales(const std::vector<std::string>& ideales);

  // A new viewer showing d; it stops the pointer events it gets.
  static std::unique_ptr<VisorCarta3D> crear(const DatosVisor& d);
  // A viewer laid over the element `nodo`: it fills nodo's parent, follows nodo's rectangle, lets the
  // pointer events it does not use pass, draws in front (z 5), and nodo is hidden.
  static VisorCarta3D& reemplazar(platform::ui::Control& nodo, const DatosVisor& d, float margen_v = 0.f);
  // Keeps a panel vertically centred in the window (its top at least 8 px down) whenever its size
  // changes, and once now.
  static void centrar_vertical(platform::ui::Control& pc);
  // The version key of a card in play from its alternative-art path (empty: its printed art).
  static std::string version_partida(const std::string& arte, bool elite);
  static std::string version_partida(const engine::Game& g, const engine::CardInst& c);
  // The record of a card in a version from the packaged pictures, the catalogue and the profile.
  static DatosVisor datos_de(const std::string& id, const std::string& version,
                             const platform::Json& calif = platform::Json::object());

  VisorCarta3D();
  ~VisorCarta3D() override;

  void configurar(const DatosVisor& d);
  void poner_version(const TexturePtr& frente, const TexturePtr& dorso, const std::vector<std::string>& ideales,
                     const std::string& version);
  void poner(const TexturePtr& frente, const TexturePtr& dorso, const std::vector<std::string>& ideales, float fuerza);
  void poner_estuche(const platform::Json& calif, const std::vector<std::string>& ideales, const TexturePtr& dorso);
  // A push of d degrees (turn, tilt), read as a fling of d per frame at 60 frames a second.
  void empujar(Vec2 d);
  // Ends a drag without a tap.
  void soltar();

  platform::Signal<> tocada, fuera;

  // State.
  Vec2 rot{0, 0};  // degrees: the turn about the vertical axis, the tilt about the horizontal one
  Vec2 vel{0, 0};  // degrees per second
  bool arrastrando = false;
  double t = 0, quieto = 0;
  bool automatico = false;  // ignores the pointer while on
  float margen = 0.1f;
  Vec2 pieza{ANCHO, ALTO};
  bool tactil = false;  // a touch came: mouse events are ignored from then on
  float recorrido = 0;  // pointer travel since the last press, in pixels
  platform::ui::Weak<platform::ui::Control> seguir;
  Rect zona_toque;

  // The scene, for the widget's owner and for tests.
  platform::fx::View3D& vista() { return vista_; }
  const platform::fx::Material3DPtr& material_frente() const { return frente_; }
  const platform::fx::Material3DPtr& material_dorso() const { return dorso_; }
  bool modo_estuche() const { return estuche_frente_.valid(); }
  // The off-screen renders the faces show (slabs, drawn faces), for tests.
  int lienzos() const;
  Estuche* estuche_frente() const;
  Estuche* estuche_dorso() const;
  // The scene point the card stands on, and the camera's distance.
  platform::gfx::Vec2 pivote() const { return {pivote_.x, pivote_.y}; }
  float distancia() const { return vista_.camera.position.z; }

  // One frame: the framing, then the motion (the tree calls it; tests may too).
  void paso(double dt);
  void process(double dt) override { paso(dt); }
  void gui_input(const platform::ui::InputEvent& ev) override;
  void draw(platform::gfx::DrawList& dl) override;

 private:
  void plano();
  void encuadrar();
  void mover(double dt);
  void recortar();
  void pulsar(bool pulsado);
  void desplazar(Vec2 rel);
  void colocar();
  void borde(float w, float h, float g, float r, Color c);
  void caras(float grosor);
  void soltar_lienzos();
  platform::fx::CanvasViewNode& lienzo(int w, int h, int cara);
  TexturePtr cara_de_texto(const std::string& id, const std::string& version);

  platform::fx::View3D vista_;
  platform::fx::Material3DPtr frente_, dorso_, canto_;
  platform::fx::MeshPtr malla_cara_, malla_borde_;
  glm::vec3 pivote_{0};
  float grosor_ = GROSOR;
  std::string id_, version_;
  struct Lienzo {
    platform::ui::Weak<platform::fx::CanvasViewNode> nodo;
    int cara = 0;        // 0 the front's picture, 1 the back's
    bool anima = false;  // drawn again every frame while its face shows
    bool hecho = false;
  };
  std::vector<Lienzo> lienzos_;
  bool cara_visible_[2] = {true, false};
  platform::ui::Weak<Estuche> estuche_frente_, estuche_dorso_;
  TexturePtr mostrada_ = platform::gfx::Texture::external(0, 1, 1);
};

// The viewer over a whole screen: a dimmed veil, the card in a frame of 70 % of the height, a title
// and a subtitle above, a hint below and a close button. It closes on a press in the dimmed area,
// on Escape and on the close button, fading out and freeing itself.
class VisorModal : public platform::ui::Control {
 public:
  // A modal over `padre` showing d; the title is shown in capitals.
  static VisorModal& abrir(platform::ui::Control& padre, const DatosVisor& d, const std::string& titulo = "",
                           const std::string& sub = "");
  VisorModal(const DatosVisor& d, std::string titulo, std::string sub);
  // Starts the closing (once; later calls do nothing).
  void cerrar();

  DatosVisor datos;
  std::string titulo, sub;
  VisorCarta3D* visor() const { return visor_.get(); }
  platform::ui::Control* marco() const { return marco_.get(); }
  bool cerrando() const { return cerrando_; }

  void gui_input(const platform::ui::InputEvent& ev) override;
  void input(const platform::ui::InputEvent& ev) override;
  void layout_children() override;
  void draw(platform::gfx::DrawList& dl) override;

 private:
  platform::ui::Weak<VisorCarta3D> visor_;
  platform::ui::Weak<platform::ui::Control> marco_, cabecera_, pista_, cierre_;
  std::shared_ptr<platform::ui::Tween> apertura_;
  bool cerrando_ = false;
};

// The table ambience (`ambiente`): particles that suit the table's scenery (petals, leaves, blowing
// sand, mist, glints on the river, fireflies at night), the day and night tint of the background
// picture and the table art, a light overlay drawn with the ambience shader, and a diagonal sweep
// of light across the screen at each change of cycle.
//
// Where the living table covers the whole window, its shader lays the overlay's light itself
// (mesa_viva.frag's amb_luz) and the overlay is hidden: one layer fewer over the window, the same
// pixels.
//
// How much runs follows the effects quality: at 0 only the two tints; the overlay, the particles
// and the sweep from 1; the screen-wide tint needs the post-processing pass (quality 2). The layer
// covers the screen, lets the pointer through, and lies above the table art, below the cards.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "match/capas.h"
#include "match/fondo_franjas.h"
#include "platform/fx/nodes.h"
#include "platform/ui/tween.h"
#include "platform/ui/containers.h"

namespace match_fx {

namespace ui = platform::ui;
using platform::gfx::Color;
using platform::gfx::Vec2;

// An emitter whose particles may move in steps instead of every frame, on the frames the backdrop's
// slow changes take (match::PasoDelFondo), each step taking the time since the last. What drifts a
// few pixels a step, far less than a shade of a soft edge or a pixel or two of a small glint, looks
// the same, and the frames between two steps leave its part of the screen as it was.
class EmisorPausado : public platform::fx::ParticlesNode {
 public:
  bool a_pasos = false;
  void process(double dt) override;

 private:
  double debe_ = 0;
  match::PasoDelFondo paso_;
};

// One scenery emitter.
struct OpcionesAmbiente {
  std::string tex = "brasa";   // particle picture of the effects library
  int n = 12;                  // before the quality scaling
  double vida = 8.0;           // the emitter starts as if it had run one life already
  std::string modo = "todo";   // "todo", "arriba", "izquierda" or "rio"
  Vec2 dir{0, 1};
  float abre = 20;
  float vel = 40;              // each particle between half of it and all of it
  Vec2 grav{0, 0};
  float tam = 0.4f;            // likewise
  std::optional<float> giro;   // spin, degrees per second both ways
  std::vector<Color> cols{Color(1, 1, 1, 1)};
  float alfa = 0.8f;           // peak opacity over a life
  bool titila = false;         // twinkles
  bool suma = false;           // additive light
  bool a_pasos = false;        // the particles move 20 times a second instead of every frame
                               // (as slow ones that do not turn always do)
};

class Ambiente : public match::CapaAmbiente {
 public:
  static constexpr Color TINTE_DIA{0.9f, 0.86f, 0.78f, 1};
  static constexpr Color TINTE_NOCHE{0.52f, 0.6f, 0.92f, 1};

  Ambiente();
  void setup(match::Main& m) override;
  void poner_escenario(const std::string& cual) override;
  float dia_v() const override { return dia_v_; }
  void _aplicar(float v) override;
  void poner_dia(bool dia, bool animar) override;
  void mesa_cambiada() override;
  // Whether the light may be drawn by the living table's shader where the table covers the window
  // (tests and the bench draw it both ways).
  bool fundir_luz = true;
  // Whether it is, now.
  bool luz_fundida() const { return fundida_; }

  struct Emisor {
    OpcionesAmbiente o;
    ui::Weak<platform::fx::ParticlesNode> nodo;
  };
  // The scenery and night emitters of the current table, in the order they were made.
  const std::vector<Emisor>& escena() const { return escena_; }
  const std::vector<Emisor>& noche() const { return noche_; }
  // The overlay (null below quality 1).
  ui::ColorRect* luz() const { return luz_.get(); }
  // The scenery options for a theme on the painted table or the older one.
  static std::vector<OpcionesAmbiente> opciones_escenario(const std::string& cual, bool mesa_pintada);
  static OpcionesAmbiente luciernagas_noche(const std::string& cual);
  // The centre and half extents where a mode's particles are born, for a layer of size s.
  std::pair<Vec2, Vec2> lugar(const std::string& modo, Vec2 s) const;
  // The sweeps played so far (tests).
  int barridos = 0;

  void process(double dt) override;

 private:
  platform::fx::ParticlesNode& _emisor(const OpcionesAmbiente& o);
  void _ubicar(Emisor& e);
  void _ajustar();
  void _barrido(bool dia);
  void _fundir();
  float _fuerza() const;
  // The overlay's colour and opacity at a clock, as its shader draws them.
  Color _luz(float reloj) const;
  // Gives a band's copy of the living table's material the light at the band's clock.
  void _luz_en(platform::gfx::Material& copia, const ui::Control& capa) const;
  match::Main* main_ = nullptr;
  ui::Weak<ui::ColorRect> luz_;
  platform::gfx::MaterialPtr mat_;
  std::vector<Emisor> escena_, noche_;
  float dia_v_ = 1.f;
  ui::TweenPtr cambio_;
  Vec2 tam_{0, 0};
  bool fundida_ = false;
  platform::gfx::MaterialPtr fundida_en_;  // the living table's material it was last decided for
};

}  // namespace match_fx

// The end-of-match screen's pieces: the outcome table (every difference between a victory, a draw
// and a defeat), the champion's frame, the banner, the two-toned title, the light rays, the fitting
// of the layout on short screens and the count-up of a reward line's number. The screen itself is
// the ceremonies overlay's `pantalla_final`.
#pragma once

#include <optional>
#include <string>

#include "platform/gfx/texture.h"
#include "platform/ui/containers.h"
#include "platform/ui/control.h"

namespace match_fx {

namespace ui = platform::ui;
using platform::gfx::Color;
using platform::gfx::Rect;
using platform::gfx::Vec2;

struct Desenlace {
  std::string clave;  // "victoria", "empate", "derrota"
  Color tinte_blur;
  float oscuro;
  bool gris;  // the blur greys, the art greys, the drawn frame is grey
  Color brillo_radial;
  bool rayos, brasas, ceniza;
  std::string estilo_marco;  // "victoria", "" (the drawn frame) or "derrota"
  std::string titulo;
  Color titulo_arriba, titulo_abajo, titulo_contorno;
  Color banda_arriba, banda_abajo, banda_borde, banda_filete;
  Color subtitulo;
  Color placa_borde, placa_valor;
  std::string sting;
  bool cae;  // the frame comes down from above instead of growing
  double banda_t, sello_t, textos_t;
  Color destello;
  float temblor;
  std::string impacto;
  bool rompe, pulsa, resalta_otra;
};
const Desenlace& desenlace(bool won, bool draw);

// Where the layout goes on a screen H high: the frame's scale k (never below 0.5), its top, and how
// far everything under it moves, given the frame's height and the button row's bottom at scale 1.
struct AjusteFinal {
  float k = 1;
  float arriba = 0;
  float desplazamiento = 0;
};
AjusteFinal ajustar_final(float H, float alto_marco, float fondo_fila);

// A reward line's first number after a plus sign: the text before it (the sign included), the
// number and the text after it. Nothing when the line has none.
struct Cuenta {
  std::string antes;
  long valor = 0;
  std::string despues;
  std::string con(long v) const { return antes + std::to_string(v) + despues; }
};
std::optional<Cuenta> cuenta_de(const std::string& linea);

// The champion's frame: its art (first child), then the cracks and the frame image over it.
class MarcoAdalid : public ui::Control {
 public:
  MarcoAdalid();
  float roto = 0;
  bool gris = false;
  double t = 0;
  std::string estilo;
  platform::gfx::TexturePtr tex_marco, tex_vidrio;
  float destello = 0;
  void poner_estilo(const std::string& e);
  void process(double dt) override;
  void draw(platform::gfx::DrawList& dl) override;

 private:
  void encima(platform::gfx::DrawList& dl);
  void grietas(platform::gfx::DrawList& dl);
  bool capa_superior_ = false;
  bool roto_visto_ = false;
};

// The banner that unrolls under the title.
class Estandarte : public ui::Control {
 public:
  Estandarte();
  Color arriba = Color::rgb8(0x6b, 0x46, 0x10), abajo = Color::rgb8(0x2a, 0x18, 0x04);
  Color borde = Color::rgb8(0xe9, 0xc4, 0x6a), filete = Color::rgb8(0xff, 0xf1, 0xc1);
  float abre = 0;
  double t = 0;
  void process(double dt) override;
  void draw(platform::gfx::DrawList& dl) override;
};

// The two-toned stamped title.
class Titulo : public ui::Control {
 public:
  Titulo();
  std::string texto = "VICTORIA";
  int tam = 150;
  Color arriba = Color::rgb8(0xff, 0xf4, 0xc4), abajo = Color::rgb8(0xe0, 0x9a, 0x1c);
  Color contorno{0.12f, 0.05f, 0.0f, 0.95f};
  void draw(platform::gfx::DrawList& dl) override;
};

// Turning wedges of light behind the victory.
class RayosFinal : public ui::Control {
 public:
  RayosFinal();
  Color color = Color::rgb8(0xff, 0xd7, 0x5e);
  float fuerza = 1;
  double t = 0;
  void process(double dt) override;
  void draw(platform::gfx::DrawList& dl) override;
};

}  // namespace match_fx

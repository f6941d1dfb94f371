// The day and night medallion: a gold-rimmed disc showing a sun or a moon, lit or dark, with a
// flash of extra light and a glow for the pointer. Drawn from a table theme's four pieces once
// they are given ("sol_on", "sol_off", "luna_on", "luna_off" in assets/ui/botones/<theme>/, the
// "praderas" ones when the theme has none), otherwise entirely in code. It ignores the pointer;
// its owner sets its size, place and pivot, and the effects layer drives its members.
#pragma once

#include <map>
#include <string>

#include "match/capas.h"
#include "match/dibujo.h"
#include "platform/gfx/draw_list.h"
#include "platform/gfx/texture.h"

namespace match_fx {

namespace gfx = platform::gfx;

class MedallonCiclo : public match::EmblemaCiclo {
 public:
  static constexpr float LADO_PIEZA = 1.39f;
  MedallonCiclo();
  // `dia`, `encendido`, `destello` and `hover` come from the base.
  float aro = 0.085f;
  // The time its slow motions show (the halo's pulse, the sun's turn, the stars' twinkle): the lit
  // time taken on the kit's steps, so that between them the medallion is drawn as it was.
  double t = 0;
  std::map<std::string, gfx::TexturePtr> piezas;

  void poner_piezas(const std::string& mesa) override;
  // The light added to the lit medallion: destello + 0.6 hover, at most 1.5.
  float luz() const;
  // The moon's crescent outline for a face of radius ri around c (empty when the circles miss).
  static std::vector<gfx::Vec2> creciente(gfx::Vec2 c, float ri);

  void process(double dt) override;
  void draw(gfx::DrawList& dl) override;

 private:
  double encendida_ = 0;  // the seconds lit
  match::AlPaso al_paso_;
  void dibujar_piezas(gfx::DrawList& dl, gfx::Vec2 c, float r, float e, float luz);
  void dibujar_forma(gfx::DrawList& dl, gfx::Vec2 c, float r, float e, float luz);
  void sol(gfx::DrawList& dl, gfx::Vec2 c, float ri, float e, float luz);
  void luna(gfx::DrawList& dl, gfx::Vec2 c, float ri, float e, float luz);
};

}  // namespace match_fx

// Fire-and-forget flourishes for the menus: a flash of glow, a burst of sparks, a screen flash, a
// jitter of an element and a turning fan of light. Each call makes its nodes under `padre` and they
// free themselves, except the fan, which its caller frees. All of them skip themselves at effects
// quality 0; the screen flash and the jitter also when the player turned screen shake off.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gfx/geometry.h"
#include "platform/gfx/material.h"
#include "platform/ui/control.h"

namespace vfx_ui {

using platform::gfx::Color;
using platform::gfx::Vec2;

struct OpcionesChispas {
  std::string tex = "chispa";  // sprite name (see sprites.h)
  double vida = 0.7;           // seconds
  Vec2 dir{0, -1};             // upward
  float abre = 180;            // spread, degrees
  Vec2 grav{0, 420};
  float tam = 0.6f;  // largest scale
};

void destello(platform::ui::Control& padre, Vec2 pos, Color col, float lado = 600, double dur = 0.5);
void chispas(platform::ui::Control& padre, Vec2 pos, Color col, int n = 30, float vel = 520,
             const OpcionesChispas& opts = {});
void flash(platform::ui::Control& padre, Color col = Color(1, 1, 1, 0.5f), double dur = 0.3);
void sacudir(platform::ui::Control& n, float fuerza = 10, double dur = 0.3);

// A turning fan of light wedges centred on its position. `giro` (radians) turns with the frames;
// the wedges are drawn as they stood at the last step of the kit's slow clock (pasos.h), a degree
// of turn a step, so between two steps the fan draws the same shapes.
class Abanico : public platform::ui::Control {
 public:
  Abanico();
  Color col = Color::rgb8(0xff, 0xd7, 0x5e);
  float radio = 420;
  int n = 14;
  float giro = 0;
  float fuerza = 1;
  void process(double dt) override;
  void draw(platform::gfx::DrawList& dl) override;
  bool draw_key(platform::ui::DrawKey& k) const override;

 private:
  float visto_ = 0;         // giro as of the last step
  std::int64_t paso_ = -1;  // that step's number
};
// The fan (null at quality 0): it fades in over 0.35 s; the caller frees it.
Abanico* abanico(platform::ui::Control& padre, Vec2 pos, Color col, float radio = 420);

// A new additive-blend material.
platform::gfx::MaterialPtr _suma();

}  // namespace vfx_ui

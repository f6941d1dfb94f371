// The effects quality every effect of the game consults, the rule that thins particle counts on
// weaker devices, and the full-screen post-processing layer (bloom, threshold, tint) that the
// menus and the match screen put over themselves.
//
// Quality: 0 with reduced effects (the setting `efectos_completos` off), 1 on phones, tablets and
// the web build, 2 on the desktop. It follows the build's feature tags only: the variable that
// forces the phone layout does not lower it. It is read fresh on every call.
#pragma once

#include <memory>

#include "platform/fx/nodes.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/material.h"
#include "platform/ui/node.h"
#include "platform/ui/tween.h"

namespace postfx {

inline constexpr float BLOOM_BASE = 0.18f;
inline constexpr float UMBRAL_BASE = 0.82f;
inline constexpr int CAPA = 90;  // above the screens, below the scene change's 120

int calidad();
// A particle count for the current quality: the count at 2; 55 % at 1 and 35 % at 0, never below 4
// (nor above the count asked).
int n(int cantidad);

// The post-processing layer: a drawing layer named "PostFX" holding one full-screen element
// drawn with "shaders/postfx" (or "shaders/postfx_sin_bloom").
class PostFX : public platform::ui::CanvasLayer {
 public:
  PostFX();
  platform::fx::PostFxNode* rect = nullptr;
  // The pass's material (the material changes when bloom is turned off or on).
  const platform::gfx::MaterialPtr& mat() const { return rect->pass.material(); }

  float bloom() const;
  float umbral() const;
  void poner_bloom(float v);
  void poner_umbral(float v);
  // Whether a value was ever set (a borrowed layer restores the rest values otherwise).
  bool bloom_fijado = false, umbral_fijado = false;

  // The shader with bloom (true) or without it (false); nothing when that one is already set.
  void usar_bloom(bool si);
  // Moves the tint evenly from its current value (white when never set) to col over dur; stops a
  // tint change still running.
  void tinte(platform::gfx::Color col, double dur = 1.2);
  // A bloom flash: jumps to BLOOM_BASE + 0.6 extra and falls back to BLOOM_BASE over dur. Pulses
  // do not stop each other.
  void pulso(float extra = 0.5f, double dur = 0.5);

 private:
  std::shared_ptr<platform::ui::Tween> tinte_tw_;
};

// The layer a node should use: null below quality 2; the node's own layer unchanged; else the
// nearest ancestor's, with the asked bloom and threshold (values of 0 or more) set until the node
// leaves the tree; else a new layer under the node.
PostFX* poner(platform::ui::Node& nodo, float bloom = -1.f, float umbral = -1.f);

}  // namespace postfx

// Comparing a frame drawn in part with the same frame drawn whole. Where a region's rectangle cuts
// a triangle, the part inside is drawn from vertices interpolated on the processor instead of the
// whole triangle under a scissor: the same values to float rounding, so a pixel there may come out
// a level (of 255) apart, and two under a glow that brightens it. A pixel left undrawn or drawn
// from the wrong frame is further off.
#pragma once

#include <cstdlib>

#include "platform/gfx/image.h"

struct PixelesDistintos {
  int cuantos = 0;
  int x = -1, y = -1;  // the first, row by row
};

// The pixels of a and b (of one size) whose colour channels differ by more than two levels (what the
// window keeps as alpha is no part of the picture).
inline PixelesDistintos pixeles_distintos(const platform::gfx::Image& a, const platform::gfx::Image& b) {
  PixelesDistintos d;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const std::uint32_t p = a.get_pixel(x, y).to_rgba8(), q = b.get_pixel(x, y).to_rgba8();
      bool lejos = false;
      for (int k = 0; k < 24; k += 8) lejos = lejos || std::abs(int((p >> k) & 0xff) - int((q >> k) & 0xff)) > 2;
      if (lejos && d.cuantos++ == 0) d.x = x, d.y = y;
    }
  return d;
}

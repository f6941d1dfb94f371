// The announcement ribbon: a dark band with coloured edges, a large centred title between two
// diamonds with lines, and an optional subtitle, in a small form (the side banners) and a big one
// (the central announcement, the champions' "VS"). It ignores the pointer and holds no state
// beyond its texts, colour and form; whoever shows it frees it.
#pragma once

#include <memory>
#include <string>

#include "platform/gfx/draw_list.h"
#include "platform/ui/control.h"

namespace match_fx {

namespace gfx = platform::gfx;

class Cinta : public platform::ui::Control {
 public:
  Cinta();
  std::string titulo;  // drawn as given (callers translate it)
  std::string sub;
  gfx::Color col{1, 0.84f, 0.37f, 1};
  bool grande = false;

  // Sizes of the form.
  static float alto(bool grande, bool con_sub);
  // The title's size: the form's, or 0.82 of it (whole pixels) past 14 characters.
  static int tam_titulo(bool grande, const std::string& titulo);
  void draw(gfx::DrawList& dl) override;
};

// A new ribbon of width `ancho` and its form's height (also its minimum size).
std::unique_ptr<Cinta> crear(const std::string& t, const std::string& s, gfx::Color c, bool es_grande, float ancho);

}  // namespace match_fx

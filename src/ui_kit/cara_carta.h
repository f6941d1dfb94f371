// The face of a card when its picture is not packaged, drawn in code at any size: a panel in the
// colour of its first Ideal with the name, the Ideal stripe, the kind and place, the strength in an
// orb, the printed keywords and the effect texts. Also a drawn card back for a missing back
// picture. The showcase pieces draw these where a picture would go; the card widget of the match
// table can take over this role later.
#pragma once

#include <string>

#include "platform/gfx/draw_list.h"
#include "platform/gfx/texture.h"
#include "platform/ui/control.h"

namespace CaraCarta {

using platform::gfx::DrawList;
using platform::gfx::Rect;
using platform::gfx::TexturePtr;

// Width over height of a card face (a card picture is 600 x 838).
inline constexpr float PROPORCION = 600.f / 838.f;

// Whether a copy of that version key is drawn as the elite face ("b" is the basic one).
bool es_elite(const std::string& version);
// The card's face without its picture, filling r.
void dibujar(DrawList& dl, const Rect& r, const std::string& id, const std::string& version);
// A card back without its picture, filling r.
void dibujar_dorso(DrawList& dl, const Rect& r);
// The packaged picture of a card version (through the graded-copies lookup), or null.
TexturePtr arte(const std::string& id, const std::string& version);

}  // namespace CaraCarta

// A control that draws a card's text face (or the drawn back, with an empty id) over its rectangle.
class CaraTexto : public platform::ui::Control {
 public:
  CaraTexto(std::string id, std::string version);
  std::string id, version;
  void draw(platform::gfx::DrawList& dl) override;
};

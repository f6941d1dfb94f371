// The table's backdrop (the plain background, the background picture, the painted table and the
// ambience's light overlay) drawn off-screen in horizontal bands and shown as pictures.
//
// Those layers cover the whole window with shaders that move slowly with the clock (sway, rays,
// clouds, shimmer). Drawn on the screen, they made every frame of the match be drawn whole. Here
// each band is drawn again in turn, one band after another, so that every band is fresh at least
// every `periodo` seconds, and at once wherever something else about the backdrop changed (a
// light, a tint, a picture, the size): a frame draws again only the band it refreshed and what
// moved above the backdrop. The slow motions advance by far less than a pixel between two
// refreshes of a band, so the table looks as it did when drawn on the screen every frame.
//
// The children are laid out against this node's size and drawn in their order; the pointer never
// reaches them. One band's pixels are one pixel of the node each.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/gfx/damage.h"
#include "platform/gfx/renderer.h"
#include "platform/ui/control.h"

namespace match {

class FondoEnFranjas : public platform::ui::Control {
 public:
  FondoEnFranjas();
  int franjas = 6;        // bands, top to bottom
  double periodo = 0.1;   // longest time a band goes without being drawn again, in seconds
  void draw(platform::gfx::DrawList& dl) override;
  // The bands over this part of the node (its local coordinates) are drawn again in the next frame.
  void marcar(const platform::gfx::Rect& r);
  // What the layers show only while the bands are drawn (true before, false after), so that it is
  // left out of the comparison: its owner marks the part it changes instead.
  std::function<void(bool)> al_pintar;
  // For that long from now the layers are drawn straight on the window, as though they were not in
  // bands: while all of the backdrop changes frame after frame (a tint fading, the table shaking),
  // the window draws it whole anyway, and the bands would only add drawing them all each frame.
  // Then every band is drawn again at once.
  void directo(double segundos);
  bool en_directo() const { return directo_; }

  // The bands drawn again by the last render (tests), as indices from the top.
  const std::vector<int>& ultimas() const { return ultimas_; }
  int alto_franja() const { return alto_; }

 private:
  struct Franja {
    platform::gfx::RenderTargetPtr rt;
    platform::gfx::TexturePtr tex = platform::gfx::Texture::external(0, 1, 1);
    int y = 0, h = 0;
  };
  void _medir();
  void _render(platform::gfx::Renderer& r);
  void _dibujar_franja(platform::gfx::Renderer& r, Franja& f, const platform::gfx::Region& donde);
  std::vector<Franja> franjas_;
  platform::gfx::FrameDiff diff_;
  platform::gfx::DrawList lista_;
  std::vector<int> ultimas_;
  std::vector<platform::gfx::Rect> marcas_;
  int w_ = 0, h_ = 0, alto_ = 0;
  int siguiente_ = 0;
  double debe_ = 0;       // bands owed to the clock, and the fraction of the next one
  double visto_ = -1;     // the clock at the last render
  std::uint64_t cuadro_ = ~0ull;
  double directo_hasta_ = -1;
  bool directo_ = false;
};

}  // namespace match

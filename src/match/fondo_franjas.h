// The table's backdrop (the plain background, the background picture, the painted table and the
// ambience's light overlay) drawn on the window in horizontal bands, each band with the layers'
// slow motions stopped at its own moment.
//
// Those layers cover the whole window with shaders that move slowly with the clock (sway, rays,
// clouds, shimmer). Drawn with one clock, they made every frame of the match be drawn whole. Here
// every layer with a shader is drawn once per band, clipped to it, through a copy of its material
// whose clock (`reloj`) moves only when that band's turn comes: one band after another, so that every
// band is fresh at least every `periodo` seconds. A frame with nothing else changed draws again only
// the band whose clock moved. The slow motions advance by far less than a pixel between two turns
// of a band, so the table looks as it did with one clock. Anything else that changes a layer (a
// tint, a picture, a moved layer) changes every band at once, as before.
//
// The children are laid out against this node's size and drawn in their order; the pointer never
// reaches them. The shaders of the layers read `reloj` instead of the window's clock.
//
// With `guardar` (and when drawn on whole pixels, unscaled) the bands are drawn into a picture kept
// from frame to frame, again only where what they draw changed, and the window is given that
// picture piece by piece: where something over the backdrop moves, the window takes one layer from
// the picture instead of all the backdrop's shaded layers, and only the pieces whose picture changed
// count as changed for the frame.
#pragma once

#include <functional>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/damage.h"
#include "platform/gfx/material.h"
#include "platform/gfx/renderer.h"
#include "platform/ui/control.h"

namespace match {

// Whether a change of all or much of the backdrop that moves every frame (the day-night tints, a
// table light swelling and fading) takes its value in this frame: 20 times a second, on the same
// frames for every such change, and at its end. A step is a few shades of a fade of about a hundred,
// which still reads as smooth, and the frames between two steps draw none of the backdrop again.
class PasoDelFondo {
 public:
  PasoDelFondo();
  bool ahora(float v, float meta);

 private:
  long long cubo_;  // the step of the clock it last took a value in
};

class FondoEnFranjas : public platform::ui::Control {
 public:
  FondoEnFranjas();
  int franjas = 12;      // bands, top to bottom
  double periodo = 0.2;  // longest time a band's clock stands still, in seconds
  // Whether the bands' clocks move only on the frames of the backdrop's steps (PasoDelFondo), each
  // step taking the bands owed since the last one, instead of a band or so every frame: a band is
  // as fresh as before, and the frames between two steps, which the mists, the embers and the tints
  // leave alone too, draw none of the backdrop again.
  bool a_pasos = false;
  bool guardar = true;
  // Of the layers' materials, the parameters that change only the pieces they reach, because
  // `ajustar` lays them per piece (the table's lights). Any other change of the layers (their place,
  // tint, visibility or another parameter) changes all the bands: while such changes keep coming,
  // and for a moment after, the bands are drawn straight on the window, not drawn twice.
  std::function<bool(const std::string& parametro)> por_piezas;
  void draw(platform::gfx::DrawList& dl) override;
  // Called for each band's copy of a layer's material before that band is drawn (zona: the band,
  // or the piece of it drawn, in this node's coordinates): what a layer shows only over part of the
  // window (the table's lights) is left off the copies of the bands it does not reach, so that it
  // changes only those.
  std::function<void(platform::gfx::Material& copia, const platform::ui::Control& capa,
                     const platform::gfx::Rect& zona)>
      ajustar;
  // Called for each band before it is drawn (zona: the band): the places across it, in this node's
  // x, where the band is drawn in separate pieces, each with its own copies (and its own `ajustar`
  // zone). What reaches only part of a band's width (a table light) then changes only the pieces
  // it reaches, not all of the band.
  std::function<void(const platform::gfx::Rect& zona, std::vector<float>& cortes)> cortar;

  // The bands whose clock moved in the last frame drawn (tests), as indices from the top.
  const std::vector<int>& ultimas() const { return ultimas_; }
  int alto_franja() const { return alto_; }

 private:
  void _medir();
  // The kept picture of the bands, what drew it last, and per piece of a band (as copias_) the
  // material it is shown through, whose "version" changes when its part of the picture does.
  struct Guardado {
    platform::gfx::RenderTargetPtr destino;
    platform::gfx::FrameDiff diff;
    platform::gfx::TexturePtr textura;
    std::map<int, platform::gfx::MaterialPtr> piezas;
    int version = 0;  // counts on, wrapping (only a change of it counts)
    std::uint64_t firma = 0;  // of the layers, as _firma
    int quietos = 0;          // frames drawn since it last changed
  };
  std::uint64_t _firma() const;
  std::shared_ptr<Guardado> guardado_;
  std::vector<double> relojes_;  // per band, the clock its layers show
  // Per layer and piece of a band, the copy of the layer's material.
  std::map<std::pair<const platform::ui::Control*, int>, platform::gfx::MaterialPtr> copias_;
  std::vector<int> ultimas_;
  std::vector<float> cortes_;
  int w_ = 0, h_ = 0, alto_ = 0;
  int siguiente_ = 0;
  double debe_ = 0;    // bands owed to the clock, and the fraction of the next one
  double visto_ = -1;  // the clock at the last frame drawn
  PasoDelFondo paso_;
};

}  // namespace match

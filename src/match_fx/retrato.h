// The champions' round portrait (`Retrato`) and the dialogue's speech bubble (`Globo`), and the
// dialogue data: the merge of the two packaged files and the choice of what two champions say.
//
// Dialogue data (data/dialogos.json, then data/dialogos_adalides.json, each one JSON object):
// `dialogos` maps a pair key (the two champion ids sorted and joined with "|") to a list of
// conversations, and "_espejo" to the conversations of a mirror match; `espejo` maps a champion to
// its own mirror conversation; `generico` maps a champion to single lines; `nombres` to display
// names; `recorte` to the portrait's crop [x, y, w, h] in pixels of a card art 600 wide. A
// conversation is a list of lines [speaker, text]; the speaker is a champion id, or "b" for the
// right-hand side of a mirror match.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/json.h"
#include "platform/core/rng.h"
#include "platform/gfx/texture.h"
#include "platform/ui/control.h"
#include "platform/ui/label.h"

namespace match_fx {

namespace ui = platform::ui;
using platform::Json;
using platform::gfx::Color;
using platform::gfx::Rect;
using platform::gfx::Vec2;

// ---- Data

// The merged data of the two files' texts (a text that is missing or not an object is skipped).
Json unir_dialogos(const std::optional<std::string>& primero, const std::optional<std::string>& segundo);
// Both packaged files, read through the resources.
Json cargar_dialogos();
std::string clave_par(const std::string& a, const std::string& b);

struct LineaDialogo {
  bool derecha = false;  // spoken by the right-hand portrait
  std::string texto;     // Spanish, shown through the catalogue
};
// The conversation two champions (left, right) hold: one of their stored ones at random, else a
// generic line of each; empty when there is nothing to say. `hay` tells a conversation with no
// lines (shown, and left at once) from nothing at all.
struct Conversacion {
  bool hay = false;
  std::vector<LineaDialogo> lineas;
};
Conversacion elegir_conversacion(const Json& datos, const std::string& izq, const std::string& der, platform::Rng& rng);

// The portrait's crop for a champion on an art of that width and height (the data's crop scaled
// from a 600-wide card; else a crop of the upper middle); the portrait's own default without art.
Rect recorte_de(const Json& datos, const std::string& id, float ancho, float alto, bool hay_arte);

// ---- Widgets

class Retrato : public ui::Control {
 public:
  Retrato();
  platform::gfx::TexturePtr tex;
  Rect recorte{{60, 40}, {480, 420}};
  Color color = Color::rgb8(0xff, 0xd7, 0x5e);
  float activo = 0;   // 1 while speaking
  std::string adalid;
  Vec2 empuje{0, 0};  // an offset of the drawn portrait
  float fulgor = 0;   // extra glow
  Color tinte{0, 0, 0, 0};
  float fase = 0;
  double t = 0;
  float radio() const { return size().x * 0.5f - 30; }
  Vec2 centro() const { return {size().x * 0.5f, size().x * 0.5f}; }
  void process(double dt) override;
  void draw(platform::gfx::DrawList& dl) override;
};

class Globo : public ui::Control {
 public:
  Globo();
  float punta_x = 0.5f;
  ui::Label* label = nullptr;
  void draw(platform::gfx::DrawList& dl) override;
  void layout_children() override;
};

}  // namespace match_fx

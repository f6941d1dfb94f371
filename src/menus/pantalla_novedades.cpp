/*
 * Builds the news screen when ready() runs: the frame comes from UI::pantalla, and its body gets a
 * scrolling column with a heading and bulleted lines for each block of NOTAS, in table order.
 * AvisoApk::nueva is read just once, so a change to it shows when the screen is next built.
 */
#include "menus/pantalla_novedades.h"

#include "menus/aviso_apk.h"
#include "platform/core/text.h"
#include "platform/ui/containers.h"
#include "ui_kit/ui.h"

namespace menus {

namespace ui = platform::ui;
using platform::tr;

PantallaNovedades::PantallaNovedades() : ui::Control("PantallaNovedades") {
  set_anchors_preset(ui::Preset::FullRect);
  mouse_filter = ui::MouseFilter::Ignore;
}

void PantallaNovedades::ready() {
  auto p = UI::pantalla(*this, "Novedades", {260, 60});
  p.cerrar->pressed.connect([this] { queue_free(); });
  auto& scroll = p.cuerpo->add<ui::ScrollContainer>();
  scroll.horizontal = false;
  scroll.size_flags_v = ui::SIZE_EXPAND_FILL;
  auto& col = scroll.add<ui::VBoxContainer>();
  col.name = "Lista";
  col.separation = 10;
  col.size_flags_h = ui::SIZE_EXPAND_FILL;
  lista = &col;
  if (!AvisoApk::nueva.empty()) {
    col.add_child(AvisoApk::recuadro(640));
    col.add<UI::Separador>();
  }
  for (const BloqueNotas& b : NOTAS) {
    auto& cab = col.add<UI::Etiqueta>(b.version, 26, P::ORO, "deco");
    UI::mayus(cab);
    for (const char* l : b.lineas) {
      auto& t = col.add<UI::Etiqueta>("", 17, P::CREMA);
      // The bullet is joined after translation, so tr() looks up the bare line as it stands in
      // NOTAS.
      t.set_text("•  " + tr(l));
      t.autowrap = true;
      t.size_flags_h = ui::SIZE_EXPAND_FILL;
    }
    col.add<UI::Separador>();
  }
}

}  // namespace menus

/*
 * Adds a full-size child to padre whose own filter stops the pointer while the veil ignores it;
 * callers put their content into the returned layer, above the veil.
 */
#include "menus/capa_modal.h"

#include "platform/ui/containers.h"

namespace menus {

namespace ui = platform::ui;

ui::Control& capa_modal(ui::Control& padre, const std::string& nombre, float velo) {
  auto& capa = padre.add<ui::Control>();
  capa.name = nombre;
  capa.set_anchors_preset(ui::Preset::FullRect);
  capa.mouse_filter = ui::MouseFilter::Stop;
  capa.z_index = 40;
  auto& fondo = capa.add<ui::ColorRect>();
  fondo.color = platform::gfx::Color(0.01f, 0.01f, 0.03f, velo);
  fondo.set_anchors_preset(ui::Preset::FullRect);
  fondo.mouse_filter = ui::MouseFilter::Ignore;
  return capa;
}

}  // namespace menus

// The effects layer's gates and shared material, for every layer that reaches the table's effects,
// and the slide-out panel of the table's round buttons.
#include "match/capas.h"

#include <algorithm>

#include "match/main_screen.h"
#include "platform/fx/shaders.h"
#include "platform/ui/tree.h"
#include "player_data/ajustes.h"
#include "ui_kit/paleta.h"
#include "ui_kit/sonido.h"

namespace match {

bool CapaEfectos::full() {
  return Ajustes::efectos_completos;
}

bool CapaEfectos::on() const {
  return main && main->anim_speed > 0.05 && is_inside_tree();
}

// A speed of 1 gives 0.45 + 0.55 x 0.5 = 0.725, and speeds of 2 and above give 1. Without a screen
// the speed counts as 2, so durations keep their full length.
double CapaEfectos::dk() const {
  double v = main ? main->anim_speed : 2.0;
  return 0.45 + 0.55 * std::clamp(v / 2.0, 0.0, 1.0);
}

const platform::gfx::MaterialPtr& CapaEfectos::aditivo() const {
  return platform::fx::shared_additive();
}

// ---- PanelConBoton

float PanelConBoton::_x_panel(bool open) const {
  ui::Vec2 S = size();
  if (S.x <= 0) S = ui::tree().viewport_size();
  float w = panel ? panel->combined_minimum_size().x : 0;
  bool fija = pos_fija.x >= 0 || pos_fija.y >= 0;
  bool derecha = fija && pos_fija.x > S.x * 0.5f;
  // Closed, the panel rests 20 px past its edge: a 300 px panel on a 1280 px widget goes to x =
  // 1300 on the right or -320 on the left.
  if (!open) return derecha ? S.x + 20 : -w - 20;
  if (!fija) return 72;
  if (derecha) return pos_fija.x - w - 12;
  // std::clamp needs ordered bounds; the inner max keeps them so when the panel is wider than the
  // widget.
  return std::clamp(pos_fija.x - 6, 10.f, std::max(10.f, S.x - w - 10));
}

void PanelConBoton::ubicar_con(ui::Vec2 libre) {
  ui::Vec2 S = size();
  if (S.x <= 0) S = ui::tree().viewport_size();
  bool fija = pos_fija.x >= 0 || pos_fija.y >= 0;
  if (boton) boton->set_position(fija ? pos_fija : libre);
  if (!panel) return;
  ui::Vec2 m = panel->combined_minimum_size();
  float y;
  if (!fija)
    y = libre.y + LADO_BOTON / 2 - m.y / 2;
  else if (pos_fija.x <= S.x * 0.5f)
    y = pos_fija.y - m.y - 12;
  else
    y = pos_fija.y + LADO_BOTON - m.y;
  y = std::clamp(y, 10.f, std::max(10.f, S.y - m.y - 10));
  panel->set_size(m);
  // A running slide owns the left edge, so a placement in the middle of it changes only the
  // height.
  panel->set_position({desliz_ && desliz_->is_valid() ? panel->position().x : _x_panel(abierto), y});
}

void PanelConBoton::alternar_panel() {
  if (!panel) return;
  abierto = !abierto;
  Sonido::play("ui_click");
  // The left edge is read before the placement, because ubicar_con with no slide running jumps to
  // the final edge. Putting it back afterwards lets the new slide start where the panel stood,
  // even half way through an earlier one.
  float x = panel->position().x;
  if (desliz_) desliz_->kill();
  desliz_.reset();
  _ubicar();
  panel->set_position({x, panel->position().y});
  if (abierto) panel->show();
  desliz_ = panel->create_tween();
  desliz_->set_parallel(true);
  ui::PanelContainer* p = panel;
  // Each step reads the current y, so a resize during the slide can still move the panel
  // vertically.
  desliz_->tween_method<float>([p](const float& v) { p->set_position({v, p->position().y}); }, x, _x_panel(abierto), 0.28)
      .set_trans(ui::Trans::Cubic)
      .set_ease(ui::Ease::Out);
  desliz_->tween_property(&panel->modulate.a, abierto ? 1.f : 0.f, 0.22);
  // Hiding waits for both the slide and the fade; the second look at abierto leaves a reopened
  // panel on screen.
  if (!abierto) {
    ui::Weak<ui::PanelContainer> w(panel);
    desliz_->chain().tween_callback([w, this] {
      if (w.alive() && !abierto) w->hide();
    });
  }
}

void PanelConBoton::cerrar_si_fuera(const ui::InputEvent& ev) {
  if (!abierto || !panel || ev.type != ui::InputEvent::Type::MouseButton || !ev.pressed) return;
  if (panel->global_rect().has_point(ev.position)) return;
  if (boton && boton->global_rect().has_point(ev.position)) return;
  alternar_panel();  // the press still goes on to whatever lies under it
}

ui::PanelContainer& PanelConBoton::crear_panel(std::string nombre) {
  auto& p = add<ui::PanelContainer>();
  p.name = std::move(nombre);
  panel = &p;
  p.style.bg = platform::gfx::Color(0.035f, 0.04f, 0.09f, 0.96f);
  p.style.set_border(2).set_radius(6);
  p.style.border_color = P::ORO_MEDIO;
  p.style.shadow_color = platform::gfx::Color(0, 0, 0, 0.55f);
  p.style.shadow_size = 12;
  p.style.shadow_offset = {0, 4};
  p.style.set_content_margin(14);
  p.mouse_filter = ui::MouseFilter::Stop;
  p.z_index = 2;
  p.hide();
  p.modulate.a = 0;  // the first opening fades it in
  return p;
}

void PanelConBoton::seguir_tamano() {
  if (size() != tam_) {
    tam_ = size();
    _ubicar();
  }
}

}  // namespace match

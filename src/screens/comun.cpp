/*
 * Holds three independent helpers: a veil that swallows mouse input, a drawn progress bar, and the
 * cutting of the accounts address down to its site.
 */
#include "screens/comun.h"

#include <algorithm>

#include "platform/gfx/stylebox.h"
#include "player_data/cuenta.h"
#include "ui_kit/paleta.h"

namespace screens {

namespace ui = platform::ui;
using platform::gfx::Color;
using platform::gfx::StyleBox;

Velo::Velo(Color c, std::function<void()> al_pulsar) : ui::ColorRect(c), al_pulsar_(std::move(al_pulsar)) {
  name = "Velo";
  mouse_filter = ui::MouseFilter::Stop;
}

// Takes every event that reaches it, but only a press, with whichever button, runs the callback.
// The event is accepted first, since the callback may close what the veil belongs to.
void Velo::gui_input(const ui::InputEvent& ev) {
  if (ev.type != ui::InputEvent::Type::MouseButton || !ev.pressed) {
    ev.accept();
    return;
  }
  ev.accept();
  if (al_pulsar_) al_pulsar_();
}

// The floor of 1 on the maximum keeps draw() from dividing by zero.
BarraProgreso::BarraProgreso(double v, double m, Color c, platform::gfx::Vec2 minimo)
    : ui::Control("Barra"), valor(v), maximo(std::max(1.0, m)), color(c) {
  mouse_filter = ui::MouseFilter::Ignore;
  set_custom_minimum_size(minimo);
}

void BarraProgreso::draw(platform::gfx::DrawList& dl) {
  platform::gfx::Vec2 s = size();
  StyleBox pista;
  pista.bg = P::NOCHE_PROFUNDA;
  pista.set_border(1).set_radius(s.y / 2);
  pista.border_color = P::ORO_OSCURO;
  dl.style_box(pista, {{0, 0}, s});
  double k = std::clamp(valor / maximo, 0.0, 1.0);
  if (k <= 0) return;
  StyleBox relleno;
  relleno.bg = color;
  relleno.set_radius(s.y / 2);
  // At 200 x 10, 1 of 100 would be 2 wide; it is raised to the height, 10.
  dl.style_box(relleno, {{0, 0}, {std::max(s.y, static_cast<float>(s.x * k)), s.y}});
}

std::string sitio_cuentas() {
  std::string a = Cuenta::api();
  auto p = a.find("://");
  if (p == std::string::npos) return a;
  auto q = a.find('/', p + 3);
  return q == std::string::npos ? a : a.substr(0, q);
}

}  // namespace screens

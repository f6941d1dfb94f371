// Small pieces the player screens share: the veil that takes every press, the progress bar of
// their rows, and where the accounts service serves its own web pages.
#pragma once

#include <functional>
#include <string>

#include "platform/gfx/geometry.h"
#include "platform/ui/containers.h"

namespace screens {

// A veil that takes every mouse press so nothing reaches what lies below; with `al_pulsar`, a
// press on it also runs that (closing what the veil belongs to).
class Velo : public platform::ui::ColorRect {
 public:
  explicit Velo(platform::gfx::Color c, std::function<void()> al_pulsar = {});
  void gui_input(const platform::ui::InputEvent& ev) override;

 private:
  std::function<void()> al_pulsar_;
};

// A progress bar without a percentage: a rounded night track with a dark gold border, filled from
// the left to `valor` of `maximo` (at least 1) in `color`, never thinner than a round pill once
// there is any progress.
class BarraProgreso : public platform::ui::Control {
 public:
  BarraProgreso(double valor, double maximo, platform::gfx::Color color, platform::gfx::Vec2 minimo);
  double valor, maximo;
  platform::gfx::Color color;
  void draw(platform::gfx::DrawList& dl) override;
};

// The scheme and host of the accounts service ("https://host"), where its pages are served.
std::string sitio_cuentas();

}  // namespace screens

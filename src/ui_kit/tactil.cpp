/*
 * Turns the touches of one finger into mouse events: a tap becomes a left click, a move beyond
 * `MOVER` a left drag, a hold of `MANTENER` a right click. `input` follows the finger and
 * `process` times the hold; `arrastrando_` and `resuelto_` make sure a gesture ends in only one of
 * these.
 */
#include "ui_kit/tactil.h"

#include <cmath>

#include "platform/core/loop.h"
#include "platform/ui/tree.h"
#include "platform/ui/window.h"

namespace ui = platform::ui;
using platform::gfx::Vec2;
using Tipo = ui::InputEvent::Type;

Tactil::Tactil() : Node("Tactil") {
  process_mode = ui::ProcessMode::Always;
  set_process_input(true);
}

void Tactil::enviar(ui::InputEvent ev) {
  ev.emulated = true;
  // The event comes back in through the tree; `input` ignores mouse types, so this does not loop.
  ui::tree().push_input(ev);
}

void Tactil::movimiento(Vec2 p, Vec2 rel) {
  enviar(ui::InputEvent::mouse_motion(p, rel, arrastrando_ ? ui::button_bit(ui::MouseButton::Left) : 0u));
}

void Tactil::boton(Vec2 p, ui::MouseButton b, bool down) {
  enviar(ui::InputEvent::mouse_button(p, b, down, down ? ui::button_bit(b) : 0u));
}

void Tactil::input(const ui::InputEvent& ev) {
  if (ev.type != Tipo::Touch && ev.type != Tipo::TouchDrag) return;
  ev.accept();
  bool propio = dedo_ && *dedo_ == ev.finger;
  if (ev.type == Tipo::Touch && ev.pressed) {
    if (dedo_) return;  // a second finger: ignored until the first lifts
    dedo_ = ev.finger;
    inicio_ = actual_ = ev.position;
    tiempo_ = 0;
    arrastrando_ = resuelto_ = false;
    movimiento(ev.position);
    set_process(true);
    return;
  }
  if (!propio) return;
  if (ev.type == Tipo::TouchDrag) {
    actual_ = ev.position;
    Vec2 d = actual_ - inicio_;
    if (!arrastrando_ && !resuelto_ && std::sqrt(d.x * d.x + d.y * d.y) > MOVER) {
      parar_reloj();
      // The press lands where the finger first touched, not where it crossed the threshold, so the
      // drag grabs what was under it.
      movimiento(inicio_);
      arrastrando_ = true;
      boton(inicio_, ui::MouseButton::Left, true);
    }
    if (arrastrando_) movimiento(ev.position, ev.relative);
    return;
  }
  // The tracked finger lifts.
  parar_reloj();
  dedo_.reset();
  if (arrastrando_) {
    arrastrando_ = false;
    boton(ev.position, ui::MouseButton::Left, false);
  } else if (!resuelto_) {
    // Reached only without a drag or a completed hold, so a long press gives no left click on
    // release.
    boton(ev.position, ui::MouseButton::Left, true);
    boton(ev.position, ui::MouseButton::Left, false);
  }
}

void Tactil::process(double) {
  // The hold is measured in real time: a slowed or paused game does not lengthen it.
  tiempo_ += platform::Loop::get().last_dt();
  // The tiny margin lets frame times that add up to the limit, but for rounding, count as reaching
  // it.
  if (tiempo_ + 1e-9 < MANTENER || arrastrando_ || resuelto_) return;
  resuelto_ = true;
  parar_reloj();
  ui::os::vibrate(VIBRACION_MS);
  boton(actual_, ui::MouseButton::Right, true);
  boton(actual_, ui::MouseButton::Right, false);
}

#include "ui_kit/elevar.h"

#include "platform/ui/input.h"

namespace elevar {

namespace ui = platform::ui;
using platform::gfx::Color;

SombraElevar::SombraElevar(float c) : cuanto(c) {
  name = "SombraElevar";
  mouse_filter = ui::MouseFilter::Ignore;
  z_index = -1;  // behind its element
  style.bg = Color(0, 0, 0, 0);
  style.set_radius(10);
  style.shadow_color = Color(0, 0, 0, 0);
  style.shadow_size = 6;
}

void SombraElevar::aplicar(float amount) {
  a = amount;
  auto* b = parent_control();
  if (!b) return;
  b->pivot = b->size() * 0.5f;
  float s = 1 + (cuanto - 1) * a;
  b->scale = {s, s};
  b->z_index = a > 0.02f ? 5 : 0;
  style.shadow_color = Color(0, 0, 0, 0.55f * a);
  style.shadow_size = static_cast<float>(static_cast<int>(6 + 14 * a));
  style.shadow_offset = platform::gfx::Vec2(8, 12) * a;
}

void SombraElevar::ir_a(float objetivo) {
  if (tw_) tw_->kill();
  tw_ = create_tween();
  tw_->tween_method<float>([this](const float& v) { aplicar(v); }, a, objetivo, objetivo > 0.5f ? 0.14 : 0.2)
      .set_trans(ui::Trans::Sine);
}

SombraElevar& poner(ui::Control& b, float cuanto) {
  auto& s = b.add<SombraElevar>(cuanto);
  s.set_anchors_preset(ui::Preset::FullRect);
  ui::Weak<SombraElevar> w(&s);
  b.mouse_entered.connect([w] {
    if (auto* x = w.get()) x->ir_a(1);
  });
  b.mouse_exited.connect([w] {
    if (auto* x = w.get()) x->ir_a(0);
  });
  // A finger: raw touches, or the clicks the touch node makes of them (after a tap the pointer
  // stays where the finger was, so the tile settles when the finger lifts, not when it leaves).
  b.gui_event.connect([w](const ui::InputEvent& ev) {
    bool toque = ev.type == ui::InputEvent::Type::Touch ||
                 (ev.emulated && ev.type == ui::InputEvent::Type::MouseButton && ev.button == ui::MouseButton::Left);
    if (!toque) return;
    if (auto* x = w.get()) x->ir_a(ev.pressed ? 1 : 0);
  });
  return s;
}

}  // namespace elevar

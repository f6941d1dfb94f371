// Tween steps the effects use over and over: a control's position, size and rect. Each tween is
// made by the control it moves, so it dies with it.
#pragma once

#include "platform/ui/control.h"
#include "platform/ui/tween.h"

namespace match_fx {

namespace ui = platform::ui;
using platform::gfx::Vec2;

inline ui::PropertyTweener<Vec2>& tw_pos(ui::Tween& tw, ui::Control& c, Vec2 to, double dur) {
  return tw.tween_value<Vec2>([&c] { return c.position(); }, [&c](const Vec2& p) { c.set_position(p); }, to, dur);
}

inline ui::PropertyTweener<Vec2>& tw_tam(ui::Tween& tw, ui::Control& c, Vec2 to, double dur) {
  return tw.tween_value<Vec2>([&c] { return c.size(); },
                              [&c](const Vec2& s) {
                                c.set_size(s);
                                c.pivot = s * 0.5f;
                              },
                              to, dur);
}

// Places c so that its centre stays on `centro` with size s, pivot at the centre.
inline void centrar(ui::Control& c, Vec2 centro, Vec2 s) {
  c.set_size(s);
  c.set_position(centro - s * 0.5f);
  c.pivot = s * 0.5f;
}

inline ui::PropertyTweener<float>& tw_alfa(ui::Tween& tw, ui::Control& c, float to, double dur) {
  return tw.tween_property(&c.modulate.a, to, dur);
}

}  // namespace match_fx

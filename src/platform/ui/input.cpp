/*
 * Builds input events in code and matches key events against named actions. Each factory starts
 * from a default InputEvent and sets the fields that its type uses. is_action looks at the key
 * alone, so releases and repeats match too; is_action_pressed filters those out before calling it.
 */
#include "platform/ui/input.h"

namespace platform::ui {

bool InputEvent::is_action(std::string_view a) const {
  if (type != Type::Key) return false;
  if (a == "ui_accept") return key == Key::Enter || key == Key::KpEnter || key == Key::Space;
  if (a == "ui_cancel") return key == Key::Escape;
  if (a == "ui_select") return key == Key::Space;
  if (a == "ui_left") return key == Key::Left;
  if (a == "ui_right") return key == Key::Right;
  if (a == "ui_up") return key == Key::Up;
  if (a == "ui_down") return key == Key::Down;
  if (a == "ui_focus_next") return key == Key::Tab;
  return false;
}

InputEvent InputEvent::mouse_button(Vec2 pos, MouseButton b, bool pressed, unsigned mask) {
  InputEvent e;
  e.type = Type::MouseButton;
  e.position = pos;
  e.button = b;
  e.pressed = pressed;
  // Mask 0 means "derive it": pressing Right gives 1 << 1 = 2, a release gives 0.
  e.button_mask = mask ? mask : (pressed ? button_bit(b) : 0);
  return e;
}

InputEvent InputEvent::mouse_motion(Vec2 pos, Vec2 rel, unsigned mask) {
  InputEvent e;
  e.type = Type::MouseMotion;
  e.position = pos;
  e.relative = rel;
  e.button_mask = mask;
  return e;
}

InputEvent InputEvent::key_event(Key k, bool pressed, bool echo) {
  InputEvent e;
  e.type = Type::Key;
  e.key = k;
  e.pressed = pressed;
  e.echo = echo;
  return e;
}

InputEvent InputEvent::text_event(std::string text) {
  InputEvent e;
  e.type = Type::Text;
  e.text = std::move(text);
  return e;
}

}  // namespace platform::ui

// Input events as the node tree receives them: mouse buttons (the wheel arrives as presses of the
// wheel buttons), motion, keys, text, touch. Positions are in viewport pixels. Events come from the
// window, or are made in code and injected (touch-to-mouse emulation, tests).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gfx/geometry.h"

namespace platform::ui {

using gfx::Vec2;

enum class MouseButton : int {
  None = 0,
  Left = 1,
  Right = 2,
  Middle = 3,
  WheelUp = 4,
  WheelDown = 5,
  WheelLeft = 6,
  WheelRight = 7
};

inline constexpr unsigned button_bit(MouseButton b) {
  return 1u << (static_cast<int>(b) - 1);
}

enum class Key : int {
  Unknown = 0,
  // Printable keys use their lower-case ASCII code ('a' = 97, '0' = 48, ' ' = 32).
  Space = 32,
  Escape = 256,
  Enter,
  KpEnter,
  Tab,
  Backspace,
  Delete,
  Insert,
  Left,
  Right,
  Up,
  Down,
  Home,
  End,
  PageUp,
  PageDown,
  Shift,
  Ctrl,
  Alt,
  Meta,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
};

struct InputEvent {
  enum class Type { MouseButton, MouseMotion, Key, Text, Touch, TouchDrag };
  Type type = Type::MouseMotion;

  Vec2 position{0, 0};  // viewport pixels (mouse and touch)
  Vec2 relative{0, 0};  // motion since the last event
  MouseButton button = MouseButton::None;
  unsigned button_mask = 0;  // buttons held (button_bit)
  bool pressed = false;      // buttons, keys and touches
  bool double_click = false;
  float wheel_factor = 1.f;

  Key key = Key::Unknown;
  bool echo = false;  // key repeat
  bool shift = false, ctrl = false, alt = false;
  std::string text;  // Type::Text: UTF-8 typed text

  int finger = 0;         // touch index
  bool emulated = false;  // made from another kind of event

  // Set when a handler consumed the event; later handlers do not see it.
  mutable bool handled = false;
  void accept() const { handled = true; }

  bool is_mouse() const { return type == Type::MouseButton || type == Type::MouseMotion; }
  bool is_pointer() const { return is_mouse() || type == Type::Touch || type == Type::TouchDrag; }
  bool is_press(MouseButton b) const { return type == Type::MouseButton && pressed && button == b; }
  bool is_release(MouseButton b) const { return type == Type::MouseButton && !pressed && button == b; }
  bool is_key_press(Key k, bool allow_echo = false) const {
    return type == Type::Key && pressed && key == k && (allow_echo || !echo);
  }
  // Named actions: "ui_accept" (Enter, keypad Enter, Space), "ui_cancel" (Escape), "ui_left",
  // "ui_right", "ui_up", "ui_down", "ui_select" (Space), "ui_focus_next" (Tab).
  bool is_action(std::string_view action) const;
  bool is_action_pressed(std::string_view action, bool allow_echo = false) const {
    return type == Type::Key && pressed && (allow_echo || !echo) && is_action(action);
  }

  static InputEvent mouse_button(Vec2 pos, MouseButton b, bool pressed, unsigned mask = 0);
  static InputEvent mouse_motion(Vec2 pos, Vec2 rel = {0, 0}, unsigned mask = 0);
  static InputEvent key_event(Key k, bool pressed, bool echo = false);
  static InputEvent text_event(std::string text);
};

enum class CursorShape { Arrow, Hand, IBeam, Forbidden, Move, Drag };

}  // namespace platform::ui

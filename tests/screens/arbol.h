// Finding the screens' controls by name in a tree (those being freed left out), and their texts.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/label.h"

namespace arbol {

inline void buscar(platform::ui::Node& n, const std::string& nombre, std::vector<platform::ui::Control*>& out) {
  for (int i = 0; i < n.child_count(); ++i) {
    platform::ui::Node* k = n.child(i);
    if (k->is_queued_for_deletion()) continue;
    if (auto* c = dynamic_cast<platform::ui::Control*>(k); c && c->name == nombre) out.push_back(c);
    buscar(*k, nombre, out);
  }
}

// Every control of the subtree with that name, in tree order.
inline std::vector<platform::ui::Control*> todos(platform::ui::Node& n, const std::string& nombre) {
  std::vector<platform::ui::Control*> v;
  buscar(n, nombre, v);
  return v;
}

// The text of a label or a button ("" for anything else).
inline std::string texto_de(const platform::ui::Control* c) {
  if (auto* l = dynamic_cast<const platform::ui::Label*>(c)) return l->text();
  if (auto* b = dynamic_cast<const platform::ui::Button*>(c)) return b->text();
  return "";
}

}  // namespace arbol

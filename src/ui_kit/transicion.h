// Changing the top-level screen behind a wipe with the game's emblem: the wipe covers the screen in
// 0.32 s, the scene changes at 0.75 s, and the wipe uncovers it from 1.11 s to 1.47 s. The wipe
// ignores the game's time scale and pause, and nothing can be clicked while it runs.
//
// Scenes are named by the paths they are registered under (platform::ui::register_scene). With
// reduced effects, or with no screen (headless), the scene changes at once, without a wipe.
#pragma once

#include <string>
#include <string_view>

#include "platform/gfx/material.h"
#include "platform/ui/node.h"
#include "platform/ui/tree.h"
#include "platform/ui/widgets.h"

namespace transicion {

inline constexpr int CAPA = 120;
inline constexpr const char* EMBLEMA = "assets/icono/lumarest_icono.png";
inline constexpr double CAMBIO = 0.75;  // seconds from the start of the wipe to the scene change
inline constexpr double FIN = 1.47;

// The wipe: a full-screen element that stops the mouse, drawn with "shaders/transicion" (its one
// parameter `prog` goes 0 -> 1 -> 2), and the emblem turning above it.
class Overlay : public platform::ui::CanvasLayer {
 public:
  explicit Overlay(std::string destino);
  std::string destino;
  bool cambiado = false;
  platform::gfx::MaterialPtr mat;
  platform::ui::Control* rect = nullptr;
  platform::ui::TextureRect* emblema = nullptr;  // null when the picture is not packaged
  float prog() const;
  void ready() override;

 private:
  void cambiar();
};

// Changes to the scene registered under `escena`. A second call during the covering part only
// retargets the wipe under way; a call after the change starts a second wipe.
void ir(platform::ui::SceneTree* arbol, std::string_view escena);

// The wipe under way, or null.
Overlay* activa();

}  // namespace transicion

// The frame-rate overlay drawn over every screen, and the window side of the general and video
// settings (frame cap, vertical sync, the overlay, background muting, texture filter,
// antialiasing, window mode).
#pragma once

#include <memory>

#include "platform/core/signal.h"
#include "platform/ui/containers.h"
#include "platform/ui/label.h"
#include "platform/ui/node.h"
#include "player_data/ajustes.h"

namespace platform::ui {
class Window;
}

namespace AjustesUI {

// The overlay: a layer above everything that keeps running while the game is paused and lets the
// pointer through, with one small panel at the bottom-left corner showing the rate of the last
// half second and the slowest frame in it.
class ContadorFPS : public platform::ui::CanvasLayer {
 public:
  static constexpr int CAPA = 128;
  static constexpr const char* NOMBRE = "ContadorFPS";
  ContadorFPS();
  void process(double dt) override;

  platform::ui::PanelContainer& panel() { return *panel_; }
  platform::ui::Label& etiqueta() { return *etiqueta_; }
  const Ajustes::ContadorFPS& cifras() const { return cifras_; }

 private:
  Ajustes::ContadorFPS cifras_;
  platform::ui::PanelContainer* panel_ = nullptr;
  platform::ui::Label* etiqueta_ = nullptr;
};

// The settings target of a running program: the window when there is one (null in a headless
// run) and the root of the node tree. Hooks the window's focus signals when made.
class DestinoVentana : public Ajustes::Destino {
 public:
  explicit DestinoVentana(platform::ui::Window* ventana = nullptr);
  ~DestinoVentana() override;

  bool sin_pantalla() const override { return ventana_ == nullptr; }
  bool web() const override;
  bool movil() const override;
  void poner_limite_fps(int fps) override;
  void poner_vsync(bool on) override;
  // True also while a new overlay waits for the end of the frame to join the root.
  bool hay_contador() const override;
  void crear_contador() override;
  void quitar_contador() override;
  void silenciar_maestro(bool mudo) override;
  void poner_filtro(bool mipmaps) override;
  void poner_msaa(int muestras) override;
  bool pantalla_completa_ahora() const override;
  void a_pantalla_completa() override;
  void a_maximizada() override;

  int limite_fps() const { return limite_fps_; }  // what was asked last (0: no cap)
  // Whether this is the target of window `w` (null: none) and that window is still open: one
  // closed since, even with another opened where it was, is not.
  bool de(const platform::ui::Window* w) const;

 private:
  platform::ui::Window* ventana_;
  int limite_fps_ = 0;
  std::shared_ptr<bool> pendiente_ = std::make_shared<bool>(false);
  platform::Connection foco_perdido_, foco_ganado_;
};

}  // namespace AjustesUI

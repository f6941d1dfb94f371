/*
 * Runs the wipe between top-level scenes. ir either changes the scene at once or adds an Overlay
 * to the root, whose ready lays out the whole run on one parallel tween: cover, change, uncover,
 * free. The overlay under way is remembered by a weak reference, through which ir can still
 * retarget it until cambiar sets cambiado.
 */
#include "ui_kit/transicion.h"

#include "platform/core/log.h"
#include "platform/core/loop.h"
#include "platform/core/options.h"
#include "platform/fx/shaders.h"
#include "platform/gfx/texture.h"
#include "platform/ui/tween.h"
#include "player_data/ajustes.h"
#include "ui_kit/recursos.h"

namespace transicion {

namespace ui = platform::ui;
using platform::gfx::Color;
using platform::gfx::Rect;
using platform::gfx::Vec2;

namespace {
// Weak because the overlay frees itself at the end of the wipe; afterwards get gives null and ir
// starts a new one.
ui::Weak<Overlay>& activa_w() {
  static ui::Weak<Overlay> w;
  return w;
}

// The wipe's surface: the shader reads the rect's uv across the whole screen.
class Cortina : public ui::Control {
 public:
  explicit Cortina(platform::gfx::MaterialPtr m) : Control("Cortina"), mat_(std::move(m)) {}
  void draw(platform::gfx::DrawList& dl) override {
    if (!mat_) return;
    dl.push_material(mat_);
    dl.texture_rect(platform::gfx::white_texture(), {{0, 0}, size()});
    dl.pop_material();
  }

 private:
  platform::gfx::MaterialPtr mat_;
};

void cambiar_escena(ui::SceneTree& arbol, const std::string& escena) {
  if (!arbol.change_scene_to(escena)) platform::log("[transicion] ", "no hay una escena registrada como " + escena);
}
}  // namespace

Overlay::Overlay(std::string d) : CanvasLayer(CAPA, "Transicion"), destino(std::move(d)) {
  process_mode = ui::ProcessMode::Always;
  mat = platform::fx::material("transicion");
  if (mat) mat->set("prog", 0.f);
  auto& c = add<Cortina>(mat);
  c.set_anchors_preset(ui::Preset::FullRect);
  c.mouse_filter = ui::MouseFilter::Stop;
  rect = &c;
  if (auto tex = recursos::textura(EMBLEMA)) {
    auto& e = add<ui::TextureRect>(tex);
    e.stretch = ui::Stretch::KeepAspectCentered;
    e.mouse_filter = ui::MouseFilter::Ignore;
    e.set_anchors_preset(ui::Preset::Center);
    e.set_offsets(-75, -75, 75, 75);
    e.pivot = {75, 75};
    e.rotation = -0.6f;
    e.modulate.a = 0;
    emblema = &e;
  }
}

float Overlay::prog() const { return mat ? mat->get_float("prog") : 0.f; }

void Overlay::cambiar() {
  // Set before the scene changes, so that a call to ir from the new scene starts its own wipe
  // instead of retargeting a change already made.
  cambiado = true;
  platform::Loop::get().time_scale = 1.0;
  if (auto* t = tree()) cambiar_escena(*t, destino);
}

void Overlay::ready() {
  auto tw = create_tween();
  // In parallel mode each delay counts from the start of the wipe, not from the step before.
  tw->set_parallel(true).set_ignore_time_scale(true).set_process_while_paused(true);
  auto fijar = [m = mat](const float& v) {
    if (m) m->set("prog", v);
  };
  tw->tween_method<float>(fijar, 0.f, 1.f, 0.32).set_trans(ui::Trans::Sine).set_ease(ui::Ease::In);
  if (emblema) {
    // The emblem fades in from 0.16 s to 0.34 s and out from 0.97 s to 1.11 s, just as the
    // uncovering begins.
    tw->tween_property(&emblema->modulate.a, 1.f, 0.18).set_delay(0.16);
    tw->tween_property(&emblema->rotation, 0.5f, CAMBIO).from(-0.6f);
    tw->tween_property(&emblema->modulate.a, 0.f, 0.14).set_delay(0.97);
  }
  tw->tween_callback([this] { cambiar(); }).set_delay(CAMBIO);
  tw->tween_method<float>(fijar, 1.f, 2.f, 0.36).set_trans(ui::Trans::Sine).set_ease(ui::Ease::Out).set_delay(1.11);
  // The uncovering ends at 1.11 + 0.36 = 1.47 s, which is FIN; a change to either must keep the
  // two equal.
  tw->tween_callback([this] { queue_free(); }).set_delay(FIN);
}

void ir(ui::SceneTree* arbol, std::string_view escena) {
  if (!arbol) return;
  std::string destino(escena);
  if (!Ajustes::efectos_completos || platform::features::has("headless")) {
    cambiar_escena(*arbol, destino);
    return;
  }
  if (Overlay* o = activa_w().get(); o && !o->is_queued_for_deletion() && !o->cambiado) {
    o->destino = destino;
    return;
  }
  auto& o = arbol->root().add<Overlay>(destino);
  activa_w() = ui::Weak<Overlay>(&o);
}

Overlay* activa() {
  Overlay* o = activa_w().get();
  return o && !o->is_queued_for_deletion() ? o : nullptr;
}

}  // namespace transicion

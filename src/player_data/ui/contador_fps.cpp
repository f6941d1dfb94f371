#include "player_data/ui/contador_fps.h"

#include "platform/core/loop.h"
#include "platform/gfx/texture.h"
#include "platform/ui/tree.h"
#include "platform/ui/window.h"
#ifdef LMR_CON_AUDIO
#include "platform/audio/audio.h"
#endif

namespace AjustesUI {

namespace ui = platform::ui;
namespace gfx = platform::gfx;

namespace {
gfx::Color de_rgb(unsigned c) {
  return gfx::Color::rgb8((c >> 16) & 0xff, (c >> 8) & 0xff, c & 0xff);
}
}  // namespace

ContadorFPS::ContadorFPS() : CanvasLayer(CAPA, NOMBRE) {
  process_mode = ui::ProcessMode::Always;
  set_process(true);
  panel_ = &add<ui::PanelContainer>();
  panel_->name = "Panel";
  panel_->mouse_filter = ui::MouseFilter::Ignore;
  panel_->set_anchors(0, 1, 0, 1);
  panel_->set_offsets(8, -34, 8, -8);
  panel_->style.bg = gfx::Color(0, 0, 0, 0.62f);
  panel_->style.set_radius(6);
  panel_->style.content_left = panel_->style.content_right = 8;
  panel_->style.content_top = panel_->style.content_bottom = 3;
  etiqueta_ = &panel_->add<ui::Label>(cifras_.texto());
  etiqueta_->name = "Label";
  etiqueta_->mouse_filter = ui::MouseFilter::Ignore;
  etiqueta_->set_font_size(15);
}

void ContadorFPS::process(double /*dt*/) {
  const std::string antes = cifras_.texto();
  // The frame's real length: a slowed or paused game still draws at its true rate.
  cifras_.frame(platform::Loop::get().last_dt());
  if (cifras_.texto() == antes) return;
  etiqueta_->color = de_rgb(cifras_.color());
  etiqueta_->set_text(cifras_.texto());
}

// ---- Window side of the settings

DestinoVentana::DestinoVentana(ui::Window* ventana) : ventana_(ventana) {
  if (!ventana_) return;
  foco_perdido_ = ventana_->focus_lost.connect([this] { Ajustes::foco_perdido(*this); });
  foco_ganado_ = ventana_->focus_gained.connect([this] { Ajustes::foco_ganado(*this); });
}

bool DestinoVentana::de(const ui::Window* w) const {
  // The connections outlive the window's signals without a hold on them: a closed window's are
  // no longer connected.
  return ventana_ == w && (!w || foco_perdido_.connected());
}

DestinoVentana::~DestinoVentana() {
  foco_perdido_.disconnect();
  foco_ganado_.disconnect();
  *pendiente_ = false;
}

bool DestinoVentana::web() const {
#ifdef __EMSCRIPTEN__
  return true;
#else
  return false;
#endif
}

bool DestinoVentana::movil() const {
#ifdef __ANDROID__
  return true;
#else
  return false;
#endif
}

void DestinoVentana::poner_limite_fps(int fps) {
  limite_fps_ = fps;
  if (ventana_) ventana_->set_max_fps(fps);
}

void DestinoVentana::poner_vsync(bool on) {
  if (ventana_) ventana_->set_vsync(on);
}

bool DestinoVentana::hay_contador() const {
  if (*pendiente_) return true;
  ui::Node* n = ui::tree().root().find(ContadorFPS::NOMBRE);
  return n && !n->is_queued_for_deletion();
}

void DestinoVentana::crear_contador() {
  if (hay_contador()) return;
  *pendiente_ = true;
  // Joins the root at the end of the frame, when no one is walking the root's children.
  ui::tree().root().call_deferred([p = pendiente_] {
    if (!*p) return;  // taken back before the frame ended
    *p = false;
    ui::Node* n = ui::tree().root().find(ContadorFPS::NOMBRE);
    if (n && !n->is_queued_for_deletion()) return;
    ui::tree().root().add<ContadorFPS>();
  });
}

void DestinoVentana::quitar_contador() {
  *pendiente_ = false;
  for (const auto& c : ui::tree().root().children())
    if (c->name == ContadorFPS::NOMBRE && !c->is_queued_for_deletion()) c->queue_free();
}

void DestinoVentana::silenciar_maestro(bool mudo) {
#ifdef LMR_CON_AUDIO
  platform::audio::set_bus_mute("Master", mudo);
#else
  (void)mudo;
#endif
}

void DestinoVentana::poner_filtro(bool mipmaps) {
  // The default of the textures made from now on; the pictures already cached keep theirs.
  gfx::Texture::set_default_filter(mipmaps ? gfx::TextureFilter::LinearMipmap : gfx::TextureFilter::Linear);
}

void DestinoVentana::poner_msaa(int muestras) {
  if (ventana_) ventana_->set_msaa(muestras);
}

bool DestinoVentana::pantalla_completa_ahora() const {
  return ventana_ && ventana_->mode() == ui::WindowMode::Fullscreen;
}

void DestinoVentana::a_pantalla_completa() {
  if (ventana_) ventana_->set_mode(ui::WindowMode::Fullscreen);
}

void DestinoVentana::a_maximizada() {
  if (ventana_) ventana_->set_mode(ui::WindowMode::Maximized);
}

}  // namespace AjustesUI

/*
 * Decides whether the phone layout applies and adapts the interface to it. activo() is the wide
 * test that gates preparar(), while nativo() is the narrower one that adds full screen. The
 * safe-area arithmetic is kept in margen_seguro_de(), free of window state, and margen_seguro()
 * feeds it live values.
 */
#include "ui_kit/movil.h"

#include <algorithm>

#include "platform/core/options.h"
#include "platform/ui/theme.h"
#include "platform/ui/tree.h"
#include "platform/ui/window.h"

namespace Movil {

using platform::gfx::Color;
using platform::gfx::StyleBox;

bool activo() {
  if (platform::features::has("mobile") || platform::features::has("android")) return true;
  auto v = platform::env("LMR_CELULAR");
  return v && !v->empty();
}

bool nativo() {
  // LMR_CELULAR has no say here, so forcing the phone layout on a desktop gives the touch scroll
  // bars without going full screen.
  return (platform::features::has("mobile") || platform::features::has("android")) &&
         !platform::features::has("web");
}

platform::gfx::TexturePtr icono(std::string_view nombre, bool glifo) {
  std::string ruta = "assets/ui/iconos/" + std::string(glifo ? "glifo_" : "") + std::string(nombre) + ".png";
  return platform::gfx::texture_cache::get(ruta);
}

std::pair<float, float> margen_seguro_de(float ancho_logico, float ventana, float seguro_izq, float seguro_der) {
  float ancho_seguro = seguro_der - seguro_izq;
  // An empty safe area, or one as wide as the window, means no insets; this also keeps ventana
  // from being a zero divisor below.
  if (ancho_seguro <= 0 || ventana <= 0 || ancho_seguro >= ventana) return {0.f, 0.f};
  float escala = ancho_logico / ventana;
  // For 1920 logical units over a 2400 pixel window with a safe area of 90 to 2340, the scale is
  // 0.8 and the insets are 72 and 48.
  return {std::max(0.f, seguro_izq) * escala, std::max(0.f, ventana - seguro_der) * escala};
}

std::pair<float, float> margen_seguro(float ancho_logico) {
  auto& t = platform::ui::tree();
  float ventana = t.viewport_size().x;
  if (auto* w = platform::ui::Window::current()) ventana = w->size().x;
  // The tree holds the right side as an inset, so it is turned into an edge position first.
  return margen_seguro_de(ancho_logico, ventana, t.safe_area.left, ventana - t.safe_area.right);
}

namespace {
// Scroll bars a finger can hold: 26 pixels thick, thumbs at least 60 long.
platform::ui::ScrollBarStyle barra(bool vertical) {
  StyleBox pista;
  pista.bg = Color(0.03f, 0.04f, 0.09f, 0.55f);
  pista.set_radius(12);
  pista.set_content_margin(0);
  StyleBox pulgar;
  pulgar.bg = Color::rgb8(0x8a, 0x6a, 0x2c);
  pulgar.set_radius(12).set_border(1);
  pulgar.border_color = Color::rgb8(0xf2, 0xc4, 0x5a).with_alpha(0.6f);
  pulgar.set_content_margin(0);
  if (vertical) {
    // The thickness comes from the two 13 margins across the bar, and the thumb's least length
    // from the two 30 margins along it.
    pista.content_left = pista.content_right = 13;
    pulgar.content_left = pulgar.content_right = 13;
    pulgar.content_top = pulgar.content_bottom = 30;
  } else {
    pista.content_top = pista.content_bottom = 13;
    pulgar.content_top = pulgar.content_bottom = 13;
    pulgar.content_left = pulgar.content_right = 30;
  }
  platform::ui::ScrollBarStyle s;
  s.track = pista;
  // All three thumbs start as copies, so the two backgrounds must be changed after this line.
  s.thumb = s.thumb_hover = s.thumb_pressed = pulgar;
  s.thumb_hover.bg = Color::rgb8(0xb0, 0x8a, 0x3a);
  s.thumb_pressed.bg = Color::rgb8(0xf2, 0xc4, 0x5a);
  return s;
}
}  // namespace

void preparar(platform::ui::SceneTree& /*arbol*/) {
  if (!activo()) return;
  if (nativo())
    if (auto* w = platform::ui::Window::current()) w->set_mode(platform::ui::WindowMode::Fullscreen);
  auto& th = platform::ui::theme();
  // The mark guards only the theme; the full screen request above is repeated on every call.
  if (th.has_mark(MARCA_TEMA)) return;
  th.scroll_v = barra(true);
  th.scroll_h = barra(false);
  th.marks.emplace_back(MARCA_TEMA);
}

}  // namespace Movil

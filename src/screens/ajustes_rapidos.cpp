/*
 * Builds the gear and the panel it opens, and ties each row straight to a setting. Opening,
 * closing on an outside press and following the screen size are left to the inherited
 * PanelConBoton; this class supplies the button, the contents and the position. A row changes its
 * value in Ajustes at once and, where sound has to follow, then tells Sonido, so there is nothing
 * to confirm or undo. The rows are made by two helpers, one for switches and one for sliders,
 * which know nothing of the setting behind them and work through the functions they are given.
 */
#include "screens/ajustes_rapidos.h"

#include <cmath>
#include <string>

#include "platform/core/text.h"
#include "platform/gfx/stylebox.h"
#include "platform/ui/containers.h"
#include "platform/ui/label.h"
#include "platform/ui/tree.h"
#include "player_data/ajustes.h"
#include "screens/controles.h"
#include "screens/nivel.h"
#include "ui_kit/paleta.h"
#include "ui_kit/sonido.h"
#include "ui_kit/trazos.h"
#include "ui_kit/ui.h"

namespace screens {

using platform::gfx::Color;
using platform::gfx::DrawList;
using platform::gfx::StyleBox;
using platform::gfx::Vec2;
using platform::tr;

namespace {
constexpr float TAU_F = 6.2831853f;
}

// ---- The gear

BotonEngranaje::BotonEngranaje() {
  name = "BotonEngranaje";
  focus_mode = ui::FocusMode::None;
  cursor = ui::CursorShape::Hand;
  tooltip = tr("Sonido y efectos");
  StyleBox vacio;
  vacio.draw_center = false;
  style_normal = style_hover = style_pressed = style_disabled = style_focus = vacio;
  set_process(true);
  // Stops the fade in progress before starting another; otherwise a quick pass of the pointer
  // would leave two tweens pulling `brillo` in opposite directions.
  auto brillar = [this](float a, double d) {
    if (tw_) tw_->kill();
    tw_ = create_tween();
    tw_->tween_property(&brillo, a, d);
  };
  mouse_entered.connect([brillar] { brillar(1, 0.15); });
  mouse_exited.connect([brillar] { brillar(0, 0.25); });
}

// The turn slows down with the glow and stops when it reaches 0. At full glow a whole turn takes
// about 5.2 seconds (6.283 / 1.2). Wrapping at one turn keeps the angle small, so the float does
// not lose precision over a long match.
void BotonEngranaje::process(double dt) {
  if (brillo > 0) giro = std::fmod(giro + static_cast<float>(1.2 * brillo * dt), TAU_F);
}

void BotonEngranaje::draw(DrawList& dl) {
  Vec2 s = size();
  if (icono_tex) {
    float k = is_hovered() ? 1.15f : 1.f;
    dl.texture_rect(icono_tex, {{0, 0}, s}, Color(k, k, k, 1));
    return;
  }
  Vec2 c = s * 0.5f;
  // Leaves a margin of 4 for the rings and the shadow: a 60 x 60 button gives a radius of 26. At
  // 12 or less on the shorter side, the radius is 2 or under and nothing is drawn.
  float r = std::min(s.x, s.y) * 0.5f - 4;
  if (r <= 2) return;
  for (int i = 0; i < 4; ++i)  // the soft drop shadow
    dl.circle(c + Vec2(0, 3), r + 1 + 1.5f * static_cast<float>(i), Color(0, 0, 0, 0.16f - 0.03f * static_cast<float>(i)));
  // Three rings that fade outwards, with opacities 0.12, 0.09 and 0.06 at rest; full glow
  // multiplies them by 2.5, to 0.30, 0.225 and 0.15.
  for (int i = 0; i < 3; ++i)
    dl.arc(c, r + 2 + 2.5f * static_cast<float>(i), 0, TAU_F, 40,
           P::ORO.with_alpha((0.12f - 0.03f * static_cast<float>(i)) * (1 + 1.5f * brillo)), 1.5f);
  dl.circle(c, r, P::NOCHE.lerp(Color::hex("#34306a"), brillo));
  dl.arc(c, r - 1, 0, TAU_F, 48, P::ORO_MEDIO.lerp(P::ORO, brillo), 2.5f);
  float R = r * 0.42f;
  trazos::engranaje(dl, c, R, giro, P::ORO_MEDIO.lerp(P::ORO.lightened(0.25f), brillo));
  // Painted after the gear, so it covers the middle and reads as the hole of the wheel.
  dl.circle(c, R * 0.45f, P::NOCHE);
}

// ---- The quick settings

AjustesRapidos::AjustesRapidos(std::function<void()> rendirse)
    : match::PanelConBoton("AjustesRapidos"), rendirse_(std::move(rendirse)) {
  set_anchors_preset(ui::Preset::FullRect);
  set_process(true);
  set_process_input(true);
}

// `engranaje` and `boton` are the same child, seen by this class as a gear and by the base class
// as a plain button. Both are set before the panel is built and the pair is placed.
void AjustesRapidos::ready() {
  auto& b = add<BotonEngranaje>();
  b.set_size({LADO_BOTON, LADO_BOTON});
  b.pressed.connect([this] { alternar(); });
  engranaje = &b;
  boton = &b;
  _crear_panel();
  _ubicar();
}

// Before the first layout the width is still 0, so the viewport's size stands in for it. The gear
// sits 6 from the left edge, centred in height: with a height of 720 and a button of 60, y is 330.
void AjustesRapidos::_ubicar() {
  Vec2 S = size();
  if (S.x <= 0) S = ui::tree().viewport_size();
  ubicar_con({6, S.y / 2 - LADO_BOTON / 2});
}

// Before ready() there is no gear and the picture is not kept for later, so it has to be given
// once the element is in the tree.
void AjustesRapidos::poner_icono(const platform::gfx::TexturePtr& t) {
  if (engranaje) engranaje->icono_tex = t;
}

void AjustesRapidos::alternar() {
  alternar_panel();
}

void AjustesRapidos::input(const ui::InputEvent& ev) {
  cerrar_si_fuera(ev);
}

void AjustesRapidos::process(double) {
  seguir_tamano();
}

ui::Button& AjustesRapidos::_toggle(ui::Container& padre, std::string_view titulo, std::function<bool()> leer,
                                    std::function<void(bool)> escribir) {
  auto& fila = padre.add<ui::HBoxContainer>();
  fila.name = "Interruptor";
  fila.separation = 12;
  auto& t = fila.add<UI::Etiqueta>(titulo, 15, P::CREMA);
  t.size_flags_h = ui::SIZE_EXPAND_FILL;
  t.v_align = ui::VAlign::Center;
  auto& pill = fila.add<ui::Button>();
  pill.name = "Pastilla";
  pill.focus_mode = ui::FocusMode::None;
  pill.cursor = ui::CursorShape::Hand;
  pill.set_custom_minimum_size({64, 30});
  pill.font = P::titulo();
  pill.font_size = 14;
  pill.font_color = pill.font_hover_color = pill.font_pressed_color = P::CREMA;
  // The raw pointer is good for as long as it is used: the closure that holds it is connected to
  // this same pill's signal.
  ui::Button* p = &pill;
  auto pintar = [p, leer] {
    bool si = leer();
    StyleBox st;
    st.bg = Color::hex(si ? "#3b6b3f" : "#4a2430");
    // Half of the minimum height of 30, which makes the ends fully round.
    st.set_border(2).set_radius(15);
    st.border_color = P::ORO_MEDIO;
    StyleBox claro = st;
    claro.bg = st.bg.lightened(0.15f);
    p->style_normal = st;
    p->style_hover = p->style_pressed = claro;
    p->set_text(tr(si ? "Sí" : "No"));
  };
  // Paints the starting state. After this the pill is painted only on its own presses, so a
  // setting changed elsewhere does not show here until then.
  pintar();
  pill.pressed.connect([leer, escribir, pintar] {
    escribir(!leer());
    pintar();
  });
  return pill;
}

ui::Slider& AjustesRapidos::_barra(ui::Container& padre, std::string_view titulo, int nivel,
                                   std::function<void(int)> cambio) {
  auto& col = padre.add<ui::VBoxContainer>();
  col.name = "Barra";
  col.separation = 2;
  col.add<UI::Etiqueta>(titulo, 12, P::ORO_MEDIO);
  auto& fila = col.add<ui::HBoxContainer>();
  fila.separation = 10;
  auto& sl = barra_de_nivel(fila, nivel, 15, std::move(cambio));
  sl.size_flags_h = ui::SIZE_EXPAND_FILL;
  return sl;
}

void AjustesRapidos::_crear_panel() {
  auto& p = crear_panel("PanelAjustes");
  auto& col = p.add<ui::VBoxContainer>();
  col.separation = 8;
  col.set_custom_minimum_size({300, 0});
  col.add<UI::Etiqueta>("Sonido y efectos", 20, P::ORO, "titulo");
  auto& linea = col.add<ui::ColorRect>(P::ORO_MEDIO.with_alpha(0.6f));
  linea.set_custom_minimum_size({0, 1});

  _toggle(col, "Música", [] { return Ajustes::musica_activa; }, [](bool v) {
    Ajustes::musica_activa = v;
    Ajustes::guardar();
    Sonido::actualizar_musica();
  });
  _barra(col, "Volumen de música", Ajustes::musica_nivel, [](int n) {
    Ajustes::musica_nivel = n;
    Sonido::actualizar_musica();
  });
  // The new value is in place before the chime is requested, so Sonido works with the state just
  // chosen.
  _toggle(col, "Efectos de sonido", [] { return Ajustes::sonido_activo; }, [](bool v) {
    Ajustes::sonido_activo = v;
    Sonido::actualizar_ambiente();
    Ajustes::guardar();
    Sonido::play("chime");
  });
  _barra(col, "Volumen de efectos", Ajustes::volumen_nivel, [](int n) {
    Ajustes::volumen_nivel = n;
    Sonido::actualizar_ambiente();
    Sonido::play("chime", 0.f, 0.f, 0.09);
  });
  _toggle(col, "Voces de las cartas", [] { return Ajustes::voces_cartas; }, [](bool v) {
    Ajustes::voces_cartas = v;
    Ajustes::guardar();
  });
  _barra(col, "Volumen de las voces", Ajustes::voces_nivel, [](int n) {
    Ajustes::voces_nivel = n;
    Ajustes::guardar();
    Sonido::probar_voz();
  });
  _toggle(col, "Efectos visuales completos", [] { return Ajustes::efectos_completos; }, [](bool v) {
    Ajustes::efectos_completos = v;
    Ajustes::guardar();
  });
  _toggle(col, "Defender arrastrando", [] { return Ajustes::defensa_arrastrando; }, [](bool v) {
    Ajustes::defensa_arrastrando = v;
    Ajustes::guardar();
  });

  auto& ver = UI::poner(col, UI::boton("Ver controles", false, 15, {0, 38}));
  ver.name = "VerControles";
  // `alternar` flips the state, so the check on `abierto` is needed: without it, a press arriving
  // with the panel already closed would open it again. The controls screen hangs from this
  // element, not from the panel, so closing the panel does not take it along.
  ver.pressed.connect([this] {
    if (abierto) alternar();
    auto& m = controles::pantalla(*this);
    m.z_index = 20;  // over the table's layers and this panel
  });
  // With no surrender function the button is not made, so the call below never meets an empty
  // function.
  if (rendirse_) {
    auto& r = UI::poner(col, UI::boton("Rendirse", false, 15, {0, 38}));
    r.name = "Rendirse";
    r.font_color = r.font_hover_color = r.font_pressed_color = Color::hex("#ff8a80");
    r.tooltip = tr("Termina la partida: cuenta como derrota y la victoria es para el rival.");
    // The panel closes first and the surrender runs last, so nothing here touches this element
    // after the match screen has reacted.
    r.pressed.connect([this] {
      if (abierto) alternar();
      rendirse_();
    });
  }
}

}  // namespace screens

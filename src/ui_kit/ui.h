// The widget kit every menu, screen and modal is built from: the box styles of the widget states,
// buttons, labels, section headings, the Auras amount, five self-drawing widgets (ornate panel,
// gold rule, round close button, Ideal medallion, round avatar), the standard full-screen frame
// `pantalla`, and the toasts `aviso` (a short centred notice) and `aviso_regalo` (a redeemed gift,
// sliding in from the right).
//
// Texts handed to the kit are Spanish catalogue keys shown through `tr`; a caller that fills a
// pattern translates it first and passes the filled text. Every widget is a class, so a caller
// writes `auto& b = padre.add<UI::Boton>("Jugar", true);`; the lower-case factories make the same
// widgets for callers that place them later.
//
// Toasts never overlap: a toast shown while others of its kind are still up in the same parent
// stacks beside them (centred notices upward, gift notices downward).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/json.h"
#include "platform/gfx/stylebox.h"
#include "platform/gfx/texture.h"
#include "platform/ui/button.h"
#include "platform/ui/containers.h"
#include "platform/ui/label.h"
#include "platform/ui/widgets.h"
#include "ui_kit/paleta.h"
#include "ui_kit/pasos.h"

namespace UI {

namespace ui = platform::ui;
using platform::Json;
using platform::gfx::Color;
using platform::gfx::DrawList;
using platform::gfx::StyleBox;
using platform::gfx::Vec2;

inline constexpr const char* AURA_ICONO = "assets/ui/aura.png";
// The aura icon; when the picture is not packaged, a cyan gem drawn in code stands in for it under
// the same path (so rich text showing `bb_aura` finds it too).
platform::gfx::TexturePtr textura_aura();

// ---- Styles
// st: "normal" (any other text), "hover", "pressed", "activo" (the chosen entry of a row of
// choices) or "apagado" (disabled).
StyleBox estilo(std::string_view st, int radio = 8, Color acento = P::ORO);
// The gold styles of primary buttons: normal, hover, pressed.
std::array<StyleBox, 3> estilo_oro();

// ---- Buttons and labels
// A kit button: no keyboard focus, pointing hand, the title font for its size, gold when primary;
// plays "ui_click" the moment it goes down.
class Boton : public ui::Button {
 public:
  explicit Boton(std::string_view texto, bool primario = false, int tam = 18, Vec2 min_size = {0, 44});
  bool primario;
  bool draw_key(ui::DrawKey& k) const override;
};
// A label with a dark outline. fuente: "texto" (body), "titulo" (title font for the size), "deco"
// (decorative from 15 pixels, small-title below) or "numero" (the heaviest text weight).
class Etiqueta : public ui::Label {
 public:
  explicit Etiqueta(std::string_view texto, int tam = 16, Color col = P::CREMA, std::string_view fuente = "texto");
  bool draw_key(ui::DrawKey& k) const override;
};
// The aura icon, scaled to fit and centred, at least 1.35 x tam square.
class IconoAura : public ui::TextureRect {
 public:
  explicit IconoAura(int tam = 16);
  bool draw_key(ui::DrawKey& k) const override;
};
// An amount of Auras: the amount in the title font, then the icon. The label is the first child.
class Auras : public ui::HBoxContainer {
 public:
  explicit Auras(std::string_view texto, int tam = 16, Color col = P::CIAN);
  Etiqueta& etiqueta() const { return *etiqueta_; }

 private:
  Etiqueta* etiqueta_;
};

std::unique_ptr<Boton> boton(std::string_view texto, bool primario = false, int tam = 18, Vec2 min_size = {0, 44});
std::unique_ptr<Etiqueta> etiqueta(std::string_view texto, int tam = 16, Color col = P::CREMA,
                                   std::string_view fuente = "texto");
std::unique_ptr<Auras> auras(std::string_view texto, int tam = 16, Color col = P::CIAN);
std::unique_ptr<IconoAura> icono_aura(int tam = 16);
// The aura icon inside rich text: "[img=NxN]assets/ui/aura.png[/img]" with N = int(1.3 tam).
std::string bb_aura(int tam = 22);
// Shows the label's text in capitals; returns the label.
ui::Label& mayus(ui::Label& l);
// A section heading: capitals, size 13, medium gold, title font.
std::unique_ptr<Etiqueta> seccion(std::string_view texto);

// Adds a widget made by a factory to a parent and returns it.
template <typename T>
T& poner(ui::Node& padre, std::unique_ptr<T> w) {
  return static_cast<T&>(padre.add_child(std::move(w)));
}

// ---- Self-drawing widgets
// A panel with a gold inset frame, corner brackets and corner gems over its panel style.
class PanelOrnado : public ui::PanelContainer {
 public:
  PanelOrnado() { name = "PanelOrnado"; }
  void draw(DrawList& dl) override;
  bool draw_key(ui::DrawKey& k) const override;
};

// A gold rule fading toward both ends with a gem in the middle; 14 pixels high.
class Separador : public ui::Control {
 public:
  Separador();
  void draw(DrawList& dl) override;
  bool draw_key(ui::DrawKey& k) const override;
};

// The round close button with an X; its glow `brillo` rises while the pointer is on it. It plays
// nothing and closes nothing by itself: the caller connects `pressed`.
class BotonCerrar : public ui::Button {
 public:
  BotonCerrar();
  float brillo = 0;
  void draw(DrawList& dl) override;

 private:
  void brillar(float a, double dur);
  std::shared_ptr<ui::Tween> tw_;
};

// An Ideal medallion filling the widget (set `ideal` before adding it).
class Medallon : public ui::Control {
 public:
  Medallon() : Control("Medallon") { mouse_filter = ui::MouseFilter::Ignore; }
  std::string ideal = "Ímpetu";
  float brillo = 0.6f;
  void draw(DrawList& dl) override;
};

// A round portrait with gold rings; the frame "fundador" adds four orbiting cyan gems, any other
// frame ("clasico") the plain rings. The gems move and pulse on the kit's slow clock (pasos.h): a
// third of a pixel along the orbit a step, at most three levels of their glow.
class Avatar : public ui::Control {
 public:
  Avatar() : Control("Avatar") { mouse_filter = ui::MouseFilter::Ignore; }
  platform::gfx::TexturePtr tex;
  std::string marco = "fundador";
  float brillo = 0;
  void draw(DrawList& dl) override;
  bool draw_key(ui::DrawKey& k) const override;

 private:
  // The step of the gems' motion now (0 for a frame without gems).
  std::int64_t paso_gemas() const;
};

// ---- The standard screen frame
// The root of a screen made by `pantalla`: covers its parent, takes the pointer, fades in.
// Escape (when nothing above took it) presses the close button, so the screen closes the way its
// caller closes it on a click; the last screen opened hears it first and keeps it from the rest.
class RaizPantalla : public ui::Control {
 public:
  RaizPantalla() : Control("Pantalla") { set_process_unhandled_input(true); }
  ui::HBoxContainer* head = nullptr;  // title label first, close button last
  Etiqueta* titulo = nullptr;
  PanelOrnado* panel = nullptr;
  BotonCerrar* cerrar = nullptr;
  void unhandled_input(const ui::InputEvent& ev) override;
};
struct Pantalla {
  RaizPantalla* raiz = nullptr;     // free it when the screen closes
  ui::VBoxContainer* cuerpo = nullptr;  // where the screen adds its content
  BotonCerrar* cerrar = nullptr;    // to be connected by the caller
};
// On a phone or tablet the margins are capped at 14 across and 10 down.
Pantalla pantalla(ui::Control& padre, std::string_view titulo, Vec2 margen = {40, 30});
// The margins `pantalla` uses for the asked ones on this device.
Vec2 margen_pantalla(Vec2 margen);

// ---- Toasts
// A centred notice 120 pixels above the bottom of the viewport: in 0.15 s, 2.0 s up, out in 0.4 s.
// Returns at once; the toast places itself after one frame (when its size is known).
class Aviso : public ui::PanelContainer {
 public:
  Aviso(std::string_view texto, Color col);
  void ready() override;
  bool colocado = false;
};
Aviso& aviso(ui::Control& padre, std::string_view texto, Color col = P::ORO);

// A redeemed gift: the card's picture, "¡Canjearon lo que diste!", the notice and its date. It
// enters after orden x 0.35 s with a chime, stays 8 s, leaves in 0.4 s; a click removes it at once.
class AvisoRegalo : public ui::PanelContainer {
 public:
  AvisoRegalo(const Json& regalo, int orden);
  void ready() override;
  void gui_input(const platform::ui::InputEvent& ev) override;
  int orden;
  bool colocado = false;
};
AvisoRegalo& aviso_regalo(ui::Control& padre, const Json& regalo, int orden = 0);

// The visible viewport in a control's coordinates.
platform::gfx::Rect viewport_en(const ui::Control& c);

}  // namespace UI

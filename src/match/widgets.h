// The small widgets of the match table that draw themselves: the player plate, the round portrait
// medallion (also a card in the history rows), the history icons, the round buttons of the bottom
// left row, the deck pile, the life heart, the animated border of a domain backdrop, the turn
// clock's record, the drop-target glow and the LISTO button.
#pragma once

#include <cstdint>

#include <functional>
#include <string>

#include "match/dibujo.h"
#include "platform/core/signal.h"
#include "platform/gfx/material.h"
#include "platform/gfx/texture.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/label.h"
#include "platform/ui/widgets.h"

namespace match {

using platform::Signal;
using platform::gfx::Color;
using platform::gfx::DrawList;
using platform::gfx::MaterialPtr;
using platform::gfx::TexturePtr;
using platform::gfx::Vec2;
namespace ui = platform::ui;

// The plate behind a player's name and information.
class Placa : public ui::Control {
 public:
  Placa() : ui::Control("Placa") { mouse_filter = ui::MouseFilter::Ignore; }
  void draw(DrawList& dl) override;
};

// A round picture of a card or a player: ring colour `borde`, and `caida` greys it under a red
// cross (a fallen card in the history).
class Medallon : public ui::Control {
 public:
  Medallon() : ui::Control("Medallon") { mouse_filter = ui::MouseFilter::Ignore; }
  TexturePtr tex;
  Color borde = Color::rgb8(0xf6, 0xd8, 0x5a);
  bool caida = false;
  // The square window of a picture of w x h that the disc shows: the shorter side (0.8 of it for
  // a picture taller than 1.2 times its width, starting at 7 % of its height), else centred.
  static platform::gfx::Rect ventana(float w, float h);
  void draw(DrawList& dl) override;
};

// The link icon of a history row: "espadas", "golpe", "ojo" or "calavera".
class IconoHist : public ui::Control {
 public:
  explicit IconoHist(std::string tipo_ = "espadas") : ui::Control("IconoHist"), tipo(std::move(tipo_)) {
    mouse_filter = ui::MouseFilter::Pass;
  }
  std::string tipo;
  void draw(DrawList& dl) override;
};

// A round button of the bottom-left row: a picture when `icono_tex` is set, else a drawn glyph
// ("historial" or "chat").
class IconoRedondo : public ui::Button {
 public:
  explicit IconoRedondo(std::string cual_);
  std::string cual;
  TexturePtr icono_tex;
  void draw(DrawList& dl) override;
};

// A seat's deck: face-down layers (one per two cards, at most ten), the back on top and a count
// badge; "Vacío" when empty. `robar` bumps the top card for a draw. Writing `set_text` with the
// count lets it serve as the seat's count label.
class PilaMazo : public ui::Control {
 public:
  PilaMazo();
  TexturePtr dorso;
  int cantidad = 16;
  float latido = 0;
  void set_text(const std::string& t);
  const std::string& text() const { return text_; }
  void robar();
  static int capas(int cantidad);
  void draw(DrawList& dl) override;

 private:
  std::string text_ = "16";
};

// A seat's life: a drawn heart with its number label as first child; it takes its value from the
// label every frame, pulses when the value drops and beats faster at 1 life. Between two beats it
// stands still; its slow beat and its glow at 1 life take the kit's steps (pasos.h), the fast
// beat at 1 life and the pulse of a drop follow the frames.
class CorazonVida : public ui::Control {
 public:
  CorazonVida();
  ui::Label* num = nullptr;
  int vida = 10;
  float _golpe = 0;
  void process(double dt) override;
  void draw(DrawList& dl) override;

 private:
  int prev_ = 10;
  double t_ = 0, ultimo_latido_ = -10;
};

// The border of a domain backdrop: it breathes at rest (slowly: on the kit's steps) and sweeps a
// light while `entrada` > 0.
class DomBorde : public ui::Control {
 public:
  DomBorde() : ui::Control("Borde") { mouse_filter = ui::MouseFilter::Ignore; }
  Color color{1, 0.85f, 0.4f, 1};
  float entrada = 0;
  void process(double dt) override {
    corre_ += dt;
    t_ = al_paso_(corre_);
  }
  void enter_tree() override { set_process(true); }
  void draw(DrawList& dl) override;

 private:
  double corre_ = 0, t_ = 0;
  AlPaso al_paso_;
};

// The turn clock's record: the clock writes it, the LISTO button reads it. Draws nothing.
class RelojTurno : public ui::Control {
 public:
  RelojTurno() : ui::Control("RelojTurno") { mouse_filter = ui::MouseFilter::Ignore; }
  float fraccion = 1.f;
  int segundos = 60;
  bool activo = false;
};

// A drop target's glow on the table, hidden until a drag begins: `encendido` while it is a valid
// destination of the dragged card (pulsing slowly, on the kit's steps), `foco` while the drag is
// over it.
class BrilloZona : public ui::Control {
 public:
  BrilloZona() : ui::Control("BrilloZona") { mouse_filter = ui::MouseFilter::Ignore; }
  Color color{1, 0.843f, 0.369f, 1};
  float encendido = 0;
  float foco = 0;
  void process(double dt) override {
    corre_ += dt;
    t_ = al_paso_(corre_);
  }
  void enter_tree() override { set_process(true); }
  void draw(DrawList& dl) override;

 private:
  double corre_ = 0, t_ = 0;
  AlPaso al_paso_;
};

// A domain backdrop of a battle zone: the domain's picture through the backdrop shader, with its
// border (`DomBorde`, "Borde") made on first use. Input goes to `al_input` while it shows one.
class DomFondo : public ui::TextureRect {
 public:
  DomFondo() {
    name = "DomFondo";
    mouse_filter = ui::MouseFilter::Ignore;
  }
  int dom_uid = -2;      // the domain shown (-1 none, -2 never set)
  int dominio = 0;       // its uid while one shows
  std::uint64_t sello = 0;  // the time of a left press still held (0: none)
  bool conectado = false;
  std::function<void(const ui::InputEvent&)> al_input;
  void gui_input(const ui::InputEvent& ev) override {
    if (al_input) al_input(ev);
  }
};

// What the LISTO button shows: its label (empty hides it), whether a press acts, the subtitle.
struct EstadoListo {
  std::string label;
  bool activo = false;
  std::string subtitulo;
};

// The round ready button at the centre of the table: a liquid that drains with the turn clock,
// the day or night icon, the label, the subtitle and the round line.
class BotonListo : public ui::Control {
 public:
  static constexpr float R = 98.f;
  static constexpr float LADO_PIEZA = 280.f;
  BotonListo();
  Signal<> pulsado;
  // The screen's state, asked every frame; the clock record and the match's cycle and round.
  std::function<EstadoListo()> estado;
  RelojTurno* reloj = nullptr;
  std::function<bool()> es_dia;
  std::function<int()> ronda;
  void poner_piezas(const std::string& tema);
  const EstadoListo& estado_actual() const { return estado_; }
  float nivel() const { return nivel_; }

  void process(double dt) override;
  void draw(DrawList& dl) override;
  void gui_input(const ui::InputEvent& ev) override;

 private:
  EstadoListo estado_;
  float encima_ = 0;
  bool apretado_ = false;
  float escala_ = 1, destello_ = 0, nivel_ = 1;
  float nivel_visto_ = -1;  // the level the liquid shows, and the kit's step it took it on
  std::int64_t paso_nivel_ = -1;
  int dia_col_ = -1;
  float vaciado_ = 0;
  double t_ = 0;
  TexturePtr base_tex_, vidrio_;
  MaterialPtr liquido_;
};

}  // namespace match

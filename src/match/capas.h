// The layers that other parts of the client lay over the match table: the effects layer (the
// board animator), the ambience, the ceremonies, the reactions, the quick settings, the day and
// night medallions, the announcement ribbon and the tutorial's dialogue box. They live above this
// library, so the screen knows them only by these bases and makes them through factories that the
// program wires in at start-up. A factory left empty means the table runs without that layer
// (every call the screen makes on a missing layer is skipped).
//
// The bases also carry what one layer offers another (the effects layer's gates and building
// blocks, used by the ceremonies and the per-Ideal effects): a base's own version does nothing, so
// a layer keeps working, plainer, while another is missing.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/game.h"
#include "platform/core/json.h"
#include "platform/core/task.h"
#include "platform/gfx/material.h"
#include "platform/ui/containers.h"
#include "platform/ui/control.h"
#include "platform/ui/tween.h"

namespace match {

class Main;
class CardView;
namespace ui = platform::ui;

// The room of an online match as the table's effects see it: the online client hands the layer
// one (`CapaEfectos::canal`) for the match's life. `enviar` may drop the message when the
// connection is not open.
class CanalSala {
 public:
  virtual ~CanalSala() = default;
  virtual bool puede_enviar() const = 0;
  virtual void enviar(const platform::Json& msg) = 0;
};

// The board animator: it keeps the card views of the last rebuild, compares the match with its
// previous snapshot after each rebuild and plays the differences.
// Options of a particle burst (`CapaEfectos::burst`); unset ones take the burst's defaults.
struct OpcionesBurst {
  std::string tex;                  // particle picture; empty: the soft dot
  double emit_for = 0;              // 0: one shot; above 0: emits for that long
  std::optional<float> explosive;   // 0.9 for a shot, 0 for timed emission
  ui::Vec2 dir{0, -1};              // up
  float spread = 180;               // degrees
  ui::Vec2 gravity{0, 0};
  float damping = 0;
  float size = 0.5f;                // largest scale; the smallest is half of it
  std::optional<ui::Vec2> rect;     // half extents of the emission rectangle; none: a point
  std::optional<float> angular;     // spin in degrees per second, both ways
  std::optional<platform::gfx::Color> col2;  // colour at the end of life; none: the start colour
  bool add = true;                  // additive light
};

class CapaEfectos : public ui::Control {
 public:
  CapaEfectos() : ui::Control("Efectos") { mouse_filter = ui::MouseFilter::Ignore; }
  // Binds the layer to its screen (an override calls this first).
  virtual void setup(Main& m) { main = &m; }
  Main* main = nullptr;
  // Drifting motes over the parent, as its child at that index (full effects only).
  virtual void make_ambient(ui::Node&, int) {}
  // The gates every effect obeys. full: the full-effects setting. on: effects play (a screen is
  // set, its animation speed is above 0.05, the layer is in the tree). dk: the factor of most
  // effect durations, 0.45 + 0.55 x clamp(animation speed / 2, 0, 1).
  static bool full();
  virtual bool on() const;
  virtual double dk() const;
  // The one additive material every additive effect of the match shares.
  virtual const platform::gfx::MaterialPtr& aditivo() const;
  // Waits the pacer honours: a banner on screen, or a blocking sequence in progress.
  virtual bool banner_hold() const { return false; }
  virtual int retener() const { return 0; }
  // The rebuild's calls, in order: forget the old views, refresh the day and night medallions,
  // register each new view under its place and uid, put gaps where field cards just left, then
  // snapshot and animate.
  virtual void clear_views() {}
  virtual void ciclo_refrescar() {}
  virtual void register_view(std::string_view, int, CardView&) {}
  virtual void poner_huecos(ui::Control&, int) {}
  virtual void after_refresh() {}
  virtual void shake(float /*strength*/, float /*dur*/) {}
  // Building blocks: a glowing ring (centre, colour, radius from and to, seconds, width), rising
  // text, a particle burst (null when none is made), a shock ring of the ring shader (final
  // radius, seconds, thickness as a fraction of the square, into `parent` or the layer).
  virtual void ring(ui::Vec2, platform::gfx::Color, float /*r0*/, float /*r1*/, float /*dur*/, float /*w*/) {}
  virtual void float_text(ui::Vec2, const std::string&, platform::gfx::Color, int) {}
  virtual ui::Control* burst(ui::Vec2 /*pos*/, platform::gfx::Color /*col*/, int /*amount*/ = 24, float /*speed*/ = 180,
                             float /*life*/ = 0.7f, const OpcionesBurst& /*o*/ = {}) {
    return nullptr;
  }
  virtual void anillo(ui::Vec2 /*pos*/, platform::gfx::Color /*col*/, float /*radio_final*/ = 220, double /*dur*/ = 0.5,
                      float /*grosor*/ = 0.025f, ui::Control* /*parent*/ = nullptr) {}
  // The central announcement over `padre`: a veil and a big ribbon centred on the height cy of
  // `padre`, held dur x dk() seconds; returns once both have gone.
  virtual platform::Task<void> anuncio_central(ui::Control& /*padre*/, std::string /*titulo*/, std::string /*sub*/,
                                               platform::gfx::Color /*col*/, float /*cy*/, double /*dur*/ = 1.5) {
    co_return;
  }

  // The pacer's staged effects and battles, presented on the table (the screen forwards its
  // `fx`, and its `battle_fx` after the rebuild). They return when the presentation is over.
  virtual platform::Task<void> fx(engine::Game&, const engine::Fx&) { co_return; }
  virtual platform::Task<void> battle_fx(engine::Game&, int /*a*/, int /*d*/) { co_return; }
  // Engine events the screen hands on: an ability that fires, the deck and graveyard swap of a
  // seat, a card saved from falling (and the card that saved it, 0 for none).
  virtual void habilidad(int /*uid*/, engine::EffType) {}
  virtual void intercambio_mazo(int /*p*/) {}
  virtual void escudo(int /*uid*/, int /*fuente*/) {}
  // A card effect's log line shown as a bubble beside the card, with the field cards it names.
  virtual void aviso_efecto(int /*uid*/, const std::string& /*texto*/, const std::vector<int>& /*objetivos*/) {}
  // The targeting line while the player picks among cards (source 0: from `origen`, a point in the
  // screen's coordinates).
  virtual void start_energia(int /*fuente*/, const std::vector<int>& /*opciones*/, ui::Vec2 /*origen*/) {}
  virtual void stop_energia() {}
  // The player let this card go at a screen point (onto the field, a domain slot or a zone).
  virtual void marcar_soltada(int /*uid*/, ui::Vec2 /*global*/) {}
  // A rune circle and a glint at a point of `parent` (null: the layer), for the drag feedback
  // and other screens' flourishes.
  virtual void runa(ui::Vec2, platform::gfx::Color, float /*lado*/, double /*dur*/, ui::Control* /*parent*/) {}
  // The glint peaks at `pico` and is turned by `angulo` radians.
  virtual void destello(ui::Vec2, platform::gfx::Color, float /*lado*/ = 520, double /*dur*/ = 0.45,
                        ui::Control* /*parent*/ = nullptr, float /*angulo*/ = 0, float /*pico*/ = 1.2f) {}
  // The online room, when there is one.
  std::weak_ptr<CanalSala> canal;
};

// The ambience over the table art: scenery per theme and the day and night tint.
class CapaAmbiente : public ui::Control {
 public:
  CapaAmbiente() : ui::Control("Ambiente") { mouse_filter = ui::MouseFilter::Ignore; }
  virtual void setup(Main&) {}
  virtual void poner_escenario(const std::string&) {}
  virtual float dia_v() const { return 1.f; }
  virtual void _aplicar(float) {}
  // Day (true) or night, moving there when animated.
  virtual void poner_dia(bool, bool) {}
  // The living table was placed, changed or turned off, or came to cover the window or stopped
  // covering it (Main::mesa_cubre).
  virtual void mesa_cambiada() {}
};

// A day and night medallion: lit from 0 to 1, with its theme's pieces.
class EmblemaCiclo : public ui::Control {
 public:
  EmblemaCiclo() : ui::Control("EmblemaCiclo") { mouse_filter = ui::MouseFilter::Ignore; }
  bool dia = true;         // sun or moon
  float encendido = 0.f;   // 0 dark, 1 lit
  float destello = 0.f;    // a flash, 0 to 1.5
  float hover = 0.f;       // the glow under the pointer, 0 to 1
  virtual void poner_piezas(const std::string&) {}
};

// A widget with a round button at a fixed place and a panel beside it (the reactions and the
// quick settings): `pos_fija` (-1, -1 for the default place) and `_ubicar` place both.
//
// The panel slides out beside the button. With the button fixed in the left half of the screen the
// panel stands above it (its left edge 6 px left of the button's) and slides in from beyond the
// left edge; in the right half it stands left of the button, its bottom level with the button's,
// and slides in from beyond the right edge; without a fixed place the button stands at the place
// its widget gives and the panel, centred on the button's height, 72 px from the left edge. The
// panel's top stays between 10 px from the top and 10 px from the bottom of the screen.
class PanelConBoton : public ui::Control {
 public:
  static constexpr float LADO_BOTON = 58;  // the button's side as the placement counts it

  explicit PanelConBoton(std::string n) : ui::Control(std::move(n)) { mouse_filter = ui::MouseFilter::Ignore; }
  ui::Control* boton = nullptr;
  ui::Vec2 pos_fija{-1, -1};
  ui::PanelContainer* panel = nullptr;
  bool abierto = false;
  virtual void _ubicar() {}
  // The button's picture on phones (null: the drawn button).
  virtual void poner_icono(const platform::gfx::TexturePtr&) {}
  // Reactions: a table event ("humano_dañado", "ia_dañada", ...).
  virtual void evento(const std::string&) {}
  // The panel's left edge when open or closed.
  float _x_panel(bool open) const;

 protected:
  // Places the button (at `libre` when it has no fixed place) and the panel, for the current size
  // and open state; a panel still sliding keeps its left edge.
  void ubicar_con(ui::Vec2 libre);
  // Opens the panel when closed and closes it when open: "ui_click", the panel slides to its new
  // left edge in 0.28 s (cubic, easing out) and fades in 0.22 s, and is hidden once closed.
  void alternar_panel();
  // While open, a mouse press on neither the panel nor the button closes the panel; the press is
  // left to whatever lies under it.
  void cerrar_si_fuera(const ui::InputEvent& ev);
  // Places both again when the widget's size changed (call every frame).
  void seguir_tamano();
  // Adds the panel (hidden until first opened): dark, gold-edged, shadowed, 14 px inside, taking
  // the pointer, above the button.
  ui::PanelContainer& crear_panel(std::string nombre);

 private:
  ui::Vec2 tam_{0, 0};
  std::shared_ptr<ui::Tween> desliz_;
};

// The in-match reactions: stickers and phrases of both players by their avatars.
class CapaReacciones : public PanelConBoton {
 public:
  CapaReacciones() : PanelConBoton("Reacciones") {}
  // Opens or closes the panel.
  virtual void alternar() {}
  // A sticker's picture (null for an id outside the catalogue or without a picture).
  virtual platform::gfx::TexturePtr textura(const std::string& /*id*/) { return nullptr; }
  // Logs and shows one reaction: lado 0 own, 1 the rival; tipo "pegatina" or "frase".
  virtual void mostrar(int /*lado*/, const std::string& /*tipo*/, const std::string& /*valor*/) {}
  // The computer opponent's stickers, for a rival deck led by this champion.
  virtual void preparar_ia(const std::string& /*adalid*/) {}
};

// The ceremonies overlay: the staged moments of a match. Every ceremony returns once its layer
// has left the screen; the die, the toss and the dialogue return at once while `anima()` is false.
class CapaCeremonias : public ui::Control {
 public:
  CapaCeremonias() : ui::Control("Ceremonias") { mouse_filter = ui::MouseFilter::Ignore; }
  // The screen has an effects layer and it is on.
  virtual bool anima() const { return false; }
  // The parity pick (true: even) and the first cycle (true: day).
  virtual platform::Task<bool> elegir_paridad() { co_return true; }
  virtual platform::Task<bool> elegir_ciclo() { co_return true; }
  // Closes an open parity or cycle picker at once, as if its default had been chosen (an online
  // question that the room no longer waits for).
  virtual void soltar_eleccion() {}
  // A die roll landing on n, rolled by the player named `quien`; `cumple` only when the roll was
  // tested against its rule.
  virtual platform::Task<void> lanzar_dado(int /*n*/, std::string /*quien*/, std::string /*motivo*/,
                                           std::string /*regla*/, std::optional<bool> /*cumple*/) {
    co_return;
  }
  // Who starts after the toss.
  virtual platform::Task<void> anunciar_sorteo(bool /*gana_humano*/, std::string /*nombre_rival*/) { co_return; }
  // The champions' dialogue: the human's champion on the left, the rival's on the right.
  virtual platform::Task<void> dialogo(std::string /*id_izq*/, std::string /*id_der*/, platform::gfx::Color /*col_izq*/,
                                       platform::gfx::Color /*col_der*/) {
    co_return;
  }
  // The end screen (returned at once; it stays until the screen leaves). `premios`: reward lines
  // separated by line breaks, rich text allowed.
  virtual ui::Control* pantalla_final(bool /*won*/, bool /*draw*/, const std::string& /*hero_id*/,
                                      const std::string& /*subtitulo*/, const std::string& /*stats*/,
                                      const std::string& /*again_text*/, const std::string& /*premios*/ = "") {
    return nullptr;
  }
};

// The tutorial's dialogue box: plays knots of an ink story line by line over the table.
class CajaTutorial : public ui::Control {
 public:
  CajaTutorial() : ui::Control("DialogoInk") { mouse_filter = ui::MouseFilter::Ignore; }
  // The area finder the host gives before any line shows: an area name ("mano", "campo",
  // "carta:<id>", ...) to a rectangle on screen, empty when there is nothing to show.
  std::function<platform::gfx::Rect(const std::string&)> buscar_rect;
  // The line on screen waits for the player to act on the table.
  bool esperando = false;
  // Loads the compiled story; false when it cannot (the host then shows its text pages).
  virtual platform::Task<bool> cargar(std::string /*ruta_json*/) { co_return false; }
  // Plays a knot until its end or until a line that waits.
  virtual platform::Task<void> reproducir(std::string /*nudo*/) { co_return; }
  // Shows the last waiting line again.
  virtual platform::Task<void> reponer() { co_return; }
  // Dismisses the waiting line.
  virtual void soltar(bool /*animar*/ = true) {}
  // A story variable (null without a story or for an unknown name), and setting one.
  virtual platform::Json variable(const std::string& /*n*/) const { return nullptr; }
  virtual bool poner_variable(const std::string& /*n*/, const platform::Json& /*v*/) { return false; }
};

struct Fabricas {
  std::function<std::unique_ptr<CapaEfectos>()> efectos;
  std::function<std::unique_ptr<CapaAmbiente>()> ambiente;
  std::function<std::unique_ptr<EmblemaCiclo>()> emblema_ciclo;
  std::function<std::unique_ptr<CapaCeremonias>(Main&)> ceremonias;
  std::function<std::unique_ptr<CapaReacciones>(Main&)> reacciones;
  std::function<std::unique_ptr<PanelConBoton>(Main&)> ajustes_rapidos;
  std::function<std::unique_ptr<CajaTutorial>()> dialogo_ink;
  // An announcement ribbon: title and subtitle (already translated), colour, big or small form,
  // width.
  std::function<std::unique_ptr<ui::Control>(const std::string&, const std::string&, platform::gfx::Color, bool, float)>
      cinta_anuncio;
  // The hover and press animation of a button (grows to the amount under the pointer).
  std::function<void(ui::Control&, float)> animar_boton;
};
Fabricas& fabricas();

}  // namespace match

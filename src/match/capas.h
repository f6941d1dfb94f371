// The layers that other parts of the client lay over the match table: the effects layer (the
// board animator), the ambience, the ceremonies, the reactions, the quick settings, the day and
// night medallions. They live above this library, so the screen
// knows them only by these bases and makes them through factories that the program wires in at
// start-up. A factory left empty means the table runs without that layer (every call the screen
// makes on a missing layer is skipped).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/game.h"
#include "platform/core/json.h"
#include "platform/core/task.h"
#include "platform/ui/control.h"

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
class CapaEfectos : public ui::Control {
 public:
  CapaEfectos() : ui::Control("Efectos") { mouse_filter = ui::MouseFilter::Ignore; }
  virtual void setup(Main&) {}
  // Drifting motes over the parent, as its child at that index (full effects only).
  virtual void make_ambient(ui::Node&, int) {}
  // Effects play (a screen is set, the animation speed is above 0.05, the layer is in the tree).
  virtual bool on() const { return false; }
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
  virtual void shake(float, float) {}
  virtual void ring(ui::Vec2, platform::gfx::Color, float, float, float, float) {}
  virtual void float_text(ui::Vec2, const std::string&, platform::gfx::Color, int) {}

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
  virtual void destello(ui::Vec2, platform::gfx::Color, float /*lado*/, double /*dur*/, ui::Control* /*parent*/) {}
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
};

// A day and night medallion: lit from 0 to 1, with its theme's pieces.
class EmblemaCiclo : public ui::Control {
 public:
  EmblemaCiclo() : ui::Control("EmblemaCiclo") { mouse_filter = ui::MouseFilter::Ignore; }
  float encendido = 0.f;
  virtual void poner_piezas(const std::string&) {}
};

// A widget with a round button at a fixed place and a panel beside it (the reactions and the
// quick settings): `pos_fija` (-1, -1 for the default place) and `_ubicar` place both.
class PanelConBoton : public ui::Control {
 public:
  explicit PanelConBoton(std::string n) : ui::Control(std::move(n)) { mouse_filter = ui::MouseFilter::Ignore; }
  ui::Control* boton = nullptr;
  ui::Vec2 pos_fija{-1, -1};
  virtual void _ubicar() {}
  // The button's picture on phones (null: the drawn button).
  virtual void poner_icono(const platform::gfx::TexturePtr&) {}
  // Reactions: a table event ("humano_dañado", "ia_dañada", ...).
  virtual void evento(const std::string&) {}
};

struct Fabricas {
  std::function<std::unique_ptr<CapaEfectos>()> efectos;
  std::function<std::unique_ptr<CapaAmbiente>()> ambiente;
  std::function<std::unique_ptr<EmblemaCiclo>()> emblema_ciclo;
  std::function<std::unique_ptr<ui::Control>(Main&)> ceremonias;
  std::function<std::unique_ptr<PanelConBoton>(Main&)> reacciones;
  std::function<std::unique_ptr<PanelConBoton>(Main&)> ajustes_rapidos;
  // The hover and press animation of a button (grows to the amount under the pointer).
  std::function<void(ui::Control&, float)> animar_boton;
};
Fabricas& fabricas();

}  // namespace match

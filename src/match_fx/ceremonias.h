// The ceremonies overlay (`ceremonias`): the full-screen layer of the match screen on which the
// staged moments of a match play: the parity pick, every die roll, the announcement of who starts,
// the starting player's choice of the first cycle, the champions' dialogue and the end screen.
//
// Each ceremony builds its own layer, and the awaitable ones return only once that layer has
// faded out and been freed, so two never run at once. The die, the toss and the dialogue show only
// while the screen's effects are on (`anima`), and return at once otherwise; the end screen always
// shows and stays until the match screen leaves. Every control of every ceremony answers through
// one signal, `elegido`: a value emitted while nobody waits is lost.
//
// What the overlay reads of the match screen (its host): the effects layer (gates, rings, bursts,
// shakes, the central announcement), the table's rectangle (which scales the layouts), the ready
// button (faded while a picker or the dialogue is up), the match (round, lives, names), the human
// seat, `end_choice` and the rival-deck import. Missing pieces are skipped.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "match/capas.h"
#include "match/main_screen.h"
#include "platform/core/json.h"
#include "platform/core/rng.h"
#include "platform/core/signal.h"
#include "platform/core/task.h"
#include "platform/ui/button.h"
#include "platform/ui/containers.h"
#include "platform/ui/label.h"

namespace match_fx {

namespace ui = platform::ui;
using platform::Json;
using platform::Task;
using platform::gfx::Color;
using platform::gfx::Rect;
using platform::gfx::Vec2;

// A ceremony layer: full screen, it stops the pointer (the table cannot be used while it is up);
// its first child is a dim that lets presses through to it.
class CapaCeremonia : public ui::Control {
 public:
  explicit CapaCeremonia(float oscuro);
  ui::ColorRect* dim = nullptr;
  bool marcada = false;  // it hid the ready button, and shows it again as it leaves
  // A left press on the layer itself (not on one of its buttons).
  std::function<void()> al_pulsar;
  void gui_input(const ui::InputEvent& ev) override;
};

// The stone die: face, golden glow and closeness to the ground (1 resting, 0 at a bounce's top).
class Dado : public ui::Control {
 public:
  Dado();
  int cara = 1;
  float brillo = 0;
  float sombra = 1;
  // Pips by face, in quarters of the side from the centre.
  static const std::array<std::vector<Vec2>, 6> PUNTOS;
  void draw(platform::gfx::DrawList& dl) override;
};

// The die roll's motion at progress k of its 0..1 tween (positions of the die's top-left corner).
struct PasoDado {
  Vec2 pos;
  float giro;
  float sombra;
};
PasoDado paso_dado(float k, Vec2 inicio, Vec2 reposo);

class Ceremonias : public match::CapaCeremonias {
 public:
  explicit Ceremonias(match::Main& m);
  match::Main& main;
  // The merged dialogue data, empty until the first dialogue.
  Json _dialogos;
  // The one answer channel: a bool from the pickers, "siguiente", "saltar" or "tiempo" from the
  // dialogue.
  platform::Signal<Json> elegido;

  bool anima() const override;
  Task<bool> elegir_paridad() override;
  Task<void> lanzar_dado(int n, std::string quien, std::string motivo, std::string regla,
                         std::optional<bool> cumple) override;
  Task<void> anunciar_sorteo(bool gana_humano, std::string nombre_rival) override;
  Task<bool> elegir_ciclo() override;
  Task<void> dialogo(std::string id_izq, std::string id_der, Color col_izq, Color col_der) override;
  ui::Control* pantalla_final(bool won, bool draw, const std::string& hero_id, const std::string& subtitulo,
                              const std::string& stats, const std::string& again_text,
                              const std::string& premios = "") override;

  // ---- Common pieces
  CapaCeremonia& _capa(float oscuro = 0.72f);
  // A centred, outlined, mouse-transparent label; its text passes through the catalogue.
  ui::Label& _label(ui::Control& padre, const std::string& texto, platform::gfx::FontPtr fuente, int tam, Color col,
                    float contorno = 6);
  void _entrar(CapaCeremonia& capa);
  Task<void> _salir(ui::Weak<CapaCeremonia> capa, double dur = 0.25);
  void _orbe_alfa(float alfa, double dur);
  // The table's rectangle on screen, in the overlay's coordinates (the overlay's own without one).
  Rect _mesa_rect() const;

  // ---- What the tests and the other pieces look at
  // The toss picked by this seat in this match (the seat that chose parity is told whether it
  // guessed; the other seat only who starts).
  bool eligio_paridad = false;
  // The dialogue's current line number; a line's timer speaks only while it is still current.
  int linea_actual = 0;
  bool dialogo_saltado = false;

  void enter_tree() override;
  void process(double dt) override;

 private:
  ui::Button& _opcion(ui::Control& padre, const std::string& titulo, const std::string& detalle, Color col, bool valor);
  ui::Control& _opcion_ciclo(ui::Control& padre, bool dia);
  void _cargar_dialogos();
  platform::Rng rng_;
  int dialogos_ = 0;  // dialogues begun, so a timer of an earlier one never speaks in a later one
};

}  // namespace match_fx

// The 60-second turn clock of the player's own turns, its time-out, and the screen's per-frame
// work (the prompt panel's visibility, the drag shadow, the clock record the LISTO button reads).
#include <algorithm>
#include <cmath>

#include "match/main_screen.h"
#include "platform/core/loop.h"
#include "platform/core/rng.h"
#include "platform/core/text.h"
#include "ui_kit/sonido.h"

namespace match {

using platform::tr;
using platform::trf;

double Main::ahora() {
  return double(platform::ticks_ms()) / 1000.0;
}

void Main::enter_tree() {
  set_process(true);
  set_process_input(true);
}

bool Main::_turno_cronometrado() const {
  return temporizador && !tutorial && game && !game->players.empty() && game->winner < 0 && game->current == human &&
         turno_de == game->turn_count;
}

void Main::_empezar_reloj() {
  if (!game) return;
  turno_de = game->turn_count;
  turno_fin = ahora() + tiempo_turno;
  auto_turno = false;
  _ultimo_tic = -1;
}

void Main::process(double) {
  if (prompt && prompt_panel) {
    bool hay_prompt = !platform::trim(prompt->text()).empty();
    bool hay_log = false;
    if (mini_log && game)
      for (auto& ch : mini_log->children()) hay_log = hay_log || !ch->is_queued_for_deletion();
    prompt->set_visible(hay_prompt);
    if (mini_log_sep) mini_log_sep->set_visible(hay_log);
    if (mini_log_tit) mini_log_tit->set_visible(hay_log);
    prompt_panel->set_visible(hay_prompt || hay_log);
  }
  _seguir_sombra();
  // A dialog wider or taller than the window (a phone held upright) shrinks about the window's
  // middle until it fits; presses follow it.
  if (modal && modal->visible() && _modal_panel)
    if (auto* centro = _modal_panel->parent_control()) {
      // The centring box grows to the dialog's width: its middle is put on the window's.
      Vec2 vs = modal->size(), s = _modal_panel->size(), medio = centro->size() / 2.f;
      float k = std::min({1.f, (vs.x - 16) / std::max(s.x, 1.f), (vs.y - 16) / std::max(s.y, 1.f)});
      if (k < 1) centro->pivot = (vs / 2.f - medio * k) / (1 - k);
      centro->scale = {k, k};
    }
  // A card freed under the pointer (the table rebuilt, a card played) never hears it leave: its
  // zoom goes with it.
  if (zoom_tex && zoom_tex->visible() && !_zoom_vista.get()) _zoom_ocultar();
  if (!reloj) return;
  if (!_turno_cronometrado()) {
    reloj->activo = false;
    return;
  }
  double resto = std::max(0.0, turno_fin - ahora());
  reloj->activo = !auto_turno;
  reloj->fraccion = float(resto / tiempo_turno);
  reloj->segundos = int(std::ceil(resto));
  if (!auto_turno && reloj->segundos >= 1 && reloj->segundos <= 5 && reloj->segundos != _ultimo_tic) {
    Sonido::play("ui_click", -2.f, 0.f, 0.0);
    _ultimo_tic = reloj->segundos;
  }
  if (resto <= 0 && !auto_turno) {
    auto_turno = true;
    reloj->activo = false;
    _tiempo_agotado();
  }
}

void Main::_tiempo_agotado() {
  if (!game) return;
  game->log_msg(trf("Se acabó el tiempo de %s: se juega al azar.", {game->pname(human)}));
  _set_prompt(tr("¡Se acabó el tiempo! Se juega al azar por ti."));
  Sonido::play("turn", 2.f, 0.f, 0.0);
  if (insp && insp->visible()) {
    insp->hide();
    insp_busy = false;
  }
  if (auto* g = grave_ov.get()) g->queue_free();
  grave_ov = {};
  if (modal && modal->visible()) {
    choice_made.emit(_eleccion_azar());
  } else if (mode == "action" || mode == "select_attack") {
    _finish_action(_accion_azar());
  } else if (mode == "defend") {
    defensa_lista.emit();
  } else if (mode == "desafio") {
    int c = desafio_opts.empty() ? 0 : desafio_opts[platform::global_rng().below(desafio_opts.size())];
    desafio_elegido.emit(c);
  }
}

}  // namespace match

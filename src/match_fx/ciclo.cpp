// Day and night (the background's day value, the medallions, the light sweep of a new round), the
// side banners shown one at a time, the central announcement and the board shake.
#include <algorithm>
#include <cmath>

#include "match/fondo_franjas.h"
#include "match/main_screen.h"
#include "match_fx/anim.h"
#include "match_fx/cinta.h"
#include "match_fx/efectos.h"
#include "platform/core/loop.h"
#include "platform/core/rng.h"
#include "platform/core/text.h"
#include "platform/ui/tree.h"
#include "player_data/ajustes.h"
#include "ui_kit/sonido.h"

namespace match_fx {

using platform::tr;

// ---- the day value

void Efectos::_set_day_v(float v) {
  // The value is kept even when there is no background material, and set_day starts its next tween
  // from it.
  _day_v = v;
  if (main && main->bg_mat) main->bg_mat->set("day", v);
}

void Efectos::set_day(bool day, bool animate) {
  if (main && main->ambiente) main->ambiente->poner_dia(day, animate && on());
  if (!main || !main->bg_mat) return;
  float meta = day ? 1.f : 0.f;
  if (_day_tw) _day_tw->kill();
  if (!animate) {
    _set_day_v(meta);
    ciclo_sincronizar();
    return;
  }
  // The stepper lives inside the closure, so each fade begins with a fresh one.
  _day_tw = create_tween();
  // In steps, on the frames of the ambience's tints (match::PasoDelFondo).
  _day_tw->tween_method<float>(
      [this, meta, paso = match::PasoDelFondo()](const float& v) mutable {
        if (paso.ahora(v, meta)) _set_day_v(v);
      },
      _day_v, meta, 1.4);
}

// ---- the medallions

void Efectos::ciclo_sincronizar() {
  const auto* g = juego();
  if (!g || g->players.size() < 2) return;
  // -1 lights neither medallion, before the first round; 0 is the turn of the player who starts
  // the round, 1 the other's.
  int lado = g->round_num <= 0 ? -1 : (g->current == g->first ? 0 : 1);
  _ciclo_poner(g->is_day, lado, false);
}

// With the effects on, a refresh leaves the medallions to the animated calls, which it would
// otherwise forestall by writing the final state. The exception is a round already under way with
// no cycle set yet (`_ciclo_dia` below 0).
void Efectos::ciclo_refrescar() {
  const auto* g = juego();
  if (!g || g->players.size() < 2) return;
  if (!on() || (_ciclo_dia < 0 && g->round_num > 0)) ciclo_sincronizar();
}

// Side 0 is lit because a new cycle opens with the turn of the starting player.
void Efectos::cambio_ciclo(bool dia) {
  Sonido::play(dia ? "day" : "night");
  _ola_ciclo(dia);
  _ciclo_poner(dia, 0, true);
}

// The cycle already on the medallions wins over the match's own, so a change of turn moves the
// light from one side to the other and does not flip day and night by itself.
void Efectos::ciclo_turno(int cur) {
  const auto* g = juego();
  if (!g || g->players.size() < 2) return;
  int lado = cur == g->first ? 0 : 1;
  bool dia = _ciclo_dia >= 0 ? _ciclo_dia == 1 : g->is_day;
  _ciclo_poner(dia, lado, true);
}

void Efectos::_ciclo_poner(bool dia, int lado, bool animar) {
  // Without medallions it returns before recording anything, so a later call with the same state
  // still reaches them once they exist. A call that changes nothing stops at the next test and
  // does not restart an animation.
  if (!main || !main->ciclo_meds[0] || !main->ciclo_meds[1]) return;
  int ciclo = dia ? 1 : 0;
  if (ciclo == _ciclo_dia && lado == _ciclo_lado) return;
  bool cambia = ciclo != _ciclo_dia;
  _ciclo_dia = ciclo;
  _ciclo_lado = lado;
  // A zero here stands for both "not asked to animate" and "effects off": the loop then writes the
  // end state at once.
  double d = animar && on() ? dk() : 0.0;
  ui::Weak<ui::Node> yo(this);
  for (int k = 0; k < 2; ++k) {
    match::EmblemaCiclo* m = main->ciclo_meds[std::size_t(k)];
    if (!m || m->is_queued_for_deletion()) continue;
    float meta = k == lado ? 1.f : 0.f;
    if (d == 0) {
      m->dia = dia;
      m->encendido = meta;
      continue;
    }
    // The side going dark just fades. Its emblem keeps the old cycle until it is lit again, since
    // the swap is done in the lighting tween.
    if (meta == 0) {
      if (m->encendido > 0) m->create_tween()->tween_property(&m->encendido, 0.f, 0.35 * d);
      continue;
    }
    // The emblem is swapped while dark. On a change of cycle a lit medallion fades for 0.3 d and
    // waits 0.35 d, so the swap comes at 0.65 d; on a mere change of turn it comes after 0.18 d.
    auto tw = m->create_tween();
    if (m->encendido > 0 && cambia) tw->tween_property(&m->encendido, 0.f, 0.3 * d);
    tw->tween_interval(cambia ? 0.35 * d : 0.18 * d);
    // The tween belongs to the medallion, not to this layer, so the medallion's own fields are set
    // first and the ring and burst, which need the layer, follow only if it still exists.
    tw->tween_callback([this, yo, m, dia, d] {
      m->dia = dia;
      m->destello = 1.4f;
      m->scale = {1.35f, 1.35f};
      if (!yo.valid()) return;
      Color col = Color::hex(dia ? "#ffd27a" : "#8fb4ff");
      Vec2 c = _node_rect(m).center();
      anillo_simple(c, col, 20, 70, 0.5 * d, 4);
      OpcionesBurst o;
      o.size = 0.4f;
      burst(c, col, 16, 90, 0.6, o);
    });
    tw->tween_property(&m->encendido, 1.f, 0.25 * d);
    tw->parallel().tween_property(&m->scale, Vec2(1, 1), 0.4 * d).set_trans(ui::Trans::Back).set_ease(ui::Ease::Out);
    tw->parallel().tween_property(&m->destello, 0.f, 0.7 * d);
  }
}

void Efectos::_ola_ciclo(bool dia) {
  if (!full() || !on() || !main) return;
  Rect mesa = _node_rect(main->mesa ? main->mesa : main->battle_zone_panel);
  if (mesa.empty()) return;
  float w = 0.7f * mesa.size.x;
  auto& b = add<Degradado>();
  b.z_index = 39;
  // Day adds light; night keeps the default blend, because adding a dark colour could not darken
  // the table.
  if (dia) {
    b.col = Color(1, 0.86f, 0.55f, 0.42f);
    b.blend = gfx::BlendMode::Add;
  } else {
    b.col = Color(0.03f, 0.06f, 0.2f, 0.62f);
  }
  // Both ends lie wholly outside the table, so the band neither appears nor vanishes in view. With
  // a table from x 200 to 1200, the band is 700 wide: by day it runs from -500 to 1200, by night
  // the other way.
  Vec2 desde = dia ? Vec2(mesa.left() - w, mesa.top()) : Vec2(mesa.right(), mesa.top());
  Vec2 hasta = dia ? Vec2(mesa.right(), mesa.top()) : Vec2(mesa.left() - w, mesa.top());
  b.set_rect({desde, {w, mesa.size.y}});
  double dur = 1.1 * dk();
  // It covers most of the table: it moves in the backdrop's steps (match::PasoDelFondo), on the
  // frames where the day-night tints, fading at the same time, draw the table again anyway.
  b.create_tween()
      ->tween_method<float>(
          [&b, desde, hasta, paso = match::PasoDelFondo()](const float& k) mutable {
            if (paso.ahora(k, 1.f)) b.set_position(desde + (hasta - desde) * k);
          },
          0.f, 1.f, dur)
      .set_trans(ui::Trans::Sine)
      .set_ease(ui::Ease::InOut);
  _liberar_en(b, dur);
}

// ---- banners

void Efectos::banner(const std::string& title, const std::string& sub, Color col) {
  // Texts and colours sit in two queues that must be pushed and popped together. While a banner is
  // up this just queues: the running task looks at the queue again after each one.
  _banners_txt.push_back({title, sub});
  _banners_col.push_back(col);
  if (_banner_busy) return;
  spawn(_banner_cola());
}

Task<void> Efectos::_banner_cola() {
  // Raised before the first wait, so a banner asked for meanwhile does not start a second task.
  // Title, subtitle and colour are copied out before the pops destroy the queue's front.
  _banner_busy = true;
  while (!_banners_txt.empty()) {
    auto [title, sub] = _banners_txt.front();
    Color col = _banners_col.front();
    _banners_txt.pop_front();
    _banners_col.pop_front();
    co_await _show_banner(title, sub, col);
    if (!is_inside_tree()) co_return;
  }
  _banner_busy = false;
  _banner_hold = false;
}

Task<void> Efectos::_show_banner(std::string title, std::string sub, Color col) {
  double d = dk();
  Sonido::play("turn");
  // Compared before translation, so callers must pass the untranslated title. The rival's banner
  // stands above the centre and slides leftwards; the others stand below and slide rightwards.
  bool rival = title == "TURNO RIVAL";
  Rect zr = main && main->battle_zone_panel ? _node_rect(main->battle_zone_panel) : Rect{};
  if (zr.empty()) zr = {size() * 0.5f - Vec2(300, 150), {600, 300}};
  auto cinta = crear(tr(title), sub.empty() ? std::string() : tr(sub), col, false, std::max(120.f, zr.size.x - 60));
  Cinta& c = static_cast<Cinta&>(add_child(std::move(cinta)));
  c.z_index = 10;
  float h = c.size().y;
  float hueco = 0.34f * zr.size.y;
  // Keeps the ribbon clear of the ready button. With a button 100 high and a ribbon 92 high the
  // offset is 46 + 46 + 10 = 102, which puts the ribbon's near edge 56 from the zone's centre.
  if (main && main->boton_listo) hueco = 0.46f * _node_rect(main->boton_listo).size.y + h / 2 + 10;
  float cy = zr.center().y + (rival ? -hueco : hueco);
  float x0 = zr.left() + 30, sentido = rival ? -1.f : 1.f;
  c.set_position({x0 - sentido * 120, cy - h / 2});
  c.modulate.a = 0;
  auto tw = c.create_tween();
  tw_pos(*tw, c, {x0, cy - h / 2}, 0.24 * d).set_trans(ui::Trans::Cubic).set_ease(ui::Ease::Out);
  tw->parallel().tween_property(&c.modulate.a, 1.f, 0.2 * d);
  tw->tween_interval(0.75 * d);
  tw_pos(*tw, c, {x0 + sentido * 120, cy - h / 2}, 0.24 * d).set_trans(ui::Trans::Cubic).set_ease(ui::Ease::In);
  tw->parallel().tween_property(&c.modulate.a, 0.f, 0.24 * d);
  ui::Weak<ui::Control> w(&c);
  // The tween's three stretches added up: 0.24 in, 0.75 still, 0.24 out.
  co_await durante(w, 1.23 * d);
  if (auto* x = w.get()) x->queue_free();
}

Task<void> Efectos::anuncio_central(ui::Control& padre, std::string titulo, std::string sub, Color col, float cy,
                                    double dur) {
  double d = dk();
  Vec2 ps = padre.size();
  auto& velo = padre.add<Capa>(Color(0.01f, 0.01f, 0.04f, 0.5f));
  velo.set_rect({{0, 0}, ps});
  velo.mouse_filter = ui::MouseFilter::Ignore;
  velo.modulate.a = 0;
  ui::Weak<ui::Control> wv(&velo);
  float ancho = 0.78f * ps.x;
  auto cinta = crear(tr(titulo), sub.empty() ? std::string() : tr(sub), col, true, ancho);
  Cinta& c = static_cast<Cinta&>(padre.add_child(std::move(cinta)));
  float h = c.size().y;
  c.set_position({(ps.x - ancho) * 0.5f, cy - h / 2});
  // Pivoting on the middle makes the ribbon unfold from its centre line, and fold back onto it.
  c.pivot = {ancho / 2, h / 2};
  c.scale = {1, 0};
  ui::Weak<ui::Control> wc(&c);
  ui::Control* boton = main ? main->boton_listo : nullptr;
  velo.create_tween()->tween_property(&velo.modulate.a, 1.f, 0.2 * d);
  c.create_tween()->tween_property(&c.scale, Vec2(1, 1), 0.28 * d).set_trans(ui::Trans::Back).set_ease(ui::Ease::Out);
  if (boton) boton->create_tween()->tween_property(&boton->modulate.a, 0.12f, 0.2 * d);
  // If the veil goes during the first wait, the second is skipped and the closing animation with
  // it.
  bool vivo = co_await durante(wv, 0.28 * d) && co_await durante(wv, dur * d);
  if (vivo && wc.valid()) {
    velo.create_tween()->tween_property(&velo.modulate.a, 0.f, 0.25 * d);
    auto tw = c.create_tween();
    tw->set_parallel(true);
    tw->tween_property(&c.modulate.a, 0.f, 0.25 * d);
    tw->tween_property(&c.scale, Vec2(1, 0), 0.25 * d).set_trans(ui::Trans::Cubic).set_ease(ui::Ease::In);
    if (boton) boton->create_tween()->tween_property(&boton->modulate.a, 1.f, 0.3 * d);
    co_await durante(wv, 0.3 * d);
  } else if (boton) {
    // No closing fade ran, so the button's opacity is put back by hand; it would otherwise stay at
    // 0.12.
    boton->modulate.a = 1;
  }
  if (auto* x = wv.get()) x->queue_free();
  if (auto* x = wc.get()) x->queue_free();
}

// ---- the board shake

void Efectos::shake(float strength, float dur) {
  if (!full() || !on() || !Ajustes::temblor || !main || !main->board) return;
  // A new shake replaces the one in progress instead of adding to it: two tweens would fight over
  // the board's position.
  if (_shake_tw) _shake_tw->kill();
  _shake_fase = float(platform::global_rng().randf_range(0, 10));
  match::Main* m = main;
  ui::Control* board = main->board;
  float fase = _shake_fase;
  _shake_tw = board->create_tween();
  // The board stands on whole pixels: every card and the table art keep their crisp edges, and a
  // frame whose offset rounds to the last one's (the shake's faint end, its turning points) leaves
  // the board where it was instead of drawing the whole window again for a fraction of a pixel.
  _shake_tw->tween_method<float>(
      [m, board, fase, strength, dur](const float& v) {
        // v falls from 1 to 0. The `dur` factor makes t follow elapsed seconds, so long and short
        // shakes tremble at the same pace. The reach falls with the square: a strength of 24 is
        // down to 6 halfway.
        float t = 34.f * (1 - v) * dur + fase, a = v * v * strength;
        Vec2 d = Vec2(std::sin(1.7f * t) + 0.35f * std::sin(4.1f * t), std::cos(2.3f * t) + 0.3f * std::sin(5.3f * t)) * a;
        board->set_position({std::round(d.x), std::round(d.y)});
        m->seguir_temblor();
      },
      1.f, 0.f, dur);
  _shake_tw->tween_callback([m, board] {
    board->set_position({0, 0});
    m->seguir_temblor();
  });
}

}  // namespace match_fx

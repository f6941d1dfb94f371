// The pacer's staged effects (`fx`), the battle banner, the clash of two tokens, the verdict and
// the challenge destination.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "match/main_screen.h"
#include "match_fx/efectos.h"
#include "match_fx/vfx_ideal.h"
#include "platform/core/loop.h"
#include "platform/core/text.h"
#include "ui_kit/sonido.h"

namespace match_fx {

using platform::tr;
using platform::trf;

namespace {
constexpr float PI = 3.14159265f;

// Keeps a caller's counter one higher for as long as the object lives. The destructor lowers it
// again on each way out of the scope, an early co_return or a destroyed coroutine included. It
// holds a reference, so the counter has to outlive it.
struct EnCombate {
  int& n;
  explicit EnCombate(int& c) : n(c) { ++n; }
  ~EnCombate() { --n; }
};

// Runs a task as the node's own (so that freeing the node ends it) and waits for it, frame by
// frame, until it finishes or the node is gone.
Task<void> en_nodo(ui::Node& n, Task<void> t) {
  // Shared, because either side can go first: the waiter may be destroyed while the task still
  // runs, or the node may be freed with the task unfinished.
  auto fin = std::make_shared<bool>(false);
  ui::Weak<ui::Node> w(&n);
  // The task and the flag go in as parameters, which are stored in the coroutine's frame. Captures
  // would live in the temporary lambda and be gone after the first suspension.
  n.spawn([](Task<void> tarea, std::shared_ptr<bool> f) -> Task<void> {
    co_await tarea;
    *f = true;
  }(std::move(t), fin));
  while (!*fin && w.valid() && !w->is_queued_for_deletion()) co_await platform::loop().next_frame();
}
}  // namespace

// ---- the dispatch

namespace {
// The end of one sequence, shared by the sequence and its caller. `hecho` serves a caller that has
// not begun to wait yet, `senal` wakes one that already has.
struct Fin {
  bool hecho = false;
  platform::Signal<> senal;
};
}  // namespace

// Hands the task to the layer through spawn and waits for its end. Where en_nodo polls once a
// frame, this one sleeps on a signal that a destructor raises, so a torn-down layer releases the
// caller too.
Task<void> Efectos::propia(Task<void> t) {
  auto fin = std::make_shared<Fin>();
  spawn([](Task<void> tarea, std::shared_ptr<Fin> f) -> Task<void> {
    // However the sequence ends (done, or destroyed with the layer), the caller hears of it at
    // the end of the frame, never from inside the layer's own teardown.
    struct Aviso {
      std::shared_ptr<Fin> f;
      ~Aviso() {
        // The flag goes up at once and the signal later. A sequence that ends inside spawn is
        // therefore seen by the check that follows, and the caller never waits for it.
        f->hecho = true;
        // The call takes its own copy of the pointer, since this object is gone by the time the
        // deferred call runs.
        platform::loop().call_deferred([g = f] { g->senal.emit(); });
      }
    } aviso{f};
    co_await tarea;
  }(std::move(t), fin));
  if (!fin->hecho) co_await fin->senal.next();
}

Task<void> Efectos::fx(engine::Game&, const engine::Fx& f) {
  if (!on() || !main) {
    // The room waits for every seat to say it is past the opening, effects or not.
    if (f.kind == engine::FxKind::dialogo)
      if (auto c = canal.lock(); c && c->puede_enviar()) c->enviar(platform::Json{{"t", "intro_listo"}});
    co_return;
  }
  // The fields are copied into the parameters of _fx, the list included, so the sequence does not
  // depend on `f` after its first suspension.
  co_await propia(_fx(f.kind, f.seat, f.a, f.b, f.roll, f.list));
}

// Plays one effect by kind. The cases with co_await hold the caller until their animation ends;
// the battle banner is only started, and the end of the battles shows nothing. Without a match or
// a main screen it returns at once.
Task<void> Efectos::_fx(engine::FxKind kind, int seat, int a, int b, engine::DieRoll roll, std::vector<int> list) {
  const engine::Game* g = juego();
  if (!g || !main) co_return;
  match::CapaCeremonias* cer = main->cere;
  int human = main->human;
  switch (kind) {
    case engine::FxKind::escena_batalla:
      _escena_batalla(list);
      break;
    case engine::FxKind::fin_batallas:
      break;
    case engine::FxKind::directo:
      co_await direct_attack(a, seat);
      break;
    case engine::FxKind::desafio:
      // The destination is passed as a function, so it is worked out from the combat list at the
      // moment it is asked for, not when the effect begins.
      co_await desafio_cadena(a, b, [this, a, b] { return _destino_desafio(a, b); });
      break;
    case engine::FxKind::furia:
      furia(a);
      // Nothing waits for the fury effect itself; this pause alone gives it room before the next
      // one.
      co_await esperar(0.4 * dk());
      break;
    case engine::FxKind::marca:
      co_await desafio_line(a, b, "¡MARCADO!");
      break;
    case engine::FxKind::dado:
      if (cer && seat >= 0 && seat < int(g->players.size())) {
        // Stays empty for a roll without a test, which keeps "nothing to pass" apart from
        // "failed".
        std::optional<bool> cumple;
        if (roll.has_test) cumple = roll.cumple;
        co_await en_nodo(*cer, cer->lanzar_dado(roll.n, g->pname(seat), roll.motivo, roll.regla, cumple));
      }
      break;
    case engine::FxKind::sorteo:
      // Seats are 0 and 1 here, so 1 - human is the rival: human 1 gives rival 0. The size check
      // makes sure that both names exist.
      if (cer && g->players.size() >= 2) co_await en_nodo(*cer, cer->anunciar_sorteo(seat == human, g->pname(1 - human)));
      break;
    case engine::FxKind::dialogo:
      if (cer)
        co_await en_nodo(*cer, cer->dialogo(main->_deck_adalid(human), main->_deck_adalid(1 - human),
                                            main->_deck_color(human), main->_deck_color(1 - human)));
      // Placed after the dialogue, and outside the check on `cer`, so the notice is also sent when
      // there is no ceremony layer to play it.
      if (auto c = canal.lock(); c && c->puede_enviar()) c->enviar(platform::Json{{"t", "intro_listo"}});
      if (main->reac) main->reac->evento("inicio");
      break;
  }
}

Task<void> Efectos::battle_fx(engine::Game&, int a, int d) {
  co_await propia(_choque_fichas(a, d));
}

// Reads the list in pairs and counts the positive entries in second place. {5, 9, 7, 0} has one
// battle and gives the single banner, {5, 9, 7, 8} has two and gives the double one. With no
// positive second entry there is no banner.
void Efectos::_escena_batalla(const std::vector<int>& cartas) {
  if (cartas.size() < 2 || !juego()) return;
  int n = 0;
  for (std::size_t i = 1; i < cartas.size(); i += 2)
    if (cartas[i] > 0) ++n;
  if (n >= 1) banner(n >= 2 ? "¡DOBLE BATALLA!" : "¡BATALLA!", "", Color::hex("#ffcf5a"));
}

// ---- the verdict and the destination

match::CardView* Efectos::_vista_ficha(int uid) const {
  // The order matters: a card with a visible view in both places is animated in its zone. Hidden
  // or detached views are passed over, and null sends the clash to its simpler form.
  for (const char* l : {"zone", "field"}) {
    auto* v = vista(clave(l, uid));
    if (v && v->is_visible_in_tree() && v->is_inside_tree()) return v;
  }
  return nullptr;
}

// Turns the rules' result for the pair into the numbers and text of the verdict. If either card is
// not valid it returns the default result, with nothing filled in.
Resultado Efectos::_esc_resultado(int a, int d) const {
  Resultado r;
  const auto* g = juego();
  if (!g || !g->valid(a) || !g->valid(d)) return r;
  auto b = g->resultado_batalla(a, d);
  r.a_cae = b.a_cae;
  r.d_cae = b.d_cae;
  r.sa = b.sa;
  r.sd = b.sd;
  if (r.a_cae && r.d_cae) {
    r.texto = r.sa == r.sd ? tr("¡EMPATE!") : tr("¡AMBAS CAEN!");
  } else {
    // `d` is named only when `a` falls; otherwise `a` is.
    int vivo = r.a_cae ? d : a;
    r.texto = trf("¡GANA %s!", {platform::utf8_upper(g->card(vivo).nombre())});
  }
  return r;
}

// Finds the combat entry whose attacker is `a` and returns a 104 by 104 square centred on the box
// of that zone. It returns an empty rectangle when there is no such entry, or when the box has no
// area on screen.
Rect Efectos::_destino_desafio(int a, int t) const {
  const auto* g = juego();
  if (!g || g->combat.empty() || !main) return {};
  for (const auto& s : g->combat) {
    if (s.a != a) continue;
    // Brings the zone into 0..1 before it is used as an index: -1 becomes 0 and 3 becomes 1.
    int z = s.zone < 0 ? 0 : std::min(s.zone, 1);
    int lado = g->valid(t) && g->card(t).controller == main->human ? 1 : 0;
    auto* caja = main->zone_boxes[std::size_t(z)][std::size_t(lado)];
    Rect r = _node_rect(caja);
    if (r.empty()) return {};
    return {r.center() - Vec2(52, 52), {104, 104}};
  }
  return {};
}

// ---- the clash of two tokens

namespace {
// A token view taken over by the clash: its content moves (its slot's container owns its place),
// while it scales and turns about its centre.
struct Pose {
  ui::Weak<match::CardView> v;
  // The content's resting positions, read once at construction. A Pose must be made while the view
  // is at rest, or a shifted position would be taken for home.
  std::vector<std::pair<ui::Weak<ui::Control>, Vec2>> casa;
  Vec2 off{0, 0};
  float esc = 1, rot = 0;  // rot in degrees
  explicit Pose(match::CardView& vista) : v(&vista) {
    for (auto& ch : vista.children())
      if (auto* c = ch->as_control()) casa.emplace_back(ui::Weak<ui::Control>(c), c->position());
  }
  // Writes the whole pose to the view from off, esc and rot together. It always starts from the
  // stored home positions, so repeated calls do not add up, and it does nothing once the view is
  // gone.
  void aplicar() {
    auto* x = v.get();
    if (!x) return;
    x->pivot = x->size() * 0.5f;
    x->scale = {esc, esc};
    x->rotation = rot * PI / 180.f;
    // The content's shift, undone from the view's own turn and scale.
    float c = std::cos(-x->rotation), s = std::sin(-x->rotation);
    // Children are drawn through the parent's turn and scale, so the shift is turned back and
    // divided first. Unturned at scale 1.22, an offset of 61 becomes 50, which shows as 61 again.
    // The floor of 0.01 avoids a division by zero.
    Vec2 delta = Vec2(c * off.x - s * off.y, s * off.x + c * off.y) / std::max(0.01f, esc);
    for (auto& [w, p] : casa)
      if (auto* ch = w.get()) ch->set_position(p + delta);
  }
};

// Moves a pose from its present values to the given ones, all in parallel. An empty esc or rot
// leaves that value alone, and a negative dur_rot or dur_esc means the common duration. The
// closures share ownership of the Pose, which holds the view only weakly.
void animar(const std::shared_ptr<Pose>& p, Vec2 off, std::optional<float> esc, std::optional<float> rot, double dur,
            ui::Trans t_off, ui::Ease e_off, ui::Trans t_esc = ui::Trans::Linear, ui::Ease e_esc = ui::Ease::InOut,
            double dur_rot = -1, double dur_esc = -1) {
  auto* v = p->v.get();
  if (!v) return;
  auto tw = v->create_tween();
  tw->set_parallel(true);
  tw->tween_value<Vec2>([p] { return p->off; },
                        [p](const Vec2& x) {
                          p->off = x;
                          p->aplicar();
                        },
                        off, dur)
      .set_trans(t_off)
      .set_ease(e_off);
  if (esc)
    tw->tween_value<float>([p] { return p->esc; },
                           [p](const float& x) {
                             p->esc = x;
                             p->aplicar();
                           },
                           *esc, dur_esc >= 0 ? dur_esc : dur)
        .set_trans(t_esc)
        .set_ease(e_esc);
  if (rot)
    tw->tween_value<float>([p] { return p->rot; },
                           [p](const float& x) {
                             p->rot = x;
                             p->aplicar();
                           },
                           *rot, dur_rot >= 0 ? dur_rot : dur);
}
}  // namespace

// Stages the clash: wind-up, rush, three blows, verdict, return. With k = 1 the steps add up to
// 1.58 s. After each wait but the last it checks that both views still exist, and otherwise puts
// back whichever is left and ends.
Task<void> Efectos::_choque_fichas(int a, int d) {
  double k = dk();
  match::CardView* va = _vista_ficha(a);
  match::CardView* vd = _vista_ficha(d);
  if (const char* dbg = std::getenv("DEBUG_CHOQUE"); dbg && *dbg) {
    std::printf("CHOQUE cuadro=%llu vistas=%s/%s\n", static_cast<unsigned long long>(platform::loop().frame()),
                va ? "true" : "false", vd ? "true" : "false");
    std::fflush(stdout);
  }
  // Taken before the first wait, so the verdict shown is that of the board as the clash began.
  Resultado res = _esc_resultado(a, d);
  EnCombate en(_combates);
  // Without both views there is nothing to collide: a single hit and the verdict appear at
  // whichever card can be located, preferring `d` when it has a view.
  if (!va || !vd) {
    Rect r = vd ? card_rect(d) : card_rect(a);
    Vec2 c = r.center();
    if (const auto* ca = carta(a); ca && !r.empty()) vfx_ideal::golpe(*this, c, *ca, 1.0f);
    if (!r.empty()) flotar(c - Vec2(0, 70), res.texto, GOLD, 34);
    co_await esperar(0.6 * k);
    co_return;
  }
  auto pa = std::make_shared<Pose>(*va), pd = std::make_shared<Pose>(*vd);
  ui::Weak<match::CardView> wa(va), wd(vd);
  Vec2 cA = _node_rect(va).center(), cD = _node_rect(vd).center();
  Vec2 m = (cA + cD) * 0.5f;
  // Direction from `a` to `d`. Normalizing a zero vector would give NaN, so coinciding centres
  // fall back to straight up.
  Vec2 u = glm::length(cD - cA) > 0.001f ? glm::normalize(cD - cA) : Vec2(0, -1);
  float w = va->size().x;
  // Each wait runs to a deadline counted from the start, so the clash keeps its length to a frame.
  double t0 = platform::loop().time(), fin = 0;
  // Adds the step to the running deadline and waits only for what is left. If a 0.2 s step ends at
  // 0.21, a following 0.15 s step waits 0.14 and still ends at 0.35.
  auto hasta = [&](double paso) {
    fin += paso;
    return esperar(t0 + fin - platform::loop().time());
  };
  for (auto* v : {va, vd}) {
    v->z_index = 12;
    v->pivot = v->size() * 0.5f;
    v->_levantar_ficha(0.75f);
  }
  auto vivas = [&] { return wa.valid() && wd.valid() && !wa->is_queued_for_deletion() && !wd->is_queued_for_deletion(); };
  // Gives a view still here back at rest (a rebuild may have replaced the other).
  auto reposo = [pa, pd, wa, wd] {
    for (auto& [p, w] : {std::pair{pa, wa}, std::pair{pd, wd}}) {
      if (!w.valid()) continue;
      p->off = {0, 0};
      p->esc = 1;
      p->rot = 0;
      p->aplicar();
      w->z_index = 0;
      w->_levantar_ficha(0.f);
    }
  };
  // Wind-up.
  animar(pa, -0.35f * w * u, 1.22f, std::nullopt, 0.2 * k, ui::Trans::Sine, ui::Ease::Out, ui::Trans::Back, ui::Ease::Out);
  animar(pd, 0.35f * w * u, 1.22f, std::nullopt, 0.2 * k, ui::Trans::Sine, ui::Ease::Out, ui::Trans::Back, ui::Ease::Out);
  if (!co_await hasta(0.2 * k) || !vivas()) co_return reposo();
  // Rush.
  Vec2 offa = (m - cA) - 0.42f * w * u, offd = (m - cD) + 0.42f * w * u;
  animar(pa, offa, std::nullopt, std::nullopt, 0.15 * k, ui::Trans::Quad, ui::Ease::In);
  animar(pd, offd, std::nullopt, std::nullopt, 0.15 * k, ui::Trans::Quad, ui::Ease::In);
  if (!co_await hasta(0.15 * k) || !vivas()) co_return reposo();
  // Three blows.
  for (int b = 0; b < 3; ++b) {
    Sonido::play("clash", -6.f + 2.f * float(b), 0.08f);
    if (const auto* ca = carta(a)) vfx_ideal::golpe(*this, m + 0.12f * w * u, *ca, 0.75f + 0.15f * float(b));
    if (const auto* cd = carta(d)) vfx_ideal::golpe(*this, m - 0.12f * w * u, *cd, 0.6f + 0.12f * float(b));
    shake(5.f + 2.5f * float(b), 0.2f);
    // The blows grow: the recoil is 0.16, 0.20 and 0.24 of the width, the turn 5.6, 7 and 8.4
    // degrees.
    float s = w * (0.16f + 0.04f * float(b)), f = 0.8f + 0.2f * float(b);
    // Remembered so that the tokens come back to this exact contact point for the next blow.
    Vec2 antes_a = pa->off, antes_d = pd->off;
    animar(pa, antes_a - s * u, std::nullopt, -7 * f, 0.09 * k, ui::Trans::Quad, ui::Ease::Out);
    animar(pd, antes_d + s * u, std::nullopt, 7 * f, 0.09 * k, ui::Trans::Quad, ui::Ease::Out);
    if (!co_await hasta(0.09 * k) || !vivas()) co_return reposo();
    // No return after the third blow, which leaves the tokens apart for the numbers.
    if (b < 2) {
      animar(pa, antes_a, std::nullopt, 0.f, 0.1 * k, ui::Trans::Quad, ui::Ease::In);
      animar(pd, antes_d, std::nullopt, 0.f, 0.1 * k, ui::Trans::Quad, ui::Ease::In);
      if (!co_await hasta(0.1 * k) || !vivas()) co_return reposo();
    }
  }
  // The verdict, with the tokens still apart.
  const Color crema = Color::hex("#ffe9a8");
  flotar(m + Vec2(-0.9f * w, 0), std::to_string(res.sa), crema, 30);
  flotar(m + Vec2(0.9f * w, 0), std::to_string(res.sd), crema, 30);
  flotar(m + Vec2(0, -0.75f * w), res.texto, GOLD, 34, 0.08);
  if (!co_await hasta(0.38 * k) || !vivas()) co_return reposo();
  // Back to rest.
  for (auto& p : {pa, pd})
    animar(p, {0, 0}, 1.f, 0.f, 0.26 * k, ui::Trans::Back, ui::Ease::Out, ui::Trans::Linear, ui::Ease::InOut, 0.2 * k);
  if (!co_await hasta(0.26 * k) || !vivas()) co_return reposo();
  // The tweens bring back shift, scale and turn only; the drawing order and the lift are restored
  // here.
  reposo();
  Sonido::play("ficha_cae1", -10.f, 0.1f, 0.05);
  co_await hasta(0.12 * k);
}

}  // namespace match_fx

// Table input: clicks per input mode, the attack selection and its confirmation, the action
// flags the LISTO button reads, drag and drop with its drop targets and glows, the long press on
// phones, and the prompt panel's visibility.
#include <algorithm>
#include <cmath>

#include "match/dibujo.h"
#include "match/main_screen.h"
#include "platform/core/loop.h"
#include "platform/core/text.h"
#include "platform/ui/tree.h"
#include "platform/ui/tween.h"
#include "ui_kit/paleta.h"
#include "ui_kit/sonido.h"
#include "ui_kit/sprites.h"

namespace match {

using platform::tr;
using platform::trf;

namespace {
bool contiene(const std::vector<int>& v, int x) {
  // 0 means "no card": defensa_sel holds zeros for unfilled slots, so a search for 0 must fail
  // even when the list contains one.
  return x != 0 && std::find(v.begin(), v.end(), x) != v.end();
}
bool en_zona(const engine::CardInst& c) {
  // Sides are 0 and 1; a card with any other value is outside the battle zone and still needs a
  // side before it attacks.
  return c.en_zona == 0 || c.en_zona == 1;
}
Rect crecido(Rect r, float m) {
  return {r.pos - Vec2(m, m), r.size + Vec2(2 * m, 2 * m)};
}
}  // namespace

// The first ideal decides the colour, slightly lightened; a card with no data or no ideals falls
// back to its owner's deck colour.
Color Main::_color_efecto(const engine::CardInst& c) const {
  if (c.data && !c.data->ideales.empty()) return CardView::ideal_color(c.data->ideales[0]).lightened(0.15f);
  return _deck_color(c.owner);
}

void Main::_set_buttons(bool attack, bool confirm, bool cancel, bool pass) {
  if (!btn_attack) return;
  btn_attack->set_disabled(!attack);
  btn_confirm->set_disabled(!confirm);
  btn_cancel->set_disabled(!cancel);
  btn_pass->set_disabled(!pass);
  if (_caja_atacar) _caja_atacar->set_visible(tutorial);
  btn_pass->set_visible(pass);
  // The buttons that act now pulse toward a warm white.
  ui::Button* botones[3] = {btn_attack, btn_confirm, btn_pass};
  bool activo[3] = {attack, confirm, pass};
  for (int i = 0; i < 3; ++i) {
    // The old pulse is killed before a new one starts; otherwise two tweens would write the same
    // modulate.
    if (pulsos_[std::size_t(i)]) pulsos_[std::size_t(i)]->kill();
    pulsos_[std::size_t(i)].reset();
    // A killed pulse can stop halfway, so the tint goes back to white here while the current alpha
    // is kept.
    botones[i]->modulate = Color(1, 1, 1, botones[i]->modulate.a);
    if (!activo[i]) continue;
    auto tw = botones[i]->create_tween();
    tw->set_loops(0);
    tw->tween_property(&botones[i]->modulate, Color(1.3f, 1.22f, 1.05f, 1), 0.6).set_trans(ui::Trans::Sine);
    tw->tween_property(&botones[i]->modulate, Color(1, 1, 1, 1), 0.6).set_trans(ui::Trans::Sine);
    pulsos_[std::size_t(i)] = tw;
  }
}

// ---- clicks ----

void Main::_on_card_clicked(int uid) {
  // Called by input() when a press ends without becoming a drag. What the click means depends on
  // mode; a visible modal, an empty table or an invalid uid makes it do nothing.
  if (!game || game->players.empty() || (modal && modal->visible())) return;
  engine::Game& g = *game;
  if (!g.valid(uid)) return;
  const auto& yo = g.players[std::size_t(human)];
  bool en_mano = contiene(yo.hand, uid);
  bool en_mi_campo = contiene(yo.field, uid);
  if (mode == "desafio") {
    if (contiene(desafio_opts, uid)) {
      Sonido::play("card_play", -4.f);
      desafio_elegido.emit(uid);
    }
    return;
  }
  // defensa_sel runs parallel to defensa_atacantes, with 0 for an attacker nobody blocks. Clicking
  // a chosen defender frees its slot; another card takes the first free slot it is eligible for.
  // With attackers {7, 9}, slots {0, 0} and card 12 able to block just 9, the result is {0, 12}.
  if (mode == "defend") {
    if (!en_mi_campo) return;
    auto it = std::find(defensa_sel.begin(), defensa_sel.end(), uid);
    if (it != defensa_sel.end()) {
      *it = 0;
      Sonido::play("ui_click", -6.f);
    } else {
      for (std::size_t i = 0; i < defensa_atacantes.size() && i < defensa_sel.size(); ++i) {
        if (defensa_sel[i] == 0 && contiene(g.eligible_defenders(human, defensa_atacantes[i]), uid)) {
          defensa_sel[i] = uid;
          Sonido::play("card_play", -6.f);
          break;
        }
      }
    }
    _prompt_defensa();
    _refresh();
    return;
  }
  if (mode == "action") {
    if (en_mano) {
      // On a phone a tap plays the card only if _movil_ok already holds its uid. Otherwise it
      // opens the card's view, with the reason when it can't be played.
      if (movil && uid != _movil_ok) {
        bool jugable = g.can_play(human, uid) && _tut_allows_card(uid);
        _vista_movil(g.card(uid), jugable,
                     jugable ? std::string()
                             : trf("No puedes jugar %s ahora (revisa la Ronda o el espacio del Campo).",
                                   {std::string(g.nombre(uid))}));
        return;
      }
      _jugar_de_mano(uid);
      return;
    }
    // Clicking an available attacker is a shortcut into the attack selection, with that card
    // already chosen if it fits. The tutorial has no such shortcut here, so the click does
    // nothing.
    if (en_mi_campo && !tutorial && contiene(g.available_attackers(human), uid)) {
      mode = "select_attack";
      attack_sel.clear();
      attack_zona.clear();
      if (_puede_sumar_atacante(uid)) attack_sel.push_back(uid);
      _update_attack_prompt();
      _refresh();
    }
    return;
  }
  if (mode == "select_attack" && en_mi_campo) {
    if (contiene(attack_sel, uid)) {
      attack_sel.erase(std::find(attack_sel.begin(), attack_sel.end(), uid));
      // The remembered side goes with the card, so choosing it again later doesn't bring back an
      // old side.
      attack_zona.erase(uid);
      // Removing the last attacker leaves the selection and returns to action mode; in the
      // tutorial the selection stays open, empty.
      if (attack_sel.empty() && !tutorial) {
        _on_cancel_pressed();
        return;
      }
    } else if (contiene(g.available_attackers(human), uid) && _puede_sumar_atacante(uid) &&
               !(tutorial && tut_expect.expect == "attack" && g.card(uid).id() != tut_expect.id)) {
      attack_sel.push_back(uid);
    }
    _update_attack_prompt();
    _refresh();
  }
}

// Checks the rules and the tutorial again before acting. An ordinary card becomes an action at
// once, while a Dominio first needs a side, which is asked for in a coroutine.
void Main::_jugar_de_mano(int uid) {
  engine::Game& g = *game;
  if (!g.can_play(human, uid)) {
    _set_prompt(trf("No puedes jugar %s ahora (revisa la Ronda o el espacio del Campo).", {std::string(g.nombre(uid))}));
    return;
  }
  if (!_tut_allows_card(uid)) {
    _set_prompt(tr("Sigue la indicación del tutorial."));
    return;
  }
  if (!g.card(uid).is_dominio()) {
    engine::Action a;
    a.type = engine::ActionType::Play;
    a.card = uid;
    _finish_action(a);
    return;
  }
  // The lambda captures nothing and gets its data as parameters: those are copied into the
  // coroutine frame, whereas captures would die with the lambda object while the question is still
  // open.
  auto donde = [](Main* m, int carta) -> Task<void> {
    engine::Game* g = m->game;
    Botones botones;
    const auto& doms = g->players[std::size_t(m->human)].dominios;
    // Just the free sides are offered. If doms[0] is taken, the player sees the right side and
    // Cancel.
    if (!g->valid(doms[0])) botones.emplace_back(tr("Zona izquierda"), 0);
    if (!g->valid(doms[1])) botones.emplace_back(tr("Zona derecha"), 1);
    botones.emplace_back(tr("Cancelar"), -1);
    // Idle mode keeps table clicks from starting another action while the answer is awaited;
    // action mode comes back before the answer is handled.
    m->mode = "idle";
    std::string t = trf("¿Dónde colocas el Dominio %s?", {ui::escape_bbcode(g->nombre(carta))});
    Json v = co_await m->ask(std::move(t), {}, std::move(botones));
    m->mode = "action";
    // A reply that isn't a number becomes -1, the same value as Cancel.
    int z = int(platform::json::as_int(v, -1));
    if (z != 0 && z != 1) {
      m->_refresh();
      co_return;
    }
    engine::Action a;
    a.type = engine::ActionType::Dominio;
    a.card = carta;
    a.zone = z;
    m->_finish_action(a);
  };
  modos_.spawn(donde(this, uid));
}

// ---- the attack selection ----

bool Main::_puede_sumar_atacante(int c) const {
  if (!game || attack_sel.size() >= 2) return false;
  if (en_zona(game->card(c))) return true;
  int libres = 2 - int(game->zonas_ocupadas(human).size());
  int fuera = 0;
  for (int a : attack_sel)
    if (!en_zona(game->card(a))) ++fuera;
  return fuera < libres;
}

void Main::_update_attack_prompt() {
  std::string t = tr("Arrastra 1 o 2 cartas a la Zona de Batalla (o haz clic) y pulsa LISTO. Toca una carta elegida "
                     "para quitarla.");
  if (!attack_sel.empty() && game) {
    std::string nombres;
    for (int a : attack_sel) nombres += (nombres.empty() ? "" : ", ") + std::string(game->nombre(a));
    t += tr("\nAtacan: ") + nombres;
  }
  _set_prompt(t);
  // Confirming needs at least one attacker, but cancelling is possible even with an empty
  // selection.
  _set_buttons(false, !attack_sel.empty(), true, false);
}

void Main::_on_attack_pressed() {
  if (mode != "action") return;
  if (tutorial && !tut_expect.expect.empty() && tut_expect.expect != "attack") {
    _set_prompt(tr("Sigue la indicación del tutorial."));
    return;
  }
  mode = "select_attack";
  attack_sel.clear();
  attack_zona.clear();
  _update_attack_prompt();
  _refresh();
}

void Main::_on_cancel_pressed() {
  if (mode != "select_attack") return;
  mode = "action";
  attack_sel.clear();
  attack_zona.clear();
  _enter_action_prompt();
  _refresh();
}

// Turns the selection into an Attack action with one side per card, in the order of attack_sel.
// Sides come from the cards' positions, from where they were dropped, from the one side left, or
// from asking the player, tried in that order.
void Main::_on_confirm_pressed() {
  if (!game || mode != "select_attack" || attack_sel.empty()) return;
  engine::Game& g = *game;
  std::vector<int> lados;
  bool todos = true;
  for (int a : attack_sel) {
    const engine::CardInst& c = g.card(a);
    auto it = attack_zona.find(a);
    // A card in the zone uses its real side, a dropped one the side stored in attack_zona, and a
    // card chosen by click alone gets -1, meaning undecided.
    int z = en_zona(c) ? c.en_zona : it != attack_zona.end() ? it->second : -1;
    todos = todos && z >= 0;
    lados.push_back(z);
  }
  engine::Action a;
  a.type = engine::ActionType::Attack;
  a.cards = attack_sel;
  // No question is needed when all sides are known and two attackers don't share one: {0, 1}
  // passes, {0, -1} does not.
  if (todos && (lados.size() == 1 || lados[0] != lados[1])) {
    a.zones = lados;
    _finish_action(a);
    return;
  }
  mode = "idle";
  std::vector<int> ocupadas = g.zonas_ocupadas(human);
  if (!ocupadas.empty()) {
    for (int x : attack_sel) {
      const engine::CardInst& c = g.card(x);
      // With a side already occupied, a card outside can only go to the opposite one: if
      // ocupadas[0] is 0, it gets 1.
      a.zones.push_back(en_zona(c) ? c.en_zona : 1 - ocupadas[0]);
    }
    _finish_action(a);
    return;
  }
  // Asks about the first attacker alone, since the second must take the other side: answering 1
  // with two cards gives {1, 0}. The action is passed by value so that it outlives this call.
  auto lado = [](Main* m, engine::Action a) -> Task<void> {
    std::string t = trf("¿Por qué lado de la Zona de Batalla ataca %s?", {ui::escape_bbcode(m->game->nombre(a.cards[0]))});
    Botones b{{tr("Izquierda"), 0}, {tr("Derecha"), 1}, {tr("Cancelar"), -1}};
    Json v = co_await m->ask(std::move(t), {}, std::move(b));
    int z = int(platform::json::as_int(v, -1));
    if (z != 0 && z != 1) {
      // Cancelling reopens the selection as it was; attack_sel is still filled because only
      // _finish_action would have cleared it on this path.
      m->mode = "select_attack";
      m->_update_attack_prompt();
      m->_refresh();
      co_return;
    }
    a.zones = a.cards.size() == 1 ? std::vector<int>{z} : std::vector<int>{z, 1 - z};
    m->_finish_action(a);
  };
  modos_.spawn(lado(this, a));
}

// Common exit for actions chosen on the table. It takes the action by value and emits last, after
// the input state is reset; a listener that sets a new mode or prompt during the emit would
// otherwise have it wiped.
void Main::_finish_action(engine::Action a) {
  mode = "idle";
  attack_sel.clear();
  attack_zona.clear();
  _soltar_arrastre();
  _set_buttons(false, false, false, false);
  _set_prompt("");
  action_chosen.emit(std::move(a));
}

// ---- drag and drop ----

void Main::_on_drag_pressed(int uid, CardView* vista) {
  if (!game || game->players.empty() || (modal && modal->visible()) || !vista) return;
  drag_card = uid;
  drag_view = ui::Weak<CardView>(vista);
  drag_inicio = ui::tree().mouse_position();
  drag_activo = false;
  drag_origen = contiene(game->players[std::size_t(human)].hand, uid) ? "mano" : "campo";
  // Numbers each press, so that the long-press timer can tell its own press from a later one on
  // the same card.
  std::uint64_t id = ++_presion;
  if (movil)
    add_timer().start(0.45, [this, uid, id] {
      // The long press counts only if the same press is still held and hasn't turned into a drag.
      if (_presion != id || drag_card != uid || drag_activo) return;
      // The view is read before _soltar_arrastre clears drag_view. Since that call also zeroes
      // drag_card, the later release is ignored by input() and doesn't count as a click.
      CardView* v = drag_view.get();
      _soltar_arrastre();
      _inspect_card(uid, v);
    });
}

void Main::input(const ui::InputEvent& ev) {
  if (!drag_card) return;
  using T = ui::InputEvent::Type;
  if (ev.type == T::MouseMotion) {
    Vec2 p = ev.position;
    if (!drag_activo) {
      // Movement up to 12 units is still a click, which tolerates a shaky hand. The event that
      // crosses the limit just creates the ghost; following starts with the next motion.
      if (glm::length(p - drag_inicio) > 12.f) _empezar_arrastre();
      return;
    }
    if (CardView* f = drag_fantasma.get()) {
      Vec2 centro = f->global_rect().center();
      // Measured before the ghost moves, so dx is how far it lags behind the pointer and sets the
      // tilt. A dx of 20 aims for 0.2, and from rest the first event turns it 0.08; the aim is
      // capped at 0.3 either way.
      float dx = p.x - centro.x;
      Vec2 local = mesa->to_local(p);
      f->set_position(local - f->size() / 2.f);
      float meta = std::clamp(0.01f * dx, -0.3f, 0.3f);
      _fantasma_giro += (meta - _fantasma_giro) * 0.4f;
      f->rotation = _fantasma_giro;
    }
    std::string dest = _destino_en(p);
    for (auto& [k, b] : brillos) b->foco = k == dest ? 1.f : 0.f;
    // Reacts to a change of target, not to every motion; otherwise the height tween, the rune and
    // the sound would restart continually.
    if (dest != _drag_dest) {
      _drag_dest = dest;
      _drag_altura(!dest.empty());
    }
    return;
  }
  if (ev.is_release(ui::MouseButton::Left)) {
    // The card, the drag flag and the target are saved before _soltar_arrastre resets them;
    // _destino_en would return an empty key once drag_card is 0.
    int c = drag_card;
    bool era_arrastre = drag_activo;
    std::string dest;
    if (era_arrastre) {
      dest = _destino_en(ev.position);
      _drop_pos = ev.position;
    }
    _soltar_arrastre();
    if (!era_arrastre)
      _on_card_clicked(c);
    else if (!dest.empty())
      _soltar_en(c, dest);
    else
      _refresh();
  }
}

// Builds the ghost and its shadow, dims the original card and lights the valid targets. If the
// card is no longer valid, drag_activo stays false and the release is handled as a click.
void Main::_empezar_arrastre() {
  if (!game || !game->valid(drag_card)) return;
  drag_activo = true;
  _zoom_ocultar();
  Sonido::play("card_draw", -6.f, 0.1f, 0.0);
  const engine::CardInst& c = game->card(drag_card);
  Vec2 tam = drag_origen == "mano" ? Vec2(118, 165) : Vec2(96, 134);
  Vec2 local = mesa->to_local(ui::tree().mouse_position());
  auto sombra = std::make_unique<ui::TextureRect>(sprites::tex_sombra_carta());
  sombra->stretch = ui::Stretch::Scale;
  // Shadow and ghost ignore the mouse so that they don't take events from what lies under the
  // pointer; z 49 against 50 keeps the shadow beneath the card.
  sombra->mouse_filter = ui::MouseFilter::Ignore;
  sombra->z_index = 49;
  sombra->modulate.a = 0.4f;
  sombra->set_size(tam * 1.12f);
  _drag_sombra = ui::Weak<ui::TextureRect>(sombra.get());
  mesa->add_child(std::move(sombra));
  auto f = std::make_unique<CardView>();
  OpcionesCarta o;
  o.w = int(tam.x);
  f->setup(c, game, o);
  f->mouse_filter = ui::MouseFilter::Ignore;
  f->z_index = 50;
  f->set_size(tam);
  f->set_position(local - tam / 2.f);
  f->pivot = tam / 2.f;
  f->modulate.a = 0.92f;
  f->scale = {0.8f, 0.8f};
  _fantasma_giro = 0;
  _sombra_off = {22, 34};
  CardView* fp = f.get();
  drag_fantasma = ui::Weak<CardView>(fp);
  mesa->add_child(std::move(f));
  fp->create_tween()->tween_property(&fp->scale, Vec2(1.05f, 1.05f), 0.12);
  _drag_altura(false);
  if (auto* b = brillos.count("campo") ? brillos["campo"] : nullptr)
    b->color = c.is_dominio() ? hex("#7fd2ff") : _color_efecto(c);
  // The original stays in place, faded, until _soltar_arrastre restores its alpha.
  if (CardView* v = drag_view.get()) v->modulate.a = 0.3f;
  for (const std::string& k : _destinos_validos(drag_card)) {
    auto it = brillos.find(k);
    if (it == brillos.end()) continue;
    BrilloZona* b = it->second;
    b->encendido = 0;
    b->show();
    b->create_tween()->tween_property(&b->encendido, 1.f, 0.18);
  }
}

// Keeps the shadow under the ghost while its scale animates. The ghost scales about its centre, so
// half of size minus t finds its visible corner; subtracting 6% of t then centres the shadow,
// which is 12% larger, before the offset is added.
void Main::_seguir_sombra() {
  CardView* f = drag_fantasma.get();
  auto* s = _drag_sombra.get();
  if (!f || !s) return;
  Vec2 t = f->size() * f->scale.x;
  s->set_size(t * 1.12f);
  s->set_position(f->position() + (f->size() - t) / 2.f - t * 0.06f + _sombra_off);
}

// Simulates height: over a target the card shrinks and its shadow moves closer and darkens, and
// away from one it rises again. input() sets _drag_dest before calling, because the rune's
// position depends on it.
void Main::_drag_altura(bool sobre) {
  CardView* f = drag_fantasma.get();
  if (!f) return;
  float esc = sobre ? 0.86f : 1.05f;
  Vec2 off = sobre ? Vec2(8, 12) : Vec2(22, 34);
  float alfa = sobre ? 0.6f : 0.4f;
  auto tw = f->create_tween();
  tw->set_parallel(true);
  tw->tween_property(&f->scale, Vec2(esc, esc), 0.12).set_trans(ui::Trans::Quad).set_ease(ui::Ease::Out);
  tw->tween_property(&_sombra_off, off, 0.12).set_trans(ui::Trans::Quad).set_ease(ui::Ease::Out);
  if (auto* s = _drag_sombra.get())
    tw->tween_property(&s->modulate.a, alfa, 0.12).set_trans(ui::Trans::Quad).set_ease(ui::Ease::Out);
  // The rune and its sound belong to arriving over a target; lifting off stops here.
  if (!sobre || !efx || !game || !game->valid(drag_card)) return;
  Color col = _color_efecto(game->card(drag_card));
  if (game->card(drag_card).is_dominio()) col = P::ORO;
  Vec2 donde = ui::tree().mouse_position();
  // On the field the rune appears at the pointer; for the other targets it is centred on their
  // glow.
  if (_drag_dest != "campo")
    if (auto it = brillos.find(_drag_dest); it != brillos.end()) donde = it->second->global_rect().center();
  efx->runa(donde, col.lightened(0.2f), 190, 0.7, nullptr);
  Sonido::play("card_draw", -14.f, 0.15f, 0.05);
}

// Undoes all that a drag changed on screen. _finish_action also calls it with no drag under way,
// which is why each view is checked first. drag_origen is left alone, because _soltar_en reads it
// afterwards.
void Main::_soltar_arrastre() {
  if (auto* f = drag_fantasma.get()) f->queue_free();
  if (auto* s = _drag_sombra.get()) s->queue_free();
  drag_fantasma = {};
  _drag_sombra = {};
  _drag_dest.clear();
  // _empezar_arrastre tints the field's glow for the dragged card, so the default colour is put
  // back here.
  if (auto it = brillos.find("campo"); it != brillos.end()) it->second->color = hex("#7fd2ff");
  if (CardView* v = drag_view.get()) v->modulate.a = 1.f;
  drag_card = 0;
  drag_view = {};
  drag_activo = false;
  for (auto& [k, b] : brillos) {
    b->foco = 0;
    b->hide();
  }
}

// Falls back to side 0 when there is no combat, no slot for the attacker or no side assigned in
// it.
int Main::_zona_de(int atacante) const {
  if (!game || game->combat.empty()) return 0;
  const engine::CombatSlot* s = game->combat_slot_of(atacante);
  return s && s->zone >= 0 ? s->zone : 0;
}

// Lists the keys of the places where the card may be dropped; they match those in brillos. A card
// from the hand goes to the field or, if a Dominio, to a free "dom" side; cards elsewhere get
// battle zone sides according to mode.
std::vector<std::string> Main::_destinos_validos(int c) const {
  std::vector<std::string> r;
  if (!game || !game->valid(c)) return r;
  const engine::Game& g = *game;
  const auto& yo = g.players[std::size_t(human)];
  const engine::CardInst& k = g.card(c);
  if (contiene(yo.hand, c)) {
    if (k.is_dominio()) {
      for (int z = 0; z < 2; ++z)
        if (!g.valid(yo.dominios[std::size_t(z)])) r.push_back("dom" + std::to_string(z));
    } else {
      r.push_back("campo");
    }
    return r;
  }
  if (mode == "defend") {
    for (int a : defensa_atacantes)
      if (contiene(g.eligible_defenders(human, a), c)) {
        std::string k2 = "zona" + std::to_string(_zona_de(a));
        // Two attackers can resolve to the same side, so a key is added once.
        if (std::find(r.begin(), r.end(), k2) == r.end()) r.push_back(k2);
      }
    std::sort(r.begin(), r.end());
    return r;
  }
  if (mode == "action" || mode == "select_attack") {
    // A card already in the battle zone can't change sides: with en_zona 1 its one target is
    // "zona1".
    if (en_zona(k)) {
      r.push_back("zona" + std::to_string(k.en_zona));
      return r;
    }
    // These are the sides occupied in the game itself. One merely picked for another attacker in
    // this selection still counts as free, and _soltar_en swaps the two when needed.
    std::vector<int> ocupadas = g.zonas_ocupadas(human);
    for (int z = 0; z < 2; ++z)
      if (std::find(ocupadas.begin(), ocupadas.end(), z) == ocupadas.end()) r.push_back("zona" + std::to_string(z));
  }
  return r;
}

std::string Main::_destino_en(Vec2 punto) const {
  if (!drag_card) return {};
  std::vector<std::string> validos = _destinos_validos(drag_card);
  auto valido = [&](const std::string& k) { return std::find(validos.begin(), validos.end(), k) != validos.end(); };
  // The field accepts a drop anywhere on its mat, with 10 units of margin, and is tried before the
  // glows.
  if (valido("campo") && playmat_tex[1] && crecido(playmat_tex[1]->global_rect(), 10).has_point(punto)) return "campo";
  // Glows get a margin of 18 units, so neighbours may overlap; the first valid key in this order
  // wins.
  for (const char* k : {"campo", "zona0", "zona1", "dom0", "dom1"}) {
    if (!valido(k)) continue;
    auto it = brillos.find(k);
    if (it != brillos.end() && crecido(it->second->global_rect(), 18).has_point(punto)) return k;
  }
  return {};
}

// Applies a drop on a target. The rules are checked again because the game may have changed during
// the drag, and a refused drop ends in _refresh.
void Main::_soltar_en(int c, const std::string& clave) {
  Sonido::play("card_play", -3.f);
  if (!game || !game->valid(c)) return;
  engine::Game& g = *game;
  const auto& yo = g.players[std::size_t(human)];
  // A card dragged from the hand that has since left it still enters this branch, where it is
  // refused instead of being taken for an attacker or defender.
  if (contiene(yo.hand, c) || drag_origen == "mano") {
    if (mode != "action" || !contiene(yo.hand, c) || !g.can_play(human, c) || !_tut_allows_card(c)) {
      _refresh();
      return;
    }
    // The effects receive the drop point before _finish_action emits the action.
    if (efx) efx->marcar_soltada(c, _drop_pos);
    engine::Action a;
    a.card = c;
    if (clave == "dom0" || clave == "dom1") {
      if (!g.card(c).is_dominio()) {
        _refresh();
        return;
      }
      a.type = engine::ActionType::Dominio;
      a.zone = clave == "dom0" ? 0 : 1;
    } else {
      if (g.card(c).is_dominio()) {
        _refresh();
        return;
      }
      a.type = engine::ActionType::Play;
    }
    _finish_action(a);
    return;
  }
  int z = clave == "zona1" ? 1 : 0;
  // The card goes to the first attacker on that side it can block, replacing any defender already
  // there.
  if (mode == "defend") {
    for (std::size_t i = 0; i < defensa_atacantes.size() && i < defensa_sel.size(); ++i) {
      int a = defensa_atacantes[i];
      if (_zona_de(a) != z || !contiene(g.eligible_defenders(human, a), c)) continue;
      // A card blocks one attacker, so its earlier slot is emptied first: moving 12 to the second
      // slot turns {12, 0} into {0, 12}.
      for (int& d : defensa_sel)
        if (d == c) d = 0;
      defensa_sel[i] = c;
      if (efx) efx->marcar_soltada(c, _drop_pos);
      break;
    }
    _prompt_defensa();
    _refresh();
    return;
  }
  // Dropping a card in action mode opens a new attack selection and carries on below with this
  // card as its first candidate.
  if (mode == "action") {
    mode = "select_attack";
    attack_sel.clear();
    attack_zona.clear();
  }
  if (mode != "select_attack") {
    _refresh();
    return;
  }
  // A card that is already chosen skips the limit, because dropping it again just changes its
  // side.
  if (!contiene(attack_sel, c)) {
    if (!_puede_sumar_atacante(c) || !contiene(g.available_attackers(human), c)) {
      _set_prompt(tr("No caben más atacantes en la Zona de Batalla."));
      _refresh();
      return;
    }
    attack_sel.push_back(c);
  }
  if (!en_zona(g.card(c))) {
    if (efx) efx->marcar_soltada(c, _drop_pos);
    // Two attackers can't share a side, so the other one moves across: if it held 0 and this card
    // lands on 0, it gets 1. With both sides known and different, _on_confirm_pressed needn't ask.
    for (auto& [otra, zona] : attack_zona)
      if (otra != c && zona == z) zona = 1 - z;
    attack_zona[c] = z;
  }
  _update_attack_prompt();
  _refresh();
}

}  // namespace match

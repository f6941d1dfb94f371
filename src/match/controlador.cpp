// The human seat's controller: the seven questions of the match, the modal choice dialog with its
// buttons, the choice of cards on the table, the defence (by dragging or by dialogs), the random
// answers once the turn clock has run out, and surrender.
#include <algorithm>
#include <cmath>

#include "match/dibujo.h"
#include "match/main_screen.h"
#include "platform/core/loop.h"
#include "platform/core/rng.h"
#include "platform/core/text.h"
#include "platform/ui/tree.h"
#include "platform/ui/tween.h"
#include "player_data/ajustes.h"
#include "ui_kit/paleta.h"
#include "ui_kit/sonido.h"

namespace match {

using platform::tr;
using platform::trf;
using platform::gfx::StyleBox;
namespace pj = platform::json;

namespace {

// Card uid 0 stands for "no card" in the answers below, so it is reported as absent even when the
// vector holds it, as `defensa_sel` does for undefended attackers.
bool contiene(const std::vector<int>& v, int x) {
  return x != 0 && std::find(v.begin(), v.end(), x) != v.end();
}

// Only `s` is lowered, so `fin` must be passed in lower case. The size test comes first because
// the subtraction would wrap around for a label shorter than the ending.
bool termina_con(std::string s, std::string_view fin) {
  s = platform::utf8_lower(s);
  return s.size() >= fin.size() && s.compare(s.size() - fin.size(), fin.size(), fin) == 0;
}

// The side a dialog button stands for: 0 left, 1 right, -1 neither. Its label ends with the side's
// word in the source language, or is one of the side labels in the player's language.
int lado_de(const std::string& etq) {
  // The ending test covers "Izquierda" and "Zona izquierda" alike in the source language. A
  // translated label has to equal one of the translated side labels exactly, since other languages
  // may put the side word elsewhere.
  if (termina_con(etq, "izquierda") || etq == tr("Izquierda") || etq == tr("Zona izquierda")) return 0;
  if (termina_con(etq, "derecha") || etq == tr("Derecha") || etq == tr("Zona derecha")) return 1;
  return -1;
}

// Two chevrons pointing outwards that sway sideways; brighter while `glow` is up.
class FlechaLado : public ui::Control {
 public:
  explicit FlechaLado(bool izquierda) : ui::Control("FlechaLado"), izq_(izquierda) {
    mouse_filter = ui::MouseFilter::Ignore;
    set_custom_minimum_size({120, 46});
  }
  float glow = 0;
  void enter_tree() override { set_process(true); }
  void process(double dt) override { t_ += dt; }
  void draw(DrawList& dl) override {
    Color base = P::ORO.lerp(Color(1, 1, 1, 1), 0.4f * glow);
    float dir = izq_ ? -1.f : 1.f;
    // The sway has an amplitude of 4 pixels at rest and 8 at full glow, with a period of 2π / 4,
    // about 1.6 seconds. Multiplying by `dir` makes left and right arrows move as mirror images.
    float vaiven = float(std::sin(4 * t_)) * (4 + 4 * glow) * dir;
    Vec2 c = size() / 2.f + Vec2(vaiven, 0);
    for (int i = 0; i < 2; ++i) {
      // The two chevrons sit 9 pixels either side of the centre along the pointing direction. For
      // a left arrow (dir = -1) the first is at +9 and the second at -9, so the faded one is the
      // outer one on both sides.
      float x = c.x + dir * (float(i) * 18.f - 9.f);
      Vec2 punta{x + dir * 10.f, c.y};
      Vec2 arriba{x - dir * 10.f, c.y - 16.f}, abajo{x - dir * 10.f, c.y + 16.f};
      std::vector<Vec2> tri{arriba, punta, abajo};
      dl.polygon(tri, base.with_alpha(i == 1 ? 0.55f : 1.f));
    }
  }

 private:
  bool izq_;
  double t_ = 0;
};

// The big side button of a dialog: left deep blue, right deep red, the swaying arrow, the side in
// capitals and what it is a side of.
ui::Button& boton_lado(ui::Control& padre, const std::string& etiqueta, bool izquierda) {
  // The parent owns the button and the returned reference lives as long as the button stays in it.
  // The caller still has to connect `pressed`; only the look and the hover behaviour are set here.
  auto& b = padre.add<ui::Button>();
  b.set_custom_minimum_size({250, 150});
  b.focus_mode = ui::FocusMode::None;
  b.cursor = ui::CursorShape::Hand;
  Color fondo = izquierda ? hex("#16305e") : hex("#5a1717");
  StyleBox sb;
  sb.bg = fondo;
  sb.set_radius(14).set_border(3);
  sb.border_color = P::ORO_MEDIO;
  sb.shadow_color = Color(0, 0, 0, 0.5f);
  sb.shadow_size = 10;
  sb.shadow_offset = {0, 4};
  b.style_normal = sb;
  StyleBox h = sb;
  h.bg = fondo.lightened(0.18f);
  h.border_color = P::ORO;
  h.shadow_color = P::ORO.with_alpha(0.45f);
  h.shadow_size = 16;
  h.shadow_offset = {0, 0};
  b.style_hover = h;
  StyleBox pr = sb;
  pr.bg = fondo.darkened(0.2f);
  pr.border_color = P::ORO;
  b.style_pressed = pr;
  auto& col = b.add<ui::VBoxContainer>();
  col.set_anchors_preset(ui::Preset::FullRect);
  col.alignment = ui::Alignment::Center;
  col.separation = 2;
  // The column covers the whole button, so it and its labels ignore the mouse; otherwise they
  // could take the hover and the press meant for the button.
  col.mouse_filter = ui::MouseFilter::Ignore;
  auto& flecha = col.add<FlechaLado>(izquierda);
  flecha.size_flags_h = ui::SIZE_SHRINK_CENTER;
  auto& palabra = col.add<ui::Label>(tr(izquierda ? "IZQUIERDA" : "DERECHA"));
  palabra.font = P::titulo_para(30);
  palabra.font_size = 30;
  palabra.color = P::ORO;
  palabra.outline_size = 6;
  palabra.outline_color = Color(0.06f, 0.03f, 0.02f, 0.9f);
  palabra.h_align = ui::HAlign::Center;
  palabra.mouse_filter = ui::MouseFilter::Ignore;
  bool dominio = etiqueta.rfind("Zona", 0) == 0 || etiqueta == tr("Zona izquierda") || etiqueta == tr("Zona derecha");
  auto& sub = col.add<ui::Label>(tr(dominio ? "Zona del Dominio" : "Zona de Batalla"));
  sub.font = P::texto();
  sub.font_size = 13;
  sub.color = Color(1, 1, 1, 0.7f);
  sub.h_align = ui::HAlign::Center;
  sub.mouse_filter = ui::MouseFilter::Ignore;
  // The handlers keep plain pointers. That holds because the arrow is a descendant of the button
  // whose signals run them, so both go away together.
  FlechaLado* f = &flecha;
  ui::Button* pb = &b;
  // Half of the 250 x 150 minimum size, so that the hover scaling grows from the middle instead of
  // from a corner.
  b.pivot = {125, 75};
  b.mouse_entered.connect([f, pb] {
    f->glow = 1;
    pb->scale = {1.05f, 1.05f};
  });
  b.mouse_exited.connect([f, pb] {
    f->glow = 0;
    pb->scale = {1, 1};
  });
  return b;
}

}  // namespace

// One StyleBox is altered step by step and copied into each button state, so the order of the
// assignments matters: a state inherits whatever was set before it. Primary buttons also grow on
// hover; secondary ones only change colour.
ui::Button& Main::_boton_dialogo(ui::Control& padre, const std::string& texto, bool primario) {
  auto& b = padre.add<ui::Button>(texto);
  b.focus_mode = ui::FocusMode::None;
  b.cursor = ui::CursorShape::Hand;
  StyleBox sb;
  sb.set_radius(8).set_border(primario ? 2 : 1);
  sb.content_left = sb.content_right = 16;
  sb.content_top = sb.content_bottom = 6;
  if (primario) {
    b.set_custom_minimum_size({150, 46});
    b.font = P::titulo_para(17);
    b.font_color = b.font_hover_color = b.font_pressed_color = hex("#1d1405");
    sb.bg = hex("#e9c35a");
    sb.border_color = hex("#fff0b8");
    sb.shadow_color = P::ORO.with_alpha(0.15f);
    sb.shadow_size = 10;
    b.style_normal = sb;
    sb.bg = P::ORO;
    sb.shadow_color = P::ORO.with_alpha(0.35f);
    b.style_hover = sb;
    sb.bg = hex("#b8963e");
    b.style_pressed = sb;
  } else {
    b.set_custom_minimum_size({170, 40});
    b.font = P::texto();
    b.font_color = P::CREMA;
    b.font_hover_color = b.font_pressed_color = P::ORO;
    sb.bg = Color(0.12f, 0.11f, 0.2f, 0.95f);
    sb.border_color = hex("#8c7440");
    sb.shadow_size = 0;
    b.style_normal = sb;
    sb.bg = Color(0.18f, 0.16f, 0.29f, 0.97f);
    sb.border_color = P::ORO;
    b.style_hover = b.style_pressed = sb;
  }
  b.font_size = 17;
  ui::Button* pb = &b;
  // The final width depends on the label and the container, so the pivot is recomputed on each
  // resize to keep the hover scaling centred.
  b.resized.connect([pb] { pb->pivot = pb->size() / 2.f; });
  if (primario) {
    b.mouse_entered.connect([pb] { pb->scale = {1.06f, 1.06f}; });
    b.mouse_exited.connect([pb] { pb->scale = {1, 1}; });
  }
  return b;
}

// The layer stops the mouse over the full screen, so nothing beneath it can be clicked while it is
// shown. The veil is its first child, which leaves content added later drawn above it.
ui::Control& Main::_capa(const std::string& nombre, int z, Color velo) {
  auto& capa = add<ui::Control>(nombre);
  capa.set_anchors_preset(ui::Preset::FullRect);
  capa.z_index = z;
  capa.mouse_filter = ui::MouseFilter::Stop;
  auto& v = capa.add<ui::ColorRect>(velo);
  v.set_anchors_preset(ui::Preset::FullRect);
  return capa;
}

// Wrapping the uid in an object keeps a card answer distinct from a button's plain value: card 1
// is {"carta": 1}, whereas the right side button answers 1.
Json Main::valor_carta(int uid) {
  return Json{{"carta", uid}};
}

// Null, booleans and plain numbers, such as a skip button or a released question, all come out as
// 0, meaning no card.
int Main::carta_de_valor(const Json& v) {
  return v.is_object() ? int(pj::get_int(v, "carta")) : 0;
}

void Main::_set_prompt(const std::string& texto) {
  if (prompt) prompt->set_text(texto);
}

// ---- the choice dialog ----

Task<Json> Main::ask(std::string titulo, std::vector<int> cartas, Botones botones, Json automatica) {
  // A single box serves one dialog after another. Its old widgets stay there, hidden, after an
  // answer, and are removed here when the next question opens.
  _clear(*modal_box);
  ask_opciones = Json::array();
  // The text "__azar__" means that no automatic answer was fixed and one is drawn at random.
  // Anything else, null and false included, is a fixed answer: the surrender question passes false
  // so that a timed-out clock does not surrender.
  ask_tiene_auto = !(automatica.is_string() && automatica.get<std::string>() == "__azar__");
  ask_auto = ask_tiene_auto ? automatica : Json();
  // The number identifies this dialog, so that a delayed automatic answer can tell whether a newer
  // one has replaced it.
  int gen = ++_ask_gen;

  auto& tit = modal_box->add<ui::RichTextLabel>(titulo);
  tit.fit_content = true;
  tit.scroll_active = false;
  tit.h_align = ui::HAlign::Center;
  tit.font = P::texto();
  tit.font_size = 19;
  tit.default_color = P::CREMA;
  tit.set_custom_minimum_size({520, 0});

  if (!cartas.empty()) {
    int n = int(cartas.size());
    ui::Control* padre = modal_box;
    // Each column takes 160 pixels: a big card of 150 plus the gap of 8, rounded up. Four cards
    // give a row 640 wide; from seven on, rows of six scroll inside a box 980 wide, the extra 20
    // leaving room at the side.
    if (n > 6) {
      auto& sc = modal_box->add<ui::ScrollContainer>();
      sc.set_custom_minimum_size({6 * 160 + 20, 450});
      sc.size_flags_h = ui::SIZE_SHRINK_CENTER;
      padre = &sc;
    }
    auto& flujo = padre->add<ui::FlowContainer>();
    flujo.h_separation = flujo.v_separation = 8;
    flujo.alignment = ui::Alignment::Center;
    flujo.set_custom_minimum_size({float(std::min(n, 6) * 160), 0});
    flujo.size_flags_h = n > 6 ? ui::SIZE_EXPAND_FILL : ui::SIZE_SHRINK_CENTER;
    for (int uid : cartas) {
      // A uid the match no longer knows is left out of both the widgets and `ask_opciones`, so the
      // random answer cannot pick it either.
      if (!game || !game->valid(uid)) continue;
      ask_opciones.push_back(valor_carta(uid));
      OpcionesCarta o;
      o.big = true;
      o.highlight = true;
      auto v = std::make_unique<CardView>();
      v->setup(game->card(uid), game, o);
      v->clicked.connect([this, uid](int) {
        Sonido::play("ui_click");
        choice_made.emit(valor_carta(uid));
      });
      v->inspected.connect([this](int u, CardView* w) { _inspect_card(u, w); });
      flujo.add_child(std::move(v));
    }
  }

  std::vector<std::pair<std::string, Json>> primarios, secundarios;
  static const char* SECUNDARIAS[] = {"Cancelar", "Omitir", "No atacar", "No defender", "Seguir jugando"};
  for (auto& [etq, valor] : botones) {
    ask_opciones.push_back(valor);
    // A null or -1 value marks a way out and moves the button to the second row whatever its
    // label. The label list then catches such buttons with other values, like "Seguir jugando",
    // which answers false.
    bool sec = valor.is_null() || (valor.is_number_integer() && valor.get<int>() == -1);
    for (const char* s : SECUNDARIAS) sec = sec || etq == s || etq == tr(s);
    (sec ? secundarios : primarios).emplace_back(etq, valor);
  }
  auto fila = [&](int sep) -> ui::HBoxContainer& {
    auto& f = modal_box->add<ui::HBoxContainer>();
    f.alignment = ui::Alignment::Center;
    f.separation = sep;
    return f;
  };
  if (!primarios.empty()) {
    // The big side buttons appear only when there are exactly two primary answers and both name a
    // side. The tutorial's lone "Izquierda" therefore gets an ordinary button.
    bool lados = primarios.size() == 2;
    for (auto& [etq, v] : primarios) lados = lados && lado_de(etq) >= 0;
    auto& f = fila(lados ? 26 : 12);
    for (auto& [etq, v] : primarios) {
      ui::Button& b = lados ? boton_lado(f, etq, lado_de(etq) == 0) : _boton_dialogo(f, etq, true);
      // The handler needs its own copy, because the vectors end with this coroutine while the
      // hidden buttons remain until the next dialog clears them.
      Json valor = v;
      b.pressed.connect([this, valor] {
        Sonido::play("ui_click");
        choice_made.emit(valor);
      });
    }
  }
  if (!secundarios.empty()) {
    auto& f = fila(12);
    for (auto& [etq, v] : secundarios) {
      Json valor = v;
      _boton_dialogo(f, etq, false).pressed.connect([this, valor] { choice_made.emit(valor); });
    }
  }
  // The entrance animation is skipped when one question directly replaces another that is still on
  // screen.
  if (!modal->visible()) _modal_aparecer();
  modal->show();
  modal->raise();
  // Once the clock has run out, the dialog answers itself; only this dialog, never a newer one.
  if (auto_turno && _turno_cronometrado())
    add_timer().start(0.4, [this, gen] {
      // The conditions are tested when the 0.4 seconds are over, not when the timer starts: by
      // then the player may have answered, or another dialog may be open, and a late emission
      // would answer the wrong question.
      if (modal && modal->visible() && gen == _ask_gen) choice_made.emit(_eleccion_azar());
    });
  Json r = co_await choice_made.next();
  modal->hide();
  ask_tiene_auto = false;
  co_return r;
}

// The fixed answer wins. Otherwise ways out are avoided while a real option exists: for the values
// 0, 1 and -1 the draw is between 0 and 1. With nothing but ways out the first is returned, and
// with no options at all, null.
Json Main::_eleccion_azar() {
  if (ask_tiene_auto) return ask_auto;
  std::vector<Json> validas;
  for (const Json& v : ask_opciones)
    if (!v.is_null() && !(v.is_number_integer() && v.get<int>() == -1)) validas.push_back(v);
  if (!validas.empty()) return validas[platform::global_rng().below(validas.size())];
  return ask_opciones.empty() ? Json() : ask_opciones.front();
}

// Playing a card is preferred to attacking, and Dominio cards are left out. With neither possible
// the default action is returned, the same one the pass button sends.
engine::Action Main::_accion_azar() {
  engine::Action a;
  if (!game) return a;
  auto& rng = platform::global_rng();
  std::vector<int> jugables;
  for (int c : game->playable_cards(human))
    if (!game->card(c).is_dominio()) jugables.push_back(c);
  if (!jugables.empty()) {
    a.type = engine::ActionType::Play;
    a.card = jugables[rng.below(jugables.size())];
    return a;
  }
  std::vector<int> atacantes = game->available_attackers(human);
  if (!atacantes.empty()) {
    rng.shuffle(atacantes);
    // One or two attackers are drawn, limited by how many there are. Since the list was shuffled,
    // taking the first `n` is a fair pick.
    std::size_t n = std::min<std::size_t>(atacantes.size(), 1 + rng.below(2));
    int z = int(rng.below(2));
    a.type = engine::ActionType::Attack;
    a.cards.assign(atacantes.begin(), atacantes.begin() + long(n));
    // Two attackers go to different zones: z = 1 gives {1, 0}. `zones` stays parallel to `cards`.
    a.zones = n == 1 ? std::vector<int>{z} : std::vector<int>{z, 1 - z};
  }
  return a;
}

// ---- the seven questions ----

Task<bool> Main::choose_parity(engine::Game&, int) {
  co_await platform::loop().next_frame();
  if (efx && efx->on() && cere) co_return co_await cere->elegir_paridad();
  Botones b{{tr("Par"), true}, {tr("Impar"), false}};
  Json v = co_await ask(tr("Sorteo: elige Par o Impar. Si aciertas con el dado, comienzas tú."), {}, std::move(b));
  // A question released with null is not a boolean and counts as even, so the draw can still go
  // on. `choose_cycle` falls back to day in the same way.
  co_return v.is_boolean() ? v.get<bool>() : true;
}

Task<bool> Main::choose_cycle(engine::Game&, int) {
  if (efx && efx->on() && cere) co_return co_await cere->elegir_ciclo();
  Botones b{{tr("Día"), true}, {tr("Noche"), false}};
  Json v = co_await ask(tr("¡Ganaste el sorteo y comienzas!\n¿Con qué ciclo empieza la partida?"), {}, std::move(b));
  co_return v.is_boolean() ? v.get<bool>() : true;
}

Task<engine::Action> Main::choose_action(engine::Game& g, int) {
  if (tutorial) {
    // The step is copied and stays at the front of the queue. An empty queue gives a blank step,
    // whose empty `expect` lets the turn run as an ordinary one.
    tut_expect = tut_actions.empty() ? engine::tutorial::Paso{} : tut_actions.front();
    if (tut_expect.expect == "end") {
      if (co_await _tut_fin()) co_return engine::Action{};
    } else {
      co_await _tut_anunciar();
    }
  }
  if (g.turn_count != turno_de) _empezar_reloj();
  if (auto_turno && _turno_cronometrado()) {
    co_await platform::loop().seconds(0.3);
    // The action is chosen after the pause, from the state of the match at that moment. This path
    // returns before `mode` becomes "action", so the pass button stays inactive meanwhile.
    engine::Action a = _accion_azar();
    _refresh();
    co_return a;
  }
  // This mode is what lets the pass button and surrender work. The attack selection is emptied
  // before the refresh so that nothing from an earlier question is drawn or sent.
  mode = "action";
  attack_sel.clear();
  attack_zona.clear();
  _enter_action_prompt();
  _refresh();
  engine::Action a = co_await action_chosen.next();
  if (tutorial && !tut_expect.expect.empty()) _tut_cerrar_paso();
  _refresh();
  co_return a;
}

void Main::_enter_action_prompt() {
  if (!game) return;
  std::string t = tr("Tu turno: arrastra una carta de tu mano al Campo (o haz clic) y arrastra tus cartas a la Zona de "
                     "Batalla para atacar.");
  if (game->round_num >= 4 && !game->playable_dominios(human).empty())
    t += tr("\nTu Dominio se coloca sin gastar la acción.");
  if (tutorial && !tut_expect.expect.empty()) {
    _set_buttons(tut_expect.expect == "attack", false, false, false);
    t = tr("Sigue la indicación del tutorial (arriba).");
  } else {
    // Passing is offered only when no attack and no card other than a Dominio is available. A
    // playable Dominio alone does not hold it back, because placing one does not spend the action.
    bool atacar = !game->available_attackers(human).empty();
    bool jugar = false;
    for (int c : game->playable_cards(human)) jugar = jugar || !game->card(c).is_dominio();
    _set_buttons(atacar, false, false, !atacar && !jugar);
  }
  _set_prompt(t);
}

void Main::_on_pass_pressed() {
  // Clicks outside an open action question are dropped, for instance while the surrender dialog
  // has set the mode to "idle".
  if (mode != "action") return;
  _finish_action(engine::Action{});
}

Task<int> Main::choose_veloz_attack(engine::Game& g, int, int card) {
  // The dialog title is rich text, so the name is escaped to keep brackets in it from being read
  // as formatting.
  std::string nombre = ui::escape_bbcode(g.valid(card) ? std::string(g.nombre(card)) : std::string());
  if (!tutorial) {
    std::string t = trf("%s es Veloz: ¿ataca ahora mismo? Elige su lado de la Zona de Batalla.", {nombre});
    Botones b{{tr("Izquierda"), 0}, {tr("Derecha"), 1}, {tr("No atacar"), -1}};
    Json v = co_await ask(std::move(t), {}, std::move(b));
    // -1 means no attack and is also the fallback when the answer is not a number, as with a
    // released question.
    co_return int(pj::as_int(v, -1));
  }
  if (tut_ink)
    co_await tut_ink->reproducir("veloz");
  else
    tutor_hint(tr(engine::tutorial::VELOZ_MSG));
  std::string t = trf("%s es Veloz: ¡ataca ahora mismo! Elige su lado.", {nombre});
  Botones b{{tr("Izquierda"), 0}};
  // The tutorial script needs the attack on the left, so there is one button and its answer is not
  // read; the wait only holds the match until the player has pressed it.
  co_await ask(std::move(t), {}, std::move(b));
  _tut_ocultar();
  co_return 0;
}

Task<std::vector<int>> Main::choose_defenders(engine::Game& g, int p, const std::vector<int>& attackers) {
  // The tutorial always uses the dialogs, whatever the player's setting, because its defence
  // lesson is built into them.
  if (!tutorial && Ajustes::defensa_arrastrando) co_return co_await _defender_arrastrando(g, p, attackers);
  co_return co_await _defender_con_ventanas(g, p, attackers);
}

// The result is parallel to `atacantes`: entry i is the defender of attacker i, or 0 for none. The
// attackers are taken by value because the coroutine outlives the caller's expression while it
// waits.
Task<std::vector<int>> Main::_defender_arrastrando(engine::Game& g, int p, std::vector<int> atacantes) {
  bool alguno = false;
  for (int a : atacantes) alguno = alguno || !g.eligible_defenders(p, a).empty();
  // With no eligible defender for any attacker the player is not asked, and the answer is a row of
  // zeros.
  if (!alguno) co_return std::vector<int>(atacantes.size(), 0);
  defensa_atacantes = atacantes;
  defensa_sel.assign(atacantes.size(), 0);
  mode = "defend";
  _prompt_defensa();
  _set_buttons(false, true, true, false);
  _refresh();
  Sonido::play("turn", -4.f);
  co_await defensa_lista.next();
  _soltar_arrastre();
  // The selection is copied before the members are cleared, and the resize guarantees one entry
  // per attacker even if its length changed during the wait.
  std::vector<int> r = defensa_sel;
  r.resize(atacantes.size(), 0);
  defensa_atacantes.clear();
  defensa_sel.clear();
  mode = "idle";
  _set_buttons(false, false, false, false);
  _set_prompt("");
  _refresh();
  co_return r;
}

// A card qualifies if it can face at least one attacker, not necessarily all, and has not been
// placed yet. Outside a defence the attacker list is empty and the answer is false.
bool Main::_puede_defender(int c) const {
  if (!game || contiene(defensa_sel, c)) return false;
  for (int a : defensa_atacantes)
    if (contiene(game->eligible_defenders(human, a), c)) return true;
  return false;
}

void Main::_prompt_defensa() {
  if (!game) return;
  std::string t = tr("¡Te atacan! Arrastra tus cartas a la Zona de Batalla para defender y pulsa LISTO.\n");
  for (std::size_t i = 0; i < defensa_atacantes.size(); ++i) {
    int a = defensa_atacantes[i], d = i < defensa_sel.size() ? defensa_sel[i] : 0;
    if (i) t += " · ";
    t += trf("%s (%d) ← %s", {std::string(game->nombre(a)), game->strength(a),
                              game->valid(d) ? std::string(game->nombre(d)) : tr("sin defensa")});
  }
  _set_prompt(t);
}

// Attackers are asked about in order, and a chosen defender is withdrawn from later questions. If
// card 7 is the only option against two attackers and is used on the first, the second gets no
// dialog and keeps 0.
Task<std::vector<int>> Main::_defender_con_ventanas(engine::Game& g, int p, std::vector<int> atacantes) {
  std::vector<int> r(atacantes.size(), 0), usadas;
  for (std::size_t i = 0; i < atacantes.size(); ++i) {
    int a = atacantes[i];
    std::vector<int> opciones;
    for (int d : g.eligible_defenders(p, a))
      if (!contiene(usadas, d)) opciones.push_back(d);
    if (opciones.empty()) continue;
    std::string etq = ui::escape_bbcode(g.label(a));
    std::vector<int> ealdred;
    for (int d : opciones)
      if (g.card(d).id() == "ealdred") ealdred.push_back(d);
    int elegida = 0;
    // The lesson narrows the choice to that card and offers no button to decline. If it is not
    // among the options, the normal question is asked even in the tutorial.
    if (tutorial && !ealdred.empty()) {
      if (tut_ink)
        co_await tut_ink->reproducir("defender");
      else
        tutor_hint(tr(engine::tutorial::DEFEND_MSG));
      std::string t = trf("%s ataca con Fuerza %d. Defiende con Ealdred.", {etq, g.strength(a)});
      Json v = co_await ask(std::move(t), ealdred, Botones{});
      _tut_ocultar();
      elegida = carta_de_valor(v);
    } else {
      // An attacker without a combat slot, or in any zone other than 1, is described as attacking
      // on the left.
      const engine::CombatSlot* s = g.combat_slot_of(a);
      std::string lado = tr(s && s->zone == 1 ? "derecha" : "izquierda");
      std::string t = trf("%s ataca por la zona %s con Fuerza %d.\n¿Con qué carta defiendes? (sin defensa = 1 de daño "
                          "a tu Vida)",
                          {etq, lado, g.strength(a)});
      Botones b{{tr("No defender"), nullptr}};
      Json v = co_await ask(std::move(t), opciones, std::move(b));
      elegida = carta_de_valor(v);
    }
    // Declining and a released question both give 0, which `contiene` rejects, so the entry stays
    // undefended.
    if (contiene(opciones, elegida)) {
      r[i] = elegida;
      usadas.push_back(elegida);
    }
  }
  co_return r;
}

// True only if each option can be clicked where it lies: on the field, on either side, or in the
// human's own hand. A single card elsewhere, such as in the graveyard, sends the whole question to
// the dialog.
bool Main::_en_mesa(const engine::Game& g, const std::vector<int>& opciones) const {
  for (int c : opciones) {
    bool en_campo = g.is_on_field(c);
    const auto& mano = g.players[std::size_t(human)].hand;
    if (!en_campo && std::find(mano.begin(), mano.end(), c) == mano.end()) return false;
  }
  return true;
}

Task<int> Main::choose_card(engine::Game& g, int, const std::string& prompt, const std::vector<int>& options,
                            bool can_skip, engine::ChoiceKind kind, int source) {
  if (options.empty()) co_return 0;
  // The rules ask in Spanish; a fixed question is shown in the player's language.
  std::string pregunta = tr(prompt);
  // Cards that are merely being shown go to the dialog even when they are on the table, and their
  // way out reads "Cerrar".
  bool ver = kind == engine::ChoiceKind::ver;
  if (!ver && _en_mesa(g, options))
    co_return co_await _elegir_desafio(pregunta, options, can_skip, source, std::string(engine::choice_kind_name(kind)));
  Botones botones;
  if (can_skip) botones.emplace_back(tr(ver ? "Cerrar" : "Omitir"), nullptr);
  Json v = co_await ask(ui::escape_bbcode(pregunta), options, botones);
  int c = carta_de_valor(v);
  // The answer is checked against the options, so the engine receives one of them or 0, also when
  // the question was released.
  co_return contiene(options, c) ? c : 0;
}

Task<int> Main::_elegir_desafio(std::string prompt, std::vector<int> opciones, bool omitible, int fuente,
                                std::string kind) {
  _modo_previo = mode;
  // The copy in this coroutine's frame is the one restored at the end; a nested question could
  // overwrite the member during the wait.
  std::string previo = mode;
  mode = "desafio";
  desafio_opts = opciones;
  desafio_fuente = fuente;
  desafio_omitible = omitible;
  std::string t;
  if (kind == "desafio") {
    std::string quien = game && game->valid(fuente) ? std::string(game->nombre(fuente)) : tr("tu carta");
    t = trf("¡DESAFÍO! Toca la carta rival que batallará con %s.%s",
            {quien, omitible ? tr(" (OMITIR: el rival elige su defensa)") : std::string()});
  } else {
    t = trf("%s\nToca una carta.%s", {prompt, omitible ? tr(" (OMITIR para saltar)") : std::string()});
  }
  _set_prompt(t);
  Sonido::play("turn", -6.f);
  _refresh();
  // Whether the energy line was started is remembered, so it is stopped only in that case. `efx`
  // is tested again afterwards because it may have gone during the wait.
  bool linea = efx && efx->is_inside_tree();
  if (linea) efx->start_energia(fuente, opciones, _centro_avatar());
  int r = co_await desafio_elegido.next();
  if (linea && efx) efx->stop_energia();
  if (!contiene(opciones, r)) r = 0;
  desafio_opts.clear();
  desafio_fuente = 0;
  desafio_omitible = false;
  // The mode is restored only if nobody changed it meanwhile. A previous "desafio" becomes "idle",
  // since its options have just been cleared and it could not be answered.
  if (mode == "desafio") mode = previo == "desafio" ? "idle" : previo;
  _set_prompt("");
  _refresh();
  co_return r;
}

Vec2 Main::_centro_avatar() const {
  if (my_avatar) return my_avatar->global_rect().center();
  return {120, 660};
}

Task<bool> Main::choose_yes_no(engine::Game&, int, const std::string& prompt, int) {
  Botones b{{tr("Sí"), true}, {tr("No"), false}};
  Json v = co_await ask(ui::escape_bbcode(tr(prompt)), {}, std::move(b));
  // Anything but a clear yes is a no, including a released question.
  co_return v.is_boolean() && v.get<bool>();
}

// ---- surrender and the release of an open question ----

void Main::_on_menu_pressed() {
  // A visible dialog blocks the menu because its box is shared: opening the surrender question
  // would wipe the one awaiting an answer. A winner of 0 or more means the match is over.
  if (!game || game->players.empty() || (modal && modal->visible()) || game->winner >= 0) return;
  if (mode != "action" && mode != "select_attack") {
    _set_prompt(tr("Puedes rendirte cuando sea tu turno."));
    return;
  }
  // The lambda captures nothing and takes the screen as a parameter. The closure is destroyed when
  // this function returns, while the coroutine still waits; its parameters live on in its frame.
  auto rendirse = [](Main* m) -> Task<void> {
    std::string previo = m->mode;
    m->mode = "idle";
    Botones b{{tr("Rendirse"), true}, {tr("Seguir jugando"), false}};
    Json v = co_await m->ask(tr("¿Rendirte?\nSi te rindes, la partida cuenta como derrota y la victoria es para tu rival."),
                             {}, std::move(b), false);
    // The match is read again after the wait, since the screen may have dropped it while the
    // question was open.
    engine::Game* g = m->game;
    if (!g) co_return;
    if (v.is_boolean() && v.get<bool>()) {
      m->surrendered = true;
      // In a network match the local result is not set here: the message is sent, the mode
      // restored and the wait unlocked.
      if (m->en_red) {
        if (m->enviar_red) m->enviar_red(Json{{"t", "rendirse"}});
        m->mode = previo;
        m->_red_desbloquear();
        co_return;
      }
      // Seats are 0 and 1, so 1 - human is the rival. The winner is set before the action is
      // finished, so the engine already finds it when it resumes.
      g->winner = 1 - m->human;
      g->log_msg(trf("%s se rinde. ¡%s gana la partida!", {g->pname(m->human), g->pname(1 - m->human)}));
      if (m->tut_panel) m->tut_panel->hide();
      if (m->_tut_capa) m->_tut_capa->visible = false;
      m->_finish_action(engine::Action{});
      co_return;
    }
    m->mode = previo;
    // The clock may have run out while the question was open: the rest of the turn plays itself.
    if (m->auto_turno && m->_turno_cronometrado())
      m->_finish_action(m->_accion_azar());
    else
      m->_refresh();
  };
  // This handler is not a coroutine and cannot wait for the answer, so the task is handed to
  // `modos_` to keep it running.
  modos_.spawn(rendirse(this));
}

// Releases one open question per call with a neutral answer: null, 0, the default action, or the
// defence as placed so far. The dialog is tested first because it can lie over a mode that is also
// waiting. With nothing open it does nothing.
void Main::_liberar_eleccion() {
  if (modal && modal->visible()) {
    choice_made.emit(Json());
  } else if (mode == "desafio") {
    desafio_elegido.emit(0);
  } else if (mode == "action" || mode == "select_attack") {
    _finish_action(engine::Action{});
  } else if (mode == "defend") {
    defensa_lista.emit();
  }
}

}  // namespace match

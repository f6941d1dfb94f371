// The rebuild of the table from the match state: piles, names, portraits, information lines,
// counts, lives, both hands (fanned), both field rows, the zone slots and the domain backdrops;
// then the new card views go to the effects layer. Card views are never reused: each rebuild
// frees the previous ones (at the end of the frame) and makes new ones.
#include <algorithm>
#include <cmath>

#include "engine/mazos.h"
#include "match/dibujo.h"
#include "match/main_screen.h"
#include "platform/core/loop.h"
#include "platform/core/text.h"
#include "player_data/perfil.h"
#include "player_data/ui/perfil_imagenes.h"
#include "ui_kit/paleta.h"
#include "ui_kit/sonido.h"

namespace match {

using platform::tr;
using platform::trf;

namespace {
bool contiene(const std::vector<int>& v, int x) {
  return std::find(v.begin(), v.end(), x) != v.end();
}
}  // namespace

// queue_free only marks the views, so until the frame ends the old children are still in the list
// beside the new ones. Code that walks a row after a rebuild has to skip the marked ones, as
// _abanico does.
void Main::_clear(ui::Node& n) {
  for (auto& ch : n.children()) ch->queue_free();
}

// Runs after the row has been filled, because the positions depend on how many live cards it
// holds. The free function abanico computes a position, pivot and angle per card, and this method
// applies them in child order. It also forces every card to w by h, whatever width the card was
// set up with.
void Main::_abanico(ui::Control& row, float w, float h, float curva) {
  std::vector<ui::Control*> cartas;
  for (auto& ch : row.children())
    if (!ch->is_queued_for_deletion())
      if (auto* c = ch->as_control()) cartas.push_back(c);
  auto pos = abanico(int(cartas.size()), row.size().x, w, h, curva);
  for (std::size_t i = 0; i < cartas.size(); ++i) {
    auto* c = cartas[i];
    c->set_size({w, h});
    c->set_position(pos[i].pos);
    c->pivot = pos[i].pivot;
    // The angles come in degrees and the control takes radians, so 18 degrees becomes about 0.314.
    c->rotation = pos[i].grados * 3.14159265f / 180.f;
  }
}

// Tries font sizes from 18 downwards until the text fits the width. It stops at 12 even if the
// text is still too wide, so a very long name can overflow.
void Main::_nombre_ajustado(ui::Label& l, const std::string& text) {
  l.set_text(text);
  auto f = P::texto();
  int s = 18;
  // A label that has not been laid out yet has width 0, and every text would then shrink to 12.
  // Its minimum width stands in until it has a real one.
  float w = l.size().x > 0 ? l.size().x : l.custom_minimum_size.x;
  while (s > 12 && f->width(text, s) > w) --s;
  l.set_font_size(s);
}

// Tries sizes 12, 11 and 10 with wrapping, and keeps the first that gives at most two lines within
// the label's height. If none fits, the text stays at size 10, unwrapped and cut with an ellipsis.
// Both settings are reset first because an earlier call may have left the label in that fallback
// state.
void Main::_info_ajustada(ui::Label& l, const std::string& text) {
  l.set_text(text);
  l.ellipsis = false;
  l.set_autowrap(true);
  for (int s = 12; s >= 10; --s) {
    l.set_font_size(s);
    if (l.line_count() <= 2 && l.get_minimum_size().y <= l.size().y) return;
  }
  l.set_autowrap(false);
  l.ellipsis = true;
  l.invalidate();
}

// Returns an empty string when there is no game, no deck list, a seat out of range or an unknown
// deck name. Callers pass the result straight to a lookup and handle a card that is not found.
std::string Main::_deck_adalid(int seat) const {
  if (!game || !game->decks || seat < 0 || seat >= int(game->players.size())) return {};
  auto it = game->decks->find(game->players[std::size_t(seat)].deck_name);
  return it == game->decks->end() ? std::string() : it->second.adalid;
}

// Mixes the first two ideals of the deck's adalid half and half, or takes the single one, and
// lightens the result by a quarter. Further ideals are ignored. The default colour covers a
// missing game or database, an unknown adalid and one without ideals.
Color Main::_deck_color(int seat) const {
  Color defecto = hex("#d9c38a");
  if (!game || game->players.empty() || !game->db) return defecto;
  const engine::CardData* a = game->db->find(_deck_adalid(seat));
  if (!a || a->ideales.empty()) return defecto;
  if (a->ideales.size() >= 2)
    return CardView::ideal_color(a->ideales[0]).lerp(CardView::ideal_color(a->ideales[1]), 0.5f).lightened(0.25f);
  return CardView::ideal_color(a->ideales[0]).lightened(0.25f);
}

// Builds one card view, wires its signals and hands it to the parent. The options are taken by
// value, so the changes below stay local to this card. The returned reference is owned by the
// parent and lasts only until that container is cleared and the frame ends.
CardView& Main::_add_card(ui::Control& parent, const engine::CardInst& c, OpcionesCarta o, const std::string& where) {
  // While a challenge is being answered, the offered uids decide highlight, dimming and dragging,
  // overriding what the caller chose. Every card that is not offered is dimmed, in both hands, on
  // the field and in the zones.
  if (mode == "desafio") {
    bool ofrecida = contiene(desafio_opts, c.uid);
    if (where == "hand") {
      o.highlight = ofrecida;
      o.dim = !ofrecida;
      o.drag = false;
      if (ofrecida) o.brillo = hex("#19c3e6").with_alpha(0.95f);
    } else if (where == "field" || where == "zone") {
      o.objetivo = ofrecida;
      o.objetivo_aliado = ofrecida && c.controller == human;
      o.dim = !ofrecida;
      o.highlight = false;
      o.drag = false;
    }
  }
  auto v = std::make_unique<CardView>();
  // The reference is taken before the unique_ptr is moved into the parent. The move transfers
  // ownership but leaves the object where it is, so cv remains valid.
  CardView& cv = *v;
  cv.setup(c, game, o);
  cv.clicked.connect([this](int uid) { _on_card_clicked(uid); });
  cv.drag_pressed.connect([this](int uid, CardView* w) { _on_drag_pressed(uid, w); });
  // The hover handler runs _show_detail first and uses the view afterwards. The weak reference
  // lets it skip the zoom if the view no longer exists by then.
  ui::Weak<CardView> wv(&cv);
  cv.hovered.connect([this, wv](int uid) {
    _show_detail(uid);
    if (auto* w = wv.get()) _zoom_mostrar(uid, w);
  });
  cv.unhovered.connect([this] { _zoom_ocultar(); });
  cv.inspected.connect([this](int uid, CardView* w) { _inspect_card(uid, w); });
  parent.add_child(std::move(v));
  if (!where.empty() && efx) efx->register_view(where, c.uid, cv);
  return cv;
}

// Rebuilds the whole table from the game state and needs both players seated. The order matters
// for the effects layer: its views are cleared first, _add_card registers the new ones as they are
// made, and after_refresh comes once everything is in place.
void Main::_refresh() {
  if (!game || game->players.size() < 2) return;
  ++rebuilds;
  const engine::Game& g = *game;
  const int me = human, op = 1 - human;
  const auto& yo = g.players[std::size_t(me)];
  const auto& el = g.players[std::size_t(op)];
  if (efx) {
    efx->clear_views();
    efx->ciclo_refrescar();
  }
  for (int s = 0; s < 2; ++s)
    if (pile_labels[std::size_t(s)]) pile_labels[std::size_t(s)]->set_text(std::to_string(g.players[std::size_t(s)].deck.size()));

  // A real match or the tutorial shows the profile name, other matches the name in the game state.
  // An empty result falls back to the translated default.
  std::string propio = yo.nombre;
  if (partida_real || tutorial) propio = platform::json::as_str(Perfil::g("nombre"), "Tú");
  if (propio.empty()) propio = tr("Tú");
  _nombre_ajustado(*my_name, propio);
  _nombre_ajustado(*opp_name, el.nombre);
  // Portraits are kept across rebuilds: a texture is looked up only while the slot is empty.
  if (!my_avatar->tex)
    my_avatar->tex = partida_real ? PerfilUI::tex_avatar() : PerfilUI::tex_avatar(_deck_adalid(me));
  if (!opp_avatar->tex) {
    TexturePtr t;
    if (!rival_avatar.empty()) t = PerfilUI::tex_avatar(rival_avatar);
    opp_avatar->tex = t ? t : PerfilUI::tex_avatar(_deck_adalid(op));
  }
  auto adalid_nombre = [&](int s) {
    const engine::CardData* a = g.db ? g.db->find(_deck_adalid(s)) : nullptr;
    return a ? a->nombre : std::string();
  };
  _info_ajustada(*my_info, trf("%s · %s", {Mazos::nombre_visible(yo.deck_name), adalid_nombre(me)}));
  _info_ajustada(*opp_info, trf("%s · %s\nMano %d", {Mazos::nombre_visible(el.deck_name), adalid_nombre(op), int(el.hand.size())}));
  for (int s = 0; s < 2; ++s) {
    const auto& ps = g.players[std::size_t(s)];
    if (grave_btns[std::size_t(s)]) grave_btns[std::size_t(s)]->set_text(trf("Cementerio %d", {int(ps.grave.size())}));
    if (agot_btns[std::size_t(s)]) agot_btns[std::size_t(s)]->set_text(trf("Agotadas %d", {int(ps.exhausted.size())}));
  }
  // Life below zero is shown as 0, while _last_life keeps the raw value for the comparison.
  my_life->set_text(std::to_string(std::max(yo.life, 0)));
  opp_life->set_text(std::to_string(std::max(el.life, 0)));
  // The first rebuild has no earlier values, so nothing flashes. Later, a drop from 20 to 17
  // flashes once, since 17 is stored below and the next rebuild compares 17 with 17. Gains do
  // nothing, and the reactions stop once there is a winner.
  if (_last_life.size() == 2) {
    if (yo.life < _last_life[std::size_t(me)]) {
      _damage_flash(false);
      if (reac && g.winner < 0) reac->evento("humano_dañado");
    }
    if (el.life < _last_life[std::size_t(op)]) {
      _damage_flash(true);
      if (reac && g.winner < 0) reac->evento("ia_dañada");
    }
  }
  _last_life = {g.players[0].life, g.players[1].life};

  // The rival's hand, face down.
  _clear(*opp_hand_row);
  for (int uid : el.hand) {
    OpcionesCarta o;
    o.face_down = true;
    o.w = 70;
    _add_card(*opp_hand_row, g.card(uid), o, "hand");
  }
  _abanico(*opp_hand_row, 70, 98, -18.f);

  // The rival's field.
  _clear(*opp_field_row);
  // The glow on the latest card is tested only during a rebuild, so it lasts until the first
  // rebuild at least six seconds after ultima_t.
  double ahora = double(platform::ticks_ms()) / 1000.0;
  for (int uid : el.field) {
    const engine::CardInst& c = g.card(uid);
    // Cards in combat or standing in zone 0 or 1 are drawn by the zone section further down.
    if (g.in_combat(uid) || c.en_zona == 0 || c.en_zona == 1) continue;
    OpcionesCarta o;
    o.ficha = true;
    if (uid == ultima_carta && ahora - ultima_t < 6.0) o.brillo = hex("#b05cff").with_alpha(0.95f);
    if (mode == "desafio") {
      o.objetivo = contiene(desafio_opts, uid);
      o.dim = !o.objetivo;
    }
    _add_card(*opp_field_row, c, o, "field");
  }

  // The own field.
  _clear(*my_field_row);
  // Two lists: atacantes drives the highlight and is filled only while choosing attackers;
  // arrastrables drives dragging and is also filled in the action mode, so an attack can start
  // with a drag. In the tutorial the second stays empty.
  std::vector<int> atacantes, arrastrables;
  if (mode == "select_attack") atacantes = g.available_attackers(me);
  // The tutorial narrows the choice by card id, not uid, so every available copy of the expected
  // card remains selectable.
  if (tutorial && tut_expect.expect == "attack") {
    std::vector<int> solo;
    for (int uid : atacantes)
      if (g.card(uid).id() == tut_expect.id) solo.push_back(uid);
    atacantes = solo;
  }
  if (!tutorial && (mode == "action" || mode == "select_attack")) arrastrables = g.available_attackers(me);
  for (int uid : yo.field) {
    const engine::CardInst& c = g.card(uid);
    // Cards already assigned to a zone, as attackers or as chosen defenders, leave the row and are
    // drawn in the zone boxes instead.
    if (c.en_zona == 0 || c.en_zona == 1 || attack_zona.count(uid) || contiene(defensa_sel, uid)) continue;
    if (g.in_combat(uid) && mode != "defend") continue;
    OpcionesCarta o;
    o.ficha = true;
    if (mode == "defend") {
      bool puede = _puede_defender(uid);
      o.highlight = puede;
      o.drag = puede;
      o.dim = !puede;
    } else {
      bool elegido = contiene(attack_sel, uid);
      o.highlight = contiene(atacantes, uid) && !elegido;
      o.selected = elegido;
      o.dim = mode == "select_attack" && !contiene(atacantes, uid);
      o.drag = contiene(arrastrables, uid) && !elegido;
    }
    _add_card(*my_field_row, c, o, "field");
  }
  if (efx) {
    efx->poner_huecos(*opp_field_row, op);
    efx->poner_huecos(*my_field_row, me);
  }

  // The own hand.
  _clear(*my_hand_row);
  // Empty outside the action mode, so no hand card is then highlighted or draggable on this
  // account.
  std::vector<int> jugables;
  if (mode == "action") jugables = g.playable_cards(me);
  if (tutorial && !tut_expect.expect.empty())
    std::erase_if(jugables, [this](int uid) { return !_tut_allows_card(uid); });
  // Has to match the widths passed to _abanico below, 142 or 124.
  int ancho = movil ? 142 : 124;
  for (int uid : yo.hand) {
    OpcionesCarta o;
    if (modo_espectador) {
      o.face_down = true;
      o.w = 100;
    } else {
      bool j = contiene(jugables, uid);
      o.highlight = j;
      o.dim = mode == "action" && !j;
      o.lift = true;
      o.w = ancho;
      o.drag = j && !tutorial;
    }
    _add_card(*my_hand_row, g.card(uid), o, "hand");
  }
  if (movil)
    _abanico(*my_hand_row, 142, 198, 24.f);
  else
    _abanico(*my_hand_row, 124, 173, 22.f);

  // The battle zones.
  for (int z = 0; z < 2; ++z) {
    // Index 0 is the rival's side, drawn above, and 1 is the player's own, below. The same order
    // holds for dom_boxes and zone_boxes.
    for (int k = 0; k < 2; ++k) {
      _clear(*dom_boxes[std::size_t(z)][std::size_t(k)]);
      int seat = k == 0 ? op : me;
      int d = g.players[std::size_t(seat)].dominios[std::size_t(z)];
      _dom_fondo(z, k, g.valid(d) ? &g.card(d) : nullptr);
    }
    auto* arriba = zone_boxes[std::size_t(z)][0];
    auto* abajo = zone_boxes[std::size_t(z)][1];
    _clear(*arriba);
    _clear(*abajo);
    // A combat slot with zone -1 belongs to no zone and is shown in zone 0.
    const engine::CombatSlot* slot = nullptr;
    if (g.combat.active)
      for (const auto& s : g.combat)
        if (s.zone == z || (s.zone == -1 && z == 0)) slot = &s;
    auto caja_de = [&](int uid) { return g.card(uid).controller == human ? abajo : arriba; };
    if (slot && g.valid(slot->a)) {
      OpcionesCarta oa;
      oa.ficha = true;
      oa.brillo = hex("#e0392f").with_alpha(0.9f);
      _add_card(*caja_de(slot->a), g.card(slot->a), oa, "zone");
      bool mio = g.card(slot->a).controller == human;
      // defensa_sel runs parallel to defensa_atacantes, so the attacker's index finds its chosen
      // defender. An attacker that is not listed gives the list's size, which fails the bounds
      // check below.
      int i = int(std::find(defensa_atacantes.begin(), defensa_atacantes.end(), slot->a) - defensa_atacantes.begin());
      auto aviso = [&](ui::Control* caja, const std::string& texto, Color col) {
        auto& l = caja->add<ui::Label>(texto);
        l.font = P::texto();
        l.font_size = 12;
        l.color = col;
        // A dark outline keeps the hint readable over a bright Domain backdrop.
        l.outline_size = 3;
        l.outline_color = Color(0, 0, 0, 0.7f);
        l.h_align = ui::HAlign::Center;
        l.v_align = ui::VAlign::Center;
        l.set_custom_minimum_size({104, 104});
      };
      // A defender recorded in the combat wins over one still being chosen. With neither, the
      // defend mode shows the drag hint, and other modes mark the side facing the attacker as
      // undefended.
      if (g.valid(slot->d)) {
        OpcionesCarta od;
        od.ficha = true;
        od.desafiada = slot->forced || slot->zone == -1;
        _add_card(*caja_de(slot->d), g.card(slot->d), od, "zone");
      } else if (mode == "defend" && i < int(defensa_atacantes.size()) && i < int(defensa_sel.size()) &&
                 g.valid(defensa_sel[std::size_t(i)])) {
        OpcionesCarta od;
        od.ficha = true;
        od.selected = true;
        _add_card(*abajo, g.card(defensa_sel[std::size_t(i)]), od, "zone");
      } else if (mode == "defend") {
        aviso(abajo, tr("Arrastra aquí\npara defender"), hex("#7fd2ff"));
      } else {
        aviso(mio ? arriba : abajo, tr("Sin defensa"), hex("#c79bff").with_alpha(0.8f));
      }
    } else {
      for (int seat : {op, me})
        for (int uid : g.players[std::size_t(seat)].field) {
          const engine::CardInst& c = g.card(uid);
          if (c.en_zona != z) continue;
          OpcionesCarta o;
          o.ficha = true;
          o.brillo = seat == op ? hex("#c79bff").with_alpha(0.85f) : hex("#f2b632").with_alpha(0.85f);
          if (seat == op && mode == "desafio") {
            o.objetivo = contiene(desafio_opts, uid);
            o.dim = !o.objetivo;
          }
          if (seat == me && mode == "select_attack") {
            bool elegido = contiene(attack_sel, uid);
            o.highlight = contiene(atacantes, uid) && !elegido;
            o.selected = elegido;
            o.dim = !contiene(atacantes, uid);
          }
          _add_card(seat == op ? *arriba : *abajo, c, o, "zone");
        }
      // Attackers chosen for this zone but not yet in combat. Those already standing in a zone are
      // skipped, because the loop above draws them where they stand.
      for (int uid : attack_sel) {
        auto it = attack_zona.find(uid);
        if (it == attack_zona.end() || it->second != z || !g.valid(uid)) continue;
        if (g.card(uid).en_zona == 0 || g.card(uid).en_zona == 1) continue;
        OpcionesCarta o;
        o.ficha = true;
        o.selected = true;
        o.brillo = hex("#e0392f").with_alpha(0.9f);
        _add_card(*abajo, g.card(uid), o, "zone");
      }
    }
  }
  if (efx) efx->after_refresh();
}

// Gives the button's word, whether it can be pressed, and a hint. The first matching case wins, so
// an open modal window masks every mode. The enabled cases must stay in step with
// _on_listo_pressed, which repeats the same conditions.
EstadoListo Main::_estado_listo() const {
  if (!game || game->players.empty() || game->winner >= 0) return {};
  if (modal && modal->visible()) return {"ELIGE", false, tr("Elige en la ventana")};
  if (mode == "desafio") return {"OMITIR", desafio_omitible, tr("o toca una carta")};
  if (mode == "defend") {
    // Entries of 0 mean no defender for that attacker, so {5, 0} counts as 1.
    int n = 0;
    for (int d : defensa_sel) n += d > 0;
    return {"LISTO", true, n > 0 ? trf("Defender con %d", {n}) : tr("Sin defensa")};
  }
  if (mode == "select_attack") {
    bool ok = btn_confirm && !btn_confirm->disabled;
    return {"LISTO", ok, ok ? tr("Atacar") : tr("Elige atacantes")};
  }
  bool pasar = btn_pass && btn_pass->visible() && !btn_pass->disabled;
  if (mode == "action" && pasar) return {"PASAR", true, tr("No puedes jugar ni atacar")};
  if (mode == "action") return {"TU TURNO", false, tr("Juega o ataca")};
  if (modo_espectador && (game->current == 0 || game->current == 1))
    return {"MIRANDO", false, trf("Turno de %s", {game->pname(game->current)})};
  return {"ESPERA", false, game->current != human ? tr("Turno del rival") : std::string()};
}

// Does nothing when no enabled case applies. The confirm and pass branches go through the handlers
// of those buttons, while the other two emit signals directly.
void Main::_on_listo_pressed() {
  if (!game || (modal && modal->visible())) return;
  if (mode == "desafio" && desafio_omitible) {
    Sonido::play("ui_click");
    // Emits 0 in place of a card uid to decline the challenge.
    desafio_elegido.emit(0);
  } else if (mode == "defend") {
    Sonido::play("ui_click");
    defensa_lista.emit();
  } else if (mode == "select_attack" && btn_confirm && !btn_confirm->disabled) {
    _on_confirm_pressed();
  } else if (mode == "action" && btn_pass && btn_pass->visible() && !btn_pass->disabled) {
    _on_pass_pressed();
  }
}

}  // namespace match

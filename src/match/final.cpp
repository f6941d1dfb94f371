// The end of a match: the result recorded in the profile, the towers and the missions; the end
// screen (the ceremonies layer's, or the table's own plain one while that layer is missing); and
// the red flash of a side that lost life.
#include <algorithm>

#include "engine/mazos.h"
#include "match/dibujo.h"
#include "match/main_screen.h"
#include "platform/core/log.h"
#include "platform/core/text.h"
#include "platform/ui/tree.h"
#include "platform/ui/tween.h"
#include "player_data/cuenta.h"
#include "player_data/misiones.h"
#include "player_data/perfil.h"
#include "player_data/torres.h"
#include "ui_kit/paleta.h"
#include "ui_kit/sonido.h"
#include "ui_kit/ui.h"

namespace match {

using platform::tr;
using platform::trf;
using platform::gfx::StyleBox;
namespace pj = platform::json;

namespace {
// Reports that may outlive the screen (the tower report finishes after the player moved on).
// Never freed: it holds only network waits, which must not be torn down at process exit.
platform::TaskScope& informes() {
  static auto* s = new platform::TaskScope();
  return *s;
}

// Line breaks go only between lines. An empty list gives an empty string, which _final_simple
// takes as "no rewards block".
std::string unir(const std::vector<std::string>& v) {
  std::string r;
  for (const auto& l : v) r += (r.empty() ? "" : "\n") + l;
  return r;
}
}  // namespace

// Gathers the data for the end, records the match, shows one of the two end screens and then waits
// for the player's choice, which it returns. On the plain screen 1 is the main button and 2 is the
// way to the main menu.
Task<int> Main::_end_screen(std::string boton) {
  DatosFinal d;
  // Without a game of two players the texts and numbers keep their defaults and nothing is
  // recorded, but a screen is still shown, so the wait below can be answered.
  if (game && game->players.size() == 2) {
    const auto& yo = game->players[std::size_t(human)];
    const auto& el = game->players[std::size_t(1 - human)];
    d.gano = game->winner == human;
    // A winner of 2 stands for a draw, as the players are 0 and 1. The test for a surrender comes
    // after the win and the draw, so it only picks the text of a defeat.
    d.empate = game->winner == 2;
    d.heroe = _deck_adalid(human);
    if (d.gano)
      d.subtitulo = trf("Tu mazo %s se impuso en Lumarest.", {Mazos::nombre_visible(yo.deck_name)});
    else if (d.empate)
      d.subtitulo = tr("Ningún Ideal logró imponerse.");
    else if (surrendered)
      d.subtitulo = trf("Te rendiste: la victoria es para %s.", {Mazos::nombre_visible(el.deck_name)});
    else
      d.subtitulo = trf("%s te ha vencido. ¡La próxima será tuya!", {Mazos::nombre_visible(el.deck_name)});
    d.rondas = game->round_num;
    // Life can end below zero, for example at -3 after a big hit, and is shown as 0.
    d.vida = std::max(yo.life, 0);
    d.vida_rival = std::max(el.life, 0);
    d.estadisticas = trf("Rondas: %d     Tu Vida: %d     Vida rival: %d", {d.rondas, d.vida, d.vida_rival});
    // Recording happens before the screen is built because its lines are the rewards the screen
    // shows. Each call writes the result to the profile, so it must run once per match.
    if (partida_real) d.premios = _registrar_partida(d.gano, d.empate);
  }
  d.boton = boton;
  d.importar = puede_importar_rival();
  if (cere)
    cere->pantalla_final(d.gano, d.empate, d.heroe, d.subtitulo, d.estadisticas, d.boton, d.premios);
  else
    _final_simple(d);
  int r = co_await end_choice.next();
  co_return r;
}

// Writes the result to the profile, the tower and the missions, in that order, and returns the
// lines to show, one per row. It returns an empty text without two players.
std::string Main::_registrar_partida(bool gano, bool empate) {
  if (!game || game->players.size() < 2) return {};
  const auto& yo = game->players[std::size_t(human)];
  const auto& el = game->players[std::size_t(1 - human)];
  // One word for the outcome, tested in order: a draw first, then a win. A surrender counts only
  // when neither holds.
  std::string clave = empate ? "empate" : gano ? "victoria" : surrendered ? "rendicion" : "derrota";
  int auras = Perfil::registrar_partida(clave, yo.deck_name, el.nombre, el.deck_name, game->round_num,
                                        std::max(yo.life, 0), !torre.empty());
  std::vector<std::string> lineas;
  if (!torre.empty()) {
    for (auto& l : Torres::registrar(torre, gano)) lineas.push_back(l);
    // The round number goes in as a parameter and not as a capture: a coroutine copies its
    // parameters into its own frame, while captures would die with this temporary lambda before
    // the report ends. A surrender sends no report.
    if (clave != "rendicion") informes().spawn([](int rondas) -> Task<void> { co_await Cuenta::reportar_torre(rondas); }(game->round_num));
  }
  // Leaves before the Auras line and the missions. The profile and, in a tower, the tower progress
  // have been updated by now, and the tower's lines are kept in the text.
  if (clave == "rendicion") {
    lineas.push_back(tr("Te rendiste: sin Auras ni avance de misiones"));
    return unir(lineas);
  }
  // Only matches outside a tower show the Auras line. The icon comes as markup, which is why the
  // end screen puts the rewards in a rich text label.
  if (torre.empty()) lineas.push_back(trf("+%d %s", {auras, UI::bb_aura(20)}));
  if (seguimiento) {
    std::string adalid = _deck_adalid(human);
    std::vector<std::string> ideales;
    // An adalid that is not in the card database leaves the list of ideals empty, and the summary
    // is made all the same.
    if (const engine::CardData* a = game->db ? game->db->find(adalid) : nullptr) ideales = a->ideales;
    Json propio = Perfil::mazo_propio(yo.deck_name);
    bool es_propio = propio.is_object() && !propio.empty();
    // Read after registrar_partida, so whatever that call changed in the stats is already in the
    // value.
    int racha = int(pj::get_int(Perfil::g("stats", Json::object()), "racha"));
    Json resumen = seguimiento->resumen(gano, yo.deck_name, ideales, adalid, es_propio, racha);
    // These entries are added for a won tower match only; in other matches the summary does not
    // have them. torre_piso4 is true from floor 4 up.
    if (!torre.empty() && gano) {
      resumen["torre_ganar"] = 1;
      resumen["torre_piso4"] = piso_torre >= 4;
    }
    // The summary must be complete by now, since both mission calls below take it. Each mission
    // returned gives a line such as "2/3", with the completed mark added once the count reaches
    // its goal.
    for (const Json& m : Misiones::registrar(resumen)) {
      int ahora_p = int(pj::get_int(m, "ahora")), n = int(pj::get_int(m, "n"));
      lineas.push_back(trf("Misión %s: %s  %d/%d%s", {tr(Misiones::NOMBRE_DIF(pj::get_str(m, "dif"))),
                                                      tr(pj::get_str(m, "texto")), ahora_p, n,
                                                      ahora_p >= n ? tr("  · ¡Completada!") : std::string()}));
    }
    // An entry with "premio" is a finished collection mission and shows its prize; the others show
    // how far they have got.
    for (const Json& m : Misiones::registrar_coleccion(resumen)) {
      if (m.contains("premio"))
        lineas.push_back(trf("¡Misión de colección completada! Ganaste: %s", {pj::get_str(m, "premio")}));
      else
        lineas.push_back(trf("Colección: %s  %d/%d",
                             {tr(pj::get_str(m, "texto")), int(pj::get_int(m, "ahora")), int(pj::get_int(m, "n"))}));
    }
  }
  return unir(lineas);
}

// Flashes a red frame round the two rows of one side and makes its heart beat. The frame is one
// rectangle that holds both rows; a row that does not exist is skipped, and with neither row there
// is no flash at all.
void Main::_damage_flash(bool rival) {
  std::vector<ui::Control*> filas = rival ? std::vector<ui::Control*>{opp_hand_row, opp_field_row}
                                          : std::vector<ui::Control*>{my_field_row, my_hand_row};
  Rect r;
  bool primero = true;
  for (ui::Control* f : filas) {
    if (!f) continue;
    Rect g = f->global_rect();
    // The first row found sets the rectangle and later ones extend it. Starting from an empty
    // rectangle would pull the frame to the screen's corner at 0, 0.
    if (primero) {
      r = g;
    } else {
      Vec2 a{std::min(r.left(), g.left()), std::min(r.top(), g.top())};
      Vec2 b{std::max(r.right(), g.right()), std::max(r.bottom(), g.bottom())};
      r = {a, b - a};
    }
    primero = false;
  }
  if (primero) return;
  // The frame gets 4 of air and is then cut to the screen, so that its border stays visible for
  // rows at the edge.
  r = r.grown(4).intersection({{0, 0}, size()});
  if (r.empty()) return;
  // Each side has its own slot. A second hit during a flash replaces the panel instead of stacking
  // another one on it, and the weak handle reads as null once the panel is gone.
  ui::Weak<ui::Panel>& vivo = _destellos[rival ? 1 : 0];
  if (auto* viejo = vivo.get()) viejo->queue_free();
  auto& p = add<ui::Panel>();
  vivo = ui::Weak<ui::Panel>(&p);
  p.name = "DestelloDaño";
  // The panel lies over the cards, so it has to let the mouse through or the rows could not be
  // used during the flash.
  p.mouse_filter = ui::MouseFilter::Ignore;
  p.style.bg = Color(0.9f, 0.05f, 0.05f, 0.07f);
  p.style.set_border(7).set_radius(12);
  p.style.border_color = hex("#ff2a2a");
  p.style.shadow_size = 0;
  p.set_rect(r);
  p.z_index = 8;
  auto& marco = p.add<ui::Panel>();
  marco.mouse_filter = ui::MouseFilter::Ignore;
  marco.style.draw_center = false;
  marco.style.set_border(10).set_radius(8);
  marco.style.border_color = Color(1, 0.2f, 0.2f, 0.35f);
  marco.style.shadow_size = 0;
  // Set in by 7, the width of the outer border, so that the softer band starts where the bright
  // one ends.
  marco.set_rect({{7, 7}, r.size - Vec2(14, 14)});
  p.modulate.a = 0;
  auto tw = p.create_tween();
  // Two pulses of 0.12 up and 0.22 down, then 0.35 to fade out: 1.03 seconds in all. The callback
  // that removes the panel is queued last, so it runs after the fade.
  for (int i = 0; i < 2; ++i) {
    tw->tween_property(&p.modulate.a, 1.f, 0.12);
    tw->tween_property(&p.modulate.a, 0.25f, 0.22);
  }
  tw->tween_property(&p.modulate.a, 0.f, 0.35);
  // The weak handle covers the case where a newer flash has already removed this panel.
  ui::Weak<ui::Panel> wp(&p);
  tw->tween_callback([wp] {
    if (auto* x = wp.get()) x->queue_free();
  });
  if (CorazonVida* h = rival ? opp_life_orb : my_life_orb) {
    // The pivot goes to the middle so that the heart grows in place and not from its corner.
    h->pivot = h->size() / 2.f;
    auto th = h->create_tween();
    th->tween_property(&h->scale, Vec2(1.35f, 1.35f), 0.12);
    th->tween_property(&h->scale, Vec2(1, 1), 0.25);
  }
}

// ---- the plain end screen ----

void Main::_final_simple(const DatosFinal& d) {
  // Removes an end screen that is still up before building the new one, so two layers cannot both
  // answer end_choice.
  if (auto* viejo = _final.get()) viejo->queue_free();
  auto& capa = _capa("FinalSimple", 30, Color(0.02f, 0.015f, 0.04f, 0.72f));
  _final = ui::Weak<ui::Control>(&capa);
  auto& centro = capa.add<ui::CenterContainer>();
  centro.set_anchors_preset(ui::Preset::FullRect);
  centro.mouse_filter = ui::MouseFilter::Ignore;
  // One colour tells the result, and the title, the border and the glow of the panel all take it.
  Color tono = d.gano ? P::ORO : d.empate ? P::CREMA : hex("#e0503c");
  auto& panel = centro.add<ui::PanelContainer>();
  panel.style.bg = Color(0.06f, 0.05f, 0.1f, 0.97f);
  panel.style.set_radius(18).set_border(2);
  panel.style.border_color = tono.darkened(0.15f);
  panel.style.shadow_color = tono.with_alpha(0.25f);
  panel.style.shadow_size = 30;
  panel.style.content_left = panel.style.content_right = 40;
  panel.style.content_top = 28;
  panel.style.content_bottom = 30;
  panel.set_custom_minimum_size({720, 0});
  auto& col = panel.add<ui::VBoxContainer>();
  col.separation = 14;
  auto etiqueta = [&](const std::string& t, const platform::gfx::FontPtr& f, int tam, Color c) -> ui::Label& {
    auto& l = col.add<ui::Label>(t);
    l.font = f;
    l.font_size = tam;
    l.color = c;
    l.h_align = ui::HAlign::Center;
    l.autowrap = true;
    l.outline_size = 4;
    l.outline_color = Color(0, 0, 0, 0.7f);
    return l;
  };
  etiqueta(d.gano ? tr("VICTORIA") : d.empate ? tr("EMPATE") : tr("DERROTA"), P::titulo_para(58), 58, tono);
  etiqueta(d.subtitulo, P::texto(), 19, P::CREMA);
  // With a game the three figures get a plate each. Without one there are no figures to trust to a
  // plate, so the plain statistics text takes their place.
  if (game) {
    auto& placas = col.add<ui::HBoxContainer>();
    placas.alignment = ui::Alignment::Center;
    placas.separation = 18;
    for (auto [t, n] : {std::pair{tr("Rondas"), d.rondas}, std::pair{tr("Tu Vida"), d.vida},
                        std::pair{tr("Vida rival"), d.vida_rival}}) {
      auto& pl = placas.add<ui::PanelContainer>();
      pl.style.bg = Color(0.12f, 0.1f, 0.18f, 0.95f);
      pl.style.set_radius(10).set_border(1);
      pl.style.border_color = P::ORO_MEDIO;
      pl.style.shadow_size = 0;
      pl.style.content_left = pl.style.content_right = 18;
      pl.style.content_top = pl.style.content_bottom = 8;
      pl.set_custom_minimum_size({150, 0});
      auto& c = pl.add<ui::VBoxContainer>();
      c.separation = 2;
      auto& num = c.add<ui::Label>(std::to_string(n));
      num.font = P::numero();
      num.font_size = 30;
      num.color = P::ORO;
      num.h_align = ui::HAlign::Center;
      auto& nom = c.add<ui::Label>(t);
      nom.font = P::titulo_chico();
      nom.font_size = 12;
      nom.color = P::CREMA.with_alpha(0.75f);
      nom.h_align = ui::HAlign::Center;
    }
  } else {
    etiqueta(d.estadisticas, P::texto(), 16, P::CREMA);
  }
  // A text of blanks alone counts as empty, which keeps an empty label from adding a gap to the
  // column.
  if (!platform::trim(d.premios).empty()) {
    auto& premios = col.add<ui::RichTextLabel>(d.premios);
    premios.name = "Premios";
    premios.fit_content = true;
    premios.scroll_active = false;
    premios.h_align = ui::HAlign::Center;
    premios.font = P::texto();
    premios.font_size = 17;
    premios.default_color = hex("#e8e2d0");
    premios.set_custom_minimum_size({640, 0});
  }
  auto& fila = col.add<ui::HBoxContainer>();
  fila.alignment = ui::Alignment::Center;
  fila.separation = 14;
  // Buttons join the row in the order of the calls, left to right. The row is added to the column
  // before the import note, so the note appears below it.
  auto boton = [&](const std::string& t, bool primario) -> ui::Button& {
    auto& b = _boton_dialogo(fila, t, primario);
    b.set_custom_minimum_size({primario ? 220.f : 190.f, 50});
    return b;
  };
  // The emitted number is what _end_screen is waiting for and returns; the menu button below sends
  // 2.
  boton(d.boton, true).pressed.connect([this] {
    Sonido::play("ui_click");
    end_choice.emit(1);
  });
  if (d.importar) {
    auto& imp = boton(tr("Importar mazo rival"), false);
    imp.tooltip = tr("Copia el mazo de tu rival en «Mis mazos».");
    auto& nota = col.add<ui::Label>();
    nota.font = P::texto();
    nota.font_size = 17;
    nota.color = hex("#7be08f");
    nota.outline_size = 5;
    nota.outline_color = Color(0, 0, 0, 0.9f);
    nota.h_align = ui::HAlign::Center;
    nota.autowrap = true;
    nota.hide();
    // The handler runs after this function has returned, so it captures plain pointers to the two
    // controls. They belong to the layer, as does the button that calls it.
    ui::Button* pi = &imp;
    ui::Label* pn = &nota;
    imp.pressed.connect([this, pi, pn] {
      Sonido::play("chime");
      std::string msg = importar_mazo_rival();
      pn->set_text(msg);
      pn->show();
      // The message is shown either way. Success turns the button off so the deck is not imported
      // twice; after a failure it stays active and the player can try again.
      if (mazo_importado) {
        pi->set_text(tr("Mazo importado ✓"));
        pi->font_disabled_color = hex("#7be08f");
        pi->set_disabled(true);
      } else {
        pn->color = hex("#ff8a7a");
      }
    });
  }
  boton(tr("Menú principal"), false).pressed.connect([this] {
    Sonido::play("ui_click");
    end_choice.emit(2);
  });
  // The layer starts invisible and fades in over 0.3 seconds.
  capa.modulate.a = 0;
  capa.create_tween()->tween_property(&capa.modulate.a, 1.f, 0.3);
}

}  // namespace match

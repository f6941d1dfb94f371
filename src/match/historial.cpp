// What the table tells besides itself: the reaction to the match's events, the history strip of
// the last plays, the clash pictures in the drawer's log, the mini log, the effect notices drawn
// from log lines, the full card description, the graveyard overlay, and the import of the
// rival's deck after the match.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/glosario.h"
#include "engine/mazos.h"
#include "match/dibujo.h"
#include "match/main_screen.h"
#include "match/nombre_propio.h"
#include "platform/core/text.h"
#include "platform/ui/tree.h"
#include "platform/ui/tween.h"
#include "player_data/perfil.h"
#include "ui_kit/paleta.h"
#include "ui_kit/sonido.h"

namespace match {

using platform::fmt;
using platform::tr;
using platform::trf;

namespace {

// The order of the tests decides: a Dominio wins over an Adalid, and both win over Élite. The
// result is a Spanish key, which the callers here pass through tr before showing it.
std::string tipo_de(const engine::CardInst& c) {
  return c.is_dominio() ? "Dominio" : c.is_adalid() ? "Adalid" : c.elite ? "Élite" : "Básica";
}

std::string hex6(Color c) {
  // Clamping keeps each channel within two hex digits, so six digits and the closing null fit in
  // t. A channel of 0.5 gives 127.5, rounds to 128 and prints as "80"; alpha is dropped.
  auto b = [](float v) { return int(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
  char t[8];
  std::snprintf(t, sizeof t, "%02x%02x%02x", b(c.r), b(c.g), b(c.b));
  return t;
}

// Whether `linea` is the rules' line `es` in the player's language, whatever its values: the
// fixed parts between the values stand in it in order, the first at its start, the last at its end.
bool de_plantilla(std::string_view linea, const char* es) {
  // The template is translated first, so the test follows the player's language. "Turno de %s."
  // splits into "Turno de " and "."; "Turno de Ana." then leaves three characters for the value
  // and matches.
  std::string p = tr(es);
  std::vector<std::string_view> partes;
  std::size_t desde = 0;
  // A % and the one character after it count as a value, hence the steps of 2. A lone % at the
  // very end stays part of the fixed text.
  for (std::size_t i = p.find('%'); i != std::string::npos && i + 1 < p.size(); i = p.find('%', i + 2)) {
    partes.push_back(std::string_view(p).substr(desde, i - desde));
    desde = i + 2;
  }
  // The text after the last value is kept even when empty, so a template of n values gives n + 1
  // parts. An empty first or last part matches any start or end.
  partes.push_back(std::string_view(p).substr(std::min(desde, p.size())));
  if (partes.size() == 1) return linea == p;
  const std::string_view ini = partes.front(), fin = partes.back();
  // The size test comes first so that the start and the end cannot share characters of a short
  // line, and so that the second substr cannot begin before the line does.
  if (linea.size() < ini.size() + fin.size() || linea.substr(0, ini.size()) != ini ||
      linea.substr(linea.size() - fin.size()) != fin)
    return false;
  // The middle parts are searched between the fixed start and end. For "Batalla: Lobo (3) vs Oso
  // (2)", pos goes 9, 15, 21, 26 and tope is 27, which leaves the "2" as the last value.
  std::size_t pos = ini.size(), tope = linea.size() - fin.size();
  for (std::size_t k = 1; k + 1 < partes.size(); ++k) {
    std::size_t j = linea.substr(0, tope).find(partes[k], pos + 1);  // a value is never empty
    if (j == std::string_view::npos) return false;
    pos = j + partes[k].size();
  }
  // The last value needs at least one character too, so pos equal to tope is no match.
  return pos < tope;
}

}  // namespace

// The colour of a log line, from the rules' line it is: rounds, battles, lost Life and turns.
std::string Main::_color_de_linea(const std::string& t) {
  // The first template that matches gives the colour, and a line that matches none gets the pale
  // default. The line must come in as the rules wrote it, before _second_person rewords it.
  return de_plantilla(t, "— Ronda %d · %s —")                       ? "#ffd75e"
         : de_plantilla(t, "Batalla: %s (%d) vs %s (%d)")           ? "#ff9a7a"
         : de_plantilla(t, "%s pierde %d de Vida (%s). Vida: %d") ||
                 de_plantilla(t, "%s hace Mulligan (pierde 1 de Vida).") ? "#ff6b6b"
         : de_plantilla(t, "Turno de %s.")                          ? "#9fd3ff"
                                                                    : "#e8e2d0";
}

// ---- log lines ----

void Main::_on_log(const std::string& linea) {
  // The colour, the tutorial triggers and the dice test read this line as it came; visto, its
  // reworded form, goes to the log and the mini log.
  const std::string& t = linea;
  std::string color = _color_de_linea(t);
  if (tutorial) {
    for (std::size_t i = 0; i < tut_notes.size(); ++i) {
      // tut_notas_dadas may be shorter than tut_notes until the first note is given, so a missing
      // entry counts as not given. Each note is queued once, and one line may queue several.
      if (i < tut_notas_dadas.size() && tut_notas_dadas[i]) continue;
      const auto& [disparo, texto] = tut_notes[i];
      if (!engine::tutorial::dispara(t, disparo)) continue;
      // tut_pending holds two kinds of text: with tut_ink, the entry that NUDOS_NOTAS pairs with
      // the trigger, and otherwise the translated note itself. Whatever reads the queue has to go
      // by the same flag.
      if (tut_ink) {
        std::string nudo;
        for (const auto& [d, n] : engine::tutorial::NUDOS_NOTAS)
          if (d == disparo) nudo = n;
        tut_pending.push_back(nudo);
      } else {
        tut_pending.push_back(tr(texto));
      }
      if (tut_notas_dadas.size() < tut_notes.size()) tut_notas_dadas.resize(tut_notes.size(), false);
      tut_notas_dadas[i] = true;
    }
  }
  std::string visto = _second_person(t);
  // Log lines carry player and card names: they go into rich text exactly as written.
  if (log_text) log_text->append_text(fmt("[color=%s]%s[/color]\n", {color, ui::escape_bbcode(visto)}));
  // The dice stay out of the mini log in every language.
  if (!de_plantilla(t, "Dado: %s lanza el dado%s: sale %d.")) _mini_log_agregar(visto, color);
  // This gets the unreworded line because the card's name is looked up in it; _aviso_desde_log
  // rewords the rest by itself.
  _aviso_desde_log(t);
}

void Main::_mini_log_agregar(const std::string& texto, const std::string& color) {
  std::string t = platform::trim(texto);
  if (!mini_log || t.empty() || t.rfind("Dado:", 0) == 0) return;
  auto& l = mini_log->add<ui::Label>(t);
  l.font = P::texto();
  l.font_size = 13;
  l.color = hex(color).lightened(0.15f);
  l.outline_color = Color(0, 0, 0, 0.8f);
  l.outline_size = 3;
  l.autowrap = true;
  l.max_lines = 2;
  l.ellipsis = true;
  l.mouse_filter = ui::MouseFilter::Ignore;
  l.set_custom_minimum_size({184, 0});
  // Children already queued for deletion are still in the list, so they are left out of both the
  // limit and the fading below.
  std::vector<ui::Control*> vivas;
  for (auto& ch : mini_log->children())
    if (!ch->is_queued_for_deletion())
      if (auto* c = ch->as_control()) vivas.push_back(c);
  // Lines go from the front, the oldest first. Each one also leaves vivas, so that the fading loop
  // does not touch a removed label.
  while (vivas.size() > std::size_t(MINI_LOG_MAX)) {
    mini_log->remove_child(vivas.front());
    vivas.erase(vivas.begin());
  }
  std::size_t n = vivas.size();
  // The older the line, the fainter: with four lines the alphas are 0.7, 0.8, 0.9 and 1.
  for (std::size_t i = 0; i < n; ++i) vivas[i]->self_modulate.a = 0.6f + 0.4f * float(i + 1) / float(n);
  if (mini_log_sep) mini_log_sep->show();
  if (mini_log_tit) mini_log_tit->show();
  // The entrance fades modulate while the ageing above sets self_modulate, so the two do not
  // overwrite each other.
  l.modulate.a = 0;
  l.create_tween()->tween_property(&l.modulate.a, 1.f, 0.25);
}

void Main::_aviso_desde_log(const std::string& linea) {
  if (!efx || !game || game->players.size() < 2 || anim_speed <= 0.01) return;
  // The text before the first ": " is taken as the name of the card that acts. From "Lobo: Oso
  // gana 2", fuente is Lobo, the text is "Oso gana 2" and Oso, if on a field, is a target.
  std::size_t i = linea.find(": ");
  // The limit of 40 counts characters, not bytes, so accented names are not cut short. A longer
  // beginning is taken for a sentence rather than a name.
  if (i == std::string::npos || i == 0 || platform::utf8_length(linea.substr(0, i)) > 40) return;
  std::string nombre = linea.substr(0, i);
  // Zero stands for no card found. The loops do not stop at a match, so with a shared name the
  // later one stays: seat 1 over seat 0 and, within a seat, a dominio over a card on the field.
  int fuente = 0;
  for (int s = 0; s < 2; ++s) {
    const auto& ps = game->players[std::size_t(s)];
    for (int c : ps.field)
      if (game->nombre(c) == nombre) fuente = c;
    for (int c : ps.dominios)
      if (game->valid(c) && game->nombre(c) == nombre) fuente = c;
  }
  if (!fuente) return;
  std::string texto = _second_person(linea.substr(i + 2));
  // Targets are found by looking for their names in the reworded text, on both fields but not
  // among the dominios. Two cards with the same name are both included.
  std::vector<int> objetivos;
  for (int s = 0; s < 2; ++s)
    for (int c : game->players[std::size_t(s)].field)
      if (c != fuente && texto.find(std::string(game->nombre(c))) != std::string::npos) objetivos.push_back(c);
  efx->aviso_efecto(fuente, texto, objetivos);
}

// ---- events ----

void Main::_on_evento(const engine::Event& e) {
  if (!game) return;
  engine::Game& g = *game;
  auto nombre = [&](int c) { return std::string(g.nombre(c)); };
  using T = engine::EventType;
  // Events that name cards check them with valid before using them. The rows sent to the strip are
  // arrays in which a string is an icon and an object is a card, with "caida" telling whether it
  // fell.
  switch (e.type) {
    case T::habilidad:
      if (efx && g.valid(e.c)) efx->habilidad(e.c, e.tipo);
      break;
    case T::salvada:
      if (efx && g.valid(e.c) && g.valid(e.f)) efx->escudo(e.c, e.f);
      break;
    case T::intercambio:
      if (efx && e.p >= 0) efx->intercambio_mazo(e.p);
      break;
    case T::sacrificio:
      if (g.valid(e.c)) Sonido::voz_carta(g.card(e.c).id(), "cae");
      break;
    case T::choque:
      if (g.valid(e.a) && g.valid(e.d)) {
        _log_choque(e);
        _historial_fila(e.p, Json::array({Json{{"carta", e.a}, {"caida", e.a_cae}}, "espadas",
                                          Json{{"carta", e.d}, {"caida", e.d_cae}}}),
                        _texto_choque(e));
      }
      break;
    case T::golpe:
      // e.p is the seat that struck, so the human's blow lands on "tu rival" and the other seat's
      // on "ti".
      if (g.valid(e.c) && e.p >= 0)
        _historial_fila(e.p, Json::array({Json{{"carta", e.c}, {"caida", false}}, "golpe"}),
                        trf("%s golpeó directo a %s: −1 de Vida", {nombre(e.c), e.p == human ? tr("tu rival") : tr("ti")}));
      break;
    case T::ciega:
      if (g.valid(e.c))
        _historial_fila(e.p, Json::array({Json{{"carta", e.c}, {"caida", false}}, "ojo"}), trf("%s quedó Ciega", {nombre(e.c)}));
      break;
    case T::derrota:
      if (!g.valid(e.c)) break;
      Sonido::voz_carta(g.card(e.c).id(), "cae");
      // A defeat in battle adds no row here, because the row of the clash already marks who fell.
      if (!e.batalla)
        _historial_fila(e.p, Json::array({Json{{"carta", e.c}, {"caida", true}}, "calavera"}),
                        trf("%s fue derrotada por un efecto", {nombre(e.c)}));
      break;
    case T::jugar:
      if (!g.valid(e.c)) break;
      if (!g.card(e.c).is_dominio()) Sonido::voz_carta(g.card(e.c).id(), "entra");
      _historial_agregar(e.c, e.p);
      // The last card played is remembered only for the rival, whose seat is 1 - human in a match
      // of two seats.
      if (e.p == 1 - human) {
        ultima_carta = e.c;
        ultima_t = ahora();
      }
      break;
    default:
      break;
  }
}

// ---- the history strip ----

void Main::_historial_agregar(int c, int seat) {
  if (!game || !game->valid(c) || seat < 0 || seat >= int(game->players.size())) return;
  const engine::CardInst& k = game->card(c);
  std::string tipo = tr(tipo_de(k));
  std::string t = seat == human ? trf("Jugaste %s (%s)", {std::string(k.nombre()), tipo})
                                : trf("%s jugó %s (%s)", {game->pname(seat), std::string(k.nombre()), tipo});
  _historial_fila(seat, Json::array({Json{{"carta", c}, {"caida", false}}}), t);
}

void Main::_historial_fila(int, const Json& partes, const std::string& texto) {
  if (!historial_mini || !game) return;
  auto fila = std::make_unique<ui::HBoxContainer>();
  fila->separation = 2;
  fila->alignment = ui::Alignment::Begin;
  fila->mouse_filter = ui::MouseFilter::Ignore;
  // The parts are drawn in order, left to right. A card the game does not know is skipped, while
  // the rest of the row is still built.
  for (const Json& p : partes) {
    if (p.is_string()) {
      auto& ic = fila->add<IconoHist>(p.get<std::string>());
      ic.set_custom_minimum_size({26, 46});
      ic.tooltip = texto;
      continue;
    }
    int uid = carta_de_valor(p);
    if (!game->valid(uid)) continue;
    const engine::CardInst& c = game->card(uid);
    auto& b = fila->add<ui::Button>();
    b.flat = true;
    b.focus_mode = ui::FocusMode::None;
    b.cursor = ui::CursorShape::Hand;
    b.tooltip = texto;
    b.set_custom_minimum_size({46, 46});
    auto& m = b.add<Medallon>();
    m.set_rect({{0, 0}, {46, 46}});
    m.tex = CardView::art_texture(c, game);
    // The border follows who controls the card when the row is built, not the seat the caller
    // passed, and it is not updated afterwards.
    m.borde = c.controller == human ? P::CIAN : hex("#e0503c");
    m.caida = platform::json::get_bool(p, "caida");
    ui::Button* pb = &b;
    // The handlers keep the card's uid rather than the reference c, and pb points to the same
    // button whose signals hold them.
    b.mouse_entered.connect([this, uid, pb] { _zoom_mostrar(uid, pb); });
    b.mouse_exited.connect([this] { _zoom_ocultar(); });
    b.pressed.connect([this, uid, pb] { _inspeccionar(uid, pb); });
  }
  // The plain pointer is taken before the move, since fila is empty once the strip owns the row.
  ui::HBoxContainer* f = fila.get();
  // New rows enter at index 0, which is why the trimming below removes from index 5 on: those are
  // the oldest.
  historial_mini->add_child(std::move(fila), 0);
  f->modulate = Color(2.2f, 2.2f, 2.2f, 0);
  auto tw = f->create_tween();
  tw->tween_property(&f->modulate, Color(2.2f, 2.2f, 2.2f, 1), 0.18);
  tw->tween_property(&f->modulate, Color(1, 1, 1, 1), 0.35);
  std::vector<ui::Node*> vivas;
  for (auto& ch : historial_mini->children())
    if (!ch->is_queued_for_deletion()) vivas.push_back(ch.get());
  for (std::size_t i = 5; i < vivas.size(); ++i) vivas[i]->queue_free();
}

std::string Main::_texto_choque(const engine::Event& d) const {
  std::string a = std::string(game->nombre(d.a)), b = std::string(game->nombre(d.d));
  std::string t = trf("%s atacó a %s", {a, b});
  // When neither card fell, the sentence stays as "A atacó a B" with no ending.
  if (d.a_cae && d.d_cae)
    t += tr(": ambas cayeron");
  else if (d.d_cae)
    t += trf(": ganó %s", {a});
  else if (d.a_cae)
    t += trf(": ganó %s", {b});
  return t;
}

void Main::_log_choque(const engine::Event& d) {
  if (!log_text || !game) return;
  auto imagen = [&](int uid, bool cae) -> std::string {
    // A card without a picture key leaves its side blank, and the swords are still written. A
    // fallen card's picture is wrapped in a dark colour.
    std::string clave = CardView::clave_de(CardView::art_texture(game->card(uid), game));
    if (clave.empty()) return {};
    std::string img = "[img=34x48]assets/cards/" + clave + ".webp[/img]";
    return cae ? "[color=#736666]" + img + "[/color]" : img;
  };
  log_text->append_text(imagen(d.a, d.a_cae) + " [img=26x26]assets/ui/espadas.png[/img] " + imagen(d.d, d.d_cae) + "\n");
}

// ---- the card description ----

std::string Main::_detail_text(const engine::CardInst& c) const {
  std::string t = fmt("[b][font_size=18]%s[/font_size][/b]\n", {ui::escape_bbcode(c.nombre())});
  // c.data may be null, so each part that needs it is guarded. A clase of "-" counts as having
  // none.
  std::string clase = c.data ? c.data->clase : std::string();
  t += fmt("%s · %s%s\n", {tr(tipo_de(c)), tr(c.lugar()),
                           clase.empty() || clase == "-" ? std::string() : " · " + tr(clase)});
  if (c.data && !c.data->ideales.empty()) {
    std::string ids;
    for (const auto& i : c.data->ideales)
      ids += (ids.empty() ? "" : ", ") + fmt("[color=#%s]%s[/color]", {hex6(CardView::ideal_color(i)), tr(i)});
    t += trf("Ideal: %s\n", {ids});
  }
  if (!c.is_dominio()) {
    // The present strength can be asked only for a card of the running game; any other card shows
    // its base value in both places.
    int f = game && game->valid(c.uid) ? game->strength(c.uid) : c.base;
    t += trf("Fuerza: [b]%d[/b] (base %d)\n", {f, c.base});
  }
  // Two lists are kept on purpose: kws has the untranslated names that Glosario::bbcode receives,
  // and lista the translated ones the player reads.
  std::vector<std::string> kws;
  std::string lista;
  for (engine::Kw k : c.keywords()) {
    kws.emplace_back(engine::kw_name(k));
    lista += (lista.empty() ? "" : ", ") + tr(engine::kw_name(k));
  }
  if (!lista.empty()) t += "[color=#ff9a2e]" + trf("Habilidades: %s", {lista}) + "[/color]\n";
  if (c.data) {
    for (const auto& e : c.data->efectos) {
      // The brackets are written as [lb] and [rb] so that the rich text shows them instead of
      // reading the type as a tag.
      std::string tipo = e.tipo_text.empty() ? std::string("•") : "[lb]" + e.tipo_text + "[rb]";
      t += fmt("\n[color=#9fb4d8]%s[/color] %s", {tipo, tr(e.texto)});
    }
    // Only a unit that is not Élite, but whose data has an Élite version, gets this hint, and the
    // ability named is that of its first effect.
    if (c.is_unit() && !c.elite && c.data->elite && !c.data->efectos.empty() && !c.data->efectos[0].habilidad.empty())
      t += "\n\n[i][color=#888]" + trf("La versión Élite gana %s.", {tr(c.data->efectos[0].habilidad)}) + "[/color][/i]";
    t += Glosario::bbcode(c.data->raw, kws);
  }
  return t;
}

// ---- the graveyard and exhausted cards ----

void Main::_show_grave(int seat, bool agotadas) {
  if (!game || seat < 0 || seat >= int(game->players.size())) return;
  // The previous overlay is discarded before grave_ov points to the new one, so asking again
  // replaces it instead of stacking a second.
  if (auto* viejo = grave_ov.get()) viejo->queue_free();
  const auto& ps = game->players[std::size_t(seat)];
  const std::vector<int>& lista = agotadas ? ps.exhausted : ps.grave;
  int n = int(lista.size());
  auto& capa = _capa("Cementerio", 6, Color(0, 0, 0, 0.55f));
  grave_ov = ui::Weak<ui::Control>(&capa);
  // The handler holds a weak reference, so a click that comes when the overlay is already gone
  // does nothing.
  ui::Weak<ui::Control> wc(&capa);
  capa.child(0)->as_control()->gui_event.connect([wc](const ui::InputEvent& ev) {
    if (ev.type == ui::InputEvent::Type::MouseButton && ev.pressed)
      if (auto* c = wc.get()) {
        ev.accept();
        c->queue_free();
      }
  });
  auto& centro = capa.add<ui::CenterContainer>();
  centro.set_anchors_preset(ui::Preset::FullRect);
  // This container covers the whole window above child 0. Ignoring the mouse lets clicks outside
  // the panel reach the handler that closes the overlay.
  centro.mouse_filter = ui::MouseFilter::Ignore;
  auto& panel = centro.add<ui::PanelContainer>();
  panel.style.bg = hex("#241f33");
  panel.style.set_radius(14).set_border(2);
  panel.style.border_color = hex("#b8963e");
  panel.style.set_content_margin(18);
  auto& col = panel.add<ui::VBoxContainer>();
  col.separation = 10;
  std::string titulo = seat == human ? trf(agotadas ? "Tus cartas agotadas (%d)" : "Tu Cementerio (%d)", {n})
                                     : trf(agotadas ? "Cartas agotadas de %s (%d)" : "Cementerio de %s (%d)",
                                           {game->pname(seat), n});
  auto& tit = col.add<ui::Label>(titulo);
  tit.font = P::titulo_para(22);
  tit.font_size = 22;
  tit.color = P::ORO;
  tit.h_align = ui::HAlign::Center;
  if (lista.empty()) {
    auto& v = col.add<ui::Label>(tr(agotadas ? "Ninguna carta agotada" : "Vacío"));
    v.font = P::texto();
    v.font_size = 16;
    v.color = P::CREMA;
    v.h_align = ui::HAlign::Center;
    v.v_align = ui::VAlign::Center;
    v.set_custom_minimum_size({420, 60});
  } else {
    auto& sc = col.add<ui::ScrollContainer>();
    sc.name = "Lista";
    // Each card takes 128 across, 120 plus the gap of 8, with at most seven columns and two rows
    // in sight. Three cards give 404 by 182 and ten give 916 by 364; twenty need three rows and
    // scroll.
    sc.set_custom_minimum_size({float(std::min(n, 7) * 128 + 20), float(std::min(2, (n + 6) / 7) * 182)});
    auto& flujo = sc.add<ui::FlowContainer>();
    flujo.h_separation = flujo.v_separation = 8;
    flujo.alignment = ui::Alignment::Center;
    flujo.size_flags_h = ui::SIZE_EXPAND_FILL;
    // The views are built once from the list as it stands now, so a card that arrives later shows
    // only when the overlay is opened again.
    for (int uid : lista) {
      OpcionesCarta o;
      o.w = 120;
      auto v = std::make_unique<CardView>();
      v->setup(game->card(uid), game, o);
      v->inspected.connect([this](int u, CardView* w) { _inspect_card(u, w); });
      flujo.add_child(std::move(v));
    }
  }
  auto& nota = col.add<ui::Label>(tr("Clic derecho en una carta para verla en grande · clic fuera para cerrar"));
  nota.font = P::texto();
  nota.font_size = 12;
  nota.color = Color(1, 1, 1, 0.55f);
  nota.h_align = ui::HAlign::Center;
}

// ---- the rival's deck after the match ----

bool Main::puede_importar_rival() {
  return partida_real && mazo_rival.is_object() && !mazo_rival.empty();
}

std::string Main::importar_mazo_rival() {
  // The flag is cleared first, so an early return or a failed save cannot leave the success of an
  // earlier import. An empty answer means there was no deck to import.
  mazo_importado = false;
  if (!mazo_rival.is_object() || mazo_rival.empty()) return {};
  Json copia = mazo_rival;
  std::string base = platform::json::get_str(copia, "nombre", "Mazo importado");
  const std::string ia = " (IA)";
  // Repeated endings are all removed: "Lobos (IA) (IA)" becomes "Lobos". A name made of nothing
  // else ends up empty and takes the default below.
  while (base.size() >= ia.size() && base.compare(base.size() - ia.size(), ia.size(), ia) == 0)
    base.erase(base.size() - ia.size());
  if (base.empty()) base = "Mazo importado";
  // A name is taken when the profile has a deck under it or when it is one of the two fixed names,
  // which are refused even if the profile has no such deck.
  auto ocupado = [](const std::string& n) {
    Json m = Perfil::mazo_propio(n);
    return (m.is_object() && !m.empty()) || n == "Alba" || n == "Crepúsculo";
  };
  std::string nombre = base;
  // Numbering starts at 2: "Alba (IA)" is cut to "Alba", which is taken, so "Alba 2" is tried,
  // then "Alba 3". Only the copy is renamed, and importing the same rival again gives the next
  // free number.
  for (int i = 2; ocupado(nombre); ++i) nombre = fmt("%s %d", {base, i});
  copia["nombre"] = nombre;
  // The deck is kept only when it reached the disk: a failed save leaves the profile as it was.
  mazo_importado = Perfil::transaccion([&] { Perfil::guardar_mazo(copia); });
  if (!mazo_importado) return trf("No se pudo guardar el mazo «%s». Vuelve a intentarlo.", {nombre});
  // Missing cards do not stop the import. They are counted after the save and change only the
  // message.
  std::size_t faltan = Mazos::faltantes(copia).size();
  if (faltan == 0) return trf("Mazo «%s» guardado en Mis mazos.", {nombre});
  return trf("Mazo «%s» guardado. Te faltan %d cartas: se ven en gris y podrás jugarlo cuando las tengas.",
             {nombre, int(faltan)});
}

}  // namespace match

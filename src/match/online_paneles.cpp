// The online client's result panels (ranked ladder, weekend challenge) and the spectator's bar,
// counter and end.
#include <algorithm>

#include "match/entrega.h"
#include "match/main_screen.h"
#include "match/online.h"
#include "platform/core/text.h"
#include "platform/ui/tree.h"
#include "platform/ui/tween.h"
#include "player_data/clasificatoria.h"
#include "ui_kit/insignia.h"
#include "ui_kit/paleta.h"
#include "ui_kit/sonido.h"
#include "ui_kit/ui.h"

namespace match {

namespace json = platform::json;
using platform::tr;
using platform::trf;
using platform::gfx::Color;
using platform::gfx::Vec2;

namespace {
const Color ROJO = Color::rgb8(0xff, 0x8a, 0x7a);
const Color VERDE = Color::rgb8(0x7f, 0xe0, 0x8a);
// The spectator's bar and counter use layers 30 and 29, so the panels lie above both.
constexpr int CAPA_PANELES = 60;

// Gives `def` when `Estado::entero` yields no value for the field, so the panels still have a
// number to show from a partial record.
int entero(const Json& d, const char* k, int def) {
  auto v = red::Estado::entero(json::at(d, k));
  return v ? *v : def;
}
}  // namespace

// ---- texts ----

std::string PartidaRed::titulo_rango(const Json& r, Color* col) {
  const Json& res = json::get_obj(r, "resultado");
  int delta = entero(res, "delta", 0);
  // `col` is null when the caller wants just the text. In the returns below, the comma operator
  // sets the colour first and then gives the text as the result.
  auto poner = [&](Color c) {
    if (col) *col = c;
  };
  // The flags are tested before the points: a promotion with a delta of 25 reads "¡ASCENSO!", not
  // "+25".
  if (json::get_bool(res, "gran_maestro")) return poner(P::ORO), tr("¡GRAN MAESTRO!");
  if (json::get_bool(res, "ascenso")) return poner(P::ORO), tr("¡ASCENSO!");
  if (json::get_bool(res, "descenso")) return poner(ROJO), tr("DESCENSO");
  if (json::get_bool(res, "proteccion")) return poner(ROJO), tr("¡CUIDADO!");
  // A gain needs its sign written out ("+12"), while a loss brings its own ("-8").
  if (delta > 0) return poner(VERDE), platform::fmt("+%d", {delta});
  if (delta < 0) return poner(ROJO), platform::fmt("%d", {delta});
  return poner(P::CREMA), tr("Sin cambios");
}

std::string PartidaRed::info_rango(const Json& r) {
  const Json& res = json::get_obj(r, "resultado");
  int div = entero(r, "div", 0), delta = entero(res, "delta", 0);
  std::string t;
  // From this division up the text gives ranking points instead of progress towards `req`.
  if (div >= Clasificatoria::GRAN_MAESTRO) {
    int gm = entero(r, "gm_pts", 0);
    t = delta != 0 ? trf("%+d · %d puntos de ranking", {delta, gm}) : trf("%d puntos de ranking", {gm});
  } else {
    // The change is a prefix of its own, so one catalogue text serves both cases: delta 15 with 40
    // of 100 gives "+15 · 40 / 100 puntos", delta 0 gives "40 / 100 puntos".
    std::string pre = delta != 0 ? platform::fmt("%+d · ", {delta}) : std::string();
    t = trf("%s%d / %d puntos", {pre, entero(r, "pts", 0), entero(r, "req", 100)});
  }
  // At the lowest division there is nothing below to name.
  if (json::get_bool(res, "proteccion") && div > 0)
    t += "\n\n" + trf("Has llegado al límite de puntos de tu división.\nSi pierdes tu próxima partida, descenderás a "
                      "%s.\nDispones de una última oportunidad para defender tu rango.",
                      {Clasificatoria::nombre_tr(div - 1)});
  // A single win is not named as a streak; the line appears from 2 on.
  int racha = entero(r, "racha", 0);
  if (racha >= 2) t += "\n" + trf("Racha de %d victorias", {racha});
  return t;
}

// An uncounted result still gets its panel when the server's message contains "ronda 3". The
// search runs on the message before translation, so it depends on that exact Spanish wording.
bool PartidaRed::muestra_torneo(const Json& t) {
  if (!t.is_object() || t.empty()) return false;
  return json::get_bool(t, "contada") || json::get_str(t, "msg").find("ronda 3") != std::string::npos;
}

// ---- the panels ----

ui::Control& PartidaRed::_capa_panel(const std::string& nombre) {
  // The layer holds the whole panel: both panels close by freeing the root's parent, which is this
  // layer, and the veil and the column go with it.
  auto& capa = m.add<ui::CanvasLayer>(CAPA_PANELES, nombre);
  auto& raiz = capa.add<ui::Control>(nombre);
  raiz.set_anchors_preset(ui::Preset::FullRect);
  // The full-screen root takes the mouse so that clicks do not reach the table behind. The veil
  // ignores it, leaving the root to do the blocking.
  raiz.mouse_filter = ui::MouseFilter::Stop;
  auto& velo = raiz.add<ui::ColorRect>();
  velo.set_anchors_preset(ui::Preset::FullRect);
  velo.color = Color(0, 0.01f, 0.04f, 0.f);
  velo.mouse_filter = ui::MouseFilter::Ignore;
  raiz.create_tween()->tween_property(&velo.color.a, 0.78f, 0.25);
  // Held weakly, so it reads as null once the layer is freed, without the panels having to reset
  // it.
  panel = ui::Weak<ui::Control>(&raiz);
  return raiz;
}

namespace {
ui::VBoxContainer& columna(ui::Control& raiz) {
  auto& centro = raiz.add<ui::CenterContainer>();
  centro.set_anchors_preset(ui::Preset::FullRect);
  centro.mouse_filter = ui::MouseFilter::Ignore;
  auto& col = centro.add<ui::VBoxContainer>();
  col.separation = 12;
  col.alignment = ui::Alignment::Center;
  col.mouse_filter = ui::MouseFilter::Ignore;
  return col;
}

ui::Button& continuar(ui::VBoxContainer& col) {
  auto& b = col.add<UI::Boton>("CONTINUAR", true, 20, Vec2{240, 52});
  b.size_flags_h = ui::SIZE_SHRINK_CENTER;
  return b;
}
}  // namespace

// The record is taken by value and so lives in the coroutine's frame across the waits below.
Task<void> PartidaRed::_panel_rango(Json r) {
  ui::Control& raiz = _capa_panel("PanelRango");
  // The screen can go away during any wait. This handle is checked after the timed waits and the
  // animation, before the widget references are used again.
  ui::Weak<ui::Control> vivo(&raiz);
  const Json& res = json::get_obj(r, "resultado");
  int div = entero(r, "div", 0);
  // Without an "antes" the old division counts as the present one, and the change animation is
  // skipped.
  int antes = entero(res, "antes", div);
  auto& col = columna(raiz);
  Color c;
  auto& titulo = col.add<UI::Etiqueta>("", 54, P::ORO, "titulo");
  titulo.set_text(titulo_rango(r, &c));
  titulo.color = c;
  titulo.h_align = ui::HAlign::Center;
  titulo.outline_size = 6;
  auto& ins = col.add<Insignia>();
  // The badge and its name start at the old division; the animation swaps them.
  ins.div = antes;
  ins.set_custom_minimum_size({200, 230});
  ins.size_flags_h = ui::SIZE_SHRINK_CENTER;
  auto& nombre = col.add<UI::Etiqueta>("", 32, P::ORO, "titulo");
  nombre.set_text(Clasificatoria::nombre_tr(antes));
  nombre.h_align = ui::HAlign::Center;
  auto& info = col.add<UI::Etiqueta>("", 18, P::CREMA);
  info.set_text(info_rango(r));
  info.autowrap = true;
  info.h_align = ui::HAlign::Center;
  info.set_custom_minimum_size({560, 0});
  panel_info = &info;
  Sonido::play("ui_click");
  auto& b = continuar(col);
  // The button stays hidden and disabled until the result has been seen: 0.5 s with no change of
  // division, about 1.76 s with one (0.7 + 0.18 + 0.18 + 0.2 + 0.5).
  b.modulate.a = 0;
  b.disabled = true;
  panel_boton = &b;
  if (div != antes) {
    co_await platform::loop().seconds(0.7);
    if (!vivo.alive()) co_return;
    // Set after the wait, when the layout has given the badge its size, so that it scales around
    // its middle.
    ins.pivot = ins.size() * 0.5f;
    if (div > antes && m.efx) {
      // The flash is given the panel's root, so the badge's centre is turned from global
      // coordinates into the root's own.
      Vec2 centro = raiz.global_transform().inverse().apply(ins.global_rect().center());
      m.efx->destello(centro, P::ORO, 520, 0.8, &raiz);
      Sonido::play("buff", 0.f, 0.f, 0.0);
    }
    auto tw = ins.create_tween();
    // The badge is squeezed to a fifth of its width, changes division while thin, grows a little
    // past full size and settles at 1.
    tw->tween_property(&ins.scale, Vec2{0.2f, 1.1f}, 0.18);
    tw->tween_callback([&ins, &nombre, div] {
      ins.div = div;
      nombre.set_text(Clasificatoria::nombre_tr(div));
    });
    tw->tween_property(&ins.scale, Vec2{1.15f, 1.15f}, 0.18).set_trans(ui::Trans::Back);
    tw->tween_property(&ins.scale, Vec2{1.f, 1.f}, 0.2);
    co_await tw->done();
    if (!vivo.alive()) co_return;
  }
  co_await platform::loop().seconds(0.5);
  if (!vivo.alive()) co_return;
  b.modulate.a = 1;
  b.disabled = false;
  co_await b.pressed.next();
  Sonido::play("ui_click");
  // The press may arrive as the screen is closing, so the root and its parent are checked before
  // the layer is freed.
  if (vivo.alive() && raiz.parent()) raiz.parent()->queue_free();
}

Task<void> PartidaRed::_panel_torneo(Json t) {
  ui::Control& raiz = _capa_panel("PanelTorneo");
  ui::Weak<ui::Control> vivo(&raiz);
  bool contada = json::get_bool(t, "contada");
  int puntos = entero(t, "puntos", 0);
  auto& col = columna(raiz);
  auto& cab = col.add<UI::Etiqueta>("RETO DEL FIN DE SEMANA", 20, P::CIAN, "titulo");
  cab.h_align = ui::HAlign::Center;
  // Gold needs a counted result with points; a counted 0 reads "+0" in cream.
  auto& res = col.add<UI::Etiqueta>("", 64, contada && puntos > 0 ? P::ORO : P::CREMA, "titulo");
  res.set_text(contada ? platform::fmt("+%d", {puntos}) : tr("No suma"));
  res.h_align = ui::HAlign::Center;
  res.outline_size = 6;
  // The x is half of the 560 that `info` sets below as its minimum width, so the number grows from
  // the middle of the column.
  res.pivot = {280, 40};
  res.scale = {0.6f, 0.6f};
  res.create_tween()->tween_property(&res.scale, Vec2{1, 1}, 0.3).set_trans(ui::Trans::Back).set_ease(ui::Ease::Out);
  auto& info = col.add<UI::Etiqueta>("", 18, P::CREMA);
  std::string texto;
  if (contada) {
    texto = trf("Puntos del Reto · partida rápida %d de %d de este bloque",
                {entero(t, "en_bloque", 0), entero(t, "por_bloque", 10)});
    // The streak line looks ahead: at 2 it says the next win is worth 4, from 3 on that each one
    // is, and below 2 it is left out.
    int racha = entero(t, "racha", 0);
    if (racha >= 3)
      texto += "\n" + trf("¡Racha de %d victorias! Cada victoria vale 4", {racha});
    else if (racha == 2)
      texto += "\n" + tr("2 victorias seguidas: la próxima vale 4");
  } else {
    texto = platform::tr_filled(json::get_str(t, "msg"));
  }
  info.set_text(texto);
  info.autowrap = true;
  info.h_align = ui::HAlign::Center;
  info.set_custom_minimum_size({560, 0});
  panel_info = &info;
  Sonido::play("ui_click");
  auto& b = continuar(col);
  // Unlike the ladder panel, this one can be closed at once, since nothing here waits for an
  // animation.
  panel_boton = &b;
  co_await b.pressed.next();
  Sonido::play("ui_click");
  if (vivo.alive() && raiz.parent()) raiz.parent()->queue_free();
}

// ---- spectating ----

void PartidaRed::_ui_espectador() {
  auto& capa = m.add<ui::CanvasLayer>(30, "BarraEspectador");
  auto& fila = capa.add<ui::HBoxContainer>();
  fila.name = "FilaEspectador";
  fila.separation = 12;
  fila.alignment = ui::Alignment::Center;
  fila.set_anchors_preset(ui::Preset::TopWide);
  fila.set_offsets(0, 8, 0, 56);
  // The row spans the full width, so it lets the mouse through to the table where it is empty.
  fila.mouse_filter = ui::MouseFilter::Ignore;
  auto& p = fila.add<ui::PanelContainer>();
  p.style = platform::gfx::StyleBox();
  p.style.bg = Color(0.03f, 0.05f, 0.12f, 0.88f);
  p.style.set_radius(16).set_border(1);
  p.style.border_color = P::CIAN;
  p.style.content_left = p.style.content_right = 18;
  p.style.content_top = p.style.content_bottom = 8;
  auto& l = p.add<UI::Etiqueta>("", 18, P::CIAN, "titulo");
  l.name = "Espectando";
  l.set_text(trf("ESPECTANDO · %s vs %s", {MainMenu::red_mi_nombre, MainMenu::rival_nombre}));
  auto& salir = fila.add<UI::Boton>("SALIR", false, 16, Vec2{110, 40});
  salir.pressed.connect([this] {
    // The notice goes out before the connection closes, as it travels over it. With the client
    // node gone, both are skipped and the spectator still returns to the menu.
    if (red && red->existe()) {
      red->enviar(Json{{"t", "dejar_mirar"}});
      red->cerrar();
    }
    m._al_menu();
  });
}

void PartidaRed::_mostrar_espectadores(int n) {
  espectadores = n;
  // The label is made at the first count and reused; if it has been freed, the weak handle is
  // empty and a new one is built.
  if (!_esp_ojo) {
    auto& capa = m.add<ui::CanvasLayer>(29, "CapaMirando");
    auto& l = capa.add<UI::Etiqueta>("", 15, P::CIAN, "titulo");
    l.name = "Mirando";
    l.tooltip = tr("Espectadores de esta partida");
    l.set_position({ui::tree().viewport_size().x / 2 - 70, 6});
    _esp_ojo = ui::Weak<ui::Label>(&l);
  }
  // At 0 the label stays in place with an empty text, ready for the next count.
  _esp_ojo->set_text(n > 0 ? trf("%d mirando", {n}) : std::string());
}

Task<void> PartidaRed::_fin_espectador(bool terminado) {
  if (red && red->existe()) red->cerrar();
  if (!terminado) co_return;  // the connection error dialog takes the spectator back
  engine::Game& g = *m.game;
  // A winner of 2 is a draw; 1 names seat 1, and any other value names seat 0.
  std::string t = g.winner == 2 ? tr("Empate") : trf("Ganó %s", {g.pname(g.winner == 1 ? 1 : 0)});
  Main::Botones b{{tr("Volver al menú"), 1}};
  // The text holds a player's name, so it is escaped: brackets in a name must not be read as
  // markup.
  co_await m.ask(ui::escape_bbcode(t), {}, std::move(b), 1);
  m._al_menu();
}

}  // namespace match

/*
 * Builds the weekend challenge screen once, then fills it from a single JSON reply kept in `info`.
 * `ready` creates the widgets, starts a one-second timer and spawns `_cargar`, which stores a good
 * reply, works out the clock difference and hands over to `_mostrar`. `_mostrar` repaints the
 * dots, points, standings and podium, while `_tic` rewrites just the countdown texts from `info`.
 * An empty `info` or a set `cargando_` makes `_tic` do nothing, so a load in progress or a failure
 * message is not painted over.
 */
#include "screens_red/pantalla_torneo.h"

#include <cctype>
#include <cmath>
#include <numbers>

#include "platform/core/clock.h"
#include "platform/core/text.h"
#include "platform/ui/tree.h"
#include "player_data/cuenta.h"
#include "ui_kit/estuche.h"
#include "ui_kit/paleta.h"
#include "ui_kit/sonido.h"
#include "ui_kit/ui.h"

namespace pantallas_red {

namespace json = platform::json;
using platform::tr;
using platform::trf;
using platform::gfx::DrawList;
using platform::gfx::Vec2;

// Text for display alone: nothing here computes points, streaks or places, which all come from the
// reply. The streak messages in `_mostrar` assume the same threshold of three wins, so the two
// must change together.
const char* const REGLAS_TORNEO =
    "Viernes a domingo · cada 4 horas cuentan tus primeras 10 partidas rápidas (no Clasificatoria, Torres ni "
    "Salas) · victoria 3, derrota 1, rendición 0 · desde la 3.ª victoria seguida, cada victoria vale 4 (la racha "
    "sigue de un bloque a otro) · 2.º lugar: calificada 10 · 3.er lugar: sin calificar, al calificarla aparece su "
    "lugar · necesitas una cuenta";

namespace {
// Marks a running streak: the streak label always has it, and the place label takes it from two
// wins in a row.
const Color NARANJA = Color::rgb8(0xff, 0xa0, 0x4a);
// The month and day names of the service's dates and blocks.
constexpr const char* NOMBRES_FECHAS[] = {
    "enero",   "febrero", "marzo",     "abril",     "mayo",   "junio",   "julio",  "agosto", "septiembre",
    "octubre", "noviembre", "diciembre", "domingo", "lunes",  "martes",  "miércoles", "jueves", "viernes", "sábado"};

// Says whether the byte at `i` belongs to a word. Bytes from 0x80 up count as letters because
// accented characters in UTF-8 are made of them, and the cast to unsigned char is needed since
// `isalpha` is undefined for negative values. An index past the end gives false, so a name that
// closes the string still ends at a word boundary.
bool letra_en(const std::string& s, std::size_t i) {
  return i < s.size() && (std::isalpha(static_cast<unsigned char>(s[i])) || static_cast<unsigned char>(s[i]) >= 0x80);
}
const Color VERDE_V = Color::rgb8(0x4f, 0xd2, 0x7a);
const Color AMBAR_D = Color::rgb8(0xe8, 0xb0, 0x4a);
const Color ROJO_A = Color::rgb8(0xe0, 0x4a, 0x4a);

// One of the three cards of the right column: a heading and a body.
ui::VBoxContainer& tarjeta(ui::Control& padre, const char* cabecera) {
  // The panel stays in the tree around the returned inner box, so whatever a caller adds lands
  // below the heading. Expanding horizontally lets the cards share the width of their row.
  auto& p = padre.add<ui::PanelContainer>();
  p.style = UI::estilo("normal", 12);
  p.style.bg = Color(0.03f, 0.04f, 0.09f, 0.9f);
  p.style.content_left = p.style.content_right = 14;
  p.style.content_top = p.style.content_bottom = 10;
  p.size_flags_h = ui::SIZE_EXPAND_FILL;
  auto& v = p.add<ui::VBoxContainer>();
  v.separation = 6;
  v.add_child(UI::seccion(cabecera));
  return v;
}
}  // namespace

// ---- dots ----

Bolita::Bolita(std::string l, float lado) : ui::Control("Bolita"), letra(std::move(l)) {
  mouse_filter = ui::MouseFilter::Ignore;
  set_custom_minimum_size({lado, lado});
  size_flags_v = ui::SIZE_SHRINK_CENTER;
}

void Bolita::draw(DrawList& dl) {
  Vec2 s = size();
  Vec2 c = s * 0.5f;
  // One unit is taken off the radius so that the 1.5-wide outline stays within the control's box.
  float r = std::min(s.x, s.y) * 0.5f - 1;
  if (letra == "v" || letra == "d" || letra == "a") {
    Color col = letra == "v" ? VERDE_V : letra == "d" ? AMBAR_D : ROJO_A;
    dl.circle(c, r, col);
    dl.arc(c, r, 0, 2 * std::numbers::pi_v<float>, 32, col.lightened(0.35f), 1.5f);
    return;
  }
  // Any letter other than the three results also ends up here. Each step is 22.5 degrees and `i`
  // advances by two, so eight dashes are drawn with equal gaps.
  constexpr int N = 16;
  float paso = 2 * std::numbers::pi_v<float> / N;
  for (int i = 0; i < N; i += 2) dl.arc(c, r - 1, paso * float(i), paso * float(i + 1), 4, Color(1, 1, 1, 0.6f), 1.5f);
}

// ---- the screen ----

PantallaTorneo::PantallaTorneo() : ui::Control("PantallaTorneo") {
  set_anchors_preset(ui::Preset::FullRect);
  mouse_filter = ui::MouseFilter::Ignore;
  // Without this the screen would not get the cancel action handled in `unhandled_input`.
  set_process_unhandled_input(true);
}

PantallaTorneo::~PantallaTorneo() = default;

std::string PantallaTorneo::_duracion(std::int64_t s) {
  // For example, 93784 seconds is 1 day, 2 hours and 3 minutes, shown as "1 d 02 h 03 min".
  // Seconds are dropped, so the last 59 read "0 h 00 min".
  s = std::max<std::int64_t>(0, s);
  std::int64_t d = s / 86400, h = (s % 86400) / 3600, m = (s % 3600) / 60;
  if (d > 0) return trf("%d d %02d h %02d min", {d, h, m});
  return trf("%d h %02d min", {h, m});
}

std::int64_t PantallaTorneo::ahora() const {
  return platform::clock::unix_now() + _dif_reloj;
}

void PantallaTorneo::ready() {
  // The widgets must exist first, because both the timer's `_tic` and `_cargar` write to them
  // through raw pointers.
  _construir();
  add_timer().start(1.0, [this] { _tic(); }, true);
  spawn(_cargar());
}

void PantallaTorneo::unhandled_input(const platform::ui::InputEvent& ev) {
  if (!ev.is_action_pressed("ui_cancel")) return;
  ev.accept();
  _cerrar();
}

void PantallaTorneo::_cerrar() {
  Sonido::play("ui_click");
  // Deletion is queued, not immediate, because this can run inside the pressed signal of the close
  // button, which is itself part of this screen.
  queue_free();
}

void PantallaTorneo::_construir() {
  auto p = UI::pantalla(*this, "Reto del fin de semana", {100, 44});
  p.cerrar->pressed.connect([this] { _cerrar(); });
  auto& fila = p.cuerpo->add<ui::HBoxContainer>();
  fila.separation = 36;
  fila.size_flags_v = ui::SIZE_EXPAND_FILL;
  fila.stack_when_narrow = true;

  auto& izq = fila.add<ui::VBoxContainer>();
  izq.separation = 10;
  izq.set_custom_minimum_size({320, 0});
  izq.add_child(UI::seccion("Premio al 1.er lugar"));
  estuche = &izq.add<Estuche>();
  // Under the standings on a narrow window (a phone held upright), the case is smaller so that the
  // standings keep room for a few rows.
  const float ancho_estuche = ui::tree().viewport_size().x < 900 ? 200.f : 300.f;
  estuche->set_custom_minimum_size({ancho_estuche, Estuche::alto_para(ancho_estuche)});
  estuche->size_flags_h = ui::SIZE_SHRINK_CENTER;
  premio = &izq.add<UI::Etiqueta>("", 15, P::CREMA);
  premio->autowrap = true;
  premio->h_align = ui::HAlign::Center;
  premio->set_custom_minimum_size({300, 0});

  auto& der = fila.add<ui::VBoxContainer>();
  der.separation = 12;
  der.size_flags_h = ui::SIZE_EXPAND_FILL;
  der.size_flags_v = ui::SIZE_EXPAND_FILL;  // under the prize when the row stacks
  titulo = &der.add<UI::Etiqueta>("Cargando…", 32, P::ORO, "titulo");
  titulo->autowrap = true;
  reloj = &der.add<UI::Etiqueta>("", 17, P::CIAN, "titulo");
  auto& tres = der.add<ui::HBoxContainer>();
  tres.separation = 14;
  tres.stack_when_narrow = true;
  auto& tb = tarjeta(tres, "Bloque actual");
  bloque = &tb.add<UI::Etiqueta>("", 24, P::CREMA, "titulo");
  bloque->set_text("—");
  bloque->autowrap = true;  // "Bloque 2 de 4 · sábado 16:00 a 20:00" wraps inside its card's share
  bloque_sub = &tb.add<UI::Etiqueta>("", 14, P::CREMA.with_alpha(0.7f));
  auto& tp = tarjeta(tres, "Partidas rápidas que cuentan");
  bolitas = &tp.add<ui::HBoxContainer>();
  bolitas->name = "Bolitas";
  bolitas->separation = 6;
  bolitas->set_custom_minimum_size({0, 30});
  auto& tt = tarjeta(tres, "Tus puntos");
  pts = &tt.add<UI::Etiqueta>("", 28, P::ORO, "numero");
  pts->set_text("—");
  puesto = &tt.add<UI::Etiqueta>("", 14, P::CREMA.with_alpha(0.75f));
  puesto->autowrap = true;
  racha = &tt.add<UI::Etiqueta>("", 14, NARANJA);
  racha->hide();
  auto& fj = der.add<ui::HBoxContainer>();
  fj.separation = 16;
  fj.stack_when_narrow = true;
  jugar = &fj.add<UI::Boton>("JUGAR PARTIDA RÁPIDA", true, 20, Vec2{320, 54});
  // Stays disabled until a reply says that the challenge is active.
  jugar->disabled = true;
  jugar->pressed.connect([this] {
    if (menu.buscar_torneo) menu.buscar_torneo();
  });
  nota = &fj.add<UI::Etiqueta>("", 15, P::CREMA.with_alpha(0.85f));
  nota->autowrap = true;
  nota->size_flags_h = ui::SIZE_EXPAND_FILL;
  nota->v_align = ui::VAlign::Center;
  nota->size_flags_v = ui::SIZE_FILL;
  der.add<UI::Etiqueta>("Clasificación", 22, P::ORO, "titulo");
  tabla = &lista_en_marco(der, "Tabla", 2);
  // Sets the minimum height on the container two levels above the list, so it relies on the
  // nesting that `lista_en_marco` builds.
  tabla->parent_control()->parent_control()->set_custom_minimum_size({0, 110});
  anterior = &der.add<UI::Etiqueta>("", 15, P::ORO);
  anterior->autowrap = true;
  anterior->hide();
  auto& reglas = der.add<UI::Etiqueta>(REGLAS_TORNEO, 12, P::CREMA.with_alpha(0.5f));
  reglas.autowrap = true;
}

std::string PantallaTorneo::texto_del_servicio(const std::string& s) {
  // The sentence shape is translated first, then the names left inside it. A name is replaced just
  // where no letter touches it, so "mayo" within "mayor" is left alone.
  std::string r = platform::tr_filled(s);
  for (const char* n : NOMBRES_FECHAS) {
    std::string es = n, otro = tr(n);
    // A name that reads the same in the player's language needs no replacing.
    if (otro == es) continue;
    for (std::size_t p = r.find(es); p != std::string::npos; p = r.find(es, p)) {
      if ((p > 0 && letra_en(r, p - 1)) || letra_en(r, p + es.size())) {
        p += es.size();
        continue;
      }
      r.replace(p, es.size(), otro);
      // Moves past the inserted text, so a translation that contains the Spanish name is not
      // matched again, which would loop forever.
      p += otro.size();
    }
  }
  return r;
}

platform::Task<void> PantallaTorneo::_cargar() {
  cargando_ = true;
  // The player can close the screen while the request is pending. The weak reference is checked
  // after the await, before any member is touched.
  ui::Weak<ui::Control> yo(this);
  Json r = co_await Cuenta::pedir("torneo", Json::object(), Cuenta::conectada());
  if (!yo.alive() || !is_inside_tree()) co_return;
  // Cleared before `_mostrar` runs, since its closing `_tic` call would otherwise return without
  // painting the countdowns.
  cargando_ = false;
  if (!json::get_bool(r, "ok")) {
    // With `info` empty the ticks neither overwrite the error text below nor start another
    // request.
    info = Json::object();
    titulo->set_text(tr("Reto del fin de semana"));
    reloj->set_text(tr("No se pudo cargar el Reto. Revisa tu conexión."));
    co_return;
  }
  info = r;
  // Translated once here, so that `_mostrar` and each tick can use the stored text directly. The
  // `contains` test avoids adding keys that the reply did not bring.
  for (const char* k : {"fechas", "bloque_txt"})
    if (info.contains(k)) info[k] = texto_del_servicio(json::get_str(info, k));
  // If the service says 1000 and the local clock 940, the difference is 60 and `ahora` adds it to
  // each later reading, so a wrong local clock does not shift the countdowns.
  _dif_reloj = json::get_int(r, "ahora") - platform::clock::unix_now();
  _mostrar();
}

void PantallaTorneo::_mostrar() {
  const Json& i = info;
  bool activo = json::get_bool(i, "activo");
  std::string adalid = json::get_str(i, "adalid");
  std::string nombre_adalid = json::get_str(i, "nombre_adalid", adalid);
  // The name falls back to the champion's code when it is missing or empty.
  if (nombre_adalid.empty()) nombre_adalid = adalid;
  std::string fechas = json::get_str(i, "fechas");
  titulo->set_text(trf("Adalid de este fin de semana: %s", {nombre_adalid}));
  estuche->poner(Json{{"codigo", ""},
                      {"carta", adalid},
                      {"version", "t"},
                      {"nota", 11.0},
                      {"campeon", trf("1.er lugar · Reto %s", {fechas})}});
  premio->set_text(trf("%s de oro, calificada S, en estuche negro de campeón.\n2.º lugar: calificada 10 · 3.er lugar: "
                       "sin calificar.",
                       {nombre_adalid}));
  // Dots.
  int por_bloque = int(json::get_int(i, "por_bloque", 10));
  const Json& yo = json::get_obj(i, "yo");
  const Json& letras = json::get_arr(yo, "bloque");
  for (auto& ch : bolitas->children()) ch->queue_free();
  // Ten dots of 20 with gaps of 6 take 254 units across; six or fewer can afford the larger size.
  float lado = por_bloque > 6 ? 20.f : 26.f;
  for (int k = 0; k < por_bloque; ++k) {
    // Positions beyond the results received get an empty letter, so 3 results out of 10 give 3
    // filled dots and 7 dashed rings.
    std::string l = std::size_t(k) < letras.size() ? json::as_str(letras[std::size_t(k)]) : "";
    bolitas->add<Bolita>(l, lado);
  }
  bloque->set_text(activo ? json::get_str(i, "bloque_txt") : std::string("—"));
  // Points and place.
  int rc = int(json::get_int(yo, "racha"));
  if (Cuenta::conectada()) {
    pts->set_text(std::to_string(json::get_int(yo, "puntos")));
    // Zero or less means that the player has no place yet.
    std::int64_t pu = json::get_int(yo, "puesto");
    puesto->set_text(pu > 0 ? trf("puesto %d de %d", {pu, json::get_int(i, "participantes")})
                            : tr("aún sin partidas"));
    // At exactly 2 the label announces that the next win is worth 4; from 3 on it shows the
    // streak's length. Below 2 it is hidden and the place label returns to its normal colour.
    if (rc >= 2) {
      racha->set_text(rc >= 3 ? trf("¡Racha de %d! Cada victoria vale 4", {rc})
                              : tr("2 seguidas: la próxima victoria vale 4"));
      racha->show();
      puesto->color = NARANJA;
    } else {
      racha->hide();
      puesto->color = P::CREMA.with_alpha(0.75f);
    }
  } else {
    pts->set_text("—");
    puesto->set_text(tr("entra a tu cuenta para participar"));
    racha->hide();
  }
  // Depends on the challenge being active and not on the matches left, so the player can go on
  // playing after the block's quota is used up.
  jugar->disabled = !activo;
  // Each letter is one counted match: with 3 letters and a quota of 10, the note says that 7 are
  // left.
  int jugadas = int(letras.size());
  if (!activo)
    nota->set_text(tr("El próximo Reto empieza el viernes a las 00:00 (hora de Chile)."));
  else if (jugadas >= por_bloque)
    nota->set_text(trf("Ya jugaste tus %d partidas rápidas de este bloque. Puedes seguir jugando, pero no suman hasta "
                       "el próximo bloque.",
                       {por_bloque}));
  else
    nota->set_text(trf("Te quedan %d partidas rápidas que cuentan en este bloque.", {por_bloque - jugadas}));
  // Standings.
  for (auto& ch : tabla->children()) ch->queue_free();
  // Adds one row to the standings. The heading and the player rows both go through it, so the
  // fixed widths of 50, 100 and 80 keep their columns aligned while the name takes the remaining
  // space. Without a `tinte` the background is transparent.
  auto fila = [&](const std::string& a, const std::string& b, const std::string& c, const std::string& d, int tam,
                  Color col, std::optional<Color> tinte) {
    auto& p = tabla->add<ui::PanelContainer>();
    p.name = "Fila";
    p.style = platform::gfx::StyleBox();
    p.style.bg = tinte ? tinte->with_alpha(0.16f) : Color(0, 0, 0, 0);
    p.style.set_radius(6);
    p.style.content_left = p.style.content_right = 8;
    p.style.content_top = p.style.content_bottom = 3;
    auto& h = p.add<ui::HBoxContainer>();
    h.separation = 8;
    auto celda = [&](const std::string& t, float w, bool derecha, bool expande) {
      auto& l = h.add<UI::Etiqueta>("", tam, col, "titulo");
      l.set_text(t);
      l.set_custom_minimum_size({w, 0});
      l.h_align = derecha ? ui::HAlign::Right : ui::HAlign::Left;
      if (expande) {
        l.size_flags_h = ui::SIZE_EXPAND_FILL;
        // A name too long for the space left is cut with an ellipsis, so it does not push the
        // number columns out.
        l.ellipsis = true;
        l.clip_contents = true;
      }
      return &l;
    };
    celda(a, 50, false, false);
    celda(b, 0, false, true);
    celda(c, 100, true, false);
    celda(d, 80, true, false);
  };
  fila("#", tr("Jugador"), tr("Victorias"), tr("Puntos"), 13, P::CREMA.with_alpha(0.55f), std::nullopt);
  const Json& t = json::get_arr(i, "tabla");
  if (t.empty()) {
    auto& e = tabla->add<UI::Etiqueta>(
        activo ? "Todavía nadie juega este Reto. ¡Sé el primero!" : "La tabla se abre cuando empiece el Reto.", 16,
        P::CREMA.with_alpha(0.75f));
    e.autowrap = true;
  }
  std::string mio = json::get_str(yo, "nombre");
  for (const Json& e : t) {
    std::int64_t pu = json::get_int(e, "puesto");
    std::string n = json::get_str(e, "nombre");
    std::optional<Color> tinte;
    Color col = P::CREMA;
    // First place is tested before the player's own row, so a player who leads sees gold and not
    // cyan.
    if (pu == 1) {
      tinte = P::ORO;
      col = P::ORO;
    } else if (Cuenta::conectada() && !mio.empty() && n == mio) {
      tinte = P::CIAN;
      col = P::CIAN;
    }
    fila(std::to_string(pu), n, std::to_string(json::get_int(e, "victorias")), std::to_string(json::get_int(e, "puntos")),
         16, col, tinte);
  }
  // The previous challenge.
  const Json& ant = json::get_obj(i, "anterior");
  const Json& podio = json::get_arr(ant, "podio");
  if (!podio.empty()) {
    // Joins the places into one line, such as "1.º A · 2.º B", with the separator added from the
    // second entry on.
    std::string lista;
    for (const Json& e : podio)
      lista += (lista.empty() ? "" : " · ") + trf("%d.º %s", {json::get_int(e, "puesto"), json::get_str(e, "nombre")});
    anterior->set_text(trf("Reto anterior (%s): %s", {json::get_str(ant, "nombre_adalid"), lista}));
    anterior->show();
  } else {
    anterior->hide();
  }
  // Paints the countdowns at once instead of up to a second later. Passing false keeps a reply
  // whose block is already over from starting another load straight from this paint.
  _tic(false);
}

void PantallaTorneo::_tic(bool recargar) {
  if (!info.is_object() || info.empty() || cargando_) return;
  std::int64_t t = ahora();
  std::string fechas = json::get_str(info, "fechas");
  if (json::get_bool(info, "activo")) {
    std::int64_t fin = json::get_int(info, "fin"), bfin = json::get_int(info, "bloque_fin");
    // Loads again only between blocks. Once `fin` has passed there is no further block to fetch,
    // and `_duracion` holds the countdowns at "0 h 00 min".
    if (recargar && t >= bfin && t < fin) {
      // The block ended while the screen was open: load again; the countdowns wait for the reply.
      info = Json::object();
      spawn(_cargar());
      return;
    }
    reloj->set_text(trf("%s · termina en %s", {fechas, _duracion(fin - t)}));
    // With 3600 seconds to the end of the block this reads "quedan 1 h 00 min".
    bloque_sub->set_text(trf("quedan %s", {_duracion(bfin - t)}));
  } else {
    reloj->set_text(trf("%s · empieza en %s", {fechas, _duracion(json::get_int(info, "inicio") - t)}));
    bloque_sub->set_text("");
  }
}

}  // namespace pantallas_red

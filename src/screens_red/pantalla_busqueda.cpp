/*
 * Runs the wait for a match and the presentation of both players, then opens the match scene.
 * Against the AI a timer ends the wait; over the network the path is hello, "bienvenido", search
 * request and "inicio". Both meet in _encontrada, which leads through _tras_encontrar and
 * _vista_vs to _empezar. The flags encontrada and cancelado close the other routes: once one is
 * set, the clock, later messages and the cancel action do nothing. The waiting view is freed
 * halfway, so code that runs after that must not touch its widgets.
 */
#include "screens_red/pantalla_busqueda.h"

#include <cmath>
#include <numbers>

#include "engine/mazos.h"
#include "match/entrega.h"
#include "match_fx/vfx_ideal.h"
#include "platform/core/rng.h"
#include "platform/core/text.h"
#include "platform/ui/tree.h"
#include "platform/ui/tween.h"
#include "player_data/clasificatoria.h"
#include "player_data/perfil.h"
#include "player_data/ui/perfil_imagenes.h"
#include "screens_red/pantalla_red.h"
#include "ui_kit/insignia.h"
#include "ui_kit/paleta.h"
#include "ui_kit/postfx.h"
#include "ui_kit/sonido.h"
#include "ui_kit/transicion.h"
#include "ui_kit/ui.h"
#include "ui_kit/vfx_ui.h"

namespace pantallas_red {

namespace json = platform::json;
using platform::tr;
using platform::trf;
using platform::gfx::DrawList;
using platform::gfx::Vec2;

namespace {
constexpr float PI = std::numbers::pi_v<float>;
const Color ROJO_FALLO = Color::rgb8(0xff, 0x6b, 0x6b);

// The wait is measured as a difference of two readings of this clock, not by adding up frame
// times.
double ahora() {
  return platform::loop().real_time();
}

// A chip: a rounded dark pill with a gold border and a small title-font text.
ui::Label& chip(ui::Control& padre, const std::string& texto) {
  // Returns the inner label, not the pill, so the caller can change the text later while the
  // panel's style and margins stay as set.
  auto& p = padre.add<ui::PanelContainer>();
  p.style = UI::estilo("normal", 16);
  p.style.content_left = p.style.content_right = 16;
  p.style.content_top = p.style.content_bottom = 6;
  auto& l = p.add<UI::Etiqueta>("", 15, P::ORO, "titulo");
  l.set_text(texto);
  return l;
}
}  // namespace

// ---- the ring ----

Anillo::Anillo() : ui::Control("Anillo") {
  mouse_filter = ui::MouseFilter::Ignore;
  set_process(true);
}

// exito goes from 0 to 1 when a match is found, which raises the speed factor from 1 to 3. Both
// rotations in draw derive from fase, so they speed up together without a jump.
void Anillo::process(double dt) {
  fase += float(dt) * (1 + 2 * exito);
}

// Sizes follow from the shorter side: the 380 box of the waiting view gives r = 190 - 20 = 170 and
// a picture radius of about 99. A side of 60 or less gives r of 10 or less and draws nothing.
void Anillo::draw(DrawList& dl) {
  Vec2 s = size();
  Vec2 c = s * 0.5f;
  float r = std::min(s.x, s.y) * 0.5f - 20;
  if (r <= 10) return;
  Color col = P::ORO.lerp(P::CIAN, std::clamp(exito, 0.f, 1.f));
  // Six faint discs overlap to make a soft glow. With r = 170 their radii run from about 105 to
  // 135, so the middle gets all six layers and the edge only one.
  for (int i = 0; i < 6; ++i) dl.circle(c, 0.62f * r + 6.f * float(i), col.with_alpha(0.035f));
  // The picture on a 48-sided disc over a night backing, with a gold rim.
  float rd = 0.58f * r;
  dl.circle(c, rd, P::NOCHE, true, 48);
  if (tex) {
    std::vector<Vec2> pts, uvs;
    std::vector<Color> cols;
    for (int i = 0; i < 48; ++i) {
      float a = 2 * PI * float(i) / 48.f;
      Vec2 d{std::cos(a), std::sin(a)};
      pts.push_back(c + d * rd);
      // Maps the circle's direction onto the texture: direction (1, 0) takes (1, 0.5), the middle
      // of the right edge, so the picture's inscribed circle fills the disc. White vertex colours
      // leave its colours unchanged.
      uvs.push_back(Vec2(0.5f, 0.5f) + d * 0.5f);
      cols.push_back(Color(1, 1, 1, 1));
    }
    dl.polygon(pts, cols, uvs, tex);
  }
  dl.arc(c, rd, 0, 2 * PI, 48, P::ORO, 3.f);
  dl.arc(c, r, 0, 2 * PI, 96, col.with_alpha(0.7f), 1.5f);
  dl.arc(c, r - 16, 0, 2 * PI, 96, col.with_alpha(0.45f), 1.f);
  // 24 marks turning one way: every third a gem, the others short tangential strokes.
  for (int i = 0; i < 24; ++i) {
    float a = 0.6f * fase + 2 * PI * float(i) / 24.f;
    Vec2 d{std::cos(a), std::sin(a)};
    // The marks sit at r - 8, midway between the two thin circles at r and r - 16. One in three of
    // 24 gives eight gems.
    Vec2 p = c + d * (r - 8);
    if (i % 3 == 0) {
      P::gema(dl, p, 4.f, col);
    } else {
      // The direction turned a quarter, so the stroke follows the circle instead of pointing at
      // the centre.
      Vec2 t{-d.y, d.x};
      dl.line(p - t * 5.f, p + t * 5.f, col.with_alpha(0.6f), 1.5f);
    }
  }
  // The comet turning the other way over a faint circle.
  float rc = r - 30;
  dl.arc(c, rc, 0, 2 * PI, 96, col.with_alpha(0.08f), 2.f);
  float a0 = -2.2f * fase;
  for (int k = 0; k < 10; ++k) {
    float a = a0 + 0.05f * float(k);
    // Pieces start 0.05 apart but are 0.08 long, so they overlap without gaps. Their opacity grows
    // from 0 for the first to 0.72 for the tenth.
    dl.arc(c, rc, a, a + 0.08f, 4, col.with_alpha(0.08f * float(k)), 3.f);
  }
}

// ---- the screen ----

PantallaBusqueda::PantallaBusqueda() : ui::Control("PantallaBusqueda") {
  set_anchors_preset(ui::Preset::FullRect);
  // Stop makes the full-window control take mouse input, so clicks do not reach the view it
  // covers.
  mouse_filter = ui::MouseFilter::Stop;
  set_process(true);
}

PantallaBusqueda::~PantallaBusqueda() = default;

void PantallaBusqueda::exit_tree() {
  // The callbacks in sus_ capture this, so they must be released when the screen leaves the tree.
  sus_.soltar();
}

// The order is a priority: ranked and challenge searches are tested before the general network
// flag, so they keep their own label when modo_red is set too.
std::string PantallaBusqueda::texto_modo() const {
  if (modo_clasif) return tr("MODO: CLASIFICATORIA");
  if (modo_torneo) return tr("MODO: PARTIDA RÁPIDA · RETO");
  if (modo_red) return tr("MODO: MULTIJUGADOR");
  return tr("MODO: CONTRA LA IA");
}

// Gives 0 to 3 dots, one more each half second: t = 1.7 gives floor(3.4) = 3 dots and t = 2 starts
// again with none. Spaces fill up to three characters, so the text length stays constant in the
// centred title.
std::string PantallaBusqueda::titulo_buscando(double t) {
  int n = int(std::floor(2 * std::max(0.0, t))) % 4;
  return tr("Buscando partida") + std::string(std::size_t(n), '.') + std::string(std::size_t(3 - n), ' ');
}

// 75.9 seconds read "1:15". Minutes are not turned into hours, so 3725 seconds read "62:05".
std::string PantallaBusqueda::texto_reloj(double t) {
  long long s = static_cast<long long>(std::floor(std::max(0.0, t)));
  return platform::fmt("%d:%02d", {s / 60, s % 60});
}

// The fallback is a picture other than the player's own: "solarion" for someone using "leonhart",
// otherwise "leonhart". A network rival's choice is used only if it names a picture that can be
// loaded; it may then equal the player's.
std::string PantallaBusqueda::avatar_rival(const Json& perfil_rival, bool contra_ia) {
  std::string propio = json::as_str(Perfil::g("avatar"), "leonhart");
  std::string otro = propio == "leonhart" ? "solarion" : "leonhart";
  if (contra_ia) return otro;
  std::string a = json::get_str(perfil_rival, "avatar");
  if (a.empty() || !PerfilUI::tex_avatar(a)) return otro;
  return a;
}

void PantallaBusqueda::ready() {
  postfx::poner(*this);
  auto& velo = add<ui::ColorRect>();
  velo.color = Color(0.01f, 0.015f, 0.04f, 0.94f);
  velo.set_anchors_preset(ui::Preset::FullRect);
  velo.mouse_filter = ui::MouseFilter::Ignore;
  // Over the network the wait is infinite, so only "inicio" can end it. The trial mode is tested
  // first and finishes after 3 seconds whatever the other flags say.
  espera = solo_prueba ? 3.0
           : modo_red  ? std::numeric_limits<double>::infinity()
                       : platform::global_rng().randf_range(2.0, 6.0);
  rival_es_ia = !modo_red;
  // The AI's name is the starting value; a network match overwrites it when "inicio" arrives.
  rival_nombre = Perfil::nombre_ia();
  t0 = ahora();
  _vista_busqueda();
  modulate.a = 0;
  create_tween()->tween_property(&modulate.a, 1.f, 0.25);
  // A local search needs nothing more: process ends it when espera runs out.
  if (!modo_red) return;
  auto& c = red::RedCliente::obtener();
  sus_.conectado = [this] { _hola(); };
  sus_.mensaje = [this](const Json& m) { _al_mensaje(m); };
  sus_.cerrado = [this](const std::string& motivo) {
    // A closed connection is a failure only while still searching. Once a match is found or the
    // search has ended, the waiting view must not be turned into an error.
    if (!encontrada && !cancelado) _fallo(motivo);
  };
  // The callbacks are filled in and attached before connecting, so a quick answer finds them
  // ready.
  sus_.atar(c);
  // A connection already open to this address can be greeted directly; otherwise the hello goes
  // out from the conectado callback.
  if (c.estado == "abierto" && c.conectado_a(red_direccion))
    _hola();
  else
    c.conectar(red_direccion);
}

// Only introduces the player with the chosen deck. The search itself is requested when
// "bienvenido" comes back.
void PantallaBusqueda::_hola() {
  red::RedCliente::obtener().enviar(hola(red_mazo));
}

void PantallaBusqueda::_vista_busqueda() {
  auto& v = add<ui::CenterContainer>();
  v.name = "Busqueda";
  v.set_anchors_preset(ui::Preset::FullRect);
  v.mouse_filter = ui::MouseFilter::Ignore;
  // Kept so that _tras_encontrar can fade and free the whole waiting view as one.
  vista = &v;
  auto& col = v.add<ui::VBoxContainer>();
  col.separation = 14;
  col.alignment = ui::Alignment::Center;
  titulo = &col.add<UI::Etiqueta>("", 44, P::ORO, "titulo");
  UI::mayus(*titulo);
  titulo->set_text(titulo_buscando(0));
  titulo->h_align = ui::HAlign::Center;
  titulo->outline_size = 6;
  anillo = &col.add<Anillo>();
  anillo->set_custom_minimum_size({380, 380});
  anillo->size_flags_h = ui::SIZE_SHRINK_CENTER;
  std::string adalid = json::get_str(mazo, "adalid", "leonhart");
  // The default in get_str covers a missing key; this line covers a key that is present but empty.
  // The deck name below gets the same double check.
  if (adalid.empty()) adalid = "leonhart";
  anillo->tex = PerfilUI::tex_avatar(adalid);
  reloj = &col.add<UI::Etiqueta>("", 30, P::CREMA, "numero");
  reloj->set_text("0:00");
  reloj->h_align = ui::HAlign::Center;
  // The clock alone needs no wrapping, but _fallo reuses this label for an error text that can be
  // much longer.
  reloj->autowrap = true;
  reloj->set_custom_minimum_size({560, 0});
  auto& chips = col.add<ui::HBoxContainer>();
  chips.separation = 12;
  chips.alignment = ui::Alignment::Center;
  chip_modo = &chip(chips, texto_modo());
  std::string nombre = json::get_str(mazo, "nombre", "Alba");
  if (nombre.empty()) nombre = "Alba";
  chip_mazo = &chip(chips, tr("MAZO: ") + platform::utf8_upper(Mazos::nombre_visible(nombre)));
  btn_cancelar = &col.add<UI::Boton>("CANCELAR", false, 18, Vec2{220, 50});
  btn_cancelar->size_flags_h = ui::SIZE_SHRINK_CENTER;
  btn_cancelar->pressed.connect([this] { _cancelar(); });
}

void PantallaBusqueda::process(double) {
  // Stopping here once the search has ended keeps the texts set by _encontrada and _fallo from
  // being overwritten on the next frame. The null check covers frames before ready has built the
  // view.
  if (encontrada || cancelado || !titulo) return;
  double t = ahora() - t0;
  reloj->set_text(texto_reloj(t));
  titulo->set_text(titulo_buscando(t));
  if (t >= espera) _encontrada();
}

void PantallaBusqueda::_al_mensaje(const Json& m) {
  // After "inicio" nothing more is taken from the queue, so the messages that follow it stay
  // there.
  if (encontrada || cancelado) return;
  auto& c = red::RedCliente::obtener();
  std::string t = json::get_str(m, "t");
  // Messages of other types are left in the queue for whoever handles them. Those listed here are
  // removed even when no branch below acts on them, such as "buscando" and "sala".
  static const char* nuestros[] = {"bienvenido", "rango", "buscando", "cancelado", "sala", "error", "inicio"};
  if (std::find(std::begin(nuestros), std::end(nuestros), t) == std::end(nuestros)) return;
  quitar_de_cola(c, m);
  if (t == "bienvenido") {
    Json b{{"t", "buscar"}};
    // The mode is sent only for a ranked search; other searches go without the field.
    if (modo_clasif) b["modo"] = "clasif";
    c.enviar(b);
  } else if (t == "rango") {
    // Stored whole; _lado later reads the player's division from its "div" field.
    MainMenu::rango_clasif = m;
  } else if (t == "error") {
    _fallo(platform::tr_filled(json::get_str(m, "msg", "Error del servidor.")));
  } else if (t == "inicio") {
    PantallaRed::aplicar_inicio(m);
    rival_nombre = json::get_str(m, "rival", "Rival");
    // This flag makes _lado show the rival's network profile and _empezar take the network route,
    // so it must be cleared before _encontrada starts the sequence.
    rival_es_ia = false;
    _encontrada();
  }
}

// Both the timer and the "inicio" message can arrive here, and the guard lets the sequence start
// only once.
void PantallaBusqueda::_encontrada() {
  if (encontrada) return;
  encontrada = true;
  Sonido::play("match_found", 0.f, 0.f, 0.0);
  btn_cancelar->disabled = true;
  create_tween()->tween_property(&anillo->exito, 1.f, 0.4);
  titulo->set_text(tr("¡Partida encontrada!"));
  titulo->color = P::CIAN;
  // Scaling works around the pivot, so the title shrinks back from 1.25 towards its own centre and
  // not towards a corner.
  titulo->pivot = titulo->size() * 0.5f;
  titulo->scale = {1.25f, 1.25f};
  create_tween()->tween_property(&titulo->scale, Vec2{1, 1}, 0.4).set_trans(ui::Trans::Back).set_ease(ui::Ease::Out);
  spawn(_tras_encontrar());
}

platform::Task<void> PantallaBusqueda::_tras_encontrar() {
  co_await platform::loop().seconds(1.0);
  // The screen may leave the tree during any wait, so each one is followed by this check before
  // widgets are touched again.
  if (!is_inside_tree()) co_return;
  auto tw = create_tween();
  tw->tween_property(&vista->modulate.a, 0.f, 0.25);
  co_await tw->done();
  if (!is_inside_tree()) co_return;
  // From here titulo, reloj, anillo and btn_cancelar point into a view that is being freed.
  // process, _al_mensaje and _cancelar return early because encontrada is set, so that flag must
  // not be cleared.
  vista->queue_free();
  co_await _vista_vs();
}

// Builds one player's column at a fixed size and leaves its position to the caller, which slides
// it in from outside.
ui::Control& PantallaBusqueda::_lado(bool propio, float ancho) {
  auto& col = add<ui::VBoxContainer>();
  col.name = propio ? "LadoPropio" : "LadoRival";
  col.separation = 8;
  col.alignment = ui::Alignment::Center;
  col.mouse_filter = ui::MouseFilter::Ignore;
  col.set_size({ancho, 560});
  auto& av = col.add<UI::Avatar>();
  av.set_custom_minimum_size({200, 200});
  av.size_flags_h = ui::SIZE_SHRINK_CENTER;
  const Json& pr = MainMenu::red_perfil_rival;
  std::string nombre, sub, mazo_txt;
  // -1 means no known division and hides the badge; 0 is a valid division, hence the >= 0 test
  // further down.
  int division = -1;
  if (propio) {
    av.tex = PerfilUI::tex_avatar("");
    av.marco = json::as_str(Perfil::g("marco"), "fundador");
    nombre = json::as_str(Perfil::g("nombre"), "Jugador");
    sub = tr(json::as_str(Perfil::g("titulo"), ""));  // the titles are the game's own texts
    std::string mz = json::get_str(mazo, "nombre", "Alba");
    mazo_txt = tr("Mazo: ") + Mazos::nombre_visible(mz.empty() ? "Alba" : mz);
    division = int(json::get_int(MainMenu::rango_clasif, "div", -1));
  } else {
    av.tex = PerfilUI::tex_avatar(avatar_rival(pr, rival_es_ia));
    // An AI rival has no network profile, so it gets a fixed frame, no title of its own and no
    // division. The empty title then becomes "JUGADOR", as it does for a network rival without
    // one.
    av.marco = rival_es_ia ? "clasico" : json::get_str(pr, "marco", "clasico");
    nombre = rival_nombre;
    sub = rival_es_ia ? "" : tr(json::get_str(pr, "titulo"));
    if (sub.empty()) sub = tr("JUGADOR");
    mazo_txt = tr("Mazo rival: secreto");
    division = rival_es_ia ? -1 : int(json::get_int(pr, "rango", -1));
  }
  auto& n = col.add<UI::Etiqueta>("", 34, P::ORO, "titulo");
  n.set_text(nombre);
  n.h_align = ui::HAlign::Center;
  n.autowrap = true;  // a long name breaks inside its half of a narrow window
  n.outline_size = 6;
  auto& s = col.add<UI::Etiqueta>("", 17, P::CIAN, "titulo");
  s.set_text(sub);
  s.h_align = ui::HAlign::Center;
  auto& d = col.add<UI::Etiqueta>("", 16, P::CREMA.with_alpha(0.8f));
  d.set_text(mazo_txt);
  d.h_align = ui::HAlign::Center;
  if (modo_clasif && division >= 0) {
    auto& ins = col.add<Insignia>();
    ins.div = division;
    ins.set_custom_minimum_size({110, 126});
    ins.size_flags_h = ui::SIZE_SHRINK_CENTER;
    auto& dn = col.add<UI::Etiqueta>("", 18, P::ORO, "titulo");
    dn.set_text(Clasificatoria::nombre_tr(division));
    dn.h_align = ui::HAlign::Center;
  }
  return col;
}

platform::Task<void> PantallaBusqueda::_vista_vs() {
  Vec2 W = ui::tree().viewport_size();
  auto& tit = add<UI::Etiqueta>("¡Partida encontrada!", 40, P::CIAN, "titulo");
  UI::mayus(tit);
  tit.h_align = ui::HAlign::Center;
  tit.set_anchors_preset(ui::Preset::TopWide);
  tit.set_offsets(0, 40, 0, 100);
  tit.outline_size = 6;
  Vec2 centro{W.x * 0.5f, W.y * 0.48f};
  // The fan goes behind the two sides.
  auto* fan = vfx_ui::abanico(*this, centro, P::ORO, 380);
  // The fan is removed only after the countdown, several seconds later, so it is held weakly in
  // case it has gone by then.
  ui::Weak<ui::Control> fan_w(fan);
  // Each side keeps to its half of the window (a phone held upright is narrower than two sides).
  Vec2 tam{std::min(440.f, W.x * 0.5f - 8.f), 560};
  ui::Control& yo = _lado(true, tam.x);
  ui::Control& el = _lado(false, tam.x);
  vs = &add<UI::Etiqueta>("", 110, P::ORO, "numero");
  vs->set_text("VS");
  vs->outline_size = 4;
  vs->set_size({300, 150});
  vs->h_align = ui::HAlign::Center;
  vs->v_align = ui::VAlign::Center;
  vs->set_position(centro - Vec2{150, 75});
  vs->pivot = {150, 75};
  vs->modulate.a = 0;
  // The columns are centred at a quarter and three quarters of the width. At 1600 they end at x =
  // 180 and 980 and start 720 further out, at -540 and 1700, both outside the window.
  Vec2 pos_yo{W.x * 0.25f - tam.x * 0.5f, centro.y - tam.y * 0.45f};
  Vec2 pos_el{W.x * 0.75f - tam.x * 0.5f, centro.y - tam.y * 0.45f};
  float fuera = W.x * 0.45f;
  yo.set_position(pos_yo - Vec2{fuera, 0});
  el.set_position(pos_el + Vec2{fuera, 0});
  yo.modulate.a = el.modulate.a = 0;
  auto entra = [&](ui::Control& c, Vec2 destino) {
    auto tw = create_tween();
    tw->set_parallel(true);
    // The step function outlives this lambda's call, so it keeps the control's address and not the
    // local reference. Parallel mode runs the slide and the fade together.
    tw->tween_method<Vec2>([p = &c](const Vec2& v) { p->set_position(v); }, c.position(), destino, 0.38)
        .set_trans(ui::Trans::Expo)
        .set_ease(ui::Ease::In);
    tw->tween_property(&c.modulate.a, 1.f, 0.2);
  };
  entra(yo, pos_yo);
  entra(el, pos_el);
  // Slightly shorter than the 0.38 slide, so the clash lands as the two sides reach their places.
  co_await platform::loop().seconds(0.36);
  if (!is_inside_tree()) co_return;
  Sonido::play("clash", -4.f);
  vfx_ui::flash(*this, Color(1.f, 0.85f, 0.55f, 0.45f), 0.35);
  vfx_ui::destello(*this, centro, P::ORO, 900, 0.6);
  vfx_ui::chispas(*this, centro, P::ORO, 46, 720);
  vfx_ui::sacudir(*this, 12, 0.3);
  for (int lado : {-1, 1}) {
    auto& r = add<vfx_ideal::Rayo>();
    r.a = centro;
    r.b = centro + Vec2{330.f * float(lado), platform::global_rng().randf_range(-40.f, 40.f)};
    r.col = Color(0.75f, 0.95f, 1.f, 1.f);
    r.draw_material = vfx_ui::_suma();
    // The bolt removes itself at the end of its own tween; the weak reference covers the case
    // where it has already gone.
    ui::Weak<ui::Control> rw(&r);
    auto tw = r.create_tween();
    tw->tween_interval(0.25);
    tw->tween_property(&r.modulate.a, 0.f, 0.2);
    tw->tween_callback([rw] {
      if (auto* p = rw.get()) p->queue_free();
    });
  }
  // The label starts at 3.4 times its size and drops to 1 around its pivot (150, 75), the middle
  // of its 300 by 150 box, so it stays centred between the players.
  vs->scale = {3.4f, 3.4f};
  auto tv = create_tween();
  tv->set_parallel(true);
  tv->tween_property(&vs->modulate.a, 1.f, 0.06);
  tv->tween_property(&vs->scale, Vec2{1, 1}, 0.22).set_trans(ui::Trans::Back).set_ease(ui::Ease::Out);
  cuenta_atras = &add<UI::Etiqueta>("", 30, P::CREMA, "titulo");
  cuenta_atras->h_align = ui::HAlign::Center;
  cuenta_atras->set_anchors_preset(ui::Preset::BottomWide);
  cuenta_atras->set_offsets(0, -110, 0, -60);
  // Shows 3, 2 and 1 for a second each and then starts. Leaving the tree during any of them ends
  // the coroutine, so the match does not open.
  for (int n = 3; n >= 1; --n) {
    cuenta_atras->set_text(trf("La partida comienza en %d", {n}));
    Sonido::play("ui_click", -6.f);
    co_await platform::loop().seconds(1.0);
    if (!is_inside_tree()) co_return;
  }
  if (auto* f = fan_w.get()) f->queue_free();
  _empezar();
}

void PantallaBusqueda::_empezar() {
  // The trial mode plays the whole presentation but changes no match settings and opens no scene.
  if (solo_prueba) return;
  MainMenu::tutorial_mode = false;
  // A network match was already set up by aplicar_inicio, so this route only lets go of the
  // connection's signals and changes scene. The settings below belong to the AI match.
  if (!rival_es_ia) {
    sus_.soltar();
    transicion::ir(tree(), ESCENA_PARTIDA);
    return;
  }
  std::string nombre = json::get_str(mazo, "nombre", "Alba");
  MainMenu::modo_red = false;
  MainMenu::chosen_deck = nombre.empty() ? "Alba" : nombre;
  MainMenu::rival_deck = Json::object();
  MainMenu::rival_nombre = rival_nombre;
  transicion::ir(tree(), ESCENA_PARTIDA);
}

void PantallaBusqueda::_cancelar() {
  if (encontrada || cancelado) return;
  // Set before anything else, so an "inicio" or a closed connection arriving during the fade is
  // ignored.
  cancelado = true;
  Sonido::play("ui_click");
  if (modo_red) {
    // The server is told before the callbacks are released; the connection itself is left open.
    red::RedCliente::obtener().enviar(Json{{"t", "cancelar"}});
    sus_.soltar();
  }
  ui::Weak<ui::Control> yo(this);
  auto tw = create_tween();
  tw->tween_property(&modulate.a, 0.f, 0.2);
  tw->tween_callback([yo] {
    if (auto* p = yo.get()) p->queue_free();
  });
}

// Turns the waiting view into an error notice instead of building a new one. cancelado is set
// first so that process stops writing the clock into the label that now carries the reason.
void PantallaBusqueda::_fallo(const std::string& texto) {
  cancelado = true;
  titulo->set_text(tr("No se pudo buscar partida"));
  titulo->color = ROJO_FALLO;
  reloj->set_text(texto);
  reloj->font = P::texto();
  reloj->font_size = 19;
  btn_cancelar->set_text(tr("VOLVER"));
  // The old handler must go: _cancelar returns at once when cancelado is set, so the button would
  // not close the screen. The new one releases the callbacks and closes without sending a cancel
  // message.
  btn_cancelar->pressed.disconnect_all();
  btn_cancelar->pressed.connect([this] {
    Sonido::play("ui_click");
    sus_.soltar();
    queue_free();
  });
}

}  // namespace pantallas_red

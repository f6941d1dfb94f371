/*
 * Runs the reaction layer of a match: the sticker and phrase panel, the reactions that pop up by
 * the avatars, and the computer's replies. ready loads the catalogue and builds the button and
 * panel from it. A press on the panel goes through _enviar, which applies the cooldown, shows the
 * reaction with mostrar, and then either sends it over the channel or may schedule a computer
 * reply. The computer's timers end in mostrar too, with side 1, so chat logging, silencing and
 * replacing an earlier reaction happen in one place. _visibles holds weak references because the
 * widgets free themselves when their tweens end.
 */
#include "match_fx/reacciones.h"

#include <algorithm>
#include <cmath>

#include "match/main_screen.h"
#include "platform/core/loop.h"
#include "platform/core/paths.h"
#include "platform/core/rng.h"
#include "platform/core/text.h"
#include "platform/gfx/texture.h"
#include "platform/ui/label.h"
#include "platform/ui/tree.h"
#include "platform/ui/tween.h"
#include "platform/ui/widgets.h"
#include "player_data/perfil.h"
#include "ui_kit/paleta.h"
#include "ui_kit/sonido.h"

namespace match_fx {

using platform::tr;
using platform::trf;
using platform::gfx::DrawList;
using platform::gfx::StyleBox;
using T = ui::Trans;
using E = ui::Ease;

namespace {
constexpr float TAU = 6.2831853f;
constexpr float PI = 3.14159265f;

// Anything but an array counts as an empty list, and elements that aren't strings are passed over,
// so a damaged profile value simply matches nothing.
bool en_lista(const Json& lista, const std::string& s) {
  if (!lista.is_array()) return false;
  for (const Json& x : lista)
    if (x.is_string() && x.get<std::string>() == s) return true;
  return false;
}
// A missing field and one that isn't a string both give "", which callers treat as "no value": a
// record without an id is skipped.
std::string texto(const Json& j, const char* k) {
  auto it = j.find(k);
  return it != j.end() && it->is_string() ? it->get<std::string>() : "";
}

// Any tone other than "alegre" and "molesto" gets the replies of "responde". The lists are static,
// so the returned reference stays valid after the call. The texts stay in Spanish here because
// mostrar translates them.
const std::vector<std::string>& frases_de(const std::string& tono) {
  static const std::vector<std::string> alegre{"¡Uy!", "¡Por poco!", "Lo tenía calculado."};
  static const std::vector<std::string> molesto{"¡Bien jugado!", "¡Gran jugada!", "Eso dolió."};
  static const std::vector<std::string> responde{"¡Gracias!", "¡Wow!", "¡Uy!"};
  return tono == "alegre" ? alegre : tono == "molesto" ? molesto : responde;
}

// A reaction's speech bubble: a cream pill with a tail toward its avatar (below for the own side,
// above for the rival's).
class GloboReaccion : public ui::PanelContainer {
 public:
  explicit GloboReaccion(int lado_) : lado(lado_) {
    name = "GloboReaccion";
    mouse_filter = ui::MouseFilter::Ignore;
    style.bg = P::CREMA;
    style.set_border(3).set_radius(16);
    style.border_color = P::NOCHE;
    style.shadow_color = Color(0, 0, 0, 0.35f);
    style.shadow_size = 8;
    style.shadow_offset = {0, 3};
    style.content_left = style.content_right = 18;
    style.content_top = 8;
    style.content_bottom = 10;
  }
  int lado;
  void draw(DrawList& dl) override {
    ui::PanelContainer::draw(dl);
    // Side 0 has its tail at the bottom edge, the other side at the top. The base sits 3 px inside
    // the pill to cover the border where the tail joins; the tip lies 18 px outside the widget's
    // rectangle, so a 50 px high own bubble has its base at y 47 and its tip at y 68.
    Vec2 s = size();
    float borde = lado == 0 ? s.y : 0, fuera = lado == 0 ? 18.f : -18.f;
    Vec2 a(18, borde - (lado == 0 ? 3.f : -3.f)), b(40, a.y), punta(14, borde + fuera);
    Vec2 tri[3] = {a, b, punta};
    dl.polygon(tri, P::CREMA);
    dl.line({18, borde}, punta, P::NOCHE, 3);
    dl.line({40, borde}, punta, P::NOCHE, 3);
  }
};
}  // namespace

// ---- Offer and pool

Oferta oferta_panel(const Json& catalogo, const Json& equipadas, const Json& frases_equipadas) {
  Oferta o;
  // The conditional yields a temporary copy, and binding it to the const reference keeps it alive
  // until the function returns.
  const Json& todas = catalogo.is_object() && catalogo.contains("pegatinas") ? catalogo["pegatinas"] : Json::array();
  const Json& frases = catalogo.is_object() && catalogo.contains("frases") ? catalogo["frases"] : Json::array();
  // Walking the catalogue rather than the equipped list keeps catalogue order and ignores repeated
  // or unknown equipped ids: with a, b, c in the catalogue and [c, a, a] equipped, the candidates
  // are a, c. The count stops at MAX_PEGATINAS.
  if (todas.is_array())
    for (const Json& p : todas) {
      std::string id = texto(p, "id");
      if (id.empty() || !en_lista(equipadas, id) || !Perfil::pegatina_disponible(id)) continue;
      if (int(o.pegatinas.size()) < Perfil::MAX_PEGATINAS) o.pegatinas.push_back(p);
    }
  // With no usable equipped sticker the panel falls back to the starting set, which is taken as it
  // stands, without the availability check or the limit above.
  if (o.pegatinas.empty() && todas.is_array())
    for (const Json& p : todas) {
      std::string id = texto(p, "id");
      if (std::find(Perfil::PEGATINAS_INICIALES.begin(), Perfil::PEGATINAS_INICIALES.end(), id) !=
          Perfil::PEGATINAS_INICIALES.end())
        o.pegatinas.push_back(p);
    }
  if (frases.is_array()) {
    for (const Json& f : frases)
      if (f.is_string() && en_lista(frases_equipadas, f.get<std::string>())) o.frases.push_back(f.get<std::string>());
    // If no equipped phrase is in the catalogue, all of the catalogue's phrases are offered.
    if (o.frases.empty())
      for (const Json& f : frases)
        if (f.is_string()) o.frases.push_back(f.get<std::string>());
  }
  return o;
}

std::vector<Json> pool_ia(const Json& catalogo, const std::string& adalid) {
  std::vector<Json> v;
  if (!catalogo.is_object() || !catalogo.contains("pegatinas") || !catalogo["pegatinas"].is_array()) return v;
  for (const Json& p : catalogo["pegatinas"]) {
    std::string a = texto(p, "adalid"), id = texto(p, "id");
    if (id.empty()) continue;
    // Takes the champion's own stickers plus those tied to no champion, except unowned ones whose
    // id begins with "ideal" (rfind from position 0 is a prefix test). An empty champion name
    // yields just the unowned part.
    if ((!adalid.empty() && a == adalid) || (a.empty() && id.rfind("ideal", 0) != 0)) v.push_back(p);
  }
  return v;
}

// ---- Button and trail

BotonReaccion::BotonReaccion() {
  name = "BotonReaccion";
  focus_mode = ui::FocusMode::None;
  cursor = ui::CursorShape::Hand;
  tooltip = tr("Reacciones");
  StyleBox vacio;
  vacio.draw_center = false;
  // All the button's styles are blank because draw paints the whole face itself and doesn't call
  // the base class's drawing.
  style_normal = style_hover = style_pressed = style_disabled = style_focus = vacio;
  set_process(true);
  // The hover handlers start tweens on the button through a weak reference, so a signal arriving
  // after the button is gone does nothing.
  ui::Weak<BotonReaccion> w(this);
  auto brillar = [w](float a, double d) {
    if (w.alive()) w->create_tween()->tween_property(&w->brillo, a, d);
  };
  mouse_entered.connect([brillar] { brillar(1, 0.15); });
  mouse_exited.connect([brillar] { brillar(0, 0.25); });
}

void BotonReaccion::draw(DrawList& dl) {
  Vec2 s = size();
  Vec2 c = s * 0.5f;
  // The 4 px margin leaves room for the rings: at the 58 px set in ready, r is 25.
  float r = std::min(s.x, s.y) * 0.5f - 4;
  if (icono_tex) {
    // A picture shows hovering by brightening 15 percent; brillo affects just the drawn face in
    // the other branch.
    float k = is_hovered() ? 1.15f : 1.f;
    dl.texture_rect(icono_tex, {{0, 0}, s}, Color(k, k, k, 1));
  } else {
    dl.circle(c + Vec2(0, 3), r + 1, Color(0, 0, 0, 0.4f));
    for (int i = 0; i < 3; ++i) dl.arc(c, r + 2 + 2.5f * float(i), 0, TAU, 40, Color(1, 0.84f, 0.37f, 0.12f - 0.03f * float(i)), 1.5f);
    dl.circle(c, r, P::NOCHE.lerp(Color::hex("#34306a"), brillo));
    dl.arc(c, r - 1, 0, TAU, 48, P::ORO_MEDIO.lerp(P::ORO, brillo), 2.5f);
    // A gold speech balloon with a small smiling face.
    Vec2 g = c + Vec2(0, -r * 0.08f);
    float gr = r * 0.46f;
    dl.circle(g, gr, P::ORO);
    Vec2 cola[3] = {g + Vec2(-gr * 0.55f, gr * 0.6f), g + Vec2(-gr * 0.1f, gr * 0.85f), g + Vec2(-gr * 0.85f, gr * 1.25f)};
    dl.polygon(cola, P::ORO);
    dl.circle(g + Vec2(-gr * 0.35f, -gr * 0.2f), gr * 0.12f, P::NOCHE);
    dl.circle(g + Vec2(gr * 0.35f, -gr * 0.2f), gr * 0.12f, P::NOCHE);
    dl.arc(g + Vec2(0, gr * 0.05f), gr * 0.45f, 0.2f * PI, 0.8f * PI, 12, P::NOCHE, gr * 0.13f);
  }
  // While the cooldown runs, a dark veil covers the button and a cyan arc grows from the top. At
  // listo 0.4 it spans 0.4 of the full turn.
  if (listo < 1) {
    dl.circle(c, r, Color(0, 0, 0, 0.45f));
    dl.arc(c, r - 2, -PI / 2, -PI / 2 + TAU * std::clamp(listo, 0.f, 1.f), 40, P::CIAN, 3);
  }
}

Estela::Estela() : ui::Control("Estela") {
  mouse_filter = ui::MouseFilter::Ignore;
}

void Estela::draw(DrawList& dl) {
  // Dots sit at 22, 48 and 74 percent of the way and grow toward the reaction. Each appears once
  // avance reaches its fraction, so at 0.5 the first two are drawn.
  const float fr[3] = {0.22f, 0.48f, 0.74f}, radio[3] = {5, 8, 11};
  for (int i = 0; i < 3; ++i) {
    if (avance < fr[i]) continue;
    Vec2 p = desde + (hasta - desde) * fr[i];
    dl.circle(p + Vec2(1, 2), radio[i] + 2, Color(0, 0, 0, 0.35f));
    dl.circle(p, radio[i] + 2, P::NOCHE);
    dl.circle(p, radio[i], Color::hex("#fff6dc"));
  }
}

// ---- The widget

Reacciones::Reacciones(match::Main& m) : main(m) {
  set_anchors_preset(ui::Preset::FullRect);
  mouse_filter = ui::MouseFilter::Ignore;
  set_process(true);
  set_process_input(true);
  azar = [] { return platform::global_rng().randf(); };
}

double Reacciones::ahora() const {
  return platform::loop().real_time();
}

// An open effects channel counts as online even when the match's own flag is unset; this is what
// switches the computer's reactions off.
bool Reacciones::_en_red() const {
  return main.en_red || (main.efx && !main.efx->canal.expired());
}

// The order matters: _crear_panel makes its buttons from the lists _cargar fills, and it doesn't
// rebuild them when those lists change later.
void Reacciones::ready() {
  _cargar();
  auto& b = add<BotonReaccion>();
  b.set_size({58, 58});
  b.pressed.connect([this] { alternar(); });
  boton_r = &b;
  boton = &b;
  _crear_panel();
  _ubicar();
}

void Reacciones::_cargar() {
  // If the resource can't be read or isn't a JSON object, cat stays null and both the full list
  // and the offer come out empty. _todas keeps the whole catalogue, since textura and the
  // computer's pool need stickers the player hasn't equipped.
  Json cat;
  if (auto t = platform::paths::read_resource("data/reacciones.json"))
    if (auto j = platform::json::parse(*t); j && j->is_object()) cat = *j;
  _todas.clear();
  if (cat.is_object() && cat.contains("pegatinas") && cat["pegatinas"].is_array())
    for (const Json& p : cat["pegatinas"]) _todas.push_back(p);
  Oferta o = oferta_panel(cat, Perfil::g("pegatinas", Json::array()), Perfil::g("frases", Json::array()));
  pegatinas = std::move(o.pegatinas);
  frases = std::move(o.frases);
}

platform::gfx::TexturePtr Reacciones::textura(const std::string& id) {
  if (auto it = _tex.find(id); it != _tex.end()) return it->second;
  if (_sin_tex.count(id)) return nullptr;
  // An id becomes part of a file path only if the catalogue lists it. Failures are remembered in
  // _sin_tex so they aren't retried on each call, which also means an id asked for before _cargar
  // has filled _todas stays without a picture in this object.
  bool conocida = std::any_of(_todas.begin(), _todas.end(), [&](const Json& p) { return texto(p, "id") == id; });
  platform::gfx::TexturePtr t;
  if (conocida) t = platform::gfx::texture_cache::get("assets/pegatinas/" + id + ".webp");
  if (!t) {
    _sin_tex[id] = true;
    return nullptr;
  }
  return _tex[id] = t;
}

void Reacciones::_crear_panel() {
  auto& p = crear_panel("PanelReacciones");
  auto& col = p.add<ui::VBoxContainer>();
  col.separation = 8;
  auto rotulo = [](ui::Control& padre, const std::string& t, platform::gfx::FontPtr f, int tam, Color c) -> ui::Label& {
    auto& l = padre.add<ui::Label>(tr(t));
    l.font = std::move(f);
    l.font_size = tam;
    l.color = c;
    return l;
  };
  rotulo(col, "Reacciones", P::titulo(), 22, P::ORO);
  rotulo(col, "PEGATINAS", P::texto(), 12, P::ORO_MEDIO);
  // Four 92 px cells with 6 px gaps make a row of 386 px, close to the 378 px of the two phrase
  // columns below.
  auto& rejilla = col.add<ui::GridContainer>(4);
  rejilla.h_separation = rejilla.v_separation = 6;
  for (const Json& pg : pegatinas) {
    std::string id = texto(pg, "id");
    auto& b = rejilla.add<ui::Button>();
    b.name = "Pegatina";
    b.set_custom_minimum_size({92, 92});
    b.focus_mode = ui::FocusMode::None;
    b.cursor = ui::CursorShape::Hand;
    b.flat = true;
    b.tooltip = tr(texto(pg, "nombre"));
    auto& img = b.add<ui::TextureRect>(textura(id));
    img.set_anchors_preset(ui::Preset::FullRect);
    img.stretch = ui::Stretch::KeepAspectCentered;
    // The picture covers the whole button, so it must ignore the mouse for the button to receive
    // hover and presses.
    img.mouse_filter = ui::MouseFilter::Ignore;
    ui::Weak<ui::Button> w(&b);
    auto escalar = [w](float s, double d) {
      if (!w.alive()) return;
      // The pivot is set at each hover because the button's size is known only after layout;
      // without it the sticker would not grow from its centre.
      w->pivot = w->size() * 0.5f;
      w->create_tween()->tween_property(&w->scale, Vec2(s, s), d);
    };
    b.mouse_entered.connect([escalar] { escalar(1.12f, 0.1); });
    b.mouse_exited.connect([escalar] { escalar(1.f, 0.12); });
    b.pressed.connect([this, id] { _enviar("pegatina", id); });
  }
  rotulo(col, "FRASES", P::texto(), 12, P::ORO_MEDIO);
  auto& fr = col.add<ui::GridContainer>(2);
  fr.h_separation = fr.v_separation = 6;
  StyleBox pill;
  pill.bg = P::CREMA;
  pill.set_border(2).set_radius(12);
  pill.border_color = P::NOCHE;
  StyleBox pill_h = pill;
  pill_h.bg = Color::hex("#fff3c8");
  pill_h.border_color = P::ORO_MEDIO;
  for (const std::string& f : frases) {
    auto& b = fr.add<ui::Button>(tr(f));
    b.name = "Frase";
    b.set_custom_minimum_size({186, 40});
    b.clip_text = true;
    b.ellipsis = true;
    b.focus_mode = ui::FocusMode::None;
    b.cursor = ui::CursorShape::Hand;
    b.font = P::texto();
    b.font_size = 15;
    b.font_color = b.font_hover_color = b.font_pressed_color = P::NOCHE;
    b.style_normal = pill;
    b.style_hover = b.style_pressed = pill_h;
    // The button shows the translation but passes on the Spanish text, which is the form mostrar
    // translates and the channel carries.
    b.pressed.connect([this, f] { _enviar("frase", f); });
  }
  auto& fila = col.add<ui::HBoxContainer>();
  fila.separation = 10;
  auto& l = rotulo(fila, "Silenciar al rival", P::texto(), 15, P::CREMA);
  l.size_flags_h = ui::SIZE_EXPAND_FILL;
  l.v_align = ui::VAlign::Center;
  auto& s = fila.add<ui::Button>();
  s.name = "Silenciar";
  s.set_custom_minimum_size({80, 30});
  s.focus_mode = ui::FocusMode::None;
  s.cursor = ui::CursorShape::Hand;
  s.font = P::texto();
  s.font_size = 15;
  s.font_color = s.font_hover_color = s.font_pressed_color = P::CREMA;
  s.pressed.connect([this] {
    silenciado = !silenciado;
    _pintar_silencio();
    // Silencing also takes away the rival's reaction already on screen. The reference is cleared
    // so the node isn't queued for freeing again by the next mostrar.
    if (silenciado)
      if (auto* v = _visibles[1].get()) {
        v->queue_free();
        _visibles[1].reset();
      }
  });
  silencio = &s;
  _pintar_silencio();
}

void Reacciones::_pintar_silencio() {
  if (!silencio) return;
  StyleBox st;
  st.bg = Color::hex(silenciado ? "#4a2430" : "#2c2f55");
  st.set_border(2).set_radius(8);
  st.border_color = P::ORO;
  silencio->style_normal = silencio->style_hover = silencio->style_pressed = st;
  silencio->set_text(tr(silenciado ? "Sí" : "No"));
}

void Reacciones::_ubicar() {
  Vec2 S = size();
  // Before the first layout the layer has no width, so the viewport's size stands in. On a 720 px
  // high screen the y passed on is 400.
  if (S.x <= 0) S = platform::ui::tree().viewport_size();
  ubicar_con({6, S.y / 2 + 40});
}

void Reacciones::poner_icono(const platform::gfx::TexturePtr& t) {
  // Without a button yet the picture is dropped, so this has an effect only after ready.
  if (boton_r) boton_r->icono_tex = t;
}

void Reacciones::alternar() {
  alternar_panel();
}

void Reacciones::input(const ui::InputEvent& ev) {
  cerrar_si_fuera(ev);
}

void Reacciones::process(double) {
  // Progress is elapsed time over ESPERA: one second after a reaction, 1 / 2.5 gives 0.4.
  if (boton_r) boton_r->listo = float(std::clamp((ahora() - _ultima) / ESPERA, 0.0, 1.0));
  seguir_tamano();
}

// ---- Sending and showing

void Reacciones::_enviar(const std::string& tipo, const std::string& valor) {
  if (ahora() - _ultima < ESPERA) return;
  // The time is stamped before anything is shown, so a second press within ESPERA is turned away
  // at the check above.
  _ultima = ahora();
  if (abierto) alternar();
  mostrar(0, tipo, valor);
  if (_en_red()) {
    if (main.efx)
      if (auto c = main.efx->canal.lock()) c->enviar(Json{{"t", "reaccion"}, {"tipo", tipo}, {"valor", valor}});
    // Online play ends here even if no channel could be locked, so the computer never answers in
    // place of a human rival.
    return;
  }
  // Four times in ten the computer answers, after 1.2 to 2.5 seconds. The first draw decides
  // whether, the second how long, an order that matters when azar is replaced by a fixed sequence.
  if (azar() < 0.4) _ia_responder(1.2 + azar() * 1.3, "responde");
}

ui::Control& Reacciones::_globo(const std::string& txt, int lado) {
  auto& g = add<GloboReaccion>(lado);
  auto& l = g.add<ui::Label>(txt);
  l.font = P::titulo();
  l.font_size = 24;
  l.color = P::NOCHE;
  l.h_align = ui::HAlign::Center;
  // Short texts keep their natural width; a text wider than 380 px at size 24 wraps inside a fixed
  // 380 px column.
  if (P::titulo()->width(txt, 24) > 380) {
    l.autowrap = true;
    l.set_custom_minimum_size({380, 0});
  }
  return g;
}

void Reacciones::mostrar(int lado, const std::string& tipo, const std::string& valor) {
  bool pegatina = tipo == "pegatina";
  // The chat line comes before the checks below, so a silenced rival's reaction, or one without an
  // avatar to stand by, is still logged.
  if (main.game && main.game->players.size() >= 2) {
    std::string quien = lado == 0 ? tr("Tú") : main.game->pname(1 - main.human);
    main.registrar_chat(quien, pegatina ? tr("envía una pegatina") : trf("«%s»", {tr(valor)}),
                        lado == 0 ? "#8fd3ff" : "#c79bff");
  }
  if (lado == 1 && silenciado) return;
  std::size_t i = lado == 0 ? 0 : 1;
  // Each side shows one reaction at a time, so a new one removes the old at once. The old trail
  // isn't tracked here and fades out on its own tween.
  if (auto* v = _visibles[i].get()) v->queue_free();
  _visibles[i].reset();
  ui::Control* avatar = lado == 0 ? static_cast<ui::Control*>(main.my_avatar) : static_cast<ui::Control*>(main.opp_avatar);
  if (!avatar) return;
  ui::Control* nodo;
  if (pegatina) {
    auto& t = add<ui::TextureRect>(textura(valor));
    t.name = "Pegatina";
    t.stretch = ui::Stretch::KeepAspectCentered;
    t.set_size({160, 160});
    nodo = &t;
    Sonido::play("pegatina", 0, 0.08f, 0);
  } else {
    nodo = &_globo(tr(valor), lado);
    Sonido::play("frase", 0, 0.06f, 0);
  }
  nodo->mouse_filter = ui::MouseFilter::Ignore;
  // The node stays transparent until the coroutine has placed it; otherwise it would flash at its
  // initial position for a frame.
  nodo->modulate.a = 0;
  nodo->z_index = 1;
  _visibles[i] = ui::Weak<ui::Control>(nodo);
  ui::Weak<ui::Control> w(nodo), wa(avatar);
  // The lambda captures nothing and takes its values as parameters, because parameters are copied
  // into the coroutine's frame while captures would die with the temporary lambda. Waiting one
  // frame lets layout settle the bubble's size, and either widget may be gone by then, hence the
  // check.
  spawn([](Reacciones& yo, ui::Weak<ui::Control> w, ui::Weak<ui::Control> wa, int lado) -> platform::Task<void> {
    co_await platform::loop().next_frame();
    if (!w.alive() || !wa.alive()) co_return;
    ui::Control& n = *w;
    Vec2 S = n.size(), V = yo.size();
    platform::gfx::Rect A = wa->global_rect();
    A.pos -= yo.global_position();
    // Offsets are designed for a 92 px avatar and scale with its width. For such an avatar at left
    // 100 and top 600, an own 160 px sticker lands at (124, 364).
    float k = A.size.x > 0 ? A.size.x / 92 : 1;
    Vec2 p(A.left() + 24 * k, lado == 0 ? A.top() - 76 * k - S.y : A.bottom() + 16 * k);
    // The inner max keeps the upper bound from falling below 4 when the reaction is larger than
    // the layer, since std::clamp requires ordered bounds.
    p.x = std::clamp(p.x, 4.f, std::max(4.f, V.x - S.x - 4));
    p.y = std::clamp(p.y, 4.f, std::max(4.f, V.y - S.y - 4));
    n.set_position(p);
    // This point is both the end of the trail and the pivot of the pop, so the reaction seems to
    // grow out of its dots.
    Vec2 ancla(0.3f * S.x, lado == 0 ? S.y : 0);
    auto& e = yo.add<Estela>();
    e.set_size(V);
    e.desde = {A.center().x, lado == 0 ? A.top() : A.bottom()};
    e.hasta = p + ancla;
    // Moved before the reaction in child order so the dots are painted underneath it.
    yo.move_child(&e, n.index_in_parent());
    ui::Weak<Estela> we(&e);
    auto te = e.create_tween();
    // The trail lasts 0.18 + 3.0 + 0.3 = 3.48 seconds, while the reaction lasts 0.4 + 2.8 + 0.35 =
    // 3.55.
    te->tween_property(&e.avance, 1.f, 0.18);
    te->tween_interval(3.0);
    te->tween_property(&e.modulate.a, 0.f, 0.3);
    te->tween_callback([we] {
      if (auto* x = we.get()) x->queue_free();
    });
    n.pivot = ancla;
    n.scale = {0.2f, 0.2f};
    float s = lado == 0 ? -1.f : 1.f;
    n.rotation = s * 8 * PI / 180;
    n.modulate.a = 1;
    auto tw = n.create_tween();
    // Scale and rotation run together; each chain() then waits for the steps before it, so the
    // hold, the fade and the freeing follow in turn. The last callback tests both weak references
    // because the trail has normally freed itself already.
    tw->set_parallel(true);
    tw->tween_property(&n.scale, Vec2(1, 1), 0.32).set_trans(T::Back).set_ease(E::Out);
    tw->tween_property(&n.rotation, s * 2 * PI / 180, 0.4).set_trans(T::Elastic).set_ease(E::Out);
    tw->chain().tween_interval(DURACION);
    tw->chain().tween_property(&n.modulate.a, 0.f, 0.35);
    tw->chain().tween_callback([w, we] {
      if (auto* x = w.get()) x->queue_free();
      if (auto* x = we.get()) x->queue_free();
    });
  }(*this, w, wa, lado));
}

// ---- The computer opponent

void Reacciones::preparar_ia(const std::string& adalid) {
  // The catalogue is loaded on demand, so this also works before ready. The full list is wrapped
  // in an object again because pool_ia expects the catalogue's shape.
  if (_todas.empty()) _cargar();
  Json cat = Json::object();
  cat["pegatinas"] = Json::array();
  for (const Json& p : _todas) cat["pegatinas"].push_back(p);
  _ia_pool = pool_ia(cat, adalid);
}

// Unknown event names are ignored. The greeting neither checks nor starts the ESPERA_IA cooldown,
// while the damage replies do both through _ia_responder.
void Reacciones::evento(const std::string& e) {
  if (_en_red()) return;
  if (e == "inicio") {
    if (azar() < 0.65) _ia_frase({"¡Hola!", "¡Buena suerte!"}, 0.6);
  } else if (e == "ia_dañada") {
    if (azar() < 0.3) _ia_responder(0.9, "molesto");
  } else if (e == "humano_dañado") {
    if (azar() < 0.3) _ia_responder(0.9, "alegre");
  }
}

void Reacciones::_ia_frase(std::vector<std::string> opciones, double demora) {
  if (opciones.empty()) return;
  // The min keeps the index valid if azar returns exactly 1: with two options, 1 * 2 gives 2,
  // which is cut to 1.
  std::string f = opciones[std::min(opciones.size() - 1, std::size_t(azar() * double(opciones.size())))];
  add_timer().start(demora, [this, f] { mostrar(1, "frase", f); });
}

void Reacciones::_ia_responder(double demora, const std::string& tono) {
  if (ahora() - _ia_ultima < ESPERA_IA || _ia_pool.empty()) return;
  // The cooldown starts when the reply is scheduled, not when it appears, so events during the
  // delay can't queue a second one. Silencing is tested in mostrar when the timer fires, so it
  // also stops a reply already waiting.
  _ia_ultima = ahora();
  add_timer().start(demora, [this, tono] {
    if (azar() < 0.3) {
      const auto& fs = frases_de(tono);
      mostrar(1, "frase", fs[std::min(fs.size() - 1, std::size_t(azar() * double(fs.size())))]);
      return;
    }
    std::vector<const Json*> elegibles;
    // A "responde" reply may use any sticker in the pool; other tones need a match, and if none
    // matches the whole pool is used instead. The pointers refer into _ia_pool and are used only
    // within this callback.
    for (const Json& p : _ia_pool)
      if (tono == "responde" || texto(p, "tono") == tono) elegibles.push_back(&p);
    if (elegibles.empty())
      for (const Json& p : _ia_pool) elegibles.push_back(&p);
    const Json& p = *elegibles[std::min(elegibles.size() - 1, std::size_t(azar() * double(elegibles.size())))];
    mostrar(1, "pegatina", texto(p, "id"));
  });
}

}  // namespace match_fx

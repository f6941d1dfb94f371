/*
 * Plays an ink story in a dialogue box with typed text, portraits at both sides, a highlighted
 * target and choice buttons. cargar has to succeed first, since reproducir returns at once without
 * a story; reproducir then fades the box in, shows line after line and fades out when the story
 * can go no further. One signal, siguiente_, carries the end of typing, the click to go on and the
 * picked option, so _escribiendo, opciones and _eleccion tell these apart. A line tagged espera
 * ends reproducir early with the box still up, until soltar releases it or reponer shows it again.
 */
#include "match_fx/dialogo_ink.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/loop.h"
#include "platform/core/paths.h"
#include "platform/core/text.h"
#include "platform/gfx/texture.h"
#include "platform/ui/tree.h"
#include "player_data/perfil.h"
#include "ui_kit/movil.h"
#include "ui_kit/paleta.h"

namespace match_fx {

using platform::tr;
using platform::gfx::Color;
using platform::gfx::DrawList;
using platform::gfx::StyleBox;
using platform::gfx::Vec2;
using T = ui::Trans;
using E = ui::Ease;

// ---- Tags, timing, names

EtiquetasLinea leer_etiquetas(const std::vector<std::string>& tags) {
  // Splits each tag at its first colon and trims both halves, so " animo : burla " gives animo =
  // "burla"; a tag without a colon is ignored. For quien, animo and resalta the first occurrence
  // wins, even when its value is empty.
  EtiquetasLinea e;
  bool visto_quien = false, visto_animo = false, visto_resalta = false;
  for (const std::string& crudo : tags) {
    std::string t = platform::trim(crudo);
    auto dos = t.find(':');
    if (dos == std::string::npos) continue;
    std::string k = platform::trim(t.substr(0, dos)), v = platform::trim(t.substr(dos + 1));
    if (k == "quien" && !visto_quien) {
      visto_quien = true;
      // An empty quien uses up the key but leaves the default speaker in place.
      if (!v.empty()) e.quien = v;
    } else if (k == "animo" && !visto_animo) {
      visto_animo = true;
      e.animo = v;
    } else if (k == "resalta" && !visto_resalta) {
      visto_resalta = true;
      e.resalta = v;
      // Set even for an empty value, so the flag tells "resalta:" apart from no tag at all.
      e.resaltar = true;
    } else if (k == "espera" && !v.empty()) {
      e.espera = true;
    }
  }
  return e;
}

// Seconds of typing, counted in characters rather than bytes so accented letters cost the same as
// plain ones. The floor of 0.35 s keeps very short lines from appearing at once.
double tiempo_tecleo(const std::string& linea) {
  return std::max(0.35, double(platform::utf8_length(linea)) / DialogoInk::VEL_LETRAS);
}

// Display name for a speaker id. An id with no usable entry in the table falls back to itself with
// spaces for underscores: "el_rey" becomes "EL REY".
std::string nombre_de(const Json& nombres, const std::string& id) {
  std::string n;
  if (nombres.is_object() && nombres.contains(id) && nombres[id].is_string()) n = nombres[id].get<std::string>();
  if (n.empty()) {
    n = id;
    std::replace(n.begin(), n.end(), '_', ' ');
  }
  return platform::utf8_upper(n);
}

// ---- Spotlight

Foco::Foco() : ui::Control("Foco") {
  mouse_filter = ui::MouseFilter::Ignore;
  set_process(true);
}
// The running time only feeds the pulse of the frame in draw.
void Foco::process(double dt) {
  t += dt;
}

void Foco::draw(DrawList& dl) {
  if (a <= 0.01f) return;
  Rect s{{0, 0}, size()};
  // With no target the whole area gets one light veil instead of a cut-out.
  if (objetivo.empty()) {
    dl.rect(s, Color(0, 0, 0, 0.25f * a * oscuro));
    return;
  }
  Rect o = objetivo.grown(10);
  // objetivo is in global coordinates, while drawing is relative to this control.
  o.pos -= global_position();
  Color velo(0, 0, 0, 0.55f * a * oscuro);
  // Four bands leave the target uncovered: full-width ones above and below, and two at the sides
  // just as tall as the target. The clamps to zero keep a target that sticks out past an edge from
  // giving a band a negative size. When oscuro is 0 the bands are skipped but the golden frame is
  // still drawn.
  if (velo.a > 0) {
    dl.rect({{0, 0}, {s.size.x, std::max(0.f, o.top())}}, velo);
    dl.rect({{0, o.bottom()}, {s.size.x, std::max(0.f, s.size.y - o.bottom())}}, velo);
    dl.rect({{0, o.top()}, {std::max(0.f, o.left()), o.size.y}}, velo);
    dl.rect({{o.right(), o.top()}, {std::max(0.f, s.size.x - o.right()), o.size.y}}, velo);
  }
  // Maps the sine to 0..1, so the rings below swing between 60% and 100% of their alpha. They sit
  // 2, 6, 10 and 14 units outside the frame, fainter as they go out.
  float p = 0.5f + 0.5f * std::sin(4 * float(t));
  const float alfas[4] = {0.22f, 0.17f, 0.12f, 0.07f};
  for (int i = 0; i < 4; ++i) {
    Color c = P::ORO;
    c.a = alfas[i] * a * (0.6f + 0.4f * p);
    dl.rect_outline(o.grown(2 + 4 * float(i)), c, 3);
  }
  Color marco = P::ORO;
  marco.a = 0.95f * a;
  dl.rect_outline(o, marco, 3);
}

// ---- The box

DialogoInk::DialogoInk() {
  set_anchors_preset(ui::Preset::FullRect);
  mouse_filter = ui::MouseFilter::Ignore;
}

void DialogoInk::ready() {
  set_anchors_preset(ui::Preset::FullRect);
  set_offsets(0, 0, 0, 0);
  _movil = Movil::activo();
  // Portrait side length; _pos_retrato, the portrait size and its pivot all derive from it.
  s_ = _movil ? 190.f : 250.f;
  // A missing or malformed file is tolerated: names then come from the ids and portraits get no
  // crop.
  if (auto t = platform::paths::read_resource("data/dialogos.json"))
    if (auto j = platform::json::parse(*t); j && j->is_object()) {
      _recortes = j->value("recorte", Json::object());
      _nombres = j->value("nombres", Json::object());
    }
  foco = &add<Foco>();
  foco->set_anchors_preset(ui::Preset::FullRect);
  auto& p = add<ui::Panel>();
  panel = &p;
  p.name = "Panel";
  p.mouse_filter = ui::MouseFilter::Ignore;
  p.style.bg = Color::hex("#120d18");
  p.style.bg.a = 0.93f;
  p.style.set_border(3).set_radius(18);
  p.style.border_color = P::ORO_MEDIO;
  p.style.shadow_color = Color(0, 0, 0, 0.5f);
  p.style.shadow_size = 16;
  p.style.shadow_offset = {0, 6};
  p.style.set_content_margin(0);
  // Starts invisible, which is what makes the first _entrar take its fade-in path.
  p.modulate.a = 0;
  p.z_index = 1;
  nombre = &p.add<ui::Label>();
  nombre->font = P::deco();
  nombre->font_size = 36;
  nombre->color = P::ORO;
  nombre->outline_size = 8;
  nombre->outline_color = Color::hex("#1a1006");
  texto = &p.add<ui::RichTextLabel>();
  texto->font = P::texto();
  texto->font_size = 34;
  texto->default_color = Color::hex("#f3ead8");
  texto->scroll_active = false;
  texto->show_scroll_bar = false;
  texto->mouse_filter = ui::MouseFilter::Ignore;
  marca = &p.add<ui::Label>("▼");
  marca->font = P::texto();
  marca->font_size = 22;
  marca->color = P::ORO;
  marca->hide();
  _layout(-1);
}

void DialogoInk::gui_input(const ui::InputEvent& ev) {
  if (ev.is_press(ui::MouseButton::Left) || (ev.type == ui::InputEvent::Type::Touch && ev.pressed)) {
    ev.accept();
    avanzar();
  }
}

// A click during typing completes the line, and the next one moves on. Killing the tween first
// keeps its callback from reporting the same end again. While options are up or a line is waiting,
// clicks do nothing here.
void DialogoInk::avanzar() {
  if (_escribiendo) {
    if (tecleo_) tecleo_->kill();
    texto->visible_ratio = 1;
    _escribiendo = false;
    siguiente_.emit();  // the typing ends now
    return;
  }
  if (!opciones.empty() || esperando) return;
  siguiente_.emit();
}

Task<bool> DialogoInk::cargar(std::string ruta_json) {
  if (!platform::ink::is_set_up()) {
    // Set up at the end of a frame; asked between frames, that is the end of the next one.
    auto hecho = std::make_shared<bool>(false);
    // The flag is shared because the deferred call may run after this coroutine has given up
    // waiting and its locals are gone.
    platform::loop().call_deferred([hecho] {
      platform::ink::setup();
      *hecho = true;
    });
    for (int i = 0; i < 2 && !*hecho; ++i) co_await platform::loop().next_frame();
    if (!platform::ink::is_set_up()) co_return false;
  }
  auto t = platform::paths::read_resource(ruta_json);
  if (!t || t->empty()) co_return false;
  story = platform::ink::Story::from_json(*t);
  co_return story != nullptr;
}

// Null stands for both "no story" and "no such variable". A divert target is returned as its path
// string.
Json DialogoInk::variable(const std::string& n) const {
  if (!story) return nullptr;
  auto v = story->variable(n);
  if (!v) return nullptr;
  return std::visit(
      [](const auto& x) -> Json {
        using X = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<X, platform::ink::DivertTarget>)
          return x.path;
        else
          return x;
      },
      *v);
}

bool DialogoInk::poner_variable(const std::string& n, const Json& v) {
  if (!story) return false;
  if (v.is_boolean()) return story->set_variable(n, v.get<bool>());
  // Integers are tested before general numbers, because is_number also accepts them and 3 would
  // otherwise be stored as 3.0.
  if (v.is_number_integer()) return story->set_variable(n, std::int64_t(v.get<std::int64_t>()));
  if (v.is_number()) return story->set_variable(n, v.get<double>());
  if (v.is_string()) return story->set_variable(n, v.get<std::string>());
  return false;
}

// Takes the knot name by value, since a coroutine parameter held by reference could dangle once it
// suspends.
Task<void> DialogoInk::reproducir(std::string nudo) {
  if (!story) co_return;
  esperando = false;
  story->choose_path_string(nudo);
#ifndef NDEBUG
  platform::log("[ink] ", "nudo " + nudo);
#endif
  co_await _entrar();
  while (true) {
    if (story->can_continue()) {
      std::string linea = platform::trim(story->continue_story());
      // Lines that are blank after trimming are skipped without asking for a click.
      if (linea.empty()) continue;
      std::vector<std::string> tags = story->current_tags();
      co_await _mostrar(linea, tags);
      if (leer_etiquetas(tags).espera) {
        // Kept so that reponer can show the same line again without moving the story.
        _ultima_espera = Espera{linea, tags};
        co_return;  // the box stays up while the player acts
      }
      co_await siguiente_.next();
    } else if (!story->current_choices().empty()) {
      int i = co_await _elegir();
      story->choose_choice_index(i);
    } else {
      break;
    }
  }
  co_await _salir();
}

Task<void> DialogoInk::reponer() {
  if (!_ultima_espera) co_return;
  // A copy, because soltar may clear _ultima_espera while this coroutine is suspended.
  Espera e = *_ultima_espera;
  co_await _entrar();
  co_await _mostrar(e.linea, e.tags);
}

// Does nothing unless a line is waiting. With animar false the state is released but the box stays
// visible.
void DialogoInk::soltar(bool animar) {
  if (!esperando) return;
  esperando = false;
  _ultima_espera.reset();
  if (animar) spawn(_salir());
}

// A box already showing is kept as it is, so consecutive knots play without a flicker; the running
// fade is killed first so it can't go on hiding the box.
Task<void> DialogoInk::_entrar() {
  if (fundido_) fundido_->kill();
  if (panel->modulate.a > 0.95f) {
    foco->a = 1;
    co_return;
  }
  // Coming back from hidden (or from a fading out that this cuts short): the box fades in empty,
  // never over the last knot's line, and each portrait comes in again with its first line.
  nombre->set_text("");
  texto->set_text("");
  marca->hide();
  for (auto& [id, w] : retratos)
    if (auto* r = w.get()) r->modulate.a = 0;
  fundido_ = create_tween();
  fundido_->set_parallel(true);
  fundido_->tween_property(&panel->modulate.a, 1.f, 0.3).set_trans(T::Sine);
  fundido_->tween_property(&foco->a, 1.f, 0.3).set_trans(T::Sine);
  co_await platform::loop().seconds(0.3);
}

Task<void> DialogoInk::_salir() {
  // Stops taking clicks before the fade starts, so the vanishing box doesn't block what lies under
  // it.
  mouse_filter = ui::MouseFilter::Ignore;
  if (fundido_) fundido_->kill();
  fundido_ = create_tween();
  fundido_->set_parallel(true);
  fundido_->tween_property(&panel->modulate.a, 0.f, 0.25);
  fundido_->tween_property(&foco->a, 0.f, 0.25);
  for (auto& [id, w] : retratos)
    if (auto* r = w.get()) fundido_->tween_property(&r->modulate.a, 0.f, 0.25);
  // Slightly longer than the 0.25 s fade, so the awaiting code resumes once the box is hidden.
  co_await platform::loop().seconds(0.26);
}

// Places the panel and leaves room for portraits on occupied sides; lado is -1 for left and 1 for
// right. On a 1920x1080 non-mobile screen the panel is 1180 wide at x = 370, with its top at
// 507.6, or at 72.4 while waiting. With a portrait only on the left the text gets 1180 - 230 - 40
// = 910.
void DialogoInk::_layout(int lado) {
  Vec2 S = size();
  if (S.x <= 0) S = ui::tree().viewport_size();
  float w = _movil ? S.x - 24 : std::min(S.x - 80, 1180.f);
  float top = esperando ? (_movil ? 0.02f : 0.03f) * S.y + 40 : 0.47f * S.y;
  panel->set_position({(S.x - w) * 0.5f, top});
  panel->set_size({w, 220});
  auto hay = [&](int l) {
    // The side about to speak counts as occupied although its portrait may not exist or be visible
    // yet.
    if (l == lado) return true;
    for (auto& [id, wr] : retratos)
      if (auto* r = wr.get(); r && r->modulate.a > 0.1f && lado_de_[id] == l) return true;
    return false;
  };
  float ancho = _movil ? 170.f : 230.f;
  float izq = hay(-1) ? ancho : 40.f, der = hay(1) ? ancho : 40.f;
  nombre->set_rect_raw({izq, 14}, {w - izq - der, 40});
  texto->set_rect_raw({izq, 66}, {w - izq - der, 140});
  marca->set_rect_raw({w - der - 10, 180}, marca->combined_minimum_size());
}

// Lets 24% of the portrait hang outside the panel on either side: with s_ = 250 that is 60 units.
// It reads the panel's rectangle, so _layout has to run first.
Vec2 DialogoInk::_pos_retrato(int lado) const {
  Rect p = panel->rect();
  float x = lado < 0 ? p.left() - 0.24f * s_ : p.right() - 0.76f * s_;
  return {x, p.center().y - s_ * 0.5f};
}

// Returns the portrait for an id, creating it on first use or when the weak reference has expired.
// A new one starts transparent, and _mostrar slides it in.
Retrato& DialogoInk::_retrato(const std::string& id) {
  if (auto it = retratos.find(id); it != retratos.end())
    if (auto* r = it->second.get()) return *r;
  auto& r = add<Retrato>();
  r.adalid = id;
  r.z_index = 2;
  std::string ruta = Perfil::tex_carta(id, "a");
  r.tex = ruta.empty() ? nullptr : platform::gfx::texture_cache::get(ruta);
  const Json& c = _recortes.is_object() && _recortes.contains(id) ? _recortes[id] : Json();
  if (r.tex && c.is_array() && c.size() == 4) {
    // Crop values are relative to a texture 600 wide, so one 1200 wide doubles them.
    float k = r.tex->size().x / 600.f;
    r.recorte = Rect{{c[0].get<float>() * k, c[1].get<float>() * k}, {c[2].get<float>() * k, c[3].get<float>() * k}};
  }
  r.color = Color::hex(id == "leonhart" ? "#e7c33c" : "#5b7bd6");
  r.set_size({s_, s_ + 80});
  // Centred on the upper s_ by s_ square, not on the full height, so the turns and swellings of
  // _animo go around that point.
  r.pivot = {s_ * 0.5f, s_ * 0.5f};
  r.modulate.a = 0;
  retratos[id] = ui::Weak<Retrato>(&r);
  lado_de_[id] = id == "leonhart" ? -1 : 1;
  return r;
}

// Plays a short gesture that ends back at rest. Steps run in sequence, and parallel() joins the
// next one to the step before it. An unknown or empty mood moves nothing.
void DialogoInk::_animo(Retrato& r, const std::string& animo) {
  auto tw = r.create_tween();
  if (animo == "saludo") {
    tw->tween_property(&r.empuje, Vec2(0, -26), 0.18).set_trans(T::Sine);
    tw->tween_property(&r.empuje, Vec2(0, 0), 0.35).set_trans(T::Bounce).set_ease(E::Out);
  } else if (animo == "orgullo") {
    tw->tween_property(&r.fulgor, 1.f, 0.2);
    tw->parallel().tween_property(&r.scale, Vec2(1.08f, 1.08f), 0.2).set_trans(T::Back).set_ease(E::Out);
    tw->tween_property(&r.scale, Vec2(1, 1), 0.35).set_trans(T::Sine);
    tw->parallel().tween_property(&r.fulgor, 0.f, 0.5);
  } else if (animo == "enojo") {
    for (int i = 0; i < 6; ++i) tw->tween_property(&r.empuje, Vec2(i % 2 ? -9.f : 9.f, 0), 0.05);
    tw->tween_property(&r.empuje, Vec2(0, 0), 0.06);
    tw->parallel().tween_property(&r.tinte, Color(0.9f, 0.2f, 0.1f, 0.25f), 0.1);
    tw->tween_property(&r.tinte, Color(0.9f, 0.2f, 0.1f, 0), 0.4);
  } else if (animo == "burla") {
    tw->tween_property(&r.rotation, -0.12f, 0.2).set_trans(T::Sine);
    tw->tween_property(&r.rotation, 0.08f, 0.25).set_trans(T::Sine);
    tw->tween_property(&r.rotation, 0.f, 0.25).set_trans(T::Sine);
  }
}

Task<void> DialogoInk::_mostrar(std::string linea, std::vector<std::string> tags) {
  EtiquetasLinea e = leer_etiquetas(tags);
  // Has to be set before _layout, which uses it to choose the panel's height on screen.
  esperando = e.espera;
  // A waiting line lets clicks through to whatever the player must act on; other lines capture
  // them to advance.
  mouse_filter = esperando ? ui::MouseFilter::Ignore : ui::MouseFilter::Stop;
  foco->oscuro = esperando ? 0.f : 1.f;
  int lado = e.quien == "leonhart" ? -1 : 1;
  lado_de_[e.quien] = lado;
  _layout(lado);
  for (auto& [id, w] : retratos)
    if (auto* r = w.get()) {
      auto tw = r->create_tween();
      tw->tween_property(&r->activo, 0.f, 0.25);
      // Visible portraits glide to their new places, as the panel may have just moved; hidden ones
      // are placed when they next speak.
      if (r->modulate.a > 0.1f) {
        Vec2 desde = r->position(), hasta = _pos_retrato(lado_de_[id]);
        tw->parallel()
            .tween_method<Vec2>([r](const Vec2& p) { r->set_position(p); }, desde, hasta, 0.3)
            .set_trans(T::Sine);
      }
    }
  Retrato& r = _retrato(e.quien);
  Vec2 sitio = _pos_retrato(lado);
  // A hidden speaker enters from 140 units further out on its own side, from the left for -1 and
  // from the right for 1.
  if (r.modulate.a < 0.5f) {
    Vec2 desde = sitio + Vec2(140.f * float(lado), 0);
    r.set_position(desde);
    auto tw = r.create_tween();
    tw->set_parallel(true);
    tw->tween_method<Vec2>([&r](const Vec2& p) { r.set_position(p); }, desde, sitio, 0.45)
        .set_trans(T::Back)
        .set_ease(E::Out);
    tw->tween_property(&r.modulate.a, 1.f, 0.3);
  }
  r.create_tween()->tween_property(&r.activo, 1.f, 0.25);
  _animo(r, e.animo);
  nombre->set_text(nombre_de(_nombres, e.quien));
  // Without a resalta tag or a buscar_rect callback the target is empty, and Foco draws its plain
  // veil.
  foco->objetivo = e.resaltar && buscar_rect ? buscar_rect(e.resalta) : Rect{};
  std::string mostrado = tr(linea);
  texto->set_text(mostrado);
  texto->visible_ratio = 0;
  marca->hide();
  _escribiendo = true;
  if (tecleo_) tecleo_->kill();
  tecleo_ = create_tween();
  // Timed on the translated text, whose length can differ from the original line.
  tecleo_->tween_property(&texto->visible_ratio, 1.f, tiempo_tecleo(mostrado));
  ui::Weak<DialogoInk> w(this);
  // The weak reference covers a dialog destroyed before the callback runs, and the _escribiendo
  // test avoids a second signal for typing that a click already ended.
  tecleo_->tween_callback([w] {
    if (auto* d = w.get(); d && d->_escribiendo) {
      d->_escribiendo = false;
      d->siguiente_.emit();
    }
  });
  co_await siguiente_.next();  // the end of the typing, or a click that finished it
  if (!esperando) marca->show();
}

// Shows the current choices as buttons and returns the index of the one pressed, in the story's
// own order, as choose_choice_index expects.
Task<int> DialogoInk::_elegir() {
  for (auto* b : opciones)
    if (b) b->queue_free();
  opciones.clear();
  auto choices = story->current_choices();
  int n = int(choices.size());
  Rect p = panel->rect();
  StyleBox st;
  st.bg = Color::hex("#2a1d0c");
  st.bg.a = 0.96f;
  st.set_border(2).set_radius(12);
  st.border_color = P::ORO;
  st.content_left = st.content_right = 16;
  StyleBox sh = st;
  sh.bg = Color::hex("#5a3f12");
  _eleccion = -1;
  for (int i = 0; i < n; ++i) {
    auto& b = add<ui::Button>("  " + tr(choices[std::size_t(i)].text));
    b.name = "Opcion";
    b.alignment = ui::HAlign::Left;
    b.font = P::texto();
    b.font_size = 32;
    b.font_color = b.font_hover_color = b.font_pressed_color = Color::hex("#fff3d6");
    b.style_normal = st;
    b.style_hover = b.style_pressed = sh;
    b.focus_mode = ui::FocusMode::None;
    b.cursor = ui::CursorShape::Hand;
    b.z_index = 3;
    Vec2 m = b.combined_minimum_size();
    Vec2 tam(std::max(520.f, m.x), std::max(70.f, m.y));
    b.set_size(tam);
    // Stacks upwards from the panel, one row every 82 units. With three options the tops lie 262,
    // 180 and 98 above the panel, which leaves gaps of 12 between buttons of the minimum height of
    // 70.
    b.set_position({p.right() - 20 - tam.x, p.top() - 16 - 82.f * float(n) + 82.f * float(i)});
    b.modulate.a = 0;
    b.create_tween()->tween_property(&b.modulate.a, 1.f, 0.25).set_delay(0.08 * i);
    b.pressed.connect([this, i] {
      // The first press wins; later ones before the buttons go away are ignored.
      if (_eleccion >= 0) return;
      _eleccion = i;
      siguiente_.emit();
    });
    opciones.push_back(&b);
  }
  marca->hide();
  // The box catches stray clicks, and avanzar drops them while opciones isn't empty. The loop
  // below also waits again if the signal fires without a choice.
  mouse_filter = ui::MouseFilter::Stop;
  while (_eleccion < 0) co_await siguiente_.next();
  for (auto* b : opciones)
    if (b) b->queue_free();
  // Must be emptied before the next line, or avanzar would go on ignoring clicks.
  opciones.clear();
  co_return _eleccion;
}

}  // namespace match_fx

// The card inspector (a card large in the 3D viewer beside its full description), the hover zoom
// beside a hovered card, and the entrance of the choice dialog.
#include <algorithm>
#include <cmath>

#include "engine/glosario.h"
#include "engine/mazos.h"
#include "match/dibujo.h"
#include "match/main_screen.h"
#include "platform/core/text.h"
#include "platform/fx/particles.h"
#include "platform/fx/shaders.h"
#include "platform/ui/tree.h"
#include "platform/ui/tween.h"
#include "player_data/ajustes.h"
#include "ui_kit/estuche.h"
#include "ui_kit/paleta.h"
#include "ui_kit/postfx.h"
#include "ui_kit/sonido.h"
#include "ui_kit/sprites.h"
#include "ui_kit/visor_carta.h"

namespace match {

using platform::tr;
using platform::trf;

namespace {

// The info line of a field card: its strength (the text the caller made of it), keywords and
// statuses; empty for a domain or a card out of play.
std::string linea_info(const engine::Game& g, const engine::CardInst& c, bool con_estados, const char* sep_kw,
                       const std::string& fuerza) {
  // Cards in hand, in a graveyard or used as domains give an empty string. The hover zoom relies
  // on that to hide its caption; the inspector just shows a blank line.
  if (c.is_dominio() || !g.is_on_field(c.uid)) return {};
  std::string t = fuerza;
  std::string kws;
  for (engine::Kw k : c.keywords()) kws += (kws.empty() ? "" : ", ") + tr(engine::kw_name(k));
  if (!kws.empty()) t += sep_kw + kws;
  // Only the inspector asks for statuses; the hover zoom passes false and stops at strength and
  // keywords.
  if (con_estados) {
    std::vector<std::string> est;
    if (c.damage > 0) est.push_back(trf("Daño %d", {c.damage}));
    if (c.curse > 0) est.push_back(trf("Maldita -%d", {c.curse}));
    if (c.blind > 0) est.push_back(tr("Ciega"));
    std::string e;
    for (auto& s : est) e += (e.empty() ? "" : ", ") + s;
    if (!e.empty()) t += "   ·   " + e;
  }
  return t;
}

// One row per Ideal: `ideal` is matched against the card's first Ideal, `tex` names the particle
// sprite, `c1` tints the early part of a mote's life and `c2` its end.
struct MotaIdeal {
  const char* ideal;
  const char* tex;
  const char* c1;
  const char* c2;
};
const MotaIdeal MOTAS[] = {
    {"Ímpetu", "llama", "#ffd2a0", "#e0503c"},    {"Sabiduría", "cristal", "#d8ecff", "#3f7fe0"},
    {"Armonía", "hoja", "#e2ffd0", "#3fae5a"},    {"Audacia", "chispa", "#fff6c0", "#e7c33c"},
    {"Ambición", "humo", "#f0d8ff", "#9a4fd6"},
};

// Moves a control's rectangle to r within a parallel tween.
void _mover_rect(ui::Tween& tw, ui::Control& c, Rect r, double dur, ui::Trans t, ui::Ease e) {
  // The lambdas run long after this call returns, so they hold the control's address; the control
  // must outlive the tween. Position and size move together only because the caller has already
  // made the tween parallel.
  ui::Control* p = &c;
  tw.tween_value<Vec2>([p] { return p->position(); }, [p](const Vec2& v) { p->set_position(v); }, r.pos, dur)
      .set_trans(t)
      .set_ease(e);
  tw.tween_value<Vec2>([p] { return p->size(); }, [p](const Vec2& v) { p->set_size(v); }, r.size, dur)
      .set_trans(t)
      .set_ease(e);
}

}  // namespace

// Null below quality 1, so a caller has to test the result before using it.
platform::gfx::MaterialPtr Main::_mat_arte_vivo() {
  if (postfx::calidad() < 1) return nullptr;
  return platform::fx::material("arte_vivo");
}

// Builds the inspector's controls once, hidden; `_inspeccionar` calls it on first use and later
// openings only refill them. The dimming rectangle is added first so that it lies under the card
// and the text.
void Main::_build_inspector() {
  auto& capa = add<ui::Control>("Inspector");
  capa.set_anchors_preset(ui::Preset::FullRect);
  capa.mouse_filter = ui::MouseFilter::Stop;
  capa.hide();
  // The root alone has the Stop filter and the input handler, while its parts take Pass, so
  // closing by a press is handled in one place.
  capa.gui_event.connect([this](const ui::InputEvent& ev) { _on_insp_input(ev); });
  insp = &capa;
  insp_dim = &capa.add<ui::ColorRect>(Color(0.02f, 0.01f, 0.04f, 0.62f));
  insp_dim->set_anchors_preset(ui::Preset::FullRect);
  insp_dim->mouse_filter = ui::MouseFilter::Pass;
  insp_card = &capa.add<ui::Control>("InspCarta");
  insp_card->mouse_filter = ui::MouseFilter::Pass;
  insp_info = &capa.add<ui::Label>();
  insp_info->font = P::texto();
  insp_info->font_size = 17;
  insp_info->color = P::CREMA;
  insp_info->outline_size = 6;
  insp_info->outline_color = Color(0, 0, 0, 0.9f);
  insp_info->h_align = ui::HAlign::Center;
  insp_info->autowrap = true;
  insp_info->mouse_filter = ui::MouseFilter::Pass;
  insp_panel = &capa.add<ui::PanelContainer>();
  auto& st = insp_panel->style;
  st.bg = Color(0.07f, 0.06f, 0.12f, 0.95f);
  st.set_radius(12).set_border(2);
  st.border_color = hex("#b8963e");
  st.content_left = st.content_right = 18;
  st.content_top = st.content_bottom = 14;
  st.shadow_color = Color(0, 0, 0, 0.6f);
  st.shadow_size = 18;
  insp_panel->mouse_filter = ui::MouseFilter::Pass;
  insp_texto = &insp_panel->add<ui::RichTextLabel>();
  insp_texto->font = P::texto();
  insp_texto->font_size = 17;
  insp_texto->default_color = P::CREMA;
  insp_texto->mouse_filter = ui::MouseFilter::Pass;
}

// Any mouse button closes, not just the left one; releases and movement are ignored.
void Main::_on_insp_input(const ui::InputEvent& ev) {
  if (ev.type == ui::InputEvent::Type::MouseButton && ev.pressed) {
    ev.accept();
    _close_inspect();
  }
}

// Works as a toggle: a request while the inspector is open closes it, even for another card.
// `insp_busy` is set for the whole of the opening and closing animations, and requests made
// meanwhile are dropped, not queued.
void Main::_inspeccionar(int uid, ui::Control* desde) {
  if (!game || !game->valid(uid) || insp_busy) return;
  if (!insp) _build_inspector();
  if (insp->visible()) {
    _close_inspect();
    return;
  }
  const engine::CardInst& c = game->card(uid);
  TexturePtr arte = CardView::art_texture(c, game);
  if (!arte) return;
  // Raised only after the last early return: the flag is lowered by the tween's final callback, so
  // setting it and then leaving would block both opening and closing for good.
  insp_busy = true;
  insp->raise();
  insp->z_index = Z_DIALOGO + 1;  // a card inspected from a dialog shows above it
  Vec2 vs = ui::tree().viewport_size();
  // Kept as a member because `_close_inspect` sends the card back to this rectangle, even if the
  // view it came from has since been freed.
  insp_from = desde ? desde->global_rect() : Rect{vs / 2.f - Vec2(50, 70), {100, 140}};
  // The height is 62% of the window and the width follows the picture's proportions: on a 1080
  // high window a 500 x 700 picture gives about 478 x 670. The `max` avoids dividing by a zero
  // height.
  float h = 0.62f * vs.y;
  float w = h * float(arte->width()) / float(std::max(arte->height(), 1));
  if (c.nota > 0) {
    h = 0.72f * vs.y;
    w = h / Estuche::alto_para(1.f);
  }
  // On a window held upright the card stands above its text, both within the width.
  const bool de_pie = vs.x < vs.y;
  if (de_pie) {
    // One factor for both sides keeps the proportions, and the 1 prevents enlarging. On a 720 x
    // 1280 window a 567 x 794 card gets min(1, 1.21, 0.81), ending near 457 x 640.
    float k = std::min({1.f, (vs.x - 32) / std::max(w, 1.f), 0.5f * vs.y / std::max(h, 1.f)});
    w *= k;
    h *= k;
  }
  // Called after the upright shrink, since the emission area is computed from the final width and
  // height.
  _motas_insp(c, w, h);

  // The viewer of the previous opening is discarded here rather than on closing, so it stays in
  // place while the card travels back.
  if (auto* v = insp_visor.get()) v->queue_free();
  DatosVisor d;
  TexturePtr dorso = CardView::back_texture(&c);
  if (c.nota > 0) {
    std::string ver = game->nota_version_of(uid);
    d = VisorCarta3D::datos_de(std::string(c.id()), ver, Json{{"carta", std::string(c.id())}, {"version", ver}, {"nota", c.nota}});
    d.dorso = dorso;
  } else {
    d.tex = arte;
    d.version = VisorCarta3D::version_partida(*game, c);
    d.ideales = Mazos::ideales_de(std::string(c.id()));
    // The Ideals looked up by id are a fallback; the card's own data, when present, replaces them.
    if (c.data) d.ideales = c.data->ideales;
    d.dorso = dorso;
    d.id = std::string(c.id());
  }
  // The viewer covers the whole screen above the inspector's other parts and draws the card where
  // the card frame is, following it as it travels.
  auto visor = VisorCarta3D::crear(d);
  visor->seguir = ui::Weak<ui::Control>(insp_card);
  visor->z_index = 5;
  visor->mouse_filter = ui::MouseFilter::Pass;
  visor->set_anchors_preset(ui::Preset::FullRect);
  visor->set_rect({{0, 0}, vs});
  // Both signals and the root's press handler lead to the same close; if two fire for one press,
  // the `insp_busy` guard ignores the second.
  visor->fuera.connect([this] { _close_inspect(); });
  visor->tocada.connect([this] { _close_inspect(); });
  // The weak reference is taken before the move, because `visor` is empty once the inspector owns
  // the viewer.
  insp_visor = ui::Weak<ui::Control>(visor.get());
  insp->add_child(std::move(visor));

  // Card, a gap of 30 and the text panel are centred as one block. At 1920 wide the panel takes
  // its limit of 480, at 1280 about 410.
  float pw = de_pie ? vs.x - 32 : std::min(480.f, 0.32f * vs.x);
  float total = w + 30 + pw;
  Rect meta{{(vs.x - total) / 2, (vs.y - h) / 2 - 26}, {w, h}};
  if (de_pie) meta.pos = {(vs.x - w) / 2, 24};
  insp_texto->set_text(_detail_text(c));
  // 36 is the panel's left and right padding of 18 each, set in `_build_inspector`.
  insp_texto->set_custom_minimum_size({pw - 36, 0});
  if (de_pie) {
    // With a card 640 high at y 24 on a 1280 high window, the panel starts at 744 and is 520 high.
    // A window too low for it gives height 0 instead of a negative one.
    float arriba = meta.bottom() + 24 + 48 + 8;  // below the info line, which may take two lines
    insp_panel->set_rect({{16, arriba}, {pw, std::max(0.f, vs.y - 16 - arriba)}});
  } else {
    insp_panel->set_rect({{meta.right() + 30, meta.top()}, {pw, h}});
  }
  insp_panel->modulate.a = 0;
  insp_info->set_text(linea_info(*game, c, true, "   ·   ", trf("Fuerza actual: %d (base %d)", {game->strength(uid), c.base})));
  if (de_pie)
    insp_info->set_rect({{16, meta.bottom() + 24}, {vs.x - 32, 48}});
  else
    insp_info->set_rect({{meta.left() - 200, meta.bottom() + 24}, {meta.size.x + 400, 30}});
  insp_info->modulate.a = 0;
  // Puts the card at its origin and undoes any scale or rotation before the layer is shown, so the
  // first frame already matches the start of the journey.
  insp_card->set_rect(insp_from);
  insp_card->pivot = insp_from.size / 2.f;
  insp_card->rotation = 0;
  insp_card->scale = {1, 1};
  insp_dim->modulate.a = 0;
  insp->show();
  Sonido::play("card_draw");

  auto tw = insp->create_tween();
  tw->set_parallel(true);
  tw->tween_property(&insp_dim->modulate.a, 1.f, 0.25);
  _mover_rect(*tw, *insp_card, meta, 0.38, ui::Trans::Back, ui::Ease::Out);
  tw->tween_property(&insp_info->modulate.a, 1.f, 0.3).set_delay(0.2);
  tw->tween_property(&insp_panel->modulate.a, 1.f, 0.3).set_delay(0.15);
  // `chain` waits for all the parallel steps. The last to end is the info line (0.2 delay plus
  // 0.3), so the inspector can be closed about half a second after opening.
  tw->chain().tween_callback([this] {
    // The card has grown since the pivot was set from `insp_from`; without recentring, the
    // breathing would swell it off-centre.
    insp_card->pivot = insp_card->size() / 2.f;
    insp_bob = insp_card->create_tween();
    insp_bob->set_loops(0);
    insp_bob->tween_property(&insp_card->scale, Vec2(1.025f, 1.025f), 1.5).set_trans(ui::Trans::Sine).set_ease(ui::Ease::InOut);
    insp_bob->tween_property(&insp_card->scale, Vec2(1, 1), 1.5).set_trans(ui::Trans::Sine).set_ease(ui::Ease::InOut);
    insp_busy = false;
  });
}

void Main::_close_inspect() {
  if (!insp || !insp->visible() || insp_busy) return;
  insp_busy = true;
  // Stopped first, otherwise the breathing and the closing tween would both write the card's
  // scale.
  if (insp_bob) insp_bob->kill();
  Sonido::play("card_play", -4.f);
  auto tw = insp->create_tween();
  tw->set_parallel(true);
  tw->tween_property(&insp_dim->modulate.a, 0.f, 0.28);
  tw->tween_property(&insp_info->modulate.a, 0.f, 0.15);
  tw->tween_property(&insp_panel->modulate.a, 0.f, 0.15);
  _mover_rect(*tw, *insp_card, insp_from, 0.32, ui::Trans::Cubic, ui::Ease::InOut);
  tw->tween_property(&insp_card->rotation, 0.f, 0.32);
  tw->tween_property(&insp_card->scale, Vec2(1, 1), 0.2);
  // The layer is hidden and the flag lowered only once the card is back, so a new opening can't
  // start halfway through the return.
  tw->chain().tween_callback([this] {
    insp->hide();
    insp_busy = false;
  });
}

void Main::_motas_insp(const engine::CardInst& c, float w, float h) {
  if (postfx::calidad() < 1) return;
  // The emitter is created once as a child of the card frame, so it travels with it; the code
  // below the block reapplies what depends on the card at each opening.
  if (!insp_motas) {
    auto& n = insp_card->add<platform::fx::ParticlesNode>();
    n.mouse_filter = ui::MouseFilter::Ignore;
    auto& p = n.particles;
    p.lifetime = 2.8f;
    p.shape = platform::fx::EmissionShape::Rect;
    p.direction = {0, -1};
    p.spread = 25;
    p.speed = {16, 52};
    p.gravity = {0, -16};
    p.angular_velocity = {-70, 70};
    insp_motas = &n;
  }
  auto& p = insp_motas->particles;
  // Only the first Ideal counts. A card without Ideals, or with one missing from `MOTAS`, keeps
  // the golden "brasa" motes.
  std::string ideal = c.data && !c.data->ideales.empty() ? c.data->ideales[0] : "";
  const char* tex = "brasa";
  Color c1 = hex("#fff1c0"), c2 = hex("#f2b632");
  for (const auto& m : MOTAS)
    if (ideal == m.ideal) {
      tex = m.tex;
      c1 = hex(m.c1);
      c2 = hex(m.c2);
    }
  p.texture = sprites::tex(tex);
  p.amount = postfx::n(26);
  p.scale = {0.2f, ideal == "Ambición" ? 1.3f : 0.5f};
  p.rect_extents = {0.56f * w, 0.5f * h};
  p.set_position({0.5f * w, 0.55f * h});
  // Each mote fades in over the first 30% of its life (0.84 s of 2.8), peaks at 0.85 opacity and
  // then fades out while shifting from `c1` to `c2`.
  p.color_ramp.stops = {{0.f, c1.with_alpha(0)}, {0.3f, c1.with_alpha(0.85f)}, {1.f, c2.with_alpha(0)}};
  p.blend = ideal == "Ambición" || ideal == "Armonía" ? platform::gfx::BlendMode::Normal : platform::gfx::BlendMode::Add;
  p.restart();
}

// ---- the hover zoom ----

void Main::_zoom_mostrar(int uid, ui::Control* vista) {
  if (!zoom_tex || !game || !vista || !game->valid(uid)) return;
  if ((modal && modal->visible()) || arrastrando_algo() || (insp && insp->visible())) return;
  const engine::CardInst& c = game->card(uid);
  const auto& mano_rival = game->players[std::size_t(1 - human)].hand;
  // A card in the rival's hand gets no zoom, which would reveal it.
  if (std::find(mano_rival.begin(), mano_rival.end(), uid) != mano_rival.end()) return;
  TexturePtr arte = CardView::art_texture(c, game);
  if (!arte) return;
  // Held weakly because `_refresh` frees and remakes the card views while a zoom may be showing.
  _zoom_vista = ui::Weak<ui::Control>(vista);
  zoom_tex->texture = arte;
  if (zoom_tex->draw_material) zoom_tex->draw_material->set("tono", _color_efecto(c).lerp(Color(1, 1, 1, 1), 0.5f));
  if (auto* placa = zoom_tex->find_as<ui::Control>("PlacaNota")) placa->queue_free();
  CardView::poner_placa(*zoom_tex, c, 250);
  std::string cap = linea_info(*game, c, false, " · ", trf("Fuerza %d (base %d)", {game->strength(uid), c.base}));
  zoom_cap->set_text(cap);
  zoom_cap->parent_control()->set_visible(!cap.empty());

  Rect r = vista->global_rect();
  Vec2 vs = ui::tree().viewport_size();
  bool de_mano = vista->parent() == my_hand_row;
  Vec2 pos;
  bool derecha = true;
  if (de_mano) {
    // Hand cards get the zoom centred above them. For a card 170 high with its top at 900 and
    // centre at x 800, on a 1080 high window, min(900, 859) - 361 puts it at (675, 498).
    pos = {r.center().x - 125, std::min(r.top(), vs.y - 1.3f * r.size.y) - 349 - 12};
  } else {
    pos = {r.right() + 14, r.center().y - 175};
    // Flips to the left when the right side lacks room: on a 1600 wide window a card spanning 1300
    // to 1400 would need 1664, so the zoom goes to x 1036.
    if (pos.x + 250 > vs.x - 8) {
      pos.x = r.left() - 14 - 250;
      derecha = false;
    }
  }
  // Keeps an 8 px margin. `std::clamp` requires ordered bounds, so these two lines assume a window
  // of at least 266 x 388.
  pos.x = std::clamp(pos.x, 8.f, vs.x - 258);
  pos.y = std::clamp(pos.y, 8.f, vs.y - 380);
  // The zoom lives on the screen, whose origin is the viewport's.
  zoom_tex->set_position(pos - global_position());
  zoom_tex->modulate.a = 0;
  zoom_tex->show();

  std::vector<std::string> kws;
  for (engine::Kw k : c.keywords()) kws.emplace_back(engine::kw_name(k));
  std::string glos = c.data ? platform::trim(Glosario::bbcode(c.data->raw, kws)) : std::string();
  zoom_kw_txt->set_text(glos);
  zoom_kw->set_visible(!glos.empty());
  // The keyword box goes right if it fits, except beside a table card whose zoom is already on the
  // right. The next line overrides that when the left would leave the screen: at x 200 it would
  // start at -56.
  bool kw_derecha = pos.x + 250 + 12 + 244 <= vs.x - 8 && !(derecha && !de_mano);
  if (!kw_derecha && pos.x - 256 < 8) kw_derecha = true;
  zoom_kw->set_position(kw_derecha ? Vec2(262, 8) : Vec2(-256, 8));

  bool alt = c.arte != 0;
  zoom_holo->set_visible(alt);
  // A quick move between cards can find the last animation still running; both would write the
  // same alpha.
  if (_zoom_tw) _zoom_tw->kill();
  if (_holo_tw) _holo_tw->kill();
  _zoom_tw = zoom_tex->create_tween();
  _zoom_tw->tween_property(&zoom_tex->modulate.a, 1.f, 0.1);
  if (Ajustes::efectos_completos) {
    // The zoom grows out of the edge facing its card: the bottom for a hand card, the left edge
    // when it stands to the right, the right edge otherwise.
    zoom_tex->pivot = de_mano ? Vec2(125, 349) : derecha ? Vec2(0, 175) : Vec2(250, 175);
    zoom_tex->scale = {0.82f, 0.82f};
    zoom_tex->rotation = (pos.x + 125 > r.center().x ? -2.5f : 2.5f) * 3.14159265f / 180.f;
    _zoom_tw->parallel().tween_property(&zoom_tex->scale, Vec2(1, 1), 0.2).set_trans(ui::Trans::Back).set_ease(ui::Ease::Out);
    _zoom_tw->parallel().tween_property(&zoom_tex->rotation, 0.f, 0.24).set_trans(ui::Trans::Back).set_ease(ui::Ease::Out);
  } else {
    // A killed tween may have left the zoom partly scaled or tilted, so the plain path resets
    // both.
    zoom_tex->scale = {1, 1};
    zoom_tex->rotation = 0;
  }
  if (alt)
    if (auto* banda = zoom_holo->find_as<ui::Control>("Banda")) {
      // The band sweeps from -520 to 250 in 1.6 s and rests 0.9 s, a cycle of 2.5 s.
      _holo_tw = banda->create_tween();
      _holo_tw->set_loops(0);
      _holo_tw->tween_value<float>([banda] { return banda->position().x; },
                                   [banda](const float& x) { banda->set_position({x, 0}); }, 250.f, 1.6)
          .from(-520.f)
          .set_trans(ui::Trans::Sine)
          .set_ease(ui::Ease::InOut);
      _holo_tw->tween_interval(0.9);
    }
}

void Main::_zoom_ocultar() {
  if (!zoom_tex) return;
  zoom_tex->hide();
  // The shine loops, so it is stopped explicitly along with hiding the zoom.
  if (_holo_tw) _holo_tw->kill();
  _holo_tw.reset();
  if (zoom_holo) zoom_holo->hide();
  _zoom_vista = {};
}

// ---- the dialog's entrance ----

void Main::_modal_aparecer() {
  if (!modal) return;
  Vec2 vs = ui::tree().viewport_size();
  if (_modal_fondo && _modal_fondo->draw_material) {
    auto m = _modal_fondo->draw_material;
    m->set("aspecto", Vec2(vs.x / std::max(vs.y, 1.f), 1.f));
    auto tw = _modal_fondo->create_tween();
    tw->tween_method<float>([m](const float& v) { m->set("aparecer", v); }, 0.f, 1.f, 0.25);
  }
  // The backdrop's fade above runs under either setting; only the panel's growth depends on full
  // effects.
  if (!Ajustes::efectos_completos || !_modal_panel) return;
  ui::Control* p = _modal_panel;
  p->modulate.a = 0;
  p->scale = {0.92f, 0.92f};
  // Deferred so that the pivot is taken from the size the panel has after the current call
  // finishes. The alpha is already 0, so the panel doesn't flash at full strength meanwhile.
  call_deferred([p] {
    p->pivot = p->size() / 2.f;
    auto tw = p->create_tween();
    tw->set_parallel(true);
    tw->tween_property(&p->modulate.a, 1.f, 0.16);
    tw->tween_property(&p->scale, Vec2(1, 1), 0.22).set_trans(ui::Trans::Back).set_ease(ui::Ease::Out);
  });
}

}  // namespace match

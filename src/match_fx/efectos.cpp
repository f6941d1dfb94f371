// The board animator: gates, the view registry and its rect cache, dropped stills, the snapshot
// diff and its dispatch, the gaps of dying cards, the layout slides, the ripple, the rays and the
// ambient motes.
#include "match_fx/efectos.h"

#include <algorithm>
#include <cmath>

#include "match/main_screen.h"
#include "match_fx/ambiente.h"
#include "platform/core/loop.h"
#include "platform/core/rng.h"
#include "platform/core/text.h"
#include "platform/fx/shaders.h"
#include "platform/gfx/image.h"
#include "platform/ui/tree.h"
#include "player_data/ajustes.h"

namespace match_fx {

using platform::tr;
using platform::trf;

namespace {
constexpr float TAU = 6.2831853f;
// Both limits are ages in real milliseconds, measured against `ahora_ms()`.
constexpr std::uint64_t VIDA_SOLTADA_MS = 4000;
constexpr std::uint64_t VIDA_HUECO_MS = 4000;

std::uint64_t ahora_ms() {
  return reloj_ms();
}

bool empieza(const std::string& s, std::string_view p) {
  // `rfind` starting at position 0 can only match there, so this tests the prefix without
  // searching the rest of the string.
  return s.rfind(p, 0) == 0;
}

// The soft round particle: white, opaque at the centre, 0.7 at 0.35 of the radius, clear at the edge.
TexturePtr hacer_punto() {
  gfx::Image img(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // Distances are taken from pixel centres, so the dot is symmetric around (16, 16). At d =
      // 0.675 the alpha is 0.7 * (1 - 0.325 / 0.65) = 0.35; the corners lie beyond d = 1, where
      // the clamp to 0 keeps the alpha from going negative.
      float d = std::hypot(x + 0.5f - 16.f, y + 0.5f - 16.f) / 16.f;
      float a = d < 0.35f ? 1.f - 0.3f * d / 0.35f : std::max(0.f, 0.7f * (1.f - (d - 0.35f) / 0.65f));
      img.set_pixel(x, y, Color(1, 1, 1, a));
    }
  return gfx::Texture::from_image(std::move(img));
}
}  // namespace

std::uint64_t (*reloj_ms)() = platform::ticks_ms;

Color color_habilidad(engine::EffType t) {
  switch (t) {
    case engine::EffType::AUTO: return Color::rgb8(0x5f, 0xb8, 0xff);
    case engine::EffType::VIC: return Color::rgb8(0xff, 0xd7, 0x5e);
    case engine::EffType::DER: return Color::rgb8(0xc7, 0x7d, 0xff);
    case engine::EffType::CMB: return Color::rgb8(0xff, 0x6a, 0x4a);
    case engine::EffType::SAC: return Color::rgb8(0xff, 0x3b, 0x5c);
    default: return GOLD;
  }
}

// ---- Retencion

Retencion::Retencion(Efectos& e) : efx_(&e) {
  ++e._retener;
}
Retencion::~Retencion() {
  soltar();
}
// May be called early and again by the destructor: `activa_` makes the second call do nothing, so
// one hold is never given back twice. The layer is reached through a weak handle because a hold
// can outlive it.
void Retencion::soltar() {
  if (!activa_) return;
  activa_ = false;
  if (auto* n = efx_.get()) {
    auto* e = static_cast<Efectos*>(n);
    e->_retener = std::max(0, e->_retener - 1);
  }
}

// ---- set-up and gates

Efectos::Efectos() {
  name = "Efectos";
  mouse_filter = ui::MouseFilter::Ignore;
}

Efectos::~Efectos() = default;

// Makes the particle textures that later effects share. It has to run before `make_ambient`, which
// hands `dot_tex` to its emitter.
void Efectos::setup(match::Main& m) {
  CapaEfectos::setup(m);
  set_anchors_preset(ui::Preset::FullRect);
  mouse_filter = ui::MouseFilter::Ignore;
  dot_tex = hacer_punto();
  shard_tex = gfx::Texture::from_image(gfx::Image(10, 6, Color(1, 1, 1, 1)));
}

void Efectos::make_ambient(ui::Node& parent, int index) {
  if (!full()) return;
  // The motes drift 6 to 22 px a second (up to about 50 late in a life): 0.3 to 2.6 px a step of
  // the backdrop's, so they move on its steps and the frames between leave their many small boxes
  // over the whole window alone.
  auto nodo = std::make_unique<EmisorPausado>();
  nodo->a_pasos = true;
  auto* p = nodo.get();
  p->name = "Motas";
  parent.add_child(std::move(nodo), index);
  auto& ps = p->particles;
  ps.reseed(platform::global_rng().next_u64());
  ps.amount = 46;
  ps.lifetime = 10;
  // The preprocess time equals the lifetime, so the motes start already spread over a whole cycle
  // instead of rising from an empty screen.
  ps.preprocess = 10;
  ps.shape = platform::fx::EmissionShape::Rect;
  ps.direction = {0, -1};
  ps.spread = 30;
  ps.speed = {6, 22};
  ps.gravity = {0, -3};
  ps.scale = {0.12f, 0.42f};
  ps.texture = dot_tex;
  ps.set_local_coords(false);
  ps.color_ramp.stops = {{0.f, Color(1, 0.95f, 0.8f, 0)},
                         {0.3f, Color(1, 0.93f, 0.75f, 0.55f)},
                         {0.7f, Color(1, 0.93f, 0.75f, 0.4f)},
                         {1.f, Color(1, 0.93f, 0.75f, 0)}};
  ps.start_colors.stepped = true;
  // The stops sit at 0, 0.2, 0.4, 0.6 and 0.8, and with stepped colours each Ideal owns a fifth of
  // the range: a mote takes one Ideal's tint, never a blend of two.
  for (int i = 0; i < 5; ++i)
    ps.start_colors.stops.push_back({0.2f * float(i), match::CardView::ideal_color(IDEAL_LIST[i]).lightened(0.55f)});
  ambient = ui::Weak<platform::fx::ParticlesNode>(p);
  // Centres the emitter in its parent, with half the parent's size as extents, so that motes are
  // born over the whole area. It looks the emitter up through the weak handle on each call, since
  // a resize can come after the emitter is gone.
  auto ajustar = [this] {
    auto* a = ambient.get();
    auto* c = a && a->parent() ? a->parent()->as_control() : nullptr;
    if (!c) return;
    a->set_position(c->size() * 0.5f);
    a->particles.rect_extents = c->size() * 0.5f;
  };
  // The connection is kept in a member because the callback captures `this`: it is cut when the
  // layer goes. The direct call that follows gives the first size without waiting for a resize.
  if (auto* c = parent.as_control()) _ambient_resize = c->resized.connect(ajustar);
  ajustar();
  ps.set_emitting(true);
  emisor(p);
}

Task<void> Efectos::congelar(double t) {
  if (full() && on()) co_await platform::loop().seconds(t, true);
}

// The weak handle is taken before the wait, since `this` may not exist after it. A t of zero or
// less does not suspend but still checks the layer, so callers can test the result in the same
// way.
Task<bool> Efectos::esperar(double t, bool real) {
  ui::Weak<ui::Node> yo(this);
  if (t > 0) co_await platform::loop().seconds(t, real);
  co_return yo.valid() && yo->is_inside_tree();
}

void Efectos::emisor(platform::fx::ParticlesNode* p) {
  if (!p) return;
  // Handles of emitters that have freed themselves are dropped at each registration, so the list
  // does not grow through a long match.
  std::erase_if(_emisores, [](const auto& w) { return !w.valid(); });
  _emisores.emplace_back(p);
}

int Efectos::particulas_vivas() {
  int n = 0;
  std::erase_if(_emisores, [](const auto& w) { return !w.valid(); });
  for (auto& w : _emisores) n += w->particles.active_count();
  return n;
}

// The timer hangs from the node it will free, so it goes with the node if something else frees
// that first.
void Efectos::_liberar_en(ui::Node& n, double t) {
  ui::Weak<ui::Node> w(&n);
  n.add_timer().start(t, [w] {
    if (auto* x = w.get()) x->queue_free();
  });
}

const engine::Game* Efectos::juego() const {
  return main ? main->game : nullptr;
}

const engine::CardInst* Efectos::carta(int uid) const {
  const auto* g = juego();
  return g ? g->ptr(uid) : nullptr;
}

// ---- registry and rects

std::string Efectos::clave(std::string_view lugar, int uid) {
  // Place and uid make one key: card 12 in the hand is "hand:12". The same card can therefore hold
  // separate entries for hand, field and zone.
  return std::string(lugar) + ":" + std::to_string(uid);
}

// A view already queued for deletion counts as absent, so effects do not attach to the old table
// while a rebuild replaces it.
match::CardView* Efectos::vista(const std::string& key) const {
  auto it = views.find(key);
  if (it == views.end()) return nullptr;
  auto* v = it->second.get();
  return v && !v->is_queued_for_deletion() ? v : nullptr;
}

// Forgets only the views. Cached rects, last places and hidden keys stay, because the next diff
// needs them to know where cards were and which flights are still under way.
void Efectos::clear_views() {
  views.clear();
}

void Efectos::register_view(std::string_view where, int uid, match::CardView& v) {
  std::string key = clave(where, uid);
  views[key] = ui::Weak<match::CardView>(&v);
  ultimo_lugar[uid] = std::string(where);
  // The card's flight is still running, so its fresh view starts invisible too. The view's own
  // opacity is saved for `_unhide` to restore.
  if (_hidden_keys.count(key)) {
    _opacidades[key] = v.modulate.a;
    v.modulate.a = 0;
  }
}

// Works by key, so a card can be hidden before its view exists: `register_view` then applies it.
void Efectos::_hide(const std::string& key) {
  bool ya = _hidden_keys.count(key) > 0;
  _hidden_keys.insert(key);
  if (auto* v = vista(key)) {
    // Only the first hide saves the opacity. On a second one the view is already at 0, and saving
    // that would leave the card invisible after `_unhide`.
    if (!ya) _opacidades[key] = v->modulate.a;
    v->modulate.a = 0;
  }
}

void Efectos::_unhide(const std::string& key) {
  _hidden_keys.erase(key);
  auto it = _opacidades.find(key);
  // Without a saved opacity (no view was registered while the key was hidden) the card comes back
  // fully opaque.
  float a = it == _opacidades.end() ? 1.f : it->second;
  if (it != _opacidades.end()) _opacidades.erase(it);
  if (auto* v = vista(key)) v->modulate.a = a;
}

Rect Efectos::_node_rect(const ui::Control* n) const {
  if (!n || n->is_queued_for_deletion() || !n->is_inside_tree()) return {};
  auto xf = n->global_transform();
  Vec2 s = n->size();
  Vec2 c = xf.apply(s * 0.5f);
  Vec2 tam{glm::length(xf.x) * s.x, glm::length(xf.y) * s.y};
  return _local({c - tam * 0.5f, tam});
}

Rect Efectos::_local(const Rect& r) const {
  // Only the position is converted; sizes pass through, which holds as long as the layer itself is
  // not scaled.
  return {r.pos - global_position(), r.size};
}

Rect Efectos::_live_rect(const std::string& key) const {
  if (auto* v = vista(key); v && v->is_inside_tree()) return _node_rect(v);
  auto it = rects.find(key);
  return it == rects.end() ? Rect{} : it->second;
}

// Live views in all three places are tried before any cached rect, so a card now in the hand is
// not reported at an old field position. The result is empty when the card has never been placed.
Rect Efectos::card_rect(int uid) const {
  for (const char* l : {"zone", "field", "hand"})
    if (auto* v = vista(clave(l, uid)); v && v->is_inside_tree()) return _node_rect(v);
  for (const char* l : {"zone", "field", "hand"}) {
    auto it = rects.find(clave(l, uid));
    if (it != rects.end()) return it->second;
  }
  return {};
}

void Efectos::_cache_rects() {
  for (auto& [key, w] : views) {
    auto* v = w.get();
    // A view without width has not been laid out: its previous rect is kept. Keys of cards that
    // left are kept too, as departures read their last position here.
    if (!v || !v->is_inside_tree() || v->is_queued_for_deletion() || v->size().x <= 0) continue;
    rects[key] = _node_rect(v);
  }
}

bool Efectos::_vistas_asentadas() const {
  // A rebuild on frame 100 counts as settled from frame 102 on.
  return platform::loop().frame() >= _cuadro_refresco + 2;
}

Task<bool> Efectos::_esperar_vistas() {
  // A new rebuild during the wait moves `_cuadro_refresco` forward, hence the loop. The loop
  // condition keeps the unsigned subtraction positive, and the limit of 8 rounds stops a run of
  // rebuilds from holding back the events for good; after it the answer is true even if the views
  // are not settled.
  for (int vueltas = 0; !_vistas_asentadas() && vueltas < 8; ++vueltas) {
    co_await platform::loop().next_frame(int(_cuadro_refresco + 2 - platform::loop().frame()));
    if (!is_inside_tree()) co_return false;
  }
  co_return is_inside_tree();
}

// Takes the card's first Ideal, else its owner's deck colour, else gold.
Color Efectos::_card_color(int uid) const {
  const auto* c = carta(uid);
  if (c && c->data && !c->data->ideales.empty())
    return match::CardView::ideal_color(c->data->ideales.front()).lightened(0.15f);
  if (main && c) return main->_deck_color(c->owner);
  return GOLD;
}

// ---- dropped stills

void Efectos::marcar_soltada(int uid, Vec2 global) {
  const auto* c = carta(uid);
  if (!c) return;
  auto it = _soltadas.find(uid);
  // Dropping the same card again replaces its earlier still.
  if (it != _soltadas.end())
    if (auto* im = it->second.imagen.get()) im->queue_free();
  Vec2 centro = global - global_position();
  // The offset is half of 118 by 165, which centres the still on the drop point.
  Rect r{centro - Vec2(59, 82.5f), {118, 165}};
  auto& im = add<Imagen>(match::CardView::art_texture(*c, juego()));
  im.set_rect(r);
  im.z_index = 8;
  _soltadas[uid] = Soltada{r, ahora_ms(), ui::Weak<ui::Control>(&im)};
  // This dims the present views directly instead of hiding their keys, so views made by the next
  // rebuild appear at their own opacity unless the diff hides them.
  for (const char* l : {"hand", "field"})
    if (auto* v = vista(clave(l, uid))) v->modulate.a = 0;
  ui::Weak<ui::Control> w(&im);
  add_timer().start(1.6, [this, uid, w] {
    auto f = _soltadas.find(uid);
    // The entry may belong to a newer drop of the same card by now; comparing the image keeps this
    // older timer from erasing it.
    if (f != _soltadas.end() && f->second.imagen == w) _soltadas.erase(f);
    if (auto* x = w.get()) x->queue_free();
  });
}

// Reading a dropped still consumes it: the entry goes at once, so only one flight or slide can
// start from it. The picture stays 0.06 s longer to cover the handover to that animation. A still
// past its age limit is cleared as well but gives an empty rect.
Rect Efectos::_soltada(int uid) {
  auto it = _soltadas.find(uid);
  if (it == _soltadas.end()) return {};
  Soltada s = it->second;
  _soltadas.erase(it);
  if (auto* im = s.imagen.get()) _liberar_en(*im, 0.06);
  if (ahora_ms() - s.t > VIDA_SOLTADA_MS) return {};
  return s.rect;
}

// ---- the rebuild

void Efectos::after_refresh() {
  spawn(_after_refresh());
}

Task<void> Efectos::_after_refresh() {
  const engine::Game* g = juego();
  if (!on() || !g || g->players.size() < 2) co_return;
  // Each rebuild takes a number; after a wait, a differing number tells this run that a newer
  // rebuild has replaced the table.
  int gen = ++_gen_refresco;
  _cuadro_refresco = platform::loop().frame();
  if (_cadena_fantasma.valid() && platform::loop().real_time() - _cadena_t > 0.05) {
    // The rebuilt table holds the challenged token now: the ghost goes once it has laid out.
    ui::Weak<ui::Control> fantasma = _cadena_fantasma;
    // The members are emptied before the wait, so a challenge that begins during those two frames
    // can store its own ghost and key.
    std::string key = _cadena_key;
    _cadena_fantasma.reset();
    _cadena_key.clear();
    // The values go in as parameters because a coroutine keeps copies of those in its frame,
    // whereas the captures of this temporary lambda would be gone at the first wait.
    spawn([](Efectos* e, ui::Weak<ui::Control> f, std::string k) -> Task<void> {
      co_await platform::loop().next_frame(2);
      if (auto* x = f.get()) x->queue_free();
      if (!k.empty()) e->_unhide(k);
    }(this, fantasma, key));
  }
  Foto now = tomar_foto(*g);
  // The first snapshot has nothing to be compared with: day and cycle are set without animation
  // and the rects are cached once the table has laid out.
  if (prev.vacia) {
    prev = now;
    ultimos_.clear();
    set_day(now.day, false);
    ciclo_sincronizar();
    co_await platform::loop().next_frame(2);
    if (is_inside_tree() && gen == _gen_refresco) _cache_rects();
    co_return;
  }
  // The diff reads the rect cache while it still holds the old table, so it must run before
  // `_cache_rects`. `prev` moves on before the first wait, so a rebuild in the meantime reports
  // only what changed since this one.
  std::vector<EventoTablero> ev = _diff(prev, now);
  prev = now;
  ultimos_ = ev;
  bool hay_dia = std::any_of(ev.begin(), ev.end(), [](const auto& e) { return e.t == EventoTablero::Day; });
  if (_ciclo_dia < 0 && now.round > 0 && !hay_dia) ciclo_sincronizar();
  _registrar_huecos(ev);
  // Departures start at once, from the places cached before the rebuild; their cards need no slot
  // in the new layout. The other events wait, because their destinations are not laid out yet.
  for (const auto& e : ev)
    if (e.t == EventoTablero::Leave) _dispatch(e);
  co_await platform::loop().next_frame(2);
  if (!is_inside_tree()) co_return;
  if (gen == _gen_refresco) {
    // Both slides compare old rects with new positions, so the cache is refreshed only after them.
    // An outdated run skips this and leaves it to the newer one.
    _deslizar_campo(ev);
    _deslizar_soltadas();
    _cache_rects();
  }
  // A rebuild within those frames made fresh views: a flight would land at their row's start.
  if (!co_await _esperar_vistas()) co_return;
  // These run even when a newer rebuild has come: `prev` already includes their changes, so no
  // later diff would report them again.
  for (const auto& e : ev)
    if (e.t != EventoTablero::Leave) _dispatch(e);
}

// Finds where a card's flight starts, trying the dropped still, then its old hand, field and
// graveyard, and last the deck pile of seat p. Cards from the other seat's hand and from the deck
// are marked to flip. It has a side effect: a dropped still is used up by the call.
Efectos::Origen Efectos::_origin(const Foto& a, int uid, int p) {
  if (_soltadas.count(uid)) {
    Rect r = _soltada(uid);
    if (!r.empty()) return {r, false, true, false};
  }
  int human = main ? main->human : 0;
  for (int s = 0; s < 2; ++s) {
    const auto& fp = a.p[std::size_t(s)];
    if (fp.en_mano(uid)) {
      auto it = rects.find(clave("hand", uid));
      if (it != rects.end()) return {it->second, s != human, false, false};
    }
    if (fp.en_campo(uid)) {
      auto it = rects.find(clave("field", uid));
      if (it != rects.end()) return {it->second, false, false, false};
    }
    if (fp.en_cementerio(uid) && main) {
      auto* b = main->grave_btns[std::size_t(s)];
      return {_node_rect(b), false, false, false};
    }
  }
  Rect pila = main && p >= 0 && p < 2 ? _node_rect(main->deck_piles[std::size_t(p)]) : Rect{};
  return {pila, true, false, true};
}

std::vector<EventoTablero> Efectos::_diff(const Foto& a, const Foto& b) {
  std::vector<EventoTablero> ev;
  const engine::Game* g = juego();
  if (b.round != a.round && b.round > 0) {
    EventoTablero e;
    e.t = EventoTablero::Day;
    e.day = b.day;
    e.round = b.round;
    ev.push_back(e);
    // The pacer is held from here, not from the banner's start, because the event is dispatched
    // only some frames later.
    _banner_hold = true;
  }
  if (b.turn != a.turn && b.round > 0) {
    EventoTablero e;
    e.t = EventoTablero::Turn;
    e.cur = b.cur;
    ev.push_back(e);
    _banner_hold = true;
  }
  for (int p = 0; p < 2; ++p) {
    const auto& pa = a.p[std::size_t(p)];
    const auto& pb = b.p[std::size_t(p)];
    // Entries.
    for (const auto& fe : pb.field) {
      // Only the same seat's earlier field counts. A card that changes sides therefore enters on
      // its new side, flying from its old field rect, and gives no departure below.
      if (pa.en_campo(fe.c)) continue;
      Origen o = _origin(a, fe.c, p);
      EventoTablero e;
      e.t = EventoTablero::Enter;
      e.c = fe.c;
      e.p = p;
      e.from = o.rect;
      e.flip = o.flip;
      e.key = clave("field", fe.c);
      e.veloz = fe.kw.has(engine::Kw::Veloz);
      e.soltada = o.soltada;
      // Hidden while still diffing, so the card does not show in its slot before its flight
      // arrives.
      _hide(e.key);
      ev.push_back(e);
    }
    // Draws.
    std::size_t primera = ev.size();
    int i = 0;
    for (int uid : pb.hand) {
      if (pa.en_mano(uid)) continue;
      Origen o = _origin(a, uid, p);
      EventoTablero e;
      e.t = EventoTablero::Draw;
      e.c = uid;
      e.p = p;
      e.from = o.rect;
      e.flip = o.flip;
      e.key = clave("hand", uid);
      e.i = i++;
      e.mazo = o.mazo;
      _hide(e.key);
      ev.push_back(e);
    }
    // The total is known only after the loop, so it is filled in afterwards: three draws get i =
    // 0, 1, 2 and all n = 3.
    for (std::size_t k = primera; k < ev.size(); ++k) ev[k].n = i;
    // Domain slots: staged by the table; only a dropped still is let go.
    for (int z = 0; z < 2; ++z)
      if (pb.dom[std::size_t(z)] && pb.dom[std::size_t(z)] != pa.dom[std::size_t(z)])
        (void)_origin(a, pb.dom[std::size_t(z)], p);
    // Departures.
    for (const auto& fe : pa.field) {
      int uid = fe.c;
      // A card has left only if it is in no field and no hand of either seat, so a return to the
      // hand shows as a draw.
      bool sigue = b.p[0].en_campo(uid) || b.p[1].en_campo(uid) || b.p[0].en_mano(uid) || b.p[1].en_mano(uid);
      if (sigue) continue;
      int owner = g && g->valid(uid) ? g->card(uid).owner : p;
      EventoTablero e;
      e.t = EventoTablero::Leave;
      e.c = uid;
      e.p = p;
      e.owner = owner;
      // The graveyard searched is the owner's, not that of the seat whose field the card left. The
      // clamp keeps the index valid for an odd owner.
      const auto& po = b.p[std::size_t(std::clamp(owner, 0, 1))];
      e.grave = po.en_cementerio(uid);
      e.agotada = po.agotada(uid);
      auto lugar = ultimo_lugar.find(uid);
      std::string sitio = lugar == ultimo_lugar.end() ? "field" : lugar->second;
      auto r = rects.find(clave(sitio, uid));
      if (r == rects.end()) r = rects.find(clave("field", uid));
      if (r != rects.end()) e.from = r->second;
      ev.push_back(e);
    }
    // Changes of the cards that stay.
    std::vector<std::pair<int, int>> subidas;
    for (const auto& nb : pb.field) {
      const EntradaCampo* na = pa.en_campo(nb.c);
      if (!na) continue;
      auto simple = [&](EventoTablero::Tipo t) {
        EventoTablero e;
        e.t = t;
        e.c = nb.c;
        e.p = p;
        ev.push_back(e);
      };
      if (nb.curse > na->curse) simple(EventoTablero::Curse);
      if (nb.ag && !na->ag) simple(EventoTablero::Aguante);
      if (nb.ciega && !na->ciega) simple(EventoTablero::Ciega);
      if (nb.sil && !na->sil) simple(EventoTablero::Silencio);
      std::vector<engine::Kw> nuevas;
      for (auto k : nb.kw)
        if (!na->kw.has(k)) nuevas.push_back(k);
      if (!nuevas.empty()) {
        EventoTablero e;
        e.t = EventoTablero::Kw;
        e.c = nb.c;
        e.p = p;
        e.k = nuevas;
        ev.push_back(e);
      }
      // A rise in `s` along with less damage is shown as a green number; other rises are gathered
      // for a gain or a wave. A fall shows only when more damage, more curse or a lower `perm`
      // explains it: from 5 to 3 with new damage gives a red "-2".
      int d = nb.s - na->s;
      if (d > 0 && nb.dmg < na->dmg) {
        EventoTablero e;
        e.t = EventoTablero::Num;
        e.c = nb.c;
        e.p = p;
        e.text = "+" + std::to_string(d);
        e.col = GREEN;
        ev.push_back(e);
      } else if (d > 0) {
        subidas.emplace_back(nb.c, d);
      } else if (d < 0 && (nb.dmg > na->dmg || nb.curse > na->curse || nb.perm < na->perm)) {
        EventoTablero e;
        e.t = EventoTablero::Num;
        e.c = nb.c;
        e.p = p;
        e.text = std::to_string(d);
        e.col = nb.curse > na->curse ? PURPLE : RED;
        ev.push_back(e);
      }
    }
    // Two or more rises on one side in the same rebuild become a single wave; a lone one keeps its
    // own effect.
    if (subidas.size() >= 2) {
      EventoTablero e;
      e.t = EventoTablero::Wave;
      e.p = p;
      e.list = subidas;
      ev.push_back(e);
    } else if (subidas.size() == 1) {
      EventoTablero e;
      e.t = EventoTablero::Gain;
      e.c = subidas[0].first;
      e.p = p;
      e.d = subidas[0].second;
      ev.push_back(e);
    }
    if (b.life[std::size_t(p)] != a.life[std::size_t(p)]) {
      EventoTablero e;
      e.t = EventoTablero::Life;
      e.p = p;
      e.d = b.life[std::size_t(p)] - a.life[std::size_t(p)];
      e.vida = b.life[std::size_t(p)];
      ev.push_back(e);
    }
  }
  return ev;
}

void Efectos::_dispatch(const EventoTablero& e) {
  switch (e.t) {
    case EventoTablero::Day:
      set_day(e.day, true);
      cambio_ciclo(e.day);
      break;
    case EventoTablero::Turn: {
      ciclo_turno(e.cur);
      int human = main ? main->human : 0;
      const auto* g = juego();
      std::string titulo;
      if (main && main->modo_espectador && g && e.cur >= 0 && e.cur < int(g->players.size()))
        titulo = trf("TURNO DE %s", {platform::utf8_upper(g->pname(e.cur))});
      else
        titulo = e.cur == human ? "TU TURNO" : "TURNO RIVAL";
      banner(titulo, "", e.cur == human ? GOLD : Color::rgb8(0xff, 0x8a, 0x7a));
      break;
    }
    case EventoTablero::Enter: spawn(_enter(e)); break;
    case EventoTablero::Draw: spawn(_draw_card(e)); break;
    case EventoTablero::Leave: spawn(_leave(e)); break;
    case EventoTablero::Curse: _curse(e.c); break;
    case EventoTablero::Aguante: _aguante(e.c); break;
    case EventoTablero::Ciega: _ciega(e.c); break;
    case EventoTablero::Silencio: _silencio(e.c); break;
    case EventoTablero::Kw: _kw(e.c, e.k); break;
    case EventoTablero::Num:
      // The colour also picks the staging: red numbers are staged as a hit on the card, others
      // only float up from it.
      if (e.col == RED) {
        golpe_carta(e.c, e.text);
      } else {
        Rect r = card_rect(e.c);
        if (!r.empty()) flotar(_top(r), e.text, e.col);
      }
      break;
    case EventoTablero::Gain: _gain(e.c, e.d); break;
    case EventoTablero::Wave: _wave(e); break;
    case EventoTablero::Life: _life(e); break;
  }
}

// ---- gaps

namespace {
// The "field:" key whose registered view is the child or lies inside it.
bool tiene_vista_campo(const std::unordered_map<std::string, ui::Weak<match::CardView>>& views, ui::Node* hijo,
                       std::string* key) {
  for (auto& [k, w] : views) {
    if (!empieza(k, "field:")) continue;
    auto* v = w.get();
    // A row's child may be the view itself or a wrapper around it, so both are accepted.
    if (v && (v == hijo || hijo->is_ancestor_of(v))) {
      if (key) *key = k;
      return true;
    }
  }
  return false;
}

void poner_espaciadores(ui::Control& fila, int p, const std::vector<Hueco>& huecos,
                        const std::unordered_map<std::string, ui::Weak<match::CardView>>& views,
                        const std::unordered_map<std::string, Rect>& rects) {
  for (const auto& h : huecos) {
    if (h.p != p) continue;
    int indice = -1;
    for (int i = 0; i < fila.child_count(); ++i) {
      ui::Node* ch = fila.child(i);
      if (ch->is_queued_for_deletion()) continue;
      std::string key;
      if (!tiene_vista_campo(views, ch, &key)) continue;
      auto r = rects.find(key);
      // Positions come from the cache, as the fresh views are not laid out yet. With cards cached
      // at 100, 210 and 320 and the middle one dead, the first child further right than 210 is the
      // one from 320, now at index 1, and the spacer goes in front of it.
      if (r != rects.end() && r->second.left() > h.x) {
        indice = i;
        break;
      }
    }
    auto esp = std::make_unique<ui::Control>("Hueco");
    esp->mouse_filter = ui::MouseFilter::Ignore;
    esp->set_custom_minimum_size({104, 104});
    fila.add_child(std::move(esp), indice);
  }
}
}  // namespace

// Keeps a place only for cards that died to the graveyard from a field position with a cached
// rect. Only the new gaps are put into the rows here; `poner_huecos` places the whole list, so
// passing it all would double the older ones.
void Efectos::_registrar_huecos(const std::vector<EventoTablero>& ev) {
  std::vector<Hueco> nuevos;
  for (const auto& e : ev) {
    if (e.t != EventoTablero::Leave || !e.grave) continue;
    auto lugar = ultimo_lugar.find(e.c);
    if (lugar != ultimo_lugar.end() && lugar->second != "field") continue;
    auto r = rects.find(clave("field", e.c));
    if (r == rects.end()) continue;
    nuevos.push_back({e.c, e.p, r->second.left(), ahora_ms()});
  }
  if (nuevos.empty()) return;
  _huecos.insert(_huecos.end(), nuevos.begin(), nuevos.end());
  if (!main) return;
  int human = main->human;
  if (main->opp_field_row) poner_espaciadores(*main->opp_field_row, 1 - human, nuevos, views, rects);
  if (main->my_field_row) poner_espaciadores(*main->my_field_row, human, nuevos, views, rects);
}

void Efectos::poner_huecos(ui::Control& fila, int p) {
  std::uint64_t t = ahora_ms();
  std::erase_if(_huecos, [t](const Hueco& h) { return t - h.t > VIDA_HUECO_MS; });
  poner_espaciadores(fila, p, _huecos, views, rects);
}

void Efectos::_quitar_hueco(int uid) {
  for (auto it = _huecos.rbegin(); it != _huecos.rend(); ++it)
    if (it->uid == uid) {
      // `std::next(it).base()` is the forward iterator to the same element. The erase invalidates
      // the loop's iterators, so the function returns right after it, and the refresh lets the row
      // close up.
      _huecos.erase(std::next(it).base());
      if (main && main->game) main->_refresh();
      return;
    }
}

// ---- slides

void desplazar_contenido(ui::Control& v, Vec2 d) {
  for (auto& ch : v.children())
    if (auto* c = ch->as_control()) c->set_position(c->position() + d);
}

namespace {
// Moves every child of v by d and tweens each back to where it was.
void deslizar(ui::Control& v, Vec2 d, double dur) {
  for (auto& ch : v.children()) {
    auto* c = ch->as_control();
    if (!c) continue;
    Vec2 casa = c->position();
    // The child is displaced at once, so it is not drawn at its final place before the tween's
    // first step. The tween is made by the child it moves, which is why it can hold a plain
    // pointer.
    c->set_position(casa + d);
    auto tw = c->create_tween();
    tw->tween_method<Vec2>([c](const Vec2& p) { c->set_position(p); }, casa + d, casa, dur)
        .set_trans(ui::Trans::Cubic)
        .set_ease(ui::Ease::Out);
  }
}
}  // namespace

void Efectos::_deslizar_campo(const std::vector<EventoTablero>& ev) {
  std::set<std::string> propias;
  // Cards with a key of their own in the events are entering or being drawn; their flights already
  // move them.
  for (const auto& e : ev)
    if (!e.key.empty()) propias.insert(e.key);
  for (auto& [key, w] : views) {
    if (!empieza(key, "field:") || propias.count(key)) continue;
    auto* v = w.get();
    auto r = rects.find(key);
    if (!v || !v->is_inside_tree() || v->is_queued_for_deletion() || r == rects.end()) continue;
    Vec2 d = r->second.pos - _node_rect(v).pos;
    float l = glm::length(d);
    // Only sideways shifts within a row slide: under 3 px there is nothing to see, and a long or
    // vertical jump is another kind of move. A card that went from x = 320 to 268 starts 52 px to
    // the right and glides home.
    if (l < 3 || l > 600 || std::abs(d.y) > 4) continue;
    deslizar(*v, d, 0.32);
  }
}

void Efectos::_deslizar_soltadas() {
  std::vector<int> uids;
  // The uids are copied first because `_soltada` erases from the map while the second loop runs.
  for (auto& [uid, s] : _soltadas) uids.push_back(uid);
  for (int uid : uids) {
    auto* v = vista(clave("zone", uid));
    if (!v || !v->is_inside_tree()) continue;
    Rect r = _soltada(uid);
    if (r.empty()) continue;
    Vec2 d = r.center() - _node_rect(v).center();
    // The slide runs at about 1400 px a second within limits: 210 px take 0.15 s, anything up to
    // 140 px takes 0.1 s and anything from 308 px takes 0.22 s.
    deslizar(*v, d, std::clamp(double(glm::length(d)) / 1400.0, 0.1, 0.22));
  }
}

// ---- ripple, rays

void Efectos::onda(Vec2 pos, float r1, double dur, float fuerza, float brillo) {
  if (!full() || !on()) return;
  auto m = platform::fx::material("onda");
  if (!m) return;
  float esc = ui::tree().screen_scale;
  auto& q = add<CuadroShader>();
  q.name = "Onda";
  q.z_index = 50;
  q.draw_material = m;
  // The shader gets its lengths in screen pixels, while the node's rect stays in layer units;
  // hence the scale here and none in `set_rect`.
  m->set("centro", (pos + global_position()) * esc);
  m->set("grosor", 46.f * esc);
  m->set("brillo", brillo);
  m->set("radio", 0.f);
  m->set("fuerza", fuerza);
  // It reads the screen no further from its own pixel than its push (fuerza times half its
  // thickness) and the neighbour a filtered read takes: a frame drawn in part draws it again, and
  // what it reads, only where something that near changed, instead of the whole window.
  m->screen_reach = int(std::ceil(0.5f * fuerza * 46.f * esc)) + 1;
  // The shader only changes pixels near its ring: the square it is drawn over follows the ring,
  // within the layer, so that a small ripple costs little.
  CuadroShader* pq = &q;
  Vec2 lim = size();
  auto radio = [pq, m, pos, esc, lim](const float& r) {
    m->set("radio", r * esc);
    // The margin is the ring's thickness: at radius 100 the square is 292 units wide before it is
    // cut to the layer.
    float e = r + 46.f;
    Rect cuadro = Rect{pos - Vec2(e, e), {2 * e, 2 * e}}.intersection({{0, 0}, lim});
    pq->set_rect(cuadro);
  };
  // Sets the first square before the tween runs, so the node has a rect from its first frame.
  radio(0.f);
  auto tw = q.create_tween();
  tw->set_parallel(true);
  tw->tween_method<float>(radio, 0.f, r1, dur).set_trans(ui::Trans::Cubic).set_ease(ui::Ease::Out);
  // The push fades to nothing while the ring grows, so the node can be freed at `dur` without a
  // visible jump.
  tw->tween_param<float>(m, "fuerza", 0.f, dur).set_ease(ui::Ease::In).set_trans(ui::Trans::Quad);
  _liberar_en(q, dur);
}

void Efectos::rayos(Vec2 pos, Color col, float largo, double dur) {
  if (!full() || !on()) return;
  auto& r = add<Rayos>();
  r.set_position(pos);
  r.col = col;
  r.largo = largo;
  // A random starting value keeps two bursts of rays from looking alike.
  r.semilla = float(platform::global_rng().randf() * TAU);
  r.draw_material = aditivo();
  r.z_index = 7;
  r.scale = {0.3f, 0.3f};
  auto tw = r.create_tween();
  tw->set_parallel(true);
  tw->tween_property(&r.scale, Vec2(1, 1), 0.35 * dur).set_trans(ui::Trans::Back).set_ease(ui::Ease::Out);
  tw->tween_property(&r.giro, 0.5f, dur);
  // The fade starts at 40% and lasts 60% of the time, so it ends just as the node is freed. With
  // 0.55 s the rays are full size at about 0.19 s, begin to fade at 0.22 s and are gone at 0.55 s.
  tw->tween_property(&r.modulate.a, 0.f, 0.6 * dur).set_delay(0.4 * dur);
  _liberar_en(r, dur);
}

}  // namespace match_fx

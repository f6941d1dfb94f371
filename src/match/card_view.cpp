/*
 * Draws one card of the match and answers the pointer on it. setup copies the card, works out its
 * strength and then takes one of three routes: a chip, a picture with its badges and material, or
 * a face drawn from text. draw follows the route that setup left in the members, so a view shows
 * the state it was given and not later changes in the match. Pictures, glow materials and the map
 * from texture back to key sit in one cache shared by the views. Pointer events emit signals with
 * the card's uid and drive two separate animations, the lift of the widget and the tilt of its
 * picture.
 */
#include "match/card_view.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "match/dibujo.h"
#include "match/ficha.h"
#include "match/mesa.h"
#include "platform/core/text.h"
#include "platform/fx/shaders.h"
#include "platform/ui/text_layout.h"
#include "platform/ui/tree.h"
#include "player_data/calif.h"
#include "player_data/perfil.h"
#include "ui_kit/estuche.h"
#include "ui_kit/paleta.h"
#include "ui_kit/pasos.h"
#include "ui_kit/recursos.h"
#include "ui_kit/sprites.h"

namespace match {

using platform::fmt;
using platform::tr;
using platform::trf;
using platform::gfx::StyleBox;
using platform::gfx::Texture;

std::string CardView::dorso_propio;
// While this is empty, back_texture shows the stock picture "dorso" on the rival's cards.
std::string CardView::dorso_rival;

namespace {

// Filled on demand and kept until olvidar_para_pruebas. Failed picture lookups are kept too, so a
// picture file added later is not noticed while the entry stands.
struct Cache {
  std::unordered_map<std::string, TexturePtr> tex;      // picture key or alt path -> picture (null: miss)
  std::unordered_map<std::uint64_t, std::string> clave;  // texture id -> picture key
  std::unordered_map<std::string, MaterialPtr> glow;
  MaterialPtr alt, gris;
  // PlacaNota::draw uses this font without a check, so it must be set before a plate is added.
  // poner_placa does that, and olvidar_para_pruebas leaves the font in place.
  platform::gfx::FontPtr placa;
};
Cache& cache() {
  static Cache c;
  return c;
}

// "assets/cards/x.webp" -> "x".
std::string clave_de_ruta(const std::string& ruta) {
  std::string k = ruta;
  const std::string pre = "assets/cards/", ext = ".webp";
  // The folder and the extension are removed independently: "assets/cards/provisional/x.webp"
  // becomes "provisional/x", and a path from another folder keeps its folder.
  if (k.rfind(pre, 0) == 0) k = k.substr(pre.size());
  if (k.size() > ext.size() && k.compare(k.size() - ext.size(), ext.size(), ext) == 0) k.resize(k.size() - ext.size());
  return k;
}

TexturePtr cargar(const std::string& cache_key, const std::string& ruta) {
  auto& c = cache();
  // The test is on the entry and not on its value, since a stored null is the remembered answer
  // for a missing picture.
  if (auto it = c.tex.find(cache_key); it != c.tex.end()) return it->second;
  TexturePtr t = recursos::existe(ruta) ? recursos::textura(ruta) : nullptr;
  if (t) c.clave[t->id()] = clave_de_ruta(ruta);
  return c.tex[cache_key] = t;
}

// Index 0 means the card has no alternative art. An index past the table, or a game without a
// table, is treated the same way. The result is a reference into the game's table, so it must not
// outlive a change to it.
const std::string& arte_en_uso(const engine::CardInst& c, const engine::Game* g) {
  static const std::string vacio;
  if (!g || !c.arte || !g->strings || c.arte >= g->strings->size()) return vacio;
  return (*g->strings)[c.arte];
}

// A filled rounded box (the style is cheap to build: no cache needed for the widget's few boxes).
void caja(DrawList& dl, const Rect& r, Color fill, float radio, float borde = 0, Color bc = Color(0, 0, 0, 0)) {
  StyleBox sb;
  sb.bg = fill;
  sb.set_radius(radio).set_border(borde);
  sb.border_color = bc;
  sb.shadow_size = 0;
  dl.style_box(sb, r);
}

}  // namespace

Color color_principal(const engine::CardInst& card) {
  if (!card.data || card.data->ideales.empty()) return hex("#c9c3b0");
  return CardView::ideal_color(card.data->ideales.front());
}

// ---- class-level lookups ----

Color CardView::ideal_color(std::string_view ideal) {
  for (const auto& i : P::IDEALES)
    if (ideal == i.nombre) return i.color;
  return hex("#c9c3b0");
}

// The final picture wins over the provisional one. When neither exists the null is cached, so the
// miss is logged on the first request and later requests stay quiet.
TexturePtr CardView::_load_tex(const std::string& key) {
  auto& c = cache();
  if (auto it = c.tex.find(key); it != c.tex.end()) return it->second;
  std::string ruta = "assets/cards/" + key + ".webp";
  std::string prov = "assets/cards/provisional/" + key + ".webp";
  TexturePtr t;
  if (recursos::existe(ruta))
    t = recursos::textura(ruta);
  else if (recursos::existe(prov))
    t = recursos::textura(prov);
  else
    recursos::textura(ruta);  // logs the missing picture once
  // The existence test is repeated to learn which of the two files was loaded, so a provisional
  // picture is registered as "provisional/x" and not as "x".
  if (t) c.clave[t->id()] = clave_de_ruta(recursos::existe(ruta) ? ruta : prov);
  return c.tex[key] = t;
}

// The path serves as its own cache key. It shares the map with the bare keys of _load_tex, where
// "x_b" and "assets/cards/x_b.webp" are separate entries.
TexturePtr CardView::_load_alt(const std::string& path) {
  return cargar(path, path);
}

// Only the loaders above fill this map; a texture that none of them has loaded gives an empty key.
std::string CardView::clave_de(const TexturePtr& tex) {
  if (!tex) return {};
  auto& c = cache().clave;
  auto it = c.find(tex->id());
  return it == c.end() ? std::string() : it->second;
}

TexturePtr CardView::art_texture(const engine::CardInst& card, const engine::Game* game) {
  if (!card.data) return nullptr;
  const std::string& arte = arte_en_uso(card, game);
  // An alternative that does not exist or fails to load falls through to the card's ordinary
  // picture.
  if (!arte.empty() && recursos::existe(arte))
    if (auto t = _load_alt(arte)) return t;
  std::string id(card.id());
  // The order of the tests matters: an Adalid or a domain gets its own suffix whatever its elite
  // flag says.
  const char* suf = card.is_adalid() ? "a" : card.is_dominio() ? "d" : card.elite ? "e" : "b";
  if (auto t = _load_tex(id + "_" + suf)) return t;
  // A unit borrows the picture of its other version: an elite "x" without "x_e" is shown with
  // "x_b", and a basic one without "x_b" with "x_e". Other kinds return null and get the text
  // face.
  if (card.is_unit()) return _load_tex(id + "_" + (card.elite ? "b" : "e"));
  return nullptr;
}

TexturePtr CardView::back_texture(const engine::CardInst* card) {
  TexturePtr t;
  // A missing card or one without data counts as the player's own, as does owner 0.
  if (!card || !card->data || card->owner == 0)
    t = recursos::textura(Perfil::tex_dorso(dorso_propio));
  else if (!dorso_rival.empty())
    t = recursos::textura(Perfil::tex_dorso(dorso_rival));
  return t ? t : _load_tex("dorso");
}

// Gives the active states in a fixed order: damage 2 on a blinded card reads "Daño 2 · Ciega"
// before translation. A card with no state gives an empty string, which callers take as nothing to
// show.
std::string CardView::_status_text(const engine::CardInst& c) {
  std::vector<std::string> p;
  if (c.damage > 0) p.push_back(trf("Daño %d", {c.damage}));
  if (c.curse > 0) p.push_back(trf("Maldita -%d", {c.curse}));
  if (c.blind > 0) p.push_back(tr("Ciega"));
  if (c.silenced_battle) p.push_back(tr("Silencio"));
  if (c.marcada) p.push_back(tr("Marcada"));
  if (c.no_effects) p.push_back(tr("Sin efectos"));
  if (c.aguante_cap) p.push_back(tr("Máx 1"));
  std::string out;
  for (auto& s : p) out += (out.empty() ? "" : " · ") + s;
  return out;
}

MaterialPtr CardView::_glow_material(const engine::CardInst& card, const engine::Game* game) {
  auto& c = cache();
  // Alternative art is tested first, so its foil replaces the glow an Adalid or an elite card
  // would have had. One foil material serves all such cards.
  if (!arte_en_uso(card, game).empty()) {
    if (!c.alt && (c.alt = platform::fx::material("foil"))) {
      c.alt->set("tono", hex("#ff7ad9"));
      c.alt->set("intensidad", 0.45f);
      c.alt->set("arcoiris", 1.0f);
      c.alt->set("velocidad", 0.5f);
    }
    return c.alt;
  }
  // The second step brings negative uids into 0 to 4 as well: -7 % 5 is -2 in C++, and (-2 + 5) %
  // 5 is 3.
  int idx = ((card.uid % 5) + 5) % 5;
  std::string key;
  Color edge;
  float edge_amount, shine;
  if (card.is_adalid()) {
    key = "a" + std::to_string(idx);
    edge = P::ORO;
    edge_amount = 0.75f;
    shine = 1.0f;
  } else if (card.is_unit() && card.elite) {
    std::string ideal = card.data && !card.data->ideales.empty() ? card.data->ideales.front() : "";
    key = "e_" + ideal + std::to_string(idx);
    edge = ideal.empty() ? hex("#e8e4d8") : ideal_color(ideal).lightened(0.2f);
    edge_amount = 0.5f;
    shine = 0.3f;
  } else {
    // Basic units and domains have no glow, which leaves their picture free to take the tilt
    // material in _tilt_mover.
    return nullptr;
  }
  // Cards with the same key share one material, so a parameter set on it shows on all of them. A
  // failed creation leaves null in the map and the next call tries again.
  auto& m = c.glow[key];
  if (!m && (m = platform::fx::material("brillo_carta"))) {
    m->set("edge_color", edge);
    m->set("edge_amount", edge_amount);
    m->set("shine_amount", shine);
    // Gives 0, 1.3, 2.6, 3.9 and 5.2 for the five groups. The exact 0 of the first group is what
    // draw_art_face looks for before it advances the shine with the clock.
    m->set("phase", 1.3f * float(idx));
  }
  return m;
}

namespace {
// Every measure of the plate is a fraction of its height: at 20 px the border is 1.8 px, the
// corner radius 4.4 px and the font size int(14.8) = 14.
class PlacaNota : public ui::Control {
 public:
  PlacaNota(std::string texto, double nota, float alto) : texto_(std::move(texto)), nota_(nota), h_(alto) {
    name = "PlacaNota";
    mouse_filter = ui::MouseFilter::Ignore;
  }
  void draw(DrawList& dl) override {
    auto& c = cache();
    Color fill = hex("#f6efdc"), borde = hex("#c9a24a"), tinta = hex("#1a1f33");
    // The higher threshold is tested first, because a grade of 11 also passes the test for 10. A
    // 10.5 gets the dark plate and a 9.9 the cream one.
    if (nota_ >= 11) {
      fill = hex("#ece6ff"), borde = hex("#8a7fd6"), tinta = hex("#3a2a6e");
    } else if (nota_ >= 10) {
      fill = hex("#0c0d14"), borde = hex("#e2b955"), tinta = P::ORO;
    }
    StyleBox sb;
    sb.bg = fill;
    sb.set_border(std::max(1.f, 0.09f * h_)).set_radius(0.22f * h_);
    sb.border_color = borde;
    sb.shadow_color = Color(0, 0, 0, 0.55f);
    sb.shadow_size = 0.18f * h_;
    sb.shadow_offset = {0, 0.08f * h_};
    dl.style_box(sb, {{0, 0}, size()});
    int fs = int(0.74f * h_);
    float w = c.placa->width(texto_, fs);
    // The baseline lies 0.36 of the ascent below the middle, which centres figures better than the
    // full line box would. Drawing starts from the top of the text, hence the ascent taken off
    // again: height 20 and ascent 12 give a baseline of 14.32 and a top of 2.
    float base = h_ / 2 + 0.36f * c.placa->ascent(fs);
    c.placa->draw(dl, {std::round((size().x - w) / 2), std::round(base - c.placa->ascent(fs))}, texto_, fs, tinta);
  }

 private:
  std::string texto_;
  double nota_;
  float h_;
};

// Lets the pointer through to the card view, which recognises the badge by this type in gui_input
// and shows the tooltip for it.
class AguanteBadge : public ui::Control {
 public:
  AguanteBadge() { mouse_filter = ui::MouseFilter::Ignore; }
  void process(double dt) override { t_ += dt; }
  void draw(DrawList& dl) override {
    float w = size().x, h = size().y;
    // Swings between 0.5 and 1 about every 2.1 seconds, so the outline dims without vanishing.
    float a = 0.75f + 0.25f * float(std::sin(3 * t_));
    dl.circle({w / 2, h / 2}, 0.62f * w, Color(0.3f, 0.65f, 1.0f, 0.25f * a));
    Vec2 pts[6] = {{0.5f * w, 0}, {w, 0.16f * h}, {0.9f * w, 0.62f * h}, {0.5f * w, h}, {0.1f * w, 0.62f * h}, {0, 0.16f * h}};
    dl.polygon(pts, Color(0.2f, 0.5f, 0.95f, 0.92f));
    dl.polyline(pts, Color(0.85f, 0.95f, 1.0f, a), 2.f, true, true);
    dl.line({0.5f * w, 0.15f * h}, {0.5f * w, 0.82f * h}, Color(0.85f, 0.95f, 1.0f, 0.7f), 1.5f);
  }
  void enter_tree() override { set_process(true); }

 private:
  double t_ = 0;
};

// Works like AguanteBadge with a quicker pulse, about 1.3 seconds. Its cross strokes end at 1.3 r,
// slightly outside the badge's own square: in a 60 px square r is 25.2 and they reach 32.8 px from
// the centre.
class MarcaBadge : public ui::Control {
 public:
  MarcaBadge() { mouse_filter = ui::MouseFilter::Ignore; }
  void process(double dt) override { t_ += dt; }
  void enter_tree() override { set_process(true); }
  void draw(DrawList& dl) override {
    Vec2 c = size() / 2.f;
    float r = 0.42f * std::min(size().x, size().y);
    float a = 0.75f + 0.25f * float(std::sin(5 * t_));
    dl.circle(c, 1.25f * r, Color(1, 0.15f, 0.1f, 0.18f * a));
    anillo(dl, c, r, 32, Color(1, 0.2f, 0.15f, a), 3);
    anillo(dl, c, 0.45f * r, 24, Color(1, 0.2f, 0.15f, a), 2);
    Vec2 dirs[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (auto d : dirs) dl.line(c + d * 0.6f * r, c + d * 1.3f * r, Color(1, 0.25f, 0.2f, a), 2.5f);
    dl.circle(c, 2.5f, Color(1, 0.3f, 0.2f, a));
  }

 private:
  double t_ = 0;
};
}  // namespace

void CardView::poner_placa(ui::Control& parent, const engine::CardInst& card, float width) {
  // A grade of 0 or less means the card is not graded and gets no plate.
  if (!card.data || card.nota <= 0) return;
  auto& c = cache();
  if (!c.placa) c.placa = Estuche::f_etiqueta("xb");
  // The clamp keeps the plate readable on narrow cards and modest on wide ones: width 100 gives 19
  // px, width 60 gives 13 instead of 11.4, and width 300 gives 40 instead of 57.
  float h = std::clamp(0.19f * width, 13.f, 40.f);
  std::string texto = Calif::texto_nota(card.nota);
  // The font size must be computed as in PlacaNota::draw, or the side padding of 0.35 h would no
  // longer match the text. The lower bound keeps a one-character plate wider than it is tall.
  float w = std::max(c.placa->width(texto, int(0.74f * h)) + 0.7f * h, 1.15f * h);
  auto& p = parent.add<PlacaNota>(texto, card.nota, h);
  p.set_rect({{0.06f * width, 0.06f * width}, {w, h}});
}

// Existing views keep the pictures and materials they already hold, but clave_de answers with an
// empty key for those textures until a loader registers them again.
void CardView::olvidar_para_pruebas() {
  auto& c = cache();
  c.tex.clear();
  c.clave.clear();
  c.glow.clear();
  c.alt.reset();
  c.gris.reset();
}

// ---- the widget ----

CardView::CardView() : ui::Control("CardView") {
  mouse_entered.connect([this] { on_enter(); });
  mouse_exited.connect([this] { on_exit(); });
}

CardView::~CardView() = default;

// This is the strength worked out by setup; a later change in the match needs a new setup to show.
int CardView::fuerza() const {
  return fuerza_;
}

// Meant to run once for each view: building the face adds child badges, appends to extras_ and
// multiplies modulate, so a second run would pile onto the first.
void CardView::setup(const engine::CardInst& card, const engine::Game* game, const OpcionesCarta& opts) {
  card_ = card;
  game_ = game;
  opts_ = opts;
  face_down_ = opts.face_down;
  drag_ = opts.drag;
  arte_ = arte_en_uso(card, game);
  // The uid alone does not prove that the match holds this same card. When the data pointers
  // differ, the view uses the printed base and not the strength of whichever card has that uid.
  fuerza_ = game && game->valid(card.uid) && game->ptr(card.uid)->data == card.data ? game->strength(card.uid)
                                                                                    : card.base;
  Vec2 tam = tam_carta(opts.w, opts.small, opts.big);

  // Only face-up units and Adalid cards become a chip; a domain or a face-down card goes on to the
  // full card even when a chip was asked for. This branch returns before lift_ and picture_ are
  // set, so the chip has a lift of its own in on_enter and on_exit.
  if (opts.ficha && !face_down_ && card.data && (card.is_unit() || card.is_adalid())) {
    float s = float(opts.fw);
    set_custom_minimum_size({s, s});
    set_size({s, s});
    size_flags_h = size_flags_v = ui::SIZE_SHRINK_CENTER;
    mouse_filter = ui::MouseFilter::Stop;
    cursor = opts.highlight ? ui::CursorShape::Hand : ui::CursorShape::Arrow;
    _build_ficha(s, opts.highlight, opts.selected, opts.dim, opts);
    return;
  }
  set_custom_minimum_size(tam);
  set_size(tam);
  lift_ = opts.lift;
  mouse_filter = ui::MouseFilter::Stop;
  cursor = opts.highlight ? ui::CursorShape::Hand : ui::CursorShape::Arrow;
  picture_ = face_down_ ? back_texture(&card_) : art_texture(card_, game_);
  if (picture_) {
    build_art_face();
  } else if (!face_down_) {
    status_ = _status_text(card_);
    if (opts.dim) modulate = modulate * Color(1, 1, 1, 0.55f);
  }
}

void CardView::build_art_face() {
  // A picture is darkened as well as faded, while the text face in setup only loses opacity.
  if (opts_.dim) modulate = modulate * Color(0.6f, 0.6f, 0.6f, 0.8f);
  if (face_down_ || opts_.small) return;
  float w = size().x;
  poner_placa(*this, card_, w);
  // A falling card keeps its grade plate but returns before the glow, the badges and the status
  // text are set up.
  if (card_.dying) {
    auto& c = cache();
    if (!c.gris) c.gris = platform::fx::material("escala_grises");
    pic_mat_ = c.gris;
    gris_ = true;
    return;
  }
  pic_mat_ = _glow_material(card_, game_);
  if (card_.has_kw(engine::Kw::Aguante) && !card_.aguante_used) {
    auto& b = add<AguanteBadge>();
    float s = 0.2f * w;
    // On a card 150 px wide the badge starts at (5, 54) and measures 30 by 35.
    b.set_rect({{5, 0.36f * w}, {std::floor(s), std::floor(1.18f * s)}});
  }
  if (card_.marcada) {
    auto& b = add<MarcaBadge>();
    float m = 0.5f * w;
    b.set_rect({{(w - m) / 2, 0.18f * w}, {m, m}});
  }
  status_ = _status_text(card_);
  std::vector<std::string> parts;
  if (!status_.empty()) parts.push_back(status_);
  // Printed keywords can already be read on the card, so only gained ones are listed: a damaged
  // card that gained Aguante reads "Daño 2 · +Aguante". Lost keywords are not mentioned.
  engine::KwList impresos = card_.printed_keywords();
  for (engine::Kw k : card_.keywords())
    if (!impresos.has(k)) parts.push_back("+" + tr(engine::kw_name(k)));
  for (auto& s : parts) extras_ += (extras_.empty() ? "" : " · ") + s;
}

void CardView::draw(DrawList& dl) {
  if (ficha_) return;  // the holder draws nothing
  // The lift shadow, behind everything the widget draws.
  if (sombra_alfa_ > 0.001f)
    if (auto sombra = sprites::tex_sombra_carta()) {
      // The shadow is 8 % larger than the card and centred on it before the offset is added;
      // _do_lift animates both its offset and its opacity.
      Vec2 s = size() * 1.08f;
      dl.texture_rect(sombra, {size() / 2.f - s / 2.f + sombra_off_, s}, Color(1, 1, 1, sombra_alfa_));
    }
  if (!picture_) {
    if (face_down_)
      draw_back_letter(dl);
    else
      draw_text_face(dl);
    return;
  }
  draw_art_face(dl);
}

void CardView::draw_art_face(DrawList& dl) {
  Vec2 sz = size();
  float w = sz.x;
  StyleBox sb;
  // Only the frame and the shadow come from this style; the picture drawn later fills the inside.
  sb.draw_center = false;
  float borde = 0;
  sb.shadow_color = Color(0, 0, 0, 0.6f);
  sb.shadow_size = 6;
  sb.shadow_offset = {0, 5};
  if (opts_.highlight && !face_down_) {
    borde = 3;
    sb.border_color = P::ORO;
    sb.shadow_color = Color(1, 0.84f, 0.35f, 0.55f);
    sb.shadow_size = 7;
    sb.shadow_offset = {0, 0};
  }
  // Tested after the highlight and overwriting it, so a card that is both shows the white
  // selection frame.
  if (opts_.selected && !face_down_) {
    borde = 4;
    sb.border_color = Color(1, 1, 1, 1);
    sb.shadow_color = Color(1, 1, 1, 0.7f);
    sb.shadow_size = 9;
    sb.shadow_offset = {0, 0};
  }
  sb.set_border(borde);
  // The outer radius grows with the border, which keeps the inner corner the same: at width 150 it
  // is 7 without a frame and 10 with the 3 px highlight.
  sb.set_radius(std::round(0.045f * w) + borde);
  dl.style_box(sb, {{0, 0}, sz});
  Rect hold{{borde, borde}, {sz.x - 2 * borde, sz.y - 2 * borde}};
  // The picture, fitted with its proportions kept and centred.
  Vec2 ts = picture_->size();
  // The smaller ratio wins, so the whole picture fits: 500 x 750 in a 100 x 140 space scales by
  // 0.187 to 93.3 x 140, leaving 3.3 px on each side. The inner max prevents a division by zero.
  float k = std::min(hold.size.x / std::max(1.f, ts.x), hold.size.y / std::max(1.f, ts.y));
  Vec2 ps = ts * k;
  Rect dst{hold.pos + (hold.size - ps) / 2.f, ps};
  // The tilt animation changes only members, so the angles are handed to the material on each
  // draw. Push and pop enclose the picture alone; the frame before it and the lettering after it
  // are drawn without the material.
  if (pic_mat_) {
    if (tilt_) {
      pic_mat_->set("x_rot", x_rot_);
      pic_mat_->set("y_rot", y_rot_);
      pic_mat_->set("reflejo", reflejo_);
      pic_mat_->set("luz", luz_);
    }
    // A glow whose shine travels (phase 0) follows the kit's slow clock; the others stand still.
    if (const auto* f = std::get_if<float>(pic_mat_->get("phase")); f && *f == 0.f)
      pic_mat_->set("reloj", float(pasos::reloj()));
    dl.push_material(pic_mat_);
  }
  dl.texture_rect(picture_, dst);
  if (pic_mat_) dl.pop_material();
  if (face_down_ || opts_.small) return;
  auto& f = texto();
  // The band replaces the strength disc and the extras strip, which are skipped by the return
  // below.
  if (card_.dying) {
    float h = 26, y = std::round(0.42f * sz.y - h / 2);
    bool sac = card_.sacrificada;
    Color fill = sac ? Color(0.35f, 0.03f, 0.03f, 0.9f) : Color(0.08f, 0.08f, 0.08f, 0.85f);
    Color linea = sac ? hex("#ff3b30") : Color(0.85f, 0.85f, 0.85f, 0.9f);
    dl.rect({{0, y}, {w, h}}, fill);
    dl.rect({{0, y}, {w, 2}}, linea);
    dl.rect({{0, y + h - 2}, {w, 2}}, linea);
    int fs = std::max(11, int(0.11f * w));
    texto_en(dl, f, sac ? tr("SACRIFICADA") : tr("DERROTADA"), fs, hex("#e8e8e8"), {{0, y}, {w, h}});
    return;
  }
  // The disc appears only when the strength differs from the printed one, green for higher and red
  // for lower. On a card 150 px wide its radius is 20 and its font size 26.
  if (!card_.is_dominio() && fuerza_ != card_.base) {
    float r = std::floor(0.135f * w);
    Vec2 c{0.865f * w, 0.668f * sz.y};
    dl.circle(c, r + 2, hex("#e9c46a"));
    dl.circle(c, r, fuerza_ > card_.base ? hex("#1f7a34") : hex("#9b1c1c"));
    int fs = int(1.3f * r);
    texto_en(dl, f, std::to_string(fuerza_), fs, Color(1, 1, 1, 1), {c - Vec2(r, r), {2 * r, 2 * r}}, true, 4);
  }
  if (!extras_.empty()) {
    // The strip is 4 px in from each side of the card and the text 3 px in from each side of the
    // strip, hence w - 14.
    float ancho = w - 8 - 6;
    auto lineas = ui::layout_text(f, extras_, 10, ancho);
    float lh = f.line_height(10);
    Rect strip{{4, 4}, {w - 8, lh * float(lineas.size()) + 4}};
    caja(dl, strip, Color(0, 0, 0, 0.78f), 4);
    float y = strip.top() + 2;
    for (auto& l : lineas) {
      // Each line is a pair of byte offsets into extras_, so the string must stay unchanged
      // between layout and drawing.
      std::string_view s(extras_.data() + l.begin, l.end - l.begin);
      texto_en(dl, f, s, 10, hex("#ffb4a8"), {{strip.left() + 3, y}, {ancho, lh}}, false);
      y += lh;
    }
  }
}

// Used when a face-down card has no back texture, not even the stock one.
void CardView::draw_back_letter(DrawList& dl) {
  Rect r{{0, 0}, size()};
  caja(dl, r, hex("#2a2140"), 8, 2, hex("#b8963e"));
  texto_en(dl, texto(), "L", opts_.small ? 20 : 26, hex("#b8963e"), r);
}

void CardView::draw_text_face(DrawList& dl) {
  Vec2 sz = size();
  // Laid out for the hand's sizes; a larger face (the phone preview) scales every measure, so that
  // its text is drawn at its own size and stays sharp.
  const float k = sz.x > 150 ? sz.x / 124.f : 1.f;
  // Scales a font size and rounds it to a whole number: a face 186 px wide has k = 1.5, so 9
  // becomes 14. Up to 150 px wide k is 1 and sizes stay as written.
  auto S = [k](int n) { return int(std::lround(float(n) * k)); };
  Color main = color_principal(card_);
  StyleBox sb;
  sb.bg = hex("#1b1a24").lerp(main, 0.16f);
  sb.set_radius(8 * k).set_border(2 * k);
  sb.border_color = main.darkened(0.25f);
  sb.shadow_size = 0;
  if (opts_.highlight) {
    sb.set_border(3 * k);
    sb.border_color = P::ORO;
    sb.shadow_color = Color(1, 0.84f, 0.35f, 0.45f);
    sb.shadow_size = 6 * k;
  }
  if (opts_.selected) {
    sb.set_border(4 * k);
    sb.border_color = Color(1, 1, 1, 1);
    sb.shadow_color = Color(1, 1, 1, 0.6f);
    sb.shadow_size = 8 * k;
  }
  dl.style_box(sb, {{0, 0}, sz});
  auto& f = texto();
  Rect c{{5 * k, 4 * k}, {sz.x - 10 * k, sz.y - 8 * k}};
  // Text that does not fit is cut at the inner margin. Both ways out, the small face's early
  // return and the end, must pop this clip.
  dl.push_clip(c);
  float y = c.top();
  const float sep = k;
  std::string nombre(card_.nombre());
  Color crema = hex("#f3ead2");
  if (opts_.small) {
    // The wrap width does not go below 54 units, so on a very narrow card lines run into the clip
    // instead of breaking after every few letters.
    auto lineas = ui::layout_text(f, nombre, S(9), std::max(54.f * k, c.size.x));
    float lh = f.line_height(S(9));
    for (auto& l : lineas) {
      texto_en(dl, f, std::string_view(nombre.data() + l.begin, l.end - l.begin), S(9), crema, {{c.left(), y}, {c.size.x, lh}},
               false);
      y += lh;
    }
  } else {
    texto_en(dl, f, nombre, S(12), crema, {{c.left(), y}, {c.size.x, f.line_height(S(12))}}, false);
    y += f.line_height(S(12));
  }
  y += sep;
  // The Ideal stripe.
  const auto& ideales = card_.data ? card_.data->ideales : std::vector<std::string>{};
  if (ideales.empty()) {
    dl.rect({{c.left(), y}, {c.size.x, 4 * k}}, hex("#e8e4d8"));
  } else {
    // The stripe is split evenly: two Ideals take half the width each, in the order the card lists
    // them.
    float bw = c.size.x / float(ideales.size());
    for (std::size_t i = 0; i < ideales.size(); ++i)
      dl.rect({{c.left() + bw * float(i), y}, {bw, 4 * k}}, ideal_color(ideales[i]));
  }
  y += 4 * k + sep;
  if (opts_.small) {
    std::string linea = card_.is_dominio() ? "DOM" : std::to_string(fuerza_);
    texto_en(dl, f, linea, S(16), Color(1, 1, 1, 1), {{c.left(), y}, {c.size.x, f.line_height(S(16))}}, false);
    dl.pop_clip();
    return;
  }
  std::string lugar = tr(card_.lugar());
  std::string tipo = card_.is_dominio()  ? tr("Dominio")
                     : card_.is_adalid() ? tr("Adalid") + " · " + lugar
                     : card_.elite       ? tr("Élite") + " · " + lugar
                                         : tr("Básica") + " · " + lugar;
  texto_en(dl, f, tipo, S(9), hex("#b9b2a0"), {{c.left(), y}, {c.size.x, f.line_height(S(9))}}, false);
  y += f.line_height(S(9)) + sep;
  // The lines below the orb, measured first so that the orb row takes what is left.
  std::string kws, efs;
  for (engine::Kw k : card_.keywords()) kws += (kws.empty() ? "" : " · ") + tr(engine::kw_name(k));
  for (engine::EffType t : card_.effect_types()) efs += (efs.empty() ? "" : " / ") + std::string(engine::eff_name(t));
  // Room for the keyword, effect and status lines with a gap for each. The three lines are counted
  // even when empty, so the orb keeps its place from one card to another of the same size.
  float abajo = f.line_height(S(10)) + f.line_height(S(9)) * 2 + 3 * sep;
  // The row is at least as tall as the orb's dark rim, 2 x 21 units. On a short card that minimum
  // pushes the lines below it down into the clip.
  float orb_h = std::max(42.f * k, c.bottom() - abajo - y);
  Vec2 oc{c.center().x, y + orb_h / 2};
  Color fill = card_.is_dominio() ? hex("#e8e4d8")
               : card_.is_adalid() ? hex("#7a2f8f")
               : card_.elite       ? hex("#b8862b")
                                   : hex("#6d7380");
  dl.circle(oc, 21 * k, Color(0, 0, 0, 0.5f));
  dl.circle(oc, 19 * k, fill);
  if (card_.is_dominio()) {
    texto_en(dl, f, "D", S(20), hex("#333333"), {oc - Vec2(21, 21) * k, Vec2(42, 42) * k});
  } else {
    Color col = fuerza_ > card_.base ? hex("#8dff9a") : fuerza_ < card_.base ? hex("#ff8a80") : Color(1, 1, 1, 1);
    texto_en(dl, f, std::to_string(fuerza_), S(20), col, {oc - Vec2(21, 21) * k, Vec2(42, 42) * k}, true, std::min(4 * k, 6.f));
  }
  y += orb_h + sep;
  texto_en(dl, f, kws, S(10), KW_COLOR, {{c.left(), y}, {c.size.x, f.line_height(S(10))}}, false);
  y += f.line_height(S(10)) + sep;
  texto_en(dl, f, efs, S(9), hex("#9fb4d8"), {{c.left(), y}, {c.size.x, f.line_height(S(9))}}, false);
  y += f.line_height(S(9)) + sep;
  texto_en(dl, f, status_, S(9), hex("#ff8a80"), {{c.left(), y}, {c.size.x, f.line_height(S(9))}}, false);
  dl.pop_clip();
}

// ---- input, lift and tilt ----

void CardView::gui_input(const ui::InputEvent& ev) {
  using ui::MouseButton;
  // A view set up for dragging reports the press with itself, so that the receiver can move it;
  // the others report a plain click with the uid.
  if (ev.is_press(MouseButton::Left)) {
    ev.accept();
    if (drag_)
      drag_pressed.emit(card_.uid, this);
    else
      clicked.emit(card_.uid);
    return;
  }
  if (ev.is_press(MouseButton::Right)) {
    ev.accept();
    // A right press is accepted even when nothing is inspected, so on a face-down card it gives
    // nothing away and goes no further.
    if (has_card() && !face_down_) inspected.emit(card_.uid, this);
    return;
  }
  if (ev.type == ui::InputEvent::Type::MouseMotion) {
    Vec2 local = ev.position;  // already local to the view
    if (lift_) _tilt_mover(local);
    // Badges show their tooltips through the widget, which takes the pointer for them.
    tooltip.clear();
    // The text is rebuilt on each motion, so it disappears when the pointer leaves a badge. Where
    // two badges overlap, the later child decides.
    for (auto& ch : children())
      if (auto* c = ch->as_control(); c && c->rect().has_point(local)) {
        if (dynamic_cast<AguanteBadge*>(c)) tooltip = tr("Aguante");
        if (dynamic_cast<MarcaBadge*>(c)) tooltip = tr("Marcada por Kazi");
      }
  }
}

void CardView::on_enter() {
  if (has_card()) hovered.emit(card_.uid);
  if (lift_) _do_lift(true);
  if (ficha_ && levanta_) _levantar_ficha(0.45f);
}

void CardView::on_exit() {
  unhovered.emit();
  if (lift_) {
    _do_lift(false);
    _tilt_soltar();
  }
  if (ficha_ && levanta_) _levantar_ficha(0.f);
}

void CardView::_do_lift(bool up) {
  // Repeated calls for the same state change nothing. Outside the tree there is no screen position
  // to measure against.
  if (up == lifted_ || !is_inside_tree()) return;
  bool corria = lift_tw_ && lift_tw_->is_valid();
  if (lift_tw_) lift_tw_->kill();
  // The resting place is read only when no lift animation is running. If the pointer returned
  // while a card was coming down from 484 to 500 and stood at 492, reading it then would make 492
  // the new rest, and the card would creep upwards with each pass.
  if (up && !corria) {
    rest_y_ = position().y;
    rest_rot_ = rotation;
  }
  lifted_ = up;
  float rise = 16;
  if (up) {
    ui::Control* p = parent_control();
    platform::gfx::Transform2D pxf = p ? p->global_transform() : platform::gfx::Transform2D{};
    float k = std::max(0.01f, glm::length(pxf.y));
    // Screen height of the card's bottom edge at rest, taken from rest_y_ because the card may be
    // in mid-animation.
    float b = pxf.apply({position().x + size().x / 2, rest_y_ + size().y}).y;
    float fondo = ui::tree().viewport_size().y;
    // Raises a card that hangs below the window until its bottom edge is level with the window's.
    // The overhang is in screen pixels and is divided by the parent's scale: 60 px at scale 2 is a
    // rise of 30. Other cards rise 16.
    rise = std::max(16.f, (b - fondo) / k);
  }
  // Growing from the middle of the bottom edge keeps that edge at the height worked out above
  // while the card reaches 1.3 times its size.
  pivot = {size().x / 2, size().y};
  z_index = up ? 20 : 0;
  lift_tw_ = create_tween();
  lift_tw_->set_parallel(true);
  lift_tw_->set_trans(ui::Trans::Sine);
  auto pos_y = [this](const float& y) { set_position({position().x, y}); };
  // Only y is animated and x is read at each step, so a container may shift the card sideways
  // during the lift.
  lift_tw_->tween_value<float>([this] { return position().y; }, pos_y, up ? rest_y_ - rise : rest_y_, 0.12);
  lift_tw_->tween_property(&scale, up ? Vec2(1.3f, 1.3f) : Vec2(1, 1), 0.12);
  lift_tw_->tween_property(&rotation, up ? 0.f : rest_rot_, 0.12);
  lift_tw_->tween_property(&sombra_alfa_, up ? 0.7f : 0.f, 0.12);
  lift_tw_->tween_property(&sombra_off_, up ? Vec2(14, 22) : Vec2(0, 0), 0.12);
}

void CardView::_tilt_mover(Vec2 local) {
  if (size().x <= 0 || !picture_ || face_down_) return;
  if (pic_mat_ && !tilt_) return;  // a glow, greyscale or foil picture never tilts
  // The material is made at the first motion over the picture and then kept; tilt_ marks it as the
  // view's tilt and not a glow, which lets later motions pass the test above.
  if (!tilt_) {
    pic_mat_ = platform::fx::material("inclinar");
    if (!pic_mat_) return;
    tilt_ = true;
  }
  Vec2 q = glm::clamp(local / size(), Vec2(0, 0), Vec2(1, 1));
  // The return animation writes the same angles, so it must stop before the pointer sets new ones.
  if (tilt_tw_) tilt_tw_->kill();
  // The angles are 0 at the centre and grow towards the edges: the middle of the right edge gives
  // y_rot_ 13 and x_rot_ 0, the middle of the top edge 0 and 11.
  y_rot_ = (q.x - 0.5f) * 26.f;
  x_rot_ = (0.5f - q.y) * 22.f;
  luz_ = q;
  reflejo_ = 1.f;
}

// Brings the picture back to flat. luz_ stays where the pointer left it while the reflection fades
// to 0, and the material stays in use so that draw_art_face can follow the angles down.
void CardView::_tilt_soltar() {
  if (!tilt_) return;
  if (tilt_tw_) tilt_tw_->kill();
  tilt_tw_ = create_tween();
  tilt_tw_->set_parallel(true);
  tilt_tw_->set_trans(ui::Trans::Sine);
  tilt_tw_->tween_property(&x_rot_, 0.f, 0.18);
  tilt_tw_->tween_property(&y_rot_, 0.f, 0.18);
  tilt_tw_->tween_property(&reflejo_, 0.f, 0.18);
}

}  // namespace match

/*
 * Builds a card's table token, draws it in layers and animates its landing and lifting.
 * `CardView::_build_ficha` creates the token, hands it the card through `poner_carta`, then sets
 * the state fields and the material that drawing reads later. After that `process` only advances
 * the clocks, and `draw` picks a look; the pentagon look paints base, art and overlays in that
 * order, so later layers cover earlier ones. Pictures, box styles, materials and the set of landed
 * cards sit in one static state shared by all tokens, so a change to a cached material shows on
 * each token that uses it.
 */
#include "match/ficha.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "match/card_view.h"
#include "match/dibujo.h"
#include "platform/core/loop.h"
#include "platform/core/text.h"
#include "platform/fx/nodes.h"
#include "platform/fx/shaders.h"
#include "platform/ui/tween.h"
#include "ui_kit/paleta.h"
#include "ui_kit/recursos.h"
#include "ui_kit/sonido.h"

namespace match {

using platform::tr;
using platform::gfx::StyleBox;

namespace {

constexpr float PI = 3.14159265f;

// One instance serves the whole process, through `st()`. `partida` is only compared with other
// pointers and never dereferenced, so it may outlive the game it points to.
struct Estado {
  // Null entries are kept on purpose: a missing picture is looked for on disk once, not at every
  // draw.
  std::unordered_map<std::string, TexturePtr> penta;  // the pentagon set by name (null: missing)
  std::unordered_map<int, TexturePtr> iconos;
  std::unordered_map<std::string, StyleBox> cajas;
  std::unordered_map<std::string, MaterialPtr> foil;
  MaterialPtr luz, gris;
  std::unordered_set<int> aterrizadas;
  const engine::Game* partida = nullptr;
};
// A function-local static, built on first use, so it does not depend on the initialisation order
// of other globals.
Estado& st() {
  static Estado e;
  return e;
}

// Returns null for a picture that is not there, and callers use that to choose a fallback. The
// answer is remembered either way until `olvidar_para_pruebas` empties the map.
TexturePtr penta(const std::string& nombre) {
  auto& m = st().penta;
  if (auto it = m.find(nombre); it != m.end()) return it->second;
  std::string ruta = std::string(Ficha::PENTA_DIR) + "/" + nombre + ".png";
  return m[nombre] = recursos::existe(ruta) ? recursos::textura(ruta) : nullptr;
}

// Doubles as the test of whether a keyword appears on the token: null here keeps it out of `_kws`,
// and so out of the orbs and the frame number. A keyword added here also needs its icon picture
// under the folder that `icono_habilidad` reads.
const char* archivo_hab(engine::Kw k) {
  switch (k) {
    case engine::Kw::Veloz: return "veloz";
    case engine::Kw::Furia: return "furia";
    case engine::Kw::Dominante: return "dominante";
    case engine::Kw::Desafio: return "desafio";
    case engine::Kw::Sigilo: return "sigilo";
    case engine::Kw::Letal: return "letal";
    case engine::Kw::Aguante: return "aguante";
    default: return nullptr;
  }
}

// Text drawn as a wide soft outline, a narrower coloured one, then the fill.
void numero_con_borde(DrawList& dl, const std::string& s, int size, Vec2 centro, Color fill, Color borde,
                      float ancho_borde) {
  auto& f = numero();
  float w = f.width(s, size);
  // Centres the line by its ascent and descent. With ascent 20, descent 6 and centre 50, the
  // baseline is 57 and the top 37, so the text spans 37 to 63. The draw position is the top left
  // corner, hence the ascent taken off again below.
  float base = centro.y + (f.ascent(size) - f.descent(size)) / 2;
  Vec2 p{std::round(centro.x - w / 2), std::round(base - f.ascent(size))};
  // The fill is transparent in this pass, so only the dark outline shows; it is 4 wider than the
  // coloured one and stays visible around it.
  f.draw(dl, p, s, size, Color(0, 0, 0, 0), ancho_borde + 4, Color(0, 0, 0, 0.55f));
  f.draw(dl, p, s, size, fill, ancho_borde, borde);
}

void icono_en(DrawList& dl, const TexturePtr& t, Vec2 c, float lado, Color col) {
  if (!t) return;
  dl.texture_rect(t, {c - Vec2(lado, lado) / 2.f, {lado, lado}}, col);
}

}  // namespace

bool Ficha::usar_pentagono = true;

Ficha::Ficha() : ui::Control("Ficha") {
  mouse_filter = ui::MouseFilter::Ignore;
  set_process(true);
}

// Everything derived from the card is reset before it is read again, so a token given a second
// card, or no game, keeps no art path or version from the first. The foil comes last because it
// depends on both. It is also fixed here: later changes to `card`, `arte` or `nota_version` do not
// alter it until this runs again.
void Ficha::poner_carta(const engine::CardInst& c, const engine::Game* g) {
  card = c;
  has_card = c.data != nullptr;
  game = g;
  arte.clear();
  nota_version.clear();
  // Index 0 means no alternate art, and an index past the string table is ignored.
  if (g && c.arte && g->strings && c.arte < g->strings->size()) arte = (*g->strings)[c.arte];
  if (g && g->valid(c.uid)) nota_version = g->nota_version_of(c.uid);
  firmada_ = arte.find("firmada") != std::string::npos;
  foil_ = pentagono_listo() ? rareza_foil_de(card, arte, nota_version) : "";
}

// The silhouette stands for the whole set: other pictures may still be missing, so each drawing
// step checks its own.
bool Ficha::pentagono_listo() {
  return usar_pentagono && penta("mascara") != nullptr;
}

// The order of the tests is the priority: a dying card has no foil, alternate art beats the graded
// version, and the version beats the Adalid default. An Adalid with version "ef" therefore gets
// "elite_foil", and one with no art or version gets "adalid_foil".
std::string Ficha::rareza_foil_de(const engine::CardInst& c, const std::string& arte, const std::string& nv) {
  if (!c.data || c.dying) return "";
  if (!arte.empty()) return arte.find("firmada") != std::string::npos ? "alt_firmada" : "alt";
  if (nv == "ef") return "elite_foil";
  if (nv == "a") return "adalid_foil";
  if (nv == "d") return "dominio_foil";
  if (nv == "alt" || nv == "m") return "alt";
  if (nv == "alt_f" || nv == "t") return "alt_firmada";
  return c.is_adalid() ? "adalid_foil" : "";
}

TexturePtr Ficha::icono_habilidad(engine::Kw k) {
  const char* f = archivo_hab(k);
  if (!f) return nullptr;
  auto& m = st().iconos;
  if (auto it = m.find(int(k)); it != m.end()) return it->second;
  std::string ruta = std::string("assets/ui/habilidades/") + f + ".png";
  return m[int(k)] = recursos::textura(ruta);
}

// Keeps the first of any repeated keyword, so the count that chooses the frame matches the orbs to
// draw.
std::vector<engine::Kw> Ficha::_kws(const engine::CardInst& c) {
  std::vector<engine::Kw> out;
  for (engine::Kw k : c.keywords())
    if (archivo_hab(k) && std::find(out.begin(), out.end(), k) == out.end()) out.push_back(k);
  return out;
}

std::string Ficha::_marco_nombre(const engine::CardInst& c) {
  std::size_t k = _kws(c).size();
  // The frame number runs against the keyword count: none gives 4, one 3, two 2, and three or more
  // 1. An Adalid with two keywords is "a2"; a plain card with none is "b4".
  int n = k >= 3 ? 1 : k == 2 ? 2 : k == 1 ? 3 : 4;
  std::string r = c.is_adalid() ? "a" : c.elite ? "e" : "b";
  r += char('0' + n);
  return r;
}

std::vector<std::string> Ficha::textos_chips(const engine::CardInst& c, int fuerza) {
  std::vector<std::string> out;
  // Recovers the bonus hidden in the final strength by adding back what damage and curse took
  // away. Base 5, strength 6, damage 2 and curse 1 give 6 - 5 + 2 + 1 = 4, shown as +4, −2 and ☠1.
  int bonus = fuerza - c.base + c.damage + c.curse;
  auto chip = [&](const char* signo, int n) {
    std::string s = signo;
    s += std::to_string(n);
    out.push_back(std::move(s));
  };
  // `chips` repeats these three conditions in the same order to pick colours, so the two must
  // change together.
  if (bonus > 0) chip("+", bonus);
  if (c.damage > 0) chip("\u2212", c.damage);
  if (c.curse > 0) chip("\u2620", c.curse);
  return out;
}

// A different game pointer starts a new set by itself. A new game placed at the same address would
// look like the old one, which is why the screen also calls `empezar_partida` when it installs a
// match.
bool Ficha::marcar_aterrizaje(const engine::Game* g, int uid) {
  auto& e = st();
  if (g != e.partida) empezar_partida(g);
  if (!e.aterrizadas.insert(uid).second) return false;
  // Passing the bound drops the uid just added as well, yet the call still returns true. The cost
  // is only that cards already on the table may play their landing again.
  if (e.aterrizadas.size() > 400) e.aterrizadas.clear();
  return true;
}

void Ficha::empezar_partida(const engine::Game* g) {
  st().aterrizadas.clear();
  st().partida = g;
}

std::size_t Ficha::aterrizadas() {
  return st().aterrizadas.size();
}

void Ficha::_caja(DrawList& dl, const Rect& r, const Color& c, float radio) {
  auto& m = st().cajas;
  // The radius is rounded before it enters the key, so sizes such as 8.6 and 9.2 share one style.
  // The colour's hex text includes alpha, since boxes that differ only in opacity need separate
  // styles.
  float rad = std::round(radio);
  std::string key = c.to_hex(true) + "/" + std::to_string(int(rad));
  auto it = m.find(key);
  if (it == m.end()) {
    // Emptying the map invalidates its iterators; `it` is assigned again by the emplace below
    // before it is used.
    if (m.size() > 400) m.clear();
    StyleBox sb;
    sb.bg = c;
    sb.set_radius(rad);
    sb.shadow_size = 0;
    it = m.emplace(key, sb).first;
  }
  dl.style_box(it->second, r);
}

std::size_t Ficha::estilos_cacheados() {
  return st().cajas.size();
}

// Returns null when the shader material cannot be had, and callers must check. An unknown kind
// gets a white tone and falls into the last branch, with the same strong settings as the two "alt"
// kinds.
MaterialPtr material_foil(const std::string& kind) {
  auto m = platform::fx::material("foil");
  if (!m) return m;
  Color tono = kind == "elite_foil"     ? hex("#5fd4ff")
               : kind == "dominio_foil" ? hex("#b07cff")
               : kind == "adalid_foil"  ? hex("#ffd75e")
               : kind == "alt"          ? hex("#ff7ad9")
               : kind == "alt_firmada"  ? hex("#fff4c7")
                                        : Color(1, 1, 1, 1);
  m->set("tono", tono);
  if (kind == "elite_foil") {
    m->set("intensidad", 0.45f), m->set("arcoiris", 0.25f);
  } else if (kind == "dominio_foil") {
    m->set("intensidad", 0.5f), m->set("arcoiris", 0.3f);
  } else if (kind == "adalid_foil") {
    m->set("intensidad", 0.6f), m->set("arcoiris", 0.35f);
  } else {
    m->set("intensidad", 0.85f), m->set("arcoiris", 1.0f), m->set("velocidad", 0.5f);
  }
  return m;
}

MaterialPtr Ficha::_foil_mat(const std::string& kind) {
  auto& m = st().foil[kind];
  // A null result stays in the slot and is tried again on the next call. The boost runs only when
  // the material is created, so it does not pile up: "elite_foil" goes from 0.45 to 0.585, and
  // "alt" from 0.85 to 1.105, capped at 1.
  if (!m && (m = material_foil(kind))) {
    m->set("redondas", 1.0f);
    m->set("intensidad", std::min(1.f, m->get_float("intensidad", 0.5f) * 1.3f));
  }
  return m;
}

// Tokens that already exist keep the frame and materials they hold; only later lookups start
// afresh. The art caches live outside `Estado`, so they are cleared by their own call.
void Ficha::olvidar_para_pruebas() {
  auto& e = st();
  e.penta.clear();
  e.iconos.clear();
  e.cajas.clear();
  e.foil.clear();
  e.luz.reset();
  e.gris.reset();
  e.aterrizadas.clear();
  e.partida = nullptr;
  _olvidar_artes();
}

// ---- per token ----

void Ficha::process(double dt) {
  t += dt;
  pulso = al_paso_(t);
}

int Ficha::fuerza_actual() const {
  // The uid must be valid and still name the same card data; otherwise the strength of another
  // card could be shown. In that case, or without a game, the printed base is used.
  if (game && game->valid(card.uid) && game->ptr(card.uid)->data == card.data) return game->strength(card.uid);
  return card.base;
}

void Ficha::draw(DrawList& dl) {
  if (!has_card) return;
  if (pentagono_listo())
    draw_pentagono(dl);
  else
    draw_redonda(dl);
}

void Ficha::draw_pentagono(DrawList& dl) {
  float w = size().x;
  // Scales about the centre of a w by w square, so the token spills evenly past its box. The
  // drawing steps below can then work in plain fractions of w.
  dl.push_transform(platform::gfx::Transform2D::make({0, 0}, 0, {ESCALA_MESA, ESCALA_MESA}, {w / 2, w / 2}));
  // With a foil, only the art gets the foil material; the base is drawn bare and the overlays take
  // the token's own material. `poner_carta` gives a dying card no foil, so it takes the other
  // branch, where the greyscale material covers all three layers.
  if (!foil_.empty()) {
    dibujar_base(dl, w);
    auto fm = _foil_mat(foil_);
    if (fm) dl.push_material(fm);
    dibujar_arte(dl, w);
    if (fm) dl.pop_material();
    if (material_propio) dl.push_material(material_propio);
    dibujar_encima(dl, w);
    if (material_propio) dl.pop_material();
  } else {
    if (material_propio) dl.push_material(material_propio);
    dibujar_base(dl, w);
    dibujar_arte(dl, w);
    dibujar_encima(dl, w);
    if (material_propio) dl.pop_material();
  }
  dl.pop_transform();
}

void Ficha::dibujar_base(DrawList& dl, float w) {
  Rect box{{0, 0}, {w, w}};
  auto mascara = penta("mascara");
  float tt = float(pulso);
  Color g = brillo;
  // A glow set by the holder wins. Only when there is none do signed art and then alternate art
  // supply their own colour cycles.
  if (g.a <= 0 && firmada_) {
    g = hex("#b06cff").lerp(hex("#7fe6ff"), 0.5f + 0.5f * std::sin(1.3f * tt)).with_alpha(0.85f);
  } else if (g.a <= 0 && arcoiris) {
    g = hsv(std::fmod(0.35f * tt, 1.f), 0.7f, 1.f, 0.8f);
  }
  if (g.a > 0)
    if (auto halo = penta("halo"))
      dl.texture_rect(halo, box.grown(0.16f * w), g.with_alpha(g.a * (0.75f + 0.25f * std::sin(4 * tt))));
  std::string marco = _marco_nombre(card);
  // The shadow name uses just the frame number, so "a2", "e2" and "b2" share "sombra2".
  if (auto sombra = penta("sombra" + marco.substr(1))) {
    // `altura` goes from 0 (lying) to 1 (raised). Over that range the shadow grows from 1.3w to
    // 1.43w, its offset from about (0.017w, 0.024w) to (0.105w, 0.152w), and its alpha falls from
    // 0.97 to about 0.58, which reads as height.
    Vec2 s = box.size * 1.3f * (1 + 0.1f * altura);
    Vec2 c = box.center() + Vec2(0.55f * w, 0.8f * w) * (0.03f + 0.16f * altura);
    dl.texture_rect(sombra, {c - s / 2.f, s}, Color(1, 1, 1, 0.97f * (1 - 0.4f * altura)));
  } else if (mascara) {
    dl.texture_rect(mascara, {{0, 0.03f * w}, box.size}, Color(0, 0, 0, 0.45f));
  }
}

void Ficha::dibujar_arte(DrawList& dl, float w) {
  Rect box{{0, 0}, {w, w}};
  if (auto arte_t = _arte_pentagono(tex))
    dl.texture_rect(arte_t, box);
  else if (auto m = penta("mascara"))
    dl.texture_rect(m, box, hex("#0e1a26"));
}

void Ficha::dibujar_encima(DrawList& dl, float w) {
  Rect box{{0, 0}, {w, w}};
  auto mascara = penta("mascara");
  float tt = float(t);
  if (mascara) {
    if (card.dying) dl.texture_rect(mascara, box, Color(0.1f, 0.1f, 0.1f, 0.6f));
    // A challenged card takes the red tint in place of the target tint, and the same priority
    // decides between chain and sight further down.
    if (roja)
      dl.texture_rect(mascara, box, Color(0.85f, 0.04f, 0.02f, 0.34f));
    else if (objetivo)
      dl.texture_rect(mascara, box, obj_col.with_alpha(0.1f + 0.12f * (0.5f + 0.5f * std::sin(5 * float(pulso)))));
  }
  // The frame: a lit picture when its normal map is packaged, else the plain picture.
  std::string marco = _marco_nombre(card);
  // The frame is resolved on the first draw and kept for the token's life. The flag is set before
  // the lookup, so a missing frame is not searched for at each draw. Signed art without a signed
  // frame falls back to the ordinary one.
  if (!marco_hecho_) {
    marco_hecho_ = true;
    TexturePtr dif = firmada_ ? penta("f_" + marco) : nullptr;
    if (!dif) dif = penta(marco);
    if (dif) {
      platform::fx::LitPicture lp;
      lp.diffuse = dif;
      lp.normal_map = penta("normal_" + marco);
      lp.specular = firmada_ ? Color(0.95f, 0.9f, 1.0f, 1) : Color(1, 0.92f, 0.75f, 1);
      // A shininess of 0.55 on the 0..1 scale of painted frames, as an exponent.
      lp.shininess = std::exp2(15.f * 0.55f + 1.f) * 0.25f;
      lp.light_mask = LUZ_MASCARA;
      marco_ = lp;
    }
  }
  if (marco_) {
    if (marco_->normal_map) {
      auto luces = platform::fx::Light2DNode::lights();
      // Lights are placed in global coordinates but the picture is lit in the token's own, so they
      // are brought over. Lengths shrink by the square root of the inverse's determinant: a token
      // shown at twice its size has determinant 0.25 and factor 0.5, so a radius of 100 becomes
      // 50.
      platform::gfx::Transform2D to_local = global_transform().inverse();
      float esc = std::sqrt(std::abs(to_local.determinant()));
      for (auto& l : luces) {
        l.position = to_local.apply(l.position);
        l.radius *= esc;
        l.height *= esc;
      }
      platform::fx::draw_lit(dl, *marco_, box, luces);
    } else {
      dl.texture_rect(marco_->diffuse, box);
    }
  }
  // The sweep of light over a signed art's frame.
  if (firmada_)
    if (auto fp = penta("f_" + marco)) {
      // One cycle lasts 2.5 seconds; the band moves during the first 45% of it, about 1.1 seconds,
      // and nothing is drawn for the rest.
      float f = std::fmod(0.4f * tt, 1.f);
      if (f <= 0.45f) {
        float a = std::sin(f / 0.45f * PI);
        // The band is 0.22w wide and travels from -0.25w to 1.05w, so it enters and leaves outside
        // the frame. Halfway it covers 0.4w to 0.62w at full strength. It is clipped to the token,
        // and skipped when a unit or less remains.
        float x = (f / 0.45f) * 1.3f * w - 0.25f * w;
        float x0 = std::max(0.f, x), x1 = std::min(w, x + 0.22f * w);
        if (x1 - x0 > 1) {
          // Converts token units to picture pixels, so the strip is cut from the same part of the
          // frame it covers. A 512 pixel picture on a 128 wide token gives 4.
          float k = fp->size().x / w;
          dl.texture_rect(fp, {{x0, 0}, {x1 - x0, w}}, Color(1.7f, 1.6f, 1.9f, 0.6f * a),
                          Rect{{x0 * k, 0}, {(x1 - x0) * k, fp->size().y}});
        }
      }
    }
  if (roja)
    eslabones(dl, w);
  else if (objetivo)
    mira(dl, w);
  orbes(dl, w);
  puntos_ideal(dl, w, MEDALLON * w);
  medallon_fuerza(dl, w);
  chips(dl, w);
  pildoras(dl, w, 0.4f * w);
  if (card.marcada) anillos_marca(dl, w, 0.45f * w);
}

void Ficha::eslabones(DrawList& dl, float w) {
  // Falls back to the width when the token has no height yet, so the chain keeps its slope.
  float h = size().y > 0 ? size().y : w;
  Cadena::dibujar(dl, {-4, h - 0.3f * h}, {w + 4, 0.3f * h}, 1.f, 0.75f);
}

void Ficha::mira(DrawList& dl, float w) {
  float h = size().y > 0 ? size().y : w;
  float tt = float(pulso);
  Vec2 c{w / 2, h / 2 - 0.08f * h};
  float a = 0.45f + 0.3f * std::sin(5 * tt);
  float r = w * (0.22f + 0.02f * std::sin(5 * tt));
  anillo(dl, c, r, 40, Color(0, 0, 0, 0.45f * a), 5);
  anillo(dl, c, r, 40, obj_col.with_alpha(a), 2.5f);
  Vec2 dirs[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  for (auto d : dirs) dl.line(c + d * 0.55f * r, c + d * 1.35f * r, obj_col.with_alpha(a), 2.5f);
}

void Ficha::orbes(DrawList& dl, float w) {
  auto kws = _kws(card);
  std::size_t k = kws.size();
  if (k == 0) return;
  // Socket numbers index `ORBES`. A single keyword goes to the upper right socket, two take the
  // upper pair, and three or more fill the sockets in order; a fifth keyword and beyond are not
  // drawn.
  std::vector<int> sockets = k >= 3 ? std::vector<int>{0, 1, 2, 3} : k == 2 ? std::vector<int>{0, 1} : std::vector<int>{1};
  // Three keywords share frame 1 with four, so the unused fourth socket is covered with a dark
  // disc.
  if (k == 3) dl.circle(ORBES[3] * w, ORBE_R * w, Color(0.08f, 0.05f, 0.03f, 0.85f));
  engine::KwList impresos = card.printed_keywords();
  float q = 0.085f * w;
  for (std::size_t i = 0; i < kws.size() && i < sockets.size(); ++i) {
    Vec2 c = ORBES[std::size_t(sockets[i])] * w;
    // A keyword the card was not printed with gets a bluish disc and a light ring, which tells
    // gained keywords from its own.
    bool impreso = impresos.has(kws[i]);
    dl.circle(c, q, impreso ? hex("#160d06") : hex("#06202b"));
    if (!impreso) anillo(dl, c, q, 24, hex("#7fe6ff"), 1.6f);
    float alfa = kws[i] == engine::Kw::Aguante && card.aguante_used ? 0.35f : 1.f;
    icono_en(dl, icono_habilidad(kws[i]), c, 1.55f * q, Color(1, 1, 1, alfa));
  }
}

void Ficha::puntos_ideal(DrawList& dl, float w, Vec2 m) {
  if (!card.data) return;
  const auto& id = card.data->ideales;
  Vec2 pos[2] = {m + Vec2(-0.25f * w, 0.02f * w), m + Vec2(0.25f * w, 0.02f * w)};
  float q = 0.065f * w;
  // There are two places, one on each side of the medallion, so further Ideals are left out.
  for (std::size_t i = 0; i < id.size() && i < 2; ++i) {
    dl.circle(pos[i], q + 2, P::ORO);
    dl.circle(pos[i], q, P::color_ideal(id[i]).darkened(0.15f));
    icono_en(dl, P::icono_ideal(id[i]), pos[i], 1.45f * q, Color(1, 1, 1, 0.95f));
  }
}

void Ficha::medallon_fuerza(DrawList& dl, float w) {
  Vec2 m = MEDALLON * w;
  float q = MEDALLON_R * w;
  dl.circle(m, 0.95f * q, Color(0.02f, 0.02f, 0.04f, 0.72f));
  int f = fuerza_actual();
  std::string s = std::to_string(f);
  // The size depends on the characters, sign included, so "-1" is set as small as "12". With w =
  // 100, q is 8.2 and the text sizes are 16 for one character and 12 for more.
  int size = int(s.size() >= 2 ? 1.5f * q : 2 * q);
  Color fill{1, 1, 1, 1}, borde{0, 0, 0, 0.9f};
  if (f > card.base) fill = hex("#8dff9a"), borde = hex("#06310f");
  if (f < card.base) fill = hex("#ff7a6c"), borde = hex("#3a0606");
  numero_con_borde(dl, s, size, m, fill, borde, 6);
}

void Ficha::chips(DrawList& dl, float w) {
  auto textos = textos_chips(card, fuerza_actual());
  // This exit also protects the gap count below: with no chips, the unsigned `size() - 1` would
  // wrap to a huge number.
  if (textos.empty()) return;
  auto& f = numero();
  int fs = int(0.13f * w);
  float h = 0.17f * w;
  Color cols[3];
  std::size_t n = 0;
  // Same sum and same tests as `textos_chips`, so that `cols[i]` belongs to `textos[i]`. Only
  // positive values take a slot, so a card with just a curse has its violet in slot 0.
  int bonus = fuerza_actual() - card.base + card.damage + card.curse;
  if (bonus > 0) cols[n++] = hex("#1f7a34");
  if (card.damage > 0) cols[n++] = hex("#b3261e");
  if (card.curse > 0) cols[n++] = hex("#6b2a9a");
  std::vector<float> anchos;
  float total = 0;
  for (auto& t : textos) {
    anchos.push_back(f.width(t, fs) + 0.09f * w);
    total += anchos.back();
  }
  // Adds the 3 unit gaps between chips, one fewer than the chips, so the row as a whole is
  // centred.
  total += 3.f * float(textos.size() - 1);
  float x = (w - total) / 2, y = 0.035f * w;
  for (std::size_t i = 0; i < textos.size(); ++i) {
    Rect r{{x, y}, {anchos[i], h}};
    _caja(dl, r.grown(2), Color(0, 0, 0, 0.75f), std::round(h / 2 + 2));
    _caja(dl, r, cols[i], std::round(h / 2));
    float base = y + h / 2 + (f.ascent(fs) - f.descent(fs)) / 2;
    f.draw(dl, {std::round(x + 0.045f * w), std::round(base - f.ascent(fs))}, textos[i], fs, Color(1, 1, 1, 1), 4,
           Color(0, 0, 0, 0.85f));
    x += anchos[i] + 3;
  }
}

void Ficha::pildoras(DrawList& dl, float w, float top) {
  std::vector<std::string> p;
  if (card.blind > 0) p.push_back(tr("CIEGA"));
  if (card.silenced_battle) p.push_back(tr("SILENCIO"));
  if (card.no_effects) p.push_back(tr("SIN EFECTO"));
  // Zero already counts as an exhausted state; only a negative round means the card is not
  // exhausted.
  if (card.exhaust_return_round >= 0) p.push_back(tr("AGOTADA"));
  auto& f = texto();
  for (std::size_t i = 0; i < p.size(); ++i) {
    float pw = f.width(p[i], 11) + 14;
    // Pills are 18 high and placed 20 apart, which leaves a gap of 2. Only those that apply take a
    // place, so the stack has no holes.
    Rect r{{(w - pw) / 2, top + 20.f * float(i)}, {pw, 18}};
    _caja(dl, r, Color(0.03f, 0.05f, 0.09f, 0.9f), 9);
    f.draw(dl, {r.left() + 7, r.top() + 13 - f.ascent(11)}, p[i], 11, hex("#f1e6cc"));
  }
}

void Ficha::anillos_marca(DrawList& dl, float w, float cy) {
  float a = 0.75f + 0.25f * std::sin(5 * float(pulso));
  Vec2 c{w / 2, cy};
  anillo(dl, c, 0.2f * w, 32, Color(1, 0.2f, 0.15f, a), 3);
  anillo(dl, c, 0.08f * w, 24, Color(1, 0.2f, 0.15f, a), 2);
}

// ---- the crack and the chain ----

void Grieta::draw(DrawList& dl) {
  float w = size().x, h = size().y;
  static const float fx[8] = {0.5f, 0.44f, 0.56f, 0.46f, 0.58f, 0.47f, 0.55f, 0.5f};
  Vec2 p[8];
  for (int i = 0; i < 8; ++i) p[i] = {fx[i] * w, h * float(i) / 7.f};
  // The same zigzag is drawn three times, from wide and dark to thin and pale, to give the crack
  // depth. The minimum widths keep it visible on small tokens.
  dl.polyline(p, Color(0.55f, 0, 0, 0.55f), std::max(7.f, 0.09f * w));
  dl.polyline(p, hex("#ff2a1f"), std::max(3.f, 0.04f * w));
  dl.polyline(p, Color(1, 0.75f, 0.6f, 0.9f), 1.2f);
  dl.line(p[2], p[2] + Vec2(0.12f * w, 0.05f * h), hex("#ff2a1f"), 2);
  dl.line(p[5], p[5] + Vec2(-0.12f * w, 0.04f * h), hex("#ff2a1f"), 2);
}

void Cadena::dibujar(DrawList& dl, Vec2 a, Vec2 e, float alfa, float escala) {
  float L = glm::length(e - a);
  // Besides skipping a chain too short to see, this keeps the division below away from zero
  // length.
  if (L < 2) return;
  Vec2 d = (e - a) / L;
  float step = 13 * escala, rx = 9.5f * escala, ry = 5.5f * escala;
  float t = float(platform::loop().real_time());
  Color oscuro{0.18f, 0, 0, 0.9f * alfa}, rojo{1, 0.16f, 0.1f, alfa}, claro{1, 0.62f, 0.5f, 0.9f * alfa};
  dl.line(a, e, Color(1, 0.1f, 0.05f, 0.16f * alfa), 22 * escala);
  // Links sit at both the start and each full step. A length of 100 at scale 1 has step 13 and n =
  // 7, so eight links, the last centred at 91.
  int n = int(L / step);
  float ang = std::atan2(d.y, d.x);
  for (int i = 0; i <= n; ++i) {
    Vec2 p = a + d * (float(i) * step);
    // Each link lags the one before by 0.7 radians, which makes the gleam travel from a to e.
    float g = 0.5f + 0.5f * std::sin(9 * t - 0.7f * float(i));
    dl.push_transform(platform::gfx::Transform2D::make(p, ang, {1, 1}, {0, 0}));
    // Even links are seen face on as ovals and odd ones edge on as bars. A link reaches 9.5 to
    // each side with centres 13 apart, so neighbours overlap and look joined.
    if (i % 2 == 0) {
      Vec2 pts[21];
      for (int k = 0; k <= 20; ++k) {
        float th = 2 * PI * float(k) / 20.f;
        pts[k] = {rx * std::cos(th), ry * std::sin(th)};
      }
      dl.polyline(pts, oscuro, 5 * escala);
      dl.polyline(pts, rojo, 3 * escala);
      dl.line({-0.5f * rx, -0.8f * ry}, {0.3f * rx, -0.95f * ry}, claro.with_alpha(claro.a * g), 1.4f * escala);
    } else {
      dl.line({-rx, 0}, {rx, 0}, oscuro, 6 * escala);
      dl.line({-rx, 0}, {rx, 0}, rojo, 3.5f * escala);
      dl.line({-0.6f * rx, -0.8f}, {0.4f * rx, -0.8f}, claro.with_alpha(claro.a * g), 1.2f * escala);
    }
    dl.pop_transform();
  }
}

void Cadena::draw(DrawList& dl) {
  // Shortens the far end only, so the chain grows out of `a` as `prog` rises from 0 to 1.
  dibujar(dl, a, a + (b - a) * prog, alfa, escala);
}

// ---- the holder's side ----

void CardView::_build_ficha(float lado, bool highlight, bool selected, bool dim, const OpcionesCarta& o) {
  auto& f = add<Ficha>();
  f.poner_carta(card_, game_);
  f.tex = art_texture(card_, game_);
  // Reads the art path, so it must come after `poner_carta`.
  f.arcoiris = !f.arte.empty();
  f.set_custom_minimum_size({lado, lado});
  f.set_rect({{0, 0}, {lado, lado}});
  f.pivot = {lado / 2, lado / 2};
  ficha_ = &f;
  // From here to the selection block, later states overwrite the glow and border of earlier ones:
  // kind, given glow, challenged, target, highlight, selected. `roja` and `objetivo` are not
  // undone, so a selected card under challenge glows white but keeps its red tint and chain.
  if (card_.is_adalid()) {
    f.borde = P::ORO;
    f.grosor = 4;
  } else if (card_.elite) {
    f.borde = hex("#e3a93a");
  } else {
    f.borde = hex("#aeb6c2");
  }
  if (o.brillo) f.brillo = f.borde = *o.brillo;
  if (o.desafiada) {
    f.roja = true;
    f.brillo = hex("#ff2a1f").with_alpha(0.95f);
    f.borde = hex("#ff3b30");
    f.grosor = 4;
  }
  if (o.objetivo) {
    f.objetivo = true;
    f.grosor = 4;
    if (o.objetivo_aliado) {
      f.obj_col = hex("#3fd8ff");
      f.brillo = hex("#19c3e6").with_alpha(0.95f);
      f.borde = hex("#6fe6ff");
    } else {
      f.obj_col = Color(1, 0.18f, 0.12f, 1);
      f.brillo = hex("#ff2a1f").with_alpha(0.95f);
      f.borde = hex("#ff5a4a");
    }
    cursor = ui::CursorShape::Hand;
  }
  if (highlight) {
    f.borde = P::ORO;
    f.brillo = P::ORO.with_alpha(0.9f);
  }
  if (selected) {
    f.borde = Color(1, 1, 1, 1);
    f.grosor = 4;
    f.brillo = Color(1, 1, 1, 1);
  }
  if (dim) modulate = modulate * Color(0.6f, 0.6f, 0.6f, 0.85f);
  bool penta_ok = Ficha::pentagono_listo();
  auto& e = st();
  // Greyscale serves a dying card in either look; the light material is only for the pentagon one.
  // Both are created on first need and shared, so they must not be given settings meant for a
  // single token.
  if (card_.dying) {
    if (!e.gris) e.gris = platform::fx::material("escala_grises");
    f.material_propio = e.gris;
  } else if (penta_ok) {
    if (!e.luz) e.luz = platform::fx::material("ficha_luz");
    f.material_propio = e.luz;
  }
  // The landing call records the card, so it stands last: a dying card or the rounded look does
  // not use up its one landing.
  if (penta_ok && !card_.dying && Ficha::marcar_aterrizaje(game_, card_.uid)) {
    f.altura = 1;
    f.scale = {1.12f, 1.12f};
    auto tw = f.create_tween();
    tw->set_parallel(true);
    // Height and scale fall together over 0.32 seconds, speeding up toward the end like a drop;
    // `dibujar_base` pulls the shadow in from the same `altura`.
    tw->tween_property(&f.altura, 0.f, 0.32).set_trans(ui::Trans::Quad).set_ease(ui::Ease::In);
    tw->tween_property(&f.scale, Vec2(1, 1), 0.32).set_trans(ui::Trans::Quad).set_ease(ui::Ease::In);
  }
  levanta_ = penta_ok;
  if (card_.sacrificada) {
    // Added to the token rather than to the card view, so the crack belongs to the token it
    // covers.
    auto& g = f.add<Grieta>();
    g.set_rect({{0, 0}, {lado, lado}});
  }
}

// Raises the token to height `h`, or lowers it with 0, which also skips the sound. The tweens
// start from the current values, so a token caught halfway moves on from where it is.
void CardView::_levantar_ficha(float h) {
  if (h > 0) Sonido::play("ficha_levanta", -14.f, 0.08f, 0.25f);
  for (auto& ch : children()) {
    auto* f = dynamic_cast<Ficha*>(ch.get());
    if (!f) continue;
    // Scaling must happen about the centre, or the token would drift toward a corner as it rises.
    f->pivot = f->size() / 2.f;
    auto tw = f->create_tween();
    tw->set_parallel(true);
    // Lowering takes a little longer than raising for the height, 0.22 against 0.16 seconds. The
    // scale target is 1.06 at `h` = 1 and 1 at 0, and its easing overshoots slightly before it
    // settles.
    tw->tween_property(&f->altura, h, h > 0 ? 0.16 : 0.22).set_trans(ui::Trans::Cubic).set_ease(ui::Ease::Out);
    float s = 1 + 0.06f * h;
    tw->tween_property(&f->scale, Vec2(s, s), 0.16).set_trans(ui::Trans::Back).set_ease(ui::Ease::Out);
  }
}

}  // namespace match

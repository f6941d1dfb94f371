// The three moments of a card of each Ideal: its sound, then its sprite sheet, or the particle
// recipe when the sheet is not packaged (or VFX_ANTIGUO asks for the recipes).
#include <cmath>
#include <cstdlib>

#include "match_fx/vfx_ideal.h"
#include "platform/core/rng.h"
#include "ui_kit/sonido.h"

namespace vfx_ideal {

namespace {

constexpr float TAU = 6.2831853f;
const Color BLANCO(1, 1, 1, 1);

// An unset variable and one set to an empty string both mean no. Any other value, "0" included,
// turns the recipes on. The environment is read again at every call.
bool antiguo() {
  const char* v = std::getenv("VFX_ANTIGUO");
  return v && *v;
}
float azar(float a, float b) {
  return float(platform::global_rng().randf_range(a, b));
}

// What a recipe needs: the layer, the Ideal's colours and (for a hit) the strength and parent.
struct Receta {
  // Layer and colours are held by reference, so copies of a Receta share them and must not outlive
  // them.
  CapaEfectos& efx;
  const Colores& k;
  // Entry and death leave strength and parent at these defaults; golpe fills in both.
  float f = 1;
  ui::Control* padre = nullptr;
  // The options come by value, so the parent written here stays out of the caller's copy. It also
  // replaces a parent the caller may have set.
  void em(Vec2 p, Opciones o) {
    o.padre = padre;
    emitir(efx, p, o);
  }
};

// Fields not set here keep the defaults of Opciones, and a recipe overrides just those it needs.
Opciones op(const char* tex, int n, double vida) {
  Opciones o;
  o.tex = tex;
  o.n = n;
  o.vida = vida;
  return o;
}

// ---- Entry

void entrada(const std::string& ideal, Receta R, const Rect& r) {
  const Colores& k = R.k;
  float w = r.size.x, h = r.size.y;
  // The foot of the token lies 8 % of its height above the bottom edge: a token 100 high emits
  // from 8 px up.
  Vec2 cen = r.center(), base(cen.x, r.bottom() - 0.08f * h);
  // Stretches the emission time, runes, rings and flash of an entry. Particle lifetimes and the
  // bolts of Audacia keep their fixed seconds.
  double d = R.efx.dk();
  // Names are compared byte for byte, accents included, so they must match what ideal_de returns.
  // A name without a branch draws nothing.
  if (ideal == "Ímpetu") {
    auto a = op("llama", 44, 0.7);
    a.dura = 0.38 * d, a.rect = Vec2(0.42f * w, 3), a.abre = 12, a.vel = 260, a.grav = {0, -260}, a.tam = 1.5f;
    a.curva = {{0.5f, 1.0f, 0.1f}}, a.cols = {k.k0, k.k1, k.k2};
    R.em(base, a);
    auto b = op("brasa", 22, 1.3);
    b.rect = Vec2(0.45f * w, 4), b.abre = 35, b.vel = 220, b.grav = {0, -90}, b.tam = 0.32f;
    b.cols = {Color::hex("#fff0b0"), k.k1}, b.freno = 60;
    R.em(base, b);
    R.efx.anillo(cen, k.k1, 1.3f * w, 0.45 * d, 0.04f);
  } else if (ideal == "Sabiduría") {
    runas(R.efx, cen, 0.82f * w, k.k0.lerp(k.k1, 0.35f), 1.15 * d, nullptr, 1.0f);
    auto a = op("cristal", 12, 0.9);
    a.rect = Vec2(w, h) * 0.4f, a.abre = 25, a.vel = 150, a.grav = {0, -60}, a.tam = 0.6f, a.giro = 90.f;
    a.cols = {BLANCO, k.k1}, a.curva = {{0.2f, 1.0f, 0.0f}};
    R.em(cen, a);
    auto b = op("chispa", 10, 0.7);
    b.rect = Vec2(w, h) * 0.5f, b.vel = 20, b.tam = 0.55f, b.cols = {BLANCO, k.k0}, b.curva = {{0.0f, 1.0f, 0.0f}};
    R.em(cen, b);
  } else if (ideal == "Armonía") {
    auto a = op("hoja", 20, 1.5);
    a.radio = 0.5f * w, a.abre = 30, a.vel = 170, a.grav = {0, 60}, a.tam = 0.55f, a.giro = 320.f, a.orbita = 0.7f;
    a.suma = false, a.cols = {k.k0, k.k1, k.k2}, a.freno = 70;
    R.em(base, a);
    auto b = op("brasa", 16, 1.2);
    b.rect = Vec2(w, h) * 0.45f, b.abre = 20, b.vel = 70, b.grav = {0, -50}, b.tam = 0.35f;
    b.cols = {Color::hex("#f6ffd0"), k.k1}, b.curva = {{0.0f, 1.0f, 0.0f}};
    R.em(cen, b);
    R.efx.anillo(cen, k.k1.lightened(0.3f), 1.3f * w, 0.6 * d, 0.03f);
  } else if (ideal == "Audacia") {
    for (int i = 0; i < 3; ++i) {
      // The strike lands within 30 % of the width from the centre and starts up to 90 px to either
      // side of that point, which slants it. The last argument of the bolt grows with the index:
      // 0, 0.07 and 0.14.
      float x = cen.x + azar(-0.3f * w, 0.3f * w);
      rayo(R.efx, {x + azar(-90, 90), r.top() - 380}, {x, r.bottom() - 0.08f * h}, k.k0, 0.26, 5, nullptr, 0.07 * i);
    }
    auto a = op("chispa", 22, 0.5);
    a.abre = 85, a.vel = 420, a.grav = {0, 500}, a.tam = 0.42f, a.cols = {BLANCO, k.k1}, a.freno = 200;
    R.em(base, a);
    R.efx.destello(cen, k.k0, 2.2f * w, 0.22 * d, nullptr, 0, 0.9f);
  } else if (ideal == "Ambición") {
    auto a = op("humo", 18, 1.4);
    a.rect = Vec2(0.4f * w, 6), a.abre = 70, a.vel = 110, a.grav = {0, -40}, a.tam = 2.2f, a.suma = false;
    a.a0 = 0.9f, a.cols = {k.k1.darkened(0.1f), k.k1.darkened(0.45f), k.k2}, a.curva = {{0.4f, 1.0f, 1.3f}};
    a.freno = 50, a.giro = 40.f;
    R.em(base, a);
    auto b = op("brasa", 26, 0.7);
    // The embers start across a circle wider than the token with almost no speed of their own; the
    // negative radial value draws them inwards.
    b.radio = 1.1f * w, b.vel = 5, b.radial = -620.f, b.tam = 0.34f, b.cols = {k.k0, k.k1};
    b.curva = {{1.0f, 0.7f, 0.0f}};
    R.em(cen, b);
    R.efx.anillo(cen, k.k1, 1.3f * w, 0.55 * d, 0.02f);
  }
}

// ---- Hit

void impacto(const std::string& ideal, Receta R, Vec2 p) {
  const Colores& k = R.k;
  // Strength stretches reach and speed, while particle counts and durations stay fixed. The chispa
  // of Sabiduría keeps its speed of 240 at any strength.
  float f = R.f;
  if (ideal == "Ímpetu") {
    // Slashes, runes, rings and bolts go straight to the layer without passing through em, so they
    // must be given the parent by hand.
    tajo(R.efx, p, 120 * f, k.k0, azar(-0.9f, -0.3f), 0.26, R.padre);
    auto a = op("llama", 30, 0.5);
    a.vel = 420 * f, a.tam = 1.4f, a.cols = {k.k0, k.k1, k.k2}, a.freno = 300, a.giro = 200.f;
    R.em(p, a);
    auto b = op("brasa", 28, 1.0);
    b.vel = 520 * f, b.grav = {0, 520}, b.tam = 0.3f, b.cols = {Color::hex("#fff0b0"), k.k1}, b.freno = 80;
    R.em(p, b);
  } else if (ideal == "Sabiduría") {
    auto a = op("cristal", 18, 0.8);
    a.vel = 460 * f, a.grav = {0, 620}, a.tam = 0.7f, a.giro = 500.f, a.cols = {BLANCO, k.k1};
    R.em(p, a);
    auto b = op("chispa", 12, 0.5);
    b.vel = 240, b.tam = 0.7f, b.cols = {BLANCO, k.k0}, b.curva = {{1.0f, 0.6f, 0.0f}}, b.freno = 300;
    R.em(p, b);
    runas(R.efx, p, 80 * f, k.k0, 0.55, R.padre, 0.42f);
  } else if (ideal == "Armonía") {
    auto a = op("hoja", 22, 1.2);
    a.vel = 380 * f, a.grav = {0, 240}, a.tam = 0.5f, a.giro = 420.f, a.suma = false;
    a.cols = {k.k0, k.k1, k.k2}, a.freno = 160;
    R.em(p, a);
    R.efx.anillo(p, k.k1.lightened(0.3f), 190 * f, 0.4, 0.035f, R.padre);
  } else if (ideal == "Audacia") {
    for (int i = 0; i < 4; ++i) {
      // Four directions a quarter turn (1.571 rad) apart, each shifted by up to 0.5 rad.
      // Neighbours therefore stay at least 0.57 rad apart and the bolts cannot bunch up on one
      // side.
      float ang = TAU * float(i) / 4 + azar(-0.5f, 0.5f), l = azar(120, 210) * f;
      rayo(R.efx, p, p + Vec2(std::cos(ang), std::sin(ang)) * l, k.k0, 0.22, 4, R.padre);
    }
    auto a = op("chispa", 20, 0.4);
    a.vel = 560 * f, a.tam = 0.45f, a.cols = {BLANCO, k.k1}, a.freno = 400;
    R.em(p, a);
  } else if (ideal == "Ambición") {
    auto a = op("humo", 14, 0.9);
    a.vel = 260 * f, a.tam = 2.0f, a.suma = false, a.a0 = 0.95f, a.cols = {k.k1.darkened(0.05f), k.k2};
    a.curva = {{0.5f, 1.0f, 1.4f}}, a.freno = 260, a.giro = 60.f;
    R.em(p, a);
    auto b = op("brasa", 24, 0.6);
    b.vel = 480 * f, b.tam = 0.32f, b.cols = {k.k0, k.k1}, b.freno = 500;
    R.em(p, b);
    R.efx.anillo(p, k.k1, 170 * f, 0.4, 0.05f, R.padre);
  }
}

// The one emitter that goes with a hit's sheet.
void extra_de_hoja(const std::string& ideal, Receta R, Vec2 p) {
  const Colores& k = R.k;
  // The counts are lower than in impacto, 8 leaves against 22 for example, because the sheet
  // already draws the body of the hit.
  float f = R.f;
  Opciones o;
  if (ideal == "Ímpetu") {
    o = op("brasa", 22, 1.0);
    o.vel = 520 * f, o.grav = {0, 520}, o.tam = 0.3f, o.cols = {Color::hex("#fff0b0"), k.k1}, o.freno = 80;
  } else if (ideal == "Sabiduría") {
    o = op("chispa", 10, 0.5);
    o.vel = 240, o.tam = 0.6f, o.cols = {BLANCO, k.k0}, o.curva = {{1.0f, 0.6f, 0.0f}}, o.freno = 300;
  } else if (ideal == "Armonía") {
    o = op("hoja", 8, 1.2);
    o.vel = 300 * f, o.grav = {0, 200}, o.tam = 0.45f, o.giro = 420.f, o.suma = false;
    o.cols = {k.k0, k.k1, k.k2}, o.freno = 160;
  } else if (ideal == "Audacia") {
    o = op("chispa", 14, 0.4);
    o.vel = 560 * f, o.tam = 0.4f, o.cols = {BLANCO, k.k1}, o.freno = 400;
  } else {
    // Ambición ends up here, and so would a name not listed above, unlike in impacto, where an
    // unlisted name draws nothing.
    o = op("brasa", 16, 0.6);
    o.vel = 420 * f, o.tam = 0.3f, o.cols = {k.k0, k.k1}, o.freno = 500;
  }
  R.em(p, o);
}

// ---- Death

void muerte(const std::string& ideal, Receta R, const Rect& r) {
  // Durations here are plain seconds: unlike entrada, this recipe does not read the layer's time
  // factor.
  const Colores& k = R.k;
  float w = r.size.x, h = r.size.y;
  Vec2 cen = r.center();
  if (ideal == "Ímpetu") {
    auto a = op("llama", 50, 0.7);
    a.dura = 0.6, a.rect = Vec2(0.45f * w, 0.3f * h), a.abre = 14, a.vel = 190, a.grav = {0, -220}, a.tam = 1.4f;
    a.curva = {{0.5f, 1.0f, 0.0f}}, a.cols = {k.k0, k.k1, k.k2};
    R.em({cen.x, r.bottom()}, a);
    auto b = op("brasa", 20, 1.6);
    b.dura = 0.6, b.rect = Vec2(w, h) * 0.4f, b.abre = 30, b.vel = 90, b.grav = {0, -70}, b.tam = 0.28f;
    b.suma = false, b.cols = {Color::hex("#2a2422"), Color::hex("#141110")};
    R.em(cen, b);
  } else if (ideal == "Sabiduría") {
    auto a = op("cristal", 26, 1.1);
    a.rect = Vec2(w, h) * 0.4f, a.vel = 340, a.grav = {0, 760}, a.tam = 0.7f, a.giro = 620.f;
    a.cols = {BLANCO, k.k1, k.k2};
    R.em(cen, a);
    auto b = op("chispa", 12, 0.6);
    b.rect = Vec2(w, h) * 0.45f, b.vel = 30, b.tam = 0.6f, b.cols = {BLANCO, k.k0}, b.curva = {{0.0f, 1.0f, 0.0f}};
    R.em(cen, b);
  } else if (ideal == "Armonía") {
    auto a = op("hoja", 28, 1.8);
    a.dura = 0.5, a.rect = Vec2(w, h) * 0.42f, a.abre = 60, a.vel = 120, a.grav = {40, 170}, a.tam = 0.5f;
    a.giro = 360.f, a.orbita = 0.25f, a.suma = false, a.cols = {k.k0, k.k1, Color::hex("#8a6a2a")}, a.freno = 40;
    R.em(cen, a);
  } else if (ideal == "Audacia") {
    for (int i = 0; i < 5; ++i) {
      // Five directions 1.257 rad apart with up to 0.4 rad of shift, so neighbours keep at least
      // 0.45 rad between them. The length follows the token, from 0.8 to 1.3 of its width.
      float ang = TAU * float(i) / 5 + azar(-0.4f, 0.4f), l = w * azar(0.8f, 1.3f);
      rayo(R.efx, cen, cen + Vec2(std::cos(ang), std::sin(ang)) * l, k.k0, 0.3, 4);
    }
    auto a = op("chispa", 26, 0.6);
    a.rect = Vec2(w, h) * 0.3f, a.vel = 420, a.grav = {0, 400}, a.tam = 0.42f, a.cols = {BLANCO, k.k1}, a.freno = 240;
    R.em(cen, a);
  } else if (ideal == "Ambición") {
    auto a = op("humo", 24, 1.3);
    a.dura = 0.5, a.rect = Vec2(w, h) * 0.42f, a.vel = 60, a.grav = {0, -50}, a.tam = 2.2f, a.suma = false;
    a.a0 = 0.95f, a.cols = {k.k1.darkened(0.1f), k.k2}, a.curva = {{0.6f, 1.0f, 1.4f}}, a.giro = 50.f;
    R.em(cen, a);
    auto b = op("brasa", 30, 0.8);
    b.radio = 1.2f * w, b.vel = 5, b.radial = -560.f, b.tam = 0.32f, b.cols = {k.k0, k.k1};
    b.curva = {{1.0f, 0.7f, 0.0f}};
    R.em(cen, b);
  }
}

// The Ideal and colours of a card when its look may play now; null otherwise.
const Colores* preparar(CapaEfectos& efx, const engine::CardInst& c, std::string& ideal) {
  // The name is written before the checks, so the caller's string changes even when null comes
  // back.
  ideal = ideal_de(&c);
  const Colores* k = colores(ideal);
  // A card whose Ideal has no colours stops here, as does a layer that is off or not at full
  // effects. The callers then skip the sound as well as the picture.
  if (!k || !CapaEfectos::full() || !efx.on()) return nullptr;
  return k;
}

}  // namespace

// The side and the shift of the centre both come from the width; the height matters just for
// finding the middle. A 100 x 100 token at the origin gives w = 115, a side of 431.25 and a centre
// at (51.15, 53.68).
Rect cuadro_ficha(const Rect& r) {
  constexpr float ESCALA = 1.15f;  // tokens are drawn beyond their box at this scale
  float w = r.size.x * ESCALA;
  float lado = 3.75f * w;
  Vec2 c = r.center() + Vec2(0.01f, 0.032f) * w;
  return {c - Vec2(lado, lado) * 0.5f, {lado, lado}};
}

namespace {
// Entry and death: the sound, then the sheet over the token's square, else the recipe.
void en_ficha(CapaEfectos& efx, const Rect& r, const engine::CardInst& c, const char* sonido, float db,
              const char* momento, void (*receta)(const std::string&, Receta, const Rect&)) {
  std::string ideal;
  const Colores* k = preparar(efx, c, ideal);
  if (!k) return;
  std::string s(golpe_vfx(ideal));
  std::string id = sonido + s;
  // Played before the picture is chosen, so sheet and recipe sound the same.
  Sonido::play(id, db, 0.05f, 0.05);
  Rect q = cuadro_ficha(r);
  // A false result from estallido falls through to the recipe. With the recipes asked for, the
  // test stops early and no sheet is started.
  if (!antiguo() && estallido(efx, q.center(), s + momento, q.size.x, nullptr, false)) return;
  // The recipe gets the token's own box, not the enlarged square, since it does its own measuring.
  receta(ideal, {efx, *k}, r);
}
}  // namespace

// Efectos::_enter calls this once the card has landed, before it hands the new effects to a
// follower.
void entrar(CapaEfectos& efx, const Rect& r, const engine::CardInst& c) {
  en_ficha(efx, r, c, "entra_", -5, "_entrada", entrada);
}

// Strength sets the size of the sheet, 340 px at 1 and 510 px at 1.5, and goes on to the emitters
// through the Receta. A sheet that plays is joined by one emitter; otherwise the whole recipe
// runs.
void golpe(CapaEfectos& efx, Vec2 p, const engine::CardInst& c, float fuerza, ui::Control* padre) {
  std::string ideal;
  const Colores* k = preparar(efx, c, ideal);
  if (!k) return;
  std::string s(golpe_vfx(ideal));
  std::string sonido = "golpe_" + s;
  Sonido::play(sonido, -3, 0.06f, 0.05);
  Receta R{efx, *k, fuerza, padre};
  if (!antiguo() && estallido(efx, p, s + "_golpe", 340 * fuerza, padre, true)) {
    extra_de_hoja(ideal, R, p);
    return;
  }
  impacto(ideal, R, p);
}

// Efectos::_leave calls this at the start of a trip to the graveyard, while the ghost of the card
// is still whole.
void morir(CapaEfectos& efx, const Rect& r, const engine::CardInst& c) {
  en_ficha(efx, r, c, "muere_", -4, "_muerte", muerte);
}

}  // namespace vfx_ideal

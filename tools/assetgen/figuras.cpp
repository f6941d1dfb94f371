/*
 * Builds the focal figures of the scenes as layered shapes. A mould is chosen from the card's id,
 * class, region or Ideal, a builder for that mould fills one Figura, and a last step scales,
 * mirrors and moves the result to its place. Builders work in figure units: the ground is near y =
 * 0, up is negative y, a standing person is about 1 tall, and creatures seen from the side face
 * +x. Parts are sorted by layer (capa, cuerpo, tela, metal, emisivo, trazo) with glints kept apart
 * in destellos. Builders share one random generator, so adding, removing or moving a draw changes
 * what later draws give.
 */
#include "figuras.h"

namespace assetgen {

namespace {

// Bends a limb: the joint between a and b pushed sideways by `dobla` of the limb's length.
V2 codo(V2 a, V2 b, float dobla) {
  // The joint starts at the midpoint and moves along a perpendicular as long as the limb, so dobla
  // is a fraction of that length. From (0, 0) to (0, 1) with dobla 0.1 the joint lands at (-0.1,
  // 0.5). Swapping a and b, or the sign of dobla, bends the limb to the other side.
  V2 m = (a + b) * 0.5f;
  V2 d = b - a;
  V2 perp{-d.y, d.x};
  return m + perp * dobla;
}

// Both halves use rm at the joint, so the limb has no step in width there. The joint comes from
// codo, which lets other parts find the same elbow again from the same ends and bend.
void miembro(Forma& f, V2 a, V2 b, float dobla, float ra, float rm, float rb) {
  V2 c = codo(a, b, dobla);
  f.capsula(a, c, ra, rm, 0.01f);
  f.capsula(c, b, rm, rb, 0.01f);
}

// Cubic curve from a at t = 0 to d at t = 1. b and c pull on it without lying on it in general: at
// t = 0.5 the weights are 1/8, 3/8, 3/8 and 1/8.
V2 bezier(V2 a, V2 b, V2 c, V2 d, float t) {
  float u = 1 - t;
  return a * (u * u * u) + b * (3 * u * u * t) + c * (3 * u * t * t) + d * (t * t * t);
}

// A tube along a cubic curve whose radius goes from r0 to r1: necks, tails, tentacles, horns.
void tubo(Forma& f, V2 a, V2 b, V2 c, V2 d, float r0, float r1, int n = 18, float suave = 0.004f) {
  // The curve is approximated by n straight tapered pieces. Each piece starts at the point and
  // radius where the last one ended, so there are no gaps or steps. The radius changes evenly with
  // t, not with distance along the curve. With n = 0 nothing is drawn.
  V2 prev = a;
  for (int i = 1; i <= n; ++i) {
    float t0 = float(i - 1) / float(n), t1 = float(i) / float(n);
    V2 q = bezier(a, b, c, d, t1);
    f.capsula(prev, q, lerp(r0, r1, t0), lerp(r0, r1, t1), suave);
    prev = q;
  }
}

// ---- weapons and gear (in figure units) ----

void espada(Figura& f, V2 mano, V2 dir, float largo, float ancho, bool curva = false) {
  // Callers pass rough directions such as {0.25, -1}, so the vector is brought to length 1 before
  // largo and ancho are applied to it. It must not be zero. largo is measured from the hand, and
  // ancho is half the blade's width.
  dir = norm(dir);
  V2 perp{-dir.y, dir.x};
  V2 punta = mano + dir * largo;
  V2 base = mano + dir * 0.05f;
  if (curva) {
    // Both edges bow to the same side, which makes a sabre and not a leaf: near the middle one
    // edge lies 1.4 + 0.9 = 2.3 widths off the axis and the other 1.4 - 0.2 = 1.2. For a blade
    // along +x that side is +y, downwards.
    V2 medio = lerp(base, punta, 0.55f) + perp * (ancho * 1.4f);
    f.metal.poligono(
        {base + perp * ancho, medio + perp * ancho * 0.9f, punta, medio - perp * ancho * 0.2f, base - perp * ancho});
  } else {
    // The edges narrow slightly to 0.8 of the width and then close to the point over the last 2.5
    // widths. With largo 0.55 and ancho 0.026 that last part starts 0.485 from the hand.
    f.metal.poligono({base + perp * ancho, punta - dir * (ancho * 2.5f) + perp * ancho * 0.8f, punta,
                      punta - dir * (ancho * 2.5f) - perp * ancho * 0.8f, base - perp * ancho});
  }
  // Crossguard and pommel.
  f.metal.capsula(mano + dir * 0.045f + perp * ancho * 2.6f, mano + dir * 0.045f - perp * ancho * 2.6f, 0.012f, 0.012f);
  f.metal.circulo(mano - dir * 0.05f, 0.018f);
  // The grip goes into cuerpo, like the hand around it, while guard and pommel go into metal. It
  // spans the gap between the pommel at -0.05 and the guard at 0.045.
  f.cuerpo.capsula(mano - dir * 0.04f, mano + dir * 0.03f, 0.014f, 0.014f);
}

void hacha(Figura& f, V2 mano, V2 dir, float largo) {
  dir = norm(dir);
  V2 perp{-dir.y, dir.x};
  V2 tope = mano + dir * largo;
  f.cuerpo.capsula(mano - dir * 0.08f, tope, 0.016f, 0.014f);
  V2 c = tope - dir * 0.07f;
  f.metal.poligono({c - dir * 0.06f + perp * 0.01f, c - dir * 0.11f + perp * 0.16f, c + dir * 0.1f + perp * 0.17f,
                    c + dir * 0.06f + perp * 0.01f});
  f.metal.poligono({c - dir * 0.03f - perp * 0.01f, c - dir * 0.05f - perp * 0.09f, c + dir * 0.05f - perp * 0.09f,
                    c + dir * 0.03f - perp * 0.01f});
}

// b is where the shaft ends and the head begins, so the tip lies `punta` beyond it: a shaft ending
// at b with punta 0.16 is 0.16 longer than the distance from a to b. The two points must differ,
// because the direction comes from b - a.
void lanza(Figura& f, V2 a, V2 b, float punta) {
  V2 dir = norm(b - a);
  V2 perp{-dir.y, dir.x};
  f.cuerpo.capsula(a, b, 0.013f, 0.011f);
  f.metal.poligono({b - perp * 0.03f, b + dir * punta * 0.35f - perp * 0.035f, b + dir * punta,
                    b + dir * punta * 0.35f + perp * 0.035f, b + perp * 0.03f});
}

// The head is lopsided on purpose of shape: 0.12 towards perp and 0.09 on the other side. It also
// reaches 0.06 past the shaft's end, so the full length from the hand is largo + 0.06.
void martillo(Figura& f, V2 mano, V2 dir, float largo) {
  dir = norm(dir);
  V2 perp{-dir.y, dir.x};
  V2 tope = mano + dir * largo;
  f.cuerpo.capsula(mano - dir * 0.08f, tope, 0.017f, 0.017f);
  f.metal.poligono({tope + perp * 0.12f - dir * 0.05f, tope + perp * 0.12f + dir * 0.06f,
                    tope - perp * 0.09f + dir * 0.06f, tope - perp * 0.09f - dir * 0.05f},
                   0.01f);
}

// a is the foot and b the top of the shaft. The finial is built beyond b and sized by r, so the
// whole staff stands taller than b. Values of remate other than 0 and 1 give the sun disc.
void baston(Figura& f, V2 a, V2 b, int remate, float r) {
  f.cuerpo.capsula(a, b, 0.014f, 0.012f);
  V2 dir = norm(b - a);
  V2 perp{-dir.y, dir.x};
  switch (remate) {
    case 0:  // orb held by a claw
      // The claw is an arc centred on the direction from the orb back to the shaft, 1.2 radians to
      // either side, so it opens away from the staff. For an upright staff that middle angle is PI
      // / 2, which points down because y grows downwards. Its radius of 1.25 r leaves a rim around
      // the orb.
      f.metal.arco(b + dir * r, r * 1.25f, 0.014f, std::atan2(-dir.y, -dir.x) - 1.2f,
                   std::atan2(-dir.y, -dir.x) + 1.2f);
      f.emisivo.circulo(b + dir * r, r);
      f.destellos.push_back({b + dir * r, r * 4.f, 0, 1.2f});
      break;
    case 1:  // crystal
      // The tip stands 2.6 r above the shaft, and the fourth point, 0.4 r up the axis, cuts a
      // notch into the base.
      f.emisivo.poligono({b - perp * r * 0.6f, b + dir * r * 2.6f, b + perp * r * 0.6f, b + dir * r * 0.4f});
      f.destellos.push_back({b + dir * r, r * 3.5f, 0, 1.f});
      break;
    default:  // sun disc
      f.metal.circulo(b + dir * r * 1.1f, r * 1.25f);
      f.emisivo.circulo(b + dir * r * 1.1f, r * 0.7f);
      for (int i = 0; i < 8; ++i) {
        // Eight unit directions, 45 degrees apart. The rays start at 1.2 r, inside the disc's edge
        // at 1.25 r, so they join it without a gap.
        V2 d = polar(float(i) * PI / 4, 1);
        f.metal.capsula(b + dir * r * 1.1f + d * r * 1.2f, b + dir * r * 1.1f + d * r * 1.9f, r * 0.22f, 0.004f);
      }
      f.destellos.push_back({b + dir * r * 1.1f, r * 4.f, 0, 1.f});
  }
}

// r is the radius of the round shield alone. The others are taller for the same r: the kite
// reaches 1.35 r below c, which matters when placing one near the ground. Decoration goes into
// trazo, so it stays apart from the metal face beneath.
void escudo(Figura& f, V2 c, float r, int tipo) {
  if (tipo == 0) {  // round with a boss
    f.metal.circulo(c, r);
    f.trazo.arco(c, r * 0.8f, r * 0.07f, 0, 2 * PI);
    f.trazo.arco(c, r * 0.22f, r * 0.06f, 0, 2 * PI);
  } else if (tipo == 1) {  // kite with a cross
    f.metal.poligono({c + V2{-r * 0.8f, -r * 0.9f}, c + V2{r * 0.8f, -r * 0.9f}, c + V2{r * 0.75f, r * 0.1f},
                      c + V2{0, r * 1.35f}, c + V2{-r * 0.75f, r * 0.1f}},
                     r * 0.08f);
    f.trazo.capsula(c + V2{0, -r * 0.7f}, c + V2{0, r * 1.0f}, r * 0.06f, r * 0.04f);
    f.trazo.capsula(c + V2{-r * 0.55f, -r * 0.35f}, c + V2{r * 0.55f, -r * 0.35f}, r * 0.06f, r * 0.06f);
  } else {  // tower with a rim
    f.metal.caja(c, {r * 0.75f, r * 1.3f}, r * 0.12f);
    // Corners in order round the shield, set in from the edge of the box. With r = 0.2 the rim
    // runs 0.12 to the sides of the centre and 0.23 above and below it.
    V2 e[4] = {c + V2{-r * 0.6f, -r * 1.15f}, c + V2{r * 0.6f, -r * 1.15f}, c + V2{r * 0.6f, r * 1.15f},
               c + V2{-r * 0.6f, r * 1.15f}};
    // The modulo joins corner 3 back to corner 0 and closes the rim.
    for (int i = 0; i < 4; ++i) f.trazo.capsula(e[i], e[(i + 1) % 4], r * 0.05f, r * 0.05f);
  }
}

void arco_tiro(Figura& f, V2 mano, V2 dir, float largo) {
  dir = norm(dir);
  V2 perp{-dir.y, dir.x};
  V2 a = mano + perp * largo * 0.5f - dir * 0.06f, b = mano - perp * largo * 0.5f - dir * 0.06f;
  V2 m = mano + dir * 0.06f;
  // The limbs: two tapered curves through the grip.
  for (int i = 0; i < 6; ++i) {
    // The bow is six short capsules along one curve. Its ends sit 0.06 behind the hand and the
    // sine term pushes the middle forward by 0.12, so at t = 0.5 the wood passes 0.06 in front of
    // the hand.
    float t0 = float(i) / 6.f, t1 = float(i + 1) / 6.f;
    auto q = [&](float t) {
      V2 p = lerp(a, b, t);
      return p + dir * (0.12f * std::sin(PI * t));
    };
    // Thickness follows the same sine: 0.008 at the tips and 0.018 at the grip.
    float r0 = 0.008f + 0.01f * std::sin(PI * t0), r1 = 0.008f + 0.01f * std::sin(PI * t1);
    f.cuerpo.capsula(q(t0), q(t1), r0, r1);
  }
  // The string is a straight line between the two tips, thin enough to read as a cord.
  f.cuerpo.capsula(a, b, 0.003f, 0.003f);
  (void)m;
}

// c is the top of the spine, not the centre of the book: the spine runs from there down to 0.7 s.
// giro turns everything about c, in radians. The outer page corners lie higher than the spine,
// which gives the open V.
void libro(Figura& f, V2 c, float s, float giro) {
  Forma pag;
  pag.poligono({c + rot(V2{-s, -s * 0.15f}, giro), c + rot(V2{0, 0}, giro), c + rot(V2{s, -s * 0.15f}, giro),
                c + rot(V2{s, s * 0.55f}, giro), c + rot(V2{0, s * 0.7f}, giro), c + rot(V2{-s, s * 0.55f}, giro)});
  // The pages go into the glowing layer and the spine into metal, so the book reads as a source of
  // light.
  f.emisivo.agregar(pag);
  f.metal.capsula(c + rot(V2{0, 0}, giro), c + rot(V2{0, s * 0.7f}, giro), 0.006f, 0.006f);
  f.destellos.push_back({c, s * 3.f, 0, 1.1f});
}

// ---- people ----

struct Rasgos {
  // Multiplied by corpulencia wherever it is used. Code that places armour on the shoulders has to
  // apply the same product, or the pieces miss the body.
  float hombro = 0.13f;  // half shoulder width
  float cintura = 0.085f;
  float paso = 0.06f;   // how far the feet stand apart
  bool tunica = false;  // robe to the ground instead of legs
  float vuelo = 0.25f;  // how wide the robe flares
  bool capa = false;
  // Also sways the hem of a robe, with or without a cape: 0.2 moves the hem by 0.2 * 0.08 = 0.016.
  // With neither robe nor cape it has no effect.
  float viento = 0.2f;  // cape blown towards +x (negative: towards -x)
  // Scales shoulders, waist, neck and arms. Heights and leg thickness stay fixed, so a burly
  // figure is wider but no taller.
  float corpulencia = 1;
};

// Draws head, torso and either robe or legs, but no arms: those depend on the pose and come from
// brazos, called with the same Rasgos. It also sets cabeza and r_cabeza, which helmets, hoods,
// hats and the halo read, so it has to run before them.
void cuerpo_humano(Figura& f, const Rasgos& r) {
  float hw = r.hombro * r.corpulencia, ww = r.cintura * r.corpulencia;
  f.cabeza = {0, -0.915f};
  f.r_cabeza = 0.062f;
  f.cuerpo.circulo(f.cabeza, f.r_cabeza);
  f.cuerpo.capsula({0, -0.86f}, {0, -0.79f}, 0.03f * r.corpulencia, 0.038f * r.corpulencia, 0.02f);
  f.cuerpo.elipse({0, -0.72f}, {hw * 0.92f, 0.095f}, 0.03f);
  f.cuerpo.elipse({0, -0.59f}, {ww * 1.05f, 0.1f}, 0.04f);
  f.cuerpo.circulo({-hw, -0.772f}, 0.045f * r.corpulencia, 0.04f);
  f.cuerpo.circulo({hw, -0.772f}, 0.045f * r.corpulencia, 0.04f);
  f.cuerpo.elipse({0, -0.49f}, {ww + 0.018f, 0.055f}, 0.03f);
  if (r.tunica) {
    // A robe that follows the torso, is belted at the waist and flares from the hips to a
    // waving hem.
    float rw = r.vuelo;
    float v = r.viento * 0.08f;
    std::vector<V2> p = {{-hw * 0.85f, -0.765f},
                         {hw * 0.85f, -0.765f},
                         {ww + 0.012f, -0.54f},
                         {ww + 0.05f, -0.42f},
                         {rw * 0.72f + v * 0.5f, -0.22f}};
    // The outline goes down the +x side, along the hem from right to left, then up the other side,
    // so these points must keep their order. Three half waves of the sine move the hem between
    // about -0.03 and 0.02.
    for (int i = 0; i <= 8; ++i) {
      float t = float(i) / 8.f;
      float x = lerp(rw, -rw * 0.92f, t) + v;
      float y = -0.005f - 0.025f * std::sin(t * PI * 3.f);
      p.push_back({x, y});
    }
    p.push_back({-rw * 0.7f + v * 0.5f, -0.22f});
    p.push_back({-ww - 0.05f, -0.42f});
    p.push_back({-ww - 0.012f, -0.54f});
    f.tela.poligono(p, 0.02f);
  } else {
    // k mirrors the legs and also flips the sign of the bend, so the knees are mirror images. With
    // paso 0.06 the ankles stand at x = -0.11 and 0.11.
    for (float k : {-1.f, 1.f}) {
      V2 cadera{k * 0.055f, -0.49f}, tobillo{k * (0.05f + r.paso), -0.04f};
      V2 rodilla = codo(cadera, tobillo, k * 0.06f);
      f.cuerpo.capsula(cadera, rodilla, 0.06f, 0.037f, 0.02f);
      f.cuerpo.capsula(rodilla, tobillo, 0.037f, 0.022f, 0.01f);
      // The calf: a bulge about a third of the way from knee to ankle, shifted slightly inwards.
      f.cuerpo.elipse(lerp(rodilla, tobillo, 0.32f) - V2{k * 0.006f, 0}, {0.032f, 0.07f}, 0.01f);
      f.cuerpo.capsula(tobillo, tobillo + V2{k * 0.05f, 0.025f}, 0.024f, 0.017f, 0.01f);
    }
  }
  if (r.capa) {
    float v = r.viento;
    std::vector<V2> p = {{-hw * 0.9f, -0.8f}, {hw * 0.9f, -0.8f}};
    for (int i = 0; i <= 7; ++i) {
      float t = float(i) / 7.f;
      // The hem runs from the +x side (t = 0) to the -x side (t = 1). With the 0.3 v added below,
      // the first end moves by the full wind and the last by 0.55 of it, so the cape stretches as
      // well as shifts.
      float x = lerp(hw + 0.04f + v * 0.7f, -hw - 0.1f + v * 0.25f, t) - 0.05f;
      // Wind also lifts the hem, most at the +x end and not at all at the other. At v = 0.45 the
      // first point rises by 0.09, from -0.16 to -0.25.
      float y = lerp(-0.16f, -0.05f, t) - 0.05f * std::sin(t * PI * 2.5f) - std::fabs(v) * 0.2f * (1 - t);
      p.push_back({x + v * 0.3f, y});
    }
    f.capa.poligono(p, 0.015f);
  }
}

void brazos(Figura& f, const Rasgos& r, V2 mano_d, V2 mano_i, float dobla_d = 0.12f, float dobla_i = -0.12f) {
  float hw = r.hombro * r.corpulencia;
  float k = r.corpulencia;
  miembro(f.cuerpo, {hw, -0.765f}, mano_d, dobla_d, 0.037f * k, 0.03f * k, 0.026f * k);
  miembro(f.cuerpo, {-hw, -0.765f}, mano_i, dobla_i, 0.037f * k, 0.03f * k, 0.026f * k);
  f.cuerpo.circulo(mano_d, 0.03f * k);
  f.cuerpo.circulo(mano_i, 0.03f * k);
}

// Wide sleeves hanging from the forearms: bell shapes from the elbow to past the wrist.
void mangas(Figura& f, const Rasgos& r, V2 mano_d, V2 mano_i, float dobla_d, float dobla_i, float ancho) {
  // The elbow is worked out again from the same shoulder, hand and bend that brazos used. Callers
  // must pass the same values to both, or the sleeves slide off the arms.
  float hw = r.hombro * r.corpulencia;
  for (int k = 0; k < 2; ++k) {
    V2 hombro{k ? -hw : hw, -0.765f}, mano = k ? mano_i : mano_d;
    V2 c = codo(hombro, mano, k ? dobla_i : dobla_d);
    V2 d = norm(mano - c), p{-d.y, d.x};
    // The sleeve hangs: its lower edge drops along gravity from the forearm.
    V2 caida{0, ancho * 1.4f};
    // The corner at the wrist takes the full drop and the one behind it 0.6 of it. With ancho 0.1
    // the full drop is 0.14, straight down whatever the angle of the forearm.
    f.tela.poligono({c + p * 0.03f, c - p * 0.03f, mano - d * 0.02f - p * ancho * 0.6f + caida * 0.6f,
                     mano + d * 0.01f + caida, mano + d * 0.02f + p * ancho * 0.5f},
                    0.012f);
  }
}

// Measurements are multiples of the head radius around its centre, so the headgear follows the
// head that cuerpo_humano set. Of the five kinds, the hair is the one that takes a random draw.
void casco(Figura& f, int tipo, Azar& az) {
  V2 c = f.cabeza;
  float r = f.r_cabeza;
  switch (tipo) {
    case 0:  // crest
      f.metal.circulo(c + V2{0, -r * 0.1f}, r * 1.05f);
      for (int i = 0; i < 5; ++i) {
        float t = float(i) / 4.f;
        // Five plumes fan towards the back, at -x. The first ends 0.6 r behind the centre and high
        // up, the last 2.2 r behind and level with it.
        f.cuerpo.capsula(c + V2{r * (0.2f - 0.5f * t), -r * (1.0f + 0.25f * std::sin(t * 2.5f))},
                         c + V2{r * (-0.6f - 1.6f * t), -r * (0.9f - 0.9f * t)}, r * 0.3f * (1 - t * 0.5f), r * 0.12f);
      }
      break;
    case 1:  // horns
      f.metal.circulo(c + V2{0, -r * 0.1f}, r * 1.05f);
      for (float s : {-1.f, 1.f}) {
        f.metal.capsula(c + V2{s * r * 0.8f, -r * 0.5f}, c + V2{s * r * 1.7f, -r * 1.2f}, r * 0.32f, r * 0.18f);
        f.metal.capsula(c + V2{s * r * 1.7f, -r * 1.2f}, c + V2{s * r * 1.75f, -r * 2.1f}, r * 0.18f, r * 0.03f);
      }
      break;
    case 2:  // crown
      for (int i = 0; i < 5; ++i) {
        // Spikes are centred at -0.84 r to 0.84 r in steps of 0.42 r, and the middle one is
        // taller: 1.85 r against 1.5 r.
        float x = (float(i) - 2.f) * r * 0.42f;
        f.metal.poligono({c + V2{x - r * 0.22f, -r * 0.7f}, c + V2{x, -r * (1.5f + (i == 2 ? 0.35f : 0.f))},
                          c + V2{x + r * 0.22f, -r * 0.7f}});
      }
      // The band covers the feet of the spikes at -0.7 r and joins them into one crown.
      f.metal.caja(c + V2{0, -r * 0.72f}, {r * 1.05f, r * 0.2f}, r * 0.08f);
      f.emisivo.circulo(c + V2{0, -r * 1.0f}, r * 0.16f);
      break;
    case 3: {  // flowing hair
      float v = az.f(0.4f, 1.f);
      f.cuerpo.circulo(c + V2{-r * 0.15f, -r * 0.15f}, r * 1.08f);
      f.cuerpo.poligono({c + V2{-r * 0.6f, -r * 0.7f}, c + V2{-r * (2.2f + v), r * 0.2f},
                         c + V2{-r * (1.8f + v), r * 1.1f}, c + V2{-r * 0.5f, r * 0.8f}},
                        r * 0.2f);
      break;
    }
    default:  // great helm with a slit
      f.metal.caja(c + V2{0, -r * 0.05f}, {r * 1.0f, r * 1.15f}, r * 0.35f);
      // The slit is shifted 0.1 r towards +x, so the helm seems to look that way.
      f.emisivo.caja(c + V2{r * 0.1f, -r * 0.1f}, {r * 0.62f, r * 0.09f});
      f.destellos.push_back({c + V2{r * 0.1f, -r * 0.1f}, r * 1.6f, 0, 0.8f});
  }
}

// alto is extra height in head radii: at 0.35 the peak stands 1.75 r above the head's centre. The
// peak lies 0.2 r behind the centre, which gives the hood its backward lean.
void capucha(Figura& f, float alto) {
  V2 c = f.cabeza;
  float r = f.r_cabeza;
  f.tela.poligono({c + V2{-r * 1.35f, r * 1.2f}, c + V2{-r * 1.3f, -r * 0.4f}, c + V2{-r * 0.2f, -r * (1.4f + alto)},
                   c + V2{r * 1.2f, -r * 0.5f}, c + V2{r * 1.35f, r * 1.2f}},
                  r * 0.3f);
}

// cae goes from 0 (upright) to 1 (drooping): the tip moves from 0.4 r across and 3 r up to 2 r
// across and 2.2 r up.
void sombrero_mago(Figura& f, float cae) {
  V2 c = f.cabeza;
  float r = f.r_cabeza;
  f.tela.elipse(c + V2{0, -r * 0.6f}, {r * 2.1f, r * 0.32f});
  f.tela.poligono({c + V2{-r * 1.0f, -r * 0.7f}, c + V2{r * 1.0f, -r * 0.7f}, c + V2{r * 0.4f, -r * 2.2f},
                   c + V2{r * (0.4f + cae * 1.6f), -r * (3.0f - cae * 0.8f)}, c + V2{-r * 0.1f, -r * 2.4f}},
                  r * 0.1f);
}

void tricornio(Figura& f) {
  V2 c = f.cabeza;
  float r = f.r_cabeza;
  // The last point lifts the middle of the lower edge to 0.85 r, above the corners at 0.55 r, so
  // the brim clears the brow.
  f.cuerpo.poligono({c + V2{-r * 2.0f, -r * 0.55f}, c + V2{-r * 0.9f, -r * 1.6f}, c + V2{r * 0.9f, -r * 1.6f},
                     c + V2{r * 2.0f, -r * 0.55f}, c + V2{0, -r * 0.85f}},
                    r * 0.12f);
  f.metal.capsula(c + V2{-r * 1.6f, -r * 0.75f}, c + V2{r * 1.6f, -r * 0.75f}, r * 0.08f, r * 0.08f);
}

// Here r is in figure units, not head radii: 0.12 is nearly twice the radius of a person's head,
// so the ring stands clear of it.
void halo(Figura& f, float r) {
  V2 c = f.cabeza + V2{0, -f.r_cabeza * 0.3f};
  f.emisivo.arco(c, r, r * 0.12f, 0, 2 * PI);
  f.destellos.push_back({c, r * 2.2f, 0, 0.6f});
}

void guerrero(Figura& f, Azar& az, bool grande) {
  Rasgos r;
  r.hombro = az.f(0.13f, 0.155f);
  r.paso = az.f(0.03f, 0.1f);
  r.capa = az.si(0.7f);
  r.viento = az.f(-0.1f, 0.45f);
  // The large version has a fixed build and skips the draw, so the same generator gives it
  // different later choices from those of an ordinary warrior.
  r.corpulencia = grande ? 1.08f : az.f(0.95f, 1.08f);
  cuerpo_humano(f, r);
  int arma = az.i(6);
  // The greatsword and the axe take both hands, so they leave no room for a shield. For them the
  // chance of a shield is not even drawn.
  bool con_escudo = arma != 2 && arma != 3 && az.si(0.55f);
  // The free hand comes up to hold the shield, or hangs lower without one. The shield is later
  // placed from this same point, so the hand stays behind it.
  V2 izq = con_escudo ? V2{-0.17f, -0.6f} : V2{-0.2f, -0.5f};
  switch (arma) {
    case 0:  // sword raised
      brazos(f, r, {0.2f, -1.02f}, izq, -0.15f, -0.12f);
      espada(f, {0.2f, -1.02f}, {0.25f, -1.f}, 0.55f, 0.026f);
      break;
    case 1:  // sword forward
      brazos(f, r, {0.24f, -0.62f}, izq, 0.18f, -0.12f);
      espada(f, {0.24f, -0.62f}, {0.75f, -0.66f}, 0.55f, 0.026f);
      break;
    case 2:  // greatsword planted
      brazos(f, r, {0.02f, -0.56f}, {-0.03f, -0.58f}, 0.25f, -0.25f);
      // The blade points straight down from hands at -0.56 with a length of 0.58, so its tip ends
      // at 0.02, just into the ground.
      espada(f, {0.0f, -0.56f}, {0, 1}, 0.58f, 0.034f);
      break;
    case 3:  // axe on the shoulder
      brazos(f, r, {0.17f, -0.74f}, {0.06f, -0.55f}, -0.2f, 0.2f);
      hacha(f, {0.16f, -0.72f}, {-0.35f, -1.f}, 0.5f);
      break;
    case 4:  // spear and pennant
      brazos(f, r, {0.22f, -0.66f}, izq, 0.15f, -0.12f);
      lanza(f, {0.25f, -0.04f}, {0.2f, -1.2f}, 0.16f);
      // The pennant hangs from the shaft just below the spearhead. Its third point steps back from
      // x = 0.5 to 0.42 and cuts the swallowtail.
      f.tela.poligono({{0.205f, -1.12f}, {0.5f, -1.07f}, {0.42f, -1.02f}, {0.5f, -0.97f}, {0.21f, -0.98f}}, 0.005f);
      break;
    default:  // hammer raised
      brazos(f, r, {0.16f, -1.0f}, izq, -0.15f, -0.12f);
      martillo(f, {0.16f, -1.0f}, {0.35f, -1.f}, 0.4f);
  }
  if (con_escudo) escudo(f, izq + V2{-0.02f, 0.02f}, az.f(0.12f, 0.15f), az.i(2));
  // Pauldrons and a breastplate.
  f.metal.circulo({r.hombro * r.corpulencia, -0.79f}, 0.055f);
  f.metal.circulo({-r.hombro * r.corpulencia, -0.79f}, 0.055f);
  f.metal.poligono({{-0.1f, -0.78f}, {0.1f, -0.78f}, {0.075f, -0.58f}, {0, -0.54f}, {-0.075f, -0.58f}}, 0.02f);
  casco(f, az.i(4), az);
}

void sacerdote(Figura& f, Azar& az) {
  Rasgos r;
  r.tunica = true;
  r.vuelo = az.f(0.2f, 0.3f);
  r.capa = az.si(0.3f);
  r.viento = az.f(-0.3f, 0.3f);
  cuerpo_humano(f, r);
  // Pose, staff height and sleeve width are drawn before the branch, even though the pose with
  // raised hands has no staff. alto is the height of the shaft's top above the ground, above the
  // crown of the head at about 0.98.
  int pose = az.i(3);
  float alto = az.f(1.15f, 1.3f);
  float manga = az.f(0.07f, 0.1f);
  if (pose == 0) {  // staff and an open palm
    brazos(f, r, {0.22f, -0.72f}, {-0.26f, -0.92f}, 0.12f, 0.2f);
    mangas(f, r, {0.22f, -0.72f}, {-0.26f, -0.92f}, 0.12f, 0.2f, manga);
    baston(f, {0.24f, -0.02f}, {0.22f, -alto}, az.i(3), 0.05f);
    f.emisivo.circulo({-0.27f, -0.97f}, 0.028f);
    f.destellos.push_back({{-0.27f, -0.97f}, 0.14f, 0, 0.8f});
  } else if (pose == 1) {  // both hands raised to the light
    // The hands are level at -1.06 and the light floats between and above them at -1.2. The bends
    // have opposite signs, so the arms mirror each other.
    brazos(f, r, {0.24f, -1.06f}, {-0.24f, -1.06f}, -0.1f, 0.1f);
    mangas(f, r, {0.24f, -1.06f}, {-0.24f, -1.06f}, -0.1f, 0.1f, manga);
    f.emisivo.circulo({0, -1.2f}, 0.06f);
    f.destellos.push_back({{0, -1.2f}, 0.3f, 0, 1.1f});
  } else {  // staff held in both hands before the body
    brazos(f, r, {0.07f, -0.66f}, {0.03f, -0.52f}, 0.25f, -0.2f);
    mangas(f, r, {0.07f, -0.66f}, {0.03f, -0.52f}, 0.25f, -0.2f, manga);
    // The staff stands on the ground at x = 0.08, close to the upper hand at x = 0.07, so it seems
    // to pass through the grip.
    baston(f, {0.08f, 0.0f}, {0.08f, -alto}, az.i(3), 0.055f);
  }
  // Halo and hood exclude each other: the halo goes with a bare head.
  if (az.si(0.5f))
    halo(f, 0.12f);
  else
    capucha(f, az.f(0.0f, 0.35f));
  // A belt with a hanging cord.
  f.metal.capsula({-0.095f, -0.53f}, {0.095f, -0.53f}, 0.012f, 0.012f);
  f.metal.capsula({0.03f, -0.53f}, {0.045f, -0.36f}, 0.006f, 0.004f);
}

void explorador(Figura& f, Azar& az) {
  Rasgos r;
  r.hombro = 0.125f;
  r.paso = az.f(0.06f, 0.13f);
  r.capa = true;
  // The strength is at least 0.1 and the side is random, so the cape is blown one way or the other
  // and does not hang straight.
  r.viento = az.f(0.1f, 0.5f) * (az.si(0.5f) ? 1 : -1);
  cuerpo_humano(f, r);
  int pose = az.i(3);
  if (pose == 0) {  // bow drawn
    // The first hand holds the bow out at x = 0.36 and the second is drawn back to 0.05. The arrow
    // starts at the second hand and its head ends at 0.54, past the bow.
    brazos(f, r, {0.36f, -0.8f}, {0.05f, -0.8f}, 0.05f, -0.05f);
    arco_tiro(f, {0.36f, -0.8f}, {1, 0}, 0.62f);
    f.metal.capsula({0.05f, -0.8f}, {0.48f, -0.8f}, 0.006f, 0.004f);
    f.metal.poligono({{0.48f, -0.82f}, {0.54f, -0.8f}, {0.48f, -0.78f}});
  } else if (pose == 1) {  // spear ready
    brazos(f, r, {0.2f, -0.7f}, {-0.05f, -0.64f}, 0.15f, -0.1f);
    lanza(f, {-0.25f, -0.45f}, {0.5f, -0.95f}, 0.16f);
  } else {  // twin knives
    brazos(f, r, {0.26f, -0.56f}, {-0.24f, -0.6f}, 0.2f, -0.2f);
    espada(f, {0.26f, -0.56f}, {0.6f, -0.8f}, 0.24f, 0.018f, true);
    espada(f, {-0.24f, -0.6f}, {-0.6f, -0.8f}, 0.24f, 0.018f, true);
  }
  capucha(f, az.f(0.0f, 0.5f));
  // Quiver or pack on the back, a scarf in the wind.
  f.cuerpo.capsula({-0.12f, -0.82f}, {-0.2f, -0.5f}, 0.035f, 0.03f);
  // The scarf trails to -x whichever way the cape blows, because the wind only adds a fifth of its
  // value: at 0.5 its end moves from -0.3 to -0.2.
  f.tela.poligono(
      {{-0.06f, -0.82f}, {0.06f, -0.82f}, {-0.3f + r.viento * 0.2f, -0.74f}, {-0.34f + r.viento * 0.2f, -0.8f}}, 0.01f);
  // The bird sits on the +x shoulder: a body, a head and a folded wing swept back over the figure.
  if (az.si(0.3f)) {  // a hawk on the shoulder
    V2 c{0.15f, -0.88f};
    f.cuerpo.elipse(c, {0.04f, 0.05f});
    f.cuerpo.circulo(c + V2{0.02f, -0.055f}, 0.025f);
    f.cuerpo.poligono({c + V2{-0.02f, -0.02f}, c + V2{-0.2f, -0.12f}, c + V2{-0.12f, 0.02f}});
  }
}

void erudito(Figura& f, Azar& az) {
  Rasgos r;
  r.tunica = true;
  r.vuelo = az.f(0.18f, 0.26f);
  r.viento = az.f(-0.2f, 0.3f);
  cuerpo_humano(f, r);
  int pose = az.i(3);
  if (pose == 0) {  // open book before the chest
    brazos(f, r, {0.13f, -0.68f}, {-0.13f, -0.68f}, 0.2f, -0.2f);
    // The top of the spine is at -0.72, between and a little above the hands at -0.68, so the
    // pages open over them.
    libro(f, {0, -0.72f}, 0.13f, az.f(-0.2f, 0.2f));
  } else if (pose == 1) {  // orb between the hands
    brazos(f, r, {0.15f, -0.72f}, {-0.15f, -0.72f}, 0.25f, -0.25f);
    f.emisivo.circulo({0, -0.74f}, 0.07f);
    f.destellos.push_back({{0, -0.74f}, 0.3f, 0, 1.2f});
  } else {  // floating book raised, a quill in the other hand
    brazos(f, r, {0.22f, -0.95f}, {-0.2f, -0.6f}, -0.05f, -0.1f);
    libro(f, {0.3f, -1.1f}, 0.12f, 0.4f);
    f.metal.capsula({-0.2f, -0.6f}, {-0.28f, -0.76f}, 0.01f, 0.003f);
  }
  // Orbiting runes.
  int n = 3 + az.i(3);
  for (int i = 0; i < n; ++i) {
    float a = az.f(0, 2 * PI);
    // Runes lie on a flat ellipse, 0.36 wide and 0.14 high on either side of (0, -0.85), which
    // reads as a ring round the chest seen at a slant. Angles are drawn independently, so runes
    // may fall close together.
    V2 p = V2{0, -0.75f} + V2{std::cos(a) * 0.36f, std::sin(a) * 0.14f - 0.1f};
    f.emisivo.arco(p, 0.022f, 0.008f, az.f(0, PI), az.f(PI, 2 * PI));
    f.destellos.push_back({p, 0.07f, 0, 0.7f});
  }
  // A robed scholar gets hat or hood. Both read the head, so they come after the body.
  if (az.si(0.6f))
    sombrero_mago(f, az.f(0, 1));
  else
    capucha(f, 0.3f);
}

void guardian(Figura& f, Azar& az) {
  Rasgos r;
  r.hombro = 0.16f;
  r.cintura = 0.1f;
  r.paso = az.f(0.05f, 0.09f);
  r.capa = az.si(0.5f);
  r.viento = az.f(-0.2f, 0.2f);
  r.corpulencia = az.f(1.1f, 1.2f);
  cuerpo_humano(f, r);
  int pose = az.i(2);
  if (pose == 0) {  // tower shield before the body, weapon raised
    brazos(f, r, {0.24f, -0.95f}, {-0.05f, -0.56f}, -0.15f, 0.1f);
    if (az.si(0.5f))
      martillo(f, {0.24f, -0.95f}, {0.15f, -1.f}, 0.35f);
    else
      lanza(f, {0.27f, -0.3f}, {0.22f, -1.25f}, 0.2f);
    // The tower shield is placed in front of the torso, near the lower hand, and the glow on it is
    // set just above its centre as an emblem.
    escudo(f, {-0.04f, -0.5f}, 0.2f, 2);
    f.emisivo.circulo({-0.04f, -0.56f}, 0.045f);
    f.destellos.push_back({{-0.04f, -0.56f}, 0.2f, 0, 0.9f});
  } else {  // halberd planted, round shield
    brazos(f, r, {0.26f, -0.64f}, {-0.25f, -0.62f}, 0.15f, -0.15f);
    lanza(f, {0.28f, -0.02f}, {0.26f, -1.15f}, 0.12f);
    // The halberd is a spear with an axe laid over it. The axe starts at -0.95 and is 0.2 long, so
    // its top reaches -1.15, exactly where the spear's shaft ends and its point begins. Move one
    // and the other must follow.
    hacha(f, {0.26f, -0.95f}, {0, -1}, 0.2f);
    escudo(f, {-0.27f, -0.58f}, 0.17f, 0);
  }
  float hw = r.hombro * r.corpulencia;
  f.metal.elipse({hw + 0.01f, -0.8f}, {0.085f, 0.06f});
  f.metal.elipse({-hw - 0.01f, -0.8f}, {0.085f, 0.06f});
  f.metal.poligono({{-0.13f, -0.8f}, {0.13f, -0.8f}, {0.1f, -0.55f}, {-0.1f, -0.55f}}, 0.02f);
  // Guardians wear the great helm or the horned one. The great helm is the default branch of
  // casco, reached here with 4.
  casco(f, az.si(0.6f) ? 4 : 1, az);
}

void pirata(Figura& f, Azar& az) {
  Rasgos r;
  r.paso = az.f(0.07f, 0.12f);
  r.hombro = 0.135f;
  cuerpo_humano(f, r);
  // The long coat, open at the front, its tails swinging.
  float vuelo = az.f(0.02f, 0.08f);
  // The coat is two separate panels that leave the strip between x = -0.02 and 0.02 open at the
  // chest. vuelo pushes the tails outwards on both sides by the same amount.
  f.tela.poligono(
      {{-0.125f, -0.8f}, {-0.02f, -0.78f}, {-0.03f, -0.5f}, {-0.07f, -0.28f}, {-0.2f - vuelo, -0.2f}, {-0.16f, -0.55f}},
      0.02f);
  f.tela.poligono(
      {{0.125f, -0.8f}, {0.02f, -0.78f}, {0.03f, -0.5f}, {0.08f, -0.3f}, {0.22f + vuelo, -0.24f}, {0.16f, -0.55f}},
      0.02f);
  f.tela.capsula({-0.13f, -0.77f}, {-0.2f, -0.6f}, 0.035f, 0.03f);
  f.tela.capsula({0.13f, -0.77f}, {0.2f, -0.6f}, 0.035f, 0.03f);
  int pose = az.i(2);
  if (pose == 0) {
    brazos(f, r, {0.24f, -0.98f}, {-0.22f, -0.62f}, -0.15f, -0.12f);
    espada(f, {0.24f, -0.98f}, {0.5f, -1.f}, 0.42f, 0.024f, true);
    f.metal.capsula({-0.22f, -0.62f}, {-0.38f, -0.66f}, 0.016f, 0.012f);  // pistol
  } else {
    brazos(f, r, {0.3f, -0.6f}, {-0.06f, -0.52f}, 0.2f, 0.15f);
    espada(f, {0.3f, -0.6f}, {1.f, -0.35f}, 0.42f, 0.024f, true);
  }
  f.metal.capsula({-0.11f, -0.56f}, {0.11f, -0.5f}, 0.014f, 0.014f);
  if (az.si(0.7f))
    tricornio(f);
  else {
    // Without the hat a slightly larger circle over the head makes a bandana, with its knot
    // trailing behind.
    f.cuerpo.circulo(f.cabeza + V2{0, -0.01f}, f.r_cabeza * 1.05f);
    f.cuerpo.poligono({f.cabeza + V2{-0.06f, -0.02f}, f.cabeza + V2{-0.16f, 0.03f}, f.cabeza + V2{-0.14f, 0.06f}});
  }
  // The parrot perches on the -x shoulder, and its long tail feathers hang down to about y =
  // -0.70.
  if (az.si(0.35f)) {  // parrot
    V2 c{-0.15f, -0.86f};
    f.cuerpo.elipse(c, {0.035f, 0.05f});
    f.cuerpo.circulo(c + V2{0.01f, -0.055f}, 0.025f);
    f.cuerpo.poligono({c + V2{-0.01f, 0.03f}, c + V2{-0.06f, 0.16f}, c + V2{0.01f, 0.05f}});
  }
}

// ---- creatures ----

void ojos(Figura& f, V2 c, float r, float sep) {
  // sep is the distance between the eyes, and 0 means a head in profile: a single eye at c. With
  // sep 0.05 they sit 0.025 to either side. One glint at c serves both.
  f.emisivo.circulo(c + V2{sep * 0.5f, 0}, r);
  if (sep > 0) f.emisivo.circulo(c - V2{sep * 0.5f, 0}, r);
  f.destellos.push_back({c, r * 6, 1, 0.6f});
}

void bestia(Figura& f, Azar& az) {
  f.ancha = true;
  int tipo = az.i(8);
  float largo = az.f(0.36f, 0.44f), alto = az.f(0.17f, 0.22f), pata = az.f(0.28f, 0.38f);
  // Heavy beasts get a deeper body on shorter legs. This has to come before y, which depends on
  // both: with alto 0.2 and pata 0.3, y is -0.42 for a wolf, but for a bear alto becomes 0.25,
  // pata 0.225 and y -0.375.
  if (tipo == 1 || tipo == 6) alto *= 1.25f, pata *= 0.75f;  // bear, rhino: heavy
  // The torso's centre line, lifted so that the legs reach the ground. Back, belly, neck and tail
  // are measured from it.
  float y = -pata - alto * 0.6f;
  // The torso: high withers, a deep chest, a tucked belly and a rounded rump.
  f.cuerpo.poligono({{-largo * 1.02f, y - alto * 0.55f},
                     {-largo * 0.3f, y - alto * 0.85f},
                     {largo * 0.55f, y - alto * 1.1f},
                     {largo * 0.95f, y - alto * 0.55f},
                     {largo * 1.0f, y + alto * 0.15f},
                     {largo * 0.6f, y + alto * 0.85f},
                     {largo * 0.05f, y + alto * 0.55f},
                     {-largo * 0.55f, y + alto * 0.7f},
                     {-largo * 1.08f, y + alto * 0.1f}},
                    alto * 0.35f);
  // Positive x are the forelegs, negative the hind ones. Hind legs are thicker and bend the
  // opposite way, as a beast's hocks do.
  for (float x : {largo * 0.72f, largo * 0.45f, -largo * 0.6f, -largo * 0.85f}) {
    float r0 = alto * (x > 0 ? 0.34f : 0.42f);
    V2 a{x, y + alto * 0.35f}, b{x + (x > 0 ? 0.03f : -0.01f), -0.02f};
    miembro(f.cuerpo, a, b, (x > 0 ? 0.1f : -0.14f), r0, r0 * 0.55f, r0 * 0.4f);
    f.cuerpo.elipse(b + V2{0.012f, 0.004f}, {r0 * 0.55f, r0 * 0.3f});
  }
  // Neck and head: a wedge with a brow and a jaw.
  V2 cuello0{largo * 0.8f, y - alto * 0.6f};
  // The big cat carries its head low at a fixed height and takes no draw here. Other beasts raise
  // it by a random amount.
  float alza = (tipo == 4) ? 0.04f : az.f(0.1f, 0.24f);
  V2 cab{largo + 0.14f, y - alto * 0.5f - alza};
  float rc = alto * 0.55f;
  f.cuerpo.capsula(cuello0, cab, alto * 0.62f, rc * 0.7f, 0.03f);
  // The tip of the snout. Tusks and the rhino's horn are attached to it, so they follow when the
  // head moves.
  V2 hocico = cab + V2{rc * 1.6f, rc * 0.55f};
  f.cuerpo.poligono(
      {cab + V2{-rc * 0.7f, -rc * 0.8f}, cab + V2{rc * 0.4f, -rc * 0.75f}, hocico + V2{0, -rc * 0.25f},
       hocico + V2{rc * 0.1f, rc * 0.2f}, cab + V2{rc * 0.5f, rc * 0.8f}, cab + V2{-rc * 0.7f, rc * 0.6f}},
      rc * 0.25f);
  f.cabeza = cab;
  f.r_cabeza = rc;
  // The head is in profile, so the separation is 0 and a single eye is drawn.
  ojos(f, cab + V2{rc * 0.35f, -rc * 0.2f}, rc * 0.16f, 0);
  switch (tipo) {
    case 0:  // wolf
      f.cuerpo.poligono(
          {cab + V2{-rc * 0.5f, -rc * 0.5f}, cab + V2{-rc * 0.2f, -rc * 1.9f}, cab + V2{rc * 0.3f, -rc * 0.7f}});
      f.cuerpo.capsula({-largo * 0.95f, y - alto * 0.2f}, {-largo * 1.6f, y - alto * 1.3f}, alto * 0.35f, alto * 0.2f,
                       0.02f);
      break;
    case 1:  // bear
      f.cuerpo.circulo(cab + V2{-rc * 0.3f, -rc * 0.85f}, rc * 0.32f);
      break;
    case 2:  // boar
      f.metal.capsula(hocico + V2{-rc * 0.2f, rc * 0.2f}, hocico + V2{rc * 0.1f, -rc * 0.6f}, rc * 0.14f, rc * 0.03f);
      for (int i = 0; i < 6; ++i) {
        float t = float(i) / 5.f;
        // Bristles are spread along the line of the back from withers to rump. Their bases dip
        // 0.02 below it, so they merge with the body.
        V2 p = lerp(V2{largo * 0.6f, y - alto * 1.0f}, V2{-largo * 0.6f, y - alto * 0.85f}, t);
        f.cuerpo.poligono({p + V2{-0.04f, 0.02f}, p + V2{0, -0.08f}, p + V2{0.04f, 0.02f}});
      }
      break;
    case 3:  // stag
      for (float s : {-1.f, 1.f}) {
        V2 base = cab + V2{-rc * 0.1f + s * rc * 0.25f, -rc * 0.8f};
        // Both antlers sweep back, and s sets them apart: the tips lie 0.9 and 0.3 head radii
        // behind their bases. The two tines on each point forward instead.
        V2 p1 = base + V2{-rc * 0.6f + s * rc * 0.3f, -rc * 2.4f};
        f.metal.capsula(base, p1, rc * 0.12f, rc * 0.06f);
        f.metal.capsula(lerp(base, p1, 0.4f), lerp(base, p1, 0.4f) + V2{rc * 0.9f, -rc * 0.7f}, rc * 0.08f, rc * 0.04f);
        f.metal.capsula(lerp(base, p1, 0.75f), lerp(base, p1, 0.75f) + V2{rc * 0.8f, -rc * 0.6f}, rc * 0.07f,
                        rc * 0.03f);
      }
      break;
    case 4: {  // big cat
      V2 t0{-largo * 0.95f, y - alto * 0.2f};
      V2 prev = t0;
      for (int i = 1; i <= 6; ++i) {
        float t = float(i) / 6.f;
        // The tail runs back evenly while the sine lifts it: it is highest around t = 0.6 at 0.35
        // above its root, then comes down to about 0.18 at the end.
        V2 p = t0 + V2{-0.45f * t, -0.35f * std::sin(t * 2.6f)};
        f.cuerpo.capsula(prev, p, alto * (0.22f - 0.08f * t), alto * (0.2f - 0.08f * t));
        prev = p;
      }
      f.cuerpo.poligono(
          {cab + V2{-rc * 0.5f, -rc * 0.5f}, cab + V2{-rc * 0.35f, -rc * 1.45f}, cab + V2{rc * 0.15f, -rc * 0.75f}});
      break;
    }
    case 5:  // ram
      for (float s : {0.f, 1.f}) {
        V2 c = cab + V2{-rc * (0.3f + 0.2f * s), -rc * 0.5f};
        // Each horn is an arc of 270 degrees, from -162 to 108. The second is shifted back by 0.2
        // head radii so both can be seen in profile.
        f.metal.arco(c, rc * 0.75f, rc * 0.35f, -PI * 0.9f, PI * 0.6f);
      }
      break;
    case 6:  // rhino
      f.metal.poligono({hocico + V2{-rc * 0.2f, -rc * 0.2f}, hocico + V2{rc * 0.35f, -rc * 1.3f},
                        hocico + V2{rc * 0.35f, -rc * 0.1f}});
      f.metal.poligono(
          {cab + V2{-rc * 0.6f, -rc * 0.4f}, cab + V2{-rc * 1.2f, -rc * 1.1f}, cab + V2{-rc * 0.1f, -rc * 0.8f}});
      break;
    default: {  // lizard with a sail
      for (int i = 0; i < 7; ++i) {
        float t = float(i) / 6.f;
        V2 p = lerp(V2{largo * 0.7f, y - alto * 0.9f}, V2{-largo * 0.8f, y - alto * 0.7f}, t);
        // Sail spines are 0.1 high at the ends and 0.22 in the middle. Their bases are wide enough
        // to overlap the neighbours and close the sail.
        float h = 0.1f + 0.12f * std::sin(t * PI);
        f.metal.poligono({p + V2{-0.05f, 0.02f}, p + V2{0, -h}, p + V2{0.05f, 0.02f}});
      }
      f.cuerpo.capsula({-largo * 0.95f, y}, {-largo * 1.8f, y + alto * 0.8f}, alto * 0.4f, alto * 0.08f);
    }
  }
}

void simio(Figura& f, Azar& az) {
  // A hunched giant: a great hump of a back, the head set low and forward, long arms down to
  // the knuckles, short bowed legs.
  f.cabeza = {0.1f, -0.7f};
  // The head is set directly, since this figure does not use cuerpo_humano. It lies lower and
  // further forward than a person's.
  f.r_cabeza = 0.075f;
  f.cuerpo.circulo(f.cabeza, f.r_cabeza);
  f.cuerpo.elipse(f.cabeza + V2{0.04f, 0.05f}, {0.065f, 0.045f});  // muzzle
  f.cuerpo.elipse({-0.02f, -0.66f}, {0.25f, 0.17f}, 0.06f);        // shoulders and hump
  f.cuerpo.elipse({-0.04f, -0.48f}, {0.2f, 0.17f}, 0.06f);
  f.cuerpo.elipse({-0.06f, -0.33f}, {0.15f, 0.1f}, 0.05f);
  float abre = az.f(0.0f, 0.08f);
  for (float k : {-1.f, 1.f}) {
    V2 hombro{k * 0.2f - 0.01f, -0.66f};
    V2 mano{k * (0.33f + abre), -0.04f};
    // The arm leaves the shoulder outwards and comes down almost straight on the hand, because the
    // third control point is right above it. The result is a bowed arm resting on its knuckles.
    tubo(f.cuerpo, hombro, hombro + V2{k * 0.1f, 0.12f}, mano + V2{-k * 0.02f, -0.28f}, mano, 0.085f, 0.055f, 12,
         0.02f);
    f.cuerpo.elipse(mano + V2{0, 0.005f}, {0.07f, 0.045f});
    V2 cadera{k * 0.1f - 0.05f, -0.3f};
    tubo(f.cuerpo, cadera, cadera + V2{k * 0.06f, 0.1f}, cadera + V2{k * 0.08f, 0.2f}, cadera + V2{k * 0.07f, 0.28f},
         0.08f, 0.05f, 8, 0.02f);
    f.cuerpo.elipse(cadera + V2{k * 0.09f, 0.29f}, {0.06f, 0.03f});
  }
  ojos(f, f.cabeza + V2{0.02f, -0.01f}, 0.011f, 0.05f);
  f.cuerpo.poligono({f.cabeza + V2{-0.07f, -0.03f}, f.cabeza + V2{-0.02f, -0.12f}, f.cabeza + V2{0.05f, -0.05f}});
  // War paint of the Ideal on the chest, and a bone charm.
  f.emisivo.capsula({-0.08f, -0.55f}, {0.02f, -0.5f}, 0.008f, 0.006f);
  f.emisivo.capsula({-0.06f, -0.47f}, {0.04f, -0.43f}, 0.008f, 0.006f);
  // With y downwards, angles between 0 and PI are the lower half of a circle, so the charm hangs
  // below the head like a collar.
  if (az.si(0.5f)) f.metal.arco(f.cabeza + V2{-0.01f, 0.02f}, 0.11f, 0.018f, PI * 0.15f, PI * 0.85f);
}

void alas(Figura& f, V2 hombro, float envergadura, float alza, bool membrana, float recogida) {
  for (float s : {-1.f, 1.f}) {
    // Both the height and the reach of the wing are multiplied by this.
    float k = s > 0 ? 1.f : 0.8f;  // the far wing is foreshortened
    V2 a = hombro + V2{s * 0.02f, 0};
    // recogida folds the wing: at 0 it has its full span, at 1 it shrinks to 60 percent.
    V2 tip = hombro + V2{s * envergadura * k * (1 - recogida * 0.4f), -alza * k};
    V2 codo_ = hombro + V2{s * envergadura * 0.45f * k, -alza * 0.8f * k - 0.1f};
    f.cuerpo.capsula(a, codo_, 0.035f, 0.025f);
    f.cuerpo.capsula(codo_, tip, 0.025f, 0.008f);
    std::vector<V2> p = {a, codo_, tip};
    int dedos = 4;
    // The trailing edge goes from the tip back towards the body in four points at t = 0.2, 0.4,
    // 0.6 and 0.8. Between them a raised hollow scallops the edge: 0.06 deep for a membrane, 0.018
    // otherwise. No hollow follows the last point, where the wing closes on the body.
    for (int i = 1; i <= dedos; ++i) {
      float t = float(i) / float(dedos + 1);
      V2 b = lerp(tip, hombro + V2{s * 0.05f, 0.25f}, t);
      V2 hueco = b + V2{-s * 0.03f, -0.06f * (membrana ? 1.f : 0.3f)};
      p.push_back(b);
      if (i < dedos) p.push_back(hueco);
      if (membrana) f.cuerpo.capsula(codo_, b, 0.01f, 0.004f);
    }
    p.push_back(hombro + V2{s * 0.02f, 0.2f});
    // Mirroring a point list turns its direction round. Reversing one side gives both wings the
    // same winding.
    if (s < 0) std::reverse(p.begin(), p.end());
    f.capa.poligono(p, 0.005f);
  }
}

// A wing seen from the side, folding back towards -x. k shrinks the whole wing, bones and membrane
// alike, on top of env and alza.
void ala(Figura& f, V2 hombro, float env, float alza, float k) {
  // The wing's arm rises to the wrist above and behind the shoulder; the fingers fan from it,
  // from pointing up and back to pointing back and down, and the membrane spans them.
  V2 muneca = hombro + V2{-env * 0.22f * k, -alza * k};
  V2 codo_ = hombro + V2{env * 0.12f * k, -alza * 0.55f * k};
  tubo(f.cuerpo, hombro, lerp(hombro, codo_, 0.6f), codo_, muneca, 0.035f * k, 0.016f * k, 10, 0.01f);
  // Angles and lengths are paired by index, and the tips must stay in turning order from up and
  // back to back and down, because the membrane's outline visits them in that order.
  static const float ANG[] = {-PI * 0.7f, -PI * 0.84f, -PI * 0.97f, PI * 0.86f};
  static const float LARGO[] = {0.6f, 0.85f, 0.9f, 0.6f};
  std::vector<V2> borde = {hombro + V2{0.03f * k, 0.02f * k}, codo_, muneca};
  V2 anterior{};
  for (int i = 0; i < 4; ++i) {
    V2 punta = muneca + polar(ANG[i], env * LARGO[i] * k);
    f.cuerpo.capsula(muneca, punta, 0.011f * k, 0.004f * k, 0.004f);
    // Between two fingertips the edge is pulled a fifth of the way from their midpoint to the
    // wrist, which makes the scallops. The first finger has no earlier tip, hence the test on i.
    if (i > 0) borde.push_back(lerp(anterior, punta, 0.5f) + (muneca - lerp(anterior, punta, 0.5f)) * 0.2f);
    borde.push_back(punta);
    anterior = punta;
  }
  borde.push_back(hombro + V2{-env * 0.3f * k, 0.14f * k});
  float area = 0;
  // The shoelace sum: its sign tells which way round the outline goes. A negative sum reverses the
  // list, so the polygon has the same winding whatever the random span and lift.
  for (std::size_t i = 0; i < borde.size(); ++i) area += cross(borde[i], borde[(i + 1) % borde.size()]);
  if (area < 0) std::reverse(borde.begin(), borde.end());
  f.capa.poligono(borde, 0.004f);
}

void dragon(Figura& f, Azar& az, bool adalid) {
  f.ancha = true;
  // Height of the body's axis. Legs start from it and end near the ground, while neck, spines,
  // wings and tail are measured from it, so changing it moves them together.
  float y = -0.36f;
  // Body: deep chest, lean flank.
  f.cuerpo.elipse({0.02f, y}, {0.25f, 0.13f}, 0.04f);
  f.cuerpo.elipse({0.17f, y - 0.04f}, {0.13f, 0.14f}, 0.05f);
  // Legs: a powerful hind leg and a foreleg.
  tubo(f.cuerpo, {-0.14f, y}, {-0.12f, y + 0.14f}, {-0.2f, y + 0.2f}, {-0.16f, -0.02f}, 0.09f, 0.03f, 10);
  f.cuerpo.capsula({-0.16f, -0.02f}, {-0.08f, -0.01f}, 0.028f, 0.018f);
  tubo(f.cuerpo, {0.2f, y + 0.05f}, {0.24f, y + 0.15f}, {0.22f, y + 0.25f}, {0.27f, -0.02f}, 0.05f, 0.025f, 8);
  f.cuerpo.capsula({0.27f, -0.02f}, {0.34f, -0.01f}, 0.022f, 0.014f);
  // Neck: a thick curve rising forward, then the head.
  float arco = az.f(-0.05f, 0.06f);
  V2 n0{0.24f, y - 0.08f};
  // The head is 0.5 above the body's axis, at -0.86, and arco shifts it forward or back along with
  // the last bend of the neck.
  V2 cab{0.44f + arco * 0.5f, y - 0.5f};
  tubo(f.cuerpo, n0, n0 + V2{0.14f, -0.04f}, cab + V2{-0.06f + arco, 0.2f}, cab, 0.095f, 0.045f, 20, 0.02f);
  // Head: a wedge with a jaw.
  float rc = 0.06f;
  f.cuerpo.poligono({cab + V2{-0.05f, -0.045f}, cab + V2{0.07f, -0.03f}, cab + V2{0.17f, 0.0f}, cab + V2{0.16f, 0.03f},
                     cab + V2{0.06f, 0.045f}, cab + V2{-0.04f, 0.05f}},
                    0.015f);
  f.cuerpo.poligono({cab + V2{0.0f, 0.03f}, cab + V2{0.14f, 0.045f}, cab + V2{0.13f, 0.065f}, cab + V2{0.0f, 0.06f}},
                    0.01f);
  f.cabeza = cab + V2{0.04f, 0};
  f.r_cabeza = rc * 1.3f;
  // Horns swept back, a crest of spines down the neck and back.
  tubo(f.metal, cab + V2{-0.02f, -0.035f}, cab + V2{-0.1f, -0.06f}, cab + V2{-0.16f, -0.08f}, cab + V2{-0.22f, -0.03f},
       0.016f, 0.003f, 8);
  tubo(f.metal, cab + V2{0.0f, -0.04f}, cab + V2{-0.05f, -0.1f}, cab + V2{-0.1f, -0.14f}, cab + V2{-0.16f, -0.14f},
       0.013f, 0.003f, 8);
  ojos(f, cab + V2{0.05f, -0.015f}, 0.011f, 0);
  for (int i = 0; i < 6; ++i) {
    float t = float(i) / 5.f;
    // Spines follow the line of the back from shoulder to hip, with bases sunk 0.02 below it and
    // points leaning back.
    V2 p = lerp(V2{0.16f, y - 0.16f}, V2{-0.24f, y - 0.1f}, t);
    f.metal.poligono({p + V2{-0.022f, 0.02f}, p + V2{-0.008f, -0.05f}, p + V2{0.02f, 0.02f}});
  }
  // Tail sweeping back and down, ending in a spade.
  float curva = az.f(-0.1f, 0.1f);
  // The tail's end. curva raises or lowers it, and the spade below is built around the same point
  // so it stays attached.
  V2 t0{-0.2f, y}, t3{-0.85f, y + 0.12f + curva};
  tubo(f.cuerpo, t0, {-0.42f, y - 0.02f}, {-0.55f, y + 0.3f + curva}, t3, 0.075f, 0.012f, 24, 0.015f);
  f.metal.poligono({t3 + V2{0.03f, -0.02f}, t3 + V2{-0.05f, -0.07f}, t3 + V2{-0.09f, 0.0f}, t3 + V2{-0.02f, 0.05f}});
  // Wings: the far one smaller, behind; the near one large.
  float env = adalid ? 0.72f : az.f(0.55f, 0.7f);
  float alza = az.f(0.3f, 0.42f);
  // The far wing is reduced twice, by its span and by k: with env 0.7 its effective span is 0.7 *
  // 0.8 * 0.8 = 0.448. It is added first, with its shoulder a little further forward, so that it
  // shows beyond the near one.
  ala(f, {0.1f, y - 0.12f}, env * 0.8f, alza * 1.1f, 0.8f);
  ala(f, {0.02f, y - 0.08f}, env, alza, 1.f);
  if (adalid || az.si(0.35f)) {  // breath
    // The breath starts at the tip of the snout, between the upper head and the jaw, and widens
    // forwards.
    V2 b = cab + V2{0.17f, 0.035f};
    f.emisivo.poligono({b + V2{0, -0.02f}, b + V2{0.4f, -0.1f}, b + V2{0.48f, 0.06f}, b + V2{0, 0.025f}}, 0.03f);
    f.destellos.push_back({b + V2{0.25f, -0.02f}, 0.3f, 1, 1.1f});
  }
}

// A dragon facing us, wings spread wide: the heraldic silhouette.
void dragon_frente(Figura& f, Azar& az, bool adalid) {
  f.ancha = true;
  // Half the nominal span: wrists, elbows and finger lengths are fractions of it.
  float ab = adalid ? 0.78f : az.f(0.55f, 0.78f);  // wingspan (half)
  float alza = az.f(0.68f, 1.08f);
  float abre = az.f(-0.3f, 0.3f);  // wings swept up or spread level
  // Body and legs crouched on the ground.
  f.cuerpo.elipse({0, -0.42f}, {0.13f, 0.2f}, 0.04f);
  f.cuerpo.elipse({0, -0.26f}, {0.16f, 0.12f}, 0.05f);
  for (float k : {-1.f, 1.f}) {
    tubo(f.cuerpo, {k * 0.1f, -0.28f}, {k * 0.24f, -0.3f}, {k * 0.22f, -0.12f}, {k * 0.17f, -0.03f}, 0.07f, 0.03f, 10,
         0.015f);
    f.cuerpo.elipse({k * 0.2f, -0.02f}, {0.05f, 0.022f});
    tubo(f.cuerpo, {k * 0.08f, -0.5f}, {k * 0.15f, -0.45f}, {k * 0.14f, -0.36f}, {k * 0.12f, -0.3f}, 0.035f, 0.02f, 8,
         0.01f);
  }
  // Tail curling round the feet.
  float lado = az.si(0.5f) ? 1.f : -1.f;
  // lado mirrors the tail by multiplying its x values. The spade's points use it too and begin
  // where the tail ends.
  tubo(f.cuerpo, {0, -0.18f}, {lado * 0.15f, -0.02f}, {lado * 0.45f, 0.0f}, {lado * 0.55f, -0.12f}, 0.06f, 0.01f, 20,
       0.015f);
  f.metal.poligono({{lado * 0.55f, -0.12f}, {lado * 0.62f, -0.2f}, {lado * 0.6f, -0.08f}});
  // Neck and head, turned a little.
  float giro = az.f(-0.06f, 0.06f);
  // giro slides the head sideways by up to 0.06, and the end of the neck bends with it. Features
  // of the face are placed from cab, so they turn along.
  V2 cab{giro, -0.84f};
  tubo(f.cuerpo, {0, -0.58f}, {0.02f, -0.66f}, {giro - 0.02f, -0.74f}, cab, 0.075f, 0.05f, 12, 0.02f);
  f.cuerpo.poligono({cab + V2{-0.055f, -0.03f}, cab + V2{0.055f, -0.03f}, cab + V2{0.035f, 0.09f}, cab + V2{0, 0.12f},
                     cab + V2{-0.035f, 0.09f}},
                    0.015f);
  f.cabeza = cab + V2{0, 0.02f};
  f.r_cabeza = 0.07f;
  for (float k : {-1.f, 1.f}) {
    tubo(f.metal, cab + V2{k * 0.035f, -0.035f}, cab + V2{k * 0.08f, -0.09f}, cab + V2{k * 0.1f, -0.15f},
         cab + V2{k * 0.08f, -0.22f}, 0.014f, 0.003f, 8);
    // The eyes are drawn here as flat ellipses instead of through ojos, which would make them
    // round. One glint on the head is added afterwards for both.
    f.emisivo.elipse(cab + V2{k * 0.022f, 0.01f}, {0.011f, 0.006f});
  }
  f.destellos.push_back({cab, 0.12f, 1, 0.6f});
  // The wings.
  for (float k : {-1.f, 1.f}) {
    V2 hombro{k * 0.09f, -0.56f};
    V2 muneca{k * ab * 0.48f, -alza};
    V2 codo_{k * ab * 0.3f, -0.62f};
    tubo(f.cuerpo, hombro, codo_, lerp(codo_, muneca, 0.5f), muneca, 0.035f, 0.016f, 12, 0.01f);
    // Angles for the +x wing, in order from slightly up to well down. They are added to abre, so a
    // positive abre lowers the fingers and a negative one sweeps them up.
    static const float ANG[] = {-0.45f, -0.1f, 0.35f, 0.8f};
    static const float LARGO[] = {0.6f, 0.7f, 0.75f, 0.72f};
    std::vector<V2> borde = {hombro + V2{0, 0.04f}, hombro, codo_, muneca};
    V2 anterior{};
    for (int i = 0; i < 4; ++i) {
      // The left wing takes PI minus the angle, its mirror image about the vertical: -0.45 points
      // up and right, and PI + 0.45 points up and left.
      float a = k > 0 ? ANG[i] + abre : PI - ANG[i] - abre;
      V2 punta = muneca + polar(a, ab * LARGO[i]);
      f.cuerpo.capsula(muneca, punta, 0.012f, 0.004f, 0.004f);
      if (i > 0) borde.push_back(lerp(anterior, punta, 0.5f) + (muneca - lerp(anterior, punta, 0.5f)) * 0.22f);
      borde.push_back(punta);
      anterior = punta;
    }
    borde.push_back({k * 0.12f, -0.36f});
    float area = 0;
    for (std::size_t i = 0; i < borde.size(); ++i) area += cross(borde[i], borde[(i + 1) % borde.size()]);
    // The two wings are mirror images, so their outlines run in opposite directions. This brings
    // both to the same winding.
    if (area < 0) std::reverse(borde.begin(), borde.end());
    f.capa.poligono(borde, 0.004f);
  }
  if (adalid || az.si(0.3f)) {  // a flame gathering in the maw
    f.emisivo.circulo(cab + V2{0, 0.13f}, 0.03f);
    f.destellos.push_back({cab + V2{0, 0.13f}, 0.25f, 1, 1.2f});
  }
}

void serpiente(Figura& f, Azar& az) {
  f.ancha = true;
  // A coiled body rising in an S to a head with frills.
  float fase = az.f(-0.1f, 0.1f);
  V2 a{-0.6f, -0.06f}, b{-0.1f, 0.02f}, c{0.35f, -0.05f}, d{0.18f, -0.42f};
  // The lower coil grows from a thin tail to radius 0.085 at d. The second curve starts at d with
  // that same radius, so the two read as one body.
  tubo(f.cuerpo, a, b + V2{0, fase}, c, d, 0.025f, 0.085f, 20, 0.01f);
  V2 e{0.05f, -0.78f}, cab{0.3f, -0.86f};
  tubo(f.cuerpo, d, {0.05f, -0.62f}, e, cab, 0.085f, 0.05f, 18, 0.01f);
  f.cuerpo.poligono({cab + V2{-0.04f, -0.045f}, cab + V2{0.08f, -0.03f}, cab + V2{0.15f, 0.0f}, cab + V2{0.08f, 0.04f},
                     cab + V2{-0.04f, 0.05f}},
                    0.015f);
  f.cabeza = cab + V2{0.03f, 0};
  f.r_cabeza = 0.07f;
  for (int i = 0; i < 5; ++i) {
    // The frill's rays start just behind straight up and turn 0.3 radians further back each time.
    // The polygon after them is the web between.
    float ang = -PI * 0.6f - float(i) * 0.3f;
    tubo(f.capa, cab, cab + polar(ang, 0.06f), cab + polar(ang - 0.1f, 0.14f), cab + polar(ang - 0.15f, 0.2f), 0.02f,
         0.004f, 6);
  }
  f.capa.poligono({cab + V2{-0.02f, -0.02f}, cab + polar(-PI * 0.6f, 0.2f), cab + polar(-PI * 1.1f, 0.19f),
                   cab + V2{-0.05f, 0.03f}},
                  0.01f);
  ojos(f, cab + V2{0.05f, -0.015f}, 0.012f, 0);
  // Whiskers and back fins.
  tubo(f.metal, cab + V2{0.12f, 0.01f}, cab + V2{0.2f, 0.05f}, cab + V2{0.25f, 0.0f}, cab + V2{0.32f, 0.04f}, 0.006f,
       0.002f, 8);
  for (int i = 0; i < 7; ++i) {
    float t = 0.15f + 0.1f * float(i);
    // Fins are spread over both curves. Small t lies on the neck; larger t steps back onto the
    // coil, where 1.5 - t counts down from the joint at d: t = 0.75 gives 0.75 on the lower curve.
    V2 p = t < 0.65f ? bezier(d, {0.05f, -0.62f}, e, cab, t) : bezier(a, b, c, d, 1.5f - t);
    f.metal.poligono({p + V2{-0.025f, 0}, p + V2{-0.01f, -0.1f}, p + V2{0.025f, 0}});
  }
}

void arbol(Figura& f, Azar& az) {
  f.cuerpo.capsula({0, 0}, {0.02f, -0.55f}, 0.12f, 0.08f, 0.04f);
  for (int i = 0; i < 5; ++i) {
    // Five roots, from -0.24 to 0.24. They leave the trunk close together and end at 1.6 x, so the
    // outer ones reach 0.384 to the sides.
    float x = (float(i) - 2) * 0.12f;
    f.cuerpo.capsula({x * 0.3f, -0.1f}, {x * 1.6f, 0.0f}, 0.05f, 0.02f, 0.03f);
  }
  int ramas = 4 + az.i(3);
  for (int i = 0; i < ramas; ++i) {
    // Branches grow within 1.1 radians (about 63 degrees) of straight up, and the ball of leaves
    // sits at the end of each. The fixed crown below fills the middle, whatever the branches do.
    float a = -PI / 2 + az.f(-1.1f, 1.1f);
    V2 b{0.02f, -0.5f - az.f(0, 0.1f)};
    V2 e = b + polar(a, az.f(0.25f, 0.4f));
    f.cuerpo.capsula(b, e, 0.04f, 0.015f, 0.02f);
    f.cuerpo.circulo(e, az.f(0.12f, 0.18f), 0.06f);
  }
  f.cuerpo.circulo({0.02f, -0.82f}, 0.22f, 0.08f);
  // The face is in the trunk and not in the crown, so the head is recorded there.
  f.cabeza = {0.02f, -0.4f};
  f.r_cabeza = 0.08f;
  ojos(f, {0.02f, -0.4f}, 0.018f, 0.07f);
  // Angles between 0 and PI are the lower half of the circle, so this arc is a smile.
  f.emisivo.arco({0.02f, -0.33f}, 0.04f, 0.01f, 0.3f, PI - 0.3f);
  for (int i = 0; i < 6; ++i) {
    // Values in braces are evaluated from left to right, so x is drawn before y.
    V2 p{az.f(-0.3f, 0.3f), az.f(-1.0f, -0.65f)};
    f.emisivo.circulo(p, 0.012f);
    f.destellos.push_back({p, 0.05f, 0, 0.8f});
  }
}

void cristal(Figura& f, Azar& az) {
  int n = 5 + az.i(3);
  for (int i = 0; i < n; ++i) {
    // Crystals fan out around straight up, 0.32 radians apart. For n = 5 they lean from -0.64 to
    // 0.64, plus a small random tilt.
    float a = -PI / 2 + (float(i) - float(n - 1) / 2) * 0.32f + az.f(-0.1f, 0.1f);
    // The crystal at n / 2 is the tall one, 0.9 long; the others get 0.36 to 0.72. With an even
    // count it is not quite central: for n = 6 it is number 3, leaning 0.16.
    float l = (i == n / 2 ? 1.f : az.f(0.4f, 0.8f)) * 0.9f;
    float w = az.f(0.05f, 0.09f);
    V2 b{az.f(-0.05f, 0.05f), -0.05f};
    V2 d = polar(a, 1);
    V2 p{-d.y, d.x};
    f.metal.poligono({b - p * w, b + d * l * 0.8f - p * w, b + d * l, b + d * l * 0.8f + p * w, b + p * w});
  }
  f.emisivo.circulo({0, -0.35f}, 0.06f);
  f.destellos.push_back({{0, -0.35f}, 0.4f, 0, 1.3f});
  // There is no head here. These values give the cluster a focal point like that of other figures.
  f.cabeza = {0, -0.5f};
  f.r_cabeza = 0.1f;
  for (int i = 0; i < 5; ++i) {  // loose shards
    V2 c{az.f(-0.4f, 0.4f), az.f(-0.9f, -0.3f)};
    float s = az.f(0.02f, 0.045f);
    f.metal.poligono({c + V2{0, -s * 2}, c + V2{s, 0}, c + V2{0, s * 2}, c + V2{-s, 0}});
  }
}

void espectro(Figura& f, Azar& az) {
  f.cabeza = {0, -0.88f};
  f.r_cabeza = 0.075f;
  std::vector<V2> p = {{-0.12f, -1.0f}, {0, -1.06f}, {0.12f, -1.0f}, {0.2f, -0.7f}, {0.26f, -0.4f}};
  for (int i = 0; i <= 8; ++i) {
    float t = float(i) / 8.f;
    float x = lerp(0.3f, -0.3f, t);
    // Odd points lie high (-0.27) and even ones low (-0.10), with a jitter of up to 0.03, which
    // tears the hem into strips.
    float y = -0.15f + ((i % 2) ? -0.12f : 0.05f) + az.f(-0.03f, 0.03f);
    p.push_back({x, y});
  }
  p.push_back({-0.26f, -0.4f});
  p.push_back({-0.2f, -0.7f});
  f.tela.poligono(p, 0.02f);
  // The opening of the hood is cut out of the cloth, so it has to come after the shroud's polygon;
  // unir() goes back to adding. The dark face below is 0.002 larger than the hole, so no gap shows
  // round its edge.
  f.tela.restar().elipse(f.cabeza + V2{0, 0.01f}, {0.05f, 0.06f}).unir();
  f.cuerpo.elipse(f.cabeza + V2{0, 0.01f}, {0.052f, 0.062f});
  ojos(f, f.cabeza + V2{0, 0.0f}, 0.012f, 0.045f);
  // Claws reaching out.
  for (float s : {-1.f, 1.f}) {
    V2 h{s * 0.2f, -0.72f};
    V2 m{s * 0.42f, -0.78f};
    f.cuerpo.capsula(h, m, 0.04f, 0.025f);
    // Three claws, 0.45 radians apart, around the outward direction: 0 for the +x hand and PI for
    // the other.
    for (int k = 0; k < 3; ++k)
      f.metal.capsula(m, m + polar((s > 0 ? 0.f : PI) + (float(k) - 1) * 0.45f, 0.09f), 0.008f, 0.002f);
  }
  f.emisivo.circulo({0, -0.55f}, 0.03f);
  f.destellos.push_back({{0, -0.55f}, 0.2f, 0, 0.8f});
}

void murcielago(Figura& f, Azar& az) {
  f.ancha = true;
  V2 c{0, -0.5f};
  f.cuerpo.elipse(c, {0.08f, 0.13f});
  f.cuerpo.circulo(c + V2{0, -0.15f}, 0.065f);
  // The head is recorded before the ears and eyes, which are placed from it.
  f.cabeza = c + V2{0, -0.15f};
  f.r_cabeza = 0.07f;
  for (float s : {-1.f, 1.f})
    f.cuerpo.poligono(
        {f.cabeza + V2{s * 0.02f, -0.04f}, f.cabeza + V2{s * 0.07f, -0.16f}, f.cabeza + V2{s * 0.07f, -0.02f}});
  ojos(f, f.cabeza, 0.012f, 0.05f);
  // Fully spread membrane wings. The last argument, 0, means no folding.
  alas(f, c + V2{0, -0.05f}, az.f(0.55f, 0.65f), az.f(0.15f, 0.35f), true, 0);
  f.cuerpo.capsula(c + V2{-0.03f, 0.1f}, c + V2{-0.05f, 0.2f}, 0.015f, 0.01f);
  f.cuerpo.capsula(c + V2{0.03f, 0.1f}, c + V2{0.05f, 0.2f}, 0.015f, 0.01f);
}

void kraken(Figura& f, Azar& az) {
  f.ancha = true;
  f.cabeza = {0.0f, -0.62f};
  f.r_cabeza = 0.15f;
  f.cuerpo.elipse({0, -0.74f}, {0.22f, 0.28f}, 0.05f);
  f.cuerpo.elipse({0, -0.47f}, {0.27f, 0.14f}, 0.05f);
  ojos(f, {0, -0.6f}, 0.028f, 0.17f);
  f.emisivo.arco({0, -0.52f}, 0.11f, 0.018f, 0.25f, PI - 0.25f);  // a wide grin
  for (int k = 0; k < 6; ++k) {
    float s = k < 3 ? -1.f : 1.f;
    int j = k % 3;
    // Three tentacles on each side. Before the random part, j = 0, 1, 2 reach 0.35, 0.5 and 0.65,
    // so the outer ones go further.
    float alcance = 0.35f + 0.15f * float(j) + az.f(0, 0.08f);
    V2 a{s * (0.1f + 0.05f * float(j)), -0.4f};
    // Heights are not in order: the ends lie at about -0.2, -0.8 and -0.7 for j = 0, 1 and 2, so
    // the middle tentacle rises highest and the set does not look like a comb.
    V2 d{s * (0.2f + alcance), -0.2f - (j == 1 ? 0.6f : 0.25f * float(j)) + az.f(-0.05f, 0.05f)};
    V2 b = a + V2{s * 0.12f, 0.28f};
    V2 c = d + V2{-s * 0.05f, 0.25f};
    // Leaves the body downwards and comes up to its end from below, which gives the S shape. It
    // finishes with radius 0.008, the one the curled tip starts with.
    tubo(f.cuerpo, a, b, c, d, 0.05f, 0.008f, 18, 0.008f);
    // The curled tip.
    tubo(f.cuerpo, d, d + V2{s * 0.06f, -0.04f}, d + V2{s * 0.02f, -0.1f}, d + V2{-s * 0.02f, -0.07f}, 0.008f, 0.003f,
         6);
  }
}

}  // namespace

// Picks the mould in order of precedence: a few cards by id, then by class, then by Ideal. It has
// its own generator seeded from the id, so the choice does not use up draws meant for the figure.
// Class and Ideal names must match exactly, accents included.
Molde molde_de(const Carta& c) {
  Azar az(c.id + "#molde");
  const std::string& k = c.clase;
  if (c.id == "gorak") return Molde::SIMIO;
  if (c.id == "marglotar") return Molde::KRAKEN;
  if (c.id == "bati") return Molde::MURCIELAGO;
  if (k == "Guerrero") return Molde::GUERRERO;
  if (k == "Sacerdote") return Molde::SACERDOTE;
  if (k == "Explorador") return Molde::EXPLORADOR;
  if (k == "Erudito") return Molde::ERUDITO;
  if (k == "Guardián") return Molde::GUARDIAN;
  if (k == "Pirata") return Molde::PIRATA;
  // A beast from the sea region becomes a kraken, and one from elsewhere a land animal.
  if (k == "Bestia") return region_de(c.lugar) == Region::MAR ? Molde::KRAKEN : Molde::BESTIA;
  // Adalids are kept out of the serpent mould, and for them the chance is not drawn.
  if (k == "Dragón") return (!c.es_adalid() && az.si(0.3f)) ? Molde::SERPIENTE : Molde::DRAGON;
  // Classless units: a spirit of the land by their Ideal.
  std::string i = c.ideales.empty() ? "" : c.ideales[0];
  if (i == "Armonía") return Molde::ARBOL;
  if (i == "Ambición") return az.si(0.5f) ? Molde::ESPECTRO : Molde::CRISTAL;
  // Also the end for units whose class matched none of the names above and whose first Ideal is
  // neither of these two.
  return Molde::CRISTAL;
}

// az is taken by value, so building a figure does not advance the caller's generator. The builders
// then share this copy by reference. A mould without a case would give back an empty figure, so a
// new one needs its case here.
Figura crear_figura(const Carta& c, Molde m, Azar az) {
  Figura f;
  switch (m) {
    case Molde::GUERRERO:
      guerrero(f, az, c.es_adalid());
      break;
    case Molde::SACERDOTE:
      sacerdote(f, az);
      break;
    case Molde::EXPLORADOR:
      explorador(f, az);
      break;
    case Molde::ERUDITO:
      erudito(f, az);
      break;
    case Molde::GUARDIAN:
      guardian(f, az);
      break;
    case Molde::PIRATA:
      pirata(f, az);
      break;
    case Molde::BESTIA:
      bestia(f, az);
      break;
    case Molde::SIMIO:
      simio(f, az);
      break;
    case Molde::DRAGON:
      // Front or side view is drawn from a separate generator seeded with the card's id, so it
      // stays the same for a card whatever az the caller passes. Adalids face the front without a
      // draw.
      if (c.es_adalid() || Azar(c.id + "#pose").si(0.6f))
        dragon_frente(f, az, c.es_adalid());
      else
        dragon(f, az, false);
      break;
    case Molde::SERPIENTE:
      serpiente(f, az);
      break;
    case Molde::ARBOL:
      arbol(f, az);
      break;
    case Molde::CRISTAL:
      cristal(f, az);
      break;
    case Molde::ESPECTRO:
      espectro(f, az);
      break;
    case Molde::MURCIELAGO:
      murcielago(f, az);
      break;
    case Molde::KRAKEN:
      kraken(f, az);
      break;
  }
  return f;
}

// Places a copy of a figure so that its origin, on the ground between the feet, lands on pie and
// one figure unit becomes alto. The source is not changed, so one figure can be placed several
// times.
Figura colocar(const Figura& f, V2 pie, float alto, bool espejo) {
  Figura r;
  // The mirror is about x = 0, so it must come before the move; afterwards it would also flip the
  // figure's position in the scene.
  auto t = [&](const Forma& x) {
    Forma y = x.escalada(alto);
    if (espejo) y = y.espejo_x(0);
    return y.movida(pie);
  };
  // The same three steps for single points, in the same order, so glints and head stay on the
  // shapes. For p = (0.2, -1), alto 0.5, mirrored, and pie (0.7, 0.9): (0.1, -0.5), then (-0.1,
  // -0.5), then (0.6, 0.4).
  auto tp = [&](V2 p) {
    p = p * alto;
    if (espejo) p.x = -p.x;
    return p + pie;
  };
  // r starts blank, so a layer or field added to Figura has to be carried over here as well, or
  // placed figures lose it.
  r.capa = t(f.capa);
  r.cuerpo = t(f.cuerpo);
  r.tela = t(f.tela);
  r.metal = t(f.metal);
  r.emisivo = t(f.emisivo);
  r.trazo = t(f.trazo);
  // Position and radius are scaled with the figure, while tone and strength are kept.
  for (Destello d : f.destellos) r.destellos.push_back({tp(d.p), d.r * alto, d.tono, d.fuerza});
  r.cabeza = tp(f.cabeza);
  r.r_cabeza = f.r_cabeza * alto;
  r.ancha = f.ancha;
  return r;
}

}  // namespace assetgen

/*
 * Builds silhouettes from a centre and a radius and shades them into 128-pixel icons. The glifo_
 * functions choose a drawing by its string key and return a Forma in pixel coordinates, y pointing
 * down, so a glyph can be painted flat here or handed to another painter. Nothing reaches a canvas
 * until pintar_glifo samples the finished Forma for distance and gradient. Within a Forma the
 * order of calls matters: a cut acts on the pieces already added, and the mode stays on until
 * unir() ends it.
 */
#include "iconos.h"

#include "catalogo.h"

namespace assetgen {

namespace {

// Maps glyph units to pixels: (0, 0) is the centre and 1 is one radius. With c = {64, 64} and r =
// 50, the point (0.5, -1) gives {89, 14}. Nothing is clamped, so a glyph may overshoot its radius
// a little.
V2 P(V2 c, float r, float x, float y) {
  return c + V2{x * r, y * r};
}

// Even vertices lie at r0 and odd ones at r1, half a point's angle apart: puntas = 5 gives ten
// vertices, 36 degrees from one to the next. With giro = -PI / 2 the first vertex, at r0, points
// straight up.
std::vector<V2> estrella(V2 c, float r0, float r1, int puntas, float giro) {
  std::vector<V2> v;
  for (int i = 0; i < puntas * 2; ++i) {
    float a = giro + PI * float(i) / float(puntas);
    v.push_back(c + polar(a, (i % 2) ? r1 : r0));
  }
  return v;
}

Forma engranaje(V2 c, float r) {
  Forma f;
  std::vector<V2> v;
  int dientes = 8;
  for (int i = 0; i < dientes * 4; ++i) {
    float a = 2 * PI * float(i) / float(dientes * 4) - PI / 2;
    // Four vertices make a tooth, two on the outer radius and two on 0.76 of it. The 32 vertices
    // are 11.25 degrees apart, so each flank slants across one such step.
    float rr = (i % 4 == 0 || i % 4 == 1) ? r : r * 0.76f;
    v.push_back(c + polar(a, rr));
  }
  f.poligono(v, r * 0.04f);
  // The hole has to follow the body, since a cut leaves later pieces alone. Ending with unir()
  // returns the shape ready for a caller to join more to it.
  f.restar().circulo(c, r * 0.34f).unir();
  return f;
}

Forma burbuja(V2 c, float r, bool izquierda) {
  Forma f;
  f.caja(c + V2{0, -r * 0.1f}, {r * 0.92f, r * 0.62f}, r * 0.35f);
  // s mirrors the tail: with izquierda true it is -1 and the tip falls at x = +0.7 r, with false
  // at -0.7 r.
  float s = izquierda ? -1.f : 1.f;
  // The tail's upper corners (0.4 and 0.45) lie above the box's lower edge (-0.1 + 0.62 = 0.52),
  // so the two overlap and no seam shows.
  f.poligono({P(c, r, -0.45f * s, 0.4f), P(c, r, -0.7f * s, 0.95f), P(c, r, -0.05f * s, 0.45f)});
  return f;
}

Forma torre_glifo(V2 c, float r) {
  Forma f;
  f.poligono({P(c, r, -0.45f, 0.9f), P(c, r, -0.35f, -0.45f), P(c, r, 0.35f, -0.45f), P(c, r, 0.45f, 0.9f)});
  for (int i = 0; i < 3; ++i) f.caja(P(c, r, -0.36f + 0.36f * float(i), -0.6f), {r * 0.11f, r * 0.16f});
  f.caja(P(c, r, 0, -0.52f), {r * 0.5f, r * 0.08f});
  // Door and window are both cut, because the mode set here holds until the unir() after the
  // window.
  f.restar().caja(P(c, r, 0, 0.62f), {r * 0.14f, r * 0.28f}, r * 0.13f);
  f.caja(P(c, r, 0, -0.1f), {r * 0.07f, r * 0.14f}, r * 0.05f).unir();
  return f;
}

Forma sobre_glifo(V2 c, float r) {
  Forma f;
  f.caja(c, {r * 0.62f, r * 0.9f}, r * 0.1f);
  // From here to unir() the flap band and the four-pointed star are taken out of the wrapper, not
  // drawn on it.
  f.restar();
  f.poligono({P(c, r, -0.62f, -0.62f), P(c, r, 0.62f, -0.62f), P(c, r, 0.62f, -0.52f), P(c, r, 0, -0.25f),
              P(c, r, -0.62f, -0.52f)});
  f.poligono(estrella(P(c, r, 0, 0.25f), r * 0.32f, r * 0.13f, 4, -PI / 2));
  f.unir();
  return f;
}

Forma carta_glifo(V2 c, float r, float giro) {
  Forma f;
  f.caja(c, {r * 0.42f, r * 0.6f}, r * 0.08f);
  // Turning about the card's own centre leaves c where it was, so callers can set position and
  // angle independently.
  return f.girada(giro, c);
}

Forma libro_glifo(V2 c, float r) {
  Forma f;
  f.poligono({P(c, r, -0.95f, -0.6f), P(c, r, -0.05f, -0.45f), P(c, r, -0.05f, 0.75f), P(c, r, -0.95f, 0.6f)},
             r * 0.04f);
  f.poligono({P(c, r, 0.95f, -0.6f), P(c, r, 0.05f, -0.45f), P(c, r, 0.05f, 0.75f), P(c, r, 0.95f, 0.6f)}, r * 0.04f);
  return f;
}

Forma busto(V2 c, float r) {
  Forma f;
  f.circulo(P(c, r, 0, -0.38f), r * 0.36f);
  f.poligono({P(c, r, -0.78f, 0.9f), P(c, r, -0.7f, 0.3f), P(c, r, -0.3f, 0.05f), P(c, r, 0.3f, 0.05f),
              P(c, r, 0.7f, 0.3f), P(c, r, 0.78f, 0.9f)},
             r * 0.12f);
  return f;
}

Forma espadas_cruzadas(V2 c, float r) {
  Forma f;
  for (float s : {-1.f, 1.f}) {
    V2 a = P(c, r, -0.75f * s, 0.75f), b = P(c, r, 0.7f * s, -0.75f);
    // d runs from pommel to tip and p is d turned by a quarter, so blade and guard widths stay
    // square to the sword at any slope.
    V2 d = norm(b - a), p{-d.y, d.x};
    // The guard sits 28 % of the way up: the grip runs from a to m, the blade from m to b.
    V2 m = lerp(a, b, 0.28f);
    f.poligono(
        {m + p * r * 0.09f, b - d * r * 0.2f + p * r * 0.08f, b, b - d * r * 0.2f - p * r * 0.08f, m - p * r * 0.09f});
    f.capsula(m + p * r * 0.28f, m - p * r * 0.28f, r * 0.065f, r * 0.065f);
    f.capsula(a, m, r * 0.06f, r * 0.06f);
    f.circulo(a, r * 0.1f);
  }
  return f;
}

}  // namespace

// A key that matches no branch gets the crown, without any error.
Forma glifo_ideal(const std::string& k, V2 c, float r) {
  Forma f;
  if (k == "impetu") {  // a flame
    f.poligono({P(c, r, 0.0f, -1.0f), P(c, r, 0.32f, -0.45f), P(c, r, 0.3f, -0.6f), P(c, r, 0.62f, -0.15f),
                P(c, r, 0.68f, 0.35f), P(c, r, 0.45f, 0.8f), P(c, r, 0.0f, 0.98f), P(c, r, -0.45f, 0.8f),
                P(c, r, -0.68f, 0.35f), P(c, r, -0.55f, -0.2f), P(c, r, -0.35f, 0.02f), P(c, r, -0.28f, -0.45f)},
               r * 0.12f);
    // The inner drop is the last piece, so the cutting mode is still on at return; call unir()
    // before adding anything after it.
    f.restar().poligono({P(c, r, 0.0f, 0.05f), P(c, r, 0.22f, 0.4f), P(c, r, 0.15f, 0.72f), P(c, r, 0.0f, 0.8f),
                         P(c, r, -0.15f, 0.72f), P(c, r, -0.22f, 0.4f)},
                        r * 0.08f);
  } else if (k == "sabiduria") {  // an eye of light
    f.poligono({P(c, r, -1.0f, 0.0f), P(c, r, -0.5f, -0.55f), P(c, r, 0.0f, -0.68f), P(c, r, 0.5f, -0.55f),
                P(c, r, 1.0f, 0.0f), P(c, r, 0.5f, 0.55f), P(c, r, 0.0f, 0.68f), P(c, r, -0.5f, 0.55f)},
               r * 0.12f);
    // The hole is cut before the pupil is joined. In the other order the 0.42 r hole would swallow
    // the 0.24 r pupil.
    f.restar().circulo(c, r * 0.42f).unir();
    f.circulo(c, r * 0.24f);
  } else if (k == "armonia") {  // a sprout of three leaves
    for (int i = -1; i <= 1; ++i) {
      // The middle leaf points straight up and the outer ones lean 0.95 radians, about 54 degrees,
      // to each side.
      float a = -PI / 2 + float(i) * 0.95f;
      V2 b = P(c, r, 0, 0.55f);
      V2 t = b + polar(a, r * (i == 0 ? 1.45f : 1.2f));
      V2 d = norm(t - b), p{-d.y, d.x};
      float w = r * 0.34f;
      f.poligono({b, lerp(b, t, 0.45f) + p * w, t, lerp(b, t, 0.45f) - p * w}, r * 0.1f);
    }
    f.capsula(P(c, r, 0, 0.5f), P(c, r, 0, 0.95f), r * 0.1f, r * 0.08f);
  } else if (k == "audacia") {  // a lightning bolt
    f.poligono({P(c, r, 0.2f, -1.0f), P(c, r, 0.6f, -1.0f), P(c, r, 0.15f, -0.15f), P(c, r, 0.55f, -0.15f),
                P(c, r, -0.3f, 1.0f), P(c, r, -0.05f, 0.15f), P(c, r, -0.5f, 0.15f)},
               r * 0.05f);
  } else {  // "ambicion": a crown
    f.poligono({P(c, r, -0.9f, 0.65f), P(c, r, -0.95f, -0.55f), P(c, r, -0.45f, -0.05f), P(c, r, 0.0f, -0.85f),
                P(c, r, 0.45f, -0.05f), P(c, r, 0.95f, -0.55f), P(c, r, 0.9f, 0.65f)},
               r * 0.07f);
    f.circulo(P(c, r, 0.0f, -0.92f), r * 0.14f);
    f.circulo(P(c, r, -0.95f, -0.62f), r * 0.12f);
    f.circulo(P(c, r, 0.95f, -0.62f), r * 0.12f);
    f.restar().caja(P(c, r, 0, 0.42f), {r * 0.95f, r * 0.05f}).unir();
  }
  return f;
}

// A name that matches no branch gets the shield.
Forma glifo_habilidad(const std::string& n, V2 c, float r) {
  Forma f;
  if (n == "veloz") {  // a winged arrow
    f.poligono({P(c, r, 1.0f, 0.0f), P(c, r, 0.35f, -0.45f), P(c, r, 0.38f, -0.15f), P(c, r, -0.5f, -0.12f),
                P(c, r, -0.5f, 0.12f), P(c, r, 0.38f, 0.15f), P(c, r, 0.35f, 0.45f)},
               r * 0.04f);
    for (int i = 0; i < 3; ++i) {
      float y = -0.62f + 0.62f * float(i);
      f.capsula(P(c, r, -0.55f, y), P(c, r, -0.98f, y - 0.12f), r * 0.1f, r * 0.05f);
    }
  } else if (n == "furia") {  // three claw slashes
    for (int i = 0; i < 3; ++i) {
      float x = -0.55f + 0.55f * float(i);
      f.capsula(P(c, r, x + 0.28f, -0.9f), P(c, r, x - 0.22f, 0.9f), r * 0.05f, r * 0.16f);
    }
  } else if (n == "dominante") {  // stacked chevrons rising
    for (int i = 0; i < 3; ++i) {
      float y = 0.55f - 0.55f * float(i);
      f.poligono({P(c, r, -0.9f, y + 0.3f), P(c, r, 0, y - 0.42f), P(c, r, 0.9f, y + 0.3f), P(c, r, 0.9f, y + 0.02f),
                  P(c, r, 0, y - 0.68f), P(c, r, -0.9f, y + 0.02f)},
                 r * 0.03f);
    }
  } else if (n == "desafio") {
    f = espadas_cruzadas(c, r);
  } else if (n == "sigilo") {  // a mask
    f.poligono({P(c, r, -1.0f, -0.35f), P(c, r, 0.0f, -0.5f), P(c, r, 1.0f, -0.35f), P(c, r, 0.85f, 0.2f),
                P(c, r, 0.35f, 0.45f), P(c, r, 0.0f, 0.15f), P(c, r, -0.35f, 0.45f), P(c, r, -0.85f, 0.2f)},
               r * 0.12f);
    f.restar()
        .elipse(P(c, r, -0.42f, -0.05f), {r * 0.2f, r * 0.12f})
        .elipse(P(c, r, 0.42f, -0.05f), {r * 0.2f, r * 0.12f})
        .unir();
  } else if (n == "letal") {  // a skull
    f.circulo(P(c, r, 0, -0.2f), r * 0.72f);
    f.caja(P(c, r, 0, 0.5f), {r * 0.42f, r * 0.32f}, r * 0.1f);
    // Eyes, nose and the three gaps between the teeth are all holes, so skull and jaw must already
    // be in place.
    f.restar();
    f.circulo(P(c, r, -0.3f, -0.15f), r * 0.2f).circulo(P(c, r, 0.3f, -0.15f), r * 0.2f);
    f.poligono({P(c, r, 0, 0.12f), P(c, r, -0.1f, 0.3f), P(c, r, 0.1f, 0.3f)});
    for (int i = -1; i <= 1; ++i) f.caja(P(c, r, float(i) * 0.2f, 0.72f), {r * 0.035f, r * 0.14f});
    f.unir();
  } else {  // "aguante": a shield
    f.poligono({P(c, r, 0, -1.0f), P(c, r, 0.85f, -0.7f), P(c, r, 0.75f, 0.2f), P(c, r, 0, 1.0f), P(c, r, -0.75f, 0.2f),
                P(c, r, -0.85f, -0.7f)},
               r * 0.1f);
    f.restar().poligono({P(c, r, 0, -0.72f), P(c, r, 0.58f, -0.5f), P(c, r, 0.5f, 0.12f), P(c, r, 0, 0.7f),
                         P(c, r, -0.5f, 0.12f), P(c, r, -0.58f, -0.5f)},
                        r * 0.08f);
    // unir() comes first because the bar stands in the hollow just cut; still in cutting mode it
    // would add nothing visible.
    f.unir().capsula(P(c, r, 0, -0.55f), P(c, r, 0, 0.5f), r * 0.1f, r * 0.1f);
  }
  return f;
}

Forma glifo_ui(const std::string& nombre, V2 c, float r) {
  // Drops a leading "glifo_" (six characters), so "glifo_salas" and "salas" give the same drawing.
  // rfind from position 0 tests the start of the name alone.
  std::string n = nombre.rfind("glifo_", 0) == 0 ? nombre.substr(6) : nombre;
  Forma f;
  if (n == "ajustes") return engranaje(c, r * 0.95f);
  if (n == "chat") return burbuja(c, r, true);
  if (n == "reacciones") {
    f = burbuja(c, r, false);
    f.restar().circulo(P(c, r, -0.32f, -0.25f), r * 0.12f).circulo(P(c, r, 0.32f, -0.25f), r * 0.12f);
    // Going from 0.35 to PI - 0.35 passes through PI / 2, which is downwards here, so the arc is a
    // smile. It is cut like the eyes, as restar() is still in force.
    f.arco(P(c, r, 0, -0.1f), r * 0.4f, r * 0.1f, 0.35f, PI - 0.35f).unir();
    return f;
  }
  if (n == "historial") {  // a clock over a scroll
    f.arco(c, r * 0.8f, r * 0.18f, 0, 2 * PI);
    f.capsula(c, P(c, r, 0, -0.5f), r * 0.09f, r * 0.08f);
    f.capsula(c, P(c, r, 0.38f, 0.12f), r * 0.09f, r * 0.08f);
    return f;
  }
  if (n == "clasificatoria") {  // a laurel around a star
    for (float s : {-1.f, 1.f})
      for (int i = 0; i < 5; ++i) {
        // PI / 2 is the bottom of the wreath. On each side the leaves climb from 0.5 to 0.5 + 4 *
        // 0.42 = 2.18 radians, about 125 degrees, which leaves the top open.
        float a = PI / 2 + s * (0.5f + 0.42f * float(i));
        V2 p = c + polar(a, r * 0.78f);
        f.elipse(p, {r * 0.13f, r * 0.13f});
      }
    f.poligono(estrella(c, r * 0.5f, r * 0.22f, 5, -PI / 2));
    return f;
  }
  if (n == "novedades") {  // a bright burst
    f.poligono(estrella(c, r, r * 0.42f, 8, -PI / 2));
    f.restar().circulo(c, r * 0.2f).unir();
    return f;
  }
  if (n == "sobres") return sobre_glifo(c, r);
  if (n == "torres") return torre_glifo(c, r);
  if (n == "salas") {  // an arched gate
    f.caja(P(c, r, 0, 0.2f), {r * 0.85f, r * 0.75f}, r * 0.05f);
    f.circulo(P(c, r, 0, -0.55f), r * 0.85f);
    f.restar().caja(P(c, r, 0, 0.35f), {r * 0.42f, r * 0.6f}).circulo(P(c, r, 0, -0.25f), r * 0.42f).unir();
    return f;
  }
  if (n == "discord") {  // the community: two speech bubbles
    f.agregar(burbuja(P(c, r, -0.22f, -0.15f), r * 0.72f, true));
    f.agregar(burbuja(P(c, r, 0.28f, 0.3f), r * 0.6f, false));
    return f;
  }
  if (n == "web") {  // a globe
    f.arco(c, r * 0.85f, r * 0.14f, 0, 2 * PI);
    f.capsula(P(c, r, -0.85f, 0), P(c, r, 0.85f, 0), r * 0.07f, r * 0.07f);
    f.capsula(P(c, r, 0, -0.85f), P(c, r, 0, 0.85f), r * 0.07f, r * 0.07f);
    // The meridians belong to circles centred 0.9 r to the side with radius 1.2 r, so they cross
    // the equator 0.3 r beyond the centre. At 0.78 radians they reach y = 1.2 * sin(0.78) = 0.84
    // r, where they meet the outer ring.
    f.arco(P(c, r, 0.9f, 0), r * 1.2f, r * 0.07f, PI - 0.78f, PI + 0.78f);
    f.arco(P(c, r, -0.9f, 0), r * 1.2f, r * 0.07f, -0.78f, 0.78f);
    return f;
  }
  if (n == "tutorial") {  // a scholar's cap
    f.poligono({P(c, r, -1.0f, -0.2f), P(c, r, 0, -0.7f), P(c, r, 1.0f, -0.2f), P(c, r, 0, 0.3f)}, r * 0.04f);
    f.poligono({P(c, r, -0.55f, 0.05f), P(c, r, 0.55f, 0.05f), P(c, r, 0.5f, 0.6f), P(c, r, -0.5f, 0.6f)}, r * 0.1f);
    f.capsula(P(c, r, 0.75f, -0.1f), P(c, r, 0.8f, 0.6f), r * 0.05f, r * 0.05f);
    f.circulo(P(c, r, 0.8f, 0.65f), r * 0.11f);
    return f;
  }
  if (n == "manual") return libro_glifo(c, r);
  if (n == "perfil") return busto(c, r);
  if (n == "coleccion") {
    // Three cards fanned from a common corner, the gaps between them cut out.
    for (int i = -1; i <= 1; ++i) {
      Forma k = carta_glifo(P(c, r, float(i) * 0.42f, 0.12f + std::fabs(float(i)) * 0.1f), r * 0.95f, float(i) * 0.38f);
      // A larger copy of the new card is cut from the earlier ones before the card is joined, or
      // the three would merge into one blob. The gap at its long sides is 0.42 * (1.1 - 0.95) =
      // 0.063 r. The first card has nothing under it to cut.
      if (i > -1) {
        f.restar();
        f.agregar(
            carta_glifo(P(c, r, float(i) * 0.42f, 0.12f + std::fabs(float(i)) * 0.1f), r * 1.1f, float(i) * 0.38f));
        f.unir();
      }
      f.agregar(k);
    }
    return f;
  }
  if (n == "mazos") {
    for (int i = 0; i < 3; ++i)
      f.caja(P(c, r, 0.1f * float(i) - 0.1f, -0.12f * float(i) + 0.1f), {r * 0.45f, r * 0.65f}, r * 0.08f);
    return f;
  }
  if (n == "misiones") {  // a banner with a tick
    f.poligono(
        {P(c, r, -0.7f, -0.85f), P(c, r, 0.7f, -0.85f), P(c, r, 0.7f, 0.9f), P(c, r, 0, 0.5f), P(c, r, -0.7f, 0.9f)},
        r * 0.06f);
    f.restar();
    f.capsula(P(c, r, -0.35f, -0.15f), P(c, r, -0.08f, 0.12f), r * 0.1f, r * 0.1f);
    f.capsula(P(c, r, -0.08f, 0.12f), P(c, r, 0.4f, -0.42f), r * 0.1f, r * 0.1f);
    f.unir();
    return f;
  }
  // Anything else: a plain diamond, so that a name without a drawing still gets an icon.
  f.poligono({P(c, r, 0, -1), P(c, r, 0.78f, 0), P(c, r, 0, 1), P(c, r, -0.78f, 0)});
  return f;
}

void pintar_glifo(Lienzo& l, const Forma& f, Col color, Col claro, float contorno) {
  Caja b = f.limite().crecer(contorno + 3);
  float y0 = b.y0, y1 = b.y1;
  if (contorno > 0) {
    Lienzo sombra(l.w(), l.h());
    // Distances are negative inside, so subtracting contorno moves the edge outwards by that many
    // pixels. The canvas is full size, which lets the blur spread past b.
    sombra.pintar(b, [&](V2 p) { return Col(0.02f, 0.02f, 0.05f, cob(f.d(p) - contorno)); });
    sombra.desenfocar(contorno * 0.5f);
    l.componer(sombra, 0, 0, 0.9f);
  }
  l.pintar(b, [&](V2 p) {
    V2 g;
    float d = f.d_grad(p, g);
    if (d > 1.5f) return Col(0, 0, 0, 0);
    float t = clamp01((p.y - y0) / std::max(1.f, y1 - y0));
    Col col = mezcla(claro, color, t);
    // A bright rim on top-facing edges.
    float borde = clamp01(1 + d / 2.f) * std::max(0.f, -g.y);
    col = mezcla(col, Col(1, 1, 1), borde * 0.35f);
    return col.con_a(cob(d));
  });
}

void icono_ideal(Salida& s, const std::string& ruta, const std::string& clave) {
  const int N = 128;
  Lienzo l(N, N);
  const Ideal* id = nullptr;
  for (const Ideal& i : IDEALES())
    if (i.clave == clave) id = &i;
  // White-based so that callers can tint it; a faint cool shade keeps the shape readable.
  (void)id;
  // Centred at y = 66 with radius 52, the glyph spans nominally 14 to 118, leaving room for the
  // outline and its blur.
  pintar_glifo(l, glifo_ideal(clave, {64, 66}, 52), Col(0.86f, 0.88f, 0.92f), Col(1, 1, 1), 4);
  s.imagen(ruta, l);
}

void icono_habilidad(Salida& s, const std::string& ruta, const std::string& nombre) {
  const int N = 128;
  Lienzo l(N, N);
  pintar_glifo(l, glifo_habilidad(nombre, {64, 64}, 54), Col(0.88f, 0.9f, 0.94f), Col(1, 1, 1), 4);
  s.imagen(ruta, l);
}

void icono_ui(Salida& s, const std::string& ruta, const std::string& nombre) {
  const int N = 128;
  Lienzo l(N, N);
  // Hub and interface glyphs carry their gold in the file, unlike the near-white ability icons.
  pintar_glifo(l, glifo_ui(nombre, {64, 64}, 52), paleta::ORO, aclarar(paleta::ORO, 0.55f), 4);
  s.imagen(ruta, l);
}

}  // namespace assetgen

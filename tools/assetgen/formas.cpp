/*
 * Builds shapes from an ordered list of signed distance pieces (negative inside) and answers how
 * far a point lies from the outline. The builder methods append a piece carrying the operation
 * currently in force and store its bounding box, which `d` uses to skip pieces too far away to
 * matter. `d` folds the list from first to last, so a removing or cutting piece acts only on what
 * was added before it. Transforms return a changed copy and must recompute the boxes, or `d` would
 * skip pieces by their old position.
 */
#include "formas.h"

namespace assetgen {

float sd_capsula(V2 p, V2 a, V2 b, float r1, float r2) {
  V2 ba = b - a;
  float l2 = dot(ba, ba);
  // The ends nearly coincide, so the larger circle stands for the whole piece and the division by
  // `l2` is avoided.
  if (l2 < 1e-8f) return len(p - a) - std::max(r1, r2);
  float rr = r1 - r2;
  float a2 = l2 - rr * rr;
  float il2 = 1.f / l2;
  V2 pa = p - a;
  float y = dot(pa, ba);
  float z = y - l2;
  // Cross products scaled by `l2` put off the square roots; `il2` undoes the scale. With a=(0,0),
  // b=(2,0), both radii 1 and p=(1,3), `x2` is 144 and the last return gives 12/4 - 1 = 2.
  V2 xv = pa * l2 - ba * y;
  float x2 = dot(xv, xv);
  float y2 = y * y * l2;
  float z2 = z * z * l2;
  float k = (rr > 0 ? 1.f : (rr < 0 ? -1.f : 0.f)) * rr * rr * x2;
  if ((z > 0 ? 1.f : -1.f) * a2 * z2 > k) return std::sqrt(x2 + z2) * il2 - r2;
  if ((y > 0 ? 1.f : -1.f) * a2 * y2 < k) return std::sqrt(x2 + y2) * il2 - r1;
  return (std::sqrt(x2 * a2 * il2) + y * rr) * il2 - r1;
}

// An approximation, exact at the outline. Both radii must be non-zero, and the centre is handled
// apart because `k1` vanishes there.
float sd_elipse(V2 p, V2 c, V2 r) {
  V2 q = p - c;
  float k0 = len(V2{q.x / r.x, q.y / r.y});
  float k1 = len(V2{q.x / (r.x * r.x), q.y / (r.y * r.y)});
  if (k1 < 1e-8f) return -std::min(r.x, r.y);
  return k0 * (k0 - 1.f) / k1;
}

float sd_poligono(V2 p, const std::vector<V2>& v) {
  std::size_t n = v.size();
  if (n < 3) return 1e9f;
  float d = dot(p - v[0], p - v[0]);
  float s = 1;
  for (std::size_t i = 0, j = n - 1; i < n; j = i, ++i) {
    V2 e = v[j] - v[i];
    V2 w = p - v[i];
    float ee = dot(e, e);
    // A repeated vertex gives an edge of zero length, measured as a point.
    V2 b = w - e * (ee > 0 ? clamp01(dot(w, e) / ee) : 0.f);
    d = std::min(d, dot(b, b));
    bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
    // Each edge crossed by a horizontal ray from `p` flips the sign, so either winding works. `d`
    // stays squared until the return.
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

float sd_triangulo(V2 p, V2 a, V2 b, V2 c) {
  return sd_poligono(p, {a, b, c});
}

float sd_arco(V2 p, V2 c, float r, float t, float a0, float a1) {
  V2 q = p - c;
  float ang = std::atan2(q.y, q.x);
  float span = a1 - a0;
  float rel = ang - a0;
  // Wraps the angle into one turn from `a0`, so arcs may cross the atan2 seam: from 3 to 4, a
  // point at -2.78 gives 0.5 and falls within the span. `a1` must not be below `a0`.
  rel -= 2 * PI * std::floor(rel / (2 * PI));
  if (rel <= span) return std::fabs(len(q) - r) - t / 2;
  V2 e0 = c + polar(a0, r), e1 = c + polar(a1, r);
  return std::min(len(p - e0), len(p - e1)) - t / 2;
}

namespace {
float d_caja_limite(V2 p, const Caja& c) {
  float dx = std::max({c.x0 - p.x, 0.f, p.x - c.x1});
  float dy = std::max({c.y0 - p.y, 0.f, p.y - c.y1});
  return std::sqrt(dx * dx + dy * dy);
}
Caja limite_puntos(const std::vector<V2>& v, float m) {
  Caja c{1e9f, 1e9f, -1e9f, -1e9f};
  for (V2 p : v) c = {std::min(c.x0, p.x), std::min(c.y0, p.y), std::max(c.x1, p.x), std::max(c.y1, p.y)};
  return c.crecer(m);
}
float eval(const Pieza& k, V2 p) {
  switch (k.tipo) {
    case Pieza::CIRCULO:
      return sd_circulo(p, k.a, k.r1);
    case Pieza::CAPSULA:
      return sd_capsula(p, k.a, k.b, k.r1, k.r2);
    case Pieza::CAJA:
      return sd_caja(p, k.a, k.b, k.r1);
    case Pieza::ELIPSE:
      return sd_elipse(p, k.a, k.b);
    case Pieza::POLIGONO:
      return sd_poligono(p, k.puntos);
    case Pieza::ARCO:
      return sd_arco(p, k.a, k.r1, k.r2, k.b.x, k.b.y);
  }
  return 1e9f;
}
// Needs every field of the piece set, `suave` included, so callers run it last.
void calcular_limite(Pieza& k) {
  switch (k.tipo) {
    case Pieza::CIRCULO:
      k.limite = Caja(k.a.x, k.a.y, k.a.x, k.a.y).crecer(k.r1);
      break;
    case Pieza::CAPSULA:
      k.limite = limite_puntos({k.a, k.b}, std::max(k.r1, k.r2));
      break;
    case Pieza::CAJA:
      k.limite = Caja(k.a.x - k.b.x, k.a.y - k.b.y, k.a.x + k.b.x, k.a.y + k.b.y);
      break;
    case Pieza::ELIPSE:
      k.limite = Caja(k.a.x - k.b.x, k.a.y - k.b.y, k.a.x + k.b.x, k.a.y + k.b.y);
      break;
    case Pieza::POLIGONO:
      k.limite = limite_puntos(k.puntos, 0);
      break;
    case Pieza::ARCO:
      k.limite = Caja(k.a.x, k.a.y, k.a.x, k.a.y).crecer(k.r1 + k.r2);
      break;
  }
  k.limite = k.limite.crecer(k.suave);
}
std::vector<V2> elipse_puntos(V2 c, V2 r) {
  std::vector<V2> v;
  for (int i = 0; i < 28; ++i) {
    float a = 2 * PI * float(i) / 28.f;
    v.push_back(c + V2{std::cos(a) * r.x, std::sin(a) * r.y});
  }
  return v;
}
}  // namespace

// The reference points into `piezas_` and lasts only until the next piece is added.
Pieza& Forma::nueva(Pieza::Tipo t) {
  piezas_.push_back({});
  Pieza& k = piezas_.back();
  k.tipo = t;
  k.op = op_;
  return k;
}

Forma& Forma::circulo(V2 c, float r, float suave) {
  Pieza& k = nueva(Pieza::CIRCULO);
  k.a = c, k.r1 = r, k.suave = suave;
  calcular_limite(k);
  return *this;
}
Forma& Forma::capsula(V2 a, V2 b, float ra, float rb, float suave) {
  Pieza& k = nueva(Pieza::CAPSULA);
  k.a = a, k.b = b, k.r1 = ra, k.r2 = rb, k.suave = suave;
  calcular_limite(k);
  return *this;
}
Forma& Forma::caja(V2 c, V2 medio, float radio, float suave) {
  Pieza& k = nueva(Pieza::CAJA);
  k.a = c, k.b = medio, k.r1 = radio, k.suave = suave;
  calcular_limite(k);
  return *this;
}
Forma& Forma::elipse(V2 c, V2 radios, float suave) {
  Pieza& k = nueva(Pieza::ELIPSE);
  k.a = c, k.b = radios, k.suave = suave;
  calcular_limite(k);
  return *this;
}
Forma& Forma::poligono(std::vector<V2> puntos, float suave) {
  Pieza& k = nueva(Pieza::POLIGONO);
  k.puntos = std::move(puntos), k.suave = suave;
  calcular_limite(k);
  return *this;
}
Forma& Forma::arco(V2 c, float r, float grosor, float a0, float a1, float suave) {
  Pieza& k = nueva(Pieza::ARCO);
  k.a = c, k.r1 = r, k.r2 = grosor, k.b = {a0, a1}, k.suave = suave;
  calcular_limite(k);
  return *this;
}
Forma& Forma::restar() {
  op_ = Pieza::RESTAR;
  return *this;
}
Forma& Forma::cortar() {
  op_ = Pieza::CORTAR;
  return *this;
}
Forma& Forma::unir() {
  op_ = Pieza::UNIR;
  return *this;
}
// Copied pieces act on everything already in this shape, so a removing piece of `o` also carves
// the earlier pieces here.
Forma& Forma::agregar(const Forma& o) {
  // In a removing or cutting stretch, the other shape's joined pieces take that operation.
  for (const Pieza& k : o.piezas_) {
    piezas_.push_back(k);
    if (op_ != Pieza::UNIR && k.op == Pieza::UNIR) piezas_.back().op = op_;
  }
  return *this;
}

float Forma::d(V2 p) const {
  float d = 1e9f;
  for (const Pieza& k : piezas_) {
    switch (k.op) {
      case Pieza::UNIR: {
        // The box is never farther than the piece, so beyond `d` plus the blend width it cannot
        // lower the result.
        if (d < 1e8f && d_caja_limite(p, k.limite) > d + k.suave) continue;
        d = union_suave(d, eval(k, p), k.suave);
        break;
      }
      case Pieza::RESTAR: {
        // With d=-3 and a sharp piece whose box is 5 away, max(-3, -5) is still -3. Points already
        // outside by more than the blend are skipped too: they stay outside, though their distance
        // may come out short.
        if (d_caja_limite(p, k.limite) >= -d + k.suave) continue;
        float e = eval(k, p);
        d = k.suave > 0 ? -union_suave(-d, e, k.suave) : std::max(d, -e);
        break;
      }
      case Pieza::CORTAR:
        // No box test here: being far from a cutting piece is exactly what pushes the point
        // outside.
        d = std::max(d, eval(k, p));
        break;
    }
  }
  return d;
}

float Forma::d_grad(V2 p, V2& g) const {
  // The step is in the shape's own units, so it suits shapes scaled to pixels; on a figure of
  // height 1 it would span most of the body.
  const float e = 0.75f;
  float c = d(p);
  g = norm(V2{d(p + V2{e, 0}) - c, d(p + V2{0, e}) - c});
  return c;
}

// Removing and cutting pieces cannot enlarge the shape, so they are ignored. Without joined pieces
// the box comes back inverted, with x0 above x1.
Caja Forma::limite() const {
  Caja c{1e9f, 1e9f, -1e9f, -1e9f};
  for (const Pieza& k : piezas_)
    if (k.op == Pieza::UNIR)
      c = {std::min(c.x0, k.limite.x0), std::min(c.y0, k.limite.y0), std::max(c.x1, k.limite.x1),
           std::max(c.y1, k.limite.y1)};
  return c;
}

Forma Forma::movida(V2 dd) const {
  Forma f = *this;
  for (Pieza& k : f.piezas_) {
    k.a = k.a + dd;
    // Only a capsule keeps a second point in `b`; elsewhere it holds half sizes, radii or angles,
    // which do not move.
    if (k.tipo == Pieza::CAPSULA) k.b = k.b + dd;
    for (V2& p : k.puntos) p = p + dd;
    calcular_limite(k);
  }
  return f;
}

// Scales about the origin, so feet placed there stay put. `s` must be positive.
Forma Forma::escalada(float s) const {
  Forma f = *this;
  for (Pieza& k : f.piezas_) {
    k.a = k.a * s;
    if (k.tipo != Pieza::ARCO) k.b = k.b * s;
    k.r1 *= s;
    k.r2 *= s;
    k.suave *= s;
    for (V2& p : k.puntos) p = p * s;
    calcular_limite(k);
  }
  return f;
}

Forma Forma::espejo_x(float eje) const {
  Forma f = *this;
  auto m = [&](V2 p) { return V2{2 * eje - p.x, p.y}; };
  for (Pieza& k : f.piezas_) {
    k.a = m(k.a);
    if (k.tipo == Pieza::CAPSULA) k.b = m(k.b);
    // Mirroring turns an angle t into PI - t, and swapping the ends keeps the first one smaller: 0
    // to 1 becomes 2.14 to 3.14.
    if (k.tipo == Pieza::ARCO) k.b = {PI - k.b.y, PI - k.b.x};
    for (V2& p : k.puntos) p = m(p);
    std::reverse(k.puntos.begin(), k.puntos.end());
    calcular_limite(k);
  }
  return f;
}

Forma Forma::girada(float ang, V2 c) const {
  Forma f = *this;
  auto g = [&](V2 p) { return c + rot(p - c, ang); };
  for (Pieza& k : f.piezas_) {
    // Boxes and ellipses are stored along the axes and cannot hold a turn, so they become polygons
    // first, with points the loop below then rotates.
    if (k.tipo == Pieza::CAJA) {
      std::vector<V2> v = {k.a + V2{-k.b.x, -k.b.y}, k.a + V2{k.b.x, -k.b.y}, k.a + V2{k.b.x, k.b.y},
                           k.a + V2{-k.b.x, k.b.y}};
      k.tipo = Pieza::POLIGONO;
      k.puntos = v;
      k.suave += k.r1;
    } else if (k.tipo == Pieza::ELIPSE) {
      k.tipo = Pieza::POLIGONO;
      k.puntos = elipse_puntos(k.a, k.b);
    }
    k.a = g(k.a);
    if (k.tipo == Pieza::CAPSULA) k.b = g(k.b);
    if (k.tipo == Pieza::ARCO) k.b = {k.b.x + ang, k.b.y + ang};
    for (V2& p : k.puntos) p = g(p);
    calcular_limite(k);
  }
  return f;
}

}  // namespace assetgen

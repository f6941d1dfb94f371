#include "platform/gfx/draw_list.h"

#include <array>
#include <cmath>
#include <map>
#include <numbers>

#include "platform/gfx/font.h"
#include "platform/gfx/hasher.h"

namespace platform::gfx {

namespace {
constexpr float PI = std::numbers::pi_v<float>;

Vec2 normalized(Vec2 v) {
  float l = std::sqrt(v.x * v.x + v.y * v.y);
  return l > 0 ? v / l : Vec2(0, 0);
}
Vec2 perp(Vec2 v) {
  return {-v.y, v.x};
}
float cross(Vec2 a, Vec2 b) {
  return a.x * b.y - a.y * b.x;
}

float signed_area(std::span<const Vec2> p) {
  float a = 0;
  for (std::size_t i = 0; i < p.size(); ++i) a += cross(p[i], p[(i + 1) % p.size()]);
  return a * 0.5f;
}

bool is_convex(std::span<const Vec2> p) {
  if (p.size() < 4) return true;
  int sign = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    float c = cross(p[(i + 1) % p.size()] - p[i], p[(i + 2) % p.size()] - p[(i + 1) % p.size()]);
    if (std::abs(c) < 1e-6f) continue;
    int s = c > 0 ? 1 : -1;
    if (sign && s != sign) return false;
    sign = s;
  }
  return true;
}

// Ear clipping; returns index triples into p.
std::vector<std::uint32_t> triangulate(std::span<const Vec2> p) {
  std::vector<std::uint32_t> out;
  std::size_t n = p.size();
  if (n < 3) return out;
  std::vector<std::uint32_t> v(n);
  bool ccw = signed_area(p) > 0;
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint32_t>(ccw ? i : n - 1 - i);
  auto inside = [&](Vec2 a, Vec2 b, Vec2 c, Vec2 q) {
    return cross(b - a, q - a) >= 0 && cross(c - b, q - b) >= 0 && cross(a - c, q - c) >= 0;
  };
  std::size_t guard = 0;
  while (v.size() > 3 && guard++ < n * n) {
    bool clipped = false;
    for (std::size_t i = 0; i < v.size(); ++i) {
      std::uint32_t a = v[(i + v.size() - 1) % v.size()], b = v[i], c = v[(i + 1) % v.size()];
      if (cross(p[b] - p[a], p[c] - p[b]) <= 0) continue;
      bool ear = true;
      for (std::uint32_t k : v)
        if (k != a && k != b && k != c && inside(p[a], p[b], p[c], p[k])) {
          ear = false;
          break;
        }
      if (!ear) continue;
      out.insert(out.end(), {a, b, c});
      v.erase(v.begin() + static_cast<long>(i));
      clipped = true;
      break;
    }
    if (!clipped) break;  // degenerate input: fan the rest
  }
  for (std::size_t i = 1; i + 1 < v.size(); ++i) out.insert(out.end(), {v[0], v[i], v[i + 1]});
  return out;
}

// The picture of a box on an atlas page, in target pixels from the box's top-left corner (x right, y
// down): texel (i, j) is centred on (o + i + 0.5, o + j + 0.5). Of the whole box when `whole`; of
// its top-left corner otherwise, where past the arc column `straight` (and row) is the profile of
// the straight edges: fringe, border, fill.
struct BoxPicture {
  TexturePtr page;
  int x = 0, y = 0;  // its first texel on the page
  int o = 0, straight = 0;
  bool whole = false;
};

// For radius r, border b and feather f, the arcs drawn as `det` chords: inside them, the fill where
// the border's inner chords (of the arc of radius r - b on the same centre) hold the pixel's centre
// and the edge colour elsewhere; outside, the rim's colour fading to nothing over f pixels. The
// colours the rings of a box give a pixel's centre. A `centred` feather (a borderless box's) fades
// from f / 2 inside the chords to f / 2 outside them. A box of size w x h is pictured whole when it
// is small and there is room in the pictures' share of the atlas; its corner otherwise.
const BoxPicture* box_picture(float w, float h, float r, float b, float f, int det, bool centred, const Color* fill,
                              const Color& edge, const Color& rim, float shadow, const Color& shade) {
  using Key = std::array<float, 24>;
  static std::map<Key, std::optional<BoxPicture>> pictures;
  static long whole_texels = 0;  // what the whole boxes take of the atlas, for good
  constexpr long WHOLE_MAX = 6000, WHOLE_ALL = 256 * 1024;
  const int o = static_cast<int>(std::floor(-std::max(f, shadow))) - 1;
  const long nw = static_cast<long>(w) - 2 * o, nh = static_cast<long>(h) - 2 * o;
  const bool whole = nw * nh <= WHOLE_MAX && whole_texels + nw * nh <= WHOLE_ALL;
  if (!whole) w = h = 0;
  Key k{w, h, r, b, f, static_cast<float>(det), centred ? 1.f : 0.f, fill ? fill->r : -1.f, fill ? fill->g : -1.f,
        fill ? fill->b : -1.f, fill ? fill->a : -1.f, edge.r, edge.g, edge.b, edge.a, rim.r, rim.g, rim.b, rim.a,
        shadow, shade.r, shade.g, shade.b, shade.a};
  if (auto it = pictures.find(k); it != pictures.end()) return it->second ? &*it->second : nullptr;
  // A bounded number of them: past that, boxes keep their rings.
  if (pictures.size() >= 2048) return nullptr;
  std::optional<BoxPicture>& slot = pictures[k];
  BoxPicture cp;
  cp.o = o;
  cp.whole = whole;
  cp.straight = static_cast<int>(std::ceil(r - static_cast<float>(cp.o) - 0.5f));
  const int nx = whole ? static_cast<int>(nw) : cp.straight + 2, ny = whole ? static_cast<int>(nh) : nx;
  if (!atlas_room(nx, ny, cp.page, cp.x, cp.y)) return nullptr;
  Image* img = cp.page->mutable_image();
  if (!img) return nullptr;
  if (whole) whole_texels += nw * nh;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      float px = static_cast<float>(cp.o + i) + 0.5f, py = static_cast<float>(cp.o + j) + 0.5f;
      if (whole) px = std::min(px, w - px), py = std::min(py, h - py);  // as at the nearest corner
      // How far inside the outer edge (negative outside), and the border and feather measured the
      // same way: across a chord, its rings are narrower by the cosine of its half angle.
      float d = std::min(px, py), bb = b, ff = f, ss = shadow;
      if (px < r && py < r) {
        float qx = r - px, qy = r - py;
        float step = (PI * 0.5f) / static_cast<float>(det);
        int seg = std::min(det - 1, static_cast<int>(std::atan2(qy, qx) / step));
        float mid = (static_cast<float>(seg) + 0.5f) * step, half = std::cos(step * 0.5f);
        d = r * half - (qx * std::cos(mid) + qy * std::sin(mid));
        bb = b * half;
        ff = f * half;
        ss = shadow * half;
      }
      float cover = d >= 0 ? 1.f : 0.f;
      if (centred && f > 0)
        cover = std::clamp(0.5f + d / f, 0.f, 1.f);
      else if (d < 0 && ff > 0)
        cover = std::clamp(1.f + d / ff, 0.f, 1.f);
      Color c = d < 0 ? rim : d < bb ? edge : fill ? *fill : edge.with_alpha(0);
      c.a *= cover;
      if (d < 0 && ss > 0) {
        // Over the shadow, which fades from its colour at the edge to nothing `shadow` beyond.
        float sa = shade.a * std::clamp(1.f + d / ss, 0.f, 1.f) * (1.f - c.a), a = c.a + sa;
        if (a > 0)
          c = Color((c.r * c.a + shade.r * sa) / a, (c.g * c.a + shade.g * sa) / a, (c.b * c.a + shade.b * sa) / a, a);
      }
      img->set_pixel(cp.x + i, cp.y + j, c);
    }
  cp.page->mark_grown(cp.y, cp.y + ny);
  slot = cp;
  return &*slot;
}

bool in_unit_range(const Color& c) {
  return c.r >= 0 && c.r <= 1 && c.g >= 0 && c.g <= 1 && c.b >= 0 && c.b <= 1 && c.a >= 0 && c.a <= 1;
}
}  // namespace

void DrawList::clear() {
  mod_read_ = false;
  tint_ = saved_tint_ = Color();
  tinted_ = saved_tinted_ = false;
  verts_.clear();
  idx_.clear();
  cmds_.clear();
  marks_.clear();
  known_.clear();
  xf_.assign(1, Transform2D{});
  clip_.assign(1, std::nullopt);
  mod_.assign(1, Color());
  mat_.assign(1, nullptr);
  blend_.assign(1, BlendMode::Normal);
}

void DrawList::push_transform(const Transform2D& t) {
  mark();
  xf_.push_back(xf_.back() * t);
}
void DrawList::pop_transform() {
  mark();
  if (xf_.size() > 1) xf_.pop_back();
}
void DrawList::push_clip(const Rect& r) {
  const Transform2D& t = xf_.back();
  Vec2 c[4] = {t.apply(r.pos), t.apply({r.right(), r.top()}), t.apply(r.end()), t.apply({r.left(), r.bottom()})};
  Vec2 lo = c[0], hi = c[0];
  for (auto& p : c) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  Rect box{lo, hi - lo};
  if (clip_.back()) box = clip_.back()->intersection(box);
  clip_.push_back(box);
}
void DrawList::pop_clip() {
  if (clip_.size() > 1) clip_.pop_back();
}
void DrawList::push_modulate(const Color& c) {
  mod_.push_back(mod_.back() * c);
}
void DrawList::pop_modulate() {
  if (mod_.size() > 1) mod_.pop_back();
}
void DrawList::push_tint(const Color& c) {
  saved_tint_ = tint_, saved_tinted_ = tinted_;
  tint_ = c;
  tinted_ = c != Color();
  mod_.push_back(Color());
}
void DrawList::pop_tint() {
  pop_modulate();
  tint_ = saved_tint_, tinted_ = saved_tinted_;
}
void DrawList::push_material(MaterialPtr m) {
  mat_.push_back(std::move(m));
}
void DrawList::pop_material() {
  if (mat_.size() > 1) mat_.pop_back();
}
void DrawList::push_blend(BlendMode b) {
  blend_.push_back(b);
}
void DrawList::pop_blend() {
  if (blend_.size() > 1) blend_.pop_back();
}

std::uint32_t DrawList::begin_shape(const TexturePtr& tex_in) {
  const MaterialPtr& mat = mat_.back();
  const TexturePtr& tex = tex_in ? tex_in : (mat ? white_texture() : solid_texture());
  solid_shape_ = !tex_in && !mat;
  BlendMode blend = (mat && mat->blend != BlendMode::Normal) ? mat->blend : blend_.back();
  const auto& clip = clip_.back();
  if (!continues_batch(tex, mat, blend, clip)) {
    DrawCmd c;
    c.first_index = static_cast<std::uint32_t>(idx_.size());
    c.texture = tex;
    c.material = mat;
    c.blend = blend;
    c.clip = clip;
    cmds_.push_back(std::move(c));
  }
  return static_cast<std::uint32_t>(verts_.size());
}

void DrawList::emit_vertex(Vec2 local, Vec2 uv, const Color& c) {
  // Plain colour (the solid page, no material): a uv the default shader reads as "no texture".
  if (solid_shape_) uv = SOLID_UV;
  Vertex v = Vertex::make(xf_.back().apply(local), uv, c * mod_.back());
  if (tinted_) v = Vertex::make(v.pos, v.uv, v.get_color() * tint_);
  verts_.push_back(v);
}

void DrawList::emit_triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  idx_.push_back(a);
  idx_.push_back(b);
  idx_.push_back(c);
  cmds_.back().index_count += 3;
}

float DrawList::pixel_scale() const {
  float d = std::abs(xf_.back().determinant());
  return d > 1e-12f ? 1.f / std::sqrt(d) : 1.f;
}

// The inside of a convex polygon of n points (vertex k at base + k * stride) as a zigzag strip
// down both sides from its top rather than a fan from one corner: the triangles come out narrow
// level bands instead of long slivers that all reach across the shape, so a tiled rasterizer bins
// each into few tiles, and a frame that draws again only a row of the screen (a row of buttons
// over their panels) gives it only the bands of that row (the pixels covered are the same).
void DrawList::zigzag(std::uint32_t base, std::size_t n, std::uint32_t stride) {
  // From the top point (the last of a level top edge): the two walks go down either side.
  std::size_t top = 0;
  for (std::size_t k = 1; k < n; ++k) {
    Vec2 p = verts_[base + k * stride].pos, q = verts_[base + top * stride].pos;
    if (p.y < q.y || (p.y == q.y && p.x > q.x)) top = k;
  }
  auto at = [&](std::size_t k) { return base + static_cast<std::uint32_t>((k + top) % n) * stride; };
  std::size_t lo = 0, hi = n - 1;
  bool sube = true;
  while (hi - lo >= 2) {
    if (sube) {
      emit_triangle(at(lo), at(lo + 1), at(hi));
      ++lo;
    } else {
      emit_triangle(at(lo), at(hi - 1), at(hi));
      --hi;
    }
    sube = !sube;
  }
}

void DrawList::fill_convex_aa(std::span<const Vec2> pts, const Color& c, bool aa, float feather, const Color* outer) {
  std::size_t n = pts.size();
  if (n < 3) return;
  std::uint32_t base = begin_shape(nullptr);
  if (!aa) {
    for (auto& p : pts) emit_vertex(p, {0, 0}, c);
    zigzag(base, n, 1);
    return;
  }
  float f = feather * pixel_scale();
  float dir = signed_area(pts) > 0 ? -1.f : 1.f;  // outward normal side for y-down clockwise
  Color transparent = outer ? *outer : c.with_alpha(0);
  // The neighbours a point's edges run to, past repeats of the point itself (a square corner of a
  // rounded rect repeats its point): a repeat has no direction, and its feather would come out
  // twice as wide along the edges next to it.
  auto neighbour = [&](std::size_t i, std::size_t step) {
    std::size_t j = i;
    for (std::size_t k = 1; k < n; ++k) {
      j = (i + step * k) % n;
      if (pts[j] != pts[i]) break;
    }
    return j;
  };
  for (std::size_t i = 0; i < n; ++i) {
    Vec2 p0 = pts[neighbour(i, n - 1)], p1 = pts[i], p2 = pts[neighbour(i, 1)];
    Vec2 n0 = normalized(perp(p1 - p0)) * dir, n1 = normalized(perp(p2 - p1)) * dir;
    Vec2 nm = n0 + n1;
    float l2 = nm.x * nm.x + nm.y * nm.y;
    nm = l2 > 1e-6f ? nm * (2.f / l2) : n1;  // miter direction scaled to keep the fringe width
    float ml = std::sqrt(nm.x * nm.x + nm.y * nm.y);
    if (ml > 4.f) nm *= 4.f / ml;
    emit_vertex(p1 - nm * (f * 0.5f), {0, 0}, c);
    emit_vertex(p1 + nm * (f * 0.5f), {0, 0}, transparent);
  }
  zigzag(base, n, 2);
  for (std::size_t i = 0; i < n; ++i) {
    std::uint32_t a = base + static_cast<std::uint32_t>(2 * i),
                  b = base + static_cast<std::uint32_t>(2 * ((i + 1) % n));
    emit_triangle(a, a + 1, b + 1);
    emit_triangle(a, b + 1, b);
  }
}

std::uint32_t DrawList::ring(std::span<const Vec2> outer, std::span<const Vec2> inner, const Color& co,
                             const Color& ci, bool closed) {
  std::size_t n = std::min(outer.size(), inner.size());
  if (n < 2) return static_cast<std::uint32_t>(verts_.size());
  std::uint32_t base = begin_shape(nullptr);
  for (std::size_t i = 0; i < n; ++i) {
    emit_vertex(outer[i], {0, 0}, co);
    emit_vertex(inner[i], {0, 0}, ci);
  }
  std::size_t segs = closed ? n : n - 1;
  for (std::size_t i = 0; i < segs; ++i) {
    std::uint32_t a = base + static_cast<std::uint32_t>(2 * i),
                  b = base + static_cast<std::uint32_t>(2 * ((i + 1) % n));
    emit_triangle(a, b, b + 1);
    emit_triangle(a, b + 1, a + 1);
  }
  return base;
}

void DrawList::ring_beside(std::uint32_t row, std::uint32_t stride, std::span<const Vec2> pts, const Color& c,
                           bool outside) {
  const std::size_t n = pts.size();
  if (n < 2) return;
  std::uint32_t base = begin_shape(nullptr);
  for (const Vec2& p : pts) emit_vertex(p, {0, 0}, c);
  auto own = [&](std::size_t k) { return base + static_cast<std::uint32_t>(k); };
  auto shared = [&](std::size_t k) { return row + static_cast<std::uint32_t>(k) * stride; };
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t j = (i + 1) % n;
    std::uint32_t oi = outside ? own(i) : shared(i), oj = outside ? own(j) : shared(j);
    std::uint32_t ii = outside ? shared(i) : own(i), ij = outside ? shared(j) : own(j);
    emit_triangle(oi, oj, ij);
    emit_triangle(oi, ij, ii);
  }
}

void DrawList::rect(const Rect& r, const Color& c, bool aa) {
  Vec2 p[4] = {r.pos, {r.right(), r.top()}, r.end(), {r.left(), r.bottom()}};
  fill_convex_aa(p, c, aa);
}

void DrawList::rect_outline(const Rect& r, const Color& c, float w, bool aa) {
  float h = w * 0.5f;
  Rect o = r.grown(h), i = r.grown(-h);
  Vec2 po[4] = {o.pos, {o.right(), o.top()}, o.end(), {o.left(), o.bottom()}};
  Vec2 pi[4] = {i.pos, {i.right(), i.top()}, i.end(), {i.left(), i.bottom()}};
  std::uint32_t row = ring(po, pi, c, c);
  if (aa) {
    float f = pixel_scale();
    Rect oo = o.grown(f), ii = i.grown(-f);
    Vec2 poo[4] = {oo.pos, {oo.right(), oo.top()}, oo.end(), {oo.left(), oo.bottom()}};
    Vec2 pii[4] = {ii.pos, {ii.right(), ii.top()}, ii.end(), {ii.left(), ii.bottom()}};
    ring_beside(row, 2, poo, c.with_alpha(0), true);
    ring_beside(row + 1, 2, pii, c.with_alpha(0), false);
  }
}

void DrawList::texture_rect(const TexturePtr& tex, const Rect& dst, const Color& c, std::optional<Rect> src) {
  Vec2 uv0{0, 0}, uv1{1, 1};
  if (tex && src && tex->width() > 0 && tex->height() > 0) {
    uv0 = src->pos / tex->size();
    uv1 = src->end() / tex->size();
  }
  if (!tex && !mat_.back()) uv1 = uv0;  // plain colour: the solid page's white corner
  std::uint32_t b = begin_shape(tex);
  emit_vertex(dst.pos, uv0, c);
  emit_vertex({dst.right(), dst.top()}, {uv1.x, uv0.y}, c);
  emit_vertex(dst.end(), uv1, c);
  emit_vertex({dst.left(), dst.bottom()}, {uv0.x, uv1.y}, c);
  emit_triangle(b, b + 1, b + 2);
  emit_triangle(b, b + 2, b + 3);
}

void DrawList::texture_tiled(const TexturePtr& tex, const Rect& dst, Vec2 tile, const Color& c) {
  if (!tex) return rect(dst, c);
  Vec2 uv1 = {tile.x > 0 ? dst.size.x / tile.x : 1.f, tile.y > 0 ? dst.size.y / tile.y : 1.f};
  std::uint32_t b = begin_shape(tex);
  emit_vertex(dst.pos, {0, 0}, c);
  emit_vertex({dst.right(), dst.top()}, {uv1.x, 0}, c);
  emit_vertex(dst.end(), uv1, c);
  emit_vertex({dst.left(), dst.bottom()}, {0, uv1.y}, c);
  emit_triangle(b, b + 1, b + 2);
  emit_triangle(b, b + 2, b + 3);
}

void DrawList::circle(Vec2 center, float radius, const Color& c, bool aa, int segments) {
  if (radius <= 0) return;
  if (segments <= 0) segments = std::clamp(static_cast<int>(radius / pixel_scale() * 0.75f), 12, 128);
  std::vector<Vec2> p(segments);
  for (int i = 0; i < segments; ++i) {
    float a = 2 * PI * i / segments;
    p[i] = center + Vec2(std::cos(a), std::sin(a)) * radius;
  }
  fill_convex_aa(p, c, aa);
}

void DrawList::arc(Vec2 center, float radius, float start, float end, int segments, const Color& c, float width,
                   bool aa) {
  segments = std::max(segments, 2);
  std::vector<Vec2> p(segments + 1);
  for (int i = 0; i <= segments; ++i) {
    float a = start + (end - start) * i / segments;
    p[i] = center + Vec2(std::cos(a), std::sin(a)) * radius;
  }
  bool full = std::abs(end - start) >= 2 * PI - 1e-4f;
  if (full) p.pop_back();
  polyline(p, c, width, aa, full);
}

void DrawList::line(Vec2 a, Vec2 b, const Color& c, float width, bool aa) {
  Vec2 p[2] = {a, b};
  polyline(p, c, width, aa);
}

void DrawList::polyline(std::span<const Vec2> pts, const Color& c, float width, bool aa, bool closed, bool round_caps) {
  std::vector<float> w(pts.size(), width);
  if (!closed) {
    polyline_profile(pts, w, std::span(&c, 1), aa, round_caps);
    return;
  }
  std::vector<Vec2> loop(pts.begin(), pts.end());
  if (loop.size() < 3) return polyline_profile(pts, w, std::span(&c, 1), aa, round_caps);
  // A closed stroke is two rings around the path, mitred at every point.
  std::size_t n = loop.size();
  float px = pixel_scale();
  float core = aa ? std::max(0.f, width * 0.5f - px * 0.5f) : width * 0.5f;
  float alpha = (aa && width < px) ? width / px : 1.f;
  Color cc = c.with_alpha(c.a * alpha);
  std::vector<Vec2> o(n), i(n), oo(n), ii(n);
  float dir = signed_area(loop) > 0 ? -1.f : 1.f;
  for (std::size_t k = 0; k < n; ++k) {
    Vec2 p0 = loop[(k + n - 1) % n], p1 = loop[k], p2 = loop[(k + 1) % n];
    Vec2 n0 = normalized(perp(p1 - p0)) * dir, n1 = normalized(perp(p2 - p1)) * dir;
    Vec2 nm = n0 + n1;
    float l2 = nm.x * nm.x + nm.y * nm.y;
    nm = l2 > 1e-6f ? nm * (2.f / l2) : n1;
    o[k] = p1 + nm * core;
    i[k] = p1 - nm * core;
    oo[k] = p1 + nm * (core + px);
    ii[k] = p1 - nm * (core + px);
  }
  std::uint32_t row = ring(o, i, cc, cc);
  if (aa) {
    ring_beside(row, 2, oo, cc.with_alpha(0), true);
    ring_beside(row + 1, 2, ii, cc.with_alpha(0), false);
  }
}

void DrawList::polyline_profile(std::span<const Vec2> pts_in, std::span<const float> widths,
                                std::span<const Color> colors, bool aa, bool round_caps) {
  // Drop repeated points: they have no direction.
  std::vector<Vec2> pts;
  std::vector<float> ws;
  std::vector<Color> cs;
  for (std::size_t k = 0; k < pts_in.size(); ++k) {
    if (!pts.empty() && glm::length(pts_in[k] - pts.back()) < 1e-4f) continue;
    pts.push_back(pts_in[k]);
    ws.push_back(widths.empty() ? 1.f : widths[std::min(k, widths.size() - 1)]);
    cs.push_back(colors.empty() ? Color() : colors[std::min(k, colors.size() - 1)]);
  }
  std::size_t n = pts.size();
  if (n < 2) return;
  float px = pixel_scale();
  std::vector<Vec2> nrm(n);
  for (std::size_t k = 0; k < n; ++k) {
    Vec2 d0 = k > 0 ? normalized(pts[k] - pts[k - 1]) : normalized(pts[1] - pts[0]);
    Vec2 d1 = k + 1 < n ? normalized(pts[k + 1] - pts[k]) : d0;
    Vec2 nm = perp(d0) + perp(d1);
    float l2 = nm.x * nm.x + nm.y * nm.y;
    nm = l2 > 1e-6f ? nm * (2.f / l2) : perp(d1);
    float ml = glm::length(nm);
    if (ml > 4.f) nm *= 4.f / ml;
    nrm[k] = nm;
  }
  std::uint32_t base = begin_shape(nullptr);
  // Per point: outer fringe, core left, core right, outer fringe (4 vertices).
  for (std::size_t k = 0; k < n; ++k) {
    float hw = ws[k] * 0.5f;
    float core = aa ? std::max(0.f, hw - px * 0.5f) : hw;
    float alpha = (aa && ws[k] < px) ? ws[k] / px : 1.f;
    Color c = cs[k].with_alpha(cs[k].a * alpha);
    emit_vertex(pts[k] + nrm[k] * (core + (aa ? px : 0.f)), {0, 0}, aa ? c.with_alpha(0) : c);
    emit_vertex(pts[k] + nrm[k] * core, {0, 0}, c);
    emit_vertex(pts[k] - nrm[k] * core, {0, 0}, c);
    emit_vertex(pts[k] - nrm[k] * (core + (aa ? px : 0.f)), {0, 0}, aa ? c.with_alpha(0) : c);
  }
  for (std::size_t k = 0; k + 1 < n; ++k) {
    std::uint32_t a = base + static_cast<std::uint32_t>(4 * k), b = a + 4;
    for (std::uint32_t s = 0; s < 3; ++s) {
      if (!aa && s != 1) continue;
      emit_triangle(a + s, b + s, b + s + 1);
      emit_triangle(a + s, b + s + 1, a + s + 1);
    }
  }
  if (round_caps) {
    for (int end = 0; end < 2; ++end) {
      std::size_t k = end ? n - 1 : 0;
      Vec2 dir = end ? normalized(pts[n - 1] - pts[n - 2]) : normalized(pts[0] - pts[1]);
      float hw = ws[k] * 0.5f;
      int segs = std::clamp(static_cast<int>(hw / px), 4, 24);
      std::vector<Vec2> cap;
      Vec2 side = perp(dir);
      float a0 = std::atan2(side.y, side.x);
      for (int s = 0; s <= segs; ++s) {
        float a = a0 - PI * s / segs;
        cap.push_back(pts[k] + Vec2(std::cos(a), std::sin(a)) * hw);
      }
      cap.push_back(pts[k]);
      fill_convex_aa(cap, cs[k], aa);
    }
  }
}

void DrawList::polygon(std::span<const Vec2> pts, std::span<const Color> colors, std::span<const Vec2> uvs,
                       const TexturePtr& tex, bool aa) {
  std::size_t n = pts.size();
  if (n < 3) return;
  auto col = [&](std::size_t i) {
    return colors.empty() ? Color() : colors[colors.size() == 1 ? 0 : std::min(i, colors.size() - 1)];
  };
  if (colors.size() <= 1 && uvs.empty() && !tex && is_convex(pts)) {
    fill_convex_aa(pts, col(0), aa);
    return;
  }
  std::vector<std::uint32_t> tri = is_convex(pts) ? std::vector<std::uint32_t>{} : triangulate(pts);
  if (tri.empty())
    for (std::size_t i = 1; i + 1 < n; ++i)
      tri.insert(tri.end(), {0u, static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(i + 1)});
  std::uint32_t base = begin_shape(tex);
  bool own_uv = !uvs.empty() && (tex || mat_.back());
  for (std::size_t i = 0; i < n; ++i)
    emit_vertex(pts[i], own_uv ? uvs[std::min(i, uvs.size() - 1)] : Vec2(0, 0), col(i));
  for (std::size_t i = 0; i + 2 < tri.size(); i += 3)
    emit_triangle(base + tri[i], base + tri[i + 1], base + tri[i + 2]);
  if (aa && !tex) {
    // Feathered outline: a thin ring outside each edge, fading out.
    float f = pixel_scale();
    float dir = signed_area(pts) > 0 ? -1.f : 1.f;
    std::uint32_t b2 = begin_shape(nullptr);
    for (std::size_t i = 0; i < n; ++i) {
      Vec2 p0 = pts[(i + n - 1) % n], p1 = pts[i], p2 = pts[(i + 1) % n];
      Vec2 nm = normalized(normalized(perp(p1 - p0)) + normalized(perp(p2 - p1))) * dir;
      emit_vertex(p1, {0, 0}, col(i));
      emit_vertex(p1 + nm * f, {0, 0}, col(i).with_alpha(0));
    }
    for (std::size_t i = 0; i < n; ++i) {
      std::uint32_t a = b2 + static_cast<std::uint32_t>(2 * i), b = b2 + static_cast<std::uint32_t>(2 * ((i + 1) % n));
      emit_triangle(a, a + 1, b + 1);
      emit_triangle(a, b + 1, b);
    }
  }
}

void DrawList::triangles(std::span<const Vertex> verts, std::span<const std::uint32_t> indices, const TexturePtr& tex) {
  std::uint32_t base = begin_shape(tex);
  bool own_uv = tex || mat_.back();
  for (const Vertex& v : verts) emit_vertex(v.pos, own_uv ? v.uv : Vec2(0, 0), v.get_color());
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3)
    emit_triangle(base + indices[i], base + indices[i + 1], base + indices[i + 2]);
}

std::vector<Vec2> rounded_rect_points(const Rect& r, float tl, float tr, float br, float bl, int detail) {
  float lim = std::max(0.f, std::min(r.size.x, r.size.y) * 0.5f);
  tl = std::clamp(tl, 0.f, lim);
  tr = std::clamp(tr, 0.f, lim);
  br = std::clamp(br, 0.f, lim);
  bl = std::clamp(bl, 0.f, lim);
  detail = std::max(detail, 1);
  // The corners' directions, worked out once per detail (every box of a frame asks for the same few).
  static thread_local std::vector<std::vector<Vec2>> dirs;
  if (dirs.size() <= static_cast<std::size_t>(detail)) dirs.resize(static_cast<std::size_t>(detail) + 1);
  std::vector<Vec2>& d = dirs[static_cast<std::size_t>(detail)];
  if (d.empty()) {
    for (float a0 : {PI, PI * 1.5f, 0.f, PI * 0.5f})
      for (int i = 0; i <= detail; ++i) {
        float a = a0 + (PI * 0.5f) * i / detail;
        d.emplace_back(std::cos(a), std::sin(a));
      }
  }
  std::vector<Vec2> p;
  p.reserve(4 * (detail + 1));
  const Vec2* dir = d.data();
  auto corner = [&](Vec2 c, float rad) {
    for (int i = 0; i <= detail; ++i) p.push_back(c + *dir++ * rad);
  };
  corner({r.left() + tl, r.top() + tl}, tl);
  corner({r.right() - tr, r.top() + tr}, tr);
  corner({r.right() - br, r.bottom() - br}, br);
  corner({r.left() + bl, r.bottom() - bl}, bl);
  return p;
}

bool DrawList::box_from_corner(const Rect& r, float rad, float b, const Color* fill, const Color& edge, const Color& rim,
                               float f, int det, bool centred, float shadow, const Color& shade) {
  const Transform2D& t = xf_.back();
  if (t.x != Vec2(1, 0) || t.y != Vec2(0, 1) || mat_.back()) return false;
  // On whole pixels, where the picture's texels are the pixels themselves (between them, filtering
  // would soften its hard inner edge).
  auto whole = [](float v) { return std::floor(v) == v; };
  const Vec2 at = t.apply(r.pos);
  if (!whole(at.x) || !whole(at.y) || !whole(r.size.x) || !whole(r.size.y)) return false;
  rad = std::min(rad, std::min(r.size.x, r.size.y) * 0.5f);
  if (!(rad > 0) || b < 0 || b > rad || f < 0 || shadow < 0 || rad + std::max(f, shadow) > 40) return false;
  if (!in_unit_range(edge) || !in_unit_range(rim) || (fill && !in_unit_range(*fill))) return false;
  if (shadow > 0 && !in_unit_range(shade)) return false;
  const BoxPicture* cp = box_picture(r.size.x, r.size.y, rad, b, f, det, centred, fill, edge, rim, shadow, shade);
  if (!cp) return false;
  f = std::max(f, shadow);  // how far beyond the box the picture reaches
  const float X0 = r.left(), X1 = r.right(), Y0 = r.top(), Y1 = r.bottom();
  const bool wide = X1 - rad > X0 + rad, tall = Y1 - rad > Y0 + rad;
  if (fill && !cp->whole) {
    if (tall) rect({{X0 + b, Y0 + rad}, {X1 - X0 - 2 * b, Y1 - Y0 - 2 * rad}}, *fill);
    if (wide && rad > b) {
      rect({{X0 + rad, Y0 + b}, {X1 - X0 - 2 * rad, rad - b}}, *fill);
      rect({{X0 + rad, Y1 - rad}, {X1 - X0 - 2 * rad, rad - b}}, *fill);
    }
  }
  const Vec2 texel = Vec2(1.f / static_cast<float>(cp->page->width()), 1.f / static_cast<float>(cp->page->height()));
  // A point's place in the corner's picture, by its distances from the corner along the two edges.
  auto uv = [&](float a, float c) {
    return Vec2(static_cast<float>(cp->x) + a - static_cast<float>(cp->o),
                static_cast<float>(cp->y) + c - static_cast<float>(cp->o)) *
           texel;
  };
  // A quad from p0 to p1 whose corners are at c0 and c1 in the picture.
  auto quad = [&](Vec2 p0, Vec2 p1, Vec2 c0, Vec2 c1) {
    if (p0.x == p1.x || p0.y == p1.y) return;
    std::uint32_t v = begin_shape(cp->page);
    emit_vertex(p0, uv(c0.x, c0.y), Color());
    emit_vertex({p1.x, p0.y}, uv(c1.x, c0.y), Color());
    emit_vertex(p1, uv(c1.x, c1.y), Color());
    emit_vertex({p0.x, p1.y}, uv(c0.x, c1.y), Color());
    emit_triangle(v, v + 1, v + 2);
    emit_triangle(v, v + 2, v + 3);
  };
  if (cp->whole) {
    quad({X0 - f, Y0 - f}, {X1 + f, Y1 + f}, {-f, -f}, {X1 - X0 + f, Y1 - Y0 + f});
    return true;
  }
  quad({X0 - f, Y0 - f}, {X0 + rad, Y0 + rad}, {-f, -f}, {rad, rad});
  quad({X1 - rad, Y0 - f}, {X1 + f, Y0 + rad}, {rad, -f}, {-f, rad});
  quad({X1 - rad, Y1 - rad}, {X1 + f, Y1 + f}, {rad, rad}, {-f, -f});
  quad({X0 - f, Y1 - rad}, {X0 + rad, Y1 + f}, {-f, rad}, {rad, -f});
  const float s = static_cast<float>(cp->o + cp->straight) + 0.5f;  // the straight profile's texel centre
  if (wide) {
    quad({X0 + rad, Y0 - f}, {X1 - rad, Y0 + b}, {s, -f}, {s, b});
    quad({X0 + rad, Y1 - b}, {X1 - rad, Y1 + f}, {s, b}, {s, -f});
  }
  if (tall) {
    quad({X0 - f, Y0 + rad}, {X0 + b, Y1 - rad}, {-f, s}, {b, s});
    quad({X1 - b, Y0 + rad}, {X1 + f, Y1 - rad}, {b, s}, {-f, s});
  }
  return true;
}

void DrawList::style_box(const StyleBox& sb, const Rect& rin) {
  Rect r{{rin.pos.x - sb.expand_left, rin.pos.y - sb.expand_top},
         {rin.size.x + sb.expand_left + sb.expand_right, rin.size.y + sb.expand_top + sb.expand_bottom}};
  if (r.size.x <= 0 || r.size.y <= 0) return;
  Vec2 ctr = r.center();
  auto skewed = [&](std::vector<Vec2> pts) {
    if (sb.skew.x == 0 && sb.skew.y == 0) return pts;
    for (auto& p : pts) p = {p.x + sb.skew.x * (p.y - ctr.y), p.y + sb.skew.y * (p.x - ctr.x)};
    return pts;
  };
  // Corner segments by the corner's size on screen: as many as keep each chord within a third of
  // a pixel of the arc, which the one-pixel feather hides (software GL pays for every triangle).
  float max_r = std::max({sb.radius_tl, sb.radius_tr, sb.radius_br, sb.radius_bl}) / pixel_scale();
  int det = 1;
  constexpr float DESVIO = 0.35f;
  if (max_r > DESVIO) {
    float paso = 2.f * std::acos(1.f - DESVIO / max_r);  // the angle one chord may span
    det = static_cast<int>(std::ceil((PI * 0.5f) / paso));
  }
  // One radius and one border width all round, drawn as finely as the arc needs: the box can be
  // drawn from a picture of its corner.
  const bool even = sb.skew == Vec2(0, 0) && sb.corner_detail >= det && sb.radius_tr == sb.radius_tl &&
                    sb.radius_br == sb.radius_tl && sb.radius_bl == sb.radius_tl && sb.border_top == sb.border_left &&
                    sb.border_right == sb.border_left && sb.border_bottom == sb.border_left;
  det = std::clamp(det, 1, std::max(1, sb.corner_detail));
  bool aa = sb.anti_aliased;
  const float feather = aa ? sb.aa_size * pixel_scale() : 0.f;
  auto path_d = [&](const Rect& rr, float grow, int d) {
    return skewed(
        rounded_rect_points(rr, sb.radius_tl + grow, sb.radius_tr + grow, sb.radius_br + grow, sb.radius_bl + grow, d));
  };
  auto path = [&](const Rect& rr, float grow) { return path_d(rr, grow, det); };
  // Outside the border's outer edge; `row` is where that edge's vertices in the border's colour
  // already are (every other vertex from there), or none.
  auto border_fringe = [&](const std::vector<Vec2>& outer, std::optional<std::uint32_t> row) {
    if (!aa) return;
    float f = sb.aa_size * pixel_scale();
    auto fringe = path(r.grown(f), f);
    if (row && fringe.size() == outer.size())
      ring_beside(*row, 2, fringe, sb.border_color.with_alpha(0), true);
    else
      ring(fringe, outer, sb.border_color.with_alpha(0), sb.border_color);
  };
  // The inside edge of the border.
  auto border_inner = [&] {
    Rect ir{{r.left() + sb.border_left, r.top() + sb.border_top},
            {std::max(0.f, r.size.x - sb.border_left - sb.border_right),
             std::max(0.f, r.size.y - sb.border_top - sb.border_bottom)}};
    return skewed(rounded_rect_points(ir, std::max(0.f, sb.radius_tl - std::max(sb.border_left, sb.border_top)),
                                      std::max(0.f, sb.radius_tr - std::max(sb.border_right, sb.border_top)),
                                      std::max(0.f, sb.radius_br - std::max(sb.border_right, sb.border_bottom)),
                                      std::max(0.f, sb.radius_bl - std::max(sb.border_left, sb.border_bottom)), det));
  };
  bool border =
      (sb.border_left > 0 || sb.border_top > 0 || sb.border_right > 0 || sb.border_bottom > 0) && sb.border_color.a > 0;
  bool shadow = sb.shadow_color.a > 0 && (sb.shadow_size > 0 || sb.shadow_offset != Vec2(0, 0));
  // A shadow right under a bordered box is hidden by the box except through its translucency: the
  // box is then drawn once with its colours already composited over the shadow's (the same picture
  // with a layer of the box's area fewer to fill).
  bool under = shadow && border && sb.shadow_offset == Vec2(0, 0) && det >= 2 && !mat_.back() &&
               blend_.back() == BlendMode::Normal;
  if (shadow) {
    Rect s{r.pos + sb.shadow_offset, r.size};
    int sd = std::max(2, det);
    // Solid under the shape, fading to nothing over shadow_size beyond it.
    auto inner = path_d(s, 0, sd);
    auto outer = path_d(s.grown(sb.shadow_size), sb.shadow_size, sd);
    if (under) {
      // A box pictured whole or by its corners takes its shadow into its picture.
      if (!(even && modulate() == Color())) ring(outer, inner, sb.shadow_color.with_alpha(0), sb.shadow_color);
    } else {
      // The fringe shares the fill's edge.
      const auto row = static_cast<std::uint32_t>(verts_.size());
      fill_convex_aa(inner, sb.shadow_color, false);
      if (verts_.size() == row + inner.size() && outer.size() == inner.size())
        ring_beside(row, 1, outer, sb.shadow_color.with_alpha(0), true);
      else
        ring(outer, inner, sb.shadow_color.with_alpha(0), sb.shadow_color);
    }
  }
  auto outer = path(r, 0);
  if (under) {
    auto inner = border_inner();
    // Source-over of top on shadow as one colour, on the colours as the framebuffer sees them.
    const Color m = modulate();
    auto seen = [&](const Color& c) {
      Color x = c * m;
      return Color(std::clamp(x.r, 0.f, 1.f), std::clamp(x.g, 0.f, 1.f), std::clamp(x.b, 0.f, 1.f),
                   std::clamp(x.a, 0.f, 1.f));
    };
    Color sh = seen(sb.shadow_color);
    auto over_shadow = [&](const Color& top_in) {
      Color t = seen(top_in);
      float a = t.a + sh.a * (1.f - t.a);
      if (a <= 0.f) return Color(0, 0, 0, 0);
      float k = sh.a * (1.f - t.a);
      return Color((t.r * t.a + sh.r * k) / a, (t.g * t.a + sh.g * k) / a, (t.b * t.a + sh.b * k) / a, a);
    };
    Color centre = sb.draw_center && sb.bg.a > 0 ? over_shadow(sb.bg) : sh;
    Color edge = over_shadow(sb.border_color);
    // (A modulated box gives other colours every frame: those keep their rings.)
    const bool plain = m == Color();
    const Color rim = seen(sb.border_color);
    // The colours above are final: neither modulate nor tint again.
    mod_.push_back(Color());
    const bool tinted = tinted_;
    tinted_ = false;
    if (even && plain &&
        box_from_corner(r, sb.radius_tl, sb.border_left, &centre, edge, rim, feather, det, false, sb.shadow_size,
                        sb.shadow_color)) {
      mod_.pop_back();
      tinted_ = tinted;
      return;
    }
    if (even && plain) {
      // Not pictured after all: its shadow as rings, still under it.
      Rect s = r;
      ring(path_d(s.grown(sb.shadow_size), sb.shadow_size, det), path_d(s, 0, det), sb.shadow_color.with_alpha(0),
           sb.shadow_color);
    }
    fill_convex_aa(inner, centre, false);
    ring(outer, inner, edge, edge);
    mod_.pop_back();
    tinted_ = tinted;
    border_fringe(outer, std::nullopt);  // the edge's vertices there have the composited colour
    return;
  }
  if (!border) {
    if (sb.draw_center && !(even && box_from_corner(r, sb.radius_tl, 0, &sb.bg, sb.bg, sb.bg, feather, det, true, 0, Color())))
      fill_convex_aa(outer, sb.bg, aa, sb.aa_size);
    return;
  }
  const bool centre_drawn = sb.draw_center && sb.bg.a > 0;
  if (even && box_from_corner(r, sb.radius_tl, sb.border_left, centre_drawn ? &sb.bg : nullptr, sb.border_color,
                              sb.border_color, feather, det, false, 0, Color()))
    return;
  auto inner = border_inner();
  if (sb.draw_center && sb.bg.a > 0) {
    fill_convex_aa(inner, sb.bg, false);
  }
  const std::uint32_t row = ring(outer, inner, sb.border_color, sb.border_color);
  border_fringe(outer, outer.size() == inner.size() ? std::optional(row) : std::nullopt);
}

void DrawList::callback(std::function<void(Renderer&)> fn) {
  DrawCmd c;
  c.first_index = static_cast<std::uint32_t>(idx_.size());
  c.texture = solid_texture();
  c.clip = clip_.back();
  c.callback = std::move(fn);
  cmds_.push_back(std::move(c));
}

void DrawList::offscreen_callback(std::function<void(Renderer&)> fn) {
  callback(std::move(fn));
  cmds_.back().offscreen = true;
}

void DrawList::screen_pass(ScreenPass pass) {
  auto p = std::make_shared<const ScreenPass>(std::move(pass));
  callback([p](Renderer& r) { p->draw(r, Region::everything()); });
  cmds_.back().pass = std::move(p);
}

void DrawList::append(const DrawList& o) {
  std::uint32_t vbase = static_cast<std::uint32_t>(verts_.size());
  std::uint32_t ibase = static_cast<std::uint32_t>(idx_.size());
  mark();
  verts_.insert(verts_.end(), o.verts_.begin(), o.verts_.end());
  for (std::uint32_t i : o.idx_) idx_.push_back(i + vbase);
  for (std::uint32_t m : o.marks_) marks_.push_back(m + ibase);
  mark();
  for (DrawCmd c : o.cmds_) {
    c.first_index += ibase;
    cmds_.push_back(std::move(c));
  }
}

ElementContent element_content(const Vertex* v, const std::uint32_t* ix, std::size_t n,
                               std::vector<std::uint32_t>& rel) {
  ElementContent e;
  if (n == 0) return e;
  std::uint32_t lo = ix[0], hi = ix[0];
  for (std::size_t k = 0; k < n; ++k) {
    lo = std::min(lo, ix[k]);
    hi = std::max(hi, ix[k]);
  }
  Hasher hh;
  hh.bytes(&v[lo], (hi - lo + 1) * sizeof(Vertex));
  rel.resize(n);
  for (std::size_t k = 0; k < n; ++k) rel[k] = ix[k] - lo;
  hh.bytes(rel.data(), n * sizeof(std::uint32_t));
  e.hash = hh.h;
  e.x0 = e.x1 = v[lo].pos.x;
  e.y0 = e.y1 = v[lo].pos.y;
  for (std::uint32_t k = lo + 1; k <= hi; ++k) {
    e.x0 = std::min(e.x0, v[k].pos.x), e.x1 = std::max(e.x1, v[k].pos.x);
    e.y0 = std::min(e.y0, v[k].pos.y), e.y1 = std::max(e.y1, v[k].pos.y);
  }
  return e;
}

bool DrawList::capture(const Position& from, DrawPiece& p) {
  p.runs.clear();
  p.marks.clear();
  p.elements.clear();
  for (std::size_t k = from.commands; k < cmds_.size(); ++k)
    if (cmds_[k].callback) return false;
  const auto vbase = static_cast<std::uint32_t>(from.vertices);
  const auto ibase = static_cast<std::uint32_t>(from.indices);
  p.indices.resize(idx_.size() - from.indices);
  for (std::size_t i = from.indices; i < idx_.size(); ++i) {
    if (idx_[i] < vbase) return false;  // a triangle reaching back before the piece
    p.indices[i - from.indices] = idx_[i] - vbase;
  }
  p.vertices.assign(verts_.begin() + static_cast<std::ptrdiff_t>(from.vertices), verts_.end());
  auto run_of = [&](const DrawCmd& c, std::uint32_t count) {
    p.runs.push_back(DrawPiece::Run{count, c.texture, c.material, c.blend, c.clip});
  };
  if (from.commands > 0) {
    const DrawCmd& c = cmds_[from.commands - 1];
    std::uint32_t end = c.first_index + c.index_count;
    if (end > ibase) run_of(c, end - ibase);
  }
  for (std::size_t k = from.commands; k < cmds_.size(); ++k) run_of(cmds_[k], cmds_[k].index_count);
  for (std::size_t k = from.marks; k < marks_.size(); ++k) p.marks.push_back(marks_[k] - ibase);
  p.solid_shape = solid_shape_;
  // Its elements: split where an element ends or a batch breaks, as a frame is compared.
  std::vector<std::uint32_t>& cuts = scratch_;
  cuts.assign(p.marks.begin(), p.marks.end());
  std::uint32_t at = 0;
  for (const DrawPiece::Run& r : p.runs) cuts.push_back(at += r.index_count);
  std::sort(cuts.begin(), cuts.end());
  std::vector<std::uint32_t> rel;
  std::uint32_t a = 0;
  for (std::uint32_t b : cuts) {
    if (b <= a || b > p.indices.size()) continue;
    p.elements.push_back({a, b - a, element_content(p.vertices.data(), p.indices.data() + a, b - a, rel)});
    a = b;
  }
  for (const KnownElement& e : p.elements) known_.push_back({e.first_index + ibase, e.index_count, e.content});
  return true;
}

void DrawList::replay(const DrawPiece& p, const Color& tint) {
  if (tint == Color()) return replay(p);
  const Position from = position();
  replay(p);
  tint_since(from, tint);
}

void DrawList::tint_since(const Position& from, const Color& tint) {
  if (tint == Color()) return;
  for (std::size_t k = from.vertices; k < verts_.size(); ++k) {
    Vertex& v = verts_[k];
    v = Vertex::make(v.pos, v.uv, v.get_color() * tint);
  }
  known_.resize(std::min(known_.size(), from.known));
}

void DrawList::truncate(const Position& from) {
  verts_.resize(std::min(verts_.size(), from.vertices));
  idx_.resize(std::min(idx_.size(), from.indices));
  marks_.resize(std::min(marks_.size(), from.marks));
  known_.resize(std::min(known_.size(), from.known));
  cmds_.resize(std::min(cmds_.size(), from.commands));
  if (!cmds_.empty() && !cmds_.back().callback) {
    DrawCmd& c = cmds_.back();
    c.index_count = static_cast<std::uint32_t>(from.indices) - c.first_index;
  }
}

void DrawList::replay(const DrawPiece& p) {
  const auto vbase = static_cast<std::uint32_t>(verts_.size());
  const auto ibase = static_cast<std::uint32_t>(idx_.size());
  verts_.insert(verts_.end(), p.vertices.begin(), p.vertices.end());
  // The runs cover the piece's indices in order: all of them moved to the new vertices at once.
  idx_.resize(ibase + p.indices.size());
  std::uint32_t* out = idx_.data() + ibase;
  for (std::size_t k = 0; k < p.indices.size(); ++k) out[k] = p.indices[k] + vbase;
  std::uint32_t at = ibase;
  for (const DrawPiece::Run& r : p.runs) {
    if (!continues_batch(r.texture, r.material, r.blend, r.clip)) {
      DrawCmd& c = cmds_.emplace_back();
      c.first_index = at;
      c.texture = r.texture;
      c.material = r.material;
      c.blend = r.blend;
      c.clip = r.clip;
    }
    cmds_.back().index_count += r.index_count;
    at += r.index_count;
  }
  for (std::uint32_t m : p.marks) {
    std::uint32_t n = ibase + m;
    if (n && (marks_.empty() || marks_.back() != n)) marks_.push_back(n);
  }
  for (const KnownElement& e : p.elements) known_.push_back({e.first_index + ibase, e.index_count, e.content});
  solid_shape_ = p.solid_shape;
}

}  // namespace platform::gfx

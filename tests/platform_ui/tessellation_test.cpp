// What the recorded triangles of feathered shapes cover, worked out on the CPU: at a point, every
// triangle over it in order, its vertex colours interpolated (times its texture) and laid over one
// another. The fringes that grow from an edge (beyond a border, either side of an outline or a
// closed stroke, around a lone shadow) must fade that edge's own colour over their width.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "platform/gfx/draw_list.h"

using namespace platform::gfx;

namespace {

// The texel colour at uv of the texture's kept pixels, filtered as the renderer's linear sampler does.
Color sampled(const Texture& tex, Vec2 uv) {
  const Image* img = tex.image();
  if (!img) return Color();
  float x = uv.x * tex.width() - 0.5f, y = uv.y * tex.height() - 0.5f;
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  float fx = x - x0, fy = y - y0;
  auto at = [&](int i, int j) {
    i = std::clamp(i, 0, tex.width() - 1), j = std::clamp(j, 0, tex.height() - 1);
    const std::uint8_t* q = img->data() + (static_cast<std::size_t>(j) * tex.width() + i) * 4;
    return Color(q[0] / 255.f, q[1] / 255.f, q[2] / 255.f, q[3] / 255.f);
  };
  auto mix = [](Color a, Color b, float t) {
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
  };
  return mix(mix(at(x0, y0), at(x0 + 1, y0), fx), mix(at(x0, y0 + 1), at(x0 + 1, y0 + 1), fx), fy);
}

// Source-over of every triangle covering p, in the order recorded, over transparent black: vertex
// colours interpolated, times the texture where the vertices carry texture coordinates.
Color seen_at(const DrawList& dl, Vec2 p) {
  const auto& v = dl.vertices();
  const auto& ix = dl.indices();
  float r = 0, g = 0, b = 0, a = 0;
  auto texture_of = [&](std::size_t t) -> const Texture* {
    for (const DrawCmd& c : dl.commands())
      if (t >= c.first_index && t < c.first_index + c.index_count) return c.texture.get();
    return nullptr;
  };
  for (std::size_t t = 0; t + 2 < ix.size(); t += 3) {
    const Vertex &A = v[ix[t]], &B = v[ix[t + 1]], &C = v[ix[t + 2]];
    auto cross = [](Vec2 o, Vec2 x, Vec2 y) { return (x.x - o.x) * (y.y - o.y) - (x.y - o.y) * (y.x - o.x); };
    float area = cross(A.pos, B.pos, C.pos);
    if (std::abs(area) < 1e-9f) continue;
    float wa = cross(B.pos, C.pos, p) / area, wb = cross(C.pos, A.pos, p) / area, wc = cross(A.pos, B.pos, p) / area;
    if (wa < -1e-5f || wb < -1e-5f || wc < -1e-5f) continue;
    Color ca = A.get_color(), cb = B.get_color(), cc = C.get_color();
    Color c(ca.r * wa + cb.r * wb + cc.r * wc, ca.g * wa + cb.g * wb + cc.g * wc, ca.b * wa + cb.b * wb + cc.b * wc,
            ca.a * wa + cb.a * wb + cc.a * wc);
    const Texture* tex = texture_of(t);
    if (A.uv.x > -0.5f && tex) {
      Color k = sampled(*tex, A.uv * wa + B.uv * wb + C.uv * wc);
      c = Color(c.r * k.r, c.g * k.g, c.b * k.b, c.a * k.a);
    }
    r = c.r * c.a + r * (1 - c.a);
    g = c.g * c.a + g * (1 - c.a);
    b = c.b * c.a + b * (1 - c.a);
    a = c.a + a * (1 - c.a);
  }
  return a > 0 ? Color(r / a, g / a, b / a, a) : Color(0, 0, 0, 0);
}

}  // namespace

TEST(Tessellation, FringesFadeTheColourOfTheEdgeTheyGrowFrom) {
  const Color edge(0.8f, 0.6f, 0.2f, 1.f), fill(0.1f, 0.2f, 0.5f, 1.f);
  struct Probe {
    Vec2 at;
    Color want;
  };
  struct Case {
    const char* what;
    std::function<void(DrawList&)> draw;
    std::vector<Probe> probes;
  };
  // A box from (20, 20) to (120, 80) with rounded corners, probed along its top edge, off the diagonals of its quads.
  auto bordered = [&](DrawList& dl) {
    StyleBox sb;
    sb.bg = fill;
    sb.border_color = edge;
    sb.set_border(2).set_radius(8);
    dl.style_box(sb, {{20, 20}, {100, 60}});
  };
  auto shadowed = [&](DrawList& dl) {
    StyleBox sb;
    sb.bg = fill;
    sb.shadow_color = Color(0, 0, 0, 0.6f);
    sb.shadow_size = 6;
    sb.set_radius(8);
    dl.style_box(sb, {{20, 20}, {100, 60}});
  };
  const Case cases[] = {
      {"beyond a border", bordered,
       {{{61.3f, 19.5f}, edge.with_alpha(0.5f)}, {{61.3f, 21}, edge}, {{61.3f, 50}, fill}, {{61.3f, 18.9f}, Color(0, 0, 0, 0)}}},
      {"around a lone shadow", shadowed,
       {{{61.3f, 17}, Color(0, 0, 0, 0.3f)}, {{61.3f, 15.5f}, Color(0, 0, 0, 0.15f)}, {{61.3f, 13.9f}, Color(0, 0, 0, 0)}}},
      {"either side of an outline", [&](DrawList& dl) { dl.rect_outline({{20, 20}, {100, 60}}, edge, 3.f, true); },
       {{{61.3f, 20}, edge}, {{61.3f, 18}, edge.with_alpha(0.5f)}, {{61.3f, 22}, edge.with_alpha(0.5f)},
        {{61.3f, 50}, Color(0, 0, 0, 0)}}},
      {"either side of a closed stroke",
       [&](DrawList& dl) {
         const Vec2 loop[] = {{20, 20}, {120, 20}, {120, 80}, {20, 80}};
         dl.polyline(loop, edge, 3.f, true, true);
       },
       {{{61.3f, 20}, edge}, {{61.3f, 18.5f}, edge.with_alpha(0.5f)}, {{61.3f, 21.5f}, edge.with_alpha(0.5f)},
        {{61.3f, 50}, Color(0, 0, 0, 0)}}},
  };
  for (const Case& k : cases) {
    DrawList dl;
    k.draw(dl);
    for (const Probe& p : k.probes) {
      Color got = seen_at(dl, p.at);
      EXPECT_NEAR(got.a, p.want.a, 0.02f) << k.what << " at " << p.at.x << "," << p.at.y;
      if (p.want.a > 0) {
        EXPECT_NEAR(got.r, p.want.r, 0.01f) << k.what << " at " << p.at.x << "," << p.at.y;
        EXPECT_NEAR(got.g, p.want.g, 0.01f) << k.what << " at " << p.at.x << "," << p.at.y;
        EXPECT_NEAR(got.b, p.want.b, 0.01f) << k.what << " at " << p.at.x << "," << p.at.y;
      }
    }
  }
}

// A box of one radius and one border width, drawn unrotated on whole pixels, comes from a picture
// (of its corner, or of all of it when small); the same box turned half a turn about its centre (the
// same pixels) keeps its rings. Every pixel centre round its edges must see the same colour either way.
TEST(Tessellation, BoxFromItsPictureShowsWhatItsRingsShow) {
  const Color edge(0.8f, 0.6f, 0.2f, 1.f), fill(0.1f, 0.2f, 0.5f, 0.9f);
  auto box = [&](float border, float radius, bool centre, float shadow, bool aa) {
    StyleBox sb;
    sb.bg = fill;
    sb.draw_center = centre;
    sb.border_color = edge;
    sb.set_border(border).set_radius(radius);
    sb.shadow_size = shadow;
    sb.shadow_color = Color(0, 0, 0, 0.5f);
    sb.anti_aliased = aa;
    return sb;
  };
  const Rect large{{20, 20}, {100, 60}}, small{{30, 40}, {61, 27}};
  struct Case {
    const char* what;
    StyleBox sb;
    Rect r;
  } cases[] = {
      {"bordered", box(2, 8, true, 0, true), large},
      {"hollow", box(2, 8, false, 0, true), large},
      {"borderless", box(0, 8, true, 0, true), large},
      {"over its own shadow", box(2, 8, true, 6, true), large},
      {"wide border, big corners", box(5, 14, true, 0, true), large},
      {"without feather", box(2, 8, true, 0, false), large},
      {"small, bordered", box(2, 8, true, 0, true), small},
      {"small, hollow", box(2, 8, false, 0, true), small},
      {"small, borderless", box(0, 6, true, 0, true), small},
      {"small pill", box(3, 40, true, 0, true), small},
      {"small, over its own shadow", box(2, 6, true, 8, true), small},
      {"over a shadow narrower than its feather", box(2, 8, true, 0.5f, true), large},
  };
  for (const Case& k : cases) {
    DrawList plain, turned;
    plain.style_box(k.sb, k.r);
    turned.push_transform(Transform2D::make({0, 0}, std::numbers::pi_v<float>, {1, 1}, k.r.center()));
    turned.style_box(k.sb, k.r);
    bool pictured = false;
    for (const Vertex& v : plain.vertices()) pictured = pictured || v.uv.x > -0.5f;
    EXPECT_TRUE(pictured) << k.what;
    const Rect inside = k.r.grown(-20);
    for (float y = k.r.top() - 9.5f; y < k.r.bottom() + 10; ++y)
      for (float x = k.r.left() - 9.5f; x < k.r.right() + 10; ++x) {
        if (inside.size.x > 0 && inside.size.y > 0 && inside.has_point({x, y})) continue;  // the plain middle
        // Off the quads' diagonals, which pass through pixel centres; a centre on an edge of the
        // rings (whose two sides differ there) may go either way.
        const Vec2 e{0.003f, -0.002f};
        Color a = seen_at(plain, Vec2(x, y) + e), b = seen_at(turned, Vec2(x, y) + e), c = seen_at(turned, Vec2(x, y) - e);
        if (std::abs(b.a - c.a) > 0.03f || std::abs(b.r - c.r) > 0.03f || std::abs(b.g - c.g) > 0.03f ||
            std::abs(b.b - c.b) > 0.03f)
          continue;
        ASSERT_NEAR(a.a, b.a, 0.03f) << k.what << " at " << x << "," << y;
        if (b.a > 0.05f) {
          ASSERT_NEAR(a.r, b.r, 0.03f) << k.what << " at " << x << "," << y;
          ASSERT_NEAR(a.g, b.g, 0.03f) << k.what << " at " << x << "," << y;
          ASSERT_NEAR(a.b, b.b, 0.03f) << k.what << " at " << x << "," << y;
        }
      }
  }
}

// A tint (a control's modulate, applied after the modulates it pushes itself) shows what the same
// modulate shows, on boxes whose colours depend on it otherwise than by tinting (a shadow right
// under a translucent box) as on the others.
TEST(Tessellation, ATintShowsWhatTheSameModulateShows) {
  const Color edge(0.8f, 0.6f, 0.2f, 0.7f), fill(0.1f, 0.2f, 0.5f, 0.9f), tint(1.f, 0.8f, 0.9f, 0.5f);
  struct Case {
    const char* what;
    float shadow;
    Color inner;  // a modulate pushed inside the tint
  } cases[] = {
      {"plain box", 0, Color()},
      {"over its own shadow", 6, Color()},
      {"over its own shadow, modulated inside", 6, Color(0.5f, 1.f, 1.f, 0.8f)},
  };
  const Rect r{{20, 20}, {100, 60}};
  for (const Case& k : cases) {
    StyleBox sb;
    sb.bg = fill;
    sb.border_color = edge;
    sb.set_border(2).set_radius(8);
    sb.shadow_size = k.shadow;
    DrawList tinted, modulated;
    tinted.push_tint(tint);
    tinted.push_modulate(k.inner);
    tinted.style_box(sb, r);
    tinted.pop_modulate();
    tinted.pop_tint();
    modulated.push_modulate(tint);
    modulated.push_modulate(k.inner);
    modulated.style_box(sb, r);
    for (float y = 10.5f; y < 90; y += 1.f)
      for (float x = 10.5f; x < 130; x += 1.f) {
        const Vec2 p = Vec2(x, y) + Vec2(0.003f, -0.002f);
        Color a = seen_at(tinted, p), b = seen_at(modulated, p);
        ASSERT_NEAR(a.a, b.a, 0.02f) << k.what << " at " << x << "," << y;
        if (b.a > 0.05f) {
          ASSERT_NEAR(a.r, b.r, 0.02f) << k.what << " at " << x << "," << y;
          ASSERT_NEAR(a.g, b.g, 0.02f) << k.what << " at " << x << "," << y;
          ASSERT_NEAR(a.b, b.b, 0.02f) << k.what << " at " << x << "," << y;
        }
      }
  }
}

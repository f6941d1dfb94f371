// What the recorded triangles of feathered shapes cover, worked out on the CPU: at a point, every
// triangle over it in order, its vertex colours interpolated and laid over one another. The fringes
// that grow from an edge (beyond a border, either side of an outline or a closed stroke, around a
// lone shadow) must fade that edge's own colour over their width.
#include <gtest/gtest.h>

#include <functional>

#include "platform/gfx/draw_list.h"

using namespace platform::gfx;

namespace {

// Source-over of every triangle covering p, in the order recorded, over transparent black.
Color seen_at(const DrawList& dl, Vec2 p) {
  const auto& v = dl.vertices();
  const auto& ix = dl.indices();
  float r = 0, g = 0, b = 0, a = 0;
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

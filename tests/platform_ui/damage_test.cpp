// FrameDiff: which part of a target a frame must draw again, from the last frame's draw list and
// this one's (no GL needed).
#include <gtest/gtest.h>

#include <functional>

#include "platform/gfx/damage.h"

using namespace platform::gfx;

namespace {

// The area checks below work from this size: 640 x 480 is 307200 pixels, and a twentieth of it is
// 15360.
constexpr int W = 640, H = 480;

// Every pixel of r lies in the region (or the region is all of it).
bool covers(const Region& g, const PixelRect& r) {
  // A region marked all covers whatever is asked, so tests that care about its rectangles assert
  // that all is false first.
  if (g.all) return true;
  // Goes pixel by pixel, so a rectangle that several of the region's rectangles cover between them
  // counts as covered. An empty r has no pixels to test and is covered.
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = r.x0; x < r.x1; ++x) {
      bool in = false;
      // Rectangles are half-open: x0 and y0 belong to them, x1 and y1 do not.
      for (const PixelRect& q : g.rects) in = in || (x >= q.x0 && x < q.x1 && y >= q.y0 && y < q.y1);
      if (!in) return false;
    }
  return true;
}

// Whether any pixel of r lies in the region.
bool touches(const Region& g, const PixelRect& r) {
  return g.intersects(r);
}

// One transform per shape, as the scene tree pushes one per control.
void box(DrawList& dl, Rect r, Color c = Color(1, 1, 1, 1)) {
  dl.push_transform(Transform2D::translation(r.pos));
  dl.rect({{0, 0}, r.size}, c);
  dl.pop_transform();
}

// Keeps one FrameDiff from call to call, so each frame() is compared with the list given before
// it. The inputs stay too: a test sets in.time or in.stamp and the next frame() sees it.
struct Frames {
  FrameDiff diff;
  FrameDiff::Inputs in;
  // The region is returned by reference and belongs to one comparison: read it before calling
  // frame() again.
  const Region& frame(const std::function<void(DrawList&)>& fill) {
    DrawList dl;
    fill(dl);
    return diff.compare(dl, W, H, in);
  }
};

TEST(FrameDiff, RedrawsWhatAppearsVanishesOrChangesAndNothingElse) {
  // b and c overlap on purpose, in 320,210 to 350,230, so that drawing order matters there. a
  // stands clear of both.
  const Rect a{{10, 10}, {40, 40}}, b{{300, 200}, {50, 30}}, c{{320, 210}, {50, 30}};
  const PixelRect pa{10, 10, 50, 50}, pb{300, 200, 350, 230}, pc{320, 210, 370, 240};
  struct Case {
    const char* what;
    std::function<void(DrawList&)> next;
    // Pixels in neither list are left open. When b goes from the middle, c is not listed as kept,
    // because it shares pixels with b.
    std::vector<PixelRect> redrawn, kept;
  };
  // The box added in front shifts the place of the others in the list, and they must still be
  // matched with their old selves. Swapping b and c can change only the pixels they share.
  const Case cases[] = {
      {"the same list", [&](DrawList& d) { box(d, a), box(d, b), box(d, c); }, {}, {pa, pb, pc}},
      {"one moved", [&](DrawList& d) { box(d, {{60, 60}, {40, 40}}), box(d, b), box(d, c); },
       {pa, {60, 60, 100, 100}}, {pb, pc}},
      {"one recoloured", [&](DrawList& d) { box(d, a, Color(1, 0, 0, 1)), box(d, b), box(d, c); }, {pa}, {pb, pc}},
      {"one gone from the middle", [&](DrawList& d) { box(d, a), box(d, c); }, {pb}, {pa}},
      {"the last gone", [&](DrawList& d) { box(d, a), box(d, b); }, {pc}, {pa}},
      {"one added in front", [&](DrawList& d) { box(d, {{200, 300}, {20, 20}}), box(d, a), box(d, b), box(d, c); },
       {{200, 300, 220, 320}}, {pa, pb, pc}},
      {"two that overlap swapped", [&](DrawList& d) { box(d, a), box(d, c), box(d, b); },
       {pb.intersection(pc)}, {pa}},
  };
  for (const Case& k : cases) {
    // A new FrameDiff for each case: the first frame only gives it a past, so its result is
    // ignored.
    Frames f;
    f.frame([&](DrawList& d) { box(d, a), box(d, b), box(d, c); });
    const Region& g = f.frame(k.next);
    // Without this a region of everything would pass each covers() check below.
    ASSERT_FALSE(g.all) << k.what;
    for (const PixelRect& r : k.redrawn) EXPECT_TRUE(covers(g, r)) << k.what;
    for (const PixelRect& r : k.kept) EXPECT_FALSE(touches(g, r)) << k.what;
    // An unchanged list must give no region at all, not merely one that misses the three boxes.
    if (k.redrawn.empty()) {
      EXPECT_TRUE(g.empty()) << k.what;
    }
    // No rectangle may be empty and no two may share a pixel, or that pixel would be listed for
    // redrawing twice.
    for (std::size_t i = 0; i < g.rects.size(); ++i) {
      EXPECT_FALSE(g.rects[i].empty()) << k.what;
      for (std::size_t j = i + 1; j < g.rects.size(); ++j) EXPECT_FALSE(g.rects[i].intersects(g.rects[j])) << k.what;
    }
  }
}

TEST(FrameDiff, RedrawsNoMoreThanTheBoxesOfWhatChanged) {
  // A row of buttons 30 pixels high, off the grid's lines: the cells they touch reach 14 pixels
  // below them, and the row's rectangle runs across the gaps between them.
  auto row = [](DrawList& d, float alpha) {
    // Only the alpha differs between the two frames. Button i spans x from 20 + 70i to 80 + 70i,
    // so the last ends at 570 and ten pixels separate neighbours.
    for (int i = 0; i < 8; ++i) box(d, {{20.f + 70.f * i, 50}, {60, 30}}, Color(1, 1, 1, alpha));
  };
  Frames f;
  f.frame([&](DrawList& d) { row(d, 1); });
  const Region& g = f.frame([&](DrawList& d) { row(d, 0.5f); });
  ASSERT_FALSE(g.all);
  ASSERT_FALSE(g.rects.empty());
  // The buttons must be covered, while the gaps between them may or may not be.
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(covers(g, {20 + 70 * i, 50, 80 + 70 * i, 80}));
  // The boxes together span 20,50 to 570,80, and one pixel more on each side gives these numbers.
  const PixelRect hull{19, 49, 571, 81};  // the buttons' boxes, a pixel wider each side
  // A rectangle equals its intersection with the hull only if it lies wholly inside, so this
  // catches any that spill over to the grid's lines.
  for (const PixelRect& r : g.rects) EXPECT_EQ(r.intersection(hull), r);
}

TEST(FrameDiff, NeighboursGoAsOneRectangleWhenTheirBoxAddsLessThanARectangleCosts) {
  // Two boxes that change: a pixel between them costs a rectangle's draws only when the gap
  // between them is narrow.
  struct Case {
    const char* what;
    Rect second;
    std::size_t rects;
  };
  const Rect first{{20, 50}, {60, 30}};
  // With boxes 60 wide and 30 high, the narrow gap is 40 x 30, or 1200 extra pixels. The far one
  // is 420 x 30, or 12600, and the one down the target 220 x 60, or 13200.
  const Case cases[] = {
      {"a narrow gap in a row", {{120, 50}, {60, 30}}, 1},
      {"far along the row", {{500, 50}, {60, 30}}, 2},
      {"a row further down", {{20, 300}, {60, 30}}, 2},
  };
  for (const Case& k : cases) {
    Frames f;
    auto scene = [&](DrawList& d, float alpha) {
      box(d, first, Color(1, 1, 1, alpha));
      box(d, k.second, Color(1, 1, 1, alpha));
    };
    f.frame([&](DrawList& d) { scene(d, 1); });
    const Region& g = f.frame([&](DrawList& d) { scene(d, 0.5f); });
    ASSERT_FALSE(g.all) << k.what;
    EXPECT_EQ(g.rects.size(), k.rects) << k.what;
    EXPECT_TRUE(covers(g, {20, 50, 80, 80})) << k.what;
    // The positions and sizes in the cases are whole numbers, so the casts lose nothing.
    const PixelRect s{int(k.second.pos.x), int(k.second.pos.y), int(k.second.end().x), int(k.second.end().y)};
    EXPECT_TRUE(covers(g, s)) << k.what;
    // Each 60 x 30 box grown by a pixel is 62 x 32, or 1984 pixels. The two make 3968, and the + 1
    // lets the area be exactly that.
    if (k.rects == 2)
      EXPECT_LT(g.area(W, H), 2 * 62 * 32 + 1) << k.what << ": the boxes alone, a pixel wider each side";
  }
}

TEST(FrameDiff, ManySpecksApartJoinTheirNearestAndNotIntoWholeRows) {
  // Forty specks far apart change at once: more than the region keeps as rectangles of its own.
  // Only near neighbours are joined; the rest of the target is left as it is.
  auto specks = [](DrawList& d, float alpha) {
    // Eight columns 75 apart and five rows 90 apart: speck 39 is in column 7, row 4, at 555,400.
    for (int i = 0; i < 40; ++i)
      box(d, {{30.f + 75.f * (i % 8), 40.f + 90.f * (i / 8)}, {4, 4}}, Color(1, 1, 1, alpha));
  };
  Frames f;
  // Well below the forty specks, so joining is forced whatever it costs in pixels.
  f.diff.max_rects = 16;
  f.frame([&](DrawList& d) { specks(d, 1); });
  const Region& g = f.frame([&](DrawList& d) { specks(d, 0.5f); });
  ASSERT_FALSE(g.all);
  EXPECT_LE(static_cast<int>(g.rects.size()), f.diff.max_rects);
  for (int i = 0; i < 40; ++i) {
    int x = 30 + 75 * (i % 8), y = 40 + 90 * (i / 8);
    EXPECT_TRUE(covers(g, {x, y, x + 4, y + 4})) << "speck " << i;
  }
  for (std::size_t i = 0; i < g.rects.size(); ++i)
    for (std::size_t j = i + 1; j < g.rects.size(); ++j) EXPECT_FALSE(g.rects[i].intersects(g.rects[j]));
  // The specks alone are 40 x 16 = 640 pixels. Joined into whole rows with a pixel round them,
  // they would make five strips of 531 x 6, or 15930, which is over the limit of 15360.
  EXPECT_LT(g.area(W, H), W * H / 20) << "joined specks draw about the specks and the gaps between a few";
}

TEST(FrameDiff, DrawsEverythingWhenThePastIsUnknownOrUnknowable) {
  Frames f;
  auto scene = [](DrawList& d) { box(d, {{10, 10}, {20, 20}}); };
  EXPECT_TRUE(f.frame(scene).all) << "the first frame";
  // The same scene again gives nothing, so the full redraw after forget() comes from the lost past
  // and not from the scene.
  EXPECT_TRUE(f.frame(scene).empty());
  f.diff.forget();
  EXPECT_TRUE(f.frame(scene).all) << "after forget";
  DrawList dl;
  scene(dl);
  // Calls compare() directly, because frame() passes a fixed size. The list is the one already
  // seen and only the width differs.
  EXPECT_TRUE(f.diff.compare(dl, W + 1, H, f.in).all) << "a new size";
  EXPECT_TRUE(f.frame([&](DrawList& d) {
                 scene(d);
                 d.callback([](Renderer&) {});
               }).all)
      << "a callback that may draw anything on the target";
  // The list before this one held a callback and this one does not, yet nothing is due: an
  // offscreen callback does not count as drawing here.
  EXPECT_TRUE(f.frame([&](DrawList& d) {
                 scene(d);
                 d.offscreen_callback([](Renderer&) {});
               }).empty())
      << "one that draws only into other targets changes nothing here";
}

TEST(FrameDiff, TexturesTheClockAndTheCoverageChangeWhatTheyDraw) {
  Frames f;
  std::uint64_t stamp = 1;
  auto pic = Texture::from_image(Image(4, 4, Color(1, 0, 0, 1)));
  // Makes the picture's content stamp a number the test sets, so its pixels can "change" without
  // the texture being touched. Other textures report their own revision. The lambda captures stamp
  // by reference, so assigning it later is enough.
  f.in.stamp = [&](const Texture& t) { return t.id() == pic->id() ? stamp : t.revision(); };
  // The shader reads u_time, so what it draws depends on in.time although its entry in the list
  // stays the same.
  auto clock = Material::make(Shader::make("reloj", "void main() { frag_color = vec4(fract(u_time)); }"));
  const PixelRect shown{100, 100, 164, 164}, timed{300, 300, 340, 340}, other{10, 10, 30, 30};
  auto scene = [&](DrawList& d) {
    box(d, {{10, 10}, {20, 20}});
    d.texture_rect(pic, {{100, 100}, {64, 64}});
    d.push_material(clock);
    d.rect({{300, 300}, {40, 40}}, Color(1, 1, 1, 1));
    d.pop_material();
  };
  f.frame(scene);
  EXPECT_TRUE(f.frame(scene).empty()) << "nothing changed, the clock stood still";
  // Only the clock moves: the rectangle with the clock's material is due and the picture is not.
  f.in.time = 1.5;
  const Region& g = f.frame(scene);
  EXPECT_TRUE(covers(g, timed));
  EXPECT_FALSE(touches(g, shown));
  // The time stays at 1.5 from here on, so only the picture may be redrawn.
  stamp = 2;
  const Region& h = f.frame(scene);
  EXPECT_TRUE(covers(h, shown)) << "the picture's pixels changed";
  EXPECT_FALSE(touches(h, timed));
  EXPECT_FALSE(touches(h, other));
  // Most of the target changing: all of it, in one go.
  const Region& big = f.frame([&](DrawList& d) {
    scene(d);
    box(d, {{0, 0}, {600, 400}}, Color(0, 0, 1, 0.5f));
  });
  // The new box has 600 x 400 = 240000 of the 307200 pixels, about 78 percent, enough for the
  // region to give up on rectangles.
  EXPECT_TRUE(big.all);
}

TEST(FrameDiff, ShadersReadingTheScreenChangeWithWhatIsBelowThem) {
  auto reader = [](int reach) {
    auto m = Material::make(Shader::make("lee", "void main() { frag_color = texture(u_screen, screen_uv()); }"));
    // The two settings below are what the comparison goes by: both readers share one shader
    // source, and only the declared reach tells them apart.
    m->reads_screen = true;
    m->screen_reach = reach;
    return m;
  };
  // A reach of 8 means pixels up to 8 away from the shape may be read; -1 sets no limit.
  auto near = reader(8), anywhere = reader(-1);
  const PixelRect lens{200, 200, 260, 260};
  auto scene = [&](DrawList& d, Vec2 mover, const MaterialPtr& m) {
    // The mover is drawn before the lens, so it is part of the screen the lens reads.
    box(d, {mover, {10, 10}});
    d.push_material(m);
    d.rect({{200, 200}, {60, 60}}, Color(1, 1, 1, 1));
    d.pop_material();
  };
  {
    Frames f;
    f.frame([&](DrawList& d) { scene(d, {20, 20}, near); });
    // The mover's old and new places span 20 to 40 across, far from 192, where the lens's reach
    // begins.
    const Region& far = f.frame([&](DrawList& d) { scene(d, {30, 20}, near); });
    EXPECT_FALSE(touches(far, lens)) << "a change far below it leaves it as it was";
    const Region& under = f.frame([&](DrawList& d) { scene(d, {230, 230}, near); });
    EXPECT_TRUE(covers(under, lens)) << "a change under it changes all of it";
    // The reach runs from 192,192 to 268,268. Cutting it to the target changes nothing here, but
    // would for a lens at an edge.
    EXPECT_TRUE(covers(under, lens.grown(8).intersection({0, 0, W, H})))
        << "and what it reads, within its reach, is drawn again for it";
    // The mover now spans 264 to 274: past the lens's edge at 260, but still inside its reach,
    // which ends at 268.
    const Region& beside = f.frame([&](DrawList& d) { scene(d, {264, 230}, near); });
    EXPECT_TRUE(covers(beside, lens)) << "a change within its reach, beside it";
  }
  {
    Frames f;
    f.frame([&](DrawList& d) { scene(d, {20, 20}, anywhere); });
    // The same small move that left the near reader alone must redraw this one.
    EXPECT_TRUE(covers(f.frame([&](DrawList& d) { scene(d, {30, 20}, anywhere); }), lens))
        << "reading anywhere, any change below it changes it";
  }
}

TEST(FrameDiff, ScreenPassesSpreadWhatChangedBelowThem) {
  int key = 1;
  auto scene = [&](DrawList& d, Vec2 mover, Vec2 above) {
    // Order in the list decides what is below: this box comes before the pass and the second one
    // after it.
    box(d, {mover, {10, 10}});
    ScreenPass p;
    p.reach = 30;
    // Stands for the pass's parameters: the list cannot look inside the draw function, so a change
    // in them must show in the key.
    p.key = static_cast<std::uint64_t>(key);
    // Comparing lists does not run the pass, so an empty function will do.
    p.draw = [](Renderer&, const Region&) {};
    d.screen_pass(std::move(p));
    box(d, {above, {10, 10}});
  };
  Frames f;
  f.frame([&](DrawList& d) { scene(d, {100, 100}, {400, 100}); });
  EXPECT_TRUE(f.diff.changed_below_pass(0).all) << "the first frame";
  const Region& g = f.frame([&](DrawList& d) { scene(d, {100, 100}, {400, 100}); });
  EXPECT_TRUE(g.empty());
  EXPECT_TRUE(f.diff.changed_below_pass(0).empty());
  // The mover's two places span 100,100 to 120,110, and 30 more on each side gives 70,70 to
  // 150,140.
  const Region& moved = f.frame([&](DrawList& d) { scene(d, {110, 100}, {400, 100}); });
  EXPECT_TRUE(covers(moved, {70, 70, 150, 140})) << "the change below, grown by the pass's reach";
  EXPECT_FALSE(touches(moved, {400, 100, 410, 110}));
  // What changed below the pass is reported without the pass's reach added.
  EXPECT_TRUE(covers(f.diff.changed_below_pass(0), {100, 100, 120, 110}));
  EXPECT_FALSE(touches(f.diff.changed_below_pass(0), {200, 100, 210, 110}));
  // The box above goes from 400 to 420. The ten pixels between its two places are expected too, as
  // so narrow a gap is joined.
  const Region& above = f.frame([&](DrawList& d) { scene(d, {110, 100}, {420, 100}); });
  EXPECT_TRUE(f.diff.changed_below_pass(0).empty()) << "a change above the pass is not below it";
  EXPECT_TRUE(covers(above, {400, 100, 430, 110}));
  EXPECT_FALSE(touches(above, {110, 100, 120, 110}));
  // The scene reads key by reference, so the next list differs from the last only in the pass's
  // key.
  key = 2;
  EXPECT_TRUE(f.frame([&](DrawList& d) { scene(d, {110, 100}, {420, 100}); }).all) << "new parameters";
}

// The picture below a pass, kept apart from what the pass adds, is drawn again only where it
// changed and where a screen reader below the pass that is drawn again reads: not over the pass's
// reach, nor for a reader above the pass.
TEST(FrameDiff, BelowAPassOnlyWhatChangedAndWhatReadersThereRead) {
  auto reader = Material::make(Shader::make("lee", "void main() { frag_color = texture(u_screen, screen_uv()); }"));
  reader->reads_screen = true;
  reader->screen_reach = 8;
  auto lens = [&](DrawList& d, Vec2 at) {
    d.push_material(reader);
    d.rect({at, {40, 40}}, Color(1, 1, 1, 1));
    d.pop_material();
  };
  // One reader sits below the pass and one above it, so the test can tell which of them adds to
  // the picture below.
  auto scene = [&](DrawList& d, Vec2 mover) {
    box(d, {mover, {10, 10}});
    lens(d, {200, 100});
    ScreenPass p;
    p.reach = 30;
    p.draw = [](Renderer&, const Region&) {};
    d.screen_pass(std::move(p));
    lens(d, {400, 300});
  };
  Frames f;
  f.frame([&](DrawList& d) { scene(d, {100, 100}); });
  EXPECT_TRUE(f.diff.redraw_below_first_pass().all) << "the first frame";
  f.frame([&](DrawList& d) { scene(d, {110, 100}); });
  // Taken as a copy, so it does not depend on what the next comparison does to the FrameDiff.
  Region below = f.diff.redraw_below_first_pass();
  EXPECT_TRUE(covers(below, {100, 100, 120, 110}));
  EXPECT_FALSE(touches(below, {150, 100, 160, 110})) << "the pass's reach is the window's alone";
  EXPECT_TRUE(covers(f.diff.region(), {150, 100, 160, 110}));
  f.frame([&](DrawList& d) { scene(d, {205, 105}); });
  below = f.diff.redraw_below_first_pass();
  // The mover has landed on the reader at 200,100, which is 40 on a side. With its reach of 8 that
  // makes 192,92 to 248,148.
  EXPECT_TRUE(covers(below, {192, 92, 248, 148})) << "the reader below, and what it reads";
  f.frame([&](DrawList& d) { scene(d, {405, 305}); });
  below = f.diff.redraw_below_first_pass();
  EXPECT_TRUE(covers(below, {405, 305, 415, 315}));
  // This corner is inside the upper reader's reach, which ends at 448,348, but clear of the mover,
  // which ends at 415,315. Touching it would mean that reader had been counted.
  EXPECT_FALSE(touches(below, {432, 332, 448, 348})) << "a reader above the pass reads the window";
  EXPECT_TRUE(covers(f.diff.region(), {392, 292, 448, 348}));
  DrawList plain;
  box(plain, {{10, 10}, {10, 10}});
  f.diff.compare(plain, W, H, f.in);
  // With no pass in the list there is no separate picture below one, and the answer is everything.
  EXPECT_TRUE(f.diff.redraw_below_first_pass().all) << "no pass";
}

}  // namespace

TEST(Region, JoinsCloseRectanglesForCopyingAndKeepsFarOnesApart) {
  struct Case {
    const char* what;
    std::vector<PixelRect> rects;
    std::size_t count;  // rectangles handed over
    // SIZE_MAX marks a case with no limit on the count, which goes through Region::joined(). The
    // others call join_rects() with their limit.
    std::size_t at_most = SIZE_MAX;
  };
  // The cost is 1000 pixels a rectangle. Closing the first gap adds 10 x 30 = 300, so the two
  // join; closing the third case's adds 300 x 100 = 30000, so they stay. With four far apart,
  // joining down a side adds 2900 pixels and across 3900, so the sides go first.
  const std::vector<Case> cases = {
      {"one row split by a narrow gap", {{0, 0, 100, 30}, {110, 0, 200, 30}}, 1},
      {"two rows far apart", {{0, 0, 200, 30}, {0, 300, 200, 330}}, 2},
      {"a gap worth more than a copy", {{0, 0, 100, 100}, {400, 0, 500, 100}}, 2},
      // Joining the two short ones would cut into the long one between them: all three stay.
      {"a join that would cross a third", {{0, 0, 10, 30}, {20, 0, 30, 30}, {12, 20, 18, 200}}, 3},
      {"a row of three joins into one", {{0, 0, 50, 20}, {60, 0, 110, 20}, {120, 0, 170, 20}}, 1},
      // Too many: joined past the cost, the closest first, until few enough.
      {"four far apart kept to two", {{0, 0, 10, 10}, {0, 300, 10, 310}, {400, 0, 410, 10}, {400, 300, 410, 310}}, 2, 2},
      {"a box over another joins it too",
       {{0, 0, 10, 10}, {100, 100, 110, 110}, {50, 50, 60, 60}, {400, 400, 410, 410}}, 2, 2},
  };
  for (const Case& c : cases) {
    Region g{false, c.rects};
    std::vector<PixelRect> out = c.at_most == SIZE_MAX ? g.joined(1000) : join_rects(c.rects, 1000, c.at_most);
    EXPECT_EQ(out.size(), c.count) << c.what;
    // Wrapped as a region so that covers() can check that joining lost no pixel of the input.
    Region shown{false, out};
    for (const PixelRect& r : c.rects) EXPECT_TRUE(covers(shown, r)) << c.what;
    for (std::size_t i = 0; i < out.size(); ++i)
      for (std::size_t j = i + 1; j < out.size(); ++j) EXPECT_FALSE(out[i].intersects(out[j])) << c.what;
  }
  // Both everything and nothing give an empty list, so a caller must look at all before reading
  // the rectangles.
  EXPECT_TRUE(Region::everything().joined(1000).empty());
  EXPECT_TRUE(Region::nothing().joined(1000).empty());
}

// A frame that draws again a row of buttons gets every triangle of the panels under them that
// reaches into the row: a panel's inside must come as level bands, not bands top to bottom.
TEST(DrawList, ShapesFillInLevelBandsThatCoverThemOnce) {
  struct Case {
    const char* what;
    std::function<void(DrawList&)> draw;
    float area;  // inside the outline drawn
    int most;    // triangles at most reaching into a row 10 pixels high across the middle
  };
  StyleBox panel;
  panel.set_radius(8);
  // Smoothed edges would add triangles outside the outline and spoil the area sum.
  panel.anti_aliased = false;
  // A square of side 16 less a circle of radius 8: about 54.9 pixels, which leaves the panel
  // 13945.
  const float corner = 8.f * 8.f * (4.f - 3.14159265f);  // the four corners' cut
  const std::vector<Case> cases = {
      {"a rounded panel", [&](DrawList& d) { d.style_box(panel, {{0, 0}, {140, 100}}); }, 140.f * 100.f - corner, 2},
      {"a square one", [](DrawList& d) { d.rect({{0, 0}, {140, 100}}, Color(1, 1, 1, 1), false); }, 14000.f, 2},
      // A regular 32-gon of radius 50.
      {"a disc", [](DrawList& d) { d.circle({70, 50}, 50, Color(1, 1, 1, 1), false, 32); }, 7803.7f, 4},
  };
  for (const Case& c : cases) {
    DrawList dl;
    c.draw(dl);
    const auto& v = dl.vertices();
    const auto& ix = dl.indices();
    ASSERT_FALSE(ix.empty()) << c.what;
    float sum = 0;
    int in_row = 0;
    for (std::size_t t = 0; t + 2 < ix.size(); t += 3) {
      Vec2 a = v[ix[t]].pos, b = v[ix[t + 1]].pos, p = v[ix[t + 2]].pos;
      // Half the cross product of two sides is a triangle's area, and abs() makes the winding
      // irrelevant. Triangles that overlapped would push the sum over the outline's area, and
      // holes would pull it under.
      sum += std::abs((b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y)) * 0.5f;
      // The shapes are 100 high, so this row is their middle. The comparisons are strict: a
      // triangle that only meets the row's edge does not count.
      if (std::max({a.y, b.y, p.y}) > 45.f && std::min({a.y, b.y, p.y}) < 55.f) ++in_row;
    }
    EXPECT_NEAR(sum, c.area, c.area * 0.01f) << c.what;
    // Two triangles are one level band across the shape. A fan, or bands from top to bottom, would
    // bring many more into the row.
    EXPECT_LE(in_row, c.most) << c.what;
  }
}

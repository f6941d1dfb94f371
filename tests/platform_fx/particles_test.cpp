/*
 * Drives particle emitters with simulated time and checks how many particles live, where they are,
 * how they look and what they draw, with no window involved. A test sets the emitter's fields,
 * turns emission on, advances it with update or the run helper, and then reads the particles back.
 * Settings come before set_emitting because starting can already simulate, as the preprocess case
 * shows.
 */
#include "platform/fx/particles.h"

#include "platform/gfx/damage.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;
using namespace platform::fx;

namespace {

// Advances p by the given time in frame-sized steps, the last one cut to what is left. The 1e-9
// margin keeps rounding in t from adding a sliver of a step: 0.5 s is 30 updates.
void run(Particles& p, double seconds, double frame = 1.0 / 60.0) {
  for (double t = 0; t < seconds - 1e-9; t += frame) p.update(std::min(frame, seconds - t));
}

float angle_deg(Vec2 v) {
  return std::atan2(v.y, v.x) * 180.f / 3.14159265f;
}

}  // namespace

// Twenty births over a 1 s lifetime are one every 0.05 s, so half a second gives 10. Half a second
// after stopping, about the younger half is left; the range of 9 to 11 allows for a particle on
// the edge of its life.
TEST(Particles, ContinuousEmissionSpreadsBirthsOverTheLifetime) {
  Particles p;
  p.amount = 20;
  p.lifetime = 1.f;
  p.set_emitting(true);
  run(p, 0.5);
  EXPECT_EQ(p.active_count(), 10);
  run(p, 1.0);
  EXPECT_EQ(p.active_count(), 20) << "steady state: every particle alive";
  p.set_emitting(false);
  run(p, 0.5);
  EXPECT_LE(p.active_count(), 11);
  EXPECT_GE(p.active_count(), 9);
  run(p, 0.6);
  EXPECT_EQ(p.active_count(), 0) << "stopping lets the live ones finish";

  // Fewer particles when the caller scales the amount down for effects quality.
  p.amount = 5;
  p.restart();
  run(p, 1.5);
  EXPECT_EQ(p.active_count(), 5);
}

TEST(Particles, OneShotBurstLivesItsLifetimeThenFinishesOnce) {
  Particles p;
  p.amount = 12;
  p.lifetime = 0.8f;
  p.one_shot = true;
  p.explosiveness = 1.f;
  int finished = 0;
  auto c = p.finished.connect([&] { ++finished; });
  p.set_emitting(true);
  p.update(1.0 / 60);
  EXPECT_EQ(p.active_count(), 12) << "explosiveness 1: all born together";
  // The burst is 1/60 + 0.7 s old after this, short of its 0.8 s; the next run takes it past that,
  // and the emitter turns itself off.
  run(p, 0.7);
  EXPECT_EQ(p.active_count(), 12);
  run(p, 0.2);
  EXPECT_EQ(p.active_count(), 0);
  EXPECT_FALSE(p.emitting());
  run(p, 2.0);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(p.active_count(), 0) << "a one-shot is not reborn";

  p.restart();
  run(p, 0.1);
  EXPECT_EQ(p.active_count(), 12);

  // Lifetime randomness shortens lives but never lengthens them.
  Particles r;
  // Lives fall between 0.5 and 1 s, so the checks at 0.45, 0.75 and 1.05 s find all, some and none
  // alive.
  r.amount = 40;
  r.lifetime = 1.f;
  r.lifetime_randomness = 0.5f;
  r.one_shot = true;
  r.explosiveness = 1.f;
  r.set_emitting(true);
  run(r, 0.45);
  EXPECT_EQ(r.active_count(), 40);
  run(r, 0.3);
  EXPECT_GT(r.active_count(), 0);
  EXPECT_LT(r.active_count(), 40);
  run(r, 0.3);
  EXPECT_EQ(r.active_count(), 0);
}

TEST(Particles, DirectionSpreadAndSpeedStayInTheirRanges) {
  struct Case {
    Vec2 dir;
    float spread;
  } cases[] = {{{0, -1}, 30.f}, {{1, 0}, 5.f}, {{-1, 1}, 90.f}};
  for (const auto& c : cases) {
    Particles p(42);
    p.amount = 300;
    p.lifetime = 1.f;
    p.one_shot = true;
    p.explosiveness = 1.f;
    p.direction = c.dir;
    p.spread = c.spread;
    p.speed = {50.f, 80.f};
    p.set_emitting(true);
    p.update(0.001);
    float base = angle_deg(c.dir), widest = 0.f;
    for (const auto& q : p.particles()) {
      ASSERT_TRUE(q.active);
      // Wraps across the half turn: with the base at 135 degrees, a particle heading for 200 reads
      // as -160, and the difference of -295 becomes 65, inside the spread of 90.
      float d = std::remainder(angle_deg(q.vel) - base, 360.f);
      EXPECT_LE(std::abs(d), c.spread + 0.01f);
      widest = std::max(widest, std::abs(d));
      float s = std::hypot(q.vel.x, q.vel.y);
      EXPECT_GE(s, 49.99f);
      EXPECT_LE(s, 80.01f);
    }
    EXPECT_GT(widest, c.spread * 0.9f) << "the whole spread is used";
  }

  // Emission shapes.
  Particles ring;
  ring.amount = 50;
  ring.one_shot = true;
  ring.explosiveness = 1.f;
  ring.shape = EmissionShape::CircleOutline;
  ring.circle_radius = 40.f;
  ring.set_emitting(true);
  ring.update(0.001);
  for (const auto& q : ring.particles()) EXPECT_NEAR(std::hypot(q.pos.x, q.pos.y), 40.f, 0.01f);
  Particles box;
  box.amount = 50;
  box.one_shot = true;
  box.explosiveness = 1.f;
  box.shape = EmissionShape::Rect;
  box.rect_extents = {30.f, 10.f};
  box.set_emitting(true);
  box.update(0.001);
  for (const auto& q : box.particles()) {
    EXPECT_LE(std::abs(q.pos.x), 30.f);
    EXPECT_LE(std::abs(q.pos.y), 10.f);
  }
}

TEST(Particles, ForcesCurvesAndRampsShapeEachLife) {
  // A single particle, so particles()[0] is the one under test; with a 2 s life, 1 s is its
  // halfway point.
  auto single = [](Particles& p) {
    p.amount = 1;
    p.lifetime = 2.f;
    p.one_shot = true;
    p.explosiveness = 1.f;
  };
  Particles fall;
  single(fall);
  fall.gravity = {0, 100};
  fall.set_emitting(true);
  run(fall, 1.0);
  // Half of 100 * 1 * 1 is 50; the margin of 3 leaves room for the error of adding the motion up
  // in steps.
  EXPECT_NEAR(fall.particles()[0].pos.y, 50.f, 3.f);
  EXPECT_NEAR(fall.particles()[0].vel.y, 100.f, 1.f);

  Particles damped;
  single(damped);
  damped.speed = {100, 100};
  damped.damping = {60, 60};
  damped.set_emitting(true);
  run(damped, 1.0);
  EXPECT_NEAR(damped.particles()[0].vel.x, 40.f, 1.f);
  // After 1.9 s damping would have taken 60 * 1.9 = 114 from a speed of 100, leaving -14 if it
  // were not held at 0.
  run(damped, 0.9);
  EXPECT_FLOAT_EQ(damped.particles()[0].vel.x, 0.f) << "damping stops, never reverses";

  Particles orbit;
  single(orbit);
  orbit.shape = EmissionShape::CircleOutline;
  orbit.circle_radius = 50.f;
  orbit.orbit_velocity = {0.25f, 0.25f};
  orbit.set_emitting(true);
  orbit.update(1e-4);
  Vec2 start = orbit.particles()[0].pos;
  run(orbit, 1.0);
  Vec2 end = orbit.particles()[0].pos;
  EXPECT_NEAR(std::hypot(end.x, end.y), 50.f, 0.5f);
  EXPECT_NEAR(std::remainder(angle_deg(end) - angle_deg(start), 360.f), 90.f, 2.f) << "a quarter turn a second";

  Particles shaped;
  single(shaped);
  shaped.scale = {2, 2};
  // The curve is read over the life: halfway it is 1 and the scale 2 * 1; at 1.5 of 2 s it is 0.5
  // and the scale 1. The ramp's alpha is likewise 0.5 halfway.
  shaped.scale_curve.points = {{0, 0}, {0.5f, 1}, {1, 0}};
  shaped.color_ramp.stops = {{0.f, Color(1, 1, 1, 1)}, {1.f, Color(1, 0, 0, 0)}};
  shaped.start_colors.stops = {{0.f, Color(0, 0, 1, 1)}, {0.5f, Color(0, 1, 0, 1)}};
  shaped.start_colors.stepped = true;
  shaped.angular_velocity = {90, 90};
  shaped.set_emitting(true);
  run(shaped, 1.0);
  const Particle& q = shaped.particles()[0];
  EXPECT_NEAR(q.scale, 2.f, 0.05f);
  EXPECT_NEAR(q.color.a, 0.5f, 0.02f);
  EXPECT_TRUE(q.start_color == Color(0, 0, 1, 1) || q.start_color == Color(0, 1, 0, 1)) << "stepped: one of the stops";
  EXPECT_NEAR(q.angle, 90.f, 1.f);
  run(shaped, 0.5);
  EXPECT_NEAR(shaped.particles()[0].scale, 1.f, 0.05f);
}

TEST(Particles, PreSimulationAndCoordinateSpaces) {
  Particles pre;
  pre.amount = 10;
  pre.lifetime = 1.f;
  // These 3 s are simulated inside set_emitting, so the count is full without an update.
  pre.preprocess = 3.f;
  pre.set_emitting(true);
  EXPECT_EQ(pre.active_count(), 10) << "already in its steady state when it appears";

  Particles p;
  p.amount = 4;
  p.lifetime = 5.f;
  p.one_shot = true;
  p.explosiveness = 1.f;
  p.set_position({100, 0});
  p.set_emitting(true);
  p.update(0.01);
  EXPECT_EQ(p.world_position(p.particles()[0]), Vec2(100, 0));
  p.set_position({200, 0});
  EXPECT_EQ(p.world_position(p.particles()[0]), Vec2(200, 0)) << "local particles follow the emitter";
  p.set_local_coords(false);
  EXPECT_EQ(p.world_position(p.particles()[0]), Vec2(200, 0)) << "switching keeps them in place";
  p.set_position({300, 50});
  EXPECT_EQ(p.world_position(p.particles()[0]), Vec2(200, 0)) << "world particles stay behind";
  p.set_local_coords(true);
  EXPECT_EQ(p.world_position(p.particles()[0]), Vec2(200, 0));
  // Local again, the stored place is relative to the emitter: (200, 0) less (300, 50).
  EXPECT_EQ(p.particles()[0].pos, Vec2(-100, -50));

  // Born in world coordinates: at the emitter's place at birth.
  Particles w;
  w.amount = 1;
  w.one_shot = true;
  w.explosiveness = 1.f;
  w.set_local_coords(false);
  w.set_position({10, 20});
  w.set_emitting(true);
  w.update(0.01);
  EXPECT_EQ(w.particles()[0].pos, Vec2(10, 20));

  // One quad per live particle, in the requested blend.
  gfx::DrawList list;
  pre.blend = gfx::BlendMode::Add;
  pre.draw(list);
  EXPECT_EQ(list.vertices().size(), 40u);
  ASSERT_FALSE(list.commands().empty());
  EXPECT_EQ(list.commands().back().blend, gfx::BlendMode::Add);
}

// Embers drifting over a whole window: from one frame to the next only the pixels around each
// particle change, not the box that holds them all.
TEST(Particles, AFrameRedrawsAroundEachParticleNotTheirWholeBox) {
  Particles p;
  p.amount = 12;
  p.lifetime = 100.f;
  p.shape = EmissionShape::Rect;
  p.transform = gfx::Transform2D::translation({500, 500});
  p.rect_extents = {480, 480};
  p.direction = {0, -1};
  p.speed = {30, 30};
  p.explosiveness = 1.f;
  p.set_emitting(true);
  run(p, 0.5);
  ASSERT_EQ(p.active_count(), 12);
  gfx::FrameDiff diff;
  gfx::FrameDiff::Inputs in;
  in.stamp = [](const gfx::Texture& t) { return t.revision(); };
  // Gives the share of the 1000 x 1000 window that changed since the list compared before; a
  // region marked all counts as the whole.
  auto area = [&] {
    gfx::DrawList dl;
    p.draw(dl);
    const gfx::Region& r = diff.compare(dl, 1000, 1000, in);
    if (r.all) return 1.0;
    double a = 0;
    for (const gfx::PixelRect& q : r.rects) a += double(q.x1 - q.x0) * (q.y1 - q.y0);
    return a / 1e6;
  };
  // The first call only gives diff a frame to compare with, so its result is dropped.
  area();
  run(p, 1.0 / 60.0);
  // Twelve particles that each moved half a pixel must stay under 50,000 pixels; their common box
  // can cover up to 960 x 960, about 92% of the window.
  EXPECT_LT(area(), 0.05);
}

// CPU 2D particles: a fixed number of particles, each reborn once per lifetime cycle at its own
// phase, simulated on the CPU and drawn as textured quads into a DrawList.
//
// Units: pixels, seconds, degrees (spread, angles, angular velocity); orbit velocity in turns per
// second. `spread` is the half-angle around `direction` (180 covers every direction).
// Coordinates: with local_coords the particles live in the emitter's frame and move with it;
// otherwise they are left in the world where they were born. Switching at run time keeps every
// live particle where it is on screen.
//
// Time: `update(dt)` advances by dt (the caller passes game time, so the time scale applies);
// effects quality is the caller's business (it scales `amount`).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/rng.h"
#include "platform/core/signal.h"
#include "platform/gfx/draw_list.h"

namespace platform::fx {

using gfx::Color;
using gfx::Vec2;

// Colour stops over 0..1 (offsets ascending). Empty means white.
struct ColorRamp {
  std::vector<gfx::GradientStop> stops;
  bool stepped = false;  // each stop holds until the next (a pick among colours)
  Color sample(float t) const;
};

// A curve through points (x ascending, 0..1), linear between them; empty means 1.
struct Curve {
  std::vector<Vec2> points;
  float sample(float t) const;
};

enum class EmissionShape { Point, Rect, Circle, CircleOutline };

struct Range {
  float min = 0.f, max = 0.f;
  float lerp(float t) const { return min + (max - min) * t; }
};

struct Particle {
  bool active = false;
  Vec2 pos{0, 0};  // in the emitter's frame (local_coords) or the world
  Vec2 vel{0, 0};
  float angle = 0.f;  // degrees
  float scale = 1.f;
  Color color;
  float time = 0.f, lifetime = 1.f;
  // Per-particle random draws, fixed at birth.
  float r_damp = 0, r_scale = 0, r_angvel = 0, r_orbit = 0, r_radial = 0;
  float base_angle = 0;
  Color start_color;
};

class Particles {
 public:
  explicit Particles(std::uint64_t seed = 1);
  // Draws the particles' randomness from a new seed (bursts that should not all look alike).
  void reseed(std::uint64_t seed) { rng_.seed_with(seed); }

  // Settings (change them before or while emitting).
  int amount = 8;
  float lifetime = 1.f;
  float lifetime_randomness = 0.f;  // 0..1: each life is shortened by up to this fraction
  bool one_shot = false;
  float explosiveness = 0.f;  // 0: births spread over the lifetime; 1: all at once
  float preprocess = 0.f;     // seconds simulated when emission starts
  float speed_scale = 1.f;

  EmissionShape shape = EmissionShape::Point;
  Vec2 rect_extents{0, 0};  // half size of the emission rectangle
  float circle_radius = 0.f;

  Vec2 direction{1, 0};
  float spread = 45.f;
  Range speed{0, 0};
  Vec2 gravity{0, 0};
  Range damping{0, 0};
  Range radial_accel{0, 0};
  Range tangential_accel{0, 0};
  Range orbit_velocity{0, 0};
  Range angular_velocity{0, 0};
  Range start_angle{0, 0};
  Range scale{1, 1};
  Curve scale_curve;
  ColorRamp color_ramp;     // over each particle's life, multiplied onto its start colour
  ColorRamp start_colors;   // start colour drawn at random from this ramp
  Color color{1, 1, 1, 1};  // multiplied onto everything
  bool align_to_velocity = false;

  gfx::TexturePtr texture;  // null: a square of quad_size
  Vec2 quad_size{8, 8};     // drawn size at scale 1 without a texture
  gfx::BlendMode blend = gfx::BlendMode::Normal;

  // The emitter's place in the world (tween it to move the emitter).
  gfx::Transform2D transform;
  void set_position(Vec2 p) { transform.origin = p; }

  bool local_coords() const { return local_; }
  void set_local_coords(bool local);

  // Starting emission runs the pre-simulation; stopping lets live particles finish.
  void set_emitting(bool on);
  bool emitting() const { return emitting_; }
  // Kills every particle and starts a fresh cycle (emitting again).
  void restart();

  void update(double dt);
  // Draws the live particles; transform `to_target` maps world coordinates to the list's.
  void draw(gfx::DrawList& list, const gfx::Transform2D& to_target = {}) const;

  int active_count() const;
  const std::vector<Particle>& particles() const { return ps_; }
  // World position of particle i.
  Vec2 world_position(const Particle& p) const { return local_ ? transform.apply(p.pos) : p.pos; }

  // A one-shot emission has ended and its last particle has died.
  Signal<> finished;

 private:
  void sync_amount();
  void step(double dt);
  void spawn(Particle& p, float age);
  void integrate(Particle& p, float dt);
  Vec2 emission_point();

  Rng rng_;
  std::vector<Particle> ps_;
  std::vector<float> phase_;  // restart phase of each particle, 0..1 of the cycle
  bool emitting_ = false;
  bool local_ = true;
  double time_ = 0.0;  // within the current cycle
  int cycle_ = 0;
  bool finished_sent_ = true;
};

}  // namespace platform::fx

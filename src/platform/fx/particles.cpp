/*
 * Simulates a fixed pool of particles on a repeating clock and draws them as rotated quads. Each
 * slot has a phase that sets when in the cycle it is reborn, so emission needs no queue or spawn
 * counter. An update cuts scaled time into slices of at most MAX_STEP; each slice advances the
 * clock, respawns the slots that fall due and integrates the live ones. Positions are kept in the
 * emitter's frame or the world's, so the transform must be current before updating, switching
 * frames or drawing.
 */
#include "platform/fx/particles.h"

#include <algorithm>
#include <cmath>

namespace platform::fx {
namespace {

constexpr float PI = 3.14159265358979f;
constexpr float DEG = PI / 180.f;
constexpr double MAX_STEP = 1.0 / 30.0;

Vec2 rotated(Vec2 v, float radians) {
  float c = std::cos(radians), s = std::sin(radians);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

float length(Vec2 v) {
  return std::sqrt(v.x * v.x + v.y * v.y);
}

}  // namespace

Color ColorRamp::sample(float t) const {
  if (stops.empty()) return Color();
  if (t <= stops.front().offset) return stops.front().color;
  for (std::size_t i = 1; i < stops.size(); ++i) {
    const auto& a = stops[i - 1];
    const auto& b = stops[i];
    // Stops must be in ascending order. Between stops at 0.2 and 0.6, t = 0.3 blends a quarter of
    // the way; two stops at one offset make a hard edge.
    if (t < b.offset) {
      if (stepped) return a.color;
      float span = b.offset - a.offset;
      return a.color.lerp(b.color, span > 0 ? (t - a.offset) / span : 1.f);
    }
  }
  return stops.back().color;
}

float Curve::sample(float t) const {
  // An empty curve gives 1, which leaves the value it multiplies unchanged.
  if (points.empty()) return 1.f;
  if (t <= points.front().x) return points.front().y;
  for (std::size_t i = 1; i < points.size(); ++i) {
    Vec2 a = points[i - 1], b = points[i];
    if (t < b.x) return b.x > a.x ? a.y + (b.y - a.y) * (t - a.x) / (b.x - a.x) : b.y;
  }
  return points.back().y;
}

Particles::Particles(std::uint64_t seed) : rng_(seed) {}

void Particles::set_local_coords(bool local) {
  if (local == local_) return;
  gfx::Transform2D t = local ? transform.inverse() : transform;
  for (auto& p : ps_) {
    if (!p.active) continue;
    p.pos = t.apply(p.pos);
    // Velocity takes only the basis: it is a direction, so the emitter's translation must not be
    // added.
    p.vel = t.basis(p.vel);
  }
  local_ = local;
}

void Particles::set_emitting(bool on) {
  if (on == emitting_) return;
  emitting_ = on;
  if (!on) return;
  time_ = 0.0;
  cycle_ = 0;
  finished_sent_ = false;
  sync_amount();
  // Warm-up calls step directly, so speed_scale does not apply and finished is not emitted. A
  // preprocess of 0.05 runs 1/30 and then 1/60; the 1e-9 limit drops rounding leftovers.
  for (double left = preprocess; left > 1e-9; left -= MAX_STEP) step(std::min(left, MAX_STEP));
}

void Particles::restart() {
  for (auto& p : ps_) p.active = false;
  // Cleared first because set_emitting returns early when the state does not change.
  emitting_ = false;
  set_emitting(true);
}

int Particles::active_count() const {
  return static_cast<int>(std::count_if(ps_.begin(), ps_.end(), [](const Particle& p) { return p.active; }));
}

void Particles::update(double dt) {
  dt *= speed_scale;
  while (dt > 1e-12) {
    double d = std::min(dt, MAX_STEP);
    step(d);
    dt -= d;
  }
  if (one_shot && !emitting_ && !finished_sent_ && active_count() == 0) {
    // Set before emitting, so a handler that calls restart() keeps the flag it has just reset.
    finished_sent_ = true;
    finished.emit();
  }
}

Vec2 Particles::emission_point() {
  switch (shape) {
    case EmissionShape::Point:
      return {0, 0};
    case EmissionShape::Rect:
      return {rect_extents.x * float(rng_.randf_range(-1, 1)), rect_extents.y * float(rng_.randf_range(-1, 1))};
    case EmissionShape::Circle: {
      // The square root spreads points evenly over the area: a draw of 0.25 lands at half the
      // radius, the circle that holds a quarter of the area.
      float a = float(rng_.randf()) * 2 * PI, r = circle_radius * std::sqrt(float(rng_.randf()));
      return {r * std::cos(a), r * std::sin(a)};
    }
    case EmissionShape::CircleOutline: {
      float a = float(rng_.randf()) * 2 * PI;
      return {circle_radius * std::cos(a), circle_radius * std::sin(a)};
    }
  }
  return {0, 0};
}

void Particles::spawn(Particle& p, float) {
  p.active = true;
  p.time = 0.f;
  // Randomness only shortens life: a lifetime of 2 with randomness 0.5 gives 1 to 2. The floor
  // keeps integrate from dividing by zero.
  p.lifetime = std::max(1e-3f, lifetime * (1.f - lifetime_randomness * float(rng_.randf())));
  float base = std::atan2(direction.y, direction.x);
  // Spread is a half-angle in degrees: 45 covers a 90-degree fan around the direction.
  float a = base + spread * DEG * float(rng_.randf_range(-1, 1));
  p.vel = Vec2(std::cos(a), std::sin(a)) * speed.lerp(float(rng_.randf()));
  p.pos = emission_point();
  if (!local_) {
    p.pos = transform.apply(p.pos);
    p.vel = transform.basis(p.vel);
  }
  // The draws are stored rather than the resulting values, so integrate looks them up in the
  // ranges again and a range changed later also affects live particles.
  p.r_damp = float(rng_.randf());
  p.r_scale = float(rng_.randf());
  p.r_angvel = float(rng_.randf());
  p.r_orbit = float(rng_.randf());
  p.r_radial = float(rng_.randf());
  p.base_angle = start_angle.lerp(float(rng_.randf()));
  p.start_color = start_colors.sample(float(rng_.randf()));
  p.angle = p.base_angle;
  p.scale = scale.lerp(p.r_scale) * scale_curve.sample(0.f);
  p.color = color * p.start_color * color_ramp.sample(0.f);
}

void Particles::integrate(Particle& p, float dt) {
  p.time += dt;
  float t = std::clamp(p.time / p.lifetime, 0.f, 1.f);
  Vec2 origin = local_ ? Vec2(0, 0) : transform.origin;
  Vec2 diff = p.pos - origin;
  float dl = length(diff);
  Vec2 n = dl > 0 ? diff / dl : Vec2(0, 0);
  // Radial and tangential acceleration share one draw. At the origin n is zero, so neither pushes.
  Vec2 force = gravity + n * radial_accel.lerp(p.r_radial) + Vec2(-n.y, n.x) * tangential_accel.lerp(p.r_radial);
  p.vel += force * dt;
  float damp = damping.lerp(p.r_damp);
  if (damp > 0) {
    // Damping takes off speed at a fixed rate and stops at zero instead of reversing: speed 10
    // with damping 60 over 1/30 s leaves 8.
    float v = length(p.vel), nv = std::max(0.f, v - damp * dt);
    p.vel = v > 0 ? p.vel * (nv / v) : Vec2(0, 0);
  }
  float orbit = orbit_velocity.lerp(p.r_orbit);
  // Orbit is in turns per second, so 0.25 is a quarter turn. It rebuilds the position from diff,
  // so it must come before the velocity is added or that movement would be lost.
  if (orbit != 0.f && dl > 0) p.pos = origin + rotated(diff, orbit * dt * 2 * PI);
  p.pos += p.vel * dt;
  p.angle = p.base_angle + angular_velocity.lerp(p.r_angvel) * p.time;
  if (align_to_velocity && length(p.vel) > 0) p.angle = std::atan2(p.vel.y, p.vel.x) / DEG;
  p.scale = scale.lerp(p.r_scale) * scale_curve.sample(t);
  p.color = color * p.start_color * color_ramp.sample(t);
}

void Particles::sync_amount() {
  int n = std::max(0, amount);
  if (static_cast<int>(ps_.size()) == n) return;
  ps_.resize(n);
  phase_.resize(n);
  // Phases divide the cycle evenly: four slots get 0, 0.25, 0.5 and 0.75.
  for (int i = 0; i < n; ++i) phase_[i] = float(i) / float(n);
}

void Particles::step(double dt) {
  sync_amount();
  int n = static_cast<int>(ps_.size());
  if (!emitting_ && active_count() == 0) return;
  double prev = time_;
  time_ += dt;
  bool wrapped = false;
  if (time_ >= lifetime) {
    time_ = std::fmod(time_, double(lifetime));
    ++cycle_;
    wrapped = true;
    // Switched off before the slots are visited, so those due early in the next cycle are not born
    // again.
    if (one_shot) emitting_ = false;
  }
  for (int i = 0; i < n; ++i) {
    Particle& p = ps_[i];
    // Explosiveness squeezes births towards the cycle's start: with lifetime 1, phase 0.5 is due
    // at 0.5 for explosiveness 0, at 0.25 for 0.5 and at 0 for 1.
    double restart_at = phase_[i] * (1.0 - explosiveness) * lifetime;
    bool restart = false;
    double local_dt = dt;
    if (!wrapped) {
      // The window includes its start but not its end, so a birth time on the boundary between two
      // steps fires once.
      if (restart_at >= prev && restart_at < time_) {
        restart = true;
        local_dt = time_ - restart_at;
      }
    } else if (restart_at >= prev) {
      restart = true;
      // Time left in the old cycle plus time into the new one: with lifetime 1, a slot due at 0.99
      // and a clock now at 0.01, the newborn is already 0.02 old.
      local_dt = lifetime - restart_at + time_;
    } else if (restart_at < time_) {
      restart = true;
      local_dt = time_ - restart_at;
    }
    if (restart && emitting_) {
      spawn(p, 0.f);
      integrate(p, float(local_dt));
    } else if (p.active) {
      integrate(p, float(dt));
    } else {
      continue;
    }
    // A hair of slack so that rounding never kills a particle just before its own rebirth.
    if (p.time > p.lifetime * (1.f + 1e-4f)) p.active = false;
  }
}

void Particles::draw(gfx::DrawList& list, const gfx::Transform2D& to_target) const {
  list.push_blend(blend);
  list.push_transform(local_ ? to_target * transform : to_target);
  // Untextured particles are white squares with their own 0..1 UVs (for particle materials).
  static const gfx::TexturePtr white = gfx::Texture::from_image(gfx::Image(1, 1, Color(1, 1, 1, 1)));
  const gfx::TexturePtr& tex = texture ? texture : white;
  Vec2 size = texture ? texture->size() : quad_size;
  for (const auto& p : ps_) {
    if (!p.active || p.color.a <= 0.f || p.scale == 0.f) continue;
    // Half the quad's size, since corners are measured from the centre: size 8 at scale 0.5 gives
    // 2, a quad 4 wide.
    Vec2 h = size * (0.5f * p.scale);
    float a = p.angle * DEG;
    Vec2 ax = rotated({h.x, 0}, a), ay = rotated({0, h.y}, a);
    std::uint32_t b = list.begin_shape(tex);
    list.emit_vertex(p.pos - ax - ay, {0, 0}, p.color);
    list.emit_vertex(p.pos + ax - ay, {1, 0}, p.color);
    list.emit_vertex(p.pos + ax + ay, {1, 1}, p.color);
    list.emit_vertex(p.pos - ax + ay, {0, 1}, p.color);
    list.emit_triangle(b, b + 1, b + 2);
    list.emit_triangle(b, b + 2, b + 3);
    list.end_element();  // a frame redraws around each particle, not the box holding them all
  }
  list.pop_transform();
  list.pop_blend();
}

}  // namespace platform::fx

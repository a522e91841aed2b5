#pragma once
// One CPU particle emitter, the view's own: `amount` particle slots reborn once per emission cycle of
// `lifetime` seconds of particle time, each drawn with a procedural shape, coloured by a ramp and
// sized by a curve over its life. Particle time runs `speed_scale` times as fast as the time the
// owner advances it by; the owner advances it only on simulated ticks, so a waiting match holds the
// particles still where they are.
//
// Randomness comes from the emitter's own small generator, seeded by the view: never from the
// match's seeded one, so drawing can never move a peer's simulation. A shared budget bounds the live
// particles of everything one fighter shows.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QTransform>

class QPainter;

namespace app::particles {

// Life fraction to colour, piecewise linear between up to four points.
struct ColorRamp {
  struct Point {
    double t;
    double r, g, b, a;
  };
  std::array<Point, 4> points{};
  std::size_t count = 0;
  QColor at(double t) const;
  // The ramp of a start and end colour with colour and alpha midpoints (clamped to 0.001..0.999).
  static ColorRamp build(const QColor& start, const QColor& end, double color_midpoint, double alpha_midpoint);
};

// Life fraction to a scale fraction, straight between its two or three points.
struct ScaleCurve {
  std::array<QPointF, 3> points{};
  std::size_t count = 0;
  double at(double t) const;
};

// The particle scale and curve of a start and end scale with their midpoint.
struct ScaleSetup {
  double particle_scale = 1.0;
  ScaleCurve curve;
  static ScaleSetup build(double start_scale, double end_scale, double scale_midpoint);
};

// The live particles of one fighter (or of whatever shares it) may not pass `cap`.
struct ParticleBudget {
  std::int64_t live = 0;
  std::int64_t cap = 0;
  bool take() {
    if (live >= cap) return false;
    ++live;
    return true;
  }
  void give_back() {
    if (live > 0) --live;
  }
};

struct EmitterParams {
  int amount = 16;
  double lifetime = 0.5;
  bool one_shot = false;
  double preprocess = 0.0;
  double speed_scale = 1.0;
  double explosiveness = 0.0;
  double lifetime_randomness = 0.0;
  bool local_coords = false;
  int fixed_fps = 0;  // 0: every update
  // Emission.
  bool emit_circle = false;
  double circle_radius = 8.0;
  double rect_x = 4.0, rect_y = 4.0;
  QPointF direction{0.0, -1.0};
  double spread = 0.0;  // degrees either side
  double initial_velocity = 16.0, initial_velocity_random = 1.0;
  double linear_accel = 0.0, linear_accel_random = 0.0;
  double radial_accel = 0.0, radial_accel_random = 0.0;
  double tangential_accel = 0.0, tangential_accel_random = 0.0;
  double orbit_velocity = 0.0, orbit_velocity_random = 0.0;
  double scale_amount_random = 0.0;
  double angle = 0.0, angle_random = 0.0;  // degrees
  double angular_velocity = 0.0, angular_velocity_random = 0.0;
  double damping = 0.0, damping_random = 0.0;
  QPointF gravity{0.0, 0.0};
  // Look.
  std::size_t shape = 0;
  bool mirrored_texture = false;
  ColorRamp ramp = ColorRamp::build(Qt::white, Qt::white, 0.5, 0.5);
  ScaleSetup scale;
};

class ParticleEmitter {
 public:
  static constexpr int MAX_AMOUNT = 32;
  // Pre-runs are folded to this many cycles (what lies before has all died) and run in at most
  // PRERUN_MAX_STEPS steps, so a restart costs the same whatever the configured pre-run.
  static constexpr double PRERUN_MAX_CYCLES = 2.0;
  static constexpr int PRERUN_MAX_STEPS = 48;
  // A tick's particle time is stepped in pieces of at most this (s), at most MAX_SUBSTEPS of them (at
  // high speed scales the pieces grow: births stay exact, motion is coarser).
  static constexpr double MAX_STEP = 1.0 / 60.0;
  static constexpr int MAX_SUBSTEPS = 8;
  // Colour steps of a particle's life, and the side of one stamp (pixels).
  static constexpr int COLOR_STEPS = 12;
  static constexpr int TILE = 32;

  ParticleEmitter();
  ParticleEmitter(const ParticleEmitter& other);
  ParticleEmitter& operator=(const ParticleEmitter& other);
  ~ParticleEmitter();

  EmitterParams params;
  bool emitting = true;
  bool visible = true;
  // Where the emitter stands: its own offset inside the node, and the node's transform to the world
  // (set by the owner before each advance and draw).
  QPointF offset;
  QTransform node_to_world;

  void seed(std::uint32_t seed) { rng_ = seed ? seed : 0x9e3779b9u; }
  void set_budget(ParticleBudget* budget) { budget_ = budget; }
  // Clears the particles and starts a new cycle, running the pre-run at once.
  void restart();
  // Real seconds passed (one simulated tick: 1/60): particle time advances by speed_scale times it.
  void advance(double real_seconds);
  void clear();
  int live_count() const { return live_; }
  // Where the live particles are, in the world (empty when none).
  QRectF live_bounds() const;
  // Whether a one-shot emitter has finished its cycle.
  bool cycle_done() const { return cycle_done_; }
  // area_left (world units squared, none: no limit) is what the stamps may still cover this frame;
  // each stamp takes its area off, and a particle that no longer fits is not drawn.
  void draw(QPainter& painter, double opacity = 1.0, double* area_left = nullptr) const;

  std::uint32_t next_random();
  double random01() { return static_cast<double>(next_random() >> 8) / static_cast<double>(1u << 24); }

 private:
  struct Particle {
    bool alive = false;
    double x = 0.0, y = 0.0, vx = 0.0, vy = 0.0;
    double age = 0.0, life = 1.0;
    double rotation = 0.0, spin = 0.0;  // degrees, degrees a second
    double scale = 1.0;
    double linear = 0.0, radial = 0.0, tangential = 0.0, orbit = 0.0, damping = 0.0;
    // The emitter's basis at birth (a free particle keeps the turn and mirror it was born with).
    double m11 = 1.0, m12 = 0.0, m21 = 0.0, m22 = 1.0;
  };
  void step(double dt);
  void spawn(Particle& p);
  void kill(Particle& p);
  QTransform emitter_to_world() const;

  std::array<Particle, MAX_AMOUNT> particles_{};
  double clock_ = 0.0;  // particle time since the last restart
  double fps_accum_ = 0.0;
  bool cycle_done_ = false;
  int live_ = 0;
  std::uint32_t rng_ = 0x9e3779b9u;
  ParticleBudget* budget_ = nullptr;

  // The shape drawn once per colour step of the ramp, side by side: particles are stamped from it
  // (a path per particle costs several times more), alpha going through the opacity.
  struct Atlas {
    std::size_t shape = SIZE_MAX;
    ColorRamp ramp;
    QImage image;
    QRectF box;  // the shape's box in its own units, which a tile covers
  };
  const Atlas& atlas() const;
  mutable std::shared_ptr<const Atlas> atlas_;
};

}  // namespace app::particles

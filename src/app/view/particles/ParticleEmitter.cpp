/*
 * Runs a fixed set of particle slots through birth, motion and death, and paints the living ones.
 * Settings go through the ramp and scale builders first; restart() then empties the slots and may
 * pre-run time, and advance() cuts elapsed time into pieces for step(), which does births before
 * motion. draw() changes no particle: it reads age against life to pick colour, alpha and size.
 * spawn() and kill() keep the live count and the shared budget matched, so a slot's alive flag
 * must change through them. Free particles take node_to_world at birth, so it has to be current
 * before time advances.
 */
#include "app/view/particles/ParticleEmitter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QPainter>

#include "app/view/particles/ParticleShapes.h"

namespace app::particles {

namespace {

constexpr double DEG = std::numbers::pi / 180.0;
constexpr double MIDPOINT_EPS = 0.0001;

double skew(double t, double m) { return t <= m ? 0.5 * t / m : 0.5 + 0.5 * (t - m) / (1.0 - m); }

double lerp(double a, double b, double t) { return a + (b - a) * t; }

// A value with its random share: the share scales it down by up to all of it.
double with_random(double value, double share, double r) { return value * lerp(1.0, r, std::clamp(share, 0.0, 1.0)); }

}  // namespace

// ---- Colour ramp and scale curve ----

ColorRamp ColorRamp::build(const QColor& start, const QColor& end, double color_midpoint, double alpha_midpoint) {
  // A NaN or infinite midpoint falls back to the centre; the clamp keeps both divisors in skew()
  // above zero.
  const double cm = std::clamp(std::isfinite(color_midpoint) ? color_midpoint : 0.5, 0.001, 0.999);
  const double am = std::clamp(std::isfinite(alpha_midpoint) ? alpha_midpoint : 0.5, 0.001, 0.999);
  const auto colour_at = [&](double t) {
    const double c = skew(t, cm);
    const double a = skew(t, am);
    return Point{t, lerp(start.redF(), end.redF(), c), lerp(start.greenF(), end.greenF(), c),
                 lerp(start.blueF(), end.blueF(), c), lerp(start.alphaF(), end.alphaF(), a)};
  };
  ColorRamp ramp;
  ramp.points[ramp.count++] = colour_at(0.0);
  // With both midpoints at 0.5 skew() changes nothing, so the two end points describe the ramp
  // exactly.
  if (std::abs(cm - 0.5) > MIDPOINT_EPS || std::abs(am - 0.5) > MIDPOINT_EPS) {
    if (std::abs(cm - am) < MIDPOINT_EPS) {
      ramp.points[ramp.count++] = colour_at(cm);
    } else {
      // Points must be stored with rising t, because at() walks them in order. Two separate
      // midpoints plus the ends fill the four places of the array.
      const double lo = std::min(cm, am);
      const double hi = std::max(cm, am);
      ramp.points[ramp.count++] = colour_at(lo);
      if (std::abs(hi - lo) > MIDPOINT_EPS) ramp.points[ramp.count++] = colour_at(hi);
    }
  }
  ramp.points[ramp.count++] = colour_at(1.0);
  return ramp;
}

QColor ColorRamp::at(double t) const {
  if (count == 0) return Qt::white;
  t = std::clamp(t, 0.0, 1.0);
  std::size_t i = 1;
  while (i + 1 < count && points[i].t < t) ++i;
  const Point& a = points[i - 1];
  // The min() covers a ramp of one point: a and b are then the same point, span is 0 and its
  // colour comes back unchanged.
  const Point& b = points[std::min(i, count - 1)];
  const double span = b.t - a.t;
  const double f = span > 0.0 ? std::clamp((t - a.t) / span, 0.0, 1.0) : 0.0;
  return QColor::fromRgbF(static_cast<float>(lerp(a.r, b.r, f)), static_cast<float>(lerp(a.g, b.g, f)),
                          static_cast<float>(lerp(a.b, b.b, f)), static_cast<float>(lerp(a.a, b.a, f)));
}

// Splits the scales into an overall size and a curve relative to it. Start 2, end 0.5 and midpoint
// 0.25 give particle_scale 2 and the points (0, 1), (0.25, 0.625), (1, 0.25). If neither scale is
// positive nothing is divided, and draw() skips the emitter.
ScaleSetup ScaleSetup::build(double start_scale, double end_scale, double scale_midpoint) {
  ScaleSetup setup;
  const double top = std::max(start_scale, end_scale);
  const double s = top > 0.0 ? start_scale / top : start_scale;
  const double e = top > 0.0 ? end_scale / top : end_scale;
  setup.particle_scale = top;
  ScaleCurve& c = setup.curve;
  c.points[c.count++] = {0.0, s};
  const double sm = std::clamp(std::isfinite(scale_midpoint) ? scale_midpoint : 0.5, 0.001, 0.999);
  if (std::abs(sm - 0.5) > MIDPOINT_EPS) c.points[c.count++] = {sm, (s + e) / 2.0};
  c.points[c.count++] = {1.0, e};
  return setup;
}

double ScaleCurve::at(double t) const {
  if (count == 0) return 1.0;
  t = std::clamp(t, 0.0, 1.0);
  std::size_t i = 1;
  while (i + 1 < count && points[i].x() < t) ++i;
  const QPointF& a = points[i - 1];
  const QPointF& b = points[std::min(i, count - 1)];
  const double span = b.x() - a.x();
  const double f = span > 0.0 ? std::clamp((t - a.x()) / span, 0.0, 1.0) : 0.0;
  return lerp(a.y(), b.y(), f);
}

// ---- Emitter ----

ParticleEmitter::ParticleEmitter() = default;

// Copies settings but no live particles: each living one holds a unit of the budget, which two
// owners would both give back. The random state is changed so that the copy does not repeat the
// source's sequence.
ParticleEmitter::ParticleEmitter(const ParticleEmitter& other)
    : params(other.params),
      emitting(other.emitting),
      visible(other.visible),
      offset(other.offset),
      node_to_world(other.node_to_world),
      rng_(other.rng_ * 2654435761u + 1u),
      budget_(other.budget_),
      atlas_(other.atlas_) {}

ParticleEmitter& ParticleEmitter::operator=(const ParticleEmitter& other) {
  if (this == &other) return *this;
  // Must come before budget_ is replaced, so that the units return to the budget they were taken
  // from.
  clear();
  params = other.params;
  emitting = other.emitting;
  visible = other.visible;
  offset = other.offset;
  node_to_world = other.node_to_world;
  rng_ = other.rng_ * 2654435761u + 1u;
  budget_ = other.budget_;
  atlas_ = other.atlas_;  // a burst's copy stamps from the same images
  return *this;
}

// Living particles return their budget units here, so the budget has to outlive the emitter.
ParticleEmitter::~ParticleEmitter() { clear(); }

std::uint32_t ParticleEmitter::next_random() {
  // xorshift32: the view's own stream.
  std::uint32_t x = rng_;
  // A state of zero would yield zero for ever, which is why seed() swaps a zero seed for a
  // constant.
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  rng_ = x;
  return x;
}

void ParticleEmitter::clear() {
  for (Particle& p : particles_)
    if (p.alive) kill(p);
  live_ = 0;
}

QRectF ParticleEmitter::live_bounds() const {
  QRectF box;
  const QTransform local = params.local_coords ? emitter_to_world() : QTransform();
  for (const Particle& p : particles_) {
    if (!p.alive) continue;
    const QPointF at = local.map(QPointF(p.x, p.y));
    // The tiny size matters: united() ignores a null rectangle, so a bare point would be lost. The
    // box covers particle centres, not their drawn size.
    box = box.isNull() ? QRectF(at, QSizeF(0.001, 0.001)) : box.united(QRectF(at, QSizeF(0.001, 0.001)));
  }
  return box;
}

// Call it on a living particle; a second call would lower the live count and the budget twice.
void ParticleEmitter::kill(Particle& p) {
  p.alive = false;
  --live_;
  if (budget_) budget_->give_back();
}

QTransform ParticleEmitter::emitter_to_world() const {
  // Qt applies the left factor first: the offset is a shift in the node's own frame, which the
  // node's transform then turns and moves.
  return QTransform::fromTranslate(offset.x(), offset.y()) * node_to_world;
}

void ParticleEmitter::restart() {
  clear();
  clock_ = 0.0;
  fps_accum_ = 0.0;
  cycle_done_ = false;
  const double life = std::max(params.lifetime, 0.001);
  double pre = std::isfinite(params.preprocess) ? std::max(0.0, params.preprocess) : 0.0;
  if (pre <= 0.0) return;
  // Only the last cycles matter: a particle lives one lifetime at most. A repeating emitter keeps its
  // phase in the cycle; a one-shot one has died out after two.
  if (params.one_shot) {
    pre = std::min(pre, PRERUN_MAX_CYCLES * life);
  } else if (pre > life) {
    // With a lifetime of 0.5, a pre-run of 1.7 becomes 0.5 + 0.2 = 0.7: one whole cycle to fill
    // the slots, then the same phase.
    pre = life + std::fmod(pre, life);
  }
  // The step cap makes long pre-runs coarser: 2 seconds would need 120 steps but take 48 of about
  // 0.042 s.
  const int steps = std::clamp(static_cast<int>(std::ceil(pre / MAX_STEP)), 1, PRERUN_MAX_STEPS);
  const double dt = pre / steps;
  for (int i = 0; i < steps; ++i) step(dt);
}

void ParticleEmitter::advance(double real_seconds) {
  // Written as a negation so that NaN is turned away too.
  if (!(real_seconds > 0.0)) return;
  const double speed = std::max(0.0, params.speed_scale);
  if (speed <= 0.0) return;  // particle time stands still
  double total = 0.0;
  if (params.fixed_fps > 0) {
    const double frame = 1.0 / params.fixed_fps;
    fps_accum_ += real_seconds;
    // At fixed_fps 30 and ticks of 1/60, every second call moves the particles by 1/30 s times the
    // speed, and the call between adds nothing. The small tolerance stops rounding from delaying a
    // frame by a call.
    while (fps_accum_ >= frame - 1e-9) {
      fps_accum_ -= frame;
      total += frame * speed;
    }
  } else {
    total = real_seconds * speed;
  }
  if (total <= 0.0) return;
  // At speed scale 20 a tick is 1/3 s, which asks for 20 pieces but gets 8 of 1/24 s. The
  // tolerance keeps an exact 1/60 from being split in two.
  const int steps = std::clamp(static_cast<int>(std::ceil(total / MAX_STEP - 1e-9)), 1, MAX_SUBSTEPS);
  const double dt = total / steps;
  for (int i = 0; i < steps; ++i) step(dt);
}

void ParticleEmitter::spawn(Particle& p) {
  // When the budget is full the slot stays dead until its next birth time. The slot must be dead
  // on entry, or its earlier unit would not be given back.
  if (budget_ && !budget_->take()) return;
  const EmitterParams& e = params;
  // Birth point inside the emission shape, in the emitter's frame.
  double x = 0.0, y = 0.0;
  if (e.emit_circle) {
    const double a = random01() * 2.0 * std::numbers::pi;
    // The square root spreads births evenly over the disc: a quarter of them fall within half the
    // radius, which is a quarter of the area.
    const double r = std::sqrt(random01()) * e.circle_radius;
    x = r * std::cos(a);
    y = r * std::sin(a);
  } else {
    x = (random01() * 2.0 - 1.0) * e.rect_x;
    y = (random01() * 2.0 - 1.0) * e.rect_y;
  }
  const double dir_angle = std::atan2(e.direction.y(), e.direction.x()) + (random01() * 2.0 - 1.0) * e.spread * DEG;
  // With a share of 0.5 and a draw of 0.2 the factor is 0.6, so a velocity of 16 becomes 9.6.
  const double speed = with_random(e.initial_velocity, e.initial_velocity_random, random01());
  double vx = std::cos(dir_angle) * speed;
  double vy = std::sin(dir_angle) * speed;
  p.rotation = with_random(e.angle, e.angle_random, random01());
  p.spin = with_random(e.angular_velocity, e.angular_velocity_random, random01());
  p.scale = with_random(1.0, e.scale_amount_random, random01());
  p.linear = with_random(e.linear_accel, e.linear_accel_random, random01());
  p.radial = with_random(e.radial_accel, e.radial_accel_random, random01());
  p.tangential = with_random(e.tangential_accel, e.tangential_accel_random, random01());
  p.orbit = with_random(e.orbit_velocity, e.orbit_velocity_random, random01());
  p.damping = with_random(e.damping, e.damping_random, random01());
  // Randomness only shortens a life, which the folding of pre-runs in restart() relies on.
  p.life = std::max(0.001, e.lifetime * (1.0 - random01() * std::clamp(e.lifetime_randomness, 0.0, 1.0)));
  p.age = 0.0;
  if (e.local_coords) {
    p.m11 = 1.0, p.m12 = 0.0, p.m21 = 0.0, p.m22 = 1.0;
  } else {
    // A free particle lives in the world from its birth on.
    const QTransform t = emitter_to_world();
    const QPointF at = t.map(QPointF(x, y));
    x = at.x();
    y = at.y();
    // Velocity takes the turn, mirror and scale of the transform but not its shift, since it is a
    // direction and not a place.
    const double wvx = vx * t.m11() + vy * t.m21();
    const double wvy = vx * t.m12() + vy * t.m22();
    vx = wvx;
    vy = wvy;
    p.m11 = t.m11(), p.m12 = t.m12(), p.m21 = t.m21(), p.m22 = t.m22();
  }
  p.x = x;
  p.y = y;
  p.vx = vx;
  p.vy = vy;
  p.alive = true;
  ++live_;
}

void ParticleEmitter::step(double dt) {
  const EmitterParams& e = params;
  const int n = std::clamp(e.amount, 1, MAX_AMOUNT);
  const double life = std::max(e.lifetime, 0.001);
  // Births: slot i is reborn at its own point of every cycle; a one-shot emitter has one cycle.
  const double before = clock_;
  const double after = clock_ + dt;
  // Four slots over 0.5 s are born 0.125 s apart; explosiveness 1 makes the spacing 0, so the
  // whole set is born together.
  const double spacing = life * (1.0 - std::clamp(e.explosiveness, 0.0, 1.0)) / n;
  if (emitting && !cycle_done_) {
    for (int i = 0; i < n; ++i) {
      const double birth = spacing * i;
      // k is the first cycle whose birth is not before this step. For birth 0.125, lifetime 0.5
      // and before 0.6 it is 1, giving 0.625. The step includes its start but not its end, so a
      // birth on the border is not counted twice.
      const double k = std::max(0.0, std::ceil((before - birth) / life));
      if (e.one_shot && k > 0.0) continue;
      const double born_at = birth + k * life;
      if (born_at >= after) continue;
      // The old particle goes first, so its budget unit is free for the one replacing it.
      if (particles_[i].alive) kill(particles_[i]);
      spawn(particles_[i]);
      // The motion loop below adds dt to this age, which brings it to exactly the time since
      // birth. It may be negative until then.
      if (particles_[i].alive) particles_[i].age = (after - born_at) - dt;
    }
  }
  clock_ = after;
  // This ends births only; particles already out live on to their own end.
  if (e.one_shot && clock_ >= life) cycle_done_ = true;
  // Motion.
  QPointF origin(0.0, 0.0);
  // Radial, tangential and orbit motion of free particles is centred on where the emitter stands
  // now, not on where they were born.
  if (!e.local_coords) origin = emitter_to_world().map(QPointF(0.0, 0.0));
  for (Particle& p : particles_) {
    if (!p.alive) continue;
    p.age += dt;
    if (p.age >= p.life) {
      kill(p);
      continue;
    }
    double ax = e.gravity.x(), ay = e.gravity.y();
    const double dx = p.x - origin.x(), dy = p.y - origin.y();
    const double dist = std::hypot(dx, dy);
    if (dist > 0.0001) {
      ax += dx / dist * p.radial - dy / dist * p.tangential;
      ay += dy / dist * p.radial + dx / dist * p.tangential;
    }
    const double speed = std::hypot(p.vx, p.vy);
    if (speed > 0.0001) {
      ax += p.vx / speed * p.linear;
      ay += p.vy / speed * p.linear;
    }
    p.vx += ax * dt;
    p.vy += ay * dt;
    if (p.damping > 0.0) {
      const double v = std::hypot(p.vx, p.vy);
      // Damping takes off speed and stops at zero, so it cannot reverse the motion: speed 10 with
      // damping 30 over 1/60 s becomes 9.5.
      const double slowed = std::max(0.0, v - p.damping * dt);
      if (v > 0.0) {
        p.vx *= slowed / v;
        p.vy *= slowed / v;
      }
    }
    if (p.orbit != 0.0 && dist > 0.0001) {
      // Orbit is in turns a second, so 0.25 is a quarter turn. It rotates the offset measured
      // before this step's move, and velocity is added afterwards.
      const double turn = p.orbit * 2.0 * std::numbers::pi * dt;
      const double c = std::cos(turn), s = std::sin(turn);
      p.x = origin.x() + dx * c - dy * s;
      p.y = origin.y() + dx * s + dy * c;
    }
    p.x += p.vx * dt;
    p.y += p.vy * dt;
    p.rotation += p.spin * dt;
  }
}

static bool same_ramp(const ColorRamp& a, const ColorRamp& b) {
  if (a.count != b.count) return false;
  for (std::size_t i = 0; i < a.count; ++i) {
    const ColorRamp::Point& p = a.points[i];
    const ColorRamp::Point& q = b.points[i];
    // Alpha is left out on purpose: the stamps are painted opaque, so ramps differing in alpha
    // alone can share an atlas.
    if (p.t != q.t || p.r != q.r || p.g != q.g || p.b != q.b) return false;
  }
  return true;
}

const ParticleEmitter::Atlas& ParticleEmitter::atlas() const {
  if (atlas_ && atlas_->shape == params.shape && same_ramp(atlas_->ramp, params.ramp)) return *atlas_;
  // A new atlas is built instead of altering the old one, which copies of this emitter may still
  // share.
  auto made = std::make_shared<Atlas>();
  made->shape = params.shape;
  made->ramp = params.ramp;
  const ShapeArt& art = shape_art(params.shape);
  const double side = std::max({art.box.width(), art.box.height(), 0.5});
  made->box = QRectF(-side / 2.0, -side / 2.0, side, side);
  made->image = QImage(TILE * COLOR_STEPS, TILE, QImage::Format_ARGB32_Premultiplied);
  made->image.fill(Qt::transparent);
  {
    QPainter p(&made->image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < COLOR_STEPS; ++i) {
      // Each tile takes the colour at the middle of its step, so the first of twelve shows life
      // fraction 1/24.
      QColor c = params.ramp.at((i + 0.5) / COLOR_STEPS);
      c.setAlphaF(1.0f);
      p.save();
      p.translate(TILE * (i + 0.5), TILE * 0.5);
      // Two pixels less than the tile leave a margin around a centred shape, so smooth scaling
      // does not pull in the neighbouring tile.
      p.scale((TILE - 2) / side, (TILE - 2) / side);
      p.setBrush(c);
      p.drawPath(art.path);
      p.restore();
    }
  }
  atlas_ = std::move(made);
  return *atlas_;
}

void ParticleEmitter::draw(QPainter& painter, double opacity, double* area_left) const {
  if (!visible || live_ == 0 || params.scale.particle_scale <= 0.0) return;
  const Atlas& stamps = atlas();
  const QTransform base = painter.worldTransform();
  const QTransform local = params.local_coords ? emitter_to_world() : QTransform();
  const double base_opacity = painter.opacity();
  const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  for (const Particle& p : particles_) {
    if (!p.alive) continue;
    const double t = std::clamp(p.age / p.life, 0.0, 1.0);
    const double alpha = params.ramp.at(t).alphaF();
    const double size = params.scale.particle_scale * params.scale.curve.at(t) * p.scale;
    if (size <= 0.0 || alpha <= 0.0) continue;
    if (area_left) {
      const double side = size * stamps.box.width();
      // Skips instead of stopping, since a smaller particle further on may still fit. Invisible
      // ones were dropped above and use up no area.
      if (*area_left < side * side) continue;
      *area_left -= side * side;
    }
    QTransform m(p.m11, p.m12, p.m21, p.m22, p.x, p.y);
    QTransform own;
    own.rotate(p.rotation);
    own.scale(params.mirrored_texture ? -size : size, size);
    // Read left to right: size and mirror, own rotation, then birth basis and position. A local
    // particle next goes through the emitter's present transform, and the painter's own comes
    // last.
    QTransform full = own * m;
    if (params.local_coords) full = full * local;
    painter.setTransform(full * base);
    painter.setOpacity(base_opacity * opacity * alpha);
    // At t = 1 the product is 12, one past the last tile, hence the min().
    const int step = std::min(COLOR_STEPS - 1, static_cast<int>(t * COLOR_STEPS));
    painter.drawImage(stamps.box, stamps.image, QRectF(step * TILE, 0, TILE, TILE));
  }
  painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
  painter.setTransform(base);
  painter.setOpacity(base_opacity);
}

}  // namespace app::particles

/*
 * Turns bumps into a list of decaying offsets and sums them into one camera displacement. bump()
 * adds an entry, advance() ages the entries and sets their strength, and tick() sums them into
 * offset while smoothing the camera's own motion. A new entry has strength zero until advance()
 * runs, so a tick before that shows nothing of it.
 */
#include "app/view/GoodCamera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace app {

namespace {

double ease_out_expo(double t) { return t >= 1.0 ? 1.0 : 1.0 - std::pow(2.0, -10.0 * t); }
double ease_out_circ(double t) { return std::sqrt(std::max(0.0, 1.0 - (t - 1.0) * (t - 1.0))); }
// Passes 1 at t = 0.075 and then swings around it; the end guard is needed because the formula
// gives about 1.0005 at t = 1.
double ease_out_elastic(double t) {
  if (t <= 0.0) return 0.0;
  if (t >= 1.0) return 1.0;
  constexpr double c4 = 2.0 * std::numbers::pi / 3.0;
  return std::pow(2.0, -10.0 * t) * std::sin((t * 10.0 - 0.75) * c4) + 1.0;
}

double length(engine::Vector2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

}  // namespace

GoodCamera::GoodCamera() {
  offsets_.reserve(OFFSET_CAPACITY);
  rng_.randomize();
}

void GoodCamera::bump(engine::Vector2 dir, double amount, double time, double speed_factor) {
  if (is_ghost) return;
  if (amount < 0.0) amount = default_screenshake_amount;
  if (time < 0.0) time = default_screenshake_time;
  amount = std::min(amount, MAX_SHAKE_AMOUNT) * SCREENSHAKE_MODIFIER;
  time *= SCREENSHAKE_TIME_MODIFIER;
  // With the default 0.1 s, a factor of 0.5 gives 0.1 * 1.5 / 0.5 = 0.3 s.
  if (speed_factor > 0.0) time /= speed_factor;
  if (hooks) hooks->screenshake(dir, amount, time);
  // Dropping the oldest entry first keeps push_back within the reserved capacity.
  if (offsets_.size() >= OFFSET_CAPACITY) offsets_.erase(offsets_.begin());
  Offset offset;
  offset.dir = dir;
  offset.random = dir.x == 0.0 && dir.y == 0.0;
  offset.peak = amount;
  offset.duration = time;
  offsets_.push_back(offset);
}

void GoodCamera::bump_at_location(engine::Vector2 dir, engine::Vector2 location, double amount, double time,
                                  double falloff, double power, double speed_factor) {
  // Resolved before the falloff, which would otherwise scale the negative marker and leave bump()
  // to use the full default.
  if (amount < 0.0) amount = default_screenshake_amount;
  const double d = length({location.x - position.x, location.y - position.y});
  // At 700 of 1400, r is 0.5 and power 4 leaves 0.0625 of the amount.
  const double r = falloff > 0.0 ? std::clamp(d / falloff, 0.0, 1.0) : 1.0;
  bump(dir, amount * std::pow(1.0 - r, power), time, speed_factor);
}

// The last summed offset stays in place until the next tick().
void GoodCamera::reset_shake() { offsets_.clear(); }

void GoodCamera::advance(double seconds) {
  for (Offset& o : offsets_) {
    o.elapsed += seconds;
    if (o.elapsed < RISE_SECONDS) {
      o.amount = o.peak * ease_out_expo(o.elapsed / RISE_SECONDS);
    } else if (o.duration > 0.0) {
      const double t = std::min(1.0, (o.elapsed - RISE_SECONDS) / o.duration);
      // The elastic curve exceeds 1, so a directed shake turns negative and swings to the opposite
      // side.
      o.amount = o.peak * (1.0 - (o.random ? ease_out_circ(t) : ease_out_elastic(t)));
    } else {
      o.amount = 0.0;
    }
  }
  std::erase_if(offsets_, [](const Offset& o) { return o.finished(); });
}

engine::Vector2 GoodCamera::value_of(const Offset& o) {
  if (!o.random) return {o.dir.x * o.amount, o.dir.y * o.amount};
  const double angle = rng_.randf() * 2.0 * std::numbers::pi;
  return {std::cos(angle) * o.amount, std::sin(angle) * o.amount};
}

void GoodCamera::tick() {
  const engine::Vector2 moved{position.x - last_pos.x, position.y - last_pos.y};
  const double distance = length(moved);
  // From rest, steady moves of 10 per tick read 8.5, then 9.775.
  current_speed += (distance - current_speed) * 0.85;
  const engine::Vector2 unit =
      distance > 0.0 ? engine::Vector2{moved.x / distance, moved.y / distance} : engine::Vector2{};
  current_direction.x += (unit.x - current_direction.x) * 0.5;
  current_direction.y += (unit.y - current_direction.y) * 0.5;
  last_pos = position;
  engine::Vector2 sum;
  for (const Offset& o : offsets_) {
    const engine::Vector2 v = value_of(o);
    sum.x += v.x;
    sum.y += v.y;
  }
  offset = sum;
}

}  // namespace app

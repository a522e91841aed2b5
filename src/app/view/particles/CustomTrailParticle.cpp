/*
 * Turns named settings into emitter parameters and runs them on a primary emitter, joined by a
 * mirror emitter while random flip is on. set_parameter clamps a value, stores it in a field or in
 * both emitters' params and calls the step that rebuilds what depends on it. tick then works out
 * rotation, scale, gravity, angle and offset from the stored values, places the emitters and
 * advances them. Bursts are clones that their owner ticks, draws and erases once their countdown
 * marks them freed.
 */
#include "app/view/particles/CustomTrailParticle.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>
#include <unordered_map>

#include "app/view/particles/ParticleShapes.h"
#include "sim/style/ParticleSettings.h"

namespace app::particles {

namespace {

constexpr double DEG = std::numbers::pi / 180.0;

bool is_number(const engine::Variant& v) { return v.is_int() || v.is_real(); }

// A number for the drawing code: never NaN or infinite (the emitter's own guard; styles from
// elsewhere are checked before they get here).
std::optional<double> number(const engine::Variant& v) {
  if (!is_number(v)) return std::nullopt;
  const double d = v.is_int() ? static_cast<double>(v.as_int()) : v.as_real();
  // A NaN fails both comparisons of the clamp in set_parameter and an infinity passes on a side
  // without a limit, so both have to stop here.
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

QColor colour(const engine::Variant& v, const QColor& fallback) {
  if (!v.is_color()) return fallback;
  const engine::Color& c = v.as_color();
  // std::clamp hands a NaN back unchanged, so finiteness is tested first: 1.7 becomes 1.0, while
  // NaN and infinity become 0.
  const auto unit = [](double x) { return std::isfinite(x) ? std::clamp(x, 0.0, 1.0) : 0.0; };
  return QColor::fromRgbF(static_cast<float>(unit(c.r)), static_cast<float>(unit(c.g)),
                          static_cast<float>(unit(c.b)), static_cast<float>(unit(c.a)));
}

bool is_meta(std::string_view key) {
  const sim::ParticleSettingRule* rule = sim::find_particle_setting(key);
  return rule && rule->trigger_meta;
}

// Spreads neighbouring seeds such as seed + 1 and seed + 2 far apart. Each step can be undone on
// 32 bits, so only an input of 0 ends as 0, and that becomes 1.
std::uint32_t mix(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  x ^= x >> 16;
  return x ? x : 1u;
}

}  // namespace

CustomTrailParticle::CustomTrailParticle() {
  // The template: the settings' defaults, with the template's own lifetime.
  EmitterParams& p = primary_.params;
  p.amount = 16;
  p.lifetime = TEMPLATE_LIFETIME;
  p.speed_scale = 2.0;
  p.lifetime_randomness = 0.5;
  p.initial_velocity = 16.0;
  p.initial_velocity_random = 1.0;
  p.rect_x = 4.0;
  p.rect_y = 4.0;
  p.circle_radius = 8.0;
  p.preprocess = TEMPLATE_LIFETIME;
  primary_.emitting = true;
  // The emitters hold finished copies of the ramp, the curve and the shape, so a changed field
  // shows only after the matching call.
  rebuild_ramp();
  rebuild_curve();
  apply_textures();
}

CustomTrailParticle::~CustomTrailParticle() = default;

std::optional<double> CustomTrailParticle::get_setting_min(const std::string& key) {
  return sim::get_setting_min(key);
}

std::optional<double> CustomTrailParticle::get_setting_max(const std::string& key) {
  return sim::get_setting_max(key);
}

// The offsets give the odd-particle draw and the two emitters different sequences. A mirror made
// later is seeded from rng_ in set_random_flip.
void CustomTrailParticle::seed(std::uint32_t seed) {
  rng_ = mix(seed);
  primary_.seed(mix(seed + 1u));
  if (mirror_) mirror_->seed(mix(seed + 2u));
}

// The pointer is stored first because call_hook reads it. Burst clones come through here too, so
// ready is called for each of them.
void CustomTrailParticle::attach_hooks(CustomTrailParticleHooks* hooks) {
  hooks_ = hooks;
  call_hook(&ParticleHooks::ready);
}

void CustomTrailParticle::set_budget(ParticleBudget* budget) {
  budget_ = budget;
  primary_.set_budget(budget);
  if (mirror_) mirror_->set_budget(budget);
}

int CustomTrailParticle::live_particles() const {
  int n = primary_.live_count() + (mirror_ ? mirror_->live_count() : 0);
  for (const auto& c : clones_) n += c->live_particles();
  return n;
}

// ---- Settings ----

void CustomTrailParticle::load_settings(const engine::Variant& settings) {
  if (!settings.is_dictionary()) return;
  for (const auto& [key, value] : settings.as_dictionary()) {
    // Order matters where two keys write one value: start_alpha followed by start_color ends with
    // the alpha of start_color.
    if (key.is_string()) set_parameter(key.as_string(), value);
  }
}

// Clamps a key that has a range, drops meta keys, then dispatches on the name. Values that tick
// recomputes are also kept in default_ and transform_ fields, because tick overwrites what the
// emitters hold.
void CustomTrailParticle::set_parameter(const std::string& key, const engine::Variant& raw) {
  engine::Variant value = raw;
  const std::optional<double> lo = sim::get_setting_min(key);
  const std::optional<double> hi = sim::get_setting_max(key);
  if (lo || hi) {
    const std::optional<double> d = number(raw);
    if (!d) return;  // a number key with no usable number changes nothing
    double clamped = *d;
    if (hi && clamped > *hi) clamped = *hi;
    if (lo && clamped < *lo) clamped = *lo;
    // An int stays an int while the clamped result is whole; with a lower limit of 0.5, an int 0
    // becomes the real 0.5 instead of being cut back to 0.
    value = raw.is_int() && clamped == std::floor(clamped) ? engine::Variant(static_cast<std::int64_t>(clamped))
                                                            : engine::Variant(clamped);
  }
  if (is_meta(key)) return;
  // Reads the clamped value, not raw. The fallback serves keys without a range, because a ranged
  // key with no usable number has already returned.
  const auto num = [&](double fallback) { return number(value).value_or(fallback); };
  const auto flag = [&] { return value.truthy(); };

  if (key == "amount") {
    total_amount = num(total_amount);
    split_amount();
  } else if (key == "in_front") {
    in_front = flag();
  } else if (key == "shape") {
    if (value.is_string() && shape_index(value.as_string())) {
      shape_name = value.as_string();
      apply_textures();
    }
  } else if (key == "flip_shape") {
    flip_shape = flag();
    apply_textures();
  } else if (key == "random_flip") {
    set_random_flip(flag());
  } else if (key == "emission_shape") {
    if (value.is_string() && (value.as_string() == "rectangle" || value.as_string() == "circle")) {
      const bool circle = value.as_string() == "circle";
      both([&](ParticleEmitter& e) { e.params.emit_circle = circle; });
    }
  } else if (key == "emission_circle_radius") {
    const double r = num(8.0);
    both([&](ParticleEmitter& e) { e.params.circle_radius = r; });
  } else if (key == "rect_size_x") {
    const double x = num(4.0);
    const double y = primary_.params.rect_y;
    both([&](ParticleEmitter& e) { e.params.rect_x = x, e.params.rect_y = y; });
  } else if (key == "rect_size_y") {
    const double y = num(4.0);
    const double x = primary_.params.rect_x;
    both([&](ParticleEmitter& e) { e.params.rect_x = x, e.params.rect_y = y; });
  } else if (key == "gravity_x") {
    // tick rewrites the x gravity and may turn its sign with facing, so the unturned value is kept
    // in a field. tick leaves the y part of the primary alone.
    default_gravity_x = num(0.0);
    both([&](ParticleEmitter& e) { e.params.gravity.setX(default_gravity_x); });
  } else if (key == "gravity_y") {
    const double y = num(0.0);
    both([&](ParticleEmitter& e) { e.params.gravity.setY(y); });
  } else if (key == "start_color") {
    start_color = colour(value, start_color);
    rebuild_ramp();
  } else if (key == "end_color") {
    end_color = colour(value, end_color);
    rebuild_ramp();
  } else if (key == "start_alpha") {
    if (const auto a = number(value)) start_color.setAlphaF(static_cast<float>(std::clamp(*a, 0.0, 1.0)));
    rebuild_ramp();
  } else if (key == "end_alpha") {
    if (const auto a = number(value)) end_color.setAlphaF(static_cast<float>(std::clamp(*a, 0.0, 1.0)));
    rebuild_ramp();
  } else if (key == "color_midpoint") {
    color_midpoint = num(color_midpoint);
    rebuild_ramp();
  } else if (key == "alpha_midpoint") {
    alpha_midpoint = num(alpha_midpoint);
    rebuild_ramp();
  } else if (key == "start_scale") {
    start_scale = num(start_scale);
    rebuild_curve();
  } else if (key == "end_scale") {
    end_scale = num(end_scale);
    rebuild_curve();
  } else if (key == "scale_midpoint") {
    scale_midpoint = num(scale_midpoint);
    rebuild_curve();
  } else if (key == "transform_scale_x") {
    transform_scale_x = num(transform_scale_x);
    // tick overwrites scale, but run does not: a slot that is only run keeps the scale and
    // rotation written while its settings were loaded.
    scale.setX(transform_scale_x);
  } else if (key == "transform_scale_y") {
    transform_scale_y = num(transform_scale_y);
    scale.setY(transform_scale_y);
  } else if (key == "transform_rotation") {
    transform_rotation = num(transform_rotation);
    rotation = transform_rotation * DEG;
  } else if (key == "x_offset") {
    default_x_offset = num(0.0);
    both([&](ParticleEmitter& e) { e.offset.setX(default_x_offset); });
  } else if (key == "y_offset") {
    default_y_offset = num(0.0);
    both([&](ParticleEmitter& e) { e.offset.setY(default_y_offset); });
  } else if (key == "lifetime") {
    set_lifetime(num(primary_.params.lifetime));
  } else if (key == "angle") {
    default_angle = num(0.0);
    both([&](ParticleEmitter& e) { e.params.angle = default_angle; });
  } else if (key == "flip_with_character") {
    flip_with_character = flag();
  } else if (key == "cap_framerate") {
    cap_framerate_enabled = flag();
    apply_update_rate();
  } else if (key == "framerate") {
    framerate_value = static_cast<int>(num(60.0));
    apply_update_rate();
  } else if (key == "custom_preprocess") {
    custom_preprocess = flag();
    // Passes the present lifetime again to have the pre-run worked out anew.
    set_lifetime(primary_.params.lifetime);
  } else if (key == "custom_preprocess_value") {
    custom_preprocess_value = num(0.0);
    set_lifetime(primary_.params.lifetime);
  } else if (key == "preprocess_on_retrigger") {
    preprocess_on_retrigger = flag();
  } else if (key == "local_coords") {
    const bool on = flag();
    both([&](ParticleEmitter& e) { e.params.local_coords = on; });
  } else if (key == "direction") {
    if (value.is_vector2()) {
      const engine::Vector2 d = value.as_vector2();
      if (std::isfinite(d.x) && std::isfinite(d.y))
        both([&](ParticleEmitter& e) { e.params.direction = QPointF(d.x, d.y); });
    }
  } else {
    // The plain emitter parameters, on both emitters.
    const std::optional<double> d = number(value);
    if (!d) return;
    double EmitterParams::*field = nullptr;
    // Built once and shared by all instances; the string_view keys point at literals, which live
    // as long as the program. A new plain double parameter needs a line here and no branch above.
    static const std::unordered_map<std::string_view, double EmitterParams::*> fields = {
        {"speed_scale", &EmitterParams::speed_scale},
        {"explosiveness", &EmitterParams::explosiveness},
        {"lifetime_randomness", &EmitterParams::lifetime_randomness},
        {"spread", &EmitterParams::spread},
        {"initial_velocity", &EmitterParams::initial_velocity},
        {"initial_velocity_random", &EmitterParams::initial_velocity_random},
        {"linear_accel", &EmitterParams::linear_accel},
        {"linear_accel_random", &EmitterParams::linear_accel_random},
        {"radial_accel", &EmitterParams::radial_accel},
        {"radial_accel_random", &EmitterParams::radial_accel_random},
        {"tangential_accel", &EmitterParams::tangential_accel},
        {"tangential_accel_random", &EmitterParams::tangential_accel_random},
        {"orbit_velocity", &EmitterParams::orbit_velocity},
        {"orbit_velocity_random", &EmitterParams::orbit_velocity_random},
        {"scale_amount_random", &EmitterParams::scale_amount_random},
        {"angle_random", &EmitterParams::angle_random},
        {"angular_velocity", &EmitterParams::angular_velocity},
        {"angular_velocity_random", &EmitterParams::angular_velocity_random},
        {"damping", &EmitterParams::damping},
        {"damping_random", &EmitterParams::damping_random},
    };
    if (const auto it = fields.find(key); it != fields.end()) field = it->second;
    if (!field) return;
    both([&](ParticleEmitter& e) { e.params.*field = *d; });
  }
}

// Under random flip the primary shows the plain shape and the mirror the mirrored one, so
// flip_shape has no effect. A shape_name written from outside that matches no shape falls back to
// index 0.
void CustomTrailParticle::apply_textures() {
  const std::size_t shape = shape_index(shape_name).value_or(0);
  if (random_flip) {
    primary_.params.shape = shape;
    primary_.params.mirrored_texture = false;
    if (mirror_) mirror_->params.shape = shape, mirror_->params.mirrored_texture = true;
  } else {
    both([&](ParticleEmitter& e) { e.params.shape = shape, e.params.mirrored_texture = flip_shape; });
  }
}

void CustomTrailParticle::rebuild_ramp() {
  const ColorRamp ramp = ColorRamp::build(start_color, end_color, color_midpoint, alpha_midpoint);
  both([&](ParticleEmitter& e) { e.params.ramp = ramp; });
}

void CustomTrailParticle::rebuild_curve() {
  const ScaleSetup setup = ScaleSetup::build(start_scale, end_scale, scale_midpoint);
  both([&](ParticleEmitter& e) { e.params.scale = setup; });
}

// A custom value wins over no_preprocess, which wins over the default of one full lifetime. With a
// lifetime of 0.5 and a custom value of 0.2 the result is 0.2, even with no_preprocess set.
double CustomTrailParticle::preprocess_for(double lifetime) const {
  if (custom_preprocess) return custom_preprocess_value;
  if (no_preprocess) return 0.0;
  return lifetime;
}

void CustomTrailParticle::set_lifetime(double lifetime) {
  const double pre = preprocess_for(lifetime);
  both([&](ParticleEmitter& e) {
    e.params.lifetime = lifetime;
    e.params.preprocess = pre;
  });
}

void CustomTrailParticle::apply_update_rate() {
  // The capped rate is at least 1, which leaves 0 for the uncapped case: a setting of 144 gives
  // 60, and -5 gives 1.
  const int fps = cap_framerate_enabled ? std::clamp(framerate_value, 1, 60) : 0;
  both([&](ParticleEmitter& e) { e.params.fixed_fps = fps; });
}

void CustomTrailParticle::set_random_flip(bool on) {
  random_flip = on;
  if (on && !mirror_) {
    // Copying the primary brings over the parameters set so far, so random_flip may stand anywhere
    // in the settings. An existing mirror is kept when the flag is set again.
    mirror_.emplace(primary_);
    mirror_->params.amount = 1;
    mirror_->emitting = false;
    mirror_->visible = false;
    mirror_->set_budget(budget_);
    mirror_->seed(mix(rng_ + 7u));
  } else if (!on) {
    mirror_.reset();
  }
  apply_textures();
  split_amount();
}

// Shares total_amount, rounded down but at least 1, between the emitters. 16 gives 8 and 8; 17
// gives 8 and 9 or 9 and 8, as rng_ falls; without random flip the primary takes all.
void CustomTrailParticle::split_amount() {
  const std::int64_t n = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::floor(total_amount)));
  if (random_flip && mirror_) {
    std::int64_t primary = n / 2;
    std::int64_t mirror = n / 2;
    if (n % 2 == 1) {
      rng_ = mix(rng_ + 0x9e3779b9u);
      if (rng_ % 2 == 0)
        ++primary;
      else
        ++mirror;
    }
    primary_.params.amount = static_cast<int>(std::clamp<std::int64_t>(primary, 1, ParticleEmitter::MAX_AMOUNT));
    mirror_->params.amount = static_cast<int>(std::clamp<std::int64_t>(mirror, 1, ParticleEmitter::MAX_AMOUNT));
    _last_primary_active = primary > 0;
    _last_mirror_active = mirror > 0;
    if (!_last_primary_active) primary_.emitting = false;
    if (!_last_mirror_active) mirror_->emitting = false;
    mirror_->visible = true;
  } else {
    primary_.params.amount = static_cast<int>(std::clamp<std::int64_t>(n, 1, ParticleEmitter::MAX_AMOUNT));
    _last_primary_active = true;
    _last_mirror_active = false;
    if (mirror_) {
      mirror_->visible = false;
      mirror_->emitting = false;
    }
  }
}

// ---- Emission control ----

void CustomTrailParticle::restart() {
  // The pre-run needs the present transform and the new cycle needs the new amounts, so both come
  // before the emitters restart. The hook runs last, on the finished result.
  update_node_transform();
  split_amount();
  primary_.restart();
  if (mirror_) mirror_->restart();
  call_hook(&CustomTrailParticleHooks::restart);
}

void CustomTrailParticle::start_emitting() {
  call_hook(&ParticleHooks::start_emitting);
  visible = true;
  // Switched on before restart, because split_amount inside it may switch off an emitter that has
  // no share.
  primary_.emitting = true;
  if (mirror_) mirror_->emitting = true;
  restart();
}

void CustomTrailParticle::restart_emission() {
  double pre = preprocess_for(primary_.params.lifetime);
  if (_has_been_hidden && !preprocess_on_retrigger) pre = 0.0;
  // The chosen pre-run stays in the params, so a 0 written here also applies to a later plain
  // restart, until set_lifetime or this method writes another.
  both([&](ParticleEmitter& e) { e.params.preprocess = pre; });
  restart();
}

// Counts the ticks of one lifetime: seconds times 60 divided by speed, rounded down but at least
// 1. A lifetime of 0.5 at speed 2 gives 15. A speed of 0 or below is taken as 1, which avoids
// dividing by zero.
void CustomTrailParticle::mark_emission_stopped() {
  const double speed = primary_.params.speed_scale > 0.0 ? primary_.params.speed_scale : 1.0;
  _emit_fade_ticks_left =
      std::max<std::int64_t>(1, static_cast<std::int64_t>(std::floor(primary_.params.lifetime * FPS / speed)));
}

// Leaves out the clone list, the hooks and the countdowns. The colour fields stay at their
// defaults, since the built ramp comes along inside primary_; a colour key set on a clone would
// rebuild its ramp from those defaults.
std::unique_ptr<CustomTrailParticle> CustomTrailParticle::make_clone() const {
  auto clone = std::make_unique<CustomTrailParticle>();
  clone->primary_ = primary_;
  if (mirror_) clone->mirror_.emplace(*mirror_);
  clone->budget_ = budget_;
  clone->rng_ = mix(rng_ + 0x51u);
  clone->shape_name = shape_name;
  clone->random_flip = random_flip;
  clone->flip_shape = flip_shape;
  clone->_last_primary_active = _last_primary_active;
  clone->_last_mirror_active = _last_mirror_active;
  clone->attached_to_limb = attached_to_limb;
  clone->attached_rotation = attached_rotation;
  clone->attached_limb_flipped = attached_limb_flipped;
  clone->flip_with_character = flip_with_character;
  clone->facing = facing;
  clone->default_x_offset = default_x_offset;
  clone->default_y_offset = default_y_offset;
  clone->default_gravity_x = default_gravity_x;
  clone->default_angle = default_angle;
  clone->total_amount = total_amount;
  clone->transform_scale_x = transform_scale_x;
  clone->transform_scale_y = transform_scale_y;
  clone->transform_rotation = transform_rotation;
  clone->in_front = in_front;
  clone->parent_ = parent_;
  clone->position = position;
  clone->rotation = rotation;
  clone->scale = scale;
  return clone;
}

// The parameters are set before e.restart, which starts the cycle with them. emit_ticks gets twice
// the ticks of one lifetime, 30 for 0.5 s at speed 2; tick then switches the emitter off.
void CustomTrailParticle::burst_on(ParticleEmitter& e, std::int64_t share, std::int64_t& emit_ticks) {
  e.params.one_shot = true;
  e.params.amount = static_cast<int>(std::clamp<std::int64_t>(share, 1, ParticleEmitter::MAX_AMOUNT));
  e.params.preprocess = 0.0;
  e.emitting = true;
  e.restart();
  const double speed = e.params.speed_scale > 0.0 ? e.params.speed_scale : 1.0;
  emit_ticks = std::max<std::int64_t>(
      1, static_cast<std::int64_t>(std::floor(e.params.lifetime * FPS / speed)) * 2);
}

void CustomTrailParticle::start_clone_burst(std::int64_t total) {
  const double speed = primary_.params.speed_scale > 0.0 ? primary_.params.speed_scale : 1.0;
  const std::int64_t k = static_cast<std::int64_t>(std::floor(primary_.params.lifetime * FPS / speed));
  // The same length as the emission count but at least 2, so a clone is not freed before its
  // emission is switched off.
  burst_clone_free_in_ticks = std::max<std::int64_t>(k, 1) * 2;
  const std::int64_t n = std::max<std::int64_t>(total, 1);
  if (!mirror_) {
    burst_on(primary_, n, burst_emit_ticks_remaining);
    return;
  }
  // Splits like split_amount, but draws its own odd particle: a total of 5 gives 2 and 3 or 3 and
  // 2.
  std::int64_t a = n / 2, b = n / 2;
  if (n % 2 == 1) {
    rng_ = mix(rng_ + 0x9e3779b9u);
    if (rng_ % 2 == 0)
      ++a;
    else
      ++b;
  }
  std::int64_t ticks = 0;
  if (a > 0)
    burst_on(primary_, a, ticks);
  else
    primary_.emitting = false;
  if (b > 0)
    burst_on(*mirror_, b, ticks);
  else
    mirror_->emitting = false;
  mirror_->visible = true;
  burst_emit_ticks_remaining = ticks;
}

void CustomTrailParticle::emit_burst() {
  // The counter starts at the limit, so a first burst passes at once; after each burst tick counts
  // it up from 0 again.
  if (frames_since_last_burst < BURST_COOLDOWN_FRAMES) return;
  call_hook(&CustomTrailParticleHooks::emit_burst);
  frames_since_last_burst = 0;
  // Finished clones go first, so the cap drops a running burst only when the list is full of them.
  // New clones join at the end, which makes the first entry the oldest.
  std::erase_if(clones_, [](const auto& c) { return !c->alive(); });
  if (clones_.size() >= MAX_BURST_CLONES) clones_.erase(clones_.begin());
  std::unique_ptr<CustomTrailParticle> clone = make_clone();
  clone->frames_since_last_burst = 0;
  // burst_on restarts the emitters directly and builds no transform, so the clone needs the
  // present one before start_clone_burst.
  clone->node_to_world_ = node_to_world_;
  clone->primary_.node_to_world = primary_.node_to_world;
  if (clone->mirror_) clone->mirror_->node_to_world = mirror_->node_to_world;
  clone->attach_hooks(hooks_);
  clone->start_clone_burst(static_cast<std::int64_t>(std::floor(total_amount)));
  clones_.push_back(std::move(clone));
}

void CustomTrailParticle::stop_emitting() {
  call_hook(&ParticleHooks::stop_emitting);
  both([](ParticleEmitter& e) { e.emitting = false; });
  for (auto& clone : clones_) clone->stop_emitting();
}

// ---- Tick and drawing ----

void CustomTrailParticle::tick(const QTransform& parent_to_world) {
  call_hook(&ParticleHooks::tick);
  ++tick_count;
  const double extra = transform_rotation * DEG;
  ParticleEmitter& p = primary_;
  if (attached_to_limb) {
    rotation = attached_rotation + extra;
    // A facing of -1 turns the limb's own flip round: a flipped limb is then drawn unmirrored, as
    // two mirrorings cancel.
    const bool mirrored = facing == -1 ? !attached_limb_flipped : attached_limb_flipped;
    scale = QPointF(mirrored ? -transform_scale_x : transform_scale_x, transform_scale_y);
    p.params.gravity.setX(default_gravity_x);
    p.params.angle = default_angle;
    p.offset = QPointF(facing == -1 ? -default_x_offset : default_x_offset, default_y_offset);
  } else if (flip_with_character) {
    rotation = extra;
    scale = QPointF(transform_scale_x, transform_scale_y);
    // The node is not mirrored here; gravity and angle turn instead. With facing -1, a gravity of
    // 20 becomes -20 and an angle of 30 becomes 330.
    p.params.gravity.setX(default_gravity_x * facing);
    p.params.angle = facing == -1 ? 360.0 - default_angle : default_angle;
    p.offset.setX(default_x_offset);
  } else {
    // Here the node itself is mirrored: with facing -1, a rotation of 30 degrees becomes -30.
    // facing has to be 1 or -1, since 0 would flatten the node.
    rotation = extra * facing;
    p.params.gravity.setX(default_gravity_x);
    p.params.angle = default_angle;
    scale = QPointF(facing * transform_scale_x, transform_scale_y);
    p.offset.setX(default_x_offset);
  }
  if (mirror_) {
    mirror_->params.gravity = p.params.gravity;
    mirror_->params.angle = p.params.angle;
    mirror_->offset = p.offset;
    const bool on = p.emitting && _last_mirror_active;
    if (mirror_->emitting != on) mirror_->emitting = on;
  }
  if (frames_since_last_burst < BURST_COOLDOWN_FRAMES) ++frames_since_last_burst;
  if (burst_emit_ticks_remaining > 0 && --burst_emit_ticks_remaining == 0) {
    primary_.emitting = false;
    if (mirror_) mirror_->emitting = false;
  }
  if (_emit_fade_ticks_left > 0) --_emit_fade_ticks_left;
  place_and_advance(parent_to_world);

  // Clones keep the facing they were copied with but move with the present parent frame.
  for (auto& clone : clones_) clone->tick(parent_to_world);
  std::erase_if(clones_, [](const auto& c) { return !c->alive(); });
  // A clone cannot delete itself, as its owner holds the pointer. It marks itself freed, and the
  // owner's erase above removes it once its tick has returned.
  if (burst_clone_free_in_ticks > 0 && --burst_clone_free_in_ticks == 0) {
    freed_ = true;
    primary_.clear();
    if (mirror_) mirror_->clear();
  }
}

// Leaves rotation and scale alone, and neither counts down bursts, cooldown or fade nor ticks the
// clones.
void CustomTrailParticle::run(const QTransform& parent_to_world) {
  call_hook(&ParticleHooks::tick);
  ++tick_count;
  place_and_advance(parent_to_world);
}

void CustomTrailParticle::update_node_transform() {
  QTransform node;
  // Qt applies the step added last first: a point is scaled, rotated, moved and then taken to the
  // world by parent_. With scale 2, a quarter turn and position (10, 0), the point (1, 0) goes to
  // (2, 0), (0, 2) and (10, 2).
  node.translate(position.x(), position.y());
  node.rotateRadians(rotation);
  node.scale(scale.x(), scale.y());
  node_to_world_ = node * parent_;
  primary_.node_to_world = node_to_world_;
  if (mirror_) mirror_->node_to_world = node_to_world_;
}

void CustomTrailParticle::place_and_advance(const QTransform& parent_to_world) {
  parent_ = parent_to_world;
  update_node_transform();
  // Each call stands for one sixtieth of a second, whatever time has really passed.
  const double tick_seconds = 1.0 / FPS;
  primary_.advance(tick_seconds);
  if (mirror_) mirror_->advance(tick_seconds);
}

void CustomTrailParticle::draw(QPainter& painter, double opacity, double* area_left) const {
  // Bursts are drawn beneath the emitter and before the visibility test, so hiding the emitter
  // does not hide them.
  for (const auto& clone : clones_) clone->draw(painter, opacity, area_left);
  if (!visible || freed_) return;
  primary_.draw(painter, opacity, area_left);
  if (mirror_) mirror_->draw(painter, opacity, area_left);
}

}  // namespace app::particles

/*
 * Builds and plays a hit spark from a sprite animation painted in code, from particle slots, or
 * from both. configure_preset or configure_custom picks the sprite and fills the slots, place
 * fixes the spark's transform and restarts the slots there, and tick raises the count that also
 * serves as the sprite's frame number. Sprite shapes come from a function of seed and index
 * instead of stored state, so the same frame drawn twice looks the same.
 */
#include "app/view/particles/HitSparks.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include "app/view/particles/ParticleShapes.h"

namespace app::particles {

namespace {

// A name listed here but not in SPRITES is played with particles by configure_preset, which gives
// coins its own settings and any other such name those of dust.
constexpr std::array<std::string_view, 10> PRESETS = {"bash",   "bash2", "bash3", "fire", "hearts",
                                                      "petals", "coins", "dust",  "acid", "elec"};

struct SpriteSet {
  std::string_view name;
  int frames;
};
// Each name needs a branch in draw_hitspark_sprite; one without a branch is drawn as elec.
constexpr std::array<SpriteSet, 8> SPRITES = {{{"bash", 10},
                                               {"bash2", 10},
                                               {"bash3", 12},
                                               {"fire", 14},
                                               {"hearts", 14},
                                               {"petals", 16},
                                               {"acid", 14},
                                               {"elec", 10}}};

// Gives a value from 0 to 1, both included, that depends on seed and i alone. Callers add offsets
// to i to get further values for the same item. The unsigned products wrap round by definition, so
// large seeds are no problem.
double noise(std::uint32_t seed, int i) {
  std::uint32_t x = seed * 747796405u + static_cast<std::uint32_t>(i) * 2891336453u;
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  return static_cast<double>(x & 0xffffu) / 65535.0;
}

QColor with_alpha(QColor c, double a) {
  c.setAlphaF(static_cast<float>(std::clamp(a, 0.0, 1.0)));
  return c;
}

void rays(QPainter& p, std::uint32_t seed, int count, double reach, double width, const QColor& color,
          double spread) {
  for (int i = 0; i < count; ++i) {
    // The fan is centred on the x axis, which place turns towards the hit: a spread of 2.4 reaches
    // 1.2 radians to either side, and 6.28 goes nearly all the way round.
    const double a = (noise(seed, i) - 0.5) * spread;
    const double r = reach * (0.55 + 0.45 * noise(seed, i + 31));
    const QPointF d(std::cos(a), std::sin(a));
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
    // Each ray starts at 30 percent of its length, which leaves the middle free for the blob.
    p.drawLine(d * (r * 0.3), d * r);
  }
  p.setPen(Qt::NoPen);
}

// Sets no pen, so the caller must have switched it off or the disc gets an outline.
void blob(QPainter& p, QPointF at, double r, const QColor& c) {
  p.setBrush(c);
  p.drawEllipse(at, r, r);
}

void shape_at(QPainter& p, std::string_view shape, QPointF at, double size, double turn, const QColor& c) {
  const ShapeArt& art = shape_art(shape_index(shape).value_or(0));
  p.save();
  // The art is scaled and turned about its own origin before it is moved to its place. turn is in
  // degrees, as QPainter expects.
  p.translate(at);
  p.rotate(turn);
  p.scale(size, size);
  p.setBrush(c);
  p.drawPath(art.path);
  p.restore();
}

// Settings of the particle presets (the same keys a style's particle slot has).
engine::Dictionary coins_settings() {
  // These values pass through set_parameter and are clamped like a user's. With y growing
  // downwards, the direction points up and the positive gravity_y pulls the coins back down.
  return engine::Dictionary{{"shape", "circle"},
                            {"amount", 14},
                            {"lifetime", 0.9},
                            {"explosiveness", 1.0},
                            {"speed_scale", 1.4},
                            {"direction", engine::Vector2{0.0, -1.0}},
                            {"spread", 70.0},
                            {"initial_velocity", 90.0},
                            {"initial_velocity_random", 0.4},
                            {"gravity_y", 100.0},
                            {"start_color", engine::Color{1.0, 0.86, 0.25, 1.0}},
                            {"end_color", engine::Color{0.95, 0.65, 0.1, 0.0}},
                            {"alpha_midpoint", 0.8},
                            {"start_scale", 1.6},
                            {"end_scale", 1.2},
                            {"angular_velocity", 600.0},
                            {"in_front", true}};
}

// The negative gravity_y pulls upwards, and the puffs grow from 1.5 to 3.5 while their alpha falls
// from 0.9 to 0.
engine::Dictionary dust_settings() {
  return engine::Dictionary{{"shape", "circle"},
                            {"amount", 12},
                            {"lifetime", 0.7},
                            {"explosiveness", 1.0},
                            {"speed_scale", 1.2},
                            {"direction", engine::Vector2{1.0, 0.0}},
                            {"spread", 60.0},
                            {"initial_velocity", 45.0},
                            {"initial_velocity_random", 0.6},
                            {"damping", 60.0},
                            {"gravity_y", -12.0},
                            {"start_color", engine::Color{0.85, 0.82, 0.78, 0.9}},
                            {"end_color", engine::Color{0.6, 0.58, 0.55, 0.0}},
                            {"start_scale", 1.5},
                            {"end_scale", 3.5},
                            {"in_front", true}};
}

}  // namespace

std::span<const std::string_view> hitspark_preset_names() { return PRESETS; }

bool is_hitspark_sprite(std::string_view name) { return hitspark_sprite_frames(name) > 0; }

int hitspark_sprite_frames(std::string_view name) {
  for (const SpriteSet& s : SPRITES)
    if (s.name == name) return s.frames;
  return 0;
}

QPointF hitspark_sprite_scale(std::string_view name) {
  return name == "elec" ? QPointF(1.36, 0.68) : QPointF(1.0, 1.0);
}

void draw_hitspark_sprite(QPainter& p, std::string_view name, int frame, std::uint32_t seed) {
  const int frames = hitspark_sprite_frames(name);
  // Frames outside the set draw nothing, and a count of 0 is turned away before the division
  // below.
  if (frames <= 0 || frame < 0 || frame >= frames) return;
  // Uses the middle of the frame, so t reaches neither 0 nor 1: with 10 frames, frame 0 gives 0.05
  // and frame 9 gives 0.95.
  const double t = (frame + 0.5) / frames;
  const double fade = 1.0 - t;
  p.save();
  p.setPen(Qt::NoPen);
  if (name == "bash") {
    rays(p, seed, 10, 10.0 + 20.0 * std::sqrt(t), 2.6 * fade + 0.6, with_alpha(QColor(255, 236, 160), fade), 2.4);
    blob(p, {}, 7.0 * fade + 1.0, with_alpha(QColor(255, 255, 245), fade));
  } else if (name == "bash2") {
    // The ring opens fast and then slows: with 10 frames its radius goes from about 6.95 to 24.95.
    const double r = 5.0 + 20.0 * (1.0 - fade * fade);
    p.setPen(QPen(with_alpha(QColor(255, 255, 255), fade), 3.0 * fade + 0.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(), r, r);
    p.setPen(Qt::NoPen);
    rays(p, seed, 4, r * 1.3, 3.0 * fade + 0.5, with_alpha(QColor(150, 220, 255), fade), 6.28);
    blob(p, {}, 5.0 * fade, with_alpha(QColor(210, 240, 255), fade));
  } else if (name == "bash3") {
    QPainterPath star;
    const int points = 9;
    const double outer = 10.0 + 18.0 * std::sqrt(t), inner = outer * 0.42;
    for (int i = 0; i < points * 2; ++i) {
      // Even corners are tips of uneven length, odd ones sit on a fixed inner radius; the 18
      // corners are 20 degrees apart.
      const double r = (i % 2 == 0 ? outer * (0.7 + 0.3 * noise(seed, i)) : inner);
      const double a = std::numbers::pi * i / points;
      const QPointF q(r * std::cos(a), r * std::sin(a));
      i == 0 ? star.moveTo(q) : star.lineTo(q);
    }
    star.closeSubpath();
    p.setBrush(with_alpha(QColor(255, 120, 60), fade));
    p.drawPath(star);
    // Draws the same star smaller as a bright core. The scale lasts until the restore at the end,
    // so anything added after it in this branch shrinks too.
    p.scale(0.55, 0.55);
    p.setBrush(with_alpha(QColor(255, 250, 210), fade));
    p.drawPath(star);
  } else if (name == "fire") {
    for (int i = 0; i < 9; ++i) {
      const double a = (noise(seed, i) - 0.5) * 2.6;
      const double d = 4.0 + 16.0 * t * (0.5 + noise(seed, i + 5));
      const QPointF at(std::cos(a) * d, std::sin(a) * d - 14.0 * t * noise(seed, i + 9));
      const double r = (3.0 + 3.5 * noise(seed, i + 13)) * (1.0 - 0.6 * t);
      // Green falls with the fade, from 205 in the first of 14 frames to 94 in the last, which
      // takes the flame from yellow-orange to red.
      blob(p, at, r, with_alpha(QColor(255, static_cast<int>(90 + 120 * fade), 30), fade));
      blob(p, at, r * 0.5, with_alpha(QColor(255, 240, 150), fade));
    }
  } else if (name == "hearts") {
    for (int i = 0; i < 6; ++i) {
      // The hearts stand 60 degrees apart and noise adds at most 1 radian, about 57 degrees, so
      // none overtakes its neighbour.
      const double a = 2.0 * std::numbers::pi * i / 6.0 + noise(seed, i);
      const double d = 4.0 + 20.0 * std::sqrt(t);
      shape_at(p, "heart", QPointF(std::cos(a) * d, std::sin(a) * d - 6.0 * t), 0.9 + 0.5 * fade,
               (noise(seed, i + 3) - 0.5) * 40.0, with_alpha(QColor(255, 110, 170), fade));
    }
    blob(p, {}, 4.0 * fade, with_alpha(QColor(255, 220, 235), fade));
  } else if (name == "petals") {
    for (int i = 0; i < 8; ++i) {
      const double a = 2.0 * std::numbers::pi * noise(seed, i);
      const double d = 3.0 + 24.0 * t * (0.6 + 0.4 * noise(seed, i + 2));
      // 57.3 turns radians into degrees, so a petal starts out lined up with its flight; the
      // second term then spins it by up to half a turn either way.
      shape_at(p, "ellipse", QPointF(std::cos(a) * d, std::sin(a) * d + 8.0 * t * t), 0.8,
               a * 57.3 + 360.0 * t * (noise(seed, i + 4) - 0.5),
               with_alpha(i % 2 ? QColor(255, 190, 215) : QColor(255, 245, 250), fade));
    }
  } else if (name == "acid") {
    for (int i = 0; i < 10; ++i) {
      const double a = (noise(seed, i) - 0.5) * 3.0;
      const double d = 3.0 + 20.0 * t * (0.4 + noise(seed, i + 7));
      const QPointF at(std::cos(a) * d, std::sin(a) * d + 10.0 * t * t);
      blob(p, at, (2.0 + 3.0 * noise(seed, i + 1)) * (1.0 - 0.5 * t), with_alpha(QColor(120, 240, 60), fade));
    }
    blob(p, {}, 6.0 * fade, with_alpha(QColor(200, 255, 140), fade * 0.8));
  } else {  // elec
    // Without this the open bolt paths would be filled.
    p.setBrush(Qt::NoBrush);
    for (int b = 0; b < 4; ++b) {
      QPainterPath bolt;
      // The integer division holds a bolt's direction for two frames: frames 0 and 1 share one,
      // frames 2 and 3 the next.
      const double a = (noise(seed + frame / 2, b) - 0.5) * 6.28;
      const double len = 12.0 + 14.0 * noise(seed, b + 20);
      bolt.moveTo(0, 0);
      for (int k = 1; k <= 4; ++k) {
        const double d = len * k / 4.0;
        // The kinks change every frame, by up to 3.5 to either side. The step of 8 per bolt keeps
        // the indexes of different bolts apart, as k ends at 4.
        const double j = (noise(seed + frame, b * 8 + k) - 0.5) * 7.0;
        bolt.lineTo(std::cos(a) * d - std::sin(a) * j, std::sin(a) * d + std::cos(a) * j);
      }
      p.setPen(QPen(with_alpha(QColor(120, 200, 255), fade), 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawPath(bolt);
      p.setPen(QPen(with_alpha(QColor(240, 250, 255), fade), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawPath(bolt);
    }
    p.setPen(Qt::NoPen);
    blob(p, {}, 5.0 * fade + 1.0, with_alpha(QColor(230, 245, 255), fade));
  }
  p.restore();
}

// ---- The spark ----

void HitSparkEffect::set_hooks(CustomTrailParticleHooks* hooks) {
  // Slots take this pointer when add_slot makes them, so hooks set after configuring do not reach
  // existing slots.
  hooks_ = hooks;
  if (!hooks_) return;
  ParticleHost host{false, "HitSpark", &tick_count_, &visible};
  hooks_->ready(host);
  tick_count_ = std::max<std::int64_t>(0, tick_count_);
}

void HitSparkEffect::add_slot(const engine::Variant& settings) {
  for (auto& slot : slots_) {
    // The first empty slot is used; with none left the settings are dropped.
    if (slot) continue;
    slot = std::make_unique<CustomTrailParticle>();
    // Hooks, budget and seed come before the settings, because loading may create a mirror emitter
    // that takes its budget and seed from the slot.
    slot->attach_hooks(hooks_);
    slot->set_budget(budget_);
    slot->seed(seed_ + static_cast<std::uint32_t>(&slot - slots_.data()) * 977u);
    // A spark's slot starts from no particles unless its settings ask for a pre-run.
    slot->set_no_preprocess(true);
    slot->auto_start_on_ready = true;
    slot->load_settings(settings);
    slot->start_emitting();
    return;
  }
}

bool HitSparkEffect::configure_preset(std::string_view name, std::uint32_t seed, ParticleBudget* budget) {
  seed_ = seed;
  budget_ = budget;
  // An unknown name returns false after the seed and budget have been replaced.
  if (std::find(PRESETS.begin(), PRESETS.end(), name) == PRESETS.end()) return false;
  if (is_hitspark_sprite(name)) {
    sprite_ = std::string(name);
    sprite_frames_ = hitspark_sprite_frames(name);
    sprite_scale_ = hitspark_sprite_scale(name);
    // One tick per frame, so a bash spark gets 10 ticks.
    lifetime_ = sprite_frames_;
  } else {
    add_slot(name == "coins" ? coins_settings() : dust_settings());
    lifetime_ = LIFETIME_TICKS;
  }
  return true;
}

void HitSparkEffect::configure_custom(const engine::Variant& config, std::uint32_t seed, ParticleBudget* budget) {
  seed_ = seed;
  budget_ = budget;
  lifetime_ = LIFETIME_TICKS;
  if (!config.is_dictionary()) return;
  const engine::Dictionary& c = config.as_dictionary();
  const engine::Variant sprite = c.get("sprite");
  // Only the listed sets name a sprite; any other text shows none.
  if (sprite.is_string() && is_hitspark_sprite(sprite.as_string())) {
    sprite_ = sprite.as_string();
    sprite_frames_ = hitspark_sprite_frames(sprite_);
    sprite_scale_ = hitspark_sprite_scale(sprite_);
  }
  // Slots fill in order of use: when only particles_2 is shown, it takes the first slot and that
  // slot's seed.
  for (const auto& [show_key, settings_key] :
       {std::pair{"show_particles", "particles"}, std::pair{"show_particles_2", "particles_2"}}) {
    const engine::Variant settings = c.get(settings_key);
    if (c.get(show_key).truthy() && settings.is_dictionary()) add_slot(settings);
  }
}

void HitSparkEffect::place(QPointF at, QPointF direction, bool flip_when_facing_left) {
  const bool left = direction.x() < 0.0;
  // For a left hit of (-1, 0) without the flag the angle is 0 and the mirroring below sends the
  // local point (1, 0) to (-1, 0), along the hit and not upside down. With the flag the angle is
  // pi, and the same point ends at (1, 0).
  const double angle = left && !flip_when_facing_left ? std::atan2(-direction.y(), -direction.x())
                                                      : std::atan2(direction.y(), direction.x());
  transform_ = QTransform();
  transform_.translate(at.x(), at.y());
  transform_.rotateRadians(angle);
  if (left) transform_.scale(-1.0, 1.0);
  // The slots stand at the spark's place from the start: a pre-run is born there.
  for (auto& slot : slots_) {
    if (!slot) continue;
    // restart builds the slot's transform from its parent frame, so the frame has to be set first.
    slot->set_parent(transform_);
    slot->restart();
  }
}

void HitSparkEffect::tick() {
  if (hooks_) {
    ParticleHost host{false, "HitSpark", &tick_count_, &visible};
    hooks_->tick(host);
    // A hook's count stays one the sprite's frames can use.
    tick_count_ = std::max<std::int64_t>(0, tick_count_);
  }
  // Raised after the hook, so a count the hook writes still moves on: 3 becomes 4.
  ++tick_count_;
  for (auto& slot : slots_)
    if (slot) slot->run(transform_);
}

std::size_t HitSparkEffect::slot_count() const {
  return static_cast<std::size_t>(std::count_if(slots_.begin(), slots_.end(), [](const auto& s) { return s != nullptr; }));
}

int HitSparkEffect::live_particles() const {
  int n = 0;
  for (const auto& slot : slots_)
    if (slot) n += slot->live_particles();
  return n;
}

void HitSparkEffect::draw(QPainter& p, double* area_left) const {
  if (!alive() || !visible) return;
  for (const auto& slot : slots_)
    if (slot && !slot->in_front) slot->draw(p, 1.0, area_left);
  if (sprite_shown()) {
    // The sprite's own scale applies first, then the spark's transform, then the painter's. The
    // slots already carry transform_ as their parent frame, so the painter must be set back before
    // the front ones are drawn.
    const QTransform base = p.worldTransform();
    QTransform t = transform_;
    t.scale(sprite_scale_.x(), sprite_scale_.y());
    p.setTransform(t * base);
    draw_hitspark_sprite(p, sprite_, static_cast<int>(tick_count_), seed_);
    p.setTransform(base);
  }
  for (const auto& slot : slots_)
    if (slot && slot->in_front) slot->draw(p, 1.0, area_left);
}

}  // namespace app::particles

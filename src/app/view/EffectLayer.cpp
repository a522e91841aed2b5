/*
 * Keeps a fixed set of slots for short-lived visual effects, ages them by ticks and paints them
 * with QPainter. A caller turns a scene name into a look and spawns an effect into a slot; tick
 * raises its age until it reaches its life, which frees the slot. Drawing changes nothing in the
 * layer: size and fade follow from age over life and scatter from the effect's seed, so drawing
 * again without a tick gives the same picture. Hooks see an effect at spawn and before it ages,
 * and write its age and visibility through the host's pointers.
 */
#include "app/view/EffectLayer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QPainter>
#include <QPen>

#include "app/view/FighterPainter.h"

namespace app {

namespace {

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// A small fixed hash for the spread of rays and puffs: the same effect looks the same every frame.
double unit_noise(std::uint32_t seed, int i) {
  // Unsigned arithmetic wraps by definition, so a large seed is fine. The low 16 bits end up as a
  // value from 0 to 1, both ends included.
  std::uint32_t x = seed * 747796405u + static_cast<std::uint32_t>(i) * 2891336453u;
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  return static_cast<double>(x & 0xffffu) / 65535.0;
}

std::int64_t life_of(EffectLayer::Look look) {
  switch (look) {
    case EffectLayer::Look::Spark:
      return 14;
    case EffectLayer::Look::Ring:
      return 18;
    case EffectLayer::Look::Dust:
      return 22;
    case EffectLayer::Look::Nudge:
      return 24;
    case EffectLayer::Look::AfterImage:
      return 12;
    case EffectLayer::Look::Burst:
      return 16;
  }
  return 16;
}

}  // namespace

// NAMES is indexed by the enum's value, so its order must stay that of Look. The host points
// straight into the slot: what a hook writes there is what tick and draw read next.
particles::ParticleHost EffectLayer::host_of(Effect& effect) {
  static constexpr std::string_view NAMES[] = {"Spark", "Ring", "Dust", "Nudge", "AfterImage", "Burst"};
  return {false, NAMES[static_cast<std::size_t>(effect.look)], &effect.age, &effect.visible};
}

// The first match wins and case counts, so the order of the tests matters: "DashHit" holds both
// "Dash" and "Hit" and becomes Dust, which is tested earlier.
EffectLayer::Look EffectLayer::look_for_scene(std::string_view scene) {
  if (contains(scene, "SpeedImage") || contains(scene, "AfterImage")) return Look::AfterImage;
  if (contains(scene, "Parry") || contains(scene, "Feint") || contains(scene, "Clash")) return Look::Ring;
  if (contains(scene, "Landing") || contains(scene, "Dust") || contains(scene, "Dash") ||
      contains(scene, "Whiff"))
    return Look::Dust;
  if (contains(scene, "Nudge")) return Look::Nudge;
  if (contains(scene, "Hit") || contains(scene, "hitspark") || contains(scene, "Spark")) return Look::Spark;
  return Look::Burst;
}

EffectLayer::Effect& EffectLayer::spawn(Look look, engine::Vector2 position, engine::Vector2 direction,
                                        int facing, QColor color) {
  // A free slot if there is one, else the oldest effect gives way.
  std::size_t slot = next_;
  // The search starts just after the slot filled last and wraps round: with next_ at 127 it tries
  // 127, 0, 1 and so on. If all are live, slot stays at next_.
  for (std::size_t n = 0; n < CAPACITY; ++n) {
    const std::size_t i = (next_ + n) % CAPACITY;
    if (!effects_[i].live) {
      slot = i;
      break;
    }
  }
  next_ = (slot + 1) % CAPACITY;
  Effect& e = effects_[slot];
  e.live = true;
  e.look = look;
  e.position = position;
  const double len = std::hypot(direction.x, direction.y);
  // Drawing relies on a unit direction: {3, 4} becomes {0.6, 0.8}, and a zero vector becomes {1,
  // 0} instead of dividing by zero.
  e.direction = len > 0.0 ? engine::Vector2{direction.x / len, direction.y / len} : engine::Vector2{1.0, 0.0};
  e.facing = facing < 0 ? -1 : 1;
  e.age = 0;
  e.life = life_of(look);
  e.color = color;
  e.seed = ++serial_;
  e.size = 1.0;
  e.visible = true;
  // The hook runs after the resets above, so they cannot undo the age or visibility it writes.
  if (hooks) {
    particles::ParticleHost host = host_of(e);
    hooks->ready(host);
    // A hook's age stays one the drawing can use.
    e.age = std::max<std::int64_t>(0, e.age);
  }
  return e;
}

// spawn leaves the slot's old skeleton in place, so an after-image must come through here to get
// its pose. Pose and life are set after the ready hook has run; a life below 1 becomes 1.
EffectLayer::Effect& EffectLayer::spawn_after_image(const Skeleton& skeleton, engine::Vector2 position,
                                                    int facing, QColor color, std::int64_t life) {
  Effect& e = spawn(Look::AfterImage, position, {1.0, 0.0}, facing, color);
  e.skeleton = skeleton;
  e.life = std::max<std::int64_t>(1, life);
  return e;
}

void EffectLayer::tick() {
  for (Effect& e : effects_) {
    if (!e.live) continue;
    if (hooks) {
      particles::ParticleHost host = host_of(e);
      hooks->tick(host);
      // A hook's age stays one the drawing can use.
      e.age = std::max<std::int64_t>(0, e.age);
    }
    // Without a hook moving its age, a Spark of life 14 can be drawn at ages 0 to 13 and is freed
    // by its 14th tick.
    if (++e.age >= e.life) e.live = false;
  }
}

void EffectLayer::clear() {
  // next_ and serial_ run on, so effects spawned afterwards still get new seeds.
  for (Effect& e : effects_) e.live = false;
}

std::size_t EffectLayer::live_count() const {
  return static_cast<std::size_t>(
      std::count_if(effects_.begin(), effects_.end(), [](const Effect& e) { return e.live; }));
}

void EffectLayer::draw(QPainter& p) const {
  const double base_opacity = p.opacity();
  // The cases below count on the brush being off when they start and switch it off again after
  // use; otherwise Ring's circles would be filled.
  p.setBrush(Qt::NoBrush);
  for (const Effect& e : effects_) {
    if (!e.live || !e.visible) continue;
    const double t = static_cast<double>(e.age) / static_cast<double>(std::max<std::int64_t>(1, e.life));
    const double fade = 1.0 - t;
    const QPointF c(e.position.x, e.position.y);
    QColor color = e.color;
    p.setOpacity(base_opacity * fade);
    switch (e.look) {
      case Look::Spark: {
        // Rays thrown along the hit direction, with a bright core.
        const double reach = 6.0 + 22.0 * std::sqrt(t);
        const double base_angle = std::atan2(e.direction.y, e.direction.x);
        for (int i = 0; i < 9; ++i) {
          // Up to 1.1 radians to either side of the hit direction. The length takes its noise from
          // i + 17, clear of the 0 to 8 used here, so it does not follow the angle.
          const double spread = (unit_noise(e.seed, i) - 0.5) * 2.2;
          const double angle = base_angle + spread;
          const double r = reach * (0.5 + unit_noise(e.seed, i + 17));
          const QPointF dir(std::cos(angle), std::sin(angle));
          p.setPen(QPen(color, 2.2 * fade + 0.5, Qt::SolidLine, Qt::FlatCap));
          p.drawLine(c + dir * (r * 0.35), c + dir * r);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 240));
        p.drawEllipse(c, 5.0 * fade + 1.0, 5.0 * fade + 1.0);
        p.setBrush(Qt::NoBrush);
        break;
      }
      case Look::Ring: {
        // Fast at first, then slowing: the radius goes from 4 towards 30 and is already 23.5 at
        // half life.
        const double r = 4.0 + 26.0 * (1.0 - (1.0 - t) * (1.0 - t));
        p.setPen(QPen(color, 3.0 * fade + 0.5));
        p.drawEllipse(c, r, r);
        p.setPen(QPen(QColor(255, 255, 255), 1.0 * fade + 0.3));
        p.drawEllipse(c, r * 0.7, r * 0.7);
        break;
      }
      case Look::Dust: {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        for (int i = 0; i < 6; ++i) {
          const double side = i % 2 == 0 ? 1.0 : -1.0;
          const double dx = side * (3.0 + 18.0 * t * (0.5 + unit_noise(e.seed, i)));
          const double dy = -2.0 - 6.0 * t * unit_noise(e.seed, i + 9);
          const double r = 1.5 + 3.5 * t * (0.5 + unit_noise(e.seed, i + 3));
          p.drawEllipse(c + QPointF(dx, dy), r, r);
        }
        p.setBrush(Qt::NoBrush);
        break;
      }
      case Look::Nudge: {
        const QPointF dir(e.direction.x, e.direction.y);
        const QPointF tip = c + dir * (10.0 + 6.0 * t);
        const QPointF back = c - dir * 4.0;
        // The direction turned a quarter, for the arrowhead's two barbs. With direction {1, 0} at
        // age 0 the tip is at +10 and the barbs end at (6, 4) and (6, -4) from the centre.
        const QPointF side(-dir.y() * 4.0, dir.x() * 4.0);
        p.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(back, tip);
        p.drawLine(tip, tip - dir * 4.0 + side);
        p.drawLine(tip, tip - dir * 4.0 - side);
        break;
      }
      case Look::AfterImage: {
        QColor fill = color;
        fill.setAlphaF(1.0);
        // The colour's alpha moves into the figure's opacity, so it thins the fill and the outline
        // alike.
        FighterColors colors{fill, fill.darker(160), color.alphaF() * fade};
        FighterPainter::draw(p, e.skeleton, e.position, e.facing, colors);
        break;
      }
      case Look::Burst: {
        const double r = 3.0 + 12.0 * t;
        p.setPen(Qt::NoPen);
        // color is this loop's own copy, so the effect's stored colour keeps its alpha from frame
        // to frame.
        color.setAlphaF(color.alphaF() * 0.6);
        p.setBrush(color);
        p.drawEllipse(c, r, r);
        p.setBrush(Qt::NoBrush);
        break;
      }
    }
  }
  p.setOpacity(base_opacity);
}

}  // namespace app

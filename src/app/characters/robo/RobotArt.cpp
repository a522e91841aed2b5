#include "app/characters/robo/RobotArt.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>

#include <QPainter>
#include <QPen>

#include "app/view/MatchViewReading.h"
#include "characters/robo/MissileState.h"
#include "characters/robo/Robot.h"

namespace app {

namespace {

using characters::robo::MissileState;
using characters::robo::Robot;

using match_reading::real;

// A steady number in 0..1 for (a, b): the effects move with the ticks, the same tick looks the same.
double noise(std::int64_t a, std::int64_t b) {
  std::uint32_t h = static_cast<std::uint32_t>(a) * 0x85ebca6bu ^ static_cast<std::uint32_t>(b) * 0xc2b2ae35u;
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  return static_cast<double>(h & 0xffffu) / 65535.0;
}

// The fighter's middle as drawn, for a fighter drawn with its feet at `at`.
engine::Vector2 drawn_centre(const sim::Fighter& f, engine::Vector2 at) {
  const engine::Vector2 c = f.get_hurtbox_center_float();
  const engine::Vector2i pos = f.get_pos();
  return {at.x + c.x - static_cast<double>(pos.x), at.y + c.y - static_cast<double>(pos.y)};
}

}  // namespace

void RobotArt::register_in(CharacterArtRegistry& registry) {
  registry.add("Robot", std::make_unique<RobotArt>());
}

void RobotArt::draw_behind(QPainter& p, const sim::Fighter& fighter) const {
  const auto* robot = dynamic_cast<const Robot*>(&fighter);
  const auto* missile = robot ? dynamic_cast<const MissileState*>(robot->current_state()) : nullptr;
  if (!missile || !missile->wind_shown) return;
  const sim::BoxAabb& box = missile->wind_box;
  const double x1 = static_cast<double>(box.x1);
  const double x2 = static_cast<double>(box.x2);
  const double y1 = static_cast<double>(box.y1);
  const double y2 = static_cast<double>(box.y2);
  const double width = x2 - x1;
  if (width <= 0.0 || y2 <= y1) return;
  // Streaks drifting through the box toward the robot, hard-edged like the robot's other lines.
  const double toward = robot->get_facing_int() >= 0 ? -1.0 : 1.0;
  const std::int64_t tick = missile->current_tick;
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(WIND_COLOR, 2.0, Qt::SolidLine, Qt::FlatCap));
  constexpr int STREAKS = 7;
  for (int i = 0; i < STREAKS; ++i) {
    const double y = y1 + (y2 - y1) * (static_cast<double>(i) + 0.5) / STREAKS;
    const double length = width * (0.2 + 0.25 * noise(i, 7));
    // Each streak travels the box once every 12 ticks, from its far side to its near one.
    const double phase = std::fmod(noise(i, 3) + static_cast<double>(tick) / 12.0, 1.0);
    const double travel = (width - length) * phase;
    const double start = toward < 0 ? x2 - travel : x1 + travel;
    p.drawLine(QPointF(start, y), QPointF(start + toward * length, y));
  }
  p.restore();
}

double RobotArt::body_turn(const sim::Fighter& fighter) const {
  const auto* robot = dynamic_cast<const Robot*>(&fighter);
  if (!robot || !robot->drive_jump_sprite_shown) return 0.0;
  // The spin rolls forward: clockwise on screen when facing right.
  return real(robot->drive_jump_rotation) * static_cast<double>(robot->get_facing_int());
}

void RobotArt::draw_over(QPainter& p, const sim::Fighter& fighter, engine::Vector2 at) const {
  const auto* robot = dynamic_cast<const Robot*>(&fighter);
  if (!robot) return;
  const engine::Vector2 centre = drawn_centre(*robot, at);
  if (robot->fly_fx_emitting) draw_flames(p, *robot, at);
  if (robot->magnet_fx_emitting) draw_magnet(p, *robot, centre);
  if (robot->kestro_fx_emitting) draw_taunt_sparks(p, *robot, centre);
  if (robot->drive_jump_sprite_shown) draw_wheel(p, *robot, centre);
}

void RobotArt::draw_wheel(QPainter& p, const Robot& robot, engine::Vector2 c) {
  // The drive jump's sprite: the robot tucked into a wheel, turned as the figure under it.
  const double angle = real(robot.drive_jump_rotation) * static_cast<double>(robot.get_facing_int());
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  p.translate(c.x, c.y);
  p.rotate(angle * 180.0 / std::numbers::pi);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(WHEEL_RIM, 3.0));
  p.drawEllipse(QPointF(0.0, 0.0), WHEEL_RADIUS, WHEEL_RADIUS);
  p.setPen(QPen(WHEEL_HUB, 2.0, Qt::SolidLine, Qt::FlatCap));
  for (int i = 0; i < 4; ++i) {
    const double a = std::numbers::pi * 0.5 * i;
    p.drawLine(QPointF(std::cos(a) * 3.0, std::sin(a) * 3.0),
               QPointF(std::cos(a) * (WHEEL_RADIUS - 2.0), std::sin(a) * (WHEEL_RADIUS - 2.0)));
  }
  p.setPen(Qt::NoPen);
  p.setBrush(WHEEL_HUB);
  p.drawEllipse(QPointF(0.0, 0.0), 3.0, 3.0);
  p.restore();
}

void RobotArt::draw_flames(QPainter& p, const Robot& robot, engine::Vector2 at) {
  // The two jets at the feet blow against the flight, straight down while hovering.
  double dx = -static_cast<double>(robot.fly_dir_x);
  double dy = -static_cast<double>(robot.fly_dir_y);
  if (!robot.flying || (dx == 0.0 && dy == 0.0)) {
    dx = 0.0;
    dy = 1.0;
  }
  const double len = std::hypot(dx, dy);
  dx /= len;
  dy /= len;
  const std::int64_t tick = robot.current_tick;
  p.save();
  p.setPen(Qt::NoPen);
  for (const double side : {-5.0, 5.0}) {
    const engine::Vector2 root{at.x + side, at.y - 3.0};
    for (int i = 0; i < 5; ++i) {
      const double phase = std::fmod(noise(i, side > 0 ? 1 : 2) + static_cast<double>(tick) * 0.23, 1.0);
      const double back = 2.0 + phase * 12.0;
      const double wobble = (noise(i, tick / 2) - 0.5) * 3.0;
      const QPointF c(root.x + dx * back - dy * wobble, root.y + dy * back + dx * wobble);
      const double r = 3.6 * (1.0 - phase) + 0.8;
      p.setBrush(phase < 0.4 ? FLAME_INNER : FLAME_OUTER);
      p.drawEllipse(c, r, r);
    }
  }
  p.restore();
}

void RobotArt::draw_magnet(QPainter& p, const Robot& robot, engine::Vector2 c) {
  // Rings drawn in toward the robot, one every 10 ticks.
  const std::int64_t tick = robot.current_tick;
  p.save();
  p.setBrush(Qt::NoBrush);
  for (int i = 0; i < 3; ++i) {
    const double phase = 1.0 - std::fmod(static_cast<double>(tick) / 30.0 + i / 3.0, 1.0);
    QColor ring = MAGNET_COLOR;
    ring.setAlphaF(0.25 + 0.6 * (1.0 - phase));
    p.setPen(QPen(ring, 1.5));
    const double r = 10.0 + phase * 26.0;
    p.drawEllipse(QPointF(c.x, c.y), r, r);
  }
  p.restore();
}

void RobotArt::draw_taunt_sparks(QPainter& p, const Robot& robot, engine::Vector2 c) {
  // Little four-point sparks rising over the head.
  const std::int64_t tick = robot.current_tick;
  p.save();
  p.setPen(QPen(SPARK_COLOR, 1.2));
  for (int i = 0; i < 4; ++i) {
    const double phase = std::fmod(noise(i, 5) + static_cast<double>(tick) / 24.0, 1.0);
    const double x = c.x + (noise(i, 9) - 0.5) * 26.0;
    const double y = c.y - 22.0 - phase * 18.0;
    const double s = 3.0 * (1.0 - phase) + 0.5;
    p.drawLine(QPointF(x - s, y), QPointF(x + s, y));
    p.drawLine(QPointF(x, y - s), QPointF(x, y + s));
  }
  p.restore();
}

}  // namespace app

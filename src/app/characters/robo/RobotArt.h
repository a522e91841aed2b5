#pragma once
// The robot's own drawing: the missile move's wind box (streaks blowing toward the robot, behind
// everything), the drive jump (the whole figure spinning with a wheel over it), the flight flames
// at its feet, the magnet's field and the taunt's sparks. Drawn from the match as it stands, so the
// ghost, a replay and an undo look alike.

#include <QColor>

#include "app/view/CharacterArt.h"

namespace characters::robo {
class Robot;
}  // namespace characters::robo

namespace app {

class RobotArt : public CharacterArt {
 public:
  // Drawn opaque, so each reads as itself over the stage.
  static inline const QColor WIND_COLOR{0xd6, 0xf2, 0xff};
  static inline const QColor WHEEL_RIM{0x3a, 0x3c, 0x46};
  static inline const QColor WHEEL_HUB{0xf2, 0xc9, 0x4c};
  static inline const QColor FLAME_OUTER{0xff, 0x7a, 0x1e};
  static inline const QColor FLAME_INNER{0xff, 0xe0, 0x6a};
  static inline const QColor MAGNET_COLOR{0x5c, 0xd0, 0xff};
  static inline const QColor SPARK_COLOR{0xff, 0xf4, 0xb0};
  static constexpr double WHEEL_RADIUS = 14.0;

  static void register_in(CharacterArtRegistry& registry);

  void draw_behind(QPainter& painter, const sim::Fighter& fighter) const override;
  double body_turn(const sim::Fighter& fighter) const override;
  void draw_over(QPainter& painter, const sim::Fighter& fighter, engine::Vector2 at) const override;

 private:
  static void draw_wheel(QPainter& painter, const characters::robo::Robot& robot, engine::Vector2 centre);
  static void draw_flames(QPainter& painter, const characters::robo::Robot& robot, engine::Vector2 at);
  static void draw_magnet(QPainter& painter, const characters::robo::Robot& robot, engine::Vector2 centre);
  static void draw_taunt_sparks(QPainter& painter, const characters::robo::Robot& robot,
                                engine::Vector2 centre);
};

}  // namespace app

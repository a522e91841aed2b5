#pragma once
// The wizard's own drawing: the dotted tether line to his orb (behind everything), the orb with its
// fire and lock, the lightning bolt cut to its height above the floor with the impact flash near its
// lower end, the spark bombs, the liftoff (the whole figure turned along the launch, with its
// exhaust), and the particles of spark speed and of drawing moisture. Drawn from the match as it
// stands, so the ghost, a replay and an undo look alike.

#include <cstdint>

#include "app/view/CharacterArt.h"

namespace characters::wizard {
class Orb;
class OrbLightning;
class SparkBomb;
class Wizard;
}  // namespace characters::wizard

namespace app {

class WizardArt : public CharacterArt {
 public:
  static void register_in(CharacterArtRegistry& registry);

  void draw_behind(QPainter& painter, const sim::Fighter& fighter) const override;
  bool draw_object(QPainter& painter, const sim::BaseObj& object) const override;
  double body_turn(const sim::Fighter& fighter) const override;
  void draw_over(QPainter& painter, const sim::Fighter& fighter, engine::Vector2 at) const override;

  // The tether line shows while the tether pulls towards a live orb.
  static bool tether_shown(const characters::wizard::Wizard& wizard);
  // The liftoff's launch direction in world terms once it has launched (frame 6 on); none before.
  static bool liftoff_direction(const characters::wizard::Wizard& wizard, engine::Vector2* dir);

 private:
  static void draw_orb(QPainter& painter, const characters::wizard::Orb& orb);
  static void draw_bolt(QPainter& painter, const characters::wizard::OrbLightning& bolt);
  static void draw_spark_bomb(QPainter& painter, const characters::wizard::SparkBomb& bomb);
};

}  // namespace app

#pragma once
// The cowboy's own drawing: the lasso rope, behind everything, while a lasso is out or holds someone;
// the temporal path round's line; nothing of a frozen round once it has fired; and over him, while a
// quick shot has fired, the shooting arm with its revolver along the aim.

#include <QColor>

#include <cstdint>
#include <optional>

#include "app/view/CharacterArt.h"

namespace app {

class CowboyArt : public CharacterArt {
 public:
  // Drawn opaque, so each reads as itself over the figure and the stage.
  static inline const QColor GUN_METAL{0xa4, 0xab, 0xbd};
  static inline const QColor MUZZLE_FLARE{0xf2, 0xff, 0x31};
  static inline const QColor MUZZLE_CORE{0xff, 0xff, 0xe6};

  // The shooting arm as shown now, in world units from the fighter's feet (x already along the
  // facing): the shoulder it turns about, the muzzle, the barrel's direction and the gun's top (both
  // of length one; the gun stays upright when aiming behind).
  struct ShootingArm {
    int frame = 0;
    double flare = 0.0;  // the muzzle flare's size, 1 as the shot goes off, 0 gone
    engine::Vector2 shoulder;
    engine::Vector2 muzzle;
    engine::Vector2 along;
    engine::Vector2 up;
  };

  static void register_in(CharacterArtRegistry& registry);

  // The shooting arm's frame for a quick shot's tick: -1 hidden before the shot, 0 straight out from
  // the shot, 2 recoiled from its sixth tick on.
  static int shooting_arm_frame(std::int64_t tick);
  // Empty unless the fighter is a cowboy in a quick shot that has fired.
  static std::optional<ShootingArm> shooting_arm(const sim::Fighter& fighter);

  void draw_behind(QPainter& painter, const sim::Fighter& fighter) const override;
  bool draw_object(QPainter& painter, const sim::BaseObj& object) const override;
  void draw_over(QPainter& painter, const sim::Fighter& fighter, engine::Vector2 at) const override;
};

}  // namespace app

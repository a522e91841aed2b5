#pragma once
// What a projectile needs of the fighter that hits it. The fighter class implements this; an object
// is a fighter for the projectile exactly when it implements it.

namespace sim {

class ProjectileFighter {
 public:
  virtual ~ProjectileFighter() = default;

  // The projectile was struck by the fighter's melee hit and frees the fighter's move to cancel.
  virtual void fighter_projectile_free_cancel() = 0;
};

}  // namespace sim

#pragma once
// What a fighter's block asks of the parry move it is in (FighterMoveState::move_parry): whether the
// move can catch a hit and of which height, its variants (grounded parry, push block, the reblock
// after a block that caught nothing), and the outcome it records. The parry state class implements
// this; the block's rules themselves are the fighter's.

#include "sim/fixed/FixedVec2.h"

namespace sim {

class HitboxData;

class FighterParryState {
 public:
  virtual ~FighterParryState() = default;

  virtual bool parry_can_catch(const HitboxData& record) const = 0;
  // The parry the players choose, which takes a timing and a height.
  virtual bool parry_is_grounded() const = 0;
  virtual bool parry_is_push_block() const = 0;
  // The hit's height is the one the move guards, as the move judges it, and as the height it guards
  // now is set.
  virtual bool parry_matches_height(const HitboxData& record) const = 0;
  virtual bool parry_matches_guarded_height(const HitboxData& record) const = 0;
  virtual bool parry_whiffed_block() const = 0;
  // The move may perfect-parry at all.
  virtual bool parry_can_perfect() const = 0;
  virtual FixedVec2 parry_particle_location() const = 0;
  // The pose of a block of a low hit (or in the air) or of any other.
  virtual void parry_take_pose(bool low) = 0;
  // Records the outcome of a caught hit.
  virtual void parry_record(bool perfect) = 0;
  // The parry window closes when the parried hit is over.
  virtual void parry_end_window() = 0;
};

}  // namespace sim

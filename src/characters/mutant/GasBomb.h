#pragma once
// The gas bomb's flight: flies straight, then homes on an opponent who keeps away; it bounces twice
// off the floor, the walls and the ceiling and ends at the third contact without bubbles, bursts
// into seven acid bubbles at tick 180 or when it closes in, and a bloom releases five at once.

#include <string>
#include <utility>

#include "characters/mutant/MutantConstants.h"
#include "sim/projectile/BaseProjectile.h"
#include "sim/state/ObjectState.h"

namespace characters::mutant {

class GasBomb : public sim::BaseProjectile {
  STILLFRAME_NODE(GasBomb)

  GasBomb() = default;
  explicit GasBomb(std::string name) : BaseProjectile(std::move(name)) {}

  // Past the base's set-up, the bomb's trail starts beside its mutant (not in a ghost or a
  // resimulation, which draw nothing).
  void init() override;
  // Its flight's state while it flies; null once it left it.
  class GasBombDefault* flight() const;
  // The bomb's flight keeps its bounces, heading and bloom in its state: hashed here.
  std::uint32_t state_hash() const override;
};

class GasBombDefault : public sim::ObjectState, public GasBombConstants {
  STILLFRAME_NODE(GasBombDefault)

  GasBombDefault() = default;
  explicit GasBombDefault(std::string name) : ObjectState(std::move(name)) {}

  bool homing = false;
  std::int64_t bounces = BOUNCES;
  Fixed last_x_vel;
  Fixed last_y_vel;
  bool bloom_queued = false;

  sim::StateResult _enter() override;
  sim::StateResult _tick() override;

  // Spawns count bubbles around the bomb's heading, their spread drawn in sequence after one reseed.
  void release_bubbles(std::int64_t count);

 private:
  // One floor, wall or ceiling contact; false when it was the contact too many.
  bool bounce();
  void end_without_bubbles();
};

}  // namespace characters::mutant

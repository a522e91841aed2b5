#pragma once
// The caustic spike: a lance of acid that swings toward its aim, its side hitboxes turning with it;
// the turn may cancel it until it settles on frame 20, and it ends on frame 38.

#include <array>
#include <optional>
#include <string>
#include <utility>

#include "characters/mutant/MutantConstants.h"
#include "engine/Array2D.h"
#include "sim/projectile/BaseProjectile.h"
#include "sim/state/ObjectState.h"

namespace characters::mutant {

class CausticSpike : public sim::BaseProjectile {
  STILLFRAME_NODE(CausticSpike)

  CausticSpike() = default;
  explicit CausticSpike(std::string name) : BaseProjectile(std::move(name)) {}

  // The aim, -100 .. 100 each, in screen terms; none until aimed.
  std::optional<std::int64_t> rotate_dir_x;
  std::optional<std::int64_t> rotate_dir_y;
  bool can_cancel = true;

  void set_rotation(const engine::Variant& data);
  std::uint32_t state_hash() const override;
};

class CausticSpikeDefault : public sim::ObjectState, public CausticSpikeConstants {
  STILLFRAME_NODE(CausticSpikeDefault)

  CausticSpikeDefault() = default;
  explicit CausticSpikeDefault(std::string name) : ObjectState(std::move(name)) {}

  static constexpr std::array<const char*, 8> SIDE_HITBOXES = {"LeftHitbox1",  "LeftHitbox2",  "LeftHitbox3",
                                                               "LeftHitbox4",  "RightHitbox1", "RightHitbox2",
                                                               "RightHitbox3", "RightHitbox4"};

  Fixed angle;

  void init() override;
  sim::StateResult _enter() override;
  sim::StateResult _tick() override;
  sim::StateResult _frame_20();
  sim::StateResult _frame_38();
  // Side hitbox i (in SIDE_HITBOXES order), or null.
  sim::Hitbox* side_hitbox(std::size_t i) const;

 private:
  // The side hitboxes' offsets as the scene placed them.
  std::array<engine::Vector2i, 8> start_offsets_{};
  std::array<std::int64_t, 8> side_index_{};
  bool offsets_recorded_ = false;
};

}  // namespace characters::mutant

#pragma once
// The acid bubble: spawned by the poison (lingering near the opponent) and by the gas bomb (earning
// no pips). The mutant's own attacks bat it at twice their knockback; the opponent's pop it.

#include <string>
#include <utility>

#include "characters/mutant/MutantConstants.h"
#include "sim/projectile/BaseProjectile.h"
#include "sim/state/ObjectState.h"

namespace characters::mutant {

class AcidBubble : public sim::BaseProjectile, public AcidBubbleConstants {
  STILLFRAME_NODE(AcidBubble)

  AcidBubble() = default;
  explicit AcidBubble(std::string name) : BaseProjectile(std::move(name)) {}

  bool no_juke_pips = false;
  bool opponent_can_free_cancel = false;

  void hit_by(const sim::HitboxData& record) override;
  void tick() override;
  void on_got_blocked() override;
  std::uint32_t state_hash() const override;
};

// The bubble in flight: bounces weakly off the floor and pops when its hitbox lands or the mutant is
// hurt (unless the opponent is bursting).
class AcidBubbleDefault : public sim::ObjectState {
  STILLFRAME_NODE(AcidBubbleDefault)

  AcidBubbleDefault() = default;
  explicit AcidBubbleDefault(std::string name) : ObjectState(std::move(name)) {}

  // A poison's bubble, which lingers beside a nearby opponent.
  bool poison = false;

  sim::StateResult _tick() override;
  void _on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) override;
};

// A gas bomb's bubble: the acid bubble's flight; the bomb marks its object no_juke_pips.
class GasBombBubbleDefault : public AcidBubbleDefault {
  STILLFRAME_NODE(GasBombBubbleDefault)

  GasBombBubbleDefault() = default;
  explicit GasBombBubbleDefault(std::string name) : AcidBubbleDefault(std::move(name)) {}
};

// The pop: the bubble ends when the state has run its length.
class AcidBubblePop : public sim::ObjectState {
  STILLFRAME_NODE(AcidBubblePop)

  AcidBubblePop() = default;
  explicit AcidBubblePop(std::string name) : ObjectState(std::move(name)) {}

  sim::StateResult _tick() override;
  void _exit() override;
};

// True when the mutant that owns obj is hurt while its opponent is not bursting: its bubbles and
// bombs go.
bool owner_hurt_outside_burst(const sim::BaseObj& obj);

}  // namespace characters::mutant

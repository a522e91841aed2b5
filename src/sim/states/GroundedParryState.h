#pragma once
// The block the players normally choose: it takes the tick at which the player expects the hit and the
// height to guard (state data "Melee Parry Timing" {"count"} and "Block Height" {"x", "y"}), perfect-
// parries a hit that arrives exactly then and blocks anything else, whatever its height. Its variants
// are the push block, the autoguard of autoblock armor and the reblock after a block that caught
// nothing.

#include <cstdint>
#include <optional>

#include "sim/states/ParryState.h"

namespace sim {

class BaseObj;

class GroundedParryState : public ParryState {
  STILLFRAME_NODE(GroundedParryState)
  // Asked of the current state by every block's usability check while moves are offered.
  STILLFRAME_NODE_KIND(ParryState, NodeKind::GroundedParryState)

  static constexpr bool IS_NEW_PARRY = true;
  static constexpr std::int64_t PUSHBLOCK_PROJECTILE_FREEZE_FRAMES = 9;
  // Two fighters blocking each other both act again on this tick (later when either pushes).
  static constexpr std::int64_t MUTUAL_BLOCK_INTERRUPT_TICK = 4;
  static constexpr std::int64_t MUTUAL_PUSH_BLOCK_INTERRUPT_TICK = 14;
  static constexpr std::int64_t COMBO_BLOCK_EXIT_TICK = 60;

  GroundedParryState() = default;
  explicit GroundedParryState(std::string name) : ParryState(std::move(name)) {}

  // ---- Settings ----
  bool push = false;
  bool use_guard_sprites = false;
  bool autoguard = false;
  bool disable_aerial_movement = false;
  bool reblock = false;

  // ---- Run-time fields ----
  bool initial_disable_aerial_movement = false;
  bool punishable = false;
  std::int64_t extra_iasa = 0;
  bool parried_last = false;

  bool is_grounded_parry() const override { return IS_NEW_PARRY; }
  bool is_push_block() const override { return push; }

  // The chosen timing: the "count" of "Melee Parry Timing" (0 without one).
  std::int64_t chosen_timing() const;
  // "ParryHigh"/"ParryLow", or the shield poses with use_guard_sprites.
  std::string pose(bool low) const;

  void parry_take_pose(bool low) override;

  bool can_parry_hitbox(const HitboxData* record) const override;
  void parry(bool perfect = true) override;
  bool matches_hitbox_height(const HitboxData& record,
                             std::optional<ParryHeight> type = std::nullopt) const override;
  bool get_whiffed_block() const override;
  std::string get_hold_restart() const override;
  std::string get_last_action_text() const override;
  void detect(BaseObj& object) override;
  void on_continue() override { punishable = true; }
  void on_interrupt() override;

  void init() override;
  StateResult _enter() override;
  StateResult _tick() override;
  void _exit() override;
  bool is_usable() const override;
  StateResult _frame_0() override;
  StateResult _frame_10() override { return std::nullopt; }
  // Sets the aerial-movement exception before opening, however the interrupt is opened.
  void enable_interrupt(bool check_opponent = true) override;

 private:
  void start();
  void apply_aerial_movement_exception();
};

}  // namespace sim

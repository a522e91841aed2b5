#pragma once
// The parry state: while its window is open the fighter perfect-parries hits of the height it guards;
// a hit it catches without a perfect parry turns it into a block of every height for the rest of the
// state. Blocking itself (what each outcome gives and costs) is the fighter's (FighterBlock.cpp); the
// state answers whether it can catch a hit and records the outcome through parry().

#include <cstdint>
#include <optional>

#include "sim/fighter/FighterParryState.h"
#include "sim/fixed/FixedVec2.h"
#include "sim/object/HitHeight.h"
#include "sim/states/CharacterState.h"

namespace sim {

class HitboxData;

class ParryState : public CharacterState, public FighterParryState {
  STILLFRAME_NODE(ParryState)

  enum class ParryHeight : std::int64_t { High, Low, Both };

  // Read by no rule; kept for character authors.
  static constexpr std::int64_t LANDING_LAG = 8;
  static constexpr std::int64_t AFTER_PARRY_ACTIVE_TICKS = 0;
  // Every parry lasts this long unless a block stretches it to the attack's length.
  static constexpr std::int64_t PARRY_LENGTH = 20;
  // The perfect-parry window of a plain parry is ticks 0 to PARRY_WINDOW_TICKS - 1.
  static constexpr std::int64_t PARRY_WINDOW_TICKS = 10;
  // A comboing fighter that has blocked leaves the state after this tick.
  static constexpr std::int64_t COMBO_BLOCK_EXIT_TICK = 30;

  ParryState() = default;
  explicit ParryState(std::string name) : CharacterState(std::move(name)) {}

  // ---- Settings ----
  FixedVec2 particle_location{Fixed::from_int(14), Fixed::from_int(-31)};
  bool can_parry = true;
  ParryHeight parry_type = ParryHeight::High;

  // ---- Run-time fields ----
  ParryHeight initial_parry_type = ParryHeight::High;
  bool parried = false;
  bool perfect = true;
  bool parry_active = false;
  bool started_in_combo = false;

  // The grounded parry marker (IS_NEW_PARRY) and its push-block setting, as blocking asks for them.
  virtual bool is_grounded_parry() const { return false; }
  virtual bool is_push_block() const { return false; }

  // High covers High and Mid hits, Low covers Low, Both covers all.
  static bool height_covers(ParryHeight guard, HitHeight hit);
  // The record is null when there is none to judge.
  virtual bool can_parry_hitbox(const HitboxData* record) const;
  virtual void parry(bool perfect = true);
  virtual bool matches_hitbox_height(const HitboxData& record,
                                     std::optional<ParryHeight> type = std::nullopt) const;
  // Whether this block follows a block that caught nothing; a plain parry never tracks that.
  virtual bool get_whiffed_block() const { return false; }

  // ---- The parry as its fighter's block sees it ----
  FighterParryState* move_parry() override { return this; }
  bool parry_can_catch(const HitboxData& record) const override { return can_parry_hitbox(&record); }
  bool parry_is_grounded() const override { return is_grounded_parry(); }
  bool parry_is_push_block() const override { return is_push_block(); }
  bool parry_matches_height(const HitboxData& record) const override { return matches_hitbox_height(record); }
  bool parry_matches_guarded_height(const HitboxData& record) const override {
    return matches_hitbox_height(record, parry_type);
  }
  bool parry_whiffed_block() const override { return get_whiffed_block(); }
  bool parry_can_perfect() const override { return can_parry; }
  FixedVec2 parry_particle_location() const override { return particle_location; }
  // A plain parry has no block poses.
  void parry_take_pose(bool /*low*/) override {}
  void parry_record(bool perfect) override { parry(perfect); }
  void parry_end_window() override { parry_active = false; }

  void init() override;
  StateResult _tick() override;
  void _exit() override;
  bool is_usable() const override;
  virtual StateResult _frame_0();
  virtual StateResult _frame_10();
};

}  // namespace sim

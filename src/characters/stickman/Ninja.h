#pragma once
// The ninja: a mobile fighter that stores momentum and releases it in a chosen direction for a super
// bar, swings on a grappling hook, sticks bombs to the opponent, summons two helpers and bleeds the
// opponent after its lunge grab. The move states, the objects and the panels read and write the
// fields in NinjaFields; this class keeps the per-tick rules that tie them together.
//
// Turn options arrive in the action record's extra: "explode", "pull", "detach" and "release" (flags)
// and "release_dir" ({x, y}, each -100..100). They are declared once, in the fighter's extra_options,
// for the panel, random play and the action check; process_extra clamps them again where it reads
// them, and a release is only taken (and only accepted by the check) with a store and a super bar.

#include <cstdint>
#include <string>
#include <vector>

#include "characters/stickman/NinjaConstants.h"
#include "characters/stickman/NinjaFields.h"
#include "sim/fighter/Fighter.h"
#include "sim/states/MoveOptions.h"

namespace characters::stickman {

class GrapplingHook;
class StickyBomb;

class Ninja : public sim::Fighter, public NinjaConstants, public NinjaFields {
  STILLFRAME_NODE(Ninja)

  Ninja() = default;
  explicit Ninja(std::string name) : Fighter(std::move(name)) {}

  // The declaration of the turn options, in the order the panel writes them.
  static const sim::MoveOptions& extra_option_declaration();

  // ---- Fighter ----
  void init() override;
  void on_got_hit() override;
  void stack_move_in_combo(const std::string& move_name) override;
  void on_roll_started() override;
  void process_extra(const engine::Variant& extra) override;
  void tick() override;
  void on_state_interruptable(sim::StateInterface& state) override;
  void apply_forces() override;
  void apply_grav() override;
  void on_got_parried() override;
  std::string character_extra_fault(const engine::Dictionary& extra) const override;
  bool extra_option_shown(const std::string& name) const override;
  bool extra_option_enabled(const std::string& name, const sim::StateInterface* move,
                            bool will_restart) const override;
  engine::Variant extra_option_value(const std::string& name) const override;
  std::uint32_t state_hash() const override;

  // ---- Own operations ----
  void explode_sticky_bomb();
  void detach();
  void super_fall_detach() { pulling = false; }
  void release_momentum();

  // The live hook and bomb, or null.
  GrapplingHook* hook() const;
  StickyBomb* bomb() const;
  bool hook_active() const { return hook() != nullptr; }
  bool hook_locked() const;
  // A sticky bomb may be thrown or planted: none is out and some are left.
  bool bomb_ready() const { return !bomb_thrown && sticky_bombs_left > 0; }
  // Whether a release may be ordered now: a store to release and a bar to pay for it.
  bool can_release() const;
  // The own shurikens and Stackrikens in the match, in spawn order (some may be disabled by now):
  // what a shuriken may stack with. Kept up at the ninja's tick, which comes before its objects',
  // and on each call, so a shuriken walks these alone rather than every object.
  std::vector<sim::BaseObj*> stackables();

 private:
  void tick_uppercut_reward();
  void tick_hook();
  void tick_bleed();
  void tick_store_decay();
  void update_stackables();

  // Derived from the match alone, so not hashed as state: obj_index values, and the end of the
  // indices looked at so far. An object's class and id never change once it is registered, so only
  // the objects registered since need a look; the freed ones drop out.
  std::vector<std::int64_t> stackable_indices_;
  std::int64_t stackables_seen_end_ = 0;
};

// The ninja that owns obj (the ninja itself, or the fighter of its objects), or null.
Ninja* ninja_owner(const sim::BaseObj& obj);

}  // namespace characters::stickman

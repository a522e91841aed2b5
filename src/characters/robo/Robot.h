#pragma once
// The robot: a heavy, armoured fighter. It holds one armor pip that it spends to armor a move, flies
// on the air-option bar, pulls its grenade (and, once the grenade has touched the opponent, the
// opponent) with a magnet, earns a ground pound by rising high, fills a meter for its orbital strike,
// cancels marked moves into a drive, and has a horn in the Drive stance. The move states, the objects
// and the panels read and write the fields in RobotFields; this class keeps the per-turn and
// per-tick rules that tie them together.
//
// Turn options arrive in the action record's extra: "fly_dir" ({x, y}, each -1, 0 or 1, absolute) and
// "fly_enabled", "armor_enabled", "nade_activated", "honk" and "drive_cancel" (flags), "bounce"
// ({x, y}, each -100..100) and "loic_dir" ({x, y}, each -1, 0 or 1). They are declared once
// (extra_options) for the panel, random play and the action check. Every rule the panel keeps (the
// horn's stance and cooldown, when flight and armor are offered) is judged again where the option is
// taken, and every direction is clamped where it is used, so a record from elsewhere gains nothing.

#include <cstdint>
#include <string>

#include "characters/robo/RobotConstants.h"
#include "characters/robo/RobotFields.h"
#include "sim/fighter/Fighter.h"
#include "sim/states/MoveOptions.h"

namespace characters::robo {

class RobotGrenade;
class OrbitalStrike;

class Robot : public sim::Fighter, public RobotConstants, public RobotFields {
  STILLFRAME_NODE(Robot)

  Robot() = default;
  explicit Robot(std::string name) : Fighter(std::move(name)) {}

  // The declaration of the turn options, in the order the panel writes them.
  static const sim::MoveOptions& extra_option_declaration();

  // ---- Fighter ----
  void init() override;
  void on_got_hit() override;
  void on_got_hit_by_fighter() override;
  void use_burst() override;
  std::int64_t meter_gain_modified(std::int64_t amount) const override;
  void reset_combo() override;
  void incr_combo(bool scale = true, bool projectile = false, bool force = false,
                  std::int64_t combo_scale_amount = 1) override;
  void on_grabbed() override;
  bool has_armor() const override;
  bool has_autoblock_armor() const override;
  void on_launched() override;
  bool can_perfect_parry() const override { return !flying; }
  void on_attack_blocked() override;
  void process_extra(const engine::Variant& extra) override;
  void tick() override;
  void on_state_interruptable(sim::StateInterface& state) override;
  void on_blocked_melee_attack() override;
  // A taunt begun in the robot's combo takes no sadness penalty; rewards still count.
  void add_penalty(std::int64_t amount, bool ignore_min_distance = false) override;
  std::string character_extra_fault(const engine::Dictionary& extra) const override;
  bool extra_option_shown(const std::string& name) const override;
  bool extra_option_enabled(const std::string& name, const sim::StateInterface* move,
                            bool will_restart) const override;
  bool extra_allows_feint(const sim::StateInterface* move, const engine::Dictionary& extra) const override;
  // The flight and the strike's steering open each turn as the robot holds them.
  engine::Variant extra_option_value(const std::string& name) const override;
  std::int64_t move_bar_cost(const sim::StateInterface& move) const override;
  void debug_text() override;
  std::uint32_t state_hash() const override;

  // ---- BaseObj ----
  void _on_state_exited(sim::StateInterface& state) override;
  void _on_hit_something(sim::BaseObj& object, sim::ObjectHitbox& hitbox) override;
  void apply_grav() override;
  void on_got_parried() override;
  void on_state_ended(sim::StateInterface& state) override;

  // ---- Own operations (move states, objects and scene data call these) ----
  void add_armor_pip();
  void start_magnetizing();
  void magnetize();
  void stop_flying();
  void start_fly_fx();
  void stop_fly_fx();
  void start_kestro_fx();
  void stop_kestro_fx();
  void start_magnet_fx();
  void stop_magnet_fx();
  void big_landing_effect();
  void ground_pound_active_effect();
  bool are_missiles_active() const;
  void try_drive_cancel(bool fast);
  bool drive_cancel_possible(const sim::StateInterface* state, bool respect_tick = true) const;
  bool in_drive_stance() const { return stance == "Drive"; }

  // The live grenade and strike, or null (a name left behind by an object that is gone is none).
  RobotGrenade* grenade() const;
  OrbitalStrike* strike() const;

 private:
  void end_armor();
  void leave_drive_stance_outside_it();
  void fall_out_of_drive_stance();
  void tick_armor();
  void tick_flight();
  void tick_loic_meter();
  void tick_ground_pound();
  void withdraw_strike();
  void take_grenade_trigger(const engine::Dictionary& options);
};

// The robot that owns obj (the robot itself, or the fighter of its objects), or null.
Robot* robot_owner(const sim::BaseObj& obj);

}  // namespace characters::robo

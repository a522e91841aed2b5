#pragma once
// The wizard: a zoner around his orb. Beside the fighter's own resources he keeps a hover gauge (which
// also pays for fast falls and telekinesis), up to three geyser charges, the orb and its meter upkeep,
// spark bombs with the spark speed their explosions grant, and a tether that pulls him to the orb.
// The move states, the objects and the panels read and write the fields in WizardFields; this class
// keeps the per-tick rules that tie them together.
//
// Turn options arrive in the action record's extra: "hover", "fast_fall", "detonate", "lock_orb"
// (flags) and "orb_push" ({x, y}, each -1, 0 or 1). They are declared once (extra_options) for the
// panel, random play and the action check, and every rule the panel applies is judged again where
// the option is taken (process_extra), so a record from a peer or a replay gets no more than the
// panel would have offered.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "characters/wizard/WizardConstants.h"
#include "characters/wizard/WizardFields.h"
#include "sim/fighter/Fighter.h"
#include "sim/states/MoveOptions.h"

namespace characters::wizard {

class Orb;
class SparkBomb;
class TelekinesisProjectile;

class Wizard : public sim::Fighter, public WizardConstants, public WizardFields {
  STILLFRAME_NODE(Wizard)

  Wizard() = default;
  explicit Wizard(std::string name) : Fighter(std::move(name)) {}

  // The declaration of the turn options, in the order the panel writes them.
  static const sim::MoveOptions& extra_option_declaration();

  // ---- Fighter ----
  void init() override;
  void on_got_hit() override;
  void stack_move_in_combo(const std::string& move_name) override;
  void gain_super_meter(std::optional<std::int64_t> amount, Fixed stale_amount = Fixed::one()) override;
  void incr_combo(bool scale = true, bool projectile = false, bool force = false,
                  std::int64_t combo_scale_amount = 1) override;
  void on_state_started(sim::StateInterface& state) override;
  bool is_in_install_super() const override;
  void on_roll_started() override;
  void on_parried() override;
  void process_extra(const engine::Variant& extra) override;
  void tick() override;
  void on_blocked_melee_attack() override;
  bool extra_option_shown(const std::string& name) const override;
  bool extra_option_enabled(const std::string& name, const sim::StateInterface* move,
                            bool will_restart) const override;
  engine::Variant extra_option_value(const std::string& name) const override;
  std::vector<std::string> extra_options_released_by(const std::string& name) const override;
  std::uint32_t state_hash() const override;

  // ---- BaseObj ----
  void apply_grav_custom(Fixed grav, Fixed fall_speed) override;
  void apply_grav() override;
  void apply_fric() override;
  void on_got_parried() override;

  // ---- Own operations ----
  void add_geyser_charge();
  void add_spark_bomb(const std::string& bomb_name);
  void spawn_orb();
  void apply_grav_fast_fall();
  void start_moisture_effect();
  void stop_moisture_effect();
  bool can_hover() const { return hover_left > HOVER_MIN_AMOUNT; }
  bool can_fast_fall() const { return !is_grounded() && can_hover(); }

  // The live orb, the held or flying telekinesis object; null when there is none.
  Orb* orb() const;
  TelekinesisProjectile* boulder() const;
  // A live object is held and not yet launched.
  bool holding_unlaunched_object() const;
  // The tether pull after `elapsed` ticks: 1.5 times 0.95 to the power elapsed / 3, rounded.
  static Fixed tether_pull(std::int64_t elapsed);

 private:
  void tick_spark_speed();
  void tick_air_modes();
  void tick_orb_upkeep();
  void tick_orb_push();
  void tick_detonation();
  void scan_spark_bombs();
  void tick_tether();
  void drop_boulder();
  bool aerial_movement_disabled() const;
  void set_spark_speed_body(bool on);
};

// The wizard that owns obj (the wizard itself, or the fighter of its objects), or null.
Wizard* wizard_owner(const sim::BaseObj& obj);

}  // namespace characters::wizard

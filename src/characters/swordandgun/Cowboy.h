#pragma once
// The cowboy: a sword-and-gun stance fighter with a six-shot revolver that is never reloaded, a gun
// he can throw and pick up again, a lasso, a placed after-image he can detonate, shift to, drift
// against or re-make where he stands, and the 1000 Cuts install. The move states, the bullets and
// the other objects read and write the fields in CowboyFields; this class keeps the per-tick rules
// that tie them together.
//
// Turn options arrive in the action record's extra: "gun_cancel" (the draw cancel), "detonate",
// "shift", "drift" and "hindsight", all flags. They are declared once (extra_options) for the panel,
// random play and the action check, and judged again where they are taken.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "characters/swordandgun/CowboyConstants.h"
#include "characters/swordandgun/CowboyFields.h"
#include "engine/Signal.h"
#include "sim/fighter/Fighter.h"
#include "sim/states/MoveOptions.h"

namespace characters::swordandgun {

class Cowboy : public sim::Fighter, public CowboyConstants, public CowboyFields {
  STILLFRAME_NODE(Cowboy)

  Cowboy() = default;
  explicit Cowboy(std::string name) : Fighter(std::move(name)) {}
  Cowboy(const Cowboy& other) : Fighter(other), CowboyConstants(other), CowboyFields(other) {}

  // Emitted each time a bullet is spent (the HUD's cylinder turns on it).
  engine::Signal<> bullet_used;
  // An alternate border portrait (a resource path; empty for none).
  std::string epic_horse_moment;

  // The declaration of the turn options, in the order the panel writes them.
  static const sim::MoveOptions& extra_option_declaration();

  // ---- Own operations ----
  // The muzzle for an aim angle (radians): the barrel offset rotated, scaled, then raised; x along
  // the facing.
  sim::FixedVec2 get_barrel_location(Fixed angle, Fixed modifier = Fixed::one()) const;
  void use_bullet();
  bool can_bullet_cancel() const { return bullets_left > 0 && has_gun; }
  // Host command that moves schedule: the draw on hit or whiff.
  void try_shoot();
  bool draw_cancel_possible(const sim::StateInterface* state, bool respect_tick = true) const;
  bool draw_cancel_on_block_only(const sim::StateInterface* state, bool respect_tick = true) const;
  void shift();
  void drift();
  void setup_foresight(sim::BaseObj& projectile);
  void start_1k_cuts_buff();
  void end_1k_cuts_buff();
  bool has_1k_cuts() const { return !cut_projectile.empty(); }
  void _register_time_bullet() { ++active_time_bullets; }
  void _unregister_time_bullet();
  bool _has_active_time_bullet() const { return active_time_bullets > 0; }
  // The live object a field names, or null (a name left behind by an object that is gone is none).
  sim::BaseObj* live_object(const std::string& name) const;
  sim::BaseObj* after_image() const { return live_object(after_image_object); }

  // ---- Fighter ----
  void init() override;
  void on_got_hit() override;
  void gain_super_meter(std::optional<std::int64_t> amount, Fixed stale_amount = Fixed::one()) override;
  void reset_combo() override;
  bool is_in_install_super() const override { return has_1k_cuts(); }
  void on_attack_blocked() override;
  void process_extra(const engine::Variant& extra) override;
  void tick() override;
  bool can_block_cancel() const override;
  bool should_free_cancel_allow_grounded_and_aerial_states() const override;
  bool extra_option_shown(const std::string& name) const override;
  bool extra_option_enabled(const std::string& name, const sim::StateInterface* move,
                            bool will_restart) const override;
  // The draw toggle's text with the selected move: "Draw on Block" when the block is the only draw
  // left (a fresh move from its start, the current one from its current tick), else "Draw".
  // The lasso rope the view draws (2 px, ROPE_COLOR, not antialiased): from 16 px above the cowboy
  // to the lasso, else the opponent while a parried lasso rolls him, else a lassoed thrown gun; the
  // end stops 8 px short. None without any of those.
  // The states through which a caught lasso keeps the opponent held: the catch, the yank, the reel
  // and the shift teleport out of them.
  static bool holds_with_lasso(std::string_view state) {
    return state == "LassoHit" || state == "LassoPull" || state == "LassoReel" || state == "Shift";
  }
  struct RopeLine {
    engine::Vector2 from;
    engine::Vector2 to;
  };
  std::optional<RopeLine> rope() const;
  std::string draw_toggle_text(const sim::StateInterface* move, bool will_restart) const;
  // The draw toggle's text follows the selected move; the other options keep their declared labels.
  std::string extra_option_label(const std::string& name, const sim::StateInterface* move,
                                 bool will_restart) const override;
  // A shift to a raised after-image puts him in the air, one to a standing image on the ground; a
  // drift lifts him off the ground, or brings him down.
  std::optional<ExtraAirType> extra_air_type(const engine::Dictionary& values) const override;
  std::uint32_t state_hash() const override;

  // ---- BaseObj ----
  void on_state_ended(sim::StateInterface& state) override;

 private:
  void after_image_upkeep();
  void gun_pickup();
  void install_drain();
  void hindsight();
};

// The cowboy that owns obj (the cowboy itself, or the fighter of its objects), or null.
Cowboy* cowboy_owner(const sim::BaseObj& obj);

}  // namespace characters::swordandgun

#pragma once
// The mutant: a rushdown that earns juke pips by hitting, parrying, dashing and taunting and spends
// them on jukes, a short burst of motion in one of nine directions ordered beside the turn's move.
// The move states, the objects and the panels read and write the fields in MutantFields; this class
// keeps the per-tick rules that tie them together.
//
// Turn options arrive in the action record's extra: "spike_enabled", "bloom", "juke" and "back_juke"
// (flags) and "juke_dir" ({x, y}, each -1, 0 or 1, or none). They are declared once (extra_options)
// for the panel, random play and the action check. A juke is ordered by a "juke_dir" with "juke" true
// or absent: a panel always writes the direction, so its juke toggle says whether it counts. A juke
// from a record is judged again where it is taken (juke_fault): one the mutant could not order from
// the panel is ignored, never free.

#include <cstdint>
#include <string>
#include <vector>

#include "characters/mutant/GasBombTrail.h"
#include "characters/mutant/MutantConstants.h"
#include "characters/mutant/MutantFields.h"
#include "sim/fighter/Fighter.h"
#include "sim/states/MoveOptions.h"

namespace characters::mutant {

class Mutant : public sim::Fighter, public MutantConstants, public MutantFields {
  STILLFRAME_NODE(Mutant)

  Mutant() = default;
  explicit Mutant(std::string name) : Fighter(std::move(name)) {}

  // The declaration of the turn options, in the order the panel writes them.
  static const sim::MoveOptions& extra_option_declaration();

  // ---- Fighter ----
  void init() override;
  bool extra_option_shown(const std::string& name) const override;
  bool extra_option_enabled(const std::string& name, const sim::StateInterface* move,
                            bool will_restart) const override;
  std::vector<std::string> extra_options_pressed_by(const std::string& name) const override;
  std::uint16_t extra_option_directions(const std::string& name,
                                        const sim::StateInterface* move) const override;
  bool is_in_install_super() const override;
  void launched_by(const sim::HitboxData& record) override;
  void on_parried() override;
  void on_blocked_something() override {}
  void process_extra(const engine::Variant& extra) override;
  void process_action(const std::string& action) override;
  void tick() override;
  void on_blocked_melee_attack() override;
  std::uint32_t state_hash() const override;

  // ---- BaseObj ----
  void on_got_blocked() override;
  void on_got_push_blocked() override;
  void _on_hit_something(sim::BaseObj& object, sim::ObjectHitbox& hitbox) override;
  void apply_grav_custom(Fixed grav, Fixed fall_speed) override;
  void apply_grav() override;
  void on_got_parried() override;

  // ---- Own operations ----
  void add_juke_pips(std::int64_t amount);
  void add_juke_pip() { add_juke_pips(1); }
  bool is_neutral_juke() const { return juke_ticks > 0 && juke_dir_x.is_zero() && juke_dir_y.is_zero(); }
  // Pips a juke in direction {x, y} costs now: 1 neutral, 2 otherwise, 1 more away from the
  // opponent outside a combo.
  std::int64_t juke_cost(std::int64_t x, std::int64_t y) const;
  // Whether the juke {x, y} may be ordered beside the queued action; empty when it may, else why not.
  std::string juke_fault(std::int64_t x, std::int64_t y) const;
  // The same beside a chosen move (null: continuing the current state).
  std::string juke_fault(std::int64_t x, std::int64_t y, const sim::StateInterface* chosen) const;
  // Why no juke at all goes beside the chosen move, whatever its direction; empty when one may.
  std::string juke_blocked(const sim::StateInterface* chosen) const;
  // The rebirth's effect: started and shown, or stopped emitting and hidden.
  void start_rebirth_fx();
  void stop_rebirth_fx();
  void disable_spike();
  // The turn may cancel the live caustic spike.
  bool spike_cancellable() const;
  // The turn may bloom the live gas bomb.
  bool bloom_available() const;
  // A gas bomb of ours is out.
  bool gas_bomb_live() const;
  // A shockwave of ours is out; a name left behind by an object that is gone counts as none.
  bool shockwave_live() const;

  // The trails of its gas bombs, for the view to draw; presentation only (no rule reads them, no
  // hash holds them). Ticked once per simulation tick; a finished trail is dropped.
  std::vector<GasBombTrail> gas_bomb_trails;

 private:
  void tick_trails();
  void start_juke(std::int64_t x, std::int64_t y);
  void tick_juke();
};

// The mutant that owns obj (the mutant itself, or the fighter of its objects), or null.
Mutant* mutant_owner(const sim::BaseObj& obj);

}  // namespace characters::mutant

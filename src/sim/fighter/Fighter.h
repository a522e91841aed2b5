#pragma once
// The simulated body of one player: the base class of every character's main object. A match holds
// two, named "P1" and "P2"; the ghost preview holds their copies.
//
// The class is large, so its operations live in files by concern: Fighter.cpp (life cycle, snapshot,
// state hash, queries), FighterResources.cpp (meter, burst, air options, feints, sadness penalty) and
// FighterDamage.cpp (damage, combo counting, steering). Match settings reach its fields only through
// apply_match_settings (MatchSettings.h).
//
// Like every object it is a value: the copy constructor copies every field, and on_cloned reconnects
// the fighter to its own signals. The opponent is kept by name.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Signal.h"
#include "engine/Variant.h"
#include "sim/fighter/FighterConstants.h"
#include "sim/fighter/FighterFields.h"
#include "sim/fixed/Fixed.h"
#include "sim/fixed/FixedVec2.h"
#include "sim/hitbox/HitboxFighter.h"
#include "sim/object/BaseObj.h"

namespace sim {

class HitboxData;

class Fighter : public BaseObj, public FighterFields, public HitboxFighter {
  STILLFRAME_NODE(Fighter)

  Fighter();
  explicit Fighter(std::string name);
  Fighter(const Fighter& other);
  ~Fighter() override;

  // ---- Signals ----
  engine::Signal<const engine::Variant&, const engine::Variant&, const engine::Variant&> action_selected;
  engine::Signal<std::int64_t> super_started;
  engine::Signal<> parried_signal;      // `parried`; the field of that name is the flag
  engine::Signal<> got_parried_signal;  // `got_parried`: declared, never emitted by the base fighter
  engine::Signal<> undo;
  engine::Signal<> forfeit;  // declared, never emitted by the base fighter
  engine::Signal<> clashed;
  engine::Signal<> blocked_melee_attack;
  engine::Signal<std::int64_t> blocked_melee_attack_at_frame;  // declared, never emitted
  engine::Signal<std::int64_t> predicted;

  // ---- Life cycle ----
  // Every call (a ghost is initialised again by its copy): feints, health, the steering range, the
  // starting burst, the action-cancel table, infinite resources, air options. The object's own set-up
  // runs once, first.
  void init() override;
  // The object's copy, then the fighter's extra fields and its facing (forced past reverse_state).
  void copy_to(BaseObj& other) override;
  // {"state", "frame", "combo count"}.
  engine::Dictionary state_data() const override;
  // The sum of the value hashes of the snapshot position (whole numbers), velocity and steering input
  // (texts) and the current state's name: what the logic generators mix in before each draw.
  std::int64_t get_state_hash() const override;
  // Links both fighters to each other by name.
  void set_opponent(Fighter* other);

  // ---- Queries ----
  BaseObj* get_opponent() const override { return opponent(); }
  BaseObj* get_fighter() const override { return const_cast<Fighter*>(this); }
  Fighter* opponent() const;
  // True while the current state is not "Grabbed" and the fighter collides, or a hurt state is still
  // in its first HITLAG_COLLISION_TICKS ticks of hitlag.
  bool is_colliding_with_opponent() const;
  void change_stance_to(const std::string& new_stance) { stance = new_stance; }
  // MAX_HEALTH * (hp / MAX_HEALTH)^1.5, computed in fixed point so that trail_hp is the same on every
  // peer; the HUD reads the real number.
  Fixed visual_hp() const;
  double get_visual_hp() const;
  // Sign of the opponent's x minus ours; 0 when level.
  std::int64_t get_opponent_dir() const;
  // Unit vector (normalized) or the whole-number difference toward the position.
  FixedVec2 get_dir_vec(engine::Vector2i position, bool normalized = true) const;
  FixedVec2 get_opponent_dir_vec(bool normalized = true) const;
  std::int64_t get_move_dir() const;
  Fixed get_opponent_distance() const;
  // -1 pressed against the left wall, 1 the right, else 0.
  std::int64_t touching_which_wall() const;
  // Negated while reverse_state is set, unless forced.
  void set_facing(std::int64_t facing) override { set_facing(facing, false); }
  void set_facing(std::int64_t facing, bool force);
  void update_facing();
  // Enabled objects of our side that are not fighters, in the match's name order.
  std::vector<BaseObj*> get_active_projectiles() const;
  using BaseObj::spawn_object;
  BaseObj* spawn_object(std::string_view scene, std::int64_t x, std::int64_t y, bool relative = true,
                        const engine::Variant& spawn = {}, bool local = true) override;
  // The current state is a hurt state of the fighter's move set.
  bool in_hurt_state() const;
  bool in_sadness() const { return penalty_ticks > 0; }

  // ---- Super meter ----
  // Staled by our own combo, cut by the sadness penalty and by supers used in this combo; stale
  // amount 1 applies those in full, 0 not at all. Nothing for an empty amount.
  virtual void gain_super_meter(std::optional<std::int64_t> amount, Fixed stale_amount = Fixed::one());
  virtual void gain_super_meter_raw(std::int64_t amount);
  // amount * staling * meter factor, rounded.
  std::int64_t combo_stale_meter(std::int64_t meter) const;
  virtual std::int64_t meter_gain_modified(std::int64_t amount) const;
  void use_super_bar();
  void use_super_meter(std::int64_t amount);
  void drain_super_meter(std::int64_t amount);
  std::int64_t get_total_super_meter() const { return MAX_SUPER_METER * supers_available + super_meter; }
  bool has_super_meter() const { return supers_available > 0 || super_meter > 0; }
  // Counts the spent-bar refund window down; the fighter's tick calls it.
  void tick_super_meter_grace();
  void start_super(std::int64_t freeze_ticks = 0);
  void super_effect(std::int64_t freeze_ticks = 0);
  void ex_effect(std::int64_t freeze_ticks = 0);

  // ---- Burst ----
  // Passive gain without an amount.
  void gain_burst_meter(std::optional<std::int64_t> amount = std::nullopt);
  void gain_burst();
  void use_burst();
  void use_burst_meter(std::int64_t amount);

  // ---- Air options and feints ----
  void use_air_movement();
  void refresh_air_movements();
  void gain_air_option_bar(std::int64_t amount);
  void drain_air_option_bar(std::int64_t amount);
  void consume_feint();
  void refresh_feints() { feints = num_feints; }
  void gain_free_cancel(std::int64_t amount = 1);
  void projectile_free_cancel();
  virtual bool should_free_cancel_allow_grounded_and_aerial_states() const { return true; }
  virtual bool is_in_install_super() const { return false; }

  // ---- Sadness penalty ----
  virtual void add_penalty(std::int64_t amount, bool ignore_min_distance = false);

  // ---- Damage and combos ----
  void take_damage(std::int64_t damage, std::int64_t minimum = 0, Fixed meter_gain_modifier = Fixed::one(),
                   std::int64_t combo_scaling_offset = 0,
                   Fixed damage_taken_meter_gain_modifier = Fixed::one(), bool self_hit = false,
                   bool armor_block = false);
  static Fixed get_combo_stale(std::int64_t count);
  std::int64_t combo_stale_damage(std::int64_t damage, std::int64_t combo_scaling_offset = 0,
                                  bool self_hit = false) const;
  Fixed get_guts() const;
  std::int64_t guts_stale_damage(std::int64_t damage) const;
  Fixed get_penalty_damage_modifier() const;
  // On the fighter that is hit: counts the hit on the attacker.
  void increment_opponent_combo(const HitboxData& record);
  virtual void incr_combo(bool scale = true, bool projectile = false, bool force = false,
                          std::int64_t combo_scale_amount = 1);
  virtual void stack_move_in_combo(const std::string& move_name);
  // On the comboing fighter: ends its combo.
  virtual void reset_combo();
  void _arm_prorated_di();
  Fixed get_di_scaling(bool brace = true, std::int64_t lookahead = 0) const;
  // A -100..100 steering input as a vector of at most get_di_scaling() in length.
  FixedVec2 get_scaled_di(FixedVec2 di) const;

  // ---- Store achievements asked for by the rules (drained by the store layer) ----
  // Ghosts and resimulations ask for nothing.
  void request_achievement(std::string_view name);
  std::vector<std::string> take_achievement_requests();

  // ---- Handlers the later slices fill in (hit intake, turn step) ----
  virtual void on_got_hit() {}
  virtual void on_got_hit_by_fighter() {}
  virtual void on_got_hit_by_projectile() {}
  virtual void on_state_changed(const std::vector<StateInterface*>& /*history*/) {}
  // Armor of the current move state; none without move states.
  virtual bool has_armor() const { return false; }
  virtual bool has_autoblock_armor() const { return false; }
  // The current state is a grounded parry with push set.
  virtual bool in_push_block() const { return false; }
  // The current state allows feints.
  virtual bool state_allows_feint() const { return true; }

  // ---- HitboxFighter ----
  std::int64_t fighter_hitstun_decay_combo_count() const override { return hitstun_decay_combo_count; }
  std::int64_t fighter_combo_proration() const override { return combo_proration; }
  std::optional<std::int64_t> fighter_combo_moves_used(std::string_view move) const override;
  bool fighter_turbo_mode() const override { return turbo_mode; }
  bool fighter_counterhit_this_turn() const override { return counterhit_this_turn; }
  bool fighter_initiative() const override { return initiative; }
  void fighter_end_feint_on_hit() override {}
  bool fighter_state_has_hitboxes() const override;
  bool fighter_state_can_be_counterhit() const override { return false; }
  bool fighter_state_is_brace() const override { return false; }
  bool fighter_can_parry_hitbox(const Hitbox& /*hitbox*/) const override { return false; }
  bool fighter_can_counter_hitbox(const Hitbox& /*hitbox*/) const override { return false; }
  bool fighter_has_parried_hitbox(std::string_view hitbox_name) const override;
  Fixed fighter_global_hitstop_modifier() const override { return global_hitstop_modifier; }

 protected:
  void on_ready() override;
  void on_cloned() override;

 private:
  void connect_own_signals();
  void build_action_cancels();
  // The fighter whose combo scales a hit on us: ourselves for a self hit, else the opponent.
  const Fighter* comboing_fighter(bool self_hit) const;
  bool is_live() const;

  engine::ConnectionId state_changed_connection_ = engine::NO_CONNECTION;
  // Not simulated state: requests for the store layer.
  std::vector<std::string> achievement_requests_;
};

}  // namespace sim

// Fighter: the intake of a hit, launches, hitlag, braces, armor, throw immunities, the parried-hitbox
// list and the clash response.

#include <algorithm>

#include "engine/Utils.h"
#include "sim/fighter/Fighter.h"
#include "sim/fighter/FighterBraceState.h"
#include "sim/fighter/FighterHooks.h"
#include "sim/fighter/FighterMoveState.h"
#include "sim/hitbox/Hitbox.h"
#include "sim/object/HitboxData.h"
#include "sim/object/MatchContext.h"
#include "sim/object/StateInterface.h"

namespace sim {

namespace {

// Multiplies in Fixed and rounds once, at the end. Two calls in a row therefore round twice, as
// the damage of a blocked counter hit does in launched_by, so merging or reordering such calls can
// change the result by a point.
std::int64_t scaled(std::int64_t amount, Fixed factor) {
  return (Fixed::from_int(amount) * factor).to_int_round();
}

const Fixed HALF = Fixed::from_text("0.5");
const Fixed RUMBLE_LENGTH_FACTOR = Fixed::from_text("0.6");
const Fixed EXTRA_HITSTOP_FACTOR = Fixed::from_text("0.6");

bool is_fighter_object(const BaseObj* object) { return object && object->is_in_group("Fighter"); }

// The shake of a hit lasts its victim hitlag, or screenshake_frames when that is 0 or more.
std::int64_t shake_length(const HitboxData& record) {
  return record.screenshake_frames < 0 ? record.victim_hitlag : record.screenshake_frames;
}

// Launch puts the victim in a hurt state, Absorb leaves its state alone, and Block moves it to
// ParryAuto and halves the damage. All three still go through hitlag, signals and take_damage.
enum class ArmorOutcome { Launch, Absorb, Block };

// The first match decides, so ignore_armor beats every kind of armor and full armor beats the
// partial kinds. Autoblock armor splits by source: it absorbs a projectile but blocks a fighter's
// own hit.
ArmorOutcome armor_outcome(const Fighter& f, const HitboxData& record, bool projectile) {
  if (record.ignore_armor) return ArmorOutcome::Launch;
  if (f.has_armor()) return ArmorOutcome::Absorb;
  if (projectile && f.has_projectile_armor() && !record.ignore_projectile_armor) return ArmorOutcome::Absorb;
  if (f.has_autoblock_armor() && !record.ignore_projectile_armor) {
    return projectile ? ArmorOutcome::Absorb : ArmorOutcome::Block;
  }
  return ArmorOutcome::Launch;
}

// Null covers both a state that is no move and a move without a brace, so callers need a single
// test.
const FighterBraceState* brace_of(const StateInterface* state) {
  const FighterMoveState* move = move_of(state);
  return move ? move->move_brace() : nullptr;
}

}  // namespace

// ---- Intake ----

void Fighter::hit_by(const HitboxData& record, bool force_hit) {
  // The hook runs ahead of every early return, so it also sees hits that are then dropped, parried
  // or turned into a grab.
  if (hooks) hooks->hit_by(record);
  if (parried) return;
  if (fighter_has_parried_hitbox(record.name)) return;
  if (!record.hits_otg && is_otg()) return;
  const StateInterface* state = current_state();
  if (!record.hits_vs_dizzy && state && state->get_name() == "HurtDizzy") return;

  // A brace never stops a hit; it changes how the hit lands.
  if (can_counter_hitbox(record)) {
    // This has to come before launched_by, because apply_hitlag reads the braced_attack flag that
    // is set here.
    counter_hitbox(record);
  } else if (brace_of(state)) {
    hit_out_of_brace = true;
  }
  // A grab ends the intake here, with no damage and without setting ghost_got_hit. Against a
  // victim for whom is_otg holds, the record goes on as an ordinary hit instead.
  if (record.throw_ && !is_otg()) {
    thrown_by(record);
    return;
  }
  // force_hit skips only this parry test; the filters above and the throw branch still apply to a
  // forced hit.
  if (!force_hit && can_parry_hitbox(record)) {
    block_hitbox(record);
    return;
  }
  ghost_got_hit = true;

  const bool self_hit = _is_self_hit(record);
  Fighter* attacker = opponent();
  switch (record.hitbox_type) {
    case HitboxType::Normal:
    case HitboxType::Burst:
      launched_by(record);
      break;
    case HitboxType::OffensiveBurst:
      // The attacker's decay count is cleared before the launch, while the pushback of both
      // fighters is cleared after it, so nothing the launch adds to the pushback remains.
      if (attacker) attacker->hitstun_decay_combo_count = 0;
      launched_by(record);
      reset_pushback();
      if (attacker) attacker->reset_pushback();
      break;
    case HitboxType::NoHitstun: {
      // Only damage is dealt here: no hitlag, no state change and no combo increment. The smaller
      // or larger in-combo value applies once the comboing fighter's combo_count is above 0.
      const Fighter* comboing = comboing_fighter(self_hit);
      const bool in_combo = comboing && comboing->combo_count > 0;
      take_damage(in_combo ? record.damage_in_combo : record.damage, 0, Fixed::one(), 0, Fixed::one(),
                  self_hit);
      break;
    }
    case HitboxType::Flip: {
      set_facing(-get_facing_int(), true);
      set_vel(-chara.get_vel_x(), chara.get_vel_y());
      // Each Hitbox holds its own facing, so it is rewritten after set_facing; otherwise boxes
      // already out would keep pointing the old way.
      for (ObjectHitbox* box : hitboxes) {
        if (auto* hitbox = dynamic_cast<Hitbox*>(box)) hitbox->facing = get_facing_int();
      }
      got_hit.emit();
      if (!self_hit) increment_opponent_combo(record);
      take_damage(record.get_damage(), record.minimum_damage, record.meter_gain_modifier, 0, Fixed::one(),
                  self_hit);
      break;
    }
    // The victim's state is left as it is. Both fighters take their hitlag from the record's
    // victim_hitlag, since both go through apply_hitlag.
    case HitboxType::ThrowHit:
      got_hit.emit();
      apply_hitlag(record);
      if (attacker) attacker->apply_hitlag(record);
      if (record.rumble) rumble(Fixed::from_int(record.screenshake_amount), shake_length(record));
      take_damage(record.get_damage(), record.minimum_damage, record.meter_gain_modifier, 0, Fixed::one(),
                  self_hit);
      if (!self_hit && attacker)
        attacker->incr_combo(record.scale_combo, false, false, record.combo_scaling_amount);
      break;
    case HitboxType::Detect:
      // A detect box reports to its owner and never delivers a record.
      break;
  }
}

// Meter return, hitlag, rumble and nudge_amount are settled before the armor outcome is known, so
// they apply to absorbed and blocked hits too. Only a launch changes to a hurt state, counts
// towards the combo and ticks the new state at once.
void Fighter::launched_by(const HitboxData& record) {
  // A hit during this period gives back a share of the meter just spent. Zeroing the amount keeps
  // the next hit from paying it out again.
  if (super_meter_used_recently > 0) {
    gain_super_meter_raw(super_meter_used_recently / SUPER_METER_GRACE_DIVISOR);
    super_meter_used_recently = 0;
    super_meter_grace_ticks = 0;
  }
  // Only a record without a followup_state may buffer the extra global freeze.
  apply_hitlag(record, record.followup_state.empty());
  feinting = false;

  BaseObj* host = match() ? match()->find_object(record.host) : nullptr;
  if (host) {
    const std::int64_t attacker_hitlag = scaled(record.hitlag_ticks, global_hitstop_modifier);
    // The host's hitlag is raised, never shortened: a host with 8 ticks left keeps them when this
    // hit asks for 5.
    if (host->hitlag_ticks < attacker_hitlag) host->hitlag_ticks = attacker_hitlag;
  }
  if (record.rumble) {
    // A launch shakes 60 % longer, cut to whole ticks.
    const Fixed length = Fixed::from_int(shake_length(record));
    // For example, a shake of 7 ticks gives 7 + 4.2 = 11.2, cut to 11.
    rumble(Fixed::from_int(record.screenshake_amount),
           (length + length * RUMBLE_LENGTH_FACTOR).to_int_trunc());
  }
  nudge_amount = record.sdi_modifier;

  // A host that can't be found also counts as a projectile, which affects both the armor test and
  // the feint refresh below.
  const bool projectile = !is_fighter_object(host);
  const bool self_hit = _is_self_hit(record);
  const ArmorOutcome outcome = armor_outcome(*this, record, projectile);
  const bool launching = outcome == ArmorOutcome::Launch;
  const bool blocking = outcome == ArmorOutcome::Block;

  if (launching) {
    std::string hurt_state = is_grounded() ? record.grounded_hit_state : record.aerial_hit_state;
    if (hurt_state == "HurtGrounded") {
      ++grounded_hits_taken;
      // The hit that reaches MAX_GROUNDED_HITS lands as HurtAerial and restarts the count. A
      // force_grounded hit stays grounded and leaves the count standing, so the next unforced
      // grounded hit goes aerial.
      if (grounded_hits_taken >= MAX_GROUNDED_HITS && !record.force_grounded) {
        hurt_state = "HurtAerial";
        grounded_hits_taken = 0;
      }
    }
    if (!self_hit) increment_opponent_combo(record);
    change_state(hurt_state, engine::Dictionary{{"hitbox", record.to_dictionary()}});
    was_my_turn = false;
    if (record.disable_collision) colliding_with_opponent = false;
    busy_interrupt = true;
    can_nudge = true;
    if (!projectile) {
      refresh_feints();
      if (Fighter* attacker = opponent()) attacker->refresh_feints();
    }
    on_launched();
  }
  if (blocking) {
    change_state("ParryAuto");
    block_hitbox(record, false, true, false, true);
  }
  if (has_hyper_armor) hit_during_armor = true;
  // Sent after the state change, so listeners find the victim already in its hurt or block state,
  // but before take_damage has run.
  emit_hit_by_signal(record);

  std::int64_t damage = record.get_damage();
  // Halving comes before the counter-hit factor: a blocked 100 becomes 50, and a counter hit then
  // scales the 50.
  if (blocking) damage = scaled(damage, HALF);
  if (record.counter_hit) damage = scaled(damage, COUNTER_HIT_DAMAGE_MODIFIER);
  take_damage(damage, record.minimum_damage, record.meter_gain_modifier, record.combo_scaling_amount - 1,
              Fixed::one(), self_hit, blocking);

  // The hurt state's first tick belongs to the tick of the hit.
  if (launching) state_tick();
}

// The counter-hit bonus is added first, so the brace and global modifiers scale it as well. The
// result replaces any hitlag still running, unlike the host's in launched_by, which keeps the
// larger value.
void Fighter::apply_hitlag(const HitboxData& record, bool global) {
  std::int64_t h = record.victim_hitlag + (record.counter_hit ? COUNTER_HIT_ADDITIONAL_HITLAG_FRAMES : 0);
  if (braced_attack) h = scaled(h, SUCCESSFUL_BRACE_HITSTUN_MODIFIER);
  h = scaled(h, global_hitstop_modifier);
  hitlag_ticks = h;
  hitlag_applied = h;
  if (!global) return;
  // A projectile host fails this cast, so only hits delivered by the fighter itself buffer the
  // extra freeze.
  const auto* attacker = dynamic_cast<const Fighter*>(obj_from_name(record.host));
  if (attacker && attacker->enable_extra_aesthetic_hitstop) {
    // The freeze rounds to whole ticks anyway (BaseObj::global_hitlag), so the amount is kept whole.
    const Fixed amount = Fixed::from_int(record.hitlag_ticks) * EXTRA_HITSTOP_FACTOR;
    // A hitlag of 10 gives 6 ticks, or MAX_GLOBAL_HITLAG if that is lower. The value replaces what
    // was buffered before.
    buffered_global_hitlag = std::min(amount, Fixed::from_int(MAX_GLOBAL_HITLAG)).to_int_round();
  }
}

// ---- Braces ----

bool Fighter::is_bracing() const {
  const FighterBraceState* brace = brace_of(current_state());
  return brace && brace->brace_bracing();
}

bool Fighter::can_counter_hitbox(const HitboxData& record) const {
  const FighterBraceState* brace = brace_of(current_state());
  return brace && brace->brace_bracing() && brace->brace_counters(record);
}

bool Fighter::fighter_can_counter_hitbox(const Hitbox& hitbox) const {
  // Only the height and the throw flag: a full record would ask the hitbox for its counter-hit test,
  // which asks this again.
  HitboxData record;
  record.hit_height = hitbox.hit_height;
  record.throw_ = hitbox.throw_;
  // All other fields of the record keep their defaults, so a brace whose brace_counters reads more
  // than these two would not see the hitbox's real values.
  return can_counter_hitbox(record);
}

bool Fighter::fighter_state_can_be_counterhit() const {
  const FighterMoveState* move = move_of(current_state());
  return move && move->move_can_be_counterhit();
}

bool Fighter::fighter_state_is_brace() const {
  const FighterMoveState* move = move_of(current_state());
  return move && move->move_is_brace();
}

// Only marks the hit as braced and plays the effect; hit_by then carries on and the hit still
// lands.
void Fighter::counter_hitbox(const HitboxData& /*record*/) {
  braced_attack = true;
  prediction_effect();
}

void Fighter::prediction_effect(std::int64_t ticks) {
  play_sound("Predict");
  play_sound("Predict2");
  play_sound("Predict3");
  predicted.emit(ticks);
}

// The fighter and its move each hold a feinting flag, and both are cleared together so that they
// don't disagree.
void Fighter::fighter_end_feint_on_hit() {
  FighterMoveState* move = move_of(current_state());
  if (!move || !move->move_ends_feint_on_hit()) return;
  feinting = false;
  move->move_set_feinting(false);
}

// ---- Invulnerability and self hits ----

bool Fighter::is_invulnerable_to(const ObjectHitbox& hitbox, const BaseObj* attacker) {
  if (hitbox.hitbox_is_throw()) {
    if (!can_be_thrown() || blockstun_ticks > 0) {
      // A throw that meets a blocker in blockstun is spent on it for the rest of its activity.
      if (blockstun_ticks > 0) {
        if (const auto* box = dynamic_cast<const Hitbox*>(&hitbox)) {
          // The members of a group are marked together; marking just one would leave its siblings
          // free to make the same throw.
          if (box->grouped_hitboxes.empty()) {
            const_cast<Hitbox*>(box)->hitbox_mark_hit(obj_name);
          } else {
            for (Hitbox* member : box->grouped_hitboxes) member->hitbox_mark_hit(obj_name);
          }
        } else {
          const_cast<ObjectHitbox&>(hitbox).hitbox_mark_hit(obj_name);
        }
      }
      return true;
    }
    // Nothing is marked here, so unlike the blockstun case the same throw can still catch the
    // fighter if it is active when the immunity runs out.
    if (wakeup_throw_immunity_ticks > 0) return true;
  }
  return BaseObj::is_invulnerable_to(hitbox, attacker);
}

// Compares the fighter behind the host, so a hit from the fighter's own projectile counts as well.
// Without a match or a host the answer is false.
bool Fighter::_is_self_hit(const HitboxData& record) const {
  const BaseObj* host = match() ? match()->find_object(record.host) : nullptr;
  return host && host->get_fighter() == this;
}

bool Fighter::is_in_hurt_state(bool count_all) const {
  const FighterMoveState* move = move_of(current_state());
  const bool hurt = move && move->move_is_hurt_state();
  if (!count_all) return hurt;
  return hurt || (move && move->move_busy_hurt());
}

// ---- Parried hitboxes ----

ObjectHitbox* Fighter::hitbox_from_name(std::string_view name) const {
  // The object's name ends at the first underscore and the index starts after the last: "P1_Jab_2"
  // means hitboxes[2] of object "P1". An object name with an underscore in it would therefore not
  // resolve.
  const std::size_t first = name.find('_');
  const std::size_t last = name.rfind('_');
  if (first == std::string_view::npos) return nullptr;
  const std::string_view object_name = name.substr(0, first);
  const std::string_view index_text = name.substr(last + 1);
  if (index_text.empty() ||
      !std::all_of(index_text.begin(), index_text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return nullptr;
  }
  const BaseObj* object = obj_from_name(object_name);
  // Nine digits at most keep std::stoll within range, so a long digit string yields null instead
  // of an exception.
  if (!object || index_text.size() > 9) return nullptr;
  const std::size_t index = static_cast<std::size_t>(std::stoll(std::string(index_text)));
  if (index >= object->hitboxes.size()) return nullptr;
  return object->hitboxes[index];
}

void Fighter::clean_parried_hitboxes() {
  if (parried_hitboxes.empty()) return;
  // Names that resolve to nothing stay: only a hitbox seen switched off leaves the list.
  std::erase_if(parried_hitboxes, [this](const std::string& name) {
    const ObjectHitbox* hitbox = hitbox_from_name(name);
    // Being either disabled or inactive is enough to drop the name, after which the list no longer
    // shields the fighter from that hitbox.
    return hitbox && !(hitbox->hitbox_is_enabled() && hitbox->hitbox_is_active());
  });
}

// ---- Clash ----

void Fighter::clash() {
  clashing = true;
  update_grounded();
  if (StateInterface* state = current_state()) on_state_interruptable(*state);
  set_vel(Fixed::zero(), chara.get_vel_y());
  projectile_hit_cancelling = false;
  add_pushback(Fixed::from_int(-CLASH_MOVE_BACK));
  // A clash gives back one feint, up to the character's num_feints.
  if (feints < num_feints) ++feints;
  clashed.emit();
  if (FighterHooks* surface = fighter_hooks()) surface->clashed();
}

// ---- Signals ----

FighterHooks* Fighter::fighter_hooks() const { return hooks ? dynamic_cast<FighterHooks*>(hooks) : nullptr; }

void Fighter::on_got_hit() {
  if (FighterHooks* surface = fighter_hooks()) surface->got_hit();
}

void Fighter::on_got_hit_by_fighter() {
  if (FighterHooks* surface = fighter_hooks()) surface->got_hit_by_fighter();
}

void Fighter::on_got_hit_by_projectile() {
  if (FighterHooks* surface = fighter_hooks()) surface->got_hit_by_projectile();
}

void Fighter::emit_hit_by_signal(const HitboxData& record) {
  style_aura_got_hit_tick = current_tick;
  got_hit.emit();
  // got_hit has already gone out by now. When the host can't be found neither of the specific
  // signals follows, although launched_by treats such a hit as a projectile's.
  if (record.host.empty() || !match()) return;
  const BaseObj* host = match()->find_object(record.host);
  if (!host) return;
  if (is_fighter_object(host)) {
    got_hit_by_fighter.emit();
  } else {
    got_hit_by_projectile.emit();
  }
}

}  // namespace sim

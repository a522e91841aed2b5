/*
 * Runs the ninja's turn and tick rules on top of Fighter. Turn options enter through
 * process_extra, which handles the bomb, pull and detach orders but only records a release; tick
 * carries the release out when turn_frames is 1. Hook and bomb are stored by name and looked up at
 * each use, so no pointer to them is kept between ticks. The flags pulling and released_this_turn
 * link the steps: tick sets and clears them, and apply_forces reads them to decide whether the
 * usual speed limit holds. The order of steps inside tick matters.
 */
#include "characters/stickman/Ninja.h"

#include <algorithm>

#include "characters/stickman/GrapplingHook.h"
#include "characters/stickman/NinjaShuriken.h"
#include "characters/stickman/Stackriken.h"
#include "characters/stickman/StickyBomb.h"
#include "engine/ValueHash.h"
#include "sim/fixed/FixedMath.h"
#include "sim/object/MatchContext.h"
#include "sim/states/CharacterState.h"
#include "sim/states/GroundedParryState.h"
#include "sim/states/HurtAerial.h"
#include "sim/states/HurtGrounded.h"
#include "sim/states/ParryState.h"

namespace characters::stickman {

using engine::Dictionary;
using engine::Variant;
using sim::FixedMath;
using sim::FixedVec2;

namespace {

constexpr std::int64_t PERCENT = 100;
// Out of a combo the release goes somewhere forward; in a combo anywhere.
constexpr std::int64_t RELEASE_ANGLE_LIMIT = 180;

const sim::CharacterState* move_state(const sim::BaseObj& obj) {
  return sim::node_cast<sim::CharacterState>(obj.current_state());
}

// The hurt flag of the object's current move state.
bool in_hurt_flag(const sim::BaseObj& obj) {
  const sim::CharacterState* state = move_state(obj);
  return state && state->is_hurt_state;
}

// The hitstun length of a hurt state that has one.
std::int64_t* hitstun_of(sim::StateInterface* state) {
  // Returns a pointer into the state so that tick_uppercut_reward can lengthen the opponent's
  // hitstun in place; null means the state has no such length.
  if (auto* grounded = dynamic_cast<sim::HurtGrounded*>(state)) return &grounded->hitstun;
  if (auto* aerial = dynamic_cast<sim::HurtAerial*>(state)) return &aerial->hitstun;
  return nullptr;
}

// A missing key or a value that is not a bool counts as false, so a malformed extra switches
// nothing on.
bool flag(const Dictionary& options, const char* key) {
  const Variant* value = options.find(key);
  return value && value->is_bool() && value->as_bool();
}

// A part of an {x, y} percent direction, brought into -100..100; anything but a whole number is 0.
std::int64_t percent_part(const Variant& dir, const char* key) {
  if (!dir.is_dictionary()) return 0;
  const Variant value = dir.as_dictionary().get(key);
  return value.is_int() ? std::clamp<std::int64_t>(value.as_int(), -PERCENT, PERCENT) : 0;
}

}  // namespace

Ninja* ninja_owner(const sim::BaseObj& obj) { return dynamic_cast<Ninja*>(obj.get_fighter()); }

const sim::MoveOptions& Ninja::extra_option_declaration() {
  // Built on the first call and shared afterwards. If the declaration does not parse, the result
  // is an empty option set rather than an error.
  static const sim::MoveOptions declared = [] {
    const Variant declaration = engine::Array{
        Dictionary{{"name", "explode"}, {"kind", "Check"}, {"label", "Detonate"}, {"default", false}},
        Dictionary{{"name", "pull"}, {"kind", "Check"}, {"label", "Pull"}, {"default", false}},
        Dictionary{{"name", "detach"}, {"kind", "Check"}, {"label", "Detach"}, {"default", false}},
        Dictionary{{"name", "release"}, {"kind", "Check"}, {"label", "Release"}, {"default", false}},
        Dictionary{{"name", "release_dir"},
                   {"kind", "Vector"},
                   {"label", "Release direction"},
                   {"shown_with", "release"},
                   {"angle_limit", RELEASE_ANGLE_LIMIT},
                   {"x", engine::Array{-PERCENT, PERCENT}},
                   {"y", engine::Array{-PERCENT, PERCENT}},
                   {"default", Dictionary{{"x", PERCENT}, {"y", std::int64_t{0}}}}},
    };
    std::string error;
    std::optional<sim::MoveOptions> options = sim::MoveOptions::from_variant(declaration, &error);
    return options ? *options : sim::MoveOptions();
  }();
  return declared;
}

std::string Ninja::character_extra_fault(const Dictionary& extra) const {
  // Release is the one option that can be refused here; the other flags simply do nothing later
  // when there is no bomb or hook for them.
  if (flag(extra, "release") && !can_release())
    return "extra.release: no momentum store or super bar to release";
  return {};
}

bool Ninja::extra_option_shown(const std::string& name) const {
  if (name == "explode") return bomb_thrown;
  if (name == "pull") return hook_active() && hook_locked();
  if (name == "detach") return hook_active();
  if (name == "release" || name == "release_dir") return momentum_stores > 0;
  return true;
}

bool Ninja::extra_option_enabled(const std::string& name, const sim::StateInterface* move,
                                 bool /*will_restart*/) const {
  const auto* parry_now = sim::node_cast<sim::GroundedParryState>(current_state());
  // A state that forbids aerial movement takes both the release and the pull.
  if (parry_now && parry_now->disable_aerial_movement && name != "explode" && name != "detach") return false;
  if (name == "release" || name == "release_dir") {
    // With no move chosen the cast gives null, so the release stays disabled until an attack or
    // special is picked.
    const auto* chosen = dynamic_cast<const sim::CharacterState*>(move);
    return chosen && chosen->type != sim::CharacterState::ActionType::Movement &&
           chosen->type != sim::CharacterState::ActionType::Defense;
  }
  if (name == "pull") {
    // A chosen move decides alone: a parry blocks the pull, anything else allows it. With no move
    // chosen, the current state is asked instead, so the pull is off during a parry.
    if (dynamic_cast<const sim::ParryState*>(move)) return false;
    return move || !dynamic_cast<const sim::ParryState*>(current_state());
  }
  return true;
}

engine::Variant Ninja::extra_option_value(const std::string& name) const {
  // Pull is a lasting toggle, so its present value is handed back; the other options are one-time
  // orders and have none.
  if (name == "pull") return Variant(pulling);
  return {};
}

// ---- Queries ----

GrapplingHook* Ninja::hook() const {
  if (grappling_hook_projectile.empty()) return nullptr;
  return dynamic_cast<GrapplingHook*>(obj_from_name(grappling_hook_projectile));
}

StickyBomb* Ninja::bomb() const {
  if (bomb_projectile.empty()) return nullptr;
  return dynamic_cast<StickyBomb*>(obj_from_name(bomb_projectile));
}

bool Ninja::hook_locked() const {
  const GrapplingHook* h = hook();
  return h && h->is_locked;
}

bool Ninja::can_release() const {
  // Infinite resources stand in for the super bar only; a momentum store is needed in either case.
  return momentum_stores > 0 && (supers_available > 0 || infinite_resources);
}

// ---- Fighter ----

void Ninja::init() {
  // Set here, not at construction: the scene loader copies the inherited scene's fields over a new node.
  extra_options = extra_option_declaration().to_variant();
  Fighter::init();
  if (infinite_resources) momentum_stores = 1;
}

void Ninja::on_got_hit() {
  Fighter::on_got_hit();
  if (bomb_projectile.empty() && !bomb_thrown) return;
  // Being hit costs the ninja its bomb: clearing bomb_thrown lets bomb_ready pass again while some
  // are left. The name is cleared last because bomb() finds the object by it.
  bomb_thrown = false;
  if (StickyBomb* b = bomb()) b->disable();
  bomb_projectile.clear();
}

void Ninja::stack_move_in_combo(const std::string& move_name) {
  Fighter::stack_move_in_combo(move_name);
  const Variant count = combo_moves_used.get("PalmStrike");
  if (count.is_int() && count.as_int() >= STERNUM_EXPLODER_PALM_STRIKES)
    unlock_achievement("ACH_STERNUM_EXPLODER");
}

void Ninja::on_roll_started() { detach(); }

void Ninja::process_extra(const Variant& extra) {
  // Read before the base call, so the upward limit further down is tested against the velocity
  // held before Fighter handled the extra.
  const FixedVec2 kept_vel{chara.get_vel_x(), chara.get_vel_y()};
  Fighter::process_extra(extra);
  if (!extra.is_dictionary()) return;
  const Dictionary& options = extra.as_dictionary();
  if (flag(options, "explode")) explode_sticky_bomb();
  // The turn step has cleared busy_interrupt before the options are read, and a replay opens no
  // turns to set it, so the pull is taken as recorded whatever the turn was; the panel keeps the
  // toggle hidden in a busy turn. A pull only holds on a locked hook.
  if (const Variant* pull = options.find("pull"); pull && pull->is_bool() && !busy_interrupt)
    pulling = pull->as_bool() && hook_locked();
  // Runs after the pull option, so an extra that orders both pull and detach on a locked hook gets
  // the delayed detach: the pull goes on for the 5 ticks that tick counts down.
  if (flag(options, "detach")) {
    if (pulling) {
      detach_delay = DETACH_DELAY_WHILE_PULLING;
    } else {
      detach();
    }
  }
  const Variant* dir = options.find("release_dir");
  if (!flag(options, "release") || !dir || !can_release()) return;
  // The panel offers the release only beside an attack or special, and never while the current
  // state forbids aerial movement; a record from elsewhere is held to the same.
  const auto* chosen = dynamic_cast<const sim::CharacterState*>(get_state(queued_action));
  // With no character state queued, chosen is null and the release is dropped. This return and the
  // next come before use_super_bar, so a refused release costs nothing.
  if (!chosen || chosen->type == sim::CharacterState::ActionType::Movement ||
      chosen->type == sim::CharacterState::ActionType::Defense) {
    return;
  }
  if (const auto* parry = sim::node_cast<sim::GroundedParryState>(current_state());
      parry && parry->disable_aerial_movement) {
    return;
  }
  will_release_momentum = true;
  // With a stored speed of 11 the scale passed here is 1.175 * 11 = 12.925.
  FixedVec2 impulse =
      xy_to_dir(percent_part(*dir, "x"), percent_part(*dir, "y"), RELEASE_MODIFIER * stored_speed_1);
  // Negative y is up. With a kept y of -4 and an impulse of -8 the sum, -12, passes the limit of
  // -10, so the old vertical speed is dropped and the impulse becomes -10. A sum of exactly -10 is
  // left alone.
  if (impulse.y < Fixed::zero() && kept_vel.y + impulse.y < MAX_MOMENTUM_UPWARD_SPEED) {
    set_vel(chara.get_vel_x(), Fixed::zero());
    impulse.y = MAX_MOMENTUM_UPWARD_SPEED;
  }
  stored_momentum_x = impulse.x;
  stored_momentum_y = impulse.y;
  prediction_effect(RELEASE_FREEZE_TICKS);
  // The bar is paid when the release is ordered; the stores are spent later, in release_momentum.
  use_super_bar();
}

void Ninja::release_momentum() {
  // On the ground only the horizontal part is applied, so a release does not lift the ninja off
  // its feet.
  apply_force(stored_momentum_x, is_grounded() ? Fixed::zero() : stored_momentum_y);
  // One release spends every store, not one of them: 3 stores become 0.
  if (!infinite_resources) momentum_stores = 0;
  released_this_turn = true;
  will_release_momentum = false;
  play_sound("Swish4");
  // Within a combo the release itself counts as one more step; outside it the count stays at 0.
  if (combo_count > 0) ++combo_count;
  spawn_particle_effect_relative(STORE_MOMENTUM_EFFECT,
                                 {Fixed::zero(), Fixed::from_int(RELEASE_EFFECT_HEIGHT)});
  colliding_with_opponent = false;
  stored_momentum_x = Fixed::zero();
  stored_momentum_y = Fixed::zero();
}

void Ninja::explode_sticky_bomb() {
  if (!bomb_thrown) return;
  if (StickyBomb* b = bomb()) b->explode();
}

void Ninja::detach() {
  if (GrapplingHook* h = hook()) h->disable();
}

void Ninja::tick() {
  Fighter::tick();
  tick_uppercut_reward();
  // Must come before the release below: both act when turn_frames is 1, and clearing afterwards
  // would wipe the flag release_momentum has just set.
  if (turn_frames <= 1) released_this_turn = false;
  // Cleared before tick_hook, so a hurt ninja is not pulled even on this tick.
  if (is_in_hurt_state(true)) pulling = false;
  tick_hook();
  // Counted after tick_hook, so a delay of 5 still gives a pull on the fifth tick before the hook
  // is disabled.
  if (detach_delay > 0) {
    --detach_delay;
    if (detach_delay == 0) detach();
  }
  tick_bleed();
  if (will_release_momentum && turn_frames == 1) release_momentum();
  if (released_this_turn) {
    engine::Color color = extra_color_2;
    if (style_extra_color_2.is_color()) color = style_extra_color_2.as_color();
    color.a = 0.5;
    create_speed_after_image(color);
  }
  tick_store_decay();
  // Touching the ground gives back the moves limited to once per airtime.
  if (is_grounded()) {
    used_grappling_hook = false;
    can_divekick_hop = true;
  }
  update_stackables();
}

void Ninja::update_stackables() {
  const sim::MatchContext* m = match();
  if (!m) {
    stackable_indices_.clear();
    stackables_seen_end_ = 0;
    return;
  }
  // Drops indices whose object is gone before new ones are added; stackables relies on the rest
  // staying in spawn order.
  std::erase_if(stackable_indices_, [m](std::int64_t index) { return m->object_at(index) == nullptr; });
  const std::int64_t end = m->object_index_end();
  // Only indices not seen before are looked at: with 12 seen and an end of 15, these are 12, 13
  // and 14.
  for (std::int64_t index = stackables_seen_end_; index < end; ++index) {
    const sim::BaseObj* obj = m->object_at(index);
    if (obj && obj->id == id && (dynamic_cast<const NinjaShuriken*>(obj) || dynamic_cast<const Stackriken*>(obj)))
      stackable_indices_.push_back(index);
  }
  stackables_seen_end_ = end;
}

std::vector<sim::BaseObj*> Ninja::stackables() {
  const sim::MatchContext* m = match();
  if (!m) return {};
  update_stackables();
  std::vector<sim::BaseObj*> out;
  out.reserve(stackable_indices_.size());
  for (const std::int64_t index : stackable_indices_) {
    if (sim::BaseObj* obj = m->object_at(index)) out.push_back(obj);
  }
  return out;
}

void Ninja::tick_uppercut_reward() {
  Fighter* other = opponent();
  // The countdown is -1 when idle, positive while running and fires at 0. Zero is tested before
  // the decrement, so a start value of 2 gives two ticks of counting and fires on the third.
  if (cancel_opponent_hitstun_countdown == 0) {
    cancel_opponent_hitstun_pending = false;
    cancel_opponent_hitstun_countdown = -1;
    // An opponent that has already left hitstun is not touched, but the pending reward is used up
    // all the same.
    if (other && in_hurt_flag(*other)) {
      other->combo_count = 0;
      other->hitlag_ticks = 0;
      if (auto* state = dynamic_cast<sim::CharacterState*>(other->current_state()))
        state->enable_interrupt(false);
    }
  } else if (cancel_opponent_hitstun_countdown > 0) {
    --cancel_opponent_hitstun_countdown;
  }
  // A trade leaves both hurt: the opponent stays in hitstun until the reward frees it.
  if (cancel_opponent_hitstun_pending && other && in_hurt_flag(*this) && in_hurt_flag(*other)) {
    std::int64_t* mine = hitstun_of(current_state());
    std::int64_t* theirs = hitstun_of(other->current_state());
    // With 20 ticks of own hitstun, an opponent at 15 is raised to 22 and one at 30 keeps 30.
    // Taking the maximum means that repeating this each tick does not add up.
    if (mine && theirs) *theirs = std::max(*theirs, *mine + UPPERCUT_HITSTUN_CANCEL_DELAY);
  }
}

void Ninja::tick_hook() {
  GrapplingHook* h = hook();
  // Being hurt drops the hook. The local pointer is cleared too, so the rest of the tick treats
  // the hook as gone and ends the pull.
  if (h && in_hurt_flag(*this)) {
    h->disable();
    h = nullptr;
  }
  FixedVec2 target;
  if (h) {
    engine::Vector2i from = get_hurtbox_center();
    engine::Vector2i to = h->get_hurtbox_center();
    if (sim::BaseObj* attached = h->attached_to.empty() ? nullptr : obj_from_name(h->attached_to)) {
      to = attached->get_hurtbox_center();
      // For a fighter the distance runs between the two positions rather than the hurtbox centres;
      // both ends must switch together.
      if (dynamic_cast<sim::Fighter*>(attached)) {
        from = get_pos();
        to = attached->get_pos();
      }
    }
    target = {Fixed::from_int(to.x - from.x), Fixed::from_int(to.y - from.y)};
    const sim::TimedState* hook_state = h->current_timed_state();
    // The wait of more than 5 ticks keeps a hook that locks nearby from breaking at once; after
    // it, coming within 32 units ends the hook.
    if (h->is_locked && hook_state && hook_state->timed_tick() > HOOK_BREAK_MIN_LOCKED_TICKS &&
        FixedMath::vec_len(target.x, target.y) < HOOK_DISABLE_DIST) {
      h->disable();
      h = nullptr;
    }
  }
  if (!pulling) return;
  if (!h) {
    pulling = false;
    return;
  }
  const FixedVec2 force = FixedMath::normalized_vec_times(target.x, target.y, HOOK_PULL_SPEED);
  apply_force(force.x, force.y);
  FixedVec2 vel{chara.get_vel_x(), chara.get_vel_y()};
  // The total speed is capped first, then the upward part alone. A velocity of (6, -12) is about
  // 13.4 long and passes the first cap, then becomes (6, -10).
  if (FixedMath::vec_len(vel.x, vel.y) > MAX_PULL_SPEED)
    vel = FixedMath::normalized_vec_times(vel.x, vel.y, MAX_PULL_SPEED);
  if (vel.y < MAX_PULL_UPWARD_SPEED) vel.y = MAX_PULL_UPWARD_SPEED;
  set_vel(vel.x, vel.y);
  // Charged on every tick of such a pull, but not while the ninja has a combo going.
  if (FixedMath::sign(force.x) != get_opponent_dir() && combo_count <= 0) add_penalty(BACKWARD_PULL_PENALTY);
}

void Ninja::tick_bleed() {
  if (skull_shaker_bleed_ticks <= 0) return;
  --skull_shaker_bleed_ticks;
  // The counter drops before the test, so 80 ticks hit at 72, 64 and so on down to 0: ten hits of
  // 2 damage, the first on the eighth tick.
  if (skull_shaker_bleed_ticks % BLEED_INTERVAL != 0) return;
  if (Fighter* other = opponent())
    other->take_damage(SKULL_SHAKER_BLEED_DAMAGE, 0, BLEED_METER_GAIN_MODIFIER);
}

void Ninja::tick_store_decay() {
  if (momentum_stores <= 0 || combo_count > 0 || stored_speed_1 < STORE_DECAY_FLOOR) return;
  // At speed 11 the step is 0.1 * 11 / 20 = 0.055. Below 10 the share falls under the minimum, so
  // 0.05 is taken and then halved to 0.025.
  Fixed step = std::max(BOOST_REDUCTION_PER_FRAME * stored_speed_1 / STORE_DECAY_DIVISOR,
                        MIN_BOOST_REDUCTION_PER_FRAME);
  if (stored_speed_1 < STORE_DECAY_HALVED_BELOW) step = step / Fixed::from_int(2);
  stored_speed_1 -= step;
  // A release ordered but not yet carried out keeps its direction and takes the decayed speed as
  // its length.
  if (!stored_momentum_x.is_zero() || !stored_momentum_y.is_zero()) {
    const FixedVec2 scaled =
        FixedMath::normalized_vec_times(stored_momentum_x, stored_momentum_y, stored_speed_1);
    stored_momentum_x = scaled.x;
    stored_momentum_y = scaled.y;
  }
}

void Ninja::on_state_interruptable(sim::StateInterface& state) {
  Fighter::on_state_interruptable(state);
  // Starts only from the idle value, so a later interruptible state cannot restart a countdown
  // already running.
  if (cancel_opponent_hitstun_pending && cancel_opponent_hitstun_countdown < 0)
    cancel_opponent_hitstun_countdown = UPPERCUT_HITSTUN_CANCEL_DELAY;
}

void Ninja::apply_forces() {
  // The usual limit would cut a release short; a pull is held by the caps in tick_hook instead.
  if (released_this_turn || pulling) {
    apply_forces_no_limit();
  } else {
    Fighter::apply_forces();
  }
}

void Ninja::apply_grav() {
  sim::StateInterface* previous = previous_state();
  sim::StateInterface* current = current_state();
  const sim::TimedState* timed = current_timed_state();
  // Gravity is withheld for the first ticks of the state that follows an air dash, up to and
  // including tick 7. A hurt state is excluded, so a hit ninja falls as usual.
  if (previous && previous->state_name == "AirDash" && current && !current->is_class("CharacterHurtState") &&
      timed && timed->timed_tick() <= AIR_DASH_FLOAT_TICKS) {
    return;
  }
  Fighter::apply_grav();
}

void Ninja::on_got_parried() {
  Fighter::on_got_parried();
  if (released_this_turn) hitlag_ticks += RELEASE_PARRIED_HITLAG;
}

std::uint32_t Ninja::state_hash() const {
  // Two matches that differ only in a field left out here hash alike, so a new field that affects
  // play must be added. Fixed values go in raw, which keeps their exact bits.
  engine::Array parts{static_cast<std::int64_t>(Fighter::state_hash()),
                      can_summon_kunai,
                      can_summon_kick,
                      bomb_thrown,
                      bomb_projectile,
                      momentum_stores,
                      stored_momentum_x.raw(),
                      stored_momentum_y.raw(),
                      stored_speed_1.raw(),
                      sticky_bombs_left,
                      quick_slash_start_pos_x,
                      quick_slash_start_pos_y,
                      quick_slash_move_dir_x.raw(),
                      quick_slash_move_dir_y.raw(),
                      grappling_hook_projectile,
                      pulling,
                      used_grappling_hook,
                      substituted_objects.duplicate(true),
                      skull_shaker_bleed_ticks,
                      released_this_turn,
                      will_release_momentum,
                      stackriken_out,
                      can_divekick_hop,
                      detach_delay,
                      cancel_opponent_hitstun_pending,
                      cancel_opponent_hitstun_countdown};
  return engine::value_hash(parts);
}

}  // namespace characters::stickman

/*
 * Runs one move of a fighter from setup to exit and decides when the fighter may act again. init()
 * resolves the tick settings, fills the category lists and connects the signals; after that each
 * use of the move goes through _enter_shared(), _tick_shared() and _exit_shared(), which wrap the
 * ObjectState versions. Entry clears the hit flags, _on_hit_something() sets them, and
 * can_interrupt() and enable_interrupt() read them later in the same move. Openings are not
 * applied here but emitted as signals, whose handlers pass them to the fighter. Much of the state
 * shared between moves sits on the Fighter, so exit has to put those flags back before the next
 * move relies on them.
 */
#include "sim/states/CharacterState.h"

#include <algorithm>

#include "engine/ClassInfo.h"
#include "engine/Log.h"
#include "engine/Utils.h"
#include "sim/fighter/Fighter.h"
#include "sim/hitbox/Hitbox.h"
#include "sim/object/HitboxType.h"
#include "sim/object/ObjectHitbox.h"
#include "sim/object/StateMachine.h"
#include "sim/projectile/BaseProjectile.h"

namespace sim {

namespace {

constexpr const char* LOG = "CharacterState";

bool contains(const std::vector<std::string>& list, std::string_view entry) {
  return std::find(list.begin(), list.end(), entry) != list.end();
}

// Returns before edit() when there is nothing to add, so a list that gains no entries is never
// opened for writing.
void append(engine::SharedVector<std::string>& shared, const std::vector<std::string>& more) {
  if (more.empty()) return;
  std::vector<std::string>& list = shared.edit();
  list.insert(list.end(), more.begin(), more.end());
}

// Gives -1, 0 or 1: for -5 it is 0 - 1 = -1.
std::int64_t sign_of(std::int64_t n) { return (n > 0) - (n < 0); }

}  // namespace

// ---- UsableRequirement ----

bool UsableRequirement::check(Fighter& fighter) const {
  // Both failure paths answer false whatever inverse says, so a misspelt method name makes the
  // move unusable instead of always usable.
  if (!fighter.has_method(method)) {
    engine::log_error(LOG, get_name() + ": the fighter has no operation \"" + method + "\"");
    return false;
  }
  engine::CallResult result = fighter.call(method, args);
  if (!result || !result->is_bool()) {
    engine::log_error(LOG, get_name() + ": \"" + method + "\" gave no flag" +
                               (result ? std::string() : ": " + result.error()));
    return false;
  }
  // Differs from inverse means met: an answer of true passes with inverse off and fails with
  // inverse on.
  return result->as_bool() != inverse;
}

// ---- Copy ----

CharacterState::CharacterState(const CharacterState& other)
    : ObjectState(other), CharacterStateFields(other) {}

void CharacterState::on_cloned() {
  ObjectState::on_cloned();
  got_hit_connection_ = engine::NO_CONNECTION;
  got_hit_source_ = nullptr;
  // A state cloned before init() gets its connections from its own init(); connecting here as well
  // would give the two state signals a second handler each.
  if (!initialized) return;
  // The copy has the original's children, so a state without requirements (most) has none to find;
  // the list copied from the original points at its children and is collected again only if it has some.
  if (!usable_requirement_nodes.empty()) collect_usable_requirements();
  connect_fighter_signals();
}

// ---- Queries ----

Fighter* CharacterState::fighter() const { return node_cast<Fighter>(host); }

std::vector<std::string> CharacterState::get_categories(std::string_view text) {
  return engine::Utils::split_lines(text);
}

std::string_view CharacterState::action_type_name(ActionType t) {
  switch (t) {
    case ActionType::Movement:
      return "Movement";
    case ActionType::Attack:
      return "Attack";
    case ActionType::Special:
      return "Special";
    case ActionType::Super:
      return "Super";
    case ActionType::Defense:
      return "Defense";
    case ActionType::Hurt:
      return "Hurt";
  }
  return "Movement";
}

std::string CharacterState::get_ui_category() const { return std::string(action_type_name(type)); }

// False without a host. Detect-only boxes do not count, but a hitbox whose node is not a Hitbox
// does, as its type cannot be read.
bool CharacterState::has_hitboxes() const {
  if (!host) return false;
  // Every hitbox is below the host, and so is this state: a walk up from a box that reaches the host
  // without passing this state is another state's, and need not go on to the root.
  auto ours = [this](const engine::Node& box) {
    for (const engine::Node* n = box.get_parent(); n && n != host; n = n->get_parent()) {
      if (n == this) return true;
    }
    return false;
  };
  return std::any_of(host->hitboxes.begin(), host->hitboxes.end(), [&ours](ObjectHitbox* hitbox) {
    if (!ours(hitbox->hitbox_node())) return false;
    const auto* box = node_cast<Hitbox>(&hitbox->hitbox_node());
    return !box || box->hitbox_type != HitboxType::Detect;
  });
}

// Without a fighter only a list holding ALL_STANCES passes, since there is no current stance to
// look up.
bool CharacterState::allowed_in_stance() const {
  const Fighter* f = fighter();
  return contains(allowed_stances, ALL_STANCES) || (f && contains(allowed_stances, f->stance));
}

// The conditions are independent and the first that fails decides. Ground, air and stance are not
// looked at here: is_usable_with_grounded_check() and allowed_in_stance() cover those.
bool CharacterState::is_usable() const {
  Fighter* f = fighter();
  if (!f) return false;
  const StateInterface* current = f->current_state();
  // Out of a whiff instant cancel only moves that own real hitboxes and permit it with their flag
  // stay usable.
  if (current && current->get_name() == WHIFF_INSTANT_CANCEL) {
    if (!has_hitboxes() || !usable_from_whiff_cancel_if_possible) return false;
  }
  const bool own_combo = f->combo_count > 0;
  // The combo exemption must match the one in spend_air_option_on_entry(). With no air movements
  // left and a combo count of 2, a move that ignores air use in combos still passes; at a combo
  // count of 0 it does not.
  if (uses_air_movement && !(ignore_air_option_use_in_combos && own_combo) && f->air_movements_left <= 0) {
    return false;
  }
  if (type == ActionType::Defense && f->penalty_ticks > 0) return false;
  if (combo_only && f->combo_count < 1) return false;
  if (neutral_only && f->combo_count >= 1) return false;
  for (const UsableRequirement* requirement : usable_requirement_nodes) {
    if (!requirement->check(*f)) return false;
  }
  return f->supers_available >= super_level_;
}

// The force flags stand in for the real ground check. A grounded fighter gets an aerial move only
// with force_aerial, and force_grounded rules it out even in the air. With both flags set, only
// moves of type Both remain.
bool CharacterState::is_usable_with_grounded_check(bool force_aerial, bool force_grounded) const {
  if (!is_usable()) return false;
  const bool grounded = host && host->is_grounded();
  switch (air_type) {
    case AirType::Aerial:
      return !force_grounded && (!grounded || force_aerial);
    case AirType::Grounded:
      return !force_aerial && (grounded || force_grounded);
    case AirType::Both:
      return true;
  }
  return true;
}

bool CharacterState::can_feint() const {
  const Fighter* f = fighter();
  if (!f || !can_feint_if_possible) return false;
  if (!has_hitboxes() && !force_feintable) return false;
  // A full super meter can stand in for a feint when the fighter has none left.
  return f->feints > 0 || f->get_total_super_meter() >= Fighter::MAX_SUPER_METER;
}

// ---- Init ----

void CharacterState::init() {
  // A negative iasa_at counts back from the end: with anim_length 30, -1 becomes 29. This must
  // come before the next line, so that a starting_iasa_at of -1 takes the resolved tick and not
  // the negative one.
  if (iasa_at < 0) iasa_at = anim_length + iasa_at;
  if (starting_iasa_at == -1) starting_iasa_at = iasa_at;
  connect_fighter_signals();
  build_category_lists();
  // Remembers the configured value, because a dynamic_iasa move switches the flag on while ticking
  // and _enter_shared() restores it from here.
  start_interruptible_on_opponent_turn = interruptible_on_opponent_turn;
  ObjectState::init();
}

void CharacterState::build_category_lists() {
  if (selectable) append(interrupt_from, get_categories(interrupt_from_string));
  append(interrupt_into, get_categories(interrupt_into_string));
  append(hit_cancel_into, get_categories(hit_cancel_into_string));
  append(hit_cancel_exceptions, get_categories(hit_cancel_exceptions_string));
  append(allowed_stances, get_categories(allowed_stances_string));
  append(interrupt_exceptions, get_categories(interrupt_exceptions_string));
  collect_usable_requirements();
  if (burst_cancellable) hit_cancel_into.emplace_back(OFFENSIVE_BURST);
  if (instant_cancellable) hit_cancel_into.emplace_back(INSTANT_CANCEL);
  // These are added whatever the move's texts say, so every initialised move may be hit-cancelled
  // into them unless a reader applies the exceptions list.
  for (std::string_view always : {GROUNDED_DEFENSE, AERIAL_DEFENSE, GROUNDED_GRAB, AERIAL_GRAB, WAIT, FALL}) {
    hit_cancel_into.emplace_back(always);
  }
  if (title.empty()) title = get_name();
  // A hurt state that is not burstable adds nothing here, and neither does a state of type None.
  switch (busy_interrupt_type) {
    case BusyInterrupt::Normal:
      busy_interrupt_into.emplace_back(BUSY_NORMAL);
      break;
    case BusyInterrupt::Hurt:
      if (burstable) busy_interrupt_into.emplace_back(BUSY_HURT);
      break;
    case BusyInterrupt::None:
      break;
  }
}

void CharacterState::collect_usable_requirements() {
  usable_requirement_nodes.clear();
  for (engine::Node* child : get_children()) {
    if (auto* requirement = dynamic_cast<UsableRequirement*>(child))
      usable_requirement_nodes.push_back(requirement);
  }
}

void CharacterState::connect_fighter_signals() {
  // The fighter is read at emit time, so a clone's connections reach the clone's fighter.
  state_interruptable.connect([this] {
    if (Fighter* f = fighter()) f->on_state_interruptable(*this);
  });
  state_hit_cancellable.connect([this](bool projectile) {
    if (Fighter* f = fighter()) f->on_state_hit_cancellable(projectile, *this);
  });
  // The machine points a clone's states at their host only after their own on_cloned, so the host is
  // found here the way the machine finds it.
  BaseObj* source = host;
  if (!source) {
    if (const StateMachine* m = machine()) {
      engine::Node* node = m->host_node_path.empty() ? nullptr : m->get_node(m->host_node_path);
      source = node_cast<BaseObj>(node ? node : m->get_parent());
    }
  }
  // Connects only when the source is new and drops the old connection first, so repeated calls do
  // not make one hit run on_got_hit() twice.
  if (source && source != got_hit_source_) {
    if (got_hit_source_) got_hit_source_->got_hit.disconnect(got_hit_connection_);
    got_hit_connection_ = source->got_hit.connect([this] { on_got_hit(); });
    got_hit_source_ = source;
  }
}

// ---- Entering ----

StateResult CharacterState::_enter_shared() {
  Fighter* f = fighter();
  // Has to precede the base entry, so that anything run there already sees the reversal cancelled.
  if (f && force_same_direction_as_previous_state) f->reverse_state = false;
  StateResult result = ObjectState::_enter_shared();
  if (!f) return result;
  if (!is_new_parry()) f->block_used_air_movement = false;
  started_during_combo = false;
  if (dynamic_iasa) interruptible_on_opponent_turn = start_interruptible_on_opponent_turn;
  hit_yet = false;
  land_cancelled = false;
  hit_anything = false;
  hit_fighter = false;
  hit_hit_cancellable_projectile = false;
  character_state_was_blocked = false;
  // Taken before update_grounded(), while started_in_air is worked out after it and after the
  // stance change, so the two can disagree for the same entry.
  entered_in_air = !f->is_grounded();
  started_in_air = false;
  f->update_grounded();
  if (!change_stance_to.empty()) f->change_stance_to(change_stance_to);
  refresh_started_in_air();
  spend_air_option_on_entry();
  whiff_bookkeeping_on_entry();
  return result;
}

// Only ever sets the flag; entry alone clears it. As it also runs each tick, a move that begins on
// the ground and rises later counts as started in air from then on, which land cancelling needs.
void CharacterState::refresh_started_in_air() {
  if ((host && !host->is_grounded()) || air_type == AirType::Aerial) started_in_air = true;
}

void CharacterState::spend_air_option_on_entry() {
  Fighter* f = fighter();
  if (!f || !uses_air_movement) return;
  if (ignore_air_option_use_in_combos && f->combo_count > 0) return;
  // With infinite resources or gravity off the move is free, though is_usable() still asks for an
  // air movement left.
  if (f->infinite_resources || !f->gravity_enabled) return;
  --f->air_movements_left;
}

void CharacterState::whiff_bookkeeping_on_entry() {
  Fighter* f = fighter();
  if (!f || !has_hitboxes()) return;
  const std::int64_t moving = sign_of(f->last_vel.x.raw());
  // Applies when the fighter was still or moving towards the opponent: a leftward last velocity
  // gives -1, which matches an opponent direction of -1. Hurt states with hitboxes get this too,
  // but stop before the meter gain below.
  if (moving == 0 || moving == f->get_opponent_dir()) f->add_penalty(-8);
  if (is_hurt_state || f->gained_whiff_meter) return;
  // The flag lives on the fighter, so further moves gain no whiff meter while it stays set.
  f->gained_whiff_meter = true;
  f->gain_super_meter((Fixed::from_int(WHIFF_SUPER_GAIN) * whiff_meter_gain_multiplier).to_int_round());
}

// ---- Ticking ----

void CharacterState::start_of_move_step() {
  Fighter* f = fighter();
  if (!f) return;
  initiative_startup_reduction = false;
  feinting = f->feinting;
  if (f->initiative) {
    if (initiative_effect_flag) {
      if (f->initiative_effect_flag && !initiative_effect.empty()) spawn_particle_relative(initiative_effect);
      // Cleared even when no effect was spawned, so a later move cannot show it for the same
      // initiative.
      f->initiative_effect_flag = false;
      if (initiative_startup_reduction_amount > 0) initiative_startup_reduction = true;
    }
    f->on_state_initiative_start();
  }
  f->moved_forward = false;
  if (release_opponent_on_startup) f->release_opponent();
  if (!is_hurt_state && reversible && !force_same_direction_as_previous_state) {
    if (f->reverse_state) {
      const std::int64_t facing = f->get_facing_int();
      // Flips the current facing rather than aiming at the opponent: facing 1 becomes -1. With an
      // opponent direction of 0 there is no side to reverse from and the facing stays. The data is
      // then updated to match.
      f->set_facing(f->get_opponent_dir() == 0 ? facing : -facing);
      f->update_data();
    }
  } else {
    f->reverse_state = false;
  }
  f->moved_backward = false;
}

StateResult CharacterState::_tick_shared() {
  Fighter* f = fighter();
  if (!f) return ObjectState::_tick_shared();
  if (current_tick == 0) start_of_move_step();
  // Skips startup once: an amount of 3 at counter 0 makes the base tick below begin at 3. Clearing
  // the flag keeps later ticks from skipping again.
  if (initiative_startup_reduction) {
    current_tick += initiative_startup_reduction_amount;
    initiative_startup_reduction = false;
  }
  refresh_started_in_air();
  StateResult result = ObjectState::_tick_shared();
  if (f->combo_count > 0 && hit_yet) started_during_combo = true;
  // A state change asked for by the base tick wins; land cancel, interrupt and collision changes
  // are skipped for that tick.
  if (result) return result;
  // The comparison is strict: with min_land_cancel_frame 4 the first possible tick is 5. Queuing
  // the change does not end the tick, so the interrupt check below still runs.
  if (land_cancel && can_land_cancel() && f->is_grounded() && started_in_air &&
      current_tick > min_land_cancel_frame && f->get_vel().y >= Fixed::zero()) {
    queue_state_change(land_cancel_state,
                       landing_recovery < 0 ? engine::Variant() : engine::Variant(landing_recovery));
    _on_land_cancel();
  }
  if (current_tick <= anim_length && !endless && can_interrupt() && !interrupt_into.empty()) {
    enable_interrupt();
    if (dynamic_iasa) interruptible_on_opponent_turn = true;
  }
  if (current_tick == no_collision_start_frame) f->colliding_with_opponent = false;
  if (current_tick == no_collision_end_frame) f->colliding_with_opponent = true;
  return std::nullopt;
}

StateResult CharacterState::_tick_after() {
  if (Fighter* f = fighter()) f->set_lowest_tick(current_real_tick);
  return std::nullopt;
}

// ---- Interrupts ----

bool CharacterState::can_interrupt() const {
  const std::int64_t n = current_tick;
  if (n == iasa_at) return true;
  if (std::find(interrupt_frames.begin(), interrupt_frames.end(), n) != interrupt_frames.end()) return true;
  if (n == anim_length - 1) return true;
  if (n == iasa_on_hit && (hit_fighter || hit_hit_cancellable_projectile)) return true;
  return n == iasa_on_hit && character_state_was_blocked && iasa_on_hit_on_block;
}

void CharacterState::enable_interrupt(bool check_opponent) {
  const Fighter* f = fighter();
  const Fighter* other = f ? f->opponent() : nullptr;
  auto* opponent_state = other ? node_cast<CharacterState>(other->current_state()) : nullptr;
  // The opponent's move beats this backdash, so nothing opens and no fallback is queued.
  if (backdash_iasa && opponent_state && opponent_state->beats_backdash) return;
  if (check_opponent && beats_backdash && opponent_state && opponent_state->beats_backdash) {
    // When both moves beat backdashes the opponent is opened as well. Passing false stops its call
    // from coming back here, which would otherwise recurse without end.
    opponent_state->enable_interrupt(false);
    if (!allow_framecheat) queue_state_change(fallback_state);
  }
  if (beats_backdash && opponent_state && opponent_state->backdash_iasa) {
    if (!opponent_state->allow_framecheat) opponent_state->queue_state_change(opponent_state->fallback_state);
    if (!allow_framecheat) queue_state_change(fallback_state);
  }
  // A fallback queued here or above does not hold back the signal; the interrupt is still
  // announced.
  if (hit_fighter && !allow_framecheat) queue_state_change(fallback_state);
  state_interruptable.emit();
}

// ---- Hits and hit cancels ----

void CharacterState::_on_hit_something(BaseObj& obj, ObjectHitbox& hitbox) {
  Fighter* f = fighter();
  if (!f) return;
  const bool is_fighter = node_cast<Fighter>(&obj) != nullptr;
  // Only the first contact with the opponent in an entry is stacked in the combo, so a multi-hit
  // move counts once.
  if (!hit_yet && &obj == f->opponent()) {
    hit_yet = true;
    f->stack_move_in_combo(get_name());
    if (f->combo_count > 0) started_during_combo = true;
  }
  if (count_projectile_hits && !is_fighter) hit_anything = true;
  if (is_fighter) {
    hit_anything = true;
    hit_fighter = true;
    // The penalty change is made once however many hits land; _exit_shared() clears the flag for
    // the next move.
    if (!f->melee_attack_combo_scaling_applied) {
      f->melee_attack_combo_scaling_applied = true;
      f->add_penalty(-25);
    }
  } else if (const auto* projectile = node_cast<BaseProjectile>(&obj);
             projectile && projectile->hit_cancel_on_hit) {
    hit_hit_cancellable_projectile = true;
  }
  // The hit flags are set before this, and the hit cancel is tried after it, so the base handling
  // is done before the fighter hears of a cancel.
  ObjectState::_on_hit_something(obj, hitbox);
  try_hit_cancel(obj, hitbox);
}

bool CharacterState::_can_hit_cancel(BaseObj& obj, ObjectHitbox& hitbox) const {
  const Fighter* f = fighter();
  if (!f) return false;
  const auto* box = node_cast<Hitbox>(&hitbox.hitbox_node());
  if (box && !box->cancellable) return false;
  if (&obj == f->opponent() && f->opponent()->has_armor()) return false;
  if (hitbox.hitbox_is_throw()) return false;
  if (!can_hit_cancel()) return false;
  // A hitbox that names a followup_state gives no cancel on a fighter. Anything that is neither a
  // fighter nor a projectile never allows one.
  if (node_cast<Fighter>(&obj)) return !box || box->followup_state.empty();
  const auto* projectile = node_cast<BaseProjectile>(&obj);
  return projectile && projectile->can_hit_cancel(*f);
}

void CharacterState::try_hit_cancel(BaseObj& obj, ObjectHitbox& hitbox) {
  if (!_can_hit_cancel(obj, hitbox)) return;
  const bool projectile = node_cast<Fighter>(&obj) == nullptr;
  enable_hit_cancel(projectile);
  Fighter* f = fighter();
  if (projectile && f) {
    // Hands the fighter's own hitlag to the global one. The order matters: zeroing first would
    // pass on 0 ticks.
    f->global_hitlag(Fixed::from_int(f->hitlag_ticks), true);
    f->hitlag_ticks = 0;
  }
}

void CharacterState::enable_hit_cancel(bool projectile) { state_hit_cancellable.emit(projectile); }

// ---- Leaving ----

void CharacterState::_exit_shared() {
  beats_backdash = false;
  Fighter* f = fighter();
  // The fighter's feint ends only if this move has end_feint; otherwise it carries on into the
  // next state, while this state's own flag is cleared in either case.
  if (f && feinting && end_feint) {
    f->update_facing();
    f->feinting = false;
  }
  feinting = false;
  if (f) f->melee_attack_combo_scaling_applied = false;
  ObjectState::_exit_shared();
  if (!f) return;
  if (update_facing_on_exit) {
    f->update_facing();
  } else {
    f->reverse_state = false;
    f->set_facing(f->get_facing_int());
  }
  // Switches off only active boxes below this state; those of other states on the same fighter are
  // left alone.
  for (ObjectHitbox* hitbox : f->hitboxes) {
    if (hitbox->hitbox_is_active() && is_ancestor_of(hitbox->hitbox_node())) hitbox->hitbox_deactivate();
  }
  if (release_opponent_on_exit) f->release_opponent();
  f->got_parried = false;
  f->got_blocked = false;
  f->state_interruptable = false;
  f->projectile_hit_cancelling = false;
  f->has_hyper_armor = false;
  f->has_projectile_armor_flag = false;
  f->state_hit_cancellable = false;
  f->clipping_wall = false;
  // Restores collision for a move left before its no_collision_end_frame, which would otherwise
  // stay passable.
  f->colliding_with_opponent = true;
  // Emitted after the resets, so listeners see the fighter with its per-move flags already
  // cleared.
  state_ended.emit();
  f->view.z_index = 0;
}

}  // namespace sim

// The turn step and the fighter's own tick: how a chosen action is taken, consumed, recorded or
// played back and entered, how "Continue" becomes a concrete state, and the bookkeeping of advantage,
// initiative and the movement marks that move states read.

#include <algorithm>

#include "engine/Log.h"
#include "sim/fighter/Fighter.h"
#include "sim/fighter/FighterActionCheck.h"
#include "sim/fighter/FighterBraceState.h"
#include "sim/fighter/FighterHooks.h"
#include "sim/fighter/FighterMoveState.h"
#include "sim/fighter/FighterParryState.h"
#include "sim/object/MatchContext.h"
#include "sim/object/ReplayFramesCopy.h"
#include "sim/object/StateMachine.h"
#include "sim/state/ObjectState.h"

namespace sim {

namespace {

constexpr std::string_view LOG = "Fighter";
constexpr const char* FEINT_EFFECT = "res://fx/FeintEffect";
constexpr const char* LANDING_EFFECT = "res://fx/LandingParticle";

// "Forfeit" is no word here: it enters the fighter's forfeit move when it has one.
bool is_action_word(std::string_view action) {
  return action == ACTION_CONTINUE || action == ACTION_CONTINUE_AUTO || action == ACTION_UNDO;
}

// False as well when the state is no move, so the callers need no separate test for that.
bool interruptible_on_opponent_turn(StateInterface* state) {
  const FighterMoveState* move = move_of(state);
  return move && move->move_interruptible_on_opponent_turn();
}

FighterParryState* parry_of(StateInterface* state) {
  FighterMoveState* move = move_of(state);
  return move ? move->move_parry() : nullptr;
}

// Wider than is_new_parry_state: a move that carries a parry counts whether or not that parry is
// grounded.
bool is_parry_state(StateInterface* state) { return parry_of(state); }
// The block the players choose: the parry state that takes a timing and a height.
bool is_new_parry_state(StateInterface* state) {
  const FighterParryState* parry = parry_of(state);
  return parry && parry->parry_is_grounded();
}

// The cancel still counts one state later, as long as fighter_state_has_hitboxes() holds for the
// state that followed it. A cancel that led into something without hitboxes no longer counts.
bool in_whiff_instant_cancel(const Fighter& fighter) {
  const StateInterface* state = fighter.current_state();
  if (state && state->get_name() == FighterMoveState::WHIFF_INSTANT_CANCEL) return true;
  const StateInterface* previous = fighter.previous_state();
  return previous && previous->get_name() == FighterMoveState::WHIFF_INSTANT_CANCEL &&
         fighter.fighter_state_has_hitboxes();
}

// The -1 for a state that is no ObjectState is also the "unset" value of set_lowest_tick, which
// lets the next tick given replace it.
std::int64_t real_tick_of(const StateInterface* state) {
  const auto* timed = node_cast<ObjectState>(state);
  return timed ? timed->current_real_tick : -1;
}

// An axis that is missing or not a whole number counts as 0.
std::int64_t whole_or_zero(const engine::Variant& v) { return v.is_int() ? v.as_int() : 0; }

// Either fighter's input restarts the count for both, so the two counters start again from the
// same moment.
void reset_turn_frames(Fighter& fighter) {
  fighter.turn_frames = 0;
  if (Fighter* other = fighter.opponent()) other->turn_frames = 0;
}

}  // namespace

// ---- Taking an action ----

ActionCheck Fighter::on_action_selected(const std::string& action, const engine::Variant& data,
                                        const engine::Variant& extra, ActionSource source) {
  // The check comes before the first write, so a refused action leaves the queue, the turn flags
  // and the listeners untouched.
  ActionCheck check = check_action(*this, action, data, extra, source);
  if (!check) {
    engine::log_warning(LOG, obj_name + " refused an action: " + check.reason);
    return check;
  }
  queued_action = action;
  // Deep copies: what the caller later does to its own data must not reach the queue, which is
  // read only at the next turn step.
  queued_data = data.duplicate(true);
  queued_extra = extra.duplicate(true);
  // The turn is spent by choosing, not by entering the state, so both flags fall here already.
  state_interruptable = false;
  state_hit_cancellable = false;
  style_aura_manual_action_pending = true;
  view.you_label_visible = false;
  if (action == ACTION_UNDO) undo.emit();
  std::string reported = action;
  // Only the report changes to a forfeit when the move is not usable; queued_action keeps the
  // chosen name. Action words skip the lookup because they name no state.
  if (const FighterMoveState* move = is_action_word(action) ? nullptr : move_of(get_state(action))) {
    if (!move->move_is_usable()) reported = std::string(ACTION_FORFEIT);
  }
  action_selected.emit(engine::Variant(reported), data, extra);
  if (FighterHooks* surface = fighter_hooks())
    surface->action_selected(engine::Variant(reported), data, extra);
  return check;
}

// Nil covers every way of having no input: no playback, no frames, no record at this tick, or a
// record that fails the check. The caller then goes on as for a tick without a record.
engine::Variant Fighter::get_playback_input() const {
  if (!services || !services->playback()) return {};
  const engine::Dictionary* frames = get_frames();
  if (!frames) return {};
  const engine::Variant* record = frames->find(current_tick);
  if (!record || record->is_nil()) return {};
  // A record is checked like a live action, but under the Replay source, and a bad one is logged
  // and skipped instead of stopping the playback.
  if (ActionCheck check = check_action_record(*this, *record, ActionSource::Replay); !check) {
    engine::log_warning(LOG, obj_name + " skips the replay record of tick " + std::to_string(current_tick) +
                                 ": " + check.reason);
    return {};
  }
  return record->duplicate(true);
}

void Fighter::process_extra(const engine::Variant& extra) {
  if (!extra.is_dictionary()) return;
  const engine::Dictionary& options = extra.as_dictionary();
  // Without a "DI" entry the steering and the nudge keep their earlier values.
  if (const engine::Variant* di = options.find("DI"); di && di->is_dictionary()) {
    const std::int64_t x = whole_or_zero(di->as_dictionary().get("x"));
    const std::int64_t y = whole_or_zero(di->as_dictionary().get("y"));
    if (di_enabled) {
      current_di = {Fixed::from_int(x), Fixed::from_int(y)};
      const Fixed distance = Fixed::from_int(NUDGE_DISTANCE);
      const Fixed hundred = Fixed::from_int(100);
      // The axes are percentages of the full nudge: x = 50 gives 50 / 100 * NUDGE_DISTANCE, half
      // the distance, and x = -100 the whole distance the other way.
      current_nudge = {Fixed::from_int(x) / hundred * distance, Fixed::from_int(y) / hundred * distance};
    } else {
      current_di = {};
    }
  }
  // A missing "reverse" keeps the last choice, unlike "feint" below, where missing means no.
  // ghost_reverse is only raised here; a later "reverse" of false does not lower it.
  if (const engine::Variant* reverse = options.find("reverse"); reverse && reverse->is_bool()) {
    reverse_state = reverse->as_bool();
    if (reverse_state) ghost_reverse = true;
  }
  const engine::Variant* feint = options.find("feint");
  feinting = feint && feint->is_bool() && feint->as_bool();
  if (feinting && !infinite_resources) consume_feint();
}

// ---- The turn step ----

void Fighter::tick_before() {
  if (FighterHooks* surface = fighter_hooks()) surface->tick_before();
  // A side forfeits once.
  if (queued_action == ACTION_FORFEIT && forfeit_flag) queued_action = std::string(ACTION_CONTINUE);
  // Before close_last_turn, so its closing steps and update_grounded already see the neutral
  // state.
  if (clashing) leave_clash();
  close_last_turn();

  if (services && services->playback()) {
    take_playback_input();
  } else if (!queued_action.empty() && !take_live_input()) {
    return;  // an undo: nothing more happens in this turn step
  }

  // Must run before take_queued_extra: it saves last_input and feinting as last turn's values, and
  // process_extra is about to overwrite both.
  mark_turn_start();
  // Comes after recording, so the replay holds the queued choice and not the buffered one, and
  // before the extras are read, so that the buffered extras are the ones processed.
  if (use_buffer_flag) take_buffered_input();
  const bool pressed_feint = take_queued_extra();
  if (!queued_action.empty()) run_queued_action(pressed_feint);
  // Runs without a queued action too, so was_my_turn falls and lowest_tick is refreshed in every
  // turn step but an undo's.
  clear_queued_action();
}

// The clash response: both fighters got a turn and start it from a neutral state.
void Fighter::leave_clash() {
  change_state(is_grounded() ? "Wait" : "Fall");
  clashing = false;
}

void Fighter::close_last_turn() {
  turn_end_effects();
  dummy_interruptable = false;
  clean_parried_hitboxes();
  busy_interrupt = false;
  update_grounded();
}

// A record at this tick replaces whatever was queued; nothing is counted or recorded.
void Fighter::take_playback_input() {
  const engine::Variant record = get_playback_input();
  // Without a record the queue stays as it was, and so do the turn flags.
  if (!record.is_dictionary()) return;
  const engine::Dictionary& fields = record.as_dictionary();
  queued_action = fields.get("action").as_string();
  queued_data = fields.get("data");
  queued_extra = fields.get("extra");
  style_aura_manual_action_pending = true;
  // The live player's choice cleared the turn flags (on_action_selected); a record must too, or a
  // held move stays interruptable and the playback ticks apart from the match it replays.
  state_interruptable = false;
  state_hit_cancellable = false;
  if (queued_action == ACTION_FORFEIT) {
    forfeit_flag = true;
    // No null test on services: tick_before calls this only after finding services and playback.
    services->forfeit(id);
  }
}

// Counts and records the queued action. False for an undo, which is only cleared: the match rebuilds
// the game from the replay frames.
bool Fighter::take_live_input() {
  // Counted before the action is looked at, so undos and a ghost's actions count too.
  ++actions;
  if (queued_action == ACTION_UNDO) {
    queued_action.clear();
    queued_data = {};
    return false;
  }
  if (queued_action == ACTION_FORFEIT) {
    forfeit_flag = true;
    // The match gives up for this side at the tick its replay will, so both end alike.
    if (services && !is_ghost) services->forfeit(id);
  }
  // A ghost plays the same step but must leave the match's replay frames alone.
  if (!is_ghost) record_queued_action();
  return true;
}

void Fighter::record_queued_action() {
  if (!match()) return;
  // The key is this fighter's own current_tick, which stands still in hitlag and blockstun;
  // get_playback_input looks records up by the same clock. The deep copies keep later changes to
  // the queue out of the record.
  own_side_actions(match()->replay_frames, static_cast<int>(id))
      .set(current_tick, engine::Dictionary{{"action", queued_action},
                                            {"data", queued_data.duplicate(true)},
                                            {"extra", queued_extra.duplicate(true)}});
}

void Fighter::mark_turn_start() {
  // A deep copy only when the input changed: the copy is no one else's, so an equal one can stay.
  if (previous_input != last_input) previous_input = last_input.duplicate(true);
  feinted_last = feinting;
  blocked_last_turn = false;
}

// Replays a move's buffered input in place of what was queued.
void Fighter::take_buffered_input() {
  // Each part of the buffer is optional, and a missing one leaves the queued value in place. The
  // buffer is emptied at the end, so it is played once.
  if (const engine::Variant* action = buffered_input.find("action"); action && action->is_string()) {
    queued_action = action->as_string();
  }
  if (const engine::Variant* data = buffered_input.find("data")) queued_data = data->duplicate(true);
  if (const engine::Variant* extra = buffered_input.find("extra")) queued_extra = extra->duplicate(true);
  use_buffer_flag = false;
  used_buffer = true;
  buffered_input = engine::Dictionary();
}

// The turn options; true when they pressed a feint (the pressed-feint mark).
bool Fighter::take_queued_extra() {
  // Without options, feinting is not touched and may still be true from an earlier turn. The
  // result says whether it was pressed now, which is why callers must not read feinting for that.
  if (!queued_extra.is_dictionary() || queued_extra.as_dictionary().empty()) return false;
  reset_turn_frames(*this);
  last_input.set("extra", queued_extra.duplicate(true));
  process_extra(queued_extra);
  return feinting;
}

// Also for an action that names no state: it counts as a turn, and enters nothing.
void Fighter::run_queued_action(bool pressed_feint) {
  begin_queued_action();
  // Has to come before the is_action_word test below: once a rule has put a state name in
  // queued_action, that state is entered like a chosen one. If no rule applies, the word stays and
  // the current state runs on. ACTION_CONTINUE_AUTO is not resolved and enters nothing.
  if (queued_action == ACTION_CONTINUE) resolve_hold();
  if (FighterMoveState* move = move_of(current_state());
      move && move->move_interruptible_on_opponent_turn()) {
    // Told to the move still running, before enter_queued_state replaces it.
    move->move_opponent_turn_interrupt();
  }
  if (!is_action_word(queued_action) && get_state(queued_action)) enter_queued_state(pressed_feint);
  // The current state is fetched again because it may have just changed; the mark belongs to the
  // state the turn ends up in.
  if (FighterMoveState* move = move_of(current_state())) move->move_set_feinted_last(feinted_last);
}

void Fighter::begin_queued_action() {
  last_block_advantage = 0;
  has_block_advantage = false;
  process_action(queued_action);
  reset_turn_frames(*this);
  turn_start_effects();
  counterhit_this_turn = false;
  guard_broken_this_turn = false;
  gained_whiff_meter = false;
  if (FighterMoveState* move = move_of(current_state()); move && move->move_brace())
    move->move_brace()->brace_set_bracing(false);
  if (brace_effect_applied_yet) {
    brace_effect_applied_yet = false;
    braced_attack = false;
  }
  // Written before resolve_hold, so last_input keeps "Continue" itself and not the state it turns
  // into.
  last_input.set("action", queued_action);
  last_input.set("data", queued_data.duplicate(true));
  // Cleared for each action; resolve_hold raises it again when a hold follows a feint.
  feint_parriable = false;
}

// "Continue" becomes a concrete state: the first rule that applies decides.
void Fighter::resolve_hold() {
  // The state, its name and whether it is interruptible on the opponent's turn are read before
  // process_continue runs, so the lines after it still speak of the state the hold began in.
  StateInterface* state = current_state();
  FighterMoveState* move = move_of(state);
  const bool on_opponent_turn = interruptible_on_opponent_turn(state);
  const std::string name = state ? state->get_name() : std::string();
  const engine::Variant* forced = HOLD_FORCE_STATES.find(name);
  const bool restarts = std::find(HOLD_RESTARTS.begin(), HOLD_RESTARTS.end(), name) != HOLD_RESTARTS.end();
  if (process_continue()) {
    // The character decided.
  } else if (move && on_opponent_turn && !move->move_hold_restart().empty()) {
    // A move's own restart target wins over the general lists below, and it gets a copy of the
    // running move's data, so it starts with the same parameters.
    queued_action = move->move_hold_restart();
    queued_data = move->move_node().data.duplicate(true);
  } else if (state && on_opponent_turn && restarts) {
    // Queues the state's own name, so holding starts it afresh with the same data instead of
    // letting it run out.
    queued_action = name;
    queued_data = state->data.duplicate(true);
  } else if (on_opponent_turn && forced && forced->is_string()) {
    queued_action = forced->as_string();
  } else if (move && !feinting && move->move_next_state_on_hold() &&
             (was_my_turn || (on_opponent_turn && move->move_next_state_on_hold_on_opponent_turn()) ||
              (move->move_hit_fighter() && combo_count == 0))) {
    queued_action = move->move_node().fallback_state;
  }
  // A feint followed by a hold can be parried.
  if (feinted_last) feint_parriable = true;
  // Goes to the move that was held, even when a rule above has queued another state to follow it.
  if (move && !on_opponent_turn) move->move_on_continue();
}

void Fighter::enter_queued_state(bool pressed_feint) {
  if (feinted_last) {
    const engine::Vector2i center = get_hurtbox_center();
    spawn_particle_effect(FEINT_EFFECT, {Fixed::from_int(center.x), Fixed::from_int(center.y)});
  }
  change_state(queued_action, queued_data);
  StateInterface* entered = current_state();
  // Hitlag left over is dropped on entering the new state, except once after a blocked turn:
  // last_turn_block saves it and is then used up. This must precede the block advantage below,
  // which would otherwise be wiped with it.
  if (!is_in_hurt_state(false)) {
    if (!last_turn_block) hitlag_ticks = 0;
    last_turn_block = false;
  }
  if (!is_parry_state(entered) && blocked_hitbox_plus_frames > 0) {
    // Block advantage is paid as hitlag.
    hitlag_ticks += blocked_hitbox_plus_frames;
    blocked_hitbox_plus_frames = 0;
  }
  if (pressed_feint) {
    // Set after change_state, so the pressed feint holds whatever entering the state did to the
    // mark.
    feinting = true;
    if (FighterMoveState* move = move_of(entered)) move->move_set_feinting(true);
  }
}

void Fighter::clear_queued_action() {
  queued_action.clear();
  queued_data = {};
  queued_extra = {};
  was_my_turn = false;
  // How far the state now running has come, for get_advantage to compare with the opponent's
  // value.
  lowest_tick = real_tick_of(current_state());
}

// ---- The fighter's tick ----

void Fighter::tick() {
  if (hooks) hooks->pre_tick();
  if (is_ghost && !is_grounded()) ghost_was_in_air = true;

  // Exactly one branch runs per tick, hitlag first. With 2 ticks of hitlag and 3 of blockstun, the
  // state next moves on the sixth tick, unless more is added. Only the last branch advances the
  // state, current_tick and game_tick; blockstun does not raise turn_frames either.
  if (hitlag_ticks > 0) {
    // One nudge per permission: can_nudge falls on the first tick of hitlag, whether or not it was
    // used.
    if (can_nudge) tick_nudge();
    can_nudge = false;
    --hitlag_ticks;
    // A cancel earned by a hit opens only as the last tick of hitlag is spent, when the counter
    // goes from 1 to 0.
    if (hitlag_ticks == 0 && (state_hit_cancellable || projectile_hit_cancelling)) {
      state_interruptable = true;
      can_nudge = false;
    }
    ++turn_frames;
  } else if (blockstun_ticks > 0) {
    --blockstun_ticks;
  } else {
    ++turn_frames;
    if (projectile_hit_cancelling) {
      state_interruptable = true;
      can_nudge = false;
    }
    projectile_hit_cancelling = false;
    if (parried) {
      parried = false;
      // The parry may already have been left when the mark is handled, so the previous state's
      // window is ended too. This comes before state_tick, so the state does not tick with the
      // window still open.
      for (StateInterface* state : {current_state(), previous_state()}) {
        if (FighterParryState* parry = parry_of(state)) parry->parry_end_window();
      }
    }
    state_tick();
    if (in_blockstring && !is_new_parry_state(current_state())) in_blockstring = false;
    // Tested after state_tick, so a cancel mark set during that call opens the turn in the same
    // tick.
    if (state_hit_cancellable) {
      state_interruptable = true;
      can_nudge = false;
    }
    // Fetched after state_tick, which may have changed the state.
    StateInterface* state = current_state();
    const FighterMoveState* move = move_of(state);
    // A state that is no move is pushed back as well; only a ThrowState or a move that declines is
    // exempt.
    if (!(state && state->is_class("ThrowState")) && (!move || move->move_applies_pushback())) {
      chara.apply_pushback(get_opponent_dir());
    }
    if (is_grounded()) {
      used_air_dodge = false;
      refresh_air_movements();
    }
    ++current_tick;
    ++game_tick;
    const Fighter* other = opponent();
    if (!is_in_hurt_state(false) && !(other && other->is_in_hurt_state(false))) {
      gain_forward_movement_meter(move ? move->move_forward_meter_gain_multiplier() : Fixed::one());
    }
  }

  // From here on the code runs in every tick, also in hitlag and blockstun, so the immunity timers
  // below keep counting while the state is frozen.
  if (state_interruptable) update_grounded();
  if (hit_during_armor) {
    hit_during_armor = false;
    has_hyper_armor = false;
  }
  // Measured on current_tick, so frozen ticks do not use up the window.
  if (current_tick - last_parry_tick >= AUTO_PARRY_TICKS) parried_last_state = false;
  if (wakeup_throw_immunity_ticks > 0) --wakeup_throw_immunity_ticks;
  if (sadness_immunity_ticks > 0) --sadness_immunity_ticks;
  gain_burst_meter();
  update_data();
  if (const FighterMoveState* move = move_of(current_state())) {
    // Only buffered here; on_state_changed publishes the marks, so a movement counts for the state
    // that follows it and not while it is still running.
    if (move->move_beats_backdash()) buffer_moved_forward = true;
    if (move->move_backdash_iasa()) buffer_moved_backward = true;
  }
  any_available_actions = true;
  can_update_sprite = true;
  // Taken before the wall test and last_aerial_vel, which both read this tick's value.
  last_vel = get_vel();
  const Fighter* other = opponent();
  if (!is_in_hurt_state() && !(other && other->is_in_hurt_state()) && combo_count <= 0 && !in_sadness()) {
    passive_sadness_gain();
  }
  if (in_sadness()) tick_sadness();
  const BoxAabb box = get_collision_box();
  // Reaching the wall is not enough: a box at the left edge counts only while moving left.
  // Standing still against it is no touch.
  touching_wall = (box.x1 <= -stage_width && last_vel.x < Fixed::zero()) ||
                  (box.x2 >= stage_width && last_vel.x > Fixed::zero());
  if (!is_grounded()) last_aerial_vel = last_vel;
  // The mark lasts only from one parry state to the next; a single state of another kind, before
  // or now, drops it.
  if (!(is_parry_state(previous_state()) && is_parry_state(current_state()))) parried_last_state = false;
  used_buffer = false;
  tick_forfeit();
  if (buffered_global_hitlag > 0) {
    global_hitlag(Fixed::from_int(buffered_global_hitlag));
    buffered_global_hitlag = 0;
  }
  tick_super_meter_grace();
  if (services && services->playback()) {
    const engine::Variant message = services->recorded_emote(id, current_tick);
    if (message.is_string()) emote(message.as_string());
  }
  if (hooks) hooks->post_tick();
}

// ---- Interrupts and state starts ----

void Fighter::on_state_interruptable(StateInterface& /*state*/) {
  // A dummy's opening is kept apart from state_interruptable, so it never counts as having a turn
  // here. The prorated steering is armed in both cases.
  if (dummy) {
    dummy_interruptable = true;
  } else {
    state_interruptable = true;
    was_my_turn = true;
  }
  _arm_prorated_di();
}

void Fighter::on_state_hit_cancellable(bool projectile, StateInterface& /*state*/) {
  if (!dummy) {
    state_hit_cancellable = true;
    if (projectile) projectile_hit_cancelling = true;
  }
  _arm_prorated_di();
}

void Fighter::on_state_started(StateInterface& state) {
  BaseObj::on_state_started(state);
  if (const FighterMoveState* move = move_of(&state);
      move && move->move_has_hitboxes() && !state.is_class("Grab")) {
    style_aura_melee_attack_started_tick = current_tick;
  }
  // The pending mark is handed to the first state that starts after an action. A state that
  // follows by itself finds it already false and so does not count as manual.
  style_aura_in_manual_state = style_aura_manual_action_pending;
  style_aura_manual_action_pending = false;
}

void Fighter::on_state_changed(const std::vector<StateInterface*>& /*history*/) {
  if (buffer_moved_forward) {
    moved_forward = true;
    buffer_moved_forward = false;
  }
  if (buffer_moved_backward) {
    moved_backward = true;
    buffer_moved_backward = false;
  }
}

bool Fighter::was_moving_forward() const { return moved_forward && fighter_state_has_hitboxes(); }

void Fighter::landing_effect() {
  spawn_particle_effect(LANDING_EFFECT, {Fixed::from_int(get_pos().x), Fixed::from_int(get_pos().y)});
  play_sound("Landing");
}

// ---- Advantage and initiative ----

bool Fighter::get_advantage() const {
  // A lower tick means a state that has run for less time, and ties go to the asker: with 3 for
  // the opponent and 5 here, this side has the advantage; with 3 on both sides, both have it.
  const Fighter* other = opponent();
  if (!other || combo_count > 0) return true;
  bool advantage = other->lowest_tick <= lowest_tick || parried_last_state;
  if (state_interruptable && other->state_interruptable) advantage = true;
  if (in_whiff_instant_cancel(*this) || in_whiff_instant_cancel(*other)) {
    // A new-style parry keeps an advantage it had already won.
    advantage = advantage && is_new_parry_state(current_state());
  }
  return advantage;
}

void Fighter::update_advantage() {
  const bool advantage = get_advantage();
  // The effect is flagged only when initiative goes from false to true, not again while it lasts.
  if (advantage && !initiative) initiative_effect_flag = true;
  initiative = advantage;
}

bool Fighter::check_initiative() const {
  // A running combo decides first, even over a busy interrupt or a whiff cancel.
  if (combo_count > 0) return true;
  const Fighter* other = opponent();
  if (busy_interrupt || (other && other->busy_interrupt)) return false;
  const StateInterface* state = current_state();
  return !(state && state->get_name() == FighterMoveState::WHIFF_INSTANT_CANCEL);
}

void Fighter::set_lowest_tick(std::int64_t tick) {
  // Keeps the smallest tick given, a negative value meaning none yet: -1 becomes 7, then 4, and a
  // later 9 changes nothing.
  if (lowest_tick < 0 || tick < lowest_tick) lowest_tick = tick;
}

}  // namespace sim

/*
 * Holds the rules that tie the gun, the after-image, the draw cancel, the drift and the cuts
 * install together on each tick. Turn options enter through process_extra: drift and hindsight act
 * at once, while the draw cancel, detonate and shift are stored as flags that tick consumes later.
 * Other objects are remembered by name and looked up again at each use, so a disabled object
 * simply stops being found. The order inside tick matters: after-image orders are settled before
 * the base tick, while gun pickup and the arming of the draw cancel come after it. An armed draw
 * cancel is spent by try_shoot or on_attack_blocked and lapses when the state ends.
 */
#include "characters/swordandgun/Cowboy.h"

#include <algorithm>
#include <cmath>

#include "characters/swordandgun/ForesightAfterImage.h"
#include "characters/swordandgun/Gun.h"
#include "characters/swordandgun/PistolWhip.h"
#include "engine/ValueHash.h"
#include "sim/fixed/FixedMath.h"
#include "sim/projectile/BaseProjectile.h"
#include "sim/states/CharacterState.h"
#include "sim/states/GroundedParryState.h"

namespace characters::swordandgun {

using engine::Dictionary;
using engine::Variant;
using sim::FixedMath;
using sim::FixedVec2;

namespace {

// Yields null both for a null state and for one that is not a CharacterState, so callers need a
// single test.
const sim::CharacterState* move_state(const sim::StateInterface* state) {
  return dynamic_cast<const sim::CharacterState*>(state);
}

// Matches by substring, so a state counts as knockdown only while its name contains this word.
bool in_knockdown(const sim::BaseObj& obj) {
  return obj.current_state_name().find("Knockdown") != std::string::npos;
}

// Takes whole-pixel hurtbox centres into Fixed, so the pickup test in gun_pickup uses no floating
// point.
Fixed centre_distance(const sim::BaseObj& a, const sim::BaseObj& b) {
  const engine::Vector2i p = a.get_hurtbox_center();
  const engine::Vector2i q = b.get_hurtbox_center();
  return FixedMath::vec_dist(Fixed::from_int(p.x), Fixed::from_int(p.y), Fixed::from_int(q.x),
                             Fixed::from_int(q.y));
}

// Only a flag that is present and true counts; a wrong type never arms anything.
bool flag(const Dictionary& options, const char* key) {
  const Variant* value = options.find(key);
  return value && value->is_bool() && value->as_bool();
}

}  // namespace

// The cast also gives null when the owning fighter is of another class, so shared objects can call
// this without knowing their owner.
Cowboy* cowboy_owner(const sim::BaseObj& obj) { return dynamic_cast<Cowboy*>(obj.get_fighter()); }

const sim::MoveOptions& Cowboy::extra_option_declaration() {
  // The lambda runs on the first call only; later calls, from whichever cowboy, share the same
  // declaration.
  static const sim::MoveOptions declared = [] {
    const Variant declaration = engine::Array{
        Dictionary{{"name", "gun_cancel"}, {"kind", "Check"}, {"default", false}, {"label", "Draw"}},
        Dictionary{{"name", "detonate"}, {"kind", "Check"}, {"default", false}, {"label", "Detonate"}},
        Dictionary{{"name", "shift"}, {"kind", "Check"}, {"default", false}, {"label", "Shift"}},
        Dictionary{{"name", "drift"}, {"kind", "Check"}, {"default", false}, {"label", "Drift"}},
        Dictionary{{"name", "hindsight"}, {"kind", "Check"}, {"default", false}, {"label", "Hindsight"}},
    };
    std::string error;
    std::optional<sim::MoveOptions> options = sim::MoveOptions::from_variant(declaration, &error);
    // A declaration that from_variant rejects becomes an empty set, so the returned reference is
    // valid either way.
    return options ? *options : sim::MoveOptions();
  }();
  return declared;
}

// Decides which options fit the present situation, whatever move is selected; extra_option_enabled
// then judges them against that move.
bool Cowboy::extra_option_shown(const std::string& name) const {
  const bool image = after_image() != nullptr;
  if (name == "gun_cancel") return !bullet_cancelling && draw_cancel_possible(current_state());
  if (name == "detonate") return image;
  // On the ground a shift is offered freely, but in the air one air movement must be left.
  if (name == "shift") return image && (is_grounded() || air_movements_left > 0);
  if (name == "drift") {
    const sim::BaseObj* img = after_image();
    // The floor is y = 0 and up is negative. Drift is offered only when cowboy and image are on
    // different levels: with the image at y = -40 and the cowboy grounded, false != true shows it;
    // with the image at y = 0 it stays hidden.
    return img && (img->get_pos().y >= 0) != is_grounded();
  }
  if (name == "hindsight") return !image && !in_knockdown(*this);
  return true;
}

bool Cowboy::extra_option_enabled(const std::string& name, const sim::StateInterface* move,
                                  bool will_restart) const {
  const auto* parry = sim::node_cast<sim::GroundedParryState>(current_state());
  // While such a parry is the current state, the options after gun_cancel are all refused,
  // whatever move is chosen.
  const bool guard = parry && parry->disable_aerial_movement;
  if (name == "gun_cancel") {
    // A different move, or a restart of the current one, is judged from its first tick. Its branch
    // ignores bullet_cancelling because on_state_ended clears that flag when the old state ends.
    const bool fresh = move && (move != current_state() || will_restart);
    return fresh ? draw_cancel_possible(move, false)
                 : !bullet_cancelling && draw_cancel_possible(current_state());
  }
  if (guard) return false;
  if (name == "shift") {
    const sim::CharacterState* chosen = move_state(move);
    // With no move chosen, or one that is not a CharacterState, there is no type to object to and
    // the shift is allowed.
    return !(chosen && chosen->type == sim::CharacterState::ActionType::Defense);
  }
  if (name == "drift") return supers_available >= DRIFT_SUPERS;
  if (name == "hindsight") {
    if (supers_available <= 0) return false;
    const std::string chosen = move ? move->get_name() : std::string();
    // These moves are excluded by name, so renaming either state would lift the exclusion.
    return chosen != "Foresight" && chosen != "ForesightNeutral";
  }
  return true;
}

std::string Cowboy::draw_toggle_text(const sim::StateInterface* move, bool will_restart) const {
  const bool fresh = move && (move != current_state() || will_restart);
  const bool block_only =
      (fresh && draw_cancel_on_block_only(move, false)) || draw_cancel_on_block_only(current_state());
  return block_only ? "Draw on Block" : "Draw";
}

std::string Cowboy::extra_option_label(const std::string& name, const sim::StateInterface* move,
                                       bool will_restart) const {
  if (name != "gun_cancel") return Fighter::extra_option_label(name, move, will_restart);
  return draw_toggle_text(move, will_restart);
}

std::optional<sim::Fighter::ExtraAirType> Cowboy::extra_air_type(const Dictionary& values) const {
  ExtraAirType air;
  const sim::BaseObj* image = after_image();
  // Both options depend on the image, so without one the default ExtraAirType goes back untouched.
  if (!image) return air;
  // Shift wins when both flags are set. It takes the image's level, so an image at y = -30 gives
  // aerial, whereas drift inverts the cowboy's own level.
  if (flag(values, "shift")) {
    air.aerial = image->get_pos().y < 0;
    air.grounded = !air.aerial;
  } else if (flag(values, "drift")) {
    air.aerial = is_grounded();
    air.grounded = !air.aerial;
  }
  return air;
}

// ---- Own operations ----

FixedVec2 Cowboy::get_barrel_location(Fixed angle, Fixed modifier) const {
  const FixedVec2 rotated = FixedMath::rotate_vec(BARREL_LOCATION_X, BARREL_LOCATION_Y, angle);
  // The modifier scales the rotated offset but not the raise. At angle zero a modifier of 1 gives
  // (26, -29), and 1.5 gives (39, -31.5).
  return {rotated.x * modifier, rotated.y * modifier - BARREL_RAISE};
}

void Cowboy::use_bullet() {
  // With infinite resources neither the count nor the signal fires, so listeners of bullet_used
  // see no change.
  if (infinite_resources) return;
  bullets_left = std::max<std::int64_t>(bullets_left - 1, 0);
  bullet_used.emit();
}

// An empty name, an unknown one and a disabled object all give null, which lets stale names stay
// in the fields harmlessly until their owner clears them.
sim::BaseObj* Cowboy::live_object(const std::string& name) const {
  if (name.empty()) return nullptr;
  sim::BaseObj* obj = obj_from_name(name);
  return obj && !obj->disabled ? obj : nullptr;
}

// Does nothing unless the player armed the draw cancel, so moves may schedule it unconditionally.
// A parried attack cannot draw. No bullet is spent here.
void Cowboy::try_shoot() {
  if (got_parried || !bullet_cancelling || !has_gun) return;
  if (bullets_left <= 0) return;
  // Disarmed before the state change, so one order gives one draw.
  bullet_cancelling = false;
  can_update_sprite = false;
  change_state("QuickerDraw");
}

bool Cowboy::draw_cancel_possible(const sim::StateInterface* state, bool respect_tick) const {
  const auto* move = move_state(state);
  if (!move || !can_bullet_cancel()) return false;
  // A pistol whip has its own veto, which overrides both the scheduled command and the block route
  // below.
  if (const auto* whip = dynamic_cast<const PistolWhip*>(move); whip && !whip->can_draw_cancel())
    return false;
  // A running move must have its draw still ahead. At current_tick 5 the command floor is 7; the
  // block floor is 6, or 10 if the move's minimum block tick is 10. Without respect_tick, -1 puts
  // both floors before the move begins.
  const std::int64_t command_floor = respect_tick ? move->current_tick + 2 : -1;
  const std::int64_t block_floor =
      respect_tick ? std::max(move->current_tick + 1, move->draw_cancel_on_block_min_tick) : -1;
  if (move->has_upcoming_host_command("try_shoot", command_floor)) return true;
  return move->draw_cancel_on_block && move->has_active_or_upcoming_hitbox(block_floor);
}

// Looks only at the move, not at bullets or the gun; draw_toggle_text uses it to choose the
// wording.
bool Cowboy::draw_cancel_on_block_only(const sim::StateInterface* state, bool respect_tick) const {
  const auto* move = move_state(state);
  if (!move) return false;
  if (move->has_upcoming_host_command("try_shoot", respect_tick ? move->current_tick + 2 : -1)) return false;
  return move->draw_cancel_on_block;
}

void Cowboy::shift() {
  // No escape by shifting while the opponent has a combo running.
  if (const sim::Fighter* other = opponent(); other && other->combo_count > 0) return;
  sim::BaseObj* image = after_image();
  if (!image) return;
  // The position is read before the image is disabled and its name dropped.
  const engine::Vector2i pos = image->get_pos();
  set_pos(pos.x, pos.y);
  image->disable();
  after_image_object.clear();
  // Starts a two-step hand-over in tick: facing is updated there, and the following tick may speed
  // up the move begun out of the shift.
  shifted_this_frame = true;
  // Arriving on the floor kills vertical speed and keeps horizontal speed; arriving at a raised
  // image keeps both.
  if (pos.y >= 0) set_vel(chara.get_vel_x(), Fixed::zero());
  if (combo_count <= 0) add_penalty(SHIFT_PENALTY);
}

void Cowboy::drift() {
  sim::BaseObj* image = after_image();
  if (supers_available < DRIFT_SUPERS || !image) return;
  // The image is told directly below, so the stored detonate order is dropped.
  detonating = false;
  if (auto* foresight = dynamic_cast<ForesightAfterImage*>(image)) foresight->detonating = true;
  // A repeated drift within the same state still detonates the image but spends no bar and leaves
  // the motion alone; on_state_ended lifts this limit.
  if (milk_toggled) return;
  if (is_grounded()) {
    if (auto* move = dynamic_cast<sim::CharacterState*>(current_state())) {
      // The running move is marked as airborne now, although the actual lift comes when
      // drift_jump_timer runs out in tick.
      move->entered_in_air = true;
      move->started_in_air = true;
    }
    drift_jump_timer = DRIFT_JUMP_TIMER;
  }
  milk_toggled = true;
  // Remembered so that on_state_ended does not switch off the drift effect if the state changes on
  // this very tick.
  milk_toggle_tick = current_tick;
  prediction_effect(10);
  for (std::int64_t i = 0; i < DRIFT_SUPERS; ++i) use_super_bar();
  ++combo_supers;
  set_vel(chara.get_vel_x(), Fixed::zero());
  drift_effect = true;
}

std::optional<Cowboy::RopeLine> Cowboy::rope() const {
  std::optional<engine::Vector2> end;
  // The first match wins: a live lasso, then the opponent after a parried lasso, then a lassoed
  // gun.
  if (const sim::BaseObj* lasso = live_object(lasso_projectile)) {
    const engine::Vector2i p = lasso->get_pos();
    end = engine::Vector2{static_cast<double>(p.x), static_cast<double>(p.y)};
  } else if (const sim::Fighter* other = opponent(); other && lasso_parried) {
    end = other->get_hurtbox_center_float();
  } else if (const auto* gun = dynamic_cast<const Gun*>(live_object(gun_projectile)); gun && gun->lassoed) {
    end = gun->get_hurtbox_center_float();
  }
  if (!end) return std::nullopt;
  const engine::Vector2i pos = get_pos();
  const engine::Vector2 from{static_cast<double>(pos.x), static_cast<double>(pos.y) - ROPE_RAISE};
  const double dx = end->x - from.x;
  const double dy = end->y - from.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  // A rope no longer than the shortening collapses to a point, which also keeps a zero length out
  // of the division below.
  if (length <= ROPE_SHORTEN) return RopeLine{from, from};
  // With a length of 40, kept is 32 / 40 = 0.8, so the end moves back along the line by 8.
  const double kept = (length - ROPE_SHORTEN) / length;
  return RopeLine{from, {from.x + dx * kept, from.y + dy * kept}};
}

// Overwrites the name held before, after which after_image no longer finds the earlier image.
void Cowboy::setup_foresight(sim::BaseObj& projectile) { after_image_object = projectile.obj_name; }

void Cowboy::start_1k_cuts_buff() {
  // The limit lives in both the fighter and its physics body, so start and end must write the two
  // together.
  max_air_speed = MAX_AIR_SPEED_1KCUTS;
  chara.set_max_air_speed(MAX_AIR_SPEED_1KCUTS);
}

void Cowboy::end_1k_cuts_buff() {
  max_air_speed = default_max_air_speed;
  chara.set_max_air_speed(default_max_air_speed);
  spawn_particle_effect_relative(CUTS_EFFECT, {Fixed::zero(), Fixed::from_int(CUTS_EFFECT_HEIGHT)});
}

void Cowboy::_unregister_time_bullet() {
  // Floored at zero, so an unmatched call cannot cancel out a later registration.
  active_time_bullets = std::max<std::int64_t>(active_time_bullets - 1, 0);
}

void Cowboy::hindsight() {
  if (supers_available <= 0) return;
  ex_effect(0);
  use_super_bar();
  // The old image gets its order first, because setup_foresight replaces the only name by which it
  // is found.
  if (auto* old = dynamic_cast<ForesightAfterImage*>(after_image())) old->detonating = true;
  if (sim::BaseObj* image = spawn_object(FORESIGHT, 0, 0)) setup_foresight(*image);
}

// ---- Fighter ----

void Cowboy::init() {
  // Set here, not at construction: the scene loader copies the inherited scene's fields over a new node.
  extra_options = extra_option_declaration().to_variant();
  // The rare portrait comes from the match's seeded draw, so both peers and every replay agree on it.
  if (!epic_horse_moment.empty() && randi_static() % EPIC_PORTRAIT_CHANCE == 0)
    border_portrait = epic_horse_moment;
  Fighter::init();
  bullets_left = BULLETS;
  HOLD_FORCE_STATES.set("QuickerDraw", "SlowHolster");
  // Added only if missing, so running init again leaves no duplicate entry.
  if (std::find(HOLD_RESTARTS.begin(), HOLD_RESTARTS.end(), "DashForward1k") == HOLD_RESTARTS.end())
    HOLD_RESTARTS.push_back("DashForward1k");
}

// A hit costs him both the install and the image, so their names are cleared here without waiting
// for the next tick.
void Cowboy::on_got_hit() {
  Fighter::on_got_hit();
  if (!cut_projectile.empty()) {
    if (sim::BaseObj* cuts = obj_from_name(cut_projectile); cuts && !cuts->disabled) cuts->disable();
    cut_projectile.clear();
  }
  if (auto* image = dynamic_cast<ForesightAfterImage*>(after_image())) {
    // Cleared before disabling, so the image goes away with no detonation pending.
    image->detonating = false;
    image->disable();
  }
  after_image_object.clear();
}

// An empty amount ends the call before the base class sees it. Otherwise both reductions can apply
// in turn: 80 becomes 40 during an install combo, then 30 with a frozen round or time bullet
// active.
void Cowboy::gain_super_meter(std::optional<std::int64_t> amount, Fixed stale_amount) {
  if (!amount) return;
  std::int64_t a = *amount;
  const sim::Fighter* other = opponent();
  // The install reduction counts a combo by either side, but not neutral play.
  if (live_object(cut_projectile) && (combo_count > 0 || (other && other->combo_count > 0)))
    a = FixedMath::round(Fixed::from_int(a) * INSTALL_COMBO_GAIN);
  if (live_object(temporal_round) || active_time_bullets > 0)
    a = FixedMath::round(Fixed::from_int(a) * TEMPORAL_GAIN);
  Fighter::gain_super_meter(a, stale_amount);
}

void Cowboy::reset_combo() {
  Fighter::reset_combo();
  lightning_slice_ground_bounced = false;
}

void Cowboy::on_attack_blocked() {
  Fighter::on_attack_blocked();
  if (!bullet_cancelling || !has_gun) return;
  // A block before the minimum tick leaves the order armed, so a later block can still draw: with
  // a minimum of 8, tick 6 returns here and tick 8 goes on to Brandish. Moves without
  // draw_cancel_on_block are not held back by this test.
  if (const auto* move = move_state(current_state());
      move && move->draw_cancel_on_block && move->current_tick < move->draw_cancel_on_block_min_tick) {
    return;
  }
  if (bullets_left <= 0) return;
  bullet_cancelling = false;
  can_update_sprite = false;
  change_state("Brandish");
}

void Cowboy::process_extra(const Variant& extra) {
  Fighter::process_extra(extra);
  if (!extra.is_dictionary()) return;
  const Dictionary& options = extra.as_dictionary();
  // An explicit false withdraws an earlier order, while a missing key leaves it standing. The
  // value is buffered until the end of tick.
  if (const Variant* v = options.find("gun_cancel"); v && v->is_bool())
    buffer_bullet_cancelling = v->as_bool();
  if (const Variant* v = options.find("detonate"); v && v->is_bool()) detonating = v->as_bool();
  if (const Variant* v = options.find("shift"); v && v->is_bool()) {
    shifting = v->as_bool();
    if (shifting) {
      // A shift ordered during a new parry drops the parry for Wait straight away; the Shift state
      // itself is entered from after_image_upkeep.
      if (const auto* move = move_state(current_state()); move && move->is_new_parry()) change_state("Wait");
    }
  }
  if (flag(options, "drift")) drift();
  if (flag(options, "hindsight")) hindsight();
}

void Cowboy::after_image_upkeep() {
  auto* image = dynamic_cast<ForesightAfterImage*>(after_image());
  if (!image) {
    // An order given with no image out lapses: latched, it would act on the next image made, and a
    // shift replays the turn that made it, so a shift order and an image-making move would loop for
    // ever, whatever the player chose next.
    shifting = false;
    detonating = false;
    return;
  }
  if (detonating) {
    detonating = false;
    image->detonating = true;
  } else if (obj_distance(*image) > AFTER_IMAGE_MAX_DIST) {
    // Past the limit the image goes off without an order.
    image->detonating = true;
  }
  // The order stays latched until the Shift state is seen running; the branch below then clears
  // it, so the state is not entered again.
  if (shifting && current_state_name() != "Shift") {
    const bool image_grounded = image->get_pos().y >= 0;
    // The cowboy takes the image's level before entering Shift, and for a raised image is nudged
    // one pixel up off the floor.
    set_grounded(image_grounded);
    if (!image_grounded) move_directly(0, -1);
    change_state("Shift");
  } else if (current_state_name() == "Shift") {
    shifting = false;
  }
}

void Cowboy::gun_pickup() {
  if (has_gun || gun_projectile.empty()) return;
  auto* gun = dynamic_cast<Gun*>(live_object(gun_projectile));
  if (!gun) return;
  const Fixed reach = gun->shot ? GUN_PICKUP_DISTANCE_BOOMERANG : GUN_PICKUP_DISTANCE;
  // The comparison is strict: a gun exactly at the reach stays where it is.
  if (gun->can_be_picked_up && centre_distance(*this, *gun) < reach) {
    gun->disable();
    has_gun = true;
    gun_projectile.clear();
    play_sound("GunPickup");
    return;
  }
  // While he is being comboed, a gun still out loses its hitboxes.
  if (const sim::Fighter* other = opponent(); other && other->combo_count > 0) gun->deactivate_hitboxes();
}

void Cowboy::install_drain() {
  if (cut_projectile.empty()) return;
  sim::BaseObj* cuts = obj_from_name(cut_projectile);
  // has_1k_cuts tests only whether the name is empty, so a dead object's name must be cleared for
  // the install to count as over.
  if (!cuts || cuts->disabled) {
    cut_projectile.clear();
    return;
  }
  if (infinite_resources) return;
  use_super_meter(current_tick % 2 == 0 ? CUTS_METER_DRAIN_1 : CUTS_METER_DRAIN_2);
  // Running dry disables the object now; its name is cleared on the next call by the branch above.
  if (super_meter == 0 && supers_available == 0) cuts->disable();
}

void Cowboy::tick() {
  // Runs before the base tick, so a detonate or shift order from this turn is settled before the
  // fighter advances.
  after_image_upkeep();
  Fighter::tick();
  if (drift_effect) spawn_particle_effect_relative(DRIFT_PARTICLE);
  // The short-circuit keeps an idle timer at zero. Set to 4, it reaches zero on the fourth pass
  // and the lift happens once.
  if (drift_jump_timer > 0 && --drift_jump_timer == 0) {
    apply_force(Fixed::zero(), GROUNDED_DRIFT_JUMP_SPEED);
    move_directly(0, -1);
    set_grounded(false);
  }
  // Tested before shifted_this_frame is promoted below, so the speed-up falls on the tick after
  // the shift. Only a move on its first tick, with hitboxes and without Grab in its name, gets it.
  if (shifted_last_frame) {
    const auto* move = move_state(current_state());
    if (move && move->current_tick == 1 && move->has_hitboxes() &&
        move->get_name().find("Grab") == std::string::npos) {
      // A move started out of a shift skips two ticks of start-up.
      state_tick();
      state_tick();
    }
    shifted_last_frame = false;
  }
  if (shifted_this_frame) {
    // The shift may have carried him past the opponent.
    update_facing();
    shifted_this_frame = false;
    shifted_last_frame = true;
  }
  install_drain();
  if (is_grounded()) {
    used_aerial_h_slash = false;
    used_aerial_l_slice = false;
    up_swipe_momentum = true;
  }
  if (combo_count > 0) up_swipe_momentum = true;
  gun_pickup();
  // Armed last, because a state ending earlier in this tick clears bullet_cancelling and would
  // swallow the order.
  if (buffer_bullet_cancelling) {
    bullet_cancelling = true;
    buffer_bullet_cancelling = false;
  }
}

bool Cowboy::can_block_cancel() const {
  const std::string name = current_state_name();
  // The two draw states refuse a block cancel before the base rule is asked.
  if (name == "Brandish" || name == "QuickerDraw") return false;
  return Fighter::can_block_cancel();
}

bool Cowboy::should_free_cancel_allow_grounded_and_aerial_states() const {
  if (current_state_name() == "QuickerDraw") return false;
  return Fighter::should_free_cancel_allow_grounded_and_aerial_states();
}

void Cowboy::on_state_ended(sim::StateInterface& state) {
  Fighter::on_state_ended(state);
  // Ending the roll also ends the rope to the opponent that rope draws from this flag.
  if (state.get_name() == "Roll") lasso_parried = false;
  bullet_cancelling = false;
  // A drift begun on this tick keeps its effect through the state change; one from an earlier tick
  // ends with its state.
  if (milk_toggle_tick != current_tick) drift_effect = false;
  milk_toggled = false;
}

// Condenses the fighter's own state into one number for comparing simulations. A new field that
// influences play belongs in this list, or two diverging runs could hash alike. Position in the
// list affects the result, and Fixed values go in as raw integers.
std::uint32_t Cowboy::state_hash() const {
  engine::Array parts{static_cast<std::int64_t>(Fighter::state_hash()),
                      bullets_left,
                      has_gun,
                      gun_projectile,
                      lasso_projectile,
                      lasso_parried,
                      after_image_object,
                      detonating,
                      shifting,
                      shifted_this_frame,
                      shifted_last_frame,
                      drift_effect,
                      drift_jump_timer,
                      milk_toggled,
                      milk_toggle_tick,
                      cut_projectile,
                      default_max_air_speed.raw(),
                      temporal_round,
                      active_time_bullets,
                      buffer_bullet_cancelling,
                      bullet_cancelling,
                      consecutive_shots,
                      shot_dir_x,
                      shot_dir_y,
                      used_aerial_h_slash,
                      used_aerial_l_slice,
                      lightning_slice_ground_bounced,
                      lightning_slice_x,
                      lightning_slice_y,
                      up_swipe_momentum,
                      stance_teleport_x,
                      stance_teleport_y,
                      fatal_cut_move_dir_x,
                      fatal_cut_move_dir_y,
                      fatal_cut_start_pos_x,
                      fatal_cut_start_pos_y};
  return engine::value_hash(parts);
}

}  // namespace characters::swordandgun

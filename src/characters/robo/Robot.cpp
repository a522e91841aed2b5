/*
 * Runs a robot fighter on top of the shared Fighter: timed flight on a drainable bar, armor paid
 * for in pips, a remotely armed grenade with a magnet, an orbital strike meter and a Drive stance.
 * A turn's extra options enter through process_extra, which checks them against the current state
 * and mostly stores flags. tick then calls Fighter::tick first and turns those flags into sounds,
 * forces, timers and state changes. Hooks for hits, blocks, grabs and state exits feed the same
 * flags, so many effects show only at the next tick. Spawned objects are held by name and looked
 * up on each use.
 */
#include "characters/robo/Robot.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>
#include "characters/robo/RoboBody.h"

#include "characters/robo/Missile.h"
#include "characters/robo/OrbitalStrike.h"
#include "characters/robo/RobotDrive.h"
#include "characters/robo/RobotAirMoves.h"
#include "characters/robo/RobotGrenade.h"
#include "characters/robo/RobotRoll.h"
#include "characters/robo/RobotState.h"
#include "engine/ValueHash.h"
#include "sim/fixed/FixedMath.h"
#include "sim/states/CharacterHurtState.h"
#include "sim/states/CharacterState.h"
#include "sim/states/Grab.h"
#include "sim/states/GroundedParryState.h"
#include "sim/states/RollDodge.h"

namespace characters::robo {

using engine::Dictionary;
using engine::Variant;
using sim::FixedMath;
using sim::FixedVec2;

namespace {

// Bound for each part of the bounce vector, used both in the declared option range and when the
// submitted value is clamped.
constexpr std::int64_t PERCENT = 100;

// Gives null for a state that is not a CharacterState, so callers test the result before reading
// move fields.
const sim::CharacterState* move_state(const sim::StateInterface* state) {
  return sim::node_cast<sim::CharacterState>(state);
}

// A missing key or a value that is not a bool counts as false, so callers need no check of their
// own.
bool flag(const Dictionary& options, const char* key) {
  const Variant* value = options.find(key);
  return value && value->is_bool() && value->as_bool();
}

// A part of an option's {x, y}, clamped to lo..hi; none when the part is missing or no number.
std::optional<std::int64_t> part(const Variant* dir, const char* key, std::int64_t lo, std::int64_t hi) {
  // Callers pass the result of find() directly, so a null dir simply means the option was not
  // sent.
  if (!dir || !dir->is_dictionary()) return std::nullopt;
  const Variant value = dir->as_dictionary().get(key);
  if (!value.is_int()) return std::nullopt;
  return std::clamp<std::int64_t>(value.as_int(), lo, hi);
}

}  // namespace

// Null when the object's fighter is not a Robot, so callers must check before using it.
Robot* robot_owner(const sim::BaseObj& obj) { return dynamic_cast<Robot*>(obj.get_fighter()); }

// Built once, on the first call, and shared from then on. If from_variant turns the declaration
// down, the result is an empty option set.
const sim::MoveOptions& Robot::extra_option_declaration() {
  static const sim::MoveOptions declared = [] {
    const Dictionary none{{"x", std::int64_t{0}}, {"y", std::int64_t{0}}};
    const engine::Array all_ways{"NW", "N", "NE", "W", "Neutral", "E", "SW", "S", "SE"};
    const Variant declaration = engine::Array{
        Dictionary{{"name", "fly_dir"},
                   {"kind", "Direction"},
                   {"label", "Fly"},
                   {"directions", all_ways},
                   {"default", none}},
        Dictionary{{"name", "fly_enabled"}, {"kind", "Check"}, {"label", "Fly"}, {"default", false}},
        Dictionary{{"name", "armor_enabled"}, {"kind", "Check"}, {"label", "Armor"}, {"default", false}},
        Dictionary{
            {"name", "nade_activated"}, {"kind", "Check"}, {"label", "Arm grenade"}, {"default", false}},
        Dictionary{{"name", "drive_cancel"}, {"kind", "Check"}, {"label", "Drive"}, {"default", false}},
        Dictionary{{"name", "bounce"},
                   {"kind", "Vector"},
                   {"label", "Bounce"},
                   {"x", engine::Array{-PERCENT, PERCENT}},
                   {"y", engine::Array{-PERCENT, PERCENT}},
                   {"default", none}},
        Dictionary{{"name", "honk"}, {"kind", "Check"}, {"label", "Honk"}, {"default", false}},
        Dictionary{{"name", "loic_dir"},
                   {"kind", "Direction"},
                   {"label", "Strike"},
                   {"directions", engine::Array{"W", "Neutral", "E"}},
                   {"default", none}},
    };
    // The names declared above must match the strings tested in extra_option_shown,
    // extra_option_enabled and process_extra, because nothing but the text links them.
    std::string error;
    std::optional<sim::MoveOptions> options = sim::MoveOptions::from_variant(declaration, &error);
    return options ? *options : sim::MoveOptions();
  }();
  return declared;
}

// ---- Queries ----

RobotGrenade* Robot::grenade() const {
  // The object is looked up by name each time, and a disabled one is treated as gone. Callers must
  // handle null even while grenade_object still holds a name.
  if (grenade_object.empty()) return nullptr;
  auto* g = dynamic_cast<RobotGrenade*>(obj_from_name(grenade_object));
  return g && !g->disabled ? g : nullptr;
}

OrbitalStrike* Robot::strike() const {
  if (orbital_strike_projectile.empty()) return nullptr;
  auto* s = dynamic_cast<OrbitalStrike*>(obj_from_name(orbital_strike_projectile));
  return s && !s->disabled ? s : nullptr;
}

bool Robot::are_missiles_active() const {
  for (const sim::BaseObj* obj : get_active_projectiles())
    if (const auto* missile = dynamic_cast<const Missile*>(obj); missile && missile->IS_ROBOT_MISSILE)
      return true;
  return false;
}

// With respect_tick the search starts two ticks past the state's current one: at tick 5 it asks
// from tick 7. Without it, -1 is passed, which suits a move whose own tick count has not started
// running.
bool Robot::drive_cancel_possible(const sim::StateInterface* state, bool respect_tick) const {
  const auto* move = sim::node_cast<sim::ObjectState>(state);
  if (!move) return false;
  return move->has_upcoming_host_command("try_drive_cancel", respect_tick ? move->current_tick + 2 : -1);
}

// ---- Turn options ----

std::string Robot::character_extra_fault(const Dictionary& extra) const {
  // The first option that breaks its rule gives the message, and an empty string means no fault.
  // An option sent as false passes here, since flag() reports only a true bool.
  if (flag(extra, "honk") && !(in_drive_stance() && honking_cooldown <= 0))
    return "extra.honk: the horn is offered only in the Drive stance once its cooldown has run";
  if (flag(extra, "armor_enabled") && armor_pips <= 0) return "extra.armor_enabled: no armor pip is held";
  if (flag(extra, "nade_activated")) {
    const RobotGrenade* g = grenade();
    if (!g || g->active) return "extra.nade_activated: no unarmed grenade is out";
  }
  return {};
}

// Decides which options are on display from the robot's present condition, while
// extra_option_enabled judges them against a chosen move. Names not handled here are shown.
bool Robot::extra_option_shown(const std::string& name) const {
  const auto* parry = sim::node_cast<sim::GroundedParryState>(current_state());
  const bool no_aerial = parry && parry->disable_aerial_movement;
  if (name == "fly_dir") return !is_grounded() && air_option_bar > 0 && !no_aerial;
  // Unlike fly_dir, this stays shown with an empty bar while flying, so a running flight can still
  // be switched off.
  if (name == "fly_enabled") return !is_grounded() && (air_option_bar > 0 || flying);
  if (name == "armor_enabled") return armor_pips > 0;
  if (name == "nade_activated") return grenade() && !grenade()->active;
  if (name == "honk") return in_drive_stance() && honking_cooldown <= 0;
  if (name == "loic_dir") return orbital_strike_out;
  if (name == "drive_cancel") return drive_cancel_possible(current_state());
  // The vector has no display of its own, but take_grenade_trigger still reads it when the grenade
  // is armed.
  if (name == "bounce") return false;
  return true;
}

// The move may be null, which stands for no new move being picked. The checks then fall back on
// the current state or skip the tests that need a move.
bool Robot::extra_option_enabled(const std::string& name, const sim::StateInterface* move,
                                 bool will_restart) const {
  const auto* parry_now = sim::node_cast<sim::GroundedParryState>(current_state());
  const auto* chosen = move_state(move);
  if (name == "armor_enabled") {
    // A block that caught nothing, outside a combo, takes no armor.
    if (parry_now && !parry_now->parried && !parry_now->autoguard && !parry_now->push && combo_count == 0)
      return false;
    // Defensive and movement moves take no armor, with "Step" as the one exception. With no chosen
    // move this test is passed over.
    if (chosen &&
        (chosen->type == sim::CharacterState::ActionType::Defense ||
         chosen->type == sim::CharacterState::ActionType::Movement) &&
        chosen->get_name() != "Step")
      return false;
    return true;
  }
  if (name == "fly_enabled" || name == "fly_dir") {
    if (parry_now && parry_now->disable_aerial_movement) return false;
    if (dynamic_cast<const sim::RollDodge*>(move)) return false;
    // In a blockstring, flight is refused both when a parry is picked and when nothing is picked
    // during a parry, since the robot then stays in that parry.
    if (in_blockstring && (dynamic_cast<const sim::ParryState*>(move) || (!move && parry_now))) return false;
    return true;
  }
  if (name == "drive_cancel") {
    // A different move, or the current one starting over, is judged as a whole. If the current
    // state just goes on, only a cancel command still ahead of it counts.
    const bool fresh = move && (move != current_state() || will_restart);
    return fresh ? drive_cancel_possible(move, false) : drive_cancel_possible(current_state());
  }
  return true;
}

// An armored grab may not be feinted. tick() enforces the same pairing by clearing feinting once
// armor is active during a grab.
bool Robot::extra_allows_feint(const sim::StateInterface* move, const Dictionary& extra) const {
  return !(dynamic_cast<const sim::Grab*>(move) && flag(extra, "armor_enabled"));
}

// Reports values already in force so that the options can start from them. An empty Variant means
// there is no current value, as for fly_dir when the robot is not flying.
Variant Robot::extra_option_value(const std::string& name) const {
  if (name == "fly_enabled") return Variant(flying);
  if (name == "fly_dir" && flying) return Dictionary{{"x", fly_dir_x}, {"y", fly_dir_y}};
  if (name == "loic_dir") return Dictionary{{"x", loic_dir}, {"y", std::int64_t{0}}};
  return {};
}

// Each value is checked again for type and permission before it is stored, so a malformed or
// disallowed entry does not take effect. Permission is judged against the queued action, not the
// state still running.
void Robot::process_extra(const Variant& extra) {
  Fighter::process_extra(extra);
  if (!extra.is_dictionary()) return;
  const Dictionary& options = extra.as_dictionary();
  const sim::StateInterface* chosen = get_state(queued_action);

  // The horn: only in the Drive stance with its cooldown run, whatever the record says.
  if (const Variant* honk = options.find("honk"); honk && honk->is_bool())
    honking = honk->as_bool() && in_drive_stance() && honking_cooldown <= 0;

  // Flight, only in the air.
  if (const Variant* dir = options.find("fly_dir"); dir && !is_grounded()) {
    // Flight starts or turns only if every condition holds, and stops only on an explicit false.
    // Anything else, such as a missing fly_enabled, leaves the present flight untouched.
    const Variant* enabled = options.find("fly_enabled");
    const std::optional<std::int64_t> x = part(dir, "x", -1, 1);
    const std::optional<std::int64_t> y = part(dir, "y", -1, 1);
    const bool allowed = extra_option_enabled("fly_enabled", chosen, false);
    if (enabled && enabled->is_bool() && enabled->as_bool() && air_option_bar > 0 && x && y && allowed) {
      // start_fly makes tick() refill fly_ticks_left, so it is raised only for a new flight or a
      // new direction. Sending the same direction again does not lengthen the flight. This test
      // must come before the fields below are overwritten.
      if (!flying || fly_dir_x != *x || fly_dir_y != *y) start_fly = true;
      flying = true;
      fly_dir_x = *x;
      fly_dir_y = *y;
    } else if (enabled && enabled->is_bool() && !enabled->as_bool()) {
      flying = false;
      if (fly_fx_started) stop_fly_fx();
    }
  }

  // Strike steering: -1, 0 or 1 only.
  if (const std::optional<std::int64_t> x = part(options.find("loic_dir"), "x", -1, 1)) loic_dir = *x;

  // Armor, with a pip and beside a move the panel offers it for.
  if (const Variant* armor = options.find("armor_enabled"); armor && armor->is_bool() && armor_pips > 0) {
    // This only records the wish. The pips are spent and the startup countdown begins in
    // _on_state_exited, when the robot leaves its current state.
    buffer_armor = armor->as_bool() && extra_option_enabled("armor_enabled", chosen, false);
    // These ticks go straight into the countdown, and _on_state_exited adds ARMOR_STARTUP_TICKS to
    // them instead of replacing them.
    if (buffer_armor && current_state_name() == "WhiffInstantCancel")
      armor_startup_ticks += WC_EXTRA_ARMOR_STARTUP_TICKS;
  }

  take_grenade_trigger(options);

  // Held in a buffer until the end of tick(), which moves it to drive_cancel, the flag that
  // try_drive_cancel and on_attack_blocked act on.
  if (const Variant* drive = options.find("drive_cancel"); drive && drive->is_bool())
    buffer_drive_cancel = drive->as_bool();
}

// Arms the grenade and may also bounce it. An already active grenade is left alone, so a repeated
// trigger cannot bounce it again.
void Robot::take_grenade_trigger(const Dictionary& options) {
  if (!flag(options, "nade_activated")) return;
  RobotGrenade* g = grenade();
  if (!g || g->active) return;
  g->activate();
  // Each part is clamped by itself, so {250, -40} becomes {100, -40} and the angle can change
  // along with the length.
  const std::optional<std::int64_t> x = part(options.find("bounce"), "x", -PERCENT, PERCENT);
  const std::optional<std::int64_t> y = part(options.find("bounce"), "y", -PERCENT, PERCENT);
  // A zero vector has no direction to bounce in. The grenade has been armed by now and simply
  // keeps its movement.
  if (!x || !y || (*x == 0 && *y == 0)) return;
  const FixedVec2 force = xy_to_dir(*x, *y, BOUNCE_SPEED);
  g->play_sound("Bounce");
  // Clearing the old momentum first makes the bounce replace the grenade's movement instead of
  // adding to it.
  g->reset_momentum();
  g->apply_force(force.x, force.y);
}

// ---- Fighter ----

void Robot::init() {
  // Set here, not at construction: the scene loader copies the inherited scene's fields over a new node.
  extra_options = extra_option_declaration().to_variant();
  Fighter::init();
  armor_pips = 1;
  loic_meter = START_LOIC_METER;
  // can_loic set here lasts only until tick_loic_meter works it out again, which also demands more
  // than one available super.
  if (infinite_resources) {
    can_loic = true;
    loic_meter = LOIC_METER;
  }
}

void Robot::on_got_hit() {
  Fighter::on_got_hit();
  // The lower bound of 1 prevents a division by zero while the robot has no combo of its own.
  gain_air_option_bar(GAIN_AIR_OPTION_BAR_ON_HIT / std::max<std::int64_t>(combo_count, 1));
}

// Only notes the hit. tick_armor later takes the pips and ends the armor, so the armor still
// stands for the rest of this hit's handling.
void Robot::on_got_hit_by_fighter() {
  Fighter::on_got_hit_by_fighter();
  if (armor_active) got_hit_in_armor = true;
}

void Robot::use_burst() {
  Fighter::use_burst();
  air_option_bar = air_option_bar_max;
}

// Halves the gain while the strike is in its "Fire" state. The division is integral, so a gain of
// 7 becomes 3.
std::int64_t Robot::meter_gain_modified(std::int64_t amount) const {
  const std::int64_t gain = Fighter::meter_gain_modified(amount);
  const OrbitalStrike* s = strike();
  return s && s->current_state_name() == "Fire" ? gain / 2 : gain;
}

void Robot::reset_combo() {
  Fighter::reset_combo();
  used_earthquake_grab = false;
}

void Robot::incr_combo(bool scale, bool projectile, bool force, std::int64_t combo_scale_amount) {
  // Must be read before the base call, while a count of 0 still marks the opening hit of a combo.
  // tick() then turns landed_move into an armor pip.
  if (combo_count == 0) landed_move = true;
  Fighter::incr_combo(scale, projectile, force, combo_scale_amount);
  // Asks for a combo that used GroundSlam and has since moved on to another state. Clearing the
  // flag prevents a second unlock on the next hit.
  if (can_unlock_gratuitous && combo_moves_used.has("GroundSlam") && current_state_name() != "GroundSlam") {
    unlock_achievement("ACH_GRATUITOUS");
    can_unlock_gratuitous = false;
  }
}

// Looks the object up directly instead of through strike(), which would hide a disabled one.
// Clearing the name makes a second call return at once.
void Robot::withdraw_strike() {
  if (orbital_strike_projectile.empty()) return;
  if (auto* s = dynamic_cast<OrbitalStrike*>(obj_from_name(orbital_strike_projectile))) s->deactivate();
  orbital_strike_out = false;
  orbital_strike_projectile.clear();
}

// A grab cancels active armor, armor starting up and armor merely buffered. Clearing
// got_hit_in_armor also stops tick_armor from taking the remaining pips for an earlier hit.
void Robot::on_grabbed() {
  Fighter::on_grabbed();
  withdraw_strike();
  armor_active = false;
  super_armor_installed = false;
  buffer_armor = false;
  got_hit_in_armor = false;
  armor_startup_ticks = 0;
}

// Needs super_armor_installed on top of active armor, while has_autoblock_armor needs only the
// latter. Neither holds in a hurt state.
bool Robot::has_armor() const {
  return armor_active && super_armor_installed &&
         !dynamic_cast<const sim::CharacterHurtState*>(current_state());
}

bool Robot::has_autoblock_armor() const {
  return armor_active && !dynamic_cast<const sim::CharacterHurtState*>(current_state());
}

void Robot::on_launched() { withdraw_strike(); }

void Robot::on_attack_blocked() {
  Fighter::on_attack_blocked();
  const auto* state = sim::node_cast<sim::ObjectState>(current_state());
  // A blocked attack takes the drive cancel at once if the current state has that command. Both
  // flags are cleared before the state change so the same request cannot trigger a second cancel.
  if (state && state->get_host_command("try_drive_cancel").node && drive_cancel) {
    drive_cancel = false;
    buffer_drive_cancel = false;
    change_state(in_drive_stance() ? "UnDriveCancel" : "DriveCancel");
  }
  gain_air_option_bar(GAIN_AIR_OPTION_BAR_ON_HIT / BLOCKED_AIR_BAR_DIVISOR);
  can_ground_pound = false;
}

// Armor ends as soon as the state can be interrupted, not only when it is left.
void Robot::on_state_interruptable(sim::StateInterface& state) {
  Fighter::on_state_interruptable(state);
  end_armor();
}

void Robot::on_blocked_melee_attack() {
  Fighter::on_blocked_melee_attack();
  stop_flying();
}

// Only positive penalties are dropped during such a taunt; zero or negative amounts still reach
// the base class.
void Robot::add_penalty(std::int64_t amount, bool ignore_min_distance) {
  const auto* taunt = dynamic_cast<const RobotTaunt*>(current_state());
  if (amount > 0 && taunt && !taunt->can_apply_sadness) return;
  Fighter::add_penalty(amount, ignore_min_distance);
}

// Does nothing after a parry or without a request. From inside the stance the cancel leaves it,
// and fast then makes no difference.
void Robot::try_drive_cancel(bool fast) {
  if (got_parried || !drive_cancel) return;
  drive_cancel = false;
  change_state(in_drive_stance() ? "UnDriveCancel" : (fast ? "FastDriveCancel" : "DriveCancel"));
}

std::int64_t Robot::move_bar_cost(const sim::StateInterface& move) const {
  const auto* own = dynamic_cast<const RobotState*>(&move);
  return own && own->is_super ? own->super_level : 0;
}

void Robot::debug_text() {
  Fighter::debug_text();
  Variant dir;
  if (flying) dir = Dictionary{{"x", fly_dir_x}, {"y", fly_dir_y}};
  debug_info(Dictionary{{"flying_dir", dir}});
}

// ---- Per tick ----

void Robot::tick() {
  // The base tick runs first, so everything below judges the state and position it leaves behind.
  Fighter::tick();
  leave_drive_stance_outside_it();
  fall_out_of_drive_stance();
  // The countdown restores the normal ground friction exactly once, on the tick it reaches zero.
  if (propel_friction_ticks > 0 && --propel_friction_ticks == 0) chara.set_ground_friction(ground_friction);
  tick_armor();
  if (armor_active && feinting && dynamic_cast<const sim::Grab*>(current_state())) feinting = false;
  if (honking) {
    honking = false;
    play_sound("Honk");
    honking_cooldown = HONK_COOLDOWN;
  }
  if (combo_count == 0) nade_explosion_in_combo = false;
  // Runs on the tick of the honk as well, so that tick ends with HONK_COOLDOWN - 1. A running
  // combo then clears the cooldown altogether.
  if (honking_cooldown > 0) --honking_cooldown;
  if (combo_count > 0) honking_cooldown = 0;
  // magnetize() ends the pull early by setting the counter to 1, which the decrement here takes to
  // 0. The effects and opponent flags are then cleared on the next tick.
  if (magnet_ticks_left > 0) {
    magnetize();
    --magnet_ticks_left;
  } else {
    stop_magnet_fx();
    magnetize_opponent = false;
    magnetize_opponent_blocked = false;
  }
  // No pip is given if the robot is itself in a hurt state by now, as after a trade of hits. The
  // flag is cleared either way, so the pip is not granted later.
  if (landed_move) {
    if (!dynamic_cast<const sim::CharacterHurtState*>(current_state())) add_armor_pip();
    landed_move = false;
  }
  if (is_grounded()) {
    flying = false;
    if (fly_fx_started) stop_fly_fx();
    // On the ground the bar is first lifted to a minimum, itself limited by the bar's maximum, and
    // then grows a little each tick. A fuller bar is never lowered.
    air_option_bar = std::max(air_option_bar, std::min(MIN_AIR_OPTION_BAR_AMOUNT, air_option_bar_max));
    gain_air_option_bar(GAIN_AIR_OPTION_BAR_AMOUNT);
  }
  if (is_in_hurt_state()) {
    flying = false;
    stop_fly_fx();
  }
  if (flying) {
    const auto* robot_state = dynamic_cast<const RobotState*>(current_state());
    const auto* roll = dynamic_cast<const RobotRoll*>(current_state());
    // The flames go out with the flight here too, so none keep burning through a roll.
    if ((robot_state && !robot_state->can_fly) || roll) stop_flying();
  }
  if (start_fly && flying) {
    fly_ticks_left = FLY_TICKS;
    fly_fx_started = true;
    start_fly = false;
    start_fly_fx();
  }
  if (flying) tick_flight();
  tick_loic_meter();
  tick_ground_pound();
  // Done after the base tick and the state checks, so a buffered request first counts from the
  // following tick unless another hook runs in between.
  if (buffer_drive_cancel) {
    buffer_drive_cancel = false;
    drive_cancel = true;
  }
  // Comes after tick_flight has drained the bar, so a flight that uses up the last of it ends on
  // this same tick.
  if (air_option_bar <= 0 && flying) stop_flying();
}

// The Drive stance lasts while the robot is in a state of the stance: a hit, a grab or the landing
// of a drive jump ends it, so the robot never stands in an ordinary state with only the stance's
// moves offered.
// The stance's ground states have no gravity and offer only grounded moves, so a robot off the
// floor in one of them (put there by a push or a cancel in the air) would hang there with nothing
// to pick: it leaves the stance and falls.
void Robot::fall_out_of_drive_stance() {
  if (is_grounded()) return;
  const auto* state = move_state(current_state());
  if (!state || state->air_type != sim::CharacterState::AirType::Grounded) return;
  // A drive jump is exempt, since being off the floor is its normal course.
  if (dynamic_cast<const DriveJump*>(state)) return;
  // A state that leads into Drive counts as well, even if the stance itself has not changed yet.
  if (!in_drive_stance() && state->change_stance_to != "Drive") return;
  // The stance is changed first so that "Fall" is entered from Normal and not from Drive.
  change_stance_to("Normal");
  change_state("Fall");
}

void Robot::leave_drive_stance_outside_it() {
  if (!in_drive_stance()) return;
  const auto* state = move_state(current_state());
  if (!state) return;
  const std::vector<std::string> stances = state->get_allowed_stances();
  const bool of_stance =
      std::find(stances.begin(), stances.end(), "Drive") != stances.end() ||
      std::find(stances.begin(), stances.end(), sim::CharacterState::ALL_STANCES) != stances.end();
  // A move that is on its way into Drive keeps the stance even if Drive is not among its allowed
  // stances.
  if (!of_stance && state->change_stance_to != "Drive") change_stance_to("Normal");
}

// super_armor_installed is dropped only along with active armor, so one set while the armor is
// still starting up outlasts this call.
void Robot::end_armor() {
  if (armor_active) super_armor_installed = false;
  armor_active = false;
}

// A hit taken in armor goes before the countdown and costs every pip, including any earned since.
// Otherwise a countdown of 3 switches the armor on at the third tick.
void Robot::tick_armor() {
  if (got_hit_in_armor) {
    armor_pips = 0;
    got_hit_in_armor = false;
    buffer_armor = false;
    end_armor();
    armor_startup_ticks = 0;
  } else if (armor_startup_ticks > 0 && --armor_startup_ticks == 0) {
    armor_active = true;
    spawn_particle_effect_relative("res://characters/robo/ShieldEffect2",
                                   {Fixed::zero(), Fixed::from_int(-1)});
    play_sound("ArmorBeep2");
    buffer_armor = false;
  }
}

void Robot::tick_flight() {
  if (current_tick % FLY_CLICK_EVERY == 0) play_sound("CornerCarryFlyClick");
  if (is_grounded()) return;
  // Sampled before any change, so the tests and caps below compare against the speed at the start
  // of this step, not the speed after the new force.
  const FixedVec2 v = body_vel(*this);
  const std::int64_t opponent_dir = get_opponent_dir();
  const bool neutral = fly_dir_x == 0 && fly_dir_y == 0;
  FixedVec2 force;
  if (!neutral)
    force =
        FixedMath::normalized_vec_times(Fixed::from_int(fly_dir_x), Fixed::from_int(fly_dir_y), FLY_FORCE);
  if (fly_dir_x == opponent_dir) force.x = force.x * FORWARD_FLY_SPEED_MODIFIER;
  Fixed m = Fixed::one();
  // Upward is negative y. Lift weakens as the bar empties: half a bar gives a factor of 0.5,
  // unless MIN_FLY_UP_SCALE is larger. The check on the maximum avoids a division by zero.
  if (force.y < Fixed::zero() && air_option_bar_max > 0)
    m = std::max(Fixed::from_int(air_option_bar) / Fixed::from_int(air_option_bar_max), MIN_FLY_UP_SCALE);
  // Steering up cancels a fall outright, while steering down keeps a share of the rise.
  if (fly_dir_y < 0 && v.y > Fixed::zero()) set_vel(body_vel(*this).x, Fixed::zero());
  if (fly_dir_y > 0 && v.y < Fixed::zero()) set_vel(body_vel(*this).x, v.y * FLY_DOWN_RISE_KEEP);
  apply_force(force.x, force.y * m * FLY_VERTICAL_FORCE_SCALE);
  // The cap depends on which way the robot is moving relative to the opponent, not on the way it
  // steers.
  const Fixed cap =
      FixedMath::sign(v.x) == opponent_dir ? MAX_FORWARD_FLIGHT_SPEED : MAX_BACKWARD_FLIGHT_SPEED;
  if (v.y < MAX_FLY_UP_SPEED) set_vel(body_vel(*this).x, MAX_FLY_UP_SPEED);
  // Only speed in the steered direction is capped, so a robot drifting against its steering is not
  // cut to the cap.
  if (FixedMath::abs(v.x) > cap && FixedMath::sign(v.x) == fly_dir_x)
    set_vel(cap * Fixed::from_int(FixedMath::sign(v.x)), body_vel(*this).y);
  if (neutral) set_vel(v.x * HOVER_KEEP, v.y * HOVER_KEEP);
  drain_air_option_bar(DRAIN_AIR_OPTION_BAR_AMOUNT);
  // Flying away from the opponent, or straight up, draws a penalty on even ticks. Flying up and
  // toward the opponent does not.
  if (--fly_ticks_left <= 0) {
    stop_flying();
  } else if (current_tick % 2 == 0 &&
             ((fly_dir_x != 0 && fly_dir_x != opponent_dir) || (fly_dir_x == 0 && fly_dir_y == -1))) {
    add_penalty(1);
  }
}

void Robot::tick_loic_meter() {
  if (loic_meter < LOIC_METER && !loic_draining) {
    if (infinite_resources) {
      loic_meter = LOIC_METER;
      can_loic = true;
    } else {
      const OrbitalStrike* s = strike();
      const sim::Fighter* other = opponent();
      // The meter stands still while the strike is active or the opponent has a combo running.
      // Otherwise the rate depends on whether an armor pip is held, and the sum is cut off at
      // LOIC_METER.
      if (!(s && s->active) && !(other && other->combo_count > 0))
        loic_meter = std::min(loic_meter + (armor_pips <= 0 ? LOIC_GAIN_NO_ARMOR : LOIC_GAIN), LOIC_METER);
    }
  }
  // A full meter is not enough: at least two supers must be available too. If they drop below
  // that, can_loic is withdrawn, and the beep sounds again when it returns.
  if (loic_meter >= LOIC_METER && supers_available > 1) {
    if (!can_loic) play_sound("LOICBeep");
    can_loic = true;
    loic_meter = LOIC_METER;
  } else {
    can_loic = false;
  }
}

void Robot::tick_ground_pound() {
  // The reset noted on the ground is carried out one tick later, so the ground pound remains
  // available for the tick of landing.
  if (buffer_reset_ground_pound) {
    buffer_reset_ground_pound = false;
    can_ground_pound = false;
  }
  const auto* state = move_state(current_state());
  // A state that began in the air does not count as landed, even when the robot already touches
  // the floor.
  if (is_grounded() && !(state && state->started_in_air)) {
    buffer_reset_ground_pound = true;
    can_gain_ground_pound = true;
  }
  // Smaller y is higher up. Gaining the move uses up can_gain_ground_pound, so if it is lost in
  // the air, as by a blocked attack, it cannot come back before the robot has landed.
  if (!can_ground_pound && can_gain_ground_pound && body_pos(*this).y < GROUND_POUND_MIN_HEIGHT &&
      !is_in_hurt_state()) {
    can_ground_pound = true;
    can_gain_ground_pound = false;
    ground_pound_active_effect();
  }
}

// ---- BaseObj ----

void Robot::_on_state_exited(sim::StateInterface& state) {
  Fighter::_on_state_exited(state);
  // Buffered armor is paid for here with all the pips at once, whether one or several are held.
  // Without a request, leaving a state ends any armor that is active.
  if (buffer_armor) {
    armor_startup_ticks += ARMOR_STARTUP_TICKS;
    armor_pips = 0;
  } else {
    end_armor();
  }
}

void Robot::_on_hit_something(sim::BaseObj& object, sim::ObjectHitbox& hitbox) {
  Fighter::_on_hit_something(object, hitbox);
  // Only hits on a fighter fill the bar, and less so as the combo grows: at a count of 3 the gain
  // is a third, rounded down.
  if (dynamic_cast<sim::Fighter*>(&object))
    gain_air_option_bar(GAIN_AIR_OPTION_BAR_ON_HIT / std::max<std::int64_t>(combo_count, 1));
}

void Robot::apply_grav() {
  // Even in flight, ordinary gravity applies while the robot is still rising but steers sideways
  // without steering up, so leftover rise fades at the usual rate.
  const bool normal = !flying || (body_vel(*this).y < Fixed::zero() && fly_dir_x != 0 && fly_dir_y >= 0);
  if (normal) {
    Fighter::apply_grav();
  } else {
    apply_grav_custom(FLY_GRAV, FLY_MAX_FALL_SPEED);
  }
}

void Robot::on_got_parried() {
  Fighter::on_got_parried();
  flying = false;
  can_ground_pound = false;
}

// An unused cancel request ends with the state it was held in and does not carry over to the next.
void Robot::on_state_ended(sim::StateInterface& state) {
  Fighter::on_state_ended(state);
  drive_cancel = false;
}

// ---- Own operations ----

void Robot::add_armor_pip() {
  // At the maximum the count stays as it is, with no effect or sound.
  if (armor_pips < MAX_ARMOR_PIPS) {
    spawn_particle_effect_relative("res://characters/robo/ShieldEffect",
                                   {Fixed::zero(), Fixed::from_int(-16)});
    play_sound("ArmorBeep");
  }
  armor_pips = std::min(armor_pips + 1, MAX_ARMOR_PIPS);
}

void Robot::start_magnetizing() {
  magnet_ticks_left = MAGNET_TICKS;
  // The grenade's pull starts from nothing and is built up by magnetize() each tick.
  magnetize_bomb_strength = Fixed::zero();
  if (RobotGrenade* g = grenade()) g->refresh();
  play_sound("MagnetBeep");
  stop_kestro_fx();
  start_magnet_fx();
}

void Robot::magnetize() {
  // tick() lowers the counter after this call, so elapsed is 0 on the first tick of a pull.
  const std::int64_t elapsed = MAGNET_TICKS - magnet_ticks_left;
  if (magnetize_opponent) {
    if (sim::Fighter* other = opponent()) {
      Fixed s = MAGNET_STRENGTH;
      if (magnetize_opponent_blocked) s = s * MAGNETIZE_OPPONENT_BLOCKED_MOD;
      const FixedVec2 dir = get_opponent_dir_vec();
      const FixedVec2 force{dir.x * -s, dir.y * -s};
      // Being close ends the pull only after MAGNET_MIN_TICKS, so a pull begun at short range
      // still lasts a while.
      if (obj_distance(*other).to_int_trunc() < MAGNET_MIN_BOMB_DIST && elapsed > MAGNET_MIN_TICKS)
        magnet_ticks_left = 1;
      // The vertical part reaches only a grounded opponent; one in the air is moved sideways
      // alone.
      other->apply_force(force.x, other->is_grounded() ? force.y : Fixed::zero());
    }
  }
  // Without a usable grenade the magnet stops this tick, even when it is also pulling the
  // opponent.
  if (RobotGrenade* g = grenade()) {
    const FixedVec2 dir = get_object_dir_vec(*g);
    const Fixed s = MAGNET_BOMB_STRENGTH * magnetize_bomb_strength;
    if (obj_distance(*g).to_int_trunc() < MAGNET_MIN_BOMB_DIST && elapsed > MAGNET_MIN_TICKS)
      magnet_ticks_left = 1;
    g->apply_force(dir.x * -s, dir.y * -s);
  } else {
    magnet_ticks_left = 1;
  }
  // Raised after use, so the first tick puts no force on the grenade. When the opponent is pulled
  // as well, the factor goes to one right after that tick.
  magnetize_bomb_strength = magnetize_bomb_strength + MAGNETIZE_BOMB_STRENGTH_INCREASE;
  if (magnetize_bomb_strength > MAGNET_BOMB_STRENGTH || magnetize_opponent)
    magnetize_bomb_strength = Fixed::one();
}

void Robot::stop_flying() {
  flying = false;
  stop_fly_fx();
}

// The emitters are the view's: it shows FlyFx1/FlyFx2, KestroEffect and MagnetEffect while these
// flags hold.
void Robot::start_fly_fx() { fly_fx_emitting = true; }

void Robot::stop_fly_fx() {
  fly_fx_emitting = false;
  fly_fx_started = false;
}

void Robot::start_kestro_fx() { kestro_fx_emitting = true; }
void Robot::stop_kestro_fx() { kestro_fx_emitting = false; }
void Robot::start_magnet_fx() { magnet_fx_emitting = true; }
void Robot::stop_magnet_fx() { magnet_fx_emitting = false; }

void Robot::big_landing_effect() {
  spawn_particle_effect_relative("res://effects/LandingParticle");
  play_sound("BigLanding");
  screen_bump({Fixed::zero(), Fixed::from_int(-1)}, Fixed::from_int(10),
              Fixed::from_int(20) / Fixed::from_int(60));
}

void Robot::ground_pound_active_effect() {
  spawn_particle_effect_relative("res://characters/robo/GroundPoundActiveEffect",
                                 {Fixed::zero(), Fixed::from_int(-16)});
  play_sound("GroundPoundBeep");
}

// Folds the robot's own fields into the base hash. A new field that affects play must be added
// here, or two runs that differ only in it will hash alike. The effect flags for the view are left
// out, and the fixed-point value goes in as its raw integer.
std::uint32_t Robot::state_hash() const {
  engine::Array parts{static_cast<std::int64_t>(Fighter::state_hash()),
                      armor_pips,
                      buffer_armor,
                      armor_startup_ticks,
                      armor_active,
                      super_armor_installed,
                      got_hit_in_armor,
                      landed_move,
                      flying,
                      fly_dir_x,
                      fly_dir_y,
                      fly_ticks_left,
                      start_fly,
                      magnet_ticks_left,
                      magnetize_opponent,
                      magnetize_opponent_blocked,
                      magnetize_bomb_strength.raw(),
                      grenade_object,
                      can_ground_pound,
                      can_gain_ground_pound,
                      buffer_reset_ground_pound,
                      propel_friction_ticks,
                      flame_touching_opponent,
                      nade_explosion_in_combo,
                      can_flamethrower,
                      kill_process_super_level,
                      used_earthquake_grab,
                      step_count,
                      loic_meter,
                      can_loic,
                      loic_draining,
                      loic_dir,
                      orbital_strike_out,
                      orbital_strike_projectile,
                      drive_cancel,
                      buffer_drive_cancel,
                      honking,
                      honking_cooldown};
  return engine::value_hash(parts);
}

}  // namespace characters::robo

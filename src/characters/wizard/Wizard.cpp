/*
 * Runs the wizard's rules on top of the base fighter: turn options are taken in by process_extra,
 * which sets mode flags, stores an orb push and locks or unlocks the orb, and tick then acts on
 * those flags. The hover gauge pays for hovering and fast falling, and the two modes shut each
 * other out. The orb, the boulder and the spark bombs are held by object name and looked up at
 * each use, so a lookup that finds nothing just ends the step that needed it. Hits, parries, rolls
 * and hurt states arrive through overrides that clear modes or add charges.
 */
#include "characters/wizard/Wizard.h"

#include <algorithm>

#include "characters/HurtboxCentre.h"
#include "characters/wizard/Orb.h"
#include "characters/wizard/SparkBomb.h"
#include "characters/wizard/Telekinesis.h"
#include "engine/ValueHash.h"
#include "sim/fixed/FixedMath.h"
#include "sim/states/CharacterHurtState.h"
#include "sim/states/CharacterState.h"
#include "sim/states/Dash.h"
#include "sim/states/GroundedParryState.h"
#include "sim/states/Jump.h"

namespace characters::wizard {

using engine::Dictionary;
using engine::Variant;
using sim::FixedMath;
using sim::FixedVec2;

namespace {

const sim::CharacterState* move_state(const sim::StateInterface* state) {
  return sim::node_cast<sim::CharacterState>(state);
}

// Returns whether the record carries key as a bool, and writes *value only then. A missing key
// leaves the caller's variable alone, so process_extra can tell an option that was not sent from
// one sent as off.
bool flag(const Dictionary& extra, const char* key, bool* value) {
  const Variant* v = extra.find(key);
  if (!v || !v->is_bool()) return false;
  *value = v->as_bool();
  return true;
}

}  // namespace

Wizard* wizard_owner(const sim::BaseObj& obj) { return dynamic_cast<Wizard*>(obj.get_fighter()); }

// Built once, on the first call, and shared afterwards. If from_variant returns nothing the result
// is an empty MoveOptions, so the five options are lost together. The names must match the strings
// tested in extra_option_shown and process_extra.
const sim::MoveOptions& Wizard::extra_option_declaration() {
  static const sim::MoveOptions declared = [] {
    const Variant declaration = engine::Array{
        Dictionary{{"name", "hover"}, {"kind", "Check"}, {"label", "Hover"}, {"default", false}},
        Dictionary{{"name", "fast_fall"}, {"kind", "Check"}, {"label", "Fast Fall"}, {"default", false}},
        Dictionary{{"name", "detonate"}, {"kind", "Check"}, {"label", "Detonate"}, {"default", false}},
        Dictionary{{"name", "orb_push"},
                   {"kind", "Direction"},
                   {"label", "Orb Push"},
                   {"directions", engine::Array{"NW", "N", "NE", "W", "Neutral", "E", "SW", "S", "SE"}},
                   {"default", Dictionary{{"x", std::int64_t{0}}, {"y", std::int64_t{0}}}}},
        Dictionary{{"name", "lock_orb"}, {"kind", "Check"}, {"label", "Lock Orb"}, {"default", false}},
    };
    std::string error;
    std::optional<sim::MoveOptions> options = sim::MoveOptions::from_variant(declaration, &error);
    return options ? *options : sim::MoveOptions();
  }();
  return declared;
}

bool Wizard::aerial_movement_disabled() const {
  const auto* parry = sim::node_cast<sim::GroundedParryState>(current_state());
  return parry && parry->disable_aerial_movement;
}

bool Wizard::extra_option_shown(const std::string& name) const {
  const Orb* o = orb();
  if (name == "orb_push") return o && !o->locked;
  if (name == "lock_orb") return o && o->lock_cooldown == 0;
  if (name == "detonate") return !spark_bombs.empty();
  if (name == "hover") {
    if (current_state_name().find("Knockdown") != std::string::npos) return false;
    // A running hover stays on the panel even when the gauge is at or below HOVER_MIN_AMOUNT.
    return can_hover() || hovering;
  }
  if (name == "fast_fall") return can_fast_fall();
  return true;
}

bool Wizard::extra_option_enabled(const std::string& name, const sim::StateInterface* move,
                                  bool /*will_restart*/) const {
  if (name != "hover" && name != "fast_fall") return true;
  if (aerial_movement_disabled()) return false;
  if (name == "fast_fall") {
    // The move being picked is judged, or the current state when none is, so picking a grounded
    // parry in the air also disables the fast fall.
    const sim::StateInterface* judged = move ? move : current_state();
    if (sim::node_cast<sim::GroundedParryState>(judged)) return false;
  }
  return true;
}

engine::Variant Wizard::extra_option_value(const std::string& name) const {
  // The air modes open as the wizard holds them, hover winning over a fast fall; a guard that
  // forbids aerial movement or a knockdown opens hover released.
  const bool hover =
      hovering && !aerial_movement_disabled() && current_state_name().find("Knockdown") == std::string::npos;
  if (name == "hover") return Variant(hover);
  if (name == "fast_fall") return Variant(fast_falling && !hover);
  if (name == "detonate") return Variant(detonating_bombs);
  if (name == "lock_orb") {
    const Orb* o = orb();
    return Variant(o && o->locked);
  }
  return {};
}

std::vector<std::string> Wizard::extra_options_released_by(const std::string& name) const {
  // Hovering and fast falling exclude each other.
  if (name == "hover") return {"fast_fall"};
  if (name == "fast_fall") return {"hover"};
  return {};
}

// ---- Queries ----

Orb* Wizard::orb() const {
  // spawn_orb stores only the name, so the object is looked up afresh and no pointer is kept
  // across ticks. The cast gives null when the name leads to something other than an Orb.
  if (orb_projectile.empty()) return nullptr;
  return dynamic_cast<Orb*>(obj_from_name(orb_projectile));
}

TelekinesisProjectile* Wizard::boulder() const {
  if (boulder_projectile.empty()) return nullptr;
  return dynamic_cast<TelekinesisProjectile*>(obj_from_name(boulder_projectile));
}

bool Wizard::holding_unlaunched_object() const {
  const TelekinesisProjectile* b = boulder();
  return b && !b->launched;
}

Fixed Wizard::tether_pull(std::int64_t elapsed) {
  // The power rises in steps of three ticks, rounded to the nearest: elapsed 4 gives 1.33 and
  // power 1, elapsed 5 gives 1.67 and power 2. With the 1.5 and 0.95 named in the header, the pull
  // at 5 is 1.5 * 0.9025, about 1.354.
  const std::int64_t power = (Fixed::from_int(elapsed) / Fixed::from_int(3)).to_int_round();
  return TETHER_SPEED * FixedMath::powu(TETHER_FALLOFF, power);
}

// ---- Own operations ----

void Wizard::add_geyser_charge() {
  geyser_charge = std::min<std::int64_t>(geyser_charge + 1, MAX_GEYSER_CHARGES);
  play_sound("Droplet");
}

void Wizard::add_spark_bomb(const std::string& bomb_name) { spark_bombs.push_back(bomb_name); }

void Wizard::spawn_orb() {
  const std::int64_t facing = get_facing_int();
  spawn_particle_effect_relative(std::string(ORB_SPAWN_PARTICLE),
                                 {Fixed::from_int(ORB_SPAWN_X), Fixed::from_int(ORB_SPAWN_Y)});
  auto* spawned = dynamic_cast<Orb*>(spawn_object(ORB_SCENE, ORB_SPAWN_X, ORB_SPAWN_Y));
  if (!spawned) return;
  orb_projectile = spawned->obj_name;
  spawned->last_push_x = Fixed::from_int(facing);
}

void Wizard::apply_grav_fast_fall() { move_directly(Fixed::zero(), FAST_FALL_SPEED); }

void Wizard::start_moisture_effect() { play_sound("DrawMoisture"); }

void Wizard::stop_moisture_effect() { stop_sound("DrawMoisture"); }

// Does not test launched, so an object already in flight gets drop() too. The name is cleared even
// when nothing answers to it, and boulder() then returns null until another name is stored.
void Wizard::drop_boulder() {
  if (TelekinesisProjectile* b = boulder()) b->drop();
  boulder_projectile.clear();
}

// ---- Fighter ----

void Wizard::init() {
  // Set here, not at construction: the scene loader copies the inherited scene's fields over a new node.
  extra_options = extra_option_declaration().to_variant();
  Fighter::init();
  hover_left = infinite_resources ? HOVER_AMOUNT : HOVER_START_AMOUNT;
  geyser_charge = infinite_resources ? MAX_GEYSER_CHARGES : 0;
  // Saves the normal dash speed before any boost, because set_spark_speed_body overwrites it in
  // the state and needs this value to put it back.
  if (const auto* dash = dynamic_cast<const sim::Dash*>(get_state("DashForward")))
    default_dash_speed = dash->dash_speed;
}

void Wizard::on_got_hit() {
  Fighter::on_got_hit();
  hovering = false;
  fast_falling = false;
  drop_boulder();
}

void Wizard::stack_move_in_combo(const std::string& move_name) {
  Fighter::stack_move_in_combo(move_name);
  const std::optional<std::int64_t> used = fighter_combo_moves_used("TomeSlap");
  if (move_name == "TomeSlap" && used && *used >= 5) unlock_achievement("ACH_SUGARCOAT");
}

void Wizard::gain_super_meter(std::optional<std::int64_t> amount, Fixed stale_amount) {
  if (!amount) return;
  std::int64_t gain = *amount;
  // A live orb halves the gain, rounded to a whole number: 10 becomes 5.
  if (orb()) gain = (Fixed::from_int(gain) * Fixed::from_text("0.5")).to_int_round();
  Fighter::gain_super_meter(gain, stale_amount);
}

void Wizard::incr_combo(bool scale, bool projectile, bool force, std::int64_t combo_scale_amount) {
  const std::string state = current_state_name();
  // combo_count is tested before the base call, so the opening hit of a combo is what earns a
  // charge. Projectiles earn none, nor does a hit from a state whose name contains Geyser or
  // Burst, so a geyser does not refill itself.
  if (!projectile && combo_count < 1 && state.find("Geyser") == std::string::npos &&
      state.find("Burst") == std::string::npos)
    add_geyser_charge();
  Fighter::incr_combo(scale, projectile, force, combo_scale_amount);
}

void Wizard::on_state_started(sim::StateInterface& state) {
  Fighter::on_state_started(state);
  const sim::CharacterState* move = move_state(&state);
  // The two tests differ on hover. A hurt interrupt alone leaves hovering set, and tick_air_modes
  // then neither slows nor drains it while that state lasts; only a CharacterHurtState ends it.
  if (move && move->busy_interrupt_type == sim::CharacterState::BusyInterrupt::Hurt) {
    fast_falling = false;
    detonating_bombs = false;
  }
  if (dynamic_cast<const sim::CharacterHurtState*>(&state)) {
    hovering = false;
    detonating_bombs = false;
  }
}

bool Wizard::is_in_install_super() const { return orb() != nullptr || spark_speed_frames > 0; }

void Wizard::on_roll_started() {
  hovering = false;
  fast_falling = false;
}

void Wizard::on_parried() {
  Fighter::on_parried();
  add_geyser_charge();
}

void Wizard::on_blocked_melee_attack() {
  Fighter::on_blocked_melee_attack();
  hovering = false;
  drop_boulder();
}

// Hover, detonation and the orb push are only noted here and carried out by tick, while locking
// and the opening speed of a fast fall take effect at once. An extra that is not a dictionary
// changes nothing beyond what the base does.
void Wizard::process_extra(const Variant& extra) {
  Fighter::process_extra(extra);
  if (!extra.is_dictionary()) return;
  const Dictionary& options = extra.as_dictionary();
  // The panel's rules, judged again: a record from a peer or a replay gets no more than the panel
  // offers. The air modes are not taken out of a guard that forbids aerial movement, nor a fast fall
  // out of a grounded guard.
  const bool air_locked = aerial_movement_disabled();
  const sim::StateInterface* chosen = get_state(queued_action);
  const bool grounded_guard =
      sim::node_cast<sim::GroundedParryState>(chosen ? chosen : current_state()) != nullptr;
  bool value = false;
  // With the gauge at or below HOVER_MIN_AMOUNT a running hover ends here, whatever was sent.
  // Above it, a record without the key leaves hovering as it was.
  if (can_hover()) {
    if (flag(options, "hover", &value)) {
      // A released or disabled button sends its default, off.
      value = value && !air_locked && current_state_name().find("Knockdown") == std::string::npos;
      if (value && !hovering) play_sound("FastFall");
      // The preview follows the record exactly as the live match does (ghost_started_hovering
      // stays off): a preview that kept hovering whatever the record said showed what the live
      // match would not do.
      hovering = value;
    }
  } else {
    hovering = false;
  }
  // Unlike hover, a record without the key ends the fast fall, through the else branch.
  if (can_fast_fall() && flag(options, "fast_fall", &value)) {
    value = value && !air_locked && !grounded_guard;
    if (value && !fast_falling) {
      play_sound("FastFall");
      set_vel(chara.get_vel_x(), FAST_FALL_SPEED);
    }
    fast_falling = value;
  } else {
    fast_falling = false;
  }
  const Orb* o = orb();
  // Judged against the lock as it stood before lock_orb is read below, so one record cannot unlock
  // the orb and also push it.
  if (const Variant* push = options.find("orb_push"); push && push->is_dictionary() && o && !o->locked) {
    const Variant x = push->as_dictionary().get("x");
    const Variant y = push->as_dictionary().get("y");
    if (x.is_int() && y.is_int()) {
      has_orb_push = true;
      // Each axis is cut to -1, 0 or 1, so a sent 5 counts as 1.
      orb_push_x = std::clamp<std::int64_t>(x.as_int(), -1, 1);
      orb_push_y = std::clamp<std::int64_t>(y.as_int(), -1, 1);
    }
  }
  if (flag(options, "detonate", &value)) detonating_bombs = value;
  if (Orb* live = orb(); live && flag(options, "lock_orb", &value)) {
    if (!value && live->locked) live->unlock();
    // Locking is not offered while the orb recovers from a push block.
    if (value && !live->locked && live->lock_cooldown == 0) live->lock();
  }
}

// Turning the boost off relies on default_dash_speed from init and on the fighter's own speed and
// friction fields. A state that is missing or of another type is skipped.
void Wizard::set_spark_speed_body(bool on) {
  auto* dash = dynamic_cast<sim::Dash*>(get_state("DashForward"));
  auto* jump = dynamic_cast<sim::Jump*>(get_state("Jump"));
  auto* double_jump = dynamic_cast<sim::Jump*>(get_state("DoubleJump"));
  const Fixed jump_x = on ? SPARK_SPEED_JUMP_X_MODIFIER : Fixed::one();
  if (jump) jump->x_modifier = jump_x;
  if (double_jump) double_jump->x_modifier = jump_x;
  if (on) {
    chara.set_max_ground_speed(Fixed::from_int(SPARK_EXPLOSION_GROUND_SPEED));
    chara.set_max_air_speed(Fixed::from_int(SPARK_EXPLOSION_AIR_SPEED));
    if (dash) dash->dash_speed = SPARK_EXPLOSION_DASH_SPEED;
    return;
  }
  if (dash) dash->dash_speed = default_dash_speed;
  chara.set_max_ground_speed(max_ground_speed);
  chara.set_max_air_speed(max_air_speed);
  chara.set_ground_friction(ground_friction);
  chara.set_air_friction(air_friction);
}

void Wizard::tick_spark_speed() {
  if (spark_speed_frames <= 0) return;
  // Reapplied on each tick of the boost, so limits reset in between do not last.
  set_spark_speed_body(true);
  if (spark_speed_frames % SPARK_SPEED_SOUND_EVERY == 0) play_sound("SparkSpeed");
  if (hitlag_ticks > 0) return;
  // The boost comes off before Fighter::tick runs. A count of 3 set before this call goes 2, 1, 0
  // without hitlag, and Fighter::tick sees the boost twice.
  if (--spark_speed_frames == 0) {
    set_spark_speed_body(false);
    stop_sound("SparkSpeed");
  }
}

void Wizard::tick_air_modes() {
  if (is_grounded()) fast_falling = false;
  // Hover is handled first and clears fast_falling, so it wins when one record turned on both.
  if (hovering) {
    fast_falling = false;
    const sim::CharacterState* state = move_state(current_state());
    if (!(state && state->busy_interrupt_type == sim::CharacterState::BusyInterrupt::Hurt)) {
      const Fixed vy = chara.get_vel_y();
      set_vel(chara.get_vel_x(),
              vy * (vy < Fixed::zero() ? HOVER_VEL_Y_NEG_MODIFIER : HOVER_VEL_Y_POS_MODIFIER));
      // The minimum is not tested here, so a hover already running can use up what lies below it,
      // until the next process_extra.
      if (hover_left > 0 && !infinite_resources) {
        hover_left -= hover_drain_amount;
        if (hover_left <= 0) {
          hovering = false;
          hover_left = 0;
        }
      }
    }
  }
  if (fast_falling) {
    hovering = false;
    if (!infinite_resources) {
      hover_left -= fast_fall_drain_amount;
      if (hover_left <= 0) {
        fast_falling = false;
        hover_left = 0;
      }
    }
    apply_grav_fast_fall();
  }
  const bool fast = hover_left >= HOVER_MIN_AMOUNT;
  // Recovery runs even while a mode drains the gauge, so a tick's net cost is the drain less the
  // gain. The slower or faster refill by gauge level applies on the ground only.
  std::int64_t gain =
      is_grounded() ? (fast ? hover_gain_amount : hover_gain_amount_depleted) : hover_gain_amount_air;
  // Holding an unlaunched object halves the gain in whole numbers, so 5 becomes 2. Below the
  // minimum it takes off 1 instead, so a gain of 0 becomes -1 and the gauge sinks; the end of tick
  // lifts a negative gauge to 0.
  if (holding_unlaunched_object()) gain = fast ? gain / 2 : gain - 1;
  hover_left = std::min<std::int64_t>(hover_left + gain, HOVER_AMOUNT);
}

void Wizard::tick_orb_upkeep() {
  Orb* o = orb();
  if (!o) {
    orb_duration = 0;
    orb_accumulator = 0;
    return;
  }
  // The cost grows with the orb's age: after k full periods of ORB_DRAIN_INCREASE_FREQUENCY ticks,
  // a tick costs ORB_SUPER_DRAIN + k.
  use_super_meter(ORB_SUPER_DRAIN + orb_accumulator);
  // The orb goes only when the current meter and the stored supers are both used up.
  if (super_meter == 0 && supers_available == 0) {
    o->disable();
    orb_duration = 0;
    orb_accumulator = 0;
    return;
  }
  ++orb_duration;
  if (orb_duration % ORB_DRAIN_INCREASE_FREQUENCY == 0) ++orb_accumulator;
}

void Wizard::tick_orb_push() {
  if (has_orb_push && (orb_push_x != 0 || orb_push_y != 0)) {
    if (Orb* o = orb()) {
      // Normalised so that a diagonal is no faster than a straight push: (1, 1) gives about 0.707
      // of ORB_PUSH_SPEED on each axis.
      const FixedVec2 push = FixedMath::normalized_vec_times(Fixed::from_int(orb_push_x),
                                                             Fixed::from_int(orb_push_y), ORB_PUSH_SPEED);
      o->push(push.x, push.y);
    }
  }
  // Cleared whether or not an orb took it, so a push is not saved for a later orb.
  has_orb_push = false;
  orb_push_x = 0;
  orb_push_y = 0;
}

void Wizard::tick_detonation() {
  if (!detonating_bombs) return;
  // The list dates from the previous tick's scan, as tick detonates before it scans. Damage is per
  // bomb, so three in range cost SPARK_BOMB_SELF_DAMAGE three times. Nothing reached from explode
  // may change nearby_spark_bombs while this loop walks it.
  for (const std::string& name : nearby_spark_bombs) {
    auto* bomb = dynamic_cast<SparkBomb*>(obj_from_name(name));
    if (!bomb) continue;
    bomb->explode(true);
    take_damage(SPARK_BOMB_SELF_DAMAGE);
  }
}

void Wizard::scan_spark_bombs() {
  nearby_spark_bombs.clear();
  // Vanished bombs go first, so the empty test at the end can switch detonation off. Until then
  // the flag stays set and catches bombs that come into range later.
  std::erase_if(spark_bombs, [this](const std::string& name) { return obj_from_name(name) == nullptr; });
  const FixedVec2 here = centre_of(*this);
  for (const std::string& name : spark_bombs) {
    const auto* bomb = dynamic_cast<const SparkBomb*>(obj_from_name(name));
    if (!bomb || !bomb->armed || bomb->exploded) continue;
    const FixedVec2 there = centre_of(*bomb);
    if (FixedMath::vec_dist(here.x, here.y, there.x, there.y) < SPARK_BOMB_PUSH_DISTANCE)
      nearby_spark_bombs.push_back(name);
  }
  if (spark_bombs.empty()) detonating_bombs = false;
}

void Wizard::tick_tether() {
  if (tether_ticks <= 0) return;
  bool ended = false;
  const Orb* o = orb();
  if (!o) {
    ended = true;
  } else {
    // A tether started at TETHER_TICKS has elapsed 0 on its first tick, which gives the full
    // TETHER_SPEED.
    const Fixed pull = tether_pull(TETHER_TICKS - tether_ticks);
    const FixedVec2 from = centre_of(*this);
    const FixedVec2 to = centre_of(*o);
    const FixedVec2 force = FixedMath::normalized_vec_times(to.x - from.x, to.y - from.y, pull);
    apply_force(force.x, is_grounded() ? Fixed::zero() : force.y);
    if (pull < TETHER_SPEED_MIN) ended = true;
  }
  const sim::CharacterState* state = move_state(current_state());
  if (state && state->is_hurt_state) ended = true;
  if (ended) {
    tether_ticks = 0;
  } else {
    --tether_ticks;
  }
}

// The order matters: spark speed precedes the fighter's own tick so that its limits are in force
// there. Hitlag stops the air modes, while the orb, the bombs and the tether carry on.
void Wizard::tick() {
  tick_spark_speed();
  Fighter::tick();
  if (hitlag_ticks <= 0) tick_air_modes();
  tick_orb_upkeep();
  tick_orb_push();
  tick_detonation();
  if (flame_wave_cooldown > 0) --flame_wave_cooldown;
  scan_spark_bombs();
  tick_tether();
  // The gust count outlives a finished combo while the opponent is in a state marked endless.
  if (combo_count <= 0) {
    const sim::Fighter* other = opponent();
    const auto* other_state = other ? dynamic_cast<const sim::ObjectState*>(other->current_state()) : nullptr;
    if (!(other_state && other_state->endless)) gusts_in_combo = 0;
  }
  if (hover_left < 0) hover_left = 0;
}

// ---- BaseObj ----

void Wizard::apply_grav_custom(Fixed grav, Fixed fall_speed) {
  if (hovering) return;
  Fighter::apply_grav_custom(grav, fall_speed);
}

void Wizard::apply_grav() {
  // A fast fall adds this pull to the normal gravity below, which runs as well unless hovering.
  if (fast_falling) apply_grav_custom(FAST_FALL_SPEED, FAST_FALL_SPEED);
  if (!hovering) Fighter::apply_grav();
}

void Wizard::apply_fric() {
  if (!is_grounded() || !hovering) {
    Fighter::apply_fric();
    return;
  }
  apply_x_fric(HOVER_GROUND_FRIC);
}

void Wizard::on_got_parried() {
  Fighter::on_got_parried();
  if (spark_speed_frames > 0) hitlag_ticks += SPARK_SPEED_PARRY_HITLAG;
  hovering = false;
}

// Joins the wizard's own state to the fighter's hash. A field added to the class stays invisible
// to the hash until it is listed here.
std::uint32_t Wizard::state_hash() const {
  engine::Array bombs;
  for (const std::string& name : spark_bombs) bombs.push_back(name);
  engine::Array nearby;
  for (const std::string& name : nearby_spark_bombs) nearby.push_back(name);
  engine::Array parts{static_cast<std::int64_t>(Fighter::state_hash()),
                      hover_left,
                      hovering,
                      fast_falling,
                      ghost_started_hovering,
                      gusts_in_combo,
                      tether_ticks,
                      geyser_charge,
                      orb_projectile,
                      orb_duration,
                      orb_accumulator,
                      can_flame_wave,
                      flame_wave_cooldown,
                      can_vile_clutch,
                      has_orb_push,
                      orb_push_x,
                      orb_push_y,
                      detonating_bombs,
                      boulder_projectile,
                      bombs,
                      nearby,
                      spark_speed_frames,
                      default_dash_speed};
  return engine::value_hash(parts);
}

}  // namespace characters::wizard

/*
 * Runs the mutant's turn options and jukes on top of the shared Fighter rules. Queries ask which
 * options and directions are on offer; process_extra later judges the ordered direction again
 * through juke_fault and passes it to start_juke, which sets the direction and counters and pays
 * the pips. tick spends the counters in tick_juke before the base tick, and the gravity overrides
 * read the same counters. Hits, parries and blocked specials earn pips back. Projectiles are held
 * by object name and looked up when needed, so a name can outlive its object.
 */
#include "characters/mutant/Mutant.h"

#include <algorithm>
#include <optional>

#include "characters/mutant/AcidBubble.h"
#include "characters/mutant/BeastState.h"
#include "characters/mutant/CausticSpike.h"
#include "characters/mutant/GasBomb.h"
#include "characters/mutant/SlopDash.h"
#include "characters/mutant/Swipe.h"
#include "engine/ValueHash.h"
#include "sim/fixed/FixedMath.h"
#include "sim/states/CharacterState.h"
#include "sim/states/Grab.h"
#include "sim/states/GroundedParryState.h"
#include "sim/states/Jump.h"
#include "sim/states/ThrowState.h"

namespace characters::mutant {

using engine::Dictionary;
using engine::Variant;
using sim::FixedMath;
using sim::FixedVec2;

namespace {

const sim::CharacterState* move_state(const sim::StateInterface* state) {
  return dynamic_cast<const sim::CharacterState*>(state);
}

// Matches by substring, so HardKnockdown counts as well as Knockdown, and so would a new state
// with that word in its name.
bool in_knockdown(const sim::BaseObj& obj) {
  return obj.current_state_name().find("Knockdown") != std::string::npos;
}

// A part of a juke direction: -1, 0 or 1; anything else is none.
std::optional<std::int64_t> juke_part(const Dictionary& dir, const char* key) {
  const Variant value = dir.get(key);
  // The type is tested before as_int reads the value. A 2 is refused as well: juke_cost compares x
  // directly with the opponent's direction, so a larger number would not match either side.
  if (!value.is_int() || value.as_int() < -1 || value.as_int() > 1) return std::nullopt;
  return value.as_int();
}

}  // namespace

// Null when obj has no fighter or its fighter is another character, so the result has to be tested
// before use.
Mutant* mutant_owner(const sim::BaseObj& obj) { return dynamic_cast<Mutant*>(obj.get_fighter()); }

const sim::MoveOptions& Mutant::extra_option_declaration() {
  static const sim::MoveOptions declared = [] {
    const Variant declaration = engine::Array{
        Dictionary{{"name", "spike_enabled"}, {"kind", "Check"}, {"label", "Spike"}, {"default", true}},
        Dictionary{{"name", "bloom"}, {"kind", "Check"}, {"label", "Bloom"}, {"default", false}},
        Dictionary{{"name", "juke"}, {"kind", "Check"}, {"label", "Juke"}, {"default", false}},
        Dictionary{{"name", "juke_dir"},
                   {"kind", "Direction"},
                   {"label", "Juke Direction"},
                   {"directions", engine::Array{"NW", "N", "NE", "W", "Neutral", "E", "SW", "S", "SE"}},
                   {"default", Dictionary{{"x", std::int64_t{0}}, {"y", std::int64_t{0}}}}},
        Dictionary{{"name", "back_juke"}, {"kind", "Check"}, {"default", false}},
    };
    std::string error;
    std::optional<sim::MoveOptions> options = sim::MoveOptions::from_variant(declaration, &error);
    return options ? *options : sim::MoveOptions();
  }();
  return declared;
}

void Mutant::init() {
  // Set here, not at construction: the scene loader copies the inherited scene's fields over a new node.
  extra_options = extra_option_declaration().to_variant();
  Fighter::init();
}

bool Mutant::extra_option_shown(const std::string& name) const {
  if (name == "spike_enabled") return spike_cancellable();
  if (name == "bloom") return bloom_available();
  // Derived from the direction where the juke is taken; the panel never asks for it.
  if (name == "back_juke") return false;
  if (name == "juke" || name == "juke_dir") {
    const std::string& state = current_state_name();
    if (state == "Knockdown" || state == "HardKnockdown") return false;
    if (const auto* parry = sim::node_cast<sim::GroundedParryState>(current_state());
        parry && parry->disable_aerial_movement)
      return false;
    const sim::Fighter* other = opponent();
    // One pip is enough to show the option, since a neutral juke costs 1; dearer directions are
    // filtered one by one in extra_option_directions. A missing opponent does not hide it.
    return juke_pips >= 1 && !(other && other->combo_count > 0);
  }
  return true;
}

bool Mutant::extra_option_enabled(const std::string& name, const sim::StateInterface* move,
                                  bool /*will_restart*/) const {
  if (name == "juke" || name == "juke_dir") return extra_option_directions("juke_dir", move) != 0;
  return true;
}

std::vector<std::string> Mutant::extra_options_pressed_by(const std::string& name) const {
  // Choosing a direction means to juke there.
  if (name == "juke_dir") return {"juke"};
  return {};
}

std::uint16_t Mutant::extra_option_directions(const std::string& name,
                                              const sim::StateInterface* move) const {
  if (name != "juke_dir") return 0x1ff;
  std::uint16_t offered = 0;
  // Bits run row by row from the top left, in the order of the declared directions, with negative
  // y as up: NW (-1, -1) is bit 0, Neutral is (0 + 1) * 3 + 0 + 1 = 4, E is 5 and SE is 8. The
  // declared list and this formula have to change together.
  for (std::int64_t y = -1; y <= 1; ++y)
    for (std::int64_t x = -1; x <= 1; ++x)
      if (juke_fault(x, y, move).empty())
        offered = static_cast<std::uint16_t>(offered | (1u << ((y + 1) * 3 + x + 1)));
  return offered;
}

// ---- Pips and jukes ----

void Mutant::add_juke_pips(std::int64_t amount) {
  // Gains at a full bar are lost, and a cost above the held pips would simply stop at 0. That is
  // why juke_fault checks the price before start_juke pays it.
  juke_pips = std::clamp<std::int64_t>(juke_pips + amount, 0, JUKE_PIPS);
}

std::int64_t Mutant::juke_cost(std::int64_t x, std::int64_t y) const {
  if (x == 0 && y == 0) return 1;
  const std::int64_t opponent_dir = get_opponent_dir();
  // Away is the side opposite the opponent; when get_opponent_dir gives 0, it is the side behind
  // the mutant's facing. With the opponent at 1, x = -1 costs JUKE_PIPS_PER_USE + 1, while x = 1
  // or a straight vertical juke costs JUKE_PIPS_PER_USE. While the mutant's own combo_count is
  // above 0 the surcharge is dropped.
  const bool away = x != 0 && opponent_dir != 0 ? x != opponent_dir : x != 0 && x == -get_facing_int();
  return away && combo_count <= 0 ? JUKE_PIPS_PER_USE + 1 : JUKE_PIPS_PER_USE;
}

std::string Mutant::juke_fault(std::int64_t x, std::int64_t y) const {
  if (queued_action == "DashBackward") return "no juke with a back dash";
  return juke_fault(x, y, get_state(queued_action));
}

std::string Mutant::juke_blocked(const sim::StateInterface* chosen) const {
  if (chosen && chosen->state_name == "DashBackward") return "no juke with a back dash";
  if (in_knockdown(*this)) return "no juke while knocked down";
  if (const sim::Fighter* other = opponent(); other && other->combo_count > 0)
    return "no juke while the opponent combos";
  if (const auto* parry = sim::node_cast<sim::GroundedParryState>(current_state());
      parry && parry->disable_aerial_movement) {
    return "no juke out of this guard";
  }
  // A defensive choice takes no juke; continuing is judged by the current state.
  const sim::CharacterState* judged = chosen ? move_state(chosen) : move_state(current_state());
  // A chosen state that is no CharacterState leaves judged null and passes this test; the current
  // state is not consulted in its place.
  if (judged && judged->type == sim::CharacterState::ActionType::Defense) return "no juke beside a defence";
  if (juke_pips < 1) return "no juke pips";
  return {};
}

std::string Mutant::juke_fault(std::int64_t x, std::int64_t y,
                               const sim::StateInterface* chosen_state) const {
  if (std::string blocked = juke_blocked(chosen_state); !blocked.empty()) return blocked;
  if (juke_cost(x, y) > juke_pips) return "the juke costs more pips than are held";
  // Upward jukes need the air and an air option, unless the move offers them itself; downward ones
  // need the air, unless the move offers them on the ground.
  const sim::CharacterState* chosen = move_state(chosen_state);
  const auto* beast = dynamic_cast<const BeastState*>(chosen);
  // SlopDash is tested by class because it is built on sim::AirDash and has no BeastState flag to
  // read.
  const bool force_up = (beast && beast->force_air_juke) || dynamic_cast<const SlopDash*>(chosen);
  if (y < 0 && !force_up && (is_grounded() || air_movements_left <= 0))
    return "no air option for an upward juke";
  if (y > 0 && is_grounded() && !(beast && beast->force_air_juke_allow_down))
    return "no downward juke on the ground";
  return {};
}

void Mutant::start_juke(std::int64_t x, std::int64_t y) {
  const std::int64_t cost = juke_cost(x, y);
  // Normalising splits the speed between the axes of a diagonal: {1, 1} becomes about {0.707,
  // 0.707}, so it covers no more ground per tick than a straight downward juke.
  const FixedVec2 dir = FixedMath::normalized_vec(Fixed::from_int(x), Fixed::from_int(y));
  juke_dir_x = dir.x;
  juke_dir_y = dir.y;
  juke_ticks = JUKE_TICKS;
  create_speed_after_image_from_style(2);
  if (y < 0) {
    set_vel(chara.get_vel_x() * UP_JUKE_KEEP_VEL_X, chara.get_vel_y() * UP_JUKE_KEEP_VEL_Y);
    up_juke_ticks = UP_JUKE_TICKS;
    const sim::CharacterState* chosen = move_state(get_state(queued_action));
    // A chosen move with uses_air_movement set is not charged an air option here. The floor at 0
    // matters for moves that force the upward juke, which may start one with no air option left.
    if (!(chosen && chosen->uses_air_movement))
      air_movements_left = std::max<std::int64_t>(air_movements_left - 1, 0);
    apply_force(Fixed::zero(), UP_JUKE_DOWN_FORCE);
    started_up_juke_from_ground = is_grounded();
  }
  if (x == 0 && y == 0) {
    juke_ticks = NEUTRAL_JUKE_TICKS;
  } else if (x != 0) {
    juke_ticks = SIDE_JUKE_TICKS;
  }
  add_juke_pips(-cost);
  juked_this_turn = true;
  play_sound("Juke");
  play_sound("Juke2");
}

// The name stays set after the spike is gone, which is why the disabled flag is tested here and in
// spike_cancellable. A second call does nothing.
void Mutant::disable_spike() {
  if (spike_projectile.empty()) return;
  if (sim::BaseObj* spike = obj_from_name(spike_projectile); spike && !spike->disabled) spike->disable();
}

bool Mutant::spike_cancellable() const {
  if (spike_projectile.empty()) return false;
  const auto* spike = dynamic_cast<const CausticSpike*>(obj_from_name(spike_projectile));
  return spike && !spike->disabled && spike->can_cancel;
}

bool Mutant::gas_bomb_live() const {
  if (gas_bomb_projectile.empty()) return false;
  const sim::BaseObj* bomb = obj_from_name(gas_bomb_projectile);
  return bomb && !bomb->disabled;
}

bool Mutant::bloom_available() const {
  if (!gas_bomb_live()) return false;
  const auto* bomb = dynamic_cast<const GasBomb*>(obj_from_name(gas_bomb_projectile));
  const GasBombDefault* flight = bomb ? bomb->flight() : nullptr;
  // The comparison is strict: at BLOOM_AVAILABLE_TICK itself the bloom is not yet on offer.
  return flight && flight->current_tick > GasBombDefault::BLOOM_AVAILABLE_TICK && !flight->bloom_queued;
}

bool Mutant::shockwave_live() const {
  if (shockwave_projectile.empty()) return false;
  const sim::BaseObj* wave = obj_from_name(shockwave_projectile);
  return wave && !wave->disabled;
}

// ---- Fighter ----

bool Mutant::is_in_install_super() const { return can_air_dash || current_state_name() == "AirDash"; }

void Mutant::launched_by(const sim::HitboxData& record) {
  Fighter::launched_by(record);
  disable_spike();
  // A juke answered by the opponent's Burst gives back half a use, by integer division: with 2
  // pips a use, 1 comes back.
  if (const sim::Fighter* other = opponent();
      juked_this_turn && other && other->current_state_name() == "Burst")
    add_juke_pips(JUKE_PIPS_PER_USE / 2);
}

void Mutant::on_parried() {
  Fighter::on_parried();
  add_juke_pips(JUKE_PIPS_PER_USE);
}

void Mutant::process_extra(const Variant& extra) {
  // These flags describe one turn. They are cleared ahead of the early returns, so a record
  // without options resets them too.
  bc_charge = false;
  juke_startup_ticks = 0;
  juked_this_turn = false;
  bloomed_last_turn = false;
  Fighter::process_extra(extra);
  if (!extra.is_dictionary()) return;
  const Dictionary& options = extra.as_dictionary();
  if (const Variant* spike = options.find("spike_enabled"); spike && spike->is_bool() && !spike->as_bool())
    disable_spike();
  if (const Variant* bloom = options.find("bloom"); bloom && bloom->is_bool() && bloom->as_bool()) {
    const auto* bomb = dynamic_cast<const GasBomb*>(obj_from_name(gas_bomb_projectile));
    if (GasBombDefault* flight = bomb ? bomb->flight() : nullptr) {
      flight->bloom_queued = true;
      bloomed_last_turn = true;
    }
  }
  // A panel writes the direction with its toggle; a record without the toggle orders by direction alone.
  if (const Variant* ordered = options.find("juke"); ordered && !(ordered->is_bool() && ordered->as_bool()))
    return;
  const Variant* dir = options.find("juke_dir");
  if (!dir || !dir->is_dictionary()) return;
  const std::optional<std::int64_t> x = juke_part(dir->as_dictionary(), "x");
  const std::optional<std::int64_t> y = juke_part(dir->as_dictionary(), "y");
  // The record's own back_juke flag is not trusted: the cost follows the direction.
  if (!x || !y || !juke_fault(*x, *y).empty()) return;
  start_juke(*x, *y);
}

void Mutant::process_action(const std::string& action) {
  Fighter::process_action(action);
  const sim::CharacterState* chosen = move_state(get_state(action));
  // previous_action still holds the action before this one, so it must be overwritten after the
  // test. An AirDash followed by a move with hitboxes sets can_air_dash.
  if (chosen && chosen->has_hitboxes() && previous_action == "AirDash") can_air_dash = true;
  previous_action = action;
}

void Mutant::tick() {
  // Without initiative the juke starts late. The count is set on the turn's first frame and drops
  // by one a tick in the branch below, so a count of 3, set once, holds the juke for three ticks
  // without spending its own.
  if (!initiative && turn_frames == 0) juke_startup_ticks = JUKE_STARTUP_TICKS_NO_INITIATIVE;
  if (twist_sprite_visible) twist_sprite_frame = (twist_sprite_frame + 1) % TWIST_SPRITE_FRAMES;
  // Hitlag and blockstun pause a juke rather than shorten it, because tick_juke, which counts it
  // down, is skipped.
  if ((juke_ticks > 0 || up_juke_ticks > 0) && hitlag_ticks <= 0 && blockstun_ticks <= 0 &&
      juke_startup_ticks <= 0) {
    tick_juke();
  } else if (juke_startup_ticks > 0) {
    --juke_startup_ticks;
  }
  if (is_grounded()) air_vaults = 0;
  if (in_sadness()) juke_pips = 0;
  const sim::CharacterState* state = move_state(current_state());
  if ((state && state->is_hurt_state) || in_knockdown(*this)) {
    juke_ticks = 0;
    up_juke_ticks = 0;
  }
  // Comes after the in_sadness reset, so infinite resources win when both hold.
  if (infinite_resources) juke_pips = JUKE_PIPS;
  Fighter::tick();
  tick_trails();
}

// The bomb is looked up by name each tick instead of being held by pointer. A missing or disabled
// bomb sends no point, which makes the trail shrink; finished trails are erased after the loop,
// since erasing inside it would invalidate the iteration.
void Mutant::tick_trails() {
  for (GasBombTrail& trail : gas_bomb_trails) {
    sim::BaseObj* bomb = obj_from_name(trail.target());
    std::optional<GasBombTrail::Point> at;
    if (bomb && !bomb->disabled) {
      const engine::Vector2 p = bomb->get_pos_visual();
      at = GasBombTrail::Point{p.x, p.y};
    }
    trail.tick(at);
  }
  std::erase_if(gas_bomb_trails, [](const GasBombTrail& trail) { return trail.finished(); });
}

void Mutant::tick_juke() {
  spawn_particle_effect_relative(JUKE_EFFECT, {Fixed::zero(), Fixed::from_int(JUKE_EFFECT_HEIGHT)});
  const sim::StateInterface* current = current_state();
  const bool horizontal = !juke_dir_x.is_zero();
  const bool down = juke_dir_y > Fixed::zero();
  const bool up = juke_dir_y < Fixed::zero();
  // The base speed depends on y, so a downward diagonal uses DOWN_JUKE_SPEED for its sideways part
  // too. The factors below multiply: the slow-state and air dash ones apply in or out of a combo,
  // the dash and toward ones only outside it.
  Fixed speed = down ? DOWN_JUKE_SPEED : JUKE_SPEED;
  if (dynamic_cast<const sim::Grab*>(current) || dynamic_cast<const Swipe*>(current))
    speed = speed * SLOW_STATE_JUKE_MODIFIER;
  if (combo_count > 0) {
    speed = speed * JUKE_COMBO_MODIFIER;
  } else {
    // Neutral here means outside a combo, not a juke without direction.
    speed = speed * NEUTRAL_JUKE_MODIFIER;
    if (current_state_name() == "DashForward") speed = speed * DASH_JUKE_MODIFIER;
    if (horizontal && FixedMath::sign(juke_dir_x) == get_opponent_dir()) speed = speed * TOWARD_JUKE_MODIFIER;
  }
  if (current_state_name() == "AirDash") speed = speed * AIR_DASH_JUKE_MODIFIER;
  // This count is separate and handled before the return below, so the upward force can go on
  // after juke_ticks has run out. During a Jump or a throw the force is left out, but the count
  // still falls.
  if (up_juke_ticks > 0) {
    --up_juke_ticks;
    if (up && !dynamic_cast<const sim::Jump*>(current) && !dynamic_cast<const sim::ThrowState*>(current))
      apply_force(Fixed::zero(), started_up_juke_from_ground ? GROUNDED_UP_JUKE_GRAVITY : UP_JUKE_GRAVITY);
  }
  if (juke_ticks <= 0) return;
  --juke_ticks;
  // Compared after the decrement. A sideways count longer than JUKE_TICKS therefore has a lead-in
  // without sideways motion: starting from JUKE_TICKS + 2, the first step makes the after-image at
  // JUKE_TICKS + 1 and the push begins one step later.
  if (juke_ticks == JUKE_TICKS + 1) create_speed_after_image_from_style(2);
  if (horizontal && juke_ticks <= JUKE_TICKS) move_directly(juke_dir_x * speed, Fixed::zero());
  if (down) move_directly(Fixed::zero(), juke_dir_y * speed);
  // A neutral juke has no motion of its own; it resets momentum on each step instead.
  if (!horizontal && juke_dir_y.is_zero()) reset_momentum();
}

void Mutant::start_rebirth_fx() { spawn_limb_effect(REBIRTH_EFFECT, REBIRTH_EFFECT_LIMB); }

void Mutant::stop_rebirth_fx() { stop_particles(); }

void Mutant::on_blocked_melee_attack() {
  Fighter::on_blocked_melee_attack();
  disable_spike();
}

// ---- BaseObj ----

// A blocked special still feeds the jukes: its first hit and up to juke_pip_max_blocks more earn a
// pip each, before the base counts the block.
void Mutant::on_got_blocked() {
  // With juke_pip_max_blocks at 2, a special earns a pip at counts 0, 1 and 2 and none at 3.
  if (const auto* state = dynamic_cast<const BeastState*>(current_state());
      state && state->type == sim::CharacterState::ActionType::Special &&
      state->number_of_hits_blocked <= state->juke_pip_max_blocks)
    add_juke_pip();
  Fighter::on_got_blocked();
}

void Mutant::on_got_push_blocked() {
  if (is_neutral_juke()) juke_ticks = 0;
}

void Mutant::_on_hit_something(sim::BaseObj& object, sim::ObjectHitbox& hitbox) {
  Fighter::_on_hit_something(object, hitbox);
  if (dynamic_cast<sim::Fighter*>(&object)) start_projectile_invulnerability();
  // The mutant's own bubble, recognised by its id, can opt out of the reward; the return skips
  // bc_charge as well as the pip.
  if (const auto* bubble = dynamic_cast<const AcidBubble*>(&object);
      bubble && bubble->id == id && bubble->no_juke_pips)
    return;
  add_juke_pip();
  bc_charge = true;
}

void Mutant::apply_grav_custom(Fixed grav, Fixed fall_speed) {
  // The two gravity overrides watch different counters: this one stops while juke_ticks runs,
  // apply_grav while up_juke_ticks runs. A sideways juke alone leaves apply_grav in force.
  if (juke_ticks > 0) return;
  Fighter::apply_grav_custom(grav, fall_speed);
}

void Mutant::apply_grav() {
  if (up_juke_ticks > 0) return;
  Fighter::apply_grav();
}

void Mutant::on_got_parried() {
  Fighter::on_got_parried();
  // Depends on a juke having been taken this turn, even if its ticks have already run out.
  if (!juked_this_turn) return;
  juke_ticks = 0;
  up_juke_ticks = 0;
  hitlag_ticks += PARRIED_JUKE_HITLAG;
}

std::uint32_t Mutant::state_hash() const {
  // The order and contents of this list define the hash, so two hashes compare only when built
  // from the same list. Fixed values go in as raw numbers and thorn_set as a deep copy. A new
  // field that steers a rule belongs here; the bomb trails stay out because no rule reads them.
  engine::Array parts{static_cast<std::int64_t>(Fighter::state_hash()),
                      juke_pips,
                      juke_dir_x.raw(),
                      juke_dir_y.raw(),
                      juke_ticks,
                      up_juke_ticks,
                      juke_startup_ticks,
                      juked_this_turn,
                      started_up_juke_from_ground,
                      air_vaults,
                      can_air_dash,
                      bc_charge,
                      bloomed_last_turn,
                      shockwave_projectile,
                      spike_projectile,
                      gas_bomb_projectile,
                      poison_projectile,
                      thorn_set.duplicate(true),
                      previous_action};
  return engine::value_hash(parts);
}

}  // namespace characters::mutant

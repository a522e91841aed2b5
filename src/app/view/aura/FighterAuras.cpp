/*
 * Drives the particle emitters of one fighter's auras from the state of the match.
 * FighterStamps::update() turns conditions and events into tick stamps, and the trigger tests
 * compare those stamps, plus each emitter's own threshold stamps, with the current tick.
 * apply_state() joins the two: it picks the limb, refreshes the thresholds, places the emitter and
 * switches its emission. Both sides' stamps must be updated, and the opponent's events taken,
 * before build() or tick() runs, or the triggers answer for an older tick. All emitters of one
 * fighter share one particle budget.
 */
#include "app/view/aura/FighterAuras.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "sim/fighter/Fighter.h"
#include "sim/states/CharacterState.h"

namespace app::aura {

namespace {

// Says where a row's stamp is kept: Fighter and Opponent rows both read this fighter's
// FighterStamps, the latter only when there is an opponent, and Emitter rows read the aura's own
// trackers.
enum class Owner { Fighter, Emitter, Opponent };

// One continuous trigger: the settings key that enables it, the key of its window in ticks, and
// the window used when that key is missing. Only the member pointer that matches the owner is set,
// the other is null, so the owner must be checked before either is followed.
struct ActiveRow {
  const char* enable;
  const char* window;
  std::int64_t absent;
  Owner owner;
  std::int64_t FighterStamps::*fighter_stamp;
  std::int64_t AuraEmitter::*emitter_stamp;
};

// The continuous test's rows, in order; the first active row ends the search.
const ActiveRow ACTIVE_ROWS[] = {
    {"trigger_during_combo", "trigger_during_combo_linger", 0, Owner::Fighter, &FighterStamps::combo_active, nullptr},
    {"trigger_while_being_comboed", "trigger_while_being_comboed_linger", 0, Owner::Fighter,
     &FighterStamps::being_comboed, nullptr},
    {"trigger_during_melee_attacks", "trigger_during_melee_attacks_linger", 0, Owner::Fighter,
     &FighterStamps::melee_attack, nullptr},
    {"trigger_low_health", "trigger_low_health_linger", 0, Owner::Emitter, nullptr, &AuraEmitter::low_health},
    {"trigger_high_health", "trigger_high_health_linger", 0, Owner::Emitter, nullptr, &AuraEmitter::high_health},
    {"trigger_super_level", "trigger_super_level_linger", 0, Owner::Emitter, nullptr, &AuraEmitter::super_level},
    {"trigger_after_take_damage", "trigger_after_take_damage_duration", 30, Owner::Fighter, &FighterStamps::got_hit,
     nullptr},
    {"trigger_after_opponent_take_damage", "trigger_after_opponent_take_damage_duration", 30, Owner::Opponent,
     &FighterStamps::opponent_got_hit, nullptr},
    {"trigger_after_spawn_projectile", "trigger_after_spawn_projectile_duration", 30, Owner::Fighter,
     &FighterStamps::projectile_spawn, nullptr},
    {"trigger_projectiles_active", "trigger_projectiles_active_linger", 0, Owner::Fighter,
     &FighterStamps::projectiles_active, nullptr},
    {"trigger_after_perfect_parry", "trigger_after_perfect_parry_duration", 30, Owner::Fighter,
     &FighterStamps::perfect_parry, nullptr},
    {"trigger_after_burst", "trigger_after_burst_duration", 30, Owner::Fighter, &FighterStamps::burst, nullptr},
    {"trigger_action_type", "trigger_action_type_linger", 0, Owner::Emitter, nullptr, &AuraEmitter::action_type},
    {"trigger_during_install", "trigger_during_install_linger", 0, Owner::Fighter, &FighterStamps::install_super,
     nullptr},
    {"trigger_during_taunt", "trigger_during_taunt_linger", 0, Owner::Fighter, &FighterStamps::taunt, nullptr},
    {"trigger_during_parry_combo", "trigger_during_parry_combo_linger", 0, Owner::Fighter,
     &FighterStamps::parry_combo, nullptr},
};

// One one-shot trigger, with the same pairing of owner and member pointer as ActiveRow. It has no
// window, since an event counts only on its own tick and the next.
struct EventRow {
  const char* enable;
  Owner owner;
  std::int64_t FighterStamps::*fighter_stamp;
  std::int64_t AuraEmitter::*emitter_stamp;
};

// The one-shot test's rows, in order (the install trigger has none).
const EventRow EVENT_ROWS[] = {
    {"trigger_during_combo", Owner::Fighter, &FighterStamps::combo_started, nullptr},
    {"trigger_while_being_comboed", Owner::Fighter, &FighterStamps::being_comboed_started, nullptr},
    {"trigger_during_melee_attacks", Owner::Fighter, &FighterStamps::melee_attack_started, nullptr},
    {"trigger_low_health", Owner::Emitter, nullptr, &AuraEmitter::low_health_started},
    {"trigger_high_health", Owner::Emitter, nullptr, &AuraEmitter::high_health_started},
    {"trigger_super_level", Owner::Emitter, nullptr, &AuraEmitter::super_level_started},
    {"trigger_after_take_damage", Owner::Fighter, &FighterStamps::got_hit, nullptr},
    {"trigger_after_opponent_take_damage", Owner::Opponent, &FighterStamps::opponent_got_hit, nullptr},
    {"trigger_after_spawn_projectile", Owner::Fighter, &FighterStamps::projectile_spawn, nullptr},
    {"trigger_projectiles_active", Owner::Fighter, &FighterStamps::projectiles_first_active, nullptr},
    {"trigger_after_perfect_parry", Owner::Fighter, &FighterStamps::perfect_parry, nullptr},
    {"trigger_after_burst", Owner::Fighter, &FighterStamps::burst, nullptr},
    {"trigger_during_taunt", Owner::Fighter, &FighterStamps::taunt_started, nullptr},
    {"trigger_during_parry_combo", Owner::Fighter, &FighterStamps::parry_combo_started, nullptr},
    {"trigger_action_type", Owner::Emitter, nullptr, &AuraEmitter::action_type_started},
};
// AuraEmitter::consumed has 15 slots, indexed by a row's place in this table, so a new row needs a
// larger array as well.
static_assert(std::size(EVENT_ROWS) == 15);

const sim::CharacterState* character_state(const sim::Fighter& f) {
  // Null both when the fighter has no state and when its state is of another class, so callers
  // test the result.
  return dynamic_cast<const sim::CharacterState*>(f.current_state());
}

const std::string& state_name(const sim::StateInterface& s) {
  return s.state_name.empty() ? s.get_name() : s.state_name;
}

// A flag whose absence means on (the attach keys the defaults leave out).
bool flag_or(const sim::ParticleSettings& s, std::string_view key, bool absent) {
  // The flag is read only when the key is present, so an explicit "off" still wins over a default
  // of on.
  return s.has(key) ? s.flag(key) : absent;
}

// Rounds down, so -0.5 becomes -1; infinities and NaN become 0, because casting them to an integer
// is undefined.
std::int64_t whole(double d) { return std::isfinite(d) ? static_cast<std::int64_t>(std::floor(d)) : 0; }

// The categories overlap one way only: "Special" also accepts supers, while "Super" refuses
// specials. "Movement" further needs the fighter's manual-state mark and leaves out three named
// states. An unknown word matches nothing, so such a trigger stays off.
bool action_type_matches(const sim::Fighter& f, const sim::CharacterState& s, const std::string& wanted) {
  using Type = sim::CharacterState::ActionType;
  if (wanted == "Movement") {
    const std::string& name = state_name(s);
    return s.type == Type::Movement && f.style_aura_in_manual_state && name != "Wait" && name != "Fall" &&
           name != "Landing";
  }
  if (wanted == "Defense") return s.type == Type::Defense;
  if (wanted == "Attack") return s.type == Type::Attack;
  if (wanted == "Special") return s.type == Type::Special || s.type == Type::Super;
  if (wanted == "Super") return s.type == Type::Super;
  return false;
}

// The bone whose end a limb point is, for the limb's direction.
std::optional<Pose::Segment> bone_ending_at(Skeleton::Joint joint) {
  switch (joint) {
    case Skeleton::CHEST:
      return Pose::TORSO;
    case Skeleton::HEAD:
      return Pose::HEAD;
    case Skeleton::LEFT_ELBOW:
      return Pose::L_UPPER_ARM;
    case Skeleton::LEFT_HAND:
      return Pose::L_FOREARM;
    case Skeleton::RIGHT_ELBOW:
      return Pose::R_UPPER_ARM;
    case Skeleton::RIGHT_HAND:
      return Pose::R_FOREARM;
    case Skeleton::LEFT_KNEE:
      return Pose::L_THIGH;
    case Skeleton::LEFT_FOOT:
      return Pose::L_SHIN;
    case Skeleton::RIGHT_KNEE:
      return Pose::R_THIGH;
    case Skeleton::RIGHT_FOOT:
      return Pose::R_SHIN;
    // Other joints end no bone in this mapping; attach_to_limb() then keeps an angle of 0.
    default:
      return std::nullopt;
  }
}

}  // namespace

// ---- Fighter marks ----

std::int64_t aura_clock(const sim::Fighter& fighter) { return fighter.game_tick; }

void FighterStamps::update(const sim::Fighter& f, std::int64_t tick) {
  const sim::Fighter* opponent = f.opponent();
  const sim::CharacterState* state = character_state(f);
  const bool combo = f.combo_count > 0;
  // Being comboed is read from the opponent's counter, so without an opponent it is false.
  const bool comboed = opponent && opponent->combo_count > 0;
  const bool melee = state && state->has_hitboxes() && !state->is_class("Grab");
  const bool projectiles = !f.get_active_projectiles().empty();
  const bool install = f.is_in_install_super();
  const bool taunting = f.current_state() && state_name(*f.current_state()) == "Taunt";
  const bool parry = f.parry_combo || f.parried_burst_combo;
  // A continuous stamp is rewritten on each tick its condition holds. The stamp's age is therefore
  // 0 while it lasts and grows once it ends, which is what the linger windows measure.
  if (combo) combo_active = tick;
  if (comboed) being_comboed = tick;
  if (melee) melee_attack = tick;
  if (projectiles) projectiles_active = tick;
  if (install) install_super = tick;
  if (taunting) taunt = tick;
  if (parry) parry_combo = tick;

  // Events the fighter marks as they happen, taken on the match's clock.
  const auto event = [&](std::int64_t mark, std::int64_t& seen, std::int64_t& stamp) {
    bool fresh = false;
    // A changed mark means a new event. It is stamped with the caller's tick, not with the mark's
    // own value, because the two may run on different counts. The first update only remembers the
    // marks, so events from before the view began watching don't fire, and a mark that returns to
    // NEVER is remembered without a stamp.
    if (mark != seen) {
      fresh = initialized && mark != NEVER;
      if (fresh) stamp = tick;
      seen = mark;
    }
    return fresh;
  };
  // Rewritten by each update, so the other side has to take it before this fighter's next update.
  got_hit_new = event(f.style_aura_got_hit_tick, seen_got_hit, got_hit);
  event(f.style_aura_projectile_spawn_tick, seen_projectile_spawn, projectile_spawn);
  event(f.style_aura_burst_tick, seen_burst, burst);
  event(f.style_aura_perfect_parry_tick, seen_perfect_parry, perfect_parry);
  event(f.style_aura_melee_attack_started_tick, seen_melee_started, melee_attack_started);

  // Rising edges need a previous value. A combo already running at the first update sets
  // combo_active but not combo_started.
  if (initialized) {
    if (combo && !was_combo) combo_started = tick;
    if (comboed && !was_being_comboed) being_comboed_started = tick;
    if (projectiles && !was_projectiles) projectiles_first_active = tick;
    if (taunting && !was_taunting) taunt_started = tick;
    if (parry && !was_parry_combo) parry_combo_started = tick;
  }
  // Set only after the events and edges above, which both rely on it being false during the first
  // pass.
  initialized = true;
  was_combo = combo;
  was_being_comboed = comboed;
  was_projectiles = projectiles;
  was_taunting = taunting;
  was_parry_combo = parry;
}

// ---- Auras ----

void attach_to_limb(particles::CustomTrailParticle& e, const sim::AuraEntry& entry, const Skeleton& skeleton,
                    Skeleton::Joint joint) {
  // The entry must have settings; build() drops entries without them before any emitter exists.
  const sim::ParticleSettings& s = *entry.settings;
  const engine::Vector2 at = skeleton.local(joint);
  e.position = QPointF(at.x, at.y);
  const bool eyes = entry.attach_limb == "Eyes";
  const bool pair_mirror = flag_or(s, "attach_pair_mirror", true);
  if (eyes) {
    // The spacing is split around x_offset: spacing 6 with x_offset 1 puts the first eye at -2 and
    // the second at 4.
    const double half = s.number("attach_eye_spacing") / 2.0;
    double x = s.number("x_offset") + (entry.pair_index == 0 ? -half : half);
    const double y = s.number("y_offset") +
                     s.number(entry.pair_index == 0 ? "attach_eye_left_y_offset" : "attach_eye_right_y_offset");
    // The same conditions set attached_limb_flipped below, so a flipped second eye gets its x
    // negated as well: the 4 above becomes -4.
    if (entry.pair_index == 1 && pair_mirror && !flag_or(s, "attach_position_only", true)) x = -x;
    e.default_x_offset = x;
    e.default_y_offset = y;
  }
  e.attached_to_limb = true;
  if (flag_or(s, "attach_position_only", true)) {
    e.attached_rotation = 0.0;
    e.attached_limb_flipped = false;
  } else {
    double angle = 0.0;
    if (const std::optional<Pose::Segment> bone = bone_ending_at(joint)) {
      const engine::Vector2 d = skeleton.direction(*bone);
      // A bone of almost no length has no usable direction, so the angle stays 0.
      if (std::hypot(d.x, d.y) > 1e-9) angle = std::atan2(d.y, d.x);
    }
    e.attached_rotation = angle;
    // Our limbs carry no flip of their own; only the pair's mirror turns one over.
    e.attached_limb_flipped = entry.pair_index == 1 && pair_mirror;
  }
  // An attached emitter gets no facing of its own, since holder() already mirrors the whole body
  // when the fighter faces left.
  e.facing = 1;
}

FighterAuras::FighterAuras() { budget_.cap = MAX_LIVE_PARTICLES; }
FighterAuras::~FighterAuras() = default;

// The auras go first, because their entries point into the style that is dropped last. The stamps
// stay, so a change of style in mid-match doesn't forget recent hits or combos.
void FighterAuras::clear() {
  auras_.clear();
  slots_.clear();
  style_.reset();
}

// Fresh stamps are also uninitialized, so the next update only records the fighter's marks and
// fires none of them.
void FighterAuras::reset() {
  clear();
  stamps_ = FighterStamps();
}

void FighterAuras::stop_emitting() {
  for (AuraEmitter& aura : auras_) aura.emitter->stop_emitting();
}

void FighterAuras::clear_particles() {
  for (AuraEmitter& aura : auras_) {
    aura.emitter->clear_burst_clones();
    aura.emitter->restart();
  }
}

// Maps the fighter's local space to the world. The scale is set after the translation and so acts
// on a point first: local x 10 at position 100 lands on 110 facing right and on 90 facing left.
QTransform FighterAuras::holder(const FighterPlacement& placement) const {
  QTransform t;
  t.translate(placement.position.x, placement.position.y);
  t.scale(placement.facing < 0 ? -1.0 : 1.0, 1.0);
  return t;
}

void FighterAuras::build(const sim::StyleRecord* style, const sim::Fighter& fighter,
                         const FighterPlacement& placement, std::int64_t tick, const sim::Fighter* opponent,
                         const FighterStamps* opponent_stamps) {
  static_cast<void>(opponent);
  clear();
  if (!style) return;
  // The style is copied before the slots and entries are made from it, so that what they point to
  // lives as long as the auras and not just as long as the caller's record.
  style_ = *style;
  slots_ = sim::style_auras(*style_);
  for (const sim::AuraEntry& entry : sim::expand_aura_entries(slots_)) {
    // Later code follows entry.settings without a test and depends on this skip.
    if (!entry.settings) continue;
    AuraEmitter aura;
    aura.entry = entry;
    aura.emitter = std::make_unique<particles::CustomTrailParticle>();
    aura.emitter->attach_hooks(hooks_);
    aura.emitter->set_budget(&budget_);
    // The serial isn't reset by clear(), so rebuilding the same style gives its emitters other
    // seeds than before.
    aura.emitter->seed(0x51ed27u + ++serial_ * 0x9e3779b9u);
    aura.emitter->load_settings(entry.settings->values);
    auras_.push_back(std::move(aura));
  }
  const QTransform h = holder(placement);
  for (AuraEmitter& aura : auras_) {
    // The parent and the placement come before the restart, or the pre-run's particles would be
    // born away from the fighter.
    aura.emitter->set_parent(h);
    apply_state(aura, fighter, placement, tick, opponent_stamps);
    // A triggered aura starts empty (the tick that triggers it runs its pre-run); any other one with
    // its pre-run, born where it stands.
    if (!aura.entry.settings->flag("dynamic_triggers")) aura.emitter->restart();
    aura.emitter->tick(h);
  }
}

// Keeps the stamps that depend on an aura's own settings, which is why they sit in the emitter:
// two auras may set different health limits for the same fighter. Only enabled triggers are
// tracked.
void FighterAuras::update_thresholds(AuraEmitter& a, const sim::Fighter& f, std::int64_t tick) {
  const sim::ParticleSettings& s = *a.entry.settings;
  if (!s.flag("dynamic_triggers")) return;
  const bool first = !a.thresholds_initialized;
  const auto track = [&](bool active, std::int64_t& stamp, std::int64_t& started, bool& was) {
    if (active) stamp = tick;
    // On the first pass a condition that already holds gets its stamp but no start, so building an
    // aura at low health doesn't count as an event.
    if (active && !first && !was) started = tick;
    was = active;
  };
  // Guards the division. The percentage is cut to a whole number: 309 of 1000 gives 30 and meets a
  // low limit of 30, while 899 gives 89 and misses a high limit of 90.
  if (f.MAX_HEALTH > 0) {
    const std::int64_t percent = f.hp * 100 / f.MAX_HEALTH;
    if (s.flag("trigger_low_health"))
      track(percent <= whole(s.number("trigger_low_health_threshold")), a.low_health, a.low_health_started,
            a.was_low_health);
    if (s.flag("trigger_high_health"))
      track(percent >= whole(s.number("trigger_high_health_threshold")), a.high_health, a.high_health_started,
            a.was_high_health);
  }
  if (s.flag("trigger_super_level"))
    track(f.supers_available >= whole(s.number("trigger_super_level_min")), a.super_level, a.super_level_started,
          a.was_super_level);
  if (s.flag("trigger_action_type")) {
    // Without a character state the tracker keeps its old values, so a break of that kind between
    // two matching states makes no new start.
    if (const sim::CharacterState* state = character_state(f))
      track(action_type_matches(f, *state, s.text("trigger_action_type_value")), a.action_type,
            a.action_type_started, a.was_action_type);
  }
  a.thresholds_initialized = true;
}

// Tells whether an aura should emit now. One without dynamic triggers always does; otherwise one
// enabled row within its window is enough, and the rest are not looked at.
bool FighterAuras::trigger_active(const AuraEmitter& a, std::int64_t tick, const FighterStamps* opponent) const {
  const sim::ParticleSettings& s = *a.entry.settings;
  if (!s.flag("dynamic_triggers")) return true;
  bool active = false;
  for (const ActiveRow& row : ACTIVE_ROWS) {
    if (!s.flag(row.enable)) continue;
    std::int64_t stamp = NEVER;
    switch (row.owner) {
      case Owner::Fighter:
        stamp = stamps_.*row.fighter_stamp;
        break;
      case Owner::Opponent:
        // The stamp comes from this fighter's record even here, because take_opponent_events()
        // wrote the opponent's damage there on this fighter's count. The pointer only tells
        // whether there is an opponent.
        stamp = opponent ? stamps_.*row.fighter_stamp : NEVER;
        break;
      case Owner::Emitter:
        stamp = a.*row.emitter_stamp;
        break;
    }
    // A window that is present but 0 stays 0; the row's default applies only when the key is
    // missing.
    const std::int64_t window = s.has(row.window) ? whole(s.number(row.window)) : row.absent;
    // The window's end is included: a stamp of 100 with a window of 30 is active through tick 130,
    // and a window of 0 covers the stamp's own tick alone. NEVER lies far enough back to fall
    // outside ordinary windows and is small enough that the subtraction can't overflow at normal
    // ticks.
    if (tick - stamp <= window) {
      active = true;
      break;
    }
  }
  // Inversion acts on the combined answer, not on single rows, so an inverted aura with no trigger
  // enabled emits.
  return s.flag("triggers_inverted") ? !active : active;
}

// Reports at most one new event per call and marks it as used in the aura, so asking again changes
// the answer. If two rows are stamped at tick 50, the first call takes the earlier row and the
// next call, at tick 50 or 51, takes the other.
bool FighterAuras::trigger_event_fired(AuraEmitter& a, std::int64_t tick, const FighterStamps* opponent) const {
  const sim::ParticleSettings& s = *a.entry.settings;
  if (!s.flag("dynamic_triggers")) return false;
  for (std::size_t i = 0; i < std::size(EVENT_ROWS); ++i) {
    const EventRow& row = EVENT_ROWS[i];
    if (!s.flag(row.enable)) continue;
    if (row.owner == Owner::Opponent && !opponent) continue;
    const std::int64_t stamp = row.owner == Owner::Emitter ? a.*row.emitter_stamp : stamps_.*row.fighter_stamp;
    // Accepts this tick and the one before: at tick 50, stamps 49 and 50 pass and 48 is too old.
    if (stamp == NEVER || stamp < tick - 1) continue;
    // Keeps one stamp from firing twice, both on the following tick and while the fighter's count
    // stands still and the same tick is asked about again.
    if (a.consumed[i] == stamp) continue;
    a.consumed[i] = stamp;
    return true;
  }
  return false;
}

// Decides one aura's state for one tick, before its emitter ages. The order matters: the
// thresholds are refreshed before the triggers read them, and placement can still veto emission
// when the limb can't be found.
void FighterAuras::apply_state(AuraEmitter& a, const sim::Fighter& f, const FighterPlacement& placement,
                               std::int64_t tick, const FighterStamps* opponent) {
  particles::CustomTrailParticle& e = *a.emitter;
  const sim::ParticleSettings& s = *a.entry.settings;
  // 1. The limb, its sides swapped while facing left when the settings keep the side.
  std::string limb = sim::resolve_attach_limb(a.entry);
  if (placement.facing < 0 && flag_or(s, "attach_consistent_side", true)) limb = sim::swap_left_right_limb(limb);
  a.resolved_limb = limb;
  // 2. Its own marks.
  update_thresholds(a, f, tick);
  // 3. Whether it should emit.
  bool emit = !(f.game_over && s.flag("disable_on_ko")) && trigger_active(a, tick, opponent);
  // 4-6. Placement.
  if (limb.empty()) {
    const engine::Vector2 centre = f.get_hurtbox_center_float();
    const engine::Vector2i feet = f.get_pos();
    // The offset from the feet is multiplied by the facing because holder() mirrors it once more:
    // a centre 5 to the right of the feet becomes -5 when facing left and is drawn at +5 again.
    e.position = QPointF((centre.x - feet.x) * placement.facing, centre.y - feet.y);
    e.attached_to_limb = false;
    e.attached_rotation = 0.0;
    e.attached_limb_flipped = false;
    e.facing = placement.facing < 0 ? -1 : 1;
  } else {
    const std::optional<Skeleton::Joint> joint = Skeleton::joint_named(limb);
    if (!joint || !placement.skeleton) {
      emit = false;  // not on this body: particles in flight stay where they are
    } else {
      attach_to_limb(e, a.entry, *placement.skeleton, *joint);
    }
  }
  // 7-8. Emission.
  particles::ParticleEmitter& primary = e.particles();
  particles::ParticleEmitter* mirror = e.particles_flipped();
  const bool dynamic = s.flag("dynamic_triggers");
  // One-shot auras react to new events alone and leave the continuous switching below untouched.
  if (dynamic && s.flag("dynamic_one_shot")) {
    if (trigger_event_fired(a, tick, opponent)) e.emit_burst();
  } else {
    // Overrides the loaded value on each tick, so that an aura emitting continuously isn't run as
    // a single shot.
    primary.params.one_shot = false;
    if (mirror) mirror->params.one_shot = false;
    if (!dynamic) {
      if (primary.emitting != emit) primary.emitting = emit;
    } else if (emit) {
      // True only on the change from off to on. Without this test a faded emission could be
      // restarted on each tick of a long trigger instead of once at its start.
      if (!e._aura_emit_active) {
        e._aura_emit_active = true;
        if (e.emission_faded()) {
          e.restart_emission();
          primary.emitting = true;
          if (mirror && e._last_mirror_active) mirror->emitting = true;
        } else {
          primary.emitting = true;
          if (mirror && e._last_mirror_active) mirror->emitting = true;
        }
      }
    } else {
      e._has_been_hidden = true;
      // The stop is marked once, on the change to off, while the emitting switches below are
      // cleared on each inactive tick.
      if (e._aura_emit_active) {
        e._aura_emit_active = false;
        e.mark_emission_stopped();
      }
      primary.emitting = false;
      if (mirror) mirror->emitting = false;
    }
  }
  // 9. Visibility.
  if (flag_or(s, "hide_when_inactive", false))
    e.visible = emit;
  else if (!e.visible)
    e.visible = true;
}

// Runs the given number of steps, all with the same tick value and placement; 0 steps change
// nothing. With three steps the emitters age three times, and a one-shot aura may report up to
// three different pending events.
void FighterAuras::tick(const sim::Fighter& fighter, const FighterPlacement& placement, std::int64_t tick,
                        const sim::Fighter* /*opponent*/, const FighterStamps* opponent_stamps,
                        std::int64_t steps) {
  if (auras_.empty()) return;
  const QTransform h = holder(placement);
  // Only the last of several ticks is seen: each repeats its decisions (one event at most per tick
  // still reaches a one-shot aura), and every emitter ages by every tick, as the effects do.
  for (std::int64_t step = 0; step < steps; ++step) {
    // Every aura is placed and switched before the second loop ages the first emitter.
    for (AuraEmitter& aura : auras_) {
      aura.emitter->set_parent(h);
      apply_state(aura, fighter, placement, tick, opponent_stamps);
    }
    for (AuraEmitter& aura : auras_) aura.emitter->tick(h);
  }
}

void FighterAuras::draw(QPainter& painter, bool behind, double* area_left) const {
  // With behind set this picks the emitters whose in_front is off, otherwise those with it on, so
  // one call of each kind draws each aura once. The same area_left pointer goes to each emitter,
  // making it one allowance for them all.
  for (const AuraEmitter& aura : auras_)
    if (aura.emitter->in_front != behind) aura.emitter->draw(painter, 1.0, area_left);
}

}  // namespace app::aura

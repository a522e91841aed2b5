/*
 * Describes the wizard's classes to the engine's class registry, giving each a name, a parent and,
 * where it has them, properties, methods and frame methods bound through member pointers.
 * register_wizard_classes is the one entry point and calls a helper for each group: the fighter,
 * the orb, the other projectiles, the telekinesis objects and three sets of moves. The strings are
 * the names under which the registry knows these members, so they are a contract apart from the
 * C++ names. Nothing is simulated here.
 */
#include "characters/wizard/WizardClasses.h"

#include "characters/wizard/AttackMoves.h"
#include "characters/wizard/ConjurePebble.h"
#include "characters/wizard/FlameWave.h"
#include "characters/wizard/Orb.h"
#include "characters/wizard/OrbDart.h"
#include "characters/wizard/OrbDefault.h"
#include "characters/wizard/OrbFire.h"
#include "characters/wizard/OrbLightning.h"
#include "characters/wizard/OrbMoves.h"
#include "characters/wizard/RootMoves.h"
#include "characters/wizard/SparkBomb.h"
#include "characters/wizard/Telekinesis.h"
#include "characters/wizard/Wizard.h"
#include "characters/wizard/WizardState.h"
#include "engine/ClassRegistry.h"
#include "sim/projectile/BaseProjectile.h"
#include "sim/projectile/DefaultFireball.h"
#include "sim/projectile/DirProjectileDefault.h"
#include "sim/state/ObjectState.h"
#include "sim/states/Landing.h"
#include "sim/states/SuperMove.h"
#include "sim/states/Taunt.h"
#include "sim/states/ThrowState.h"

namespace characters::wizard {

namespace {

using sim::add_frame_method;

// Binds the gauge and its drain and gain rates, the mode flags, the object names and the counters
// that Wizard::tick works on. The bomb name lists and the pending orb push are not among them. A
// method bound here takes no arguments, which is why add_spark_bomb, needing a bomb name, stands
// apart from its neighbours.
void register_fighter(engine::ClassRegistry& registry) {
  registry.add_class<Wizard, sim::Fighter>("Wizard")
      .property("hover_left", &Wizard::hover_left)
      .property("hover_drain_amount", &Wizard::hover_drain_amount)
      .property("fast_fall_drain_amount", &Wizard::fast_fall_drain_amount)
      .property("hover_gain_amount", &Wizard::hover_gain_amount)
      .property("hover_gain_amount_depleted", &Wizard::hover_gain_amount_depleted)
      .property("hover_gain_amount_air", &Wizard::hover_gain_amount_air)
      .property("hovering", &Wizard::hovering)
      .property("fast_falling", &Wizard::fast_falling)
      .property("ghost_started_hovering", &Wizard::ghost_started_hovering)
      .property("gusts_in_combo", &Wizard::gusts_in_combo)
      .property("tether_ticks", &Wizard::tether_ticks)
      .property("geyser_charge", &Wizard::geyser_charge)
      .property("orb_projectile", &Wizard::orb_projectile)
      .property("orb_duration", &Wizard::orb_duration)
      .property("orb_accumulator", &Wizard::orb_accumulator)
      .property("can_flame_wave", &Wizard::can_flame_wave)
      .property("flame_wave_cooldown", &Wizard::flame_wave_cooldown)
      .property("can_vile_clutch", &Wizard::can_vile_clutch)
      .property("detonating_bombs", &Wizard::detonating_bombs)
      .property("boulder_projectile", &Wizard::boulder_projectile)
      .property("spark_speed_frames", &Wizard::spark_speed_frames)
      .property("default_dash_speed", &Wizard::default_dash_speed)
      .method("add_geyser_charge", &Wizard::add_geyser_charge)
      .method("spawn_orb", &Wizard::spawn_orb)
      .method("apply_grav_fast_fall", &Wizard::apply_grav_fast_fall)
      .method("start_moisture_effect", &Wizard::start_moisture_effect)
      .method("stop_moisture_effect", &Wizard::stop_moisture_effect)
      .method("can_hover", &Wizard::can_hover)
      .method("can_fast_fall", &Wizard::can_fast_fall);
}

// Covers the orb itself, its states and the fire and lightning objects. locked and lock_cooldown
// are the fields that Wizard reads to decide whether a push or a lock is on offer, and last_push_x
// is the one spawn_orb fills with the facing.
void register_orb(engine::ClassRegistry& registry) {
  registry.add_class<Orb, sim::BaseProjectile>("Orb")
      .property("frozen", &Orb::frozen)
      .property("locked", &Orb::locked)
      .property("lock_cooldown", &Orb::lock_cooldown)
      .property("push_ticks", &Orb::push_ticks)
      .property("strikes_left", &Orb::strikes_left)
      .property("strike_ticks_left", &Orb::strike_ticks_left)
      .property("fire_ticks_left", &Orb::fire_ticks_left)
      .property("fire_obj", &Orb::fire_obj)
      .property("last_push_x", &Orb::last_push_x)
      .property("last_push_y", &Orb::last_push_y)
      .property("fire_direction_x", &Orb::fire_direction_x)
      .property("fire_direction_y", &Orb::fire_direction_y)
      .property("fire_direction_reversed", &Orb::fire_direction_reversed);
  // The registered name is upper case while the member is lifetime; a lookup by name has to use
  // LIFETIME.
  registry.add_class<OrbDefault, sim::ObjectState>("OrbDefault").property("LIFETIME", &OrbDefault::lifetime);
  // Sword names OrbDefault as its parent, so OrbDefault is added just before it. The same
  // parent-first order is kept for the other families in these helpers.
  registry.add_class<Sword, OrbDefault>("Sword");
  registry.add_class<OrbFire, sim::BaseProjectile>("OrbFire");
  registry.add_class<OrbFireDefault, sim::ObjectState>("OrbFireDefault");
  registry.add_class<OrbLightning, sim::BaseProjectile>("OrbLightning");
  registry.add_class<LightningDefault, sim::ObjectState>("LightningDefault");
}

// An object and its state are separate classes here: FlameWave, VileClutch and SparkBomb are
// projectiles, while the matching Default classes derive from DefaultFireball and carry the tuning
// fields.
void register_projectiles(engine::ClassRegistry& registry) {
  registry.add_class<OrbDart, sim::BaseProjectile>("OrbDart");
  registry.add_class<OrbDartDefault, sim::DirProjectileDefault>("OrbDartDefault");
  registry.add_class<MagicDartDefault, sim::DirProjectileDefault>("MagicDartDefault");
  registry.add_class<FlameWave, sim::BaseProjectile>("FlameWave");
  registry.add_class<FlameWaveDefault, sim::DefaultFireball>("FlameWaveDefault")
      .property("trail_particle", &FlameWaveDefault::trail_particle);
  registry.add_class<VileClutch, sim::BaseProjectile>("VileClutch");
  // The builder is kept in a variable because add_frame_method is a free function that takes it as
  // an argument, so it cannot be chained like property.
  auto clutch = registry.add_class<VileClutchDefault, sim::DefaultFireball>("VileClutchDefault");
  clutch.property("screenshake_amount", &VileClutchDefault::screenshake_amount)
      .property("screenshake_ticks", &VileClutchDefault::screenshake_ticks);
  // The number is the frame and repeats the suffix of the method name. The two are written
  // separately, so moving an effect to another frame means changing both here and in the class.
  add_frame_method(clutch, 10, &VileClutchDefault::_frame_10);
  // armed and exploded on the bomb are what scan_spark_bombs tests: only a bomb that is armed and
  // not yet exploded can be set off by the wizard.
  registry.add_class<SparkBomb, sim::BaseProjectile>("SparkBomb")
      .property("exploded", &SparkBomb::exploded)
      .property("armed", &SparkBomb::armed)
      .property("delay_ticks", &SparkBomb::delay_ticks);
  // This armed belongs to the state and is a different field from SparkBomb::armed, though both
  // are registered under the same name.
  registry.add_class<SparkBombDefault, sim::DefaultFireball>("SparkBombDefault")
      .property("armed", &SparkBombDefault::armed)
      .property("arming_time", &SparkBombDefault::arming_time);
  auto explode = registry.add_class<SparkBombExplode, sim::ObjectState>("SparkBombExplode");
  add_frame_method(explode, 1, &SparkBombExplode::_frame_1);
  add_frame_method(explode, 2, &SparkBombExplode::_frame_2);
  add_frame_method(explode, 16, &SparkBombExplode::_frame_16);
}

// The shared fields are bound once on TelekinesisProjectile, and the bomb, fruit and ice variants
// name it as their parent. launched is the field behind Wizard::holding_unlaunched_object, which
// slows the gauge's recovery.
void register_telekinesis(engine::ClassRegistry& registry) {
  registry.add_class<TelekinesisProjectile, sim::BaseProjectile>("TelekinesisProjectile")
      .property("launched", &TelekinesisProjectile::launched)
      .property("got_perfect_parried", &TelekinesisProjectile::got_perfect_parried)
      .property("got_push_blocked", &TelekinesisProjectile::got_push_blocked)
      .property("disable_obj", &TelekinesisProjectile::disable_obj)
      .property("disable_particle", &TelekinesisProjectile::disable_particle)
      .property("rumble", &TelekinesisProjectile::rumble)
      .property("no_hitlag", &TelekinesisProjectile::no_hitlag)
      .property("disable_on_block", &TelekinesisProjectile::disable_on_block);
  registry.add_class<TelekinesisBomb, TelekinesisProjectile>("TelekinesisBomb")
      .property("explode_tick", &TelekinesisBomb::explode_tick);
  registry.add_class<TelekinesisFruit, TelekinesisProjectile>("TelekinesisFruit");
  registry.add_class<TelekinesisIce, TelekinesisProjectile>("TelekinesisIce");
  // TelekinesisDefault and BoulderFling both derive directly from ObjectState, so the flight
  // settings bound on BoulderFling are not part of the other state.
  auto held = registry.add_class<TelekinesisDefault, sim::ObjectState>("TelekinesisDefault");
  add_frame_method(held, 150, &TelekinesisDefault::_frame_150);
  registry.add_class<BombDefault, TelekinesisDefault>("BombDefault");
  registry.add_class<BoulderFling, sim::ObjectState>("BoulderFling")
      .property("disable_when_this_far_from_terrain", &BoulderFling::disable_when_this_far_from_terrain)
      .property("speed", &BoulderFling::speed)
      .property("launch", &BoulderFling::launch)
      .property("bounces", &BoulderFling::bounces)
      .property("bounce_multiplier", &BoulderFling::bounce_multiplier)
      .property("launch_in_movement_direction", &BoulderFling::launch_in_movement_direction)
      .property("floor_slide", &BoulderFling::floor_slide)
      .property("floor_slide_lifetime", &BoulderFling::floor_slide_lifetime);
}

// Binds the three orb trigger fields for a class that has them. T is deduced from the builder, so
// the same code serves WizardState and EnergyBomb, which do not share a wizard-specific parent; a
// class without these members fails to compile.
template <typename T>
void orb_fields(engine::ClassBuilder<T>& builder) {
  builder.property("trigger_orb_attack", &T::trigger_orb_attack)
      .property("trigger_orb_type", &T::trigger_orb_type)
      .property("trigger_orb_delay", &T::trigger_orb_delay);
}

// Runs before the other two move helpers because WizardState is added here and most of their
// classes name it as parent.
void register_root_moves(engine::ClassRegistry& registry) {
  auto base = registry.add_class<WizardState, sim::CharacterState>("WizardState");
  orb_fields(base);
  auto moisture = registry.add_class<DrawMoisture, WizardState>("DrawMoisture");
  add_frame_method(moisture, 12, &DrawMoisture::_frame_12);
  auto bomb = registry.add_class<EnergyBomb, sim::SuperMove>("EnergyBomb");
  // EnergyBomb derives from SuperMove and not from WizardState, so the trigger fields have to be
  // bound on it separately.
  orb_fields(bomb);
  add_frame_method(bomb, 0, &EnergyBomb::_frame_0);
  // FlameWaveState is the wizard's move, as opposed to the FlameWave projectile and its
  // FlameWaveDefault state. VileClutchState stands in the same relation to VileClutch.
  auto wave = registry.add_class<FlameWaveState, WizardState>("FlameWaveState");
  wave.property("projectile", &FlameWaveState::projectile);
  add_frame_method(wave, 9, &FlameWaveState::_frame_9);
  registry.add_class<WizardLanding, sim::Landing>("WizardLanding");
  auto launch = registry.add_class<Launch, WizardState>("Launch");
  launch.property("redirect", &Launch::redirect);
  add_frame_method(launch, 0, &Launch::_frame_0);
  add_frame_method(launch, 3, &Launch::_frame_3);
  add_frame_method(launch, 9, &Launch::_frame_9);
  // Derives from SuperMove without binding the orb trigger fields, unlike EnergyBomb above.
  auto neutral = registry.add_class<OrbTeleportNeutral, sim::SuperMove>("OrbTeleportNeutral");
  add_frame_method(neutral, 5, &OrbTeleportNeutral::_frame_5);
  add_frame_method(neutral, 6, &OrbTeleportNeutral::_frame_6);
  registry.add_class<ZephyrThrow, sim::ThrowState>("ZephyrThrow");
  auto pebble = registry.add_class<ConjurePebble, sim::SuperMove>("ConjurePebble");
  add_frame_method(pebble, 1, &ConjurePebble::_frame_1);
  add_frame_method(pebble, 4, &ConjurePebble::_frame_4);
}

// Mixes two parents: OrbState and OrbTeleport are super moves, while locking, pushing, tethering
// and Liftoff build on WizardState.
void register_orb_moves(engine::ClassRegistry& registry) {
  // Despite its name, OrbState is a move and not a state of the orb object; that role falls to
  // OrbDefault in register_orb.
  auto summon = registry.add_class<OrbState, sim::SuperMove>("OrbState");
  add_frame_method(summon, 6, &OrbState::_frame_6);
  auto lock = registry.add_class<LockOrb, WizardState>("LockOrb");
  // One class can serve for both locking and unlocking, as locks_orb is a property and not fixed
  // in the code here.
  lock.property("locks_orb", &LockOrb::locks_orb).method("is_locked", &LockOrb::is_locked);
  add_frame_method(lock, 1, &LockOrb::_frame_1);
  auto push = registry.add_class<OrbPush, WizardState>("OrbPush");
  add_frame_method(push, 1, &OrbPush::_frame_1);
  auto teleport = registry.add_class<OrbTeleport, sim::SuperMove>("OrbTeleport");
  add_frame_method(teleport, 1, &OrbTeleport::_frame_1);
  add_frame_method(teleport, 2, &OrbTeleport::_frame_2);
  auto tether = registry.add_class<OrbTether, WizardState>("OrbTether");
  add_frame_method(tether, 0, &OrbTether::_frame_0);
  auto untether = registry.add_class<OrbUntether, WizardState>("OrbUntether");
  add_frame_method(untether, 0, &OrbUntether::_frame_0);
  auto liftoff = registry.add_class<Liftoff, WizardState>("Liftoff");
  liftoff.property("spark", &Liftoff::spark);
  add_frame_method(liftoff, 0, &Liftoff::_frame_0);
  add_frame_method(liftoff, 6, &Liftoff::_frame_6);
  add_frame_method(liftoff, 21, &Liftoff::_frame_21);
  registry.add_class<WizardTaunt, sim::Taunt>("WizardTaunt");
}

// Classes added without a builder variable, such as CatchWind or ConjureStorm, bind no properties
// or frame methods of their own here. The others attach their timed effects by frame, for example
// ConjureWeapon at 0, 3, 6 and 14.
void register_attack_moves(engine::ClassRegistry& registry) {
  auto geyser = registry.add_class<Geyser, WizardState>("Geyser");
  add_frame_method(geyser, 0, &Geyser::_frame_0);
  add_frame_method(geyser, 7, &Geyser::_frame_7);
  add_frame_method(geyser, 9, &Geyser::_frame_9);
  registry.add_class<CatchWind, WizardState>("CatchWind");
  registry.add_class<Sandstorm, WizardState>("Sandstorm");
  registry.add_class<ManaStrike, WizardState>("ManaStrike");
  auto touch = registry.add_class<ConfusingTouch, WizardState>("ConfusingTouch");
  add_frame_method(touch, 0, &ConfusingTouch::_frame_0);
  auto weapon = registry.add_class<ConjureWeapon, WizardState>("ConjureWeapon");
  add_frame_method(weapon, 0, &ConjureWeapon::_frame_0);
  add_frame_method(weapon, 3, &ConjureWeapon::_frame_3);
  add_frame_method(weapon, 6, &ConjureWeapon::_frame_6);
  add_frame_method(weapon, 14, &ConjureWeapon::_frame_14);
  auto combust = registry.add_class<Combust, WizardState>("Combust");
  add_frame_method(combust, 8, &Combust::_frame_8);
  auto missile = registry.add_class<MagicMissile, WizardState>("MagicMissile");
  missile.property("projectile", &MagicMissile::projectile);
  add_frame_method(missile, 7, &MagicMissile::_frame_7);
  auto clutch = registry.add_class<VileClutchState, WizardState>("VileClutchState");
  add_frame_method(clutch, 0, &VileClutchState::_frame_0);
  registry.add_class<ConjureStorm, WizardState>("ConjureStorm");
  registry.add_class<IceSpikeGround, WizardState>("IceSpikeGround");
}

}  // namespace

// May be called more than once on the same registry. The helpers run in a fixed order that puts
// WizardState ahead of the orb and attack moves built on it.
void register_wizard_classes(engine::ClassRegistry& registry) {
  // Wizard stands for the whole set: it is the first class added, and finding it skips all seven
  // helpers. A class registered elsewhere under that name would therefore keep the rest out too.
  if (registry.find("Wizard")) return;
  register_fighter(registry);
  register_orb(registry);
  register_projectiles(registry);
  register_telekinesis(registry);
  register_root_moves(registry);
  register_orb_moves(registry);
  register_attack_moves(registry);
}

}  // namespace characters::wizard

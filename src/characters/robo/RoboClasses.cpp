/*
 * Enters the robot's fighter, move states and projectiles into the engine's class registry under
 * string names. Each entry pairs a C++ class with its base; chained calls then expose fields and
 * methods by name, and add_frame_method ties a member function to a tick number. A single entry
 * point runs the three groups in order and does nothing when the robot is already registered.
 */
#include "characters/robo/RoboClasses.h"

#include "characters/robo/Backhand.h"
#include "characters/robo/Chainsaw.h"
#include "characters/robo/CommandGrab.h"
#include "characters/robo/Grenade.h"
#include "characters/robo/GroundSlam.h"
#include "characters/robo/KillProcess.h"
#include "characters/robo/LandingShockwave.h"
#include "characters/robo/Loic.h"
#include "characters/robo/Magnetize.h"
#include "characters/robo/Missile.h"
#include "characters/robo/MissileState.h"
#include "characters/robo/MissileVolley.h"
#include "characters/robo/OrbitalStrike.h"
#include "characters/robo/Robot.h"
#include "characters/robo/RobotAirMoves.h"
#include "characters/robo/RobotDrive.h"
#include "characters/robo/RobotGrabs.h"
#include "characters/robo/RobotGrenade.h"
#include "characters/robo/RobotLanding.h"
#include "characters/robo/RobotMovement.h"
#include "characters/robo/RobotRoll.h"
#include "characters/robo/RobotState.h"
#include "characters/robo/RobotStrikes.h"
#include "characters/robo/SuperJump.h"
#include "engine/ClassRegistry.h"
#include "sim/projectile/BaseProjectile.h"
#include "sim/projectile/DefaultFireball.h"
#include "sim/state/ObjectState.h"
#include "sim/states/Fall.h"
#include "sim/states/Jump.h"
#include "sim/states/Landing.h"
#include "sim/states/RollDodge.h"
#include "sim/states/Taunt.h"
#include "sim/states/ThrowState.h"

namespace characters::robo {

namespace {

// The strings are plain keys that the compiler does not compare with the members beside them.
// Renaming a Robot field therefore leaves its key as it was, and a change to a key has to be
// matched wherever that key is used.
void register_fighter(engine::ClassRegistry& registry) {
  // Several of these fields are shared with the projectiles: aiming lowers loic_meter, the first
  // firing tick clears can_loic and loic_draining, loic_dir steers the beam, and a thrown flame
  // sets can_flamethrower again when it ends.
  registry.add_class<Robot, sim::Fighter>("Robot")
      .property("armor_pips", &Robot::armor_pips)
      .property("buffer_armor", &Robot::buffer_armor)
      .property("armor_startup_ticks", &Robot::armor_startup_ticks)
      .property("armor_active", &Robot::armor_active)
      .property("super_armor_installed", &Robot::super_armor_installed)
      .property("got_hit_in_armor", &Robot::got_hit_in_armor)
      .property("landed_move", &Robot::landed_move)
      .property("flying", &Robot::flying)
      .property("fly_dir_x", &Robot::fly_dir_x)
      .property("fly_dir_y", &Robot::fly_dir_y)
      .property("fly_ticks_left", &Robot::fly_ticks_left)
      .property("start_fly", &Robot::start_fly)
      .property("fly_fx_started", &Robot::fly_fx_started)
      .property("magnet_ticks_left", &Robot::magnet_ticks_left)
      .property("magnetize_opponent", &Robot::magnetize_opponent)
      .property("magnetize_opponent_blocked", &Robot::magnetize_opponent_blocked)
      .property("grenade_object", &Robot::grenade_object)
      .property("can_ground_pound", &Robot::can_ground_pound)
      .property("can_gain_ground_pound", &Robot::can_gain_ground_pound)
      .property("buffer_reset_ground_pound", &Robot::buffer_reset_ground_pound)
      .property("propel_friction_ticks", &Robot::propel_friction_ticks)
      .property("nade_explosion_in_combo", &Robot::nade_explosion_in_combo)
      .property("can_flamethrower", &Robot::can_flamethrower)
      .property("kill_process_super_level", &Robot::kill_process_super_level)
      .property("used_earthquake_grab", &Robot::used_earthquake_grab)
      .property("step_count", &Robot::step_count)
      .property("loic_meter", &Robot::loic_meter)
      .property("can_loic", &Robot::can_loic)
      .property("loic_draining", &Robot::loic_draining)
      .property("loic_dir", &Robot::loic_dir)
      .property("orbital_strike_out", &Robot::orbital_strike_out)
      .property("drive_cancel", &Robot::drive_cancel)
      .property("buffer_drive_cancel", &Robot::buffer_drive_cancel)
      .property("honking", &Robot::honking)
      .property("honking_cooldown", &Robot::honking_cooldown)
      .method("add_armor_pip", &Robot::add_armor_pip)
      .method("stop_flying", &Robot::stop_flying)
      .method("start_fly_fx", &Robot::start_fly_fx)
      .method("stop_fly_fx", &Robot::stop_fly_fx)
      .method("start_kestro_fx", &Robot::start_kestro_fx)
      .method("stop_kestro_fx", &Robot::stop_kestro_fx)
      .method("big_landing_effect", &Robot::big_landing_effect)
      .method("are_missiles_active", &Robot::are_missiles_active)
      .method("try_drive_cancel", &Robot::try_drive_cancel);
}

// Written against T, so a class passed here must have every one of these fields or the build
// fails. A field added to the chain becomes a requirement for each class that uses the helper.
template <typename T>
void robot_state_properties(engine::ClassBuilder<T>& builder) {
  builder.property("is_super", &T::is_super)
      .property("super_level", &T::super_level)
      .property("supers_used", &T::supers_used)
      .property("super_freeze_ticks", &T::super_freeze_ticks)
      .property("super_effect", &T::super_effect)
      .property("can_fly", &T::can_fly)
      .property("throw_invuln_frames", &T::throw_invuln_frames)
      .property("super_scale_combo_meter", &T::super_scale_combo_meter);
}

void register_move_states(engine::ClassRegistry& registry) {
  using sim::add_frame_method;
  // The builder is held in a variable because the helper takes it by non-const reference.
  // RobotState comes before the moves that name it as their base, just as DriveForward comes
  // before DriveForward2; a new class belongs below its base.
  auto base = registry.add_class<RobotState, sim::CharacterState>("RobotState");
  robot_state_properties(base);
  // RobotRoll's registered base is sim::RollDodge, not RobotState, so the RobotState properties
  // above do not cover it and can_fly is listed by hand.
  registry.add_class<RobotRoll, sim::RollDodge>("RobotRoll").property("can_fly", &RobotRoll::can_fly);
  registry.add_class<Backhand, RobotState>("Backhand");
  auto lariat = registry.add_class<Lariat, RobotState>("Lariat");
  // The number passed selects the tick, not the digits in the method's name, since a member
  // pointer carries no name. Moving a step to another tick means changing this argument; renaming
  // the method alone changes nothing.
  add_frame_method(lariat, 4, &Lariat::_frame_4);
  add_frame_method(lariat, 11, &Lariat::_frame_11);
  registry.add_class<SawBlade, RobotState>("SawBlade");
  registry.add_class<SideKick, RobotState>("SideKick");
  registry.add_class<FastDriveCancel, RobotState>("FastDriveCancel");
  // This Grenade is the fighter's move state; the thrown object is a separate class, registered as
  // "RobotGrenade" among the projectiles.
  registry.add_class<Grenade, RobotState>("Grenade");
  // Only the arcing scene is added here. The straight one is copied from projectile_scene in init,
  // and missiles_left is refilled on every entry, so neither is listed.
  registry.add_class<MissileVolley, RobotState>("MissileVolley")
      .property("arc_projectile_scene", &MissileVolley::arc_projectile_scene);
  // The four numbers that shape the wind box. With the defaults and facing right, the box spans 8
  // to 88 px ahead of the robot (48 plus or minus 40) and -40 to 8 px vertically (-16 plus or
  // minus 24). The box itself and wind_shown are worked out each tick and are not listed.
  registry.add_class<MissileState, RobotState>("MissileState")
      .property("wind_x", &MissileState::wind_x)
      .property("wind_y", &MissileState::wind_y)
      .property("wind_width", &MissileState::wind_width)
      .property("wind_height", &MissileState::wind_height);
  // Registered on sim::Jump, which matters beyond movement: the ground flame spares a victim whose
  // current state is a sim::Jump, so a robot opponent in this state takes no burn.
  auto super_jump = registry.add_class<SuperJump, sim::Jump>("SuperJump");
  add_frame_method(super_jump, 7, &SuperJump::_frame_7);
  add_frame_method(super_jump, 8, &SuperJump::_frame_8);
  add_frame_method(super_jump, 38, &SuperJump::_frame_38);
  auto drive = registry.add_class<DriveForward, RobotState>("DriveForward");
  // SPEED is spelled like a constant but is registered in the same way as dir; its key is
  // case-sensitive, capitals included.
  drive.property("SPEED", &DriveForward::SPEED).property("dir", &DriveForward::dir);
  add_frame_method(drive, 0, &DriveForward::_frame_0);
  add_frame_method(drive, 1, &DriveForward::_frame_1);
  add_frame_method(drive, 5, &DriveForward::_frame_5);
  // Adds no property or frame method of its own; what sets it apart from DriveForward lies in the
  // class, not in this entry.
  registry.add_class<DriveForward2, DriveForward>("DriveForward2");
  // Sits directly on sim::CharacterState, unlike the other drive moves, so the super and can_fly
  // properties of RobotState are not part of its chain.
  auto drift = registry.add_class<DriveDrift, sim::CharacterState>("DriveDrift");
  add_frame_method(drift, 0, &DriveDrift::_frame_0);
  add_frame_method(drift, 10, &DriveDrift::_frame_10);
  auto drive_jump = registry.add_class<DriveJump, RobotState>("DriveJump");
  add_frame_method(drive_jump, 0, &DriveJump::_frame_0);
  auto wheelie = registry.add_class<DriveWheelie, RobotState>("DriveWheelie");
  // boost belongs to the wheelie alone, while its four frame steps at 0, 1, 6 and 11 are fixed
  // here at compile time.
  wheelie.property("boost", &DriveWheelie::boost);
  add_frame_method(wheelie, 0, &DriveWheelie::_frame_0);
  add_frame_method(wheelie, 1, &DriveWheelie::_frame_1);
  add_frame_method(wheelie, 6, &DriveWheelie::_frame_6);
  add_frame_method(wheelie, 11, &DriveWheelie::_frame_11);
  auto propel = registry.add_class<Propel, RobotState>("Propel");
  add_frame_method(propel, 0, &Propel::_frame_0);
  auto step = registry.add_class<Step, RobotState>("Step");
  // charged is exposed as data, but the ticks of the five steps below are not: a charged and an
  // uncharged step share the same table.
  step.property("charged", &Step::charged);
  add_frame_method(step, 0, &Step::_frame_0);
  add_frame_method(step, 5, &Step::_frame_5);
  add_frame_method(step, 6, &Step::_frame_6);
  add_frame_method(step, 8, &Step::_frame_8);
  add_frame_method(step, 9, &Step::_frame_9);
  auto step_back = registry.add_class<Return, RobotState>("Return");
  add_frame_method(step_back, 3, &Return::_frame_3);
  // Both falls build on sim::Fall and not on RobotState, so they carry none of the properties set
  // up by the helper above.
  registry.add_class<RobotFall, sim::Fall>("RobotFall");
  registry.add_class<FlyFall, sim::Fall>("FlyFall");
  auto plummet = registry.add_class<Plummet, RobotState>("Plummet");
  add_frame_method(plummet, 0, &Plummet::_frame_0);
  add_frame_method(plummet, 3, &Plummet::_frame_3);
  auto clap = registry.add_class<ClapJump, RobotState>("ClapJump");
  add_frame_method(clap, 0, &ClapJump::_frame_0);
  add_frame_method(clap, 1, &ClapJump::_frame_1);
  add_frame_method(clap, 2, &ClapJump::_frame_2);
  add_frame_method(clap, 3, &ClapJump::_frame_3);
  add_frame_method(clap, 7, &ClapJump::_frame_7);
  auto clap_land = registry.add_class<ClapLand, RobotState>("ClapLand");
  add_frame_method(clap_land, 0, &ClapLand::_frame_0);
  auto pound = registry.add_class<GroundPound, RobotState>("GroundPound");
  add_frame_method(pound, 0, &GroundPound::_frame_0);
  registry.add_class<RobotTaunt, sim::Taunt>("RobotTaunt");
  // Landing is tied to tick 0 only; the other landing-type states, ClapLand and
  // KillProcessLanding, are RobotState moves with entries of their own.
  auto landing = registry.add_class<RobotLanding, sim::Landing>("RobotLanding");
  add_frame_method(landing, 0, &RobotLanding::_frame_0);

  auto chainsaw = registry.add_class<Chainsaw, RobotState>("Chainsaw");
  // These two ticks are properties and can differ per scene, whereas the tick given to
  // add_frame_method below is fixed in code. Retiming the saw through the properties does not move
  // _frame_0.
  chainsaw.property("chainsaw_start_tick", &Chainsaw::chainsaw_start_tick)
      .property("chainsaw_end_tick", &Chainsaw::chainsaw_end_tick);
  add_frame_method(chainsaw, 0, &Chainsaw::_frame_0);
  auto magnetize = registry.add_class<Magnetize, RobotState>("Magnetize");
  add_frame_method(magnetize, 0, &Magnetize::_frame_0);
  auto command_grab = registry.add_class<CommandGrab, RobotState>("CommandGrab");
  // Exposed under its own name next to three fixed steps at ticks 1, 2 and 7.
  command_grab.property("reversing_command_grab", &CommandGrab::reversing_command_grab);
  add_frame_method(command_grab, 1, &CommandGrab::_frame_1);
  add_frame_method(command_grab, 2, &CommandGrab::_frame_2);
  add_frame_method(command_grab, 7, &CommandGrab::_frame_7);
  // A throw state, so its base is sim::ThrowState and the RobotState properties do not apply. Its
  // ten steps run from tick 0 to tick 44; each is a separate entry, and a step without one is not
  // tied to any tick here.
  auto slam = registry.add_class<GroundSlam, sim::ThrowState>("GroundSlam");
  slam.property("single_hit", &GroundSlam::single_hit);
  add_frame_method(slam, 0, &GroundSlam::_frame_0);
  add_frame_method(slam, 7, &GroundSlam::_frame_7);
  add_frame_method(slam, 16, &GroundSlam::_frame_16);
  add_frame_method(slam, 21, &GroundSlam::_frame_21);
  add_frame_method(slam, 28, &GroundSlam::_frame_28);
  add_frame_method(slam, 32, &GroundSlam::_frame_32);
  add_frame_method(slam, 36, &GroundSlam::_frame_36);
  add_frame_method(slam, 39, &GroundSlam::_frame_39);
  add_frame_method(slam, 40, &GroundSlam::_frame_40);
  add_frame_method(slam, 44, &GroundSlam::_frame_44);

  auto disembowel = registry.add_class<DisembowelGrab, RobotState>("DisembowelGrab");
  add_frame_method(disembowel, 0, &DisembowelGrab::_frame_0);
  // The carry is split over two classes with different bases: the grab is a RobotState with steps
  // at 0, 15 and 16, and the hold is a sim::ThrowState with no frame steps.
  auto carry = registry.add_class<CornerCarryGrab, RobotState>("CornerCarryGrab");
  add_frame_method(carry, 0, &CornerCarryGrab::_frame_0);
  add_frame_method(carry, 15, &CornerCarryGrab::_frame_15);
  add_frame_method(carry, 16, &CornerCarryGrab::_frame_16);
  registry.add_class<CornerCarryHold, sim::ThrowState>("CornerCarryHold");
  auto quake = registry.add_class<EarthquakeThrow, sim::ThrowState>("EarthquakeThrow");
  add_frame_method(quake, 0, &EarthquakeThrow::_frame_0);
  registry.add_class<AirForwardThrow, sim::ThrowState>("AirForwardThrow");
  // The same split as the corner carry: the grab has the RobotState properties, its follow-up is a
  // sim::ThrowState with its own steps.
  auto overflow = registry.add_class<OverflowGrab, RobotState>("OverflowGrab");
  add_frame_method(overflow, 0, &OverflowGrab::_frame_0);
  add_frame_method(overflow, 8, &OverflowGrab::_frame_8);
  auto overflow_followup = registry.add_class<OverflowFollowup, sim::ThrowState>("OverflowFollowup");
  add_frame_method(overflow_followup, 0, &OverflowFollowup::_frame_0);
  add_frame_method(overflow_followup, 5, &OverflowFollowup::_frame_5);
  add_frame_method(overflow_followup, 31, &OverflowFollowup::_frame_31);
  auto air_super = registry.add_class<AirGrabSuper, RobotState>("AirGrabSuper");
  add_frame_method(air_super, 0, &AirGrabSuper::_frame_0);
  add_frame_method(air_super, 1, &AirGrabSuper::_frame_1);
  add_frame_method(air_super, 9, &AirGrabSuper::_frame_9);
  add_frame_method(air_super, 14, &AirGrabSuper::_frame_14);
  registry.add_class<KillProcessSpin, sim::ThrowState>("KillProcessSpin");
  registry.add_class<KillProcessLanding, RobotState>("KillProcessLanding");

  // The one entry whose key differs from its C++ name: the class is Loic, the key is "LOIC". A
  // lookup for "Loic" does not match it.
  registry.add_class<Loic, RobotState>("LOIC");
  registry.add_class<DisableLoic, RobotState>("DisableLoic");
  registry.add_class<Flamethrower, RobotState>("Flamethrower");
}

// Projectile objects and the states that run on them are registered as separate classes. The
// missile and strike states shown here find their object through a cast of host, so a state needs
// to sit on the matching object to do its work.
void register_objects(engine::ClassRegistry& registry) {
  using sim::add_frame_method;
  registry.add_class<RobotGrenade, sim::BaseProjectile>("RobotGrenade");
  auto grenade_state = registry.add_class<GrenadeDefault, sim::ObjectState>("GrenadeDefault");
  add_frame_method(grenade_state, 1, &GrenadeDefault::_frame_1);
  auto explosion = registry.add_class<NadeExplosionDefault, sim::DefaultFireball>("NadeExplosionDefault");
  add_frame_method(explosion, 0, &NadeExplosionDefault::_frame_0);

  // arc_index, is_up_missile and initial_facing are not listed, because the volley writes them
  // straight into each missile as it is launched.
  registry.add_class<Missile, sim::BaseProjectile>("Missile");
  registry.add_class<MissileDefault, sim::DefaultFireball>("MissileDefault")
      .property("flying", &MissileDefault::flying);
  auto arc = registry.add_class<MissileArcDefault, sim::DefaultFireball>("MissileArcDefault");
  arc.property("flying", &MissileArcDefault::flying);
  add_frame_method(arc, 0, &MissileArcDefault::_frame_0);

  registry.add_class<LandingShockwave, sim::BaseProjectile>("LandingShockwave");
  auto wave = registry.add_class<LandingShockwaveDefault, sim::DefaultFireball>("LandingShockwaveDefault");
  add_frame_method(wave, 5, &LandingShockwaveDefault::_frame_5);

  // Registered without properties, so aim_ticks is not reachable by key from here. The "Fire" that
  // the aiming state returns is the name of a state on the object, not the class key
  // "OrbitalStrikeFire".
  registry.add_class<OrbitalStrike, sim::BaseProjectile>("OrbitalStrike");
  auto aim = registry.add_class<OrbitalStrikeDefault, sim::DefaultFireball>("OrbitalStrikeDefault");
  add_frame_method(aim, 0, &OrbitalStrikeDefault::_frame_0);
  auto fire = registry.add_class<OrbitalStrikeFire, sim::ObjectState>("OrbitalStrikeFire");
  // Tick 0 empties the meter, sets the starting point for ground fire and marks the strike active;
  // tick 200 is the upper limit on its life. Both hang on these two entries.
  add_frame_method(fire, 0, &OrbitalStrikeFire::_frame_0);
  add_frame_method(fire, 200, &OrbitalStrikeFire::_frame_200);
  // from_loic decides three things at once: the damage per burn, how long the flame lasts, and
  // whether its end makes the flamethrower available again.
  registry.add_class<GroundFire, sim::BaseProjectile>("GroundFire")
      .property("from_loic", &GroundFire::from_loic);
  // width is the reach to each side, not the full span, and the comparison is strict: at the
  // default 100, a victim 99 px away burns and one at 100 does not.
  registry.add_class<GroundFireState, sim::ObjectState>("GroundFireState")
      .property("width", &GroundFireState::width);
}

}  // namespace

void register_robo_classes(engine::ClassRegistry& registry) {
  // "Robot" stands for the whole set, since it is the first class registered below. A second call
  // finds it and returns before anything is added twice.
  if (registry.find("Robot")) return;
  register_fighter(registry);
  register_move_states(registry);
  register_objects(registry);
}

}  // namespace characters::robo

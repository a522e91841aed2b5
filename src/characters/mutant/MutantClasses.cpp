/*
 * Registers the mutant's classes with the engine's ClassRegistry under string names: the fighter,
 * its move states, its projectiles and their states. register_mutant_classes is the entry point;
 * it leaves a registry that already knows Mutant alone and otherwise runs the five helpers in
 * turn. add_class names a class and its base, property binds a name to a field, and
 * add_frame_method ties a method to a frame number. The names are plain strings, so renaming a
 * class or field in C++ does not change the name it is registered under.
 */
#include "characters/mutant/MutantClasses.h"
#include "characters/mutant/AcidBubble.h"
#include "characters/mutant/AcidSlashH.h"
#include "characters/mutant/AcidSlashJ.h"
#include "characters/mutant/AirDashForward.h"
#include "characters/mutant/AirSwipe.h"
#include "characters/mutant/BeastState.h"
#include "characters/mutant/BiteGrab.h"
#include "characters/mutant/BiteThrow.h"
#include "characters/mutant/CausticSpike.h"
#include "characters/mutant/CausticSpikeState.h"
#include "characters/mutant/CausticThorn.h"
#include "characters/mutant/DashThroughAttack.h"
#include "characters/mutant/ForwardDashBackFollowup.h"
#include "characters/mutant/ForwardDashFollowup.h"
#include "characters/mutant/GasBomb.h"
#include "characters/mutant/GasBombState.h"
#include "characters/mutant/Mutant.h"
#include "characters/mutant/MutantDashForward.h"
#include "characters/mutant/MutantOffensiveBurst.h"
#include "characters/mutant/MutantRoll.h"
#include "characters/mutant/MutantTaunt.h"
#include "characters/mutant/MutantThrow.h"
#include "characters/mutant/OverheadClaw.h"
#include "characters/mutant/Poison.h"
#include "characters/mutant/PounceFailRoll.h"
#include "characters/mutant/ProjectileGrab.h"
#include "characters/mutant/Rebirth.h"
#include "characters/mutant/Shockwave.h"
#include "characters/mutant/ShockwaveState.h"
#include "characters/mutant/ShredLandCancel.h"
#include "characters/mutant/SlopDash.h"
#include "characters/mutant/Swipe.h"
#include "characters/mutant/SwipeAir.h"
#include "characters/mutant/ThornBarrage.h"
#include "characters/mutant/TwistAttack.h"
#include "characters/mutant/WallTrick.h"
#include "characters/mutant/WallTrickFollowup.h"
#include "engine/ClassRegistry.h"
#include "sim/projectile/BaseProjectile.h"
#include "sim/projectile/DefaultFireball.h"
#include "sim/state/ObjectState.h"
#include "sim/states/AirDash.h"
#include "sim/states/Dash.h"
#include "sim/states/Landing.h"
#include "sim/states/OffensiveBurst.h"
#include "sim/states/RollDodge.h"
#include "sim/states/Taunt.h"
#include "sim/states/ThrowState.h"

namespace characters::mutant {

namespace {

// Properties are bound to the members themselves, so a write through juke_pips does not pass the
// clamp in Mutant::add_juke_pips. Of the pip operations, the one-pip add_juke_pip is registered
// here, not the form that takes an amount. gas_bomb_trails has no entry, in keeping with its role
// as presentation data.
void register_fighter(engine::ClassRegistry& registry) {
  registry.add_class<Mutant, sim::Fighter>("Mutant")
      .property("juke_pips", &Mutant::juke_pips)
      .property("juke_dir_x", &Mutant::juke_dir_x)
      .property("juke_dir_y", &Mutant::juke_dir_y)
      .property("juke_ticks", &Mutant::juke_ticks)
      .property("up_juke_ticks", &Mutant::up_juke_ticks)
      .property("juke_startup_ticks", &Mutant::juke_startup_ticks)
      .property("juked_this_turn", &Mutant::juked_this_turn)
      .property("started_up_juke_from_ground", &Mutant::started_up_juke_from_ground)
      .property("air_vaults", &Mutant::air_vaults)
      .property("can_air_dash", &Mutant::can_air_dash)
      .property("bc_charge", &Mutant::bc_charge)
      .property("bloomed_last_turn", &Mutant::bloomed_last_turn)
      .property("shockwave_projectile", &Mutant::shockwave_projectile)
      .property("spike_projectile", &Mutant::spike_projectile)
      .property("gas_bomb_projectile", &Mutant::gas_bomb_projectile)
      .property("poison_projectile", &Mutant::poison_projectile)
      .method("add_juke_pip", &Mutant::add_juke_pip)
      .method("is_neutral_juke", &Mutant::is_neutral_juke);
}

// The result of add_class is kept in a variable where frame methods follow, because
// add_frame_method takes it as its first argument. Classes without frame methods are registered in
// a single expression.
void register_movement_states(engine::ClassRegistry& registry) {
  using sim::add_frame_method;
  // BeastState goes in ahead of the classes that name it as their base, both here and in the
  // helpers that run later. Mutant reads its fields: juke_fault looks at force_air_juke and
  // force_air_juke_allow_down, and on_got_blocked at juke_pip_max_blocks.
  registry.add_class<BeastState, sim::CharacterState>("BeastState")
      .property("moving_up_only", &BeastState::moving_up_only)
      .property("moving_down_only", &BeastState::moving_down_only)
      .property("force_air_juke", &BeastState::force_air_juke)
      .property("force_air_juke_allow_down", &BeastState::force_air_juke_allow_down)
      .property("juke_pip_max_blocks", &BeastState::juke_pip_max_blocks);
  auto dash = registry.add_class<MutantDashForward, sim::Dash>("MutantDashForward");
  // The frame number and the method are separate arguments, and nothing checks that they agree: 5
  // with _frame_4 would still build and register the method for frame 5. When a hook moves to
  // another frame, change both.
  add_frame_method(dash, 4, &MutantDashForward::_frame_4);
  // Built on sim::Dash despite its name, not on sim::AirDash as SlopDash below is.
  auto air_dash = registry.add_class<AirDashForward, sim::Dash>("AirDashForward");
  add_frame_method(air_dash, 4, &AirDashForward::_frame_4);
  auto followup = registry.add_class<ForwardDashFollowup, BeastState>("ForwardDashFollowup");
  add_frame_method(followup, 0, &ForwardDashFollowup::_frame_0);
  add_frame_method(followup, 6, &ForwardDashFollowup::_frame_6);
  auto back_followup = registry.add_class<ForwardDashBackFollowup, BeastState>("ForwardDashBackFollowup");
  add_frame_method(back_followup, 0, &ForwardDashBackFollowup::_frame_0);
  auto roll = registry.add_class<MutantRoll, sim::RollDodge>("MutantRoll");
  add_frame_method(roll, 6, &MutantRoll::_frame_6);
  auto trick = registry.add_class<WallTrick, BeastState>("WallTrick");
  add_frame_method(trick, 0, &WallTrick::_frame_0);
  add_frame_method(trick, 2, &WallTrick::_frame_2);
  add_frame_method(trick, 8, &WallTrick::_frame_8);
  auto pounce = registry.add_class<WallTrickFollowup, BeastState>("WallTrickFollowup");
  // The trailing underscores of move_x_ and move_y_ are part of the registered names; move_speed
  // has none. Data that sets these properties has to spell them the same way.
  pounce.property("move_x_", &WallTrickFollowup::move_x_)
      .property("move_y_", &WallTrickFollowup::move_y_)
      .property("move_speed", &WallTrickFollowup::move_speed);
  add_frame_method(pounce, 0, &WallTrickFollowup::_frame_0);
  registry.add_class<PounceFailRoll, BeastState>("PounceFailRoll");
  // SlopDash sits on sim::AirDash and so has no BeastState fields. Mutant::juke_fault lets it juke
  // upward from the ground by testing for this class directly.
  auto slop = registry.add_class<SlopDash, sim::AirDash>("SlopDash");
  add_frame_method(slop, 0, &SlopDash::_frame_0);
  add_frame_method(slop, 1, &SlopDash::_frame_1);
  auto taunt = registry.add_class<MutantTaunt, sim::Taunt>("MutantTaunt");
  taunt.property("charge", &MutantTaunt::charge);
  add_frame_method(taunt, 1, &MutantTaunt::_frame_1);
  add_frame_method(taunt, 7, &MutantTaunt::_frame_7);
  add_frame_method(taunt, 24, &MutantTaunt::_frame_24);
  add_frame_method(taunt, 25, &MutantTaunt::_frame_25);
  add_frame_method(taunt, 26, &MutantTaunt::_frame_26);
  add_frame_method(taunt, 34, &MutantTaunt::_frame_34);
  add_frame_method(taunt, 44, &MutantTaunt::_frame_44);
  registry.add_class<MutantOffensiveBurst, sim::OffensiveBurst>("MutantOffensiveBurst");
  auto vault = registry.add_class<ProjectileGrab, BeastState>("ProjectileGrab");
  add_frame_method(vault, 0, &ProjectileGrab::_frame_0);
  add_frame_method(vault, 5, &ProjectileGrab::_frame_5);
  add_frame_method(vault, 14, &ProjectileGrab::_frame_14);
  add_frame_method(vault, 16, &ProjectileGrab::_frame_16);
  // A plain sim::CharacterState, while ProjectileGrab is a BeastState. The casts to BeastState in
  // Mutant therefore find nothing here: no forced air juke, and no pip when a hit of this state is
  // blocked.
  auto rise = registry.add_class<ProjectileGrabJump, sim::CharacterState>("ProjectileGrabJump");
  add_frame_method(rise, 0, &ProjectileGrabJump::_frame_0);
  add_frame_method(rise, 3, &ProjectileGrabJump::_frame_3);
  auto rebirth = registry.add_class<Rebirth, BeastState>("Rebirth");
  add_frame_method(rebirth, 0, &Rebirth::_frame_0);
  add_frame_method(rebirth, 11, &Rebirth::_frame_11);
  add_frame_method(rebirth, 14, &Rebirth::_frame_14);
}

void register_objects(engine::ClassRegistry& registry) {
  using sim::add_frame_method;
  // An object and its states are separate classes in this helper: the object is a
  // sim::BaseProjectile, and its states build on sim::DefaultFireball or sim::ObjectState.
  registry.add_class<Shockwave, sim::BaseProjectile>("Shockwave");
  registry.add_class<ShockwaveDefault, sim::DefaultFireball>("ShockwaveDefault");
  registry.add_class<ShockwaveFizzleOut, sim::ObjectState>("ShockwaveFizzleOut");
  registry.add_class<CausticThorn, sim::BaseProjectile>("CausticThorn")
      .property("combo_scaling_disabled", &CausticThorn::combo_scaling_disabled);
  registry.add_class<CausticThornDefault, sim::DefaultFireball>("CausticThornDefault");
  // can_cancel feeds Mutant::spike_cancellable, so the spike_enabled option is shown while this is
  // true and the spike is not disabled.
  registry.add_class<CausticSpike, sim::BaseProjectile>("CausticSpike")
      .property("can_cancel", &CausticSpike::can_cancel);
  auto spike = registry.add_class<CausticSpikeDefault, sim::ObjectState>("CausticSpikeDefault");
  add_frame_method(spike, 20, &CausticSpikeDefault::_frame_20);
  add_frame_method(spike, 38, &CausticSpikeDefault::_frame_38);
  // Mutant::_on_hit_something reads no_juke_pips to withhold the pip when the mutant hits a bubble
  // of its own.
  registry.add_class<AcidBubble, sim::BaseProjectile>("AcidBubble")
      .property("no_juke_pips", &AcidBubble::no_juke_pips)
      .property("opponent_can_free_cancel", &AcidBubble::opponent_can_free_cancel);
  registry.add_class<AcidBubbleDefault, sim::ObjectState>("AcidBubbleDefault")
      .property("poison", &AcidBubbleDefault::poison);
  // Its base is AcidBubbleDefault, which is registered just above. The poison property is declared
  // there and not repeated here.
  registry.add_class<GasBombBubbleDefault, AcidBubbleDefault>("GasBombBubbleDefault");
  registry.add_class<AcidBubblePop, sim::ObjectState>("AcidBubblePop");
  registry.add_class<GasBomb, sim::BaseProjectile>("GasBomb");
  // Mutant::process_extra sets bloom_queued when the turn orders a bloom, and
  // Mutant::bloom_available reads it to stop offering a second one. The field thus carries the
  // order from the fighter's turn to the bomb's own state.
  registry.add_class<GasBombDefault, sim::ObjectState>("GasBombDefault")
      .property("homing", &GasBombDefault::homing)
      .property("bounces", &GasBombDefault::bounces)
      .property("last_x_vel", &GasBombDefault::last_x_vel)
      .property("last_y_vel", &GasBombDefault::last_y_vel)
      .property("bloom_queued", &GasBombDefault::bloom_queued);
  registry.add_class<Poison, sim::BaseProjectile>("Poison").property("spawn_acid_bubble_startup",
                                                                     &Poison::spawn_acid_bubble_startup);
  registry.add_class<PoisonDefault, sim::ObjectState>("PoisonDefault");
}

// These are the moves the fighter performs; the objects themselves are registered in
// register_objects. The four classes are BeastStates, so when their type is Special they fall
// under the blocked-hit pip rule in Mutant::on_got_blocked.
void register_projectile_moves(engine::ClassRegistry& registry) {
  using sim::add_frame_method;
  auto shockwave = registry.add_class<ShockwaveState, BeastState>("ShockwaveState");
  shockwave.property("projectile", &ShockwaveState::projectile)
      .property("projectile_x", &ShockwaveState::projectile_x)
      .property("projectile_y", &ShockwaveState::projectile_y);
  add_frame_method(shockwave, 0, &ShockwaveState::_frame_0);
  add_frame_method(shockwave, 4, &ShockwaveState::_frame_4);
  add_frame_method(shockwave, 12, &ShockwaveState::_frame_12);
  registry.add_class<GasBombState, BeastState>("GasBombState");
  registry.add_class<CausticSpikeState, BeastState>("CausticSpikeState");
  auto thorns = registry.add_class<ThornBarrage, BeastState>("ThornBarrage");
  thorns.property("projectile", &ThornBarrage::projectile).property("air", &ThornBarrage::air);
  add_frame_method(thorns, 5, &ThornBarrage::_frame_5);
}

void register_attacks(engine::ClassRegistry& registry) {
  using sim::add_frame_method;
  // Swipe, AirSwipe and SwipeAir are three classes with nearly the same name, so check that the
  // string and the type agree when editing. Mutant::tick_juke tests for Swipe to slow a juke made
  // during it.
  registry.add_class<Swipe, BeastState>("Swipe");
  registry.add_class<AirSwipe, BeastState>("AirSwipe");
  auto swipe_air = registry.add_class<SwipeAir, BeastState>("SwipeAir");
  swipe_air.property("grounded", &SwipeAir::grounded);
  add_frame_method(swipe_air, 4, &SwipeAir::_frame_4);
  // Built on sim::Landing rather than BeastState, so it carries none of the juke flags that
  // Mutant::juke_fault looks for.
  auto shred = registry.add_class<ShredLandCancel, sim::Landing>("ShredLandCancel");
  add_frame_method(shred, 0, &ShredLandCancel::_frame_0);
  auto through = registry.add_class<DashThroughAttack, BeastState>("DashThroughAttack");
  add_frame_method(through, 0, &DashThroughAttack::_frame_0);
  add_frame_method(through, 6, &DashThroughAttack::_frame_6);
  add_frame_method(through, 10, &DashThroughAttack::_frame_10);
  add_frame_method(through, 13, &DashThroughAttack::_frame_13);
  add_frame_method(through, 15, &DashThroughAttack::_frame_15);
  auto twist = registry.add_class<TwistAttack, BeastState>("TwistAttack");
  add_frame_method(twist, 0, &TwistAttack::_frame_0);
  add_frame_method(twist, 6, &TwistAttack::_frame_6);
  add_frame_method(twist, 10, &TwistAttack::_frame_10);
  add_frame_method(twist, 25, &TwistAttack::_frame_25);
  auto claw = registry.add_class<OverheadClaw, BeastState>("OverheadClaw");
  add_frame_method(claw, 4, &OverheadClaw::_frame_4);
  add_frame_method(claw, 13, &OverheadClaw::_frame_13);
  auto slash_h = registry.add_class<AcidSlashH, BeastState>("AcidSlashH");
  add_frame_method(slash_h, 0, &AcidSlashH::_frame_0);
  add_frame_method(slash_h, 10, &AcidSlashH::_frame_10);
  auto slash_j = registry.add_class<AcidSlashJ, BeastState>("AcidSlashJ");
  slash_j.property("up", &AcidSlashJ::up);
  add_frame_method(slash_j, 9, &AcidSlashJ::_frame_9);
  // The grab is a BeastState, while BiteThrow and MutantThrow below are sim::ThrowStates. The base
  // matters to Mutant::tick_juke, which leaves out the upward juke's force during a ThrowState.
  registry.add_class<BiteGrab, BeastState>("BiteGrab");
  auto bite = registry.add_class<BiteThrow, sim::ThrowState>("BiteThrow");
  add_frame_method(bite, 0, &BiteThrow::_frame_0);
  auto mutant_throw = registry.add_class<MutantThrow, sim::ThrowState>("MutantThrow");
  add_frame_method(mutant_throw, 1, &MutantThrow::_frame_1);
}

}  // namespace

void register_mutant_classes(engine::ClassRegistry& registry) {
  // One name stands for the whole set: once Mutant is known, a second call returns before adding
  // anything. A class added to one of the helpers needs no check of its own, but a Mutant
  // registered by other means beforehand would make this call skip the helpers entirely.
  if (registry.find("Mutant")) return;
  register_fighter(registry);
  register_movement_states(registry);
  register_objects(registry);
  register_projectile_moves(registry);
  register_attacks(registry);
}

}  // namespace characters::mutant

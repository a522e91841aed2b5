
/*
 * Fills the engine's ClassRegistry with the ninja's classes, giving each a string name, a base
 * class and, where it has them, the fields, methods and frame callbacks to be reached through the
 * registry. register_stickman_classes is the way in: it looks for "Ninja" and, if that is absent,
 * runs the four helpers, the fighter's first. A helper chains calls on what add_class returns, or
 * keeps it in a local where add_frame_method needs it. A callback is tied to its frame by the
 * number passed here, so the number in its method name has no effect.
 */
#include "characters/stickman/BackSway.h"
#include "characters/stickman/Caltrops.h"
#include "characters/stickman/CaltropsDefault.h"
#include "characters/stickman/CaltropsState.h"
#include "characters/stickman/DiveKick.h"
#include "characters/stickman/Fireball.h"
#include "characters/stickman/FlyingRoundhouse.h"
#include "characters/stickman/GrapplingHook.h"
#include "characters/stickman/GrapplingHookDefault.h"
#include "characters/stickman/GrapplingHookState.h"
#include "characters/stickman/GroundedSweep.h"
#include "characters/stickman/HitGrab.h"
#include "characters/stickman/HitGrabFollowup.h"
#include "characters/stickman/JumpKickLanding.h"
#include "characters/stickman/Kunai.h"
#include "characters/stickman/Locked.h"
#include "characters/stickman/Ninja.h"
#include "characters/stickman/NinjaShuriken.h"
#include "characters/stickman/NinjaTaunt.h"
#include "characters/stickman/NunChuk.h"
#include "characters/stickman/NunChukJump.h"
#include "characters/stickman/NunChukLight.h"
#include "characters/stickman/PalmStrike.h"
#include "characters/stickman/QuickSlash.h"
#include "characters/stickman/ShurikenDefault.h"
#include "characters/stickman/SlideKick.h"
#include "characters/stickman/Stackriken.h"
#include "characters/stickman/StackrikenDefault.h"
#include "characters/stickman/StickmanSummonKunai.h"
#include "characters/stickman/StickmanSummonSlide.h"
#include "characters/stickman/StickmanSummonSlideKick.h"
#include "characters/stickman/StickyBomb.h"
#include "characters/stickman/StickyBombDefault.h"
#include "characters/stickman/StickyBombExplode.h"
#include "characters/stickman/StickyBombState.h"
#include "characters/stickman/StickyBombThrow.h"
#include "characters/stickman/Stomp.h"
#include "characters/stickman/StoreMomentum.h"
#include "characters/stickman/Summon.h"
#include "characters/stickman/SwapPlaces.h"
#include "characters/stickman/Uppercut.h"
#include "characters/stickman/WhipWave.h"
#include "characters/stickman/WhipWaveDefault.h"
#include "characters/stickman/WhipWaveParriable.h"
#include "engine/ClassRegistry.h"
#include "sim/projectile/BaseProjectile.h"
#include "sim/projectile/DefaultFireball.h"
#include "sim/states/CharacterState.h"
#include "sim/states/Idle.h"
#include "sim/states/Landing.h"
#include "sim/states/SuperMove.h"
#include "sim/states/Taunt.h"
#include "sim/states/ThrowState.h"

namespace characters::stickman {

namespace {

using sim::add_frame_method;

// Each string is separate from the C++ member beside it. Renaming a member leaves its registered
// name as it was, while changing a string changes what a lookup by name has to ask for.
void register_fighter(engine::ClassRegistry& registry) {
  // Several of these fields are written by the ninja's objects: StickmanSummonKunai::_frame_45
  // sets can_summon_kunai, StickmanSummonSlideKick::_tick sets can_summon_kick, and StickyBomb
  // clears bomb_thrown and bomb_projectile when it lets go of its owner. A change of type or
  // meaning has to be carried through to them.
  registry.add_class<Ninja, sim::Fighter>("Ninja")
      .property("can_summon_kunai", &Ninja::can_summon_kunai)
      .property("can_summon_kick", &Ninja::can_summon_kick)
      .property("bomb_thrown", &Ninja::bomb_thrown)
      .property("bomb_projectile", &Ninja::bomb_projectile)
      .property("momentum_stores", &Ninja::momentum_stores)
      .property("stored_momentum_x", &Ninja::stored_momentum_x)
      .property("stored_momentum_y", &Ninja::stored_momentum_y)
      .property("stored_speed_1", &Ninja::stored_speed_1)
      .property("stored_speed_2", &Ninja::stored_speed_2)
      .property("stored_speed_3", &Ninja::stored_speed_3)
      .property("sticky_bombs_left", &Ninja::sticky_bombs_left)
      .property("grappling_hook_projectile", &Ninja::grappling_hook_projectile)
      .property("pulling", &Ninja::pulling)
      .property("used_grappling_hook", &Ninja::used_grappling_hook)
      .property("skull_shaker_bleed_ticks", &Ninja::skull_shaker_bleed_ticks)
      .property("released_this_turn", &Ninja::released_this_turn)
      .property("will_release_momentum", &Ninja::will_release_momentum)
      .property("stackriken_out", &Ninja::stackriken_out)
      .property("can_divekick_hop", &Ninja::can_divekick_hop)
      .property("detach_delay", &Ninja::detach_delay)
      .property("cancel_opponent_hitstun_pending", &Ninja::cancel_opponent_hitstun_pending)
      .property("cancel_opponent_hitstun_countdown", &Ninja::cancel_opponent_hitstun_countdown)
      .method("bomb_ready", &Ninja::bomb_ready)
      .method("explode_sticky_bomb", &Ninja::explode_sticky_bomb)
      .method("detach", &Ninja::detach)
      .method("super_fall_detach", &Ninja::super_fall_detach)
      .method("release_momentum", &Ninja::release_momentum);
}

// Objects are registered on BaseProjectile and their states on ObjectState or DefaultFireball.
// Nothing here links a state to its object: Stackriken and StackrikenDefault, for example, are two
// separate entries, and the state finds its object at run time by casting host.
void register_objects(engine::ClassRegistry& registry) {
  using sim::BaseProjectile;
  using sim::DefaultFireball;
  using sim::ObjectState;
  registry.add_class<NinjaShuriken, BaseProjectile>("NinjaShuriken")
      .property("dir_x", &NinjaShuriken::dir_x)
      .property("dir_y", &NinjaShuriken::dir_y)
      .property("can_stack", &NinjaShuriken::can_stack);
  registry.add_class<ShurikenDefault, DefaultFireball>("ShurikenDefault");
  // These three fields are the ones StackrikenDefault::_frame_1 reads: refresh_amount decides
  // whether it acts, and the two forces are the push it applies. return_x and return_y get no name
  // here, since that same method fills them from the owner's position.
  registry.add_class<Stackriken, BaseProjectile>("Stackriken")
      .property("force_x", &Stackriken::force_x)
      .property("force_y", &Stackriken::force_y)
      .property("refresh_amount", &Stackriken::refresh_amount);
  // The template argument names the sim base only. StackrikenConstants, the second C++ base, just
  // supplies constants and is not mentioned to the registry.
  auto stackriken = registry.add_class<StackrikenDefault, DefaultFireball>("StackrikenDefault");
  // The five captured sizes stay unregistered, because _tick reads them from the live boxes;
  // block_hits starts from a constant instead.
  stackriken.property("block_hits", &StackrikenDefault::block_hits);
  // The callback is bound without a condition. The test that keeps the push from repeating is
  // inside _frame_1 itself.
  add_frame_method(stackriken, 1, &StackrikenDefault::_frame_1);
  registry.add_class<Caltrops, BaseProjectile>("Caltrops");
  registry.add_class<CaltropsDefault, DefaultFireball>("CaltropsDefault");
  registry.add_class<Kunai, BaseProjectile>("Kunai");
  registry.add_class<GrapplingHook, BaseProjectile>("GrapplingHook")
      .property("attached_to", &GrapplingHook::attached_to)
      .property("is_locked", &GrapplingHook::is_locked)
      .property("start_y", &GrapplingHook::start_y)
      .method("unlock", &GrapplingHook::unlock);
  // Registered on ObjectState, unlike the other flight states in this function whose names end in
  // Default, which sit on DefaultFireball.
  auto hook = registry.add_class<GrapplingHookDefault, ObjectState>("GrapplingHookDefault");
  add_frame_method(hook, 0, &GrapplingHookDefault::_frame_0);
  registry.add_class<Locked, ObjectState>("Locked").property("was_attached", &Locked::was_attached);
  // The two methods end the bomb differently: explode sets detonating and leaves the countdown to
  // StickyBombDefault::_tick, while big_explode changes state at once. Both release the owner's
  // bomb fields, through a private helper that is not registered.
  registry.add_class<StickyBomb, BaseProjectile>("StickyBomb")
      .property("detonating", &StickyBomb::detonating)
      .property("attached", &StickyBomb::attached)
      .method("explode", &StickyBomb::explode)
      .method("big_explode", &StickyBomb::big_explode);
  auto bomb = registry.add_class<StickyBombDefault, DefaultFireball>("StickyBombDefault");
  bomb.property("attach_frames", &StickyBombDefault::attach_frames)
      .property("explode_ticks", &StickyBombDefault::explode_ticks);
  // This _frame_0 overrides the base one and calls it first, so the base setup still runs on this
  // frame.
  add_frame_method(bomb, 0, &StickyBombDefault::_frame_0);
  // One class serves both the ordered and the bigger blast. Only the camera bump is a frame
  // callback; the end is a tick comparison in _tick, so it has no entry here.
  auto explode = registry.add_class<StickyBombExplode, ObjectState>("StickyBombExplode");
  add_frame_method(explode, 1, &StickyBombExplode::_frame_1);
  registry.add_class<WhipWave, BaseProjectile>("WhipWave")
      .property("whip_parriable", &WhipWave::whip_parriable);
  auto wave = registry.add_class<WhipWaveDefault, DefaultFireball>("WhipWaveDefault");
  add_frame_method(wave, 4, &WhipWaveDefault::_frame_4);
  // The thrower's timeline: hop in, show the particle, hang, throw, leave. The last two take their
  // frames from constants, so changing THROW_FRAME or END_FRAME moves the event even though the
  // methods keep the names _frame_23 and _frame_45. THROW_FRAME must stay below END_FRAME, because
  // the END_FRAME callback disables the host.
  auto kunai = registry.add_class<StickmanSummonKunai, ObjectState>("StickmanSummonKunai");
  add_frame_method(kunai, 0, &StickmanSummonKunai::_frame_0);
  add_frame_method(kunai, 1, &StickmanSummonKunai::_frame_1);
  add_frame_method(kunai, 2, &StickmanSummonKunai::_frame_2);
  add_frame_method(kunai, StickmanSummonKunai::THROW_FRAME, &StickmanSummonKunai::_frame_23);
  add_frame_method(kunai, StickmanSummonKunai::END_FRAME, &StickmanSummonKunai::_frame_45);
  // The summoned kicker's fall and its kick are two states. The fall asks for the kick by
  // returning "Slide" on landing, and the kick needs no frame callback because its _tick counts to
  // its own end.
  auto slide = registry.add_class<StickmanSummonSlide, ObjectState>("StickmanSummonSlide");
  add_frame_method(slide, 1, &StickmanSummonSlide::_frame_1);
  registry.add_class<StickmanSummonSlideKick, ObjectState>("StickmanSummonSlideKick");
}

// These are states of the fighter, not of its objects. The locals hook and bomb also appear in
// register_objects, but there they stand for the projectile states and here for GrapplingHookState
// and StickyBombState, so take care when moving lines between the two functions.
void register_utility_states(engine::ClassRegistry& registry) {
  using sim::CharacterState;
  auto store = registry.add_class<StoreMomentum, CharacterState>("StoreMomentum");
  add_frame_method(store, 1, &StoreMomentum::_frame_1);
  auto hook = registry.add_class<GrapplingHookState, CharacterState>("GrapplingHookState");
  hook.property("projectile_spawned", &GrapplingHookState::projectile_spawned);
  add_frame_method(hook, 0, &GrapplingHookState::_frame_0);
  auto bomb = registry.add_class<StickyBombState, CharacterState>("StickyBombState");
  add_frame_method(bomb, 0, &StickyBombState::_frame_0);
  // Built on ThrowState, not CharacterState. The callback's frame comes from BOMB_FRAME, which is
  // the value to change to move it; the 30 in the method's name does not set the timing.
  auto bomb_throw = registry.add_class<StickyBombThrow, sim::ThrowState>("StickyBombThrow");
  add_frame_method(bomb_throw, StickyBombThrow::BOMB_FRAME, &StickyBombThrow::_frame_30);
  auto summon = registry.add_class<Summon, CharacterState>("Summon");
  add_frame_method(summon, 4, &Summon::_frame_4);
  // Three callbacks share this state, two of them on neighbouring frames. Their order comes from
  // the numbers 6 and 7, so shifting one alone can reverse it.
  auto swap = registry.add_class<SwapPlaces, CharacterState>("SwapPlaces");
  swap.property("obj_name", &SwapPlaces::obj_name);
  add_frame_method(swap, 0, &SwapPlaces::_frame_0);
  add_frame_method(swap, 6, &SwapPlaces::_frame_6);
  add_frame_method(swap, 7, &SwapPlaces::_frame_7);
  auto sway = registry.add_class<BackSway, CharacterState>("BackSway");
  add_frame_method(sway, 2, &BackSway::_frame_2);
  add_frame_method(sway, 9, &BackSway::_frame_9);
  auto taunt = registry.add_class<NinjaTaunt, sim::Taunt>("NinjaTaunt");
  add_frame_method(taunt, 0, &NinjaTaunt::_frame_0);
  add_frame_method(taunt, 6, &NinjaTaunt::_frame_6);
}

// Most of these states sit on CharacterState, but the base has to match the C++ class: QuickSlash
// and CaltropsState are super moves, JumpKickLanding is a landing, HitGrabFollowup is a throw,
// GroundedSweep is an idle and NunChukLight builds on NunChuk.
void register_attack_states(engine::ClassRegistry& registry) {
  using sim::CharacterState;
  auto slash = registry.add_class<QuickSlash, sim::SuperMove>("QuickSlash");
  slash.property("attack", &QuickSlash::attack)
      .property("landing_lag", &QuickSlash::landing_lag)
      .property("started_in_neutral", &QuickSlash::started_in_neutral);
  add_frame_method(slash, 0, &QuickSlash::_frame_0);
  add_frame_method(slash, 4, &QuickSlash::_frame_4);
  add_frame_method(slash, 5, &QuickSlash::_frame_5);
  add_frame_method(slash, 6, &QuickSlash::_frame_6);
  auto caltrops = registry.add_class<CaltropsState, sim::SuperMove>("CaltropsState");
  add_frame_method(caltrops, 6, &CaltropsState::_frame_6);
  add_frame_method(caltrops, 12, &CaltropsState::_frame_12);
  auto dive = registry.add_class<DiveKick, CharacterState>("DiveKick");
  dive.property("move_x", &DiveKick::move_x)
      .property("move_y", &DiveKick::move_y)
      .property("x_modifier_amount", &DiveKick::x_modifier_amount)
      .property("y_modifier_amount", &DiveKick::y_modifier_amount)
      .property("grounded", &DiveKick::grounded);
  add_frame_method(dive, 0, &DiveKick::_frame_0);
  add_frame_method(dive, 11, &DiveKick::_frame_11);
  add_frame_method(dive, 12, &DiveKick::_frame_12);
  auto uppercut = registry.add_class<Uppercut, CharacterState>("Uppercut");
  uppercut.property("air", &Uppercut::air).property("was_neutral_hit", &Uppercut::was_neutral_hit);
  add_frame_method(uppercut, 0, &Uppercut::_frame_0);
  add_frame_method(uppercut, 4, &Uppercut::_frame_4);
  add_frame_method(uppercut, 8, &Uppercut::_frame_8);
  add_frame_method(uppercut, 9, &Uppercut::_frame_9);
  auto fireball = registry.add_class<Fireball, CharacterState>("Fireball");
  // projectile goes through resource_property, while the other fields of this state use the plain
  // property call. Keep that difference when adding fields.
  fireball.resource_property("projectile", &Fireball::projectile)
      .property("projectile_x", &Fireball::projectile_x)
      .property("projectile_y", &Fireball::projectile_y)
      .property("speed_modifier_amount", &Fireball::speed_modifier_amount)
      .property("push_back_amount", &Fireball::push_back_amount);
  add_frame_method(fireball, 0, &Fireball::_frame_0);
  add_frame_method(fireball, 5, &Fireball::_frame_5);
  auto roundhouse = registry.add_class<FlyingRoundhouse, CharacterState>("FlyingRoundhouse");
  add_frame_method(roundhouse, 0, &FlyingRoundhouse::_frame_0);
  add_frame_method(roundhouse, 1, &FlyingRoundhouse::_frame_1);
  add_frame_method(roundhouse, 7, &FlyingRoundhouse::_frame_7);
  registry.add_class<JumpKickLanding, sim::Landing>("JumpKickLanding");
  auto slide = registry.add_class<SlideKick, CharacterState>("SlideKick");
  add_frame_method(slide, 0, &SlideKick::_frame_0);
  add_frame_method(slide, 2, &SlideKick::_frame_2);
  add_frame_method(slide, 13, &SlideKick::_frame_13);
  // NunChuk is registered ahead of NunChukLight, which names it as its base. The heavy field is
  // declared on this entry and not repeated on the light one, which adds only charged and its
  // frame 4 callback.
  registry.add_class<NunChuk, CharacterState>("NunChuk").property("heavy", &NunChuk::heavy);
  auto light = registry.add_class<NunChukLight, NunChuk>("NunChukLight");
  light.property("charged", &NunChukLight::charged);
  add_frame_method(light, 4, &NunChukLight::_frame_4);
  auto jump = registry.add_class<NunChukJump, CharacterState>("NunChukJump");
  jump.property("speed_modifier", &NunChukJump::speed_modifier);
  add_frame_method(jump, 1, &NunChukJump::_frame_1);
  auto palm = registry.add_class<PalmStrike, CharacterState>("PalmStrike");
  add_frame_method(palm, 3, &PalmStrike::_frame_3);
  auto stomp = registry.add_class<Stomp, CharacterState>("Stomp");
  add_frame_method(stomp, 10, &Stomp::_frame_10);
  auto grab = registry.add_class<HitGrab, CharacterState>("HitGrab");
  add_frame_method(grab, 0, &HitGrab::_frame_0);
  auto followup = registry.add_class<HitGrabFollowup, sim::ThrowState>("HitGrabFollowup");
  add_frame_method(followup, 0, &HitGrabFollowup::_frame_0);
  add_frame_method(followup, 6, &HitGrabFollowup::_frame_6);
  // An entry with no fields or callbacks still counts, since it puts the name and its base in the
  // registry.
  registry.add_class<GroundedSweep, sim::Idle>("GroundedSweep");
  registry.add_class<WhipWaveParriable, CharacterState>("WhipWaveParriable");
}

}  // namespace

void register_stickman_classes(engine::ClassRegistry& registry) {
  // "Ninja" stands for the whole set, because register_fighter adds it before the other helpers
  // run. A second call therefore returns here and registers nothing twice. For the same reason, a
  // class already registered under that name would keep all the others out.
  if (registry.find("Ninja")) return;
  register_fighter(registry);
  register_objects(registry);
  register_utility_states(registry);
  register_attack_states(registry);
}

}  // namespace characters::stickman

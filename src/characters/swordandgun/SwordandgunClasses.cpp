/*
 * Fills the class registry with everything the cowboy needs: the fighter, his projectiles with
 * their states, and his moves. Each add_class call ties a string name to a C++ type and its base,
 * and gives back a handle on which properties and methods are chained. Code that belongs to a
 * given tick is bound separately through add_frame_method, which takes that handle, the tick
 * number and the method. The public function at the end runs the three helpers once per registry.
 * Names are plain strings, so a misspelt one still compiles and shows up only when something looks
 * it up.
 */
#include "characters/swordandgun/SwordandgunClasses.h"

#include "characters/swordandgun/BackSlash.h"
#include "characters/swordandgun/Brandish.h"
#include "characters/swordandgun/Bullet.h"
#include "characters/swordandgun/Cowboy.h"
#include "characters/swordandgun/CowboyAirDash.h"
#include "characters/swordandgun/CowboyDash.h"
#include "characters/swordandgun/CowboyHurtAerial.h"
#include "characters/swordandgun/CowboyTaunt.h"
#include "characters/swordandgun/CutsState.h"
#include "characters/swordandgun/Dash1k.h"
#include "characters/swordandgun/DownwardCleave.h"
#include "characters/swordandgun/Foresight.h"
#include "characters/swordandgun/ForesightAfterImage.h"
#include "characters/swordandgun/ForesightExplosion.h"
#include "characters/swordandgun/Gun.h"
#include "characters/swordandgun/GunReel.h"
#include "characters/swordandgun/GunThrow.h"
#include "characters/swordandgun/HAirSlash.h"
#include "characters/swordandgun/HSlash.h"
#include "characters/swordandgun/Impale.h"
#include "characters/swordandgun/ImpaleFollowup.h"
#include "characters/swordandgun/IzunaDrop.h"
#include "characters/swordandgun/Lasso.h"
#include "characters/swordandgun/LassoState.h"
#include "characters/swordandgun/LightningSlice.h"
#include "characters/swordandgun/NewBullet.h"
#include "characters/swordandgun/NewShoot.h"
#include "characters/swordandgun/PistolWhip.h"
#include "characters/swordandgun/Shoot.h"
#include "characters/swordandgun/Stinger.h"
#include "characters/swordandgun/TPStance.h"
#include "characters/swordandgun/Teleport.h"
#include "characters/swordandgun/TemporalPath.h"
#include "characters/swordandgun/ThousandCuts.h"
#include "characters/swordandgun/ThreeCombo.h"
#include "characters/swordandgun/UpwardSwipe.h"
#include "characters/swordandgun/VSlash.h"
#include "characters/swordandgun/WeebCut.h"
#include "engine/ClassRegistry.h"
#include "sim/projectile/BaseProjectile.h"
#include "sim/projectile/DefaultFireball.h"
#include "sim/state/ObjectState.h"
#include "sim/states/CharacterState.h"
#include "sim/states/Dash.h"
#include "sim/states/HurtAerial.h"
#include "sim/states/Idle.h"
#include "sim/states/SuperMove.h"
#include "sim/states/Taunt.h"
#include "sim/states/ThrowState.h"

namespace characters::swordandgun {

namespace {

// Binds the fighter's fields and four callable methods by name. A member without an entry, such as
// stance_teleport_x, is still shared between states, because TPStance and Teleport reach it
// through a Cowboy pointer. Renaming a field in C++ therefore needs its string kept as it is, or
// changed wherever that string is used.
void register_fighter(engine::ClassRegistry& registry) {
  registry.add_class<Cowboy, sim::Fighter>("Cowboy")
      .property("bullets_left", &Cowboy::bullets_left)
      .property("has_gun", &Cowboy::has_gun)
      .property("gun_projectile", &Cowboy::gun_projectile)
      .property("lasso_projectile", &Cowboy::lasso_projectile)
      .property("lasso_parried", &Cowboy::lasso_parried)
      .property("after_image_object", &Cowboy::after_image_object)
      .property("detonating", &Cowboy::detonating)
      .property("shifting", &Cowboy::shifting)
      .property("drift_effect", &Cowboy::drift_effect)
      .property("drift_jump_timer", &Cowboy::drift_jump_timer)
      .property("milk_toggled", &Cowboy::milk_toggled)
      .property("cut_projectile", &Cowboy::cut_projectile)
      .property("temporal_round", &Cowboy::temporal_round)
      .property("active_time_bullets", &Cowboy::active_time_bullets)
      .property("bullet_cancelling", &Cowboy::bullet_cancelling)
      .property("consecutive_shots", &Cowboy::consecutive_shots)
      .property("shot_dir_x", &Cowboy::shot_dir_x)
      .property("shot_dir_y", &Cowboy::shot_dir_y)
      .property("used_aerial_h_slash", &Cowboy::used_aerial_h_slash)
      .property("used_aerial_l_slice", &Cowboy::used_aerial_l_slice)
      .property("up_swipe_momentum", &Cowboy::up_swipe_momentum)
      .property("epic_horse_moment", &Cowboy::epic_horse_moment)
      .method("try_shoot", &Cowboy::try_shoot)
      .method("use_bullet", &Cowboy::use_bullet)
      .method("can_bullet_cancel", &Cowboy::can_bullet_cancel)
      .method("has_1k_cuts", &Cowboy::has_1k_cuts);
}

// Registers the projectiles and, next to them, the states they run. Projectile classes name
// sim::BaseProjectile as their base; the states name sim::ObjectState or sim::DefaultFireball. The
// base given here has to agree with the class's real one.
void register_objects(engine::ClassRegistry& registry) {
  using sim::add_frame_method;
  registry.add_class<Bullet, sim::BaseProjectile>("Bullet").property("frozen", &Bullet::frozen);
  // The handle is kept in a variable because add_frame_method is a free function and cannot be
  // chained like property.
  auto bullet_state = registry.add_class<BulletDefault, sim::ObjectState>("BulletDefault");
  // The tick and the method are separate arguments, and nothing ties the 0 to the suffix of
  // _frame_0. When a method moves to another tick, the number here has to change with it, or it
  // runs at the old time.
  add_frame_method(bullet_state, 0, &BulletDefault::_frame_0);
  add_frame_method(bullet_state, 5, &BulletDefault::_frame_5);
  auto round_state = registry.add_class<TemporalRoundDefault, sim::ObjectState>("TemporalRoundDefault");
  round_state.property("fast", &TemporalRoundDefault::fast);
  // These are the tuning values TemporalPathDefault works from. The delay, active and fade counts
  // split its life into phases, ricochet_count + 1 is the wished number of segments, and
  // segment_cap limits the length of each one. A ricochet_count of 2 asks for 3 segments, which
  // also needs 3 swept hitboxes on the state.
  registry.add_class<TemporalPath, sim::BaseProjectile>("TemporalPath")
      .property("ricochet_count", &TemporalPath::ricochet_count)
      .property("active_frames", &TemporalPath::active_frames)
      .property("fade_frames", &TemporalPath::fade_frames)
      .property("delay_fast", &TemporalPath::delay_fast)
      .property("delay_normal", &TemporalPath::delay_normal)
      .property("segment_cap", &TemporalPath::segment_cap);
  // No frame method is bound, since this state does its work in _enter and on every _tick, where
  // the phase is worked out from the current tick.
  registry.add_class<TemporalPathDefault, sim::ObjectState>("TemporalPathDefault");
  registry.add_class<Gun, sim::BaseProjectile>("Gun").property("screenshake_amount",
                                                               &Gun::screenshake_amount);
  registry.add_class<GunSpin, sim::ObjectState>("GunSpin");
  registry.add_class<ForesightAfterImage, sim::BaseProjectile>("ForesightAfterImage");
  // The base here is sim::DefaultFireball and not sim::ObjectState, as with LassoDefault further
  // down.
  registry.add_class<ForesightDefault, sim::DefaultFireball>("ForesightDefault")
      .property("rift_frames", &ForesightDefault::rift_frames);
  registry.add_class<ThousandCuts, sim::BaseProjectile>("ThousandCuts");
  registry.add_class<ThousandCutsDefault, sim::ObjectState>("ThousandCutsDefault");
  registry.add_class<NewBullet, sim::BaseProjectile>("NewBullet")
      .property("is_time_bullet", &NewBullet::is_time_bullet)
      .property("color", &NewBullet::color);
  registry.add_class<NewBulletDefault, sim::ObjectState>("NewBulletDefault")
      .property("temporal", &NewBulletDefault::temporal);
  // The lasso has two states on different bases: LassoDefault builds on the fireball state,
  // LassoHolding on the plain object state.
  registry.add_class<Lasso, sim::BaseProjectile>("Lasso");
  registry.add_class<LassoDefault, sim::DefaultFireball>("LassoDefault");
  registry.add_class<LassoHolding, sim::ObjectState>("LassoHolding");
}

// Registers the move states, mostly in one pattern: keep the handle, add the properties that tune
// the move, then bind its frame methods in rising tick order. A state without either is still
// listed, because without its entry the registry would not know the name.
void register_moves(engine::ClassRegistry& registry) {
  using sim::add_frame_method;
  auto shoot = registry.add_class<Shoot, sim::SuperMove>("Shoot");
  shoot.property("screenshake_amount", &Shoot::screenshake_amount)
      .property("temporal", &Shoot::temporal)
      .property("dodge", &Shoot::dodge);
  add_frame_method(shoot, 0, &Shoot::_frame_0);
  add_frame_method(shoot, 3, &Shoot::_frame_3);
  add_frame_method(shoot, 4, &Shoot::_frame_4);
  // NewShoot is an ordinary character state where Shoot is a super move, and its last frame method
  // falls on tick 5 instead of 4. The two share no registration, so a new property or frame has to
  // be added to each one that needs it.
  auto quick = registry.add_class<NewShoot, sim::CharacterState>("NewShoot");
  quick.property("dodge", &NewShoot::dodge).property("projectile", &NewShoot::projectile);
  add_frame_method(quick, 0, &NewShoot::_frame_0);
  add_frame_method(quick, 3, &NewShoot::_frame_3);
  add_frame_method(quick, 5, &NewShoot::_frame_5);
  auto foresight = registry.add_class<Foresight, sim::CharacterState>("Foresight");
  add_frame_method(foresight, 0, &Foresight::_frame_0);
  auto cuts = registry.add_class<CutsState, sim::SuperMove>("CutsState");
  cuts.property("end", &CutsState::end);
  add_frame_method(cuts, 0, &CutsState::_frame_0);
  add_frame_method(cuts, 6, &CutsState::_frame_6);
  // PistolWhip, like HSlash and VSlash below, has neither properties nor frame methods to bind, so
  // the bare call is its whole registration.
  registry.add_class<PistolWhip, sim::CharacterState>("PistolWhip");
  auto brandish = registry.add_class<Brandish, sim::SuperMove>("Brandish");
  brandish.property("quicker", &Brandish::quicker);
  add_frame_method(brandish, 0, &Brandish::_frame_0);
  auto gun_throw = registry.add_class<GunThrow, sim::CharacterState>("GunThrow");
  add_frame_method(gun_throw, 7, &GunThrow::_frame_7);
  add_frame_method(gun_throw, 8, &GunThrow::_frame_8);
  auto gun_reel = registry.add_class<GunReel, sim::CharacterState>("GunReel");
  add_frame_method(gun_reel, 2, &GunReel::_frame_2);
  auto impale = registry.add_class<Impale, sim::CharacterState>("Impale");
  impale.property("teleport", &Impale::teleport);
  // Impale has code on ticks 0, 5, 6, 7, 8 and 12. The run from 5 to 8 is one method per tick, so
  // shifting one of these numbers changes the spacing between steps that follow each other
  // directly.
  add_frame_method(impale, 0, &Impale::_frame_0);
  add_frame_method(impale, 5, &Impale::_frame_5);
  add_frame_method(impale, 6, &Impale::_frame_6);
  add_frame_method(impale, 7, &Impale::_frame_7);
  add_frame_method(impale, 8, &Impale::_frame_8);
  add_frame_method(impale, 12, &Impale::_frame_12);
  auto lasso = registry.add_class<LassoState, sim::CharacterState>("LassoState");
  add_frame_method(lasso, 7, &LassoState::_frame_7);
  // LassoPull and LassoReel are also checked by name in Teleport::_enter, which grabs the opponent
  // when a shift comes out of either. Renaming them here without changing that comparison would
  // quietly drop the grab.
  auto pull = registry.add_class<LassoPull, sim::CharacterState>("LassoPull");
  add_frame_method(pull, 12, &LassoPull::_frame_12);
  auto reel = registry.add_class<LassoReel, sim::CharacterState>("LassoReel");
  add_frame_method(reel, 0, &LassoReel::_frame_0);
  // The registered name is "3Combo", while the class is ThreeCombo because a C++ identifier cannot
  // begin with a digit. It is the one entry whose string differs from its type, so look it up as
  // "3Combo".
  auto three = registry.add_class<ThreeCombo, sim::CharacterState>("3Combo");
  three.property("down", &ThreeCombo::down);
  add_frame_method(three, 0, &ThreeCombo::_frame_0);
  add_frame_method(three, 1, &ThreeCombo::_frame_1);
  add_frame_method(three, 6, &ThreeCombo::_frame_6);
  add_frame_method(three, 10, &ThreeCombo::_frame_10);
  add_frame_method(three, 19, &ThreeCombo::_frame_19);
  auto cleave = registry.add_class<DownwardCleave, sim::CharacterState>("DownwardCleave");
  cleave.property("jump_speed", &DownwardCleave::jump_speed).property("grounded", &DownwardCleave::grounded);
  add_frame_method(cleave, 0, &DownwardCleave::_frame_0);
  add_frame_method(cleave, 1, &DownwardCleave::_frame_1);
  add_frame_method(cleave, 9, &DownwardCleave::_frame_9);
  add_frame_method(cleave, 11, &DownwardCleave::_frame_11);
  auto air_slash = registry.add_class<HAirSlash, sim::CharacterState>("HAirSlash");
  add_frame_method(air_slash, 0, &HAirSlash::_frame_0);
  add_frame_method(air_slash, 5, &HAirSlash::_frame_5);
  registry.add_class<HSlash, sim::CharacterState>("HSlash");
  auto swipe = registry.add_class<UpwardSwipe, sim::CharacterState>("UpwardSwipe");
  // The two lifts are spelt like constants but bound like any other property, and their keys keep
  // the upper case.
  swipe.property("GROUNDED_LIFT", &UpwardSwipe::GROUNDED_LIFT)
      .property("AERIAL_LIFT", &UpwardSwipe::AERIAL_LIFT);
  add_frame_method(swipe, 7, &UpwardSwipe::_frame_7);
  registry.add_class<VSlash, sim::CharacterState>("VSlash");
  // ImpaleFollowup and IzunaDrop take sim::ThrowState as their base, unlike the strikes around
  // them. The followup's second frame method waits until tick 27, far later than those of the
  // other moves.
  auto followup = registry.add_class<ImpaleFollowup, sim::ThrowState>("ImpaleFollowup");
  add_frame_method(followup, 0, &ImpaleFollowup::_frame_0);
  add_frame_method(followup, 27, &ImpaleFollowup::_frame_27);
  auto izuna = registry.add_class<IzunaDrop, sim::ThrowState>("IzunaDrop");
  add_frame_method(izuna, 0, &IzunaDrop::_frame_0);
  auto back_slash = registry.add_class<BackSlash, sim::CharacterState>("BackSlash");
  add_frame_method(back_slash, 0, &BackSlash::_frame_0);
  add_frame_method(back_slash, 2, &BackSlash::_frame_2);
  auto weeb = registry.add_class<WeebCut, sim::SuperMove>("WeebCut");
  add_frame_method(weeb, 0, &WeebCut::_frame_0);
  add_frame_method(weeb, 4, &WeebCut::_frame_4);
  add_frame_method(weeb, 5, &WeebCut::_frame_5);
  add_frame_method(weeb, 10, &WeebCut::_frame_10);
  auto air_dash = registry.add_class<CowboyAirDash, sim::CharacterState>("CowboyAirDash");
  air_dash.property("startup_invuln", &CowboyAirDash::startup_invuln)
      .property("back", &CowboyAirDash::back)
      .property("cuts", &CowboyAirDash::cuts);
  add_frame_method(air_dash, 0, &CowboyAirDash::_frame_0);
  add_frame_method(air_dash, 4, &CowboyAirDash::_frame_4);
  // The ground dash mirrors the air dash, with startup_invuln and methods on ticks 0 and 4, but
  // both are registered directly on sim::CharacterState. A change to one does not carry over to
  // the other.
  auto dash = registry.add_class<CowboyDash, sim::CharacterState>("CowboyDash");
  dash.property("startup_invuln", &CowboyDash::startup_invuln).property("super", &CowboyDash::super);
  add_frame_method(dash, 0, &CowboyDash::_frame_0);
  add_frame_method(dash, 4, &CowboyDash::_frame_4);
  // Dash1k is based on the general sim::Dash, not on CowboyDash, so the properties bound just
  // above do not belong to it.
  registry.add_class<Dash1k, sim::Dash>("Dash1k");
  // The hurt and taunt states extend shared ones, sim::HurtAerial and sim::Taunt, and bind only
  // what the cowboy adds to them.
  auto hurt = registry.add_class<CowboyHurtAerial, sim::HurtAerial>("CowboyHurtAerial");
  add_frame_method(hurt, 0, &CowboyHurtAerial::_frame_0);
  auto taunt = registry.add_class<CowboyTaunt, sim::Taunt>("CowboyTaunt");
  taunt.property("guntrick", &CowboyTaunt::guntrick);
  add_frame_method(taunt, 7, &CowboyTaunt::_frame_7);
  add_frame_method(taunt, 15, &CowboyTaunt::_frame_15);
  auto explosion = registry.add_class<ForesightExplosion, sim::CharacterState>("ForesightExplosion");
  add_frame_method(explosion, 3, &ForesightExplosion::_frame_3);
  // Stinger overrides nothing but _enter, so there is no frame method to bind; the rest of its
  // behaviour comes from sim::Idle.
  registry.add_class<Stinger, sim::Idle>("Stinger");
  registry.add_class<TPStance, sim::CharacterState>("TPStance");
  auto slice = registry.add_class<LightningSlice, sim::CharacterState>("LightningSlice");
  slice.property("cancel", &LightningSlice::cancel)
      .property("followup", &LightningSlice::followup)
      .property("neutral", &LightningSlice::neutral);
  add_frame_method(slice, 0, &LightningSlice::_frame_0);
  add_frame_method(slice, 1, &LightningSlice::_frame_1);
  add_frame_method(slice, 8, &LightningSlice::_frame_8);
  auto teleport = registry.add_class<Teleport, sim::SuperMove>("Teleport");
  // These three switches turn one class into the different teleports. Values such as dir_x and
  // starting_dir are not bound, because _frame_0 writes them anew for each use.
  teleport.property("shift", &Teleport::shift)
      .property("from_stance", &Teleport::from_stance)
      .property("foresight", &Teleport::foresight);
  add_frame_method(teleport, 0, &Teleport::_frame_0);
  // Ticks 3 to 7 form one sequence: protection starts on 3 and 4, the jump happens on 5, its
  // result is corrected on 6, and 7 ends the protection. The numbers must keep that order, since a
  // correction placed before the jump would compare positions that have not changed yet.
  add_frame_method(teleport, 3, &Teleport::_frame_3);
  add_frame_method(teleport, 4, &Teleport::_frame_4);
  add_frame_method(teleport, 5, &Teleport::_frame_5);
  add_frame_method(teleport, 6, &Teleport::_frame_6);
  add_frame_method(teleport, 7, &Teleport::_frame_7);
}

}  // namespace

// The single entry point for the cowboy's classes. It may be called repeatedly on the same
// registry, as later calls do nothing.
void register_swordandgun_classes(engine::ClassRegistry& registry) {
  // "Cowboy" stands for the whole set, because the first helper adds it. Registering that name
  // anywhere else beforehand would make this return early and leave all the moves and projectiles
  // out.
  if (registry.find("Cowboy")) return;
  register_fighter(registry);
  register_objects(registry);
  register_moves(registry);
}

}  // namespace characters::swordandgun

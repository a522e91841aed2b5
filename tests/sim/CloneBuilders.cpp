/*
 * Builds random fighters, objects and projectiles, applies hits between the objects of a match,
 * and compares two matches node by node. Random state recipes become objects, add_random_boxes
 * fills their states with boxes, resolve_hits makes those boxes land, and first_difference
 * describes the first mismatch it meets. Every random choice comes from a generator that the
 * caller passes in or seeds, so the same seed and the same calls rebuild the same objects. Adding,
 * removing or moving one draw changes the values of the draws after it.
 */
#include "sim/CloneBuilders.h"

#include <algorithm>
#include <utility>

#include "engine/ClassRegistry.h"
#include "engine/Json.h"
#include "sim/fighter/Fighter.h"
#include "sim/fighter/FighterClasses.h"
#include "sim/hitbox/Hitbox.h"
#include "sim/hitbox/HitboxClasses.h"
#include "sim/hitbox/SweptHitbox.h"
#include "sim/hitbox/ThrowBox.h"
#include "sim/hurtbox/HurtboxClasses.h"
#include "sim/hurtbox/HurtboxState.h"
#include "sim/hurtbox/LimbHurtbox.h"
#include "sim/match/Game.h"
#include "sim/object/FrameSprite.h"
#include "sim/object/StateMachine.h"
#include "sim/projectile/BaseProjectile.h"
#include "sim/projectile/DefaultFireball.h"
#include "sim/projectile/DirProjectileDefault.h"
#include "sim/projectile/ProjectileClasses.h"
#include "sim/state/ObjectState.h"
#include "sim/states/CharacterHurtState.h"
#include "sim/states/CharacterStateClasses.h"
#include "sim/states/HurtAerial.h"
#include "sim/states/HurtGrounded.h"
#include "sim/states/HurtStateClasses.h"

namespace sim::test {

void register_clone_test_classes() {
  engine::ClassRegistry& registry = sim_registry();
  register_fighter_classes(registry);
  register_character_state_classes(registry);
  register_hurt_state_classes(registry);
  register_hitbox_classes(registry);
  register_hurtbox_classes(registry);
  register_projectile_classes(registry);
}

// The bounds are whole numbers and both can be drawn. They are scaled to raw units first, so
// fractions between them come up too: -1 to 1 draws a raw value from -UNITS_PER_ONE to
// UNITS_PER_ONE.
Fixed random_fixed(std::mt19937_64& gen, std::int64_t lo, std::int64_t hi) {
  std::uniform_int_distribution<std::int64_t> units(lo * Fixed::UNITS_PER_ONE, hi * Fixed::UNITS_PER_ONE);
  return Fixed::from_raw(units(gen));
}

// Both ends are included and lo must not exceed hi, which is why callers clamp a bound that
// depends on an animation length. The standard does not fix how the distribution maps bits to
// numbers, so a seed may give other values with another standard library.
std::int64_t random_int(std::mt19937_64& gen, std::int64_t lo, std::int64_t hi) {
  return std::uniform_int_distribution<std::int64_t>(lo, hi)(gen);
}

// Draws 0 to 99 and compares: with 15, the values 0 to 14 count, which is 15 in 100. One number is
// drawn whatever the percentage.
bool coin(std::mt19937_64& gen, int percent) { return random_int(gen, 0, 99) < percent; }

std::vector<StateRecipe> random_states(std::mt19937_64& gen) {
  std::vector<StateRecipe> states;
  const std::int64_t count = random_int(gen, 2, 5);
  for (std::int64_t i = 0; i < count; ++i) {
    StateRecipe s;
    s.name = i == 0 ? "Wait" : "Move" + std::to_string(i);
    s.anim_length = random_int(gen, 1, 8);
    // The first state is endless without a draw, because || stops at i == 0; each later state has
    // a 15 in 100 chance.
    s.endless = i == 0 || coin(gen, 15);
    s.apply_forces = coin(gen, 70);
    s.apply_fric = coin(gen, 50);
    s.apply_grav = coin(gen, 50);
    if (coin(gen, 50)) {
      s.enter_force_dir_x = random_fixed(gen, -1, 1);
      s.enter_force_dir_y = random_fixed(gen, -1, 1);
      s.enter_force_speed = random_fixed(gen, 0, 6);
    }
    // The fields in this block keep the recipe's defaults when the coin fails, and their draws are
    // then skipped as well.
    if (coin(gen, 50)) {
      s.force_dir_x = random_fixed(gen, -1, 1);
      s.force_dir_y = random_fixed(gen, -1, 0);
      s.force_speed = random_fixed(gen, 0, 8);
      s.force_tick = random_int(gen, 0, s.anim_length);
    }
    // The fallback is one of the states in this list, possibly the state itself. With a count of 3
    // the draw gives Move0, Move1 or Move2; no state is called Move0, so the next line turns it
    // into Wait.
    s.fallback_state = "Move" + std::to_string(random_int(gen, 0, count - 1));
    if (s.fallback_state == "Move0") s.fallback_state = "Wait";
    // The number of hitboxes is drawn once, when the loop starts; counting down avoids a new draw
    // at each test.
    for (std::int64_t h = random_int(gen, 0, 2); h > 0; --h)
      s.hitbox_priorities.push_back(random_int(gen, 0, 3));
    states.push_back(s);
  }
  return states;
}

// Adds recipes under the two hurt state names to the random ones. They come last, so Wait stays
// first in the list.
std::vector<StateRecipe> random_fighter_states(std::mt19937_64& gen) {
  std::vector<StateRecipe> states = random_states(gen);
  for (const char* name : {"HurtGrounded", "HurtAerial"}) {
    StateRecipe hurt;
    hurt.name = name;
    hurt.anim_length = random_int(gen, 2, 10);
    hurt.apply_forces = true;
    hurt.apply_fric = true;
    hurt.apply_grav = coin(gen, 50);
    states.push_back(hurt);
  }
  return states;
}

namespace {

// The object's plain states, in child order (the real hurt states are entered by hits alone).
std::vector<ObjectState*> plain_states(BaseObj& object) {
  std::vector<ObjectState*> out;
  auto* machine = dynamic_cast<StateMachine*>(object.find_child("StateMachine", false));
  if (!machine) return out;
  for (engine::Node* child : machine->get_children()) {
    auto* state = dynamic_cast<ObjectState*>(child);
    // The filter goes by class and not by name: a state called HurtGrounded is kept unless its
    // class derives from CharacterHurtState.
    if (state && !dynamic_cast<CharacterHurtState*>(state)) out.push_back(state);
  }
  return out;
}

// The list must not be empty, or the range would be 0 to -1. Callers pass the list that holds the
// state they are filling, so it has at least one entry.
std::string random_state_name(std::mt19937_64& gen, const std::vector<ObjectState*>& states) {
  const auto index =
      static_cast<std::size_t>(random_int(gen, 0, static_cast<std::int64_t>(states.size()) - 1));
  return states[index]->get_name();
}

// Settings of a hitbox that reaches a body in front of its owner, with random timing and effects.
void randomise_hitbox(Hitbox& box, std::mt19937_64& gen, std::int64_t anim_length) {
  box.x = random_int(gen, 0, 40);
  box.y = random_int(gen, -30, 0);
  box.width = random_int(gen, 6, 30);
  box.height = random_int(gen, 4, 20);
  // The clamp keeps the range valid for an animation length below 1; the start is then 1.
  box.start_tick = random_int(gen, 1, std::max<std::int64_t>(1, anim_length));
  box.active_ticks = random_int(gen, 1, 6);
  box.always_on = coin(gen, 10);
  box.looping = coin(gen, 25);
  box.loop_active_ticks = random_int(gen, 1, 3);
  box.loop_inactive_ticks = random_int(gen, 1, 3);
  box.group = random_int(gen, 0, 1);
  box.priority = random_int(gen, 0, 3);
  box.damage = random_int(gen, 0, 120);
  // Without a successful coin the field keeps its default, so boxes both with and without a
  // separate combo damage come up.
  if (coin(gen, 30)) box.damage_in_combo = random_int(gen, 0, 80);
  box.minimum_damage = random_int(gen, 0, 10);
  box.knockback = random_fixed(gen, 0, 14);
  box.dir_x = random_fixed(gen, -1, 1);
  box.dir_y = random_fixed(gen, -1, 1);
  box.pushback_x = random_fixed(gen, 0, 3);
  box.hitstun_ticks = random_int(gen, 3, 30);
  box.hitlag_ticks = random_int(gen, 0, 6);
  if (coin(gen, 50)) box.victim_hitlag = random_int(gen, 0, 6);
  box.damage_proration = random_int(gen, 0, 3);
  box.increment_combo = coin(gen, 80);
  box.scale_combo = coin(gen, 70);
  box.can_counter_hit = coin(gen, 50);
  box.hits_otg = coin(gen, 20);
  box.hits_vs_aerial = coin(gen, 90);
  box.hits_projectiles = coin(gen, 80);
  box.allowed_to_hit_own_team = coin(gen, 30);
  box.knockdown = coin(gen, 15);
  box.hitbox_type = coin(gen, 10) ? HitboxType::Detect : HitboxType::Normal;
}

void add_hitboxes(ObjectState& state, std::mt19937_64& gen, const std::vector<ObjectState*>& states) {
  for (std::int64_t i = random_int(gen, 0, 2); i > 0; --i) {
    // The child count grows with each box added, so the names stay distinct: a state with two
    // children gets Real2, then Real3.
    const std::string name = "Real" + std::to_string(state.get_child_count());
    // One box in ten is a throw, one in ten is swept, and the other eight are plain. The kind's
    // own fields are set in its branch; the settings shared by all three follow through the box
    // pointer.
    const std::int64_t kind = random_int(gen, 0, 9);
    Hitbox* box = nullptr;
    if (kind == 0) {
      auto& grab = state.create_child<ThrowBox>(name);
      if (coin(gen, 50)) grab.throw_state = random_state_name(gen, states);
      box = &grab;
    } else if (kind == 1) {
      auto& swept = state.create_child<SweptHitbox>(name);
      swept.to_x = random_int(gen, -30, 30);
      swept.to_y = random_int(gen, -20, 20);
      box = &swept;
    } else {
      box = &state.create_child<Hitbox>(name);
    }
    randomise_hitbox(*box, gen, state.anim_length);
    if (coin(gen, 20)) box->followup_state = random_state_name(gen, states);
  }
}

void add_hurtboxes(ObjectState& state, std::mt19937_64& gen) {
  // Four states in ten get one or two of these; otherwise the count is 0 and the loop does not
  // run. The limbs below draw separately, so a state can have both kinds, one or neither.
  for (std::int64_t i = coin(gen, 40) ? random_int(gen, 1, 2) : 0; i > 0; --i) {
    auto& stand_in = state.create_child<HurtboxState>("Duck" + std::to_string(state.get_child_count()));
    // Starts before the animation length, with the bound held at 0 for very short states. A limb
    // below may also start on the length itself.
    stand_in.start_tick = random_int(gen, 0, std::max<std::int64_t>(0, state.anim_length - 1));
    stand_in.active_ticks = random_int(gen, 0, 4);
    stand_in.endless = coin(gen, 20);
    stand_in.x = random_int(gen, -10, 10);
    stand_in.y = random_int(gen, -24, 0);
    stand_in.width = random_int(gen, 2, 16);
    stand_in.height = random_int(gen, 2, 20);
  }
  for (std::int64_t i = coin(gen, 40) ? random_int(gen, 1, 2) : 0; i > 0; --i) {
    auto& limb = state.create_child<LimbHurtbox>("Limb" + std::to_string(state.get_child_count()));
    limb.start_tick = random_int(gen, 0, state.anim_length);
    limb.active_ticks = random_int(gen, 0, 4);
    limb.endless = coin(gen, 15);
    limb.x = random_int(gen, 8, 40);
    limb.y = random_int(gen, -24, 0);
    limb.width = random_int(gen, 3, 16);
    limb.height = random_int(gen, 3, 10);
  }
}

// The narrow range puts objects close enough for their boxes to meet. update_data() follows the
// setters so that it works from the new position and velocity.
void place_near_centre(BaseObj& obj, std::mt19937_64& gen, std::int64_t lo, std::int64_t hi) {
  obj.set_pos(random_int(gen, lo, hi), random_int(gen, -40, 0));
  obj.set_vel(random_fixed(gen, -4, 4), random_fixed(gen, -4, 2));
  obj.update_data();
}

}  // namespace

void add_random_boxes(BaseObj& object, std::mt19937_64& gen) {
  // Collected once, before any box is added. Boxes go under the states and not under the machine,
  // so this list stays right while the loop fills them, and follow-up states can be picked from
  // all of it.
  const std::vector<ObjectState*> states = plain_states(object);
  for (ObjectState* state : states) {
    if (coin(gen, 70)) add_hitboxes(*state, gen, states);
    add_hurtboxes(*state, gen);
  }
}

// Spreads bodies far wider than place_near_centre, -300 to 300 across, with faster movement and
// either facing.
void randomise_body(BaseObj& obj, std::mt19937_64& gen) {
  obj.set_pos(random_int(gen, -300, 300), random_int(gen, -120, 0));
  obj.set_vel(random_fixed(gen, -12, 12), random_fixed(gen, -12, 4));
  obj.set_facing(coin(gen, 50) ? 1 : -1);
  obj.update_data();
}

// Builds the fighter outside the match, hands it over, and returns a reference to the added
// object. Side 1 has to be added before side 2, because side 2 looks up P1 by name to set its
// opponent.
BaseObj& add_random_fighter(SimWorld& world, std::int64_t side, std::mt19937_64& gen, FighterKind kind) {
  const std::string name = side == 1 ? "P1" : "P2";
  std::unique_ptr<BaseObj> made;
  if (kind == FighterKind::RealWithHurtStates) {
    // Starts from random_states and not random_fighter_states, since the latter would add plain
    // recipes under the names HurtGrounded and HurtAerial, which the real classes take below.
    std::vector<StateRecipe> states = random_states(gen);
    // Where the hurt states lead, as plain states.
    for (const char* next : {"Landing", "Knockdown", "HardKnockdown", "WallSlam", "HurtDizzy"}) {
      StateRecipe recipe;
      recipe.name = next;
      recipe.anim_length = random_int(gen, 2, 6);
      recipe.apply_fric = true;
      recipe.apply_grav = true;
      recipe.apply_forces = true;
      states.push_back(recipe);
    }
    made = make_object<Fighter>(states, name);
    auto* machine = dynamic_cast<StateMachine*>(made->find_child("StateMachine", false));
    // These two derive from CharacterHurtState or are at least meant to be entered by hits;
    // add_random_boxes, called later, fills only what plain_states returns.
    machine->create_child<HurtGrounded>("HurtGrounded");
    machine->create_child<HurtAerial>("HurtAerial");
  } else if (kind == FighterKind::Real) {
    made = make_object<Fighter>(random_fighter_states(gen), name);
  } else {
    const std::vector<StateRecipe> states = random_fighter_states(gen);
    auto fighter = make_object<TestFighter>(states, name);
    // The opponent is given by name, so it can be set before the other fighter exists.
    fighter->opponent_name = side == 1 ? "P2" : "P1";
    made = std::move(fighter);
  }
  add_random_boxes(*made, gen);
  BaseObj& added = *world.match->add_fighter(std::move(made), side);
  added.set_facing(side == 1 ? 1 : -1);
  // Side 1 stands at -70 to -5 and side 2 at 5 to 70, so P1 starts on the left, 10 to 140 units
  // from P2, and the facings set above turn them towards each other.
  place_near_centre(added, gen, side == 1 ? -70 : 5, side == 1 ? -5 : 70);
  if (side == 2) {
    if (auto* p2 = dynamic_cast<Fighter*>(&added))
      p2->set_opponent(dynamic_cast<Fighter*>(world.match->find_object("P1")));
  }
  return added;
}

BaseObj& add_random_object(SimWorld& world, std::mt19937_64& gen) {
  auto object = make_object(random_states(gen), "");
  add_random_boxes(*object, gen);
  object->id = random_int(gen, 1, 2);
  // The pointer is empty after the move, so facing and position are set through the returned
  // reference.
  BaseObj& added = world.add_object(std::move(object));
  added.set_facing(coin(gen, 50) ? 1 : -1);
  place_near_centre(added, gen, -70, 70);
  return added;
}

// Seeds its own generator, so calling it twice with one seed gives two separate projectiles with
// the same settings.
std::unique_ptr<BaseProjectile> make_random_projectile(std::uint64_t seed) {
  std::mt19937_64 gen(seed);
  auto shot = std::make_unique<BaseProjectile>(std::string());
  auto& collision = shot->create_child<CollisionBox>("CollisionBox");
  collision.width = 4;
  collision.height = 4;
  auto& hurtbox = shot->create_child<CollisionBox>("Hurtbox");
  hurtbox.width = random_int(gen, 3, 10);
  hurtbox.height = random_int(gen, 3, 10);
  shot->create_child<FrameSprite>("Sprite");
  auto& machine = shot->create_child<StateMachine>("StateMachine");
  // Points at whichever flight state is made, so the settings both classes share are written once
  // after the branches. Both use the name Fly.
  ProjectileFlightState* flight = nullptr;
  if (coin(gen, 50)) {
    auto& fireball = machine.create_child<DefaultFireball>("Fly");
    fireball.move_x = random_int(gen, 1, 6);
    fireball.move_y = random_int(gen, -1, 1);
    if (coin(gen, 30)) fireball.move_x_string = random_fixed(gen, 0, 3);
    fireball.fizzle_on_walls = coin(gen, 50);
    fireball.fizzle_on_hit_opponent = coin(gen, 30);
    flight = &fireball;
  } else {
    auto& dir = machine.create_child<DirProjectileDefault>("Fly");
    dir.move_speed = random_fixed(gen, 1, 8);
    dir.apply_grav = coin(gen, 40);
    // Copies the gravity choice without another draw: a shot of this kind has both switched on or
    // neither.
    dir.apply_forces = dir.apply_grav;
    dir.bounce_on_ground = coin(gen, 40);
    dir.homing = coin(gen, 30);
    flight = &dir;
  }
  flight->endless = true;
  flight->num_hits = random_int(gen, 0, 3);
  flight->lifetime = random_int(gen, 8, 60);
  flight->fizzle_on_ground = coin(gen, 50);
  flight->clash = coin(gen, 50);
  auto& box = flight->create_child<Hitbox>("Hitbox");
  randomise_hitbox(box, gen, 1);
  // randomise_hitbox has just drawn an offset of up to 40 across and 30 up, meant for a fighter's
  // reach. Zeroing it centres the box's offset on the shot, and the start tick, drawn as 1 for a
  // length of 1, becomes 0 in 70 of 100 cases.
  box.x = 0;
  box.y = 0;
  box.start_tick = coin(gen, 70) ? 0 : 1;
  shot->can_be_hit_by_melee = coin(gen, 50);
  shot->deletes_other_projectiles = coin(gen, 50);
  shot->hit_by_self_projectiles = coin(gen, 20);
  return shot;
}

// The XOR gives this generator another sequence than make_random_projectile gets from the same
// seed, so the direction does not repeat the draws that shaped the shot. The components are passed
// as text.
engine::Variant random_projectile_data(std::uint64_t seed) {
  std::mt19937_64 gen(seed ^ 0x5eedULL);
  const Fixed x = random_fixed(gen, -1, 1);
  const Fixed y = random_fixed(gen, -1, 1);
  return engine::Dictionary{{"dir", engine::Dictionary{{"x", x.to_string()}, {"y", y.to_string()}}}};
}

// ---- Hits ----

namespace {

// An object takes part in hits, as attacker or victim, only when it passes all three tests.
bool is_live(const BaseObj& object) {
  return object.initialized && !object.disabled && !object.is_queued_for_deletion();
}

// Brings the boxes to their owner's current position, which the overlap test depends on. Nodes
// that are not a CollisionBox are left alone.
void place_boxes(const std::vector<ObjectHitbox*>& boxes, const BaseObj& owner) {
  const engine::Vector2i pos = owner.get_pos();
  for (ObjectHitbox* box : boxes) {
    if (auto* node = dynamic_cast<CollisionBox*>(&box->hitbox_node())) node->update_position(pos.x, pos.y);
  }
}

}  // namespace

// Works in separate passes: pick the live objects, place all their active boxes, find every hit,
// then apply the hits. Placing comes first for all objects, so no pair is tested against a box
// that has yet to move.
void resolve_hits(MatchContext& match) {
  std::vector<BaseObj*> live;
  for (BaseObj* object : match.objects()) {
    if (is_live(*object)) live.push_back(object);
  }
  for (BaseObj* object : live) place_boxes(object->get_active_hitboxes(), *object);
  // Hits are collected before any is applied, because hit() may change the objects involved. If P1
  // and P2 strike each other in the same call, both hits are found and both are applied.
  std::vector<std::pair<Hitbox*, BaseObj*>> hits;
  for (BaseObj* attacker : live) {
    const std::vector<ObjectHitbox*> boxes = attacker->get_active_hitboxes();
    if (boxes.empty()) continue;
    for (BaseObj* victim : live) {
      if (victim == attacker || !victim->hurtbox) continue;
      // Returns one box at most for this attacker and victim, so several overlapping boxes of one
      // attacker give the victim a single hit per call.
      ObjectHitbox* chosen = Game::get_colliding_hitbox(boxes, *victim->hurtbox);
      if (auto* box = chosen ? dynamic_cast<Hitbox*>(&chosen->hitbox_node()) : nullptr)
        hits.emplace_back(box, victim);
    }
  }
  for (auto& [box, victim] : hits) {
    box->hit(*victim);
    auto* grab = dynamic_cast<ThrowBox*>(box);
    // A throw also moves the thrower on: its host's machine gets the throw state queued after the
    // victim was hit. Without a named state, a host or a machine, this step is skipped.
    if (grab && !grab->throw_state.empty() && box->host && box->host->state_machine)
      box->host->state_machine->queue_state(grab->throw_state);
  }
}

// ---- Comparison ----

namespace {

engine::Array geometry(const CollisionBox& box) {
  return {box.x, box.y, box.width, box.height, box.facing, box.pos_x, box.pos_y, box.can_draw};
}

// Records names and not pointers, since matching nodes in two matches have different addresses. A
// null entry gets a marker, so it still takes its place in the list.
engine::Array names_of(const std::vector<Hitbox*>& boxes) {
  engine::Array out;
  for (const Hitbox* box : boxes) out.push_back(box ? box->get_name() : std::string("<null>"));
  return out;
}

// What a node holds that its registered properties do not show.
engine::Array run_time_values(const engine::Node& node) {
  // The type tests are independent, so a node that fits several of them adds values for each. The
  // arrays of two nodes line up because compare_nodes has already checked that their classes
  // match.
  engine::Array out;
  if (const auto* box = dynamic_cast<const CollisionBox*>(&node)) out.push_back(geometry(*box));
  if (const auto* hitbox = dynamic_cast<const Hitbox*>(&node)) {
    out.push_back(hitbox->host ? hitbox->host->obj_name : std::string("<none>"));
    out.push_back(names_of(hitbox->grouped_hitboxes));
    engine::Array hit;
    for (const std::string& name : hitbox->hit_objects) hit.push_back(name);
    out.push_back(engine::Array{hitbox->current_tick, hitbox->active, hitbox->enabled, hitbox->throw_,
                                hitbox->played_whiff_sound, hitbox->spawn_particle_effect,
                                hitbox->HIT_PARTICLE, hitbox->priority, hit});
  }
  if (const auto* stand_in = dynamic_cast<const HurtboxState*>(&node)) {
    // Whether a saved rectangle exists is recorded first; its values follow only when there is
    // one.
    out.push_back(engine::Array{stand_in->started, stand_in->current_tick, stand_in->prev_state.has_value()});
    if (stand_in->prev_state) {
      const HurtboxState::SavedRect& r = *stand_in->prev_state;
      out.push_back(engine::Array{r.width, r.height, r.x, r.y, r.can_draw});
    }
  }
  if (const auto* limb = dynamic_cast<const LimbHurtbox*>(&node)) out.push_back(limb->active);
  if (const auto* state = dynamic_cast<const ObjectState*>(&node)) {
    out.push_back(engine::Array{state->current_tick, state->current_real_tick, state->data});
    out.push_back(names_of(state->all_hitbox_nodes));
    // Keeps each start tick next to its box names, so a box filed under the wrong tick shows up
    // even if the full list of boxes matches.
    engine::Array starts;
    for (const auto& [tick, list] : state->hitbox_start_frames)
      starts.push_back(engine::Array{tick, names_of(list)});
    out.push_back(starts);
    out.push_back(state->current_hurtbox ? state->current_hurtbox->get_name() : std::string());
  }
  if (const auto* object = dynamic_cast<const BaseObj*>(&node)) {
    engine::Array hitboxes;
    for (ObjectHitbox* box : object->hitboxes)
      hitboxes.push_back(box ? box->hitbox_node().get_name() : "<null>");
    out.push_back(hitboxes);
    out.push_back(object->hurtbox ? geometry(*object->hurtbox) : engine::Array{});
  }
  return out;
}

// The first registered property whose values differ; empty when none does.
std::string differing_property(const engine::Node& a, const engine::Node& b) {
  // Takes the names from the first node alone, which relies on both nodes having the same class.
  for (const std::string& name : a.property_names()) {
    engine::Variant value_a = a.get(name);
    engine::Variant value_b = b.get(name);
    if (value_a != value_b) return name;
  }
  return {};
}

std::string describe(const engine::Variant& value) { return engine::to_json_text(value); }

// Goes from cheap checks to deep ones and returns at the first mismatch; an empty string means
// equal. Class and child count come first because the property lookup and the child indexes below
// rely on them. The path grows with each level, as in P1/StateMachine/Wait, and so tells where the
// trees part.
std::string compare_nodes(const engine::Node& a, const engine::Node& b, const std::string& path) {
  if (a.class_name() != b.class_name()) return path + ": class " + a.class_name() + " vs " + b.class_name();
  if (a.get_child_count() != b.get_child_count()) return path + ": child count differs";
  if (const std::string name = differing_property(a, b); !name.empty())
    return path + ": property " + name + "\n  " + describe(a.get(name)) + "\n  " + describe(b.get(name));
  const engine::Variant run_a = run_time_values(a);
  const engine::Variant run_b = run_time_values(b);
  if (run_a != run_b) return path + ": run-time values\n  " + describe(run_a) + "\n  " + describe(run_b);
  // Compares the HitboxFields part as a whole, which catches fields that neither the properties
  // nor the run-time values list. The message therefore cannot name the field.
  const auto* hitbox_a = dynamic_cast<const Hitbox*>(&a);
  const auto* hitbox_b = dynamic_cast<const Hitbox*>(&b);
  if (hitbox_a && hitbox_b &&
      static_cast<const HitboxFields&>(*hitbox_a) != static_cast<const HitboxFields&>(*hitbox_b))
    return path + ": hitbox fields differ";
  for (std::size_t i = 0; i < a.get_child_count(); ++i) {
    const engine::Node& child = *a.get_child(i);
    std::string found = compare_nodes(child, *b.get_child(i), path + "/" + child.get_name());
    if (!found.empty()) return found;
  }
  return {};
}

}  // namespace

// Goes through the names of the original and compares the objects found under each. A name found
// in neither match is skipped, and an empty result means no difference was found.
std::string first_difference(const MatchContext& original, const MatchContext& clone) {
  for (const auto& entry : original.objs_map()) {
    const BaseObj* mine = original.find_object(entry.first);
    const BaseObj* twin = clone.find_object(entry.first);
    if (!mine && !twin) continue;
    if (!mine || !twin) return entry.first + ": exists in only one match";
    std::string found = compare_nodes(*mine, *twin, entry.first);
    if (!found.empty()) return found;
  }
  // The loop cannot see a name that exists only in the clone. With P1 and P2 in the original and
  // one extra entry in the clone, the loop finds nothing, but the sizes 2 and 3 differ.
  if (original.objs_map().size() != clone.objs_map().size()) return "the object maps differ in size";
  return {};
}

// Gives one line of text per event in the original order, so two lists can be compared directly
// and a failed test prints something readable. The kind is written as its number.
std::vector<std::string> describe_events(const std::vector<PresentationEvent>& events) {
  std::vector<std::string> out;
  for (const PresentationEvent& e : events) {
    out.push_back(std::to_string(static_cast<int>(e.kind)) + " " + e.object + " " + std::to_string(e.tick) +
                  " " + e.name + " at " + e.position.x.to_string() + "," + e.position.y.to_string() +
                  " dir " + e.direction.x.to_string() + "," + e.direction.y.to_string() + " facing " +
                  std::to_string(e.facing) + " amount " + e.amount.to_string() + " ticks " +
                  std::to_string(e.ticks) + " time " + e.time.to_string());
  }
  return out;
}

}  // namespace sim::test

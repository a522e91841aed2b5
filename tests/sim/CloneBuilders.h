#pragma once
// Random matches for the clone tests, drawn from std::mt19937_64 so every failure reproduces from its
// seed: objects whose plain states carry real boxes (hitboxes, throw boxes, swept boxes, hurtbox states,
// limb hurtboxes), test or real fighters, projectiles built from a seed, a hit pass that picks boxes by
// the match's own rule, and a field-by-field comparison of two matches for what the hashes leave out.

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "sim/SimTestSupport.h"
#include "sim/fixed/Fixed.h"
#include "sim/object/BaseObj.h"
#include "sim/object/MatchContext.h"
#include "sim/object/PresentationEvent.h"

namespace sim {
class BaseProjectile;
}

namespace sim::test {

// The fighter, character state, hitbox, hurtbox and projectile classes, with the plain sim classes.
void register_clone_test_classes();

// Values in [lo, hi] with a random fraction, so sub-unit motion is covered.
Fixed random_fixed(std::mt19937_64& gen, std::int64_t lo, std::int64_t hi);
std::int64_t random_int(std::mt19937_64& gen, std::int64_t lo, std::int64_t hi);
bool coin(std::mt19937_64& gen, int percent);

// "Wait" (endless) and "Move1".."MoveN" with random motion, lengths, fallbacks and test hitboxes.
std::vector<StateRecipe> random_states(std::mt19937_64& gen);
// The same plus short "HurtGrounded" and "HurtAerial" states a fighter's hit intake enters.
std::vector<StateRecipe> random_fighter_states(std::mt19937_64& gen);

// Puts real boxes under the plain states of the object's machine, before the object is initialised:
// hitboxes (now and then a throw box or a swept box) with random schedules, loops, groups, damage and
// knockback, hurtbox states and limb hurtboxes, all within reach of an object a few dozen units away.
void add_random_boxes(BaseObj& object, std::mt19937_64& gen);

void randomise_body(BaseObj& obj, std::mt19937_64& gen);

enum class FighterKind {
  Test,                // a TestFighter
  Real,                // a Fighter whose hurt states are plain states
  RealWithHurtStates,  // a Fighter with the real HurtGrounded and HurtAerial
};

// A fighter of the side with random states and boxes, placed near the stage centre. Call for side 1,
// then side 2 (the second links the two as opponents).
BaseObj& add_random_fighter(SimWorld& world, std::int64_t side, std::mt19937_64& gen, FighterKind kind);
// A plain object with random states and boxes, near the stage centre.
BaseObj& add_random_object(SimWorld& world, std::mt19937_64& gen);

// A projectile made from the seed alone (the same seed gives the same projectile in each match): a
// DefaultFireball or DirProjectileDefault flight state "Fly" with a hitbox of its own.
std::unique_ptr<BaseProjectile> make_random_projectile(std::uint64_t seed);
// The spawn data of that projectile (its flight direction).
engine::Variant random_projectile_data(std::uint64_t seed);

// After the objects' tick: every live object's active hitboxes are placed and tested against every
// other live object's hurtbox (limbs included) by the match's selection rule; the hits land after all
// tests, in spawn order, and a throw box's thrower queues its throw state.
void resolve_hits(MatchContext& match);

// The first difference between two matches in what their objects hold beyond the hashes (registered
// properties of every node, box geometry, hitbox and hurtbox run-time fields, state ticks), as a
// readable path; empty when there is none.
std::string first_difference(const MatchContext& original, const MatchContext& clone);

// One line per event (kind, object, tick, name, position, direction, facing, amounts), for comparing
// what two matches recorded.
std::vector<std::string> describe_events(const std::vector<PresentationEvent>& events);

}  // namespace sim::test

/*
 * Exchanges the ninja's position with that of one of its own objects. Both is_usable and frame 6
 * go through for_each_usable_object, so the offer and the swap follow the same rules. Frame 6
 * searches afresh, because objects may have moved or gone since the move was chosen, and frame 7
 * finishes the swapped object's setup. The object is carried between those frames by name and
 * looked up again.
 */
#include "characters/stickman/SwapPlaces.h"

#include <algorithm>
#include <cstdlib>

#include "characters/stickman/GrapplingHook.h"
#include "characters/stickman/Ninja.h"
#include "characters/stickman/StickyBomb.h"
#include "sim/fixed/FixedMath.h"
#include "sim/object/MatchContext.h"

namespace characters::stickman {

namespace {

std::int64_t sign(std::int64_t v) { return (v > 0) - (v < 0); }

}  // namespace

// Distance is measured from the opponent's hurtbox centre, not from the ninja. Attached bombs,
// hooks that hold something and objects already swapped are passed over; without a ninja, opponent
// or match nothing is visited.
template <typename Visit>
void SwapPlaces::for_each_usable_object(Visit visit) const {
  const Ninja* n = host ? ninja_owner(*host) : nullptr;
  const sim::Fighter* other = n ? n->opponent() : nullptr;
  if (!n || !other || !n->match()) return;
  const engine::Vector2i centre = other->get_hurtbox_center();
  for (sim::BaseObj* obj : n->match()->objects()) {
    // The cheap tests first: the offered moves ask this of every object at every turn.
    if (!obj || obj->disabled || obj->id != n->id || sim::node_cast<sim::Fighter>(obj)) continue;
    const engine::Vector2i pos = obj->get_pos();
    if (std::llabs(pos.x - centre.x) > MAX_X_DIST || std::llabs(pos.y - centre.y) > MAX_Y_DIST) continue;
    if (const auto* bomb = dynamic_cast<const StickyBomb*>(obj); bomb && bomb->attached) continue;
    if (const auto* hook = dynamic_cast<const GrapplingHook*>(obj); hook && !hook->attached_to.empty())
      continue;
    if (n->substituted_objects.has(obj->obj_name)) continue;
    if (!visit(*obj)) return;
  }
}

std::vector<sim::BaseObj*> SwapPlaces::usable_objects() const {
  std::vector<sim::BaseObj*> found;
  for_each_usable_object([&found](sim::BaseObj& obj) {
    found.push_back(&obj);
    return true;
  });
  return found;
}

sim::StateResult SwapPlaces::_frame_0() {
  // The combo count on frame 0 fixes the move's length and its iasa_at. Interruption on the
  // opponent's turn is shut off until frame 6 allows it again.
  const bool neutral = host->combo_count <= 0;
  anim_length = neutral ? NEUTRAL_LENGTH : COMBO_LENGTH;
  iasa_at = neutral ? NEUTRAL_IASA : COMBO_IASA;
  interruptible_on_opponent_turn = false;
  return std::nullopt;
}

sim::StateResult SwapPlaces::_frame_6() {
  Ninja* n = ninja_owner(*host);
  const sim::Fighter* other = n ? n->opponent() : nullptr;
  if (!n || !other) return std::nullopt;
  const std::vector<sim::BaseObj*> objects = usable_objects();
  if (!objects.empty()) {
    // The last usable object in the match's order is taken, not the nearest.
    sim::BaseObj* obj = objects.back();
    // The side and both positions are read before anything moves; later reads would give the
    // swapped places.
    const std::int64_t dir_before = n->get_opponent_dir();
    const engine::Vector2i from = n->get_hurtbox_center();
    const engine::Vector2i obj_pos = obj->get_pos();
    // Backing off means the object lies on the side away from the opponent. An object level with
    // the ninja has sign 0 and costs nothing.
    if (n->combo_count <= 0 && sign(obj_pos.x - from.x) != 0 && sign(obj_pos.x - from.x) != dir_before) {
      const std::int64_t amount = std::clamp<std::int64_t>(
          (BACKWARD_PENALTY_AMOUNT_PER_PX * Fixed::from_int(std::llabs(obj_pos.x - from.x))).to_int_round(),
          BACKWARD_PENALTY_MIN_AMOUNT, BACKWARD_PENALTY_MAX_AMOUNT);
      n->add_penalty(amount, true);
    }
    engine::Vector2i dest{obj_pos.x, obj_pos.y + DEST_DROP};
    // With y growing downward, a destination lower than GROUND_SNAP_HEIGHT is put at height 0.
    if (dest.y > GROUND_SNAP_HEIGHT) dest.y = 0;
    n->set_pos(dest.x, dest.y);
    obj->set_pos(from.x, from.y);
    obj->set_facing(n->get_facing_int());
    if (n->reverse_state) obj->set_vel(-obj->chara.get_vel_x(), obj->chara.get_vel_y());
    obj_name = obj->obj_name;
    // Marked by name, which is what keeps for_each_usable_object from offering this object again.
    n->substituted_objects.set(obj->obj_name, true);
    n->spawn_particle_effect(NinjaConstants::SUMMON_PARTICLE,
                             {Fixed::from_int(from.x), Fixed::from_int(from.y)});
    const engine::Vector2i obj_centre = obj->get_hurtbox_center();
    n->spawn_particle_effect(NinjaConstants::SUMMON_PARTICLE,
                             {Fixed::from_int(obj_centre.x), Fixed::from_int(obj_centre.y)});
    n->detach();
    // With the opponent at x 100 and dir_before 1, landing at 150 gives -1 and costs the penalty;
    // landing at exactly 100 gives 0 and does not.
    const std::int64_t dir_after = sign(other->get_pos().x - dest.x);
    if (dir_after != 0 && dir_after != dir_before) n->add_penalty(CROSS_THROUGH_PENALTY, true);
  }
  // Outside the object check, so a neutral use costs this hitlag even when no object was left to
  // swap.
  if (n->combo_count == 0) n->hitlag_ticks += NEUTRAL_HITLAG;
  interruptible_on_opponent_turn = true;
  return std::nullopt;
}

sim::StateResult SwapPlaces::_frame_7() {
  if (obj_name.empty() || !host) return std::nullopt;
  if (sim::BaseObj* obj = host->obj_from_name(obj_name)) {
    obj->refresh_hitboxes();
    if (auto* hook = dynamic_cast<GrapplingHook*>(obj)) hook->unlock();
  }
  return std::nullopt;
}

bool SwapPlaces::is_usable() const {
  if (!CharacterState::is_usable()) return false;
  // Whether there is one: the first found ends the search.
  bool any = false;
  for_each_usable_object([&any](sim::BaseObj& /*obj*/) {
    any = true;
    return false;
  });
  return any;
}

}  // namespace characters::stickman

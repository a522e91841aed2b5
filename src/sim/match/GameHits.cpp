// Hit resolution: which hitbox touches what in a tick, and in which order the hits land. What a hit
// does is the hitbox's and the victim's business; the match only picks boxes and victims, settles
// clashes and throws, and keeps a fixed order (fighters in stepping order, objects in spawn order).

#include <array>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "sim/fighter/Fighter.h"
#include "sim/hitbox/Hitbox.h"
#include "sim/hitbox/ThrowBox.h"
#include "sim/hurtbox/LimbHurtbox.h"
#include "sim/match/Game.h"
#include "sim/object/StateMachine.h"
#include "sim/projectile/BaseProjectile.h"
#include "sim/state/ObjectState.h"
#include "sim/states/CharacterState.h"

namespace sim {

namespace {

constexpr const char* CLASH_EFFECT = "res://fx/ClashEffect";
constexpr std::int64_t CLASH_PENALTY_REWARD = -25;

Hitbox* as_hitbox(ObjectHitbox* box) { return box ? node_cast<Hitbox>(&box->hitbox_node()) : nullptr; }

BaseObj* owner_of(CollisionBox& target) {
  if (auto* hitbox = node_cast<Hitbox>(&target)) return hitbox->host;
  engine::Node* parent = target.get_parent();
  if (auto* object = node_cast<BaseObj>(parent)) return object;
  if (auto* state = node_cast<StateInterface>(parent)) return state->host;
  return nullptr;
}

bool is_live(const BaseObj* object) { return object && !object->is_queued_for_deletion(); }

bool overlaps_limbs(const Hitbox& box, const std::vector<LimbHurtbox*>& limbs) {
  for (const LimbHurtbox* limb : limbs) {
    if (limb && box.overlaps(*limb)) return true;
  }
  return false;
}

// Objects that are no projectiles answer with the projectile defaults, except that only a projectile
// can be hit by melee.
const ProjectileFields& projectile_fields(const BaseObj& object) {
  static const ProjectileFields defaults = [] {
    ProjectileFields fields;
    fields.can_be_hit_by_melee = false;
    return fields;
  }();
  const auto* projectile = node_cast<BaseProjectile>(&object);
  return projectile ? static_cast<const ProjectileFields&>(*projectile) : defaults;
}

const CharacterState* move_state(const Fighter& fighter) {
  return node_cast<CharacterState>(fighter.current_state());
}

bool throw_techable(const Fighter& fighter) {
  const CharacterState* state = move_state(fighter);
  return state && state->throw_techable;
}

void place_boxes(const std::vector<ObjectHitbox*>& boxes, const BaseObj& owner) {
  const engine::Vector2i pos = owner.get_pos();
  for (ObjectHitbox* box : boxes) {
    if (auto* node = node_cast<CollisionBox>(&box->hitbox_node())) node->update_position(pos.x, pos.y);
  }
}

FixedVec2 center_of(const CollisionBox& box) {
  const engine::Vector2i center = box.get_center();
  return {Fixed::from_int(center.x), Fixed::from_int(center.y)};
}

std::int64_t other_side(std::int64_t side) {
  if (side == 1) return 2;
  if (side == 2) return 1;
  return 0;
}

// Which of boxes reaches target's body (none while target is invulnerable): a throw box means its
// owner throws, any other box hits target.
void find_body_contact(const std::vector<ObjectHitbox*>& boxes, Fighter& target, Hitbox*& hit,
                       ThrowBox*& throw_box) {
  if (target.invulnerable || !target.hurtbox) return;
  Hitbox* chosen = as_hitbox(Game::get_colliding_hitbox(boxes, *target.hurtbox));
  if (!chosen) return;
  if (auto* grab = node_cast<ThrowBox>(chosen)) {
    throw_box = grab;
  } else {
    hit = chosen;
  }
}

bool throw_reaches(const ThrowBox& grab, const Fighter& target) {
  return target.is_grounded() ? grab.hits_vs_grounded : grab.hits_vs_aerial;
}

void connect_throw(ThrowBox& grab, Fighter& thrower, Fighter& target) {
  grab.hit(target);
  if (!grab.throw_state.empty() && thrower.state_machine)
    thrower.state_machine->queue_state(grab.throw_state);
}

}  // namespace

ObjectHitbox* Game::get_colliding_hitbox(const std::vector<ObjectHitbox*>& hitboxes, CollisionBox& target) {
  // Most objects have no box active against most targets: nothing to find, and nothing below changes
  // any state before the first box is looked at.
  if (hitboxes.empty()) return nullptr;
  return colliding_hitbox(hitboxes, HitTarget(target));
}

Game::HitTarget::HitTarget(CollisionBox& target_box)
    : box(&target_box),
      owner(owner_of(target_box)),
      live(is_live(owner)),
      as_hitbox(node_cast<Hitbox>(&target_box)),
      fighter_owner(node_cast<Fighter>(owner)) {}

ObjectHitbox* Game::colliding_hitbox(const std::vector<ObjectHitbox*>& hitboxes, const HitTarget& facts) {
  if (hitboxes.empty() || !facts.live) return nullptr;
  CollisionBox& target = *facts.box;
  BaseObj* owner = facts.owner;
  Hitbox* target_hitbox = facts.as_hitbox;
  Fighter* fighter_owner = facts.fighter_owner;

  // Limbs are fetched once, and only when a box misses the main hurtbox.
  bool limbs_fetched = false;
  static const std::vector<LimbHurtbox*> no_limbs;
  const std::vector<LimbHurtbox*>* limbs = &no_limbs;

  ObjectHitbox* candidate = nullptr;
  for (ObjectHitbox* entry : hitboxes) {
    Hitbox* box = as_hitbox(entry);
    if (!box) continue;
    if (!box->overlaps(target)) {
      if (target_hitbox) continue;
      if (!limbs_fetched) {
        limbs_fetched = true;
        if (auto* state = node_cast<ObjectState>(owner->current_state()))
          limbs = &state->get_active_hurtboxes();
      }
      if (!overlaps_limbs(*box, *limbs)) continue;
    }
    BaseObj* attacker = box->host;
    if (owner->is_invulnerable_to(*box, attacker)) continue;
    if (!target_hitbox) {
      candidate = entry;
      continue;
    }
    // A clash test: the target box stands for its owner, taken as grounded and upright.
    if (is_live(attacker) && attacker->is_invulnerable_to(*target_hitbox, owner)) continue;
    if (box->is_throw_box()) {
      if (!owner->can_be_thrown()) {
        if (fighter_owner && fighter_owner->blockstun_ticks > 0) box->save_hit_object(*owner);
        continue;
      }
      if (fighter_owner && fighter_owner->wakeup_throw_immunity_ticks > 0) continue;
    }
    if (!box->hits_vs_grounded || !box->hits_vs_standing) continue;
    if (!fighter_owner && !box->hits_projectiles) continue;
    if (box->already_hit_object(*owner)) continue;
    if (attacker) {
      const bool attacker_grounded = attacker->is_grounded();
      if (!attacker_grounded && owner->aerial_attack_immune) continue;
      if (attacker_grounded && owner->grounded_attack_immune) continue;
      if (attacker->id == owner->id && !box->allowed_to_hit_own_team) continue;
    }
    candidate = entry;
  }
  return candidate;
}

// What one resolution has found so far, handed from step to step.
// The lists live in the match's scratch buffers, so a warmed-up tick allocates nothing for them.
struct Game::HitRound {
  HitRound(Fighter& first_fighter, Fighter& second_fighter, HitScratch& scratch)
      : first(first_fighter),
        second(second_fighter),
        first_boxes(scratch.first_boxes),
        second_boxes(scratch.second_boxes),
        objects(scratch.objects),
        object_boxes(scratch.object_boxes),
        armed(scratch.armed),
        armed_by_side(scratch.armed_by_side),
        object_hits(scratch.object_hits),
        fighter_hits(scratch.fighter_hits) {
    first.collect_active_hitboxes(first_boxes);
    second.collect_active_hitboxes(second_boxes);
    object_hits.clear();
    fighter_hits.clear();
  }

  Fighter& first;
  Fighter& second;
  std::vector<ObjectHitbox*>& first_boxes;
  std::vector<ObjectHitbox*>& second_boxes;
  Hitbox* hits_first = nullptr;   // the second fighter's box on the first fighter
  Hitbox* hits_second = nullptr;  // the first fighter's box on the second fighter
  ThrowBox* first_throw = nullptr;
  ThrowBox* second_throw = nullptr;
  bool first_hit = false;
  bool second_hit = false;
  bool clashed = false;
  FixedVec2 clash_at;
  // Fighters and objects may still touch each other.
  bool hittable = true;
  // The enabled objects, and each one's active boxes at the same index.
  std::vector<BaseObj*>& objects;
  std::vector<std::vector<ObjectHitbox*>>& object_boxes;
  // The objects with boxes out, by their place in objects (ascending): all, and by side.
  std::vector<std::size_t>& armed;
  std::array<std::vector<std::size_t>, 2>& armed_by_side;
  std::vector<std::pair<Hitbox*, BaseObj*>>& object_hits;
  std::vector<std::pair<Hitbox*, BaseObj*>>& fighter_hits;
  // The fighters' bodies as targets of the objects' boxes, taken when first needed.
  std::optional<HitTarget> first_body;
  std::optional<HitTarget> second_body;
};

void Game::apply_hitboxes(Fighter& first, Fighter& second) {
  hooks().pre_apply_hitboxes(first, second);

  HitRound round(first, second, hit_scratch_);
  place_boxes(round.first_boxes, first);
  place_boxes(round.second_boxes, second);

  find_body_contacts(round);
  if (clashing_enabled) find_clash(round);
  if (round.clashed) {
    settle_clash(round);
  } else {
    land_body_hits(round);
  }
  resolve_throws(round);

  place_object_boxes(round);
  collect_object_contacts(round);
  land_object_contacts(round);

  hooks().post_apply_hitboxes(first, second);
}

void Game::find_body_contacts(HitRound& round) {
  find_body_contact(round.first_boxes, round.second, round.hits_second, round.first_throw);
  find_body_contact(round.second_boxes, round.first, round.hits_first, round.second_throw);
  round.first_hit = round.hits_first != nullptr;
  round.second_hit = round.hits_second != nullptr;
}

void Game::spawn_clash_effect(FixedVec2 at) {
  PresentationEvent effect;
  effect.kind = PresentationEvent::Kind::Effect;
  effect.name = CLASH_EFFECT;
  effect.tick = current_tick;
  effect.position = at;
  effect.direction = {Fixed::one(), Fixed::zero()};
  record(effect);
  on_particle_effect_spawned(effect);
}

// The first fighter's boxes in order, each against the second fighter's box that meets it. A pair
// that does not clash may still take the weaker side's hit away, which later pairs see.
void Game::find_clash(HitRound& round) {
  for (ObjectHitbox* entry : round.first_boxes) {
    Hitbox* a = as_hitbox(entry);
    if (!a || a->is_throw_box() || !a->can_clash) continue;
    Hitbox* b = as_hitbox(get_colliding_hitbox(round.second_boxes, *a));
    if (!b || b->is_throw_box() || !b->can_clash) continue;
    if (weigh_clash_pair(round, *a, *b)) {
      round.clashed = true;
      round.clash_at = b->contact_point(*a);
      return;
    }
  }
}

bool Game::weigh_clash_pair(HitRound& round, const Hitbox& a, const Hitbox& b) {
  if (round.first_hit != round.second_hit) {
    if (!asymmetrical_clashing) return false;
    const std::int64_t margin = round.first_hit ? a.damage - b.damage : b.damage - a.damage;
    return margin < CLASH_DAMAGE_DIFF;
  }
  if (std::llabs(a.damage - b.damage) < CLASH_DAMAGE_DIFF) return true;
  if (a.damage > b.damage) {
    round.first_hit = false;
    spawn_clash_effect(center_of(b));
  } else {
    spawn_clash_effect(center_of(a));
    round.second_hit = false;
  }
  return false;
}

void Game::settle_clash(HitRound& round) {
  round.first.clash();
  round.second.clash();
  round.first.add_penalty(CLASH_PENALTY_REWARD);
  round.second.add_penalty(CLASH_PENALTY_REWARD);
  spawn_clash_effect(round.clash_at);
  round.first_hit = false;
  round.second_hit = false;
}

// A fighter whose own throw reaches the opponent is only hit by boxes that beat grabs.
void Game::land_body_hits(HitRound& round) {
  if (round.first_hit) {
    if (round.first_throw && !round.hits_first->beats_grab) {
      round.first_hit = false;
    } else {
      round.hits_first->hit(round.first);
    }
  }
  if (round.second_hit) {
    if (round.second_throw && !round.hits_second->beats_grab) {
      round.second_hit = false;
    } else {
      round.hits_second->hit(round.second);
    }
  }
}

// Throws, while no body hit stands. Both throwing settles by the techable flags of both states; a
// lone techable state among two throws does not stop the throw of the fighter that stepped first.
// A clash leaves no body hit, yet no throw follows it: the clash gives both fighters a turn and
// sends both to "Wait" or "Fall" at their next turn step, so a throw connected now would grab its
// victim (taking its turn) only to drop it there before the throw state ever ran.
void Game::resolve_throws(HitRound& round) {
  if (round.first_hit || round.second_hit || round.clashed) return;
  Fighter& first = round.first;
  Fighter& second = round.second;
  const bool first_techable = throw_techable(first);
  const bool second_techable = throw_techable(second);
  const bool both_techable = first_techable && second_techable;
  auto tech = [&] {
    if (first.state_machine) first.state_machine->queue_state("ThrowTech");
    if (second.state_machine) second.state_machine->queue_state("ThrowTech");
    round.hittable = false;
  };
  const bool both_throw = round.first_throw && round.second_throw;
  if (both_throw && both_techable) {
    tech();
  } else if (both_throw && !first_techable && !second_techable) {
    round.hittable = false;
  } else if (round.first_throw || round.second_throw) {
    ThrowBox& grab = round.first_throw ? *round.first_throw : *round.second_throw;
    Fighter& thrower = round.first_throw ? first : second;
    Fighter& target = round.first_throw ? second : first;
    if (both_techable) tech();
    if (round.hittable && throw_reaches(grab, target)) {
      connect_throw(grab, thrower, target);
      round.hittable = false;
    }
  }
}

// Every object's boxes move before any test, so two objects meeting head-on see each other where
// they are this tick.
// Every object's boxes move before any test, so two objects meeting head-on see each other where
// they are this tick. Each object's active boxes are taken once: nothing before the hits land changes
// which boxes are active.
void Game::place_object_boxes(HitRound& round) const {
  collect_active_objects(round.objects);
  std::erase_if(round.objects, [](const BaseObj* object) { return object->disabled; });
  if (round.object_boxes.size() < round.objects.size()) round.object_boxes.resize(round.objects.size());
  round.armed.clear();
  for (std::vector<std::size_t>& side : round.armed_by_side) side.clear();
  for (std::size_t i = 0; i < round.objects.size(); ++i) {
    round.objects[i]->collect_active_hitboxes(round.object_boxes[i]);
    place_boxes(round.object_boxes[i], *round.objects[i]);
    if (round.object_boxes[i].empty()) continue;
    round.armed.push_back(i);
    const std::int64_t side = round.objects[i]->id;
    if (side == 1 || side == 2) round.armed_by_side[static_cast<std::size_t>(side - 1)].push_back(i);
  }
}

void Game::collect_object_contacts(HitRound& round) {
  for (std::size_t i = 0; i < round.objects.size(); ++i) {
    BaseObj& object = *round.objects[i];
    if (object.disabled) continue;
    if (round.hittable) collect_fighter_object_contacts(round, object, round.object_boxes[i]);
    collect_object_object_contacts(round, object);
  }
}

// Both ways between the object and each fighter, first fighter first.
void Game::collect_fighter_object_contacts(HitRound& round, BaseObj& object,
                                           const std::vector<ObjectHitbox*>& own_boxes) {
  const ProjectileFields& rules = projectile_fields(object);
  std::optional<HitTarget> target;
  for (Fighter* fighter : {&round.first, &round.second}) {
    const bool own = object.id == fighter->id && !object.damages_own_team;
    if (own && !rules.hit_by_own_melee) continue;
    const std::vector<ObjectHitbox*>& melee = fighter == &round.first ? round.first_boxes : round.second_boxes;
    if (object.hurtbox && !melee.empty()) {
      if (!target) target.emplace(*object.hurtbox);
      if (Hitbox* box = as_hitbox(colliding_hitbox(melee, *target))) {
        if (rules.can_be_hit_by_melee || box->hitbox_type == HitboxType::Detect) {
          round.object_hits.emplace_back(box, &object);
        }
      }
    }
    if (own) continue;
    if (fighter->projectile_invulnerable) {
      if (rules.immunity_susceptible) continue;
      if (fighter->roll_projectile_invulnerable && rules.roll_immunity_susceptible) continue;
    }
    if (!fighter->hurtbox || own_boxes.empty()) continue;
    std::optional<HitTarget>& body = fighter == &round.first ? round.first_body : round.second_body;
    if (!body) body.emplace(*fighter->hurtbox);
    if (Hitbox* box = as_hitbox(colliding_hitbox(own_boxes, *body))) {
      round.fighter_hits.emplace_back(box, fighter);
    }
  }
}

// The object's opponents: the other side's objects, and with hit_by_self_projectiles every other one.
void Game::collect_object_object_contacts(HitRound& round, BaseObj& object) {
  const ProjectileFields& rules = projectile_fields(object);
  if (rules.projectile_immune || !object.hurtbox) return;
  const std::int64_t opposing = other_side(object.id);
  // Only objects with a box out can hit it, and unless it is hit by its own side's, only the other
  // side's: with many objects out, testing every pair was the bulk of the hit checks. The lists keep
  // the objects' order, so the hits are found in the same order.
  const std::vector<std::size_t>& candidates =
      (rules.hit_by_self_projectiles || opposing == 0)
          ? round.armed
          : round.armed_by_side[static_cast<std::size_t>(opposing - 1)];
  // The same target for every other object: its owner and kind are found once.
  std::optional<HitTarget> target;
  for (const std::size_t j : candidates) {
    BaseObj* other = round.objects[j];
    if (other->disabled || other == &object) continue;
    if (other->id != opposing && !rules.hit_by_self_projectiles) continue;
    if (!target) target.emplace(*object.hurtbox);
    if (Hitbox* box = as_hitbox(colliding_hitbox(round.object_boxes[j], *target))) {
      round.object_hits.emplace_back(box, &object);
    }
  }
}

// Hits on objects land before hits on fighters, each list in the order it was entered.
void Game::land_object_contacts(HitRound& round) {
  for (auto& [box, victim] : round.object_hits) box->hit(*victim);
  for (auto& [box, victim] : round.fighter_hits) box->hit(*victim);
}

}  // namespace sim

#pragma once
// Kind tags of the simulation's node classes, and a checked cast on them. The tick asks "is this a
// fighter, a hitbox, a move state" many times over; a bit test and a static cast answer that for a
// fraction of what a dynamic_cast costs. Debug builds check every answer against dynamic_cast.

#include <cassert>
#include <cstdint>
#include <type_traits>

#include "engine/Node.h"

namespace sim {

enum class NodeKind : std::uint32_t {
  Object = 1u << 0,
  Fighter = 1u << 1,
  Projectile = 1u << 2,
  CollisionBox = 1u << 3,
  Hitbox = 1u << 4,
  ThrowBox = 1u << 5,
  SweptHitbox = 1u << 6,
  HurtboxState = 1u << 7,
  LimbHurtbox = 1u << 8,
  State = 1u << 9,
  ObjectState = 1u << 10,
  CharacterState = 1u << 11,
  StateMachine = 1u << 12,
  GroundedParryState = 1u << 13,
};

// Put it right after STILLFRAME_NODE in a tagged class; Base is the tagged (or engine) base class.
#define STILLFRAME_NODE_KIND(Base, Kind)             \
  static constexpr ::sim::NodeKind NODE_KIND = Kind; \
  using kind_class = node_type;                      \
  std::uint32_t kind_bits() const override { return Base::kind_bits() | static_cast<std::uint32_t>(Kind); }

// The node as T when it is one (T a tagged class), else null.
template <typename T, typename N>
auto node_cast(N* node) -> std::conditional_t<std::is_const_v<N>, const T*, T*> {
  static_assert(std::is_same_v<typename T::kind_class, T>, "node_cast needs a class with its own kind");
  using Out = std::conditional_t<std::is_const_v<N>, const T*, T*>;
  const engine::Node* base = node;
  const bool is = base && (base->kind_bits() & static_cast<std::uint32_t>(T::NODE_KIND)) != 0;
  Out out = is ? static_cast<Out>(node) : nullptr;
  assert(out == dynamic_cast<Out>(node));
  return out;
}

}  // namespace sim

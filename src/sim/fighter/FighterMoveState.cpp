#include "sim/fighter/FighterMoveState.h"

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <typeinfo>

#include "engine/Node.h"

namespace sim {

namespace {

// The tick asks for the move behind the same few states many times a tick, and the cast across the
// state's classes is among its dearest steps. A node's answer depends only on its address and its
// class: a node later made at the same address with the same class has its move part at the same
// place. So (address, class) keys the answer, and an entry can never go stale; the table holds no
// match state and a clone needs nothing from it.
struct MoveCacheEntry {
  const engine::Node* node = nullptr;
  const std::type_info* type = nullptr;
  FighterMoveState* move = nullptr;
};

constexpr std::size_t MOVE_CACHE_SIZE = 64;

FighterMoveState* cached_move_of(engine::Node* state) {
  if (!state) return nullptr;
  thread_local std::array<MoveCacheEntry, MOVE_CACHE_SIZE> cache{};
  const std::type_info* type = &typeid(*state);
  // Nodes are at least 16-byte aligned; the bits above pick the slot.
  const auto slot = (reinterpret_cast<std::uintptr_t>(state) >> 4) % MOVE_CACHE_SIZE;
  MoveCacheEntry& entry = cache[slot];
  if (entry.node != state || entry.type != type) {
    entry = {state, type, dynamic_cast<FighterMoveState*>(state)};
  }
  assert(entry.move == dynamic_cast<FighterMoveState*>(state));
  return entry.move;
}

}  // namespace

FighterMoveState* move_of(engine::Node* state) { return cached_move_of(state); }

const FighterMoveState* move_of(const engine::Node* state) {
  // Only read through: the answer is handed back const.
  return cached_move_of(const_cast<engine::Node*>(state));
}

}  // namespace sim

#include "sim/fighter/FighterMoveState.h"

#include "engine/Node.h"

namespace sim {

FighterMoveState* move_of(engine::Node* state) { return dynamic_cast<FighterMoveState*>(state); }

const FighterMoveState* move_of(const engine::Node* state) {
  return dynamic_cast<const FighterMoveState*>(state);
}

}  // namespace sim

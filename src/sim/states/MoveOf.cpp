// move_of (declared with FighterMoveState, below this layer) is defined here because the character
// state is the one class that is a move: its kind tag answers with a bit test. The tick asks for the
// move behind a state many times a tick, and the offer and action checks walk every state of a
// fighter, so a cast across the state's classes would be among the dearest steps.

#include <cassert>

#include "engine/Node.h"
#include "sim/fighter/FighterMoveState.h"
#include "sim/object/NodeKind.h"
#include "sim/states/CharacterState.h"

namespace sim {

FighterMoveState* move_of(engine::Node* state) {
  CharacterState* move = node_cast<CharacterState>(state);
  assert(static_cast<FighterMoveState*>(move) == dynamic_cast<FighterMoveState*>(state));
  return move;
}

const FighterMoveState* move_of(const engine::Node* state) {
  const CharacterState* move = node_cast<CharacterState>(state);
  assert(static_cast<const FighterMoveState*>(move) == dynamic_cast<const FighterMoveState*>(state));
  return move;
}

}  // namespace sim

#pragma once
// Registers the state classes (StateInterface, StateMachine, ObjectState, HostCommand, FrameSprite,
// and the hurtbox classes of states) with their scene-settable properties. Needs "BaseObj" and the
// decimal-value kind registered first.

namespace engine {
class ClassRegistry;
}

namespace sim {

void register_state_classes(engine::ClassRegistry& registry);

}  // namespace sim

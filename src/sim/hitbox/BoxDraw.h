#pragma once
// The box overlay of a fighter, placed under it in its scene: which boxes the debug display shows and
// how. The view asks for the shapes every frame and draws them; nothing here draws.

#include <string>
#include <utility>
#include <vector>

#include "engine/Node.h"
#include "sim/object/BoxShape.h"

namespace sim {

class BoxDraw : public engine::Node {
  STILLFRAME_NODE(BoxDraw)

  BoxDraw() = default;
  explicit BoxDraw(std::string name) : Node(std::move(name)) {}

  // The active hitboxes of the object this overlay is under (red), its collision box (blue) and its
  // hurtbox (yellow, green while invulnerable), each as its rectangle in the object's drawing space.
  // Empty when the parent is no object.
  std::vector<BoxShape> shapes() const;
};

}  // namespace sim

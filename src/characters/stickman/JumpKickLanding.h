#pragma once
// The flying roundhouse's landing: projectile invulnerability carries over when the kick had it.

#include <cstdint>
#include <string>
#include <utility>

#include "sim/states/Landing.h"

namespace characters::stickman {

class JumpKickLanding : public sim::Landing {
  STILLFRAME_NODE(JumpKickLanding)

  JumpKickLanding() = default;
  explicit JumpKickLanding(std::string name) : Landing(std::move(name)) {}

  sim::StateResult _enter() override;
};

}  // namespace characters::stickman

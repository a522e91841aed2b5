#pragma once
// A call of a host operation on a given tick of the state it is placed under: the state calls the
// host's method named `command` with `args` when its tick counter reaches `tick`. The scene loader
// refuses a command the host's class does not have, or a wrong number of arguments.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/Node.h"
#include "engine/Unshared.h"
#include "engine/Variant.h"

namespace engine {
struct MethodInfo;
}

namespace sim {

class HostCommand : public engine::Node {
  STILLFRAME_NODE(HostCommand)

  HostCommand() = default;
  explicit HostCommand(std::string name) : Node(std::move(name)) {}

  std::int64_t tick = 0;
  std::string command;
  engine::Unshared<engine::Array> args;

  // The host's method, found at the state's set-up (registry tables outlive every node); null when
  // the command is empty or unknown.
  const engine::MethodInfo* method = nullptr;

  // A load error when the object this command is under cannot run it; fine when it can or when it is
  // not (yet) under an object.
  engine::Expected<void> check() const;
};

}  // namespace sim

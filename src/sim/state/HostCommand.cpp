/*
 * Checks at load time that a command's argument count fits the method of the enclosing BaseObj,
 * and passes whatever it cannot judge yet.
 */
#include "sim/state/HostCommand.h"

#include "engine/ClassInfo.h"

namespace sim {

engine::Expected<void> HostCommand::check() const {
  if (command.empty()) return {};
  const engine::Node* owner = find_ancestor_of_class("BaseObj");
  if (!owner) return {};
  // An unknown name is refused by the loader's check of the "command" property.
  const engine::MethodInfo* found = owner->find_method(command);
  if (!found) return {};
  if (args.size() < found->min_args || args.size() > found->max_args) {
    // The range is written as one number when both bounds agree: "2", but "1 to 3" for optional
    // arguments.
    const std::string expected =
        found->min_args == found->max_args
            ? std::to_string(found->min_args)
            : std::to_string(found->min_args) + " to " + std::to_string(found->max_args);
    return engine::fail("property \"args\": host command \"" + command + "\" takes " + expected +
                        " arguments, got " + std::to_string(args.size()));
  }
  return {};
}

}  // namespace sim

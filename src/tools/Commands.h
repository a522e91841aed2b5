#pragma once
#include <ostream>
#include <span>

#include "tools/Command.h"

namespace tools {

// Every subcommand of stillframe-sim, in the order the help lists them.
std::span<const Command> commands();

// Runs the subcommand named by args[0]; prints usage and returns 2 when it is missing or unknown.
int dispatch(const Args& args, std::ostream& out, std::ostream& err);

}  // namespace tools

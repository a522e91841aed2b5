#pragma once
#include <ostream>
#include <span>

#include "tools/Command.h"

namespace tools {

// Every subcommand of stillframe-sim, in the order the help lists them.
std::span<const Command> commands();

// Runs the subcommand named by args[0]; "--help" or "help" prints usage on out and returns 0; a missing
// or unknown command prints usage on err and returns 2.
int dispatch(const Args& args, std::ostream& out, std::ostream& err);

}  // namespace tools

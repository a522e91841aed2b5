#pragma once
#include "tools/Command.h"

namespace tools {

// `fixed OP ARG...`: evaluates one fixed-point operation and prints its result on one line.
int run_fixed_command(const Args& args, std::ostream& out, std::ostream& err);

}  // namespace tools

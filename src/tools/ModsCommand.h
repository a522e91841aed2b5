#pragma once
// stillframe-sim mods list: the mods of the mods folder (--mods DIR) as the game would load them.

#include "tools/Command.h"

namespace tools {

int run_mods_command(const Args& args, std::ostream& out, std::ostream& err);

}  // namespace tools

#pragma once
// stillframe-sim pack: export, list and import pack files without the game.

#include "tools/Command.h"

namespace tools {

int run_pack_command(const Args& args, std::ostream& out, std::ostream& err);

}  // namespace tools

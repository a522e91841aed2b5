#pragma once
// `peer`: one side of an online match over the direct link, headless. The host sends the match
// data; each side plays its own side's records and prints the same lines as `run`.

#include <ostream>

#include "tools/Command.h"

namespace tools {

// `peer --host PORT MATCH.json | --join HOST:PORT, [--actions FILE | --random SEED] [--save-replay NAME]`
int run_peer_command(const Args& args, std::ostream& out, std::ostream& err);

}  // namespace tools

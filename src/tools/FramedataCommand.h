#pragma once
#include "engine/ResourceTree.h"
#include "tools/Command.h"

namespace tools {

// `framedata [--data-dir DIR] SCENE`: loads a fighter scene (a res:// path or a registered character
// name) and prints its states as a tab-separated table; the layout is in the usage text.
int run_framedata_command(const Args& args, std::ostream& out, std::ostream& err);
// The same over the given resources; --data-dir is then refused.
int run_framedata_command(const Args& args, const engine::ResourceTree& resources, std::ostream& out,
                          std::ostream& err);

}  // namespace tools

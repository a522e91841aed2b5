#pragma once
// `workshop list [--subscribed] [--sort KEY] [--offset N] [--search TEXT] [--tag TAG]`: one page of the
// Workshop's items (or the user's subscriptions) as item records, one JSON line each, then
// {"total": N}. `workshop subscribe ID`: an install job to its end, one JSON line per step, exit 0 once
// the item is installed and recorded for the next start. `workshop issues`: the subscription health
// check's records of the Workshop and (configured and signed in) the repository service, one JSON line
// each. They talk to the store the global options --store and --store-user name; without them the
// Workshop is not available (list and subscribe exit 1; issues checks the repository side alone).

#include <ostream>

#include "tools/Command.h"

namespace tools {

int run_workshop_command(const Args& args, std::ostream& out, std::ostream& err);

}  // namespace tools

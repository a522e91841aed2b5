#pragma once
// `store --port P`: the stand-in store service on 127.0.0.1:P until stopped. Prints {"port": P} once
// it listens (P 0 picks a free port), so a test that starts it knows where to connect.
//
// The global options --store 127.0.0.1:P and --store-user NAME say which stand-in service the
// commands that use the store talk to, and as whom; without them the store is offline.

#include <optional>
#include <ostream>
#include <string>

#include "engine/Expected.h"
#include "tools/Command.h"

namespace tools {

struct StoreOptions {
  std::optional<int> port;  // none: offline
  std::string user = "Player";
};

// Checks and keeps the global store options; a bad address is refused.
engine::Expected<void> set_store_options(const std::optional<std::string>& address,
                                         const std::optional<std::string>& user);
const StoreOptions& store_options();

int run_store_command(const Args& args, std::ostream& out, std::ostream& err);

}  // namespace tools

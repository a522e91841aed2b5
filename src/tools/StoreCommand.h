#pragma once
// `store --port P [--workshop DIR]`: the stand-in store service on 127.0.0.1:P until stopped, serving
// the Workshop items of DIR. Prints {"port": P} once it listens (P 0 picks a free port), so a test that
// starts it knows where to connect.
//
// The global options --store 127.0.0.1:P and --store-user NAME say which stand-in service the
// commands that use the store talk to, and as whom; without them the store is offline.

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/Expected.h"
#include "store/Steam.h"
#include "store/SteamKestro.h"
#include "store/lobby/SteamLobby.h"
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

// The store as a headless command uses it: the adapter on the stand-in service the global options name
// (offline without them), its start-up, and the one lobby service, started with `args` as its command
// line. The word filter and the version are the game's; the caller fills in the other hooks.
struct StoreStack {
  std::unique_ptr<store::Steam> steam;
  std::unique_ptr<store::SteamKestro> kestro;
  std::unique_ptr<store::SteamLobby> lobby;
  // The store's pump, then the lobby's frame.
  void process_frame(std::int64_t elapsed_ms);
};
// Fails when --store names a service that cannot be reached.
engine::Expected<std::unique_ptr<StoreStack>> open_store_stack(store::LobbyHooks hooks = {},
                                                               const std::vector<std::string>& args = {});

int run_store_command(const Args& args, std::ostream& out, std::ostream& err);

}  // namespace tools

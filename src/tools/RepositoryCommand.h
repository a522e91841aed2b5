#pragma once
// The repository commands of stillframe-sim. Qt runs only inside them (a core application for the
// network's event loop, in the repository library), so the other commands stay free of it.
//
// `repository-standin --port P --data DIR`: the stand-in repository service on 127.0.0.1:P (0: a free
// port); writes DIR/cert.pem and prints {"port": P, "cert": PATH} once it listens.
// `repository list`: the game's mods on the service, one JSON line each.
// `repository signin EMAIL`: asks for a security code, reads it from standard input, says "signed in";
// the token kept in the user folder serves the next command. `repository signout` forgets it;
// `repository list --subscribed` lists the signed-in user's subscriptions.
//
// The global options --repository https://127.0.0.1:P and --repository-ca FILE send every request to
// that stand-in (certificates still checked against the service's names) and trust FILE's roots.

#include <optional>
#include <ostream>
#include <string>

#include "engine/Expected.h"
#include "tools/Command.h"

namespace tools {

engine::Expected<void> set_repository_options(const std::optional<std::string>& address,
                                              const std::optional<std::string>& ca_file);

int run_repository_standin_command(const Args& args, std::ostream& out, std::ostream& err);
int run_repository_command(const Args& args, std::ostream& out, std::ostream& err);

}  // namespace tools

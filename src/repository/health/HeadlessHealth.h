#pragma once
// The subscription health check as the headless tool runs it, behind plain types so the tool includes
// no Qt: one scan of the store's Workshop (through `pump`) and of the repository service (the global
// repository options, the user folder's "modio.cfg" and sign-in), then every issue record as a JSON line.

#include <functional>
#include <ostream>

namespace store {
class Steam;
class SteamKestro;
}  // namespace store

namespace repository::health {

// 0 once both scans ended; 1 when they did not end in time.
int print_issues(store::Steam& steam, store::SteamKestro& kestro, const std::function<void()>& pump,
                 std::ostream& out, std::ostream& err);

}  // namespace repository::health

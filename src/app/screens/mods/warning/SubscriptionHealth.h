#pragma once
// The run's subscription health checker and its hook-up to the mod warning window. The checker lives
// as long as the Global it was made for (one run), so its issues survive reloads of the main scene:
// each new main window feeds its own warning window from it, and only the first check of the run scans.

#include <memory>

namespace repository::health {
class HealthChecker;
}
namespace store {
class Steam;
class SteamKestro;
}  // namespace store

namespace app {

class Global;
class ModWarningWindow;

// Makes the run's checker over the global's data folder, the run's repository services
// (RepositoryServices) and the store: its Workshop side needs the store running. Once a run; later
// calls change nothing.
void start_health_checker(Global& global, store::Steam* steam, const store::SteamKestro* kestro);
// Ends the run's checker and its sources, before the services it reads go (the store, the repository).
void stop_health_checker(Global& global);
// The run's checker; made without the store when start_health_checker was not called.
repository::health::HealthChecker& health_checker(Global& global);
// Puts checker in place of the run's own (tests, before the main window is made); it must outlive
// every window fed from it.
void use_health_checker(Global& global, repository::health::HealthChecker& checker);

// Sends the window's Update, Unsubscribe and dismissals to the checker, passes every issues_changed to
// the window's set_issues while the window exists, then asks the checker to check.
void feed_warning_window(ModWarningWindow& window, repository::health::HealthChecker& checker);

}  // namespace app

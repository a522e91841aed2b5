/*
 * Keeps one subscription health checker per Global and joins it to mod warning windows. The
 * checker, with the mod.io and Steam sources it reads, sits in a holder object found among the
 * Global's children, so any function here reaches the same state from the Global alone. Starting
 * fills the holder, stopping empties it, and asking for the checker starts one without a store if
 * none is in use. Feeding a window connects both directions first and asks for a check last, so
 * issues announced during that check already reach the window.
 */
#include "app/screens/mods/warning/SubscriptionHealth.h"

#include <string>
#include <vector>

#include <QObject>
#include <QPointer>

#include "app/core/Global.h"
#include "app/core/RepositoryServices.h"
#include "app/screens/files/FileService.h"
#include "app/screens/mods/warning/ModWarningWindow.h"
#include "mods/ModsFolder.h"
#include "mods/repository/InstallStore.h"
#include "repository/health/HealthBindings.h"
#include "repository/health/HealthChecker.h"

namespace app {

namespace {

// Holds the checker and its sources as a child of the Global, so they go together.
class HealthHolder : public QObject {
 public:
  explicit HealthHolder(Global& global) : QObject(&global) { setObjectName("HealthChecker"); }
  ~HealthHolder() override {
    // The checker first: its Workshop client and its answers refer to the sources.
    own.reset();
  }
  // Held by pointer because the Workshop client is given this store's address, which must stay the
  // same while the checker lives.
  std::unique_ptr<mods::repository::InstallStore> workshop_store;
  std::unique_ptr<repository::health::ModIOAccess> access;
  std::unique_ptr<repository::health::SteamItems> items;
  std::unique_ptr<repository::health::HealthChecker> own;
  // The checker in use: own.get(), or one lent through use_health_checker, which is not deleted
  // here. Null means not started or stopped.
  repository::health::HealthChecker* current = nullptr;
};

// Finds the holder by its type, not its object name, and makes it on first use; the Global deletes
// it as its child.
HealthHolder& holder(Global& global) {
  for (QObject* child : global.children()) {
    if (auto* found = dynamic_cast<HealthHolder*>(child)) return *found;
  }
  return *new HealthHolder(global);
}

// Returns a new store by value at each call, so the checker's store and the Workshop client's are
// separate objects over the same folders.
mods::repository::InstallStore install_store(Global& global) {
  return mods::repository::InstallStore(global.data_dir(),
                                        mods::mods_folder(global.data_dir(), global.is_mobile_device),
                                        &file_manager(global));
}

}  // namespace

void start_health_checker(Global& global, store::Steam* steam, const store::SteamKestro* kestro) {
  HealthHolder& held = holder(global);
  // A lent checker also counts as started, so use_health_checker called first keeps a real one
  // from being built.
  if (held.current) return;
  const RepositoryServices& services = RepositoryServices::current();
  // Without a mod.io service access stays null, and the checker is handed that null pointer.
  if (services.modio)
    held.access = std::make_unique<repository::health::ModIOAccess>(*services.modio, services.auth);
  repository::health::HealthChecker::WorkshopFactory workshop;
  if (steam) {
    held.items = std::make_unique<repository::health::SteamItems>(*steam);
    held.workshop_store = std::make_unique<mods::repository::InstallStore>(install_store(global));
    repository::WorkshopSettings settings;
    settings.is_mobile_device = global.is_mobile_device;
    // The lambda copies the raw pointers and the settings, so it still works after this function
    // returns, as long as Steam and the holder's store exist.
    workshop = [steam, kestro, store = held.workshop_store.get(),
                settings](repository::health::HealthChecker& c) {
      return repository::health::make_workshop_client(c, *steam, kestro, store, settings);
    };
  }
  held.own = std::make_unique<repository::health::HealthChecker>(install_store(global), held.access.get(),
                                                                 held.items.get(), std::move(workshop));
  held.current = held.own.get();
}

void stop_health_checker(Global& global) {
  HealthHolder& held = holder(global);
  // Cleared before anything is freed, so a later health_checker call builds a new checker instead
  // of returning a dead one. The checker then goes before the sources it points to.
  held.current = nullptr;
  held.own.reset();
  held.items.reset();
  held.access.reset();
  held.workshop_store.reset();
}

repository::health::HealthChecker& health_checker(Global& global) {
  HealthHolder& held = holder(global);
  if (!held.current) start_health_checker(global, nullptr, nullptr);
  return *held.current;
}

void use_health_checker(Global& global, repository::health::HealthChecker& checker) {
  holder(global).current = &checker;
}

void feed_warning_window(ModWarningWindow& window, repository::health::HealthChecker& checker) {
  // The window is also the context object, so Qt drops this connection when the window goes.
  QObject::connect(&window, &ModWarningWindow::update_requested, &window,
                   [&checker](const QString& key) { checker.update_issue(key.toStdString()); });
  QObject::connect(&window, &ModWarningWindow::unsubscribe_requested, &window,
                   [&checker](const QString& key) { checker.unsubscribe_issue(key.toStdString()); });
  QObject::connect(&window, &ModWarningWindow::issues_dismissed, &window,
                   [&checker](const QStringList& keys) {
                     std::vector<std::string> texts;
                     for (const QString& key : keys) texts.push_back(key.toStdString());
                     checker.dismiss_keys(texts);
                   });
  // The issues signal belongs to the engine, not to Qt, so nothing cuts it when the window dies;
  // the guarded pointer turns a late call into nothing.
  const QPointer<ModWarningWindow> shown(&window);
  const engine::ConnectionId id = checker.issues_changed.connect([shown](const engine::Dictionary& issues) {
    if (shown) shown->set_issues(issues);
  });
  // The window goes with its main scene; the checker stays for the run.
  QObject::connect(&window, &QObject::destroyed, [&checker, alive = checker.lifetime(), id] {
    // The checker may be gone before the window, so its lifetime token is tried before the
    // reference is touched.
    if (alive.lock()) checker.issues_changed.disconnect(id);
  });
  checker.check();
}

}  // namespace app

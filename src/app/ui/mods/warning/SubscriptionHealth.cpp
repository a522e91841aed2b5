/*
 * Keeps one health checker per Global and connects it to the warning window. The checker sits in a
 * holder object among the Global's children and is built on the first request, unless another one
 * was put in place before. The window's signals carry issue keys to the checker, and the checker's
 * issues_changed signal carries the issues back. The first check is started last, once both
 * directions are connected.
 */
#include "app/ui/mods/warning/SubscriptionHealth.h"

#include <string>
#include <vector>

#include <QObject>
#include <QPointer>

#include "app/shell/Global.h"
#include "app/ui/files/FileService.h"
#include "app/ui/mods/warning/ModWarningWindow.h"
#include "mods/repository/InstallStore.h"
#include "repository/health/HealthChecker.h"

namespace app {

namespace {

// Holds the checker as a child of the Global, so both go together.
class HealthHolder : public QObject {
 public:
  explicit HealthHolder(Global& global) : QObject(&global) { setObjectName("HealthChecker"); }
  // Filled only when health_checker() builds the checker itself. One passed to
  // use_health_checker() is merely borrowed through current, so its owner has to keep it alive.
  std::unique_ptr<repository::health::HealthChecker> own;
  repository::health::HealthChecker* current = nullptr;
};

HealthHolder& holder(Global& global) {
  for (QObject* child : global.children()) {
    // The class has no Q_OBJECT macro, so qobject_cast could not tell it from a plain QObject;
    // dynamic_cast can.
    if (auto* found = dynamic_cast<HealthHolder*>(child)) return *found;
  }
  // The Global becomes the parent and so the owner, and the next call finds this holder among its
  // children.
  return *new HealthHolder(global);
}

}  // namespace

repository::health::HealthChecker& health_checker(Global& global) {
  HealthHolder& held = holder(global);
  if (!held.current) {
    mods::repository::InstallStore store(global.data_dir(), mods_folder(global), &file_manager(global));
    // Without the sign-in service and the store's Workshop client there is nothing to scan on either side.
    held.own = std::make_unique<repository::health::HealthChecker>(std::move(store), nullptr, nullptr, nullptr);
    held.current = held.own.get();
  }
  return *held.current;
}

void use_health_checker(Global& global, repository::health::HealthChecker& checker) {
  // Only the pointer changes: a checker built earlier stays alive in own, so references already
  // handed out remain valid.
  holder(global).current = &checker;
}

void feed_warning_window(ModWarningWindow& window, repository::health::HealthChecker& checker) {
  QObject::connect(&window, &ModWarningWindow::update_requested, &window,
                   [&checker](const QString& key) { checker.update_issue(key.toStdString()); });
  QObject::connect(&window, &ModWarningWindow::unsubscribe_requested, &window,
                   [&checker](const QString& key) { checker.unsubscribe_issue(key.toStdString()); });
  QObject::connect(&window, &ModWarningWindow::issues_dismissed, &window, [&checker](const QStringList& keys) {
    std::vector<std::string> texts;
    for (const QString& key : keys) texts.push_back(key.toStdString());
    checker.dismiss_keys(texts);
  });
  const QPointer<ModWarningWindow> shown(&window);
  const engine::ConnectionId id =
      checker.issues_changed.connect([shown](const engine::Dictionary& issues) {
        if (shown) shown->set_issues(issues);
      });
  // The window goes with its main scene; the checker stays for the run.
  QObject::connect(&window, &QObject::destroyed, [&checker, alive = checker.lifetime(), id] {
    // The lifetime token is tried before the captured reference is used, in case the checker went
    // before the window.
    if (alive.lock()) checker.issues_changed.disconnect(id);
  });
  checker.check();
}

}  // namespace app

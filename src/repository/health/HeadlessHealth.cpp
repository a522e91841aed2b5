#include "repository/health/HeadlessHealth.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <memory>
#include <optional>

#include "engine/Files.h"
#include "engine/Json.h"
#include "files/FileManager.h"
#include "mods/ModsFolder.h"
#include "mods/repository/InstallStore.h"
#include "repository/HeadlessRepository.h"
#include "repository/HeadlessRun.h"
#include "repository/ModIO.h"
#include "repository/ModIOAuth.h"
#include "repository/health/HealthBindings.h"

namespace repository::health {

namespace {

constexpr int FRAME_MS = 16;
// Both services get this long to answer every page.
constexpr int SCAN_WAIT_MS = 60000;

// Runs the loop, the store pumped every frame, until done() holds or the time is up.
bool run_until(const std::function<void()>& pump, const std::function<bool()>& done, int wait_ms) {
  return repository::run_until(pump, done, wait_ms, FRAME_MS);
}

}  // namespace

int print_issues(store::Steam& steam, store::SteamKestro& kestro, const std::function<void()>& pump,
                 std::ostream& out, std::ostream& err) {
  const auto app = headless_core_application();
  const std::filesystem::path user = engine::user_data_dir();
  const std::filesystem::path mods_dir = mods::mods_folder();
  // Removals of unsubscribed mods are queued for the next start, as in the game.
  files::FileManager files(user, mods_dir);
  mods::repository::InstallStore workshop_store(user, mods_dir, &files);

  std::optional<QByteArray> config;
  if (const auto text = engine::read_file(user / "modio.cfg", 1u << 20))
    config = QByteArray::fromStdString(*text);
  ModIO client(read_config(std::nullopt, config, headless_settings()), headless_settings());
  std::unique_ptr<ModIOAuth> auth;
  std::unique_ptr<ModIOAccess> access;
  if (client.is_configured()) {
    auth = std::make_unique<ModIOAuth>(client, user);
    // An expired token is refreshed before the scan asks who is signed in.
    run_until(
        pump, [&] { return !auth->is_busy(); }, headless_settings().write_timeout_ms + 2000);
    access = std::make_unique<ModIOAccess>(client, auth.get());
  }
  SteamItems items(steam);
  HealthChecker checker(
      mods::repository::InstallStore(user, mods_dir, &files), access.get(), &items,
      [&](HealthChecker& c) { return make_workshop_client(c, steam, &kestro, &workshop_store); });
  checker.check();
  if (!run_until(
          pump, [&] { return !checker.scanning(); }, SCAN_WAIT_MS)) {
    err << "workshop issues: the services did not answer in time\n";
    return 1;
  }
  for (const auto& [key, issue] : checker.visible_issues()) out << engine::to_json_text(issue) << "\n";
  out.flush();
  return 0;
}

}  // namespace repository::health

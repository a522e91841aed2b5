#pragma once
// The subscription health checker: once a run it looks at every subscription on the store's Workshop
// and on the repository service and lists the items that are missing, out of date or downloaded and
// waiting for the next start, one issue record each. The mod warning window shows the records and
// sends the player's Update, Unsubscribe and dismissals back here.
//
// Issue records are dictionaries keyed "steam:<id>" or "modio:<id>": key, source, source_label, id,
// title, author, state ("missing", "update", "pending"), status, busy, resolved and meta. The records
// handed out by issues_changed are the live ones (shared storage): readers must not change them.
//
// Both scans run side by side and each emits when it ends, so a failure on one side still reports the
// other. While it scans the repository side, the checker also removes installed repository mods the
// signed-in player no longer subscribes to, but only the records that player downloaded, and only
// after a scan that read every subscription the service counts: an empty or short answer removes
// nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QJsonObject>

#include "engine/Signal.h"
#include "engine/Variant.h"
#include "mods/repository/InstallStore.h"
#include "repository/health/HealthSources.h"

namespace repository::health {

inline constexpr std::int64_t STEAM_STATE_SUBSCRIBED = 1;
inline constexpr std::int64_t STEAM_STATE_INSTALLED = 4;
inline constexpr std::int64_t STEAM_STATE_NEEDS_UPDATE = 8;
inline constexpr std::int64_t STEAM_TOKEN = 1001;
inline constexpr std::int64_t STEAM_PAGE_SIZE = 50;
inline constexpr std::int64_t MODIO_PAGE_SIZE = 100;
// Most pages one scan reads on either side, whatever total the service claims.
inline constexpr std::int64_t MAX_SCAN_PAGES = 100;

class HealthChecker {
 public:
  // Makes the checker's Workshop client and connects its events to the on_* handlers; null when the
  // Workshop is not available (no store).
  using WorkshopFactory = std::function<std::unique_ptr<WorkshopClient>(HealthChecker&)>;

  // repository and store_items may be null: that side then has nothing to check.
  HealthChecker(mods::repository::InstallStore store, RepositoryAccess* repository, StoreItems* store_items,
                WorkshopFactory make_workshop);
  ~HealthChecker();
  HealthChecker(const HealthChecker&) = delete;
  HealthChecker& operator=(const HealthChecker&) = delete;

  // Key -> issue record of every issue not dismissed, in the order first recorded.
  engine::Signal<const engine::Dictionary&> issues_changed;

  // The first call of a run starts both scans; every later one only emits the current issues.
  void check();
  // Hidden from every later emission, for the rest of the run. Emits nothing.
  void dismiss_keys(const std::vector<std::string>& keys);
  void update_issue(const std::string& key);
  void unsubscribe_issue(const std::string& key);

  // Every record, dismissed ones too.
  const engine::Dictionary& issues() const { return issues_; }
  engine::Dictionary visible_issues() const;
  bool checked() const { return checked_; }
  // Whether each side's scan is still waiting for pages.
  bool scanning() const { return steam_scanning_ || modio_scanning_; }

  // The Workshop client's answers and install events.
  void on_browse_loaded(std::int64_t token, const engine::Array& items, std::int64_t total);
  void on_browse_failed(std::int64_t token, const std::string& message);
  void on_install_started(const std::string& item_id, const std::string& title);
  void on_install_progress(const std::string& item_id, std::int64_t downloaded, std::int64_t total);
  void on_install_finished(const std::string& item_id, const engine::Dictionary& entry);
  void on_install_failed(const std::string& item_id, const std::string& message);
  void on_removed(const std::string& item_id);

  // Expires with the checker: for holders that may outlive it.
  std::weak_ptr<bool> lifetime() const { return alive_; }

  // "0 B", "512 B", "1.5 KB", "1.0 MB".
  static std::string size_text(std::int64_t bytes);

 private:
  bool ensure_workshop();
  void emit_issues();
  void record(const engine::Dictionary& issue);
  engine::Dictionary* find_issue(const std::string& key);
  void end_issue(const std::string& key, const std::string& status);
  void drop_issue(const std::string& key);

  void request_steam_page();
  void finish_steam_scan();
  // Whether a page ends the scan early (logged); pages_read counts this one.
  static bool scan_ends(const char* side, std::int64_t pages_read, std::size_t items, std::size_t fresh);
  void steam_rule(const std::string& id, const nlohmann::json& entry, const engine::Dictionary& item);

  void request_modio_page();
  void on_modio_page(const QJsonValue& parsed, int code);
  void modio_rule(const QJsonObject& mod, const nlohmann::json& pending);
  void reconcile();

  // The issue's step shown before a Trovix call; false when the issue is gone, or ended with
  // `failure` (a format for the HTTP code) when there is no Trovix client to ask.
  bool start_modio_step(const std::string& key, const char* status, const char* failure);
  void update_modio(const std::string& key, const std::string& id);
  void fetch_modio_file(const std::string& key, const std::string& id, const QJsonObject& file);
  void download_modio_file(const std::string& key, const std::string& id, const QJsonObject& file,
                           const QString& url);
  void unsubscribe_modio(const std::string& key, const std::string& id);

  // Runs fn only while this checker exists.
  template <typename F>
  auto guarded(F fn);

  mods::repository::InstallStore store_;
  RepositoryAccess* repository_ = nullptr;
  StoreItems* store_items_ = nullptr;
  WorkshopFactory make_workshop_;
  std::unique_ptr<WorkshopClient> workshop_;

  engine::Dictionary issues_;
  std::set<std::string> dismissed_;
  bool checked_ = false;

  bool steam_scanning_ = false;
  engine::Dictionary received_;  // id text -> item
  std::int64_t steam_offset_ = 0;
  std::int64_t steam_total_ = 0;

  bool modio_scanning_ = false;
  std::int64_t modio_offset_ = 0;
  std::int64_t modio_total_ = 0;
  std::set<std::string> subscribed_;
  std::int64_t modio_pages_ = 0;
  std::int64_t steam_pages_ = 0;

  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace repository::health

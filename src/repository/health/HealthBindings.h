#pragma once
// The health checker's sources on the real services: the repository client with the run's sign-in,
// the store wrapper's own view of the Workshop items, and the checker's own Workshop client.

#include <QObject>
#include <QPointer>
#include <memory>

#include "repository/health/HealthChecker.h"
#include "repository/workshop/WorkshopAPI.h"

namespace repository {
class ModIO;
class ModIOAuth;
}  // namespace repository

namespace repository::health {

// Reads and writes with the signed-in player's token. auth may be null (nobody signed in); both must
// outlive this.
class ModIOAccess : public RepositoryAccess {
 public:
  ModIOAccess(ModIO& modio, ModIOAuth* auth);
  ~ModIOAccess() override;

  bool is_configured() const override;
  bool is_logged_in() const override;
  std::int64_t user_id() const override;
  void request_subscribed(std::int64_t offset, std::int64_t limit, JsonAnswer answer) override;
  void request_mod_files(std::int64_t mod_id, JsonAnswer answer) override;
  void request_modfile_download_url(std::int64_t mod_id, std::int64_t file_id, JsonAnswer answer) override;
  void download(const QString& url, const std::filesystem::path& dest, std::int64_t total_bytes,
                DownloadAnswer answer) override;
  void set_subscription(std::int64_t mod_id, bool subscribed, JsonAnswer answer) override;

 private:
  QString token() const;

  ModIO& modio_;
  QPointer<ModIOAuth> auth_;
  // Answers go to it: none arrives once this is gone.
  std::unique_ptr<QObject> target_ = std::make_unique<QObject>();
};

// The store's subscribed list and item state bits.
class SteamItems : public StoreItems {
 public:
  explicit SteamItems(store::Steam& steam) : steam_(steam) {}
  std::vector<std::string> subscribed_items() override;
  std::int64_t item_state(const std::string& item_id) override;
  std::string install_folder(const std::string& item_id) override;

 private:
  store::Steam& steam_;
};

// The checker's own Workshop client: a WorkshopAPI whose pages and install events go to the checker.
// Null when the client says it is not available (no store).
std::unique_ptr<WorkshopClient> make_workshop_client(HealthChecker& checker, store::Steam& steam,
                                                     const store::SteamKestro* kestro,
                                                     mods::repository::InstallStore* install_store,
                                                     WorkshopSettings settings = {});

}  // namespace repository::health

#pragma once
// What the subscription health checker reads and asks of the pieces around it, as small interfaces, so
// that the scan can run against the real services or against prepared states in tests. The install
// store itself is used as it is: its files are the state.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QJsonValue>
#include <QString>

#include "engine/Variant.h"

namespace repository::health {

// A repository answer: the parsed JSON (or null) and the HTTP status (0 when none arrived).
using JsonAnswer = std::function<void(const QJsonValue& parsed, int code)>;
// A download's end: ok, or the download's failure message.
using DownloadAnswer = std::function<void(bool ok, const QString& message)>;

// The checker's own Workshop client. Its pages and install events come back through the checker's
// on_* handlers, which the binding connects.
class WorkshopClient {
 public:
  virtual ~WorkshopClient() = default;
  virtual void refresh_subscriptions() = 0;
  // The player's subscriptions sorted by subscription, one page at offset, answered with token.
  virtual void request_subscribed_page(std::int64_t offset, std::int64_t token) = 0;
  // Installs the item with the description meta (title, author, preview_url, time_updated).
  virtual void install(const std::string& item_id, const engine::Dictionary& meta) = 0;
  // Forgets its install entry, queues its files for deletion, unsubscribes, then reports removed.
  virtual void uninstall(const std::string& item_id) = 0;
};

// The store's own view of the player's Workshop items.
class StoreItems {
 public:
  virtual ~StoreItems() = default;
  // Ids (decimal) of the items the store lists as subscribed; none without a store.
  virtual std::vector<std::string> subscribed_items() = 0;
  // The item's state bits (subscribed 1, installed 4, needs update 8).
  virtual std::int64_t item_state(const std::string& item_id) = 0;
  // Where the store keeps an installed item's files; empty when it gives none (nothing to check).
  virtual std::string install_folder(const std::string& item_id) = 0;
};

// The repository service as the signed-in player sees it.
class RepositoryAccess {
 public:
  virtual ~RepositoryAccess() = default;
  virtual bool is_configured() const = 0;
  virtual bool is_logged_in() const = 0;
  // The signed-in user's id; 0 when unknown.
  virtual std::int64_t user_id() const = 0;
  virtual void request_subscribed(std::int64_t offset, std::int64_t limit, JsonAnswer answer) = 0;
  virtual void request_mod_files(std::int64_t mod_id, JsonAnswer answer) = 0;
  virtual void request_modfile_download_url(std::int64_t mod_id, std::int64_t file_id, JsonAnswer answer) = 0;
  // Fetches url into dest; total_bytes is the declared size (0: unknown).
  virtual void download(const QString& url, const std::filesystem::path& dest, std::int64_t total_bytes,
                        DownloadAnswer answer) = 0;
  virtual void set_subscription(std::int64_t mod_id, bool subscribed, JsonAnswer answer) = 0;
};

}  // namespace repository::health

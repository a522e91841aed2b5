#pragma once
// Where the store installed the subscribed Workshop items, and the user's own published items page by
// page. The install information comes from the store and is checked where it is read: a folder that
// is not an absolute, normal path to an existing folder counts as not installed, and the files taken
// from a folder are the regular files inside it (a link that leads out of it is passed over).

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/Signal.h"
#include "store/Steam.h"

namespace store {

inline constexpr std::size_t MAX_INSTALL_FOLDER_BYTES = 4096;

struct ItemInstallInfo {
  bool ret = false;
  std::int64_t size_on_disk = 0;
  std::filesystem::path folder;
  std::int64_t timestamp = 0;
};

// The checked form of a getItemInstallInfo answer; anything amiss gives ret false and no folder.
ItemInstallInfo checked_install_info(const Variant& answer);
// The regular files directly inside `folder` whose name ends with `ending` ("" for all), sorted, each
// resolving to a place inside the folder.
std::vector<std::filesystem::path> confined_files(const std::filesystem::path& folder, const std::string& ending);

class SteamWorkshop {
 public:
  explicit SteamWorkshop(Steam& steam);
  ~SteamWorkshop();
  SteamWorkshop(const SteamWorkshop&) = delete;
  SteamWorkshop& operator=(const SteamWorkshop&) = delete;

  // The store's Workshop legal agreement page, in the overlay (or the system's browser).
  static void open_tos(Steam& steam, const std::string& community_origin);

  ItemInstallInfo get_item_install_info(std::int64_t item_id);
  // Empty for an item that was not installed at construction.
  std::filesystem::path get_item_folder(std::int64_t item_id) const;
  void get_published_items(std::int64_t page = 1, bool only_ids = false);
  void fetch_query_result(std::int64_t rows);

  // Subscribed items with their install info, in subscription order, those installed only.
  const std::vector<std::pair<std::int64_t, ItemInstallInfo>>& installed_items() const { return installed_order_; }

  std::vector<Dictionary> published_items;
  // Rows on the last page, page number: the paging reached a page that was not full.
  engine::Signal<std::int64_t, std::int64_t> query_request_success;

 private:
  void on_query_completed(const Array& args);

  Steam& steam_;
  std::int64_t _app_id = 0;
  std::int64_t _query_handler = 0;
  std::int64_t _page_number = 1;
  std::map<std::int64_t, ItemInstallInfo> _subscribed_items;
  std::vector<std::pair<std::int64_t, ItemInstallInfo>> installed_order_;
  engine::ConnectionId connection_ = engine::NO_CONNECTION;
};

}  // namespace store

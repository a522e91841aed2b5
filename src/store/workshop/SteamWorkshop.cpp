/*
 * Resolves the install folders of subscribed workshop items and pages through the items the player
 * has published. Construction connects the query signal, then keeps each subscribed item whose
 * install answer passes checked_install_info; folder lookups are served from that map. A
 * published-items query is asynchronous: the request stores its handle and page, and the
 * completion handler matches the handle, collects the rows, releases the query and either asks for
 * the next page or emits success. confined_files separately lists an item folder's files by
 * ending, leaving out those that resolve outside it.
 */
#include "store/workshop/SteamWorkshop.h"

#include <algorithm>

#include "engine/Log.h"
#include "store/workshop/Workshop.h"

namespace store {

namespace fs = std::filesystem;

namespace {
// Compares whole path components, not text: /items/12 holds /items/12/a.dat but not
// /items/123/a.dat. The folder itself is not inside. Both paths must already be canonical, as
// links are not followed here.
bool inside(const fs::path& path, const fs::path& folder) {
  const auto [f, p] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return f == folder.end() && p != path.end();
}

std::int64_t whole(const Dictionary& d, const char* key) {
  const Variant v = d.get(key, 0);
  return v.is_int() && v.as_int() > 0 ? v.as_int() : 0;
}
}  // namespace

// Size and timestamp are filled in even for a refused answer; ret and folder are set only after
// every check passes, so callers must test ret first.
ItemInstallInfo checked_install_info(const Variant& answer) {
  ItemInstallInfo info;
  if (!answer.is_dictionary()) return info;
  const Dictionary& d = answer.as_dictionary();
  const Variant ret = d.get("ret", false);
  const Variant folder = d.get("folder", "");
  info.size_on_disk = whole(d, "size_on_disk");
  info.timestamp = whole(d, "timestamp");
  if (!ret.is_bool() || !ret.as_bool() || !folder.is_string()) return info;
  const std::string& text = folder.as_string();
  // The cast keeps non-ASCII bytes, negative where char is signed, from being mistaken for control
  // characters.
  if (text.empty() || text.size() > MAX_INSTALL_FOLDER_BYTES ||
      std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 32; }))
    return info;
  fs::path path(text);
  if (!path.is_absolute()) return info;
  // A normal path names its folder once: no "." or ".." that could lead elsewhere.
  for (const fs::path& part : path)
    if (part == "." || part == "..") return info;
  std::error_code ec;
  // With an error code, a missing or unreadable folder is a plain refusal instead of an exception.
  if (!fs::is_directory(path, ec)) return info;
  info.ret = true;
  info.folder = path.lexically_normal();
  return info;
}

std::vector<fs::path> confined_files(const fs::path& folder, const std::string& ending) {
  std::vector<fs::path> out;
  std::error_code ec;
  const fs::path root = fs::canonical(folder, ec);
  if (ec) return out;
  for (fs::directory_iterator it(root, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The length test must come first, or the subtraction would wrap for a name shorter than the
    // ending. For "a.zip" and ".zip" the comparison starts at 5 - 4 = 1.
    if (name.size() < ending.size() || name.compare(name.size() - ending.size(), ending.size(), ending) != 0)
      continue;
    std::error_code kind_ec;
    // Resolving links first means a link that points out of the folder fails the inside test,
    // however harmless its name looks.
    const fs::path real = fs::canonical(it->path(), kind_ec);
    if (kind_ec || !fs::is_regular_file(real, kind_ec) || !inside(real, root)) continue;
    out.push_back(it->path());
  }
  // Directory iteration has no guaranteed order; sorting makes the result repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

SteamWorkshop::SteamWorkshop(Steam& steam) : steam_(steam) {
  connection_ = steam_.signal("ugc_query_completed")->connect([this](const Array& args) { on_query_completed(args); });
  _app_id = steam_.getAppID();
  for (const Variant& id : steam_.getSubscribedItems()) {
    if (!id.is_int() || id.as_int() <= 0 || _subscribed_items.contains(id.as_int())) continue;
    const ItemInstallInfo info = get_item_install_info(id.as_int());
    if (!info.ret) continue;
    _subscribed_items[id.as_int()] = info;
    // The map serves lookups by id, while this list keeps the order in which the store named the
    // items.
    installed_order_.emplace_back(id.as_int(), info);
  }
}

// The connected lambda captures this, so it must not outlive the object.
SteamWorkshop::~SteamWorkshop() { steam_.signal("ugc_query_completed")->disconnect(connection_); }

void SteamWorkshop::open_tos(Steam& steam, const std::string& community_origin) {
  steam.activateGameOverlayToWebPage(community_origin + "/sharedfiles/workshoplegalagreement");
}

ItemInstallInfo SteamWorkshop::get_item_install_info(std::int64_t item_id) {
  const ItemInstallInfo info = checked_install_info(Variant(steam_.getItemInstallInfo(item_id)));
  if (!info.ret)
    engine::log_info("SteamWorkshop", "Item " + std::to_string(item_id) + " isn't installed or has no content");
  return info;
}

fs::path SteamWorkshop::get_item_folder(std::int64_t item_id) const {
  const auto it = _subscribed_items.find(item_id);
  return it == _subscribed_items.end() ? fs::path() : it->second.folder;
}

void SteamWorkshop::get_published_items(std::int64_t page, bool only_ids) {
  _page_number = page;
  _query_handler = steam_.createQueryUserUGCRequest(steam_.getSteamID(), USER_UGC_LIST_PUBLISHED, UGC_MATCHING_ITEMS,
                                                    USERUGCLISTSORTORDER_CREATIONORDERDESC, _app_id, _app_id, page);
  steam_.setReturnOnlyIDs(_query_handler, only_ids);
  steam_.sendQueryUGCRequest(_query_handler);
}

// Rows must be read before the release, which ends the handle's use. They are appended, so
// successive pages build one list.
void SteamWorkshop::fetch_query_result(std::int64_t rows) {
  for (std::int64_t i = 0; i < rows && i < UGC_PAGE_SIZE; ++i)
    published_items.push_back(steam_.getQueryUGCResult(_query_handler, i));
  steam_.releaseQueryUGCRequest(_query_handler);
}

void SteamWorkshop::on_query_completed(const Array& args) {
  // The signal also reports queries made elsewhere, so only the handle of the latest request is
  // accepted.
  if (!args[0].is_int() || args[0].as_int() != _query_handler || _query_handler <= 0) return;
  const std::int64_t result = args[1].is_int() ? args[1].as_int() : 0;
  const std::int64_t rows = args[2].is_int() ? std::clamp<std::int64_t>(args[2].as_int(), 0, UGC_PAGE_SIZE) : 0;
  if (result == RESULT_OK)
    fetch_query_result(rows);
  else
    steam_.releaseQueryUGCRequest(_query_handler);
  // A full page may have another behind it. If the last page is exactly full, one more query
  // returns 0 rows and ends the chain, so the emitted count is that of the final page, not the
  // total.
  if (rows == UGC_PAGE_SIZE)
    get_published_items(_page_number + 1);
  else
    query_request_success.emit(rows, _page_number);
}

}  // namespace store

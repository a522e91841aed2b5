// The stand-in's Workshop, as the store publishes it: items served from folders, paged queries with a
// search text and required tags, per-account subscriptions, downloads that move one step a pump and
// then install a copy of the item's files into the account's install area, votes, favourites and view
// counts as statistics, and deletion of an account's own items.
//
// An item folder is named by the item's id and holds its content files and WORKSHOP_ITEM_FILE, a JSON
// object whose keys are all optional: "title", "description", "tags" (texts), "owner" (an account
// name), "time_created", "time_updated", "votes_up", "votes_down", "favorites", "views", "comments"
// (whole numbers), "preview_url" and "previews" (addresses). Only regular files inside the folder are
// content: links and hidden entries are passed over, so nothing outside the folder is ever served.

#include <algorithm>
#include <cctype>
#include <ctime>

#include <nlohmann/json.hpp>

#include "engine/Files.h"
#include "engine/Log.h"
#include "store/StoreService.h"
#include "store/Steam.h"
#include "store/workshop/Workshop.h"

namespace store {

using engine::Array;
using engine::Dictionary;
using engine::Variant;
namespace fs = std::filesystem;

namespace {
using P = ParamType;
// The rejection message in read_workshop_item spells this limit out as "64 KiB", so the two must
// change together.
constexpr std::size_t MAX_ITEM_FILE_BYTES = 64 * 1024;
constexpr std::size_t MAX_ITEMS = 10000;
// This limit and the next are written out as plain words in the message that read_workshop_item
// gives for too much content, so a new value needs a new message too.
constexpr std::size_t MAX_ITEM_FILES = 1000;
constexpr std::int64_t MAX_ITEM_BYTES = std::int64_t{1} << 30;
// Counted per connection, not per account: the queries live in the Client, and only
// releaseQueryUGCRequest frees a place here.
constexpr std::size_t MAX_LIVE_QUERIES = 64;
constexpr std::size_t MAX_QUERY_IDS = 100;
constexpr std::size_t MAX_SEARCH_BYTES = 256;
constexpr std::int64_t MAX_PAGE = 100000;
// How many moving pumps a download of some size takes; the pump that ends the pending state comes
// on top, so an item usually installs on the fourth pump.
constexpr std::int64_t DOWNLOAD_STEPS = 3;
constexpr std::int64_t MAX_PREVIEW_SLOTS = 32;

// Works byte by byte. The cast to unsigned char is needed because std::tolower is undefined for
// negative values, which a plain char of a UTF-8 text can hold.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The limit of 18 digits keeps each accepted text below the largest 64-bit value (19 digits), so
// the std::stoll calls that follow this check cannot throw. The empty text fails as well.
bool digits_only(const std::string& s) {
  return !s.empty() && s.size() <= 18 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The scheme must be in lower case, and a byte below 32, such as a line break, anywhere in the
// text refuses it.
bool is_address(const std::string& s) {
  return s.size() <= MAX_ITEM_URL_BYTES && (s.rfind("https://", 0) == 0 || s.rfind("http://", 0) == 0) &&
         std::none_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 32; });
}

std::int64_t now() { return static_cast<std::int64_t>(std::time(nullptr)); }
}  // namespace

// workshop_call looks each name up here before anything else and answers nullopt for one it
// doesn't find, so a new operation needs an entry in this table as well as a branch there. The
// std::less<> comparator allows lookups by other string types without building a std::string.
const std::map<std::string, MethodInfo, std::less<>>& workshop_methods() {
  static const std::map<std::string, MethodInfo, std::less<>> table = {
      {"getSubscribedItems", {{}, 0, P::Array}},
      {"getNumSubscribedItems", {{}, 0, P::Int}},
      {"getItemState", {{P::Int}, 0, P::Int}},
      {"getItemInstallInfo", {{P::Int}, 0, P::Dictionary}},
      {"getItemDownloadInfo", {{P::Int}, 0, P::Dictionary}},
      {"subscribeItem", {{P::Int}, 0, P::Other}},
      {"unsubscribeItem", {{P::Int}, 0, P::Other}},
      {"downloadItem", {{P::Int, P::Bool}, 1, P::Bool}},
      {"createQueryAllUGCRequest", {{P::Int, P::Int, P::Int, P::Int, P::Int}, 0, P::Int}},
      {"createQueryUserUGCRequest", {{P::Int, P::Int, P::Int, P::Int, P::Int, P::Int, P::Int}, 0, P::Int}},
      {"createQueryUGCDetailsRequest", {{P::Array}, 0, P::Int}},
      {"setSearchText", {{P::Int, P::Text}, 0, P::Bool}},
      {"addRequiredTag", {{P::Int, P::Text}, 0, P::Bool}},
      {"setReturnOnlyIDs", {{P::Int, P::Bool}, 0, P::Bool}},
      {"sendQueryUGCRequest", {{P::Int}, 0, P::Int}},
      {"releaseQueryUGCRequest", {{P::Int}, 0, P::Bool}},
      {"getQueryUGCResult", {{P::Int, P::Int}, 0, P::Dictionary}},
      {"getQueryUGCPreviewURL", {{P::Int, P::Int}, 0, P::Text}},
      {"getQueryUGCNumTags", {{P::Int, P::Int}, 0, P::Int}},
      {"getQueryUGCTagDisplayName", {{P::Int, P::Int, P::Int}, 0, P::Text}},
      {"getQueryUGCAdditionalPreview", {{P::Int, P::Int, P::Int}, 0, P::Dictionary}},
      {"getQueryUGCStatistic", {{P::Int, P::Int, P::Int}, 0, P::Dictionary}},
      {"getUserItemVote", {{P::Int}, 0, P::Other}},
      {"setUserItemVote", {{P::Int, P::Bool}, 0, P::Bool}},
      {"deleteItem", {{P::Int}, 0, P::Other}},
      {"_test_workshop_stall", {{P::Int}, 0, P::Bool}},
      {"_test_workshop_update", {{P::Int}, 0, P::Bool}},
  };
  return table;
}

// Builds one item from its folder, or returns nullopt with the reason in `why`. A single bad key
// refuses the whole item instead of falling back to a default, so a typing error in the file shows
// up in the log rather than as odd data in the game.
std::optional<StoreService::WorkshopItem> StoreService::read_workshop_item(const fs::path& folder,
                                                                           std::string& why) {
  WorkshopItem item;
  const std::string name = folder.filename().string();
  // The order matters: std::stoll runs only on a text that digits_only has passed. Id 0 is refused
  // because workshop_call uses 0 for "no such item" in its query rows.
  if (!digits_only(name) || std::stoll(name) <= 0) {
    why = "the folder name is not an item id";
    return std::nullopt;
  }
  item.id = std::stoll(name);
  item.folder = folder;
  const std::optional<std::string> text = engine::read_file(folder / WORKSHOP_ITEM_FILE, MAX_ITEM_FILE_BYTES);
  if (!text) {
    why = std::string("no readable ") + WORKSHOP_ITEM_FILE + " of at most 64 KiB";
    return std::nullopt;
  }
  // With exceptions turned off, broken JSON gives a discarded value, which is not an object, so
  // the check below catches both a syntax error and a wrong top-level type.
  const nlohmann::json meta = nlohmann::json::parse(*text, nullptr, false);
  if (!meta.is_object()) {
    why = std::string(WORKSHOP_ITEM_FILE) + " is not a JSON object";
    return std::nullopt;
  }
  // The three readers below share one contract: a missing key succeeds and leaves `out` as it was,
  // and a bad value sets `why` and returns false. Lengths are counted in bytes, not characters.
  const auto text_of = [&](const char* key, std::size_t max, std::string& out) {
    if (!meta.contains(key)) return true;
    if (!meta[key].is_string() || meta[key].get<std::string>().size() > max) {
      why = std::string("\"") + key + "\" must be a text of at most " + std::to_string(max) + " bytes";
      return false;
    }
    out = meta[key].get<std::string>();
    return true;
  };
  // A number above the signed 64-bit range is refused too: the parser keeps it as unsigned, and
  // reading it as signed turns it negative. A value such as 3.0 is a float to the parser and fails
  // the first test.
  const auto count_of = [&](const char* key, std::int64_t& out) {
    if (!meta.contains(key)) return true;
    if (!meta[key].is_number_integer() || meta[key].get<std::int64_t>() < 0) {
      why = std::string("\"") + key + "\" must be a whole number of at least 0";
      return false;
    }
    out = meta[key].get<std::int64_t>();
    return true;
  };
  // Stops at the first bad entry. `out` may then hold the entries before it, which does no harm
  // because the caller drops the whole item.
  const auto texts_of = [&](const char* key, std::size_t count, std::size_t max, bool addresses,
                            std::vector<std::string>& out) {
    if (!meta.contains(key)) return true;
    const nlohmann::json& list = meta[key];
    bool ok = list.is_array() && list.size() <= count;
    for (std::size_t i = 0; ok && i < list.size(); ++i) {
      ok = list[i].is_string() && !list[i].get<std::string>().empty() && list[i].get<std::string>().size() <= max &&
           (!addresses || is_address(list[i].get<std::string>()));
      if (ok) out.push_back(list[i].get<std::string>());
    }
    if (!ok)
      why = std::string("\"") + key + "\" must be a list of at most " + std::to_string(count) + " texts" +
            (addresses ? " that are http(s) addresses" : "");
    return ok;
  };
  std::string owner;
  // The chain stops at the first reader that fails, so `why` names the first bad key in this order
  // and later ones stay unreported until it is mended.
  if (!text_of("title", MAX_ITEM_TITLE_BYTES, item.title) ||
      !text_of("description", MAX_ITEM_DESCRIPTION_BYTES, item.description) ||
      !text_of("preview_url", MAX_ITEM_URL_BYTES, item.preview_url) || !text_of("owner", 64, owner) ||
      !texts_of("tags", MAX_ITEM_TAGS, MAX_ITEM_TAG_BYTES, false, item.tags) ||
      !texts_of("previews", MAX_ITEM_PREVIEWS, MAX_ITEM_URL_BYTES, true, item.previews) ||
      !count_of("time_created", item.time_created) || !count_of("time_updated", item.time_updated) ||
      !count_of("votes_up", item.votes_up) || !count_of("votes_down", item.votes_down) ||
      !count_of("favorites", item.favorites) || !count_of("views", item.views) ||
      !count_of("comments", item.comments))
    return std::nullopt;
  // text_of has checked only the length of this one; the entries of "previews" had their address
  // check inside texts_of. An empty text is allowed and means no preview.
  if (!item.preview_url.empty() && !is_address(item.preview_url)) {
    why = "\"preview_url\" must be an http(s) address";
    return std::nullopt;
  }
  // The file names the owner by account name, while the item keeps the id, which deleteItem and
  // the published list compare with. This runs after the metadata checks, so a refused file never
  // gets as far as the lookup.
  if (!owner.empty()) item.owner = account_named(owner).id;
  // Keeps time_updated from lying before time_created: created 500 with updated 400 becomes 500.
  // item_state and the sort by last update rely on time_updated.
  if (item.time_updated < item.time_created) item.time_updated = item.time_created;
  // Content: regular files under the folder, never through a link.
  std::error_code ec;
  fs::recursive_directory_iterator it(folder, fs::directory_options::none, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    // Separate from `ec`, which ends the walk: a failed question about one entry's type must not
    // stop the loop.
    std::error_code kind_ec;
    const bool link = it->is_symlink(kind_ec);
    if (entry.empty() || entry[0] == '.' || link) {
      // `continue` alone would skip just the entry itself, and the iterator would still go down
      // into a hidden folder and list what is in it.
      if (it->is_directory(kind_ec) || link) it.disable_recursion_pending();
      continue;
    }
    // Ordinary subfolders are passed over here as entries, but the iterator still descends into
    // them, so their files are found with a path such as "maps/a.dat".
    if (!it->is_regular_file(kind_ec)) continue;
    const fs::path relative = fs::relative(it->path(), folder, kind_ec);
    // Only the metadata file at the top of the folder is left out. A file of the same name in a
    // subfolder has a longer relative path and counts as content.
    if (kind_ec || relative == WORKSHOP_ITEM_FILE) continue;
    item.file_size += static_cast<std::int64_t>(it->file_size(kind_ec));
    item.files.push_back(relative);
    // Tested after each file, so the walk ends at the first one over a limit: 1000 files pass and
    // the 1001st refuses the item.
    if (item.files.size() > MAX_ITEM_FILES || item.file_size > MAX_ITEM_BYTES) {
      why = "more than 1000 files or 1 GiB of content";
      return std::nullopt;
    }
  }
  // The file system lists entries in no fixed order; sorting makes the copy order in
  // finish_download the same on each run.
  std::sort(item.files.begin(), item.files.end());
  return item;
}

// Fails only when `items_dir` is not a folder. Unusable items are logged and left out, and the
// result is the number of items in the table afterwards, so an empty folder on a fresh service
// gives 0 and no error.
engine::Expected<int> StoreService::serve_workshop(const fs::path& items_dir, const fs::path& install_dir) {
  std::error_code ec;
  if (!fs::is_directory(items_dir, ec)) return engine::fail("no Workshop folder " + items_dir.string());
  // The store reports absolute install folders.
  workshop_install_dir_ = fs::absolute(install_dir.empty() ? items_dir / ".installed" : install_dir, ec);
  workshop_items_dir_ = fs::absolute(items_dir, ec);
  std::vector<fs::path> folders;
  for (fs::directory_iterator it(items_dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code kind_ec;
    const std::string name = it->path().filename().string();
    // Skipping hidden names also keeps the default install area, ".installed" inside this same
    // folder, from being taken for an item.
    if (name.empty() || name[0] == '.' || it->is_symlink(kind_ec) || !it->is_directory(kind_ec)) continue;
    folders.push_back(it->path());
  }
  // Paths sort as text, so "10" comes before "9". The fixed order decides which items remain when
  // MAX_ITEMS cuts the list.
  std::sort(folders.begin(), folders.end());
  for (const fs::path& folder : folders) {
    if (workshop_items_.size() >= MAX_ITEMS) break;
    std::string why;
    std::optional<WorkshopItem> item = read_workshop_item(folder, why);
    if (!item) {
      engine::log_warning("StoreService", "left out the Workshop item " + folder.string() + ": " + why);
      continue;
    }
    // Two names can give the same id, for example "007" and "7"; the one later in the sorted
    // order, here "7", replaces the other. std::move is only a cast, so the id is still intact
    // when it is used as the key.
    workshop_items_[item->id] = std::move(*item);
  }
  return static_cast<int>(workshop_items_.size());
}

// The one lookup that hides deleted items. Deletion only sets a flag and the entry stays in
// workshop_items_, so code that uses the table directly has to check `deleted` itself.
const StoreService::WorkshopItem* StoreService::workshop_item(const Variant& id) const {
  if (!id.is_int()) return nullptr;
  const auto it = workshop_items_.find(id.as_int());
  return it == workshop_items_.end() || it->second.deleted ? nullptr : &it->second;
}

// Combines independent bits. An item can be installed without being subscribed, because
// unsubscribing leaves the install, and it can be installed and downloading at once while an
// update is fetched.
std::int64_t StoreService::item_state(const WorkshopUser& user, std::int64_t item_id) const {
  std::int64_t state = 0;
  if (std::find(user.subscribed.begin(), user.subscribed.end(), item_id) != user.subscribed.end())
    state |= STATE_SUBSCRIBED;
  if (const auto in = user.installed.find(item_id); in != user.installed.end()) {
    state |= STATE_INSTALLED;
    // The timestamp is the item's time_updated when it was installed. An install made at 100 needs
    // an update once the item says 101, and not while both say 100.
    const auto item = workshop_items_.find(item_id);
    if (item != workshop_items_.end() && item->second.time_updated > in->second.timestamp)
      state |= STATE_NEEDS_UPDATE;
  }
  if (const auto d = user.downloads.find(item_id); d != user.downloads.end())
    state |= d->second.pending ? STATE_DOWNLOAD_PENDING : STATE_DOWNLOADING;
  return state;
}

// Moves each download of the account by one step: the first pump only ends the pending state,
// later ones add bytes, and the one that reaches the total installs the item.
void StoreService::workshop_pumped(std::int64_t account) {
  const auto user = workshop_users_.find(account);
  if (user == workshop_users_.end()) return;
  // Finished ids are collected first because finish_download erases from the same map that this
  // loop walks.
  std::vector<std::int64_t> done;
  for (auto& [id, d] : user->second.downloads) {
    // A stalled download leaves the pending state but gains no bytes, so the game sees it as
    // downloading without an end.
    if (user->second.stalled.contains(id)) {
      d.pending = false;
      continue;
    }
    if (d.pending) {
      d.pending = false;
      continue;
    }
    // The step is the total divided by DOWNLOAD_STEPS, rounded up. For 10 bytes it is 4, so the
    // count goes 4, 8, 10, with std::min cutting the last step. An item of 0 bytes gets a step of
    // 1, is cut back to 0 and finishes at once.
    d.downloaded = std::min(d.total, d.downloaded + std::max<std::int64_t>(1, (d.total + DOWNLOAD_STEPS - 1) / DOWNLOAD_STEPS));
    if (d.downloaded >= d.total) done.push_back(id);
  }
  for (std::int64_t id : done) finish_download(account, id);
}

// Ends a download whatever its outcome: the files are copied, the install is recorded and the
// account's connections are told.
void StoreService::finish_download(std::int64_t account, std::int64_t item_id) {
  WorkshopUser& user = workshop_users_[account];
  // Removed before the events are queued, so a game that asks for the state on receiving them no
  // longer sees a download, even after a failure.
  user.downloads.erase(item_id);
  const auto item = workshop_items_.find(item_id);
  // The item may have been deleted while its download was under way, so it is looked up again
  // here.
  std::int64_t result = RESULT_OK;
  if (item == workshop_items_.end() || item->second.deleted) {
    result = RESULT_FILE_NOT_FOUND;
  } else {
    // A fresh copy each time, so an update leaves no file of the old version behind.
    const fs::path target = workshop_install_dir_ / std::to_string(account) / std::to_string(item_id);
    std::error_code ec;
    fs::remove_all(target, ec);
    fs::create_directories(target, ec);
    for (const fs::path& file : item->second.files) {
      fs::create_directories((target / file).parent_path(), ec);
      // Copies only when the file's folder could be made; otherwise `ec` still holds that error
      // and the check below reports it. A success clears `ec`, so one file's result does not leak
      // into the next.
      if (!ec) fs::copy_file(item->second.folder / file, target / file, fs::copy_options::overwrite_existing, ec);
      if (ec) {
        engine::log_warning("StoreService", "could not install Workshop item " + std::to_string(item_id) + ": " +
                                                ec.message());
        result = RESULT_FAIL;
        break;
      }
    }
    // Records the item's time as it is now, not as it was when the download began, so an update
    // made during the download counts as installed. A failed copy is removed whole, leaving no
    // half-filled folder.
    if (result == RESULT_OK)
      user.installed[item_id] = WorkshopInstall{item->second.time_updated, item->second.file_size, target};
    else
      fs::remove_all(target, ec);
  }
  // Goes out for failures too, with the result first; "item_installed" follows only on success.
  // Note that the two events place the app id differently.
  push_to_account(account, "item_downloaded", Array{result, item_id, STAND_IN_APP_ID});
  if (result == RESULT_OK) push_to_account(account, "item_installed", Array{STAND_IN_APP_ID, item_id});
}

// Answers one Workshop operation, or nullopt when the name is not in the table. The branches read
// a[1], a[2] and so on without checking the length, so the array must already hold the parameters
// that the table lists. Many operations return at once and give their real result in an event.
std::optional<Variant> StoreService::workshop_call(Client& client, const std::string& op, const Array& a) {
  if (!workshop_methods().contains(op)) return std::nullopt;
  const std::int64_t me = client.account;
  // Creates the account's record on its first Workshop call; workshop_pumped does nothing for an
  // account without one.
  WorkshopUser& user = workshop_users_[me];
  // The first argument is an item id for the item operations and a query handle for the query
  // operations, so `id` serves both. It is 0 when the argument is missing or not a whole number.
  const std::int64_t id = !a.empty() && a[0].is_int() ? a[0].as_int() : 0;
  // Null for an unknown or deleted item; the branches below that need a live item test this
  // pointer.
  const WorkshopItem* item = workshop_item(a.empty() ? Variant() : a[0]);

  if (op == "getSubscribedItems") {
    Array ids;
    for (std::int64_t s : user.subscribed) ids.push_back(s);
    return Variant(ids);
  }
  if (op == "getNumSubscribedItems") return static_cast<std::int64_t>(user.subscribed.size());
  if (op == "getItemState") return item_state(user, id);
  if (op == "getItemInstallInfo") {
    // Looks at the install record, not the subscription or the item, so the folder is still
    // reported after the account unsubscribes or the item is deleted.
    const auto in = user.installed.find(id);
    if (in == user.installed.end())
      return Dictionary{{"ret", false}, {"size_on_disk", 0}, {"folder", ""}, {"timestamp", 0}};
    return Dictionary{{"ret", true},
                      {"size_on_disk", in->second.size},
                      {"folder", in->second.folder.string()},
                      {"timestamp", in->second.timestamp}};
  }
  if (op == "getItemDownloadInfo") {
    const auto d = user.downloads.find(id);
    if (d == user.downloads.end()) return Dictionary{{"ret", false}, {"downloaded", 0}, {"total", 0}};
    return Dictionary{{"ret", true}, {"downloaded", d->second.downloaded}, {"total", d->second.total}};
  }
  // A download already under way keeps its progress instead of starting again. A new one starts
  // pending with 0 bytes, and workshop_pumped carries it on.
  const auto start_download = [&](const WorkshopItem& it) {
    if (!user.downloads.contains(it.id)) user.downloads[it.id] = WorkshopDownload{0, it.file_size, true};
  };
  // An unknown item is passed over without an event, since the operation has no result to report
  // it in.
  if (op == "subscribeItem") {
    if (!item) return Variant();
    // The list holds each id once, which the subscriber count in getQueryUGCStatistic relies on. A
    // repeated subscription sends no event but still reaches the download check below.
    if (std::find(user.subscribed.begin(), user.subscribed.end(), id) == user.subscribed.end()) {
      user.subscribed.push_back(id);
      push_to_account(me, "user_subscribed_items_list_changed", Array{STAND_IN_APP_ID});
    }
    // The store fetches what a subscription lacks by itself.
    if (!(item_state(user, id) & STATE_INSTALLED) || (item_state(user, id) & STATE_NEEDS_UPDATE))
      start_download(*item);
    return Variant();
  }
  // Does not look at `item`, so a subscription to a deleted item can still be ended. It also drops
  // a running download, but the installed files and their record stay.
  if (op == "unsubscribeItem") {
    const auto at = std::find(user.subscribed.begin(), user.subscribed.end(), id);
    if (at != user.subscribed.end()) {
      user.subscribed.erase(at);
      user.downloads.erase(id);
      push_to_account(me, "user_subscribed_items_list_changed", Array{STAND_IN_APP_ID});
    }
    return Variant();
  }
  // Needs no subscription, and fetches the item again even when the installed copy is current.
  if (op == "downloadItem") {
    if (!item) return false;
    start_download(*item);
    return true;
  }
  if (op == "_test_workshop_stall") {
    if (!item) return false;
    user.stalled.insert(id);
    return true;
  }
  if (op == "_test_workshop_update") {
    if (!item) return false;
    WorkshopItem& changed = workshop_items_[id];
    // The new time is later than the old one even when both fall in the same second or the item
    // file gives a time in the future: with 900 stored and a clock at 900 it becomes 901. Without
    // that, item_state would see no update.
    changed.time_updated = std::max(now(), changed.time_updated + 1);
    return true;
  }
  if (op == "getUserItemVote") {
    // No stored vote makes both flags false, which is how the game tells "not voted" from a vote
    // down.
    const auto v = user.votes.find(id);
    const bool up = v != user.votes.end() && v->second;
    const bool down = v != user.votes.end() && !v->second;
    push_event(client, "get_item_vote_result", Array{item ? RESULT_OK : RESULT_FILE_NOT_FOUND, id, up, down, false});
    return Variant();
  }
  // Returns true for a refused vote as well; the outcome is in the event, which goes to the
  // calling connection only.
  if (op == "setUserItemVote") {
    if (!item || !a[1].is_bool()) {
      push_event(client, "set_user_item_vote", Array{RESULT_FILE_NOT_FOUND, id, a[1].is_bool() && a[1].as_bool()});
      return true;
    }
    WorkshopItem& voted = workshop_items_[id];
    // Takes the account's earlier vote back before counting the new one. With 5 up and 2 down, a
    // change from up to down gives 4 and 3, and a second vote up goes from 5 to 4 and back to 5.
    if (const auto v = user.votes.find(id); v != user.votes.end()) --(v->second ? voted.votes_up : voted.votes_down);
    user.votes[id] = a[1].as_bool();
    ++(a[1].as_bool() ? voted.votes_up : voted.votes_down);
    push_event(client, "set_user_item_vote", Array{RESULT_OK, id, a[1].as_bool()});
    return true;
  }
  // The flag hides the item from workshop_item and from query matches, so a second deletion
  // reports that the file is not found. Subscriptions and installs of other accounts are left
  // alone.
  if (op == "deleteItem") {
    std::int64_t result = RESULT_OK;
    if (!item)
      result = RESULT_FILE_NOT_FOUND;
    else if (item->owner != me)
      result = RESULT_ACCESS_DENIED;
    else
      workshop_items_[id].deleted = true;  // the served folder stays on disk
    push_event(client, "item_deleted", Array{result, id});
    return Variant();
  }

  // Queries.
  const auto new_query = [&](WorkshopQuery q) -> Variant {
    // Handle 0 means failure to the caller. Handles come from a counter that only goes up, so a
    // released one is not given out again.
    if (client.ugc_queries.size() >= MAX_LIVE_QUERIES) return std::int64_t{0};
    const std::int64_t handle = client.next_ugc_query++;
    client.ugc_queries[handle] = std::move(q);
    return handle;
  };
  // The two app ids sit at different places in the two create calls: 2 and 3 for all items, 4 and
  // 5 for one user's. Other operations get true without their arguments being read at those
  // places, which they may not have.
  const bool our_app = [&] {
    return op == "createQueryAllUGCRequest"   ? a[2].is_int() && a[2].as_int() == STAND_IN_APP_ID &&
                                                  a[3].is_int() && a[3].as_int() == STAND_IN_APP_ID
           : op == "createQueryUserUGCRequest" ? a[4].is_int() && a[4].as_int() == STAND_IN_APP_ID &&
                                                     a[5].is_int() && a[5].as_int() == STAND_IN_APP_ID
                                               : true;
  }();
  // Pages count from 1. Page 0 has to be refused because the slice below starts at (page - 1) *
  // UGC_PAGE_SIZE, which would be negative.
  const auto page_of = [](const Variant& v) { return v.is_int() && v.as_int() >= 1 && v.as_int() <= MAX_PAGE; };
  if (op == "createQueryAllUGCRequest") {
    // Accepts any sort of at least 0. One that the send step doesn't know leaves the matches in
    // table order.
    if (!our_app || !a[0].is_int() || a[0].as_int() < 0 || !a[1].is_int() || a[1].as_int() != UGC_MATCHING_ITEMS ||
        !page_of(a[4]))
      return std::int64_t{0};
    WorkshopQuery q;
    q.kind = WorkshopQuery::All;
    q.sort = a[0].as_int();
    q.page = a[4].as_int();
    return new_query(std::move(q));
  }
  if (op == "createQueryUserUGCRequest") {
    if (!our_app || !a[0].is_int() || !a[1].is_int() || !a[2].is_int() || a[2].as_int() != UGC_MATCHING_ITEMS ||
        !a[3].is_int() || !page_of(a[6]))
      return std::int64_t{0};
    WorkshopQuery q;
    q.kind = WorkshopQuery::User;
    q.account = a[0].as_int();
    q.list = a[1].as_int();
    q.sort = a[3].as_int();
    q.page = a[6].as_int();
    return new_query(std::move(q));
  }
  if (op == "createQueryUGCDetailsRequest") {
    if (!a[0].is_array() || a[0].as_array().empty() || a[0].as_array().size() > MAX_QUERY_IDS) return std::int64_t{0};
    WorkshopQuery q;
    q.kind = WorkshopQuery::Details;
    for (const Variant& v : a[0].as_array()) {
      // One entry that is not a whole number refuses the whole request. Ids are not looked up yet,
      // and repeated ones are kept.
      if (!v.is_int()) return std::int64_t{0};
      q.ids.push_back(v.as_int());
    }
    return new_query(std::move(q));
  }
  // Looks only among the calling connection's own queries. From here on, `q` is null for an
  // unknown handle.
  const auto query = client.ugc_queries.find(id);
  WorkshopQuery* q = query == client.ugc_queries.end() ? nullptr : &query->second;
  if (op == "releaseQueryUGCRequest") {
    if (q) client.ugc_queries.erase(query);
    return q != nullptr;
  }
  if (op == "setSearchText") {
    // Filters can be set only until the query is sent, because its rows are fixed then. A second
    // text replaces the first, and a refused one leaves it as it was.
    if (!q || q->sent || !a[1].is_string() || a[1].as_string().size() > MAX_SEARCH_BYTES) return false;
    q->search = a[1].as_string();
    return true;
  }
  if (op == "addRequiredTag") {
    // Tags add up, and an item must carry all of them to match.
    if (!q || q->sent || !a[1].is_string() || a[1].as_string().empty() ||
        a[1].as_string().size() > MAX_ITEM_TAG_BYTES || q->required_tags.size() >= MAX_ITEM_TAGS)
      return false;
    q->required_tags.push_back(a[1].as_string());
    return true;
  }
  if (op == "setReturnOnlyIDs") return q && !q->sent;
  if (op == "sendQueryUGCRequest") {
    // A query runs once; sending it again returns 0, and a new page needs a new query.
    if (!q || q->sent) return std::int64_t{0};
    q->sent = true;
    std::int64_t result = RESULT_OK;
    std::vector<std::int64_t> matching;
    if (q->kind == WorkshopQuery::Details) {
      // An id that is unknown or deleted keeps its place as 0, so row n always belongs to ids[n].
      // Asking for 7, 9, 5 with 9 deleted gives the rows 7, 0, 5, and getQueryUGCResult can still
      // name 9 as the one not found.
      for (std::int64_t wanted : q->ids) matching.push_back(workshop_item(Variant(wanted)) ? wanted : 0);
    } else {
      const std::string search = lower(q->search);
      // The search text may be in the title or the description, in any letter case; tags must
      // match exactly, letter case included. Deleted items are dropped here, so the candidate
      // lists below need not filter them.
      const auto matches = [&](const WorkshopItem& it) {
        if (it.deleted) return false;
        if (!search.empty() && lower(it.title).find(search) == std::string::npos &&
            lower(it.description).find(search) == std::string::npos)
          return false;
        return std::all_of(q->required_tags.begin(), q->required_tags.end(), [&](const std::string& tag) {
          return std::find(it.tags.begin(), it.tags.end(), tag) != it.tags.end();
        });
      };
      std::vector<std::int64_t> candidates;
      if (q->kind == WorkshopQuery::All) {
        for (const auto& [item_id, it] : workshop_items_) candidates.push_back(item_id);
      } else if (q->list == USER_UGC_LIST_PUBLISHED) {
        for (const auto& [item_id, it] : workshop_items_)
          if (it.owner == q->account) candidates.push_back(item_id);
      } else if (q->list == USER_UGC_LIST_SUBSCRIBED) {
        // Another account's subscriptions are its own business.
        if (q->account != me) result = RESULT_ACCESS_DENIED;
        else candidates = user.subscribed;
      }
      // The [] operator adds nothing here: candidates come from the table itself or from
      // subscriptions, which were made only for items in it, and deletion keeps the entry.
      for (std::int64_t c : candidates)
        if (matches(workshop_items_[c])) matching.push_back(c);
      const auto by = [&](auto key) {
        // Sorts from the highest key down. Being stable, it keeps items with equal keys in
        // candidate order, so the pages of separate queries fit together while the data stays the
        // same.
        std::stable_sort(matching.begin(), matching.end(),
                         [&](std::int64_t l, std::int64_t r) { return key(workshop_items_[l]) > key(workshop_items_[r]); });
      };
      if (q->kind == WorkshopQuery::All) {
        // Votes rank by difference: 10 up and 4 down (6) come before 5 up and none down (5). The
        // trend further down adds a tenth of the views in whole numbers, so 3 votes up, 2
        // favourites and 95 views give 3 + 2 + 9 = 14.
        if (q->sort == UGC_QUERY_RANKED_BY_VOTE) by([](const WorkshopItem& it) { return it.votes_up - it.votes_down; });
        else if (q->sort == UGC_QUERY_RANKED_BY_PUBLICATION_DATE) by([](const WorkshopItem& it) { return it.time_created; });
        else if (q->sort == UGC_QUERY_RANKED_BY_TREND)
          by([](const WorkshopItem& it) { return it.votes_up + it.favorites + it.views / 10; });
      } else if (q->sort == USER_UGC_SORT_SUBSCRIPTION_DESC && q->list == USER_UGC_LIST_SUBSCRIBED) {
        // Subscriptions are appended as they are made and the filter keeps their order, so
        // reversing the list puts the newest first.
        std::reverse(matching.begin(), matching.end());
      } else if (q->sort == USER_UGC_SORT_TITLE_ASC) {
        std::stable_sort(matching.begin(), matching.end(), [&](std::int64_t l, std::int64_t r) {
          return lower(workshop_items_[l].title) < lower(workshop_items_[r].title);
        });
      } else if (q->sort == USER_UGC_SORT_LAST_UPDATED_DESC) {
        by([](const WorkshopItem& it) { return it.time_updated; });
      } else if (q->sort == USER_UGC_SORT_CREATION_ASC) {
        // Oldest first, so it can't use `by`, which sorts downwards. The last branch uses it for
        // the opposite order, which also serves any sort value not named above.
        std::stable_sort(matching.begin(), matching.end(), [&](std::int64_t l, std::int64_t r) {
          return workshop_items_[l].time_created < workshop_items_[r].time_created;
        });
      } else {
        by([](const WorkshopItem& it) { return it.time_created; });
      }
    }
    // Taken before the page is cut, because the completion event reports both the rows of this
    // page and the number of all matches.
    const std::int64_t total = static_cast<std::int64_t>(matching.size());
    if (q->kind != WorkshopQuery::Details) {
      // std::min keeps both ends inside the list. Were the page size 50, page 3 of 120 matches
      // would run from 100 to 120, and page 4 would start and end at 120 and be empty, not an
      // error.
      const std::int64_t first = std::min(total, (q->page - 1) * UGC_PAGE_SIZE);
      const std::int64_t last = std::min(total, first + UGC_PAGE_SIZE);
      q->rows.assign(matching.begin() + first, matching.begin() + last);
    } else {
      q->rows = matching;
    }
    if (result != RESULT_OK) q->rows.clear();
    // Carries the handle that the call also returns, so the game can tell which of its queries has
    // finished. A refused query reports no rows and a total of 0.
    push_event(client, "ugc_query_completed",
               Array{id, result, static_cast<std::int64_t>(q->rows.size()), result == RESULT_OK ? total : 0, false});
    return id;
  }
  // Reads of a completed query's rows.
  const std::int64_t index = a.size() > 1 && a[1].is_int() ? a[1].as_int() : -1;
  const WorkshopItem* row = nullptr;
  // Rows exist only after sending, and a missing index has become -1, so reads before that or
  // outside the page find nothing.
  const bool have_row = q && q->sent && index >= 0 && index < static_cast<std::int64_t>(q->rows.size());
  // Rows hold ids only and the item is looked up at each read. Changed votes or times therefore
  // show up in a finished query, and an item deleted since then gives a null row.
  if (have_row) row = workshop_item(Variant(q->rows[static_cast<std::size_t>(index)]));
  if (op == "getQueryUGCResult") {
    // An index without a row gives an empty dictionary, while a row whose item is gone gives a
    // "file not found" record.
    if (!have_row) return Dictionary();
    if (!row)
      return Dictionary{{"result", RESULT_FILE_NOT_FOUND},
                        {"file_id", q->kind == WorkshopQuery::Details ? q->ids[static_cast<std::size_t>(index)] : 0}};
    std::string tags;
    for (const std::string& t : row->tags) tags += (tags.empty() ? "" : ",") + t;
    // The score is the share of votes that are up, so 3 up and 1 down give 0.75. Without votes it
    // is 0.0, which avoids dividing by zero.
    const std::int64_t votes = row->votes_up + row->votes_down;
    return Dictionary{{"result", RESULT_OK},
                      {"file_id", row->id},
                      {"file_type", WORKSHOP_FILE_TYPE_COMMUNITY},
                      {"creator_app_id", STAND_IN_APP_ID},
                      {"consumer_app_id", STAND_IN_APP_ID},
                      {"title", row->title},
                      {"description", row->description},
                      {"steam_id_owner", row->owner},
                      {"time_created", row->time_created},
                      {"time_updated", row->time_updated},
                      {"visibility", 0},
                      {"banned", false},
                      {"accepted_for_use", true},
                      {"tags", tags},
                      {"tags_truncated", false},
                      {"file_size", row->file_size},
                      {"votes_up", row->votes_up},
                      {"votes_down", row->votes_down},
                      {"vote_score", votes == 0 ? 0.0 : static_cast<double>(row->votes_up) / static_cast<double>(votes)}};
  }
  if (op == "getQueryUGCPreviewURL") return row ? row->preview_url : std::string();
  if (op == "getQueryUGCNumTags") return row ? static_cast<std::int64_t>(row->tags.size()) : std::int64_t{0};
  if (op == "getQueryUGCTagDisplayName") {
    if (!row || !a[2].is_int() || a[2].as_int() < 0 || a[2].as_int() >= static_cast<std::int64_t>(row->tags.size()))
      return std::string();
    return row->tags[static_cast<std::size_t>(a[2].as_int())];
  }
  if (op == "getQueryUGCAdditionalPreview") {
    if (!row || !a[2].is_int() || a[2].as_int() < 0 || a[2].as_int() >= MAX_PREVIEW_SLOTS ||
        a[2].as_int() >= static_cast<std::int64_t>(row->previews.size()))
      return Dictionary();
    return Dictionary{{"url", row->previews[static_cast<std::size_t>(a[2].as_int())]},
                      {"original_file_name", ""},
                      {"preview_type", 0}};
  }
  // Subscriptions are counted at the moment of asking, while the other numbers come from the item.
  // A statistic not listed here still gives "ret" true, with the value 0.
  if (op == "getQueryUGCStatistic") {
    if (!row || !a[2].is_int()) return Dictionary();
    std::int64_t value = 0;
    if (a[2].as_int() == ITEM_STATISTIC_NUM_SUBSCRIPTIONS) {
      // Goes through the accounts that have a Workshop record; each adds 0 or 1, as its list holds
      // an id once.
      for (const auto& [account_id, u] : workshop_users_)
        value += std::count(u.subscribed.begin(), u.subscribed.end(), row->id);
    } else if (a[2].as_int() == ITEM_STATISTIC_NUM_FAVORITES) {
      value = row->favorites;
    } else if (a[2].as_int() == ITEM_STATISTIC_NUM_UNIQUE_WEBSITE_VIEWS) {
      value = row->views;
    } else if (a[2].as_int() == ITEM_STATISTIC_NUM_COMMENTS) {
      value = row->comments;
    }
    return Dictionary{{"ret", true}, {"stat_value", value}};
  }
  // Reached only by a name that is in the table but has no branch above; it answers with an empty
  // Variant rather than nullopt.
  return Variant();
}

}  // namespace store

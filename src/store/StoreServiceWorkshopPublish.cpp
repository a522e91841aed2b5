// The stand-in's Workshop publishing, as the store publishes it: createItem answers item_created with a
// new id owned by the caller; startItemUpdate opens a handle on one of the caller's own items; the setters
// fill it; submitItemUpdate copies the content folder's regular files (never through a link, hidden
// entries passed over, within the item limits) and the preview into the item's served folder, appends
// the change note to the item file's "change_notes" and answers item_updated. The item is then served
// like any other, so the queries see what was published.

#include <algorithm>
#include <ctime>

#include <nlohmann/json.hpp>

#include "engine/Files.h"
#include "engine/Log.h"
#include "store/Steam.h"
#include "store/StoreService.h"
#include "store/workshop/Workshop.h"

namespace store {

using engine::Array;
using engine::Variant;
namespace fs = std::filesystem;

namespace {
using P = ParamType;
// The count and byte limits apply to one submission's content; content_files checks them while it
// walks the folder.
constexpr std::size_t MAX_CONTENT_FILES = 1000;
constexpr std::uintmax_t MAX_CONTENT_BYTES = std::uintmax_t{1} << 30;
constexpr std::uintmax_t MAX_PREVIEW_BYTES = 1024 * 1024;
constexpr std::size_t MAX_TAGS = 32;
constexpr std::size_t MAX_TAG_BYTES = 255;
constexpr std::size_t MAX_NOTE_BYTES = 8000;
constexpr std::size_t MAX_PATH_BYTES = 4096;
constexpr std::size_t MAX_OPEN_UPDATES = 64;
// The lowest id createItem hands out; it applies while the items map is empty or holds only
// smaller ids.
constexpr std::int64_t FIRST_PUBLISHED_ID = 3000000;
// The leading dot matters: content_files passes over hidden names and a content replacement leaves
// them in place, so new content neither supplies nor removes the preview.
constexpr const char* PREVIEW_FILE = ".preview";

// The regular files under `folder`, relative to it, or why the folder cannot be content.
std::optional<std::vector<fs::path>> content_files(const fs::path& folder, std::string& why) {
  std::error_code ec;
  // The link test comes before is_directory because is_directory follows links and would accept a
  // link to a folder.
  if (!folder.is_absolute() || fs::is_symlink(folder, ec) || !fs::is_directory(folder, ec)) {
    why = "the content is not an absolute folder";
    return std::nullopt;
  }
  std::vector<fs::path> files;
  std::uintmax_t bytes = 0;
  fs::recursive_directory_iterator it(folder, fs::directory_options::none, ec);
  // Opening and stepping share ec, so a folder that cannot be opened and a walk that fails midway
  // both leave the loop and are reported after it.
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code kind_ec;
    const bool link = it->is_symlink(kind_ec);
    if (name.empty() || name[0] == '.' || link) {
      // Skipping the entry alone would not be enough: for ".git/config" the walk would still enter
      // ".git" and find "config", whose own name is not hidden. Dropping the pending recursion
      // leaves out the whole subtree.
      if (link || it->is_directory(kind_ec)) it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file(kind_ec)) continue;
    bytes += it->file_size(kind_ec);
    // Kept relative so that submitItemUpdate can join the same path to the content folder as
    // source and to the item's folder as target.
    files.push_back(fs::relative(it->path(), folder, kind_ec));
    // Tested inside the walk so a huge tree stops early. Exactly 1000 files pass; the 1001st
    // refuses the whole folder.
    if (files.size() > MAX_CONTENT_FILES || bytes > MAX_CONTENT_BYTES) {
      why = "more than 1000 files or 1 GiB of content";
      return std::nullopt;
    }
  }
  if (ec) {
    why = "the content folder cannot be read";
    return std::nullopt;
  }
  return files;
}
}  // namespace

// Argument and result kinds by method name. The keys also decide which calls workshop_publish_call
// takes, so a method needs both a row here and a branch there. createItem and submitItemUpdate are
// listed as Other because they return a nil value and report through an event.
const std::map<std::string, MethodInfo, std::less<>>& workshop_publish_methods() {
  static const std::map<std::string, MethodInfo, std::less<>> table = {
      {"createItem", {{P::Int, P::Int}, 0, P::Other}},
      {"startItemUpdate", {{P::Int, P::Int}, 0, P::Int}},
      {"setItemTitle", {{P::Int, P::Text}, 0, P::Bool}},
      {"setItemDescription", {{P::Int, P::Text}, 0, P::Bool}},
      {"setItemUpdateLanguage", {{P::Int, P::Text}, 0, P::Bool}},
      {"setItemVisibility", {{P::Int, P::Int}, 0, P::Bool}},
      {"setItemTags", {{P::Int, P::Array}, 0, P::Bool}},
      {"setItemContent", {{P::Int, P::Text}, 0, P::Bool}},
      {"setItemPreview", {{P::Int, P::Text}, 0, P::Bool}},
      {"setItemMetadata", {{P::Int, P::Text}, 0, P::Bool}},
      {"submitItemUpdate", {{P::Int, P::Text}, 0, P::Other}},
  };
  return table;
}

// Returns nothing when the name is not in the table, which differs from a nil Variant: that means
// the call was handled and its outcome was pushed as an event. Setters answer true or false,
// startItemUpdate a handle or 0.
std::optional<Variant> StoreService::workshop_publish_call(Client& client, const std::string& op, const Array& a) {
  if (!workshop_publish_methods().contains(op)) return std::nullopt;
  const std::int64_t me = client.account;
  // A missing argument and one that is not an integer both read as 0.
  const auto int_at = [&](std::size_t i) { return a.size() > i && a[i].is_int() ? a[i].as_int() : 0; };

  if (op == "createItem") {
    if (workshop_items_dir_.empty() || int_at(0) != STAND_IN_APP_ID) {
      push_event(client, "item_created", Array{RESULT_FAIL, std::int64_t{0}, false});
      return Variant();
    }
    std::int64_t id = FIRST_PUBLISHED_ID;
    // The map is ordered by id, so its last key is the highest: after 3000004 comes 3000005, while
    // a highest id of 120 still gives 3000000.
    if (!workshop_items_.empty()) id = std::max(id, workshop_items_.rbegin()->first + 1);
    const fs::path folder = workshop_items_dir_ / std::to_string(id);
    std::error_code ec;
    fs::create_directories(folder, ec);
    const Account* owner = account(me);
    const nlohmann::json meta = {{"owner", owner ? owner->name : std::string()}, {"time_created", std::time(nullptr)}};
    // The item enters the map only after its file is written, so a failed creation never shows up
    // as an item. The file records the owner by name, the map entry by account id.
    if (ec || !engine::write_file_atomic(folder / WORKSHOP_ITEM_FILE, meta.dump())) {
      push_event(client, "item_created", Array{RESULT_FAIL, std::int64_t{0}, false});
      return Variant();
    }
    WorkshopItem item;
    item.id = id;
    item.folder = folder;
    item.owner = me;
    item.time_created = item.time_updated = static_cast<std::int64_t>(std::time(nullptr));
    workshop_items_[id] = std::move(item);
    push_event(client, "item_created", Array{RESULT_OK, id, false});
    return Variant();
  }
  if (op == "startItemUpdate") {
    const WorkshopItem* item = workshop_item(a.size() > 1 ? a[1] : Variant());
    // The limit counts the open handles of all accounts together; submitItemUpdate takes a handle
    // out again.
    if (int_at(0) != STAND_IN_APP_ID || !item || item->owner != me || workshop_updates_.size() >= MAX_OPEN_UPDATES)
      return std::int64_t{0};
    const std::int64_t handle = next_workshop_update_++;
    WorkshopUpdate& u = workshop_updates_[handle];
    u.account = me;
    u.item = item->id;
    return handle;
  }

  const auto found = workshop_updates_.find(int_at(0));
  // A handle opened by another account is treated like an unknown one, so accounts cannot fill or
  // submit each other's updates.
  WorkshopUpdate* update = found != workshop_updates_.end() && found->second.account == me ? &found->second : nullptr;
  // Reads the second argument, measured in bytes. An empty text is a value; only a missing,
  // non-text or overlong argument gives nothing.
  const auto text_at = [&](std::size_t max) -> std::optional<std::string> {
    if (a.size() < 2 || !a[1].is_string() || a[1].as_string().size() > max) return std::nullopt;
    return a[1].as_string();
  };
  if (op == "submitItemUpdate") {
    const auto answer = [&](std::int64_t result) {
      push_event(client, "item_updated", Array{result, false});
      return Variant();
    };
    if (!update) return answer(RESULT_FAIL);
    // Copied before the erase, which leaves `update` dangling. The handle is spent whatever the
    // outcome, so a retry after a failure starts with startItemUpdate again.
    const WorkshopUpdate u = *update;
    workshop_updates_.erase(found);
    const std::optional<std::string> note = text_at(MAX_NOTE_BYTES);
    const auto item_it = workshop_items_.find(u.item);
    // The item is looked up again by id because it can have been deleted since the handle was
    // opened.
    if (!note || item_it == workshop_items_.end() || item_it->second.deleted) return answer(RESULT_FAIL);
    const fs::path folder = item_it->second.folder;
    std::error_code ec;
    std::vector<fs::path> files;
    // Content and preview are both checked before anything in the item's folder changes, so a
    // refusal at this stage leaves the served item as it was.
    if (u.content) {
      std::string why;
      std::optional<std::vector<fs::path>> listed = content_files(*u.content, why);
      if (!listed) {
        engine::log_warning("StoreService", "refused the content of item " + std::to_string(u.item) + ": " + why);
        return answer(RESULT_FILE_NOT_FOUND);
      }
      files = std::move(*listed);
    }
    if (u.preview) {
      const fs::path preview(*u.preview);
      if (!preview.is_absolute() || fs::is_symlink(preview, ec) || !fs::is_regular_file(preview, ec) ||
          fs::file_size(preview, ec) > MAX_PREVIEW_BYTES)
        return answer(RESULT_FILE_NOT_FOUND);
    }
    // The item file as it stands, so the previous notes and counts stay.
    nlohmann::json meta = nlohmann::json::object();
    if (const std::optional<std::string> text = engine::read_file(folder / WORKSHOP_ITEM_FILE, 64 * 1024)) {
      // Parsing without exceptions yields a discarded value for bad JSON; that is not an object,
      // so meta stays empty.
      nlohmann::json old = nlohmann::json::parse(*text, nullptr, false);
      if (old.is_object()) meta = std::move(old);
    }
    if (u.content) {
      // New content replaces the old; the item file and hidden entries stay.
      for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.' || name == WORKSHOP_ITEM_FILE) continue;
        std::error_code rm_ec;
        fs::remove_all(it->path(), rm_ec);
      }
      for (const fs::path& file : files) {
        // A top-level content file with this name would overwrite the item's own record. The
        // comparison covers the whole relative path, so the same name in a subfolder is copied.
        if (file == WORKSHOP_ITEM_FILE) continue;
        std::error_code copy_ec;
        // copy_file does not create folders, so each file's parent is made first. Only files are
        // listed, so empty content folders are not published.
        fs::create_directories((folder / file).parent_path(), copy_ec);
        fs::copy_file(fs::path(*u.content) / file, folder / file, fs::copy_options::overwrite_existing, copy_ec);
        if (copy_ec) return answer(RESULT_FAIL);
      }
    }
    if (u.preview) {
      fs::copy_file(*u.preview, folder / PREVIEW_FILE, fs::copy_options::overwrite_existing, ec);
      if (ec) return answer(RESULT_FAIL);
    }
    // Fields the update did not set keep the value read from the item file.
    if (u.title) meta["title"] = *u.title;
    if (u.description) meta["description"] = *u.description;
    if (u.tags) meta["tags"] = *u.tags;
    meta["visibility"] = u.visibility;
    // Keeps the time strictly rising even when two updates fall in one second or the clock steps
    // back: with 1000 stored and the clock at 1000, it writes 1001.
    meta["time_updated"] = std::max<std::int64_t>(std::time(nullptr), item_it->second.time_updated + 1);
    if (!meta.contains("change_notes") || !meta["change_notes"].is_array()) meta["change_notes"] = nlohmann::json::array();
    meta["change_notes"].push_back(*note);
    if (!engine::write_file_atomic(folder / WORKSHOP_ITEM_FILE, meta.dump())) return answer(RESULT_FAIL);
    std::string why;
    std::optional<WorkshopItem> reread = read_workshop_item(folder, why);
    // The map entry is rebuilt from the file just written, so what is served in memory is what
    // read_workshop_item accepts from disk.
    if (!reread) {
      engine::log_warning("StoreService", "the published item " + std::to_string(u.item) + " is refused: " + why);
      return answer(RESULT_FAIL);
    }
    workshop_items_[u.item] = std::move(*reread);
    return answer(RESULT_OK);
  }

  if (!update) return false;
  if (op == "setItemTitle") {
    const std::optional<std::string> t = text_at(MAX_ITEM_TITLE_BYTES);
    // A refused text leaves the value set earlier in place.
    if (t) update->title = *t;
    return t.has_value();
  }
  if (op == "setItemDescription") {
    const std::optional<std::string> t = text_at(MAX_ITEM_DESCRIPTION_BYTES);
    if (t) update->description = *t;
    return t.has_value();
  }
  if (op == "setItemContent" || op == "setItemPreview") {
    const std::optional<std::string> t = text_at(MAX_PATH_BYTES);
    // Only the form of the path is checked here. Existence, links and sizes are checked at submit,
    // since the files can change until then.
    if (!t || !fs::path(*t).is_absolute()) return false;
    (op == "setItemContent" ? update->content : update->preview) = *t;
    return true;
  }
  if (op == "setItemTags") {
    if (a.size() < 2 || !a[1].is_array() || a[1].as_array().size() > MAX_TAGS) return false;
    // Collected aside first, so one bad tag refuses the list and keeps the earlier tags. An empty
    // list is accepted and clears the item's tags on submit.
    std::vector<std::string> tags;
    for (const Variant& t : a[1].as_array()) {
      if (!t.is_string() || t.as_string().empty() || t.as_string().size() > MAX_TAG_BYTES) return false;
      tags.push_back(t.as_string());
    }
    update->tags = std::move(tags);
    return true;
  }
  if (op == "setItemVisibility") {
    const std::int64_t v = int_at(1);
    if (v < 0 || v > 3) return false;
    update->visibility = v;
    return true;
  }
  // Language and metadata are taken and kept nowhere.
  return text_at(MAX_ITEM_DESCRIPTION_BYTES).has_value();
}

}  // namespace store

/*
 * Finds subscribed mods that are missing, outdated or waiting for a restart on two services, and
 * updates or unsubscribes them on request. check() starts one paged scan per service, where the
 * answer to a page asks for the next; rules then turn items into issue records, kept in issues_
 * under "source:id". Updating or unsubscribing marks a record busy and starts work that ends in a
 * later callback. Callbacks look the record up again by key, because it may have been dropped
 * meanwhile. Listeners get the whole visible list at each emission, not single changes.
 */
#include "repository/health/HealthChecker.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "engine/Json.h"
#include "engine/Log.h"
#include "repository/JsonFields.h"

namespace repository::health {

namespace fs = std::filesystem;
using engine::Array;
using engine::Dictionary;
using engine::Variant;
using mods::repository::InstallStore;
using nlohmann::json;

namespace {

const char* const STEAM_LABEL = "Steam Workshop";
const char* const MODIO_LABEL = "Trovix";
const char* const NO_WORKSHOP = "Steam Workshop is not available.";
const char* const DOWNLOADING = "Downloading in the background...";

// Ids name folders and keys: decimal digits only, else the record is skipped.
std::string id_of(const Variant& value) {
  // A zero or negative integer leaves text empty, so it ends like a malformed id: callers skip an
  // empty result.
  std::string text;
  if (value.is_int() && value.as_int() > 0) text = std::to_string(value.as_int());
  if (value.is_string()) text = value.as_string();
  return InstallStore::valid_id(text) ? text : std::string();
}

std::string id_of(const QJsonValue& value) {
  std::string text;
  if (value.isDouble()) {
    if (const std::optional<std::int64_t> whole = whole_id(value); whole && *whole > 0) text = std::to_string(*whole);
  } else if (value.isString()) {
    text = value.toString().toStdString();
  }
  return InstallStore::valid_id(text) ? text : std::string();
}

// The store's Workshop records are dictionaries; the repository's JSON is read as every reader does.
using repository::text_of;
using repository::whole_of;

// A missing key and a value of another type both read as empty, which lets the title and author
// fallbacks take over.
std::string text_of(const Dictionary& dict, const char* key) {
  const Variant value = dict.get(key, Variant());
  return value.is_string() ? value.as_string() : std::string();
}

std::int64_t whole_of(const Dictionary& dict, const char* key) {
  const Variant value = dict.get(key, Variant());
  return value.is_number() ? value.to_int(0) : 0;
}

json to_json(const QJsonObject& object) {
  // With exceptions off, text that fails to parse gives a discarded json value instead of
  // throwing.
  return json::parse(QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString(), nullptr, false);
}

bool file_exists(const std::string& path) {
  // The error_code overload does not throw: a path that cannot be examined counts as absent.
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

bool folder_exists(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

// Source "steam" and id "42" give the key "steam:42", which the Workshop events rebuild to find
// the record. A "pending" issue starts out resolved, so update_issue() leaves it alone while
// unsubscribe_issue() still accepts it.
Dictionary make_issue(const char* source, const std::string& id, const std::string& title,
                      const std::string& author, const char* state, const char* status, Dictionary meta) {
  const bool steam = std::string(source) == "steam";
  return Dictionary{{"key", std::string(source) + ":" + id},
                    {"source", source},
                    {"source_label", steam ? STEAM_LABEL : MODIO_LABEL},
                    {"id", id},
                    {"title", title},
                    {"author", author},
                    {"state", state},
                    {"status", status},
                    {"busy", false},
                    {"resolved", std::string(state) == "pending"},
                    {"meta", std::move(meta)}};
}

// format must hold exactly one %s, as the code is passed as text. A code of 0 stands for a request
// that was never sent.
std::string http_text(const char* format, int code) {
  char text[96];
  std::snprintf(text, sizeof text, format, std::to_string(code).c_str());
  return text;
}

}  // namespace

template <typename F>
auto HealthChecker::guarded(F fn) {
  // Handlers capture this, so they must not run after the checker is gone. The wrapper holds only
  // a weak_ptr to alive_: once its owner is destroyed, lock() fails and the answer is dropped.
  return [alive = std::weak_ptr<bool>(alive_), fn = std::move(fn)](auto&&... args) {
    if (alive.lock()) fn(std::forward<decltype(args)>(args)...);
  };
}

HealthChecker::HealthChecker(InstallStore store, RepositoryAccess* repository, StoreItems* store_items,
                             WorkshopFactory make_workshop)
    : store_(std::move(store)),
      repository_(repository),
      store_items_(store_items),
      make_workshop_(std::move(make_workshop)) {}

HealthChecker::~HealthChecker() { *alive_ = false; }

// Examples: 1536 gives "1.5 KB" and 5242880 gives "5.0 MB". The unit is chosen before rounding, so
// 1048575 reads "1024.0 KB", and MB is the largest unit: 2 GiB reads "2048.0 MB".
std::string HealthChecker::size_text(std::int64_t bytes) {
  char text[32];
  if (bytes <= 0) return "0 B";
  if (bytes < 1024) return std::to_string(bytes) + " B";
  if (bytes < 1048576) {
    std::snprintf(text, sizeof text, "%.1f KB", static_cast<double>(bytes) / 1024.0);
  } else {
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1048576.0);
  }
  return text;
}

// --- records

Dictionary HealthChecker::visible_issues() const {
  // Dismissed records are left out here, not erased, so work that runs on them can still find
  // them.
  Dictionary visible;
  for (const auto& [key, issue] : issues_) {
    if (!dismissed_.contains(key.as_string())) visible.set(key, issue);
  }
  return visible;
}

void HealthChecker::emit_issues() { issues_changed.emit(visible_issues()); }

// A key is recorded once: an item listed twice (a repeated page entry, an id on both of the
// Workshop's lists) keeps its first record and whatever work runs on it.
void HealthChecker::record(const Dictionary& issue) {
  const std::string key = text_of(issue, "key");
  if (!issues_.has(key)) issues_.set(key, issue);
}

// The pointer leads into issues_ itself. Handlers of an emission may change that dictionary, so
// look the record up again after emit_issues() instead of keeping the pointer.
Dictionary* HealthChecker::find_issue(const std::string& key) {
  Variant* issue = issues_.find(key);
  return issue && issue->is_dictionary() ? &issue->as_dictionary() : nullptr;
}

// Ends work without resolving the issue: with busy cleared, the player can try again. A record
// that is already gone is ignored.
void HealthChecker::end_issue(const std::string& key, const std::string& status) {
  Dictionary* issue = find_issue(key);
  if (!issue) return;
  issue->set("busy", false);
  issue->set("status", status);
  emit_issues();
}

void HealthChecker::drop_issue(const std::string& key) {
  // Emits only if something was erased, so a second drop of the same key, as when on_removed()
  // follows an unsubscribe, stays silent.
  if (issues_.erase(key)) emit_issues();
}

void HealthChecker::dismiss_keys(const std::vector<std::string>& keys) {
  // Nothing is emitted here; the keys are missing from the next list that goes out.
  for (const std::string& key : keys) dismissed_.insert(key);
}

// --- check

void HealthChecker::check() {
  // The scans start once. A later call only sends the current records again.
  if (checked_) {
    emit_issues();
    return;
  }
  checked_ = true;
  // Workshop side.
  if (ensure_workshop()) {
    // Set before the request, because on_browse_loaded() ignores answers while this flag is false.
    steam_scanning_ = true;
    received_.clear();
    steam_offset_ = 0;
    steam_total_ = 0;
    steam_pages_ = 0;
    request_steam_page();
  } else {
    // Without a Workshop client no Workshop item is checked, not even those recorded in the
    // install store.
    emit_issues();
  }
  // Repository side.
  if (!repository_ || !repository_->is_configured() || !repository_->is_logged_in()) {
    emit_issues();
    return;
  }
  modio_scanning_ = true;
  modio_offset_ = 0;
  modio_total_ = 0;
  modio_pages_ = 0;
  subscribed_.clear();
  request_modio_page();
}

// Creates the client at first need, since the factory wires its events to this checker. If the
// factory returns null, workshop_ stays empty and the next call tries again.
bool HealthChecker::ensure_workshop() {
  if (workshop_) return true;
  if (!make_workshop_) return false;
  workshop_ = make_workshop_(*this);
  if (workshop_) workshop_->refresh_subscriptions();
  return workshop_ != nullptr;
}

// --- Workshop scan

void HealthChecker::request_steam_page() { workshop_->request_subscribed_page(steam_offset_, STEAM_TOKEN); }

void HealthChecker::on_browse_loaded(std::int64_t token, const Array& items, std::int64_t total) {
  // The client's other pages (and late answers after the scan ended) are not the scan's.
  if (token != STEAM_TOKEN || !steam_scanning_) return;
  steam_total_ = total;
  std::size_t fresh = 0;
  for (const Variant& item : items) {
    if (!item.is_dictionary()) continue;
    const std::string id = id_of(item.as_dictionary().get("id", Variant()));
    if (id.empty()) continue;
    // Counts ids not met before in this scan. A page that adds none is how scan_ends() notices a
    // repeated page.
    if (!received_.has(id)) ++fresh;
    received_.set(id, item);
  }
  // The offset moves by the page size, not by the items received. With pages of 50 and a total of
  // 120, offsets 50 and 100 ask for another page and 150 ends the scan. scan_ends() is asked only
  // while more items are claimed, so a scan that reaches the total logs no warning.
  steam_offset_ += STEAM_PAGE_SIZE;
  if (steam_offset_ < steam_total_ && !scan_ends("Workshop", ++steam_pages_, items.size(), fresh)) {
    request_steam_page();
  } else {
    finish_steam_scan();
  }
}

// A service that claims more than it sends (an empty page, the same page again, a total past any real
// list) would be asked for pages for ever: the scan ends there, and says why.
bool HealthChecker::scan_ends(const char* side, std::int64_t pages_read, std::size_t items, std::size_t fresh) {
  // The empty page is tested first because it has no fresh items either and would otherwise be
  // logged as a repeated one.
  const char* why = items == 0   ? "an empty page"
                    : fresh == 0 ? "a page of items already read"
                    : pages_read >= MAX_SCAN_PAGES
                        ? "the most pages a scan reads"
                        : nullptr;
  if (!why) return false;
  engine::log_warning("", std::string(side) + " subscription check stopped after " + std::to_string(pages_read) +
                              " page(s): " + why + ".");
  return true;
}

void HealthChecker::on_browse_failed(std::int64_t token, const std::string& message) {
  if (token != STEAM_TOKEN || !steam_scanning_) return;
  engine::log_warning("", "Workshop subscription check failed: " + message);
  // A failed page does not cancel the check: the ids come from the store's list and the install
  // records, and items from pages already read still supply their details.
  finish_steam_scan();
}

// Checks the union of the ids the store lists as subscribed and those in the install store's db.
// The pages only add names, authors, previews and update times; an item found on a page but on
// neither list gets no record.
void HealthChecker::finish_steam_scan() {
  steam_scanning_ = false;
  std::set<std::string> ids;
  if (store_items_) {
    for (const std::string& id : store_items_->subscribed_items())
      if (InstallStore::valid_id(id)) ids.insert(id);
  }
  const json db = store_.load_db();
  for (const auto& [id, entry] : db.items())
    if (InstallStore::valid_id(id)) ids.insert(id);
  // std::set orders as text: "10" before "9".
  for (const std::string& id : ids) {
    const auto it = db.find(id);
    // An id with no usable db entry gets an empty object, which sends steam_rule() to the store's
    // state bits.
    const json entry = it != db.end() && it->is_object() ? *it : json::object();
    const Variant item = received_.get(id, Variant());
    steam_rule(id, entry, item.is_dictionary() ? item.as_dictionary() : Dictionary());
  }
  emit_issues();
}

// Records at most one issue for an item. Title and author come from the install record first, then
// from the Workshop page, then from a fixed text: id 42 with no name anywhere becomes "Workshop
// item 42".
void HealthChecker::steam_rule(const std::string& id, const json& entry, const Dictionary& item) {
  if (text_of(entry, "state") == "pending") return;
  std::string title = text_of(entry, "title");
  if (title.empty()) title = text_of(item, "name");
  if (title.empty()) title = "Workshop item " + id;
  std::string author = text_of(entry, "author");
  if (author.empty()) author = text_of(item, "workshop_author");
  if (author.empty()) author = "Steam user";

  // update_issue() later hands this dictionary to the Workshop client's install().
  Dictionary meta{{"title", title}, {"author", author}};
  const Variant logo = item.get("logo", Variant());
  std::string preview;
  if (logo.is_dictionary()) {
    preview = text_of(logo.as_dictionary(), "thumb_320x180");
    if (preview.empty()) preview = text_of(logo.as_dictionary(), "original");
  }
  meta.set("preview_url", preview);
  const std::int64_t updated = whole_of(item, "workshop_time_updated");
  if (updated > 0) meta.set("time_updated", updated);

  const auto issue = [&](const char* state, const char* status) {
    record(make_issue("steam", id, title, author, state, status, meta));
  };

  // Entries the install store copied into the game's folders are checked by their copies.
  std::vector<std::string> copies;
  // Tells an entry with a non-empty list from one with none. A list that holds no strings sets
  // lists but leaves copies empty, and that counts as missing files below.
  bool lists = false;
  for (const char* kind : {"mods", "styles"}) {
    const auto it = entry.find(kind);
    if (it == entry.end() || !it->is_array() || it->empty()) continue;
    lists = true;
    for (const json& path : *it)
      if (path.is_string()) copies.push_back(path.get<std::string>());
  }
  // One missing copy is enough to report the whole item. The return applies to intact copies as
  // well, so the store's state bits are not consulted for such entries.
  if (!entry.empty() && text_of(entry, "source") != "steam" && lists) {
    const bool gone = copies.empty() || std::any_of(copies.begin(), copies.end(),
                                                    [](const std::string& p) { return !file_exists(p); });
    if (gone) {
      issue("missing", "The installed files are missing");
    } else if (updated > whole_of(entry, "time_updated")) {
      issue("update", "An update is available");
    }
    return;
  }
  // The order of the tests decides the wording: an item that is subscribed, needs an update and is
  // not installed reads as "update", not "missing". Without store_items_ the state is 0, and the
  // item reads as not subscribed.
  const std::int64_t state = store_items_ ? store_items_->item_state(id) : 0;
  if (!(state & STEAM_STATE_SUBSCRIBED)) {
    issue("missing", "Not subscribed");
  } else if (state & STEAM_STATE_NEEDS_UPDATE) {
    issue("update", "Steam needs to update it");
  } else if (!(state & STEAM_STATE_INSTALLED)) {
    issue("missing", "Not downloaded");
  } else if (const std::string folder = store_items_ ? store_items_->install_folder(id) : std::string();
             !folder.empty() && !folder_exists(folder)) {
    // The store says installed, yet the copy it loads from is gone.
    issue("missing", "The installed files are missing");
  }
}

// --- repository scan

void HealthChecker::request_modio_page() {
  repository_->request_subscribed(
      modio_offset_, MODIO_PAGE_SIZE,
      guarded([this](const QJsonValue& parsed, int code) { on_modio_page(parsed, code); }));
}

void HealthChecker::on_modio_page(const QJsonValue& parsed, int /*code*/) {
  if (!modio_scanning_) return;
  // An answer without a "data" array counts as a failed page: the scan ends, the issues found so
  // far stay, and reconcile() is not run.
  const QJsonValue data = parsed.isObject() ? parsed.toObject().value("data") : QJsonValue();
  const bool good = data.isArray();
  std::size_t fresh = 0;
  if (good) {
    const json pending = store_.modio_pending();
    for (const QJsonValue& element : data.toArray()) {
      if (!element.isObject()) continue;
      const std::string id = id_of(element.toObject().value("id"));
      // The set serves twice: insert() tells whether the id is new to this scan, and reconcile()
      // later compares the whole set with the installs.
      if (!id.empty() && subscribed_.insert(id).second) ++fresh;
      // Rules run as each page arrives, unlike the Workshop side, which waits for its last page.
      // The records go out with the emission at the end of the scan.
      modio_rule(element.toObject(), pending);
    }
    modio_total_ = count_of(parsed.toObject().value("result_total"));
  }
  modio_offset_ += MODIO_PAGE_SIZE;
  bool cut_short = false;
  if (good && modio_offset_ < modio_total_) {
    cut_short = scan_ends("Trovix", ++modio_pages_, static_cast<std::size_t>(data.toArray().size()), fresh);
    if (!cut_short) {
      request_modio_page();
      return;
    }
  }
  modio_scanning_ = false;
  if (good && !cut_short) reconcile();
  emit_issues();
}

void HealthChecker::modio_rule(const QJsonObject& mod, const json& pending) {
  const std::string id = id_of(mod.value("id"));
  if (id.empty()) return;
  std::string title = text_of(mod.value("name")).toStdString();
  if (title.empty()) title = "Trovix mod " + id;
  const QJsonValue by = mod.value("submitted_by");
  std::string author = by.isObject() ? text_of(by.toObject().value("display_name")).toStdString() : std::string();
  if (author.empty()) author = "Trovix user";
  const Dictionary meta{{"name", title}, {"profile_url", text_of(mod.value("profile_url")).toStdString()}};
  const auto issue = [&](const char* state, const char* status) {
    record(make_issue("modio", id, title, author, state, status, meta));
  };

  // Tested before the installed file, because a newer download may be waiting beside an old
  // install, which would otherwise be reported as outdated again.
  if (pending.is_object() && pending.contains(id)) {
    issue("pending", "Downloaded. Restart the game to install it.");
    return;
  }
  const json installed = store_.installed();
  const auto it = installed.find(id);
  if (it == installed.end() || !it->is_object()) {
    issue("missing", "Not downloaded");
    return;
  }
  if (!file_exists(text_of(*it, "path"))) {
    issue("missing", "The installed file is missing");
    return;
  }
  const QJsonValue modfile = mod.value("modfile");
  // 0 means the service named no usable file, and then no update is reported.
  const std::int64_t newest = modfile.isObject() ? whole_id(modfile.toObject().value("id")).value_or(0) : 0;
  // Any difference counts, not just a higher id: with file 310 installed and 305 named by the
  // service, this reports an update.
  if (newest > 0 && newest != whole_of(*it, "file_id")) issue("update", "An update is available");
}

// Only a scan that read every subscription the service counts may remove anything, and only what the
// signed-in player downloaded: an empty answer, a short result_total or a repeated page keeps every
// install, and a record of another account (or of nobody known) is never touched.
void HealthChecker::reconcile() {
  const std::int64_t user = repository_->user_id();
  // If the service counts 3 subscriptions but only 2 distinct ids were read, nothing is removed.
  if (user <= 0 || modio_total_ <= 0 || static_cast<std::int64_t>(subscribed_.size()) != modio_total_) return;
  // The loop walks a local copy, so queue_uninstall() may change the store's own records
  // meanwhile.
  const json installed = store_.installed();
  for (const auto& [id, record] : installed.items()) {
    if (subscribed_.contains(id) || !record.is_object() || whole_of(record, "user_id") != user) continue;
    engine::log_info("Trovix", "removing unsubscribed mod " + id);
    store_.queue_uninstall(id);
  }
  // Downloads still waiting for a restart are discarded as well, under the same test of id and
  // owner.
  const json pending = store_.modio_pending();
  for (const auto& [id, record] : pending.items()) {
    if (subscribed_.contains(id) || !record.is_object() || whole_of(record, "user_id") != user) continue;
    store_.modio_discard(id);
  }
}

// --- update

void HealthChecker::update_issue(const std::string& key) {
  Dictionary* issue = find_issue(key);
  // Busy keeps a second job from starting on the same record; resolved means the download is
  // already in place and waits for a restart.
  if (!issue || issue->get("busy", false).to_bool(false) || issue->get("resolved", false).to_bool(false))
    return;
  const std::string id = text_of(*issue, "id");
  const bool steam = text_of(*issue, "source") == "steam";
  // Set before the emission, so a handler that calls back in at once finds the record busy.
  issue->set("busy", true);
  emit_issues();
  if (steam) {
    if (!ensure_workshop()) {
      end_issue(key, NO_WORKSHOP);
      return;
    }
    // A handler of the emission may have changed the list.
    if (!(issue = find_issue(key))) return;
    issue->set("status", "Starting download...");
    const Variant meta = issue->get("meta", Dictionary());
    emit_issues();
    // The record stays busy after this call. on_install_finished() or on_install_failed() clears
    // it when the client reports back.
    workshop_->install(id, meta.is_dictionary() ? meta.as_dictionary() : Dictionary());
    return;
  }
  update_modio(key, id);
}

// Shows the first status of a repository job and tells whether the job may go on. It returns false
// if the record is gone, or if there is no repository, in which case the record ends with the
// failure text and code 0.
bool HealthChecker::start_modio_step(const std::string& key, const char* status, const char* failure) {
  Dictionary* issue = find_issue(key);
  if (!issue) return false;
  issue->set("status", status);
  emit_issues();
  if (repository_) return true;
  end_issue(key, http_text(failure, 0));
  return false;
}

void HealthChecker::update_modio(const std::string& key, const std::string& id) {
  if (!start_modio_step(key, "Looking up the latest file...", "Couldn't get the Trovix file list (HTTP %s)."))
    return;
  repository_->request_mod_files(
      std::stoll(id), guarded([this, key, id](const QJsonValue& parsed, int code) {
        // The record may have been dropped while the request ran; the answer then has nothing to
        // update.
        if (!find_issue(key)) return;
        if (!parsed.isObject() || !parsed.toObject().contains("data")) {
          end_issue(key, http_text("Couldn't get the Trovix file list (HTTP %s).", code));
          return;
        }
        const QJsonValue data = parsed.toObject().value("data");
        const QJsonObject* newest = nullptr;
        QJsonArray files = data.toArray();
        // newest points into this vector, so the vector is filled completely before the search;
        // growing it later could move the elements.
        std::vector<QJsonObject> objects;
        for (const QJsonValue& file : files)
          if (file.isObject()) objects.push_back(file.toObject());
        // The comparison is strict, so the first of equal dates wins: with dates 100, 300 and 300
        // the second file is chosen.
        for (const QJsonObject& file : objects)
          if (!newest || count_of(file.value("date_added")) > count_of(newest->value("date_added"))) newest = &file;
        if (!data.isArray() || !newest) {
          end_issue(key, "This Trovix mod has no downloadable file.");
          return;
        }
        fetch_modio_file(key, id, *newest);
      }));
}

// Uses the link in the file record if there is one and asks the service for it otherwise. file
// refers to an element of the caller's local list, so the callback captures a copy.
void HealthChecker::fetch_modio_file(const std::string& key, const std::string& id, const QJsonObject& file) {
  const QJsonValue download = file.value("download");
  const QString url = download.isObject() ? text_of(download.toObject().value("binary_url")) : QString();
  if (!url.isEmpty()) {
    download_modio_file(key, id, file, url);
    return;
  }
  repository_->request_modfile_download_url(
      std::stoll(id), whole_id(file.value("id")).value_or(0),
      guarded([this, key, id, file](const QJsonValue& parsed, int code) {
        if (!find_issue(key)) return;
        const QJsonValue link = parsed.isObject() ? parsed.toObject().value("download") : QJsonValue();
        if (!link.isObject()) {
          end_issue(key, http_text("Couldn't get the Trovix download link (HTTP %s).", code));
          return;
        }
        // An empty link is not tested here, as download_modio_file() ends the issue for it.
        download_modio_file(key, id, file, text_of(link.toObject().value("binary_url")));
      }));
}

void HealthChecker::download_modio_file(const std::string& key, const std::string& id,
                                        const QJsonObject& file, const QString& url) {
  if (url.isEmpty()) {
    end_issue(key, "Couldn't get the Trovix download link.");
    return;
  }
  // The same record gives the download path now and goes to the install store for the check once
  // the file has arrived.
  const json record = to_json(file);
  const std::optional<fs::path> dest = store_.modio_download_path(id, record);
  if (!dest) {
    end_issue(key, "Download failed: the mod's id is not usable.");
    return;
  }
  if (Dictionary* issue = find_issue(key)) issue->set("status", DOWNLOADING);
  emit_issues();
  repository_->download(
      url, *dest, count_of(file.value("filesize")),
      guarded([this, key, id, record, dest](bool ok, const QString& message) {
        if (!ok) {
          end_issue(key, "Download failed: " + message.toStdString());
          return;
        }
        Dictionary* issue = find_issue(key);
        // The issue was dropped during the download, so the result is discarded instead of being
        // recorded for installation.
        if (!issue) {
          store_.modio_discard(id);
          return;
        }
        Variant& meta = (*issue)["meta"];
        if (!meta.is_dictionary()) meta = Dictionary();
        // Notes whose download this is. reconcile() removes only records whose "user_id" is that
        // of the signed-in player.
        meta.as_dictionary().set("user_id", repository_->user_id());
        // The install store checks the file against the service's MD5; a mismatch is a failure, never
        // "queued".
        if (!store_.modio_record_pending(id, json::parse(engine::to_json_text(meta)), *dest, record)) {
          end_issue(key, "Download failed: the file does not match the Trovix checksum.");
          return;
        }
        issue->set("busy", false);
        // Blocks another update of this record, while unsubscribing stays possible.
        issue->set("resolved", true);
        issue->set("status", "Downloaded. Queued for the next launch.");
        emit_issues();
      }));
}

// --- unsubscribe

void HealthChecker::unsubscribe_issue(const std::string& key) {
  Dictionary* issue = find_issue(key);
  // Resolved is not tested here, so a mod whose download already waits for a restart can still be
  // unsubscribed.
  if (!issue || issue->get("busy", false).to_bool(false)) return;
  const std::string id = text_of(*issue, "id");
  const bool steam = text_of(*issue, "source") == "steam";
  issue->set("busy", true);
  emit_issues();
  if (steam) {
    if (!ensure_workshop()) {
      end_issue(key, NO_WORKSHOP);
      return;
    }
    workshop_->uninstall(id);
    // Dropped at once, without waiting for the client's removed event; if that comes later, it
    // finds no record and does nothing.
    drop_issue(key);
    return;
  }
  unsubscribe_modio(key, id);
}

void HealthChecker::unsubscribe_modio(const std::string& key, const std::string& id) {
  if (!start_modio_step(key, "Unsubscribing...", "Couldn't unsubscribe (HTTP %s).")) return;
  repository_->set_subscription(std::stoll(id), false, guarded([this, key, id](const QJsonValue&, int code) {
                                  // Any other code keeps the record and the local files: a 404
                                  // ends with "Couldn't unsubscribe (HTTP 404)." and the player
                                  // may try again.
                                  if (code != 200 && code != 201 && code != 204) {
                                    end_issue(key, http_text("Couldn't unsubscribe (HTTP %s).", code));
                                    return;
                                  }
                                  // Local changes wait until the service has confirmed. Both calls
                                  // are made because a mod can have an installed file and a newer
                                  // download waiting at once.
                                  store_.queue_uninstall(id);
                                  store_.modio_discard(id);
                                  drop_issue(key);
                                }));
}

// --- Workshop client events

void HealthChecker::on_install_started(const std::string& item_id, const std::string& /*title*/) {
  // The client also reports items that have no issue here; those events are ignored.
  Dictionary* issue = find_issue("steam:" + item_id);
  if (!issue) return;
  issue->set("status", DOWNLOADING);
  emit_issues();
}

void HealthChecker::on_install_progress(const std::string& item_id, std::int64_t downloaded,
                                        std::int64_t total) {
  Dictionary* issue = find_issue("steam:" + item_id);
  if (!issue) return;
  // With 1536 of 5242880 bytes this reads "1.5 KB / 5.0 MB". A total of zero or less is treated as
  // unknown and shows the general text.
  issue->set("status",
             total <= 0 ? std::string(DOWNLOADING) : size_text(downloaded) + " / " + size_text(total));
  emit_issues();
}

void HealthChecker::on_install_finished(const std::string& item_id, const Dictionary& /*entry*/) {
  Dictionary* issue = find_issue("steam:" + item_id);
  if (!issue) return;
  issue->set("busy", false);
  // The record stays in the list to show the restart notice, but update_issue() no longer acts on
  // it.
  issue->set("resolved", true);
  issue->set("status", "Downloaded. Restart the game to load it.");
  emit_issues();
}

void HealthChecker::on_install_failed(const std::string& item_id, const std::string& message) {
  // The client's message becomes the status, and the issue stays unresolved, so the update can be
  // started again.
  end_issue("steam:" + item_id, message);
}

void HealthChecker::on_removed(const std::string& item_id) { drop_issue("steam:" + item_id); }

}  // namespace repository::health

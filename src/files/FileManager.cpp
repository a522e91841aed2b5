/*
 * Manages the player's files: the folders of each category, deletions put off to the next start,
 * directory scans, sorting for display, and named lists kept as JSON. The category map decides
 * what may be deleted, as a path must lie below a registered folder both when it is queued and
 * when it is removed. The constructor therefore registers the categories first, then works through
 * the queue and clears stale temporary files. List names pass through _safe_name and the resulting
 * path is checked against its folder in canonical form before a file is read, written or removed.
 * Failures are reported by a log warning, a status message or an empty result.
 */
#include "files/FileManager.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <array>
#include <chrono>
#include <system_error>

#include "engine/Files.h"
#include "engine/Json.h"
#include "engine/Log.h"

namespace files {

namespace fs = std::filesystem;

namespace {

// Device names that Windows does not accept as file names. They are in lower case because
// _safe_name lowers the name before looking here.
constexpr std::array<std::string_view, 22> RESERVED_NAMES = {
    "con",  "prn",  "aux",  "nul",  "com1", "com2", "com3", "com4", "com5", "com6", "com7",
    "com8", "com9", "lpt1", "lpt2", "lpt3", "lpt4", "lpt5", "lpt6", "lpt7", "lpt8", "lpt9"};

// Counts the space and all control characters. The cast matters: where char is signed, the bytes
// of a non-ASCII character are negative and would pass as spaces.
bool is_space(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string strip(std::string s) {
  std::size_t a = 0;
  while (a < s.size() && is_space(s[a])) ++a;
  // Stopping at a makes a text of nothing but spaces come out empty.
  std::size_t b = s.size();
  while (b > a && is_space(s[b - 1])) --b;
  return s.substr(a, b - a);
}

// Changes ASCII letters only, whatever the locale, and leaves the bytes of other UTF-8 characters
// alone.
std::string lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// Keeps the first `count` UTF-8 characters.
std::string cut_characters(const std::string& s, std::size_t count) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character, the others start one. The cut falls on the
    // start of the first character too many, so none is split: "aéb" cut to 2 stops at byte 3 and
    // keeps "aé".
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (chars == count) return s.substr(0, i);
      ++chars;
    }
  }
  return s;
}

// The path as it really is on disk: absolute, symbolic links of the existing part resolved, "." and
// ".." folded. Empty when the file system cannot say.
fs::path canonical_form(const fs::path& p) {
  std::error_code ec;
  fs::path absolute = fs::absolute(p, ec);
  if (ec) return {};
  // The weak form accepts a path whose last parts do not exist yet, which lets a list be checked
  // before it is first saved.
  fs::path canonical = fs::weakly_canonical(absolute, ec);
  if (ec) return {};
  // A trailing separator leaves an empty last element; drop it so "mods/" equals "mods".
  if (!canonical.has_filename() && canonical.has_parent_path() && canonical != canonical.root_path())
    canonical = canonical.parent_path();
  return canonical;
}

// Whether `path` is `base` (inside allowed) or below it, both already canonical.
bool canonical_within(const fs::path& base, const fs::path& path, bool allow_equal) {
  // An empty path means canonical_form failed, and an unknown location counts as outside.
  if (base.empty() || path.empty()) return false;
  auto b = base.begin();
  auto p = path.begin();
  // Goes element by element, not by characters, so "/data/mods2/a" is not taken to be inside
  // "/data/mods".
  for (; b != base.end(); ++b, ++p) {
    if (p == path.end() || *b != *p) return false;
  }
  // The base is used up here. Anything left of the path lies below it; nothing left means the two
  // are equal.
  return p != path.end() || allow_equal;
}

void warn(const std::string& text) { engine::log_warning("FileManager", text); }

}  // namespace

FileManager::FileManager(fs::path user_dir, fs::path mods_dir) : user_dir_(std::move(user_dir)) {
  register_category("custom", user_dir_ / "custom", {".style"});
  register_category("replay", user_dir_ / "replay", {".replay"});
  register_category("mods", mods_dir, {".zip"});
  // Must come after the registrations: _is_managed_path looks through the categories, and with
  // none registered it would refuse each queued path while the queue file was still removed.
  _process_pending_deletions();
  _clear_leftover_temp_files();
}

// Removes temporary files left in the category folders themselves, not in subfolders. Files
// bearing this process's own number go as well, so this belongs at start-up, before this process
// writes there.
void FileManager::_clear_leftover_temp_files() {
  const long own = static_cast<long>(::getpid());
  for (const auto& [name, category] : _category_dirs) {
    std::error_code ec;
    fs::directory_iterator it(category.dir, ec);
    // A category folder that does not exist yet is normal and is passed over.
    if (ec) continue;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      if (ec) break;
      const long owner = engine::temp_file_owner(it->path().filename().string());
      std::error_code type_ec;
      // Zero and negative numbers must stop here, since kill takes them to mean groups of
      // processes. Signal 0 below sends nothing and only asks whether the process exists; EPERM
      // means it does, under another user. The link test is separate because is_regular_file
      // follows links.
      if (owner <= 0 || !it->is_regular_file(type_ec) || it->is_symlink(type_ec)) continue;
      // A game still running with the same folder may be writing it.
      if (owner != own && (::kill(static_cast<pid_t>(owner), 0) == 0 || errno == EPERM)) continue;
      std::error_code remove_ec;
      if (fs::remove(it->path(), remove_ec)) engine::log_info("FileManager", "removed leftover " + it->path().string());
    }
  }
}

// Status messages go to whoever listens to the signal, and quiet_ holds them back; warn writes to
// the log regardless.
void FileManager::say(const std::string& text) {
  if (!quiet_) status_message.emit(text);
}

// --- categories

void FileManager::register_category(const std::string& category, const fs::path& dir_path,
                                    std::vector<std::string> extensions) {
  // Registering a known name again moves its folder. An empty extension list then leaves the
  // earlier extensions in place.
  Category& entry = _category_dirs[category];
  entry.dir = dir_path;
  if (!extensions.empty()) entry.extensions = std::move(extensions);
}

// Leaves the files alone, but paths in that folder are no longer managed unless another category
// covers them, so they can't be queued or deleted.
void FileManager::unregister_category(const std::string& category) { _category_dirs.erase(category); }

fs::path FileManager::get_category_dir(const std::string& category) const {
  const auto it = _category_dirs.find(category);
  // An unknown category gives an empty path, which _path_within treats as containing nothing.
  return it == _category_dirs.end() ? fs::path{} : it->second.dir;
}

std::vector<std::string> FileManager::category_extensions(const std::string& category) const {
  const auto it = _category_dirs.find(category);
  return it == _category_dirs.end() ? std::vector<std::string>{} : it->second.extensions;
}

// --- names and paths

std::string FileManager::_safe_name(std::string_view raw, std::string_view fallback) {
  // Slashes and backslashes become "_" with the other characters no file name may hold.
  const std::string name = strip(std::string(raw));
  // Cleans in a fixed order: replace characters, trim the ends, cut the length, then test what is
  // left. For example "  ..a/b. " becomes "..a/b.", then "..a_b.", then "a_b".
  std::string kept;
  kept.reserve(name.size());
  for (char c : name) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 32 || code == 127) continue;
    kept.push_back(INVALID_NAME_CHARS.find(c) == std::string_view::npos ? c : '_');
  }
  // Leading dots would hide the file, and both the directory scan and load_all_lists skip such
  // names.
  std::size_t lead = 0;
  while (lead < kept.size() && kept[lead] == '.') ++lead;
  kept.erase(0, lead);
  while (!kept.empty() && (kept.back() == '.' || kept.back() == ' ')) kept.pop_back();
  // Cut by characters, then by bytes at a character boundary, so a list's or a pack's file of the name
  // is still a name the file system takes.
  kept = engine::cut_utf8_bytes(cut_characters(strip(kept), MAX_NAME_LENGTH), MAX_NAME_BYTES);
  if (kept.empty() || kept == "." || kept == "..") return std::string(fallback);
  // Only the part before the last dot is compared, so "CON.txt" gives "con" and is refused, while
  // "console" is kept.
  const std::size_t dot = kept.rfind('.');
  const std::string base = lower(dot == std::string::npos ? kept : kept.substr(0, dot));
  if (std::find(RESERVED_NAMES.begin(), RESERVED_NAMES.end(), base) != RESERVED_NAMES.end())
    return std::string(fallback);
  return kept;
}

// Here the base folder itself counts as within, unlike in _is_managed_path.
bool FileManager::_path_within(const fs::path& base_dir, const fs::path& path) {
  if (base_dir.empty() || path.empty()) return false;
  return canonical_within(canonical_form(base_dir), canonical_form(path), true);
}

// True only for paths strictly below a category folder, so the folder itself can never be queued
// for deletion. Links are resolved first: a link inside a category that leads elsewhere is judged
// by its target.
bool FileManager::_is_managed_path(const fs::path& path) const {
  if (path.empty()) return false;
  const fs::path target = canonical_form(path);
  for (const auto& [name, category] : _category_dirs) {
    if (category.dir.empty()) continue;
    if (canonical_within(canonical_form(category.dir), target, false)) return true;
  }
  return false;
}

// Lists one level of a folder, in whatever order the file system gives. A folder that cannot be
// opened yields an empty list, and an error on the way ends the scan with what was found so far.
std::vector<std::string> FileManager::scan_directory_for_files(const fs::path& directory,
                                                               const std::vector<std::string>& extensions,
                                                               bool all_files, bool full_path) {
  std::vector<std::string> found;
  std::error_code ec;
  fs::directory_iterator it(directory, ec);
  if (ec) return found;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    std::error_code type_ec;
    if (it->is_directory(type_ec)) continue;
    // Extensions are compared in lower case with the dot, so "A.ZIP" matches ".zip" and the
    // entries passed in must be lower case. A file without an extension is looked up as ".".
    const std::string ext =
        "." + lower(it->path().has_extension() ? it->path().extension().string().substr(1) : "");
    if (!all_files && std::find(extensions.begin(), extensions.end(), ext) == extensions.end()) continue;
    found.push_back(full_path ? (directory / name).string() : name);
  }
  return found;
}

// Empty and malformed text both give nil, the same as a JSON null, so callers test for the type
// they need.
engine::Variant FileManager::_try_parse_json(std::string_view text) {
  if (text.empty()) return {};
  engine::JsonResult parsed = engine::parse_json(text);
  return parsed ? *parsed : engine::Variant{};
}

// --- deferred deletion

fs::path FileManager::pending_delete_path() const { return user_dir_ / "lists" / "files_to_delete.qvrlist"; }

// Adds paths to the queue on disk, which the next start works through. Returns how many were newly
// added; a failed write returns 0, since nothing new was stored.
int FileManager::mark_for_deletion(const std::vector<std::string>& paths) {
  if (paths.empty()) return 0;
  const fs::path dir = user_dir_ / "lists";
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir)) {
    warn("failed to create " + dir.string());
    return 0;
  }
  engine::Array queue;
  if (const auto text = engine::read_file(pending_delete_path(), 16u << 20)) {
    engine::Variant parsed = _try_parse_json(*text);
    // A queue that is not a JSON array is dropped and a new one started.
    if (parsed.is_array()) queue = parsed.as_array();
  }
  int added = 0;
  for (const std::string& path : paths) {
    if (!_is_managed_path(path)) {
      warn("refused to queue unmanaged path for deletion: " + path);
      continue;
    }
    // Compares the exact text, and sees paths added earlier in this loop: passing the same new
    // path twice counts once.
    if (queue.has(engine::Variant(path))) continue;
    queue.push_back(path);
    ++added;
  }
  if (!engine::write_file_atomic(pending_delete_path(), engine::to_json_text(queue))) {
    say("Failed to queue files for deletion");
    return 0;
  }
  return added;
}

// Takes a path back out of the queue. It must be spelled as it was queued, because the texts are
// compared without resolving them.
void FileManager::unmark_for_deletion(const std::string& path) {
  if (path.empty()) return;
  const auto text = engine::read_file(pending_delete_path(), 16u << 20);
  if (!text) return;
  engine::Variant parsed = _try_parse_json(*text);
  if (!parsed.is_array()) return;
  engine::Array kept;
  bool removed = false;
  for (const engine::Variant& item : parsed.as_array()) {
    if (item.is_string() && item.as_string() == path) {
      removed = true;
    } else {
      kept.push_back(item);
    }
  }
  if (!removed) return;
  std::error_code ec;
  // An empty queue is represented by no file at all.
  if (kept.empty()) {
    fs::remove(pending_delete_path(), ec);
  } else if (!engine::write_file_atomic(pending_delete_path(), engine::to_json_text(kept))) {
    warn("failed to rewrite " + pending_delete_path().string());
  }
}

void FileManager::_process_pending_deletions() {
  const fs::path queue_path = pending_delete_path();
  const auto text = engine::read_file(queue_path, 16u << 20);
  if (!text) return;
  engine::Variant parsed = _try_parse_json(*text);
  if (parsed.is_array()) {
    for (const engine::Variant& item : parsed.as_array()) {
      if (!item.is_string()) continue;
      // Checked again although mark_for_deletion did so: the file may have changed on disk, and
      // links or folders may now lead elsewhere. Only categories registered by this moment count.
      if (!_is_managed_path(item.as_string())) {
        warn("skipped unmanaged pending deletion: " + item.as_string());
        continue;
      }
      std::error_code ec;
      // A queued folder is removed only when empty: the queue holds files, never whole trees.
      fs::remove(item.as_string(), ec);
    }
  }
  // The queue is dropped whatever the outcome of the single removals, so a file that could not be
  // removed is not tried again.
  std::error_code ec;
  fs::remove(queue_path, ec);
}

// --- sorting

SortMode FileManager::next_sort_mode(int mode) {
  // Steps through date, name and active and back to date. An unknown number also leads to date.
  switch (mode) {
    case static_cast<int>(SortMode::DATE):
      return SortMode::NAME;
    case static_cast<int>(SortMode::NAME):
      return SortMode::ACTIVE;
    default:
      return SortMode::DATE;
  }
}

std::string FileManager::sort_label(int mode) {
  if (mode == static_cast<int>(SortMode::NAME)) return "Sort: Name";
  if (mode == static_cast<int>(SortMode::ACTIVE)) return "Sort: Active";
  return "Sort: Date";
}

namespace {
// What the comparison needs from one item, worked out once before sorting. Reading file times
// inside the comparison would repeat the disk access, and a time changing midway could give
// std::sort a contradictory order.
struct SortKey {
  std::string name;
  bool active = false;
  std::int64_t modified = 0;
  engine::Variant item;
};

// Prefers a whole, non-negative "modified" in the item and asks the disk for "path" only without
// one. Returns 0 if neither helps, which places the item among the oldest.
std::int64_t resolve_modified(const engine::Variant& item) {
  if (!item.is_dictionary()) return 0;
  const engine::Dictionary& d = item.as_dictionary();
  const engine::Variant modified = d.get("modified");
  if (modified.is_int() && modified.as_int() >= 0) return modified.as_int();
  const engine::Variant path = d.get("path");
  if (!path.is_string() || path.as_string().empty()) return 0;
  std::error_code ec;
  const auto time = fs::last_write_time(path.as_string(), ec);
  if (ec) return 0;
  // Seconds since the epoch, through the offset between the two clocks now.
  const auto since = time - fs::file_time_type::clock::now() + std::chrono::system_clock::now();
  // A file written 60 seconds ago lies 60 before the file clock's now, so with the system clock at
  // 1000000 this gives 999940.
  return std::chrono::duration_cast<std::chrono::seconds>(since.time_since_epoch()).count();
}
}  // namespace

// The Array parameter shares its storage with the caller's, so the caller's list is reordered as
// well as returned; pass a duplicate to keep the original order. The mode and direction are
// remembered in the members.
engine::Array FileManager::sort_items(engine::Array items, int mode, bool inverted) {
  std::vector<SortKey> keys;
  keys.reserve(items.size());
  for (const engine::Variant& item : items) {
    SortKey key;
    if (item.is_dictionary()) {
      const engine::Variant name = item.as_dictionary().get("name");
      // A name that is not text sorts by its display text, and a missing one as empty, ahead of
      // the others.
      key.name = lower(name.is_string() ? name.as_string() : name.is_nil() ? "" : name.to_display_string());
      key.active = item.as_dictionary().get("active").truthy();
    }
    // Only sorting by date pays for the file access.
    key.modified = mode == static_cast<int>(SortMode::DATE) ? resolve_modified(item) : 0;
    key.item = item;
    keys.push_back(std::move(key));
  }
  _sort_mode = static_cast<SortMode>(mode);
  _sort_inverted = inverted;
  const auto key_less = [mode](const SortKey& a, const SortKey& b) {
    // Newest first; equal times fall through to the name.
    if (mode == static_cast<int>(SortMode::DATE) && a.modified != b.modified) return a.modified > b.modified;
    if (mode == static_cast<int>(SortMode::ACTIVE) && a.active != b.active) return a.active;
    return a.name < b.name;
  };
  // Inverting swaps the arguments instead of negating the result, because a negated "less" would
  // call equal items smaller than each other, which std::sort does not allow. Ties turn round too:
  // items of the same time then run from Z to A.
  std::sort(keys.begin(), keys.end(),
            [&](const SortKey& a, const SortKey& b) { return inverted ? key_less(b, a) : key_less(a, b); });
  // The keys hold their own copies of the items, so overwriting the list in place loses none.
  for (std::size_t i = 0; i < keys.size(); ++i) items[i] = keys[i].item;
  return items;
}

// --- lists

fs::path FileManager::list_dir(const std::string& category) const { return user_dir_ / "lists" / category; }

void FileManager::make_list_folder(const fs::path& list_dir_path) {
  std::error_code ec;
  // An error is not reported here; it shows when the write or the directory scan that follows
  // fails.
  fs::create_directories(list_dir_path, ec);
}

// Expects a name that _safe_name has already cleaned. CURRENT_STATE_LIST has to be in lower case
// for this to match.
bool FileManager::is_reserved_list_name(std::string_view safe_name) {
  // Compared without case: on a file system that ignores it, "_Current_State" is the same file.
  return lower(std::string(safe_name)) == CURRENT_STATE_LIST;
}

// Returns the name the list was stored under, which can differ from the one asked for, or an empty
// text on failure. A name with nothing usable in it is saved as "default".
std::string FileManager::save_list(const fs::path& list_dir_path, const engine::Dictionary& data,
                                   const std::string& list_name) {
  const std::string name = _safe_name(list_name, "default");
  // After the safe-name rule: "_current_state " would otherwise replace the window's current state.
  if (is_reserved_list_name(name)) {
    say("Failed to save list, invalid name: " + list_name);
    return {};
  }
  return write_list(list_dir_path, data, name, list_name) ? name : std::string();
}

// Goes straight to write_list, because save_list refuses this name.
bool FileManager::save_current_state(const fs::path& list_dir_path, const engine::Dictionary& state) {
  const std::string name(CURRENT_STATE_LIST);
  return write_list(list_dir_path, state, name, name);
}

bool FileManager::write_list(const fs::path& list_dir_path, const engine::Dictionary& data,
                             const std::string& name, const std::string& asked_name) {
  make_list_folder(list_dir_path);
  // A plain copy would share storage, and setting "list_name" would then change the caller's
  // dictionary.
  engine::Dictionary copy = data.duplicate(true);
  copy.set("list_name", name);
  const fs::path path = list_dir_path / (name + std::string(LIST_EXT));
  // Resolving the path also catches a link already standing under this name that leads out of the
  // folder.
  if (!canonical_within(canonical_form(list_dir_path), canonical_form(path), false)) {
    say("Failed to save list, invalid name: " + asked_name);
    return false;
  }
  // Through a temporary file: a torn current state of the mods would switch disabled mods back on.
  if (!engine::write_file_atomic(path, engine::to_json_text(copy), engine::temp_beside(path))) {
    say("Failed to save list: " + name);
    return false;
  }
  return true;
}

// A refused name, a missing file and bad JSON all come back as an empty dictionary, the same as a
// list saved empty.
engine::Dictionary FileManager::load_list(const fs::path& list_dir_path, const std::string& list_name) {
  const std::string name = _safe_name(list_name);
  if (name.empty()) return {};
  const fs::path path = list_dir_path / (name + std::string(LIST_EXT));
  if (!canonical_within(canonical_form(list_dir_path), canonical_form(path), false)) return {};
  // Lists are small; a huge file is no list.
  const auto text = engine::read_file(path, 4u << 20);
  if (!text) return {};
  engine::Variant parsed = _try_parse_json(*text);
  return parsed.is_dictionary() ? parsed.as_dictionary() : engine::Dictionary{};
}

engine::Array FileManager::load_all_lists(const fs::path& list_dir_path) {
  make_list_folder(list_dir_path);
  engine::Array lists;
  std::error_code ec;
  fs::directory_iterator it(list_dir_path, ec);
  if (ec) return lists;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string file = it->path().filename().string();
    if (file.empty() || file[0] == '.') continue;
    std::error_code type_ec;
    if (it->is_directory(type_ec)) continue;
    if (!file.ends_with(LIST_EXT)) continue;
    // The stem is the name load_list expects, as it adds the extension again.
    const std::string stem = file.substr(0, file.size() - LIST_EXT.size());
    // " x.qvrlist" would be read as "x" and listed twice.
    if (_safe_name(stem) != stem) continue;
    engine::Dictionary list = load_list(list_dir_path, stem);
    // Unreadable and empty lists are both left out. The reserved current-state list gets no
    // special treatment here.
    if (!list.empty()) lists.push_back(list);
  }
  return lists;
}

// Uses the same cleaning and folder check as load_list, so a name reaches the same file in both. A
// file that is already gone is not an error.
void FileManager::delete_list(const fs::path& list_dir_path, const std::string& list_name) {
  const std::string name = _safe_name(list_name);
  if (name.empty()) return;
  const fs::path path = list_dir_path / (name + std::string(LIST_EXT));
  if (!canonical_within(canonical_form(list_dir_path), canonical_form(path), false)) return;
  std::error_code ec;
  fs::remove(path, ec);
}

}  // namespace files

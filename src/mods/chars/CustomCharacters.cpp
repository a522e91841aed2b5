/*
 * Keeps the fighters that mods register, offers them to Lua as css_instance, and loads their
 * scenes on a worker thread. A registration waits until the scan results are in, then gets an id
 * built from its package hash and name. A load passes through three stages: make_job copies what
 * the job needs on the main thread, prepare imports and parses without touching the shared tree,
 * and drain_finish_steps publishes the result back on the main thread. mutex_ guards the queue,
 * the finished results and the texts and maps both sides use; the fighter lists are used without
 * it, outside the worker.
 */
#include "mods/chars/CustomCharacters.h"

#include <algorithm>
#include <iterator>
#include <thread>

#include <lua.hpp>

#include "engine/Log.h"
#include "engine/SceneLoader.h"
#include "mods/LuaSandbox.h"
#include "mods/chars/SceneFacts.h"
#include "sim/match/CharacterRegistry.h"

namespace mods::chars {

// Ids pass through here because a loaded scene's root node is named by its id. Dropping characters
// can make two names equal: "a.b" and "ab" both give "ab".
std::string strip_node_name_chars(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '.' || c == ':' || c == '@' || c == '/' || c == '"' || c == '%') continue;
    out.push_back(c);
  }
  return out;
}

// The name is stripped along with the rest: hash "ab12" and name "Dr. X" give "F-ab12__Dr X".
// addCustomChar finds a fighter again by this exact text, so changing the form changes every id.
std::string fighter_id(std::string_view package_md5, std::string_view name) {
  return strip_node_name_chars("F-" + std::string(package_md5) + "__" + std::string(name));
}

std::string getCharName(std::string_view name) { return sim::CharacterRegistry::character_display_name(name); }

// rfind with position 0 tests the start only, so this is a prefix check and does not tell whether
// the fighter is registered.
bool isCustomChar(std::string_view name) { return name.rfind("F-", 0) == 0; }

std::string mod_folder_of(std::string_view scene_path) {
  const std::size_t scheme = scene_path.find("://");
  if (scheme == std::string_view::npos) return {};
  const std::string_view rest = scene_path.substr(scheme + 3);
  const std::size_t slash = rest.find('/');
  const std::string_view folder = slash == std::string_view::npos ? rest : rest.substr(0, slash);
  if (folder.empty()) return {};
  return std::string(scene_path.substr(0, scheme + 3)) + std::string(folder);
}


namespace {

// Not owned. Set by the constructor of the newest registry and cleared by its destructor; the Lua
// functions reach the registry through it.
CustomCharacters* g_css = nullptr;
std::thread::id g_css_thread;
// Registrations made before any registry existed (entry scripts run before the select screen).
std::vector<CharEntry>& early_registrations() {
  static std::vector<CharEntry> entries;
  return entries;
}

// The first n characters of a UTF-8 text.
std::string first_characters(const std::string& text, std::size_t n) {
  std::size_t i = 0, count = 0;
  while (i < text.size() && count < n) {
    // Steps over the lead byte, then over the continuation bytes (10xxxxxx) after it, so the cut
    // falls between characters. With "éa" and n = 1, i ends at 2, not 1.
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    ++count;
  }
  return text.substr(0, i);
}

std::string join_lines(std::string_view head, const std::vector<std::string>& lines) {
  std::string text(head);
  for (const std::string& line : lines) text += "\n" + line;
  return text;
}

// Builds the strings only after the caller has made its checks. Sizes are passed along so a text
// with a zero byte inside keeps its full length. With no registry yet, the entry waits in the
// early list for the constructor to collect.
void register_from_lua(const char* name, std::size_t name_size, const char* path, std::size_t path_size,
                       const char* text, std::size_t text_size) {
  CharEntry entry{std::string(name, name_size), std::string(path, path_size), std::string(text, text_size)};
  if (g_css)
    g_css->addCustomChar(entry.name, entry.scene_path, entry.button_text);
  else
    early_registrations().push_back(std::move(entry));
}

// css_instance:addCustomChar(name, scene path[, button text]). Types are checked before anything with
// a destructor exists: a Lua error is a long jump.
int lua_add_custom_char(lua_State* L) {
  // No argument of this call is a table, so any table in first place is taken as self.
  const int first = lua_type(L, 1) == LUA_TTABLE ? 2 : 1;
  if (lua_type(L, first) != LUA_TSTRING || lua_type(L, first + 1) != LUA_TSTRING)
    return luaL_error(L, "addCustomChar(name, scene path[, button text]) takes texts");
  if (!lua_isnoneornil(L, first + 2) && lua_type(L, first + 2) != LUA_TSTRING)
    return luaL_error(L, "addCustomChar: the button text must be a text");
  std::size_t name_size = 0, path_size = 0, text_size = 0;
  const char* name = lua_tolstring(L, first, &name_size);
  const char* path = lua_tolstring(L, first + 1, &path_size);
  const char* text = lua_isnoneornil(L, first + 2) ? "" : lua_tolstring(L, first + 2, &text_size);
  if (name_size == 0 || name_size > 256 || path_size > 1024 || text_size > 256)
    return luaL_error(L, "addCustomChar: empty or too long name, path or text");
  register_from_lua(name, name_size, path, path_size, text, text_size);
  return 0;
}

// The queries below take their arguments after an optional self table (both call forms work). Every
// check comes before a value with a destructor exists.
int arg_base(lua_State* L) {
  // Only the css_instance table itself counts as self. dict_findKey takes a table as its first
  // real argument, so a plain type check would swallow it in the dot form.
  lua_getglobal(L, "css_instance");
  const bool self = lua_type(L, 1) == LUA_TTABLE && lua_rawequal(L, 1, -1);
  lua_pop(L, 1);
  return self ? 2 : 1;
}

constexpr std::size_t LUA_TEXT_CAP = 1024;
// dict_findKey walks at most this many entries.
constexpr int LUA_DICT_CAP = 4096;

const char* text_arg(lua_State* L, int index, const char* call, std::size_t& size) {
  // The type is checked first because lua_tolstring would accept a number and turn it into a text
  // in place. luaL_error does not return, so the lines below it see a text. The pointer stays
  // valid while the value is on the Lua stack.
  if (lua_type(L, index) != LUA_TSTRING) luaL_error(L, "%s takes a text", call);
  const char* text = lua_tolstring(L, index, &size);
  if (size > LUA_TEXT_CAP) luaL_error(L, "%s: the text is too long", call);
  return text;
}

// The registry's queries belong to the main thread; nil when no registry exists yet.
CustomCharacters* registry_for(lua_State* L, const char* call) {
  if (g_css && std::this_thread::get_id() != g_css_thread) luaL_error(L, "%s: only on the main thread", call);
  return g_css;
}

int lua_is_custom_char(lua_State* L) {
  std::size_t size = 0;
  const char* name = text_arg(L, arg_base(L), "isCustomChar(name)", size);
  lua_pushboolean(L, isCustomChar(std::string_view(name, size)));
  return 1;
}

int lua_get_char_name(lua_State* L) {
  std::size_t size = 0;
  const char* name = text_arg(L, arg_base(L), "getCharName(name)", size);
  {
    const std::string shown = getCharName(std::string_view(name, size));
    lua_pushlstring(L, shown.data(), shown.size());
  }
  return 1;
}

int lua_retro_char_name(lua_State* L) {
  std::size_t size = 0;
  const char* id = text_arg(L, arg_base(L), "retro_charName(id)", size);
  CustomCharacters* css = registry_for(L, "retro_charName");
  {
    // Both a missing registry and an unknown id come back to Lua as an empty text.
    const std::string found = css ? css->retro_charName(std::string_view(id, size)) : std::string();
    lua_pushlstring(L, found.data(), found.size());
  }
  return 1;
}

int lua_char_index_for(lua_State* L) {
  std::size_t size = 0;
  const char* id = text_arg(L, arg_base(L), "char_index_for(id)", size);
  CustomCharacters* css = registry_for(L, "char_index_for");
  // The index is the position in charList and counts from 0, unlike Lua's own sequences.
  const std::optional<std::size_t> index = css ? css->char_index_for(std::string_view(id, size)) : std::nullopt;
  if (index)
    lua_pushinteger(L, static_cast<lua_Integer>(*index));
  else
    lua_pushnil(L);
  return 1;
}

// folder_to_name and folder_to_hash: the text, else -1.
int push_text_or_minus_one(lua_State* L, const std::optional<std::string>& text) {
  if (text)
    lua_pushlstring(L, text->data(), text->size());
  else
    lua_pushinteger(L, -1);
  return 1;
}

int lua_folder_to_name(lua_State* L) {
  std::size_t size = 0;
  const char* folder = text_arg(L, arg_base(L), "folder_to_name(folder)", size);
  CustomCharacters* css = registry_for(L, "folder_to_name");
  return push_text_or_minus_one(L, css ? css->folder_to_name(std::string_view(folder, size)) : std::nullopt);
}

int lua_folder_to_hash(lua_State* L) {
  std::size_t size = 0;
  const char* folder = text_arg(L, arg_base(L), "folder_to_hash(folder)", size);
  CustomCharacters* css = registry_for(L, "folder_to_hash");
  return push_text_or_minus_one(L, css ? css->folder_to_hash(std::string_view(folder, size)) : std::nullopt);
}

// Key order: numbers ascending, then texts ascending; other keys are not looked at. Lua tables have no
// order of their own, and the answer must not depend on the hash layout.
bool key_before(lua_State* L, int a, int b) {
  const bool a_number = lua_type(L, a) == LUA_TNUMBER, b_number = lua_type(L, b) == LUA_TNUMBER;
  if (a_number != b_number) return a_number;
  if (a_number) return lua_tonumber(L, a) < lua_tonumber(L, b);
  std::size_t a_size = 0, b_size = 0;
  // Both keys are texts by now. That matters during lua_next: lua_tolstring on a number key would
  // convert it in place and confuse the walk.
  const char* a_text = lua_tolstring(L, a, &a_size);
  const char* b_text = lua_tolstring(L, b, &b_size);
  return std::string_view(a_text, a_size) < std::string_view(b_text, b_size);
}

// Walks the whole table and keeps the smallest key whose value is raw-equal to the wanted one, or
// gives -1. For {b = 7, a = 7, [3] = 7} and 7 the answer is 3, as numbers come before texts. A nil
// value is accepted but matches nothing, since tables hold no nil.
int lua_dict_find_key(lua_State* L) {
  const int base = arg_base(L);
  if (lua_type(L, base) != LUA_TTABLE || lua_isnone(L, base + 1))
    return luaL_error(L, "dict_findKey(dictionary, value) takes a table and a value");
  const int value = base + 1;
  // Drops surplus arguments, so the best key lands exactly at value + 1.
  lua_settop(L, value);
  lua_pushnil(L);  // the best key so far, at value + 1
  const int best = value + 1;
  int seen = 0;
  lua_pushnil(L);
  while (lua_next(L, base) != 0) {
    if (++seen > LUA_DICT_CAP) return luaL_error(L, "dict_findKey: more than %d entries", LUA_DICT_CAP);
    const int key = lua_gettop(L) - 1;
    const int key_type = lua_type(L, key);
    if ((key_type == LUA_TNUMBER || key_type == LUA_TSTRING) && lua_rawequal(L, -1, value) &&
        (lua_isnil(L, best) || key_before(L, key, best))) {
      lua_pushvalue(L, key);
      lua_replace(L, best);
    }
    // Takes off the value but leaves the key, which lua_next needs to find the next entry.
    lua_pop(L, 1);
  }
  // The finished walk has popped its last key, so the best key is on top and is returned unless
  // this pushes -1 over it.
  if (lua_isnil(L, best)) lua_pushinteger(L, -1);
  return 1;
}

int lua_get_button_height(lua_State* L) {
  const int at = arg_base(L);
  if (!lua_isinteger(L, at)) return luaL_error(L, "getButtonHeight(rows) takes a whole number");
  const lua_Integer rows = lua_tointeger(L, at);
  if (rows < 1) return luaL_error(L, "getButtonHeight: at least one row");
  // Capped before the cast, since a large Lua integer could narrow to a small or negative int.
  // Five is also where getButtonHeight clamps, so no answer changes.
  lua_pushinteger(L, getButtonHeight(static_cast<int>(std::min<lua_Integer>(rows, 5))));
  return 1;
}

// Kept for mods that still call them; searching is the search bar's.
int lua_do_nothing(lua_State*) { return 0; }

}  // namespace

// Gives 60 for one row, 38 for two or three, 35 for four and 28 for five; other counts are clamped
// into 1 to 5 first.
int getButtonHeight(int rows) {
  rows = std::clamp(rows, 1, 5);
  if (rows == 1) return 60;
  if (rows <= 3) return 38;
  return 140 / rows;
}

// Replaces any css_instance global in this state. The functions carry no upvalues and look up
// g_css when called, so a sandbox may be bound before a registry exists.
void bind_css_instance(LuaSandbox& sandbox) {
  lua_State* L = sandbox.state();
  if (!L) return;
  static constexpr luaL_Reg calls[] = {
      {"addCustomChar", lua_add_custom_char},   {"isCustomChar", lua_is_custom_char},
      {"getCharName", lua_get_char_name},       {"retro_charName", lua_retro_char_name},
      {"char_index_for", lua_char_index_for},   {"folder_to_name", lua_folder_to_name},
      {"folder_to_hash", lua_folder_to_hash},   {"dict_findKey", lua_dict_find_key},
      {"getButtonHeight", lua_get_button_height}, {"updateButtonHeight", lua_do_nothing},
      {"on_searched", lua_do_nothing},          {nullptr, nullptr},
  };
  lua_createtable(L, 0, static_cast<int>(std::size(calls) - 1));
  luaL_setfuncs(L, calls, 0);
  lua_setglobal(L, "css_instance");
}

CustomCharacters* css_instance() { return g_css; }

// What one job hands from prepare to publish. A non-empty missing list marks a failed load. A null
// scene with nothing missing also occurs, for instance when the fighter was already loaded.
struct CustomCharacters::Prepared {
  Job job;
  std::vector<std::string> missing;
  std::shared_ptr<const engine::Scene> scene;
  std::vector<std::shared_ptr<const engine::ResourceMount>> mounts;
  std::map<std::string, std::string> char_packages;
  std::vector<std::string> import_warnings;
  bool has_import_warnings = false;
  std::shared_ptr<const PreloadedTextures> preloaded;
};

std::size_t early_registration_count() { return early_registrations().size(); }

// Undoes registrations made after an earlier early_registration_count: with a count of 2 and five
// entries, the last three go. It never lengthens the list, and does nothing once a registry has
// taken the entries over.
void drop_early_registrations_from(std::size_t count) {
  if (count < early_registrations().size()) early_registrations().resize(count);
}

// Must run on the main thread, because the thread recorded here is the one registry_for accepts.
// Early registrations move to the waiting list, as they cannot get an id before the scan results
// arrive.
CustomCharacters::CustomCharacters(CustomCharactersConfig config) : config_(std::move(config)) {
  g_css = this;
  g_css_thread = std::this_thread::get_id();
  waiting_registrations_ = std::move(early_registrations());
  early_registrations().clear();
}

// Queued jobs are dropped, but one already being prepared runs to its end. The lock is released
// before the join because the worker needs it to store its result and to see stopping_.
CustomCharacters::~CustomCharacters() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    _load_queue.clear();
  }
  if (loadThread.joinable()) loadThread.join();
  // A newer registry may have taken the pointer over, and then it must stay.
  if (g_css == this) g_css = nullptr;
}

// scan_ and loaded_mods_ are set before the waiting entries are replayed: addCustomChar would
// otherwise put them back on the waiting list, or find no package for their folders.
void CustomCharacters::set_scan_results(const ScanResults& results) {
  scan_ = results;
  loaded_mods_ = true;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [name, path] : results.charPackages) charPackages_[name] = path;
  }
  std::vector<CharEntry> waiting = std::move(waiting_registrations_);
  waiting_registrations_.clear();
  for (const CharEntry& entry : waiting) addCustomChar(entry.name, entry.scene_path, entry.button_text);
}

void CustomCharacters::addCustomChar(const std::string& name, const std::string& scene_path,
                                     const std::string& button_text) {
  if (!loaded_mods_) {
    waiting_registrations_.push_back({name, scene_path, button_text});
    return;
  }
  // Passes its results through curFighter and curModFolder, which the rest of this method reads.
  // An empty curFighter means that no package hash was found for the folder.
  update_fighter_vars(name, scene_path, button_text);
  if (curFighter.empty()) {
    engine::log_warning("CharacterSelect", "\"" + name + "\" is not registered: its folder \"" + curModFolder +
                                               "\" belongs to no scanned mod package");
    return;
  }
  // The first registration of an id wins; a repeat is ignored without a message, even if its scene
  // path differs.
  if (name_to_folder.count(curFighter)) return;
  charList.push_back({name, scene_path, button_text});
  buttonsToLoad.push_back({name, scene_path, button_text});
  charIds.push_back(curFighter);
  name_to_folder[curFighter] = curModFolder;
  // charList and charIds grow together, so this one index fits both. make_job relies on that, and
  // removing from or sorting just one of them would pair fighters with the wrong ids.
  name_to_index[curFighter] = charList.size() - 1;
  if (config_.add_character_folder) config_.add_character_folder(curModFolder);
}

// Overwrites the cur... members for the given entry, both on registration and when a load is
// started. The button text is cut to ten characters, while a name standing in for an empty one is
// kept whole.
void CustomCharacters::update_fighter_vars(const std::string& name, const std::string& scene_path,
                                           const std::string& button_text) {
  curModFolder = mod_folder_of(scene_path);
  const std::optional<std::string> hash = curModFolder.empty() ? std::nullopt : folder_to_hash(curModFolder);
  curFighter = hash ? fighter_id(*hash, name) : std::string();
  curBttName = button_text.empty() ? name : first_characters(button_text, 10);
}

// An exact id is returned as it is. Otherwise the first registered id with the same getCharName
// text answers, so an id whose package hash has changed can still find its fighter.
std::string CustomCharacters::retro_charName(std::string_view id) const {
  if (name_to_index.count(std::string(id))) return std::string(id);
  const std::string shown = getCharName(id);
  for (const std::string& known : charIds)
    if (getCharName(known) == shown) return known;
  return {};
}

std::optional<std::size_t> CustomCharacters::char_index_for(std::string_view id) const {
  if (auto it = name_to_index.find(std::string(id)); it != name_to_index.end()) return it->second;
  const std::string other = retro_charName(id);
  if (auto it = name_to_index.find(other); !other.empty() && it != name_to_index.end()) return it->second;
  return std::nullopt;
}

// Prefers the name given at registration, since the id has lost the stripped characters; unknown
// ids fall back to getCharName.
std::string CustomCharacters::registered_name(std::string_view id) const {
  const std::optional<std::size_t> index = char_index_for(id);
  return index ? charList[*index].name : getCharName(id);
}

// Two passes over all hashes: first the full folder lists, then the single folder kept per hash. A
// list match on a later hash therefore beats a single-folder match on an earlier one. Walking
// hash_order settles which package answers when several hold the folder.
std::optional<std::string> CustomCharacters::folder_to_hash(std::string_view folder) const {
  for (const std::string& hash : scan_.hash_order) {
    auto it = scan_.hash_folders.find(hash);
    if (it != scan_.hash_folders.end() && std::find(it->second.begin(), it->second.end(), folder) != it->second.end())
      return hash;
  }
  for (const std::string& hash : scan_.hash_order) {
    auto it = scan_.hash_to_folder.find(hash);
    if (it != scan_.hash_to_folder.end() && it->second == folder) return hash;
  }
  return std::nullopt;
}

// Where the hash has a folder list, that list alone decides; the single folder counts only for a
// hash without one.
bool CustomCharacters::_hash_has_folder(std::string_view md5, std::string_view folder) const {
  if (auto it = scan_.hash_folders.find(std::string(md5)); it != scan_.hash_folders.end())
    return std::find(it->second.begin(), it->second.end(), folder) != it->second.end();
  auto it = scan_.hash_to_folder.find(std::string(md5));
  return it != scan_.hash_to_folder.end() && it->second == folder;
}

// Gives the fighter's id. When several fighters share the folder, the earliest registered one
// answers.
std::optional<std::string> CustomCharacters::folder_to_name(std::string_view folder) const {
  for (const std::string& id : charIds) {
    auto it = name_to_folder.find(id);
    if (it != name_to_folder.end() && it->second == folder) return id;
  }
  return std::nullopt;
}

// The result is stored even when it is empty, so asking again for the same id does not repeat the
// portrait import.
const Placeholder& CustomCharacters::placeholder(const std::string& id) {
  if (auto it = placeholders.find(id); it != placeholders.end()) return it->second;
  Placeholder holder;
  auto index = name_to_index.find(id);
  if (index != name_to_index.end() && config_.tree) {
    const CharEntry& entry = charList[index->second];
    holder = _importHolderPortrait(*config_.tree, name_to_folder[id], entry.scene_path);
  }
  return placeholders[id] = std::move(holder);
}

// ---- load queue

std::optional<CustomCharacters::Job> CustomCharacters::make_job(std::size_t index, bool hide_name,
                                                                const std::string& button) {
  if (index >= charList.size()) {
    engine::log_warning("CharacterSelect", "no custom fighter at index " + std::to_string(index));
    return std::nullopt;
  }
  Job job;
  job.index = index;
  job.hide_name = hide_name;
  job.button = button;
  job.entry = charList[index];
  // Makes this fighter the current one for whoever reads the cur... members; the job itself uses
  // its own fields.
  update_fighter_vars(job.entry.name, job.entry.scene_path, job.entry.button_text);
  job.id = charIds[index];
  job.folder = name_to_folder[job.id];
  job.already_loaded = std::find(loadedChars.begin(), loadedChars.end(), job.id) != loadedChars.end();
  // The job reads through its own copy: mounts made later on the main thread do not reach it, and
  // nothing it mounts reaches the main thread before its finish step.
  job.tree = config_.tree ? std::make_shared<const engine::ResourceTree>(*config_.tree)
                          : std::make_shared<const engine::ResourceTree>();
  // Copied for the same reason as the tree: publish changes scan_ on the main thread while a
  // worker may be reading.
  job.scan = std::make_shared<const ScanResults>(scan_);
  return job;
}

// Keeps to one worker at a time. With _load_worker_done false, the running worker will look at the
// queue again, so adding the job is enough. Otherwise the old thread is joined before a new one
// starts, because assigning over a joinable std::thread ends the program. The join is made without
// the lock, which the worker needs in order to leave.
void CustomCharacters::start_char_load(std::size_t index, bool hide_name, const std::string& button) {
  std::optional<Job> job = make_job(index, hide_name, button);
  if (!job) return;
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    _load_queue.push_back(std::move(*job));
    if (!_load_worker_done) return;  // the running worker takes it
  }
  // The last worker stopped taking jobs; it may still be looking at the queue a last time.
  if (loadThread.joinable()) loadThread.join();
  std::lock_guard lock(mutex_);
  if (_load_queue.empty()) return;  // that last look took the job
  _load_worker_done = false;
  loadThread = std::thread([this] { worker_loop(); });
}

// Takes jobs one by one until the queue is empty or the registry is stopping. The lock is held for
// the queue and the results but not during prepare, so the main thread can add jobs and read the
// loading text meanwhile.
void CustomCharacters::worker_loop() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      if (_load_queue.empty() || stopping_) {
        _load_worker_done = true;
        lock.unlock();
        lock.lock();
        // The second look: a press between the two is taken here rather than left without a worker.
        if (_load_queue.empty() || stopping_) return;
        _load_worker_done = false;
      }
      job = std::move(_load_queue.front());
      _load_queue.pop_front();
    }
    std::unique_ptr<Prepared> prepared = prepare(job);
    std::lock_guard lock(mutex_);
    // Raised under the same lock as the push, so loads_settled cannot see a stored result that is
    // not counted.
    ++_load_finishes_pending;
    finished_.push_back(std::move(prepared));
  }
}

// Takes the lock itself, so call it without holding mutex_. Both the worker and the finish step
// write this text.
void CustomCharacters::set_text(std::string text) {
  std::lock_guard lock(mutex_);
  loadingText_ = std::move(text);
}

// Runs on the worker, or on the calling thread under load_now, so it must leave the fighter lists,
// scan_ and the main tree alone. Results go into the returned object; only the progress and error
// members are written directly, under the lock.
std::unique_ptr<CustomCharacters::Prepared> CustomCharacters::prepare(const Job& job) {
  auto out = std::make_unique<Prepared>();
  out->job = job;
  {
    std::lock_guard lock(mutex_);
    currentlyLoading_ = true;
  }
  if (job.already_loaded) return out;  // the finish step only selects
  // Only the shown texts use the label. Errors are filed under the real id, even for a hidden
  // fighter.
  const std::string label = job.hide_name ? std::string(HIDDEN_LABEL) : job.id;
  const auto fail_with = [&](std::string message, std::vector<std::string> missing) {
    std::lock_guard lock(mutex_);
    errorMessage_[job.id] = std::move(message);
    out->missing = std::move(missing);
  };

  // job.tree is shared as const, so the import gets a copy it can change.
  engine::ResourceTree tree = *job.tree;
  LoadJobContext ctx{tree, {}, {}, {}, false, [this](const std::string& text) { set_text(text); },
                     job.id, job.folder, job.entry.scene_path, label, *job.scan, nullptr};
  std::vector<std::string> missing;
  if (config_.import) {
    missing = config_.import(ctx);
  } else {
    // No asset import: the scene check alone decides.
    missing = _validateScene(tree, job.entry.scene_path, job.folder, ctx.set_loading_text);
  }
  // Taken over before the missing check, so publish also mounts what a failed import produced.
  out->mounts = std::move(ctx.publish_mounts);
  out->char_packages = std::move(ctx.char_packages);
  out->import_warnings = std::move(ctx.import_warnings);
  out->has_import_warnings = ctx.has_import_warnings;
  out->preloaded = std::move(ctx.preloaded);
  set_text("Loading " + getCharName(label) + " scene...");
  if (!missing.empty()) {
    std::string message = join_lines(MISSING_FILES_ERROR, missing);  // before the list is moved away
    fail_with(std::move(message), std::move(missing));
    return out;
  }

  // Parsed through the job's own tree and loader: the main thread's loader and cache are not touched.
  engine::SceneLoader loader(tree, config_.classes ? *config_.classes : engine::ClassRegistry::global());
  engine::SceneResult scene = loader.load(job.entry.scene_path);
  std::string reason;
  if (!scene)
    reason = scene.error();
  else if (!(*scene)->root().is_class("Fighter"))
    reason = job.entry.scene_path + ": the scene's top node is no fighter";
  if (!reason.empty()) {
    engine::log_warning("CharacterSelect", reason);
    // The log gets the exact reason, the stored message just the path. Listing the scene as
    // missing is what marks the job as failed for publish and the finish step.
    fail_with(std::string(SCENE_FAILED_ERROR) + "\n" + job.entry.scene_path, {job.entry.scene_path});
    return out;
  }
  // The fighter scene: the loaded tree with its root named by the id.
  if (std::unique_ptr<engine::Node> root = (*scene)->instance()) {
    root->set_name(job.id);
    out->scene = std::make_shared<const engine::Scene>((*scene)->path(), std::move(root), (*scene)->node_count());
  }
  return out;
}

// Main thread only, as it changes the main tree, scan_ and the fighter lists without a lock.
// Mounts go first, so the files are reachable before the scene and the fighter are announced.
void CustomCharacters::publish(Prepared& prepared) {
  const Job& job = prepared.job;
  if (config_.tree)
    for (const auto& mount : prepared.mounts) config_.tree->mount(mount);
  {
    std::lock_guard lock(mutex_);
    for (const auto& [name, path] : prepared.char_packages) charPackages_[name] = path;
  }
  // Later jobs of this run find the pack this import made (their scan copy comes from here).
  if (!prepared.char_packages.empty()) {
    const std::optional<std::string> hash = folder_to_hash(job.folder);
    for (const auto& [name, path] : prepared.char_packages) {
      scan_.charPackages[name] = path;
      if (hash) scan_.hash_charPackages[*hash][name] = path;
    }
  }
  {
    std::lock_guard lock(mutex_);
    // New warnings replace the old ones and a successful load without any clears them. A failed
    // load or a repeat of a loaded fighter leaves the earlier warnings standing.
    if (prepared.has_import_warnings)
      importWarnings_[job.id] = prepared.import_warnings;
    else if (!job.already_loaded && prepared.missing.empty())
      importWarnings_.erase(job.id);
  }
  if (!prepared.missing.empty() || !prepared.scene) return;
  // Two presses can queue the same fighter before either job is published, and then both carry
  // already_loaded as false. The second one stops here, so the id is listed once.
  if (std::find(loadedChars.begin(), loadedChars.end(), job.id) != loadedChars.end()) return;
  if (config_.scenes) {
    if (engine::Expected<void> put = config_.scenes->publish(job.entry.scene_path, prepared.scene); !put) {
      engine::log_warning("CharacterSelect", put.error());
      return;
    }
  }
  // Reached only after the scene was accepted: a refused scene leaves the fighter unloaded, and a
  // later press tries again.
  loadedChars.push_back(job.id);
  if (config_.characters) config_.characters->add(job.id, job.entry.scene_path);
}

// Takes the finished results in one swap and works through them unlocked, because publish and
// set_text lock mutex_ themselves and on_finish may call the locking getters. Call it on the main
// thread; it returns how many jobs were finished.
std::size_t CustomCharacters::drain_finish_steps() {
  std::vector<std::unique_ptr<Prepared>> ready;
  {
    std::lock_guard lock(mutex_);
    ready.swap(finished_);
  }
  for (std::unique_ptr<Prepared>& prepared : ready) {
    publish(*prepared);
    const Job& job = prepared->job;
    CharLoadFinish finish;
    finish.button = job.button;
    finish.missing = prepared->missing;
    finish.scene = prepared->scene;
    finish.scene_path = job.entry.scene_path;
    finish.id = job.id;
    finish.hide_name = job.hide_name;
    finish.preloaded = prepared->preloaded;
    // Looked up after publish, so it covers both a fighter loaded just now and one loaded earlier.
    const bool loaded = std::find(loadedChars.begin(), loadedChars.end(), job.id) != loadedChars.end();
    // A job without a button, as load_now makes, is finished but never selected.
    finish.selected = !job.button.empty() && prepared->missing.empty() && loaded;
    if (finish.selected) set_text(getCharName(job.hide_name ? std::string(HIDDEN_LABEL) : job.id) + " Loaded");
    if (on_finish) on_finish(finish);
    std::lock_guard lock(mutex_);
    currentlyLoading_ = false;
    // Lowered after on_finish, so loads_settled stays false until the callback has returned.
    --_load_finishes_pending;
  }
  return ready.size();
}

// Loads on the calling thread without using the queue, and blocks until done. The drain at the end
// also finishes whatever the worker has ready, so on_finish may be called for other fighters too.
std::vector<std::string> CustomCharacters::load_now(std::size_t index) {
  std::optional<Job> job = make_job(index, false, "");
  if (!job) return {"no custom fighter at index " + std::to_string(index)};
  std::unique_ptr<Prepared> prepared = prepare(*job);
  std::vector<std::string> missing = prepared->missing;
  {
    std::lock_guard lock(mutex_);
    ++_load_finishes_pending;
    finished_.push_back(std::move(prepared));
  }
  drain_finish_steps();
  return missing;
}

// The three conditions cover a job's whole way: waiting in the queue, being prepared by the
// worker, and finished but not yet drained.
bool CustomCharacters::loads_settled() const {
  std::lock_guard lock(mutex_);
  return _load_queue.empty() && _load_worker_done && _load_finishes_pending == 0;
}

// Waits for the worker to run out of jobs and leave. Its results still need drain_finish_steps
// afterwards.
void CustomCharacters::join_loader() {
  if (loadThread.joinable()) loadThread.join();
}

bool CustomCharacters::currentlyLoading() const {
  std::lock_guard lock(mutex_);
  return currentlyLoading_;
}
std::string CustomCharacters::loadingText() const {
  std::lock_guard lock(mutex_);
  return loadingText_;
}
// Returns a copy, since the worker may write to the map as soon as the lock is released.
std::map<std::string, std::string> CustomCharacters::errorMessage() const {
  std::lock_guard lock(mutex_);
  return errorMessage_;
}
std::map<std::string, std::vector<std::string>> CustomCharacters::importWarnings() const {
  std::lock_guard lock(mutex_);
  return importWarnings_;
}
std::map<std::string, std::string> CustomCharacters::charPackages() const {
  std::lock_guard lock(mutex_);
  return charPackages_;
}
// Empties only this map. The packages recorded in scan_ stay, so later jobs still find them in
// their scan copy.
void CustomCharacters::clear_charPackages() {
  std::lock_guard lock(mutex_);
  charPackages_.clear();
}
int CustomCharacters::load_finishes_pending() const {
  std::lock_guard lock(mutex_);
  return _load_finishes_pending;
}

}  // namespace mods::chars

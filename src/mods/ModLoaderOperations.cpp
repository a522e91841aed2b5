#include "mods/ModLoaderOperations.h"

#include <lua.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/ClassRegistry.h"
#include "engine/FolderMount.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/MemoryMount.h"
#include "engine/ResourcePath.h"
#include "engine/ResourceTree.h"
#include "engine/SceneLoader.h"
#include "mods/CoreSceneCheck.h"
#include "mods/LuaSandbox.h"
#include "mods/chars/import/CacheFiles.h"
#include "sim/match/CharacterRegistry.h"

namespace mods {

namespace {

constexpr std::string_view RES = "res://";
constexpr std::size_t MAX_PATH_BYTES = 1024;
constexpr int MAX_DEPTH = 32;
constexpr std::size_t MAX_NODE_NAME_BYTES = 256;

// One mod's side of the operations; the add_to_loader binding owns it, so it goes with the sandbox.
struct Operations {
  Operations(engine::ResourceTree& tree, const engine::ClassRegistry& classes, LuaSandbox& sandbox)
      : tree(tree), classes(classes), sandbox(sandbox) {}
  ~Operations() {
    if (saved) tree.unmount(saved);
  }
  engine::ResourceTree& tree;
  const engine::ClassRegistry& classes;
  LuaSandbox& sandbox;
  // The saved scenes, mounted on the first save.
  std::shared_ptr<engine::MemoryMount> saved;
  std::size_t saved_bytes = 0;
  // What a call hands back to Lua, kept here so that no C++ value is alive while Lua may raise.
  std::string text;
  std::vector<std::string> segments;
};

Operations& ops_of(lua_State* L) { return *static_cast<Operations*>(lua_touserdata(L, lua_upvalueindex(1))); }
const engine::ResourceTree& tree_of(lua_State* L) { return ops_of(L).tree; }

// The mod's own folder, relative to res:// ("Ops" for "res://Ops/ModMain.lua").
std::string own_folder(const Operations& ops) {
  engine::Expected<engine::ResourcePath> entry = engine::ResourcePath::parse(ops.sandbox.chunk_name());
  if (!entry || entry->root() != engine::ResourcePath::Root::Res) return "";
  const std::string& relative = entry->relative();
  const std::size_t slash = relative.rfind('/');
  return slash == std::string::npos ? "" : relative.substr(0, slash);
}

// A res:// path the mod may read or save: one of the game's own files (or folders), or one inside
// the mod's own folder. Another package's files are not the mod's to read.
// Not from a hook of the match: res:// still changes while matches run (custom fighters' cache packs
// mount when a player loads one), so what a file read gives could differ between the two machines.
engine::Expected<engine::ResourcePath> own_or_game_path(const Operations& ops, const std::string& text) {
  if (ops.sandbox.simulated_call) return engine::fail("a hook of the match reads no files");
  if (text.size() > MAX_PATH_BYTES) return engine::fail("the path is too long");
  engine::Expected<engine::ResourcePath> path = engine::ResourcePath::parse(text);
  if (!path) return engine::fail(path.error());
  if (path->root() != engine::ResourcePath::Root::Res) return engine::fail("it is not a res:// path");
  const std::string folder = own_folder(ops);
  const std::string& relative = path->relative();
  if (!folder.empty() && relative.size() > folder.size() && relative.compare(0, folder.size(), folder) == 0 &&
      relative[folder.size()] == '/')
    return path;
  const engine::FolderMount game(ops.tree.data_dir(), engine::ResourceTree::MAX_FILE_BYTES);
  if (game.is_file(relative) || game.is_folder(relative)) return path;
  return engine::fail("it is neither one of the game's files nor in the mod's own folder");
}

// The same for a scene, by its canonical path ("res://a/b" is "res://a/b.json").
engine::Expected<engine::ResourcePath> own_or_game_scene(const Operations& ops, const std::string& text) {
  if (text.size() > MAX_PATH_BYTES) return engine::fail("the path is too long");
  engine::Expected<std::string> canonical = engine::SceneLoader::scene_path(text);
  if (!canonical) return engine::fail(canonical.error());
  return own_or_game_path(ops, *canonical);
}

void refuse(const Operations& ops, const std::string& what, const std::string& path, const std::string& why) {
  engine::log_info("ModLoader", ops.sandbox.name() + ": " + what + " " + path + " refused: " + why);
}

// The work done in C++ counts against the call's budget like the script's own: every byte read and
// every scene built, so a loop of reads or saves stops at the limit as a loop of instructions does.
constexpr std::int64_t BYTES_PER_INSTRUCTION = 8;
constexpr std::int64_t READ_INSTRUCTIONS = 1000;
constexpr std::int64_t SAVE_INSTRUCTIONS = 200000;

void charge(const Operations& ops, std::int64_t instructions) { ops.sandbox.budget_ -= instructions; }

// After the C++ work, with nothing of it left alive: a spent budget ends the call.
void stop_when_spent(lua_State* L, const Operations& ops) {
  if (ops.sandbox.budget_ >= 0) return;
  ops.sandbox.stop_ = LuaSandbox::Stop::Instructions;
  luaL_error(L, "instruction limit reached");
}

// The file's bytes, within the cap; the reason otherwise.
engine::Expected<std::string> read_capped(const Operations& ops, const engine::ResourcePath& path,
                                          std::size_t cap) {
  engine::ResourceData bytes = ops.tree.read(path.text());
  charge(ops, READ_INSTRUCTIONS + (bytes ? static_cast<std::int64_t>(bytes->size()) / BYTES_PER_INSTRUCTION : 0));
  if (!bytes) return engine::fail(bytes.error());
  if (bytes->size() > cap) return engine::fail("the file is larger than " + std::to_string(cap >> 20) + " MB");
  return bytes;
}

std::string sandbox_name(lua_State* L) {
  void* ud = nullptr;
  lua_getallocf(L, &ud);
  return static_cast<LuaSandbox*>(ud)->name();
}

// A folder argument: a res:// path without a trailing slash (kept as given otherwise).
bool res_folder(const std::string& path) { return path.size() <= MAX_PATH_BYTES && path.rfind(RES, 0) == 0; }

std::string join(const std::string& folder, const std::string& name) {
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool folder_exists(const engine::ResourceTree& tree, const std::string& folder) {
  if (!res_folder(folder)) return false;
  std::string path = folder;
  while (path.size() > RES.size() && path.back() == '/') path.pop_back();
  if (path.size() == RES.size()) return true;  // res:// itself
  const std::size_t slash = path.rfind('/');
  const std::string parent = slash < RES.size() ? std::string(RES) : path.substr(0, slash);
  const std::string name = path.substr(slash + 1) + "/";
  for (const std::string& entry : tree.list(parent))
    if (entry == name) return true;
  return false;
}

// Subfolders first, then files, each in code-point order; a folder's own files after its subfolders'.
void walk(const engine::ResourceTree& tree, const std::string& folder, const std::string& ending, bool full,
          int depth, std::vector<std::string>& out) {
  if (depth > MAX_DEPTH) return;
  const std::vector<std::string> entries = tree.list(folder);
  for (const std::string& entry : entries) {
    if (out.size() >= MAX_LISTED_FILES) return;
    if (entry.empty() || entry[0] == '.' || entry.back() != '/') continue;
    walk(tree, join(folder, entry.substr(0, entry.size() - 1)), ending, full, depth + 1, out);
  }
  for (const std::string& entry : entries) {
    if (out.size() >= MAX_LISTED_FILES) return;
    if (entry.empty() || entry[0] == '.' || entry.back() == '/') continue;
    const std::size_t dot = entry.rfind('.');
    const std::string its_ending = dot == std::string::npos ? "" : entry.substr(dot + 1);
    if (ending.empty() || its_ending == ending) out.push_back(full ? join(folder, entry) : entry);
  }
}

// Appends the names to the table at `table`, from its length on; run protected, so that a memory
// error leaves the caller's names to their destructor.
int push_names(lua_State* L) {
  const auto* names = static_cast<const std::vector<std::string>*>(lua_touserdata(L, 1));
  lua_Integer next = static_cast<lua_Integer>(luaL_len(L, 2)) + 1;
  for (const std::string& name : *names) {
    lua_pushlstring(L, name.data(), name.size());
    lua_rawseti(L, 2, next++);
  }
  return 0;
}

// Fills the table at `table` with the names; false with the error on top when a push failed.
bool append_names(lua_State* L, int table, const std::vector<std::string>& names) {
  lua_pushcfunction(L, push_names);
  lua_pushlightuserdata(L, const_cast<std::vector<std::string>*>(&names));
  lua_pushvalue(L, table);
  return lua_pcall(L, 2, 0, 0) == LUA_OK;
}

int lua_get_all_files(lua_State* L) {
  const char* folder_text = luaL_checkstring(L, 1);
  const char* ending_text = luaL_optstring(L, 2, "");
  if (!lua_isnoneornil(L, 3)) luaL_checktype(L, 3, LUA_TTABLE);
  const bool full = lua_isnoneornil(L, 4) ? true : lua_toboolean(L, 4);
  if (lua_isnoneornil(L, 3)) {
    lua_settop(L, 2);
    lua_newtable(L);
  } else {
    lua_settop(L, 3);
  }
  bool pushed = true;
  {
    const std::string folder(folder_text), ending(ending_text);
    if (!folder_exists(tree_of(L), folder)) {
      engine::log_info("ModLoader",
                       sandbox_name(L) + ": An error occurred when trying to access " + folder + ".");
    } else {
      std::vector<std::string> names;
      walk(tree_of(L), folder, ending, full, 0, names);
      pushed = append_names(L, 3, names);
    }
  }
  if (!pushed) return lua_error(L);
  lua_settop(L, 3);
  return 1;
}

int lua_get_scripts(lua_State* L) {
  const char* folder_text = luaL_checkstring(L, 1);
  lua_settop(L, 1);
  lua_newtable(L);
  bool listed = false, pushed = true;
  {
    const std::string folder(folder_text);
    if (folder_exists(tree_of(L), folder)) {
      listed = true;
      std::vector<std::string> names;
      for (const std::string& entry : tree_of(L).list(folder)) {
        if (entry.empty() || entry[0] == '.' || entry.back() == '/') continue;
        if (entry.size() > 4 && entry.compare(entry.size() - 4, 4, ".lua") == 0) names.push_back(entry);
      }
      pushed = append_names(L, 2, names);
    } else {
      engine::log_info("ModLoader", sandbox_name(L) + ": FAILED TO LOAD SCRIPTS");
    }
  }
  if (!pushed) return lua_error(L);
  if (!listed) lua_pushnil(L);
  return 1;
}

int lua_dir_accessible(lua_State* L) {
  const char* folder = luaL_checkstring(L, 1);
  bool found = false;
  {
    found = folder_exists(tree_of(L), std::string(folder));
  }
  lua_pushboolean(L, found);
  return 1;
}

// The image's size from its header when it is a PNG within the caps; only the size is read here,
// the view decodes the file by its path.
int lua_texture_get(lua_State* L) {
  const char* path_text = luaL_checkstring(L, 1);
  Operations& ops = ops_of(L);
  std::uint32_t width = 0, height = 0;
  {
    engine::Expected<engine::ResourcePath> path = own_or_game_path(ops, path_text);
    engine::Expected<std::string> bytes =
        path ? read_capped(ops, *path, MAX_TEXTURE_FILE_BYTES) : engine::fail(path.error());
    engine::Expected<chars::PngSize> size = bytes ? chars::png_size(*bytes) : engine::fail(bytes.error());
    engine::Expected<void> fits =
        size ? chars::check_image_size(size->width, size->height) : engine::fail(size.error());
    if (!fits) {
      refuse(ops, "textureGet", path_text, fits.error());
      ops.text.clear();
    } else {
      ops.text = path->text();
      width = size->width;
      height = size->height;
    }
  }
  stop_when_spent(L, ops);
  if (ops.text.empty()) {
    lua_pushnil(L);
    return 1;
  }
  lua_createtable(L, 0, 3);
  lua_pushlstring(L, ops.text.data(), ops.text.size());
  lua_setfield(L, -2, "path");
  lua_pushinteger(L, width);
  lua_setfield(L, -2, "width");
  lua_pushinteger(L, height);
  lua_setfield(L, -2, "height");
  return 1;
}

// A 16-bit mono stream at 44100 Hz over the file's bytes; a file that is no readable WAV gives the
// stream without data, which plays silence.
int lua_load_sound(lua_State* L) {
  const char* path_text = luaL_checkstring(L, 1);
  Operations& ops = ops_of(L);
  std::size_t data_bytes = 0;
  {
    engine::Expected<engine::ResourcePath> path = own_or_game_path(ops, path_text);
    engine::Expected<std::string> bytes =
        path ? read_capped(ops, *path, MAX_SOUND_FILE_BYTES) : engine::fail(path.error());
    engine::Expected<chars::WavPcm> pcm = bytes ? chars::decode_wav_pcm(*bytes) : engine::fail(bytes.error());
    if (!pcm) {
      refuse(ops, "loadSound", path_text, pcm.error());
      ops.text.clear();
    } else {
      ops.text = path->text();
      data_bytes = bytes->size();
    }
  }
  stop_when_spent(L, ops);
  lua_createtable(L, 0, 4);
  lua_pushlstring(L, ops.text.data(), ops.text.size());
  lua_setfield(L, -2, "path");
  lua_pushinteger(L, 44100);
  lua_setfield(L, -2, "mix_rate");
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "stereo");
  lua_pushinteger(L, static_cast<lua_Integer>(data_bytes));
  lua_setfield(L, -2, "data_bytes");
  return 1;
}

// Raw field access: a scene table's metatable has no say in what is saved.
int raw_field(lua_State* L, int table, const char* key) {
  table = lua_absindex(L, table);
  lua_pushstring(L, key);
  return lua_rawget(L, table);
}
void set_raw_field(lua_State* L, int table, const char* key) {  // the value on top
  table = lua_absindex(L, table);
  lua_pushstring(L, key);
  lua_insert(L, -2);
  lua_rawset(L, table);
}

// The list "children" of the node at `node`, made when missing, pushed.
int push_children(lua_State* L, int node) {
  if (raw_field(L, node, "children") != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    set_raw_field(L, node, "children");
  }
  return lua_gettop(L);
}

// Replaces the node on top by its child named `name`, added by name when it has none.
void enter_child(lua_State* L, const std::string& name) {
  const int node = lua_gettop(L);
  const int children = push_children(L, node);
  const lua_Integer count = static_cast<lua_Integer>(lua_rawlen(L, children));
  for (lua_Integer i = 1; i <= count; ++i) {
    if (lua_rawgeti(L, children, i) == LUA_TTABLE) {
      const bool same = raw_field(L, -1, "name") == LUA_TSTRING && name == lua_tostring(L, -1);
      lua_pop(L, 1);
      if (same) {
        lua_replace(L, node);
        lua_settop(L, node);
        return;
      }
    }
    lua_pop(L, 1);
  }
  lua_createtable(L, 0, 1);
  lua_pushlstring(L, name.data(), name.size());
  set_raw_field(L, lua_absindex(L, -2), "name");
  lua_pushvalue(L, -1);
  lua_rawseti(L, children, count + 1);
  lua_replace(L, node);
  lua_settop(L, node);
}

int lua_append_node_in_scene(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  const char* name_text = luaL_optstring(L, 2, "");
  const char* parent_text = lua_isnoneornil(L, 3) ? "" : luaL_checkstring(L, 3);
  const char* scene_text = luaL_optstring(L, 4, "");
  const bool visible = lua_isnoneornil(L, 5) ? true : lua_toboolean(L, 5);
  Operations& ops = ops_of(L);
  bool refused = false;
  {
    const std::string name(name_text), parent(parent_text), scene(scene_text);
    ops.segments.clear();
    ops.text.clear();
    std::string why;
    if (name.size() > MAX_NODE_NAME_BYTES || name.find('/') != std::string::npos) why = "a node name is one name";
    if (why.empty() && parent.size() > MAX_PATH_BYTES) why = "the parent path is too long";
    for (std::size_t start = 0; why.empty() && start <= parent.size();) {
      const std::size_t slash = std::min(parent.find('/', start), parent.size());
      const std::string segment = parent.substr(start, slash - start);
      if (segment == "..") why = "the parent path climbs out of the scene";
      else if (!segment.empty() && segment != ".") ops.segments.push_back(segment);
      if (ops.segments.size() > static_cast<std::size_t>(engine::SceneLoader::MAX_JSON_DEPTH))
        why = "the parent path is too deep";
      start = slash + 1;
    }
    if (why.empty() && !scene.empty()) {
      engine::Expected<engine::ResourcePath> path = own_or_game_scene(ops, scene);
      if (!path) why = path.error();
      else if (!ops.tree.exists(path->text())) why = "no such scene";
      else ops.text = path->text();
    }
    if (!why.empty()) {
      refuse(ops, "appendNodeInScene", scene.empty() ? name : scene, why);
      refused = true;
    }
  }
  if (refused) return 0;
  lua_settop(L, 5);
  lua_pushvalue(L, 1);
  for (const std::string& segment : ops.segments) enter_child(L, segment);
  const int parent = lua_gettop(L);
  lua_createtable(L, 0, 3);
  const int node = lua_gettop(L);
  if (!ops.text.empty()) {
    lua_pushlstring(L, ops.text.data(), ops.text.size());
    set_raw_field(L, node, "instance");
    if (*name_text) {
      lua_pushstring(L, name_text);
      set_raw_field(L, node, "name");
    }
  } else {
    lua_pushliteral(L, "Node");
    set_raw_field(L, node, "type");
    lua_pushstring(L, *name_text ? name_text : "Node");
    set_raw_field(L, node, "name");
  }
  if (!visible) {
    lua_createtable(L, 0, 1);
    lua_pushboolean(L, 0);
    set_raw_field(L, lua_absindex(L, -2), "visible");
    set_raw_field(L, node, "props");
  }
  const int children = push_children(L, parent);
  lua_pushvalue(L, node);
  lua_rawseti(L, children, static_cast<lua_Integer>(lua_rawlen(L, children)) + 1);
  return 0;
}

bool empty_table(lua_State* L, int index) {
  index = lua_absindex(L, index);
  lua_pushnil(L);
  if (lua_next(L, index) == 0) return true;
  lua_pop(L, 2);
  return false;
}

// The Lua value at `index` as scene data: tables with text keys as objects (keys sorted, so that the
// file is the same in every process), sequences as arrays, texts, whole numbers, booleans and Fixed.
bool to_scene_value(lua_State* L, int index, int depth, std::size_t& budget, engine::Variant& out,
                    std::string& why) {
  if (depth > engine::SceneLoader::MAX_JSON_DEPTH) return why = "the scene is nested too deeply", false;
  if (budget == 0) return why = "the scene is too large", false;
  --budget;
  index = lua_absindex(L, index);
  switch (lua_type(L, index)) {
    case LUA_TSTRING: {
      std::size_t size = 0;
      const char* text = lua_tolstring(L, index, &size);
      if (size > budget) return why = "the scene is too large", false;
      budget -= size;
      out = std::string(text, size);
      return true;
    }
    case LUA_TBOOLEAN:
      out = lua_toboolean(L, index) != 0;
      return true;
    case LUA_TNUMBER:
      if (!lua_isinteger(L, index)) return why = "a number in a scene is whole, a text or a Fixed", false;
      out = static_cast<std::int64_t>(lua_tointeger(L, index));
      return true;
    case LUA_TUSERDATA:
      if (sim::Fixed* fixed = test_fixed_value(L, index)) {
        out = fixed->to_string();
        return true;
      }
      break;
    case LUA_TTABLE: {
      if (!lua_checkstack(L, 4)) return why = "the scene is nested too deeply", false;
      const lua_Integer length = static_cast<lua_Integer>(lua_rawlen(L, index));
      std::map<std::string, engine::Variant> fields;
      lua_Integer keys = 0;
      lua_pushnil(L);
      while (lua_next(L, index) != 0) {
        ++keys;
        if (lua_type(L, -2) == LUA_TSTRING) {
          // An empty table says nothing ({} for "props" or "children" alike): left out.
          if (lua_type(L, -1) == LUA_TTABLE && lua_rawlen(L, -1) == 0 && empty_table(L, -1)) {
            lua_pop(L, 1);
            --keys;
            continue;
          }
          engine::Variant value;
          if (!to_scene_value(L, -1, depth + 1, budget, value, why)) return lua_pop(L, 2), false;
          fields.emplace(lua_tostring(L, -2), std::move(value));
        } else if (!lua_isinteger(L, -2) || lua_tointeger(L, -2) < 1 || lua_tointeger(L, -2) > length) {
          return lua_pop(L, 2), why = "a scene table has only text keys or is a list", false;
        }
        lua_pop(L, 1);
      }
      if (!fields.empty() && keys > static_cast<lua_Integer>(fields.size()))
        return why = "a scene table has only text keys or is a list", false;
      if (fields.empty() && length > 0) {
        engine::Array list;
        for (lua_Integer i = 1; i <= length; ++i) {
          lua_rawgeti(L, index, i);
          engine::Variant value;
          const bool ok = to_scene_value(L, -1, depth + 1, budget, value, why);
          lua_pop(L, 1);
          if (!ok) return false;
          list.push_back(std::move(value));
        }
        out = std::move(list);
        return true;
      }
      engine::Dictionary object;
      for (auto& [key, value] : fields) object.set(key, std::move(value));
      out = std::move(object);
      return true;
    }
    default:
      break;
  }
  return why = std::string("a scene cannot hold a ") + luaL_typename(L, index), false;
}

// Why the scene at `path` in `tree` with `file` laid over it would not do, or empty.
std::string check_saved_scene(const Operations& ops, const std::string& path, const std::string& relative,
                              const std::string& file) {
  engine::ResourceTree trial = ops.tree;
  auto candidate = std::make_shared<engine::MemoryMount>();
  candidate->add(relative, file);
  trial.mount(candidate);
  engine::SceneLoader scenes(trial, ops.classes);
  if (engine::SceneResult loaded = scenes.load(path); !loaded) return loaded.error();
  std::vector<std::string> fighters;
  const sim::CharacterRegistry built_in;
  for (const auto& [name, fighter] : built_in.name_paths()) fighters.push_back(fighter);
  if (auto broken = broken_game_scene(trial, ops.classes, {relative}, fighters)) return *broken;
  return "";
}

int lua_save_scene(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  const char* path_text = luaL_checkstring(L, 2);
  Operations& ops = ops_of(L);
  lua_settop(L, 2);
  {
    ops.text.clear();
    std::string why, canonical_text;
    engine::Expected<engine::ResourcePath> path = own_or_game_scene(ops, path_text);
    if (!ops.sandbox.running_entry()) why = "scenes are saved by the entry script while the mod loads";
    if (why.empty() && !path) why = path.error();
    const std::string canonical = why.empty() ? path->text() : "";
    std::string file, relative;
    if (why.empty()) {
      relative = canonical.substr(RES.size());
      std::size_t budget = std::min(engine::SceneLoader::MAX_SCENE_BYTES, MAX_SAVED_SCENE_BYTES - ops.saved_bytes);
      engine::Variant scene;
      if (!to_scene_value(L, 1, 0, budget, scene, why)) {
      } else if (!scene.is_dictionary()) {
        why = "a scene is a table of one node";
      } else {
        file = engine::to_json_text(scene);
        if (file.size() > engine::SceneLoader::MAX_SCENE_BYTES || file.size() > MAX_SAVED_SCENE_BYTES - ops.saved_bytes)
          why = "the scene is too large";
      }
    }
    if (why.empty()) {
      charge(ops, SAVE_INSTRUCTIONS + static_cast<std::int64_t>(file.size()) / BYTES_PER_INSTRUCTION);
      why = ops.sandbox.budget_ < 0 ? "instruction limit reached" : check_saved_scene(ops, canonical, relative, file);
    }
    if (!why.empty()) {
      refuse(ops, "saveScene", path_text, why);
    } else {
      if (!ops.saved) {
        ops.saved = std::make_shared<engine::MemoryMount>();
        ops.tree.mount(ops.saved);
      }
      ops.saved_bytes += file.size();
      ops.saved->add(relative, std::move(file));
      ops.text = canonical;
    }
  }
  stop_when_spent(L, ops);
  if (ops.text.empty()) {
    lua_pushnil(L);
    return 1;
  }
  lua_pushlstring(L, ops.text.data(), ops.text.size());
  return 1;
}

}  // namespace

void bind_loader_operations(LuaSandbox& sandbox, engine::ResourceTree& tree, const engine::ClassRegistry& classes) {
  auto ops = std::make_shared<Operations>(tree, classes, sandbox);
  sandbox.add_to_loader = [ops](lua_State* L) {
    const luaL_Reg operations[] = {{"_get_all_files", lua_get_all_files},
                                   {"get_scripts", lua_get_scripts},
                                   {"_dir_accessible", lua_dir_accessible},
                                   {"textureGet", lua_texture_get},
                                   {"loadSound", lua_load_sound},
                                   {"appendNodeInScene", lua_append_node_in_scene},
                                   {"saveScene", lua_save_scene},
                                   {nullptr, nullptr}};
    lua_pushlightuserdata(L, ops.get());
    luaL_setfuncs(L, operations, 1);
  };
}

}  // namespace mods

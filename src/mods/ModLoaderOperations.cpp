#include "mods/ModLoaderOperations.h"

#include <lua.hpp>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/ResourceTree.h"
#include "mods/LuaSandbox.h"

namespace mods {

namespace {

constexpr std::string_view RES = "res://";
constexpr std::size_t MAX_PATH_BYTES = 1024;
constexpr int MAX_DEPTH = 32;

const engine::ResourceTree& tree_of(lua_State* L) {
  return *static_cast<const engine::ResourceTree*>(lua_touserdata(L, lua_upvalueindex(1)));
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

}  // namespace

void bind_loader_operations(LuaSandbox& sandbox, const engine::ResourceTree& tree) {
  sandbox.add_to_loader = [&tree](lua_State* L) {
    const luaL_Reg operations[] = {{"_get_all_files", lua_get_all_files},
                                   {"get_scripts", lua_get_scripts},
                                   {"_dir_accessible", lua_dir_accessible},
                                   {nullptr, nullptr}};
    lua_pushlightuserdata(L, const_cast<engine::ResourceTree*>(&tree));
    luaL_setfuncs(L, operations, 1);
  };
}

}  // namespace mods

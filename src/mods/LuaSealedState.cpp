#include "mods/LuaSealedState.h"

#include <lua.hpp>

#include <algorithm>
#include <cstring>

namespace mods {

namespace {

std::uint64_t mix(std::uint64_t hash, std::uint64_t value) { return (hash ^ value) * 1099511628211ull; }

// A value by its contents when it has no identity, else by its address: every object reached at the
// seal is pinned, so its address is its own until the next seal.
std::uint64_t mix_value(lua_State* L, int index, std::uint64_t hash) {
  const int type = lua_type(L, index);
  hash = mix(hash, static_cast<std::uint64_t>(type));
  switch (type) {
    case LUA_TNIL:
      return hash;
    case LUA_TBOOLEAN:
      return mix(hash, static_cast<std::uint64_t>(lua_toboolean(L, index)));
    case LUA_TNUMBER:
      if (lua_isinteger(L, index)) return mix(hash, static_cast<std::uint64_t>(lua_tointeger(L, index)));
      {
        const lua_Number n = lua_tonumber(L, index);
        std::uint64_t bits = 0;
        std::memcpy(&bits, &n, sizeof bits);
        return mix(hash, bits ^ 0x5bd1e995u);
      }
    default:
      return mix(hash, reinterpret_cast<std::uintptr_t>(lua_topointer(L, index)));
  }
}

bool pinned_kind(int type) {
  return type == LUA_TTABLE || type == LUA_TFUNCTION || type == LUA_TUSERDATA || type == LUA_TSTRING ||
         type == LUA_TTHREAD;
}

}  // namespace

// In a protected call (the plan is Lua memory): argument 1 is the LuaSealedState.
int LuaSealedState::build(lua_State* L) {
  auto& self = *static_cast<LuaSealedState*>(lua_touserdata(L, 1));
  lua_settop(L, 0);
  luaL_unref(L, LUA_REGISTRYINDEX, self.plan_ref_);
  self.plan_ref_ = LUA_NOREF;
  self.planned_.clear();
  self.empty_faces_.clear();
  self.seen_.clear();
  luaL_checkstack(L, 8, "sealing the state");
  for (const std::string& name : self.host_tables_) {
    if (lua_getfield(L, LUA_REGISTRYINDEX, name.c_str()) == LUA_TTABLE) self.seen_.insert(lua_topointer(L, -1));
    lua_pop(L, 1);
  }
  lua_newtable(L);  // 1: every object reached, in the order reached; the walk's queue
  lua_Integer count = 0;
  auto reach = [&](int index) {
    if (!pinned_kind(lua_type(L, index)) || !self.seen_.insert(lua_topointer(L, index)).second) return;
    lua_pushvalue(L, index);
    lua_rawseti(L, 1, ++count);
  };
  lua_pushvalue(L, LUA_REGISTRYINDEX);
  reach(-1);
  lua_pop(L, 1);
  for (lua_Integer i = 1; i <= count; ++i) {
    lua_rawgeti(L, 1, i);
    switch (lua_type(L, 2)) {
      case LUA_TTABLE:
        // The registry (reached first) is the host's: only its bindings write it, and those that do
        // refuse inside hooks of simulated objects.
        if (i > 1 && !self.frozen_.count(lua_topointer(L, 2))) {
          // A frozen table's face (its metatable is frozen too) that is empty need only stay empty.
          bool empty_face = false;
          if (lua_getmetatable(L, 2)) {
            empty_face = self.frozen_.count(lua_topointer(L, -1)) != 0;
            lua_pushnil(L);
            empty_face = empty_face && lua_next(L, 2) == 0;
          }
          (empty_face ? self.empty_faces_ : self.planned_).push_back(static_cast<int>(i));
          lua_settop(L, 2);
        }
        if (lua_getmetatable(L, 2)) reach(3);
        lua_settop(L, 2);
        lua_pushnil(L);
        while (lua_next(L, 2) != 0) {
          reach(-2);
          reach(-1);
          lua_pop(L, 1);
        }
        break;
      case LUA_TFUNCTION: {
        int n = 1;
        for (; lua_getupvalue(L, 2, n) != nullptr; ++n) {
          reach(-1);
          lua_pop(L, 1);
        }
        // The host's closures keep their upvalues, except the iterators that move along.
        const bool changes = !lua_iscfunction(L, 2) || std::find(self.moving_.begin(), self.moving_.end(), lua_tocfunction(L, 2)) != self.moving_.end();
        if (n > 1 && changes) self.planned_.push_back(static_cast<int>(i));
        break;
      }
      case LUA_TUSERDATA:
        if (lua_getmetatable(L, 2)) reach(3);
        lua_settop(L, 2);
        for (int n = 1; lua_getiuservalue(L, 2, n) != LUA_TNONE; ++n) {
          reach(-1);
          lua_pop(L, 1);
        }
        break;
      default:
        break;
    }
    lua_settop(L, 1);
  }
  self.plan_ref_ = luaL_ref(L, LUA_REGISTRYINDEX);
  return 0;
}

engine::Expected<void> LuaSealedState::seal(lua_State* L) {
  sealed_ = true;
  failed_ = true;
  if (!lua_checkstack(L, 2)) return engine::fail("its state cannot be sealed: the stack is full");
  lua_pushcfunction(L, build);
  lua_pushlightuserdata(L, this);
  const int status = lua_pcall(L, 1, 0, 0);
  if (status != LUA_OK) {
    const std::string message =
        status == LUA_ERRMEM ? std::string("memory limit reached") : std::string(lua_tostring(L, -1));
    lua_pop(L, 1);
    planned_.clear();
    empty_faces_.clear();
    failure_ = "its state cannot be sealed: " + message;
    return engine::fail(failure_);
  }
  digest_ = digest(L);
  failed_ = false;
  failure_.clear();
  return {};
}

bool LuaSealedState::changed(lua_State* L) const { return failed_ || digest(L) != digest_; }

// Tables by their metatable and entries, functions by their upvalues.
std::uint64_t LuaSealedState::digest(lua_State* L) const {
  if (!lua_checkstack(L, 4)) return ~digest_;  // cannot look: counts as changed
  lua_rawgeti(L, LUA_REGISTRYINDEX, plan_ref_);
  const int plan = lua_gettop(L);
  std::uint64_t hash = 1469598103934665603ull;
  for (const int at : empty_faces_) {
    lua_rawgeti(L, plan, at);
    lua_pushnil(L);
    if (lua_next(L, plan + 1) != 0) hash = mix(hash, static_cast<std::uint64_t>(at));
    lua_settop(L, plan);
  }
  for (const int at : planned_) {
    lua_rawgeti(L, plan, at);
    if (lua_type(L, -1) == LUA_TTABLE) {
      hash = mix(hash, lua_getmetatable(L, -1) ? reinterpret_cast<std::uintptr_t>(lua_topointer(L, -1)) : 0);
      lua_settop(L, plan + 1);
      lua_pushnil(L);
      while (lua_next(L, plan + 1) != 0) {
        hash = mix_value(L, -1, mix_value(L, -2, hash));
        lua_pop(L, 1);
      }
    } else {
      for (int n = 1; lua_getupvalue(L, -1, n) != nullptr; ++n) {
        hash = mix_value(L, -1, hash);
        lua_pop(L, 1);
      }
    }
    lua_settop(L, plan);
  }
  lua_settop(L, plan - 1);
  return hash;
}

}  // namespace mods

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
  self.parts_ = nullptr;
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
  // The parts to hash go on a thread's stack, kept in the array: reached there by index, one step.
  lua_State* parts = lua_newthread(L);
  lua_rawseti(L, 1, 0);
  const int size = static_cast<int>(self.empty_faces_.size() + self.planned_.size());
  if (!lua_checkstack(parts, size + 4)) return luaL_error(L, "too many objects to check");
  for (const std::vector<int>* list : {&self.empty_faces_, &self.planned_}) {
    for (const int at : *list) {
      lua_rawgeti(L, 1, at);
      lua_xmove(L, parts, 1);
    }
  }
  self.parts_ = parts;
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
  digest_ = digest();
  failed_ = false;
  failure_.clear();
  return {};
}

bool LuaSealedState::changed() const { return failed_ || digest() != digest_; }

// Tables by their metatable and entries, functions by their upvalues; the faces only by being empty.
std::uint64_t LuaSealedState::digest() const {
  lua_State* T = parts_;
  const int faces = static_cast<int>(empty_faces_.size());
  const int top = faces + static_cast<int>(planned_.size());
  std::uint64_t hash = 1469598103934665603ull;
  for (int i = 1; i <= faces; ++i) {
    lua_pushnil(T);
    if (lua_next(T, i) != 0) {
      hash = mix(hash, static_cast<std::uint64_t>(i));
      lua_settop(T, top);
    }
  }
  for (int i = faces + 1; i <= top; ++i) {
    if (lua_type(T, i) == LUA_TTABLE) {
      if (lua_getmetatable(T, i)) {
        hash = mix(hash, reinterpret_cast<std::uintptr_t>(lua_topointer(T, -1)));
        lua_pop(T, 1);
      }
      lua_pushnil(T);
      while (lua_next(T, i) != 0) {
        hash = mix_value(T, -1, mix_value(T, -2, hash));
        lua_pop(T, 1);
      }
    } else {
      for (int n = 1; lua_getupvalue(T, i, n) != nullptr; ++n) {
        hash = mix_value(T, -1, hash);
        lua_pop(T, 1);
      }
    }
  }
  return hash;
}

}  // namespace mods

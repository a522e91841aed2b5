#include "mods/ScriptExtensions.h"

#include <lua.hpp>

#include <algorithm>
#include <cstring>

#include "engine/Log.h"
#include "mods/LuaSandbox.h"

namespace mods {

namespace {

void push_variant(lua_State* L, const engine::Variant& value) {
  switch (value.type()) {
    case engine::Variant::Type::Bool:
      lua_pushboolean(L, value.as_bool());
      break;
    case engine::Variant::Type::Int:
      lua_pushinteger(L, value.as_int());
      break;
    case engine::Variant::Type::Real:
      lua_pushnumber(L, value.as_real());
      break;
    case engine::Variant::Type::String: {
      const std::string& text = value.as_string();
      lua_pushlstring(L, text.data(), text.size());
      break;
    }
    default:
      lua_pushnil(L);
  }
}

// `base` of a hook: the next older extension's hook. Upvalues: the registry, the chain position
// below, the path and the hook name. The Lua library's errors are long jumps: the C++ values live in
// a block that ends before one can be raised here.
int call_base(lua_State* L) {
  auto* registry = static_cast<ScriptExtensions*>(lua_touserdata(L, lua_upvalueindex(1)));
  const lua_Integer below = lua_tointeger(L, lua_upvalueindex(2));
  if (below < 0) return 0;
  char message[512] = {0};
  bool failed = false;
  {
    engine::Array args;
    for (int i = 1; i <= lua_gettop(L); ++i) {
      switch (lua_type(L, i)) {
        case LUA_TBOOLEAN:
          args.push_back(lua_toboolean(L, i) != 0);
          break;
        case LUA_TNUMBER:
          if (lua_isinteger(L, i))
            args.push_back(static_cast<std::int64_t>(lua_tointeger(L, i)));
          else
            args.push_back(static_cast<double>(lua_tonumber(L, i)));
          break;
        case LUA_TSTRING: {
          size_t length = 0;
          const char* text = lua_tolstring(L, i, &length);
          args.push_back(std::string(text, length));
          break;
        }
        default:
          args.push_back(engine::Variant());
      }
    }
    const engine::Expected<void> ran =
        registry->call_from(lua_tostring(L, lua_upvalueindex(3)), lua_tostring(L, lua_upvalueindex(4)),
                            static_cast<int>(below), args);
    if (!ran) {
      failed = true;
      std::strncpy(message, ran.error().c_str(), sizeof(message) - 1);
    }
  }
  if (failed) return luaL_error(L, "%s", message);
  return 0;
}

}  // namespace

int ScriptExtensions::lua_install(lua_State* L) {
  const char* path = luaL_checkstring(L, 1);
  luaL_checktype(L, 2, LUA_TTABLE);
  void* ud = nullptr;
  lua_getallocf(L, &ud);
  auto& sandbox = *static_cast<LuaSandbox*>(ud);
  if (!sandbox.extensions) {
    lua_pushboolean(L, 0);
    return 1;
  }
  lua_pushvalue(L, 2);
  const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
  bool installed = false;
  { installed = static_cast<bool>(sandbox.extensions->install(sandbox, path, ref)); }
  lua_pushboolean(L, installed);
  return 1;
}

engine::Expected<void> ScriptExtensions::install(LuaSandbox& sandbox, const std::string& path,
                                                 int table_ref) {
  auto refuse = [&](const std::string& why) -> engine::Expected<void> {
    engine::log_warning("ModLoader", sandbox.name() + ": cannot extend " + path + ": " + why);
    luaL_unref(sandbox.state(), LUA_REGISTRYINDEX, table_ref);
    return engine::fail(why);
  };
  if (!allowed_.count(path)) return refuse("it is not open to mods");
  std::vector<Extension>& chain = chains_[path];
  // One extension of a path per mod: a chain never comes back into a state that is already running.
  if (std::any_of(chain.begin(), chain.end(), [&](const Extension& e) { return e.sandbox == &sandbox; }))
    return refuse("this mod extends it already");
  chain.push_back({&sandbox, table_ref});
  return {};
}

bool ScriptExtensions::has(const std::string& path) const {
  auto it = chains_.find(path);
  return it != chains_.end() && !it->second.empty();
}

engine::Expected<void> ScriptExtensions::call(const std::string& path, const std::string& hook,
                                              const engine::Array& args) {
  auto allowed = allowed_.find(path);
  if (allowed == allowed_.end() || !allowed->second.count(hook))
    return engine::fail(path + " has no hook " + hook + " open to mods");
  auto it = chains_.find(path);
  if (it == chains_.end() || it->second.empty()) return {};
  return call_from(path, hook, static_cast<int>(it->second.size()) - 1, args);
}

engine::Expected<void> ScriptExtensions::call_from(const std::string& path, const std::string& hook,
                                                   int below, const engine::Array& args) {
  auto it = chains_.find(path);
  if (it == chains_.end()) return {};
  const std::vector<Extension>& chain = it->second;
  for (int i = std::min(below, static_cast<int>(chain.size()) - 1); i >= 0; --i) {
    LuaSandbox& sandbox = *chain[static_cast<std::size_t>(i)].sandbox;
    lua_State* L = sandbox.state();
    if (!lua_checkstack(L, static_cast<int>(args.size()) + 4)) return engine::fail("too many arguments");
    lua_rawgeti(L, LUA_REGISTRYINDEX, chain[static_cast<std::size_t>(i)].table_ref);
    lua_pushlstring(L, hook.data(), hook.size());
    if (lua_type(L, -2) != LUA_TTABLE || lua_rawget(L, -2) != LUA_TFUNCTION) {
      lua_pop(L, 2);
      continue;  // this extension leaves the hook to the ones below
    }
    lua_remove(L, -2);
    lua_pushlightuserdata(L, this);
    lua_pushinteger(L, i - 1);
    lua_pushlstring(L, path.data(), path.size());
    lua_pushlstring(L, hook.data(), hook.size());
    lua_pushcclosure(L, call_base, 4);
    for (const engine::Variant& arg : args) push_variant(L, arg);
    engine::Expected<void> ran = sandbox.call(static_cast<int>(args.size()) + 1, 0);
    if (!ran)
      engine::log_warning("ModLoader",
                          sandbox.name() + ": " + hook + " of " + path + " failed: " + ran.error());
    return ran;
  }
  return {};
}

void ScriptExtensions::remove(const LuaSandbox& sandbox) {
  for (auto& [path, chain] : chains_) {
    chain.erase(
        std::remove_if(chain.begin(), chain.end(), [&](const Extension& e) { return e.sandbox == &sandbox; }),
        chain.end());
  }
}

}  // namespace mods

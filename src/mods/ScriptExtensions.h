#pragma once
// Script extensions: a mod's Lua table registered for a class path, whose functions override that
// class's hook surfaces. Only the paths and hooks on the allow-list the game gives can be extended (the
// online layer, the token and install stores and the file manager are not on it); a second extension
// of a path chains onto the first. A hook function is called as fn(base, ...): `base(...)` runs the
// next older extension's hook of that name, or nothing at the bottom of the chain, so an extension
// that does not call it replaces the ones below.
//
// From a mod's entry script: loader.installScriptExtension(PATH, TABLE), `loader` being the script's
// second argument. Hook arguments are nil, booleans, whole numbers, reals and texts.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/Expected.h"
#include "engine/Variant.h"

struct lua_State;

namespace mods {

class LuaSandbox;

class ScriptExtensions {
 public:
  // Class path -> the hook names that may be overridden there.
  using AllowList = std::map<std::string, std::set<std::string>>;
  explicit ScriptExtensions(AllowList allowed) : allowed_(std::move(allowed)) {}

  // Registers the table (a registry reference of the sandbox's state) for the path. Refused paths are
  // told on the console and the reference is released.
  engine::Expected<void> install(LuaSandbox& sandbox, const std::string& path, int table_ref);
  // Runs the hook along the chain of the path, newest extension first. Nothing when no extension of
  // the path has it. A hook that fails is logged with its mod's name and given back.
  engine::Expected<void> call(const std::string& path, const std::string& hook, const engine::Array& args);
  // Drops every extension a sandbox installed (the sandbox is going).
  void remove(const LuaSandbox& sandbox);

  bool has(const std::string& path) const;
  // loader.installScriptExtension in a mod's state.
  static int lua_install(lua_State* L);
  // Runs the hook from chain position `below` down; used by `base`.
  engine::Expected<void> call_from(const std::string& path, const std::string& hook, int below,
                                   const engine::Array& args);

 private:
  struct Extension {
    LuaSandbox* sandbox;
    int table_ref;
  };
  AllowList allowed_;
  std::map<std::string, std::vector<Extension>> chains_;
};

}  // namespace mods

#pragma once
// Script extensions: a mod's Lua table registered for a class path, whose functions override that
// class's hook surfaces. Only the paths and hooks on the allow-list the game gives can be extended (the
// online layer, the token and install stores and the file manager are not on it); a second extension
// of a path chains onto the first. A hook function is called as fn(base, ...): `base(...)` runs the
// next older extension's hook of that name, or nothing at the bottom of the chain, so an extension
// that does not call it replaces the ones below.
//
// Hooks of a simulated object get the object as their first argument after base: fn(base, host, ...).
// The host handle lives for that one call (a kept one refuses every use later) and offers
// host:get(NAME) and host:set(NAME, VALUE) on the object's registered properties, host:call(METHOD,
// ...) on its registered methods, host:name() and host:class(). Decimal properties come as Fixed;
// a float never reaches the object (refused), and real-valued properties, which are presentation
// only, read as nil. A whole number set on a property with a range (a fighter's hp, meters and stock)
// is clamped to it, as the simulation keeps it.
//
// What a hook of a simulated object keeps across ticks goes on the object: host:keep(KEY, VALUE) and
// host:kept(KEY), KEY a text, VALUE nil (removes), a boolean, a whole number, a text or a Fixed. The
// object's copies carry these and its state hash covers them, so the ghost preview, a clone and a
// replay see what the live match saw. Writes to anything else of the mod's own (its globals, the
// upvalues of its functions, the tables they reach) are refused: a hook of a simulated object that
// leaves the mod's state other than it found it fails with that reason (and its mod stops).
//
// A hook that fails (an error, its instruction budget or its memory cap) stops its mod's extensions
// for the rest of the run: the console names the mod, and every chain goes on without it. A hook that
// would run inside a mod whose hook is already running (an object changed from a hook calling back)
// is skipped, so a state is never entered twice and its budget always covers the outer call.
//
// From a mod's entry script: loader.installScriptExtension(PATH, TABLE), `loader` being the script's
// second argument (refused inside hooks of simulated objects). Hook arguments are nil, booleans, whole numbers, reals and texts.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/Expected.h"
#include "engine/Variant.h"

struct lua_State;

namespace engine {
class BetterRng;
class Node;
}  // namespace engine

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
  // the path has it. A hook that fails is logged with its mod's name, its mod is disabled, and the
  // failure is given back. `host`, when given, is the hook's object (see above).
  engine::Expected<void> call(const std::string& path, const std::string& hook, const engine::Array& args,
                              engine::Node* host = nullptr);
  // The first path (most derived class first) whose chain defines the hook runs it. (The simulation's
  // hooks resolve the path once per class instead: ModHooks.)
  engine::Expected<void> call_first(const std::vector<std::string>& paths, const std::string& hook,
                                    const engine::Array& args, engine::Node* host = nullptr);
  // Some extension of the path that is still running has a function for the hook.
  bool defines(const std::string& path, const std::string& hook) const;
  // Drops every extension a sandbox installed (the sandbox is going).
  void remove(const LuaSandbox& sandbox);
  // Stops a mod's extensions for the rest of the run.
  void disable(const LuaSandbox& sandbox, const std::string& why);
  bool is_disabled(const LuaSandbox& sandbox) const { return disabled_.count(&sandbox) != 0; }
  // The names of the mods disabled so far, in the order it happened.
  const std::vector<std::string>& disabled_mods() const { return disabled_names_; }

  bool has(const std::string& path) const;
  bool allows(const std::string& path) const { return allowed_.count(path) != 0; }
  // loader.installScriptExtension in a mod's state.
  static int lua_install(lua_State* L);
  // Runs the hook from chain position `below` down; used by `base`.
  engine::Expected<void> call_from(const std::string& path, const std::string& hook, int below,
                                   const engine::Array& args);

  // The simulated generator of a hook's host (math.random in the hook), or null when it has none.
  // Unset: hooks draw from the sandbox's own generator.
  std::function<engine::BetterRng*(engine::Node&)> host_random;
  // The table of plain values a hook's host keeps (host:keep), or null when it keeps none; a host
  // that has one is simulated, and its hooks may not change their mod's own state.
  std::function<engine::Dictionary*(engine::Node&)> host_vars;
  // The range a whole-number property of the host is kept in, if it has one.
  std::function<std::optional<std::pair<std::int64_t, std::int64_t>>(engine::Node&, const std::string&)>
      property_range;

  // Internal to the host handles.
  engine::Node* live_host(std::uint64_t serial) const;
  // Kept outside the bindings' frames: a Lua error is a long jump that skips destructors there.
  engine::Variant scratch_value;
  std::string scratch_text;

 private:
  struct Extension {
    LuaSandbox* sandbox;
    int table_ref;
  };
  AllowList allowed_;
  std::map<std::string, std::vector<Extension>> chains_;
  // The objects of the hook calls under way, innermost last, each with the serial its handles carry.
  std::vector<std::pair<engine::Node*, std::uint64_t>> hosts_;
  std::uint64_t next_serial_ = 0;
  std::set<const LuaSandbox*> running_;
  std::set<const LuaSandbox*> disabled_;
  std::vector<std::string> disabled_names_;
};

}  // namespace mods

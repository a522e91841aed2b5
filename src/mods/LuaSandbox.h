#pragma once
// One mod's Lua 5.4 state, shut in. What a mod's code gets: the base functions without dofile,
// loadfile and collectgarbage; `load` for text chunks only; table, string (without dump), math and
// utf8. No io, os, package, debug or coroutine. Strings' metatable is locked.
//
// Every call into the state runs under an instruction budget (a count hook) and a memory cap; when
// either runs out the call fails with its reason, and `pcall` inside the script cannot swallow that
// (a library buffer the cap refuses is an ordinary error the script may catch; the cap holds anyway).
//
// Determinism: `math.random` draws from the generator the caller gives (the match's seeded one);
// there is no randomseed. `pairs` and `next` go through a table's keys in a fixed order (integers and
// numbers ascending, then texts by bytes, then false and true), since the stock order follows a
// per-process hash seed; a key of another type has no order that two processes agree on, so
// iterating such a table is an error. Numbers meant for simulated state go through `Fixed` (a
// value type in the script: Fixed(3), Fixed("1.25"), arithmetic and comparison, :raw(), :to_int()),
// never a Lua float; Fixed refuses floats.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/BetterRng.h"
#include "engine/Expected.h"
#include "sim/fixed/Fixed.h"

struct lua_State;

namespace mods {

class ScriptExtensions;

// The script's Fixed values, for the host's own bindings (the state must be a sandbox's).
void push_fixed_value(lua_State* L, sim::Fixed value);
// The Fixed at the index, or null when the value is none.
sim::Fixed* test_fixed_value(lua_State* L, int index);

struct LuaLimits {
  // Virtual machine instructions one call may run.
  std::int64_t instructions_per_call = 20'000'000;
  // Bytes one call may add to the state, and bytes the state may hold at all.
  std::size_t memory_per_call = 32u << 20;
  std::size_t memory_total = 64u << 20;
};

class LuaSandbox {
 public:
  // `random` is the caller's seeded generator; it must outlive the sandbox. `name` labels the mod's
  // console lines.
  LuaSandbox(std::string name, engine::BetterRng& random, LuaLimits limits = {});
  ~LuaSandbox();
  LuaSandbox(const LuaSandbox&) = delete;
  LuaSandbox& operator=(const LuaSandbox&) = delete;

  // Compiles a text chunk (a binary one is refused) and keeps it for `run_loaded`.
  engine::Expected<void> load(const std::string& chunk_name, const std::string& source);
  // Runs the kept chunk with the given text arguments.
  engine::Expected<void> run_loaded(const std::vector<std::string>& args = {});
  // Runs the kept chunk as a mod's entry script: (mod name, loader), the loader table offering
  // installScriptExtension when `extensions` is set.
  engine::Expected<void> run_entry(const std::string& mod_name);
  // Compiles and runs a chunk; its first result as text (tostring), "nil" when none.
  engine::Expected<std::string> run(const std::string& chunk_name, const std::string& source);

  // The Fixed a value of the state's globals holds, for numbers that reach simulated state.
  engine::Expected<sim::Fixed> global_fixed(const std::string& name);

  std::size_t memory_used() const { return used_; }
  const std::string& name() const { return name_; }

  // The state, for the host's own bindings. Calls into it must go through `call`.
  lua_State* state() const { return L_; }
  // lua_pcall under the budget and the cap: the function and its arguments on the stack.
  engine::Expected<void> call(int nargs, int nresults);

  // Where this mod's script extensions go; not owned, may be null.
  ScriptExtensions* extensions = nullptr;
  // More operations for the entry script's loader table (at the top of the stack); see ModLoaderOperations.
  std::function<void(lua_State*)> add_to_loader;
  // During a hook of a simulated object, math.random draws from that object's simulated generator, so
  // that clones, ghosts and replays draw alike; in a hook whose host has none it is an error.
  engine::BetterRng* hook_random = nullptr;
  bool hook_random_missing = false;

  // Internal to the bindings.
  enum class Stop { None, Instructions, Memory };
  Stop stop_ = Stop::None;
  std::int64_t budget_ = 0;
  engine::BetterRng& random_;

 private:
  static void* allocate(void* ud, void* ptr, std::size_t old_size, std::size_t new_size);
  void open_libraries();

  std::string name_;
  LuaLimits limits_;
  std::size_t used_ = 0;
  std::size_t limit_ = 0;
  lua_State* L_ = nullptr;
  int loaded_ref_ = -2;  // LUA_NOREF
};

}  // namespace mods

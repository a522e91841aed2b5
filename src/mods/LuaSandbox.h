#pragma once
// One mod's Lua 5.4 state, shut in. What a mod's code gets: the base functions without dofile,
// loadfile and collectgarbage; `load` for text chunks only; table, string (without dump), math and
// utf8. No io, os, package, debug or coroutine. Strings' metatable is locked.
//
// Every call into the state runs under an instruction budget (a count hook) and a memory cap; when
// either runs out the call fails with its reason, and neither `pcall` nor `xpcall`'s handler inside
// the script runs past that (a library buffer the cap refuses is an ordinary error the script may
// catch; the cap holds anyway). The budget covers work done inside C functions too: the pattern
// functions count their steps (LuaPatterns.h), and every 8 bytes of a long string built
// (concatenation, rep, format, gsub, table.concat) cost one instruction.
//
// Nothing that differs between processes, or between a match and its copies, reaches a script: no
// memory addresses (tostring and print name a table or function by its type, format refuses %p), no
// finalizers (__gc) and no weak tables (__mode). Console output is bounded per call and per run, and
// what is dropped is counted.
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
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/BetterRng.h"
#include "engine/Expected.h"
#include "mods/LuaSealedState.h"
#include "sim/fixed/Fixed.h"

struct lua_State;

namespace mods {

class ScriptExtensions;

// The script's Fixed values, for the host's own bindings (the state must be a sandbox's).
void push_fixed_value(lua_State* L, sim::Fixed value);
// The Fixed at the index, or null when the value is none.
sim::Fixed* test_fixed_value(lua_State* L, int index);

struct LuaLimits {
  // Virtual machine instructions one call may run (with pattern steps and bytes built).
  std::int64_t instructions_per_call = 20'000'000;
  // Bytes one call may add to the state, and bytes the state may hold at all.
  std::size_t memory_per_call = 32u << 20;
  std::size_t memory_total = 64u << 20;
  // Console lines one call may print, and the whole run; longer lines are cut.
  int print_lines_per_call = 20;
  int print_lines_per_run = 2000;
  std::size_t print_line_bytes = 1000;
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
  // The name the kept chunk was loaded under (a mod's entry script: its res:// path).
  const std::string& chunk_name() const { return chunk_name_; }
  // The entry script is running (operations that change what the match is built from are for it alone).
  bool running_entry() const { return running_entry_; }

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
  // The call under way is a hook of a simulated object: it must leave the sealed state as it was.
  bool simulated_call = false;

  // The mod's own state (everything its functions reach: globals, upvalues, tables, metatables) as it
  // stands now becomes the state that hooks of simulated objects must leave as they found it, since
  // no copy or rewind of the match brings it back (LuaSealedState.h). Taken when the entry script has
  // run, and again after each call outside the simulation.
  engine::Expected<void> seal_state();
  // A sealed state is no longer as sealed.
  bool state_changed_since_seal() const;
  bool sealed() const { return sealed_state_.sealed(); }

  // Console lines dropped so far by the limits.
  std::int64_t dropped_lines() const { return dropped_in_run_; }

  // Internal to the bindings.
  bool may_print();
  void print_line(std::string_view text);
  enum class Stop { None, Instructions, Memory };
  Stop stop_ = Stop::None;
  std::int64_t budget_ = 0;
  engine::BetterRng& random_;
  // The shadows and guards of the tables frozen in place (globals, libraries).
  std::unordered_set<const void*> frozen_parts_;

 private:
  static void* allocate(void* ud, void* ptr, std::size_t old_size, std::size_t new_size);
  void report_dropped_lines();
  // The reason a finished call broke a rule that can only be checked afterwards, or empty.
  std::string check_after_call();

  std::string name_;
  LuaLimits limits_;
  std::size_t used_ = 0;
  std::size_t limit_ = 0;
  lua_State* L_ = nullptr;
  int loaded_ref_ = -2;  // LUA_NOREF
  std::string chunk_name_;
  bool running_entry_ = false;
  bool host_globals_frozen_ = false;
  LuaSealedState sealed_state_;
  int printed_in_call_ = 0;
  int printed_in_run_ = 0;
  std::int64_t dropped_in_call_ = 0;
  std::int64_t dropped_in_run_ = 0;
};

}  // namespace mods

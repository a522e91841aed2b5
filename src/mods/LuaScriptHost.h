#pragma once
// The mods' entry scripts in Lua: one LuaSandbox per mod. Loading compiles the entry script read from
// the mod's package; starting runs it with the mod's name as its argument. A script that fails to
// compile, errors, runs past its instruction budget or its memory cap gives the error back, and the
// loader records it in `mods_w_load_errors` and leaves the mod out for the run, its extensions with it.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/BetterRng.h"
#include "mods/LuaSandbox.h"
#include "mods/ModLoader.h"
#include "mods/ScriptExtensions.h"

namespace mods {

class LuaScriptHost : public ModScriptHost {
 public:
  // `random` is the seeded generator every mod's math.random draws from; it must outlive the host.
  // `extensions`, when given, takes the mods' script extensions; it must outlive the host.
  explicit LuaScriptHost(engine::BetterRng& random, LuaLimits limits = {},
                         ScriptExtensions* extensions = nullptr)
      : random_(random), limits_(limits), extensions_(extensions) {}
  ~LuaScriptHost() override;

  engine::Expected<void> load_entry(const ModRecord& record, const std::string& source) override;
  engine::Expected<void> start_entry(const ModRecord& record) override;

  // Told of each mod's state before its entry script runs, and before the state goes (libraries
  // that give mods globals of their own, such as the options library).
  std::function<void(LuaSandbox&)> prepare, release;

  // The sandbox of a mod by its entry script's res:// path, or null.
  LuaSandbox* sandbox(const std::string& script_path);

 private:
  engine::BetterRng& random_;
  LuaLimits limits_;
  ScriptExtensions* extensions_;
  std::map<std::string, std::unique_ptr<LuaSandbox>> sandboxes_;
};

}  // namespace mods

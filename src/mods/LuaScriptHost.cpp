#include "mods/LuaScriptHost.h"

#include "mods/chars/CustomCharacters.h"

namespace mods {

LuaScriptHost::~LuaScriptHost() {
  for (const auto& [path, sandbox] : sandboxes_) {
    if (release) release(*sandbox);
    if (extensions_) extensions_->remove(*sandbox);
  }
}

engine::Expected<void> LuaScriptHost::load_entry(const ModRecord& record, const std::string& source) {
  auto sandbox = std::make_unique<LuaSandbox>(record.name(), random_, limits_);
  sandbox->extensions = extensions_;
  // Every mod may register fighters with the character select.
  chars::bind_css_instance(*sandbox);
  if (prepare) prepare(*sandbox);
  engine::Expected<void> loaded = sandbox->load(record.script_path, source);
  if (!loaded) {
    if (release) release(*sandbox);
    return loaded;
  }
  sandboxes_[record.script_path] = std::move(sandbox);
  return {};
}

engine::Expected<void> LuaScriptHost::start_entry(const ModRecord& record) {
  LuaSandbox* box = sandbox(record.script_path);
  if (!box) return engine::fail("the entry script was not loaded");
  engine::Expected<void> ran = box->run_entry(record.name());
  // What the entry script set up is the mod's state from now on; hooks of the match may only read it.
  if (ran) ran = box->seal_state();
  // A mod that failed is off for the run: its state goes, and with it whatever it set up.
  if (!ran) {
    if (release) release(*box);
    if (extensions_) extensions_->remove(*box);
    sandboxes_.erase(record.script_path);
  }
  return ran;
}

LuaSandbox* LuaScriptHost::sandbox(const std::string& script_path) {
  auto it = sandboxes_.find(script_path);
  return it == sandboxes_.end() ? nullptr : it->second.get();
}

}  // namespace mods

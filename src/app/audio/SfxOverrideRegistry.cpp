/*
 * Keeps one QPointer per override key, so a player that has been destroyed reads back as null
 * instead of dangling; take() stops the previous holder before it registers the new one.
 */
#include "app/audio/SfxOverrideRegistry.h"

#include "app/audio/VariableSound2D.h"

namespace app {

SfxOverrideRegistry& SfxOverrideRegistry::instance() {
  static SfxOverrideRegistry registry;
  return registry;
}

void SfxOverrideRegistry::take(const std::string& key, VariableSound2D* player) {
  // A new key gets an empty entry here, so previous is null and nothing is stopped.
  QPointer<VariableSound2D>& entry = active_sfx_overrides[key];
  VariableSound2D* previous = entry.data();
  // A player never cuts itself, and one that has left the tree is left alone.
  if (previous && previous != player && previous->is_inside_tree() && previous->is_playing())
    previous->stop();
  entry = player;
}

VariableSound2D* SfxOverrideRegistry::find(std::string_view key) const {
  const auto it = active_sfx_overrides.find(key);
  return it == active_sfx_overrides.end() ? nullptr : it->second.data();
}

bool SfxOverrideRegistry::has(std::string_view key) const {
  return active_sfx_overrides.find(key) != active_sfx_overrides.end();
}

void SfxOverrideRegistry::clear() { active_sfx_overrides.clear(); }

}  // namespace app

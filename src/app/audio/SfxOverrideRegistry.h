#pragma once
// Which positional player last played under each override key, so that a new playback of the same
// sound (or the same sound file) can cut the one still ringing. Entries are never removed: a player
// that is gone keeps its key, as an empty entry, until another player takes it.

#include <QPointer>

#include <map>
#include <string>
#include <string_view>

namespace app {

class VariableSound2D;

class SfxOverrideRegistry {
 public:
  // The game's registry; tests make their own.
  static SfxOverrideRegistry& instance();

  // Stops the player registered under the key when it is another one that still exists, is in the
  // tree and is playing; then registers `player` under the key.
  void take(const std::string& key, VariableSound2D* player);
  // The player registered under the key; null when none or gone.
  VariableSound2D* find(std::string_view key) const;
  bool has(std::string_view key) const;
  void clear();

 private:
  std::map<std::string, QPointer<VariableSound2D>, std::less<>> active_sfx_overrides;
};

}  // namespace app

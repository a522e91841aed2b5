#pragma once
// The makers of the fighters' own info panel parts, by declaration: a fighter's `player_info_scene`
// names the part its info panel shows. A fighter without a declaration, or with one nobody
// registered, gets the generic panel alone.

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace app {

class PlayerInfoContent;

class PlayerInfoRegistry {
 public:
  // Makes a fresh part (owned by the panel that asked).
  using Maker = std::function<PlayerInfoContent*()>;

  // The game's registry; tests make their own.
  static PlayerInfoRegistry& instance();

  // A later maker for the same declaration replaces the earlier one.
  void add(const std::string& declaration, Maker maker);
  bool has(std::string_view declaration) const;
  // A new part for the declaration; null when none is registered (or the maker gives none).
  PlayerInfoContent* make(std::string_view declaration) const;

 private:
  std::map<std::string, Maker, std::less<>> makers_;
};

}  // namespace app

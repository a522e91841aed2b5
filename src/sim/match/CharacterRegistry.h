#pragma once
// The playable characters: an ordered map from character name to the resource path of its scene. The
// built-in five come first; mod characters are added after them under "F-<folder hash>__<name>", whose
// part after "__" is the short name. A replay or a peer may name a mod character this machine has
// under another hash, so lookups fall back to the first entry with the same short name.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sim {

class CharacterRegistry {
 public:
  using Entry = std::pair<std::string, std::string>;  // name, scene path

  // Starts with the built-in characters.
  CharacterRegistry();

  const std::vector<Entry>& name_paths() const { return entries_; }

  // Appends a character, or gives an existing name its new path in place.
  void add(std::string name, std::string path);
  // Returns whether the name was registered.
  bool remove(std::string_view name);

  // The path registered under that exact name; else the path of the first entry, in registry order,
  // whose short name equals the name's short name; else an empty text.
  std::string character_path(std::string_view name) const;
  // The part after the first "__" up to the next "__"; the name itself when it has no "__".
  static std::string character_display_name(std::string_view name);
  // The name screens show for a character given by registry name or by scene path ("res://..."):
  // the short name of the name, or of the first entry registered with the path; a path that nothing
  // is registered with shows its last segment.
  std::string shown_name(std::string_view name_or_path) const;
  // True for an empty name (no character chosen yet) and for any name character_path resolves.
  bool has_character(std::string_view name) const;

 private:
  std::vector<Entry> entries_;
};

}  // namespace sim

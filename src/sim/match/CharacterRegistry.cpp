/*
 * Keeps the characters as name and path pairs in a vector and answers each query by a linear
 * search, so registration order settles ties between entries that share a short name or a path.
 * Short names are never stored: character_display_name cuts them from the full name at each
 * comparison.
 */
#include "sim/match/CharacterRegistry.h"

#include <algorithm>

namespace sim {

CharacterRegistry::CharacterRegistry()
    : entries_{{"Ninja", "res://characters/stickman/Stickman"},
               {"Cowboy", "res://characters/swordandgun/SwordGuy"},
               {"Wizard", "res://characters/wizard/Wizard"},
               {"Robot", "res://characters/robo/Robot"},
               {"Mutant", "res://characters/mutant/Beast"}} {}

void CharacterRegistry::add(std::string name, std::string path) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == name; });
  if (it != entries_.end()) {
    // Replacing the path in place keeps the entry's position, and with it its rank in the
    // short-name fallback.
    it->second = std::move(path);
    return;
  }
  entries_.emplace_back(std::move(name), std::move(path));
}

bool CharacterRegistry::remove(std::string_view name) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == name; });
  if (it == entries_.end()) return false;
  entries_.erase(it);
  return true;
}

std::string CharacterRegistry::character_path(std::string_view name) const {
  for (const Entry& e : entries_) {
    if (e.first == name) return e.second;
  }
  // The exact pass has finished by now, so an exact match late in the list beats an earlier entry
  // that shares just the short name.
  const std::string short_name = character_display_name(name);
  for (const Entry& e : entries_) {
    if (character_display_name(e.first) == short_name) return e.second;
  }
  return {};
}

std::string CharacterRegistry::character_display_name(std::string_view name) {
  const std::size_t first = name.find("__");
  if (first == std::string_view::npos) return std::string(name);
  const std::string_view rest = name.substr(first + 2);
  // With "F-12__Robot__b", rest is "Robot__b" and the result "Robot"; without a second "__", find
  // gives npos and substr keeps all of rest.
  return std::string(rest.substr(0, rest.find("__")));
}

std::string CharacterRegistry::shown_name(std::string_view name_or_path) const {
  if (name_or_path.rfind("res://", 0) != 0) return character_display_name(name_or_path);
  for (const Entry& e : entries_) {
    if (e.second == name_or_path) return character_display_name(e.first);
  }
  return std::string(name_or_path.substr(name_or_path.find_last_of('/') + 1));
}

bool CharacterRegistry::has_character(std::string_view name) const {
  return name.empty() || !character_path(name).empty();
}

}  // namespace sim

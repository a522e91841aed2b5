/*
 * Checks how a character name, plain or prefixed as in F-1a2b__Ninja, leads to a scene path and to
 * the name shown to players. The short name links both directions: a path lookup falls back to it
 * when no entry matches exactly, and a shown name is reduced to it. Tests that add or remove
 * entries work on their own registry, so no change carries over.
 */
#include "sim/match/CharacterRegistry.h"

#include <gtest/gtest.h>

namespace sim {
namespace {

TEST(CharacterRegistryTest, StartsWithTheBuiltInCharactersInOrder) {
  const CharacterRegistry registry;
  const std::vector<CharacterRegistry::Entry> expected{
      {"Ninja", "res://characters/stickman/Stickman"}, {"Cowboy", "res://characters/swordandgun/SwordGuy"},
      {"Wizard", "res://characters/wizard/Wizard"},    {"Robot", "res://characters/robo/Robot"},
      {"Mutant", "res://characters/mutant/Beast"},
  };
  EXPECT_EQ(registry.name_paths(), expected);
}

// A name without a separator is returned whole. F-1a2b__Hero__v2 gives Hero, since the second
// separator ends the part, and a name that stops right after the first gives an empty string.
TEST(CharacterRegistryTest, DisplayNameIsThePartBetweenTheFirstTwoSeparators) {
  struct Case {
    std::string_view name, display;
  };
  for (const Case& c : {Case{"Ninja", "Ninja"}, Case{"F-1a2b__Ninja", "Ninja"},
                        Case{"F-1a2b__Hero__v2", "Hero"}, Case{"F-1a2b__", ""}, Case{"", ""}}) {
    EXPECT_EQ(CharacterRegistry::character_display_name(c.name), c.display) << c.name;
  }
}

TEST(CharacterRegistryTest, ShownNameIsTheRegistryShortNameForANameOrAPath) {
  CharacterRegistry registry;
  registry.add("F-aa__Blade", "res://mods/aa/Blade");
  struct Case {
    std::string_view given, shown;
  };
  for (const Case& c :
       {Case{"Ninja", "Ninja"}, Case{"F-aa__Blade", "Blade"},
        Case{"res://characters/stickman/Stickman", "Ninja"}, Case{"res://mods/aa/Blade", "Blade"},
        // A scene nothing is registered with is named by its file.
        Case{"res://characters/BaseChar", "BaseChar"}, Case{"", ""}}) {
    EXPECT_EQ(registry.shown_name(c.given), c.shown) << c.given;
  }
}

TEST(CharacterRegistryTest, PathPrefersTheExactNameThenTheFirstSameShortName) {
  CharacterRegistry registry;
  registry.add("F-aa__Blade", "res://mods/aa/Blade");
  registry.add("F-bb__Blade", "res://mods/bb/Blade");

  EXPECT_EQ(registry.character_path("Robot"), "res://characters/robo/Robot");
  // A mod character named after a built-in one falls back to the built-in scene.
  EXPECT_EQ(registry.character_path("F-1a2b__Ninja"), "res://characters/stickman/Stickman");
  // The exact match has to win here: by short name alone, the earlier F-aa entry would answer.
  EXPECT_EQ(registry.character_path("F-bb__Blade"), "res://mods/bb/Blade");
  // Another machine's hash of the same mod: the first registered entry of that short name.
  EXPECT_EQ(registry.character_path("F-cc__Blade"), "res://mods/aa/Blade");
  EXPECT_EQ(registry.character_path("Blade"), "res://mods/aa/Blade");
  EXPECT_EQ(registry.character_path("Pirate"), "");
}

// The empty name counts as present, although it names no entry. Other names count when their exact
// or short name resolves, so F-1a2b__Mutant passes through the built-in Mutant.
TEST(CharacterRegistryTest, HasCharacterForEmptyAndResolvableNamesOnly) {
  const CharacterRegistry registry;
  EXPECT_TRUE(registry.has_character(""));
  EXPECT_TRUE(registry.has_character("Wizard"));
  EXPECT_TRUE(registry.has_character("F-1a2b__Mutant"));
  EXPECT_FALSE(registry.has_character("Pirate"));
  EXPECT_FALSE(registry.has_character("F-1a2b__Pirate"));
}

TEST(CharacterRegistryTest, AddReplacesAnExistingNameInPlaceAndRemoveForgetsIt) {
  CharacterRegistry registry;
  registry.add("Wizard", "res://mods/w/Wizard");
  EXPECT_EQ(registry.name_paths().size(), 5u);
  // Still at index 2 of 5: replacing keeps the position, so the list order stays stable.
  EXPECT_EQ(registry.name_paths()[2], CharacterRegistry::Entry("Wizard", "res://mods/w/Wizard"));

  EXPECT_TRUE(registry.remove("Wizard"));
  // The result tells whether an entry was there, so a second removal gives false.
  EXPECT_FALSE(registry.remove("Wizard"));
  EXPECT_EQ(registry.character_path("Wizard"), "");
  EXPECT_EQ(registry.name_paths().size(), 4u);
}

}  // namespace
}  // namespace sim

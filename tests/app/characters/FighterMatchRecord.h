#pragma once
// Match data for a view or panel test of real fighters: the base record with the two named fighters
// (registry names or scene paths), the fighters' classes registered first.

#include <string>

#include "app/view/MatchFixture.h"
#include "characters/CharacterClasses.h"
#include "engine/ClassRegistry.h"

namespace app::test {

inline engine::Dictionary fighter_match_record(const std::string& p1,
                                               const std::string& p2 = "res://characters/BaseChar") {
  characters::register_character_classes(engine::ClassRegistry::global());
  engine::Dictionary record = base_match_record();
  engine::Dictionary chars;
  chars.set(1, engine::Dictionary{{"name", p1}});
  chars.set(2, engine::Dictionary{{"name", p2}});
  record.set("selected_characters", chars);
  return record;
}

}  // namespace app::test

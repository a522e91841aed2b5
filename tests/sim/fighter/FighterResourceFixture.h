#pragma once
// Helpers for the resource and presentation tests: a store that remembers what it was asked to
// unlock, a fighter pair with extra states, and the online session of one side.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sim/fighter/FighterFixture.h"
#include "sim/fighter/FighterView.h"

namespace sim::test {

class RecordingAchievementStore : public AchievementStore {
 public:
  void unlock_achievement(std::string_view name) override { unlocked.emplace_back(name); }
  std::vector<std::string> unlocked;
};

// An online match seen by the player of local_side, with the store attached to both fighters.
inline void go_online(FighterPair& pair, AchievementStore& store, std::int64_t local_side = 1) {
  for (Fighter* fighter : {pair.p1, pair.p2}) {
    fighter->presentation_session.online = true;
    fighter->presentation_session.local_player_id = local_side;
    fighter->presentation_session.achievements = &store;
  }
}

inline void attach_store(FighterPair& pair, AchievementStore& store) {
  pair.p1->presentation_session.achievements = &store;
  pair.p2->presentation_session.achievements = &store;
}

// A lone fighter of the given states in the world's match, initialised.
inline Fighter& add_lone_fighter(SimWorld& world, const std::vector<StateRecipe>& states) {
  register_fighter_classes(engine::ClassRegistry::global());
  register_character_state_classes(engine::ClassRegistry::global());
  auto* fighter = static_cast<Fighter*>(world.match->add_fighter(make_object<Fighter>(states, "P1"), 1));
  fighter->init();
  return *fighter;
}

// The match's recorded events of one kind.
inline std::vector<PresentationEvent> events_of(const FighterPair& pair, PresentationEvent::Kind kind) {
  std::vector<PresentationEvent> found;
  for (const PresentationEvent& event : pair.world.match->events()) {
    if (event.kind == kind) found.push_back(event);
  }
  return found;
}

}  // namespace sim::test

#pragma once
// A match between two fighters, played as the game plays it: the frame driver over the match's own
// turn loop, records submitted through the fighters' action check.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/ResourceTree.h"
#include "engine/SceneLoader.h"
#include "engine/SceneTree.h"
#include "sim/match/FrameDriver.h"
#include "sim/match/Game.h"
#include "sim/replay/ReplayManager.h"

namespace characters::test {

// An action record, as a side submits it at a turn.
inline engine::Dictionary act(const char* action, engine::Variant data = {}, engine::Variant extra = {}) {
  engine::Dictionary record{{"action", action}};
  if (!data.is_nil()) record.set("data", data);
  if (!extra.is_nil()) record.set("extra", extra);
  return record;
}
inline engine::Dictionary xy(std::int64_t x, std::int64_t y) {
  return engine::Dictionary{{"x", x}, {"y", y}};
}

class FighterMatch {
 public:
  // Both sides by registry name or scene path.
  FighterMatch(const std::string& p1, const std::string& p2, std::int64_t seed = 1,
               std::int64_t game_length = 3000);
  ~FighterMatch();
  FighterMatch(const FighterMatch&) = delete;
  FighterMatch& operator=(const FighterMatch&) = delete;

  sim::Game& game() { return *game_; }
  sim::Fighter& p1() { return *game_->get_player(1); }
  sim::Fighter& opponent() { return *game_->get_player(2); }
  engine::SceneLoader& loader() { return loader_; }
  engine::Node& root() { return tree_.get_root(); }
  void end_frame() { tree_.end_frame(); }

  // Frames until both turns are open; false when the match ended first.
  bool until_turns();
  // Both sides' records at the open turn (P2 continues unless given).
  sim::ActionCheck submit(const std::string& action, const engine::Variant& data = {},
                          const engine::Variant& extra = {}, const std::string& opponent_action = "Continue");
  // One physics frame; frames until the match reaches `tick` (or has simulated n more ticks), both
  // sides continuing at any turn.
  void frame();
  void until_tick(std::int64_t tick);
  void ticks(std::int64_t n);
  // Plays both sides' records turn by turn (then "Continue") to the end of the match: the whole-match
  // state hash every `every` ticks and at the end, and the records a fighter refused. A record not
  // offered yet waits a few turns.
  struct Played {
    std::vector<std::pair<std::int64_t, std::uint32_t>> points;
    std::vector<std::string> refusals;
  };
  Played play(const std::vector<engine::Dictionary>& p1, const std::vector<engine::Dictionary>& p2,
              std::int64_t every);

 private:
  engine::SceneTree tree_;
  engine::ResourceTree resources_;
  engine::SceneLoader loader_;
  sim::ReplayManager replays_;
  sim::FrameDriver driver_;
  sim::GameTurnLoop loop_;
  sim::Game* game_ = nullptr;
  // Records are in for the turn that is open.
  bool submitted_ = false;
};

}  // namespace characters::test

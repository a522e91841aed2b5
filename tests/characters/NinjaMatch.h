#pragma once
// A match with the ninja, played as the game plays it: the frame driver over the match's own turn
// loop, records submitted through the fighters' action check.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "characters/stickman/Ninja.h"
#include "engine/ResourceTree.h"
#include "engine/SceneLoader.h"
#include "engine/SceneTree.h"
#include "sim/match/FrameDriver.h"
#include "sim/match/Game.h"
#include "sim/replay/ReplayManager.h"

namespace characters::test {

class NinjaMatch {
 public:
  // P1 is the ninja; P2 the ninja too, or the base fighter.
  explicit NinjaMatch(bool ninja_opponent = true, std::int64_t seed = 1, std::int64_t game_length = 3000);
  ~NinjaMatch();
  NinjaMatch(const NinjaMatch&) = delete;
  NinjaMatch& operator=(const NinjaMatch&) = delete;

  sim::Game& game() { return *game_; }
  stickman::Ninja& ninja() { return *static_cast<stickman::Ninja*>(game_->get_player(1)); }
  sim::Fighter& opponent() { return *game_->get_player(2); }
  engine::SceneLoader& loader() { return loader_; }
  engine::Node& root() { return tree_.get_root(); }
  void end_frame() { tree_.end_frame(); }

  // Frames until both turns are open; false when the match ended or stopped first.
  bool until_turns();
  // Both sides' records at the open turn (P2 continues unless given).
  sim::ActionCheck submit(const std::string& action, const engine::Variant& data = {},
                          const engine::Variant& extra = {});
  // One physics frame.
  void frame();
  // Plays both sides' records turn by turn (then "Continue") to the end of the match: the whole-match
  // state hash every `every` ticks and at the end, and the records a fighter refused.
  struct Played {
    std::vector<std::pair<std::int64_t, std::uint32_t>> points;
    std::vector<std::string> refusals;
  };
  Played play(const std::vector<engine::Dictionary>& p1, const std::vector<engine::Dictionary>& p2,
              std::int64_t every);
  // Frames until the match has simulated n more ticks.
  void ticks(std::int64_t n);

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

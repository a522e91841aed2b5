#pragma once
// Two machines of one online match, each with its own running match of two "Tester" fighters and its
// own replays, joined by an in-memory link with the sides assigned.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "net/SessionFixture.h"
#include "sim/match/GameFixture.h"
#include "sim/replay/ReplayManager.h"

namespace net::test {

// One machine's match and replays.
struct LocalMatch {
  explicit LocalMatch(const std::filesystem::path& dir) : replays(dir) {
    world.game->replay_manager = &replays;
  }
  sim::test::GameWorld world;
  sim::ReplayManager replays;
  sim::Game& game() const { return *world.game; }
};

class MatchSession : public Session {
 protected:
  MatchSession()
      : dir_(std::filesystem::path(::testing::TempDir()) /
             ("net-match-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()))) {
    std::filesystem::remove_all(dir_);
    host_match = std::make_unique<LocalMatch>(dir_ / "host");
    guest_match = std::make_unique<LocalMatch>(dir_ / "guest");
  }
  ~MatchSession() override { std::filesystem::remove_all(dir_); }

  // Connects, assigns the sides and starts the same match on both machines.
  void start_matches() {
    connect_and_assign();
    for (auto [machine, match] : {std::pair{&host, host_match.get()}, std::pair{&guest, guest_match.get()}}) {
      match->world.start_ok();
      machine->network.replay_manager = &match->replays;
      machine->network.game = &match->game();
    }
  }
  LocalMatch& match_of(const Machine& machine) const {
    return &machine == &host ? *host_match : *guest_match;
  }

  std::filesystem::path dir_;
  std::unique_ptr<LocalMatch> host_match, guest_match;
};

}  // namespace net::test

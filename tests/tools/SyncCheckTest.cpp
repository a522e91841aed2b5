// The determinism checks can fail: a clone made to diverge is reported, at the tick it diverged.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "sim/fighter/Fighter.h"
#include "sim/match/Game.h"
#include "tools/MatchScript.h"
#include "tools/RandomPlay.h"
#include "tools/SyncCheck.h"

namespace tools::test {
namespace {

engine::Dictionary base_match() {
  const engine::Dictionary character{{"name", "res://characters/BaseChar"}};
  return engine::Dictionary{{"selected_characters", engine::Dictionary{{1, character}, {2, character}}},
                            {"seed", 4},
                            {"stage_width", 1100},
                            {"game_length", 120},
                            {"char_distance", 100}};
}

struct SyncRun {
  std::int64_t ticks = 0;
  std::int64_t mismatches = 0;
  std::optional<Mismatch> first;
};

SyncRun sync_run(std::int64_t seed, const std::function<void(sim::Game&)>& tamper) {
  HeadlessMatch match;
  const sim::GameStartResult started = match.start(base_match());
  EXPECT_TRUE(started) << started.error();
  SyncCheck sync(match.tree().get_root());
  sync.tamper_clone = tamper;
  RandomPlay random(seed);
  PlayOptions options;
  options.random = &random;
  options.before_submit = [&](const std::array<engine::Dictionary, 2>& records) {
    sync.start_ghost(match.game(), records);
  };
  std::ostringstream out, err;
  EXPECT_EQ(play_match(match, sync, options, out, err), 0) << err.str();
  return {sync.ticks(), sync.mismatches(), sync.first()};
}

TEST(SyncCheckTest, AnUntouchedMatchAgreesWithItsClonesAndGhosts) {
  const SyncRun run = sync_run(3, nullptr);
  EXPECT_GT(run.ticks, 100);
  EXPECT_EQ(run.mismatches, 0);
  EXPECT_FALSE(run.first.has_value());
}

TEST(SyncCheckTest, AClonePushedOnePixelAsideIsReportedAtThatTick) {
  constexpr std::int64_t DIVERGE_AT = 40;
  const SyncRun run = sync_run(3, [](sim::Game& clone) {
    // The clone is taken before the tick that makes current_tick DIVERGE_AT.
    if (clone.current_tick + 1 != DIVERGE_AT) return;
    sim::Fighter& p1 = *clone.p1();
    p1.set_pos(p1.get_pos().x + 1, p1.get_pos().y);
  });
  ASSERT_TRUE(run.first.has_value());
  EXPECT_EQ(run.first->check, "clone");
  EXPECT_EQ(run.first->tick, DIVERGE_AT);
  EXPECT_EQ(run.first->differs, std::vector<std::string>{"P1"});
  // Only the one tampered clone differs; every other clone is taken afresh from the live match.
  EXPECT_EQ(run.mismatches, 1);
}

}  // namespace
}  // namespace tools::test

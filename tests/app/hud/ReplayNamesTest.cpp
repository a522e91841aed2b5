// A replay shows the players' names it holds, whatever this machine's own profile name is; a match this
// machine sets up writes its names into the replays it saves.
#include <gtest/gtest.h>

#include "MatchScreen.h"
#include "app/hud/HudLayer.h"
#include "sim/replay/ReplayManager.h"

namespace app::test {
namespace {

class ReplayNamesTest : public ::testing::Test {
 protected:
  // Saves the open match as a replay and opens it again, with `profile` as this machine's name by then.
  // without_names: the replay holds no names (as the headless tool writes them).
  void reopen_as_replay(const std::string& profile, bool without_names = false) {
    MainScene* scene = screen_.scene();
    screen_.frames(30);
    engine::Dictionary data = scene->match_data().duplicate(true);
    if (without_names) data.erase("user_data");
    const sim::ReplaySaveResult saved = scene->replays().save_replay(data, "names");
    ASSERT_TRUE(saved) << saved.error();
    screen_.global().custom_name = profile;
    const auto path = scene->replays().folders().root / saved.file_name;
    ASSERT_TRUE(scene->open_replay_file(path)) << path;
    screen_.frames(2);
  }
  std::string name(std::int64_t side) const { return screen_.scene()->hud()->side(side).username.text.toStdString(); }

  MatchScreen screen_;
};

TEST_F(ReplayNamesTest, AReplayShowsTheNamesItHolds) {
  screen_.open(QSize(1280, 720), "Robot", "Cowboy", R"(, "user_data": {"p1": "Alice", "p2": "Bob"})");
  ASSERT_EQ(name(1), "Alice");
  reopen_as_replay("Local");
  EXPECT_EQ(name(1), "Alice");
  EXPECT_EQ(name(2), "Bob");
}

// Both sides of a local match are played on this machine: each shows its fighter, whatever the
// profile's name, and the replay keeps those names.
TEST_F(ReplayNamesTest, ALocalMatchShowsTheSameKindOfNameOnBothSidesAndItsReplayKeepsThem) {
  screen_.prepare = [](Global& global) { global.custom_name = "Carol"; };
  screen_.open(QSize(1280, 720), "Robot", "Cowboy");
  EXPECT_EQ(name(1), "Robot");
  EXPECT_EQ(name(2), "Cowboy");
  reopen_as_replay("Someone Else");
  EXPECT_EQ(name(1), "Robot");
  EXPECT_EQ(name(2), "Cowboy");
}

TEST_F(ReplayNamesTest, AReplayWithoutNamesShowsItsFightersNotThisMachinesProfile) {
  screen_.prepare = [](Global& global) { global.custom_name = "Carol"; };
  screen_.open(QSize(1280, 720), "Robot", "Cowboy");
  reopen_as_replay("Carol", true);
  EXPECT_EQ(name(1), "Robot");
  EXPECT_EQ(name(2), "Cowboy");
}

}  // namespace
}  // namespace app::test

// A replay records the mods that changed its match and plays only with them.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/Files.h"
#include "engine/MsgPack.h"
#include "sim/replay/ReplayManager.h"
#include "sim/replay/ReplayMods.h"

namespace sim {
namespace {

namespace fs = std::filesystem;
using engine::Array;
using engine::Dictionary;
using engine::Variant;

// Each hash is 32 lower-case hex digits, the form the damaged-record test below shows to be
// needed: the same length in upper case, or a shorter text, is refused.
const std::string HASH_A(32, 'a');
const std::string HASH_B(32, 'b');
const std::string HASH_C(32, 'c');

// Returns the entry as a Variant so that it can stand directly in an Array of mods. The default
// version lets most cases differ by name and hash alone.
Variant entry(const std::string& name, const std::string& hash, const std::string& version = "1.0") {
  return Dictionary{{"name", name}, {"version", version}, {"hash", hash}};
}

// Sides are keyed by the whole numbers 1 and 2. There is no "mods" key here: a recorder adds it
// from set_mods, and the tests of old or damaged records depend on its absence.
Dictionary match_data() {
  return Dictionary{{"selected_characters",
                     Dictionary{{1, Dictionary{{"name", "Ninja"}}}, {2, Dictionary{{"name", "Robot"}}}}},
                    {"seed", 7}};
}

class ReplayModsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep test processes that run at the same time out of each
    // other's folders.
    dir_ = fs::temp_directory_path() / ("stillframe-replay-mods-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that ended before TearDown may have left files under the same name, so the folder is
    // emptied before use.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A replay saved by an installation running these mods.
  fs::path saved_with(const Array& mods) {
    // The mods go in through set_mods and not through match_data, so the load checks below also
    // prove that save_replay writes them.
    ReplayManager recorder(dir_);
    recorder.set_mods(mods);
    // One action on side 1 at tick 0 is the mark the tests look for: a player that has it took
    // over the frames of this replay.
    recorder.record_action(1, 0,
                           Dictionary{{"action", "Wait"}, {"data", Variant()}, {"extra", Dictionary()}});
    const ReplaySaveResult saved = recorder.save_replay(match_data(), "match");
    // EXPECT and not ASSERT, because a fatal gtest assertion can't be used in a function that
    // returns a value.
    EXPECT_TRUE(saved) << saved.error();
    return saved.path;
  }

  fs::path dir_;
};

// Each case saves a replay under one list of mods and loads it under another. A load that succeeds
// must bring in the frames, and a refused one must leave the player without them. Missing mods,
// surplus mods and another package under the same name are all refused.
TEST_F(ReplayModsTest, AReplayPlaysOnlyWithTheModsItWasRecordedWith) {
  struct Case {
    const char* what;
    Array recorded, own;
    std::string error;  // empty: it loads
  };
  const Case cases[] = {
      {"the same mods", Array{entry("grapple", HASH_A)}, Array{entry("grapple", HASH_A)}, ""},
      {"no mods on either side", Array{}, Array{}, ""},
      {"the mods missing here", Array{entry("grapple", HASH_A)}, Array{},
       "This replay needs the mods it was recorded with.\nDifferences: grapple"},
      {"another version of the mod", Array{entry("grapple", HASH_A)}, Array{entry("grapple", HASH_B, "1.1")},
       "This replay needs the mods it was recorded with.\nDifferences: grapple (diff. versions)"},
      {"a mod here that the match did not run", Array{}, Array{entry("turbo", HASH_C)},
       "This replay needs the mods it was recorded with.\nDifferences: turbo"},
  };
  for (const Case& c : cases) {
    const fs::path path = saved_with(c.recorded);
    // A fresh manager per case starts with no actions, so whatever action_at finds can only come
    // from the load under test.
    ReplayManager player(dir_);
    player.set_mods(c.own);
    const ReplayReadResult loaded = player.load_replay(path);
    if (c.error.empty()) {
      ASSERT_TRUE(loaded) << c.what << ": " << loaded.error();
      // Holds for the case without mods too: the replay then carries an empty list, which is not
      // the same as carrying no record at all.
      EXPECT_EQ(loaded->match_data.get("mods"), Variant(c.recorded)) << c.what;
      EXPECT_TRUE(player.action_at(1, 0)) << c.what;
    } else {
      ASSERT_FALSE(loaded) << c.what;
      // The path in front of the message comes from load_replay; check_replay_mods, tested on its
      // own below, reports without it.
      EXPECT_EQ(loaded.error(), path.string() + ": " + c.error) << c.what;
      // Nothing of the refused replay reaches the record a match would play.
      EXPECT_FALSE(player.action_at(1, 0)) << c.what;
    }
    // Looking at a replay in the browser is not playing it.
    EXPECT_TRUE(player.read_replay(path)) << c.what;
  }
}

// A replay without a "mods" key loads whatever the player runs, here with "grapple" set. Compare
// the table above, where a recorded empty list refuses a player who runs "turbo": absent means
// unknown, empty means none.
TEST_F(ReplayModsTest, AReplayFromBeforeTheRecordStillPlays) {
  Dictionary old = match_data();
  old.set("frames", Dictionary{{1, Dictionary{{0, Dictionary{{"action", "Jump"}}}}}, {2, Dictionary()}});
  old.set("version", "1.11.0");
  // No manager saves anything in this test, so the folder has to be made by hand before the file
  // is written.
  fs::create_directories(dir_ / "replay");
  const engine::Bytes bytes = engine::encode_msgpack(Variant(old));
  // The view is built with an explicit size because MessagePack bytes may contain zeros, at which
  // a plain C string would end.
  ASSERT_TRUE(
      engine::write_file_atomic(dir_ / "replay" / "old.replay",
                                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
  ReplayManager player(dir_);
  player.set_mods(Array{entry("grapple", HASH_A)});
  const ReplayReadResult loaded = player.load_replay(dir_ / "replay" / "old.replay");
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_EQ(player.action_at(1, 0)->get("action"), Variant("Jump"));
}

// Feeds damaged records straight to check_replay_mods, with no file between. The player's own list
// is empty throughout, so each refusal must come from reading the record and must name the reason.
TEST_F(ReplayModsTest, ADamagedRecordIsRefusedWithItsReason) {
  struct Case {
    const char* what;
    Variant record;
    std::string reason;
  };
  Array too_many;
  // The bound is included in the loop, which gives one entry more than allowed: 257 for a limit of
  // 256. Each entry is valid by itself, so only the count can be refused.
  for (std::size_t i = 0; i <= MAX_MATCH_MODS; ++i) too_many.push_back(entry("m", HASH_A));
  // Each record breaks one rule only. The upper-case hash has the right length, and the overlong
  // name comes with a good hash and exceeds its bound by a single byte.
  const Case cases[] = {
      {"no list", Variant("grapple"), "the mods record is no list"},
      {"an entry that is no dictionary", Array{Variant(HASH_A)}, "a mod of the record is no dictionary"},
      {"a hash in upper case", Array{entry("grapple", std::string(32, 'A'))},
       "a mod of the record has no name, version or package hash"},
      {"a short hash", Array{entry("grapple", "abc")},
       "a mod of the record has no name, version or package hash"},
      {"a name past its bound", Array{entry(std::string(MAX_MATCH_MOD_NAME_BYTES + 1, 'n'), HASH_A)},
       "a mod of the record has no name, version or package hash"},
      {"too many mods", too_many, "the mods record holds more than 256 mods"},
  };
  for (const Case& c : cases) {
    Dictionary replay = match_data();
    replay.set("mods", c.record);
    const engine::Expected<void> checked = check_replay_mods(replay, Array{});
    ASSERT_FALSE(checked) << c.what;
    EXPECT_EQ(checked.error(), std::string(REPLAY_MODS_TEXT) + "(unreadable mods record: " + c.reason + ")")
        << c.what;
  }
}

// "grapple" is recorded once but met twice among the own mods, each time with another hash, so it
// gets the mark twice in one line. "turbo" exists on the recorded side only and is listed without
// a mark.
TEST(ReplayModDifferences, ANameMetAgainIsMarkedOnceMoreEachTime) {
  const std::vector<MatchMod> recorded{{"grapple", "1.0", HASH_A}, {"turbo", "1.0", HASH_C}};
  const std::vector<MatchMod> own{{"grapple", "1.1", HASH_B}, {"grapple", "1.2", std::string(32, 'd')}};
  EXPECT_EQ(match_mod_differences(recorded, own),
            (std::vector<std::string>{"grapple (diff. versions) (diff. versions)", "turbo"}));
  // Two mods of one package count once as a package but each by its name.
  const std::vector<MatchMod> pair{{"left", "1.0", HASH_A}, {"right", "1.0", HASH_A}};
  EXPECT_EQ(match_mod_differences(pair, {}), (std::vector<std::string>{"left", "right"}));
  // Having "left" also covers "right", since both carry the same hash: what is missing is judged
  // by package hash, and names serve for the report.
  EXPECT_TRUE(match_mod_differences(pair, {{"left", "1.0", HASH_A}}).empty());
}

}  // namespace
}  // namespace sim

// Replay files on disk: names, saving, backups and their rotation, listing and loading.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Files.h"
#include "engine/MsgPack.h"
#include "sim/replay/ReplayManager.h"
#include "sim/replay/Version.h"
#include "sim/style/StyleRecord.h"

namespace sim {
namespace {

namespace fs = std::filesystem;
using engine::Dictionary;
using engine::Variant;

// Month, day, hour and minute have one digit each, so any zero padding in the stamp would show up
// as a mismatch.
constexpr LocalDateTime STAMP_TIME{2026, 3, 7, 9, 5, 12};
constexpr const char* STAMP = "2026-3-7-9-5-12";

// Mixes integer and text keys, nested dictionaries, a colour and a null style, so a round trip
// covers more than plain text. Each call builds a new record that a test may change freely.
Dictionary sample_match_data() {
  return Dictionary{
      {"selected_characters",
       Dictionary{{1, Dictionary{{"name", "Ninja"}}}, {2, Dictionary{{"name", "Robot"}}}}},
      {"seed", 12345},
      {"stage_width", 1100},
      {"selected_styles",
       // A style as the style check leaves it, so that it comes back from the file unchanged.
       Dictionary{{1, style_to_variant(*sanitize_style(Dictionary{
                          {"style_name", "Blue"}, {"character_color", engine::Color{0.25, 0.5, 1.0, 1.0}}}))},
                  {2, Variant()}}},
      {"global_gravity_modifier", "1.0"},
      {"timer_mode", "default"},
      {"user_data", Dictionary{{"p1", "Ann"}, {"p2", "Bo"}, {"p1_color", "ff0000"}}},
  };
}

// The view carries an explicit size, so zero bytes in the data do not cut it short. ASSERT_TRUE
// returns only from this helper: after a failed write the test is marked failed but goes on.
void write_bytes(const fs::path& path, const engine::Bytes& bytes) {
  ASSERT_TRUE(engine::write_file_atomic(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
}

// Moves the write time into the past so age rules can be tested without waiting. It has to follow
// the write, which sets the time anew.
void set_age(const fs::path& path, int seconds_ago) {
  fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(seconds_ago));
}

// Gives each test its own temporary folder and a manager with a fixed clock and three recorded
// actions. Because the clock stands still, two saves that build the same name write to the same
// file.
class ReplayFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep parallel runs apart. A process id can be reused, so
    // leftovers under the same name are removed before the folder is made.
    dir_ = fs::temp_directory_path() / ("stillframe-replays-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    replays_ = std::make_unique<ReplayManager>(dir_);
    replays_->set_clock([] { return STAMP_TIME; });
    replays_->record_action(1, 0,
                            Dictionary{{"action", "Wait"}, {"data", Variant()}, {"extra", Dictionary()}});
    replays_->record_action(2, 0,
                            Dictionary{{"action", "Jump"}, {"data", Variant()}, {"extra", Dictionary()}});
    // Side 1 has actions at ticks 0 and 40, so "Grab" is its last one; the round trip test relies
    // on that after loading.
    replays_->record_action(1, 40,
                            Dictionary{{"action", "Grab"}, {"data", Variant()}, {"extra", Dictionary()}});
  }
  void TearDown() override { fs::remove_all(dir_); }

  // SetUp does not create this folder. Saving has to make it, and the failed write test puts a
  // plain file in its place.
  fs::path replay_dir() const { return dir_ / "replay"; }

  fs::path dir_;
  std::unique_ptr<ReplayManager> replays_;
};

TEST_F(ReplayFilesTest, TimeStampUsesPlainNumbers) {
  EXPECT_EQ(replay_time_stamp(STAMP_TIME), STAMP);
  EXPECT_EQ(replays_->generate_replay_name(), STAMP);
  EXPECT_EQ(replays_->generate_mp_replay_name("Ann", "Bo"), std::string("Ann_v_Bo_") + STAMP);
}

TEST_F(ReplayFilesTest, DefaultFolderFollowsTheUserDirOption) {
  // The manager below is given no folder, so this override alone decides where it saves. It is set
  // before the manager is built.
  engine::set_user_data_dir_override(dir_ / "chosen");
  ReplayManager from_option;
  const ReplaySaveResult saved = from_option.save_replay(sample_match_data(), "x");
  // The override is global to the process. It is cleared before the assertion, since a failing
  // ASSERT returns at once and would leave it set for later tests.
  engine::set_user_data_dir_override({});
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(saved.path, dir_ / "chosen" / "replay" / "x.replay");
}

TEST_F(ReplayFilesTest, SavedNameCannotLeaveTheReplayFolder) {
  struct Case {
    std::string name, file_name;
  };
  // Each forbidden character becomes one underscore, so the nine separators give nine. Dots are
  // replaced only at the start: "../../escape" turns into "___.._escape", with the inner pair
  // kept. The name holding a zero byte is built with length 4, because otherwise the string would
  // stop after "x".
  for (const Case& c : {
           Case{"a/b:c", "a_b_c.replay"},
           Case{"../../escape", "___.._escape.replay"},
           Case{"<>:/\\|?*\"", "_________.replay"},
           Case{std::string("x\0/y", 4), "x__y.replay"},
           Case{"..", "__.replay"},
           Case{".hidden", "_hidden.replay"},
           Case{"two\nlines\t\x7f", "two_lines__.replay"},
           Case{"", std::string(STAMP) + ".replay"},
           // Too long for a file name with its temporary's suffix: shortened, never split in a character.
           Case{std::string(300, 'a'), std::string(MAX_REPLAY_STEM_BYTES, 'a') + ".replay"},
       }) {
    const ReplaySaveResult saved = replays_->save_replay(sample_match_data(), c.name);
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(saved.file_name, c.file_name);
    EXPECT_EQ(saved.path, replay_dir() / c.file_name);
    EXPECT_TRUE(fs::is_regular_file(replay_dir() / c.file_name)) << c.file_name;
  }
  // Only the files above, all directly inside "replay".
  int files = 0;
  // Nine cases must leave nine files anywhere under the temporary folder. A stray extra file would
  // raise the count, and one written outside the folder would lower it.
  for (const auto& entry : fs::recursive_directory_iterator(dir_)) files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 9);
}

TEST_F(ReplayFilesTest, LongNamesAreShortenedBeforeWritingAndKeepTheirStamp) {
  std::string euros;
  for (int i = 0; i < 100; ++i) euros += "\xE2\x82\xAC";  // 300 bytes of three-byte characters
  // The cut falls between characters: 66 of them take 198 bytes, and a 67th would need 201.
  // Stopping inside one would leave broken UTF-8 in the file name.
  const std::string stem = replay_file_stem(euros);
  EXPECT_EQ(stem.size(), 198u);  // 66 whole characters
  EXPECT_EQ(stem, euros.substr(0, 198));

  const std::string long_name(400, 'n');
  // Each player name is shortened on its own before the name is put together. Cutting the finished
  // name at its end would lose the time stamp, and with it what tells two matches of the same
  // players apart. The make step uses the manager's record and clock, while the write step is
  // static and works from the result alone.
  const ReplaySaveResult autosave =
      ReplayManager::write_autosave(replays_->make_mp_autosave(sample_match_data(), long_name, long_name));
  ASSERT_TRUE(autosave) << autosave.error();
  const std::string part(MAX_PLAYER_NAME_BYTES, 'n');
  EXPECT_EQ(autosave.file_name, part + "_v_" + part + "_" + STAMP + ".replay");
  Dictionary long_users = sample_match_data();
  long_users.set("user_data", Dictionary{{"p1", long_name}, {"p2", "Bo"}});
  // The backup takes its names from user_data and shortens them the same way; the short "Bo" stays
  // whole.
  const ReplaySaveResult backup = ReplayManager::write_replay_backup(replays_->make_replay_backup(long_users));
  ASSERT_TRUE(backup) << backup.error();
  EXPECT_EQ(backup.file_name, "backup_" + part + "_v_Bo_" + STAMP + ".replay");
}

TEST_F(ReplayFilesTest, OpeningTheFolderRemovesTemporariesOfInterruptedWrites) {
  fs::create_directories(replay_dir() / "backup");
  const std::string own = std::to_string(::getpid());
  // A temporary goes only if it meets three conditions together: it belongs to a replay file, its
  // writer is another process, and it is not recent. Three of the kept cases each break one of
  // these, and the last is a finished replay.
  struct Case {
    fs::path file;
    int age_seconds;
    bool removed;
  };
  // Process 1 is never a replay writer of ours, so its temporaries are a dead writer's.
  const std::vector<Case> cases = {
      {replay_dir() / "lost.replay.1.tmp", 120, true},
      {replay_dir() / "backup" / "backup_x.replay.1.tmp", 120, true},
      {replay_dir() / "writing.replay.1.tmp", 0, false},
      {replay_dir() / ("mine.replay." + own + ".tmp"), 120, false},
      {replay_dir() / "notes.1.tmp", 120, false},
      {replay_dir() / "kept.replay", 120, false},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(engine::write_file_atomic(c.file, "partial"));
    // Writing gives the file the current time, so the age is set afterwards.
    set_age(c.file, c.age_seconds);
  }
  // Listing the replays is what triggers the cleaning, and it reaches the backup folder too.
  replays_->load_replays();
  // Exactly one of "exists" and "removed" must be true for each file, hence the inequality.
  for (const Case& c : cases) EXPECT_NE(fs::exists(c.file), c.removed) << c.file;
  // A second pass returns 0: the old temporaries are gone, and the files that were kept are still
  // not candidates.
  EXPECT_EQ(remove_replay_temporaries(replay_dir()), 0u);
}

TEST_F(ReplayFilesTest, SavedFileRoundTripsEveryTypeWithoutMatchOnlyFlags) {
  Dictionary match_data = sample_match_data();
  match_data.set("spectating", true);
  match_data.set("replay", Dictionary{{1, Dictionary()}});
  match_data.set("replay_challenge", true);
  // This value differs from the manager's snapshot set below, so the file shows which one wins:
  // 9000 from the manager, not 1 from the match data.
  match_data.set("chess_timer_state", Dictionary{{"p1_time_left", 1}});
  replays_->chess_timer_state = Dictionary{{"p1_time_left", 9000}, {"p1_just_ran_out", false}};
  // Copied before the save, so any key removed from or added to the caller's record would show in
  // the comparison.
  const Dictionary original = match_data.duplicate();

  const ReplaySaveResult saved = replays_->save_replay(match_data, "round");
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(match_data, original);  // the caller's record is not changed

  // The file is exactly the canonical encoding of one dictionary.
  const auto bytes = engine::read_file(saved.path);
  ASSERT_TRUE(bytes);
  const engine::DecodeResult raw =
      engine::decode_msgpack(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
  ASSERT_TRUE(raw) << raw.error();
  const Dictionary file = raw->as_dictionary();
  EXPECT_EQ(file.get("version"), Variant(std::string(VERSION)));
  EXPECT_EQ(file.get("chess_timer_state"), Variant(*replays_->chess_timer_state));
  EXPECT_EQ(file.get("mod_data"), Variant(Dictionary()));
  EXPECT_EQ(file.get("frames"), Variant(replays_->frames()));
  for (const char* key : {"spectating", "replay", "replay_challenge"}) EXPECT_FALSE(file.has(key)) << key;
  // Encoding the decoded value again must give the same bytes. This also catches extra bytes after
  // the dictionary, which a check of single keys would miss.
  const engine::Bytes canonical = engine::encode_msgpack(*raw);
  EXPECT_EQ(std::string(canonical.begin(), canonical.end()), *bytes);

  // A second manager starts without the recorded actions, so the frames it holds afterwards can
  // only come from the file.
  ReplayManager other(dir_);
  const ReplayReadResult loaded = other.load_replay(saved.path);
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_EQ(loaded->match_data.get("selected_styles"), original.get("selected_styles"));  // the colour too
  EXPECT_EQ(loaded->match_data.get("seed"), Variant(12345));
  // Loading moves the frames into the manager's record, and the returned match data no longer
  // carries them.
  EXPECT_FALSE(loaded->match_data.has("frames"));
  EXPECT_EQ(other.frames(), replays_->frames());
  // Tick keys must come back as integers; a tick stored as text would not be found under 40.
  EXPECT_TRUE(other.frames().get(1).as_dictionary().has(40));
  EXPECT_EQ(other.get_last_action(1)->get("action"), Variant("Grab"));
}

TEST_F(ReplayFilesTest, WithoutAClockSnapshotNoneIsWrittenOverTheMatchOne) {
  // Neither the match data nor the manager has a clock state here. The key must be missing from
  // the file altogether, not present with a null value.
  Dictionary match_data = sample_match_data();
  const ReplaySaveResult saved = replays_->save_replay(match_data, "plain");
  const ReplayReadResult loaded = replays_->read_replay(saved.path);
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_FALSE(loaded->match_data.has("chess_timer_state"));
}

TEST_F(ReplayFilesTest, FailedWriteIsReportedAsAFailure) {
  // A file where the folder should be: nothing can be written inside it.
  ASSERT_TRUE(engine::write_file_atomic(replay_dir(), "in the way"));
  // The result still carries the file name and path when the write fails, so a caller can say
  // which replay was lost.
  const ReplaySaveResult saved = replays_->save_replay(sample_match_data(), "lost");
  EXPECT_FALSE(saved);
  EXPECT_EQ(saved.file_name, "lost.replay");
  // The message names the replay's path once, not the temporary behind it.
  const std::string path = saved.path.string();
  ASSERT_NE(saved.error().find(path), std::string::npos) << saved.error();
  // The second search starts one character after the first match, so finding nothing means the
  // path appears once.
  EXPECT_EQ(saved.error().find(path, saved.error().find(path) + 1), std::string::npos) << saved.error();
  EXPECT_EQ(saved.error().find(".tmp"), std::string::npos) << saved.error();
  // Backups go into a folder below the blocked path, so that write has to fail as well.
  EXPECT_FALSE(ReplayManager::write_replay_backup(replays_->make_replay_backup(sample_match_data())));
  // The file in the way keeps its content: a failed save must not replace it.
  EXPECT_EQ(engine::read_file(replay_dir()).value(), "in the way");
}

TEST_F(ReplayFilesTest, AutosaveIsNamedAfterBothPlayers) {
  // Player names go through the same replacement as typed names, so "A/1" cannot add a folder
  // level. The autosave folder does not exist beforehand, so the write has to create it.
  const ReplaySaveResult saved =
      ReplayManager::write_autosave(replays_->make_mp_autosave(sample_match_data(), "A/1", "B"));
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(saved.path, replay_dir() / "autosave" / (std::string("A_1_v_B_") + STAMP + ".replay"));
  EXPECT_TRUE(fs::is_regular_file(saved.path));
}

TEST_F(ReplayFilesTest, BackupNameComesFromTheUserData) {
  struct Case {
    Dictionary match_data;
    std::string file_name;
  };
  // A player name that is missing or not text, such as the number 7, falls back to "p1" or "p2";
  // without any user_data both names are dropped. In "../up" only the slash changes, since the
  // prefix "backup_" means the dots no longer begin the file name.
  for (const Case& c : {
           Case{sample_match_data(), std::string("backup_Ann_v_Bo_") + STAMP + ".replay"},
           Case{Dictionary{{"user_data", Dictionary{{"p1", "x:y"}}}},
                std::string("backup_x_y_v_p2_") + STAMP + ".replay"},
           Case{Dictionary{{"user_data", Dictionary{{"p1", "../up"}, {"p2", 7}}}},
                std::string("backup_.._up_v_p2_") + STAMP + ".replay"},
           Case{Dictionary{{"seed", 1}}, std::string("backup_") + STAMP + ".replay"},
       }) {
    const ReplaySaveResult saved = ReplayManager::write_replay_backup(replays_->make_replay_backup(c.match_data));
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(saved.file_name, c.file_name);
    EXPECT_TRUE(fs::is_regular_file(replay_dir() / "backup" / c.file_name));
  }
}

TEST_F(ReplayFilesTest, BackupRotationKeepsTheNewestThirty) {
  const fs::path backups = replay_dir() / "backup";
  fs::create_directories(backups);
  for (int i = 0; i < 30; ++i) {
    const fs::path old = backups / ("old" + std::to_string(i) + ".replay");
    ASSERT_TRUE(engine::write_file_atomic(old, "x"));
    // Ages run from 1000 seconds for old0 down to 971 for old29, which gives rotation a clear
    // order.
    set_age(old, 1000 - i);  // old0 is the oldest
  }
  ASSERT_TRUE(engine::write_file_atomic(backups / "notes.txt", "not a backup"));
  // This file is older than all the backups, so a rotation that went by age without looking at the
  // extension would delete it first.
  set_age(backups / "notes.txt", 5000);

  // 29 old ones and the new one: nothing goes.
  fs::remove(backups / "old29.replay");
  // 29 old files and the new one make 30, which is the limit and not over it, so old0 stays.
  ASSERT_TRUE(ReplayManager::write_replay_backup(replays_->make_replay_backup(sample_match_data())));
  EXPECT_TRUE(fs::exists(backups / "old0.replay"));

  // 30 old ones and the rewritten backup: the oldest goes, the rest and the other file stay.
  ASSERT_TRUE(engine::write_file_atomic(backups / "old29.replay", "x"));
  set_age(backups / "old29.replay", 10);
  // The fixed clock gives this backup the same name as the first, so it replaces that file. With
  // old29 back there are 31 replays, one too many, and only old0 goes.
  ASSERT_TRUE(ReplayManager::write_replay_backup(replays_->make_replay_backup(sample_match_data())));
  EXPECT_FALSE(fs::exists(backups / "old0.replay"));
  EXPECT_TRUE(fs::exists(backups / "old1.replay"));
  EXPECT_TRUE(fs::exists(backups / "notes.txt"));
  int replays = 0;
  // The comparison adds 1 for each replay, so notes.txt is not counted.
  for (const auto& entry : fs::directory_iterator(backups)) replays += entry.path().extension() == ".replay";
  EXPECT_EQ(replays, 30);
}

TEST_F(ReplayFilesTest, ListingPrefersLaterFoldersAndSkipsOtherFiles) {
  fs::create_directories(replay_dir() / "autosave");
  fs::create_directories(replay_dir() / "backup");
  // The same name is in the main folder and in autosave. The listing is keyed by name, so only one
  // of the two can appear.
  ASSERT_TRUE(engine::write_file_atomic(replay_dir() / "match.replay", "x"));
  ASSERT_TRUE(engine::write_file_atomic(replay_dir() / "autosave" / "match.replay", "x"));
  ASSERT_TRUE(engine::write_file_atomic(replay_dir() / "backup" / "backup_1.replay", "x"));
  // Leftovers that are not replays: an interrupted write's temporary, a folder, another file.
  ASSERT_TRUE(engine::write_file_atomic(replay_dir() / "torn.replay.123.tmp", "x"));
  // A folder with the replay extension shows that the name alone is not enough: an entry must be a
  // regular file.
  fs::create_directories(replay_dir() / "folder.replay");
  ASSERT_TRUE(engine::write_file_atomic(replay_dir() / "readme.txt", "x"));
  // A known age of one hour gives the "modified" check below a value to compare with.
  set_age(replay_dir() / "match.replay", 3600);

  const Dictionary all = replays_->load_replays();
  EXPECT_EQ(all.keys(), (std::vector<Variant>{"match", "backup_1"}));
  EXPECT_EQ(all.get("match").as_dictionary().get("path"),
            Variant((replay_dir() / "autosave" / "match.replay").string()));

  // With both flags off the subfolders are left out, so the copy in the main folder, hidden before
  // by the autosave one, is listed.
  const Dictionary root_only = replays_->load_replays(false, false);
  EXPECT_EQ(root_only.keys(), std::vector<Variant>{"match"});
  const Dictionary entry = root_only.get("match").as_dictionary();
  EXPECT_EQ(entry.get("path"), Variant((replay_dir() / "match.replay").string()));
  EXPECT_EQ(entry.get("modified").as_int(), modified_seconds(replay_dir() / "match.replay"));
  // "modified" must count seconds from the system clock's epoch. The file clock may use another
  // one, so the value is also compared with system time, with 5 seconds allowed for the time the
  // test takes.
  const auto now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  EXPECT_NEAR(static_cast<double>(entry.get("modified").as_int()), static_cast<double>(now - 3600), 5.0);
}

TEST_F(ReplayFilesTest, ListingAndLookingLeaveTheRecordAlone) {
  const ReplaySaveResult saved = replays_->save_replay(sample_match_data(), "other");
  ASSERT_TRUE(saved);
  replays_->init();
  // Recorded after the save, so the live record differs from the file. Without that difference, a
  // listing or read that replaced the record would go unnoticed.
  replays_->record_action(2, 7, Dictionary{{"action", "Live"}});
  const Dictionary live = replays_->frames().duplicate();

  replays_->load_replays();
  // read_replay only returns the content, while load_replay also takes over the frames.
  const ReplayReadResult looked = replays_->read_replay(saved.path);
  ASSERT_TRUE(looked) << looked.error();
  EXPECT_EQ(looked->match_data.get("version"), Variant(std::string(VERSION)));
  EXPECT_EQ(replays_->frames(), live);

  // The counterpart to the check above: loading does replace the record, so the earlier equality
  // is not true merely because both records match.
  ASSERT_TRUE(replays_->load_replay(saved.path));
  EXPECT_NE(replays_->frames(), live);
}

TEST_F(ReplayFilesTest, OlderReplayLoadsWithDefaultsAndWithoutMatchOnlyFlags) {
  Dictionary old = sample_match_data();
  old.erase("timer_mode");
  // The older form has a chess_timer flag and no timer_mode. Loading must turn the flag into the
  // mode "chess".
  old.set("chess_timer", true);
  old.set("spectating", true);
  old.set("replay_challenge", true);
  old.set("frames", Dictionary{{1, Dictionary{{5, Dictionary{{"action", "Jump"}}}}}, {2, Dictionary()}});
  old.set("version", "1.9.0");
  // The bytes are written directly, because save_replay would store the current version and drop
  // the match-only flags this test needs in the file.
  write_bytes(replay_dir() / "old.replay", engine::encode_msgpack(Variant(old)));

  const ReplayReadResult loaded = replays_->load_replay(replay_dir() / "old.replay");
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_EQ(loaded->match_data.get("mod_data"), Variant(Dictionary()));
  EXPECT_EQ(loaded->match_data.get("timer_mode"), Variant("chess"));
  // The version stays as the file gives it, so a caller can still tell that the replay is an older
  // one.
  EXPECT_EQ(loaded->match_data.get("version"), Variant("1.9.0"));
  EXPECT_FALSE(loaded->match_data.has("spectating"));
  EXPECT_FALSE(loaded->match_data.has("replay_challenge"));
  // No "emotes" in the file: playback has none, and the record is taken as it is.
  EXPECT_EQ(replays_->emotes(1), nullptr);
  EXPECT_EQ(replays_->get_last_action(1)->get("action"), Variant("Jump"));
}

TEST_F(ReplayFilesTest, FileThatIsNoReplayGivesAnErrorAndKeepsTheRecord) {
  // A copy of the record from SetUp, compared after each failed load to show that nothing was
  // taken over in part.
  const Dictionary live = replays_->frames().duplicate();
  const Dictionary good_frames = empty_replay_frames();
  engine::Bytes truncated = engine::encode_msgpack(Variant(Dictionary{{"frames", good_frames}}));
  // Half of a valid encoding ends in the middle of a value, so it starts well and fails only while
  // decoding.
  truncated.resize(truncated.size() / 2);
  struct Case {
    std::string label;
    std::optional<engine::Bytes> content;  // empty: no file at all
  };
  // The cases fail at successive stages: no file, then bytes that cannot be decoded, then values
  // that decode but have the wrong shape. Frames need both sides, 1 and 2, and integer ticks; the
  // text key "3" is refused rather than converted.
  const std::vector<Case> cases{
      {"missing", std::nullopt},
      {"garbage", engine::Bytes{0xc1, 0x00, 0xff}},
      {"empty", engine::Bytes{}},
      {"truncated", truncated},
      {"list", engine::encode_msgpack(Variant(engine::Array{1, 2}))},
      {"no frames", engine::encode_msgpack(Variant(Dictionary{{"seed", 1}}))},
      {"frames not a map", engine::encode_msgpack(Variant(Dictionary{{"frames", "x"}}))},
      {"side missing",
       engine::encode_msgpack(Variant(Dictionary{{"frames", Dictionary{{1, Dictionary()}}}}))},
      {"text tick", engine::encode_msgpack(Variant(Dictionary{
                        {"frames", Dictionary{{1, Dictionary{{"3", Dictionary()}}}, {2, Dictionary()}}}}))},
  };
  for (const Case& c : cases) {
    const fs::path path = dir_ / (c.label + ".replay");
    // The "missing" case writes nothing, so its load meets a path that does not exist.
    if (c.content) write_bytes(path, *c.content);
    const ReplayReadResult loaded = replays_->load_replay(path);
    EXPECT_FALSE(loaded) << c.label;
    EXPECT_FALSE(loaded) << c.label;
    // The message must name the file, so that a failure among many replays can be traced.
    EXPECT_NE(loaded.error().find(path.string()), std::string::npos) << c.label << ": " << loaded.error();
    EXPECT_EQ(replays_->frames(), live) << c.label;
  }
}

TEST_F(ReplayFilesTest, OversizedFileIsRefusedBeforeDecoding) {
  const fs::path path = dir_ / "huge.replay";
  ASSERT_TRUE(engine::write_file_atomic(path, std::string(2048, '\0')));
  // Calls the reading function directly because it accepts limits: 2048 bytes against 1024 is
  // enough to pass the limit without a really large file. Checking for "too large" tells this
  // refusal apart from a decoding error.
  const ReplayReadResult loaded = read_replay_file(path, engine::DecodeLimits{.max_bytes = 1024});
  EXPECT_FALSE(loaded);
  EXPECT_NE(loaded.error().find("too large"), std::string::npos) << loaded.error();
}

}  // namespace
}  // namespace sim

/*
 * Checks how a mod launch is allowed or refused, and what it leaves on disk, in the boot log and
 * on the start-up screen. The fixture builds a temporary user folder and a mods folder holding one
 * package, then hands loaders a config whose callbacks read fixture fields. Tests call launch
 * first, which decides on the gate file and starts mods, then start where screen reports matter,
 * and mark_launch_clean where a launch should count as finished. Loaders in one test share the
 * folders, the resource tree and the script host, so a later launch sees what an earlier one left.
 */
#include <algorithm>
#include <chrono>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/ResourceTree.h"
#include "mods/ModLoader.h"
#include "mods/ModsTestSupport.h"

namespace {

using engine::Variant;
using mods::ModLoader;
namespace fs = std::filesystem;

// Stands in for the script engine: both overrides report success, so no mod fails here because of
// its script, and the order of names in started shows which mods reached their start.
class CountingHost : public mods::ModScriptHost {
 public:
  engine::Expected<void> load_entry(const mods::ModRecord&, const std::string&) override { return {}; }
  engine::Expected<void> start_entry(const mods::ModRecord& record) override {
    started.push_back(record.name());
    return {};
  }
  std::vector<std::string> started;
};

struct Report {
  std::string status;
  double percent;
  // Compares percent exactly, which holds because the expected values are whole literals such as
  // 88 and 100.
  bool operator==(const Report&) const = default;
};
// Lets gtest print a mismatch as "mods loaded @100" instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Report& r) { return out << r.status << " @" << r.percent; }

// Joins the two calls of a step into one Report: a status opens the entry and the next progress
// value completes it.
class RecordingScreen : public mods::BootProgress {
 public:
  // The -1 stays if no progress follows, so a status without its percent shows up as a mismatch in
  // the comparison.
  void set_status(const std::string& text) override { reports.push_back({text, -1}); }
  // Needs an earlier set_status, since back() on an empty vector is undefined; a second progress
  // value for the same status replaces the first.
  void set_progress(double percent) override { reports.back().percent = percent; }
  void add_log(const std::string& text) override { log.push_back(text); }
  void set_detail(const std::string& text) override { detail = text; }
  std::vector<Report> reports;
  std::vector<std::string> log;
  std::string detail;
};

class ModLoaderBootTest : public mods_test::TempDirTest {
 protected:
  // The base set-up goes first because the paths here are built on root_. Package A gives every
  // launch that may load something to mount and start.
  void SetUp() override {
    TempDirTest::SetUp();
    user_ = root_ / "user";
    mods_dir_ = root_ / "game" / "mods";
    fs::create_directories(user_);
    fs::create_directories(mods_dir_);
    mods_test::write_zip(mods_dir_ / "a.zip", mods_test::mod_entries({{"A", mods_test::manifest("A")}}));
  }

  // The lambdas capture the fixture and read its fields when called, so a test can change clock_
  // or version_gate_ after the loader is built. The loader also holds pointers to tree_ and host_,
  // so it must not outlive the fixture.
  mods::ModLoaderConfig config() {
    mods::ModLoaderConfig c;
    c.user_dir = user_;
    c.mods_dir = mods_dir_;
    c.tree = &tree_;
    c.scripts = &host_;
    c.clock_ms = [this] { return clock_; };
    c.should_disable_mods_for_version_transition = [this] { return version_gate_; };
    c.mark_mod_sensitive_version_opened = [this] { ++versions_marked_; };
    return c;
  }
  fs::path gate() const { return user_ / "modded.json"; }
  // An empty optional never equals a Dictionary, so comparing this with an expected one also
  // proves that the file exists and parses.
  std::optional<engine::Dictionary> gate_content() const { return ModLoader::_parse_json_dict(gate()); }
  // Runs `start` to its end; frames pass at once.
  void run_start(ModLoader& loader, mods::BootProgress* screen) {
    // The frame callback calls next() directly, which makes start run synchronously and lets done
    // be checked right after it. A failed ASSERT here leaves only this helper, not the calling
    // test.
    bool done = false;
    loader.start(
        screen, [](ModLoader::Done next) { next(); }, [&] { done = true; });
    ASSERT_TRUE(done);
  }
  // Lines come without their newline, and empty text gives an empty vector, so callers must check
  // for that before using front() or back().
  std::vector<std::string> boot_log_lines() const {
    std::istringstream in(read(user_ / "logs" / "mod_load.log"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  fs::path user_, mods_dir_;
  engine::ResourceTree tree_;
  CountingHost host_;
  // Milliseconds, printed as the prefix of boot log lines, as in "1500 ms  boot finished".
  std::int64_t clock_ = 1500;
  bool version_gate_ = false;
  int versions_marked_ = 0;
  engine::LogCapture log_;
};

TEST_F(ModLoaderBootTest, EachGateDecidesTheLaunchAndWhatTheGateFileHoldsAfterIt) {
  // The state while mods are loading: lastLaunchOk is already false, so a launch that dies now is
  // recognised by the next one.
  const engine::Dictionary loading_file{{"modsEnabled", true}, {"lastLaunchOk", false}};
  // After the crash gate the switch is off too, so mods stay off until someone turns them on
  // again.
  const engine::Dictionary crash_file{{"modsEnabled", false}, {"lastLaunchOk", false}};
  struct Case {
    const char* label;
    // No file and an empty file differ: the first is a first launch and loads, the second counts
    // as an unfinished launch.
    std::optional<std::string> file;  // none: no gate file
    bool version_gate;
    std::string reason;
    bool by_version, by_crash;
    engine::Dictionary after;  // the gate file after the launch
  };
  // A missing lastLaunchOk still loads, but a modsEnabled that is not a boolean, broken JSON or an
  // oversized file is handled like a crash. The version gate comes before that: {"modsEnabled": 1}
  // with a transition reports the version reason and sets by_crash to false, yet the file ends
  // with both keys false, while a valid file keeps its lastLaunchOk of true.
  const Case cases[] = {
      {"first launch", std::nullopt, false, "loading", false, false, loading_file},
      {"both keys true", R"({"modsEnabled": true, "lastLaunchOk": true})", false, "loading", false, false,
       loading_file},
      {"lastLaunchOk missing is added", R"({"modsEnabled": true})", false, "loading", false, false,
       loading_file},
      {"other keys are carried", R"({"modsEnabled": true, "lastLaunchOk": true, "note": [1]})", false,
       "loading", false, false,
       engine::Dictionary{
           {"modsEnabled", true}, {"lastLaunchOk", false}, {"note", engine::Array{Variant(1)}}}},
      {"the player's switch", R"({"modsEnabled": false, "lastLaunchOk": true})", false,
       "mods disabled in options", false, false,
       engine::Dictionary{{"modsEnabled", false}, {"lastLaunchOk", true}}},
      {"a launch that died", R"({"modsEnabled": true, "lastLaunchOk": false})", false,
       "previous launch did not finish", false, true, crash_file},
      {"modsEnabled as text", R"({"modsEnabled": "yes", "lastLaunchOk": true})", false,
       "previous launch did not finish", false, true, crash_file},
      {"not JSON", "{\"modsEnabled\": tru", false, "previous launch did not finish", false, true, crash_file},
      {"no object", "[true, true]", false, "previous launch did not finish", false, true, crash_file},
      {"empty", "", false, "previous launch did not finish", false, true, crash_file},
      {"too large to be ours", "{\"modsEnabled\": true, \"pad\": \"" + std::string(70000, 'x') + "\"}", false,
       "previous launch did not finish", false, true, crash_file},
      {"version transition", R"({"modsEnabled": true, "lastLaunchOk": true})", true,
       "mods disabled for this version", true, false,
       engine::Dictionary{{"modsEnabled", false}, {"lastLaunchOk", true}}},
      {"version transition before the crash gate", R"({"modsEnabled": 1})", true,
       "mods disabled for this version", true, false, crash_file},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Without this the "first launch" style of case would read the file of the case before it.
    fs::remove(gate());
    if (c.file) write(gate(), *c.file);
    version_gate_ = c.version_gate;
    versions_marked_ = 0;
    host_.started.clear();
    // The tree is shared by all cases; a mount left from a loading case would make A's metadata
    // readable in a case that must not mount.
    tree_.clear_mounts();
    ModLoader loader(config());
    loader.launch();
    // The reason text alone decides the expected flags, the started mods and the mounts, so they
    // cannot disagree within a row.
    const bool loads = c.reason == "loading";
    EXPECT_EQ(loader._mods_load_reason, c.reason);
    EXPECT_EQ(loader._mods_allowed, loads);
    EXPECT_EQ(loader.active, loads);
    EXPECT_EQ(loader.mods_disabled_by_version_transition, c.by_version);
    EXPECT_EQ(loader.mods_disabled_by_crash, c.by_crash);
    EXPECT_EQ(versions_marked_, c.by_version ? 1 : 0);
    EXPECT_EQ(host_.started, loads ? std::vector<std::string>{"A"} : std::vector<std::string>{});
    EXPECT_EQ(static_cast<bool>(tree_.read("res://A/_metadata")), loads)
        << "mounted only in a loading launch";
    EXPECT_EQ(gate_content(), c.after);
    EXPECT_FALSE(fs::exists(user_ / "modded.json.tmp"));
  }
}

// The gate file is the only link between these launches. As modsEnabled/lastLaunchOk it goes from
// absent to true/false, then false/false after the crash gate, false/true once marked clean,
// true/true by the switch, true/false while loading and true/true at the end.
TEST_F(ModLoaderBootTest, TheCrashMarkStaysUntilTheMainSceneMarksTheLaunchClean) {
  {
    ModLoader loader(config());
    loader.launch();
    ASSERT_TRUE(loader.active);
    // This launch dies before its main scene finished starting.
  }
  {
    ModLoader loader(config());
    loader.launch();
    EXPECT_TRUE(loader.mods_disabled_by_crash);
    EXPECT_FALSE(loader.active);
    // The launch without mods gets through: the mark goes, mods stay off by the switch.
    loader.mark_launch_clean();
    EXPECT_EQ(gate_content(), (engine::Dictionary{{"modsEnabled", false}, {"lastLaunchOk", true}}));
    const auto written = fs::last_write_time(gate());
    // Moving the time back an hour makes a rewrite visible even where file times are too coarse to
    // tell two quick writes apart.
    fs::last_write_time(gate(), written - std::chrono::hours(1));
    loader.mark_launch_clean();
    EXPECT_EQ(fs::last_write_time(gate()), written - std::chrono::hours(1)) << "a second mark writes nothing";
  }
  {
    ModLoader loader(config());
    loader.launch();
    EXPECT_EQ(loader._mods_load_reason, "mods disabled in options");
    EXPECT_FALSE(loader.mods_disabled_by_crash);
  }
  // The player turns mods on again from the main menu: the next launch loads them.
  ASSERT_TRUE(ModLoader::write_mods_switch(user_, true));
  ModLoader loader(config());
  loader.launch();
  EXPECT_TRUE(loader.active);
  loader.mark_launch_clean();
  EXPECT_EQ(gate_content(), (engine::Dictionary{{"modsEnabled", true}, {"lastLaunchOk", true}}));
}

TEST_F(ModLoaderBootTest, TheGateFileIsWrittenWholeOrNotAtAll) {
  write(gate(), R"({"modsEnabled": true, "lastLaunchOk": true, "keep": "me"})");
  ASSERT_TRUE(ModLoader::write_mods_switch(user_, false));
  // Compares the text, not the parsed values, so indentation and key order are checked along with
  // the content.
  EXPECT_EQ(read(gate()), "{\n  \"modsEnabled\": false,\n  \"lastLaunchOk\": true,\n  \"keep\": \"me\"\n}")
      << "indented by two blanks, the other keys kept";
  EXPECT_FALSE(fs::exists(user_ / "modded.json.tmp"));

  // The temporary file cannot be made: the old file stays as it was and the console says so.
  const std::string before = read(gate());
  // A directory in the temporary file's place cannot be opened for writing, and its child keeps a
  // plain remove from clearing it, as that deletes only empty directories.
  fs::create_directories(user_ / "modded.json.tmp" / "blocked");
  EXPECT_FALSE(ModLoader::write_mods_switch(user_, true));
  EXPECT_EQ(read(gate()), before);
  EXPECT_TRUE(log_.contains("ModLoader: failed to write " + gate().string()));

  // The crash gate's own write fails: the file that caused it is still there, whole, for the next launch.
  write(gate(), R"({"modsEnabled": true, "lastLaunchOk": false})");
  {
    ModLoader loader(config());
    loader.launch();
    // The refusal holds in memory even though the gate file could not be updated.
    EXPECT_TRUE(loader.mods_disabled_by_crash);
  }
  EXPECT_EQ(read(gate()), R"({"modsEnabled": true, "lastLaunchOk": false})");

  // Once the temporary file can be made again, the switch writes through it.
  fs::remove_all(user_ / "modded.json.tmp");
  write(gate(), R"({"modsEnabled": false, "lastLaunchOk": true})");
  ASSERT_TRUE(ModLoader::write_mods_switch(user_, true));
  EXPECT_EQ(gate_content(), (engine::Dictionary{{"modsEnabled", true}, {"lastLaunchOk", true}}));
}

TEST_F(ModLoaderBootTest, TheBootLogHoldsTheTimedStepsOfALoadingLaunch) {
  ModLoader loader(config());
  loader.launch();
  // Moved between launch and start, so the time on each log line tells which of the two wrote it.
  clock_ = 2750;
  RecordingScreen screen;
  run_start(loader, &screen);
  const std::vector<std::string> lines = boot_log_lines();
  // The header has no time. Scanning, reading and starting the mods belong to launch at 1500; the
  // overwrite pass and the end belong to start at 2750.
  const std::vector<std::string> expected = {
      "ModLoader boot log",
      "1500 ms  scanning mods in folder: " + mods_dir_.string(),
      "1500 ms  workshop subscriptions: 0",
      "1500 ms  found 1 mod packages",
      "1500 ms  reading a.zip",
      "1500 ms  starting The A",
      "1500 ms  loaded The A",
      "2750 ms  applying character overwrites",
      "2750 ms  mods loaded",
      "2750 ms  boot finished",
  };
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(loader.last_step_ms, 2750);
  // The screen is handed over only in start, so the steps of launch are missing here, and "boot
  // finished" goes to the log file alone.
  EXPECT_EQ(screen.reports,
            (std::vector<Report>{{"applying character overwrites", 88}, {"mods loaded", 100}}));
  EXPECT_EQ(screen.log, (std::vector<std::string>{"applying character overwrites", "mods loaded"}));
  EXPECT_TRUE(log_.contains("ModLoader: loaded The A"));
  EXPECT_TRUE(log_.contains("ModLoader: ----------------mods------loaded--------------------"));
}

TEST_F(ModLoaderBootTest, StartReportsWhyModsDidNotLoadOrThatTheyWereSkipped) {
  struct Case {
    const char* label;
    std::string gate_file;
    bool abort_in_pass;
    std::vector<Report> reports;
    // Last and defaulted, so that rows which do not need it can leave it out.
    bool gate_unwritable = false;
  };
  const Case cases[] = {
      {"mods off",
       R"({"modsEnabled": false, "lastLaunchOk": true})",
       false,
       {{"mods not loaded: mods disabled in options", 0}}},
      {"after a crash",
       R"({"modsEnabled": true, "lastLaunchOk": false})",
       false,
       {{"mods not loaded: previous launch did not finish", 0}}},
      {"abort during the overwrite pass",
       R"({"modsEnabled": true, "lastLaunchOk": true})",
       true,
       {{"applying character overwrites", 88}, {"mod loading skipped - starting game", 100}}},
      // Without its crash mark a mod that crashes the game would load again on every launch.
      {"the crash mark cannot be written",
       R"({"modsEnabled": true, "lastLaunchOk": true})",
       false,
       {{"mods not loaded: the crash mark in modded.json could not be written", 0}},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    write(gate(), c.gate_file);
    fs::remove_all(user_ / "modded.json.tmp");
    if (c.gate_unwritable) fs::create_directories(user_ / "modded.json.tmp" / "blocked");
    host_.started.clear();
    mods::ModLoaderConfig conf = config();
    // The callback must exist before the loader it aborts, so it captures this pointer by
    // reference; the pointer is set right after construction, before launch or start can run the
    // pass.
    ModLoader* self = nullptr;
    conf.overwrite_pass = [&](ModLoader::Done done) {
      if (c.abort_in_pass) self->request_abort();
      // Called after an abort as well, because start goes on only through it.
      done();
    };
    ModLoader loader(conf);
    self = &loader;
    loader.launch();
    loader.request_abort();  // before start: start clears it
    RecordingScreen screen;
    run_start(loader, &screen);
    EXPECT_EQ(screen.reports, c.reports);
    const std::vector<std::string> lines = boot_log_lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "ModLoader boot log");
    EXPECT_EQ(lines.back(), "1500 ms  boot finished");
    // Where mods were not loaded, start leaves exactly three lines: the header, the reason also
    // shown on the screen, and the end.
    if (!c.abort_in_pass) {
      EXPECT_EQ(lines, (std::vector<std::string>{"ModLoader boot log", "1500 ms  " + c.reports[0].status,
                                                 "1500 ms  boot finished"}))
          << "written from empty in start when mods were not allowed";
    }
    // A loading launch has its log open from construction on, so the early request is logged too.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "1500 ms  abort requested"), c.abort_in_pass ? 2 : 0);
    // The abort row starts A during launch, before the abort in the pass, and logs two abort
    // requests: the early one and the one from the pass. The row with the unwritable crash mark
    // starts nothing, although its gate file allows mods.
    EXPECT_EQ(host_.started.empty(), !c.abort_in_pass) << "mods started only where they were allowed";
  }
  fs::remove_all(user_ / "modded.json.tmp");
}

TEST_F(ModLoaderBootTest, ALoadingLaunchClearsTheImportLeftoversBeforeMounting) {
  // In mod_temp_packs only the zip files go, at whatever depth, while notes.txt stays; mod_temp is
  // removed with all it holds.
  write(user_ / "mod_temp_packs" / "old-1.zip", "pack");
  write(user_ / "mod_temp_packs" / "deep" / "old-2.zip", "pack");
  write(user_ / "mod_temp_packs" / "notes.txt", "kept");
  write(user_ / "imagepack.zip", "pack");
  write(user_ / "mod_temp" / "part.bin", "x");
  ModLoader loader(config());
  loader.launch();
  EXPECT_FALSE(fs::exists(user_ / "mod_temp_packs" / "old-1.zip"));
  EXPECT_FALSE(fs::exists(user_ / "mod_temp_packs" / "deep" / "old-2.zip"));
  EXPECT_TRUE(fs::exists(user_ / "mod_temp_packs" / "notes.txt"));
  EXPECT_FALSE(fs::exists(user_ / "imagepack.zip"));
  EXPECT_FALSE(fs::exists(user_ / "mod_temp"));
}

// A link in place of either folder (or inside one) is removed as a link: nothing outside the user
// folder is deleted, whichever folder it is.
TEST_F(ModLoaderBootTest, LinkedLeftoverFoldersAreNeverFollowed) {
  const fs::path outside = root_ / "outside";
  auto launch = [this] {
    ModLoader loader(config());
    loader.launch();
    ASSERT_TRUE(loader._mods_allowed);
    // Without the clean mark the next call would find the crash mark, load no mods and fail the
    // assertion above.
    loader.mark_launch_clean();
  };
  write(outside / "precious.zip", "keep");
  write(outside / "deep" / "precious.bin", "keep");
  for (const char* folder : {"mod_temp_packs", "mod_temp"}) {
    // Both folders are reset so that each round has a link in one place only; remove_all deletes a
    // link itself, not its target.
    fs::remove_all(user_ / "mod_temp_packs");
    fs::remove_all(user_ / "mod_temp");
    fs::create_directory_symlink(outside, user_ / folder);
    launch();
    EXPECT_TRUE(fs::exists(outside / "precious.zip")) << folder;
    EXPECT_TRUE(fs::exists(outside / "deep" / "precious.bin")) << folder;
    std::error_code ec;
    // symlink_status looks at the link itself, so this would also notice a link that is left but
    // points nowhere.
    EXPECT_FALSE(fs::exists(fs::symlink_status(user_ / folder, ec))) << folder << ": the link goes";
  }
  // Links inside a real folder go as links too.
  write(user_ / "mod_temp" / "part.bin", "x");
  fs::create_directory_symlink(outside, user_ / "mod_temp" / "dir-link");
  fs::create_symlink(outside / "precious.zip", user_ / "mod_temp" / "file-link.zip");
  fs::create_directories(user_ / "mod_temp_packs");
  fs::create_directory_symlink(outside, user_ / "mod_temp_packs" / "dir-link");
  fs::create_symlink(outside / "precious.zip", user_ / "mod_temp_packs" / "file-link.zip");
  launch();
  EXPECT_TRUE(fs::exists(outside / "precious.zip"));
  EXPECT_TRUE(fs::exists(outside / "deep" / "precious.bin"));
  EXPECT_FALSE(fs::exists(user_ / "mod_temp"));
  // is_symlink does not follow the link either, so false means that the link is gone, while its
  // target was checked just above.
  EXPECT_FALSE(fs::is_symlink(user_ / "mod_temp_packs" / "file-link.zip"));
}

// The start-up screen names each mod that did not start, with its reason, before the game goes on.
TEST_F(ModLoaderBootTest, TheStartUpScreenNamesTheModsThatDidNotStart) {
  // B depends on "nobody", which no package here provides, so B is refused while A still loads and
  // the boot runs to its end.
  mods_test::write_zip(mods_dir_ / "b.zip",
                       mods_test::mod_entries({{"B", mods_test::manifest("B", 0, {"nobody"})}}));
  ModLoader loader(config());
  loader.launch();
  RecordingScreen screen;
  run_start(loader, &screen);
  // The reason for B comes before the steps of start, so the player sees it ahead of the final
  // "mods loaded".
  EXPECT_EQ(screen.log, (std::vector<std::string>{"The B: Missing Dependency: [nobody]",
                                                  "applying character overwrites", "mods loaded"}));
  EXPECT_EQ(screen.detail, "not started: The B (the main menu says why)");
}

}  // namespace

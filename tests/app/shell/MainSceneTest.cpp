// The main scene with a real match: bad match data and replays are refused in the window, a hot-seat
// match waits at its first turn, the ghost preview plays the chosen moves ahead, and the replay is
// saved from the pause panel, at the end, and as backups at turn openings.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/audio/MatchSounds.h"
#include "app/core/DebugRegistry.h"
#include "app/core/Global.h"
#include "app/shell/MainHooks.h"
#include "app/shell/MainScene.h"
#include "app/view/MatchView.h"
#include "app/view/SpeedLines.h"
#include "sim/fighter/Fighter.h"
#include "sim/match/Game.h"
#include "sim/match/MatchFile.h"
#include "sim/replay/ReplayFile.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// Some tests edit this text: they replace "600", which must occur once, or insert before the last
// character, which must be the closing brace.
constexpr const char* GOOD_MATCH = R"({"selected_characters": {"1": {"name": "res://characters/BaseChar"},
  "2": {"name": "res://characters/BaseChar"}}, "seed": 5, "stage_width": 1100, "game_length": 600})";

// Writes the calls into one list in the order they come, so a test can check the order across
// different hooks. Names and sides are kept, while the data dictionaries are dropped.
class RecordingHooks : public MainHooks {
 public:
  std::vector<std::string> calls;
  void match_ready(const engine::Dictionary&) override { calls.push_back("match_ready"); }
  void game_setup(bool, const engine::Dictionary&) override { calls.push_back("game_setup"); }
  void turn_ui_opened() override { calls.push_back("turn_ui_opened"); }
  void replay_saved(const std::string& name) override { calls.push_back("replay_saved " + name); }
  void action_clicked(std::int64_t side, const std::string& action, const engine::Variant&,
                      const engine::Variant&) override {
    calls.push_back("action_clicked " + std::to_string(side) + " " + action);
  }
};

class MainSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    global_ = std::make_unique<Global>(root() / "data");
    // The fixed size makes (320, 180) the centre of the window, the point the camera mapping is
    // checked at.
    window_.setFixedSize(640, 360);
    scene_ = new MainScene(*global_, window_, nullptr, user_dir());
  }

  fs::path root() const { return fs::path(dir_.path().toStdString()); }
  fs::path user_dir() const { return root() / "user"; }
  std::string write(const std::string& name, const std::string& text) const {
    const fs::path file = root() / name;
    // Binary mode keeps the bytes as given, and the temporary stream closes before the path is
    // returned, so the scene can read the file at once.
    std::ofstream(file, std::ios::binary) << text;
    return file.string();
  }
  // Frames until both sides can choose.
  void run_to_turn(int limit = 3000) {
    // Runs no frame at all when a turn is already open, so after submit_both a test must first
    // step far enough for the old turn to close. Reaching the limit is not reported as a failure.
    for (int i = 0; i < limit && !(scene_->game()->p1_turn && scene_->game()->p2_turn); ++i)
      scene_->physics_frame();
  }
  void frames(int n) {
    // Each round is a physics step followed by a drawn frame of a sixtieth of a second, unlike
    // run_to_turn, which does not draw.
    for (int i = 0; i < n; ++i) {
      scene_->physics_frame();
      scene_->render_frame(1.0 / 60.0);
    }
  }
  // Hands the choices straight to the fighters, past the scene's on_action_clicked, so no click is
  // announced to the hooks by this helper.
  void submit_both(const std::string& p1, const std::string& p2) {
    scene_->game()->p1()->on_action_selected(p1, {}, {});
    scene_->game()->p2()->on_action_selected(p2, {}, {});
  }
  // Regular files directly in the folder.
  std::size_t files_in(const fs::path& folder) const {
    // A folder that was never made counts as 0; the iterator would throw on it.
    if (!fs::is_directory(folder)) return 0;
    std::size_t n = 0;
    // Folders are left out, so "backup" and "autosave" inside the replay folder do not change the
    // count of saved replays.
    for (const auto& entry : fs::directory_iterator(folder)) n += entry.is_regular_file() ? 1 : 0;
    return n;
  }

  QTemporaryDir dir_;
  std::unique_ptr<Global> global_;
  QWidget window_;
  MainScene* scene_ = nullptr;
};

struct BadInput {
  const char* name;
  // Chooses between open_replay_file and open_match_file for the path.
  bool replay;
  const char* content;  // null: the file does not exist
  // A part of the expected message, not all of it, so the path or the parser's own words may stand
  // around it.
  const char* message;
};

// Adds a parameter to the same fixture, so the bad inputs run as separate tests with a fresh scene
// for each.
class MainSceneBadInputTest : public MainSceneTest, public ::testing::WithParamInterface<BadInput> {};

// Over the match file limit; and a fighter named by a megabyte, whose reason must stay short.
const std::string kHugeMatch = "{\"pad\": \"" + std::string(sim::MAX_MATCH_FILE_BYTES, ' ') + "\"}";
// The cases below keep just pointers into this text and the one above, so both must live for the
// whole run. The short first name shows that the reason still lists both fighters after the long
// one is cut.
const std::string kLongNameMatch = R"({"selected_characters": {"1": {"name": "Nobody"}, "2": {"name": ")" +
                                   std::string(1000000, 'N') + R"("}}, "seed": 1})";

TEST_P(MainSceneBadInputTest, ShowsTheMessageAndStartsNothing) {
  const BadInput& c = GetParam();
  const std::string path = c.content ? write(c.name, c.content) : (root() / c.name).string();
  const bool opened = c.replay ? scene_->open_replay_file(path) : scene_->open_match_file(path);
  EXPECT_FALSE(opened);
  EXPECT_EQ(scene_->game(), nullptr);
  // isHidden reads the label's own state and so does not depend on the window being on screen.
  EXPECT_FALSE(scene_->error_label()->isHidden());
  EXPECT_TRUE(scene_->error_label()->text().contains(c.message))
      << scene_->error_label()->text().left(2000).toStdString();
  // Keeps the reason fit for a label: the case with a name of 1000000 letters would exceed this
  // bound at once if the name were shown whole.
  EXPECT_LT(scene_->error_label()->text().size(), 1000);
  EXPECT_TRUE(scene_->view()->isHidden());
  // Frames go on with nothing to run.
  frames(3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MainSceneBadInputTest,
    ::testing::Values(
        BadInput{"absent.json", false, nullptr, "cannot read"},
        BadInput{"broken.json", false, "{\"seed\": ", "invalid JSON"},
        BadInput{"list.json", false, "[1, 2]", "expected a JSON object"},
        BadInput{"nobody.json", false,
                 R"({"selected_characters": {"1": {"name": "Nobody"}, "2": {"name": "Nobody"}}, "seed": 1})",
                 "Missing characters for match: Nobody, Nobody"},
        BadInput{"huge.json", false, kHugeMatch.c_str(), "the file is too large to be a match"},
        BadInput{"longname.json", false, kLongNameMatch.c_str(), "Missing characters for match: Nobody, NNN"},
        BadInput{"noseed.json", false,
                 R"({"selected_characters": {"1": {"name": "res://characters/BaseChar"},
                     "2": {"name": "res://characters/BaseChar"}}, "stage_width": 1100})",
                 "seed"},
        BadInput{"absent.replay", true, nullptr, "absent.replay"},
        BadInput{"garbage.replay", true, "\x01\x02 not a replay", "garbage.replay"}),
    [](const auto& info) {
      // googletest allows only letters, digits and underscores in these names, so "absent.json"
      // becomes "absent_json". Keeping the ending separates it from "absent_replay".
      std::string name = info.param.name;
      for (char& ch : name)
        if (ch == '.') ch = '_';
      return name;
    });

TEST_F(MainSceneTest, AHotSeatMatchOpensAndWaitsAtItsFirstTurn) {
  ASSERT_TRUE(scene_->open_match_file(write("match.json", GOOD_MATCH)));
  ASSERT_NE(scene_->game(), nullptr);
  EXPECT_FALSE(scene_->view()->isHidden());
  EXPECT_TRUE(scene_->error_label()->isHidden());
  run_to_turn();
  ASSERT_TRUE(scene_->game()->is_waiting_on_player());
  const std::int64_t tick = scene_->game()->current_tick;
  // Two seconds' worth of frames: the tick must not move while the choices are open, although
  // physics and drawing go on.
  frames(120);
  EXPECT_EQ(scene_->game()->current_tick, tick);
  // No speed lines over an open turn.
  EXPECT_FALSE(scene_->speed_lines()->on);
  // The screen-to-world mapping of the application follows the match camera now.
  const engine::Vector2 world = global_->screen_to_world({320.0, 180.0});
  EXPECT_NEAR(world.x, scene_->view()->view_origin().x, 1e-9);
}

TEST_F(MainSceneTest, TheGhostPlaysTheChoiceAheadAndRebuildsWhenItChanges) {
  ASSERT_TRUE(scene_->open_match_file(write("match.json", GOOD_MATCH)));
  run_to_turn();
  // The first ghost of a turn waits for the wait timer.
  EXPECT_EQ(scene_->ghost(), nullptr);
  // One frame beyond the wait is enough for the first preview, which is built without a choice
  // having been made.
  frames(MainScene::GHOST_WAIT_FRAMES + 1);
  ASSERT_NE(scene_->ghost(), nullptr);
  EXPECT_EQ(scene_->ghost_builds(), 1);

  // Taken before the chosen move plays ahead, so a sound from the preview would show up as a
  // difference.
  const int sounds_before = scene_->sounds()->played_count();
  const std::int64_t live_tick = scene_->game()->current_tick;
  scene_->on_action_clicked("DashForward", {}, {}, 1);
  // The click by itself does not rebuild; the end of the frame does, taking the count from 1 to 2.
  scene_->end_frame();
  EXPECT_EQ(scene_->ghost_builds(), 2);
  ASSERT_NE(scene_->ghost(), nullptr);
  frames(40);
  // Refers to the game inside the present ghost. The Jump below builds another one, so this
  // reference is not used past that point.
  const sim::Game& ghost = scene_->ghost()->game();
  EXPECT_EQ(scene_->view()->ghost(), &ghost);
  EXPECT_GT(ghost.current_tick, live_tick);
  EXPECT_EQ(scene_->game()->current_tick, live_tick);
  // Ready: the readiness label and the first-ready tint on the ghost fighter.
  const sim::GhostMarks& marks = scene_->ghost()->marks(1);
  EXPECT_NE(marks.actionable_label.find("in"), std::string::npos) << marks.actionable_label;
  // Green for the side ready first (P2 stands waiting), orange for the dashing P1.
  EXPECT_EQ(ghost.p2()->view.material.color, (engine::Color{0.0, 1.0, 0.0, 1.0}));
  // DashForward was chosen for side 1 alone, which is why the two fighters get different colours.
  EXPECT_EQ(ghost.p1()->view.material.color, (engine::Color{1.0, 0.65, 0.0, 1.0}));
  // The ghost's own presentation never reaches the speakers; its ready chime is the scene's.
  EXPECT_EQ(scene_->sounds()->played_count(), sounds_before);
  EXPECT_TRUE(ghost.events().empty());
  EXPECT_GE(scene_->ready_sounds_played(), 1);

  scene_->on_action_clicked("Jump", {}, {}, 1);
  scene_->end_frame();
  EXPECT_EQ(scene_->ghost_builds(), 3);
  // An unchanged choice that runs out is restarted, not rebuilt.
  frames(200);
  EXPECT_EQ(scene_->ghost_builds(), 3);
  EXPECT_GE(scene_->ghost_restarts(), 1);

  // The live match running on ends the preview.
  submit_both("Continue", "Continue");
  // With both choices in, the live tick moves on, and the scene and the view must let go of the
  // ghost together so that the view does not keep a pointer to it.
  frames(3);
  EXPECT_GT(scene_->game()->current_tick, live_tick);
  EXPECT_EQ(scene_->ghost(), nullptr);
  EXPECT_EQ(scene_->view()->ghost(), nullptr);
}

TEST_F(MainSceneTest, TheGhostRebuildsForWhatItShowsAndOnlyRestartsForTheRest) {
  ASSERT_TRUE(scene_->open_match_file(write("match.json", GOOD_MATCH)));
  run_to_turn();
  frames(MainScene::GHOST_WAIT_FRAMES + 2);
  // The table below counts on from exactly one build and no restarts, so a different start has to
  // stop the test here.
  ASSERT_EQ(scene_->ghost_builds(), 1);
  struct Step {
    const char* what;
    std::function<void()> act;
    int builds;
    int restarts;
  };
  // The counts are running totals, so a row's own effect is its difference from the row before:
  // the freeze toggle goes from 1 and 2 to 2 and 2, one build and no restart. The order of the
  // rows therefore matters, and the unknown option must change neither number.
  const Step steps[] = {
      {"the ready sound toggle", [this] { scene_->set_ghost_option("freeze_ghost_sound", false); }, 1, 1},
      {"the still image toggle", [this] { scene_->set_ghost_option("ghost_afterimages", false); }, 1, 2},
      {"the freeze toggle", [this] { scene_->set_ghost_option("freeze_ghost_prediction", false); }, 2, 2},
      {"side 1's data",
       [this] {
         scene_->on_action_clicked("Jump", engine::Dictionary{{"x", 1}}, {}, 1);
       },
       3, 2},
      {"the same choice again",
       [this] {
         scene_->on_action_clicked("Jump", engine::Dictionary{{"x", 1}}, {}, 1);
       },
       3, 3},
      {"an unknown option", [this] { scene_->set_ghost_option("volume", true); }, 3, 3},
  };
  for (const Step& step : steps) {
    step.act();
    // One physics frame is enough to carry out a pending rebuild or restart; nothing needs to be
    // drawn.
    scene_->physics_frame();
    EXPECT_EQ(scene_->ghost_builds(), step.builds) << step.what;
    EXPECT_EQ(scene_->ghost_restarts(), step.restarts) << step.what;
  }
  // The option is stored in the Global as well, not just in the running ghost.
  EXPECT_FALSE(global_->freeze_ghost_sound);
  // A new speed rebuilds at once, before the frame ends.
  scene_->set_ghost_speed(3);
  EXPECT_EQ(scene_->ghost_builds(), 4);
  EXPECT_EQ(scene_->ghost()->options().ghost_speed, 3);
}

TEST_F(MainSceneTest, NoGhostRunsWhenTheMatchDisablesPredictionOrTheGhostIsOff) {
  std::string no_prediction = GOOD_MATCH;
  // size() - 1 is the place of the closing brace, so the new entry becomes the last member of the
  // object.
  no_prediction.insert(no_prediction.size() - 1, ", \"prediction_enabled\": false");
  ASSERT_TRUE(scene_->open_match_file(write("match.json", no_prediction)));
  run_to_turn();
  scene_->set_ghost_enabled(true);
  // Neither switching the ghost on nor making a choice may override what the match itself says.
  scene_->on_action_clicked("DashForward", {}, {}, 1);
  frames(MainScene::GHOST_WAIT_FRAMES + 5);
  EXPECT_EQ(scene_->ghost(), nullptr);

  // The same scene then opens a match that allows prediction, which shows that the ban belonged to
  // the match and did not stay behind.
  ASSERT_TRUE(scene_->open_match_file(write("match.json", GOOD_MATCH)));
  run_to_turn();
  frames(MainScene::GHOST_WAIT_FRAMES + 2);
  ASSERT_NE(scene_->ghost(), nullptr);
  // Takes effect at once, with no frame between, and the view's pointer is cleared in the same
  // call.
  scene_->set_ghost_enabled(false);
  EXPECT_EQ(scene_->ghost(), nullptr);
  EXPECT_EQ(scene_->view()->ghost(), nullptr);
  scene_->set_ghost_enabled(true);
  // Switching it on again needs the end of one frame, but not the full wait of the turn's first
  // ghost.
  scene_->end_frame();
  EXPECT_NE(scene_->ghost(), nullptr);
}

TEST_F(MainSceneTest, AGhostReadyMomentLeavesAStillImageThatAZoomRemoves) {
  ASSERT_TRUE(scene_->open_match_file(write("match.json", GOOD_MATCH)));
  run_to_turn();
  scene_->on_action_clicked("DashForward", {}, {}, 1);
  frames(MainScene::GHOST_WAIT_FRAMES + 60);
  MatchView& view = *scene_->view();
  // Must hold before the zoom, or the checks for empty images below would pass without anything
  // having been removed.
  ASSERT_FALSE(view.afterimages[0].image.isNull());
  EXPECT_EQ(view.afterimages[0].start_position, view.camera_snap_position);
  view.zoom_in();
  EXPECT_TRUE(view.afterimages[0].image.isNull());
  EXPECT_TRUE(view.afterimages[1].image.isNull());

  // With the option off no image is taken.
  global_->ghost_afterimages = false;
  scene_->on_action_clicked("DashBackward", {}, {}, 1);
  frames(60);
  // The zoom above emptied this slot, so an image found here could only come from the new choice.
  EXPECT_TRUE(view.afterimages[0].image.isNull());
  EXPECT_FALSE(view.afterimages_visible);
}

TEST_F(MainSceneTest, SavingFromThePausePanelWritesUnderTheFilteredName) {
  RecordingHooks hooks;
  scene_->set_hooks(&hooks, true);
  ASSERT_TRUE(scene_->open_match_file(write("match.json", GOOD_MATCH)));
  run_to_turn();
  scene_->show_pause_panel(true);
  // The colon and the question mark each become an underscore and the space stays, which gives
  // "first_ round_".
  scene_->replay_name()->setText("first: round?");
  scene_->save_replay_button()->click();
  const fs::path folder = user_dir() / "replay";
  EXPECT_TRUE(fs::exists(folder / "first_ round_.replay"))
      << scene_->save_replay_label()->text().toStdString();
  for (const auto& entry : fs::directory_iterator(folder)) {
    // The replay alone: no temporary file is left behind.
    if (entry.is_regular_file()) {
      EXPECT_EQ(entry.path().filename(), "first_ round_.replay");
    }
  }
  // The button stays off after a save, and a test further down shows that it comes back with the
  // next turn.
  EXPECT_FALSE(scene_->save_replay_button()->isEnabled());
  EXPECT_EQ(scene_->save_replay_button()->text(), "saved");
  EXPECT_EQ(scene_->save_replay_label()->text(), "saved replay to first_ round_.replay");
  EXPECT_EQ(hooks.calls.back(), "replay_saved first_ round_.replay");
  // The saved file plays back.
  MainScene again(*global_, window_, nullptr, user_dir());
  // A second scene on the same window opens the file, so the check goes through the normal way of
  // loading and does not rest on the name alone.
  EXPECT_TRUE(again.open_replay_file(folder / "first_ round_.replay"));
}

TEST_F(MainSceneTest, TheHotkeySavesOnceAndShowsAToastWhileThePanelIsClosed) {
  ASSERT_TRUE(scene_->open_match_file(write("match.json", GOOD_MATCH)));
  run_to_turn();
  // The key event goes straight to handle_key, and true means that the scene has used it. No
  // keyboard focus is needed this way.
  QKeyEvent save(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(scene_->handle_key(&save));
  ASSERT_NE(scene_->toast(), nullptr);
  EXPECT_EQ(scene_->toast()->text(), scene_->save_replay_label()->text());
  EXPECT_EQ(files_in(user_dir() / "replay"), 1u);
  // Again at once: the button is disabled until the next turn, so nothing more is written.
  scene_->replay_name()->setText("other");
  // The name was changed first on purpose: a second save under the old name would replace the file
  // and leave the count at 1, while under "other" it would raise it to 2.
  scene_->handle_key(&save);
  EXPECT_EQ(files_in(user_dir() / "replay"), 1u);
  // Opening the panel takes the toast away.
  scene_->show_pause_panel(true);
  scene_->render_frame(1.0 / 60.0);
  // Deferred deletes wait for an event loop, which this test does not run, so they are delivered
  // by hand before toast() is asked again.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(scene_->toast(), nullptr);
}

TEST_F(MainSceneTest, AHotkeySaveOverAnEarlierFileSaysSoInTheToast) {
  ASSERT_TRUE(scene_->open_match_file(write("match.json", GOOD_MATCH)));
  run_to_turn();
  // The name typed in the panel for the first save stays for the next.
  scene_->replay_name()->setText("round");
  QKeyEvent save(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(scene_->handle_key(&save));
  ASSERT_NE(scene_->toast(), nullptr);
  EXPECT_EQ(scene_->toast()->text(), "saved replay to round.replay");
  submit_both("Continue", "Continue");
  // This step closes the old turn. Without it run_to_turn would find both turns still open, return
  // at once, and the button would still be off from the first save.
  scene_->physics_frame();
  run_to_turn();
  ASSERT_TRUE(scene_->save_replay_button()->isEnabled());
  ASSERT_TRUE(scene_->handle_key(&save));
  ASSERT_NE(scene_->toast(), nullptr);
  EXPECT_EQ(scene_->toast()->text(), "saved replay to round.replay (replaced the earlier one)");
  // The second save went over the first, so there is still one file, and the toast is where the
  // player learns of it.
  EXPECT_EQ(files_in(user_dir() / "replay"), 1u);
}

TEST_F(MainSceneTest, TheFightersReadoutsShowWhileTheDebugDisplayIsOn) {
  ASSERT_TRUE(scene_->open_match_file(write("match.json", GOOD_MATCH)));
  run_to_turn();
  auto* label = window_.findChild<QLabel*>("DebugLabelP1");
  ASSERT_NE(label, nullptr);
  scene_->render_frame(1.0 / 60.0);
  EXPECT_TRUE(label->isHidden());
  // The registry is shared by the whole process. It is switched off right after the one frame and
  // before the checks, so a failing check cannot leave it on for other tests.
  DebugRegistry::instance().enabled = true;
  scene_->render_frame(1.0 / 60.0);
  DebugRegistry::instance().enabled = false;
  EXPECT_FALSE(label->isHidden());
  EXPECT_TRUE(label->text().contains("penalty: ")) << label->text().toStdString();
}

TEST_F(MainSceneTest, AFailedSaveSaysWhyAndKeepsTheButton) {
  ASSERT_TRUE(scene_->open_match_file(write("match.json", GOOD_MATCH)));
  run_to_turn();
  // A file where the replay folder should be.
  fs::create_directories(user_dir());
  // An ordinary file with the folder's name prevents the folder from being made, so the save fails
  // on every platform without changing any permissions.
  std::ofstream(user_dir() / "replay") << "in the way";
  scene_->save_replay();
  EXPECT_TRUE(scene_->save_replay_label()->text().startsWith("could not save: "))
      << scene_->save_replay_label()->text().toStdString();
  // Longer than the prefix alone: a reason has to follow it.
  EXPECT_GT(scene_->save_replay_label()->text().size(), QString("could not save: ").size());
  // Unlike after a good save, the button stays on, so the player can try again in the same turn.
  EXPECT_TRUE(scene_->save_replay_button()->isEnabled());
}

TEST_F(MainSceneTest, BackupsStartAtTheSecondTurnAndKeepTheNewestThirty) {
  scene_->set_ghost_enabled(false);
  // Backup names carry the time to the second; a clock that moves a second a call keeps them apart.
  int seconds = 0;
  scene_->replays().set_clock([&seconds] {
    sim::LocalDateTime t;
    t.year = 2026;
    t.minute = seconds / 60;
    // Counted up after the minute was worked out, so both parts come from the same value: call
    // number 75, counting from 0, gives minute 1 and second 15.
    t.second = seconds++ % 60;
    return t;
  });
  std::string long_match = GOOD_MATCH;
  // The longer match leaves room for all the turns below; at 600 it could end before enough
  // backups were made.
  long_match.replace(long_match.find("600"), 3, "5000");
  ASSERT_TRUE(scene_->open_match_file(write("match.json", long_match)));
  const fs::path backups = user_dir() / "replay" / "backup";
  run_to_turn();
  EXPECT_EQ(files_in(backups), 0u);
  // Runs 33 rounds with a backup for each, more than are kept, so the oldest ones have to be
  // dropped.
  for (int turns = 1; turns < 34; ++turns) {
    const std::int64_t tick = scene_->game()->current_tick;
    // Dashes end in a new turn; back and forth keeps the fighters in the middle of the stage.
    const char* dash = turns % 2 == 0 ? "DashForward" : "DashBackward";
    submit_both(dash, dash);
    // Waits for the tick to move, which shows that the choices were taken. run_to_turn alone could
    // stop at the turn that was just answered.
    for (int i = 0; i < 200 && scene_->game()->current_tick == tick; ++i) scene_->physics_frame();
    run_to_turn();
    if (turns == 1) {
      // Backups are written on another thread, so the files may be counted only after the writer
      // has finished. This first round also shows that the backups begin with the second turn.
      scene_->replay_writer().finish();
      EXPECT_EQ(files_in(backups), 1u);
    }
  }
  scene_->replay_writer().finish();
  EXPECT_EQ(files_in(backups), sim::MAX_BACKUPS);
}

TEST_F(MainSceneTest, TurnBackupsAreWrittenOffTheGameThread) {
  scene_->set_ghost_enabled(false);
  int seconds = 0;
  scene_->replays().set_clock([&seconds] {
    sim::LocalDateTime t;
    t.year = 2026;
    // Three backups need just three different seconds, so the minute can stay as it is.
    t.second = seconds++;
    return t;
  });
  std::mutex mutex;
  std::vector<std::thread::id> writers;
  // The watch runs on the thread that writes the file, so it can note that thread's id, and it
  // needs the lock because the list belongs to the test.
  scene_->replay_writer().set_watch([&](const sim::EncodedReplay&) {
    std::lock_guard lock(mutex);
    writers.push_back(std::this_thread::get_id());
  });
  ASSERT_TRUE(scene_->open_match_file(write("match.json", GOOD_MATCH)));
  run_to_turn();
  for (const char* dash : {"DashForward", "DashBackward", "DashForward"}) {
    const std::int64_t tick = scene_->game()->current_tick;
    submit_both(dash, dash);
    for (int i = 0; i < 200 && scene_->game()->current_tick == tick; ++i) scene_->physics_frame();
    run_to_turn();
  }
  scene_->replay_writer().finish();
  EXPECT_EQ(files_in(user_dir() / "replay" / "backup"), 3u);
  std::lock_guard lock(mutex);
  ASSERT_EQ(writers.size(), 3u);
  // No backup may have been written on the thread that runs the frames, where a slow disk would
  // hold up the match.
  for (const std::thread::id writer : writers) EXPECT_NE(writer, std::this_thread::get_id());
}

TEST_F(MainSceneTest, ThePlaybackHotkeyRebuildsTheMatchAsAReplayOfItself) {
  RecordingHooks hooks;
  scene_->set_hooks(&hooks, true);
  ASSERT_TRUE(scene_->open_match_file(write("match.json", GOOD_MATCH)));
  run_to_turn();
  // At the first tick there is nothing to watch yet.
  scene_->request_playback();
  // The request was turned down at once, not kept for later.
  EXPECT_FALSE(scene_->driver().buffer_playback);
  submit_both("DashForward", "DashBackward");
  frames(5);
  run_to_turn();
  const std::int64_t tick = scene_->game()->current_tick;
  scene_->request_playback();
  // The request is carried out in the next frame. The game is fetched from the scene again
  // afterwards, since the rebuild may have replaced it.
  frames(1);
  ASSERT_NE(scene_->game(), nullptr);
  EXPECT_LT(scene_->game()->current_tick, tick);
  // The rebuild sets the match up again without a new match ready.
  EXPECT_EQ(std::count(hooks.calls.begin(), hooks.calls.end(), "match_ready"), 1);
  // Two setups, the opening and the rebuild, against the single match_ready counted above.
  EXPECT_EQ(std::count(hooks.calls.begin(), hooks.calls.end(), "game_setup"), 2);
  // Past the last recorded action the match is live again, and the turn it was rebuilt at opens.
  frames(60);
  EXPECT_FALSE(scene_->replays().playback);
  // The replay plays the same match, so it has to open the turn at the very tick where playback
  // was asked for.
  EXPECT_EQ(scene_->game()->current_tick, tick);
  EXPECT_TRUE(scene_->game()->p1_turn && scene_->game()->p2_turn);
}

TEST_F(MainSceneTest, AnEndedMatchIsSavedOnceAutomaticallyOffTheGameThread) {
  scene_->set_ghost_enabled(false);
  std::mutex mutex;
  std::vector<std::pair<fs::path, std::thread::id>> writes;
  scene_->replay_writer().set_watch([&](const sim::EncodedReplay& file) {
    std::lock_guard lock(mutex);
    writes.emplace_back(file.folder, std::this_thread::get_id());
  });
  std::string short_match = GOOD_MATCH;
  // At a length of 60 the match ends well within the 600 frames below, which leaves time for the
  // automatic replay after it.
  short_match.replace(short_match.find("600"), 3, "60");
  ASSERT_TRUE(scene_->open_match_file(write("match.json", short_match)));
  // Both hold at every turn to the end, and on through the automatic replay that follows it.
  for (int frame = 0; frame < 600; ++frame) {
    // Fetched anew in every frame, because the automatic replay after the end may put another game
    // in place.
    sim::Game* game = scene_->game();
    // Choices are given only in a live, unfinished match with both turns open; during playback the
    // recorded ones are used and must not be mixed with new ones.
    if (game && !game->game_finished && game->p1_turn && game->p2_turn && !scene_->replays().playback)
      submit_both("Continue", "Continue");
    frames(1);
  }
  scene_->replay_writer().finish();
  const fs::path autosaves = user_dir() / "replay" / "autosave";
  // One file, although the automatic replay plays the ending again: playing it back must not save
  // it a second time.
  EXPECT_EQ(files_in(autosaves), 1u);
  EXPECT_TRUE(scene_->replay_saved);
  std::lock_guard lock(mutex);
  // Turn backups pass through the same writer, so the autosave is found by its folder and not by
  // its place in the list.
  const auto autosave =
      std::find_if(writes.begin(), writes.end(), [&](const auto& w) { return w.first == autosaves; });
  ASSERT_NE(autosave, writes.end()) << "the autosave did not go through the writer";
  EXPECT_NE(autosave->second, std::this_thread::get_id());
}

TEST_F(MainSceneTest, HooksAreCalledOnlyWhileModsAreActive) {
  RecordingHooks hooks;
  // The hooks are given but marked inactive, so the click and the save below must run without a
  // call to them.
  scene_->set_hooks(&hooks, false);
  ASSERT_TRUE(scene_->open_match_file(write("match.json", GOOD_MATCH)));
  run_to_turn();
  scene_->on_action_clicked("Jump", {}, {}, 2);
  scene_->save_replay();
  EXPECT_TRUE(hooks.calls.empty());

  // A recorder of its own, so its list starts empty, and the match is opened again because
  // match_ready and game_setup come at the opening.
  RecordingHooks active;
  scene_->set_hooks(&active, true);
  ASSERT_TRUE(scene_->open_match_file(write("match.json", GOOD_MATCH)));
  run_to_turn();
  scene_->on_action_clicked("Jump", {}, {}, 2);
  // The turn opening announces each side's branch; the panels preview Hold a frame after the first.
  const std::vector<std::string> expected = {"match_ready",
                                             "game_setup",
                                             "turn_ui_opened",
                                             "action_clicked 1 Continue",
                                             "action_clicked 2 Continue",
                                             "turn_ui_opened",
                                             "action_clicked 2 Jump"};
  // The whole list is compared, so a call too many, one missing or two swapped would fail. The
  // last entry is the test's own click for side 2.
  EXPECT_EQ(active.calls, expected);
}

}  // namespace
}  // namespace app

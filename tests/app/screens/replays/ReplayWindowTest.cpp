// The replay browser on screen, over real files and the real main scene: a folder of 200 replays (some
// damaged) fills in frame by frame while the window keeps running, the version and character rules
// decide what shows and what asks first, and a chosen replay plays back in the main scene.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/core/Global.h"
#include "app/screens/replays/ReplayFiles.h"
#include "app/screens/replays/ReplayWindow.h"
#include "app/shell/MainScene.h"
#include "sim/fighter/Fighter.h"
#include "sim/match/Game.h"
#include "sim/replay/Version.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using test::replay_match_data;
using test::write_bytes;
using test::write_replay;

// Drives the replay browser through its own buttons and fields, with a real main scene behind it.
// Both share one Global and one screen widget, and the browser's loaded_replay signal is connected
// to the scene, so a click on a row leads through a possible confirm dialog to playback. A test
// writes its files, calls load_replays() and then usually finish_pass(), since rows are made and
// read while the event loop runs. Tests that need real frames first play a short match with
// record_match().
constexpr const char* GOOD_MATCH = R"({"selected_characters": {"1": {"name": "res://characters/BaseChar"},
  "2": {"name": "res://characters/BaseChar"}}, "seed": 5, "stage_width": 1100, "game_length": 600})";
const std::string VERSION(sim::VERSION);
// Serves as another version only as long as it differs from VERSION.
constexpr const char* OLD = "1.9.0";

// Sets up the browser and the main scene together, as playback needs both, and holds the helpers
// that run the event loop, look up rows and record a match.
class ReplayWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // Global's data and the user folder with the replays are separate folders under the same
    // temporary root.
    global_ = std::make_unique<Global>(root() / "data");
    screen_.setFixedSize(Global::RESOLUTION_WIDTH, Global::RESOLUTION_HEIGHT);
    scene_ = new MainScene(*global_, screen_, nullptr, user());
    browser_ = new ReplayWindow(*global_, scene_->replays(), &screen_);
    // The same route a chosen replay takes to the scene in every test; those that count openings
    // add a spy on this signal beside it.
    QObject::connect(browser_, &ReplayWindow::loaded_replay, scene_, &MainScene::_on_loaded_replay);
    // In Qt a child widget's isVisible() is true only while its parents are shown, so the
    // visibility checks need the screen itself on display.
    screen_.show();
  }

  fs::path root() const { return fs::path(dir_.path().toStdString()); }
  fs::path user() const { return root() / "user"; }
  fs::path folder() const { return user() / "replay"; }

  // Runs the event loop until the data pass has ended (or a generous limit).
  void finish_pass() {
    QElapsedTimer clock;
    clock.start();
    while (browser_->pass_running() && clock.elapsed() < 20000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // A failed ASSERT returns from this helper only; the test that called it carries on.
    ASSERT_FALSE(browser_->pass_running());
  }
  // Finds a row by the text on its button, and returns null if there is none. Rows are made in
  // batches, so one may not exist before finish_pass().
  ReplayButton* row_named(const std::string& key) const {
    for (ReplayButton* row : browser_->rows_in_order()) {
      if (row->button()->text().toStdString() == key) return row;
    }
    return nullptr;
  }
  std::vector<std::string> visible_keys() const {
    std::vector<std::string> keys;
    for (ReplayButton* row : browser_->rows_in_order()) {
      // isHidden() asks whether the row itself was hidden, so the answer is about the filter and
      // does not change when the whole browser is off screen.
      if (!row->isHidden()) keys.push_back(row->button()->text().toStdString());
    }
    return keys;
  }
  // Sets the option directly instead of pressing the mode button, and therefore runs the filter
  // itself so that rows already made follow the new mode.
  void set_mode(const char* mode) {
    global_->set_option("replay_version_mode", engine::Variant(mode));
    browser_->_apply_replay_filter();
  }
  // A real match with moves in its record, saved as a replay under the name.
  fs::path record_match(const std::string& name) {
    // Kept outside the replay folder, so the browser does not see it.
    const fs::path match = root() / "match.json";
    test::write_bytes(match, GOOD_MATCH);
    EXPECT_TRUE(scene_->open_match_file(match));
    // Steps the match until both players are to act at the same moment, or gives up after 3000
    // frames so that a match that never gets there cannot hang the test.
    auto run_to_turn = [this] {
      for (int i = 0; i < 3000 && !(scene_->game()->p1_turn && scene_->game()->p2_turn); ++i)
        scene_->physics_frame();
    };
    run_to_turn();
    scene_->game()->p1()->on_action_selected("DashForward", {}, {});
    scene_->game()->p2()->on_action_selected("DashBackward", {}, {});
    // Moves on from the turn just answered; otherwise the next run_to_turn() could stop at once on
    // flags that are still set.
    for (int i = 0; i < 5; ++i) scene_->physics_frame();
    run_to_turn();
    const sim::ReplaySaveResult saved = scene_->replays().save_replay(scene_->match_data(), name);
    EXPECT_TRUE(saved) << saved.error();
    return saved.path;
  }

  // Declared first and so destroyed last: the folder is still there while the other members go.
  QTemporaryDir dir_;
  // Declared before screen_, so it is destroyed after it and is still valid while the screen takes
  // down its child widgets.
  std::unique_ptr<Global> global_;
  QWidget screen_;
  MainScene* scene_ = nullptr;
  ReplayWindow* browser_ = nullptr;
};

TEST_F(ReplayWindowTest, TwoHundredReplaysFillInFrameByFrameWhileTheWindowRuns) {
  for (int i = 0; i < 200; ++i) {
    char key[16];
    // Three digits with leading zeros make the name order the same as the number order, which the
    // name sort below relies on.
    std::snprintf(key, sizeof key, "r%03d", i);
    const fs::path path = folder() / (std::string(key) + ".replay");
    // Hits 7, 27 and so on up to 187: ten damaged files, all of them with odd numbers.
    if (i % 20 == 7)
      write_bytes(path, "\xde\xad damaged");
    else
      write_replay(path, replay_match_data("Ninja", i % 2 ? "Robot" : "Wizard"), VERSION);
    // Gives each file its own second, so the date order is certain however fast the files were
    // written: r199 is the newest.
    test::set_modified(path, 1'700'000'000 + i);
  }

  browser_->load_replays();
  EXPECT_TRUE(browser_->isVisible());
  ASSERT_EQ(browser_->list().size(), 200u);
  EXPECT_EQ(browser_->rows_in_order().size(), ReplayWindow::FIRST_ROWS) << "rows are made a batch at a time";
  // load_replays() has returned but no event has been processed yet, so the count must still be
  // zero.
  EXPECT_EQ(browser_->list().rows_read(), 0u) << "no file is read on the UI thread before the window returns";
  EXPECT_TRUE(browser_->pass_running());
  // Newest first.
  EXPECT_EQ(browser_->rows_in_order().front()->button()->text(), "r199");

  // Between two turns of the event loop the pass reads and makes at most one frame's batch.
  int turns = 0;
  std::size_t last_read = browser_->list().rows_read(), largest_read = 0;
  std::size_t last_made = browser_->rows_in_order().size(), largest_made = 0;
  QTimer watcher;
  // A timer with interval 0 fires as the event loop goes round, so the growth since its last call
  // is what was read and made in between. The largest such step is kept.
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    ++turns;
    largest_read = std::max(largest_read, browser_->list().rows_read() - last_read);
    last_read = browser_->list().rows_read();
    largest_made = std::max(largest_made, browser_->rows_in_order().size() - last_made);
    last_made = browser_->rows_in_order().size();
  });
  watcher.start(0);
  finish_pass();
  watcher.stop();
  EXPECT_LE(largest_read, ReplayList::ROWS_PER_FRAME);
  EXPECT_LE(largest_made, ReplayWindow::ROWS_MADE_PER_FRAME);
  // Makes sure the watcher ran often enough for the two maxima to mean something, and that the
  // load was not done in a few long turns.
  EXPECT_GE(turns, 20);
  EXPECT_EQ(browser_->list().rows_read(), 200u);
  ASSERT_EQ(browser_->rows_in_order().size(), 200u);

  for (ReplayButton* row : browser_->rows_in_order()) {
    // Drops the "r" and reads the number back, so "r007" gives 7 and the row can be checked
    // against the rule that wrote its file.
    const int i = row->button()->text().mid(1).toInt();
    EXPECT_FALSE(row->isHidden());
    // White holds for damaged rows as well; what marks those is the text of their version label.
    EXPECT_EQ(row->tint(), QColor(Qt::white)) << i;
    if (i % 20 == 7) {
      EXPECT_EQ(row->version_label()->text(), ReplayButton::UNREADABLE_TEXT) << i;
      EXPECT_EQ(row->matchup_label()->text(), "") << i;
    } else {
      EXPECT_EQ(row->version_label()->text().toStdString(), VERSION) << i;
      EXPECT_EQ(row->matchup_label()->text(), i % 2 ? "Ninja vs Robot" : "Ninja vs Wizard") << i;
    }
  }

  // Search (by the matchup, ignoring case), then a name sort, inverted.
  // The damaged rows have no matchup to find.
  browser_->search_edit()->setText("robot");
  // The 100 odd numbers have "Robot", but the ten damaged files are all odd too, which leaves 90.
  EXPECT_EQ(visible_keys().size(), 90u);
  browser_->search_edit()->setText("^r00\\d");
  // Damaged r007 is found here, because the expression matches the name and needs nothing from the
  // file.
  EXPECT_EQ(visible_keys(), (std::vector<std::string>{"r009", "r008", "r007", "r006", "r005", "r004", "r003",
                                                      "r002", "r001", "r000"}));
  browser_->sorter()->click();
  EXPECT_EQ(browser_->sorter()->text(), "Sort: Name");
  EXPECT_EQ(visible_keys().front(), "r000");
  browser_->sort_invert()->click();
  EXPECT_EQ(visible_keys().front(), "r009");
  // An expression that does not compile: said so, and matched as plain text.
  browser_->search_edit()->setText("r01[");
  EXPECT_FALSE(browser_->search_note()->isHidden());
  // No name or matchup contains "r01[", so the plain text search comes up empty, whereas "r01"
  // afterwards finds r010 to r019.
  EXPECT_TRUE(visible_keys().empty());
  browser_->search_edit()->setText("r01");
  EXPECT_TRUE(browser_->search_note()->isHidden());
  EXPECT_EQ(visible_keys().size(), 10u);
}

TEST_F(ReplayWindowTest, RowsReadAfterTheLastBatchAreFilteredToo) {
  for (int i = 0; i < 15; ++i)
    write_replay(folder() / ("r" + std::to_string(10 + i) + ".replay"), replay_match_data("Ninja", "Robot"),
                 i >= 11 ? OLD : VERSION);
  // Set before the load, so the filter has to act on rows as their versions come in, not just when
  // the mode changes.
  set_mode("same");
  browser_->sorter()->click();  // by name, the build order
  browser_->load_replays();
  finish_pass();
  // Files 0 to 10 have the current version, which makes 11; the four old ones, r21 to r24, come
  // last in this order and so are read last.
  EXPECT_EQ(visible_keys().size(), 11u);
  for (int i = 11; i < 15; ++i) EXPECT_TRUE(row_named("r" + std::to_string(10 + i))->isHidden()) << i;
  // In mode "all" they show again, tinted as another version.
  browser_->version_mode_button()->click();
  // One press goes from "same" round to "all", the step next_version_mode() takes.
  EXPECT_EQ(global_->replay_version_mode, "all");
  EXPECT_EQ(browser_->version_mode_label()->text(), "all");
  EXPECT_EQ(visible_keys().size(), 15u);
  EXPECT_EQ(row_named("r24")->tint(), tint_color(RowTint::OtherVersion));
  EXPECT_EQ(row_named("r10")->tint(), tint_color(RowTint::Plain));
}

TEST_F(ReplayWindowTest, OtherVersionsAndMissingCharactersAskFirstAsTheModeSays) {
  const fs::path good = record_match("good");
  const sim::ReplayReadResult recorded = sim::read_replay_file(good);
  ASSERT_TRUE(recorded);
  // The characters are changed on a duplicate, because the recorded match data is written
  // unaltered to old.replay just below.
  engine::Dictionary missing = recorded->match_data.duplicate(true);
  missing.set("selected_characters", replay_match_data("Nobody", "Ninja").get("selected_characters"));
  write_replay(folder() / "old.replay", recorded->match_data, OLD, recorded->frames);
  write_replay(folder() / "missing.replay", missing, OLD, recorded->frames);
  write_replay(folder() / "missing_here.replay", missing, VERSION, recorded->frames);
  QSignalSpy opened(browser_, &ReplayWindow::loaded_replay);

  // A missing character is asked about in each mode tried, and takes the place of the version
  // question: "missing" is also an old version, yet just one dialog shows. The "same" case uses
  // "missing_here", which has the current version, because that mode hides old rows and there
  // would be nothing to click.
  struct Case {
    const char* mode;
    const char* row;
    bool asks_missing, asks_version;
  } cases[] = {
      {"warn", "old", false, true},          {"all", "old", false, false},
      {"warn", "missing", true, false},      {"all", "missing", true, false},
      {"same", "missing_here", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.row);
    set_mode(c.mode);
    browser_->load_replays();
    finish_pass();
    // Looked up again after each load, since a new build destroys the old rows.
    ReplayButton* row = row_named(c.row);
    ASSERT_NE(row, nullptr);
    // Red also for the one that is from another version as well.
    if (std::string(c.row) != "old") {
      EXPECT_EQ(row->tint(), tint_color(RowTint::MissingCharacter));
    }
    // The spy keeps counting through all the cases, so each compares with the count at its own
    // start.
    const int before = opened.count();
    row->button()->click();
    EXPECT_EQ(browser_->missing_char_confirm_dialog()->isVisible(), c.asks_missing);
    EXPECT_EQ(browser_->old_version_confirm_dialog()->isVisible(), c.asks_version);
    if (c.asks_missing || c.asks_version) {
      EXPECT_EQ(opened.count(), before);
      // Cancel opens nothing; the second press and the confirm do.
      (c.asks_missing ? browser_->missing_cancel_button() : browser_->old_version_cancel_button())->click();
      EXPECT_FALSE(browser_->missing_char_confirm_dialog()->isVisible());
      EXPECT_FALSE(browser_->old_version_confirm_dialog()->isVisible());
      EXPECT_EQ(opened.count(), before);
      row->button()->click();
      (c.asks_missing ? browser_->missing_confirm_button() : browser_->old_version_confirm_button())->click();
    }
    // Exactly one opening per case, whether it came straight from the click or through the confirm
    // button.
    EXPECT_EQ(opened.count(), before + 1);
    EXPECT_FALSE(browser_->isVisible());
  }

  // Hidden while the toggle is on, whatever the version mode.
  set_mode("all");
  browser_->load_replays();
  finish_pass();
  browser_->no_missing_characters_toggle()->click();
  std::vector<std::string> shown = visible_keys();
  // The three files beside "good" were written moments apart, so their date order is not
  // dependable; sorting the names takes it out of the check.
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, (std::vector<std::string>{"good", "old"}));
}

TEST_F(ReplayWindowTest, AGoodReplayPlaysBackInTheMainSceneAndADamagedOneNeverStarts) {
  const fs::path good = record_match("good");
  const sim::ReplayReadResult recorded = sim::read_replay_file(good);
  ASSERT_TRUE(recorded);
  // The literal is split after "\xa6" because the "f" of "frames" is a hex digit and would be read
  // as part of the escape. The length 8 is those two bytes plus the six letters.
  write_bytes(folder() / "damaged.replay", std::string("\x81\xa6"
                                                       "frames",
                                                       8));
  write_replay(folder() / "later.replay", recorded->match_data, VERSION, recorded->frames);
  // record_match() recorded into this same manager, and the last check compares its frames with
  // the file's. They must come from opening the file, not be left over from the recording.
  scene_->replays().init();
  QSignalSpy opened(browser_, &ReplayWindow::loaded_replay);

  browser_->load_replays();
  finish_pass();
  ReplayButton* damaged = row_named("damaged");
  ASSERT_NE(damaged, nullptr);
  EXPECT_EQ(damaged->version_label()->text(), ReplayButton::UNREADABLE_TEXT);
  const std::int64_t live_tick = scene_->game()->current_tick;
  damaged->button()->click();
  EXPECT_EQ(opened.count(), 0);
  EXPECT_TRUE(browser_->isVisible());
  EXPECT_TRUE(browser_->status_label()->text().startsWith("Cannot open damaged: "))
      << browser_->status_label()->text().toStdString();
  // The refused file must neither replace the running match nor move it on.
  EXPECT_EQ(scene_->game()->current_tick, live_tick) << "the match on screen goes on untouched";

  // A file damaged after the pass read it is refused when opened, and from then on shows as unreadable.
  ReplayButton* later = row_named("later");
  ASSERT_NE(later, nullptr);
  EXPECT_EQ(later->version_label()->text().toStdString(), VERSION);
  // Emptied after its row already shows a version, so the click has to read the file again instead
  // of relying on what the pass found.
  write_bytes(folder() / "later.replay", "");
  later->button()->click();
  EXPECT_EQ(opened.count(), 0);
  EXPECT_EQ(later->version_label()->text(), ReplayButton::UNREADABLE_TEXT);

  ReplayButton* good_row = row_named("good");
  ASSERT_NE(good_row, nullptr);
  good_row->button()->click();
  ASSERT_EQ(opened.count(), 1);
  EXPECT_FALSE(browser_->isVisible());
  scene_->end_frame();
  ASSERT_NE(scene_->game(), nullptr);
  EXPECT_TRUE(scene_->match_data().has("replay"));
  EXPECT_TRUE(scene_->replays().playback);
  // The expected frames were read from the file separately, so this shows that the whole record
  // arrived and not just the playback flag.
  EXPECT_EQ(scene_->replays().frames(), recorded->frames);
}

TEST_F(ReplayWindowTest, ARebuildOrHidingStopsTheOldPass) {
  for (int i = 0; i < 40; ++i)
    write_replay(folder() / ("m" + std::to_string(i) + ".replay"), replay_match_data("Ninja", "Robot"),
                 VERSION);
  for (int i = 0; i < 3; ++i)
    write_replay(folder() / "autosave" / ("a" + std::to_string(i) + ".replay"),
                 replay_match_data("Ninja", "Robot"), VERSION);
  browser_->load_replays();
  // A QPointer becomes null when its object is destroyed, so the check below can tell that the row
  // is gone without touching it.
  QPointer<ReplayButton> old_row = browser_->rows_in_order().front();
  // Pressed while the first pass is still running, since no event has been processed since the
  // load. The press itself starts the new build.
  browser_->show_autosaved_replays()->click();
  EXPECT_TRUE(old_row.isNull()) << "a new build destroys the old rows at once";
  EXPECT_EQ(browser_->list().size(), 43u);
  finish_pass();
  // 40 replays in the main folder plus 3 autosaves. A higher count would mean that reads of the
  // old pass were added to the new one.
  EXPECT_EQ(browser_->list().rows_read(), 43u);
  EXPECT_EQ(browser_->rows_in_order().size(), 43u);

  browser_->load_replays();
  browser_->close_browser();
  EXPECT_FALSE(browser_->pass_running());
  // Gives a pass that had wrongly survived the closing several turns in which to read something
  // before the count is checked.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(browser_->list().rows_read(), 0u);
}

TEST_F(ReplayWindowTest, CancelLeavesTheBrowserAndAsksForTheMainScene) {
  QSignalSpy cancelled(browser_, &ReplayWindow::cancelled);
  // The request for the main scene goes out through Global, separately from the browser's own
  // cancelled signal, so each has its own spy and must fire exactly once.
  QSignalSpy reload(global_.get(), &Global::reload_requested);
  browser_->load_replays();
  browser_->cancel_button()->click();
  EXPECT_FALSE(browser_->isVisible());
  EXPECT_EQ(cancelled.count(), 1);
  EXPECT_EQ(reload.count(), 1);
}

}  // namespace
}  // namespace app

/*
 * Drives the start-up screen on a clock and frames that the tests advance by hand, and checks its
 * texts, stall warning, spinner, loading sequence and character cache. Boot reads its time from
 * `now_`; frame() moves that clock and passes the same step to process_frame, so the moment of a
 * frame is known exactly. A test calls make_boot first, then attaches a loader or a cache to that
 * Boot, then calls ready(). The sequence starts from a posted event, so tests that follow it
 * deliver the event queue before they count frames.
 */
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/core/Global.h"
#include "app/shell/Boot.h"
#include "app/shell/SpinPicture.h"
#include "engine/Node.h"
#include "engine/Scene.h"

namespace app {
namespace {

class BootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    global_ = std::make_unique<Global>(std::filesystem::path(dir_.path().toStdString()));
  }

  // A screen on the test's clock; `show_ui` is the option show_boot_ui.
  void make_boot(bool show_ui) {
    // Set before the Boot is built, so the screen finds the option in place. A second call
    // replaces the Boot, and hooks attached to the old one go with it, while `now_` and the Global
    // carry on.
    global_->show_boot_ui = show_ui;
    boot_ = std::make_unique<Boot>(*global_, nullptr, [this] { return now_; });
  }

  // A mod loader whose last step is at `last_step_`; it finishes when the test calls `loader_done_`.
  void attach_loader() {
    Boot::ModLoaderHooks hooks;
    hooks.start = [this](Boot& receiver, Boot::Done done) {
      ++loader_starts_;
      receiver.set_status("applying character overwrites");
      receiver.set_progress(88);
      receiver.add_log("applying character overwrites");
      loader_done_ = std::move(done);
    };
    hooks.last_step_ms = [this] { return last_step_; };
    boot_->set_mod_loader(std::move(hooks));
  }

  template <typename T>
  T* part(const char* name) const {
    T* found = boot_->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  QString text_of(const char* name) const { return part<QLabel>(name)->text(); }
  // isVisibleTo asks whether the part would show if the Boot did, so the answer does not depend on
  // a window being on screen.
  bool shown(const char* name) const { return part<QWidget>(name)->isVisibleTo(boot_.get()); }
  QColor time_color() const {
    auto* label = part<QLabel>("ElapsedLabel");
    // Style sheet colours reach the palette when a widget is polished, which normally happens at
    // its first showing. Without this call the palette could still hold the default colour.
    label->ensurePolished();
    return label->palette().color(QPalette::WindowText);
  }

  void frame(std::int64_t advance_ms = 16) {
    // The clock moves before the frame runs, so the Boot sees the time at the frame's end. The
    // default of 16 ms is passed on as 0.016 s.
    now_ += advance_ms;
    boot_->process_frame(static_cast<double>(advance_ms) / 1000.0);
  }

  // Members are destroyed in reverse order: the Boot first, then the Global it refers to, then the
  // folder under both.
  QTemporaryDir dir_;
  std::unique_ptr<Global> global_;
  std::unique_ptr<Boot> boot_;
  // Starts away from zero so that elapsed times must be taken from the Boot's start: after
  // frame(1500) the clock reads 6500 but the label 1.5 s.
  std::int64_t now_ = 5000;
  std::int64_t last_step_ = 0;
  int loader_starts_ = 0;
  Boot::Done loader_done_;
};

TEST_F(BootTest, StatusProgressAndDetail) {
  make_boot(true);
  struct Case {
    double percent;
    int bar;
    const char* label;
  };
  // Values are held within 0 to 100 and cut, not rounded, so 88.9 shows 88. NAN needs its own row
  // because its comparisons are all false and it can slip through a plain range check.
  const Case cases[] = {
      {150, 100, "100%"}, {-5, 0, "0%"}, {88.9, 88, "88%"}, {0.99, 0, "0%"}, {NAN, 0, "0%"}};
  for (const Case& c : cases) {
    boot_->set_progress(c.percent);
    EXPECT_EQ(part<QProgressBar>("Progress")->value(), c.bar) << c.percent;
    EXPECT_EQ(text_of("PercentLabel"), c.label) << c.percent;
  }

  // The first letter alone is raised and the rest is left as given. The umlaut takes two bytes in
  // UTF-8, so the change must work on characters, and the empty text has no first letter to touch.
  const std::pair<const char*, const char*> statuses[] = {
      {"mods loaded", "Mods loaded"},
      {"Starting game...", "Starting game..."},
      {"mods not loaded: not checked yet", "Mods not loaded: not checked yet"},
      {"über", "Über"},
      {"", ""},
  };
  for (const auto& [given, shown_text] : statuses) {
    boot_->set_status(given);
    EXPECT_EQ(text_of("StatusLabel"), QString::fromUtf8(shown_text));
  }
  // Texts from mods are shown as they are, never as markup.
  boot_->set_detail("<b>mod</b> one");
  EXPECT_EQ(text_of("DetailLabel"), "<b>mod</b> one");
  EXPECT_EQ(part<QLabel>("DetailLabel")->textFormat(), Qt::PlainText);
}

TEST_F(BootTest, ReadyShowsVersionAndPanelOnlyWithTheOption) {
  QCoreApplication::setApplicationVersion("1.11.1");
  for (const bool show_ui : {false, true}) {
    make_boot(show_ui);
    boot_->ready();
    EXPECT_EQ(text_of("VersionLabel"), "1.11.1");
    EXPECT_EQ(shown("Ui"), show_ui);
    // With the panel on, the corner texts move to CORNERS_UI_Y; without it they stay at the top.
    EXPECT_EQ(part<QWidget>("Corners")->pos(), show_ui ? QPoint(0, Boot::CORNERS_UI_Y) : QPoint(0, 0));
    EXPECT_FALSE(shown("LogPanel"));
  }
}

TEST_F(BootTest, LogKeepsTheLastFortyLines) {
  make_boot(true);
  // One line more than the log holds: adding "step 41" pushes out "step 1".
  for (int i = 1; i <= 41; ++i) boot_->add_log(QString("step %1").arg(i));
  ASSERT_EQ(boot_->log_lines().size(), 40);
  EXPECT_EQ(boot_->log_lines().front(), "step 2");
  EXPECT_EQ(boot_->log_lines().back(), "step 41");
  // Not stalled: the label is left alone until a stall shows it.
  EXPECT_EQ(text_of("LogLabel"), "");
}

TEST_F(BootTest, StallWarningComesAndGoesWithTheLoadersSteps) {
  make_boot(true);
  attach_loader();
  boot_->ready();
  const QColor normal = time_color();

  frame(1500);
  EXPECT_EQ(text_of("ElapsedLabel"), "1.5 s");  // before the loader's first step nothing stalls

  last_step_ = now_;
  boot_->add_log("mods loaded");
  // 9984 ms after the step is still calm. The label goes on counting from the start: 1500 + 9984 =
  // 11484 ms, shown as 11.5 s.
  frame(9984);
  EXPECT_FALSE(boot_->stalled());
  EXPECT_EQ(text_of("ElapsedLabel"), "11.5 s");

  frame(2900);  // 12.9 s after the step
  EXPECT_TRUE(boot_->stalled());
  // During a stall the label counts from the last step and drops the fraction: 9984 + 2900 = 12884
  // ms reads 12 s, although 14384 ms have passed since the start.
  EXPECT_EQ(text_of("ElapsedLabel"), "12 s without progress");
  // rgb() leaves the alpha out, which is needed here because the alpha changes with the pulse.
  EXPECT_EQ(time_color().rgb(), boot_->stall_color.rgb());
  EXPECT_TRUE(shown("LogPanel"));
  EXPECT_EQ(text_of("LogLabel"), "mods loaded");
  // The time pulses: 0.55 + 0.45 |sin(clock / 260)|, carried in the text's alpha.
  EXPECT_NEAR(boot_->elapsed_opacity(), 0.55 + 0.45 * std::abs(std::sin(now_ / 260.0)), 1e-12);
  EXPECT_NEAR(time_color().alphaF(), boot_->elapsed_opacity(), 0.01);
  // A log line is not a step: it appears in the open panel at once, but the stall lasts until
  // `last_step_` moves.
  boot_->add_log("still waiting");
  EXPECT_EQ(text_of("LogLabel"), "mods loaded\nstill waiting");

  last_step_ = now_;  // a new step ends the stall
  frame(16);
  EXPECT_FALSE(boot_->stalled());
  // rgba() includes the alpha, so this also shows that the pulse has left the text.
  EXPECT_EQ(time_color().rgba(), normal.rgba());
  EXPECT_FALSE(shown("LogPanel"));
  EXPECT_DOUBLE_EQ(boot_->elapsed_opacity(), 1.0);
  EXPECT_EQ(text_of("ElapsedLabel"), QString::asprintf("%.1f s", (now_ - 5000) / 1000.0));
}

TEST_F(BootTest, StallWithoutThePanelChangesOnlyTheTime) {
  make_boot(false);
  attach_loader();
  boot_->ready();
  last_step_ = now_;
  boot_->add_log("mods loaded");
  // Exactly 10000 ms counts as stalled, where the test above is still calm at 9984.
  frame(10000);
  EXPECT_TRUE(boot_->stalled());
  EXPECT_EQ(text_of("ElapsedLabel"), "10 s without progress");
  EXPECT_EQ(time_color().rgb(), boot_->stall_color.rgb());
  EXPECT_FALSE(shown("LogPanel"));

  // Without a mod loader nothing is ever stalled.
  make_boot(true);
  boot_->ready();
  // The new Boot counts from its own start at 15000 on the clock, so the label reads 60.0 s with
  // the clock at 75000. `last_step_` is still set in the fixture, but no hook hands it over.
  frame(60000);
  EXPECT_FALSE(boot_->stalled());
  EXPECT_EQ(text_of("ElapsedLabel"), "60.0 s");
}

TEST_F(BootTest, SpinnerPicturesAlternateEveryHalfTurn) {
  make_boot(false);
  boot_->ready();
  auto pictures = part<QWidget>("SpinHolder")->findChildren<SpinPicture*>();
  ASSERT_EQ(pictures.size(), 2);
  // True when the picture at `index` is visible and the other is hidden, so both showing at once
  // fails as well.
  auto only_shown = [&](int index) {
    for (int i = 0; i < pictures.size(); ++i)
      if (pictures[i]->isVisibleTo(boot_.get()) != (i == index)) return false;
    return true;
  };
  EXPECT_TRUE(only_shown(0));

  // At 1.8 s a turn, the picture stands edge-on at 0.45 s and 1.35 s: the next takes over there.
  const std::pair<int, int> timeline[] = {{4, 0}, {5, 1}, {13, 1}, {14, 0}, {22, 0}, {23, 1}};
  int done_frames = 0;
  for (const auto& [frames, index] : timeline) {
    // The table holds total frame counts, so `done_frames` carries over between rows. Frames last
    // 100 ms: frame 4 ends at 0.4 s, before the change at 0.45 s, and frame 5 at 0.5 s, after it.
    for (; done_frames < frames; ++done_frames) frame(100);
    EXPECT_EQ(boot_->spin_index(), index) << frames;
    EXPECT_TRUE(only_shown(index)) << frames;
  }
  // The shown picture is squeezed by cos of the phase: 2.3 s is 0.2778 of a turn past 1.8 s.
  EXPECT_NEAR(pictures[1]->scale_x(), std::cos(0.5 / 1.8 * 2 * 3.14159265358979), 1e-9);
}

TEST_F(BootTest, SequenceRunsLoaderThenCharactersThenHandsOver) {
  make_boot(true);
  attach_loader();
  int refreshes = 0;
  Boot::Done refresh_done;
  boot_->set_characters_refresh([&](Boot::Done done) {
    ++refreshes;
    refresh_done = std::move(done);
  });
  QSignalSpy finished(boot_.get(), &Boot::finished);

  boot_->ready();
  frame();
  EXPECT_EQ(loader_starts_, 0);  // the sequence starts at the end of the ready frame
  // ready() has only posted the start; without delivering it here, the frames below would not
  // count towards the sequence.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  frame();
  EXPECT_EQ(loader_starts_, 0);  // two frames pass before any work
  frame();
  EXPECT_EQ(loader_starts_, 1);
  EXPECT_EQ(text_of("StatusLabel"), "Applying character overwrites");

  frame();
  frame();
  EXPECT_EQ(refreshes, 0);  // waits for the loader however long it takes
  // The characters step starts inside this very call, with no frame between, as the next check
  // shows.
  loader_done_();
  EXPECT_EQ(refreshes, 1);
  loader_done_();  // a second report changes nothing
  EXPECT_EQ(refreshes, 1);

  frame();
  EXPECT_EQ(finished.count(), 0);
  refresh_done();
  EXPECT_EQ(text_of("StatusLabel"), "Starting game...");
  EXPECT_EQ(text_of("DetailLabel"), "");
  EXPECT_EQ(text_of("PercentLabel"), "100%");
  frame();
  EXPECT_EQ(finished.count(), 0);
  frame();
  EXPECT_EQ(finished.count(), 1);
  EXPECT_TRUE(boot_->sequence_finished());
  frame();
  EXPECT_EQ(finished.count(), 1);
}

TEST_F(BootTest, CharactersStepFillsTheCacheAndDropsWhatDoesNotLoad) {
  // Six characters; two of them have no scene.
  sim::CharacterRegistry& registry = global_->characters().registry();
  // Joins the five built-in characters as the sixth and is named in `missing`, so one built-in and
  // one mod character fail to load.
  registry.add("F-1a2b__Extra", "res://mods/extra/Extra");
  const std::set<std::string> missing = {"res://characters/wizard/Wizard", "res://mods/extra/Extra"};
  std::vector<std::string> asked;
  make_boot(false);
  // Stands in for the scene files: it notes each path asked for, and null means the scene could
  // not be loaded.
  boot_->use_characters_cache([&](const std::string& path) -> std::shared_ptr<const engine::Scene> {
    asked.push_back(path);
    if (missing.count(path)) return nullptr;
    return std::make_shared<engine::Scene>(path + ".json", std::make_unique<engine::Node>("Fighter"), 1);
  });
  QSignalSpy finished(boot_.get(), &Boot::finished);
  boot_->ready();
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  frame();
  frame();  // the work begins: the first four characters load in this frame
  ASSERT_EQ(asked.size(), 4u);
  EXPECT_EQ(asked.front(), "res://characters/stickman/Stickman");
  // Four characters load per frame, so the first working frame stops at 4 of 6 and the next one
  // takes the last two.
  EXPECT_EQ(global_->loading_progress, "Loading characters 4 / 6");
  EXPECT_TRUE(global_->characters().refreshing());

  frame();  // the rest, then the hand-over two frames later
  EXPECT_EQ(asked.size(), 6u);
  EXPECT_EQ(global_->loading_progress, "");
  EXPECT_FALSE(global_->characters().refreshing());
  std::vector<std::string> names;
  for (const auto& [name, path] : registry.name_paths()) names.push_back(name);
  // The failed characters leave the registry itself, not just the cache, and the others keep their
  // order.
  EXPECT_EQ(names, (std::vector<std::string>{"Ninja", "Cowboy", "Robot", "Mutant"}));
  EXPECT_EQ(global_->characters().characters_cache().size(), 4u);
  ASSERT_NE(global_->characters().get_cached_character("Robot"), nullptr);
  EXPECT_EQ(global_->characters().get_cached_character("Robot")->path(), "res://characters/robo/Robot.json");
  EXPECT_EQ(global_->characters().get_cached_character("Wizard"), nullptr);
  EXPECT_TRUE(global_->has_character("F-9f9f__Ninja"));  // a mod name finds the built-in of its short name
  EXPECT_FALSE(global_->has_character("Wizard"));
  frame();
  EXPECT_EQ(finished.count(), 0);
  frame();
  EXPECT_EQ(finished.count(), 1);
}

TEST_F(BootTest, ASecondRefreshWhileOneRunsIsRefusedAndTheFirstEndsOnce) {
  int loads = 0;
  std::vector<Boot::Done> frames;
  const CharacterCache::Loader load = [&](const std::string& path) {
    ++loads;
    return std::make_shared<const engine::Scene>(path, std::make_unique<engine::Node>("Fighter"), 1);
  };
  // Stores the continuation instead of waiting for a real frame, so the test decides when the next
  // frame comes and `frames` counts how often the refresh paused.
  const CharacterCache::NextFrame next = [&](Boot::Done fn) { frames.push_back(std::move(fn)); };
  int first_done = 0, second_done = 0;
  ASSERT_TRUE(global_->refresh_characters_cache(load, next, [&] { ++first_done; }));
  EXPECT_FALSE(global_->refresh_characters_cache(load, next, [&] { ++second_done; }));
  ASSERT_EQ(frames.size(), 1u);  // five built-ins: one frame passes, after the fourth
  frames.front()();
  // Five loads for five characters: the refused refresh loaded nothing, and its callback is not
  // called later either.
  EXPECT_EQ(loads, 5);
  EXPECT_EQ(first_done, 1);
  EXPECT_EQ(second_done, 0);
  // Once it has ended, a new one may run.
  frames.clear();
  EXPECT_TRUE(global_->refresh_characters_cache(load, next, [&] { ++second_done; }));
  ASSERT_EQ(frames.size(), 1u);
  frames.front()();
  EXPECT_EQ(second_done, 1);
}

// Two frames pass before any work. With no loader or cache the work ends at once in the second,
// and the hand-over comes two frames later, in the fourth.
TEST_F(BootTest, WithoutLoaderOrCacheTheSequenceNeedsFourFrames) {
  make_boot(false);
  QSignalSpy finished(boot_.get(), &Boot::finished);
  boot_->ready();
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_EQ(finished.count(), 0);
  frame();
  EXPECT_EQ(finished.count(), 1);
  EXPECT_DOUBLE_EQ(boot_->progress(), 100.0);
}

}  // namespace
}  // namespace app

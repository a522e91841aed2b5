// The start-up screen in the game's own window at both sizes, fed by a real mod loader on the test's
// clock: the loader's steps show in their order on the status line and in the log, and a step that
// takes the stall time or longer brings the stall warning and the log up, whole and inside the panel.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/ScaledWindowFixture.h"
#include "app/core/Global.h"
#include "app/shell/Boot.h"
#include "app/shell/BootReceiver.h"
#include "app/shell/SceneView.h"
#include "engine/ResourceTree.h"
#include "mods/ModLoader.h"

namespace app::test {
namespace {

class ScaledBootTest : public ::testing::TestWithParam<QSize> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    root_ = std::filesystem::path(dir_.path().toStdString());
    std::filesystem::create_directories(root_ / "user");
    std::filesystem::create_directories(root_ / "mods");
    global_ = std::make_unique<Global>(root_ / "user");
    global_->show_boot_ui = true;
    tree_ = std::make_unique<engine::ResourceTree>(root_ / "res");
  }

  void TearDown() override {
    view_.reset();
    loader_.reset();
  }

  // The loader's launch over the gate file given, then the screen in the window with that loader and
  // a character step that the test ends.
  void start(const std::string& gate) {
    std::ofstream(root_ / "user" / "modded.json") << gate;
    mods::ModLoaderConfig config;
    config.user_dir = root_ / "user";
    config.mods_dir = root_ / "mods";
    config.tree = tree_.get();
    config.clock_ms = [this] { return now_; };
    // The overwrite pass holds on until the test lets it go.
    config.overwrite_pass = [this](std::function<void()> done) { overwrites_done_ = std::move(done); };
    loader_ = std::make_unique<mods::ModLoader>(std::move(config));
    loader_->launch();

    view_ = std::make_unique<SceneView>(*global_);
    view_->resize(GetParam());
    boot_ = new Boot(*global_, nullptr, [this] { return now_; });
    boot_->set_mod_loader({[this](Boot& screen, Boot::Done done) {
                             receiver_ = std::make_unique<BootReceiver>(screen);
                             QPointer<Boot> frames(&screen);
                             loader_->start(
                                 receiver_.get(),
                                 [frames](mods::ModLoader::Done next) {
                                   if (frames) frames->call_next_frame(std::move(next));
                                 },
                                 std::move(done));
                           },
                           [this] { return loader_->last_step_ms; }});
    boot_->set_characters_refresh([this](Boot::Done done) { characters_done_ = std::move(done); });
    view_->change_scene(boot_);
    view_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get()));
    ASSERT_DOUBLE_EQ(view_->canvas_scale(), GetParam().width() / double(Global::RESOLUTION_WIDTH));
    boot_->ready();
    QCoreApplication::processEvents();
  }

  // Frames of `ms` milliseconds each on the shared clock, the statuses seen after each one kept.
  void frames(int n, std::int64_t ms = 16) {
    for (int i = 0; i < n; ++i) {
      now_ += ms;
      boot_->process_frame(static_cast<double>(ms) / 1000.0);
      QCoreApplication::processEvents();
      const QString status = text_of("StatusLabel");
      if (statuses_.empty() || statuses_.back() != status) statuses_.push_back(status);
    }
  }

  QLabel* label(const char* name) const { return boot_->findChild<QLabel*>(name); }
  QString text_of(const char* name) const { return label(name) ? label(name)->text() : QString("<none>"); }
  bool shown(const char* name) const {
    auto* part = boot_->findChild<QWidget*>(name);
    return part && part->isVisibleTo(boot_);
  }

  // Every label of the panel that is on screen lies inside the panel and shows its text whole.
  void expect_panel_whole() const {
    auto* ui = boot_->findChild<QWidget*>("Ui");
    ASSERT_NE(ui, nullptr);
    EXPECT_TRUE(QRect(QPoint(0, 0), boot_->size()).contains(ui->geometry()));
    for (const char* name : {"PercentLabel", "VersionLabel", "StatusLabel", "DetailLabel", "ElapsedLabel"}) {
      QLabel* part = label(name);
      ASSERT_NE(part, nullptr) << name;
      if (!part->isVisibleTo(boot_)) continue;
      const QRect in_ui(part->mapTo(ui, QPoint(0, 0)), part->size());
      EXPECT_TRUE(ui->rect().contains(in_ui)) << name;
      EXPECT_LE(part->fontMetrics().horizontalAdvance(part->text()), part->width()) << name;
    }
    auto* log = boot_->findChild<QWidget*>("LogPanel");
    if (log && log->isVisibleTo(boot_)) {
      const QRect in_ui(log->mapTo(ui, QPoint(0, 0)), log->size());
      EXPECT_TRUE(ui->rect().contains(in_ui));
      EXPECT_GE(log->height(), label("LogLabel")->fontMetrics().height());
      // Below the info line, not over it.
      EXPECT_GE(log->y(), label("ElapsedLabel")->mapTo(ui, QPoint(0, label("ElapsedLabel")->height())).y());
    }
  }

  QTemporaryDir dir_;
  std::filesystem::path root_;
  std::unique_ptr<Global> global_;
  std::unique_ptr<engine::ResourceTree> tree_;
  std::unique_ptr<mods::ModLoader> loader_;
  std::unique_ptr<BootReceiver> receiver_;
  std::unique_ptr<SceneView> view_;
  Boot* boot_ = nullptr;  // the view owns it
  std::int64_t now_ = 5000;
  std::function<void()> overwrites_done_;
  Boot::Done characters_done_;
  std::vector<QString> statuses_;
};

TEST_P(ScaledBootTest, TheLoadersStepsShowInOrderAndTheScreenHandsOver) {
  const struct {
    const char* gate;
    std::vector<QString> statuses;
    std::vector<QString> log;
  } cases[] = {
      {R"({"modsEnabled": true, "lastLaunchOk": true})",
       {"", "Applying character overwrites", "Mods loaded", "Starting game..."},
       {"applying character overwrites", "mods loaded"}},
      {R"({"modsEnabled": false, "lastLaunchOk": true})",
       {"", "Mods not loaded: mods disabled in options", "Starting game..."},
       {"mods not loaded: mods disabled in options"}},
      {R"({"modsEnabled": true, "lastLaunchOk": false})",
       {"", "Mods not loaded: previous launch did not finish", "Starting game..."},
       {"mods not loaded: previous launch did not finish"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gate);
    statuses_.clear();
    overwrites_done_ = nullptr;
    characters_done_ = nullptr;
    ASSERT_NO_FATAL_FAILURE(start(c.gate));
    bool finished = false;
    QObject::connect(boot_, &Boot::finished, [&] { finished = true; });
    for (int i = 0; i < 20 && !characters_done_; ++i) {
      frames(1);
      if (overwrites_done_) std::exchange(overwrites_done_, nullptr)();
      expect_panel_whole();
    }
    ASSERT_TRUE(characters_done_);
    characters_done_();
    frames(3);
    EXPECT_TRUE(finished);
    EXPECT_EQ(statuses_, c.statuses);
    EXPECT_EQ(std::vector<QString>(boot_->log_lines().begin(), boot_->log_lines().end()), c.log);
    EXPECT_EQ(text_of("PercentLabel"), "100%");
    EXPECT_FALSE(boot_->stalled());
  }
}

TEST_P(ScaledBootTest, AStepOfTheStallTimeBringsTheWarningAndTheLogUntilTheNextStep) {
  ASSERT_NO_FATAL_FAILURE(start(R"({"modsEnabled": true, "lastLaunchOk": true})"));
  for (int i = 0; i < 5 && !overwrites_done_; ++i) frames(1);
  ASSERT_TRUE(overwrites_done_);
  ASSERT_EQ(text_of("StatusLabel"), "Applying character overwrites");
  EXPECT_EQ(text_of("PercentLabel"), "88%");

  // One millisecond short of the stall time: the elapsed time still.
  const std::int64_t step = loader_->last_step_ms;
  frames(1, step + 9999 - now_);
  EXPECT_FALSE(boot_->stalled());
  EXPECT_FALSE(shown("LogPanel"));
  EXPECT_TRUE(text_of("ElapsedLabel").endsWith(" s"));

  frames(1, 1);
  ASSERT_TRUE(boot_->stalled());
  EXPECT_EQ(text_of("ElapsedLabel"), "10 s without progress");
  EXPECT_TRUE(shown("LogPanel"));
  EXPECT_EQ(text_of("LogLabel"), "applying character overwrites");
  expect_panel_whole();
  frames(1, 2500);
  EXPECT_EQ(text_of("ElapsedLabel"), "12 s without progress");

  // The loader's next step ends the stall; its line is in the log.
  std::exchange(overwrites_done_, nullptr)();
  frames(1);
  EXPECT_FALSE(boot_->stalled());
  EXPECT_FALSE(shown("LogPanel"));
  EXPECT_EQ(text_of("StatusLabel"), "Mods loaded");

  // Measured from the loader's last step: a character step of the stall time shows it too, with
  // every step of the loader in the log.
  for (int i = 0; i < 5 && !characters_done_; ++i) frames(1);
  ASSERT_TRUE(characters_done_);
  frames(1, loader_->last_step_ms + 10000 - now_);
  ASSERT_TRUE(boot_->stalled());
  EXPECT_EQ(text_of("LogLabel"), "applying character overwrites\nmods loaded");
  expect_panel_whole();
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, ScaledBootTest, ::testing::ValuesIn(WINDOW_SIZES), window_size_name);

}  // namespace
}  // namespace app::test

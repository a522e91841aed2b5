/*
 * Checks the options window in both directions: a toggle changes Global and reaches the file, and
 * a change made in Global shows on the toggle. It also checks that the jump buttons scroll to
 * their sections and light up. start() builds Global, Hotkeys and the window over a prepared
 * playerdata.json and installs a writer that counts saves. A save is queued and runs in
 * end_frame(), so tests look at the count before and after that call.
 */
#include <QAbstractButton>
#include <QCoreApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/core/Global.h"
#include "app/core/Hotkeys.h"
#include "app/screens/settings/HotkeysTab.h"
#include "app/screens/settings/OptionsContainer.h"
#include "engine/Files.h"
#include "engine/Json.h"

namespace app {
namespace {

class OptionsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // A file from a later version: a section this one does not know must survive every save.
    engine::Dictionary data = Global::get_default_player_data();
    data.set("future_section", engine::Dictionary{{"kept", 7}});
    ASSERT_TRUE(engine::write_file_atomic(file_path(), engine::to_json_text(data, 2)));
    start();
  }

  std::filesystem::path file_path() const {
    return std::filesystem::path(dir_.path().toStdString()) / "playerdata.json";
  }

  // A fresh run of the program on the same user folder; `mobile_device` as the platform reports it.
  void start(bool mobile_device = false) {
    // The previous run is gone before the new Global opens the same folder.
    window_.reset();
    hotkeys_.reset();
    global_.reset();
    global_ = std::make_unique<Global>(std::filesystem::path(dir_.path().toStdString()));
    // Set before start() and before the window is built, so both see the same kind of device.
    global_->is_mobile_device = mobile_device;
    global_->start();
    QCoreApplication::processEvents();
    // Counting begins after start-up and its queued events, so writes made by start-up itself are
    // left out.
    writes_ = 0;
    global_->set_file_writer([this](const std::filesystem::path& path, std::string_view content,
                                    const std::filesystem::path& temp) {
      ++writes_;
      // The real write still happens, so file() sees what was saved.
      return engine::write_file_atomic(path, content, temp);
    });
    hotkeys_ = std::make_unique<Hotkeys>(*global_);
    window_ = std::make_unique<OptionsContainer>(*global_, *hotkeys_);
  }

  engine::Dictionary file() const {
    const auto text = engine::read_file(file_path());
    if (!text) return {};
    const auto parsed = engine::parse_json(*text);
    return parsed && parsed->is_dictionary() ? parsed->as_dictionary() : engine::Dictionary{};
  }

  QAbstractButton* toggle(const char* name) const {
    auto* found = window_->findChild<QAbstractButton*>(name);
    // EXPECT because a fatal assertion needs a function that returns void. The lookup goes by
    // object name.
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  void end_frame() { QCoreApplication::processEvents(); }

  // writes_ is declared before global_ and so outlives the writer that counts into it; the folder
  // goes last.
  QTemporaryDir dir_;
  int writes_ = 0;
  std::unique_ptr<Global> global_;
  std::unique_ptr<Hotkeys> hotkeys_;
  std::unique_ptr<OptionsContainer> window_;
};

// The toggles the window binds itself.
const struct {
  const char* control;
  // The key both for Global::get() and inside the file's "options" section.
  const char* option;
} OWN_TOGGLES[] = {
    {"ForceAltUIButton", "force_alt_ui"},
    {"ShowBootUIButton", "show_boot_ui"},
    {"LoadModListButton", "load_modlist_when_mods_disabled"},
    {"ShowBorderArtButton", "show_border_art"},
    {"AutoClearParticlesButton", "auto_clear_particles"},
};

TEST_F(OptionsWindowTest, AToggleSavesAllOptionsOnceAtTheEndOfTheFrame) {
  window_->show();
  // The rows share one window and earlier switches stay flipped, so every row after the first runs
  // with force_alt_ui changed. toggle() searches again each time, as a control may have been
  // replaced.
  for (const auto& row : OWN_TOGGLES) {
    SCOPED_TRACE(row.control);
    const bool before = global_->get(row.option).as_bool();
    EXPECT_EQ(toggle(row.control)->isChecked(), before);
    writes_ = 0;
    toggle(row.control)->click();
    EXPECT_EQ(global_->get(row.option), engine::Variant(!before));
    EXPECT_EQ(writes_, 0);
    end_frame();
    EXPECT_EQ(writes_, 1);

    const engine::Dictionary data = file();
    const engine::Dictionary options = data.get("options").as_dictionary();
    // One change writes the whole options section, not just the changed key.
    EXPECT_EQ(options.size(), static_cast<std::size_t>(Global::OPTION_COUNT));
    EXPECT_EQ(options.get(row.option), engine::Variant(!before));
    EXPECT_EQ(data.get("future_section"), engine::Variant(engine::Dictionary{{"kept", 7}}));
  }
}

TEST_F(OptionsWindowTest, AChangeSurvivesARestart) {
  // The click must turn the option on; if it began on, the checks after the restart would have the
  // wrong sense.
  ASSERT_FALSE(toggle("AutoClearParticlesButton")->isChecked());
  toggle("AutoClearParticlesButton")->click();
  // Lets the queued save reach the file before the run is replaced.
  end_frame();
  start();
  EXPECT_TRUE(global_->auto_clear_particles);
  EXPECT_TRUE(toggle("AutoClearParticlesButton")->isChecked());
}

TEST_F(OptionsWindowTest, TogglesFollowChangesMadeElsewhere) {
  window_->show();
  // While the window is open a toggle follows at once, without waiting for the end of the frame.
  global_->save_option("show_border_art", false);
  EXPECT_FALSE(toggle("ShowBorderArtButton")->isChecked());
  global_->set_force_alt_ui(true);
  EXPECT_TRUE(toggle("ForceAltUIButton")->isChecked());
  global_->set_show_boot_ui(true);
  EXPECT_TRUE(toggle("ShowBootUIButton")->isChecked());
  end_frame();

  // Options changed while the window is closed show when it opens, and opening saves nothing.
  window_->hide();
  global_->set_playback_controls(true);
  global_->set_hitboxes(true);
  end_frame();
  // The saves queued by the two setters have run by now, so the count covers only what opening the
  // window causes.
  writes_ = 0;
  window_->show();
  end_frame();
  EXPECT_TRUE(toggle("PlaybackControls")->isChecked());
  EXPECT_TRUE(toggle("HitboxesButton")->isChecked());
  EXPECT_EQ(writes_, 0);
}

TEST_F(OptionsWindowTest, ForceLayoutButtonNamesTheOtherLayout) {
  EXPECT_EQ(toggle("ForceAltUIButton")->text(), "force mobile ui layout");
  start(/*mobile_device=*/true);
  EXPECT_EQ(toggle("ForceAltUIButton")->text(), "force desktop ui layout");
  // The snap switch is hidden while hold-to-snap is off.
  EXPECT_EQ(toggle("XYPlotInvertSnapButton")->isHidden(), !Global::XY_SNAP_TOGGLE_ENABLED);
}

TEST_F(OptionsWindowTest, JumpButtonsScrollToTheirSectionAndLightUp) {
  // Small enough that the options overflow; with nothing to scroll, each jump would stay at 0.
  window_->resize(400, 300);
  window_->show();
  end_frame();
  QScrollBar* bar = window_->options_scroll()->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  EXPECT_EQ(window_->active_jump(), 0);

  // Section 0 is active from the start, so it comes last, when pressing it is a real change.
  for (int index : {1, 2, 3, 0}) {
    SCOPED_TRACE(index);
    const int top = window_->section_header(index)->y();
    QTest::mouseClick(window_->findChild<QPushButton*>(
                          QStringList{"DisplayJump", "GameplayJump", "AudioJump", "ProfileJump"}[index]),
                      Qt::LeftButton);
    // The header lands 8 pixels below the top edge, within the bar's range. With a maximum of 900,
    // a header at 500 gives 492, one at 5 gives 0 and one at 1200 gives 900.
    EXPECT_EQ(bar->value(), std::min(bar->maximum(), std::max(0, top - 8)));
    EXPECT_EQ(window_->active_jump(), index);
    for (int i = 0; i < OptionsContainer::SECTION_COUNT; ++i) {
      EXPECT_EQ(window_->jump_color(i),
                i == index ? OptionsContainer::jump_active_color() : OptionsContainer::jump_idle_color());
    }
  }
  const int before = bar->value();
  // The indexes just outside both ends of the section range must be ignored.
  for (int index : {-1, OptionsContainer::SECTION_COUNT}) {
    window_->_on_jump_pressed(index);
    EXPECT_EQ(bar->value(), before);
  }
}

TEST_F(OptionsWindowTest, AtTheBottomTheLastSectionInsideTheViewLightsUp) {
  // Tall enough that the hotkeys header stays below the look-ahead line when scrolled right down.
  window_->resize(400, 1600);
  window_->show();
  end_frame();
  QScrollBar* bar = window_->options_scroll()->verticalScrollBar();
  bar->setValue(bar->maximum());
  const int view = window_->options_scroll()->viewport()->height();
  const int top = window_->section_header(4)->y();
  // These two bounds set up the case: the header is too low for the look-ahead line to reach, yet
  // inside the view. Only a separate rule for the bottom of the list can light it up.
  ASSERT_GT(top, bar->value() + OptionsContainer::JUMP_LOOKAHEAD);
  ASSERT_LT(top, bar->value() + view);
  window_->update_active_jump();
  EXPECT_EQ(window_->active_jump(), 4);
  EXPECT_EQ(window_->jump_color(4), OptionsContainer::jump_active_color());
}

}  // namespace
}  // namespace app

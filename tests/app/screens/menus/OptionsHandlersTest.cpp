// The options window's controls bound to Global: starting saves nothing, the toggles store their
// option, the volume sliders preview on their bus, the name colour is saved and published once
// after a drag, and its reset removes the colour.
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

#include "app/UiFixture.h"
#include "app/audio/SoundPlayer.h"
#include "app/core/Hotkeys.h"
#include "app/screens/menus/CharacterSelect.h"
#include "app/screens/menus/OptionsHandlers.h"
#include "app/screens/menus/SelectionArt.h"
#include "app/screens/settings/OptionsContainer.h"

namespace app::test {
namespace {

// Drives the options controls from code over a Global whose file writer only counts its calls. A
// test sets any stored values first, then calls start_handlers() to bind the window, changes
// controls by object name and compares Global with the counters. Saving is deferred, so writes_
// counts saves and not changed options: a test brings a pending one out with settle() or by
// waiting for the publish timer.
class OptionsHandlersTest : public UiFixture {
 protected:
  // The fixture's own teardown still saves: its writer must not reach back into this part of it.
  ~OptionsHandlersTest() override {
    // This body runs while global_ still exists, and the replacement writer captures nothing, so a
    // later save cannot touch the destroyed writes_. The check covers a SetUp that stopped before
    // global_ was made.
    if (global_)
      global_->set_file_writer([](const std::filesystem::path&, std::string_view,
                                  const std::filesystem::path&) { return engine::FileResult{}; });
  }

  void SetUp() override {
    UiFixture::SetUp();
    global_->set_file_writer(
        [this](const std::filesystem::path&, std::string_view, const std::filesystem::path&) {
          ++writes_;
          return engine::FileResult{};
        });
    hotkeys_ = std::make_unique<Hotkeys>(*global_);
    window_ = new OptionsContainer(*global_, *hotkeys_, &screen_);
    QCoreApplication::processEvents();
    // Whatever building the window queued has run by now, so the tests count from zero and a save
    // caused by starting the handlers would show.
    writes_ = 0;
  }

  void start_handlers() {
    handlers_ = std::make_unique<OptionsHandlers>(*global_, *window_);
    // Set once the constructor is done, so publishes_ counts only what comes after the start.
    handlers_->publish_name_color = [this] { ++publishes_; };
  }

  template <typename T>
  T* control(const char* name) {
    // Searches the whole tree below the window and gives null when no child has both this name and
    // this type.
    return window_->findChild<T*>(name);
  }

  void settle() {
    QCoreApplication::processEvents();
    // Writes a waiting save now instead of after its delay; with none waiting, writes_ stays as it
    // is.
    global_->flush_pending_save();
  }

  int writes_ = 0;
  int publishes_ = 0;
  std::unique_ptr<Hotkeys> hotkeys_;
  OptionsContainer* window_ = nullptr;
  // Null until start_handlers(). Declared last, so it is destroyed before the other members.
  std::unique_ptr<OptionsHandlers> handlers_;
};

TEST_F(OptionsHandlersTest, StartingShowsTheStoredOptionsAndSavesOrPlaysNothing) {
  global_->show_extra_info = true;
  global_->enable_emotes = false;
  global_->fx_value = 0.25;
  global_->custom_name = "kit";
  start_handlers();
  settle();
  EXPECT_EQ(writes_, 0);
  for (int bus = 0; bus < 4; ++bus) EXPECT_EQ(handlers_->previews_played(bus), 0);
  EXPECT_TRUE(control<QAbstractButton>("ExtraInfoButton")->isChecked());
  EXPECT_FALSE(control<QAbstractButton>("EnableEmotes")->isChecked());
  // The slider counts in hundredths: 0.25 * 100 = 25.
  EXPECT_EQ(control<QSlider>("FXSlider")->value(), 25);
  EXPECT_EQ(control<QLineEdit>("CustomName")->text(), "kit");
  // Filling the colour sliders at the start must not pass for the player choosing a colour.
  EXPECT_FALSE(global_->name_color_customized);
}

TEST_F(OptionsHandlersTest, EveryTableToggleStoresItsOption) {
  start_handlers();
  for (int i = 0; i < OptionsHandlers::GLOBAL_OPTION_CHECK_BUTTON_COUNT; ++i) {
    // Each table row pairs a control's object name with the key of its option in Global.
    const char* name = OptionsHandlers::GLOBAL_OPTION_CHECK_BUTTONS[i][0];
    const char* option = OptionsHandlers::GLOBAL_OPTION_CHECK_BUTTONS[i][1];
    SCOPED_TRACE(name);
    auto* toggle = control<QAbstractButton>(name);
    ASSERT_NE(toggle, nullptr);
    const bool before = global_->get(option).truthy();
    // Flipping the stored value makes it a real change whatever the default; setting a button to
    // the state it already has emits no signal.
    toggle->setChecked(!before);
    EXPECT_EQ(global_->get(option).truthy(), !before);
  }
  settle();
  // All the toggles together end in a single save.
  EXPECT_EQ(writes_, 1);
}

TEST_F(OptionsHandlersTest, VolumeSlidersStoreTheLevelAndPreviewOnTheirBus) {
  start_handlers();
  const struct {
    const char* slider;
    const char* option;
    int bus;
    Bus preview_bus;
  } cases[] = {{"MasterSlider", "master_value", 0, Bus::Master},
               {"FXSlider", "fx_value", 1, Bus::Fx},
               {"UISlider", "ui_value", 2, Bus::UI},
               {"MusicSlider", "music_value", 3, Bus::UI}};
  // The bus number picks the preview counter and preview_bus is where the sound plays. They differ
  // for music: its previews count under 3 but play on the UI bus.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slider);
    control<QSlider>(c.slider)->setValue(40);
    EXPECT_DOUBLE_EQ(global_->get(c.option).as_real(), 0.4);
    EXPECT_EQ(handlers_->previews_played(c.bus), 1);
    EXPECT_EQ(handlers_->preview_player()->bus, c.preview_bus);
  }
}

TEST_F(OptionsHandlersTest, ADragOfTheNameColourSavesAndPublishesOnceAfterTheLastStep) {
  start_handlers();
  auto* hue = control<QSlider>("NameHueSlider");
  // Twelve steps from 5 to 60, each a change of its own as in a drag. The last gives a hue of 60 /
  // 100 = 0.6.
  for (int v = 1; v <= 12; ++v) hue->setValue(v * 5);
  EXPECT_TRUE(global_->name_color_customized);
  EXPECT_DOUBLE_EQ(global_->name_hue, 0.6);
  EXPECT_FALSE(control<QLabel>("NameColorPreview")->styleSheet().isEmpty());
  // The colour is already in Global, but handling events alone must neither save nor publish while
  // the timer runs.
  QCoreApplication::processEvents();
  EXPECT_EQ(writes_, 0);
  EXPECT_EQ(publishes_, 0);
  EXPECT_TRUE(handlers_->publish_timer()->isActive());
  // The extra 100 ms leaves room for a timer that fires late.
  QTest::qWait(OptionsHandlers::NAME_COLOR_PUBLISH_MS + 100);
  EXPECT_EQ(writes_, 1);
  EXPECT_EQ(publishes_, 1);

  control<QAbstractButton>("NameColorReset")->click();
  EXPECT_FALSE(global_->name_color_customized);
  EXPECT_DOUBLE_EQ(global_->name_hue, 0.0);
  EXPECT_DOUBLE_EQ(global_->name_saturation, 0.5);
  EXPECT_EQ(hue->value(), 0);
  // The reset publishes at once, with no wait, and moving the slider back to 0 adds no further
  // publish.
  EXPECT_EQ(publishes_, 2);
  EXPECT_TRUE(control<QLabel>("NameColorPreview")->styleSheet().isEmpty());
}

TEST_F(OptionsHandlersTest, CustomNameFollowsTheFieldAndTheResetEmptiesIt) {
  start_handlers();
  QString network_name = "old";
  handlers_->set_network_player_name = [&](const QString& name) { network_name = name; };
  control<QLineEdit>("CustomName")->setText("ava");
  EXPECT_EQ(global_->custom_name, "ava");
  EXPECT_EQ(network_name, "ava");
  control<QAbstractButton>("CustomNameReset")->click();
  EXPECT_TRUE(global_->custom_name.empty());
  EXPECT_TRUE(control<QLineEdit>("CustomName")->text().isEmpty());
  // The reset clears the field and the stored name but passes no empty name to the network, which
  // keeps the last one.
  EXPECT_EQ(network_name, "ava");
}

TEST_F(OptionsHandlersTest, TheSelectionArtOptionReachesTheKeptCharacterSelectAtOnce) {
  auto* select = new CharacterSelect(*global_, ui_.get(), &screen_);
  // The handlers are given only Global and the window, so this pointer is how the option finds the
  // select.
  global_->character_select_node = select;
  start_handlers();
  control<QAbstractButton>("ShowSelectionArtButton")->setChecked(false);
  EXPECT_FALSE(global_->show_selection_art);
  EXPECT_TRUE(select->selection_art()->isHidden());
  // Starting the select must not bring the art back while the option is off.
  select->init(true);
  EXPECT_FALSE(select->selection_art()->isVisible());
  control<QAbstractButton>("ShowSelectionArtButton")->setChecked(true);
  EXPECT_TRUE(select->selection_art()->isVisible());
}

}  // namespace
}  // namespace app::test

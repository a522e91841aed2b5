// The options screen's mods switch in the game's own window at both sizes, worked with a real pointer:
// it shows the gate file's `modsEnabled`, each press saves it there keeping the rest of the file, a
// write that fails leaves the file and the switch as they were and says so, and a run whose mods the
// loader turned off says why.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/ScaledWindowFixture.h"
#include "app/screens/menus/MainMenu.h"
#include "app/screens/menus/MenuLayer.h"
#include "app/screens/mods/warning/ModWarningWindow.h"
#include "app/screens/settings/OptionsContainer.h"
#include "engine/Files.h"
#include "engine/Json.h"

namespace app::test {
namespace {

class ModSwitchTest : public ScaledWindowFixture {
 protected:
  std::filesystem::path gate_file() const { return global_->data_dir() / "modded.json"; }

  void before_main_window() override {
    std::filesystem::create_directories(global_->data_dir());
    if (!gate_text_.empty()) std::ofstream(gate_file()) << gate_text_;
    global_->mods_disabled_by_crash = crash_;
    global_->mods_disabled_by_version_transition = version_;
  }

  // The window again over the same folder, with the gate file and the loader's flags given.
  void restart(std::string gate_text, bool crash = false, bool version = false) {
    gate_text_ = std::move(gate_text);
    crash_ = crash;
    version_ = version;
    stop_game();
    ASSERT_NO_FATAL_FAILURE(start_game());
  }

  engine::Dictionary gate() const {
    const auto text = engine::read_file(gate_file());
    if (!text) return {};
    const auto parsed = engine::parse_json(*text);
    return parsed && parsed->is_dictionary() ? parsed->as_dictionary() : engine::Dictionary{};
  }

  void click(QWidget* control) {
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(control->isVisible()) << control->objectName().toStdString();
    mouse_->click_at(control, QPointF(control->width() / 2.0, control->height() / 2.0));
  }

  // Opens the options from the main menu and scrolls the switch into view.
  void open_switch() {
    MenuLayer* menus = main_->menus();
    ASSERT_NO_FATAL_FAILURE(click(menus->main_menu()->options_button()));
    OptionsContainer* options = menus->options();
    ASSERT_TRUE(options->isVisible());
    toggle_ = options->findChild<QAbstractButton*>("ModToggle");
    status_ = options->findChild<QLabel*>("ModToggleStatus");
    ASSERT_NE(toggle_, nullptr);
    ASSERT_NE(status_, nullptr);
    auto* scroll = options->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    scroll->ensureWidgetVisible(status_->isHidden() ? static_cast<QWidget*>(toggle_) : status_, 0, 0);
    QCoreApplication::processEvents();
    // Drawn whole inside the scrolled view, the status under the switch and not over it.
    const QRect view(QPoint(0, 0), scroll->viewport()->size());
    EXPECT_TRUE(view.contains(QRect(toggle_->mapTo(scroll->viewport(), QPoint(0, 0)), toggle_->size())));
    EXPECT_LE(toggle_->sizeHint().width(), toggle_->width());
    if (!status_->isHidden()) {
      const QRect status(status_->mapTo(scroll->viewport(), QPoint(0, 0)), status_->size());
      EXPECT_TRUE(view.contains(status));
      EXPECT_GE(status_->y(), toggle_->y() + toggle_->height());
      EXPECT_GE(status_->height(), status_->heightForWidth(status_->width()));
    }
  }

  std::string gate_text_;
  bool crash_ = false;
  bool version_ = false;
  QAbstractButton* toggle_ = nullptr;
  QLabel* status_ = nullptr;
};

TEST_P(ModSwitchTest, PressesSaveTheSwitchInTheGateFileKeepingTheRest) {
  ASSERT_NO_FATAL_FAILURE(restart(R"({"modsEnabled": false, "lastLaunchOk": false, "kept": 3})"));
  ASSERT_NO_FATAL_FAILURE(open_switch());
  EXPECT_FALSE(toggle_->isChecked());
  EXPECT_TRUE(status_->isHidden());

  ASSERT_NO_FATAL_FAILURE(click(toggle_));
  EXPECT_TRUE(toggle_->isChecked());
  engine::Dictionary saved = gate();
  EXPECT_EQ(saved.get("modsEnabled"), engine::Variant(true));
  // The crash mark and keys of others are the loader's: the switch leaves them as they were.
  EXPECT_EQ(saved.get("lastLaunchOk"), engine::Variant(false));
  EXPECT_EQ(saved.get("kept"), engine::Variant(3));
  EXPECT_FALSE(std::filesystem::exists(global_->data_dir() / "modded.json.tmp"));

  ASSERT_NO_FATAL_FAILURE(click(toggle_));
  EXPECT_FALSE(toggle_->isChecked());
  EXPECT_EQ(gate().get("modsEnabled"), engine::Variant(false));
  EXPECT_TRUE(status_->isHidden());
}

TEST_P(ModSwitchTest, AMissingOrBrokenGateFileShowsOffAndAPressWritesAFreshOne) {
  const struct {
    const char* text;
    // A file that is no object starts afresh; an object is kept as it was, but for the switch.
    bool fresh;
  } cases[] = {{"", true}, {"{not json", true}, {"[true]", true}, {R"({"modsEnabled": "yes"})", false}};
  for (const auto& [text, fresh] : cases) {
    SCOPED_TRACE(text);
    std::filesystem::remove(gate_file());
    ASSERT_NO_FATAL_FAILURE(restart(text));
    ASSERT_NO_FATAL_FAILURE(open_switch());
    EXPECT_FALSE(toggle_->isChecked());
    ASSERT_NO_FATAL_FAILURE(click(toggle_));
    EXPECT_TRUE(toggle_->isChecked());
    const engine::Dictionary saved = gate();
    EXPECT_EQ(saved.get("modsEnabled"), engine::Variant(true));
    EXPECT_EQ(saved.get("lastLaunchOk"), fresh ? engine::Variant(true) : engine::Variant());
    EXPECT_EQ(saved.size(), fresh ? 2u : 1u);
  }
}

TEST_P(ModSwitchTest, AFailedWriteLeavesFileAndSwitchAndSaysSo) {
  const std::string before = R"({"modsEnabled": true, "lastLaunchOk": true})";
  ASSERT_NO_FATAL_FAILURE(restart(before));
  // The temporary file's place is taken, so the write cannot happen.
  std::filesystem::create_directories(global_->data_dir() / "modded.json.tmp" / "in-the-way");
  ASSERT_NO_FATAL_FAILURE(open_switch());
  ASSERT_TRUE(toggle_->isChecked());

  ASSERT_NO_FATAL_FAILURE(click(toggle_));
  EXPECT_TRUE(toggle_->isChecked());
  EXPECT_EQ(engine::read_file(gate_file()).value_or(""), before);
  ASSERT_FALSE(status_->isHidden());
  EXPECT_EQ(status_->text(), "could not save the mods switch: it is unchanged");
  ASSERT_NO_FATAL_FAILURE(open_switch());

  // Once the way is clear the next press saves.
  std::filesystem::remove_all(global_->data_dir() / "modded.json.tmp");
  ASSERT_NO_FATAL_FAILURE(click(toggle_));
  EXPECT_FALSE(toggle_->isChecked());
  EXPECT_EQ(gate().get("modsEnabled"), engine::Variant(false));
}

TEST_P(ModSwitchTest, ARunWhoseModsTheLoaderTurnedOffSaysWhy) {
  const struct {
    bool crash;
    bool version;
    const char* status;
  } cases[] = {
      {true, false, "mods not loaded: previous launch did not finish"},
      {false, true, "mods not loaded: mods disabled for this version"},
      {true, true, "mods not loaded: previous launch did not finish"},
      {false, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    ASSERT_NO_FATAL_FAILURE(restart(R"({"modsEnabled": false, "lastLaunchOk": true})", c.crash, c.version));
    ASSERT_NO_FATAL_FAILURE(open_switch());
    EXPECT_FALSE(toggle_->isChecked());
    EXPECT_EQ(status_->isHidden(), std::string(c.status).empty());
    EXPECT_EQ(status_->text().toStdString(), c.status);
  }
}

// The warning window shows once a run and clears the loader's flags; a reload of the main scene after
// it still says why mods are off.
TEST_P(ModSwitchTest, TheReasonOutlivesTheWarningAcrossAReload) {
  const struct {
    bool crash;
    bool version;
    const char* status;
  } cases[] = {
      {true, false, "mods not loaded: previous launch did not finish"},
      {false, true, "mods not loaded: mods disabled for this version"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    ASSERT_NO_FATAL_FAILURE(restart(R"({"modsEnabled": false, "lastLaunchOk": true})", c.crash, c.version));
    auto* warning = main_->findChild<ModWarningWindow*>();
    ASSERT_NE(warning, nullptr);
    EXPECT_TRUE(warning->isVisible());
    ASSERT_NO_FATAL_FAILURE(open_switch());
    EXPECT_EQ(status_->text().toStdString(), c.status);

    // The reload: a new main scene over the same run.
    main_ = new MainWindow(*global_, hotkeys_.get(), ui_.get());
    view_->change_scene(main_);
    QCoreApplication::processEvents();
    warning = main_->findChild<ModWarningWindow*>();
    ASSERT_NE(warning, nullptr);
    EXPECT_FALSE(warning->isVisible()) << "the warning shows once a run";
    ASSERT_NO_FATAL_FAILURE(open_switch());
    EXPECT_FALSE(status_->isHidden());
    EXPECT_EQ(status_->text().toStdString(), c.status);
  }
}

TEST_P(ModSwitchTest, DeleteCacheStandsOnceBeforeTheSwitchAndItsPressDeletesTheCachesAndQuits) {
  const std::filesystem::path dir = global_->data_dir();
  for (const char* folder : {"char_cache", "mod_temp_packs"}) {
    std::filesystem::create_directories(dir / folder / "inner");
    std::ofstream(dir / folder / "pack.pck") << "bytes";
    std::ofstream(dir / folder / "inner" / "more.pck") << "bytes";
  }
  std::ofstream(dir / "kept.txt") << "mine";
  ASSERT_NO_FATAL_FAILURE(restart(R"({"modsEnabled": false})"));
  int quits = 0;
  main_->menus()->end_program = [&] { ++quits; };
  ASSERT_NO_FATAL_FAILURE(open_switch());
  QWidget* container = toggle_->parentWidget();
  const QList<QPushButton*> buttons = container->findChildren<QPushButton*>("DeleteCache");
  ASSERT_EQ(buttons.size(), 1);
  QPushButton* button = buttons.front();
  EXPECT_EQ(button->text(), "delete character cache");
  auto* layout = container->layout();
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->indexOf(button) + 1, layout->indexOf(toggle_)) << "right before the mods switch";

  auto* scroll = main_->menus()->options()->findChild<QScrollArea*>();
  scroll->ensureWidgetVisible(button, 0, 0);
  QCoreApplication::processEvents();
  ASSERT_NO_FATAL_FAILURE(click(button));
  EXPECT_FALSE(std::filesystem::exists(dir / "char_cache"));
  EXPECT_FALSE(std::filesystem::exists(dir / "mod_temp_packs"));
  EXPECT_TRUE(std::filesystem::exists(dir / "kept.txt")) << "the rest of the user folder stays";
  EXPECT_EQ(quits, 1) << "the program ends through its own quit";

  // Without the folders the press still ends the program.
  ASSERT_NO_FATAL_FAILURE(click(button));
  EXPECT_EQ(quits, 2);
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, ModSwitchTest, ::testing::ValuesIn(WINDOW_SIZES), window_size_name);

}  // namespace
}  // namespace app::test

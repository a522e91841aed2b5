// The menus as a player reads them, under the game's theme: the start-up screen and the credits are
// light text on the theme's dark ground, the character select asks nobody to choose once both have
// chosen, the search shows its results from the grid's first cell on, and the settings form stands
// over the large side art rather than under it.
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "MenuFixture.h"
#include "app/core/Hotkeys.h"
#include "app/kit/Theme.h"
#include "app/screens/menus/BetterSearchBar.h"
#include "app/screens/menus/CharacterButton.h"
#include "app/screens/menus/CharacterSelect.h"
#include "app/screens/menus/Credits.h"
#include "app/screens/menus/MainMenu.h"
#include "app/screens/menus/MenuLayer.h"
#include "app/shell/Boot.h"
#include "app/shell/MainWindow.h"

namespace app::test {
namespace {

double luminance(const QColor& c) {
  const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The contrast ratio of two colours, 1 (none) to 21 (black on white).
double contrast(const QColor& a, const QColor& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour the widget draws at a spot where none of its controls is (`plain`: a child that only
// holds others, which counts as free).
QColor ground_of(QWidget* widget, const QWidget* plain = nullptr) {
  const QImage image = widget->grab().toImage();
  for (int y = 3; y < widget->height() - 3; y += 5)
    for (int x = 3; x < widget->width() - 3; x += 5) {
      const QWidget* under = widget->childAt(x, y);
      if (!under || under == plain) return image.pixelColor(x, y);
    }
  ADD_FAILURE() << "no free spot on " << widget->objectName().toStdString();
  return {};
}

class ReadableMenusTest : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    hotkeys_ = std::make_unique<Hotkeys>(*global_);
  }
  void TearDown() override { delete window_; }

  MainWindow* open_main_scene() {
    window_ = new MainWindow(*global_, hotkeys_.get(), ui_.get(), &screen_);
    themed(*window_);
    window_->show();
    return window_;
  }
  static void themed(QWidget& root) { EXPECT_TRUE(Theme::apply(root)); }

  CharacterSelect* open_select() {
    open_main_scene();
    window_->menus()->main_menu()->singleplayer_button()->click();
    CharacterSelect* select = window_->menus()->character_select();
    EXPECT_TRUE(select->isVisible());
    return select;
  }

  std::unique_ptr<Hotkeys> hotkeys_;
  MainWindow* window_ = nullptr;
};

TEST_F(ReadableMenusTest, TheStartUpScreenAndItsStatusAreLightOnDark) {
  global_->show_boot_ui = true;
  // On the game's canvas, as the window shows it.
  QWidget canvas;
  themed(canvas);
  Boot boot(*global_, &canvas);
  canvas.show();
  boot.ready();
  boot.set_status("mods loaded");
  const QColor screen = ground_of(&boot);
  EXPECT_LT(luminance(screen), 0.05);
  auto* panel = boot.findChild<QWidget*>("Ui");
  ASSERT_TRUE(panel && panel->isVisible());
  const QColor ground = ground_of(panel);
  EXPECT_LT(luminance(ground), 0.05);
  for (const char* name : {"StatusLabel", "PercentLabel", "VersionLabel", "ElapsedLabel"}) {
    SCOPED_TRACE(name);
    auto* label = boot.findChild<QLabel*>(name);
    ASSERT_NE(label, nullptr);
    EXPECT_GE(contrast(label->palette().color(QPalette::WindowText), ground), 7.0);
  }
}

TEST_F(ReadableMenusTest, TheCreditsAreLightOnDark) {
  open_main_scene();
  window_->menus()->main_menu()->credits_button()->click();
  Credits* credits = window_->menus()->credits();
  ASSERT_TRUE(credits->isVisible());
  const QColor ground = ground_of(credits);
  EXPECT_LT(luminance(ground), 0.05);
  const QList<QLabel*> labels = credits->findChildren<QLabel*>();
  ASSERT_FALSE(labels.isEmpty());
  for (QLabel* label : labels)
    EXPECT_GE(contrast(label->palette().color(QPalette::WindowText), ground), 4.5)
        << label->text().toStdString();
}

TEST_F(ReadableMenusTest, OnceBothHaveChosenNobodyIsAskedToChoose) {
  CharacterSelect* select = open_select();
  EXPECT_EQ(select->selecting_label()->text(), CharacterSelect::P1_PROMPT);
  select->buttons().front()->click();
  EXPECT_EQ(select->selecting_label()->text(), CharacterSelect::P2_PROMPT);
  select->buttons().back()->click();
  EXPECT_TRUE(select->go_button()->isEnabled());
  EXPECT_NE(select->selecting_label()->text(), CharacterSelect::P2_PROMPT);
  EXPECT_NE(select->selecting_label()->text(), CharacterSelect::P1_PROMPT);
}

TEST_F(ReadableMenusTest, SearchResultsFillTheGridFromItsFirstCell) {
  CharacterSelect* select = open_select();
  auto* grid = static_cast<QGridLayout*>(select->button_container()->layout());
  const auto cell = [grid](QWidget* button) {
    int row = -1, column = -1, rows = 0, columns = 0;
    const int index = grid->indexOf(button);
    if (index >= 0) grid->getItemPosition(index, &row, &column, &rows, &columns);
    return std::pair<int, int>(row, column);
  };
  // "i" is in Ninja and Wizard, the first and third of the list.
  select->search_bar()->line_edit()->setText("i");
  select->process_frame();
  std::vector<CharacterButton*> shown;
  for (CharacterButton* button : select->buttons())
    if (!button->isHidden()) shown.push_back(button);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(cell(shown[0]), std::make_pair(0, 0));
  EXPECT_EQ(cell(shown[1]), std::make_pair(0, 1));

  // Cleared, every button is back in its own place, in order.
  select->search_bar()->clear_search();
  select->process_frame();
  for (std::size_t i = 0; i < select->buttons().size(); ++i)
    EXPECT_EQ(cell(select->buttons()[i]), std::make_pair(static_cast<int>(i) / 3, static_cast<int>(i) % 3));
}

TEST_F(ReadableMenusTest, TheSettingsFormStandsOverTheSideArt) {
  CharacterSelect* select = open_select();
  select->buttons().front()->click();
  select->buttons().back()->click();
  QWidget* form = select->settings_slot();
  auto* art = select->findChild<QWidget*>("SelectionArt");
  ASSERT_NE(art, nullptr);
  // The art reaches under the form at both sides...
  EXPECT_TRUE(art->geometry().intersects(form->geometry()));
  // ...and where the form has no control, the form's own panel is drawn, not what lies behind it.
  const QWidget* holder = form->findChild<QWidget*>("GameSettingsPanelContainer");
  const QColor ground = ground_of(form, holder);
  EXPECT_EQ(ground.alpha(), 255);
  EXPECT_EQ(ground, QColor(0x21, 0x25, 0x2f));
}

}  // namespace
}  // namespace app::test

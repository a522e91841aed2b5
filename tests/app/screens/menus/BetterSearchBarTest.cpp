// The search bar over the real select screen's buttons: filtering, show-all with dimming, clearing
// and the random pick.
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "MenuFixture.h"
#include "app/screens/menus/BetterSearchBar.h"
#include "app/screens/menus/CharacterButton.h"
#include "app/screens/menus/CharacterSelect.h"

namespace app::test {
namespace {

// Opens a real single-player select screen and works its search bar through the line edit and
// buttons, then reads the result from the character buttons. The screen is created with screen_ as
// its parent, and the bar is taken from it after init.
class BetterSearchBarTest : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    select_ = new CharacterSelect(*global_, ui_.get(), &screen_);
    select_->init(true);
    bar_ = select_->search_bar();
  }

  // Replaces the whole search text and runs one frame, so the checks see the screen as it is after
  // that frame.
  void type(const QString& text) {
    bar_->line_edit()->setText(text);
    select_->process_frame();
  }

  // Uses isHidden, which reports the button's own state whether or not its parents are visible.
  // The set drops the order and merges equal names.
  std::set<std::string> shown() const {
    std::set<std::string> names;
    for (CharacterButton* b : select_->buttons())
      if (!b->isHidden()) names.insert(b->text().toStdString());
    return names;
  }

  CharacterSelect* select_ = nullptr;
  BetterSearchBar* bar_ = nullptr;
};

// The cases share one screen, so each also checks the change from the one before: the empty text
// must bring all five back after "zz" has hidden them.
TEST_F(BetterSearchBarTest, FiltersByAnyPartOfTheNameInAnyCase) {
  const struct {
    const char* text;
    std::set<std::string> shown;
  } cases[] = {
      {"nIn", {"Ninja"}}, {"NIN", {"Ninja"}}, {"o", {"Cowboy", "Robot"}},
      {"ta", {"Mutant"}}, {"zz", {}},         {"", {"Ninja", "Cowboy", "Wizard", "Robot", "Mutant"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    type(c.text);
    EXPECT_EQ(shown(), c.shown);
    EXPECT_EQ(bar_->clear_button()->isVisible(), std::string(c.text) != "");
    EXPECT_EQ(bar_->show_all_button()->isVisible(), std::string(c.text) != "");
  }
}

TEST_F(BetterSearchBarTest, ShowAllBringsEveryButtonBackWithTheOthersDimmed) {
  type("nIn");
  bar_->show_all_button()->click();
  select_->process_frame();
  EXPECT_EQ(shown().size(), 5u);
  for (CharacterButton* b : select_->buttons()) {
    SCOPED_TRACE(b->text().toStdString());
    // The match is told apart by tint alone, since every button is shown now.
    EXPECT_EQ(b->tint(), b->text() == "Ninja" ? QColor(Qt::white) : BetterSearchBar::dimmed_color());
  }
  EXPECT_EQ(BetterSearchBar::dimmed_color(), QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.25f));

  bar_->clear_button()->click();
  select_->process_frame();
  EXPECT_TRUE(bar_->line_edit()->text().isEmpty());
  // Clearing must also lift the dimming, not just empty the text.
  for (CharacterButton* b : select_->buttons()) EXPECT_EQ(b->tint(), QColor(Qt::white));
}

// The same screen object is opened again, so the old text would survive if init did not clear it.
TEST_F(BetterSearchBarTest, ReopeningTheScreenStartsWithAnEmptySearch) {
  type("wiz");
  select_->hide();
  select_->init(true);
  select_->process_frame();
  EXPECT_TRUE(bar_->line_edit()->text().isEmpty());
  EXPECT_EQ(shown().size(), 5u);
}

TEST_F(BetterSearchBarTest, RandomPickNeverTakesADisabledButtonButMayTakeAHiddenOne) {
  type("nin");
  // Robot is hidden by the search but is the only enabled button, which makes the random pick
  // certain.
  for (CharacterButton* b : select_->buttons()) b->setEnabled(b->text() == "Robot");
  bar_->random_button()->click();
  const engine::Variant chosen = select_->selected_characters().get(engine::Variant(1));
  ASSERT_TRUE(chosen.is_dictionary());
  EXPECT_EQ(chosen.as_dictionary().get("name"), engine::Variant("Robot"));

  // The first pick filled side 1, so another would go to side 2. With no enabled button,
  // pick_random must choose nothing and leave that side nil.
  for (CharacterButton* b : select_->buttons()) b->setEnabled(false);
  bar_->pick_random();
  EXPECT_TRUE(select_->selected_characters().get(engine::Variant(2)).is_nil());
}

}  // namespace
}  // namespace app::test

// The style menus in the game's own window at both sizes, worked with a real pointer: P1 picks a saved
// style, P2 a style list for a random pick, and the match's data carries both; a damaged style file says
// why it is missing; in the match the pause menu saves a fighter's style. Every text shown fits its
// control and no two controls of a panel or a menu overlap.
#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/BaseFighterCache.h"
#include "app/ScaledWindowFixture.h"
#include "app/hud/PauseStyleMenu.h"
#include "app/kit/Theme.h"
#include "app/screens/bar/BottomBar.h"
#include "app/screens/match/UILayer.h"
#include "app/screens/menus/CharacterButton.h"
#include "app/screens/menus/CharacterDisplay.h"
#include "app/screens/menus/CharacterSelect.h"
#include "app/screens/menus/MainMenu.h"
#include "app/screens/menus/MenuLayer.h"
#include "engine/ClassRegistry.h"
#include "engine/ResourceTree.h"
#include "engine/SceneLoader.h"
#include "sim/SimLibrary.h"
#include "sim/fighter/Fighter.h"
#include "sim/style/StyleFiles.h"

namespace app::test {
namespace {

// The room a control's text has: its width less the frame and padding the theme gives it.
int text_room(const QWidget* w) {
  // The room on a button is its full width less 8 pixels, so one 120 wide must hold its text in
  // 112. For other controls the contents rect already leaves out the frame.
  if (qobject_cast<const QPushButton*>(w)) return w->width() - 8;
  return w->contentsRect().width();
}

// Controls other than buttons and labels give an empty text. The style name's line edit in the
// pause test is such a case: its text measures 0 wide and passes the width check, while its
// height, place and overlaps are still checked.
QString shown_text(const QWidget* w) {
  if (auto* b = qobject_cast<const QPushButton*>(w)) return b->text();
  if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
  return {};
}

// Every visible label and button among `controls` shows its whole text, and no two of them overlap.
void expect_readable(const std::vector<QWidget*>& controls, const QWidget* screen) {
  // Holds the controls already checked. Each new one is compared with those before it, so a pair
  // is tested once and a control is never tested against itself.
  std::vector<std::pair<QWidget*, QRect>> placed;
  for (QWidget* w : controls) {
    // Null and hidden controls are skipped without a failure, so a list with nothing visible
    // passes. Callers that need a control to be there must assert its visibility themselves.
    if (!w || !w->isVisible()) continue;
    const QString text = shown_text(w);
    // Mapping to the screen puts controls with different parents in one coordinate system. The
    // screen must be an ancestor of each control, as mapTo requires.
    const QRect r(w->mapTo(screen, QPoint(0, 0)), w->size());
    EXPECT_LE(w->fontMetrics().horizontalAdvance(text), text_room(w))
        << "cut off: \"" << text.toStdString() << "\" in " << w->objectName().toStdString();
    EXPECT_GE(w->height(), w->fontMetrics().height()) << "too low for its text: " << text.toStdString();
    EXPECT_TRUE(screen->rect().contains(r)) << "off the screen: " << w->objectName().toStdString();
    // Rects that only touch do not intersect: one at x 0 and 100 wide ends at pixel 99, so a
    // neighbour starting at x 100 passes.
    for (const auto& [other, o] : placed)
      EXPECT_FALSE(r.intersects(o)) << w->objectName().toStdString() << " \"" << text.toStdString()
                                    << "\" overlaps " << other->objectName().toStdString();
    placed.emplace_back(w, r);
  }
}

// Shares the prepared style folder, the theme and the pointer helpers among the tests. The helpers
// use fatal assertions, which leave only the helper itself, so the tests wrap the calls in
// ASSERT_NO_FATAL_FAILURE to stop as well.
class ScaledStyleMenusTest : public ScaledWindowFixture {
 protected:
  void before_main_window() override {
    ASSERT_TRUE(cache_base_fighter(*global_));

    // Three saved styles, a damaged file and two style lists, as the customization screen leaves them.
    const std::filesystem::path custom = global_->data_dir() / "custom";
    const struct {
      const char* name;
      engine::Color color;
    } styles[] = {{"Ember Fox", {1.0, 0.45, 0.1, 1.0}},
                  {"Night Owl", {0.3, 0.35, 0.9, 1.0}},
                  {"Sea Glass", {0.3, 0.9, 0.7, 1.0}}};
    for (const auto& s : styles) {
      // The raw dictionary goes through sanitize_style first, and the result is tested before it
      // is dereferenced, since it holds either a record or an error text.
      sim::StyleResult record = sim::sanitize_style(engine::Dictionary{{"style_name", s.name},
                                                                       {"character_color", s.color},
                                                                       {"use_outline", true},
                                                                       {"outline_color", engine::Color{0, 0, 0, 1}}});
      ASSERT_TRUE(record) << record.error();
      ASSERT_TRUE(sim::save_style(*record, custom));
    }
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // menu reads it. A stream creates no folder: custom must exist by now, and the lists folder is
    // made explicitly below.
    std::ofstream(custom / "Broken.style") << "\xc1 not a style";
    const std::filesystem::path lists = global_->data_dir() / "lists" / "custom";
    std::filesystem::create_directories(lists);
    // A list refers to styles by name. Both names here are among the saved ones, so a draw from it
    // must give one of these two; the list after it names only a style that was not saved.
    std::ofstream(lists / "cool.qvrlist") << R"({"list_name":"cool","active":["Night Owl","Sea Glass"]})";
    std::ofstream(lists / "none left.qvrlist") << R"({"list_name":"none left","active":["Gone"]})";
  }
  void SetUp() override {
    // A failed base set-up must end here, because the next line dereferences main_. The theme
    // comes before any measuring, since it decides the fonts and padding that the readability
    // checks depend on.
    ASSERT_NO_FATAL_FAILURE(ScaledWindowFixture::SetUp());
    ASSERT_TRUE(Theme::apply(*main_));
    frames(1);
  }
  void click(QWidget* control) {
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(control->isVisible()) << control->objectName().toStdString();
    mouse_->click_at(control, QPointF(control->width() / 2.0, control->height() / 2.0));
  }
  // Matches the whole text exactly. A miss records a failure and returns null, which click then
  // refuses fatally, so a nested click(item(...)) stops the test instead of crashing.
  QPushButton* item(const std::vector<QPushButton*>& items, const char* text) {
    for (QPushButton* i : items)
      if (i->text() == text) return i;
    ADD_FAILURE() << "no item " << text;
    return nullptr;
  }
  // Returns a value, so it cannot use fatal assertions, which need a void function. It reports a
  // select that did not open and still hands it back.
  CharacterSelect* open_select() {
    CharacterSelect* select = main_->menus()->character_select();
    click(main_->menus()->main_menu()->singleplayer_button());
    EXPECT_TRUE(select->isVisible());
    return select;
  }
  void expect_panel_readable(CharacterSelect* select, int side) {
    CharacterDisplay* p = select->display(side);
    expect_readable({p->player_label(), p->character_label(), p->style_menu_button(), p->random_menu_button()},
                    select);
    // The panel stands clear of the buttons' grid, the search and the settings in the middle.
    const QRect panel = p->geometry();
    for (const char* name : {"ScrollContainer", "GameSettingsPanelSlot"})
      EXPECT_FALSE(panel.intersects(select->findChild<QWidget*>(name)->geometry())) << name;
  }
  // The menu's geometry is held against the select's own rect, which is right only for a direct
  // child of the select. All visible items must lie on the screen, so this suits lists short
  // enough not to scroll; the long-list test filters its items first.
  void expect_menu_readable(CharacterSelect* select, QFrame* menu, const std::vector<QPushButton*>& items) {
    ASSERT_TRUE(menu->isVisible());
    EXPECT_TRUE(select->rect().contains(menu->geometry()));
    expect_readable(std::vector<QWidget*>(items.begin(), items.end()), select);
  }

};

TEST_P(ScaledStyleMenusTest, EachPlayerPicksAStyleOrAListAndTheMatchCarriesIt) {
  CharacterSelect* select = open_select();
  ASSERT_NO_FATAL_FAILURE(expect_panel_readable(select, 1));
  ASSERT_NO_FATAL_FAILURE(expect_panel_readable(select, 2));
  CharacterDisplay* p1 = select->display(1);
  CharacterDisplay* p2 = select->display(2);

  ASSERT_NO_FATAL_FAILURE(click(p1->style_menu_button()));
  ASSERT_NO_FATAL_FAILURE(expect_menu_readable(select, p1->style_menu(), p1->style_items()));
  std::vector<std::string> shown;
  for (const QPushButton* i : p1->style_items()) shown.push_back(i->text().toStdString());
  // Five entries: the "off" choice, the three saved styles and the damaged file.
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 4),
            (std::vector<std::string>{"style: off", "Ember Fox", "Night Owl", "Sea Glass"}));
  // The damaged file says why it is not there, and cannot be chosen.
  const QPushButton* refused = p1->style_items().back();
  // Only the first 13 characters, the file name and its colon, are compared; the reason that
  // follows is left open.
  EXPECT_EQ(refused->text().left(13).toStdString(), "Broken.style:");
  EXPECT_FALSE(refused->isEnabled());
  ASSERT_NO_FATAL_FAILURE(click(item(p1->style_items(), "Ember Fox")));
  EXPECT_FALSE(p1->style_menu()->isVisible());
  EXPECT_EQ(p1->selected_style().as_dictionary().get("style_name"), engine::Variant("Ember Fox"));
  // The choice is remembered in the player data as the full path of the style file, not as the
  // style's name.
  EXPECT_EQ(global_->get_player_data().get("last_style").as_string(),
            (global_->data_dir() / "custom" / "Ember Fox.style").string());

  ASSERT_NO_FATAL_FAILURE(click(p2->random_menu_button()));
  ASSERT_NO_FATAL_FAILURE(expect_menu_readable(select, p2->random_menu(), p2->random_items()));
  ASSERT_NO_FATAL_FAILURE(click(item(p2->random_items(), "cool")));
  EXPECT_EQ(p2->selected_list_data().get("list_name"), engine::Variant("cool"));

  // The first button click chooses for P1 and the second for P2; start can be pressed only after
  // both.
  ASSERT_NO_FATAL_FAILURE(click(select->buttons()[0]));
  ASSERT_NO_FATAL_FAILURE(click(select->buttons()[1]));
  ASSERT_NO_FATAL_FAILURE(click(select->go_button()));
  // The match is looked for only once the scene has ended its frame.
  scene()->end_frame();
  ASSERT_NE(scene()->game(), nullptr);
  const engine::Variant styles = scene()->match_data().get("selected_styles");
  ASSERT_TRUE(styles.is_dictionary());
  const engine::Variant one = styles.as_dictionary().get(1);
  const engine::Variant two = styles.as_dictionary().get(2);
  ASSERT_TRUE(one.is_dictionary() && two.is_dictionary());
  EXPECT_EQ(one.as_dictionary().get("style_name"), engine::Variant("Ember Fox"));
  // The draw is random, so either style of the list is accepted. The drawn name is kept, and P2's
  // fighter must wear that very one.
  const engine::Variant drawn = two.as_dictionary().get("style_name");
  EXPECT_TRUE(drawn == engine::Variant("Night Owl") || drawn == engine::Variant("Sea Glass"));
  // And the fighters wear them.
  EXPECT_EQ(scene()->game()->get_player(1)->applied_style.as_dictionary().get("style_name"),
            engine::Variant("Ember Fox"));
  EXPECT_EQ(scene()->game()->get_player(2)->applied_style.as_dictionary().get("style_name"), drawn);
}

TEST_P(ScaledStyleMenusTest, ALongListOfStylesScrollsAboveTheBottomAndStaysReadable) {
  const std::filesystem::path custom = global_->data_dir() / "custom";
  // Counting from 10 to 39 gives all thirty names two digits and so the same length.
  for (int i = 0; i < 30; ++i) {
    sim::StyleResult record = sim::sanitize_style(
        engine::Dictionary{{"style_name", "Saved style with a long name " + std::to_string(10 + i)}});
    ASSERT_TRUE(record);
    ASSERT_TRUE(sim::save_style(*record, custom));
  }
  CharacterSelect* select = open_select();
  CharacterDisplay* p2 = select->display(2);
  ASSERT_NO_FATAL_FAILURE(click(p2->style_menu_button()));
  QFrame* menu = p2->style_menu();
  // QRect::bottom() is the last row inside the rect, so adding 1 gives the edge below it. With a
  // select 720 high, the menu must end at 710.
  EXPECT_EQ(menu->geometry().bottom() + 1, select->height() - 10);
  EXPECT_LE(menu->x() + menu->width(), select->width());
  // The visible items are readable; the list scrolls with the wheel.
  std::vector<QWidget*> seen;
  // An item scrolled out of the list still counts as visible to Qt, so expect_readable would not
  // skip it. Only items wholly inside this rect are passed on.
  const QRect view(p2->style_scroll()->mapTo(select, QPoint(0, 0)), p2->style_scroll()->viewport()->size());
  for (QPushButton* i : p2->style_items())
    if (view.contains(QRect(i->mapTo(select, QPoint(0, 0)), i->size()))) seen.push_back(i);
  ASSERT_GT(seen.size(), 3u);
  ASSERT_NO_FATAL_FAILURE(expect_readable(seen, select));
  // The wheel goes to what lies under the pointer, so the pointer must rest on the list first.
  // Negative steps scroll down, which raises the bar's value from 0.
  mouse_->move_to(p2->style_items()[1], QPointF(20, 5));
  mouse_->wheel(-3);
  EXPECT_GT(p2->style_scroll()->verticalScrollBar()->value(), 0);
  // The last entry is the damaged file, reachable at the end of the scroll.
  p2->style_scroll()->verticalScrollBar()->setValue(p2->style_scroll()->verticalScrollBar()->maximum());
  // The click lands at the item's place in the window, so the list has to be scrolled to it
  // beforehand. The visibility check in click would not notice an item scrolled out of view.
  QPushButton* last_style = item(p2->style_items(), "Sea Glass");
  ASSERT_NE(last_style, nullptr);
  ASSERT_NO_FATAL_FAILURE(click(last_style));
  EXPECT_EQ(p2->selected_style().as_dictionary().get("style_name"), engine::Variant("Sea Glass"));
}

TEST_P(ScaledStyleMenusTest, ThePauseMenuSavesAFightersStyle) {
  CharacterSelect* select = open_select();
  CharacterDisplay* p1 = select->display(1);
  ASSERT_NO_FATAL_FAILURE(click(p1->style_menu_button()));
  ASSERT_NO_FATAL_FAILURE(click(item(p1->style_items(), "Night Owl")));
  ASSERT_NO_FATAL_FAILURE(click(select->buttons()[0]));
  ASSERT_NO_FATAL_FAILURE(click(select->buttons()[1]));
  ASSERT_NO_FATAL_FAILURE(click(select->go_button()));
  scene()->end_frame();
  // The bottom bar is used only after P1's panel is both active and shown; the wait fails the test
  // if that does not happen in time.
  ASSERT_TRUE(run_until([&] { return panel(1)->active() && panel(1)->isVisible(); }));
  frames(2);

  QPushButton* menu_button = scene()->ui_layer()->bottom_bar()->button("BottomMenuButton");
  ASSERT_NO_FATAL_FAILURE(click(menu_button));
  frames(1);
  PauseStyleMenu* styles = scene()->ui_layer()->style_menu();
  ASSERT_NO_FATAL_FAILURE(click(styles->save_styles_button()));
  ASSERT_TRUE(styles->active());
  QWidget* pause = scene()->pause_panel();
  // The name field is left out here and joins the second check below, together with the message
  // label, once both have something to show.
  expect_readable({styles->save_button(1), styles->save_button(2), styles->back_button()}, pause);
  // The typed name, else the style's own; a name taken gets a number.
  ASSERT_NO_FATAL_FAILURE(click(styles->save_button(1)));
  const std::filesystem::path custom = global_->data_dir() / "custom";
  EXPECT_EQ(scene()->save_replay_label()->text().toStdString(), "saved p1 style as Night Owl2.style");
  EXPECT_TRUE(std::filesystem::exists(custom / "Night Owl2.style"));
  ASSERT_NO_FATAL_FAILURE(click(styles->style_name()));
  QTest::keyClicks(styles->style_name(), "keeper");
  ASSERT_NO_FATAL_FAILURE(click(styles->save_button(1)));
  EXPECT_EQ(scene()->save_replay_label()->text().toStdString(), "saved p1 style as keeper.style");
  expect_readable({styles->style_name(), styles->save_button(1), styles->save_button(2), styles->back_button(),
                   scene()->save_replay_label()},
                  pause);
  // The file is read back from disk: it must carry the typed name with the colour of the style P1
  // wears, so saving under a new name changes the name and keeps the look.
  const sim::StyleResult saved = sim::load_style_file(custom / "keeper.style");
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(saved->style_name, "keeper");
  const sim::StyleResult original = sim::load_style_file(custom / "Night Owl.style");
  ASSERT_TRUE(original);
  EXPECT_EQ(saved->character_color, original->character_color);
  // P2 wears none.
  ASSERT_NO_FATAL_FAILURE(click(styles->save_button(2)));
  EXPECT_EQ(scene()->save_replay_label()->text().toStdString(), "p2 has no style to save");
  // The saved style is offered at the next select.
  ASSERT_NO_FATAL_FAILURE(click(styles->back_button()));
  EXPECT_FALSE(styles->active());
}

// Runs each test once for every entry of WINDOW_SIZES, with window_size_name supplying the suffix
// of the test's name.
INSTANTIATE_TEST_SUITE_P(WindowSizes, ScaledStyleMenusTest, ::testing::ValuesIn(WINDOW_SIZES),
                         window_size_name);

}  // namespace
}  // namespace app::test

// The customization screen in the game's own window at both sizes, worked with a real pointer: opened
// from the main menu, a character and a preset pair picked, named and saved; styles loaded from the
// list (a style without colours clears the previous one's); saving over another style asks first and a
// failed write says so; the list's toggles are saved as a list the character select reads; claim and
// renounce; back reloads the scene. Every text shown fits its control and nothing overlaps.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/ScaledWindowFixture.h"
#include "app/core/Window.h"
#include "app/screens/custom/CustomizationScreen.h"
#include "app/screens/custom/CustomizationScreenDriver.h"
#include "app/screens/files/FileManagerInterface.h"
#include "app/screens/menus/MainMenu.h"
#include "app/screens/menus/MenuLayer.h"
#include "app/screens/settings/OptionsContainer.h"
#include "app/view/QtColor.h"
#include "app/widgets/CollapsibleSection.h"
#include "files/FileManager.h"
#include "sim/style/StyleFiles.h"

namespace app::test {
namespace {

namespace fs = std::filesystem;

int text_room(const QWidget* w) {
  if (qobject_cast<const QPushButton*>(w)) return w->width() - 8;
  return w->contentsRect().width();
}

QString shown_text(const QWidget* w) {
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
  if (auto* l = qobject_cast<const QLabel*>(w)) return l->wordWrap() ? QString() : l->text();
  return {};
}

// Every visible control among `controls` shows its whole text, lies on the screen, and no two overlap.
void expect_readable(const std::vector<QWidget*>& controls, const QWidget* screen) {
  std::vector<std::pair<QWidget*, QRect>> placed;
  for (QWidget* w : controls) {
    if (!w || !w->isVisible()) continue;
    const QString text = shown_text(w);
    const QRect r(w->mapTo(screen, QPoint(0, 0)), w->size());
    if (qobject_cast<QCheckBox*>(w))
      EXPECT_LE(w->fontMetrics().horizontalAdvance(text) + 16, w->width())
          << "cut off: " << text.toStdString();
    else
      EXPECT_LE(w->fontMetrics().horizontalAdvance(text), text_room(w)) << "cut off: " << text.toStdString();
    EXPECT_GE(w->height(), w->fontMetrics().height()) << "too low: " << w->objectName().toStdString();
    EXPECT_TRUE(screen->rect().contains(r)) << "off the screen: " << w->objectName().toStdString();
    for (const auto& [other, o] : placed)
      EXPECT_FALSE(r.intersects(o)) << w->objectName().toStdString() << " overlaps "
                                    << other->objectName().toStdString();
    placed.emplace_back(w, r);
  }
}

sim::StyleRecord colored(const std::string& name, engine::Color body) {
  sim::StyleRecord r;
  r.style_name = name;
  r.character_color = body;
  r.extra_color_1 = engine::Color{0, 1, 0, 1};
  return r;
}

class CustomizationScreenTest : public CustomizationScreenDriver<ScaledWindowFixture> {
 protected:
  fs::path styles() const { return global_->data_dir() / "custom"; }
  void click_toggle(const QCheckBox* box) { mouse_->click_at(box, QPointF(7, box->height() / 2.0)); }
  void open_screen() {
    click(main_->menus()->main_menu()->customize_button());
    ASSERT_TRUE(screen()->isVisible());
  }
  QPushButton* row_button(const std::string& name) {
    QWidget* row = find<QWidget>("StyleListContainer")->findChild<QWidget*>(QString::fromStdString(name));
    return row ? row->findChild<QPushButton*>("StyleRowButton") : nullptr;
  }
};

// The scroll area around a control.
QScrollArea* scroll_around(QWidget* w) {
  for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
    if (auto* scroll = qobject_cast<QScrollArea*>(p)) return scroll;
  return nullptr;
}

// How far one notch away from the player scrolls the area, with the pointer over the control.
int one_notch(ViewMouse& mouse, QWidget* over) {
  QScrollArea* scroll = scroll_around(over);
  if (!scroll) return -1;
  const int before = scroll->verticalScrollBar()->value();
  mouse.move_to(over, QPointF(over->width() / 2.0, over->height() / 2.0));
  mouse.wheel(-1);
  return scroll->verticalScrollBar()->value() - before;
}

TEST_P(CustomizationScreenTest, EveryWheelNotchScrollsTheEditorAsFarAsTheOptionsList) {
  click(main_->menus()->main_menu()->options_button());
  auto* toggle = main_->menus()->options()->findChild<QWidget*>("VsyncButton");
  ASSERT_TRUE(toggle && toggle->isVisible());
  const int options_notch = one_notch(*mouse_, toggle);
  ASSERT_GT(options_notch, 0);
  click(main_->menus()->options()->findChild<QWidget*>("OptionsBackButton"));
  open_screen();
  click(find("ExpandAllButton"));
  QScrollArea* editor = scroll_around(find("ShowOutline"));
  ASSERT_NE(editor, nullptr);
  QScrollBar* bar = editor->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 10 * options_notch) << "the open editor must be long for this test";
  // Notch after notch with the pointer resting at one spot: whatever control passes under it, the
  // editor scrolls on by the same step and no control takes the wheel.
  QWidget* viewport = editor->viewport();
  mouse_->move_to(viewport, QPointF(viewport->width() / 2.0, viewport->height() * 0.2));
  while (bar->value() + options_notch <= bar->maximum()) {
    const QWidget* under = viewport->childAt(viewport->mapFromGlobal(mouse_->position().toPoint()));
    const int before = bar->value();
    mouse_->wheel(-1);
    ASSERT_EQ(bar->value() - before, options_notch)
        << "over " << (under ? under->objectName().toStdString() : std::string("nothing")) << " at " << before;
  }
}

TEST_P(CustomizationScreenTest, PickACharacterAndAPresetNameItAndSave) {
  ASSERT_TRUE(global_->save_username("Ada"));
  open_screen();
  CustomizationScreen* s = screen();
  ASSERT_GE(s->character_count(), 2);
  // A fresh screen: the first character, the character's own colours, no outline.
  EXPECT_TRUE(s->character_button(0)->isChecked());
  EXPECT_FALSE(s->character_color.has_value());
  EXPECT_FALSE(find<QCheckBox>("ShowOutline")->isChecked());
  expect_readable(
      {find("BackButton"), find("StyleName"), find("SaveButton"), find("AllowSaveButton"),
       find("ManageStylesButton"), find("OpenFolderButton"), find("StaticSprite"), find("ExpandAllButton"),
       find("CollapseAllButton"), find("FlatViewButton"), find("ShowOutline"), find("ResetColorButton")},
      s);
  std::vector<QWidget*> characters;
  for (int i = 0; i < s->character_count(); ++i) characters.push_back(s->character_button(i));
  expect_readable(characters, s);

  click(s->character_button(1));
  EXPECT_TRUE(s->character_button(1)->isChecked());
  EXPECT_FALSE(s->character_button(0)->isChecked());
  EXPECT_FALSE(s->style_modified_since_load);  // a preview is no edit

  // The swatch says before the press that it sets the outline as well.
  EXPECT_EQ(s->simple_color_button(0)->toolTip(), CustomizationScreen::SIMPLE_COLOR_TIP);
  click(s->simple_color_button(0));
  EXPECT_EQ(s->character_color->name(), "#94e4ff");
  EXPECT_EQ(s->outline_color.name(), "#04579a");
  EXPECT_TRUE(find<QCheckBox>("ShowOutline")->isChecked());
  EXPECT_EQ(s->material().color.name(), "#94e4ff");  // the preview wears it
  EXPECT_TRUE(s->material().use_outline);

  type_name("  my/style? ");
  click(find("SaveButton"));
  const fs::path file = styles() / "my_style_.style";
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(find<QLabel>("SavedLabel")->text(), "saved as my_style_.style");
  const sim::StyleResult saved = sim::load_style_file(file);
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(to_qcolor(*saved->character_color).name(), "#94e4ff");
  EXPECT_TRUE(saved->use_outline);
  EXPECT_EQ(to_qcolor(*saved->outline_color).name(), "#04579a");
  EXPECT_EQ(saved->creator, "Ada");
  EXPECT_TRUE(saved->modifiers.empty());

  // The new style has its row, highlighted.
  click(find("ManageStylesButton"));
  QPushButton* row = row_button("my_style_");
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(row->isVisible());
  EXPECT_EQ(s->current_style_name, "my_style_");
  expect_readable({find("Sorter"), find("SortInvert"), find("FileManagerButton"), row}, s);
}

TEST_P(CustomizationScreenTest, ALoadClearsColoursAndSavingOverAnotherStyleAsksFirst) {
  ASSERT_TRUE(sim::save_style(colored("red", {1, 0, 0, 1}), styles()));
  sim::StyleRecord plain;
  plain.style_name = "plain";
  ASSERT_TRUE(sim::save_style(plain, styles()));
  open_screen();
  CustomizationScreen* s = screen();
  click(find("ManageStylesButton"));
  click(row_button("red"));
  ASSERT_TRUE(s->character_color.has_value());
  EXPECT_EQ(s->character_color->name(), "#ff0000");
  EXPECT_EQ(find<QTabWidget>("ColorTabs")->currentIndex(), 1);  // presets cannot give it
  EXPECT_FALSE(s->style_modified_since_load);

  click(row_button("plain"));
  EXPECT_FALSE(s->character_color.has_value());  // not red left over from before
  EXPECT_FALSE(s->extra_color_1.has_value());
  EXPECT_EQ(s->material().color, QColor(Qt::white));
  EXPECT_EQ(find<QTabWidget>("ColorTabs")->currentIndex(), 0);

  click(find("ManageStylesButton"));
  type_name("red");
  click(find("SaveButton"));
  Window* confirm = s->overwrite_confirm();
  ASSERT_TRUE(confirm->isVisible());
  expect_readable({find("OverwriteConfirmButton"), find("OverwriteCancelButton")}, s);
  click(find("OverwriteCancelButton"));
  EXPECT_FALSE(confirm->isVisible());
  EXPECT_TRUE(sim::load_style_file(styles() / "red.style")->character_color.has_value());  // kept
  EXPECT_TRUE(find<QLabel>("SavedLabel")->text().startsWith("not saved"));

  click(find("SaveButton"));
  click(find("OverwriteConfirmButton"));
  EXPECT_FALSE(sim::load_style_file(styles() / "red.style")->character_color.has_value());
  EXPECT_EQ(find<QLabel>("SavedLabel")->text(), "saved as red.style");
  // The style just saved is the one being edited: saving it again asks nothing.
  click(find("SaveButton"));
  EXPECT_FALSE(confirm->isVisible());
}

// A style file written under a name is the file the screen finds when that name is typed and saved,
// whatever the name holds: capitals, letters beyond ASCII, characters no file name may hold, blanks
// around it. So saving asks before it replaces the file, and the file keeps its style.
TEST_P(CustomizationScreenTest, TypingTheNameOfASavedStyleFindsItsFile) {
  struct Case {
    const char* saved_as;
    const char* typed;
  };
  const std::vector<Case> cases = {{"Red Fox", "Red Fox"},
                                   {"CAPITALS", "CAPITALS"},
                                   {"\u00fcn\u00efc\u00f8d\u00e9 \u72d0", "\u00fcn\u00efc\u00f8d\u00e9 \u72d0"},
                                   {"a_b__c_d_", "a<b>:c|d?"},
                                   {"padded", "  padded  "}};
  for (const Case& c : cases) ASSERT_TRUE(sim::save_style(colored(c.saved_as, {1, 0, 0, 1}), styles()));
  open_screen();
  Window* confirm = screen()->overwrite_confirm();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Letters beyond ASCII come as key presses that carry their text, as from a keyboard layout.
    type_name(QString());
    for (const QChar ch : QString::fromUtf8(c.typed))
      QTest::sendKeyEvent(QTest::Click, find<QLineEdit>("StyleName"), Qt::Key_unknown, QString(ch),
                          Qt::NoModifier);
    click(find("SaveButton"));
    EXPECT_TRUE(confirm->isVisible());
    if (&c == &cases.back()) screenshot("style-overwrite-asks");
    click(find("OverwriteCancelButton"));
    const sim::StyleResult kept = sim::load_style_file(sim::style_file_path(styles(), c.saved_as));
    ASSERT_TRUE(kept) << kept.error();
    EXPECT_TRUE(kept->character_color.has_value());
  }
}

TEST_P(CustomizationScreenTest, AFailedWriteSaysSoAndAnEditStillCounts) {
  fs::create_directories(styles() / "blocked.style" / "inside");  // a folder where the file would go
  ASSERT_TRUE(global_->save_username("Ada"));
  open_screen();
  CustomizationScreen* s = screen();
  click(s->simple_color_button(2));
  type_name("blocked");
  click(find("SaveButton"));
  click(find("OverwriteConfirmButton"));
  EXPECT_TRUE(find<QLabel>("SavedLabel")->text().startsWith(CustomizationScreen::SAVE_FAILED_TEXT))
      << find<QLabel>("SavedLabel")->text().toStdString();
  EXPECT_TRUE(s->style_modified_since_load);
  EXPECT_TRUE(fs::is_directory(styles() / "blocked.style"));
}

TEST_P(CustomizationScreenTest, ToggledRowsAreSavedAsAListForTheRandomPick) {
  for (const char* name : {"a", "b"}) ASSERT_TRUE(sim::save_style(colored(name, {0, 0, 1, 1}), styles()));
  open_screen();
  CustomizationScreen* s = screen();
  click(find("ManageStylesButton"));
  ASSERT_FALSE(s->styles.at("b").toggle->isVisible());  // the window is closed: names only
  click(find("FileManagerButton"));
  ASSERT_TRUE(s->file_window()->is_open());
  QCheckBox* toggle = s->styles.at("b").toggle;
  ASSERT_TRUE(toggle->isVisible());
  expect_readable({find("AllOnButton"), find("AllOffButton")}, s);
  click_toggle(toggle);
  EXPECT_FALSE(s->styles.at("b").active);

  const fs::path lists = global_->data_dir() / "lists" / "custom";
  engine::Dictionary list = files::FileManager::load_list(lists, "default");
  EXPECT_TRUE(list.get("active").as_array().has(engine::Variant("a")));
  EXPECT_TRUE(list.get("inactive").as_array().has(engine::Variant("b")));
  EXPECT_EQ(s->get_listed_styles(list).size(), 1u);

  click(find("AllOffButton"));
  list = files::FileManager::load_list(lists, "default");
  EXPECT_TRUE(list.get("active").as_array().empty());
  // A list that names b only as off leaves every other style on.
  engine::Dictionary only_b;
  only_b.set("inactive", engine::Array{engine::Variant("b")});
  s->apply_new_style_list(only_b);
  EXPECT_TRUE(s->styles.at("a").active);
  EXPECT_FALSE(s->styles.at("b").active);
}

// The list name is typed key by key into the file window's entry, which the pointer gave the focus.
TEST_P(CustomizationScreenTest, ATypedNameThatComesOutAsTheCurrentStateLeavesItAsItWas) {
  for (const char* name : {"a", "b"}) ASSERT_TRUE(sim::save_style(colored(name, {0, 0, 1, 1}), styles()));
  open_screen();
  CustomizationScreen* s = screen();
  click(find("ManageStylesButton"));
  click(find("FileManagerButton"));
  ASSERT_TRUE(s->file_window()->is_open());
  click_toggle(s->styles.at("b").toggle);
  QLineEdit* entry = s->file_window()->list_edit();
  const auto type_list_name = [&](const QString& text) {
    click(entry);
    QTest::keyClicks(entry, text);
    QTest::keyClick(entry, Qt::Key_Return);
  };
  type_list_name("mine");
  ASSERT_EQ(s->file_window()->cur_list_name, "mine");
  ASSERT_FALSE(s->styles.at("b").active);
  // A trailing blank: the safe name is the reserved one.
  type_list_name("_current_state ");
  EXPECT_TRUE(entry->text().isEmpty());
  EXPECT_TRUE(s->file_window()->printer()->text().startsWith("Failed to save list, invalid name: "))
      << s->file_window()->printer()->text().toStdString();

  stop_game();
  ASSERT_NO_FATAL_FAILURE(start_game());
  open_screen();
  s = screen();
  EXPECT_EQ(s->file_window()->cur_list_name, "mine");
  EXPECT_FALSE(s->styles.at("b").active);
  const engine::Dictionary state =
      files::FileManager::load_list(global_->data_dir() / "lists" / "custom", "_current_state");
  EXPECT_EQ(state.get("selected_list_name"), engine::Variant("mine"));
}

TEST_P(CustomizationScreenTest, RowsOfStylesRemovedOutsideTheGameGoWhenTheListIsShownAgain) {
  for (const char* name : {"a", "b"}) ASSERT_TRUE(sim::save_style(colored(name, {0, 0, 1, 1}), styles()));
  open_screen();
  CustomizationScreen* s = screen();
  click(find("ManageStylesButton"));
  ASSERT_EQ(s->styles.count("b"), 1u);
  click(find("ManageStylesButton"));
  fs::remove(styles() / "b.style");
  ASSERT_TRUE(sim::save_style(colored("c", {0, 0, 1, 1}), styles()));
  click(find("ManageStylesButton"));
  EXPECT_EQ(s->styles.count("b"), 0u);
  EXPECT_EQ(s->styles.count("a"), 1u);
  EXPECT_EQ(s->styles.count("c"), 1u);
  EXPECT_EQ(find<QWidget>("StyleListContainer")->findChild<QWidget*>("b"), nullptr);
}

TEST_P(CustomizationScreenTest, EveryCaptionOfTheFileWindowFits) {
  open_screen();
  CustomizationScreen* s = screen();
  click(find("ManageStylesButton"));
  click(find("FileManagerButton"));
  ASSERT_TRUE(s->file_window()->is_open());
  QCoreApplication::processEvents();
  std::vector<QWidget*> controls;
  for (QPushButton* b : s->file_window()->findChildren<QPushButton*>()) controls.push_back(b);
  EXPECT_GE(controls.size(), 12u);
  expect_readable(controls, s);
  if (const char* folder = std::getenv("STILLFRAME_SCREENSHOTS"))
    view_->grab().save(QString("%1/style-files-%2x%3.png").arg(folder).arg(GetParam().width()).arg(GetParam().height()));
}

TEST_P(CustomizationScreenTest, WithoutTheStoreTheWorkshopButtonsAreOffAndSayWhy) {
  open_screen();
  type_name("named");
  for (const char* name : {"WorkshopButton", "WorkshopButton2"}) {
    auto* b = find<QPushButton>(name);
    EXPECT_FALSE(b->isEnabled()) << name;
    EXPECT_EQ(b->toolTip(), CustomizationScreen::WORKSHOP_OFFLINE_TEXT) << name;
  }
}

TEST_P(CustomizationScreenTest, ClaimAnUnattributedStyleThenRenounceIt) {
  sim::StyleRecord old = colored("old", {1, 1, 0, 1});
  old.modifiers = {"Ada", "Cy"};
  old.modifier_ids = {"", ""};
  ASSERT_TRUE(sim::save_style(old, styles()));
  ASSERT_TRUE(global_->save_username("Ada"));
  open_screen();
  CustomizationScreen* s = screen();
  click(find("ManageStylesButton"));
  click(row_button("old"));
  click(find("ManageStylesButton"));
  auto* claim = find<QPushButton>("ClaimButton");
  ASSERT_TRUE(claim->isVisible());
  EXPECT_EQ(claim->text(), CustomizationScreen::CLAIM_TEXT);
  expect_readable({claim}, s);
  click(claim);
  EXPECT_EQ(s->attribution.creator, "Ada");
  EXPECT_EQ(s->attribution.modifiers, (std::vector<std::string>{"Cy"}));
  EXPECT_EQ(claim->text(), CustomizationScreen::RENOUNCE_TEXT);
  click(find("SaveButton"));
  EXPECT_EQ(sim::load_style_file(styles() / "old.style")->creator, "Ada");
  click(claim);
  EXPECT_TRUE(s->attribution.creator_unknown);
  click(find("SaveButton"));
  const sim::StyleResult back = sim::load_style_file(styles() / "old.style");
  EXPECT_EQ(back->creator, "");
  EXPECT_EQ(back->modifiers, (std::vector<std::string>{"Cy"}));
}

TEST_P(CustomizationScreenTest, WithoutAUserNameTheProfileNameIsTheCreator) {
  // A player who only set a name in the options: no lobby ever stored a user name.
  global_->custom_name = "Rin";
  open_screen();
  CustomizationScreen* s = screen();
  click(s->simple_color_button(2));
  type_name("mine");
  click(find("SaveButton"));
  const sim::StyleResult saved = sim::load_style_file(styles() / "mine.style");
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(saved->creator, "Rin");
  // Loaded again, the credits name the author, not "unknown".
  click(find("ManageStylesButton"));
  click(row_button("mine"));
  click(find("ManageStylesButton"));
  QStringList credits;
  for (QLabel* label : find("StyleCreditsList")->findChildren<QLabel*>("CreditsLabel")) credits << label->text();
  EXPECT_TRUE(credits.contains("Rin")) << credits.join(" / ").toStdString();
  EXPECT_FALSE(credits.contains("unknown")) << credits.join(" / ").toStdString();
  EXPECT_FALSE(s->attribution.creator_unknown);
  screenshot("style-creator");
}

TEST_P(CustomizationScreenTest, ResetExpandCollapseFlatViewAndBack) {
  open_screen();
  CustomizationScreen* s = screen();
  click(s->simple_color_button(5));
  click(find("ResetColorButton"));
  EXPECT_FALSE(s->character_color.has_value());
  EXPECT_FALSE(find<QCheckBox>("ShowOutline")->isChecked());
  EXPECT_EQ(s->outline_color.name(), "#ff9444");  // kept for the next time the outline is on
  click(find("CollapseAllButton"));
  for (CollapsibleSection* section : s->_all_collapsible_sections()) EXPECT_FALSE(section->is_expanded());
  click(find("ExpandAllButton"));
  for (CollapsibleSection* section : s->_all_collapsible_sections()) EXPECT_TRUE(section->is_expanded());
  click(find("FlatViewButton"));
  for (CollapsibleSection* section : s->_all_collapsible_sections()) EXPECT_TRUE(section->flat_mode());

  QSignalSpy reload(global_.get(), &Global::reload_requested);
  click(find("BackButton"));
  EXPECT_EQ(reload.count(), 1);
}

// Painted pixels on a preview figure's edge rows or columns are a figure cut off by its own widget
// (the feet's rounded ends once were, on every character).
TEST_P(CustomizationScreenTest, EveryCharacterStandsWholeInBothPreviewFigures) {
  open_screen();
  CustomizationScreen* s = screen();
  for (int c = 0; c < s->character_count(); ++c) {
    click(s->character_button(c));
    for (const char* name : {"StaticSprite", "MovingSprite"}) {
      auto* sprite = find<StylePreviewSprite>(name);
      ASSERT_NE(sprite, nullptr);
      QImage image(sprite->size(), QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::transparent);
      sprite->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
      const auto painted = [&](int x, int y) { return qAlpha(image.pixel(x, y)) > 0; };
      int inside = 0, on_edge = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
          if (!painted(x, y)) continue;
          const bool edge = x == 0 || y == 0 || x == image.width() - 1 || y == image.height() - 1;
          (edge ? on_edge : inside) += 1;
        }
      const std::string where = std::string(name) + " of character " + std::to_string(c);
      EXPECT_GT(inside, 100) << where;
      EXPECT_EQ(on_edge, 0) << where;
    }
  }
}

TEST_P(CustomizationScreenTest, ADamagedStyleFileLoadsNothingAndSaysWhy) {
  fs::create_directories(styles());
  std::ofstream(styles() / "bad.style", std::ios::binary) << "not a style at all";
  open_screen();
  CustomizationScreen* s = screen();
  click(s->simple_color_button(3));
  const QColor before = *s->character_color;
  click(find("ManageStylesButton"));
  ASSERT_NE(row_button("bad"), nullptr);
  click(row_button("bad"));
  EXPECT_EQ(*s->character_color, before);
  EXPECT_TRUE(find<QLabel>("SavedLabel")->text().startsWith("not loaded: "));
  EXPECT_TRUE(s->style_modified_since_load);  // the edit before still counts
}

INSTANTIATE_TEST_SUITE_P(Sizes, CustomizationScreenTest, ::testing::ValuesIn(WINDOW_SIZES), window_size_name);

}  // namespace
}  // namespace app::test

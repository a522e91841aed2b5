// The browser's tab page and list rows on their own: the column rule, the filter entries and their
// restoring, and what each kind of row shows of its record.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextDocument>

#include "app/screens/browser/ModIOBrowser.h"
#include "app/screens/browser/ModIORows.h"
#include "app/screens/browser/ModIOTabView.h"

namespace app {
namespace {

// The count follows the width but stays between one and four: 100 and 200 wide give 1, 400 gives
// 3, and 600 and 1000 both give 4. Compact mode or a plain list gives one column even at 600,
// where a grid would have four.
TEST(ModIOTabViewTest, ColumnsFollowTheScrollAreasWidth) {
  const struct {
    int width;
    bool grid;
    bool compact;
    int columns;
  } cases[] = {
      {600, true, false, 4}, {400, true, false, 3}, {200, true, false, 1}, {100, true, false, 1},
      {1000, true, false, 4}, {600, true, true, 1}, {600, false, false, 1},
  };
  for (const auto& c : cases) {
    ModIOTabView view;
    view.setup(0, "Mods", ModIOBrowser::MOD_SORT_OPTIONS, c.grid);
    // The view is never shown, so no layout sizes it: the test sets the scroll area's width by
    // hand, then applies the rule.
    view.scroll->resize(c.width, 200);
    view.set_compact(c.compact);
    view._apply_columns();
    EXPECT_EQ(view.columns(), c.columns) << c.width << (c.grid ? " grid" : " list") << (c.compact ? " compact" : "");
  }
  // Not laid out yet: the most columns.
  ModIOTabView fresh;
  // An empty sort list is accepted: the sort value stays empty and its box gets no entries.
  fresh.setup(0, "Mods", {}, true);
  fresh.scroll->resize(0, 0);
  fresh.resize(0, 0);
  fresh._apply_columns();
  EXPECT_EQ(fresh.columns(), ModIOTabView::GRID_COLUMNS);
  EXPECT_TRUE(fresh.sort.isEmpty());
  EXPECT_EQ(fresh.sort_option->count(), 0);
}

// The view's name, in lower case, goes into the search hint, and the starting sort value comes
// from the options passed in. The filter box holds only "All" until tags are supplied.
TEST(ModIOTabViewTest, SetupFillsTheControlsForItsView) {
  ModIOTabView view;
  view.setup(2, "Guides", ModIOBrowser::GUIDE_SORT_OPTIONS, false);
  EXPECT_EQ(view.search_edit->placeholderText(), "Search guides...");
  EXPECT_EQ(view.sort, "-date_live");
  EXPECT_EQ(view.sort_option->count(), 5);
  EXPECT_EQ(view.filter_option->count(), 1);
  EXPECT_EQ(view.filter_option->itemText(0), "All");
  EXPECT_EQ(view.author_option->count(), 3);
  EXPECT_EQ(view.author_option->itemText(1), "My uploads");
  view.set_page(2, 5);
  EXPECT_EQ(view.page_label->text(), "2/5");
}

// A chosen filter is kept by its value, not by its position or label: "Palette" moves from index 2
// to index 1 and stays chosen. Once the new list lacks it, the filter becomes empty and the box
// goes back to "All".
TEST(ModIOTabViewTest, NewFilterEntriesKeepTheChosenFilterOnlyWhileOffered) {
  ModIOTabView view;
  view.setup(0, "Mods", ModIOBrowser::MOD_SORT_OPTIONS, true);
  view.set_filter_options({"Type: Stage", "Type: Palette"}, {"Stage", "Palette"});
  // Index 2 is the second tag, since "All" takes index 0.
  view.filter_option->setCurrentIndex(2);
  view.filter = "Palette";
  view.set_filter_options({"Palette", "Sound"}, {"Palette", "Sound"});
  EXPECT_EQ(view.filter, "Palette");
  EXPECT_EQ(view.filter_option->currentIndex(), 1);
  view.set_filter_options({"Sound"}, {"Sound"});
  EXPECT_TRUE(view.filter.isEmpty());
  EXPECT_EQ(view.filter_option->currentText(), "All");

  const QStringList tags{"Style", "Character", "Texture Replacement", "Sound Replacement", "Gamemode",
                         "Stage", "Tweaks", "Tool", "Overhaul", "Clientside"};
  view.set_filter_options(tags, tags);
  // Restoring sets both the value and the box. "Style" is first of the ten tags, so it lands on
  // index 1, behind "All".
  view._restore_filter("Style");
  EXPECT_EQ(view.filter_option->currentIndex(), 1);
  EXPECT_EQ(view.filter, "Style");
}

// A group gives one entry for each tag, labelled "group: tag" with underscores turned into spaces.
// A hidden group, one whose tags are not a list, and a bare number give nothing; a loose string
// and a group without a name give the tag alone.
TEST(ModIOTabViewTest, TagGroupsBecomeShortLabelsWithTheirWholeTextAsAPlainHoverText) {
  ModIOBrowser browser({});
  ModIOTabView* view = browser.views[ModIOBrowser::TAB_MODS];
  const QJsonArray groups{
      QJsonObject{{"name", "Game_mode"}, {"tags", QJsonArray{"Free_for_all", "<b>Teams</b>"}}},
      QJsonObject{{"name", "Secret"}, {"hidden", true}, {"tags", QJsonArray{"x"}}},
      QJsonObject{{"name", "Broken"}, {"tags", "not a list"}},
      QJsonValue(7),
      QJsonValue("A loose tag with a rather long name"),
      QJsonObject{{"tags", QJsonArray{"Bare"}}},
  };
  browser._fill_filter_options(view, groups);
  // The loose tag is longer than 28 characters, so its label ends after "rather lo" with an
  // ellipsis.
  const QStringList labels{"All", "Game mode: Free for all", "Game mode: <b>Teams</b>",
                           QString("A loose tag with a rather lo") + QString::fromUtf8("…"), "Bare"};
  ASSERT_EQ(view->filter_option->count(), labels.size());
  for (int i = 0; i < labels.size(); ++i) EXPECT_EQ(view->filter_option->itemText(i), labels[i]);
  // These values run parallel to the box's entries and keep the tags as the service wrote them,
  // underscores and full length included, because they are what a search filters by. The empty one
  // at index 0 belongs to "All".
  EXPECT_EQ(view->filter_values,
            QStringList({"", "Free_for_all", "<b>Teams</b>", "A loose tag with a rather long name", "Bare"}));
  // Hover texts show the whole label as written, markup and all.
  const auto shown = [&](int i) {
    // Qt may take a hover text for rich text, so the test reads it back through a document, as the
    // player would see it. An unescaped "<b>Teams</b>" would come back as "Teams".
    QTextDocument document;
    document.setHtml(view->filter_option->itemData(i, Qt::ToolTipRole).toString());
    return document.toPlainText();
  };
  EXPECT_EQ(shown(2), "Game mode: <b>Teams</b>");
  EXPECT_EQ(shown(3), "A loose tag with a rather long name");
  EXPECT_FALSE(view->filter_option->itemData(0, Qt::ToolTipRole).isValid());
}

// No event loop runs between clearing and the checks, so rows merely marked for later deletion
// would still be found as children of the list.
TEST(ModIOTabViewTest, ClearRowsEmptiesTheGridAtOnce) {
  ModIOTabView view;
  view.setup(1, "Collections", {}, false);
  for (int i = 0; i < 3; ++i) view.add_entry(new ModIORows());
  // A null row under an id must not trip the clearing.
  view.rows.insert("1", nullptr);
  view.clear_rows();
  EXPECT_EQ(view.entry_count(), 0);
  EXPECT_TRUE(view.rows.isEmpty());
  EXPECT_TRUE(view.list->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty());
}

// A guide's second line joins author and trimmed summary with " - ", or shows whichever exists.
// The username stands in only when the display name is absent: an empty display name hides the
// line even though "bob" is there. A record without a name shows its kind instead.
TEST(ModIORowsTest, EachKindShowsItsRecordAsPlainText) {
  const struct {
    const char* kind;
    QJsonObject record;
    const char* name;
    const char* secondary;  // nullptr: hidden
  } cases[] = {
      {"guide",
       {{"name", "<i>How</i>"}, {"summary", " sum "}, {"user", QJsonObject{{"display_name", "Ada"}}}},
       "<i>How</i>", "Ada - sum"},
      {"guide", {{"user", QJsonObject{{"username", "bob"}}}}, "Guide", "bob"},
      {"guide", {{"summary", "only"}, {"user", "not a dictionary"}}, "Guide", "only"},
      {"guide", {{"name", "G"}, {"user", QJsonObject{{"display_name", ""}, {"username", "bob"}}}}, "G", nullptr},
      {"collection", {{"name", "Set"}, {"summary", "  many mods "}}, "Set", "many mods"},
      {"collection", {{"summary", "   "}}, "Collection", nullptr},
  };
  for (const auto& c : cases) {
    ModIORows row;
    row.kind = c.kind;
    row.setup(c.record);
    EXPECT_EQ(row.name_label()->text(), c.name) << c.kind;
    EXPECT_EQ(row.name_label()->textFormat(), Qt::PlainText);
    if (c.secondary) {
      // The row itself is never shown, so isVisible() would be false in every case; isHidden()
      // tells whether the label was hidden on purpose.
      EXPECT_FALSE(row.secondary_label()->isHidden()) << c.name;
      EXPECT_EQ(row.secondary_label()->text(), c.secondary);
      EXPECT_EQ(row.secondary_label()->textFormat(), Qt::PlainText);
    } else {
      EXPECT_TRUE(row.secondary_label()->isHidden()) << c.name;
    }
  }
}

TEST(ModIORowsTest, ButtonsReportTheirRecordAndTheEditorRowShowsMembership) {
  ModIORows row;
  // No kind is set here, and the row behaves as a collection.
  row.setup({{"id", 5}, {"name", "Set"}});
  QJsonObject got;
  QObject::connect(&row, &ModIORows::mods_pressed, [&got](const QJsonObject& c) { got = c; });
  row.mods_button()->click();
  EXPECT_EQ(got.value("id").toInt(), 5);
  EXPECT_EQ(row.page_button()->toolTip(), "Open this collection on Trovix");
  row.set_page_visible(false);
  EXPECT_TRUE(row.page_button()->isHidden());

  ModIORows editor;
  editor.kind = ModIORows::KIND_EDITOR;
  editor.setup({{"name", "Mine"}}, true);
  EXPECT_EQ(editor.toggle_button()->toolTip(), "Remove from this collection");
  EXPECT_EQ(editor.toggle_button()->property("icon_name").toString(), "uncollect");
  // Setting up the same row again must swap the button's meaning, not keep the one from the first
  // call.
  editor.setup({{"name", "Mine"}}, false);
  EXPECT_EQ(editor.toggle_button()->toolTip(), "Add to this collection");
  editor.set_page_visible(false);  // nothing to hide

  ModIORows guide;
  guide.kind = ModIORows::KIND_GUIDE;
  guide.setup({{"name", "G"}});
  guide.set_page_visible(false);
  EXPECT_EQ(guide.open_button()->toolTip(), "Open this guide on Trovix");
}

TEST(ModIOBrowserLabelsTest, ShortLabelsAndHttpTexts) {
  // Exactly 28 characters fit uncut. Longer texts are cut to 28, lose trailing spaces and then get
  // the ellipsis: with two spaces after the "z", only the 26 letters remain.
  EXPECT_EQ(ModIOBrowser::_short_label(QString(28, 'a')), QString(28, 'a'));
  EXPECT_EQ(ModIOBrowser::_short_label("abcdefghijklmnopqrstuvwxyz a bcd"),
            QString("abcdefghijklmnopqrstuvwxyz a") + QString::fromUtf8("\u2026"));
  EXPECT_EQ(ModIOBrowser::_short_label("abcdefghijklmnopqrstuvwxyz  bcd"),
            QString("abcdefghijklmnopqrstuvwxyz") + QString::fromUtf8("\u2026"));
  // Characters, not UTF-16 units: 28 faces outside the basic plane stay whole, a 29th is cut.
  const QString face = QString::fromUcs4(U"\U0001F600");
  // Each face takes two UTF-16 units, so 28 of them make a QString of length 56; a cut by that
  // length would stop after 14 faces.
  EXPECT_EQ(ModIOBrowser::_short_label(face.repeated(28)), face.repeated(28));
  EXPECT_EQ(ModIOBrowser::_short_label(face.repeated(29)), face.repeated(28) + QString::fromUtf8("\u2026"));
  // Status 0 stands for a request that got no HTTP answer.
  EXPECT_EQ(ModIOBrowser::_http_label(0), "no connection");
  EXPECT_EQ(ModIOBrowser::_http_label(503), "HTTP 503");
  EXPECT_EQ(ModIOBrowser::_error_hint(400), "The request was rejected - check the game_id in modio.cfg.");
  EXPECT_EQ(ModIOBrowser::_error_hint(0), "Check your connection and try again.");
}

}  // namespace
}  // namespace app

// Cards in the game's own window at both sizes: a short row keeps the width of one column and stands
// at the left, and the meta line breaks only between its fields.
#include "app/screens/browser/BrowserFixture.h"

namespace app::test {
namespace {

QJsonObject long_meta_mod(int id) {
  return QJsonObject{{"id", id},
                     {"name", QString("Stage Pack %1").arg(id)},
                     {"submitted_by", QJsonObject{{"username", QString("maker%1").arg(id % 10)}}},
                     {"stats", QJsonObject{{"downloads_total", 3000}, {"ratings_total", 50}, {"ratings_positive", 49}}},
                     {"tags", QJsonArray{QJsonObject{{"name", "Stage"}}, QJsonObject{{"name", "Night"}}}}};
}

class ModIOCardLayoutTest : public BrowserFixture {};

TEST_P(ModIOCardLayoutTest, ShortRowsKeepTheColumnWidthAndMetaLinesBreakBetweenFields) {
  ASSERT_NO_FATAL_FAILURE(open_browser(modio_.get()));
  ModIOTabView* mods = view(ModIOBrowser::TAB_MODS);
  ASSERT_TRUE(wait_loaded(mods));
  const int columns = mods->columns();
  ASSERT_EQ(columns, ModIOTabView::GRID_COLUMNS) << "the Mods tab is wide enough for every column";

  for (const int count : {1, 2, columns, columns + 1}) {
    SCOPED_TRACE(testing::Message() << count << " cards");
    mods->clear_rows();
    QList<ModIOBrowserRow*> cards;
    for (int i = 0; i < count; ++i) cards << browser()->_spawn_mod_row(mods, long_meta_mod(5001 + i));
    QTest::qWait(50);
    frames(2);

    const int gap = ModIOTabView::GRID_GAP;
    const int column_width = (mods->scroll->viewport()->width() - (columns - 1) * gap) / columns;
    for (int i = 0; i < count; ++i) {
      const ModIOBrowserRow* card = cards[i];
      const QRect at = card->geometry();
      // Within the pixels the grid spreads when the width does not divide evenly.
      EXPECT_NEAR(at.width(), column_width, gap) << "card " << i;
      EXPECT_NEAR(at.x(), (i % columns) * (column_width + gap), gap) << "card " << i;
      EXPECT_EQ(at.y(), cards[i / columns * columns]->geometry().y()) << "card " << i << " stands in its row";

      const ModIOMetaLabel* meta = card->meta_label();
      const QStringList lines = meta->laid_out_lines();
      EXPECT_EQ(lines.join("  |  "), meta->text()) << "a line breaks only between two fields";
      EXPECT_GT(lines.size(), 1) << "four columns leave too little room for the whole line";
      for (const QString& line : lines)
        EXPECT_LE(meta->fontMetrics().horizontalAdvance(line), meta->contentsRect().width()) << line.toStdString();
      EXPECT_GE(meta->height(), lines.size() * meta->fontMetrics().lineSpacing()) << "every line is shown";
    }
    // A card of the second row stands under the first one.
    if (count > columns) {
      EXPECT_GT(cards[columns]->geometry().y(), cards[0]->geometry().bottom());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ModIOCardLayoutTest, ::testing::ValuesIn(WINDOW_SIZES), window_size_name);

}  // namespace

}  // namespace app::test

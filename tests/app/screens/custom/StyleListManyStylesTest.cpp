// The customization screen's style list with 500 saved styles, in the game's own window at both sizes
// with a real pointer: every style has its row, rows stand one under the other without overlapping and
// show their whole names, wheeling down the list brings every row into view, sorting by name orders
// them all, and the last row loads its style.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/ScaledWindowFixture.h"
#include "app/kit/Theme.h"
#include "app/screens/custom/CustomizationScreen.h"
#include "app/screens/menus/MainMenu.h"
#include "app/screens/menus/MenuLayer.h"
#include "sim/style/StyleFiles.h"

namespace app::test {
namespace {

constexpr int STYLE_COUNT = 500;

class StyleListManyStylesTest : public ScaledWindowFixture {
 protected:
  CustomizationScreen* screen() const { return main_->customization_screen(); }
  void click(const QWidget* w) {
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible()) << w->objectName().toStdString();
    mouse_->click_at(w, QPointF(w->width() / 2.0, w->height() / 2.0));
  }
  // The rows in the order they stand, top first.
  std::vector<QWidget*> rows_top_down() const {
    std::vector<QWidget*> rows;
    auto* container = screen()->findChild<QWidget*>("StyleListContainer");
    for (QWidget* w : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (w->findChild<QPushButton*>("StyleRowButton")) rows.push_back(w);
    std::sort(rows.begin(), rows.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    return rows;
  }
  static std::string name_of(const QWidget* row) { return row->objectName().toStdString(); }
};

TEST_P(StyleListManyStylesTest, EveryRowIsThereInOrderAndComesIntoView) {
  const std::filesystem::path folder = global_->data_dir() / "custom";
  std::set<std::string> names;
  for (int i = 0; i < STYLE_COUNT; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "style %03d %s", (i * 7919) % STYLE_COUNT, i % 3 ? "blue" : "red");
    sim::StyleRecord r;
    r.style_name = name;
    r.character_color = engine::Color{(i % 10) / 10.0, 0.5, 0.5, 1.0};
    ASSERT_TRUE(sim::save_style(r, folder));
    names.insert(name);
  }
  ASSERT_TRUE(Theme::apply(*main_));
  click(main_->menus()->main_menu()->customize_button());
  click(screen()->findChild<QPushButton*>("ManageStylesButton"));
  QCoreApplication::processEvents();
  EXPECT_EQ(screen()->styles.size(), static_cast<std::size_t>(STYLE_COUNT));

  std::vector<QWidget*> rows = rows_top_down();
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(STYLE_COUNT));
  std::set<std::string> shown;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    shown.insert(name_of(rows[i]));
    const auto* button = rows[i]->findChild<QPushButton*>("StyleRowButton");
    EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width() - 8)
        << "cut off: " << name_of(rows[i]);
    EXPECT_GE(button->height(), button->fontMetrics().height()) << name_of(rows[i]);
    if (i > 0) {
      EXPECT_GT(rows[i]->y(), rows[i - 1]->geometry().bottom()) << name_of(rows[i]) << " overlaps";
    }
  }
  EXPECT_EQ(shown, names);

  // Wheeling down the list brings each row wholly into view once.
  auto* area = qobject_cast<QScrollArea*>(
      screen()->findChild<QWidget*>("StyleListContainer")->parentWidget()->parentWidget());
  ASSERT_NE(area, nullptr);
  QScrollBar* bar = area->verticalScrollBar();
  ASSERT_TRUE(bar->isVisible());
  QWidget* viewport = area->viewport();
  std::set<std::string> seen;
  mouse_->move_to(viewport, QPointF(viewport->width() / 2.0, viewport->height() / 2.0));
  for (int notch = 0; notch < 5 * STYLE_COUNT; ++notch) {
    for (QWidget* row : rows)
      if (viewport->rect().contains(QRect(row->mapTo(viewport, QPoint(0, 0)), row->size())))
        seen.insert(name_of(row));
    if (bar->value() == bar->maximum()) break;
    mouse_->wheel(-1);
  }
  EXPECT_EQ(bar->value(), bar->maximum());
  EXPECT_EQ(seen, names);

  // The last row, at the bottom of the list, loads its style.
  QWidget* last = rows.back();
  click(last->findChild<QPushButton*>("StyleRowButton"));
  EXPECT_EQ(screen()->current_style_name, name_of(last));

  // Sorted by name, every row moves to its place.
  click(screen()->findChild<QPushButton*>("Sorter"));
  QCoreApplication::processEvents();
  rows = rows_top_down();
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(STYLE_COUNT));
  std::vector<std::string> order;
  for (QWidget* row : rows) order.push_back(name_of(row));
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
}

INSTANTIATE_TEST_SUITE_P(Sizes, StyleListManyStylesTest, ::testing::ValuesIn(WINDOW_SIZES), window_size_name);

}  // namespace
}  // namespace app::test

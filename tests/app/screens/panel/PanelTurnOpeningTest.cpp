// The action panels at a turn opening keep the extra options the new turn did not change: in the game's
// own window at both sizes, over several turns of a match played with the pointer (moves picked, options
// toggled), the panels' top rows (the options, the DI wheel and the last move) each opening leaves on
// screen are pixel for pixel those of panels built afresh for that turn.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QPushButton>

#include <string>
#include <vector>

#include "app/ScaledWindowFixture.h"
#include "app/screens/match/UILayer.h"
#include "app/screens/panel/CategoryBox.h"
#include "app/screens/panel/MoveButton.h"
#include "app/screens/panel/PlayerExtra.h"
#include "app/widgets/DataWidget.h"

namespace app::test {
namespace {

constexpr int TURNS = 5;

class PanelTurnOpeningTest : public ScaledWindowFixture {
 protected:
  // One match, the same moves picked each time: both panels' pixels at every turn opening, the panels
  // brought to the turn by the opening itself or, with `rebuilt`, built afresh for it.
  std::vector<QImage> play(bool rebuilt) {
    std::vector<QImage> shots;
    scene()->set_ghost_enabled(false);
    open_match("Robot", "Ninja");
    for (int turn = 0; turn < TURNS; ++turn) {
      if (rebuilt) {
        scene()->ui_layer()->setup_action_buttons();
        for (int side : {1, 2}) panel(side)->activate();
      }
      mouse_->move_to(over_stage());
      frames(2);
      shots.push_back(panels_on_screen());
      if (turn + 1 == TURNS) break;
      for (int side : {1, 2}) {
        if (!choosing(side)) continue;
        pick(side, turn);
        // Every other turn an extra option changes too, which the next opening must set back.
        if (turn % 2 == 1) toggle_an_extra(side);
      }
      // Away from the boxes, and long enough for the opened one to close.
      travel(over_stage());
      for (int side : {2, 1}) {
        if (!choosing(side)) continue;
        QWidget* lock_in = panel(side)->select_button();
        mouse_->click_at(lock_in, centre(lock_in));
        frames(1);
      }
      mouse_->move_to(over_stage());
      EXPECT_TRUE(run_until([&] { return !scene()->game()->is_waiting_on_player(); }))
          << "turn " << turn << " did not end";
      // A turn may be one side's alone.
      EXPECT_TRUE(run_until([&] { return scene()->game()->is_waiting_on_player() && (choosing(1) || choosing(2)); }))
          << "turn " << turn + 1 << " did not open";
      frames(1);
    }
    return shots;
  }

  bool choosing(int side) const { return panel(side)->active() && panel(side)->isVisible(); }

  // A move the panel shows, other each turn; without a data panel, whose values a rebuild would reset.
  void pick(int side, int turn) {
    std::vector<MoveButton*> offered;
    for (MoveButton* b : panel(side)->buttons())
      if (b != panel(side)->hold_button() && !b->isHidden() && !b->has_data() && b->container) offered.push_back(b);
    if (offered.empty()) return;
    MoveButton* move = offered[static_cast<std::size_t>(turn * 7 + side * 3) % offered.size()];
    CategoryBox* box = move->container;
    travel(ViewMouse::on_screen(box, centre(box)));
    for (int i = 0; i < 40 && move->mapTo(view_->canvas(), QPoint(0, 0)).y() < 0; ++i) mouse_->wheel(1);
    travel(ViewMouse::on_screen(move, centre(move)));
    mouse_->click();
    frames(1);
    EXPECT_EQ(panel(side)->current_button(), move) << move->action_name();
  }

  void toggle_an_extra(int side) {
    const PlayerExtra* extra = panel(side)->fighter_extra();
    if (!extra || !extra->isVisible()) return;
    for (const DataWidget* w : extra->widgets()) {
      auto* box = w->findChild<QCheckBox*>();
      if (!box || !box->isVisible() || !box->isEnabled()) continue;
      const bool was = box->isChecked();
      travel(ViewMouse::on_screen(box, centre(box)));
      mouse_->click();
      frames(1);
      EXPECT_NE(box->isChecked(), was) << w->objectName().toStdString();
      return;
    }
  }

  // The window's pixels where the two panels' top rows are drawn.
  QImage panels_on_screen() const {
    QWidget* viewport = view_->viewport();
    const QImage all = viewport->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QRect both;
    for (int side : {1, 2}) {
      const QWidget* p = panel(side)->findChild<QWidget*>("TopRow");
      both |= QRect(viewport->mapFromGlobal(p->mapToGlobal(QPoint(0, 0))),
                    viewport->mapFromGlobal(p->mapToGlobal(QPoint(p->width(), p->height()))));
    }
    return all.copy(both);
  }

  static QPointF centre(const QWidget* w) { return QPointF(w->width() / 2.0, w->height() / 2.0); }
  QPointF over_stage() const { return ViewMouse::on_screen(view_->canvas(), QPointF(320, 60)); }
  void travel(QPointF global) {
    mouse_->move_along(global, 8, [this] { frames(1); });
    wait_frames_ms(CategoryBox::UPDATE_MS + 80);
  }
};

TEST_P(PanelTurnOpeningTest, EachOpeningLeavesThePanelsAsBuiltAfreshForTheTurn) {
  const std::vector<QImage> opened = play(false);
  stop_game();
  ASSERT_NO_FATAL_FAILURE(start_game());
  const std::vector<QImage> rebuilt = play(true);
  ASSERT_EQ(opened.size(), rebuilt.size());
  for (std::size_t turn = 0; turn < opened.size(); ++turn) {
    if (opened[turn] == rebuilt[turn]) continue;
    // Both pictures stay for a look.
    const std::string stem = QDir::tempPath().toStdString() + "/panel_turn_" + std::to_string(turn) + "_" +
                             std::to_string(GetParam().width());
    opened[turn].save(QString::fromStdString(stem + "_opened.png"));
    rebuilt[turn].save(QString::fromStdString(stem + "_rebuilt.png"));
    QRect differs;
    if (opened[turn].size() == rebuilt[turn].size())
      for (int y = 0; y < opened[turn].height(); ++y)
        for (int x = 0; x < opened[turn].width(); ++x)
          if (opened[turn].pixel(x, y) != rebuilt[turn].pixel(x, y)) differs |= QRect(x, y, 1, 1);
    ADD_FAILURE() << "turn " << turn << ": the top rows differ from freshly built ones at (" << differs.x() << ", "
                  << differs.y() << ") " << differs.width() << "x" << differs.height() << " (" << stem << "_*.png)";
  }
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, PanelTurnOpeningTest, ::testing::ValuesIn(WINDOW_SIZES), window_size_name);

}  // namespace
}  // namespace app::test

// The ninja's turn panels through the real turn openings of a local ninja match: the release
// direction goes with the release toggle, is held forward out of a combo and free in one, and the
// aim the player gives in a combo is the direction the fighter releases in; the summon offers only
// the helpers that are not out.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPointF>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "app/core/Global.h"
#include "app/screens/panel/ActionPanel.h"
#include "app/screens/panel/EightWay.h"
#include "app/screens/panel/MoveButton.h"
#include "app/screens/panel/MoveDataPanel.h"
#include "app/screens/panel/PlayerExtra.h"
#include "app/screens/panel/XYPlot.h"
#include "app/shell/MainScene.h"
#include "app/widgets/DataWidget.h"
#include "characters/stickman/Ninja.h"
#include "sim/match/Game.h"
#include "sim/object/StateInterface.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using characters::stickman::Ninja;

constexpr const char* MATCH = R"({"selected_characters": {"1": {"name": "res://characters/stickman/Stickman"},
  "2": {"name": "res://characters/stickman/Stickman"}}, "seed": 3, "stage_width": 1100, "game_length": 900})";

class NinjaTurnPanelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    const fs::path root(dir_.path().toStdString());
    global_ = std::make_unique<Global>(root / "data");
    window_.setFixedSize(1280, 720);
    scene_ = new MainScene(*global_, window_, nullptr, root / "user");
    const fs::path file = root / "match.json";
    std::ofstream(file) << MATCH;
    ASSERT_TRUE(scene_->open_match_file(file));
    window_.show();
    ASSERT_TRUE(turn_open());
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      scene_->physics_frame();
      scene_->render_frame(1.0 / 60.0);
    }
  }
  bool run_until(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      frames(1);
    }
    return done();
  }
  bool turn_open() {
    return run_until([&] { return panel(1)->active() && panel(2)->active() && !panel(1)->isHidden(); }, 3000);
  }
  // Both sides lock in their choice; true once the next turn is open.
  bool next_turn() {
    QTest::mouseClick(panel(2)->select_button(), Qt::LeftButton);
    QTest::mouseClick(panel(1)->select_button(), Qt::LeftButton);
    return run_until([&] { return !panel(1)->active(); }, 60) && turn_open();
  }
  void choose(int side, const char* move) {
    MoveButton* button = panel(side)->button(move);
    ASSERT_NE(button, nullptr) << move;
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(panel(side)->current_button(), button) << move;
  }
  ActionPanel* panel(int side) const { return scene_->action_panel(side); }
  Ninja& ninja(int side) const { return *dynamic_cast<Ninja*>(scene_->game()->get_player(side)); }
  PlayerExtra* extra() const { return panel(1)->fighter_extra(); }
  QCheckBox* release_box() const { return extra()->widget("release")->findChild<QCheckBox*>(); }
  XYPlot* plot() const { return qobject_cast<XYPlot*>(extra()->widget("release_dir")); }
  bool plot_shown() const { return plot() && !plot()->isHidden(); }
  // Aims the plot straight back, away from the opponent; the x the plot then gives.
  std::int64_t aim_back() const {
    const double back = ninja(1).get_opponent_dir() < 0 ? plot()->radius() : -plot()->radius();
    plot()->update_value(QPointF(back, 0.0));
    return plot()->get_data().as_dictionary().get("x").to_int();
  }

  QTemporaryDir dir_;
  std::unique_ptr<Global> global_;
  QWidget window_;
  MainScene* scene_ = nullptr;
};

TEST_F(NinjaTurnPanelsTest, ThePlotGoesWithTheReleaseToggleAndTheMove) {
  ninja(1).momentum_stores = 1;
  ninja(1).supers_available = 1;
  ASSERT_TRUE(next_turn());
  ASSERT_TRUE(release_box() && plot());
  EXPECT_FALSE(release_box()->isHidden()) << "a store offers the release";
  EXPECT_FALSE(plot_shown()) << "the plot waits for the toggle";

  struct Case {
    const char* move;
    bool release_offered;
  };
  const Case cases[] = {{"Jab", true}, {"DashForward", false}, {"Jab", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.move);
    choose(1, c.move);
    EXPECT_EQ(extra()->widget("release")->isEnabled(), c.release_offered);
    release_box()->setChecked(true);
    EXPECT_EQ(plot_shown(), c.release_offered);
    EXPECT_EQ(plot()->isEnabled(), c.release_offered) << "the plot is enabled with the toggle";
    EXPECT_EQ(panel(1)->get_extra().get("release"), engine::Variant(c.release_offered));
    release_box()->setChecked(false);
    EXPECT_FALSE(plot_shown()) << "toggled off, the plot hides";
  }
}

TEST_F(NinjaTurnPanelsTest, ACombosTurnFreesTheAimAndTheReleaseGoesWhereItPoints) {
  Ninja& fighter = ninja(1);
  // Out of a combo the plot is held to the forward half.
  fighter.momentum_stores = 1;
  fighter.supers_available = 2;
  ASSERT_TRUE(next_turn());
  choose(1, "Jab");
  release_box()->setChecked(true);
  ASSERT_TRUE(plot_shown());
  EXPECT_TRUE(plot()->settings().limit_angle);
  const std::int64_t forward = fighter.get_opponent_dir();
  EXPECT_GE(aim_back() * forward, 0) << "straight back is held at the sector's edge";
  release_box()->setChecked(false);

  // A real hit opens the next turn in a combo.
  const std::int64_t x = fighter.get_pos().x;
  ninja(2).set_pos(x + 30 * forward, std::int64_t{0});
  choose(1, "Jab");
  ASSERT_TRUE(next_turn());
  ASSERT_TRUE(run_until([&] { return fighter.combo_count > 0 && panel(1)->active(); }, 600))
      << "the jab hits";
  ASSERT_GT(fighter.momentum_stores, 0);
  choose(1, "Jab");
  release_box()->setChecked(true);
  ASSERT_TRUE(plot_shown());
  EXPECT_FALSE(plot()->settings().limit_angle) << "in a combo any direction";
  const std::int64_t aimed = aim_back();
  EXPECT_EQ(aimed, -100 * forward);
  EXPECT_EQ(panel(1)->get_extra().get("release_dir").as_dictionary().get("x").to_int(), aimed);

  // The aim the panel sent is the direction the fighter takes.
  const std::int64_t bars = fighter.supers_available;
  QTest::mouseClick(panel(2)->select_button(), Qt::LeftButton);
  QTest::mouseClick(panel(1)->select_button(), Qt::LeftButton);
  ASSERT_TRUE(run_until([&] { return fighter.released_this_turn; }, 120));
  EXPECT_EQ(fighter.supers_available, bars - 1);
  // The push lands once the release's freeze is over.
  EXPECT_TRUE(run_until([&] { return fighter.get_vel().x.raw() * forward < 0; }, 10)) << "released backward";
}

TEST_F(NinjaTurnPanelsTest, TheSummonOffersOnlyTheHelpersThatAreNotOut) {
  const auto selector = [&] {
    MoveButton* summon = panel(1)->button("Summon");
    EXPECT_NE(summon, nullptr);
    MoveDataPanel* data = summon ? summon->ensure_data_node() : nullptr;
    return data ? qobject_cast<EightWay*>(data->widget("Direction")) : nullptr;
  };
  ASSERT_TRUE(next_turn());
  choose(1, "Summon");
  EightWay* dir = selector();
  ASSERT_NE(dir, nullptr);
  for (const char* name : {"E", "NE", "SE", "S"}) EXPECT_TRUE(dir->flag(name)) << name;
  dir->set_dir("E", true);
  ASSERT_TRUE(next_turn());
  ASSERT_FALSE(ninja(1).can_summon_kunai) << "the thrower is out";
  // Held through the turns that open while the summon plays out.
  for (int turn = 0; turn < 4 && ninja(1).current_state()->state_name == "Summon"; ++turn)
    ASSERT_TRUE(next_turn());
  ASSERT_NE(ninja(1).current_state()->state_name, "Summon");
  ASSERT_FALSE(ninja(1).can_summon_kunai) << "the thrower is still out";

  // The thrower is out: only the slide kicker is offered, and the choice moves to it.
  choose(1, "Summon");
  dir = selector();
  ASSERT_NE(dir, nullptr);
  for (const char* name : {"E", "NE", "SE"}) EXPECT_FALSE(dir->flag(name)) << name;
  EXPECT_TRUE(dir->flag("S"));
  EXPECT_EQ(dir->get_dir_name(), "S");
  QTest::mouseClick(panel(2)->select_button(), Qt::LeftButton);
  QTest::mouseClick(panel(1)->select_button(), Qt::LeftButton);
  EXPECT_TRUE(run_until([&] { return !ninja(1).can_summon_kick; }, 60))
      << "the panel's choice summoned the kicker";
}

}  // namespace
}  // namespace app

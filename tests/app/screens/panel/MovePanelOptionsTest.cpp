// The move panels on a real match: a move's slider is the settings slider (a drag announces once it
// ends, or as it goes with quick cast; a right click puts it back), the block times itself to the
// opponent's chosen move, guard-breaking moves carry their mark, an icon that turns with the fighter
// faces the opponent, and the cowboy's armed shift or drift offers the moves of the air type it gives.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <algorithm>
#include <string>
#include <vector>

#include "app/PanelMatchFixture.h"
#include "app/PointerInput.h"
#include "app/screens/panel/ActionPanel.h"
#include "app/screens/panel/CountOption.h"
#include "app/screens/panel/MoveButton.h"
#include "app/screens/panel/MoveDataPanel.h"
#include "app/screens/panel/PlayerExtra.h"
#include "app/widgets/HorizSlider.h"
#include "characters/swordandgun/Cowboy.h"
#include "sim/fighter/Fighter.h"
#include "sim/match/Game.h"
#include "sim/states/CharacterState.h"

namespace app {
namespace {

sim::CharacterState* move_of(sim::Fighter& fighter, const char* name) {
  return dynamic_cast<sim::CharacterState*>(fighter.get_state(name));
}

// The distance of every preview of the dash a panel sends from now on.
class DashPreviews {
 public:
  explicit DashPreviews(ActionPanel* panel) {
    connection_ = QObject::connect(
        panel, &ActionPanel::action_clicked,
        [this](const std::string& action, const engine::Variant& data, const engine::Variant&) {
          if (action == "DashForward") sent_.push_back(data.as_dictionary().get("x").to_int());
        });
  }
  ~DashPreviews() { QObject::disconnect(connection_); }
  const std::vector<std::int64_t>& sent() const { return sent_; }

 private:
  QMetaObject::Connection connection_;
  std::vector<std::int64_t> sent_;
};

class MoveSliderTest : public test::PanelMatchFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(open_match("res://characters/BaseChar", "", QSize(640, 360)));
    MoveButton* dash = panel(1)->button("DashForward");
    ASSERT_NE(dash, nullptr);
    dash->click();
    frames(3);
    ASSERT_EQ(panel(1)->current_button(), dash);
    slider_ = qobject_cast<HorizSlider*>(dash->data_node()->widget("Distance"));
    ASSERT_NE(slider_, nullptr) << "the dash's distance is not the settings slider";
    ASSERT_TRUE(slider_->isVisible());
  }
  // A point of the bar, by its fraction of the width.
  QPointF on_bar(double fraction) const {
    const QSlider* bar = slider_->direction();
    return QPointF(bar->width() * fraction, bar->height() / 2.0);
  }

  HorizSlider* slider_ = nullptr;
  test::Mouse mouse_;
};

TEST_F(MoveSliderTest, ADragIsAnnouncedWhenItEndsOrAsItGoesWithQuickCast) {
  struct Case {
    bool quick_cast;
    bool announced_during_drag;
  };
  for (const Case c : {Case{false, false}, Case{true, true}}) {
    SCOPED_TRACE(c.quick_cast);
    global_->quick_cast_hslider = c.quick_cast;
    DashPreviews previews(panel(1));
    const QSlider* bar = slider_->direction();
    mouse_.press(bar, on_bar(0.0));
    for (double f : {0.2, 0.4, 0.5}) {
      mouse_.move(bar, on_bar(f));
      frames(1);
    }
    EXPECT_EQ(!previews.sent().empty(), c.announced_during_drag);
    mouse_.release(bar, on_bar(0.5));
    frames(2);
    const std::vector<std::int64_t> sent = previews.sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_NEAR(static_cast<double>(sent.back()), 50.0, 2.0);
    // Without quick cast the whole drag is one preview.
    if (!c.quick_cast) {
      EXPECT_EQ(sent.size(), 1u);
    }
    // The slider's value is what the lock-in carries.
    EXPECT_EQ(panel(1)->current_button()->get_data().as_dictionary().get("x").to_int(), slider_->get_value());
    // Back to the default for the next case, announced once.
    DashPreviews reset(panel(1));
    mouse_.press(bar, on_bar(0.3), Qt::RightButton);
    mouse_.release(bar, on_bar(0.3), Qt::RightButton);
    frames(3);
    EXPECT_EQ(slider_->get_value(), 100);
    EXPECT_EQ(reset.sent(), std::vector<std::int64_t>{100});
  }
}

TEST_F(MoveSliderTest, ARightClickBesideTheBarChangesNothing) {
  const int before = slider_->get_value();
  mouse_.press(slider_->direction(), on_bar(0.5));
  mouse_.release(slider_->direction(), on_bar(0.5));
  frames(2);
  ASSERT_NE(slider_->get_value(), before);
  const int dragged = slider_->get_value();
  DashPreviews previews(panel(1));
  mouse_.press(panel(1)->select_button(), QPointF(2, 2), Qt::RightButton);
  mouse_.release(panel(1)->select_button(), QPointF(2, 2), Qt::RightButton);
  frames(3);
  EXPECT_EQ(slider_->get_value(), dragged);
  EXPECT_TRUE(previews.sent().empty());
}

// The cowboy's block, against the cowboy's moves.
class BlockPanelTest : public test::PanelMatchFixture {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(open_match("Cowboy", "", QSize(640, 360))); }
  // P2 picks `theirs` (none: nothing but Hold), then P1 picks `block`; gives P1's block panel.
  MoveDataPanel* block_against(const char* theirs, const char* block = "ParryHigh") {
    if (theirs) {
      MoveButton* move = panel(2)->button(theirs);
      EXPECT_NE(move, nullptr) << theirs;
      if (move) panel(2)->select(move);
    }
    MoveButton* parry = panel(1)->button(block);
    EXPECT_NE(parry, nullptr);
    if (!parry) return nullptr;
    panel(1)->select(parry);
    return parry->data_node();
  }
  static engine::Dictionary part(const MoveDataPanel& data, const char* name) {
    return data.get_data().as_dictionary().get(name).as_dictionary();
  }
  static std::int64_t timing(const MoveDataPanel& data) {
    return part(data, MoveDataPanel::PARRY_TIMING).get("count").to_int();
  }
  static bool low(const MoveDataPanel& data) {
    return part(data, MoveDataPanel::PARRY_HEIGHT).get("y").to_int() == 1;
  }
};

TEST_F(BlockPanelTest, TheBlockIsTimedToTheFirstHitOfTheOpponentsMoveAtItsHeight) {
  auto& opponent = fighter<characters::swordandgun::Cowboy>(2);
  struct Case {
    const char* theirs;
    bool low;
  };
  // The low slash strikes low; the vertical slash high.
  for (const Case c : {Case{"LowSlash", true}, Case{"VSlash", false}, Case{"LowSlash", true}}) {
    SCOPED_TRACE(c.theirs);
    const sim::CharacterState* move = move_of(opponent, c.theirs);
    ASSERT_NE(move, nullptr);
    ASSERT_GT(move->earliest_hitbox, 0);
    MoveDataPanel* data = block_against(c.theirs);
    ASSERT_NE(data, nullptr);
    frames(3);
    auto* count = qobject_cast<CountOption*>(data->widget(MoveDataPanel::PARRY_TIMING));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(timing(*data), std::clamp<std::int64_t>(move->earliest_hitbox, 1, count->max_value));
    EXPECT_EQ(low(*data), c.low);
    EXPECT_FALSE(data->cant_parry_notice()->isVisible());
  }
}

TEST_F(BlockPanelTest, AFirstHitPastTheTimingsEndIsTimedAtItsEnd) {
  sim::CharacterState* slash = move_of(fighter<characters::swordandgun::Cowboy>(2), "LowSlash");
  ASSERT_NE(slash, nullptr);
  slash->earliest_hitbox = 30;
  MoveDataPanel* data = block_against("LowSlash");
  ASSERT_NE(data, nullptr);
  const auto* count = qobject_cast<CountOption*>(data->widget(MoveDataPanel::PARRY_TIMING));
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(timing(*data), count->max_value);
}

TEST_F(BlockPanelTest, InAComboTheBlockTakesTheNextFramesHighUnlessTheOpponentChose) {
  auto& me = fighter<characters::swordandgun::Cowboy>(1);
  me.combo_count = 2;
  // A low guard chosen before is put back high.
  MoveDataPanel* data = block_against(nullptr);
  ASSERT_NE(data, nullptr);
  data->findChild<QPushButton*>("Low")->click();
  ASSERT_TRUE(low(*data));
  panel(1)->select(panel(1)->hold_button());
  data = block_against(nullptr);
  EXPECT_EQ(timing(*data), 2);
  EXPECT_FALSE(low(*data));
  // The opponent's chosen move still decides.
  data = block_against("LowSlash");
  EXPECT_EQ(timing(*data), move_of(fighter<characters::swordandgun::Cowboy>(2), "LowSlash")->earliest_hitbox);
  EXPECT_TRUE(low(*data));
}

TEST_F(BlockPanelTest, AReblockShowsThatItCannotParryAndStillGivesBothValues) {
  MoveDataPanel* data = block_against("LowSlash", "ParryAfterWhiff");
  ASSERT_NE(data, nullptr);
  frames(2);
  QLabel* notice = data->cant_parry_notice();
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->objectName(), "CantParry");
  EXPECT_TRUE(notice->isVisibleTo(data));
  EXPECT_FALSE(data->widget(MoveDataPanel::PARRY_TIMING)->isVisibleTo(data));
  const engine::Dictionary value = data->get_data().as_dictionary();
  EXPECT_TRUE(value.has(MoveDataPanel::PARRY_TIMING));
  EXPECT_TRUE(value.has(MoveDataPanel::PARRY_HEIGHT));
  // The ordinary block shows its timing and no notice.
  MoveDataPanel* block = block_against("LowSlash");
  EXPECT_TRUE(block->widget(MoveDataPanel::PARRY_TIMING)->isVisibleTo(block));
  EXPECT_FALSE(block->cant_parry_notice()->isVisibleTo(block));
}

// Flags of the moves set before the panel is built again, as a fighter's scene would give them.
class MoveMarksTest : public test::PanelMatchFixture {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(open_match("Cowboy", "", QSize(640, 360))); }
  void rebuild() {
    panel(1)->init(scene_->game());
    panel(1)->activate();
    frames(2);
  }
};

TEST_F(MoveMarksTest, AGuardBreakingMoveCarriesItsMarkAndOthersDoNot) {
  auto& me = fighter<characters::swordandgun::Cowboy>(1);
  move_of(me, "LowSlash")->is_guard_break = true;
  rebuild();
  for (const auto& [name, marked] : {std::pair{"LowSlash", true}, std::pair{"VSlash", false}}) {
    SCOPED_TRACE(name);
    MoveButton* b = panel(1)->button(name);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->is_guard_break, marked);
    // The mark is drawn red in the lower left corner.
    const QImage image = b->grab().toImage();
    const QColor corner = image.pixelColor(3, image.height() - 4);
    EXPECT_EQ(corner.red() > 200 && corner.green() < 100, marked) << corner.name().toStdString();
  }
}

TEST_F(MoveMarksTest, AnIconThatTurnsWithTheFighterFacesTheOpponentEachTimeItShows) {
  auto& me = fighter<characters::swordandgun::Cowboy>(1);
  auto& opponent = fighter<characters::swordandgun::Cowboy>(2);
  move_of(me, "LowSlash")->flip_with_facing = true;
  rebuild();
  MoveButton* slash = panel(1)->button("LowSlash");
  MoveButton* fixed = panel(1)->button("VSlash");
  ASSERT_TRUE(slash && fixed);
  ASSERT_GT(opponent.get_pos().x, me.get_pos().x);
  EXPECT_FALSE(slash->icon_mirrored());
  // The opponent goes round to the left; the icon turns when the button shows again.
  opponent.set_pos(me.get_pos().x - 100, opponent.get_pos().y);
  opponent.update_data();
  slash->hide();
  slash->show();
  EXPECT_TRUE(slash->icon_mirrored());
  fixed->hide();
  fixed->show();
  EXPECT_FALSE(fixed->icon_mirrored());
  // Side 2's own icons are mirrored as ever.
  EXPECT_TRUE(panel(2)->button("VSlash")->icon_mirrored());
}

// The cowboy with an after-image placed above him by his foresight, and two bars of meter.
class CowboyAirTypeTest : public test::PanelMatchFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(open_match("Cowboy", ", \"starting_meter\": 2", QSize(640, 360)));
  }
  characters::swordandgun::Cowboy& cowboy() { return fighter<characters::swordandgun::Cowboy>(1); }
  bool offered(const char* move) const {
    const MoveButton* b = panel(1)->button(move);
    return b && !b->isHidden();
  }
  QCheckBox* toggle(const char* name) const {
    DataWidget* w = extra(1)->widget(name);
    return w ? w->findChild<QCheckBox*>() : nullptr;
  }
  void next_turn() {
    frames(2);
    ASSERT_TRUE(run_until([&] { return panel(1)->active() && !panel(1)->isHidden(); }));
    frames(2);
  }
  // Places the image by a foresight aimed straight up and holds until the cowboy is free again.
  void raise_image() {
    ASSERT_TRUE(panel(1)->on_action_submitted("Foresight", engine::Dictionary{{"x", 0}, {"y", -100}}));
    ASSERT_TRUE(panel(2)->on_action_submitted("Continue"));
    ASSERT_NO_FATAL_FAILURE(next_turn());
    for (int turn = 0; turn < 10 && cowboy().busy_interrupt; ++turn) {
      ASSERT_TRUE(panel(1)->on_action_submitted("Continue"));
      ASSERT_TRUE(panel(2)->on_action_submitted("Continue"));
      ASSERT_NO_FATAL_FAILURE(next_turn());
    }
    ASSERT_FALSE(cowboy().busy_interrupt);
    ASSERT_NE(cowboy().after_image(), nullptr);
  }
};

// A shift to the raised image, or a drift off the ground: either way the cowboy will be in the air.
TEST_P(CowboyAirTypeTest, AnArmedOptionThatLiftsTheCowboyOffersTheAerialMoves) {
  ASSERT_NO_FATAL_FAILURE(raise_image());
  ASSERT_LT(cowboy().after_image()->get_pos().y, 0);
  ASSERT_TRUE(cowboy().is_grounded());
  EXPECT_TRUE(offered("LowSlash"));
  EXPECT_FALSE(offered("AirStab"));
  QCheckBox* option = toggle(GetParam());
  ASSERT_TRUE(option && option->isVisibleTo(panel(1)) && option->isEnabled());
  option->click();
  frames(2);
  const engine::Dictionary extra = panel(1)->get_extra();
  EXPECT_EQ(extra.get("input_aerial"), engine::Variant(true));
  EXPECT_EQ(extra.get("input_grounded"), engine::Variant(false));
  EXPECT_FALSE(offered("LowSlash"));
  EXPECT_TRUE(offered("AirStab"));
  // An aerial move picked so is taken, and the grounded ones come back with the option released.
  panel(1)->button("AirStab")->click();
  frames(2);
  EXPECT_EQ(panel(1)->current_button(), panel(1)->button("AirStab"));
  option->click();
  frames(2);
  EXPECT_EQ(panel(1)->get_extra().get("input_aerial"), engine::Variant(false));
  EXPECT_TRUE(offered("LowSlash"));
  EXPECT_FALSE(offered("AirStab"));
  // The selected move is gone: Hold stands.
  EXPECT_EQ(panel(1)->current_button(), panel(1)->hold_button());
}

INSTANTIATE_TEST_SUITE_P(ShiftAndDrift, CowboyAirTypeTest, ::testing::Values("shift", "drift"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(MoveSliderTest, OfflineNoPanelIsTintedOrSaysYou) {
  for (int side : {1, 2}) {
    EXPECT_EQ(panel(side)->tint(), QColor(Qt::white));
    EXPECT_FALSE(panel(side)->you_label()->isVisible());
  }
}

}  // namespace
}  // namespace app

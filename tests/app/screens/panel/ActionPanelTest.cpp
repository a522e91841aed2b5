// The action panel on a real match of the base fighter: the rows of both sides, the moves it offers
// (the fighter's own rule), Hold's record, one submission per lock-in however often it is asked, one
// preview per frame carrying the final choice, and no record the fighter would refuse.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/core/Global.h"
#include "app/core/Hotkeys.h"
#include "app/screens/panel/ActionPanel.h"
#include "app/screens/panel/CategoryBox.h"
#include "app/screens/panel/MoveButton.h"
#include "app/screens/panel/MoveDataPanel.h"
#include "app/screens/panel/XYPlot.h"
#include "app/view/MatchFixture.h"
#include "sim/fighter/FighterActionCheck.h"
#include "sim/fighter/OfferedMoves.h"
#include "sim/states/CharacterState.h"

namespace app {
namespace {

// Runs two linked panels against one match world and records what each of them emits. The fixture
// brings the world to a turn, builds a panel per side and routes previews and submissions into
// separate lists per side. A test usually calls open(), acts through buttons or panel methods,
// then steps frames by hand, because a click or lock-in request only shows its result once frame()
// has run. The panels' frames do not advance the match; the one test that needs a second turn
// moves the world itself. The last test needs no panel and checks how move values are brought into
// range.
struct Preview {
  std::string action;
  engine::Variant data;
  engine::Variant extra;
};

class ActionPanelTest : public ::testing::Test {
 protected:
  // Tests may open both panels, so the setup insists that both sides are to act; a failed ASSERT
  // here keeps the test body from running.
  void SetUp() override {
    world_.run_to_turn();
    ASSERT_TRUE(world_.game().p1_turn && world_.game().p2_turn);
    for (int side = 1; side <= 2; ++side) {
      auto panel = std::make_unique<ActionPanel>(side);
      panel->resize(320, 150);
      panel->init(&world_.game());
      panels_.push_back(std::move(panel));
    }
    // The link can only be made once both panels exist. It goes both ways because each side's
    // prediction is read from the boxes of the other panel.
    panels_[0]->set_opponent(panels_[1].get());
    panels_[1]->set_opponent(panels_[0].get());
    for (int side = 0; side < 2; ++side) {
      QObject::connect(
          panels_[side].get(), &ActionPanel::action_clicked,
          [this, side](const std::string& a, const engine::Variant& d, const engine::Variant& e) {
            // The captured side is 0 or 1, the index of the record lists, while the panels
            // themselves are numbered 1 and 2.
            previews_[side].push_back({a, d, e});
          });
      QObject::connect(
          panels_[side].get(), &ActionPanel::action_selected,
          [this, side](const std::string& a, const engine::Variant& d, const engine::Variant& e) {
            submitted_[side].push_back({a, d, e});
          });
    }
  }
  // Takes the panel's own number, so panel(2) is panels_[1] and its records are in previews_[1]
  // and submitted_[1].
  ActionPanel& panel(int side) { return *panels_[side - 1]; }
  // Opens the turn on both sides and lets three frames pass, so that previews caused by the
  // opening itself are dropped and a test counts from zero. submitted_ is kept: a test that opens
  // a second turn still holds the records of the first.
  void open() {
    for (auto& p : panels_) p->activate();
    panel_frames(3);
    previews_[0].clear();
    previews_[1].clear();
  }
  // Steps side 1 before side 2 in each frame, without touching the world's tick.
  void panel_frames(int n) {
    for (int i = 0; i < n; ++i)
      for (auto& p : panels_) p->frame();
  }
  // Collects moves by each button's own hidden flag. isHidden() is used because isVisible() would
  // also turn false when a parent is not shown. Hold is left out, as it is not one of the
  // fighter's offered moves.
  std::set<std::string> shown_moves(int side) {
    std::set<std::string> shown;
    for (MoveButton* b : panel(side).buttons())
      if (!b->is_hold() && !b->isHidden()) shown.insert(b->action_name());
    return shown;
  }

  // Declared before the panels so that it is destroyed after them; they were initialised with a
  // pointer to its game.
  test::MatchWorld world_;
  std::vector<std::unique_ptr<ActionPanel>> panels_;
  std::vector<Preview> previews_[2];
  std::vector<Preview> submitted_[2];
};

// The row is read as object names from left to right. Side 2 must give side 1's list backwards,
// from TurnButtons to Defense.
TEST_F(ActionPanelTest, RowsAreMirrorImages) {
  const auto names = [](const ActionPanel& p) {
    std::vector<std::string> out;
    for (QWidget* w : p.row()) out.push_back(w->objectName().toStdString());
    return out;
  };
  const std::vector<std::string> side1 = {"Defense", "Super", "Special", "Attack", "Movement", "TurnButtons"};
  EXPECT_EQ(names(panel(1)), side1);
  EXPECT_EQ(names(panel(2)), std::vector<std::string>(side1.rbegin(), side1.rend()));
}

TEST_F(ActionPanelTest, OffersExactlyTheFightersOfferedMoves) {
  open();
  for (int side = 1; side <= 2; ++side) {
    const std::vector<std::string> offered = sim::offered_moves(*panel(side).fighter());
    // Without this guard, an empty offer and a panel showing nothing would compare equal and the
    // test would prove nothing.
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(shown_moves(side), std::set<std::string>(offered.begin(), offered.end()));
    EXPECT_EQ(panel(side).current_button(), panel(side).hold_button());
    // A box without a shown button must not leave an empty frame in the row, and one with a button
    // must not be hidden.
    for (CategoryBox* box : {panel(side).box("Movement"), panel(side).box("Defense")})
      EXPECT_EQ(box->isHidden(), !box->any_buttons_visible());
  }
}

TEST_F(ActionPanelTest, ABusyFighterSeesOnlyItsStatesBusyCategories) {
  sim::Fighter& fighter = *panel(1).fighter();
  // Set before open(), since the activation decides which buttons are shown.
  fighter.busy_interrupt = true;
  open();
  const auto* state = dynamic_cast<const sim::CharacterState*>(fighter.current_state());
  ASSERT_NE(state, nullptr);
  const std::vector<std::string> busy = state->get_busy_interrupt_into();
  const std::set<std::string> shown = shown_moves(1);
  // The loop below would pass without checking anything if no move were shown.
  ASSERT_FALSE(shown.empty());
  for (const std::string& move : shown) {
    const auto* move_state = dynamic_cast<const sim::CharacterState*>(fighter.get_state(move));
    const std::vector<std::string> from = move_state->get_interrupt_from();
    // One shared category is enough: a move is allowed when any entry of its interrupt_from also
    // appears in the current state's busy list.
    EXPECT_TRUE(std::any_of(from.begin(), from.end(), [&](const std::string& c) {
      return std::find(busy.begin(), busy.end(), c) != busy.end();
    })) << move;
  }
  // The grounded moves of Wait are gone with their boxes; Hold stays.
  EXPECT_EQ(shown.count("Jump"), 0u);
  EXPECT_TRUE(panel(1).box("Movement")->isHidden());
  EXPECT_TRUE(panel(1).box("Defense")->isHidden());
  EXPECT_FALSE(panel(1).hold_button()->isHidden());
  EXPECT_EQ(panel(1).current_button(), panel(1).hold_button());
}

// Buttons are counted over the whole panel, so a second button for the same move in another box
// would make the count 2. The turn need not be open, because the buttons exist after init().
TEST_F(ActionPanelTest, AMoveUnderSeveralCategoriesGetsOneButtonInItsOwnBox) {
  struct Case {
    const char* move;
    const char* box;
  };
  for (const Case& c : {Case{"Roll", "Movement"}, Case{"Forfeit", "Special"}}) {
    const auto& buttons = panel(1).buttons();
    EXPECT_EQ(std::count_if(buttons.begin(), buttons.end(),
                            [&](MoveButton* b) { return b->action_name() == c.move; }),
              1)
        << c.move;
    EXPECT_EQ(panel(1).button(c.move)->container, panel(1).box(c.box)) << c.move;
  }
  // Hold stands with the turn buttons, not in the Movement box.
  EXPECT_FALSE(panel(1).box("Movement")->owns(panel(1).hold_button()));
}

TEST_F(ActionPanelTest, HoldSubmitsContinueWithTheFourCommonExtraKeysInOrder) {
  open();
  panel(1).request_lock_in();
  // A lock-in is not submitted at the request but some frames later; four frames are enough when
  // no preview comes in between.
  panel_frames(4);
  ASSERT_EQ(submitted_[0].size(), 1u);
  const Preview& record = submitted_[0][0];
  EXPECT_EQ(record.action, "Continue");
  EXPECT_TRUE(record.data.is_nil());
  ASSERT_TRUE(record.extra.is_dictionary());
  std::vector<std::string> keys;
  for (const engine::Variant& k : record.extra.as_dictionary().keys()) keys.push_back(k.as_string());
  // Compared as a vector, so the order in which the keys were inserted counts as well as their
  // names.
  EXPECT_EQ(keys, (std::vector<std::string>{"DI", "reverse", "feint", "prediction"}));
  // -1 stands for no guess; a chosen category gives a positive number.
  EXPECT_EQ(record.extra.as_dictionary().get("prediction"), engine::Variant(std::int64_t{-1}));
  EXPECT_TRUE(panel(1).locked_in());
  EXPECT_FALSE(panel(1).active());
}

// Three ways to lock in, the direct call, the button and the timeout, meet before any frame has
// run and must merge into one pending request.
TEST_F(ActionPanelTest, LockInRequestsInOneFrameGiveOneSubmission) {
  open();
  panel(1).request_lock_in();
  panel(1).select_button()->click();
  panel(1).timeout();
  panel_frames(6);
  panel(1).request_lock_in();  // after the lock-in: ignored
  panel_frames(6);
  EXPECT_EQ(submitted_[0].size(), 1u);
}

TEST_F(ActionPanelTest, LockInWaitsForTheFrameAfterAPreview) {
  open();
  panel(1).request_lock_in();
  // The whole wait is used up first, so the preview asked for next falls on the very edge of the
  // submission and has to push it back.
  panel_frames(ActionPanel::LOCK_IN_WAIT_FRAMES);
  panel(1).send_ui_action();
  panel_frames(1);  // the preview goes out
  EXPECT_TRUE(submitted_[0].empty());
  panel_frames(2);
  EXPECT_EQ(submitted_[0].size(), 1u);
}

TEST_F(ActionPanelTest, ChangesInOneFrameGiveOnePreviewWithTheFinalState) {
  open();
  ActionPanel& p = panel(1);
  MoveButton* jump = p.button("Jump");
  ASSERT_TRUE(jump && !jump->isHidden());
  jump->click();
  // The cast is unchecked and relies on the move's data node holding an XYPlot under this name.
  auto* arc = static_cast<XYPlot*>(jump->data_node()->widget("JumpArc"));
  ASSERT_NE(arc, nullptr);
  // The plot takes a position scaled by its radius. (0.5, -0.5) points right and up, as negative y
  // is upward, and its length of about 0.71 radii stays inside the circle.
  arc->update_value(QPointF(0.5, -0.5) * arc->radius());
  // Emitted by hand so that the panel hears of the change without a mouse drag.
  Q_EMIT arc->data_changed();
  p.reverse_button()->click();
  // Picking the move, moving the arc and toggling reverse have only marked the choice as changed;
  // the next frame sends it once.
  EXPECT_TRUE(previews_[0].empty());
  panel_frames(1);
  ASSERT_EQ(previews_[0].size(), 1u);
  const Preview& preview = previews_[0][0];
  EXPECT_EQ(preview.action, "Jump");
  EXPECT_EQ(preview.data.as_dictionary().get("x").to_int(),
            -arc->get_data().as_dictionary().get("x").to_int() * -1);
  EXPECT_LT(preview.data.as_dictionary().get("y").to_int(), 0);
  EXPECT_EQ(preview.extra.as_dictionary().get("reverse"), engine::Variant(true));
  panel_frames(3);
  // Frames without a new change send nothing more.
  EXPECT_EQ(previews_[0].size(), 1u);
}

TEST_F(ActionPanelTest, NeverSubmitsARecordTheFighterWouldRefuse) {
  open();
  ActionPanel& p = panel(1);
  // A drag below a plot that only accepts upward arcs is brought back into the declared ranges.
  MoveButton* jump = p.button("Jump");
  jump->click();
  auto* arc = static_cast<XYPlot*>(jump->data_node()->widget("JumpArc"));
  arc->update_value(QPointF(0.0, 0.8) * arc->radius());
  const engine::Variant data = jump->get_data();
  // An empty reason means accepted. The value goes through the fighter's own check with the
  // panel's current extra, just as a submitted record would need to.
  EXPECT_EQ(
      sim::check_action(*p.fighter(), "Jump", data, p.get_extra(), sim::ActionSource::ActionPanel).reason,
      "");
  // A record the check refuses is not handed over: the reason is kept and the turn stays open.
  EXPECT_FALSE(p.on_action_submitted("NoSuchMove"));
  EXPECT_FALSE(p.last_refusal().empty());
  EXPECT_TRUE(p.active());
  EXPECT_TRUE(submitted_[0].empty());
  p.request_lock_in();
  panel_frames(4);
  ASSERT_EQ(submitted_[0].size(), 1u);
  EXPECT_EQ(submitted_[0][0].action, "Continue");  // the refusal put the choice back on Hold
}

TEST_F(ActionPanelTest, TheTurnOpensOnHoldWithTheTurnOptionsSet) {
  open();
  ActionPanel& p = panel(1);
  EXPECT_TRUE(p.active());
  EXPECT_FALSE(p.isHidden());
  EXPECT_EQ(p.current_button(), p.hold_button());
  // Hold is not reversible and cannot feint; without a combo the wheel reads plain "DI".
  EXPECT_FALSE(p.reverse_button()->isEnabled());
  EXPECT_FALSE(p.feint_button()->isEnabled());
  EXPECT_EQ(p.di()->label(), "DI");
  EXPECT_FALSE(p.di()->last_di_pos().has_value());
  // Nothing to take back at the first tick.
  EXPECT_EQ(p.undo_button()->isEnabled(), world_.game().current_tick != 0);
  // Undo through the method is refused at the first tick too, not only by the disabled button.
  if (world_.game().current_tick == 0) {
    EXPECT_FALSE(p.try_undo());
  }
  // A second opening in the same turn changes nothing.
  p.button("Jump")->click();
  // If this call opened the turn anew, the choice would fall back from Jump to Hold.
  p.activate();
  EXPECT_EQ(p.current_button(), p.button("Jump"));
}

TEST_F(ActionPanelTest, TheSuperJumpAimsAtTheOpponentOutsideCombos) {
  open();
  MoveButton* jump = panel(1).button("SuperJump");
  ASSERT_TRUE(jump && !jump->isHidden());
  jump->click();
  // The aim depends on the combo count, so the test first makes sure that it is zero. The move's
  // data is then the plain string "homing" instead of an x/y dictionary, and the arc plot has
  // nothing to ask for.
  ASSERT_EQ(panel(1).fighter()->visible_combo_count, 0);
  EXPECT_EQ(jump->get_data(), engine::Variant("homing"));
  EXPECT_TRUE(jump->data_node()->widget("JumpArc")->isHidden());
  panel(1).request_lock_in();
  panel_frames(4);
  ASSERT_EQ(submitted_[0].size(), 1u);
  EXPECT_EQ(submitted_[0][0].data, engine::Variant("homing"));
}

TEST_F(ActionPanelTest, TouchLayoutMirrorsTheTurnButtonsOnABar) {
  open();
  for (auto& p : panels_) p->adjust_ui(true);
  const auto names = [](const ActionPanel& p) {
    std::vector<std::string> out;
    for (QAbstractButton* b : p.mobile_turn_buttons()) out.push_back(b->objectName().toStdString());
    return out;
  };
  const std::vector<std::string> side1 = {"AutoButtonCopy",  "UndoButtonCopy",     "ReverseButtonCopy",
                                          "FeintButtonCopy", "ContinueButtonCopy", "SelectButtonCopy"};
  EXPECT_EQ(names(panel(1)), side1);
  EXPECT_EQ(names(panel(2)), std::vector<std::string>(side1.rbegin(), side1.rend()));
  EXPECT_TRUE(panel(1).findChild<QWidget*>("TurnButtons")->isHidden());
  // The focused box is the first shown of the fixed order; picking a move focuses its box.
  EXPECT_EQ(panel(1).focused_container(), panel(1).box("Movement"));
  panel(1).button("BlockHigh")->click();
  EXPECT_EQ(panel(1).focused_container(), panel(1).box("Defense"));
  // The focused box is widened to 166 while the others shrink to 35, all at the same height of 86.
  // Leaving the touch layout restores 52 by 67.
  EXPECT_EQ(panel(1).box("Defense")->minimumSize(), QSize(166, 86));
  EXPECT_EQ(panel(1).box("Movement")->minimumSize(), QSize(35, 86));
  // A disabled source keeps its copy disabled; a toggle of a copy relays to its source.
  panel_frames(1);
  // The copies take over the enabled state of their sources during frame(), so a frame has to run
  // after the change before the copy is read.
  panel(1).select_button()->setEnabled(false);
  panel_frames(1);
  QAbstractButton* select_copy = panel(1).mobile_turn_buttons().back();
  EXPECT_FALSE(select_copy->isEnabled());
  previews_[0].clear();
  // Index 2 is Reverse in side 1's order; on side 2's mirrored bar the same index is another
  // button.
  QAbstractButton* reverse_copy = panel(1).mobile_turn_buttons()[2];
  ASSERT_TRUE(reverse_copy->isEnabled());
  reverse_copy->click();
  EXPECT_TRUE(panel(1).reverse_button()->isChecked());
  panel_frames(1);
  ASSERT_EQ(previews_[0].size(), 1u);
  EXPECT_EQ(previews_[0][0].extra.as_dictionary().get("reverse"), engine::Variant(true));
  // Back on the desktop the bar is hidden and the turn buttons return.
  panel(1).adjust_ui(false);
  EXPECT_TRUE(panel(1).mobile_turn_bar()->isHidden());
  EXPECT_FALSE(panel(1).findChild<QWidget*>("TurnButtons")->isHidden());
  EXPECT_EQ(panel(1).box("Defense")->minimumSize(), QSize(52, 67));
}

TEST_F(ActionPanelTest, TheLastMoveDisplayShowsTheSidesLastRecordedMove) {
  open();
  const auto last_move = [this](int side) {
    return panel(side).findChild<QLabel*>("LastMoveLabel")->text().toStdString();
  };
  // No record yet: the fighter's current move.
  EXPECT_EQ(last_move(1), "Wait");
  panel(1).button("Jump")->click();
  panel(1).request_lock_in();
  // Both sides lock in, so neither is still choosing when the world moves on.
  panel(2).request_lock_in();
  panel_frames(4);
  ASSERT_EQ(submitted_[0].size(), 1u);
  ASSERT_EQ(submitted_[1].size(), 1u);
  // Steps out of the turn just played and on to the next one, where the match has recorded moves
  // to show.
  world_.frame();
  world_.run_to_turn();
  open();
  EXPECT_EQ(last_move(1), "Jump");
  // "Continue" names no move: side 2 shows its current one.
  EXPECT_EQ(last_move(2), panel(2).fighter()->current_state_name());
}

TEST_F(ActionPanelTest, PredictTogglesOnTheOpponentsBoxesTravelInThisSidesExtra) {
  open();
  // Side 2's boxes carry side 1's guess of side 2's next category, and the reverse.
  CategoryBox* attack = panel(2).box("Attack");
  CategoryBox* special = panel(2).box("Special");
  ASSERT_TRUE(attack && special);
  ASSERT_FALSE(attack->predict_button()->isHidden()) << "the opponent may act freely at this opening";
  EXPECT_EQ(panel(1).get_extra().get("prediction"), engine::Variant(std::int64_t{-1}));
  // The click lands on side 2's box, yet it is side 1's extra that changes, from -1 to 1, and side
  // 1's panel that sends a preview.
  attack->predict_button()->click();
  EXPECT_EQ(panel(2).current_prediction, 1);
  panel_frames(1);
  ASSERT_FALSE(previews_[0].empty()) << "the other panel previews too";
  EXPECT_EQ(previews_[0].back().extra.as_dictionary().get("prediction"), engine::Variant(std::int64_t{1}));
  // One guess at a time: pressing another box releases the first.
  special->predict_button()->click();
  EXPECT_FALSE(attack->get_prediction());
  EXPECT_EQ(panel(2).current_prediction, 2);
  panel(1).request_lock_in();
  panel_frames(4);
  ASSERT_EQ(submitted_[0].size(), 1u);
  EXPECT_EQ(submitted_[0][0].extra.as_dictionary().get("prediction"), engine::Variant(std::int64_t{2}));
  // Releasing the guess takes it back; the next opening starts without one.
  special->predict_button()->click();
  EXPECT_EQ(panel(2).current_prediction, -1);
  // Pressed again so that reset_prediction() has something to clear: it must release the button as
  // well as set the number back to -1.
  special->predict_button()->click();
  panel(2).reset_prediction();
  EXPECT_EQ(panel(2).current_prediction, -1);
  EXPECT_FALSE(special->get_prediction());
}

TEST_F(ActionPanelTest, TheLockInKeyLocksInEveryUserFacingPanel) {
  QTemporaryDir dir;
  Global global(std::filesystem::path(dir.path().toStdString()));
  Hotkeys hotkeys(global);
  open();
  // A bare widget unrelated to the panels receives the key, so the lock-in must work without
  // either panel having the focus.
  QWidget target;
  QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
  QApplication::sendEvent(&target, &other);
  panel_frames(4);
  EXPECT_TRUE(submitted_[0].empty());
  QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
  QApplication::sendEvent(&target, &space);
  // The key marks both panels at once, but the submissions still follow only after the frames
  // below.
  EXPECT_TRUE(panel(1).lock_in_pressed() && panel(2).lock_in_pressed());
  panel_frames(4);
  EXPECT_EQ(submitted_[0].size(), 1u);
  EXPECT_EQ(submitted_[1].size(), 1u);
}

// Here y must lie in -100 to 0 and the length must be at least 50. (30, -80) fits and stays. (40,
// 60) is first cut to (40, 0) and then, being only 40 long, stretched to (50, 0); the other order
// would leave it too short. (0, -10) grows to (0, -50). The text "Neutral" is no vector and gives
// the default.
TEST(MoveDataPanelTest, SanitizedValuesAreAccepted) {
  sim::MoveOption vector;
  vector.name = "Arc";
  vector.kind = sim::MoveOption::Kind::Vector;
  vector.y_min = -100;
  vector.y_max = 0;
  vector.min_length = 50;
  vector.default_value = engine::Dictionary{{"x", 0}, {"y", -100}};
  struct Case {
    engine::Variant in, out;
  };
  const auto xy = [](std::int64_t x, std::int64_t y) {
    return engine::Variant(engine::Dictionary{{"x", x}, {"y", y}});
  };
  for (const Case& c : std::vector<Case>{{xy(30, -80), xy(30, -80)},
                                         {xy(40, 60), xy(50, 0)},
                                         {xy(0, -10), xy(0, -50)},
                                         {engine::Variant("Neutral"), xy(0, -100)}}) {
    const engine::Variant out = MoveDataPanel::sanitized(vector, c.in);
    EXPECT_EQ(out, c.out) << c.in.to_display_string();
    // Asks the option's own check too, so that the expected values above cannot drift away from
    // what it accepts.
    EXPECT_EQ(vector.value_fault(out, "Arc"), "");
  }
}

}  // namespace
}  // namespace app

#pragma once
// A move's data panel, built from the move's declared options (the same declaration the action check
// judges the data by): one value widget per declared widget, named after it. Its value is the
// declaration's panel value of the widgets' values; a widget value the declaration would refuse (a
// drag outside the declared ranges, a selector with nothing selected) is brought back inside: a point
// is clamped to the ranges and lengthened to the shortest length, anything else becomes the widget's
// default. So the panel never hands the fighter data it would refuse.

#include <vector>

#include <QWidget>

class QLabel;

#include "app/widgets/DataWidget.h"
#include "sim/states/MoveOptions.h"

namespace sim {
class CharacterState;
class Fighter;
}  // namespace sim

namespace app {

class MoveDataPanel : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* PARRY_TIMING = "Melee Parry Timing";
  static constexpr const char* PARRY_HEIGHT = "Block Height";

  MoveDataPanel(const sim::MoveOptions& options, const sim::CharacterState* state, QWidget* parent = nullptr);

  engine::Variant get_data() const;
  // The facing of the first widget that follows one; 0 when none does.
  int get_facing() const;
  void set_facing(int facing);
  // Once a frame: lets the widgets announce finished changes.
  void frame();
  // Adapts the widgets to the fighter's state, once a turn: a homing aim is shown only while comboing
  // (outside a combo the move aims at the opponent itself and the value is the text "homing"); a count
  // takes the bounds and visibility the move gives it; a plot's angle limit is lifted in a combo and
  // back at its default otherwise; a check declared to reset goes back to its default; direction
  // selectors offer the directions the move's state gives them.
  void fighter_update();
  // This panel's move was just selected; opponent_move: the move the other side has selected (null
  // for none or Hold).
  void on_button_selected(const sim::CharacterState* opponent_move);
  bool is_parry_panel() const;
  // The parry's notice that a re-block takes no timing; null on other panels.
  QLabel* cant_parry_notice() const { return cant_parry_; }
  bool homing_now(const sim::MoveOption& option) const;
  const std::vector<DataWidget*>& widgets() const { return widgets_; }
  DataWidget* widget(const QString& name) const;
  const sim::CharacterState* state() const { return state_; }
  // The value the declaration accepts nearest to value (value itself when it is accepted).
  static engine::Variant sanitized(const sim::MoveOption& option, const engine::Variant& value);
  // The value widget of a declared option, at its default.
  static DataWidget* make_widget(const sim::MoveOption& option, QWidget* parent);

 Q_SIGNALS:
  void data_changed();

 private:
  sim::MoveOptions options_;
  const sim::CharacterState* state_ = nullptr;
  std::vector<DataWidget*> widgets_;
  QLabel* cant_parry_ = nullptr;
  bool is_reblock() const;
};

}  // namespace app

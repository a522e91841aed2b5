#pragma once
// The character's extra-options panel: a row of value widgets built from the fighter's declared
// extra_options, each the value of the extra key of its name. The fighter says which options show
// this turn, which go with the selected move and whether the feint may; a hidden or disabled option
// gives its default, so the record never carries an option the turn did not offer.
//
// Each opening sets the widgets to the value the fighter holds for them (a toggle that stays on from
// turn to turn) or else their default. Plots face the opponent; a plot with an angle limit is held to
// it outside combos. A widget still as it was built for the same opening is kept; any other is built
// afresh, so every kind of widget starts at its opening value without a reset of its own. A widget "shown_with" a toggle shows while that
// toggle is shown, enabled and pressed. A toggle pressed on releases those the fighter names as
// excluded by it (two modes that cannot both be on).

#include <QWidget>

#include <vector>

#include "app/widgets/DataWidget.h"
#include "sim/states/MoveOptions.h"

namespace sim {
class CharacterState;
class Fighter;
}  // namespace sim

namespace app {

class EightWay;

class PlayerExtra : public QWidget {
  Q_OBJECT

 public:
  explicit PlayerExtra(QWidget* parent = nullptr);

  // The fighter's declared options; a malformed declaration is logged and gives no options.
  void set_fighter(const sim::Fighter* fighter);
  const sim::MoveOptions& options() const { return options_; }
  const sim::Fighter* fighter() const { return fighter_; }
  int player_id() const { return player_id_; }
  bool empty() const { return widgets_.empty(); }
  // The options by key, merged into the action record's extra; with them, for a fighter whose options
  // change his air type, "input_aerial" and "input_grounded", by which the panel offers its moves.
  engine::Dictionary get_extra() const;
  // At each turn opening unless the fighter is busy: shows the options offered this turn.
  void show_options();
  // At each turn opening: every option back to its default, no move selected.
  void reset();
  void update_selected_move(const sim::CharacterState* move);
  const sim::CharacterState* selected_move() const { return selected_move_; }
  bool selected_move_will_restart = false;
  bool can_feint = true;
  const std::vector<DataWidget*>& widgets() const { return widgets_; }
  DataWidget* widget(const QString& name) const;
  // Once a frame: lets the widgets announce finished changes.
  void frame();

 Q_SIGNALS:
  void data_changed();

 private:
  // What a widget was built for and how it stood then.
  struct Opening {
    engine::Variant value;  // the option's value at the opening (held or default)
    int facing = 0;         // plots only: towards the opponent
    bool in_combo = false;  // plots only: without their angle limit
    engine::Variant data;   // the widget's value once built
    QString text;           // a check's text once built
  };
  // Builds the widgets the opening needs; those still as built for the same opening stay.
  void build();
  void clear_widgets();
  // Shows each widget the fighter offers this turn whose toggle (if it follows one) is pressed.
  void apply_visibility();
  // A toggle pressed on releases the toggles the fighter says it excludes, without their signals.
  void release_excluded(const DataWidget& pressed);
  // A changed option presses on the toggles the fighter says it goes with, without their signals.
  void press_linked(const DataWidget& changed);
  // Enables the directions of a selector the fighter offers with the move; a choice no longer
  // offered moves to the nearest one that is.
  void offer_directions(EightWay& selector, const sim::CharacterState* move);
  void apply_label(DataWidget& w, const std::string& name, const sim::CharacterState* move);
  const sim::Fighter* fighter_ = nullptr;
  // Per widget: offered this turn (from the last show_options).
  std::vector<bool> offered_;
  sim::MoveOptions options_;
  int player_id_ = 0;
  const sim::CharacterState* selected_move_ = nullptr;
  std::vector<DataWidget*> widgets_;
  // Per widget.
  std::vector<Opening> openings_;
};

}  // namespace app

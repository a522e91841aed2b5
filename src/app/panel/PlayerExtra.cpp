/*
 * Builds a row of input widgets from a fighter's extra options and collects their values into one
 * dictionary. set_fighter parses the options and builds the widgets; show_options and
 * update_selected_move then ask the fighter which to show and enable, by object name. Whether a
 * widget is shown and enabled decides if get_extra reads it or takes the option's default. The
 * fighter pointer is kept and used by later calls, so the fighter must outlive them or be replaced
 * through set_fighter.
 */
#include "app/panel/PlayerExtra.h"

#include <QHBoxLayout>

#include "app/panel/MoveDataPanel.h"
#include "engine/Log.h"
#include "sim/fighter/Fighter.h"
#include "sim/states/CharacterState.h"

namespace app {

PlayerExtra::PlayerExtra(QWidget* parent) : QWidget(parent) {
  setObjectName("PlayerExtra");
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
}

void PlayerExtra::set_fighter(const sim::Fighter* fighter) {
  fighter_ = fighter;
  player_id_ = fighter ? static_cast<int>(fighter->id) : 0;
  // Cleared first, so options that fail to parse do not leave the previous fighter's in place.
  options_ = sim::MoveOptions();
  if (fighter && !fighter->extra_options.is_nil()) {
    std::string error;
    if (std::optional<sim::MoveOptions> parsed =
            sim::MoveOptions::from_variant(fighter->extra_options, &error))
      options_ = *parsed;
    else
      engine::log_error("panel", fighter->obj_name + " extra_options: " + error);
  }
  build();
}

void PlayerExtra::build() {
  // Deleting a widget also takes it out of the layout. Pointers obtained from widget() are
  // therefore good only until the next set_fighter or reset.
  for (DataWidget* w : widgets_) delete w;
  widgets_.clear();
  if (!fighter_) return;
  for (const sim::MoveOption& option : options_.widgets()) {
    DataWidget* w = MoveDataPanel::make_widget(option, this);
    if (!w) continue;
    layout()->addWidget(w);
    connect(w, &DataWidget::data_changed, this, &PlayerExtra::data_changed);
    widgets_.push_back(w);
  }
}

engine::Dictionary PlayerExtra::get_extra() const {
  engine::Dictionary extra;
  if (!fighter_) return extra;
  const std::vector<sim::MoveOption>& options = options_.widgets();
  for (std::size_t i = 0; i < widgets_.size() && i < options.size(); ++i) {
    const sim::MoveOption& option = options[i];
    // Hiding the whole row counts too: each option then reports its default, whatever was entered.
    const bool offered = !widgets_[i]->isHidden() && widgets_[i]->isEnabled() && !isHidden();
    extra.set(option.name, offered ? MoveDataPanel::sanitized(option, widgets_[i]->get_data())
                                   : option.default_value.duplicate(true));
  }
  return extra;
}

void PlayerExtra::show_options() {
  if (!fighter_) return;
  for (DataWidget* w : widgets_) w->setVisible(fighter_->extra_option_shown(w->objectName().toStdString()));
}

void PlayerExtra::reset() {
  selected_move_ = nullptr;
  // Rebuilt rather than reset widget by widget: every kind of widget then starts at its default.
  std::vector<bool> shown;
  // Visibility is noted before build deletes the widgets, then put back by position; the same
  // options give the same order. The enabled states are worked out afresh at the end, for no
  // selected move.
  for (DataWidget* w : widgets_) shown.push_back(!w->isHidden());
  build();
  for (std::size_t i = 0; i < widgets_.size() && i < shown.size(); ++i) widgets_[i]->setVisible(shown[i]);
  update_selected_move(nullptr);
}

void PlayerExtra::update_selected_move(const sim::CharacterState* move) {
  can_feint = true;
  selected_move_ = move;
  if (!fighter_) return;
  for (DataWidget* w : widgets_)
    w->setEnabled(
        fighter_->extra_option_enabled(w->objectName().toStdString(), move, selected_move_will_restart));
  // Must follow the loop: get_extra depends on the enabled states just set, and the fighter judges
  // the feint from those values. With no fighter, can_feint stays true.
  can_feint = fighter_->extra_allows_feint(move, get_extra());
}

DataWidget* PlayerExtra::widget(const QString& name) const {
  for (DataWidget* w : widgets_)
    if (w->objectName() == name) return w;
  return nullptr;
}

void PlayerExtra::frame() {
  for (DataWidget* w : widgets_) w->frame();
}

}  // namespace app
